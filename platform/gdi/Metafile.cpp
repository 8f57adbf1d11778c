#include "platform/gdi/Metafile.h"

#include "platform/gdi/PatternFill.h"

#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QLineF>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace platform::gdi {

namespace {

// A device pixel edge of a box, held far beyond any picture (a picture read
// from a file may draw anywhere, or nowhere that is a number).
int deviceEdge(double v)
{
    return v == v ? static_cast<int>(std::clamp(v, -1e9, 1e9)) : 0;
}

bool isDrawing(int type)
{
    switch (type) {
    case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYPOLYGON: case EMR_ELLIPSE: case EMR_RECTANGLE:
    case EMR_LINETO: case EMR_EXTTEXTOUTW: case EMR_STRETCHDIBITS: case EMR_ALPHABLEND:
        return true;
    default:
        return false;
    }
}

// The records that set the pen, the brush or the text background.
bool setsDrawingState(int type)
{
    return type == EMR_CREATEPEN || type == EMR_CREATEBRUSHINDIRECT || type == EMR_SETBKCOLOR || type == EMR_SETBKMODE;
}

// Records that neither use the pen, the brush and the text background nor
// keep what was not written of them: those may be written after them. A saved
// state keeps what the records wrote, and a restored one is written anew
// before its first use (repeatsState).
bool apartFromDrawingState(int type)
{
    switch (type) {
    case EMR_SAVEDC: case EMR_RESTOREDC:
    case EMR_SETMAPMODE: case EMR_SETPOLYFILLMODE: case EMR_SETROP2: case EMR_SETSTRETCHBLTMODE:
    case EMR_SETTEXTALIGN: case EMR_SETTEXTCOLOR: case EMR_SETWINDOWEXTEX: case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTEXTEX: case EMR_SETVIEWPORTORGEX: case EMR_MOVETOEX: case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: case EMR_INTERSECTCLIPRECT: case EMR_EXCLUDECLIPRECT: case EMR_EXTSELECTCLIPRGN:
    case EMR_EXTCREATEFONTINDIRECTW:
        return true;
    default:
        return false;
    }
}

bool isDashed(const Pen &pen)
{
    return pen.style >= PS_DASH && pen.style <= PS_DASHDOTDOT;
}

// Lines cut into the pieces of a pen's pattern (in units of the width),
// each line from the pattern's start, as the painter lays a styled line;
// false when they would make more pieces than a picture should hold.
bool cutIntoDashes(const std::vector<QPolygonF> &lines, std::span<const double> pattern, int width,
                   std::vector<std::vector<QPoint>> &dashes, std::vector<std::vector<QPoint>> &gaps)
{
    constexpr double kMostPieces = 200000;
    double period = 0, length = 0;
    for (const double step : pattern)
        period += step * width;
    for (const QPolygonF &line : lines)
        for (qsizetype k = 1; k < line.size(); ++k)
            length += QLineF(line[k - 1], line[k]).length();
    if (length / period * static_cast<double>(pattern.size()) > kMostPieces)
        return false;
    auto point = [](const QPointF &p) { return QPoint(roundToIntSaturated(p.x()), roundToIntSaturated(p.y())); };
    for (const QPolygonF &line : lines) {
        if (line.size() < 2)
            continue;
        size_t step = 0;
        double left = pattern[0] * width;
        std::vector<QPoint> piece{point(line[0])};
        for (qsizetype k = 1; k < line.size(); ++k) {
            const QPointF a = line[k - 1], b = line[k];
            const double l = QLineF(a, b).length();
            double done = 0;
            while (l - done > left) {
                done += left;
                piece.push_back(point(a + (b - a) * (done / l)));
                (step % 2 == 0 ? dashes : gaps).push_back(std::move(piece));
                piece = {point(a + (b - a) * (done / l))};
                step = (step + 1) % pattern.size();
                left = pattern[step] * width;
            }
            left -= l - done;
            piece.push_back(point(b));
        }
        if (piece.size() > 1)
            (step % 2 == 0 ? dashes : gaps).push_back(std::move(piece));
    }
    return true;
}

} // namespace

Metafile::Metafile() : reference_(screenMetrics()) {}

Metafile::Metafile(const DeviceMetrics &reference) : reference_(reference) {}

int Metafile::width() const
{
    return roundToIntSaturated(frame_.width() * static_cast<double>(reference_.horzRes) / (reference_.horzSize * 100.0));
}

int Metafile::height() const
{
    return roundToIntSaturated(frame_.height() * static_cast<double>(reference_.vertRes) / (reference_.vertSize * 100.0));
}

void Metafile::setSizeInPixels(int width, int height)
{
    frame_ = Rect{0, 0, roundToIntSaturated(width * (reference_.horzSize * 100.0) / reference_.horzRes),
                  roundToIntSaturated(height * (reference_.vertSize * 100.0) / reference_.vertRes)};
}

void Metafile::clear()
{
    records_.clear();
    bounds_ = Rect{0, 0, -1, -1};
}

bool Metafile::saveEmf(const QString &fileName, QString *error) const
{
    if (!platform::writeFileAtomically(fileName, toEmf())) {
        if (error)
            *error = QStringLiteral("Ошибка записи файла ") + fileName;
        return false;
    }
    return true;
}

bool Metafile::saveWmf(const QString &fileName, QString *error) const
{
    const QByteArray bytes = toWmf();
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("Рисунок слишком велик для формата WMF: ") + fileName;
        return false;
    }
    if (!platform::writeFileAtomically(fileName, bytes)) {
        if (error)
            *error = QStringLiteral("Ошибка записи файла ") + fileName;
        return false;
    }
    return true;
}

bool Metafile::saveToFile(const QString &fileName, QString *error) const
{
    if (platform::extractFileExt(fileName).compare(QLatin1String(".wmf"), Qt::CaseInsensitive) == 0)
        return saveWmf(fileName, error);
    return saveEmf(fileName, error);
}

std::optional<Metafile> Metafile::loadFromFile(const QString &fileName, QString *error, QString *fault)
{
    const QString path = platform::findExistingPath(fileName);
    QFile f(path.isEmpty() ? fileName : path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Невозможно открыть файл ") + fileName;
        if (fault)
            *fault = QStringLiteral("Невозможно открыть файл");
        return std::nullopt;
    }
    // Metafiles of a map are megabytes; a file beyond 512 MB is not one.
    if (f.size() > 512LL * 1024 * 1024) {
        if (error)
            *error = QStringLiteral("Неверный формат файла ") + fileName;
        if (fault)
            *fault = QStringLiteral("Неверный формат файла");
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    QString why;
    auto m = fromBytes(bytes, &why);
    if (!m && error)
        *error = why + QStringLiteral(": ") + fileName;
    if (!m && fault)
        *fault = why;
    return m;
}

// --- recording --------------------------------------------------------------

MetafileCanvas::MetafileCanvas(Metafile &target) : Canvas(target.reference()), target_(&target) {}

MetafileCanvas::~MetafileCanvas()
{
    finish();
}

void MetafileCanvas::finish()
{
    if (finished_)
        return;
    writeHeldFill();
    finished_ = true;
    const DeviceMetrics &ref = target_->reference();
    if (sink_) {
        if (!records_.empty())
            handOn();
        sink_->drain();
        // The pieces, no longer read, become the picture's one list.
        for (const std::shared_ptr<RecordList> &piece : pieces_)
            records_.append(std::move(*piece));
        pieces_.clear();
    }
    target_->records() = std::move(records_);
    target_->setBounds(bounds_);
    if (target_->frame().width() <= 0 || target_->frame().height() <= 0) {
        if (bounds_.right > bounds_.left && bounds_.bottom > bounds_.top) {
            const double kx = ref.horzSize * 100.0 / ref.horzRes;
            const double ky = ref.vertSize * 100.0 / ref.vertRes;
            target_->setFrame(Rect{roundToIntSaturated(bounds_.left * kx), roundToIntSaturated(bounds_.top * ky),
                                   roundToIntSaturated(bounds_.right * kx), roundToIntSaturated(bounds_.bottom * ky)});
        }
    }
}

void MetafileCanvas::handOn()
{
    pieces_.push_back(std::make_shared<RecordList>(std::move(records_)));
    records_ = RecordList();
    sink_->take(pieces_.back());
}

void MetafileCanvas::addBounds(const QRectF &d)
{
    if (d.isNull() && d.width() == 0 && d.height() == 0 && d.x() == 0 && d.y() == 0)
        return;
    addBounds(d.left(), d.top(), d.right(), d.bottom());
}

void MetafileCanvas::addBounds(double left, double top, double right, double bottom)
{
    const int l = deviceEdge(std::floor(left));
    const int t = deviceEdge(std::floor(top));
    const int r = deviceEdge(std::ceil(right)) + 1;
    const int b = deviceEdge(std::ceil(bottom)) + 1;
    if (bounds_.right <= bounds_.left) {
        bounds_ = Rect{l, t, r, b};
    } else {
        bounds_.left = std::min(bounds_.left, l);
        bounds_.top = std::min(bounds_.top, t);
        bounds_.right = std::max(bounds_.right, r);
        bounds_.bottom = std::max(bounds_.bottom, b);
    }
}

QRectF MetafileCanvas::shapeBox(const QTransform &t, const Rect &rect) const
{
    return t.mapRect(QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom)).normalized());
}

void MetafileCanvas::recordPattern(const RecordView &r)
{
    // As the copies' records would be written one by one: a held fill first,
    // then each copy's pen, brush and background where they differ from what
    // was written, and the figure, whose box joins the picture's bounds.
    writeHeldFill();
    const PatternStroke *first = nullptr, *last = nullptr;
    const QTransform t = logicalToDevice();
    double x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool added = false;
    double ax0 = 0, ay0 = 0, ax1 = 0, ay1 = 0;
    const PatternCell &cell = r.pattern();
    for (std::size_t k = 0; k < r.points.size(); ++k) {
        const PatternStroke *s = patternStrokeOf(cell, r, k);
        if (!s)
            continue;
        if (!first)
            first = s;
        last = s;
        const QRectF box = shapeBox(t, patternRect(*s, r.points[k]));
        // The boxes a figure at a time would add: their union adds the same.
        const bool adds = (!box.isEmpty() || box.width() > 0 || box.height() > 0)
                          && !(box.isNull() && box.x() == 0 && box.y() == 0);
        if (adds) {
            if (!added) {
                ax0 = box.left(), ay0 = box.top(), ax1 = box.right(), ay1 = box.bottom();
                added = true;
            } else {
                ax0 = std::min(ax0, box.left()), ay0 = std::min(ay0, box.top());
                ax1 = std::max(ax1, box.right()), ay1 = std::max(ay1, box.bottom());
            }
        }
        if (x1 < x0) {
            x0 = box.left(), y0 = box.top(), x1 = box.right(), y1 = box.bottom();
        } else {
            x0 = std::min(x0, box.left()), y0 = std::min(y0, box.top());
            x1 = std::max(x1, box.right()), y1 = std::max(y1, box.bottom());
        }
    }
    if (added)
        addBounds(ax0, ay0, ax1, ay1);
    if (!first)
        return;
    const Written &w = written_;
    int sets = 0;
    if (!w.pen || !(*w.pen == first->pen))
        sets |= kPatternSetsPen;
    if (!w.brush || !(*w.brush == first->brush))
        sets |= kPatternSetsBrush;
    if (!w.bkColor || *w.bkColor != static_cast<std::int64_t>(first->bkColor & 0xFFFFFF))
        sets |= kPatternSetsBkColor;
    if (!w.bkMode || *w.bkMode != static_cast<std::int64_t>(first->bkMode))
        sets |= kPatternSetsBkMode;
    written_.pen = last->pen;
    written_.brush = last->brush;
    written_.bkColor = static_cast<std::int64_t>(last->bkColor & 0xFFFFFF);
    written_.bkMode = static_cast<std::int64_t>(last->bkMode);
    RecordView c = r;
    c.value = sets;
    c.bounds = Rect{deviceEdge(std::floor(x0)), deviceEdge(std::floor(y0)), deviceEdge(std::ceil(x1)) + 1,
                    deviceEdge(std::ceil(y1)) + 1};
    push(c);
}

void MetafileCanvas::perform(const RecordView &r)
{
    if (finished_)
        return;
    const bool ours = state_.playDepth == 0;
    if (ours && r.type == REC_PATTERNFILL) {
        recordPattern(r);
        return;
    }
    bool hold = false, outline = false;
    if (ours) {
        // Kept in the state until used (writeState).
        if (setsDrawingState(r.type))
            return;
        outline = heldFill_ && outlinesHeldFill(r);
        if (heldFill_ && !outline)
            writeHeldFill();
        hold = holdsFill(r);
        if (hold)
            writeState(false, true, true);
        else if (outline)
            writeState(true, false, false);
        else if (r.type == EMR_POLYLINE || r.type == EMR_LINETO)
            writeState(true, false, isDashed(state_.pen)); // lines use no brush
        else if (!apartFromDrawingState(r.type))
            writeState(true, true, true);
    }
    if (r.type == EMR_HEADER) {
        // A picture starts playing onto this one.
        if (state_.playDepth == 1)
            emitted_.valid = false;
        written_ = {};
        return;
    }
    if (r.type == EMR_EOF)
        return;

    // Bounds of what is drawn, in our device pixels.
    if (isDrawing(r.type)) {
        const QTransform t = logicalToDevice();
        const double halfPen = state_.pen.style == PS_NULL ? 0 : devicePenWidth() / 2.0;
        QRectF box;
        switch (r.type) {
        case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYPOLYGON: {
            if (r.points.empty())
                break;
            double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
            for (const QPoint &p : r.points) {
                const QPointF d = mapPoint(t, QPointF(p));
                x0 = std::min(x0, d.x()); y0 = std::min(y0, d.y());
                x1 = std::max(x1, d.x()); y1 = std::max(y1, d.y());
            }
            box = QRectF(QPointF(x0, y0), QPointF(x1, y1)).adjusted(-halfPen, -halfPen, halfPen, halfPen);
            break;
        }
        case EMR_LINETO:
            box = t.mapRect(QRectF(QPointF(state_.current), QPointF(r.point)).normalized())
                      .adjusted(-halfPen, -halfPen, halfPen, halfPen);
            break;
        case EMR_ELLIPSE: case EMR_RECTANGLE: case EMR_STRETCHDIBITS: case EMR_ALPHABLEND:
            box = shapeBox(t, r.rect);
            break;
        case EMR_EXTTEXTOUTW: {
            const TextLayout l = layoutText(r);
            box = placeText(r.point, l).box.boundingRect();
            // The options' rectangle: filled, or what the text is cut to.
            if (r.value & (ETO_OPAQUE | ETO_CLIPPED)) {
                const QRectF area = shapeBox(t, r.rect);
                if (r.value & ETO_CLIPPED)
                    box &= area;
                if (r.value & ETO_OPAQUE)
                    box |= area;
            }
            break;
        }
        default: break;
        }
        if (!box.isEmpty() || box.width() > 0 || box.height() > 0)
            addBounds(box);
        // A line keeps no bounds of its own (its file record has none either).
        if (r.type != EMR_LINETO)
            lastBounds_ = Rect{deviceEdge(std::floor(box.left())), deviceEdge(std::floor(box.top())),
                               deviceEdge(std::ceil(box.right())) + 1, deviceEdge(std::ceil(box.bottom())) + 1};
        if (state_.playDepth == 0 && r.type != EMR_LINETO) {
            RecordView c = r;
            c.bounds = lastBounds_;
            std::vector<int> dx;
            if (r.type == EMR_EXTTEXTOUTW && !(r.value & kTextGivenAdvances)) {
                dx = advances(r.text());
                c.counts = dx;
            }
            std::optional<QImage> bits;
            if ((r.type == EMR_STRETCHDIBITS || r.type == EMR_ALPHABLEND) && !r.image().isNull()) {
                bits = r.image().copy(); // the source may be a bitmap still being drawn on
                c.imageData = &*bits;
            }
            if (hold) {
                heldFill_ = HeldFill{std::vector<QPoint>(r.points.begin(), r.points.end()), c.bounds, state_.pen};
                return;
            }
            if (outline) {
                // The fill outlined by the outline's pen, with its bounds; the
                // fill's pen is not written.
                heldFill_.reset();
                c.type = EMR_POLYGON;
            }
            push(c);
            return;
        }
    }

    if (state_.playDepth == 0) {
        if (!repeatsState(r))
            push(r);
        return;
    }
    flatten(r);
}

bool MetafileCanvas::repeatsState(const RecordView &r)
{
    Written &w = written_;
    auto same = [](auto &last, const auto &now) {
        if (last && *last == now)
            return true;
        last = now;
        return false;
    };
    switch (r.type) {
    case EMR_CREATEPEN: return same(w.pen, r.pen);
    case EMR_CREATEBRUSHINDIRECT: return same(w.brush, r.brush);
    case EMR_SETBKCOLOR: return same(w.bkColor, r.value);
    case EMR_SETBKMODE: return same(w.bkMode, r.value);
    // Records that may put back or replace what was written.
    case EMR_RESTOREDC: case EMR_SELECTOBJECT: case EMR_DELETEOBJECT:
        w = {};
        return false;
    default:
        return false;
    }
}

void MetafileCanvas::writeState(bool pen, bool brush, bool background)
{
    auto put = [this](const RecordView &m) {
        if (!repeatsState(m))
            push(m);
    };
    RecordView m;
    if (pen) {
        m.type = EMR_CREATEPEN;
        m.pen = state_.pen;
        put(m);
    }
    if (brush) {
        m = RecordView{};
        m.type = EMR_CREATEBRUSHINDIRECT;
        m.brush = state_.brush;
        put(m);
    }
    if (background) {
        m = RecordView{};
        m.type = EMR_SETBKCOLOR;
        m.value = state_.bkColor;
        put(m);
        m.type = EMR_SETBKMODE;
        m.value = state_.bkMode;
        put(m);
    }
}

bool MetafileCanvas::holdsFill(const RecordView &r) const
{
    return r.type == EMR_POLYGON && state_.pen.style == PS_NULL && state_.brush.style != BS_NULL
           && state_.rop2 == R2_COPYPEN && r.points.size() >= 3 && r.points.front() == r.points.back();
}

bool MetafileCanvas::outlinesHeldFill(const RecordView &r) const
{
    // Nothing but the pen, the brush and the background was set in between
    // (anything else writes the fill), and the fill keeps the brush written
    // for it; a solid pen in copy mode outlines as the painter outlines a
    // filled polygon.
    return r.type == EMR_POLYLINE && state_.pen.style == PS_SOLID && state_.rop2 == R2_COPYPEN
           && std::equal(r.points.begin(), r.points.end(), heldFill_->points.begin(), heldFill_->points.end());
}

void MetafileCanvas::writeHeldFill()
{
    if (!heldFill_)
        return;
    const HeldFill held = std::move(*heldFill_);
    heldFill_.reset();
    RecordView m;
    m.type = EMR_CREATEPEN;
    m.pen = held.pen;
    if (!repeatsState(m))
        push(m);
    m = RecordView{};
    m.type = EMR_POLYGON;
    m.points = held.points;
    m.bounds = held.bounds;
    push(m);
}

std::vector<int> MetafileCanvas::advances(const QString &text) const
{
    // The advance of each character in logical units, as the text records keep them.
    const TextLayout l = layoutText(text);
    const double sx = deviceScaleX();
    std::vector<int> out;
    out.reserve(static_cast<size_t>(text.size()));
    double at = 0;
    int done = 0;
    size_t k = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) {
            out.push_back(0);
            continue;
        }
        at += k < l.advances.size() ? l.advances[k++] : 0.0;
        const int next = sx > 0 ? roundToIntSaturated(at / sx) : 0;
        out.push_back(next - done);
        done = next;
    }
    return out;
}

void MetafileCanvas::emitState()
{
    bool ok = false;
    const QTransform toOurs = logicalToDevice() * state_.outer.inverted(&ok);
    const double sx = std::hypot(toOurs.m11(), toOurs.m12());
    const double sy = std::hypot(toOurs.m21(), toOurs.m22());
    const DcState &s = state_;

    Pen pen = s.pen;
    // A styled pen wider than one unit is solid; it must stay so at its new width.
    if (pen.width > 1 && pen.style >= PS_DASH && pen.style <= PS_DASHDOTDOT)
        pen.style = PS_SOLID;
    if (pen.width > 0)
        pen.width = std::max(1, roundToIntSaturated(pen.width * sx));
    LogFont font = s.font;
    if (font.height != 0) {
        const int h = roundToIntSaturated(std::abs(font.height) * sy);
        font.height = (font.height < 0 ? -1 : 1) * std::max(1, h);
    }
    if (font.width != 0)
        font.width = std::max(1, roundToIntSaturated(font.width * sx));

    auto value = [&](int type, std::int64_t v) {
        RecordView m;
        m.type = type;
        m.value = v;
        push(m);
    };
    Emitted &e = emitted_;
    if (!e.valid || !(e.pen == pen)) {
        RecordView m;
        m.type = EMR_CREATEPEN;
        m.pen = pen;
        push(m);
        e.pen = pen;
    }
    if (!e.valid || !(e.brush == s.brush)) {
        RecordView m;
        m.type = EMR_CREATEBRUSHINDIRECT;
        m.brush = s.brush;
        push(m);
        e.brush = s.brush;
    }
    if (!e.valid || !(e.font == font)) {
        RecordView m;
        m.type = EMR_EXTCREATEFONTINDIRECTW;
        m.fontData = &font;
        push(m);
        e.font = font;
    }
    if (!e.valid || e.textColor != s.textColor) { value(EMR_SETTEXTCOLOR, s.textColor); e.textColor = s.textColor; }
    if (!e.valid || e.bkColor != s.bkColor) { value(EMR_SETBKCOLOR, s.bkColor); e.bkColor = s.bkColor; }
    if (!e.valid || e.bkMode != s.bkMode) { value(EMR_SETBKMODE, s.bkMode); e.bkMode = s.bkMode; }
    if (!e.valid || e.textAlign != s.textAlign) { value(EMR_SETTEXTALIGN, s.textAlign); e.textAlign = s.textAlign; }
    if (!e.valid || e.rop2 != s.rop2) { value(EMR_SETROP2, s.rop2); e.rop2 = s.rop2; }
    if (!e.valid || e.polyFillMode != s.polyFillMode) { value(EMR_SETPOLYFILLMODE, s.polyFillMode); e.polyFillMode = s.polyFillMode; }
    if (!e.valid || e.stretchMode != s.stretchMode) { value(EMR_SETSTRETCHBLTMODE, s.stretchMode); e.stretchMode = s.stretchMode; }
    const std::optional<QRegion> &clip = effectiveClip();
    if (!e.valid || e.clip != clip) {
        // No clip, then the region kept (RGN_AND): what GDI makes of a
        // region copied, and what other programs' players keep, as some take
        // a region to be copied for no clip at all.
        RecordView none;
        none.type = EMR_EXTSELECTCLIPRGN;
        none.value = 5;
        none.nullRegion = true;
        push(none);
        if (clip) {
            RecordView m;
            m.type = EMR_EXTSELECTCLIPRGN;
            m.value = 1;
            m.regionData = &*clip;
            push(m);
        }
        e.clip = clip;
    }
    e.valid = true;
}

void MetafileCanvas::flatten(const RecordView &r)
{
    if (!isDrawing(r.type))
        return; // the state is made explicit before each drawing record
    bool ok = false;
    const QTransform toOurs = logicalToDevice() * state_.outer.inverted(&ok);
    if (!ok)
        return;
    if (!flattenDashes(r, toOurs))
        pushFlat(r, toOurs);
}

bool MetafileCanvas::flattenDashes(const RecordView &r, const QTransform &toOurs)
{
    // A styled pen of one unit shows its dashes at the width a play makes
    // of it, laid in units of that width; a pen that wide is solid in a
    // picture's records (and in every reader of its file), so the dashes are
    // written as the lines they are: a sheet's dashed frame, laid over the
    // map in pixels and written in 0.01 mm for the page, came out solid on
    // paper.
    const Pen styled = state_.pen;
    const std::span<const double> pattern = penDashes(styled.style);
    const int width = std::max(1, roundToIntSaturated(styled.width * std::hypot(toOurs.m11(), toOurs.m12())));
    if (styled.width != 1 || pattern.empty() || width <= 1)
        return false;
    std::vector<QPolygonF> lines;
    bool closed = true;
    switch (r.type) {
    case EMR_LINETO:
        lines.push_back(QPolygonF{toOurs.map(QPointF(state_.current)), toOurs.map(QPointF(r.point))});
        closed = false;
        break;
    case EMR_POLYLINE: case EMR_POLYGON: {
        QPolygonF line;
        for (const QPoint &p : r.points)
            line << toOurs.map(QPointF(p));
        if (r.type == EMR_POLYGON && !line.isEmpty() && line.front() != line.back())
            line << line.front();
        lines.push_back(line);
        closed = r.type == EMR_POLYGON;
        break;
    }
    case EMR_POLYPOLYGON: {
        size_t at = 0;
        for (const int n : r.counts) {
            QPolygonF ring;
            for (int k = 0; k < n && at < r.points.size(); ++k, ++at)
                ring << toOurs.map(QPointF(r.points[at]));
            if (!ring.isEmpty() && ring.front() != ring.back())
                ring << ring.front();
            lines.push_back(ring);
        }
        break;
    }
    case EMR_RECTANGLE: {
        // The painter keeps a wide outline inside the rectangle.
        const double in = width / 2.0;
        const QRectF box = toOurs.mapRect(QRectF(QPointF(r.rect.left, r.rect.top), QPointF(r.rect.right, r.rect.bottom)))
                               .normalized()
                               .adjusted(in, in, -in, -in);
        lines.push_back(QPolygonF(box));
        break;
    }
    case EMR_ELLIPSE: {
        QPainterPath path;
        path.addEllipse(QRectF(QPointF(r.rect.left, r.rect.top), QPointF(r.rect.right, r.rect.bottom)).normalized());
        for (const QPolygonF &ring : toOurs.map(path).toSubpathPolygons())
            lines.push_back(ring);
        break;
    }
    default:
        return false;
    }
    std::vector<std::vector<QPoint>> dashes, gaps;
    if (!cutIntoDashes(lines, pattern, width, dashes, gaps))
        return false;

    // The figure's fill, without an outline; then the gaps in the text
    // background's colour where it is opaque, and the dashes over them.
    if (closed && state_.brush.style != BS_NULL) {
        state_.pen = Pen{PS_NULL, 0, styled.color};
        pushFlat(r, toOurs);
    }
    auto lay = [&](const std::vector<std::vector<QPoint>> &pieces, Color colour) {
        state_.pen = Pen{PS_SOLID, 1, colour};
        emitState();
        for (const std::vector<QPoint> &piece : pieces) {
            RecordView m;
            m.type = EMR_POLYLINE;
            m.points = piece;
            m.bounds = lastBounds_;
            push(m);
        }
    };
    if (state_.bkMode == OPAQUE)
        lay(gaps, state_.bkColor);
    lay(dashes, styled.color);
    state_.pen = styled;
    return true;
}

void MetafileCanvas::pushFlat(const RecordView &r, const QTransform &toOurs)
{
    auto map = [&](const QPoint &p) {
        const QPointF q = toOurs.map(QPointF(p));
        return QPoint(roundToIntSaturated(q.x()), roundToIntSaturated(q.y()));
    };
    emitState();
    RecordView out = r;
    out.bounds = lastBounds_;
    std::vector<QPoint> points;
    std::vector<int> dx;
    switch (r.type) {
    case EMR_LINETO: {
        RecordView m;
        m.type = EMR_MOVETOEX;
        m.point = map(state_.current);
        push(m);
        out.point = map(r.point);
        break;
    }
    case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYPOLYGON:
        points.reserve(r.points.size());
        for (const QPoint &p : r.points)
            points.push_back(map(p));
        out.points = points;
        break;
    case EMR_ELLIPSE: case EMR_RECTANGLE: case EMR_STRETCHDIBITS: case EMR_ALPHABLEND: {
        const QPoint a = map(QPoint(r.rect.left, r.rect.top));
        const QPoint b = map(QPoint(r.rect.right, r.rect.bottom));
        out.rect = Rect{a.x(), a.y(), b.x(), b.y()};
        break;
    }
    case EMR_EXTTEXTOUTW: {
        out.point = map(r.point);
        const double scale = std::hypot(toOurs.m11(), toOurs.m12());
        if (r.value & kTextGivenAdvances) {
            // Summed before rounding, so that the characters keep their places.
            double at = 0;
            int done = 0;
            for (const int a : r.counts) {
                at += a;
                const int next = roundToIntSaturated(at * scale);
                dx.push_back(next - done);
                done = next;
            }
        } else {
            dx = advances(r.text());
            for (int &a : dx)
                a = roundToIntSaturated(a * scale);
        }
        out.counts = dx;
        if (r.value & (ETO_OPAQUE | ETO_CLIPPED)) {
            const QPoint a = map(QPoint(r.rect.left, r.rect.top));
            const QPoint b = map(QPoint(r.rect.right, r.rect.bottom));
            out.rect = Rect{a.x(), a.y(), b.x(), b.y()};
        }
        break;
    }
    default: break;
    }
    push(out);
}

} // namespace platform::gdi
