#pragma once

#include "createdimagefiles.h"

#include <QString>
#include <QVariantMap>

class PaymentFieldListView;

// The image fields of a payment form: what the image input is asked for a
// field, the image it hands back put into its field, and the files it made
// during one run, which only may be deleted again.
class ImageFieldInput
{
public:
    // The image input's data for the field; the input hands it back with the
    // image file added.
    static QVariantMap request(const QString& fieldName, const QString& fieldCaption);

    // Starts a run with no files made.
    void clear();
    // Puts the image of an image input's output into its field; false when
    // the output is not an image input's.
    bool receive(const QVariantMap& output, PaymentFieldListView* fields);
    // Empties the field, deleting its file when this run made it.
    void remove(PaymentFieldListView* fields, const QString& fieldName, const QString& path);

private:
    static void setFieldImage(PaymentFieldListView* fields, const QString& fieldName, const QString& path);

    CreatedImageFiles m_createdFiles;
};
