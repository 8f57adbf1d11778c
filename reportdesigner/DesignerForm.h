#pragma once
// The report designer's window: a modal dialog over one report, shown through
// the answer service so that nothing waits on it in tests. It hosts the
// design surface and the core's controller, the menus, the docked toolbars,
// the page tabs and the status bar with its readout; it is the engine's
// designer (the operations the engine and the objects' editors call) and the
// controller's host (the band-type question, repaints, the editors).
//
// Everything it changes of the report library while it is open (the current
// designer, the designer page, the editor hooks) it gives back when it goes,
// so a designer opened over another (a prepared page edited from a preview
// started in the designer) leaves the first one as it was.

#include "reportdesigner/DesignerComponent.h"
#include "reportdesigner/DesignerSettings.h"
#include "reportdesigner/core/DesignController.h"
#include "reportdesigner/core/FileOps.h"
#include "reportdesigner/core/Undo.h"

#include <QDialog>
#include <QFont>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPixmap;
class QScrollArea;
class QTabBar;

namespace reports {
class ReportLibrary;
class TfrDock;
class TfrSpeedButton;
class TfrToolBar;
struct EditorHooks;
} // namespace reports

namespace reportdesigner {

class TfrDesignerPage;
class TfrDesignerForm;
class TfrFormattingBars;
class TfrObjectEditors;
class TfrEditorWindow;
class TfrInsFieldsForm;
class TfrPageForm;

// A status bar of three panels (75, 230 and 50 pixels) and the paint box of
// the readout laid over its second panel.
class TfrStatusBar : public QWidget {
public:
    explicit TfrStatusBar(QWidget *parent = nullptr);
    QString Panels[3];
    QWidget *PBox1 = nullptr;
    std::function<void(QPainter &)> OnPaintBox;
    std::function<void(QPoint)> OnMouseDown;
    std::function<void()> OnDblClick;
    void SetPanel(int index, const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class TfrDesignerForm : public QDialog, public reports::ReportDesigner, public DesignerHost {
public:
    // `firstInstance`: the report's template is designed (not one prepared
    // page). The report is the library's current report.
    TfrDesignerForm(bool firstInstance, reports::ReportLibrary &library, QWidget *parent = nullptr);
    ~TfrDesignerForm() override;

    // ---- The engine's designer.
    bool GetModified() override { return report_.Modified; }
    void SetModified(bool modified) override;
    void BeforeChange() override;
    void AfterChange() override;
    void RedrawPage() override;
    void SelectObject(const QString &name) override;
    QString InsertDBField() override;
    QString InsertExpression() override;
    int ShowModal() override;

    // ---- The controller's host.
    std::optional<int> ChooseBandType(const BandTypeChoice &choice) override;
    void RepaintPage(int limit, const QRegion &region) override;
    void OverlayChanged() override;
    void SelectionChanged() override;
    void StatusChanged() override;
    void EditObject(TfrView &object, bool textEditor) override;
    void ShowPopup(const QPoint &at) override;
    void EditPageScript() override;
    void PagesChanged() override;
    void ToolChanged(int tool) override;
    void ShowError(const QString &caption, const QString &text) override;
    void ScrollTo(const QPoint &point) override;
    void RecordChange(const std::vector<TfrView *> &objects) override;
    void RecordAlsoChanged(const std::vector<TfrView *> &objects) override;
    void CancelChange() override;
    void RecordInsertion(const std::vector<TfrView *> &objects) override;
    void RecordDeletion(const std::vector<TfrView *> &objects) override;
    void RecordOrderChange() override;
    void ClearUndo() override;
    void EditPageOptions() override { PgB3Click(); }

    bool DesigningTemplate() const { return FirstInstance; }
    reports::TfrReport &Report() const { return report_; }
    DesignController &Controller() { return *controller_; }
    // The object editors, the object pop-up and the inspector.
    TfrObjectEditors &Editors() { return *editors_; }
    TfrDesignerPage *DesignSurface = nullptr;
    DesignerSettings Settings;
    QString DocName;
    QString CaptionBase;

    // ---- Commands.
    void ShowPage(int index);
    // The edit history and the clipboard.
    UndoHistory History;
    void UndoBClick();
    void RedoBClick();
    void CutBClick();
    void CopyBClick();
    void PstBClick();
    // The file commands.
    std::unique_ptr<DocumentFiles> Files;
    void FileBtn1Click();
    void N23Click();
    bool FileBtn2Click();
    // The pages: add (with its options; cancelled, it goes again), add a
    // dialog form, delete the shown one (asked), its options (true when
    // applied), and a tab dragged from one place to another.
    void PgB1Click();
    void PgB4Click();
    void PgB2Click();
    bool PgB3Click();
    // The editor of the topmost selected object ("Правка" -> "Редактировать...",
    // the object pop-up's "Редактор...").
    void N6Click();
    // Report options (password asked twice) and designer options.
    void N8Click();
    void N14Click();
    void MovePage(int from, int to);
    // The text editor on an object (its script alone for bands and dialog
    // controls): the kind "SyntaxHighlight" chooses, made on first use and
    // kept; the modal result.
    int ShowTextEditor(TfrView &object);
    TfrEditorWindow *TextEditor() const { return textEditor_.get(); }
    // The database fields window: opened (or unrolled when open) and
    // focused; closed (it frees itself).
    void OpenFieldsWindow();
    void CloseFieldsWindow();
    TfrInsFieldsForm *FieldsWindow() const;
    // Save (the file name of the report; "save as" without one); true when
    // it completed.
    bool FileBtn3Click();
    bool N20Click();
    // Preview: builds the report and shows it, then finds its page again.
    void FileBtn4Click();
    // The data dictionary editor; on OK the report is modified.
    void N42Click();
    // The wizards: each an item of the wizards menu and a button of the
    // wizards toolbar (a numeric caption is a text id); the field wizard
    // places the chosen fields of a data set on the shown page.
    void AddWizard(const QString &caption, const QPixmap &picture, const std::function<void()> &handler);
    void InsertFieldsClick();
    void ExitBClick();
    // The units of the status bar, cycled by a double click on its first
    // panel.
    void SetUnits(int units);
    // The help tool: the next press on a control opens its help topic.
    void HelpBtnClick();
    // The about box, modal.
    void N34Click();
    // The dialog ends only when the close question lets it.
    void done(int result) override;
    bool FormCloseQuery();
    // The status readout's texts as painted now (position, size, scale).
    QStringList ReadoutTexts() const;
    // Where the readout draws them: each text in the font it is drawn with
    // and the rectangle its letters take, within its own slot (from 20, 110
    // and 170 up to the next picture or slot), so that none runs into
    // another; an empty text takes an empty rectangle.
    struct ReadoutItem {
        QString text;
        QFont font;
        QRect rect;
    };
    std::array<ReadoutItem, 3> ReadoutLayout() const;

    // Controls.
    QMenuBar *MainMenu1 = nullptr;
    QMenu *FileMenu = nullptr, *EditMenu = nullptr, *ToolMenu = nullptr, *HelpMenu = nullptr;
    QMenu *N37 = nullptr, *MastMenu = nullptr;
    QAction *N46 = nullptr, *N48 = nullptr, *N11 = nullptr, *N12 = nullptr, *N13 = nullptr, *N23 = nullptr,
            *N19 = nullptr, *N8 = nullptr, *N14 = nullptr, *N25 = nullptr, *N29 = nullptr, *N15 = nullptr, *N30 = nullptr;
    QAction *N20 = nullptr, *N17 = nullptr, *N39 = nullptr, *N10 = nullptr, *N28 = nullptr, *N22 = nullptr,
            *N35 = nullptr, *N42 = nullptr, *N34 = nullptr;
    QAction *Pan2 = nullptr, *Pan4 = nullptr, *Pan6 = nullptr, *Pan8 = nullptr;
    // The inspector shown or hidden; F11 shows it unrolled.
    QAction *Pan5 = nullptr, *InspectorKey = nullptr;
    reports::TfrDock *frDock1 = nullptr, *frDock2 = nullptr, *frDock3 = nullptr, *frDock4 = nullptr;
    reports::TfrToolBar *Panel2 = nullptr, *Panel4 = nullptr, *Panel6 = nullptr;
    reports::TfrSpeedButton *FileBtn1 = nullptr, *FileBtn2 = nullptr, *FileBtn3 = nullptr, *FileBtn4 = nullptr,
                            *SelAllB = nullptr, *PgB1 = nullptr, *PgB2 = nullptr, *PgB3 = nullptr,
                            *PgB4 = nullptr, *GB1 = nullptr, *GB2 = nullptr, *HelpBtn = nullptr,
                            *ExitB = nullptr, *CutB = nullptr, *CopyB = nullptr, *PstB = nullptr,
                            *UndoB = nullptr, *RedoB = nullptr;
    // The object tools: select, text, picture, band, subreport, line; the
    // add-ins after them (tag 10 + index).
    std::vector<reports::TfrSpeedButton *> ObjectTools;
    QTabBar *Tab1 = nullptr;
    // The page tabs' pop-up (a right press on the tabs): add page, delete
    // page, page options, add dialog form.
    QMenu *Popup2 = nullptr;
    QAction *N41 = nullptr, *N43 = nullptr, *N44 = nullptr, *N45 = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    // The window standing for the dialog page shown, holding the surface;
    // none while a report page is shown.
    TfrPageForm *DialogPageWindow = nullptr;
    TfrStatusBar *StatusBar1 = nullptr;
    // The frame, text and alignment toolbars with the window's keys.
    std::unique_ptr<TfrFormattingBars> Bars;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The last change asked to be recorded went into the history.
    bool changeRecorded_ = false;
    // Counts the changes begun (BeforeChange), so that an editor that made
    // one is told from one that was cancelled.
    int changesBegun_ = 0;
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void SetAvailability();
    void RegisterHooks();
    void FillTabs();
    void SetUndoAvailability();
    // The settings to the surface, the grid buttons and the button look.
    void ApplySettings();
    // A step was undone or redone: nothing selected, the page redrawn.
    void HistoryApplied();
    // The window follows the report the file commands replaced.
    void ReportReplaced();
    void LayOutClient();
    // The dialog page's window made, placed or freed for the page shown,
    // the surface moved into it or back, the object tools switched.
    void PlaceDialogPageWindow();
    void FreeDialogPageWindow();
    // The object tools of the page kind shown: the report page's (the band
    // and subreport tools as their availability has them), or on a dialog
    // page the add-ins registered hidden (its controls).
    void ShowObjectTools();
    // The dialog page's window was resized or moved: the page takes its place.
    void DialogPageResized();
    void PaintReadout(QPainter &painter);
    void ChooseTool(int tool, unsigned modifiers);
    QAction *addItem(QMenu *menu, const QString &name, int textId, const QKeySequence &shortcut,
                     reports::TfrSpeedButton *button, const std::function<void()> &handler);

    reports::ReportLibrary &library_;
    reports::TfrReport &report_;
    std::unique_ptr<DesignController> controller_;
    std::unique_ptr<TfrObjectEditors> editors_;
    QWidget *Client = nullptr;
    QWidget *Page1 = nullptr; // the tab control's body: tabs over the scroll box
    bool destroying_ = false;
    bool helpMode_ = false;
    bool unitsClick_ = false;
    bool lastCommandDone_ = false;
    bool closedUnsaved_ = false;
    // What the window took over from the library and gives back.
    reports::ReportDesigner *previousDesigner_ = nullptr;
    reports::Page *previousPage_ = nullptr;
    std::unique_ptr<reports::EditorHooks> previousHooks_;
    std::function<void(reports::ReportDesigner *, reports::Control &)> previousScriptEditor_;
    bool hooksTaken_ = false;
    std::unique_ptr<TfrEditorWindow> textEditor_;
    QPointer<TfrInsFieldsForm> fieldsWindow_;
};

} // namespace reportdesigner
