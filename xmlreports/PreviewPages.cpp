/*
 * Keeps a prepared report as one XML document. Template pages are copied as source pages, and each
 * copied object is registered under a short alias in a dictionary. A prepared page is an element
 * whose children carry only that alias and the attributes that differ from the source. While a
 * report builds, AddSourcePage and AddToSourcePage copy templates, AddPage opens a page element,
 * AddObject writes objects into it, and the outline and anchors record page and top positions.
 * GetPage rebuilds a page component from its element and keeps recent ones in a most-recent-first
 * cache. SaveToStream and LoadFromStream add and read back the report settings, source pages and
 * dictionary; number text is always written and read under a PointSeparator.
 */
#include "xmlreports/PreviewPages.h"

#include "platform/Environment.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/Service.h"
#include "platform/TextCodec.h"
#include "platform/classlib/Properties.h"
#include "xmlreports/Bands.h"
#include "xmlreports/DialogControl.h"
#include "xmlreports/DotMatrix.h"
#include "xmlreports/Pages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Serializer.h"
#include "xmlreports/Views.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace xmlreports {

using platform::classlib::ClassInfo;
using platform::classlib::listIndexError;
using platform::classlib::makeClassInfo;

namespace {

// What the document holds is written with "." as the decimal separator,
// so that a file reads the same under every regional setting.
class PointSeparator {
public:
    // Members are built in declaration order, so point_ exists before pin_ takes it; swapping the
    // two declarations would pin an object not yet constructed. Callers create one on the stack
    // around each read or write of the document.
    PointSeparator() : pin_(point_) {}

private:
    platform::DecimalSeparator point_{u'.'};
    platform::ScopedService<platform::DecimalSeparator> pin_;
};

// An attribute text as the element keeps it: without the leading space,
// ASCII blanks cut off as the byte text's trimming cuts them, converted in
// one go.
QByteArray attributes(QStringView text)
{
    // The blanks are the space and the control characters from tab to carriage return (tab, line
    // feed, vertical tab, form feed, carriage return), so " a=\"1\"\r\n" trims to a=\"1\".
    const auto blank = [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return platform::toCp1251(text.sliced(begin, end - begin));
}

// The attribute as a float, "." or "," separating the decimals; the
// fallback when it is absent or no number.
double floatProp(const TfrxXMLItem *item, QByteArrayView name, double fallback)
{
    // An absent attribute gives empty bytes and returns the fallback without parsing; any
    // std::exception from the parse also gives the fallback, so a malformed "l" or "t" reads as
    // the caller's default.
    const QByteArray text = item->Prop(name);
    if (text.isEmpty())
        return fallback;
    try {
        return ParseReportFloat(fromCp(text));
    } catch (const std::exception &) {
        return fallback;
    }
}

// Trimmed first, so " 12 " reads 12; an absent or non-integer value returns the fallback, which
// callers use as a sentinel (-1 for "no page") or as the value to keep.
int intProp(const TfrxXMLItem *item, QByteArrayView name, int fallback)
{
    bool ok = false;
    const int value = item->Prop(name).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// The decimal separator comes from the pinned service, so callers keep a PointSeparator alive
// around it (PasteObjectsMoved does) to get "1.5" rather than a regional form.
QByteArray numberText(double value) { return cp(platform::floatToStr(value)); }

// Matches the exact class names only, so a class derived under another name is not caught.
// Matching objects are skipped both when source pages are copied and when objects are written as
// elements.
bool isCrossView(const TfrxComponent *object)
{
    const char *name = object->classInfo().name();
    return std::strcmp(name, "TfrxCrossView") == 0 || std::strcmp(name, "TfrxDBCrossView") == 0;
}

// Dialog components and controls get neither a source copy nor an element of their own.
bool isDialogObject(const TfrxComponent *object)
{
    return object->inheritsFrom(TfrxDialogComponent::staticClassInfo()) ||
           object->inheritsFrom(TfrxDialogControl::staticClassInfo());
}

// Both footer tests take null and answer false, so BandExists can pass any dictionary lookup.
bool isPageFooter(const TfrxComponent *o) { return o && o->inheritsFrom(TfrxPageFooter::staticClassInfo()); }
bool isColumnFooter(const TfrxComponent *o) { return o && o->inheritsFrom(TfrxColumnFooter::staticClassInfo()); }

// Only views can be stored whole; any other component, or null, answers false.
bool storedWhole(const TfrxComponent *object)
{
    auto *view = ObjectAs<TfrxView>(object);
    return view && view->StoredWhole();
}

// "page" and the decimal index of a source page; -1 for another name.
int sourceIndexOf(const QByteArray &name)
{
    // Element names of whole pages ("TfrxReportPage", "TfrxDMPPage") do not start with "page" and
    // give -1.
    if (!name.startsWith("page"))
        return -1;
    bool ok = false;
    // Up to five digits after "page" are read: "page12" gives 12, while "page" alone or "pageX"
    // fails toInt and gives -1.
    const int n = name.mid(4, 5).toInt(&ok);
    return ok ? n : -1;
}

// Null for a missing report; each caller checks the result before use.
TfrxEngineOptions *engineOptions(TfrxReport *report) { return report ? report->EngineOptions() : nullptr; }

} // namespace

// ---------------------------------------------------------------- dictionary

void TfrxDictionary::Clear()
{
    // countedTo_ is emptied as well, so alias numbering restarts with the dictionary.
    aliases_.clear();
    sources_.clear();
    countedTo_.clear();
}

void TfrxDictionary::DictionaryAdd(const QString &alias, const QString &sourceName, TfrxComponent *object)
{
    // Keys are lower-cased, so aliases differ in more than case. A second add of an existing alias
    // is dropped, and its source is not stored.
    const QString key = alias.toLower();
    if (aliases_.count(key))
        return;
    // The source's position in sources_ is the index the alias entry keeps, while the entry also
    // keeps the alias in its original case for writing.
    sources_.emplace_back(sourceName, object);
    aliases_.emplace(key, Entry{alias, static_cast<int>(sources_.size()) - 1});
}

QString TfrxDictionary::DictionaryAddUnique(const QString &prefix, const QString &sourceName, TfrxComponent *object)
{
    const QString alias = CreateUniqueAlias(prefix);
    DictionaryAdd(alias, sourceName, object);
    return alias;
}

QString TfrxDictionary::CreateUniqueAlias(const QString &prefix) const
{
    // Probes 10000, 5000, 2500, 1250, 625, 312, 156, 78, 39, 19, 9, 4, 2 and stops at the first
    // taken alias; when none is taken, the number ends at 1. With an empty dictionary and prefix
    // "m", no probe hits and "m1" is free, so the result is "m1".
    int number = 10000;
    while (number > 1) {
        if (Contains(prefix + QString::number(number)))
            break;
        number /= 2;
    }
    // Remembered per lower-cased prefix and landing number, so the linear scan resumes where the
    // last one ended. With m1..m4 taken, the probe lands on 4, the scan returns m5 and stores 5;
    // after m5 is added, the next call starts at 5 and returns m6 without rescanning.
    int &counted = countedTo_[prefix.toLower()][number];
    number = std::max(number, counted);
    while (Contains(prefix + QString::number(number)))
        ++number;
    counted = number;
    return prefix + QString::number(number);
}

bool TfrxDictionary::Contains(const QString &alias) const { return aliases_.count(alias.toLower()) > 0; }

TfrxComponent *TfrxDictionary::GetObject(const QString &alias) const
{
    const auto it = aliases_.find(alias.toLower());
    // Null for an unknown alias, whatever its case.
    return it == aliases_.end() ? nullptr : sources_[static_cast<size_t>(it->second.source)].second;
}

QString TfrxDictionary::GetSourceName(const QString &alias) const
{
    const auto it = aliases_.find(alias.toLower());
    // An empty name for an unknown alias.
    return it == aliases_.end() ? QString() : sources_[static_cast<size_t>(it->second.source)].first;
}

// One pair per alias, with the alias in its original case and its source name, in aliases_'s
// iteration order. SaveToStream writes the dictionary from this.
std::vector<std::pair<QString, QString>> TfrxDictionary::Entries() const
{
    std::vector<std::pair<QString, QString>> list;
    list.reserve(aliases_.size());
    for (const auto &[key, entry] : aliases_)
        list.emplace_back(entry.alias, sources_[static_cast<size_t>(entry.source)].first);
    return list;
}

// ---------------------------------------------------------------- outline

TfrxOutline::TfrxOutline(TfrxPreviewPages *pages) : TfrxCustomOutline(pages), store_(pages) {}

const ClassInfo &TfrxOutline::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TfrxOutline, TfrxCustomOutline>("TfrxOutline", {});
    return info;
}

TfrxXMLItem *TfrxOutline::current()
{
    // The first use positions the outline at the document's "outline" element.
    if (!current_)
        LevelRoot();
    return current_;
}

void TfrxOutline::LevelRoot() { current_ = store_->Document().Root()->FindItem("outline"); }

int TfrxOutline::ItemCount() { return current()->Count(); }

// pageItemSet_ answers membership; pageItems_ keeps the page entries in the order they were added.
bool TfrxOutline::isPageItem(const TfrxXMLItem *item) const { return pageItemSet_.count(item) > 0; }

TfrxXMLItem *TfrxOutline::pageItemOf(int page) const
{
    // Searched from the newest entry, so the latest entry for a page number wins; null when the
    // page has none.
    for (auto it = pageItems_.rbegin(); it != pageItems_.rend(); ++it)
        if (intProp(*it, "page", -1) == page)
            return *it;
    return nullptr;
}

void TfrxOutline::AddItem(const QString &text, int top)
{
    TfrxXMLItem *under = current();
    // A band that began on an earlier page (a split record, a group whose
    // header stayed at the foot of the page) goes under that page's entry.
    if (isPageItem(under) && intProp(under, "page", -1) != store_->CurrentPageIndex)
        if (TfrxXMLItem *page = pageItemOf(store_->CurrentPageIndex))
            under = page;
    // The new entry becomes the current level, so later entries nest under it until LevelUp. Its
    // page is the 0-based CurrentPageIndex.
    TfrxXMLItem *item = under->Add();
    item->Name = "item";
    item->Text = "text=\"" + EscapeXMLString(text) + "\" page=\"" + QByteArray::number(store_->CurrentPageIndex) +
                 "\" top=\"" + QByteArray::number(top) + '"';
    current_ = item;
}

void TfrxOutline::AddPageItem(const QString &text, int top)
{
    TfrxXMLItem *was = current();
    // True when the outline stands at its root element or at a page entry. Then the new page entry
    // stays current and the following bands nest under it; otherwise the band entry that was open
    // is restored afterwards.
    const bool pageLevel = was->Name != "item" || isPageItem(was);
    LevelRoot();
    AddItem(text, top);
    pageItems_.push_back(current_);
    pageItemSet_.insert(current_);
    if (!pageLevel)
        current_ = was;
}

void TfrxOutline::LevelDown(int index)
{
    TfrxXMLItem *item = current();
    // An out-of-range index raises the list index error instead of descending.
    if (index < 0 || index >= item->Count())
        listIndexError(index);
    current_ = item->Items(index);
}

void TfrxOutline::LevelUp()
{
    TfrxXMLItem *item = current();
    // At the outline element, or at a parentless item, the level stays where it is.
    if (item->Name != "outline" && item->Parent())
        current_ = item->Parent();
}

void TfrxOutline::LevelUpFromBand()
{
    LevelUp();
    // Having left a band, landing on an older page's entry switches to the newest page entry, so
    // the next bands go under the page they now print on. isPageItem being true means pageItems_
    // is not empty.
    if (isPageItem(current_) && current_ != pageItems_.back())
        current_ = pageItems_.back();
}

void TfrxOutline::GetItem(int index, QString &text, int &page, int &top)
{
    TfrxXMLItem *parent = current();
    if (index < 0 || index >= parent->Count())
        listIndexError(index);
    const TfrxXMLItem *item = parent->Items(index);
    text = item->PropText("text");
    // Page and top keep the values the caller passed when the entry lacks those attributes.
    page = intProp(item, "page", page);
    top = intProp(item, "top", top);
}

void TfrxOutline::ShiftItem(TfrxXMLItem *position, int top)
{
    // Without a position or a parent there is no sibling to shift.
    if (!position || !position->Parent())
        return;
    TfrxXMLItem *parent = position->Parent();
    const int i = parent->IndexOfChild(position);
    // Only entries move: after the outline element itself come the
    // document's other parts.
    if (i < 0 || i + 1 >= parent->Count() || parent->Items(i + 1)->Name != "item")
        return;
    TfrxXMLItem *next = parent->Items(i + 1);
    // The delta makes the entry's top equal to the given top, and every descendant moves by the
    // same amount. With next top 700 and top 20, the delta is -680 and a child at 720 goes to 40;
    // each page number grows by one.
    const int delta = top - intProp(next, "top", 0);
    auto shift = [delta](auto &self, TfrxXMLItem *item) -> void {
        item->SetProp("page", QByteArray::number(intProp(item, "page", 0) + 1));
        item->SetProp("top", QByteArray::number(intProp(item, "top", 0) + delta));
        for (int k = 0; k < item->Count(); ++k)
            self(self, item->Items(k));
    };
    shift(shift, next);
}

TfrxXMLItem *TfrxOutline::CurrentOutlinePosition()
{
    TfrxXMLItem *item = current();
    // The last entry at the current level, or the level itself when it has none: the position
    // ShiftItem later takes.
    return item->Count() > 0 ? item->Items(item->Count() - 1) : item;
}

TfrxOutlineMark TfrxOutline::Mark()
{
    TfrxXMLItem *item = current();
    // The entries added at this level after the mark are those at index Count and above.
    return {item, item->Count()};
}

std::vector<TfrxXMLItem *> TfrxOutline::Since(const TfrxOutlineMark &mark)
{
    std::vector<TfrxXMLItem *> entries;
    if (!mark.Item)
        return entries;
    // Entries only: the outline element's neighbours are the document's
    // other parts.
    // A page's own entry never moves with bands.
    auto takeFrom = [&](TfrxXMLItem *parent, int from) {
        for (int i = std::max(from, 0); i < parent->Count(); ++i)
            if (parent->Items(i)->Name == "item" && !isPageItem(parent->Items(i)))
                entries.push_back(parent->Items(i));
    };
    // Entries added at the marked level after the mark, then, climbing ancestor by ancestor, every
    // entry after that ancestor among its siblings. This catches entries added after the outline
    // left the marked level; the climb ends at the outline element.
    takeFrom(mark.Item, mark.Count);
    for (TfrxXMLItem *child = mark.Item; child->Name == "item" && child->Parent(); child = child->Parent())
        takeFrom(child->Parent(), child->Parent()->IndexOfChild(child) + 1);
    return entries;
}

void TfrxOutline::Move(const std::vector<TfrxXMLItem *> &entries, int page, int delta)
{
    const QByteArray pageText = QByteArray::number(page);
    auto move = [&](auto &self, TfrxXMLItem *item) -> void {
        item->SetProp("page", pageText);
        item->SetProp("top", QByteArray::number(intProp(item, "top", 0) + delta));
        for (int k = 0; k < item->Count(); ++k)
            self(self, item->Items(k));
    };
    // Null when the target page has no entry of its own; entries are then moved but not
    // re-parented.
    TfrxXMLItem *pageItem = pageItemOf(page);
    for (TfrxXMLItem *entry : entries) {
        move(move, entry);
        // At the level of the pages' entries: under the page it is on now.
        if (pageItem && entry->Parent() != pageItem && isPageItem(entry->Parent()))
            pageItem->AddItem(entry);
    }
}

void TfrxOutline::MoveSince(const TfrxOutlineMark &mark, int page, int delta)
{
    Move(Since(mark), page, delta);
}

// ---------------------------------------------------------------- pages

TfrxPreviewPages::TfrxPreviewPages(TfrxReport *report) : TfrxCustomPreviewPages(report)
{
    Outline = new TfrxOutline(this);
    doc_.Root()->Name = "preparedreport";
    // Prepared documents may nest deeper than templates do, by the extra depth allowed for them.
    doc_.MaxDepth = TfrxXMLDocument::kMaxDepth + TfrxXMLDocument::kPreparedExtraDepth;
}

TfrxPreviewPages::~TfrxPreviewPages()
{
    ClearCache();
    ClearSourcePages();
}

TfrxXMLItem *TfrxPreviewPages::pagesItem() { return rootItem("previewpages"); }

bool TfrxPreviewPages::useFileCache() const
{
    TfrxEngineOptions *options = engineOptions(Report());
    // False without a report or engine options.
    return options && options->UseFileCache;
}

TfrxReportPage *TfrxPreviewPages::SourcePages(int index) const
{
    // Range-checked, so a name like "page7" with fewer than eight source pages raises rather than
    // reading past the list.
    if (index < 0 || index >= SourcePageCount())
        listIndexError(index);
    return sourcePages_[static_cast<size_t>(index)].get();
}

std::vector<int> TfrxPreviewPages::CachedIndexes() const
{
    std::vector<int> list;
    // In cache order, most recently used first.
    for (const auto &entry : cache_)
        list.push_back(entry.first);
    return list;
}

int TfrxPreviewPages::PageCount()
{
    const int i = doc_.Root()->Find("previewpages");
    // Looked up with Find, so a document without the pages element counts 0.
    return i < 0 ? 0 : doc_.Root()->Items(i)->Count();
}

TfrxXMLItem *TfrxPreviewPages::CurrentPageItem()
{
    const int i = doc_.Root()->Find("previewpages");
    // Null before the first AddPage (index -1) or when the index lies past the page elements.
    if (i < 0 || CurrentPageIndex < 0 || CurrentPageIndex >= doc_.Root()->Items(i)->Count())
        return nullptr;
    return doc_.Root()->Items(i)->Items(CurrentPageIndex);
}

void TfrxPreviewPages::ClearCache() { cache_.clear(); }

void TfrxPreviewPages::ClearSourcePages() { sourcePages_.clear(); }

void TfrxPreviewPages::Clear()
{
    ClearCache();
    ClearSourcePages();
    doc_.Clear();
    static_cast<TfrxOutline *>(Outline)->Reset();
    dictionary_.Clear();
    aliasBytes_.clear();
    readMessages_.clear();
    // -1 so the first AddPage lands on page 0.
    CurrentPageIndex = -1;
    allocated_ = 0;
}

void TfrxPreviewPages::Initialize()
{
    // The temporary directory is taken from the engine options before building starts.
    if (TfrxEngineOptions *options = engineOptions(Report()))
        doc_.TempDir = options->TempDir;
    if (Report())
        Report()->StartProgress(0);
}

// ---------------------------------------------------------------- source pages

void TfrxPreviewPages::copyTree(TfrxComponent *from, TfrxComponent *to, int sourceIndex)
{
    TfrxReport *report = Report();
    // In the order a recursion would take (the aliases are numbered so),
    // with a list of its own: objects may nest deeper than a smaller stack
    // holds.
    std::vector<std::pair<TfrxComponent *, TfrxComponent *>> pending;
    const auto pushChildren = [&pending](TfrxComponent *original, TfrxComponent *copyParent) {
        const std::vector<TfrxComponent *> &children = original->Objects();
        // Children are pushed in reverse so they pop in original order. Each parent is copied
        // before its children, so aliases are numbered in pre-order, as a recursion would number
        // them.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, copyParent);
    };
    pushChildren(from, to);
    while (!pending.empty()) {
        const auto [child, parent] = pending.back();
        pending.pop_back();
        // Each object is copied through its XML form: a page of a hundred
        // thousand takes seconds, and a stop ends it. An object printed
        // without its copy is written whole.
        if (report && report->StopRequested())
            return;
        // Skipped together with all their children, since pushChildren is not reached.
        if (isCrossView(child) || isDialogObject(child))
            continue;
        const ClassInfo::Constructor create = child->classInfo().create();
        // A class without a constructor cannot be copied; its subtree is dropped with it.
        if (!create)
            continue;
        // Created under the copy of its parent, which keeps the tree's shape.
        auto *copy = static_cast<TfrxComponent *>(create(parent));
        copy->Assign(child);
        copy->SetName(child->Name());
        registerCopy(child, copy, sourceIndex);
        pushChildren(child, copy);
    }
}

void TfrxPreviewPages::registerCopy(TfrxComponent *object, TfrxComponent *copy, int sourceIndex)
{
    TfrxComponent::LinkSource(object, copy);
    // Bands share the prefix "b"; other objects use the lower-cased first letter of their base
    // name. The source name "Page<n>.<name>" is what LoadFromStream parses back.
    const QString prefix =
        object->IsBand() ? QStringLiteral("b") : object->BaseName().left(1).toLower();
    const QString alias = dictionary_.DictionaryAddUnique(
        prefix, QStringLiteral("Page") + QString::number(sourceIndex) + u'.' + copy->Name(), copy);
    if (storedWhole(copy)) {
        // A stored-whole object keeps only its class name as source text, because its element will
        // carry all of its attributes.
        copy->SetSourceText(copy->className().toLatin1());
    } else {
        TfrxXMLSerializer serializer;
        serializer.Owner = copy->Page();
        // Other objects keep their full tag text; rebuildObjects puts the page element's
        // difference after it.
        copy->SetSourceText(serializer.ObjectToTagText(copy));
    }
    copy->SetAlias(alias);
    // Both the original and the copy carry the alias, so either one finds the same dictionary
    // entry.
    object->SetAlias(alias);
}

void TfrxPreviewPages::AddSourcePage(TfrxReportPage *page)
{
    PointSeparator point;
    const ClassInfo::Constructor create = page->classInfo().create();
    std::unique_ptr<TfrxReportPage> copy(static_cast<TfrxReportPage *>(create(nullptr)));
    copy->Assign(page);
    copy->SetName(page->Name());
    TfrxComponent::LinkSource(page, copy.get());
    // The new page's index, taken before the push, so copyTree names its objects "Page<n>.…" with
    // the right n.
    const int n = SourcePageCount();
    TfrxReportPage *held = copy.get();
    // Held by the list before its tree is copied, so a stopped copy still leaves the page owned.
    sourcePages_.push_back(std::move(copy));
    copyTree(page, held, n);
}

void TfrxPreviewPages::AddToSourcePage(TfrxComponent *object)
{
    // Needs a source page to add to; with none, the list index error reports -1.
    if (sourcePages_.empty())
        listIndexError(-1);
    PointSeparator point;
    TfrxReportPage *page = sourcePages_.back().get();
    const ClassInfo::Constructor create = object->classInfo().create();
    if (!create)
        return;
    auto *copy = static_cast<TfrxComponent *>(create(page));
    copy->Assign(object);
    // Takes a unique name rather than the original's, since the source page already holds objects.
    copy->MakeUniqueName();
    registerCopy(object, copy, SourcePageCount() - 1);
}

// ---------------------------------------------------------------- building

void TfrxPreviewPages::AddPage(TfrxReportPage *page)
{
    TfrxXMLItem *pages = pagesItem();
    TfrxEngineOptions *options = engineOptions(Report());
    // Without the file cache the pages stay in memory, up to a ceiling:
    // a report without end would take all of it.
    if (options && static_cast<double>(allocated_) > static_cast<double>(options->MaxMemSize) * 1048576.0 *
                                                         (options->UseFileCache ? 1 : kInMemoryPagesFactor)) {
        for (int i = pages->Count() - 2; i >= 0; --i) {
            TfrxXMLItem *item = pages->Items(i);
            if (!item->Loaded())
                break;
            doc_.UnloadItem(item);
        }
        allocated_ = 0;
    }
    ++CurrentPageIndex;
    // On a pass that reuses pages, an existing element is only moved to, not added again.
    if (CurrentPageIndex < pages->Count() && AddPageMode == apReuseExisting)
        return;
    int n = -1;
    for (int i = 0; i < SourcePageCount(); ++i)
        if (page && sourcePages_[static_cast<size_t>(i)]->SourceLink() == page) {
            n = i;
            break;
        }
    // A page with no source copy restores the index and raises the list index error.
    if (n < 0) {
        --CurrentPageIndex;
        listIndexError(n);
    }
    TfrxXMLItem *item = pages->Add();
    item->Name = "page" + QByteArray::number(n);
    // The first two page elements are never unloadable; each one from the third on is.
    if (pages->Count() > 2)
        item->SetUnloadable(true);
    if (Report())
        Report()->ReportProgress(0, CurrentPageIndex + 1);
    AddPageMode = apReuseExisting;
    // The index is set to the new element, the last one; later pages are reused until the mode
    // changes again.
    CurrentPageIndex = pages->Count() - 1;
}

void TfrxPreviewPages::writeObject(TfrxComponent *object, TfrxXMLItem *parent)
{
    // Walked with a list of its own, in the order a recursion would take:
    // objects nested as deep as a template may hold them would take the
    // stack of a smaller thread.
    std::vector<std::pair<TfrxComponent *, TfrxXMLItem *>> pending{{object, parent}};
    while (!pending.empty()) {
        const auto [current, under] = pending.back();
        pending.pop_back();
        // An invisible object is skipped with all of its children.
        if (!current->Visible())
            continue;
        TfrxXMLItem *into = under;
        // Subreports, cross views and dialog objects write no element of their own, but their
        // children go under the same parent element.
        if (!ObjectAs<TfrxSubreport>(current) && !isCrossView(current) && !isDialogObject(current)) {
            into = under->Add();
            TfrxComponent *source = current->SourceLink();
            if (source) {
                const QString &alias = current->Alias();
                auto bytes = aliasBytes_.constFind(alias);
                // The alias text is converted to bytes once and kept in aliasBytes_ for every
                // later object with that alias.
                if (bytes == aliasBytes_.cend())
                    bytes = aliasBytes_.insert(alias, cp(alias));
                into->Name = *bytes;
                into->Text = itemText(current, source);
            } else {
                // An object without a source is written by class name with all of its attributes;
                // rebuildObjects reads such elements without the dictionary.
                into->Name = current->className().toLatin1();
                TfrxXMLSerializer serializer;
                serializer.Owner = current->Report();
                into->Text = serializer.ObjectToAttributes(current).trimmed();
            }
            // A rough byte count per element: name, text, the item itself and 16. AddPage compares
            // it with the memory ceiling.
            allocated_ +=
                static_cast<std::int64_t>(into->Name.size() + into->Text.size() + sizeof(TfrxXMLItem) + 16);
        }
        const auto &children = current->Objects();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, into);
    }
}

QByteArray TfrxPreviewPages::itemText(TfrxComponent *current, TfrxComponent *source)
{
    QString text;
    // With no engine the pass counts as final.
    const bool finalPass = !Engine || Engine->FinalPass;
    if (!finalPass)
        text = current->TfrxComponent::DifferenceText(source);
    else if (storedWhole(current))
        text = current->AttributesWithDifference(source);
    else
        text = current->DifferenceText(source);
    return attributes(text);
}

TfrxXMLItem *TfrxPreviewPages::AddedItem(TfrxComponent *object)
{
    TfrxXMLItem *page = CurrentPageItem();
    if (!page || page->Count() == 0 || !object->SourceLink())
        return nullptr;
    const QByteArray name = cp(object->Alias());
    // Only the last top-level element of the current page and its descendants are searched. The
    // result is null with no page, an empty page or an unlinked object.
    std::vector<TfrxXMLItem *> pending{page->Items(page->Count() - 1)};
    while (!pending.empty()) {
        TfrxXMLItem *item = pending.back();
        pending.pop_back();
        if (item->Name == name)
            return item;
        for (int i = 0; i < item->Count(); ++i)
            pending.push_back(item->Items(i));
    }
    return nullptr;
}

QByteArray TfrxPreviewPages::ItemText(TfrxComponent *object)
{
    TfrxComponent *source = object->SourceLink();
    // An object without a source has no difference text.
    if (!source)
        return {};
    PointSeparator point;
    return itemText(object, source);
}

void TfrxPreviewPages::AddObject(TfrxComponent *object)
{
    TfrxXMLItem *page = CurrentPageItem();
    // Raises the list index error when there is no current page.
    if (!page)
        listIndexError(CurrentPageIndex);
    PointSeparator point;
    writeObject(object, page);
}

int TfrxPreviewPages::CurrentPosition()
{
    TfrxXMLItem *page = CurrentPageItem();
    // The count of top-level elements, the position MoveObjectsBehind and CutObjects take.
    return page ? page->Count() : 0;
}

void TfrxPreviewPages::MoveObjectsBehind(int position)
{
    TfrxXMLItem *page = CurrentPageItem();
    if (!page || position <= 0)
        return;
    // Each element from the position on is moved to the front in turn, keeping their order:
    // [a,b,c,d,e] with position 3 becomes [d,e,a,b,c]. A position of 0 or less leaves the page as
    // it is.
    for (int i = position, at = 0; i < page->Count(); ++i, ++at)
        page->InsertItem(at, page->Items(i));
}

namespace {

void copyItem(const TfrxXMLItem &from, TfrxXMLItem &into)
{
    into.Name = from.Name;
    into.Text = from.Text;
    for (int i = 0; i < from.Count(); ++i)
        copyItem(*from.Items(i), *into.Add());
}

} // namespace

void TfrxPreviewPages::CopyObjectsFrom(int page, const std::function<bool(const TfrxComponent *source)> &test)
{
    TfrxXMLItem *into = CurrentPageItem();
    TfrxXMLItem *pages = pagesItem();
    // Does nothing with no current page, an out-of-range page, or the current page itself.
    if (!into || page < 0 || page >= pages->Count() || page == CurrentPageIndex)
        return;
    TfrxXMLItem *from = pages->Items(page);
    // The page may be unloaded; it is read back before its elements are scanned.
    doc_.LoadItem(from);
    for (int i = 0; i < from->Count(); ++i) {
        const TfrxXMLItem *item = from->Items(i);
        const TfrxComponent *source = dictionary_.GetObject(fromCp(item->Name));
        // Elements named by class rather than alias have no dictionary entry and are never copied.
        // The test sees the template object of each aliased element.
        if (source && test(source->SourceLink()))
            copyItem(*item, *into->Add());
    }
}

void TfrxPreviewPages::CutObjects(int position)
{
    TfrxXMLItem *page = CurrentPageItem();
    if (!page)
        return;
    TfrxXMLItem *cutted = rootItem("cutted");
    // Every element from the position to the end moves into "cutted", so the page count shrinks
    // each turn. A negative or past-end position cuts nothing.
    while (position >= 0 && position < page->Count())
        cutted->AddItem(page->Items(position));
}

void TfrxPreviewPages::PasteObjects(double x, double y)
{
    const int i = doc_.Root()->Find("cutted");
    if (i < 0)
        return;
    const TfrxXMLItem *cutted = doc_.Root()->Items(i);
    double dx = 0, dy = 0;
    if (cutted->Count() > 0) {
        const TfrxXMLItem *first = cutted->Items(0);
        // The first cut element's left and top land at (x, y): with it at l=10, t=20, pasting at
        // (50, 80) gives dx=40, dy=60, and every element moves by that.
        dx = x - floatProp(first, "l", 0);
        dy = y - floatProp(first, "t", 0);
    }
    PasteObjectsMoved(dx, dy);
}

void TfrxPreviewPages::PasteObjectsMoved(double dx, double dy)
{
    const int i = doc_.Root()->Find("cutted");
    if (i < 0)
        return;
    // Owns the "cutted" element from here on, so it is deleted when the function returns, also
    // when there is nothing to paste or no current page.
    std::unique_ptr<TfrxXMLItem> cutted(doc_.Root()->Items(i));
    TfrxXMLItem *page = CurrentPageItem();
    if (cutted->Count() == 0 || !page)
        return;
    PointSeparator point;
    while (cutted->Count() > 0) {
        TfrxXMLItem *item = cutted->Items(0);
        // Each element leaves "cutted" as it is added to the page, which ends the loop; its l and
        // t are written back with "." decimals.
        item->SetProp("l", numberText(floatProp(item, "l", 0) + dx));
        item->SetProp("t", numberText(floatProp(item, "t", 0) + dy));
        page->AddItem(item);
    }
}

bool TfrxPreviewPages::BandExists(TfrxComponent *band)
{
    TfrxXMLItem *page = CurrentPageItem();
    if (!page || !band)
        return false;
    for (int i = 0; i < page->Count(); ++i) {
        TfrxComponent *source = dictionary_.GetObject(fromCp(page->Items(i)->Name));
        if (!source)
            continue;
        // Page footers and column footers match by kind, so any footer of that class already on
        // the page counts. Other bands match only their own template.
        if (source->SourceLink() == band || (isPageFooter(band) && isPageFooter(source)) ||
            (isColumnFooter(band) && isColumnFooter(source)))
            return true;
    }
    return false;
}

double TfrxPreviewPages::LowestBandBottom()
{
    TfrxXMLItem *page = CurrentPageItem();
    double lowest = 0;
    if (!page)
        return lowest;
    for (int i = 0; i < page->Count(); ++i) {
        const TfrxXMLItem *item = page->Items(i);
        TfrxComponent *source = dictionary_.GetObject(fromCp(item->Name));
        if (!source || !source->IsBand() || isPageFooter(source))
            continue;
        // The attribute if stored, else the source's value. A band at t=100 with h=30 gives 130;
        // page footers are ignored, and the result is 0 with no bands.
        const double bottom = floatProp(item, "t", source->Top()) + floatProp(item, "h", source->Height());
        lowest = std::max(lowest, bottom);
    }
    return lowest;
}

void TfrxPreviewPages::BeginPass()
{
    // -1 when no page exists yet; otherwise the last page and its object count at this point.
    firstPassPage_ = PageCount() - 1;
    if (TfrxXMLItem *pages = firstPassPage_ >= 0 ? pagesItem() : nullptr)
        firstPassObjects_ = pages->Items(firstPassPage_)->Count();
}

void TfrxPreviewPages::RollBackPass()
{
    ClearCache();
    if (firstPassPage_ < 0) {
        TfrxXMLItem *root = doc_.Root();
        for (int i = 0; i < root->Count(); ++i)
            if (root->Items(i)->Name.compare("anchors", Qt::CaseInsensitive) != 0)
                root->Items(i)->Clear();
        static_cast<TfrxOutline *>(Outline)->Reset();
    } else {
        TfrxXMLItem *pages = pagesItem();
        if (firstPassPage_ < pages->Count()) {
            TfrxXMLItem *page = pages->Items(firstPassPage_);
            // The page may be unloaded; it is read back before its later objects are deleted.
            doc_.LoadItem(page);
            // Deleting an element takes it out of its parent, so each loop ends when the counts
            // fall back.
            while (page->Count() > firstPassObjects_)
                delete page->Items(page->Count() - 1);
            while (pages->Count() > firstPassPage_ + 1)
                delete pages->Items(pages->Count() - 1);
        }
    }
    CurrentPageIndex = firstPassPage_;
    allocated_ = 0;
}

void TfrxPreviewPages::Finish()
{
    ClearCache();
    // Source pages stop referring to the template pages once the build is done.
    for (auto &page : sourcePages_)
        page->UnlinkSource();
    if (Report())
        Report()->StopProgress(0);
}

// ---------------------------------------------------------------- pages built

void TfrxPreviewPages::rebuildObjects(TfrxXMLItem *element, TfrxComponent *parent, TfrxXMLSerializer &serializer)
{
    // In the elements' order, with a list of its own rather than by
    // recursion (objects may nest deeper than a smaller stack holds).
    std::vector<std::pair<TfrxXMLItem *, TfrxComponent *>> pending;
    // Children are pushed in reverse so they pop in document order.
    const auto pushChildren = [&pending](TfrxXMLItem *of, TfrxComponent *under) {
        for (int i = of->Count() - 1; i >= 0; --i)
            pending.emplace_back(of->Items(i), under);
    };
    pushChildren(element, parent);
    while (!pending.empty()) {
        const auto [child, under] = pending.back();
        pending.pop_back();
        TfrxComponent *source = dictionary_.GetObject(fromCp(child->Name));
        TfrxComponent *object = nullptr;
        if (source) {
            serializer.ReadName = source->Name();
            // Read as the source's tag text with the stored difference after it. ReadName holds
            // the source's name only for this read.
            object = serializer.ObjectFromTagText(under, source->SourceText() + ' ' + child->Text);
            serializer.ReadName.clear();
            if (object)
                object->SetName(source->Name());
        } else {
            // An element without an alias is named by class and holds all attributes.
            object = serializer.ObjectFromTagText(under, child->Name + ' ' + child->Text);
        }
        // When no object is read, the element's children are skipped too.
        if (object)
            pushChildren(child, object);
    }
}

std::unique_ptr<TfrxReportPage> TfrxPreviewPages::buildPage(int index)
{
    TfrxXMLItem *element = pagesItem()->Items(index);
    doc_.LoadItem(element);
    std::unique_ptr<TfrxReportPage> page;
    // Pages stored whole are read completely; other pages copy their source page and apply the
    // differences.
    if (element->Name == "TfrxReportPage" || element->Name == "TfrxDMPPage") {
        if (element->Name == "TfrxDMPPage")
            page = std::make_unique<TfrxDMPPage>();
        else
            page = std::make_unique<TfrxReportPage>();
        TfrxXMLSerializer serializer;
        serializer.Owner = page.get();
        serializer.Library = Report() ? Report()->Library() : nullptr;
        serializer.LoadObjectTree(page.get(), element);
        // Read errors collect in readMessages_ rather than stopping the build.
        TfrxErrorLines::AddAll(readMessages_, serializer.Errors(), serializer.Library);
    } else {
        const int n = sourceIndexOf(element->Name);
        TfrxReportPage *source = SourcePages(n);
        const ClassInfo::Constructor create = source->classInfo().create();
        page.reset(static_cast<TfrxReportPage *>(create(nullptr)));
        page->Assign(source);
        page->SetName(source->Name());
        TfrxXMLSerializer serializer;
        serializer.Owner = page.get();
        serializer.Library = Report() ? Report()->Library() : nullptr;
        rebuildObjects(element, page.get(), serializer);
        TfrxErrorLines::AddAll(readMessages_, serializer.Errors(), serializer.Library);
    }
    page->ArrangeAlignedChildren();
    return page;
}

TfrxReportPage *TfrxPreviewPages::GetPage(int index)
{
    const int count = PageCount();
    if (count == 0)
        return nullptr;
    if (index < 0 || index >= count)
        listIndexError(index);
    // While the engine runs, the cache is not searched, and each call builds the page anew.
    if (!Engine || !Engine->Running) {
        for (size_t i = 0; i < cache_.size(); ++i)
            if (cache_[i].first == index) {
                // A hit is swapped to the front: the front entry takes its place, so the cache is
                // ordered only roughly by use.
                std::swap(cache_[0], cache_[i]);
                return cache_[0].second.get();
            }
    }
    PointSeparator point;
    std::unique_ptr<TfrxReportPage> page = buildPage(index);
    TfrxReportPage *result = page.get();
    cache_.insert(cache_.begin(), {index, std::move(page)});
    if (static_cast<int>(cache_.size()) > kPageCacheSize) {
        const int dropped = cache_.back().first;
        // The entry dropped from the back also unloads its element when the file cache is on and
        // the element is unloadable, so its memory is freed along with it.
        if (useFileCache() && dropped < PageCount()) {
            TfrxXMLItem *item = pagesItem()->Items(dropped);
            if (item->Unloadable())
                doc_.UnloadItem(item);
        }
        cache_.pop_back();
    }
    return result;
}

void TfrxPreviewPages::GetPageSize(int index, int &width, int &height)
{
    width = height = 0;
    if (index < 0 || index >= PageCount())
        return;
    const TfrxXMLItem *element = pagesItem()->Items(index);
    const int n = sourceIndexOf(element->Name);
    // Pages made of a source page take that page's size without being built; pages stored whole
    // are built through GetPage. Out of range leaves both sizes 0.
    const TfrxComponent *page = n >= 0 ? SourcePages(n) : GetPage(index);
    width = static_cast<int>(std::lround(page->Width()));
    height = static_cast<int>(std::lround(page->Height()));
}

// ---------------------------------------------------------------- page edits

void TfrxPreviewPages::writePageWhole(TfrxXMLItem *element, TfrxReportPage *page)
{
    PointSeparator point;
    element->Clear();
    TfrxXMLSerializer serializer;
    serializer.Owner = page;
    serializer.ObjectToElement(*element, page, true);
    // A page stored whole must stay in memory, so it is marked not unloadable.
    element->SetUnloadable(false);
}

void TfrxPreviewPages::InsertEmptyPage(int index)
{
    TfrxXMLItem *pages = pagesItem();
    if (pages->Count() == 0)
        return;
    if (index < 0 || index >= pages->Count())
        listIndexError(index);
    auto *item = new TfrxXMLItem;
    // The new element copies the name of the page at index. A page stored whole also copies its
    // page attributes but none of its objects; a source-based page needs only the name.
    item->Name = pages->Items(index)->Name;
    if (item->Name == "TfrxReportPage" || item->Name == "TfrxDMPPage")
        item->Text = pages->Items(index)->Text;
    pages->InsertItem(index, item);
    ClearCache();
}

void TfrxPreviewPages::DeletePage(int index)
{
    TfrxXMLItem *pages = pagesItem();
    // At least one page always remains.
    if (pages->Count() < 2)
        return;
    if (index < 0 || index >= pages->Count())
        listIndexError(index);
    delete pages->Items(index);
    ClearCache();
}

void TfrxPreviewPages::ReplacePage(int index, TfrxReportPage *page)
{
    TfrxXMLItem *pages = pagesItem();
    if (index < 0 || index >= pages->Count())
        listIndexError(index);
    TfrxXMLItem *element = pages->Items(index);
    // An unloaded element is read back first, so that the store's copy is
    // not read into it later.
    doc_.LoadItem(element);
    // The rebuilt cache entries for the old page go with ClearCache.
    writePageWhole(element, page);
    ClearCache();
}

void TfrxPreviewPages::AppendReport(TfrxReport *report)
{
    auto *other = report ? dynamic_cast<TfrxPreviewPages *>(report->PreviewPages()) : nullptr;
    // A null report, one without these pages, or the document itself is ignored.
    if (!other || other == this)
        return;
    const int count = other->PageCount();
    for (int i = 0; i < count; ++i) {
        TfrxReportPage *page = other->GetPage(i);
        // Each page is written whole, so it needs neither this document's source pages nor its
        // dictionary.
        if (page)
            writePageWhole(pagesItem()->Add(), page);
    }
    ClearCache();
}

// ---------------------------------------------------------------- anchors

void TfrxPreviewPages::AddAnchor(const QString &text)
{
    TfrxXMLItem *item = rootItem("anchors")->Add();
    item->Name = "item";
    // The engine's current height, rounded; 0 without an engine. The page is 0-based.
    const int top = Engine ? static_cast<int>(std::lround(Engine->CurY)) : 0;
    item->Text = "text=\"" + EscapeXMLString(text) + "\" page=\"" + QByteArray::number(CurrentPageIndex) +
                 "\" top=\"" + QByteArray::number(top) + '"';
}

TfrxXMLItem *TfrxPreviewPages::FindAnchor(const QString &text)
{
    const int i = doc_.Root()->Find("anchors");
    if (i < 0)
        return nullptr;
    TfrxXMLItem *anchors = doc_.Root()->Items(i);
    // Searched from the newest, so the latest anchor with a text wins; the match ignores case.
    for (int k = anchors->Count() - 1; k >= 0; --k)
        if (QString::compare(anchors->Items(k)->PropText("text"), text, Qt::CaseInsensitive) == 0)
            return anchors->Items(k);
    return nullptr;
}

int TfrxPreviewPages::AnchorCount()
{
    const int i = doc_.Root()->Find("anchors");
    return i < 0 ? 0 : doc_.Root()->Items(i)->Count();
}

void TfrxPreviewPages::MoveAnchors(int from, int to, int fromPage, int toPage, int delta)
{
    const int i = doc_.Root()->Find("anchors");
    if (i < 0)
        return;
    TfrxXMLItem *anchors = doc_.Root()->Items(i);
    // A negative to means up to the last anchor; from is clamped to 0. Only anchors on fromPage
    // move, getting toPage and their top shifted by delta.
    const int end = to < 0 ? anchors->Count() : std::min(to, anchors->Count());
    for (int k = std::max(from, 0); k < end; ++k) {
        TfrxXMLItem *anchor = anchors->Items(k);
        if (intProp(anchor, "page", 0) != fromPage)
            continue;
        anchor->SetProp("page", QByteArray::number(toPage));
        anchor->SetProp("top", QByteArray::number(intProp(anchor, "top", 0) + delta));
    }
}

int TfrxPreviewPages::GetAnchorPage(const QString &text)
{
    const TfrxXMLItem *item = FindAnchor(text);
    // 1-based; an unknown anchor gives page 1.
    return item ? intProp(item, "page", 0) + 1 : 1;
}

// ---------------------------------------------------------------- file

void TfrxPreviewPages::SaveToStream(TStream &stream)
{
    SaveToStream(stream, {});
}

bool TfrxPreviewPages::SaveToStream(TStream &stream, const std::function<bool()> &stopped)
{
    PointSeparator point;
    pagesItem();
    // The report element is rebuilt on each save with the dot-matrix flag and the outline's
    // visibility and width.
    TfrxXMLItem *report = rootItem("report");
    report->Clear();
    if (TfrxReport *r = Report()) {
        TfrxXMLItem *item = report->Add();
        item->Name = r->className().toLatin1();
        item->Text = QByteArray("DotMatrixReport=\"") + (r->DotMatrixReport ? "1" : "0") +
                     "\" PreviewOptions.OutlineVisible=\"" + (r->PreviewOptions()->OutlineVisible ? "1" : "0") +
                     "\" PreviewOptions.OutlineWidth=\"" + QByteArray::number(r->PreviewOptions()->OutlineWidth) +
                     '"';
    }
    TfrxXMLItem *sources = rootItem("sourcepages");
    sources->Clear();
    // Source pages are written whole, so a loaded document can rebuild every page from them.
    for (auto &page : sourcePages_) {
        TfrxXMLSerializer serializer;
        serializer.Owner = page.get();
        serializer.ObjectToElement(*sources->Add(), page.get(), true);
    }
    TfrxXMLItem *dictionary = rootItem("dictionary");
    dictionary->Clear();
    for (const auto &[alias, sourceName] : dictionary_.Entries()) {
        TfrxXMLItem *item = dictionary->Add();
        item->Name = cp(alias);
        // The reader takes the name at fixed offsets: exactly this form.
        item->Text = "name=\"" + EscapeXMLString(sourceName) + '"';
    }
    // The stop callback goes to the document's save, and its result is returned.
    return doc_.SaveToStream(stream, stopped);
}

void TfrxPreviewPages::SaveToFile(const QString &fileName)
{
    platform::classlib::TMemoryStream bytes;
    SaveToStream(bytes);
    bytes.SaveToFile(fileName);
}

void TfrxPreviewPages::LoadFromStream(TStream &stream, bool lazy)
{
    PointSeparator point;
    Clear();
    // Read lazily from a copy in either case: read whole, the elements
    // would lose their unloadable mark and the file would not be written
    // back as it was.
    auto copy = std::make_unique<platform::classlib::TMemoryStream>();
    // Only the bytes from the current position on are copied; an empty rest gives an empty copy.
    const std::int64_t rest = stream.Size() - stream.Position();
    if (rest > 0)
        copy->CopyFrom(stream, rest);
    copy->SetPosition(0);
    doc_.LoadFromStream(std::move(copy), true);
    if (!lazy)
        doc_.LoadAllItems();
    pagesItem();

    const int reportIndex = doc_.Root()->Find("report");
    if (reportIndex >= 0 && Report()) {
        TfrxXMLItem *report = doc_.Root()->Items(reportIndex);
        if (report->Count() > 0) {
            TfrxXMLSerializer serializer;
            serializer.Owner = Report();
            // Only the report element's first child is applied to the report.
            serializer.AttributesToObject(report->Items(0)->Text, Report());
        }
    }

    const int sourcesIndex = doc_.Root()->Find("sourcepages");
    if (sourcesIndex >= 0) {
        TfrxXMLItem *sources = doc_.Root()->Items(sourcesIndex);
        for (int i = 0; i < sources->Count(); ++i) {
            TfrxXMLItem *element = sources->Items(i);
            std::unique_ptr<TfrxReportPage> page;
            if (element->Name == "TfrxDMPPage")
                page = std::make_unique<TfrxDMPPage>();
            else
                page = std::make_unique<TfrxReportPage>();
            TfrxXMLSerializer serializer;
            serializer.Owner = page.get();
            serializer.LoadObjectTree(page.get(), element);
            for (TfrxComponent *object : page->AllObjects()) {
                TfrxXMLSerializer text;
                text.Owner = page.get();
                // The source text is regenerated from each loaded object, as registerCopy sets it
                // while building.
                object->SetSourceText(text.ObjectToTagText(object));
            }
            sourcePages_.push_back(std::move(page));
        }
        // Emptied once the pages are built, so the document does not keep them a second time.
        sources->Clear();
    }
    // A page made of a source page the file lacks could never be shown: the
    // file is refused here, naming the page, rather than each page failing
    // with a list's index when it is drawn.
    XmlReportLibrary *library = Report() ? Report()->Library() : nullptr;
    const QString sourceCount = QString::number(SourcePageCount());
    // Each page must be stored whole or name a source page that was loaded.
    if (TfrxXMLItem *pages = pagesItem())
        for (int i = 0; i < pages->Count(); ++i) {
            const QByteArray &name = pages->Items(i)->Name;
            if (name == "TfrxReportPage" || name == "TfrxDMPPage")
                continue;
            const int n = sourceIndexOf(name);
            if (n < 0 || n >= SourcePageCount())
                throw ReportException(LibraryFormat(library, QStringLiteral("clPageNoSource"),
                                                    {QString::number(i + 1), fromCp(name), sourceCount}));
        }

    const int dictionaryIndex = doc_.Root()->Find("dictionary");
    dictionary_.Clear();
    if (dictionaryIndex >= 0) {
        TfrxXMLItem *dictionary = doc_.Root()->Items(dictionaryIndex);
        for (int i = 0; i < dictionary->Count(); ++i) {
            const TfrxXMLItem *item = dictionary->Items(i);
            // Written as name="PageN.Object" and nothing else.
            const QByteArray &text = item->Text;
            // The text after the six characters of name=" up to the next quote. name="Page0.Memo1"
            // gives "Page0.Memo1"; "Page0" then gives 0 after its first four characters, and the
            // object is Memo1.
            const qsizetype quote = text.indexOf('"', 6);
            const QString sourceName = XMLValueText(text.mid(6, quote < 0 ? -1 : quote - 6));
            const qsizetype dot = sourceName.indexOf(u'.');
            bool ok = false;
            const int n = sourceName.left(dot < 0 ? sourceName.size() : dot).mid(4).toInt(&ok);
            // A page number that does not parse makes the whole file a format error.
            if (!ok)
                throw XmlFormatError();
            if (n < 0 || n >= SourcePageCount())
                throw ReportException(
                    LibraryFormat(library, QStringLiteral("clAliasNoSource"), {sourceName, sourceCount}));
            // A name without a dot looks up an empty object name.
            TfrxComponent *object = SourcePages(n)->FindObject(dot < 0 ? QString() : sourceName.mid(dot + 1));
            dictionary_.DictionaryAdd(fromCp(item->Name), sourceName, object);
        }
    }
}

bool TfrxPreviewPages::LoadFromFile(const QString &fileName, bool exceptionIfNotFound)
{
    const bool exists = platform::fileExists(fileName);
    // A missing file is opened only when exceptionIfNotFound asks for it, leaving the failure to
    // the file stream; the result tells whether the file existed.
    if (exists || exceptionIfNotFound) {
        platform::classlib::TFileStream stream(fileName,
                                               platform::classlib::fmOpenRead | platform::classlib::fmShareDenyWrite);
        LoadFromStream(stream, false);
    }
    return exists;
}

} // namespace xmlreports
