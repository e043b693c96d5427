#include "embeddedfonts.h"

#include <QFontDatabase>
#include <QResource>

QStringList registerEmbeddedFonts()
{
    // The resources live in the program's static core library.
    Q_INIT_RESOURCE(fonts);
    QStringList families;
    // Stored uncompressed, the font is read where the program lies in memory
    // rather than copied onto the heap for as long as the program runs.
    const QResource font(QStringLiteral(":/fonts/opensanslight.ttf"));
    const int id = QFontDatabase::addApplicationFontFromData(font.uncompressedData());
    if (id >= 0)
        families << QFontDatabase::applicationFontFamilies(id);
    return families;
}
