/*
 * Shows a report's prepared pages in a preview window or in a panel embedded in another widget.
 * TfrPreviewForm takes the page set from the report on Connect and gives it back on Disconnect, so
 * each action that lets the report work on its pages (load, save, print, rebuild, edit) runs
 * between a Disconnect and a Connect. FormResize lays out the panels inside Host and computes the
 * zoom, the page rectangles (rects_) and the scroll ranges. TfrPBox paints from those rectangles
 * and uses them to hit-test clicks, while the scroll bars' handlers keep ScrollX/ScrollY and the
 * current page in step. TfrPreviewPanel moves the form's panels into itself and becomes Host, so
 * the same layout follows the panel's size.
 */
#include "reports/ui/PreviewForm.h"

#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"
#include "platform/ui/QtPrinterBackend.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/PainterCanvas.h"
#include "reports/output/Docking.h"
#include "reports/model/Extensions.h"
#include "reports/model/PreparedPages.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportObjects.h"
#include "reports/model/ReportPrinter.h"
#include "reports/language/ResourceTexts.h"
#include "reports/ui/DockWidgets.h"
#include "reports/ui/ReportControls.h"
#include "reports/ui/SpeedButton.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <cmath>

namespace reports {

namespace {

// Width of the right-hand column that holds the vertical scroll bar and the page buttons.
constexpr int kBarSize = 16;
// Height of the bottom strip that holds the two status labels and the horizontal scroll bar.
constexpr int kBottomHeight = 18;
// Height of the top strip with the toolbar buttons; FormResize reserves it only when the strip
// sits in Host.
constexpr int kToolbarHeight = 33;

// Builds a 24×24 strip button. The "tag" property doubles as the help context that help mode
// (mousePressEvent) shows for the control.
TfrTBButton *toolButton(QWidget *parent, const QString &name, const QString &hint, int tag,
                        QStyle::StandardPixmap glyph)
{
    auto *b = new TfrTBButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setProperty("tag", tag);
    b->resize(24, 24);
    b->SetGlyph(StandardGlyph(glyph));
    return b;
}

// An 8-pixel gap in the strip. setupButtons hides it when the buttons it separates are hidden.
TfrTBSeparator *separator(QWidget *parent, const QString &name)
{
    auto *s = new TfrTBSeparator(parent);
    s->setObjectName(name);
    s->resize(8, 24);
    return s;
}

} // namespace

// Tag 207 is its help context. WA_OpaquePaintEvent is set because paintEvent fills every pixel
// itself. Mouse tracking sends moves without a button held, which hover links need. NoFocus leaves
// keys to the form.
TfrPBox::TfrPBox(TfrPreviewForm *form, QWidget *parent) : QWidget(parent), form_(form)
{
    setObjectName(QStringLiteral("PBox"));
    setProperty("tag", 207);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

// Skipped while PaintEnabled is false, which FormResize and FindNext set while rects_, the zoom
// and the bars are out of step.
void TfrPBox::paintEvent(QPaintEvent *event)
{
    TfrPreviewForm &f = *form_;
    if (!f.PaintEnabled)
        return;
    QPainter plain(this);
    if (f.PageCount() == 0) {
        plain.fillRect(rect(), palette().color(QPalette::Button));
        return;
    }
    // The plain painter is ended before the canvas opens its own painter on the same widget, since
    // a widget takes one active painter at a time.
    plain.end();
    platform::gdi::PainterCanvas canvas(*this, platform::gdi::PainterCanvas::metricsOf(*this));
    const QPoint scroll(f.ScrollX, f.ScrollY);
    // One flag per page: whether its scrolled rectangle meets the repainted area. Only those pages
    // get a frame and their contents.
    const std::vector<bool> shown = preview::visiblePages(f.rects_, scroll, size(), event->rect());
    TfrEMFPages &pages = *f.HeldPages;
    {
        QPainter &p = canvas.painter();
        p.setClipRegion(event->region());
        // First pass: a gray backdrop, then a white frame and a one-pixel shadow for each visible
        // page; the contents are drawn over them afterwards.
        p.fillRect(rect(), QColor(128, 128, 128));
        for (int i = 0; i < pages.Count(); ++i) {
            if (!shown[static_cast<size_t>(i)])
                continue;
            const QRect r = f.rects_[static_cast<size_t>(i)].translated(scroll);
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            p.drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1);
            // The shadow along the bottom and the right.
            p.drawLine(r.left() + 1, r.bottom() + 1, r.right() + 1, r.bottom() + 1);
            p.drawLine(r.right() + 1, r.bottom() + 1, r.right() + 1, r.top() + 1);
        }
    }
    // Second pass draws each visible page's contents into pageTarget, shifted by the scroll
    // offset, and records on each page whether it is on screen.
    canvas.selectClipRegion(event->region());
    for (int i = 0; i < pages.Count(); ++i) {
        TfrEMFPage &page = pages[i];
        page.Visible = shown[static_cast<size_t>(i)];
        if (page.Visible)
            pages.Draw(i, canvas, f.pageTarget(i).translated(scroll));
        else if (page.Page)
            pages.Draw(i, canvas, QRect()); // only lets the unpacked page go
    }
    if (!f.SearchMark.isEmpty()) {
        // The found text, marked as an inverting overlay until the view moves.
        QPainter &p = canvas.painter();
        p.setClipping(false);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(Qt::white);
        // Each row of the rectangle is drawn as a white line in XOR mode, which inverts the pixels
        // under it.
        for (int y = f.SearchMark.top(); y <= f.SearchMark.bottom(); ++y)
            p.drawLine(f.SearchMark.left(), y, f.SearchMark.right(), y);
    }
}

// Presses on an empty preview are ignored. The right button shows the context menu, with the edit
// items only when the designer may edit the pages.
void TfrPBox::mousePressEvent(QMouseEvent *event)
{
    TfrPreviewForm &f = *form_;
    if (f.PageCount() == 0)
        return;
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Set by a double click, so the one press that follows it is dropped instead of starting a
        // new click.
        if (SkipNextDown) {
            SkipNextDown = false;
            return;
        }
        f.clickAt(at);
    } else if (event->button() == Qt::RightButton) {
        f.updateEditItems(f.designerEditable());
        f.ProcMenu->popup(mapToGlobal(at));
    }
}

void TfrPBox::mouseMoveEvent(QMouseEvent *event)
{
    TfrPreviewForm &f = *form_;
    if (f.PageCount() == 0)
        return;
    const QPoint at = event->position().toPoint();
    // While dragging, the bars move against the cursor by the distance it moved since the last
    // event. Moving 5 pixels right lowers the horizontal value by 5, so the pages follow the hand.
    if (Dragging) {
        f.HScrollBar->setValue(f.HScrollBar->value() + DragX - at.x());
        f.VScrollBar->setValue(f.VScrollBar->value() + DragY - at.y());
        DragX = at.x();
        DragY = at.y();
        return;
    }
    f.hoverAt(at);
}

// Ends the drag-scroll that clickAt started.
void TfrPBox::mouseReleaseEvent(QMouseEvent *) { Dragging = false; }

// Cancels the drag begun by the first press. It makes the page hit by that press (ClickedPage, set
// in clickAt) current and opens it in the editor when prepared pages may be changed.
void TfrPBox::mouseDoubleClickEvent(QMouseEvent *)
{
    TfrPreviewForm &f = *form_;
    if (f.PageCount() == 0)
        return;
    Dragging = false;
    SkipNextDown = true;
    if (ClickedPage != 0) {
        f.ShownPage = ClickedPage;
        f.showPageNumber();
    }
    if (f.pagesEditable())
        f.EditPage();
}

// Each wheel event moves a fixed 10 pixels times WheelFactor, whatever the size of the delta. With
// the panel's WheelFactor of 3, one notch scrolls 30 pixels; turning away from the user scrolls
// up.
void TfrPBox::wheelEvent(QWheelEvent *event)
{
    const int step = event->angleDelta().y() > 0 ? -10 : 10;
    form_->VScrollBar->setValue(form_->VScrollBar->value() + step * form_->WheelFactor);
}

// Search dialog with fixed geometry. Edit1 holds the text, CB1 case sensitivity, RB1 "from the
// start" (checked by default) and RB2 "continue". The buttons close it with mrOk or mrCancel for
// Find to read.
TfrPreviewSearchForm::TfrPreviewSearchForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frPreviewSearchForm"));
    setWindowTitle(QStringLiteral("Поиск"));
    setFixedSize(340, 190);
    auto *label = new QLabel(QStringLiteral("Искать &текст"), this);
    label->setGeometry(8, 8, 324, 16);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 26, 324, 21);
    label->setBuddy(Edit1);
    auto *options = new QGroupBox(QStringLiteral("Опции поиска"), this);
    options->setObjectName(QStringLiteral("GroupBox1"));
    options->setGeometry(8, 54, 158, 90);
    CB1 = new QCheckBox(QStringLiteral("Различать &регистр"), options);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setGeometry(8, 22, 146, 20);
    auto *from = new QGroupBox(QStringLiteral("Искать"), this);
    from->setObjectName(QStringLiteral("GroupBox2"));
    from->setGeometry(174, 54, 158, 90);
    RB1 = new QRadioButton(QStringLiteral("С &начала"), from);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB1->setGeometry(8, 22, 146, 20);
    RB1->setChecked(true);
    RB2 = new QRadioButton(QStringLiteral("&Продолжить"), from);
    RB2->setObjectName(QStringLiteral("RB2"));
    RB2->setGeometry(8, 46, 146, 20);
    auto *ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setGeometry(176, 156, 75, 25);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setGeometry(257, 156, 75, 25);
    connect(ok, &QPushButton::clicked, this, [this] { done(platform::mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(platform::mrCancel); });
    Edit1->setFocus();
}

// Zoom and mode start from the zoom remembered in the context, shared by every preview of the
// library.
TfrPreviewForm::TfrPreviewForm(ReportLibrary &library, QWidget *parent) : QDialog(parent), Context(library)
{
    setObjectName(QStringLiteral("frPreviewForm"));
    // Its place is kept under its class name.
    platform::setFormClass(this, "TfrPreviewForm");
    setWindowTitle(GetResourceText(53090));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    // Until a place is stored the window shows a page: most of the screen,
    // centred (it opens maximized, and comes back to this size).
    if (const QScreen *on = screen()) {
        const QRect available = on->availableGeometry();
        // Nine tenths of the available area: 1920×1040 gives 1728×936, centred.
        QRect bounds(0, 0, available.width() * 9 / 10, available.height() * 9 / 10);
        bounds.moveCenter(available.center());
        setGeometry(bounds);
    } else {
        resize(640, 480);
    }
    buildControls();
    const preview::ZoomMemory &last = preview::lastZoom(Context);
    ZoomFactor = last.factor;
    ZoomMode = last.mode;
}

// Gives the pages back to the report if this form still holds them.
TfrPreviewForm::~TfrPreviewForm()
{
    if (Report && HeldPages)
        Disconnect();
}

// Creates the controls without positions. setupButtons places the strip's buttons, and FormResize
// places the panels and bars.
void TfrPreviewForm::buildControls()
{
    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setAutoFillBackground(true);
    Panel1 = new QWidget(TopPanel);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ZoomBtn = toolButton(Panel1, QStringLiteral("ZoomBtn"), QStringLiteral("Масштаб"), 200,
                         QStyle::SP_FileDialogContentsView);
    // Wider than the other buttons and without a glyph, because FormResize writes the zoom
    // percentage into its caption.
    ZoomBtn->resize(53, 24);
    ZoomBtn->SetGlyph(QPixmap());
    frTBSeparator1 = separator(Panel1, QStringLiteral("frTBSeparator1"));
    LoadBtn = toolButton(Panel1, QStringLiteral("LoadBtn"), QStringLiteral("Открыть отчет"), 201,
                         QStyle::SP_DialogOpenButton);
    SaveBtn = toolButton(Panel1, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить отчет в файле"), 202,
                         QStyle::SP_DialogSaveButton);
    PrintBtn = toolButton(Panel1, QStringLiteral("PrintBtn"), QStringLiteral("Печать отчета"), 203,
                          QStyle::SP_FileIcon);
    PageSetupBtn = toolButton(Panel1, QStringLiteral("PageSetupBtn"), QStringLiteral("Параметры страницы"), 203,
                              QStyle::SP_FileDialogDetailedView);
    frTBSeparator2 = separator(Panel1, QStringLiteral("frTBSeparator2"));
    FindBtn = toolButton(Panel1, QStringLiteral("FindBtn"), QStringLiteral("Поиск"), 204,
                         QStyle::SP_FileDialogContentsView);
    HelpBtn = toolButton(Panel1, QStringLiteral("HelpBtn"), QStringLiteral("Показать справку"), 0,
                         QStyle::SP_DialogHelpButton);
    frTBSeparator3 = separator(Panel1, QStringLiteral("frTBSeparator3"));
    ExitBtn = toolButton(Panel1, QStringLiteral("ExitBtn"), QStringLiteral("Выход"), 205,
                         QStyle::SP_DialogCloseButton);

    PreviewPanel = new QWidget(this);
    PreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    ScrollBox1 = new QWidget(PreviewPanel);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    PBox = new TfrPBox(this, ScrollBox1);
    RPanel = new QWidget(PreviewPanel);
    RPanel->setObjectName(QStringLiteral("RPanel"));
    VScrollBar = new QScrollBar(Qt::Vertical, RPanel);
    VScrollBar->setObjectName(QStringLiteral("VScrollBar"));
    PgUp = new TfrSpeedButton(RPanel);
    PgUp->setObjectName(QStringLiteral("PgUp"));
    PgUp->resize(16, 16);
    PgUp->SetGlyph(StandardGlyph(QStyle::SP_ArrowUp));
    PgDown = new TfrSpeedButton(RPanel);
    PgDown->setObjectName(QStringLiteral("PgDown"));
    PgDown->resize(16, 16);
    PgDown->SetGlyph(StandardGlyph(QStyle::SP_ArrowDown));
    BPanel = new QWidget(PreviewPanel);
    BPanel->setObjectName(QStringLiteral("BPanel"));
    Label1 = new QLabel(BPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameShape(QFrame::Panel);
    Label1->setFrameShadow(QFrame::Sunken);
    Label1->setProperty("tag", 206);
    Label2 = new QLabel(BPanel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFrameShape(QFrame::Panel);
    Label2->setFrameShadow(QFrame::Sunken);
    Label2->setProperty("tag", 206);
    HScrollBar = new QScrollBar(Qt::Horizontal, BPanel);
    HScrollBar->setObjectName(QStringLiteral("HScrollBar"));
    // Both bars scroll 10 pixels a step and 200 a page. They take no focus, so the arrow keys
    // reach keyPressEvent.
    for (QScrollBar *bar : {VScrollBar, HScrollBar}) {
        bar->setSingleStep(10);
        bar->setPageStep(200);
        bar->setFocusPolicy(Qt::NoFocus);
    }
    connect(VScrollBar, &QScrollBar::valueChanged, this, [this](int v) { vScrolled(v); });
    connect(HScrollBar, &QScrollBar::valueChanged, this, [this](int v) { hScrolled(v); });

    ProcMenu = new QMenu(this);
    ProcMenu->setObjectName(QStringLiteral("ProcMenu"));
    auto *group = new QActionGroup(ProcMenu);
    // Tags 1 to 3 select the fit modes (page width, whole page, two pages); every other tag is a
    // fixed percentage. The action group keeps one item checked.
    const std::pair<QString, int> zooms[] = {
        {QStringLiteral("200%"), 200}, {QStringLiteral("150%"), 150}, {QStringLiteral("100%"), 100},
        {QStringLiteral("75%"), 75},   {QStringLiteral("50%"), 50},   {QStringLiteral("25%"), 25},
        {QStringLiteral("10%"), 10},   {QStringLiteral("По ширине страницы"), 1},
        {QStringLiteral("Страница целиком"), 2}, {QStringLiteral("Две страницы"), 3}};
    for (const auto &[text, tag] : zooms) {
        QAction *a = ProcMenu->addAction(text);
        a->setCheckable(true);
        a->setData(tag);
        a->setChecked(tag == 100);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, tag] { SetZoomItem(tag); });
        zoomItems_.append(a);
    }
    // The separator and the three page commands form editItems_, which updateEditItems shows or
    // hides as a block.
    editItems_.append(ProcMenu->addSeparator());
    QAction *edit = ProcMenu->addAction(QStringLiteral("Редактировать страницу"));
    connect(edit, &QAction::triggered, this, [this] { EditPage(); });
    QAction *add = ProcMenu->addAction(QStringLiteral("Добавить страницу"));
    connect(add, &QAction::triggered, this, [this] { AddPage(); });
    removeItem_ = ProcMenu->addAction(QStringLiteral("Удалить страницу"));
    connect(removeItem_, &QAction::triggered, this, [this] { RemovePage(); });
    editItems_ << edit << add << removeItem_;

    // Opening the menu from the zoom button always hides the edit items; only a right click on the
    // pages can show them.
    ZoomBtn->OnClick = [this] {
        updateEditItems(false);
        showZoomMenu(ZoomBtn->mapToGlobal(QPoint(0, ZoomBtn->height())));
    };
    LoadBtn->OnClick = [this] { Load(); };
    SaveBtn->OnClick = [this] { Save(); };
    PrintBtn->OnClick = [this] { Print(); };
    FindBtn->OnClick = [this] { Find(); };
    PageSetupBtn->OnClick = [this] { PageSetup(); };
    HelpBtn->OnClick = [this] { StartHelp(); };
    ExitBtn->OnClick = [this] { Exit(); };
    // Out-of-range requests are dropped by GotoPage, so PgUp on page 1 does nothing.
    PgUp->OnClick = [this] { GotoPage(ShownPage - 1); };
    PgDown->OnClick = [this] { GotoPage(ShownPage + 1); };
    // All children give up focus and the form takes strong focus, so keyPressEvent sees every key.
    for (QWidget *w : findChildren<QWidget *>())
        w->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
}

// Zero both when no report is connected and while the pages are handed back (HeldPages is then
// null).
int TfrPreviewForm::PageCount() const { return HeldPages ? HeldPages->Count() : 0; }

// Editing in the context menu needs a designer form class in the library state as well as a report
// that allows changing prepared pages.
bool TfrPreviewForm::designerEditable() const
{
    return Context.State.DesignerFormClass && Report && Report->ModifyPrepared;
}

bool TfrPreviewForm::pagesEditable() const
{
    return Report && Report->ModifyPrepared;
}

// Removal stays disabled for a single page, so the last page cannot be deleted from the menu.
void TfrPreviewForm::updateEditItems(bool visible)
{
    for (QAction *a : editItems_)
        a->setVisible(visible);
    removeItem_->setEnabled(PageCount() > 1);
}

// Takes ownership of the report's prepared pages and gives the report a fresh empty set. While
// connected, the report's own work cannot touch the pages shown here.
void TfrPreviewForm::Connect(TfrReport &report)
{
    Report = &report;
    HeldPages = std::move(report.EMFPages);
    report.EMFPages = std::make_unique<TfrEMFPages>(report);
}

// Puts the held pages back in place of that empty set, which is then destroyed. HeldPages is left
// null, so PageCount is 0 until the next Connect.
void TfrPreviewForm::Disconnect()
{
    if (!Report || !HeldPages)
        return;
    Report->EMFPages = std::move(HeldPages);
}

void TfrPreviewForm::setupButtons()
{
    if (!Report)
        return;
    // While the report is being designed, button visibility is left as it stands; otherwise the
    // report's PreviewButtons bits decide it.
    const bool designing = Context.State.DocumentMode == 0 && Context.State.CurrentDesigner;
    if (!designing) {
        const unsigned b = Report->PreviewButtons;
        ZoomBtn->setVisible(b & pbZoom);
        LoadBtn->setVisible(b & pbLoad);
        SaveBtn->setVisible(b & pbSave);
        PrintBtn->setVisible(b & pbPrint);
        PageSetupBtn->setVisible(b & pbPageSetup);
        FindBtn->setVisible(b & pbFind);
        // Help and Exit make sense only on the form's own strip. In an embedded panel Host is the
        // panel, so both stay hidden.
        const bool ownStrip = Host == this && TopPanel->parentWidget() == this;
        HelpBtn->setVisible(ownStrip && (b & pbHelp));
        ExitBtn->setVisible(ownStrip && (b & pbExit));
    }
    // isHidden is used instead of isVisible because the form may not be shown yet, and isVisible
    // would then be false for every button.
    frTBSeparator1->setVisible(!ZoomBtn->isHidden());
    frTBSeparator3->setVisible(!FindBtn->isHidden() || !HelpBtn->isHidden());
    // Printing and page setup need a virtual printer index above 0.
    PrintBtn->setEnabled(ReportPrinter(Context).VirtualPrinterIndex > 0);
    PageSetupBtn->setEnabled(PrintBtn->isEnabled());
    updateEditItems(designerEditable());
    // A zoom chosen by the report is written into the shared memory, where ResetView picks it up.
    if (Report->InitialZoom != TfrPreviewZoom::pzDefault)
        preview::lastZoom(Context).mode = static_cast<int>(Report->InitialZoom);
    // With a designer form class, the designer's "GrayButtons" setting wins over the report's own
    // GrayedButtons.
    const bool grayed = Context.State.DesignerFormClass
                            ? docking::ReadBoolSetting(Context, QStringLiteral("Form\\TfrDesignerForm"),
                                                       QStringLiteral("GrayButtons"), false)
                            : Report->GrayedButtons;
    // The buttons declare no meta-object of their own: found by their C++ type.
    for (QWidget *w : Panel1->findChildren<QWidget *>())
        if (auto *button = dynamic_cast<TfrSpeedButton *>(w))
            button->SetGrayedInactive(grayed);
    // Buttons in their order along the strip.
    int x = 2;
    // Visible controls are packed left to right from x = 2. With Zoom (53), a separator (8) and
    // Load (24), Save starts at 2+53+8+24 = 87. Panel1 ends 2 pixels after the last control.
    for (QWidget *w : std::initializer_list<QWidget *>{ZoomBtn, frTBSeparator1, LoadBtn, SaveBtn, PrintBtn,
                                                       PageSetupBtn, frTBSeparator2, FindBtn, HelpBtn,
                                                       frTBSeparator3, ExitBtn}) {
        if (w->isHidden())
            continue;
        w->move(x, 0);
        x += w->width();
    }
    Panel1->setGeometry(2, 4, x + 2, 24);
}

// A modal preview blocks in runModal until it closes; otherwise the window is shown and this
// returns at once.
void TfrPreviewForm::ShowReport(TfrReport &report)
{
    Connect(report);
    setupButtons();
    ResetView(true);
    if (report.ModalPreview) {
        platform::answers().runModal(*this);
    } else {
        show();
    }
}

// Fit modes check their own menu item. A fixed zoom checks the item whose tag equals the rounded
// percentage, e.g. 0.75 checks the 75% item.
void TfrPreviewForm::ResetView(bool firstPage)
{
    ZoomFactor = preview::lastZoom(Context).factor;
    ZoomMode = preview::lastZoom(Context).mode;
    for (QAction *a : zoomItems_) {
        const int tag = a->data().toInt();
        a->setChecked(ZoomMode >= 1 ? tag == ZoomMode : tag == std::lround(ZoomFactor * 100));
    }
    // A fresh view starts on page 1 (or 0 when there are no pages) with both bars at the top and
    // left.
    if (firstPage) {
        ShownPage = PageCount() > 0 ? 1 : 0;
        ScrollX = ScrollY = oldScrollX_ = oldScrollY_ = 0;
        HScrollBar->setValue(0);
        VScrollBar->setValue(0);
    }
    showPageNumber();
    FormResize();
    // Every page starts hidden. As in paintEvent, drawing an unpacked page into an empty rectangle
    // lets it go; here a throwaway metafile canvas serves as the target.
    for (int i = 0; i < PageCount(); ++i) {
        (*HeldPages)[i].Visible = false;
        if ((*HeldPages)[i].Page) {
            platform::gdi::Metafile none;
            platform::gdi::MetafileCanvas scrap(none);
            HeldPages->Draw(i, scrap, QRect());
        }
    }
    removeItem_->setEnabled(PageCount() > 1);
    PBox->update();
}

// Where a page's contents go on the surface. With UseMargins, the whole page rectangle is used.
// Otherwise the printable area is placed at the printer offset plus the left and top margins, and
// everything is scaled by the zoom: zoom 0.5, OffsetX 10 and left margin 40 start it 25 pixels in.
QRect TfrPreviewForm::pageTarget(int index) const
{
    const TfrEMFPage &page = (*HeldPages)[index];
    const QRect &r = rects_[static_cast<size_t>(index)];
    if (page.UseMargins)
        return r;
    const PageMetrics &m = page.Metrics;
    auto z = [this](double v) { return static_cast<int>(std::lround(v * ZoomFactor)); };
    return QRect(r.left() + z(m.OffsetX + page.Margins[0]), r.top() + z(m.OffsetY + page.Margins[1]),
                 z(m.PrintWidth - page.Margins[0] - page.Margins[2]),
                 z(m.PrintHeight - page.Margins[1] - page.Margins[3]));
}

void TfrPreviewForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

// Sizes everything from Host, which is the form itself or the panel that borrowed its panels.
void TfrPreviewForm::FormResize()
{
    // The panels.
    const bool strip = TopPanel->parentWidget() == Host;
    const int top = strip ? kToolbarHeight : 0;
    if (strip)
        TopPanel->setGeometry(0, 0, Host->width(), kToolbarHeight);
    PreviewPanel->setGeometry(0, top, Host->width(), Host->height() - top);
    const int pw = PreviewPanel->width(), ph = PreviewPanel->height();
    // Hidden scroll columns take no room, so the page surface grows into them.
    const int right = RPanel->isHidden() ? 0 : kBarSize;
    const int bottom = BPanel->isHidden() ? 0 : kBottomHeight;
    RPanel->setGeometry(pw - right, 0, right, ph - bottom);
    BPanel->setGeometry(0, ph - bottom, pw, bottom);
    ScrollBox1->setGeometry(0, 0, pw - right, ph - bottom);
    PBox->setGeometry(0, 0, ScrollBox1->width(), ScrollBox1->height());
    // PgDown sits at the bottom of the right column and PgUp just above it; the vertical bar fills
    // what is left, less one pixel.
    PgDown->move(0, RPanel->height() - 16);
    PgUp->move(0, PgDown->y() - 16);
    VScrollBar->setGeometry(0, 0, kBarSize, std::max(0, PgUp->y() - 1));
    Label1->setGeometry(0, 1, 90, kBottomHeight - 2);
    Label2->setGeometry(92, 1, 150, kBottomHeight - 2);
    // The labels take fixed slots at 0 and 92, and the horizontal bar takes the rest from x = 244.
    // With a surface 800 wide and a 16-pixel right column, it is 540 wide.
    HScrollBar->setGeometry(244, 1, std::max(0, pw - 244 - right), kBottomHeight - 2);

    const int count = PageCount();
    if (count == 0)
        return;
    // Keeps the bar changes below from scroll-painting the surface while rects_ and the zoom are
    // half updated.
    PaintEnabled = false;
    const QSize surface = PBox->size();
    // Fit modes measure the current page: ShownPage is clamped to 1..count, so a ShownPage of 0
    // uses the first page.
    const TfrEMFPage &current = (*HeldPages)[std::clamp(ShownPage, 1, count) - 1];
    ZoomFactor = preview::zoomFactor(ZoomMode, ZoomFactor, surface, current.Metrics.PaperWidth,
                                     current.Metrics.PaperHeight);
    // Only sets the matching item; the exclusive action group unchecks the others.
    for (QAction *a : zoomItems_) {
        const int tag = a->data().toInt();
        if (ZoomMode >= 1 ? tag == ZoomMode : tag == std::lround(ZoomFactor * 100))
            a->setChecked(true);
    }
    ZoomBtn->SetCaption(preview::zoomText(ZoomFactor));
    std::vector<QSize> sizes;
    std::vector<int> widths;
    sizes.reserve(static_cast<size_t>(count));
    widths.reserve(static_cast<size_t>(count));
    // Each page is its paper size times the zoom; its width also goes into the list that decides
    // how many columns fit.
    for (int i = 0; i < count; ++i) {
        const PageMetrics &m = (*HeldPages)[i].Metrics;
        sizes.emplace_back(static_cast<int>(std::lround(m.PaperWidth * ZoomFactor)),
                           static_cast<int>(std::lround(m.PaperHeight * ZoomFactor)));
        widths.push_back(sizes.back().width());
    }
    const int columns = preview::columnCount(widths, surface.width(), ZoomMode);
    rects_ = preview::layoutPages(sizes, columns, surface.width());
    for (int i = 0; i < count; ++i)
        (*HeldPages)[i].PageRect = rects_[static_cast<size_t>(i)];
    // The bars' maxima are what the laid-out pages overhang the surface. A bar with nothing to
    // scroll is disabled.
    const QSize maxima = preview::scrollMaxima(rects_, surface);
    HScrollBar->setMaximum(maxima.width());
    HScrollBar->setEnabled(maxima.width() > 0);
    VScrollBar->setMaximum(maxima.height());
    VScrollBar->setEnabled(maxima.height() > 0);
    // Keeps the current page at the top after a zoom or resize change.
    scrollToCurrent();
    PaintEnabled = true;
}

void TfrPreviewForm::showPageNumber()
{
    // Shows "Стр. n/m" and notifies OnPageShown, which the panel forwards as a page change.
    Label1->setText(PageCount() == 0 ? QString()
                                     : QStringLiteral("Стр. %1/%2").arg(ShownPage).arg(PageCount()));
    if (OnPageShown)
        OnPageShown();
}

void TfrPreviewForm::scrollToCurrent()
{
    // Does nothing before a layout exists or when the current page lies outside it.
    if (ShownPage < 1 || ShownPage > static_cast<int>(rects_.size()))
        return;
    const int page = ShownPage;
    // Puts the page's top 10 pixels below the surface's top edge. The bar clamps the value, so the
    // first page at top 10 gives 0.
    VScrollBar->setValue(rects_[static_cast<size_t>(page - 1)].top() - 10);
    ShownPage = page; // the bar's change made the page under it current
    showPageNumber();
}

// ScrollY is the negated bar value. Moving the value from 0 to 30 makes ScrollY −30 and dy −30, so
// the surface shifts its pixels up 30 and repaints only the uncovered strip.
void TfrPreviewForm::vScrolled(int value)
{
    const int y = -value;
    const int dy = y - ScrollY;
    oldScrollY_ = ScrollY;
    ScrollY = y;
    // The search mark is in surface pixels, so any scroll drops it.
    SearchMark = QRect();
    if (dy != 0 && PaintEnabled)
        PBox->scroll(0, dy);
    // The page under the new position becomes current; a negative result leaves the current page
    // unchanged.
    const int page = preview::pageAtScroll(rects_, value);
    if (page >= 0) {
        ShownPage = page + 1;
        showPageNumber();
    }
}

void TfrPreviewForm::hScrolled(int value)
{
    const int x = -value;
    const int dx = x - ScrollX;
    oldScrollX_ = ScrollX;
    ScrollX = x;
    SearchMark = QRect();
    if (dx != 0 && PaintEnabled)
        PBox->scroll(dx, 0);
}

// Pages are numbered from 1. Numbers outside 1..PageCount, or an empty preview, are ignored.
void TfrPreviewForm::GotoPage(int page)
{
    if (PageCount() == 0 || page < 1 || page > PageCount())
        return;
    ShownPage = page;
    showPageNumber();
    scrollToCurrent();
}

// Fit modes keep the old factor for FormResize to recompute. A percentage tag fixes it directly,
// e.g. 150 gives 1.5.
void TfrPreviewForm::SetZoomItem(int tag)
{
    if (tag >= 1 && tag <= 3) {
        ZoomMode = tag;
    } else {
        ZoomMode = preview::ZoomFixed;
        ZoomFactor = tag / 100.0;
    }
    for (QAction *a : zoomItems_)
        if (a->data().toInt() == tag)
            a->setChecked(true);
    ScrollX = 0;
    HScrollBar->setValue(0);
    FormResize();
    // Remembered in the context, so the next preview opens with this zoom.
    preview::lastZoom(Context) = {ZoomFactor, ZoomMode};
    PBox->update();
}

void TfrPreviewForm::showZoomMenu(QPoint at) { ProcMenu->popup(at); }

// Maps a surface point to unscaled coordinates on page `index`, or nothing when the point is
// outside that page. The scroll offset is removed first: at zoom 2, a page starting at 20 and a
// point at 120 with no scroll give x = 50.
std::optional<QPoint> TfrPreviewForm::pointOnPage(int index, QPoint point) const
{
    const QPoint p = point - QPoint(ScrollX, ScrollY);
    const QRect &r = rects_[static_cast<size_t>(index)];
    if (!r.contains(p))
        return std::nullopt;
    return QPoint(static_cast<int>(std::lround((p.x() - r.left()) / ZoomFactor)),
                  static_cast<int>(std::lround((p.y() - r.top()) / ZoomFactor)));
}

// ClickedPage falls back to the current page when the point is on no page. The first page whose
// DoClick takes the click ends the search: its hint may name a target page to jump to, and no drag
// starts.
void TfrPreviewForm::clickAt(QPoint point)
{
    TfrPBox &box = *PBox;
    box.ClickedPage = ShownPage;
    for (int i = 0; i < PageCount(); ++i) {
        const std::optional<QPoint> unit = pointOnPage(i, point);
        if (!unit)
            continue;
        box.ClickedPage = i + 1;
        QString hint;
        int cursor = 0;
        if (HeldPages->DoClick(i, *unit, true, hint, cursor)) {
            if (const auto target = preview::linkedPage(hint, PageCount()))
                GotoPage(*target);
            return;
        }
    }
    // A click that nothing took starts drag-scrolling, and the page clicked on becomes current.
    box.Dragging = true;
    box.DragX = point.x();
    box.DragY = point.y();
    if (box.ClickedPage >= 1) {
        ShownPage = box.ClickedPage;
        showPageNumber();
    }
}

// Probes the first page under the cursor with DoClick's action flag off, only to learn its cursor
// and hint. It shows a pointing hand over links and the link's status in Label2.
void TfrPreviewForm::hoverAt(QPoint point)
{
    if (!Report)
        return;
    for (int i = 0; i < PageCount(); ++i) {
        const std::optional<QPoint> unit = pointOnPage(i, point);
        if (!unit)
            continue;
        QString hint;
        int cursor = 0;
        HeldPages->DoClick(i, *unit, false, hint, cursor);
        PBox->setCursor(cursor == crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
        Label2->setText(preview::linkStatus(hint));
        return;
    }
    PBox->setCursor(Qt::ArrowCursor);
    Label2->clear();
}

void TfrPreviewForm::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Keys the command table does not know are ignored, so the parent can handle them.
    const preview::KeyCommand c = preview::keyCommand(event->key(), ctrl);
    if (c.action == preview::KeyAction::NotHandled) {
        event->ignore();
        return;
    }
    // Known keys are accepted even without pages, so they do not reach the parent.
    event->accept();
    if (PageCount() == 0)
        return;
    using preview::KeyAction;
    switch (c.action) {
    case KeyAction::VScroll: VScrollBar->setValue(VScrollBar->value() + c.amount); break;
    case KeyAction::HScroll: HScrollBar->setValue(HScrollBar->value() + c.amount); break;
    case KeyAction::PrevPage: GotoPage(ShownPage - 1); break;
    case KeyAction::NextPage: GotoPage(ShownPage + 1); break;
    case KeyAction::ZoomMenu: ZoomBtn->OnClick(); break;
    case KeyAction::Exit: Exit(); break;
    case KeyAction::Top: VScrollBar->setValue(0); break;
    case KeyAction::LastPage: GotoPage(PageCount()); break;
    case KeyAction::FindNext:
        // When the view has moved to another page since the last hit, the search restarts at the
        // top of the shown page.
        if (!Search.text.isEmpty()) {
            if (ShownPage != Search.page + 1) {
                Search.page = ShownPage - 1;
                Search.record = 0;
            }
            FindNext();
        }
        break;
    case KeyAction::Load: Load(); break;
    case KeyAction::Save: Save(); break;
    case KeyAction::Find: Find(); break;
    case KeyAction::Print:
        if (PrintBtn->isEnabled())
            Print();
        break;
    case KeyAction::Edit:
        if (pagesEditable())
            EditPage();
        break;
    default: break;
    }
}

// Without case sensitivity, the text is kept upper-cased.
void TfrPreviewForm::Find()
{
    if (PageCount() == 0)
        return;
    TfrPreviewSearchForm form(this);
    form.Edit1->setText(Search.text);
    form.Edit1->selectAll();
    form.CB1->setChecked(Search.caseSensitive);
    if (platform::answers().runModal(form) != platform::mrOk)
        return;
    Search.caseSensitive = form.CB1->isChecked();
    Search.text = Search.caseSensitive ? form.Edit1->text() : form.Edit1->text().toUpper();
    // "From the start" begins at the first page. Otherwise the search continues after the last
    // hit, if that hit is on the shown page, or else starts at the top of the shown page.
    if (form.RB1->isChecked()) {
        Search.page = 0;
        Search.record = 0;
    } else if (ShownPage != Search.page + 1) {
        Search.page = ShownPage - 1;
        Search.record = 0;
    }
    FindNext();
}

void TfrPreviewForm::FindNext()
{
    if (PageCount() == 0 || Search.text.isEmpty())
        return;
    // Painting waits while the bars move to the hit.
    PaintEnabled = false;
    const bool hit = preview::findNext(*HeldPages, Search);
    if (hit) {
        ShownPage = Search.page + 1;
        showPageNumber();
        const QRect &page = rects_[static_cast<size_t>(Search.page)];
        const QRect &b = Search.bounds;
        const QSize surface = PBox->size();
        // c is the mark's height in pixels and e its top on the page plus 10. When the mark would
        // end below the surface, the bar puts its bottom at the bottom edge: surface 500, c 20, e
        // 600 give page.top()+110.
        const int c = static_cast<int>(std::lround(b.height() * ZoomFactor));
        int e = static_cast<int>(std::lround(ZoomFactor * b.top())) + 10;
        // The page's own top and left are added to the bar positions.
        if (surface.height() - c < e) {
            VScrollBar->setValue(page.top() + e + c - surface.height() - 10);
            e = surface.height() - c;
        } else {
            // Otherwise the hit page's top goes 10 pixels below the surface's top.
            VScrollBar->setValue(page.top() - 10);
        }
        const int wd = static_cast<int>(std::lround(ZoomFactor * b.width()));
        int x = page.left() + static_cast<int>(std::lround(ZoomFactor * b.left()));
        if (surface.width() - wd < x) {
            HScrollBar->setValue(page.left() + x + wd - surface.width() - 10);
            x = surface.width() - wd;
        } else {
            HScrollBar->setValue(page.left() - 10);
        }
        // The bars' own handlers move the current page and clear SearchMark, so the page is set
        // again and the mark is computed only after them, from the updated ScrollX/ScrollY.
        ShownPage = Search.page + 1; // the bar moved the current page
        showPageNumber();
        PaintEnabled = true;
        // The mark in surface pixels, where the text now stands.
        SearchMark = QRect(page.left() + static_cast<int>(std::lround(ZoomFactor * b.left())) + ScrollX,
                           page.top() + static_cast<int>(std::lround(ZoomFactor * b.top())) + ScrollY, wd, c);
        // repaint draws at once, so the mark shows before control returns.
        PBox->repaint();
        return;
    }
    PaintEnabled = true;
}

// The report loads into its own emptied set while the pages are handed back; the loaded pages are
// then taken over and shown from page 1.
void TfrPreviewForm::Load()
{
    if (!Report)
        return;
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Open;
    request.filter = QStringLiteral("Файл отчета (*.frp)|*.frp");
    request.defaultExt = QStringLiteral("frp");
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    if (!answer.accepted || answer.files.isEmpty())
        return;
    Disconnect();
    Report->EMFPages->Clear();
    Report->LoadPreparedReport(answer.files.first());
    Connect(*Report);
    ResetView(true);
}

void TfrPreviewForm::Save()
{
    if (!Report || PageCount() == 0)
        return;
    const std::vector<ExportFilterInfo> &filters = ExportFilters(Context);
    int preselected = 0;
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Save;
    // The filter list's preselected entry is 0-based and the dialog's index is 1-based, hence the
    // +1.
    request.filter = preview::saveFilter(filters, &preselected);
    request.filterIndex = preselected + 1;
    request.defaultExt = QStringLiteral("frp");
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    if (!answer.accepted || answer.files.isEmpty())
        return;
    const QString name = answer.files.first();
    const int entry = answer.filterIndex - 1;
    // The report works on the pages while the preview lets them go.
    Disconnect();
    // Every type says so when it wrote nothing: the prepared report as the
    // exports.
    bool written = false;
    // Entry 0, the first filter in the dialog, or an unknown entry saves the prepared report as
    // .frp. Entry k picks export filter k−1: dialog index 2 gives entry 1 and filters[0].
    // forceExtension makes the name carry that filter's extension.
    if (entry <= 0 || entry > static_cast<int>(filters.size())) {
        written = Report->SavePreparedReport(preview::forceExtension(name, QStringLiteral("*.frp")));
    } else {
        const ExportFilterInfo &filter = filters[static_cast<size_t>(entry - 1)];
        try {
            Report->ExportTo(filter.Filter, preview::forceExtension(name, filter.FilterExt));
            written = true;
        } catch (const ExportRefused &e) {
            platform::answers().messageDlg(QString::fromUtf8(e.what()), platform::MsgType::Warning, platform::mbOK);
            written = true;
        } catch (const std::exception &) {
        }
    }
    if (!written)
        platform::answers().messageDlg(QStringLiteral("Не удалось создать файл \"%1\"").arg(name),
                                       platform::MsgType::Error, platform::mbOK);
    // The pages are taken back and laid out again whatever the result.
    Connect(*Report);
    FormResize();
    PBox->update();
}

void TfrPreviewForm::Print()
{
    if (PageCount() == 0 || !PrintBtn->isEnabled())
        return;
    // PrintFromPreview drives printing through the methods below, which answer from the report or
    // with defaults when none is connected.
    PrintFromPreview(ReportPrinter(Context), *this);
}

bool TfrPreviewForm::HasPreparedPages() const { return PageCount() > 0; }
// Defaults without a report: one copy, collated, with the print dialog shown.
int TfrPreviewForm::DefaultCopies() const { return Report ? Report->DefaultCopies : 1; }
bool TfrPreviewForm::DefaultCollate() const { return Report ? Report->DefaultCollate : true; }
bool TfrPreviewForm::ShowPrintDialog() const { return Report ? Report->ShowPrintDialog : true; }
// Rebuilding for another printer needs both the report's RebuildPrinter flag and CanRebuild.
bool TfrPreviewForm::RebuildsForPrinter() const { return Report && Report->RebuildPrinter && Report->CanRebuild; }
bool TfrPreviewForm::ChangePrinter(int oldIndex, int newIndex)
{
    return Report && Report->ChangePrinter(oldIndex, newIndex);
}

// The report prepares again into its own cleared set; the new pages are then taken over and shown
// from page 1.
void TfrPreviewForm::Rebuild()
{
    if (!Report)
        return;
    Disconnect();
    Report->EMFPages->Clear();
    Report->PrepareReport();
    Connect(*Report);
    ResetView(true);
}

void TfrPreviewForm::PrintPreparedReport(const QString &pages, int copies, bool collate, int pageChoice)
{
    // The report prints from its own page set, so the pages are handed back for the call.
    Disconnect();
    Report->PrintPreparedReport(pages, copies, collate, pageChoice);
    Connect(*Report);
    PBox->update();
}

void TfrPreviewForm::PageSetup()
{
    if (!Report || PageCount() == 0 || !PageSetupBtn->isEnabled())
        return;
    PageSetupChoice choice;
    // The dialog starts from the first prepared page's margins and the report printer's current
    // paper, orientation and bin.
    const TfrEMFPage &first = (*HeldPages)[0];
    for (int i = 0; i < 4; ++i)
        choice.Margins[i] = marginToSetup(first.Margins[i]);
    Printer &printer = ReportPrinter(Context);
    choice.PrinterIndex = printer.PrinterIndex();
    choice.PaperSize = printer.PaperSize;
    // Paper code 256 is the one that carries its own width and height; other codes leave those at
    // the choice's defaults.
    if (printer.PaperSize == 256) {
        choice.PaperWidth = printer.PaperWidth;
        choice.PaperHeight = printer.PaperHeight;
    }
    choice.Orientation = printer.Orientation;
    choice.Bin = printer.Bin;
    // Cancelling the dialog leaves the printer and the report untouched.
    if (!Context.PageSetup.get().Show(choice))
        return;
    // The printer changes only when the dialog returns a valid index other than the current one.
    if (choice.PrinterIndex >= 0 && choice.PrinterIndex != printer.PrinterIndex())
        printer.SetPrinterIndex(choice.PrinterIndex);
    printer.Refresh();
    // Every report page of the template takes the margins and the paper.
    for (const auto &page : Report->Pages) {
        // Pages of type 1 are skipped.
        if (page->PageType == 1)
            continue;
        page->MarginLeft = marginFromSetup(choice.Margins[0]);
        page->MarginTop = marginFromSetup(choice.Margins[1]);
        page->MarginRight = marginFromSetup(choice.Margins[2]);
        page->MarginBottom = marginFromSetup(choice.Margins[3]);
        page->pgSize = choice.PaperSize;
        // A user size keeps its width and height: without them its pages
        // would have no size.
        page->pgWidth = choice.PaperSize == 256 ? choice.PaperWidth : 0;
        page->pgHeight = choice.PaperSize == 256 ? choice.PaperHeight : 0;
        page->pgOr = choice.Orientation;
        page->pgBin = choice.Bin;
    }
    // The report is prepared again, so the shown pages take the new margins and paper.
    Rebuild();
}

void TfrPreviewForm::EditPage()
{
    // The editor works on the report's own set, so the pages are handed back around the call.
    // ShownPage 3 edits index 2.
    if (!pagesEditable() || PageCount() == 0)
        return;
    Disconnect();
    Report->EditPreparedReport(ShownPage - 1);
    Connect(*Report);
    FormResize();
    PBox->update();
}

void TfrPreviewForm::AddPage()
{
    // Needs shown pages and a first report page (PageAt(0)). It inserts at the current page's
    // index, so the current page moves one place down.
    if (!Report || PageCount() == 0 || !Report->PageAt(0))
        return;
    HeldPages->Insert(ShownPage - 1, *Report->PageAt(0));
    removeItem_->setEnabled(PageCount() > 1);
    FormResize();
    PBox->update();
}

void TfrPreviewForm::RemovePage()
{
    // At least one page always remains, and the user must confirm the removal.
    if (PageCount() <= 1)
        return;
    if (platform::answers().messageDlg(GetResourceText(55005), platform::MsgType::Confirmation, platform::mbYesNo,
                                       GetResourceText(55006)) != platform::mrYes)
        return;
    // Removes the current page, then returns to page 1 with a fresh layout.
    HeldPages->Delete(ShownPage - 1);
    ResetView(true);
}

void TfrPreviewForm::Exit()
{
    // A modal run ends with result 1; a modeless window closes, and QtPreviewWindows' windows are
    // then deleted.
    if (isModal())
        done(1);
    else
        close();
}

void TfrPreviewForm::StartHelp()
{
    // Help mode grabs the mouse, so the next press anywhere in the form comes to mousePressEvent.
    helpMode_ = true;
    setCursor(Qt::WhatsThisCursor);
    grabMouse();
}

void TfrPreviewForm::mousePressEvent(QMouseEvent *event)
{
    if (!helpMode_) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The press ends help mode and shows the help context stored in the "tag" of the control under
    // it. A press on HelpBtn itself or on no control shows nothing.
    helpMode_ = false;
    releaseMouse();
    unsetCursor();
    QWidget *control = FindControlAt(this, event->position().toPoint());
    if (control && control != HelpBtn)
        Context.Help.get().ShowContext(QStringLiteral("FRuser.hlp"),
                                                          control->property("tag").toInt());
}

void TfrPreviewForm::showEvent(QShowEvent *event)
{
    // Only the first show applies the place. It maximizes first, then the restored settings may
    // change that.
    if (!placementRestored_) {
        placementRestored_ = true;
        // The window starts maximized unless its place says otherwise.
        setWindowState(windowState() | Qt::WindowMaximized);
        RestoreFormSettings(Context, this);
    }
    QDialog::showEvent(event);
}

// Stores the window's place under its form class on every close.
void TfrPreviewForm::closeEvent(QCloseEvent *event)
{
    SaveFormSettings(Context, this);
    QDialog::closeEvent(event);
}

// Margins are kept in hundredths of a millimetre: 1000 is passed to Qt as 10 mm, and 12.5 mm comes
// back as 1250.
bool QtPageSetupDialog::Show(PageSetupChoice &choice)
{
    QPrinter printer;
    const bool landscape = choice.Orientation == 1;
    // Qt's page sizes are upright; the user size comes as the paper lies.
    platform::Paper offered{choice.PaperSize, choice.PaperWidth, choice.PaperHeight};
    if (landscape)
        std::swap(offered.width, offered.length);
    printer.setPageSize(platform::pageSizeOfPaper(offered));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QMarginsF margins(choice.Margins[0] / 100.0, choice.Margins[1] / 100.0, choice.Margins[2] / 100.0,
                            choice.Margins[3] / 100.0);
    printer.setPageMargins(margins, QPageLayout::Millimeter);
    QPageSetupDialog dialog(&printer);
    if (platform::answers().runModal(dialog) != platform::mrOk)
        return false;
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF chosen = layout.margins(QPageLayout::Millimeter);
    choice.Margins[0] = static_cast<int>(std::lround(chosen.left() * 100));
    choice.Margins[1] = static_cast<int>(std::lround(chosen.top() * 100));
    choice.Margins[2] = static_cast<int>(std::lround(chosen.right() * 100));
    choice.Margins[3] = static_cast<int>(std::lround(chosen.bottom() * 100));
    choice.Orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    // The paper chosen by its code in the report's table of papers.
    platform::Paper paper = platform::paperOfPageSize(layout.pageSize());
    // Qt reports upright sizes, so a landscape page swaps width and length back to how the paper
    // lies.
    if (choice.Orientation == 1)
        std::swap(paper.width, paper.length);
    // Width and height are kept only for code 256; other codes carry their own size.
    choice.PaperSize = paper.code;
    choice.PaperWidth = paper.code == 256 ? paper.width : 0;
    choice.PaperHeight = paper.code == 256 ? paper.length : 0;
    return true;
}

// The form is created without a parent and never shown; only its panels appear inside this widget.
// Wheel steps are 30 pixels here.
TfrPreviewPanel::TfrPreviewPanel(ReportLibrary &library, QWidget *parent)
    : QWidget(parent), form_(std::make_unique<TfrPreviewForm>(library))
{
    form_->Host = this;
    form_->WheelFactor = 3;
    // Forwards every page-number change as OnPageChanged with the 1-based page.
    form_->OnPageShown = [this] {
        if (OnPageChanged)
            OnPageChanged(this, form_->ShownPage);
    };
}

TfrPreviewPanel::~TfrPreviewPanel()
{
    // The borrowed panels go back before the window goes.
    form_->PreviewPanel->setParent(form_.get());
    form_->TopPanel->setParent(form_.get());
}

// A null report is ignored. Otherwise the page area is borrowed, the strip is placed by the last
// SetShowToolbar choice, and the report is shown from page 1.
void TfrPreviewPanel::Connect(TfrReport *report)
{
    if (!report)
        return;
    form_->PreviewPanel->setParent(this);
    form_->PreviewPanel->show();
    SetShowToolbar(showToolbar_);
    form_->Connect(*report);
    form_->setupButtons();
    form_->ResetView(true);
}

void TfrPreviewPanel::Disconnect() { form_->Disconnect(); }

int TfrPreviewPanel::GetPage() const { return form_->ShownPage; }

// Hiding a bar hides its whole column or strip, and FormResize then gives that room to the page
// surface.
void TfrPreviewPanel::SetScrollBars(ScrollStyle style)
{
    form_->RPanel->setVisible(style == ScrollStyle::Vertical || style == ScrollStyle::Both);
    form_->BPanel->setVisible(style == ScrollStyle::Horizontal || style == ScrollStyle::Both);
    form_->FormResize();
}

void TfrPreviewPanel::SetShowToolbar(bool show)
{
    showToolbar_ = show;
    // A shown strip moves into the panel; a hidden one goes back to the hidden form, so FormResize
    // reserves no top room for it.
    form_->TopPanel->setParent(show ? static_cast<QWidget *>(this) : form_.get());
    form_->TopPanel->setVisible(show);
    form_->FormResize();
}

void TfrPreviewPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    form_->FormResize();
}

void QtPreviewWindows::Show(TfrReport &report, const QString &caption)
{
    // A modal preview lives on the stack: ShowReport blocks until it closes, and then the pages go
    // back to the report before the form is destroyed.
    if (report.ModalPreview) {
        TfrPreviewForm form(report.Library());
        form.setWindowTitle(caption);
        form.ShowReport(report);
        form.Disconnect();
        return;
    }
    // A modeless preview is deleted when closed; its destructor then gives the pages back.
    auto *form = new TfrPreviewForm(report.Library());
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowTitle(caption);
    form->ShowReport(report);
}

} // namespace reports
