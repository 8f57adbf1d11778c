#pragma once
// The designer window's object editors, its object pop-up menu and its
// object inspector: the editor hooks the engine's property records name
// (text, tag, restrictions, highlight, data field, data sources, group,
// picture, font, display format), filling the inspector after every
// selection or value change and applying what is typed there. The window
// owns one; the rules are the core's (reportdesigner/core/InspectorBinding.h,
// ObjectEditors.h).
//
// The text and script editor, the tag, highlight, picture and restrictions
// dialogs are windows of their own; the window installs them here as they
// come (TextEditor ... RestrictionsDialog). Until then the hook does
// nothing.

#include "reportdesigner/core/InspectorBinding.h"
#include "reportdesigner/core/ObjectEditors.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QAction;

namespace reports {
class ReportLibrary;
struct EditorHooks;
} // namespace reports

namespace reportdesigner {

class TfrDesignerForm;
class TfrInspForm;

class TfrObjectEditors {
public:
    TfrObjectEditors(TfrDesignerForm &form, reports::ReportLibrary &library);
    ~TfrObjectEditors();

    // ---- The inspector.
    // Made when the window is shown, with its callbacks; visible as the
    // settings say.
    void CreateInspector(bool visible, int splitPos, bool localizedNames);
    TfrInspForm *Inspector() const { return inspector_; }
    // Fills it for the selection or the shown page (unless locked).
    void FillInspector();
    bool InspectorLocked = false;
    // The inspector's row changed: applied to the page or the selection.
    void ApplyValue(int row);

    // ---- Editors.
    // The engine's editor hooks, pointing at this window.
    void RegisterHooks(reports::EditorHooks &hooks);
    // The text editor on an object (Ctrl+Enter, the memo hook): true when
    // it was confirmed.
    bool ShowTextEditor(TfrView &object);

    // The windows of the editors that come with their own dialogs: each
    // gets the object and answers whether it changed it (the restrictions
    // dialog: the bits chosen, none when cancelled).
    std::function<bool(TfrView &)> TextEditor;
    std::function<bool(TfrView &)> TagEditor;
    std::function<bool(TfrView &)> HighlightEditor;
    std::function<bool(TfrView &)> PictureEditor;
    std::function<std::optional<quint16>(quint16 current)> RestrictionsDialog;
    // Whether a dialog control may not take a name (a component of it on the
    // engine's hidden dialog form).
    DialogComponentExists ComponentExists;

    // ---- The object pop-up: the seven fixed items, then the selection's
    // own.
    QMenu *Popup1 = nullptr;
    QAction *CutItem = nullptr, *CopyItem = nullptr, *PasteItem = nullptr, *DeleteItem = nullptr,
            *SelectAllItem = nullptr, *EditItem = nullptr;
    void Popup1Popup();
    void ShowPopup(const QPoint &globalAt);

private:
    void editText(reports::ReportObject *o);
    void editRestrictions(reports::ReportObject *o);
    void editFont(reports::ReportObject *o);
    void editDataField(reports::ReportObject *o);
    void editDisplayFormat(reports::ReportObject *o);
    void editWith(const std::function<bool(TfrView &)> &editor, reports::ReportObject *o, bool restrictable);
    void redrawAround(TfrView *object);

    TfrDesignerForm &form_;
    reports::ReportLibrary &library_;
    QPointer<TfrInspForm> inspector_;
    bool applying_ = false;
};

} // namespace reportdesigner
