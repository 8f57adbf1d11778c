#pragma once
// The design surface without its window: the page shown, the selection, the
// mouse gestures (select, rubber band, move, resize one object or a group,
// split two neighbours, insert an object or a line), the insertion of objects
// and bands, and what the surface shows over the page (marks and outlines, as
// data). The window feeds it pointer and key events in surface pixels, which
// are design units, and draws what it says.
//
// All its state belongs to one designer window: a designer opened over
// another (editing a prepared page from a preview started in the designer)
// has its own. It keeps the shown page as an index and holds no object of
// the report across a build (the build reloads the template, making new
// objects): PageReloaded finds the page again and clears the selection.

#include "reportdesigner/core/CommandAvailability.h"
#include "reportdesigner/core/DesignUnits.h"
#include "reportdesigner/core/DesignerHost.h"
#include "reportdesigner/core/EngineFacade.h"
#include "reportdesigner/core/Insertion.h"
#include "reportdesigner/core/SurfaceOverlay.h"

#include <QPoint>
#include <QRegion>
#include <QString>

#include <functional>
#include <vector>

namespace reportdesigner {

enum Modifier : unsigned { NoModifier = 0, ShiftModifier = 1, CtrlModifier = 2, AltModifier = 4 };
enum class MouseButton { Left, Right, Middle };

// The pointer shapes of the surface.
enum class SurfaceCursor {
    Normal,
    SizeBackslash, // the diagonal "\" resize: top-left and bottom-right grips
    SizeSlash,     // the diagonal "/" resize: top-right and bottom-left grips
    SizeVertical,
    SizeHorizontal,
    Split,
    Cross,
    Pencil,
};

// The object tools: the tags of the objects toolbar; an add-in's tool is
// ToolAddIn + its index in the engine's add-in list.
enum ObjectTool : int {
    ToolSelect = -1,
    ToolText = 0,
    ToolPicture = 1,
    ToolBand = 2,
    ToolSubReport = 3,
    ToolLine = 4,
    ToolAddIn = 10,
};

// The designer's settings the surface works with (the window reads and
// writes them).
struct SurfaceOptions {
    // The grid step, the same both ways: 4, 8 or 18.
    int GridSize = 4;
    bool GridShow = true;
    bool GridAlign = true;
    // 1: objects are redrawn with their contents while dragged; 0: only
    // their outlines move.
    int Selection = 1;
    bool EditAfterInsert = true;
    // 3 page at the left, 4 at the right, 5 centred.
    int PagePosition = 5;
    bool UnlimitedHeight = false;
    ShownUnits Units = ShownUnits::Pixels;
};

// Where the surface lies in its scroll area, and the scroll ranges.
struct SurfaceLayout {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int HorzRange = 0, VertRange = 0;
};
// A report page pw x ph in a scroll area `clientWidth` wide whose vertical
// scroll bar is `scrollBarWidth` wide.
SurfaceLayout LayOutSurface(int pageWidth, int pageHeight, int clientWidth, int scrollBarWidth,
                            const SurfaceOptions &options);

// The status readout: what the paint box under the status bar shows.
struct StatusReadout {
    // Left, top at x = 20; width, height at x = 110 (when HasSize); the
    // percentages at x = 170 (when HasScale).
    bool HasPosition = false, HasSize = false, HasScale = false;
    int X = 0, Y = 0, Width = 0, Height = 0;
    int ScaleX = 0, ScaleY = 0;
    // The selection picture is shown (objects selected or an insert tool chosen).
    bool SelectionPicture = false;
    // Panel 2: name + ": " + band type name or first memo line.
    QString ObjectText;
};
// The readout texts in the shown units: "left;top" in pixels, "left; top"
// converted; "% w,h".
QString StatusPositionText(const StatusReadout &readout, ShownUnits units);
QString StatusSizeText(const StatusReadout &readout, ShownUnits units);
QString StatusScaleText(const StatusReadout &readout);

// The block of database fields the field wizard inserts: the chosen fields
// of one data set, in list order.
struct FieldBlockField {
    // The field's own name (in the data text) and its caption (the header).
    QString Field;
    QString Label;
    // The display width in characters; 0 or 256 and more count as 6.
    int DisplayWidth = 0;
};
struct FieldBlockRequest {
    // The data set as listed (in the data texts) and its report data-set
    // component's name (the bands' data source).
    QString DataSet;
    QString DataSource;
    std::vector<FieldBlockField> Fields;
    bool Horizontal = true;
    bool Headers = true;
    bool Bands = true;
    // The width of a text in the new objects' font (bold for headers).
    std::function<int(const QString &text, bool bold)> TextWidth;
};

class DesignController {
public:
    // `designingTemplate`: the report's template, not one prepared page. The
    // controller shows page 0 when the report has one.
    DesignController(TfrReport &report, DesignerHost &host, bool designingTemplate);
    ~DesignController();
    DesignController(const DesignController &) = delete;
    DesignController &operator=(const DesignController &) = delete;

    TfrReport &Report() const { return report_; }
    // The window the controller works for (the commands over the selection
    // report through it too).
    DesignerHost &Host() const { return host_; }
    bool DesigningTemplate() const { return designingTemplate_; }
    SurfaceOptions &Options() { return options_; }
    NewObjectDefaults &Defaults() { return defaults_; }
    // The designer restrictions (bits of DesignerRestriction).
    unsigned Restrictions() const { return restrictions_; }
    void SetRestrictions(unsigned bits) { restrictions_ = bits; }
    bool Available(DesignerCommand command) const;

    // ---- The page shown.
    int ShownPageIndex() const { return pageIndex_; }
    // None when the report has no page.
    TfrPage *ShownPage() const;
    // Shows a page (held to the page range): the selection is cleared and
    // the band order restored; the engine's designer page follows.
    void ShowPage(int index);
    // After a build or an edited page replaced the report's objects: the page
    // of the same index again (or the last one), nothing selected.
    void PageReloaded();
    // The surface's size in design units (three pages high with
    // "UnlimitedHeight"; a dialog page's window size).
    QSize SurfaceSize() const;

    // ---- Selection.
    int SelectedCount() const { return selectedCount_; }
    std::vector<TfrView *> SelectedObjects() const;
    // The object of the last single click; none when nothing or several.
    TfrView *SingleSelected() const { return singleSelected_; }
    // The object with the group-resize grip, -1 when fewer than two are selected.
    int CornerObject() const { return cornerObject_; }
    bool FrameValid() const { return frameValid_; }
    gdi::Rect WorkRect() const { return workRect_; }
    void SelectAll();
    void UnselectAll();
    // Selects the object alone (its index in the shown page), or nothing for -1.
    void SelectOnly(int index);
    // The object of that name on the shown page (letter case ignored), else
    // the page "Page" + number; false when neither exists.
    bool SelectObject(const QString &name);
    // The frame of the selection again (after a change made elsewhere).
    void RecomputeFrame();
    // The selection as the objects' own marks now say (after objects were
    // pasted, put back or deleted elsewhere).
    void AdoptSelection();

    // ---- Changes of the objects' places and sizes. A change begins by
    // recording its objects for undo (the page's layout is taken with
    // them). When it is done, a band grown over the bands below pushes them
    // down, in the same undo step; a band left lower than its objects, laid
    // onto another or pushed past the page's foot puts the whole change
    // back, and the author is told why. False when put back.
    void BeginChange(const std::vector<TfrView *> &objects);
    bool EndChange();

    // ---- Object tools.
    int Tool() const { return tool_; }
    bool StickyTool() const { return stickyTool_; }
    // Chooses a tool; Shift held makes an insert tool stay after an insertion.
    void ChooseTool(int tool, unsigned modifiers = NoModifier);

    // ---- Pointer and keys, in surface pixels.
    void MousePress(const QPoint &p, MouseButton button, unsigned modifiers);
    // `leftHeld`/`anyHeld`: the buttons held while moving.
    void MouseMove(const QPoint &p, unsigned modifiers, bool anyHeld = false, bool leftHeld = false);
    void MouseRelease(const QPoint &p, MouseButton button, unsigned modifiers);
    // A double click; the press that comes with it is then handed over too
    // (MousePress), and is ignored, as the platform's default double-click
    // handling passes it on as a press.
    void DoubleClick(const QPoint &p, unsigned modifiers);
    void PointerLeave();
    // Esc abandons an insertion outline and goes back to the select tool.
    void KeyPress(int qtKey, unsigned modifiers);
    // A field dragged from the database-fields window over the surface:
    // whether it is taken here (a report page, creating allowed); the
    // insertion outline follows the pointer. PointerLeave ends it.
    bool FieldDragOver(const QPoint &p);
    // The field dropped: a text object "[field]" in the outline, without
    // its editor; none when the drag was not taken.
    TfrView *FieldDrop(const QString &field);
    SurfaceCursor Cursor() const { return cursor_; }

    // ---- What is drawn over the page now: the selection marks (unless a
    // button is pressed), the outlines, the rubber band or insertion outline,
    // the split line, the line preview.
    Overlay CurrentOverlay() const;
    // The marks of the selection alone.
    Overlay SelectionMarks() const;

    // ---- Hit and grip tests (surface pixels).
    // The topmost object at p, -1 when none.
    int HitTest(const QPoint &p) const;

    // ---- Insertion. The object tool's object in the normalised rectangle
    // (an empty one takes the default size); none when nothing was made.
    TfrView *InsertObject(int tool, const gdi::Rect &r);
    // A line drawn from (r.left, r.top) to (r.right, r.bottom); none for a
    // single point.
    TfrView *InsertLine(const gdi::Rect &r);
    // The field wizard's block from the page's top-left margin: headers and
    // data texts, squeezed into the margins when laid out across, with a
    // Page header and a Master data band when asked. Nothing on a dialog
    // page or without fields. The new objects, selected.
    std::vector<TfrView *> InsertFieldBlock(const FieldBlockRequest &request);

    // ---- The status readout.
    StatusReadout Status() const;

private:
    struct Impl;
    TfrReport &report_;
    DesignerHost &host_;
    bool designingTemplate_;
    SurfaceOptions options_;
    NewObjectDefaults defaults_;
    unsigned restrictions_ = 0;
    int pageIndex_ = 0;
    int tool_ = ToolSelect;
    bool stickyTool_ = false;
    int selectedCount_ = 0;
    TfrView *singleSelected_ = nullptr;
    int cornerObject_ = -1;
    bool frameValid_ = false;
    gdi::Rect workRect_;
    SurfaceCursor cursor_ = SurfaceCursor::Normal;
    std::unique_ptr<Impl> d_;
};

} // namespace reportdesigner
