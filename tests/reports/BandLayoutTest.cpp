// The bands of a page one below the other, each holding its own objects, by
// the roads that do not pass the designer: a template as it comes to be
// built (a file with a report title laid over the data band, a data band of
// a negative height) prints every record, and a script that makes a band
// lower than its objects while it prints stops the build naming the band.

#include "ReportBuildSupport.h"

#include "reports/model/BandLayout.h"
#include "support/ScriptedAnswers.h"

#include <gtest/gtest.h>

namespace {

using namespace reportbuild;

std::vector<std::vector<QVariant>> numberedRows(int n)
{
    std::vector<std::vector<QVariant>> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({QStringLiteral("r%1").arg(i), double(i)});
    return out;
}

QStringList namesOf(const std::vector<View *> &views)
{
    QStringList out;
    for (const View *v : views)
        out << v->Name;
    return out;
}

class BandLayoutTest : public ReportContextTest {};

// A report title typed 260 high lies over the Master data band below it
// (the designer's file of the issue): the title holds only what lies above
// the data band's top, the data band its row; a data band shrunk to a
// negative height holds the row at its top; a text below every band belongs
// to none; the cross band lays no strip across the page.
TEST_F(BandLayoutTest, AnObjectBelongsToTheBandStartingNearestAboveIt)
{
    Built r(lib);
    PageBuilder b(addPage(r.report, 2000, 3000));
    BandView &title = b.band("Title", btReportTitle, 32, 260);
    BandView &data = b.band("Data", btMasterData, 192, 30);
    BandView &summary = b.band("Summary", btReportSummary, 400, -3);
    b.band("Cross", btCrossData, 0, 1000).Width = 40;
    b.memo("Head", 97, 32, 580, 16, "Реестр");
    b.memo("Upright", 32, 60, 40, 104, "Северная граница");
    b.memo("Cell", 88, 196, 102, 20, "[Rows.NAME]");
    b.memo("Total", 88, 400, 102, 22, "Итого");
    b.memo("Stamp", 272, 576, 96, 20, "Стр. [PAGE#]");
    const Page &page = *r.report.Pages.front();

    EXPECT_EQ(namesOf(ObjectsOfBand(page, title)), QStringList({"Head", "Upright"}));
    EXPECT_EQ(namesOf(ObjectsOfBand(page, data)), QStringList({"Cell"}));
    EXPECT_EQ(namesOf(ObjectsOfBand(page, summary)), QStringList({"Total"}));
    EXPECT_EQ(BandOfObject(page, *r.report.FindObject("Stamp")), nullptr);
    // The least heights count the band's own objects only: the title's
    // upright text reaches 164, the data band's row 216.
    EXPECT_EQ(LowestBandHeight(page, title), 132);
    EXPECT_EQ(LowestBandHeight(page, data), 24);
    EXPECT_EQ(LowestBandHeight(page, summary), 22);
    QStringList down;
    for (const BandView *band : RowBandsDown(page))
        down << band->Name;
    EXPECT_EQ(down, QStringList({"Title", "Data", "Summary"}));
}

// As a template is built, each band is as high as its objects reach and
// lies below the bands above it, taking its objects along; a text outside
// every band keeps its place below the band above it; an object put on its
// band's bottom does not make the band higher. The template itself is left
// as it was.
TEST_F(BandLayoutTest, ATemplateIsLaidOutAnewForTheBuild)
{
    Built r(lib);
    PageBuilder b(addPage(r.report, 2000, 3000));
    b.band("Title", btReportTitle, 32, 260);
    b.band("Data", btMasterData, 192, -3);
    b.band("Summary", btReportSummary, 240, 20);
    b.memo("Head", 97, 32, 580, 16, "Реестр");
    b.memo("Cell", 88, 192, 102, 22, "[Rows.NAME]");
    b.memo("Foot", 88, 240, 102, 40, "Итого").BandAlign = baBottom;
    b.memo("Stamp", 272, 576, 96, 20, "Стр. [PAGE#]");
    Page &page = *r.report.Pages.front();
    NormalizeBandLayout(page);
    QStringList places;
    for (const auto &o : page.Objects)
        places << QStringLiteral("%1 %2 %3").arg(o->Name).arg(o->Top).arg(o->Height);
    EXPECT_EQ(places, QStringList({"Title 32 260", "Data 293 22", "Summary 316 20", "Head 32 16", "Cell 293 22",
                                   "Foot 316 40", "Stamp 652 20"}));
}

// The designer's file of the issue, built: a report title 260 high over the
// Master data band printed one stray row and blank pages; now every record
// prints, below the title. A data band left at a height of -3 (Shift+Up)
// printed one record of many; now each record has its own row.
TEST_F(BandLayoutTest, EveryRecordPrintsWhateverTheFileLaidOut)
{
    const struct {
        const char *name;
        int titleHeight, dataHeight;
    } cases[] = {{"title over the data band", 260, 30}, {"data band of a negative height", 100, -3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Built r(lib);
        r.add("Rows", {"NAME", "N"}, numberedRows(30));
        PageBuilder b(addPage(r.report, 2000, 3000));
        b.band("Title", btReportTitle, 32, c.titleHeight);
        b.band("Data", btMasterData, 192, c.dataHeight, "Rows");
        b.memo("Head", 97, 32, 580, 16, "Реестр");
        b.memo("Cell", 88, 192, 102, 20, "[Rows.NAME]");
        const QStringList dump = r.build();
        QStringList cells;
        for (const QString &line : dump)
            if (line.startsWith(QStringLiteral("Cell ")))
                cells << line.section(u' ', 5);
        ASSERT_EQ(cells.size(), 30) << dump.join(u'\n').toStdString();
        EXPECT_EQ(cells.first(), "r1");
        EXPECT_EQ(cells.last(), "r30");
        // Below the title, each row lower than the one before on its sheet.
        int previous = -100;
        for (const QString &line : dump) {
            if (line.startsWith(QStringLiteral("--- page")))
                previous = -100;
            if (!line.startsWith(QStringLiteral("Cell ")))
                continue;
            const int top = line.section(u' ', 2, 2).toInt();
            EXPECT_GT(top, previous + 19) << line.toStdString();
            previous = top;
        }
        // The template keeps its layout.
        EXPECT_EQ(r.report.FindObject("Data")->Height, c.dataHeight);
        EXPECT_EQ(r.report.FindObject("Cell")->Top, 192);
    }
}

// A script that lowers a band while it prints: a height its objects fit in
// is taken; a lower one (or a negative one) stops the build, naming the
// band and the least height.
TEST_F(BandLayoutTest, AScriptsHeightOfABandIsHeldToItsObjects)
{
    const struct {
        const char *script;
        const char *error; // empty: built
    } cases[] = {
        {"Height := 30", ""},
        {"Height := 20", ""},
        {"Height := 19", "Высота секции Data не может быть меньше 20: столько занимают её объекты (задано 19)."},
        {"Height := -3", "Высота секции Data не может быть меньше 20: столько занимают её объекты (задано -3)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        testsupport::ScriptedAnswers answers;
        if (*c.error)
            answers.reply(platform::mrOk);
        Built r(lib);
        r.add("Rows", {"NAME", "N"}, numberedRows(3));
        PageBuilder b(addPage(r.report));
        b.band("Data", btMasterData, 40, 30, "Rows").Script = QStringList{QString::fromUtf8(c.script)};
        b.memo("Cell", 0, 40, 60, 20, "[Rows.NAME]");
        const bool built = r.report.PrepareReport();
        EXPECT_EQ(built, !*c.error);
        EXPECT_TRUE(answers.exhausted());
        if (*c.error) {
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_TRUE(answers.messages()[0].text.contains(QString::fromUtf8(c.error)))
                << answers.messages()[0].text.toStdString();
        }
    }
}

} // namespace
