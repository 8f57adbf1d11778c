// Report exports opened by another program: LibreOffice converts the RTF
// written in paragraph and in table mode to text and finds every piece,
// Cyrillic and RTF's own signs included; it opens the exports of the
// report every export is checked with. Skipped when LibreOffice is not
// installed (label "office").

#include "../reports/ExportFixture.h"
#include "../reports/ExportGolden.h"
#include "../reports/ReportTestSupport.h"

#include "../reports/ReportBuildSupport.h"

#include "reports/addins/BarcodeView.h"
#include "reports/addins/ShapeView.h"
#include "reports/export/ExcelExport.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/export/RtfExport.h"
#include "reports/export/XlsxWorkbook.h"
#include "support/Office.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace reports;

TEST(OfficeReportExport, RtfOpensWithItsTexts)
{
    const QString office = testsupport::officeProgram();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the exported RTF is not checked by another program";
    ReportLibrary lib;
    const QStringList texts = {QStringLiteral("Кадастровый № 50:12 {часть}"), QStringLiteral("C:\\карты"),
                               QStringLiteral("Площадь"), QStringLiteral("1234,5")};
    testsupport::TempFolder dir;
    for (const bool table : {false, true}) {
        SCOPED_TRACE(table ? "table" : "paragraphs");
        const QString file = dir.file(table ? "table.rtf" : "paragraphs.rtf");
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            TfrRTFExport filter(lib);
            filter.ConvertToTable = table;
            filter.Stream = &out;
            MemoView memo(&lib);
            filter.OnBeginDoc();
            for (int page = 0; page < 2; ++page) {
                filter.OnBeginPage();
                for (int i = 0; i < 2; ++i) {
                    memo.Alignment = i == 1 ? frtaRight : frtaLeft;
                    memo.Font.Style = i == 0 ? 2 : 0;
                    const int left = i * 300;
                    filter.OnText(QRect(left, 14, 300, 14), left + 2 + (i == 1 ? 200 : 0), 14,
                                  texts[page * 2 + i], 0, &memo);
                }
                filter.OnEndPage();
            }
            filter.OnEndDoc();
        }
        const QString text = testsupport::readUtf8(testsupport::officeConvert(office, file, dir.path(),
                                                                 QStringLiteral("txt:Text (encoded):UTF8")));
        ASSERT_FALSE(text.isEmpty());
        for (const QString &t : texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << " in\n" << text.toStdString();
    }
}

namespace {

// The rows of a converted document, each as its non-empty cells joined by
// tabs, with the blanks inside a cell made single: paragraphs from text (a
// tab before every piece), tables from HTML.
QStringList paragraphRows(const QString &text)
{
    QStringList rows;
    for (QString line : text.split(u'\n')) {
        line.remove(QChar(0xFEFF));
        QStringList cells = line.split(u'\t');
        for (QString &c : cells)
            c = c.simplified();
        cells.removeAll(QString());
        if (!cells.isEmpty())
            rows << cells.join(u'\t');
    }
    return rows;
}

QStringList tableRows(const QString &html)
{
    static const QRegularExpression row(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QStringList rows;
    for (const auto &r : row.globalMatch(html)) {
        QStringList cells;
        for (const auto &c : cell.globalMatch(r.captured(1)))
            cells << c.captured(1).remove(tag).simplified();
        // Empty cells only place the pieces on the row.
        cells.removeAll(QString());
        rows << cells.join(u'\t');
    }
    return rows;
}

} // namespace

// The two-page report every export is checked with: the RTF in both modes
// shows each line's pieces as cells of one row, and the workbook holds the
// texts and numbers in the cells the export matrix gave them (compared
// with the golden rows and sheet as LibreOffice reads them).
TEST(OfficeReportExport, TheFixtureReportOpensWithItsCells)
{
    const QString office = testsupport::officeProgram();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the exported report is not checked by another program";
    ReportLibrary lib;
    resetRegistries(lib);
    testsupport::TempFolder dir;
    {
        exportfixture::ParcelReport r(lib, 14);
        ASSERT_TRUE(r.report.PrepareReport());
        TfrRTFExport rtf(lib);
        rtf.ShowDialog = false;
        rtf.ExportBitmaps = true;
        TfrOLEExcelExport excel(lib);
        excel.ShowDialog = false;
        XlsxServers workbooks;
        ScopedLibraryService use(lib.Spreadsheets, workbooks);
        for (const bool table : {false, true}) {
            SCOPED_TRACE(table ? "table" : "paragraphs");
            rtf.ConvertToTable = table;
            const QString file = dir.file(table ? "table.rtf" : "paragraphs.rtf");
            r.report.ExportTo(&rtf, file);
            const QString converted = testsupport::readUtf8(testsupport::officeConvert(
                office, file, dir.path(), table ? QStringLiteral("html") : QStringLiteral("txt:Text (encoded):UTF8")));
            ASSERT_FALSE(converted.isEmpty());
            const QStringList rows = table ? tableRows(converted) : paragraphRows(converted);
            exportfixture::expectGolden(QStringLiteral("parcels-rtf-rows.txt"), rows.join(u'\n').toUtf8() + '\n');
        }
        const QString book = dir.file("parcels.xlsx");
        r.report.ExportTo(&excel, book);
        const QString csv = testsupport::readUtf8(testsupport::officeConvert(
            office, book, dir.path(), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76")));
        ASSERT_FALSE(csv.isEmpty());
        exportfixture::expectGolden(QStringLiteral("parcels.csv"), csv.toUtf8());
    }
    resetRegistries(lib);
}

namespace {

// The words of a PDF as pdftotext places them: text, page (from 1), left
// and right edges in points.
struct PdfWord {
    QString text;
    int page = 0;
    double left = 0, right = 0;
    double top = 0;
};

QList<PdfWord> pdfWords(const QString &pdftotext, const QString &pdf)
{
    static const QRegularExpression item(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    const QString html = runTool(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    for (const auto &m : item.globalMatch(html)) {
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        words.append({m.captured(4), page, m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

// The first word of the text (page 0 when there is none).
PdfWord findWord(const QList<PdfWord> &words, const QString &text)
{
    for (const PdfWord &w : words)
        if (w.text == text)
            return w;
    return PdfWord{};
}

} // namespace

// The RTF of the two-page report in table mode, as LibreOffice lays it out,
// keeps the page break and puts the right-aligned amounts and sheet numbers
// where the paragraph mode (which shows them as the preview does) puts
// them: page 2's rows do not follow page 1's foot, and no amount sits in a
// cell without width.
TEST(OfficeReportExport, TableRtfKeepsThePagesAndPlacesOfTheAmounts)
{
    const QString office = testsupport::officeProgram();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (office.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed: the RTF tables are not checked";
    ReportLibrary lib;
    resetRegistries(lib);
    testsupport::TempFolder dir;
    QList<PdfWord> words[2];
    {
        exportfixture::ParcelReport r(lib, 14);
        ASSERT_TRUE(r.report.PrepareReport());
        TfrRTFExport rtf(lib);
        rtf.ShowDialog = false;
        for (const bool table : {false, true}) {
            rtf.ConvertToTable = table;
            const QString file = dir.file(table ? "table.rtf" : "paragraphs.rtf");
            r.report.ExportTo(&rtf, file);
            const QString pdf = testsupport::officeConvert(office, file, dir.path(), QStringLiteral("pdf"));
            ASSERT_TRUE(QFile::exists(pdf)) << (table ? "table" : "paragraphs");
            words[table] = pdfWords(pdftotext, pdf);
        }
    }
    const auto find = findWord;
    const QList<PdfWord> &paragraphs = words[0], &table = words[1];
    ASSERT_FALSE(table.isEmpty());
    EXPECT_EQ(table.last().page, 2) << "the table's pages ran together";
    // Amounts and row numbers (right-aligned), left-aligned names and heads.
    for (const char *text : {"9,25", "18,5", "92,5", "20,25", "29,5", "571,25", "1", "2", "Итого", "Луговой,", "№"}) {
        SCOPED_TRACE(text);
        const PdfWord p = find(paragraphs, QString::fromUtf8(text));
        const PdfWord t = find(table, QString::fromUtf8(text));
        ASSERT_GT(p.page, 0);
        ASSERT_GT(t.page, 0) << "missing from the table";
        EXPECT_EQ(t.page, p.page);
        EXPECT_NEAR(t.right, p.right, 3);
        EXPECT_NEAR(t.left, p.left, 3);
    }
    // Each page's foot ("Лист" and the sheet's number) on its page, where
    // the paragraphs put it.
    QList<PdfWord> foots[2];
    for (int mode = 0; mode < 2; ++mode)
        for (qsizetype i = 0; i + 1 < words[mode].size(); ++i)
            if (words[mode][i].text == QStringLiteral("Лист"))
                foots[mode] << words[mode][i + 1];
    ASSERT_EQ(foots[0].size(), 2);
    ASSERT_EQ(foots[1].size(), 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(foots[1][k].text, QString::number(k + 1));
        EXPECT_EQ(foots[1][k].page, k + 1);
        EXPECT_NEAR(foots[1][k].right, foots[0][k].right, 3);
    }
    resetRegistries(lib);
}

namespace {

// A list of points as the map's coordinate list lays it out on A4: six
// framed columns from 20 mm to 200 mm (180 mm of the 210 mm sheet), the
// heads centred and the numbers right-aligned, ten rows.
struct PointList : reportbuild::Built {
    reportbuild::FixedMeasuring measuring;
    reports::ScopedLibraryService<reports::TextMeasuring> fixedWidth{report.Library().Measuring, measuring};

    explicit PointList(ReportLibrary &lib) : Built(lib)
    {
        std::vector<std::vector<QVariant>> rows;
        for (int i = 1; i <= 10; ++i)
            rows.push_back({QString::number(i), QStringLiteral("53998%1.00").arg(10 + i),
                            QStringLiteral("12998%1.50").arg(10 + i), QStringLiteral("4%1.25").arg(i % 10),
                            QStringLiteral("18%1.0299").arg(i % 10), QStringLiteral("9%1.1234").arg(i % 10)});
        add("Points", {"N", "X", "Y", "LEN", "DIR", "ANGLE"}, rows);
        auto page = std::make_unique<Page>(lib);
        page->ChangePaper(9, 2100, 2970, -1, 0);
        reportbuild::PageBuilder b(*page);
        const double perMm = kReportUnitsPerInch / 25.4;
        const auto at = [perMm](double mm) { return static_cast<int>(mm * perMm + 0.5); };
        const struct {
            const char *head, *field;
            double width; // mm
        } columns[] = {{"№", "N", 15},      {"X", "X", 35},   {"Y", "Y", 35},
                       {"Длина линии", "LEN", 30}, {"Дирекционный угол", "DIR", 35}, {"Угол", "ANGLE", 30}};
        b.band("Head", btPageHeader, at(25), at(10), QString(), flBandOnFirstPage);
        b.band("Rows", btMasterData, at(40), at(6), "Points");
        double x = 20;
        for (const auto &c : columns) {
            MemoView &head = b.memo(QStringLiteral("H") + c.field, at(x), at(25), at(x + c.width) - at(x), at(10),
                                    QString::fromUtf8(c.head));
            MemoView &cell = b.memo(QStringLiteral("C") + c.field, at(x), at(40), at(x + c.width) - at(x), at(6),
                                    QStringLiteral("[Points.%1]").arg(QString::fromLatin1(c.field)));
            head.Alignment = frtaCenter | frtaMiddle;
            cell.Alignment = frtaRight;
            head.FrameTyp = cell.FrameTyp = 15;
            head.Font.Size = cell.Font.Size = 9;
            x += c.width;
        }
        report.Pages.push_back(std::move(page));
    }
};

} // namespace

// The point list exported at the dialog's default scale, which spreads the
// lines wider than the sheet: LibreOffice shows it on A4 with every column
// on the page, each row on one line, and in table mode the frames of the
// report as the cells' borders.
TEST(OfficeReportExport, ALineAsWideAsTheSheetStaysOnItsPaper)
{
    const QString office = testsupport::officeProgram();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (office.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed: the RTF's page is not checked";
    ReportLibrary lib;
    resetRegistries(lib);
    testsupport::TempFolder dir;
    {
        PointList r(lib);
        ASSERT_TRUE(r.report.PrepareReport());
        ASSERT_EQ(r.report.EMFPages->Count(), 1);
        TfrRTFExport rtf(lib);
        rtf.ShowDialog = false;
        for (const bool table : {false, true}) {
            SCOPED_TRACE(table ? "table" : "paragraphs");
            rtf.ConvertToTable = table;
            const QString file = dir.file(table ? "table.rtf" : "paragraphs.rtf");
            r.report.ExportTo(&rtf, file);
            const QString pdf = testsupport::officeConvert(office, file, dir.path(), QStringLiteral("pdf"));
            ASSERT_TRUE(QFile::exists(pdf));
            const QString page = runTool(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
            // One A4 sheet, portrait.
            EXPECT_EQ(page.count(QStringLiteral("<page ")), 1);
            EXPECT_TRUE(page.contains(QStringLiteral("<page width=\"595.")) && page.contains(QStringLiteral("height=\"841.")))
                << page.left(300).toStdString();
            const QList<PdfWord> words = pdfWords(pdftotext, pdf);
            auto find = [&words](const QString &text) { return findWord(words, text); };
            for (const PdfWord &w : words)
                EXPECT_LE(w.right, 595) << w.text.toStdString();
            // The last column's head, and every row whole on its line.
            EXPECT_EQ(find(QStringLiteral("Угол")).page, 1);
            EXPECT_NEAR(find(QStringLiteral("Угол")).top, find(QStringLiteral("Дирекционный")).top, 2);
            for (int i = 1; i <= 10; ++i) {
                const PdfWord first = find(QStringLiteral("53998%1.00").arg(10 + i));
                const PdfWord last = find(QStringLiteral("9%1.1234").arg(i % 10));
                ASSERT_EQ(first.page, 1) << i;
                ASSERT_EQ(last.page, 1) << i;
                EXPECT_NEAR(last.top, first.top, 2) << i;
                EXPECT_GT(last.left, first.right) << i;
            }
            if (table) {
                // Every cell of the head and the rows inside its frame.
                const QString html = testsupport::readUtf8(testsupport::officeConvert(office, file, dir.path(), QStringLiteral("html")));
                static const QRegularExpression cell(QStringLiteral("<td[^>]*style=\"([^\"]*)\"[^>]*>(.*?)</td>"),
                                                     QRegularExpression::DotMatchesEverythingOption);
                static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
                int framed = 0;
                for (const auto &m : cell.globalMatch(html))
                    if (!QString(m.captured(2)).remove(tag).simplified().isEmpty()) {
                        EXPECT_TRUE(m.captured(1).contains(QStringLiteral("border: 1px solid"))) << m.captured(0).toStdString();
                        ++framed;
                    }
                EXPECT_EQ(framed, 66);
            }
        }
    }
    resetRegistries(lib);
}

// The workbooks print as the reports' pages do. The point list, as wide as
// its A4 sheet, prints on one A4 page, portrait, with its last column
// beside the others (it went to a page of its own); the two pages of the
// parcels stay two, each row on the page of its report page.
TEST(OfficeReportExport, TheWorkbookPrintsEveryColumnOnTheReportsPaper)
{
    const QString office = testsupport::officeProgram();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (office.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed: the workbook's pages are not checked";
    ReportLibrary lib;
    resetRegistries(lib);
    testsupport::TempFolder dir;
    XlsxServers workbooks;
    ScopedLibraryService use(lib.Spreadsheets, workbooks);
    {
        PointList r(lib);
        ASSERT_TRUE(r.report.PrepareReport());
        TfrOLEExcelExport excel(lib);
        excel.ShowDialog = false;
        const QString book = dir.file("points.xlsx");
        r.report.ExportTo(&excel, book);
        const QString pdf = testsupport::officeConvert(office, book, dir.path(), QStringLiteral("pdf"));
        ASSERT_TRUE(QFile::exists(pdf));
        const QString pages = runTool(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        EXPECT_EQ(pages.count(QStringLiteral("<page ")), 1);
        EXPECT_TRUE(pages.contains(QStringLiteral("<page width=\"595.")) && pages.contains(QStringLiteral("height=\"841.")))
            << pages.left(300).toStdString();
        const QList<PdfWord> words = pdfWords(pdftotext, pdf);
        EXPECT_EQ(findWord(words, QStringLiteral("Угол")).page, 1);
        EXPECT_NEAR(findWord(words, QStringLiteral("Угол")).top, findWord(words, QStringLiteral("Дирекционный")).top, 2);
        for (const PdfWord &w : words) {
            EXPECT_EQ(w.page, 1) << w.text.toStdString();
            EXPECT_LE(w.right, 595) << w.text.toStdString();
        }
    }
    {
        exportfixture::ParcelReport r(lib, 14);
        ASSERT_TRUE(r.report.PrepareReport());
        ASSERT_EQ(r.report.EMFPages->Count(), 2);
        TfrOLEExcelExport excel(lib);
        excel.ShowDialog = false;
        const QString book = dir.file("parcels.xlsx");
        r.report.ExportTo(&excel, book);
        const QString pdf = testsupport::officeConvert(office, book, dir.path(), QStringLiteral("pdf"));
        ASSERT_TRUE(QFile::exists(pdf));
        const QList<PdfWord> words = pdfWords(pdftotext, pdf);
        ASSERT_FALSE(words.isEmpty());
        EXPECT_EQ(findWord(words, QStringLiteral("Ведомость")).page, 1);
        EXPECT_EQ(findWord(words, QStringLiteral("Итого")).page, 2);
        EXPECT_EQ(words.last().page, 2);
    }
    resetRegistries(lib);
}

// A stamp laid on the page below the bands (as the designer leaves one on
// the coordinate list) tells each sheet its number, its first row and what
// its rows add up to, read by LibreOffice from the banded engine's RTF:
// 40 rows of 20 units, 17 a sheet, worked out by hand (1-17, 18-34, 35-40).
// It printed "из 0" and 0 for every total.
TEST(OfficeReportExport, AStampOutsideTheBandsTellsEachSheetItsTotals)
{
    const QString office = testsupport::officeProgram();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (office.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed: the RTF's pages are not checked";
    ReportLibrary lib;
    resetRegistries(lib);
    testsupport::TempFolder dir;
    {
        reportbuild::Built r(lib);
        reportbuild::FixedMeasuring measuring;
        const reports::ScopedLibraryService<reports::TextMeasuring> fixedWidth{lib.Measuring, measuring};
        std::vector<std::vector<QVariant>> rows;
        for (int i = 1; i <= 40; ++i)
            rows.push_back({QStringLiteral("r%1").arg(i), double(i)});
        r.add("Items", {"NAME", "QTY"}, rows);
        reportbuild::PageBuilder b(reportbuild::addPage(r.report));
        b.band("Data", btMasterData, 40, 20, "Items");
        b.memo("d", 0, 40, 100, 20, "[Items.NAME]");
        b.memo("st", 200, 320, 500, 20,
               "Стр. [PAGE#] из [TOTALPAGES]: [Items.NAME], [COUNT(Data)] поз., сумма [SUM([Items.QTY], Data)]");
        ASSERT_TRUE(r.report.PrepareReport());
        ASSERT_EQ(r.report.EMFPages->Count(), 3);
        TfrRTFExport rtf(lib);
        rtf.ShowDialog = false;
        const QString file = dir.file(QStringLiteral("stamp.rtf"));
        r.report.ExportTo(&rtf, file);
        const QString pdf = testsupport::officeConvert(office, file, dir.path(), QStringLiteral("pdf"));
        ASSERT_TRUE(QFile::exists(pdf));
        const QStringList sheets =
            runTool(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split(u'\f', Qt::SkipEmptyParts);
        ASSERT_GE(sheets.size(), 3);
        const char *const expected[] = {"Стр. 1 из 3: r1, 17 поз., сумма 153", "Стр. 2 из 3: r18, 17 поз., сумма 442",
                                        "Стр. 3 из 3: r35, 6 поз., сумма 225"};
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(sheets[i].simplified().contains(QString::fromUtf8(expected[i])))
                << expected[i] << "\n" << sheets[i].toStdString();
    }
    resetRegistries(lib);
}

// A page of every kind of object the text lines cannot hold, exported to
// RTF with the export's own settings as the preview does, as LibreOffice
// draws the document: the barcode's bars (barcodes and figures were left
// out, only picture objects written, and with the settings as they came
// nothing of them), the yellow ellipse, the red diagonal rising from its
// bottom-left corner, the blue level line, and the green text running
// upright.
TEST(OfficeReportExport, EveryObjectOfThePageReachesTheRtf)
{
    const QString office = testsupport::officeProgram();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the RTF's drawings are not checked";
    ReportLibrary lib;
    resetRegistries(lib);
    RegisterBarCodeAddIn(lib);
    RegisterShapeAddIn(lib);
    testsupport::TempFolder dir;
    const QString file = dir.file("drawings.rtf");
    {
        reportbuild::Built r(lib);
        reportbuild::PageBuilder b(reportbuild::addPage(r.report, 2100, 2970));
        b.band("Title", btReportTitle, 10, 200);
        auto add = [&](std::unique_ptr<View> v, int l, int t, int w, int h) {
            v->SetBounds(l, t, w, h);
            return b.page().Add(std::move(v));
        };
        auto *bars = static_cast<BarCodeView *>(add(std::make_unique<BarCodeView>(&lib), 10, 20, 160, 60));
        bars->Memo = QStringList{QStringLiteral("12345678")};
        auto *ellipse = static_cast<ShapeView *>(add(std::make_unique<ShapeView>(&lib), 200, 20, 100, 60));
        ellipse->ShapeType = skEllipse;
        ellipse->FillColor = 0x00FFFF;
        auto *rising = static_cast<ShapeView *>(add(std::make_unique<ShapeView>(&lib), 320, 20, 120, 60));
        rising->ShapeType = skDiagonal1;
        rising->FrameColor = 0x0000FF;
        rising->FrameWidth = 3;
        auto *level = add(std::make_unique<LineView>(&lib), 10, 120, 300, 0);
        level->FrameColor = 0xFF0000;
        level->FrameWidth = 3;
        MemoView &upright = b.memo("Upright", 470, 20, 30, 170, "Северная граница участка");
        upright.Alignment = frtaVertical;
        upright.Font.Color = 0x008000;
        upright.Font.Size = 14;
        ASSERT_TRUE(r.report.PrepareReport()) << lib.State.ClassErrorText.toStdString();
        TfrRTFExport rtf(lib);
        rtf.ShowDialog = false;
        r.report.ExportTo(&rtf, file);
    }
    const QImage page = testsupport::officePicture(office, file, dir.path());
    ASSERT_FALSE(page.isNull());
    using testsupport::inkedPixels;
    const testsupport::InkedPixels yellow = inkedPixels(page, qRgb(255, 255, 0)), red = inkedPixels(page, qRgb(255, 0, 0)),
                                   blue = inkedPixels(page, qRgb(0, 0, 255)), green = inkedPixels(page, qRgb(0, 128, 0)),
                                   black = inkedPixels(page, qRgb(0, 0, 0));
    EXPECT_GT(yellow.count, 100) << "the ellipse";
    EXPECT_GT(red.count, 20) << "the diagonal";
    EXPECT_GT(red.leftmost.y(), red.rightmost.y() + red.box.height() / 2) << "rising from the bottom-left corner";
    EXPECT_GT(blue.box.width(), 10 * blue.box.height()) << "the level line";
    EXPECT_GT(green.box.height(), 2 * green.box.width()) << "the text runs upright";
    // The barcode's bars: many dark runs across a row through the middle of
    // the black pixels.
    ASSERT_GT(black.count, 100);
    int runs = 0;
    const int row = black.box.center().y();
    for (int x = black.box.left(); x <= black.box.right(); ++x)
        if (qGray(page.pixel(x, row)) < 100 && (x == black.box.left() || qGray(page.pixel(x - 1, row)) >= 100))
            ++runs;
    EXPECT_GE(runs, 20) << "bars of the barcode";
    page.save(QDir(testsupport::artefactFolder(QStringLiteral("office"))).filePath(QStringLiteral("rtf-drawings.png")));
    resetRegistries(lib);
}
