#include "xmlreports/ui/HiddenParentForm.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace xmlreports::ui {

namespace {

QPointer<QWidget> &form()
{
    static QPointer<QWidget> instance;
    return instance;
}

} // namespace

QWidget *HiddenParentForm()
{
    if (!form()) {
        form() = new QWidget(nullptr, Qt::Window);
        form()->setAttribute(Qt::WA_DontShowOnScreen);
        // Freed while the application is still there: widgets may not
        // outlive it.
        qAddPostRoutine(FreeHiddenParentForm);
    }
    return form();
}

void FreeHiddenParentForm()
{
    QWidget *widget = form();
    if (!widget)
        return;
    qRemovePostRoutine(FreeHiddenParentForm);
    // The controls belong to their report objects, which free them; the
    // form must not take them along.
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setParent(nullptr);
    delete widget;
}

} // namespace xmlreports::ui
