#pragma once
// The preview of a prepared report: the control (an outline tree, a
// splitter, a scrolling workspace that draws the pages, a busy panel) and
// the window around it (toolbar, zoom box, page edit, status bar). The
// layout, zoom, search and button rules live in xmlreports/PreviewLayout.h;
// these classes hand them sizes and paint what comes out. The pages are
// drawn by the prepared pages' DrawPage into a raster canvas, so found text
// is inverted with the exclusive-or pen.
//
// The search and page-settings windows are reached through PreviewDialogs;
// until they are installed the search asks its text through the answer
// service and the page settings change nothing.

#include "xmlreports/PreviewLayout.h"
#include "xmlreports/ReportPreview.h"
#include "xmlreports/ui/ReportControls.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace xmlreports {
class TfrxReport;
class TfrxReportPage;
class TfrxCustomPreviewPages;
class TfrxCustomExportFilter;
class XmlReportLibrary;
} // namespace xmlreports

namespace xmlreports::ui {

class TfrxPreview;
class TfrxPreviewForm;

// The windows the preview opens for a command; a report library keeps the
// installed ones (XmlReportLibrary::PreviewDialogs).
class PreviewDialogs {
public:
    virtual ~PreviewDialogs() = default;
    // The search window: true on OK with the text and the two boxes.
    virtual bool AskSearch(QString &text, bool &fromTop, bool &caseSensitive);
    // The page settings of a page (changed in place on OK); applyToAll out.
    virtual bool AskPageSettings(TfrxReportPage &page, TfrxReport &report, bool &applyToAll);
};

class TfrxPreviewWorkspace : public TfrxScrollWin {
public:
    explicit TfrxPreviewWorkspace(TfrxPreview &preview);
    TfrxPageList PageList;
    PageTextCache SearchCache;
    int DefaultCursor = 0;
    int HorzPosition() const { return Horz().Position; }
    int VertPosition() const { return Vert().Position; }
    // Scroll ranges from the page list: whole size + 10.
    void UpdateScrollRanges();
    // Draws the visible pages into the image (the viewport's size).
    void PaintTo(QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void HorzPositionChanged() override;
    void VertPositionChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int pageUnder(const QPoint &point) const;
    void pointerOver(const QPoint &point, bool click, int button, int shift);
    TfrxPreview &preview_;
    bool dragging_ = false;
    bool pointerBusy_ = false;
    QPoint last_;
    friend class TfrxPreview;
    bool scrollingSelf_ = false;
};

// The report's preview while it is set on one (Report::Preview).
class TfrxPreview : public QWidget, public ReportPreview {
public:
    // The library gives the texts, the search, the preview's windows.
    explicit TfrxPreview(XmlReportLibrary &library, QWidget *parent = nullptr);
    ~TfrxPreview() override;
    XmlReportLibrary &Library() const { return library_; }

    // The report whose prepared pages are shown (nullptr detaches). A
    // report freed while shown detaches itself.
    void SetReport(TfrxReport *report);
    TfrxReport *Report() const { return report_; }
    TfrxCustomPreviewPages *PreviewPages() const;
    // The window the control sits in, if any.
    TfrxPreviewForm *Window = nullptr;

    void InitFromReport();
    void Lock() override;
    void Unlock() override;
    void Refresh() override;
    void SetStatusText(const QString &text) override;
    // From the report while it builds: kind 0 (running) only; a step's
    // value is the index of the page begun.
    void ProgressStarted(int kind, int value) override;
    void ProgressStep(int kind, int index) override;
    void ProgressStopped(int kind, int value) override;

    void ApplyZoom(double zoom);
    void SetZoomMode(TfrxZoomMode mode);
    void SetTool(int tool);
    void SetPageNo(int number) override;
    void GoToFirstPage();
    void GoToPriorPage();
    void GoToNextPage();
    void GoToLastPage();
    void GoToPosition(int pageNumber, int top) override;
    void PrintPages();
    void SaveWithDialog();
    void SavePreparedReport(const QString &fileName);
    void LoadWithDialog();
    void LoadPreparedReport(const QString &fileName);
    void ExportTo(TfrxCustomExportFilter *filter);
    void ShowPageSettings();
    void FindText();
    void FindNextText();
    void InsertPage();
    void RemovePage();
    void ClearPages();
    void RebuildPageList();
    void RecalcZoom();
    void RebuildOutline();
    void ShowBusyMessage(const QString &text);
    void HideBusyMessage() override;
    void CancelRun();
    void WheelScroll(int delta, bool horizontal, bool zoom);
    // The key table; true when the key did something.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    int PageNo() const { return pageNo_; }
    int PageCount() const;
    double Zoom() const { return zoom_; }
    TfrxZoomMode ZoomMode() const { return zoomMode_; }
    int Tool() const { return tool_; }
    bool Locked() const { return locked_; }
    bool Running() const { return running_; }
    bool FindActive() const { return findActive_; }
    bool OutlineVisible() const;
    void SetOutlineVisible(bool on);
    void SetOutlineWidth(int width);

    std::function<void(TfrxPreview *, int)> OnPageChanged;
    std::function<void()> OnClick;
    // The buttons whose keys work (the window's set; all outside one).
    int AllowedButtons = 4095;

    QSplitter *Splitter;
    QTreeWidget *OutlineTree;
    TfrxPreviewWorkspace *Workspace;
    QFrame *MessagePanel;
    QLabel *MessageLabel;
    QPushButton *CancelButton;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TfrxPreviewWorkspace;
    class ReportLink;
    std::unique_ptr<ReportLink> link_;
    void reportFreed();
    void pageChanged();
    void addOutline(QTreeWidgetItem *parent);
    void runSearch();
    // The library's installed windows, else its default ones.
    PreviewDialogs &dialogs();
    XmlReportLibrary &library_;
    TfrxReport *report_ = nullptr;
    int pageNo_ = 1;
    double zoom_ = 1;
    TfrxZoomMode zoomMode_ = zmDefault;
    int tool_ = 0;
    bool locked_ = false;
    bool running_ = false;
    bool findActive_ = false;
    RefreshPacer pacer_;
};

// The preview window.
class TfrxPreviewForm : public QMainWindow {
public:
    // The library gives the texts, the export list, the printers and help.
    explicit TfrxPreviewForm(XmlReportLibrary &library, QWidget *parent = nullptr);
    ~TfrxPreviewForm() override;

    TfrxPreview *Preview;
    QToolBar *ToolBar;
    // The toolbar's entries by PreviewControlId (Sep3 holds ZoomCB, Sep4 PageE).
    QAction *Controls[PreviewControlCount] = {};
    TfrxComboBox *ZoomCB;
    QLineEdit *PageE;
    QToolButton *CancelB;
    QLabel *StatusPanels[2];
    QMenu *ExportPopup;
    QMenu *HiddenMenu;
    QMenu *RightMenu;
    TfrxCustomExportFilter *PdfFilter = nullptr;
    TfrxCustomExportFilter *EmailFilter = nullptr;
    bool FreeOnClose = false;
    // Whether a report designer is registered (none is, in this system).
    bool DesignerRegistered = false;

    // The report's options onto the window; the report must be set on the
    // preview first.
    void ApplyPreviewOptions();
    void UpdateControlStates();
    void PageChanged(int number);
    void ShowZoomText();
    void ToggleFullScreen();
    bool FullScreen() const { return fullScreen_; }
    void SetStatusText(const QString &text);
    void ZoomCBClick();
    void PageEClick();
    void PrintBClick();
    void ExportMenuClick(int tag);
    void CancelBClick();
    // Visible toolbar entries, by PreviewControlId.
    bool ControlVisible(int id) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void click(int id);
    void buildRightMenu();
    XmlReportLibrary &library_;
    bool fullScreen_ = false;
    bool zoomBoxBusy_ = false;
    Qt::WindowStates savedState_;
    Qt::WindowFlags savedFlags_;
};

// Opens the window, in the report's library, on the report's prepared pages:
// modal or not as the report's options say (a modal one through the answer
// service).
void ShowPreviewWindow(TfrxReport &report);

} // namespace xmlreports::ui
