#pragma once
// A pattern fill as one record: the figures of a pattern cell (ellipses and
// rectangles, each with its pen, brush and text background) copied to many
// origins. A map fills a polygon with hundreds of dots; kept as one record
// they cost a point each instead of a figure record, and a raster canvas
// draws them from the small-figure cache without reading a record per dot.
//
// The record stands for the records a canvas would get for the same drawing
// one figure at a time: before each copy, the pen, the brush, the background
// colour and the background mode of its figure wherever they differ from
// what was set before, then the figure. What was set before the first copy
// is not known to the record: its value carries which of the four were set
// (PatternSets). Targets that do not draw the record themselves (a recorded
// picture played into another one, the call log of tests, printers) get
// those records, and the file writers write them.

#include "platform/gdi/MetaRecord.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <span>
#include <vector>

namespace platform::gdi {

// One figure of a cell: its corners relative to a copy's origin, in logical
// units before rounding. A copy's corner is the origin plus the offset,
// rounded half to even.
struct PatternStroke {
    int type = EMR_ELLIPSE;          // EMR_ELLIPSE or EMR_RECTANGLE
    Pen pen;
    Brush brush;
    Color bkColor = 0;               // as a canvas keeps it (the low 24 bits)
    int bkMode = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const PatternStroke &) const = default;
};

struct PatternCell {
    std::vector<PatternStroke> strokes;
    bool operator==(const PatternCell &) const = default;
};

// What the value of a pattern record says was set before its first copy.
enum PatternSets : int {
    kPatternSetsPen = 1,
    kPatternSetsBrush = 2,
    kPatternSetsBkColor = 4,
    kPatternSetsBkMode = 8,
};

// Which of the four a stroke sets over the state of another (or all, for none).
int patternSetsOver(const PatternStroke &s, const Pen &pen, const Brush &brush, Color bkColor, int bkMode);

// A copy's figure box.
inline Rect patternRect(const PatternStroke &s, const QPoint &origin)
{
    auto corner = [](double v) {
        return static_cast<int>(platform::roundHalfEven(std::clamp(v, -2147483648.0, 2147483647.0)));
    };
    const double ox = origin.x(), oy = origin.y();
    return Rect{corner(ox + s.x1), corner(oy + s.y1), corner(ox + s.x2), corner(oy + s.y2)};
}

// The stroke of copy k of a record (its counts, when there are any, give each
// copy's stroke; else every copy is of the first); null for a number the cell
// does not have.
inline const PatternStroke *patternStrokeOf(const PatternCell &cell, const RecordView &r, std::size_t k)
{
    const std::size_t s = r.counts.empty() ? 0 : static_cast<std::size_t>(r.counts[k]);
    return s < cell.strokes.size() ? &cell.strokes[s] : nullptr;
}
inline const PatternStroke *patternStrokeOf(const RecordView &r, std::size_t k)
{
    return patternStrokeOf(r.pattern(), r, k);
}

// Hands the records a pattern record stands for to `sink`, in order.
template <typename Sink>
void expandPattern(const RecordView &r, Sink &&sink)
{
    const PatternCell &cell = r.pattern();
    const PatternStroke *last = nullptr;
    for (std::size_t k = 0; k < r.points.size(); ++k) {
        const PatternStroke *s = patternStrokeOf(cell, r, k);
        if (!s)
            continue;
        const int sets = last ? patternSetsOver(*s, last->pen, last->brush, last->bkColor, last->bkMode)
                              : static_cast<int>(r.value);
        last = s;
        RecordView m;
        if (sets & kPatternSetsPen) {
            m.type = EMR_CREATEPEN;
            m.pen = s->pen;
            sink(m);
        }
        if (sets & kPatternSetsBrush) {
            m = RecordView{};
            m.type = EMR_CREATEBRUSHINDIRECT;
            m.brush = s->brush;
            sink(m);
        }
        if (sets & kPatternSetsBkColor) {
            m = RecordView{};
            m.type = EMR_SETBKCOLOR;
            m.value = s->bkColor & 0xFFFFFF;
            sink(m);
        }
        if (sets & kPatternSetsBkMode) {
            m = RecordView{};
            m.type = EMR_SETBKMODE;
            m.value = s->bkMode;
            sink(m);
        }
        m = RecordView{};
        m.type = s->type;
        m.rect = patternRect(*s, r.points[k]);
        sink(m);
    }
}

} // namespace platform::gdi
