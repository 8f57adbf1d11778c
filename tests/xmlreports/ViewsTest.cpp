// Views: frame and fill geometry on the recording canvas, bracket expansion
// of the tag and link texts, the data binding.

#include "ReportTestClasses.h"

#include "platform/Service.h"
#include "platform/gdi/RecordingCanvas.h"
#include "xmlreports/Report.h"
#include "platform/classlib/Streams.h"
#include "xmlreports/Bands.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/Views.h"

#include <gtest/gtest.h>

using namespace xmltest;
using platform::gdi::RecordingCanvas;

namespace {

// Only the lines and figures of a drawing (not its pens and brushes).
QStringList figures(const RecordingCanvas &canvas)
{
    // The log's order is kept, so tests compare the exact sequence of figure calls. Pen and Brush
    // lines are left out, so a change in how pens are set does not alter these lists.
    QStringList list;
    for (const QString &line : canvas.log())
        if (line.startsWith(u"MoveTo") || line.startsWith(u"LineTo") || line.startsWith(u"Rectangle")
            || line.startsWith(u"StretchBlt") || line.startsWith(u"Polygon") || line.startsWith(u"Ellipse"))
            list << line;
    return list;
}

// Returns every logged call that starts with prefix, in log order. An empty list means no such
// call was recorded, which the clear-brush case relies on.
QStringList calls(const RecordingCanvas &canvas, QStringView prefix)
{
    QStringList list;
    for (const QString &line : canvas.log())
        if (line.startsWith(prefix))
            list << line;
    return list;
}

// Each test gets a fresh TestLibrary. The tests that build a TfrxReport pass it to the report's
// constructor.
class Views : public ::testing::Test {
protected:
    TestLibrary lib;
};

} // namespace

TEST_F(Views, DrawLineLaysParallelOnePixelCopies)
{
    // For w = 4, w div 2 is 2, so the offsets run -2 to 1 and the copies sit at y 8, 9, 10 and 11.
    // For w = 3 they run -1 to 1. In the last case dx equals dy, which counts as steep, so the two
    // copies move to x 4 and 5 instead.
    const struct {
        int x, y, x1, y1, w;
        QStringList expected;
    } cases[] = {
        // Mostly horizontal: copies offset down the y axis, -(w div 2) .. w-1-(w div 2).
        {0, 10, 50, 10, 4, {"MoveTo 0,8", "LineTo 50,8", "MoveTo 0,9", "LineTo 50,9", "MoveTo 0,10", "LineTo 50,10",
                            "MoveTo 0,11", "LineTo 50,11"}},
        {0, 10, 50, 10, 3, {"MoveTo 0,9", "LineTo 50,9", "MoveTo 0,10", "LineTo 50,10", "MoveTo 0,11", "LineTo 50,11"}},
        // Width 0 counts as one.
        {0, 10, 50, 10, 0, {"MoveTo 0,10", "LineTo 50,10"}},
        // As steep as wide: copies offset across x.
        {5, 0, 25, 20, 2, {"MoveTo 4,0", "LineTo 24,20", "MoveTo 5,0", "LineTo 25,20"}},
    };
    for (const auto &c : cases) {
        RecordingCanvas canvas;
        TfrxView view;
        // DrawLine takes no canvas, so BeginDraw must come first to supply one. Unit scale and
        // zero offsets let DrawLine's coordinates reach the log unchanged.
        view.BeginDraw(canvas, 1, 1, 0, 0);
        view.DrawLine(c.x, c.y, c.x1, c.y1, c.w);
        // The widths of the four cases all differ, so streaming c.w is enough to name a failing
        // case.
        EXPECT_EQ(figures(canvas), c.expected) << c.w;
    }
}

TEST_F(Views, FrameSidesWidthsAndShadow)
{
    const struct {
        const char *what;
        int typ;
        double width;
        int color;
        bool shadow;
        QStringList expected;
    } cases[] = {
        {"width 1 lengthens the bottom side by one pixel",
         ftLeft | ftRight | ftTop | ftBottom,
         1,
         0,
         false,
         {"MoveTo 10,20", "LineTo 10,60", "MoveTo 110,20", "LineTo 110,60", "MoveTo 10,20", "LineTo 110,20",
          "MoveTo 10,60", "LineTo 111,60"}},
        {"width 2 does not", ftBottom, 2, 0, false, {"MoveTo 10,60", "LineTo 110,60"}},
        {"width 0 draws no side", ftLeft | ftBottom, 0, 0, false, {}},
        {"a transparent frame draws no side", ftLeft | ftBottom, 1, clTransparent, false, {}},
        {"no sides", 0, 1, 0, false, {}},
        // The shadow (width 4) is drawn inside the bounds, even without sides:
        // x1 = 110 - 4, y1 = 60 - 4.
        {"shadow without sides",
         0,
         0,
         0,
         true,
         {"MoveTo 106,24", "LineTo 106,56", "MoveTo 107,24", "LineTo 107,56", "MoveTo 108,24", "LineTo 108,56",
          "MoveTo 109,24", "LineTo 109,56", "MoveTo 14,56", "LineTo 110,56", "MoveTo 14,57", "LineTo 110,57",
          "MoveTo 14,58", "LineTo 110,58", "MoveTo 14,59", "LineTo 110,59"}},
    };
    // Each case builds its own canvas and view, so no frame settings or recorded calls carry over
    // from the previous case.
    for (const auto &c : cases) {
        RecordingCanvas canvas;
        TfrxView view;
        // At unit scale these bounds put the sides at x 10 and 110 and at y 20 and 60, the
        // coordinates the expected lists use.
        view.SetBounds(10, 20, 100, 40);
        // Frame() gives access to the view's frame, whose fields are set in place here before
        // drawing.
        view.Frame()->Typ = c.typ;
        view.Frame()->Width = c.width;
        view.Frame()->Color = c.color;
        view.Frame()->DropShadow = c.shadow;
        // No BeginDraw is called here: Draw receives the canvas, the scales and the offsets
        // itself.
        view.Draw(canvas, 1, 1, 0, 0);
        EXPECT_EQ(figures(canvas), c.expected) << c.what;
    }
}

TEST_F(Views, DashedAndDoubleFrames)
{
    {
        // A dashed side is a one-pixel dashed pen drawn fw times.
        RecordingCanvas canvas;
        TfrxView view;
        view.SetBounds(0, 0, 50, 20);
        view.Frame()->Typ = ftTop;
        view.Frame()->Style = fsDash;
        view.Frame()->Width = 2;
        view.Draw(canvas, 1, 1, 0, 0);
        // With fw 2 the copies lie at offsets -1 and 0 from the top edge, the same rule DrawLine
        // follows for a horizontal line.
        EXPECT_EQ(figures(canvas), (QStringList{"MoveTo 0,-1", "LineTo 50,-1", "MoveTo 0,0", "LineTo 50,0"}));
        // The dashed pen is looked for among all Pen calls rather than at a fixed position, so
        // other pens set during Draw do not matter.
        EXPECT_TRUE(calls(canvas, u"Pen").contains(QStringLiteral("Pen style=1 width=1 color=0x000000")));
    }
    {
        // Double lines fw outside and inside; where the sides meet the
        // outer line grows by fw and the inner one shrinks; the fill colour
        // runs along the edge between them.
        RecordingCanvas canvas;
        TfrxView view;
        view.SetBounds(10, 10, 40, 20);
        view.Frame()->Typ = ftLeft | ftTop;
        view.Frame()->Style = fsDouble;
        view.Frame()->Width = 2;
        // The frame tests that leave Color unset record no StretchBlt. Setting white here is what
        // puts the background fill first in the list.
        view.Color = 0xFFFFFF;
        view.Draw(canvas, 1, 1, 0, 0);
        const QStringList lines = figures(canvas);
        const QStringList expected{// the fill of the background
                                   "StretchBlt (10,10)-(50,30) rop=0xf00021",
                                   // left: outer at x - 2 from y - 2 (the top is framed), inner at x + 2 from y + 2
                                   "MoveTo 8,8", "LineTo 8,30", "MoveTo 12,12", "LineTo 12,30", "MoveTo 10,10",
                                   "LineTo 10,30",
                                   // top
                                   "MoveTo 8,8", "LineTo 50,8", "MoveTo 12,12", "LineTo 50,12", "MoveTo 10,10",
                                   "LineTo 50,10"};
        // The order is checked exactly: the fill comes first, then the whole left side, then the
        // top. Each side is drawn outer, inner, then middle.
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(Views, BackgroundFillAndHatch)
{
    {
        RecordingCanvas canvas;
        TfrxView view;
        view.SetBounds(0, 0, 30, 10);
        view.Color = 0x0000FF;
        view.BrushStyle = platform::classlib::bsCross;
        // The frame colour is set because the hatch pass is drawn in it: the expected Brush line
        // carries 0x00ff00, not the fill's colour.
        view.Frame()->Color = 0x00FF00;
        view.Draw(canvas, 1, 1, 0, 0);
        // The hatch rectangle reaches one pixel past the right and bottom edges (30 to 31, 10 to
        // 11), as the shape rectangles do.
        EXPECT_EQ(figures(canvas), (QStringList{"StretchBlt (0,0)-(30,10) rop=0xf00021", "Rectangle (0,0)-(31,11)"}));
        EXPECT_TRUE(calls(canvas, u"Brush").contains(QStringLiteral("Brush style=2 color=0x00ff00 hatch=4")));
    }
    {
        // A clear brush has no hatch: no second pass (its number less two
        // would name no hatch at all).
        RecordingCanvas canvas;
        TfrxView view;
        view.SetBounds(0, 0, 30, 10);
        view.Color = 0x0000FF;
        view.BrushStyle = platform::classlib::bsClear;
        view.Draw(canvas, 1, 1, 0, 0);
        EXPECT_EQ(figures(canvas), QStringList{"StretchBlt (0,0)-(30,10) rop=0xf00021"});
        // A Brush call with style=2 marks the hatch pass in the first block, so its absence shows
        // that no second pass ran.
        EXPECT_TRUE(calls(canvas, u"Brush style=2").isEmpty());
    }
}

TEST_F(Views, BeginDrawScalesAndShiftsToPixels)
{
    RecordingCanvas canvas;
    TfrxView view;
    view.SetBounds(10.2, 20, 100, 40);
    view.Frame()->Width = 1.5;
    view.BeginDraw(canvas, 2, 1.5, 5, 7);
    const ViewRect &r = view.DrawRect();
    // x1 comes from the scaled right edge: 5 + 2 * 110.2 = 225.4, which rounds to 225. The bottom
    // edge gives 7 + 1.5 * 60 = 97. In both directions dx and dy equal x1 - x and y1 - y.
    EXPECT_EQ(r.x, 25);  // 5 + 2 * 10.2 = 25.4
    EXPECT_EQ(r.y, 37);  // 7 + 1.5 * 20
    EXPECT_EQ(r.x1, 225);
    EXPECT_EQ(r.y1, 97);
    EXPECT_EQ(r.dx, 200);
    EXPECT_EQ(r.dy, 60);
    // 1.5 * 2 = 3 follows the x scale. With the y scale it would be 2.25, which rounds to 2.
    EXPECT_EQ(r.fw, 3);

    // Halves go to the even neighbour, as the system rounds.
    view.SetBounds(0.5, 1.5, 2, 1);
    view.Frame()->Width = 2.5;
    view.BeginDraw(canvas, 1, 1, 0, 0);
    // 0.5 rounds to 0 and 1.5 rounds to 2. The right edge, 0.5 + 2 = 2.5, rounds to 2, and so does
    // fw at 2.5.
    EXPECT_EQ(view.DrawRect().x, 0);
    EXPECT_EQ(view.DrawRect().y, 2);
    EXPECT_EQ(view.DrawRect().x1, 2);
    EXPECT_EQ(view.DrawRect().fw, 2);
}

// A template's frame and shadow widths are not checked when read: absurd
// ones still draw in bounded time, without overflowing the pixel sums.
TEST_F(Views, AbsurdWidthsDrawBoundedLines)
{
    RecordingCanvas canvas;
    TfrxView view;
    // The left edge at 1e15, the top at -1e15 and the width of 1e300 all lie far outside any pixel
    // range an int can hold.
    view.SetBounds(1e15, -1e15, 1e300, 40);
    view.Frame()->Typ = ftLeft | ftTop;
    view.Frame()->Style = fsDash;
    view.Frame()->Width = 1e12;
    view.Frame()->DropShadow = true;
    view.Frame()->ShadowWidth = 1e12;
    view.Draw(canvas, 1, 1, 0, 0);
    const QStringList lines = calls(canvas, u"LineTo");
    EXPECT_GT(lines.size(), 0);
    // The test asks only that some lines are drawn and that their count stays at or under 4 *
    // 32767. It does not check their positions.
    EXPECT_LE(lines.size(), 4 * 32767);
}

TEST_F(Views, TagAndLinkExpandOverAPrintAndComeBack)
{
    TfrxReport report(lib);
    auto *view = new TfrxView(&report);
    view->SetTagStr(QStringLiteral("id=[1+1]"));
    view->SetURL(QStringLiteral("http://x/[2*3]/['a]'+'b']?open ["));
    // The expanded texts show only after both PrePrint and FetchData have run. Both the tag and
    // the link are expanded in the same pass.
    view->PrePrint();
    view->FetchData();
    // [1+1] is replaced by its value, and the text around the brackets is kept as it was.
    EXPECT_EQ(view->TagStr(), QStringLiteral("id=2"));
    // A bracket inside a quoted string does not close; an unterminated one
    // stays.
    EXPECT_EQ(view->URL(), QStringLiteral("http://x/6/a]b?open ["));
    // PostPrint brings back the template texts exactly, brackets included, so a later print
    // expands them again.
    view->PostPrint();
    EXPECT_EQ(view->TagStr(), QStringLiteral("id=[1+1]"));
    EXPECT_EQ(view->URL(), QStringLiteral("http://x/[2*3]/['a]'+'b']?open ["));
}

TEST_F(Views, DataSetLinkFollowsNameAndFreeing)
{
    TfrxReport report(lib);
    auto *set = new TfrxUserDataSet(&report);
    set->SetUserName(QStringLiteral("Orders"));
    report.DataSets().Add()->SetDataSet(set);
    auto *view = new TfrxView(&report);
    // The name is given in lower case, yet the set registered as Orders is found, so the lookup
    // ignores case.
    view->SetDataSetName(QStringLiteral("orders"));
    EXPECT_EQ(view->DataSet(), set);
    // While the set is linked, DataSetName reports the set's own spelling rather than the text
    // passed in.
    EXPECT_EQ(view->DataSetName(), QStringLiteral("Orders"));
    EXPECT_FALSE(view->IsDataField());
    view->DataField = QStringLiteral("Total");
    // IsDataField needs both a linked set and a non-empty DataField. Either one alone gives false.
    EXPECT_TRUE(view->IsDataField());
    // Freeing the set clears the view's link without any call on the view. DataSetName then falls
    // back to the name that was typed.
    delete set;
    EXPECT_EQ(view->DataSet(), nullptr);
    EXPECT_FALSE(view->IsDataField());
    EXPECT_EQ(view->DataSetName(), QStringLiteral("orders"));

    // Holders freed while linked let the set go: freeing it later reaches
    // only those still there.
    auto *rows = new TfrxUserDataSet(&report);
    rows->SetUserName(QStringLiteral("Rows"));
    report.DataSets().Add()->SetDataSet(rows);
    auto *page = new TfrxReportPage(&report);
    auto *band = new TfrxMasterData(page);
    auto *memo = new TfrxMemoView(band);
    auto *kept = new TfrxView(page);
    // The report, the page, the band, the memo and the plain view all name the same set, so every
    // kind of holder links to it.
    report.SetDataSetName(QStringLiteral("Rows"));
    page->SetDataSetName(QStringLiteral("Rows"));
    band->SetDataSetName(QStringLiteral("Rows"));
    memo->SetDataSetName(QStringLiteral("Rows"));
    kept->SetDataSetName(QStringLiteral("Rows"));
    EXPECT_EQ(memo->DataSet(), rows);
    EXPECT_EQ(band->DataSet(), rows);
    delete band; // and the memo on it
    // The set is freed only after the band and its memo are gone, so it must not reach those two
    // freed holders.
    delete rows;
    EXPECT_EQ(kept->DataSet(), nullptr);
    EXPECT_EQ(page->DataSet(), nullptr);
    EXPECT_EQ(report.DataSet(), nullptr);
    // The surviving view keeps its typed name after losing the link, as in the first half of the
    // test.
    EXPECT_EQ(kept->DataSetName(), QStringLiteral("Rows"));
}

TEST_F(Views, DifferenceTextWritesWhatDiffers)
{
    TfrxView view, reference;
    view.BrushStyle = platform::classlib::bsCross;
    view.Color = 255;
    view.Frame()->Typ = ftLeft;
    view.Printable = false;
    view.SetTagStr(QStringLiteral("a<\"b\">"));
    // Only properties that differ from the default reference view are written. Each attribute is
    // preceded by a space.
    const QString text = view.DifferenceText(&reference);
    // bsCross is written as 6, false as 0 and ftLeft as 1. In the tag, <, " and > become numeric
    // entities.
    EXPECT_TRUE(text.contains(QStringLiteral(" BrushStyle=\"6\" Color=\"255\" Frame.Typ=\"1\" Printable=\"0\" "
                                             "TagStr=\"a&#60;&#34;b&#34;&#62;\"")))
        << text.toStdString();
    // Align is the same on both views, so no attribute for it appears.
    EXPECT_FALSE(text.contains(u"Align"));
}

TEST_F(Views, ShapesAndTheirCorners)
{
    const struct {
        TfrxShapeKind shape;
        int curve;
        QString figure;
    } cases[] = {
        {skRectangle, 0, "Rectangle (0,0)-(101,41)"},
        {skEllipse, 0, "Ellipse (0,0)-(101,41)"},
        {skTriangle, 0, "Polygon (100,40) (0,40) (50,0) (100,40)"},
        {skDiamond, 0, "Polygon (50,0) (100,20) (50,40) (0,20) (50,0)"},
        {skDiagonal1, 0, "MoveTo 0,40"},
        {skDiagonal2, 0, "MoveTo 0,0"},
    };
    for (const auto &c : cases) {
        RecordingCanvas canvas;
        // A null parent makes a standalone shape. The kind passed to the constructor chooses what
        // Draw outlines.
        TfrxShapeView shape(nullptr, c.shape);
        shape.SetBounds(0, 0, 100, 40);
        shape.Draw(canvas, 1, 1, 0, 0);
        const QStringList drawn = figures(canvas);
        // The ASSERT stops a case before drawn.first() can be taken from an empty list.
        ASSERT_FALSE(drawn.isEmpty()) << c.shape;
        // Only the first figure is compared. For the diagonals that is the MoveTo at the line's
        // starting corner.
        EXPECT_EQ(drawn.first(), c.figure) << c.shape;
    }
    // Rounded corners: a quarter of the shorter side without a curve (40 div
    // 4 = 10), else the curve times ten at the scale. The outline's first
    // point lies on the right side, half a corner below the top.
    const struct {
        int curve;
        double scale;
        QString first;
    } corners[] = {{0, 1, "(100,5)"}, {1, 1, "(100,5)"}, {2, 1, "(100,10)"}, {1, 2, "(200,10)"}};
    // With curve 2 the corner is 2 * 10 = 20, so the first point lies 10 below the top. At scale 2
    // the box is 200 wide and the corner 20 again, which gives (200,10).
    for (const auto &c : corners) {
        RecordingCanvas canvas;
        TfrxShapeView shape(nullptr, skRoundRectangle);
        shape.Curve = c.curve;
        shape.SetBounds(0, 0, 100, 40);
        shape.Draw(canvas, c.scale, c.scale, 0, 0);
        const QStringList drawn = calls(canvas, u"Polygon");
        // A rounded rectangle is expected as exactly one Polygon call.
        ASSERT_EQ(drawn.size(), 1);
        EXPECT_TRUE(drawn.first().startsWith(QStringLiteral("Polygon ") + c.first)) << drawn.first().toStdString();
    }
}

TEST_F(Views, HatchedShapesDrawTwice)
{
    RecordingCanvas canvas;
    TfrxShapeView shape;
    shape.SetBounds(0, 0, 20, 20);
    shape.Color = 0xFFFFFF;
    shape.BrushStyle = platform::classlib::bsBDiagonal;
    shape.Frame()->Color = 0xFF;
    shape.Draw(canvas, 1, 1, 0, 0);
    // The same rectangle is drawn twice: once with the solid fill and once with the hatch on top.
    EXPECT_EQ(figures(canvas), (QStringList{"Rectangle (0,0)-(21,21)", "Rectangle (0,0)-(21,21)"}));
    EXPECT_EQ(calls(canvas, u"Brush"),
              (QStringList{"Brush style=0 color=0xffffff hatch=0", "Brush style=2 color=0x0000ff hatch=3"}));
}

TEST_F(Views, StraightLinesTurnByTheirLongerSide)
{
    const struct {
        double w, h;
        int typ;
        double width, height;
    } cases[] = {
        {50, 50, ftLeft, 0, 50}, // as tall as wide: vertical
        {10, 50, ftLeft, 0, 50},
        {50, 10, ftTop, 50, 0},
    };
    for (const auto &c : cases) {
        RecordingCanvas canvas;
        TfrxLineView line;
        line.SetBounds(5, 5, c.w, c.h);
        // Draw itself rewrites the frame type and zeroes the shorter side. The checks that follow
        // read the view after drawing.
        line.Draw(canvas, 1, 1, 0, 0);
        EXPECT_EQ(line.Frame()->Typ, c.typ);
        EXPECT_EQ(line.Width(), c.width);
        EXPECT_EQ(line.Height(), c.height);
    }
    {
        // A diagonal keeps its box and runs corner to corner with a
        // one-pixel pen, fw copies.
        RecordingCanvas canvas;
        // The second constructor argument makes the line diagonal, which the next check confirms.
        TfrxLineView line(nullptr, 1);
        EXPECT_TRUE(line.Diagonal);
        line.SetBounds(0, 0, 100, 20);
        line.Frame()->Width = 2;
        line.Frame()->Style = fsDouble;
        line.Draw(canvas, 1, 1, 0, 0);
        // The line is wider than tall, so the fw 2 copies move down by -1 and 0. The first runs
        // (0,-1) to (100,19).
        EXPECT_EQ(figures(canvas), (QStringList{"MoveTo 0,-1", "LineTo 100,19", "MoveTo 0,0", "LineTo 100,20"}));
        // Only one Pen call is logged, a solid one-pixel pen, even though the style is fsDouble.
        EXPECT_EQ(calls(canvas, u"Pen"), QStringList{"Pen style=0 width=1 color=0x000000"});
        // Unlike a straight line, the diagonal keeps its height of 20 after drawing.
        EXPECT_EQ(line.Height(), 20);
    }
}

namespace {

// A 4 × 2 bitmap as a BMP file.
QByteArray smallBitmap(int width, int height)
{
    // The image is filled red so every pixel is set. The bytes returned are the TBitmap's, which
    // LoadFromBytes and LoadPictureFromBlob read back as a bitmap.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    platform::classlib::TBitmap bitmap;
    bitmap.SetImage(image);
    return bitmap.Bytes();
}

} // namespace

TEST_F(Views, PictureRectanglesKeepAspectAndCentre)
{
    const struct {
        bool stretched, keep, center;
        double scale;
        platform::gdi::Rect expected;
    } cases[] = {
        // 200 × 50 box, 40 × 20 picture: kx 5, ky 2.5; the height rules.
        {true, true, false, 1, {0, 0, 100, 50}},
        {true, true, true, 1, {50, 0, 150, 50}},
        {true, false, false, 1, {0, 0, 200, 50}},
        {false, false, false, 1, {0, 0, 40, 20}},
        {false, false, true, 1, {80, 15, 120, 35}},
        {false, true, true, 2, {160, 30, 240, 70}}, // 400 × 100 pixels, 80 × 40 picture
    };
    // A 40 × 20 bitmap is loaded once, and each case gives it to its own picture view.
    platform::classlib::TBitmap bitmap;
    bitmap.LoadFromBytes(smallBitmap(40, 20));
    for (const auto &c : cases) {
        RecordingCanvas canvas;
        TfrxPictureView view;
        view.Picture()->SetGraphic(&bitmap);
        view.SetBounds(0, 0, 200, 50);
        view.Stretched = c.stretched;
        view.KeepAspectRatio = c.keep;
        view.Center = c.center;
        // BeginDraw alone computes PictureRect: no Draw call is made.
        view.BeginDraw(canvas, c.scale, c.scale, 0, 0);
        // Stretched and kept in aspect: min(5, 2.5) = 2.5 gives 100 × 50, and centring puts it at
        // 50..150. Unstretched and centred: (200 - 40) / 2 = 80 and (50 - 20) / 2 = 15.
        EXPECT_EQ(view.PictureRect(), c.expected) << c.stretched << c.keep << c.center << c.scale;
    }
    // A tall box: the width rules.
    RecordingCanvas canvas;
    TfrxPictureView view;
    view.Picture()->SetGraphic(&bitmap);
    view.SetBounds(0, 0, 40, 100);
    view.Center = true;
    view.BeginDraw(canvas, 1, 1, 0, 0);
    // A 40 × 20 picture centred in a 40 × 100 box leaves 80 spare rows, 40 above and 40 below.
    EXPECT_EQ(view.PictureRect(), (platform::gdi::Rect{0, 40, 40, 60}));
}

TEST_F(Views, DatabasePicturesByTheirFirstBytes)
{
    using namespace platform::classlib;
    const QByteArray bmp = smallBitmap(3, 2);
    // The blob is built from a four-byte prefix, then the size as four bytes with the low byte
    // first, then the body. The size check decides whether the body is read from offset 8 or from
    // 0.
    auto wrapped = [](const QByteArray &body, quint32 size) {
        QByteArray b("\x01\x00\x00\x01", 4);
        for (int i = 0; i < 4; ++i)
            b += char((size >> (8 * i)) & 0xFF);
        return b + body;
    };
    // The blob is 100 bytes with a first byte of 1 and the text " EMF" at offset 40. Cut to 99
    // bytes, it is expected to be tried as an icon instead.
    QByteArray emfHeader(100, '\0');
    emfHeader[0] = 1;
    emfHeader.replace(40, 4, " EMF");
    QByteArray shortEmf = emfHeader.left(99);
    const struct {
        const char *what;
        QByteArray blob;
        const char *kind; // null: cleared, "!" an error of the graphic
    } cases[] = {
        {"bitmap", bmp, "TBitmap"},
        {"bitmap in a wrapper whose size matches", wrapped(bmp, quint32(bmp.size())), "TBitmap"},
        // Read from 0, its word at 2 (256) names no icon either.
        {"a wrapper with another size is read from 0", wrapped(bmp, 7), nullptr},
        {"JPEG signature", QByteArray("\xFF\xD8\xFF\xE0", 4), "TJPEGImage!"},
        {"placeable metafile key", QByteArray("\xD7\xCD\xC6\x9A\0\0\0\0", 8), "TMetafile!"},
        {"enhanced metafile signature at 40", emfHeader, "TMetafile!"},
        {"99 bytes are too few for it", shortEmf, "TIcon!"},
        {"unknown", QByteArray("\x05\x06\x07\x08\x09\x0A\x0B", 7), nullptr},
        {"too short for an icon", QByteArray("\x00\x00\x01\x00\x01", 5), nullptr},
    };
    for (const auto &c : cases) {
        TPicture picture;
        // Each picture starts out holding a bitmap, so a cleared result is told apart from one
        // that was never touched.
        picture.LoadFromBytes(bmp);
        const QString kind = c.kind ? QString::fromLatin1(c.kind) : QString();
        // A trailing '!' marks a case that must throw ClassError. The class name before it is not
        // compared.
        if (kind.endsWith(u'!')) {
            // A known format that does not load raises the graphic's error
            // and leaves the picture as it was.
            EXPECT_THROW(TfrxPictureView::LoadPictureFromBlob(picture, c.blob), ClassError) << c.what;
            continue;
        }
        TfrxPictureView::LoadPictureFromBlob(picture, c.blob);
        // A null kind expects the graphic to be cleared, not kept.
        if (!c.kind)
            EXPECT_EQ(picture.Graphic(), nullptr) << c.what;
        else
            EXPECT_EQ(picture.Graphic()->className(), kind) << c.what;
    }
}

TEST_F(Views, PictureDifferenceTextCarriesAChangedPicture)
{
    TfrxPictureView view, reference;
    // Two untouched picture views differ in nothing, and the text is a lone space.
    EXPECT_EQ(view.DifferenceText(&reference), QStringLiteral(" "));
    view.Picture()->LoadFromBytes(smallBitmap(2, 2));
    const QString text = view.DifferenceText(&reference);
    // A loaded picture adds a Picture.PropData attribute at the very start of the text, holding
    // hex digits and closed by a quote and a space.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Picture.PropData=\"04446174610A"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\" ")));
}

TEST_F(Views, SubreportLinksItsPageBothWays)
{
    TfrxReport report(lib);
    auto *page = new TfrxReportPage(&report);
    auto *sub = new TfrxReportPage(&report);
    auto *view = new TfrxSubreport(page);
    // Setting the page on the view also sets the page's SubReport back to the view.
    view->SetLinkedPage(sub);
    EXPECT_EQ(sub->SubReport(), view);
    delete view;
    // Deleting the view clears the page's back link, so the page can be linked again.
    EXPECT_EQ(sub->SubReport(), nullptr);
    auto *again = new TfrxSubreport(page);
    again->SetLinkedPage(sub);
    // A second subreport naming the same page (a damaged file): the page is
    // the newer one's, and both forget it when it goes.
    auto *second = new TfrxSubreport(page);
    second->SetLinkedPage(sub);
    // The page points to the newer subreport, while the older one still holds the page.
    EXPECT_EQ(sub->SubReport(), second);
    delete sub;
    // Freeing the page clears the LinkedPage of both subreports, not only the one it points back
    // to.
    EXPECT_EQ(again->LinkedPage(), nullptr);
    EXPECT_EQ(second->LinkedPage(), nullptr);
}

TEST_F(Views, ViewsGoThroughTheTemplateForm)
{
    TfrxReport report(lib);
    auto *page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto *band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 20, 700, 40);
    auto *shape = new TfrxShapeView(band);
    shape->SetName(QStringLiteral("Shape1"));
    shape->Shape = skDiamond;
    shape->Curve = 3;
    shape->BrushStyle = platform::classlib::bsCross;
    shape->Frame()->Typ = ftLeft | ftBottom;
    shape->Frame()->Style = fsDouble;
    shape->SetTagStr(QStringLiteral("<[1]>"));
    auto *line = new TfrxLineView(band);
    line->SetName(QStringLiteral("Line1"));
    line->Diagonal = true;
    line->Align = baRight;
    line->StretchMode = smMaxHeight;
    auto *picture = new TfrxPictureView(band);
    picture->SetName(QStringLiteral("Picture1"));
    picture->Picture()->LoadFromBytes(smallBitmap(3, 3));
    picture->KeepAspectRatio = false;
    picture->Center = true;
    picture->SetBounds(1, 2, 30, 40);
    auto *second = new TfrxReportPage(&report);
    second->SetName(QStringLiteral("Page2"));
    auto *sub = new TfrxSubreport(band);
    sub->SetName(QStringLiteral("Subreport1"));
    sub->SetLinkedPage(second);
    sub->PrintOnParent = true;

    TfrxReport copy(lib);
    // reloadReport returns the saved text and fills copy from it. The checks below read both the
    // text and the copy.
    const QByteArray text = reloadReport(report, copy);
    EXPECT_TRUE(text.contains("<TfrxShapeView Name=\"Shape1\"")) << text.constData();
    EXPECT_TRUE(text.contains("Page=\"Page2\"")) << text.constData();
    // Loading must report no errors. If it does, they are joined one per line in the failure
    // message.
    EXPECT_TRUE(copy.Errors().isEmpty()) << copy.Errors().join(u'\n').toStdString();
    // Each object is found by name in the copy. The dynamic_cast checks that its class survived
    // the round trip.
    auto *s = dynamic_cast<TfrxShapeView *>(copy.FindObject(QStringLiteral("Shape1")));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Shape, skDiamond);
    EXPECT_EQ(s->Curve, 3);
    EXPECT_EQ(s->BrushStyle, platform::classlib::bsCross);
    EXPECT_EQ(s->Frame()->Typ, ftLeft | ftBottom);
    EXPECT_EQ(s->Frame()->Style, fsDouble);
    EXPECT_EQ(s->TagStr(), QStringLiteral("<[1]>"));
    auto *l = dynamic_cast<TfrxLineView *>(copy.FindObject(QStringLiteral("Line1")));
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->Diagonal);
    EXPECT_EQ(l->Align, baRight);
    EXPECT_EQ(l->StretchMode, smMaxHeight);
    auto *p = dynamic_cast<TfrxPictureView *>(copy.FindObject(QStringLiteral("Picture1")));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->Picture()->Graphic(), nullptr);
    EXPECT_EQ(p->Picture()->Width(), 3);
    EXPECT_FALSE(p->KeepAspectRatio);
    EXPECT_TRUE(p->Center);
    EXPECT_EQ(p->Left(), 1);
    // Left and Height match the bounds set before saving, so the picture's geometry is written and
    // read back.
    EXPECT_EQ(p->Height(), 40);
    auto *sr = dynamic_cast<TfrxSubreport *>(copy.FindObject(QStringLiteral("Subreport1")));
    ASSERT_NE(sr, nullptr);
    ASSERT_NE(sr->LinkedPage(), nullptr);
    EXPECT_EQ(sr->LinkedPage()->Name(), QStringLiteral("Page2"));
    // The link is rebuilt in both directions after loading: the loaded page points back to the
    // loaded subreport.
    EXPECT_EQ(sr->LinkedPage()->SubReport(), sr);
    EXPECT_TRUE(sr->PrintOnParent);
}
