/*
 * Connects the report library's dialog-control requests to the forms layer's controls. Each call
 * casts the component to a TControl, or to a TWinControl for focus and parenting. When the cast
 * fails the call does nothing, or answers false or an empty caption. A control given no
 * window-control parent has its widget moved onto the library's hidden form, and Paint renders the
 * widget into a picture that is filled with the button-face colour first.
 * InstallDialogControlWindows keeps one instance as a library part and points the library's
 * DialogControls at it.
 */
#include "xmlreports/ui/FormsDialogControls.h"

#include "platform/forms/Colors.h"
#include "platform/forms/Controls.h"
#include "xmlreports/XmlReportLibrary.h"
#include "xmlreports/ui/HiddenParentForm.h"

#include <QPainter>
#include <QWidget>

namespace xmlreports::ui {

using platform::forms::TControl;
using platform::forms::TWinControl;

namespace {

TControl *asControl(TComponent *c)
{
    // A component that is not a forms control gives null, and each caller of this helper treats
    // that as nothing to do.
    return dynamic_cast<TControl *>(c);
}

const TControl *asControl(const TComponent *c)
{
    return dynamic_cast<const TControl *>(c);
}

// The background that Paint fills before the widget draws, kept as the forms layer's colour number
// and converted by toQColor.
constexpr int clBtnFace = static_cast<int>(0xFF00000Fu);

} // namespace

void FormsDialogControlWindows::SetBounds(TComponent *control, int left, int top, int width, int height)
{
    if (TControl *c = asControl(control))
        c->SetBounds(left, top, width, height);
}

bool FormsDialogControlWindows::Enabled(const TComponent *control) const
{
    const TControl *c = asControl(control);
    return c && c->Enabled();
}

void FormsDialogControlWindows::SetEnabled(TComponent *control, bool on)
{
    if (TControl *c = asControl(control))
        c->SetEnabled(on);
}

void FormsDialogControlWindows::SetVisible(TComponent *control, bool on)
{
    if (TControl *c = asControl(control))
        c->SetVisible(on);
}

void FormsDialogControlWindows::SetFont(TComponent *control, const TFont &font)
{
    if (TControl *c = asControl(control))
        c->Font()->Assign(&font);
}

bool FormsDialogControlWindows::ShowsCaption(const TComponent *control) const
{
    // The classes that show a caption publish one; edits publish Text.
    return control && control->classInfo().find(u"Caption") != nullptr;
}

QString FormsDialogControlWindows::Caption(const TComponent *control) const
{
    const TControl *c = asControl(control);
    return c ? c->Caption() : QString();
}

void FormsDialogControlWindows::SetCaption(TComponent *control, const QString &text)
{
    if (TControl *c = asControl(control))
        c->SetCaption(text);
}

void FormsDialogControlWindows::SetWindowParent(TComponent *control, TComponent *parent)
{
    TControl *c = asControl(control);
    if (!c)
        return;
    // Only a TWinControl can hold the control as a window parent; any other parent, or none, sends
    // it to the hidden form instead.
    if (auto *holder = dynamic_cast<TWinControl *>(parent)) {
        c->SetParent(holder);
        return;
    }
    // Standing alone, the control lives on the hidden form, where it can
    // paint without ever being seen.
    c->SetParent(nullptr);
    if (QWidget *w = c->widget()) {
        const QRect place = w->geometry();
        w->setParent(HiddenParentForm(library_));
        w->setGeometry(place);
        // Qt hides a widget whose parent changes, so its geometry is put back as read and its
        // visibility is restored from the control's own flag.
        w->setVisible(c->Visible());
    }
}

void FormsDialogControlWindows::SetFocus(TComponent *control)
{
    // Only window controls can take focus; any other component is left as it is.
    if (auto *c = dynamic_cast<TWinControl *>(control))
        c->SetFocus();
}

QImage FormsDialogControlWindows::Paint(TComponent *control, int width, int height)
{
    // A control without a widget, or a component that is no control, gives just a face-coloured
    // picture of the asked size.
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(platform::forms::toQColor(clBtnFace));
    TControl *c = asControl(control);
    QWidget *w = c ? c->widget() : nullptr;
    if (!w)
        return picture;
    // The widget paints itself at its own size over the face colour; a
    // hidden control is painted all the same, as the design shows it.
    QPainter painter(&picture);
    // Without DrawWindowBackground the widget's own background is not drawn, so the face colour
    // shows wherever the widget leaves pixels unpainted; only the asked width by height is
    // covered.
    w->render(&painter, QPoint(), QRegion(0, 0, width, height), QWidget::DrawChildren);
    return picture;
}

void InstallDialogControlWindows(XmlReportLibrary &library)
{
    // Part returns the instance already kept if there is one, so repeat calls leave DialogControls
    // pointing at the same object, which the library frees when it ends.
    library.DialogControls = &library.Part<FormsDialogControlWindows>(library);
}

} // namespace xmlreports::ui
