// Writing log lines through a logger that masks them, with a thousand
// customer's values remembered, against writing the same lines to the same
// file unmasked. The goal is about log lines of about 300 characters: those
// of a working day (gateway exchanges, refusals echoing a client, card
// numbers, the program's ids) and the worst case of a thousand phone numbers
// sharing their first digits over lines full of such numbers, with answers
// of thousands of values kept. A reply of 100 KB logged whole is measured
// too, for information: writing it costs little more than copying it, so
// masking it shows several times that.
//
// Remembering is measured beside it, for information: a value remembered
// with little kept against one remembered after forty answers of 2,800
// values, when each value remembered pushes an old one out.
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

// An answer of 2,800 values: 560 people, each with a name, two numbers of
// his own, a birth date and a phone.
QStringList answerValues(int answer)
{
    QStringList values;
    const QStringList names{QStringLiteral("Трофимов Глеб"), QStringLiteral("Смирнова Анна"),
                            QStringLiteral("Кузнецов Пётр"), QStringLiteral("Волкова Мария")};
    for (int i = 0; i < 560; ++i) {
        const int person = answer * 1000 + i;
        values << QStringLiteral("%1 %2вич").arg(names.at(i % names.size())).arg(QChar(0x0410 + person % 32))
               << QStringLiteral("77%1").arg(person, 10, 10, QLatin1Char('0'))
               << QStringLiteral("1%1").arg(person, 10, 10, QLatin1Char('0'))
               << QStringLiteral("19%1-0%2-1%3").arg(50 + i % 40).arg(1 + i % 9).arg(i % 10)
               << QStringLiteral("7903%1").arg(person, 7, 10, QLatin1Char('0'));
    }
    return values;
}

// A surname of its own for each number.
QString surnameOf(int number)
{
    QString surname(1, QChar(0x0410 + number % 32));
    for (number /= 32; number > 0; number /= 32)
        surname += QChar(0x0430 + number % 32);
    return surname + QStringLiteral("ова");
}

// What remembering one value costs, in microseconds: a form's name and phone
// never met before, each form on its own.
double rememberingMicros(int first)
{
    std::vector<double> rounds;
    QElapsedTimer timer;
    const int count = 60;
    for (int round = 0; round < Rounds; ++round) {
        QVector<QStringList> forms;
        for (int i = first + round * count; i < first + (round + 1) * count; ++i) {
            forms << QStringList{surnameOf(i) + QStringLiteral(" Вера Павловна"),
                                 QStringLiteral("916%1").arg(i, 7, 10, QLatin1Char('0'))};
        }
        timer.start();
        for (const QStringList &form : qAsConst(forms))
            PersonalData::remember(form);
        rounds.push_back(double(timer.nsecsElapsed()) / 1000.0 / (2 * count));
    }
    return median(rounds);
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

    const qint64 keptFew = PersonalData::keptBytes();
    const double rememberedFew = rememberingMicros(0);

    // Forty answers of 2,800 values, more than is kept of answers.
    std::vector<double> answers;
    QElapsedTimer timer;
    for (int answer = 0; answer < 40; ++answer) {
        const QStringList values = answerValues(answer);
        timer.start();
        PersonalData::rememberAnswer(values);
        answers.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double rememberedMany = rememberingMicros(1000000);
    const qint64 keptMany = PersonalData::keptBytes();
    out << QStringLiteral("remembering an answer of 2800 values: %1 ms (median of 40)\n").arg(median(answers), 0, 'f', 1);
    const double remembering = rememberedMany / rememberedFew;
    out << QStringLiteral("remembering a value: %1 us with %2 KiB kept, %3 us with %4 KiB kept and as much "
                          "pushed out, ratio %5 (no goal)\n")
               .arg(rememberedFew, 0, 'f', 1)
               .arg(keptFew / 1024)
               .arg(rememberedMany, 0, 'f', 1)
               .arg(keptMany / 1024)
               .arg(remembering, 0, 'f', 3);
    out.flush();

    PersonalData::remember(phoneValues());
    const Result phones = measure(dir.filePath(QStringLiteral("phones.log")), phoneLines(), 2000);
    report("numbers sharing their first digits, 1000 such values and the answers", phones);

    // The goal is about log lines; a reply logged whole and remembering are
    // told for information.
    const double worst = qMax(day.ratio(), phones.ratio());
    out << QStringLiteral("ratio: %1 (goal <= 2)\n").arg(worst, 0, 'f', 3);
    return 0;
}
