// What the print, search and page-settings windows decide, without the
// windows: the report's settings store and the designer's unit, sizes in
// centimetres and inches, the page-settings values from a page, through the
// printer and back onto the page, the printer side of the print dialog
// (restored on cancel, print to a ".prn" file) and the copies and page list
// read from it.

#include "ReportTestClasses.h"

#include "platform/Environment.h"
#include "platform/NumberFormat.h"
#include "platform/Registry.h"
#include "platform/Service.h"
#include "support/FakePrinter.h"
#include "support/ScriptedAnswers.h"
#include "support/SeparatorParam.h"
#include "support/TestFiles.h"
#include "xmlreports/Pages.h"
#include "xmlreports/Printers.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportDialogs.h"
#include "xmlreports/Resources.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xmlreports;

namespace {

using testsupport::PointSeparator;

// An A4 portrait page with margins of 10, 15, 20 and 25 mm (left, top,
// right, bottom).
void makeA4(TfrxReportPage &page)
{
    page.SetPaperSize(kA4Paper);
    page.LeftMargin = 10;
    page.TopMargin = 15;
    page.RightMargin = 20;
    page.BottomMargin = 25;
}

// The settings key of the library's default store.
const QString kDesignerKey = QStringLiteral("\\Software\\Zizo Rozoriz\\Form.TfrxDesignerForm");

struct DesignerUnitsSet {
    explicit DesignerUnitsSet(const platform::Registry::Value &value)
    {
        platform::Registry::instance().writeValue(platform::RegRoot::CurrentUser, kDesignerKey, u"Units", value);
    }
    ~DesignerUnitsSet() { platform::Registry::instance().deleteKey(platform::RegRoot::CurrentUser, kDesignerKey); }
};

} // namespace

TEST(ReportDialogs, SizesInTheDesignersUnit)
{
    xmltest::TestLibrary lib;
    PointSeparator point;
    const struct {
        int units;
        double millimetres;
        const char *text;
        const char *label;
    } cases[] = {
        {1, 210, "8.27", "in"},    {1, 297, "11.69", "in"}, {1, 25.4, "1", "in"},
        {0, 297, "29.70", "см"},   {0, 210, "21", "см"},    {2, 5, "0.50", "см"},
        {3, 100, "10", "см"},      {5, 297, "0", ""},       {-1, 210, "0", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.units);
        SCOPED_TRACE(c.millimetres);
        EXPECT_EQ(UnitText(c.millimetres, c.units), QString::fromLatin1(c.text));
        EXPECT_EQ(UnitLabel(lib.Resources, c.units), QString::fromUtf8(c.label));
    }
    // Typed back with either separator.
    EXPECT_DOUBLE_EQ(ReadUnitText(QStringLiteral("8,5"), 1), 215.9);
    EXPECT_DOUBLE_EQ(ReadUnitText(QStringLiteral("29.7"), 0), 297);
    EXPECT_DOUBLE_EQ(ReadUnitText(QStringLiteral("12"), 5), 0);
    EXPECT_THROW(ReadUnitText(QStringLiteral("12 cm"), 0), platform::ConvertError);
    EXPECT_THROW(ReadUnitText(QString(), 0), platform::ConvertError);
}

TEST(ReportDialogs, DesignerUnitsFromTheReportsSettings)
{
    xmltest::TestLibrary lib;
    TfrxReport report(lib);
    EXPECT_EQ(DesignerUnits(report), 0); // nothing stored
    {
        DesignerUnitsSet inches(platform::Registry::Value(quint32(1)));
        EXPECT_EQ(DesignerUnits(report), 1);
    }
    {
        DesignerUnitsSet asText(platform::Registry::Value(QStringLiteral("3")));
        EXPECT_EQ(DesignerUnits(report), 3);
    }
    {
        DesignerUnitsSet junk(platform::Registry::Value(QStringLiteral("дюйми")));
        EXPECT_EQ(DesignerUnits(report), 0);
    }
    // A report whose settings are an ini file reads them from there.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("report.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Form.TfrxDesignerForm]\r\nUnits=1\r\n");
    file.close();
    report.IniFile = ini;
    EXPECT_FALSE(SettingsFile(report).InRegistry());
    EXPECT_EQ(DesignerUnits(report), 1);
}

TEST(ReportDialogs, PageSettingsFromThePageAndBack)
{
    xmltest::TestLibrary lib;
    PointSeparator point;
    FakePrinterBackend none;
    TfrxPrinters printers(none, &lib.Resources);
    TfrxCustomPrinter &printer = *printers.CurrentPrinter();

    TfrxReportPage page(nullptr);
    makeA4(page);
    TfrxPageSettings inches(printer, 1);
    inches.Load(page);
    EXPECT_EQ(inches.Width, QStringLiteral("8.27"));
    EXPECT_EQ(inches.Height, QStringLiteral("11.69"));
    EXPECT_EQ(inches.MarginLeft, QStringLiteral("0.39"));
    EXPECT_EQ(inches.SizeNames, printer.PaperNames());
    EXPECT_EQ(printer.PaperNameToNumber(inches.SizeNames[inches.SizeIndex]), kA4Paper);
    EXPECT_TRUE(inches.Portrait);
    EXPECT_FALSE(inches.Updating);

    // Turned: the printer gives the paper's sides the other way round.
    TfrxPageSettings cm(printer, 0);
    cm.Load(page);
    EXPECT_EQ(cm.Height, QStringLiteral("29.70"));
    cm.Portrait = false;
    cm.SizeChanged(true);
    EXPECT_EQ(cm.Width, QStringLiteral("29.70"));
    EXPECT_EQ(cm.Height, QStringLiteral("21"));

    // A side typed makes the paper the custom size; a turn then swaps the
    // typed sides, but choosing the custom entry from the list does not.
    cm.Width = QStringLiteral("12");
    cm.SizeTyped();
    EXPECT_EQ(cm.SizeIndex, 0);
    EXPECT_EQ(printer.PaperNameToNumber(cm.SizeNames[0]), kCustomPaper);
    cm.SizeChanged(false);
    EXPECT_EQ(cm.Width, QStringLiteral("12"));
    EXPECT_EQ(cm.Height, QStringLiteral("21"));
    cm.Portrait = true;
    cm.SizeChanged(true);
    EXPECT_EQ(cm.Width, QStringLiteral("21"));
    EXPECT_EQ(cm.Height, QStringLiteral("12"));
    // While values are put in, nothing changes the paper.
    cm.Updating = true;
    cm.SizeTyped();
    cm.SizeChanged(true);
    EXPECT_EQ(cm.Width, QStringLiteral("21"));
    cm.Updating = false;
    // A custom side that is no number stays as typed for the user to mend.
    cm.Height = QStringLiteral("x");
    cm.SizeChanged(true);
    EXPECT_EQ(cm.Width, QStringLiteral("21"));
    EXPECT_EQ(cm.Height, QStringLiteral("x"));
    EXPECT_THROW(cm.Check(), platform::ConvertError);

    // OK: a value that is no number changes nothing on the page.
    TfrxReportPage target(nullptr);
    makeA4(target);
    EXPECT_THROW(cm.Apply(target), platform::ConvertError);
    EXPECT_EQ(target.PaperWidth(), 210);
    EXPECT_EQ(target.LeftMargin, 10);

    // OK writes orientation, sides, paper and margins in millimetres.
    cm.Height = QStringLiteral("30,5");
    cm.MarginLeft = QStringLiteral("1.5");
    cm.Apply(target);
    EXPECT_EQ(target.Orientation(), poPortrait);
    EXPECT_EQ(target.PaperSize(), kCustomPaper);
    EXPECT_DOUBLE_EQ(target.PaperWidth(), 210);
    EXPECT_DOUBLE_EQ(target.PaperHeight(), 305);
    EXPECT_DOUBLE_EQ(target.LeftMargin, 15);
    EXPECT_DOUBLE_EQ(target.TopMargin, 15);
    EXPECT_DOUBLE_EQ(target.RightMargin, 20);
    EXPECT_DOUBLE_EQ(target.BottomMargin, 25);

    // Landscape A4 from the list: the table's size, turned.
    TfrxPageSettings a4(printer, 0);
    a4.Load(page);
    a4.Portrait = false;
    a4.SizeChanged(true);
    a4.Apply(target);
    EXPECT_EQ(target.Orientation(), poLandscape);
    EXPECT_EQ(target.PaperSize(), kA4Paper);
    EXPECT_DOUBLE_EQ(target.PaperWidth(), 297);
    EXPECT_DOUBLE_EQ(target.PaperHeight(), 210);
    EXPECT_DOUBLE_EQ(target.LeftMargin, 10);

    // Without a unit the fields show zeros; OK keeps the page's sides and
    // margins (only orientation and paper change).
    TfrxPageSettings none5(printer, 5);
    none5.Load(page);
    EXPECT_EQ(none5.Width, QStringLiteral("0"));
    EXPECT_EQ(none5.MarginTop, QStringLiteral("0"));
    TfrxReportPage kept(nullptr);
    makeA4(kept);
    none5.Apply(kept);
    EXPECT_DOUBLE_EQ(kept.PaperWidth(), 210);
    EXPECT_DOUBLE_EQ(kept.PaperHeight(), 297);
    EXPECT_DOUBLE_EQ(kept.TopMargin, 15);

    // A paper the printer lacks shows as the custom size.
    TfrxReportPage odd(nullptr);
    odd.SetPaperWidth(100);
    odd.SetPaperHeight(150);
    TfrxPageSettings custom(printer, 0);
    custom.Load(odd);
    EXPECT_EQ(custom.SizeIndex, printer.PaperIndex(kCustomPaper));
    EXPECT_EQ(custom.Width, QStringLiteral("10"));
}

TEST(ReportDialogs, PrintTargetRestoresThePrinterAndNamesTheFile)
{
    xmltest::TestLibrary lib;
    FakePrinterBackend two;
    two.names = {QStringLiteral("Лазерний"), QStringLiteral("Матричний")};
    two.mode.paperSize = kA4Paper;
    two.printerCaps = {4960, 7016, 100, 50, 600, 600, 4760, 6866};
    TfrxPrinters printers(two, &lib.Resources);
    ASSERT_EQ(printers.PrinterIndex(), 0);
    {
        TfrxPrintTarget target(printers);
        EXPECT_EQ(target.Names(), two.names);
        target.Choose(1);
        EXPECT_EQ(target.PrinterName(), QStringLiteral("Матричний"));
        target.Restore(); // cancelled
    }
    EXPECT_EQ(printers.PrinterIndex(), 0);

    testsupport::ScriptedAnswers answers;
    answers.openFile(QStringLiteral("/tmp/out/report.txt")).cancelFile();
    TfrxPrintTarget target(printers);
    target.Choose(1);
    TfrxCustomPrinter &chosen = *printers.CurrentPrinter();
    chosen.FileName = QStringLiteral("/tmp/old.prn");
    ASSERT_TRUE(target.Confirm(true));
    EXPECT_EQ(chosen.FileName, QStringLiteral("/tmp/out/report.prn"));
    ASSERT_EQ(answers.fileRequests().size(), 1u);
    EXPECT_EQ(answers.fileRequests()[0].kind, platform::FileDialogRequest::Save);
    EXPECT_EQ(answers.fileRequests()[0].filter, QStringLiteral("Printer files (*.prn)|*.prn"));
    EXPECT_EQ(answers.fileRequests()[0].title, QStringLiteral("Print To File"));
    // The file dialog cancelled: nothing is to be printed, and no old file
    // name is left for it.
    EXPECT_FALSE(target.Confirm(true));
    EXPECT_TRUE(chosen.FileName.isEmpty());
    // To the printer: the name of an earlier file goes.
    chosen.FileName = QStringLiteral("/tmp/old.prn");
    EXPECT_TRUE(target.Confirm(false));
    EXPECT_TRUE(chosen.FileName.isEmpty());
    EXPECT_EQ(printers.PrinterIndex(), 1);
}

TEST(ReportDialogs, CopiesAndPageListAreRead)
{
    EXPECT_EQ(ReadCopies(QStringLiteral("3")), 3);
    EXPECT_THROW(ReadCopies(QString()), platform::ConvertError);
    EXPECT_THROW(ReadCopies(QStringLiteral("x")), platform::ConvertError);
    for (const char *good : {"", "1,3,5-12", "4-", "7-5", " 1 , 3 ", "1-2000000000"})
        EXPECT_NO_THROW(CheckPageList(QString::fromLatin1(good))) << good;
    for (const char *bad : {"x", "1,,3", "1-a", "-"})
        EXPECT_THROW(CheckPageList(QString::fromLatin1(bad)), platform::ConvertError) << bad;
}
