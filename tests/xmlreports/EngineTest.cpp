// The report engine over small templates made in code and rows made in
// memory: each case builds a report and pins the prepared pages as a dump of
// page, band class, position and memo texts, or the errors that stop it.

#include "ReportTestClasses.h"

#include "platform/classlib/Streams.h"
#include "platform/gdi/RecordingCanvas.h"

#include "xmlreports/DialogControl.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportEngine.h"
#include "xmlreports/Resources.h"
#include "xmlreports/Views.h"
#include "xmlreports/XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <span>

#include <malloc.h>

using namespace xmltest;

namespace {

// Rows in memory: a count and a value per field and record (from 0).
using Values = std::function<Variant(const QString &field, int record)>;

// The library starts before the first report is made.
struct Started {
    TestLibrary lib;
};

struct Fixture : Started {
    Fixture()
    {
        report.EngineOptions()->NewSilentMode = simSilent;
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
        // 100 by 100 units of printable area.
        page->SetPaperWidth(100 / fr01cm);
        page->SetPaperHeight(100 / fr01cm);
    }

    TfrxUserDataSet *rows(const QString &name, int count, Values values = {})
    {
        auto set = std::make_unique<TfrxUserDataSet>(lib);
        set->SetName(name);
        set->RangeEnd = reCount;
        set->RangeEndCount = count;
        TfrxUserDataSet *held = set.get();
        if (!values)
            values = [](const QString &, int record) { return Variant(record + 1); };
        held->OnGetValue = [held, values](const QString &field, Variant &value) { value = values(field, held->RecNo); };
        report.DataSets().Add()->SetDataSet(held);
        sets.push_back(std::move(set));
        return held;
    }

    template <class T>
    T *band(const QString &name, double top, double height, const QString &text = {}, TfrxComponent *parent = nullptr)
    {
        auto *b = new T(parent ? parent : page);
        b->SetName(name);
        b->SetBounds(0, top, 100, height);
        if (!text.isNull())
            memo(b, name + QStringLiteral("Memo"), text);
        return b;
    }

    TfrxMemoView *memo(TfrxComponent *parent, const QString &name, const QString &text, double top = 0)
    {
        auto *m = new TfrxMemoView(parent);
        m->SetName(name);
        m->SetBounds(0, top, 50, 10);
        m->SetText(text);
        return m;
    }

    bool build() { return report.BuildReport(); }

    // "page class left,top text" per band of the prepared pages, the texts
    // of the band's memos joined by "|".
    std::string dump()
    {
        QString out;
        TfrxCustomPreviewPages *pages = report.PreviewPages();
        for (int i = 0; i < pages->PageCount(); ++i) {
            TfrxReportPage *p = pages->GetPage(i);
            for (TfrxComponent *c : p->Objects()) {
                QStringList texts;
                for (TfrxComponent *o : c->Objects())
                    if (auto *m = dynamic_cast<TfrxCustomMemoView *>(o))
                        texts << m->Text().trimmed();
                out += QStringLiteral("%1 %2 %3,%4 %5\n")
                           .arg(i + 1)
                           .arg(c->className())
                           .arg(c->Left())
                           .arg(c->Top())
                           .arg(texts.join(u'|'));
            }
        }
        return out.toStdString();
    }

    std::vector<std::unique_ptr<TfrxUserDataSet>> sets;
    TfrxReport report{lib};
    TfrxReportPage *page;
};

// Rows whose fields are taken from lists by record: field "A" from texts,
// any other from numbers. Past the end the last record stays, as a
// database cursor does.
Values table(std::vector<const char *> texts, std::vector<int> numbers)
{
    return [texts, numbers](const QString &field, int record) -> Variant {
        if (field == QLatin1String("A"))
            return Variant(QString::fromLatin1(texts[std::min<size_t>(record, texts.size() - 1)]));
        return Variant(numbers[std::min<size_t>(record, numbers.size() - 1)]);
    };
}

// A master "M" whose records have the given numbers of detail rows "D",
// ten units each.
TfrxMasterData *masterWithDetails(Fixture &f, std::vector<int> details)
{
    auto *master = f.band<TfrxMasterData>(QStringLiteral("Master"), 0, 10, QStringLiteral("M[Items.\"N\"]"));
    TfrxUserDataSet *items = f.rows(QStringLiteral("Items"), static_cast<int>(details.size()));
    master->SetDataSet(items);
    auto *detail = f.band<TfrxDetailData>(QStringLiteral("Detail"), 20, 10, QStringLiteral("D[Subs.\"N\"]"));
    TfrxUserDataSet *subs = f.rows(QStringLiteral("Subs"), 0);
    subs->OnFirst = [subs, items, details](TObject *) { subs->RangeEndCount = details[items->RecNo]; };
    detail->SetDataSet(subs);
    return master;
}

// A group "G" on the field "A" over the data band "Data" of the rows, its
// footer "F" below.
TfrxMasterData *grouped(Fixture &f, const QString &dataText, Values values, int count, const QString &footerText)
{
    auto *group = f.band<TfrxGroupHeader>(QStringLiteral("G"), 0, 10, QStringLiteral("[Items.\"A\"]"));
    group->Condition = QStringLiteral("Items.\"A\"");
    auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 10, 10, dataText);
    data->SetDataSet(f.rows(QStringLiteral("Items"), count, std::move(values)));
    f.band<TfrxGroupFooter>(QStringLiteral("F"), 20, 10, footerText);
    return data;
}

// A data band of one record, 150 high, that may split: "r1" at the given
// top and "low1" at 120, memos 20 high (a line of their font is higher
// than 10).
void splitting(Fixture &f, const QString &name, double top, double highTop)
{
    auto *data = f.band<TfrxMasterData>(name, top, 150);
    data->AllowSplit = true;
    data->SetRowCount(1);
    f.memo(data, name + QStringLiteral("High"), QStringLiteral("r[Line]"))->SetBounds(0, highTop, 50, 20);
    f.memo(data, name + QStringLiteral("Low"), QStringLiteral("low[Line]"))->SetBounds(0, 120, 50, 20);
}

// A second page "Page2" of rows ten high printing "a1", "a2", ... shown by
// a subreport "Sub" at the top left of the band.
TfrxSubreport *subreportRows(Fixture &f, TfrxBand *band, int rows)
{
    auto *two = new TfrxReportPage(&f.report);
    two->SetName(QStringLiteral("Page2"));
    f.band<TfrxMasterData>(QStringLiteral("SubData"), 0, 10, QStringLiteral("a[Line]"), two)->SetRowCount(rows);
    auto *sub = new TfrxSubreport(band);
    sub->SetName(QStringLiteral("Sub"));
    sub->SetBounds(0, 0, 50, 10);
    sub->SetLinkedPage(two);
    return sub;
}

// A title 10 high whose subreport prints the rows, a page header and a page
// footer 10 high showing the page number, and two records.
void titleWithSubreport(Fixture &f, int rows)
{
    subreportRows(f, f.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 10), rows);
    f.band<TfrxPageHeader>(QStringLiteral("Head"), 10, 10, QStringLiteral("ph[Page#]"));
    f.band<TfrxMasterData>(QStringLiteral("Data"), 20, 10, QStringLiteral("r[Line]"))->SetRowCount(2);
    f.band<TfrxPageFooter>(QStringLiteral("Foot"), 40, 10, QStringLiteral("pf[Page#]"));
}

struct Scenario {
    const char *name;
    std::function<void(Fixture &)> make;
    const char *dump;
};

// Each scenario built: its pages as the dump lists them.
void expectBuilt(std::span<const Scenario> cases)
{
    for (const Scenario &s : cases) {
        SCOPED_TRACE(s.name);
        Fixture f;
        s.make(f);
        EXPECT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
        EXPECT_EQ(f.dump(), s.dump);
    }
}

const Scenario kScenarios[] = {
    // Objects on the page itself print once per page, on a band of their
    // own at the page's top, with their expressions worked out: 1 + 2, the
    // page number, a field of a data set (its only record). They printed
    // their plain text only ("p:").
    {"objects on the page itself print their expressions",
     [](Fixture &f) {
         f.rows(QStringLiteral("Info"), 1);
         f.memo(f.page, QStringLiteral("OnPage"), QStringLiteral("p: [1+2] [Page#] [Info.\"N\"]"))->SetWidth(100);
         f.band<TfrxMasterData>(QStringLiteral("Data"), 30, 10, QStringLiteral("m[Items.\"N\"]"))
             ->SetDataSet(f.rows(QStringLiteral("Items"), 2));
     },
     "1 TfrxNullBand 0,0 p: 3 1 1\n"
     "1 TfrxMasterData 0,0 m1\n"
     "1 TfrxMasterData 0,10 m2\n"},
    // A form on the page, one page per record of the page's data set: each
    // page shows its own record's values.
    {"a form on a page printed per record shows each record",
     [](Fixture &f) {
         f.page->SetDataSet(f.rows(QStringLiteral("Payers"), 3, table({"Ann", "Bob", "Cy"}, {10, 20, 30})));
         f.memo(f.page, QStringLiteral("Payer"), QStringLiteral("Payer: [Payers.\"A\"]"));
         f.memo(f.page, QStringLiteral("Sum"), QStringLiteral("Sum: [<Payers.\"N\"> * 2]"), 20);
     },
     "1 TfrxNullBand 0,0 Payer: Ann|Sum: 20\n"
     "2 TfrxNullBand 0,0 Payer: Bob|Sum: 40\n"
     "3 TfrxNullBand 0,0 Payer: Cy|Sum: 60\n"},
    {"title, page header, data over two pages, summary, page footer with the page number",
     [](Fixture &f) {
         f.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 10, QStringLiteral("Title"));
         f.band<TfrxPageHeader>(QStringLiteral("Header"), 20, 10, QStringLiteral("Header"));
         auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 40, 20, QStringLiteral("[Items.\"N\"]"));
         data->SetDataSet(f.rows(QStringLiteral("Items"), 5));
         f.band<TfrxPageFooter>(QStringLiteral("Footer"), 80, 10, QStringLiteral("[Page#]"));
         f.band<TfrxReportSummary>(QStringLiteral("Summary"), 70, 10, QStringLiteral("End"));
     },
     "1 TfrxReportTitle 0,0 Title\n"
     "1 TfrxPageHeader 0,10 Header\n"
     "1 TfrxMasterData 0,20 1\n"
     "1 TfrxMasterData 0,40 2\n"
     "1 TfrxMasterData 0,60 3\n"
     "1 TfrxPageFooter 0,90 1\n"
     "2 TfrxPageHeader 0,0 Header\n"
     "2 TfrxMasterData 0,10 4\n"
     "2 TfrxMasterData 0,30 5\n"
     "2 TfrxReportSummary 0,50 End\n"
     "2 TfrxPageFooter 0,90 2\n"},

    {"header before and footer after the data band; the header was placed below it",
     [](Fixture &f) {
         auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 10, 10, QStringLiteral("[Items.\"N\"]"));
         data->SetDataSet(f.rows(QStringLiteral("Items"), 2));
         f.band<TfrxFooter>(QStringLiteral("Foot"), 30, 10, QStringLiteral("Foot"));
         f.band<TfrxHeader>(QStringLiteral("Head"), 5, 5, QStringLiteral("Head"));
     },
     "1 TfrxHeader 0,0 Head\n"
     "1 TfrxMasterData 0,5 1\n"
     "1 TfrxMasterData 0,15 2\n"
     "1 TfrxFooter 0,25 Foot\n"},

    {"nested groups: the inner footer pairs with the inner header, footers show the group's last record",
     [](Fixture &f) {
         f.page->SetPaperHeight(200 / fr01cm);
         auto *g1 = f.band<TfrxGroupHeader>(QStringLiteral("G1"), 0, 10, QStringLiteral("[Items.\"A\"]"));
         g1->Condition = QStringLiteral("Items.\"A\"");
         auto *g2 = f.band<TfrxGroupHeader>(QStringLiteral("G2"), 10, 10, QStringLiteral("[Items.\"B\"]"));
         g2->Condition = QStringLiteral("Items.\"B\"");
         auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 20, 10, QStringLiteral("[Line]"));
         data->SetDataSet(f.rows(QStringLiteral("Items"), 4, table({"x", "x", "x", "y"}, {1, 1, 2, 3})));
         f.band<TfrxGroupFooter>(QStringLiteral("F2"), 30, 10, QStringLiteral("end [Items.\"B\"]"));
         f.band<TfrxGroupFooter>(QStringLiteral("F1"), 40, 10, QStringLiteral("end [Items.\"A\"]"));
     },
     "1 TfrxGroupHeader 0,0 x\n"
     "1 TfrxGroupHeader 0,10 1\n"
     "1 TfrxMasterData 0,20 1\n"
     "1 TfrxMasterData 0,30 2\n"
     "1 TfrxGroupFooter 0,40 end 1\n"
     "1 TfrxGroupHeader 0,50 2\n"
     "1 TfrxMasterData 0,60 1\n"
     "1 TfrxGroupFooter 0,70 end 2\n"
     "1 TfrxGroupFooter 0,80 end x\n"
     "1 TfrxGroupHeader 0,90 y\n"
     "1 TfrxGroupHeader 0,100 3\n"
     "1 TfrxMasterData 0,110 1\n"
     "1 TfrxGroupFooter 0,120 end 3\n"
     "1 TfrxGroupFooter 0,130 end y\n"},

    {"group footers total their group, the summary the whole band",
     [](Fixture &f) {
         grouped(f, QStringLiteral("[Items.\"N\"]"), table({"x", "x", "x", "y", "y"}, {1, 2, 3, 4, 5}), 5,
                 QStringLiteral("[SUM(<Items.\"N\">)] of [COUNT(Data)]"));
         f.band<TfrxReportSummary>(QStringLiteral("Summary"), 40, 10, QStringLiteral("[SUM(<Items.\"N\">)]"));
     },
     "1 TfrxGroupHeader 0,0 x\n"
     "1 TfrxMasterData 0,10 1\n"
     "1 TfrxMasterData 0,20 2\n"
     "1 TfrxMasterData 0,30 3\n"
     "1 TfrxGroupFooter 0,40 6 of 3\n"
     "1 TfrxGroupHeader 0,50 y\n"
     "1 TfrxMasterData 0,60 4\n"
     "1 TfrxMasterData 0,70 5\n"
     "1 TfrxGroupFooter 0,80 9 of 2\n"
     "1 TfrxReportSummary 0,90 15\n"},

    {"a master whose details are empty is left out",
     [](Fixture &f) { masterWithDetails(f, {0, 2, 0}); },
     "1 TfrxMasterData 0,0 M2\n"
     "1 TfrxDetailData 0,10 D1\n"
     "1 TfrxDetailData 0,20 D2\n"},

    {"PrintIfDetailEmpty prints the masters without details",
     [](Fixture &f) { masterWithDetails(f, {0, 2, 0})->PrintIfDetailEmpty = true; },
     "1 TfrxMasterData 0,0 M1\n"
     "1 TfrxMasterData 0,10 M2\n"
     "1 TfrxDetailData 0,20 D1\n"
     "1 TfrxDetailData 0,30 D2\n"
     "1 TfrxMasterData 0,40 M3\n"},

    {"a page whose data bands have no rows is left out without PrintIfEmpty",
     [](Fixture &f) {
         f.report.EngineOptions()->PrintIfEmpty = false;
         f.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 10, QStringLiteral("Title"));
         f.band<TfrxMasterData>(QStringLiteral("Data"), 20, 10, QStringLiteral("x"))
             ->SetDataSet(f.rows(QStringLiteral("Items"), 0));
     },
     ""},

    {"with PrintIfEmpty the page prints without rows",
     [](Fixture &f) {
         f.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 10, QStringLiteral("Title"));
         f.band<TfrxMasterData>(QStringLiteral("Data"), 20, 10, QStringLiteral("x"))
             ->SetDataSet(f.rows(QStringLiteral("Items"), 0));
     },
     "1 TfrxReportTitle 0,0 Title\n"},

    {"RowCount 3 over ten rows prints three",
     [](Fixture &f) {
         auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Items.\"N\"]"));
         data->SetDataSet(f.rows(QStringLiteral("Items"), 10));
         data->SetRowCount(3);
     },
     "1 TfrxMasterData 0,0 1\n"
     "1 TfrxMasterData 0,10 2\n"
     "1 TfrxMasterData 0,20 3\n"},

    {"RowCount 5 without a data set prints five",
     [](Fixture &f) { f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(5); },
     "1 TfrxMasterData 0,0 1\n"
     "1 TfrxMasterData 0,10 2\n"
     "1 TfrxMasterData 0,20 3\n"
     "1 TfrxMasterData 0,30 4\n"
     "1 TfrxMasterData 0,40 5\n"},

    {"one pass: the page count is not known",
     [](Fixture &f) {
         f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 30, QStringLiteral("[Line]"))->SetRowCount(4);
         f.band<TfrxPageFooter>(QStringLiteral("Footer"), 80, 10, QStringLiteral("Page [Page#] of [TotalPages]"));
     },
     "1 TfrxMasterData 0,0 1\n"
     "1 TfrxMasterData 0,30 2\n"
     "1 TfrxMasterData 0,60 3\n"
     "1 TfrxPageFooter 0,90 Page 1 of 0\n"
     "2 TfrxMasterData 0,0 4\n"
     "2 TfrxPageFooter 0,90 Page 2 of 0\n"},

    {"two passes: the final pass knows the page count, the first pass's pages are gone",
     [](Fixture &f) {
         f.report.EngineOptions()->DoublePass = true;
         f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 30, QStringLiteral("[Line]"))->SetRowCount(4);
         f.band<TfrxPageFooter>(QStringLiteral("Footer"), 80, 10, QStringLiteral("Page [Page#] of [TotalPages]"));
     },
     "1 TfrxMasterData 0,0 1\n"
     "1 TfrxMasterData 0,30 2\n"
     "1 TfrxMasterData 0,60 3\n"
     "1 TfrxPageFooter 0,90 Page 1 of 2\n"
     "2 TfrxMasterData 0,0 4\n"
     "2 TfrxPageFooter 0,90 Page 2 of 2\n"},

    {"a page footer not printed on the first page, nor a page header; the footer's total takes in page 1",
     [](Fixture &f) {
         f.band<TfrxPageHeader>(QStringLiteral("Header"), 0, 10, QStringLiteral("Header"))->PrintOnFirstPage = false;
         f.band<TfrxMasterData>(QStringLiteral("Data"), 20, 40, QStringLiteral("[Items.\"N\"]"))
             ->SetDataSet(f.rows(QStringLiteral("Items"), 3));
         f.band<TfrxPageFooter>(QStringLiteral("Footer"), 80, 10,
                                QStringLiteral("[Page#]: [SUM(<Items.\"N\">)]"))
             ->PrintOnFirstPage = false;
     },
     "1 TfrxMasterData 0,0 1\n"
     "1 TfrxMasterData 0,40 2\n"
     "2 TfrxPageHeader 0,0 Header\n"
     "2 TfrxMasterData 0,10 3\n"
     "2 TfrxPageFooter 0,90 2: 6\n"},

    {"a header reprinted on every page its band continues on, not after the last record",
     [](Fixture &f) {
         f.band<TfrxHeader>(QStringLiteral("Head"), 0, 10, QStringLiteral("Head"))->ReprintOnNewPage = true;
         f.band<TfrxMasterData>(QStringLiteral("Data"), 10, 20, QStringLiteral("[Line]"))->SetRowCount(6);
         f.band<TfrxReportSummary>(QStringLiteral("Summary"), 50, 80, QStringLiteral("End"));
     },
     "1 TfrxHeader 0,0 Head\n"
     "1 TfrxMasterData 0,10 1\n"
     "1 TfrxMasterData 0,30 2\n"
     "1 TfrxMasterData 0,50 3\n"
     "1 TfrxMasterData 0,70 4\n"
     "2 TfrxHeader 0,0 Head\n"
     "2 TfrxMasterData 0,10 5\n"
     "2 TfrxMasterData 0,30 6\n"
     "3 TfrxReportSummary 0,0 End\n"},

    // A header that reprints on new pages is in the header list before it
    // shows: when it is the band that does not fit, the next page or column
    // holds it once, with the rows under it.
    {"a reprinted header that does not fit at the bottom shows once, under the page header",
     [](Fixture &f) {
         f.band<TfrxPageHeader>(QStringLiteral("Page"), 0, 10, QStringLiteral("Page"));
         f.band<TfrxMasterData>(QStringLiteral("First"), 20, 80, QStringLiteral("Fill"))->SetRowCount(1);
         f.band<TfrxHeader>(QStringLiteral("Head"), 40, 15, QStringLiteral("Head"))->ReprintOnNewPage = true;
         f.band<TfrxMasterData>(QStringLiteral("Data"), 60, 10, QStringLiteral("[Line]"))->SetRowCount(2);
     },
     "1 TfrxPageHeader 0,0 Page\n"
     "1 TfrxMasterData 0,10 Fill\n"
     "2 TfrxPageHeader 0,0 Page\n"
     "2 TfrxHeader 0,10 Head\n"
     "2 TfrxMasterData 0,25 1\n"
     "2 TfrxMasterData 0,35 2\n"},

    {"a header whose first record does not fit under it reprints once on the next page",
     [](Fixture &f) {
         f.band<TfrxMasterData>(QStringLiteral("First"), 0, 80, QStringLiteral("Fill"))->SetRowCount(1);
         f.band<TfrxHeader>(QStringLiteral("Head"), 20, 10, QStringLiteral("Head"))->ReprintOnNewPage = true;
         f.band<TfrxMasterData>(QStringLiteral("Data"), 40, 20, QStringLiteral("[Line]"))->SetRowCount(2);
     },
     "1 TfrxMasterData 0,0 Fill\n"
     "1 TfrxHeader 0,80 Head\n"
     "2 TfrxHeader 0,0 Head\n"
     "2 TfrxMasterData 0,10 1\n"
     "2 TfrxMasterData 0,30 2\n"},

    {"a reprinted header over a data band in columns that does not fit shows once",
     [](Fixture &f) {
         f.band<TfrxMasterData>(QStringLiteral("First"), 0, 90, QStringLiteral("Fill"))->SetRowCount(1);
         f.band<TfrxHeader>(QStringLiteral("Head"), 20, 15, QStringLiteral("Head"))->ReprintOnNewPage = true;
         auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 40, 10, QStringLiteral("[Line]"));
         data->Columns = 2;
         data->ColumnWidth = 50;
         data->SetRowCount(3);
     },
     "1 TfrxMasterData 0,0 Fill\n"
     "2 TfrxHeader 0,0 Head\n"
     "2 TfrxMasterData 0,15 1\n"
     "2 TfrxMasterData 50,15 2\n"
     "2 TfrxMasterData 0,25 3\n"},

    {"the child of a reprinted header that does not fit shows once, after the header",
     [](Fixture &f) {
         f.band<TfrxMasterData>(QStringLiteral("First"), 0, 90, QStringLiteral("Fill"))->SetRowCount(1);
         auto *header = f.band<TfrxHeader>(QStringLiteral("Head"), 20, 5, QStringLiteral("Head"));
         header->ReprintOnNewPage = true;
         header->SetChild(f.band<TfrxChild>(QStringLiteral("Kid"), 60, 10, QStringLiteral("Kid")));
         f.band<TfrxMasterData>(QStringLiteral("Data"), 40, 10, QStringLiteral("[Line]"))->SetRowCount(2);
     },
     "1 TfrxMasterData 0,0 Fill\n"
     "1 TfrxHeader 0,90 Head\n"
     "2 TfrxHeader 0,0 Head\n"
     "2 TfrxChild 0,5 Kid\n"
     "2 TfrxMasterData 0,15 1\n"
     "2 TfrxMasterData 0,25 2\n"},

    // A group header joins the header list after it shows: it never was
    // shown twice; pinned beside the data header that was.
    {"reprinted data and group headers at the bottom: the group header moves, each shows once",
     [](Fixture &f) {
         f.band<TfrxMasterData>(QStringLiteral("First"), 0, 80, QStringLiteral("Fill"))->SetRowCount(1);
         f.band<TfrxHeader>(QStringLiteral("Head"), 15, 5, QStringLiteral("Head"))->ReprintOnNewPage = true;
         auto *group = f.band<TfrxGroupHeader>(QStringLiteral("G"), 20, 15, QStringLiteral("G[Items.\"A\"]"));
         group->Condition = QStringLiteral("Items.\"A\"");
         group->ReprintOnNewPage = true;
         f.band<TfrxMasterData>(QStringLiteral("Data"), 40, 10, QStringLiteral("[Items.\"N\"]"))
             ->SetDataSet(f.rows(QStringLiteral("Items"), 3, table({"x", "x", "y"}, {1, 2, 3})));
         f.band<TfrxGroupFooter>(QStringLiteral("GF"), 60, 10, QStringLiteral("end"));
     },
     "1 TfrxMasterData 0,0 Fill\n"
     "1 TfrxHeader 0,80 Head\n"
     "1 TfrxGroupHeader 0,85 Gx\n"
     "2 TfrxHeader 0,0 Head\n"
     "2 TfrxGroupHeader 0,5 Gx\n"
     "2 TfrxMasterData 0,20 1\n"
     "2 TfrxMasterData 0,30 2\n"
     "2 TfrxGroupFooter 0,40 end\n"
     "2 TfrxGroupHeader 0,50 Gy\n"
     "2 TfrxMasterData 0,65 3\n"
     "2 TfrxGroupFooter 0,75 end\n"},

    {"page columns: a reprinted header that does not fit shows once at the top of the next column",
     [](Fixture &f) {
         f.page->SetColumns(2);
         f.band<TfrxMasterData>(QStringLiteral("First"), 0, 90, QStringLiteral("Fill"))->SetRowCount(1);
         f.band<TfrxHeader>(QStringLiteral("Head"), 20, 15, QStringLiteral("Head"))->ReprintOnNewPage = true;
         f.band<TfrxMasterData>(QStringLiteral("Data"), 40, 10, QStringLiteral("[Line]"))->SetRowCount(2);
     },
     "1 TfrxMasterData 0,0 Fill\n"
     "1 TfrxHeader 50,0 Head\n"
     "1 TfrxMasterData 50,15 1\n"
     "1 TfrxMasterData 50,25 2\n"},

    {"page columns: a header whose first record does not fit under it reprints once in the next column",
     [](Fixture &f) {
         f.page->SetColumns(2);
         f.band<TfrxMasterData>(QStringLiteral("First"), 0, 80, QStringLiteral("Fill"))->SetRowCount(1);
         f.band<TfrxHeader>(QStringLiteral("Head"), 20, 10, QStringLiteral("Head"))->ReprintOnNewPage = true;
         f.band<TfrxMasterData>(QStringLiteral("Data"), 40, 20, QStringLiteral("[Line]"))->SetRowCount(2);
     },
     "1 TfrxMasterData 0,0 Fill\n"
     "1 TfrxHeader 0,80 Head\n"
     "1 TfrxHeader 50,0 Head\n"
     "1 TfrxMasterData 50,10 1\n"
     "1 TfrxMasterData 50,30 2\n"},

    {"page columns: the header reprints at the top of the next column",
     [](Fixture &f) {
         f.page->SetColumns(2);
         f.band<TfrxHeader>(QStringLiteral("Head"), 0, 10, QStringLiteral("Head"))->ReprintOnNewPage = true;
         f.band<TfrxMasterData>(QStringLiteral("Data"), 10, 30, QStringLiteral("[Line]"))->SetRowCount(5);
     },
     "1 TfrxHeader 0,0 Head\n"
     "1 TfrxMasterData 0,10 1\n"
     "1 TfrxMasterData 0,40 2\n"
     "1 TfrxMasterData 0,70 3\n"
     "1 TfrxHeader 50,0 Head\n"
     "1 TfrxMasterData 50,10 4\n"
     "1 TfrxMasterData 50,40 5\n"},

    {"page columns: the column footer on the last page takes its place once, the summary follows it",
     [](Fixture &f) {
         f.page->SetColumns(2);
         f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(3);
         f.band<TfrxColumnFooter>(QStringLiteral("ColumnFoot"), 20, 5, QStringLiteral("CF"));
         f.band<TfrxReportSummary>(QStringLiteral("Summary"), 30, 10, QStringLiteral("End"));
     },
     "1 TfrxMasterData 0,0 1\n"
     "1 TfrxMasterData 0,10 2\n"
     "1 TfrxMasterData 0,20 3\n"
     "1 TfrxColumnFooter 0,30 CF\n"
     "1 TfrxReportSummary 0,35 End\n"},

    {"a new column after the third starts a new page",
     [](Fixture &f) {
         f.page->SetColumns(3);
         auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 50, QStringLiteral("[Line]"));
         data->SetRowCount(7);
         // Within the column: in the third one it stays on the paper.
         data->Objects()[0]->SetWidth(30);
     },
     "1 TfrxMasterData 0,0 1\n"
     "1 TfrxMasterData 0,50 2\n"
     "1 TfrxMasterData 33.3333,0 3\n"
     "1 TfrxMasterData 33.3333,50 4\n"
     "1 TfrxMasterData 66.6667,0 5\n"
     "1 TfrxMasterData 66.6667,50 6\n"
     "2 TfrxMasterData 0,0 7\n"},

    {"a data band in three columns fills rows across",
     [](Fixture &f) {
         auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"));
         data->Columns = 3;
         data->ColumnWidth = 30;
         data->SetRowCount(7);
         data->Objects()[0]->SetWidth(30);
         f.band<TfrxReportSummary>(QStringLiteral("Summary"), 50, 10, QStringLiteral("End"));
     },
     "1 TfrxMasterData 0,0 1\n"
     "1 TfrxMasterData 30,0 2\n"
     "1 TfrxMasterData 60,0 3\n"
     "1 TfrxMasterData 0,10 4\n"
     "1 TfrxMasterData 30,10 5\n"
     "1 TfrxMasterData 60,10 6\n"
     "1 TfrxMasterData 0,20 7\n"
     "1 TfrxReportSummary 0,30 End\n"},

    {"without KeepTogether a record's details run on to the next page",
     [](Fixture &f) { masterWithDetails(f, {2, 7}); },
     "1 TfrxMasterData 0,0 M1\n"
     "1 TfrxDetailData 0,10 D1\n"
     "1 TfrxDetailData 0,20 D2\n"
     "1 TfrxMasterData 0,30 M2\n"
     "1 TfrxDetailData 0,40 D1\n"
     "1 TfrxDetailData 0,50 D2\n"
     "1 TfrxDetailData 0,60 D3\n"
     "1 TfrxDetailData 0,70 D4\n"
     "1 TfrxDetailData 0,80 D5\n"
     "1 TfrxDetailData 0,90 D6\n"
     "2 TfrxDetailData 0,0 D7\n"},

    {"KeepTogether moves the record with its details to the next page whole",
     [](Fixture &f) { masterWithDetails(f, {2, 7})->KeepTogether = true; },
     "1 TfrxMasterData 0,0 M1\n"
     "1 TfrxDetailData 0,10 D1\n"
     "1 TfrxDetailData 0,20 D2\n"
     "2 TfrxMasterData 0,0 M2\n"
     "2 TfrxDetailData 0,10 D1\n"
     "2 TfrxDetailData 0,20 D2\n"
     "2 TfrxDetailData 0,30 D3\n"
     "2 TfrxDetailData 0,40 D4\n"
     "2 TfrxDetailData 0,50 D5\n"
     "2 TfrxDetailData 0,60 D6\n"
     "2 TfrxDetailData 0,70 D7\n"},

    // Rows of 20 end at 60; the summary of 70 needs a page of its own.
    // The page it breaks is not the last one: its footer prints, with the
    // page's total.
    {"a summary that needs a new page: the page before it keeps its footer",
     [](Fixture &f) {
         f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 20, QStringLiteral("[Items.\"N\"]"))
             ->SetDataSet(f.rows(QStringLiteral("Items"), 3));
         f.band<TfrxPageFooter>(QStringLiteral("Footer"), 80, 10, QStringLiteral("[SUM(<Items.\"N\">)]"))
             ->PrintOnLastPage = false;
         f.band<TfrxReportSummary>(QStringLiteral("Summary"), 40, 70, QStringLiteral("End"));
     },
     "1 TfrxMasterData 0,0 1\n"
     "1 TfrxMasterData 0,20 2\n"
     "1 TfrxMasterData 0,40 3\n"
     "1 TfrxPageFooter 0,90 6\n"
     "2 TfrxReportSummary 0,0 End\n"},

    // Two page columns of 50: rows of 30 fill column 1 to 90 (its footer
    // of 10 below), column 2 takes rows 4 and 5 and its footer at 60; the
    // summary of 60 does not fit under it and starts page 2 at the left.
    {"page columns: a summary that needs a new page starts it at the left, the column footer shows once",
     [](Fixture &f) {
         f.page->SetColumns(2);
         f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 30, QStringLiteral("[Items.\"N\"]"))
             ->SetDataSet(f.rows(QStringLiteral("Items"), 5));
         f.band<TfrxColumnFooter>(QStringLiteral("ColumnFoot"), 40, 10, QStringLiteral("[SUM(<Items.\"N\">)]"));
         f.band<TfrxReportSummary>(QStringLiteral("Summary"), 60, 60, QStringLiteral("End"));
     },
     "1 TfrxMasterData 0,0 1\n"
     "1 TfrxMasterData 0,30 2\n"
     "1 TfrxMasterData 0,60 3\n"
     "1 TfrxColumnFooter 0,90 6\n"
     "1 TfrxMasterData 50,0 4\n"
     "1 TfrxMasterData 50,30 5\n"
     "1 TfrxColumnFooter 50,60 9\n"
     "2 TfrxReportSummary 0,0 End\n"},

    // A band of 150 on a page of 100 that may split: the memo at 20 prints
    // in the first part, the one at 120 in the second, at 20 on page 2.
    {"a band taller than the page that may split goes on below it on the next page",
     [](Fixture &f) { splitting(f, QStringLiteral("Data"), 0, 20); },
     "1 TfrxMasterData 0,0 r1\n"
     "2 TfrxMasterData 0,0 low1\n"},

    // The first band fills page 1: nothing of the split band fits there,
    // and no empty part is written below the page.
    {"a band that may split after a full page writes no empty part",
     [](Fixture &f) {
         f.band<TfrxMasterData>(QStringLiteral("First"), 0, 100, QStringLiteral("Fill"))->SetRowCount(1);
         splitting(f, QStringLiteral("Split"), 110, 0);
     },
     "1 TfrxMasterData 0,0 Fill\n"
     "2 TfrxMasterData 0,0 r1\n"
     "3 TfrxMasterData 0,0 low1\n"},

    // A band of 150 that may split, whose only memo lies at 120: nothing of
    // it is on page 1, the memo goes on at 20 on page 2, not below page 1.
    {"a band that may split with nothing on the first page",
     [](Fixture &f) {
         auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 150);
         data->AllowSplit = true;
         data->SetRowCount(1);
         f.memo(data, QStringLiteral("Low"), QStringLiteral("low[Line]"))->SetBounds(0, 120, 50, 20);
     },
     "2 TfrxMasterData 0,0 low1\n"},

    // Rows print their number and, under the band running across, the
    // column's number once for each of its three records (at 60, 70 and 80,
    // beside the number at 0 to 50). The footer counts the rows and totals
    // each column over them: 2 x 1, 2 x 2, 2 x 3.
    {"a footer with cells under a band running across: its own count and each cell's sum",
     [](Fixture &f) {
         auto *rows = f.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 10, QStringLiteral("[Items.\"N\"]"));
         rows->SetDataSet(f.rows(QStringLiteral("Items"), 2));
         f.memo(rows, QStringLiteral("Cell"), QStringLiteral("[Cols.\"N\"]"))->SetBounds(60, 0, 10, 10);
         auto *foot = f.band<TfrxFooter>(QStringLiteral("Foot"), 20, 10, QStringLiteral("tot [COUNT(Rows)]"));
         f.memo(foot, QStringLiteral("Total"), QStringLiteral("[SUM(<Cols.\"N\">)]"))->SetBounds(60, 0, 10, 10);
         auto *cols = new TfrxMasterData(f.page);
         cols->SetName(QStringLiteral("Cols"));
         cols->Vertical = true;
         cols->SetBounds(60, 0, 10, 100);
         cols->SetDataSet(f.rows(QStringLiteral("Cols"), 3));
     },
     "1 TfrxMasterData 0,0 1|1|2|3\n"
     "1 TfrxMasterData 0,10 2|1|2|3\n"
     "1 TfrxFooter 0,20 tot 2|2|4|6\n"},

    // RowCount counts the band's records, not those of a group: "Line"
    // starts again at the group "y".
    {"RowCount 3 on a grouped band prints three records",
     [](Fixture &f) {
         grouped(f, QStringLiteral("[Line]/[Line#]"), table({"x", "x", "y", "y", "y"}, {1, 2, 3, 4, 5}), 5,
                 QStringLiteral("end"))
             ->SetRowCount(3);
     },
     "1 TfrxGroupHeader 0,0 x\n"
     "1 TfrxMasterData 0,10 1/1\n"
     "1 TfrxMasterData 0,20 2/2\n"
     "1 TfrxGroupFooter 0,30 end\n"
     "1 TfrxGroupHeader 0,40 y\n"
     "1 TfrxMasterData 0,50 1/3\n"
     "1 TfrxGroupFooter 0,60 end\n"},

    // A band stopped by its row count stays on the last record it printed:
    // the footers after it showed the next record's fields, of the next
    // group too, and the cells of a footer running across the next column's.
    {"a band stopped by its row count: its footer and the summary show the last record printed",
     [](Fixture &f) {
         auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Items.\"N\"]"));
         data->SetDataSet(f.rows(QStringLiteral("Items"), 10));
         data->SetRowCount(3);
         f.band<TfrxFooter>(QStringLiteral("Foot"), 20, 10, QStringLiteral("f[Items.\"N\"]"));
         f.band<TfrxReportSummary>(QStringLiteral("Summary"), 40, 10, QStringLiteral("s[Items.\"N\"]"));
     },
     "1 TfrxMasterData 0,0 1\n"
     "1 TfrxMasterData 0,10 2\n"
     "1 TfrxMasterData 0,20 3\n"
     "1 TfrxFooter 0,30 f3\n"
     "1 TfrxReportSummary 0,40 s3\n"},
    {"a grouped band stopped by its row count: the last group's footer shows that group",
     [](Fixture &f) {
         grouped(f, QStringLiteral("[Items.\"N\"]"), table({"x", "x", "y", "y"}, {1, 2, 3, 4}), 4,
                 QStringLiteral("end [Items.\"A\"] [Items.\"N\"]"))
             ->SetRowCount(2);
     },
     "1 TfrxGroupHeader 0,0 x\n"
     "1 TfrxMasterData 0,10 1\n"
     "1 TfrxMasterData 0,20 2\n"
     "1 TfrxGroupFooter 0,30 end x 2\n"},
    {"a band running across stopped by its row count: its footer's cell shows the last column printed",
     [](Fixture &f) {
         auto *rows = f.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 10);
         rows->SetRowCount(1);
         f.memo(rows, QStringLiteral("Cell"), QStringLiteral("[Cols.\"N\"]"))->SetBounds(0, 0, 20, 10);
         f.memo(rows, QStringLiteral("Last"), QStringLiteral("e[Cols.\"N\"]"))->SetBounds(20, 0, 20, 10);
         auto *cols = new TfrxMasterData(f.page);
         cols->SetName(QStringLiteral("Cols"));
         cols->Vertical = true;
         cols->SetBounds(0, 0, 20, 100);
         cols->SetDataSet(f.rows(QStringLiteral("Cols"), 5));
         cols->SetRowCount(2);
         auto *end = new TfrxFooter(f.page);
         end->SetName(QStringLiteral("ColsEnd"));
         end->Vertical = true;
         end->SetBounds(20, 0, 20, 100);
     },
     "1 TfrxMasterData 0,0 1|2|e2\n"},

    // A summary as wide as the page on a page of columns starts at the
    // page's left below every column (it started at the current column's
    // left, over the first column's records, and ran off the paper): here
    // the first column is full, so it goes to a new page.
    {"a summary on a page of two columns starts at the page's left below every column",
     [](Fixture &f) {
         f.page->SetColumns(2);
         f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(12);
         f.band<TfrxReportSummary>(QStringLiteral("Summary"), 20, 10, QStringLiteral("End"));
     },
     "1 TfrxMasterData 0,0 1\n1 TfrxMasterData 0,10 2\n1 TfrxMasterData 0,20 3\n1 TfrxMasterData 0,30 4\n"
     "1 TfrxMasterData 0,40 5\n1 TfrxMasterData 0,50 6\n1 TfrxMasterData 0,60 7\n1 TfrxMasterData 0,70 8\n"
     "1 TfrxMasterData 0,80 9\n1 TfrxMasterData 0,90 10\n"
     "1 TfrxMasterData 50,0 11\n1 TfrxMasterData 50,10 12\n"
     "2 TfrxReportSummary 0,0 End\n"},
    {"a summary below the one column used of two",
     [](Fixture &f) {
         f.page->SetColumns(2);
         f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(3);
         f.band<TfrxReportSummary>(QStringLiteral("Summary"), 20, 10, QStringLiteral("End"));
     },
     "1 TfrxMasterData 0,0 1\n1 TfrxMasterData 0,10 2\n1 TfrxMasterData 0,20 3\n1 TfrxReportSummary 0,30 End\n"},

    {"the page's own objects print behind the bands",
     [](Fixture &f) {
         f.memo(f.page, QStringLiteral("Stamp"), QStringLiteral("Stamp"), 50);
         f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(1);
     },
     "1 TfrxNullBand 0,0 Stamp\n"
     "1 TfrxMasterData 0,0 1\n"},

    // 150 mm paper with margins of 10: 130 x 3.77953 = 491.3389 units to
    // print on; two columns of 245.67 (the width halved, rounded up to two
    // decimals) reach 491.34, past it by 0.0011 (they were refused).
    {"two columns whose stored width rounds up past the printable width print at 0 and 245.67",
     [](Fixture &f) {
         f.page->SetPaperWidth(150);
         f.page->LeftMargin = f.page->RightMargin = 10;
         auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"));
         data->Columns = 2;
         data->ColumnWidth = 245.67;
         data->SetRowCount(3);
     },
     "1 TfrxMasterData 0,0 1\n"
     "1 TfrxMasterData 245.67,0 2\n"
     "1 TfrxMasterData 0,10 3\n"},

    // The title ends at 75, the header (15) at 90: it fits, its first
    // record (20, to 110) does not. It was left alone at the foot of page 1.
    {"KeepHeader under the title: the header that fits at the foot moves with its first record",
     [](Fixture &f) {
         f.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 75, QStringLiteral("Title"));
         f.band<TfrxHeader>(QStringLiteral("Head"), 80, 15, QStringLiteral("Head"));
         auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 100, 20, QStringLiteral("[Line]"));
         data->SetRowCount(2);
         data->KeepHeader = true;
     },
     "1 TfrxReportTitle 0,0 Title\n"
     "2 TfrxHeader 0,0 Head\n"
     "2 TfrxMasterData 0,15 1\n"
     "2 TfrxMasterData 0,35 2\n"},
    // The same under the title with KeepTogether: the first record (from
    // 10) and its nine details (to 110) move together. At the top of the
    // page a keep would leave the page empty: the record stays there and
    // its details run on.
    {"KeepTogether under the title moves the first record with its details",
     [](Fixture &f) {
         f.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 10, QStringLiteral("Title"));
         masterWithDetails(f, {9})->KeepTogether = true;
     },
     "1 TfrxReportTitle 0,0 Title\n"
     "2 TfrxMasterData 0,0 M1\n"
     "2 TfrxDetailData 0,10 D1\n2 TfrxDetailData 0,20 D2\n2 TfrxDetailData 0,30 D3\n2 TfrxDetailData 0,40 D4\n"
     "2 TfrxDetailData 0,50 D5\n2 TfrxDetailData 0,60 D6\n2 TfrxDetailData 0,70 D7\n2 TfrxDetailData 0,80 D8\n"
     "2 TfrxDetailData 0,90 D9\n"},
    {"KeepTogether at the top of the page keeps the first record where it is",
     [](Fixture &f) { masterWithDetails(f, {11})->KeepTogether = true; },
     "1 TfrxMasterData 0,0 M1\n"
     "1 TfrxDetailData 0,10 D1\n1 TfrxDetailData 0,20 D2\n1 TfrxDetailData 0,30 D3\n1 TfrxDetailData 0,40 D4\n"
     "1 TfrxDetailData 0,50 D5\n1 TfrxDetailData 0,60 D6\n1 TfrxDetailData 0,70 D7\n1 TfrxDetailData 0,80 D8\n"
     "1 TfrxDetailData 0,90 D9\n"
     "2 TfrxDetailData 0,0 D10\n2 TfrxDetailData 0,10 D11\n"},

    // The footer (40) lies at 60; its subreport's three rows of 10 take 60
    // to 90 in it. They were not printed.
    {"a subreport in the page footer prints its rows in the footer",
     [](Fixture &f) {
         f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("r[Line]"))->SetRowCount(2);
         auto *footer = f.band<TfrxPageFooter>(QStringLiteral("Foot"), 20, 40);
         f.memo(footer, QStringLiteral("FootMemo"), QStringLiteral("pf"))->SetLeft(50);
         subreportRows(f, footer, 3);
     },
     "1 TfrxMasterData 0,0 r1\n"
     "1 TfrxMasterData 0,10 r2\n"
     "1 TfrxPageFooter 0,60 pf\n"
     "1 TfrxMasterData 0,60 a1\n"
     "1 TfrxMasterData 0,70 a2\n"
     "1 TfrxMasterData 0,80 a3\n"},

    // Page 1: the title (0), the page header (10), then the title's rows
    // from 20, seven of them down to the page footer at 90; page 2: the
    // header, a8 to a10 from 10, the records from 40. Page 1 had no page
    // header, page 2 a blank strip of its height before the records.
    {"a title whose subreport runs past the page: the page header on every page, no gap",
     [](Fixture &f) { titleWithSubreport(f, 10); },
     "1 TfrxReportTitle 0,0 \n"
     "1 TfrxPageHeader 0,10 ph1\n"
     "1 TfrxMasterData 0,20 a1\n1 TfrxMasterData 0,30 a2\n1 TfrxMasterData 0,40 a3\n1 TfrxMasterData 0,50 a4\n"
     "1 TfrxMasterData 0,60 a5\n1 TfrxMasterData 0,70 a6\n1 TfrxMasterData 0,80 a7\n"
     "1 TfrxPageFooter 0,90 pf1\n"
     "2 TfrxPageHeader 0,0 ph2\n"
     "2 TfrxMasterData 0,10 a8\n2 TfrxMasterData 0,20 a9\n2 TfrxMasterData 0,30 a10\n"
     "2 TfrxMasterData 0,40 r1\n2 TfrxMasterData 0,50 r2\n"
     "2 TfrxPageFooter 0,90 pf2\n"},
    // The title with its rows, then the page header: the rows from the
    // subreport's place at the title's top (0, 10, 20), the header below
    // them at 30, the records from 40. The header came between the title
    // and its rows.
    {"a title whose subreport fits: its rows, then the page header",
     [](Fixture &f) { titleWithSubreport(f, 3); },
     "1 TfrxReportTitle 0,0 \n"
     "1 TfrxMasterData 0,0 a1\n1 TfrxMasterData 0,10 a2\n1 TfrxMasterData 0,20 a3\n"
     "1 TfrxPageHeader 0,30 ph1\n"
     "1 TfrxMasterData 0,40 r1\n1 TfrxMasterData 0,50 r2\n"
     "1 TfrxPageFooter 0,90 pf1\n"},
    // Eight rows in place end at 80, and the header after them would end at
    // 90, the footer's top; but the rows go down by 20 (the header's 10 and
    // the title's 10 they lie in) once a row breaks the page, and only 70
    // of room holds them then: a8 breaks, and page 1 gets the header under
    // the title with a1 to a7 below it.
    {"a title whose subreport fills the page but for the header: the header on every page",
     [](Fixture &f) { titleWithSubreport(f, 8); },
     "1 TfrxReportTitle 0,0 \n"
     "1 TfrxPageHeader 0,10 ph1\n"
     "1 TfrxMasterData 0,20 a1\n1 TfrxMasterData 0,30 a2\n1 TfrxMasterData 0,40 a3\n1 TfrxMasterData 0,50 a4\n"
     "1 TfrxMasterData 0,60 a5\n1 TfrxMasterData 0,70 a6\n1 TfrxMasterData 0,80 a7\n"
     "1 TfrxPageFooter 0,90 pf1\n"
     "2 TfrxPageHeader 0,0 ph2\n"
     "2 TfrxMasterData 0,10 a8\n"
     "2 TfrxMasterData 0,20 r1\n2 TfrxMasterData 0,30 r2\n"
     "2 TfrxPageFooter 0,90 pf2\n"},

    // A subreport at 50 prints groups kept together: x at 0 to 30, y begun
    // at 40, its fifth record at 90 and the sixth at 100, which does not
    // fit: y's block goes to page 2, still at 50 (it went to the page's left
    // edge, under the holder's own texts, and its last record stayed at 50).
    {"a block kept together in a subreport moves to the next page at its place across",
     [](Fixture &f) {
         f.band<TfrxMasterData>(QStringLiteral("Holder"), 0, 10)->SetRowCount(1);
         auto *two = new TfrxReportPage(&f.report);
         two->SetName(QStringLiteral("Page2"));
         auto *group = f.band<TfrxGroupHeader>(QStringLiteral("G"), 0, 10, QStringLiteral("[Items.\"A\"]"), two);
         group->Condition = QStringLiteral("Items.\"A\"");
         group->KeepTogether = true;
         f.band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10, QStringLiteral("[Items.\"N\"]"), two)
             ->SetDataSet(f.rows(QStringLiteral("Items"), 9,
                                 table({"x", "x", "x", "y", "y", "y", "y", "y", "y"}, {1, 2, 3, 4, 5, 6, 7, 8, 9})));
         auto *sub = new TfrxSubreport(f.report.FindObject(QStringLiteral("Holder")));
         sub->SetName(QStringLiteral("Sub"));
         sub->SetBounds(50, 0, 50, 10);
         sub->SetLinkedPage(two);
     },
     "1 TfrxMasterData 0,0 \n"
     "1 TfrxGroupHeader 50,0 x\n"
     "1 TfrxMasterData 50,10 1\n1 TfrxMasterData 50,20 2\n1 TfrxMasterData 50,30 3\n"
     "2 TfrxGroupHeader 50,0 y\n"
     "2 TfrxMasterData 50,10 4\n2 TfrxMasterData 50,20 5\n2 TfrxMasterData 50,30 6\n2 TfrxMasterData 50,40 7\n"
     "2 TfrxMasterData 50,50 8\n2 TfrxMasterData 50,60 9\n"},

    // 10 mm margins on each side: the paper reaches 37.7953 left and right
    // of the printable area. Past the paper's edge an object prints cut.
    {"objects in the margin and partly on the paper print",
     [](Fixture &f) {
         f.page->SetPaperWidth(100 / fr01cm + 20);
         f.page->LeftMargin = f.page->RightMargin = 10;
         auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"));
         data->SetRowCount(1);
         f.memo(data, QStringLiteral("Left"), QStringLiteral("left"))->SetBounds(-37.79, 0, 37.79, 10);
         f.memo(data, QStringLiteral("Right"), QStringLiteral("right"))->SetBounds(100, 0, 37.79, 10);
         f.memo(data, QStringLiteral("Over"), QStringLiteral("over"))->SetBounds(120, 0, 30, 10);
     },
     "1 TfrxMasterData 0,0 1|left|right|over\n"},
};

TEST(Engine, Scenarios)
{
    for (const Scenario &s : kScenarios) {
        SCOPED_TRACE(s.name);
        Fixture f;
        s.make(f);
        EXPECT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
        EXPECT_EQ(f.dump(), s.dump);
        // Nothing of a run stays for the next.
        EXPECT_TRUE(f.build());
        EXPECT_EQ(f.dump(), s.dump);
    }
}

// ---------------------------------------------------------------- cross tables

// A cross table: customers down the page in two regions, months across it in
// two groups (months 1-2, then 3-5), each cell K x ID. Every cell holds the
// total of its row band and its column: a row's group footer column the
// months of the group, its last column all months, a region's footer row
// the region's customers, the footer's row all of them, its last cell (the
// corner) the whole. The page header shows a cell per month, the column
// footer and the page footer the page's totals per month.
TEST(Engine, CrossTableCellsTotalTheirRowAndColumn)
{
    Fixture f;
    f.page->SetPaperWidth(400 / fr01cm);
    f.page->SetPaperHeight(200 / fr01cm);
    const std::vector<double> k{1, 2, 0.5, 4, 10};
    // The totals of a row's month cells also read the months at their end
    // (after the last column), where there is no K.
    TfrxUserDataSet *months = f.rows(QStringLiteral("Mon"), 5, [k](const QString &field, int record) {
        if (field != QLatin1String("K"))
            return Variant(record + 1);
        return record < static_cast<int>(k.size()) ? Variant(k[static_cast<size_t>(record)]) : Variant::null();
    });
    TfrxUserDataSet *customers = f.rows(QStringLiteral("Cu"), 4, [](const QString &field, int record) {
        const char *names[] = {"Ant", "Bee", "Cat", "Dog"};
        if (field == QLatin1String("NAME"))
            return Variant(QString::fromLatin1(names[record]));
        if (field == QLatin1String("REGION"))
            return Variant(QString::fromLatin1(record < 2 ? "East" : "West"));
        return Variant(record + 1);
    });
    // The columns: titles 0-40, the month group's header 40-50, the months
    // 50-80, the group's footer 80-110, the footer 110-140.
    auto across = [&](auto *b, const QString &name, double left, double width) {
        b->SetName(name);
        b->Vertical = true;
        b->SetBounds(left, 0, width, 200);
        return b;
    };
    across(new TfrxHeader(f.page), QStringLiteral("VHead"), 0, 40);
    across(new TfrxGroupHeader(f.page), QStringLiteral("VGroup"), 40, 10)->Condition = QStringLiteral("<Mon.\"M\"> > 2");
    across(new TfrxMasterData(f.page), QStringLiteral("VData"), 50, 30)->SetDataSet(months);
    across(new TfrxGroupFooter(f.page), QStringLiteral("VGroupEnd"), 80, 30);
    across(new TfrxFooter(f.page), QStringLiteral("VFoot"), 110, 30);
    const QString sum = QStringLiteral("[SUM(<Mon.\"K\"> * <Cu.\"ID\">)]");
    // A row band with a cell in each of the given columns (title, month,
    // month group's footer, footer; an empty text: none).
    auto row = [&](auto *b, const QString &name, double top, const QStringList &cells) {
        b->SetName(name);
        b->SetBounds(0, top, 400, 10);
        const double lefts[] = {0, 50, 80, 110}, widths[] = {40, 30, 30, 30};
        for (int i = 0; i < cells.size(); ++i)
            if (!cells[i].isEmpty())
                f.memo(b, name + QString::number(i), cells[i])->SetBounds(lefts[i], 0, widths[i], 10);
        return b;
    };
    row(new TfrxPageHeader(f.page), QStringLiteral("PHead"), 0, {QStringLiteral("Region"), QStringLiteral("m[Mon.\"M\"]"), QStringLiteral("sub"), QStringLiteral("all")});
    row(new TfrxGroupHeader(f.page), QStringLiteral("Group"), 20, {QStringLiteral("[Cu.\"REGION\"]")})->Condition =
        QStringLiteral("Cu.\"REGION\"");
    row(new TfrxMasterData(f.page), QStringLiteral("Data"), 40,
        {QStringLiteral("[Cu.\"NAME\"]"), QStringLiteral("[<Mon.\"K\"> * <Cu.\"ID\">]"), sum, sum})
        ->SetDataSet(customers);
    row(new TfrxGroupFooter(f.page), QStringLiteral("GroupEnd"), 60, {QStringLiteral("g[COUNT(Data)]"), sum, sum, sum});
    row(new TfrxFooter(f.page), QStringLiteral("Foot"), 80, {QStringLiteral("f[COUNT(Data)]"), sum, sum, sum});
    row(new TfrxColumnFooter(f.page), QStringLiteral("ColFoot"), 100, {QStringLiteral("c[COUNT(Data)]"), sum, QString(), sum});
    row(new TfrxPageFooter(f.page), QStringLiteral("PFoot"), 120, {QStringLiteral("p[COUNT(Data)]"), sum, QString(), sum});

    ASSERT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
    EXPECT_EQ(f.dump(), "1 TfrxPageHeader 0,0 Region|m1|m2|sub|m3|m4|m5|sub|all\n"
                        "1 TfrxGroupHeader 0,10 East\n"
                        "1 TfrxMasterData 0,20 Ant|1|2|3|0,5|4|10|14,5|17,5\n"
                        "1 TfrxMasterData 0,30 Bee|2|4|6|1|8|20|29|35\n"
                        "1 TfrxGroupFooter 0,40 g2|3|6|9|1,5|12|30|43,5|52,5\n"
                        "1 TfrxGroupHeader 0,50 West\n"
                        "1 TfrxMasterData 0,60 Cat|3|6|9|1,5|12|30|43,5|52,5\n"
                        "1 TfrxMasterData 0,70 Dog|4|8|12|2|16|40|58|70\n"
                        "1 TfrxGroupFooter 0,80 g2|7|14|21|3,5|28|70|101,5|122,5\n"
                        "1 TfrxFooter 0,90 f4|10|20|30|5|40|100|145|175\n"
                        "1 TfrxColumnFooter 0,100 c4|10|20|5|40|100|175\n"
                        "1 TfrxPageFooter 0,190 p4|10|20|5|40|100|175\n");
}

// A cross table wider than the page goes on in parts on the next page; the
// page header and footer of each page show that page's columns (they
// opened pages of their own without end), and the pages of the parts are
// finished with the page their rows are on: their footers count every row
// (they were finished under the first row and counted one).
TEST(Engine, CrossTableWiderThanThePageShowsEachPagesColumnsInItsHeaderAndFooter)
{
    Fixture f;
    f.band<TfrxPageHeader>(QStringLiteral("PHead"), 0, 10);
    f.memo(f.page->FindObject(QStringLiteral("PHead")), QStringLiteral("HCell"), QStringLiteral("h[Page#]"))
        ->SetBounds(40, 0, 30, 10);
    auto *rows = f.band<TfrxMasterData>(QStringLiteral("Rows"), 20, 10, QStringLiteral("r[Line]"));
    rows->SetRowCount(2);
    rows->Objects()[0]->SetWidth(30);
    f.memo(rows, QStringLiteral("Cell"), QStringLiteral("[Line]"))->SetBounds(40, 0, 30, 10);
    f.band<TfrxPageFooter>(QStringLiteral("PFoot"), 40, 10);
    f.memo(f.page->FindObject(QStringLiteral("PFoot")), QStringLiteral("FCell"),
           QStringLiteral("p[Page#]/[COUNT(Rows)]"))
        ->SetBounds(40, 0, 30, 10);
    auto *cols = new TfrxMasterData(f.page);
    cols->SetName(QStringLiteral("Cols"));
    cols->Vertical = true;
    cols->SetBounds(40, 0, 30, 100);
    cols->SetRowCount(5);
    // The page's own object, on every sheet the parts open too.
    f.memo(f.page, QStringLiteral("Sheet"), QStringLiteral("s[Page#]/[COUNT(Rows)]"), 60)->SetWidth(30);

    ASSERT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
    // The columns begin where the band running across lies, at 40, beside
    // the rows' titles (0 to 30): two columns of 30 fit the 100 of the page
    // (40 to 100), the next two go to page 2 and the fifth to page 3, each
    // page's from 40 again, beside the rows' titles again (pages 2 and 3
    // had none: no row said which it was).
    EXPECT_EQ(f.dump(), "1 TfrxNullBand 0,0 s1/2\n"
                        "1 TfrxPageHeader 0,0 h1|h1\n"
                        "1 TfrxMasterData 0,10 r1|1|2\n"
                        "1 TfrxMasterData 0,20 r2|1|2\n"
                        "1 TfrxPageFooter 0,90 p1/2|p1/2\n"
                        "2 TfrxNullBand 0,0 s2/2\n"
                        "2 TfrxPageHeader 0,0 h2|h2\n"
                        "2 TfrxMasterData 0,10 r1|3|4\n"
                        "2 TfrxMasterData 0,20 r2|3|4\n"
                        "2 TfrxPageFooter 0,90 p2/2|p2/2\n"
                        "3 TfrxNullBand 0,0 s3/2\n"
                        "3 TfrxPageHeader 0,0 h3\n"
                        "3 TfrxMasterData 0,10 r1|5\n"
                        "3 TfrxMasterData 0,20 r2|5\n"
                        "3 TfrxPageFooter 0,90 p3/2\n");
}

// A grouped cross table two pages wide: the group's header row ("Округ
// West") and its footer row, which have no cells, print on both pages at
// their places, as the rows' titles do. They printed on page 1 only and
// left a blank strip on page 2 where the rows' titles were repeated.
TEST(Engine, GroupedCrossTableWiderThanThePageRepeatsItsGroupRows)
{
    Fixture f;
    auto *group = f.band<TfrxGroupHeader>(QStringLiteral("G"), 0, 10, QStringLiteral("Округ [Items.\"A\"]"));
    group->Condition = QStringLiteral("Items.\"A\"");
    group->Objects()[0]->SetWidth(100);
    auto *rows = f.band<TfrxMasterData>(QStringLiteral("Rows"), 20, 10, QStringLiteral("r[Line]"));
    rows->SetDataSet(f.rows(QStringLiteral("Items"), 3, table({"West", "West", "East"}, {1, 2, 3})));
    rows->Objects()[0]->SetWidth(30);
    f.memo(rows, QStringLiteral("Cell"), QStringLiteral("[Line]"))->SetBounds(40, 0, 30, 10);
    f.band<TfrxGroupFooter>(QStringLiteral("GF"), 40, 10, QStringLiteral("итого"))->Objects()[0]->SetWidth(30);
    auto *cols = new TfrxMasterData(f.page);
    cols->SetName(QStringLiteral("Cols"));
    cols->Vertical = true;
    cols->SetBounds(40, 0, 30, 100);
    cols->SetRowCount(3);

    ASSERT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
    // Two cells of 30 fit beside the titles (40 to 100); the third goes to
    // page 2.
    EXPECT_EQ(f.dump(), "1 TfrxGroupHeader 0,0 Округ West\n"
                        "1 TfrxMasterData 0,10 r1|1|2\n"
                        "1 TfrxMasterData 0,20 r2|1|2\n"
                        "1 TfrxGroupFooter 0,30 итого\n"
                        "1 TfrxGroupHeader 0,40 Округ East\n"
                        "1 TfrxMasterData 0,50 r1|1|2\n"
                        "1 TfrxGroupFooter 0,60 итого\n"
                        "2 TfrxMasterData 0,10 r1|3\n"
                        "2 TfrxMasterData 0,20 r2|3\n"
                        "2 TfrxMasterData 0,50 r1|3\n"
                        "2 TfrxGroupHeader 0,0 Округ West\n"
                        "2 TfrxGroupFooter 0,30 итого\n"
                        "2 TfrxGroupHeader 0,40 Округ East\n"
                        "2 TfrxGroupFooter 0,60 итого\n");
}

// The cells of bands running across begin where the first of them lies:
// beside row titles kept in the horizontal bands as beside titles in a
// header band running across, and on every page of a table wider than the
// page. "text@left" per object of each printed band, by page, the lefts
// worked out by hand; the template is as before after the build.
TEST(Engine, CrossTableCellsBeginAtTheFirstBandRunningAcross)
{
    struct Case {
        const char *name;
        // The titles' band running across (0 to 40, reprinted on each page),
        // or none: the titles stay in the rows.
        bool titlesAcross;
        double cellsLeft;
        int columns;
        const char *layout;
        double cellWidth = 20;
        double titleWidth = 40;
        // The width of the band running across (0: the cell's).
        double colsWidth = 0;
    };
    const Case cases[] = {
        {"titles in the rows, the cells beside them", false, 40, 3,
         "1: T1@0 1@40 2@60 3@80 | T2@0 1@40 2@60 3@80"},
        {"titles in a header band running across", true, 40, 3, "1: T1@0 1@40 2@60 3@80 | T2@0 1@40 2@60 3@80"},
        {"a table indented from the margin", false, 70, 1, "1: T1@0 1@70 | T2@0 1@70"},
        // 40 + 3 x 20 fills the 100 of the page; the fourth and fifth
        // columns go on on page 2, from 40 again, beside the rows' titles
        // (page 2 had none).
        {"a table wider than the page", false, 40, 5,
         "1: T1@0 1@40 2@60 3@80 | T2@0 1@40 2@60 3@80\n2: T1@0 4@40 5@60 | T2@0 4@40 5@60"},
        // The titles' band shown again on page 2 gives each row its own
        // line number, as on page 1 (each showed 4, the column's).
        {"a table wider than the page, titles in a header band running across", true, 40, 5,
         "1: T1@0 1@40 2@60 3@80 | T2@0 1@40 2@60 3@80\n2: T1@0 4@40 5@60 | T2@0 4@40 5@60"},
        // 40 + 3 x 20.01 = 100.03: past the page by a rounding of the stored
        // width, which no printer shows; the third column stays on page 1.
        {"cells wider by a rounding", false, 40, 3,
         "1: T1@0 1@40 2@60.01 3@80.02 | T2@0 1@40 2@60.01 3@80.02", 20.01},
        // A title reaching 0.04 into the first cell, a rounding: it builds,
        // as a band 0.04 past the page's edge does (it stopped the build).
        {"a title reaching a rounding into the first cell", false, 40, 3,
         "1: T1@0 1@40 2@60 3@80 | T2@0 1@40 2@60 3@80", 20, 40.04},
        // A cell 0.04 wider than its band running across is still its cell
        // (it stayed in the row, under the cells).
        {"a cell wider than its band by a rounding", false, 40, 3,
         "1: T1@0 1@40 2@60 3@80 | T2@0 1@40 2@60 3@80", 20.04, 40, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto *rows = f.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 10);
        rows->SetRowCount(2);
        f.memo(rows, QStringLiteral("Title"), QStringLiteral("T[Line]"))->SetBounds(0, 0, c.titleWidth, 10);
        f.memo(rows, QStringLiteral("Cell"), QStringLiteral("[Cols.\"N\"]"))->SetBounds(c.cellsLeft, 0, c.cellWidth, 10);
        if (c.titlesAcross) {
            auto *titles = new TfrxHeader(f.page);
            titles->SetName(QStringLiteral("Titles"));
            titles->Vertical = true;
            titles->ReprintOnNewPage = true;
            titles->SetBounds(0, 0, 40, 100);
        }
        auto *cols = new TfrxMasterData(f.page);
        cols->SetName(QStringLiteral("Cols"));
        cols->Vertical = true;
        cols->SetBounds(c.cellsLeft, 0, c.colsWidth > 0 ? c.colsWidth : c.cellWidth, 100);
        cols->SetDataSet(f.rows(QStringLiteral("Cols"), c.columns));
        ASSERT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();

        const auto layout = [&f] {
            QStringList pages;
            TfrxCustomPreviewPages *prepared = f.report.PreviewPages();
            for (int i = 0; i < prepared->PageCount(); ++i) {
                QStringList bands;
                for (TfrxComponent *band : prepared->GetPage(i)->Objects()) {
                    QStringList objects;
                    for (TfrxComponent *o : band->Objects())
                        if (auto *m = dynamic_cast<TfrxCustomMemoView *>(o))
                            objects << m->Text().trimmed() + u'@' + QString::number(o->Left());
                    bands << objects.join(u' ');
                }
                pages << QString::number(i + 1) + QStringLiteral(": ") + bands.join(QStringLiteral(" | "));
            }
            return pages.join(u'\n').toStdString();
        };
        EXPECT_EQ(layout(), c.layout);
        // The band running across and the cell it held are where the
        // template has them: a second build lays the same. A build reads the
        // template back, so the objects are found anew by name.
        TfrxComponent *builtCols = f.report.FindObject(QStringLiteral("Cols"));
        TfrxComponent *cell = f.report.FindObject(QStringLiteral("Cell"));
        ASSERT_TRUE(builtCols && cell && cell->Parent());
        EXPECT_EQ(builtCols->Left(), c.cellsLeft);
        EXPECT_EQ(cell->Parent()->Name(), QStringLiteral("Rows"));
        EXPECT_EQ(cell->Left(), c.cellsLeft);
        ASSERT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
        EXPECT_EQ(layout(), c.layout);
    }
}

// A text the cells would print over (one beside the bands running across,
// within the row's reach) stops the build, named; it printed under the
// cells without a word.
TEST(Engine, CrossTableCellsOverATextOfTheRowAreRefused)
{
    Fixture f;
    auto *rows = f.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 10);
    rows->SetRowCount(1);
    f.memo(rows, QStringLiteral("Title"), QStringLiteral("T"))->SetBounds(0, 0, 40, 10);
    f.memo(rows, QStringLiteral("Cell"), QStringLiteral("[Cols.\"N\"]"))->SetBounds(40, 0, 20, 10);
    f.memo(rows, QStringLiteral("Note"), QStringLiteral("note"))->SetBounds(70, 0, 30, 10);
    auto *cols = new TfrxMasterData(f.page);
    cols->SetName(QStringLiteral("Cols"));
    cols->Vertical = true;
    cols->SetBounds(40, 0, 20, 100);
    cols->SetDataSet(f.rows(QStringLiteral("Cols"), 2));
    EXPECT_FALSE(f.build());
    EXPECT_EQ(f.report.Errors(),
              QStringList{QStringLiteral("Бенд Rows: його об'єкт Note друкувався б під клітинкою Cell бенда Cols, що йде "
                                         "поперек сторінки, і тексти лягли б один на один: перенесіть об'єкт лівіше від "
                                         "бендів, що йдуть поперек, або в один із них")});
    // One column leaves the note free: it prints.
    f.sets.back()->RangeEndCount = 1;
    EXPECT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
    EXPECT_EQ(f.dump(), "1 TfrxMasterData 0,0 T|note|1\n");
}

// ---------------------------------------------------------------- page objects, totals, page numbers

// Objects on the page itself print on every sheet the page gives, behind
// the sheet's bands, and their totals are the sheet's, as a page footer's
// are. They printed on the first sheet only, and a total there printed
// empty ("Итого:  шт."). The pages are worked out by hand: 100 units of
// paper, bands of 10 or 30.
TEST(Engine, ObjectsOnThePageItselfPrintOnEverySheetWithTheSheetsTotals)
{
    const Scenario cases[] = {
        // Five goods of 10, 25, 40, 12 and 30: the stamp on the page says
        // what the footer says.
        {"a delivery note's stamp on the page totals its goods",
         [](Fixture &f) {
             auto *goods = f.band<TfrxMasterData>(QStringLiteral("Goods"), 0, 10, QStringLiteral("[Line]"));
             goods->SetDataSet(f.rows(QStringLiteral("G"), 5, table({"x"}, {10, 25, 40, 12, 30})));
             f.memo(f.page, QStringLiteral("Stamp"), QStringLiteral("Итого: [SUM(<G.\"QTY\">, Goods)] шт."), 80)
                 ->SetWidth(100);
             f.memo(f.page, QStringLiteral("Others"),
                    QStringLiteral("[COUNT(Goods)] [AVG(<G.\"QTY\">)] [MIN(<G.\"QTY\">)] [MAX(<G.\"QTY\">)]"), 90);
             f.band<TfrxFooter>(QStringLiteral("Foot"), 20, 10, QStringLiteral("[SUM(<G.\"QTY\">)]"));
         },
         "1 TfrxNullBand 0,0 Итого: 117 шт.|5 23,4 10 40\n"
         "1 TfrxMasterData 0,0 1\n1 TfrxMasterData 0,10 2\n1 TfrxMasterData 0,20 3\n"
         "1 TfrxMasterData 0,30 4\n1 TfrxMasterData 0,40 5\n"
         "1 TfrxFooter 0,50 117\n"},
        // Seven rows of 30: three a sheet. Each sheet numbers and totals
        // its own rows (1 to 7).
        {"a register of three sheets: the sheet number and the sheet's total on each",
         [](Fixture &f) {
             f.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 30, QStringLiteral("[Items.\"N\"]"))
                 ->SetDataSet(f.rows(QStringLiteral("Items"), 7));
             f.memo(f.page, QStringLiteral("Sheet"), QStringLiteral("л. [Page#] из [TotalPages#]: [SUM(<Items.\"N\">)]"));
         },
         "1 TfrxNullBand 0,0 л. 1 из [TotalPages#]: 6\n"
         "1 TfrxMasterData 0,0 1\n1 TfrxMasterData 0,30 2\n1 TfrxMasterData 0,60 3\n"
         "2 TfrxNullBand 0,0 л. 2 из [TotalPages#]: 15\n"
         "2 TfrxMasterData 0,0 4\n2 TfrxMasterData 0,30 5\n2 TfrxMasterData 0,60 6\n"
         "3 TfrxNullBand 0,0 л. 3 из [TotalPages#]: 7\n"
         "3 TfrxMasterData 0,0 7\n"},
        // A receipt per payer, each of four lines (two sheets): the form's
        // fields and sum on every sheet of every payer.
        {"receipts of a page's data set: the form on every sheet of every record",
         [](Fixture &f) {
             f.page->SetDataSet(f.rows(QStringLiteral("Payers"), 2, table({"Ann", "Bob"}, {0})));
             f.band<TfrxMasterData>(QStringLiteral("Lines"), 0, 30, QStringLiteral("[Items.\"N\"]"))
                 ->SetDataSet(f.rows(QStringLiteral("Items"), 4));
             f.memo(f.page, QStringLiteral("Form"), QStringLiteral("[Payers.\"A\"] [Page#]: [SUM(<Items.\"N\">)]"));
         },
         "1 TfrxNullBand 0,0 Ann 1: 6\n"
         "1 TfrxMasterData 0,0 1\n1 TfrxMasterData 0,30 2\n1 TfrxMasterData 0,60 3\n"
         "2 TfrxNullBand 0,0 Ann 2: 4\n"
         "2 TfrxMasterData 0,0 4\n"
         "3 TfrxNullBand 0,0 Bob 3: 6\n"
         "3 TfrxMasterData 0,0 1\n3 TfrxMasterData 0,30 2\n3 TfrxMasterData 0,60 3\n"
         "4 TfrxNullBand 0,0 Bob 4: 4\n"
         "4 TfrxMasterData 0,0 4\n"},
        // Group x (rows 1-5) fills page 1 to 60; group y is kept together
        // and its last row does not fit above the footer: y moves whole. Its
        // rows count on page 2, for the page's objects as for its footer,
        // and its first row begins that sheet.
        {"a group kept together that moves counts on and begins the next sheet, as the page footer counts it",
         [](Fixture &f) {
             auto *group = f.band<TfrxGroupHeader>(QStringLiteral("G"), 0, 10, QStringLiteral("[Items.\"A\"]"));
             group->Condition = QStringLiteral("Items.\"A\"");
             group->KeepTogether = true;
             f.band<TfrxMasterData>(QStringLiteral("Data"), 10, 10, QStringLiteral("[Items.\"N\"]"))
                 ->SetDataSet(f.rows(QStringLiteral("Items"), 8,
                                     table({"x", "x", "x", "x", "x", "y", "y", "y"}, {1, 2, 3, 4, 5, 6, 7, 8})));
             f.band<TfrxPageFooter>(QStringLiteral("PF"), 90, 10, QStringLiteral("[SUM(<Items.\"N\">)]"));
             f.memo(f.page, QStringLiteral("Stamp"), QStringLiteral("[Items.\"A\"][Items.\"N\"] [Line#]: [SUM(<Items.\"N\">)]"));
         },
         "1 TfrxNullBand 0,0 x1 1: 15\n"
         "1 TfrxGroupHeader 0,0 x\n"
         "1 TfrxMasterData 0,10 1\n1 TfrxMasterData 0,20 2\n1 TfrxMasterData 0,30 3\n"
         "1 TfrxMasterData 0,40 4\n1 TfrxMasterData 0,50 5\n"
         "1 TfrxPageFooter 0,90 15\n"
         "2 TfrxNullBand 0,0 y6 6: 21\n"
         "2 TfrxGroupHeader 0,0 y\n"
         "2 TfrxMasterData 0,10 6\n2 TfrxMasterData 0,20 7\n2 TfrxMasterData 0,30 8\n"
         "2 TfrxPageFooter 0,90 21\n"},
        // The subreport lies 20 into the title: its page's own object and
        // its rows begin there, once.
        {"a subreport's page: its own objects print once where the subreport begins",
         [](Fixture &f) {
             auto *sub = subreportRows(f, f.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 10), 2);
             sub->SetLeft(20);
             f.memo(sub->LinkedPage(), QStringLiteral("Caption"), QStringLiteral("sp[Page#]"));
         },
         "1 TfrxReportTitle 0,0 \n"
         "1 TfrxNullBand 20,0 sp1\n"
         "1 TfrxMasterData 20,0 a1\n"
         "1 TfrxMasterData 20,10 a2\n"},
    };
    expectBuilt(cases);
}

// What stands on the sheet itself (the page's own objects, the overlay)
// prints once the sheet is done, for its totals, and shows the records the
// sheet began with, as the page header shows them: the first record of each
// data set printed on it, with its "Line#". It showed the record the sheet
// ended on (the last one, or the first of the next sheet). Rows of 30:
// three a sheet.
TEST(Engine, TheSheetsOwnObjectsShowTheRecordsItBeganWith)
{
    const Scenario cases[] = {
        {"a register of two sheets: the stamp and the overlay name each sheet's first row",
         [](Fixture &f) {
             f.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 30, QStringLiteral("[Items.\"A\"]"))
                 ->SetDataSet(f.rows(QStringLiteral("Items"), 5, table({"a", "b", "c", "d", "e"}, {0})));
             f.memo(f.page, QStringLiteral("Stamp"), QStringLiteral("с [Items.\"A\"] [Line#]"), 90);
             f.band<TfrxOverlay>(QStringLiteral("Over"), 0, 100, QStringLiteral("о [Items.\"A\"] [Page#]"));
         },
         "1 TfrxNullBand 0,0 с a 1\n1 TfrxOverlay 0,0 о a 1\n"
         "1 TfrxMasterData 0,0 a\n1 TfrxMasterData 0,30 b\n1 TfrxMasterData 0,60 c\n"
         "2 TfrxNullBand 0,0 с d 4\n2 TfrxOverlay 0,0 о d 2\n"
         "2 TfrxMasterData 0,0 d\n2 TfrxMasterData 0,30 e\n"},
        // The overlay on top prints last, over the rows, with the same
        // records.
        {"an overlay on top",
         [](Fixture &f) {
             f.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 30, QStringLiteral("[Items.\"A\"]"))
                 ->SetDataSet(f.rows(QStringLiteral("Items"), 4, table({"a", "b", "c", "d"}, {0})));
             f.band<TfrxOverlay>(QStringLiteral("Over"), 0, 100, QStringLiteral("[Items.\"A\"] [COUNT(Rows)]"))
                 ->PrintOnTop = true;
         },
         "1 TfrxMasterData 0,0 a\n1 TfrxMasterData 0,30 b\n1 TfrxMasterData 0,60 c\n1 TfrxOverlay 0,0 a 3\n"
         "2 TfrxMasterData 0,0 d\n2 TfrxOverlay 0,0 d 1\n"},
        // Rows of 30 with five cells of 20 beside a title of 40: three
        // columns on one sheet, two on the next, each sheet's rows on both.
        // The sheets of the second part showed the sheet's second row, and
        // every sheet's "Line#" the count of the columns ("5" for row 1).
        {"a table wider than the page: each part's sheet names the rows it shows",
         [](Fixture &f) {
             auto *rows = f.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 30);
             rows->SetDataSet(f.rows(QStringLiteral("Items"), 4, table({"a", "b", "c", "d"}, {0})));
             f.memo(rows, QStringLiteral("Title"), QStringLiteral("[Items.\"A\"]"))->SetBounds(0, 0, 40, 10);
             f.memo(rows, QStringLiteral("Cell"), QStringLiteral("[Cols.\"N\"]"))->SetBounds(40, 0, 20, 10);
             auto *cols = new TfrxMasterData(f.page);
             cols->SetName(QStringLiteral("Cols"));
             cols->Vertical = true;
             cols->SetBounds(40, 0, 20, 100);
             cols->SetDataSet(f.rows(QStringLiteral("Cols"), 5));
             f.memo(f.page, QStringLiteral("Stamp"), QStringLiteral("с [Items.\"A\"] [Page#] [Line#]"), 90);
         },
         "1 TfrxNullBand 0,0 с a 1 1\n"
         "1 TfrxMasterData 0,0 a|1|2|3\n1 TfrxMasterData 0,30 b|1|2|3\n1 TfrxMasterData 0,60 c|1|2|3\n"
         "2 TfrxNullBand 0,0 с a 2 1\n"
         "2 TfrxMasterData 0,0 a|4|5\n2 TfrxMasterData 0,30 b|4|5\n2 TfrxMasterData 0,60 c|4|5\n"
         "3 TfrxNullBand 0,0 с d 3 4\n3 TfrxMasterData 0,0 d|1|2|3\n"
         "4 TfrxNullBand 0,0 с d 4 4\n4 TfrxMasterData 0,0 d|4|5\n"},
    };
    expectBuilt(cases);
}

// A record counts for the sheet it is placed on before its after-print
// procedure runs: one that starts a new page every second record
// (Engine.NewPage, a usual way to lay out N rows a sheet) moved each
// sheet's last record into the next sheet's totals. The totals are worked
// out by hand: 10, 20 | 30, 40 | 50.
TEST(Engine, TotalsOfASheetAScriptBreaksAreItsRows)
{
    Fixture f;
    f.report.ScriptText()->SetText(
        QStringLiteral("procedure RowAfter(Sender: TfrxComponent);\r\n"
                       "begin\r\n  if (<Line> mod 2 = 0) and (<Line> < 5) then Engine.NewPage;\r\nend;\r\n"
                       "begin\r\nend."));
    auto *rows = f.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 10, QStringLiteral("[Items.\"N\"]"));
    rows->SetDataSet(f.rows(QStringLiteral("Items"), 5, table({"a"}, {10, 20, 30, 40, 50})));
    rows->OnAfterPrint = QStringLiteral("RowAfter");
    f.band<TfrxPageFooter>(QStringLiteral("PF"), 90, 10, QStringLiteral("[COUNT(Rows)] [SUM(<Items.\"N\">)]"));
    f.memo(f.page, QStringLiteral("Stamp"), QStringLiteral("[COUNT(Rows)] [SUM(<Items.\"N\">)]"), 80);
    ASSERT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
    EXPECT_EQ(f.dump(), "1 TfrxNullBand 0,0 2 30\n1 TfrxMasterData 0,0 10\n1 TfrxMasterData 0,10 20\n"
                        "1 TfrxPageFooter 0,90 2 30\n"
                        "2 TfrxNullBand 0,0 2 70\n2 TfrxMasterData 0,0 30\n2 TfrxMasterData 0,10 40\n"
                        "2 TfrxPageFooter 0,90 2 70\n"
                        "3 TfrxNullBand 0,0 1 50\n3 TfrxMasterData 0,0 50\n3 TfrxPageFooter 0,90 1 50\n");
}

// A running total (flag 2) is the sum of the records printed so far
// wherever it stands: a page header's carry-over from the sheets before, a
// data band's cumulative column. Both were refused. Rows of 20 (1 to 7)
// over a page footer of 10: four on sheet 1.
TEST(Engine, RunningTotalsAreTheRecordsPrintedSoFarWhereverTheyStand)
{
    const Scenario cases[] = {
        {"a carry-over in the page header and a cumulative column",
         [](Fixture &f) {
             auto *header = f.band<TfrxPageHeader>(QStringLiteral("PH"), 0, 10,
                                                   QStringLiteral("с [SUM(<Items.\"N\">, Rows, 2)]"));
             header->PrintOnFirstPage = false;
             f.band<TfrxMasterData>(QStringLiteral("Rows"), 20, 20,
                                    QStringLiteral("[Items.\"N\"] [SUM(<Items.\"N\">, Rows, 2)]"))
                 ->SetDataSet(f.rows(QStringLiteral("Items"), 7));
             f.band<TfrxPageFooter>(QStringLiteral("PF"), 90, 10,
                                    QStringLiteral("[SUM(<Items.\"N\">)] [SUM(<Items.\"N\">, Rows, 2)]"));
         },
         "1 TfrxMasterData 0,0 1 1\n1 TfrxMasterData 0,20 2 3\n1 TfrxMasterData 0,40 3 6\n"
         "1 TfrxMasterData 0,60 4 10\n1 TfrxPageFooter 0,90 10 10\n"
         "2 TfrxPageHeader 0,0 с 10\n"
         "2 TfrxMasterData 0,10 5 15\n2 TfrxMasterData 0,30 6 21\n2 TfrxMasterData 0,50 7 28\n"
         "2 TfrxPageFooter 0,90 18 28\n"},
        // Rows of 10 under group headers of 10; group y is kept together and
        // moves: the carry-over on sheet 2 is sheet 1's rows only.
        {"a carry-over leaves out the records a kept block takes to the sheet",
         [](Fixture &f) {
             auto *header = f.band<TfrxPageHeader>(QStringLiteral("PH"), 0, 10,
                                                   QStringLiteral("с [SUM(<Items.\"N\">, Data, 2)]"));
             header->PrintOnFirstPage = false;
             auto *group = f.band<TfrxGroupHeader>(QStringLiteral("G"), 20, 10, QStringLiteral("[Items.\"A\"]"));
             group->Condition = QStringLiteral("Items.\"A\"");
             group->KeepTogether = true;
             f.band<TfrxMasterData>(QStringLiteral("Data"), 30, 10, QStringLiteral("[Items.\"N\"]"))
                 ->SetDataSet(f.rows(QStringLiteral("Items"), 8,
                                     table({"x", "x", "x", "x", "x", "y", "y", "y"}, {1, 2, 3, 4, 5, 6, 7, 8})));
             f.band<TfrxPageFooter>(QStringLiteral("PF"), 90, 10, QStringLiteral("[SUM(<Items.\"N\">, Data, 2)]"));
         },
         "1 TfrxGroupHeader 0,0 x\n"
         "1 TfrxMasterData 0,10 1\n1 TfrxMasterData 0,20 2\n1 TfrxMasterData 0,30 3\n"
         "1 TfrxMasterData 0,40 4\n1 TfrxMasterData 0,50 5\n"
         "1 TfrxPageFooter 0,90 15\n"
         "2 TfrxPageHeader 0,0 с 15\n"
         "2 TfrxGroupHeader 0,10 y\n"
         "2 TfrxMasterData 0,20 6\n2 TfrxMasterData 0,30 7\n2 TfrxMasterData 0,40 8\n"
         "2 TfrxPageFooter 0,90 36\n"},
    };
    expectBuilt(cases);
}

// A record that does not fit where it is goes to the next sheet with the
// number of the sheet it prints on: "[Page#]" was worked out before it moved
// and said the sheet before on the first record of every sheet. Rows of 30
// (three a sheet); a notice per record, 60 high, whose number stands at its
// foot.
TEST(Engine, APageNumberInABandNamesTheSheetItPrintsOn)
{
    const Scenario cases[] = {
        {"a register",
         [](Fixture &f) {
             f.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 30, QStringLiteral("[Line] л. [Page#]"))
                 ->SetRowCount(5);
         },
         "1 TfrxMasterData 0,0 1 л. 1\n1 TfrxMasterData 0,30 2 л. 1\n1 TfrxMasterData 0,60 3 л. 1\n"
         "2 TfrxMasterData 0,0 4 л. 2\n2 TfrxMasterData 0,30 5 л. 2\n"},
        {"a notice per record, its sheet's number at its foot",
         [](Fixture &f) {
             auto *notice = f.band<TfrxMasterData>(QStringLiteral("Notice"), 0, 60, QStringLiteral("[Line]"));
             notice->SetRowCount(3);
             f.memo(notice, QStringLiteral("Foot"),
                    QStringLiteral("Лист [Page#] из [TotalPages#], всего [SUM(<Line>, Notice, 2)]"), 50);
         },
         "1 TfrxMasterData 0,0 1|Лист 1 из [TotalPages#], всего 1\n"
         "2 TfrxMasterData 0,0 2|Лист 2 из [TotalPages#], всего 3\n"
         "3 TfrxMasterData 0,0 3|Лист 3 из [TotalPages#], всего 6\n"},
        // Group y's header and rows 3 and 4 were printed on sheet 1 before
        // row 5 found no room: kept together, they move to sheet 2 and say
        // so (they said "л. 1"), their running totals as they were.
        {"a group kept together that moves",
         [](Fixture &f) {
             auto *group = f.band<TfrxGroupHeader>(QStringLiteral("G"), 0, 10, QStringLiteral("[Items.\"A\"] л. [Page#]"));
             group->Condition = QStringLiteral("Items.\"A\"");
             group->KeepTogether = true;
             f.band<TfrxMasterData>(QStringLiteral("Rows"), 10, 20,
                                    QStringLiteral("[Items.\"N\"] л. [Page#] [SUM(<Items.\"N\">, Rows, 2)]"))
                 ->SetDataSet(f.rows(QStringLiteral("Items"), 5, table({"x", "x", "y", "y", "y"}, {1, 2, 3, 4, 5})));
         },
         "1 TfrxGroupHeader 0,0 x л. 1\n1 TfrxMasterData 0,10 1 л. 1 1\n1 TfrxMasterData 0,30 2 л. 1 3\n"
         "2 TfrxGroupHeader 0,0 y л. 2\n2 TfrxMasterData 0,10 3 л. 2 6\n2 TfrxMasterData 0,30 4 л. 2 10\n"
         "2 TfrxMasterData 0,50 5 л. 2 15\n"},
    };
    expectBuilt(cases);
}

// Every place an object can stand, with a total of the three records
// (1, 2, 3) of "Data" and the page number: the total where a footer, the
// overlay or the page keeps one, else the build stops naming the memo (its
// total printed empty).
TEST(Engine, EveryPlaceOfAnObjectGivesItsTotalOrNamesTheMemo)
{
    const QString text = QStringLiteral("[SUM(<Items.\"N\">)] [Page#]");
    struct Case {
        const char *place;
        std::function<TfrxComponent *(Fixture &, TfrxMasterData *data)> parent;
        // The memo's text on the prepared page, or the start of the error.
        const char16_t *printed;
        const char16_t *error;
    };
    const Case cases[] = {
        {"the page itself", [](Fixture &f, TfrxMasterData *) -> TfrxComponent * { return f.page; }, u"6 1", nullptr},
        {"a footer",
         [](Fixture &f, TfrxMasterData *) -> TfrxComponent * { return f.band<TfrxFooter>(QStringLiteral("B"), 40, 10); },
         u"6 1", nullptr},
        {"a group footer",
         [](Fixture &f, TfrxMasterData *) -> TfrxComponent * {
             f.band<TfrxGroupHeader>(QStringLiteral("G"), 5, 5)->Condition = QStringLiteral("1");
             return f.band<TfrxGroupFooter>(QStringLiteral("B"), 40, 10);
         },
         u"6 1", nullptr},
        {"a footer's child",
         [](Fixture &f, TfrxMasterData *) -> TfrxComponent * {
             auto *footer = f.band<TfrxFooter>(QStringLiteral("Foot"), 40, 10, QStringLiteral("[SUM(<Items.\"N\">)]"));
             auto *child = f.band<TfrxChild>(QStringLiteral("B"), 60, 10);
             footer->SetChild(child);
             return child;
         },
         u"6 1", nullptr},
        {"a column footer",
         [](Fixture &f, TfrxMasterData *) -> TfrxComponent * {
             return f.band<TfrxColumnFooter>(QStringLiteral("B"), 60, 10);
         },
         u"6 1", nullptr},
        {"a page footer",
         [](Fixture &f, TfrxMasterData *) -> TfrxComponent * {
             return f.band<TfrxPageFooter>(QStringLiteral("B"), 80, 10);
         },
         u"6 1", nullptr},
        {"the summary",
         [](Fixture &f, TfrxMasterData *) -> TfrxComponent * {
             return f.band<TfrxReportSummary>(QStringLiteral("B"), 60, 10);
         },
         u"6 1", nullptr},
        // Printed behind the sheet once it is done, as the page's own objects.
        {"an overlay",
         [](Fixture &f, TfrxMasterData *) -> TfrxComponent * {
             return f.band<TfrxOverlay>(QStringLiteral("B"), 60, 10);
         },
         u"6 1", nullptr},
        // A subreport's page in the summary: its own footer totals its rows.
        {"a footer on a subreport's page",
         [](Fixture &f, TfrxMasterData *) -> TfrxComponent * {
             auto *two = new TfrxReportPage(&f.report);
             two->SetName(QStringLiteral("Page2"));
             f.band<TfrxMasterData>(QStringLiteral("SubData"), 0, 10, {}, two)
                 ->SetDataSet(f.rows(QStringLiteral("Subs"), 2));
             auto *sub = new TfrxSubreport(f.band<TfrxReportSummary>(QStringLiteral("Sum"), 60, 10));
             sub->SetName(QStringLiteral("Sub"));
             sub->SetBounds(0, 0, 50, 10);
             sub->SetLinkedPage(two);
             auto *footer = f.band<TfrxFooter>(QStringLiteral("B"), 20, 10, {}, two);
             f.memo(footer, QStringLiteral("P2"), QStringLiteral("[SUM(<Subs.\"N\">)] [Page#]"));
             return nullptr;
         },
         u"3 1", nullptr},
        {"the title", [](Fixture &f, TfrxMasterData *) -> TfrxComponent * {
             return f.band<TfrxReportTitle>(QStringLiteral("B"), 0, 5); },
         nullptr, u"Об'єкт P бенда B: підсумок SUM(<Items.\"N\">) тут не підводиться"},
        {"a page header", [](Fixture &f, TfrxMasterData *) -> TfrxComponent * {
             return f.band<TfrxPageHeader>(QStringLiteral("B"), 0, 5); },
         nullptr, u"Об'єкт P бенда B: підсумок"},
        {"a column header", [](Fixture &f, TfrxMasterData *) -> TfrxComponent * {
             return f.band<TfrxColumnHeader>(QStringLiteral("B"), 0, 5); },
         nullptr, u"Об'єкт P бенда B: підсумок"},
        {"a data header", [](Fixture &f, TfrxMasterData *) -> TfrxComponent * {
             return f.band<TfrxHeader>(QStringLiteral("B"), 5, 5); },
         nullptr, u"Об'єкт P бенда B: підсумок"},
        {"a group header", [](Fixture &f, TfrxMasterData *) -> TfrxComponent * {
             auto *g = f.band<TfrxGroupHeader>(QStringLiteral("B"), 5, 5);
             g->Condition = QStringLiteral("1");
             return g; },
         nullptr, u"Об'єкт P бенда B: підсумок"},
        {"the data band", [](Fixture &, TfrxMasterData *data) -> TfrxComponent * { return data; },
         nullptr, u"Об'єкт P бенда Data: підсумок"},
        {"a header's child", [](Fixture &f, TfrxMasterData *) -> TfrxComponent * {
             auto *header = f.band<TfrxPageHeader>(QStringLiteral("H"), 0, 5);
             auto *child = f.band<TfrxChild>(QStringLiteral("B"), 60, 10);
             header->SetChild(child);
             return child; },
         nullptr, u"Об'єкт P бенда B: підсумок"},
        {"a subreport's page itself",
         [](Fixture &f, TfrxMasterData *) -> TfrxComponent * {
             auto *two = new TfrxReportPage(&f.report);
             two->SetName(QStringLiteral("Page2"));
             f.band<TfrxMasterData>(QStringLiteral("SubData"), 0, 10, {}, two)->SetRowCount(2);
             auto *sub = new TfrxSubreport(f.band<TfrxReportSummary>(QStringLiteral("Sum"), 60, 10));
             sub->SetName(QStringLiteral("Sub"));
             sub->SetBounds(0, 0, 50, 10);
             sub->SetLinkedPage(two);
             return two;
         },
         nullptr, u"Об'єкт P лежить на сторінці підзвіту Page2 поза бендами"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.place);
        Fixture f;
        auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 10, 10, {});
        data->SetDataSet(f.rows(QStringLiteral("Items"), 3));
        TfrxComponent *parent = c.parent(f, data);
        if (parent)
            f.memo(parent, QStringLiteral("P"), text, parent == f.page ? 90 : 0);
        const bool built = f.build();
        const QStringList errors = f.report.Errors();
        if (c.error) {
            EXPECT_FALSE(built);
            ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
            EXPECT_TRUE(errors[0].startsWith(QString::fromUtf16(c.error))) << errors[0].toStdString();
            continue;
        }
        EXPECT_TRUE(built) << errors.join(u'\n').toStdString();
        EXPECT_NE(f.dump().find(QString::fromUtf16(c.printed).toStdString()), std::string::npos) << f.dump();
    }
}

// "Page" counts from the run's first sheet through every record of a page
// data set; the header, printed before the footer on each sheet, says what
// the footer says. The header said "-1 из 1", "2 из 3", "2 из 2" where the
// footer said "1 из 3", "1 из 2", "1 из 1" (each record counted apart, the
// header before its record's start was known).
TEST(Engine, PageNumbersOfAPageDataSetAreOneNumbering)
{
    const Scenario cases[] = {
        {"three records of one sheet each",
         [](Fixture &f) {
             f.page->SetDataSet(f.rows(QStringLiteral("Notes"), 3));
             f.band<TfrxPageHeader>(QStringLiteral("H"), 0, 10, QStringLiteral("H [Page] из [TotalPages]"));
             f.band<TfrxMasterData>(QStringLiteral("Data"), 20, 10, QStringLiteral("[Notes.\"N\"]"))->SetRowCount(1);
             f.band<TfrxPageFooter>(QStringLiteral("F"), 40, 10, QStringLiteral("F [Page] из [TotalPages]"));
         },
         "1 TfrxPageHeader 0,0 H 1 из 3\n1 TfrxMasterData 0,10 1\n1 TfrxPageFooter 0,90 F 1 из 3\n"
         "2 TfrxPageHeader 0,0 H 2 из 3\n2 TfrxMasterData 0,10 2\n2 TfrxPageFooter 0,90 F 2 из 3\n"
         "3 TfrxPageHeader 0,0 H 3 из 3\n3 TfrxMasterData 0,10 3\n3 TfrxPageFooter 0,90 F 3 из 3\n"},
        // Three rows of 30 and the two bands of 10 do not fit in 100: two
        // sheets a record.
        {"two records of two sheets each",
         [](Fixture &f) {
             f.page->SetDataSet(f.rows(QStringLiteral("Notes"), 2));
             f.band<TfrxPageHeader>(QStringLiteral("H"), 0, 10, QStringLiteral("H [Page] из [TotalPages]"));
             f.band<TfrxMasterData>(QStringLiteral("Data"), 20, 30, QStringLiteral("[Line]"))->SetRowCount(3);
             f.band<TfrxPageFooter>(QStringLiteral("F"), 60, 10, QStringLiteral("F [Page] из [TotalPages]"));
         },
         "1 TfrxPageHeader 0,0 H 1 из 4\n1 TfrxMasterData 0,10 1\n1 TfrxMasterData 0,40 2\n"
         "1 TfrxPageFooter 0,90 F 1 из 4\n"
         "2 TfrxPageHeader 0,0 H 2 из 4\n2 TfrxMasterData 0,10 3\n2 TfrxPageFooter 0,90 F 2 из 4\n"
         "3 TfrxPageHeader 0,0 H 3 из 4\n3 TfrxMasterData 0,10 1\n3 TfrxMasterData 0,40 2\n"
         "3 TfrxPageFooter 0,90 F 3 из 4\n"
         "4 TfrxPageHeader 0,0 H 4 из 4\n4 TfrxMasterData 0,10 3\n4 TfrxPageFooter 0,90 F 4 из 4\n"},
        {"a report data set's records",
         [](Fixture &f) {
             f.report.SetDataSet(f.rows(QStringLiteral("Notes"), 2));
             f.band<TfrxPageHeader>(QStringLiteral("H"), 0, 10, QStringLiteral("H [Page] из [TotalPages]"));
             f.band<TfrxMasterData>(QStringLiteral("Data"), 20, 10, QStringLiteral("[Notes.\"N\"]"))->SetRowCount(1);
         },
         "1 TfrxPageHeader 0,0 H 1 из 2\n1 TfrxMasterData 0,10 1\n"
         "2 TfrxPageHeader 0,0 H 2 из 2\n2 TfrxMasterData 0,10 2\n"},
    };
    for (const Scenario &s : cases) {
        SCOPED_TRACE(s.name);
        Fixture f;
        f.report.EngineOptions()->DoublePass = true;
        s.make(f);
        EXPECT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
        EXPECT_EQ(f.dump(), s.dump);
        // A second build numbers alike (the first pass's last part was kept).
        EXPECT_TRUE(f.build());
        EXPECT_EQ(f.dump(), s.dump);
    }
}

// ---------------------------------------------------------------- errors

struct ErrorCase {
    const char *name;
    std::function<void(Fixture &)> make;
    // The whole error line, in the words the users read.
    const char16_t *line;
};

const ErrorCase kErrors[] = {
    {"the report's and the page's data set are the same",
     [](Fixture &f) {
         TfrxUserDataSet *rows = f.rows(QStringLiteral("Items"), 2);
         f.report.SetDataSet(rows);
         f.page->SetDataSet(rows);
         f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("x"))
             ->SetDataSet(f.rows(QStringLiteral("Other"), 2));
     },
     u"Cannot use the same dataset for Report.DataSet and Page.DataSet"},
    {"the report's and a band's data set are the same",
     [](Fixture &f) {
         TfrxUserDataSet *rows = f.rows(QStringLiteral("Items"), 2);
         f.report.SetDataSet(rows);
         f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("x"))->SetDataSet(rows);
     },
     u"Cannot use the same dataset for Report.DataSet and Band.DataSet"},
    {"the page's and a band's data set are the same",
     [](Fixture &f) {
         TfrxUserDataSet *rows = f.rows(QStringLiteral("Items"), 2);
         f.page->SetDataSet(rows);
         f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("x"))->SetDataSet(rows);
     },
     u"Cannot use the same dataset for Page.DataSet and Band.DataSet"},
    {"a detail band under a header with no master",
     [](Fixture &f) {
         f.band<TfrxHeader>(QStringLiteral("Head"), 0, 10, QStringLiteral("Head"));
         f.band<TfrxDetailData>(QStringLiteral("Detail"), 10, 10, QStringLiteral("x"))
             ->SetDataSet(f.rows(QStringLiteral("Items"), 2));
     },
     u"Неправильно розташований бенд: Detail"},
    {"a group header with no data band after it",
     [](Fixture &f) {
         f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("x"))->SetRowCount(1);
         f.band<TfrxGroupHeader>(QStringLiteral("Group"), 20, 10, QStringLiteral("G"));
     },
     u"Немає дата-бенду для групи Group"},
    {"a group footer with no group header above it",
     [](Fixture &f) {
         f.band<TfrxGroupFooter>(QStringLiteral("GroupEnd"), 0, 10, QStringLiteral("G"));
         f.band<TfrxMasterData>(QStringLiteral("Data"), 20, 10, QStringLiteral("x"))->SetRowCount(1);
     },
     u"Немає заголовка групи GroupEnd"},
    {"a footer with no data band",
     [](Fixture &f) { f.band<TfrxFooter>(QStringLiteral("Foot"), 0, 10, QStringLiteral("F")); },
     u"Не підключений header/footer Foot"},
};

TEST(Engine, TemplateErrorsStopTheRunBeforeAnyPage)
{
    for (const ErrorCase &c : kErrors) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.make(f);
        EXPECT_FALSE(f.build());
        const QString expected = QString::fromUtf16(c.line);
        EXPECT_TRUE(f.report.Errors().contains(expected)) << f.report.Errors().join(u'\n').toStdString();
        EXPECT_EQ(f.report.PreviewPages()->PageCount(), 0);
        EXPECT_FALSE(f.report.Engine()->Running);
    }
}

// Hostile templates end with a clear error in the report's error list, at
// once and in little memory: a band that is its own child or a ring of
// child bands (the stack overflowed), a page of 2,147,483,647 columns (it
// filled memory while loading), two subreports showing the page they lie
// on (freeing the report called into a page already destroyed), a
// subreport naming a missing page or a data band a missing data set (they
// built without a word), 20,000 group
// headers without a data band (1.7 GB and seconds before the check), a memo
// too long to lay out (it ran out of memory).
TEST(Engine, HostileTemplatesEndWithAClearError)
{
    struct Case {
        const char *name;
        QByteArray page;
        // Loading gives the error (the build then goes on without what was
        // refused), building does, or drawing the page's objects.
        enum { Load, Build, Draw } when;
        QStringList errors;
    };
    auto text = [](const char *utf8) { return QString::fromUtf8(utf8); };
    QByteArray headers;
    for (int i = 1; i <= 20000; ++i)
        headers += "<TfrxGroupHeader Name=\"GH" + QByteArray::number(i) + "\" Top=\"" + QByteArray::number(i * 20) +
                   "\" Width=\"700\" Height=\"20\" Condition=\"1\"/>";
    const QByteArray longText = QByteArray("ab ").repeated(700000);
    const Case cases[] = {
        {"a band that is its own child",
         "<TfrxReportTitle Name=\"ReportTitle1\" Width=\"700\" Height=\"20\" Child=\"Child1\"/>"
         "<TfrxChild Name=\"Child1\" Top=\"40\" Width=\"700\" Height=\"20\" Child=\"Child1\"/>",
         Case::Build, {text("Ланцюжок дочірніх бендів замикається на бенді Child1")}},
        {"a ring of two child bands",
         "<TfrxReportTitle Name=\"ReportTitle1\" Width=\"700\" Height=\"20\" Child=\"Child1\"/>"
         "<TfrxChild Name=\"Child1\" Top=\"40\" Width=\"700\" Height=\"20\" Child=\"Child2\"/>"
         "<TfrxChild Name=\"Child2\" Top=\"80\" Width=\"700\" Height=\"20\" Child=\"Child1\"/>",
         Case::Build, {text("Ланцюжок дочірніх бендів замикається на бенді Child1")}},
        {"a page of 2,147,483,647 columns", "", Case::Load,
         {text("Сторінка Page1: колонок 2147483647, а можна не більше 1000")}},
        {"two subreports showing the page they lie on",
         "<TfrxReportTitle Name=\"ReportTitle1\" Width=\"700\" Height=\"200\">"
         "<TfrxSubreport Name=\"Subreport1\" Left=\"420\" Width=\"100\" Height=\"50\" Page=\"Page1\"/>"
         "<TfrxSubreport Name=\"Subreport2\" Left=\"420\" Width=\"100\" Height=\"50\" Page=\"Page1\"/>"
         "</TfrxReportTitle>",
         Case::Build,
         {text("Підзвіт Subreport1 показує сторінку Page1, на якій лежить"),
          text("Підзвіт Subreport2 показує сторінку Page1, на якій лежить")}},
        {"a subreport naming a missing page",
         "<TfrxReportTitle Name=\"ReportTitle1\" Width=\"700\" Height=\"100\">"
         "<TfrxSubreport Name=\"S1\" Width=\"100\" Height=\"20\" Page=\"PageNope\"/></TfrxReportTitle>",
         Case::Build, {text("Підзвіт S1 показує сторінку, якої немає у звіті")}},
        // It printed nothing, nothing said.
        {"a data band naming a missing data set",
         "<TfrxMasterData Name=\"MD\" Width=\"700\" Height=\"20\" DataSet=\"Nowhere\">"
         "<TfrxMemoView Name=\"M\" Width=\"300\" Height=\"20\" Text=\"x\"/></TfrxMasterData>",
         Case::Build, {text("Властивість MD.DataSet посилається на Nowhere, якого у звіті немає")}},
        {"20,000 group headers without a data band", headers, Case::Build,
         {text("Немає дата-бенду для групи GH1")}},
        {"a memo too long to lay out",
         "<TfrxReportTitle Name=\"ReportTitle1\" Width=\"700\" Height=\"100\">"
         "<TfrxMemoView Name=\"M\" Width=\"300\" Height=\"40\" Text=\"" + longText + "\"/></TfrxReportTitle>",
         Case::Draw, {text("Текст об'єкта M задовгий (2100002 знаків): розміщуються лише перші 1048576")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Started started;
        auto report = std::make_unique<TfrxReport>(started.lib);
        report->EngineOptions()->NewSilentMode = simSilent;
        const QByteArray columns = c.page.isEmpty() ? QByteArray(" Columns=\"2147483647\"") : QByteArray();
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"3.20\">"
                               "<TfrxReportPage Name=\"Page1\"" + columns + ">" + c.page +
                               "</TfrxReportPage></TfrxReport>";
        platform::classlib::TMemoryStream stream;
        stream.Write(xml.constData(), xml.size());
        stream.SetPosition(0);
        report->LoadFromStream(stream);
        if (c.when == Case::Load) {
            EXPECT_EQ(report->Errors(), c.errors);
            auto *page = dynamic_cast<TfrxReportPage *>(report->FindObject(QStringLiteral("Page1")));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->Columns(), 0);
            EXPECT_EQ(page->ColumnPositions()->Count(), 0);
        } else if (c.when == Case::Draw) {
            EXPECT_TRUE(report->Errors().isEmpty()) << report->Errors().join(u'\n').toStdString();
            auto *memo = dynamic_cast<TfrxMemoView *>(report->FindObject(QStringLiteral("M")));
            ASSERT_NE(memo, nullptr);
            platform::gdi::RecordingCanvas canvas(platform::gdi::DeviceMetrics{});
            memo->Draw(canvas, 1, 1, 0, 0);
            EXPECT_EQ(report->Errors(), c.errors);
            EXPECT_GE(memo->Text().size(), longText.size()) << "the text itself stays whole";
        } else {
            EXPECT_TRUE(report->Errors().isEmpty()) << report->Errors().join(u'\n').toStdString();
            EXPECT_FALSE(report->BuildReport());
            EXPECT_EQ(report->Errors(), c.errors);
            EXPECT_FALSE(report->Engine()->Running);
        }
        // Freed with every link it holds.
        report.reset();
    }
}

// Bytes the program holds from the allocator now.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// A report read from its XML text; the load's error lines are its errors.
std::unique_ptr<TfrxReport> loadSilentReport(XmlReportLibrary &lib, const QByteArray &body)
{
    auto report = std::make_unique<TfrxReport>(lib);
    report->EngineOptions()->NewSilentMode = simSilent;
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"3.20\">" + body +
                           "</TfrxReport>";
    platform::classlib::TMemoryStream stream;
    stream.Write(xml.constData(), xml.size());
    stream.SetPosition(0);
    report->LoadFromStream(stream);
    return report;
}

// Layouts whose pages would never end (a new page that starts or finishes
// by asking for another one, a band split or moved page after page without
// end) end with an error naming what does not fit, and the report is not
// built, at once and in little memory: twelve group headers of 100 reprinted
// on a page of 1,047 (a segmentation fault after 3 s), 120 of 10 (memory
// grew without end), two headers across the page reprinted at each part of
// a cross table, a page header, footer or column footer whose handler asks
// for a new page or column, an object 1e20 high or at 1e308 (split or moved
// page after page without end), paper 1e300 mm high, a handler that moves
// an object to 1e20 or makes its height no number. Before their mend these
// ran into the guard of this test (too many pages or band prints) or
// overflowed the stack.
TEST(Engine, EndlessPagesEndWithAClearErrorInBoundedTimeAndMemory)
{
    struct Case {
        const char *name;
        QByteArray page;
        // The host's before-print event, besides the guard's.
        std::function<void(TfrxReport &, TfrxComponent *)> beforePrint;
        const char *error;
    };
    const QByteArray a4 = "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
                          "LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\"";
    auto groups = [](int count, int height) {
        QByteArray xml;
        for (int i = 0; i < count; ++i)
            xml += "<TfrxGroupHeader Name=\"GH" + QByteArray::number(i) + "\" Top=\"" +
                   QByteArray::number(i * height) + "\" Width=\"718\" Height=\"" + QByteArray::number(height) +
                   "\" Condition=\"Line\" ReprintOnNewPage=\"True\"/>";
        return xml + "<TfrxMasterData Name=\"MD\" Top=\"2000\" Width=\"718\" Height=\"20\" RowCount=\"2\">"
                     "<TfrxMemoView Name=\"M\" Width=\"200\" Height=\"20\" Text=\"[Line]\"/></TfrxMasterData>";
    };
    const QByteArray records = "<TfrxMasterData Name=\"MD\" Top=\"100\" Width=\"718\" Height=\"20\" RowCount=\"3\">"
                               "<TfrxMemoView Name=\"M\" Width=\"200\" Height=\"20\" Text=\"[Line]\"/></TfrxMasterData>";
    auto title = [](const char *memo) {
        return "<TfrxReportTitle Name=\"RT1\" Width=\"718\" Height=\"100\"><TfrxMemoView Name=\"M1\" Width=\"200\" " +
               QByteArray(memo) + " Text=\"obj\"/></TfrxReportTitle>";
    };
    // The handler of the band of that name asks the engine for a new page
    // (or column); of the object of that name sets its top or height.
    auto asksForNewPage = [](const char *band, bool column = false) {
        return [band, column](TfrxReport &report, TfrxComponent *object) {
            if (object->Name() == QLatin1String(band))
                column ? report.Engine()->NewColumn() : report.Engine()->NewPage();
        };
    };
    auto moves = [](double top, double height) {
        return [top, height](TfrxReport &, TfrxComponent *object) {
            if (object->Name() == QLatin1String("M1"))
                object->SetBounds(object->Left(), top, object->Width(), height);
        };
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"twelve reprinted group headers of 100 on a page of 1,047", a4 + ">" + groups(12, 100), {},
         "Бенди, що друкуються вгорі кожної сторінки Page1, разом вищі за неї: бенд GH10 уже не вміщується"},
        {"120 reprinted group headers of 10", a4 + ">" + groups(120, 10), {},
         "Бенди, що друкуються вгорі кожної сторінки Page1, разом вищі за неї: бенд GH104 уже не вміщується"},
        {"two bands across the page reprinted at each part of a cross table, wider than it together",
         "<TfrxReportPage Name=\"Page1\" PaperWidth=\"150\" PaperHeight=\"100\" PaperSize=\"256\" LeftMargin=\"10\" "
         "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">"
         "<TfrxMasterData Name=\"MD\" Width=\"491\" Height=\"20\" RowCount=\"2\">"
         "<TfrxMemoView Name=\"M\" Left=\"600\" Width=\"50\" Height=\"20\" Text=\"[Line]\"/></TfrxMasterData>"
         "<TfrxHeader Name=\"VH\" Width=\"300\" Height=\"100\" ReprintOnNewPage=\"True\" Vertical=\"True\"/>"
         "<TfrxGroupHeader Name=\"VG\" Left=\"300\" Width=\"300\" Height=\"100\" ReprintOnNewPage=\"True\" "
         "Vertical=\"True\" Condition=\"1\"/>"
         "<TfrxMasterData Name=\"VMD\" Left=\"600\" Width=\"50\" Height=\"100\" RowCount=\"5\" Vertical=\"True\"/>",
         {},
         "Бенд VG не вміщується на сторінці: бенди VH, що повторюються на кожній сторінці, залишають для нього "
         "замало місця"},
        {"a page header whose handler asks for a new page",
         a4 + "><TfrxPageHeader Name=\"PH\" Width=\"718\" Height=\"20\"/>" + records, asksForNewPage("PH"),
         "Бенд PH починає нову сторінку, поки сторінка Page1 ще починається або завершується: нові сторінки "
         "множилися б без кінця"},
        {"a page footer whose handler asks for a new page",
         a4 + "><TfrxPageFooter Name=\"PF\" Top=\"300\" Width=\"718\" Height=\"20\"/>" + records,
         asksForNewPage("PF"),
         "Бенд PF починає нову сторінку, поки сторінка Page1 ще починається або завершується: нові сторінки "
         "множилися б без кінця"},
        {"a column footer whose handler asks for the next column",
         a4 + " Columns=\"2\"><TfrxColumnFooter Name=\"CF\" Top=\"300\" Width=\"359\" Height=\"20\"/>" + records,
         asksForNewPage("CF", true),
         "Бенд CF починає нову сторінку, поки сторінка Page1 ще починається або завершується: нові сторінки "
         "множилися б без кінця"},
        {"an object 1e20 high", a4 + ">" + title("Height=\"1e20\""), {},
         "Об'єкт M1: Height = 1e+20, а можна лише від -1000000 до 1000000: більшого не вміщує жодна сторінка"},
        {"an object placed at 1e308", a4 + ">" + title("Top=\"1e308\" Height=\"20\""), {},
         "Об'єкт M1: Top = 1e+308, а можна лише від -1000000 до 1000000: більшого не вміщує жодна сторінка"},
        {"paper 1e300 mm high",
         "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"1e300\" PaperSize=\"256\">" +
             title("Height=\"20\""),
         {}, "Сторінка Page1: PaperHeight = 1e+300 мм, а можна лише від 0 до 264583 мм"},
        {"a handler that moves an object to 1e20", a4 + ">" + title("Height=\"20\""), moves(1e20, 20),
         "Об'єкт M1: Top = 1e+20, а можна лише від -1000000 до 1000000: більшого не вміщує жодна сторінка"},
        {"a handler that makes an object's height no number", a4 + ">" + title("Height=\"20\""), moves(0, nan),
         "Об'єкт M1: Height = nan, а можна лише від -1000000 до 1000000: більшого не вміщує жодна сторінка"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Started started;
        std::unique_ptr<TfrxReport> report = loadSilentReport(started.lib, c.page + "</TfrxReportPage>");
        ASSERT_TRUE(report->Errors().isEmpty()) << report->Errors().join(u'\n').toStdString();
        const auto began = std::chrono::steady_clock::now();
        const size_t heapBefore = heapInUse();
        size_t heapMost = heapBefore;
        int prints = 0;
        // Stops a build that runs away (it would overflow the stack or fill
        // memory) with an error of its own.
        auto guard = [&](int pages) {
            heapMost = std::max(heapMost, heapInUse());
            if (pages > 500 || ++prints > 2000 || std::chrono::steady_clock::now() - began > std::chrono::seconds(20))
                throw std::runtime_error("runaway build");
        };
        report->OnProgress = [&](TfrxReport *, int, int page) { guard(page); };
        report->OnBeforePrint = [&](TfrxComponent *object) {
            guard(0);
            if (c.beforePrint)
                c.beforePrint(*report, object);
        };
        EXPECT_FALSE(report->BuildReport());
        EXPECT_EQ(report->Errors().join(u'\n').toStdString(), c.error);
        EXPECT_FALSE(report->Engine()->Running);
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
        EXPECT_LT(std::max(heapMost, heapInUse()) - heapBefore, size_t(100) << 20);
        report.reset();
    }
}

// A stop (the progress window's or the preview's cancel, a time limit, a
// signal) is seen between the parts of a band split over many pages and of
// a row of a cross table wider than many pages: the build no longer writes
// every part first (a cross table of 100,000 columns stopped 28 s late).
TEST(Engine, StopIsSeenBetweenThePartsOfABandOverManyPages)
{
    struct Case {
        const char *name;
        std::function<void(Fixture &)> make;
    };
    const Case cases[] = {
        {"a band split over a thousand pages",
         [](Fixture &f) {
             auto *title = f.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 20, QStringLiteral("tall"));
             title->AllowSplit = true;
             title->Objects()[0]->SetHeight(100000);
         }},
        {"a row of a cross table over a hundred pages",
         [](Fixture &f) {
             auto *rows = f.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 10);
             rows->SetRowCount(1);
             f.memo(rows, QStringLiteral("Cell"), QStringLiteral("[Line]"))->SetBounds(100, 0, 50, 10);
             auto *cols = new TfrxMasterData(f.page);
             cols->SetName(QStringLiteral("Cols"));
             cols->Vertical = true;
             cols->SetBounds(100, 0, 50, 100);
             cols->SetRowCount(200);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.make(f);
        f.report.OnProgress = [&](TfrxReport *, int, int page) {
            if (page == 3)
                f.report.SetTerminated(true);
        };
        f.build();
        EXPECT_LE(f.report.PreviewPages()->PageCount(), 4);
        EXPECT_FALSE(f.report.Engine()->Running);
    }
}

// A stop asked for before the pages are built is seen while the source
// pages are copied, object by object through their XML form (a page of a
// hundred thousand objects took seconds more).
TEST(Engine, StopIsSeenWhileTheSourcePagesAreCopied)
{
    Fixture f;
    f.report.EngineOptions()->FreeDialogForms = false;
    auto *title = f.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 20);
    for (int i = 0; i < 100; ++i)
        f.memo(title, QStringLiteral("M%1").arg(i), QStringLiteral("x"));
    f.report.OnBeginDoc = [](TfrxReport *report) { report->SetTerminated(true); };
    f.build();
    int copied = 0;
    for (TfrxComponent *object : f.report.AllObjects())
        if (object->SourceLink())
            ++copied;
    EXPECT_EQ(copied, 0);
    EXPECT_FALSE(f.report.Engine()->Running);
}

// A memo's text longer than can be laid out is built cut to what can, as
// drawing it lays out, and the error list says so in the same words: the
// build copied the whole text four times (a memo of 100 MB stopped 70 s
// late). The template keeps its text whole.
TEST(Engine, TextTooLongToLayOutIsBuiltCut)
{
    const QString longText = QStringLiteral("ab ").repeated(700000);
    struct Case {
        const char *name;
        QString text;
    };
    const Case cases[] = {
        {"the template's text", longText},
        {"an expression's value", QStringLiteral("[Long]")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 20, c.text);
        f.report.OnGetValue = [&](const QString &name, Variant &value) {
            if (name == QLatin1String("Long"))
                value = Variant(longText);
        };
        EXPECT_FALSE(f.build());
        EXPECT_EQ(f.report.Errors().join(u'\n').toStdString(),
                  "Текст об'єкта TitleMemo задовгий (2100002 знаків): розміщуються лише перші 1048576");
        TfrxReportPage *page = f.report.PreviewPages()->GetPage(0);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->Objects().size(), 1u);
        auto *memo = dynamic_cast<TfrxCustomMemoView *>(page->Objects()[0]->Objects()[0]);
        ASSERT_NE(memo, nullptr);
        ASSERT_EQ(memo->Memo()->Count(), 1);
        EXPECT_EQ(memo->Memo()->Strings(0), longText.left(TfrxCustomMemoView::kMaxLaidOutText));
        // The template's memo, read back after the run (FreeDialogForms).
        auto *own = dynamic_cast<TfrxCustomMemoView *>(f.report.FindObject(QStringLiteral("TitleMemo")));
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->Memo()->Strings(0), c.text);
    }
}

// A reference to an object of another class than the property takes (a
// child band's child that is a data band) names the band, the property and
// the object, and a build of the report fails with it, also a second one
// (said only as a class cast error, and built).
TEST(Engine, ReferenceToAnObjectOfAnotherClassIsNamedAndFailsTheBuild)
{
    Started started;
    std::unique_ptr<TfrxReport> report = loadSilentReport(
        started.lib,
        "<TfrxReportPage Name=\"Page1\">"
        "<TfrxMasterData Name=\"MasterData1\" Top=\"40\" Width=\"718\" Height=\"20\" RowCount=\"3\" Child=\"Child1\"/>"
        "<TfrxChild Name=\"Child1\" Top=\"80\" Width=\"718\" Height=\"20\" Child=\"MasterData1\"/>"
        "</TfrxReportPage>");
    const QStringList error{
        QString::fromUtf8("Властивість Child1.Child не може посилатися на MasterData1: це TfrxMasterData, а не TfrxChild")};
    EXPECT_EQ(report->Errors(), error);
    for (int build = 1; build <= 2; ++build) {
        SCOPED_TRACE(build);
        EXPECT_FALSE(report->BuildReport());
        EXPECT_EQ(report->Errors(), error);
        EXPECT_EQ(report->PreviewPages()->PageCount(), 0);
    }
}

// A band running across, the whole page high, at the given left.
template <class T>
T *across(Fixture &f, const QString &name, double left, double width)
{
    auto *b = new T(f.page);
    b->SetName(name);
    b->Vertical = true;
    b->SetBounds(left, 0, width, 100);
    return b;
}

// Records 10 high in a data band "Data" of three; on the second, the
// host's before-print event of the band does what it is given.
std::function<void(Fixture &)> onSecondRecord(std::function<void(Fixture &, TfrxDataBand *)> act)
{
    return [act](Fixture &f) {
        auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"));
        data->SetRowCount(3);
        f.report.OnBeforePrint = [&f, data, act](TfrxComponent *object) {
            if (object == data && f.report.Engine()->CurLine == 2)
                act(f, data);
        };
    };
}

// Bands that would land outside the printable area because the bands
// repeated on every page (or beside every part of a cross table) leave them
// too little room, and footers reaching below the page, stop the build with
// an error naming them (they were placed below the page, or drawn over the
// records, without a word; headers across that did not fit beside each
// other overflowed the stack). So do places off the paper that the
// template or a handler gives: columns of a data band or of the page
// beyond the printable width, margins that leave no printable area, a print
// position above or beside the page, a room to fill beyond the paper's, an
// overlay reaching below it (each was built with bands at such places, at a
// left of 1e308 or a top of -100).
TEST(Engine, BandsThatCannotBePlacedInsideThePageStopTheBuild)
{
    struct Case {
        const char *name;
        std::function<void(Fixture &)> make;
        const char *error;
    };
    const auto columns = [](int count, double width, double gap) {
        return [=](Fixture &f) {
            auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"));
            data->SetRowCount(6);
            data->Columns = count;
            data->ColumnWidth = width;
            data->ColumnGap = gap;
        };
    };
    const auto pageColumns = [](const char *second) {
        return [=](Fixture &f) {
            f.page->SetColumns(2);
            f.page->ColumnPositions()->Put(1, QString::fromLatin1(second));
            f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(12);
        };
    };
    const Case cases[] = {
        // 130 mm: 491.3389 units.
        {"columns past the printable width by more than a rounding",
         [&columns](Fixture &f) {
             f.page->SetPaperWidth(150);
             f.page->LeftMargin = f.page->RightMargin = 10;
             columns(2, 245.75, 0)(f);
         },
         "Колонки бенда Data виходять за межі області друку сторінки Page1: Columns = 2, ColumnWidth = 245.75, "
         "ColumnGap = 0, колонки займають від 0 до 491.5, а ширина області друку 491.3389"},
        {"columns of a data band wider than the page", columns(3, 40, 5),
         "Колонки бенда Data виходять за межі області друку сторінки Page1: Columns = 3, ColumnWidth = 40, "
         "ColumnGap = 5, колонки займають від 0 до 130, а ширина області друку 100"},
        {"a data band's columns 1e308 wide", columns(2, 1e308, 0),
         "Колонки бенда Data виходять за межі області друку сторінки Page1: Columns = 2, ColumnWidth = 1e+308, "
         "ColumnGap = 0, колонки займають від 0 до inf, а ширина області друку 100"},
        {"a handler that widens the columns of the band it prints",
         [&columns](Fixture &f) {
             columns(2, 40, 0)(f);
             f.report.OnBeforePrint = [](TfrxComponent *object) {
                 if (auto *data = dynamic_cast<TfrxDataBand *>(object))
                     data->ColumnWidth = 70;
             };
         },
         "Колонки бенда Data виходять за межі області друку сторінки Page1: Columns = 2, ColumnWidth = 70, "
         "ColumnGap = 0, колонки займають від 70 до 140, а ширина області друку 100"},
        {"a page column at 1e308", pageColumns("1e308"),
         "Сторінка Page1: колонка 2 починається поза областю друку: ColumnPositions = 1e+308 мм, а можна лише від "
         "0 до 26.4583 мм"},
        {"a handler that moves a page column off the page",
         [&pageColumns](Fixture &f) {
             pageColumns("10")(f);
             f.report.OnBeforePrint = [&f](TfrxComponent *) { f.page->ColumnPositions()->Put(1, QStringLiteral("30")); };
         },
         "Сторінка Page1: колонка 2 починається поза областю друку: ColumnPositions = 30 мм, а можна лише від 0 до "
         "26.4583 мм"},
        {"margins that leave no printable area",
         [](Fixture &f) {
             f.page->SetPaperHeight(100);
             f.page->TopMargin = 60;
             f.page->BottomMargin = 50;
             f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(1);
         },
         "Сторінка Page1: поля TopMargin = 60 мм і BottomMargin = 50 мм не залишають місця для друку на папері "
         "PaperHeight = 100 мм"},
        {"a hidden page whose margins leave no room, shown by a handler",
         [](Fixture &f) {
             f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(1);
             auto *second = new TfrxReportPage(&f.report);
             second->SetName(QStringLiteral("Page2"));
             second->SetPaperWidth(100);
             second->LeftMargin = 60;
             second->RightMargin = 40;
             second->SetVisible(false);
             f.band<TfrxMasterData>(QStringLiteral("Data2"), 0, 10, QStringLiteral("[Line]"), second)->SetRowCount(1);
             f.report.OnBeforePrint = [second](TfrxComponent *) { second->SetVisible(true); };
         },
         "Сторінка Page2: поля LeftMargin = 60 мм і RightMargin = 40 мм не залишають місця для друку на папері "
         "PaperWidth = 100 мм"},
        {"a handler that moves the print position above the page",
         onSecondRecord([](Fixture &f, TfrxDataBand *) { f.report.Engine()->CurY = -100; }),
         "Бенд Data друкувався б поза областю друку сторінки Page1: Engine.CurY = -100, а можна лише від 0 до "
         "100"},
        {"a handler that makes the print position no number",
         onSecondRecord(
             [](Fixture &f, TfrxDataBand *) { f.report.Engine()->CurY = std::numeric_limits<double>::quiet_NaN(); }),
         "Бенд Data друкувався б поза областю друку сторінки Page1: Engine.CurY = nan, а можна лише від 0 до "
         "100"},
        {"a handler that moves the print position right of the page",
         onSecondRecord([](Fixture &f, TfrxDataBand *) { f.report.Engine()->CurX = 1e308; }),
         "Бенд Data друкувався б поза областю друку сторінки Page1: Engine.CurX = 1e+308, а можна лише від 0 до "
         "100"},
        {"a handler that makes the room to fill higher than the paper's",
         onSecondRecord([](Fixture &f, TfrxDataBand *) { f.report.Engine()->PageHeight = 1000; }),
         "Бенд Data друкувався б поза областю друку сторінки Page1: Engine.PageHeight = 1000, а можна лише більше "
         "0 і не більше 100"},
        {"a handler that leaves no room to fill",
         onSecondRecord([](Fixture &f, TfrxDataBand *) { f.report.Engine()->PageHeight = 0; }),
         "Бенд Data друкувався б поза областю друку сторінки Page1: Engine.PageHeight = 0, а можна лише більше 0 і "
         "не більше 100"},
        {"a band whose height is below nought",
         [](Fixture &f) {
             f.band<TfrxMasterData>(QStringLiteral("Data"), 0, -20, QStringLiteral("[Line]"))->SetRowCount(2);
         },
         "Бенд Data: Height = -20, а висота бенда не може бути меншою за 0"},
        {"an object right of the paper",
         [](Fixture &f) {
             auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"));
             data->SetRowCount(1);
             f.memo(data, QStringLiteral("Far"), QStringLiteral("far"))->SetLeft(120);
         },
         "Об'єкт Far бенда Data лежить поза папером сторінки Page1: Left = 120, Width = 50, а папір сягає в бенді "
         "від 0 до 100"},
        {"an object above the paper",
         [](Fixture &f) {
             auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"));
             data->SetRowCount(1);
             f.memo(data, QStringLiteral("High"), QStringLiteral("high"), -20);
         },
         "Об'єкт High бенда Data лежить поза папером сторінки Page1: Top = -20, Height = 10, а папір сягає в бенді "
         "від 0 до 100"},
        // The row's memo at 20 lies inside its band, but the subreport puts
        // the band at 90.
        {"an object that a subreport places right of the paper",
         [](Fixture &f) {
             auto *holder = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10);
             holder->SetRowCount(1);
             subreportRows(f, holder, 1)->SetLeft(90);
             f.report.FindObject(QStringLiteral("SubDataMemo"))->SetLeft(20);
         },
         "Об'єкт SubDataMemo бенда SubData лежить поза папером сторінки Page1: Left = 20, Width = 50, а папір "
         "сягає в бенді від -90 до 10"},
        // The footer (40) at 60 has room for four rows of 10.
        {"a page footer's subreport with more rows than the footer has room for",
         [](Fixture &f) {
             f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("r[Line]"))->SetRowCount(1);
             subreportRows(f, f.band<TfrxPageFooter>(QStringLiteral("Foot"), 20, 40), 5);
         },
         "Рядки підзвіту Sub не вміщуються на сторінці під бендом Foot: цей бенд завершує сторінку, і нової "
         "сторінки для решти рядків він не почне"},
        {"an overlay whose memo lies below the page",
         [](Fixture &f) {
             f.memo(f.band<TfrxOverlay>(QStringLiteral("Over"), 0, 90), QStringLiteral("Low"), QStringLiteral("low"),
                    95);
             f.band<TfrxMasterData>(QStringLiteral("Data"), 100, 10, QStringLiteral("[Line]"))->SetRowCount(1);
         },
         "Бенд Over виходить за межі області друку сторінки"},
        {"a column header taller than the page",
         [](Fixture &f) {
             f.page->SetColumns(2);
             f.band<TfrxColumnHeader>(QStringLiteral("Cols"), 0, 110, QStringLiteral("c"));
             f.band<TfrxMasterData>(QStringLiteral("Data"), 120, 10, QStringLiteral("[Line]"))->SetRowCount(3);
         },
         "Бенд Data не вміщується на сторінці: бенди Cols, що повторюються на кожній сторінці, залишають для "
         "нього замало місця"},
        {"a page footer taller than the page",
         [](Fixture &f) {
             f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(3);
             f.band<TfrxPageFooter>(QStringLiteral("Foot"), 20, 120, QStringLiteral("f"));
         },
         "Бенд Data не вміщується на сторінці: бенди Foot, що повторюються на кожній сторінці, залишають для "
         "нього замало місця"},
        {"a page footer whose memo reaches below the page",
         [](Fixture &f) {
             f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(1);
             f.memo(f.band<TfrxPageFooter>(QStringLiteral("Foot"), 20, 30), QStringLiteral("Low"),
                    QStringLiteral("low"), 25);
         },
         "Бенд Foot виходить за межі області друку сторінки"},
        {"a page header that leaves less room than a record",
         [](Fixture &f) {
             f.band<TfrxPageHeader>(QStringLiteral("Head"), 0, 95, QStringLiteral("h"));
             f.band<TfrxMasterData>(QStringLiteral("Data"), 100, 10, QStringLiteral("[Line]"))->SetRowCount(2);
         },
         "Бенд Data не вміщується на сторінці: бенди Head, що повторюються на кожній сторінці, залишають для "
         "нього замало місця"},
        {"a row of columns taller than the room under the page header",
         [](Fixture &f) {
             f.band<TfrxPageHeader>(QStringLiteral("Head"), 0, 50, QStringLiteral("h"));
             auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 60, 60, QStringLiteral("[Line]"));
             data->Columns = 2;
             data->ColumnWidth = 50;
             data->SetRowCount(3);
         },
         "Бенд Data не вміщується на сторінці: бенди Head, що повторюються на кожній сторінці, залишають для "
         "нього замало місця"},
        {"a row of a cross table taller than the room under the page header",
         [](Fixture &f) {
             f.band<TfrxPageHeader>(QStringLiteral("Head"), 0, 95, QStringLiteral("h"));
             auto *rows = f.band<TfrxMasterData>(QStringLiteral("Rows"), 100, 10);
             rows->SetRowCount(1);
             f.memo(rows, QStringLiteral("Cell"), QStringLiteral("c"))->SetBounds(0, 0, 20, 10);
             across<TfrxMasterData>(f, QStringLiteral("Cells"), 0, 20)->SetRowCount(2);
         },
         "Бенд Rows не вміщується на сторінці: бенди Head, що повторюються на кожній сторінці, залишають для "
         "нього замало місця"},
        {"row titles of a cross table as wide as the page",
         [](Fixture &f) {
             auto *rows = f.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 10);
             rows->SetRowCount(2);
             f.memo(rows, QStringLiteral("Title"), QStringLiteral("r"))->SetBounds(0, 0, 90, 10);
             f.memo(rows, QStringLiteral("Cell"), QStringLiteral("c"))->SetBounds(100, 0, 20, 10);
             across<TfrxHeader>(f, QStringLiteral("Titles"), 0, 100)->ReprintOnNewPage = true;
             across<TfrxMasterData>(f, QStringLiteral("Cells"), 100, 20)->SetRowCount(3);
         },
         "Бенд Cells не вміщується на сторінці: бенди Titles, що повторюються на кожній сторінці, залишають для "
         "нього замало місця"},
        {"headers across that do not fit beside each other",
         [](Fixture &f) {
             auto *rows = f.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 10);
             rows->SetRowCount(2);
             f.memo(rows, QStringLiteral("Title"), QStringLiteral("r"))->SetBounds(0, 0, 60, 10);
             f.memo(rows, QStringLiteral("Group"), QStringLiteral("g"))->SetBounds(60, 0, 50, 10);
             f.memo(rows, QStringLiteral("Cell"), QStringLiteral("c"))->SetBounds(110, 0, 20, 10);
             across<TfrxHeader>(f, QStringLiteral("Titles"), 0, 60)->ReprintOnNewPage = true;
             auto *group = across<TfrxGroupHeader>(f, QStringLiteral("Groups"), 60, 50);
             group->Condition = QStringLiteral("1");
             group->ReprintOnNewPage = true;
             across<TfrxMasterData>(f, QStringLiteral("Cells"), 110, 20)->SetRowCount(3);
             across<TfrxGroupFooter>(f, QStringLiteral("GroupEnd"), 130, 5);
         },
         "Бенд Groups не вміщується на сторінці: бенди Titles, що повторюються на кожній сторінці, залишають "
         "для нього замало місця"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.make(f);
        EXPECT_FALSE(f.build()) << f.dump();
        EXPECT_EQ(f.report.Errors().join(u'\n').toStdString(), c.error);
        EXPECT_FALSE(f.report.Engine()->Running);
    }
}

// Every check of a place lets it lie a rounding of stored figures
// (kPlaceTolerance, 0.05) past its edge, as the cross table's overlap check
// now does: each case is 0.04 past the edge its check guards, on pages of
// 100 without margins, and builds. A band's height of -0.04 (a handler's
// sum of rounded figures) stopped the build.
TEST(Engine, EveryPlaceCheckLetsAPlaceLieARoundingPastItsEdge)
{
    struct Case {
        const char *name;
        std::function<void(Fixture &)> make;
    };
    const Case cases[] = {
        {"the print position above the page",
         onSecondRecord([](Fixture &f, TfrxDataBand *) { f.report.Engine()->CurY = -0.04; })},
        {"the print position right of the page",
         onSecondRecord([](Fixture &f, TfrxDataBand *) { f.report.Engine()->CurX = 100.04; })},
        {"the room to fill higher than the paper's",
         onSecondRecord([](Fixture &f, TfrxDataBand *) { f.report.Engine()->PageHeight = 100.04; })},
        {"a band's height below nought", onSecondRecord([](Fixture &, TfrxDataBand *data) { data->SetHeight(-0.04); })},
        {"an object right of the paper",
         [](Fixture &f) {
             auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"));
             data->SetRowCount(1);
             f.memo(data, QStringLiteral("Far"), QStringLiteral("far"))->SetLeft(100.04);
         }},
        {"a page footer reaching below the page",
         [](Fixture &f) {
             f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(1);
             f.band<TfrxPageFooter>(QStringLiteral("Foot"), 20, 10, QStringLiteral("f"))->Objects()[0]->SetTop(0.04);
         }},
        {"a page column left of the printable area",
         [](Fixture &f) {
             f.page->SetColumns(2);
             f.page->ColumnPositions()->Put(0, QStringLiteral("-0.01"));
             f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(12);
         }},
        {"a record under a page header that leaves it a rounding too little",
         [](Fixture &f) {
             f.band<TfrxPageHeader>(QStringLiteral("Head"), 0, 90.04, QStringLiteral("h"));
             f.band<TfrxMasterData>(QStringLiteral("Data"), 100, 10, QStringLiteral("[Line]"))->SetRowCount(2);
         }},
        {"a cell of a cross table a rounding wider than the page beside the titles",
         [](Fixture &f) {
             auto *rows = f.band<TfrxMasterData>(QStringLiteral("Rows"), 0, 10);
             rows->SetRowCount(1);
             f.memo(rows, QStringLiteral("Title"), QStringLiteral("r"))->SetBounds(0, 0, 40, 10);
             f.memo(rows, QStringLiteral("Cell"), QStringLiteral("c"))->SetBounds(40, 0, 60.04, 10);
             across<TfrxMasterData>(f, QStringLiteral("Cells"), 40, 60.04)->SetRowCount(2);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.make(f);
        EXPECT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
    }
}

// A record of a data band in columns that no page holds ends the row it is
// in and splits over pages as it would in one column; the records after it
// start a row below it (it was written whole below the page after a blank
// one). Records are 20 high; the tall one is 150 with a memo at 120 (memos
// 20 high: a line of their font is higher than 10).
TEST(Engine, RecordInColumnsThatNoPageHoldsSplitsAsInOneColumn)
{
    struct Case {
        const char *name;
        int tall;
        int columns;
        const char *dump;
    };
    const Case cases[] = {
        {"the first record of its row", 1, 2,
         "1 TfrxMasterData 0,0 r1\n"
         "2 TfrxMasterData 0,0 low1\n"
         "2 TfrxMasterData 0,40 r2\n"
         "2 TfrxMasterData 50,40 r3\n"},
        {"the second record of its row: the row ends before it", 2, 2,
         "1 TfrxMasterData 0,0 r1\n"
         "2 TfrxMasterData 0,0 r2\n"
         "3 TfrxMasterData 0,0 low2\n"
         "3 TfrxMasterData 0,40 r3\n"},
        {"the same in one column", 2, 0,
         "1 TfrxMasterData 0,0 r1\n"
         "2 TfrxMasterData 0,0 r2\n"
         "3 TfrxMasterData 0,0 low2\n"
         "3 TfrxMasterData 0,40 r3\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 20);
        data->SetRowCount(3);
        data->Columns = c.columns;
        data->ColumnWidth = 50;
        f.memo(data, QStringLiteral("Row"), QStringLiteral("r[Line]"))->SetHeight(20);
        TfrxMemoView *low = f.memo(data, QStringLiteral("Low"), QStringLiteral("low[Line]"), 120);
        low->SetHeight(20);
        low->SetVisible(false);
        f.report.OnBeforePrint = [&f, data, low, tall = c.tall](TfrxComponent *object) {
            if (object != data)
                return;
            const bool isTall = f.report.Engine()->CurLine == tall;
            data->SetHeight(isTall ? 150 : 20);
            low->SetVisible(isTall);
        };
        ASSERT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
        EXPECT_EQ(f.dump(), c.dump);
    }
}

// A subreport that shows, directly or through other pages, the page it lies
// on would run that page within itself without end (the stack overflowed).
TEST(Engine, SubreportShowingItsOwnPageIsAnError)
{
    struct Case {
        const char *name;
        // The pages a subreport on page i (from 1) shows: its band, its page.
        std::vector<std::pair<int, int>> links;
        const char16_t *error;
    };
    const Case cases[] = {
        {"on a page that a title's subreport shows", {{1, 2}, {2, 2}},
         u"Підзвіт Sub2 показує сторінку Page2, на якій лежить"},
        {"on the page the report prints", {{1, 1}}, u"Підзвіт Sub1 показує сторінку Page1, на якій лежить"},
        // Said before the run: the ring of pages two and three.
        {"through a third page", {{1, 2}, {2, 3}, {3, 2}},
         u"Підзвіт Sub2 показує сторінку Page3, яка вже будується"},
        // The main page shown by the second page's subreport: no page was
        // left to print by itself, and the report came out empty, nothing
        // said.
        {"the main page shown back", {{1, 2}, {2, 1}}, u"Підзвіт Sub1 показує сторінку Page2, яка вже будується"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        std::vector<TfrxReportPage *> pages{f.page};
        for (size_t i = 1; i < c.links.size(); ++i) {
            auto *page = new TfrxReportPage(&f.report);
            page->SetName(QStringLiteral("Page%1").arg(i + 1));
            pages.push_back(page);
        }
        for (size_t i = 0; i < c.links.size(); ++i) {
            const QString n = QString::number(i + 1);
            TfrxBand *band = i == 0 ? static_cast<TfrxBand *>(f.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 20))
                                    : f.band<TfrxMasterData>(QStringLiteral("Data") + n, 0, 20, QString(),
                                                             pages[static_cast<size_t>(c.links[i].first - 1)]);
            if (auto *data = dynamic_cast<TfrxDataBand *>(band))
                data->SetRowCount(1);
            auto *sub = new TfrxSubreport(band);
            sub->SetName(QStringLiteral("Sub") + n);
            sub->SetBounds(0, 0, 50, 20);
            sub->SetLinkedPage(pages[static_cast<size_t>(c.links[i].second - 1)]);
        }
        EXPECT_FALSE(f.build());
        EXPECT_TRUE(f.report.Errors().contains(QString::fromUtf16(c.error))) << f.report.Errors().join(u'\n').toStdString();
        EXPECT_FALSE(f.report.Engine()->Running);
    }
}

// A report's script or host that loads, clears or frees the report or its
// objects while the engine prints them is refused with an error: the band
// being printed was freed under the engine.
TEST(Engine, LoadingClearingOrFreeingTheReportWhileItBuildsIsRefused)
{
    struct Case {
        const char *name;
        const char *statement;
        std::function<void(TfrxReport &)> host;
        const char16_t *error;
    };
    const char16_t *report = u"Звіт будується: завантажити або очистити його зараз не можна";
    const char16_t *objects = u"Звіт будується: його об'єкти зараз не можна видалити або завантажити знову";
    const Case cases[] = {
        {"the script loads a report", "Report.LoadFromFile('none.fr3')", {}, report},
        {"the script clears the report", "Report.Clear", {}, report},
        {"the script clears the band", "Data.Clear", {}, objects},
        {"the script frees the memo", "DataMemo.Free", {}, objects},
        {"the script frees the report", "Report.Free", {}, objects},
        {"the host clears the report", nullptr, [](TfrxReport &r) { r.Clear(); }, report},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 20, QStringLiteral("[Line]"));
        data->SetRowCount(3);
        if (c.statement) {
            f.report.ScriptText()->SetText(QStringLiteral("procedure Row(Sender: TfrxComponent);\r\n"
                                                          "begin\r\n  if <Line> = 2 then %1;\r\nend;\r\n"
                                                          "begin\r\nend.")
                                               .arg(QLatin1String(c.statement)));
            data->OnBeforePrint = QStringLiteral("Row");
        } else {
            f.report.OnBeforePrint = [&](TfrxComponent *object) {
                if (object == data && f.report.Engine()->CurLine == 2)
                    c.host(f.report);
            };
        }
        EXPECT_FALSE(f.build());
        const QString error = QString::fromUtf16(c.error);
        EXPECT_TRUE(std::any_of(f.report.Errors().begin(), f.report.Errors().end(),
                                [&](const QString &line) { return line.contains(error); }))
            << f.report.Errors().join(u'\n').toStdString();
        // The template is whole: the band and its memo are there. The build
        // puts the template back from its saved copy (FreeDialogForms), so
        // they are found by name: the band made above is gone.
        auto *band = dynamic_cast<TfrxMasterData *>(f.report.FindObject(QStringLiteral("Data")));
        ASSERT_NE(band, nullptr);
        const TfrxComponent *memo = f.report.FindObject(QStringLiteral("DataMemo"));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Parent(), band);
        EXPECT_FALSE(f.report.Engine()->Running);
    }
}

TEST(Engine, UnknownDataSetOfTheReportStopsTheBuild)
{
    Fixture f;
    f.report.DataSets().Add()->SetDataSetName(QStringLiteral("Nowhere"));
    f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("x"))->SetRowCount(1);
    EXPECT_FALSE(f.build());
    ASSERT_EQ(f.report.Errors().size(), 1);
    EXPECT_TRUE(f.report.Errors()[0].contains(QLatin1String("Nowhere")));
    EXPECT_EQ(f.report.PreviewPages()->PageCount(), 0);
}

// ---------------------------------------------------------------- the run

TEST(Engine, TerminatedStopsTheLoopsAndTheRunStillFinishes)
{
    Fixture f;
    f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(10);
    f.band<TfrxReportSummary>(QStringLiteral("Summary"), 20, 10, QStringLiteral("End"));
    TfrxCustomEngine *engine = f.report.Engine();
    f.report.OnBeforePrint = [&](TfrxComponent *object) {
        if (object->Name() == QLatin1String("Data") && engine->CurLine == 3)
            f.report.SetTerminated(true);
    };
    EXPECT_TRUE(f.build());
    EXPECT_EQ(f.dump(), "1 TfrxMasterData 0,0 1\n"
                        "1 TfrxMasterData 0,10 2\n"
                        "1 TfrxMasterData 0,20 3\n"
                        "1 TfrxReportSummary 0,30 End\n");
    EXPECT_FALSE(engine->Running);
}

// Stopped in the first of two passes, the run ends there: the first pass's
// pages (their layout only) go, and no final pass prints the pages' frames
// without their rows. Stopped in the final pass, the rows so far stay.
TEST(Engine, TerminatedInTheFirstOfTwoPassesEndsTheRun)
{
    struct Case {
        const char *name;
        bool byScript;
        bool inFinalPass;
        const char *dump;
        int titles;
    };
    const Case cases[] = {
        {"the host stops the first pass", false, false, "", 1},
        {"the report's script stops the first pass", true, false, "", 1},
        // The page count is the whole first pass's.
        {"the host stops the final pass", false, true,
         "1 TfrxReportTitle 0,0 Title\n"
         "1 TfrxMasterData 0,10 1\n"
         "1 TfrxMasterData 0,20 2\n"
         "1 TfrxMasterData 0,30 3\n"
         "1 TfrxReportSummary 0,40 End\n"
         "1 TfrxPageFooter 0,90 Page 1 of 2\n",
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.report.EngineOptions()->DoublePass = true;
        f.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 10, QStringLiteral("Title"));
        auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 20, 10, QStringLiteral("[Line]"));
        data->SetRowCount(10);
        f.band<TfrxReportSummary>(QStringLiteral("Summary"), 40, 10, QStringLiteral("End"));
        f.band<TfrxPageFooter>(QStringLiteral("Footer"), 80, 10, QStringLiteral("Page [Page#] of [TotalPages]"));
        TfrxCustomEngine *engine = f.report.Engine();
        int titles = 0;
        f.report.OnBeforePrint = [&](TfrxComponent *object) {
            if (object->Name() == QLatin1String("Title"))
                ++titles;
            if (!c.byScript && object == data && engine->CurLine == 3 && engine->FinalPass == c.inFinalPass)
                f.report.SetTerminated(true);
        };
        if (c.byScript) {
            f.report.ScriptText()->SetText(u"var Shown: Integer;\r\n"
                                           u"procedure DataBefore(Sender: TfrxComponent);\r\n"
                                           u"begin\r\n"
                                           u"  Shown := Shown + 1;\r\n"
                                           u"  if Shown = 3 then Report.Terminated := True;\r\n"
                                           u"end;\r\n"
                                           u"begin\r\nend.");
            data->OnBeforePrint = QStringLiteral("DataBefore");
        }
        EXPECT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
        EXPECT_TRUE(f.report.Errors().isEmpty()) << f.report.Errors().join(u'\n').toStdString();
        EXPECT_EQ(f.dump(), c.dump);
        EXPECT_EQ(titles, c.titles);
        EXPECT_FALSE(engine->Running);
    }
}

TEST(Engine, FailingExpressionNamesItsObjectAndTheRunStillCloses)
{
    Fixture f;
    f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(3);
    f.band<TfrxReportSummary>(QStringLiteral("Summary"), 20, 10, QStringLiteral("[1 +]"));
    f.report.ScriptText()->SetText(u"var Stopped: Integer;\r\n"
                                   u"procedure AtStop(Sender: TObject);\r\n"
                                   u"begin\r\n"
                                   u"  Stopped := 1;\r\n"
                                   u"end;\r\n"
                                   u"begin\r\nend.");
    f.report.OnStopReport = QStringLiteral("AtStop");
    EXPECT_FALSE(f.build());
    ASSERT_FALSE(f.report.Errors().isEmpty());
    EXPECT_TRUE(f.report.Errors()[0].startsWith(QLatin1String("SummaryMemo: "))) << f.report.Errors().join(u'\n').toStdString();
    EXPECT_EQ(f.report.Calc(QStringLiteral("Stopped")), Variant(1));
    EXPECT_FALSE(f.report.Engine()->Running);
}

// A dialog form that answers with a modal result of its own.
struct AnsweringForm : DialogPageForm {
    explicit AnsweringForm(int answer, int &shown) : answer(answer), shown(shown) {}
    TComponent *Control() const override { return nullptr; }
    void SetBounds(int, int, int, int) override {}
    void SetCaption(const QString &) override {}
    void SetColor(int) override {}
    void SetFont(const TFont &) override {}
    int ShowModal(int, int, int) override
    {
        ++shown;
        result = answer;
        return result;
    }
    int ModalResult() const override { return result; }
    void SetModalResult(int value) override { result = value; }
    int answer, result = 0;
    int &shown;
};

struct AnsweringWindows : DialogPageWindows {
    std::unique_ptr<DialogPageForm> MakeForm(TfrxDialogPage &) override
    {
        return std::make_unique<AnsweringForm>(answer, shown);
    }
    int answer = 1;
    int shown = 0;
};

// A report with a dialog page holding one control before its report page.
struct DialogFixture : Fixture {
    explicit DialogFixture(int answer)
    {
        windows.answer = answer;
        lib.DialogPages = &windows;
        dialog = new TfrxDialogPage(&report);
        lib.DialogPages = nullptr;
        dialog->SetName(QStringLiteral("Dialog1"));
        new TfrxDialogControl(dialog);
        band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(2);
    }
    AnsweringWindows windows;
    TfrxDialogPage *dialog;
};

TEST(Engine, DialogPagesDecideWhetherTheReportIsBuilt)
{
    {
        SCOPED_TRACE("cancel");
        DialogFixture f(2);
        EXPECT_FALSE(f.build());
        EXPECT_EQ(f.windows.shown, 1);
        EXPECT_TRUE(f.report.Errors().isEmpty());
        EXPECT_EQ(f.report.PreviewPages()->PageCount(), 0);
    }
    {
        SCOPED_TRACE("OK");
        DialogFixture f(1);
        EXPECT_TRUE(f.build());
        EXPECT_EQ(f.windows.shown, 1);
        EXPECT_EQ(f.dump(), "1 TfrxMasterData 0,0 1\n1 TfrxMasterData 0,10 2\n");
    }
    {
        SCOPED_TRACE("the host shows the page instead and cancels");
        DialogFixture f(1);
        TfrxDialogPage *seen = nullptr;
        f.report.Engine()->OnShowDialogPage = [&](TfrxDialogPage *page) {
            seen = page;
            page->SetModalResult(2);
        };
        EXPECT_FALSE(f.build());
        EXPECT_EQ(seen, f.dialog);
        EXPECT_EQ(f.windows.shown, 0);
        EXPECT_EQ(f.report.PreviewPages()->PageCount(), 0);
    }
    {
        SCOPED_TRACE("the report's own procedure answers");
        DialogFixture f(1);
        f.report.ScriptText()->SetText(
            QStringLiteral("procedure Dialogs(var Go: Boolean);\nbegin\n  Go := False;\nend;\n\nbegin\nend."));
        f.report.OnRunDialogs = QStringLiteral(" Dialogs ");
        EXPECT_FALSE(f.build());
        EXPECT_TRUE(f.report.Errors().isEmpty()) << f.report.Errors().join(u'\n').toStdString();
        EXPECT_EQ(f.windows.shown, 0);
        EXPECT_EQ(f.report.PreviewPages()->PageCount(), 0);
    }
}

TEST(Engine, ManualBuildShowsTheBandsItAsksFor)
{
    Fixture f;
    f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(3);
    auto *child = f.band<TfrxChild>(QStringLiteral("Part"), 20, 10, QStringLiteral("Part"));
    f.band<TfrxReportSummary>(QStringLiteral("Summary"), 40, 10, QStringLiteral("End"));
    TfrxCustomEngine *engine = f.report.Engine();
    TfrxComponent *built = nullptr;
    f.report.OnManualBuild = [&](TfrxComponent *page) {
        built = page;
        engine->ShowBand(child);
        engine->ShowBand(child);
        engine->NewPage();
        engine->ShowBand(TfrxChild::staticClassInfo());
    };
    EXPECT_TRUE(f.build());
    EXPECT_EQ(built, f.page);
    EXPECT_EQ(f.dump(), "1 TfrxChild 0,0 Part\n"
                        "1 TfrxChild 0,10 Part\n"
                        "2 TfrxChild 0,0 Part\n"
                        "2 TfrxReportSummary 0,10 End\n");
}

// Each entry points at the top of its band: "text page top", the page
// from 0, the records' entries under the page's.
TEST(Engine, OutlineHoldsThePageAndItsRecords)
{
    struct Case {
        const char *name;
        std::function<void(Fixture &, TfrxMasterData *)> make;
        // "text page top" of each entry in order, the page from 0, the
        // page's entries with the records' under them.
        const char *items;
    };
    const Case cases[] = {
        // The page's entry again on the page a break started.
        {"records of 40", [](Fixture &, TfrxMasterData *) {},
         "Contents 0 0/Row 1 0 0/Row 2 0 40/Contents 1 0/Row 3 1 0"},
        // Records of 40 with a child of 10 below each on a page of 140: the
        // entries point at the records, not into them; the third record's
        // child goes to page 2, the record stays on page 1.
        {"records with a child below each",
         [](Fixture &f, TfrxMasterData *data) {
             f.page->SetPaperHeight(140 / fr01cm);
             data->SetChild(f.band<TfrxChild>(QStringLiteral("Kid"), 60, 10, QStringLiteral("Kid")));
         },
         "Contents 0 0/Row 1 0 0/Row 2 0 50/Row 3 0 100/Contents 1 0"},
        // Records of 60 that may split: the second begins at 60 on page 1
        // and ends on page 2 with its memo at 50; its entry is where it
        // begins, under that page's entry.
        {"a record that splits",
         [](Fixture &f, TfrxMasterData *data) {
             data->AllowSplit = true;
             data->SetHeight(60);
             data->SetRowCount(2);
             f.memo(data, QStringLiteral("Low"), QStringLiteral("low"), 50);
         },
         "Contents 0 0/Row 1 0 0/Row 2 0 60/Contents 1 0"},
        // Records of 40 in two columns: the third row, at 80, does not fit
        // and moves to the next page, and its entries with it (they pointed
        // at the old page's foot), under the next page's entry.
        {"a row of columns that moves to the next page",
         [](Fixture &, TfrxMasterData *data) {
             data->Columns = 2;
             data->ColumnWidth = 50;
             data->SetRowCount(6);
         },
         "Contents 0 0/Row 1 0 0/Row 2 0 0/Row 3 0 40/Row 4 0 40/Contents 1 0/Row 5 1 0/Row 6 1 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.page->OutlineText = QStringLiteral("'Contents'");
        auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 40, QStringLiteral("[Line]"));
        data->SetRowCount(3);
        data->OutlineText = QStringLiteral("'Row ' + IntToStr(<Line>)");
        c.make(f, data);
        ASSERT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
        TfrxCustomOutline *outline = f.report.PreviewPages()->Outline;
        QStringList items;
        auto item = [&](int i) {
            QString text;
            int page = -1, top = -1;
            outline->GetItem(i, text, page, top);
            items << QStringLiteral("%1 %2 %3").arg(text).arg(page).arg(top);
        };
        outline->LevelRoot();
        const int pages = outline->ItemCount();
        for (int p = 0; p < pages; ++p) {
            outline->LevelRoot();
            item(p);
            outline->LevelDown(p);
            for (int i = 0; i < outline->ItemCount(); ++i)
                item(i);
        }
        EXPECT_EQ(items.join(u'/').toStdString(), c.items);
    }
}

// The whole outline as "text page top{children}", the page from 0.
QString outlineTree(TfrxCustomOutline &outline)
{
    QStringList items;
    for (int i = 0; i < outline.ItemCount(); ++i) {
        QString text;
        int page = -1, top = -1;
        outline.GetItem(i, text, page, top);
        QString item = QStringLiteral("%1 %2 %3").arg(text).arg(page).arg(top);
        outline.LevelDown(i);
        if (outline.ItemCount() > 0)
            item += u'{' + outlineTree(outline) + u'}';
        outline.LevelUp();
        items << item;
    }
    return items.join(QStringLiteral(", "));
}

// A page break leaves the outline's level as it was: the records printed
// after it stay under their group or master (they became top-level
// entries), and the entries of a block kept together move with it. With
// the page's own entries, each group or master stays under the page where
// it begins and the ones after the break go under the next page's entry
// (they fell to the top level, beside the pages').
TEST(Engine, OutlineKeepsItsNestingOverPageBreaks)
{
    struct Case {
        const char *name;
        std::function<void(Fixture &)> make;
        const char *tree;
    };
    // Groups on "A" of ten units each over records of ten on a page of 100,
    // the records numbered from 1.
    const auto groups = [](Fixture &f, std::vector<const char *> keys) {
        std::vector<int> numbers(keys.size());
        std::iota(numbers.begin(), numbers.end(), 1);
        TfrxMasterData *data = grouped(f, QStringLiteral("[Items.\"N\"]"), table(keys, numbers),
                                       static_cast<int>(keys.size()), QString());
        f.report.FindObject(QStringLiteral("F"))->SetHeight(0);
        auto *group = static_cast<TfrxGroupHeader *>(f.report.FindObject(QStringLiteral("G")));
        group->OutlineText = QStringLiteral("<Items.\"A\">");
        data->OutlineText = QStringLiteral("<Items.\"N\">");
        return group;
    };
    const Case cases[] = {
        {"a group over a page break",
         [&](Fixture &f) { groups(f, {"x", "x", "x", "y", "y", "y", "y", "y", "y", "y"}); },
         "x 0 0{1 0 10, 2 0 20, 3 0 30}, y 0 40{4 0 50, 5 0 60, 6 0 70, 7 0 80, 8 0 90, 9 1 0, 10 1 10}"},
        {"a group kept together moves to the next page with its entries",
         [&](Fixture &f) { groups(f, {"x", "x", "x", "y", "y", "y", "y", "y", "y"})->KeepTogether = true; },
         "x 0 0{1 0 10, 2 0 20, 3 0 30}, y 1 0{4 1 10, 5 1 20, 6 1 30, 7 1 40, 8 1 50, 9 1 60}"},
        {"details that start new pages stay under their master",
         [](Fixture &f) {
             TfrxMasterData *master = masterWithDetails(f, {2, 1});
             master->OutlineText = QStringLiteral("'M' + IntToStr(<Line>)");
             auto *detail = static_cast<TfrxDataBand *>(f.report.FindObject(QStringLiteral("Detail")));
             detail->OutlineText = QStringLiteral("'D' + IntToStr(<Line>)");
             detail->StartNewPage = true;
         },
         "M1 0 0{D1 0 10, D2 1 0}, M2 1 10{D1 1 20}"},
        // The header of y at the foot of page 1, its records on page 2; z
        // begins on page 2.
        {"a group whose header ends a page, under the page's entry",
         [&](Fixture &f) {
             f.page->OutlineText = QStringLiteral("'P' + IntToStr(<Page#>)");
             groups(f, {"x", "x", "x", "x", "x", "x", "x", "x", "y", "y", "z"});
         },
         "P1 0 0{x 0 0{1 0 10, 2 0 20, 3 0 30, 4 0 40, 5 0 50, 6 0 60, 7 0 70, 8 0 80}, y 0 90{9 1 0, 10 1 10}}, "
         "P2 1 0{z 1 20{11 1 30}}"},
        {"a group kept together goes to the next page's entry",
         [&](Fixture &f) {
             f.page->OutlineText = QStringLiteral("'P' + IntToStr(<Page#>)");
             groups(f, {"x", "x", "x", "y", "y", "y", "y", "y", "y", "y"})->KeepTogether = true;
         },
         "P1 0 0{x 0 0{1 0 10, 2 0 20, 3 0 30}}, "
         "P2 1 0{y 1 0{4 1 10, 5 1 20, 6 1 30, 7 1 40, 8 1 50, 9 1 60, 10 1 70}}"},
        {"a master whose details start a new page, under the page's entry",
         [](Fixture &f) {
             f.page->OutlineText = QStringLiteral("'P' + IntToStr(<Page#>)");
             TfrxMasterData *master = masterWithDetails(f, {2, 1});
             master->OutlineText = QStringLiteral("'M' + IntToStr(<Line>)");
             auto *detail = static_cast<TfrxDataBand *>(f.report.FindObject(QStringLiteral("Detail")));
             detail->OutlineText = QStringLiteral("'D' + IntToStr(<Line>)");
             detail->StartNewPage = true;
         },
         "P1 0 0{M1 0 0{D1 0 10, D2 1 0}}, P2 1 0{M2 1 10{D1 1 20}}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.make(f);
        ASSERT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
        TfrxCustomOutline *outline = f.report.PreviewPages()->Outline;
        outline->LevelRoot();
        EXPECT_EQ(outlineTree(*outline).toStdString(), c.tree);
    }
}

// An anchor made while a band prints (a script's Engine.AddAnchor in its
// OnBeforePrint) points where the band went, as its outline entry does,
// on every road that moves a band or a block after it was begun: a group
// kept together, a record that does not fit, a header kept with its first
// record, a child kept with its band, a band whose first part goes to the
// next page, a row of columns moved on. "name page top" per anchor, the
// page from 0; each band's place worked out by hand on pages of 100. The
// anchors stayed where the band was begun (page 0, its top there).
TEST(Engine, AnchorsMoveWithTheirBandsAsOutlineEntriesDo)
{
    struct Case {
        const char *name;
        std::function<void(Fixture &)> make;
        // The bands whose prints make an anchor named by the band and the
        // print's number (G1, G2, ...).
        QStringList bands;
        const char *anchors;
    };
    const auto title = [](Fixture &f, double height) {
        f.band<TfrxReportTitle>(QStringLiteral("Title"), 0, height, QStringLiteral("T"));
    };
    const Case cases[] = {
        // x: G at 0, records at 10 to 30; y: G at 40, records 4 to 8 at 50
        // to 90, record 9 at 100 does not fit: y's block goes to page 2.
        {"a group kept together",
         [](Fixture &f) {
             std::vector<int> numbers(9);
             std::iota(numbers.begin(), numbers.end(), 1);
             grouped(f, QStringLiteral("[Items.\"N\"]"),
                     table({"x", "x", "x", "y", "y", "y", "y", "y", "y"}, numbers), 9, QString());
             f.report.FindObject(QStringLiteral("F"))->SetHeight(0);
             static_cast<TfrxGroupHeader *>(f.report.FindObject(QStringLiteral("G")))->KeepTogether = true;
         },
         {QStringLiteral("G")}, "G1 0 0, G2 1 0"},
        // Records of 10: the eleventh, begun at 100, prints at the top of
        // page 2.
        {"a record that does not fit",
         [](Fixture &f) { f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(11); },
         {QStringLiteral("Data")}, "Data10 0 90, Data11 1 0"},
        // The title takes 85; the header fits at 85, its first record at 95
        // does not: both go to page 2, at 0 and 10.
        {"a header kept with its first record",
         [&](Fixture &f) {
             title(f, 85);
             f.band<TfrxHeader>(QStringLiteral("Head"), 90, 10, QStringLiteral("H"));
             auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 100, 10, QStringLiteral("[Line]"));
             data->SetRowCount(2);
             data->KeepHeader = true;
         },
         {QStringLiteral("Head"), QStringLiteral("Data")}, "Head1 1 0, Data1 1 10, Data2 1 20"},
        // The record fits at 85, its child at 95 does not: both go to page
        // 2, at 0 and 10.
        {"a child kept with its band",
         [&](Fixture &f) {
             title(f, 85);
             auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 90, 10, QStringLiteral("[Line]"));
             data->SetRowCount(1);
             data->KeepChild = true;
             data->SetChild(f.band<TfrxChild>(QStringLiteral("Kid"), 110, 10, QStringLiteral("Kid")));
         },
         {QStringLiteral("Data"), QStringLiteral("Kid")}, "Data1 1 0, Kid1 1 10"},
        // Begun at 95, the band that may split holds nothing that fits the 5
        // left (its first memo lies at 10): its first part prints at the top
        // of page 2.
        {"a band whose first part goes to the next page",
         [&](Fixture &f) {
             title(f, 95);
             splitting(f, QStringLiteral("S"), 100, 10);
         },
         {QStringLiteral("S")}, "S1 1 0"},
        // Two columns begun at 95: the row reaches 105 and moves to page 2
        // with both records, at 0.
        {"a row of columns moved to the next page",
         [&](Fixture &f) {
             title(f, 95);
             auto *data = f.band<TfrxMasterData>(QStringLiteral("Data"), 100, 10, QStringLiteral("[Line]"));
             data->Columns = 2;
             data->ColumnWidth = 50;
             data->SetRowCount(2);
         },
         {QStringLiteral("Data")}, "Data1 1 0, Data2 1 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.make(f);
        auto *pages = dynamic_cast<TfrxPreviewPages *>(f.report.PreviewPages());
        ASSERT_TRUE(pages);
        std::map<QString, int> prints;
        f.report.OnBeforePrint = [&](TfrxComponent *object) {
            if (c.bands.contains(object->Name()))
                pages->AddAnchor(object->Name() + QString::number(++prints[object->Name()]));
        };
        ASSERT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
        QStringList found;
        for (const QString &expected : QString::fromLatin1(c.anchors).split(QStringLiteral(", "))) {
            const QString text = expected.section(u' ', 0, 0);
            const TfrxXMLItem *anchor = pages->FindAnchor(text);
            found << (anchor ? QStringLiteral("%1 %2 %3").arg(text, anchor->PropText("page"), anchor->PropText("top"))
                             : text + QStringLiteral(" none"));
        }
        EXPECT_EQ(found.join(QStringLiteral(", ")).toStdString(), c.anchors);
    }
}

// A contents line of a two-pass report: the first pass's anchors give the
// pages of the groups, y's kept block on page 2 (the title 10 high, x at
// 10 to 40, y begun at 50, its fifth record at 100 does not fit). It said
// page 1, where y was begun.
TEST(Engine, ContentsByAnchorsOfTheFirstPassNameTheKeptGroupsPage)
{
    Fixture f;
    f.report.EngineOptions()->DoublePass = true;
    f.report.ScriptText()->SetText(u"procedure GBefore(Sender: TfrxComponent);\r\n"
                                   u"begin\r\n"
                                   u"  if not Engine.FinalPass then Engine.AddAnchor(<Items.\"A\">);\r\n"
                                   u"end;\r\n"
                                   u"begin\r\nend.");
    f.band<TfrxReportTitle>(QStringLiteral("Title"), 0, 10,
                            QStringLiteral("x [Engine.GetAnchorPage('x')], y [Engine.GetAnchorPage('y')]"))
        ->Objects()[0]->SetWidth(100);
    std::vector<int> numbers(9);
    std::iota(numbers.begin(), numbers.end(), 1);
    grouped(f, QStringLiteral("[Items.\"N\"]"), table({"x", "x", "x", "y", "y", "y", "y", "y", "y"}, numbers), 9,
            QString());
    f.report.FindObject(QStringLiteral("F"))->SetHeight(0);
    auto *group = static_cast<TfrxGroupHeader *>(f.report.FindObject(QStringLiteral("G")));
    group->KeepTogether = true;
    group->OnBeforePrint = QStringLiteral("GBefore");
    ASSERT_TRUE(f.build()) << f.report.Errors().join(u'\n').toStdString();
    const std::string dump = f.dump();
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "1 TfrxReportTitle 0,0 x 1, y 2");
    EXPECT_NE(dump.find("2 TfrxGroupHeader 0,0 y\n"), std::string::npos) << dump;
}

TEST(Engine, PrintOnPreviousPageGoesOnBelowTheLastBand)
{
    Fixture f;
    f.band<TfrxMasterData>(QStringLiteral("Data"), 0, 10, QStringLiteral("[Line]"))->SetRowCount(2);
    auto *second = new TfrxReportPage(&f.report);
    second->SetName(QStringLiteral("Page2"));
    second->PrintOnPreviousPage = true;
    f.band<TfrxReportTitle>(QStringLiteral("Title2"), 0, 10, QStringLiteral("Second"), second);
    f.band<TfrxMasterData>(QStringLiteral("Data2"), 20, 10, QStringLiteral("[Line]"), second)->SetRowCount(1);
    EXPECT_TRUE(f.build());
    EXPECT_EQ(f.dump(), "1 TfrxMasterData 0,0 1\n"
                        "1 TfrxMasterData 0,10 2\n"
                        "1 TfrxReportTitle 0,20 Second\n"
                        "1 TfrxMasterData 0,30 1\n");
}

} // namespace
