/*
 * Implements the object inspector tool window. It has an object list on top and a scroll area
 * whose inner panel holds a painted grid of name and value rows. One line edit, with optional
 * button panels, is laid over the selected row's value. Row data, selection and split position
 * live in Rows; this window paints them and moves Edit1 and its buttons in LayOutSelected. Typing,
 * double clicks, drop-down picks and leaving the window become CommitValue calls whose errors show
 * as message boxes. Changes leave through Rows.OnValueChange to OnValueChange, and OnGetObjects,
 * OnSelectObject and OnHeightChanged tie the window to its owner.
 */
#include "reportdesigner/ObjectInspector.h"

#include "platform/Collation.h"
#include "platform/NumberFormat.h"
#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"
#include "reports/language/ResourceTexts.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace reportdesigner {

namespace {

// The value column's text colour (navy).
const QColor kValueColor(0, 0, 128);

// The small pictures of the two buttons: three dots and a down arrow.
QIcon buttonGlyph(bool dropDown)
{
    // 9 by 9 pixels on a transparent ground: a filled triangle for the drop-down, three single
    // dots along one row for the editor button.
    QPixmap pixmap(9, 9);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    if (dropDown) {
        p.drawPolygon(QPolygon({QPoint(1, 3), QPoint(7, 3), QPoint(4, 6)}));
    } else {
        for (int x : {1, 4, 7})
            p.drawPoint(x, 6);
    }
    return QIcon(pixmap);
}

QToolButton *smallButton(QWidget *panel, const QString &name, bool dropDown)
{
    auto *b = new QToolButton(panel);
    b->setObjectName(name);
    b->setIcon(buttonGlyph(dropDown));
    b->setIconSize(QSize(9, 9));
    // The buttons never take focus, so clicking them leaves the keyboard in Edit1.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------
// The object list

TfrInspObjectCombo::TfrInspObjectCombo(TfrInspForm &form) : QComboBox(&form), form_(form)
{
    setObjectName(QStringLiteral("CB1"));
}

void TfrInspObjectCombo::showPopup()
{
    // The names are fetched and sorted anew each time the list opens, keeping the shown one
    // chosen.
    form_.CB1DropDown();
    QComboBox::showPopup();
}

void TfrInspObjectCombo::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Only the painted text gets the class: Memo1 of class TfrMemoView shows as "Memo1:
    // TfrMemoView". The items and currentText() stay plain, which the name comparison in
    // RefreshRows needs.
    if (!option.currentText.isEmpty() && !form_.CurrentClassName().isEmpty())
        option.currentText += QStringLiteral(": ") + form_.CurrentClassName();
    p.drawComplexControl(QStyle::CC_ComboBox, option);
    p.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// ---------------------------------------------------------------------------
// The window

TfrPopupListBox::TfrPopupListBox(QWidget *owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint)
{
    // Qt::Popup makes the window close on a click outside it.
    setObjectName(QStringLiteral("frPopupListBox"));
    // The list fills the window; no layout, whose minimum sizes would keep a
    // short list from being short.
    LB1 = new QListWidget(this);
    LB1->setObjectName(QStringLiteral("LB1"));
    LB1->setFrameShape(QFrame::Box);
    LB1->setUniformItemSizes(true);
}

void TfrPopupListBox::Place(const QRect &bounds)
{
    // The list is sized by hand to the window's whole area, since there is no layout.
    setGeometry(bounds);
    LB1->setGeometry(0, 0, bounds.width(), bounds.height());
}

TfrInspForm::TfrInspForm(QWidget *owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("frInspForm"));
    platform::setFormClass(this, "TfrInspForm");
    setWindowTitle(reports::GetResourceText(53059));
    // Closing only hides the window, so the owner's pointer stays valid and CreateInspector can
    // show it again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(1);
    CB1 = new TfrInspObjectCombo(*this);
    CB1->setFocusPolicy(Qt::NoFocus);
    top->addWidget(CB1, 1);
    RollBtn = new QToolButton(this);
    RollBtn->setObjectName(QStringLiteral("RollBtn"));
    RollBtn->setArrowType(Qt::UpArrow);
    RollBtn->setFixedSize(18, 18);
    RollBtn->setToolTip(reports::GetResourceText(53059));
    RollBtn->setFocusPolicy(Qt::NoFocus);
    top->addWidget(RollBtn);
    layout->addLayout(top);
    Box = new QScrollArea(this);
    Box->setObjectName(QStringLiteral("Box"));
    Box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel is sized by FormResize, not by the scroll area, so its height follows the row
    // count.
    Box->setWidgetResizable(false);
    layout->addWidget(Box, 1);

    // The inner panel: the grid covers it whole, so it paints nothing.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("InspPanel"));
    panel->setAttribute(Qt::WA_OpaquePaintEvent);
    // PaintBox1 is painted and clicked through this window's eventFilter. Mouse tracking lets
    // moves without a button change the cursor over the split.
    PaintBox1 = new QWidget(panel);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setMouseTracking(true);
    PaintBox1->installEventFilter(this);
    // Edit1 and the two button panels float over the grid and stay hidden until a row is selected.
    Edit1 = new QLineEdit(panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFrame(false);
    Edit1->installEventFilter(this);
    EditPanel = new QWidget(panel);
    EditPanel->setObjectName(QStringLiteral("EditPanel"));
    EditBtn = smallButton(EditPanel, QStringLiteral("EditBtn"), false);
    ComboPanel = new QWidget(panel);
    ComboPanel->setObjectName(QStringLiteral("ComboPanel"));
    ComboBtn = smallButton(ComboPanel, QStringLiteral("ComboBtn"), true);
    Edit1->hide();
    EditPanel->hide();
    ComboPanel->hide();
    Box->setWidget(panel);

    // One row is the text height of "Wg" plus 3 pixels; one scroll step moves by one row.
    rowHeight_ = QFontMetrics(font()).boundingRect(QStringLiteral("Wg")).height() + 3;
    Box->verticalScrollBar()->setSingleStep(rowHeight_);

    // The drop-down list window.
    PopupWindow = new TfrPopupListBox(this);
    LB1 = PopupWindow->LB1;
    // A click picks the value, and LB1Click commits it.
    connect(LB1, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { LB1Click(LB1->row(item)); });

    connect(EditBtn, &QToolButton::clicked, this, [this] { EditBtnClick(); });
    connect(ComboBtn, &QToolButton::clicked, this, [this] { ComboBtnClick(); });
    connect(RollBtn, &QToolButton::clicked, this, [this] { RollClick(); });
    // Choosing a name asks the owner to select that object; focus then returns to the value edit.
    connect(CB1, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && OnSelectObject)
            OnSelectObject(CB1->itemText(index));
        Edit1->setFocus();
    });

    Rows.OnValueChange = [this](int index) {
        if (OnValueChange)
            OnValueChange(index);
    };
    // The names are loaded once; SetLocalizedNames only switches whether they are shown.
    localizedNames_ = LoadLocalizedNames();
    resize(220, 400);
    // This starting height is what Unroll restores.
    defaultHeight_ = height();
    FormResize();
}

TfrInspForm::~TfrInspForm() = default;

QString TfrInspForm::ShownName(const QString &name) const
{
    // Linear search over the pairs; a name with no translation, or with translation off, shows as
    // it is.
    if (localized_)
        for (const auto &[property, shown] : localizedNames_)
            if (property == name)
                return shown;
    return name;
}

void TfrInspForm::SetLocalizedNames(bool on)
{
    localized_ = on;
    PaintBox1->update();
}

void TfrInspForm::SetRowsHidden(bool hidden)
{
    rowsHidden_ = hidden;
    // With the rows hidden there is no current object, so a button editor would get null.
    if (hidden)
        CurrentObject = nullptr;
    if (hidden) {
        Edit1->hide();
        EditPanel->hide();
        ComboPanel->hide();
        PopupWindow->hide();
    }
    PaintBox1->update();
}

void TfrInspForm::ClearRows()
{
    Rows.ClearRows();
}

void TfrInspForm::AddRow(const QString &name, const Variant &value, const PropertyEditor &editor,
                         const QStringList &items, const std::optional<std::vector<Variant>> &values, quint16 type)
{
    Rows.AddRow(name, value, editor, items, values, type);
}

void TfrInspForm::FormResize()
{
    QWidget *panel = Box->widget();
    // The panel is as tall as all rows: 12 rows of 17 pixels make 204. The scroll area scrolls it
    // when it is taller than the viewport.
    panel->resize(Box->viewport()->width(), Rows.RowCount() * rowHeight_);
    PaintBox1->setGeometry(panel->rect());
    // paintWidth_ caches the grid width for painting, for the edit layout and for the drop-down.
    paintWidth_ = PaintBox1->width();
    LayOutSelected();
}

void TfrInspForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TfrInspForm::RefreshRows()
{
    // The class name is kept as text: the list paints it also while the
    // objects are being built anew.
    currentClass_ = CurrentObject ? CurrentObject->ClassName() : QString();
    // The selection is cleared and the layout redone with painting and activation handling
    // suspended; then the row Rows names is selected again.
    Rows.SelectRow(-1);
    suspended_ = true;
    FormResize();
    suspended_ = false;
    SelectRow(Rows.RowToReselect());
    if (Rows.RowCount() == 0) {
        Edit1->hide();
        EditPanel->hide();
        ComboPanel->hide();
    }
    // The list is made again only when it does not show the chosen name
    // (several objects choose none).
    if (rowsHidden_ || ChosenObjectName.isEmpty()) {
        CB1->setCurrentIndex(-1);
    } else if (CB1->currentText() != ChosenObjectName || CB1->currentIndex() < 0) {
        CB1DropDown();
        CB1->setCurrentIndex(CB1->findText(ChosenObjectName));
    }
    CB1->update();
    PaintBox1->update();
}

void TfrInspForm::CB1DropDown()
{
    const QString shown = CB1->currentText();
    QStringList names;
    if (OnGetObjects)
        OnGetObjects(names);
    platform::sortTexts(names);
    // Signals are blocked so clearing and refilling report no choice. The earlier text is chosen
    // again, or nothing is chosen when it is gone.
    const QSignalBlocker block(CB1);
    CB1->clear();
    CB1->addItems(names);
    CB1->setCurrentIndex(CB1->findText(shown));
}

void TfrInspForm::SelectRow(int index)
{
    // Ignored while Rows commits a value, so a refill reached from that commit through
    // OnValueChange cannot move the selection or commit again.
    if (Rows.Committing())
        return;
    // An index past the end lands on the last row: 9 with 5 rows gives 4. A negative index selects
    // nothing but still sets the edit's visibility.
    index = std::min(index, Rows.RowCount() - 1);
    Edit1->setVisible(Rows.RowCount() > 0 && !rowsHidden_);
    if (Rows.RowCount() == 0 || index < 0)
        return;
    // Text typed into the old row is committed before the selection moves.
    if (Rows.CurrentProperty() && Edit1->isModified())
        commitEdit();
    Rows.SelectRow(index);
    LayOutSelected();
}

void TfrInspForm::LayOutSelected()
{
    TProp *row = Rows.CurrentProperty();
    if (!row || rowsHidden_) {
        EditPanel->hide();
        ComboPanel->hide();
        if (!row)
            Edit1->hide();
        return;
    }
    const int index = Rows.Selected();
    const int split = Rows.SplitPos();
    EditPanel->setVisible(row->HasEditor());
    ComboPanel->setVisible(row->HasDropDown());
    PopupWindow->hide();
    // A row with an editor is read-only unless its type is text, so such values change only
    // through the editor.
    Edit1->setReadOnly(row->HasEditor() && !(row->Type & reports::pkString));
    // The edit sits 1 pixel below the row's top and is 2 pixels shorter than the row.
    const int t = index * rowHeight_ + 1;
    int width = paintWidth_ - split - 2;
    int right = paintWidth_;
    // Buttons are placed from the right edge, 14 pixels wide with 1 pixel between, each taking 15
    // from the edit. With paint width 220 and split 90, the edit starts at 92 with 128 pixels. The
    // editor button at 206 leaves 113, and a drop-down button at 191 as well leaves 98.
    for (QWidget *panel : {EditPanel, ComboPanel})
        if (panel->isVisible()) {
            panel->setGeometry(right - 14, t, 14, rowHeight_ - 2);
            panel->findChild<QToolButton *>()->setGeometry(panel->rect());
            right -= 15;
            width -= 15;
        }
    Edit1->setText(row->Text);
    Edit1->setGeometry(split + 2, t, std::max(0, width), rowHeight_ - 2);
    Edit1->setVisible(true);
    Edit1->selectAll();
    // Filling in the text is not a user edit, so the modified flag is cleared after it.
    Edit1->setModified(false);
    QScrollBar *bar = Box->verticalScrollBar();
    // The scroll bar takes the position ScrollToRow computes from the row's top, its height, the
    // current position and the viewport height.
    bar->setValue(ScrollToRow(index * rowHeight_, rowHeight_, bar->value(), Box->viewport()->height()));
    PaintBox1->update();
}

void TfrInspForm::showError(const std::exception &e)
{
    const auto *convert = dynamic_cast<const platform::ConvertError *>(&e);
    // A conversion error shows its own message; any other exception shows its what() text decoded
    // as local 8-bit.
    platform::answers().messageDlg(convert ? convert->message() : QString::fromLocal8Bit(e.what()),
                                   platform::MsgType::Error, platform::mbOK);
}

void TfrInspForm::commitEdit()
{
    // A value that does not convert reaches the user as an error box; the
    // window goes on.
    try {
        CommitValue(Edit1->text());
    } catch (const std::exception &e) {
        showError(e);
    }
}

void TfrInspForm::CommitValue(const QString &text)
{
    if (rowsHidden_)
        return;
    // Relayout runs even when Rows.CommitValue throws, since a commit can rebuild the rows through
    // OnValueChange; the exception then goes on to the caller.
    struct Relayout {
        TfrInspForm &form;
        ~Relayout()
        {
            form.FormResize();
        }
    } relayout{*this};
    Rows.CommitValue(text);
}

void TfrInspForm::EditBtnClick()
{
    if (rowsHidden_)
        return;
    TProp *row = Rows.CurrentProperty();
    if (!row)
        return;
    // The editor may refill the rows: it is called from a copy.
    const PropertyEditor editor = row->Editor;
    // The editor receives CurrentObject as it is, which may be null.
    if (editor)
        editor(CurrentObject);
    Edit1->selectAll();
}

void TfrInspForm::Edit1DblClick()
{
    TProp *row = Rows.CurrentProperty();
    if (!row || rowsHidden_)
        return;
    // A row with an editor opens it. A colour row opens the colour chooser, starting from 0 when
    // its text does not parse. Any other row steps to the value CycledText gives.
    if (row->HasEditor()) {
        EditBtnClick();
        return;
    }
    std::optional<QString> text;
    if (row->Type & reports::pkColor) {
        int colour = ColorOfText(row->Text).value_or(0);
        if (!platform::answers().chooseColor(colour))
            return;
        text = TextOfValue(Variant(colour), reports::pkColor);
    } else {
        text = CycledText(*row);
    }
    // Without a value to step to, the row stays as it is.
    if (!text)
        return;
    Edit1->setText(*text);
    try {
        CommitValue(*text);
    } catch (const std::exception &e) {
        showError(e);
    }
    // Committed text no longer counts as pending typing.
    Edit1->setModified(false);
    Edit1->selectAll();
}

void TfrInspForm::ComboBtnClick()
{
    // A second press closes the list and returns focus to the edit.
    if (PopupWindow->isVisible()) {
        PopupWindow->hide();
        Edit1->setFocus();
        return;
    }
    TProp *row = Rows.CurrentProperty();
    if (!row)
        return;
    const QStringList items = DropDownItems(*row);
    LB1->clear();
    // A row without items shows no list.
    if (items.isEmpty())
        return;
    LB1->addItems(items);
    // The current value is highlighted when it is among the items; otherwise no row is current.
    LB1->setCurrentRow(static_cast<int>(items.indexOf(row->Text)));
    const QFontMetrics metrics(LB1->font());
    int widest = 0;
    for (const QString &item : items)
        widest = std::max(widest, metrics.horizontalAdvance(item));
    // LayOutDropDown sizes and places the list from the widest item, the item count, the line
    // height, the grid width and the split. The list opens just under Edit1, never left of global
    // x 0.
    const DropDownGeometry g =
        LayOutDropDown(widest, static_cast<int>(items.size()), metrics.height(), paintWidth_, Rows.SplitPos());
    LB1->setVerticalScrollBarPolicy(g.ScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    QPoint at = PaintBox1->mapToGlobal(QPoint(g.Left, Edit1->geometry().bottom() + 1));
    at.setX(std::max(0, at.x()));
    PopupWindow->Place(QRect(at.x(), at.y(), g.Width, g.Height));
    PopupWindow->show();
}

void TfrInspForm::LB1Click(int item)
{
    // An index outside the list's range is ignored.
    if (item < 0 || item >= LB1->count())
        return;
    const QString text = LB1->item(item)->text();
    Edit1->setText(text);
    PopupWindow->hide();
    Edit1->setFocus();
    try {
        CommitValue(text);
    } catch (const std::exception &e) {
        showError(e);
    }
}

void TfrInspForm::SetSplitPos(int x)
{
    // The layout is redone only when Rows.SetSplitPos returns true.
    if (Rows.SetSplitPos(x))
        FormResize();
}

bool TfrInspForm::RolledUp() const
{
    return rolledUp_;
}

void TfrInspForm::Unroll()
{
    rolledUp_ = false;
    CB1->show();
    Box->show();
    RollBtn->setArrowType(Qt::UpArrow);
    resize(width(), defaultHeight_);
    RefreshRows();
    // The flag is cleared after RefreshRows, so unrolling leaves no typing pending to commit.
    Edit1->setModified(false);
}

void TfrInspForm::RollClick()
{
    if (rolledUp_) {
        Unroll();
    } else {
        // Rolling up hides the list and the grid, closes any drop-down and shrinks the window to
        // the roll button's height.
        rolledUp_ = true;
        CB1->hide();
        Box->hide();
        PopupWindow->hide();
        RollBtn->setArrowType(Qt::DownArrow);
        resize(width(), RollBtn->sizeHint().height());
    }
    // The owner hears of the new height in both directions.
    if (OnHeightChanged)
        OnHeightChanged(*this);
}

void TfrInspForm::ShowUnrolled()
{
    show();
    raise();
    // Showing always unrolls, and tells the owner only when the window was rolled up.
    if (rolledUp_) {
        Unroll();
        if (OnHeightChanged)
            OnHeightChanged(*this);
    }
}

void TfrInspForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only activation changes matter, and none while RefreshRows has the layout suspended.
    if (event->type() != QEvent::ActivationChange || suspended_)
        return;
    if (isActiveWindow()) {
        if (Edit1->isEnabled() && Edit1->isVisible())
            Edit1->setFocus();
        return;
    }
    // Leaving the window commits what was typed, except in rows whose value
    // is picked rather than typed.
    if (PopupWindow->isVisible())
        return;
    // Reaching here means the drop-down was not open, so a popup taking activation from this
    // window commits nothing.
    TProp *row = Rows.CurrentProperty();
    if (row && Edit1->isModified() && !row->HasDropDown() && !row->HasEditor())
        commitEdit();
}

void TfrInspForm::PaintGrid(QPainter &p)
{
    // Nothing is painted while RefreshRows has the layout suspended; with rows hidden only the
    // face colour is painted.
    if (suspended_)
        return;
    const QPalette &pal = palette();
    const QColor face = pal.color(QPalette::Button), shadow = pal.color(QPalette::Dark),
                 highlight = pal.color(QPalette::Light);
    p.fillRect(PaintBox1->rect(), face);
    if (rowsHidden_)
        return;
    const int split = Rows.SplitPos();
    const int w = paintWidth_;
    const auto drawName = [&](int i, int top) {
        p.setPen(Qt::black);
        p.save();
        // Names are clipped from x 5 to 2 pixels before the split: split 90 gives a clip 83 pixels
        // wide, so long names do not run into the values.
        p.setClipRect(QRect(5, top, std::max(0, split - 2 - 5), rowHeight_));
        p.drawText(QRect(5, top, split, rowHeight_), Qt::AlignVCenter | Qt::AlignLeft, ShownName(Rows.RowName(i)));
        p.restore();
    };
    // Other rows get a shadow bottom line and a groove at the split, shadow at split-1 and light
    // at split. The selected row is skipped and drawn last, so its frame lies over its neighbours'
    // lines.
    for (int i = 0; i < Rows.RowCount(); ++i) {
        if (i == Rows.Selected())
            continue;
        const int top = i * rowHeight_;
        p.setPen(shadow);
        p.drawLine(0, top + rowHeight_ - 1, w, top + rowHeight_ - 1);
        p.drawLine(split - 1, top, split - 1, top + rowHeight_);
        p.setPen(highlight);
        p.drawLine(split, top, split, top + rowHeight_);
        drawName(i, top);
        p.setPen(kValueColor);
        p.drawText(QRect(split + 2, top, w - split - 2, rowHeight_ - 1), Qt::AlignVCenter | Qt::AlignLeft,
                   Rows.RowText(i));
    }
    if (const int i = Rows.Selected(); i >= 0 && i < Rows.RowCount()) {
        // The selected row looks sunken; its value is the edit box.
        const int top = i * rowHeight_;
        // Dark lines above the row and down its left side, and light lines below it and just right
        // of the split, make the sunken frame.
        p.setPen(shadow);
        p.drawLine(0, top - 2, w, top - 2);
        p.drawLine(split - 1, top, split - 1, top + rowHeight_);
        p.setPen(Qt::black);
        p.drawLine(0, top - 1, w, top - 1);
        p.drawLine(0, top - 1, 0, top + rowHeight_);
        p.setPen(highlight);
        p.drawLine(0, top + rowHeight_ - 1, w, top + rowHeight_ - 1);
        p.drawLine(split, top, split, top + rowHeight_);
        p.drawLine(split + 1, top, split + 1, top + rowHeight_);
        drawName(i, top);
    }
}

bool TfrInspForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PaintBox1) {
        switch (event->type()) {
        case QEvent::Paint: {
            QPainter p(PaintBox1);
            PaintGrid(p);
            return true;
        }
        case QEvent::MouseButtonPress: {
            if (rowsHidden_)
                return true;
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            // A press within 1 pixel of the split starts dragging it. Elsewhere it selects the row
            // under the pointer (y 40 with 17-pixel rows selects row 2) and notes the time for the
            // double click check on Edit1.
            if (std::abs(at.x() - Rows.SplitPos()) < 2) {
                dragging_ = true;
            } else {
                SelectRow(at.y() / rowHeight_);
                Edit1->setFocus();
                lastGridPress_ = QDateTime::currentMSecsSinceEpoch();
            }
            return true;
        }
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            if (dragging_) {
                SetSplitPos(at.x());
                PaintBox1->update();
            } else {
                // Without a drag, the cursor changes to the split cursor inside the same 1-pixel
                // band.
                const bool near = at.x() > Rows.SplitPos() - 2 && at.x() < Rows.SplitPos() + 2;
                PaintBox1->setCursor(near ? Qt::SplitHCursor : Qt::ArrowCursor);
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            return true;
        default:
            break;
        }
    } else if (watched == Edit1) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            Edit1DblClick();
            return true;
        }
        // The grid press moves Edit1 under the pointer, so a quick second press reaches the edit
        // instead of the grid. Clearing lastGridPress_ keeps a third press from counting again.
        if (event->type() == QEvent::MouseButtonPress &&
            QDateTime::currentMSecsSinceEpoch() - lastGridPress_ < QApplication::doubleClickInterval()) {
            // The second press of a double click that began on the grid.
            lastGridPress_ = 0;
            Edit1DblClick();
            return true;
        }
        if (event->type() == QEvent::KeyPress && !rowsHidden_) {
            auto *key = static_cast<QKeyEvent *>(event);
            TProp *row = Rows.CurrentProperty();
            switch (key->key()) {
            // Escape puts back the row's value and forgets the typing.
            case Qt::Key_Escape:
                if (row)
                    Edit1->setText(row->Text);
                Edit1->setModified(false);
                return true;
            // Up and Down move one row and stop at the ends.
            case Qt::Key_Up:
                if (Rows.Selected() > 0)
                    SelectRow(Rows.Selected() - 1);
                return true;
            case Qt::Key_Down:
                if (Rows.Selected() + 1 < Rows.RowCount())
                    SelectRow(Rows.Selected() + 1);
                return true;
            // Enter on a row with an editor opens it, except a text row with typed text, which
            // commits instead; other rows commit only typed text.
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // A text row with an editor takes what was typed first.
                if (row && row->HasEditor() && !((row->Type & reports::pkString) && Edit1->isModified()))
                    EditBtnClick();
                else if (Edit1->isModified())
                    commitEdit();
                Edit1->setModified(false);
                Edit1->selectAll();
                return true;
            default:
                break;
            }
        }
    }
    // Everything else, including normal typing in Edit1, goes on to the base filter.
    return QWidget::eventFilter(watched, event);
}

} // namespace reportdesigner
