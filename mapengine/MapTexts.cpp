// Text objects and fonts of the map control: the default text record, the
// extent of text and symbol objects at the current scale (laid out by the
// store's mapdata::TextBoxes), rotated and aligned text, and fonts from loose
// values.

#include "mapengine/CanvasHelpers.h"
#include "mapengine/MapControlCore.h"
#include "mapengine/ViewPainter.h"

#include "mapdata/TextBoxes.h"
#include "mapdata/VykFunctions.h"
#include "platform/NumberFormat.h"

#include <algorithm>

using namespace platform::gdi;
using namespace mapengine::detail;

namespace {

// A value given as a number or as its text; a blank or unreadable text is 0.
double numberOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        if (text.isEmpty())
            return 0;
        try {
            return VykFunctions::TextToFloat(text, 0);
        } catch (const platform::ConvertError &) {
            return 0;
        }
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

int intOf(const QVariant &v)
{
    return nint(numberOf(v));
}

} // namespace

void MapControlCore::InitTextRecord(TTextRecord &r)
{
    // The layer store knows the same default style (for labels it makes
    // without a map control): one definition serves both.
    mapdata::defaultTextRecord(r);
}

Size MapControlCore::MeasureRotatedText(Canvas &c, const TMapFont &font, const QString &text)
{
    return mapdata::measureRotatedText(c, font, text, currentDenominator());
}

Rect MapControlCore::TextBoxExtent(Canvas &c, const QPoint &anchor, const QString &text, const TMapFont &font)
{
    return mapdata::textBoxExtent(c, anchor, text, font, currentDenominator());
}

void MapControlCore::LayoutTextObject(const TTextRecord &record, double x, double y, double &xMin, double &yMin,
                                      double &xMax, double &yMax)
{
    // Measured on the store's canvas, as reading the object lays it out.
    store_.TextLayout().layout(record, view_, x, y, xMin, yMin, xMax, yMax);
}

void mapengine::ViewPainter::DrawRotatedText(Canvas &c, int x, int y, double denominator, const TMapFont &font,
                                             const QString &text) const
{
    if (text.isEmpty())
        return;
    QPoint p = c.lpToDp(QPoint(x, y));
    const int mapMode = c.mapMode();
    mapdata::alignTextFromCenter(c, font.Center);
    setMapMode(c, MM_TEXT);
    const int s = ScaledSize(font.Size, font.Scale, denominator);
    // A project may give any size and shift (2^31 - 1 among them): the shift
    // is reckoned wide and the point kept within 2^27 pixels, far beyond
    // any picture, as the map's own points are.
    const qint64 dx = (qint64(font.ShiftX) + 2) * s, dy = (qint64(font.ShiftY) + 2) * s;
    const auto moved = [](int at, qint64 by) {
        constexpr qint64 limit = qint64(1) << 27;
        return static_cast<int>(std::clamp<qint64>(at + by, -limit, limit));
    };
    switch (font.Position) {
    case 1: p.ry() = moved(p.y(), -dy); break;
    case 2: p.ry() = moved(p.y(), dy); break;
    case 3: p.rx() = moved(p.x(), -dx); break;
    case 4: p.rx() = moved(p.x(), dx); break;
    case 5: p.rx() = moved(p.x(), -dx); p.ry() = moved(p.y(), -dy); break;
    case 6: p.rx() = moved(p.x(), -dx); p.ry() = moved(p.y(), dy); break;
    case 7: p.rx() = moved(p.x(), dx); p.ry() = moved(p.y(), -dy); break;
    case 8: p.rx() = moved(p.x(), dx); p.ry() = moved(p.y(), dy); break;
    default: break;
    }
    if (s > 0) {
        setTextColor(c, static_cast<Color>(font.Color) & 0xFFFFFFu);
        const Color bk = static_cast<Color>(font.BrushColor) & 0xFFFFFFu;
        selectBrush(c, font.BrushStyle == 1 ? Brush{BS_NULL, bk, 0} : Brush{BS_SOLID, bk, 0});
        const LogFont previous = c.font();
        setFont(c, mapdata::rotatedFont(c, font, s));
        // Code 1 centres the text on the point both ways.
        if (font.Center == 1)
            p.ry() -= nint(c.textExtent(text).cy / 2.0);
        c.textOut(p.x(), p.y(), text);
        setFont(c, previous);
    }
    setMapMode(c, mapMode);
}

void MapControlCore::DrawRotatedText(Canvas &c, int x, int y, double denominator, const TMapFont &font,
                                     const QString &text)
{
    mapengine::ViewPainter(view_).DrawRotatedText(c, x, y, denominator, font, text);
}

TMapFont MapControlCore::MakeMapFont(const TMapFontValues &v)
{
    TMapFont f;
    f.FontName = v.FontName.toString();
    f.Size = intOf(v.Size);
    f.Rotate = numberOf(v.Rotate);
    f.Scale = intOf(v.Scale);
    f.Color = intOf(v.Color);
    f.TextStyle = static_cast<Byte>(intOf(v.TextStyle));
    f.Charset = static_cast<Byte>(intOf(v.Charset));
    f.Center = static_cast<Byte>(intOf(v.Center));
    f.BrushStyle = static_cast<Byte>(intOf(v.BrushStyle));
    f.BrushColor = intOf(v.BrushColor);
    f.TextSymbol = u' ';
    f.Position = 0;
    f.ShiftX = 0;
    f.ShiftY = 0;
    return f;
}
