/*
 * Records the access password at the moment of enabling and gives each receipt query the same
 * session and document number, 1.
 */
#include "fakefiscal.h"

#include <QVariant>

FakeFiscal::FakeFiscal()
{
    m_deviceName = QStringLiteral("FakeFiscal");
}

bool FakeFiscal::enable()
{
    setProperty("passwordAtEnable", m_accessPassword);
    m_isEnable = true;
    return true;
}

bool FakeFiscal::getCheckInfo(int& sessionNumber, int& documentNumber)
{
    sessionNumber = 1;
    documentNumber = 1;
    return true;
}
