/*
 * Implements the designer's flat combo boxes and the font box built on them. TfrCustomComboBox
 * paints its own flat frame and drop-down arrow in system colours, keeps its line edit inside the
 * white area and clear of the button and of an optional picture strip, and places its list through
 * PlaceDropDown. TfrFontComboBox loads its items from FontListModel and stores each font's type
 * bits under an extra item role. The delegate and the picture strip both read that role to draw
 * the TrueType mark. A user's choice is passed to the model, which may reorder the list, and the
 * items are then reloaded; while the list is open, a preview window beside it shows the
 * highlighted font at a large size.
 */
#include "reportdesigner/FlatControls.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/SystemColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace reportdesigner {

namespace gdi = platform::gdi;

namespace {

QColor sys(int index)
{
    return gdi::toQColor(gdi::systemColor(index));
}

QRect screenOf(const QWidget *w)
{
    const QScreen *s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    // Falls back to the primary screen, and to a fixed 1024 x 768 rectangle when there is no
    // screen at all, so list and preview placement always has bounds.
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// The item role holding the font type bits copied from the model; the delegate and drawPicture
// test TRUETYPE_FONTTYPE in it.
constexpr int kTypeRole = Qt::UserRole + 1;

// The font list's items: the TrueType mark, the name, and lines around the
// recent fonts.
class FontItemDelegate : public QStyledItemDelegate {
public:
    FontItemDelegate(TfrFontComboBox *box) : QStyledItemDelegate(box), box_(box) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool highlighted = option.state & QStyle::State_Selected;
        const QString name = index.data(Qt::DisplayRole).toString();
        // Painting a highlighted row also updates the preview, so the large sample follows the
        // highlight as the view repaints.
        if (highlighted && box_->Preview())
            box_->Preview()->ShowFont(name);
        p->fillRect(option.rect, highlighted ? option.palette.highlight() : option.palette.base());
        const QPixmap mark = TrueTypeMark();
        // Both cases indent names alike: with the 12-pixel mark, x = left + 1 + 12 + 2 = left +
        // 15, the same as the default.
        int x = option.rect.left() + 15;
        if (index.data(kTypeRole).toInt() & gdi::TRUETYPE_FONTTYPE) {
            p->drawPixmap(option.rect.left() + 1, option.rect.top() + (option.rect.height() - mark.height()) / 2, mark);
            x = option.rect.left() + 1 + mark.width() + 2;
        }
        p->setPen(highlighted ? option.palette.color(QPalette::HighlightedText)
                              : option.palette.color(QPalette::Text));
        p->drawText(QRect(x, option.rect.top(), option.rect.right() - x, option.rect.height()),
                    Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
        // With five recent fonts, one line is drawn 2 pixels above the bottom of row 4 and another
        // along the top of row 5, giving a double rule between the recent fonts and the rest.
        const int recent = box_->Model().RecentCount();
        p->setPen(sys(gdi::COLOR_BTNSHADOW));
        if (recent > 0 && index.row() == recent - 1)
            p->drawLine(option.rect.left(), option.rect.bottom() - 2, option.rect.right(), option.rect.bottom() - 2);
        if (recent > 0 && index.row() == recent)
            p->drawLine(option.rect.left(), option.rect.top(), option.rect.right(), option.rect.top());
    }

private:
    TfrFontComboBox *box_;
};

} // namespace

QPixmap TrueTypeMark()
{
    // Built once, on the first call, as a function-local static: a grey "T" with a black "T" drawn
    // 4 pixels right and 2 pixels down on a 12 x 11 transparent pixmap.
    static const QPixmap mark = [] {
        QPixmap p(12, 11);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        QFont f = painter.font();
        f.setPixelSize(9);
        f.setBold(true);
        painter.setFont(f);
        painter.setPen(QColor(128, 128, 128));
        painter.drawText(QRect(0, 0, 8, 9), Qt::AlignCenter, QStringLiteral("T"));
        painter.setPen(Qt::black);
        painter.drawText(QRect(4, 2, 8, 9), Qt::AlignCenter, QStringLiteral("T"));
        return p;
    }();
    return mark;
}

// ---------------------------------------------------------------------------

TfrCustomComboBox::TfrCustomComboBox(QWidget *parent) : QComboBox(parent)
{
    // The box is editable so that a line edit exists for placeEdit to position; NoInsert stops
    // typed text from being added as an item.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    resize(100, fontMetrics().height() + 8);
    setAttribute(Qt::WA_Hover);
    // The line edit takes mouse events before the box does, so its double clicks are caught here
    // and routed to OnDblClick.
    if (lineEdit())
        lineEdit()->installEventFilter(this);
    placeEdit();
}

bool TfrCustomComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick && OnDblClick) {
        OnDblClick();
        // The double click is consumed, so the line edit does not also handle it.
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TfrCustomComboBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (OnDblClick)
        OnDblClick();
    else
        QComboBox::mouseDoubleClickEvent(event);
}

void TfrCustomComboBox::SetReadOnly(bool value)
{
    readOnly_ = value;
    if (lineEdit())
        lineEdit()->setReadOnly(value);
}

void TfrCustomComboBox::placeEdit()
{
    if (QLineEdit *edit = lineEdit()) {
        edit->setFrame(false);
        // Example: width 150, editOffset_ 16 and ButtonWidth 11 give x = 19 and width = 150 - 11 -
        // 16 - 7 = 116, so the edit ends at 135, before the button, which starts at 149 - 12 =
        // 137.
        edit->setGeometry(editOffset_ + 3, 3, width() - ButtonWidth - editOffset_ - 7, height() - 6);
    }
}

void TfrCustomComboBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    // Runs after the base handler, so the geometry set here is the one that is kept.
    placeEdit();
}

void TfrCustomComboBox::enterEvent(QEnterEvent *event)
{
    // Hovering is one of the three conditions for the sunken edge; update() repaints it.
    mouseIn_ = true;
    update();
    QComboBox::enterEvent(event);
}

void TfrCustomComboBox::leaveEvent(QEvent *event)
{
    mouseIn_ = false;
    update();
    QComboBox::leaveEvent(event);
}

void TfrCustomComboBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    const QColor face = sys(gdi::COLOR_BTNFACE), window = sys(gdi::COLOR_WINDOW);
    const QRect button(r.right() - ButtonWidth - 1, r.top() + 2, ButtonWidth, r.height() - 4);
    // Draws a 5-, 3- and 1-pixel triangle; dx = 1 shifts it one pixel right and down so the button
    // looks pressed while the list is open.
    const auto arrow = [&](int dx) {
        p.setPen(Qt::black);
        const int cx = button.center().x() + dx, cy = button.center().y() - 1 + dx;
        p.drawLine(cx - 2, cy, cx + 2, cy);
        p.drawLine(cx - 1, cy + 1, cx + 1, cy + 1);
        p.drawPoint(cx, cy + 2);
    };
    // A disabled box has no white edit area, only a window-coloured frame and the arrow.
    if (!isEnabled()) {
        p.fillRect(r, face);
        p.setPen(window);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        arrow(0);
        return;
    }
    const bool listOpen = view() && view()->isVisible();
    // The edge is sunken while the list is open, while the edit has focus, or while the pointer is
    // over the box.
    const bool active = listOpen || (lineEdit() && lineEdit()->hasFocus()) || mouseIn_;
    p.fillRect(r, face);
    p.fillRect(r.adjusted(2, 2, -ButtonWidth - 3, -2), window);
    if (editOffset_ > 0)
        drawPicture(p, QRect(3, 3, editOffset_, r.height() - 6));
    // The outermost pixel: a sunken edge when active, button face otherwise.
    if (active) {
        p.setPen(sys(gdi::COLOR_BTNSHADOW));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(sys(gdi::COLOR_BTNHIGHLIGHT));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    p.fillRect(button, face);
    if (listOpen) {
        p.setPen(sys(gdi::COLOR_BTNSHADOW));
        p.drawRect(button.adjusted(0, 0, -1, -1));
        arrow(1);
    } else {
        p.setPen(active ? sys(gdi::COLOR_BTNHIGHLIGHT) : window);
        p.drawRect(button.adjusted(0, 0, -1, -1));
        arrow(0);
    }
    if (!lineEdit()) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(r.adjusted(editOffset_ + 3, 0, -ButtonWidth - 4, 0), Qt::AlignVCenter, currentText());
    }
}

DropDownPlacement TfrCustomComboBox::ListPlacement() const
{
    const QRect box(mapToGlobal(QPoint(0, 0)), size());
    // The row height comes from the view's first row, with a minimum of 1; an empty box uses the
    // font height instead.
    const int itemHeight = view() ? std::max(1, view()->sizeHintForRow(0)) : fontMetrics().height();
    return PlaceDropDown(box, count() > 0 ? itemHeight : fontMetrics().height(), maxVisibleItems(), count(),
                         screenOf(this));
}

void TfrCustomComboBox::showPopup()
{
    const DropDownPlacement placement = ListPlacement();
    // Recorded before the list opens, so ListUpward describes this opening; the font box uses it
    // to place its preview.
    upward_ = placement.Upward;
    QComboBox::showPopup();
    // The geometry is only changed when the list lives in a separate top-level window, never when
    // it shares the box's own window.
    if (QWidget *popup = view() ? view()->window() : nullptr; popup && popup != window())
        popup->setGeometry(placement.Rect);
    update();
}

// ---------------------------------------------------------------------------

TfrFontPreview::TfrFontPreview(QWidget *owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    // As a ToolTip window it floats over the designer without a frame; it stays hidden until the
    // font list opens.
    setObjectName(QStringLiteral("FontPreview"));
    resize(200, 50);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel = new QLabel(this);
    Panel->setAlignment(Qt::AlignCenter);
    Panel->setFrameShape(QFrame::Box);
    Panel->setAutoFillBackground(true);
    QPalette pal = Panel->palette();
    pal.setColor(QPalette::Window, sys(gdi::COLOR_WINDOW));
    pal.setColor(QPalette::WindowText, sys(gdi::COLOR_WINDOWTEXT));
    Panel->setPalette(pal);
    layout->addWidget(Panel);
    hide();
}

void TfrFontPreview::ShowFont(const QString &name)
{
    QFont f(name);
    f.setPointSize(18);
    Panel->setFont(f);
    Panel->setText(name);
}

// ---------------------------------------------------------------------------

TfrFontComboBox::TfrFontComboBox(QWidget *parent) : TfrCustomComboBox(parent)
{
    // Leaves 16 pixels for the 12-pixel mark; placeEdit is called again below because the base
    // constructor placed the edit with an offset of 0.
    editOffset_ = 16;
    setMaxVisibleItems(12);
    resize(150, height());
    // Read-only, so a font can only be chosen from the list.
    SetReadOnly(true);
    setItemDelegate(new FontItemDelegate(this));
    preview_ = new TfrFontPreview(this);
    placeEdit();
    // activated is emitted for user choices only, which keeps ChooseItem away from programmatic
    // index changes.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) { ChooseItem(index); });
    FillFontList();
}

TfrFontComboBox::~TfrFontComboBox() = default;

void TfrFontComboBox::loadItems()
{
    // Blocks signals so that clearing and refilling do not report index changes; the previous text
    // is found again by name, otherwise the first item is used, or -1 when the list is empty.
    const QSignalBlocker block(this);
    const QString text = currentText();
    clear();
    for (const auto &f : model_.Items()) {
        addItem(f.name);
        setItemData(count() - 1, f.type, kTypeRole);
    }
    const int at = findText(text);
    setCurrentIndex(at >= 0 ? at : (count() > 0 ? 0 : -1));
}

void TfrFontComboBox::FillFontList()
{
    // updating_ makes ChooseItem ignore anything that arrives while the list is being refilled.
    updating_ = true;
    model_.Fill(platform::gdi::fontEnumerator());
    loadItems();
    updating_ = false;
}

void TfrFontComboBox::ChooseItem(int index)
{
    preview_->hide();
    if (updating_ || index < 0 || index >= count())
        return;
    // The first item is already the most recent font: the list stays.
    if (index > 0) {
        // Choose returns the chosen font's new row after the model reorders; the items are
        // reloaded and that row is selected with signals blocked.
        const int selected = model_.Choose(index);
        loadItems();
        const QSignalBlocker block(this);
        setCurrentIndex(selected);
    }
    if (OnClick)
        OnClick();
}

void TfrFontComboBox::showPopup()
{
    TfrCustomComboBox::showPopup();
    // When the current item is within the first kMaxRecent rows, the list opens with its first row
    // current.
    if (currentIndex() < FontListModel::kMaxRecent && view())
        view()->setCurrentIndex(model()->index(0, 0));
    const QRect box(mapToGlobal(QPoint(0, 0)), size());
    // Placed after the base showPopup, so ListUpward reflects this opening's direction.
    preview_->setGeometry(PlaceFontPreview(box, preview_->size(), ListUpward(), screenOf(this)));
    preview_->ShowFont(currentText());
    preview_->show();
}

void TfrFontComboBox::hidePopup()
{
    preview_->hide();
    TfrCustomComboBox::hidePopup();
}

void TfrFontComboBox::drawPicture(QPainter &painter, const QRect &area)
{
    const int at = currentIndex();
    // The mark is drawn only when the current item has the TrueType bit.
    if (at >= 0 && (itemData(at, kTypeRole).toInt() & gdi::TRUETYPE_FONTTYPE)) {
        const QPixmap mark = TrueTypeMark();
        painter.drawPixmap(area.left(), area.top() + (area.height() - mark.height()) / 2, mark);
    }
}

} // namespace reportdesigner
