#pragma once

#include <forms/forms_global.h>

#include <QEvent>

// Asks for the context help page of a form. The application's event filter
// reads the page id, which is the first data member after the event base.
class FORMS_EXPORT HelpRequestEvent : public QEvent
{
public:
    static constexpr QEvent::Type HelpRequestType = QEvent::Type(QEvent::User + 1);

    explicit HelpRequestEvent(int helpId);
    ~HelpRequestEvent() override;

    int helpId() const { return m_helpId; }

private:
    int m_helpId;
};
