// The totals list driven as the engine drives it: the calls found in the
// memos of footers, records fed per band, answers asked by the band that
// prints them, resets, keeps and the final pass's clearing. The record's
// value comes from a report variable the test sets before each record.

#include "ReportTestClasses.h"

#include "xmlreports/Aggregates.h"
#include "xmlreports/Bands.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"

#include <gtest/gtest.h>

using namespace xmlreports;
using platform::Variant;

namespace {

class Aggregates : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        data = new TfrxMasterData(page);
        data->SetName(QStringLiteral("MasterData1"));
        footer = new TfrxFooter(page);
        footer->SetName(QStringLiteral("Footer1"));
        // The links the engine makes when it prepares the bands.
        data->FooterBand = footer;
        page->HorizontalBands = {data};
        // The report functions the expressions call, as a run sets them up.
        ASSERT_TRUE(report.SetUpScript());
    }

    TfrxMemoView *memo(TfrxBand *band, const QString &name, const QString &text)
    {
        auto *m = new TfrxMemoView(band);
        m->SetName(name);
        m->SetText(text);
        return m;
    }

    // One printed record of the band whose "Price" is the value.
    void record(const Variant &price, TfrxBand *band = nullptr, int column = 0)
    {
        report.Variables().SetVariable(QStringLiteral("Price"), price);
        list.AddValue(band ? band : data, column);
    }

    Variant sum(TfrxBand *printBand, const QString &expression = QStringLiteral("<Price>"), int flags = 0)
    {
        return list.GetValue(printBand, 0, QStringLiteral("SUM"), expression, nullptr, flags);
    }

    // Started before the fixture's report is made: its script takes the
    // modules then.
    xmltest::TestLibrary lib;
    TfrxReport report{lib};
    TfrxReportPage *page = nullptr;
    TfrxMasterData *data = nullptr;
    TfrxFooter *footer = nullptr;
    TfrxAggregateList list{&report};
};

TEST_F(Aggregates, FooterTotalRestartsAfterItsFooterPrints)
{
    memo(footer, QStringLiteral("Memo1"), QStringLiteral("Total: [SUM(<Price>)]"));
    list.AddAggregates(page);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->DataBand, data);
    EXPECT_EQ(list.Items(0)->PrintBand, footer);
    EXPECT_EQ(list.Items(0)->MemoName, QStringLiteral("Memo1"));

    EXPECT_EQ(sum(footer).toInt(), 0) << "nothing yet is 0, not Null";
    for (int price : {1, 2, 3})
        record(Variant(price));
    EXPECT_EQ(sum(footer).toInt(), 6);
    EXPECT_EQ(sum(footer, QStringLiteral("  <PRICE> ")).toInt(), 6) << "expression compared trimmed, case ignored";
    list.Reset(footer);
    record(Variant(10));
    EXPECT_EQ(sum(footer).toInt(), 10) << "the next group's footer starts from 0";

    // A question that matches no item: another print band, kind or band.
    EXPECT_TRUE(sum(data).isNull());
    EXPECT_TRUE(list.GetValue(footer, 0, QStringLiteral("MAX"), QStringLiteral("<Price>"), nullptr, 0).isNull());
    EXPECT_TRUE(list.GetValue(footer, 0, QStringLiteral("SUM"), QStringLiteral("<Price>"), footer, 0).isNull());
    EXPECT_EQ(list.GetValue(footer, 0, QStringLiteral("SUM"), QStringLiteral("<Price>"), data, 0).toInt(), 10);
}

TEST_F(Aggregates, RunningTotalAndFlags)
{
    auto *group = new TfrxGroupHeader(page);
    auto *groupFooter = new TfrxGroupFooter(page);
    group->SubBands = {group};
    group->GroupFooterBand = groupFooter;
    data->GroupBand = group;
    memo(groupFooter, QStringLiteral("Memo1"),
         QStringLiteral("[SUM(<Price>, MasterData1, 2)] [SUM(<Price>)] [COUNT(MasterData1, 1)]"));
    list.AddAggregates(page);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.Items(0)->DontReset);
    EXPECT_TRUE(list.Items(2)->CountInvisible);

    record(Variant(1));
    record(Variant(2));
    list.Reset(groupFooter);
    record(Variant(4));
    data->SetVisible(false);
    record(Variant(100)); // counted only by the item that counts invisible records
    EXPECT_EQ(sum(groupFooter, QStringLiteral("<Price>"), 2).toInt(), 7) << "the running total spans both groups";
    EXPECT_EQ(sum(groupFooter).toInt(), 4);
    EXPECT_EQ(list.GetValue(groupFooter, 0, QStringLiteral("COUNT"), QString(), data, 1).toInt(), 2);
    EXPECT_TRUE(list.GetValue(groupFooter, 0, QStringLiteral("COUNT"), QString(), data, 0).isNull())
        << "flags must match";

    // A total whose footer never prints gathers until the final pass clears.
    list.ClearValues();
    EXPECT_EQ(sum(groupFooter, QStringLiteral("<Price>"), 2).toInt(), 0);
    EXPECT_TRUE(list.Items(0)->DontReset) << "clearing keeps the item a running total";
}

TEST_F(Aggregates, AverageMinMaxAndCount)
{
    auto *summary = new TfrxReportSummary(page);
    memo(footer, QStringLiteral("Memo1"), QStringLiteral("[AVG(<Price>)] [MIN(<Price>)] [MAX(<Price>)]"));
    memo(summary, QStringLiteral("Memo2"), QStringLiteral("[COUNT(MasterData1)] [COUNT()]"));
    list.AddAggregates(page);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Items(3)->DataBand, data);
    EXPECT_EQ(list.Items(4)->DataBand, data) << "the summary's default band is the first data band";

    record(Variant(2));
    record(Variant::null());
    record(Variant(4));
    record(Variant(true));
    auto ask = [&](const char *name, TfrxBand *band) {
        return list.GetValue(band, 0, QLatin1String(name), QStringLiteral("<Price>"), nullptr, 0);
    };
    EXPECT_DOUBLE_EQ(ask("AVG", footer).toDouble(), 7.0 / 3) << "Null is not counted; True is 1";
    EXPECT_EQ(ask("MIN", footer).toInt(), 1);
    EXPECT_EQ(ask("MAX", footer).toInt(), 4);
    EXPECT_EQ(list.GetValue(summary, 0, QStringLiteral("COUNT"), QString(), nullptr, 0).toInt(), 4);
}

TEST_F(Aggregates, AverageSkipsNull)
{
    memo(footer, QStringLiteral("Memo1"), QStringLiteral("[AVG(<Price>)]"));
    list.AddAggregates(page);
    record(Variant(2));
    record(Variant::null());
    record(Variant(4));
    EXPECT_EQ(list.GetValue(footer, 0, QStringLiteral("AVG"), QStringLiteral("<Price>"), nullptr, 0).toInt(), 3);
}

// An empty field (a date not filled in, a blank text) is no value, as Null
// is: MIN and MAX pass it over, AVG does not count it, COUNT counts the
// record. A date with one empty beside it stopped the build ("Невозможно
// преобразовать тип variant (String) в тип (Double)").
TEST_F(Aggregates, EmptyValuesArePassedOver)
{
    memo(footer, QStringLiteral("Memo1"),
         QStringLiteral("[MIN(<Price>)] [MAX(<Price>)] [AVG(<Price>)] [SUM(<Price>)] [COUNT(MasterData1)]"));
    list.AddAggregates(page);
    ASSERT_EQ(list.Count(), 5);
    auto ask = [&](const char *name) {
        return list.GetValue(footer, 0, QLatin1String(name), QLatin1String(name) == QLatin1String("COUNT")
                                                               ? QString()
                                                               : QStringLiteral("<Price>"),
                             nullptr, 0);
    };
    // 2 November 2023 and 15 March 2024 as day numbers; a text is the
    // variable's expression, a quoted one a text.
    const Variant first = Variant::date(45232), last = Variant::date(45366);
    const Variant empty(QStringLiteral("''")), blank(QStringLiteral("'  '"));
    for (const Variant &v : {empty, last, Variant::null(), blank, first, Variant()})
        record(v);
    EXPECT_EQ(ask("MIN").toDouble(), 45232);
    EXPECT_EQ(ask("MAX").toDouble(), 45366);
    EXPECT_EQ(ask("AVG").toDouble(), (45232.0 + 45366) / 2);
    EXPECT_EQ(ask("COUNT").toInt(), 6);
    list.Reset(footer);
    for (const Variant &v : {empty, Variant(2.5), Variant::null(), Variant(4)})
        record(v);
    EXPECT_EQ(ask("SUM").toDouble(), 6.5);
    EXPECT_EQ(ask("MIN").toDouble(), 2.5);
}

TEST_F(Aggregates, WhatIsNotCollected)
{
    TfrxMemoView *off = memo(footer, QStringLiteral("Memo1"), QStringLiteral("[SUM(<Price>)]"));
    off->AllowExpressions = false;
    // A page footer without a data band running down totals no record.
    auto *pageFooter = new TfrxPageFooter(page);
    memo(pageFooter, QStringLiteral("Memo2"), QStringLiteral("[SUM(<Price>)]"));
    // A memo of a data band running down is no total's place, nor one of a
    // header printed before the records; a header's child neither. A
    // running total is one anywhere: the sum of the records so far.
    memo(data, QStringLiteral("Memo3"), QStringLiteral("[SUM(<Price>)] [SUM(<Price>, MasterData1, 2)]"));
    auto *header = new TfrxHeader(page);
    header->SetName(QStringLiteral("Header1"));
    memo(header, QStringLiteral("Memo4"), QStringLiteral("[COUNT(MasterData1, 2)] [COUNT(MasterData1)] [MAX(<Price>)]"));
    page->HorizontalBands.clear();
    list.AddAggregates(page);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0)->DataBand, nullptr);
    record(Variant(5));
    EXPECT_EQ(sum(pageFooter).toInt(), 0);
    list.Clear();
    page->HorizontalBands = {data};
    list.AddAggregates(page);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.Items(0)->IsPageFooter);
    EXPECT_EQ(list.Items(0)->DataBand, data);
    EXPECT_EQ(list.Items(1)->PrintBand, data);
    EXPECT_EQ(list.Items(1)->DataBand, data) << "a data band's own column totals its records";
    EXPECT_EQ(list.Items(2)->PrintBand, header);
    // The memos whose calls nothing answers, each with its first such call;
    // the memo not evaluated is none of them. Asking leaves the list as it
    // was.
    const std::vector<TfrxAggregateList::Unanswered> unanswered = list.UnansweredCalls(page);
    ASSERT_EQ(unanswered.size(), 2u);
    EXPECT_EQ(unanswered[0].memo->Name(), QStringLiteral("Memo3"));
    EXPECT_EQ(unanswered[0].band, data);
    EXPECT_EQ(unanswered[0].call, QStringLiteral("SUM(<Price>)"));
    EXPECT_EQ(unanswered[1].memo->Name(), QStringLiteral("Memo4"));
    EXPECT_EQ(unanswered[1].call, QStringLiteral("COUNT(MasterData1)"));
    EXPECT_EQ(unanswered[1].band, header);
    EXPECT_EQ(list.Count(), 3);

    // The data band's running total asked while its record prints counts
    // that record, which is added once it is placed.
    record(Variant(2));
    report.Variables().SetVariable(QStringLiteral("Price"), Variant(3));
    EXPECT_EQ(list.GetValue(data, 0, 0, QStringLiteral("SUM"), QStringLiteral("<Price>"), nullptr, 2, {}, data).toInt(),
              5);
    EXPECT_EQ(sum(data, QStringLiteral("<Price>"), 2).toInt(), 2);
}

TEST_F(Aggregates, FailingExpressionNamesItsMemo)
{
    TfrxMemoView *failing = memo(footer, QStringLiteral("TotalMemo"), QStringLiteral("[SUM(<Price> +)]"));
    list.AddAggregates(page);
    try {
        record(Variant(1));
        ADD_FAILURE() << "an expression that does not compile";
    } catch (const ReportException &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TotalMemo: "))) << e.message().toStdString();
    }
    EXPECT_EQ(report.Errors().size(), 1);

    // Values that do not compare (a date, then a text) name the memo too.
    delete failing;
    list.Clear();
    memo(footer, QStringLiteral("FirstMemo"), QStringLiteral("[MIN(<Price>)]"));
    list.AddAggregates(page);
    record(Variant::date(45232));
    try {
        record(Variant(QStringLiteral("'не дата'")));
        ADD_FAILURE() << "a text beside a date";
    } catch (const ReportException &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("FirstMemo: MIN(<Price>): "))) << e.message().toStdString();
    }
}

TEST_F(Aggregates, DetailsAndOwnDelimiters)
{
    auto *detail = new TfrxDetailData(page);
    detail->SetName(QStringLiteral("DetailData1"));
    auto *detailFooter = new TfrxFooter(page);
    detail->FooterBand = detailFooter;
    data->SubBands = {detail};
    TfrxMemoView *m = memo(detailFooter, QStringLiteral("Memo1"), QStringLiteral("<%SUM(<Price>)%> [MAX(<Price>)]"));
    m->ExpressionDelimiters = QStringLiteral("<%,%>");
    list.AddAggregates(page);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->AggregateText, QStringLiteral("SUM(<Price>)"));
    EXPECT_EQ(list.Items(0)->DataBand, detail);
}

// The fault: a footer's reset leaves the page-footer total Null, and the
// kept records' total joined with Null was lost, so the new page's total
// left out the records the keep moved there.
TEST_F(Aggregates, KeptRecordsCountOnTheNewPage)
{
    auto *pageFooter = new TfrxPageFooter(page);
    memo(pageFooter, QStringLiteral("Memo1"), QStringLiteral("[SUM(<Price>)] [COUNT()]"));
    list.AddAggregates(page);
    ASSERT_EQ(list.Count(), 2);

    record(Variant(1));
    record(Variant(2));
    list.StartKeep();
    record(Variant(3));
    record(Variant(4));
    // The kept block does not fit: the old page's footer prints without it.
    EXPECT_EQ(sum(pageFooter).toInt(), 3);
    EXPECT_EQ(list.GetValue(pageFooter, 0, QStringLiteral("COUNT"), QString(), nullptr, 0).toInt(), 2);
    list.Reset(pageFooter);
    list.EndKeep();
    record(Variant(5));
    EXPECT_EQ(sum(pageFooter).toInt(), 12) << "the moved records count on the new page";
    EXPECT_EQ(list.GetValue(pageFooter, 0, QStringLiteral("COUNT"), QString(), nullptr, 0).toInt(), 3);

    // A keep that ends on the same page merges into the running value.
    list.StartKeep();
    record(Variant(6));
    list.EndKeep();
    EXPECT_EQ(sum(pageFooter).toInt(), 18);
}

// The fault: the per-column arrays held 1,001 entries while the column
// number of a band running across has no bound.
TEST_F(Aggregates, ColumnsOfABandRunningAcrossHaveNoBound)
{
    auto *across = new TfrxMasterData(page);
    across->SetName(QStringLiteral("MasterData2"));
    across->Vertical = true;
    page->VerticalBands = {across};
    memo(across, QStringLiteral("Memo1"), QStringLiteral("[SUM(<Price>)]"));
    list.AddAggregates(page);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->PrintBand, across);

    // A memo of the summary lying inside the band running across totals
    // its column there and prints with the summary; it totals the records
    // of the summary's default band, as the summary's own memos do.
    auto *summary = new TfrxReportSummary(page);
    TfrxMemoView *cross = memo(across, QStringLiteral("Memo2"), QStringLiteral("[MAX(<Price>)]"));
    TfrxMemoView *plain = memo(across, QStringLiteral("Memo3"), QStringLiteral("[MIN(<Price>)]"));
    list.Clear();
    list.AddAggregates(page, [&](const TfrxComponent *o) -> TfrxBand * {
        return o == cross ? static_cast<TfrxBand *>(summary) : o == plain ? data : nullptr;
    });
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0)->PrintBand, across);
    EXPECT_EQ(list.Items(1)->PrintBand, summary);
    EXPECT_EQ(list.Items(2)->PrintBand, across) << "a data band is no place of totals";
    EXPECT_EQ(list.Items(0)->DataBand, across);
    EXPECT_EQ(list.Items(1)->DataBand, data) << "the summary's default band";
    EXPECT_EQ(list.Items(2)->DataBand, across);

    record(Variant(5), across, 1);
    record(Variant(7), across, 1);
    record(Variant(9), across, 1000);
    record(Variant(11), across, 1001);
    record(Variant(13), across, 5000);
    auto column = [&](int c) {
        return list.GetValue(across, c, QStringLiteral("SUM"), QStringLiteral("<Price>"), nullptr, 0).toInt();
    };
    EXPECT_EQ(column(1), 12);
    EXPECT_EQ(column(1000), 9);
    EXPECT_EQ(column(1001), 11);
    EXPECT_EQ(column(5000), 13);
    EXPECT_EQ(column(2), 0);
    EXPECT_EQ(column(7000), 0) << "beyond every column asked so far";
    // The cells of the summary's column 1 over the rows of its default band.
    record(Variant(5), data, 1);
    record(Variant(7), data, 1);
    record(Variant(6), data, 2);
    EXPECT_EQ(list.GetValue(summary, 1, QStringLiteral("MAX"), QStringLiteral("<Price>"), nullptr, 0).toInt(), 7);
    list.Reset(across);
    EXPECT_EQ(column(5000), 0);
}

// A page of 100 by 100 units built through the engine over rows of numbers
// in memory; the texts of its page footers.
class PageTotals : public ::testing::Test {
protected:
    void SetUp() override
    {
        report.EngineOptions()->NewSilentMode = simSilent;
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
        page->SetPaperWidth(100 / fr01cm);
        page->SetPaperHeight(100 / fr01cm);
    }

    TfrxUserDataSet *rows(const QString &name, std::vector<int> values)
    {
        auto *set = new TfrxUserDataSet(&report);
        set->SetName(name);
        set->RangeEnd = reCount;
        set->RangeEndCount = int(values.size());
        set->OnGetValue = [set, values](const QString &, Variant &value) {
            value = Variant(values[std::min<size_t>(size_t(set->RecNo), values.size() - 1)]);
        };
        report.DataSets().Add()->SetDataSet(set);
        return set;
    }

    template <class T>
    T *band(const QString &name, double top, const QString &text, double height = 10)
    {
        auto *b = new T(page);
        b->SetName(name);
        b->SetBounds(0, top, 100, height);
        auto *m = new TfrxMemoView(b);
        m->SetName(name + QStringLiteral("Memo"));
        m->SetBounds(0, 0, 50, 10);
        m->SetText(text);
        return b;
    }

    // The texts of the page footers, one a line.
    std::string footers()
    {
        QStringList texts;
        TfrxCustomPreviewPages *pages = report.PreviewPages();
        for (int i = 0; i < pages->PageCount(); ++i)
            for (TfrxComponent *b : pages->GetPage(i)->Objects())
                if (dynamic_cast<TfrxPageFooter *>(b))
                    texts << static_cast<TfrxMemoView *>(b->Objects().front())->Text().trimmed();
        return texts.join(u'\n').toStdString();
    }

    xmltest::TestLibrary lib;
    TfrxReport report{lib};
    TfrxReportPage *page = nullptr;
};

// The same through the engine: a master record kept with its seven details
// moves to page 2, and its total goes with it.
TEST_F(PageTotals, PageFooterTotalFollowsTheKeptRecords)
{
    auto *master = band<TfrxMasterData>(QStringLiteral("Master"), 0, QStringLiteral("M[Items.\"N\"]"));
    TfrxUserDataSet *items = rows(QStringLiteral("Items"), {5, 7});
    master->SetDataSet(items);
    master->KeepTogether = true;
    auto *detail = band<TfrxDetailData>(QStringLiteral("Detail"), 20, QStringLiteral("D"));
    TfrxUserDataSet *subs = rows(QStringLiteral("Subs"), {0});
    subs->OnFirst = [subs, items](TObject *) { subs->RangeEndCount = items->RecNo == 0 ? 2 : 7; };
    detail->SetDataSet(subs);
    band<TfrxPageFooter>(QStringLiteral("Footer"), 80, QStringLiteral("[Page#]: [SUM(<Items.\"N\">, Master)]"));

    ASSERT_TRUE(report.BuildReport()) << report.Errors().join(u'\n').toStdString();
    EXPECT_EQ(footers(), "1: 5\n2: 7");
}

// A data band in two columns, 40 high, under a page footer of 10: the third
// row (the fifth record) does not fit and moves whole to page 2, which
// counts it; the first page counts the four records it prints.
TEST_F(PageTotals, PageFooterTotalFollowsTheRowOfColumnsMovedToTheNextPage)
{
    auto *data = band<TfrxMasterData>(QStringLiteral("Data"), 0, QStringLiteral("[Items.\"N\"]"), 40);
    data->SetDataSet(rows(QStringLiteral("Items"), {1, 10, 100, 1000, 10000}));
    data->Columns = 2;
    data->ColumnWidth = 50;
    band<TfrxPageFooter>(QStringLiteral("Footer"), 80, QStringLiteral("[Page#]: [SUM(<Items.\"N\">)]"));

    ASSERT_TRUE(report.BuildReport()) << report.Errors().join(u'\n').toStdString();
    EXPECT_EQ(footers(), "1: 1111\n2: 10000");
}

struct ScanCase {
    const char *text;
    std::vector<const char *> calls; // the call texts found, in order
};

TEST_F(Aggregates, ScannerFindsTheCalls)
{
    report.Variables().SetVariable(QStringLiteral("Total"), Variant(QStringLiteral("MAX(<Price>)")));
    report.Variables().SetVariable(QStringLiteral("Loop1"), Variant(QStringLiteral("Loop2 + SUM(1)")));
    report.Variables().SetVariable(QStringLiteral("Loop2"), Variant(QStringLiteral("Loop1")));
    const ScanCase cases[] = {
        {"[SUM(<Price>)]", {"SUM(<Price>)"}},
        {"[sum(<Price>)] and [Count()]", {"sum(<Price>)", "Count()"}},
        {"['(' + FormatFloat('0.00', SUM(<Price>)) + ')']", {"SUM(<Price>)"}},
        {"[\"SUM(1)\" + 'MAX(2)']", {}},
        {"[<MIN(<Price>, MasterData1)> * 2]", {"MIN(<Price>, MasterData1)"}},
        {"[SUM (<Price>)]", {}},
        {"[SUMMARY(<Price>)]", {}},
        {"[Итог+SUM(<Цена>)]", {"SUM(<Цена>)"}},
        {"[ЁжSUM(1)]", {}},
        {"[SUM(IIF(<A>, 'a,(b', <B>), MasterData1, 3)]", {"SUM(IIF(<A>, 'a,(b', <B>), MasterData1, 3)"}},
        {"[Total]", {"MAX(<Price>)"}},
        {"[1 + Total]", {"MAX(<Price>)"}},
        {"[Loop1]", {"SUM(1)"}},
        {"[SUM(<Price>]", {"SUM(<Price>"}},
        {"[AVG(<Price>) + (MAX(1) * 2)]", {"AVG(<Price>)", "MAX(1)"}},
    };
    for (const ScanCase &c : cases) {
        SCOPED_TRACE(c.text);
        for (TfrxComponent *o : std::vector<TfrxComponent *>(footer->Objects()))
            delete o;
        memo(footer, QStringLiteral("Memo1"), QString::fromUtf8(c.text));
        list.Clear();
        list.AddAggregates(page);
        ASSERT_EQ(list.Count(), int(c.calls.size()));
        for (size_t i = 0; i < c.calls.size(); ++i)
            EXPECT_EQ(list.Items(int(i))->AggregateText, QString::fromUtf8(c.calls[i]));
    }
}

TEST_F(Aggregates, ArgumentsOfACall)
{
    auto *other = new TfrxMasterData(page);
    other->SetName(QStringLiteral("MasterData2"));
    memo(footer, QStringLiteral("Memo1"),
         QStringLiteral("[SUM(IIF(<A>, 'a,b', <B>), MasterData2, 3)] [MAX( <Price> , NoSuchBand)] "
                        "[COUNT(MasterData2, 2, 7)] [MIN(<Price>,,x)]"));
    list.AddAggregates(page);
    ASSERT_EQ(list.Count(), 4);
    const TfrxAggregateItem &a = *list.Items(0);
    EXPECT_EQ(a.FuncKind, agSum);
    EXPECT_EQ(a.Expression, QStringLiteral("IIF(<A>, 'a,b', <B>)"));
    EXPECT_EQ(a.DataBand, other);
    EXPECT_TRUE(a.CountInvisible && a.DontReset);
    const TfrxAggregateItem &b = *list.Items(1);
    EXPECT_EQ(b.FuncKind, agMax);
    EXPECT_EQ(b.Expression, QStringLiteral("<Price>"));
    EXPECT_EQ(b.DataBand, data) << "an unknown band falls back to the default";
    const TfrxAggregateItem &c = *list.Items(2);
    EXPECT_EQ(c.FuncKind, agCount);
    EXPECT_TRUE(c.Expression.isEmpty());
    EXPECT_EQ(c.DataBand, other);
    EXPECT_TRUE(!c.CountInvisible && c.DontReset);
    const TfrxAggregateItem &d = *list.Items(3);
    EXPECT_EQ(d.FuncKind, agMin);
    EXPECT_EQ(d.DataBand, data);
    EXPECT_FALSE(d.CountInvisible || d.DontReset) << "flags that are no number read as 0";
}

} // namespace
