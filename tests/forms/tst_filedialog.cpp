/*
 * Checks the file dialog and the proxy model that writes its dates. One file with a set
 * modification time is made first and shared by the tests; the model test reads its row through
 * the proxy, and the dialog tests queue an answer before they open the dialog, because opening it
 * blocks.
 */
#include <support/eventwaits.h>
#include <support/filedialoganswer.h>

#include <forms/filedialog.h>

#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>

// The program's file dialog: dates as the program writes them, whatever
// the system's language, and the file chosen handed back.
class TestFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void datesInTheProgramsFormat();
    void chosenFileIsHandedBack();
    void cancelGivesNothing();

private:
    QTemporaryDir m_folder;
    QString m_file;
};

void TestFileDialog::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_file = m_folder.filePath(QStringLiteral("operator_private.pem"));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("key");
    file.close();
    const QDateTime modified(QDate(2026, 3, 5), QTime(14, 7));
    // The time is set on a second opening, after the content is written and closed, so that no
    // later write replaces it. ReadWrite keeps the content, and setFileTime needs an open file.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

void TestFileDialog::datesInTheProgramsFormat()
{
    QFileSystemModel files;
    files.setRootPath(m_folder.path());
    FileDateProxyModel dates;
    dates.setSourceModel(&files);
    const QModelIndex folder = dates.mapFromSource(files.index(m_folder.path()));
    // QFileSystemModel reads folders in the background, so the single row may come only after a
    // while.
    QTRY_COMPARE_WITH_TIMEOUT(dates.rowCount(folder), 1, TestSupport::untilTheTestTimesOut);
    const QModelIndex name = dates.index(0, 0, folder);
    QCOMPARE(name.data().toString(), QStringLiteral("operator_private.pem"));
    QCOMPARE(dates.index(0, FileDateProxyModel::DateColumn, folder).data().toString(),
             QStringLiteral("05.03.2026 14:07"));
    // The other columns as the file system model has them.
    QCOMPARE(dates.index(0, 1, folder).data(), files.index(m_file, 1).data());
}

void TestFileDialog::chosenFileIsHandedBack()
{
    bool shownWithDates = false;
    // The check runs on the open dialog. The flag starts as false, so the test also fails if the
    // check never ran.
    answerNextFileDialog(m_file, [&shownWithDates](const QFileDialog& dialog) {
        shownWithDates = qobject_cast<FileDateProxyModel*>(dialog.proxyModel()) != nullptr;
    });
    QCOMPARE(FileDialog::getOpenFileName(nullptr, QStringLiteral("Key"), m_folder.path(),
                                         QStringLiteral("Private key (*private.pem)"), QFileDialog::ReadOnly),
             m_file);
    QVERIFY(shownWithDates);
}

void TestFileDialog::cancelGivesNothing()
{
    answerNextFileDialog(QString());
    // An answer without a file cancels the dialog, and the result is then an empty string.
    QVERIFY(FileDialog::getOpenFileName(nullptr, QStringLiteral("Key"), m_folder.path(), QString()).isEmpty());
}

QTEST_MAIN(TestFileDialog)

#include "tst_filedialog.moc"
