// What a report's script may do to the report while its pages are built:
// its handlers change the bands' children and data sets, and show bands
// through each other; subreports nest page in page. Each template ends
// either built or with a clear error in the report's error list, on
// whatever stack the build runs: never with the stack overflowed, a loop
// without end or freed memory read.

#include "ReportTestClasses.h"
#include "support/SmallStack.h"

#include "platform/classlib/Streams.h"

#include "xmlreports/DataSets.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

using namespace xmltest;

namespace {

// The script's text as the template's attribute: the few characters XML
// needs escaped, line ends as references.
QByteArray scriptAttribute(const QString &script)
{
    QByteArray out;
    for (const char c : script.toUtf8()) {
        switch (c) {
        case '<': out += "&#60;"; break;
        case '>': out += "&#62;"; break;
        case '"': out += "&#34;"; break;
        case '&': out += "&#38;"; break;
        case '\n': out += "&#13;&#10;"; break;
        default: out += c;
        }
    }
    return out;
}

// A report of the page's bands (an A6-like paper, 491 by 302 units
// printable) with the script, read from its template.
std::unique_ptr<TfrxReport> loadReport(XmlReportLibrary &lib, const QString &script, const QByteArray &bands,
                                       const QByteArray &pageAttributes = {}, const QByteArray &morePages = {})
{
    auto report = std::make_unique<TfrxReport>(lib);
    report->EngineOptions()->NewSilentMode = simSilent;
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"3.20\" ScriptText.Text=\"" +
                           scriptAttribute(script) +
                           "\"><TfrxReportPage Name=\"Page1\" PaperWidth=\"150\" PaperHeight=\"100\" "
                           "PaperSize=\"256\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" "
                           "BottomMargin=\"10\"" +
                           pageAttributes + ">" + bands + "</TfrxReportPage>" + morePages + "</TfrxReport>";
    platform::classlib::TMemoryStream stream(xml);
    report->LoadFromStream(stream);
    return report;
}

QByteArray band(const char *kind, const char *name, int top, const char *more = "")
{
    return QByteArray("<") + kind + " Name=\"" + name + "\" Top=\"" + QByteArray::number(top) +
           "\" Width=\"491\" Height=\"20\" " + more + "><TfrxMemoView Name=\"" + name +
           "M\" Width=\"100\" Height=\"20\" Text=\"" + name + " [Line]\"/></" + kind + ">";
}

// Stops a build that runs away (printing without end) with an error of its
// own, so that a fault shows as a failed case.
void guard(TfrxReport &report)
{
    auto prints = std::make_shared<int>(0);
    const auto began = std::chrono::steady_clock::now();
    report.OnBeforePrint = [prints, began](TfrxComponent *) {
        if (++*prints > 5000 || std::chrono::steady_clock::now() - began > std::chrono::seconds(20))
            throw std::runtime_error("runaway build");
    };
}

// Each memo's text of the prepared pages, in order.
QStringList printedTexts(TfrxReport &report)
{
    QStringList texts;
    TfrxCustomPreviewPages *pages = report.PreviewPages();
    for (int i = 0; i < pages->PageCount(); ++i)
        for (TfrxComponent *object : pages->GetPage(i)->AllObjects())
            if (auto *memo = dynamic_cast<TfrxCustomMemoView *>(object))
                texts << memo->Text().trimmed();
    return texts;
}

// A handler that closes a chain of child bands into a ring while the bands
// print would print them without end: the chain was walked one child
// inside the other until the stack overflowed (a child made its own child,
// two children made to name each other), or, for a header reprinted at the
// top of the next column, without end. The ring is refused as the
// template's own ring is.
TEST(BuildHandlers, RingsOfChildBandsMadeWhilePrintingAreRefused)
{
    struct Case {
        const char *name;
        const char *script;
        QByteArray bands;
        QByteArray pageAttributes;
    };
    const Case cases[] = {
        {"a child made its own child",
         "procedure H(Sender: TfrxComponent);\nbegin\n  C1.Child := C1;\nend;\nbegin\nend.",
         band("TfrxMasterData", "MD", 0, "RowCount=\"2\" Child=\"C1\"") +
             band("TfrxChild", "C1", 30, "OnBeforePrint=\"H\"")},
        {"two children made to name each other",
         "procedure H(Sender: TfrxComponent);\nbegin\n  C2.Child := C1;\nend;\nbegin\nend.",
         band("TfrxMasterData", "MD", 0, "RowCount=\"2\" Child=\"C1\"") +
             band("TfrxChild", "C1", 30, "Child=\"C2\"") + band("TfrxChild", "C2", 60, "OnBeforePrint=\"H\"")},
        {"a reprinted header's child made its own child in the next column",
         "procedure H(Sender: TfrxComponent);\nbegin\n  if Engine.CurColumn = 2 then C1.Child := C1;\nend;\n"
         "begin\nend.",
         band("TfrxHeader", "HD", 0, "ReprintOnNewPage=\"True\" Child=\"C1\"") +
             band("TfrxMasterData", "MD", 30, "RowCount=\"30\"") + band("TfrxChild", "C1", 60, "OnBeforePrint=\"H\""),
         " Columns=\"2\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestLibrary lib;
        std::unique_ptr<TfrxReport> report = loadReport(lib, QString::fromUtf8(c.script), c.bands, c.pageAttributes);
        ASSERT_TRUE(report->Errors().isEmpty()) << report->Errors().join(u'\n').toStdString();
        guard(*report);
        EXPECT_FALSE(report->BuildReport());
        EXPECT_EQ(report->Errors().join(u'\n'), QStringLiteral("Ланцюжок дочірніх бендів замикається на бенді C1"));
        EXPECT_FALSE(report->Engine()->Running);
    }
}

// A data band's handler that takes its data set away, or frees it: the
// band's loop went on stepping a group back over no data set (a null one),
// or over the freed rows. The loop walks the rows it began with; the set it
// walks is not freed under it.
TEST(BuildHandlers, DataSetsTakenFromBandsWhileTheyPrint)
{
    TestLibrary lib;
    TfrxUserDataSet rows(lib);
    rows.SetName(QStringLiteral("Rows"));
    rows.RangeEnd = reCount;
    rows.RangeEndCount = 4;
    rows.OnGetValue = [&rows](const QString &, Variant &value) { value = Variant(rows.RecNo / 2); };
    struct Case {
        const char *name;
        const char *script;
        QByteArray bands;
        QStringList printed;
        QString error;
    };
    const Case cases[] = {
        {"a grouped band's data set taken away",
         "procedure H(Sender: TfrxComponent);\nbegin\n  MD.DataSet := nil;\nend;\nbegin\nend.",
         band("TfrxGroupHeader", "GH", 0, "Condition=\"Rows.&#34;G&#34;\"") +
             band("TfrxMasterData", "MD", 30, "DataSetName=\"Rows\" OnBeforePrint=\"H\""),
         {"GH 1", "MD 1", "MD 2", "GH 2", "MD 1", "MD 2"}, {}},
        {"the data set a script made freed while its band walks it",
         "var D: TfrxUserDataSet;\nprocedure H(Sender: TfrxComponent);\nbegin\n  if <Line> = 2 then D.Free;\nend;\n"
         "begin\n  D := TfrxUserDataSet.Create(nil);\n  D.RangeEnd := reCount;\n  D.RangeEndCount := 5;\n"
         "  MD.DataSet := D;\nend.",
         band("TfrxMasterData", "MD", 0, "RowCount=\"3\" OnBeforePrint=\"H\""), {},
         QStringLiteral("Звіт будується: його об'єкти зараз не можна видалити або завантажити знову")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TfrxReport> report = loadReport(lib, QString::fromUtf8(c.script), c.bands);
        report->DataSets().Add()->SetDataSet(&rows);
        ASSERT_TRUE(report->Errors().isEmpty()) << report->Errors().join(u'\n').toStdString();
        guard(*report);
        const bool built = report->BuildReport();
        if (c.error.isEmpty()) {
            EXPECT_TRUE(built) << report->Errors().join(u'\n').toStdString();
            EXPECT_EQ(printedTexts(*report), c.printed);
        } else {
            EXPECT_FALSE(built);
            EXPECT_TRUE(report->Errors().join(u'\n').contains(c.error)) << report->Errors().join(u'\n').toStdString();
        }
        EXPECT_FALSE(report->Engine()->Running);
    }
}

// Printing nested deeper than the build's stack holds stops with an error,
// on a stack of 1 MB as on the usual 8 MB: handlers showing bands through
// each other were stopped by the script's count of calls only on a large
// stack, and 2,000 pages of subreports in subreports by nothing.
TEST(BuildHandlers, NestingDeeperThanTheStackHoldsEndsWithAnError)
{
    QByteArray subreports;
    const int pages = 2000;
    for (int k = 2; k <= pages; ++k) {
        const QByteArray n = QByteArray::number(k);
        const QByteArray inside = k < pages ? "<TfrxSubreport Name=\"S" + n + "\" Width=\"100\" Height=\"20\" Page=\"Page" +
                                                  QByteArray::number(k + 1) + "\"/>"
                                            : QByteArray("<TfrxMemoView Name=\"M\" Width=\"100\" Height=\"20\"/>");
        subreports += "<TfrxReportPage Name=\"Page" + n + "\"><TfrxMasterData Name=\"D" + n +
                      "\" Width=\"491\" Height=\"20\" RowCount=\"1\">" + inside + "</TfrxMasterData></TfrxReportPage>";
    }
    struct Case {
        const char *name;
        const char *script;
        QByteArray bands;
        QByteArray morePages;
        // Either check may find the stack used first: the engine's as a band
        // is shown, the script's as a handler is called.
        QStringList errors;
    };
    const Case cases[] = {
        {"handlers showing two children through each other",
         "procedure A(Sender: TfrxComponent);\nbegin\n  Engine.ShowBand(ChB);\nend;\n"
         "procedure B(Sender: TfrxComponent);\nbegin\n  Engine.ShowBand(ChA);\nend;\n"
         "procedure P(Sender: TfrxComponent);\nbegin\n  Engine.ShowBand(ChA);\nend;\nbegin\nend.",
         band("TfrxPageHeader", "PH", 0, "OnBeforePrint=\"P\"") + band("TfrxChild", "ChA", 100, "OnBeforePrint=\"A\"") +
             band("TfrxChild", "ChB", 200, "OnBeforePrint=\"B\""),
         {},
         {QStringLiteral("Слишком глубокая вложенность вызовов процедур"),
          QStringLiteral("друкується вкладеним надто глибоко")}},
        {"2,000 pages of subreports in subreports", "begin\nend.",
         "<TfrxReportTitle Name=\"T\" Width=\"491\" Height=\"40\"><TfrxSubreport Name=\"S1\" Width=\"100\" "
         "Height=\"20\" Page=\"Page2\"/></TfrxReportTitle>",
         subreports,
         {QStringLiteral("друкується вкладеним надто глибоко (підзвіти в підзвітах або обробники, що показують бенди "
                         "один через одного): глибшого друку стек програми не вміщує")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString errors;
        bool built = true;
        ASSERT_TRUE(testsupport::runOnStack(1024 * 1024, [&] {
            TestLibrary lib;
            std::unique_ptr<TfrxReport> report = loadReport(lib, QString::fromUtf8(c.script), c.bands, {}, c.morePages);
            built = report->BuildReport();
            errors = report->Errors().join(u'\n');
        }));
        EXPECT_FALSE(built);
        EXPECT_TRUE(std::any_of(c.errors.begin(), c.errors.end(),
                                [&](const QString &error) { return errors.contains(error); }))
            << errors.toStdString();
    }
}

} // namespace
