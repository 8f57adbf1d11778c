/*
 * Keeps a device context's state (pen, brush, font, colours, mapping mode, window and viewport,
 * world transform, clip, saved levels) and turns every call into a RecordView, the same form a
 * played metafile's records take. apply updates the state from a record and hands the record to
 * perform, so drawing calls and played pictures follow one path. The logical-to-device mapping and
 * the effective clip are computed on demand and cached until the state changes. Pictures play
 * nested through beginPicture, playRecords and endPicture, which fold the picture's own device
 * into the post transform. Text is measured through a one-font cache of device fonts and
 * per-character advances.
 */
#include "platform/gdi/Canvas.h"

#include "platform/Rounding.h"
#include "platform/gdi/Fonts.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/PatternFill.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace platform::gdi {

namespace {

// Logical units per millimetre of the fixed mapping modes.
double unitsPerMm(int mode)
{
    switch (mode) {
    case MM_LOMETRIC: return 10.0;
    case MM_HIMETRIC: return 100.0;
    case MM_LOENGLISH: return 100.0 / 25.4;
    case MM_HIENGLISH: return 1000.0 / 25.4;
    case MM_TWIPS: return 1440.0 / 25.4;
    // Zero marks a mode without a fixed unit size (text, isotropic, anisotropic and any other
    // value), so pageTransformFor keeps the window and viewport extents for it.
    default: return 0.0;
    }
}

} // namespace

// Numbers 2 to 7 take the six hatches in case order; 1 and every unlisted number give a null
// brush.
Brush brushFromStyleNumber(int number, Color color)
{
    Brush b;
    b.color = color;
    switch (number) {
    case 0: b.style = BS_SOLID; break;
    case 2: b.style = BS_HATCHED; b.hatch = HS_HORIZONTAL; break;
    case 3: b.style = BS_HATCHED; b.hatch = HS_VERTICAL; break;
    case 4: b.style = BS_HATCHED; b.hatch = HS_FDIAGONAL; break;
    case 5: b.style = BS_HATCHED; b.hatch = HS_BDIAGONAL; break;
    case 6: b.style = BS_HATCHED; b.hatch = HS_CROSS; break;
    case 7: b.style = BS_HATCHED; b.hatch = HS_DIAGCROSS; break;
    default: b.style = BS_NULL; break;
    }
    return b;
}

int brushStyleNumber(const Brush &brush)
{
    // A null brush, or a hatch outside the listed range, answers 1, which brushFromStyleNumber
    // turns back into a null brush.
    if (brush.style == BS_SOLID)
        return 0;
    if (brush.style == BS_HATCHED && brush.hatch >= HS_HORIZONTAL && brush.hatch <= HS_DIAGCROSS)
        return brush.hatch + 2;
    return 1;
}

std::span<const double> penDashes(int penStyle)
{
    // Static arrays, so the returned span stays valid after the call; solid and any other style
    // get an empty span.
    static constexpr double dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6},
                            dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (penStyle) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return {};
    }
}

int rop2FromPenMode(int penMode)
{
    static constexpr int table[16] = {R2_BLACK,      R2_WHITE,       R2_NOP,        R2_NOT,
                                      R2_COPYPEN,    R2_NOTCOPYPEN,  R2_MERGEPENNOT, R2_MASKPENNOT,
                                      R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,   R2_NOTMERGEPEN,
                                      R2_MASKPEN,    R2_NOTMASKPEN,  R2_XORPEN,     R2_NOTXORPEN};
    // Pen modes 0 to 15 index the table; any other value draws with the plain pen.
    return penMode >= 0 && penMode < 16 ? table[penMode] : R2_COPYPEN;
}

std::uint32_t rop3FromRasterIndex(int index)
{
    // Indexes 2 to 4 and any unlisted value copy the source.
    switch (index) {
    case 0: return BLACKNESS;
    case 1: return WHITENESS;
    case 5: return SRCPAINT;
    case 6: return SRCAND;
    case 7: return SRCINVERT;
    case 8: return SRCERASE;
    case 9: return NOTSRCCOPY;
    case 10: return NOTSRCERASE;
    case 11: return MERGECOPY;
    case 12: return MERGEPAINT;
    case 13: return PATCOPY;
    case 14: return PATPAINT;
    case 15: return PATINVERT;
    case 16: return DSTINVERT;
    default: return SRCCOPY;
    }
}

DeviceMetrics screenMetrics()
{
    // Goes through the service, so a pinned set of metrics can stand in for the screen.
    return Service<ScreenMetrics>::get().metrics();
}

DeviceMetrics ScreenMetrics::metrics() const
{
    if (pinned_)
        return *pinned_;
    // Without a primary screen, or with values below 1, the DeviceMetrics defaults stay in those
    // fields.
    DeviceMetrics m;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        const QSizeF mm = screen->physicalSize();
        if (g.width() > 0 && g.height() > 0) {
            m.horzRes = g.width();
            m.vertRes = g.height();
        }
        const double dpi = screen->logicalDotsPerInch();
        // A physical size under a millimetre counts as unknown; the size is then derived at 96
        // pixels per inch, e.g. 1920 pixels * 25.4 / 96 gives 508 mm.
        if (mm.width() >= 1 && mm.height() >= 1) {
            m.horzSize = roundToIntSaturated(mm.width());
            m.vertSize = roundToIntSaturated(mm.height());
        } else {
            m.horzSize = roundToIntSaturated(m.horzRes * 25.4 / 96.0);
            m.vertSize = roundToIntSaturated(m.vertRes * 25.4 / 96.0);
        }
        if (dpi >= 1) {
            m.logPixelsX = roundToIntSaturated(screen->logicalDotsPerInchX());
            m.logPixelsY = roundToIntSaturated(screen->logicalDotsPerInchY());
        }
    }
    return m;
}

// ---------------------------------------------------------------------------

Canvas::Canvas(const DeviceMetrics &metrics) : metrics_(metrics)
{
    // metrics_ stays the device's own; state_.metrics is swapped for a played picture's reference
    // device in beginPicture and drives the fixed mapping modes.
    state_.metrics = metrics;
}

Canvas::~Canvas() = default;

void Canvas::resetToDefaults()
{
    // Only the drawing attributes go back to defaults: the play context (metrics, post, metaClip,
    // playDepth, outer) is kept, so the nesting of pictures and the restore checks still hold
    // after a picture resets itself.
    DcState fresh;
    fresh.metrics = state_.metrics;
    fresh.post = state_.post;
    fresh.metaClip = state_.metaClip;
    fresh.playDepth = state_.playDepth;
    fresh.outer = state_.outer;
    state_ = fresh;
    stateReplaced();
}

QTransform Canvas::pageTransformFor(const DcState &s)
{
    // For the fixed modes the window is the device's physical size in logical units and the
    // viewport its pixels, with y negated so logical y grows upwards; e.g. MM_HIMETRIC on a 300
    // mm, 1920-pixel width gives wx 30000 and sx 0.064.
    double wx = s.windowExt.cx, wy = s.windowExt.cy, vx = s.viewportExt.cx, vy = s.viewportExt.cy;
    const double upm = unitsPerMm(s.mapMode);
    if (upm > 0) {
        wx = s.metrics.horzSize * upm;
        wy = s.metrics.vertSize * upm;
        vx = s.metrics.horzRes;
        vy = -s.metrics.vertRes;
    } else if (s.mapMode == MM_TEXT) {
        wx = wy = vx = vy = 1;
    }
    // A zero extent would divide by zero; 1 stands in for it.
    if (wx == 0) wx = 1;
    if (wy == 0) wy = 1;
    double sx = vx / wx;
    double sy = vy / wy;
    if (s.mapMode == MM_ISOTROPIC) {
        // The same scale on both axes: the smaller one, signs kept.
        const double m = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
    }
    // The window origin lands on the viewport origin: device = viewportOrg + (logical - windowOrg)
    // * scale.
    const double dx = s.viewportOrg.x() - s.windowOrg.x() * sx;
    const double dy = s.viewportOrg.y() - s.windowOrg.y() * sy;
    return QTransform(sx, 0, 0, sy, dx, dy);
}

QTransform Canvas::pageTransform(const DcState &s) const
{
    // QTransform maps row vectors, so the world transform applies first, then the page mapping,
    // then post, which carries a played picture's device onto this canvas's device.
    return s.world * pageTransformFor(s) * s.post;
}

QTransform Canvas::logicalToDevice() const
{
    return mapping();
}

const QTransform &Canvas::mapping() const
{
    // Asked for by every figure drawn or recorded: kept until the mapping changes.
    if (!mappingValid_) {
        mapping_ = pageTransform(state_);
        // Each scale is the length of a mapped unit vector, so a rotation keeps it; e.g. a
        // 90-degree turn with a doubling gives 2 on both axes.
        scaleX_ = std::hypot(mapping_.m11(), mapping_.m12());
        scaleY_ = std::hypot(mapping_.m21(), mapping_.m22());
        mappingValid_ = true;
    }
    return mapping_;
}

double Canvas::deviceScaleX() const
{
    mapping();
    return scaleX_;
}

double Canvas::deviceScaleY() const
{
    mapping();
    return scaleY_;
}

int Canvas::devicePenWidth() const
{
    // A zero or negative width is drawn as one device pixel, whatever the scale.
    if (state_.pen.width <= 0)
        return 1;
    // A pen wider than any device (one read from a file) covers it all the same;
    // the painter strokes no wider.
    return std::clamp(roundToIntSaturated(state_.pen.width * deviceScaleX()), 1, 1 << 14);
}

QPoint Canvas::lpToDp(const QPoint &logical) const
{
    const QPointF p = logicalToDevice().map(QPointF(logical));
    return QPoint(roundToIntSaturated(p.x()), roundToIntSaturated(p.y()));
}

QPointF Canvas::lpToDpF(const QPointF &logical) const
{
    return logicalToDevice().map(logical);
}

QPoint Canvas::dpToLp(const QPoint &device) const
{
    bool ok = false;
    // A singular mapping (a zero scale in the world transform) cannot be inverted; the origin
    // comes back.
    const QTransform inv = logicalToDevice().inverted(&ok);
    if (!ok)
        return QPoint();
    const QPointF p = inv.map(QPointF(device));
    return QPoint(roundToIntSaturated(p.x()), roundToIntSaturated(p.y()));
}

const std::optional<QRegion> &Canvas::effectiveClip() const
{
    if (!clipValid_) {
        // The canvas's own clip is cut by metaClip, the clip in force when the current picture
        // began, so a picture never draws outside it; no value at all means unclipped.
        if (state_.clip && state_.metaClip)
            clip_ = *state_.clip & *state_.metaClip;
        else if (state_.clip)
            clip_ = state_.clip;
        else
            clip_ = state_.metaClip;
        clipValid_ = true;
    }
    return clip_;
}

std::optional<QRegion> Canvas::clipRegion() const
{
    return effectiveClip();
}

std::optional<QRect> Canvas::visiblePixels() const
{
    // With no device area there is nothing visible and the answer is none.
    std::optional<QRect> area = deviceArea();
    if (!area)
        return std::nullopt;
    if (const std::optional<QRegion> &clip = effectiveClip())
        *area &= clip->boundingRect();
    return area;
}

bool Canvas::isFinite(const QRectF &r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) && std::isfinite(r.bottom());
}

std::optional<QRectF> Canvas::visibleArea() const
{
    const std::optional<QRect> area = visiblePixels();
    if (!area)
        return std::nullopt;
    // Held wide by the pen and the rounding of the points.
    const int m = devicePenWidth() + 2;
    bool ok = false;
    const QTransform toLogical = mapping().inverted(&ok);
    if (!ok)
        return std::nullopt;
    const QRectF logical = toLogical.mapRect(QRectF(area->adjusted(-m, -m, m, m)));
    // An extreme mapping can send the corners to infinity; such an area is given as none rather
    // than as unusable numbers.
    if (!isFinite(logical))
        return std::nullopt;
    return logical;
}

// --- the calls --------------------------------------------------------------

// Each call hands on a view of its arguments: nothing is allocated for it.
namespace {
// The numeric argument of a setting record travels in value; the other fields keep their defaults.
RecordView rec(int type, std::int64_t value = 0)
{
    RecordView r;
    r.type = type;
    r.value = value;
    return r;
}
RecordView pointRec(int type, int x, int y)
{
    RecordView r;
    r.type = type;
    r.point = QPoint(x, y);
    return r;
}
} // namespace

// Each setter builds the record a metafile would hold and goes through apply, so a direct call and
// a played record change the state the same way.
void Canvas::setPen(const Pen &pen) { RecordView r = rec(EMR_CREATEPEN); r.pen = pen; apply(r); }
void Canvas::setBrush(const Brush &brush) { RecordView r = rec(EMR_CREATEBRUSHINDIRECT); r.brush = brush; apply(r); }
void Canvas::setFont(const LogFont &font) { RecordView r = rec(EMR_EXTCREATEFONTINDIRECTW); r.fontData = &font; apply(r); }
void Canvas::setTextColor(Color color) { apply(rec(EMR_SETTEXTCOLOR, color)); }
void Canvas::setBkColor(Color color) { apply(rec(EMR_SETBKCOLOR, color)); }
void Canvas::setBkMode(int mode) { apply(rec(EMR_SETBKMODE, mode)); }
void Canvas::setTextAlign(unsigned align) { apply(rec(EMR_SETTEXTALIGN, align)); }
void Canvas::setRop2(int rop2) { apply(rec(EMR_SETROP2, rop2)); }
void Canvas::setPolyFillMode(int mode) { apply(rec(EMR_SETPOLYFILLMODE, mode)); }
void Canvas::setStretchBltMode(int mode) { apply(rec(EMR_SETSTRETCHBLTMODE, mode)); }
void Canvas::setMapMode(int mode) { apply(rec(EMR_SETMAPMODE, mode)); }
void Canvas::setWindowOrg(int x, int y) { apply(pointRec(EMR_SETWINDOWORGEX, x, y)); }
void Canvas::setViewportOrg(int x, int y) { apply(pointRec(EMR_SETVIEWPORTORGEX, x, y)); }
void Canvas::setWindowExt(int cx, int cy) { apply(pointRec(EMR_SETWINDOWEXTEX, cx, cy)); }
void Canvas::setViewportExt(int cx, int cy) { apply(pointRec(EMR_SETVIEWPORTEXTEX, cx, cy)); }

void Canvas::setWorldTransform(const QTransform &transform)
{
    RecordView r = rec(EMR_SETWORLDTRANSFORM);
    r.transformData = &transform;
    apply(r);
}

// The level is counted after the push: the first save returns 1, and restoreDC(1) brings that
// state back.
int Canvas::saveDC()
{
    apply(rec(EMR_SAVEDC));
    return static_cast<int>(saved_.size());
}

void Canvas::restoreDC(int level) { apply(rec(EMR_RESTOREDC, level)); }

void Canvas::intersectClipRect(const Rect &logical)
{
    RecordView r = rec(EMR_INTERSECTCLIPRECT);
    r.rect = logical;
    apply(r);
}

void Canvas::selectClipRegion(const QRegion &device)
{
    // Value 5 replaces the clip and value 1 intersects it, as apply reads them; the region is in
    // device units.
    RecordView r = rec(EMR_EXTSELECTCLIPRGN, 5);
    r.regionData = &device;
    apply(r);
}

void Canvas::intersectClipRegion(const QRegion &device)
{
    RecordView r = rec(EMR_EXTSELECTCLIPRGN, 1);
    r.regionData = &device;
    apply(r);
}

void Canvas::selectClipNone()
{
    RecordView r = rec(EMR_EXTSELECTCLIPRGN, 5);
    // A null region drops the canvas's clip; a picture's metaClip still holds through
    // effectiveClip.
    r.nullRegion = true;
    apply(r);
}

void Canvas::moveTo(int x, int y) { apply(pointRec(EMR_MOVETOEX, x, y)); }
void Canvas::lineTo(int x, int y) { apply(pointRec(EMR_LINETO, x, y)); }

void Canvas::polyline(const std::vector<QPoint> &points)
{
    RecordView r = rec(EMR_POLYLINE);
    r.points = points;
    apply(r);
}

void Canvas::polygon(const std::vector<QPoint> &points)
{
    RecordView r = rec(EMR_POLYGON);
    r.points = points;
    apply(r);
}

void Canvas::polyPolygon(const std::vector<QPoint> &points, const std::vector<int> &counts)
{
    RecordView r = rec(EMR_POLYPOLYGON);
    r.points = points;
    r.counts = counts;
    apply(r);
}

void Canvas::ellipse(const Rect &box)
{
    RecordView r = rec(EMR_ELLIPSE);
    r.rect = box;
    apply(r);
}

void Canvas::rectangle(const Rect &box)
{
    RecordView r = rec(EMR_RECTANGLE);
    r.rect = box;
    apply(r);
}

void Canvas::textOut(int x, int y, const QString &text)
{
    RecordView r = rec(EMR_EXTTEXTOUTW);
    r.point = QPoint(x, y);
    r.textData = &text;
    apply(r);
}

void Canvas::extTextOut(int x, int y, unsigned options, const std::optional<Rect> &rect, const QString &text,
                        std::span<const int> advances)
{
    RecordView r = rec(EMR_EXTTEXTOUTW);
    r.point = QPoint(x, y);
    r.textData = &text;
    if (rect) {
        r.rect = *rect;
        // Options are kept only with a rectangle, and only the opaque and clipped bits of them.
        r.value = options & (ETO_OPAQUE | ETO_CLIPPED);
    }
    // Advances count only when there is at least one per UTF-16 unit; extras are cut off, e.g.
    // three for "ab" keep the first two, and kTextGivenAdvances marks that they were given.
    if (!text.isEmpty() && advances.size() >= static_cast<std::size_t>(text.size())) {
        r.counts = advances.first(static_cast<std::size_t>(text.size()));
        r.value |= kTextGivenAdvances;
    }
    apply(r);
}

void Canvas::stretchDIBits(int x, int y, int width, int height, const QImage &source, const QRect &sourceRect,
                           std::uint32_t rop)
{
    RecordView r = rec(EMR_STRETCHDIBITS);
    r.rect = Rect{x, y, x + width, y + height};
    r.imageData = &source;
    r.source = sourceRect;
    r.rop = rop;
    apply(r);
}

void Canvas::stretchBlt(int x, int y, int width, int height, const QImage &source, const QRect &sourceRect,
                        std::uint32_t rop)
{
    // The same record as stretchDIBits: the records make no difference between the two calls.
    stretchDIBits(x, y, width, height, source, sourceRect, rop);
}

void Canvas::alphaBlend(int x, int y, int width, int height, const QImage &source, const QRect &sourceRect)
{
    RecordView r = rec(EMR_ALPHABLEND);
    r.rect = Rect{x, y, x + width, y + height};
    r.imageData = &source;
    r.source = sourceRect;
    r.rop = kAlphaBlendFunction;
    apply(r);
}

void Canvas::bitBlt(int x, int y, int width, int height, const QImage &source, int sx, int sy, std::uint32_t rop)
{
    // The size is in logical units on the destination, in pixels on the source.
    const QPoint d0 = lpToDp(QPoint(x, y));
    const QPoint d1 = lpToDp(QPoint(x + width, y + height));
    // The source takes the destination's device size; abs covers a mapping that flips an axis,
    // e.g. 100 logical units at a y scale of -2 give a 200-pixel source height.
    stretchDIBits(x, y, width, height, source, QRect(sx, sy, std::abs(d1.x() - d0.x()), std::abs(d1.y() - d0.y())),
                  rop);
}

void Canvas::patBlt(int x, int y, int width, int height, std::uint32_t rop)
{
    // A null image and empty source rectangle: the raster operation works with the pattern and
    // destination alone.
    stretchDIBits(x, y, width, height, QImage(), QRect(), rop);
}

Size Canvas::textExtent(const QString &text) const
{
    // An empty text measures nothing and needs no font.
    if (text.isEmpty())
        return {};
    const TextLayout l = layoutText(text);
    const double sx = deviceScaleX(), sy = deviceScaleY();
    const int w = roundToIntSaturated(l.width);
    const int h = roundToIntSaturated(l.ascent) + roundToIntSaturated(l.descent);
    // Device pixels are turned back into logical units; e.g. 50 pixels at a scale of 2 give 25,
    // and a zero scale gives 0 rather than a division by zero.
    return Size{sx > 0 ? roundToIntSaturated(w / sx) : 0, sy > 0 ? roundToIntSaturated(h / sy) : 0};
}

TextMetrics Canvas::textMetrics() const
{
    // Any non-empty text serves here: ascent and descent come from the font's metrics, not from
    // the letter.
    const TextLayout l = layoutText(QStringLiteral("X"));
    const double sy = deviceScaleY();
    if (sy <= 0)
        return {};
    TextMetrics m;
    m.ascent = roundToIntSaturated(roundToIntSaturated(l.ascent) / sy);
    m.descent = roundToIntSaturated(roundToIntSaturated(l.descent) / sy);
    m.height = m.ascent + m.descent;
    return m;
}

double Canvas::deviceEm(const LogFont &lf) const
{
    const double sy = deviceScaleY();
    // A negative height is the em itself in logical units; e.g. -12 at a scale of 2 gives 24
    // pixels.
    if (lf.height < 0)
        return -static_cast<double>(lf.height) * sy;
    if (lf.height > 0) {
        // A cell height: the em is the part of it the face gives its em.
        QFont probe;
        probe.setFamilies(familiesForFace(lf.faceName));
        probe.setPixelSize(1000);
        const QFontMetricsF fm(probe);
        const double cell = fm.ascent() + fm.descent();
        // The em/cell ratio is measured on the face at 1000 pixels; e.g. height 20 at scale 1 with
        // ascent plus descent of 1200 gives 20 * 1000 / 1200, about 16.7 pixels.
        return lf.height * sy * (cell > 0 ? 1000.0 / cell : 1.0);
    }
    // Height 0 takes 12 points at the device's own vertical resolution, e.g. 16 pixels at 96 dpi.
    return 12.0 * metrics_.logPixelsY / 72.0; // the default font height
}

QFont Canvas::deviceFont(const LogFont &lf) const
{
    QFont f;
    f.setFamilies(familiesForFace(lf.faceName));
    // Smoothed: unsmoothed glyphs with full hinting come out wider than the
    // advances they are placed by, and neighbouring figures run together.
    f.setStyleStrategy(QFont::PreferMatch);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    const double em = deviceEm(lf);
    f.setPixelSize(std::max(1, roundToIntSaturated(em)));
    // Weight 0 or below means normal, 400; the rest is held within Qt's weight range.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight <= 0 ? 400 : lf.weight, 1, 1000)));
    f.setItalic(lf.italic);
    f.setUnderline(lf.underline);
    f.setStrikeOut(lf.strikeOut);
    if (lf.width > 0) {
        // A set average width stretches the face.
        QFont probe = f;
        const QFontMetricsF fm(probe);
        const double avg = fm.averageCharWidth();
        const double want = lf.width * deviceScaleX();
        if (avg > 0)
            f.setStretch(std::clamp(roundToIntSaturated(want / avg * 100), 1, 4000));
    }
    return f;
}

Canvas::DeviceFontCache::DeviceFontCache() = default;

Canvas::DeviceFontCache &Canvas::cachedDeviceFont() const
{
    const double sx = deviceScaleX(), sy = deviceScaleY();
    DeviceFontCache *c = fontCache_ ? &*fontCache_ : nullptr;
    // One entry only: a change of font, of either device scale or of the device resolution
    // rebuilds it, and the per-character advances inside it go with it.
    if (!c || c->scaleX != sx || c->scaleY != sy || c->logPixelsY != metrics_.logPixelsY ||
        !(c->font == state_.font)) {
        c = &fontCache_.emplace();
        c->font = state_.font;
        c->scaleX = sx;
        c->scaleY = sy;
        c->logPixelsY = metrics_.logPixelsY;
        c->qfont = deviceFont(state_.font);
        c->em = deviceEm(state_.font);
        c->symbol = isSymbolFace(state_.font.faceName);
        // QFontMetricsF has no default constructor, hence the optional filled here.
        c->metrics.emplace(c->qfont);
        // A font under one pixel keeps ascent and descent at their defaults, as layoutFont shows
        // it as nothing anyway.
        if (roundToIntSaturated(c->em) >= 1) {
            c->ascent = c->metrics->ascent();
            c->descent = c->metrics->descent();
        }
    }
    return *c;
}

Canvas::TextLayout Canvas::layoutFont(const QString &text, const DeviceFontCache &cached)
{
    // Made with its font: a layout's default font would be a copy of the
    // application's, taken under its lock, for every text measured.
    TextLayout l{cached.qfont};
    // A symbol face gets its text through symbolFontText, so shown may differ from the text given.
    l.shown = cached.symbol ? symbolFontText(text) : text;
    // A font below one pixel shows nothing and measures nothing.
    l.visible = roundToIntSaturated(cached.em) >= 1;
    if (!l.visible)
        return l;
    l.ascent = cached.ascent;
    l.descent = cached.descent;
    return l;
}

Canvas::TextLayout Canvas::layoutText(const QString &text) const
{
    DeviceFontCache &cached = cachedDeviceFont();
    TextLayout l = layoutFont(text, cached);
    if (!l.visible)
        return l;
    const QFontMetricsF &fm = *cached.metrics;
    // The advances of single units are remembered in the font cache across calls; a surrogate pair
    // is measured as a whole each time, yielding one advance, e.g. two for "a" followed by an
    // emoji.
    double x = 0;
    l.advances.reserve(static_cast<size_t>(text.size()));
    // One advance per character of the original text (a symbol may take two units).
    int i = 0;
    for (int k = 0; k < l.shown.size(); ++k) {
        const QChar c = l.shown.at(k);
        if (c.isHighSurrogate() && k + 1 < l.shown.size()) {
            const double a = fm.horizontalAdvance(l.shown.mid(k, 2));
            l.advances.push_back(a);
            x += a;
            ++k;
        } else {
            auto known = cached.advances.constFind(c.unicode());
            if (known == cached.advances.cend())
                known = cached.advances.insert(c.unicode(), fm.horizontalAdvance(c));
            const double a = *known;
            l.advances.push_back(a);
            x += a;
        }
        ++i;
    }
    l.width = x;
    return l;
}

Canvas::TextLayout Canvas::layoutText(const RecordView &r) const
{
    const QString &text = r.text();
    // Too few given advances, or none, mean the text is measured with the font.
    if (!(r.value & kTextGivenAdvances) || r.counts.size() < static_cast<std::size_t>(text.size()))
        return layoutText(text);
    // The given advances stand for the font's: only the font part is laid out.
    TextLayout l = layoutFont(text, cachedDeviceFont());
    if (!l.visible)
        return l;
    // One advance per character as layoutText gives them: a surrogate pair
    // takes the advances of both its units.
    const double sx = deviceScaleX();
    l.advances.reserve(static_cast<size_t>(text.size()));
    double x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Given advances are logical units and are scaled by the x scale; a pair adds both its
        // units' advances into one, matching layoutText.
        double a = r.counts[static_cast<std::size_t>(i)] * sx;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            a += r.counts[static_cast<std::size_t>(i)] * sx;
        }
        l.advances.push_back(a);
        x += a;
    }
    l.width = x;
    return l;
}

Canvas::TextPlacement Canvas::placeText(const QPoint &logical, const TextLayout &l) const
{
    TextPlacement t;
    const QPoint p = lpToDp(logical);
    // Escapement is in tenths of a degree; with y growing down, 900 gives along (0, -1), upwards,
    // and down (1, 0).
    t.angle = state_.font.escapement / 10.0;
    const double a = t.angle * M_PI / 180.0;
    t.along = QPointF(std::cos(a), -std::sin(a));
    t.down = QPointF(std::sin(a), std::cos(a));
    double hx = 0;
    const unsigned align = state_.textAlign;
    // The centre flag shares a bit with the right flag, so it is tested whole before the right
    // flag alone.
    if ((align & TA_CENTER) == TA_CENTER)
        hx = -l.width / 2.0;
    else if (align & TA_RIGHT)
        hx = -l.width;
    double vy = 0;
    // Likewise the baseline flag contains the bottom flag; without either, the point is the top,
    // so the baseline sits an ascent below it.
    if ((align & TA_BASELINE) == TA_BASELINE)
        vy = 0;
    else if (align & TA_BOTTOM)
        vy = -l.descent;
    else
        vy = l.ascent;
    t.origin = QPointF(p) + t.along * hx + t.down * vy;
    auto corner = [&](double x, double y) { return t.origin + t.along * x + t.down * y; };
    // The four corners of the text cell, from the top of the ascent to the bottom of the descent,
    // turned with the text.
    t.box << corner(0, -l.ascent) << corner(l.width, -l.ascent) << corner(l.width, l.descent)
          << corner(0, l.descent);
    return t;
}

void Canvas::patternFill(const PatternCell &cell, std::span<const QPoint> origins, std::span<const int> strokes)
{
    // Strokes are either absent or one per origin; any other count draws nothing.
    if (!strokes.empty() && strokes.size() != origins.size())
        return;
    RecordView r = rec(REC_PATTERNFILL);
    r.patternData = &cell;
    r.points = origins;
    r.counts = strokes;
    // What the first copy sets, as a caller setting each stroke's pen, brush
    // and background only where they differ would set it.
    for (std::size_t k = 0; k < origins.size(); ++k)
        if (const PatternStroke *s = patternStrokeOf(r, k)) {
            r.value = patternSetsOver(*s, state_.pen, state_.brush, state_.bkColor, state_.bkMode);
            apply(r);
            return;
        }
}

void Canvas::patternState(const RecordView &r, const PatternStroke *before, const PatternStroke &now)
{
    if (before == &now)
        return;
    // The first stroke uses the bits worked out when the record was made; each later one sets only
    // what differs from the stroke before it.
    const int sets = before ? patternSetsOver(now, before->pen, before->brush, before->bkColor, before->bkMode)
                            : static_cast<int>(r.value);
    if (sets & kPatternSetsPen)
        state_.pen = now.pen;
    if (sets & kPatternSetsBrush)
        state_.brush = now.brush;
    // The colour keeps its 24 colour bits, as EMR_SETBKCOLOR keeps them.
    if (sets & kPatternSetsBkColor)
        state_.bkColor = now.bkColor & 0xFFFFFF;
    if (sets & kPatternSetsBkMode)
        state_.bkMode = now.bkMode;
}

void Canvas::drawMetafile(const Metafile &metafile, const Rect &logical)
{
    // No depth means an empty frame or target: the picture is skipped and the state untouched.
    if (const std::optional<std::size_t> depth = beginPicture(metafile, logical)) {
        playRecords(metafile.records());
        endPicture(*depth);
    }
}

std::optional<std::size_t> Canvas::beginPicture(const Metafile &metafile, const Rect &logical)
{
    const DeviceMetrics ref = metafile.reference();
    // In reals: a frame and device read from a file may overflow an int.
    const double fl = double(metafile.frame().left) * ref.horzRes / (ref.horzSize * 100.0);
    const double ft = double(metafile.frame().top) * ref.vertRes / (ref.vertSize * 100.0);
    const double fw = double(metafile.frame().width()) * ref.horzRes / (ref.horzSize * 100.0);
    const double fh = double(metafile.frame().height()) * ref.vertRes / (ref.vertSize * 100.0);
    // A negative target width or height mirrors the picture; only zero is refused.
    if (fw <= 0 || fh <= 0 || logical.width() == 0 || logical.height() == 0)
        return std::nullopt;
    // Its device -> our logical rectangle -> our device.
    const QTransform toLogical = QTransform::fromTranslate(-fl, -ft)
                                 * QTransform::fromScale(logical.width() / fw, logical.height() / fh)
                                 * QTransform::fromTranslate(logical.left, logical.top);
    const QTransform ourDevice = logicalToDevice();
    const QTransform post = toLogical * ourDevice;

    // The save comes first so endPicture can bring back the caller's state whole, including its
    // clip and mapping.
    saveDC();
    const std::optional<QRegion> clipNow = effectiveClip();
    // outer keeps this canvas's own mapping from the outermost play only; nested pictures leave it
    // as it was.
    if (state_.playDepth == 0)
        state_.outer = ourDevice;
    state_.playDepth += 1;
    state_.metrics = ref;
    state_.post = post;
    // The clip in force becomes the picture's bound, and the picture starts unclipped within it.
    state_.metaClip = clipNow;
    state_.clip.reset();
    resetToDefaults();
    perform(rec(EMR_HEADER)); // a play begins: targets that keep state start afresh
    // The level of the save, which endPicture needs to unwind to.
    return saved_.size();
}

void Canvas::playRecords(const RecordList &records)
{
    for (const RecordView &r : records) {
        // beforeRecord sees each record before it changes the state.
        beforeRecord(r);
        apply(r);
    }
}

void Canvas::endPicture(std::size_t depth)
{
    beforeRecord(rec(EMR_EOF));
    // Unbalanced saves of the picture do not outlive it.
    while (saved_.size() > depth) {
        state_ = saved_.back();
        saved_.pop_back();
    }
    stateReplaced();
    // The end is performed while the picture's own state still holds; only then is the save made
    // by beginPicture popped and the restore performed.
    perform(rec(EMR_EOF));
    state_ = saved_.back();
    saved_.pop_back();
    stateReplaced();
    perform(rec(EMR_RESTOREDC, -1));
}

void Canvas::apply(const RecordView &r)
{
    // State records change state_ and still reach perform at the end, so a target sees every
    // record; line-to and pattern fills return early as they perform themselves.
    DcState &s = state_;
    switch (r.type) {
    case EMR_CREATEPEN: s.pen = r.pen; break;
    case EMR_CREATEBRUSHINDIRECT: s.brush = r.brush; break;
    case EMR_EXTCREATEFONTINDIRECTW: s.font = r.font(); break;
    // Colours keep their 24 colour bits; any higher bits are dropped.
    case EMR_SETTEXTCOLOR: s.textColor = static_cast<Color>(r.value) & 0xFFFFFF; break;
    case EMR_SETBKCOLOR: s.bkColor = static_cast<Color>(r.value) & 0xFFFFFF; break;
    case EMR_SETBKMODE: s.bkMode = static_cast<int>(r.value); break;
    case EMR_SETTEXTALIGN: s.textAlign = static_cast<unsigned>(r.value); break;
    case EMR_SETROP2: s.rop2 = static_cast<int>(r.value); break;
    case EMR_SETPOLYFILLMODE: s.polyFillMode = static_cast<int>(r.value); break;
    case EMR_SETSTRETCHBLTMODE: s.stretchMode = static_cast<int>(r.value); break;
    case EMR_SETMAPMODE:
        // A mode out of range is ignored, yet the cached mapping is dropped all the same.
        if (r.value >= MM_TEXT && r.value <= MM_ANISOTROPIC)
            s.mapMode = static_cast<int>(r.value);
        mappingChanged();
        break;
    case EMR_SETWINDOWORGEX: s.windowOrg = r.point; mappingChanged(); break;
    case EMR_SETVIEWPORTORGEX: s.viewportOrg = r.point; mappingChanged(); break;
    case EMR_SETWINDOWEXTEX:
        // Extents change only in the isotropic and anisotropic modes, and a zero in either one
        // leaves both as they were.
        if ((s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC) && r.point.x() != 0 && r.point.y() != 0)
            s.windowExt = Size{r.point.x(), r.point.y()};
        mappingChanged();
        break;
    case EMR_SETVIEWPORTEXTEX:
        if ((s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC) && r.point.x() != 0 && r.point.y() != 0)
            s.viewportExt = Size{r.point.x(), r.point.y()};
        mappingChanged();
        break;
    case EMR_SETWORLDTRANSFORM: s.world = r.transform(); mappingChanged(); break;
    case EMR_MODIFYWORLDTRANSFORM:
        // 1 resets, 2 applies the record's transform before the current one, 3 after it, 4
        // replaces it; other values change nothing.
        switch (r.value) {
        case 1: s.world = QTransform(); break;
        case 2: s.world = r.transform() * s.world; break;
        case 3: s.world = s.world * r.transform(); break;
        case 4: s.world = r.transform(); break;
        default: break;
        }
        mappingChanged();
        break;
    case EMR_SAVEDC:
        saved_.push_back(s);
        break;
    case EMR_RESTOREDC: {
        // Negative: relative to the current level; positive: that level. A
        // played picture cannot restore a state saved outside it.
        const long long n = static_cast<long long>(saved_.size());
        // Example: with 3 saved, -1 gives index 2 and 1 gives index 0; the chosen state comes back
        // and it and everything after it are dropped.
        const long long target = r.value < 0 ? n + r.value : r.value - 1;
        // A level saved at another play depth is out of reach, so a picture cannot restore its
        // caller's state.
        if (target >= 0 && target < n && saved_[static_cast<size_t>(target)].playDepth == s.playDepth) {
            s = saved_[static_cast<size_t>(target)];
            saved_.resize(static_cast<size_t>(target));
            stateReplaced();
        }
        break;
    }
    case EMR_INTERSECTCLIPRECT: case EMR_EXCLUDECLIPRECT: {
        const QTransform t = logicalToDevice();
        const QRectF dr = t.mapRect(QRectF(QPointF(r.rect.left, r.rect.top), QPointF(r.rect.right, r.rect.bottom)));
        // Held far beyond any device, where regions still work (a picture
        // read from a file may clip anywhere).
        static constexpr double kFar = 268435456.0;
        auto edge = [](double v) { return roundToIntSaturated(std::clamp(v, -kFar, kFar)); };
        // Mapped edges are rounded and the right and bottom ones made exclusive; normalized puts
        // them back in order when the mapping flips an axis.
        const QRect d(QPoint(edge(dr.left()), edge(dr.top())), QPoint(edge(dr.right()) - 1, edge(dr.bottom()) - 1));
        const QRegion rr(d.normalized());
        if (r.type == EMR_INTERSECTCLIPRECT) {
            s.clip = s.clip ? (*s.clip & rr) : rr;
        } else {
            // With no clip yet, the excluded rectangle is cut from a region as far as kFar on each
            // side.
            const QRegion everything(QRect(QPoint(edge(-kFar), edge(-kFar)), QPoint(edge(kFar) - 1, edge(kFar) - 1)));
            s.clip = (s.clip ? *s.clip : everything) - rr;
        }
        clipChanged();
        break;
    }
    case EMR_EXTSELECTCLIPRGN:
        if (r.nullRegion) {
            s.clip.reset();
        } else {
            // Regions of a played picture are in its device units.
            QRegion reg = s.playDepth > 0 ? s.post.map(r.region()) : r.region();
            // Only mode 1 with an existing clip intersects; every other mode replaces the clip.
            if (r.value == 1 && s.clip)
                s.clip = *s.clip & reg;
            else
                s.clip = reg;
        }
        clipChanged();
        break;
    case EMR_MOVETOEX: s.current = r.point; break;
    case EMR_LINETO:
        // The line runs from the current point, which moves to the end only after the line is
        // performed.
        perform(r);
        s.current = r.point;
        return;
    case REC_PATTERNFILL: {
        // A target that cannot take the record whole gets the copies as ordinary records, each
        // through apply, and the state follows from them.
        if (!takesPattern(r)) {
            expandPattern(r, [this](const RecordView &m) { apply(m); });
            return;
        }
        perform(r);
        // The state the copies' records leave.
        const PatternCell &cell = r.pattern();
        const PatternStroke *before = nullptr;
        // The state is left as each copy's setting records would leave it, stroke by stroke.
        for (std::size_t k = 0; k < r.points.size(); ++k)
            if (const PatternStroke *now = patternStrokeOf(cell, r, k)) {
                patternState(r, before, *now);
                before = now;
            }
        return;
    }
    default: break;
    }
    perform(r);
}

} // namespace platform::gdi
