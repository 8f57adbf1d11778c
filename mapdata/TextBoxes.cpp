// The laid-out box of text and symbol objects, measured on the store's own
// canvas.

#include "mapdata/TextBoxes.h"

#include "mapdata/CanvasHelpers.h"
#include "mapdata/ShpRecords.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace platform::gdi;
using namespace mapdata::canvas;

namespace mapdata {

// Saves NumParts and NumPoints before the reset and writes them back after, because assigning
// TTextRecord{} would otherwise clear them along with every style field.
void defaultTextRecord(TTextRecord &record)
{
    const std::int32_t parts = record.NumParts, points = record.NumPoints;
    record = TTextRecord{};
    record.FontSize = 12;
    record.Transparent = 1;
    record.Symbol = u' ';
    record.BgTextColor = 0xFFFFFF;
    record.BrushColor = 0xFFFFFF;
    record.BrushStyle = 1;
    record.Reserved351 = 1;
    record.NumParts = parts;
    record.NumPoints = points;
}

// A non-positive scale or denominator returns the size unchanged. Otherwise the size is multiplied
// by scale over denominator and rounded half to even: 12 points at scale 1000 and denominator 2000
// gives 6, and a product of 2.5 gives 2.
int scaledFontSize(int size, int scale, double denominator)
{
    if (scale <= 0 || denominator <= 0)
        return size;
    return static_cast<int>(platform::roundHalfEven(static_cast<double>(size) * scale / denominator));
}

// Codes 0 and 1 both put the anchor at the middle of the text's top edge, which is the placement
// textBoxExtent assumes when it builds its corners.
void alignTextFromCenter(Canvas &c, int center)
{
    switch (center) {
    case 0:
    case 1: setTextAlign(c, TA_CENTER | TA_TOP); break;
    case 2: setTextAlign(c, TA_LEFT | TA_BASELINE); break;
    case 3: setTextAlign(c, TA_LEFT | TA_BOTTOM); break;
    case 4: setTextAlign(c, TA_LEFT | TA_TOP); break;
    default: break;
    }
}

// Rotate is in degrees and the escapement in tenths, so Rotate 30 gives an escapement of -300.
// Orientation equals escapement, so each glyph turns with the line. TextStyle bits combine: 5 is
// bold and underlined.
LogFont rotatedFont(const Canvas &c, const TMapFont &font, int s)
{
    LogFont f;
    f.height = fontHeightForPoints(c, s);
    f.width = 0;
    f.escapement = -nint(font.Rotate * 10);
    f.orientation = f.escapement;
    f.weight = (font.TextStyle & 1) ? FW_BOLD : FW_NORMAL;
    f.italic = (font.TextStyle & 2) != 0;
    f.underline = (font.TextStyle & 4) != 0;
    f.strikeOut = (font.TextStyle & 8) != 0;
    f.charSet = RUSSIAN_CHARSET;
    f.outPrecision = 5;     // OUT_DEVICE_PRECIS
    f.clipPrecision = 16;   // CLIP_LH_ANGLES
    f.quality = 0;
    f.pitchAndFamily = 64;  // FF_SCRIPT
    f.faceName = font.FontName;
    return f;
}

// Sets the alignment and the turned font, measures, then puts the previous font back so the
// caller's canvas font is unchanged. The alignment set by alignTextFromCenter stays on the canvas
// afterwards.
Size measureRotatedText(Canvas &c, const TMapFont &font, const QString &text, double denominator)
{
    if (text.isEmpty())
        return {};
    const int s = scaledFontSize(font.Size, font.Scale, denominator);
    if (s <= 0)
        return {};
    alignTextFromCenter(c, font.Center);
    const LogFont previous = c.font();
    setFont(c, rotatedFont(c, font, s));
    const Size extent = c.textExtent(text);
    setFont(c, previous);
    return extent;
}

// Turns the four corners of the measured extent about the anchor and takes their axis-aligned
// bounds. For example, w 40 and h 10 at Rotate 90 give corners (-10,-20), (0,-20), (0,20) and
// (-10,20), so the box is 10 wide and 40 tall.
Rect textBoxExtent(Canvas &c, const QPoint &anchor, const QString &text, const TMapFont &font, double denominator)
{
    const Size e = measureRotatedText(c, font, text, denominator);
    const double w = e.cx, h = e.cy;
    // The top edge centred on the anchor (device pixels, y downwards).
    QPointF corners[4] = {{-w / 2, h}, {-w / 2, 0}, {w / 2, 0}, {w / 2, h}};
    if (font.Rotate != 0) {
        // Clockwise on the screen, as the text is drawn.
        const double a = font.Rotate * std::numbers::pi / 180.0;
        const double cs = std::cos(a), sn = std::sin(a);
        for (QPointF &p : corners)
            p = QPointF(p.x() * cs - p.y() * sn, p.x() * sn + p.y() * cs);
    }
    double x0 = corners[0].x(), x1 = x0, y0 = corners[0].y(), y1 = y0;
    for (const QPointF &p : corners) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    Rect box{nint(anchor.x() + x0), nint(anchor.y() + y0), nint(anchor.x() + x1), nint(anchor.y() + y1)};
    if (c.mapMode() != MM_TEXT)
        std::swap(box.top, box.bottom);
    return box;
}

// Maps the anchor to logical units, then through MM_HIMETRIC to device pixels. Measuring happens
// in MM_TEXT, and the box corners go back through MM_HIMETRIC to map units. Each switch to
// MM_HIMETRIC is undone straight away, so textBoxExtent sees MM_TEXT and returns its box
// unswapped.
void TextBoxes::layout(const TTextRecord &record, const MapView &view, double x, double y, double &xMin,
                       double &yMin, double &xMax, double &yMax)
{
    if (record.Kind != okText && record.Kind != okSymbol)
        return;
    if (view.Scale == 0)
        return; // no view yet: nothing to lay out against
    const double denominator = view.Denominator();
    Canvas &c = canvas();
    const QPoint logical = view.MapToLogical(x, y);
    setMapMode(c, MM_HIMETRIC);
    const QPoint anchor = c.lpToDp(logical);
    setMapMode(c, MM_TEXT);

    const int s = scaledFontSize(record.FontSize, record.TextScale, denominator);
    const QString face = record.FontName.trimmed();
    LogFont f = c.font();
    f.faceName = face;
    f.height = fontHeightForPoints(c, s);
    setFont(c, f);

    // The box starts as the bare anchor point, so a symbol whose scaled size is 0 or less yields a
    // zero-size extent at its anchor.
    Rect box{anchor.x(), anchor.y(), anchor.x(), anchor.y()};
    if (record.Kind == okSymbol) {
        // A size that comes out at nothing measures nothing.
        if (s > 0) {
            const Size e = c.textExtent(QString(record.Symbol));
            // The symbol's box is centred on the anchor, with top holding the larger y. The
            // min/max step at the end makes that order irrelevant.
            box = Rect{anchor.x() - nint(e.cx / 2.0), anchor.y() + nint(e.cy / 2.0), anchor.x() + nint(e.cx / 2.0),
                       anchor.y() - nint(e.cy / 2.0)};
        }
    } else {
        // The font a text object is drawn in: its record's face, size, scale,
        // turn and alignment.
        TMapFont font;
        font.FontName = face;
        font.Size = record.FontSize;
        font.Rotate = record.Rotate;
        font.Scale = record.TextScale;
        font.Color = record.TextColor;
        font.Charset = RUSSIAN_CHARSET;
        // Only the low byte of TextAlign is used as the alignment code passed to
        // alignTextFromCenter.
        font.Center = static_cast<Byte>(record.TextAlign & 0xFF);
        font.BrushStyle = 1;
        font.BrushColor = static_cast<std::int32_t>(rgb(255, 255, 255));
        box = textBoxExtent(c, anchor, record.Text.trimmed(), font, denominator);
    }

    setMapMode(c, MM_HIMETRIC);
    TMapPoint a, b;
    view.LogicalToMap(QPointF(c.dpToLp(QPoint(box.left, box.top))), a);
    view.LogicalToMap(QPointF(c.dpToLp(QPoint(box.right, box.bottom))), b);
    setMapMode(c, MM_TEXT);
    // Device y grows downwards while map y may not, so min and max are taken rather than relying
    // on which corner maps to which.
    xMin = std::min(a.X, b.X);
    xMax = std::max(a.X, b.X);
    yMin = std::min(a.Y, b.Y);
    yMax = std::max(a.Y, b.Y);
}

} // namespace mapdata
