/*
 * Fills a form with one page, choosing between image and PDF by the file's suffix alone.
 */
#include "pageview.h"

#include "imagefiles.h"

#include <forms/customscrollarea.h>
#include <forms/dialogwidget.h>

#include <QLabel>
#include <QPixmap>
#include <QScroller>

namespace ImageFiles {

void showPage(DialogWidget* form, const QString& page, const QString& pdfText)
{
    if (isPdf(page)) {
        form->setIcon(QPixmap(QStringLiteral(":/scan.png")));
        // Plain text, so that a text holding markup characters is shown as it is.
        form->getTextLabel()->setTextFormat(Qt::PlainText);
        form->setText(pdfText);
        return;
    }
    const QPixmap pixmap(page);
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("pageLabel"));
    label->setPixmap(pixmap);
    // An unreadable image gives a null pixmap and so a label of no size.
    label->resize(pixmap.size());
    auto* area = new CustomScrollArea;
    area->setWidget(label);
    area->setAlignment(Qt::AlignHCenter);
    QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
    form->setContentWidget(area, false);
}

} // namespace ImageFiles
