/*
 * Turns the gateway's provider list reply into three flat lists: groups, providers and logos. The
 * entry point walks the direct children of the root and hands each one to the parser for its
 * element name, and those parsers append to the shared lists. Logos of both kinds end up in one
 * list, where a flag and the owner's id tie each back to its group or provider. Numbers that don't
 * parse become 0 and missing attributes become empty text, so odd content doesn't stop the parse.
 */
#include "providerlistresult.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

namespace {

// Shared by the scheme and tag parsing below, which hand out this one string instead of allocating
// an equal copy for each provider.
const QString DefaultScheme = QStringLiteral("default");

} // namespace

bool ProviderListResult::init(const QDomNode& node)
{
    // Cleared before the name check, so a rejected node leaves empty lists and not those of an
    // earlier reply.
    groups.clear();
    providers.clear();
    logos.clear();

    // The root name is compared exactly, while the names of its children are lower-cased first:
    // "Group" is taken, "ProvList" is not.
    if (!node.isElement() || node.nodeName() != QLatin1String("provlist"))
        return false;

    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const QString name = lowerName(child);
        if (name == QLatin1String("group")) {
            if (!parseGroupIsOk(child))
                return false;
        } else if (name == QLatin1String("provider")) {
            if (!parseProviderIsOk(child))
                return false;
        }
    }
    return true;
}

bool ProviderListResult::parseGroupIsOk(const QDomNode& node)
{
    if (!node.isElement() || lowerName(node) != QLatin1String("group"))
        return false;
    const QDomElement element = node.toElement();

    Group group;
    group.groupId = toInteger(element.attribute(QStringLiteral("id")));
    // The pieces from splitAtBlanks point into this string, so it needs a name that outlives the
    // loop. The same holds for the other lists split below.
    const QString parents = element.attribute(QStringLiteral("group"));
    for (const QStringRef& parent : splitAtBlanks(parents))
        group.parents.append(toInteger(parent));
    group.name = element.attribute(QStringLiteral("title"));

    // Searches all levels below the group for the exact name "logo" and takes just the first
    // match.
    const QDomElement logo = firstDescendantElement(element, QStringLiteral("logo"));
    // The owner's id is the parsed number turned back into text, so a group id of "007" is stored
    // with the logo as "7".
    if (!logo.isNull())
        parseLogoIsOk(logo, false, QString::number(group.groupId));

    groups.append(group);
    return true;
}

bool ProviderListResult::parseProviderIsOk(const QDomNode& node)
{
    if (!node.isElement() || lowerName(node) != QLatin1String("provider"))
        return false;
    const QDomElement element = node.toElement();

    // Filled in place: the catalogue can hold thousands of providers.
    providers.append(Provider());
    // The reference stays valid because nothing below appends to providers; parseLogoIsOk grows
    // only the logos list.
    Provider& provider = providers.last();
    provider.providerId = element.attribute(QStringLiteral("id"));
    provider.name = element.attribute(QStringLiteral("title"));

    const QString groupIds = element.attribute(QStringLiteral("group"));
    // These groups carry only an id. Their names and parents are in the groups list, to be matched
    // by groupId.
    for (const QStringRef& id : splitAtBlanks(groupIds)) {
        Group group;
        group.groupId = toInteger(id);
        provider.groups.append(group);
    }

    provider.currencyId = toInteger(element.attribute(QStringLiteral("currency")));
    provider.minAmount = toNumber(element.attribute(QStringLiteral("min")));
    provider.maxAmount = toNumber(element.attribute(QStringLiteral("max")));

    // The fallback applies only when the attribute is missing. An attribute that is present but
    // empty gives no schemes at all.
    const QString schemes = element.attribute(QStringLiteral("schema"), DefaultScheme);
    for (const QStringRef& scheme : splitAtBlanks(schemes))
        provider.paySchemas.append(scheme == DefaultScheme ? DefaultScheme : scheme.toString());

    const QString tags = element.attribute(QStringLiteral("tags"));
    // A tag is "flag" or "scheme:flag". Without a colon the scheme is the default one. Otherwise
    // the scheme ends at the first colon and the flag starts after the last, so "a:b:c" gives
    // scheme "a" and flag "c", and the middle is dropped.
    for (const QStringRef& piece : splitAtBlanks(tags)) {
        ProviderTag tag;
        const int first = piece.indexOf(QLatin1Char(':'));
        if (first < 0) {
            tag.paySchema = DefaultScheme;
            tag.flag = piece.toString();
        } else {
            const QStringRef scheme = piece.left(first);
            tag.paySchema = scheme == DefaultScheme ? DefaultScheme : scheme.toString();
            tag.flag = piece.mid(piece.lastIndexOf(QLatin1Char(':')) + 1).toString();
        }
        provider.tags.append(tag);
    }

    // Set for every provider read; no attribute of the reply is consulted.
    provider.active = true;

    // Counts only the children accepted as fields: for a number, a logo and a text the fields get
    // 0 and 1, with no gap for the logo.
    int tabOrder = 0;
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        Field field;
        if (parseFieldIsOk(child, field)) {
            field.tabOrder = tabOrder++;
            provider.appendField(field);
        } else {
            // What is not a field is tried as a logo. The result is ignored, so text nodes and
            // unknown elements are passed over.
            parseLogoIsOk(child, true, provider.providerId);
        }
    }
    return true;
}

// Leaves the field untouched when it returns false, since the type is checked before anything is
// written.
bool ProviderListResult::parseFieldIsOk(const QDomNode& node, Field& field)
{
    if (!node.isElement())
        return false;
    const QString type = lowerName(node);
    if (type != QLatin1String("number") && type != QLatin1String("text") && type != QLatin1String("list")
        && type != QLatin1String("image"))
        return false;
    const QDomElement element = node.toElement();

    field.name = element.attribute(QStringLiteral("id"));
    field.caption = element.attribute(QStringLiteral("title"));
    // A field is required unless "optional" reads "true" in any letter case; a missing attribute
    // therefore means required.
    field.required = element.attribute(QStringLiteral("optional")).toLower() != QLatin1String("true");
    field.minLength = toInteger(element.attribute(QStringLiteral("min")));
    field.maxLength = toInteger(element.attribute(QStringLiteral("max")));
    field.regexp = element.attribute(QStringLiteral("regex"));
    field.format = element.attribute(QStringLiteral("format"));
    field.variants.clear();
    field.type = type;

    if (type == QLatin1String("list")) {
        // The items are found at any depth below the list element, under the exact name "item".
        for (const QDomElement& item : descendantElements(element, QStringLiteral("item"))) {
            Attribute variant;
            variant.name = item.attribute(QStringLiteral("key"));
            variant.value = item.text();
            field.variants.append(variant);
        }
    }
    return true;
}

bool ProviderListResult::parseLogoIsOk(const QDomNode& node, bool isProvider, QString itemId)
{
    if (!node.isElement() || lowerName(node) != QLatin1String("logo"))
        return false;
    const QDomElement element = node.toElement();

    Logo logo;
    logo.itemId = itemId;
    logo.isProvider = isProvider;
    logo.url = element.attribute(QStringLiteral("url"));
    logo.hash = element.attribute(QStringLiteral("hash"));
    logos.append(logo);
    return true;
}

QString ProviderListResult::print(QString prefix)
{
    QString text = prefix + QStringLiteral("<* ProviderListResult *>\n");
    text += prefix + QStringLiteral("\tgroups:\n");
    for (const Group& group : groups)
        text += prefix + group.getFields() + QLatin1Char('\n');
    text += prefix + QStringLiteral("\tproviders:\n");
    for (const Provider& provider : providers)
        text += prefix + provider.getFields() + QLatin1Char('\n');
    text += prefix + QStringLiteral("\tlogos:\n");
    for (const Logo& logo : logos)
        text += prefix + logo.getFields() + QLatin1Char('\n');
    return text;
}
