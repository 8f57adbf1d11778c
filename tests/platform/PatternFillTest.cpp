// A pattern fill kept as one record: it must write, play, log and draw as
// the same figures drawn one at a time with their pens, brushes and
// backgrounds (the way fills were drawn before they had a record).

#include "GdiTestSupport.h"

#include "platform/gdi/Metafile.h"
#include "platform/gdi/PainterCanvas.h"
#include "platform/gdi/PatternFill.h"
#include "platform/gdi/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::gdi;
using namespace gditest;

namespace {

PatternStroke stroke(int type, const Pen &pen, const Brush &brush, double x1, double y1, double x2, double y2)
{
    PatternStroke s;
    s.type = type;
    s.pen = pen;
    s.brush = brush;
    // The background a map's brush implies.
    s.bkColor = brush.style == BS_SOLID ? brush.color : (~brush.color & 0xFFFFFFu);
    s.bkMode = brush.style == BS_SOLID ? OPAQUE : TRANSPARENT;
    s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2;
    return s;
}

const Pen kDark{PS_SOLID, 20, rgb(33, 33, 33)};
const Brush kDarkBrush{BS_SOLID, rgb(33, 33, 33), 0};

// A dot of 0.36 mm with a 0.2 mm pen, as the map's dot fills have.
PatternCell dots()
{
    return PatternCell{{stroke(EMR_ELLIPSE, kDark, kDarkBrush, -18.5, -18, 18, 18.5)}};
}

// A dot and a hatched box: two strokes with different pens and brushes.
PatternCell dotsAndBoxes()
{
    return PatternCell{{stroke(EMR_ELLIPSE, kDark, kDarkBrush, -18.5, -18, 18, 18.5),
                        stroke(EMR_RECTANGLE, Pen{PS_SOLID, 1, rgb(200, 0, 0)},
                               Brush{BS_HATCHED, rgb(0, 0, 200), HS_CROSS}, 40, -30, 90.5, 30)}};
}

// Two strokes of one pen and brush (nothing to set between them) and a
// rectangle without a pen or a brush.
PatternCell sharedPen()
{
    return PatternCell{{stroke(EMR_ELLIPSE, kDark, kDarkBrush, -10, -10, 10, 10),
                        stroke(EMR_RECTANGLE, kDark, kDarkBrush, 30, -10, 50, 10),
                        stroke(EMR_RECTANGLE, Pen{PS_NULL, 0, 0}, Brush{BS_NULL, 0, 0}, 60, -10, 80, 10)}};
}

// Large figures (past what the painter's small-figure cache holds) with a
// pen wider than that too.
PatternCell largeFigures()
{
    return PatternCell{{stroke(EMR_ELLIPSE, Pen{PS_SOLID, 900, rgb(0, 120, 0)}, kDarkBrush, -500, -400, 500, 400.5)}};
}

struct Copies {
    std::vector<QPoint> origins;
    std::vector<int> strokes;
};

// Copies on a grid of 2 mm at odd offsets (every pixel fraction comes), of
// each stroke of the cell in turn; some copies leave strokes out.
Copies grid(const PatternCell &cell, int columns, int rows, QPoint from = QPoint(137, -113), int step = 200)
{
    Copies c;
    const int n = static_cast<int>(cell.strokes.size());
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            for (int k = 0; k < n; ++k) {
                if (n > 1 && (i + j + k) % 5 == 0)
                    continue;
                c.origins.emplace_back(from.x() + i * step + (j % 3), from.y() - j * step - (i % 7));
                if (n > 1)
                    c.strokes.push_back(k);
            }
    return c;
}

// The figures one at a time, each stroke's pen, brush and background set
// where they differ from the canvas's.
void oneByOne(Canvas &c, const PatternCell &cell, const Copies &copies)
{
    for (std::size_t k = 0; k < copies.origins.size(); ++k) {
        const PatternStroke &s = cell.strokes[copies.strokes.empty() ? 0 : static_cast<std::size_t>(copies.strokes[k])];
        if (!(c.pen() == s.pen))
            c.setPen(s.pen);
        if (!(c.brush() == s.brush))
            c.setBrush(s.brush);
        if (c.bkColor() != s.bkColor)
            c.setBkColor(s.bkColor);
        if (c.bkMode() != s.bkMode)
            c.setBkMode(s.bkMode);
        const Rect box = patternRect(s, copies.origins[k]);
        if (s.type == EMR_ELLIPSE)
            c.ellipse(box);
        else
            c.rectangle(box);
    }
}

void asOneRecord(Canvas &c, const PatternCell &cell, const Copies &copies)
{
    c.patternFill(cell, copies.origins, copies.strokes);
}

using Fill = std::function<void(Canvas &, const PatternCell &, const Copies &)>;

// What comes before the fill: nothing, the state of the first stroke
// already in force, or a polygon filled without a pen (which a picture holds
// back in case an outline follows), then a line after it.
struct Setting {
    const char *name;
    std::function<void(Canvas &)> before;
};
const Setting kSettings[] = {
    {"a fresh canvas", [](Canvas &) {}},
    {"the first stroke's state in force",
     [](Canvas &c) {
         c.setPen(kDark);
         c.setBrush(kDarkBrush);
         c.setBkColor(kDarkBrush.color);
         c.setBkMode(OPAQUE);
         c.ellipse(Rect{100, -100, 150, -150});
     }},
    {"a fill held back",
     [](Canvas &c) {
         c.setPen(Pen{PS_NULL, 0, 0});
         c.setBrush(Brush{BS_SOLID, rgb(102, 187, 106), 0});
         c.polygon({QPoint(0, 0), QPoint(3000, 0), QPoint(3000, -2000), QPoint(0, 0)});
     }},
};

struct Pattern {
    const char *name;
    PatternCell cell;
    Copies copies;
};

std::vector<Pattern> patterns()
{
    std::vector<Pattern> out{{"dots", dots(), {}},
                             {"dots and hatched boxes", dotsAndBoxes(), {}},
                             {"strokes sharing a pen", sharedPen(), {}},
                             {"large figures", largeFigures(), {}}};
    for (Pattern &p : out)
        p.copies = p.cell.strokes.front().x2 > 400 ? grid(p.cell, 3, 2, QPoint(600, -500), 1100) : grid(p.cell, 14, 9);
    return out;
}

// A picture of 40 × 30 mm in 0.01 mm, the fill between other drawing.
Metafile pictureWithFill(const Setting &setting, const Pattern &pattern, const Fill &fill)
{
    Metafile m(pinnedMetrics());
    m.setMmSize(4000, 3000);
    MetafileCanvas c(m);
    c.setMapMode(MM_HIMETRIC);
    setting.before(c);
    fill(c, pattern.cell, pattern.copies);
    c.setPen(Pen{PS_SOLID, 1, rgb(0, 0, 255)});
    c.polyline({QPoint(0, -1500), QPoint(4000, -1500)});
    c.finish();
    return m;
}

QImage played(const Metafile &m, bool bands, int w = 160, int h = 120)
{
    QImage img = whiteImage(w, h);
    if (bands) {
        PainterCanvas::playInBands(img, m, Rect{0, 0, w, h}, pinnedMetrics());
    } else {
        PainterCanvas c(img, pinnedMetrics());
        c.drawMetafile(m, Rect{0, 0, w, h});
        c.painter().end();
    }
    return img;
}

} // namespace

// The files of a picture with a pattern record are those of the picture
// drawn a figure at a time, byte for byte; a picture played into another
// one, and a canvas that logs its calls, get the figures' records.
TEST(PatternFill, WritesPlaysAndLogsAsTheFiguresOneByOne)
{
    for (const Setting &setting : kSettings)
        for (const Pattern &pattern : patterns()) {
            SCOPED_TRACE(std::string(setting.name) + ", " + pattern.name);
            const Metafile kept = pictureWithFill(setting, pattern, asOneRecord);
            const Metafile figures = pictureWithFill(setting, pattern, oneByOne);
            int patternRecords = 0;
            for (const RecordView &r : kept.records())
                patternRecords += r.type == REC_PATTERNFILL;
            EXPECT_EQ(patternRecords, 1);
            EXPECT_LT(kept.records().size(), figures.records().size());
            EXPECT_EQ(kept.bounds(), figures.bounds());
            EXPECT_EQ(kept.toEmf(), figures.toEmf());
            EXPECT_EQ(kept.toWmf(), figures.toWmf());

            auto outer = [](const Metafile &inner) {
                Metafile m(pinnedMetrics());
                m.setMmSize(8000, 6000);
                MetafileCanvas c(m);
                c.setMapMode(MM_HIMETRIC);
                c.drawMetafile(inner, Rect{500, -500, 6500, -5000});
                c.finish();
                return m;
            };
            const std::vector<MetaRecord> replayed = recordsOf(outer(kept));
            EXPECT_EQ(replayed, recordsOf(outer(figures)));
            for (const MetaRecord &r : replayed)
                EXPECT_NE(r.type, REC_PATTERNFILL);

            RecordingCanvas log(pinnedMetrics()), figureLog(pinnedMetrics());
            for (RecordingCanvas *c : {&log, &figureLog}) {
                c->setMapMode(MM_HIMETRIC);
                setting.before(*c);
            }
            asOneRecord(log, pattern.cell, pattern.copies);
            oneByOne(figureLog, pattern.cell, pattern.copies);
            EXPECT_EQ(log.calls(), figureLog.calls());
            EXPECT_TRUE(log.state().pen == figureLog.state().pen && log.state().brush == figureLog.state().brush
                        && log.state().bkColor == figureLog.state().bkColor
                        && log.state().bkMode == figureLog.state().bkMode);
        }
}

// Drawn straight on an image, or recorded and played (whole or in bands of
// rows at the same time), a pattern record puts the pixels of its figures
// drawn one at a time: through the painter's small-figure cache, for large
// figures, under a clip of several rectangles and in a mixing pen mode.
TEST(PatternFill, DrawsThePixelsOfTheFiguresOneByOne)
{
    struct Condition {
        const char *name;
        std::function<void(Canvas &)> set;
    };
    const Condition conditions[] = {
        {"no clip", [](Canvas &) {}},
        {"a band", [](Canvas &c) { c.selectClipRegion(QRegion(0, 37, 160, 41)); }},
        {"two rectangles",
         [](Canvas &c) { c.selectClipRegion(QRegion(10, 10, 60, 50) + QRegion(90, 40, 50, 70)); }},
        {"a mixing pen mode", [](Canvas &c) { c.setRop2(R2_XORPEN); }},
    };
    for (const Setting &setting : kSettings)
        for (const Pattern &pattern : patterns())
            for (const Condition &condition : conditions) {
                SCOPED_TRACE(std::string(setting.name) + ", " + pattern.name + ", " + condition.name);
                auto draw = [&](const Fill &fill) {
                    QImage img = whiteImage(160, 120);
                    PainterCanvas c(img, pinnedMetrics());
                    c.setMapMode(MM_HIMETRIC);
                    condition.set(c);
                    setting.before(c);
                    fill(c, pattern.cell, pattern.copies);
                    c.setPen(Pen{PS_SOLID, 1, rgb(0, 0, 255)});
                    c.polyline({QPoint(0, -1500), QPoint(4000, -1500)});
                    c.painter().end();
                    return img;
                };
                const QImage figures = draw(oneByOne);
                EXPECT_EQ(draw(asOneRecord), figures);
                EXPECT_NE(figures, whiteImage(160, 120));
            }
    for (const Setting &setting : kSettings) {
        int n = 0;
        for (const Pattern &pattern : patterns()) {
            SCOPED_TRACE(std::string(setting.name) + ", " + pattern.name + ", played");
            const Metafile figures = pictureWithFill(setting, pattern, oneByOne);
            const Metafile kept = pictureWithFill(setting, pattern, asOneRecord);
            for (bool bands : {false, true})
                EXPECT_EQ(played(kept, bands), played(figures, bands)) << bands;
            keepArtefact(played(kept, true), QStringLiteral("pattern-fill-%1").arg(++n));
        }
    }
}
