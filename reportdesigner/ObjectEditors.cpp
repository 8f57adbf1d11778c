/*
 * Wires the designer window to its object editors. The constructor builds the object pop-up's
 * seven fixed items, and CreateInspector makes the inspector once. FillInspector refills it from
 * the controller after each change, and the engine's editor hooks route to private edit methods.
 * Each edit method finds its object through EditorTarget and mostly refuses restricted objects. It
 * then runs an installed editor function or a dialog, and ends with redrawAround, which asks the
 * window for AfterChange. Inspector edits arrive through ApplyValue, which drops reentrant values
 * and refreshes the window on every exit once it starts applying.
 */
#include "reportdesigner/ObjectEditors.h"

#include "reportdesigner/FormattingBars.h"

#include "platform/UserAnswers.h"
#include "reportdesigner/DesignSurface.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/ObjectInspector.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/ReportDialogs.h"
#include "reports/model/ReportLibrary.h"
#include "reports/ui/DockWidgets.h"
#include "reports/ui/ReportControls.h"
#include "reports/ui/SpeedButton.h"

#include <QAction>
#include <QMenu>

namespace reportdesigner {

using reports::GetResourceText;

TfrObjectEditors::TfrObjectEditors(TfrDesignerForm &form, reports::ReportLibrary &library)
    : form_(form), library_(library)
{
    Popup1 = new QMenu(&form);
    Popup1->setObjectName(QStringLiteral("Popup1"));
    // Adds one action whose caption is a resource text. The five items added before the separator,
    // the separator and the Edit item make the seven actions that Popup1Popup keeps.
    const auto item = [this](const QString &name, int textId) {
        QAction *a = Popup1->addAction(GetResourceText(textId));
        a->setObjectName(name);
        return a;
    };
    // Cut, copy, paste and delete run the window's own commands and are on
    // when they are.
    CutItem = item(QStringLiteral("N2"), 53148);
    CopyItem = item(QStringLiteral("N1"), 53149);
    PasteItem = item(QStringLiteral("N3"), 53150);
    DeleteItem = item(QStringLiteral("N5"), 53151);
    SelectAllItem = item(QStringLiteral("N16"), 53152);
    Popup1->addSeparator();
    EditItem = item(QStringLiteral("N6"), 53153);
    QObject::connect(CutItem, &QAction::triggered, &form, [this] { form_.CutBClick(); });
    QObject::connect(CopyItem, &QAction::triggered, &form, [this] { form_.CopyBClick(); });
    QObject::connect(PasteItem, &QAction::triggered, &form, [this] { form_.PstBClick(); });
    // Delete goes through the Bars object's N27 action, so it does nothing while Bars has not been
    // made.
    QObject::connect(DeleteItem, &QAction::triggered, &form, [this] {
        if (form_.Bars)
            form_.Bars->N27->trigger();
    });
    // The items show their toolbar buttons' pictures, as the edit menu does.
    for (auto [item, button] : {std::pair{CutItem, form.CutB}, std::pair{CopyItem, form.CopyB},
                                std::pair{PasteItem, form.PstB}, std::pair{SelectAllItem, form.SelAllB}})
        if (button)
            item->setIcon(QIcon(button->Glyph()));
    // A dialog control may not take the name of a component of the engine's
    // hidden dialog form (letter case ignored, as components are found).
    ComponentExists = [](const QString &name) {
        // Only the direct children are scanned, and every call walks the whole list.
        for (const QObject *child : reports::reportDialogForm()->children())
            if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // After the controller selects everything, the window sends both the selection and the overlay
    // notifications, so listeners of either update.
    QObject::connect(SelectAllItem, &QAction::triggered, &form, [this] {
        form_.Controller().SelectAll();
        form_.SelectionChanged();
        form_.OverlayChanged();
    });
    QObject::connect(EditItem, &QAction::triggered, &form, [this] { form_.N6Click(); });
}

TfrObjectEditors::~TfrObjectEditors()
{
    // Leaving the window as it goes commits nothing into a closing designer.
    if (inspector_) {
        inspector_->OnValueChange = nullptr;
        inspector_->OnSelectObject = nullptr;
        inspector_->OnGetObjects = nullptr;
    }
    // inspector_ is a QPointer, so it reads null if the tool window was already destroyed
    // elsewhere, and deleting null does nothing.
    delete inspector_.data();
}

// ---------------------------------------------------------------------------
// The inspector

void TfrObjectEditors::CreateInspector(bool visible, int splitPos, bool localizedNames)
{
    // The tool window and its callbacks are made only once; later calls only reapply the split
    // position, the name style, the contents and the visibility.
    if (!inspector_) {
        inspector_ = new TfrInspForm(&form_);
        inspector_->OnValueChange = [this](int row) { ApplyValue(row); };
        inspector_->OnSelectObject = [this](const QString &name) { form_.SelectObject(name); };
        // Names offered by the object list: every object of the shown page, then one entry per
        // report page numbered from 1. For example, three pages add Page1, Page2 and Page3.
        inspector_->OnGetObjects = [this](QStringList &names) {
            if (const TfrPage *page = form_.Controller().ShownPage())
                for (const auto &o : page->Objects)
                    names << o->Name;
            for (size_t i = 0; i < form_.Report().Pages.size(); ++i)
                names << QStringLiteral("Page") + QString::number(i + 1);
        };
        // The tool window stands at the designer's left, below its toolbars,
        // unless it was placed elsewhere before.
        inspector_->move(form_.mapToGlobal(QPoint(8, 80)));
        reports::RestoreFormSettings(library_, inspector_);
    }
    inspector_->SetSplitPos(splitPos);
    inspector_->SetLocalizedNames(localizedNames);
    // The rows are filled before visibility is set, so the window first appears with current rows.
    FillInspector();
    inspector_->setVisible(visible);
}

void TfrObjectEditors::FillInspector()
{
    // InspectorLocked lets ApplyValue keep a page change it started from refilling the rows
    // midway.
    if (InspectorLocked || !inspector_)
        return;
    // Only the DisplayFormat row is given a button editor here; it opens editDisplayFormat on the
    // row's object.
    const QHash<QString, PropertyEditor> editors{
        {QStringLiteral("DisplayFormat"), [this](reports::ReportObject *o) { editDisplayFormat(o); }}};
    const InspectorContents contents = reportdesigner::FillInspector(form_.Controller(), editors);
    // The rows are cleared and rebuilt whole, then RefreshRows reselects a row and lays out the
    // edit box.
    inspector_->ClearRows();
    inspector_->ChosenObjectName = contents.ObjectName;
    inspector_->CurrentObject = contents.Current;
    LoadInspector(inspector_->Rows, contents);
    inspector_->RefreshRows();
}

void TfrObjectEditors::ApplyValue(int row)
{
    // applying_ drops a value that arrives while ApplyInspectorValue or ShowPage for another value
    // is still running.
    if (!inspector_ || row < 0 || row >= inspector_->RowCount() || applying_)
        return;
    // Name and value are copied before applying, because the refill at the end rebuilds the rows.
    const QString name = inspector_->Rows.RowName(row);
    const TProp value = inspector_->Rows.Row(row);
    DesignController &c = form_.Controller();
    applying_ = true;
    // Whatever happens the window shows what the objects hold now.
    struct Refresh {
        // Runs on a normal return and on an exception alike. applying_ is cleared first, so the
        // refill it triggers can take the next edit.
        TfrObjectEditors &e;
        ~Refresh()
        {
            e.applying_ = false;
            e.FillInspector();
            e.form_.RepaintPage(10000, QRegion());
            e.form_.PagesChanged();
            e.form_.StatusChanged();
        }
    } refresh{*this};
    const InspectorApplied applied = ApplyInspectorValue(c, form_, name, value, ComponentExists);
    // When applying showed another page, the window shows that page. The lock, if asked for, keeps
    // ShowPage from refilling the inspector; the Refresh guard refills it once at the end.
    if (applied.PageShownAgain) {
        InspectorLocked = applied.LockInspector;
        form_.ShowPage(c.ShownPageIndex());
        InspectorLocked = false;
    }
}

// ---------------------------------------------------------------------------
// Editors

void TfrObjectEditors::RegisterHooks(reports::EditorHooks &hooks)
{
    // Tag, highlight and picture share editWith with restrictions checked; text, restrictions,
    // data field and font have their own paths.
    hooks.Memo = [this](reports::ReportObject *o) { editText(o); };
    hooks.Tag = [this](reports::ReportObject *o) { editWith(TagEditor, o, true); };
    hooks.Restrictions = [this](reports::ReportObject *o) { editRestrictions(o); };
    hooks.Highlight = [this](reports::ReportObject *o) { editWith(HighlightEditor, o, true); };
    hooks.DataField = [this](reports::ReportObject *o) { editDataField(o); };
    hooks.Picture = [this](reports::ReportObject *o) { editWith(PictureEditor, o, true); };
    hooks.Font = [this](reports::ReportObject *o) { editFont(o); };
}

void TfrObjectEditors::redrawAround(TfrView *)
{
    form_.AfterChange();
}

bool TfrObjectEditors::ShowTextEditor(TfrView &object)
{
    // An editor not yet installed counts as not confirmed.
    if (!TextEditor || !TextEditor(object))
        return false;
    redrawAround(&object);
    return true;
}

void TfrObjectEditors::editText(reports::ReportObject *o)
{
    TfrView *target = EditorTarget(form_.Controller(), o);
    if (target && !EditingRestricted(form_.Controller().Restrictions(), target))
        ShowTextEditor(*target);
}

void TfrObjectEditors::editWith(const std::function<bool(TfrView &)> &editor, reports::ReportObject *o,
                                bool restrictable)
{
    TfrView *target = EditorTarget(form_.Controller(), o);
    // BeforeChange is not called here; the installed editor only reports whether it changed the
    // object.
    if (!target || !editor)
        return;
    if (restrictable && EditingRestricted(form_.Controller().Restrictions(), target))
        return;
    if (editor(*target))
        redrawAround(target);
}

void TfrObjectEditors::editRestrictions(reports::ReportObject *o)
{
    TfrView *target = EditorTarget(form_.Controller(), o);
    // Unlike the other edits, the object's own restriction bits are not checked, so this dialog
    // opens on any target.
    if (!target || !RestrictionsDialog)
        return;
    // The dialog starts from the object's current bits; BeforeChange runs only once bits come
    // back.
    const std::optional<quint16> bits = RestrictionsDialog(target->Restrictions);
    if (!bits)
        return;
    form_.BeforeChange();
    ApplyRestrictions(form_.Controller(), target, *bits);
    redrawAround(target);
}

void TfrObjectEditors::editDataField(reports::ReportObject *o)
{
    TfrView *target = EditorTarget(form_.Controller(), o);
    if (!target || EditingRestricted(form_.Controller().Restrictions(), target))
        return;
    // An empty answer from the field chooser changes nothing.
    const QString field = form_.InsertDBField();
    if (field.isEmpty())
        return;
    form_.BeforeChange();
    SetPropertyValue(*target, QStringLiteral("DataField"), Variant(field));
    redrawAround(target);
}

void TfrObjectEditors::editFont(reports::ReportObject *o)
{
    DesignController &c = form_.Controller();
    const std::vector<TfrView *> selected = c.SelectedObjects();
    // The last selected object wins; with nothing selected the hook's own object is used. Only
    // memo views take a font.
    TfrView *topmost = selected.empty() ? EditorTarget(c, o) : selected.back();
    auto *memo = dynamic_cast<TfrMemoView *>(topmost);
    if (!memo || EditingRestricted(c.Restrictions(), memo))
        return;
    // The font is copied before the dialog, so ApplyFontChoice receives it as it was, next to the
    // answer and the controller's defaults.
    const reports::ReportFont start = memo->Font;
    platform::FontChoice chosen = FontChoiceOf(start);
    if (!platform::answers().chooseFont(chosen))
        return;
    form_.BeforeChange();
    ApplyFontChoice(c, start, chosen, c.Defaults());
    redrawAround(memo);
}

void TfrObjectEditors::editDisplayFormat(reports::ReportObject *o)
{
    DesignController &c = form_.Controller();
    TfrView *target = EditorTarget(c, o);
    if (!target || EditingRestricted(c.Restrictions(), target))
        return;
    // The dialog edits local copies; the object changes only through ApplyDisplayFormat after the
    // dialog returns true.
    int format = target->DisplayFormatCode;
    QString text = target->DisplayFormatText;
    if (!reports::reportDialogs(library_).EditDisplayFormat(format, text))
        return;
    form_.BeforeChange();
    ApplyDisplayFormat(c, target, format, text);
    redrawAround(target);
}

// ---------------------------------------------------------------------------
// The object pop-up

void TfrObjectEditors::Popup1Popup()
{
    // The list is copied before removal, so its indexes stay stable while actions leave the menu.
    const QList<QAction *> actions = Popup1->actions();
    // Everything after the seven fixed items goes.
    for (qsizetype i = 7; i < actions.size(); ++i) {
        Popup1->removeAction(actions[i]);
        // Removed actions are deleted, which also ends their triggered connections.
        delete actions[i];
    }
    // The toolbar is updated first, because the fixed items copy their enabled state from its
    // buttons and actions.
    if (form_.Bars)
        form_.Bars->UpdateToolbar();
    // The twin of "Правка" -> "Редактировать...": one object selected.
    EditItem->setEnabled(form_.Bars && form_.Bars->N36->isEnabled());
    CutItem->setEnabled(form_.CutB->isEnabled());
    CopyItem->setEnabled(form_.CopyB->isEnabled());
    PasteItem->setEnabled(form_.PstB->isEnabled());
    DeleteItem->setEnabled(form_.Bars && form_.Bars->N27->isEnabled());
    // Each rebuild appends the selection's own items; an empty caption stands for a separator.
    for (reports::PopupItem &item : ObjectPopupItems(form_.Controller())) {
        if (item.Caption.isEmpty()) {
            Popup1->addSeparator();
            continue;
        }
        QAction *a = Popup1->addAction(item.Caption);
        a->setCheckable(item.Checkable);
        a->setChecked(item.Checked);
        a->setEnabled(item.Enabled);
        // The click handler is moved into the connection, leaving the item's copy empty; the
        // connection lasts as long as the action.
        if (item.OnClick)
            QObject::connect(a, &QAction::triggered, Popup1, [click = std::move(item.OnClick)] { click(); });
    }
}

void TfrObjectEditors::ShowPopup(const QPoint &globalAt)
{
    Popup1Popup();
    // popup returns at once; the menu was rebuilt just before.
    Popup1->popup(globalAt);
}

} // namespace reportdesigner
