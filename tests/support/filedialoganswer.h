#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>

// Answers the next modal file dialog as an operator would: types path into
// its name field and accepts, or cancels when path is empty. A choice made
// through the folder view instead is lost while the view is still loading
// the folder. seen, when given, first looks at the dialog as it was opened.
inline void answerNextFileDialog(const QString& path, std::function<void(const QFileDialog&)> seen = {})
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path, seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        if (seen)
            seen(*dialog);
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        // QFileDialog::accept() is protected; QDialog's is the same virtual.
        static_cast<QDialog*>(dialog)->accept();
    });
    poll->start();
}
