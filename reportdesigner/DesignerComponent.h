#pragma once
// The designer component the host (the frame window) makes: what it tunes of
// the designer window and how it replaces the designer's open and save
// dialogs.

#include <QString>

#include <functional>

namespace reports {
class TfrReport;
}

namespace reportdesigner {

class TfrDesignerForm;

// The host's designer component ("frDesigner1" of the frame): what the host
// tunes of the designer and how it replaces the open and save dialogs. One
// at a time in the program; a second one raises an error.
class TfrDesigner {
public:
    TfrDesigner();
    ~TfrDesigner();
    TfrDesigner(const TfrDesigner &) = delete;
    TfrDesigner &operator=(const TfrDesigner &) = delete;

    bool CloseQuery = true;
    bool HideDisabledButtons = true;
    QString OpenDir, SaveDir, TemplateDir;
    // Replaces the open dialog: sets the name and whether it was opened.
    std::function<void(reports::TfrReport &report, QString &name, bool &opened)> OnLoadReport;
    // Replaces saving: sets whether it was saved.
    std::function<void(reports::TfrReport &report, QString &name, bool saveAs, bool &saved)> OnSaveReport;
    // Each time the window has been set up for showing.
    std::function<void(TfrDesignerForm &window)> OnShow;

    // The component of the program, none when the host made none.
    static TfrDesigner *Active();
};

} // namespace reportdesigner
