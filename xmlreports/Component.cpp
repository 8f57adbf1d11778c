/*
 * Implements the base of every report object. Each object keeps a list of its children, and the
 * report, not the parent, is the TComponent owner. Setting a parent moves an object between lists,
 * name indexes on reports and the parent's font. Fonts are shared until written, and a change to
 * one is pushed down to every child that follows its parent's font. Rarely set data (description,
 * alias, source text, serializer, name index, source link) lives in a block made only when first
 * needed. Copies, saves and loads go through the XML serializer and memory streams, and the
 * difference texts write only the attributes that differ from a reference object.
 */
#include "xmlreports/Component.h"

#include "platform/NumberFormat.h"
#include "platform/TextCodec.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Types.h"
#include "xmlreports/DialogControl.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Serializer.h"
#include "xmlreports/XmlDocument.h"
#include "xmlreports/XmlReportLibrary.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace xmlreports {

using namespace platform::classlib;

namespace {

// The owner as a report object, through the class tables (every object
// made asks).
TfrxComponent *asComponent(TComponent *owner)
{
    // The check goes through the class table, and any owner that is not a report object gives
    // null.
    return owner && owner->inheritsFrom(TfrxComponent::staticClassInfo()) ? static_cast<TfrxComponent *>(owner)
                                                                          : nullptr;
}

TComponent *ownerFor(TComponent *owner)
{
    // The TComponent owner of a report object is the report above it. When the parent lies under
    // no report, Report() is null and the object gets no owner.
    if (auto *parent = asComponent(owner))
        return parent->Report();
    return owner;
}

bool differs(double a, double b)
{
    // The tolerance is 0.0001, so 1.00005 and 1 count as equal, while 1.001 and 1 do not.
    return std::fabs(a - b) > 0.0001;
}

bool asciiSameText(QStringView a, QStringView b)
{
    // Only a–z are folded to upper case, so "memo1" matches "MEMO1", but letters outside ASCII
    // must match exactly.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- component

TfrxComponent::TfrxComponent(TComponent *owner) : TfrxComponent(static_cast<XmlReportLibrary *>(nullptr), owner) {}

// Both public constructors end in the pointer constructor, which differs only in whether a library
// is given.
TfrxComponent::TfrxComponent(XmlReportLibrary &library, TComponent *owner) : TfrxComponent(&library, owner) {}

const TFont &DefaultObjectFont()
{
    // Made once and kept to the end, past the objects freed at exit.
    static const TFont *const font = [] {
        auto *f = new TFont;
        f->SetName(QStringLiteral("Arial"));
        f->SetSize(10);
        f->SetColor(0);
        f->SetCharset(1);
        return f;
    }();
    return *font;
}

bool SameFont(const TFont &a, const TFont &b)
{
    return a.Charset() == b.Charset() && a.Color() == b.Color() && a.Height() == b.Height() &&
           a.Pitch() == b.Pitch() && a.Style() == b.Style() && a.Name() == b.Name();
}

// An object with no library of its own takes its parent's library. SetParent runs after the owner
// is set, and puts the object into the parent's list and the report's indexes, and under the
// parent's font.
TfrxComponent::TfrxComponent(XmlReportLibrary *library, TComponent *owner)
    : TComponent(ownerFor(owner)), library_(library)
{
    if (auto *parent = asComponent(owner); parent && !library_)
        library_ = parent->Library();
    if (auto *parent = asComponent(owner))
        SetParent(parent);
}

TfrxComponent::~TfrxComponent()
{
    // The order matters. The source partner forgets this object first. Then this object leaves its
    // parent's list and indexes, while parent_ still names the parent. Only then are the children
    // deleted.
    UnlinkSource();
    SetParent(nullptr);
    Clear();
    // A font this object made may live on with others that share it.
    if (TFont *font = font_.Held(); font && fontBound_)
        font->OnChange = nullptr;
}

const std::vector<TfrxComponent *> &TfrxComponent::Objects() const
{
    // The empty list is never freed, so an object without children hands out a reference without
    // allocating a vector.
    static const std::vector<TfrxComponent *> *const none = new std::vector<TfrxComponent *>;
    return children_ ? *children_ : *none;
}

TfrxComponent::Rare &TfrxComponent::rare() const
{
    // This is const, yet it allocates: the block is made on the first write or index request, and
    // rare_ is mutable.
    if (!rare_)
        rare_ = std::make_unique<Rare>();
    return *rare_;
}

namespace {

const QString &noText()
{
    static const QString *const empty = new QString;
    return *empty;
}

} // namespace

const QString &TfrxComponent::Description() const
{
    return rare_ ? rare_->description : noText();
}

void TfrxComponent::SetDescription(const QString &value)
{
    // An empty value with no block made stores nothing, since the getter already reports empty. A
    // non-empty value makes the block.
    if (rare_ || !value.isEmpty())
        rare().description = value;
}

void TfrxComponent::SetCurrentSerializer(TfrxXMLSerializer *s)
{
    // Clearing the serializer on an object that has no block does not allocate one.
    if (rare_ || s)
        rare().serializer = s;
}

const QString &TfrxComponent::Alias() const
{
    return rare_ ? rare_->alias : noText();
}

void TfrxComponent::SetAlias(const QString &alias)
{
    if (rare_ || !alias.isEmpty())
        rare().alias = alias;
}

const QByteArray &TfrxComponent::SourceText() const
{
    static const QByteArray *const empty = new QByteArray;
    return rare_ ? rare_->sourceText : *empty;
}

void TfrxComponent::SetSourceText(const QByteArray &text)
{
    if (rare_ || !text.isEmpty())
        rare().sourceText = text;
}

TFont *TfrxComponent::Font() const
{
    bool made = false;
    // Own gives the font this object may write, and sets made when it had to produce one. The
    // handler is rebound then, or when the binding was dropped, so any change to the returned font
    // runs FontChangeNotify.
    TFont *font = font_.Own(&made);
    if (made || !fontBound_) {
        auto *self = const_cast<TfrxComponent *>(this);
        font->OnChange = [self](TObject *) { self->FontChangeNotify(); };
        fontBound_ = true;
    }
    return font;
}

// If the cache hands over an equal font in place of the held one, the binding is dropped. The next
// Font() then attaches the change handler to whatever font it gets.
void TfrxComponent::ShareEqualParts(TfrxPartsCache &cache)
{
    const TFont *held = font_.Held();
    font_.ShareEqual(cache.font, SameFont);
    if (font_.Held() != held)
        fontBound_ = false;
}

void TfrxComponent::LinkSource(TfrxComponent *object, TfrxComponent *copy)
{
    // Both objects leave their earlier partners first, so no third object keeps a link that points
    // one way only.
    object->UnlinkSource();
    copy->UnlinkSource();
    object->rare().sourceLink = copy;
    copy->rare().sourceLink = object;
}

void TfrxComponent::UnlinkSource()
{
    if (!rare_)
        return;
    TfrxComponent *link = rare_->sourceLink;
    // A partner is cleared only when it points back at this object, so a link that was already
    // replaced is left alone.
    if (link && link->rare_ && link->rare_->sourceLink == this)
        link->rare_->sourceLink = nullptr;
    rare_->sourceLink = nullptr;
}

void TfrxComponent::SetParent(TfrxComponent *parent)
{
    if (parent == parent_)
        return;
    // removeFromIndexes walks up from parent_, so it must run while parent_ is still the old
    // parent. In the same way, addToIndexes needs the new one.
    if (parent_) {
        // From the end: a parent frees its children the last first, and a
        // band of thousands would otherwise be walked for each of them.
        auto &list = *parent_->children_;
        const auto it = std::find(list.rbegin(), list.rend(), this);
        if (it != list.rend())
            list.erase(std::next(it).base());
        removeFromIndexes();
    }
    parent_ = parent;
    if (parent_) {
        if (!parent_->children_)
            parent_->children_ = std::make_unique<std::vector<TfrxComponent *>>();
        parent_->children_->push_back(this);
        addToIndexes();
        // Re-applying the flag makes an object that follows its parent's font take the new
        // parent's font.
        SetParentFont(parentFont_);
    }
}

void TfrxComponent::FitChildren()
{
    if (children_)
        children_->shrink_to_fit();
}

void TfrxComponent::MoveChild(TfrxComponent *child, size_t index)
{
    // The index is clamped after the erase. In a list of three, moving the first child to index 10
    // puts it at index 2, the end.
    if (!children_)
        return;
    auto &list = *children_;
    const auto at = std::find(list.begin(), list.end(), child);
    if (at == list.end())
        return;
    list.erase(at);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), child);
}

void TfrxComponent::SetLeft(double value)
{
    // The restriction holds only while designing; at run time every move is applied.
    if (!(designing_ && (restrictions_ & rfDontMove)))
        left_ = value;
}

void TfrxComponent::SetTop(double value)
{
    if (!(designing_ && (restrictions_ & rfDontMove)))
        top_ = value;
}

void TfrxComponent::SetWidth(double value)
{
    if (!(designing_ && (restrictions_ & rfDontSize)))
        width_ = value;
}

void TfrxComponent::SetHeight(double value)
{
    if (!(designing_ && (restrictions_ & rfDontSize)))
        height_ = value;
}

void TfrxComponent::SetBounds(double left, double top, double width, double height)
{
    // All four values go through the virtual setters, so overrides such as band snapping and the
    // design restrictions apply to each one.
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}

double TfrxComponent::AbsLeft() const
{
    // Lefts add up through the parents, and a dialog page ends the sum without its own left. A
    // view at 10 on a band at 20 on a page at 0 gives 30.
    return parent_ && !parent_->IsDialogPage() ? left_ + parent_->AbsLeft() : left_;
}

double TfrxComponent::AbsTop() const
{
    return parent_ && !parent_->IsDialogPage() ? top_ + parent_->AbsTop() : top_;
}

void TfrxComponent::SetFont(TFont *font)
{
    // A null font or the object's own font is not copied, but ParentFont still turns off.
    // Assigning into Font() also fires the change handler, which pushes the font to children that
    // follow this one.
    if (font && font != &font_.Get())
        Font()->Assign(font);
    parentFont_ = false;
}

void TfrxComponent::SetParentFont(bool on)
{
    // Turning the flag off leaves the current font as it is.
    if (on && parent_) {
        if (!fontBound_) {
            // No font of this object's own was handed out (Font), so none
            // can be held: it shares its parent's until one of the two
            // changes, and tells the change as an assignment would.
            font_.ShareWith(parent_->font_);
            FontChangeNotify();
        } else {
            SetFont(const_cast<TFont *>(&parent_->ConstFont()));
        }
    }
    // The flag is set last, because both SetFont and FontChangeNotify clear it.
    parentFont_ = on;
}

void TfrxComponent::FontChangeNotify()
{
    // The object's own font changed, so it no longer follows its parent. Each child that follows
    // it re-reads the font, and the change cascades down the tree.
    parentFont_ = false;
    for (TfrxComponent *child : Objects())
        if (child->parentFont_)
            child->SetParentFont(true);
}

QString TfrxComponent::BaseName() const
{
    // Every occurrence of both words is removed: "TfrxMemoView" gives "Memo".
    QString name = className();
    name.remove(QStringLiteral("Tfrx"));
    name.remove(QStringLiteral("View"));
    return name;
}

TfrxComponent *TfrxComponent::Page() const
{
    // The walk starts at the object itself, so a page returns itself; Report below does the same
    // for a report.
    for (auto *c = const_cast<TfrxComponent *>(this); c; c = c->parent_)
        if (c->IsPage())
            return c;
    return nullptr;
}

TfrxComponent *TfrxComponent::Report() const
{
    for (auto *c = const_cast<TfrxComponent *>(this); c; c = c->parent_)
        if (c->IsReport())
            return c;
    return nullptr;
}

bool TfrxComponent::IsLoading() const
{
    return loading_ || (ComponentState() & csLoading) != 0;
}

namespace {

// Each object below in pre-order, until the visitor says stop (true):
// without recursion, as templates nest objects thousands deep and a
// recursive walk ran out of a small stack.
template <class Visit>
void walkTree(const std::vector<TfrxComponent *> &children, Visit &&visit)
{
    // Each stack entry is a child list with the index of the next child to visit, so depth costs
    // heap memory instead of call stack.
    std::vector<std::pair<const std::vector<TfrxComponent *> *, size_t>> stack{{&children, 0}};
    while (!stack.empty()) {
        auto &[items, next] = stack.back();
        if (next == items->size()) {
            stack.pop_back();
            continue;
        }
        // next is advanced before the child's list is pushed, because the push may move the
        // entries that items and next refer to.
        TfrxComponent *child = (*items)[next++];
        if (visit(child))
            return;
        if (!child->Objects().empty())
            stack.emplace_back(&child->Objects(), 0);
    }
}

void collectObjects(const std::vector<TfrxComponent *> &children, std::vector<TfrxComponent *> &list)
{
    walkTree(children, [&list](TfrxComponent *c) {
        list.push_back(c);
        return false;
    });
}

// Pre-order, stopping at the first match: names are looked up for every
// object a template names, so no list is built for it.
TfrxComponent *findInTree(const std::vector<TfrxComponent *> &children, QStringView name)
{
    TfrxComponent *found = nullptr;
    walkTree(children, [&](TfrxComponent *c) {
        if (asciiSameText(c->Name(), name))
            found = c;
        return found != nullptr;
    });
    return found;
}

} // namespace

// The object itself is not in the list, only everything below it, in pre-order.
std::vector<TfrxComponent *> TfrxComponent::AllObjects() const
{
    std::vector<TfrxComponent *> list;
    collectObjects(Objects(), list);
    return list;
}

namespace {

template <class Index>
void indexTree(Index &index, const std::vector<TfrxComponent *> &children)
{
    walkTree(children, [&index](TfrxComponent *c) {
        // Unnamed objects stay out of the index, but their descendants are still walked.
        if (!c->Name().isEmpty())
            index.add(c);
        return false;
    });
}

template <class Index>
void unindexTree(Index &index, const std::vector<TfrxComponent *> &children)
{
    walkTree(children, [&index](TfrxComponent *c) {
        if (!c->Name().isEmpty())
            index.remove(c);
        return false;
    });
}

} // namespace

TfrxComponent::NameIndex &TfrxComponent::nameIndex() const
{
    Rare &r = rare();
    // The index is built from the whole subtree on the first request. After that, the parent,
    // removal and renaming hooks keep it current.
    if (!r.names) {
        r.names = std::make_unique<NameIndex>();
        indexTree(*r.names, Objects());
    }
    return *r.names;
}

void TfrxComponent::ReserveNames(size_t count)
{
    // The objects below a report are the report's: it owns and indexes them.
    if (TfrxComponent *report = Report()) {
        // Without a report above, nothing is reserved.
        report->ReserveComponents(count);
        report->nameIndex().reserve(count);
    }
}

// Every report above this object that keeps an index takes this object and
// its descendants in.
void TfrxComponent::addToIndexes()
{
    for (TfrxComponent *c = parent_; c; c = c->parent_) {
        // Passing {this} makes a one-element list, so the object and all its descendants go in.
        if (c->IsReport() && c->rare_ && c->rare_->names)
            indexTree(*c->rare_->names, {this});
    }
}

// Every report above this object that keeps an index lets this object and
// its descendants go.
void TfrxComponent::removeFromIndexes()
{
    // Unlike adding, any ancestor that holds an index lets the object go, report or not.
    for (TfrxComponent *c = parent_; c; c = c->parent_)
        if (c->rare_ && c->rare_->names)
            unindexTree(*c->rare_->names, {this});
}

// The reports' indexes find an object by the name it has: it leaves them
// before the name changes and comes back after.
void TfrxComponent::nameLeaving()
{
    if (Name().isEmpty())
        return;
    for (TfrxComponent *c = parent_; c; c = c->parent_)
        if (c->rare_ && c->rare_->names)
            c->rare_->names->remove(this);
}

void TfrxComponent::nameArrived()
{
    if (Name().isEmpty())
        return;
    for (TfrxComponent *c = parent_; c; c = c->parent_)
        if (c->rare_ && c->rare_->names)
            c->rare_->names->add(this);
}

void TfrxComponent::setNameUnchecked(const QString &name)
{
    // Setting the name an object already has skips the index work.
    if (name == Name())
        return;
    nameLeaving();
    try {
        TComponent::SetName(name);
    } catch (...) {
        // If the rename throws, the object still has its old name, and it goes back into the
        // indexes under that name before the exception moves on.
        nameArrived();
        throw;
    }
    nameArrived();
}

TfrxComponent *TfrxComponent::FindObject(const QString &name) const
{
    // Objects other than reports search their subtree without an index.
    if (!IsReport())
        return findInTree(Objects(), name);
    const NameIndex &index = nameIndex();
    TfrxComponent *found = index.find(name);
    if (!found)
        return nullptr;
    // Two of one name: the first in the tree's order, as the walk finds it.
    return index.hasMany(name) ? findInTree(Objects(), name) : found;
}

void TfrxComponent::MakeUniqueName()
{
    // Names must be unique across the report, or across the parent when there is no report. With
    // neither, the first candidate is taken.
    const TfrxComponent *scope = Report() ? Report() : parent_;
    std::vector<TfrxComponent *> all;
    if (scope)
        all = scope->AllObjects();
    const QString base = BaseName();
    // For example, with BaseName "Memo" and Memo1 and Memo2 taken in any letter case, the result
    // is Memo3. This check folds all letters, not only ASCII.
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        const bool taken = std::any_of(all.begin(), all.end(), [&](TfrxComponent *c) {
            return c != this && c->Name().compare(candidate, Qt::CaseInsensitive) == 0;
        });
        if (!taken) {
            SetName(candidate);
            return;
        }
    }
}

namespace {

// An object as a message names it: its name, class and where it lies
// ("Memo1 (TfrxMemoView на Band1)"), or its class and place without one.
QString describedObject(const TfrxComponent &object)
{
    QString where = object.className();
    if (const TfrxComponent *parent = object.Parent(); parent && !parent->Name().isEmpty())
        where += QStringLiteral(" на ") + parent->Name();
    return object.Name().isEmpty() ? where : object.Name() + QStringLiteral(" (") + where + u')';
}

} // namespace

void TfrxComponent::SetName(const QString &name)
{
    // An empty name is never checked, and an object outside a report is checked against nothing.
    if (!name.isEmpty()) {
        if (TfrxComponent *report = Report()) {
            TfrxComponent *same = report->FindObject(name);
            // Finding itself is not a clash. A clash throws, using the library's message under the
            // key prDuplOf, with the name and both objects described.
            if (same && same != this)
                throw ReportException(LibraryFormat(Library(), QStringLiteral("prDuplOf"),
                                                    {name, describedObject(*same), describedObject(*this)}));
        }
    }
    setNameUnchecked(name);
}

void TfrxComponent::Clear()
{
    // Each deleted child leaves this list through its destructor's SetParent(nullptr), so the loop
    // always takes the last child until none remain, and the reverse search in SetParent finds it
    // at once.
    while (children_ && !children_->empty())
        delete children_->back();
}

void TfrxComponent::Assign(const TPersistent *source)
{
    auto *other = dynamic_cast<const TfrxComponent *>(source);
    if (!other) {
        TComponent::Assign(source);
        return;
    }
    TMemoryStream stream;
    // Only this object's own properties are copied, with default values included. LoadFromStream
    // first deletes this object's children.
    const_cast<TfrxComponent *>(other)->SaveToStream(stream, false, true);
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void TfrxComponent::AssignWithChildren(const TfrxComponent *source)
{
    TMemoryStream stream;
    // This object's children are deleted, and copies of the source's whole subtree, with defaults,
    // take their place.
    const_cast<TfrxComponent *>(source)->SaveToStream(stream, true, true);
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void TfrxComponent::SaveToStream(TStream &stream, bool saveChildren, bool saveDefaults)
{
    const QString name = Name();
    // The object is written with an empty name, and the name is put back without the duplicate
    // check on both the normal and the throwing path.
    setNameUnchecked(QString());
    try {
        TfrxXMLSerializer serializer(&stream);
        serializer.Owner = Report();
        serializer.SerializeDefaultValues = saveDefaults;
        serializer.SaveObjectTree(this, saveChildren);
    } catch (...) {
        setNameUnchecked(name);
        throw;
    }
    setNameUnchecked(name);
}

void TfrxComponent::LoadFromStream(TStream &stream)
{
    const QString name = Name();
    Clear();
    TfrxComponent *report = Report();
    TfrxXMLSerializer serializer(&stream);
    serializer.Owner = report;
    if (report) {
        // While loading, the report knows the serializer, and the serializer calls the report's
        // PollLoading.
        report->SetCurrentSerializer(&serializer);
        serializer.Poll = [report] { report->PollLoading(); };
    }
    // Both paths merge the serializer's errors into the report's list, or this object's when it
    // has no report, detach the serializer and restore the name.
    auto finish = [&] {
        if (report) {
            TfrxErrorLines::AddAll(report->Errors(), serializer.Errors(), Library());
            report->SetCurrentSerializer(nullptr);
        } else {
            TfrxErrorLines::AddAll(Errors(), serializer.Errors(), Library());
        }
        setNameUnchecked(name);
    };
    setNameUnchecked(QString());
    try {
        serializer.LoadObjectTree(this);
    } catch (...) {
        // The objects are made as the file is read: a file found broken
        // part way leaves none of its objects, as it would have left none
        // had it been checked whole first.
        Clear();
        finish();
        throw;
    }
    finish();
}

void TfrxComponent::ArrangeAlignedChildren()
{
    // Children ordered by "1" + Left (or "0" + -Left) in a nine-character
    // field with two decimals, as the alignment passes expect.
    std::multimap<QString, TfrxComponent *> sorted;
    for (TfrxComponent *c : Objects()) {
        // For example, Left 5 gives "1     5.00", which sorts before "1    40.00" for Left 40.
        // Every negative Left starts with "0" and sorts before all non-negative ones, and equal
        // keys keep their order.
        const QString key = c->Left() >= 0 ? u'1' + QString::asprintf("%9.2f", c->Left())
                                           : u'0' + QString::asprintf("%9.2f", -c->Left());
        sorted.emplace(key, c);
    }
    std::vector<TfrxComponent *> list;
    for (const auto &[key, c] : sorted)
        list.push_back(c);
    auto overlaps = [](const TfrxComponent *a, const TfrxComponent *b) {
        // Vertical overlap is strict, so an object ending at 10 and one starting at 10 do not
        // overlap.
        return b->AbsTop() < a->AbsTop() + a->Height() && a->AbsTop() < b->AbsTop() + b->Height();
    };
    const int n = static_cast<int>(list.size());
    // Left- and width-aligned objects move to the right edge of the nearest earlier object they
    // overlap, or to 0. For example, with A at 0 and width 50, a left-aligned B at 80 that
    // overlaps A moves to 50. Width-aligned objects skip any earlier object lying further right.
    for (int i = 0; i < n; ++i) {
        TfrxComponent *c = list[size_t(i)];
        const int align = c->AlignValue();
        if (align != baLeft && align != baWidth)
            continue;
        TfrxComponent *found = nullptr;
        for (int j = i - 1; j >= 0; --j) {
            TfrxComponent *o = list[size_t(j)];
            if (align == baWidth && o->Left() > c->Left())
                continue;
            if (overlaps(c, o)) {
                found = o;
                break;
            }
        }
        c->SetLeft(found ? found->Left() + found->Width() : 0);
    }
    // Walking from the right, right- and width-aligned objects stop at the Left of the nearest
    // later overlapping object, or at this object's Width. For example, in a width of 200 with
    // nothing in the way, a right-aligned object of width 30 moves to 170, and a width-aligned one
    // stretches to 200.
    for (int i = n - 1; i >= 0; --i) {
        TfrxComponent *c = list[size_t(i)];
        const int align = c->AlignValue();
        if (align != baRight && align != baWidth)
            continue;
        TfrxComponent *found = nullptr;
        for (int j = i + 1; j < n; ++j) {
            TfrxComponent *o = list[size_t(j)];
            if (align == baWidth && o->Left() + o->Width() < c->Left() + c->Width())
                continue;
            if (overlaps(c, o)) {
                found = o;
                break;
            }
        }
        const double edge = found ? found->Left() : Width();
        if (align == baRight)
            c->SetLeft(edge - c->Width());
        else
            c->SetWidth(edge - c->Left());
    }
    // Centre, bottom and client alignment use only this object's size. These cases do not depend
    // on neighbours, so the pass runs in child order.
    for (TfrxComponent *c : Objects()) {
        switch (c->AlignValue()) {
        case baCenter:
            c->SetLeft((Width() - c->Width()) / 2);
            break;
        case baBottom:
            c->SetTop(Height() - c->Height());
            break;
        case baClient:
            c->SetBounds(0, 0, Width(), Height());
            break;
        default:
            break;
        }
    }
}

QString TfrxComponent::DifferenceText(const TfrxComponent *reference) const
{
    QString s;
    // Room for the usual attributes of a view: the text otherwise grows
    // by reallocation, attribute after attribute, for every printed object.
    s.reserve(160);
    // Left is left out for aligned objects, as the alignment pass sets it. Top is always written
    // for bands, and width is not written while auto width is on.
    if (differs(left_, reference->left_) && AlignValue() == baNone)
        AppendXMLAttribute(s, QStringLiteral("l"), platform::floatToStr(left_));
    if (differs(top_, reference->top_) || IsBand())
        AppendXMLAttribute(s, QStringLiteral("t"), platform::floatToStr(top_));
    if (differs(width_, reference->width_) && !AutoWidthOn())
        AppendXMLAttribute(s, QStringLiteral("w"), platform::floatToStr(width_));
    if (differs(height_, reference->height_))
        AppendXMLAttribute(s, QStringLiteral("h"), platform::floatToStr(height_));
    if (visible_ != reference->visible_)
        AppendXMLAttribute(s, QStringLiteral("Visible"), visible_ ? QStringLiteral("1") : QStringLiteral("0"));
    // Font attributes are written only when the object has a font of its own.
    if (!parentFont_)
        s += FontDifferenceText(ConstFont(), reference->ConstFont(), QStringLiteral(" "));
    if (parentFont_ != reference->parentFont_)
        AppendXMLAttribute(s, QStringLiteral("ParentFont"), parentFont_ ? QStringLiteral("1") : QStringLiteral("0"));
    if (Tag != reference->Tag)
        AppendXMLAttribute(s, QStringLiteral("Tag"), QString::number(Tag));
    return s;
}

QString TfrxComponent::AttributesWithDifference(const TfrxComponent *reference) const
{
    TfrxXMLSerializer serializer;
    serializer.Owner = Report();
    const QByteArray tag = serializer.ObjectToTagText(const_cast<TfrxComponent *>(this));
    // The tag text begins with the class name, which is cut off; the remaining attributes are
    // decoded from CP1251.
    QString s = platform::fromCp1251(tag.mid(className().size()));
    if (reference)
        s += u' ' + DifferenceText(reference);
    return s;
}

QString FontDifferenceText(const TFont &font, const TFont &reference, const QString &prefix)
{
    QString s;
    auto add = [&](const char *key, const QString &value) {
        s += prefix + QLatin1String(key) + QStringLiteral("=\"") + value + u'"';
    };
    // Each attribute is preceded by the prefix. The size is compared here, not the height as in
    // SameFont, and only the low byte of the charset is written.
    if (font.Name() != reference.Name())
        add("Font.Name", platform::fromCp1251(EscapeXMLString(font.Name())));
    if (font.Size() != reference.Size())
        add("Font.Size", QString::number(font.Size()));
    if (font.Color() != reference.Color())
        add("Font.Color", QString::number(font.Color()));
    if (font.Style() != reference.Style())
        add("Font.Style", QString::number(font.Style()));
    if (font.Charset() != reference.Charset())
        add("Font.Charset", QString::number(font.Charset() & 0xFF));
    return s;
}

void TfrxReportComponent::Draw(platform::gdi::Canvas &, double, double, double, double) {}

void TfrxReportComponent::PrePrint()
{
    // PrePrint must run before PostPrint. The four bounds are saved in the order left, top, width,
    // height, and PostPrint restores them through SetBounds.
    double *saved = SavedBounds();
    saved[0] = Left();
    saved[1] = Top();
    saved[2] = Width();
    saved[3] = Height();
}

void TfrxReportComponent::PostPrint()
{
    const double *saved = SavedBounds();
    SetBounds(saved[0], saved[1], saved[2], saved[3]);
}

TfrxDialogComponent::TfrxDialogComponent(TComponent *owner) : TfrxReportComponent(owner)
{
    SetLeft(-10000);
    SetTop(-10000);
}

TfrxDialogComponent::TfrxDialogComponent(XmlReportLibrary &library, TComponent *owner)
    : TfrxReportComponent(library, owner)
{
    SetLeft(-10000);
    SetTop(-10000);
}

void TfrxDialogComponent::DefineProperties(TFiler &filer)
{
    TfrxReportComponent::DefineProperties(filer);
    // The pLeft and pTop values are read only for a component inside a report. No writer is given,
    // so they are read from old files and never written.
    if (!Report())
        return;
    filer.DefineProperty(
        QStringLiteral("pLeft"), [this](TReader &r) { SetLeft(r.ReadInteger()); }, nullptr, false);
    filer.DefineProperty(
        QStringLiteral("pTop"), [this](TReader &r) { SetTop(r.ReadInteger()); }, nullptr, false);
}

// ---------------------------------------------------------------- frame

const TfrxFrame &DefaultFrame()
{
    static const TfrxFrame *const frame = new TfrxFrame;
    return *frame;
}

bool SameFrame(const TfrxFrame &a, const TfrxFrame &b)
{
    // All seven fields must match for two frames to be the same.
    return a.Color == b.Color && a.DropShadow == b.DropShadow && a.ShadowColor == b.ShadowColor &&
           a.ShadowWidth == b.ShadowWidth && a.Style == b.Style && a.Typ == b.Typ && a.Width == b.Width;
}

void TfrxFrame::Assign(const TPersistent *source)
{
    if (auto *f = dynamic_cast<const TfrxFrame *>(source)) {
        Color = f->Color;
        DropShadow = f->DropShadow;
        ShadowColor = f->ShadowColor;
        ShadowWidth = f->ShadowWidth;
        Style = f->Style;
        Typ = f->Typ;
        Width = f->Width;
        return;
    }
    TPersistent::Assign(source);
}

QString TfrxFrame::FrameDifferenceText(const TfrxFrame &r) const
{
    QString s;
    // Colours, style and type are compared exactly. The two widths use the same 0.0001 tolerance
    // as the component bounds, and Style is written as its number.
    if (Color != r.Color)
        AppendXMLAttribute(s, QStringLiteral("Frame.Color"), QString::number(Color));
    if (DropShadow != r.DropShadow)
        AppendXMLAttribute(s, QStringLiteral("Frame.DropShadow"), DropShadow ? QStringLiteral("1") : QStringLiteral("0"));
    if (ShadowColor != r.ShadowColor)
        AppendXMLAttribute(s, QStringLiteral("Frame.ShadowColor"), QString::number(ShadowColor));
    if (differs(ShadowWidth, r.ShadowWidth))
        AppendXMLAttribute(s, QStringLiteral("Frame.ShadowWidth"), platform::floatToStr(ShadowWidth));
    if (Style != r.Style)
        AppendXMLAttribute(s, QStringLiteral("Frame.Style"), QString::number(int(Style)));
    if (Typ != r.Typ)
        AppendXMLAttribute(s, QStringLiteral("Frame.Typ"), QString::number(Typ));
    if (differs(Width, r.Width))
        AppendXMLAttribute(s, QStringLiteral("Frame.Width"), platform::floatToStr(Width));
    return s;
}

// ---------------------------------------------------------------- tables

namespace {

const char *const kFrameStyleNames[] = {"fsSolid", "fsDash", "fsDot", "fsDashDot", "fsDashDotDot", "fsDouble"};
constexpr TypeInfo tiFrameStyle{"TfrxFrameStyle", Kind::Enum, kFrameStyleNames};
const char *const kFrameTypeNames[] = {"ftLeft", "ftRight", "ftTop", "ftBottom"};
constexpr TypeInfo tiFrameType{"TfrxFrameType", Kind::Enum, kFrameTypeNames};
constexpr TypeInfo tiFrameTypes{"TfrxFrameTypes", Kind::Set, {}, &tiFrameType};

// ShadowWidth is stored only when it is not 4, Typ only when it is not empty, and Width only when
// it is not 1.
bool shadowWidthStored(const TObject &o)
{
    return static_cast<const TfrxFrame &>(o).ShadowWidth != 4;
}
bool frameTypStored(const TObject &o)
{
    return static_cast<const TfrxFrame &>(o).Typ != 0;
}
bool frameWidthStored(const TObject &o)
{
    return static_cast<const TfrxFrame &>(o).Width != 1;
}

} // namespace

const ClassInfo &TfrxComponent::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TfrxComponent, TComponent>("TfrxComponent", {});
    return info;
}

const ClassInfo &TfrxReportComponent::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TfrxComponent::Description, &TfrxComponent::SetDescription>("Description", tiString),
    };
    static const ClassInfo info = makeClassInfo<TfrxReportComponent, TfrxComponent>("TfrxReportComponent", props);
    return info;
}

const ClassInfo &TfrxDialogComponent::staticClassInfo()
{
    static const ClassInfo info =
        makeClassInfo<TfrxDialogComponent, TfrxReportComponent>("TfrxDialogComponent", {});
    return info;
}

const ClassInfo &TfrxFrame::staticClassInfo()
{
    static const PropInfo props[] = {
        field<&TfrxFrame::Color>("Color", tiColor).defaultsTo(0),
        field<&TfrxFrame::DropShadow>("DropShadow", tiBoolean).defaultsTo(0),
        field<&TfrxFrame::ShadowColor>("ShadowColor", tiColor).defaultsTo(0),
        field<&TfrxFrame::ShadowWidth>("ShadowWidth", tiExtended).storedIf(shadowWidthStored),
        field<&TfrxFrame::Style>("Style", tiFrameStyle).defaultsTo(fsSolid),
        field<&TfrxFrame::Typ>("Typ", tiFrameTypes).storedIf(frameTypStored),
        field<&TfrxFrame::Width>("Width", tiExtended).storedIf(frameWidthStored),
    };
    static const ClassInfo info = makeClassInfo<TfrxFrame, TPersistent>("TfrxFrame", props);
    return info;
}

void RegisterComponentClasses()
{
    // The class library's own classes are registered before the five report classes named here.
    registerClassLibrary();
    registerClass(TfrxComponent::staticClassInfo());
    registerClass(TfrxReportComponent::staticClassInfo());
    registerClass(TfrxDialogComponent::staticClassInfo());
    registerClass(TfrxDialogControl::staticClassInfo());
    registerClass(TfrxFrame::staticClassInfo());
}

} // namespace xmlreports
