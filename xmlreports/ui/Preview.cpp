/*
 * Builds the report preview in three layers. TfrxPreviewWorkspace is the scrolling surface that
 * lays out and paints the prepared pages. TfrxPreview owns the workspace, an outline tree and a
 * busy panel, and holds the page number, zoom, tool and running and locked flags. TfrxPreviewForm
 * is the main window whose toolbar, menus and keys drive a TfrxPreview. The workspace's page list
 * mirrors the report's preview pages and is rebuilt whenever the pages or the zoom mode change.
 * The page number and the vertical scroll position follow each other, guarded by a flag so neither
 * drives the other in a loop. While the engine runs, progress callbacks add pages as they come and
 * the running flag makes page commands refuse; search state lives in the library and is shared by
 * its previews.
 */
#include "xmlreports/ui/Preview.h"

#include "platform/ErrorReport.h"
#include "platform/Paths.h"
#include "platform/UserAnswers.h"
#include "platform/forms/ScreenCursors.h"
#include "platform/gdi/PainterCanvas.h"
#include "xmlreports/Engine.h"
#include "xmlreports/ExportFilter.h"
#include "xmlreports/Pages.h"
#include "xmlreports/Printers.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/XmlReportLibrary.h"
#include "xmlreports/ui/Startup.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace xmlreports::ui {

namespace {

// Unlocks the preview when the scope ends, also on an exception.
struct UnlockAtEnd {
    TfrxPreview *preview;
    // Unlock also hides the busy panel and returns the preview to page one, so every scope that
    // holds one of these ends on page one, whether it returns or throws.
    ~UnlockAtEnd() { preview->Unlock(); }
};

} // namespace

namespace gdi = platform::gdi;

namespace {

// Looks the key up in the library's resources after turning it from Latin-1 into a QString.
QString text(const XmlReportLibrary &library, const char *key)
{
    return library.Text(QString::fromLatin1(key));
}

const QColor kGray(128, 128, 128);
// Scroll distances in pixels: the large step for page-up and page-down keys, the small step for
// arrow keys, the wheel step for each wheel notch.
constexpr int kLargeStep = 300;
constexpr int kSmallStep = 8;
constexpr int kWheelStep = 20;
// Outline items keep their 1-based page number and their top offset under two separate user roles,
// which the item-click handler reads back.
constexpr int kOutlinePageRole = Qt::UserRole;
constexpr int kOutlineTopRole = Qt::UserRole + 1;

QIcon buttonIcon(XmlReportLibrary &library, int image)
{
    // A negative index, or one past the end of the preview button image list, gives an empty icon
    // instead of failing.
    if (image < 0)
        return {};
    ReportImageList &list = library.Resources.PreviewButtonImages();
    if (image >= list.Count())
        return {};
    return QIcon(QPixmap::fromImage(list.Image(image)));
}

QString fp3Filter(const XmlReportLibrary &library)
{
    // A file-dialog filter in description|pattern form, with the description taken from the
    // library's texts.
    return text(library, "clFP3files") + QStringLiteral(" (*.fp3)|*.fp3");
}

} // namespace

// ---------------------------------------------------------------- dialogs

bool PreviewDialogs::AskSearch(QString &typed, bool &fromTop, bool &caseSensitive)
{
    // The default search window always searches from the current page and ignores case; a false
    // answer means it was cancelled.
    fromTop = false;
    caseSensitive = false;
    return platform::answers().inputQuery(QStringLiteral("Знайти"), QStringLiteral("Текст:"), typed);
}

bool PreviewDialogs::AskPageSettings(TfrxReportPage &, TfrxReport &, bool &applyToAll)
{
    // Without an installed page-settings window nothing can be edited, so the default answers as
    // if it were cancelled.
    applyToAll = false;
    return false;
}

// ---------------------------------------------------------------- workspace

TfrxPreviewWorkspace::TfrxPreviewWorkspace(TfrxPreview &preview) : preview_(preview)
{
    // The workspace starts with the hand tool's cursor; SetTool changes DefaultCursor later.
    SmallStep = kSmallStep;
    LargeStep = kLargeStep;
    DefaultCursor = crHand;
    viewport()->setCursor(platform::forms::ScreenCursor(crHand));
    // Moves without a button show links under the pointer.
    viewport()->setMouseTracking(true);
}

void TfrxPreviewWorkspace::UpdateScrollRanges()
{
    int w = 0, h = 0;
    PageList.GetMaxBounds(preview_.zoom_, viewport()->width(), w, h);
    SetHorzPage(viewport()->width());
    SetVertPage(viewport()->height());
    // GetMaxBounds gives the total laid-out size of all pages at the current zoom, and each extent
    // gets 10 pixels of slack; for example, pages spanning 800 by 2400 give extents of 810 by
    // 2410.
    SetHorizontalExtent(w + 10);
    SetVerticalExtent(h + 10);
    // A smaller range (a lower zoom, fewer pages) brings the positions back
    // inside it, so the picture and the page number follow.
    SetHorzPosition(HorzPosition());
    SetVertPosition(VertPosition());
}

void TfrxPreviewWorkspace::resizeEvent(QResizeEvent *event)
{
    TfrxScrollWin::resizeEvent(event);
    UpdateScrollRanges();
}

void TfrxPreviewWorkspace::HorzPositionChanged()
{
    viewport()->update();
}

void TfrxPreviewWorkspace::VertPositionChanged()
{
    viewport()->update();
    if (!scrollingSelf_ && !preview_.locked_ && PageList.Count() > 0) {
        // When the user scrolls, the page number moves to the page at the top edge. FindPage gives
        // a 0-based index and the page number is 1-based. scrollingSelf_ stops the scroll that
        // SetPageNo then makes from coming back here.
        const int page = PageList.FindPage(VertPosition(), false, preview_.zoom_) + 1;
        scrollingSelf_ = true;
        preview_.SetPageNo(page);
        scrollingSelf_ = false;
    }
}

void TfrxPreviewWorkspace::PaintTo(QImage &image)
{
    QPainter fill(&image);
    TfrxCustomPreviewPages *pages = preview_.PreviewPages();
    // While the preview is locked, or has no pages or an empty layout, the whole view is plain
    // grey.
    if (preview_.locked_ || !pages || PageList.Count() == 0) {
        fill.fillRect(image.rect(), kGray);
        return;
    }
    const double zoom = preview_.zoom_;
    const int cw = viewport()->width();
    const int hpos = HorzPosition(), vpos = VertPosition();
    // Only pages within 20 of the page at the top of the view are checked, so painting does not
    // grow with the page count.
    const int current = std::max(0, PageList.FindPage(vpos, false, zoom));
    // For example, with the top page at index 5 of 100, the candidates are indexes 0 to 25.
    const int first = std::max(0, current - 20), last = std::min(PageList.Count() - 1, current + 20);
    std::vector<std::pair<int, QRect>> visible;
    QRegion grey(image.rect());
    for (int i = first; i <= last; ++i) {
        const gdi::Rect r = PageList.GetPageBounds(i, cw, zoom);
        // Page bounds are in layout coordinates; subtracting the scroll positions gives each
        // page's box in the viewport.
        const QRect box(r.left - hpos, r.top - vpos, r.right - r.left, r.bottom - r.top);
        if (!box.intersects(image.rect()))
            continue;
        visible.emplace_back(i, box);
        grey -= QRegion(box);
    }
    // The grey goes around the pages, never under them.
    fill.setClipRegion(grey);
    fill.fillRect(image.rect(), kGray);
    fill.setClipping(false);
    for (const auto &[index, box] : visible) {
        fill.fillRect(box, Qt::white);
        fill.setPen(Qt::black);
        fill.drawRect(box.adjusted(0, 0, -1, -1));
        // These two lines, one pixel outside the box along its bottom and right edges, draw the
        // page's shadow.
        fill.drawLine(box.left() + 1, box.bottom() + 1, box.right() + 1, box.bottom() + 1);
        fill.drawLine(box.right() + 1, box.top() + 1, box.right() + 1, box.bottom() + 1);
    }
    // The QPainter is ended before PainterCanvas paints the same image, because a paint device
    // takes only one active painter at a time.
    fill.end();
    gdi::PainterCanvas canvas(image);
    const PreviewSearchState &search = preview_.Library().PreviewSearch;
    for (const auto &[index, box] : visible) {
        // saveDC and restoreDC keep each page's drawing state from carrying over to the next page
        // or to the found-text highlight.
        canvas.saveDC();
        pages->DrawPage(index, canvas, zoom, zoom, box.left(), box.top());
        canvas.restoreDC(-1);
        // Found text is marked only after a search has run in this preview, and only on the page
        // where it was found.
        if (preview_.findActive_ && search.Found && search.Page == index) {
            const gdi::Rect f = FoundBoundsOnScreen(box.left(), box.top(), search.Bounds, zoom);
            // Inverted from a pixel left of the text to its right edge.
            canvas.patBlt(f.left - 1, f.top, f.right - f.left + 2, f.bottom - f.top, gdi::DSTINVERT);
        }
    }
}

void TfrxPreviewWorkspace::paintEvent(QPaintEvent *)
{
    // A zero-size viewport gives a null image, and nothing is painted then.
    QImage image(viewport()->size(), QImage::Format_RGB32);
    if (image.isNull())
        return;
    PaintTo(image);
    QPainter(viewport()).drawImage(0, 0, image);
}

int TfrxPreviewWorkspace::pageUnder(const QPoint &point) const
{
    const double zoom = preview_.zoom_;
    // The true argument gives the page under the point's y, measured in layout coordinates.
    int page = PageList.FindPage(point.y() + VertPosition(), true, zoom);
    // In many-pages mode pages stand in two columns, so a point left of the found page's left edge
    // belongs to the page before it.
    if (page > 0 && preview_.zoomMode_ == zmManyPages) {
        const gdi::Rect r = PageList.GetPageBounds(page, viewport()->width(), zoom);
        if (point.x() + HorzPosition() < r.left)
            --page;
    }
    return page;
}

void TfrxPreviewWorkspace::pointerOver(const QPoint &point, bool click, int button, int shift)
{
    // The status text processes pending events, which may hold the next
    // move: that one waits for the move after it.
    if (pointerBusy_)
        return;
    // The rollback clears the busy flag however this scope ends.
    const QScopedValueRollback busy(pointerBusy_, true);
    TfrxCustomPreviewPages *pages = preview_.PreviewPages();
    const int page = pageUnder(point);
    int cursor = DefaultCursor;
    // A negative page means the pointer is off the pages.
    if (pages && page >= 0) {
        const gdi::Rect r = PageList.GetPageBounds(page, viewport()->width(), preview_.zoom_);
        // The page's screen origin, its layout left and top minus the scroll positions, goes along
        // with the pointer. The cursor starts as the tool's default and comes back as the pages
        // set it.
        pages->PointerOverObject(page, point.x(), point.y(), button, shift, preview_.zoom_, r.left - HorzPosition(),
                                 r.top - VertPosition(), click, cursor);
    } else {
        // Off the pages no link is under the pointer.
        preview_.SetStatusText(QString());
    }
    viewport()->setCursor(platform::forms::ScreenCursor(cursor));
}

void TfrxPreviewWorkspace::mousePressEvent(QMouseEvent *event)
{
    // A drag starts only on the left button, with pages laid out and the preview unlocked.
    if (event->button() == Qt::LeftButton && PageList.Count() > 0 && !preview_.locked_) {
        dragging_ = true;
        last_ = event->position().toPoint();
    }
}

void TfrxPreviewWorkspace::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (dragging_) {
        // With the hand tool the view moves against the pointer, like pulling the paper: a pointer
        // move of 30 pixels right lowers the horizontal position by 30. With the zoom tool a drag
        // only tracks the point.
        if (preview_.tool_ == 0) {
            SetHorzPosition(HorzPosition() - (p.x() - last_.x()));
            SetVertPosition(VertPosition() - (p.y() - last_.y()));
        }
        last_ = p;
        return;
    }
    if (!preview_.locked_)
        pointerOver(p, false, 0, 0);
}

void TfrxPreviewWorkspace::mouseReleaseEvent(QMouseEvent *event)
{
    if (preview_.OnClick)
        preview_.OnClick();
    if (PageList.Count() == 0 || preview_.locked_)
        return;
    dragging_ = false;
    // With the zoom tool, a left release zooms in by 0.25 and a right release zooms out (1.0
    // becomes 1.25 or 0.75). ApplyZoom leaves the mode at zmDefault, and no click reaches the page
    // objects.
    if (preview_.tool_ == 1) {
        if (event->button() == Qt::LeftButton)
            preview_.ApplyZoom(preview_.zoom_ + 0.25);
        else if (event->button() == Qt::RightButton)
            preview_.ApplyZoom(preview_.zoom_ - 0.25);
        return;
    }
    // Button numbers as the pages take them: 1 for right, 2 for middle and 0 for left or any other
    // button; the modifiers pass as their bit value.
    const int button = event->button() == Qt::RightButton ? 1 : event->button() == Qt::MiddleButton ? 2 : 0;
    pointerOver(event->position().toPoint(), true, button, static_cast<int>(event->modifiers()));
}

void TfrxPreviewWorkspace::mouseDoubleClickEvent(QMouseEvent *)
{
    // A double click only leaves full screen and never enters it.
    if (preview_.Window && preview_.Window->FullScreen())
        preview_.Window->ToggleFullScreen();
}

void TfrxPreviewWorkspace::keyPressEvent(QKeyEvent *event)
{
    bool handled = true;
    // Keys the preview does not use come back as not handled and go on to the scroll window's own
    // handling.
    platform::guarded([&] { handled = preview_.HandleKey(event->key(), event->modifiers()); });
    if (!handled)
        TfrxScrollWin::keyPressEvent(event);
}

void TfrxPreviewWorkspace::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // A vertical wheel turn scrolls, or zooms with Ctrl held; the event is accepted either way, so
    // Qt does not pass it on to the parent.
    if (delta != 0)
        preview_.WheelScroll(delta, false, event->modifiers() & Qt::ControlModifier);
    event->accept();
}

// ---------------------------------------------------------------- control

TfrxPreview::TfrxPreview(XmlReportLibrary &library, QWidget *parent) : QWidget(parent), library_(library)
{
    // The splitter puts the outline tree left of the workspace, and the workspace takes all extra
    // width.
    resize(100, 100);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setHandleWidth(2);
    OutlineTree = new QTreeWidget(Splitter);
    OutlineTree->setHeaderHidden(true);
    OutlineTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OutlineTree->setMinimumWidth(1);
    OutlineTree->hide();
    Workspace = new TfrxPreviewWorkspace(*this);
    Workspace->setParent(Splitter);
    Splitter->addWidget(OutlineTree);
    Splitter->addWidget(Workspace);
    Splitter->setStretchFactor(1, 1);
    // These sizes only set a starting ratio; the report's outline width comes later through
    // SetOutlineWidth.
    Splitter->setSizes({120, 1000});
    layout->addWidget(Splitter);
    // An outline click goes to the item's stored page and top, then gives focus back to the
    // workspace so keys keep scrolling the pages.
    QObject::connect(OutlineTree, &QTreeWidget::itemClicked, OutlineTree, [this](QTreeWidgetItem *item) {
        GoToPosition(item->data(0, kOutlinePageRole).toInt(), item->data(0, kOutlineTopRole).toInt());
        Workspace->setFocus();
    });

    // The busy panel is a child over the whole control, hidden until ShowBusyMessage places it and
    // raises it above the splitter.
    MessagePanel = new QFrame(this);
    MessagePanel->setFrameShape(QFrame::Box);
    MessagePanel->setAutoFillBackground(true);
    auto *panelLayout = new QVBoxLayout(MessagePanel);
    MessageLabel = new QLabel(MessagePanel);
    MessageLabel->setAlignment(Qt::AlignCenter);
    CancelButton = new QPushButton(text(library_, "clCancel"), MessagePanel);
    CancelButton->hide();
    panelLayout->addWidget(MessageLabel);
    panelLayout->addWidget(CancelButton, 0, Qt::AlignHCenter);
    // The panel's Cancel asks a running report to stop.
    QObject::connect(CancelButton, &QPushButton::clicked, this, [this] { CancelRun(); });
    MessagePanel->hide();
    // The preview starts with the hand tool.
    SetTool(0);
}

// Told when the shown report is freed.
class TfrxPreview::ReportLink : public platform::classlib::TComponent {
public:
    // The preview is a QWidget, not a component, so this helper component is what FreeNotification
    // registers with the report, and its Notification hears of the report's removal.
    explicit ReportLink(TfrxPreview &preview) : preview_(preview) {}
    void Notification(TComponent *component, platform::classlib::Operation operation) override
    {
        TComponent::Notification(component, operation);
        // Only the removal of the report now shown counts; every other notification passes through
        // the base class alone.
        if (operation == platform::classlib::Operation::Remove && component == preview_.report_)
            preview_.reportFreed();
    }

private:
    TfrxPreview &preview_;
};

TfrxPreview::~TfrxPreview()
{
    // Detaching here drops the free notification and clears the report's Preview pointer if it
    // still points at this preview.
    SetReport(nullptr);
}

PreviewDialogs &TfrxPreview::dialogs()
{
    // Uses the host's installed windows when there are some; otherwise the library keeps a default
    // PreviewDialogs, made once and reused.
    return library_.PreviewDialogs ? *library_.PreviewDialogs : library_.Part<PreviewDialogs>();
}

void TfrxPreview::SetReport(TfrxReport *report)
{
    // The link is made on first use and lives as long as the preview.
    if (!link_)
        link_ = std::make_unique<ReportLink>(*this);
    if (report_) {
        link_->RemoveFreeNotification(report_);
        // The old report's Preview is cleared only while it still points here, since another
        // preview may have taken it since.
        if (report_->Preview == this)
            report_->Preview = nullptr;
    }
    report_ = report;
    if (report_) {
        link_->FreeNotification(report_);
        report_->Preview = this;
    }
    // A new report drops the library's search state and has its pages laid out anew; a null report
    // leaves an empty layout.
    library_.PreviewSearch.Reset();
    RebuildPageList();
}

void TfrxPreview::reportFreed()
{
    // The report's pages are gone already: only the links and the layout go.
    report_ = nullptr;
    running_ = false;
    OutlineTree->clear();
    Workspace->SearchCache.Drop();
    Workspace->PageList.Clear();
    pageNo_ = 1;
    // With the page list empty, the extents drop to zero and the repaint shows plain grey.
    Workspace->UpdateScrollRanges();
    Workspace->viewport()->update();
}

TfrxCustomPreviewPages *TfrxPreview::PreviewPages() const
{
    return report_ ? report_->PreviewPages() : nullptr;
}

int TfrxPreview::PageCount() const
{
    TfrxCustomPreviewPages *pages = PreviewPages();
    return pages ? pages->PageCount() : 0;
}

bool TfrxPreview::OutlineVisible() const
{
    // isHidden reads the tree's own flag, so the answer holds even before the window is shown,
    // which isVisible would report as false.
    return !OutlineTree->isHidden();
}

void TfrxPreview::SetOutlineVisible(bool on)
{
    OutlineTree->setVisible(on);
}

void TfrxPreview::SetOutlineWidth(int width)
{
    // The workspace gets the rest of the splitter's width, never below 1 pixel; for example, an
    // 800-pixel splitter and a 150-pixel outline give 150 and 650.
    Splitter->setSizes({width, std::max(1, Splitter->width() - width)});
}

void TfrxPreview::InitFromReport()
{
    // The page list is rebuilt before RecalcZoom, which reads the current page's size from it, and
    // the outline is rebuilt before the move to page one.
    library_.PreviewSearch.Reset();
    findActive_ = false;
    if (report_) {
        const TfrxPreviewOptions *options = report_->PreviewOptions();
        SetOutlineVisible(options->OutlineVisible);
        SetOutlineWidth(options->OutlineWidth);
    }
    RebuildPageList();
    RecalcZoom();
    RebuildOutline();
    GoToFirstPage();
}

void TfrxPreview::Lock()
{
    // Only a flag: painting turns grey, the pointer and drag handlers stop, and RecalcZoom and
    // scroll-driven page changes are skipped until Unlock.
    locked_ = true;
}

void TfrxPreview::Unlock()
{
    HideBusyMessage();
    locked_ = false;
    // pageNo_ is set first, so RecalcZoom sizes the zoom from page one.
    pageNo_ = 1;
    RecalcZoom();
    // Back on the first page, which the view shows too: a number apart from
    // the page shown would make the page commands act on another page.
    SetPageNo(1);
    Workspace->viewport()->update();
}

void TfrxPreview::Refresh()
{
    Workspace->viewport()->update();
}

void TfrxPreview::SetStatusText(const QString &message)
{
    // Without a window the status text is dropped.
    if (Window)
        Window->SetStatusText(message);
}

void TfrxPreview::pageChanged()
{
    if (OnPageChanged)
        OnPageChanged(this, pageNo_);
}

void TfrxPreview::ProgressStarted(int kind, int)
{
    // Only progress of kind 0 moves the preview; every other kind is ignored.
    if (kind != 0)
        return;
    // The old pages are cleared before running_ is set, because ClearPages refuses while the
    // preview is running.
    ClearPages();
    running_ = true;
    if (Window)
        Window->UpdateControlStates();
}

void TfrxPreview::ProgressStep(int kind, int index)
{
    if (kind != 0)
        return;
    TfrxCustomPreviewPages *pages = PreviewPages();
    TfrxCustomEngine *engine = report_ ? report_->Engine() : nullptr;
    // When the engine runs two passes, only the final pass adds pages to the layout; without an
    // engine, every step adds its page.
    if (pages && (!engine || engine->FinalPass)) {
        int w = 0, h = 0;
        pages->GetPageSize(index, w, h);
        Workspace->PageList.AddPage(w, h);
    }
    const bool refresh = pacer_.Step(index);
    // The first page resets the outline and shows page one with its zoom. The second page repeats
    // the page and zoom. Later pages update the number and scroll ranges only when the pacer's
    // Step says to.
    if (index == 0) {
        OutlineTree->clear();
        SetPageNo(1);
        RecalcZoom();
        if (Window)
            Window->CancelB->setText(text(library_, "clCancel"));
    } else if (index == 1) {
        SetPageNo(1);
        RecalcZoom();
    } else if (refresh) {
        pageChanged();
        Workspace->UpdateScrollRanges();
    }
    // Guarded by the running and locked flags: a command that comes in now
    // is refused.
    QCoreApplication::processEvents();
}

void TfrxPreview::ProgressStopped(int kind, int)
{
    if (kind != 0)
        return;
    running_ = false;
    pageChanged();
    Workspace->UpdateScrollRanges();
    RecalcZoom();
    RebuildOutline();
    // The toolbar's Cancel becomes Close and the second status panel is cleared, because the run
    // is over.
    if (Window) {
        Window->CancelB->setText(text(library_, "clClose"));
        Window->StatusPanels[1]->clear();
        Window->UpdateControlStates();
    }
}

void TfrxPreview::CancelRun()
{
    // This only asks the report to stop; running_ is cleared when ProgressStopped arrives.
    if (report_)
        report_->SetTerminated(true);
}

void TfrxPreview::RebuildPageList()
{
    findActive_ = false;
    Workspace->SearchCache.Drop();
    TfrxPageList &list = Workspace->PageList;
    list.Clear();
    // Many-pages mode lays the pages out in two columns and every other mode in one, so the column
    // count must be set before pages are added.
    list.ColumnCount = zoomMode_ == zmManyPages ? 2 : 1;
    if (TfrxCustomPreviewPages *pages = PreviewPages()) {
        const int count = pages->PageCount();
        // One layout entry is added for each prepared page, in order, with that page's own size.
        for (int i = 0; i < count; ++i) {
            int w = 0, h = 0;
            pages->GetPageSize(i, w, h);
            list.AddPage(w, h);
        }
    }
}

void TfrxPreview::RecalcZoom()
{
    if (locked_ || PageCount() == 0)
        return;
    const TfrxPageList &list = Workspace->PageList;
    // The current page's index is clamped into the list: pageNo_ 0 on a 3-page list gives index 0,
    // and pageNo_ 9 gives index 2.
    const int index = std::clamp(pageNo_ - 1, 0, std::max(0, list.Count() - 1));
    const int pw = list.Count() ? list.Item(index).Width : 0;
    const int ph = list.Count() ? list.Item(index).Height : 0;
    QWidget *vp = Workspace->viewport();
    zoom_ = ZoomForMode(zoomMode_, zoom_, vp->width(), vp->height(), Workspace->width(), pw, ph);
    Workspace->UpdateScrollRanges();
    // The whole-page and many-pages modes also snap the view to the top of the current page.
    if (zoomMode_ == zmWholePage || zoomMode_ == zmManyPages)
        GoToPosition(pageNo_, 0);
    Workspace->viewport()->update();
    if (Window)
        Window->ShowZoomText();
}

void TfrxPreview::ApplyZoom(double zoom)
{
    zoom_ = ClampZoom(zoom);
    // Two columns go back to one: the list is laid out for the new mode.
    const bool fromManyPages = zoomMode_ == zmManyPages;
    zoomMode_ = zmDefault;
    if (fromManyPages)
        RebuildPageList();
    RecalcZoom();
}

void TfrxPreview::SetZoomMode(TfrxZoomMode mode)
{
    // The list is rebuilt before the zoom is worked out, because its column count depends on the
    // mode.
    zoomMode_ = mode;
    RebuildPageList();
    RecalcZoom();
}

void TfrxPreview::SetTool(int tool)
{
    // The cursor shows the hand for 0 and the zoom cursor for any other value; the workspace drags
    // on 0 and zooms on 1.
    tool_ = tool;
    Workspace->DefaultCursor = tool == 0 ? crHand : crZoom;
    Workspace->viewport()->setCursor(platform::forms::ScreenCursor(Workspace->DefaultCursor));
}

void TfrxPreview::SetPageNo(int number)
{
    pageNo_ = ClampPageNo(number, PageCount());
    // When the change comes from the user's scrolling, the view is already in place and is not
    // moved again. Otherwise the scroll is flagged so VertPositionChanged does not set the number
    // back.
    if (!Workspace->scrollingSelf_) {
        Workspace->scrollingSelf_ = true;
        Workspace->SetVertPosition(PositionOfPage(Workspace->PageList, pageNo_, 0, 0, Workspace->viewport()->width(),
                                                  zoom_));
        Workspace->scrollingSelf_ = false;
    }
    // Listeners hear every call, even one that leaves the number unchanged.
    pageChanged();
}

void TfrxPreview::GoToFirstPage()
{
    SetPageNo(1);
}

void TfrxPreview::GoToPriorPage()
{
    SetPageNo(pageNo_ - 1);
}

void TfrxPreview::GoToNextPage()
{
    SetPageNo(pageNo_ + 1);
}

void TfrxPreview::GoToLastPage()
{
    SetPageNo(PageCount());
}

void TfrxPreview::GoToPosition(int pageNumber, int top)
{
    TfrxCustomPreviewPages *pages = PreviewPages();
    double margin = 0;
    if (top != 0 && pages) {
        // A nonzero top is placed relative to the page's top margin; the page number is clamped
        // only to find that margin, so page 7 of 5 reads page 5's margin.
        const int index = std::clamp(pageNumber, 1, std::max(1, PageCount())) - 1;
        if (TfrxReportPage *page = pages->GetPage(index))
            margin = page->TopMargin;
    }
    Workspace->SetVertPosition(
        PositionOfPage(Workspace->PageList, pageNumber, top, margin, Workspace->viewport()->width(), zoom_));
}

void TfrxPreview::PrintPages()
{
    TfrxCustomPreviewPages *pages = PreviewPages();
    if (running_ || !pages)
        return;
    pages->ShownPageNumber = pageNo_;
    // Unlock runs after printing, whether it returns or throws, and brings the view back to page
    // one.
    const UnlockAtEnd unlock{this};
    report_->Print();
}

void TfrxPreview::SaveWithDialog()
{
    if (running_ || !report_)
        return;
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Save;
    request.filter = fp3Filter(library_);
    request.fileName = report_->FileName();
    request.defaultExt = QStringLiteral("fp3");
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    if (!answer.accepted || answer.files.isEmpty())
        return;
    // The view repaints once the dialog has closed, before the save begins.
    Workspace->viewport()->update();
    // changeFileExt makes the saved name end in .fp3 whatever extension was typed.
    SavePreparedReport(platform::changeFileExt(answer.files.first(), u".fp3"));
}

void TfrxPreview::SavePreparedReport(const QString &fileName)
{
    TfrxCustomPreviewPages *pages = PreviewPages();
    if (running_ || !pages)
        return;
    // The preview stays locked, with the busy message shown, for the whole save; UnlockAtEnd
    // undoes both.
    Lock();
    const UnlockAtEnd unlock{this};
    ShowBusyMessage(text(library_, "clSaving"));
    pages->SaveToFile(fileName);
}

void TfrxPreview::LoadWithDialog()
{
    if (running_ || !report_)
        return;
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Open;
    request.filter = fp3Filter(library_);
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    if (answer.accepted && !answer.files.isEmpty())
        LoadPreparedReport(answer.files.first());
}

void TfrxPreview::LoadPreparedReport(const QString &fileName)
{
    TfrxCustomPreviewPages *pages = PreviewPages();
    if (running_ || !pages)
        return;
    Lock();
    // Whatever the file held, the preview shows it afterwards and is
    // unlocked; a reading error goes on to the caller.
    auto finish = [this] {
        RebuildOutline();
        RebuildPageList();
        Unlock();
        // Page one is set again after Unlock, now that the layout matches the loaded pages.
        SetPageNo(1);
    };
    try {
        ShowBusyMessage(text(library_, "clLoading"));
        pages->LoadFromFile(fileName, false);
        SetOutlineVisible(report_->PreviewOptions()->OutlineVisible);
    } catch (...) {
        // The tidy-up runs under guarded, so the error rethrown afterwards is the reading one.
        platform::guarded(finish);
        throw;
    }
    finish();
}

void TfrxPreview::ExportTo(TfrxCustomExportFilter *filter)
{
    TfrxCustomPreviewPages *pages = PreviewPages();
    if (running_ || !pages || !filter)
        return;
    pages->ShownPageNumber = pageNo_;
    const UnlockAtEnd unlock{this};
    report_->Export(filter);
}

void TfrxPreview::ShowPageSettings()
{
    TfrxCustomPreviewPages *pages = PreviewPages();
    if (running_ || !pages || PageCount() == 0)
        return;
    TfrxReportPage *page = pages->GetPage(pageNo_ - 1);
    if (!page)
        return;
    bool applyToAll = false;
    // A cancelled window, or the default one, leaves everything unchanged.
    if (!dialogs().AskPageSettings(*page, *report_, applyToAll))
        return;
    // When applied to all pages, each template page of the report takes the edited page's paper
    // and margins and the report is built again. Otherwise only the shown prepared page is
    // replaced, under the lock.
    if (applyToAll) {
        for (int i = 0; i < report_->PageCount(); ++i) {
            auto *target = dynamic_cast<TfrxReportPage *>(report_->Pages(i));
            // Pages that are not report pages are skipped, and so is the edited page itself.
            if (!target || target == page)
                continue;
            target->SetOrientation(page->Orientation());
            target->SetPaperWidth(page->PaperWidth());
            target->SetPaperHeight(page->PaperHeight());
            target->SetPaperSize(page->PaperSize());
            target->LeftMargin = page->LeftMargin;
            target->RightMargin = page->RightMargin;
            target->TopMargin = page->TopMargin;
            target->BottomMargin = page->BottomMargin;
        }
        report_->BuildReport(true);
        return;
    }
    Lock();
    pages->ReplacePage(pageNo_ - 1, page);
    RebuildPageList();
    Unlock();
}

void TfrxPreview::FindText()
{
    if (running_ || !PreviewPages())
        return;
    PreviewSearchState &state = library_.PreviewSearch;
    // The window opens with the text and case choice of the last search.
    QString typed = state.Text;
    bool fromTop = false, caseSensitive = state.CaseSensitive;
    if (!dialogs().AskSearch(typed, fromTop, caseSensitive))
        return;
    state.Text = typed;
    state.CaseSensitive = caseSensitive;
    // The search starts at index 0 or at the current page's index, and LastFoundRecord is reset to
    // -1 so it begins afresh on that page.
    state.Page = fromTop ? 0 : pageNo_ - 1;
    state.LastFoundRecord = -1;
    runSearch();
    // findActive_ is set only after the first search, so find-next and the highlight take effect
    // from then on.
    findActive_ = true;
}

void TfrxPreview::FindNextText()
{
    if (findActive_ && !running_)
        runSearch();
}

void TfrxPreview::runSearch()
{
    TfrxCustomPreviewPages *pages = PreviewPages();
    PreviewSearchState &state = library_.PreviewSearch;
    // When nothing is found, the view stays where it is.
    if (!pages || !xmlreports::FindNextText(*pages, Workspace->SearchCache, state))
        return;
    const gdi::Rect page = Workspace->PageList.GetPageBounds(state.Page, Workspace->viewport()->width(), zoom_);
    const gdi::Rect found = FoundBoundsOnScreen(page.left, page.top, state.Bounds, zoom_);
    int h = Workspace->HorzPosition(), v = Workspace->VertPosition();
    // ScrollToFound adjusts the two positions so the found box, in viewport pixels, falls inside a
    // viewport of this size.
    ScrollToFound(found, Workspace->viewport()->width(), Workspace->viewport()->height(), h, v);
    Workspace->SetHorzPosition(h);
    Workspace->SetVertPosition(v);
    Workspace->viewport()->update();
}

void TfrxPreview::InsertPage()
{
    TfrxCustomPreviewPages *pages = PreviewPages();
    if (running_ || !pages)
        return;
    // The empty page goes in at the current index, and the view stays on the same page number.
    pages->InsertEmptyPage(pageNo_ - 1);
    RebuildPageList();
    RecalcZoom();
    SetPageNo(pageNo_);
}

void TfrxPreview::RemovePage()
{
    TfrxCustomPreviewPages *pages = PreviewPages();
    if (running_ || !pages || PageCount() == 0)
        return;
    pages->DeletePage(pageNo_ - 1);
    // Deleting the last page moves the number back one: after deleting page 5 of 5, the view shows
    // page 4 of 4.
    if (pageNo_ > PageCount())
        --pageNo_;
    RebuildPageList();
    pageChanged();
    RecalcZoom();
}

void TfrxPreview::ClearPages()
{
    TfrxCustomPreviewPages *pages = PreviewPages();
    if (running_ || !pages)
        return;
    Lock();
    {
        // This inner scope makes Unlock, which hides the busy panel, run before the outline is
        // rebuilt.
        const UnlockAtEnd unlock{this};
        pages->Clear();
        RebuildPageList();
    }
    RebuildOutline();
    // SetPageNo(0) clamps against the now empty page count; the extents and positions then go to
    // zero.
    SetPageNo(0);
    Workspace->SetHorizontalExtent(0);
    Workspace->SetVerticalExtent(0);
    Workspace->SetHorzPosition(0);
    Workspace->SetVertPosition(0);
}

void TfrxPreview::addOutline(QTreeWidgetItem *parent)
{
    // Needs pages and an outline, which RebuildOutline checks first. Walks depth-first: LevelDown
    // enters item i's children, the recursive call adds them under the new node, and LevelUp
    // returns. Outline pages come 0-based and are stored 1-based.
    TfrxCustomOutline *outline = PreviewPages()->Outline;
    const int count = outline->ItemCount();
    for (int i = 0; i < count; ++i) {
        QString caption;
        int page = 0, top = 0;
        outline->GetItem(i, caption, page, top);
        auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(OutlineTree);
        node->setText(0, caption);
        // Page and top kept whole: no packing into one number.
        node->setData(0, kOutlinePageRole, page + 1);
        node->setData(0, kOutlineTopRole, top);
        outline->LevelDown(i);
        addOutline(node);
        outline->LevelUp();
    }
}

void TfrxPreview::RebuildOutline()
{
    OutlineTree->clear();
    TfrxCustomPreviewPages *pages = PreviewPages();
    if (!pages || !pages->Outline)
        return;
    // The walk starts from the outline's root level, wherever an earlier walk left it.
    pages->Outline->LevelRoot();
    addOutline(nullptr);
    if (report_->PreviewOptions()->OutlineExpand)
        OutlineTree->expandAll();
    if (OutlineTree->topLevelItemCount() > 0)
        OutlineTree->scrollToItem(OutlineTree->topLevelItem(0));
}

void TfrxPreview::ShowBusyMessage(const QString &message)
{
    // Places a 260 by 75 panel centred across and a third of the way down; in an 800 by 600
    // preview it lands at (270, 175). repaint draws it at once, before the blocking work that
    // follows.
    MessagePanel->setGeometry((width() - 260) / 2, (height() - 75) / 3, 260, 75);
    MessageLabel->setText(message);
    MessagePanel->show();
    MessagePanel->raise();
    MessagePanel->repaint();
}

void TfrxPreview::HideBusyMessage()
{
    MessagePanel->hide();
    CancelButton->hide();
}

void TfrxPreview::WheelScroll(int delta, bool horizontal, bool zoom)
{
    if (zoom) {
        ApplyZoom(WheelZoom(zoom_, delta));
        return;
    }
    // Each 120 units of wheel delta is one notch of 20 pixels, with at least one notch, and a
    // positive delta scrolls up. So a delta of 240 gives -40, and a delta of -60 gives +20.
    const int notches = std::max(1, std::abs(delta) / 120);
    const int step = (delta > 0 ? -kWheelStep : kWheelStep) * notches;
    if (horizontal)
        Workspace->SetHorzPosition(Workspace->HorzPosition() + step);
    else
        Workspace->SetVertPosition(Workspace->VertPosition() + step);
}

bool TfrxPreview::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    TfrxPreviewWorkspace &w = *Workspace;
    // PreviewKeyAction maps the key, the Ctrl state, the allowed buttons and whether a search is
    // active to one action. Only None answers false, so the caller passes the key on.
    switch (PreviewKeyAction(key, ctrl, AllowedButtons, findActive_)) {
    case PreviewKey::None: return false;
    case PreviewKey::PriorPage: GoToPriorPage(); break;
    case PreviewKey::NextPage: GoToNextPage(); break;
    case PreviewKey::ScrollUpPage: w.SetVertPosition(w.VertPosition() - kLargeStep); break;
    case PreviewKey::ScrollDownPage: w.SetVertPosition(w.VertPosition() + kLargeStep); break;
    case PreviewKey::FirstPage: GoToFirstPage(); break;
    case PreviewKey::LastPage: GoToLastPage(); break;
    case PreviewKey::ScrollLeft: w.SetHorzPosition(w.HorzPosition() - kSmallStep); break;
    case PreviewKey::ScrollRight: w.SetHorzPosition(w.HorzPosition() + kSmallStep); break;
    case PreviewKey::ScrollUp: w.SetVertPosition(w.VertPosition() - kSmallStep); break;
    case PreviewKey::ScrollDown: w.SetVertPosition(w.VertPosition() + kSmallStep); break;
    case PreviewKey::FindNext: FindNextText(); break;
    case PreviewKey::Print:
        // Print goes through the window when there is one, so its printer check runs first.
        if (Window)
            Window->PrintBClick();
        else
            PrintPages();
        break;
    case PreviewKey::Save: SaveWithDialog(); break;
    case PreviewKey::Find: FindText(); break;
    }
    return true;
}

void TfrxPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The fitting zoom modes follow the control's size; a control without pages skips this.
    if (PreviewPages())
        RecalcZoom();
}

void TfrxPreview::keyPressEvent(QKeyEvent *event)
{
    bool handled = true;
    platform::guarded([&] { handled = HandleKey(event->key(), event->modifiers()); });
    if (!handled)
        QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- window

TfrxPreviewForm::TfrxPreviewForm(XmlReportLibrary &library, QWidget *parent)
    : QMainWindow(parent), library_(library)
{
    setWindowTitle(GetResourceTextById(library_.Resources, 100));
    resize(800, 600);
    ToolBar = addToolBar(QString());
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ExportPopup = new QMenu(this);
    HiddenMenu = new QMenu(this);
    RightMenu = new QMenu(this);
    // The hidden menu holds the show-template action, whose handler does nothing.
    QAction *showTemplate = HiddenMenu->addAction(QStringLiteral("Showtemplate1"));
    showTemplate->setObjectName(QStringLiteral("Showtemplate1"));

    ZoomCB = new TfrxComboBox(this);
    ZoomCB->addItems(ZoomBoxItems(library_.Resources));
    ZoomCB->setToolTip(PreviewControl(library_.Resources, Sep3).Hint);
    ZoomCB->ListWidth = 100;
    ZoomCB->setMinimumWidth(80);
    PageE = new QLineEdit(this);
    // The page box takes only whole numbers from 0 upward.
    PageE->setValidator(new QIntValidator(0, INT_MAX, PageE));
    PageE->setToolTip(PreviewControl(library_.Resources, Sep4).Hint);
    PageE->setFixedWidth(40);
    CancelB = new QToolButton(this);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setText(PreviewControl(library_.Resources, xmlreports::CancelB).Caption);
    CancelB->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    CancelB->setIcon(buttonIcon(library_, piCancel));

    // One toolbar entry per preview control id, in id order; Controls[id] keeps each action for
    // later showing, enabling and checking.
    for (int id = 0; id < PreviewControlCount; ++id) {
        const PreviewControlInfo &info = PreviewControl(library_.Resources, id);
        QAction *action = nullptr;
        switch (info.Kind) {
        case PreviewControlKind::Separator: action = ToolBar->addSeparator(); break;
        case PreviewControlKind::Panel:
            if (id == Sep3 || id == Sep4) {
                // The zoom box and the page edit sit on toolbar panels.
                auto *panel = new TfrxTBPanel(this);
                auto *box = new QHBoxLayout(panel);
                box->setContentsMargins(0, 0, 0, 0);
                box->addWidget(id == Sep3 ? static_cast<QWidget *>(ZoomCB) : PageE);
                action = ToolBar->addWidget(panel);
                panel->SetParent(ToolBar);
            } else if (id == xmlreports::CancelB) {
                action = ToolBar->addWidget(this->CancelB);
            } else {
                auto *spacer = new QWidget(this);
                spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
                action = ToolBar->addWidget(spacer);
            }
            break;
        case PreviewControlKind::Button:
        case PreviewControlKind::Check:
            action = ToolBar->addAction(buttonIcon(library_, info.Image), info.Caption.isEmpty() ? info.Hint : info.Caption);
            action->setToolTip(info.Hint);
            action->setCheckable(info.Kind == PreviewControlKind::Check);
            // Buttons and check buttons both go through click(id), run under guarded.
            QObject::connect(action, &QAction::triggered, this, [this, id] { platform::guarded([&] { click(id); }); });
            break;
        }
        action->setObjectName(QString::fromLatin1(info.Name));
        Controls[id] = action;
    }
    // The Export button opens its filter menu as soon as it is pressed.
    Controls[ExportB]->setMenu(ExportPopup);
    if (auto *b = qobject_cast<QToolButton *>(ToolBar->widgetForAction(Controls[ExportB])))
        b->setPopupMode(QToolButton::InstantPopup);
    Controls[HandToolB]->setChecked(true);
    // The action group makes the hand and zoom tools exclusive.
    auto *tools = new QActionGroup(this);
    tools->addAction(Controls[HandToolB]);
    tools->addAction(Controls[ZoomToolB]);
    // The PDF and e-mail buttons stay hidden until ApplyPreviewOptions finds their filters.
    Controls[PdfB]->setVisible(false);
    Controls[EmailB]->setVisible(false);

    StatusPanels[0] = new QLabel(this);
    StatusPanels[1] = new QLabel(this);
    StatusPanels[0]->setMinimumWidth(150);
    statusBar()->addWidget(StatusPanels[0]);
    // The second panel stretches to take the status text the pointer sets, while the first shows
    // the page status.
    statusBar()->addWidget(StatusPanels[1], 1);

    Preview = new TfrxPreview(library_, this);
    Preview->Window = this;
    Preview->OnPageChanged = [this](TfrxPreview *, int number) { PageChanged(number); };
    setCentralWidget(Preview);
    Preview->Workspace->setFocus();

    // A handler's error (a zoom that is no number, a file that cannot be
    // read) goes to the error service, not through the event loop.
    QObject::connect(CancelB, &QToolButton::clicked, this, [this] { platform::guarded([&] { CancelBClick(); }); });
    // A choice from the list, or Enter on typed text; one Enter can come as
    // both, and is applied once.
    auto zoomBox = [this] {
        if (zoomBoxBusy_)
            return;
        zoomBoxBusy_ = true;
        // The queued reset runs only after the current event is done, so the activated and
        // returnPressed signals from one Enter count only once.
        QMetaObject::invokeMethod(this, [this] { zoomBoxBusy_ = false; }, Qt::QueuedConnection);
        platform::guarded([&] { ZoomCBClick(); });
    };
    QObject::connect(ZoomCB, &QComboBox::activated, this, zoomBox);
    QObject::connect(ZoomCB->lineEdit(), &QLineEdit::returnPressed, this, zoomBox);
    QObject::connect(PageE, &QLineEdit::returnPressed, this, [this] { platform::guarded([&] { PageEClick(); }); });
    // The show-template action is connected to an empty handler.
    QObject::connect(showTemplate, &QAction::triggered, this, [] {});
}

TfrxPreviewForm::~TfrxPreviewForm()
{
    // The preview is a child that Qt deletes after this body, so clearing Window keeps it from
    // calling back into a form being destroyed.
    Preview->Window = nullptr;
}

bool TfrxPreviewForm::ControlVisible(int id) const
{
    return Controls[id] && Controls[id]->isVisible();
}

void TfrxPreviewForm::ApplyPreviewOptions()
{
    TfrxReport *report = Preview->Report();
    if (!report)
        return;
    const TfrxPreviewOptions &options = *report->PreviewOptions();
    if (options.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    Preview->SetOutlineVisible(options.OutlineVisible);
    Preview->SetOutlineWidth(options.OutlineWidth);
    Preview->AllowedButtons = options.Buttons;
    for (QAction *a : {Controls[NewPageB], Controls[DelPageB], Controls[DesignerB]})
        a->setEnabled(options.AllowEdit);

    // VisiblePreviewControls gives one flag per control id, from the Buttons bits and from whether
    // a designer is registered.
    const std::vector<bool> shown = VisiblePreviewControls(options.Buttons, DesignerRegistered);
    for (int id = 0; id < PreviewControlCount; ++id)
        Controls[id]->setVisible(shown[static_cast<size_t>(id)]);
    Controls[OutlineB]->setChecked(options.OutlineVisible);
    ToolBar->setToolButtonStyle(options.ShowCaptions ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);

    ExportPopup->clear();
    PdfFilter = EmailFilter = nullptr;
    TfrxExportFilterCollection &filters = library_.ExportFilters;
    // Each menu item stores its filter's index in the collection, which is the index
    // ExportMenuClick looks up; slots without a filter are skipped but keep the numbering.
    for (int i = 0; i < filters.Count(); ++i) {
        TfrxCustomExportFilter *filter = filters.GetItem(i)->Filter;
        if (!filter)
            continue;
        QAction *item = ExportPopup->addAction(filter->Description() + QStringLiteral("..."));
        item->setData(i);
        QObject::connect(item, &QAction::triggered, this,
                         [this, i] { platform::guarded([&] { ExportMenuClick(i); }); });
        // The quick PDF and e-mail filters are found by class name; if several filters share a
        // class, the last one wins.
        if (filter->className() == QLatin1String("TfrxPDFExport"))
            PdfFilter = filter;
        else if (filter->className() == QLatin1String("TfrxMailExport"))
            EmailFilter = filter;
    }
    // An empty export menu hides the Export button, overriding the visibility set above.
    if (ExportPopup->isEmpty())
        Controls[ExportB]->setVisible(false);
    // The quick PDF and e-mail buttons show only when both their filter and the pbExportQuick bit
    // are present.
    const bool quick = options.Buttons & (1 << pbExportQuick);
    Controls[PdfB]->setVisible(PdfFilter && quick);
    Controls[EmailB]->setVisible(EmailFilter && quick);
    if (!report->ReportOptions()->Name.isEmpty())
        setWindowTitle(report->ReportOptions()->Name);

    // InitFromReport lays out the pages first; then either the stored fitting mode or the stored
    // zoom is applied.
    Preview->InitFromReport();
    if (options.ZoomMode != zmDefault)
        Preview->SetZoomMode(options.ZoomMode);
    else
        Preview->ApplyZoom(options.Zoom);
    // The right-click menu is built last, because it copies the control visibility just set.
    buildRightMenu();
    UpdateControlStates();
}

void TfrxPreviewForm::buildRightMenu()
{
    RightMenu->clear();
    std::vector<bool> visible(PreviewControlCount);
    for (int id = 0; id < PreviewControlCount; ++id)
        visible[static_cast<size_t>(id)] = ControlVisible(id);
    std::vector<PreviewMenuItem> exports;
    for (QAction *a : ExportPopup->actions())
        exports.push_back({a->text(), -1, a->data().toInt(), {}});
    for (const PreviewMenuItem &item : RightMenuItems(library_.Resources, visible, exports)) {
        if (item.Control < 0) {
            RightMenu->addSeparator();
            continue;
        }
        if (!item.Items.empty()) {
            QMenu *sub = RightMenu->addMenu(Controls[item.Control]->icon(), item.Caption);
            for (const PreviewMenuItem &e : item.Items) {
                const int tag = e.Tag;
                QObject::connect(sub->addAction(e.Caption), &QAction::triggered, this,
                                 [this, tag] { platform::guarded([&] { ExportMenuClick(tag); }); });
            }
            continue;
        }
        const int id = item.Control;
        QObject::connect(RightMenu->addAction(Controls[id]->icon(), item.Caption), &QAction::triggered, this,
                         [this, id] { platform::guarded([&] { click(id); }); });
    }
}

void TfrxPreviewForm::UpdateControlStates()
{
    // Output and search commands need an idle preview with pages; the page editing commands also
    // need the report's AllowEdit.
    const bool idle = !Preview->Running();
    const bool ready = idle && Preview->PageCount() > 0;
    for (int id : {PrintB, OpenB, SaveB, ExportB, PdfB, EmailB, FindB, PageSettingsB})
        Controls[id]->setEnabled(ready);
    const bool edit = idle && Preview->Report() && Preview->Report()->PreviewOptions()->AllowEdit;
    for (int id : {NewPageB, DelPageB, DesignerB})
        Controls[id]->setEnabled(edit);
}

void TfrxPreviewForm::PageChanged(int number)
{
    TfrxReport *report = Preview->Report();
    TfrxCustomEngine *engine = report ? report->Engine() : nullptr;
    // A double-pass run during its first pass gets its own status wording from PageStatusText.
    const bool firstPass = Preview->Running() && engine && engine->DoublePass() && !engine->FinalPass;
    StatusPanels[0]->setText(PageStatusText(library_.Resources, firstPass, number, Preview->PageCount()));
    PageE->setText(QString::number(number));
}

void TfrxPreviewForm::ShowZoomText()
{
    ZoomCB->setEditText(ZoomText(Preview->Zoom()));
}

void TfrxPreviewForm::ZoomCBClick()
{
    Preview->Workspace->setFocus();
    // The two fitting entries are matched by their place in the list; any other text is read as a
    // zoom, and text that cannot be read changes nothing.
    const int index = ZoomCB->findText(ZoomCB->currentText());
    if (index == kZoomItemPageWidth)
        Preview->SetZoomMode(zmPageWidth);
    else if (index == kZoomItemWholePage)
        Preview->SetZoomMode(zmWholePage);
    else if (const std::optional<double> zoom = ParseZoomText(ZoomCB->currentText()))
        Preview->ApplyZoom(*zoom);
    // The box shows the zoom after its own handling of the choice is done.
    QMetaObject::invokeMethod(this, [this] { ShowZoomText(); }, Qt::QueuedConnection);
}

void TfrxPreviewForm::PageEClick()
{
    bool ok = false;
    // Text that is not a number leaves the page as it is; focus goes back to the workspace either
    // way.
    const int number = PageE->text().toInt(&ok);
    if (ok)
        Preview->SetPageNo(number);
    Preview->Workspace->setFocus();
}

void TfrxPreviewForm::PrintBClick()
{
    // The list as it was made: refilling it would drop the printer chosen
    // (and the virtual printer the page layout stands on).
    if (library_.Printers().PrintersPresent())
        Preview->PrintPages();
    else
        ErrorMessageBox(&library_, text(library_, "clNoPrinters"));
    setEnabled(true);
}

void TfrxPreviewForm::ExportMenuClick(int tag)
{
    TfrxExportFilterCollection &filters = library_.ExportFilters;
    // A tag outside the collection is ignored.
    if (tag >= 0 && tag < filters.Count())
        Preview->ExportTo(filters.GetItem(tag)->Filter);
    setEnabled(true);
}

void TfrxPreviewForm::CancelBClick()
{
    // While a report runs this asks it to stop; when the preview is idle it closes the window.
    if (Preview->Running())
        Preview->CancelRun();
    else
        close();
}

void TfrxPreviewForm::SetStatusText(const QString &message)
{
    // Every pointer move sets it: the same text again changes nothing.
    if (StatusPanels[1]->text() == message)
        return;
    StatusPanels[1]->setText(message);
    // Events are processed so the new text shows at once; pointerOver's busy flag covers the
    // pointer moves this lets through.
    QCoreApplication::processEvents();
}

void TfrxPreviewForm::ToggleFullScreen()
{
    // Entering full screen saves the window state and flags, and leaving restores them.
    fullScreen_ = !fullScreen_;
    if (fullScreen_) {
        savedState_ = windowState();
        savedFlags_ = windowFlags();
        statusBar()->hide();
        ToolBar->hide();
        setWindowFlags(savedFlags_ | Qt::FramelessWindowHint);
        setWindowState(Qt::WindowMaximized);
    } else {
        setWindowFlags(savedFlags_);
        setWindowState(savedState_);
        statusBar()->show();
        ToolBar->show();
    }
    // Changing window flags hides a Qt window, so it is shown again after both changes.
    show();
}

void TfrxPreviewForm::click(int id)
{
    TfrxPreview &p = *Preview;
    switch (id) {
    case PrintB: PrintBClick(); break;
    case OpenB: p.LoadWithDialog(); break;
    case SaveB: p.SaveWithDialog(); break;
    case FindB: p.FindText(); break;
    case PdfB:
        if (PdfFilter)
            p.ExportTo(PdfFilter);
        break;
    case EmailB:
        if (EmailFilter)
            p.ExportTo(EmailFilter);
        break;
    case ZoomWholePageB: p.SetZoomMode(zmWholePage); ShowZoomText(); break;
    case ZoomPageWidthB: p.SetZoomMode(zmPageWidth); ShowZoomText(); break;
    case Zoom100B: p.ApplyZoom(1); ShowZoomText(); break;
    // Zoom50B sets the many-pages mode rather than a fixed zoom.
    case Zoom50B: p.SetZoomMode(zmManyPages); ShowZoomText(); break;
    case FullScreenBtn: ToggleFullScreen(); break;
    case PageSettingsB: p.ShowPageSettings(); break;
    case OutlineB:
        // The zoom is worked out again because showing or hiding the outline changes the
        // workspace's width.
        p.SetOutlineVisible(Controls[OutlineB]->isChecked());
        p.RecalcZoom();
        break;
    case HandToolB: p.SetTool(0); break;
    case ZoomToolB: p.SetTool(1); break;
    case NewPageB: p.InsertPage(); break;
    case DelPageB: p.RemovePage(); break;
    case FirstB: p.GoToFirstPage(); break;
    case PriorB: p.GoToPriorPage(); break;
    case NextB: p.GoToNextPage(); break;
    case LastB: p.GoToLastPage(); break;
    default: break; // the designer: no designer is registered here
    }
}

void TfrxPreviewForm::keyPressEvent(QKeyEvent *event)
{
    bool handled = true;
    platform::guarded([&] {
        // Escape, F11 and F1 are the window's own keys; all other keys go to the preview, and the
        // ones it does not use reach QMainWindow.
        if (event->key() == Qt::Key_Escape)
            CancelBClick();
        else if (event->key() == Qt::Key_F11)
            ToggleFullScreen();
        else if (event->key() == Qt::Key_F1)
            library_.OpenHelpTopic(QStringLiteral("TfrxPreviewForm"));
        else
            handled = Preview->HandleKey(event->key(), event->modifiers());
    });
    if (!handled)
        QMainWindow::keyPressEvent(event);
}

void TfrxPreviewForm::closeEvent(QCloseEvent *event)
{
    // The window refuses to close while a report runs; windows marked FreeOnClose delete
    // themselves once the close is accepted.
    if (Preview->Running()) {
        event->ignore();
        return;
    }
    event->accept();
    if (FreeOnClose)
        deleteLater();
}

void TfrxPreviewForm::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0)
        Preview->WheelScroll(delta, false, event->modifiers() & Qt::ControlModifier);
    event->accept();
}

void TfrxPreviewForm::contextMenuEvent(QContextMenuEvent *event)
{
    RightMenu->popup(event->globalPos());
}

void ShowPreviewWindow(TfrxReport &report)
{
    // The report must belong to a library, because Library() is dereferenced here.
    auto *form = new TfrxPreviewForm(*report.Library());
    form->Preview->SetReport(&report);
    // The options are applied after SetReport, because they read the report's preview options and
    // pages.
    form->ApplyPreviewOptions();
    // Modal: the other windows wait for it; either way it goes when closed.
    if (report.PreviewOptions()->Modal)
        form->setWindowModality(Qt::ApplicationModal);
    form->FreeOnClose = true;
    // show returns at once even for a modal window, so the caller does not wait for the preview to
    // close.
    form->show();
}

} // namespace xmlreports::ui
