#pragma once

#include <QStringList>

// Registers the fonts the program carries in its resources
// (":/fonts/opensanslight.ttf"), so that the style sheets can name them.
// Answers the font families registered. ":/fonts/DroidSansMono.ttf" is not
// carried: no Debian package ships it; the report text asks for the
// system's monospaced font instead.
QStringList registerEmbeddedFonts();
