/*
 * Implements the designer window. The dialog holds a menu bar, a client area with four docks and
 * their toolbars, a page tab bar under a scroll box holding the design surface, and a status bar
 * with a units panel and a painted readout. The DesignController does the editing on the surface
 * and calls back into this window as its host for repaints, overlays, selection, tools and edit
 * recording. DocumentFiles handles new, open and save and reports back through callbacks set in
 * the constructor, and History keeps the undo entries that BeforeChange and the Record methods
 * feed. ShowModal runs FormShow, which reads settings, fills the tabs, shows page 0 and installs
 * the editor hooks, and then enters the modal loop; done() consults FormCloseQuery, and the
 * destructor's FormDestroy writes the settings back and restores the hooks it replaced.
 */
#include "reportdesigner/DesignerForm.h"

#include "platform/Paths.h"
#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"
#include "reportdesigner/BandDialogs.h"
#include "reportdesigner/OptionsDialogs.h"
#include "reportdesigner/TemplateDialogs.h"
#include "reportdesigner/core/Clipboard.h"
#include "reportdesigner/core/CommandAvailability.h"
#include "reportdesigner/core/FieldWizard.h"
#include "reportdesigner/core/PageOps.h"
#include "reportdesigner/DesignSurface.h"
#include "reportdesigner/DesignerRules.h"
#include "reportdesigner/FormattingBars.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/ObjectEditors.h"
#include "reportdesigner/ObjectInspector.h"
#include "reportdesigner/PageForm.h"
#include "reportdesigner/AboutForm.h"
#include "reportdesigner/FieldsWindow.h"
#include "reportdesigner/TextEditors.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/ReportFiles.h"
#include "reportdesigner/DictionaryEditor.h"
#include "reportdesigner/ExpressionBuilder.h"
#include "reportdesigner/ObjectDialogs.h"
#include "reports/output/PreviewWindows.h"
#include "reports/ui/DockWidgets.h"
#include "reports/ui/ReportDialogForms.h"
#include "reports/ui/SpeedButton.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QApplication>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace reportdesigner {

using reports::GetResourceText;
using reports::TfrSpeedButton;

// ---------------------------------------------------------------------------
// The status bar

namespace {
// These are the widths of the units panel and the readout panel. The constructor's units-click
// test also uses the first one.
constexpr int kPanelWidths[3] = {75, 230, 50};
}

TfrStatusBar::TfrStatusBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setFixedHeight(22);
    PBox1 = new QWidget(this);
    PBox1->setObjectName(QStringLiteral("PBox1"));
    // PBox1 is painted through this bar's eventFilter, which hands the painter to OnPaintBox. The
    // box takes no mouse input, so presses on it reach the bar's mousePressEvent.
    PBox1->installEventFilter(this);
    PBox1->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TfrStatusBar::SetPanel(int index, const QString &text)
{
    // Indexes outside 0 to 2 and unchanged texts are skipped, so repeated status updates cause no
    // repaint.
    if (index >= 0 && index < 3 && Panels[index] != text) {
        Panels[index] = text;
        update();
    }
}

void TfrStatusBar::resizeEvent(QResizeEvent *)
{
    // The readout lies over the second panel, 3 pixels below the bar's top.
    PBox1->setGeometry(kPanelWidths[0] + 2, 3, kPanelWidths[1] - 4, height() - 5);
}

void TfrStatusBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        // Panels 0 and 1 take their fixed widths and panel 2 takes the rest. On a 600-pixel bar, x
        // runs 0, 75, 305, and the last panel is 295 wide. Each frame is 2 pixels narrower than
        // its slot, which leaves a gap between panels.
        const int w = i < 2 ? kPanelWidths[i] : width() - x;
        const QRect panel(x, 1, w - 2, height() - 2);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(panel.adjusted(0, 0, -1, -1));
        // Panel 1 gets no text, because the PBox1 readout lies over it.
        if (i != 1) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(panel.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, Panels[i]);
        }
        x += w;
    }
}

bool TfrStatusBar::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps PBox1 from painting itself, so with no OnPaintBox the box stays blank.
    if (watched == PBox1 && event->type() == QEvent::Paint) {
        QPainter p(PBox1);
        if (OnPaintBox)
            OnPaintBox(p);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrStatusBar::mousePressEvent(QMouseEvent *event)
{
    // The position lets the window tell which panel was pressed; the units panel is the part left
    // of kPanelWidths[0].
    if (OnMouseDown)
        OnMouseDown(event->position().toPoint());
}

void TfrStatusBar::mouseDoubleClickEvent(QMouseEvent *)
{
    if (OnDblClick)
        OnDblClick();
}

// ---------------------------------------------------------------------------
// Pictures of the buttons

namespace {

// The object tools' pictures: drawn, 16 x 16 on the transparent white.
QPixmap toolGlyph(int tool)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    switch (tool) {
    case ToolSelect:
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygon({QPoint(4, 1), QPoint(4, 13), QPoint(7, 10), QPoint(10, 15), QPoint(11, 14),
                                QPoint(9, 9), QPoint(13, 9)}));
        break;
    case ToolText: {
        QFont f = p.font();
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case ToolPicture:
        p.drawRect(1, 2, 13, 11);
        p.setBrush(QColor(0, 128, 0));
        p.drawPolygon(QPolygon({QPoint(2, 12), QPoint(6, 6), QPoint(9, 10), QPoint(11, 8), QPoint(13, 12)}));
        break;
    case ToolBand:
        p.fillRect(1, 3, 14, 4, QColor(128, 128, 128));
        p.drawRect(1, 3, 13, 10);
        break;
    case ToolSubReport:
        p.drawRect(1, 1, 10, 10);
        p.drawRect(5, 5, 10, 10);
        break;
    case ToolLine:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(2, 13, 13, 2);
        break;
    // Any other tool, ToolAddIn included, gets a circle.
    default:
        p.drawEllipse(2, 2, 11, 11);
        break;
    }
    p.end();
    image.setPixel(0, 15, qRgb(255, 255, 255));
    return QPixmap::fromImage(image);
}

// The field wizard's picture: a table of fields, a header row over two.
QPixmap fieldWizardGlyph()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(1, 2, 14, 4, QColor(0, 0, 128));
    p.setPen(Qt::black);
    p.drawRect(1, 2, 13, 11);
    p.drawLine(1, 9, 14, 9);
    p.drawLine(7, 2, 7, 13);
    p.end();
    return QPixmap::fromImage(image);
}

// Makes a 22 x 22 toolbar button. Its tag goes into the "tag" property, which the help tool and
// ToolChanged read back.
TfrSpeedButton *barButton(reports::TfrToolBar *bar, const QString &name, const QString &hint, int tag,
                          const QPixmap &glyph)
{
    auto *b = new reports::TfrTBButton(bar);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setProperty("tag", tag);
    b->resize(22, 22);
    b->SetGlyph(glyph);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------
// The window

TfrDesignerForm::TfrDesignerForm(bool firstInstance, reports::ReportLibrary &library, QWidget *parent)
    : QDialog(parent), library_(library),
      report_([&library]() -> reports::TfrReport & {
          // report_ is a reference, so it is bound in the initializer from the library's current
          // report. No current report, or one of another kind, throws std::logic_error before
          // anything else is made.
          auto *report = dynamic_cast<reports::TfrReport *>(library.State.CurrentReport);
          if (!report)
              throw std::logic_error("the designer opens on the current report");
          return *report;
      }())
{
    FirstInstance = firstInstance;
    // The controller must exist before FormCreate, which hands it to the design surface.
    controller_ = std::make_unique<DesignController>(report_, *this, firstInstance);
    controller_->SetRestrictions(DesignerRestrictions);
    Files = std::make_unique<DocumentFiles>(report_, History);
    FormCreate();
    // These callbacks are set after FormCreate, so the buttons and menu items they touch exist
    // when History or Files first reports.
    History.OnChanged = [this] { SetUndoAvailability(); };
    Files->SetModified = [this](bool modified) { SetModified(modified); };
    Files->NameChanged = [this] {
        DocName = Files->DocName;
        setWindowTitle(CaptionBase + QStringLiteral(" - ") + Files->ShownName());
    };
    Files->ReportReplaced = [this] { ReportReplaced(); };
    Files->ChooseTemplate = [this](const QString &folder) -> std::optional<QString> {
        TfrTemplForm dialog(report_, folder, this);
        // A cancelled dialog and an empty template name both give std::nullopt, so Files gets
        // nothing to use.
        if (platform::answers().runModal(dialog) != platform::mrOk || dialog.TemplName().isEmpty())
            return std::nullopt;
        return dialog.TemplName();
    };
    Files->DescribeTemplate = [this](QStringList &comment, reports::ReportPicture &picture) {
        TfrTemplNewForm dialog(this);
        if (platform::answers().runModal(dialog) != platform::mrOk)
            return false;
        // The memo is split on '\n' into the template's comment lines; an empty memo gives one
        // empty line.
        comment = dialog.Memo1->toPlainText().split(u'\n');
        picture = dialog.Picture;
        return true;
    };
}

TfrDesignerForm::~TfrDesignerForm()
{
    // Settings and hooks are written back here, while the controls and the controller still exist.
    FormDestroy();
}

QAction *TfrDesignerForm::addItem(QMenu *menu, const QString &name, int textId, const QKeySequence &shortcut,
                                  TfrSpeedButton *button, const std::function<void()> &handler)
{
    QAction *a = menu->addAction(GetResourceText(textId));
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    // The item shows its toolbar button's picture.
    if (button)
        a->setIcon(QIcon(button->Glyph()));
    if (handler)
        connect(a, &QAction::triggered, this, handler);
    return a;
}

void TfrDesignerForm::FormCreate()
{
    setObjectName(QStringLiteral("frDesignerForm"));
    platform::setFormClass(this, "TfrDesignerForm");
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    CaptionBase = GetResourceText(53080);
    setWindowTitle(CaptionBase);
    // Maximized, over a normal size of its own, until the settings place it.
    resize(1000, 740);
    setWindowState(windowState() | Qt::WindowMaximized);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout->setMenuBar(MainMenu1);
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    // Client has no layout. Its resize and layout-request events are caught in eventFilter, which
    // places the docks and the page area by hand.
    Client->installEventFilter(this);
    layout->addWidget(Client, 1);
    StatusBar1 = new TfrStatusBar(this);
    layout->addWidget(StatusBar1);

    // The four docks are children of Client. alignDocks in LayOutClient arranges them and returns
    // the room left for the pages.
    frDock1 = new reports::TfrDock(Client, reports::docking::DockSide::Top);
    frDock1->setObjectName(QStringLiteral("frDock1"));
    frDock2 = new reports::TfrDock(Client, reports::docking::DockSide::Left);
    frDock2->setObjectName(QStringLiteral("frDock2"));
    frDock3 = new reports::TfrDock(Client, reports::docking::DockSide::Bottom);
    frDock3->setObjectName(QStringLiteral("frDock3"));
    frDock4 = new reports::TfrDock(Client, reports::docking::DockSide::Right);
    frDock4->setObjectName(QStringLiteral("frDock4"));

    // The standard toolbar.
    Panel2 = new reports::TfrToolBar(frDock1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->Caption = GetResourceText(53082);
    // The standard buttons carry tag 0, so the help tool gives context 400 for each of them.
    FileBtn1 = barButton(Panel2, QStringLiteral("FileBtn1"), GetResourceText(53087), 0,
                         reports::StandardGlyph(QStyle::SP_FileIcon));
    FileBtn2 = barButton(Panel2, QStringLiteral("FileBtn2"), GetResourceText(53088), 0,
                         reports::StandardGlyph(QStyle::SP_DialogOpenButton));
    FileBtn3 = barButton(Panel2, QStringLiteral("FileBtn3"), GetResourceText(53089), 0,
                         reports::StandardGlyph(QStyle::SP_DialogSaveButton));
    FileBtn4 = barButton(Panel2, QStringLiteral("FileBtn4"), GetResourceText(53090), 0,
                         reports::StandardGlyph(QStyle::SP_FileDialogContentsView));
    separator(Panel2, QStringLiteral("frTBSeparator1"));
    CutB = barButton(Panel2, QStringLiteral("CutB"), GetResourceText(53091), 0,
                     reports::StandardGlyph(QStyle::SP_DialogDiscardButton));
    CopyB = barButton(Panel2, QStringLiteral("CopyB"), GetResourceText(53092), 0,
                      reports::StandardGlyph(QStyle::SP_FileLinkIcon));
    PstB = barButton(Panel2, QStringLiteral("PstB"), GetResourceText(53093), 0,
                     reports::StandardGlyph(QStyle::SP_DialogYesButton));
    separator(Panel2, QStringLiteral("frTBSeparator5"));
    UndoB = barButton(Panel2, QStringLiteral("UndoB"), GetResourceText(53094), 0,
                      reports::StandardGlyph(QStyle::SP_ArrowBack));
    RedoB = barButton(Panel2, QStringLiteral("RedoB"), GetResourceText(53095), 0,
                      reports::StandardGlyph(QStyle::SP_ArrowForward));
    separator(Panel2, QStringLiteral("frTBSeparator6"));
    SelAllB = barButton(Panel2, QStringLiteral("SelAllB"), GetResourceText(53098), 0,
                        reports::StandardGlyph(QStyle::SP_FileDialogListView));
    separator(Panel2, QStringLiteral("frTBSeparator2"));
    PgB1 = barButton(Panel2, QStringLiteral("PgB1"), GetResourceText(53099), 0,
                     reports::StandardGlyph(QStyle::SP_FileDialogNewFolder));
    PgB4 = barButton(Panel2, QStringLiteral("PgB4"), GetResourceText(53193), 0,
                     reports::StandardGlyph(QStyle::SP_TitleBarNormalButton));
    PgB2 = barButton(Panel2, QStringLiteral("PgB2"), GetResourceText(53100), 0,
                     reports::StandardGlyph(QStyle::SP_TrashIcon));
    PgB3 = barButton(Panel2, QStringLiteral("PgB3"), GetResourceText(53101), 0,
                     reports::StandardGlyph(QStyle::SP_FileDialogDetailedView));
    separator(Panel2, QStringLiteral("frTBSeparator3"));
    GB1 = barButton(Panel2, QStringLiteral("GB1"), GetResourceText(53102), 0,
                    reports::StandardGlyph(QStyle::SP_DialogResetButton));
    // A group of its own with AllowAllUp makes the button a toggle, and its click handler reads
    // Down() after the click.
    GB1->SetAllowAllUp(true);
    GB1->SetGroupIndex(2);
    GB2 = barButton(Panel2, QStringLiteral("GB2"), GetResourceText(53103), 0,
                    reports::StandardGlyph(QStyle::SP_DialogApplyButton));
    GB2->SetAllowAllUp(true);
    GB2->SetGroupIndex(3);
    separator(Panel2, QStringLiteral("frTBSeparator4"));
    HelpBtn = barButton(Panel2, QStringLiteral("HelpBtn"), GetResourceText(53032), 0,
                        reports::StandardGlyph(QStyle::SP_DialogHelpButton));
    // The help button gets a group of its own too, so HelpBtnClick and eventFilter can hold it
    // down and release it for the length of help mode.
    HelpBtn->SetAllowAllUp(true);
    HelpBtn->SetGroupIndex(4);
    ExitB = barButton(Panel2, QStringLiteral("ExitB"), GetResourceText(53106), 0,
                      reports::StandardGlyph(QStyle::SP_DialogCloseButton));
    ExitB->SetCaption(GetResourceText(53105));
    // The exit button is widened to 72 pixels for its caption.
    ExitB->resize(72, 22);
    Panel2->AddToDock(frDock1);

    // The objects toolbar: the tools of one group, then the add-ins.
    Panel4 = new reports::TfrToolBar(frDock2);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->Caption = GetResourceText(53084);
    // OB4 comes before OB3 here. ObjectTools follows this table's order, so index 3 is the band
    // tool and 4 the subreport tool, as SetAvailability and ShowObjectTools expect, and add-in
    // tools start at index 6.
    const struct {
        const char *name;
        int tool;
        int hint;
    } tools[] = {{"OB1", ToolSelect, 53132}, {"OB2", ToolText, 53133},     {"OB4", ToolPicture, 53135},
                 {"OB3", ToolBand, 53134},   {"OB5", ToolSubReport, 53136}, {"OB6", ToolLine, 53137}};
    for (const auto &t : tools) {
        // A negative tool code is stored as tag 0, so the help context 430 + min(tag, 5) never
        // drops below 430.
        TfrSpeedButton *b = barButton(Panel4, QString::fromLatin1(t.name), GetResourceText(t.hint),
                                      t.tool < 0 ? 0 : t.tool, toolGlyph(t.tool));
        b->SetGroupIndex(1);
        const int tool = t.tool;
        // OnClick carries no modifiers, so the ones held at the click are read from the
        // application.
        b->OnClick = [this, tool] { ChooseTool(tool, controllerModifiers(QApplication::keyboardModifiers())); };
        ObjectTools.push_back(b);
    }
    const auto &addIns = library_.AddIns;
    for (size_t i = 0; i < addIns.size(); ++i) {
        bool numeric = false;
        // A hint that reads as a whole number is a resource text id; any other hint is shown as
        // written.
        const int id = addIns[i].ButtonHint.toInt(&numeric);
        TfrSpeedButton *b = barButton(Panel4, QStringLiteral("AddIn%1").arg(i),
                                      numeric ? GetResourceText(id) : addIns[i].ButtonHint,
                                      ToolAddIn + static_cast<int>(i), toolGlyph(ToolAddIn));
        b->SetGroupIndex(1);
        b->SetGrayedInactive(false);
        // Add-ins with flag 0 start visible on report pages; the others stay hidden until
        // ShowObjectTools shows them for a dialog page.
        b->setVisible(addIns[i].Flag == 0);
        const int tool = ToolAddIn + static_cast<int>(i);
        b->OnClick = [this, tool] { ChooseTool(tool, controllerModifiers(QApplication::keyboardModifiers())); };
        ObjectTools.push_back(b);
    }
    Panel4->AddToDock(frDock2);

    // The wizards toolbar: empty until wizards are registered.
    Panel6 = new reports::TfrToolBar(frDock1);
    // The wizards bar shares the top dock with the standard bar.
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->Caption = GetResourceText(53086);
    Panel6->AddToDock(frDock1);
    Panel6->SetBarVisible(false);

    // The page tabs over the scroll box with the surface.
    Page1 = new QWidget(Client);
    Page1->setObjectName(QStringLiteral("Tab1Page"));
    auto *tabLayout = new QVBoxLayout(Page1);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    Tab1 = new QTabBar(Page1);
    Tab1->setObjectName(QStringLiteral("Tab1"));
    Tab1->setShape(QTabBar::RoundedSouth);
    ScrollBox1 = new QScrollArea(Page1);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    ScrollBox1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    tabLayout->addWidget(ScrollBox1, 1);
    tabLayout->addWidget(Tab1);
    DesignSurface = new TfrDesignerPage(*controller_);
    ScrollBox1->setWidget(DesignSurface);
    // Only a switch to a page not already shown calls ShowPage. FillTabs and ShowPage block the
    // tab bar's signals, so their own tab changes do not come back here.
    connect(Tab1, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != controller_->ShownPageIndex())
            ShowPage(index);
    });
    // A tab dragged onto another moves its page there.
    Tab1->setMovable(true);
    connect(Tab1, &QTabBar::tabMoved, this, [this](int from, int to) { MovePage(from, to); });

    // Menus.
    FileMenu = MainMenu1->addMenu(GetResourceText(53154));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    N23 = addItem(FileMenu, QStringLiteral("N23"), 53155, QKeySequence(Qt::CTRL | Qt::Key_N), FileBtn1,
                  [this] { N23Click(); });
    N19 = addItem(FileMenu, QStringLiteral("N19"), 53156, QKeySequence(Qt::CTRL | Qt::Key_O), FileBtn2,
                  [this] { FileBtn2Click(); });
    N20 = addItem(FileMenu, QStringLiteral("N20"), 53157, QKeySequence(Qt::CTRL | Qt::Key_S), FileBtn3,
                  [this] { FileBtn3Click(); });
    // The N17 item runs N20Click, which saves as, while the N20 item above runs FileBtn3Click, the
    // plain save.
    N17 = addItem(FileMenu, QStringLiteral("N17"), 53188, {}, nullptr, [this] { N20Click(); });
    FileMenu->addSeparator();
    N8 = addItem(FileMenu, QStringLiteral("N8"), 53159, {}, nullptr, [this] { N8Click(); });
    N25 = addItem(FileMenu, QStringLiteral("N25"), 53160, {}, PgB3, [this] { PgB3Click(); });
    FileMenu->addSeparator();
    N39 = addItem(FileMenu, QStringLiteral("N39"), 53161, QKeySequence(Qt::CTRL | Qt::Key_P), FileBtn4,
                  [this] { FileBtn4Click(); });
    FileMenu->addSeparator();
    N42 = addItem(FileMenu, QStringLiteral("N42"), 53158, {}, nullptr, [this] { N42Click(); });
    N10 = addItem(FileMenu, QStringLiteral("N10"), 53162, {}, nullptr, [this] { ExitBClick(); });
    EditMenu = MainMenu1->addMenu(GetResourceText(53163));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    N46 = addItem(EditMenu, QStringLiteral("N46"), 53164, QKeySequence(Qt::CTRL | Qt::Key_Z), UndoB,
                  [this] { UndoBClick(); });
    N48 = addItem(EditMenu, QStringLiteral("N48"), 53165, QKeySequence(Qt::CTRL | Qt::Key_Y), RedoB,
                  [this] { RedoBClick(); });
    EditMenu->addSeparator();
    N11 = addItem(EditMenu, QStringLiteral("N11"), 53166, QKeySequence(Qt::CTRL | Qt::Key_X), CutB,
                  [this] { CutBClick(); });
    N12 = addItem(EditMenu, QStringLiteral("N12"), 53167, QKeySequence(Qt::CTRL | Qt::Key_C), CopyB,
                  [this] { CopyBClick(); });
    N13 = addItem(EditMenu, QStringLiteral("N13"), 53168, QKeySequence(Qt::CTRL | Qt::Key_V), PstB,
                  [this] { PstBClick(); });
    EditMenu->addSeparator();
    N29 = addItem(EditMenu, QStringLiteral("N29"), 53172, {}, PgB1, [this] { PgB1Click(); });
    N15 = addItem(EditMenu, QStringLiteral("N15"), 53192, {}, PgB4, [this] { PgB4Click(); });
    N30 = addItem(EditMenu, QStringLiteral("N30"), 53173, {}, PgB2, [this] { PgB2Click(); });
    EditMenu->addSeparator();
    // The page tabs' pop-up: the same page commands.
    Popup2 = new QMenu(this);
    Popup2->setObjectName(QStringLiteral("Popup2"));
    N41 = addItem(Popup2, QStringLiteral("N41"), 53172, {}, PgB1, [this] { PgB1Click(); });
    N43 = addItem(Popup2, QStringLiteral("N43"), 53173, {}, PgB2, [this] { PgB2Click(); });
    N44 = addItem(Popup2, QStringLiteral("N44"), 53160, {}, PgB3, [this] { PgB3Click(); });
    N45 = addItem(Popup2, QStringLiteral("N45"), 53192, {}, PgB4, [this] { PgB4Click(); });
    // With this filter in place, a right press on a tab opens Popup2 (see eventFilter).
    Tab1->installEventFilter(this);
    // Select all also refreshes the formatting bars, undo items, status and inspector through
    // SelectionChanged, and then redraws the marks.
    N28 = addItem(EditMenu, QStringLiteral("N28"), 53170, QKeySequence(Qt::CTRL | Qt::Key_A), SelAllB, [this] {
        controller_->SelectAll();
        SelectionChanged();
        OverlayChanged();
    });
    ToolMenu = MainMenu1->addMenu(GetResourceText(53176));
    ToolMenu->setObjectName(QStringLiteral("ToolMenu"));
    N37 = ToolMenu->addMenu(GetResourceText(53177));
    N37->setObjectName(QStringLiteral("N37"));
    // The wizards' menu: off until a wizard is added.
    MastMenu = ToolMenu->addMenu(GetResourceText(53178));
    MastMenu->setObjectName(QStringLiteral("MastMenu"));
    MastMenu->setEnabled(false);
    const auto toolbarItem = [this](const QString &name, int textId, reports::TfrToolBar *bar) {
        QAction *a = N37->addAction(GetResourceText(textId));
        a->setObjectName(name);
        a->setCheckable(true);
        // Each checkable item shows or hides its bar; the checks are brought up to date by N37's
        // aboutToShow.
        connect(a, &QAction::triggered, this, [bar](bool on) { bar->SetBarVisible(on); });
        return a;
    };
    N14 = addItem(ToolMenu, QStringLiteral("N14"), 53179, {}, nullptr, [this] { N14Click(); });
    Pan2 = toolbarItem(QStringLiteral("Pan2"), 53181, Panel2);
    Pan4 = toolbarItem(QStringLiteral("Pan4"), 53183, Panel4);
    Pan6 = toolbarItem(QStringLiteral("Pan6"), 53186, Panel6);
    editors_ = std::make_unique<TfrObjectEditors>(*this, library_);
    Pan5 = N37->addAction(GetResourceText(53184));
    Pan5->setObjectName(QStringLiteral("Pan5"));
    Pan5->setCheckable(true);
    connect(Pan5, &QAction::triggered, this, [this] {
        if (TfrInspForm *inspector = editors_->Inspector()) {
            // The inspector toggles: ShowUnrolled when it is hidden, hide when it is shown. With
            // no inspector the item does nothing.
            const bool show = !inspector->isVisible();
            show ? inspector->ShowUnrolled() : inspector->hide();
            Pan5->setChecked(show);
        }
    });
    InspectorKey = new QAction(this);
    InspectorKey->setObjectName(QStringLiteral("InspectorKey"));
    // F11 only shows the inspector and never hides it.
    InspectorKey->setShortcut(QKeySequence(Qt::Key_F11));
    addAction(InspectorKey);
    connect(InspectorKey, &QAction::triggered, this, [this] {
        if (TfrInspForm *inspector = editors_->Inspector())
            inspector->ShowUnrolled();
    });
    Pan8 = N37->addAction(GetResourceText(53450));
    Pan8->setObjectName(QStringLiteral("Pan8"));
    Pan8->setCheckable(true);
    connect(Pan8, &QAction::triggered, this, [this](bool on) {
        if (on)
            OpenFieldsWindow();
        else
            CloseFieldsWindow();
    });
    // The checks are read each time the menu opens, so they match bars closed by hand or a fields
    // window closed elsewhere.
    connect(N37, &QMenu::aboutToShow, this, [this] {
        Pan2->setChecked(Panel2->GetBarVisible());
        Pan4->setChecked(Panel4->GetBarVisible());
        Pan6->setChecked(Panel6->GetBarVisible());
        Pan5->setChecked(editors_->Inspector() && editors_->Inspector()->isVisible());
        Pan8->setChecked(fieldsWindow_ != nullptr);
    });
    HelpMenu = MainMenu1->addMenu(QStringLiteral("?"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    N22 = addItem(HelpMenu, QStringLiteral("N22"), 53189, QKeySequence(Qt::Key_F1), nullptr,
                  [this] { library_.Help.get().ShowContext(QStringLiteral("FRuser.hlp"), 0); });
    N35 = addItem(HelpMenu, QStringLiteral("N35"), 53190, QKeySequence(Qt::SHIFT | Qt::Key_F1), HelpBtn,
                  [this] { HelpBtnClick(); });
    HelpMenu->addSeparator();
    N34 = addItem(HelpMenu, QStringLiteral("N34"), 53187, {}, nullptr, [this] { N34Click(); });

    // The wizards, while a template is designed: the field wizard, then the
    // engine's list.
    if (DesigningTemplate()) {
        // The caption is a resource id written as text: 55305 reads as a number, so AddWizard
        // shows GetResourceText(55305).
        AddWizard(QString::number(55305), fieldWizardGlyph(), [this] { InsertFieldsClick(); });
        for (const auto &wizard : library_.DesignerWizards) {
            // A wizard with no picture path, or with one that fails to load, gets the add-in tool
            // picture.
            const QPixmap picture = wizard.Picture.isEmpty() ? QPixmap() : QPixmap(wizard.Picture);
            AddWizard(wizard.Caption, picture.isNull() ? toolGlyph(ToolAddIn) : picture, wizard.Run);
        }
    }

    // The buttons' commands.
    FileBtn1->OnClick = [this] { FileBtn1Click(); };
    CutB->OnClick = [this] { CutBClick(); };
    CopyB->OnClick = [this] { CopyBClick(); };
    PstB->OnClick = [this] { PstBClick(); };
    UndoB->OnClick = [this] { UndoBClick(); };
    RedoB->OnClick = [this] { RedoBClick(); };
    FileBtn2->OnClick = [this] { FileBtn2Click(); };
    PgB1->OnClick = [this] { PgB1Click(); };
    PgB2->OnClick = [this] { PgB2Click(); };
    PgB3->OnClick = [this] { PgB3Click(); };
    PgB4->OnClick = [this] { PgB4Click(); };
    FileBtn3->OnClick = [this] { FileBtn3Click(); };
    FileBtn4->OnClick = [this] { FileBtn4Click(); };
    // The select-all button triggers the N28 item, so both share one handler.
    SelAllB->OnClick = [this] { N28->trigger(); };
    ExitB->OnClick = [this] { ExitBClick(); };
    HelpBtn->OnClick = [this] { HelpBtnClick(); };
    GB1->OnClick = [this] {
        // Down() is read after the click has toggled the button. It sets both the saved setting
        // and the controller's grid, and then the whole page is painted again to show or drop the
        // grid.
        Settings.GridShow = GB1->Down();
        controller_->Options().GridShow = Settings.GridShow;
        RepaintPage(10000, QRegion());
    };
    GB2->OnClick = [this] {
        // Grid alignment changes nothing on the picture, so there is no repaint.
        Settings.GridAlign = GB2->Down();
        controller_->Options().GridAlign = Settings.GridAlign;
    };

    Bars = std::make_unique<TfrFormattingBars>(*this);
    Bars->OnCut = [this] { CutBClick(); };
    Bars->OnCopy = [this] { CopyBClick(); };
    Bars->OnPaste = [this] { PstBClick(); };
    Bars->ClipboardHasObjects = [] { return DesignerClipboard::Instance().CanPaste(); };
    Bars->OnShowInspector = [this] { InspectorKey->trigger(); };
    Bars->EditHighlight = [this](HighlightChoice &choice) {
        TfrHilightForm dialog(library_, this);
        return dialog.Choose(choice) == platform::mrOk;
    };

    StatusBar1->OnPaintBox = [this](QPainter &p) { PaintReadout(p); };
    // A press left of 75 pixels marks a units click. The double click that follows cycles the
    // units 0, 1, 2, then back to 0.
    StatusBar1->OnMouseDown = [this](QPoint at) { unitsClick_ = at.x() < kPanelWidths[0]; };
    StatusBar1->OnDblClick = [this] {
        if (unitsClick_)
            SetUnits((Settings.Units + 1) % 3);
    };
}

void TfrDesignerForm::AddWizard(const QString &caption, const QPixmap &picture, const std::function<void()> &handler)
{
    bool numeric = false;
    // The same rule as for add-in hints: a caption that reads as a number is a resource id.
    const int id = caption.toInt(&numeric);
    const QString text = numeric ? GetResourceText(id) : caption;
    QAction *item = MastMenu->addAction(QIcon(picture), text);
    // The name uses the action count after adding, so the first wizard is Wizard1 and its button
    // Wizard1B.
    item->setObjectName(QStringLiteral("Wizard%1").arg(MastMenu->actions().size()));
    if (handler)
        connect(item, &QAction::triggered, this, handler);
    // The menu comes on with the first wizard added.
    MastMenu->setEnabled(true);
    // The bar is made at least 26 x 26 before the button goes in, and AdjustBounds runs after it
    // is added.
    Panel6->resize(std::max(Panel6->width(), 26), std::max(Panel6->height(), 26));
    // Every wizard button has tag 36, so the help tool gives context 436 for each of them.
    TfrSpeedButton *b = barButton(Panel6, item->objectName() + QStringLiteral("B"), text, 36, picture);
    b->OnClick = handler;
    Panel6->AdjustBounds();
}

void TfrDesignerForm::InsertFieldsClick()
{
    // The dialog is wrapped as a callback that returns the choice, or std::nullopt on cancel.
    // RunFieldWizard does the inserting through the controller.
    RunFieldWizard(*controller_, CurrentDictionary(library_), [this]() -> std::optional<FieldWizardChoice> {
        TfrInsertFieldsForm dialog(library_, this);
        if (dialog.Execute() != platform::mrOk)
            return std::nullopt;
        FieldWizardChoice choice;
        choice.DataSet = dialog.DatasetCB->currentText();
        choice.Component = dialog.DataSet;
        choice.Fields = dialog.SelectedFields();
        choice.Horizontal = dialog.HorzRB->isChecked();
        choice.Headers = dialog.HeaderCB->isChecked();
        choice.Bands = dialog.BandCB->isChecked();
        return choice;
    });
}

void TfrDesignerForm::LayOutClient()
{
    // Resize and layout events can still arrive while the window is being torn down, and
    // destroying_ keeps them away from the docks and Page1.
    if (destroying_)
        return;
    const QRect room = reports::alignDocks(Client);
    // The tab page fills whatever room the docks leave.
    Page1->setGeometry(room);
}

bool TfrDesignerForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Client && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        LayOutClient();
        // Returning false lets Client go on handling its own resize and layout.
        return false;
    }
    // A right press on the page tabs opens their pop-up at the pointer.
    if (watched == Tab1 && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        Popup2->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    // The tabs' context-menu event is swallowed, because the right press has already opened
    // Popup2.
    if (watched == Tab1 && event->type() == QEvent::ContextMenu)
        return true;
    // The help tool: the next press on a control of the window.
    if (helpMode_ && event->type() == QEvent::MouseButtonPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Only presses on widgets of this window end help mode; presses in other windows pass
        // through.
        if (w && w->window() == this) {
            helpMode_ = false;
            // The application-wide filter and the override cursor set by HelpBtnClick are removed
            // before any help is shown.
            qApp->removeEventFilter(this);
            HelpBtn->SetDown(false);
            QApplication::restoreOverrideCursor();
            // A press on the help button itself only ends the mode.
            if (w != HelpBtn) {
                const int tag = w->property("tag").toInt();
                const bool objectTool = w->parentWidget() == Panel4;
                // An object tool gives 430 plus its tag capped at 5, so every tag of 5 or more
                // shares 435. Any other control gives 400 plus its tag, and a widget with no tag
                // property reads 0 and gives 400.
                const int context = objectTool ? 430 + std::min(tag, 5) : 400 + tag;
                library_.Help.get().ShowContext(QStringLiteral("FRuser.hlp"), context);
            }
            // The press is consumed, so the control under it does not act.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrDesignerForm::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    // Each wheel event scrolls 8 pixels whatever its size. A vertical delta of 0, as from a
    // horizontal wheel, scrolls down.
    bar->setValue(bar->value() + (event->angleDelta().y() > 0 ? -8 : 8));
    event->accept();
}

void TfrDesignerForm::HelpBtnClick()
{
    // A second click while the mode is on does nothing; the mode ends on the next press, caught in
    // eventFilter.
    if (helpMode_)
        return;
    helpMode_ = true;
    // The next press anywhere in the window ends the help tool.
    qApp->installEventFilter(this);
    HelpBtn->SetDown(true);
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
}

void TfrDesignerForm::SetAvailability()
{
    const unsigned r = controller_->Restrictions();
    const bool t = DesigningTemplate();
    // With the host component's HideDisabledButtons on, disabled buttons are hidden as well.
    // Without a component nothing is hidden.
    const bool hide = TfrDesigner::Active() && TfrDesigner::Active()->HideDisabledButtons;
    const auto apply = [hide](QWidget *button, QAction *item, bool on) {
        if (button) {
            button->setEnabled(on);
            if (hide)
                button->setVisible(on);
        }
        if (item)
            item->setEnabled(on);
    };
    // Save waits for a change (SetModified); save as is there whenever
    // saving is allowed.
    const bool saving = CommandAvailable(DesignerCommand::SaveReport, t, r);
    apply(FileBtn3, N20, saving && report_.Modified);
    N17->setEnabled(saving);
    apply(FileBtn4, N39, CommandAvailable(DesignerCommand::Preview, t, r));
    apply(nullptr, N42, CommandAvailable(DesignerCommand::DataDictionary, t, r));
    // Indexes 3 and 4 are the band and subreport tools, by the order of the tools table in
    // FormCreate.
    ObjectTools[3]->setEnabled(CommandAvailable(DesignerCommand::BandTool, t, r));
    ObjectTools[4]->setEnabled(CommandAvailable(DesignerCommand::SubReportTool, t, r));
    // ShowObjectTools runs after those two are set, because with hiding on it shows them only when
    // enabled.
    ShowObjectTools();
    apply(FileBtn1, N23, CommandAvailable(DesignerCommand::NewReport, t, r));
    apply(FileBtn2, N19, CommandAvailable(DesignerCommand::OpenReport, t, r));
    apply(PgB1, N29, CommandAvailable(DesignerCommand::AddPage, t, r));
    // Adding a dialog page follows the add-page command's state.
    N15->setEnabled(N29->isEnabled());
    apply(PgB4, nullptr, N29->isEnabled());
    // A report with one page keeps delete off.
    apply(PgB2, N30, CommandAvailable(DesignerCommand::DeletePage, t, r) && report_.Pages.size() > 1);
    apply(PgB3, N25, CommandAvailable(DesignerCommand::PageOptions, t, r));
    // The tab pop-up's items copy the states of the menu items set just above.
    N41->setEnabled(N29->isEnabled());
    N43->setEnabled(N30->isEnabled());
    N44->setEnabled(N25->isEnabled());
    N45->setEnabled(N15->isEnabled());
    N8->setEnabled(CommandAvailable(DesignerCommand::ReportOptions, t, r));
    SetUndoAvailability();
}

void TfrDesignerForm::SetUndoAvailability()
{
    // This can run from SelectionChanged while the controller is being made, before FormCreate.
    // Until N46 exists there is nothing to set.
    if (!N46)
        return;
    const auto set = [](TfrSpeedButton *button, QAction *item, bool on) {
        button->setEnabled(on);
        item->setEnabled(on);
    };
    const unsigned r = controller_->Restrictions();
    // Cut and copy need a selection, and cut also needs deleting allowed. Paste needs objects on
    // the clipboard and creating allowed.
    const bool any = controller_->SelectedCount() > 0;
    set(UndoB, N46, History.CanUndo());
    set(RedoB, N48, History.CanRedo());
    set(CutB, N11, any && CommandAvailable(DesignerCommand::DeleteObject, DesigningTemplate(), r));
    set(CopyB, N12, any);
    set(PstB, N13,
        DesignerClipboard::Instance().CanPaste() && CommandAvailable(DesignerCommand::CreateObject, DesigningTemplate(), r));
}

void TfrDesignerForm::RegisterHooks()
{
    reports::EditorHooks &hooks = library_.Editors;
    // The library's hooks are saved only once, as they were before the first registration. Later
    // calls, such as after a preview, replace the hooks but keep that copy, which FormDestroy
    // restores.
    if (!previousHooks_)
        previousHooks_ = std::make_unique<reports::EditorHooks>(hooks);
    // The hooks stay in the library, so they hold a QPointer to the window. Once the window is
    // gone they do nothing or return false or nullopt.
    QPointer<TfrDesignerForm> self(this);
    const auto viewOf = [](reports::ReportObject *o) { return dynamic_cast<reports::View *>(o); };
    hooks.DataSource = [self, viewOf](reports::ReportObject *o) {
        if (self && viewOf(o))
            self->EditObject(*viewOf(o), false);
    };
    // Cross data sources and group conditions go the same way, and EditObject picks the dialog by
    // band type.
    hooks.CrossDataSource = hooks.DataSource;
    hooks.Group = hooks.DataSource;
    editors_->RegisterHooks(hooks);
    // The text editor is the window's own (its kind chosen by the settings).
    editors_->TextEditor = [self](TfrView &v) { return self && self->ShowTextEditor(v) == platform::mrOk; };
    // The object dialogs behind the editors' seams.
    editors_->PictureEditor = [self](TfrView &v) {
        auto *picture = dynamic_cast<reports::PictureView *>(&v);
        if (!self || !picture)
            return false;
        TfrGEditorForm editor(self);
        // Each dialog's BeforeChange goes to the window, which records an undo entry and marks the
        // report modified before the edit is applied.
        editor.BeforeChange = [self] { self->BeforeChange(); };
        return editor.ShowEditor(*picture) == platform::mrOk;
    };
    editors_->TagEditor = [self](TfrView &v) {
        if (!self)
            return false;
        TfrAttrEditorForm editor(self->library_, self);
        editor.BeforeChange = [self] { self->BeforeChange(); };
        return editor.ShowEditor(v) == platform::mrOk;
    };
    editors_->RestrictionsDialog = [self](quint16 current) -> std::optional<quint16> {
        if (!self)
            return std::nullopt;
        TfrRestrictionsForm editor(self);
        return editor.Choose(current);
    };
    editors_->HighlightEditor = [self](TfrView &v) {
        auto *memo = dynamic_cast<reports::MemoView *>(&v);
        if (!self || !memo)
            return false;
        TfrHilightForm editor(self->library_, self);
        editor.BeforeChange = [self] { self->BeforeChange(); };
        return editor.ShowEditor(*memo) == platform::mrOk;
    };
    // The previous script editor is saved only the first time. Saving it again would store this
    // window's own hook as the previous one.
    if (!hooksTaken_) {
        previousScriptEditor_ = library_.ScriptEditor;
        hooksTaken_ = true;
    }
    library_.ScriptEditor = [self](reports::ReportDesigner *, reports::Control &script) {
        if (self)
            self->ShowTextEditor(script);
    };
}

void TfrDesignerForm::FormShow()
{
    SetAvailability();
    // Availability is set first. SetModified(false) then turns save off until the first change.
    SetModified(false);
    library_.State.DocumentMode = 0;
    // Settings are read afresh on every show, and ApplySettings pushes them into the controller,
    // the library and the grid buttons.
    Settings = ReadDesignerSettings(library_);
    ApplySettings();

    // The engine's designer page follows the page shown.
    previousDesigner_ = library_.State.CurrentDesigner;
    // previousPage_ is what FormDestroy puts back into State.DesignerPage.
    previousPage_ = library_.State.DesignerPage;
    FillTabs();
    ShowPage(0);

    // A template keeps its own file name; a prepared page edited from the preview gets the name
    // GetResourceText(55209).
    Files->SetDocument(DesigningTemplate() ? report_.FileName : GetResourceText(55209));
    DocName = Files->DocName;
    setWindowTitle(CaptionBase + QStringLiteral(" - ") + Files->ShownName());
    // The history starts empty for each show and is switched off if the settings say so.
    History.Clear();
    History.Disabled = Settings.DisableUndo;
    // The host's folders and its open and save replacements are copied into Files. Without a
    // component, Files keeps its own.
    if (TfrDesigner *component = TfrDesigner::Active()) {
        Files->Events.OpenDir = component->OpenDir;
        Files->Events.SaveDir = component->SaveDir;
        Files->Events.TemplateDir = component->TemplateDir;
        Files->Events.OnLoadReport = component->OnLoadReport;
        Files->Events.OnSaveReport = component->OnSaveReport;
    }

    // The selection is cleared and the select tool chosen before the inspector is created, so it
    // opens on nothing selected.
    controller_->UnselectAll();
    ChooseTool(ToolSelect, NoModifier);
    editors_->CreateInspector(Settings.InspectorVisible, Settings.SplitPos, Settings.LocalizedPropNames);
    SetUnits(Settings.Units);
    for (reports::TfrToolBar *bar : {Bars->Panel1, Panel2, Bars->Panel3, Panel4, Bars->Panel5})
        reports::RestoreToolbarSettings(library_, bar);
    if (DesigningTemplate())
        reports::RestoreToolbarSettings(library_, Panel6);
    // The wizards bar shows only when it has at least two buttons and its saved state says
    // visible. With one wizard or none, it stays hidden.
    Panel6->SetBarVisible(Panel6->findChildren<TfrSpeedButton *>().size() >= 2 && Panel6->GetBarVisible());
    // The client is laid out once the bars have their saved places.
    LayOutClient();
    // The window where it was left, maximized unless it was not.
    reports::RestoreFormSettings(library_, this);
    // The hooks go in after the inspector and editors exist, since they call into them.
    RegisterHooks();
    if (DesigningTemplate() && Settings.FieldsVisible)
        OpenFieldsWindow();
    if (TfrDesigner *component = TfrDesigner::Active(); component && component->OnShow)
        component->OnShow(*this);
}

void TfrDesignerForm::ApplySettings()
{
    SurfaceOptions &o = controller_->Options();
    o.GridSize = Settings.GridSize;
    o.GridShow = Settings.GridShow;
    o.GridAlign = Settings.GridAlign;
    o.Selection = Settings.Selection;
    o.EditAfterInsert = Settings.EditAfterInsert;
    o.PagePosition = Settings.PagePosition;
    o.UnlimitedHeight = Settings.UnlimitedHeight;
    o.Units = static_cast<ShownUnits>(Settings.Units);
    library_.ShowBandTitles = Settings.BandTitles;
    GB1->SetDown(Settings.GridShow);
    GB2->SetDown(Settings.GridAlign);
    // Every speed button in the window gets the gray-inactive setting, the formatting bars' and
    // the add-in tools' included, whatever they were given when made.
    for (QWidget *w : findChildren<QWidget *>())
        if (auto *b = dynamic_cast<TfrSpeedButton *>(w))
            b->SetGrayedInactive(Settings.GrayButtons);
}

void TfrDesignerForm::OpenFieldsWindow()
{
    // An existing window is unrolled and brought forward instead of being made again.
    if (fieldsWindow_) {
        fieldsWindow_->Unroll();
    } else {
        fieldsWindow_ = new TfrInsFieldsForm(
            library_, DictionarySource(dynamic_cast<reports::DataDictionary *>(report_.Dictionary.get()), false),
            this);
        fieldsWindow_->show();
    }
    fieldsWindow_->activateWindow();
}

TfrInsFieldsForm *TfrDesignerForm::FieldsWindow() const
{
    return fieldsWindow_;
}

void TfrDesignerForm::CloseFieldsWindow()
{
    if (fieldsWindow_)
        fieldsWindow_->close();
}

void TfrDesignerForm::FormDestroy()
{
    // destroying_ is set first, so layout events raised while the children go do not lay out the
    // client.
    destroying_ = true;
    // An active help mode leaves an application filter and an override cursor behind, and both
    // must go with the window.
    if (helpMode_) {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    // The window's state is gathered and written before the fields window is closed, so
    // FieldsVisible records whether it was open at closing.
    Settings.BandTitles = library_.ShowBandTitles;
    if (TfrInspForm *inspector = editors_->Inspector()) {
        Settings.InspectorVisible = inspector->isVisible();
        Settings.SplitPos = inspector->SplitPos();
    }
    if (DesigningTemplate())
        Settings.FieldsVisible = fieldsWindow_ != nullptr;
    WriteDesignerSettings(library_, Settings);
    if (DesigningTemplate())
        CloseFieldsWindow();
    if (TfrInspForm *inspector = editors_->Inspector())
        reports::SaveFormSettings(library_, inspector);
    for (reports::TfrToolBar *bar : {Bars->Panel1, Panel2, Bars->Panel3, Panel4, Bars->Panel5})
        reports::SaveToolbarSettings(library_, bar);
    if (DesigningTemplate())
        reports::SaveToolbarSettings(library_, Panel6);
    reports::SaveFormSettings(library_, this);
    // A prepared page edited from the preview is "Untitled" here: the report
    // keeps its own file name.
    if (DesigningTemplate())
        report_.FileName = DocName;
    // The hooks point at this window no longer.
    if (previousHooks_)
        library_.Editors = *previousHooks_;
    if (hooksTaken_)
        library_.ScriptEditor = previousScriptEditor_;
    // The engine's designer page is put back only if it still points to this window's page.
    if (library_.State.DesignerPage == controller_->ShownPage())
        library_.State.DesignerPage = previousPage_;
    // Freeing the dialog page window hands the surface back to the scroll box first.
    FreeDialogPageWindow();
}

int TfrDesignerForm::ShowModal()
{
    // Everything is prepared before the modal loop starts, and runModal returns the result passed
    // through done().
    FormShow();
    return platform::answers().runModal(*this);
}

// ---- Pages

void TfrDesignerForm::FillTabs()
{
    // Signals are blocked, so rebuilding or renaming tabs does not call ShowPage through
    // currentChanged.
    const QSignalBlocker block(Tab1);
    const QStringList texts = PageTabTexts(report_);
    // When the count matches, only changed titles are set and the current tab stays. Otherwise
    // every tab is removed and added again.
    if (Tab1->count() == texts.size()) {
        for (int i = 0; i < texts.size(); ++i)
            if (Tab1->tabText(i) != texts[i])
                Tab1->setTabText(i, texts[i]);
        return;
    }
    while (Tab1->count() > 0)
        Tab1->removeTab(0);
    for (const QString &text : texts)
        Tab1->addTab(text);
}

void TfrDesignerForm::ShowPage(int index)
{
    // The tab is set from the controller's page index afterwards, not from the argument.
    controller_->ShowPage(index);
    library_.State.DesignerPage = controller_->ShownPage();
    // The dialog page window is placed before the surface is sized, because a dialog page moves
    // the surface into that window.
    PlaceDialogPageWindow();
    {
        const QSignalBlocker block(Tab1);
        Tab1->setCurrentIndex(controller_->ShownPageIndex());
    }
    DesignSurface->Resize();
    SelectionChanged();
}

void TfrDesignerForm::PlaceDialogPageWindow()
{
    TfrPage *page = controller_->ShownPage();
    // PageType 1 is the dialog page kind here; PgB4Click makes a new page of that kind.
    const bool dialog = page && page->PageType == 1;
    if (dialog && !DialogPageWindow) {
        DialogPageWindow = new TfrPageForm(this);
        DialogPageWindow->OnResize = [this] { DialogPageResized(); };
        DialogPageWindow->OnKeyDown = [this](QKeyEvent *event) { return Bars && Bars->KeyDown(event); };
        DialogPageWindow->OnSelectAll = [this] { N28->trigger(); };
        DialogPageWindow->TakePage(*page);
        // takeWidget takes the surface out of the scroll box without deleting it. The dialog
        // window holds it until FreeDialogPageWindow gives it back.
        DialogPageWindow->HoldSurface(ScrollBox1->takeWidget());
        DialogPageWindow->setWindowIcon(windowIcon());
        DialogPageWindow->show();
    } else if (!dialog && DialogPageWindow) {
        FreeDialogPageWindow();
    }
    // The report tools give way to those of a dialog page (hidden add-ins
    // such as dialog controls), and come back with a report page.
    ShowObjectTools();
    // TakePage runs again on every call, so going from one dialog page to another keeps the window
    // and shows the new page.
    if (DialogPageWindow && page)
        DialogPageWindow->TakePage(*page);
}

void TfrDesignerForm::FreeDialogPageWindow()
{
    if (!DialogPageWindow)
        return;
    // The surface goes back into the scroll box before the window goes.
    DialogPageWindow->OnResize = nullptr;
    if (QWidget *surface = DialogPageWindow->ReleaseSurface())
        ScrollBox1->setWidget(surface);
    DialogPageWindow->hide();
    delete DialogPageWindow;
    DialogPageWindow = nullptr;
}

void TfrDesignerForm::ShowObjectTools()
{
    const TfrPage *page = controller_->ShownPage();
    const bool dialog = page && page->PageType == 1;
    // Set from the page kind and the availability, never flipped: a flip
    // takes back what the availability set while the other kind was shown.
    const bool hide = TfrDesigner::Active() && TfrDesigner::Active()->HideDisabledButtons;
    // By default a tool shows on report pages and hides on dialog pages; the select tool at index
    // 0 shows on both.
    std::vector<bool> shown(ObjectTools.size(), !dialog);
    shown[0] = true;
    // The band and subreport tools show only on report pages, and with hiding on only when
    // enabled.
    for (size_t i : {size_t(3), size_t(4)})
        shown[i] = !dialog && (!hide || ObjectTools[i]->isEnabled());
    const auto &addIns = library_.AddIns;
    // Add-in tools from index 6 follow their flags: flag 0 shows on report pages, any other flag
    // on dialog pages.
    for (size_t i = 6; i < ObjectTools.size() && i - 6 < addIns.size(); ++i)
        shown[i] = dialog ? addIns[i - 6].Flag != 0 : addIns[i - 6].Flag == 0;
    bool changed = false;
    for (size_t i = 0; i < ObjectTools.size(); ++i)
        if (ObjectTools[i]->isHidden() == shown[i]) {
            ObjectTools[i]->setVisible(shown[i]);
            changed = true;
        }
    if (!changed)
        return;
    // Each tool shown or hidden on its own made the bar line its shown tools
    // up by where they stood, and the hidden ones stood on the same place:
    // the tools take their own order again, after the bar's grip.
    for (size_t i = 0; i < ObjectTools.size(); ++i)
        ObjectTools[i]->move(10000 + static_cast<int>(i), 10000 + static_cast<int>(i));
    Panel4->AdjustBounds();
    // A floating bar's window is fitted to the bar's new size.
    if (Panel4->IsFloat() && Panel4->GetFloatWindow())
        Panel4->GetFloatWindow()->SetClientSize(Panel4->size());
}

void TfrDesignerForm::DialogPageResized()
{
    TfrPage *page = controller_->ShownPage();
    if (!DialogPageWindow || DialogPageWindow->Placing() || !page || page->PageType != 1)
        return;
    // Placing the window from the page changes nothing of the page.
    const QRect r = DialogPageWindow->PageGeometry();
    // An unchanged rectangle leaves the report unmodified.
    if (r == QRect(page->WindowLeft, page->WindowTop, page->WindowWidth, page->WindowHeight))
        return;
    page->WindowLeft = r.x();
    page->WindowTop = r.y();
    page->WindowWidth = r.width();
    page->WindowHeight = r.height();
    SetModified(true);
    DesignSurface->Resize();
}

void TfrDesignerForm::N34Click()
{
    TfrAboutForm about(this);
    platform::answers().runModal(about);
}

void TfrDesignerForm::PagesChanged()
{
    // This can be called before FormCreate has made Tab1.
    if (!Tab1)
        return;
    FillTabs();
    {
        const QSignalBlocker block(Tab1);
        Tab1->setCurrentIndex(controller_->ShownPageIndex());
    }
    // Deleting a page needs two of them.
    SetAvailability();
}

// ---- The engine's designer

void TfrDesignerForm::SetModified(bool modified)
{
    report_.Modified = modified;
    // The report's flag is set even before the controls exist. drDontSaveReport keeps save off
    // whatever the flag says.
    if (!FileBtn3)
        return;
    const bool on = modified && (controller_->Restrictions() & drDontSaveReport) == 0;
    FileBtn3->setEnabled(on);
    N20->setEnabled(on);
}

void TfrDesignerForm::BeforeChange()
{
    // changesBegun_ counts calls, so that EditObject can tell whether an object's own editor
    // changed anything.
    ++changesBegun_;
    if (TfrPage *page = controller_->ShownPage())
        History.RecordSelection(UndoKind::Changed, *page, controller_->ShownPageIndex());
    SetModified(true);
}

void TfrDesignerForm::RecordChange(const std::vector<TfrView *> &objects)
{
    // changeRecorded_ tells RecordAlsoChanged and CancelChange whether History kept an entry. With
    // no page shown it stays false.
    changeRecorded_ = false;
    if (TfrPage *page = controller_->ShownPage())
        changeRecorded_ = History.Record(UndoKind::Changed, *page, controller_->ShownPageIndex(), objects);
    SetModified(true);
}

void TfrDesignerForm::RecordAlsoChanged(const std::vector<TfrView *> &objects)
{
    if (TfrPage *page = controller_->ShownPage(); page && changeRecorded_)
        History.Extend(*page, controller_->ShownPageIndex(), objects);
}

void TfrDesignerForm::CancelChange()
{
    // Only an entry that this change made is dropped.
    if (changeRecorded_)
        History.DropLast();
    changeRecorded_ = false;
}

void TfrDesignerForm::RecordInsertion(const std::vector<TfrView *> &objects)
{
    if (TfrPage *page = controller_->ShownPage())
        History.Record(UndoKind::Inserted, *page, controller_->ShownPageIndex(), objects);
    SetModified(true);
}

void TfrDesignerForm::RecordDeletion(const std::vector<TfrView *> &objects)
{
    if (TfrPage *page = controller_->ShownPage())
        History.Record(UndoKind::Deleted, *page, controller_->ShownPageIndex(), objects);
    SetModified(true);
}

void TfrDesignerForm::RecordOrderChange()
{
    if (TfrPage *page = controller_->ShownPage())
        History.Record(UndoKind::Reordered, *page, controller_->ShownPageIndex(), {});
    SetModified(true);
}

void TfrDesignerForm::ClearUndo()
{
    History.Clear();
}

void TfrDesignerForm::AfterChange()
{
    // The frame is recomputed first, so the repaint and the selection refresh use the changed
    // objects.
    controller_->RecomputeFrame();
    DesignSurface->RepaintPage();
    SelectionChanged();
}

void TfrDesignerForm::RedrawPage()
{
    DesignSurface->RepaintPage();
}

void TfrDesignerForm::SelectObject(const QString &name)
{
    const int page = controller_->ShownPageIndex();
    // A name the controller does not find changes nothing. Selecting can switch the controller to
    // the object's page, and the tabs and surface then follow.
    if (!controller_->SelectObject(name))
        return;
    if (controller_->ShownPageIndex() != page)
        ShowPage(controller_->ShownPageIndex());
    DesignSurface->RepaintPage();
    SelectionChanged();
}

QString TfrDesignerForm::InsertDBField()
{
    TfrFieldsForm picker(library_, this);
    if (picker.Execute() != platform::mrOk || picker.Result.isEmpty())
        return {};
    // The field comes back in square brackets, so Name gives [Name]. A cancel or an empty choice
    // gives an empty string.
    return u'[' + picker.Result + u']';
}

QString TfrDesignerForm::InsertExpression()
{
    QString expression;
    if (!EditExpression(library_, this, expression))
        return {};
    return bracketExpression(expression);
}

void TfrDesignerForm::N42Click()
{
    auto *dictionary = dynamic_cast<reports::DataDictionary *>(report_.Dictionary.get());
    // Nothing happens without a data dictionary, or when the restrictions forbid editing it.
    if (!dictionary || !CommandAvailable(DesignerCommand::DataDictionary, DesigningTemplate(), controller_->Restrictions()))
        return;
    TfrDictForm editor(library_, *dictionary, this);
    if (editor.Execute() == platform::mrOk)
        SetModified(true);
}

// ---- The controller's host

std::optional<int> TfrDesignerForm::ChooseBandType(const BandTypeChoice &choice)
{
    TfrBandTypesForm dialog(choice.Enabled, this);
    // A cancel and a dialog with no enabled type, where SelectedTyp stays -1, both give no type.
    if (platform::answers().runModal(dialog) != platform::mrOk || dialog.SelectedTyp < 0)
        return std::nullopt;
    return dialog.SelectedTyp;
}

// The controller calls its host already while it is made, before the
// window's controls exist: those calls have nothing to show yet.

void TfrDesignerForm::RepaintPage(int limit, const QRegion &region)
{
    if (DesignSurface)
        DesignSurface->RepaintPage(limit, region);
}

void TfrDesignerForm::OverlayChanged()
{
    if (DesignSurface)
        DesignSurface->OverlayChanged();
}

void TfrDesignerForm::SelectionChanged()
{
    if (Bars)
        Bars->Mirror();
    SetUndoAvailability();
    StatusChanged();
    if (editors_)
        editors_->FillInspector();
}

void TfrDesignerForm::StatusChanged()
{
    if (!StatusBar1)
        return;
    StatusBar1->SetPanel(2, controller_->Status().ObjectText);
    StatusBar1->PBox1->update();
}

void TfrDesignerForm::EditObject(TfrView &object, bool textEditor)
{
    // Restrictions are checked first, so a restricted object opens nothing, not even a subreport's
    // page.
    if (EditingRestricted(controller_->Restrictions(), &object))
        return;
    // A subreport opens its page instead of an editor, unless the text editor was asked for.
    if (auto *subreport = dynamic_cast<reports::SubReportView *>(&object); subreport && !textEditor) {
        ShowPage(subreport->PageIndex);
        return;
    }
    if (textEditor) {
        editors_->ShowTextEditor(object);
        return;
    }
    auto *band = AsBand(&object);
    auto *dictionary = dynamic_cast<reports::DataDictionary *>(report_.Dictionary.get());
    const auto changed = [this] { BeforeChange(); };
    // result starts as cancel, so a cancelled dialog, or a band of any other type, skips
    // AfterChange.
    int result = platform::mrCancel;
    if (band) {
        const int type = band->GetBandType();
        if (type == reports::btMasterData || type == reports::btDetailData || type == reports::btSubDetailData) {
            TfrBandEditorForm editor(dictionary, this);
            editor.BeforeChange = changed;
            result = editor.ShowEditor(band);
        } else if (type == reports::btGroupHeader) {
            // The group dialog gets the window twice: as its ReportDesigner and as its parent
            // widget.
            TfrGroupEditorForm editor(this, this);
            editor.BeforeChange = changed;
            result = editor.Edit(*band);
        } else if (type == reports::btCrossData) {
            TfrVBandEditorForm editor(dictionary, controller_->ShownPage(), this);
            editor.BeforeChange = changed;
            result = editor.ShowEditor(band);
        }
    } else {
        // The objects' own editors; a text object's is the text editor,
        // reached through the memo hook. One that changed the object has
        // told the designer so (a barcode's kind, code or angle): the page
        // shows the object as it now is.
        const int begun = changesBegun_;
        // The count before and after tells whether the object's own editor called BeforeChange.
        object.ShowEditor();
        if (changesBegun_ != begun)
            result = platform::mrOk;
    }
    if (result == platform::mrOk)
        AfterChange();
}

void TfrDesignerForm::ShowPopup(const QPoint &at)
{
    editors_->ShowPopup(DesignSurface->mapToGlobal(at));
}

void TfrDesignerForm::EditPageScript()
{
    if (TfrPage *page = controller_->ShownPage())
        page->EditScript();
}

int TfrDesignerForm::ShowTextEditor(TfrView &object)
{
    const ScriptPane kind = Settings.SyntaxHighlight ? ScriptPane::Highlighting : ScriptPane::Plain;
    // The editor is kept between calls and made again only when the syntax setting has changed
    // which kind is wanted.
    if (!textEditor_ || textEditor_->Pane() != kind) {
        if (kind == ScriptPane::Highlighting)
            textEditor_ = std::make_unique<TfrEditorForm>(library_, this, this);
        else
            textEditor_ = std::make_unique<TfrEditorForm1>(library_, this, this);
    }
    return textEditor_->ShowEditor(&object);
}

void TfrDesignerForm::ToolChanged(int tool)
{
    for (TfrSpeedButton *b : ObjectTools) {
        const int tag = b->property("tag").toInt();
        // The first button stands for the select tool whatever its tag. The other buttons match by
        // tag and are never the first one. Only the matching button is pressed here.
        const bool isTool = (tool == ToolSelect && b == ObjectTools.front()) ||
                            (tool != ToolSelect && b != ObjectTools.front() && tag == tool);
        if (isTool)
            b->SetDown(true);
    }
    StatusChanged();
}

void TfrDesignerForm::ChooseTool(int tool, unsigned modifiers)
{
    controller_->ChooseTool(tool, modifiers);
    ToolChanged(tool);
}

void TfrDesignerForm::ShowError(const QString &caption, const QString &text)
{
    platform::answers().messageDlg(text, platform::MsgType::Error, platform::mbOK, caption);
}

void TfrDesignerForm::ScrollTo(const QPoint &point)
{
    if (!ScrollBox1)
        return;
    // ensureVisible with 8-pixel margins scrolls only as far as needed to bring the point into
    // view.
    ScrollBox1->ensureVisible(point.x(), point.y(), 8, 8);
}

// ---- Status readout and units

void TfrDesignerForm::SetUnits(int units)
{
    // Values outside 0 to 2 fall back to 0, so 3 or -1 becomes 0.
    Settings.Units = units >= 0 && units <= 2 ? units : 0;
    controller_->Options().Units = static_cast<ShownUnits>(Settings.Units);
    // The units panel shows the name of the chosen units, and the readout is painted again in
    // them.
    StatusBar1->SetPanel(0, ShownUnitsName(static_cast<ShownUnits>(Settings.Units)));
    StatusBar1->PBox1->update();
    // Sizes in the inspector show in the units chosen.
    editors_->FillInspector();
}

QStringList TfrDesignerForm::ReadoutTexts() const
{
    const StatusReadout s = controller_->Status();
    const auto units = static_cast<ShownUnits>(Settings.Units);
    // A part is empty when the controller's status lacks it, and ReadoutLayout and PaintReadout
    // then skip it.
    return {s.HasPosition ? StatusPositionText(s, units) : QString(), s.HasSize ? StatusSizeText(s, units) : QString(),
            s.HasScale ? StatusScaleText(s) : QString()};
}

std::array<TfrDesignerForm::ReadoutItem, 3> TfrDesignerForm::ReadoutLayout() const
{
    const QStringList texts = ReadoutTexts();
    const int h = StatusBar1->PBox1->height();
    // Each text keeps to its slot: the position stops short of the size
    // picture at 92, the size short of the scale at 170.
    const int starts[3] = {20, 110, 170};
    // The scale's slot reaches the right edge of the box.
    const int ends[3] = {90, 168, StatusBar1->PBox1->width()};
    std::array<ReadoutItem, 3> items;
    for (int i = 0; i < 3; ++i) {
        ReadoutItem &item = items[static_cast<size_t>(i)];
        item.text = texts[i];
        item.font = StatusBar1->font();
        if (item.text.isEmpty())
            continue;
        const int room = ends[i] - starts[i];
        // The bar's font, smaller where the text would not fit, and cut
        // short only below a size still read.
        for (int size = QFontInfo(item.font).pixelSize();
             size > 8 && QFontMetrics(item.font).horizontalAdvance(item.text) > room; --size)
            item.font.setPixelSize(size - 1);
        // Example: a 13-pixel font whose text needs 80 pixels in the 70-pixel position slot
        // shrinks one pixel at a time until it fits or reaches 8 pixels. Anything still too wide
        // is elided with an ellipsis.
        const QFontMetrics metrics(item.font);
        item.text = metrics.elidedText(item.text, Qt::ElideRight, room);
        const int width = metrics.horizontalAdvance(item.text);
        // The text is centred vertically: with a 16-pixel box and a 13-pixel line, y is (16 - 13)
        // / 2 = 1.
        item.rect = QRect(starts[i], (h - metrics.height()) / 2, width, metrics.height());
    }
    return items;
}

void TfrDesignerForm::PaintReadout(QPainter &p)
{
    const StatusReadout s = controller_->Status();
    p.setPen(palette().color(QPalette::WindowText));
    // The position and size pictures: a cross and a frame.
    p.drawLine(2, 8, 14, 8);
    p.drawLine(8, 2, 8, 14);
    // The frame at x 92 sits between the position slot, which ends at 90, and the size text, which
    // starts at 110.
    if (s.SelectionPicture)
        p.drawRect(92, 3, 12, 10);
    for (const ReadoutItem &item : ReadoutLayout()) {
        if (item.text.isEmpty())
            continue;
        p.setFont(item.font);
        p.drawText(item.rect, Qt::AlignVCenter | Qt::AlignLeft, item.text);
    }
}

// ---- Commands

bool TfrDesignerForm::N20Click()
{
    // Files works on the window's name. A successful save-as of a template also gives the report
    // its new file name.
    Files->DocName = DocName;
    const bool done = Files->SaveAs();
    // lastCommandDone_ keeps Files' outcome for the window.
    lastCommandDone_ = Files->LastCommandDone;
    if (done && DesigningTemplate())
        report_.FileName = DocName;
    return done;
}

bool TfrDesignerForm::FileBtn3Click()
{
    // A prepared page edited from the preview has no file of its own.
    if (!DesigningTemplate())
        Files->DocName = DocumentFiles::Untitled();
    else
        Files->DocName = DocName;
    // FormCloseQuery reads lastCommandDone_ after this save to decide whether to close.
    const bool done = Files->Save();
    lastCommandDone_ = Files->LastCommandDone;
    return done;
}

void TfrDesignerForm::ReportReplaced()
{
    // A new or opened report brings its own pages, so the tabs are rebuilt and page 0 is shown.
    FillTabs();
    ShowPage(0);
    SetAvailability();
}

void TfrDesignerForm::FileBtn1Click()
{
    Files->DocName = DocName;
    // The selection is cleared before Files replaces the report, so no object of the old report
    // stays selected.
    controller_->UnselectAll();
    Files->NewReport();
}

void TfrDesignerForm::N23Click()
{
    Files->DocName = DocName;
    controller_->UnselectAll();
    Files->NewFromTemplate();
}

bool TfrDesignerForm::FileBtn2Click()
{
    Files->DocName = DocName;
    controller_->UnselectAll();
    return Files->Open();
}

// ---- Edit history and clipboard

void TfrDesignerForm::UndoBClick()
{
    TfrPage *page = controller_->ShownPage();
    // History works on the page shown and returns false when there is nothing to apply.
    if (page && History.Undo(*page, controller_->ShownPageIndex()))
        HistoryApplied();
}

void TfrDesignerForm::RedoBClick()
{
    TfrPage *page = controller_->ShownPage();
    if (page && History.Redo(*page, controller_->ShownPageIndex()))
        HistoryApplied();
}

void TfrDesignerForm::HistoryApplied()
{
    // The selection is cleared, because undo and redo can insert, delete or replace objects.
    controller_->UnselectAll();
    SetModified(true);
    AfterChange();
}

void TfrDesignerForm::CutBClick()
{
    // Cut is refused outright when deleting is not allowed.
    if (!CommandAvailable(DesignerCommand::DeleteObject, DesigningTemplate(), controller_->Restrictions()))
        return;
    CutSelection(*controller_);
    SetModified(true);
    AfterChange();
}

void TfrDesignerForm::CopyBClick()
{
    CopySelection(*controller_);
    SetUndoAvailability();
}

void TfrDesignerForm::PstBClick()
{
    // The surface's position in the scroll area, negative on a scrolled axis, goes to
    // PasteClipboard as the origin. An empty result means nothing was pasted and nothing changes.
    const QPoint origin = DesignSurface ? DesignSurface->pos() : QPoint();
    if (PasteClipboard(*controller_, History, origin).empty())
        return;
    SetModified(true);
    AfterChange();
}

// ---- Pages

bool TfrDesignerForm::PgB3Click()
{
    // Both flags start false, so a cancelled or refused dialog counts as not done; PgB1Click
    // relies on this to drop a new page.
    Files->LastCommandDone = false;
    lastCommandDone_ = false;
    TfrPage *page = controller_->ShownPage();
    if (!page)
        return false;
    reports::Printer &printer = reports::ReportPrinter(library_);
    TfrPgoptForm dialog(printer, this);
    dialog.SetFields(FillPageOptions(*page, printer, Settings.UnlimitedHeight));
    // With drDontEditPage the dialog still shows, but OK applies nothing.
    if (platform::answers().runModal(dialog) != platform::mrOk ||
        (controller_->Restrictions() & drDontEditPage))
        return false;
    // Every field is read before anything changes: a column count that is
    // no number leaves the page as it was.
    const std::optional<PageOptionsResult> result = ReadPageOptions(dialog.Fields(), *page, printer);
    if (!result) {
        ShowError(GetResourceText(55206),
                  QStringLiteral("\"%1\" не является целым числом").arg(dialog.Edit1->text()));
        return false;
    }
    SetModified(true);
    Files->LastCommandDone = lastCommandDone_ = true;
    // UnlimitedHeight is a designer setting as well as a page option, so the settings and the
    // controller take it too.
    Settings.UnlimitedHeight = result->UnlimitedHeight;
    controller_->Options().UnlimitedHeight = result->UnlimitedHeight;
    ApplyPageOptions(*page, *result);
    // The page is shown again, so the surface takes the page's new size.
    ShowPage(controller_->ShownPageIndex());
    WarnPrintAreaOfPage(*page);
    return true;
}

void TfrDesignerForm::N8Click()
{
    reports::Printer &printer = reports::ReportPrinter(library_);
    TfrDocOptForm dialog(printer.Printers, this);
    dialog.SetFields(FillReportOptions(report_, printer.PrinterIndex()));
    if (platform::answers().runModal(dialog) == platform::mrOk) {
        const ReportOptionsFields fields = dialog.Fields();
        // The printer is changed before the other options are applied. The callback returns the
        // password typed, or std::nullopt when the prompt is cancelled.
        report_.ChangePrinter(printer.PrinterIndex(), fields.PrinterIndex);
        SetModified(true);
        ApplyReportOptions(report_, fields, [this](bool confirmation) -> std::optional<QString> {
            reports::PasswordForm prompt(this);
            if (confirmation)
                prompt.L1->setText(prompt.L2->text());
            if (platform::answers().runModal(prompt) != platform::mrOk)
                return std::nullopt;
            return prompt.E1->text();
        });
    }
    // The page is shown again even after a cancel.
    ShowPage(controller_->ShownPageIndex());
}

void TfrDesignerForm::N14Click()
{
    TfrDesOptionsForm dialog(library_, this);
    dialog.SetSettings(Settings);
    if (platform::answers().runModal(dialog) != platform::mrOk)
        return;
    Settings = dialog.Settings(Settings);
    ApplySettings();
    // Undo switched off forgets the history: later edits go unrecorded.
    History.SetDisabled(Settings.DisableUndo);
    // The units and the page are refreshed, as the new settings may change both.
    SetUnits(Settings.Units);
    ShowPage(controller_->ShownPageIndex());
}

void TfrDesignerForm::PgB1Click()
{
    controller_->UnselectAll();
    const int previous = controller_->ShownPageIndex();
    // A new page is added at the end and shown to the controller only, so that the page options
    // dialog edits it. If the dialog is not applied, the page is deleted and the earlier page
    // shown: with 3 pages, added is 3, and a cancel deletes page 3 again.
    reports::AddTemplatePage(report_);
    const int added = static_cast<int>(report_.Pages.size()) - 1;
    // The window's ShowPage is not used yet, so no tab is made before the dialog decides.
    controller_->ShowPage(added);
    library_.State.DesignerPage = controller_->ShownPage();
    if (PgB3Click()) {
        SetModified(true);
        FillTabs();
        ShowPage(added);
    } else {
        report_.DeletePage(added);
        ShowPage(previous);
    }
    SetAvailability();
}

void TfrDesignerForm::PgB4Click()
{
    controller_->UnselectAll();
    reports::Page *page = reports::AddTemplatePage(report_);
    // PageType 1 makes a dialog page. No options dialog is asked, and ShowPage opens the dialog
    // page window for it.
    page->PageType = 1;
    SetModified(true);
    FillTabs();
    ShowPage(static_cast<int>(report_.Pages.size()) - 1);
    SetAvailability();
}

void TfrDesignerForm::PgB2Click()
{
    // The last page is never deleted.
    if (report_.Pages.size() <= 1)
        return;
    if (platform::answers().messageDlg(GetResourceText(55005), platform::MsgType::Confirmation,
                                       platform::mbYes | platform::mbNo, GetResourceText(55006)) != platform::mrYes)
        return;
    SetModified(true);
    controller_->UnselectAll();
    DeleteReportPage(report_, controller_->ShownPageIndex());
    FillTabs();
    // Page 0 is shown afterwards, whichever page was removed. The history is cleared because its
    // entries name pages by index.
    ShowPage(0);
    History.Clear();
    SetAvailability();
}

void TfrDesignerForm::MovePage(int from, int to)
{
    // The tab bar has moved the tab already; the page and the subreport
    // targets follow, and the page shown is the moved one at its new place.
    MoveReportPage(report_, from, to);
    // History entries hold page indexes, so a reorder clears them.
    History.Clear();
    SetModified(true);
    {
        const QSignalBlocker block(Tab1);
        FillTabs();
    }
    ShowPage(to);
}

void TfrDesignerForm::FileBtn4Click()
{
    // The build saves the template and loads it back: no object of the page
    // is held across it.
    controller_->UnselectAll();
    // The inspector's rows are hidden while the objects it would show are replaced by the build.
    if (TfrInspForm *inspector = editors_->Inspector())
        inspector->SetRowsHidden(true);
    // The build puts the template back object for object, with their IDs:
    // the history goes on.
    report_.ShowReport();
    if (TfrInspForm *inspector = editors_->Inspector())
        inspector->SetRowsHidden(false);
    // After the preview, the engine state points back at this designer: document mode 0, the page
    // shown, and the designer itself. The hooks are installed again, as in FormShow.
    library_.State.DocumentMode = 0;
    controller_->PageReloaded();
    library_.State.DesignerPage = controller_->ShownPage();
    library_.State.CurrentDesigner = this;
    FillTabs();
    ShowPage(controller_->ShownPageIndex());
    RegisterHooks();
    if (TfrDesigner *component = TfrDesigner::Active(); component && component->OnShow)
        component->OnShow(*this);
}

void TfrDesignerForm::N6Click()
{
    const std::vector<TfrView *> selected = controller_->SelectedObjects();
    // An object is edited only when exactly one is selected; none or several do nothing.
    if (selected.size() == 1)
        EditObject(*selected.back(), false);
}

void TfrDesignerForm::ExitBClick()
{
    // Going through done() makes the close query run.
    done(platform::mrOk);
}

bool TfrDesignerForm::FormCloseQuery()
{
    // The close rules are gathered into CloseState and decided by closesWithoutAsking; the user is
    // asked only when it says no.
    CloseState s;
    s.hasReport = true;
    s.storedWithForm = report_.StoreInDFM;
    s.modified = report_.Modified;
    s.designingTemplate = DesigningTemplate();
    s.restrictions = static_cast<quint16>(controller_->Restrictions());
    s.hasComponent = TfrDesigner::Active() != nullptr;
    s.componentCloseQuery = s.hasComponent && TfrDesigner::Active()->CloseQuery;
    if (closesWithoutAsking(s))
        return true;
    const QString text = GetResourceText(55306) + u' ' + GetResourceText(55336) + u' ' +
                         QFileInfo(DocName).fileName() + u'?';
    const int answer = platform::answers().messageDlg(text, platform::MsgType::Confirmation,
                                                      platform::mbYes | platform::mbNo | platform::mbCancel,
                                                      GetResourceText(55006));
    // With No the window closes unsaved, and done() turns the result into cancel.
    if (answer == platform::mrNo) {
        closedUnsaved_ = true;
        return true;
    }
    // With Yes the report is saved, and the window closes only if the save went through. Cancel,
    // or any other answer, keeps it open.
    if (answer == platform::mrYes) {
        FileBtn3Click();
        return lastCommandDone_;
    }
    return false;
}

void TfrDesignerForm::done(int result)
{
    // closedUnsaved_ is reset before asking, so an earlier No does not carry over into this close.
    // Escape and the close box arrive here too, through QDialog's reject().
    closedUnsaved_ = false;
    if (!FormCloseQuery())
        return;
    // "No" to saving ends with modal result 2.
    QDialog::done(closedUnsaved_ ? platform::mrCancel : result);
}

// ---------------------------------------------------------------------------

void InitDesignerUnit(reports::ReportLibrary &library)
{
    // Registers the factory the engine calls to make a designer window. The library is captured by
    // reference, so it must outlive the factory.
    library.State.DesignerFormClass = [&library](bool firstInstance) -> std::unique_ptr<reports::ReportDesigner> {
        return std::make_unique<TfrDesignerForm>(firstInstance, library);
    };
}

} // namespace reportdesigner
