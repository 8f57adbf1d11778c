// The spreadsheet export through the program's own workbook writer, opened
// by another program: LibreOffice converts the ".xlsx" to CSV and finds the
// texts and numbers in their cells, merged cells included. Skipped when
// LibreOffice is not installed (label "office").

#include "../reports/ReportBuildSupport.h"

#include "platform/Environment.h"
#include "reports/export/ExcelExport.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/export/XlsxWorkbook.h"
#include "support/Office.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace reports;

namespace {

struct Piece {
    int x, y, w, h;
    QString text;
};

// Framed text objects and, when asked, a picture-like object (a pasted
// bitmap) at (0, 40) of 40 x 20, exported on one page into a workbook of the
// program's own server under the decimal separator; the sheet as
// LibreOffice converts it to CSV ("" when no workbook was written).
QString exportedSheet(const QString &office, QChar separator, const std::vector<Piece> &pieces, bool picture,
                      const QString &to = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"))
{
    ReportLibrary lib;
    platform::ScopedService<platform::DecimalSeparator> decimals(platform::DecimalSeparator{separator});
    XlsxServers servers;
    ScopedLibraryService use(lib.Spreadsheets, servers);
    testsupport::TempFolder dir;
    const QString file = dir.file("book.xlsx");
    {
        TfrOLEExcelExport filter(lib);
        filter.ShowDialog = false;
        filter.OnBeginDoc();
        filter.OnBeginPage();
        for (const Piece &p : pieces) {
            MemoView memo(&lib);
            memo.SetBounds(p.x, p.y, p.w, p.h);
            memo.Memo = QStringList{p.text};
            memo.FrameTyp = 15;
            filter.OnData(p.x, p.y, &memo);
        }
        LineView line(&lib);
        line.SetBounds(0, 40, 40, 20);
        if (picture)
            filter.OnData(0, 40, &line);
        filter.OnEndPage();
        filter.OnEndDoc();
        filter.OnAfterExport(file);
    }
    if (!QFile::exists(file))
        return {};
    return testsupport::readUtf8(testsupport::officeConvert(office, file, dir.path(), to));
}

} // namespace

TEST(OfficeSpreadsheetExport, WorkbookOpensWithItsCells)
{
    const QString office = testsupport::officeProgram();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the exported workbook is not checked";
    const QString csv = exportedSheet(office, u',',
                                      {{0, 0, 100, 20, "Кадастровый номер"}, {100, 0, 60, 20, "12,5"},
                                       {0, 20, 160, 20, "Широкий; текст"}},
                                      true);
    ASSERT_FALSE(csv.isEmpty());
    const QStringList lines = csv.split(u'\n');
    ASSERT_GE(lines.size(), 2);
    // The picture's column boundary at 40 splits the first text's cells:
    // merged A1:B1, the number in C1; the wide text merged over A2:C2.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Кадастровый номер,,12.5"))) << csv.toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Широкий; текст,,"))) << csv.toStdString();
}

// Numbers are shown as the report showed them: LibreOffice's values of the
// cells, as shown, keep the texts' decimals and leading zeros.
TEST(OfficeSpreadsheetExport, NumbersKeepTheDigitsTheReportShows)
{
    const QString office = testsupport::officeProgram();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the exported workbook is not checked";
    const QStringList texts = {"5399880.00", "180.0000", "007", "-0.50", "12", "44.51"};
    std::vector<Piece> pieces;
    for (int i = 0; i < texts.size(); ++i)
        pieces.push_back({i * 100, 0, 100, 20, texts[i]});
    const QString csv = exportedSheet(office, u'.', pieces, false);
    ASSERT_FALSE(csv.isEmpty());
    EXPECT_EQ(csv.split(u'\n').first().trimmed(), texts.join(u',')) << csv.toStdString();
}

// Dates go out as date cells, as numbers go as numbers: LibreOffice reads a
// date, a date and time and a time of day with their values, shown as the
// report showed them (a "[Date]" was a text cell); other text stays text.
TEST(OfficeSpreadsheetExport, DatesAreDateCells)
{
    const QString office = testsupport::officeProgram();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the exported workbook is not checked";
    const std::vector<Piece> pieces = {{0, 0, 100, 20, "14.12.2026"},
                                       {100, 0, 150, 20, "14.12.2026 17:45:10"},
                                       {250, 0, 100, 20, "8:30:00"},
                                       {350, 0, 100, 20, "14.12.26"}};
    const QString sheet = exportedSheet(office, u',', pieces, false, QStringLiteral("fods"));
    ASSERT_FALSE(sheet.isEmpty());
    const struct {
        const char *value, *shown;
    } cells[] = {
        {"office:value-type=\"date\" office:date-value=\"2026-12-14\"", "14.12.2026"},
        {"office:value-type=\"date\" office:date-value=\"2026-12-14T17:45:10\"", "14.12.2026 17:45:10"},
        {"office:value-type=\"time\" office:time-value=\"PT08H30M00S\"", "8:30:00"},
        {"office:value-type=\"string\"", "14.12.26"},
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(c.shown);
        const qsizetype at = sheet.indexOf(QString::fromUtf8(c.value));
        ASSERT_GE(at, 0) << sheet.toStdString();
        EXPECT_TRUE(sheet.mid(at, 400).contains(QStringLiteral("<text:p>") + QString::fromUtf8(c.shown) + QStringLiteral("</text:p>")))
            << sheet.mid(at, 400).toStdString();
    }
}

// The numbers a report shows in display formats, exported as the preview
// exports them: Calc's SUM over the row counts every one (the designer's
// "1 234,50" went as the text "1 234 567,50", which SUM left out), and
// LibreOffice shows them grouped and with their decimals as numbers; the
// same for the report opened from its file.
TEST(OfficeSpreadsheetExport, CalcSumsTheNumbersTheReportShowedFormatted)
{
    const QString office = testsupport::officeProgram();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the exported workbook is not summed";
    ReportLibrary lib;
    platform::ScopedService<platform::DecimalSeparator> comma(platform::DecimalSeparator{u','});
    XlsxServers servers;
    ScopedLibraryService use(lib.Spreadsheets, servers);
    reportbuild::Built r(lib);
    reportbuild::PageBuilder b(reportbuild::addPage(r.report));
    b.band("Title", btReportTitle, 10, 30);
    const struct {
        const char *name;
        int kind;
    } formats[] = {{"Grouped", 3}, {"Plain", 1}, {"GroupedShort", 2}};
    for (int i = 0; i < 3; ++i)
        b.memo(QString::fromLatin1(formats[i].name), 120 * i, 10, 120, 20, "[1234567.5]").DisplayFormatCode =
            (1 << 24) | (formats[i].kind << 16) | (2 << 8) | ',';
    ASSERT_TRUE(r.report.PrepareReport());
    testsupport::TempFolder dir;
    // As built, and as opened again from the prepared report's file, which
    // keeps no values: the grouped texts are read back as their numbers.
    for (const char *round : {"built", "opened from its file"}) {
        SCOPED_TRACE(round);
        if (QString::fromLatin1(round) != u"built") {
            ASSERT_TRUE(r.report.SavePreparedReport(dir.file("sum.frp")));
            ASSERT_TRUE(r.report.LoadPreparedReport(dir.file("sum.frp")));
        }
        const QString file = dir.file(QStringLiteral("sum %1.xlsx").arg(QString::fromLatin1(round)));
        TfrOLEExcelExport filter(lib);
        filter.ShowDialog = false;
        r.report.ExportTo(&filter, file);
        ASSERT_TRUE(QFile::exists(file));
        const QString flat = testsupport::officeConvert(office, file, dir.path(), QStringLiteral("fods"));
        EXPECT_EQ(testsupport::officeSum(office, flat, dir.path(), QStringLiteral("A1:Z9")), QStringLiteral("3703702.5"));
        const QString sheet = testsupport::readUtf8(flat);
        EXPECT_EQ(sheet.count(QStringLiteral("office:value-type=\"float\" office:value=\"1234567.5\"")), 3)
            << sheet.toStdString();
        // Shown as the program's locale writes them: grouped, and with two
        // decimals where the format fixes them.
        for (const char *shown :
             {"<text:p>1,234,567.50</text:p>", "<text:p>1234567.50</text:p>", "<text:p>1,234,567.5</text:p>"})
            EXPECT_TRUE(sheet.contains(QString::fromLatin1(shown))) << shown;
    }
}

// A stamp lying over a data row, its cells taken by the row's texts, reaches
// the workbook as a picture over those cells, as LibreOffice reads it: a
// frame of the first row's cells holding a picture whose ground lets the
// row's texts show through, which stay in their cells (the stamp was left
// out without a word).
TEST(OfficeSpreadsheetExport, ATextOverADataRowIsDrawnOverItsCells)
{
    const QString office = testsupport::officeProgram();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the exported workbook is not checked";
    const std::vector<Piece> pieces = {
        {0, 0, 200, 20, "ШТАМП"}, {0, 0, 100, 20, "r1"}, {100, 0, 100, 20, "уч. 5"}};
    const QString csv = exportedSheet(office, u',', pieces, false);
    EXPECT_TRUE(csv.startsWith(QStringLiteral("r1,уч. 5"))) << csv.toStdString();
    const QString flat = exportedSheet(office, u',', pieces, false, QStringLiteral("fods"));
    // In the first row's first cell, 200 units (2.18 in) wide.
    const qsizetype frame = flat.indexOf(QStringLiteral("<draw:frame"));
    ASSERT_GE(frame, 0) << "no picture over the cells";
    const qsizetype row = flat.indexOf(QStringLiteral("<table:table-row"));
    EXPECT_LT(row, frame);
    EXPECT_EQ(flat.indexOf(QStringLiteral("<table:table-row"), row + 1) > frame, true);
    const QString tag = flat.mid(frame, flat.indexOf(u'>', frame) - frame);
    const QRegularExpression width(QStringLiteral("svg:width=\"([0-9.]+)in\""));
    const QRegularExpressionMatch w = width.match(tag);
    ASSERT_TRUE(w.hasMatch()) << tag.toStdString();
    EXPECT_NEAR(w.captured(1).toDouble(), 200 / 91.6256157635468, 0.06);
    // The stamp's letters, on a ground that lets the cells show.
    const qsizetype data = flat.indexOf(QStringLiteral("<office:binary-data>"), frame);
    const qsizetype end = flat.indexOf(QStringLiteral("</office:binary-data>"), data);
    ASSERT_GT(end, data);
    const QImage picture = QImage::fromData(QByteArray::fromBase64(flat.mid(data + 20, end - data - 20).toLatin1()));
    ASSERT_FALSE(picture.isNull());
    int clear = 0, ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            clear += qAlpha(p) == 0;
            ink += qAlpha(p) > 128 && qGray(p) < 64;
        }
    EXPECT_GT(clear, picture.width() * picture.height() / 2);
    EXPECT_GT(ink, 20);
}
