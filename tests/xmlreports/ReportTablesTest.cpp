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
