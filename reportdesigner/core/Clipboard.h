#pragma once
// The designer's own clipboard of objects: one byte record per copied
// object (the type byte, the class name as a counted string, the object's
// template record of stream version 25). It lives for the run, so objects
// copied in one designer paste into the next one opened, on another page or
// in another report. A copy also goes to the system clipboard under the
// designer's format, with the picture when a picture object is copied.

#include "reportdesigner/core/DesignController.h"
#include "reportdesigner/core/Undo.h"

#include <QByteArray>
#include <QPoint>

#include <vector>

namespace reportdesigner {

// The name of the designer's format on the system clipboard: the records,
// each after its length as a little-endian UInt32.
inline constexpr const char *kDesignerClipboardFormat = "application/x-report-designer-objects";

class DesignerClipboard {
public:
    // The run-wide clipboard.
    static DesignerClipboard &Instance();
    std::vector<QByteArray> Records;
    bool CanPaste() const { return !Records.empty(); }
    void Clear() { Records.clear(); }
};

// An object's clipboard record.
QByteArray ClipboardRecordOf(TfrView &view);
// An object made from a record; none when the record is damaged or names an
// add-in class that is not registered.
std::unique_ptr<TfrView> ViewOfClipboardRecord(const QByteArray &record, reports::ReportLibrary &library);
// The records in the system clipboard's form, and back (none when damaged).
QByteArray PackClipboardRecords(const std::vector<QByteArray> &records);
std::vector<QByteArray> UnpackClipboardRecords(const QByteArray &bytes);

// The selected objects of the shown page, in list order, replace the
// clipboard's content.
void CopySelection(DesignController &controller);
// Copy, then the designer's Delete (recorded through the host as deleted;
// objects protected from deletion stay).
void CutSelection(DesignController &controller);
// The clipboard's objects pasted into the shown page and selected:
// `surfaceOrigin` is where the surface's top-left lies in its scroll area
// (negative when scrolled), so the objects land at the visible top-left on
// the grid. A band selected gives all of them its top. Objects of a
// one-per-page class the page has and bands of a type a page holds once
// that it has are left out. The objects pasted; recorded as inserted.
std::vector<TfrView *> PasteClipboard(DesignController &controller, UndoHistory &history,
                                      const QPoint &surfaceOrigin = QPoint());

} // namespace reportdesigner
