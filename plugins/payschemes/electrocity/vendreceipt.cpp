/*
 * Turns the attributes of a stored vend into receipt texts and fits a template to them. The
 * attributes first choose the receipt type, then become a map of placeholder keys and values, with
 * sums and tariff blocks gathered token by token. The layout step takes that same map to learn how
 * many tokens there are and which lines have something to print. It leaves the known placeholders
 * in the text, so the caller has to fill them afterwards from the same map. No state is kept
 * between calls.
 */
#include "vendreceipt.h"

#include "attributejson.h"

#include <common/utillity.h>

#include <QRegularExpression>
#include <QStringList>

namespace VendReceipt {

namespace {

const QString tariffBlocks = QStringLiteral("TariffBlocks");
const int stsTokenLength = 20;

struct TariffBlock
{
    QString amount;
    QString costPerUnit;
    QString description;
    QString units;
};

// What one token attribute adds up to.
struct TokenTotals
{
    double amount = 0;
    double tax = 0;
    // Keyed by block number, so the blocks print in that order however their fields arrive.
    QMap<int, TariffBlock> blocks;
};

// The whole name has to match, ignoring case: "TokenSMS" is not among them and stays plain text.
bool isJsonAttribute(const QString& name)
{
    static const QStringList names{QStringLiteral("meter"), QStringLiteral("token"), QStringLiteral("debts"),
                                   QStringLiteral("fixedcosts"), QStringLiteral("notes")};
    return names.contains(name.toLower());
}

// The first decimal number of an amount text ("R 20.00", "20,00"); value
// stays as it is when the text holds none.
void readMoney(const QString& text, double& value)
{
    static const QRegularExpression number(QStringLiteral("(\\d+[.,]\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return;
    bool ok = false;
    const double read = match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    value = ok ? read : 0;
}

// The block number stands right behind "TariffBlocks" and the field after the next dot:
// "Token.TariffBlocks2.Amount" sets the amount of block 2.
void readTariffBlockField(const QString& path, const QString& value, TokenTotals& totals)
{
    const QString behind = path.mid(path.indexOf(tariffBlocks, 0, Qt::CaseInsensitive) + tariffBlocks.size());
    const QStringList parts = behind.split(QLatin1Char('.'));
    // The first field seen of a block creates it; later ones fill the same entry. Text that is no
    // number counts as block 0.
    TariffBlock& block = totals.blocks[parts.first().toInt()];
    if (parts.size() < 2)
        return;
    const QString field = parts.at(1);
    const auto is = [&field](const char* name) {
        return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("Amount"))
        block.amount = value;
    else if (is("Units"))
        block.units = value;
    else if (is("Desc"))
        block.description = value;
    else if (is("CostPerUnit"))
        block.costPerUnit = value;
}

// One entry of a token attribute, named by its path ("Token.Units"): its
// printed text, and what it adds to the token's totals.
void readTokenEntry(Attribute& entry, TokenTotals& totals)
{
    static const QRegularExpression amountPath(QStringLiteral("\\s*([Tt]oken.[Aa]mount)\\s*"));
    static const QRegularExpression taxPath(QStringLiteral("\\s*([Tt]oken.[Tt]ax)\\s*"));

    const QString& path = entry.name;
    if (path.endsWith(QLatin1String("token"), Qt::CaseInsensitive))
        entry.value = groupedToken(entry.value);
    else if (path.endsWith(QLatin1String("tariff"), Qt::CaseInsensitive))
        entry.value.replace(QLatin1Char('@'), QLatin1Char('\n'));
    else if (!path.contains(tariffBlocks, Qt::CaseInsensitive)) {
        // Amount and tax only feed the totals; the entry keeps its text as received. A later match
        // replaces the figure instead of adding to it.
        if (amountPath.match(path).hasMatch())
            readMoney(entry.value, totals.amount);
        else if (taxPath.match(path).hasMatch())
            readMoney(entry.value, totals.tax);
    } else {
        readTariffBlockField(path, entry.value, totals);
    }
}

// A block "Step 1" at 1.50 for 20.00 gives "Step 1" and below it "R1.50/kWh R20.00". Without
// blocks the text is empty, which lets layout() drop a line that asks for nothing else.
QString tariffBlocksText(const QMap<int, TariffBlock>& blocks)
{
    QStringList lines;
    for (const TariffBlock& block : blocks) {
        lines << block.description + QStringLiteral("\nR") + block.costPerUnit + QStringLiteral("/kWh R")
                     + block.amount;
    }
    return lines.join(QLatin1Char('\n'));
}

// A placeholder of the vend ("%%at.…%%"), its key captured.
const QRegularExpression& vendValue()
{
    // Only keys starting with "at." match, so a line asking just for "%%amount%%" is not judged by
    // the vend's values.
    static const QRegularExpression value(QStringLiteral("%%(at\\.[^%\\n]+)%%"));
    return value;
}

// The closing dot keeps token 10 and above from being taken for the first.
const QString firstTokenValue = QStringLiteral("%%at.Token1.");

// Whether the template names a token other than the first itself.
bool namesOtherTokens(const QString& templateText)
{
    static const QRegularExpression tokenValue(QStringLiteral("%%at\\.Token(\\d+)\\."));
    for (QRegularExpressionMatchIterator it = tokenValue.globalMatch(templateText); it.hasNext();) {
        if (it.next().captured(1) != QLatin1String("1"))
            return true;
    }
    return false;
}

// The tokens of the vend the placeholders were made of; 1 without any.
int tokenCount(const QMap<QString, QString>& placeholders)
{
    // placeholders() writes an AmtExcl key for each token, so these keys tell how many there are.
    static const QRegularExpression tokenSums(QStringLiteral("^at\\.Token(\\d+)\\.AmtExcl$"));
    int count = 1;
    for (auto it = placeholders.cbegin(); it != placeholders.cend(); ++it) {
        const QRegularExpressionMatch match = tokenSums.match(it.key());
        // Map keys sort as text, with Token10 before Token2, so the highest number is sought, not
        // the last.
        if (match.hasMatch())
            count = qMax(count, match.captured(1).toInt());
    }
    return count;
}

// The first run of lines naming the first token, once for every token.
void repeatTokenBlock(QStringList& lines, int tokens)
{
    int begin = 0;
    while (begin < lines.size() && !lines.at(begin).contains(firstTokenValue))
        ++begin;
    int end = begin;
    while (end < lines.size() && lines.at(end).contains(firstTokenValue))
        ++end;
    QStringList blocks;
    for (int token = 1; token <= tokens; ++token) {
        for (QString line : lines.mid(begin, end - begin))
            blocks << line.replace(firstTokenValue, QStringLiteral("%%at.Token%1.").arg(token));
    }
    lines = lines.mid(0, begin) + blocks + lines.mid(end);
}

// The lines with a vend value or none asked for; the vend's placeholders
// it lacks taken out of the lines that stay.
QStringList linesWithValues(const QStringList& lines, const QMap<QString, QString>& placeholders)
{
    QStringList kept;
    for (QString line : lines) {
        bool asked = false;
        bool given = false;
        QStringList missing;
        for (QRegularExpressionMatchIterator it = vendValue().globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            asked = true;
            if (!placeholders.value(match.captured(1)).isEmpty())
                given = true;
            // A key that is present but empty is not missing: the caller's replacement clears it.
            if (!placeholders.contains(match.captured(1)))
                missing << match.captured(0);
        }
        if (asked && !given)
            continue;
        // No later step fills a key the map lacks, so its placeholder would be printed as it
        // stands.
        for (const QString& placeholder : qAsConst(missing))
            line.remove(placeholder);
        kept << line;
    }
    return kept;
}

} // namespace

QString receiptType(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        if (attribute.name.compare(QLatin1String("Utility"), Qt::CaseInsensitive) != 0)
            continue;
        // Tested before "Water", so a utility naming both gets the "ekurhuleni" template.
        if (attribute.value.contains(QLatin1String("Ekurhuleni"), Qt::CaseInsensitive))
            return QStringLiteral("ekurhuleni");
        if (attribute.value.contains(QLatin1String("Water"), Qt::CaseInsensitive))
            return QStringLiteral("water");
        break;
    }
    return QStringLiteral("eskom");
}

// Gathers the entries and the sums of each token in one pass over the attributes, then writes both
// into the map.
QMap<QString, QString> placeholders(const AttributeList& attributes)
{
    static const QRegularExpression notesName(QStringLiteral("[N,n]otes\\d*$"));

    AttributeList entries;
    // Token 1 is there even in a vend without tokens: its sums read 0.00.
    QMap<int, TokenTotals> tokens{{1, TokenTotals()}};
    // Tokens and text messages are counted apart and paired by their order: the second message
    // goes to token 2 wherever it stands in the list.
    int tokenCount = 0;
    int smsCount = 0;
    for (const Attribute& attribute : attributes) {
        if (!isJsonAttribute(attribute.name)) {
            entries << attribute;
            // Each token's text message follows it: the block of the token
            // prints its own.
            if (attribute.name.compare(QLatin1String("TokenSMS"), Qt::CaseInsensitive) == 0)
                entries << Attribute(QStringLiteral("Token%1.SMS").arg(++smsCount), attribute.value);
            continue;
        }
        AttributeList read = AttributeJson::readFlat(attribute.value, attribute.name);
        if (attribute.name.toLower() == QLatin1String("token")) {
            ++tokenCount;
            TokenTotals& totals = tokens[tokenCount];
            const QString numbered = QStringLiteral("Token%1.").arg(tokenCount);
            for (Attribute& entry : read) {
                // Has to come before the renaming: the amount and tax patterns look for "Token.",
                // not "Token1.".
                readTokenEntry(entry, totals);
                entry.name.replace(QLatin1String("Token."), numbered);
                entries << entry;
            }
        } else if (notesName.match(attribute.name).hasMatch()) {
            // Only the values of the notes are kept, one to a line, under the attribute's own
            // name.
            QString lines;
            for (const Attribute& entry : qAsConst(read)) {
                if (!lines.isEmpty())
                    lines += QLatin1Char('\n');
                lines += entry.value;
            }
            entries << Attribute(attribute.name, lines);
        } else {
            entries << read;
        }
    }

    QMap<QString, QString> result;
    // Present but empty, so that the placeholder is cleared from a template that has it.
    result.insert(QStringLiteral("payAttributes"), QString());
    for (auto it = tokens.cbegin(); it != tokens.cend(); ++it) {
        const QString token = QStringLiteral("at.Token%1.").arg(it.key());
        const TokenTotals& totals = it.value();
        result.insert(token + QStringLiteral("TariffBlocksStr"), tariffBlocksText(totals.blocks));
        // An amount of 20.00 with a tax of 3.00 gives 17.00 here and 23.00 in TotalAmount.
        result.insert(token + QStringLiteral("AmtExcl"), Utillity::toAmountText(totals.amount - totals.tax));
        result.insert(token + QStringLiteral("TotalAmount"), Utillity::toAmountText(totals.amount + totals.tax));
    }
    // Written last, so an attribute replaces a computed value of the same key, and the last of
    // several equal names wins. That is why messages are also numbered: "at.TokenSMS" holds just
    // the last one.
    for (const Attribute& entry : qAsConst(entries))
        result.insert(QStringLiteral("at.") + entry.name, entry.value);
    return result;
}

QString layout(const QString& templateText, const QMap<QString, QString>& placeholders)
{
    QStringList lines = templateText.split(QLatin1Char('\n'));
    // Repeating comes before the filtering, so a token that lacks a value loses that line in its
    // own copy only.
    if (!namesOtherTokens(templateText))
        repeatTokenBlock(lines, tokenCount(placeholders));
    return linesWithValues(lines, placeholders).join(QLatin1Char('\n'));
}

QString groupedToken(const QString& token)
{
    // The fixed positions below suit this length alone.
    if (token.size() != stsTokenLength)
        return token;
    QString grouped = token;
    // Inserted from the back so that the earlier positions stay right: 12345678901234567890 gives
    // 1234 5678 9012, then 3456 7890 indented on the next line.
    grouped.insert(16, QLatin1Char(' '));
    grouped.insert(12, QStringLiteral("\n     "));
    grouped.insert(8, QLatin1Char(' '));
    grouped.insert(4, QLatin1Char(' '));
    return grouped;
}

} // namespace VendReceipt
