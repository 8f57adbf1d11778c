#pragma once
// The font families a font list offers, with their font type bits (4: a
// TrueType font; here every scalable font counts as one). A replaceable
// service, so that tests list a fixed set of fonts, not what the machine
// has installed.

#include "platform/Service.h"

#include <QString>

#include <vector>

namespace platform::gdi {

constexpr int RASTER_FONTTYPE = 1;
constexpr int DEVICE_FONTTYPE = 2;
constexpr int TRUETYPE_FONTTYPE = 4;

struct FontFamily {
    QString name;
    int type = 0;
    bool operator==(const FontFamily &) const = default;
};

class FontEnumerator {
public:
    virtual ~FontEnumerator() = default;
    // The families of the screen, for all character sets, as the font
    // database lists them.
    virtual std::vector<FontFamily> screenFonts() const;
    // The current printer's families: none here, printers take the screen's
    // fonts.
    virtual std::vector<FontFamily> printerFonts() const { return {}; }
};

inline FontEnumerator &fontEnumerator()
{
    return Service<FontEnumerator>::get();
}

} // namespace platform::gdi
