/*
 * Implements the object model's persistence base, a component ownership tree, a pointer list, item
 * collections and string lists. A TComponent keeps the components it owns in a list plus a
 * case-insensitive name index. It keeps two-way free-notification links in a FreeNotifyList, which
 * grows from a single slot to a vector and then to a hashed index. When destroyed, a component
 * first notifies its links, then frees what it owns with bounded stack depth, then leaves its
 * owner. TList and TStringList charge the memory budget before growing and count work steps in
 * long loops. TStrings builds text, file and streaming operations on the virtual Get and
 * InsertObject, and TStringList adds sorting, duplicate rules and change events.
 */
#include "platform/classlib/Classes.h"

#include "platform/Collation.h"
#include "platform/LongWork.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Streams.h"

#include <algorithm>
#include <utility>

namespace platform::classlib {

// ---------------------------------------------------------------------------
// TPersistent

const ClassInfo &TPersistent::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TPersistent, TObject>("TPersistent", {});
    return info;
}

// Copying is done by the source's AssignTo, so a class that can copy itself into others overrides
// AssignTo. A nil source throws.
void TPersistent::Assign(const TPersistent *source)
{
    if (source) {
        source->AssignTo(this);
        return;
    }
    throw ClassError(QStringLiteral("Невозможно присвоить nil объекту %1").arg(className()));
}

void TPersistent::AssignTo(TPersistent *target) const
{
    // The default refuses, naming both classes.
    throw ClassError(QStringLiteral("Невозможно присвоить %1 объекту %2").arg(className(), target->className()));
}

void TPersistent::DefineProperties(TFiler &) {}

// ---------------------------------------------------------------------------
// TComponent

const ClassInfo &TComponent::staticClassInfo()
{
    // Name is never written by the filer. Tag is written only when it is not 0.
    static const PropInfo props[] = {
        property<&TComponent::Name, &TComponent::SetName>("Name", tiComponentName).storedIf(never),
        field<&TComponent::Tag>("Tag", tiInteger).defaultsTo(0),
    };
    static const ClassInfo info = makeClassInfo<TComponent, TPersistent>("TComponent", props);
    return info;
}

// Accepts only ASCII letters, underscore and digits, with no digit first. So "a1" and "_x" pass,
// while "1a", "" and names with non-ASCII letters fail.
bool isValidIdent(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

TComponent::TComponent(TComponent *owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // csDestroying is set before any notification, so the handlers can see that this component is
    // going away.
    state_ |= csDestroying;
    // Those who asked are told first; each forgets this one.
    while (TComponent *other = freeNotifies_.takeLast()) {
        other->forget(this);
        other->Notification(this, Operation::Remove);
    }
    // Owned components are freed after the links are cleared and before this component leaves its
    // own owner.
    DestroyComponents();
    if (owner_)
        owner_->RemoveComponent(this);
}

TComponent *TComponent::Components(int index) const
{
    // Out-of-range indexes throw the list index error.
    if (index < 0 || index >= ComponentCount())
        listIndexError(index);
    return owned_->list[static_cast<size_t>(index)];
}

namespace {

char16_t foldLatin(char16_t c)
{
    // Folds only A–Z. Every other character, including non-ASCII letters, is left as it is.
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

} // namespace

// Equal only when the lengths match and every pair matches after ASCII folding, so "Abc" equals
// "aBC".
bool sameFoldedName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldLatin(a[i].unicode()) != foldLatin(b[i].unicode()))
            return false;
    return true;
}

// Each character is folded before it is mixed in, so any two names that sameFoldedName calls equal
// get the same hash.
size_t foldedNameHash(QStringView name)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (const QChar c : name)
        h = (h ^ foldLatin(c.unicode())) * 0x100000001B3ull;
    // The table takes the low bits: the high ones are folded in.
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return size_t(h);
}

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

TComponent *TComponent::FindComponent(QStringView name) const
{
    // An empty name never matches, and neither does any name when nothing is owned.
    if (name.isEmpty())
        return nullptr;
    if (!owned_)
        return nullptr;
    if (isAscii(name))
        return owned_->byName.find(name);
    // Letters outside ASCII may still fold onto a Latin one (the Kelvin
    // sign onto "k"), so such a name is compared the slow way.
    for (TComponent *c : owned_->list)
        if (c->name_.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TComponent::indexName(TComponent *component)
{
    // Unnamed components are kept only in the list and are never indexed.
    if (!component->name_.isEmpty() && owned_)
        owned_->byName.put(component);
}

void TComponent::unindexName(TComponent *component)
{
    if (component->name_.isEmpty() || !owned_)
        return;
    owned_->byName.remove(component);
}

void TComponent::InsertComponent(TComponent *component)
{
    // The duplicate check comes before the component is taken from its old owner, so a refusal
    // leaves it where it was.
    if (!component->name_.isEmpty() && FindComponent(component->name_))
        throw ClassError(QStringLiteral("Компонент с именем %1 уже существует").arg(component->name_));
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    if (!owned_)
        owned_ = std::make_unique<Owned>();
    owned_->list.push_back(component);
    indexName(component);
    // owner_ is set before Notification, so the handler sees the component already inserted.
    component->owner_ = this;
    Notification(component, Operation::Insert);
}

void TComponent::ReserveComponents(size_t count)
{
    if (!owned_)
        owned_ = std::make_unique<Owned>();
    owned_->byName.reserve(count);
}

void TComponent::RemoveComponent(TComponent *component)
{
    if (!owned_)
        return;
    // From the end: components are mostly freed the last first.
    auto &list = owned_->list;
    const auto has = std::find(list.rbegin(), list.rend(), component);
    // A component that is not in the list is ignored, and no Notification is sent.
    if (has == list.rend())
        return;
    Notification(component, Operation::Remove);
    // The position is searched for again because Notification runs in between, and a position
    // found before it would not reflect any change it made to the list.
    const auto it = std::find(list.rbegin(), list.rend(), component);
    if (it != list.rend())
        list.erase(std::next(it).base());
    unindexName(component);
    component->owner_ = nullptr;
}

namespace {

// Freeing owned components nests as deep as the chain of owners (each
// component's destructor frees what it owns). Past this depth an owner's
// components go to the outermost free in progress, which frees them after
// its own, so that a chain of 100,000 owners cannot exhaust the stack.
constexpr int kNestedFrees = 64;
// State per thread for the nested frees of DestroyComponents.
struct NestedFrees {
    int depth = 0;
    // The outermost free's list of components to free after its own, the
    // last put first, threaded through them: a free allocates nothing, so
    // that what a script made is freed when the memory has run out.
    TComponent **later = nullptr;
};
thread_local NestedFrees nestedFrees;

} // namespace

void TComponent::DestroyComponents()
{
    // When nesting is too deep, the components are only unlinked and pushed onto the outermost
    // free's list through nextToFree_, without being deleted here.
    if (nestedFrees.depth >= kNestedFrees && nestedFrees.later) {
        while (owned_ && !owned_->list.empty()) {
            TComponent *c = owned_->list.back();
            owned_->list.pop_back();
            unindexName(c);
            c->owner_ = nullptr;
            c->nextToFree_ = *nestedFrees.later;
            *nestedFrees.later = c;
        }
        return;
    }
    TComponent *later = nullptr;
    // The first DestroyComponents on the thread installs its own local list. Deeper ones reuse it.
    const bool outermost = !nestedFrees.later;
    if (outermost)
        nestedFrees.later = &later;
    // Increments the depth and undoes it on exit, even when a destructor throws, and then
    // uninstalls the list if it belongs to this call.
    struct Nesting {
        bool outermost;
        explicit Nesting(bool o) : outermost(o) { ++nestedFrees.depth; }
        ~Nesting()
        {
            --nestedFrees.depth;
            if (outermost)
                nestedFrees.later = nullptr;
        }
    } nesting(outermost);
    // Frees the last first. Each one is unlinked before it is deleted, so its destructor's
    // RemoveComponent finds nothing to do.
    while (owned_ && !owned_->list.empty()) {
        TComponent *c = owned_->list.back();
        owned_->list.pop_back();
        unindexName(c);
        c->owner_ = nullptr;
        delete c;
    }
    // Deferred components are freed with the depth back at 1, so each starts a new nest of up to
    // 64 levels. Any components they defer in turn are pushed onto later and picked up here. For
    // example, a chain of 100,000 owners is freed 64 levels at a time.
    while (outermost && later) {
        TComponent *c = later;
        later = c->nextToFree_;
        c->nextToFree_ = nullptr;
        delete c;
    }
}

void TComponent::SetName(const QString &name)
{
    // An unchanged name does nothing, and an empty name is allowed, which clears it.
    if (name == name_)
        return;
    if (!name.isEmpty() && !isValidIdent(name))
        throw ClassError(QStringLiteral("«%1» не является допустимым именем компонента").arg(name));
    if (owner_ && !name.isEmpty()) {
        const TComponent *same = owner_->FindComponent(name);
        // Finding itself is not a clash, so renaming "Button" to "button" passes.
        if (same && same != this)
            throw ClassError(QStringLiteral("Компонент с именем %1 уже существует").arg(name));
    }
    // The old name is taken out of the index before name_ changes, because the index is keyed by
    // the name.
    if (owner_)
        owner_->unindexName(this);
    name_ = name;
    if (owner_)
        owner_->indexName(this);
}

void TComponent::Loaded()
{
    state_ &= ~csLoading;
}

void TComponent::FreeNotification(TComponent *component)
{
    // Null and self are ignored. The link is stored on both sides, and each side skips it if
    // already present.
    if (!component || component == this)
        return;
    if (!freeNotifies_.contains(component))
        freeNotifies_.add(component);
    if (!component->freeNotifies_.contains(this))
        component->freeNotifies_.add(this);
}

void TComponent::RemoveFreeNotification(TComponent *component)
{
    if (!component)
        return;
    // Drops both directions of the link.
    forget(component);
    component->forget(this);
}

void TComponent::forget(TComponent *component)
{
    freeNotifies_.remove(component);
}

void TComponent::Notification(TComponent *component, Operation operation)
{
    // Free-notification links are kept both ways, so one that has none is in
    // nobody's list.
    if (operation == Operation::Remove && component && !freeNotifies_.empty())
        RemoveFreeNotification(component);
}

// ---------------------------------------------------------------------------
// FreeNotifyList

namespace {

size_t pointerHash(const void *p)
{
    // Mixes the address so that aligned pointers, whose low bits are alike, spread across the
    // index.
    auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return size_t(h);
}

} // namespace

// Works in three modes: a single slot, a linear scan of the vector, or the hash index once the
// vector has grown past kLinear. It returns the position, or -1.
qsizetype FreeNotifyList::find(const TComponent *component) const
{
    if (!many_)
        return one_ == component ? 0 : -1;
    const auto &items = many_->items;
    if (many_->indexed) {
        const std::uint32_t at = many_->index.find(pointerHash(component),
                                                   [&](std::uint32_t i) { return items[i] == component; });
        return at == PositionSlot::empty() ? -1 : qsizetype(at);
    }
    const auto it = std::find(items.begin(), items.end(), component);
    return it == items.end() ? -1 : it - items.begin();
}

void FreeNotifyList::indexAt(std::uint32_t position)
{
    const auto &items = many_->items;
    // The rehash callback works each stored position's hash out again from items.
    many_->index.insert(pointerHash(items[position]), position,
                        [&](std::uint32_t i) { return pointerHash(items[i]); });
}

bool FreeNotifyList::contains(const TComponent *component) const
{
    return component && find(component) >= 0;
}

// Does not check for duplicates; FreeNotification checks contains first. The first link goes into
// one_, and the second moves both into a vector. When the vector first exceeds kLinear, every
// non-null entry is indexed.
void FreeNotifyList::add(TComponent *component)
{
    if (!many_ && !one_) {
        one_ = component;
        return;
    }
    if (!many_) {
        many_ = std::make_unique<Many>();
        many_->items.push_back(one_);
        many_->live = 1;
        one_ = nullptr;
    }
    auto &items = many_->items;
    items.push_back(component);
    ++many_->live;
    if (many_->indexed) {
        indexAt(std::uint32_t(items.size() - 1));
    } else if (items.size() > kLinear) {
        many_->indexed = true;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i])
                indexAt(std::uint32_t(i));
    }
}

// Leaves a null gap so that the other positions stay valid for the index. When the last live link
// goes, the list returns to its empty single-slot form.
void FreeNotifyList::remove(const TComponent *component)
{
    const qsizetype at = component ? find(component) : -1;
    if (at < 0)
        return;
    if (!many_) {
        one_ = nullptr;
        return;
    }
    auto &items = many_->items;
    if (many_->indexed)
        many_->index.erase(pointerHash(component), [&](std::uint32_t i) { return i == std::uint32_t(at); });
    items[size_t(at)] = nullptr;
    if (--many_->live == 0) {
        many_.reset();
        return;
    }
    // Keeps the rule that the vector never ends in a gap, which takeLast depends on.
    dropTrailingGaps();
    // Gaps never outnumber the linked: a long list emptied in any order
    // costs its length.
    if (items.size() > kLinear && many_->live < items.size() / 2)
        compact();
}

TComponent *FreeNotifyList::takeLast()
{
    // In single-slot form this returns one_, which is null when empty and so ends the destructor's
    // loop.
    if (!many_)
        return std::exchange(one_, nullptr);
    auto &items = many_->items;
    TComponent *last = items.back(); // no gaps trail
    items.pop_back();
    if (many_->indexed)
        many_->index.erase(pointerHash(last),
                           [&](std::uint32_t i) { return i == std::uint32_t(items.size()); });
    if (--many_->live == 0) {
        many_.reset();
        return last;
    }
    dropTrailingGaps();
    return last;
}

void FreeNotifyList::dropTrailingGaps()
{
    auto &items = many_->items;
    while (!items.empty() && !items.back())
        items.pop_back();
}

// Positions shift when the gaps are removed, so the index is rebuilt from scratch. It is kept only
// while the vector is still over kLinear.
void FreeNotifyList::compact()
{
    auto &items = many_->items;
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    many_->index.clear();
    many_->indexed = items.size() > kLinear;
    if (many_->indexed)
        for (size_t i = 0; i < items.size(); ++i)
            indexAt(std::uint32_t(i));
}

// ---------------------------------------------------------------------------
// TList

const ClassInfo &TList::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TList, TObject>("TList", {});
    return info;
}

void listIndexError(int index)
{
    throw ClassError(QStringLiteral("Индекс списка вне границ (%1)").arg(index));
}

namespace {

// Before an item goes into a full vector: the vector's new room refused
// when the memory budget has none for it.
template <class Items>
void roomForOneMore(const Items &items)
{
    // For example, a full vector with capacity 8 reserves room for 16 entries, and an empty one
    // with capacity 0 reserves room for 1.
    if (items.size() == items.capacity())
        reserveMemory(heapBytes(std::int64_t(std::max<size_t>(1, items.capacity() * 2) *
                                             sizeof(typename Items::value_type))));
}

template <class Items>
void countRoom(HeldMemory &held, const Items &items)
{
    // Tracks the vector's current capacity, including any growth from the insert just made.
    held.track(heapBytes(std::int64_t(items.capacity() * sizeof(typename Items::value_type))));
}

std::int64_t lineBytes(const QString &text)
{
    return textBytes(text.size());
}

} // namespace

void TList::check(int index) const
{
    if (index < 0 || index >= Count())
        listIndexError(index);
}

void *TList::Items(int index) const
{
    check(index);
    return items_[static_cast<size_t>(index)];
}

void TList::Put(int index, void *item)
{
    check(index);
    items_[static_cast<size_t>(index)] = item;
}

// The budget is checked before push_back, so a refusal leaves the list unchanged.
int TList::Add(void *item)
{
    roomForOneMore(items_);
    items_.push_back(item);
    countRoom(room_, items_);
    return Count() - 1;
}

void TList::Insert(int index, void *item)
{
    // index == Count() is allowed and appends.
    if (index < 0 || index > Count())
        listIndexError(index);
    roomForOneMore(items_);
    items_.insert(items_.begin() + index, item);
    countRoom(room_, items_);
}

void TList::Delete(int index)
{
    check(index);
    items_.erase(items_.begin() + index);
}

int TList::Remove(void *item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

int TList::IndexOf(void *item) const
{
    // Each item is a work step, so a long search is subject to the thread's work check.
    WorkSteps work;
    for (size_t i = 0; i < items_.size(); ++i) {
        work.Step();
        if (items_[i] == item)
            return static_cast<int>(i);
    }
    return -1;
}

void TList::Exchange(int a, int b)
{
    check(a);
    check(b);
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
}

// to refers to the list after the item is taken out, so [a, b, c] with Move(0, 2) becomes [b, c,
// a].
void TList::Move(int from, int to)
{
    if (from == to)
        return;
    check(from);
    check(to);
    void *item = items_[static_cast<size_t>(from)];
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, item);
}

void TList::Sort(const std::function<int(void *, void *)> &compare)
{
    // Stable: items that compare equal keep their order. A negative result puts a before b.
    std::stable_sort(items_.begin(), items_.end(), [&](void *a, void *b) { return compare(a, b) < 0; });
}

// ---------------------------------------------------------------------------
// Collections

const ClassInfo &TCollectionItem::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TCollectionItem, TPersistent>("TCollectionItem", {});
    return info;
}

TCollectionItem::TCollectionItem(TCollection *collection)
{
    if (collection)
        collection->insertItem(this);
}

TCollectionItem::~TCollectionItem()
{
    if (collection_)
        collection_->removeItem(this);
}

// Moving to another collection appends the item there and gives it a new id.
void TCollectionItem::SetCollection(TCollection *collection)
{
    if (collection == collection_)
        return;
    if (collection_)
        collection_->removeItem(this);
    if (collection)
        collection->insertItem(this);
}

int TCollectionItem::Index() const
{
    if (!collection_)
        return -1;
    const auto &items = collection_->items_;
    return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

// The target is clamped, so SetIndex(10) with 3 items moves to 2. An item outside any collection
// is left alone.
void TCollectionItem::SetIndex(int index)
{
    const int current = Index();
    if (current < 0 || index == current)
        return;
    auto &items = collection_->items_;
    index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
    items.erase(items.begin() + current);
    items.insert(items.begin() + index, this);
    collection_->changed();
}

TPersistent *TCollectionItem::GetOwner() const
{
    return collection_;
}

const ClassInfo &TCollection::staticClassInfo()
{
    // Made with its item class only, never by class name.
    static const ClassInfo info("TCollection", &TPersistent::staticClassInfo(), nullptr, {});
    return info;
}

TCollection::TCollection(const ClassInfo &itemClass, TPersistent *owner) : itemClass_(&itemClass), owner_(owner) {}

TCollection::~TCollection()
{
    // The count is raised and never lowered, so Clear's EndUpdate triggers no Update while the
    // collection is being torn down.
    ++updating_;
    Clear();
}

TCollectionItem *TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        listIndexError(index);
    return items_[static_cast<size_t>(index)];
}

TCollectionItem *TCollection::Add()
{
    // A class without a creator, or one that does not make a TCollectionItem, ends in the error
    // below, and any object that was made is deleted first.
    TObject *made = itemClass_->create() ? itemClass_->create()(nullptr) : nullptr;
    auto *item = dynamic_cast<TCollectionItem *>(made);
    if (!item) {
        delete made;
        throw ClassError(QStringLiteral("Невозможно создать элемент коллекции %1").arg(itemClass_->className()));
    }
    // Made with no collection, then inserted, so it is appended with the next id.
    item->SetCollection(this);
    return item;
}

TCollectionItem *TCollection::Insert(int index)
{
    TCollectionItem *item = Add();
    // Appended first and then moved, so the index is clamped by SetIndex.
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index)
{
    // The item's destructor removes it from items_.
    delete Items(index);
}

void TCollection::Clear()
{
    if (items_.empty())
        return;
    BeginUpdate();
    // Each delete takes the back item out through its destructor. The update bracket gives a
    // single Update at the end.
    while (!items_.empty())
        delete items_.back();
    EndUpdate();
}

TCollectionItem *TCollection::FindItemID(int id) const
{
    // Ids come from nextId_, which only increases, so each insertion gets a new id.
    for (TCollectionItem *item : items_)
        if (item->id_ == id)
            return item;
    return nullptr;
}

// Copies item by item through Add and each item's Assign, with a single Update at the end. A
// source that is not a collection falls back to TPersistent::Assign.
void TCollection::Assign(const TPersistent *source)
{
    const auto *other = dynamic_cast<const TCollection *>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    BeginUpdate();
    Clear();
    for (const TCollectionItem *item : other->items_)
        Add()->Assign(item);
    EndUpdate();
}

void TCollection::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (updating_ > 0 && --updating_ == 0)
        changed();
}

void TCollection::Update(TCollectionItem *) {}

void TCollection::insertItem(TCollectionItem *item)
{
    items_.push_back(item);
    item->collection_ = this;
    item->id_ = nextId_++;
    changed();
}

void TCollection::removeItem(TCollectionItem *item)
{
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    item->collection_ = nullptr;
    changed();
}

void TCollection::changed()
{
    if (updating_ == 0)
        Update(nullptr);
}

// ---------------------------------------------------------------------------
// TStrings

const ClassInfo &TStrings::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TStrings, TPersistent>("TStrings", {});
    return info;
}

int TStrings::AddObject(const QString &text, TObject *object)
{
    const int index = Count();
    InsertObject(index, text, object);
    return index;
}

void TStrings::AddStrings(const TStrings &other)
{
    const TStringsUpdate updating(*this);
    WorkSteps work;
    for (int i = 0; i < other.Count(); ++i) {
        work.Step();
        AddObject(other.Get(i), other.GetObject(i));
    }
}

int TStrings::IndexOf(const QString &text) const
{
    // A comparison goes at most as far as the text: a step per 1,024
    // characters of it too.
    const int steps = static_cast<int>(std::min<qsizetype>(text.size() >> 10, 1 << 20)) + 1;
    WorkSteps work;
    for (int i = 0; i < Count(); ++i) {
        work.Steps(steps);
        if (ansiSameText(Get(i), text))
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject *object) const
{
    WorkSteps work;
    for (int i = 0; i < Count(); ++i) {
        work.Step();
        if (GetObject(i) == object)
            return i;
    }
    return -1;
}

// Every line ends with CRLF, including the last, so an empty list gives an empty string.
QString TStrings::Text() const
{
    QString text;
    WorkSteps work;
    for (int i = 0; i < Count(); ++i) {
        work.Step();
        text += Get(i);
        text += QStringLiteral("\r\n");
    }
    return text;
}

// Splits at CR, LF or CRLF. "a\r\nb\n" gives "a" and "b", "a\n\nb" gives "a", "" and "b", and
// "\r\r" gives two empty lines. A final terminator adds no empty line.
void TStrings::SetText(QStringView text)
{
    const TStringsUpdate updating(*this);
    Clear();
    WorkSteps work;
    qsizetype at = 0;
    const qsizetype n = text.size();
    while (at < n) {
        work.Step();
        qsizetype end = at;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        Add(text.mid(at, end - at).toString());
        at = end;
        if (at < n && text[at] == u'\r')
            ++at;
        if (at < n && text[at] == u'\n')
            ++at;
    }
}

void TStrings::Assign(const TPersistent *source)
{
    // Copies both the texts and their objects.
    if (const auto *other = dynamic_cast<const TStrings *>(source)) {
        const TStringsUpdate updating(*this);
        Clear();
        AddStrings(*other);
        return;
    }
    TPersistent::Assign(source);
}

void TStrings::DefineProperties(TFiler &filer)
{
    // The Strings list is written only when there are lines. Reading replaces the current lines.
    filer.DefineProperty(
        QStringLiteral("Strings"),
        [this](TReader &reader) {
            reader.ReadListBegin();
            BeginUpdate();
            Clear();
            while (!reader.EndOfList())
                Add(reader.ReadString());
            EndUpdate();
            reader.ReadListEnd();
        },
        [this](TWriter &writer) {
            writer.WriteListBegin();
            for (int i = 0; i < Count(); ++i)
                writer.WriteString(Get(i));
            writer.WriteListEnd();
        },
        Count() > 0);
}

void TStrings::LoadFromStream(TStream &stream)
{
    // Takes the rest of the stream as CP1251 text.
    SetText(fromCp1251(stream.ReadRest()));
}

void TStrings::SaveToStream(TStream &stream) const
{
    stream.WriteBytes(toCp1251(Text()));
}

void TStrings::LoadFromFile(const QString &fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TStrings::SaveToFile(const QString &fileName) const
{
    // Writes the CP1251 bytes atomically to the resolved path and throws if that fails.
    if (!writeFileAtomically(resolvePath(fileName), toCp1251(Text())))
        throw StreamError(QStringLiteral("Не удаётся создать файл «%1»").arg(fileName));
}

void TStrings::BeginUpdate()
{
    // SetUpdateState runs only on the change from 0 to 1 and back, so nested updates are counted.
    // EndUpdate calls it after the count is back to 0, so TStringList fires OnChange once for the
    // whole update.
    if (updateCount_++ == 0)
        SetUpdateState(true);
}

void TStrings::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0)
        SetUpdateState(false);
}

// ---------------------------------------------------------------------------
// TStringList

const ClassInfo &TStringList::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TStringList, TStrings>("TStringList", {});
    return info;
}

void TStringList::check(int index) const
{
    if (index < 0 || index >= Count())
        listIndexError(index);
}

int TStringList::compare(const QString &a, const QString &b) const
{
    // Case-sensitive lists use collation; others use ansiCompareText.
    return caseSensitive_ ? collateStr(a, b) : ansiCompareText(a, b);
}

void TStringList::changing()
{
    // Events are held back while an update is open.
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::SetUpdateState(bool updating)
{
    if (updating)
        changing();
    else
        changed();
}

QString TStringList::Get(int index) const
{
    check(index);
    return items_[static_cast<size_t>(index)].text;
}

TObject *TStringList::GetObject(int index) const
{
    check(index);
    return items_[static_cast<size_t>(index)].object;
}

void TStringList::Put(int index, const QString &text)
{
    // Refused on a sorted list, since a new text could break the order. The memory charge swaps
    // the old text's size for the new one's.
    if (sorted_)
        throw ClassError(QStringLiteral("Операция не допускается для отсортированного списка строк"));
    check(index);
    changing();
    QString &line = items_[static_cast<size_t>(index)].text;
    texts_.remove(lineBytes(line));
    line = text;
    texts_.add(lineBytes(line));
    changed();
}

void TStringList::PutObject(int index, TObject *object)
{
    check(index);
    changing();
    items_[static_cast<size_t>(index)].object = object;
    changed();
}

void TStringList::InsertObject(int index, const QString &text, TObject *object)
{
    if (sorted_)
        throw ClassError(QStringLiteral("Операция не допускается для отсортированного списка строк"));
    if (index < 0 || index > Count())
        listIndexError(index);
    // The budget is checked before changing(), so a refusal fires no event.
    roomForOneMore(items_);
    changing();
    items_.insert(items_.begin() + index, Item{text, object});
    countRoom(room_, items_);
    texts_.add(lineBytes(text));
    changed();
}

void TStringList::Delete(int index)
{
    check(index);
    changing();
    texts_.remove(lineBytes(items_[static_cast<size_t>(index)].text));
    items_.erase(items_.begin() + index);
    changed();
}

void TStringList::Clear()
{
    if (items_.empty())
        return;
    changing();
    items_.clear();
    // Releases the whole charge for the texts at once.
    texts_.remove(texts_.charged());
    changed();
}

int TStringList::AddObject(const QString &text, TObject *object)
{
    int index = Count();
    // Sorted lists insert at the position Find returns. With Ignore, a duplicate returns the
    // existing index without adding; with Error, it throws; with Accept, it is inserted at Find's
    // position.
    if (sorted_) {
        if (Find(text, index)) {
            if (duplicates_ == Duplicates::Ignore)
                return index;
            if (duplicates_ == Duplicates::Error)
                throw ClassError(QStringLiteral("Список строк не допускает повторяющихся строк"));
        }
    }
    roomForOneMore(items_);
    changing();
    items_.insert(items_.begin() + index, Item{text, object});
    countRoom(room_, items_);
    texts_.add(lineBytes(text));
    changed();
    return index;
}

int TStringList::IndexOf(const QString &text) const
{
    // An unsorted list is scanned, comparing exactly or case-insensitively; a sorted one is
    // searched with Find.
    if (!sorted_) {
        const int steps = static_cast<int>(std::min<qsizetype>(text.size() >> 10, 1 << 20)) + 1;
        WorkSteps work;
        for (int i = 0; i < Count(); ++i) {
            work.Steps(steps);
            const QString &line = items_[static_cast<size_t>(i)].text;
            if (caseSensitive_ ? line == text : ansiSameText(line, text))
                return i;
        }
        return -1;
    }
    int index = 0;
    return Find(text, index) ? index : -1;
}

// Binary search for the first line not below text. With Accept it continues to the leftmost equal
// line; otherwise it stops at the first equal line it meets. For ["a", "c"] and "b", index becomes
// 1 and the result is false.
bool TStringList::Find(const QString &text, int &index) const
{
    int low = 0, high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = compare(items_[static_cast<size_t>(mid)].text, text);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                if (duplicates_ != Duplicates::Accept)
                    low = mid;
            }
        }
    }
    index = low;
    return found;
}

void TStringList::SetSorted(bool sorted)
{
    // Turning sorting on sorts the list; turning it off keeps the current order.
    if (sorted && !sorted_)
        Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool on)
{
    if (on == caseSensitive_)
        return;
    caseSensitive_ = on;
    // A sorted list is sorted again under the new comparison.
    if (sorted_)
        Sort();
}

void TStringList::Sort()
{
    if (items_.size() < 2)
        return;
    // The fast path with collation keys is used only for case-insensitive lists when collation is
    // available.
    if (caseSensitive_ || !collationAvailable()) {
        CustomSort([](const TStringList &list, int a, int b) {
            return list.compare(list.items_[static_cast<size_t>(a)].text, list.items_[static_cast<size_t>(b)].text);
        });
        return;
    }
    // Each line's collation key made once: the sort then compares bytes,
    // which takes a third of the time of collating the lines at each step.
    // The keys (some three bytes a character) count while they live.
    reserveMemory(texts_.charged() * 2 + heapBytes(std::int64_t(items_.size()) * (32 + 16)));
    HeldMemory held;
    std::vector<QByteArray> keys;
    keys.reserve(items_.size());
    held.add(heapBytes(std::int64_t(items_.size() * sizeof(QByteArray))));
    WorkSteps work;
    for (const Item &item : items_) {
        work.Step();
        keys.push_back(collationKey(item.text));
        held.add(textBytes(keys.back().capacity(), 1));
    }
    CustomSort([&keys](const TStringList &list, int a, int b) {
        const int c = keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
        if (c != 0)
            return c;
        // Lines with equal keys are ordered by their character codes.
        return compareTextCodes(list.items_[static_cast<size_t>(a)].text, list.items_[static_cast<size_t>(b)].text);
    });
}

// compare receives the list and two current positions. One work step is counted per comparison.
void TStringList::CustomSort(const std::function<int(const TStringList &, int, int)> &compare)
{
    if (items_.size() < 2)
        return;
    // Sorts an index permutation, so the comparison sees the lines where
    // they stand; a sort stopped by the thread's work check leaves the
    // list as it was.
    std::vector<int> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    WorkSteps work;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        work.Step();
        return compare(*this, a, b) < 0;
    });
    // Room for the reordered copy is reserved after sorting and before changing(), so a refusal
    // leaves the list unchanged and fires no event.
    reserveMemory(heapBytes(std::int64_t(items_.size() * sizeof(Item))));
    changing();
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (const int i : order)
        sorted.push_back(items_[static_cast<size_t>(i)]);
    items_ = std::move(sorted);
    countRoom(room_, items_);
    changed();
}

} // namespace platform::classlib
