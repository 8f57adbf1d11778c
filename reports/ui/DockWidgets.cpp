/*
 * A docking toolbar system built on plain widgets. TfrDock panels lie along a form's edges,
 * TfrToolBar rows lie inside them behind a TfrDragBox grip, and a toolbar can float in its own
 * frameless TfrFloatWindow. The geometry work (rows, control arrangement, drop targets, saved
 * placements) is done by docking:: functions on plain structs. The widgets copy their geometry
 * into those structs, call the function, and write the results back by index. Dragging passes back
 * and forth: a drag in a dock can float the bar, and a float window's drag can dock it again
 * through TryDock, which restarts the drag in the dock.
 */
#include "reports/ui/DockWidgets.h"

#include "platform/ui/FormClass.h"
#include "reports/ui/SpeedButton.h"

#include <QChildEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <qdrawutil.h>

#include <algorithm>

namespace reports {

using docking::Align;
using docking::DockSide;

namespace {

// Alignment is kept as a dynamic Qt property, so any child widget can carry one. A widget without
// the property reads as Align::None.
constexpr char kAlignProperty[] = "frAlign";
// The grip's side in pixels. It is also the width taken off a toolbar when its float window is
// sized.
constexpr int kGripSize = 11;

// The widgets a panel lays out: its child widgets that are no windows.
std::vector<QWidget *> childControls(const QWidget *parent)
{
    // Only direct children count, in creation order. That order is the index by which docking::
    // results are written back, so children must not change between taking a snapshot and writing
    // it back.
    std::vector<QWidget *> out;
    for (QObject *o : parent->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            out.push_back(w);
    return out;
}

std::vector<TfrDock *> docksOf(const QWidget *form)
{
    // The docks are in the form's child order. TryDock's chosen dock index points into this
    // vector.
    std::vector<TfrDock *> out;
    for (QWidget *w : childControls(form))
        if (auto *dock = dynamic_cast<TfrDock *>(w))
            out.push_back(dock);
    return out;
}

// The owner's dock of that name. The widgets declare no meta-object of their
// own, so a dock is told by its C++ type, not by qobject_cast.
TfrDock *findDock(const QWidget *owner, const QString &name)
{
    // A null owner or an empty name finds nothing. The search covers all descendants with that
    // object name, passes over any that are not docks, and returns the first dock.
    if (!owner || name.isEmpty())
        return nullptr;
    for (QWidget *w : owner->findChildren<QWidget *>(name))
        if (auto *dock = dynamic_cast<TfrDock *>(w))
            return dock;
    return nullptr;
}

// Every panel here paints its whole rectangle in the palette's button colour, over whatever lay
// beneath.
void fillFace(QWidget *w, QPainter &painter) { painter.fillRect(w->rect(), w->palette().color(QPalette::Button)); }

} // namespace

docking::Align controlAlign(const QWidget *control)
{
    const QVariant v = control->property(kAlignProperty);
    // The property is stored as an int and cast back. A missing property means None.
    return v.isValid() ? static_cast<Align>(v.toInt()) : Align::None;
}

void setControlAlign(QWidget *control, docking::Align align)
{
    control->setProperty(kAlignProperty, static_cast<int>(align));
}

// ---------------------------------------------------------------- docks

TfrDock::TfrDock(QWidget *form, docking::DockSide side) : QWidget(form), side_(side)
{
    // A new dock is one pixel deep and as long as the form. alignDocks uses that depth, so an
    // empty dock still takes one pixel of its edge.
    if (Horizontal())
        resize(form ? form->width() : 1, 1);
    else
        resize(1, form ? form->height() : 1);
    if (form) {
        // The dock keeps to its edge of the form as the form is resized.
        form->installEventFilter(this);
        alignDocks(form);
    }
}

docking::Dock TfrDock::Geometry() const
{
    // A snapshot in the form's coordinates: side, bounds, row size, and each child's geometry with
    // its shown flag, in childControls order.
    docking::Dock dock;
    dock.side = side_;
    dock.bounds = geometry();
    dock.rowSize = RowSize;
    for (QWidget *w : childControls(this))
        dock.bars.push_back({w->geometry(), !w->isHidden()});
    return dock;
}

void TfrDock::AdjustBounds()
{
    // docking::AdjustBounds recomputes the bars and the dock's bounds. The bars are moved by
    // position in the same list, then the dock resized. Finally the form's docks are realigned,
    // since this dock's depth may have changed.
    docking::Dock dock = Geometry();
    docking::AdjustBounds(dock);
    const std::vector<QWidget *> bars = childControls(this);
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i]->move(dock.bars[i].bounds.topLeft());
    setGeometry(dock.bounds);
    if (parentWidget())
        alignDocks(parentWidget());
}

void TfrDock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    fillFace(this, painter);
}

bool TfrDock::eventFilter(QObject *watched, QEvent *event)
{
    // Only the parent form's resizes matter here. All other events pass on unchanged.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        alignDocks(parentWidget());
    return QWidget::eventFilter(watched, event);
}

QRect alignDocks(QWidget *form)
{
    // Example: a 800 x 600 form with a top dock 26 deep and a left dock 30 wide. The top dock gets
    // (0,0,800,26), the left dock (0,26,30,574), and the room returned is (30,26,770,574). Hidden
    // docks take nothing, and two docks on one side stack in creation order.
    QRect room = form->rect();
    const std::vector<TfrDock *> docks = docksOf(form);
    // Top and bottom docks first, across the whole width; the side docks in
    // what they leave.
    for (bool horizontal : {true, false}) {
        for (TfrDock *dock : docks) {
            if (dock->isHidden() || dock->Horizontal() != horizontal)
                continue;
            const int depth = horizontal ? dock->height() : dock->width();
            switch (dock->Side()) {
            case DockSide::Top:
                dock->setGeometry(room.left(), room.top(), room.width(), depth);
                room.setTop(room.top() + depth);
                break;
            case DockSide::Bottom:
                dock->setGeometry(room.left(), room.top() + room.height() - depth, room.width(), depth);
                room.setHeight(room.height() - depth);
                break;
            case DockSide::Left:
                dock->setGeometry(room.left(), room.top(), depth, room.height());
                room.setLeft(room.left() + depth);
                break;
            case DockSide::Right:
                dock->setGeometry(room.left() + room.width() - depth, room.top(), depth, room.height());
                room.setWidth(room.width() - depth);
                break;
            }
        }
    }
    return room;
}

// ---------------------------------------------------------------- grip, panel

TfrDragBox::TfrDragBox(TfrToolBar *bar) : QWidget(bar)
{
    // The grip is a child widget like the bar's controls, so it is laid out with them by its
    // alignment.
    setObjectName(QStringLiteral("DragBox"));
    resize(kGripSize, kGripSize);
    // Left is only the starting alignment. The toolbar's resizeEvent sets it to Top when the
    // toolbar is vertical.
    setControlAlign(this, Align::Left);
    // Presses fall through to the toolbar, which does the dragging.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TfrDragBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    fillFace(this, painter);
    // Two raised bars, 3 pixels wide, along the toolbar's leading edge.
    const bool across = controlAlign(this) == Align::Left || controlAlign(this) == Align::Right;
    // For a grip aligned Left or Right, the bars are vertical strips at x 2 and 5, inset 2 pixels
    // top and bottom. Otherwise they are horizontal strips at y 2 and 5.
    for (int at : {2, 5}) {
        const QRect bar = across ? QRect(at, 2, 3, height() - 4) : QRect(2, at, width() - 4, 3);
        qDrawShadePanel(&painter, bar, palette(), false, 1);
    }
}

// A plain 8 x 8 panel that only paints its face. alignChildren lines it up like a button.
TfrTBPanel::TfrTBPanel(QWidget *parent) : QWidget(parent) { resize(8, 8); }

void TfrTBPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    fillFace(this, painter);
}

// ---------------------------------------------------------------- toolbar

TfrToolBar::TfrToolBar(QWidget *parent) : QWidget(parent)
{
    // The default size is 100 x 26. owner_ is the dock's form only when the bar is created inside
    // a dock. The grip is made here as the bar's first child widget.
    resize(100, 26);
    if (auto *dock = dynamic_cast<TfrDock *>(parent))
        owner_ = dock->parentWidget();
    dragBox_ = new TfrDragBox(this);
}

TfrToolBar::~TfrToolBar()
{
    // A floating toolbar takes its window with it.
    if (TfrFloatWindow *window = floatWindow_) {
        floatWindow_ = nullptr;
        window->bar_ = nullptr;
        window->hide();
        window->deleteLater();
    }
}

// Null while floating, and also when the parent is not a dock.
TfrDock *TfrToolBar::Dock() const { return floating_ ? nullptr : dynamic_cast<TfrDock *>(parentWidget()); }

bool TfrToolBar::Vertical() const
{
    // A bar outside a dock, floating included, counts as horizontal.
    const TfrDock *dock = Dock();
    return dock && !dock->Horizontal();
}

std::vector<QWidget *> TfrToolBar::controls() const
{
    // Children beyond docking::MaxBarControls are dropped from the list and never laid out.
    std::vector<QWidget *> all = childControls(this);
    if (all.size() > static_cast<size_t>(docking::MaxBarControls))
        all.resize(docking::MaxBarControls);
    return all;
}

void TfrToolBar::alignChildren()
{
    // Moving children fires their Resize events into eventFilter, which calls back here. The flag
    // stops that recursion.
    if (aligning_)
        return;
    aligning_ = true;
    const std::vector<QWidget *> list = controls();
    std::vector<docking::BarControl> bars;
    int end = 0;
    for (QWidget *w : list)
        end = std::max(end, Vertical() ? w->y() + w->height() : w->x() + w->width());
    for (size_t i = 0; i < list.size(); ++i) {
        QWidget *w = list[i];
        // Buttons, separators and panels placed into the toolbar line up
        // after its controls, along its direction.
        if (controlAlign(w) == Align::None && (dynamic_cast<TfrSpeedButton *>(w) ||
                                               dynamic_cast<TfrTBSeparator *>(w) || dynamic_cast<TfrTBPanel *>(w))) {
            setControlAlign(w, Vertical() ? Align::Top : Align::Left);
            // A new control goes one pixel past end, and end then grows by its length. In a
            // horizontal bar with end 40, a 23-wide button moves to x 41 and end becomes 64.
            w->move(Vertical() ? QPoint(w->x(), ++end) : QPoint(++end, w->y()));
            end += Vertical() ? w->height() : w->width();
        }
        // The id is the control's index in list, so the results can be mapped back after
        // AlignControls.
        bars.push_back({w->geometry(), controlAlign(w), !w->isHidden(), static_cast<int>(i)});
    }
    // The area is inset by one pixel on each side to stay inside the bar's one-pixel docked frame.
    docking::AlignControls(bars, rect().adjusted(1, 1, -1, -1));
    // Hidden controls and controls aligned None keep their own geometry.
    for (const docking::BarControl &c : bars)
        if (c.visible && c.align != Align::None)
            list[static_cast<size_t>(c.id)]->setGeometry(c.bounds);
    aligning_ = false;
}

void TfrToolBar::ArrangeControls()
{
    const std::vector<QWidget *> list = controls();
    std::vector<docking::BarControl> bars;
    for (size_t i = 0; i < list.size(); ++i)
        bars.push_back({list[i]->geometry(), controlAlign(list[i]), !list[i]->isHidden(), static_cast<int>(i)});
    const bool vertical = Vertical();
    // ArrangeControls may change each control's alignment as well as its bounds, for instance when
    // the bar turns vertical.
    docking::ArrangeControls(bars, size(), vertical);
    // The flag is held while the results are written, so eventFilter does not rerun alignChildren
    // over half-written geometry.
    aligning_ = true;
    for (const docking::BarControl &c : bars) {
        QWidget *w = list[static_cast<size_t>(c.id)];
        setControlAlign(w, c.align);
        w->setGeometry(c.bounds);
    }
    aligning_ = false;
    // The toolbar lies along its direction; its length is AdjustBounds' work.
    QSize s = size();
    if ((!vertical && s.width() < s.height()) || (vertical && s.height() < s.width()))
        s.transpose();
    resize(s);
    alignChildren();
}

void TfrToolBar::AdjustBounds()
{
    std::vector<docking::BarControl> bars;
    for (QWidget *w : controls())
        bars.push_back({w->geometry(), controlAlign(w), !w->isHidden()});
    // Only the length along the bar's direction is computed. The depth across the bar stays as it
    // is.
    const int length = docking::BarLength(bars, Vertical());
    resize(Vertical() ? QSize(width(), length) : QSize(length, height()));
    alignChildren();
    // The dock recounts its rows after the bar's length changes.
    if (TfrDock *dock = Dock())
        dock->AdjustBounds();
}

bool TfrToolBar::GetBarVisible() const
{
    // A floating bar stays shown inside its window, so its visibility is the window's.
    if (floating_ && floatWindow_)
        return !floatWindow_->isHidden();
    return !isHidden();
}

void TfrToolBar::setShown(bool visible)
{
    if (floating_ && floatWindow_) {
        // While floating, the bar itself is kept shown and the window carries the visibility, so
        // the bar reappears together with its window.
        show();
        floatWindow_->setVisible(visible);
    } else {
        setVisible(visible);
    }
}

void TfrToolBar::SetBarVisible(bool visible)
{
    setShown(visible);
    // A floating bar holds no row, so there is nothing to relayout.
    if (floating_)
        return;
    // A shown toolbar takes its row again, a hidden one gives it up.
    if (TfrDock *dock = Dock())
        dock->AdjustBounds();
}

void TfrToolBar::AddToDock(TfrDock *dock)
{
    // The far edge for the toolbar as it will lie in that dock.
    QSize turned = size();
    // For example, a 100 x 26 bar headed for a vertical dock is measured as 26 x 100.
    if (dock->Horizontal() != (turned.width() >= turned.height()))
        turned.transpose();
    const QPoint at = docking::AddToDockPosition(dock->Geometry(), turned);
    DockTo(dock, at.x(), at.y());
}

void TfrToolBar::DockTo(TfrDock *dock, int x, int y)
{
    // Hidden while it is reparented. Any float window is let go just as in the destructor.
    hide();
    if (TfrFloatWindow *window = floatWindow_) {
        floatWindow_ = nullptr;
        window->bar_ = nullptr;
        window->hide();
        window->deleteLater();
    }
    TfrDock *previous = dynamic_cast<TfrDock *>(parentWidget());
    setParent(dock);
    floating_ = false;
    owner_ = dock->parentWidget();
    // The old dock is laid out again without this bar. When the old and new docks are the same,
    // the last line below covers it.
    if (previous && previous != dock)
        previous->AdjustBounds();
    // The grip, hidden while the bar floated, comes back.
    dragBox_->show();
    // The controls are arranged for the new dock's direction before the bar is placed and the dock
    // counts its rows.
    ArrangeControls();
    move(x, y);
    show();
    dock->AdjustBounds();
}

void TfrToolBar::MakeFloat(int x, int y)
{
    floating_ = true;
    // A bar that is already floating only moves its window.
    if (floatWindow_) {
        floatWindow_->move(x, y);
        return;
    }
    TfrDock *previous = dynamic_cast<TfrDock *>(parentWidget());
    if (previous)
        owner_ = previous->parentWidget();
    const bool wasDragged = dragging_;
    // A drag running in the dock ends here with its mouse grab. floatAt hands the drag to the
    // window.
    if (wasDragged) {
        dragging_ = false;
        releaseMouse();
    }
    hide();
    dragBox_->hide();
    // The window belongs to owner_, the form, and is a tool window above it.
    auto *window = new TfrFloatWindow(owner_, this);
    floatWindow_ = window;
    window->move(x, y);
    // Reparenting leaves the bar hidden; it is shown again below.
    setParent(window);
    ArrangeControls();
    if (previous)
        previous->AdjustBounds();
    // The client area is the bar's width less the grip's 11 pixels. SetClientSize adds the frame
    // and the caption, and the bar sits just under the caption, inside the frame.
    window->SetClientSize(QSize(width() - kGripSize, height()));
    move(1, 1 + TfrFloatWindow::CaptionHeight);
    show();
    window->show();
}

void TfrToolBar::floatAt(QPoint globalCursor)
{
    // The window's top-left goes to the cursor, and the drag starts at once, so the same press
    // keeps moving it.
    MakeFloat(globalCursor.x(), globalCursor.y());
    if (floatWindow_)
        floatWindow_->StartDrag(globalCursor);
}

// While dragged, the cursor of the drag's last move (the platform's cursor
// may lag behind the events).
void TfrToolBar::FloatAtCursor() { floatAt(dragging_ ? dragCursor_ : QCursor::pos()); }

bool TfrToolBar::MoveTo(int x, int y)
{
    // A floating bar accepts any move, because its window moves itself.
    if (floating_)
        return true;
    TfrDock *dock = Dock();
    if (!dock)
        return false;
    const std::vector<QWidget *> bars = childControls(dock);
    // The bar's index among the dock's children matches the index of its entry in the dock's
    // Geometry().
    const auto self = std::find(bars.begin(), bars.end(), this);
    docking::Dock geometry = dock->Geometry();
    // Refused leaves everything as it was. Float hands the drag to a float window. Moved writes
    // back every bar, since other bars may shift too, then resizes the dock and realigns the
    // form's docks.
    switch (docking::MoveTo(geometry, static_cast<int>(self - bars.begin()), x, y, CanFloat)) {
    case docking::MoveOutcome::Refused: return false;
    case docking::MoveOutcome::Float: FloatAtCursor(); return true;
    case docking::MoveOutcome::Moved: break;
    }
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i]->move(geometry.bars[i].bounds.topLeft());
    dock->setGeometry(geometry.bounds);
    alignDocks(dock->parentWidget());
    return true;
}

bool TfrToolBar::TryDock(QWidget *form, QPoint point)
{
    if (!form)
        return false;
    const std::vector<TfrDock *> docks = docksOf(form);
    std::vector<docking::Dock> geometry;
    for (TfrDock *dock : docks)
        geometry.push_back(dock->Geometry());
    // The point is in form coordinates. A result gives an index into docks and a position within
    // that dock.
    const auto target = docking::TryDock(geometry, point, size(), Orientation);
    if (!target)
        return false;
    DockTo(docks[static_cast<size_t>(target->dock)], target->position.x(), target->position.y());
    // The drag goes on in the dock, as after a press there.
    startDrag(form->mapToGlobal(point));
    return true;
}

void TfrToolBar::startDrag(QPoint globalCursor)
{
    dragging_ = true;
    // lastCursor_ is where step counting starts; dragCursor_ is the newest cursor seen.
    lastCursor_ = dragCursor_ = globalCursor;
    // The mouse is grabbed only while the bar is visible.
    if (isVisible())
        grabMouse();
}

void TfrToolBar::mousePressEvent(QMouseEvent *event)
{
    // A floating bar leaves presses to its window, and other buttons get the default handling.
    if (event->button() != Qt::LeftButton || floating_) {
        QWidget::mousePressEvent(event);
        return;
    }
    startDrag(event->globalPosition().toPoint());
}

void TfrToolBar::mouseMoveEvent(QMouseEvent *event)
{
    TfrDock *dock = Dock();
    if (!dragging_ || !dock)
        return;
    const QPoint cursor = event->globalPosition().toPoint();
    const QPoint delta = cursor - lastCursor_;
    const bool horizontal = dock->Horizontal();
    // Whole steps: a pixel along the dock, a row across it.
    const int along = horizontal ? delta.x() : delta.y();
    // Example with RowSize 26 in a horizontal dock: a delta of (5, 30) gives along 5 and across 30
    // / 26 * 26 = 26, a step of (5, 26). A delta of (5, 20) gives across 0. The max keeps a zero
    // row size from dividing by zero.
    const int row = std::max(1, dock->RowSize);
    const int across = (horizontal ? delta.y() : delta.x()) / row * row;
    if (along == 0 && across == 0)
        return;
    const QPoint step = horizontal ? QPoint(along, across) : QPoint(across, along);
    dragCursor_ = cursor;
    // On a refused move, lastCursor_ stays put, so the delta keeps growing until a move succeeds.
    // Once the bar floats, the window owns the drag.
    if (!MoveTo(x() + step.x(), y() + step.y()) || floating_)
        return;
    // The axes that moved take up the cursor.
    if (step.x() != 0)
        lastCursor_.setX(cursor.x());
    if (step.y() != 0)
        lastCursor_.setY(cursor.y());
}

void TfrToolBar::mouseReleaseEvent(QMouseEvent *event)
{
    // The grab taken in startDrag ends with the release.
    if (dragging_) {
        dragging_ = false;
        releaseMouse();
    }
    QWidget::mouseReleaseEvent(event);
}

void TfrToolBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    fillFace(this, painter);
    // The shaded frame is drawn only when docked. A floating bar's window draws its own frame.
    if (!floating_)
        qDrawShadePanel(&painter, rect(), palette(), false, 1);
}

void TfrToolBar::resizeEvent(QResizeEvent *event)
{
    // The grip stays 11 x 11 at the leading edge.
    dragBox_->resize(kGripSize, kGripSize);
    // The grip's alignment follows the bar's direction, so alignChildren keeps it at the leading
    // edge.
    setControlAlign(dragBox_, Vertical() ? Align::Top : Align::Left);
    alignChildren();
    QWidget::resizeEvent(event);
}

void TfrToolBar::childEvent(QChildEvent *event)
{
    // Each widget added as a child is watched from now on, for the eventFilter below.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

bool TfrToolBar::eventFilter(QObject *watched, QEvent *event)
{
    // A control shown, hidden or resized takes its place again.
    if (watched->parent() == this &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide))
        alignChildren();
    // Events are never consumed here; they go on to the child.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- float window

TfrFloatWindow::TfrFloatWindow(QWidget *owner, TfrToolBar *bar)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), bar_(bar)
{
    // Frameless, so the window draws its own caption, frame and close box.
    // WA_ShowWithoutActivating keeps focus on the form when the window appears.
    setObjectName(QStringLiteral("frFloatWindow"));
    setWindowTitle(bar->Caption);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

TfrFloatWindow::~TfrFloatWindow()
{
    // The toolbar's link is cleared only if it still points here. outline_ has no parent, so it is
    // deleted here.
    if (bar_ && bar_->floatWindow_ == this)
        bar_->floatWindow_ = nullptr;
    delete outline_;
}

// One frame pixel on each side, plus the caption on top.
void TfrFloatWindow::SetClientSize(QSize size) { resize(size.width() + 2, size.height() + CaptionHeight + 2); }

// A square of side CaptionHeight - 1 at the right end of the caption.
QRect TfrFloatWindow::closeBox() const { return QRect(width() - CaptionHeight, 1, CaptionHeight - 1, CaptionHeight - 1); }

void TfrFloatWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    qDrawShadePanel(&painter, rect(), palette(), false, 1);
    const QRect caption(1, 1, width() - 2, CaptionHeight);
    painter.fillRect(caption, palette().color(QPalette::Highlight));
    painter.setPen(palette().color(QPalette::HighlightedText));
    QFont font = painter.font();
    // The caption text is 3 pixels shorter than the caption bar.
    font.setPixelSize(CaptionHeight - 3);
    painter.setFont(font);
    // The text keeps 3 pixels on the left and clears the close box on the right.
    painter.drawText(caption.adjusted(3, 0, -CaptionHeight, 0), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
    // The close box.
    const QRect box = closeBox().adjusted(2, 2, -2, -2);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
}

void TfrFloatWindow::StartDrag(QPoint globalCursor)
{
    dragging_ = true;
    dragRect_ = QRect(pos(), size());
    // grabOffset_ keeps the cursor's spot within the window, so the window does not jump to the
    // cursor.
    grabOffset_ = globalCursor - dragRect_.topLeft();
    // A rubber band without a parent is its own top-level widget, so it can outline the window
    // anywhere on screen. The window itself moves only in endDrag.
    if (!outline_)
        outline_ = new QRubberBand(QRubberBand::Rectangle);
    outline_->setGeometry(dragRect_);
    outline_->show();
    if (isVisible())
        grabMouse();
}

void TfrFloatWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press in the close box closes the window and starts no drag.
    if (closeBox().contains(event->position().toPoint())) {
        close();
        return;
    }
    // The caption (and the frame) drag the window.
    StartDrag(event->globalPosition().toPoint());
}

void TfrFloatWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_)
        return;
    const QPoint cursor = event->globalPosition().toPoint();
    // The outline is hidden before docking is tried, so it is not left on screen if the bar docks.
    outline_->hide();
    dragRect_.moveTopLeft(cursor - grabOffset_);
    QWidget *form = parentWidget();
    // On docking, DockTo already hid this window and scheduled its deletion. Only dragging_ is
    // cleared here.
    if (bar_ && form && bar_->TryDock(form, form->mapFromGlobal(cursor))) {
        // Docked: the toolbar carries the drag on; this window goes.
        dragging_ = false;
        return;
    }
    outline_->setGeometry(dragRect_);
    outline_->show();
}

void TfrFloatWindow::mouseReleaseEvent(QMouseEvent *)
{
    if (dragging_)
        endDrag();
}

void TfrFloatWindow::endDrag()
{
    dragging_ = false;
    if (outline_)
        outline_->hide();
    releaseMouse();
    // The window jumps to the outline's last place only when the drag ends.
    move(dragRect_.topLeft());
    show();
}

void TfrFloatWindow::closeEvent(QCloseEvent *event)
{
    // Closing hides the toolbar; its window stays for the next showing.
    if (dragging_)
        endDrag();
    // The window is hidden, not deleted, so GetBarVisible then reads false.
    hide();
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- settings

void SaveToolbarSettings(const ReportLibrary &library, TfrToolBar *bar)
{
    // For a floating bar, the position saved is the window's and the size is the bar's.
    docking::ToolbarPlacement p;
    p.floating = bar->IsFloat();
    p.visible = bar->GetBarVisible();
    p.bounds = bar->geometry();
    if (p.floating && bar->GetFloatWindow())
        p.bounds.moveTopLeft(bar->GetFloatWindow()->pos());
    if (bar->parentWidget())
        p.dockName = bar->parentWidget()->objectName();
    docking::SaveToolbarSettings(library, bar->objectName(), p);
}

void RestoreToolbarSettings(const ReportLibrary &library, TfrToolBar *bar)
{
    docking::ToolbarPlacement current;
    current.floating = bar->IsFloat();
    current.visible = bar->GetBarVisible();
    current.bounds = bar->geometry();
    if (bar->parentWidget())
        current.dockName = bar->parentWidget()->objectName();
    // The current placement is the fallback for anything not saved.
    QWidget *owner = bar->owner_;
    // Only a dock of the owner's takes the toolbar: a name of anything else
    // (a tampered file) leaves it in its dock.
    const docking::ToolbarPlacement p =
        docking::RestoreToolbarSettings(library, bar->objectName(), current,
                                        [owner](const QString &name) { return findDock(owner, name) != nullptr; });
    // The bar is kept hidden while it is moved and reparented, so no in-between layout is drawn.
    bar->setShown(false);
    bar->resize(p.bounds.size());
    if (p.floating) {
        // MakeFloat puts the window at the saved position, and the saved visibility then goes to
        // the window.
        bar->MakeFloat(p.bounds.x(), p.bounds.y());
        bar->setShown(p.visible);
        return;
    }
    // Moved first, so that a bar already in the saved dock still takes the saved position without
    // DockTo.
    bar->move(p.bounds.topLeft());
    TfrDock *dock = findDock(owner, p.dockName);
    if (dock && dock != bar->parentWidget())
        bar->DockTo(dock, p.bounds.x(), p.bounds.y());
    // Shown or hidden before the dock is laid out, so that the dock's rows
    // are counted with the toolbar as it will be.
    bar->setShown(p.visible);
    bar->AdjustBounds();
}

QString formClassName(const QWidget *form)
{
    // The tag set by platform::tagForm when there is one, otherwise the meta-object's class name.
    const QString tagged = platform::formClass(form);
    return tagged.isEmpty() ? QString::fromLatin1(form->metaObject()->className()) : tagged;
}

void SaveFormSettings(const ReportLibrary &library, QWidget *form)
{
    const bool maximized = form->isMaximized();
    // A maximized form saves its normal bounds, so restoring gives a usable window size.
    docking::SaveFormSettings(library, formClassName(form), {maximized ? form->normalGeometry() : form->geometry(), maximized});
}

void RestoreFormSettings(const ReportLibrary &library, QWidget *form)
{
    const Qt::WindowStates state = form->windowState();
    // The fallback bounds are the form's normal ones when it is maximized and has valid normal
    // bounds.
    const bool wasMaximized = state & Qt::WindowMaximized;
    const docking::FormPlacement p = docking::RestoreFormSettings(
        library, formClassName(form), wasMaximized && form->normalGeometry().isValid() ? form->normalGeometry() : form->geometry());
    // The bounds are the normal ones; a window kept maximized stays so.
    form->setWindowState(state & ~Qt::WindowMaximized);
    form->setGeometry(p.bounds);
    // The form is maximized again only when the saved state and its state on entry both say
    // maximized.
    if (p.maximized && wasMaximized)
        form->setWindowState(state);
}

} // namespace reports
