// Writing log lines through a logger that masks them, with a thousand
// customer's values remembered, against writing the same lines to the same
// file unmasked. The goal is about log lines of about 300 characters: those
// of a working day (gateway exchanges, refusals echoing a client, card
// numbers, the program's ids) and the worst case of a thousand phone numbers
// sharing their first digits over lines full of such numbers. A reply of
// 100 KB logged whole is measured too, for information: writing it costs
// little more than copying it, so masking it shows several times that.
#include "benchstats.h"

#include <logging/fileappender.h>
#include <logging/logger.h>
#include <logging/loggingevent.h>
#include <logging/personaldata.h>
#include <logging/ttcclayout.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <vector>

using namespace Log4Qt;

namespace {

const int Rounds = 7;

struct Result {
    double maskedMicros = 0;
    double plainMicros = 0;
    double ratio() const { return maskedMicros / plainMicros; }
};

// Lines of about 300 characters as the program logs them.
QStringList workingDayLines()
{
    return {
        QStringLiteral("[void HttpClient::sending(ReqStruct*)]\n******** SEND QUERY *********\n Command type: Check\n"
                       " HttpReqId: 41 https://gate.example/xml\n<request guid=\"446f638e-8599-4039-9449-4207aeee7b5c\">"
                       "<check><payment id=\"1042\" provider=\"202\" amount=\"1500.00\"><field name=\"account\">"
                       "9161234567</field><field name=\"fio\">Петров Иван</field></payment></check></request>"),
        QStringLiteral("[void PelmoraHandler::processErrorResult(Command&, RequestResultCode::CodeId, QString)]\n"
                       "error command id=5f0c6a2e-1b7d-4c1e-9a53-2f4e8d1c7b90 type=FindMoneyTransfer "
                       "description=Перевод № 771240021 не найден: получатель Смородинова Ирина Олеговна, "
                       "телефон +7 (926) 444-55-21, паспорт 4512 654321"),
        QStringLiteral("[void PaymentStateChecker::onTimerTick()]\nChecking payment (id = 1043) state PsComplete, "
                       "ptId=4000000000000002, amount 1500.00, commission 15.00, provider Водоканал, operator 11, "
                       "card 4111 1111 1111 1111 refused, order 12 5500000000000004, next check in 30 s"),
        QStringLiteral("[void SQLiteWrk::processPaymentStatuses(QList<PaymentStatus>)]\nUPDATE payTransaction SET "
                       "stateId=?, resultId=?, errorMsg=?, stateUpdate=? WHERE ptId=? AND userId=? "
                       "[3, 0, \"\", \"2024-03-14 10:42:00\", 1042, 11] done in 2 ms; 1 row changed"),
    };
}

// A thousand values of clients: names, passports, accounts, phones.
QStringList workingDayValues()
{
    QStringList values;
    const QStringList surnames{QStringLiteral("Смородинова"), QStringLiteral("Петров"), QStringLiteral("Кузнецова"),
                               QStringLiteral("Волконская"), QStringLiteral("Сидоров")};
    for (int i = 0; i < 250; ++i) {
        values << QStringLiteral("%1 Клиент%2 Отчество").arg(surnames.at(i % surnames.size())).arg(i)
               << QStringLiteral("45%1 %2").arg(i % 100, 2, 10, QLatin1Char('0')).arg(100000 + i * 7)
               << QStringLiteral("408178100999%1").arg(10000000 + i * 13)
               << QStringLiteral("7926%1").arg(4000000 + i * 31);
    }
    return values;
}

// The worst case: a thousand phone numbers that share their first digits,
// and lines of numbers that share them too.
QStringList phoneValues()
{
    QStringList values;
    for (int i = 0; i < 1000; ++i)
        values << QStringLiteral("7916123%1").arg(i, 4, 10, QLatin1Char('0'));
    return values;
}

QStringList phoneLines()
{
    QStringList lines;
    for (int line = 0; line < 4; ++line) {
        QString text = QStringLiteral("[void Module::onRefusal(QString)]\nНе найдены номера:");
        for (int i = 0; text.size() < 300; ++i)
            text += QStringLiteral(" 7916123%1%2").arg((line * 37 + i * 7) % 10000, 4, 10, QLatin1Char('0')).arg(i % 10);
        lines << text;
    }
    return lines;
}

// A catalogue reply of 100 KB, logged whole.
QStringList largeReply()
{
    QString reply = QStringLiteral("<response><providers>");
    for (int i = 0; reply.size() < 100 * 1024; ++i) {
        reply += QStringLiteral("<provider id=\"%1\" title=\"Провайдер %1\" group=\"2\" currency=\"643\" min=\"10\" "
                                "max=\"50000\" schema=\"default\"><number id=\"account\" title=\"Номер телефона\" "
                                "min=\"10\" max=\"10\" format=\"(000) 000-00-00;0\"/></provider>\n")
                     .arg(100 + i);
    }
    return {reply + QStringLiteral("</providers></response>")};
}

Result measure(const QString &file, const QStringList &lines, int repeats)
{
    auto appender = QSharedPointer<FileAppender>::create(QSharedPointer<TTCCLayout>::create(TTCCLayout::ISO8601),
                                                         file, false);
    appender->activateOptions();
    Logger *logger = Logger::logger(QStringLiteral("BenchLogger"));
    logger->addAppender(appender);

    std::vector<double> masked;
    std::vector<double> plain;
    QElapsedTimer timer;
    const int count = repeats * lines.size();
    for (int round = 0; round < Rounds; ++round) {
        timer.start();
        for (int i = 0; i < repeats; ++i) {
            for (const QString &line : lines)
                logger->info(line);
        }
        masked.push_back(double(timer.nsecsElapsed()) / 1000.0 / count);

        timer.start();
        for (int i = 0; i < repeats; ++i) {
            for (const QString &line : lines)
                appender->doAppend(LoggingEvent(logger->name(), Level::INFO_INT, line));
        }
        plain.push_back(double(timer.nsecsElapsed()) / 1000.0 / count);
    }
    logger->removeAppender(appender);
    Result result;
    result.maskedMicros = median(masked);
    result.plainMicros = median(plain);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::puts("could not make a folder for the log");
        return 1;
    }
    QTextStream out(stdout);
    const auto report = [&out](const char *what, const Result &result) {
        out << QStringLiteral("%1: masked %2 us, unmasked %3 us a line, ratio %4\n")
                   .arg(QLatin1String(what))
                   .arg(result.maskedMicros, 0, 'f', 1)
                   .arg(result.plainMicros, 0, 'f', 1)
                   .arg(result.ratio(), 0, 'f', 3);
        out.flush();
    };

    PersonalData::remember(workingDayValues());
    const Result day = measure(dir.filePath(QStringLiteral("day.log")), workingDayLines(), 2000);
    report("a working day's lines, 1000 values", day);
    const Result large = measure(dir.filePath(QStringLiteral("large.log")), largeReply(), 20);
    report("a reply of 100 KB, 1000 values (no goal)", large);

    // Pushes the working day's values out: a thousand others, a hundred times.
    for (int i = 0; i < 100; ++i)
        PersonalData::remember(phoneValues());
    const Result phones = measure(dir.filePath(QStringLiteral("phones.log")), phoneLines(), 2000);
    report("numbers sharing their first digits, 1000 such values", phones);

    // The goal is about log lines; a reply logged whole is told for information.
    const double worst = qMax(day.ratio(), phones.ratio());
    out << QStringLiteral("ratio: %1 (goal <= 2)\n").arg(worst, 0, 'f', 3);
    return 0;
}
