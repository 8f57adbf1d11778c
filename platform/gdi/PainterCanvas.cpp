#include "platform/gdi/PainterCanvas.h"

#include "platform/Environment.h"
#include "platform/Rounding.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/PatternFill.h"
#include "platform/gdi/RasterOps.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>
#include <cmath>

namespace platform::gdi {

namespace {

int roundToPainterInt(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<int>(platform::roundHalfEven(std::clamp(v, -1073741824.0, 1073741823.0)));
}

// Device coordinates far outside any image: the painter's fixed-point
// arithmetic would wrap beyond these, so points are held inside.
constexpr double kFar = 4.0e6;

// Glyphs larger than this many pixels are filled as outlines (drawText).
constexpr double kLargestCachedGlyph = 256;

// A bitmap copied smaller in the HALFTONE stretch mode: each device pixel
// the mean of the pixels it stands for (premultiplied, so transparent ones
// weigh nothing), and a picture of two colours (a line scan) dark where any
// pixel of its block is, so that no thin line falls between the pixels a
// nearest-pixel copy takes. `image` in 32 bits, reduced to `size`.
QImage halftoneReduced(const QImage &image, const QSize &size)
{
    QRgb first = 0, second = 0;
    int colours = 0;
    for (int y = 0; y < image.height() && colours <= 2; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width() && colours <= 2; ++x) {
            const QRgb c = line[x];
            if (colours >= 1 && c == first)
                continue;
            if (colours >= 2 && c == second)
                continue;
            (colours == 0 ? first : second) = c;
            ++colours;
        }
    }
    if (colours == 2 && qAlpha(first) == 255 && qAlpha(second) == 255) {
        auto grey = [](QRgb c) { return 11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c); };
        const QRgb dark = grey(first) <= grey(second) ? first : second;
        const QRgb light = dark == first ? second : first;
        QImage out(size, image.format());
        if (out.isNull())
            return out;
        std::vector<int> columns(static_cast<std::size_t>(size.width()) + 1);
        for (int x = 0; x <= size.width(); ++x)
            columns[std::size_t(x)] = static_cast<int>(std::int64_t(x) * image.width() / size.width());
        std::vector<bool> any(static_cast<std::size_t>(size.width()));
        for (int y = 0; y < size.height(); ++y) {
            const int r0 = static_cast<int>(std::int64_t(y) * image.height() / size.height());
            const int r1 = std::max(r0 + 1, static_cast<int>(std::int64_t(y + 1) * image.height() / size.height()));
            std::fill(any.begin(), any.end(), false);
            for (int r = r0; r < r1; ++r) {
                const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(r));
                for (int x = 0; x < size.width(); ++x) {
                    if (any[std::size_t(x)])
                        continue;
                    const int c1 = std::max(columns[std::size_t(x)] + 1, columns[std::size_t(x) + 1]);
                    for (int c = columns[std::size_t(x)]; c < c1; ++c)
                        if (line[c] == dark) {
                            any[std::size_t(x)] = true;
                            break;
                        }
                }
            }
            auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                to[x] = any[std::size_t(x)] ? dark : light;
        }
        return out;
    }
    if (image.format() == QImage::Format_ARGB32)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
            .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPointF clampPoint(const QPointF &p)
{
    return QPointF(std::clamp(p.x(), -kFar, kFar), std::clamp(p.y(), -kFar, kFar));
}

QColor opaque(Color c)
{
    return toQColor(c);
}

} // namespace

std::optional<QPainter::CompositionMode> PainterCanvas::compositionFor(int rop2)
{
    switch (rop2) {
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_COPYPEN: return QPainter::CompositionMode_SourceOver;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    default:
        // Black, white and no-operation are drawn by the per-pixel path (or not at all).
        return std::nullopt;
    }
}

DeviceMetrics PainterCanvas::metricsOf(const QPaintDevice &device)
{
    DeviceMetrics m;
    m.horzRes = std::max(1, device.width());
    m.vertRes = std::max(1, device.height());
    m.logPixelsX = std::max(1, device.logicalDpiX());
    m.logPixelsY = std::max(1, device.logicalDpiY());
    m.horzSize = device.widthMM() > 0 ? device.widthMM() : std::max(1, roundToPainterInt(m.horzRes * 25.4 / m.logPixelsX));
    m.vertSize = device.heightMM() > 0 ? device.heightMM() : std::max(1, roundToPainterInt(m.vertRes * 25.4 / m.logPixelsY));
    return m;
}

PainterCanvas::PainterCanvas(QImage &image, const DeviceMetrics &metrics) : Canvas(metrics), image_(&image)
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);
    painter_ = std::make_unique<QPainter>(&image);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
}

PainterCanvas::PainterCanvas(QPaintDevice &device, const DeviceMetrics &metrics) : Canvas(metrics)
{
    painter_ = std::make_unique<QPainter>(&device);
    painter_->setRenderHint(QPainter::Antialiasing, false);
}

PainterCanvas::~PainterCanvas()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

void PainterCanvas::applyClip(QPainter &p) const
{
    const std::optional<QRegion> &clip = effectiveClip();
    if (clip)
        p.setClipRegion(*clip);
    else
        p.setClipping(false);
}

void PainterCanvas::keepClip(QPainter &p)
{
    if (clipKnown_ && clipSet_ == clipSerial())
        return;
    applyClip(p);
    clipKnown_ = true;
    clipSet_ = clipSerial();
    const std::optional<QRegion> &clip = effectiveClip();
    // Kept within reach of the rectangle's own arithmetic: a metafile's clip
    // may reach the ends of the integer range, where QRect overflows.
    constexpr int reach = 1 << 29;
    const QRect b = clip ? clip->boundingRect() : QRect();
    clipBounds_ = QRect(QPoint(std::clamp(b.left(), -reach, reach), std::clamp(b.top(), -reach, reach)),
                        QPoint(std::clamp(b.right(), -reach - 1, reach), std::clamp(b.bottom(), -reach - 1, reach)));
}

const QPen &PainterCanvas::qpen(const QColor &color)
{
    const Pen &pen = state_.pen;
    const PenKey key{pen, pen.style == PS_NULL ? 0 : devicePenWidth(), color.rgba()};
    if (penKey_ && *penKey_ == key)
        return pen_;
    penKey_ = key;
    if (pen.style == PS_NULL) {
        pen_ = QPen(Qt::NoPen);
        return pen_;
    }
    const int w = key.width;
    QPen q(color);
    q.setWidth(w);
    if (w <= 1) {
        // One-pixel lines leave out their last pixel, as the platform's do.
        q.setWidth(0);
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
    } else {
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
    }
    // Dashes only show on pens of at most one logical unit.
    if (pen.width <= 1)
        if (const std::span<const double> dashes = penDashes(pen.style); !dashes.empty())
            q.setDashPattern(QList<qreal>(dashes.begin(), dashes.end()));
    pen_ = q;
    return pen_;
}

const QBrush &PainterCanvas::qbrush(const Ink &ink)
{
    const Brush &b = state_.brush;
    const BrushKey key{b, ink.brush.rgba(), ink.bk.rgba(), state_.bkMode};
    if (brushKey_ && *brushKey_ == key)
        return brush_;
    brushKey_ = key;
    if (b.style == BS_NULL) {
        brush_ = QBrush(Qt::NoBrush);
    } else if (b.style == BS_HATCHED) {
        QImage tile(8, 8, QImage::Format_ARGB32);
        const QRgb fg = ink.brush.rgba();
        const QRgb bg = state_.bkMode == OPAQUE ? ink.bk.rgba() : 0u;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, hatchPixel(b.hatch, x, y) ? fg : bg);
        brush_ = QBrush(tile);
    } else {
        brush_ = QBrush(ink.brush);
    }
    return brush_;
}

void PainterCanvas::drawShape(QPainter &p, const RecordView &r, const Ink &ink)
{
    static const QBrush noBrush(Qt::NoBrush);
    static const QPen noPen(Qt::NoPen);
    const QTransform t = logicalToDevice();
    auto dev = [&](const QPoint &lp) {
        const QPointF d = clampPoint(mapPoint(t, QPointF(lp)));
        return QPointF(roundToPainterInt(d.x()), roundToPainterInt(d.y()));
    };
    const QPen &pen = qpen(ink.pen);
    const bool hasPen = pen.style() != Qt::NoPen;
    const bool dashed = hasPen && pen.style() == Qt::CustomDashLine;
    // Lines have no fill.
    const bool filled = r.type != EMR_LINETO && r.type != EMR_POLYLINE;
    const QBrush &brush = filled ? qbrush(ink) : noBrush;
    const bool hasBrush = brush.style() != Qt::NoBrush;
    if (p.brushOrigin() != QPoint(0, 0))
        p.setBrushOrigin(0, 0);

    // Styled lines show the background colour in their gaps when it is opaque.
    const bool twice = dashed && state_.bkMode == OPAQUE;
    auto stroke = [&](auto &&drawFn) {
        if (!hasPen)
            return;
        // Lines are not filled whatever the brush; figures are outlined without one.
        if (filled)
            p.setBrush(noBrush);
        if (twice) {
            QPen under = pen;
            under.setStyle(Qt::SolidLine);
            under.setColor(ink.bk);
            p.setPen(under);
            drawFn();
        }
        p.setPen(pen);
        drawFn();
    };
    auto fill = [&](auto &&drawFn) {
        if (!hasBrush)
            return;
        p.setPen(noPen);
        p.setBrush(brush);
        drawFn();
    };

    switch (r.type) {
    case EMR_LINETO: {
        const QPointF a = dev(state_.current), b = dev(r.point);
        stroke([&] { p.drawLine(a, b); });
        break;
    }
    case EMR_POLYLINE: {
        if (r.points.size() < 2)
            break;
        QPolygonF poly;
        poly.reserve(static_cast<qsizetype>(r.points.size()));
        for (const QPoint &q : r.points)
            poly << dev(q);
        stroke([&] { p.drawPolyline(poly); });
        break;
    }
    case EMR_POLYGON: {
        // The common figure of a map: one ring, built in a buffer kept between figures.
        QPolygonF &poly = polygon_;
        poly.clear();
        poly.reserve(static_cast<qsizetype>(r.points.size()));
        for (const QPoint &q : r.points)
            poly << dev(q);
        const Qt::FillRule rule = state_.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
        if (hasPen && hasBrush && !twice && poly.size() >= 2) {
            // The painter fills a polygon and then outlines it, as the two
            // steps below do, in one call.
            p.setPen(pen);
            p.setBrush(brush);
            p.drawPolygon(poly, rule);
            break;
        }
        fill([&] { p.drawPolygon(poly, rule); });
        stroke([&] {
            if (poly.size() >= 2)
                p.drawPolygon(poly);
        });
        break;
    }
    case EMR_POLYPOLYGON: {
        std::vector<QPolygonF> polys;
        {
            size_t at = 0;
            for (int n : r.counts) {
                QPolygonF poly;
                for (int k = 0; k < n && at < r.points.size(); ++k, ++at)
                    poly << dev(r.points[at]);
                polys.push_back(poly);
            }
        }
        const Qt::FillRule rule = state_.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
        if (polys.size() == 1) {
            fill([&] { p.drawPolygon(polys.front(), rule); });
        } else {
            QPainterPath path;
            path.setFillRule(rule);
            for (const QPolygonF &poly : polys)
                if (poly.size() >= 2)
                    path.addPolygon(poly), path.closeSubpath();
            fill([&] { p.drawPath(path); });
        }
        stroke([&] {
            for (const QPolygonF &poly : polys)
                if (poly.size() >= 2)
                    p.drawPolygon(poly);
        });
        break;
    }
    case EMR_RECTANGLE:
    case EMR_ELLIPSE: {
        const QPointF a = dev(QPoint(r.rect.left, r.rect.top)), b = dev(QPoint(r.rect.right, r.rect.bottom));
        const int l = static_cast<int>(std::min(a.x(), b.x())), rr = static_cast<int>(std::max(a.x(), b.x()));
        const int tp = static_cast<int>(std::min(a.y(), b.y())), bt = static_cast<int>(std::max(a.y(), b.y()));
        if (rr - l < 1 || bt - tp < 1)
            break;
        // The far edges are left out; without a pen the figure is one pixel smaller.
        const QRect outline(l, tp, rr - l - 1, bt - tp - 1);
        const int w = hasPen ? devicePenWidth() : 0;
        if (r.type == EMR_RECTANGLE) {
            const QRect inner = hasPen ? QRect(l, tp, rr - l, bt - tp) : QRect(l, tp, rr - l - 1, bt - tp - 1);
            fill([&] { p.drawRect(inner); });
            if (w <= 1) {
                stroke([&] { p.drawRect(outline); });
            } else {
                const QRectF mid = QRectF(l, tp, rr - l, bt - tp).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
                stroke([&] { p.drawRect(mid); });
            }
        } else {
            fill([&] { p.drawEllipse(outline); });
            stroke([&] { p.drawEllipse(outline); });
        }
        break;
    }
    default:
        break;
    }
}

QRect PainterCanvas::shapeBounds(const RecordView &r) const
{
    const QTransform t = logicalToDevice();
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    auto add = [&](const QPoint &lp) {
        const QPointF d = clampPoint(t.map(QPointF(lp)));
        x0 = std::min(x0, d.x()); y0 = std::min(y0, d.y());
        x1 = std::max(x1, d.x()); y1 = std::max(y1, d.y());
    };
    switch (r.type) {
    case EMR_LINETO: add(state_.current); add(r.point); break;
    case EMR_RECTANGLE: case EMR_ELLIPSE: case EMR_STRETCHDIBITS: case EMR_ALPHABLEND:
        add(QPoint(r.rect.left, r.rect.top));
        add(QPoint(r.rect.right, r.rect.bottom));
        break;
    default: {
        // The box of the points, then its corners: the mapping is affine,
        // so the corners' box holds every mapped point.
        if (r.points.empty())
            break;
        int lx0 = r.points.front().x(), ly0 = r.points.front().y(), lx1 = lx0, ly1 = ly0;
        for (const QPoint &p : r.points) {
            lx0 = std::min(lx0, p.x());
            lx1 = std::max(lx1, p.x());
            ly0 = std::min(ly0, p.y());
            ly1 = std::max(ly1, p.y());
        }
        add(QPoint(lx0, ly0));
        add(QPoint(lx1, ly1));
        if (t.isRotating()) {
            add(QPoint(lx0, ly1));
            add(QPoint(lx1, ly0));
        }
        break;
    }
    }
    if (x0 > x1)
        return QRect();
    const int m = devicePenWidth() + 2;
    return QRect(QPoint(static_cast<int>(std::floor(x0)) - m, static_cast<int>(std::floor(y0)) - m),
                 QPoint(static_cast<int>(std::ceil(x1)) + m, static_cast<int>(std::ceil(y1)) + m));
}

void PainterCanvas::drawExact(const RecordView &r, const Ink &ink)
{
    QRect area = shapeBounds(r) & image_->rect();
    if (const std::optional<QRegion> clip = effectiveClip())
        area &= clip->boundingRect();
    if (area.isEmpty())
        return;
    // What copy mode would put on each pixel, on a transparent layer.
    QImage layer(area.size(), QImage::Format_ARGB32);
    layer.fill(0);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing, false);
        lp.setCompositionMode(QPainter::CompositionMode_Source);
        lp.translate(-area.topLeft());
        drawShape(lp, r, ink);
    }
    QImage result = image_->copy(area);
    if (result.format() != QImage::Format_RGB32 && result.format() != QImage::Format_ARGB32_Premultiplied)
        result = result.convertToFormat(QImage::Format_RGB32);
    const int rop = state_.rop2;
    for (int y = 0; y < area.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        QRgb *dst = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            if (qAlpha(src[x]) != 255)
                continue;
            dst[x] = 0xFF000000u | applyRop2(rop, src[x] & 0xFFFFFF, dst[x] & 0xFFFFFF);
        }
    }
    putPixels(area, result);
}

void PainterCanvas::putPixels(const QRect &area, const QImage &pixels, bool over)
{
    QPainter &p = *painter_;
    p.save();
    applyClip(p);
    p.setCompositionMode(over ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
    p.drawImage(area.topLeft(), pixels);
    p.restore();
}

bool PainterCanvas::textMayShow(const TextLayout &l, const TextPlacement &pl, double glyphSize) const
{
    // Where the pen stands before and after each character (given advances
    // may run backwards), and a reach of a few ems past that and the cell
    // for glyphs wider or higher than their places.
    double low = 0, high = l.width, x = 0;
    for (double a : l.advances) {
        x += a;
        low = std::min(low, x);
        high = std::max(high, x);
    }
    const double m = 4 * glyphSize + 4;
    auto corner = [&](double along, double down) { return pl.origin + pl.along * along + pl.down * down; };
    const QPolygonF reach{corner(low - m, -l.ascent - m), corner(high + m, -l.ascent - m),
                          corner(high + m, l.descent + m), corner(low - m, l.descent + m)};
    const QRectF box = reach.boundingRect();
    const std::optional<QRect> visible = visiblePixels();
    return !isFinite(box) || !visible || box.intersects(QRectF(*visible));
}

void PainterCanvas::drawText(const RecordView &r)
{
    const std::int64_t options = r.value;
    if (r.text().isEmpty() && !(options & ETO_OPAQUE))
        return;
    const TextLayout l = layoutText(r);
    QPainter &p = *painter_;
    p.save();
    applyClip(p);
    // Text is not subject to the pen mode.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
        // The options' rectangle: filled with the background, and what the
        // text is cut to.
        const QRectF rect(QPointF(r.rect.left, r.rect.top), QPointF(r.rect.right, r.rect.bottom));
        QPainterPath area;
        area.addPolygon(logicalToDevice().map(QPolygonF(rect.normalized())));
        area.closeSubpath();
        if (options & ETO_OPAQUE)
            p.fillPath(area, opaque(state_.bkColor));
        if (options & ETO_CLIPPED)
            p.setClipPath(area, Qt::IntersectClip);
    }
    if (r.text().isEmpty() || !l.visible) {
        p.restore();
        return;
    }
    const TextPlacement pl = placeText(r.point, l);
    p.translate(pl.origin);
    p.rotate(-pl.angle);
    if (state_.bkMode == OPAQUE)
        p.fillRect(QRectF(0, -l.ascent, l.width, l.ascent + l.descent), opaque(state_.bkColor));
    // Glyphs are drawn whole into the painter's glyph cache before the clip
    // applies: one of a font tens of thousands of pixels high takes seconds
    // and gigabytes, however little of it shows. Such text is filled as
    // outlines, which are clipped as they are drawn; past what the painter's
    // arithmetic holds, it is not drawn.
    const QFont &font = l.font;
    // The size the glyphs take on the device: the font's, widened, through
    // the painter's transform (a world transform can enlarge a small font).
    const QTransform t = p.combinedTransform();
    const double deviceScale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    const double fontPixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // A stretch narrows or widens the glyphs; they stay as high as the font.
    const double glyphSize = fontPixels * std::max(font.stretch() / 100.0, 1.0) *
                             (std::isfinite(deviceScale) ? std::max(deviceScale, 1.0) : kFar * 2);
    const QColor ink = opaque(state_.textColor);
    if (image_ && !textMayShow(l, pl, glyphSize)) {
        p.restore();
        return;
    }
    if (!(options & kTextGivenAdvances)) {
        if (glyphSize <= kLargestCachedGlyph) {
            p.setFont(font);
            p.setPen(ink);
            p.drawText(QPointF(0, 0), l.shown);
        } else if (glyphSize <= kFar) {
            QPainterPath outline;
            outline.addText(QPointF(0, 0), font, l.shown);
            p.fillPath(outline, ink);
        }
        p.restore();
        return;
    }
    if (glyphSize > kFar) {
        p.restore();
        return;
    }
    // Each character at its given advance; the underline and the strike-out
    // run on under the whole text, as the font would draw them.
    QFont plain = font;
    plain.setUnderline(false);
    plain.setStrikeOut(false);
    p.setFont(plain);
    p.setPen(ink);
    double x = 0;
    std::size_t k = 0;
    for (qsizetype i = 0; i < l.shown.size(); ++i) {
        const qsizetype n = l.shown.at(i).isHighSurrogate() && i + 1 < l.shown.size() ? 2 : 1;
        const QString c = l.shown.mid(i, n);
        i += n - 1;
        if (c != QStringLiteral(" ")) {
            if (glyphSize <= kLargestCachedGlyph) {
                p.drawText(QPointF(x, 0), c);
            } else {
                QPainterPath outline;
                outline.addText(QPointF(x, 0), plain, c);
                p.fillPath(outline, ink);
            }
        }
        x += k < l.advances.size() ? l.advances[k++] : 0.0;
    }
    if (font.underline() || font.strikeOut()) {
        // Where and how thick the painter draws them under its own text.
        const QFontMetricsF fm(plain);
        p.setPen(QPen(ink, std::max(1.0, fm.lineWidth())));
        if (font.underline())
            p.drawLine(QLineF(0, fm.underlinePos() + 1, l.width, fm.underlinePos() + 1));
        if (font.strikeOut())
            p.drawLine(QLineF(0, -fm.ascent() / 3, l.width, -fm.ascent() / 3));
    }
    p.restore();
}

void PainterCanvas::drawBits(const RecordView &r)
{
    const QTransform t = logicalToDevice();
    const QPointF a = clampPoint(t.map(QPointF(r.rect.left, r.rect.top)));
    const QPointF b = clampPoint(t.map(QPointF(r.rect.right, r.rect.bottom)));
    int x0 = roundToPainterInt(a.x()), y0 = roundToPainterInt(a.y()), x1 = roundToPainterInt(b.x()), y1 = roundToPainterInt(b.y());
    const bool mirrorX = x1 < x0, mirrorY = y1 < y0;
    if (mirrorX) std::swap(x0, x1);
    if (mirrorY) std::swap(y0, y1);
    const int dw = x1 - x0, dh = y1 - y0;
    if (dw <= 0 || dh <= 0)
        return;
    // An alpha blend takes the source with its alpha, each channel
    // (s * a + d * (255 - a)) / 255 rounded.
    const bool blend = r.type == EMR_ALPHABLEND;
    const std::uint32_t rop = blend ? SRCCOPY : r.rop;
    const bool useSource = rop3UsesSource(rop);
    QImage src;
    QRect sr = r.source;
    if (useSource) {
        const QImage &image = r.image();
        if (image.isNull())
            return;
        src = image.format() == QImage::Format_ARGB32 || (!blend && image.format() == QImage::Format_RGB32)
                  ? image
                  : image.convertToFormat(blend ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        // A negative source extent mirrors too.
        if (sr.width() == 0 || sr.height() == 0)
            return;
    }
    const bool srcMirrorX = sr.width() < 0, srcMirrorY = sr.height() < 0;
    int sw = std::abs(sr.width()), sh = std::abs(sr.height());
    int sx0 = srcMirrorX ? sr.left() + sr.width() : sr.left();
    int sy0 = srcMirrorY ? sr.top() + sr.height() : sr.top();
    // Copied smaller in the HALFTONE mode (a sheet's pixels, played at a
    // preview's or a page's smaller scale): reduced first, then copied.
    if (useSource && state_.stretchMode == HALFTONE && (dw < sw || dh < sh)) {
        const QRect inside = QRect(sx0, sy0, sw, sh) & src.rect();
        if (inside == QRect(sx0, sy0, sw, sh)) {
            src = halftoneReduced(src.copy(inside), QSize(std::min(dw, sw), std::min(dh, sh)));
            if (src.isNull())
                return;
            sx0 = sy0 = 0;
            sw = src.width();
            sh = src.height();
        }
    }
    const bool flipX = mirrorX != srcMirrorX, flipY = mirrorY != srcMirrorY;

    QRect area(x0, y0, dw, dh);
    QRect bounds = image_ ? image_->rect() : QRect(-kFar, -kFar, 2 * kFar, 2 * kFar);
    if (!image_)
        bounds = QRect(QPoint(0, 0), QSize(painter_->device()->width(), painter_->device()->height()));
    area &= bounds;
    if (const std::optional<QRegion> clip = effectiveClip())
        area &= clip->boundingRect();
    if (area.isEmpty())
        return;

    QImage result;
    // On a printer what lies beneath is not known here: the blend is left
    // to the painter, the stretched pixels handed over with their alpha.
    const bool painterBlends = blend && !image_;
    if (image_) {
        result = image_->copy(area);
        if (result.format() != QImage::Format_RGB32)
            result = result.convertToFormat(QImage::Format_RGB32);
    } else if (painterBlends) {
        result = QImage(area.size(), QImage::Format_ARGB32);
        result.fill(0u);
    } else {
        result = QImage(area.size(), QImage::Format_RGB32);
        result.fill(0xFFFFFFFFu); // the page is white paper
    }
    const Brush &brush = state_.brush;
    const std::uint32_t brushRgb = brush.style == BS_NULL ? 0u : (toPixel(brush.color) & 0xFFFFFF);
    const std::uint32_t bkRgb = toPixel(state_.bkColor) & 0xFFFFFF;
    for (int y = 0; y < area.height(); ++y) {
        const int dy = area.top() + y;
        QRgb *dst = reinterpret_cast<QRgb *>(result.scanLine(y));
        const QRgb *srow = nullptr;
        if (useSource) {
            int k = static_cast<int>(std::floor((dy - y0 + 0.5) * sh / dh));
            k = std::clamp(k, 0, sh - 1);
            const int sy = sy0 + (flipY ? sh - 1 - k : k);
            if (sy < 0 || sy >= src.height())
                continue;
            srow = reinterpret_cast<const QRgb *>(src.constScanLine(sy));
        }
        for (int x = 0; x < area.width(); ++x) {
            const int dx = area.left() + x;
            std::uint32_t s = 0;
            if (useSource) {
                int k = static_cast<int>(std::floor((dx - x0 + 0.5) * sw / dw));
                k = std::clamp(k, 0, sw - 1);
                const int sx = sx0 + (flipX ? sw - 1 - k : k);
                if (sx < 0 || sx >= src.width())
                    continue;
                s = srow[sx] & 0xFFFFFF;
                if (blend) {
                    const std::uint32_t alpha = qAlpha(srow[sx]);
                    if (painterBlends) {
                        dst[x] = srow[sx];
                    } else if (alpha == 255) {
                        dst[x] = 0xFF000000u | s;
                    } else if (alpha != 0) {
                        const QRgb d = dst[x];
                        auto mix = [&](int sc, int dc) { return (sc * int(alpha) + dc * int(255 - alpha) + 127) / 255; };
                        dst[x] = qRgb(mix(qRed(s), qRed(d)), mix(qGreen(s), qGreen(d)), mix(qBlue(s), qBlue(d)));
                    }
                    continue;
                }
            }
            std::uint32_t pat = brushRgb;
            if (brush.style == BS_HATCHED)
                pat = hatchPixel(brush.hatch, dx, dy) ? brushRgb : bkRgb;
            dst[x] = 0xFF000000u | applyRop3(rop, pat, s, dst[x] & 0xFFFFFF);
        }
    }
    putPixels(area, result, painterBlends);
}

bool PainterCanvas::takesPattern(const RecordView &) const
{
    return image_ && state_.rop2 == R2_COPYPEN;
}

std::optional<QRect> PainterCanvas::deviceArea() const
{
    // Printers and document writers keep their own page bounds: only an
    // image's pixels are known here.
    if (!image_)
        return std::nullopt;
    return image_->rect();
}

void PainterCanvas::drawPattern(const RecordView &r)
{
    QPainter &p = *painter_;
    keepClip(p);
    drawHeldFill();
    const PatternStroke *before = nullptr;
    Ink ink;
    StampStyle style;
    bool stamped = false;
    RecordView figure;
    const PatternCell &cell = r.pattern();
    for (std::size_t k = 0; k < r.points.size(); ++k) {
        const PatternStroke *s = patternStrokeOf(cell, r, k);
        if (!s)
            continue;
        if (s != before) {
            patternState(r, before, *s);
            before = s;
            ink = Ink{opaque(state_.pen.color), opaque(state_.brush.color), opaque(state_.bkColor)};
            stamped = stampStyle(ink, style);
        }
        figure.type = s->type;
        figure.rect = patternRect(*s, r.points[k]);
        if (stamped && stampFigure(figure, ink, style))
            continue;
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawShape(p, figure, ink);
    }
}

void PainterCanvas::perform(const RecordView &r)
{
    switch (r.type) {
    case REC_PATTERNFILL:
        drawPattern(r);
        return;
    case EMR_LINETO: case EMR_POLYLINE: case EMR_POLYGON: case EMR_POLYPOLYGON: case EMR_RECTANGLE:
    case EMR_ELLIPSE:
        break;
    case EMR_EXTTEXTOUTW:
        drawText(r);
        return;
    case EMR_STRETCHDIBITS: case EMR_ALPHABLEND:
        drawBits(r);
        return;
    default:
        return;
    }
    const int rop = state_.rop2;
    if (rop == R2_NOP)
        return;
    // A figure wholly outside the clip (a band of a picture played in bands)
    // or off the image (the rows of a tall object past a small bitmap) draws
    // nothing there.
    if (image_) {
        keepClip(*painter_);
        // (Stamped figures are clipped pixel by pixel.)
        const bool stamped = rop == R2_COPYPEN && (r.type == EMR_ELLIPSE || r.type == EMR_RECTANGLE);
        const QRect pixels = image_->rect();
        const QRect visible = clipBounds_.isNull() ? pixels : clipBounds_ & pixels;
        if (!stamped && !shapeBounds(r).intersects(visible))
            return;
    }
    Ink ink{opaque(state_.pen.color), opaque(state_.brush.color), opaque(state_.bkColor)};
    QPainter &p = *painter_;
    if (!image_) {
        // On paper the screen is white: each colour becomes what the pen mode
        // makes of it on white.
        if (rop != R2_COPYPEN) {
            ink.pen = toQColor(fromPixel(applyRop2(rop, toPixel(state_.pen.color) & 0xFFFFFF, 0xFFFFFF)));
            ink.brush = toQColor(fromPixel(applyRop2(rop, toPixel(state_.brush.color) & 0xFFFFFF, 0xFFFFFF)));
            ink.bk = toQColor(fromPixel(applyRop2(rop, toPixel(state_.bkColor) & 0xFFFFFF, 0xFFFFFF)));
        }
        p.save();
        applyClip(p);
        drawShape(p, r, ink);
        p.restore();
        return;
    }
    if (rop == R2_COPYPEN) {
        // The common case, without saving the painter around each figure.
        keepClip(p);
        if (held_ && r.type == EMR_POLYLINE && outlineHeldFill(p, r, ink))
            return;
        drawHeldFill();
        if (r.type == EMR_POLYGON && holdFill(r, ink))
            return;
        if ((r.type == EMR_ELLIPSE || r.type == EMR_RECTANGLE) && stampFigure(r, ink))
            return;
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawShape(p, r, ink);
        return;
    }
    drawHeldFill();
    // The painter's raster operations apply to one solid colour at a time;
    // everything else (black, white, hatches, pen and brush together, styled
    // lines) takes the per-pixel path.
    const std::optional<QPainter::CompositionMode> mode = compositionFor(rop);
    const bool hasPen = state_.pen.style != PS_NULL;
    const bool hasBrush = state_.brush.style != BS_NULL
                          && (r.type == EMR_POLYGON || r.type == EMR_POLYPOLYGON || r.type == EMR_RECTANGLE
                              || r.type == EMR_ELLIPSE);
    const bool solidPen = !hasPen || state_.pen.style == PS_SOLID || state_.pen.style == PS_INSIDEFRAME
                          || state_.pen.width > 1 || state_.bkMode == TRANSPARENT;
    const bool single = (hasPen != hasBrush) && (!hasBrush || state_.brush.style == BS_SOLID) && solidPen;
    if (mode && single && !exactOnly_) {
        p.save();
        applyClip(p);
        p.setCompositionMode(*mode);
        drawShape(p, r, ink);
        p.restore();
        return;
    }
    drawExact(r, ink);
}

bool PainterCanvas::stampStyle(const Ink &ink, StampStyle &out)
{
    // A hatch lies on the device's grid, and a styled pen may show the
    // background: neither moves with the figure. The clip must be one
    // rectangle (a band) to be applied pixel by pixel.
    const QPen &qp = qpen(ink.pen);
    if ((qp.style() != Qt::NoPen && qp.style() != Qt::SolidLine) || state_.brush.style == BS_HATCHED)
        return false;
    if (stampClipSerial_ != clipSerial() || !stampClipKnown_) {
        const std::optional<QRegion> &clip = effectiveClip();
        stampClipKnown_ = true;
        stampClipSerial_ = clipSerial();
        stampClipIsRect_ = !clip || clip->rectCount() <= 1;
        stampArea_ = clip ? image_->rect() & clip->boundingRect() : image_->rect();
    }
    if (!stampClipIsRect_)
        return false;
    const bool pen = qp.style() != Qt::NoPen;
    const int penWidth = pen ? devicePenWidth() : 0;
    out.penKey = *penKey_;
    out.margin = penWidth + 2;
    // (A wide pen makes a stamp as large as itself.)
    out.tooWide = penWidth > kLargestStamp;
    out.toDevice = logicalToDevice();
    out.brushColor = state_.brush.style == BS_NULL ? 0u : ink.brush.rgba();
    out.bits = image_->bits();
    out.line = image_->bytesPerLine();
    return true;
}

bool PainterCanvas::stampFigure(const RecordView &r, const Ink &ink)
{
    StampStyle style;
    return stampStyle(ink, style) && stampFigure(r, ink, style);
}

bool PainterCanvas::stampFigure(const RecordView &r, const Ink &ink, const StampStyle &style)
{
    const QTransform &t = style.toDevice;
    // As drawShape places the figure: held far inside the range where
    // adding 1.5 · 2^52 rounds halves to even, as roundToPainterInt does.
    auto round = [](double v) {
        constexpr double shift = 0x1.8p52;
        return v == v ? static_cast<int>((std::clamp(v, -kFar, kFar) + shift) - shift) : 0;
    };
    auto dev = [&](const QPoint &lp) {
        const QPointF d = mapPoint(t, QPointF(lp));
        return QPoint(round(d.x()), round(d.y()));
    };
    const QPoint a = dev(QPoint(r.rect.left, r.rect.top)), b = dev(QPoint(r.rect.right, r.rect.bottom));
    const int l = std::min(a.x(), b.x()), tp = std::min(a.y(), b.y());
    const int w = std::max(a.x(), b.x()) - l, h = std::max(a.y(), b.y()) - tp;
    if (w > kLargestStamp || h > kLargestStamp || style.tooWide)
        return false;
    if (w < 1 || h < 1)
        return true; // draws nothing, as drawShape
    // A figure wholly outside the area (another band's) puts no pixel in it.
    const int m = style.margin;
    if (l + w + m < stampArea_.left() || l - m > stampArea_.right() || tp + h + m < stampArea_.top()
        || tp - m > stampArea_.bottom())
        return true;

    const StampKey key{r.type, w, h, style.penKey, state_.brush, style.brushColor};
    const Stamp *stamp = nullptr;
    if (lastStamp_ < stamps_.size() && stamps_[lastStamp_].key == key) {
        stamp = &stamps_[lastStamp_];
    } else {
        for (std::size_t k = 0; k < stamps_.size() && !stamp; ++k)
            if (stamps_[k].key == key) {
                stamp = &stamps_[k];
                lastStamp_ = k;
            }
    }
    if (!stamp) {
        // Drawn where it first comes, on a transparent layer around its box.
        QImage layer(w + 2 * m, h + 2 * m, QImage::Format_ARGB32);
        layer.fill(0);
        {
            QPainter lp(&layer);
            lp.setRenderHint(QPainter::Antialiasing, false);
            lp.setCompositionMode(QPainter::CompositionMode_Source);
            lp.translate(m - l, m - tp);
            drawShape(lp, r, ink);
        }
        Stamp made;
        made.key = key;
        for (int y = 0; y < layer.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
            for (int x = 0; x < layer.width(); ++x)
                if (qAlpha(row[x]) == 255)
                    made.pixels.push_back({x - m, y - m, row[x]});
        }
        lastStamp_ = stamps_.size();
        stamps_.push_back(std::move(made));
        stamp = &stamps_.back();
    }
    const int x0 = stampArea_.left(), x1 = stampArea_.right(), y0 = stampArea_.top(), y1 = stampArea_.bottom();
    // Opaque colours: the same words in either of the canvas's formats.
    uchar *bits = style.bits;
    const qsizetype line = style.line;
    for (const StampPixel &px : stamp->pixels) {
        const int x = l + px.dx, y = tp + px.dy;
        if (x < x0 || x > x1 || y < y0 || y > y1)
            continue;
        reinterpret_cast<QRgb *>(bits + y * line)[x] = px.color;
    }
    return true;
}

void PainterCanvas::devicePolygon(const RecordView &r, QPolygonF &out) const
{
    const QTransform t = logicalToDevice();
    out.clear();
    out.reserve(static_cast<qsizetype>(r.points.size()));
    for (const QPoint &q : r.points) {
        const QPointF d = clampPoint(mapPoint(t, QPointF(q)));
        out << QPointF(roundToPainterInt(d.x()), roundToPainterInt(d.y()));
    }
}

bool PainterCanvas::holdFill(const RecordView &r, const Ink &ink)
{
    // Only while a picture plays: the end of the records draws what is held.
    if (state_.playDepth == 0 || state_.pen.style != PS_NULL || r.points.size() < 3)
        return false;
    const QBrush &brush = qbrush(ink);
    if (brush.style() == Qt::NoBrush)
        return false;
    HeldFill h;
    devicePolygon(r, h.points);
    h.brush = brush;
    h.rule = state_.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    held_ = std::move(h);
    return true;
}

bool PainterCanvas::outlineHeldFill(QPainter &p, const RecordView &r, const Ink &ink)
{
    // The same closed ring with a plain solid pen.
    if (r.points.size() != static_cast<size_t>(held_->points.size()) || r.points.front() != r.points.back())
        return false;
    const QPen &pen = qpen(ink.pen);
    if (pen.style() != Qt::SolidLine)
        return false;
    devicePolygon(r, polygon_);
    if (polygon_ != held_->points)
        return false;
    if (p.brushOrigin() != QPoint(0, 0))
        p.setBrushOrigin(0, 0);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(pen);
    p.setBrush(held_->brush);
    p.drawPolygon(polygon_, held_->rule);
    held_.reset();
    return true;
}

void PainterCanvas::drawHeldFill()
{
    if (!held_)
        return;
    static const QPen noPen(Qt::NoPen);
    QPainter &p = *painter_;
    keepClip(p);
    if (p.brushOrigin() != QPoint(0, 0))
        p.setBrushOrigin(0, 0);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(noPen);
    p.setBrush(held_->brush);
    p.drawPolygon(held_->points, held_->rule);
    held_.reset();
}

void PainterCanvas::beforeRecord(const RecordView &r)
{
    if (!held_)
        return;
    switch (r.type) {
    // What a renderer sets between a fill and its outline leaves the held
    // fill as it is (its brush was made with the background of its time,
    // and only a solid outline joins it).
    case EMR_CREATEPEN: case EMR_CREATEBRUSHINDIRECT: case EMR_SELECTOBJECT: case EMR_DELETEOBJECT:
    case EMR_SETBKCOLOR: case EMR_SETBKMODE:
    case EMR_POLYLINE:
        return;
    default:
        drawHeldFill();
    }
}

int PainterCanvas::bandCount(int height, int processors)
{
    return std::clamp(std::min(height / 128, processors), 1, 4);
}

void PainterCanvas::clipToBand(int band, int bands)
{
    if (bands <= 1 || !image_)
        return;
    const int height = image_->height();
    const int top = height * band / bands, bottom = height * (band + 1) / bands;
    selectClipRegion(QRegion(0, top, image_->width(), bottom - top));
}

void PainterCanvas::playInBands(QImage &image, const Metafile &metafile, const Rect &logical,
                                const DeviceMetrics &metrics)
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);
    const int height = image.height();
    const int bands = bandCount(height, platform::freeProcessors());
    uchar *bits = image.bits();
    std::vector<std::exception_ptr> errors(static_cast<size_t>(bands));
    auto playBand = [&](int band) noexcept {
        try {
            // A view of the same pixels, so that no band copies the image.
            QImage view(bits, image.width(), height, image.bytesPerLine(), image.format());
            PainterCanvas canvas(view, metrics);
            canvas.clipToBand(band, bands);
            canvas.drawMetafile(metafile, logical);
        } catch (...) {
            errors[static_cast<size_t>(band)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(bands - 1));
    for (int band = 1; band < bands; ++band)
        threads.emplace_back(playBand, band);
    playBand(0);
    for (std::thread &t : threads)
        t.join();
    for (const std::exception_ptr &e : errors)
        if (e)
            std::rethrow_exception(e);
}

} // namespace platform::gdi
