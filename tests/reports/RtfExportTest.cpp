// The RTF export byte for byte: paragraphs with tab stops and table rows,
// formatting written on change, white as black, escaped text in the Windows
// code page, the font and colour tables, pictures as metafile frames.

#include "ReportTestSupport.h"

#include "reports/model/PreparedPages.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/export/RtfExport.h"
#include "reports/addins/BarcodeView.h"
#include "reports/addins/ShapeView.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace reports;

class RtfExportTest : public ::testing::Test {
protected:
    // A fresh report library for each test.
    ReportLibrary lib;
};

struct Piece {
    int page, x, y, left, right;
    QString text, font;
    int size, style;
    std::uint32_t color;
    int alignment = 0;
};

// Two pages: a bold white text and a right-aligned red one on the first
// line of page 1, a line further down on page 2.
const std::vector<Piece> kPieces = {
    {0, 100, 0, 98, 200, "Итог {1}", "Arial", 10, 2, 0xFFFFFF},
    {0, 250, 0, 200, 300, "12\\3", "Arial", 10, 0, 0x0000FF, 1},
    {1, 100, 28, 98, 250, "Ёлка", "Times New Roman", 12, 0, 0},
};

QByteArray exportPieces(reports::ReportLibrary &lib, TfrRTFExport &filter, const std::vector<Piece> &pieces, int pages,
                        const std::function<void(int)> &onPage = {})
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    filter.Stream = &out;
    MemoView memo(&lib);
    filter.OnBeginDoc();
    for (int page = 0; page < pages; ++page) {
        filter.OnBeginPage();
        if (onPage)
            onPage(page);
        for (const Piece &p : pieces) {
            if (p.page != page)
                continue;
            memo.Font.Name = p.font;
            memo.Font.Size = p.size;
            memo.Font.Style = p.style;
            memo.Font.Color = p.color;
            memo.Alignment = p.alignment;
            filter.OnText(QRect(p.left, p.y, p.right - p.left, 14), p.x, p.y, p.text, 0, &memo);
        }
        filter.OnEndPage();
    }
    filter.OnEndDoc();
    return out.data();
}

const QByteArray kHead = "{\\rtf1\\ansi\\ansicpg1251\r\n\\margl600\\margr600\\margt600\\margb600\r\n"
                         "{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset204 Times New Roman;}}\r\n"
                         "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\r\n";

TEST_F(RtfExportTest, ParagraphsAndTables)
{
    const struct {
        bool table;
        QByteArray body;
    } cases[] = {
        {false, "\\pard\\tx2000\\tqr\\tx6000{\\tab\\f0\\fs20\\b\\cf1 \\'c8\\'f2\\'ee\\'e3 \\{1\\}"
                "\\tab\\b0\\cf2 12\\\\3\\par}\r\n"
                "\\page\r\n"
                "\\pard\\tx2000{\\tab\\f1\\fs24\\cf1 \\'a8\\'eb\\'ea\\'e0\\par}\r\n"
                "\\par}"},
        // Rows start at the margin: an empty cell up to the first piece;
        // each piece's cell spans its text's place, a right-aligned one
        // ending at its right edge; the page break ends a paragraph a point
        // high.
        {true, "\\trowd \\trgaph0\\trleft0\\cellx2000\\cellx4000\\cellx6000 \\pard \\intbl \\cell "
               "{\\f0\\fs20\\b\\cf1 \\'c8\\'f2\\'ee\\'e3 \\{1\\}}\\cell \\qr{\\f0\\fs20\\cf2 12\\\\3}\\cell "
               "\\pard \\intbl \\row\r\n"
               "\\pard\r\n"
               "\\pard\\plain\\fs2\\sl-20\\slmult0 \\page\\par\r\n"
               "\\trowd \\trgaph0\\trleft0\\cellx2000\\cellx5000 \\pard \\intbl \\cell {\\f1\\fs24\\cf1 \\'a8\\'eb\\'ea\\'e0}\\cell "
               "\\pard \\intbl \\row\r\n"
               "\\pard\r\n"
               "\\par}"},
    };
    for (const auto &c : cases) {
        TfrRTFExport filter(lib);
        filter.ConvertToTable = c.table;
        EXPECT_EQ(exportPieces(lib, filter, kPieces, 2), kHead + c.body) << (c.table ? "table" : "paragraphs");
    }
}

TEST_F(RtfExportTest, EmptyLinesAndBreaks)
{
    TfrRTFExport filter(lib);
    filter.KillEmptyLines = false;
    filter.PageBreaks = false;
    const QByteArray out = exportPieces(lib, filter, {{0, 0, 14, 0, 50, "a", "Arial", 10, 0, 0}, {1, 0, 0, 0, 50, "b", "Arial", 10, 0, 0}}, 2);
    EXPECT_TRUE(out.contains("\r\n{\\pard \\par}\r\n\\pard\\tx0{\\tab\\f0\\fs20\\cf1 a\\par}\r\n\\pard\\tx0{"))
        << out.toStdString();
    EXPECT_FALSE(out.contains("\\page"));
}

// Long tables are written in lines of at most 254 characters.
TEST_F(RtfExportTest, TablesWrapAt254)
{
    std::vector<Piece> pieces;
    for (int i = 0; i < 12; ++i)
        pieces.push_back({0, 0, 14 * i, 0, 50, "x", QStringLiteral("Font with a rather long name %1").arg(i), 10, 0,
                          std::uint32_t(i * 0x010101)});
    TfrRTFExport filter(lib);
    const QByteArray out = exportPieces(lib, filter, pieces, 1);
    const QList<QByteArray> lines = out.split('\n');
    int tableLines = 0;
    for (const QByteArray &l : lines) {
        if (l.startsWith("\\pard"))
            break;
        EXPECT_LE(l.size() - 1, 254) << l.toStdString();
        ++tableLines;
    }
    EXPECT_GT(tableLines, 4) << "both tables took more than one line";
    EXPECT_TRUE(out.contains("{\\f11\\fcharset204 Font with a rather long name 11;}}\r\n"));
}

// A 8 x 2 picture of 24 bits, its file made byte by byte: 14 bytes of file
// header, 40 of info, two rows of 24 bytes.
QByteArray flatBmp()
{
    QByteArray b(14 + 40 + 48, '\0');
    auto put = [&b](int at, quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, 102, 4);  // file size
    put(10, 54, 4);  // offset of the bits
    put(14, 40, 4);  // info size
    put(18, 8, 4);   // width
    put(22, 2, 4);   // height
    put(26, 1, 2);   // planes
    put(28, 24, 2);  // bits per pixel
    for (int i = 54; i < 102; ++i)
        b[i] = static_cast<char>(0xAB);
    return b;
}

// Exported from a report, the document names the paper and margins of its
// first page (a margin left at 0 is the printer's, 5 mm on the virtual
// one); a page whose pieces run past the paper's text width is narrowed
// to it.
TEST_F(RtfExportTest, ThePaperAndMarginsOfTheReport)
{
    const struct {
        int orientation, margin; // report units
        int x[2];                // where the pieces stand
        QByteArray head, line;
    } cases[] = {
        {0, 36, {100, 250}, "\\paperw11906\\paperh16838\\margl566\\margr566\\margt566\\margb566\r\n",
         "\\pard\\tx2000\\tx5000{"},
        // At the export's scale the line would end at 14000 twips, past the
        // 10774 of the sheet less its margins.
        {0, 36, {350, 700}, "\\paperw11906\\paperh16838\\margl566\\margr566\\margt566\\margb566\r\n",
         "\\pard\\tx5387\\tx10774{"},
        {1, 0, {350, 700}, "\\paperw16838\\paperh11906\\landscape\\margl283\\margr283\\margt283\\margb283\r\n",
         "\\pard\\tx7000\\tx14000{"},
    };
    for (const auto &c : cases) {
        TfrReport report(lib);
        Page page(lib);
        page.ChangePaper(9, 0, 0, -1, c.orientation);
        page.MarginLeft = page.MarginTop = page.MarginRight = page.MarginBottom = c.margin;
        report.EMFPages->Add(page);
        lib.State.CurrentReport = &report;
        TfrRTFExport filter(lib);
        const QByteArray out = exportPieces(lib, filter,
                                            {{0, c.x[0], 0, c.x[0], c.x[0], "a", "Arial", 10, 0, 0},
                                             {0, c.x[1], 0, c.x[1], c.x[1], "b", "Arial", 10, 0, 0}},
                                            1);
        lib.State.CurrentReport = nullptr;
        EXPECT_TRUE(out.startsWith("{\\rtf1\\ansi\\ansicpg1251\r\n" + c.head)) << out.left(120).toStdString();
        EXPECT_TRUE(out.contains("\r\n" + c.line)) << out.toStdString();
    }
}

// In table mode a framed piece's cell is its frame, the frame's sides its
// borders, the text keeping its room from the frame (a right-aligned one
// at the right, a left-aligned one through the word readers take for the
// left); frames side by side meet though their edges round a unit apart.
TEST_F(RtfExportTest, FramesAreTheCellsBorders)
{
    TfrRTFExport filter(lib);
    filter.ConvertToTable = true;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    filter.Stream = &out;
    MemoView left(&lib), right(&lib);
    left.SetBounds(100, 0, 100, 14);
    left.FrameTyp = 15;
    right.SetBounds(201, 0, 99, 14);
    right.FrameTyp = 4 | 1; // left and right only
    right.Alignment = frtaRight;
    filter.OnBeginDoc();
    filter.OnBeginPage();
    filter.OnText(QRect(101, 0, 97, 14), 103, 0, "a", 15, &left);
    filter.OnText(QRect(202, 0, 96, 14), 260, 0, "b", 5, &right);
    filter.OnEndPage();
    filter.OnEndDoc();
    EXPECT_TRUE(out.data().contains(
        "\\trowd \\trgaph0\\trleft0\\cellx2000"
        "\\clbrdrt\\brdrs\\brdrw15\\clbrdrl\\brdrs\\brdrw15\\clbrdrb\\brdrs\\brdrw15\\clbrdrr\\brdrs\\brdrw15"
        "\\clpadt60\\clpadft3\\cellx4000"
        "\\clbrdrl\\brdrs\\brdrw15\\clbrdrr\\brdrs\\brdrw15\\clpadr40\\clpadfr3\\cellx6000 "
        "\\pard \\intbl \\cell {\\f0\\fs20\\cf1 a}\\cell \\qr{\\f0\\fs20\\cf1 b}\\cell \\pard \\intbl \\row\r\n"))
        << out.data().toStdString();
}

// A picture is a shape behind the text at its place, anchored in a
// paragraph a point high; the lines of its page keep their places down the
// page: the empty ones (line 2, 4 units apart from the text at 0 and the
// one at 42: three lines of 14) are written exactly a line high, the texts
// at least, none dropped. As a frame in the flow the texts below it went to
// the page's top, over it.
TEST_F(RtfExportTest, PicturesAreShapesBehindTheTextWhoseLinesKeepTheirPlaces)
{
    PictureView picture(&lib);
    ASSERT_TRUE(picture.Picture.loadFromBytes(flatBmp()));
    picture.SetBounds(50, 65, 40, 20);
    PictureView empty(&lib);
    empty.SetBounds(0, 0, 10, 10);
    for (const bool bitmaps : {false, true}) {
        SCOPED_TRACE(bitmaps);
        TfrRTFExport filter(lib);
        filter.ExportBitmaps = bitmaps;
        const QByteArray out = exportPieces(lib, filter, {{0, 0, 0, 0, 50, "above", "Arial", 10, 0, 0}, {0, 0, 42, 0, 50, "below", "Arial", 10, 0, 0}}, 1, [&](int) {
            filter.OnData(picture.Left, picture.Top, &picture);
            filter.OnData(empty.Left, empty.Top, &empty);
        });
        const QByteArray dib = flatBmp().mid(14).toHex().toUpper();
        const QByteArray shape =
            "\\pard\\plain\\fs2\\sl-20\\slmult0 {\\shp{\\*\\shpinst\\shpleft1000\\shptop1000\\shpright1800"
            "\\shpbottom1400\\shpfhdr0\\shpbxmargin\\shpbymargin\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz0"
            "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fBehindDocument}{\\sv 1}}"
            "{\\sp{\\sn pib}{\\sv {\\pict\\wmetafile8\\picw1059\\pich529\\picwgoal800\\pichgoal400 "
            "\\picbmp\\picbpp4\r\n"
            "0100090000035E00000000003A0000000000050000000b0200000000050000000c0202000800"
            "05000000090200000000050000000102ffffff0004000000070103003A000000430f2000cc000000"
            "02000800000000000200080000000000\r\n"
            + dib.left(128) + "\r\n" + dib.mid(128) + "030000000000}}}}}\r\n\\par\r\n";
        const QByteArray lines = "\\pard\\sl-215\\slmult0\\tx0{\\tab\\f0\\fs20\\cf1 above\\par}\r\n"
                                 "{\\pard\\plain\\fs2\\sl-215\\slmult0 \\par}\r\n"
                                 "{\\pard\\plain\\fs2\\sl-215\\slmult0 \\par}\r\n"
                                 "\\pard\\sl-215\\slmult0\\tx0{\\tab\\f0\\fs20\\cf1 below\\par}\r\n";
        EXPECT_EQ(out.contains(shape + lines), bitmaps) << out.toStdString();
        EXPECT_EQ(out.count("\\pict"), bitmaps ? 1 : 0) << "an empty picture writes nothing";
        // Without pictures the empty lines go as the choice says.
        EXPECT_EQ(out.contains("\\sl-215"), bitmaps);
    }
}

// Every object the lines cannot hold reaches the RTF with the pictures
// (only picture objects did, the rest were left out without a word): a
// barcode, a figure and an upright text as pictures of themselves (the
// upright text's lines then left out of the lines), a line and a diagonal
// as line shapes in their colours, rising or falling, each over the ones
// before it; without pictures none of them.
TEST_F(RtfExportTest, EveryObjectTheLinesCannotHoldIsAShape)
{
    BarCodeView barcode(&lib);
    barcode.Memo = QStringList{QStringLiteral("12345678")};
    barcode.SetBounds(0, 0, 120, 50);
    ShapeView ellipse(&lib);
    ellipse.ShapeType = skEllipse;
    ellipse.FillColor = 0x00FFFF;
    ellipse.SetBounds(130, 0, 60, 40);
    ShapeView rising(&lib);
    rising.ShapeType = skDiagonal1;
    rising.FrameColor = 0x0000FF;
    rising.FrameWidth = 2;
    rising.SetBounds(200, 0, 65, 26);
    LineView rule(&lib);
    rule.FrameColor = 0xFF0000;
    rule.SetBounds(0, 60, 130, 3);
    MemoView upright(&lib);
    upright.Alignment = frtaVertical;
    upright.Memo = QStringList{QStringLiteral("Северная граница")};
    upright.SetBounds(280, 0, 20, 100);
    for (const bool bitmaps : {false, true}) {
        SCOPED_TRACE(bitmaps);
        TfrRTFExport filter(lib);
        filter.ExportBitmaps = bitmaps;
        const QByteArray out = exportPieces(lib, filter, {{0, 0, 90, 0, 50, "below", "Arial", 10, 0, 0}}, 1, [&](int) {
            for (View *v : std::initializer_list<View *>{&barcode, &ellipse, &rising, &rule, &upright})
                filter.OnData(v->Left, v->Top, v);
            filter.OnText(QRect(280, 0, 20, 100), 280, 0, upright.Memo.front(), 0, &upright);
        });
        EXPECT_EQ(out.count("{\\sp{\\sn shapeType}{\\sv 75}}"), bitmaps ? 3 : 0) << "barcode, ellipse, upright text";
        EXPECT_EQ(out.count("{\\sp{\\sn shapeType}{\\sv 20}}"), bitmaps ? 2 : 0) << "diagonal, line";
        EXPECT_EQ(out.contains("\\shpleft4000\\shptop0\\shpright5300\\shpbottom520\\shpfhdr0\\shpbxmargin"
                               "\\shpbymargin\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz2{\\sp{\\sn shapeType}{\\sv 20}}"
                               "{\\sp{\\sn fBehindDocument}{\\sv 1}}{\\sp{\\sn lineColor}{\\sv 255}}"
                               "{\\sp{\\sn lineWidth}{\\sv 19685}}{\\sp{\\sn fFlipV}{\\sv 1}}"),
                  bitmaps)
            << out.toStdString();
        // The line runs along its longer side: level, 130 units long.
        EXPECT_EQ(out.contains("\\shpleft0\\shptop923\\shpright2600\\shpbottom923"), bitmaps);
        EXPECT_EQ(out.contains("{\\sp{\\sn lineColor}{\\sv 16711680}}"), bitmaps);
        EXPECT_EQ(out.contains("\\'d1\\'e5\\'e2"), !bitmaps) << "the upright text as lines only without pictures";
        EXPECT_TRUE(out.contains("below"));
    }
}

TEST_F(RtfExportTest, RegistersWhileItLives)
{
    auto desc = [this] {
        for (const ExportFilterInfo &f : ExportFilters(lib))
            if (f.ClassName == "TfrRTFExport")
                return f.FilterDesc + u' ' + f.FilterExt;
        return QString();
    };
    {
        TfrRTFExport filter(lib);
        EXPECT_EQ(filter.ScaleX, 1.3);
        EXPECT_EQ(desc(), QStringLiteral("Файл Rich Text (*.rtf) *.rtf"));
        for (const ExportFilterInfo &f : ExportFilters(lib))
            EXPECT_NE(f.ClassName, "TfrTextExport") << "the derived filter is not the text one";
    }
    EXPECT_EQ(desc(), QString());
}

} // namespace
