// The text export: lines and columns from places, right alignment, frames
// and their junctions, empty lines, page breaks and the OEM code page, byte
// for byte; the dialog's choices; the whole road from a built report.

#include "ReportBuildSupport.h"
#include "ReportTestSupport.h"

#include "platform/TextCodec.h"
#include "reports/export/TextExport.h"
#include "support/TestFiles.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace reports;
using namespace reportbuild;

class TextExportTest : public ::testing::Test {
protected:
    // A fresh report library for each test.
    ReportLibrary lib;
};

// x and y place the text. left and right become the object's rectangle, 14 high, at row y. frame
// and alignment are bit flags passed to the exporter and the memo.
struct Line {
    int x, y;
    QString text;
    int left = 0, right = 0; // the object's edges
    int frame = 0;
    int alignment = 0;
};

// The cases fill these by position, so {2} sets only scaleX and {1, 1, false} turns off dropping
// empty lines.
struct Options {
    double scaleX = 1, scaleY = 1;
    bool kill = true, oem = false, frames = false, pseudo = false, breaks = true;
};

QByteArray exportPage(reports::ReportLibrary &lib, const Options &o, const std::vector<Line> &lines)
{
    TfrTextExport filter(lib);
    filter.ScaleX = o.scaleX;
    filter.ScaleY = o.scaleY;
    filter.KillEmptyLines = o.kill;
    filter.ConvertToOEM = o.oem;
    filter.ExportFrames = o.frames;
    filter.UsePseudographic = o.pseudo;
    filter.PageBreaks = o.breaks;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    filter.Stream = &out;
    // One memo carries each line's alignment; only its Alignment changes between texts.
    MemoView memo(&lib);
    filter.OnBeginPage();
    for (const Line &l : lines) {
        memo.Alignment = l.alignment;
        filter.OnText(QRect(l.left, l.y, l.right - l.left, 14), l.x, l.y, l.text, l.frame, &memo);
    }
    // Added last on every page, a text without an object never appears in any expected output.
    filter.OnText(QRect(0, 0, 10, 10), 0, 0, QStringLiteral("no object"), 0, nullptr);
    // OnEndPage writes the page. With page breaks on, the page ends in "\f\r\n".
    filter.OnEndPage();
    return out.data();
}

// Builds bytes from ints so values above 127 can be written without char literals.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int c : list)
        b += static_cast<char>(c);
    return b;
}

// Four framed objects in two rows of two: their borders meet in one line
// between the rows and one column between them.
const std::vector<Line> kGrid = {
    {20, 14, "ab", 13, 52, 15}, {59, 14, "cd", 52, 91, 15},
    {20, 28, "ef", 13, 52, 15}, {59, 28, "gh", 52, 91, 15},
};

TEST_F(TextExportTest, Pages)
{
    const QByteArray h5(5, '\xC4');
    const struct {
        const char *name;
        Options options;
        std::vector<Line> lines;
        QByteArray expected;
    } cases[] = {
        {"a column is 6.5 units", {}, {{65, 0, "x"}}, "          x\r\n\f\r\n"},
        {"scaled across", {2}, {{65, 0, "x"}}, "                    x\r\n\f\r\n"},
        {"right aligned ends at the object's edge", {}, {{0, 0, "123", 0, 130, 0, 1 | 8}},
         "                 123\r\n\f\r\n"},
        {"overlapping texts follow one another", {}, {{7, 0, "de"}, {0, 0, "abc"}}, "abcde\r\n\f\r\n"},
        {"empty lines dropped", {}, {{0, 0, "a"}, {0, 42, "b"}}, "a\r\nb\r\n\f\r\n"},
        {"empty lines kept", {1, 1, false}, {{0, 0, "a"}, {0, 42, "b"}}, "a\r\n\r\n\r\nb\r\n\f\r\n"},
        {"without page breaks", {1, 1, true, false, false, false, false}, {{0, 0, "a"}}, "a\r\n"},
        {"lines scaled down the page", {1, 2, false}, {{0, 0, "a"}, {0, 14, "b"}}, "a\r\n\r\nb\r\n\f\r\n"},
        {"Windows code page", {}, {{0, 0, "Ёж"}}, bytes({0xA8, 0xE6}) + "\r\n\f\r\n"},
        {"OEM code page", {1, 1, true, true}, {{0, 0, "Ёж№"}}, bytes({0xF0, 0xA6, 0xFC}) + "\r\n\f\r\n"},
        {"frames without pseudographic", {1, 1, true, false, true}, kGrid,
         " +-----+-----+\r\n | ab  | cd  |\r\n +-----+-----+\r\n | ef  | gh  |\r\n +-----+-----+\r\n\f\r\n"},
        {"frames in box-drawing characters, converted", {1, 1, true, true, true, true}, kGrid,
         " " + bytes({0xDA}) + h5 + bytes({0xC2}) + h5 + bytes({0xBF}) + "\r\n" +
             " " + bytes({0xB3}) + " ab  " + bytes({0xB3}) + " cd  " + bytes({0xB3}) + "\r\n" +
             " " + bytes({0xC3}) + h5 + bytes({0xC5}) + h5 + bytes({0xB4}) + "\r\n" +
             " " + bytes({0xB3}) + " ef  " + bytes({0xB3}) + " gh  " + bytes({0xB3}) + "\r\n" +
             " " + bytes({0xC0}) + h5 + bytes({0xC1}) + h5 + bytes({0xD9}) + "\r\n\f\r\n"},
        {"a frame at the left edge keeps its text", {1, 1, true, false, true}, {{2, 0, "a", 0, 13, 15}},
         "-+\r\na|\r\n-+\r\n\f\r\n"},
        // Lines beyond the first 201 and above the page's top.
        {"a long page", {}, {{0, 14 * 250, "z"}, {0, -14, "gone"}}, "z\r\n\f\r\n"},
    };
    // The column is x divided by 6.5 times scaleX: 65 gives 10 spaces, or 20 with scaleX 2. Right
    // alignment ends at 130 / 6.5 = 20 columns, so "123" gets 17 spaces. Text at y 42 is row 3,
    // leaving two empty rows unless they are dropped. Row 250 is still written, while y -14 is
    // above the page and lost. An overlapped text moves after the one that covers it, giving
    // "abcde".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exportPage(lib, c.options, c.lines), c.expected);
    }
}

// Records the choices the dialog was shown and returns its own: a comma decimal scale, a scale
// that is no number, and result 2.
class ChoosingDialogs : public ExportDialogs {
public:
    TextExportChoices shown;
    int ShowTextExport(TextExportChoices &c) override
    {
        shown = c;
        c.ScaleX = QStringLiteral("1,5");
        c.ScaleY = QStringLiteral("abc");
        c.KillEmptyLines = false;
        c.ExportFrames = true;
        return 2;
    }
};

// The choices are read back even when the dialog is cancelled; a scale
// takes either separator, and no number gives 1.
TEST_F(TextExportTest, DialogChoicesAreReadBack)
{
    ChoosingDialogs dialogs;
    ScopedLibraryService use(lib.Exports, dialogs);
    TfrTextExport filter(lib);
    filter.ScaleY = 2.5;
    // ShowModal returns the dialog's result as it stands.
    EXPECT_EQ(filter.ShowModal(), 2);
    // The filter's scale is shown to the dialog as text in floatToStr's format.
    EXPECT_EQ(dialogs.shown.ScaleY, platform::floatToStr(2.5));
    EXPECT_EQ(filter.ScaleX, 1.5);
    EXPECT_EQ(filter.ScaleY, 1);
    EXPECT_FALSE(filter.KillEmptyLines);
    EXPECT_TRUE(filter.ExportFrames);
    EXPECT_EQ(ScaleFromText("1.5"), 1.5);
    filter.ShowDialog = false;
    // With the dialog turned off, ShowModal returns 1 without calling the dialog service.
    EXPECT_EQ(filter.ShowModal(), 1);
}

TEST_F(TextExportTest, RegistersWhileItLives)
{
    // True only when the filter is registered with the expected description and extension.
    auto has = [this] {
        for (const ExportFilterInfo &f : ExportFilters(lib))
            if (f.ClassName == "TfrTextExport")
                return f.FilterDesc == QStringLiteral("Текстовый файл (*.txt)") && f.FilterExt == "*.txt";
        return false;
    };
    {
        TfrTextExport filter(lib);
        EXPECT_TRUE(has());
    }
    // Destroying the filter removes its registration.
    EXPECT_FALSE(has());
}

// A built report written through the export road: text lines of framed
// objects in a data band, in the Windows code page.
TEST_F(TextExportTest, BuiltReport)
{
    testsupport::TempFolder folder;
    FixedMeasuring measuring;
    // Fixed text measuring makes the built layout, and so the columns, repeatable.
    ScopedLibraryService fixed(lib.Measuring, measuring);
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, {{QStringLiteral("один"), 1.0}, {QStringLiteral("два"), 22.0}});
    PageBuilder b(addPage(r.report));
    b.band("T", btReportTitle, 10, 28);
    b.memo("t", 0, 10, 130, 14, "Итоги");
    b.band("Data", btMasterData, 40, 14, "Items");
    MemoView &name = b.memo("n", 13, 40, 65, 14, "[Items.NAME]");
    MemoView &qty = b.memo("q", 78, 40, 39, 14, "[Items.QTY]");
    // Frame 15 on both data memos gives the grid of borders around each row. The title memo has no
    // frame and comes out as a plain line.
    for (MemoView *m : {&name, &qty})
        m->FrameTyp = 15;
    // Right alignment makes 1 and 22 end against the right border.
    qty.Alignment = frtaRight;
    ASSERT_TRUE(r.report.PrepareReport());
    TfrTextExport filter(lib);
    filter.ShowDialog = false;
    filter.ExportFrames = true;
    const QString file = folder.file("out.txt");
    r.report.ExportTo(&filter, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is decoded from the Windows code page, so the comparison is on text, not bytes.
    EXPECT_EQ(platform::fromCp1251(f.readAll()),
              QStringLiteral("Итоги\r\n"
                             " +---------+-----+\r\n"
                             " |один     |    1|\r\n"
                             " +---------+-----+\r\n"
                             " |два      |   22|\r\n"
                             " +---------+-----+\r\n"
                             "\f\r\n"));
}

} // namespace
