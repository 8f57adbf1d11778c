/*
 * Drives the design surface: pointer, key and drop events become changes to the shown page's
 * objects, and a DesignerHost is told to repaint, record undo steps and show messages. Selection
 * lives in each object's Selected flag, mirrored by selectedCount_ and singleSelected_.
 * RecomputeFrame derives the multi-selection frame and the saved boxes from it, so a change of
 * selection is followed by it or by AdoptSelection. A press picks the gesture, moves apply it, and
 * the release commits it. Drags are bracketed by BeginChange and EndChange, where the engine
 * settles or refuses band layout.
 */
#include "reportdesigner/core/DesignController.h"

#include "platform/Rounding.h"
#include "reportdesigner/core/BandRules.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/BandLayout.h"
#include "reports/model/ReportFiles.h"

#include <Qt>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace reportdesigner {

namespace {

// The grips of one object, as GripState numbers them.
enum Grip : int { NoGrip = 0, GripTopLeft, GripTop, GripTopRight, GripRight, GripBottomRight, GripBottom,
                  GripBottomLeft, GripLeft };

// Middle grips use integer halves, so an odd size puts them a pixel toward the left or top. For
// example, Left 10 with Width 5 puts GripTop at x 12.
QPoint gripPoint(const TfrView &v, int grip)
{
    const int l = v.Left, t = v.Top, r = v.Left + v.Width, b = v.Top + v.Height;
    const int cx = v.Left + v.Width / 2, cy = v.Top + v.Height / 2;
    switch (grip) {
    case GripTopLeft: return QPoint(l, t);
    case GripTop: return QPoint(cx, t);
    case GripTopRight: return QPoint(r, t);
    case GripRight: return QPoint(r, cy);
    case GripBottomRight: return QPoint(r, b);
    case GripBottom: return QPoint(cx, b);
    case GripBottomLeft: return QPoint(l, b);
    case GripLeft: return QPoint(l, cy);
    default: return QPoint();
    }
}

// The box reaches t before the grip but t+1 after it. With t 2, a grip at (10,10) takes x and y
// from 8 through 13.
bool onGrip(const QPoint &q, const QPoint &g, int t)
{
    return g.x() - t <= q.x() && q.x() <= g.x() + t + 1 && g.y() - t <= q.y() && q.y() <= g.y() + t + 1;
}

// The grip across from this one on the horizontal or the vertical axis.
int flipHorizontally(int grip)
{
    switch (grip) {
    case GripTopLeft: return GripTopRight;
    case GripTopRight: return GripTopLeft;
    case GripBottomLeft: return GripBottomRight;
    case GripBottomRight: return GripBottomLeft;
    case GripLeft: return GripRight;
    case GripRight: return GripLeft;
    default: return grip;
    }
}
int flipVertically(int grip)
{
    switch (grip) {
    case GripTopLeft: return GripBottomLeft;
    case GripBottomLeft: return GripTopLeft;
    case GripTopRight: return GripBottomRight;
    case GripBottomRight: return GripTopRight;
    case GripTop: return GripBottom;
    case GripBottom: return GripTop;
    default: return grip;
    }
}

// A corner grip passes two of these tests and an edge grip passes one. MouseMove uses them to
// decide which edges a single-object resize moves.
bool dragsLeft(int g) { return g == GripTopLeft || g == GripLeft || g == GripBottomLeft; }
bool dragsRight(int g) { return g == GripTopRight || g == GripRight || g == GripBottomRight; }
bool dragsTop(int g) { return g == GripTopLeft || g == GripTop || g == GripTopRight; }
bool dragsBottom(int g) { return g == GripBottomLeft || g == GripBottom || g == GripBottomRight; }

// Orders the corners so that left is at most right and top at most bottom, for rectangles dragged
// up or to the left.
gdi::Rect normalized(const gdi::Rect &r)
{
    return gdi::Rect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                     std::max(r.top, r.bottom)};
}

// The rectangle of an object, closed at both ends.
bool touches(const TfrView &v, const gdi::Rect &r)
{
    return v.Left <= r.right && r.left <= v.Left + v.Width && v.Top <= r.bottom && r.top <= v.Top + v.Height;
}

// Truncates toward zero, so it floors only coordinates that are not negative; for example, 37 with
// step 8 gives 32. A zero or negative step leaves the value as it is.
int floorToGrid(int v, int step) { return step > 0 ? v / step * step : v; }

} // namespace

// The state of the gesture under way. MousePress sets it, MouseMove advances it, and MouseRelease,
// PointerLeave, KeyPress and ShowPage clear it.
struct DesignController::Impl {
    // A press was taken and its release is still due. A right press clears this at once, after
    // asking for the popup.
    bool pressActive = false;
    bool hasMoved = false;
    // Set by DoubleClick so that the next press is ignored, once.
    bool doubleClickDone = false;
    // The gesture draws workRect_ as a rectangle: an insertion, a Ctrl drag, or a rubber band.
    bool rectActive = false;
    // Hovering sets this to 1 for the select and line tools and to 0 for the other tools; a
    // release after an insertion sets it back to 1. A drag in mode 0 with no rectangle active does
    // nothing.
    int toolMode = 1;
    // The grip a single-object resize holds. It is fixed at the first movement and flipped when
    // the object turns over.
    int gripState = NoGrip;
    // Where the drag last applied a movement. With snapping only whole steps are added to it, so
    // the remainder below a step carries over to the next event.
    QPoint lastPoint;
    QPoint pressPoint;
    // The vertical edge shared by two touching selected objects. x0 to x1 and y0 to y1 are the
    // line shown while it is dragged, startX is where it began, and left and right are the indices
    // of the objects on each side.
    struct {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int startX = 0;
        int left = -1, right = -1;
    } split;
    // The top-left of the multi-selection frame: the least Left and Top of the selected objects.
    QPoint frameOrigin;
    // The first movement after a press still has to decide whether a lone band takes its contents
    // along.
    bool bandDragPending = false;
    // Ctrl was down at the last press. It makes the left button draw a rectangle, and DoubleClick
    // passes it to EditObject.
    bool ctrlAtPress = false;
    // The frame as RecomputeFrame last took it; a group resize scales from it. During an insertion
    // it holds the hover outline, for a click without a drag.
    gdi::Rect oldFrame;
    // Set at a press, so that the first movement captures the region and opens the change.
    bool regionPending = false;
    // The readout shows the outline or the drawn rectangle instead of the selection.
    bool statusShowsRect = false;
    // The insertion outline is on the surface (an insert tool hovers).
    bool outlineShown = false;
    gdi::Rect outline;
    // The saved rectangles of the selected objects, by object index, taken
    // with the frame.
    std::vector<ObjectBox> saved;
    // The pointer position the readout shows while nothing is selected.
    QPoint pointer;
    // The last insertion was refused (a second one-per-page object): the
    // tool stays chosen.
    bool insertRefused = false;
    // A field from the fields window is dragged over the surface.
    bool fieldDragActive = false;
    // What the current drag changed on the page (old and new places), to be
    // repainted at the release; the whole page when `repaintAll`.
    QRegion repaintRegion;
    bool repaintAll = false;
    // The page's layout when the change under way began.
    std::optional<reports::BandLayoutBefore> before;
};

// ---------------------------------------------------------------------------
// Layout and readout

SurfaceLayout LayOutSurface(int pageWidth, int pageHeight, int clientWidth, int scrollBarWidth,
                            const SurfaceOptions &options)
{
    // The page sits at 10 when it does not fit with an 11 margin or PagePosition is 3. It is
    // centred for 5 and otherwise ends 11 short of the client's right edge. For example, client
    // 800, page 600 and position 0 give Left 189.
    SurfaceLayout l;
    if (clientWidth - 11 < pageWidth || options.PagePosition == 3)
        l.Left = 10;
    else if (options.PagePosition == 5)
        l.Left = (clientWidth - pageWidth) / 2;
    else
        l.Left = clientWidth - pageWidth - 11;
    l.Top = 10;
    l.Width = pageWidth;
    // Unlimited height lays out three page heights, as SurfaceSize does.
    l.Height = options.UnlimitedHeight ? 3 * pageHeight : pageHeight;
    l.VertRange = l.Top + l.Height + 10;
    // Both ranges reach 10 past the page; the horizontal one is reduced by the scroll bar's width.
    l.HorzRange = l.Left + l.Width - scrollBarWidth + 10;
    return l;
}

namespace {
// Pixels are shown as whole numbers joined by a bare semicolon; other units go through
// FormatShownUnits, joined by a semicolon and a space. For example, pixels 12 and 30 give "12;30".
QString pair(int a, int b, ShownUnits units)
{
    if (units == ShownUnits::Pixels)
        return QString::number(a) + QLatin1Char(';') + QString::number(b);
    return FormatShownUnits(a, units) + QStringLiteral("; ") + FormatShownUnits(b, units);
}
} // namespace

QString StatusPositionText(const StatusReadout &readout, ShownUnits units)
{
    return readout.HasPosition ? pair(readout.X, readout.Y, units) : QString();
}

QString StatusSizeText(const StatusReadout &readout, ShownUnits units)
{
    return readout.HasSize ? pair(readout.Width, readout.Height, units) : QString();
}

QString StatusScaleText(const StatusReadout &readout)
{
    if (!readout.HasScale)
        return QString();
    // For example, scales 150 and 75 give "% 150,75".
    return QStringLiteral("% ") + QString::number(readout.ScaleX) + QLatin1Char(',') + QString::number(readout.ScaleY);
}

// ---------------------------------------------------------------------------
// Construction and the page

DesignController::DesignController(TfrReport &report, DesignerHost &host, bool designingTemplate)
    : report_(report), host_(host), designingTemplate_(designingTemplate), d_(std::make_unique<Impl>())
{
    // The charset for new text comes from the library. ShowPage(0) then clears the selection,
    // points the engine's designer page at the first page, and repaints.
    defaults_.Charset = report_.Library().Charset;
    ShowPage(0);
}

DesignController::~DesignController()
{
    // The engine's designer page is cleared only while it is still the page this designer shows.
    reports::BuildState &state = report_.Library().State;
    if (state.DesignerPage == ShownPage())
        state.DesignerPage = nullptr;
}

bool DesignController::Available(DesignerCommand command) const
{
    return CommandAvailable(command, designingTemplate_, restrictions_);
}

void DesignController::BeginChange(const std::vector<TfrView *> &objects)
{
    // Hands the objects to the host's undo record before they change. On pages of type 0 it also
    // snapshots the band layout, so that EndChange can settle the change or undo it; on other
    // pages any old snapshot is dropped.
    host_.RecordChange(objects);
    TfrPage *page = ShownPage();
    if (page && page->PageType == 0)
        d_->before.emplace(*page);
    else
        d_->before.reset();
}

bool DesignController::EndChange()
{
    // Without a snapshot or a page there is nothing to check, and the change stands.
    TfrPage *page = ShownPage();
    if (!d_->before || !page) {
        d_->before.reset();
        return true;
    }
    // The snapshot is moved out and the optional cleared before settling, so it is empty whatever
    // the outcome.
    const reports::BandLayoutBefore before = std::move(*d_->before);
    d_->before.reset();
    bool pushed = false;
    // Objects the engine pushes aside are added to the same undo step in batches. pushed remembers
    // whether any moved, so that the whole page is repainted.
    const reports::BandRefusal refusal =
        reports::SettleBandChange(*page, before, SurfaceSize().height(), [&](const std::vector<TfrView *> &moving) {
            host_.RecordAlsoChanged(moving);
            pushed = pushed || !moving.empty();
        });
    if (!refusal) {
        if (pushed)
            host_.RepaintPage(10000, QRegion());
        return true;
    }
    // On refusal the band layout is put back, the host's pending change is cancelled, and the
    // frame is recomputed and repainted before the error shows. The false result tells
    // MouseRelease to stop committing the drag.
    const QString why = BandRefusalText(refusal, options_.Units);
    reports::RestoreBandLayout(before);
    host_.CancelChange();
    RecomputeFrame();
    host_.RepaintPage(10000, QRegion());
    host_.OverlayChanged();
    host_.SelectionChanged();
    host_.ShowError(reports::GetResourceText(55206), why);
    return false;
}

TfrPage *DesignController::ShownPage() const
{
    return report_.PageAt(pageIndex_);
}

void DesignController::ShowPage(int index)
{
    const int count = static_cast<int>(report_.Pages.size());
    // The index is clamped into range: 0 when the report has no pages, the last page for an index
    // past the end.
    pageIndex_ = std::clamp(index, 0, std::max(0, count - 1));
    singleSelected_ = nullptr;
    TfrPage *page = ShownPage();
    if (page) {
        // Showing a page drops all selection and gesture state, because the saved boxes and
        // indices refer to one page's object list.
        for (auto &o : page->Objects)
            o->Selected = false;
        RestoreBandOrder(*page);
    }
    selectedCount_ = 0;
    d_->saved.clear();
    d_->outlineShown = false;
    d_->pressActive = d_->rectActive = d_->hasMoved = false;
    d_->gripState = NoGrip;
    RecomputeFrame();
    reports::BuildState &state = report_.Library().State;
    // The engine's designer page and current page both follow the shown page.
    state.DesignerPage = page;
    state.CurrentPage = page;
    host_.RepaintPage(10000, QRegion());
    host_.OverlayChanged();
    host_.SelectionChanged();
}

void DesignController::PageReloaded()
{
    // The objects and pages are new ones: nothing of the old ones is kept.
    singleSelected_ = nullptr;
    ShowPage(pageIndex_);
}

QSize DesignController::SurfaceSize() const
{
    TfrPage *page = ShownPage();
    if (!page)
        return QSize();
    // A page of type 1 takes its window size. Other pages take their paper size in units, three
    // times as high when the height is unlimited.
    if (page->PageType == 1)
        return QSize(page->WindowWidth, page->WindowHeight);
    const int h = page->PaperHeightUnits();
    return QSize(page->PaperWidthUnits(), options_.UnlimitedHeight ? 3 * h : h);
}

// ---------------------------------------------------------------------------
// Selection

std::vector<TfrView *> DesignController::SelectedObjects() const
{
    std::vector<TfrView *> result;
    if (TfrPage *page = ShownPage())
        for (auto &o : page->Objects)
            if (o->Selected)
                result.push_back(o.get());
    return result;
}

void DesignController::SelectAll()
{
    TfrPage *page = ShownPage();
    if (!page)
        return;
    for (auto &o : page->Objects)
        o->Selected = true;
    // The count is the list size; singleSelected_ is set only when the page holds exactly one
    // object.
    selectedCount_ = static_cast<int>(page->Objects.size());
    singleSelected_ = selectedCount_ == 1 ? page->Objects.front().get() : nullptr;
    RecomputeFrame();
    host_.OverlayChanged();
    host_.SelectionChanged();
}

// Clears the flags and counters but tells the host nothing. Callers notify it once the new
// selection is built.
void DesignController::UnselectAll()
{
    if (TfrPage *page = ShownPage())
        for (auto &o : page->Objects)
            o->Selected = false;
    selectedCount_ = 0;
    singleSelected_ = nullptr;
    RecomputeFrame();
}

// Rebuilds the counters from the objects' Selected flags after code that set them directly, as
// PasteClipboard does. singleSelected_ keeps the last selected object only when it is the only
// one.
void DesignController::AdoptSelection()
{
    selectedCount_ = 0;
    singleSelected_ = nullptr;
    if (TfrPage *page = ShownPage())
        for (auto &o : page->Objects)
            if (o->Selected) {
                ++selectedCount_;
                singleSelected_ = o.get();
            }
    if (selectedCount_ != 1)
        singleSelected_ = nullptr;
    RecomputeFrame();
    host_.OverlayChanged();
    host_.SelectionChanged();
}

void DesignController::SelectOnly(int index)
{
    UnselectAll();
    TfrPage *page = ShownPage();
    // An index outside the list leaves nothing selected, but the host is still notified.
    if (page && index >= 0 && index < static_cast<int>(page->Objects.size())) {
        page->Objects[index]->Selected = true;
        selectedCount_ = 1;
        singleSelected_ = page->Objects[index].get();
    }
    RecomputeFrame();
    host_.OverlayChanged();
    host_.SelectionChanged();
}

bool DesignController::SelectObject(const QString &name)
{
    // Names are matched without case, on the shown page only. Failing that, "Page" followed by a
    // number from 1 shows that page; for example, "page2" shows index 1.
    if (TfrPage *page = ShownPage())
        for (size_t i = 0; i < page->Objects.size(); ++i)
            if (page->Objects[i]->Name.compare(name, Qt::CaseInsensitive) == 0) {
                SelectOnly(static_cast<int>(i));
                return true;
            }
    if (name.startsWith(QLatin1String("Page"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int number = name.mid(4).toInt(&ok);
        if (ok && number >= 1 && number <= static_cast<int>(report_.Pages.size())) {
            ShowPage(number - 1);
            return true;
        }
    }
    return false;
}

// With fewer than two objects selected, the frame is marked invalid and the saved boxes are left
// as they were. Otherwise every selected box is saved by its index, and the corner object is the
// one with the greatest right edge, ties going to the greater bottom.
void DesignController::RecomputeFrame()
{
    cornerObject_ = -1;
    frameValid_ = false;
    TfrPage *page = ShownPage();
    if (!page || selectedCount_ < 2)
        return;
    // The saved boxes are indexed like page->Objects; entries for unselected objects stay zero.
    d_->saved.assign(page->Objects.size(), ObjectBox{});
    d_->frameOrigin = QPoint(10000, 10000);
    int bestRight = -1, bestBottom = -1;
    for (size_t i = 0; i < page->Objects.size(); ++i) {
        const TfrView &v = *page->Objects[i];
        if (!v.Selected)
            continue;
        d_->saved[i] = ObjectBox{v.Left, v.Top, v.Width, v.Height};
        d_->frameOrigin.setX(std::min(d_->frameOrigin.x(), v.Left));
        d_->frameOrigin.setY(std::min(d_->frameOrigin.y(), v.Top));
        const int right = v.Left + v.Width, bottom = v.Top + v.Height;
        // For example, boxes ending at right 100, bottom 50 and at right 100, bottom 80: the
        // second becomes the corner object.
        if (cornerObject_ < 0 || right > bestRight || (right == bestRight && bottom > bestBottom)) {
            cornerObject_ = static_cast<int>(i);
            bestRight = right;
            bestBottom = bottom;
        }
    }
    // The frame's right and bottom are the corner object's, not the largest
    // of the selection.
    workRect_ = gdi::Rect{d_->frameOrigin.x(), d_->frameOrigin.y(), bestRight, bestBottom};
    d_->oldFrame = workRect_;
    frameValid_ = true;
}

// ---------------------------------------------------------------------------
// Tools

void DesignController::ChooseTool(int tool, unsigned modifiers)
{
    // Shift while choosing an insert tool keeps that tool after each insertion. The select tool is
    // never sticky.
    if (tool == ToolSelect)
        stickyTool_ = false;
    else
        stickyTool_ = (modifiers & ShiftModifier) != 0;
    tool_ = tool;
    // The next movement shows the insertion outline afresh.
    d_->outlineShown = false;
    cursor_ = SurfaceCursor::Normal;
    host_.OverlayChanged();
}

// ---------------------------------------------------------------------------
// Hit testing

int DesignController::HitTest(const QPoint &p) const
{
    TfrPage *page = ShownPage();
    if (!page)
        return -1;
    // Searched from the end of the list, so the object later in the list wins where objects
    // overlap.
    for (int i = static_cast<int>(page->Objects.size()) - 1; i >= 0; --i) {
        TfrView &v = *page->Objects[i];
        if (v.Width < 3 || v.Height < 3) {
            // Thin objects (lines) are hit a little beside them.
            if (v.Left - 3 <= p.x() && p.x() <= v.Left + v.Width + 3 && v.Top - 3 <= p.y()
                && p.y() <= v.Top + v.Height + 3)
                return i;
        } else if (v.GetClipRgn(false).contains(p)) {
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// The overlay

Overlay DesignController::SelectionMarks() const
{
    // Every selected object gets top-left and bottom-right marks; the other two corners are marked
    // only when it has both width and height. The edge midpoints are marked only for a single
    // selection. The corner object's bottom-right mark takes its own colour.
    Overlay marks;
    TfrPage *page = ShownPage();
    if (!page)
        return marks;
    auto mark = [&marks](int x, int y, gdi::Color color) {
        OverlayItem item;
        item.kind = OverlayItem::Mark;
        item.from = QPoint(x, y);
        item.color = color;
        marks.push_back(item);
    };
    for (size_t i = 0; i < page->Objects.size(); ++i) {
        const TfrView &v = *page->Objects[i];
        if (!v.Selected)
            continue;
        const int l = v.Left, t = v.Top, r = v.Left + v.Width, b = v.Top + v.Height;
        mark(l, t, kMarkColor);
        const bool sized = v.Width != 0 && v.Height != 0;
        if (sized) {
            mark(r, t, kMarkColor);
            mark(l, b, kMarkColor);
        }
        mark(r, b, static_cast<int>(i) == cornerObject_ ? kCornerMarkColor : kMarkColor);
        if (selectedCount_ == 1 && sized) {
            mark(l + v.Width / 2, t, kMarkColor);
            mark(l + v.Width / 2, b, kMarkColor);
            mark(l, t + v.Height / 2, kMarkColor);
            mark(r, t + v.Height / 2, kMarkColor);
        }
    }
    return marks;
}

namespace {
OverlayItem outlineItem(const gdi::Rect &r)
{
    OverlayItem item;
    item.kind = OverlayItem::Outline;
    item.rect = r;
    item.color = kOutlineColor;
    return item;
}
} // namespace

Overlay DesignController::CurrentOverlay() const
{
    Overlay overlay;
    TfrPage *page = ShownPage();
    if (!page)
        return overlay;
    const Impl &d = *d_;
    const bool reportPage = page->PageType == 0;
    if (d.pressActive && d.rectActive) {
        // Lines draw no rectangle while dragging, and neither do insertions on pages other than
        // type 0.
        if (tool_ == ToolLine || (tool_ != ToolSelect && !reportPage))
            ;
        else {
            const gdi::Rect r = normalized(workRect_);
            // One pixel is added on the right and bottom, so the outline covers the closed
            // rectangle's last column and row.
            overlay.push_back(outlineItem(gdi::Rect{r.left, r.top, r.right + 1, r.bottom + 1}));
        }
        return overlay;
    }
    if (d.pressActive && tool_ == ToolLine) {
        // The line preview: vertical when the gesture is at least as high as
        // it is wide, horizontal otherwise.
        OverlayItem item;
        item.kind = OverlayItem::InvertedLine;
        item.from = QPoint(workRect_.left, workRect_.top);
        const int w = workRect_.right - workRect_.left, h = workRect_.bottom - workRect_.top;
        // For example, dragging from (10,10) to (40,25) gives w 30 and h 15, so a horizontal
        // preview to (40,10).
        item.to = std::abs(h) >= std::abs(w) ? QPoint(workRect_.left, workRect_.bottom)
                                             : QPoint(workRect_.right, workRect_.top);
        item.width = platform::roundToInt(defaults_.LineWidth);
        // A preview of zero length is not drawn.
        if (item.to != item.from)
            overlay.push_back(item);
        return overlay;
    }
    if (d.outlineShown && reportPage && (d.fieldDragActive || (tool_ != ToolSelect && tool_ != ToolLine))) {
        overlay.push_back(outlineItem(d.outline));
        return overlay;
    }
    if (d.pressActive) {
        if (cursor_ == SurfaceCursor::Split && frameValid_ && d.hasMoved) {
            overlay.push_back(outlineItem(gdi::Rect{d.split.x0, d.split.y0, d.split.x0 + 1, d.split.y1}));
        } else if (options_.Selection == 0) {
            // In Selection mode 0 each selected box is outlined during the drag. In mode 1,
            // MouseMove repaints the objects themselves at each step instead.
            for (auto &o : page->Objects)
                if (o->Selected)
                    overlay.push_back(outlineItem(
                        gdi::Rect{o->Left, o->Top, o->Left + o->Width + 1, o->Top + o->Height + 1}));
        }
        return overlay;
    }
    return SelectionMarks();
}

// ---------------------------------------------------------------------------
// Pointer

namespace {
// Alt turns the grid setting over: with GridAlign on, Alt frees the drag, and with it off, Alt
// snaps.
bool snapping(const SurfaceOptions &o, unsigned modifiers)
{
    return o.GridAlign != ((modifiers & AltModifier) != 0);
}
} // namespace

void DesignController::MousePress(const QPoint &p, MouseButton button, unsigned modifiers)
{
    Impl &d = *d_;
    TfrPage *page = ShownPage();
    if (!page)
        return;
    d.ctrlAtPress = (modifiers & CtrlModifier) != 0;
    // The first press after DoubleClick is ignored, and the flag is cleared.
    if (d.doubleClickDone) {
        d.doubleClickDone = false;
        return;
    }
    if (button == MouseButton::Right && d.rectActive)
        d.rectActive = false;
    d.rectActive = false;
    d.pressActive = true;
    d.pressPoint = p;
    const bool left = button == MouseButton::Left;
    const bool reportPage = page->PageType == 0;
    const int step = options_.GridSize;

    // Ctrl with the left button, or any insert tool, starts a rectangle and drops the selection.
    if (left && (d.ctrlAtPress || (tool_ != ToolSelect && tool_ != ToolLine))) {
        d.rectActive = true;
        QPoint q = p;
        if (tool_ != ToolSelect) {
            // Insert tools start on the grid, while a Ctrl rubber band with the select tool starts
            // at the raw point.
            if (options_.GridAlign)
                q = QPoint(floorToGrid(p.x(), step), floorToGrid(p.y(), step));
            if (reportPage) {
                d.outlineShown = false;
                // The hover outline is kept in oldFrame, so that a click without a drag can insert
                // there at the release.
                d.oldFrame = d.outline;
            }
        }
        workRect_ = gdi::Rect{q.x(), q.y(), q.x(), q.y()};
        d.lastPoint = q;
        d.hasMoved = false;
        UnselectAll();
        host_.OverlayChanged();
        host_.SelectionChanged();
        return;
    }
    if (left && tool_ == ToolLine) {
        QPoint q = p;
        if (options_.GridAlign) {
            // The nearest object corner closer than a grid step, else the
            // nearest grid point.
            bool found = false;
            // best starts at one grid step, so only corners strictly closer than a step count, and
            // the nearest wins. For example, with step 8, corners at distances 5 and 3 give the
            // one at 3.
            double best = step;
            for (auto &o : page->Objects) {
                const QPoint corners[4] = {QPoint(o->Left, o->Top), QPoint(o->Left + o->Width, o->Top),
                                           QPoint(o->Left, o->Top + o->Height),
                                           QPoint(o->Left + o->Width, o->Top + o->Height)};
                for (const QPoint &c : corners) {
                    const double dist = std::hypot(double(c.x() - p.x()), double(c.y() - p.y()));
                    if (dist < best) {
                        best = dist;
                        q = c;
                        found = true;
                    }
                }
            }
            // Without a near corner, the point rounds to the nearest grid point rather than down;
            // for example, 13 with step 8 gives 16.
            if (!found && step > 0)
                q = QPoint(platform::roundToInt(double(p.x()) / step) * step,
                           platform::roundToInt(double(p.y()) / step) * step);
        }
        workRect_ = gdi::Rect{q.x(), q.y(), q.x(), q.y()};
        UnselectAll();
        d.lastPoint = q;
        d.hasMoved = false;
        host_.OverlayChanged();
        host_.SelectionChanged();
        return;
    }

    // The select tool.
    const int hit = HitTest(p);
    // Shift toggles the hit object. Without Shift, an unselected hit replaces the selection, while
    // a selected hit keeps the group together for a drag.
    if (hit >= 0) {
        TfrView *v = page->Objects[hit].get();
        if (modifiers & ShiftModifier) {
            v->Selected = !v->Selected;
            selectedCount_ += v->Selected ? 1 : -1;
        } else if (!v->Selected) {
            UnselectAll();
            v->Selected = true;
            selectedCount_ = 1;
        }
        // singleSelected_ becomes the hit object when it is the only one selected, and is cleared
        // whenever the hit object ends up unselected.
        if (!v->Selected || selectedCount_ == 0)
            singleSelected_ = nullptr;
        else if (selectedCount_ == 1)
            singleSelected_ = v;
    } else {
        // A miss clears the selection; with the left button it also starts a rubber band from the
        // raw point.
        UnselectAll();
        if (left) {
            d.rectActive = true;
            workRect_ = gdi::Rect{p.x(), p.y(), p.x(), p.y()};
            d.lastPoint = p;
            d.hasMoved = false;
            host_.OverlayChanged();
            host_.SelectionChanged();
            return;
        }
    }
    RecomputeFrame();
    d.lastPoint = p;
    d.hasMoved = false;
    // The region and the band-drag decision wait for the first movement, so a plain click changes
    // nothing and opens no undo change.
    d.regionPending = true;
    d.bandDragPending = true;
    // A right press ends the gesture at once and asks the host for the popup at the point, after
    // the hit object was selected.
    if (!left) {
        d.pressActive = false;
        host_.OverlayChanged();
        host_.SelectionChanged();
        host_.ShowPopup(p);
        return;
    }
    host_.OverlayChanged();
    host_.SelectionChanged();
}

void DesignController::MouseMove(const QPoint &p, unsigned modifiers, bool anyHeld, bool leftHeld)
{
    Impl &d = *d_;
    TfrPage *page = ShownPage();
    if (!page)
        return;
    const bool reportPage = page->PageType == 0;
    const int step = options_.GridSize;
    // With no button held or no press under way, movement only updates the hover state: the cursor
    // shape, the insertion outline and the readout.
    if (!anyHeld || !d.pressActive) {
        // Hovering.
        d.pointer = p;
        if (tool_ == ToolLine) {
            d.toolMode = 1;
            cursor_ = SurfaceCursor::Pencil;
        } else if (tool_ == ToolSelect) {
            d.toolMode = 1;
            cursor_ = SurfaceCursor::Normal;
            d.statusShowsRect = false;
            // With nothing selected, the work rectangle follows the pointer.
            if (selectedCount_ == 0)
                workRect_ = gdi::Rect{p.x(), p.y(), p.x(), p.y()};
        } else {
            d.toolMode = 0;
            QPoint q = p;
            if (options_.GridAlign)
                q = QPoint(floorToGrid(p.x(), step), floorToGrid(p.y(), step));
            // Insert tools hover a default-sized outline on the grid, and the band tool makes it
            // as wide as the surface.
            QSize size = DefaultObjectSize(step, defaults_.FontSize);
            if (tool_ == ToolBand)
                size.setWidth(SurfaceSize().width());
            // Once the cross cursor shows, the outline keeps its current size and only moves.
            if (cursor_ != SurfaceCursor::Cross)
                d.outline = gdi::Rect{q.x(), q.y(), q.x() + size.width(), q.y() + size.height()};
            else
                d.outline = gdi::Rect{q.x(), q.y(), q.x() + (d.outline.right - d.outline.left),
                                      q.y() + (d.outline.bottom - d.outline.top)};
            d.outlineShown = reportPage;
            d.statusShowsRect = true;
            cursor_ = SurfaceCursor::Cross;
            host_.OverlayChanged();
            host_.StatusChanged();
            return;
        }
        // A single selection gets a sizing cursor over one of its eight grips, tested in the
        // listed order, from 2 pixels before a grip to 3 after it.
        if (tool_ == ToolSelect && selectedCount_ == 1) {
            const TfrView *v = nullptr;
            // The last selected object in list order is the one whose grips are tested.
            for (auto it = page->Objects.rbegin(); it != page->Objects.rend(); ++it)
                if ((*it)->Selected) {
                    v = it->get();
                    break;
                }
            if (v) {
                const std::pair<int, SurfaceCursor> grips[] = {
                    {GripTopLeft, SurfaceCursor::SizeBackslash}, {GripBottomRight, SurfaceCursor::SizeBackslash},
                    {GripTopRight, SurfaceCursor::SizeSlash},    {GripBottomLeft, SurfaceCursor::SizeSlash},
                    {GripTop, SurfaceCursor::SizeVertical},      {GripBottom, SurfaceCursor::SizeVertical},
                    {GripLeft, SurfaceCursor::SizeHorizontal},   {GripRight, SurfaceCursor::SizeHorizontal}};
                for (const auto &[grip, shape] : grips)
                    if (onGrip(p, gripPoint(*v, grip), 2)) {
                        cursor_ = shape;
                        break;
                    }
            }
        } else if (tool_ == ToolSelect && selectedCount_ > 1 && cornerObject_ >= 0) {
            // Several selected objects are sized only from the corner object's bottom-right.
            if (onGrip(p, gripPoint(*page->Objects[cornerObject_], GripBottomRight), 2))
                cursor_ = SurfaceCursor::SizeBackslash;
            // Over a selected object A that is neither a band nor a line, a selected non-band B
            // that ends exactly at A's left edge or starts exactly at its right edge offers a
            // split. The pointer within 2 pixels inside that edge shows the split cursor and
            // records the edge for the drag.
            for (size_t a = 0; a < page->Objects.size(); ++a) {
                const TfrView &A = *page->Objects[a];
                if (!A.Selected || IsBand(&A) || A.ObjectType == gtLine)
                    continue;
                if (!(A.Left <= p.x() && p.x() <= A.Left + A.Width && A.Top <= p.y() && p.y() <= A.Top + A.Height))
                    continue;
                for (size_t b = 0; b < page->Objects.size(); ++b) {
                    const TfrView &B = *page->Objects[b];
                    if (b == a || !B.Selected || IsBand(&B))
                        continue;
                    const int aRight = A.Left + A.Width;
                    if (B.Left + B.Width == A.Left && A.Left <= p.x() && p.x() <= A.Left + 2) {
                        d.split = {A.Left, A.Top, A.Left, A.Top + A.Height, A.Left, int(b), int(a)};
                        cursor_ = SurfaceCursor::Split;
                    } else if (B.Left == aRight && aRight - 2 <= p.x() && p.x() <= aRight) {
                        d.split = {aRight, A.Top, aRight, A.Top + A.Height, aRight, int(a), int(b)};
                        cursor_ = SurfaceCursor::Split;
                    }
                }
            }
        }
        host_.StatusChanged();
        return;
    }

    // Dragging.
    if (d.toolMode != 1 && !d.rectActive)
        return;
    // A rectangle gesture moves only its far corner. Insert tools snap that corner to the grid; a
    // rubber band follows the pointer exactly.
    if (d.rectActive) {
        QPoint q = p;
        if (tool_ != ToolSelect && options_.GridAlign)
            q = QPoint(floorToGrid(p.x(), step), floorToGrid(p.y(), step));
        workRect_.right = q.x();
        workRect_.bottom = q.y();
        d.hasMoved = true;
        d.statusShowsRect = tool_ != ToolSelect;
        host_.OverlayChanged();
        host_.StatusChanged();
        return;
    }

    int dx = p.x() - d.lastPoint.x(), dy = p.y() - d.lastPoint.y();
    if (dx == 0 && dy == 0)
        return;
    if (snapping(options_, modifiers) && step > 0) {
        // Movements below a step add up from the same point until one axis
        // reaches a step; then whole steps are applied.
        if (std::abs(dx) < step && std::abs(dy) < step)
            return;
        // For example, with step 8: a move of 5 waits. The next event totals dx 11 and dy 3, which
        // is applied as 8 and 0, and lastPoint advances by 8, so 3 carries over on each axis.
        dx = dx / step * step;
        dy = dy / step * step;
    }

    if (tool_ == ToolLine) {
        workRect_.right += dx;
        workRect_.bottom += dy;
        d.lastPoint += QPoint(dx, dy);
        d.hasMoved = true;
        host_.OverlayChanged();
        return;
    }
    if (selectedCount_ == 0)
        return;

    const std::vector<TfrView *> selected = SelectedObjects();
    auto regionOf = [&](const std::vector<TfrView *> &views) {
        QRegion r;
        for (TfrView *v : views)
            r += v->GetClipRgn(true);
        return r;
    };
    // The first real movement takes the region the selection covers and opens the undo change,
    // before anything has moved.
    if (d.regionPending) {
        d.regionPending = false;
        d.repaintRegion = regionOf(selected);
        d.repaintAll = false;
        BeginChange(selected);
    }
    d.hasMoved = true;
    const bool designerSizes = (restrictions_ & drDontSizeObj) == 0;
    const bool designerMoves = (restrictions_ & drDontMoveObj) == 0;
    // topmost is the last selected index in list order, which is passed to the host's repaint.
    int topmost = -1;
    for (size_t i = 0; i < page->Objects.size(); ++i)
        if (page->Objects[i]->Selected)
            topmost = static_cast<int>(i);
    QRegion changed;
    bool wholePage = false;

    // Dragging a split only moves the line shown; the two objects change at the release.
    if (cursor_ == SurfaceCursor::Split && frameValid_) {
        d.split.x0 += dx;
        d.split.x1 += dx;
    } else if (cursor_ != SurfaceCursor::Normal && frameValid_) {
        // Group resize.
        changed = regionOf(selected);
        // The frame's right and bottom follow the pointer but never pass its left or its top.
        if (workRect_.right + dx >= workRect_.left)
            workRect_.right += dx;
        if (workRect_.bottom + dy >= workRect_.top)
            workRect_.bottom += dy;
        const int oldW = d.oldFrame.right - d.oldFrame.left, oldH = d.oldFrame.bottom - d.oldFrame.top;
        // A frame with no width or height (lines one above the other) keeps
        // the objects' size on that axis rather than dividing by nothing.
        const double kx = oldW != 0 ? double(workRect_.right - workRect_.left) / oldW : 1.0;
        const double ky = oldH != 0 ? double(workRect_.bottom - workRect_.top) / oldH : 1.0;
        const int fl = d.oldFrame.left, ft = d.oldFrame.top;
        for (size_t i = 0; i < page->Objects.size() && i < d.saved.size(); ++i) {
            TfrView &v = *page->Objects[i];
            // Objects locked against sizing, and all objects when the designer forbids sizing,
            // keep their boxes while the frame still follows the pointer.
            if (!v.Selected || !designerSizes || (v.Restrictions & reports::frrfDontSize))
                continue;
            const ObjectBox &s = d.saved[i];
            // Positions and sizes are scaled from the saved boxes relative to the frame's origin,
            // and the size is corrected so the far edge lands at round(c+w), which keeps
            // neighbours flush. For example, k 1.3 with offset 2 and size 2: c 2.6 rounds to 3 and
            // w to 3, but c+w 5.2 rounds to 5, so the size becomes 2.
            auto scale = [](int pos, int size, int origin, double k, int &outPos, int &outSize) {
                const double c = (pos - origin) * k, w = k * size;
                const int rc = platform::roundToInt(c), rw = platform::roundToInt(w);
                outPos = rc + origin;
                outSize = rw + (platform::roundToInt(c + w) - rc - rw);
            };
            scale(s.Left, s.Width, fl, kx, v.Left, v.Width);
            scale(s.Top, s.Height, ft, ky, v.Top, v.Height);
        }
        changed += regionOf(selected);
    } else if (cursor_ == SurfaceCursor::Normal) {
        // Move; a band dragged alone takes the objects lying inside it along.
        if (d.bandDragPending) {
            d.bandDragPending = false;
            // Only a lone movable band dragged without Alt collects the unselected non-band
            // objects lying wholly inside it, and they join the selection.
            if (selectedCount_ == 1 && !(modifiers & AltModifier) && IsBand(selected.front())
                && !(selected.front()->Restrictions & reports::frrfDontMove)) {
                const TfrView &band = *selected.front();
                std::vector<TfrView *> inside;
                for (auto &o : page->Objects)
                    if (!IsBand(o.get()) && o->Left >= band.Left && o->Top >= band.Top
                        && o->Left + o->Width <= band.Left + band.Width
                        && o->Top + o->Height <= band.Top + band.Height && !o->Selected) {
                        o->Selected = true;
                        ++selectedCount_;
                        inside.push_back(o.get());
                    }
                // They move with it, in its undo step.
                host_.RecordAlsoChanged(inside);
                RecomputeFrame();
            }
        }
        const std::vector<TfrView *> moving = SelectedObjects();
        // topmost is taken again, because the band may have added objects to the selection.
        topmost = -1;
        for (size_t i = 0; i < page->Objects.size(); ++i)
            if (page->Objects[i]->Selected)
                topmost = static_cast<int>(i);
        changed = regionOf(moving);
        for (TfrView *v : moving) {
            // Objects locked against moving stay where they are while the rest move.
            if (!designerMoves || (v->Restrictions & reports::frrfDontMove))
                continue;
            v->Left += dx;
            v->Top += dy;
            wholePage = wholePage || v->ClassName() == QLatin1String("TfrCrossView");
        }
        changed += regionOf(moving);
    } else if (selectedCount_ == 1 && topmost >= 0) {
        // Resize of one object; the first movement fixes the grip.
        TfrView &v = *page->Objects[topmost];
        if (designerSizes && !(v.Restrictions & reports::frrfDontSize)) {
            // The grip comes from the cursor shape and the press point. Of the two grips with that
            // shape, the one within 3 of the press is taken, else the opposite one; the default
            // case covers the horizontal cursor.
            if (d.gripState == NoGrip) {
                const QPoint at = d.pressPoint;
                switch (cursor_) {
                case SurfaceCursor::SizeBackslash:
                    d.gripState = onGrip(at, gripPoint(v, GripTopLeft), 3) ? GripTopLeft : GripBottomRight;
                    break;
                case SurfaceCursor::SizeSlash:
                    d.gripState = onGrip(at, gripPoint(v, GripTopRight), 3) ? GripTopRight : GripBottomLeft;
                    break;
                case SurfaceCursor::SizeVertical:
                    d.gripState = onGrip(at, gripPoint(v, GripTop), 3) ? GripTop : GripBottom;
                    break;
                default:
                    d.gripState = onGrip(at, gripPoint(v, GripLeft), 3) ? GripLeft : GripRight;
                    break;
                }
            }
            changed = v.GetClipRgn(true);
            const int g = d.gripState;
            if (dragsLeft(g)) {
                v.Left += dx;
                v.Width -= dx;
            } else if (dragsRight(g)) {
                v.Width += dx;
            }
            if (dragsTop(g)) {
                v.Top += dy;
                v.Height -= dy;
            } else if (dragsBottom(g)) {
                v.Height += dy;
            }
            // Dragged past the opposite edge: the object turns over and the
            // drag goes on with the opposite grip.
            if (v.Width < 0) {
                // For example, Left 10 and Width 5 dragged by +8 at the left grip give Left 18 and
                // Width -3. That becomes Width 3 at Left 15, now held by the right grip.
                v.Width = -v.Width;
                v.Left -= v.Width;
                d.gripState = flipHorizontally(d.gripState);
            }
            if (v.Height < 0) {
                v.Height = -v.Height;
                v.Top -= v.Height;
                d.gripState = flipVertically(d.gripState);
            }
            changed += v.GetClipRgn(true);
        }
    }

    // The changed area adds up over the whole drag, for the repaint at the release.
    d.repaintRegion += changed;
    d.repaintAll = d.repaintAll || wholePage;
    if (options_.Selection == 1 && !(cursor_ == SurfaceCursor::Split))
        host_.RepaintPage(topmost, wholePage ? QRegion() : changed);
    // While the left button is held, the host scrolls toward the pointer.
    if (leftHeld)
        host_.ScrollTo(p);
    d.lastPoint += QPoint(dx, dy);
    host_.OverlayChanged();
    host_.StatusChanged();
}

void DesignController::MouseRelease(const QPoint &, MouseButton button, unsigned)
{
    Impl &d = *d_;
    TfrPage *page = ShownPage();
    // Only a left release finishes a gesture. A release with no press under way just clears the
    // drag state.
    if (!page || button != MouseButton::Left)
        return;
    if (!d.pressActive) {
        d.hasMoved = false;
        d.gripState = NoGrip;
        return;
    }
    d.pressActive = false;
    const bool reportPage = page->PageType == 0;

    if (d.rectActive && tool_ != ToolSelect && tool_ != ToolLine) {
        // Insertion: a click without a drag inserts at the outline.
        d.toolMode = 1;
        d.rectActive = false;
        gdi::Rect r = workRect_;
        // A click without a drag on a page of type 0 inserts in the hover outline kept in
        // oldFrame. Elsewhere the rectangle has zero size, which InsertObject widens to a default.
        if (reportPage && r.left == r.right && r.top == r.bottom)
            r = d.oldFrame;
        r = normalized(r);
        const int tool = tool_;
        InsertObject(tool, r);
        // The tool stays after a sticky choice or a refused insertion. Otherwise the designer
        // returns to the select tool and tells the host.
        if (stickyTool_ || d.insertRefused) {
            d.outlineShown = false;
        } else {
            ChooseTool(ToolSelect);
            host_.ToolChanged(ToolSelect);
        }
        d.hasMoved = false;
        d.gripState = NoGrip;
        host_.OverlayChanged();
        return;
    }
    if (tool_ == ToolLine) {
        // A line needs a nonzero extent, so a click with the line tool inserts nothing.
        if (workRect_.left != workRect_.right || workRect_.top != workRect_.bottom)
            InsertLine(workRect_);
        d.hasMoved = false;
        host_.OverlayChanged();
        return;
    }
    if (d.rectActive) {
        // The rubber band: objects other than bands that it touches, else
        // whatever it touches.
        d.rectActive = false;
        const gdi::Rect r = normalized(workRect_);
        UnselectAll();
        // touches is closed at both ends, so a rectangle that only meets an object's edge selects
        // it.
        for (auto &o : page->Objects)
            if (!IsBand(o.get()) && touches(*o, r)) {
                o->Selected = true;
                ++selectedCount_;
            }
        if (selectedCount_ == 0)
            for (auto &o : page->Objects)
                if (touches(*o, r)) {
                    o->Selected = true;
                    ++selectedCount_;
                }
        singleSelected_ = nullptr;
        RecomputeFrame();
        d.hasMoved = false;
        host_.SelectionChanged();
        host_.OverlayChanged();
        return;
    }
    // A moved or resized selection is checked by EndChange first. A refused band change was
    // already undone there, so nothing else is committed.
    if (d.hasMoved && !EndChange()) {
        d.hasMoved = false;
        d.gripState = NoGrip;
        return;
    }
    if (d.hasMoved) {
        int topmost = -1;
        for (size_t i = 0; i < page->Objects.size(); ++i)
            if (page->Objects[i]->Selected)
                topmost = static_cast<int>(i);
        if (cursor_ == SurfaceCursor::Split && frameValid_) {
            // The left object widens by delta while the right one moves and narrows by it. Both
            // must keep a positive width and neither may be locked. For example, a left width of
            // 50 and a right object at 100 with width 30, with the edge dragged +10, give 60, and
            // 110 with width 20.
            const int delta = d.split.x0 - d.split.startX;
            const int n = static_cast<int>(page->Objects.size());
            if (d.split.left >= 0 && d.split.left < n && d.split.right >= 0 && d.split.right < n
                && !(restrictions_ & (drDontSizeObj | drDontMoveObj))) {
                TfrView &l = *page->Objects[d.split.left];
                TfrView &r = *page->Objects[d.split.right];
                if (!(l.Restrictions & reports::frrfDontSize)
                    && !(r.Restrictions & (reports::frrfDontSize | reports::frrfDontMove))
                    && l.Width + delta > 0 && r.Width - delta > 0) {
                    QRegion region = l.GetClipRgn(true) + r.GetClipRgn(true);
                    l.Width += delta;
                    r.Left += delta;
                    r.Width -= delta;
                    region += l.GetClipRgn(true) + r.GetClipRgn(true);
                    RecomputeFrame();
                    host_.RepaintPage(topmost, region);
                }
            }
        } else {
            host_.RepaintPage(topmost, d.repaintAll ? QRegion() : d.repaintRegion);
            // A group resize keeps the frame it began with, so that the next
            // one scales from the same saved rectangles.
            const bool groupResize = cursor_ != SurfaceCursor::Normal && frameValid_;
            if (selectedCount_ > 1 && !groupResize)
                RecomputeFrame();
        }
        host_.SetModified(report_.Modified = true);
        host_.SelectionChanged();
    } else {
        host_.SelectionChanged();
    }
    d.hasMoved = false;
    d.gripState = NoGrip;
    host_.OverlayChanged();
}

void DesignController::DoubleClick(const QPoint &p, unsigned modifiers)
{
    (void)p;
    (void)modifiers;
    // With one object selected its editor opens, passing whether Ctrl was down at the press. With
    // none selected, a page of type 1 opens its script and other pages their options. With several
    // selected nothing opens, and the next press is not swallowed.
    Impl &d = *d_;
    TfrPage *page = ShownPage();
    d.pressActive = false;
    if (!page)
        return;
    if (selectedCount_ == 1) {
        d.doubleClickDone = true;
        if (TfrView *v = SelectedObjects().front())
            host_.EditObject(*v, d.ctrlAtPress);
    } else if (selectedCount_ == 0) {
        d.doubleClickDone = true;
        if (page->PageType == 1)
            host_.EditPageScript();
        else
            host_.EditPageOptions();
    }
    host_.OverlayChanged();
}

void DesignController::PointerLeave()
{
    Impl &d = *d_;
    // The field-drag flag is read and cleared in one step, so it is cleared whichever branch
    // follows.
    const bool fieldDrag = std::exchange(d.fieldDragActive, false);
    if (fieldDrag || (!d.pressActive && tool_ != ToolSelect && tool_ != ToolLine)) {
        d.outlineShown = false;
        workRect_.left -= 10000;
        workRect_.right -= 10000;
        workRect_.top -= 10000;
        workRect_.bottom -= 10000;
        host_.OverlayChanged();
    }
}

void DesignController::KeyPress(int qtKey, unsigned modifiers)
{
    (void)modifiers;
    // Escape cancels a gesture only while a tool other than select is chosen, and returns to the
    // select tool; other keys are ignored here.
    if (qtKey == Qt::Key_Escape && tool_ != ToolSelect) {
        d_->rectActive = false;
        d_->pressActive = false;
        ChooseTool(ToolSelect);
        host_.ToolChanged(ToolSelect);
    }
}

bool DesignController::FieldDragOver(const QPoint &p)
{
    Impl &d = *d_;
    TfrPage *page = ShownPage();
    // Only pages of type 0 accept a field, and only while creation is allowed. The result tells
    // the caller whether the drag is accepted.
    if (!page || page->PageType != 0 || (restrictions_ & drDontCreateObj))
        return false;
    const QSize size = DefaultObjectSize(options_.GridSize, defaults_.FontSize);
    QPoint q = p;
    // The first call of a drag places the outline at the raw point, and later calls snap it to the
    // grid. The outline starts 4 up and to the left of the point.
    if (d.fieldDragActive && options_.GridAlign)
        q = QPoint(floorToGrid(p.x(), options_.GridSize), floorToGrid(p.y(), options_.GridSize));
    d.fieldDragActive = true;
    d.outline = gdi::Rect{q.x() - 4, q.y() - 4, q.x() - 4 + size.width(), q.y() - 4 + size.height()};
    d.outlineShown = true;
    host_.OverlayChanged();
    return true;
}

TfrView *DesignController::FieldDrop(const QString &field)
{
    Impl &d = *d_;
    // A drop without an accepted drag-over before it makes nothing.
    if (!d.fieldDragActive)
        return nullptr;
    // The text tool inserts in the outline, as a click would; the editor
    // stays shut while a field is dragged.
    ChooseTool(ToolText);
    TfrView *view = InsertObject(ToolText, d.outline);
    d.fieldDragActive = false;
    ChooseTool(ToolSelect);
    host_.ToolChanged(ToolSelect);
    if (view) {
        // The text is the field's name in brackets; for example, Price gives [Price].
        view->Memo = QStringList{QLatin1Char('[') + field + QLatin1Char(']')};
        host_.RepaintPage(10000, view->GetClipRgn(true));
        // The inspector and the status bar showed the object before it had
        // its text.
        host_.SelectionChanged();
        host_.OverlayChanged();
    }
    return view;
}

// ---------------------------------------------------------------------------
// Insertion

namespace {

// Names a new object under the report it goes into, whatever report the
// engine took as current before.
void nameObject(TfrReport &report, TfrView &view)
{
    reports::BuildState &state = report.Library().State;
    reports::Report *previous = std::exchange(state.CurrentReport, &report);
    view.CreateUniqueName();
    state.CurrentReport = previous;
}

} // namespace

TfrView *DesignController::InsertObject(int tool, const gdi::Rect &rect)
{
    TfrPage *page = ShownPage();
    // The select and line tools insert nothing here; lines go through InsertLine.
    if (!page || (restrictions_ & drDontCreateObj) || tool == ToolSelect || tool == ToolLine)
        return nullptr;
    reports::ReportLibrary &lib = report_.Library();
    // insertRefused is reset on each call, so only the latest refusal keeps the tool chosen.
    d_->insertRefused = false;
    std::unique_ptr<TfrView> made;
    int bandType = -1;
    if (tool == ToolBand) {
        BandTypeChoice choice;
        choice.SubreportPage = IsSubreportPage(report_, pageIndex_);
        choice.Enabled = EnabledBandTypes(*page, choice.SubreportPage);
        const std::optional<int> chosen = host_.ChooseBandType(choice);
        // A cancelled choice, or a type outside 0 to 21, inserts nothing.
        if (!chosen || *chosen < 0 || *chosen >= 22)
            return nullptr;
        bandType = *chosen;
        made = reports::CreateViewOfType(gtBand, QString(), report_.Library());
        auto *band = static_cast<TfrBandView *>(made.get());
        band->SetBandType(bandType);
        band->BaseName = BandBaseName(lib.BandNames, bandType);
    } else if (tool == ToolSubReport) {
        made = reports::CreateViewOfType(gtSubReport, QString(), report_.Library());
    } else if (tool == ToolText || tool == ToolPicture) {
        made = reports::CreateViewOfType(tool, QString(), report_.Library());
    } else if (tool >= ToolAddIn) {
        // Add-in tools are numbered from ToolAddIn in the order of the library's add-ins, and an
        // index past their end inserts nothing.
        const int index = tool - ToolAddIn;
        if (index >= static_cast<int>(lib.AddIns.size()))
            return nullptr;
        const QString className = lib.AddIns[index].ClassName;
        made = reports::CreateViewOfType(gtAddIn, className, report_.Library());
        if (!made)
            return nullptr;
        // A made object with flag 0x2000 is refused when the page already holds one of the same
        // class with that flag. The error names the class, and the new object is dropped without
        // being added.
        if (made->Flags & 0x2000)
            for (auto &o : page->Objects)
                if (o->ClassName() == made->ClassName() && (o->Flags & 0x2000)) {
                    host_.ShowError(reports::GetResourceText(55206),
                                    reports::GetResourceText(55442).replace(QLatin1String("%s"), className));
                    d_->insertRefused = true;
                    return nullptr;
                }
    }
    if (!made)
        return nullptr;

    TfrView *view = page->Add(std::move(made));
    if (tool == ToolSubReport) {
        // A subreport points at the page about to be appended, whose index is the current page
        // count. The shown page is fetched again after the page is added.
        static_cast<TfrSubReportView *>(view)->PageIndex = static_cast<int>(report_.Pages.size());
        reports::AddTemplatePage(report_);
        page = ShownPage();
    }
    nameObject(report_, *view);
    if (tool == ToolSubReport)
        host_.PagesChanged();

    gdi::Rect r = rect;
    // A rectangle without width or height gets a default size: the text default for text, the
    // object's own size on a page of type 1, and 36 by 36 otherwise.
    if (r.right == r.left || r.bottom == r.top) {
        QSize size(36, 36);
        if (tool == ToolText)
            size = DefaultObjectSize(options_.GridSize, defaults_.FontSize);
        else if (page->PageType == 1)
            size = QSize(view->Width, view->Height);
        r.right = r.left + size.width();
        r.bottom = r.top + size.height();
    }
    UnselectAll();
    view->Left = r.left;
    view->Top = r.top;
    // The rectangle sets the size only for an object made with no size; an object that came with a
    // size keeps it.
    if (view->Width == 0 && view->Height == 0) {
        view->Width = r.right - r.left;
        view->Height = r.bottom - r.top;
    }
    if (bandType >= 0 && IsCrossBandType(bandType) && view->Width > SurfaceSize().width() - 10)
        view->Width = 40;
    // An object put on a band's title tab (a field dropped on it, a click of
    // a tool there) goes into that band: above the band it belonged to none
    // and printed on every sheet.
    if (bandType < 0 && page->PageType == 0 && lib.ShowBandTitles) {
        // A top counts as inside a band from the band's top through its bottom, inclusive.
        const auto inBand = [&](const TfrView *o) {
            return reports::IsRowBand(o) && view->Top >= o->Top && view->Top <= o->Top + std::max(o->Height, 0);
        };
        if (std::none_of(page->Objects.begin(), page->Objects.end(), [&](const auto &o) { return inBand(o.get()); }))
            for (const auto &o : page->Objects)
                if (reports::IsRowBand(o.get())) {
                    const gdi::Rect tab = static_cast<const TfrBandView *>(o.get())->TitleRect();
                    // Only when the top lies in no band does a band's title tab that contains the
                    // object's top-left move the object to that band's top.
                    if (view->Top >= tab.top && view->Top < tab.bottom && view->Left >= tab.left && view->Left < tab.right) {
                        view->Top = o->Top;
                        break;
                    }
                }
    }
    // A band drawn over another would take the objects of the one below.
    if (bandType >= 0 && reports::IsRowBand(view) && page->PageType == 0)
        for (const auto &o : page->Objects)
            if (o.get() != view && reports::IsRowBand(o.get()) && view->Top < o->Top + std::max(o->Height, 0)
                && o->Top < view->Top + view->Height) {
                // The overlap is strict, so a new band that only touches another at an edge is
                // allowed.
                reports::BandRefusal refusal;
                refusal.reason = reports::BandRefusal::OntoBand;
                refusal.band = static_cast<const TfrBandView *>(view);
                refusal.other = static_cast<const TfrBandView *>(o.get());
                const QString why = BandRefusalText(refusal, options_.Units);
                // The refused band is erased from the page before the error shows, and
                // insertRefused keeps the tool chosen.
                page->Objects.erase(std::find_if(page->Objects.begin(), page->Objects.end(),
                                                 [view](const auto &p) { return p.get() == view; }));
                d_->insertRefused = true;
                host_.ShowError(reports::GetResourceText(55206), why);
                return nullptr;
            }
    // Add-in objects keep their own frame width, while every object takes the default frame and
    // fill colours.
    if (tool < ToolAddIn)
        view->FrameWidth = defaults_.FrameWidth;
    view->FrameColor = defaults_.FrameColor;
    view->FillColor = defaults_.FillColor;
    view->Selected = true;
    // Only text objects take the default frame lines, font and alignment.
    if (tool == ToolText)
        if (auto *memo = dynamic_cast<TfrMemoView *>(view)) {
            memo->FrameTyp = defaults_.FrameLines;
            memo->Font.Name = defaults_.FontName;
            memo->Font.Size = defaults_.FontSize;
            memo->Font.Color = defaults_.FontColor;
            memo->Font.Style = defaults_.FontStyle;
            memo->Font.Charset = defaults_.Charset;
            memo->Alignment = defaults_.Alignment;
        }
    selectedCount_ = 1;
    singleSelected_ = view;
    // Band order is restored only when a band was inserted, and the whole page is then repainted.
    if (bandType >= 0)
        RestoreBandOrder(*page);
    RecomputeFrame();
    // The new object's index is found after any reordering, for the host's repaint.
    int index = 0;
    for (size_t i = 0; i < page->Objects.size(); ++i)
        if (page->Objects[i].get() == view)
            index = static_cast<int>(i);
    host_.RepaintPage(bandType >= 0 ? 10000 : index, view->GetClipRgn(true));
    host_.SelectionChanged();
    host_.RecordInsertion({view});
    host_.SetModified(report_.Modified = true);
    host_.OverlayChanged();
    // The editor opens after an insertion only when the option is on, no field drag is under way,
    // and the object is not a control.
    if (options_.EditAfterInsert && !d_->fieldDragActive && !dynamic_cast<TfrControl *>(view))
        host_.EditObject(*view, false);
    return view;
}

// A rectangle of zero extent inserts nothing. NormalizeLine turns the dragged rectangle into the
// line's box, and the line takes the default line width as its frame width.
TfrView *DesignController::InsertLine(const gdi::Rect &r)
{
    TfrPage *page = ShownPage();
    if (!page || (restrictions_ & drDontCreateObj) || (r.left == r.right && r.top == r.bottom))
        return nullptr;
    TfrView *view = page->Add(reports::CreateViewOfType(gtLine, QString(), report_.Library()));
    nameObject(report_, *view);
    const ObjectBox box = NormalizeLine(r);
    UnselectAll();
    view->Left = box.Left;
    view->Top = box.Top;
    view->Width = box.Width;
    view->Height = box.Height;
    view->Selected = true;
    view->FrameWidth = defaults_.LineWidth;
    view->FrameColor = defaults_.FrameColor;
    selectedCount_ = 1;
    singleSelected_ = view;
    RecomputeFrame();
    // The new line is the last object in the list, so its index is the count minus one.
    host_.RepaintPage(static_cast<int>(page->Objects.size()) - 1, view->GetClipRgn(true));
    host_.SelectionChanged();
    host_.RecordInsertion({view});
    host_.SetModified(report_.Modified = true);
    host_.OverlayChanged();
    return view;
}

std::vector<TfrView *> DesignController::InsertFieldBlock(const FieldBlockRequest &request)
{
    // Builds one text per field, or with headers a label and a data text per field. They are laid
    // out across the page (Horizontal) or down it from the top-left margin. A block too wide for
    // the margins is then squeezed into them, and bands are optionally added. Everything made is
    // selected and recorded as one insertion.
    std::vector<TfrView *> made;
    TfrPage *page = ShownPage();
    if (!page || page->PageType != 0 || request.Fields.empty() || (restrictions_ & drDontCreateObj)
        || !request.TextWidth)
        return made;
    // A zero or negative grid counts as 1, so the width rounding below never divides by zero.
    const int step = options_.GridSize > 0 ? options_.GridSize : 1;
    const QSize size = DefaultObjectSize(options_.GridSize, defaults_.FontSize);
    const int lm = page->LeftMargin(), tm = page->TopMargin();
    // Data widths are measured in widths of "=", in the same font choice as the header texts.
    const int equalsWidth = request.TextWidth(QStringLiteral("="), request.Headers);
    int x = lm, y = tm;
    UnselectAll();
    std::vector<TfrView *> headers, data;
    auto newText = [&](int left, int top, bool bold) {
        auto *memo = static_cast<TfrMemoView *>(page->Add(reports::CreateViewOfType(gtMemo, QString(), report_.Library())));
        nameObject(report_, *memo);
        memo->SetBounds(left, top, size.width(), size.height());
        memo->Font.Name = defaults_.FontName;
        memo->Font.Size = defaults_.FontSize;
        if (bold)
            memo->Font.Style |= 2;
        memo->Selected = true;
        made.push_back(memo);
        return memo;
    };
    for (const FieldBlockField &f : request.Fields) {
        // A display width of 0, or of 256 and over, counts as 6 characters.
        const int w = f.DisplayWidth == 0 || f.DisplayWidth >= 256 ? 6 : f.DisplayWidth;
        // For example, data set Orders and field Price give [Orders."Price"].
        const QString dataText = QLatin1Char('[') + request.DataSet + QStringLiteral(".\"") + f.Field
                                 + QStringLiteral("\"]");
        TfrMemoView *first = newText(x, y, request.Headers);
        int width;
        if (request.Headers) {
            first->Memo = QStringList{f.Label};
            width = request.TextWidth(f.Label + QStringLiteral("   "), true);
        } else {
            first->Memo = QStringList{dataText};
            width = w * equalsWidth;
        }
        // Widths round down to the grid; for example, 53 with step 8 gives 48.
        const int headerWidth = width / step * step;
        first->Width = headerWidth;
        (request.Headers ? headers : data).push_back(first);
        TfrView *last = first;
        if (request.Headers) {
            // Across the page, the data text goes 72 below its label; down the page, it sits two
            // steps to the right of the label.
            const QPoint at = request.Horizontal ? QPoint(x, y + 72) : QPoint(x + 2 * step + headerWidth, y);
            TfrMemoView *second = newText(at.x(), at.y(), false);
            second->Memo = QStringList{dataText};
            second->Width = w * equalsWidth / step * step;
            data.push_back(second);
            last = second;
        }
        // The next field starts one step past the last text's right edge when going across, or
        // past its bottom when going down.
        if (request.Horizontal)
            x += step + last->Width;
        else
            y += step + last->Height;
    }

    // Across the page: a block wider than the margins is squeezed into them.
    const int a = page->RightMargin() - lm;
    const int right = data.back()->Left + data.back()->Width;
    // For example, with a of 600 and a block right of 720, k is 1.2. A data text at lm+120 with
    // width 96 then moves to lm+100 with width 80, and its header moves the same way and is no
    // wider than its data.
    if (request.Horizontal && a > 0 && right > a) {
        const double k = double(right) / a;
        for (size_t i = 0; i < data.size(); ++i) {
            TfrView *d = data[i];
            d->Left = platform::roundToInt((d->Left - lm) / k) + lm;
            d->Width = platform::roundToInt(d->Width / k);
            if (i < headers.size()) {
                TfrView *h = headers[i];
                h->Left = platform::roundToInt((h->Left - lm) / k) + lm;
                h->Width = std::min(h->Width, d->Width);
            }
        }
    }

    if (request.Bands) {
        // Bands are as tall as the block, from the top margin to the bottom of the last header, or
        // of the last data text when there are no headers.
        const TfrView *l = request.Headers ? headers.back() : data.back();
        const int height = l->Top + l->Height - tm;
        auto newBand = [&](int type, int top) {
            auto band = reports::CreateViewOfType(gtBand, QString(), report_.Library());
            auto *b = static_cast<TfrBandView *>(band.get());
            b->SetBandType(type);
            b->Top = top;
            b->Height = height;
            b->Width = SurfaceSize().width();
            b->Selected = true;
            if (type == reports::btMasterData)
                b->DisplayFormatText = request.DataSource;
            TfrView *added = page->Add(std::move(band));
            nameObject(report_, *added);
            made.push_back(added);
        };
        // Headers across the page get a page header band at the top margin, unless the page has
        // one already, and a master data band 72 below it. Otherwise there is one master data band
        // at the top margin. The master data band carries DataSource.
        if (request.Headers && request.Horizontal) {
            bool hasPageHeader = false;
            for (auto &o : page->Objects)
                if (auto *b = AsBand(o.get()); b && b->GetBandType() == reports::btPageHeader)
                    hasPageHeader = true;
            if (!hasPageHeader)
                newBand(reports::btPageHeader, tm);
            newBand(reports::btMasterData, tm + 72);
        } else {
            newBand(reports::btMasterData, tm);
        }
        RestoreBandOrder(*page);
    }
    // Everything made, texts and bands alike, ends up selected.
    selectedCount_ = static_cast<int>(made.size());
    singleSelected_ = selectedCount_ == 1 ? made.front() : nullptr;
    RecomputeFrame();
    host_.RepaintPage(10000, QRegion());
    host_.SelectionChanged();
    host_.RecordInsertion(made);
    host_.SetModified(report_.Modified = true);
    host_.OverlayChanged();
    return made;
}

// ---------------------------------------------------------------------------
// Status readout

StatusReadout DesignController::Status() const
{
    StatusReadout s;
    const Impl &d = *d_;
    TfrPage *page = ShownPage();
    // SelectionPicture is on whenever something is selected or an insert tool is chosen.
    s.SelectionPicture = selectedCount_ > 0 || (tool_ != ToolSelect && tool_ != ToolLine);
    // While an insert tool shows its rectangle, the readout gives the rectangle being drawn, or
    // else the hover outline.
    if (d.statusShowsRect && tool_ != ToolSelect && tool_ != ToolLine) {
        const gdi::Rect r = d.rectActive ? normalized(workRect_) : d.outline;
        s.HasPosition = s.HasSize = true;
        s.X = r.left;
        s.Y = r.top;
        s.Width = r.right - r.left;
        s.Height = r.bottom - r.top;
        return s;
    }
    const std::vector<TfrView *> selected = SelectedObjects();
    if (selected.size() == 1) {
        const TfrView &v = *selected.front();
        s.HasPosition = s.HasSize = true;
        s.X = v.Left;
        s.Y = v.Top;
        s.Width = v.Width;
        s.Height = v.Height;
        // A picture's scale is its box size as a whole percentage of the image size; for example,
        // width 150 for a 100-wide image gives 150.
        if (auto *pic = dynamic_cast<const TfrPictureView *>(&v)) {
            const QSize size = pic->Picture.isEmpty() ? QSize()
                                                      : QSize(pic->Picture.width(), pic->Picture.height());
            if (size.width() > 0 && size.height() > 0) {
                s.HasScale = true;
                s.ScaleX = v.Width * 100 / size.width();
                s.ScaleY = v.Height * 100 / size.height();
            }
        }
        // The object text is the name, followed by the band's type name for a band or by the first
        // line of text for other objects.
        s.ObjectText = v.Name + QStringLiteral(": ");
        if (auto *band = dynamic_cast<const TfrBandView *>(&v))
            s.ObjectText += report_.Library().BandNames.value(band->GetBandType());
        else if (!v.Memo.isEmpty())
            s.ObjectText += v.Memo.front();
        return s;
    }
    if (selected.size() > 1) {
        // For several objects, the position is the least Left and Top. The scale is the frame's
        // current size against its size when taken, and 0 on an axis of zero extent; for example,
        // a frame 200 wide grown to 250 gives 125.
        s.HasPosition = s.HasScale = true;
        s.X = 10000;
        s.Y = 10000;
        for (const TfrView *v : selected) {
            s.X = std::min(s.X, v->Left);
            s.Y = std::min(s.Y, v->Top);
        }
        const int ow = d.oldFrame.right - d.oldFrame.left, oh = d.oldFrame.bottom - d.oldFrame.top;
        s.ScaleX = ow != 0 ? platform::roundToInt(100.0 * (workRect_.right - workRect_.left) / ow) : 0;
        s.ScaleY = oh != 0 ? platform::roundToInt(100.0 * (workRect_.bottom - workRect_.top) / oh) : 0;
        return s;
    }
    // With nothing selected, the select and line tools show the last hover point.
    if (page && (tool_ == ToolSelect || tool_ == ToolLine)) {
        s.HasPosition = true;
        s.X = d.pointer.x();
        s.Y = d.pointer.y();
    }
    return s;
}

} // namespace reportdesigner
