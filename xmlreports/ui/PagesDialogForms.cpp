/*
 * Gives each dialog page of a report a TfrxDialogForm from the forms layer. PageForms, kept once
 * per library, makes a PageForm for each page. Each PageForm copies the page's font, caption and
 * colour onto its form and routes the form's ten events to the page's handlers. ShowModal sets
 * position, window state and border style, wires the events again, runs the form modally and then
 * marks it stay-on-top, whether the run returned or threw. The page is held by reference in the
 * PageForm and in every event lambda, so it must outlive its form.
 */
#include "xmlreports/ui/PagesDialogForms.h"

#include "xmlreports/Pages.h"
#include "xmlreports/Report.h"
#include "xmlreports/XmlReportLibrary.h"
#include "xmlreports/ui/ReportForms.h"

#include <QWidget>

namespace xmlreports::ui {

namespace {

class PageForm : public DialogPageForm {
public:
    explicit PageForm(TfrxDialogPage &page) : page_(page)
    {
        // A page of a report read with the thread-safe switch gets a form
        // without its designed settings.
        auto *report = dynamic_cast<TfrxReport *>(page.Report());
        // Without a report, or with one that is not a TfrxReport, the thread-safe switch counts as
        // off and the form is made with tag 0.
        const bool threadSafe = report && report->EngineOptions()->EnableThreadSafe;
        form_ = std::make_unique<TfrxDialogForm>(threadSafe ? TfrxDialogForm::kBareTag : 0);
        form_->ThreadSafe = threadSafe;
        // The page's form previews keys whatever settings it was made with.
        form_->SetKeyPreview(true);
        form_->Font()->Assign(page.Font());
        form_->SetCaption(page.Caption());
        form_->SetColor(page.Color());
        connect();
    }

    TComponent *Control() const override { return form_.get(); }
    void SetBounds(int left, int top, int width, int height) override { form_->SetBounds(left, top, width, height); }
    void SetCaption(const QString &caption) override { form_->SetCaption(caption); }
    void SetColor(int color) override { form_->SetColor(color); }
    void SetFont(const TFont &font) override { form_->Font()->Assign(&font); }
    int ModalResult() const override { return form_->ModalResult(); }
    void SetModalResult(int value) override { form_->SetModalResult(value); }

    // A form still visible from an earlier run is hidden first, so ShowModal always starts on a
    // hidden form.
    int ShowModal(int borderStyle, int position, int windowState) override
    {
        QWidget *w = form_->widget();
        if (w && w->isVisible())
            form_->Hide();
        form_->SetPosition(position);
        // Any window state other than maximized or minimized maps to the normal state.
        if (w)
            w->setWindowState(windowState == wsMaximized   ? Qt::WindowMaximized
                              : windowState == wsMinimized ? Qt::WindowMinimized
                                                           : Qt::WindowNoState);
        // The handlers are assigned again before every run, which replaces anything put on the
        // form's events since construction.
        connect();
        form_->SetBorderStyle(borderStyle);
        try {
            // stayOnTop runs after both a normal return and an exception; the exception is then
            // rethrown unchanged.
            const int result = form_->ShowModal();
            stayOnTop();
            return result;
        } catch (...) {
            stayOnTop();
            throw;
        }
    }

private:
    // The form's ten events to the page's script procedures.
    void connect()
    {
        // Each lambda captures the page by reference, so it works only while the page lives.
        TfrxDialogPage &p = page_;
        form_->OnActivate = [&p](platform::classlib::TObject *) { p.RunFormEvent(p.OnActivate); };
        form_->OnClick = [&p](platform::classlib::TObject *) { p.RunFormEvent(p.OnClick); };
        form_->OnDeactivate = [&p](platform::classlib::TObject *) { p.RunFormEvent(p.OnDeactivate); };
        form_->OnHide = [&p](platform::classlib::TObject *) { p.RunFormEvent(p.OnHide); };
        form_->OnResize = [&p](platform::classlib::TObject *) { p.RunFormEvent(p.OnResize); };
        form_->OnShow = [&p](platform::classlib::TObject *) { p.RunFormEvent(p.OnShow); };
        // The close query and key events pass their in-out arguments straight to the page's
        // methods, so what the page sets reaches the form.
        form_->OnCloseQuery = [&p](platform::classlib::TObject *, bool &canClose) { p.CloseQuery(canClose); };
        form_->OnKeyDown = [&p](platform::classlib::TObject *, int &key, int shift) { p.KeyDown(key, shift); };
        form_->OnKeyUp = [&p](platform::classlib::TObject *, int &key, int shift) { p.KeyUp(key, shift); };
        form_->OnKeyPress = [&p](platform::classlib::TObject *, QChar &key) { p.KeyPress(key); };
    }

    // Changing a Qt window flag hides the widget, so a widget that was shown before the change is
    // shown again afterwards.
    void stayOnTop()
    {
        if (QWidget *w = form_->widget()) {
            const bool shown = w->isVisible();
            w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            if (shown)
                w->show();
        }
    }

    TfrxDialogPage &page_;
    std::unique_ptr<TfrxDialogForm> form_;
};

class PageForms : public DialogPageWindows {
public:
    // Each call makes a new form bound to that page; the caller owns it.
    std::unique_ptr<DialogPageForm> MakeForm(TfrxDialogPage &page) override
    {
        return std::make_unique<PageForm>(page);
    }
};

} // namespace

void InstallDialogPageForms(XmlReportLibrary &library)
{
    // Part keeps a single PageForms per library, so every dialog page of that library gets its
    // forms from this one factory.
    library.DialogPages = &library.Part<PageForms>();
}

} // namespace xmlreports::ui
