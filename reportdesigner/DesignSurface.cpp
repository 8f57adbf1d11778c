/*
 * Implements the design surface widget. A QImage back buffer holds the painted page, and
 * paintEvent only copies the exposed part of it to the screen. RepaintPage paints the page into
 * the buffer between erasing the drawn overlay and drawing the current one; OverlayChanged swaps
 * overlays without painting the page again. Mouse, key and drag events become controller calls: Qt
 * buttons become MouseButton values and Qt modifiers become controller bits, and after each call
 * the cursor is read back from the controller. Resize has to run first, because the buffer is null
 * until then and every repaint returns early.
 */
#include "reportdesigner/DesignSurface.h"

#include "platform/gdi/PainterCanvas.h"
#include "reportdesigner/FieldsWindow.h"
#include "reportdesigner/core/PagePainter.h"

#include <QDropEvent>
#include <QMimeData>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace reportdesigner {

// Each Qt modifier maps to its own bit, and Meta and keypad modifiers are dropped. For example,
// Shift+Ctrl gives ShiftModifier | CtrlModifier.
unsigned controllerModifiers(Qt::KeyboardModifiers modifiers)
{
    unsigned bits = NoModifier;
    if (modifiers & Qt::ShiftModifier)
        bits |= ShiftModifier;
    if (modifiers & Qt::ControlModifier)
        bits |= CtrlModifier;
    if (modifiers & Qt::AltModifier)
        bits |= AltModifier;
    return bits;
}

namespace {

MouseButton buttonOf(Qt::MouseButton b)
{
    // Any button other than right or middle counts as left, NoButton and extra buttons included.
    return b == Qt::RightButton ? MouseButton::Right : b == Qt::MiddleButton ? MouseButton::Middle : MouseButton::Left;
}

// A pencil for drawing lines: a slanted stroke with its point at the hot spot.
QCursor pencilCursor()
{
    // The cursor is drawn on a transparent 32 x 32 pixmap. The hot spot (0, 31) sits at the point
    // of the stroke, which runs from (1, 30) up to the body.
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 2));
    g.drawLine(1, 30, 12, 19);
    g.setPen(QPen(Qt::black, 1));
    // The 6 x 12 rectangle at (11, 11) is the pencil's body, drawn across the stroke's upper end
    // at (12, 19).
    g.drawRect(QRectF(11, 11, 6, 12).translated(0, 0));
    g.end();
    return QCursor(p, 0, 31);
}

} // namespace

TfrDesignerPage::TfrDesignerPage(DesignController &controller, QWidget *parent)
    : QWidget(parent), controller_(controller)
{
    setObjectName(QStringLiteral("DesignSurface"));
    // paintEvent covers every exposed pixel from the buffer, and Resize keeps the widget the same
    // size as the buffer, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking passes moves with no button held to the controller too, so the cursor can change as
    // the pointer hovers.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
}

void TfrDesignerPage::Resize()
{
    // expandedTo keeps the image at least 1 x 1. A zero-sized QImage is null, and every later
    // repaint would then return early.
    const QSize size = controller_.SurfaceSize().expandedTo(QSize(1, 1));
    // The image is made again only when the size changes. A new image has no overlay on it, so
    // shown_ is cleared; otherwise the next drawOverlay would paint the old marks onto it instead
    // of erasing them.
    if (buffer_.size() != size) {
        buffer_ = QImage(size, QImage::Format_RGB32);
        buffer_.fill(Qt::white);
        shown_.clear();
    }
    resize(size);
    RepaintPage();
}

void TfrDesignerPage::drawOverlay(const Overlay &overlay)
{
    // Nothing is drawn for an empty overlay, or before Resize has made a buffer.
    if (overlay.empty() || buffer_.isNull())
        return;
    platform::gdi::PainterCanvas canvas(buffer_);
    DrawOverlay(canvas, overlay);
}

void TfrDesignerPage::RepaintPage(int limit, const QRegion &region)
{
    if (buffer_.isNull())
        return;
    // The marks lie over the objects: taken off first, put back after.
    drawOverlay(shown_);
    // With no page shown, the buffer is only filled with white.
    if (TfrPage *page = controller_.ShownPage()) {
        {
            // The inner block ends this canvas before the overlay is drawn on the buffer through a
            // canvas of its own.
            platform::gdi::PainterCanvas canvas(buffer_);
            PaintPage(canvas, *page, controller_.Options(), buffer_.size(), limit, region);
        }
        // The objects keep the canvas they last drew on and measure with it
        // later (a band its title): it is gone now.
        for (const auto &view : page->Objects)
            view->Canvas = nullptr;
    } else {
        buffer_.fill(Qt::white);
    }
    // The overlay is read again after painting, and this is the one that the next repaint or
    // change erases.
    shown_ = controller_.CurrentOverlay();
    drawOverlay(shown_);
    update();
}

void TfrDesignerPage::OverlayChanged()
{
    const Overlay next = controller_.CurrentOverlay();
    // Drawing the same overlay twice would erase it, so an unchanged overlay must return here; the
    // cursor and the screen are then left alone as well.
    if (next == shown_)
        return;
    // The old overlay is drawn once more to take it off, and then the new one is drawn.
    drawOverlay(shown_);
    shown_ = next;
    drawOverlay(shown_);
    applyCursor();
    update();
}

void TfrDesignerPage::applyCursor()
{
    switch (controller_.Cursor()) {
    case SurfaceCursor::Normal:
        // unsetCursor makes the widget use its parent's cursor again.
        unsetCursor();
        break;
    case SurfaceCursor::SizeBackslash:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case SurfaceCursor::SizeSlash:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case SurfaceCursor::SizeVertical:
        setCursor(Qt::SizeVerCursor);
        break;
    case SurfaceCursor::SizeHorizontal:
        setCursor(Qt::SizeHorCursor);
        break;
    case SurfaceCursor::Split:
        setCursor(Qt::SplitHCursor);
        break;
    case SurfaceCursor::Cross:
        setCursor(Qt::CrossCursor);
        break;
    case SurfaceCursor::Pencil:
        setCursor(pencilCursor());
        break;
    }
}

void TfrDesignerPage::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // Only the exposed rectangle is copied. The buffer and the widget are the same size, so the
    // source and target rectangles are the same.
    p.drawImage(event->rect().topLeft(), buffer_, event->rect());
}

void TfrDesignerPage::mousePressEvent(QMouseEvent *event)
{
    // The press takes focus, so keys typed afterwards reach keyPressEvent.
    setFocus();
    controller_.MousePress(event->position().toPoint(), buttonOf(event->button()),
                           controllerModifiers(event->modifiers()));
    applyCursor();
}

void TfrDesignerPage::mouseMoveEvent(QMouseEvent *event)
{
    // The controller gets two flags: whether any button is held, and whether the left button is
    // held.
    controller_.MouseMove(event->position().toPoint(), controllerModifiers(event->modifiers()),
                          event->buttons() != Qt::NoButton, (event->buttons() & Qt::LeftButton) != 0);
    applyCursor();
}

void TfrDesignerPage::mouseReleaseEvent(QMouseEvent *event)
{
    controller_.MouseRelease(event->position().toPoint(), buttonOf(event->button()),
                             controllerModifiers(event->modifiers()));
    applyCursor();
}

void TfrDesignerPage::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The double click, then its press, as the platform's default handling
    // passes it on.
    controller_.DoubleClick(event->position().toPoint(), controllerModifiers(event->modifiers()));
    // The press gets the button of the double click itself.
    controller_.MousePress(event->position().toPoint(), buttonOf(event->button()),
                           controllerModifiers(event->modifiers()));
    applyCursor();
}

void TfrDesignerPage::leaveEvent(QEvent *event)
{
    controller_.PointerLeave();
    QWidget::leaveEvent(event);
}

void TfrDesignerPage::keyPressEvent(QKeyEvent *event)
{
    controller_.KeyPress(event->key(), controllerModifiers(event->modifiers()));
    // QWidget's handler marks the event ignored, so the key still goes on to the parent widgets.
    QWidget::keyPressEvent(event);
}

void TfrDesignerPage::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag is accepted on entry only when it carries a field and the controller takes it at that
    // point. Otherwise the event stays unaccepted and no move or drop events follow.
    if (event->mimeData()->hasFormat(FieldDragMime()) && controller_.FieldDragOver(event->position().toPoint()))
        event->acceptProposedAction();
}

void TfrDesignerPage::dragMoveEvent(QDragMoveEvent *event)
{
    // The move is ignored explicitly wherever the controller refuses, so a drop cannot land there.
    if (event->mimeData()->hasFormat(FieldDragMime()) && controller_.FieldDragOver(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrDesignerPage::dragLeaveEvent(QDragLeaveEvent *event)
{
    // A drag leaving the widget reaches the controller in the same way as the pointer leaving it.
    controller_.PointerLeave();
    QWidget::dragLeaveEvent(event);
}

void TfrDesignerPage::dropEvent(QDropEvent *event)
{
    // The field name travels as UTF-8 in the FieldDragMime format. An empty name is not offered to
    // the controller.
    const QString field = QString::fromUtf8(event->mimeData()->data(FieldDragMime()));
    if (!field.isEmpty() && controller_.FieldDrop(field))
        event->acceptProposedAction();
}

} // namespace reportdesigner
