#pragma once

#include <QByteArray>

// Receipt markup in text already encoded for the printer, turned into the
// ESC/POS commands of a Citizen printer.
namespace CitizenMarkup {

// Every tag, in a fixed order: styles and alignment first, then line ends
// padded with spaces ("[jb]" to 48 columns, "[js]" to 63, "[jbNN]" and
// "[jsNN]" with NN more), then fill lines ("[fb]x" makes 47 x, "[fs]x" 62).
QByteArray toEscPos(QByteArray text);

} // namespace CitizenMarkup
