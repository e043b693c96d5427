/*
 * Keeps the plug-in's state in dynamic properties, so a test that holds it only as a QObject can
 * choose the outcome of enable() and read back the call counts and the printed text.
 */
#include "fakeprinter.h"

#include <portcore/abstractport.h>

#include <QVariant>

FakePrinter::FakePrinter()
{
    m_deviceName = QStringLiteral("FakePrinter");
}

bool FakePrinter::enable()
{
    setProperty("enableCount", property("enableCount").toInt() + 1);
    const QVariant result = property("enableResult");
    // An unset property gives an invalid QVariant, which counts as success; a stored false leaves
    // before the name and the port are touched.
    if (result.isValid() && !result.toBool()) {
        m_isEnable = false;
        return false;
    }
    const QString name = property("nameAfterEnable").toString();
    if (!name.isEmpty())
        m_deviceName = name;
    m_isEnable = true;
    emit logMessage(QStringLiteral("FakePrinter: enabled on ") + m_port->name());
    return true;
}

void FakePrinter::disable()
{
    setProperty("disableCount", property("disableCount").toInt() + 1);
    m_isEnable = false;
}

bool FakePrinter::printString(QString string)
{
    setProperty("printed", property("printed").toString() + string);
    return true;
}
