#pragma once
// Controls and forms for scripts and the XML report library's dialog pages:
// class-library components, each owning the Qt widget that shows it (a
// QPushButton for a TButton, a QDialog for a TForm). Their published tables
// say what a script, a template file or a property editor may read and
// write; the properties forward to the widget.
//
// The published set, fixed here once: Name, Tag, Left, Top, Width, Height,
// Enabled, Visible, Color, Font, Hint (every control); TabOrder (window
// controls); Caption (buttons, labels, check and radio boxes, group boxes,
// panels, forms) or Text (edits, combo boxes); Checked; Items (list and
// combo boxes); Lines (memos); ItemIndex; ModalResult (buttons, forms);
// BorderStyle and Position (forms); and the events below.
//
// Events are typed closures. A control turns the widget's signals (clicked,
// textChanged, currentIndexChanged) and the events an event filter sees
// (mouse, keys, close, resize, show, paint) into the event's arguments and
// applies what the handler hands back: a key cleared swallows it, CanClose
// false keeps the window open. A handler's error never reaches Qt's event
// loop: it goes to the platform's error service (platform/ErrorReport.h).
//
// Lifetime: the owner frees its components; freeing a control deletes its
// widget (and the widgets inside it). A widget Qt deletes with its parent
// tells its control, which then holds no widget: its properties read their
// defaults and take no writes. OnCanResize can veto only a resize made
// through SetBounds (or Left, Top, Width, Height): Qt lets nobody veto the
// user's resize of a window.

#include "platform/ErrorReport.h"
#include "platform/classlib/Canvas.h"
#include "platform/classlib/Classes.h"
#include "platform/classlib/Events.h"
#include "platform/classlib/Graphics.h"

#include <QChar>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QDialog;
class QEvent;
class QKeyEvent;

namespace platform::forms {

using classlib::ClassInfo;
using classlib::TComponent;
using classlib::TNotifyEvent;
using classlib::TObject;
using classlib::TypeInfo;

// The events' types are the class library's (platform/classlib/Events.h),
// which the script engine's event adapters make closures of.
using classlib::ssAlt;
using classlib::ssCtrl;
using classlib::ssDouble;
using classlib::ssLeft;
using classlib::ssMiddle;
using classlib::ssRight;
using classlib::ssShift;
using classlib::mbLeft;
using classlib::mbMiddle;
using classlib::mbRight;
using classlib::caFree;
using classlib::caHide;
using classlib::caMinimize;
using classlib::caNone;
using classlib::TCanResizeEvent;
using classlib::TCloseEvent;
using classlib::TCloseQueryEvent;
using classlib::TKeyEvent;
using classlib::TKeyPressEvent;
using classlib::TMouseEvent;
using classlib::TMouseMoveEvent;
using classlib::tiCanResizeEvent;
using classlib::tiCloseEvent;
using classlib::tiCloseQueryEvent;
using classlib::tiKeyEvent;
using classlib::tiKeyPressEvent;
using classlib::tiMouseEvent;
using classlib::tiMouseMoveEvent;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter };

// The virtual-key code of a Qt key (0 for a key without one).
int virtualKeyOf(int qtKey);
// The shift state's bits of Qt's modifiers and buttons.
int shiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

class TWinControl;
class TCustomForm;
class WidgetFilter;

class TControl : public TComponent {
    TOLVANE_CLASSINFO
public:
    explicit TControl(TComponent *owner = nullptr);
    ~TControl() override;

    // The widget, none once Qt deleted it.
    QWidget *widget() const { return widget_.data(); }

    TWinControl *Parent() const { return parent_; }
    void SetParent(TWinControl *parent);
    void SetName(const QString &name) override;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
    void SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
    void SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
    void SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }
    // Asks OnCanResize first when the size changes.
    void SetBounds(int left, int top, int width, int height);
    bool Enabled() const;
    void SetEnabled(bool value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    int Color() const { return color_; }
    void SetColor(int value);
    classlib::TFont *Font() const { return font_.get(); }
    QString Hint() const;
    void SetHint(const QString &value);
    // The caption or text the class shows (Caption or Text).
    virtual QString Caption() const { return {}; }
    virtual void SetCaption(const QString &) {}

    TCanResizeEvent OnCanResize;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnResize;

    // Runs a handler of this control; its error goes to the error service.
    template <class F>
    void dispatch(F &&call);
    // What a click does (buttons also end a modal form).
    virtual void Click();
    // The form that holds the control, none when it stands alone.
    TCustomForm *ParentForm() const;

protected:
    // Takes the widget: named and tagged with the class, watched for its
    // events and its deletion.
    void setWidget(QWidget *widget);
    // Tags the widget with the class being made (a descendant's constructor
    // calls it again, as its base tagged the widget with the base's class).
    void tagWidget();
    // An event of the widget; true swallows it.
    virtual bool handleEvent(QEvent *event);
    bool visible_ = true;

private:
    friend class WidgetFilter;
    friend class TWinControl;
    void applyFont();
    QPointer<QWidget> widget_;
    std::unique_ptr<WidgetFilter> filter_;
    TWinControl *parent_ = nullptr;
    std::unique_ptr<classlib::TFont> font_;
    int color_;
};

class TWinControl : public TControl {
    TOLVANE_CLASSINFO
public:
    using TControl::TControl;
    ~TWinControl() override;
    void SetFocus();
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int value);
    // The controls whose Parent this is, in the order they came.
    const std::vector<TControl *> &Controls() const { return controls_; }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

protected:
    bool handleEvent(QEvent *event) override;
    // The key handlers for a key event that goes to `receiver` (which gets
    // the character OnKeyPress changes); true when they swallowed it.
    bool keyEvent(QKeyEvent &event, QWidget *receiver);

private:
    friend class TControl;
    std::vector<TControl *> controls_;
    int tabOrder_ = 0;
    bool retyping_ = false;
};

class TGraphicControl : public TControl {
    TOLVANE_CLASSINFO
public:
    using TControl::TControl;
};

class TCustomControl : public TWinControl {
    TOLVANE_CLASSINFO
public:
    using TWinControl::TWinControl;
};

class TButton : public TWinControl {
    TOLVANE_CLASSINFO
public:
    explicit TButton(TComponent *owner = nullptr);
    QString Caption() const override;
    void SetCaption(const QString &value) override;
    // The modal result a click gives the button's form.
    int ModalResult = 0;
    void Click() override;
    // Return on the button's form presses the default button (unless
    // another button has the focus), Escape the cancel button, as the class
    // library's forms do; no other button is pressed by them.
    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }

private:
    bool default_ = false;
    bool cancel_ = false;
};

class TLabel : public TGraphicControl {
    TOLVANE_CLASSINFO
public:
    explicit TLabel(TComponent *owner = nullptr);
    QString Caption() const override;
    void SetCaption(const QString &value) override;
};

class TEdit : public TWinControl {
    TOLVANE_CLASSINFO
public:
    explicit TEdit(TComponent *owner = nullptr);
    QString Caption() const override;
    void SetCaption(const QString &value) override;
    TNotifyEvent OnChange;
};

class TMemo : public TWinControl {
    TOLVANE_CLASSINFO
public:
    explicit TMemo(TComponent *owner = nullptr);
    ~TMemo() override;
    classlib::TStrings *Lines() const { return lines_.get(); }
    TNotifyEvent OnChange;

private:
    std::unique_ptr<classlib::TStrings> lines_;
};

// Check and radio boxes: OnClick comes when Checked changes.
class TCheckBox : public TWinControl {
    TOLVANE_CLASSINFO
public:
    explicit TCheckBox(TComponent *owner = nullptr);
    QString Caption() const override;
    void SetCaption(const QString &value) override;
    bool Checked() const;
    void SetChecked(bool value);
};

class TRadioButton : public TWinControl {
    TOLVANE_CLASSINFO
public:
    explicit TRadioButton(TComponent *owner = nullptr);
    QString Caption() const override;
    void SetCaption(const QString &value) override;
    bool Checked() const;
    void SetChecked(bool value);
};

class TCustomListBox : public TWinControl {
    TOLVANE_CLASSINFO
public:
    explicit TCustomListBox(TComponent *owner = nullptr);
    ~TCustomListBox() override;
    classlib::TStrings *Items() const { return items_.get(); }
    // -1: none.
    int ItemIndex() const;
    void SetItemIndex(int value);
    int SelCount() const;
    bool Selected(int index) const;
    void SetSelected(int index, bool value);

private:
    std::unique_ptr<classlib::TStrings> items_;
};

class TListBox : public TCustomListBox {
    TOLVANE_CLASSINFO
public:
    explicit TListBox(TComponent *owner = nullptr) : TCustomListBox(owner) { tagWidget(); }
};

class TCustomComboBox : public TWinControl {
    TOLVANE_CLASSINFO
public:
    explicit TCustomComboBox(TComponent *owner = nullptr);
    ~TCustomComboBox() override;
    classlib::TStrings *Items() const { return items_.get(); }
    int ItemIndex() const;
    void SetItemIndex(int value);
    QString Caption() const override;
    void SetCaption(const QString &value) override;
    bool DroppedDown() const;
    void SetDroppedDown(bool value);

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

private:
    std::unique_ptr<classlib::TStrings> items_;
};

class TComboBox : public TCustomComboBox {
    TOLVANE_CLASSINFO
public:
    explicit TComboBox(TComponent *owner = nullptr) : TCustomComboBox(owner) { tagWidget(); }
};

class TGroupBox : public TWinControl {
    TOLVANE_CLASSINFO
public:
    explicit TGroupBox(TComponent *owner = nullptr);
    QString Caption() const override;
    void SetCaption(const QString &value) override;
};

class TPanel : public TCustomControl {
    TOLVANE_CLASSINFO
public:
    explicit TPanel(TComponent *owner = nullptr);
    QString Caption() const override { return caption_; }
    void SetCaption(const QString &value) override;

private:
    QString caption_;
};

class TControlScrollBar : public classlib::TPersistent {
    TOLVANE_CLASSINFO
};

class TScrollingWinControl : public TWinControl {
    TOLVANE_CLASSINFO
public:
    using TWinControl::TWinControl;
};

class TScrollBox : public TScrollingWinControl {
    TOLVANE_CLASSINFO
public:
    explicit TScrollBox(TComponent *owner = nullptr);
};

class FormCanvas;
class KeyPreviewFilter;

// A form: a QDialog. Close asks OnCloseQuery, then OnClose (Action caHide
// hides, caFree frees the form once the event is over, caNone keeps it);
// ShowModal runs through the answers service (platform::execModal), and
// a ModalResult other than mrNone ends it.
class TCustomForm : public TScrollingWinControl {
    TOLVANE_CLASSINFO
public:
    explicit TCustomForm(TComponent *owner = nullptr);
    ~TCustomForm() override;

    QDialog *dialog() const;
    // Return and Escape as the form's buttons take them (TButton::Default,
    // TButton::Cancel); true when the key was the form's.
    bool DialogKey(int key);
    QString Caption() const override;
    void SetCaption(const QString &value) override;
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int value);
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int value);
    int Position() const { return position_; }
    void SetPosition(int value);
    // Draws on the form while OnPaint runs; refuses drawing otherwise.
    classlib::TCanvas *Canvas() const;

    void Close();
    int ShowModal();
    // Whether the form may close: OnCloseQuery's answer.
    bool CloseQuery();
    // With key preview the form's key handlers get every key of its
    // controls before the control with the focus does, the arrow and Tab
    // keys too (before they move the focus); a key they swallow goes no
    // further.
    bool KeyPreview() const { return keyPreview_ != nullptr; }
    void SetKeyPreview(bool on);

    TNotifyEvent OnActivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;
    TNotifyEvent OnShow;

protected:
    bool handleEvent(QEvent *event) override;

private:
    int modalResult_ = 0;
    int borderStyle_ = bsSizeable;
    int position_ = poDesigned;
    bool modal_ = false;
    // While its OnShow runs: a close asked for then (ModalResult set, Close)
    // waits until the form is shown, as the modal loop that waits for the
    // close only starts then (closed before, it waited for a hidden form).
    bool showing_ = false;
    bool closeAsked_ = false;
    std::unique_ptr<FormCanvas> canvas_;
    friend class KeyPreviewFilter;
    std::unique_ptr<KeyPreviewFilter> keyPreview_;
};

class TForm : public TCustomForm {
    TOLVANE_CLASSINFO
public:
    explicit TForm(TComponent *owner = nullptr) : TCustomForm(owner) { tagWidget(); }
};

class TDataModule : public TComponent {
    TOLVANE_CLASSINFO
public:
    using TComponent::TComponent;
};

// The program's application object as scripts see it.
class TApplication : public TComponent {
    TOLVANE_CLASSINFO
public:
    using TComponent::TComponent;
    QString ExeName() const;
    QString Title() const;
    void SetTitle(const QString &value);
    void Minimize();
    void Restore();
    void ProcessMessages();
};

// The one application object (made on first use).
TApplication *Application();

// Registers the controls, forms and dialogs by name; again does no harm.
void registerFormClasses();

// The element type of a class property of the controls' and dialogs' tables.
template <class T>
const TypeInfo &classType(const char *name)
{
    static const TypeInfo type{name, classlib::Kind::Class, {}, nullptr, &T::staticClassInfo};
    return type;
}

template <class F>
void TControl::dispatch(F &&call)
{
    platform::guarded(std::forward<F>(call));
}

} // namespace platform::forms
