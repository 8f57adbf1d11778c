#include "app/FStart.h"

#include "app/Application.h"
#include "app/FAbout.h"
#include "app/FTolvane.h"
#include "app/FormControls.h"
#include "reports/output/ReportEngine.h"
#include "mapdata/VykFunctions.h"
#include "platform/ui/FormClass.h"
#include "platform/Paths.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace {

// The area's windows in a row along the direction, each given the full
// breadth across it and an equal share along it.
void tileWindows(QMdiArea &area, Qt::Orientation direction)
{
    const QList<QMdiSubWindow *> windows = area.subWindowList();
    if (windows.isEmpty())
        return;
    const QRect r = area.viewport()->rect();
    const bool downwards = direction == Qt::Vertical;
    const int share = (downwards ? r.height() : r.width()) / int(windows.size());
    int at = 0;
    for (QMdiSubWindow *w : windows) {
        w->showNormal();
        if (downwards)
            w->setGeometry(0, at, r.width(), share);
        else
            w->setGeometry(at, 0, share, r.height());
        at += share;
    }
}
} // namespace

TStart::TStart(app::ProgramServices &services, QWidget *parent) : QMainWindow(parent), services_(services)
{
    setObjectName(QStringLiteral("Start"));
    platform::tagForm(this, "TStart", "TForm");
    resize(1081, 901);

    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(MdiArea);
    connect(MdiArea, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow *w) { MergeMenus(w && w == FMapWindow); });
    buildMenu();
    frDesigner1 = std::make_unique<reportdesigner::TfrDesigner>();
    frxRTFExport1 = std::make_unique<xmlreports::TfrxRTFExport>(services_.xmlReportLibrary());
    frxRTFExport1->UseFileCache = true;
    frxRTFExport1->ShowProgress = true;
    frxRTFExport1->Wysiwyg = true;
    frxRTFExport1->Creator = QStringLiteral("Tolvane 2");

    // FormCreate
    FVersion = QStringLiteral("2.2.0.2");
    setWindowTitle(QStringLiteral("Tolvane v.") + FVersion);
    // The report designer's about box names the version the program has.
    QCoreApplication::setApplicationVersion(FVersion);
    FProgramDir = app::resolveProgramDir(
        VykFunctions::ReadRegString(platform::RegRoot::LocalMachine, QStringLiteral("\\SOFTWARE\\Tolvane 2"),
                                    QStringLiteral("ProgramDirectory"), QString()),
        QDir::currentPath());
    app::setApplicationTitle(windowTitle());
    app::setApplicationHelpFile(app::helpFilePath(FProgramDir));
    // The frame's query reads the coordinate list's work table of the
    // program folder, also while a template is designed before any list ran.
    services_.reportEngine().SetQueryTable(FProgramDir, QStringLiteral("Points.db"));
    LoadStyleLibraries();
    services_.RegisterReportAddIns();
}

TStart::~TStart()
{
    // The area's signals and the closing come no more while the frame goes.
    FClosed = true;
    disconnect(MdiArea, nullptr, this, nullptr);
}

void TStart::buildMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    platform::setFormClass(MainMenu1, "TMainMenu");

    N1 = new QMenu(QStringLiteral("Проект"), this);
    N1->setObjectName(QStringLiteral("N1"));
    platform::setFormClass(N1, "TMenuItem");
    nFileNew = app::menuItem(N1, "nFileNew", QStringLiteral("Новый..."), QKeySequence(Qt::CTRL | Qt::Key_N),
                             [this] { nFileNewClick(); });
    nFileOpen = app::menuItem(N1, "nFileOpen", QStringLiteral("Открыть..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                              [this] { nFileOpenClick(); });
    N19 = app::separatorItem(N1, "N19");
    N27 = app::menuItem(N1, "N27", QStringLiteral("Выход"), {}, [this] { N27Click(); });

    N8 = new QMenu(QStringLiteral("Окна"), this);
    N8->setObjectName(QStringLiteral("N8"));
    platform::setFormClass(N8, "TMenuItem");
    N3 = app::menuItem(N8, "N3", QStringLiteral("Сверху вниз"), {}, [this] { N3Click(); });
    N7 = app::menuItem(N8, "N7", QStringLiteral("Справа на лево"), {}, [this] { N7Click(); });
    N4 = app::menuItem(N8, "N4", QStringLiteral("Каскадом"), {}, [this] { N4Click(); });

    N5 = new QMenu(QStringLiteral("?"), this);
    N5->setObjectName(QStringLiteral("N5"));
    platform::setFormClass(N5, "TMenuItem");
    N2 = app::menuItem(N5, "N2", QStringLiteral("Помощь"), QKeySequence(Qt::Key_F1), [this] { N2Click(); });
    N6 = app::menuItem(N5, "N6", QStringLiteral("О программе..."), {}, [this] { N6Click(); });

    FOwnMenus = {N1->menuAction(), N8->menuAction(), N5->menuAction()};
    MainMenu1->addActions(FOwnMenus);
}

void TStart::MergeMenus(bool mapWindowActive)
{
    // The frame's menu bar shows the map window's menus in place of its own
    // while the map window is the active child, so that each window's
    // shortcuts work while it is active (Ctrl+N of the map window continues
    // the search; the frame's makes a new project).
    MainMenu1->clear();
    if (mapWindowActive && FMapWindow) {
        for (QAction *a : FMapWindow->MainMenu1->actions())
            MainMenu1->addAction(a);
    } else {
        MainMenu1->addActions(FOwnMenus);
    }
}

TTolvane *TStart::EnsureMapWindow()
{
    if (!FMapWindow) {
        FMapWindow = new TTolvane(services_, this);
        MdiArea->addSubWindow(FMapWindow);
        FMapWindow->showMaximized();
    }
    return FMapWindow;
}

void TStart::FormActivate()
{
    if (!FMapWindow)
        EnsureMapWindow();
}

void TStart::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QMainWindow::changeEvent(event);
}

bool TStart::FormClose()
{
    if (FMapWindow) {
        if (!FMapWindow->QuerySaveProject(false, false, true))
            return false;
        FMapWindow->ReleaseSmsControls();
    }
    return true;
}

void TStart::closeEvent(QCloseEvent *event)
{
    if (!FClosed) {
        FClosed = true;
        // Выход → Да onto a full disk: the failure was said, and the program
        // stays with the project's edits rather than close without them.
        if (!FormClose()) {
            FClosed = false;
            event->ignore();
            return;
        }
    }
    event->accept();
}

void TStart::nFileNewClick()
{
    EnsureMapWindow()->nFileNewClick();
}

void TStart::nFileOpenClick()
{
    EnsureMapWindow()->nFileOpenClick();
}

void TStart::N27Click()
{
    close();
}

void TStart::N3Click()
{
    // Windows one above the other: the area tiles its windows in a grid, so
    // each window is given the full width and a share of the height.
    tileWindows(*MdiArea, Qt::Vertical);
}

void TStart::N7Click()
{
    // Windows side by side.
    tileWindows(*MdiArea, Qt::Horizontal);
}

void TStart::N4Click()
{
    MdiArea->cascadeSubWindows();
}

void TStart::N2Click()
{
    // The frame's help item has no action of its own.
}

void TStart::N6Click()
{
    if (!FAbout)
        FAbout = std::make_unique<TAbout>(FVersion, services_);
    platform::execModal(*FAbout);
}

void TStart::LoadStyleLibraries()
{
    for (const QString &message : services_.Styles.LoadStyleLibraries(FProgramDir))
        platform::showMessage(message);
}

void TStart::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The fill tiling's polygon mask has the frame's size.
    services_.Styles.SetFrameSize(width(), height());
}

void TStart::OpenReport(int mode)
{
    platform::FileDialogRequest request = OpenDialog1;
    request.kind = platform::FileDialogRequest::Open;
    request.defaultExt = QStringLiteral("*.frf");
    request.initialDir = platform::joinPath(FProgramDir, u"Reports");
    request.filter = QStringLiteral("Открытие отчёта (*.frf)|*.frf");
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    // A chosen file that is gone by now is passed over without a word. A new
    // report is designed on a confirmed file too, but that file is not read.
    if (answer.accepted && !answer.files.isEmpty() && platform::fileExists(answer.files.first())) {
        if (mode == 0)
            ShowReportFile(answer.files.first());
        else if (mode == 1)
            DesignReportFile(answer.files.first());
        else if (mode == 2)
            DesignNewReport();
    }
}

void TStart::setPathVariables()
{
    SetReportVariable(QStringLiteral("StartPath"), FProgramDir);
    SetReportVariable(QStringLiteral("WorkPath"), FProgramDir);
}

bool TStart::loadReportFile(const QString &fileName)
{
    if (!platform::fileExists(fileName)) {
        platform::showMessage(QStringLiteral("Не найден файл шаблона - ") + fileName);
        return false;
    }
    setPathVariables();
    return services_.reportEngine().LoadFromFile(platform::resolvePath(fileName));
}

void TStart::ShowReportFile(const QString &fileName)
{
    if (loadReportFile(fileName))
        services_.reportEngine().ShowReport();
}

void TStart::DesignReportFile(const QString &fileName)
{
    if (loadReportFile(fileName))
        services_.reportEngine().DesignReport();
}

void TStart::DesignNewReport()
{
    setPathVariables();
    services_.reportEngine().Clear();
    services_.reportEngine().DesignReport();
}

void TStart::SetReportVariable(const QString &name, const QVariant &value)
{
    services_.reportEngine().SetReportVariable(name, value);
}
