#pragma once
// The totals of a report: SUM, AVG, MIN, MAX and COUNT calls in the texts of
// footers summarise records printed before them, so they cannot be worked
// out when the footer's text is evaluated. Before the first pass the list
// finds every such call in the memos of the footers (one item each); the
// engine feeds each item the records of its data band while they print,
// asks for the value when the footer prints and resets the item after it.
// Page-footer totals keep what the records of a kept block added apart, so
// that records a page break moves to the next page count there.

#include "platform/Variant.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace xmlreports {

using platform::Variant;

class TfrxBand;
class TfrxComponent;
class TfrxCustomMemoView;
class TfrxReport;
class TfrxReportPage;

// The kinds of total, in the order of their numbers.
enum TfrxAggregateFunction { agSum, agAvg, agMin, agMax, agCount };

// One total call found in a memo.
class TfrxAggregateItem {
public:
    TfrxAggregateFunction FuncKind = agSum;
    // The band whose records feed the total.
    TfrxBand *DataBand = nullptr;
    // Flag 1: the band's records count while it is invisible too.
    bool CountInvisible = false;
    // Flag 2: a running total, which its footer does not reset.
    bool DontReset = false;
    // Trimmed; empty for COUNT.
    QString Expression;
    // The band that prints the call, and whether it totals the sheet (a
    // page footer's or page header's, an overlay's, or an object's on the
    // page itself): those keep what a kept block or a row of columns adds
    // apart until it is placed.
    TfrxBand *PrintBand = nullptr;
    bool IsPageFooter = false;
    // A total of a band running across printed in a footer's row (the
    // corner of a cross table): only the records shown in the rows of this
    // band running down count, each in its column.
    TfrxBand *RowBand = nullptr;
    Variant Value = Variant::null();
    int Count = 0;
    // Per column of a band running across the page (from 1); empty until the
    // first record of a column arrives. They grow with the column number.
    std::vector<Variant> VValues;
    std::vector<int> VCounts;
    // The columns the current question is about: one column, several (the
    // cell of a footer running across totals the columns of its records),
    // or none (0: the whole total).
    int VFrom = 0;
    int VTo = 0;
    // While a keep lasts (page-footer totals only).
    bool Keeping = false;
    Variant KeepValue = Variant::null();
    int KeepCount = 0;
    // While a row of a data band in columns is not placed yet (page-footer
    // totals only): a row that does not fit moves to the next page.
    bool HoldingRow = false;
    Variant RowValue = Variant::null();
    int RowCount = 0;
    // The whole call, and the memo that holds it (for error texts).
    QString AggregateText;
    QString MemoName;

    // Takes the current record of the data band (column 0: a horizontal band).
    void AddValue(TfrxReport &report, int column);
    // The current record's value, or none when the band's records do not
    // count now (it is invisible); then Accumulate takes it into a column.
    std::optional<Variant> Evaluate(TfrxReport &report) const;
    void Accumulate(int column, const Variant &value);
    // Back to nothing, unless a running total that has counted something.
    void Reset();
    void StartKeep();
    // What the keep gathered joins the total (or the row held, while one
    // is); a total with nothing yet takes the kept one.
    void EndKeep();
    void StartRow();
    // What the row gathered joins the total.
    void EndRow();
    // The answer for the columns VFrom to VTo (0: the whole total): AVG is
    // value / count, COUNT the count, Null 0.
    Variant GetValue() const;
    // The whole total with the record being printed counted in too (a
    // running total printed by the data band it totals, before the record
    // is added).
    Variant GetValueWith(TfrxReport &report) const;

private:
    void accumulateInto(int column, const Variant &value);
    [[noreturn]] void fail(const std::exception &e) const;
};

class TfrxAggregateList {
public:
    explicit TfrxAggregateList(TfrxReport *report);
    ~TfrxAggregateList();
    TfrxAggregateList(const TfrxAggregateList &) = delete;
    TfrxAggregateList &operator=(const TfrxAggregateList &) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    TfrxAggregateItem *Items(int index) const { return items_[static_cast<size_t>(index)].get(); }

    void Clear();
    // The horizontal band an object lying inside a band running across came
    // from (a cross object), or none.
    using CrossOrigin = std::function<TfrxBand *(const TfrxComponent *object)>;
    // The totals in the memos of the page's footers and their child bands,
    // of its page footer, column footer, summary and overlay, and of the
    // memos on the page itself, which pageObjects prints: those of the page
    // footer, the overlay and the page itself total the sheet. Those of the
    // page's bands total its first data band running down unless they name
    // one. A running total (flag 2) is the sum of the records printed so far
    // wherever it stands (a page header's carry-over, a data band's
    // cumulative column): the memos of every other band give theirs.
    // Called for every report page before the first pass. A cross object's
    // total prints with the footer or summary it came from.
    void AddAggregates(TfrxReportPage *page, const CrossOrigin &crossOrigin = {}, TfrxBand *pageObjects = nullptr);
    // A memo of the page whose total no item answers (it would print
    // empty): the memo, the first call, and where it stands (its band, or
    // none on the page itself).
    struct Unanswered {
        TfrxCustomMemoView *memo;
        QString call;
        TfrxBand *band;
    };
    // The memos with calls that AddAggregates took none of (their first
    // such call): they stand where no total but a running one is kept (a
    // band printed before the records it would total, or with each of them).
    std::vector<Unanswered> UnansweredCalls(TfrxReportPage *page);
    // The current record of the band for every total it feeds; column 0 for
    // a band running down, the vertical record number for one running across.
    // A band running across printed with the row of a band running down
    // (row) also feeds the corner totals of that band's rows, in rowColumn.
    void AddValue(TfrxBand *dataBand, int column = 0, const TfrxBand *row = nullptr, int rowColumn = 0);
    // The total that the print band shows for the call (name, expression
    // text, band or none, flags) over the columns from..to of a band running
    // across (0: the whole total); Null when no item matches, 0 when the
    // matching one has no value yet. The memo's own call comes first when
    // two memos of the band make the same one. A total fed by the band
    // whose record is being printed (rowPending) counts that record in.
    Variant GetValue(TfrxBand *printBand, int from, int to, const QString &name, const QString &expression,
                     TfrxComponent *band, int flags, const QString &memo = {},
                     const TfrxBand *rowPending = nullptr);
    Variant GetValue(TfrxBand *printBand, int column, const QString &name, const QString &expression,
                     TfrxComponent *band, int flags)
    {
        return GetValue(printBand, column, column, name, expression, band, flags);
    }
    // Resets the totals the band prints (after it printed).
    void Reset(TfrxBand *printBand);
    // Page-footer totals start or end keeping.
    void StartKeep();
    void EndKeep();
    // Page-footer totals hold the records of a row of columns apart until
    // the row is placed: ended after a page break that moves the row, they
    // count on the page that prints it.
    void StartRow();
    void EndRow();
    // While a band printed with bands running across is prepared, what its
    // records give the columns of totals printed by bands running down
    // waits (worked out, not added) until the band is placed: a page break
    // it causes finishes the page without it. Holds nest; Release adds what
    // the last one held, Drop forgets it.
    void Hold();
    void Release();
    void Drop();
    // Every total back to nothing, running totals too (before the final pass).
    void ClearValues();

private:
    void collectDataBand(TfrxBand *dataBand);
    // The memos of a band running across that came from a footer, summary or
    // page footer: they total that band's rows.
    void scanCrossTitles(TfrxBand *band, TfrxBand *dataBand);
    // The band's memos, and those of its chain of child bands (each
    // printing its own).
    void scanBand(TfrxBand *band, TfrxBand *defaultBand);
    void scanMemo(TfrxCustomMemoView &memo, TfrxBand *defaultBand);
    // The running totals of the page's memos no band printing totals holds.
    void scanRunningTotals(TfrxReportPage *page, TfrxBand *defaultBand);
    // A whole delimited expression: a report variable's value is scanned in
    // its place, a data field is passed over, anything else is scanned.
    void scanWhole(const QString &expression, TfrxBand *defaultBand, TfrxCustomMemoView &memo);
    void scanText(const QString &text, TfrxBand *defaultBand, TfrxCustomMemoView &memo);
    // Whether the name is a report variable (its value then scanned).
    bool expandVariable(const QString &name, TfrxBand *defaultBand, TfrxCustomMemoView &memo);
    void addItem(const QString &callText, const QStringList &args, TfrxBand *defaultBand, TfrxCustomMemoView &memo);

    TfrxReport *report_;
    std::vector<std::unique_ptr<TfrxAggregateItem>> items_;
    // The variables whose values are being scanned, to stop at a cycle.
    QStringList expanding_;
    CrossOrigin crossOrigin_;
    // While a page is collected: the default band of each band that prints
    // totals.
    std::unordered_map<const TfrxBand *, TfrxBand *> defaults_;
    // While the memos on a page itself are scanned: the band that prints them.
    TfrxBand *printBand_ = nullptr;
    // The memos scanned, of every page collected.
    std::unordered_set<const TfrxCustomMemoView *> scanned_;
    // The values held, per hold.
    struct Held {
        TfrxAggregateItem *item;
        int column;
        Variant value;
    };
    std::vector<std::vector<Held>> held_;
    void feed(TfrxAggregateItem &item, int column);
};

} // namespace xmlreports
