/*
 * Lists the screen's font families from the font database, typing each smoothly scalable family as
 * TrueType and any other as raster.
 */
#include "platform/gdi/FontEnumerator.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform::gdi {

std::vector<FontFamily> FontEnumerator::screenFonts() const
{
    std::vector<FontFamily> result;
    // Private families are skipped, so they never reach a font list.
    for (const QString &family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family))
            result.push_back({family, QFontDatabase::isSmoothlyScalable(family) ? TRUETYPE_FONTTYPE
                                                                                 : RASTER_FONTTYPE});
    return result;
}

} // namespace platform::gdi
