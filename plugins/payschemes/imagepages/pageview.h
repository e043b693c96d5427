#pragma once

#include <QString>

class DialogWidget;

namespace ImageFiles {

// Shows a page on a confirmation form: an image in a touch-scrolled view as
// the form's content; a PDF, which cannot be shown, as the scan icon with
// pdfText beside it.
void showPage(DialogWidget* form, const QString& page, const QString& pdfText);

} // namespace ImageFiles
