/*
 * Runs a modal Qt dialog for picking one existing file and rewrites the text of its date column.
 * The proxy model sits between the dialog's file system model and its views: it answers the date
 * column's display text itself and passes every other request through.
 */
#include "filedialog.h"

#include <QDateTime>
#include <QFileSystemModel>

namespace FileDialog {

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                        QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, folder, filter);
    // The dates are reformatted in the dialog's own views only.
    dialog.setOptions(options | QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The dialog owns the proxy, so both go when the function returns.
    dialog.setProxyModel(new FileDateProxyModel(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace FileDialog

FileDateProxyModel::FileDateProxyModel(QObject* parent)
    : QIdentityProxyModel(parent)
{
}

FileDateProxyModel::~FileDateProxyModel() = default;

QVariant FileDateProxyModel::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // A source other than a QFileSystemModel has no lastModified(), so its own text is kept.
    if (role != Qt::DisplayRole || index.column() != DateColumn || !files)
        return QIdentityProxyModel::data(index, role);
    const QDateTime modified = files->lastModified(mapToSource(index));
    return modified.isValid() ? modified.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : QString();
}
