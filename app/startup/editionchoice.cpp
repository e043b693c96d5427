/*
 * Picks an edition by searching the dealer name for each firm's marker, and turns an edition into
 * its fixed name.
 */
#include "editionchoice.h"

namespace {

bool carries(const QString& dealerName, const QString& marker)
{
    // An unset marker must not turn every dealer into a firm's edition.
    return !marker.isEmpty() && dealerName.contains(marker, Qt::CaseInsensitive);
}

} // namespace

Edition EditionChoice::choose(const QString& dealerName, const QString& velmontMarker, const QString& dravikMarker)
{
    // The order decides when a name carries both markers: the first one wins.
    if (carries(dealerName, velmontMarker))
        return Edition::Velmont;
    if (carries(dealerName, dravikMarker))
        return Edition::Dravik;
    return Edition::Default;
}

QString EditionChoice::name(Edition edition)
{
    // Without a default label a compiler can warn about an edition added without a name here.
    switch (edition) {
    case Edition::Velmont:
        return QStringLiteral("Velmont");
    case Edition::Dravik:
        return QStringLiteral("Dravik");
    case Edition::Default:
        break;
    }
    return QStringLiteral("Default");
}
