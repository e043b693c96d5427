#pragma once

#include <forms/forms_global.h>

#include <QFileDialog>
#include <QIdentityProxyModel>

// The program's file dialogs: Qt's own dialog, the same on every desktop,
// with its texts in the program's language. The modification dates are
// written as the program writes dates ("dd.MM.yyyy hh:mm"), not with the
// month names of the system's language.
namespace FileDialog {

// The chosen existing file; empty when the dialog was cancelled.
FORMS_EXPORT QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter, QFileDialog::Options options = {});

} // namespace FileDialog

// A file system model as the program's file dialogs show it: the date
// column in the program's format, everything else as the model has it.
class FORMS_EXPORT FileDateProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    // The column of the modification date in a QFileSystemModel.
    static constexpr int DateColumn = 3;

    explicit FileDateProxyModel(QObject* parent = nullptr);
    ~FileDateProxyModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
