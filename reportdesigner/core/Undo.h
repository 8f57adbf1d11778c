#pragma once
// The designer's history of object edits on one page: an undo and a redo
// buffer of up to 100 steps each. A step names its objects by the engine's
// running ID and by their index in the page's list, and keeps copies (made
// through the engine's own object record) only of deleted and changed
// objects. Undo applies the last step after saving its reverse into the
// other buffer.
//
// The steps hold no pointer to a live object between calls: a build reloads
// the template with new objects and new IDs, and an edit made while undo was
// switched off moves objects under the history's feet. A record whose object
// no longer resolves is skipped rather than applied to whatever now stands
// at its index.

#include "reportdesigner/core/EngineFacade.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace reportdesigner {

enum class UndoKind : quint8 { Inserted = 0, Deleted = 1, Changed = 2, Reordered = 3 };

struct UndoRecord {
    int ID = 0;
    // The object as it was (kinds Deleted and Changed); it carries the ID.
    std::unique_ptr<TfrView> Copy;
    int Index = -1;
};

struct UndoStep {
    UndoKind Kind = UndoKind::Changed;
    int Page = 0;
    // In page-list order.
    std::vector<UndoRecord> Records;
};

// A buffer of at most Capacity steps; a step added to a full buffer drops
// the oldest.
class UndoBuffer {
public:
    static constexpr int Capacity = 100;
    int Length() const { return static_cast<int>(steps_.size()); }
    bool Empty() const { return steps_.empty(); }
    void Append(UndoStep step);
    const UndoStep &Last() const { return steps_.back(); }
    UndoStep TakeLast();
    void Clear() { steps_.clear(); }

private:
    std::deque<UndoStep> steps_;
};

// A copy of a view through the engine's factory and record, with the same ID.
std::unique_ptr<TfrView> CopyOfView(const TfrView &view);

class UndoHistory {
public:
    // "DisableUndo": nothing is recorded.
    bool Disabled = false;
    // Called whenever a buffer's length changes (the window enables its
    // commands from it).
    std::function<void()> OnChanged;

    const UndoBuffer &UndoSteps() const { return undo_; }
    const UndoBuffer &RedoSteps() const { return redo_; }
    bool CanUndo() const { return !undo_.Empty(); }
    bool CanRedo() const { return !redo_.Empty(); }

    // Records a step for the objects on the page shown (index pageIndex):
    // the given ones, or for Reordered the whole list; objects whose Flags
    // carry 0x4000 are left out. The redo buffer is emptied. False when
    // nothing was recorded (switched off, or no recordable object); the
    // caller marks the report modified either way.
    bool Record(UndoKind kind, TfrPage &page, int pageIndex, const std::vector<TfrView *> &objects);
    // The selected objects of the page (every object for Reordered).
    bool RecordSelection(UndoKind kind, TfrPage &page, int pageIndex);
    // Adds the objects, as they are now, to the last step when it is a
    // change of the page shown; objects it has already stay as they were.
    void Extend(TfrPage &page, int pageIndex, const std::vector<TfrView *> &objects);
    // Drops the last step recorded (a change that was put back whole).
    void DropLast();

    // Applies the last step of the undo (redo) buffer to the page shown,
    // after saving its reverse into the other buffer. Nothing happens, and
    // the step stays, when it was recorded on another page. True when a step
    // was applied.
    bool Undo(TfrPage &page, int pageIndex) { return apply(undo_, redo_, page, pageIndex); }
    bool Redo(TfrPage &page, int pageIndex) { return apply(redo_, undo_, page, pageIndex); }

    void Clear();
    // Switching "DisableUndo" on forgets the history: edits made while it is
    // on are not recorded, so the old steps would no longer fit the page.
    void SetDisabled(bool disabled);

private:
    bool apply(UndoBuffer &from, UndoBuffer &to, TfrPage &page, int pageIndex);
    void changed();
    UndoBuffer undo_, redo_;
};

// Applies one step to the page (records that no longer resolve skipped).
void ApplyUndoStep(UndoStep &step, TfrPage &page);
// The step that undoes `step` as the page now stands.
UndoStep ReverseUndoStep(const UndoStep &step, const TfrPage &page);

} // namespace reportdesigner
