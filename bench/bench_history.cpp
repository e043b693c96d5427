// The payments history of as many payments as a busy point takes in a
// month, 3,000, in Russian on the point's screen: the report read and shown
// on its page of a 1024 x 720 window until drawn, then the window made
// 800 x 600 until drawn again. Against it, a bare QTableWidget of the same
// rows' texts filled, shown on a page of the same window and resized the
// same. Processor time of the GUI thread, where all of the work runs, so
// that other processes on the machine do not count; the median of the
// rounds.
#include "benchstats.h"
#include "fakefrontpaneldb.h"

#include <common/instanceholder.h>
#include <frontpanel/reportwidget.h>

#include <QApplication>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>

#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

const int Payments = 3000;
const int Rounds = 9;
const QDate Day(2026, 3, 5);
const QSize Shown(1024, 720);
const QSize Resized(800, 600);

double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// What follows before the operator sees the page: the posted layouts and
// updates done and painted.
void settle()
{
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
}

// A busy point's payments: mostly paid, some refused, pay-outs and returns
// among them, to providers whose names are short and long.
FindedPaymentList busyMonth()
{
    const QStringList providers = {QStringLiteral("МТС"),
                                   QStringLiteral("Билайн"),
                                   QStringLiteral("МегаФон"),
                                   QStringLiteral("Ростелеком, домашний интернет и телевидение"),
                                   QStringLiteral("Водоканал Гаврилов-Ям, холодное и горячее водоснабжение"),
                                   QStringLiteral("ТСЖ «Малышева 51»"),
                                   QStringLiteral("Мосэнергосбыт"),
                                   QStringLiteral("Газпром межрегионгаз Ярославль, оплата по лицевому счёту"),
                                   QStringLiteral("Штрафы ГИБДД"),
                                   QStringLiteral("Детский сад № 112, родительская плата")};
    FindedPaymentList payments;
    for (int number = 1; number <= Payments; ++number) {
        FindedPayment payment;
        payment.ptId = number;
        payment.userId = 5;
        payment.providerId = QStringLiteral("prv%1").arg(number % providers.size());
        payment.providerTitle = providers.at(number % providers.size());
        payment.postDate = QDateTime(Day, QTime(8, 0)).addSecs(number * 17);
        payment.dealerToPay = 100 + (number * 37) % 5000 + (number % 100) / 100.0;
        payment.dealerCommission = payment.dealerToPay / 100;
        payment.stateId = PaymentStateCode::PsComplete;
        if (number % 20 == 0)
            payment.stateId = PaymentStateCode::PsCheckError;
        else if (number % 97 == 0)
            payment.stateId = PaymentStateCode::PsReturned;
        if (number % 50 == 0) {
            payment.payOut = true;
            payment.payOutAmount = payment.dealerToPay;
        }
        FieldShortInfo account;
        account.name = QStringLiteral("account");
        account.value =
            QStringLiteral("40817810%1").arg(99910004312LL / (1 + number % 7) + number, 12, 10, QLatin1Char('0'));
        payment.fields << account;
        payments << payment;
    }
    return payments;
}

// The texts of the table's rows.
QList<QStringList> rowsOf(const QTableWidget *table)
{
    QList<QStringList> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < table->columnCount(); ++column)
            texts << table->item(row, column)->text();
        rows << texts;
    }
    return rows;
}

void fill(QTableWidget *table, const QList<QStringList> &rows)
{
    table->clear();
    table->setRowCount(0);
    table->setColumnCount(rows.first().size());
    table->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows.at(row).size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(rows.at(row).at(column)));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qInstallMessageHandler(quietDebug);
    QTranslator russian;
    if (!russian.load(QStringLiteral(TELLARY_LANGUAGE)) || !QCoreApplication::installTranslator(&russian)) {
        std::puts("the Russian translation could not be loaded");
        return 1;
    }
    const auto db = QSharedPointer<FakeFrontPanelDb>::create();
    db->payments = busyMonth();
    InstanceHolder::instance()->put(QStringLiteral("database"), db);

    QStackedWidget window;
    auto *elsewhere = new QWidget(&window);
    auto *report = new ReportWidget(&window);
    auto *bare = new QTableWidget(&window);
    for (QWidget *page : {elsewhere, static_cast<QWidget *>(report), static_cast<QWidget *>(bare)})
        window.addWidget(page);
    window.resize(Shown);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::puts("the window was not shown");
        return 1;
    }

    // Each page is shown from another one, in a window of the first size,
    // then resized; the first round lays out the pages and is not kept.
    struct Times
    {
        std::vector<double> shown;
        std::vector<double> resized;
    };
    const auto measure = [&](QWidget *page, const std::function<void()> &read, Times &times, bool kept) {
        window.setCurrentWidget(elsewhere);
        window.resize(Shown);
        settle();
        double start = cpuMs();
        read();
        window.setCurrentWidget(page);
        settle();
        const double shownMs = cpuMs() - start;
        start = cpuMs();
        window.resize(Resized);
        settle();
        if (kept) {
            times.shown.push_back(shownMs);
            times.resized.push_back(cpuMs() - start);
        }
    };
    Times history;
    Times bareTable;
    QList<QStringList> rows;
    for (int round = 0; round <= Rounds; ++round) {
        measure(report, [&] { report->setPeriod(Day, Day); }, history, round > 0);
        if (rows.isEmpty())
            rows = rowsOf(report->table());
        measure(bare, [&] { fill(bare, rows); }, bareTable, round > 0);
    }
    if (report->table()->rowCount() != Payments || bare->rowCount() != Payments) {
        std::printf("the report shows %d rows and the bare table %d, of %d payments\n", report->table()->rowCount(),
                    bare->rowCount(), Payments);
        return 1;
    }
    // Its fourth payment's provider takes more than one line.
    if (report->table()->rowHeight(3) <= report->table()->rowHeight(0)) {
        std::puts("the report drew a long provider's row one line high");
        return 1;
    }

    std::printf("%d payments; processor time, median of %d rounds\n", Payments, Rounds);
    std::printf("history read and shown until drawn: %.1f ms; bare table filled and shown: %.1f ms\n",
                median(history.shown), median(bareTable.shown));
    std::printf("history resized until drawn: %.1f ms; bare table resized: %.1f ms\n", median(history.resized),
                median(bareTable.resized));
    const auto bothOf = [](const Times &times) {
        std::vector<double> both;
        for (size_t round = 0; round < times.shown.size(); ++round)
            both.push_back(times.shown.at(round) + times.resized.at(round));
        return median(both);
    };
    std::printf("ratio: %.2f (goal <= 5)\n", bothOf(history) / bothOf(bareTable));
    return 0;
}
