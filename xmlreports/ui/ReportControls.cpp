/*
 * Draws and drives the library's flat controls with Qt painting and colours from the platform's
 * system colour table. The combo box keeps its line edit inside a hand-drawn frame. It draws flat
 * or hot according to pointer, focus and open-list state, and places its list by the rules in
 * ControlRules. The scroll window keeps its own ScrollAxis per direction and copies it into Qt's
 * scroll bars. Every bar action goes through Scroll, and only a real move reaches the subclass's
 * PositionChanged hooks. The toolbar panel finds its nearest QToolBar ancestor and follows that
 * toolbar's orientation.
 */
#include "xmlreports/ui/ReportControls.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/SystemColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>

#include <cmath>

namespace xmlreports::ui {

namespace gdi = platform::gdi;

namespace {

// Turns a system colour index into a QColor through the platform layer; every colour drawn in this
// file except the arrow's black comes from here or the palette.
QColor sys(int index)
{
    return gdi::toQColor(gdi::systemColor(index));
}

// The edges of the graphics layer: raised or sunken, outer or inner.
// An outer edge pairs the 3-D light (22) and dark shadow (21) colours, an
// inner one the highlight and the shadow.
void edge(QPainter &p, const QRect &r, bool raised, bool outer)
{
    const QColor light = sys(outer ? 22 : gdi::COLOR_BTNHIGHLIGHT);
    const QColor dark = sys(outer ? 21 : gdi::COLOR_BTNSHADOW);
    // A sunken edge always takes the button shadow top-left and the highlight bottom-right, so
    // outer only changes the colours of a raised edge.
    const QColor topLeft = raised ? light : sys(gdi::COLOR_BTNSHADOW);
    const QColor bottomRight = raised ? dark : sys(gdi::COLOR_BTNHIGHLIGHT);
    p.setPen(topLeft);
    // The top and left lines stop one pixel short, so the corner pixels are painted by the bottom
    // and right lines in the bottom-right colour.
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(bottomRight);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

void frame(QPainter &p, const QRect &r, const QColor &color)
{
    p.setPen(color);
    p.setBrush(Qt::NoBrush);
    // Qt's drawRect covers one pixel more than the rectangle in each direction, so shrinking by
    // one keeps the outline inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace

// ---------------------------------------------------------------- combo box

TfrxCustomComboBox::TfrxCustomComboBox(QWidget *parent) : QComboBox(parent)
{
    // Always a drop-down with an edit.
    setEditable(true);
    // Typed text never becomes a list item.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    itemHeight_ = fontMetrics().height();
    // The starting size is 100 pixels wide and the font's height plus 8 tall.
    resize(100, itemHeight_ + 8);
    setAttribute(Qt::WA_Hover);
    if (QLineEdit *edit = lineEdit()) {
        edit->setFrame(false);
        // Routes the edit's focus, move and resize events to eventFilter.
        edit->installEventFilter(this);
    }
    placeEdit();
}

void TfrxCustomComboBox::SetItemHeight(int height)
{
    itemHeight_ = height;
    // The list's items take the height through a style sheet.
    if (view())
        view()->setStyleSheet(QStringLiteral("QAbstractItemView::item { height: %1px; }").arg(height));
}

void TfrxCustomComboBox::SetReadOnly(bool value)
{
    // Setting the same value does nothing.
    if (value == readOnly_)
        return;
    readOnly_ = value;
    if (QLineEdit *edit = lineEdit())
        edit->setReadOnly(value);
}

void TfrxCustomComboBox::SetEditOffset(int offset)
{
    editOffset_ = offset;
    placeEdit();
    update();
}

void TfrxCustomComboBox::placeEdit()
{
    if (QLineEdit *edit = lineEdit()) {
        // Leaves the picture's room on the left and the button on the right. Example: width 100,
        // height 22, offset 0 gives the edit (3, 3) and size 82 × 16, so it ends at 85, before the
        // button at 87.
        const QRect wanted(editOffset_ + 3, 3, width() - ButtonWidth - editOffset_ - 7, height() - 6);
        // placeEdit also runs from the edit's own Move and Resize events, so it sets only a
        // changed rectangle and cannot keep triggering itself.
        if (edit->geometry() != wanted)
            edit->setGeometry(wanted);
    }
}

void TfrxCustomComboBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    placeEdit();
}

bool TfrxCustomComboBox::Active() const
{
    return listDown_ || (lineEdit() && lineEdit()->hasFocus()) || mouseInside_;
}

void TfrxCustomComboBox::enterEvent(QEnterEvent *event)
{
    mouseInside_ = true;
    update();
    QComboBox::enterEvent(event);
}

void TfrxCustomComboBox::leaveEvent(QEvent *event)
{
    mouseInside_ = false;
    update();
    QComboBox::leaveEvent(event);
}

void TfrxCustomComboBox::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    // A new font resets the item height to that font's height and places the edit again.
    if (event->type() == QEvent::FontChange) {
        SetItemHeight(fontMetrics().height());
        placeEdit();
    }
    // A disabled control is drawn with a different look, so a change of enabled state repaints it.
    if (event->type() == QEvent::EnabledChange)
        update();
}

bool TfrxCustomComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // The edit's focus draws the frame hot or flat.
    if (watched == lineEdit() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The edit keeps its place inside the flat frame whatever the style lays
    // out.
    if (watched == lineEdit() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeEdit();
    return QComboBox::eventFilter(watched, event);
}

ComboListPlace TfrxCustomComboBox::ListPlace() const
{
    const QRect control(mapToGlobal(QPoint(0, 0)), size());
    // Falls back to the primary screen, and to a fixed 1024 × 768 area when there is no screen at
    // all.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->geometry() : QRect(0, 0, 1024, 768);
    // The bottom edge of the screen area (top + height) is the limit the list is placed against.
    return PlaceComboList(control, fontMetrics().height(), ComboListWidth(ListWidth, width()),
                          ComboListHeight(itemHeight_, count(), DropDownCount()), area.top() + area.height());
}

void TfrxCustomComboBox::showPopup()
{
    // The place is worked out before the list opens, so Upward tells which way this opening went.
    const ComboListPlace place = ListPlace();
    upward_ = place.Upward;
    listDown_ = true;
    QComboBox::showPopup();
    // The list's window is moved only when it is a top-level window of its own.
    if (QWidget *popup = view() ? view()->window() : nullptr; popup && popup != window())
        popup->setGeometry(place.Rect);
    update();
}

void TfrxCustomComboBox::hidePopup()
{
    QComboBox::hidePopup();
    listDown_ = false;
    update();
}

void TfrxCustomComboBox::DrawPicture(QPainter &painter, const QRect &area)
{
    // With no offset there is no room to fill.
    if (editOffset_ > 0)
        painter.fillRect(area, sys(gdi::COLOR_WINDOW));
}

void TfrxCustomComboBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    const int w = width(), h = height();
    const QColor face = sys(gdi::COLOR_BTNFACE), window = sys(gdi::COLOR_WINDOW);
    const bool pressed = listDown_;
    // Three black lines of 5, 3 and 1 pixels: the arrow, a pixel lower and
    // further right when pressed.
    auto arrow = [&](bool down) {
        // Centres the arrow in the button. Example: width 100, height 22 gives x = 6 + 85 = 91 and
        // y = 9 + 1 = 10, so the arrow spans 91–95 inside a button that spans 87–97.
        const int x = static_cast<int>(std::lround(ButtonWidth / 2.0)) + w - ButtonWidth - 4 + (down ? 1 : 0);
        const int y = static_cast<int>(std::lround((h - 4) / 2.0)) + 1 + (down ? 1 : 0);
        p.setPen(Qt::black);
        p.drawLine(x, y, x + 4, y);
        p.drawLine(x + 1, y + 1, x + 3, y + 1);
        p.drawPoint(x + 2, y + 2);
    };
    // A disabled control gets only a face fill, a window-colour frame two pixels in, and an
    // unpressed arrow.
    if (!isEnabled()) {
        p.fillRect(r, face);
        frame(p, r.adjusted(2, 2, -2, -2), window);
        arrow(false);
        return;
    }
    DrawPicture(p, QRect(3, 3, editOffset_, h - 6));
    const bool hot = Active();
    // The frame: button face outside, the window colour round the edit.
    frame(p, r.adjusted(1, 1, -1, -1), face);
    // The inner frame stops short of the button by ButtonWidth + 3 on the right.
    frame(p, r.adjusted(2, 2, -(ButtonWidth + 1) - 2, -2), window);
    // A hot control gets a sunken border. Otherwise its outermost ring is button face and blends
    // into the surface.
    if (hot)
        edge(p, r, false, true);
    else
        frame(p, r, face);
    // The button.
    const QRect button(w - ButtonWidth - 2, 2, ButtonWidth, h - 4);
    p.fillRect(button, face);
    // A flat button is outlined in the window colour, with a window-colour line one pixel to its
    // left.
    if (!hot && !pressed) {
        frame(p, button, window);
        p.setPen(window);
        p.drawLine(w - ButtonWidth - 3, 2, w - ButtonWidth - 3, h - 3);
    } else {
        // Hot: a raised inner edge; pressed: a sunken outer one.
        edge(p, button, !pressed, pressed);
        // The line left of the button is button face here, so the hot or pressed button stands
        // apart from the edit.
        p.setPen(face);
        p.drawLine(w - ButtonWidth - 3, 1, w - ButtonWidth - 3, h - 2);
    }
    arrow(pressed);
}

// ---------------------------------------------------------------- scroll window

TfrxScrollWin::TfrxScrollWin(QWidget *parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The viewport's paint covers every pixel, so Qt does not clear its background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        // Routes each bar action through barAction, so the axis, not the bar, decides the new
        // position.
        QObject::connect(bar(o), &QScrollBar::actionTriggered, this, [this, o](int action) { barAction(o, action); });
        updateBar(o);
    }
}

ScrollAxis &TfrxScrollWin::axis(Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? horz_ : vert_;
}

QScrollBar *TfrxScrollWin::bar(Qt::Orientation orientation) const
{
    return orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
}

void TfrxScrollWin::updateBar(Qt::Orientation orientation)
{
    const ScrollAxis &a = axis(orientation);
    QScrollBar *b = bar(orientation);
    // The bar's signals stay silent while it is set from the axis.
    const QSignalBlocker quiet(b);
    b->setRange(0, a.Maximum());
    // The page step is at least 1, even when the axis page is 0 or less.
    b->setPageStep(std::max(1, a.Page));
    b->setSingleStep(SmallStep);
    b->setValue(a.Position);
}

void TfrxScrollWin::setPage(Qt::Orientation orientation, int value)
{
    // Changing the page or the range only refreshes the bar; no PositionChanged hook is called
    // from here.
    axis(orientation).Page = value;
    updateBar(orientation);
}

void TfrxScrollWin::setExtent(Qt::Orientation orientation, int value)
{
    axis(orientation).Range = value;
    updateBar(orientation);
}

void TfrxScrollWin::setPosition(Qt::Orientation orientation, int value)
{
    // When ScrollAxis::SetPosition reports no change, neither the bar nor the subclass is told.
    if (!axis(orientation).SetPosition(value))
        return;
    updateBar(orientation);
    if (orientation == Qt::Horizontal)
        HorzPositionChanged();
    else
        VertPositionChanged();
}

void TfrxScrollWin::SetHorzPage(int value) { setPage(Qt::Horizontal, value); }
void TfrxScrollWin::SetHorizontalExtent(int value) { setExtent(Qt::Horizontal, value); }
void TfrxScrollWin::SetHorzPosition(int value) { setPosition(Qt::Horizontal, value); }
void TfrxScrollWin::SetVertPage(int value) { setPage(Qt::Vertical, value); }
void TfrxScrollWin::SetVerticalExtent(int value) { setExtent(Qt::Vertical, value); }
void TfrxScrollWin::SetVertPosition(int value) { setPosition(Qt::Vertical, value); }

void TfrxScrollWin::Scroll(Qt::Orientation orientation, ScrollAction action, int thumb)
{
    // An action that moves nothing gives no target.
    const std::optional<int> target = axis(orientation).Target(action, thumb, SmallStep, LargeStep);
    if (target)
        setPosition(orientation, *target);
}

void TfrxScrollWin::barAction(Qt::Orientation orientation, int action)
{
    // Qt actions with no match become Other.
    ScrollAction mapped = ScrollAction::Other;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: mapped = ScrollAction::LineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: mapped = ScrollAction::LineDown; break;
    case QAbstractSlider::SliderPageStepSub: mapped = ScrollAction::PageUp; break;
    case QAbstractSlider::SliderPageStepAdd: mapped = ScrollAction::PageDown; break;
    case QAbstractSlider::SliderMove: mapped = ScrollAction::Thumb; break;
    case QAbstractSlider::SliderToMinimum: mapped = ScrollAction::Top; break;
    case QAbstractSlider::SliderToMaximum: mapped = ScrollAction::Bottom; break;
    default: break;
    }
    // The slider's position is passed as the thumb, which is used for the Thumb action.
    Scroll(orientation, mapped, bar(orientation)->sliderPosition());
    // The bar shows the window's position, not a step of its own.
    bar(orientation)->setSliderPosition(axis(orientation).Position);
}

void TfrxScrollWin::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    // The base window only fills with the palette's window colour; a subclass paints the contents.
    p.fillRect(viewport()->rect(), palette().color(QPalette::Window));
}

// ---------------------------------------------------------------- toolbar panel

TfrxTBPanel::TfrxTBPanel(QWidget *parent) : QWidget(parent)
{
    resize(8, 8);
    // Goes through SetParent so the toolbar link is made at construction too.
    SetParent(parent);
}

void TfrxTBPanel::SetParent(QWidget *parent)
{
    if (parent != parentWidget())
        setParent(parent);
    // Drops the link to the previous toolbar before a new one is looked for.
    if (toolbar_)
        QObject::disconnect(toolbar_, nullptr, this, nullptr);
    toolbar_ = nullptr;
    // The nearest QToolBar among the parent and its ancestors decides the alignment.
    for (QWidget *w = parent; w; w = w->parentWidget())
        if (auto *bar = qobject_cast<QToolBar *>(w)) {
            toolbar_ = bar;
            break;
        }
    if (!toolbar_) {
        align_ = PanelAlign::Left;
        return;
    }
    QObject::connect(toolbar_, &QToolBar::orientationChanged, this, [this](Qt::Orientation o) { follow(o); });
    follow(toolbar_->orientation());
}

void TfrxTBPanel::follow(Qt::Orientation orientation)
{
    align_ = ToolbarPanelAlign(orientation == Qt::Vertical);
    // The direction changes only when the panel's layout is a QBoxLayout.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->setDirection(align_ == PanelAlign::Top ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void TfrxTBPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), sys(gdi::COLOR_BTNFACE));
}

} // namespace xmlreports::ui
