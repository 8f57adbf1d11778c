#pragma once
// The window side of the report library's dialog controls over the forms'
// controls (platform/forms): bounds, font, caption and window parent go to
// the control, which paints itself into a picture for the report's Draw.

#include "xmlreports/DialogControl.h"

namespace xmlreports::ui {

class FormsDialogControlWindows : public DialogControlWindows {
public:
    // Controls without a window parent go on the library's hidden form.
    explicit FormsDialogControlWindows(XmlReportLibrary &library) : library_(library) {}
    void SetBounds(TComponent *control, int left, int top, int width, int height) override;
    bool Enabled(const TComponent *control) const override;
    void SetEnabled(TComponent *control, bool on) override;
    void SetVisible(TComponent *control, bool on) override;
    void SetFont(TComponent *control, const TFont &font) override;
    bool ShowsCaption(const TComponent *control) const override;
    QString Caption(const TComponent *control) const override;
    void SetCaption(TComponent *control, const QString &text) override;
    void SetWindowParent(TComponent *control, TComponent *parent) override;
    void SetFocus(TComponent *control) override;
    QImage Paint(TComponent *control, int width, int height) override;

private:
    XmlReportLibrary &library_;
};

// Installs one in the library, which keeps it (again does no harm).
void InstallDialogControlWindows(XmlReportLibrary &library);

} // namespace xmlreports::ui
