/*
 * Carries images between the image input and the form's fields. request() marks its data with a
 * type that receive() looks for in the output, and the field name travels along so that the image
 * finds its field again.
 */
#include "imagefieldinput.h"

#include <forms/imagepaymentfieldview.h>
#include <forms/paymentfieldlistview.h>

namespace {

const QString inputType = QStringLiteral("input_image");

} // namespace

QVariantMap ImageFieldInput::request(const QString& fieldName, const QString& fieldCaption)
{
    return {{QStringLiteral("fieldName"), fieldName},
            {QStringLiteral("imageCaption"), fieldCaption},
            {QStringLiteral("type"), inputType}};
}

void ImageFieldInput::clear() { m_createdFiles.clear(); }

bool ImageFieldInput::receive(const QVariantMap& output, PaymentFieldListView* fields)
{
    if (output.value(QStringLiteral("type")).toString() != inputType)
        return false;
    const QString path = output.value(QStringLiteral("imageFile")).toString();
    // An empty path is not noted, but it still reaches the field.
    m_createdFiles.remember(path);
    setFieldImage(fields, output.value(QStringLiteral("fieldName")).toString(), path);
    return true;
}

void ImageFieldInput::remove(PaymentFieldListView* fields, const QString& fieldName, const QString& path)
{
    m_createdFiles.removeFile(path);
    // The field is emptied even when removeFile() refused, as for a file this run did not make.
    setFieldImage(fields, fieldName, QString());
}

void ImageFieldInput::setFieldImage(PaymentFieldListView* fields, const QString& fieldName, const QString& path)
{
    if (!fields)
        return;
    if (auto* imageView = qobject_cast<ImagePaymentFieldView*>(fields->getPaymentFieldViewByName(fieldName)))
        imageView->setImageFieldValue(path);
}
