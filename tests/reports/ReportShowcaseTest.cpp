// One report that uses the engine's main roads together, over a dBase table
// and data in memory: a page header and footer, two page columns, groups
// with repeated headers, masters with details, a script that starts a new
// page, a band printed in pieces over pages, a subreport and the page count
// of a two-pass build. Each prepared page is compared with its golden dump
// (tests/reports/pages/showcase.txt) and drawn to PNG for a person to look at.
#include "ReportBuildSupport.h"
#include "TestPaths.h"
#include "ReportTestSupport.h"

#include "platform/db/Table.h"
#include "platform/gdi/Bitmap.h"
#include "support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>
#include <optional>

using namespace reportbuild;

namespace {

// Each test gets its own library, and the registries are reset before and after it, so
// registrations from one test never reach the next.
class ReportShowcaseTest : public ::testing::Test {
protected:
    // A fresh report library for each test, made before the services are
    // installed in it.
    ReportLibrary lib;
    void SetUp() override
    {
        resetRegistries(lib);
    }
    void TearDown() override
    {
        resetRegistries(lib);
    }
    FixedMeasuring measuring;
    // Members are built in the order they are declared, so this is built after both `lib` and
    // `measuring` and can pin the library's text measuring to the fixed one; it is also destroyed
    // before either of them.
    reports::ScopedLibraryService<reports::TextMeasuring> pinMeasuring{lib.Measuring, measuring};
};

// One row of the owners table; the parcel areas are not stored in the table and are served from
// memory by the Parcels dataset.
struct Owner {
    const char *district;
    const char *name;
    std::vector<double> parcels;
};

// An owner's ID is its position here plus one, and the callbacks below use that to index back into
// this array. Owners of a district are kept together so the group header changes only three times.
// Волков has no parcels, which gives a master row with no detail rows.
const Owner kOwners[] = {
    {"Заречный", "Андреев", {12.5, 3.25}},
    {"Заречный", "Белова", {7.0}},
    {"Заречный", "Волков", {}},
    {"Луговой", "Григорьев", {1.5, 2.5, 4.0}},
    {"Луговой", "Дмитриева", {10.0}},
    {"Луговой", "Егоров", {0.75, 6.0}},
    {"Сосновый", "Жуков", {2.0}},
    {"Сосновый", "Зайцева", {3.5, 3.5, 1.0, 8.0}},
};

TEST_F(ReportShowcaseTest, BuildsTheGoldenPages)
{
    testsupport::TempFolder folder;
    db::Table owners;
    owners.setDatabaseName(folder.path());
    owners.setTableName(QStringLiteral("Owners.dbf"));
    owners.addFieldDef(QStringLiteral("ID"), db::FieldType::Integer);
    owners.addFieldDef(QStringLiteral("DISTRICT"), db::FieldType::String, 20);
    owners.addFieldDef(QStringLiteral("NAME"), db::FieldType::String, 20);
    owners.addFieldDef(QStringLiteral("TOTAL"), db::FieldType::Float);
    owners.createTable();
    owners.open();
    // IDs count from 1, so the first owner gets ID 1 and index 0.
    int id = 0;
    for (const Owner &o : kOwners) {
        owners.append();
        owners.fieldByName(u"ID").setAsInteger(++id);
        owners.fieldByName(u"DISTRICT").setAsString(QString::fromUtf8(o.district));
        owners.fieldByName(u"NAME").setAsString(QString::fromUtf8(o.name));
        // TOTAL is the sum of the owner's parcels: for Андреев, 12.5 + 3.25 = 15.75.
        double total = 0;
        for (double a : o.parcels)
            total += a;
        owners.fieldByName(u"TOTAL").setAsFloat(total);
        owners.post();
    }

    Built r(lib);
    // Two passes let the first pass count the pages, so [TOTALPAGES] is known when the first page
    // is printed.
    r.report.DoublePass = true;
    r.report.Name = "Ведомость";
    auto ownerSource = source("Owners", owners);
    // The report holds only a plain pointer, so `ownerSource` must stay alive through the build
    // and drawing below, which it does as a local of this test.
    r.report.Components.push_back(ownerSource.get());
    // The parcels of the current owner, from memory.
    UserDataset parcels;
    parcels.Name = "Parcels";
    // The detail ends when its record number reaches the current owner's parcel count, with the
    // owner found through ID − 1. For Волков (ID 3) the count is 0, so any record number from 0 up
    // is already the end.
    parcels.OnCheckEOF = [&owners](Dataset &d, bool &eof) {
        eof = d.RecNo >= static_cast<int>(kOwners[owners.fieldByName(u"ID").asInteger() - 1].parcels.size());
    };
    r.report.Components.push_back(&parcels);
    // Supplies AREA for the ParcelArea memo: the current owner's parcel at the Parcels record
    // number. Any other name leaves the value untouched.
    r.report.OnGetValue = [&](const QString &name, Variant &value) {
        if (name == u"AREA")
            value = Variant(kOwners[owners.fieldByName(u"ID").asInteger() - 1].parcels[parcels.RecNo]);
    };
    r.add("Districts", {"NAME", "HEAD"}, {{QStringLiteral("Заречный"), QStringLiteral("Иванов")},
                                          {QStringLiteral("Луговой"), QStringLiteral("Петрова")},
                                          {QStringLiteral("Сосновый"), QStringLiteral("Сидоров")}});

    // An A6 sheet: 378 x 533 units, margins of 10.
    Page &page = addPage(r.report, 1050, 1480);
    // Two page columns 10 units apart, so the owners' bands fill the left column and then the
    // right.
    page.ColCount = 2;
    page.ColGap = 10;
    PageBuilder b(page);
    b.band("Title", btReportTitle, 10, 36);
    b.memo("Caption", 0, 10, 350, 16, "Ведомость участков");
    // The subreport points at page index 1, the heads page added below, which lists each
    // district's head.
    auto sub = std::make_unique<SubReportView>(&lib);
    sub->Name = "Heads";
    sub->SetBounds(0, 28, 300, 16);
    sub->PageIndex = 1;
    page.Add(std::move(sub));
    b.band("PageHead", btPageHeader, 50, 18);
    b.memo("PageNo", 0, 50, 350, 16, "Лист [PAGE#] из [TOTALPAGES]");
    // The group header is printed again at the top of each new page or column while its group goes
    // on.
    b.band("District", btGroupHeader, 70, 18, "[Owners.DISTRICT]", flBandRepeatHeader);
    b.memo("DistrictName", 0, 70, 170, 16, "Район [Owners.DISTRICT]");
    auto &master = b.band("Owner", btMasterData, 90, 18, "Owners");
    // When the owner with ID 7 (Жуков) is reached, the script calls NewPage.
    master.Script = QStringList{"if [Owners.ID] = 7 then begin NewPage end"};
    b.memo("OwnerName", 0, 90, 120, 16, "[LINE#]. [Owners.NAME]");
    b.memo("OwnerTotal", 120, 90, 50, 16, "[Owners.TOTAL #N6,2]");
    b.band("Parcel", btDetailData, 110, 16, "Parcels");
    b.memo("ParcelArea", 20, 110, 150, 16, "участок [LINE#]: [AREA #N6,2] га");
    b.band("DistrictEnd", btGroupFooter, 130, 18);
    // Sums TOTAL over a group and counts its Owner rows: for Заречный, 15.75 + 7 + 0 = 22.75 over
    // 3 owners.
    b.memo("DistrictSum", 0, 130, 170, 16, "итого [SUM([Owners.TOTAL]) #N6,2] ([COUNT(Owner)])");
    auto &notes = b.band("Notes", btReportSummary, 150, 20, QString(), flBandStretched | flBandBreaked);
    (void)notes;
    // Twenty-four sentences at a width of 170 make the note far taller than a page, so the
    // breakable summary band is split over pages.
    QString text = QStringLiteral("Примечание.");
    for (int i = 1; i <= 24; ++i)
        text += QStringLiteral(" Строка %1 примечания к ведомости.").arg(i);
    b.memo("Note", 0, 150, 170, 20, text).Flags = flStretched | flWordWrap;
    b.band("PageFoot", btPageFooter, 500, 18, QString(), flBandOnFirstPage | flBandOnLastPage);
    b.memo("Footer", 0, 500, 350, 16, "— [PAGE#] —");

    Page &heads = addPage(r.report, 1050, 1480);
    PageBuilder h(heads);
    h.band("Head", btMasterData, 10, 16, "Districts");
    h.memo("HeadName", 0, 10, 300, 16, "[Districts.NAME]: [Districts.HEAD]");

    ASSERT_TRUE(r.report.PrepareReport()) << lib.State.ClassErrorText.toStdString();
    const QStringList dump = reportDump(r.report);
    const QStringList golden = readGolden(QStringLiteral("showcase.txt"));
    // The golden file was read before this rewrite, so this run still compares the dump with the
    // previous contents.
    if (qEnvironmentVariableIsSet("TOLVANE_WRITE_GOLDEN")) {
        QFile out(QStringLiteral(TOLVANE_SOURCE_DIR "/tests/reports/pages/showcase.txt"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(dump.join(u'\n').toUtf8() + '\n');
    }
    EXPECT_EQ(dump, golden);

    // Every page drawn at its size, for a person to look at.
    const QString artefacts = testsupport::artefactFolder(QStringLiteral("reports"));
    std::vector<QImage> pictures;
    // Pages are made visible only while they are drawn and are hidden again afterwards.
    for (int i = 0; i < r.report.EMFPages->Count(); ++i) {
        TfrEMFPage &p = (*r.report.EMFPages)[i];
        platform::gdi::Bitmap picture(p.Metrics.PaperWidth, p.Metrics.PaperHeight);
        p.Visible = true;
        r.report.EMFPages->Draw(i, picture.canvas(), QRect(0, 0, picture.width(), picture.height()));
        p.Visible = false;
        const QImage &pixels = picture.image();
        EXPECT_LT(pixels.pixel(5, 5) & 0xFFFFFF, 0x1000000u);
        ASSERT_TRUE(pixels.save(QDir(artefacts).filePath(QStringLiteral("report-build-page%1.png").arg(i + 1))));
        pictures.push_back(pixels);
    }
    // The pages side by side on grey.
    QImage sheet(static_cast<int>(pictures.size()) * (pictures[0].width() + 8) + 8, pictures[0].height() + 16,
                 QImage::Format_RGB32);
    sheet.fill(Qt::gray);
    // Page i starts at x = 8 + i × (width + 8), and every page starts at y = 8.
    for (size_t i = 0; i < pictures.size(); ++i)
        for (int y = 0; y < pictures[i].height(); ++y)
            for (int x = 0; x < pictures[i].width(); ++x)
                sheet.setPixel(8 + static_cast<int>(i) * (pictures[0].width() + 8) + x, 8 + y, pictures[i].pixel(x, y));
    ASSERT_TRUE(sheet.save(QDir(artefacts).filePath(QStringLiteral("report-build.png"))));
}

} // namespace
