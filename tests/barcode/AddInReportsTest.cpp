// The barcode and rich-text objects inside reports: a built report's barcode
// carries its expression's value, a template holding both saves and loads
// back byte for byte, and the XML template form carries their own
// attributes.

#include "../reports/ReportBuildSupport.h"
#include "../reports/ReportTestSupport.h"
#include "BarcodeTestSupport.h"
#include "support/ScriptedAnswers.h"

#include "platform/gdi/Bitmap.h"
#include "reports/addins/BarcodeView.h"
#include "reports/model/Fr3Writer.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/ReportPrinter.h"
#include "reports/addins/RichView.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <optional>

using namespace reportbuild;

namespace {

class AddInReportsTest : public ::testing::Test {
protected:
    // A fresh report library for each test, made before the services are
    // installed in it.
    ReportLibrary lib;
    void SetUp() override
    {
        // Registries are cleared before the two add-ins are registered, so the registrations made
        // here are the ones each test starts with.
        resetRegistries(lib);
        resetReportPrinter(lib);
        RegisterBarCodeAddIn(lib);
        RegisterRichAddIn(lib);
    }
    void TearDown() override
    {
        // Clears the registries again, so what a test registered does not reach the next one.
        resetRegistries(lib);
    }
    FixedMeasuring measuring;
    // The fixture's FixedMeasuring is handed to lib.Measuring through a holder declared after it,
    // so the holder is destroyed first and measuring outlives it.
    reports::ScopedLibraryService<reports::TextMeasuring> pinMeasuring{lib.Measuring, measuring};
};

// A Windows rich-edit text: Windows-1251 escapes, two fonts, a colour.
const char kRichText[] = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset0 Times New "
                         "Roman;}}{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\f0\\fs20 \\'d3\\'f7\\'e0\\'f1\\'f2"
                         "\\'ee\\'ea \\f1\\b\\cf1\\fs28 [Items.CODE]\\f0\\b0\\cf0\\fs20 .\\par}";

// Every barcode is named Bar1 and is Code 39 turned to 90 degrees. Callers change Param through
// the returned reference after the object has moved into the page, as the EAN-13 test does.
BarCodeView &addBarcode(reports::ReportLibrary &lib, Page &page, const QString &text)
{
    auto bar = std::make_unique<BarCodeView>(&lib);
    bar->Name = QStringLiteral("Bar1");
    bar->SetBounds(20, 22, 120, 40);
    bar->Memo = QStringList{text};
    bar->Param.Type = bcCode39;
    bar->Param.Angle = 90;
    // The cast relies on Add handing back the object it was given.
    return static_cast<BarCodeView &>(*page.Add(std::move(bar)));
}

RichView &addRich(reports::ReportLibrary &lib, Page &page)
{
    auto rich = std::make_unique<RichView>(&lib);
    rich->Name = QStringLiteral("Rich1");
    rich->SetBounds(200, 22, 300, 40);
    // flStretched is what the XML form writes as StretchMode="smMaxHeight".
    rich->Flags = flStretched;
    // The document holds the field [Items.CODE], which the build replaces with each record's
    // value.
    rich->RichEdit = richtext::RichDocument::fromRtf(kRichText);
    return static_cast<RichView &>(*page.Add(std::move(rich)));
}

// Saves only the template pages into memory and returns the bytes. The round-trip test calls it on
// the original and on the reloaded report and compares the two results.
QByteArray templatePages(TfrReport &report)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    SaveTemplatePages(report, out);
    return out.data();
}

} // namespace

TEST_F(AddInReportsTest, ABuiltReportsObjectsCarryTheRowsValues)
{
    Built r(lib);
    r.add("Items", {"CODE", "NAME"}, {{QStringLiteral("AB-12"), QStringLiteral("a")}, {QStringLiteral("CD-34"), QStringLiteral("b")}});
    Page &page = addPage(r.report);
    // The master-data band is tied to Items, so the band's objects repeat once per record: two
    // rows give two barcodes and two rich texts.
    PageBuilder(page).band("Data", btMasterData, 20, 60, "Items");
    addBarcode(lib, page, QStringLiteral("[Items.CODE]"));
    addRich(lib, page);
    // On failure, the message shows the library's error text.
    ASSERT_TRUE(r.report.PrepareReport()) << lib.State.ClassErrorText.toStdString();
    QStringList barcodes, texts;
    for (int i = 0; i < r.report.EMFPages->Count(); ++i) {
        // ObjectsToPage(i) has to run before page i's Objects are read.
        r.report.EMFPages->ObjectsToPage(i);
        for (const auto &o : (*r.report.EMFPages)[i].Page->Objects) {
            if (auto *bar = dynamic_cast<BarCodeView *>(o.get()))
                barcodes << bar->Memo.join(u'|');
            if (auto *rich = dynamic_cast<RichView *>(o.get()))
                texts << rich->RichEdit.text().trimmed();
        }
    }
    EXPECT_EQ(barcodes, QStringList({"AB-12", "CD-34"}));
    EXPECT_EQ(texts, QStringList({"Участок AB-12.", "Участок CD-34."}));
}

// A barcode of a field prints each record's symbol, read back by zbarimg
// (the coordinates of demo parcel 1, EAN-13 with its check digit: hand
// figures 0000053998804 and 0000053999245); a record whose value the kind
// cannot carry (a coordinate with a fraction) stops the build, naming the
// object and the value, where it printed a valid symbol of 12345678 among
// the right ones.
TEST_F(AddInReportsTest, ABarcodeOfAFieldPrintsEachRecordOrSaysWhatItCannotCarry)
{
    for (const bool fraction : {false, true}) {
        SCOPED_TRACE(fraction ? "a value with a fraction" : "whole values");
        Built r(lib);
        std::vector<std::vector<QVariant>> rows = {{QStringLiteral("5399880"), QStringLiteral("a")},
                                                   {QStringLiteral("5399924"), QStringLiteral("b")}};
        if (fraction)
            rows.push_back({QStringLiteral("5399924.5"), QStringLiteral("c")});
        r.add("Items", {"X", "NAME"}, rows);
        Page &page = addPage(r.report);
        PageBuilder(page).band("Data", btMasterData, 20, 100, "Items");
        BarCodeView &bar = addBarcode(lib, page, QStringLiteral("[Items.X]"));
        // These settings override addBarcode's Code 39 at 90 degrees: EAN-13, unrotated, at zoom
        // 2.
        bar.Param.Type = bcCodeEAN13;
        bar.Param.Angle = 0;
        bar.Param.Zoom = 2;
        // The single queued OK answers the one error message that the failed build shows.
        testsupport::ScriptedAnswers answers;
        if (fraction)
            answers.reply(platform::mrOk);
        const bool built = r.report.PrepareReport();
        EXPECT_EQ(built, !fraction);
        if (fraction) {
            ASSERT_EQ(answers.messages().size(), 1u);
            const QString error = answers.messages()[0].text;
            EXPECT_TRUE(error.contains(QStringLiteral("Объект: Bar1"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("«5399924.5»: EAN13 кодирует только цифры, не «.»")))
                << error.toStdString();
            // A failed build prints nothing, so there is nothing to decode.
            continue;
        }
        // Without zbar, the decoding part of the case is skipped.
        if (!barcodetest::haveZbar())
            continue;
        QStringList decoded;
        lib.State.DocumentMode = 1;
        for (int i = 0; i < r.report.EMFPages->Count(); ++i) {
            r.report.EMFPages->ObjectsToPage(i);
            for (const auto &o : (*r.report.EMFPages)[i].Page->Objects)
                if (auto *b = dynamic_cast<BarCodeView *>(o.get())) {
                    platform::gdi::Bitmap bitmap(500, 200);
                    // Moves the object to (24, 24) without changing its size, so the symbol lies
                    // inside the 500 by 200 bitmap with a margin.
                    b->SetBounds(24, 24, b->Width, b->Height);
                    b->Draw(bitmap.canvas());
                    // Each image gets its own name, field-0 then field-1, taken from how many
                    // symbols have been decoded so far.
                    decoded << barcodetest::decodeWithZbar(bitmap.image(), QStringLiteral("field-%1").arg(decoded.size()));
                }
        }
        // zbar names an EAN-13 of a leading 0 by its UPC-A form.
        EXPECT_EQ(decoded, QStringList({"UPC-A:000053998804", "UPC-A:000053999245"}));
    }
}

TEST_F(AddInReportsTest, ATemplateWithBothSavesAndLoadsBackByteForByte)
{
    TfrReport report(lib);
    Page &page = addPage(report);
    // A fractional zoom of 1.5 checks that a non-whole value survives the save and the load.
    addBarcode(lib, page, QStringLiteral("[Items.CODE]")).Param.Zoom = 1.5;
    addRich(lib, page);
    const QByteArray saved = templatePages(report);

    TfrReport loaded(lib);
    QBuffer in;
    in.setData(saved);
    in.open(QIODevice::ReadOnly);
    LoadTemplatePages(loaded, in);
    // Loading has to consume every saved byte.
    EXPECT_TRUE(in.atEnd());
    ASSERT_EQ(loaded.Pages.size(), 1u);
    ASSERT_EQ(loaded.Pages[0]->Objects.size(), 2u);
    // The rich text is at index 1 because it was added after the barcode.
    auto *rich = dynamic_cast<RichView *>(loaded.Pages[0]->Objects[1].get());
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->RichEdit.text(), QStringLiteral("Участок [Items.CODE]."));
    // Saving the loaded report again must give exactly the first bytes.
    EXPECT_EQ(templatePages(loaded), saved);
}

TEST_F(AddInReportsTest, TheXmlTemplateFormCarriesTheirOwnAttributes)
{
    TfrReport report(lib);
    Page &page = addPage(report);
    // A literal text rather than an expression, so the XML Text attribute is predictable.
    addBarcode(lib, page, QStringLiteral("12345"));
    RichView &rich = addRich(lib, page);
    // The text-only flag is what the expected XML shows as AllowExpressions="False".
    rich.Flags |= flTextOnly;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    SaveToFR3Stream(report, out);
    const QString xml = QString::fromUtf8(out.data());

    const qsizetype bar = xml.indexOf(QStringLiteral("<TfrxBarCodeView Name=\"Bar1\""));
    ASSERT_GE(bar, 0) << xml.toStdString();
    // Takes the opening tag up to but not including '>', so a self-closing element ends with "/",
    // as the expectations below require.
    const QString barElement = xml.mid(bar, xml.indexOf(u'>', bar) - bar);
    // Only the type and the 90-degree rotation come from addBarcode. CalcCheckSum, ShowText and
    // Zoom show the values the object had without them being set.
    EXPECT_TRUE(barElement.endsWith(QStringLiteral(" Text=\"12345\" BarType=\"%1\" CalcCheckSum=\"1\" Rotation=\"90\" "
                                                   "ShowText=\"1\" Zoom=\"1\"/")
                                        .arg(int(bcCode39))))
        << barElement.toStdString();

    const qsizetype at = xml.indexOf(QStringLiteral("<TfrxRichView Name=\"Rich1\""));
    ASSERT_GE(at, 0) << xml.toStdString();
    const QString richElement = xml.mid(at, xml.indexOf(u'>', at) - at);
    // The RTF as the binary property "RichEdit": its name, type 10, size.
    const QByteArray rtf = rich.RichEdit.toRtf();
    // The 10 bytes are a length byte 8, the eight letters of the name, and the type byte.
    QByteArray property = QByteArray("\x08RichEdit\x0a", 10);
    for (int i = 0; i < 4; ++i)
        property.append(char((rtf.size() >> (8 * i)) & 0xFF));
    EXPECT_TRUE(richElement.endsWith(QStringLiteral(" Propdata=\"%1\" StretchMode=\"smMaxHeight\" "
                                                    "AllowExpressions=\"False\"/")
                                         .arg(StreamToHex(property + rtf))))
        << richElement.toStdString();
    // remove strips the space out of the literal, so the needle matches one continuous run of hex.
    EXPECT_TRUE(richElement.contains(QStringLiteral("Propdata=\"085269636845646974 0A").remove(u' ')));
}
