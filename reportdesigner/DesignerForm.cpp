#include "reportdesigner/DesignerForm.h"

#include "platform/Paths.h"
#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"
#include "reportdesigner/BandDialogs.h"
#include "reportdesigner/DesignSurface.h"
#include "reportdesigner/DesignerRules.h"
#include "reportdesigner/DesignerUnit.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/DataDictionary.h"
#include "reportdesigner/DictionaryEditor.h"
#include "reportdesigner/ExpressionBuilder.h"
#include "reportdesigner/ObjectDialogs.h"
#include "reports/output/PreviewWindows.h"
#include "reports/ui/DockWidgets.h"
#include "reports/ui/SpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace reportdesigner {

using reports::GetResourceText;
using reports::TfrSpeedButton;

// ---------------------------------------------------------------------------
// The status bar

namespace {
constexpr int kPanelWidths[3] = {75, 230, 50};
}

TfrStatusBar::TfrStatusBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setFixedHeight(22);
    PBox1 = new QWidget(this);
    PBox1->setObjectName(QStringLiteral("PBox1"));
    PBox1->installEventFilter(this);
    PBox1->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TfrStatusBar::SetPanel(int index, const QString &text)
{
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
        const int w = i < 2 ? kPanelWidths[i] : width() - x;
        const QRect panel(x, 1, w - 2, height() - 2);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(panel.adjusted(0, 0, -1, -1));
        if (i != 1) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(panel.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, Panels[i]);
        }
        x += w;
    }
}

bool TfrStatusBar::eventFilter(QObject *watched, QEvent *event)
{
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
    default:
        p.drawEllipse(2, 2, 11, 11);
        break;
    }
    p.end();
    image.setPixel(0, 15, qRgb(255, 255, 255));
    return QPixmap::fromImage(image);
}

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

void separator(reports::TfrToolBar *bar, const QString &name)
{
    auto *s = new reports::TfrTBSeparator(bar);
    s->setObjectName(name);
    s->resize(8, 22);
}

} // namespace

// ---------------------------------------------------------------------------
// The window

TfrDesignerForm::TfrDesignerForm(bool firstInstance, reports::ReportLibrary &library, QWidget *parent)
    : QDialog(parent), library_(library),
      report_([&library]() -> reports::TfrReport & {
          auto *report = dynamic_cast<reports::TfrReport *>(library.State.CurrentReport);
          if (!report)
              throw std::logic_error("the designer opens on the current report");
          return *report;
      }())
{
    FirstInstance = firstInstance;
    controller_ = std::make_unique<DesignController>(report_, *this, firstInstance);
    FormCreate();
}

TfrDesignerForm::~TfrDesignerForm()
{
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
    resize(1000, 740);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout->setMenuBar(MainMenu1);
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    Client->installEventFilter(this);
    layout->addWidget(Client, 1);
    StatusBar1 = new TfrStatusBar(this);
    layout->addWidget(StatusBar1);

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
    FileBtn1 = barButton(Panel2, QStringLiteral("FileBtn1"), GetResourceText(53087), 0,
                         reports::StandardGlyph(QStyle::SP_FileIcon));
    FileBtn2 = barButton(Panel2, QStringLiteral("FileBtn2"), GetResourceText(53088), 0,
                         reports::StandardGlyph(QStyle::SP_DialogOpenButton));
    FileBtn3 = barButton(Panel2, QStringLiteral("FileBtn3"), GetResourceText(53089), 0,
                         reports::StandardGlyph(QStyle::SP_DialogSaveButton));
    FileBtn4 = barButton(Panel2, QStringLiteral("FileBtn4"), GetResourceText(53090), 0,
                         reports::StandardGlyph(QStyle::SP_FileDialogContentsView));
    separator(Panel2, QStringLiteral("frTBSeparator1"));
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
    GB1->SetAllowAllUp(true);
    GB1->SetGroupIndex(2);
    GB2 = barButton(Panel2, QStringLiteral("GB2"), GetResourceText(53103), 0,
                    reports::StandardGlyph(QStyle::SP_DialogApplyButton));
    GB2->SetAllowAllUp(true);
    GB2->SetGroupIndex(3);
    separator(Panel2, QStringLiteral("frTBSeparator4"));
    HelpBtn = barButton(Panel2, QStringLiteral("HelpBtn"), GetResourceText(53032), 0,
                        reports::StandardGlyph(QStyle::SP_DialogHelpButton));
    HelpBtn->SetAllowAllUp(true);
    HelpBtn->SetGroupIndex(4);
    ExitB = barButton(Panel2, QStringLiteral("ExitB"), GetResourceText(53106), 0,
                      reports::StandardGlyph(QStyle::SP_DialogCloseButton));
    ExitB->SetCaption(GetResourceText(53105));
    ExitB->resize(72, 22);
    Panel2->AddToDock(frDock1);

    // The objects toolbar: the tools of one group, then the add-ins.
    Panel4 = new reports::TfrToolBar(frDock2);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->Caption = GetResourceText(53084);
    const struct {
        const char *name;
        int tool;
        int hint;
    } tools[] = {{"OB1", ToolSelect, 53132}, {"OB2", ToolText, 53133},     {"OB4", ToolPicture, 53135},
                 {"OB3", ToolBand, 53134},   {"OB5", ToolSubReport, 53136}, {"OB6", ToolLine, 53137}};
    for (const auto &t : tools) {
        TfrSpeedButton *b = barButton(Panel4, QString::fromLatin1(t.name), GetResourceText(t.hint),
                                      t.tool < 0 ? 0 : t.tool, toolGlyph(t.tool));
        b->SetGroupIndex(1);
        const int tool = t.tool;
        b->OnClick = [this, tool] { ChooseTool(tool, controllerModifiers(QApplication::keyboardModifiers())); };
        ObjectTools.push_back(b);
    }
    const auto &addIns = library_.AddIns;
    for (size_t i = 0; i < addIns.size(); ++i) {
        bool numeric = false;
        const int id = addIns[i].ButtonHint.toInt(&numeric);
        TfrSpeedButton *b = barButton(Panel4, QStringLiteral("AddIn%1").arg(i),
                                      numeric ? GetResourceText(id) : addIns[i].ButtonHint,
                                      ToolAddIn + static_cast<int>(i), toolGlyph(ToolAddIn));
        b->SetGroupIndex(1);
        b->SetGrayedInactive(false);
        b->setVisible(addIns[i].Flag == 0);
        const int tool = ToolAddIn + static_cast<int>(i);
        b->OnClick = [this, tool] { ChooseTool(tool, controllerModifiers(QApplication::keyboardModifiers())); };
        ObjectTools.push_back(b);
    }
    Panel4->AddToDock(frDock2);

    // The wizards toolbar: empty until wizards are registered.
    Panel6 = new reports::TfrToolBar(frDock1);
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
    connect(Tab1, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != controller_->ShownPageIndex())
            ShowPage(index);
    });

    // Menus.
    FileMenu = MainMenu1->addMenu(GetResourceText(53154));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    N20 = addItem(FileMenu, QStringLiteral("N20"), 53157, QKeySequence(Qt::CTRL | Qt::Key_S), FileBtn3,
                  [this] { FileBtn3Click(); });
    N17 = addItem(FileMenu, QStringLiteral("N17"), 53188, {}, nullptr, [this] { N20Click(); });
    FileMenu->addSeparator();
    N39 = addItem(FileMenu, QStringLiteral("N39"), 53161, QKeySequence(Qt::CTRL | Qt::Key_P), FileBtn4,
                  [this] { FileBtn4Click(); });
    FileMenu->addSeparator();
    N42 = addItem(FileMenu, QStringLiteral("N42"), 53158, {}, nullptr, [this] { N42Click(); });
    N10 = addItem(FileMenu, QStringLiteral("N10"), 53162, {}, nullptr, [this] { ExitBClick(); });
    EditMenu = MainMenu1->addMenu(GetResourceText(53163));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    N28 = addItem(EditMenu, QStringLiteral("N28"), 53170, QKeySequence(Qt::CTRL | Qt::Key_A), SelAllB, [this] {
        controller_->SelectAll();
        SelectionChanged();
        OverlayChanged();
    });
    ToolMenu = MainMenu1->addMenu(GetResourceText(53176));
    ToolMenu->setObjectName(QStringLiteral("ToolMenu"));
    N37 = ToolMenu->addMenu(GetResourceText(53177));
    N37->setObjectName(QStringLiteral("N37"));
    const auto toolbarItem = [this](const QString &name, int textId, reports::TfrToolBar *bar) {
        QAction *a = N37->addAction(GetResourceText(textId));
        a->setObjectName(name);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [bar](bool on) { bar->SetBarVisible(on); });
        return a;
    };
    Pan2 = toolbarItem(QStringLiteral("Pan2"), 53181, Panel2);
    Pan4 = toolbarItem(QStringLiteral("Pan4"), 53183, Panel4);
    Pan6 = toolbarItem(QStringLiteral("Pan6"), 53186, Panel6);
    connect(N37, &QMenu::aboutToShow, this, [this] {
        Pan2->setChecked(Panel2->GetBarVisible());
        Pan4->setChecked(Panel4->GetBarVisible());
        Pan6->setChecked(Panel6->GetBarVisible());
    });
    HelpMenu = MainMenu1->addMenu(QStringLiteral("?"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    N22 = addItem(HelpMenu, QStringLiteral("N22"), 53189, QKeySequence(Qt::Key_F1), nullptr,
                  [this] { library_.Help.get().ShowContext(QStringLiteral("FRuser.hlp"), 0); });
    N35 = addItem(HelpMenu, QStringLiteral("N35"), 53190, QKeySequence(Qt::SHIFT | Qt::Key_F1), HelpBtn,
                  [this] { HelpBtnClick(); });

    // The buttons' commands.
    FileBtn3->OnClick = [this] { FileBtn3Click(); };
    FileBtn4->OnClick = [this] { FileBtn4Click(); };
    SelAllB->OnClick = [this] { N28->trigger(); };
    ExitB->OnClick = [this] { ExitBClick(); };
    HelpBtn->OnClick = [this] { HelpBtnClick(); };
    GB1->OnClick = [this] {
        Settings.GridShow = GB1->Down();
        controller_->Options().GridShow = Settings.GridShow;
        RepaintPage(10000, QRegion());
    };
    GB2->OnClick = [this] {
        Settings.GridAlign = GB2->Down();
        controller_->Options().GridAlign = Settings.GridAlign;
    };
    // Commands that come with the file, page and editing windows.
    for (TfrSpeedButton *b : {FileBtn1, FileBtn2, PgB1, PgB2, PgB3, PgB4})
        b->setEnabled(false);

    StatusBar1->OnPaintBox = [this](QPainter &p) { PaintReadout(p); };
    StatusBar1->OnMouseDown = [this](QPoint at) { unitsClick_ = at.x() < kPanelWidths[0]; };
    StatusBar1->OnDblClick = [this] {
        if (unitsClick_)
            SetUnits((Settings.Units + 1) % 3);
    };
}

void TfrDesignerForm::LayOutClient()
{
    if (destroying_)
        return;
    const QRect room = reports::alignDocks(Client);
    Page1->setGeometry(room);
}

bool TfrDesignerForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Client && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        LayOutClient();
        return false;
    }
    // The help tool: the next press on a control of the window.
    if (helpMode_ && event->type() == QEvent::MouseButtonPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == this) {
            helpMode_ = false;
            qApp->removeEventFilter(this);
            HelpBtn->SetDown(false);
            QApplication::restoreOverrideCursor();
            if (w != HelpBtn) {
                const int tag = w->property("tag").toInt();
                const bool objectTool = w->parentWidget() == Panel4;
                const int context = objectTool ? 430 + std::min(tag, 5) : 400 + tag;
                library_.Help.get().ShowContext(QStringLiteral("FRuser.hlp"), context);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrDesignerForm::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() + (event->angleDelta().y() > 0 ? -8 : 8));
    event->accept();
}

void TfrDesignerForm::HelpBtnClick()
{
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
    apply(FileBtn3, N20, CommandAvailable(DesignerCommand::SaveReport, t, r));
    N17->setEnabled(N20->isEnabled());
    apply(FileBtn4, N39, CommandAvailable(DesignerCommand::Preview, t, r));
    apply(nullptr, N42, CommandAvailable(DesignerCommand::DataDictionary, t, r));
    apply(ObjectTools[3], nullptr, CommandAvailable(DesignerCommand::BandTool, t, r));
    apply(ObjectTools[4], nullptr, CommandAvailable(DesignerCommand::SubReportTool, t, r));
    // New, open, the page commands, the dictionary and the report options
    // come with their windows; until then they are off.
    apply(FileBtn1, nullptr, false);
    apply(FileBtn2, nullptr, false);
    for (QWidget *b : {static_cast<QWidget *>(PgB1), static_cast<QWidget *>(PgB2), static_cast<QWidget *>(PgB3),
                       static_cast<QWidget *>(PgB4)})
        apply(b, nullptr, false);
}

void TfrDesignerForm::RegisterHooks()
{
    reports::EditorHooks &hooks = library_.Editors;
    if (!previousHooks_)
        previousHooks_ = std::make_unique<reports::EditorHooks>(hooks);
    QPointer<TfrDesignerForm> self(this);
    const auto viewOf = [](reports::ReportObject *o) { return dynamic_cast<reports::View *>(o); };
    hooks.DataSource = [self, viewOf](reports::ReportObject *o) {
        if (self && viewOf(o))
            self->EditObject(*viewOf(o), false);
    };
    hooks.CrossDataSource = hooks.DataSource;
    hooks.Group = hooks.DataSource;
    hooks.Picture = [self](reports::ReportObject *o) {
        auto *picture = dynamic_cast<reports::PictureView *>(o);
        if (!self || !picture)
            return;
        TfrGEditorForm editor(self);
        editor.BeforeChange = [self] { self->BeforeChange(); };
        if (editor.ShowEditor(*picture) == platform::mrOk)
            self->AfterChange();
    };
    hooks.Tag = [self, viewOf](reports::ReportObject *o) {
        if (!self || !viewOf(o))
            return;
        TfrAttrEditorForm editor(self->library_, self);
        editor.BeforeChange = [self] { self->BeforeChange(); };
        if (editor.ShowEditor(*viewOf(o)) == platform::mrOk)
            self->AfterChange();
    };
    hooks.Restrictions = [self, viewOf](reports::ReportObject *o) {
        if (!self || !viewOf(o))
            return;
        TfrRestrictionsForm editor(self);
        editor.BeforeChange = [self] { self->BeforeChange(); };
        if (editor.ShowEditor(*viewOf(o)) == platform::mrOk)
            self->AfterChange();
    };
    hooks.Highlight = [self](reports::ReportObject *o) {
        auto *memo = dynamic_cast<reports::MemoView *>(o);
        if (!self || !memo)
            return;
        TfrHilightForm editor(self->library_, self);
        editor.BeforeChange = [self] { self->BeforeChange(); };
        if (editor.ShowEditor(*memo) == platform::mrOk)
            self->AfterChange();
    };
}

void TfrDesignerForm::FormShow()
{
    SetAvailability();
    SetModified(false);
    library_.State.DocumentMode = 0;
    Settings = ReadDesignerSettings(library_);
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
    for (QWidget *w : findChildren<QWidget *>())
        if (auto *b = dynamic_cast<TfrSpeedButton *>(w))
            b->SetGrayedInactive(Settings.GrayButtons);

    // The engine's designer page follows the page shown.
    previousDesigner_ = library_.State.CurrentDesigner;
    previousPage_ = library_.State.DesignerPage;
    FillTabs();
    ShowPage(0);

    DocName = DesigningTemplate() ? report_.FileName : GetResourceText(55209);
    setWindowTitle(CaptionBase + QStringLiteral(" - ") + QFileInfo(DocName).fileName());

    controller_->UnselectAll();
    ChooseTool(ToolSelect, NoModifier);
    SetUnits(Settings.Units);
    reports::RestoreToolbarSettings(library_, Panel2);
    reports::RestoreToolbarSettings(library_, Panel4);
    if (DesigningTemplate())
        reports::RestoreToolbarSettings(library_, Panel6);
    Panel6->SetBarVisible(Panel6->findChildren<TfrSpeedButton *>().size() >= 2 && Panel6->GetBarVisible());
    LayOutClient();
    RegisterHooks();
    if (TfrDesigner *component = TfrDesigner::Active(); component && component->OnShow)
        component->OnShow(*this);
}

void TfrDesignerForm::FormDestroy()
{
    destroying_ = true;
    if (helpMode_) {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    Settings.BandTitles = library_.ShowBandTitles;
    WriteDesignerSettings(library_, Settings);
    reports::SaveToolbarSettings(library_, Panel2);
    reports::SaveToolbarSettings(library_, Panel4);
    if (DesigningTemplate())
        reports::SaveToolbarSettings(library_, Panel6);
    // A prepared page edited from the preview is "Untitled" here: the report
    // keeps its own file name.
    if (DesigningTemplate())
        report_.FileName = DocName;
    // The hooks point at this window no longer.
    if (previousHooks_)
        library_.Editors = *previousHooks_;
    if (library_.State.DesignerPage == controller_->ShownPage())
        library_.State.DesignerPage = previousPage_;
}

int TfrDesignerForm::ShowModal()
{
    FormShow();
    return platform::answers().runModal(*this);
}

// ---- Pages

void TfrDesignerForm::FillTabs()
{
    const QSignalBlocker block(Tab1);
    while (Tab1->count() > 0)
        Tab1->removeTab(0);
    for (size_t i = 0; i < report_.Pages.size(); ++i) {
        const QString name = report_.Pages[i]->Name;
        Tab1->addTab(name.isEmpty() ? QStringLiteral("Page%1").arg(i + 1) : name);
    }
}

void TfrDesignerForm::ShowPage(int index)
{
    controller_->ShowPage(index);
    library_.State.DesignerPage = controller_->ShownPage();
    {
        const QSignalBlocker block(Tab1);
        Tab1->setCurrentIndex(controller_->ShownPageIndex());
    }
    DesignSurface->Resize();
    SelectionChanged();
}

void TfrDesignerForm::PagesChanged()
{
    if (!Tab1)
        return;
    FillTabs();
    const QSignalBlocker block(Tab1);
    Tab1->setCurrentIndex(controller_->ShownPageIndex());
}

// ---- The engine's designer

void TfrDesignerForm::SetModified(bool modified)
{
    report_.Modified = modified;
    if (!FileBtn3)
        return;
    const bool on = modified && (controller_->Restrictions() & drDontSaveReport) == 0;
    FileBtn3->setEnabled(on);
    N20->setEnabled(on);
}

void TfrDesignerForm::BeforeChange()
{
    SetModified(true);
}

void TfrDesignerForm::AfterChange()
{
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
    StatusChanged();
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
    if (controller_->Restrictions() & drDontEditObj)
        return;
    auto *band = AsBand(&object);
    auto *dictionary = dynamic_cast<reports::DataDictionary *>(report_.Dictionary.get());
    const auto changed = [this] { BeforeChange(); };
    int result = platform::mrCancel;
    if (band && !textEditor) {
        const int type = band->GetBandType();
        if (type == reports::btMasterData || type == reports::btDetailData || type == reports::btSubDetailData) {
            TfrBandEditorForm editor(dictionary, this);
            editor.BeforeChange = changed;
            result = editor.ShowEditor(band);
        } else if (type == reports::btGroupHeader) {
            TfrGroupEditorForm editor(this, this);
            editor.BeforeChange = changed;
            result = editor.Edit(*band);
        } else if (type == reports::btCrossData) {
            TfrVBandEditorForm editor(dictionary, controller_->ShownPage(), this);
            editor.BeforeChange = changed;
            result = editor.ShowEditor(band);
        }
    } else {
        // The objects' own editors (the text editor comes with its window).
        object.ShowEditor();
    }
    if (result == platform::mrOk)
        AfterChange();
}

void TfrDesignerForm::ToolChanged(int tool)
{
    for (TfrSpeedButton *b : ObjectTools) {
        const int tag = b->property("tag").toInt();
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
    ScrollBox1->ensureVisible(point.x(), point.y(), 8, 8);
}

// ---- Status readout and units

void TfrDesignerForm::SetUnits(int units)
{
    Settings.Units = units >= 0 && units <= 2 ? units : 0;
    controller_->Options().Units = static_cast<ShownUnits>(Settings.Units);
    StatusBar1->SetPanel(0, ShownUnitsName(static_cast<ShownUnits>(Settings.Units)));
    StatusBar1->PBox1->update();
}

QStringList TfrDesignerForm::ReadoutTexts() const
{
    const StatusReadout s = controller_->Status();
    const auto units = static_cast<ShownUnits>(Settings.Units);
    return {s.HasPosition ? StatusPositionText(s, units) : QString(), s.HasSize ? StatusSizeText(s, units) : QString(),
            s.HasScale ? StatusScaleText(s) : QString()};
}

void TfrDesignerForm::PaintReadout(QPainter &p)
{
    const StatusReadout s = controller_->Status();
    const QStringList texts = ReadoutTexts();
    p.setPen(palette().color(QPalette::WindowText));
    // The position and size pictures: a cross and a frame.
    p.drawLine(2, 8, 14, 8);
    p.drawLine(8, 2, 8, 14);
    if (s.SelectionPicture)
        p.drawRect(92, 3, 12, 10);
    const int h = StatusBar1->PBox1->height();
    const int xs[3] = {20, 110, 170};
    for (int i = 0; i < 3; ++i)
        if (!texts[i].isEmpty())
            p.drawText(QRect(xs[i], 0, 200, h), Qt::AlignVCenter | Qt::AlignLeft, texts[i]);
}

// ---- Commands

bool TfrDesignerForm::N20Click()
{
    lastCommandDone_ = false;
    QString name = report_.FileName;
    bool saved = false;
    if (TfrDesigner *component = TfrDesigner::Active(); component && component->OnSaveReport) {
        component->OnSaveReport(report_, name, true, saved);
    } else {
        platform::FileDialogRequest request;
        request.kind = platform::FileDialogRequest::Save;
        request.defaultExt = QStringLiteral("frf");
        request.filter = QStringLiteral("Отчет (*.frf)|*.frf");
        if (TfrDesigner *component = TfrDesigner::Active())
            request.initialDir = component->SaveDir;
        request.fileName = DesigningTemplate() ? QFileInfo(DocName).fileName() : QString();
        const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
        if (!answer.accepted || answer.files.isEmpty())
            return false;
        name = answer.files.first();
        saved = report_.SaveToFile(name);
    }
    if (!saved)
        return false;
    DocName = name;
    report_.FileName = name;
    setWindowTitle(CaptionBase + QStringLiteral(" - ") + QFileInfo(DocName).fileName());
    SetModified(false);
    lastCommandDone_ = true;
    return true;
}

bool TfrDesignerForm::FileBtn3Click()
{
    lastCommandDone_ = false;
    if (!DesigningTemplate() || DocName.isEmpty() || DocName == GetResourceText(55209))
        return N20Click();
    QString name = DocName;
    bool saved = false;
    if (TfrDesigner *component = TfrDesigner::Active(); component && component->OnSaveReport)
        component->OnSaveReport(report_, name, false, saved);
    else
        saved = report_.SaveToFile(name);
    if (!saved)
        return false;
    SetModified(false);
    lastCommandDone_ = true;
    return true;
}

void TfrDesignerForm::FileBtn4Click()
{
    // The build saves the template and loads it back: no object of the page
    // is held across it.
    controller_->UnselectAll();
    report_.ShowReport();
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

void TfrDesignerForm::ExitBClick()
{
    done(platform::mrOk);
}

bool TfrDesignerForm::FormCloseQuery()
{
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
    if (answer == platform::mrNo) {
        closedUnsaved_ = true;
        return true;
    }
    if (answer == platform::mrYes) {
        FileBtn3Click();
        return lastCommandDone_;
    }
    return false;
}

void TfrDesignerForm::done(int result)
{
    closedUnsaved_ = false;
    if (!FormCloseQuery())
        return;
    // "No" to saving ends with modal result 2.
    QDialog::done(closedUnsaved_ ? platform::mrCancel : result);
}

// ---------------------------------------------------------------------------

void InitDesignerUnit(reports::ReportLibrary &library)
{
    library.State.DesignerFormClass = [&library](bool firstInstance) -> std::unique_ptr<reports::ReportDesigner> {
        return std::make_unique<TfrDesignerForm>(firstInstance, library);
    };
}

} // namespace reportdesigner
