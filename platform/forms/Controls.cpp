/*
 * Builds the scriptable class library's controls over Qt widgets. Each control owns one widget and
 * publishes its properties and events in a ClassInfo. It hears that widget's events through a
 * WidgetFilter that calls its handleEvent. TControl handles mouse, resize, colour and font;
 * TWinControl adds focus, tab order and key handlers that may swallow or replace a key.
 * TCustomForm wraps a QDialog and adds showing, closing, modal results and the Return and Escape
 * keys. The item and line lists of list, combo and memo controls read and write their widget
 * directly, and every script handler runs through dispatch.
 */
#include "platform/forms/Controls.h"

#include "platform/UserAnswers.h"
#include "platform/classlib/Properties.h"
#include "platform/forms/Colors.h"
#include "platform/gdi/PainterCanvas.h"
#include "platform/ui/FormClass.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>

#include <utility>

#include <algorithm>

namespace platform::forms {

using namespace classlib;

// ---------------------------------------------------------------------------
// Keys and shift states

int virtualKeyOf(int qtKey)
{
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey; // the platform's codes of digits and letters are their characters
    // The function keys are consecutive, so F1 gives 112 and F10 gives 121.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    // Tab and Backtab share one code, as do Return and keypad Enter.
    static const struct {
        int qt;
        int vk;
    } table[] = {
        {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},   {Qt::Key_Clear, 12},
        {Qt::Key_Return, 13},    {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17},
        {Qt::Key_Alt, 18},       {Qt::Key_Pause, 19},    {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},
        {Qt::Key_Space, 32},     {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
        {Qt::Key_Home, 36},      {Qt::Key_Left, 37},     {Qt::Key_Up, 38},       {Qt::Key_Right, 39},
        {Qt::Key_Down, 40},      {Qt::Key_Print, 44},    {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},
        {Qt::Key_Help, 47},      {Qt::Key_Meta, 91},     {Qt::Key_Menu, 93},     {Qt::Key_Asterisk, 106},
        {Qt::Key_Plus, 107},     {Qt::Key_Minus, 109},   {Qt::Key_Period, 110},  {Qt::Key_Slash, 111},
        {Qt::Key_NumLock, 144},  {Qt::Key_ScrollLock, 145},
    };
    for (const auto &entry : table)
        if (entry.qt == qtKey)
            return entry.vk;
    // A key without a code gives 0, and keyEvent never counts a key of code 0 as swallowed, since
    // a handler cannot turn it into 0.
    return 0;
}

// Modifiers and held buttons add up as bits: Shift with the left button held gives ssShift |
// ssLeft.
int shiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

namespace {

int mouseButtonOf(Qt::MouseButton button)
{
    // Every button other than the right and middle ones, extra buttons included, reports as the
    // left one.
    return button == Qt::RightButton ? mbRight : button == Qt::MiddleButton ? mbMiddle : mbLeft;
}

inline constexpr const char *kBorderStyleNames[] = {"bsNone",       "bsSingle",    "bsSizeable",
                                                    "bsDialog",     "bsToolWindow", "bsSizeToolWin"};
// The enum types the form's BorderStyle and Position properties are published with, built from the
// name arrays above.
inline constexpr TypeInfo tiFormBorderStyle{"TFormBorderStyle", Kind::Enum, kBorderStyleNames};
inline constexpr const char *kPositionNames[] = {"poDesigned",        "poDefault",      "poDefaultPosOnly",
                                                 "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter"};
inline constexpr TypeInfo tiPosition{"TPosition", Kind::Enum, kPositionNames};

} // namespace

// ---------------------------------------------------------------------------
// The event filter

class WidgetFilter : public QObject {
public:
    explicit WidgetFilter(TControl &control) : control_(control) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Events of any object other than the control's current widget pass on untouched.
        if (watched != control_.widget())
            return false;
        // True from handleEvent stops the event before the widget handles it.
        return control_.handleEvent(event);
    }

private:
    TControl &control_;
};

// ---------------------------------------------------------------------------
// Lines and items over widgets: string lists that read and write the widget
// itself, so a script's Items.Add shows at once. Objects ride beside the
// lines; a list whose widget is gone holds nothing.

namespace {

// Does the index checks and keeps the objects beside the lines. Subclasses reach their widget only
// through the raw calls, and alive says whether that widget still exists.
class WidgetStrings : public TStrings {
public:
    int Count() const override { return rawCount(); }
    QString Get(int index) const override
    {
        check(index);
        return rawGet(index);
    }
    TObject *GetObject(int index) const override
    {
        check(index);
        // objects_ may be shorter than the lines when the widget got lines by other means; a line
        // without an entry holds a null object.
        return static_cast<size_t>(index) < objects_.size() ? objects_[static_cast<size_t>(index)] : nullptr;
    }
    void Put(int index, const QString &text) override
    {
        check(index);
        rawSet(index, text);
    }
    void PutObject(int index, TObject *object) override
    {
        check(index);
        // Growing objects_ to the line count first makes sure the index exists in it.
        fit();
        objects_[static_cast<size_t>(index)] = object;
    }
    void InsertObject(int index, const QString &text, TObject *object) override
    {
        // An index equal to Count appends; a larger or negative one raises the list error. With
        // the widget gone the insert is dropped silently.
        if (index < 0 || index > Count())
            listIndexError(index);
        if (!alive())
            return;
        fit();
        rawInsert(index, text);
        objects_.insert(objects_.begin() + index, object);
    }
    void Delete(int index) override
    {
        check(index);
        // Fitting first lets the erase find the row's object even when the widget gained lines
        // meanwhile.
        fit();
        rawRemove(index);
        objects_.erase(objects_.begin() + index);
    }
    void Clear() override
    {
        rawClear();
        objects_.clear();
    }

protected:
    virtual bool alive() const = 0;
    virtual int rawCount() const = 0;
    virtual QString rawGet(int index) const = 0;
    virtual void rawSet(int index, const QString &text) = 0;
    virtual void rawInsert(int index, const QString &text) = 0;
    virtual void rawRemove(int index) = 0;
    virtual void rawClear() = 0;

private:
    void check(int index) const
    {
        if (index < 0 || index >= Count())
            listIndexError(index);
    }
    // The objects follow the lines even where the user changed the widget.
    void fit() { objects_.resize(static_cast<size_t>(Count())); }
    std::vector<TObject *> objects_;
};

class ListItems : public WidgetStrings {
public:
    explicit ListItems(QListWidget *list) : list_(list) {}

protected:
    // The QPointer turns null when the widget is deleted, so the list then counts 0 lines.
    bool alive() const override { return list_; }
    int rawCount() const override { return list_ ? list_->count() : 0; }
    QString rawGet(int index) const override { return list_->item(index)->text(); }
    void rawSet(int index, const QString &text) override { list_->item(index)->setText(text); }
    void rawInsert(int index, const QString &text) override { list_->insertItem(index, text); }
    // takeItem hands the item over, so it is deleted here.
    void rawRemove(int index) override { delete list_->takeItem(index); }
    void rawClear() override
    {
        if (list_)
            list_->clear();
    }

private:
    QPointer<QListWidget> list_;
};

class ComboItems : public WidgetStrings {
public:
    explicit ComboItems(QComboBox *combo) : combo_(combo) {}

protected:
    bool alive() const override { return combo_; }
    int rawCount() const override { return combo_ ? combo_->count() : 0; }
    QString rawGet(int index) const override { return combo_->itemText(index); }
    void rawSet(int index, const QString &text) override { combo_->setItemText(index, text); }
    void rawInsert(int index, const QString &text) override { combo_->insertItem(index, text); }
    void rawRemove(int index) override { combo_->removeItem(index); }
    void rawClear() override
    {
        if (combo_)
            combo_->clear();
    }

private:
    QPointer<QComboBox> combo_;
};

class MemoLines : public WidgetStrings {
public:
    explicit MemoLines(QPlainTextEdit *memo) : memo_(memo) {}

protected:
    bool alive() const override { return memo_; }
    int rawCount() const override { return lines().size(); }
    QString rawGet(int index) const override { return lines().at(index); }
    void rawSet(int index, const QString &text) override
    {
        // Each change splits the whole text into lines, edits one, and sets the text anew from the
        // lines joined with newlines.
        QStringList l = lines();
        l[index] = text;
        store(l);
    }
    void rawInsert(int index, const QString &text) override
    {
        QStringList l = lines();
        l.insert(index, text);
        store(l);
    }
    void rawRemove(int index) override
    {
        QStringList l = lines();
        l.removeAt(index);
        store(l);
    }
    void rawClear() override
    {
        if (memo_)
            memo_->clear();
    }

private:
    // An empty text holds no line; a text holds its lines.
    QStringList lines() const
    {
        if (!memo_ || memo_->document()->isEmpty())
            return {};
        // A text that ends in a newline gives a last empty line: "a\nb\n" reads as three lines.
        return memo_->toPlainText().split(u'\n');
    }
    void store(const QStringList &l) { memo_->setPlainText(l.join(u'\n')); }
    QPointer<QPlainTextEdit> memo_;
};

// A combo box that tells its control when its list opens and closes.
class ComboWidget : public QComboBox {
public:
    explicit ComboWidget(TCustomComboBox &owner) : owner_(owner) {}
    void showPopup() override
    {
        // OnDropDown runs before the list opens, so its handler can still fill the items that
        // show.
        if (owner_.OnDropDown)
            owner_.dispatch([&] { owner_.OnDropDown(&owner_); });
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // OnCloseUp runs only once the list is hidden.
        if (owner_.OnCloseUp)
            owner_.dispatch([&] { owner_.OnCloseUp(&owner_); });
    }

private:
    TCustomComboBox &owner_;
};

} // namespace

// ---------------------------------------------------------------------------
// TControl

const ClassInfo &TControl::staticClassInfo()
{
    // Enabled and Visible are published with the default 1; the position, size and other
    // properties have none.
    static const PropInfo props[] = {
        property<&TControl::Left, &TControl::SetLeft>("Left", tiInteger),
        property<&TControl::Top, &TControl::SetTop>("Top", tiInteger),
        property<&TControl::Width, &TControl::SetWidth>("Width", tiInteger),
        property<&TControl::Height, &TControl::SetHeight>("Height", tiInteger),
        property<&TControl::Enabled, &TControl::SetEnabled>("Enabled", tiBoolean).defaultsTo(1),
        property<&TControl::Visible, &TControl::SetVisible>("Visible", tiBoolean).defaultsTo(1),
        property<&TControl::Color, &TControl::SetColor>("Color", tiColor),
        property<&TControl::Font>("Font", classType<TFont>("TFont")),
        property<&TControl::Hint, &TControl::SetHint>("Hint", tiString),
        event<&TControl::OnCanResize>("OnCanResize", tiCanResizeEvent),
        event<&TControl::OnClick>("OnClick", tiNotifyEvent),
        event<&TControl::OnDblClick>("OnDblClick", tiNotifyEvent),
        event<&TControl::OnMouseDown>("OnMouseDown", tiMouseEvent),
        event<&TControl::OnMouseMove>("OnMouseMove", tiMouseMoveEvent),
        event<&TControl::OnMouseUp>("OnMouseUp", tiMouseEvent),
        event<&TControl::OnResize>("OnResize", tiNotifyEvent),
    };
    // Built once on the first call, with TComponent as the parent class.
    static const ClassInfo info = makeClassInfo<TControl, TComponent>("TControl", props);
    return info;
}

// The filter exists before any widget, so setWidget can install it. Colour 0xFF00000F is system
// index 15, which toQColor reads from the palette's Button role.
TControl::TControl(TComponent *owner)
    : TComponent(owner), filter_(std::make_unique<WidgetFilter>(*this)), font_(std::make_unique<TFont>()),
      color_(static_cast<int>(0xFF00000Fu))
{
    // A change of the Font object is applied to the widget at once.
    font_->OnChange = [this](TObject *) { applyFont(); };
}

TControl::~TControl()
{
    // SetParent(nullptr) takes this control out of its parent's list of controls before it goes.
    if (parent_)
        SetParent(nullptr);
    if (QWidget *w = widget_.data()) {
        // Nothing the widget does while it goes reaches this half-gone object.
        w->removeEventFilter(filter_.get());
        w->blockSignals(true);
        // Deleting the widget also deletes its child widgets. Their controls then read a null
        // widget through the connection each made in setWidget.
        delete w;
    }
}

void TControl::setWidget(QWidget *widget)
{
    widget_ = widget;
    // The object name follows the component's name; SetName keeps the two in step.
    widget->setObjectName(Name());
    tagWidget();
    widget->installEventFilter(filter_.get());
    // Mouse tracking lets OnMouseMove fire without a button held.
    widget->setMouseTracking(true);
    // The filter is the connection's context, so the connection ends with this control's filter
    // and the lambda never runs on a destroyed control.
    QObject::connect(widget, &QObject::destroyed, filter_.get(), [this] { widget_ = nullptr; });
}

void TControl::tagWidget()
{
    QWidget *w = widget();
    if (!w)
        return;
    // Every control's widget gets its class name; a form's widget also gets its parent class's
    // name.
    platform::setFormClass(w, classInfo().name());
    if (dynamic_cast<TCustomForm *>(this))
        platform::tagForm(w, classInfo().name(), classInfo().parent()->name());
}

void TControl::SetName(const QString &name)
{
    TComponent::SetName(name);
    if (QWidget *w = widget())
        w->setObjectName(name);
}

void TControl::SetParent(TWinControl *parent)
{
    if (parent == parent_)
        return;
    // Walking up from the new parent reaches this control when the new parent is the control
    // itself or lies inside it; a panel put into a button of its own raises.
    for (const TControl *p = parent; p; p = p->parent_)
        if (p == this)
            throw ClassError(QStringLiteral("Элемент не может быть родителем самого себя"));
    if (parent_) {
        auto &siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_)
        parent_->controls_.push_back(this);
    QWidget *w = widget();
    if (!w)
        return;
    // Reparenting hides the widget by Qt's rule, so its place is kept. Its visibility is restored
    // from visible_ only once it has a parent widget, so a control without one stays hidden
    // instead of becoming a window.
    const QRect place = w->geometry();
    w->setParent(parent_ ? parent_->widget() : nullptr);
    w->setGeometry(place);
    if (parent_ && parent_->widget())
        w->setVisible(visible_);
}

int TControl::Left() const
{
    return widget() ? widget()->x() : 0;
}

int TControl::Top() const
{
    return widget() ? widget()->y() : 0;
}

int TControl::Width() const
{
    return widget() ? widget()->width() : 0;
}

int TControl::Height() const
{
    return widget() ? widget()->height() : 0;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    QWidget *w = widget();
    if (!w)
        return;
    // OnCanResize is asked only when the size changes. A handler that clears resize cancels the
    // move as well as the resize.
    if ((width != w->width() || height != w->height()) && OnCanResize) {
        bool resize = true;
        dispatch([&] { OnCanResize(this, width, height, resize); });
        if (!resize)
            return;
    }
    w->move(left, top);
    // Negative sizes are clamped to 0.
    w->resize(std::max(width, 0), std::max(height, 0));
}

bool TControl::Enabled() const
{
    // The attribute is set only by disabling this widget itself, so a control inside a disabled
    // parent still reads as enabled.
    return widget() && !widget()->testAttribute(Qt::WA_ForceDisabled);
}

void TControl::SetEnabled(bool value)
{
    if (QWidget *w = widget())
        w->setEnabled(value);
}

void TControl::SetVisible(bool value)
{
    // visible_ is kept even without a widget to show it, so SetParent can apply it later.
    visible_ = value;
    QWidget *w = widget();
    // A control shows inside its parent; alone it would be a window of its own.
    if (w && (w->parentWidget() || dynamic_cast<TCustomForm *>(this)))
        w->setVisible(value);
}

void TControl::SetColor(int value)
{
    color_ = value;
    QWidget *w = widget();
    if (!w)
        return;
    // clNone and clDefault give an invalid colour, so the background role goes back to the
    // application palette's colour for this widget.
    const QColor color = toQColor(value);
    QPalette palette = w->palette();
    if (color.isValid()) {
        palette.setColor(w->backgroundRole(), color);
        w->setAutoFillBackground(true);
    } else {
        palette.setColor(w->backgroundRole(), QApplication::palette(w).color(w->backgroundRole()));
    }
    w->setPalette(palette);
}

void TControl::applyFont()
{
    QWidget *w = widget();
    if (!w)
        return;
    QFont f = w->font();
    f.setFamily(font_->Name());
    // A negative height gives the pixel size from its magnitude, so -11 and 11 both give 11
    // pixels; 0 keeps the widget's own size.
    if (font_->Height() < 0)
        f.setPixelSize(-font_->Height());
    else if (font_->Height() > 0)
        f.setPixelSize(font_->Height());
    const int style = font_->Style();
    // Style is a set of bits, one at the position of each of fsBold, fsItalic, fsUnderline and
    // fsStrikeOut.
    f.setBold(style & (1 << fsBold));
    f.setItalic(style & (1 << fsItalic));
    f.setUnderline(style & (1 << fsUnderline));
    f.setStrikeOut(style & (1 << fsStrikeOut));
    w->setFont(f);
    // The text colour changes only for a valid colour; clNone and clDefault leave the widget's
    // own.
    const QColor color = toQColor(font_->Color());
    if (color.isValid()) {
        QPalette palette = w->palette();
        palette.setColor(w->foregroundRole(), color);
        w->setPalette(palette);
    }
}

QString TControl::Hint() const
{
    return widget() ? widget()->toolTip() : QString();
}

void TControl::SetHint(const QString &value)
{
    if (QWidget *w = widget())
        w->setToolTip(value);
}

void TControl::Click()
{
    if (OnClick)
        dispatch([&] { OnClick(this); });
}

TCustomForm *TControl::ParentForm() const
{
    // The search starts at the parent, so a form is never its own ParentForm.
    for (TControl *p = parent_; p; p = p->parent_)
        if (auto *form = dynamic_cast<TCustomForm *>(p))
            return form;
    return nullptr;
}

bool TControl::handleEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const auto *e = static_cast<QMouseEvent *>(event);
        // A press goes to OnMouseDown and a release to OnMouseUp, with the position relative to
        // the widget.
        const TMouseEvent &handler = event->type() == QEvent::MouseButtonPress ? OnMouseDown : OnMouseUp;
        if (handler) {
            const QPoint at = e->position().toPoint();
            dispatch([&] {
                handler(this, mouseButtonOf(e->button()), shiftStateOf(e->modifiers(), e->buttons()), at.x(),
                        at.y());
            });
        }
        // Controls without a clicked signal click on the release inside them.
        if (event->type() == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton &&
            (dynamic_cast<TLabel *>(this) || dynamic_cast<TPanel *>(this) || dynamic_cast<TCustomForm *>(this)) &&
            widget() && widget()->rect().contains(e->position().toPoint()))
            Click();
        // Mouse events always go on to the widget, so buttons and lists still react to them.
        return false;
    }
    case QEvent::MouseButtonDblClick:
        if (OnDblClick)
            dispatch([&] { OnDblClick(this); });
        return false;
    case QEvent::MouseMove:
        if (OnMouseMove) {
            const auto *e = static_cast<QMouseEvent *>(event);
            const QPoint at = e->position().toPoint();
            dispatch([&] { OnMouseMove(this, shiftStateOf(e->modifiers(), e->buttons()), at.x(), at.y()); });
        }
        return false;
    case QEvent::Resize:
        if (OnResize)
            dispatch([&] { OnResize(this); });
        // The widget's own resize handling runs as well.
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// TWinControl

const ClassInfo &TWinControl::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TWinControl::TabOrder, &TWinControl::SetTabOrder>("TabOrder", tiInteger),
        event<&TWinControl::OnEnter>("OnEnter", tiNotifyEvent),
        event<&TWinControl::OnExit>("OnExit", tiNotifyEvent),
        event<&TWinControl::OnKeyDown>("OnKeyDown", tiKeyEvent),
        event<&TWinControl::OnKeyPress>("OnKeyPress", tiKeyPressEvent),
        event<&TWinControl::OnKeyUp>("OnKeyUp", tiKeyEvent),
    };
    static const ClassInfo info = makeClassInfo<TWinControl, TControl>("TWinControl", props);
    return info;
}

TWinControl::~TWinControl()
{
    // The children outlive this list; they forget their parent.
    for (TControl *child : controls_)
        child->parent_ = nullptr;
    // The children are not deleted here; only their parent link is cut.
    controls_.clear();
}

void TWinControl::SetFocus()
{
    if (QWidget *w = widget())
        w->setFocus(Qt::OtherFocusReason);
}

void TWinControl::SetTabOrder(int value)
{
    // Negative values count as 0.
    tabOrder_ = std::max(value, 0);
    TWinControl *parent = Parent();
    if (!parent)
        return;
    // Only siblings that are windowed controls with a widget take part.
    std::vector<TWinControl *> order;
    for (TControl *c : parent->Controls())
        if (auto *w = dynamic_cast<TWinControl *>(c); w && w->widget())
            order.push_back(w);
    // The sort is stable, so siblings with equal values keep their order in Controls(); two with 0
    // stay in the order they were added.
    std::stable_sort(order.begin(), order.end(),
                     [](const TWinControl *a, const TWinControl *b) { return a->tabOrder_ < b->tabOrder_; });
    // Each widget is chained to the next, so three controls a, b, c set a before b and b before c.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1]->widget(), order[i]->widget());
}

bool TWinControl::keyEvent(QKeyEvent &e, QWidget *receiver)
{
    // retyping_ is set while a replaced character is sent to the widget, so that event passes
    // without reaching the handlers again.
    if (retyping_)
        return false;
    const int shift = shiftStateOf(e.modifiers());
    if (e.type() == QEvent::KeyRelease) {
        if (!OnKeyUp)
            return false;
        int key = virtualKeyOf(e.key());
        const int before = key;
        dispatch([&] { OnKeyUp(this, key, shift); });
        // A release is swallowed only when the handler sets a nonzero key to 0.
        return before != 0 && key == 0;
    }
    if (OnKeyDown) {
        int key = virtualKeyOf(e.key());
        const int before = key;
        dispatch([&] { OnKeyDown(this, key, shift); });
        // A handler that sets the key to 0 swallows the press, and OnKeyPress is not asked.
        if (before != 0 && key == 0)
            return true;
    }
    // Only a press with exactly one character of text reaches OnKeyPress, so arrows and Shift
    // alone never do.
    if (OnKeyPress && e.text().size() == 1) {
        const QChar typed = e.text().front();
        QChar key = typed;
        dispatch([&] { OnKeyPress(this, key); });
        // A handler that sets the null character swallows the key.
        if (key.isNull())
            return true;
        // Example: a handler turns '.' into ','. The widget then gets a new press with the text
        // "," and Key_unknown, while a letter is sent with its capital's code. The original press
        // is swallowed.
        if (key != typed && receiver) {
            // The widget gets the handler's character instead.
            QKeyEvent retyped(QEvent::KeyPress, key.isLetter() ? int(key.toUpper().unicode()) : int(Qt::Key_unknown),
                              e.modifiers(), QString(key));
            retyping_ = true;
            QCoreApplication::sendEvent(receiver, &retyped);
            retyping_ = false;
            return true;
        }
    }
    return false;
}

bool TWinControl::handleEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // A press no key handler took still goes to TControl's handling, which lets it through to
        // the widget.
        if (keyEvent(*static_cast<QKeyEvent *>(event), widget()))
            return true;
        return TControl::handleEvent(event);
    case QEvent::KeyRelease:
        // Releases go only to the key handlers.
        return keyEvent(*static_cast<QKeyEvent *>(event), widget());
    case QEvent::FocusIn:
        if (OnEnter)
            dispatch([&] { OnEnter(this); });
        return false;
    case QEvent::FocusOut:
        if (OnExit)
            dispatch([&] { OnExit(this); });
        return false;
    default:
        return TControl::handleEvent(event);
    }
}

const ClassInfo &TGraphicControl::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TGraphicControl, TControl>("TGraphicControl", {});
    return info;
}

const ClassInfo &TCustomControl::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TCustomControl, TWinControl>("TCustomControl", {});
    return info;
}

// ---------------------------------------------------------------------------
// The plain controls

const ClassInfo &TButton::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TButton::Cancel, &TButton::SetCancel>("Cancel", tiBoolean).defaultsTo(false),
        property<&TButton::Caption, &TButton::SetCaption>("Caption", tiCaption),
        property<&TButton::Default, &TButton::SetDefault>("Default", tiBoolean).defaultsTo(false),
        field<&TButton::ModalResult>("ModalResult", tiModalResult).defaultsTo(0),
    };
    static const ClassInfo info = makeClassInfo<TButton, TWinControl>("TButton", props);
    return info;
}

TButton::TButton(TComponent *owner) : TWinControl(owner)
{
    // Made at 75 by 25, and any other control's widget is likewise made at a size of its own.
    auto *button = new QPushButton;
    button->resize(75, 25);
    // Return is the form's (DialogKey): a dialog's own rule pressed the
    // button made first, "Отмена" too.
    button->setAutoDefault(false);
    setWidget(button);
    // clicked covers the mouse and the keyboard, and so does Click, which sets the form's modal
    // result before OnClick runs.
    QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
}

void TButton::SetDefault(bool value)
{
    // The stored flag is what Default reads and what DialogKey looks for through findButton.
    default_ = value;
    // Drawn as the default button.
    if (widget())
        static_cast<QPushButton *>(widget())->setDefault(value);
}

QString TButton::Caption() const
{
    return widget() ? static_cast<QPushButton *>(widget())->text() : QString();
}

void TButton::SetCaption(const QString &value)
{
    if (widget())
        static_cast<QPushButton *>(widget())->setText(value);
}

void TButton::Click()
{
    // When the button has a modal result, the form ends its modal showing through SetModalResult
    // before OnClick runs.
    if (ModalResult != 0)
        if (TCustomForm *form = ParentForm())
            form->SetModalResult(ModalResult);
    TWinControl::Click();
}

const ClassInfo &TLabel::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TLabel::Caption, &TLabel::SetCaption>("Caption", tiCaption),
    };
    static const ClassInfo info = makeClassInfo<TLabel, TGraphicControl>("TLabel", props);
    return info;
}

namespace {

// A label sized to its text, as the class library's labels are (AutoSize):
// a new one, its caption set, its font changed. Made without a size it was
// as large as a window (640 x 480) and showed its text at its middle, below
// a small form's bottom.
class FittedLabel : public QLabel {
public:
    FittedLabel() { fit(); }
    // Never smaller than 1 by 1, even with an empty caption.
    void fit() { resize(sizeHint().expandedTo(QSize(1, 1))); }

protected:
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        // QLabel handles the change first, so the new size hint already reflects the new font.
        if (event->type() == QEvent::FontChange)
            fit();
    }
};

} // namespace

TLabel::TLabel(TComponent *owner) : TGraphicControl(owner)
{
    setWidget(new FittedLabel);
}

QString TLabel::Caption() const
{
    return widget() ? static_cast<QLabel *>(widget())->text() : QString();
}

void TLabel::SetCaption(const QString &value)
{
    if (auto *label = static_cast<FittedLabel *>(widget())) {
        label->setText(value);
        // Setting the text does not resize the label, so it is fitted again.
        label->fit();
    }
}

const ClassInfo &TEdit::staticClassInfo()
{
    // The text property is published under the name Text, read and written through Caption and
    // SetCaption.
    static const PropInfo props[] = {
        property<&TEdit::Caption, &TEdit::SetCaption>("Text", tiCaption),
        event<&TEdit::OnChange>("OnChange", tiNotifyEvent),
    };
    static const ClassInfo info = makeClassInfo<TEdit, TWinControl>("TEdit", props);
    return info;
}

TEdit::TEdit(TComponent *owner) : TWinControl(owner)
{
    auto *edit = new QLineEdit;
    edit->resize(121, 21);
    setWidget(edit);
    // Colour 0xFF000005 is system index 5, read from the palette's Base role, so the background
    // follows the palette's colour for text entry.
    SetColor(static_cast<int>(0xFF000005u));
    // textChanged fires for SetCaption as well as for typing, so both run OnChange.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this] {
        if (OnChange)
            dispatch([&] { OnChange(this); });
    });
}

QString TEdit::Caption() const
{
    return widget() ? static_cast<QLineEdit *>(widget())->text() : QString();
}

void TEdit::SetCaption(const QString &value)
{
    if (widget())
        static_cast<QLineEdit *>(widget())->setText(value);
}

const ClassInfo &TMemo::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TMemo::Lines>("Lines", classType<TStrings>("TStrings")),
        event<&TMemo::OnChange>("OnChange", tiNotifyEvent),
    };
    static const ClassInfo info = makeClassInfo<TMemo, TWinControl>("TMemo", props);
    return info;
}

TMemo::TMemo(TComponent *owner) : TWinControl(owner)
{
    auto *memo = new QPlainTextEdit;
    memo->resize(185, 89);
    setWidget(memo);
    // The lines hold a QPointer to the memo and read as empty once it is gone.
    lines_ = std::make_unique<MemoLines>(memo);
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [this] {
        if (OnChange)
            dispatch([&] { OnChange(this); });
    });
}

TMemo::~TMemo() = default;

const ClassInfo &TCheckBox::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TCheckBox::Caption, &TCheckBox::SetCaption>("Caption", tiCaption),
        property<&TCheckBox::Checked, &TCheckBox::SetChecked>("Checked", tiBoolean).defaultsTo(0),
    };
    static const ClassInfo info = makeClassInfo<TCheckBox, TWinControl>("TCheckBox", props);
    return info;
}

TCheckBox::TCheckBox(TComponent *owner) : TWinControl(owner)
{
    auto *box = new QCheckBox;
    box->resize(97, 17);
    setWidget(box);
    // toggled fires on every change, from the user or from SetChecked, and on both checking and
    // unchecking, so each runs Click.
    QObject::connect(box, &QCheckBox::toggled, box, [this] { Click(); });
}

QString TCheckBox::Caption() const
{
    return widget() ? static_cast<QCheckBox *>(widget())->text() : QString();
}

void TCheckBox::SetCaption(const QString &value)
{
    if (widget())
        static_cast<QCheckBox *>(widget())->setText(value);
}

bool TCheckBox::Checked() const
{
    return widget() && static_cast<QCheckBox *>(widget())->isChecked();
}

void TCheckBox::SetChecked(bool value)
{
    if (widget())
        static_cast<QCheckBox *>(widget())->setChecked(value);
}

const ClassInfo &TRadioButton::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TRadioButton::Caption, &TRadioButton::SetCaption>("Caption", tiCaption),
        property<&TRadioButton::Checked, &TRadioButton::SetChecked>("Checked", tiBoolean).defaultsTo(0),
    };
    static const ClassInfo info = makeClassInfo<TRadioButton, TWinControl>("TRadioButton", props);
    return info;
}

TRadioButton::TRadioButton(TComponent *owner) : TWinControl(owner)
{
    auto *button = new QRadioButton;
    button->resize(113, 17);
    setWidget(button);
    // Only the button turned on runs Click; the one turned off in its group runs nothing.
    QObject::connect(button, &QRadioButton::toggled, button, [this](bool on) {
        if (on)
            Click();
    });
}

QString TRadioButton::Caption() const
{
    return widget() ? static_cast<QRadioButton *>(widget())->text() : QString();
}

void TRadioButton::SetCaption(const QString &value)
{
    if (widget())
        static_cast<QRadioButton *>(widget())->setText(value);
}

bool TRadioButton::Checked() const
{
    return widget() && static_cast<QRadioButton *>(widget())->isChecked();
}

void TRadioButton::SetChecked(bool value)
{
    if (widget())
        static_cast<QRadioButton *>(widget())->setChecked(value);
}

// ---------------------------------------------------------------------------
// Lists

const ClassInfo &TCustomListBox::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TCustomListBox::Items>("Items", classType<TStrings>("TStrings")),
        property<&TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex>("ItemIndex", tiInteger),
    };
    static const ClassInfo info = makeClassInfo<TCustomListBox, TWinControl>("TCustomListBox", props);
    return info;
}

TCustomListBox::TCustomListBox(TComponent *owner) : TWinControl(owner)
{
    auto *list = new QListWidget;
    list->resize(121, 97);
    setWidget(list);
    SetColor(static_cast<int>(0xFF000005u));
    items_ = std::make_unique<ListItems>(list);
    // currentRowChanged fires for SetItemIndex too, so a script's change of ItemIndex runs
    // OnClick.
    QObject::connect(list, &QListWidget::currentRowChanged, list, [this] { Click(); });
}

TCustomListBox::~TCustomListBox() = default;

int TCustomListBox::ItemIndex() const
{
    return widget() ? static_cast<QListWidget *>(widget())->currentRow() : -1;
}

void TCustomListBox::SetItemIndex(int value)
{
    if (auto *list = static_cast<QListWidget *>(widget()))
        list->setCurrentRow(value >= 0 && value < list->count() ? value : -1);
}

int TCustomListBox::SelCount() const
{
    return widget() ? static_cast<int>(static_cast<QListWidget *>(widget())->selectedItems().size()) : 0;
}

bool TCustomListBox::Selected(int index) const
{
    // Count is the widget's own count, so the check holds even when the user changed the list.
    if (index < 0 || index >= items_->Count())
        listIndexError(index);
    return static_cast<QListWidget *>(widget())->item(index)->isSelected();
}

void TCustomListBox::SetSelected(int index, bool value)
{
    if (index < 0 || index >= items_->Count())
        listIndexError(index);
    static_cast<QListWidget *>(widget())->item(index)->setSelected(value);
}

const ClassInfo &TListBox::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TListBox, TCustomListBox>("TListBox", {});
    return info;
}

const ClassInfo &TCustomComboBox::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TCustomComboBox::Items>("Items", classType<TStrings>("TStrings")),
        property<&TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex>("ItemIndex", tiInteger),
        property<&TCustomComboBox::Caption, &TCustomComboBox::SetCaption>("Text", tiCaption),
        event<&TCustomComboBox::OnChange>("OnChange", tiNotifyEvent),
        event<&TCustomComboBox::OnDropDown>("OnDropDown", tiNotifyEvent),
        event<&TCustomComboBox::OnCloseUp>("OnCloseUp", tiNotifyEvent),
    };
    static const ClassInfo info = makeClassInfo<TCustomComboBox, TWinControl>("TCustomComboBox", props);
    return info;
}

TCustomComboBox::TCustomComboBox(TComponent *owner) : TWinControl(owner)
{
    auto *combo = new ComboWidget(*this);
    // Editable, so Text may hold a text that is not one of the items.
    combo->setEditable(true);
    combo->resize(145, 21);
    setWidget(combo);
    items_ = std::make_unique<ComboItems>(combo);
    // OnChange fires when the current item changes, not while text is typed.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [this] {
        if (OnChange)
            dispatch([&] { OnChange(this); });
    });
}

TCustomComboBox::~TCustomComboBox() = default;

int TCustomComboBox::ItemIndex() const
{
    return widget() ? static_cast<QComboBox *>(widget())->currentIndex() : -1;
}

void TCustomComboBox::SetItemIndex(int value)
{
    if (auto *combo = static_cast<QComboBox *>(widget()))
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
}

QString TCustomComboBox::Caption() const
{
    return widget() ? static_cast<QComboBox *>(widget())->currentText() : QString();
}

void TCustomComboBox::SetCaption(const QString &value)
{
    if (auto *combo = static_cast<QComboBox *>(widget()))
        combo->setEditText(value);
}

bool TCustomComboBox::DroppedDown() const
{
    return widget() && static_cast<QComboBox *>(widget())->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool value)
{
    if (auto *combo = static_cast<QComboBox *>(widget()))
        value ? combo->showPopup() : combo->hidePopup();
}

const ClassInfo &TComboBox::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TComboBox, TCustomComboBox>("TComboBox", {});
    return info;
}

// ---------------------------------------------------------------------------
// Containers

const ClassInfo &TGroupBox::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TGroupBox::Caption, &TGroupBox::SetCaption>("Caption", tiCaption),
    };
    static const ClassInfo info = makeClassInfo<TGroupBox, TWinControl>("TGroupBox", props);
    return info;
}

TGroupBox::TGroupBox(TComponent *owner) : TWinControl(owner)
{
    auto *box = new QGroupBox;
    box->resize(185, 105);
    setWidget(box);
}

QString TGroupBox::Caption() const
{
    return widget() ? static_cast<QGroupBox *>(widget())->title() : QString();
}

void TGroupBox::SetCaption(const QString &value)
{
    if (widget())
        static_cast<QGroupBox *>(widget())->setTitle(value);
}

const ClassInfo &TPanel::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TPanel::Caption, &TPanel::SetCaption>("Caption", tiCaption),
    };
    static const ClassInfo info = makeClassInfo<TPanel, TCustomControl>("TPanel", props);
    return info;
}

namespace {

// A panel's frame with its caption in the middle.
class PanelWidget : public QFrame {
public:
    explicit PanelWidget(const TPanel &panel) : panel_(panel) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        // The caption comes from the panel and is drawn over the frame, centred in its whole
        // rectangle.
        if (panel_.Caption().isEmpty())
            return;
        QPainter p(this);
        p.drawText(rect(), Qt::AlignCenter, panel_.Caption());
    }

private:
    const TPanel &panel_;
};

} // namespace

TPanel::TPanel(TComponent *owner) : TCustomControl(owner)
{
    auto *frame = new PanelWidget(*this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->resize(185, 41);
    setWidget(frame);
}

void TPanel::SetCaption(const QString &value)
{
    caption_ = value;
    // update schedules a repaint, so the frame draws the new caption.
    if (QWidget *w = widget())
        w->update();
}

const ClassInfo &TControlScrollBar::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TControlScrollBar, TPersistent>("TControlScrollBar", {});
    return info;
}

const ClassInfo &TScrollingWinControl::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TScrollingWinControl, TWinControl>("TScrollingWinControl", {});
    return info;
}

const ClassInfo &TScrollBox::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TScrollBox, TScrollingWinControl>("TScrollBox", {});
    return info;
}

TScrollBox::TScrollBox(TComponent *owner) : TScrollingWinControl(owner)
{
    // A scroll box is only a sunken frame.
    auto *frame = new QFrame;
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame->resize(185, 41);
    setWidget(frame);
}

// ---------------------------------------------------------------------------
// Forms

// The form's canvas: a painter canvas on the form while OnPaint runs.
class FormCanvas : public TCanvas {
public:
    // Set only while OnPaint runs; at any other time the canvas has no target.
    gdi::Canvas *current = nullptr;

protected:
    gdi::Canvas *target() override { return current; }
};

const ClassInfo &TCustomForm::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TCustomForm::Caption, &TCustomForm::SetCaption>("Caption", tiCaption),
        property<&TCustomForm::ModalResult, &TCustomForm::SetModalResult>("ModalResult", tiModalResult),
        property<&TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle>("BorderStyle", tiFormBorderStyle)
            .defaultsTo(bsSizeable),
        property<&TCustomForm::Position, &TCustomForm::SetPosition>("Position", tiPosition).defaultsTo(poDesigned),
        event<&TCustomForm::OnActivate>("OnActivate", tiNotifyEvent),
        event<&TCustomForm::OnClose>("OnClose", tiCloseEvent),
        event<&TCustomForm::OnCloseQuery>("OnCloseQuery", tiCloseQueryEvent),
        event<&TCustomForm::OnCreate>("OnCreate", tiNotifyEvent),
        event<&TCustomForm::OnDeactivate>("OnDeactivate", tiNotifyEvent),
        event<&TCustomForm::OnDestroy>("OnDestroy", tiNotifyEvent),
        event<&TCustomForm::OnHide>("OnHide", tiNotifyEvent),
        event<&TCustomForm::OnPaint>("OnPaint", tiNotifyEvent),
        event<&TCustomForm::OnShow>("OnShow", tiNotifyEvent),
    };
    static const ClassInfo info = makeClassInfo<TCustomForm, TScrollingWinControl>("TCustomForm", props);
    return info;
}

// A form's key preview: the key events of the form's window reach its key
// handlers at their first receiver, the widget with the focus (or the form
// when the focus is elsewhere), before that widget's own handling, which
// turns Tab and the arrows into focus moves.
class KeyPreviewFilter : public QObject {
public:
    explicit KeyPreviewFilter(TCustomForm &form) : form_(form)
    {
        // Installed on the whole application, so it sees every key event; eventFilter keeps only
        // those of this form's window.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !watched->isWidgetType())
            return false;
        QWidget *form = form_.widget();
        auto *w = static_cast<QWidget *>(watched);
        // Keys of other windows pass.
        if (!form || (w != form && !form->isAncestorOf(w)))
            return false;
        // A key the focused control passes on comes to its parents too:
        // only its first arrival is previewed.
        QWidget *focus = QApplication::focusWidget();
        const bool focusInside = focus && (focus == form || form->isAncestorOf(focus));
        // A key the focused edit does not use is passed by Qt to its parents as well. Only the
        // event at the focused widget, or at the form when the focus is outside it, is previewed.
        if (w != (focusInside ? focus : form))
            return false;
        // True stops the widget's own handling, Tab and arrow focus moves included.
        return form_.keyEvent(*static_cast<QKeyEvent *>(event), w);
    }

private:
    TCustomForm &form_;
};

TCustomForm::TCustomForm(TComponent *owner) : TScrollingWinControl(owner), canvas_(std::make_unique<FormCanvas>())
{
    // Every form is a QDialog, made at 320 by 240.
    auto *dialog = new QDialog;
    dialog->resize(320, 240);
    setWidget(dialog);
    // A new form stays hidden until it is shown.
    SetVisible(false);
}

TCustomForm::~TCustomForm()
{
    // OnDestroy runs here, before the base destructors detach the controls and delete the widget.
    if (OnDestroy)
        dispatch([&] { OnDestroy(this); });
}

void TCustomForm::SetKeyPreview(bool on)
{
    // Turning it on twice keeps one filter; turning it off deletes the filter, and with it the
    // application's filter entry.
    if (on && !keyPreview_)
        keyPreview_ = std::make_unique<KeyPreviewFilter>(*this);
    else if (!on)
        keyPreview_.reset();
}

QDialog *TCustomForm::dialog() const
{
    return static_cast<QDialog *>(widget());
}

QString TCustomForm::Caption() const
{
    return widget() ? widget()->windowTitle() : QString();
}

void TCustomForm::SetCaption(const QString &value)
{
    if (QWidget *w = widget())
        w->setWindowTitle(value);
}

void TCustomForm::SetModalResult(int value)
{
    modalResult_ = value;
    // The result ends only a modal showing. During OnShow the dialog cannot end yet, so
    // closeAsked_ leaves it to the Show case after the handler.
    if (value != 0 && modal_ && dialog()) {
        if (showing_)
            closeAsked_ = true;
        else
            dialog()->done(value);
    }
}

void TCustomForm::SetBorderStyle(int value)
{
    borderStyle_ = value;
    QWidget *w = widget();
    if (!w)
        return;
    // bsSizeable and any unknown value give a plain dialog.
    Qt::WindowFlags flags = Qt::Dialog;
    switch (value) {
    case bsNone: flags = Qt::Dialog | Qt::FramelessWindowHint; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool; break;
    case bsSingle:
    case bsDialog: flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint; break;
    default: break;
    }
    const bool shown = w->isVisible();
    // Setting window flags hides a window by Qt's rule, so a shown form is shown again.
    w->setWindowFlags(flags);
    if (shown)
        w->show();
}

void TCustomForm::SetPosition(int value)
{
    position_ = value;
    QWidget *w = widget();
    // Only the two centring positions move the form at once, and both centre it on its screen's
    // available area. An area of 1920 by 1040 at 0,0 has its centre at 959,519, so a form of 320
    // by 240 moves to 799,399.
    if (!w || (value != poScreenCenter && value != poDesktopCenter))
        return;
    if (const QScreen *screen = w->screen()) {
        const QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

TCanvas *TCustomForm::Canvas() const
{
    return canvas_.get();
}

bool TCustomForm::CloseQuery()
{
    // With no handler the form may close.
    bool canClose = true;
    if (OnCloseQuery)
        dispatch([&] { OnCloseQuery(this, canClose); });
    return canClose;
}

void TCustomForm::Close()
{
    // Inside OnShow the close is left to the Show case, which closes the form after the handler
    // returns.
    if (showing_)
        closeAsked_ = true;
    else if (QWidget *w = widget())
        w->close();
}

int TCustomForm::ShowModal()
{
    QDialog *d = dialog();
    if (!d)
        return mrCancel;
    // Cleared so that a result from an earlier showing is not returned again.
    modalResult_ = mrNone;
    modal_ = true;
    d->setModal(true);
    const int result = platform::execModal(*d);
    modal_ = false;
    // execModal's value is used only when neither SetModalResult nor the Close case set a result.
    if (modalResult_ == mrNone)
        modalResult_ = result;
    return modalResult_;
}

namespace {

// The buttons of the form's controls, at any depth, that are shown and
// enabled and pass the test: the first of them in the order they came.
TButton *findButton(const TWinControl &parent, bool (TButton::*test)() const)
{
    // The search is depth first, so a container's buttons are found at the container's place among
    // its siblings. A hidden or disabled container is skipped with everything inside it.
    for (TControl *c : parent.Controls()) {
        if (!c->Visible() || !c->Enabled())
            continue;
        if (auto *button = dynamic_cast<TButton *>(c); button && (button->*test)())
            return button;
        if (auto *inner = dynamic_cast<TWinControl *>(c))
            if (TButton *found = findButton(*inner, test))
                return found;
    }
    return nullptr;
}

} // namespace

bool TCustomForm::DialogKey(int key)
{
    QWidget *form = widget();
    if (!form)
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A button with the focus takes Return itself; else the default one.
        if (auto *pushed = qobject_cast<QPushButton *>(form->focusWidget()); pushed && form->isAncestorOf(pushed)) {
            if (pushed->isEnabled())
                pushed->click();
        } else if (TButton *button = findButton(*this, &TButton::Default)) {
            static_cast<QPushButton *>(button->widget())->click();
        }
        return true;
    }
    // Escape clicks the first shown, enabled Cancel button, and counts as taken even when there is
    // none.
    if (key == Qt::Key_Escape) {
        if (TButton *button = findButton(*this, &TButton::Cancel))
            static_cast<QPushButton *>(button->widget())->click();
        return true;
    }
    return false;
}

bool TCustomForm::handleEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // With key preview the form's handlers had the key before its
        // controls did. A key none took is the form's buttons'.
        const bool taken = keyPreview_ ? TControl::handleEvent(event) : TScrollingWinControl::handleEvent(event);
        const auto *key = static_cast<QKeyEvent *>(event);
        // A press that carries Shift, Ctrl, Alt or Meta is never a dialog key. Ctrl+Return goes to
        // the widget, while keypad Enter still counts, since only the keypad flag is ignored.
        return taken || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ? taken : DialogKey(key->key());
    }
    case QEvent::KeyRelease:
        // Previewed releases were already handled by the filter.
        if (keyPreview_)
            return false;
        return TScrollingWinControl::handleEvent(event);
    case QEvent::Close: {
        // A refused close leaves the window open.
        if (!CloseQuery()) {
            event->ignore();
            return true;
        }
        // Without an OnClose handler the form is only hidden.
        int action = caHide;
        if (OnClose)
            dispatch([&] { OnClose(this, action); });
        if (action == caNone) {
            event->ignore();
            return true;
        }
        if (action == caMinimize) {
            widget()->showMinimized();
            event->ignore();
            return true;
        }
        // A modal form closed without a result reports mrCancel.
        if (modal_ && modalResult_ == mrNone)
            modalResult_ = mrCancel;
        if (action == caFree)
            // Freed once the close is over, unless someone frees it first.
            QTimer::singleShot(0, widget(), [this] { delete this; });
        // False lets the dialog handle the close and hide.
        return false;
    }
    case QEvent::Show:
        // visible_ follows the widget's actual showing and hiding.
        visible_ = true;
        if (OnShow) {
            // showing_ is true only while OnShow runs, and the rollback restores it even when the
            // handler raises.
            const QScopedValueRollback<bool> showing(showing_, true);
            // Cleared so that a request from before this showing does not carry over.
            closeAsked_ = false;
            dispatch([&] { OnShow(this); });
        }
        // std::exchange reads the flag and clears it. The zero timer lets the show finish first;
        // then a modal form with a result ends with it, and any other form closes.
        if (std::exchange(closeAsked_, false))
            QTimer::singleShot(0, widget(), [this] {
                if (modal_ && modalResult_ != mrNone && dialog())
                    dialog()->done(modalResult_);
                else if (QWidget *w = widget())
                    w->close();
            });
        return false;
    case QEvent::Hide:
        visible_ = false;
        if (OnHide)
            dispatch([&] { OnHide(this); });
        return false;
    case QEvent::WindowActivate:
        if (OnActivate)
            dispatch([&] { OnActivate(this); });
        return false;
    case QEvent::WindowDeactivate:
        if (OnDeactivate)
            dispatch([&] { OnDeactivate(this); });
        return false;
    case QEvent::Paint:
        if (OnPaint) {
            // The canvas lives only while the handler runs, and the form's target is cleared
            // afterwards. True skips the dialog's own painting.
            gdi::PainterCanvas canvas(*widget(), gdi::PainterCanvas::metricsOf(*widget()));
            canvas_->current = &canvas;
            dispatch([&] { OnPaint(this); });
            canvas_->current = nullptr;
            return true;
        }
        return false;
    default:
        return TScrollingWinControl::handleEvent(event);
    }
}

const ClassInfo &TForm::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TForm, TCustomForm>("TForm", {});
    return info;
}

const ClassInfo &TDataModule::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TDataModule, TComponent>("TDataModule", {});
    return info;
}

// ---------------------------------------------------------------------------
// The application

const ClassInfo &TApplication::staticClassInfo()
{
    static const PropInfo props[] = {
        property<&TApplication::Title, &TApplication::SetTitle>("Title", tiString),
    };
    static const ClassInfo info = makeClassInfo<TApplication, TComponent>("TApplication", props);
    return info;
}

QString TApplication::ExeName() const
{
    return QCoreApplication::applicationFilePath();
}

QString TApplication::Title() const
{
    return QGuiApplication::applicationDisplayName();
}

void TApplication::SetTitle(const QString &value)
{
    QGuiApplication::setApplicationDisplayName(value);
}

void TApplication::Minimize()
{
    // Every visible top-level window is minimized, not only forms made by scripts.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->showMinimized();
}

void TApplication::Restore()
{
    // Only minimized windows are restored, to their normal state.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isMinimized())
            w->showNormal();
}

void TApplication::ProcessMessages()
{
    // Runs the events pending now and returns without waiting for more.
    QCoreApplication::processEvents();
}

TApplication *Application()
{
    // Made once on the first call and never deleted, named "Application".
    static TApplication *application = [] {
        auto *a = new TApplication;
        a->SetName(QStringLiteral("Application"));
        return a;
    }();
    return application;
}

} // namespace platform::forms
