#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace TestSupport {

// Types the text into the widget key by key, as the operator does.
// QTest::keyClicks sends only Latin-1 characters; any other (a Cyrillic
// letter, a narrow space) goes as a key of its own that types it.
inline void typeKeys(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x100)
            QTest::keyClicks(widget, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace TestSupport
