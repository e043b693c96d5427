#pragma once

#include <frontpanel/frontpanel_global.h>

#include <forms/basewidget.h>

class QLabel;

// Asks how a receipt copy is to be printed: as a fiscal receipt or as a
// plain copy. One answer per form; the close button (closeButtonClicked)
// declines.
class FRONTPANEL_EXPORT CopyCheckConfirm : public BaseWidget
{
    Q_OBJECT

public:
    explicit CopyCheckConfirm(QWidget *parent = nullptr);
    ~CopyCheckConfirm() override;

    // The payment whose receipt is to be copied.
    void init(qlonglong paymentId, int userId);

signals:
    void copyCheck(qlonglong paymentId, int userId, bool fiscal);

private:
    void answer(bool fiscal);

    QLabel *m_text = nullptr;
    qlonglong m_paymentId = 0;
    int m_userId = 0;
};
