/*
 * Keeps a wrapped window control in step with its report object's position, size, font,
 * visibility, enabled state and caption; the object owns the control. Each setter first lets the
 * base class store the value, then pushes it to the control through the library's
 * DialogControlWindows. Every push is skipped when there is no library, no window side or no
 * control yet, so the object can work alone with its own values. A kind's constructor hands over
 * the control through InitControl, which applies everything stored so far in one go. Draw asks the
 * window side for a picture of the control and copies it onto the canvas without scaling.
 */
#include "xmlreports/DialogControl.h"

#include "platform/Rounding.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Types.h"
#include "platform/gdi/Canvas.h"
#include "xmlreports/PublishedTypes.h"
#include "xmlreports/XmlReportLibrary.h"

#include <algorithm>

namespace xmlreports {

using namespace platform::classlib;

namespace {

// Whole pixels, within what a window can be: a template may hold any number.
int pixels(double value)
{
    // Clamps to ±32767 after rounding, so 40000.2 gives 32767 and -50000 gives -32767.
    return static_cast<int>(std::clamp<std::int64_t>(platform::roundHalfEven(value), -32767, 32767));
}

} // namespace

TfrxDialogControl::TfrxDialogControl(TComponent *owner) : TfrxReportComponent(owner)
{
    // A constructor's virtual call goes no further down than this class, so this runs this class's
    // SetParentFont. With no control yet, only the base flag changes.
    SetParentFont(true);
}

DialogControlWindows *TfrxDialogControl::windows() const
{
    XmlReportLibrary *library = Library();
    // Gives null when the object has no library or the library has no window side. Every caller
    // checks for this.
    return library ? library->DialogControls : nullptr;
}

TfrxDialogControl::~TfrxDialogControl()
{
    // Children first: their controls sit inside this one's.
    Clear();
    // Deleting null does nothing, so an object that never got a control is handled too.
    delete control_;
    control_ = nullptr;
}

void TfrxDialogControl::InitControl(TComponent *control)
{
    // A control handed over earlier is deleted and replaced. Passing null drops the old control
    // and leaves the object without one.
    delete control_;
    control_ = control;
    if (!control_)
        return;
    // Setters that ran before this call had no control to push to, so all the stored state is
    // applied here.
    applyWindowParent();
    applyBounds();
    applyFont();
    if (DialogControlWindows *w = windows()) {
        // Enabled comes from enabled_ rather than Enabled(), because Enabled() would ask the new
        // control itself.
        w->SetVisible(control_, Visible());
        w->SetEnabled(control_, enabled_);
    }
}

QString TfrxDialogControl::BaseName() const
{
    // QString::remove drops every occurrence, so "TfrxButtonControl" becomes "Button".
    QString name = className();
    name.remove(QStringLiteral("Tfrx"));
    name.remove(QStringLiteral("Control"));
    return name;
}

void TfrxDialogControl::applyWindowParent()
{
    if (DialogControlWindows *w = windows(); w && control_)
        w->SetWindowParent(control_, Parent() ? Parent()->WindowControl() : nullptr);
}

void TfrxDialogControl::applyBounds()
{
    if (DialogControlWindows *w = windows(); w && control_)
        w->SetBounds(control_, pixels(Left()), pixels(Top()), pixels(Width()), pixels(Height()));
}

void TfrxDialogControl::applyFont()
{
    if (DialogControlWindows *w = windows(); w && control_)
        w->SetFont(control_, ConstFont());
}

void TfrxDialogControl::SetParent(TfrxComponent *parent)
{
    // The base stores the parent first because applyWindowParent reads Parent() back.
    TfrxReportComponent::SetParent(parent);
    applyWindowParent();
}

void TfrxDialogControl::SetLeft(double value)
{
    // applyBounds reads all four values back through the getters, so the base must store the new
    // value first. The same order holds for each setter below.
    TfrxReportComponent::SetLeft(value);
    applyBounds();
}

void TfrxDialogControl::SetTop(double value)
{
    TfrxReportComponent::SetTop(value);
    applyBounds();
}

void TfrxDialogControl::SetWidth(double value)
{
    TfrxReportComponent::SetWidth(value);
    applyBounds();
}

void TfrxDialogControl::SetHeight(double value)
{
    TfrxReportComponent::SetHeight(value);
    applyBounds();
}

void TfrxDialogControl::SetVisible(bool on)
{
    TfrxReportComponent::SetVisible(on);
    if (DialogControlWindows *w = windows(); w && control_)
        w->SetVisible(control_, on);
}

void TfrxDialogControl::SetParentFont(bool on)
{
    TfrxReportComponent::SetParentFont(on);
    applyFont();
}

void TfrxDialogControl::FontChangeNotify()
{
    // The control gets the font again whenever the object's font changes.
    TfrxReportComponent::FontChangeNotify();
    applyFont();
}

void TfrxDialogControl::SetName(const QString &name)
{
    // The old name is kept before the base renames the object, so it can be compared with the
    // caption.
    const QString old = Name();
    TfrxReportComponent::SetName(name);
    DialogControlWindows *w = windows();
    // A button named Button1 showing "Button1" and renamed OK then shows "OK". If it shows
    // "Cancel" instead, the caption stays. Controls without a caption are never touched.
    if (!w || !control_ || IsLoading() || !w->ShowsCaption(control_))
        return;
    if (w->Caption(control_) == old)
        w->SetCaption(control_, Name());
}

bool TfrxDialogControl::Enabled() const
{
    DialogControlWindows *w = windows();
    // When there is a control, its own state is the answer. enabled_ then only seeds the next
    // InitControl.
    return w && control_ ? w->Enabled(control_) : enabled_;
}

void TfrxDialogControl::SetEnabled(bool on)
{
    // enabled_ is kept even when a control exists, so a control handed over later starts with this
    // value.
    enabled_ = on;
    if (DialogControlWindows *w = windows(); w && control_)
        w->SetEnabled(control_, on);
}

QString TfrxDialogControl::Caption() const
{
    DialogControlWindows *w = windows();
    // Without a control no caption is stored anywhere. The getter returns empty, and SetCaption
    // below drops its text.
    return w && control_ ? w->Caption(control_) : QString();
}

void TfrxDialogControl::SetCaption(const QString &text)
{
    if (DialogControlWindows *w = windows(); w && control_)
        w->SetCaption(control_, text);
}

void TfrxDialogControl::SetFocus()
{
    if (DialogControlWindows *w = windows(); w && control_)
        w->SetFocus(control_);
}

void TfrxDialogControl::Draw(platform::gdi::Canvas &canvas, double, double, double, double)
{
    DialogControlWindows *w = windows();
    const int width = pixels(Width()), height = pixels(Height());
    // A size that rounds to zero or less draws nothing; a width of 0.4 gives 0.
    if (!w || !control_ || width <= 0 || height <= 0)
        return;
    const QImage picture = w->Paint(control_, width, height);
    // A null picture from the window side means there is nothing to copy.
    if (picture.isNull())
        return;
    // The absolute position is rounded the same way, and the picture is copied 1:1 from its
    // top-left corner.
    canvas.bitBlt(pixels(AbsLeft()), pixels(AbsTop()), width, height, picture, 0, 0);
}

const ClassInfo &TfrxDialogControl::staticClassInfo()
{
    // Enabled is published through this class's own accessors, so a loaded value reaches both
    // enabled_ and the control.
    static const PropInfo props[] = {
        property<&TfrxComponent::Left, &TfrxComponent::SetLeft>("Left", tiExtended),
        property<&TfrxComponent::Top, &TfrxComponent::SetTop>("Top", tiExtended),
        property<&TfrxComponent::Width, &TfrxComponent::SetWidth>("Width", tiExtended),
        property<&TfrxComponent::Height, &TfrxComponent::SetHeight>("Height", tiExtended),
        property<&TfrxComponent::Font, &TfrxComponent::SetFont>("Font", tiFont).storedIf(fontStored),
        property<&TfrxDialogControl::GroupIndex, &TfrxDialogControl::SetGroupIndex>("GroupIndex", tiInteger)
            .defaultsTo(0),
        property<&TfrxComponent::ParentFont, &TfrxComponent::SetParentFont>("ParentFont", tiBoolean).defaultsTo(1),
        property<&TfrxDialogControl::Enabled, &TfrxDialogControl::SetEnabled>("Enabled", tiBoolean).defaultsTo(1),
        property<&TfrxComponent::Visible, &TfrxComponent::SetVisible>("Visible", tiBoolean).defaultsTo(1),
    };
    static const ClassInfo info = makeClassInfo<TfrxDialogControl, TfrxReportComponent>("TfrxDialogControl", props);
    return info;
}

} // namespace xmlreports
