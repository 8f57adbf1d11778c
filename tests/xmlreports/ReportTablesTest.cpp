// The tool's data sets over tables, driven by the engine: what a report
// reads of the current record, also once the data loop has passed the end.

#include "ReportTestClasses.h"

#include "platform/classlib/Streams.h"
#include "platform/db/MemoryTable.h"
#include "tools/ReportTables.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"

#include <gtest/gtest.h>

using namespace xmlreports;

namespace {

// Staff by department: the last record is "Юля" of "D".
platform::db::MemoryTable staff()
{
    using platform::db::FieldType;
    return platform::db::MemoryTable(
        {{QStringLiteral("NAME"), FieldType::String, 8}, {QStringLiteral("DEPT"), FieldType::String, 1}},
        {{QStringLiteral("Ann"), QStringLiteral("A")},
         {QStringLiteral("Bob"), QStringLiteral("A")},
         {QStringLiteral("Jon"), QStringLiteral("D")},
         {QString::fromUtf8("Юля"), QStringLiteral("D")}});
}

// The memo texts of each band of the built pages, one band a line.
QString bandTexts(TfrxReport &report)
{
    QStringList lines;
    TfrxCustomPreviewPages *pages = report.PreviewPages();
    for (int i = 0; i < pages->PageCount(); ++i)
        for (TfrxComponent *band : pages->GetPage(i)->Objects()) {
            QStringList texts;
            for (TfrxComponent *o : band->Objects())
                if (auto *m = dynamic_cast<TfrxCustomMemoView *>(o))
                    texts << m->Text().trimmed();
            lines << texts.join(u'/');
        }
    return lines.join(u'\n');
}

struct LastRecordCase {
    const char *name;
    const char *bands; // the page's bands, over the table "st"
    const char *texts;
};

// The group's footer after the last record and the summary read that
// record, as every earlier group's footer reads its own last one; so do the
// cells of the last group of columns of a cross table.
TEST(ReportTables, TheLastRecordStaysReadableAfterTheDataLoop)
{
    const LastRecordCase cases[] = {
        {"group footer and summary below a data band",
         "<TfrxGroupHeader Name=\"GH\" Top=\"0\" Height=\"20\" Condition=\"st.&#34;DEPT&#34;\">"
         "<TfrxMemoView Name=\"G\" Width=\"300\" Height=\"20\" Text=\"G [st.&#34;DEPT&#34;]\"/></TfrxGroupHeader>"
         "<TfrxMasterData Name=\"MD\" Top=\"30\" Height=\"20\" DataSetName=\"st\">"
         "<TfrxMemoView Name=\"M\" Width=\"300\" Height=\"20\" Text=\"[st.&#34;NAME&#34;]\"/></TfrxMasterData>"
         "<TfrxGroupFooter Name=\"GF\" Top=\"60\" Height=\"20\">"
         "<TfrxMemoView Name=\"F\" Width=\"300\" Height=\"20\" Text=\"end [st.&#34;DEPT&#34;] [st.&#34;NAME&#34;]\"/>"
         "</TfrxGroupFooter>"
         "<TfrxReportSummary Name=\"RS\" Top=\"90\" Height=\"20\">"
         "<TfrxMemoView Name=\"S\" Width=\"300\" Height=\"20\" Text=\"last [st.&#34;NAME&#34;]\"/></TfrxReportSummary>",
         "G A\nAnn\nBob\nend A Bob\nG D\nJon\nЮля\nend D Юля\nlast Юля"},
        {"groups of columns of a cross table",
         "<TfrxMasterData Name=\"Row\" Top=\"0\" Height=\"20\" RowCount=\"1\">"
         "<TfrxMemoView Name=\"Title\" Left=\"0\" Width=\"40\" Height=\"20\" Text=\"row\"/>"
         "<TfrxMemoView Name=\"Name\" Left=\"40\" Width=\"40\" Height=\"20\" Text=\"[st.&#34;NAME&#34;]\"/>"
         "<TfrxMemoView Name=\"End\" Left=\"80\" Width=\"40\" Height=\"20\" Text=\"e[st.&#34;DEPT&#34;]\"/>"
         "</TfrxMasterData>"
         "<TfrxGroupHeader Name=\"VGH\" Left=\"0\" Width=\"40\" Height=\"100\" Vertical=\"True\""
         " Condition=\"st.&#34;DEPT&#34;\"/>"
         "<TfrxMasterData Name=\"VMD\" Left=\"40\" Width=\"40\" Height=\"100\" DataSetName=\"st\" Vertical=\"True\"/>"
         "<TfrxGroupFooter Name=\"VGF\" Left=\"80\" Width=\"40\" Height=\"100\" Vertical=\"True\"/>",
         "row/Ann/Bob/eA/row/Jon/Юля/eD"},
    };
    for (const LastRecordCase &c : cases) {
        SCOPED_TRACE(c.name);
        xmltest::TestLibrary lib;
        platform::db::MemoryTable table = staff();
        tools::TableDataSet st(lib, table);
        st.SetUserName(QStringLiteral("st"));
        TfrxReport report(lib);
        report.EngineOptions()->NewSilentMode = simSilent;
        platform::classlib::TMemoryStream in(
            QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"Page1\""
                       " PaperWidth=\"300\" PaperHeight=\"200\" PaperSize=\"256\">") +
            c.bands + "</TfrxReportPage></TfrxReport>");
        report.LoadFromStream(in);
        ASSERT_TRUE(report.Errors().isEmpty()) << report.Errors().join(u'\n').toStdString();
        report.DataSets().Add()->SetDataSet(&st);
        ASSERT_TRUE(report.BuildReport()) << report.Errors().join(u'\n').toStdString();
        EXPECT_EQ(bandTexts(report).toStdString(), c.texts);
    }
}

} // namespace

namespace {

// The report of the page's bands over the table, built; its band texts.
QString buildOver(platform::db::MemoryTable &table, const QByteArray &page, const QByteArray &bands)
{
    xmltest::TestLibrary lib;
    tools::TableDataSet st(lib, table);
    st.SetUserName(QStringLiteral("st"));
    TfrxReport report(lib);
    report.EngineOptions()->NewSilentMode = simSilent;
    platform::classlib::TMemoryStream in(QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport>") + page +
                                         bands + "</TfrxReportPage></TfrxReport>");
    report.LoadFromStream(in);
    if (!report.Errors().isEmpty())
        return report.Errors().join(u'\n');
    report.DataSets().Add()->SetDataSet(&st);
    if (!report.BuildReport())
        return QStringLiteral("not built: ") + report.Errors().join(u'\n');
    return bandTexts(report);
}

} // namespace

// A field left blank is no value in the totals, whatever its type, read
// through the data set (where a memo shows it as 0): MIN, MAX and AVG pass
// it over, SUM takes nothing from it. Hand figures: areas 1336.25, 870.5,
// blank, 455.75, 2020 give MIN 455.75 and AVG 4682.5 / 4 = 1170.625 (the
// blank counted gave MIN 0 and AVG 936.5).
TEST(ReportTables, BlankFieldsArePassedOverInTotals)
{
    using platform::db::FieldType;
    platform::db::MemoryTable table({{QStringLiteral("AREA"), FieldType::Float, 8},
                                     {QStringLiteral("REGDATE"), FieldType::Date, 0},
                                     {QStringLiteral("OWNER"), FieldType::String, 20}},
                                    {{1336.25, QDate(2024, 3, 15), QString::fromUtf8("Петров")},
                                     {870.5, QDate(2023, 11, 2), QVariant()},
                                     {QVariant(), QVariant(), QString::fromUtf8("Андреев")},
                                     {455.75, QDate(2025, 1, 31), QString::fromUtf8("Яковлев")},
                                     {2020.0, QDate(2026, 12, 14), QString::fromUtf8("Борисов")}});
    const QString got = buildOver(
        table, "<TfrxReportPage Name=\"Page1\" PaperWidth=\"300\" PaperHeight=\"200\" PaperSize=\"256\">",
        "<TfrxMasterData Name=\"MD\" Top=\"0\" Height=\"20\" DataSetName=\"st\">"
        "<TfrxMemoView Name=\"M\" Width=\"300\" Height=\"20\" Text=\"[st.&#34;AREA&#34;]\"/>"
        "<TfrxMemoView Name=\"D\" Left=\"300\" Width=\"300\" Height=\"20\" DataSetName=\"st\" DataField=\"AREA\"/>"
        "</TfrxMasterData>"
        "<TfrxReportSummary Name=\"RS\" Top=\"40\" Height=\"20\">"
        "<TfrxMemoView Name=\"S\" Width=\"600\" Height=\"20\" Text=\"[MIN(&lt;st.&#34;AREA&#34;&gt;,MD)] "
        "[MAX(&lt;st.&#34;AREA&#34;&gt;,MD)] [AVG(&lt;st.&#34;AREA&#34;&gt;,MD)] [SUM(&lt;st.&#34;AREA&#34;&gt;,MD)] "
        "[AVG(&lt;st.&#34;AREA&#34;&gt; / 4,MD)] [COUNT(MD)] "
        "[FormatDateTime('dd.mm.yyyy', MIN(&lt;st.&#34;REGDATE&#34;&gt;,MD))] "
        "[MIN(&lt;st.&#34;OWNER&#34;&gt;,MD)]-[MAX(&lt;st.&#34;OWNER&#34;&gt;,MD)]\"/>"
        "</TfrxReportSummary>");
    EXPECT_EQ(got.section(u'\n', -1).toStdString(),
              "455,75 2020 1170,625 4682,5 292,65625 5 02.11.2023 Андреев-Яковлев");
    EXPECT_EQ(got.section(u'\n', 2, 2).toStdString(), "0/") << "an expression still shows a blank number as 0";
    // A number without a format, of an expression or a memo's field, as the
    // interface writes numbers whatever the system's separator.
    EXPECT_EQ(got.section(u'\n', 0, 0).toStdString(), "1336,25/1336,25");
}

// A page footer shows the record its sheet ends with, the last printed on
// it, by every road to a new sheet: a group that starts a new page (every
// sheet but the last named the next quarter), a data band that starts one
// after each record, rows that run over the sheet, a group kept together
// that moves to the next sheet.
TEST(ReportTables, PageFooterShowsItsSheetsLastRecord)
{
    using platform::db::FieldType;
    struct Case {
        const char *name;
        const char *group;  // the group header's switches, none without
        const char *data;   // the data band's
        int rows;
        const char *footers;
    } cases[] = {
        {"a group per quarter on a sheet of its own", "StartNewPage=\"True\"", "", 6,
         "кв.1 r3 1 3|кв.2 r5 2 2|кв.3 r6 3 1"},
        {"a new page after each record", nullptr, "StartNewPage=\"True\"", 3, "кв.1 r1 1 1|кв.1 r2 2 2|кв.1 r3 3 3"},
        // Sheets of 6 rows above the footer.
        {"rows running over the sheet", nullptr, "", 10, "кв.3 r6 1 6|кв.4 r10 2 10"},
        // The second quarter's last row does not fit below the first: the
        // quarter moves whole, its first row printed on sheet 1 with it; so
        // does the third.
        {"a group kept together", "KeepTogether=\"True\"", "", 8, "кв.1 r3 1 3|кв.2 r5 2 2|кв.3 r8 3 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<QVariant>> rows;
        // r1 to r3 in квартал 1, r4 and r5 in 2, then three a quarter.
        for (int i = 1; i <= c.rows; ++i)
            rows.push_back({QStringLiteral("r%1").arg(i), QString::fromUtf8("кв.%1").arg(i <= 3 ? 1 : i <= 5 ? 2 : (i + 3) / 3)});
        platform::db::MemoryTable table({{QStringLiteral("NAME"), FieldType::String, 8}, {QStringLiteral("KV"), FieldType::String, 8}},
                                        rows);
        QByteArray bands;
        if (c.group)
            bands += QByteArray("<TfrxGroupHeader Name=\"GH\" Top=\"0\" Height=\"20\" Condition=\"st.&#34;KV&#34;\" ") +
                     c.group + "/>";
        bands += QByteArray("<TfrxMasterData Name=\"MD\" Top=\"30\" Height=\"20\" DataSetName=\"st\" ") + c.data +
                 "><TfrxMemoView Name=\"M\" Width=\"300\" Height=\"20\" Text=\"[st.&#34;NAME&#34;]\"/></TfrxMasterData>"
                 "<TfrxPageFooter Name=\"PF\" Top=\"200\" Height=\"20\"><TfrxMemoView Name=\"F\" Width=\"300\" "
                 "Height=\"20\" Text=\"[st.&#34;KV&#34;] [st.&#34;NAME&#34;] [Page#] [Line]\"/></TfrxPageFooter>";
        // 60 mm of paper, 10 mm margins: 151 units, 20 of them the footer's.
        const QString got = buildOver(
            table,
            "<TfrxReportPage Name=\"Page1\" PaperWidth=\"100\" PaperHeight=\"60\" PaperSize=\"256\" LeftMargin=\"10\" "
            "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">",
            bands);
        QStringList footers;
        for (const QString &line : got.split(u'\n'))
            if (line.count(u' ') == 3)
                footers << line;
        EXPECT_EQ(footers.join(u'|').toStdString(), c.footers) << got.toStdString();
    }
}
