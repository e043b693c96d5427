#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWidget>

// The texts a window shows that hold a word of the wrong language: every
// shown label, button, placeholder, list entry and tool tip of the widget and
// the widgets inside it, and the window title. A word is a run of at least
// two letters of the alphabet given ("[A-Za-z]" for English words in a
// Russian window, "[А-Яа-яЁё]" for the other way round); words the operator
// typed or the catalogue named are allowed. Each text found comes back once.
inline QStringList textsWithWordsOf(const QWidget* root, const QString& letters, const QStringList& allowedWords)
{
    const QRegularExpression word(QStringLiteral("%1{2,}").arg(letters));
    QStringList found;
    auto check = [&](const QString& shown) {
        const QString text = Qt::mightBeRichText(shown) ? QTextDocumentFragment::fromHtml(shown).toPlainText() : shown;
        QRegularExpressionMatchIterator words = word.globalMatch(text);
        while (words.hasNext()) {
            if (!allowedWords.contains(words.next().captured())) {
                if (!found.contains(text))
                    found << text;
                return;
            }
        }
    };
    check(root->windowTitle());
    QList<const QWidget*> widgets {root};
    for (const QWidget* child : root->findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : qAsConst(widgets)) {
        if (widget != root && !widget->isVisibleTo(root))
            continue;
        check(widget->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            check(label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            check(button->text());
        else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            check(edit->placeholderText());
        if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
            for (int i = 0; i < list->count(); ++i)
                check(list->itemText(i));
        }
    }
    return found;
}
