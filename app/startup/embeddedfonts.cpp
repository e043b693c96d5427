#include "embeddedfonts.h"

#include <QFontDatabase>

QStringList registerEmbeddedFonts()
{
    // The resources live in the program's static core library.
    Q_INIT_RESOURCE(fonts);
    QStringList families;
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/opensanslight.ttf"));
    if (id >= 0)
        families << QFontDatabase::applicationFontFamilies(id);
    return families;
}
