// Building reports: bands over data sets into prepared pages, compared with
// the objects each page should hold (name, position, size, text).
#include "ReportBuildSupport.h"
#include "ReportTestSupport.h"

#include "platform/Environment.h"
#include "platform/TextCodec.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/Fr3Writer.h"
#include "reports/model/ReportFiles.h"
#include "platform/Service.h"
#include "support/ScriptedAnswers.h"

#include <gtest/gtest.h>
#include <optional>

using namespace reportbuild;

namespace {

class ReportBuildTest : public ::testing::Test {
protected:
    // A fresh report context for each test, made before the services are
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
    reports::ScopedLibraryService<reports::TextMeasuring> pinMeasuring{lib.Measuring, measuring};
};

std::vector<std::vector<QVariant>> numbered(int n)
{
    std::vector<std::vector<QVariant>> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({QStringLiteral("r%1").arg(i), double(i)});
    return rows;
}

TEST_F(ReportBuildTest, ListWithTotals)
{
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, {{QStringLiteral("a"), 1.0}, {QStringLiteral("b"), 2.0}, {QStringLiteral("c"), 4.0}});
    PageBuilder b(addPage(r.report));
    b.band("Title", btReportTitle, 20, 20);
    b.memo("T", 20, 22, 200, 16, "Список");
    b.band("Data", btMasterData, 60, 20, "Items");
    b.memo("N", 20, 62, 100, 16, "[Items.NAME]");
    b.memo("Q", 140, 62, 100, 16, "[Items.QTY]");
    b.band("Foot", btMasterFooter, 100, 20);
    b.memo("S", 20, 102, 300, 16, "[SUM([Items.QTY])] [COUNT(Data)] [AVG([Items.QTY])] [MIN([Items.QTY])] [MAX([Items.QTY])]");
    EXPECT_EQ(r.build(), QStringList({"--- page 1", "T 20 12 200 16 Список", "N 20 32 100 16 a", "Q 140 32 100 16 1",
                                      "N 20 52 100 16 b", "Q 140 52 100 16 2", "N 20 72 100 16 c", "Q 140 72 100 16 4",
                                      "S 20 92 300 16 7 3 2,33333333333333 1 4"}));
}

TEST_F(ReportBuildTest, Groups)
{
    Built r(lib);
    r.add("Items", {"REGION", "CITY", "QTY"},
          {{QStringLiteral("N"), QStringLiteral("A"), 1.0},
           {QStringLiteral("N"), QStringLiteral("A"), 2.0},
           {QStringLiteral("N"), QStringLiteral("B"), 3.0},
           {QStringLiteral("S"), QStringLiteral("C"), 4.0},
           {QStringLiteral("S"), QStringLiteral("C"), 5.0}});
    PageBuilder b(addPage(r.report));
    b.band("GR", btGroupHeader, 20, 10, "[Items.REGION]");
    b.memo("gr", 0, 20, 100, 10, "R [Items.REGION]");
    b.band("GC", btGroupHeader, 40, 10, "[Items.CITY]");
    b.memo("gc", 0, 40, 100, 10, "C [Items.CITY]");
    b.band("Data", btMasterData, 60, 10, "Items");
    b.memo("d", 0, 60, 100, 10, "[Items.QTY]");
    // Group footers pair with group headers in order from the top: the
    // first footer is the outer group's.
    b.band("FR", btGroupFooter, 80, 10);
    b.memo("fr", 0, 80, 100, 10, "/R [Items.REGION] [SUM([Items.QTY])] [COUNT(Data)]");
    b.band("FC", btGroupFooter, 100, 10);
    b.memo("fc", 0, 100, 100, 10, "/C [Items.CITY] [SUM([Items.QTY])]");
    QStringList texts;
    for (const QString &line : r.build())
        texts << line.section(u' ', 5);
    EXPECT_EQ(texts, QStringList({"", "R N", "C A", "1", "2", "/C A 3", "C B", "3", "/C B 3", "/R N 6 3", "R S", "C C", "4",
                                  "5", "/C C 9", "/R S 9 2"}));
}

// Texts of the records of each page: "--- page N" then the texts.
QStringList texts(const QStringList &dump)
{
    QStringList out;
    for (const QString &line : dump)
        out << (line.startsWith(u'-') ? line : line.section(u' ', 5));
    return out;
}

// Which pages show the page header and footer, by their first- and
// last-page switches; 40 rows make three pages of 16, 15 and 9 rows.
TEST_F(ReportBuildTest, PageHeadersAndFooters)
{
    struct Case {
        quint16 header, footer;
        QStringList marks; // per page: header and footer texts found
    } cases[] = {
        {0, 0, {"1:", "2:head 2 foot 2", "3:head 3"}},
        {flBandOnFirstPage, flBandOnFirstPage | flBandOnLastPage, {"1:head 1 foot 1", "2:head 2 foot 2", "3:head 3 foot 3"}},
        {0, flBandOnLastPage, {"1:", "2:head 2 foot 2", "3:head 3 foot 3"}},
    };
    for (const Case &c : cases) {
        Built r(lib);
        r.add("Items", {"NAME", "QTY"}, numbered(40));
        PageBuilder b(addPage(r.report));
        b.band("PH", btPageHeader, 10, 20, QString(), c.header);
        b.memo("ph", 0, 10, 100, 20, "head [PAGE#]");
        b.band("Data", btMasterData, 40, 20, "Items");
        b.memo("d", 0, 40, 100, 20, "[Items.NAME]");
        b.band("PF", btPageFooter, 300, 20, QString(), c.footer);
        b.memo("pf", 0, 300, 100, 20, "foot [PAGE#]");
        const QStringList dump = r.build();
        QStringList marks;
        QStringList rows;
        for (const QString &line : dump) {
            if (line.startsWith(u'-')) {
                marks << QString::number(marks.size() + 1) + u':';
                continue;
            }
            const QString text = line.section(u' ', 5);
            if (line.startsWith(u'd')) {
                rows << text;
            } else {
                marks.last() += (marks.last().endsWith(u':') ? QString() : QStringLiteral(" ")) + text;
            }
            if (line.startsWith(QStringLiteral("pf "))) {
                EXPECT_EQ(line.section(u' ', 2, 2), "331") << "a page footer lies on the bottom limit";
            }
        }
        EXPECT_EQ(marks, c.marks) << c.header << " " << c.footer;
        EXPECT_EQ(rows.size(), 40);
        EXPECT_EQ(rows.last(), "r40");
    }
}

// Two page columns: the second continues at the columns' top; past the last
// a new page starts and a group header with RepeatHeader prints again.
TEST_F(ReportBuildTest, PageColumns)
{
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, numbered(40));
    Page &page = addPage(r.report);
    page.ColCount = 2;
    page.ColGap = 20;
    PageBuilder b(page);
    b.band("PH", btPageHeader, 10, 20, QString(), flBandOnFirstPage);
    b.memo("ph", 0, 10, 100, 20, "head [PAGE#]");
    b.band("GH", btGroupHeader, 40, 20, "[Items.QTY] > 35", flBandRepeatHeader);
    b.memo("gh", 0, 40, 100, 20, "group");
    b.band("Data", btMasterData, 70, 20, "Items");
    b.memo("d", 0, 70, 100, 20, "[Items.NAME]");
    const QStringList dump = r.build();
    auto at = [&dump](const QString &text) {
        for (const QString &line : dump)
            if (line.section(u' ', 5) == text)
                return line.section(u' ', 1, 2);
        return QString();
    };
    EXPECT_EQ(at("r15"), "0 330");
    // (721 - 20 - 20) / 2 = 340 wide, so the second column starts at 360.
    EXPECT_EQ(at("r16"), "360 50");
    EXPECT_EQ(at("r30"), "360 330");
    EXPECT_EQ(dump.count("gh 360 30 100 20 group"), 1);
    const qsizetype page2 = dump.indexOf("--- page 2");
    ASSERT_GT(page2, 0);
    EXPECT_EQ(dump.mid(page2, 4), QStringList({"--- page 2", "ph 0 10 100 20 head 2", "gh 0 30 100 20 group",
                                               "d 0 50 100 20 r31"}));
    // The condition changes after r35: the new group's header, once.
    const qsizetype r35 = dump.indexOf("d 0 130 100 20 r35");
    ASSERT_GT(r35, 0);
    EXPECT_EQ(dump.mid(r35 + 1, 2), QStringList({"gh 0 150 100 20 group", "d 0 170 100 20 r36"}));
}

// NEWPAGE twice in a band's script moves two pages on before the band prints;
// CURY set with them places it on the new page.
TEST_F(ReportBuildTest, NewPageRequestsAndCurY)
{
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, numbered(3));
    PageBuilder b(addPage(r.report));
    auto &d = b.band("Data", btMasterData, 70, 20, "Items");
    d.Script = QStringList{"if [Items.QTY] = 2 then begin NewPage; NewPage; CurY := 100 end"};
    b.memo("d", 0, 70, 100, 20, "[Items.NAME] [PAGE#]");
    EXPECT_EQ(r.build(), QStringList({"--- page 1", "d 0 10 100 20 r1 1", "--- page 2", "--- page 3",
                                      "d 0 100 100 20 r2 3", "d 0 120 100 20 r3 3"}));
}

// A band of three columns that follow one another: three records side by
// side, the fourth below the first; the next band goes below the short row.
TEST_F(ReportBuildTest, BandColumns)
{
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, numbered(5));
    PageBuilder b(addPage(r.report));
    auto &d = b.band("Data", btMasterData, 70, 20, "Items");
    d.Columns = 3;
    d.ColumnWidth = 100;
    d.ColumnGap = 10;
    b.memo("d", 0, 70, 100, 20, "[Items.NAME]");
    b.band("Foot", btMasterFooter, 100, 20);
    b.memo("f", 0, 100, 100, 20, "end");
    EXPECT_EQ(r.build(), QStringList({"--- page 1", "d 0 10 100 20 r1", "d 110 10 100 20 r2", "d 220 10 100 20 r3",
                                      "d 0 30 100 20 r4", "d 110 30 100 20 r5", "f 0 50 100 20 end"}));
}

// A band's columns lie inside the print area (10 to 711 of a paper 721
// wide) or the build stops and says which band, page, columns and widths:
// records laid beside the paper were cut or lost at print without a word.
// Half a unit per column past an edge is the rounding of the stored
// widths (a column of 350.5 stored as 351), not a layout off the paper; a
// script that widens the columns is caught at the record it prints.
TEST_F(ReportBuildTest, BandColumnsOffThePrintAreaStopTheBuild)
{
    const struct {
        const char *name;
        int columns, width, gap;
        const char *script;
        const char *lefts; // of r1 to r5, built; empty when the build stops
        const char *error;
    } cases[] = {
        {"exactly the print area", 3, 227, 10, "", "0 237 474 0 237", ""},
        {"one unit past: two columns rounded up", 2, 351, 0, "", "0 351 0 351 0", ""},
        {"two units past two columns", 2, 351, 1, "", "",
         "Колонки бенда Data выходят за пределы области печати страницы Page1: Columns = 2, ColumnWidth = 351, "
         "ColumnGap = 1, а ширина области печати 701"},
        {"five columns on a page for three", 5, 200, 20, "", "",
         "Колонки бенда Data выходят за пределы области печати страницы Page1: Columns = 5, ColumnWidth = 200, "
         "ColumnGap = 20, а ширина области печати 701"},
        {"columns leftwards off the paper", 2, -50, -10, "", "",
         "Колонки бенда Data выходят за пределы области печати страницы Page1: Columns = 2, ColumnWidth = -50, "
         "ColumnGap = -10, а ширина области печати 701"},
        {"widened by the band's script", 2, 300, 0, "ColumnWidth := 400", "",
         "Колонки бенда Data выходят за пределы области печати страницы Page1: Columns = 2, ColumnWidth = 400, "
         "ColumnGap = 0, а ширина области печати 701"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedAnswers answers;
        if (*c.error)
            answers.reply(platform::mrOk);
        Built r(lib);
        r.add("Items", {"NAME", "QTY"}, numbered(5));
        Page &page = addPage(r.report);
        page.Name = QStringLiteral("Page1");
        PageBuilder b(page);
        auto &d = b.band("Data", btMasterData, 70, 20, "Items");
        d.Columns = c.columns;
        d.ColumnWidth = c.width;
        d.ColumnGap = c.gap;
        if (*c.script)
            d.Script = QStringList{QString::fromUtf8(c.script)};
        b.memo("d", 0, 70, 100, 20, "[Items.NAME]");
        const bool built = r.report.PrepareReport();
        EXPECT_TRUE(answers.exhausted());
        if (!*c.error) {
            ASSERT_TRUE(built);
            QStringList lefts;
            for (const QString &line : reportDump(r.report))
                if (line.startsWith(QStringLiteral("d ")))
                    lefts << line.section(u' ', 1, 1);
            EXPECT_EQ(lefts.join(u' '), QString::fromUtf8(c.lefts));
            continue;
        }
        EXPECT_FALSE(built);
        EXPECT_EQ(r.report.EMFPages->Count(), 0);
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].type, platform::MsgType::Error);
        EXPECT_EQ(answers.messages()[0].text, QString::fromUtf8(c.error));
    }
}

// A stretched band taller than a page prints in pieces: its text goes on at
// the top of the next page without repeating a line; the band after it
// starts on a page of its own when it does not fit below.
TEST_F(ReportBuildTest, BandSplitOverPages)
{
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, numbered(2));
    PageBuilder b(addPage(r.report));
    b.band("Data", btMasterData, 40, 20, "Items", flBandStretched);
    QString words;
    for (int i = 1; i <= 70; ++i)
        words += QStringLiteral(" w%1").arg(i);
    b.memo("d", 0, 40, 60, 20, "[Items.NAME]" + words).Flags = flStretched | flWordWrap;
    b.memo("e", 70, 40, 60, 20, "side");
    const QStringList dump = r.build();
    ASSERT_EQ(dump.size(), 12) << dump.join(u'\n').toStdString();
    EXPECT_EQ(dump.filter(QStringLiteral("--- page")).size(), 4);
    QStringList all;
    for (const QString &line : dump)
        if (line.startsWith(QStringLiteral("d ")))
            all << line.section(u' ', 5).split(u'|');
    QStringList expected;
    for (int rec = 1; rec <= 2; ++rec) {
        QStringList w{QStringLiteral("r%1").arg(rec)};
        for (int i = 1; i <= 70; ++i)
            w << QStringLiteral("w%1").arg(i);
        expected << w;
    }
    QStringList got = all.join(u' ').split(u' ');
    EXPECT_EQ(got, expected);
    EXPECT_EQ(dump[1].section(u' ', 0, 3), "d 0 10 60");
    EXPECT_EQ(dump[4].section(u' ', 0, 2), "d 0 10") << "the rest starts at the top of the next page";
}

// An object that cannot be cut and is taller than a whole page is printed
// cut to the page, so the pieces end (it used to move on to the next piece
// without end).
TEST_F(ReportBuildTest, UncuttableObjectTallerThanAPage)
{
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, numbered(2));
    PageBuilder b(addPage(r.report));
    b.band("Data", btMasterData, 40, 500, "Items", flBandBreaked);
    b.memo("d", 0, 40, 60, 500, "tall").Flags = 0;
    b.memo("e", 70, 40, 60, 20, "[Items.NAME]");
    b.memo("f", 70, 500, 60, 20, "below");
    // The second record starts below the first one's last piece: what fits
    // there prints there, the tall object goes to the next page.
    EXPECT_EQ(r.build(), QStringList({"--- page 1", "d 0 10 60 339 tall", "e 70 10 60 20 r1", "--- page 2",
                                      "f 70 131 60 20 below", "e 70 151 60 20 r2", "--- page 3",
                                      "d 0 10 60 339 tall", "f 70 272 60 20 below"}));
}

// A subreport whose data runs past the page bottom goes on at the top of the
// next page at the same horizontal place; the band after it starts below
// where the subreport ended.
TEST_F(ReportBuildTest, SubreportOverPages)
{
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, numbered(2));
    r.add("Sub", {"NAME", "QTY"}, numbered(20));
    PageBuilder b(addPage(r.report));
    b.band("Data", btMasterData, 40, 30, "Items");
    b.memo("d", 0, 40, 60, 20, "[Items.NAME]");
    auto sub = std::make_unique<SubReportView>(&lib);
    sub->Name = "SR";
    sub->SetBounds(100, 45, 200, 20);
    sub->PageIndex = 1;
    r.report.Pages[0]->Add(std::move(sub));
    PageBuilder s2(addPage(r.report));
    s2.band("SD", btMasterData, 10, 20, "Sub");
    s2.memo("s", 0, 10, 60, 20, "[Sub.NAME]");
    const QStringList dump = r.build();
    QStringList expected{"--- page 1", "d 0 10 60 20 r1"};
    for (int i = 1; i <= 16; ++i)
        expected << QStringLiteral("s 100 %1 60 20 r%2").arg(15 + 20 * (i - 1)).arg(i);
    expected << "--- page 2";
    for (int i = 17; i <= 20; ++i)
        expected << QStringLiteral("s 100 %1 60 20 r%2").arg(10 + 20 * (i - 17)).arg(i);
    expected << "d 0 90 60 20 r2";
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("s 100 %1 60 20 r%2").arg(95 + 20 * (i - 1)).arg(i);
    expected << "--- page 3";
    for (int i = 13; i <= 20; ++i)
        expected << QStringLiteral("s 100 %1 60 20 r%2").arg(10 + 20 * (i - 13)).arg(i);
    EXPECT_EQ(dump, expected);
}

// Subreports that show, through one another, the page they lie on (the
// second page's subreport showing the main page) leave no page to print by
// itself: the build stops saying so, where it gave an empty report without
// a word.
TEST_F(ReportBuildTest, SubreportsShowingTheirOwnPageInARingAreRefused)
{
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, numbered(2));
    for (int i = 0; i < 2; ++i) {
        Page &page = addPage(r.report);
        page.Name = QStringLiteral("Page%1").arg(i + 1);
        PageBuilder b(page);
        b.band(QStringLiteral("T%1").arg(i + 1), btReportTitle, 10, 40);
        b.memo(QStringLiteral("t%1").arg(i + 1), 0, 10, 60, 20, QStringLiteral("page %1").arg(i + 1));
        auto sub = std::make_unique<SubReportView>(&lib);
        sub->Name = QStringLiteral("SR%1").arg(i + 1);
        sub->SetBounds(100, 30, 200, 20);
        sub->PageIndex = 1 - i;
        page.Add(std::move(sub));
    }
    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrOk);
    EXPECT_FALSE(r.report.PrepareReport());
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text,
              QStringLiteral("Подотчёт SR1 показывает страницу Page2, а она через подотчёты показывает страницу "
                             "Page1, на которой он лежит: ни одна из них не печатается"));
    // The second page alone showing the first is no ring: it prints (the
    // first only within it).
    r.report.Pages[0]->Objects.pop_back();
    EXPECT_EQ(texts(r.build()), QStringList({"--- page 1", "page 2"}));
}

// A second page with PrintToPrevPage goes on on the first page's last
// prepared page, below what it printed.
TEST_F(ReportBuildTest, PrintToPreviousPage)
{
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, numbered(3));
    PageBuilder b(addPage(r.report));
    b.band("Data", btMasterData, 40, 20, "Items");
    b.memo("d", 0, 40, 60, 20, "[Items.NAME]");
    Page &p2 = addPage(r.report);
    p2.PrintToPrevPage = true;
    PageBuilder b2(p2);
    b2.band("T2", btReportTitle, 10, 20);
    b2.memo("t", 0, 10, 60, 20, "second [PAGE#]");
    EXPECT_EQ(r.build(), QStringList({"--- page 1", "d 0 10 60 20 r1", "d 0 30 60 20 r2", "d 0 50 60 20 r3",
                                      "t 0 70 60 20 second 1"}));
}

// A band breaks when its bottom plus the column footer's height passes the
// limit (351); the column footer closes each page.
TEST_F(ReportBuildTest, ColumnFooterRoom)
{
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, numbered(20));
    PageBuilder b(addPage(r.report));
    b.band("Data", btMasterData, 40, 20, "Items");
    b.memo("d", 0, 40, 60, 20, "[Items.NAME]");
    b.band("CF", btColumnFooter, 100, 30);
    b.memo("cf", 0, 100, 60, 20, "colfoot");
    const QStringList dump = r.build();
    const qsizetype page2 = dump.indexOf("--- page 2");
    ASSERT_GT(page2, 0);
    EXPECT_EQ(dump.mid(page2 - 2, 4), QStringList({"d 0 290 60 20 r15", "cf 0 310 60 20 colfoot", "--- page 2",
                                                   "d 0 10 60 20 r16"}));
    EXPECT_EQ(dump.last(), "cf 0 110 60 20 colfoot");
}

// Masters with details given per master: a user data set whose records end
// after the count of the current master.
struct MasterDetail : Built {
    UserDataset detail;
    MasterDetail(ReportLibrary &lib, const std::vector<int> &counts) : Built(lib)
    {
        std::vector<std::vector<QVariant>> rows;
        for (size_t i = 0; i < counts.size(); ++i)
            rows.push_back({QStringLiteral("m%1").arg(i + 1), double(counts[i])});
        DBDataSet &master = add("M", {"NAME", "N"}, rows);
        detail.Name = "D";
        detail.OnCheckEOF = [&master](Dataset &d, bool &eof) {
            eof = d.RecNo >= master.GetDataSet().fieldByName(u"N").asInteger();
        };
        report.Components.push_back(&detail);
    }
    void layout(quint16 masterFlags)
    {
        PageBuilder b(addPage(report));
        b.band("MH", btMasterHeader, 10, 20);
        b.memo("mh", 0, 10, 60, 20, "head");
        b.band("MB", btMasterData, 40, 20, "M", masterFlags);
        b.memo("m", 0, 40, 60, 20, "[M.NAME]");
        b.band("DB", btDetailData, 70, 20, "D");
        b.memo("d", 20, 70, 60, 20, "[LINE#]");
        b.band("MF", btMasterFooter, 100, 20);
        b.memo("mf", 0, 100, 60, 20, "foot [COUNT(MB)]");
    }
};

TEST_F(ReportBuildTest, EmptySubsets)
{
    struct Case {
        std::vector<int> counts;
        quint16 flags;
        QStringList texts;
    } cases[] = {
        {{0, 2, 0}, 0, {"head", "m2", "1", "2", "foot 1"}},
        {{0, 2, 0}, flBandPrintIfSubsetEmpty, {"head", "m1", "m2", "1", "2", "m3", "foot 3"}},
        {{0, 0}, 0, {}},
    };
    for (const Case &c : cases) {
        MasterDetail r(lib, c.counts);
        r.layout(c.flags);
        QStringList got = texts(r.build());
        got.removeAll(QStringLiteral("--- page 1"));
        EXPECT_EQ(got, c.texts) << c.flags;
    }
}

// Without PrintIfEmpty an empty master source forms no page; with it the
// page is formed with its title.
TEST_F(ReportBuildTest, PrintIfEmpty)
{
    for (const bool printIfEmpty : {false, true}) {
        Built r(lib);
        r.report.PrintIfEmpty = printIfEmpty;
        r.add("Items", {"NAME", "QTY"}, {});
        PageBuilder b(addPage(r.report));
        b.band("T", btReportTitle, 10, 20);
        b.memo("t", 0, 10, 60, 20, "title");
        b.band("Data", btMasterData, 40, 20, "Items");
        b.memo("d", 0, 40, 60, 20, "[Items.NAME]");
        EXPECT_EQ(r.build(), printIfEmpty ? QStringList({"--- page 1", "t 0 10 60 20 title"}) : QStringList())
            << printIfEmpty;
    }
}

// Totals over no rows: MIN stays 1e300 and AVG shows 0; a hidden data band
// still adds its rows.
TEST_F(ReportBuildTest, TotalsOverNoRowsAndHiddenRows)
{
    for (const int rows : {0, 3}) {
        Built r(lib);
        r.add("Items", {"NAME", "QTY"}, numbered(rows));
        PageBuilder b(addPage(r.report));
        auto &data = b.band("Data", btMasterData, 40, 20, "Items");
        data.Visible = false;
        b.memo("d", 0, 40, 60, 20, "[Items.NAME]");
        b.band("S", btReportSummary, 100, 20);
        b.memo("s", 0, 100, 300, 20, "[MIN([Items.QTY],Data,1)] [AVG([Items.QTY],Data,1)] [SUM([Items.QTY],Data,1)] [COUNT(Data,1)] [COUNT(Data)]");
        const QStringList got = texts(r.build());
        EXPECT_EQ(got, QStringList({"--- page 1", rows == 0 ? "1E300 0 0 0 0" : "1 2 6 3 0"})) << rows;
    }
}

// More nested group headers than any fixed list of pending bands holds.
TEST_F(ReportBuildTest, ManyGroupHeaders)
{
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, numbered(2));
    PageBuilder b(addPage(r.report, 2000, 20000));
    for (int i = 0; i < 120; ++i) {
        b.band(QStringLiteral("G%1").arg(i), btGroupHeader, 10 + 12 * i, 10, "[Items.QTY]");
        b.memo(QStringLiteral("g%1").arg(i), 0, 10 + 12 * i, 60, 10, QStringLiteral("g%1").arg(i));
    }
    b.band("Data", btMasterData, 1500, 10, "Items");
    b.memo("d", 0, 1500, 60, 10, "[Items.NAME]");
    const QStringList got = texts(r.build());
    ASSERT_EQ(got.size(), 1 + 2 * 121) << got.mid(0, 5).join(u',').toStdString();
    EXPECT_EQ(got[1], "g0");
    EXPECT_EQ(got[120], "g119");
    EXPECT_EQ(got[121], "r1");
    EXPECT_EQ(got[242], "r2");
}

// Every page has the page count: a template that names it is built in two
// passes whether or not it asks for them (one pass showed "1 / 0"), and
// keeps its own setting.
TEST_F(ReportBuildTest, TotalPagesInTwoPasses)
{
    for (const bool twoPasses : {false, true}) {
        Built r(lib);
        r.report.DoublePass = twoPasses;
        r.add("Items", {"NAME", "QTY"}, numbered(40));
        PageBuilder b(addPage(r.report));
        b.band("PH", btPageHeader, 10, 20, QString(), flBandOnFirstPage);
        b.memo("ph", 0, 10, 100, 20, "[PAGE#] / [TOTALPAGES]");
        b.band("Data", btMasterData, 40, 20, "Items");
        b.memo("d", 0, 40, 100, 20, "[Items.NAME]");
        const QStringList got = texts(r.build()).filter(QStringLiteral(" / "));
        EXPECT_EQ(got, QStringList({"1 / 3", "2 / 3", "3 / 3"}));
        EXPECT_EQ(r.report.DoublePass, twoPasses);
    }
}

// A text on the page below every band (a stamp the designer leaves there)
// prints at the top of every sheet, behind its bands, with that sheet's
// totals and count and its first record: 40 rows of 20 from the top margin,
// 17 a sheet (1-17, 18-34, 35-40). It printed 0 for every total and "из 0".
TEST_F(ReportBuildTest, ObjectsOutsideTheBandsShowEachSheetsTotals)
{
    for (const bool twoPasses : {false, true}) {
        Built r(lib);
        r.report.DoublePass = twoPasses;
        r.add("Items", {"NAME", "QTY"}, numbered(40));
        PageBuilder b(addPage(r.report));
        b.band("Data", btMasterData, 40, 20, "Items");
        b.memo("d", 0, 40, 100, 20, "[Items.NAME]");
        b.memo("st", 0, 320, 400, 20,
               "[PAGE#] из [TOTALPAGES]: [Items.NAME] [COUNT(Data)] [SUM([Items.QTY], Data)] [MIN([Items.QTY])] "
               "[MAX([Items.QTY])] [AVG([Items.QTY])]");
        const QStringList got = r.build();
        EXPECT_EQ(texts(got).filter(QStringLiteral(" из ")),
                  QStringList({"1 из 3: r1 17 153 1 17 9", "2 из 3: r18 17 442 18 34 26", "3 из 3: r35 6 225 35 40 37,5"}));
        // Behind the rows, at its place.
        ASSERT_GE(got.size(), 3);
        EXPECT_TRUE(got[1].startsWith(QStringLiteral("st 0 320 400 20 "))) << got[1].toStdString();
        EXPECT_EQ(r.report.DoublePass, twoPasses);
    }
}

// A field left blank is no value in the totals, whatever its type, read
// through the data set: MIN, MAX and AVG pass it over (a date not filled in
// made MIN 30.12.1899, a blank area counted in AVG: 34 / 4 = 8.5 for the
// 11.33 of the three areas given), SUM takes it as 0, COUNT counts the rows.
TEST_F(ReportBuildTest, BlankFieldsArePassedOverInTotals)
{
    Built r(lib);
    db::FieldDefs defs{{QStringLiteral("NUM"), db::FieldType::Float, 8, 0},
                       {QStringLiteral("REGDATE"), db::FieldType::Date, 0, 0}};
    r.tables.push_back(std::make_unique<db::MemoryTable>(
        defs, std::vector<std::vector<QVariant>>{{10.0, QDate(2024, 3, 15)},
                                                 {11.0, QVariant()},
                                                 {QVariant(), QDate(2023, 11, 2)},
                                                 {13.0, QDate(2024, 1, 9)}}));
    r.tables.back()->open();
    r.sources.push_back(source(QStringLiteral("Reg"), *r.tables.back()));
    r.report.Components.push_back(r.sources.back().get());
    PageBuilder b(addPage(r.report));
    b.band("Data", btMasterData, 40, 20, "Reg");
    b.band("S", btReportSummary, 100, 20);
    b.memo("s", 0, 100, 600, 20,
           "[MIN([Reg.REGDATE]) #ddd.mm.yyyy] [MAX([Reg.REGDATE]) #ddd.mm.yyyy] [MIN([Reg.NUM])] [MAX([Reg.NUM])] "
           "[SUM([Reg.NUM])] [COUNT(Data)] [AVG([Reg.NUM]) #N0,2] [AVG([Reg.NUM] * 3)]");
    EXPECT_EQ(texts(r.build()), QStringList({"--- page 1", "02.11.2023 15.03.2024 10 13 34 4 11,33 34"}));
}

// A page footer shows the record its sheet ends with, the last printed on
// it, by every road to a new sheet: a group that starts a new page (every
// sheet but the last named the next quarter), a data band that starts one
// after each record, and rows that run over the sheet.
TEST_F(ReportBuildTest, PageFooterShowsItsSheetsLastRecord)
{
    struct Case {
        const char *name;
        bool group;
        quint16 dataFlags;
        int rows;
        QStringList footers;
    } cases[] = {
        {"a group per quarter on a sheet of its own", true, 0, 6, {"кв.1 r3 1", "кв.2 r5 2", "кв.3 r6 3"}},
        {"a new page after each record", false, flBandNewPageAfter, 4, {"кв.1 r1 1", "кв.1 r2 2", "кв.1 r3 3", "кв.2 r4 4"}},
        // Sheets of 16 rows above the footer.
        {"rows running over the sheet", false, 0, 30, {"кв.6 r16 1", "кв.11 r30 2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<QVariant>> rows;
        // r1 to r3 in квартал 1, r4 and r5 in 2, then three a quarter.
        for (int i = 1; i <= c.rows; ++i)
            rows.push_back({QStringLiteral("r%1").arg(i), QStringLiteral("кв.%1").arg(i <= 3 ? 1 : i <= 5 ? 2 : (i + 3) / 3)});
        Built r(lib);
        r.add("Items", {"NAME", "KV"}, rows);
        PageBuilder b(addPage(r.report));
        if (c.group)
            b.band("G", btGroupHeader, 10, 20, "[Items.KV]", flBandNewPageAfter);
        b.band("Data", btMasterData, 40, 20, "Items", c.dataFlags);
        b.memo("d", 0, 40, 100, 20, "[Items.NAME]");
        b.band("PF", btPageFooter, 300, 20, QString(), flBandOnFirstPage | flBandOnLastPage);
        b.memo("pf", 0, 300, 300, 20, "[Items.KV] [Items.NAME] [PAGE#]");
        QStringList footers;
        for (const QString &line : r.build())
            if (line.startsWith(QStringLiteral("pf ")))
                footers << line.section(u' ', 5);
        EXPECT_EQ(footers, c.footers);
    }
}

// The build's date and time (DATE, TIME, taken from the clock when the build
// starts) and other times of day shown without a display format: a time
// alone, so that a page footer "[DATE] [TIME]" reads as a date and a time; a
// time format still writes what it says.
TEST_F(ReportBuildTest, TimeOfDayShownAsATime)
{
    const platform::ScopedService<platform::Clock> clock(QDateTime(QDate(2025, 3, 5), QTime(0, 10, 41)));
    Built r(lib);
    lib.ReportVariables.SetVariable("Start", Variant::date((8 * 60 + 30) / 1440.0));
    PageBuilder b(addPage(r.report));
    b.band("T", btReportTitle, 10, 200);
    const char *const shown[][2] = {
        {"[DATE] [TIME]", "05.03.2025 0:10:41"},
        {"[TIME]", "0:10:41"},
        {"[STR(TIME)]", "0:10:41"},
        {"[STRTOTIME('8:30')]", "8:30:00"},
        {"[Start]", "8:30:00"},
        {"[DATE + TIME]", "05.03.2025 0:10:41"},
        {"[DATE]", "05.03.2025"},
        {"[TIME #Thh:nn]", "00:10"},
    };
    QStringList expected{"--- page 1"};
    int top = 10;
    for (const auto &c : shown) {
        b.memo(QStringLiteral("m%1").arg(top), 0, top, 300, 20, QString::fromUtf8(c[0]));
        expected << QString::fromUtf8(c[1]);
        top += 20;
    }
    // The time category's second pattern, "h:nn:ss".
    b.memo("f", 0, top, 300, 20, "[TIME]").DisplayFormatCode = (3 << 24) | (1 << 16);
    expected << "0:10:41";
    EXPECT_EQ(texts(r.build()), expected);
}

// Multiple mode forms every page once per record of the report's data set,
// into one document.
TEST_F(ReportBuildTest, MultipleMode)
{
    Built r(lib);
    DBDataSet &people = r.add("People", {"NAME", "N"}, {{QStringLiteral("Анна"), 1.0}, {QStringLiteral("Борис"), 2.0}, {QStringLiteral("Вера"), 3.0}});
    r.report.ReportType = TfrReportType::rtMultiple;
    r.report.ReportDataset = &people;
    PageBuilder b(addPage(r.report));
    b.band("T", btReportTitle, 10, 20);
    b.memo("t", 0, 10, 100, 20, "[People.NAME] [PAGE#]");
    EXPECT_EQ(texts(r.build()), QStringList({"--- page 1", "Анна 1", "--- page 2", "Борис 2", "--- page 3", "Вера 3"}));
}

// An expression that cannot be computed stops the build: the composed error
// shows once, the prepared pages are cleared and the result is false.
TEST_F(ReportBuildTest, BuildErrorStopsTheReport)
{
    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrOk);
    Built r(lib);
    r.report.Name = "Отчет1";
    r.add("Items", {"NAME", "QTY"}, numbered(3));
    PageBuilder b(addPage(r.report));
    b.band("Data", btMasterData, 40, 20, "Items");
    b.memo("d", 0, 40, 100, 20, "[Itms.NAME]");
    EXPECT_FALSE(r.report.PrepareReport());
    EXPECT_EQ(r.report.EMFPages->Count(), 0);
    ASSERT_EQ(answers.messages().size(), 1u);
    const QString text = answers.messages()[0].text;
    EXPECT_EQ(answers.messages()[0].type, platform::MsgType::Error);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Возникла ошибка при обработке выражения"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Объект: d"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Документ: Отчет1"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Переменная не определена: \"ITMS.NAME\""))) << text.toStdString();
}

// The build runs on the template and puts its stored form back: a script
// that changes an object's text leaves the template as it was.
TEST_F(ReportBuildTest, TemplateUnchangedByTheBuild)
{
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, numbered(2));
    PageBuilder b(addPage(r.report));
    b.band("Data", btMasterData, 40, 20, "Items");
    MemoView &m = b.memo("d", 0, 40, 100, 20, "[Items.NAME]");
    m.Script = QStringList{"Memo := 'changed'"};
    QBuffer before;
    before.open(QIODevice::ReadWrite);
    r.report.SaveToStream(before);
    EXPECT_EQ(texts(r.build()), QStringList({"--- page 1", "changed", "changed"}));
    QBuffer after;
    after.open(QIODevice::ReadWrite);
    r.report.SaveToStream(after);
    // The dates at the end are the last change's, written anew by each save.
    EXPECT_EQ(after.data().left(after.data().size() - 16), before.data().left(before.data().size() - 16));
    EXPECT_EQ(r.report.FindObject("d")->Memo, QStringList{"[Items.NAME]"});
}

// A report page's size by name is in units of 5/18 mm; margins read while
// a report runs are the effective ones.
TEST_F(ReportBuildTest, PageProperties)
{
    Page page(lib);
    page.ChangePaper(256, 2100, 2970, -1, 0);
    EXPECT_EQ(page.GetProperty("Width").toInt(), 756);
    EXPECT_EQ(page.GetProperty("HEIGHT").toInt(), 1069);
    page.SetProperty("Width", Variant(360));
    EXPECT_EQ(page.pgWidth, 1000);
    page.SetProperty("StretchToPrintable", Variant(true));
    EXPECT_FALSE(page.UseMargins);
    page.SetProperty("StretchToPrintable", Variant(false));
    page.MarginTop = 0;
    page.SetProperty("Columns", Variant(2));
    EXPECT_EQ(page.ColCount, 2);
    EXPECT_EQ(page.GetProperty("TopMargin").toInt(), 0);
    lib.State.DocumentMode = 1;
    EXPECT_EQ(page.GetProperty("TopMargin").toInt(), page.Metrics.OffsetY) << "0 means the printer's offset";
    lib.State.DocumentMode = 0;
    page.PageType = 1;
    page.BuildPropertyList();
    EXPECT_TRUE(page.FindProperty("Caption"));
    EXPECT_FALSE(page.FindProperty("LeftMargin"));
    EXPECT_EQ(page.GetProperty("Caption").toString(), "Form");
    EXPECT_EQ(page.GetProperty("Width").toInt(), 380);
}

// The first page ends with its page footer (it has OnLastPage); the second
// page, continuing it, still writes onto it.
TEST_F(ReportBuildTest, ContinuingAPageWhoseFooterPrinted)
{
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, numbered(2));
    PageBuilder b(addPage(r.report));
    b.band("Data", btMasterData, 40, 20, "Items");
    b.memo("d", 0, 40, 60, 20, "[Items.NAME]");
    b.band("PF", btPageFooter, 300, 20, QString(), flBandOnFirstPage | flBandOnLastPage);
    b.memo("pf", 0, 300, 60, 20, "foot [PAGE#]");
    Page &p2 = addPage(r.report);
    p2.PrintToPrevPage = true;
    PageBuilder b2(p2);
    b2.band("T2", btReportTitle, 10, 20);
    b2.memo("t", 0, 10, 60, 20, "second");
    EXPECT_EQ(r.build(), QStringList({"--- page 1", "d 0 10 60 20 r1", "d 0 30 60 20 r2", "pf 0 331 60 20 foot 1",
                                      "t 0 50 60 20 second"}));
}

// A dialog page whose script sets the modal result to cancel stops the build
// before any report page is formed, with controls or without (a page that
// asks through INPUT alone, which the build went on past), shown or not.
TEST_F(ReportBuildTest, CancelledDialogPage)
{
    const struct {
        const char *name;
        const char *script;
        bool controls, visible, built;
    } cases[] = {
        {"controls", "ModalResult := mrCancel", true, true, false},
        {"no controls", "ModalResult := mrCancel", false, true, false},
        {"the number", "if 1 = 1 then ModalResult := 2", false, true, false},
        {"hidden", "ModalResult := mrCancel", true, false, false},
        {"not cancelled", "ModalResult := mrOk", false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Built r(lib);
        r.add("Items", {"NAME", "QTY"}, numbered(2));
        auto dialog = std::make_unique<Page>(lib);
        dialog->PageType = 1;
        dialog->Visible = c.visible;
        dialog->Script = QStringList{QString::fromUtf8(c.script)};
        if (c.controls)
            dialog->Add(std::make_unique<MemoView>(&lib));
        r.report.Pages.push_back(std::move(dialog));
        PageBuilder b(addPage(r.report));
        b.band("Data", btMasterData, 40, 20, "Items");
        b.memo("d", 0, 40, 60, 20, "[Items.NAME]");
        EXPECT_EQ(r.report.PrepareReport(), c.built);
        EXPECT_EQ(r.report.EMFPages->Count(), c.built ? 1 : 0);
    }
}

// Cross-tab columns: a cell for every record of the column source beside
// the row's own objects; columns past the right margin go on a next page.
TEST_F(ReportBuildTest, CrossColumns)
{
    Built r(lib);
    r.add("Rows", {"NAME", "QTY"}, numbered(2));
    r.add("Cols", {"NAME", "QTY"}, numbered(4));
    PageBuilder b(addPage(r.report, 800, 1000));
    b.band("Data", btMasterData, 40, 20, "Rows");
    b.memo("row", 0, 40, 80, 20, "[Rows.NAME]");
    auto &cross = b.band("Col", btCrossData, 0, 0, "Cols");
    cross.Left = 100;
    cross.Width = 60;
    cross.Top = 0;
    cross.Height = 300;
    b.memo("cell", 100, 40, 60, 20, "[Rows.NAME]x[Cols.NAME]");
    // 288 units wide, right margin 278: the third column goes on a second
    // page from the left margin, for every row.
    EXPECT_EQ(r.build(), QStringList({"--- page 1", "row 0 10 80 20 r1", "cell 100 10 60 20 r1xr1",
                                      "cell 160 10 60 20 r1xr2", "row 0 30 80 20 r2", "cell 100 30 60 20 r2xr1",
                                      "cell 160 30 60 20 r2xr2", "--- page 2", "cell 10 10 60 20 r1xr3",
                                      "cell 70 10 60 20 r1xr4", "cell 10 30 60 20 r2xr3", "cell 70 30 60 20 r2xr4"}));
}

// Two bands after a short row of band columns: only the first goes below
// the row, the second follows it.
TEST_F(ReportBuildTest, BandsAfterAShortRow)
{
    Built r(lib);
    r.add("Items", {"NAME", "QTY"}, numbered(2));
    PageBuilder b(addPage(r.report));
    auto &d = b.band("Data", btMasterData, 70, 20, "Items");
    d.Columns = 3;
    d.ColumnWidth = 100;
    d.ColumnGap = 10;
    b.memo("d", 0, 70, 100, 20, "[Items.NAME]");
    b.band("Foot", btMasterFooter, 100, 20);
    b.memo("f", 0, 100, 100, 20, "end");
    b.band("Sum", btReportSummary, 130, 20);
    b.memo("s", 0, 130, 100, 20, "sum");
    EXPECT_EQ(r.build(), QStringList({"--- page 1", "d 0 10 100 20 r1", "d 110 10 100 20 r2", "f 0 30 100 20 end",
                                      "s 0 50 100 20 sum"}));
}

// The progress window's lines: the first pass, then the pages of the final
// pass with the page count.
TEST_F(ReportBuildTest, ProgressLines)
{
    struct Windows : ReportWindows {
        QStringList lines;
        QString caption;
        bool RunProgress(const QString &c, const QString &line, const std::function<void()> &work) override
        {
            caption = c;
            lines << line;
            work();
            return true;
        }
        void SetProgressLine(const QString &line) override { lines << line; }
        void CloseProgress(int result) override { lines << QStringLiteral("close %1").arg(result); }
    } windows;
    Built r(lib);
    r.report.ShowProgress = true;
    r.report.Windows = &windows;
    r.report.Title = "Список";
    r.report.DoublePass = true;
    r.add("Items", {"NAME", "QTY"}, numbered(20));
    PageBuilder b(addPage(r.report));
    b.band("Data", btMasterData, 40, 20, "Items");
    b.memo("d", 0, 40, 60, 20, "[Items.NAME]");
    ASSERT_TRUE(r.report.PrepareReport());
    EXPECT_EQ(windows.caption, "Подготовка отчета - Список");
    EXPECT_EQ(windows.lines.first(), "Выполняется 1-й проход:  1");
    EXPECT_TRUE(windows.lines.contains("Формируется страница:  2 из 2")) << windows.lines.join(u'/').toStdString();
    EXPECT_EQ(windows.lines.last(), "close 1");
}

} // namespace

// An object aligned to the bottom of a split band lower than itself starts
// above the first piece: it prints in parts from the top of each piece, and
// the pieces end (it was never printed, with new pages without end).
TEST_F(ReportBuildTest, BottomAlignedObjectAboveTheFirstPiece)
{
    Built r(lib);
    PageBuilder b(addPage(r.report));
    b.band("T", btReportTitle, 40, 500, QString(), flBandBreaked);
    MemoView &tall = b.memo("d", 0, 40, 60, 600, "tall");
    tall.Flags = 0;
    tall.BandAlign = baBottom;
    b.memo("e", 70, 40, 60, 20, "top");
    EXPECT_EQ(r.build(), QStringList({"--- page 1", "d 0 10 60 340 tall", "e 70 10 60 20 top", "--- page 2",
                                      "d 0 10 60 161 "}));
}

// A text of many lines in a band cut over pages prints each line once, in
// order, the pages before the last two full to their bottom: what a piece
// leaves is kept as it is for the next one, not wrapped, joined and copied
// again (the split grew with the square of the text's length).
TEST_F(ReportBuildTest, ALongTextCutOverPagesPrintsEachLineOnce)
{
    Built r(lib);
    PageBuilder b(addPage(r.report));
    b.band("T", btReportTitle, 10, 20, QString(), flBandStretched | flBandBreaked);
    QStringList lines;
    for (int i = 1; i <= 2000; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    b.memo("M", 0, 10, 600, 20, lines.join(u'\n')).Flags |= flStretched;
    QStringList printed;
    QList<int> perPage;
    for (const QString &line : r.build()) {
        if (line.startsWith(QStringLiteral("---"))) {
            perPage << 0;
            continue;
        }
        const QStringList shown = line.section(u' ', 5).split(u'|', Qt::SkipEmptyParts);
        printed << shown;
        perPage.last() += static_cast<int>(shown.size());
    }
    EXPECT_EQ(printed, lines);
    ASSERT_GT(perPage.size(), 2);
    for (int i = 1; i + 2 < perPage.size(); ++i)
        EXPECT_EQ(perPage[i], perPage[1]) << "page " << i + 1 << " of " << perPage.size();
    EXPECT_LE(perPage.last(), perPage[1]);
}

// Averages count the rows of their own totals: another band's total that
// prints and resets in between (a page footer, an inner group's footer)
// leaves them alone.
TEST_F(ReportBuildTest, AveragesCountTheirOwnRows)
{
    struct Case {
        const char *name;
        std::vector<double> values;
        int groupSize;
        int pageHeight; // tenths of a millimetre: the page footer prints between the groups
        QStringList expected;
    } cases[] = {
        {"groups of 10 over pages", {}, 10, 1000,
         {"g 5,5", "g 15,5", "g 25,5", "m 15,5 465 30", "s 15,5"}},
        {"one group of five", {2, 5, 9, 12, 18}, 5, 3000, {"g 9,2", "m 9,2 46 5", "s 9,2"}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.values.empty())
            for (int i = 1; i <= 30; ++i)
                c.values.push_back(i);
        std::vector<std::vector<QVariant>> rows;
        for (double v : c.values)
            rows.push_back({QStringLiteral("r"), v, double((rows.size()) / c.groupSize)});
        Built r(lib);
        r.add("Items", {"NAME", "QTY", "GRP"}, rows);
        PageBuilder b(addPage(r.report, 2000, c.pageHeight));
        b.band("G", btGroupHeader, 20, 10, "[Items.GRP]");
        b.band("Data", btMasterData, 40, 20, "Items");
        b.memo("d", 0, 40, 60, 20, "[Items.QTY]");
        b.band("GF", btGroupFooter, 70, 10);
        b.memo("g", 0, 70, 200, 10, "g [AVG([Items.QTY])]");
        b.band("MF", btMasterFooter, 90, 10);
        b.memo("m", 0, 90, 200, 10, "m [AVG([Items.QTY])] [SUM([Items.QTY])] [COUNT()]");
        b.band("S", btReportSummary, 110, 10);
        b.memo("s", 0, 110, 200, 10, "s [AVG([Items.QTY])]");
        b.band("PF", btPageFooter, 300, 10, QString(), flBandOnFirstPage | flBandOnLastPage);
        b.memo("p", 0, 300, 200, 10, "p [SUM([Items.QTY])]");
        QStringList got;
        for (const QString &t : texts(r.build()))
            if (t.startsWith(u'g') || t.startsWith(u'm') || t.startsWith(u's'))
                got << t;
        EXPECT_EQ(got, c.expected);
    }
}

// A total that names no band belongs to the data band its footer closes:
// with two master lists on a page, each footer sums its own list.
TEST_F(ReportBuildTest, EachListsFooterTotalsItsOwnList)
{
    Built r(lib);
    r.add("A", {"NAME", "QTY"}, {{QStringLiteral("a1"), 1.0}, {QStringLiteral("a2"), 2.0}});
    r.add("B", {"NAME", "QTY"}, {{QStringLiteral("b1"), 10.0}, {QStringLiteral("b2"), 20.0}, {QStringLiteral("b3"), 30.0}});
    PageBuilder b(addPage(r.report));
    b.band("DA", btMasterData, 20, 10, "A");
    b.band("FA", btMasterFooter, 40, 10);
    b.memo("fa", 0, 40, 200, 10, "A [SUM([A.QTY])] [COUNT()] [AVG([A.QTY])] [SUM([A.QTY],DA)]");
    b.band("DB", btMasterData, 60, 10, "B");
    b.band("FB", btMasterFooter, 80, 10);
    b.memo("fb", 0, 80, 200, 10, "B [SUM([B.QTY])] [COUNT()] [AVG([B.QTY])] [SUM([B.QTY],DB)]");
    EXPECT_EQ(texts(r.build()), QStringList({"--- page 1", "A 3 2 1,5 3", "B 60 3 20 60"}));
}

// A band taller than a page on a page printed only as a subreport goes on
// on the next page in pieces, below one another (its pieces were printed
// over one another on one page).
TEST_F(ReportBuildTest, SplitBandInASubreport)
{
    for (const bool breaked : {false, true}) {
        SCOPED_TRACE(breaked ? "split switch on" : "split switch off");
        Built r(lib);
        PageBuilder b(addPage(r.report));
        b.band("T", btReportTitle, 10, 30);
        b.memo("t", 0, 10, 60, 20, "title");
        auto sub = std::make_unique<SubReportView>(&lib);
        sub->Name = "SR";
        sub->SetBounds(100, 15, 200, 20);
        sub->PageIndex = 1;
        r.report.Pages[0]->Add(std::move(sub));
        b.band("S", btReportSummary, 60, 20);
        b.memo("s", 0, 60, 60, 20, "after");
        PageBuilder s2(addPage(r.report));
        s2.band("SD", btMasterData, 10, 600, "1", breaked ? flBandBreaked : 0);
        s2.memo("top", 0, 10, 60, 20, "top").Flags = 0;
        s2.memo("middle", 0, 300, 60, 20, "middle").Flags = 0;
        s2.memo("bottom", 0, 580, 60, 20, "bottom").Flags = 0;
        const QStringList dump = r.build();
        // Every text once, on pages in order of its place in the band, and
        // never above one printed before it on the same page.
        QStringList order;
        int page = 0, lastY = -1;
        for (const QString &line : dump) {
            if (line.startsWith(QStringLiteral("---"))) {
                ++page;
                lastY = -1;
                continue;
            }
            const int y = line.section(u' ', 2, 2).toInt();
            EXPECT_GE(y, lastY) << line.toStdString() << "\n" << dump.join(u'\n').toStdString();
            lastY = y;
            order << QStringLiteral("%1:%2").arg(page).arg(line.section(u' ', 5));
        }
        ASSERT_EQ(order.size(), 5) << dump.join(u'\n').toStdString();
        EXPECT_EQ(order[0], "1:title");
        EXPECT_TRUE(order[1].endsWith(":top"));
        EXPECT_TRUE(order[2].endsWith(":middle"));
        EXPECT_TRUE(order[3].endsWith(":bottom"));
        EXPECT_TRUE(order[4].endsWith(":after"));
        EXPECT_GT(dump.filter(QStringLiteral("--- page")).size(), 1);
        EXPECT_NE(order[1].section(u':', 0, 0), order[3].section(u':', 0, 0)) << "the band goes on on another page";
    }
}

// A band's source that is a count but no number stops the build with the
// number it could not read and the band's name; a number prints that many
// rows.
TEST_F(ReportBuildTest, ACountThatIsNoNumberStopsTheBuild)
{
    const struct {
        const char *source;
        const char *error; // empty: built
    } cases[] = {
        {"3", ""},
        {"99999999999", "'99999999999' is not a valid integer value"},
        {"5abc", "'5abc' is not a valid integer value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        testsupport::ScriptedAnswers answers;
        answers.reply(platform::mrOk);
        Built r(lib);
        PageBuilder b(addPage(r.report));
        b.band("Data", btMasterData, 40, 20, QString::fromLatin1(c.source));
        b.memo("d", 0, 40, 60, 20, "row [LINE#]");
        const bool built = r.report.PrepareReport();
        if (!*c.error) {
            EXPECT_TRUE(built);
            EXPECT_EQ(texts(reportDump(r.report)), QStringList({"--- page 1", "row 1", "row 2", "row 3"}));
            EXPECT_TRUE(answers.messages().empty());
            continue;
        }
        EXPECT_FALSE(built);
        EXPECT_EQ(r.report.EMFPages->Count(), 0);
        ASSERT_EQ(answers.messages().size(), 1u);
        const QString text = answers.messages()[0].text;
        EXPECT_TRUE(text.contains(QStringLiteral("Объект: Data"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.error))) << text.toStdString();
    }
}

// Records of a band in columns lie side by side whole: a band taller than
// what a page holds for it stops the build and names the band, the page and
// the heights (its records used to be printed in pieces, the second and
// third of each row above the paper, two thirds of them on no page). One
// that fits an empty page lays every record, a new page below a page header
// included; a band of one column still goes on in pieces.
TEST_F(ReportBuildTest, BandColumnsTallerThanThePage)
{
    const struct {
        const char *what;
        int columns, height;
        bool header;
        const char *error;
    } cases[] = {
        {"three columns, taller than a page", 3, 500, false,
         "Бенд Data в колонках выше области печати страницы Page1: Columns = 3, высота записи 500, а на странице для "
         "неё остаётся 341 — запись в колонке не делится между страницами"},
        {"three columns below a page header, taller than the page", 3, 330, true,
         "Бенд Data в колонках выше области печати страницы Page1: Columns = 3, высота записи 330, а на странице для "
         "неё остаётся 321 — запись в колонке не делится между страницами"},
        {"three columns as high as the page", 3, 341, false, ""},
        {"three columns as high as the page below its header", 3, 321, true, ""},
        {"one column, taller than a page", 1, 500, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScriptedAnswers answers;
        if (*c.error)
            answers.reply(platform::mrOk);
        Built r(lib);
        r.add("Items", {"NAME", "QTY"}, numbered(7));
        Page &page = addPage(r.report);
        page.Name = QStringLiteral("Page1");
        PageBuilder b(page);
        if (c.header) {
            b.band("PH", btPageHeader, 10, 20, QString(), flBandOnFirstPage);
            b.memo("ph", 0, 10, 100, 20, "head");
        }
        auto &d = b.band("Data", btMasterData, 40, c.height, "Items");
        d.Columns = c.columns;
        d.ColumnWidth = 200;
        d.ColumnGap = 10;
        b.memo("d", 0, 40, 100, 20, "[Items.NAME]");
        b.memo("e", 0, 40 + c.height - 20, 100, 20, "[Items.NAME]");
        const bool built = r.report.PrepareReport();
        EXPECT_TRUE(answers.exhausted());
        if (*c.error) {
            EXPECT_FALSE(built);
            EXPECT_EQ(r.report.EMFPages->Count(), 0);
            EXPECT_EQ(answers.messages().size(), 1u);
            if (!answers.messages().empty())
                EXPECT_EQ(answers.messages()[0].text, QString::fromUtf8(c.error));
            continue;
        }
        EXPECT_TRUE(built);
        // Every record once, its top and its bottom on the paper.
        QStringList tops, bottoms;
        for (const QString &line : reportDump(r.report)) {
            if (!line.startsWith(QStringLiteral("d ")) && !line.startsWith(QStringLiteral("e ")))
                continue;
            (line.startsWith(u'd') ? tops : bottoms) << line.section(u' ', 5);
            EXPECT_GE(line.section(u' ', 2, 2).toInt(), 10) << line.toStdString();
            EXPECT_LE(line.section(u' ', 2, 2).toInt() + 20, 351) << line.toStdString();
        }
        EXPECT_EQ(tops, (QStringList{"r1", "r2", "r3", "r4", "r5", "r6", "r7"}));
        EXPECT_EQ(bottoms, tops);
    }
}

// A row of a stretched band in columns is as high as its tallest record:
// the next row starts below it (it started below the row's last record,
// over the taller ones). A record that does not fit below the rows of a
// page starts a row of the next page in the first column, and the rows go
// on from there; the band after them starts below the last row.
TEST_F(ReportBuildTest, StretchedBandColumnsKeepTheirRowsApart)
{
    Built r(lib);
    std::vector<std::vector<QVariant>> rows;
    for (int i = 1; i <= 23; ++i) {
        QString text = QStringLiteral("r%1").arg(i);
        if (i == 11 || i == 20)
            for (int k = 0; k < 40; ++k)
                text += QStringLiteral(" www");
        rows.push_back({text, double(i)});
    }
    r.add("Items", {"NAME", "QTY"}, rows);
    PageBuilder b(addPage(r.report));
    auto &d = b.band("Data", btMasterData, 40, 40, "Items", flBandStretched);
    d.Columns = 3;
    d.ColumnWidth = 200;
    d.ColumnGap = 10;
    b.memo("d", 0, 40, 100, 40, "[Items.NAME]").Flags = flStretched | flWordWrap;
    b.band("F", btMasterFooter, 100, 20);
    b.memo("f", 0, 100, 100, 20, "end");
    QStringList places;
    for (const QString &line : r.build())
        places << (line.startsWith(u'-') ? line : line.section(u' ', 1, 2) + u' ' + line.section(u' ', 5).section(u' ', 0, 0));
    // Five lines of 6 units wide "www" words in a column of 100: the tall
    // records are 167 high.
    EXPECT_EQ(places, QStringList({"--- page 1", "0 10 r1", "210 10 r2", "420 10 r3", "0 50 r4", "210 50 r5",
                                   "420 50 r6", "0 90 r7", "210 90 r8", "420 90 r9", "0 130 r10", "210 130 r11",
                                   "420 130 r12", "0 297 r13", "210 297 r14", "420 297 r15", "--- page 2", "0 10 r16",
                                   "210 10 r17", "420 10 r18", "0 50 r19", "210 50 r20", "420 50 r21", "0 217 r22",
                                   "210 217 r23", "0 257 end"}));
}

// A script's assignment to a variable of the data dictionary stands for the
// build it runs in: it made a report variable of the program's run, which
// the next build still showed once the script was gone and the template's
// XML form wrote in place of the author's expression.
TEST_F(ReportBuildTest, AScriptsAssignmentToADictionaryVariableLastsItsBuild)
{
    Built r(lib);
    DataDictionary &dictionary = *FileDictionary(r.report);
    dictionary.Variables.SetVariable(QStringLiteral(" Участок"), Variant(QString()));
    dictionary.Variables.SetVariable(QStringLiteral("Total_1"), Variant(QStringLiteral("COPY('Кадастровый номер', 1, 11)")));
    PageBuilder b(addPage(r.report));
    b.band("T", btReportTitle, 10, 40);
    b.memo("W", 0, 10, 300, 20, "[Total_1]").Script = QStringList{"Total_1 := 7"};
    b.memo("V", 0, 30, 300, 20, "[Total_1]");
    EXPECT_EQ(texts(r.build()), QStringList({"--- page 1", "7", "7"}));
    EXPECT_EQ(lib.ReportVariables.Find(QStringLiteral("Total_1")), nullptr);
    // The script taken off (the template read back after the build holds
    // new objects).
    View *w = r.report.Pages.front()->FindObject(QStringLiteral("W"));
    ASSERT_NE(w, nullptr);
    w->Script.clear();
    EXPECT_EQ(texts(r.build()), QStringList({"--- page 1", "Кадастровый", "Кадастровый"}));
    QBuffer fr3;
    fr3.open(QIODevice::WriteOnly);
    SaveToFR3Stream(r.report, fr3);
    EXPECT_TRUE(fr3.data().contains(StreamToHex(platform::toCp1251(u"'Кадастровый номер'")).toLatin1()))
        << "the author's expression in the XML form";
}
