#pragma once

#include <forms/forms_global.h>

#include <QWidget>

class QVariantAnimation;

// Wraps a button (or any widget) and emits clicked() when it is clicked,
// with a short press-in animation.
class FORMS_EXPORT ClickAnimationWidget : public QWidget
{
    Q_OBJECT

public:
    ClickAnimationWidget(QWidget* wrapped, QWidget* parent = nullptr);
    ~ClickAnimationWidget() override;

    QWidget* wrappedWidget() const;

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onClicked();

    QWidget* m_wrapped = nullptr;
    QVariantAnimation* m_animation = nullptr;
};
