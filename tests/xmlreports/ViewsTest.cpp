// Views: frame and fill geometry on the recording canvas, bracket expansion
// of the tag and link texts, the data binding.

#include "ReportTestClasses.h"

#include "platform/Service.h"
#include "platform/gdi/RecordingCanvas.h"
#include "xmlreports/Report.h"
#include "xmlreports/Views.h"

#include <gtest/gtest.h>

using namespace xmltest;
using platform::gdi::RecordingCanvas;

namespace {

// Only the lines and figures of a drawing (not its pens and brushes).
QStringList figures(const RecordingCanvas &canvas)
{
    QStringList list;
    for (const QString &line : canvas.log())
        if (line.startsWith(u"MoveTo") || line.startsWith(u"LineTo") || line.startsWith(u"Rectangle")
            || line.startsWith(u"StretchBlt") || line.startsWith(u"Polygon") || line.startsWith(u"Ellipse"))
            list << line;
    return list;
}

QStringList calls(const RecordingCanvas &canvas, QStringView prefix)
{
    QStringList list;
    for (const QString &line : canvas.log())
        if (line.startsWith(prefix))
            list << line;
    return list;
}

class Views : public ::testing::Test {
protected:
    void SetUp() override { startReportLibrary(); }
};

} // namespace

TEST_F(Views, DrawLineLaysParallelOnePixelCopies)
{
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
        view.BeginDraw(canvas, 1, 1, 0, 0);
        view.DrawLine(c.x, c.y, c.x1, c.y1, c.w);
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
    for (const auto &c : cases) {
        RecordingCanvas canvas;
        TfrxView view;
        view.SetBounds(10, 20, 100, 40);
        view.Frame()->Typ = c.typ;
        view.Frame()->Width = c.width;
        view.Frame()->Color = c.color;
        view.Frame()->DropShadow = c.shadow;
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
        EXPECT_EQ(figures(canvas), (QStringList{"MoveTo 0,-1", "LineTo 50,-1", "MoveTo 0,0", "LineTo 50,0"}));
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
        view.Frame()->Color = 0x00FF00;
        view.Draw(canvas, 1, 1, 0, 0);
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
    EXPECT_EQ(r.x, 25);  // 5 + 2 * 10.2 = 25.4
    EXPECT_EQ(r.y, 37);  // 7 + 1.5 * 20
    EXPECT_EQ(r.x1, 225);
    EXPECT_EQ(r.y1, 97);
    EXPECT_EQ(r.dx, 200);
    EXPECT_EQ(r.dy, 60);
    EXPECT_EQ(r.fw, 3);
}

TEST_F(Views, TagAndLinkExpandOverAPrintAndComeBack)
{
    TfrxReport report;
    auto *view = new TfrxView(&report);
    view->TagStr = QStringLiteral("id=[1+1]");
    view->URL = QStringLiteral("http://x/[2*3]/['a]'+'b']?open [");
    view->PrePrint();
    view->FetchData();
    EXPECT_EQ(view->TagStr, QStringLiteral("id=2"));
    // A bracket inside a quoted string does not close; an unterminated one
    // stays.
    EXPECT_EQ(view->URL, QStringLiteral("http://x/6/a]b?open ["));
    view->PostPrint();
    EXPECT_EQ(view->TagStr, QStringLiteral("id=[1+1]"));
    EXPECT_EQ(view->URL, QStringLiteral("http://x/[2*3]/['a]'+'b']?open ["));
}

TEST_F(Views, DataSetLinkFollowsNameAndFreeing)
{
    TfrxReport report;
    auto *set = new TfrxUserDataSet(&report);
    set->SetUserName(QStringLiteral("Orders"));
    report.DataSets().Add()->SetDataSet(set);
    auto *view = new TfrxView(&report);
    view->SetDataSetName(QStringLiteral("orders"));
    EXPECT_EQ(view->DataSet(), set);
    EXPECT_EQ(view->DataSetName(), QStringLiteral("Orders"));
    EXPECT_FALSE(view->IsDataField());
    view->DataField = QStringLiteral("Total");
    EXPECT_TRUE(view->IsDataField());
    delete set;
    EXPECT_EQ(view->DataSet(), nullptr);
    EXPECT_FALSE(view->IsDataField());
    EXPECT_EQ(view->DataSetName(), QStringLiteral("orders"));
}

TEST_F(Views, DifferenceTextWritesWhatDiffers)
{
    TfrxView view, reference;
    view.BrushStyle = platform::classlib::bsCross;
    view.Color = 255;
    view.Frame()->Typ = ftLeft;
    view.Printable = false;
    view.TagStr = QStringLiteral("a<\"b\">");
    const QString text = view.DifferenceText(&reference);
    EXPECT_TRUE(text.contains(QStringLiteral(" BrushStyle=\"6\" Color=\"255\" Frame.Typ=\"1\" Printable=\"0\" "
                                             "TagStr=\"a&#60;&#34;b&#34;&#62;\"")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"Align"));
}
