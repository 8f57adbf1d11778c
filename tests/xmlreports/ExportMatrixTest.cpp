// The export matrix: views laid out as objects, thinned positions, the
// grid of cells with overlaps cut into fragments, pooled styles, borders
// merged, empty rows removed. Most cases compare a text dump of the built
// grid (positions, cells, placements, styles) with a pinned one.

#include "ReportTestClasses.h"

#include "xmlreports/ExportMatrix.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/Views.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace xmltest;

namespace {

QString num(double v)
{
    return QString::number(v, 'g', 10);
}

QString colour(int c)
{
    return c == clTransparent ? QStringLiteral("none") : QString::number(uint(c), 16);
}

// The grid as text: x and y positions, the cells (placement indexes, "."
// for empty), every placement with its object, every style.
std::string dump(const TfrxIEMatrix &m)
{
    QStringList out;
    QStringList xs, ys;
    for (int i = 0; i < m.XPositionCount(); ++i)
        xs << num(m.ColumnLeft(i));
    for (int i = 0; i < m.YPositionCount(); ++i)
        ys << num(m.RowTop(i));
    out << "x: " + xs.join(' ') << "y: " + ys.join(' ');
    for (int r = 0; r < m.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m.ColumnCount(); ++c) {
            const int p = m.CellPlacementAt(c, r);
            row << (p < 0 ? QStringLiteral(".") : QString::number(p));
        }
        out << "| " + row.join(' ');
    }
    for (int i = 0; i < m.PlacementCount(); ++i) {
        const TfrxIEMObject *o = m.GetObject(i);
        int c, r, dc, dr;
        m.GetObjectPlace(i, c, r, dc, dr);
        QString line = QStringLiteral("#%1 at %2,%3 span %4x%5 [%6 %7 %8 %9] s%10")
                           .arg(i)
                           .arg(c)
                           .arg(r)
                           .arg(dc)
                           .arg(dr)
                           .arg(num(o->Left), num(o->Top), num(o->Width), num(o->Height))
                           .arg(o->StyleIndex);
        line += o->IsText ? QStringLiteral(" text") : QStringLiteral(" picture");
        if (o->GetImage())
            line += QStringLiteral(" bitmap %1x%2").arg(o->GetImage()->Width()).arg(o->GetImage()->Height());
        if (!o->Lines.isEmpty())
            line += " \"" + o->Lines.join('|') + '"';
        if (o->Parent)
            for (int k = 0; k < m.PlacementCount(); ++k)
                if (m.GetObject(k) == o->Parent)
                    line += QStringLiteral(" from #%1").arg(k);
        out << line;
    }
    for (int i = 0; i < m.StyleCount(); ++i) {
        const TfrxIEMStyle *s = m.GetStyle(i);
        out << QStringLiteral("s%1 %2 %3 c%4 fill %5 frame %6 w%7 c%8")
                   .arg(i)
                   .arg(s->Font()->Name())
                   .arg(s->Font()->Size())
                   .arg(colour(s->Font()->Color()))
                   .arg(colour(s->Color))
                   .arg(s->FrameTyp)
                   .arg(num(s->FrameWidth))
                   .arg(colour(s->FrameColor));
    }
    return out.join('\n').toStdString();
}

// Views made in code, owned by the test; no parent, so absolute positions
// are their own.
class ExportMatrix : public ::testing::Test {
protected:
    void SetUp() override { startReportLibrary(); }

    TfrxMemoView *memo(double l, double t, double w, double h, const QString &text = {})
    {
        auto *v = own(new TfrxMemoView);
        v->SetBounds(l, t, w, h);
        v->SetText(text);
        v->Font()->SetName(QStringLiteral("Arial"));
        v->Font()->SetSize(10);
        v->Font()->SetColor(0);
        return v;
    }
    TfrxLineView *line(double l, double t, double w, double h)
    {
        auto *v = own(new TfrxLineView);
        v->SetBounds(l, t, w, h);
        return v;
    }
    TfrxShapeView *shape(double l, double t, double w, double h, TfrxShapeKind kind = skRectangle)
    {
        auto *v = own(new TfrxShapeView);
        v->Shape = kind;
        v->SetBounds(l, t, w, h);
        return v;
    }
    template <class T>
    T *own(T *view)
    {
        views_.emplace_back(view);
        return view;
    }

    // A matrix that shows no progress (no windows in the tests anyway).
    static std::unique_ptr<TfrxIEMatrix> matrix()
    {
        auto m = std::make_unique<TfrxIEMatrix>();
        m->ShowProgress = false;
        return m;
    }

private:
    std::vector<std::unique_ptr<TfrxView>> views_;
};

} // namespace

TEST_F(ExportMatrix, CloseEdgesKeepTheGreaterPosition)
{
    const struct {
        double tolerance;
        std::vector<double> edges;
        QString x;
    } cases[] = {
        // A chain of close positions collapses to its greatest.
        {10, {0, 5, 9, 14}, "x: 14"},
        {10, {0, 20, 25}, "x: 0 25"},
        {0.5, {0, 0.3, 10, 10.4, 30}, "x: 0.3 10.4 30"},
        // Without tolerance only equal positions are one (they are never
        // added twice).
        {0, {0, 0.25, 7, 7, 7}, "x: 0 0.25 7"},
    };
    for (const auto &c : cases) {
        auto m = matrix();
        m->Tolerance = c.tolerance;
        for (double e : c.edges)
            m->AddView(memo(e, 0, 0, 10));
        m->BuildGrid();
        EXPECT_EQ(QString::fromStdString(dump(*m)).section('\n', 0, 0).toStdString(), c.x.toStdString()) << c.tolerance;
    }
}

TEST_F(ExportMatrix, TextsWithEdgesWithinToleranceShareGridLines)
{
    auto m = matrix();
    m->Tolerance = 5;
    m->AddView(memo(0, 0, 100, 20, QStringLiteral("A")));
    m->AddView(memo(0, 22, 103, 20, QStringLiteral("B")));
    auto *framed = memo(0, 44, 103, 20, QStringLiteral("C"));
    framed->Frame()->Typ = ftLeft | ftTop | ftRight | ftBottom;
    m->AddView(framed);
    m->BuildGrid();
    EXPECT_EQ(dump(*m), R"(x: 0 103
y: 0 22 44 64
| 0 .
| 1 .
| 2 .
| . .
#0 at 0,0 span 1x1 [0 0 100 20] s0 text "A"
#1 at 0,1 span 1x1 [0 22 103 20] s0 text "B"
#2 at 0,2 span 1x1 [0 44 103 20] s1 text "C"
s0 Arial 10 c0 fill none frame 0 w1 c0
s1 Arial 10 c0 fill none frame 15 w1 c0)");
}

TEST_F(ExportMatrix, TextOverPictureOwnsItsCellsAndThePictureIsCut)
{
    auto m = matrix();
    auto *ellipse = shape(0, 0, 90, 60, skEllipse);
    ellipse->Color = 0xFF;
    ellipse->Frame()->Typ = ftLeft | ftTop | ftRight | ftBottom;
    m->AddView(ellipse);
    m->AddView(memo(30, 20, 90, 60, QStringLiteral("over")));
    m->BuildGrid();
    EXPECT_EQ(dump(*m), R"(x: 0 30 90 120
y: 0 20 60 80
| 2 2 . .
| 3 1 1 .
| . 1 1 .
| . . . .
#0 at 0,0 span 2x2 [0 0 90 60] s0 text
#1 at 1,1 span 2x2 [30 20 90 60] s2 text "over"
#2 at 0,0 span 2x1 [0 0 90 20] s3 picture bitmap 91x61 from #0
#3 at 0,1 span 1x1 [0 20 30 40] s4 text from #0
s0 Arial 10 c0 fill ff frame 15 w1 c0
s1 Arial 10 c0 fill none frame 0 w1 c0
s2 Arial 10 c0 fill ff frame 0 w1 c0
s3 Arial 10 c0 fill ff frame 7 w1 c0
s4 Arial 10 c0 fill ff frame 9 w1 c0)");
    // The picture was drawn without its frame: the corner stays white, the
    // middle is the fill.
    const QImage image = m->GetObject(2)->GetImage()->Image();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(45, 30), QColor(Qt::red));
}

TEST_F(ExportMatrix, RectanglesBecomeBorderLinesOrOneFilledCell)
{
    auto m = matrix();
    auto *open = shape(0, 0, 50, 30);
    open->Frame()->Width = 2;
    open->Frame()->Color = 0x0000FF;
    m->AddView(open);
    auto *filled = shape(60, 0, 40, 30);
    filled->Color = 0x00FF00;
    m->AddView(filled);
    m->BuildGrid();
    // The open one: lines along the top, left, bottom and right, one pixel
    // thick; the filled one: one text with all four sides.
    EXPECT_EQ(dump(*m), R"(x: 0 1 50 51 60 100
y: 0 1 30 31
| 1 5 3 . 4 .
| 1 . 3 . 4 .
| 2 2 . . . .
| . . . . . .
#0 at 0,0 span 2x1 [0 0 50 1] s0 text
#1 at 0,0 span 1x2 [0 0 1 30] s1 text
#2 at 0,2 span 2x1 [0 30 50 1] s0 text
#3 at 2,0 span 1x2 [50 0 1 30] s1 text
#4 at 4,0 span 1x2 [60 0 40 30] s2 text
#5 at 1,0 span 1x1 [1 0 49 1] s0 text from #0
s0 Arial 1 cff000008 fill none frame 4 w2 cff
s1 Arial 1 cff000008 fill none frame 1 w2 cff
s2 Arial 1 c0 fill ff00 frame 15 w1 c0)");
}

TEST_F(ExportMatrix, StraightLinesOfNoThicknessGetOneOrTheTolerance)
{
    const struct {
        double tolerance;
        double l, t, w, h;
        double left, top, width, height;
        int frame;
    } cases[] = {
        // Vertical: a left border; the width 1, or the tolerance from 1 up.
        {0, 10, 20, 0, 50, 10, 20, 1, 50, ftLeft},
        {0.5, 10, 20, 0, 50, 10, 20, 1, 50, ftLeft},
        {3, 10, 20, 0, 50, 10, 20, 3, 50, ftLeft},
        // Horizontal: a top border.
        {0, 10, 20, 40, 0, 10, 20, 40, 1, ftTop},
        // Drawn upwards or leftwards: the edge moves to the other end.
        {0, 10, 70, 0, -50, 10, 20, 1, 50, ftLeft},
        {0, 50, 20, -40, 0, 10, 20, 40, 1, ftTop},
    };
    for (const auto &c : cases) {
        auto m = matrix();
        m->Tolerance = c.tolerance;
        auto *l = line(c.l, c.t, c.w, c.h);
        l->Frame()->Width = 2;
        m->AddView(l);
        const TfrxIEMObject *o = m->GetObject(0);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->IsText);
        EXPECT_EQ(std::vector<double>({o->Left, o->Top, o->Width, o->Height}),
                  std::vector<double>({c.left, c.top, c.width, c.height}))
            << c.tolerance << " " << c.w << "x" << c.h;
        EXPECT_EQ(o->Style->FrameTyp, c.frame);
        EXPECT_EQ(o->Style->FrameWidth, 2);
    }
    // A diagonal is no line here: it is drawn as a picture.
    auto m = matrix();
    auto *diagonal = line(0, 0, 30, 30);
    diagonal->Diagonal = true;
    m->AddView(diagonal);
    EXPECT_FALSE(m->GetObject(0)->IsText);
    EXPECT_NE(m->GetObject(0)->GetImage(), nullptr);
}

TEST_F(ExportMatrix, LineBetweenTextsTakesAColumnOfItsOwn)
{
    auto m = matrix();
    m->AddView(memo(0, 0, 40, 20, QStringLiteral("L")));
    m->AddView(line(40, 0, 0, 20));
    m->AddView(memo(41, 0, 40, 20, QStringLiteral("R")));
    m->BuildGrid();
    EXPECT_EQ(dump(*m), R"(x: 0 40 41 81
y: 0 20
| 0 1 2 .
| . . . .
#0 at 0,0 span 1x1 [0 0 40 20] s0 text "L"
#1 at 1,0 span 1x1 [40 0 1 20] s1 text
#2 at 2,0 span 1x1 [41 0 40 20] s0 text "R"
s0 Arial 10 c0 fill none frame 0 w1 c0
s1 Arial 1 cff000008 fill none frame 1 w1 c0)");
}

TEST_F(ExportMatrix, TransparentTextTakesTheFillBelowUnlessItIsItsFontColour)
{
    const struct {
        int under, over, overFont, expected;
    } cases[] = {
        {0xFF, clTransparent, 0, 0xFF},
        {0xFF, clTransparent, 0xFF, clTransparent},
        {clTransparent, clTransparent, 0, clTransparent},
        {0xFF, 0xFF00, 0, 0xFF00},
    };
    for (const auto &c : cases) {
        auto m = matrix();
        auto *under = memo(0, 0, 100, 40);
        under->Color = c.under;
        auto *over = memo(0, 0, 50, 20, QStringLiteral("x"));
        over->Color = c.over;
        over->Font()->SetColor(c.overFont);
        m->AddView(under);
        m->AddView(over);
        m->BuildGrid();
        EXPECT_EQ(m->GetCellObject(0, 0)->Style->Color, c.expected) << c.under << " " << c.over << " " << c.overFont;
        EXPECT_EQ(m->GetCellObject(0, 0)->Lines, QStringList{"x"});
    }

    auto m = matrix();
    auto *under = memo(0, 0, 100, 40);
    under->Color = 0xFF;
    m->AddView(under);
    m->AddView(memo(0, 0, 50, 20, QStringLiteral("x")));
    m->BuildGrid();
    EXPECT_EQ(dump(*m), R"(x: 0 50 100
y: 0 20 40
| 1 2 .
| 3 2 .
| . . .
#0 at 0,0 span 2x2 [0 0 100 40] s0 text
#1 at 0,0 span 1x1 [0 0 50 20] s0 text "x"
#2 at 1,0 span 1x2 [50 0 50 40] s0 text from #0
#3 at 0,1 span 1x1 [0 20 50 20] s0 text from #0
s0 Arial 10 c0 fill ff frame 0 w1 c0
s1 Arial 10 c0 fill none frame 0 w1 c0)");
}

TEST_F(ExportMatrix, BackgroundFromTheOriginOrCroppedToTheContent)
{
    for (bool crop : {false, true}) {
        auto m = matrix();
        m->AddBackground = true;
        m->CropBackground = crop;
        m->AddView(memo(20, 30, 50, 20, QStringLiteral("A")));
        m->BuildGrid();
        // The background is the first placement; only 0 is added to the
        // positions, so the cropped one ends at the last position.
        EXPECT_EQ(dump(*m), crop ? R"(x: 0 20 70
y: 0 30 50
| . . .
| . 1 .
| . . .
#0 at 1,1 span 1x1 [20 30 70 50] s1 text
#1 at 1,1 span 1x1 [20 30 50 20] s2 text "A"
s0 Arial 10 c0 fill none frame 0 w1 c0
s1 MS Sans Serif 8 cff000008 fill ffffff frame 0 w0 c0
s2 Arial 10 c0 fill ffffff frame 0 w1 c0)"
                                 : R"(x: 0 20 70
y: 0 30 50
| 2 2 .
| 3 1 .
| . . .
#0 at 0,0 span 2x2 [0 0 70 50] s1 text
#1 at 1,1 span 1x1 [20 30 50 20] s2 text "A"
#2 at 0,0 span 2x1 [0 0 70 30] s1 text from #0
#3 at 0,1 span 1x1 [0 30 20 20] s1 text from #0
s0 Arial 10 c0 fill none frame 0 w1 c0
s1 MS Sans Serif 8 cff000008 fill ffffff frame 0 w0 c0
s2 Arial 10 c0 fill ffffff frame 0 w1 c0)");
    }
}

TEST_F(ExportMatrix, PagesStackAndKeepTheirRecords)
{
    auto m = matrix();
    m->AddView(memo(10, 10, 50, 30, QStringLiteral("1")));
    m->AddPageInfo(0, 794, 1123, 10, 10, 10, 10);
    m->AddView(memo(10, 10, 50, 30, QStringLiteral("2")));
    // A view above the page's top starts at the page's top.
    m->AddView(memo(-5, -8, 20, 10, QStringLiteral("up")));
    m->AddPageInfo(1, 1123, 794, 5, 6, 7, 8);
    EXPECT_EQ(m->GetObject(1)->Top, 50);
    EXPECT_EQ(m->GetObject(2)->Left, 0);
    EXPECT_EQ(m->GetObject(2)->Top, 40);
    ASSERT_EQ(m->PageRecordCount(), 2);
    EXPECT_EQ(m->PageBottom(0), 40);
    EXPECT_EQ(m->PageBottom(1), 80);
    EXPECT_EQ(m->PageOrientation(1), 1);
    EXPECT_EQ(m->PageWidth(1), 1123);
    EXPECT_EQ(m->PageHeight(1), 794);
    EXPECT_EQ((std::vector<double>{m->PageLMargin(1), m->PageTMargin(1), m->PageRMargin(1), m->PageBMargin(1)}),
              (std::vector<double>{5, 6, 7, 8}));
    // Past the records and the grid: zeros, -1 and null.
    EXPECT_EQ(m->PageBottom(2), 0);
    EXPECT_EQ(m->PageWidth(-1), 0);
    EXPECT_EQ(m->PageOrientation(5), 0);
    m->BuildGrid();
    EXPECT_EQ(m->CellPlacementAt(-1, 0), -1);
    EXPECT_EQ(m->CellPlacementAt(0, m->RowCount()), -1);
    EXPECT_EQ(m->GetCellObject(m->ColumnCount(), 0), nullptr);
    EXPECT_EQ(m->GetObject(3), nullptr);
    int c = 9, r = 9, dc = 9, dr = 9;
    EXPECT_FALSE(m->GetObjectPlace(3, c, r, dc, dr));
    EXPECT_EQ(c + r + dc + dr, 0);

    m->ClearMatrix();
    EXPECT_EQ(m->PlacementCount(), 0);
    EXPECT_EQ(m->StyleCount(), 0);
    EXPECT_EQ(m->PageRecordCount(), 0);
    EXPECT_EQ(m->CellPlacementAt(0, 0), -1);
    m->AddView(memo(10, 10, 50, 30));
    EXPECT_EQ(m->GetObject(0)->Top, 10);
}

TEST_F(ExportMatrix, SharedBordersAreDrawnOnce)
{
    auto m = matrix();
    m->MergeSharedFrames = true;
    auto *a = memo(0, 0, 50, 20, QStringLiteral("a"));
    a->Frame()->Typ = ftLeft | ftTop | ftRight | ftBottom;
    auto *b = memo(0, 20, 50, 20, QStringLiteral("b"));
    b->Frame()->Typ = ftLeft | ftTop | ftRight | ftBottom;
    auto *c = memo(50, 0, 50, 20, QStringLiteral("c"));
    c->Frame()->Typ = ftLeft | ftTop | ftRight | ftBottom;
    // Another colour: its top stays.
    auto *d = memo(50, 20, 50, 20, QStringLiteral("d"));
    d->Frame()->Typ = ftLeft | ftTop | ftRight | ftBottom;
    d->Frame()->Color = 0xFF;
    for (auto *v : {a, b, c, d})
        m->AddView(v);
    m->BuildGrid();
    EXPECT_EQ(dump(*m), R"(x: 0 50 100
y: 0 20 40
| 0 2 .
| 1 3 .
| . . .
#0 at 0,0 span 1x1 [0 0 50 20] s0 text "a"
#1 at 0,1 span 1x1 [0 20 50 20] s3 text "b"
#2 at 1,0 span 1x1 [50 0 50 20] s2 text "c"
#3 at 1,1 span 1x1 [50 20 50 20] s1 text "d"
s0 Arial 10 c0 fill none frame 15 w1 c0
s1 Arial 10 c0 fill none frame 15 w1 cff
s2 Arial 10 c0 fill none frame 14 w1 c0
s3 Arial 10 c0 fill none frame 11 w1 c0)");
}

TEST_F(ExportMatrix, EmptyRowsGoWhenAskedAndTheRowsBelowMoveUp)
{
    for (bool keep : {true, false}) {
        auto m = matrix();
        m->KeepEmptyRows = keep;
        m->AddView(memo(0, 0, 10, 10, QStringLiteral("A")));
        m->AddView(memo(0, 30, 10, 10, QStringLiteral("B")));
        m->BuildGrid();
        EXPECT_EQ(dump(*m), keep ? R"(x: 0 10
y: 0 10 30 40
| 0 .
| . .
| 1 .
| . .
#0 at 0,0 span 1x1 [0 0 10 10] s0 text "A"
#1 at 0,2 span 1x1 [0 30 10 10] s0 text "B"
s0 Arial 10 c0 fill none frame 0 w1 c0)"
                                 // The closing position stays: the last row keeps its bottom.
                                 : R"(x: 0 10
y: 0 10 20
| 0 .
| 1 .
| . .
#0 at 0,0 span 1x1 [0 0 10 10] s0 text "A"
#1 at 0,1 span 1x1 [0 30 10 10] s0 text "B"
s0 Arial 10 c0 fill none frame 0 w1 c0)");
    }
}
