// The export matrix: views laid out as objects, thinned positions, the
// grid of cells with overlaps cut into fragments, pooled styles, borders
// merged, empty rows removed. Most cases compare a text dump of the built
// grid (positions, cells, placements, styles) with a pinned one.

#include "ReportTestClasses.h"

#include "xmlreports/Bands.h"
#include "xmlreports/ExportMatrix.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "platform/classlib/Properties.h"
#include "xmlreports/Views.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace xmltest;

namespace {

// Prints up to ten significant digits, so positions such as 0.3, 549.88 or 1089.76 come out as
// written and whole numbers have no decimal point, which keeps the expected dumps short and exact.
QString num(double v)
{
    return QString::number(v, 'g', 10);
}

// Transparent prints as "none"; any other colour prints as unsigned hex, so 0xFF gives "ff" and
// 0xFF00 gives "ff00". The uint cast keeps a negative value from printing with a minus sign.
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
    // Each X position starts a column, including the last one. In the dumps below, the column that
    // starts at the last position, and likewise the last row, is always empty.
    for (int i = 0; i < m.XPositionCount(); ++i)
        xs << num(m.ColumnLeft(i));
    for (int i = 0; i < m.YPositionCount(); ++i)
        ys << num(m.RowTop(i));
    out << "x: " + xs.join(' ') << "y: " + ys.join(' ');
    for (int r = 0; r < m.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m.ColumnCount(); ++c) {
            // CellPlacementAt gives -1 for a free cell, and also for coordinates off the grid
            // (PagesStackAndKeepTheirRecords checks this). Either way the cell prints as ".".
            const int p = m.CellPlacementAt(c, r);
            row << (p < 0 ? QStringLiteral(".") : QString::number(p));
        }
        out << "| " + row.join(' ');
    }
    // Fragments cut from an earlier object are appended after the objects that were added. The cut
    // object stays listed with its full rectangle even when it no longer owns any cell.
    for (int i = 0; i < m.PlacementCount(); ++i) {
        const TfrxIEMObject *o = m.GetObject(i);
        int c, r, dc, dr;
        // Column, row and span in cells. For an index past the placements the call returns false
        // and sets all four outputs to zero.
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
        // A fragment points to the object it was cut from. This search maps that pointer back to a
        // placement index, so the dump can say "from #k".
        if (o->Parent)
            for (int k = 0; k < m.PlacementCount(); ++k)
                if (m.GetObject(k) == o->Parent)
                    line += QStringLiteral(" from #%1").arg(k);
        out << line;
    }
    for (int i = 0; i < m.StyleCount(); ++i) {
        const TfrxIEMStyle *s = m.GetStyle(i);
        // Only the fields the matrix compares when it pools styles are printed: font name, size
        // and colour, fill, frame sides, frame width and frame colour.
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

// A stand-in for a rich-text view: only its class name and its text
// matter to the matrix.
class RichViewStandIn : public TfrxView {
    // Declares the class info defined further down. That info registers this class under the name
    // TfrxRichView, and the matrix's rich-text handling is keyed on that name.
    TOLVANE_CLASSINFO
public:
    using TfrxView::TfrxView;
    // The CRLF splits the text into the two lines "first" and "second" that
    // RichTextAsPlainTextRichOrPicture expects.
    QString ComponentText() const override { return QStringLiteral("first\r\nsecond"); }
};

// Progress windows that log what they are told.
class LoggingWindows : public ReportWindows {
public:
    // Shared by reference with every window made here, so LoggingWindows must outlive the windows
    // it hands out.
    QStringList log;
    std::unique_ptr<ProgressWindow> MakeProgress() override
    {
        struct Window : ProgressWindow {
            QStringList &log;
            explicit Window(QStringList &l) : log(l) {}
            // The expected log ends with a single "closed", so the matrix destroys its progress
            // window exactly once, after the last step.
            ~Window() override { log << QStringLiteral("closed"); }
            // Logs the step count and the message, for example "open 11" followed by the
            // ProgressWait resource text.
            void Execute(int maximum, const QString &message, bool, bool) override
            {
                log << QStringLiteral("open %1 %2").arg(maximum).arg(message);
            }
            void SetMessage(const QString &text) override { log << text; }
            void SetPosition(int value) override { log << QString::number(value); }
            // This returns true, yet the expected log still holds all eleven positions, so in that
            // test the build does not stop on it.
            bool Terminated() const override { return true; }
        };
        return std::make_unique<Window>(log);
    }
    void ShowPreview(TfrxReport &) override {}
    void ProcessMessages() override {}
};

// Views made in code, owned by the test; no parent, so absolute positions
// are their own.
class ExportMatrix : public ::testing::Test {
protected:
    // Also serves as the library for matrices built with &lib; BuildingShowsElevenSteps points its
    // Windows at a LoggingWindows.
    TestLibrary lib;

    // Arial 10 in black, so every plain memo pools into one style, printed as "s0 Arial 10 c0 fill
    // none frame 0 w1 c0".
    TfrxMemoView *memo(double l, double t, double w, double h, const QString &text = {})
    {
        // Owned by the fixture, so views outlive the matrices in the test bodies that keep
        // pointers to them.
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
        // The kind is set before the bounds. The default, skRectangle, is the kind the matrix
        // turns into border lines or a single filled cell.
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
        // The matrix is made without a library, and progress is switched off so BuildGrid opens no
        // window.
        m->ShowProgress = false;
        return m;
    }

private:
    // Declared after lib, so it is destroyed before lib when the fixture ends, and after every
    // matrix local to a test body.
    std::vector<std::unique_ptr<TfrxView>> views_;
};

} // namespace

TEST_F(ExportMatrix, CloseEdgesKeepTheGreaterPosition)
{
    // Each memo has width 0, so its left and right edges fall on the same X position. Only the x
    // line of the dump is compared.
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
    // Trace of the first case with tolerance 10: 0, 5, 9 and 14 each lie within 10 of the next, so
    // the whole chain collapses to 14. In the second case 0 stays alone and 20 and 25 become 25.
    for (const auto &c : cases) {
        auto m = matrix();
        m->Tolerance = c.tolerance;
        for (double e : c.edges)
            m->AddView(memo(e, 0, 0, 10));
        m->BuildGrid();
        EXPECT_EQ(QString::fromStdString(dump(*m)).section('\n', 0, 0).toStdString(), c.x.toStdString()) << c.tolerance;
    }
}

// The right edges 100 and 103 merge into 103. On Y, 20 and 22 merge into 22 and 42 and 44 merge
// into 44, giving y 0 22 44 64. A still keeps its own width of 100 in its record.
TEST_F(ExportMatrix, TextsWithEdgesWithinToleranceShareGridLines)
{
    auto m = matrix();
    m->Tolerance = 5;
    m->AddView(memo(0, 0, 100, 20, QStringLiteral("A")));
    m->AddView(memo(0, 22, 103, 20, QStringLiteral("B")));
    auto *framed = memo(0, 44, 103, 20, QStringLiteral("C"));
    // The frame alone gives C a second style (s1, frame 15), even though the font and fill are the
    // same as A's.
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

// Frame bits as the last test states them: left 1, right 2, top 4, bottom 8. The later text takes
// cells (1,1) to (2,2). The ellipse keeps no cells of its own: its top strip (#2, frame 7 = left,
// right and top) becomes the picture, and its left piece (#3, frame 9 = left and bottom) becomes
// an empty text. The text also takes the red fill beneath it (s2).
TEST_F(ExportMatrix, TextOverPictureOwnsItsCellsAndThePictureIsCut)
{
    auto m = matrix();
    auto *ellipse = shape(0, 0, 90, 60, skEllipse);
    ellipse->Color = 0xFF;
    ellipse->Frame()->Typ = ftLeft | ftTop | ftRight | ftBottom;
    m->AddView(ellipse);
    m->AddView(memo(30, 20, 90, 60, QStringLiteral("over")));
    m->BuildGrid();
    // The bitmap is 91x61 for a 90x60 view. Bitmaps come out one pixel larger than the view on
    // each side, as in PicturesAreDrawnWithoutTheirFrameAndAtLeastOnePixel.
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
    // The corner lies outside the ellipse, so it stays white. The centre shows the fill: the
    // colour 0xFF is drawn as red.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(45, 30), QColor(Qt::red));
}

// The open rectangle has no fill and a blue 2-wide frame. Horizontal sides become one-pixel texts
// with a top border (frame 4), and vertical sides one-pixel texts with a left border (frame 1).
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
    // The left side (#1) takes cell (0,0), which the top side also covers, so the rest of the top
    // side becomes fragment #5, one pixel in from the left. The filled rectangle's style carries
    // frame 15, all four sides.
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
    // Each case is a zero-width or zero-height line. The expected rectangle and border side hold
    // no matter which direction the line was drawn in.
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
        // The placement exists as soon as AddView returns. No BuildGrid is needed to read its
        // rectangle or style.
        const TfrxIEMObject *o = m->GetObject(0);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->IsText);
        EXPECT_EQ(std::vector<double>({o->Left, o->Top, o->Width, o->Height}),
                  std::vector<double>({c.left, c.top, c.width, c.height}))
            << c.tolerance << " " << c.w << "x" << c.h;
        EXPECT_EQ(o->Style->FrameTyp, c.frame);
        // The line's frame width, not its thickness, is carried into the border.
        EXPECT_EQ(o->Style->FrameWidth, 2);
    }
    // A diagonal is no line here: it is drawn as a picture.
    auto m = matrix();
    auto *diagonal = line(0, 0, 30, 30);
    // Diagonal with equal width and height gives a picture object with a bitmap, not a text.
    diagonal->Diagonal = true;
    m->AddView(diagonal);
    EXPECT_FALSE(m->GetObject(0)->IsText);
    EXPECT_NE(m->GetObject(0)->GetImage(), nullptr);
}

TEST_F(ExportMatrix, LineBetweenTextsTakesAColumnOfItsOwn)
{
    auto m = matrix();
    m->AddView(memo(0, 0, 40, 20, QStringLiteral("L")));
    // The zero-width line at x 40 becomes the column 40 to 41, which lines up exactly with R's
    // left edge at 41.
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
    // A transparent text takes the fill beneath it. When its font colour equals that fill it stays
    // transparent, so the text stays visible. A text with its own fill keeps that fill.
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

    // Both memos keep the default, transparent, fill here.
    auto m = matrix();
    auto *under = memo(0, 0, 100, 40);
    under->Color = 0xFF;
    m->AddView(under);
    m->AddView(memo(0, 0, 50, 20, QStringLiteral("x")));
    m->BuildGrid();
    // The covered memo is cut into #2 and #3, and both keep its red style. s1, the text's original
    // unfilled style, stays in the pool though no placement uses it.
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
    // AddBackground adds a white-filled background as placement #0, with the style s1. Its style
    // comes after the text's s0, which was pooled at AddView.
    for (bool crop : {false, true}) {
        auto m = matrix();
        m->AddBackground = true;
        // Uncropped, the background runs from 0,0 to the content's far edges (70x50) and is cut
        // around the text. Cropped, it starts at the content's corner and gets no cell, because
        // the text owns the only one.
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
    // Before the first AddPageInfo, views keep their own positions. AddPageInfo then closes the
    // page at the bottom of its views: 10 + 30 = 40.
    auto m = matrix();
    m->AddView(memo(10, 10, 50, 30, QStringLiteral("1")));
    m->AddPageInfo(0, 794, 1123, 10, 10, 10, 10);
    // Views on the second page are shifted down by the first page's bottom, so the top goes from
    // 10 to 10 + 40 = 50.
    m->AddView(memo(10, 10, 50, 30, QStringLiteral("2")));
    // A view above the page's top starts at the page's top.
    m->AddView(memo(-5, -8, 20, 10, QStringLiteral("up")));
    // The arguments are orientation, width, height and the left, top, right and bottom margins,
    // each read back per page below.
    m->AddPageInfo(1, 1123, 794, 5, 6, 7, 8);
    EXPECT_EQ(m->GetObject(1)->Top, 50);
    EXPECT_EQ(m->GetObject(2)->Left, 0);
    // The view at (-5, -8) is clamped to the page's left (0) and top (40). The second page closes
    // at 50 + 30 = 80.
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

    // ClearMatrix also drops the page records and the running page offset. The next view keeps its
    // top of 10, not 10 + 80.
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
    // With MergeSharedFrames, a side that touches an equal side of an earlier neighbour is
    // dropped. c loses its left side (14 = right, top, bottom) and b loses its top (11 = left,
    // right, bottom).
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
    // d's frame differs from its neighbours' only in colour, so all four of its sides stay (frame
    // 15, colour ff).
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
    // B sits 20 below A, which leaves the empty row from 10 to 30.
    for (bool keep : {true, false}) {
        auto m = matrix();
        m->KeepEmptyRows = keep;
        m->AddView(memo(0, 0, 10, 10, QStringLiteral("A")));
        m->AddView(memo(0, 30, 10, 10, QStringLiteral("B")));
        m->BuildGrid();
        // Without kept rows the row of B moves up to row 1 and its closing position becomes 10 +
        // 10 = 20, while B's record still says top 30.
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

// Registered under the class name TfrxRichView, with TfrxView as its base and no properties. The
// matrix tells the rich view by this name.
const platform::classlib::ClassInfo &RichViewStandIn::staticClassInfo()
{
    static const platform::classlib::ClassInfo info =
        platform::classlib::makeClassInfo<RichViewStandIn, TfrxView>("TfrxRichView", {});
    return info;
}

TEST_F(ExportMatrix, ViewKinds)
{
    // A matrix made without a library; only the classification calls are tried here.
    TfrxIEMatrix m;
    auto *plain = memo(0, 0, 10, 10);
    auto *hatched = memo(0, 0, 10, 10);
    // A hatched brush cannot be a text cell. A clear brush still can.
    hatched->BrushStyle = platform::classlib::bsCross;
    auto *clear = memo(0, 0, 10, 10);
    clear->BrushStyle = platform::classlib::bsClear;
    auto *turned = memo(0, 0, 10, 10);
    // A rotated text stays a text cell until RotatedAsPicture is set.
    turned->SetRotation(90);
    EXPECT_TRUE(m.IsTextCell(plain));
    EXPECT_TRUE(m.IsTextCell(clear));
    EXPECT_FALSE(m.IsTextCell(hatched));
    EXPECT_TRUE(m.IsTextCell(turned));
    m.RotatedAsPicture = true;
    EXPECT_FALSE(m.IsTextCell(turned));
    EXPECT_FALSE(m.IsTextCell(line(0, 0, 10, 0)));

    // Only horizontal or vertical line views count as lines. A 10x10 line is not one, and neither
    // is a memo of height 0.
    EXPECT_TRUE(TfrxIEMatrix::IsLineView(line(0, 0, 10, 0)));
    EXPECT_TRUE(TfrxIEMatrix::IsLineView(line(0, 0, 0, 10)));
    EXPECT_FALSE(TfrxIEMatrix::IsLineView(line(0, 0, 10, 10)));
    EXPECT_FALSE(TfrxIEMatrix::IsLineView(memo(0, 0, 10, 0)));
    EXPECT_TRUE(TfrxIEMatrix::IsRectangleShape(shape(0, 0, 5, 5)));
    // Only skRectangle shapes count as rectangles; a rounded rectangle does not.
    EXPECT_FALSE(TfrxIEMatrix::IsRectangleShape(shape(0, 0, 5, 5, skRoundRectangle)));
    EXPECT_FALSE(TfrxIEMatrix::IsRectangleShape(memo(0, 0, 5, 5)));
}

TEST_F(ExportMatrix, StylesArePooledByEveryComparedField)
{
    using Change = std::function<void(TfrxMemoView &)>;
    const struct {
        const char *name;
        Change change;
        int styles;
    } cases[] = {
        {"nothing", [](TfrxMemoView &) {}, 1},
        {"font colour", [](TfrxMemoView &v) { v.Font()->SetColor(0xFF); }, 2},
        {"font name", [](TfrxMemoView &v) { v.Font()->SetName(QStringLiteral("Courier New")); }, 2},
        {"font size", [](TfrxMemoView &v) { v.Font()->SetSize(11); }, 2},
        {"font style", [](TfrxMemoView &v) { v.Font()->SetStyle(1); }, 2},
        {"charset", [](TfrxMemoView &v) { v.Font()->SetCharset(204); }, 2},
        {"line spacing", [](TfrxMemoView &v) { v.LineSpacing = 3; }, 2},
        {"gap x", [](TfrxMemoView &v) { v.GapX = 3; }, 2},
        {"gap y", [](TfrxMemoView &v) { v.GapY = 3; }, 2},
        {"paragraph gap", [](TfrxMemoView &v) { v.ParagraphGap = 3; }, 2},
        {"char spacing", [](TfrxMemoView &v) { v.CharSpacing = 1; }, 2},
        {"word break", [](TfrxMemoView &v) { v.WordBreak = true; }, 2},
        {"horizontal alignment", [](TfrxMemoView &v) { v.HAlign = haCenter; }, 2},
        {"vertical alignment", [](TfrxMemoView &v) { v.VAlign = vaBottom; }, 2},
        {"frame sides", [](TfrxMemoView &v) { v.Frame()->Typ = ftTop; }, 2},
        {"frame width", [](TfrxMemoView &v) { v.Frame()->Width = 2; }, 2},
        {"frame colour", [](TfrxMemoView &v) { v.Frame()->Color = 0xFF; }, 2},
        {"frame style", [](TfrxMemoView &v) { v.Frame()->Style = fsDot; }, 2},
        {"rotation", [](TfrxMemoView &v) { v.SetRotation(90); }, 2},
        {"fill", [](TfrxMemoView &v) { v.Color = 0xFF00; }, 2},
        // Not part of a style.
        {"text", [](TfrxMemoView &v) { v.SetText(QStringLiteral("other")); }, 1},
        {"font pitch", [](TfrxMemoView &v) { v.Font()->SetPitch(platform::classlib::fpFixed); }, 1},
        {"shadow colour", [](TfrxMemoView &v) { v.Frame()->ShadowColor = 0xFF; }, 1},
    };
    // Two memos at different positions: when nothing compared differs they share style 0.
    // Otherwise the second memo's style is appended as index 1 at AddView, before any BuildGrid.
    for (const auto &c : cases) {
        auto m = matrix();
        m->AddView(memo(0, 0, 10, 10, QStringLiteral("a")));
        auto *second = memo(0, 20, 10, 10, QStringLiteral("a"));
        // The change is made before AddView, because the style is taken from the view when it is
        // added.
        c.change(*second);
        m->AddView(second);
        EXPECT_EQ(m->StyleCount(), c.styles) << c.name;
        EXPECT_EQ(m->GetObject(1)->StyleIndex, c.styles - 1) << c.name;
        EXPECT_EQ(m->GetObject(1)->Style, m->GetStyle(c.styles - 1)) << c.name;
    }

    // An active highlight gives its font and colour.
    auto m = matrix();
    auto *lit = memo(0, 0, 10, 10, QStringLiteral("a"));
    // With the highlight active, its colour and font replace the view's own colour and font in the
    // pooled style.
    lit->Highlight()->Active = true;
    lit->Highlight()->Color = 0xFFFF;
    lit->Highlight()->Font()->SetName(QStringLiteral("Courier New"));
    m->AddView(lit);
    EXPECT_EQ(m->GetStyle(0)->Color, 0xFFFF);
    EXPECT_EQ(m->GetStyle(0)->Font()->Name(), QStringLiteral("Courier New"));
}

TEST_F(ExportMatrix, DropShadowBecomesTwoStrips)
{
    // Shadow width 4: the body shrinks to 96x46. The right strip starts at x 10 + 96 = 106 and y
    // 20 + 4 = 24. The bottom strip starts at x 14 and y 20 + 46 = 66.
    auto m = matrix();
    auto *v = memo(10, 20, 100, 50, QStringLiteral("boxed"));
    v->Frame()->DropShadow = true;
    v->Frame()->ShadowWidth = 4;
    v->Frame()->ShadowColor = 0x808080;
    m->AddView(v);
    ASSERT_EQ(m->PlacementCount(), 3);
    auto rect = [&](int i) {
        const TfrxIEMObject *o = m->GetObject(i);
        return std::vector<double>{o->Left, o->Top, o->Width, o->Height};
    };
    EXPECT_EQ(rect(0), (std::vector<double>{10, 20, 96, 46}));
    EXPECT_EQ(rect(1), (std::vector<double>{106, 24, 4, 46}));
    EXPECT_EQ(rect(2), (std::vector<double>{14, 66, 96, 4}));
    EXPECT_EQ(m->GetObject(0)->Lines, QStringList{"boxed"});
    EXPECT_TRUE(m->GetObject(1)->Lines.isEmpty());
    // Both strips are empty texts filled with the shadow colour. They share one style whose font
    // size is 1.
    EXPECT_EQ(m->GetObject(1)->Style->Color, 0x808080);
    EXPECT_EQ(m->GetObject(2)->Style, m->GetObject(1)->Style);
    EXPECT_EQ(m->GetObject(1)->Style->Font()->Size(), 1);
    // The view is as it was.
    EXPECT_EQ(v->Width(), 100);
    EXPECT_EQ(v->Height(), 50);
    EXPECT_TRUE(v->Frame()->DropShadow);
}

TEST_F(ExportMatrix, PageBackgroundPassesTheGateOnlyWhenAsked)
{
    // Columns: keep background, gate, printable, background as picture, then the expected
    // placement count and whether the placement is a picture.
    const struct {
        bool keep, gate, printable, asPicture;
        int placed;
        bool picture;
    } cases[] = {
        {false, true, true, false, 0, false},
        {false, true, false, false, 0, false},
        {false, false, true, false, 0, false},
        // Not printable with the gate off: laid out, as an empty object
        // unless it may be a picture.
        {false, false, false, false, 1, false},
        {false, false, false, true, 1, true},
        {true, true, true, false, 1, false},
        {true, true, true, true, 1, true},
    };
    for (const auto &c : cases) {
        auto m = matrix();
        m->KeepPageBackground = c.keep;
        m->BackgroundGate = c.gate;
        m->BackgroundAsPicture = c.asPicture;
        auto *background = own(new TfrxPictureView);
        // The background is recognised by this name.
        background->SetName(QStringLiteral("_pagebackground"));
        background->SetBounds(0, 0, 20, 10);
        background->Printable = c.printable;
        m->AddView(background);
        ASSERT_EQ(m->PlacementCount(), c.placed) << c.keep << c.gate << c.printable << c.asPicture;
        if (c.placed) {
            EXPECT_EQ(m->GetObject(0)->IsText, !c.picture);
            EXPECT_EQ(m->GetObject(0)->GetImage() != nullptr, c.picture);
        }
    }
}

TEST_F(ExportMatrix, TextTakesItsLinesTheWayTheSwitchesSay)
{
    // Tags are removed when StripTags is on and the view allows tags, or when LaidOutText is on,
    // even with both tag switches off. The CRLF always splits the text into two lines.
    const struct {
        bool stripTags, allowTags, laidOut;
        QStringList lines;
    } cases[] = {
        {false, true, false, {"<b>bold</b> text", "two"}},
        {true, false, false, {"<b>bold</b> text", "two"}},
        {true, true, false, {"bold text", "two"}},
        {false, false, true, {"bold text", "two"}},
    };
    for (const auto &c : cases) {
        auto m = matrix();
        m->StripTags = c.stripTags;
        m->LaidOutText = c.laidOut;
        auto *v = memo(0, 0, 200, 40, QStringLiteral("<b>bold</b> text\r\ntwo"));
        v->AllowHTMLTags = c.allowTags;
        // RTL reading and the display format are carried onto the placement whatever the switches
        // say.
        v->RTLReading = true;
        v->DisplayFormat()->FormatStr = QStringLiteral("%2.2f");
        v->DisplayFormat()->Kind = fkNumeric;
        m->AddView(v);
        const TfrxIEMObject *o = m->GetObject(0);
        EXPECT_EQ(o->Lines, c.lines) << c.stripTags << c.allowTags << c.laidOut;
        EXPECT_TRUE(o->RTL);
        EXPECT_EQ(o->DisplayFormat()->FormatStr, QStringLiteral("%2.2f"));
        EXPECT_EQ(o->DisplayFormat()->Kind, fkNumeric);
    }
}

TEST_F(ExportMatrix, RichTextAsPlainTextRichOrPicture)
{
    // With KeepRichText on, RichAsPlainMemo turns the view into plain text lines; with it off, the
    // view is a text marked rich. With KeepRichText off, the view becomes a picture with no lines.
    const struct {
        bool keepRich, asPlain;
        bool text, rich;
        QStringList lines;
    } cases[] = {
        {true, true, true, false, {"first", "second"}},
        {true, false, true, true, {"first", "second"}},
        {false, true, false, false, {}},
    };
    for (const auto &c : cases) {
        auto m = matrix();
        m->KeepRichText = c.keepRich;
        m->RichAsPlainMemo = c.asPlain;
        auto *rich = own(new RichViewStandIn);
        rich->SetName(QStringLiteral("Rich1"));
        rich->SetBounds(5, 6, 70, 30);
        m->AddView(rich);
        ASSERT_EQ(m->PlacementCount(), 1);
        const TfrxIEMObject *o = m->GetObject(0);
        EXPECT_EQ(o->IsText, c.text);
        EXPECT_EQ(o->IsRich, c.rich);
        EXPECT_EQ(o->Lines, c.lines);
        // The rectangle is the view's own in every case.
        EXPECT_EQ((std::vector<double>{o->Left, o->Top, o->Width, o->Height}), (std::vector<double>{5, 6, 70, 30}));
    }
}

TEST_F(ExportMatrix, PicturesAreDrawnWithoutTheirFrameAndAtLeastOnePixel)
{
    auto m = matrix();
    auto *ellipse = shape(10, 10, 40, 20, skEllipse);
    ellipse->Color = 0xFF0000;
    ellipse->Frame()->Typ = ftLeft | ftRight | ftTop | ftBottom;
    ellipse->Frame()->Width = 3;
    m->AddView(ellipse);
    // The picture is drawn without its frame, but the view is left as it was, and the style keeps
    // frame 15 at width 3.
    EXPECT_EQ(ellipse->Frame()->Width, 3);
    EXPECT_EQ(m->GetObject(0)->Style->FrameWidth, 3);
    EXPECT_EQ(m->GetObject(0)->Style->FrameTyp, 15);
    const QImage image = m->GetObject(0)->GetImage()->Image();
    // A 40x20 view gives a 41x21 bitmap. The fill 0xFF0000 shows as blue at the centre.
    EXPECT_EQ(image.size(), QSize(41, 21));
    EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::blue));

    // The frame is the style's to draw as borders, not the bitmap's.
    auto *framed = own(new TfrxPictureView);
    framed->SetBounds(0, 0, 20, 20);
    framed->Color = 0xFF;
    framed->Frame()->Typ = ftLeft | ftRight | ftTop | ftBottom;
    framed->Frame()->Width = 3;
    TfrxIEMatrix pictures;
    pictures.AddView(framed);
    // Pixel (1,1) lies inside the 3-wide frame, yet it shows the red fill, so no frame was drawn
    // into the bitmap.
    EXPECT_EQ(pictures.GetObject(0)->GetImage()->Image().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(framed->Frame()->Width, 3);

    // A hair-thin picture still gets a pixel; one drawn leftwards turns.
    auto *thin = shape(10, 10, 0.4, 20, skEllipse);
    m->AddView(thin);
    // A width of 0.4 rounds up to 1, which gives a 2x21 bitmap.
    EXPECT_EQ(m->GetObject(1)->Width, 1);
    EXPECT_EQ(m->GetObject(1)->GetImage()->Image().size(), QSize(2, 21));
    auto *back = shape(50, 10, -30, 20, skEllipse);
    back->Color = 0xFF0000;
    m->AddView(back);
    const TfrxIEMObject *o = m->GetObject(2);
    // Left 50 with width -30 turns into left 20 with width 30, and the picture is still drawn.
    EXPECT_EQ((std::vector<double>{o->Left, o->Top, o->Width, o->Height}), (std::vector<double>{20, 10, 30, 20}));
    EXPECT_EQ(o->GetImage()->Image().pixelColor(15, 10), QColor(Qt::blue));

    // A size no bitmap can have: an empty object, no picture.
    m->AddView(shape(0, 0, 1e12, 20, skEllipse));
    // 1e12 is wider than any bitmap, so the placement falls back to an empty text that keeps the
    // full width.
    EXPECT_TRUE(m->GetObject(3)->IsText);
    EXPECT_EQ(m->GetObject(3)->GetImage(), nullptr);
    EXPECT_EQ(m->GetObject(3)->Width, 1e12);

    // A rotated text with RotatedAsPicture on is a picture.
    auto *turned = memo(0, 0, 20, 40, QStringLiteral("up"));
    turned->SetRotation(90);
    m->RotatedAsPicture = true;
    m->AddView(turned);
    EXPECT_FALSE(m->GetObject(4)->IsText);
    // As a picture, the rotated text has no lines.
    EXPECT_TRUE(m->GetObject(4)->Lines.isEmpty());
    // Not drawing pictures: an empty text object.
    m->DrawPictures = false;
    // With DrawPictures off, shapes become empty texts.
    m->AddView(shape(0, 0, 10, 10, skEllipse));
    EXPECT_TRUE(m->GetObject(5)->IsText);
    EXPECT_EQ(m->GetObject(5)->GetImage(), nullptr);
}

TEST_F(ExportMatrix, AnchorLinksBecomePageLinks)
{
    TfrxReport report(lib);
    auto pages = std::make_unique<TfrxPreviewPages>(&report);
    // Kept before the move, so the pages can still be reached after AttachEngine takes the
    // unique_ptr.
    TfrxPreviewPages *store = pages.get();
    report.AttachEngine(nullptr, std::move(pages));
    // The anchor is recorded on page index 2, so a link to it reads "@3", the page number counted
    // from 1.
    store->CurrentPageIndex = 2;
    store->AddAnchor(QStringLiteral("Итоги"));

    const struct {
        bool withReport;
        // The lower-case "#итоги" finds the anchor "Итоги". An unknown anchor gives "@1". A link
        // to another address, or a matrix with no AnchorReport, leaves the URL as it is.
        QString url, expected;
    } cases[] = {
        {true, QStringLiteral("#итоги"), QStringLiteral("@3")},
        {true, QStringLiteral("#missing"), QStringLiteral("@1")},
        {true, QStringLiteral("http://x/#a"), QStringLiteral("http://x/#a")},
        {false, QStringLiteral("#итоги"), QStringLiteral("#итоги")},
    };
    for (const auto &c : cases) {
        auto m = matrix();
        m->AnchorReport = c.withReport ? &report : nullptr;
        auto *v = memo(0, 0, 10, 10);
        v->SetURL(c.url);
        m->AddView(v);
        EXPECT_EQ(m->GetObject(0)->URL, c.expected);
    }
}

TEST_F(ExportMatrix, ViewsOnAPageArePlacedByTheirAbsolutePosition)
{
    TfrxReport report(lib);
    auto *page = new TfrxReportPage(&report);
    auto *band = new TfrxMasterData(page);
    band->SetBounds(0, 100, 700, 40);
    auto *inBand = new TfrxMemoView(band);
    inBand->SetBounds(30, 5, 100, 20);
    auto m = matrix();
    m->AddView(inBand);
    const TfrxIEMObject *o = m->GetObject(0);
    // The band's top of 100 is added to the memo's 5, giving 105. The band's left of 0 leaves the
    // memo's 30 as it is.
    EXPECT_EQ((std::vector<double>{o->Left, o->Top}), (std::vector<double>{30, 105}));
}

TEST_F(ExportMatrix, CutFramedTextKeepsItsSidesWhenEdgesAreThinnedAway)
{
    // With a tolerance the framed text's left edge (2) gives way to the
    // other text's (4); the fragments still draw the text's outer sides.
    auto m = matrix();
    m->Tolerance = 5;
    auto *framed = memo(2, 2, 100, 40, QStringLiteral("framed"));
    framed->Frame()->Typ = ftLeft | ftTop | ftRight | ftBottom;
    m->AddView(framed);
    m->AddView(memo(4, 20, 60, 40, QStringLiteral("over")));
    m->BuildGrid();
    // The framed text's record keeps its left of 2 and has no lines. Its text moves to fragment
    // #2, which starts at 4 and has frame 7 (left, right, top). Fragment #3 has frame 10 (right
    // and bottom).
    EXPECT_EQ(dump(*m), R"(x: 4 64 102
y: 2 20 42 60
| 2 2 .
| 1 3 .
| 1 . .
| . . .
#0 at 0,0 span 2x2 [2 2 100 40] s0 text
#1 at 0,1 span 1x2 [4 20 60 40] s1 text "over"
#2 at 0,0 span 2x1 [4 2 98 18] s2 text "framed" from #0
#3 at 1,1 span 1x1 [64 20 38 22] s3 text from #0
s0 Arial 10 c0 fill none frame 15 w1 c0
s1 Arial 10 c0 fill none frame 0 w1 c0
s2 Arial 10 c0 fill none frame 7 w1 c0
s3 Arial 10 c0 fill none frame 10 w1 c0)");
}

TEST_F(ExportMatrix, TallAndWideGapsAreSplitByTheCellLimits)
{
    auto m = matrix();
    // The limits split the 70 tall text at 30 and 60, and its 100 width at 40 and 80. A single
    // object then spans 3x3 cells.
    m->MaxCellHeight = 30;
    m->MaxCellWidth = 40;
    m->AddView(memo(0, 0, 100, 70, QStringLiteral("big")));
    m->BuildGrid();
    EXPECT_EQ(dump(*m), R"(x: 0 40 80 100
y: 0 30 60 70
| 0 0 0 .
| 0 0 0 .
| 0 0 0 .
| . . . .
#0 at 0,0 span 3x3 [0 0 100 70] s0 text "big"
s0 Arial 10 c0 fill none frame 0 w1 c0)");
}

TEST_F(ExportMatrix, BuildingShowsElevenSteps)
{
    LoggingWindows windows;
    // Reset to nullptr before windows goes out of scope, since lib outlives this test body.
    lib.Windows = &windows;
    {
        // Built with the library, and ShowProgress is not turned off, so BuildGrid reports to
        // lib.Windows.
        TfrxIEMatrix m(&lib);
        m.AddView(memo(0, 0, 10, 10));
        m.BuildGrid();
    }
    {
        // With ShowProgress off nothing reaches the log, even with no views, so the expected log
        // holds one build's steps only.
        TfrxIEMatrix quiet(&lib);
        quiet.ShowProgress = false;
        quiet.BuildGrid();
    }
    lib.Windows = nullptr;
    EXPECT_EQ(windows.log, (QStringList{"open 11 " + lib.Resources.Get(QStringLiteral("ProgressWait")), "1",
                                        "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "closed"}));
}

// The cases the banded engine's matrix is tried on, through this library's
// views: the grid row by row ("/" between rows), each cell the first letter
// of its object's text, "#" for an object without text, "." for none.
TEST_F(ExportMatrix, CasesSharedWithTheBandedEnginesMatrix)
{
    // The text defaults to empty, so line entries need only the kind and the rectangle.
    struct Obj {
        char kind; // 'T' text, 'L' line
        double x, y, w, h;
        QString text = {};
    };
    auto grid = [](const TfrxIEMatrix &m) {
        QStringList rows;
        for (int r = 0; r < m.RowCount(); ++r) {
            QString row;
            for (int c = 0; c < m.ColumnCount(); ++c) {
                const TfrxIEMObject *o = m.GetCellObject(c, r);
                // A missing or empty first line prints as "#", which marks fragments and lines.
                row += !o ? u'.' : (o->Lines.isEmpty() || o->Lines[0].isEmpty() ? u'#' : o->Lines[0][0]);
            }
            rows << row;
        }
        return rows.join(u'/');
    };
    auto positions = [](const TfrxIEMatrix &m, bool y) {
        QStringList out;
        for (int i = 0; i < (y ? m.YPositionCount() : m.XPositionCount()); ++i)
            out << num(y ? m.RowTop(i) : m.ColumnLeft(i));
        return out.join(u' ');
    };
    const struct {
        const char *name;
        std::vector<Obj> objects;
        double tolerance, maxCellHeight;
        QString columns, rows, grid;
    } cases[] = {
        {"boundaries closer than the tolerance keep the larger",
         {{'T', 0, 0, 100, 20, "a"}, {'T', 101, 0, 50, 20, "b"}},
         2, 0, "0 101 151", "0 20", "ab./..."},
        {"rows are split by the largest cell height",
         {{'T', 0, 0, 10, 10, "a"}, {'T', 0, 1210, 10, 10, "b"}},
         0, 539.88, "0 10", "0 10 549.88 1089.76 1210 1220", "a./../../../b./.."},
        {"a width of 0 covers no column",
         {{'T', 0, 0, 50, 10, "a"}, {'T', 20, 0, 0, 10, "z"}},
         0, 0, "0 20 50", "0 10", "aa./..."},
        {"a later object over the lower right quarter cuts the earlier one",
         {{'T', 0, 0, 100, 100, "a"}, {'T', 50, 50, 50, 50, "b"}},
         0, 0, "0 50 100", "0 50 100", "aa./#b./..."},
        {"a vertical line is one thin column",
         {{'L', 30, 0, 0, 40}, {'T', 0, 0, 30, 40, "a"}},
         0, 0, "0 30 31", "0 40", "a#./..."},
        {"a slanting line is a picture",
         {{'L', 0, 0, 20, 20}},
         0, 0, "0 20", "0 20", "#./.."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto m = matrix();
        m->Tolerance = c.tolerance;
        m->MaxCellHeight = c.maxCellHeight;
        for (const Obj &o : c.objects) {
            if (o.kind == 'T')
                m->AddView(memo(o.x, o.y, o.w, o.h, o.text));
            else
                m->AddView(line(o.x, o.y, o.w, o.h));
        }
        m->BuildGrid();
        EXPECT_EQ(positions(*m, false), c.columns);
        EXPECT_EQ(positions(*m, true), c.rows);
        EXPECT_EQ(grid(*m), c.grid);
    }

    // The pieces of a cut framed text keep the sides on its edges (this
    // matrix's bits: left 1, right 2, top 4, bottom 8).
    auto m = matrix();
    auto *a = memo(0, 0, 100, 100, QStringLiteral("a"));
    a->Frame()->Typ = 15;
    m->AddView(a);
    m->AddView(memo(50, 50, 50, 50, QStringLiteral("b")));
    m->BuildGrid();
    ASSERT_EQ(grid(*m), "aa./#b./...");
    EXPECT_EQ(m->GetCellObject(0, 0)->Style->FrameTyp, ftTop | ftLeft | ftRight);
    EXPECT_EQ(m->GetCellObject(0, 1)->Style->FrameTyp, ftLeft | ftBottom);
    // The piece in cell (0,0) carries the text "a". The original keeps no lines and is the parent
    // of that piece.
    EXPECT_EQ(m->GetCellObject(0, 0)->Parent, m->GetObject(0));
    EXPECT_TRUE(m->GetObject(0)->Lines.isEmpty());
}
