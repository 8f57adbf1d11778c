#include "xmlreports/ui/HiddenParentForm.h"

#include "xmlreports/XmlReportLibrary.h"

#include <QPointer>
#include <QWidget>

namespace xmlreports::ui {

namespace {

// The form as a part the library keeps: freed, its controls taken off,
// when the library ends.
class HiddenForm {
public:
    ~HiddenForm() { Free(); }
    QWidget *Form()
    {
        if (!form_) {
            form_ = new QWidget(nullptr, Qt::Window);
            form_->setAttribute(Qt::WA_DontShowOnScreen);
        }
        return form_;
    }
    void Free()
    {
        QWidget *widget = form_;
        if (!widget)
            return;
        // The controls belong to their report objects, which free them; the
        // form must not take them along.
        for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setParent(nullptr);
        delete widget;
    }

private:
    QPointer<QWidget> form_;
};

} // namespace

QWidget *HiddenParentForm(XmlReportLibrary &library)
{
    return library.Part<HiddenForm>().Form();
}

void FreeHiddenParentForm(XmlReportLibrary &library)
{
    if (HiddenForm *form = library.FindPart<HiddenForm>())
        form->Free();
}

} // namespace xmlreports::ui
