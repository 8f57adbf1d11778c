// Barcodes as the user gets them out of a built report, read back by
// zbarimg: printed into a PDF file, and exported with each export's own
// settings to RTF and to a workbook, which LibreOffice turns into PDF;
// pdftoppm draws the sheets at 300 dpi. Skipped where a program is missing.

#include "../barcode/BarcodeTestSupport.h"
#include "../reports/PdfPrinting.h"
#include "../reports/ReportBuildSupport.h"
#include "../reports/ReportTestSupport.h"

#include "platform/gdi/Bitmap.h"
#include "reports/addins/BarcodeView.h"
#include "reports/export/ExcelExport.h"
#include "reports/export/RtfExport.h"
#include "reports/export/XlsxWorkbook.h"
#include "reports/model/ReportLibrary.h"
#include "support/Office.h"
#include "support/TestFiles.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace reports;

namespace {

// type is one of the bc* barcode kinds, text is the data placed in the view's Memo, and angle is
// the rotation in degrees.
struct Symbol {
    int type;
    const char *text;
    int angle;
    // What zbarimg reports ("<symbology>:<data>").
    const char *decoded;
};

// A symbol of every kind zbar reads, some turned, each with its check
// character where the kind has one (zbar gives Code 39's as data: P 25 +
// A 10 + R 27 + C 12 + E 14 + L 21 + "-" 36 + 1 + 7 = 153, mod 43 = 24, "O").
const Symbol kSymbols[] = {
    {bcCode_2_5_interleaved, "0102030405", 0, "I2/5:0102030405"},
    {bcCode39, "PARCEL-17", 90, "CODE-39:PARCEL-17O"},
    {bcCode39Extended, "kv 17", 0, "CODE-39:+K+V 177"},
    {bcCode128A, "KN 50:21", 0, "CODE-128:KN 50:21"},
    {bcCode128B, "ROT-180 b", 180, "CODE-128:ROT-180 b"},
    {bcCode128C, "37210102034", 0, "CODE-128:037210102034"},
    {bcCode93, "ZEM-2026/15", 0, "CODE-93:ZEM-2026/15"},
    {bcCode93Extended, "Code 93", 270, "CODE-93:Code 93"},
    {bcCodeCodabar, "0123456", 0, "Codabar:A0123456B"},
    {bcCodeEAN8, "9638507", 0, "EAN-8:96385074"},
    {bcCodeEAN13, "460123456789", 90, "EAN-13:4601234567893"},
    {bcCodeUPC_A, "03600029145", 0, "UPC-A:036000291452"},
    {bcCodeUPC_E0, "4252610", 0, "UPC-E:04252614"},
    {bcCodeEAN128B, "10abc", 0, "CODE-128:10abc9"},
    {bcCodeEAN128C, "0112345678901231", 0, "CODE-128:001123456789012319"},
};

// Sorting and joining with newlines lets the comparison ignore the order in which zbarimg finds
// symbols on a sheet.
std::string expectedSymbols()
{
    QStringList all;
    for (const Symbol &s : kSymbols)
        all << QString::fromLatin1(s.decoded);
    all.sort();
    return all.join(u'\n').toStdString();
}

// What zbarimg reads on the sheets, sorted, a line each.
std::string readSheets(const QList<QImage> &sheets, const QString &name)
{
    QStringList all;
    for (int i = 0; i < sheets.size(); ++i)
        all << barcodetest::decodeWithZbar(sheets[i], name + QString::number(i)).split(u'\n', Qt::SkipEmptyParts);
    all.sort();
    return all.join(u'\n').toStdString();
}

} // namespace

TEST(OfficeBarcodeRoads, EveryKindReadsBackPrintedAndFromEveryExport)
{
    const QString office = testsupport::officeProgram();
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (office.isEmpty() || pdftoppm.isEmpty() || !barcodetest::haveZbar())
        GTEST_SKIP() << "LibreOffice, pdftoppm or zbarimg is not installed: the barcodes are not read back";
    ReportLibrary lib;
    resetRegistries(lib);
    RegisterBarCodeAddIn(lib);
    // Registers a workbook writer as lib.Spreadsheets for the life of this scope, which the
    // workbook export needs.
    XlsxServers workbooks;
    ScopedLibraryService useWorkbooks(lib.Spreadsheets, workbooks);
    // The folder outlives the inner block, so the exported files are still there for the
    // LibreOffice conversions after the report is gone.
    testsupport::TempFolder dir;
    {
        reportbuild::Built r(lib);
        Page &a4 = reportbuild::addPage(r.report);
        a4.ChangePaper(9, 2100, 2970, -1, 0);
        reportbuild::PageBuilder b(a4);
        b.band("Title", btReportTitle, 10, 1000);
        // Symbols are laid left to right, 40 apart; once x passes 600 the next row starts 40 below
        // the tallest symbol of the current one.
        int x = 10, y = 20, rowHeight = 0;
        for (const Symbol &s : kSymbols) {
            auto bar = std::make_unique<BarCodeView>(&lib);
            // The index is taken from the element's position in kSymbols, giving the names Bar1 to
            // Bar15.
            bar->Name = QStringLiteral("Bar%1").arg(&s - kSymbols + 1);
            bar->Memo = QStringList{QString::fromLatin1(s.text)};
            bar->Param.Type = quint8(s.type);
            bar->Param.Angle = s.angle;
            bar->Param.CheckSum = true;
            bar->Param.Zoom = 2;
            const bool vertical = s.angle == 90 || s.angle == 270;
            // A turned symbol gets a fixed width of 80 and an upright one a fixed height of 80;
            // the other side is left at 0 for Draw to fill in.
            bar->SetBounds(x, y, vertical ? 80 : 0, vertical ? 0 : 80);
            BarCodeView &placed = static_cast<BarCodeView &>(*b.page().Add(std::move(bar)));
            // Width and Height are only known after this Draw, and the layout step below reads
            // them.
            placed.Draw(lib.MeasureBitmap->canvas()); // sizes the object
            rowHeight = std::max(rowHeight, placed.Height);
            x += placed.Width + 40;
            if (x > 600) {
                x = 10;
                y += rowHeight + 40;
                rowHeight = 0;
            }
        }
        ASSERT_TRUE(r.report.PrepareReport()) << lib.State.ClassErrorText.toStdString();
        // Every symbol sits on the one title band, so the prepared report must hold exactly one
        // page.
        ASSERT_EQ(r.report.EMFPages->Count(), 1);

        const QString printed = dir.file(QStringLiteral("printed.pdf"));
        {
            // The inner block closes the printing before the PDF is rasterized at 300 dpi and read
            // back.
            PdfPrinting printing(lib, printed);
            r.report.PrintPreparedReport(QString(), 1, true, 0);
        }
        EXPECT_EQ(readSheets(pdfSheets(pdftoppm, printed, 300), QStringLiteral("roads-printed")), expectedSymbols());

        TfrRTFExport rtf(lib);
        // Exports run without a settings dialog, each using its own default settings.
        rtf.ShowDialog = false;
        r.report.ExportTo(&rtf, dir.file(QStringLiteral("symbols.rtf")));
        TfrOLEExcelExport workbook(lib);
        workbook.ShowDialog = false;
        r.report.ExportTo(&workbook, dir.file(QStringLiteral("symbols.xlsx")));
    }
    // Each export is converted to PDF by LibreOffice and must decode to the same sorted symbol set
    // as the printed PDF.
    for (const char *file : {"symbols.rtf", "symbols.xlsx"}) {
        SCOPED_TRACE(file);
        const QString pdf = testsupport::officeConvert(office, dir.file(QString::fromLatin1(file)), dir.path(),
                                                       QStringLiteral("pdf"));
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_EQ(readSheets(pdfSheets(pdftoppm, pdf, 300), QStringLiteral("roads-") + QString::fromLatin1(file)),
                  expectedSymbols());
    }
    // Clears what RegisterBarCodeAddIn registered, so later tests start without the add-in.
    resetRegistries(lib);
}
