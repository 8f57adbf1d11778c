#pragma once
// What the design controller asks of the window it works for: the band-type
// choice that inserting a band opens, repainting, the modified flag, the
// editors, the pop-up menu, messages. The window implements it; tests
// implement it with recorded answers. Every call but ChooseBandType has a
// default that does nothing.

#include "reportdesigner/core/EngineFacade.h"

#include <QPoint>
#include <QRegion>

#include <array>
#include <optional>
#include <vector>

namespace reportdesigner {

// What the band-type dialog is told: the types it offers (0 to 21).
struct BandTypeChoice {
    std::array<bool, 22> Enabled{};
    bool SubreportPage = false;
};

class DesignerHost {
public:
    virtual ~DesignerHost() = default;

    // The band-type dialog: the chosen type, none when cancelled.
    virtual std::optional<int> ChooseBandType(const BandTypeChoice &choice) = 0;

    // The page is to be painted again: the objects up to the index `limit`
    // (those above it are left as they are) within the region, in surface
    // pixels; an empty region means the whole surface.
    virtual void RepaintPage(int /*limit*/, const QRegion & /*region*/) {}
    // The overlay (DesignController::CurrentOverlay) changed.
    virtual void OverlayChanged() {}
    // The selection or the selected objects' geometry changed: toolbars,
    // inspector and status readout are refreshed.
    virtual void SelectionChanged() {}
    // The status readout changed (the pointer or the rectangle moved).
    virtual void StatusChanged() {}
    // The report was changed (true) or saved/reset (false).
    virtual void SetModified(bool /*modified*/) {}
    // Undo recording: the selected objects before a change, new objects after
    // an insertion.
    virtual void RecordChange(const std::vector<TfrView *> & /*objects*/) {}
    virtual void RecordInsertion(const std::vector<TfrView *> & /*objects*/) {}
    // More objects the change just recorded goes on to change (bands it
    // pushes down): into the same undo step, as they are before it.
    virtual void RecordAlsoChanged(const std::vector<TfrView *> & /*objects*/) {}
    // The change just recorded was put back whole: its undo step goes.
    virtual void CancelChange() {}
    // The objects about to be deleted; the order of the page's objects about
    // to change.
    virtual void RecordDeletion(const std::vector<TfrView *> & /*objects*/) {}
    virtual void RecordOrderChange() {}
    // The undo and redo steps no longer fit the page (its objects were all
    // removed): both buffers are emptied.
    virtual void ClearUndo() {}
    // The object's editor (its text editor when `textEditor`).
    virtual void EditObject(TfrView & /*object*/, bool /*textEditor*/) {}
    // The object pop-up menu at a surface point.
    virtual void ShowPopup(const QPoint & /*at*/) {}
    // A double click on an empty report page: the page options.
    virtual void EditPageOptions() {}
    // A double click on an empty dialog page: the page script.
    virtual void EditPageScript() {}
    // The page tabs must be rebuilt (a subreport added a page).
    virtual void PagesChanged() {}
    // The object tool went back to the select tool after an insertion.
    virtual void ToolChanged(int /*tool*/) {}
    // An error box (caption, text), shown through the answer service.
    virtual void ShowError(const QString & /*caption*/, const QString & /*text*/) {}
    // The pointer passed an edge of the visible area while dragging with the
    // left button: scroll so that the point stays visible.
    virtual void ScrollTo(const QPoint & /*point*/) {}
};

} // namespace reportdesigner
