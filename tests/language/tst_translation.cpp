/*
 * Compares the Russian translation source with the code's messages and with the compiled file.
 * initTestCase() reads the source once into m_messages, and the tests that follow only read that
 * list. One looks for messages without a finished translation, one compares the numbered place
 * markers, and one asks the compiled file for every message that is not a plural. Each gathers its
 * findings before it fails, so a single run names them all.
 */
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Message
{
    QString context;
    QString source;
    QString comment;
    QString translation;
    // "unfinished", "vanished" or "obsolete"; empty once translated.
    QString type;
    // A plural message: each of its forms.
    QStringList forms;
    bool numerus = false;

    QString name() const { return context + QStringLiteral(": \"") + source + QLatin1Char('"'); }
};

// The messages of a Qt Linguist file, in the order of the file.
QList<Message> readMessages(const QString& path, QString* error)
{
    // The error text is written only on failure, so the caller has to pass in an empty string.
    // Messages read before an XML error are still returned.
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        if (!xml.readNext() || xml.tokenType() != QXmlStreamReader::StartElement)
            continue;
        // The name refers to the reader's own storage, so it is compared before a branch reads on.
        const QStringRef tag = xml.name();
        if (tag == QLatin1String("context")) {
            context.clear();
        } else if (tag == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (tag == QLatin1String("message")) {
            message = Message();
            message.context = context;
            message.numerus = xml.attributes().value(QStringLiteral("numerus")) == QLatin1String("yes");
        } else if (tag == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (tag == QLatin1String("comment")) {
            message.comment = xml.readElementText();
        } else if (tag == QLatin1String("translation")) {
            // The attribute has to be taken first: reading the text moves the reader past the
            // start tag that carries it.
            message.type = xml.attributes().value(QStringLiteral("type")).toString();
            if (message.numerus) {
                // Steps through the child elements, one for each plural form, and stops at the end
                // of the translation element.
                while (xml.readNextStartElement())
                    message.forms << xml.readElementText();
            } else {
                message.translation = xml.readElementText();
            }
            // The message is complete only here, as its source and comment stand before the
            // translation in the file.
            messages << message;
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

// Gives the set of numbered markers in a text, so a translation may reorder or repeat them: "%2 of
// %L1, %1" yields "%1" and "%2". The L only asks for the locale's number format and is dropped.
QStringList placeMarkers(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%L?[0-9]+"));
    QStringList markers;
    QRegularExpressionMatchIterator found = marker.globalMatch(text);
    while (found.hasNext())
        markers << found.next().captured().remove(QLatin1Char('L'));
    markers.sort();
    markers.removeDuplicates();
    return markers;
}

} // namespace

// The Russian translation the program loads for setting 21 "ru": the file
// that lupdate keeps in step with the code, and what lrelease made of it.
class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyMessageIsTranslated();
    void translationsKeepThePlaceMarkers();
    void compiledFileAnswersEveryMessage();

private:
    QList<Message> m_messages;
};

void TestTranslation::initTestCase()
{
    QString error;
    m_messages = readMessages(QStringLiteral(TELLARY_SOURCE_DIR "/language/lang_ru.ts"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The other tests loop over this list and would pass with nothing to check if it were empty. A
    // failure here keeps them from running.
    QVERIFY(m_messages.size() > 300);
}

void TestTranslation::everyMessageIsTranslated()
{
    QStringList left;
    for (const Message& message : qAsConst(m_messages)) {
        const QStringList translations = message.numerus ? message.forms : QStringList {message.translation};
        const bool empty = translations.isEmpty()
            || std::any_of(translations.cbegin(), translations.cend(), [](const QString& t) { return t.trimmed().isEmpty(); });
        // A translation with text still counts as left while its type is set, and so does a
        // vanished or obsolete entry that stays in the file.
        if (empty || !message.type.isEmpty())
            left << message.name() + (message.type.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(message.type));
    }
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("%1 messages left untranslated:\n").arg(left.size())
                                        + left.join(QLatin1Char('\n'))));
}

void TestTranslation::translationsKeepThePlaceMarkers()
{
    QStringList wrong;
    for (const Message& message : qAsConst(m_messages)) {
        const QStringList translations = message.numerus ? message.forms : QStringList {message.translation};
        for (const QString& translation : translations) {
            // For a plural message each form has to carry the markers of the source, the singular
            // form included.
            if (placeMarkers(translation) != placeMarkers(message.source))
                wrong << message.name() + QStringLiteral(" -> \"") + translation + QLatin1Char('"');
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestTranslation::compiledFileAnswersEveryMessage()
{
    // As the program loads it: no suffix given, lrelease's ".qm" found.
    QTranslator translator;
    QVERIFY(translator.load(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/language/lang_ru")));
    // QTranslator also tries shorter names, cut at "_" or ".", so a successful load does not yet
    // tell which file was found.
    QVERIFY2(translator.language().startsWith(QLatin1String("ru")), qPrintable(translator.language()));
    QStringList stale;
    for (const Message& message : qAsConst(m_messages)) {
        if (message.numerus)
            continue;
        // The UTF-8 copies live until the end of this statement, long enough for the pointers
        // handed to translate().
        const QString answer = translator.translate(message.context.toUtf8().constData(),
                                                    message.source.toUtf8().constData(),
                                                    message.comment.isEmpty() ? nullptr : message.comment.toUtf8().constData());
        // A message the compiled file does not know answers with a null string, which differs from
        // any translation that has text.
        if (answer != message.translation)
            stale << message.name() + QStringLiteral(" -> \"") + answer + QLatin1Char('"');
    }
    QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1Char('\n'))));
    // Qt's own windows, such as the key file dialog, come in the same file.
    QVERIFY(!translator.translate("QFileDialog", "File &name:").isEmpty());
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"
