#pragma once

#include <forms/forms_global.h>

#include <QScrollArea>

// A frameless, transparent scroll area that asks for the size of its content,
// so a form grows with what it shows and scrolls only when that does not fit.
class FORMS_EXPORT CustomScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit CustomScrollArea(QWidget* parent = nullptr);
    ~CustomScrollArea() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
