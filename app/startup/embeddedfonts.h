#pragma once

#include <QStringList>

// Registers the fonts the program carries in its resources
// (":/fonts/opensanslight.ttf"), so that the style sheets can name them.
// Answers the font families registered.
QStringList registerEmbeddedFonts();
