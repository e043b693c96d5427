/*
 * Collects the offer from a "vouchers" element as name and value pairs. Any other node adds
 * nothing and still counts as read.
 */
#include "getvouchersresult.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

bool GetVouchersResult::init(const QDomNode& node)
{
    if (isElementNamed(node, QStringLiteral("vouchers")))
        parseVouchers(node.childNodes());
    return true;
}

void GetVouchersResult::parseVouchers(const QDomNodeList& nodes)
{
    for (int i = 0; i < nodes.count(); ++i) {
        const QDomNode node = nodes.at(i);
        // The match is case-sensitive, and it also passes over text nodes and comments.
        if (node.nodeName() != QLatin1String("voucher"))
            continue;
        // A voucher lacking an attribute is still listed, with empty text in its place.
        Attribute voucher;
        voucher.name = attributeOrEmpty(node, QStringLiteral("face"));
        voucher.value = attributeOrEmpty(node, QStringLiteral("airtime"));
        vouchers.append(voucher);
    }
}

QString GetVouchersResult::print(QString prefix)
{
    return prefix + QStringLiteral("<* GetVouchersResult *>\n");
}
