#include "commandxml_p.h"

#include <common/fieldlist.h>
#include <common/utillity.h>
#include <logging/logger.h>
#include <logging/logmessage.h>

#include <QDir>
#include <QFileInfo>

namespace CommandXml {

namespace {

const QString ImageType = QStringLiteral("image");

bool isSent(const Field& field)
{
    return field.required || !field.value.isEmpty();
}

// An image field names a file made by the image input, which keeps its
// files in the documents folder. The value may come from outside, so any
// other file (or a link leading out of the folder) is never read and sent.
QString imageFileContent(const QString& path, bool report)
{
    if (path.isEmpty())
        return QString();
    const QString documents =
        QDir(Utillity::getWritablePath() + QStringLiteral("documents")).canonicalPath();
    const QFileInfo info(path);
    const QString target = info.canonicalFilePath();
    const bool inside = !documents.isEmpty() && !target.isEmpty()
        && target.startsWith(documents + QLatin1Char('/')) && QFileInfo(target).isFile();
    if (!inside) {
        if (report)
            Log4Qt::Logger::logger(QStringLiteral("GateLogger"))
                ->warn(Log4Qt::logMessage(
                    Q_FUNC_INFO,
                    QStringLiteral("Image file \"%1\" is not a file of the documents folder; "
                                   "the field is sent empty")
                        .arg(path)));
        return QString();
    }
    const QString content = Utillity::getBase64FromFile(target);
    if (content.isEmpty() && report)
        Log4Qt::Logger::logger(QStringLiteral("GateLogger"))
            ->warn(Log4Qt::logMessage(
                Q_FUNC_INFO,
                QStringLiteral("Image file \"%1\" could not be read; the field is sent empty")
                    .arg(path)));
    return content;
}

// Refusals are reported once per request: by the document, not again by the
// signed text built from the same fields.
QString sentValue(const Field& field, bool report)
{
    if (field.type == ImageType)
        return imageFileContent(field.value, report);
    return field.value;
}

} // namespace

QDomElement elementWithAttribute(QDomDocument& doc, const QString& name,
                                 const QString& attribute, const QString& value)
{
    QDomElement element = doc.createElement(name);
    element.setAttribute(attribute, value);
    return element;
}

QDomElement paymentOrder(QDomDocument& doc, const QString& name, bool async, int timeout,
                         const QDomElement& payment)
{
    QDomElement element = doc.createElement(name);
    if (async)
        element.setAttribute(QStringLiteral("async"), QStringLiteral("true"));
    else
        element.setAttribute(QStringLiteral("timeout"), QString::number(timeout));
    element.appendChild(payment);
    return element;
}

void appendFields(QDomDocument& doc, QDomElement& parent, const FieldList& fields)
{
    for (const Field& field : fields) {
        if (!isSent(field))
            continue;
        QDomElement element = elementWithAttribute(doc, QStringLiteral("field"),
                                                   QStringLiteral("name"), field.name);
        element.appendChild(doc.createTextNode(sentValue(field, true)));
        parent.appendChild(element);
    }
}

QString fieldsSign(const FieldList& fields)
{
    QString sign;
    for (const Field& field : fields) {
        if (isSent(field))
            sign += field.name + sentValue(field, false);
    }
    return sign;
}

} // namespace CommandXml
