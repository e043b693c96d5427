#pragma once

#include <frontpanel/frontpanel_global.h>

#include <QLabel>

// A one-line label that gives way to its neighbours: in a narrow place its
// text is elided at the end, and the whole text stays in text() and in the
// tool tip.
class FRONTPANEL_EXPORT ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    void setText(const QString &text);
    // The text as shown now, elided to the label's width when it does not fit.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
