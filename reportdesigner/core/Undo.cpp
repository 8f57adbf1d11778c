/*
 * Records, reverses and applies the designer's object edits on one page. Record and
 * RecordSelection build a step of records in page-list order, each with the object's ID and index
 * and, for deletions and changes, an engine copy; Extend widens the last change step. Undo and
 * Redo both go through apply, which takes the last step of one buffer, stores its reverse in the
 * other buffer, then applies the step. The reverse is computed from the page as it stands before
 * the step is applied. Record, DropLast, apply and Clear end in changed(), which calls OnChanged.
 */
#include "reportdesigner/core/Undo.h"

#include <algorithm>

namespace reportdesigner {

namespace {

// Objects whose Flags carry this bit are left out by both Record and Extend.
constexpr quint16 kNotRecorded = 0x4000;

int objectCount(const TfrPage &page)
{
    return static_cast<int>(page.Objects.size());
}

// The object a Changed record stands for: the one at its index when it
// still carries the ID, otherwise wherever the ID now is; -1 when gone.
int resolveChanged(const UndoRecord &r, const TfrPage &page)
{
    // The stored index is tried first, so nothing is searched when no object has moved since
    // recording. When another object now stands at that index, the ID search finds the right one.
    if (r.Index >= 0 && r.Index < objectCount(page) && page.Objects[r.Index]->ID == r.ID)
        return r.Index;
    return page.FindObjectByID(r.ID);
}

} // namespace

void UndoBuffer::Append(UndoStep step)
{
    // At Capacity the oldest step goes first, so the buffer never holds more than 100 steps and
    // Append never refuses one.
    if (Length() >= Capacity)
        steps_.pop_front();
    steps_.push_back(std::move(step));
}

UndoStep UndoBuffer::TakeLast()
{
    // Precondition: the buffer is not empty. Extend, DropLast and apply all check Empty() before
    // calling this.
    UndoStep step = std::move(steps_.back());
    steps_.pop_back();
    return step;
}

std::unique_ptr<TfrView> CopyOfView(const TfrView &view)
{
    auto &source = const_cast<TfrView &>(view);
    std::unique_ptr<TfrView> copy = reports::CreateViewOfType(view.ObjectType, view.ClassName(), source.Library());
    copy->Assign(view);
    // The ID is set explicitly, so the copy carries the original's ID and later resolves to the
    // same object.
    copy->ID = view.ID;
    return copy;
}

void UndoHistory::Extend(TfrPage &page, int pageIndex, const std::vector<TfrView *> &objects)
{
    // Only a Changed step recorded on this same page can be widened; otherwise the call does
    // nothing.
    if (Disabled || undo_.Empty() || undo_.Last().Kind != UndoKind::Changed || undo_.Last().Page != pageIndex)
        return;
    UndoStep step = undo_.TakeLast();
    for (int i = 0; i < objectCount(page); ++i) {
        TfrView *v = page.Objects[i].get();
        // An object already in the step keeps the state recorded first, so undo brings it back to
        // before the whole change, not to a midway state.
        if ((v->Flags & kNotRecorded) || std::find(objects.begin(), objects.end(), v) == objects.end()
            || std::any_of(step.Records.begin(), step.Records.end(), [v](const UndoRecord &r) { return r.ID == v->ID; }))
            continue;
        UndoRecord r;
        r.ID = v->ID;
        r.Index = i;
        r.Copy = CopyOfView(*v);
        step.Records.push_back(std::move(r));
    }
    // In page-list order, as a recorded step is.
    std::sort(step.Records.begin(), step.Records.end(),
              [](const UndoRecord &a, const UndoRecord &b) { return a.Index < b.Index; });
    // Taking and re-appending leaves the buffer's length as it was, so no old step is dropped and
    // OnChanged is not called.
    undo_.Append(std::move(step));
}

void UndoHistory::DropLast()
{
    if (undo_.Empty())
        return;
    // The step is discarded, not moved to redo, so that change can no longer be undone or redone.
    undo_.TakeLast();
    changed();
}

bool UndoHistory::Record(UndoKind kind, TfrPage &page, int pageIndex, const std::vector<TfrView *> &objects)
{
    if (Disabled)
        return false;
    // Any new recording ends the redo chain, even when no object qualifies below. While Disabled,
    // the redo buffer is left alone.
    redo_.Clear();
    UndoStep step;
    step.Kind = kind;
    step.Page = pageIndex;
    // In page-list order, whatever order the caller gave.
    for (int i = 0; i < objectCount(page); ++i) {
        TfrView *v = page.Objects[i].get();
        if (v->Flags & kNotRecorded)
            continue;
        // Reordered takes every recordable object, since putting a reorder back needs each
        // object's former place.
        if (kind != UndoKind::Reordered && std::find(objects.begin(), objects.end(), v) == objects.end())
            continue;
        UndoRecord r;
        r.ID = v->ID;
        r.Index = i;
        // Inserted and Reordered records keep only the ID and the index: undoing an insert deletes
        // by ID, and undoing a reorder moves by ID.
        if (kind == UndoKind::Deleted || kind == UndoKind::Changed)
            r.Copy = CopyOfView(*v);
        step.Records.push_back(std::move(r));
    }
    // An empty step is not stored, but OnChanged still fires because the redo buffer may just have
    // been emptied.
    if (step.Records.empty()) {
        changed();
        return false;
    }
    undo_.Append(std::move(step));
    changed();
    return true;
}

bool UndoHistory::RecordSelection(UndoKind kind, TfrPage &page, int pageIndex)
{
    std::vector<TfrView *> selected;
    for (auto &o : page.Objects)
        if (o->Selected)
            selected.push_back(o.get());
    return Record(kind, page, pageIndex, selected);
}

UndoStep ReverseUndoStep(const UndoStep &step, const TfrPage &page)
{
    // This has to run before ApplyUndoStep changes the page; apply calls it first.
    UndoStep reverse;
    reverse.Page = step.Page;
    switch (step.Kind) {
    case UndoKind::Inserted:
        reverse.Kind = UndoKind::Deleted;
        break;
    case UndoKind::Deleted:
        reverse.Kind = UndoKind::Inserted;
        break;
    default:
        reverse.Kind = step.Kind;
        break;
    }
    for (const UndoRecord &r : step.Records) {
        UndoRecord back;
        switch (step.Kind) {
        case UndoKind::Inserted: {
            // Undoing an insert deletes the object, so redo needs its present state: the reverse
            // is a deletion holding a fresh copy.
            const int at = page.FindObjectByID(r.ID);
            if (at < 0)
                continue;
            back.ID = r.ID;
            back.Index = at;
            back.Copy = CopyOfView(*page.Objects[at]);
            break;
        }
        case UndoKind::Deleted:
            // Undoing a delete moves the copy into the page, so the reverse keeps only the ID and
            // the index the object will be inserted at.
            if (!r.Copy)
                continue;
            back.ID = r.Copy->ID;
            back.Index = r.Index;
            break;
        case UndoKind::Changed: {
            // The reverse of a change holds the object's present state, which redo assigns back.
            const int at = resolveChanged(r, page);
            if (at < 0)
                continue;
            back.ID = page.Objects[at]->ID;
            back.Index = at;
            back.Copy = CopyOfView(*page.Objects[at]);
            break;
        }
        case UndoKind::Reordered: {
            // Each object's present index is where redo has to move it back to.
            const int at = page.FindObjectByID(r.ID);
            if (at < 0)
                continue;
            back.ID = r.ID;
            back.Index = at;
            break;
        }
        }
        reverse.Records.push_back(std::move(back));
    }
    // A reorder is put back in index order, each object to its place.
    if (reverse.Kind == UndoKind::Reordered)
        std::stable_sort(reverse.Records.begin(), reverse.Records.end(),
                         [](const UndoRecord &a, const UndoRecord &b) { return a.Index < b.Index; });
    return reverse;
}

void ApplyUndoStep(UndoStep &step, TfrPage &page)
{
    // Records run in ascending index order, which restores deleted objects to their exact places.
    // Example: deleting B (index 1) and D (index 3) from [A,B,C,D] leaves [A,C]. Inserting B at 1
    // gives [A,B,C], then D at 3 gives [A,B,C,D].
    for (UndoRecord &r : step.Records) {
        switch (step.Kind) {
        case UndoKind::Inserted:
            page.Delete(page.FindObjectByID(r.ID));
            break;
        case UndoKind::Deleted: {
            // An object of that ID already there (the step no longer fits
            // the page) is not doubled.
            if (!r.Copy || page.FindObjectByID(r.Copy->ID) >= 0)
                break;
            // The clamp keeps the insert inside the list when the page now has fewer objects than
            // when the step was recorded.
            const int at = std::clamp(r.Index, 0, objectCount(page));
            page.Objects.insert(page.Objects.begin() + at, std::move(r.Copy));
            break;
        }
        case UndoKind::Changed: {
            const int at = resolveChanged(r, page);
            if (at >= 0 && r.Copy)
                page.Objects[at]->Assign(*r.Copy);
            break;
        }
        case UndoKind::Reordered: {
            const int from = page.FindObjectByID(r.ID);
            // Moving objects in ascending target order puts each one in place. Example: [C,A,B],
            // recorded as A 0, B 1, C 2, becomes [A,C,B] after A and [A,B,C] after B; C already
            // stands at 2.
            if (from < 0 || r.Index < 0 || r.Index >= objectCount(page) || from == r.Index)
                break;
            auto object = std::move(page.Objects[from]);
            page.Objects.erase(page.Objects.begin() + from);
            page.Objects.insert(page.Objects.begin() + r.Index, std::move(object));
            break;
        }
        }
    }
    // The copies have been moved into the page or assigned from, so the emptied step cannot be
    // applied again.
    step.Records.clear();
}

bool UndoHistory::apply(UndoBuffer &from, UndoBuffer &to, TfrPage &page, int pageIndex)
{
    // A step recorded on another page stays in its buffer; the caller gets false and nothing
    // changes.
    if (from.Empty() || from.Last().Page != pageIndex)
        return false;
    UndoStep step = from.TakeLast();
    to.Append(ReverseUndoStep(step, page));
    ApplyUndoStep(step, page);
    changed();
    return true;
}

void UndoHistory::Clear()
{
    undo_.Clear();
    redo_.Clear();
    changed();
}

void UndoHistory::SetDisabled(bool disabled)
{
    // Only switching recording off (false to true) clears the history. Setting the same value
    // again keeps it.
    if (disabled && !Disabled)
        Clear();
    Disabled = disabled;
}

void UndoHistory::changed()
{
    if (OnChanged)
        OnChanged();
}

} // namespace reportdesigner
