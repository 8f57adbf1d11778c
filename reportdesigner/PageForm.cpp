/*
 * Implements the page window: it adopts a design surface as a child, places and colours itself
 * from a page's stored window, passes every move and resize to OnResize, refuses closes, and
 * filters the application's key presses so that keys aimed at this window reach the designer's
 * handlers first. TakePage raises Placing while it moves and resizes, so a handler reached from
 * those calls can tell the change came from the page. A key that MapDialogPageKey accepts runs
 * OnSelectAll; any other key is rebuilt with the designer's modifiers and handed to OnKeyDown.
 */
#include "reportdesigner/PageForm.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/SystemColors.h"
#include "platform/ui/FormClass.h"
#include "reportdesigner/core/Keys.h"
#include "reportdesigner/DesignSurface.h"
#include "reports/model/ReportModel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

namespace reportdesigner {

TfrPageForm::TfrPageForm(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frPageForm"));
    platform::setFormClass(this, "TfrPageForm");
    setAutoFillBackground(true);
    // The keys of the surface held reach the designer before the surface.
    qApp->installEventFilter(this);
}

TfrPageForm::~TfrPageForm()
{
    // The filter was installed on the whole application in the constructor, so it has to be
    // removed before this window is gone.
    qApp->removeEventFilter(this);
}

void TfrPageForm::HoldSurface(QWidget *surface)
{
    surface_ = surface;
    if (!surface_)
        return;
    // Reparenting makes the surface a child placed at the client area's origin; a null surface
    // only clears the hold.
    surface_->setParent(this);
    surface_->move(0, 0);
    surface_->show();
}

QWidget *TfrPageForm::ReleaseSurface()
{
    QWidget *surface = surface_;
    // The field is cleared first, so Surface() returns null at once; the caller then owns the
    // unparented widget.
    surface_ = nullptr;
    if (surface)
        surface->setParent(nullptr);
    return surface;
}

void TfrPageForm::TakePage(const reports::Page &page)
{
    // Moving and resizing both raise moveEvent and resizeEvent, and so OnResize; a handler reached
    // during these calls reads Placing() as true and has nothing to store.
    placing_ = true;
    move(page.WindowLeft, page.WindowTop);
    // A stored width or height of zero or less is raised to 1 pixel.
    resize(std::max(1, page.WindowWidth), std::max(1, page.WindowHeight));
    setWindowTitle(page.Caption);
    QPalette p = palette();
    p.setColor(QPalette::Window, platform::gdi::toQColor(platform::gdi::resolveColor(page.Color)));
    setPalette(p);
    placing_ = false;
}

QRect TfrPageForm::PageGeometry() const
{
    return QRect(pos(), size());
}

void TfrPageForm::FormResize()
{
    if (OnResize)
        OnResize();
}

void TfrPageForm::closeEvent(QCloseEvent *event)
{
    // The window goes with the dialog page, not at the user's request.
    event->ignore();
}

void TfrPageForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    FormResize();
}

void TfrPageForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

bool TfrPageForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || QApplication::activePopupWidget())
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // Only presses aimed at this window itself or at its focused widget are taken; keys for other
    // windows, and any key while a popup is open, pass on untouched.
    if (!w || w->window() != this || (w != this && w != QApplication::focusWidget()))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    int code = key->key();
    unsigned mods = controllerModifiers(key->modifiers());
    if (MapDialogPageKey(code, mods)) {
        if (OnSelectAll)
            OnSelectAll();
        return true;
    }
    if (!OnKeyDown)
        return false;
    // Only the keypad flag is kept from the original; Shift, Ctrl and Alt are rebuilt from the
    // designer's flags, and OnKeyDown's answer decides whether the original event stops here.
    Qt::KeyboardModifiers qtMods = key->modifiers() & Qt::KeypadModifier;
    if (mods & ShiftModifier)
        qtMods |= Qt::ShiftModifier;
    if (mods & CtrlModifier)
        qtMods |= Qt::ControlModifier;
    if (mods & AltModifier)
        qtMods |= Qt::AltModifier;
    QKeyEvent mapped(QEvent::KeyPress, code, qtMods, code == key->key() ? key->text() : QString(),
                     key->isAutoRepeat(), static_cast<quint16>(key->count()));
    return OnKeyDown(&mapped);
}

} // namespace reportdesigner
