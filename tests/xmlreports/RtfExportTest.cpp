// The RTF export of prepared pages: golden documents of small pages built
// in code (tests/xmlreports/rtf, written anew with TOLVANE_WRITE_GOLDEN set),
// the three faults of the table walk (content in the first column, content
// right at a page's top, system colours), the text builders, the options
// and the errors of writing.

#include "ReportTestClasses.h"
#include "TestPaths.h"

#include "platform/Environment.h"
#include "platform/Service.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Reflection.h"
#include "platform/classlib/Streams.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"
#include "xmlreports/Bands.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Resources.h"
#include "xmlreports/RtfExport.h"
#include "xmlreports/Views.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace xmlreports;

namespace {

constexpr double kMm = 3.77953;

// A report of pages built in code; the pages are the report's children.
struct BuiltPages {
    BuiltPages()
    {
        report.ReportOptions()->Name = QStringLiteral("Ведомость");
        report.EngineOptions()->NewSilentMode = simSilent;
    }
    // An A4 page with margins of 10 mm and one band across it.
    TfrxBand *page(TPrinterOrientation orientation = poPortrait, double margin = 10)
    {
        auto *p = new TfrxReportPage(&report);
        p->SetPaperWidth(210);
        p->SetPaperHeight(297);
        if (orientation == poLandscape)
            p->SetOrientation(poLandscape);
        p->LeftMargin = p->RightMargin = p->TopMargin = p->BottomMargin = margin;
        pages.push_back(p);
        auto *band = new TfrxMasterData(p);
        band->SetBounds(0, 0, p->Width() - 2 * margin * kMm, 400);
        return band;
    }
    TfrxMemoView *memo(TfrxComponent *band, double x, double y, double w, double h, const QString &text)
    {
        auto *m = new TfrxMemoView(band);
        m->SetBounds(x, y, w, h);
        m->SetText(text);
        m->Font()->SetName(QStringLiteral("Arial"));
        m->Font()->SetSize(10);
        return m;
    }

    // The pages prepared (each page with its bands, as the engine adds
    // them) and exported by the prepared pages.
    bool drive(TfrxCustomExportFilter &filter)
    {
        TfrxPreviewPages prepared(&report);
        for (TfrxReportPage *p : pages) {
            prepared.AddSourcePage(p);
            prepared.AddPage(p);
            for (TfrxComponent *band : p->Objects())
                prepared.AddObject(band);
        }
        filter.ShowDialog = false;
        return prepared.Export(&filter);
    }

    // The document written to a stream with the clock pinned.
    QByteArray rtf(const std::function<void(TfrxRTFExport &)> &setUp = {})
    {
        platform::ScopedService<platform::Clock> clock{platform::Clock(QDateTime(QDate(2026, 3, 9), QTime(14, 5)))};
        TfrxRTFExport filter(lib);
        filter.ShowProgress = false;
        filter.Creator = QStringLiteral("Tolvane test");
        platform::classlib::TMemoryStream out;
        filter.Stream = &out;
        if (setUp)
            setUp(filter);
        drive(filter);
        return out.Memory();
    }

    xmltest::TestLibrary lib;
    TfrxReport report{lib};
    std::vector<TfrxReportPage *> pages;
};

QString goldenPath(const QString &name)
{
    return QStringLiteral(TOLVANE_SOURCE_DIR "/tests/xmlreports/rtf/") + name;
}

void expectGolden(const QString &name, const QByteArray &bytes)
{
    const QString path = goldenPath(name);
    if (qEnvironmentVariableIsSet("TOLVANE_WRITE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
        out.write(bytes);
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "missing golden file " << path.toStdString();
    EXPECT_EQ(bytes.toStdString(), in.readAll().toStdString()) << name.toStdString();
}

// The lines of a document that start with the prefix.
QList<QByteArray> linesStarting(const QByteArray &doc, const QByteArray &prefix)
{
    QList<QByteArray> out;
    for (const QByteArray &line : doc.split('\n'))
        if (line.startsWith(prefix))
            out << line.chopped(line.endsWith('\r') ? 1 : 0);
    return out;
}

// A stand-in for a rich-text view: the matrix knows one by its class name
// and takes its RTF source as it is.
class TfrxRichView : public TfrxView {
    TOLVANE_CLASSINFO
public:
    using TfrxView::TfrxView;
    QString ComponentText() const override
    {
        return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}{\\f1\\fnil Courier New;}}\r\n"
                              "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                              "\\viewkind4\\uc1\\pard\\f0\\fs20 A \\cf1\\f1 B\\par\r\n"
                              "}\r\n");
    }
};

const platform::classlib::ClassInfo &TfrxRichView::staticClassInfo()
{
    static const platform::classlib::ClassInfo info =
        platform::classlib::makeClassInfo<TfrxRichView, TfrxView>("TfrxRichView", {});
    return info;
}

} // namespace

TEST(RtfExportGolden, AllTextGridWithFillFramesAndStyles)
{
    BuiltPages p;
    TfrxBand *band = p.page();
    TfrxMemoView *a = p.memo(band, 0, 0, 100, 20, QStringLiteral("Кадастровый номер"));
    a->Color = 0x00CCFFFF;
    a->Frame()->Typ = ftLeft | ftTop | ftRight | ftBottom;
    a->Font()->SetStyle(1 << platform::classlib::fsBold);
    TfrxMemoView *b = p.memo(band, 100, 0, 80, 20, QStringLiteral("Площадь"));
    b->HAlign = haRight;
    b->VAlign = vaCenter;
    b->Frame()->Typ = ftBottom;
    b->Frame()->Style = fsDash;
    b->Frame()->Width = 2;
    b->Frame()->Color = 0x000000FF;
    TfrxMemoView *c = p.memo(band, 0, 20, 100, 20, QStringLiteral("50:12:0101"));
    c->Font()->SetStyle((1 << platform::classlib::fsItalic) | (1 << platform::classlib::fsUnderline));
    c->Font()->SetColor(0x00008000);
    TfrxMemoView *d = p.memo(band, 100, 20, 80, 20, QStringLiteral("1234,5"));
    d->HAlign = haCenter;
    d->VAlign = vaBottom;
    d->WordBreak = true;
    d->CharSpacing = 1;
    d->Frame()->Typ = ftLeft;
    d->Frame()->Style = fsDouble;
    expectGolden(QStringLiteral("all-text.rtf"), p.rtf());
}

TEST(RtfExportGolden, EmptyTextCellKeepsItsRowHeight)
{
    BuiltPages p;
    TfrxBand *band = p.page();
    p.memo(band, 0, 0, 100, 20, QStringLiteral("Номер"));
    p.memo(band, 0, 20, 100, 10, QString());
    p.memo(band, 0, 30, 100, 20, QStringLiteral("   "));
    const QByteArray doc = p.rtf();
    expectGolden(QStringLiteral("empty-cell.rtf"), doc);
    // 10 px is 150 twips, the row's exact height: the size is
    // min(150 div 15, 20), no paragraph part; a blank text keeps its font's
    // size.
    EXPECT_TRUE(doc.contains("\\trrh-150\\trgaph15\\clvertalt\\cltxlrtb\\cellx1500\\pard\\intbl\r\n"
                             "\\ql{\\f0\\fs10\\cf2 \\cell}"))
        << doc.toStdString();
    EXPECT_TRUE(doc.contains("\\ql{\\f0\\fs20\\cf2    \\cell}"));
}

TEST(RtfExportGolden, VerticalAndHorizontalMerges)
{
    BuiltPages p;
    TfrxBand *band = p.page();
    p.memo(band, 0, 0, 60, 60, QStringLiteral("Три строки"));
    for (int i = 0; i < 3; ++i)
        p.memo(band, 60, i * 20, 90, 20, QString::number(i + 1));
    p.memo(band, 0, 60, 150, 20, QStringLiteral("Три столбца"));
    for (int i = 0; i < 3; ++i)
        p.memo(band, i * 50, 80, 50, 20, QString::number(i + 4));
    const QByteArray doc = p.rtf();
    expectGolden(QStringLiteral("merges.rtf"), doc);
    // Each row definition is written twice (before and after the cells).
    EXPECT_EQ(doc.count("\\clvmgf"), 2);
    EXPECT_EQ(doc.count("\\clvmrg"), 4);
    EXPECT_EQ(doc.count("{\\fs20\\cell}"), 2); // 300 twips div 15
    // The wide object's one cell ends at its right edge, 150 px from the page's margin.
    EXPECT_TRUE(doc.contains("\\cellx2250\\pard")) << doc.toStdString();
}

TEST(RtfExportGolden, LongFontTableGoesOnSeveralLines)
{
    BuiltPages p;
    TfrxBand *band = p.page();
    for (int i = 0; i < 8; ++i) {
        TfrxMemoView *m = p.memo(band, 0, i * 20, 200, 20, QStringLiteral("Шрифт %1").arg(i));
        m->Font()->SetName(QStringLiteral("Очень длинное имя шрифта номер %1").arg(i));
        m->Font()->SetCharset(204);
    }
    // The same name with another character set keeps the first one.
    TfrxMemoView *again = p.memo(band, 0, 160, 200, 20, QStringLiteral("Снова"));
    again->Font()->SetName(QStringLiteral("Очень длинное имя шрифта номер 0"));
    again->Font()->SetCharset(0);
    const QByteArray doc = p.rtf();
    expectGolden(QStringLiteral("long-font-table.rtf"), doc);
    const QList<QByteArray> lines = doc.split('\n');
    ASSERT_GT(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith("{\\fonttbl"));
    EXPECT_LE(lines[1].size(), 255);
    EXPECT_FALSE(lines[2].startsWith("{\\colortbl")); // the table goes on
    EXPECT_FALSE(doc.contains("\\fcharset0 "));
}

TEST(RtfExportGolden, PageBreaksOnAndOff)
{
    BuiltPages p;
    p.memo(p.page(), 0, 0, 100, 20, QStringLiteral("Страница 1"));
    p.memo(p.page(poLandscape), 0, 0, 100, 20, QStringLiteral("Страница 2"));
    const QByteArray on = p.rtf();
    expectGolden(QStringLiteral("page-breaks-on.rtf"), on);
    // The break: the section ends in a short paragraph outside the table
    // (ended in the table, it would fall into the next table's first cell),
    // the next one starts from the defaults with its own page, and a
    // paragraph outside the table opens it (a reader that takes the page
    // from the table would keep the first page's).
    EXPECT_EQ(on.count("\\row}\r\n\\pard\\plain\\fs2\\sl-2\\slmult0\\sect\r\n\\sectd\\pgwsxn16838\\pghsxn11906"), 1)
        << on.toStdString();
    EXPECT_EQ(on.count("\\lndscpsxn\r\n{\\pard\\plain\\fs2\\sl-2\\slmult0\\par}\r\n\\trowd"), 1)
        << on.toStdString();
    EXPECT_FALSE(on.contains("\\pagebb"));
    // A section line for each page: the first one's, then the second one's
    // after the break.
    EXPECT_EQ(linesStarting(on, "\\pgwsxn").size(), 1);
    EXPECT_EQ(linesStarting(on, "\\sectd\\pgwsxn").size(), 1);
    const QByteArray off = p.rtf([](TfrxRTFExport &f) { f.ExportPageBreaks = false; });
    expectGolden(QStringLiteral("page-breaks-off.rtf"), off);
    EXPECT_FALSE(off.contains("\\sect"));
    EXPECT_EQ(linesStarting(off, "\\pgwsxn").size(), 1);
}

TEST(RtfExportGolden, LandscapePage)
{
    BuiltPages p;
    p.memo(p.page(poLandscape, 15), 0, 0, 300, 20, QStringLiteral("Альбомная"));
    const QByteArray doc = p.rtf();
    expectGolden(QStringLiteral("landscape.rtf"), doc);
    // 297 × 210 mm pages, margins of 15 mm; 60 twips of the bottom margin
    // hold the document's last paragraph.
    EXPECT_EQ(linesStarting(doc, "\\pgwsxn"),
              QList<QByteArray>{"\\pgwsxn16838\\pghsxn11906\\marglsxn850\\margrsxn850\\margtsxn850\\margbsxn790"});
    EXPECT_EQ(linesStarting(doc, "\\lndscpsxn").size(), 1);
}

TEST(RtfExportGolden, APictureIsAShapeHoldingItsBitmapInAMetafile)
{
    BuiltPages p;
    TfrxBand *band = p.page();
    p.memo(band, 0, 0, 40, 20, QStringLiteral("Знак"));
    auto *picture = new TfrxPictureView(band);
    picture->SetBounds(40, 0, 2, 2);
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    platform::classlib::TBitmap bitmap;
    bitmap.SetImage(red);
    platform::classlib::TPicture graphic;
    graphic.SetGraphic(&bitmap);
    picture->SetPicture(&graphic);
    const QByteArray doc = p.rtf();
    expectGolden(QStringLiteral("picture.rtf"), doc);
    // A 2 × 2 view 40 pixels from the margin (600 twips): a 3 × 3 bitmap of
    // 14 + 40 + 3 × 12 bytes, S = 45 + 7, in a shape over the view's place
    // placed from the paragraph that opens the page.
    EXPECT_TRUE(doc.contains("{\\shp{\\*\\shpinst\\shpleft600\\shptop0\\shpright630\\shpbottom30"
                             "\\shpfhdr0\\shpbxmargin\\shpbypara"))
        << doc.toStdString();
    EXPECT_TRUE(doc.contains("{\\pict\\wmetafile8\\picw53\\pich53\\picwgoal30\\pichgoal30 \\picbmp\\picbpp4\r\n"
                             "01000900000358000000000034000000000005000000"))
        << doc.toStdString();
    // Without pictures nothing of it is written.
    const QByteArray off = p.rtf([](TfrxRTFExport &f) { f.ExportPictures = false; });
    EXPECT_FALSE(off.contains("\\pict"));
}

// The rectangle of lines-and-diagonal.fr3: a level line along its top and
// an upright one down its left side stay the cells' borders beside the
// diagonal, which goes out as a red line shape rising from the bottom-left
// corner (the diagonal, a picture in the cells, took theirs and both were
// lost); a shape crossed by a line is one picture over its whole place,
// with the line a border across it (it was cut at the line and shown in
// its top half).
TEST(RtfExportGolden, LinesSharingARectangleWithADiagonalKeepTheirBorders)
{
    BuiltPages p;
    TfrxBand *band = p.page();
    auto line = [&](double x, double y, double w, double h, bool diagonal, int typ, int colour) {
        auto *l = new TfrxLineView(band);
        l->SetBounds(x, y, w, h);
        l->Diagonal = diagonal;
        l->Frame()->Typ = typ;
        l->Frame()->Width = 2;
        l->Frame()->Color = colour;
    };
    line(300, 80, 300, 0, false, ftTop, 0);
    line(300, 80, 0, 200, false, ftLeft, 0);
    line(300, 280, 300, -200, true, 0, 255);
    auto *ellipse = new TfrxShapeView(band);
    ellipse->Shape = skEllipse;
    ellipse->Color = 0x00FFFF;
    ellipse->SetBounds(20, 300, 200, 80);
    line(0, 340, 260, 0, false, ftTop, 0);
    const QByteArray doc = p.rtf();
    // The top borders of the two level lines and the left border of the
    // upright one (down its two rows); a row's definition is written twice.
    EXPECT_EQ(doc.count("\\clbrdrt\\brdrs\\brdrw40"), 4) << doc.toStdString();
    EXPECT_EQ(doc.count("\\clbrdrl\\brdrs\\brdrw40"), 4) << doc.toStdString();
    EXPECT_TRUE(doc.contains("{\\shp{\\*\\shpinst\\shpleft4500\\shptop1200\\shpright9000\\shpbottom4200"
                             "\\shpfhdr0\\shpbxmargin\\shpbypara\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz0"
                             "{\\sp{\\sn shapeType}{\\sv 20}}{\\sp{\\sn fBehindDocument}{\\sv 1}}"
                             "{\\sp{\\sn lineColor}{\\sv 255}}{\\sp{\\sn lineWidth}{\\sv 19050}}"
                             "{\\sp{\\sn fFlipV}{\\sv 1}}"))
        << doc.toStdString();
    EXPECT_TRUE(doc.contains("\\shpleft300\\shptop4500\\shpright3300\\shpbottom5700")) << doc.toStdString();
    EXPECT_EQ(doc.count("\\pict"), 1);
}

TEST(RtfExportGolden, EscapingOfTheFormatsOwnSigns)
{
    BuiltPages p;
    TfrxBand *band = p.page();
    p.memo(band, 0, 0, 200, 40, QStringLiteral("C:\\карты\\{часть}\r\nвторая строка\x01"));
    const QByteArray doc = p.rtf();
    expectGolden(QStringLiteral("escaping.rtf"), doc);
    EXPECT_TRUE(doc.contains("C:\\\\\\u1082\xea\\u1072\xe0\\u1088\xf0\\u1090\xf2\\u1099\xfb\\\\\\{"
                             "\\u1095\xf7\\u1072\xe0\\u1089\xf1\\u1090\xf2\\u1100\xfc\\}\\line\r\n"))
        << doc.toStdString();
}

// Every character comes through: ASCII as it is, every other character as
// its Unicode number (\uN, a signed 16-bit number) followed by its
// Windows-1251 byte for readers without Unicode, "?" where the code page
// has none (the superscript two, Latin accents, Greek, a character beyond
// 16 bits as its two halves).
TEST(RtfExportGolden, EveryCharacterComesThroughWithItsStandIn)
{
    const struct {
        QString text;
        QByteArray written;
    } cases[] = {
        {QStringLiteral("S = 12"), "S = 12"},
        {QStringLiteral("м²"), "\\u1084\xec\\u178?"},
        {QStringLiteral("№ 17"), "\\u8470\xb9 17"},
        {QStringLiteral("café"), "caf\\u233?"},
        {QStringLiteral("Ελλάδα"), "\\u917?\\u955?\\u955?\\u940?\\u948?\\u945?"},
        {QStringLiteral("«Ґрунт»"), "\\u171\xab\\u1168\xa5\\u1088\xf0\\u1091\xf3\\u1085\xed\\u1090\xf2\\u187\xbb"},
        {QString::fromUtf8("\xf0\x9d\x94\xb8"), "\\u-10187?\\u-8904?"},
    };
    BuiltPages p;
    p.report.ReportOptions()->Name = QStringLiteral("Площа, м²");
    TfrxBand *band = p.page();
    for (size_t i = 0; i < std::size(cases); ++i)
        p.memo(band, 0, 20.0 * double(i), 200, 20, cases[i].text);
    const QByteArray doc = p.rtf();
    expectGolden(QStringLiteral("characters.rtf"), doc);
    for (const auto &c : cases)
        EXPECT_TRUE(doc.contains(" " + c.written + "\\cell}")) << c.written.toStdString() << "\n" << doc.toStdString();
    // The title too.
    EXPECT_TRUE(doc.contains("{\\title \\u1055\xcf\\u1083\xeb\\u1086\xee\\u1097\xf9\\u1072\xe0, "
                             "\\u1084\xec\\u178?}"))
        << doc.toStdString();
}

// Content at the very left edge (no left margin) lies in the grid's first
// column, which the walk took for the empty strip left of the content.
TEST(RtfExportFaults, ContentInTheFirstColumnIsWritten)
{
    BuiltPages p;
    TfrxBand *band = p.page(poPortrait, 0);
    p.memo(band, 0, 0, 50, 20, QStringLiteral("Левый край"));
    p.memo(band, 50, 0, 50, 20, QStringLiteral("Рядом"));
    const QByteArray doc = p.rtf();
    EXPECT_TRUE(doc.contains("\\u1051\xcb\\u1077\xe5\\u1074\xe2\\u1099\xfb\\u1081\xe9 "
                             "\\u1082\xea\\u1088\xf0\\u1072\xe0\\u1081\xe9\\cell}"))
        << doc.toStdString();
    // Both cells, their right edges from the left edge: 50 and 100 px.
    EXPECT_TRUE(doc.contains("\\cellx750\\")) << doc.toStdString();
    EXPECT_TRUE(doc.contains("\\cellx1500\\")) << doc.toStdString();
}

// With no top margin the second page's content starts right at the first
// page's bottom: that row is content, not the gap between the pages.
TEST(RtfExportFaults, ContentRightAtAPagesTopIsWritten)
{
    BuiltPages p;
    for (int i = 0; i < 2; ++i) {
        TfrxBand *band = p.page(poPortrait, 0);
        band->SetHeight(20);
        p.memo(band, 10, 0, 50, 20, QStringLiteral("Страница %1").arg(i + 1));
    }
    const QByteArray doc = p.rtf();
    // "Страница" as the document writes it.
    const QByteArray page = "\\u1057\xd1\\u1090\xf2\\u1088\xf0\\u1072\xe0\\u1085\xed\\u1080\xe8\\u1094\xf6\\u1072\xe0";
    EXPECT_TRUE(doc.contains(page + " 1")) << doc.toStdString();
    EXPECT_TRUE(doc.contains(page + " 2")) << doc.toStdString();
    // The break comes before the second page's row.
    EXPECT_LT(doc.indexOf("\\sect\r\n"), doc.indexOf(page + " 2"));
}

// Pages of different left margins: each page's cells are measured from
// its own margin (they shared the leftmost page's grid, so the page of the
// wider margin began with an empty cell as wide as the difference), and a
// mirrored odd page is placed, and its section written, by its right one.
TEST(RtfExportFaults, EachPageIsMeasuredFromItsOwnMargin)
{
    BuiltPages p;
    const double lefts[] = {20, 10, 10};
    for (int i = 0; i < 3; ++i) {
        TfrxBand *band = p.page();
        p.pages.back()->LeftMargin = lefts[i];
        p.memo(band, 0, 0, 100, 20, QStringLiteral("P%1").arg(i + 1));
    }
    p.pages[1]->MirrorMargins = true;
    p.pages[1]->RightMargin = 30;
    const QByteArray doc = p.rtf();
    // Every row is the one 100 px cell from the margin, nothing before it.
    const QList<QByteArray> rows = linesStarting(doc, "\\trowd");
    ASSERT_EQ(rows.size(), 3) << doc.toStdString();
    for (const QByteArray &row : rows)
        EXPECT_EQ(row.toStdString(), "\\trowd\\trrh-300\\trgaph15\\clvertalt\\cltxlrtb\\cellx1500\\pard\\intbl");
    const QList<QByteArray> sections = linesStarting(doc, "\\pgwsxn") + linesStarting(doc, "\\sectd");
    ASSERT_EQ(sections.size(), 3);
    EXPECT_TRUE(sections[0].contains("\\marglsxn1134\\margrsxn567")) << sections[0].toStdString();
    EXPECT_TRUE(sections[1].contains("\\marglsxn1701\\margrsxn567")) << sections[1].toStdString();
    EXPECT_TRUE(sections[2].contains("\\marglsxn567\\margrsxn567")) << sections[2].toStdString();

    // Content left of its page's margin starts the page's rows there.
    BuiltPages q;
    q.memo(q.page(), -20, 0, 100, 20, QStringLiteral("L"));
    EXPECT_EQ(linesStarting(q.rtf(), "\\trowd").value(0).toStdString(),
              "\\trowd\\trrh-300\\trgaph15\\trleft-300\\clvertalt\\cltxlrtb\\cellx1200\\pard\\intbl");
}

// Rows are as high as on the page, to the twip whatever the rounding, and
// exactly so (a row that grew for its text carried the rest of the page
// over); content below the page's top keeps its place with an empty row
// above it; nothing reaches below the page's text, and the short paragraph
// that ends the document finds its place in the bottom margin.
TEST(RtfExportFaults, RowsKeepThePagesHeights)
{
    BuiltPages p;
    TfrxBand *band = p.page();
    // 277 mm of text: 1046.93 px; a first row 50 px down, then rows of
    // 10.5 px (157.5 twips) to the page's foot and past it.
    band->SetHeight(1100);
    for (int i = 0; i < 96; ++i)
        p.memo(band, 0, 50 + 10.5 * i, 100, 10.5, QStringLiteral("r%1").arg(i));
    const QByteArray doc = p.rtf();
    const QList<QByteArray> rows = linesStarting(doc, "\\trowd");
    ASSERT_GT(rows.size(), 2);
    // The empty row above them as wide as they are.
    EXPECT_TRUE(rows[0].startsWith("\\trowd\\trrh-750\\trgaph15\\cltxlrtb\\cellx1500\\pard")) << rows[0].toStdString();
    qint64 total = 0;
    static const QRegularExpression height(QStringLiteral("^\\\\trowd\\\\trrh-(\\d+)\\\\"));
    for (const QByteArray &row : rows) {
        const QRegularExpressionMatch m = height.match(QString::fromLatin1(row));
        ASSERT_TRUE(m.hasMatch()) << row.toStdString();
        const qint64 h = m.captured(1).toLongLong();
        EXPECT_TRUE(h == 157 || h == 158 || row == rows[0] || row == rows.last()) << h;
        total += h;
    }
    // A4 less 10 mm and 10 mm: 16838 - 567 - 567 twips.
    EXPECT_EQ(total, 16838 - 567 - 567);
    // r94 begins at 1037 px and is cut at the foot; r95 begins below it.
    EXPECT_TRUE(doc.contains("r94\\cell}")) << doc.toStdString();
    EXPECT_FALSE(doc.contains("r95\\cell}"));
    EXPECT_TRUE(doc.endsWith("\\row}\r\n\\pard\\plain\\fs2\\sl-2\\slmult0\\par\r\n}\r\n"));
    EXPECT_TRUE(doc.contains("\\margbsxn507\r\n"));
}

// A system colour (the button face) is written as the colour it stands
// for, and shades its cell.
TEST(RtfExportFaults, SystemColoursAreResolved)
{
    BuiltPages p;
    TfrxMemoView *m = p.memo(p.page(), 0, 0, 100, 20, QStringLiteral("Кнопка"));
    m->Color = static_cast<int>(0xFF00000Fu);
    const QByteArray doc = p.rtf();
    const QByteArray face = rtf::ColorText(static_cast<int>(0xFF00000Fu)).toLatin1();
    EXPECT_NE(face, "\\red15\\green0\\blue0;");
    EXPECT_TRUE(doc.contains(face)) << doc.toStdString();
    EXPECT_TRUE(doc.contains("\\clcbpat")) << doc.toStdString();
    EXPECT_FALSE(doc.contains("\\red15\\green0\\blue0;"));
}

TEST(RtfExportText, Builders)
{
    struct Case {
        QString in, out;
    };
    const Case escapes[] = {
        {QStringLiteral("a\\b"), QStringLiteral("a\\\\b")},
        {QStringLiteral("{x}"), QStringLiteral("\\{x\\}")},
        {QStringLiteral("1\r\n2"), QStringLiteral("1\\line\r\n2")},
        {QStringLiteral("1\n2"), QStringLiteral("1\n2")},
    };
    for (const Case &c : escapes)
        EXPECT_EQ(rtf::EscapeRTF(c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(rtf::ColorText(0x00336699), QStringLiteral("\\red153\\green102\\blue51;"));
    EXPECT_EQ(rtf::ColorText(clTransparent), QStringLiteral("\\red255\\green255\\blue255;"));
    using platform::classlib::fsBold;
    using platform::classlib::fsItalic;
    using platform::classlib::fsUnderline;
    EXPECT_EQ(rtf::FontStyleControls((1 << fsBold) | (1 << fsItalic) | (1 << fsUnderline)),
              QStringLiteral("\\i\\b\\ul"));
    EXPECT_EQ(rtf::AlignControl(haBlock), QStringLiteral("\\ql"));
    EXPECT_EQ(rtf::VAlignControl(vaTop), QStringLiteral("\\clvertalt"));
    for (QChar key : QStringLiteral("0123456789,-\b"))
        EXPECT_TRUE(rtf::PageNumberKeyAllowed(key)) << int(key.unicode());
    for (QChar key : QStringLiteral("a .;"))
        EXPECT_FALSE(rtf::PageNumberKeyAllowed(key)) << int(key.unicode());
}

TEST(RtfExportOptions, StreamFileNameAndDialogs)
{
    BuiltPages p;
    TfrxRTFExport filter(p.lib);
    filter.Report = &p.report;
    // Neither a file nor a stream: nothing to export to.
    EXPECT_FALSE(filter.Start());
    filter.Finish(); // nothing started, nothing happens
    // With a stream nothing is asked.
    platform::classlib::TMemoryStream out;
    filter.Stream = &out;
    testsupport::ScriptedAnswers none;
    EXPECT_EQ(filter.ShowModal(), 1);
    EXPECT_TRUE(filter.Start());
    EXPECT_TRUE(none.fileRequests().empty());
    filter.Stream = nullptr;
    // The options window's choices, then the save dialog in the default path.
    filter.DefaultPath = QStringLiteral("/srv/out");
    RtfExportChoices seen;
    p.lib.RtfOptionsWindow = [&](RtfExportChoices &c) {
        seen = c;
        c.range = 2;
        c.pageNumbers = QStringLiteral("1,3-4");
        c.pictures = false;
        c.openAfter = true;
        return true;
    };
    {
        testsupport::ScriptedAnswers answers;
        answers.openFile(QStringLiteral("/srv/out/report.rtf"));
        EXPECT_EQ(filter.ShowModal(), 1);
        ASSERT_EQ(answers.fileRequests().size(), 1u);
        EXPECT_EQ(answers.fileRequests()[0].initialDir, QStringLiteral("/srv/out"));
        EXPECT_EQ(answers.fileRequests()[0].defaultExt, QStringLiteral("rtf"));
    }
    EXPECT_TRUE(seen.pictures && seen.pageBreaks && seen.wysiwyg && seen.openOffered);
    EXPECT_EQ(filter.FileName, QStringLiteral("/srv/out/report.rtf"));
    EXPECT_EQ(filter.PageNumbers, QStringLiteral("1,3-4"));
    EXPECT_FALSE(filter.CurPage);
    EXPECT_FALSE(filter.ExportPictures);
    EXPECT_TRUE(filter.OpenAfterExport);
    {
        testsupport::ScriptedAnswers answers;
        answers.cancelFile();
        EXPECT_EQ(filter.ShowModal(), 2);
    }
    p.lib.RtfOptionsWindow = [](RtfExportChoices &) { return false; };
    EXPECT_EQ(filter.ShowModal(), 2);
    p.lib.RtfOptionsWindow = {};
    // A bare file name goes into the default path.
    filter.FileName = QStringLiteral("a.rtf");
    EXPECT_TRUE(filter.Start());
    EXPECT_EQ(filter.FileName, QStringLiteral("/srv/out/a.rtf"));
}

TEST(RtfExportFile, WrittenFileIsOpenedAndAFailedSaveKeepsTheOldOne)
{
    BuiltPages p;
    p.memo(p.page(), 0, 0, 100, 20, QStringLiteral("Текст"));
    testsupport::TempFolder dir;
    QStringList opened;
    p.lib.ShellOpener = [&](const QString &file) {
        opened << file;
        return true;
    };
    TfrxRTFExport filter(p.lib);
    filter.ShowProgress = false;
    filter.FileName = dir.file(QStringLiteral("out.rtf"));
    filter.OpenAfterExport = true;
    p.drive(filter);
    EXPECT_EQ(opened, QStringList{dir.file(QStringLiteral("out.rtf"))});
    EXPECT_TRUE(dir.read(QStringLiteral("out.rtf")).startsWith("{\\rtf1\\ansi\r\n"));
    // A folder in the way: the error goes to the report's list, nothing opens.
    opened.clear();
    QDir(dir.path()).mkdir(QStringLiteral("taken.rtf"));
    filter.FileName = dir.file(QStringLiteral("taken.rtf"));
    p.drive(filter);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(p.report.Errors().size(), 1);
    EXPECT_TRUE(p.report.Errors()[0].contains(QStringLiteral("taken.rtf")));
    // Re-raised when the report asks for it; the filter can export again.
    p.report.EngineOptions()->NewSilentMode = simReThrow;
    EXPECT_THROW(p.drive(filter), ReportException);
    filter.FileName = dir.file(QStringLiteral("again.rtf"));
    p.drive(filter);
    EXPECT_FALSE(dir.read(QStringLiteral("again.rtf")).isEmpty());
}

// The report tool exports a prepared report file: two pages, a whole one
// and one of aliases, with the clock it is given.
TEST(RtfExportTool, ExportsAPreparedReportFile)
{
    testsupport::TempFolder dir;
    const QString fp3 = dir.write(
        QStringLiteral("in.fp3"),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><preparedreport>"
        "<previewpages>"
        "<TfrxReportPage Name=\"Page1\" PaperWidth=\"100\" PaperHeight=\"50\" LeftMargin=\"10\" TopMargin=\"10\">"
        "<TfrxMemoView Name=\"Free\" Left=\"1\" Top=\"2\" Width=\"30\" Height=\"10\" Text=\"whole {1}\"/>"
        "</TfrxReportPage>"
        "<page0><b1 t=\"5\"><m1 l=\"7,5\" x=\"\xcf\xf0\xe8\xe2\xe5\xf2\"/></b1></page0>"
        "</previewpages>"
        "<sourcepages><TfrxReportPage Name=\"Page1\" PaperWidth=\"100\" PaperHeight=\"50\" LeftMargin=\"10\" "
        "TopMargin=\"10\"><TfrxMasterData Name=\"MasterData1\" Height=\"30\">"
        "<TfrxMemoView Name=\"Memo1\" Width=\"50\" Height=\"10\"/></TfrxMasterData></TfrxReportPage></sourcepages>"
        "<dictionary><b1 name=\"Page0.MasterData1\"/><m1 name=\"Page0.Memo1\"/></dictionary>"
        "</preparedreport>");
    const QString out = dir.file(QStringLiteral("out.rtf"));
    auto run = [](const QStringList &args) {
        QProcess tool;
        tool.start(QStringLiteral(TOLVANE_FR3_TOOL), args);
        tool.waitForFinished(60000);
        return tool.exitCode();
    };
    ASSERT_EQ(run({QStringLiteral("rtf"), fp3, QStringLiteral("-o"), out, QStringLiteral("--clock"),
                   QStringLiteral("2026-03-09T14:05")}),
              0);
    const QByteArray doc = dir.read(QStringLiteral("out.rtf"));
    EXPECT_TRUE(doc.startsWith("{\\rtf1\\ansi\r\n")) << doc.toStdString();
    EXPECT_TRUE(doc.contains("{\\creatim\\yr2026\\mo03\\dy09\\hr14\\min05}}\r\n"));
    EXPECT_TRUE(doc.contains(" whole \\{1\\}\\cell}"));
    EXPECT_TRUE(doc.contains(" \\u1055\xcf\\u1088\xf0\\u1080\xe8\\u1074\xe2\\u1077\xe5\\u1090\xf2\\cell}"));
    EXPECT_EQ(doc.count("\\sect\r\n"), 1);
    EXPECT_TRUE(doc.endsWith("}\r\n"));
    // Arguments missing or wrong, and a file that is no prepared report.
    EXPECT_EQ(run({QStringLiteral("rtf"), fp3}), 2);
    EXPECT_EQ(run({QStringLiteral("rtf"), fp3, QStringLiteral("-o"), out, QStringLiteral("--clock"),
                   QStringLiteral("noon")}),
              2);
    const QString broken = dir.write(QStringLiteral("broken.fp3"), "<preparedreport><previewpages>");
    EXPECT_EQ(run({QStringLiteral("rtf"), broken, QStringLiteral("-o"), dir.file(QStringLiteral("b.rtf"))}), 1);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("b.rtf"))));
}

// Rich text goes into its cell with its fonts and colours renumbered into
// the document's tables, its own tables, paragraph resets and closing brace
// taken out.
TEST(RtfExportRich, FontsAndColoursJoinTheDocumentsTables)
{
    BuiltPages p;
    // Registered for the prepared pages, which make their objects by class.
    platform::classlib::registerClass(TfrxRichView::staticClassInfo());
    TfrxBand *band = p.page();
    auto *rich = new TfrxRichView(band);
    rich->SetBounds(0, 0, 100, 20);
    rich->Font()->SetName(QStringLiteral("Arial"));
    const QByteArray doc = p.rtf();
    EXPECT_TRUE(doc.contains("{\\f1\\fcharset")) << doc.toStdString();
    EXPECT_TRUE(doc.contains(" Courier New}}\r\n")) << doc.toStdString();
    EXPECT_TRUE(doc.contains("{\\colortbl;\\red255\\green255\\blue255;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\r\n"))
        << doc.toStdString();
    EXPECT_TRUE(doc.contains(" \r\n\\viewkind4\\uc1\\f0\\fs20 A \\cf3\\f1 B\\par\r\n\\cell}")) << doc.toStdString();
    platform::classlib::unregisterClass(TfrxRichView::staticClassInfo());
}
