#include "xmlreports/Aggregates.h"

#include "platform/NumberFormat.h"
#include "platform/TextCodec.h"
#include "xmlreports/Bands.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace xmlreports {

namespace {

// Characters passed over between words, and those that end a word. Codes
// from 128 on belong to neither: Cyrillic letters are letters.
bool inSkipSet(char16_t c)
{
    if (c >= 1 && c <= 32)
        return true;
    if (c >= u'0' && c <= u'9')
        return true;
    switch (c) {
    case u'!': case u'#': case u'$': case u'%': case u'&': case u'*': case u'+': case u',': case u'-':
    case u'.': case u'/': case u'=': case u'[': case u']': case u'^': case u'|':
        return true;
    default:
        return false;
    }
}

bool inStopSet(char16_t c)
{
    if (c >= 1 && c <= 32)
        return true;
    switch (c) {
    case u'!': case u'#': case u'$': case u'%': case u'&': case u'(': case u'*': case u'+': case u',':
    case u'-': case u'.': case u'/': case u'=': case u'[': case u']': case u'^': case u'|':
        return true;
    default:
        return false;
    }
}

bool isAggregateWord(const QString &word)
{
    const QString upper = word.toUpper();
    return upper == QLatin1String("SUM") || upper == QLatin1String("MIN") || upper == QLatin1String("MAX") ||
           upper == QLatin1String("AVG") || upper == QLatin1String("COUNT");
}

TfrxAggregateFunction kindOf(const QString &name)
{
    const QString upper = name.trimmed().toUpper();
    if (upper == QLatin1String("SUM"))
        return agSum;
    if (upper == QLatin1String("AVG"))
        return agAvg;
    if (upper == QLatin1String("MIN"))
        return agMin;
    if (upper == QLatin1String("MAX"))
        return agMax;
    return agCount;
}

// The position after the quoted string that starts at i (the end when the
// closing mark is missing).
qsizetype skipString(const QString &text, qsizetype i)
{
    const QChar mark = text[i];
    const qsizetype close = text.indexOf(mark, i + 1);
    return close < 0 ? text.size() : close + 1;
}

// The position of the bracket that closes the one at i (nesting counted,
// quoted strings passed over), or the end.
qsizetype matchingClose(const QString &text, qsizetype i, QChar open, QChar close)
{
    int depth = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            i = skipString(text, i);
            continue;
        }
        if (c == open)
            ++depth;
        else if (c == close && --depth == 0)
            return i;
        ++i;
    }
    return text.size();
}

// The first three arguments of the call whose "(" is at open; end becomes
// the position of the closing ")" (or the end of the text). Single-quoted
// strings hide parentheses and commas.
QStringList readArguments(const QString &text, qsizetype open, qsizetype &end)
{
    QStringList args;
    QString current;
    int depth = 1;
    bool quoted = false;
    qsizetype i = open + 1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted) {
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                if (--depth == 0)
                    break;
            } else if (c == u',' && depth == 1) {
                args.push_back(current);
                current.clear();
                continue;
            }
        }
        current += c;
    }
    args.push_back(current);
    end = i;
    while (args.size() > 3)
        args.pop_back();
    while (args.size() < 3)
        args.push_back(QString());
    return args;
}

void combine(TfrxAggregateFunction kind, Variant &value, const Variant &v)
{
    switch (kind) {
    case agSum:
    case agAvg:
        value = value + v;
        break;
    case agMin:
        if (v < value)
            value = v;
        break;
    case agMax:
        if (v > value)
            value = v;
        break;
    case agCount:
        break;
    }
}

// One record into a value and a count.
void accumulate(TfrxAggregateFunction kind, Variant &value, int &count, const Variant &v)
{
    if (!(kind == agAvg && v.isNull()))
        ++count;
    if (value.isNull())
        value = v;
    else if (!v.isNull())
        combine(kind, value, v);
}

// What a keep or a row gathered into a total: a total reset by its footer
// is Null, and the gathered records are then all there is.
void join(TfrxAggregateFunction kind, Variant &value, int &count, const Variant &more, int moreCount)
{
    count += moreCount;
    if (more.isNull())
        return;
    if (value.isNull())
        value = more;
    else
        combine(kind, value, more);
}

Variant answer(TfrxAggregateFunction kind, const Variant &value, int count)
{
    Variant result;
    switch (kind) {
    case agAvg:
        result = count == 0 || value.isNull() ? Variant::null() : value / Variant(count);
        break;
    case agCount:
        result = Variant(count);
        break;
    default:
        result = value;
        break;
    }
    return result.isNull() ? Variant(0) : result;
}

} // namespace

// ---------------------------------------------------------------- item

std::optional<Variant> TfrxAggregateItem::Evaluate(TfrxReport &report) const
{
    if (!DataBand || !(DataBand->Visible() || CountInvisible))
        return std::nullopt;
    report.CurObject = MemoName;
    // A blank field reads as Null here, not as the 0, "" or false a memo
    // shows for it, so that it is passed over as no value.
    const QScopedValueRollback<bool> nulls(report.EngineOptions()->ConvertNulls, false);
    Variant v = FuncKind == agCount ? Variant::null() : report.Calc(Expression);
    if (v.type() == platform::VarType::Boolean)
        v = Variant(v.toBool() ? 1 : 0);
    // An empty field (a date not filled in, a blank text) counts as no value,
    // as a Null number does: MIN and MAX pass it over, AVG does not count it.
    if (v.isEmpty() || (v.isString() && v.rawString().trimmed().isEmpty()))
        v = Variant::null();
    return v;
}

void TfrxAggregateItem::accumulateInto(int column, const Variant &v)
{
    if (column >= 1) {
        // The columns of a band running across have no upper bound: the
        // arrays grow to the column asked for.
        const size_t need = std::max<size_t>(static_cast<size_t>(column) + 1, 1001);
        if (VValues.size() < need) {
            VValues.resize(need, Variant::null());
            VCounts.resize(need, 0);
        }
        accumulate(FuncKind, VValues[static_cast<size_t>(column)], VCounts[static_cast<size_t>(column)], v);
    } else if (Keeping) {
        accumulate(FuncKind, KeepValue, KeepCount, v);
    } else if (HoldingRow) {
        accumulate(FuncKind, RowValue, RowCount, v);
    } else {
        accumulate(FuncKind, Value, Count, v);
    }
}

void TfrxAggregateItem::AddValue(TfrxReport &report, int column)
{
    if (const std::optional<Variant> v = Evaluate(report))
        Accumulate(column, *v);
}

void TfrxAggregateItem::Accumulate(int column, const Variant &v)
{
    // Values that do not compare or add (a text beside a date) stop the
    // build naming the memo, as a failing expression of it does.
    try {
        accumulateInto(column, v);
    } catch (const ReportException &) {
        throw;
    } catch (const std::exception &e) {
        fail(e);
    }
}

void TfrxAggregateItem::fail(const std::exception &e) const
{
    throw ReportException(MemoName + QStringLiteral(": ") + AggregateText + QStringLiteral(": ") +
                          QString::fromUtf8(e.what()));
}

Variant TfrxAggregateItem::GetValueWith(TfrxReport &report) const
{
    const std::optional<Variant> v = Evaluate(report);
    if (!v)
        return answer(FuncKind, Value, Count);
    Variant value = Value;
    int count = Count;
    try {
        accumulate(FuncKind, value, count, *v);
    } catch (const std::exception &e) {
        fail(e);
    }
    return answer(FuncKind, value, count);
}

void TfrxAggregateItem::Reset()
{
    if (DontReset && Count != 0)
        return;
    Count = 0;
    Value = Variant::null();
    VValues.clear();
    VCounts.clear();
}

void TfrxAggregateItem::StartKeep()
{
    if (Keeping)
        return;
    Keeping = true;
    KeepCount = 0;
    KeepValue = Variant::null();
}

void TfrxAggregateItem::EndKeep()
{
    if (!Keeping)
        return;
    Keeping = false;
    // Kept records within a row that is not placed yet go with the row.
    if (HoldingRow)
        join(FuncKind, RowValue, RowCount, KeepValue, KeepCount);
    else
        join(FuncKind, Value, Count, KeepValue, KeepCount);
}

void TfrxAggregateItem::StartRow()
{
    if (HoldingRow)
        return;
    HoldingRow = true;
    RowCount = 0;
    RowValue = Variant::null();
}

void TfrxAggregateItem::EndRow()
{
    if (!HoldingRow)
        return;
    HoldingRow = false;
    join(FuncKind, Value, Count, RowValue, RowCount);
}

Variant TfrxAggregateItem::GetValue() const
{
    // Column 0 is a band running down asking: the band's whole total, also
    // when its records fed the columns of a band running across too.
    if (VValues.empty() || VFrom < 1)
        return answer(FuncKind, Value, Count);
    if (VFrom == VTo) {
        if (static_cast<size_t>(VFrom) >= VValues.size())
            return Variant(0);
        const auto at = static_cast<size_t>(VFrom);
        return answer(FuncKind, VValues[at], VCounts[at]);
    }
    // Several columns: their values combined as their records would have.
    Variant value = Variant::null();
    int count = 0;
    const size_t last = std::min(static_cast<size_t>(std::max(VTo, VFrom)), VValues.size() - 1);
    for (size_t at = static_cast<size_t>(VFrom); at <= last; ++at) {
        count += VCounts[at];
        if (VValues[at].isNull())
            continue;
        if (value.isNull())
            value = VValues[at];
        else
            combine(FuncKind, value, VValues[at]);
    }
    return answer(FuncKind, value, count);
}

// ---------------------------------------------------------------- list

TfrxAggregateList::TfrxAggregateList(TfrxReport *report) : report_(report) {}

TfrxAggregateList::~TfrxAggregateList() = default;

void TfrxAggregateList::Clear()
{
    items_.clear();
    held_.clear();
    scanned_.clear();
}

void TfrxAggregateList::AddAggregates(TfrxReportPage *page, const CrossOrigin &crossOrigin, TfrxBand *pageObjects)
{
    if (!page)
        return;
    crossOrigin_ = crossOrigin;
    struct Forget {
        TfrxAggregateList &list;
        ~Forget()
        {
            list.crossOrigin_ = nullptr;
            list.defaults_.clear();
        }
    } forget{*this};
    // The bands running down come first: the bands printing totals learn
    // their default bands there (scanBand), which the memos that moved from
    // them into a band running across take as well.
    TfrxBand *first = page->HorizontalBands.empty() ? nullptr : page->HorizontalBands.front();
    const platform::classlib::ClassInfo *const pageKinds[] = {
        &TfrxPageFooter::staticClassInfo(), &TfrxColumnFooter::staticClassInfo(),
        &TfrxReportSummary::staticClassInfo(), &TfrxOverlay::staticClassInfo()};
    if (first)
        for (const auto *kind : pageKinds)
            if (auto *band = dynamic_cast<TfrxBand *>(page->FindBand(*kind)))
                defaults_.emplace(band, first);
    for (TfrxBand *band : page->HorizontalBands)
        collectDataBand(band);
    for (TfrxBand *band : page->VerticalBands)
        collectDataBand(band);
    // Without a data band running down (none has its data) these bands
    // print all the same: their totals total no record (0), unless they
    // name a band.
    for (const auto *kind : pageKinds)
        scanBand(dynamic_cast<TfrxBand *>(page->FindBand(*kind)), first);
    // The objects on the page itself print on every sheet, as the page
    // footer does: their totals are the sheet's.
    if (pageObjects) {
        printBand_ = pageObjects;
        for (TfrxComponent *object : page->Objects())
            if (auto *memo = dynamic_cast<TfrxCustomMemoView *>(object))
                scanMemo(*memo, first);
        printBand_ = nullptr;
    }
    scanRunningTotals(page, first);
}

void TfrxAggregateList::scanRunningTotals(TfrxReportPage *page, TfrxBand *defaultBand)
{
    // Only running totals are answered there: any other total would be reset
    // by nothing, or shown before the records it totals. The memos stay
    // unscanned for UnansweredCalls, which names their other calls.
    for (TfrxComponent *object : page->AllObjects()) {
        auto *memo = dynamic_cast<TfrxCustomMemoView *>(object);
        auto *band = memo ? dynamic_cast<TfrxBand *>(memo->Parent()) : nullptr;
        if (!band || band->Vertical || scanned_.count(memo) != 0)
            continue;
        // A data band's own column totals its records unless it names a band.
        const size_t from = items_.size();
        scanMemo(*memo, dynamic_cast<TfrxDataBand *>(band) ? band : defaultBand);
        scanned_.erase(memo);
        items_.erase(std::remove_if(items_.begin() + static_cast<std::ptrdiff_t>(from), items_.end(),
                                    [](const std::unique_ptr<TfrxAggregateItem> &item) { return !item->DontReset; }),
                     items_.end());
    }
}

std::vector<TfrxAggregateList::Unanswered> TfrxAggregateList::UnansweredCalls(TfrxReportPage *page)
{
    std::vector<Unanswered> calls;
    if (!page)
        return calls;
    for (TfrxComponent *object : page->AllObjects()) {
        auto *memo = dynamic_cast<TfrxCustomMemoView *>(object);
        if (!memo || scanned_.count(memo) != 0)
            continue;
        // Scanned as a footer's memo would be, and its items taken back; its
        // running totals are answered.
        const size_t kept = items_.size();
        scanMemo(*memo, nullptr);
        for (size_t i = kept; i < items_.size(); ++i)
            if (!items_[i]->DontReset) {
                calls.push_back({memo, items_[i]->AggregateText, dynamic_cast<TfrxBand *>(memo->Parent())});
                break;
            }
        items_.resize(kept);
    }
    return calls;
}

void TfrxAggregateList::collectDataBand(TfrxBand *dataBand)
{
    if (!dataBand)
        return;
    scanBand(dataBand->FooterBand, dataBand);
    if (dataBand->GroupBand)
        for (TfrxBand *header : dataBand->GroupBand->SubBands)
            scanBand(header->GroupFooterBand, dataBand);
    // A memo that moved here from a band printing totals totals what it
    // would have there, as if that band's default were named.
    if (dataBand->Vertical)
        for (TfrxComponent *object : dataBand->Objects())
            if (auto *memo = dynamic_cast<TfrxCustomMemoView *>(object)) {
                TfrxBand *origin = crossOrigin_ ? crossOrigin_(memo) : nullptr;
                const auto home = origin ? defaults_.find(origin) : defaults_.end();
                scanMemo(*memo, home != defaults_.end() ? home->second : dataBand);
            }
    if (dataBand->Vertical) {
        scanCrossTitles(dataBand->HeaderBand, dataBand);
        if (dataBand->GroupBand)
            for (TfrxBand *header : dataBand->GroupBand->SubBands)
                scanCrossTitles(header, dataBand);
    }
    for (TfrxBand *detail : dataBand->SubBands)
        collectDataBand(detail);
}

namespace {

// The bands that print totals, also in their cells under bands running
// across.
bool printsTotals(const TfrxBand *band)
{
    return dynamic_cast<const TfrxReportSummary *>(band) || dynamic_cast<const TfrxPageFooter *>(band) ||
           dynamic_cast<const TfrxColumnFooter *>(band) || dynamic_cast<const TfrxFooter *>(band) ||
           dynamic_cast<const TfrxGroupFooter *>(band);
}

} // namespace

void TfrxAggregateList::scanCrossTitles(TfrxBand *band, TfrxBand *dataBand)
{
    if (!band || !crossOrigin_)
        return;
    // The title column of a cross table (where "Total:" stands in a
    // footer's row): its totals are the whole totals of the footer's rows.
    for (TfrxComponent *object : band->Objects())
        if (auto *memo = dynamic_cast<TfrxCustomMemoView *>(object)) {
            TfrxBand *origin = crossOrigin_(memo);
            if (!origin || !printsTotals(origin))
                continue;
            const auto home = defaults_.find(origin);
            scanMemo(*memo, home != defaults_.end() ? home->second : dataBand);
        }
}

void TfrxAggregateList::scanBand(TfrxBand *band, TfrxBand *defaultBand)
{
    // A child prints right after the band, before anything else: it shows
    // the same totals (a ring of children is refused before the build).
    std::unordered_set<const TfrxBand *> seen;
    for (; band && seen.insert(band).second; band = band->Child()) {
        defaults_.emplace(band, defaultBand);
        for (TfrxComponent *object : band->Objects())
            if (auto *memo = dynamic_cast<TfrxCustomMemoView *>(object))
                scanMemo(*memo, defaultBand);
    }
}

void TfrxAggregateList::scanMemo(TfrxCustomMemoView &memo, TfrxBand *defaultBand)
{
    scanned_.insert(&memo);
    if (!memo.AllowExpressions)
        return;
    const auto [open, close] = memo.ExpressionBrackets();
    if (open.isEmpty() || close.isEmpty())
        return;
    QString text = memo.Text();
    ForEachBracketed(text, open, close, [&](const QString &inside) -> std::optional<QString> {
        expanding_.clear();
        scanWhole(inside, defaultBand, memo);
        return std::nullopt;
    });
}

bool TfrxAggregateList::expandVariable(const QString &name, TfrxBand *defaultBand, TfrxCustomMemoView &memo)
{
    if (!report_)
        return false;
    const QString trimmed = name.trimmed();
    const int index = report_->Variables().IndexOf(trimmed);
    if (index < 0)
        return false;
    // A variable met again on the way to itself adds nothing more.
    const bool cycle = std::any_of(expanding_.begin(), expanding_.end(),
                                   [&](const QString &v) { return platform::ansiSameText(v, trimmed); });
    if (!cycle) {
        expanding_.push_back(trimmed);
        scanWhole(report_->Variables().Items(index)->Value.toString(), defaultBand, memo);
        expanding_.pop_back();
    }
    return true;
}

void TfrxAggregateList::scanWhole(const QString &expression, TfrxBand *defaultBand, TfrxCustomMemoView &memo)
{
    if (expandVariable(expression, defaultBand, memo))
        return;
    // DataSet."Field" holds no call.
    const QString trimmed = expression.trimmed();
    const qsizetype dot = trimmed.endsWith(u'"') ? trimmed.indexOf(QLatin1String(".\"")) : -1;
    if (dot > 0 && report_ && report_->GetDataset(QStringView(trimmed).left(dot)))
        return;
    scanText(expression, defaultBand, memo);
}

void TfrxAggregateList::scanText(const QString &text, TfrxBand *defaultBand, TfrxCustomMemoView &memo)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (inSkipSet(u)) {
            ++i;
        } else if (c == u'"' || c == u'\'') {
            i = skipString(text, i);
        } else if (c == u'(' || c == u'<') {
            const QChar close = c == u'(' ? QChar(u')') : QChar(u'>');
            const qsizetype end = matchingClose(text, i, c, close);
            scanText(text.mid(i + 1, end - i - 1), defaultBand, memo);
            i = end + 1;
        } else {
            const qsizetype start = i;
            while (i < n && !inStopSet(text[i].unicode()))
                ++i;
            const QString word = text.mid(start, i - start);
            if (isAggregateWord(word)) {
                if (i < n && text[i] == u'(') {
                    qsizetype end = i;
                    const QStringList args = readArguments(text, i, end);
                    addItem(text.mid(start, end - start + 1), args, defaultBand, memo);
                    i = end + 1;
                }
            } else {
                expandVariable(word, defaultBand, memo);
            }
        }
    }
}

void TfrxAggregateList::addItem(const QString &callText, const QStringList &args, TfrxBand *defaultBand,
                                TfrxCustomMemoView &memo)
{
    auto item = std::make_unique<TfrxAggregateItem>();
    item->FuncKind = kindOf(callText.left(callText.indexOf(u'(')));
    const bool count = item->FuncKind == agCount;
    const QString bandName = (count ? args[0] : args[1]).trimmed();
    const QString flagsText = (count ? args[1] : args[2]).trimmed();
    if (!count)
        item->Expression = args[0].trimmed();
    TfrxBand *band = nullptr;
    if (!bandName.isEmpty() && report_)
        band = dynamic_cast<TfrxBand *>(report_->FindObject(bandName));
    item->DataBand = band ? band : defaultBand;
    int flags = 0;
    if (!flagsText.isEmpty()) {
        try {
            flags = platform::strToInt(flagsText);
        } catch (const std::exception &) {
            flags = 0;
        }
    }
    item->CountInvisible = (flags & 1) != 0;
    item->DontReset = (flags & 2) != 0;
    item->PrintBand = printBand_ ? printBand_ : dynamic_cast<TfrxBand *>(memo.Parent());
    if (item->PrintBand && item->PrintBand->Vertical && crossOrigin_)
        if (TfrxBand *origin = crossOrigin_(&memo); origin && printsTotals(origin)) {
            item->PrintBand = origin;
            // The records of a band running across, totalled in a footer's
            // row, count in the rows that footer totals.
            if (item->DataBand && item->DataBand->Vertical)
                if (const auto home = defaults_.find(origin); home != defaults_.end() && !home->second->Vertical)
                    item->RowBand = home->second;
        }
    item->IsPageFooter = printBand_ || dynamic_cast<TfrxPageFooter *>(item->PrintBand) ||
                         dynamic_cast<TfrxPageHeader *>(item->PrintBand) || dynamic_cast<TfrxOverlay *>(item->PrintBand);
    item->AggregateText = callText;
    item->MemoName = memo.Name();
    item->Reset();
    items_.push_back(std::move(item));
}

void TfrxAggregateList::AddValue(TfrxBand *dataBand, int column, const TfrxBand *row, int rowColumn)
{
    if (!report_)
        return;
    for (auto &item : items_) {
        if (item->DataBand != dataBand)
            continue;
        if (!item->RowBand)
            feed(*item, column);
        else if (row == item->RowBand && rowColumn >= 1)
            feed(*item, rowColumn);
    }
}

void TfrxAggregateList::feed(TfrxAggregateItem &item, int column)
{
    // A column's total printed by a band running down (a footer's cell)
    // waits while a hold lasts; the totals printed across in the same row
    // take the record at once.
    if (held_.empty() || column < 1 || !item.PrintBand || item.PrintBand->Vertical) {
        item.AddValue(*report_, column);
        return;
    }
    if (const std::optional<Variant> v = item.Evaluate(*report_))
        held_.back().push_back({&item, column, *v});
}

void TfrxAggregateList::Hold()
{
    held_.emplace_back();
}

void TfrxAggregateList::Release()
{
    if (held_.empty())
        return;
    const std::vector<Held> values = std::move(held_.back());
    held_.pop_back();
    for (const Held &h : values)
        h.item->Accumulate(h.column, h.value);
}

void TfrxAggregateList::Drop()
{
    if (!held_.empty())
        held_.pop_back();
}

Variant TfrxAggregateList::GetValue(TfrxBand *printBand, int from, int to, const QString &name,
                                    const QString &expression, TfrxComponent *band, int flags, const QString &memo,
                                    const TfrxBand *rowPending)
{
    const TfrxAggregateFunction kind = kindOf(name);
    const QString trimmed = expression.trimmed();
    const bool countInvisible = (flags & 1) != 0, dontReset = (flags & 2) != 0;
    TfrxAggregateItem *found = nullptr;
    for (auto &item : items_) {
        if (item->PrintBand != printBand || item->FuncKind != kind)
            continue;
        if (!platform::ansiSameText(item->Expression, trimmed))
            continue;
        if (band && band != item->DataBand)
            continue;
        if (item->CountInvisible != countInvisible || item->DontReset != dontReset)
            continue;
        // The same call in two memos of one band may total different
        // records (a cross table's column totals and its corner).
        if (!found)
            found = item.get();
        if (memo.isEmpty() || item->MemoName == memo) {
            found = item.get();
            break;
        }
    }
    if (!found)
        return Variant::null();
    found->VFrom = from;
    found->VTo = to;
    if (rowPending && found->DataBand == rowPending && from < 1 && report_)
        return found->GetValueWith(*report_);
    return found->GetValue();
}

void TfrxAggregateList::Reset(TfrxBand *printBand)
{
    for (auto &item : items_)
        if (item->PrintBand == printBand)
            item->Reset();
}

void TfrxAggregateList::StartKeep()
{
    for (auto &item : items_)
        if (item->IsPageFooter)
            item->StartKeep();
}

void TfrxAggregateList::EndKeep()
{
    for (auto &item : items_)
        if (item->IsPageFooter)
            item->EndKeep();
}

void TfrxAggregateList::StartRow()
{
    for (auto &item : items_)
        if (item->IsPageFooter)
            item->StartRow();
}

void TfrxAggregateList::EndRow()
{
    for (auto &item : items_)
        if (item->IsPageFooter)
            item->EndRow();
}

void TfrxAggregateList::ClearValues()
{
    for (auto &item : items_) {
        const bool running = item->DontReset;
        item->DontReset = false;
        item->Reset();
        item->DontReset = running;
    }
}

} // namespace xmlreports
