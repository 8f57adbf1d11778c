// The map control as a widget: fitting to its parent, the snapshot into the
// back buffer, showing its bitmap, the cursor and the mouse.

#include "MapTestSupport.h"

#include "mapengine/ui/MapVyk.h"
#include "mapengine/ScreenCursors.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace maptest;

namespace {

// A map picture of 100 × 80 pixels: red, with a blue square at 10..30.
Metafile redPicture()
{
    // The picture is 100 × 80 pixels and 2500 × 2000 HIMETRIC units, so one pixel is 25 units; the
    // blue square at 250..750 lands on pixels 250/25 = 10 to 750/25 = 30.
    Metafile m(pinnedMetrics());
    m.setSizeInPixels(100, 80);
    MetafileCanvas c(m);
    // HIMETRIC's y axis points up, so rectangles below the origin need negative y values.
    c.setMapMode(MM_HIMETRIC);
    // With a null pen the rectangles have no outline, so every pixel inside them is exactly the
    // brush colour.
    c.setPen(Pen{PS_NULL, 0, 0});
    c.setBrush(Brush{BS_SOLID, rgb(255, 0, 0), 0});
    c.rectangle(Rect{0, 0, 2500, -2000});
    c.setBrush(Brush{BS_SOLID, rgb(0, 0, 255), 0});
    c.rectangle(Rect{250, -250, 750, -750});
    c.finish();
    return m;
}

} // namespace

TEST(MapVyk, FitToParentSizesAndDrawsThePicture)
{
    // Pinning the screen metrics for the whole test keeps the unit-to-pixel ratio fixed, and the
    // sizes checked below rely on that.
    platform::ScopedService<ScreenMetrics> pin(pinnedMetrics());
    QWidget parent;
    parent.resize(300, 200);
    TMapVyk map(&parent);
    map.MapPicture() = redPicture();
    // The control takes its parent's 300 × 200 size, and its bitmap is redrawn at that size.
    map.FitToParent();
    EXPECT_EQ(map.size(), QSize(300, 200));
    EXPECT_EQ(map.ClientWidth(), 300);
    EXPECT_EQ(map.ClientHeight(), 200);
    EXPECT_EQ(map.PictureBitmap().width(), 300);
    EXPECT_EQ(map.PictureBitmap().height(), 200);
    // The picture at (0, 0) in its own size; the rest white.
    EXPECT_EQ(map.PictureBitmap().pixel(50, 50), rgb(255, 0, 0));
    // The point (20, 20) lies inside the blue square's pixels 10..30.
    EXPECT_EQ(map.PictureBitmap().pixel(20, 20), rgb(0, 0, 255));
    // x = 150 is past the picture's 100-pixel width, so the test expects white there.
    EXPECT_EQ(map.PictureBitmap().pixel(150, 50), rgb(255, 255, 255));
    // ResetPicture then measures the new size.
    map.ResetPicture();
    // The new size measured at 25 units a pixel: 300 × 25 = 7500 and 200 × 25 = 5000.
    EXPECT_EQ(map.View().PictureWidth, 7500);
    EXPECT_EQ(map.View().PictureHeight, 5000);

    // The widget shows its bitmap as it is, drawing going on.
    map.ControlCanvas().setPen(Pen{PS_NULL, 0, 0});
    // Drawing on the control canvas goes straight into the picture bitmap, and the grab below
    // shows it without the picture being redrawn.
    map.ControlCanvas().setBrush(Brush{BS_SOLID, rgb(0, 200, 0), 0});
    map.ControlCanvas().rectangle(Rect{200, 100, 250, 150});
    // fromPixel turns the grabbed QRgb into the engine's colour so it compares with rgb().
    const QImage shown = map.grab().toImage();
    EXPECT_EQ(fromPixel(shown.pixel(50, 50)), rgb(255, 0, 0));
    EXPECT_EQ(fromPixel(shown.pixel(220, 120)), rgb(0, 200, 0));
}

TEST(MapVyk, SnapshotCopiesTheBitmapAndStoresTheView)
{
    platform::ScopedService<ScreenMetrics> pin(pinnedMetrics());
    QWidget parent;
    parent.resize(120, 90);
    TMapVyk map(&parent);
    map.MapPicture() = redPicture();
    // The back buffer is larger than the 120 × 90 control, so (500, 500) lies outside the copied
    // area and stays white.
    map.BackBuffer().setSize(1000, 800);   // the screen's size
    map.FitToParent();
    map.ResetPicture();
    map.SnapshotView();
    EXPECT_EQ(map.BackBuffer().pixel(50, 50), rgb(255, 0, 0));
    EXPECT_EQ(map.BackBuffer().pixel(20, 20), rgb(0, 0, 255));
    EXPECT_EQ(map.BackBuffer().pixel(500, 500), rgb(255, 255, 255));
    // The first snapshot stores one view entry and moves Pos to 1.
    EXPECT_EQ(map.ZoomRing().Pos, 1);
    EXPECT_EQ(map.ZoomRing().Entries[0], (TZoomEntry{200, 1000, 1000}));
    // An overlay on the control is wiped by copying the back buffer back.
    map.ControlCanvas().setRop2(R2_XORPEN);
    map.ControlCanvas().setPen(Pen{PS_SOLID, 5, rgb(255, 255, 255)});
    map.ControlCanvas().moveTo(0, 50);
    map.ControlCanvas().lineTo(100, 50);
    EXPECT_EQ(map.PictureBitmap().pixel(50, 50), rgb(0, 255, 255));
    // Copying the control's 120 × 90 area back from the back buffer removes the XOR line.
    map.PictureBitmap().blockCopy(0, 0, map.BackBuffer(), QRect(0, 0, 120, 90));
    EXPECT_EQ(map.PictureBitmap().pixel(50, 50), rgb(255, 0, 0));
    // The same view is stored only once.
    map.SnapshotView();
    // Snapshotting an unchanged view leaves Pos at 1.
    EXPECT_EQ(map.ZoomRing().Pos, 1);
}

TEST(MapVyk, CursorAndMouse)
{
    QWidget parent;
    TMapVyk map(&parent);
    // Negative codes choose the built-in shapes tested here: -3 gives a cross and -21 a pointing
    // hand.
    TMapVyk::SetCursorNow(&map, -3);
    EXPECT_EQ(map.cursor().shape(), Qt::CrossCursor);
    TMapVyk::SetCursorNow(&map, -21);
    EXPECT_EQ(map.cursor().shape(), Qt::PointingHandCursor);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::black);
    // Code 5 is registered as a bitmap cursor, and SetCursorNow must keep its hot spot.
    mapengine::setScreenCursor(5, QCursor(pixmap, 3, 4));
    TMapVyk::SetCursorNow(&map, 5);
    EXPECT_EQ(map.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(map.cursor().hotSpot(), QPoint(3, 4));

    // The resize keeps the press points inside the widget.
    map.resize(100, 100);
    QSignalSpy down(&map, &TMapVyk::MouseDown);
    QSignalSpy up(&map, &TMapVyk::MouseUp);
    QSignalSpy dbl(&map, &TMapVyk::DblClick);
    QTest::mousePress(&map, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::ShiftModifier, QPoint(11, 21));
    QTest::mouseDClick(&map, Qt::RightButton, Qt::NoModifier, QPoint(5, 6));
    // At least two presses are expected: the left one and the one that comes with the right double
    // click.
    ASSERT_GE(down.count(), 2);
    // Signal arguments are button, shift state, x, y, so indices 2 and 3 hold the position.
    EXPECT_EQ(down.at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    EXPECT_EQ(down.at(0).at(2).toInt(), 10);
    EXPECT_EQ(down.at(0).at(3).toInt(), 20);
    EXPECT_EQ(up.at(0).at(2).toInt(), 11);
    EXPECT_EQ(dbl.count(), 1);
    // The last press comes from the right double click.
    EXPECT_EQ(down.last().at(0).value<Qt::MouseButton>(), Qt::RightButton);
}

// A double click reaches the handlers as press, release, double click, a
// press with the double-click mark and a release with it; the shift state
// holds the keys and the buttons down.
TEST(MapVyk, MouseEventsCarryButtonsAndTheDoubleClickMark)
{
    QWidget parent;
    TMapVyk map(&parent);
    map.resize(100, 100);
    QStringList events;
    // The lambda turns a shift state into letters so the whole event sequence compares as one
    // string list.
    auto state = [](TShiftState s) {
        QString t;
        const std::pair<unsigned, const char *> flags[] = {{ssShift, "S"}, {ssAlt, "A"},  {ssCtrl, "C"},
                                                           {ssLeft, "l"},  {ssRight, "r"}, {ssMiddle, "m"},
                                                           {ssDouble, "2"}};
        for (const auto &[flag, name] : flags)
            if (s.has(flag))
                t += QLatin1String(name);
        return t;
    };
    QObject::connect(&map, &TMapVyk::MouseDown, [&](Qt::MouseButton, TShiftState s, int x, int) {
        events << QStringLiteral("down %1 %2").arg(state(s)).arg(x);
    });
    QObject::connect(&map, &TMapVyk::MouseMove,
                     [&](TShiftState s, int, int) { events << QStringLiteral("move %1").arg(state(s)); });
    QObject::connect(&map, &TMapVyk::MouseUp,
                     [&](Qt::MouseButton, TShiftState s, int, int) { events << QStringLiteral("up %1").arg(state(s)); });
    QObject::connect(&map, &TMapVyk::DblClick, [&] { events << QStringLiteral("dbl"); });
    auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers keys) {
        QMouseEvent e(type, QPointF(7, 8), QPointF(map.mapToGlobal(QPoint(7, 8))), button, held, keys);
        // sendEvent delivers the event synchronously, so the event list is complete when send
        // returns.
        QApplication::sendEvent(&map, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    // A move with left and right held and Shift+Alt pressed must read "SAlr".
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {});
    // This single event yields "dbl" and then a press marked "2"; the release after it still
    // carries the mark, and the middle click shows it cleared.
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {});
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {});
    send(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, {});
    send(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, {});
    EXPECT_EQ(events, QStringList({"down Cl 7", "move SAlr", "up ", "dbl", "down l2 7", "up 2", "down m 7", "up "}));
}

// The control lays out the text objects the data core reads.
TEST(MapVyk, LaysOutTextObjectsForTheDataCore)
{
    platform::ScopedService<ScreenMetrics> pin(pinnedMetrics());
    TMapVyk map;
    // With no parent the size is set directly rather than fitted.
    map.SetClientSize(800, 400);
    map.ResetPicture();
    MapControlCore &services = map;
    EXPECT_EQ(services.CurrentScaleDenominator(), 500);
    TTextRecord r;
    MapControlCore::InitTextRecord(r);
    r.Kind = okText;
    r.Text = QStringLiteral("Участок");
    r.FontName = QStringLiteral("Arial");
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // At the anchor (1000, 1000) the box must straddle x = 1000, have its top y1 at the anchor
    // within 0.125, and reach more than one unit below it.
    services.LayoutTextObject(r, 1000, 1000, x0, y0, x1, y1);
    EXPECT_LT(x0, 1000);
    EXPECT_GT(x1, 1000);
    EXPECT_NEAR(y1, 1000, 0.125);
    EXPECT_LT(y0, 1000 - 1);
}
