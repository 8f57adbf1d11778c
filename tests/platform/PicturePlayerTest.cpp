// A picture played while it is recorded (its pieces handed on to a
// PicturePlayer) puts the pixels of the finished picture played in one
// thread, and the finished picture holds the records of one recorded without
// a player.

#include "GdiTestSupport.h"

#include "platform/gdi/Metafile.h"
#include "platform/gdi/PainterCanvas.h"
#include "platform/gdi/PatternFill.h"
#include "platform/gdi/PicturePlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace gditest;

namespace {

constexpr int kWidth = 300, kHeight = 260;

// Polygons filled and then outlined through the same ring (the recorder and
// the painter both hold such a fill back, across the pieces too), pens and
// brushes that change, lines, dot patterns and texts, over a map mode, saved
// and restored states and a clip; several pieces' worth of records.
void busyMap(Canvas &c)
{
    c.setMapMode(MM_HIMETRIC);
    c.setPen(Pen{PS_SOLID, 15, rgb(255, 255, 255)});
    c.rectangle(Rect{0, 0, 7500, -6500});
    PatternCell dots;
    PatternStroke dot;
    dot.pen = Pen{PS_SOLID, 10, rgb(33, 33, 33)};
    dot.brush = Brush{BS_SOLID, rgb(33, 33, 33), 0};
    dot.x1 = dot.y1 = -18;
    dot.x2 = dot.y2 = 18;
    dots.strokes = {dot};
    for (int i = 0; i < 20000; ++i) {
        const int x = (i * 37) % 7300, y = -((i * 53) % 6300);
        const std::vector<QPoint> ring{{x, y}, {x + 180, y - 20}, {x + 160, y - 170}, {x - 10, y - 150}, {x, y}};
        if (i % 1000 == 0) {
            c.saveDC();
            c.selectClipRegion(QRegion(20 + i % 97, 10, 200, 150 + i % 50));
        }
        c.setPen(Pen{PS_NULL, 0, 0});
        c.setBrush(Brush{BS_SOLID, rgb(i % 256, 187, 106), 0});
        c.polygon(ring);
        c.setPen(Pen{PS_SOLID, i % 3 == 0 ? 0 : 20, rgb(0, 0, i % 200)});
        c.polyline(ring);
        if (i % 7 == 0) {
            std::vector<QPoint> origins;
            for (int k = 0; k < 6; ++k)
                origins.emplace_back(x + 20 * k, y - 40);
            c.patternFill(dots, origins);
        }
        if (i % 500 == 0)
            c.textOut(x, y, QStringLiteral("Участок %1").arg(i));
        if (i % 1000 == 999)
            c.restoreDC(-1);
    }
}

struct Recorded {
    Metafile picture;
    QImage played; // by the player, while recording
};

// Recorded with the drawing given, a player playing it onto a white image
// when asked.
Recorded record(const std::function<void(Canvas &)> &draw, bool withPlayer, const Rect &frame)
{
    Recorded out{Metafile(pinnedMetrics()), whiteImage(kWidth, kHeight)};
    out.picture.setFrame(frame);
    PicturePlayer player(out.played, Rect{0, 0, kWidth, kHeight}, pinnedMetrics());
    {
        MetafileCanvas c(out.picture);
        if (withPlayer) {
            player.start(out.picture);
            c.streamTo(&player);
        }
        draw(c);
        c.finish();
    }
    player.rethrow();
    return out;
}

QImage playedInOneThread(const Metafile &m)
{
    QImage img = whiteImage(kWidth, kHeight);
    PainterCanvas c(img, pinnedMetrics());
    c.drawMetafile(m, Rect{0, 0, kWidth, kHeight});
    c.painter().end();
    return img;
}

} // namespace

TEST(PicturePlayer, PlaysWhileRecordingAsOneThreadPlaysThePicture)
{
    struct Case {
        const char *name;
        std::function<void(Canvas &)> draw;
        Rect frame;
    };
    const Case cases[] = {
        {"pieces of a busy map", busyMap, Rect{0, 0, 7500, 6500}},
        {"one short piece",
         [](Canvas &c) {
             c.setMapMode(MM_HIMETRIC);
             c.setBrush(Brush{BS_SOLID, rgb(200, 0, 0), 0});
             c.ellipse(Rect{1000, -1000, 4000, -3000});
         },
         Rect{0, 0, 7500, 6500}},
        {"nothing drawn", [](Canvas &) {}, Rect{0, 0, 7500, 6500}},
        // No frame: the picture gets that of what was drawn at the finish,
        // and nothing is played while it is recorded.
        {"no frame",
         [](Canvas &c) { c.rectangle(Rect{10, 10, 50, 40}); },
         Rect{0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Recorded plain = record(c.draw, false, c.frame);
        const Recorded live = record(c.draw, true, c.frame);
        const std::vector<MetaRecord> records = recordsOf(live.picture);
        EXPECT_EQ(records, recordsOf(plain.picture));
        EXPECT_EQ(live.picture.frame(), plain.picture.frame());
        EXPECT_EQ(live.picture.bounds(), plain.picture.bounds());
        if (c.frame.width() > 0)
            EXPECT_EQ(live.played, playedInOneThread(plain.picture));
        else
            EXPECT_EQ(live.played, whiteImage(kWidth, kHeight));
    }
    // The busy map spans several pieces and draws.
    const Recorded busy = record(busyMap, true, Rect{0, 0, 7500, 6500});
    EXPECT_GT(busy.picture.records().size(), 3 * MetafileCanvas::kPieceRecords);
    EXPECT_GT(inkCount(busy.played, busy.played.rect()), kWidth * kHeight / 4);
}

// A player never started (the recording failed before it began) waits for
// nothing and draws nothing.
TEST(PicturePlayer, NotStartedDrawsNothing)
{
    QImage img = whiteImage(kWidth, kHeight);
    {
        PicturePlayer player(img, Rect{0, 0, kWidth, kHeight}, pinnedMetrics());
        player.drain();
        player.rethrow();
    }
    EXPECT_EQ(img, whiteImage(kWidth, kHeight));
}
