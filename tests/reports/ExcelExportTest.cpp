// The spreadsheet export through a recording server: the calls it makes
// for a small two-page fixture, page ranges, pictures, cancelling and a
// failed save; the column names and the row heights.

#include "RecordingSpreadsheet.h"
#include "ReportBuildSupport.h"
#include "ReportTestSupport.h"

#include "platform/Environment.h"
#include "platform/FormatSettings.h"
#include "reports/model/ReportDialogs.h"
#include "reports/model/PreparedPages.h"
#include "reports/output/PreviewLayout.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using namespace reports;
using reportbuild::RecordingServers;

class ExcelExportTest : public ::testing::Test {
protected:
    // A fresh report library for each test, made before the services are
    // installed in it.
    ReportLibrary lib;
    RecordingServers servers;
    reports::ScopedLibraryService<reports::SpreadsheetServers> use{lib.Spreadsheets, servers};
};

TEST(ExcelNames, ColumnNamesAndRowHeights)
{
    const std::pair<int, const char *> columns[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {255, "IU"}};
    for (const auto &[n, name] : columns)
        EXPECT_EQ(TFrExcel::ColumnName(n), name) << n;
    EXPECT_EQ(TFrExcel::CellName(28, 3), "AB3");
    EXPECT_EQ(RowHeightPoints(20), 15.25);
    EXPECT_EQ(RowHeightPoints(20.1), 15.25);
    EXPECT_EQ(RowHeightPoints(10), 7.5);
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("A%1:A%2").arg(i * 10).arg(i * 10 + 1);
    const QStringList joined = JoinAddresses(many);
    EXPECT_GT(joined.size(), 1);
    for (const QString &s : joined)
        EXPECT_LE(s.size(), 255);
    EXPECT_EQ(joined.join(u';'), many.join(u';'));
}

// A number read from a text is shown with the text's decimals and leading
// zeros; what the general format shows as written needs no format.
TEST(ExcelNames, NumberFormatsShowTheTextsDigits)
{
    const struct {
        QChar separator;
        const char *text, *format;
    } cases[] = {
        {u'.', "5399880.00", "0.00"}, {u'.', "180.0000", "0.0000"}, {u'.', "-0.50", "0.00"},
        {u'.', " 12.5 ", "0.0"},      {u'.', "007", "000"},         {u'.', ".25", "#.00"},
        {u'.', "123456789012", "0"},  {u'.', "12", ""},             {u'.', "0", ""},
        {u'.', "12345678901", ""},    {u',', "1234,50", "0.00"},    {u',', "1234.50", ""},
        {u'.', "1.5E+03", ""},        {u'.', "12.", ""},            {u'.', "-", ""},
        {u'.', "п. 12.5", ""},
    };
    for (const auto &c : cases) {
        platform::ScopedService<platform::DecimalSeparator> sep(platform::DecimalSeparator{c.separator});
        EXPECT_EQ(NumberFormatOfText(QString::fromUtf8(c.text)), QString::fromUtf8(c.format)) << c.text;
    }
}

// A number the report wrote grouped in thousands is that number, grouped
// with its decimals; digits not grouped by three throughout, a leading
// nought and a group sign that is the decimal one are no number.
TEST(ExcelNames, GroupedNumbersOfTheReportsTexts)
{
    const struct {
        QChar point, group;
        const char *text;
        double value; // 0: none
        const char *format;
    } cases[] = {
        {u',', u' ', "1 234 567,50", 1234567.5, "#,##0.00"},
        {u',', QChar(0x00A0), "1\u00a0234,5", 1234.5, "#,##0.0"},
        {u',', QChar(0x00A0), "-12 345", -12345, "#,##0"},
        {u',', QChar(0x00A0), "1\u202f234\u202f567", 1234567, "#,##0"},
        {u'.', u',', "1,234,567.50", 1234567.5, "#,##0.00"},
        {u',', u' ', "1234,50", 0, ""},
        {u',', u' ', "12 34", 0, ""},
        {u',', u' ', "1 2345", 0, ""},
        {u',', u' ', "0 123", 0, ""},
        {u',', u' ', "1 234,", 0, ""},
        {u',', u' ', "1 234 кв. м", 0, ""},
        {u',', u' ', "50 21 0101", 0, ""},
        {u',', u',', "1,234", 0, ""},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        platform::ScopedService<platform::DecimalSeparator> point(platform::DecimalSeparator{c.point});
        platform::FormatSettings settings;
        settings.thousandSeparator = c.group;
        platform::ScopedService<platform::FormatSettings> grouping{settings};
        const std::optional<ValueCell> cell = GroupedNumberOfText(text);
        ASSERT_EQ(cell.has_value(), c.value != 0);
        if (cell) {
            EXPECT_EQ(cell->Value.toDouble(), c.value);
            EXPECT_EQ(cell->Format.toStdString(), c.format);
        }
    }
}

// A text the report wrote for a date, a date and time or a time of day (by
// the short date and long time patterns) is that value, in the cell format
// of its pattern; any other text, a date the patterns do not write that
// way, and a date before March 1900 (which the spreadsheet counts from
// another day) are none.
TEST(ExcelNames, DatesOfTheReportsTexts)
{
    const struct {
        const char *text;
        double days; // -1: none
        const char *format;
    } cases[] = {
        {"14.12.2026", 46370, "dd.mm.yyyy"},
        {" 01.03.1900 ", 61, "dd.mm.yyyy"},
        {"14.12.2026 17:45:10", 46370 + (17 * 3600 + 45 * 60 + 10) / 86400.0, "dd.mm.yyyy h:mm:ss"},
        {"8:30:00", 8.5 / 24, "h:mm:ss"},
        {"0:00:00", 0, "h:mm:ss"},
        {"28.02.1900", -1, ""},
        {"14.12.26", -1, ""},
        {"1.2", -1, ""},
        {"31.02.2026", -1, ""},
        {"08:30:00", -1, ""},
        {"14.12.2026 8:30", -1, ""},
        {"Итого 14.12.2026", -1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<DateCell> cell = DateCellOfText(QString::fromUtf8(c.text));
        ASSERT_EQ(cell.has_value(), c.days >= 0);
        if (!cell)
            continue;
        EXPECT_NEAR(cell->Days, c.days, 1e-9);
        EXPECT_EQ(cell->Format, QString::fromUtf8(c.format));
    }
}

int formatCode(int category, int kind, int decimals = 0, char separator = 0)
{
    return (category << 24) | (kind << 16) | (decimals << 8) | static_cast<unsigned char>(separator);
}

// A value a text object showed goes out as that value, in the spreadsheet's
// words for the display format it was shown in: a number with its decimals
// and grouped thousands (the designer's "1 234,50"), a pattern of its own,
// a date or time in its pattern; a yes/no, a text and an unset value are no
// cell of their own (the text goes as it was shown).
TEST(ExcelNames, ValuesShownInTheirFormats)
{
    ReportLibrary lib;
    const Variant day = Variant::date(46370.75); // 14.12.2026 18:00
    const struct {
        const char *what;
        Variant value;
        int format;
        const char *formatText;
        double cell; // NaN: none
        const char *cellFormat;
    } cases[] = {
        {"1 234,50", Variant(1234567.5), formatCode(1, 3, 2, ','), "", 1234567.5, "#,##0.00"},
        {"1234,50", Variant(1234567.5), formatCode(1, 1, 2, ','), "", 1234567.5, "0.00"},
        {"1 234,5 of a whole number", Variant(1234567.0), formatCode(1, 2, 2, ','), "", 1234567, "#,##0"},
        {"1 234,5 of a rounded one", Variant(2.456), formatCode(1, 2, 2, ','), "", 2.456, "#,##0.00"},
        {"1234,5 of one it shows whole", Variant(12.5), formatCode(1, 0, 2, ','), "", 12.5, ""},
        {"1234,5 of a rounded one", Variant(12.5678), formatCode(1, 0, 2, ','), "", 12.5678, "0.00"},
        {"a pattern of its own", Variant(1234.5), formatCode(1, 4), "#,##0.000 'м'", 1234.5, "#,##0.000\" \"\"м\""},
        {"no format", Variant(7), 0, "", 7, ""},
        {"no format, a long whole number", Variant(123456789012.0), 0, "", 123456789012.0, "0"},
        {"a number kept as text", Variant(QStringLiteral("12,5")), 0, "", NAN, ""},
        {"a number from a text field", Variant(QStringLiteral("12.5")), formatCode(1, 1, 1, ','), "", 12.5, "0.0"},
        {"a text under a number format", Variant(QStringLiteral("abc")), formatCode(1, 1, 2, ','), "", NAN, ""},
        {"a date", day, formatCode(2, 1), "", 46370.75, "dd.mm.yyyy"},
        {"a date with month names", day, formatCode(2, 4), "d mmmm yyyy", 46370.75, "[$-419]d mmmm yyyy"},
        {"a time", day, formatCode(3, 4), "hh:nn", 46370.75, "hh:mm"},
        {"a date before March 1900", Variant::date(10.0), formatCode(2, 1), "", NAN, ""},
        {"a date of no format", Variant::date(46370.0), 0, "", 46370, "dd.mm.yyyy"},
        {"yes or no", Variant(true), formatCode(4, 1), "", NAN, ""},
        {"unset", Variant(), 0, "", NAN, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ShownValue shown{c.value, c.format, QString::fromUtf8(c.formatText), QStringLiteral("shown")};
        const std::optional<ValueCell> cell = CellOfShownValue(lib, shown);
        ASSERT_EQ(cell.has_value(), !std::isnan(c.cell));
        if (!cell)
            continue;
        EXPECT_DOUBLE_EQ(cell->Value.toDouble(), c.cell);
        EXPECT_EQ(cell->Format.toStdString(), c.cellFormat);
    }
}

struct Obj {
    int page, x, y, w, h;
    QString text;
    quint16 frame = 0;
    int style = 0;
};

// Pages of text objects through the filter's hooks, then the export.
void exportPages(reports::ReportLibrary &lib, TfrOLEExcelExport &filter, const std::vector<Obj> &objects, int pages, const QString &file,
                 std::vector<std::unique_ptr<View>> extra = {})
{
    filter.OnBeginDoc();
    for (int page = 0; page < pages; ++page) {
        filter.OnBeginPage();
        for (const Obj &o : objects) {
            if (o.page != page)
                continue;
            MemoView memo(&lib);
            memo.SetBounds(o.x, o.y, o.w, o.h);
            memo.Memo = QStringList{o.text};
            memo.FrameTyp = o.frame;
            memo.Font.Style = o.style;
            filter.OnData(o.x, o.y, &memo);
        }
        if (page == 0)
            for (auto &v : extra)
                filter.OnData(v->Left, v->Top, v.get());
        filter.OnEndPage();
    }
    filter.OnEndDoc();
    filter.OnAfterExport(file);
}

const std::vector<Obj> kObjects = {
    {0, 0, 0, 100, 20, "Итог", 15, 2},
    {0, 100, 0, 60, 20, "12,5"},
    {0, 0, 20, 160, 20, "Широкий текст"},
    {1, 0, 0, 100, 20, "x"},
};

TEST_F(ExcelExportTest, CallsForTwoPages)
{
    platform::ScopedService<platform::DecimalSeparator> comma(platform::DecimalSeparator{u','});
    testsupport::TempFolder folder;
    TfrOLEExcelExport filter(lib);
    filter.ShowDialog = false;
    ASSERT_EQ(filter.ShowModal(), 1);
    const QString file = folder.file("book.xlsx");
    exportPages(lib, filter, kObjects, 2, file);
    EXPECT_EQ(servers.log, QStringList({
        "Start",
        "Margins 0 0 0 0",
        "Orientation 1",
        // No report page names a paper: the program's stays. The print area
        // holds the cells of the report, all of its columns across the page.
        "PrintArea A1:B3",
        "FitToPages 1 0",
        // Rows 20 units high; a break above the first row of each new page,
        // the last below the last row of data.
        "PageBreak 3",
        "PageBreak 4",
        "RowHeight A1:A4 15.25",
        "ColumnWidth 1 12.5",
        "ColumnWidth 2 7.5",
        "Style S0 b1 i0 u0 Arial 10 0 1fffffff -4131 -4160",
        "Style S1 b0 i0 u0 Arial 10 0 1fffffff -4131 -4160",
        "SetStyle A1 S0",
        "SetStyle B1;A2:B2;A3 S1",
        // ... shown with its one decimal.
        "NumberFormat B1 0.0",
        "Border A1 7",
        "Border A1 10",
        "Border A1 8",
        "Border A1 9",
        "Merge A2:B2",
        "Range A1:C4",
        // "12,5" in the system's separator is a number.
        "Values \"Итог\" 12,5 -",
        "Values \"Широкий текст\" - -",
        "Values \"x\" - -",
        "Values - - -",
        "WrapText",
        "Range A1:A1",
        "Select",
        "SaveAs",
        "DisplayAlerts 1",
        "ScreenUpdating 1",
        "Quit",
    }));

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "workbook");
}

// A report built and exported as the preview exports it: the values its
// text objects showed in display formats go out as numbers and dates in
// formats that show them so (the designer's "1 234,50" went as the text
// "1 234 567,50", which Calc's SUM leaves out); a text around a value stays
// text, a hidden zero an empty cell. The values go with the prepared pages
// through unpacking and packing; a text edited on a prepared page is taken
// as the text it now is.
TEST_F(ExcelExportTest, ValuesTheReportShowedGoOutAsValuesInTheirFormats)
{
    platform::ScopedService<platform::DecimalSeparator> comma(platform::DecimalSeparator{u','});
    lib.ReportVariables.SetVariable("Day", Variant::date(46370.0));
    reportbuild::Built r(lib);
    reportbuild::PageBuilder b(reportbuild::addPage(r.report));
    b.band("Title", btReportTitle, 10, 30);
    b.memo("Grouped", 0, 10, 100, 20, "[1234567.5]").DisplayFormatCode = formatCode(1, 3, 2, ',');
    b.memo("Plain", 100, 10, 100, 20, "[1234567.5]").DisplayFormatCode = formatCode(1, 1, 2, ',');
    b.memo("Around", 200, 10, 100, 20, "Итого: [1234567.5]").DisplayFormatCode = formatCode(1, 1, 2, ',');
    MemoView &zero = b.memo("Zero", 300, 10, 50, 20, "[0]");
    zero.Flags = flHideZeros;
    b.memo("Day", 350, 10, 100, 20, "[Day]").DisplayFormatCode = formatCode(2, 1);
    ASSERT_TRUE(r.report.PrepareReport()) << lib.State.ClassErrorText.toStdString();
    ASSERT_EQ(r.report.EMFPages->Count(), 1);
    testsupport::TempFolder folder;
    const auto exported = [&] {
        servers.log.clear();
        TfrOLEExcelExport filter(lib);
        filter.ShowDialog = false;
        r.report.ExportTo(&filter, folder.file("book.xlsx"));
        QStringList out;
        for (const QString &line : servers.log)
            if (line.startsWith("Values") || line.startsWith("NumberFormat"))
                out << line;
        return out.join(u'\n').toStdString();
    };
    const std::string shown = "NumberFormat A1 #,##0.00\nNumberFormat B1 0.00\nNumberFormat E1 dd.mm.yyyy\n"
                              "Values 1234567,5 1234567,5 \"Итого: 1234567,50\" \"\" 14.12.2026 -\n"
                              "Values - - - - - -";
    EXPECT_EQ(exported(), shown);
    r.report.EMFPages->ObjectsToPage(0);
    r.report.EMFPages->PageToObjects(0);
    EXPECT_EQ(exported(), shown);
    // A prepared report saved and opened again keeps no values: the grouped
    // number is read back from its text.
    ASSERT_TRUE(r.report.SavePreparedReport(folder.file("book.frp")));
    ASSERT_TRUE(r.report.LoadPreparedReport(folder.file("book.frp")));
    EXPECT_EQ(exported(), shown);
    r.report.EMFPages->ObjectsToPage(0);
    for (const auto &o : (*r.report.EMFPages)[0].Page->Objects)
        if (o->Name == u"Grouped")
            o->Memo = QStringList{QStringLiteral("нет данных")};
    r.report.EMFPages->PageToObjects(0);
    EXPECT_EQ(exported(), "NumberFormat B1 0.00\nNumberFormat E1 dd.mm.yyyy\n"
                          "Values \"нет данных\" 1234567,5 \"Итого: 1234567,50\" \"\" 14.12.2026 -\n"
                          "Values - - - - - -");
}

// A cancel pressed while the rows are processed.
class CancelRows : public ReportDialogs {
public:
    class Progress : public ExportProgress {
    public:
        void Start(int maximum, const QString &message, bool bar, bool cancel) override
        {
            ExportProgress::Start(maximum, message, bar, cancel);
            terminated_ = message == "Process Rows";
        }
    };
    std::unique_ptr<ExportProgress> NewExportProgress() override { return std::make_unique<Progress>(); }
};

TEST_F(ExcelExportTest, Variants)
{
    testsupport::TempFolder folder;
    auto has = [this](const QString &prefix) {
        return std::any_of(servers.log.begin(), servers.log.end(), [&](const QString &l) { return l.startsWith(prefix); });
    };
    {
        // A report writes its numbers with the interface's comma whatever
        // the system's separator (here a point): read back, they are
        // numbers still (a prepared report read from its file keeps no
        // values).
        SCOPED_TRACE("the interface's comma under a system decimal point");
        const platform::ScopedService<platform::DecimalSeparator> point(platform::DecimalSeparator{u'.'});
        TfrOLEExcelExport filter(lib);
        exportPages(lib, filter, {{0, 0, 0, 100, 20, "2467,25"}, {0, 100, 0, 60, 20, "12.5"}}, 1, folder.file("p.xlsx"));
        EXPECT_TRUE(servers.log.contains("Values 2467.25 12.5 -")) << servers.log.join(u'\n').toStdString();
        EXPECT_TRUE(servers.log.contains("NumberFormat A1 0.00")) << servers.log.join(u'\n').toStdString();
        servers.log.clear();
    }
    {
        SCOPED_TRACE("as text");
        TfrOLEExcelExport filter(lib);
        filter.AsText = true;
        exportPages(lib, filter, kObjects, 2, folder.file("a.xlsx"));
        EXPECT_TRUE(servers.log.contains("Values \"Итог\" \"12,5\" -"));
    }
    {
        // A date goes out as a date cell (it went as the text "14.12.2026"),
        // but as text with AsText.
        for (const bool asText : {false, true}) {
            SCOPED_TRACE(asText ? "a date as text" : "a date");
            servers.log.clear();
            TfrOLEExcelExport filter(lib);
            filter.AsText = asText;
            exportPages(lib, filter, {{0, 0, 0, 100, 20, "14.12.2026"}}, 1, folder.file("e.xlsx"));
            EXPECT_EQ(servers.log.contains("NumberFormat A1 dd.mm.yyyy"), !asText);
            EXPECT_TRUE(servers.log.contains(asText ? "Values \"14.12.2026\" -" : "Values 14.12.2026 -"))
                << servers.log.join(u'\n').toStdString();
        }
    }
    {
        SCOPED_TRACE("pages 2 to 3 of 3");
        servers.log.clear();
        // The page count of the report being exported ends an open range.
        TfrReport report(lib);
        for (int i = 0; i < 3; ++i) {
            Page page(lib);
            page.ChangePaper(9, 0, 0, -1, 0);
            report.EMFPages->Add(page);
        }
        lib.State.CurrentReport = &report;
        TfrOLEExcelExport filter(lib);
        filter.PageRange = "2 -";
        std::vector<Obj> three = {{0, 0, 0, 50, 10, "one"}, {1, 0, 0, 50, 10, "two"}, {2, 0, 0, 50, 10, "three"}};
        exportPages(lib, filter, three, 3, folder.file("b.xlsx"));
        EXPECT_FALSE(servers.log.contains("Values \"one\" -"));
        EXPECT_TRUE(servers.log.contains("Values \"two\" -"));
        EXPECT_TRUE(servers.log.contains("Values \"three\" -"));
        lib.State.CurrentReport = nullptr;
    }
    {
        SCOPED_TRACE("a range that names no page of 3");
        // Refused before anything is written, saying why: the workbook came
        // out empty without a word.
        struct AskedRange : ExcelExportDialogs {
            int ShowExcelExport(ExcelExportChoices &c) override
            {
                c.Range = QStringLiteral("4-9");
                return 1;
            }
        } asked;
        ScopedLibraryService useDialogs(lib.ExcelExports, asked);
        TfrReport report(lib);
        report.ShowProgress = false;
        for (int i = 0; i < 3; ++i) {
            Page page(lib);
            page.ChangePaper(9, 0, 0, -1, 0);
            report.EMFPages->Add(page);
        }
        servers.log.clear();
        TfrOLEExcelExport filter(lib);
        const QString file = folder.file("none.xlsx");
        try {
            report.ExportTo(&filter, file);
            ADD_FAILURE() << "exported";
        } catch (const ExportRefused &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Страниц «4-9» в отчёте нет: в нём 3 стр."));
        }
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_TRUE(servers.log.isEmpty()) << servers.log.join(u'\n').toStdString();
        lib.State.CurrentReport = nullptr;
    }
    {
        SCOPED_TRACE("pictures");
        for (const bool pictures : {true, false}) {
            servers.log.clear();
            TfrOLEExcelExport filter(lib);
            filter.ExportPictures = pictures;
            std::vector<std::unique_ptr<View>> extra;
            auto line = std::make_unique<LineView>(&lib);
            line->SetBounds(0, 40, 40, 20);
            extra.push_back(std::move(line));
            exportPages(lib, filter, kObjects, 1, folder.file("c.xlsx"), std::move(extra));
            EXPECT_EQ(servers.log.contains("Paste 41x21"), pictures);
            EXPECT_EQ(has("Picture 1 "), pictures);
        }
    }
    {
        SCOPED_TRACE("cancelled while the rows are processed");
        servers.log.clear();
        CancelRows cancel;
        ScopedLibraryService use(lib.Dialogs, cancel);
        TfrOLEExcelExport filter(lib);
        const QString file = folder.file("d.xlsx");
        exportPages(lib, filter, kObjects, 2, file);
        EXPECT_FALSE(has("RowHeight"));
        EXPECT_FALSE(has("Style "));
        EXPECT_FALSE(has("Merge"));
        EXPECT_TRUE(has("ColumnWidth"));
        EXPECT_TRUE(has("Values \"Итог\""));
        EXPECT_TRUE(QFile::exists(file)) << "values and the save still happen";
    }
}

// A cell holds one text: a text whose every cell a later one takes (a
// stamp lying over a data row, the row's texts printed over it) goes over
// those cells as a picture of itself, where the page has it; it was left
// out without a word. Its picture is the text on a transparent ground, so
// that the row's texts below stay readable. A text that keeps some cells of
// its own stays in them.
TEST_F(ExcelExportTest, ATextOverOthersCellsGoesOverThemAsAPicture)
{
    testsupport::TempFolder folder;
    TfrOLEExcelExport filter(lib);
    filter.ShowDialog = false;
    std::vector<std::unique_ptr<View>> row;
    for (const auto &[x, text] : {std::pair{0, "r1"}, std::pair{100, "уч. 5"}}) {
        auto memo = std::make_unique<MemoView>(&lib);
        memo->SetBounds(x, 0, 100, 20);
        memo->Memo = QStringList{QString::fromUtf8(text)};
        row.push_back(std::move(memo));
    }
    // The stamp first, behind the row (as a page draws what lies outside
    // its bands), and a signature whose right half no text takes.
    exportPages(lib, filter, {{0, 0, 0, 200, 20, "Штамп"}, {0, 150, 0, 100, 20, "Подпись"}}, 1, folder.file("a.xlsx"),
                std::move(row));
    const QStringList &log = servers.log;
    // Columns at 0, 100, 150, 200 and 250: the stamp over A to C.
    const qsizetype range = log.indexOf("Range A1:C1");
    ASSERT_GE(range, 0) << log.join(u'\n').toStdString();
    ASSERT_LT(range + 2, log.size());
    EXPECT_EQ(log[range + 1], "Paste 201x21");
    EXPECT_TRUE(log[range + 2].startsWith("Picture 1 ")) << log[range + 2].toStdString();
    EXPECT_TRUE(log.contains("Values \"r1\" \"уч. 5\" - \"Подпись\" -")) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.filter("Paste").size(), 1);
}

// A failed save keeps the file that was there and is reported; so is a
// spreadsheet program that cannot be started.
TEST_F(ExcelExportTest, FailuresAreReported)
{
    testsupport::TempFolder folder;
    const QString file = folder.write(QStringLiteral("old.xlsx"), QByteArray("old workbook"));
    servers.saves = false;
    TfrOLEExcelExport filter(lib);
    EXPECT_THROW(exportPages(lib, filter, kObjects, 1, file), std::runtime_error);
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old workbook");
    EXPECT_TRUE(servers.log.contains("Quit")) << "the program is closed all the same";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"old.xlsx"}));

    SpreadsheetServers none;
    ScopedLibraryService nothing(lib.Spreadsheets, none);
    TfrOLEExcelExport unstarted(lib);
    EXPECT_THROW(exportPages(lib, unstarted, kObjects, 1, folder.file("new.xlsx")), std::runtime_error);
}

} // namespace

// The workbook is an ".xlsx" file and is named so; "Открыть Excel после
// экспорта" opens the saved file with the desktop's program for it, and
// says so when none starts.
TEST_F(ExcelExportTest, TheWorkbookIsNamedByItsFormatAndOpenedWhenAsked)
{
    testsupport::TempFolder folder;
    TfrOLEExcelExport filter(lib);
    const auto &filters = ExportFilters(lib);
    const auto entry = std::find_if(filters.begin(), filters.end(), [&](const ExportFilterInfo &f) { return f.Filter == &filter; });
    ASSERT_NE(entry, filters.end());
    EXPECT_EQ(entry->FilterExt, QStringLiteral("*.xlsx"));
    EXPECT_TRUE(entry->FilterDesc.endsWith(QStringLiteral("(*.xlsx)")));
    // The preview names the file by the filter's extension, whatever was typed.
    EXPECT_EQ(preview::forceExtension(folder.file("отчёт.xls"), entry->FilterExt), folder.file("отчёт.xlsx"));

    QStringList opened;
    bool opens = true;
    lib.OpenShell = [&](const QString &target) {
        opened << target;
        return opens;
    };
    struct Reset {
        ReportLibrary &lib;
        ~Reset() { lib.OpenShell = {}; }
    } reset{lib};
    struct Case {
        const char *what;
        bool openAfter, opens;
        int messages;
    };
    const Case cases[] = {{"not asked", false, true, 0}, {"opened", true, true, 0}, {"no program for it", true, false, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        opens = c.opens;
        const QString file = folder.file("book.xlsx");
        testsupport::ScriptedAnswers answers;
        if (c.messages)
            answers.reply(platform::mrOk);
        filter.OpenAfterExport = c.openAfter;
        exportPages(lib, filter, kObjects, 1, file);
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(opened, c.openAfter ? QStringList{QUrl::fromLocalFile(file).toString()} : QStringList());
        ASSERT_EQ(answers.messages().size(), size_t(c.messages));
        if (c.messages) {
            EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Не удалось открыть файл \"%1\"").arg(file));
        }
    }
    // A workbook that could not be saved is not opened.
    opened.clear();
    servers.saves = false;
    filter.OpenAfterExport = true;
    EXPECT_THROW(exportPages(lib, filter, kObjects, 1, folder.file("new.xlsx")), std::runtime_error);
    EXPECT_TRUE(opened.isEmpty());
}
