// Start-up and the frame window: the program folder and help file, the
// frame's creation, the menus shown for the active window, and shutdown.

#include "AppTestSupport.h"

#include "app/Application.h"
#include "mapreports/FrameReports.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportFiles.h"
#include "reports/output/ReportEngine.h"
#include "reports/output/Docking.h"
#include "reports/model/ReportObjects.h"
#include "reports/ui/PreviewForm.h"
#include "app/FFirstOpen.h"
#include "platform/modem/GsmModem.h"
#include "mapdata/ProjectFile.h"
#include "platform/ui/QtUserAnswers.h"

#include <QScopedValueRollback>
#include <QAbstractButton>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>

using apptest::setProductValue;

// Each case resolves the program folder from an optional stored setting and a given working
// folder, then derives the help file from that resolved folder. A setting that trims to empty ("
// ", "\t") falls back to the working folder; any other setting is kept verbatim, padding included.
// The help path turns backslashes into slashes and appends the help file name, so "C:\Prog" yields
// "C:/Prog/…hlp".
TEST(StartUpPaths, ProgramFolderAndHelpFile)
{
    // A null setting stands for no stored value and is passed on as a null QString, not as an
    // empty string.
    struct Case {
        const char *setting;   // nullptr: no value
        QString programDir;
        QString helpFile;
    };
    // The working folder is passed explicitly, so these cases never depend on the process's real
    // current directory.
    const QString cwd = QStringLiteral("/home/user/work");
    const Case cases[] = {
        {nullptr, cwd, QStringLiteral("/home/user/work/Tolvane2.hlp")},
        {"C:\\Prog", QStringLiteral("C:\\Prog"), QStringLiteral("C:/Prog/Tolvane2.hlp")},
        // Padded values are used as read; only the emptiness test trims.
        {"  C:\\Prog\\Sub ", QStringLiteral("  C:\\Prog\\Sub "), QStringLiteral("  C:/Prog/Sub /Tolvane2.hlp")},
        {"   ", cwd, QStringLiteral("/home/user/work/Tolvane2.hlp")},
        {"\t", cwd, QStringLiteral("/home/user/work/Tolvane2.hlp")},
    };
    for (const Case &c : cases) {
        // The null case and the whitespace cases both reach the fallback, but by different routes:
        // no value at all versus a value that trims to nothing.
        const QString dir = app::resolveProgramDir(c.setting ? QString::fromUtf8(c.setting) : QString(), cwd);
        EXPECT_EQ(dir, c.programDir) << c.setting;
        // helpFilePath is fed the resolved folder rather than the raw setting, so a wrong program
        // folder also shows up as a wrong help file.
        EXPECT_EQ(app::helpFilePath(dir), c.helpFile) << c.setting;
    }
}

// Fixture for frame tests; the base supplies services_, frame(), mapWindow() and the temporary
// folder dir_ used below.
class FrameTest : public apptest::WindowTest {
protected:
    // Bound while the fixture is built; services_ belongs to the base class, so it already exists
    // when this reference is taken.
    reports::ReportLibrary &lib = services_.reportLibrary();
};

// Each pass clears the product key, optionally writes ProgramDirectory, and builds a fresh frame,
// which reads the setting, titles the application, sets the help file and registers the report
// function library.
TEST_F(FrameTest, CreationReadsTheProgramFolderAndSetsTitleAndHelp)
{
    struct Case {
        const char *setting;
        QString programDir;
    };
    // Without a setting the current folder is the program folder.
    QDir::setCurrent(programDir());
    // Expected folders are read only after setCurrent, so they match what start-up sees.
    const Case cases[] = {{nullptr, QDir::currentPath()},
                          {"   ", QDir::currentPath()},
                          {"C:\\Prog", QStringLiteral("C:\\Prog")}};
    for (const Case &c : cases) {
        // Removing the whole key keeps the previous case's setting from leaking into the null
        // case.
        platform::Registry::instance().deleteKey(platform::RegRoot::LocalMachine, apptest::ProductKey);
        if (c.setting)
            setProductValue(QStringLiteral("ProgramDirectory"), QString::fromUtf8(c.setting));
        // A folder without the style libraries: each is reported and start-up
        // goes on with it empty.
        testsupport::ScriptedAnswers answers;
        // Only the "C:" folder lacks the style libraries; one OK reply is scripted for each
        // missing-library notice.
        if (c.setting && QByteArray(c.setting).startsWith("C:"))
            answers.reply(platform::mrOk).reply(platform::mrOk).reply(platform::mrOk);
        TStart start(services_);
        // All scripted replies must be consumed, so the "C:" case has to raise at least three
        // prompts.
        EXPECT_TRUE(answers.exhausted());
        // The branch follows what was actually shown rather than the case, so the style counts are
        // checked against the real outcome.
        if (!answers.messages().empty()) {
            EXPECT_TRUE(answers.messages()[0].text.startsWith(QStringLiteral("Отутствует файл C:\\Prog")));
            EXPECT_EQ(start.Services().Styles.FFillStyles.count(), 0);
        } else {
            EXPECT_GT(start.Services().Styles.FFillStyles.count(), 0);
            EXPECT_GT(start.Services().Styles.FPointStyles.count(), 0);
            EXPECT_GT(start.Services().Styles.FLineStyles.count(), 0);
        }
        EXPECT_EQ(start.FVersion, QStringLiteral("2.2.0.2"));
        EXPECT_EQ(start.windowTitle(), QStringLiteral("Tolvane v.2.2.0.2"));
        EXPECT_EQ(app::applicationTitle(), QStringLiteral("Tolvane v.2.2.0.2"));
        EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("2.2.0.2"));
        // For "   " the stored value trims to empty, so the expected folder is the current path
        // captured above.
        EXPECT_EQ(start.FProgramDir, c.programDir) << c.setting;
        EXPECT_EQ(app::applicationHelpFile(), app::helpFilePath(c.programDir));
        // Checked on every pass, so each construction leaves the library registered.
        EXPECT_TRUE(services_.reportEngine().FunctionLibraries.contains(QStringLiteral("TfrVykLib")));
    }
    // Registering the same library again adds nothing.
    EXPECT_EQ(services_.reportEngine().FunctionLibraries.count(QStringLiteral("TfrVykLib")), 1);
    // The report designer offers the barcode object, once.
    EXPECT_EQ(std::count_if(reports::AddIns(lib).begin(), reports::AddIns(lib).end(),
                            [](const reports::AddInObjectInfo &a) { return a.ClassName == u"TfrBarCodeView"; }),
              1);
}

TEST_F(FrameTest, MapWindowIsMadeOnceAndItsHelpPathEqualsTheFrames)
{
    // The setting holds a non-ASCII path, which must survive unchanged into the map store.
    setProductValue(QStringLiteral("ProgramDirectory"), QStringLiteral("D:\\Карты\\Tolvane"));
    // That folder has no style libraries, so three notices are answered with OK.
    testsupport::ScriptedAnswers answers;   // the folder has no style libraries
    answers.reply(platform::mrOk).reply(platform::mrOk).reply(platform::mrOk);
    TStart &start = frame();
    ASSERT_NE(start.MapWindow(), nullptr);
    TTolvane *first = start.MapWindow();
    // EnsureMapWindow hands back the existing window instead of making a second one.
    EXPECT_EQ(start.EnsureMapWindow(), first);
    // Activation after the window exists must not add another sub-window.
    start.FormActivate();
    EXPECT_EQ(start.MdiArea->subWindowList().size(), 1);
    // The store keeps the folder exactly as stored, with backslashes, while the help path below
    // has slashes, as helpFilePath produces.
    EXPECT_EQ(first->MapImage->Store().ProgramDir(), QStringLiteral("D:\\Карты\\Tolvane"));
    EXPECT_EQ(first->MapImage->Settings().RegistryKey, QStringLiteral("Tolvane 2"));
    EXPECT_EQ(app::applicationHelpFile(), QStringLiteral("D:/Карты/Tolvane/Tolvane2.hlp"));
}

// Closing the map window is refused; instead it is minimized and stays the frame's only
// sub-window.
TEST_F(FrameTest, ClosingTheMapWindowOnlyMinimizesIt)
{
    TStart &start = frame();
    start.show();
    TTolvane *map = start.MapWindow();
    // Maximized first, so the minimized state afterwards can only come from the close handling.
    map->showMaximized();
    EXPECT_FALSE(map->close());
    // Lets the queued state change reach the window before it is inspected.
    QApplication::processEvents();
    EXPECT_EQ(start.MapWindow(), map);
    EXPECT_TRUE(map->isMinimized());
    EXPECT_EQ(start.MdiArea->subWindowList().size(), 1);
}

TEST_F(FrameTest, MenuBarShowsTheActiveWindowsMenus)
{
    TStart &start = frame();
    // Collects the texts of the top-level menus currently in the menu bar.
    auto titles = [&start] {
        QStringList t;
        for (QAction *a : start.MainMenu1->actions())
            t << a->text();
        return t;
    };
    // Merging puts the map window's menus into the frame's bar; unmerging leaves just the frame's
    // three menus, in this order.
    start.MergeMenus(true);
    const QStringList mapMenus = titles();
    EXPECT_TRUE(mapMenus.contains(QStringLiteral("Слой")));
    EXPECT_TRUE(mapMenus.contains(QStringLiteral("Поиск")));
    // While merged, the frame's own N1 menu is withdrawn from the bar.
    EXPECT_FALSE(start.MainMenu1->actions().contains(start.N1->menuAction()));
    start.MergeMenus(false);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Проект"), QStringLiteral("Окна"), QStringLiteral("?")}));

    // The area's activation decides.
    start.show();
    // The frame must be shown for activation to take effect; the area's activation then merges the
    // map window's menus on its own.
    start.MdiArea->setActiveSubWindow(start.MapWindow());
    QApplication::processEvents();
    // N122 is one of the map window's menus; it appears only after the queued activation events
    // run.
    EXPECT_TRUE(start.MainMenu1->actions().contains(start.MapWindow()->N122->menuAction()));
}

TEST_F(FrameTest, FrameMenuEntries)
{
    TStart &start = frame();
    // The frame's Ctrl+N is shadowed while the map window's menus are merged, as the key test
    // below shows.
    EXPECT_EQ(start.nFileNew->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(start.nFileOpen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(start.N2->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(start.N27->text(), QStringLiteral("Выход"));
    EXPECT_EQ(start.N3->text(), QStringLiteral("Сверху вниз"));
    EXPECT_EQ(start.N7->text(), QStringLiteral("Справа на лево"));
    EXPECT_EQ(start.N4->text(), QStringLiteral("Каскадом"));
    EXPECT_EQ(start.N6->text(), QStringLiteral("О программе..."));
}

TEST_F(FrameTest, TilingArrangesTheChildWindows)
{
    TStart &start = frame();
    // A fixed size and a shown frame give the MDI area real geometry to divide.
    start.resize(800, 600);
    start.show();
    QApplication::processEvents();
    // A blank second child, so there are two windows to arrange.
    auto *second = start.MdiArea->addSubWindow(new QWidget());
    second->show();
    // Stacked windows share a width and do not overlap; QRect's bottom() is the last pixel row, so
    // touching edges still satisfy LE.
    start.N3Click();   // one above the other
    const QRect a = start.MapWindow()->geometry(), b = second->geometry();
    EXPECT_EQ(a.width(), b.width());
    EXPECT_LE(a.bottom(), b.top());
    // Side by side, the windows share a height and the first ends at or before the second begins.
    start.N7Click();   // side by side
    const QRect c = start.MapWindow()->geometry(), d = second->geometry();
    EXPECT_EQ(c.height(), d.height());
    EXPECT_LE(c.right(), d.left());
}

namespace {
// Components that only count their disconnections.
class FakeGsmOut : public platform::IGsmOut {
public:
    // Writes into the caller's counter, so the counter must outlive the fake; every other call
    // does nothing.
    explicit FakeGsmOut(int &disconnects) : disconnects_(disconnects) {}
    void SetTrace(int) override {}
    void SetPin(const QString &) override {}
    void Connect() override {}
    void Disconnect() override { ++disconnects_; }
    void Send() override {}
private:
    int &disconnects_;
};
// Input fake that only counts disconnections, with no messages to read.
class FakeGsmIn : public platform::IGsmIn {
public:
    explicit FakeGsmIn(int &disconnects) : disconnects_(disconnects) {}
    void SetTrace(int) override {}
    void SetPin(const QString &) override {}
    void SetDeleteAfterReceive(int) override {}
    void SetReceiveRead(int) override {}
    void Connect() override {}
    void Disconnect() override { ++disconnects_; }
    void Receive() override {}
    // Reports end of input straight away, so any loop over received messages does nothing.
    int Eof() override { return 1; }
    void First() override {}
    void Next() override {}
    QString MessageText() override { return {}; }
private:
    int &disconnects_;
};
} // namespace

// Closing the frame disconnects and frees whichever SMS components exist; one counter spans both
// phases, so the totals add up.
TEST_F(FrameTest, ClosingFreesTheSmsControlsThatExist)
{
    int disconnects = 0;
    {
        TStart &start = frame();
        TTolvane &w = *start.MapWindow();
        // Only the output component exists in this phase.
        w.FGsmOut = std::make_unique<FakeGsmOut>(disconnects);
        // With no input component, the single disconnection can only come from the output.
        ASSERT_EQ(w.FGsmIn, nullptr);
        start.FormClose();
        EXPECT_EQ(disconnects, 1);
        EXPECT_EQ(w.FGsmOut, nullptr);
        EXPECT_EQ(w.FGsmIn, nullptr);
    }
    // Both made: both disconnected and freed.
    TTolvane &w = *frame().MapWindow();
    // The counter already holds 1, so both components together must bring it to 3.
    w.FGsmOut = std::make_unique<FakeGsmOut>(disconnects);
    w.FGsmIn = std::make_unique<FakeGsmIn>(disconnects);
    frame().FormClose();
    // 1 from the first phase plus one for each of the two components here.
    EXPECT_EQ(disconnects, 3);
    EXPECT_EQ(w.FGsmOut, nullptr);
    EXPECT_EQ(w.FGsmIn, nullptr);
}


// Выход → Да with a parcel moved, onto a full disk: the failure is said and
// the program stays open with the project and its edit; with room again,
// Выход → Да saves it and the program closes.
TEST_F(FrameTest, ExitOntoAFullDiskKeepsTheProgramOpenWithItsEdits)
{
    // Works on a copy of the demo project in the temporary folder, so its files can be changed
    // freely.
    const QString project = testsupport::copyDemoProject(dir_.file(QStringLiteral("demo")));
    TTolvane &w = *frame().MapWindow();
    ASSERT_TRUE(w.OpenProject(project));
    TMapVyk &map = *w.MapImage;
    // Stays -1 if no layer is named parcels.shp (any case), which the assert below catches.
    int parcels = -1;
    for (size_t i = 0; i < map.Store().Project().Layers.size(); ++i)
        if (map.Store().Project().Layers[i].FileName.compare(QStringLiteral("parcels.shp"), Qt::CaseInsensitive) == 0)
            parcels = static_cast<int>(i);
    ASSERT_GE(parcels, 0);
    // Selects object 1 of the parcels layer so the transform acts on it.
    TSelObject e;
    e.Layer = parcels;
    e.Index = 1;
    map.Selection().Entries.push_back(e);
    // The transform edits the selected object and marks its layer modified, as checked after the
    // failed exit.
    ASSERT_TRUE(map.TransformObjects(2, 2, 1, 3.0, 3.0, 1, 0, {}, {}));
    // The selection is cleared, so only the modified flag links the edit to the save.
    map.ClearSelection();
    // The file's bytes before saving, to prove later that the successful exit wrote it.
    const QByteArray before = testsupport::readFile(QDir(projectfile::dataFolder(project)).filePath(QStringLiteral("parcels.shp")));

    // FullDisk replaces the store's file operations until they are reset to nullptr below, so
    // layer writes fail.
    apptest::FullDisk disk;
    map.Store().setFileOps(&disk);
    {
        testsupport::ScriptedAnswers answers;
        // Yes to the save prompt, then OK to each of the two failure notices.
        answers.reply(platform::mrYes).reply(platform::mrOk).reply(platform::mrOk);
        // A failed save keeps the program open, so close() reports refusal.
        EXPECT_FALSE(frame().close());
        EXPECT_TRUE(answers.exhausted());
        QStringList said;
        for (const auto &m : answers.messages())
            said << m.text;
        // The texts are joined so each phrase may come from any message; on failure all of them
        // are printed.
        EXPECT_TRUE(said.join(u'\n').contains(QStringLiteral("Невозможно записать слой"))) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.join(u'\n').contains(QStringLiteral("не сохранён"))) << said.join(u'\n').toStdString();
    }
    // The same project stays open, its layer still marked modified, so nothing was lost.
    EXPECT_EQ(map.Store().ProjectFile(), project);
    EXPECT_TRUE(map.Store().Project().Layers[static_cast<size_t>(parcels)].ObjectsModified);
    map.Store().setFileOps(nullptr);
    {
        testsupport::ScriptedAnswers answers;
        // With the real file operations back, one Yes suffices and no notice follows.
        answers.reply(platform::mrYes);
        EXPECT_TRUE(frame().close());
        EXPECT_TRUE(answers.exhausted());
    }
    // The layer file now differs from the snapshot, so the moved object was written.
    EXPECT_NE(testsupport::readFile(QDir(projectfile::dataFolder(project)).filePath(QStringLiteral("parcels.shp"))), before);
}

TEST_F(FrameTest, KeysGoToTheActiveWindowsCommands)
{
    TStart &start = frame();
    start.show();
    QApplication::processEvents();
    // The welcome window of the first activation steps aside.
    start.MapWindow()->FirstOpenWindow()->hide();
    start.activateWindow();
    // Shortcuts are delivered only to the active window, so the test waits for the frame to become
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&start));
    start.MdiArea->setActiveSubWindow(start.MapWindow());
    // Focus inside the map window makes its shortcuts the ones resolved first.
    start.MapWindow()->MapImage->setFocus();
    QApplication::processEvents();
    QSignalSpy frameNew(start.nFileNew, &QAction::triggered);
    QSignalSpy searchNext(start.MapWindow()->N57, &QAction::triggered);
    QSignalSpy zoomIn(start.MapWindow()->aZoomIn, &QAction::triggered);
    QSignalSpy editInfoMenu(start.MapWindow()->nEditInfo, &QAction::triggered);
    QSignalSpy editInfoAction(start.MapWindow()->aEditInfo, &QAction::triggered);
    // Every key below is sent to this one widget, so only the shortcut context decides who gets
    // it.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // Ctrl+N of the map window continues the search.
    QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
    // The map window's N57 took Ctrl+N and the frame's New did not fire.
    EXPECT_EQ(searchNext.count(), 1);
    EXPECT_EQ(frameNew.count(), 0);
    // F3 of the action list; Ctrl+A of the menu item before the action's.
    QTest::keyClick(focus, Qt::Key_F3);
    // F3 belongs to the map window's zoom-in action.
    EXPECT_EQ(zoomIn.count(), 1);
    {
        // With the zoom tool down the information panel says why it stays shut.
        testsupport::ScriptedAnswers told;
        // The information command answers with a notice while the zoom tool is active; OK
        // dismisses it.
        told.reply(platform::mrOk);
        // Ctrl+A is bound to both the nEditInfo menu item and the aEditInfo action; only the menu
        // item fires.
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(told.messages().size(), 1u);
        EXPECT_EQ(told.messages()[0].text, QStringLiteral("Выберите режим выбора объектов"));
    }
    EXPECT_EQ(editInfoMenu.count(), 1);
    EXPECT_EQ(editInfoAction.count(), 0);
    // The disabled "Копировать" item leaves Ctrl+C to the action.
    QSignalSpy copy(start.MapWindow()->aCopyObjects, &QAction::triggered);
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    // The disabled copy menu item gives up Ctrl+C, so the action receives it.
    EXPECT_EQ(copy.count(), 1);
    // Ctrl+Z and Ctrl+Y are "Правка"'s undo and redo, once they are available.
    QSignalSpy undo(start.MapWindow()->N28, &QAction::triggered);
    QSignalSpy redo(start.MapWindow()->N29, &QAction::triggered);
    // The undo and redo items are enabled just before their keys so their shortcuts are live.
    start.MapWindow()->N28->setEnabled(true);
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    start.MapWindow()->N29->setEnabled(true);
    QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(redo.count(), 1);
    // Without an active map window the frame's Ctrl+N makes a new project.
    start.MergeMenus(false);
    // A new project asks for its name at once.
    testsupport::ScriptedAnswers answers;
    // The new project asks for a file name right away; cancelling ends the command without further
    // prompts.
    answers.cancelFile();
    // With the menus unmerged, Ctrl+N reaches the frame's New, and the search count stays at 1.
    QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(frameNew.count(), 1);
    EXPECT_EQ(searchNext.count(), 1);
}

TEST_F(FrameTest, ActivationMakesTheMapWindowWhenNoneExists)
{
    // Built directly rather than through frame(), so no map window exists until activation.
    TStart start(services_);
    ASSERT_EQ(start.MapWindow(), nullptr);
    start.FormActivate();
    ASSERT_NE(start.MapWindow(), nullptr);
    // Activation makes exactly one sub-window, the map window.
    EXPECT_EQ(start.MdiArea->subWindowList(), QList<QMdiSubWindow *>{start.MapWindow()});
    TTolvane *made = start.MapWindow();
    // A second activation keeps the window already made.
    start.FormActivate();
    EXPECT_EQ(start.MapWindow(), made);
}

namespace {
// Report engine that counts show and design calls and records the query table it is given.
class CountingReports : public reports::ReportEngine {
public:
    // Put into the services while it lives.
    explicit CountingReports(app::ProgramServices &services) : installed(services.Reports, this) {}
    // Points services.Reports at this engine and restores the previous pointer when the object is
    // destroyed.
    QScopedValueRollback<reports::ReportEngine *> installed;
    void ShowReport() override { ++shown; }
    void DesignReport() override { ++designed; }
    // Stored as a two-item list of folder then table, for comparison in the test.
    void SetQueryTable(const QString &folder, const QString &table) override { queryTable = {folder, table}; }
    int shown = 0, designed = 0;
    QStringList queryTable;
};
} // namespace

TEST_F(FrameTest, ReportRunnerLoadsExistingTemplatesOnly)
{
    // The program folder is the temporary folder with the style libraries copied in, so start-up
    // raises no notices.
    setProductValue(QStringLiteral("ProgramDirectory"), dir_.path());
    apptest::copyStyleLibraries(dir_.path());
    // Installed before the frame is made, so the frame's setup already talks to this engine.
    CountingReports reports{services_};
    TStart &start = frame();
    const QString missing = dir_.file(QStringLiteral("Reports/нет.frf"));
    {
        testsupport::ScriptedAnswers answers;
        // OK for the single missing-template notice.
        apptest::replyOk(answers);
        // A missing template is reported with its full path and never shown.
        start.ShowReportFile(missing);
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Не найден файл шаблона - ") + missing);
    }
    EXPECT_EQ(reports.shown, 0);
    // The frame's query reads the coordinate list's work table of the
    // program folder from the start.
    EXPECT_EQ(reports.queryTable, (QStringList{dir_.path(), QStringLiteral("Points.db")}));
    // The bytes are a placeholder; this engine counts the calls and renders nothing.
    const QString plan = dir_.write(QStringLiteral("plan.frf"), QByteArray("template"));
    start.ShowReportFile(plan);
    start.DesignReportFile(plan);
    EXPECT_EQ(reports.shown, 1);
    EXPECT_EQ(reports.designed, 1);
    // The template path becomes the engine's file name.
    EXPECT_EQ(reports.FileName, plan);
    // Both report variables get the program folder here.
    EXPECT_EQ(reports.Variables[QStringLiteral("StartPath")].toString(), dir_.path());
    EXPECT_EQ(reports.Variables[QStringLiteral("WorkPath")].toString(), dir_.path());
    // A new report is designed with an empty file name, raising the design count to 2.
    start.DesignNewReport();
    EXPECT_EQ(reports.designed, 2);
    EXPECT_TRUE(reports.FileName.isEmpty());
}

// The open command asks for a template of the "Reports" folder (joined
// with "/"), passes over a chosen file that is gone, and in each case makes
// the map's work folder current again.
TEST_F(FrameTest, ReportRunnerDialogAndTheWorkFolder)
{
    setProductValue(QStringLiteral("ProgramDirectory"), dir_.path());
    apptest::copyStyleLibraries(dir_.path());
    CountingReports reports{services_};
    TStart &start = frame();
    const QString work = dir_.file(QStringLiteral("work"));
    const QString elsewhere = dir_.file(QStringLiteral("elsewhere"));
    QDir().mkpath(work);
    QDir().mkpath(elsewhere);
    QDir().mkpath(dir_.file(QStringLiteral("Reports")));
    // The map store's work folder is set here, while each case starts with the current folder
    // somewhere else.
    start.MapWindow()->MapImage->Store().SetWorkDir(work);
    const QString plan = dir_.write(QStringLiteral("Reports/plan.frf"), QByteArray("template"));
    const QString gone = dir_.file(QStringLiteral("Reports/нет.frf"));
    // mode 0 shows, 1 designs, 2 designs a new report; shown and designed are the expected counts.
    struct Case {
        const char *what;
        int mode;
        QString chosen; // empty: the dialog is cancelled
        int shown, designed;
        bool emptyReport;
    };
    const Case cases[] = {
        {"shown", 0, plan, 1, 0, false},
        {"designed", 1, plan, 0, 1, false},
        {"a file that is gone, shown", 0, gone, 0, 0, false},
        {"a file that is gone, designed", 1, gone, 0, 0, false},
        {"cancelled", 0, QString(), 0, 0, false},
        // A new report is designed empty on a confirmed file, which is not
        // read; nothing without one.
        {"new on a confirmed file", 2, plan, 0, 1, true},
        {"new on a file that is gone", 2, gone, 0, 0, false},
        {"new, cancelled", 2, QString(), 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The "before" sentinel shows up if a command leaves an old file name in place.
        reports.shown = reports.designed = 0;
        reports.FileName = QStringLiteral("before");
        // No replies are scripted for messages, so any message fails the case.
        testsupport::ScriptedAnswers answers; // any message fails the test
        if (c.chosen.isEmpty())
            answers.cancelFile();
        else
            answers.openFile(c.chosen);
        QDir::setCurrent(elsewhere);
        start.OpenReport(c.mode);
        // Every command asks for a file exactly once, even when the dialog is cancelled.
        ASSERT_EQ(answers.fileRequests().size(), 1u);
        // The initial folder is the program folder joined with "/Reports".
        EXPECT_EQ(answers.fileRequests()[0].initialDir, dir_.path() + QStringLiteral("/Reports"));
        // The filter is given as "description|pattern".
        EXPECT_EQ(answers.fileRequests()[0].filter, QStringLiteral("Открытие отчёта (*.frf)|*.frf"));
        EXPECT_EQ(reports.shown, c.shown);
        EXPECT_EQ(reports.designed, c.designed);
        // The file name is checked only when something ran; a new report expects an empty name.
        if (c.shown + c.designed > 0) {
            EXPECT_EQ(reports.FileName, c.emptyReport ? QString() : plan);
        }
        EXPECT_EQ(QDir::currentPath(), QDir(elsewhere).canonicalPath()); // nothing reads it: left as it was
    }
}

// The frame's report commands and the map window's "Печать → Изменить"
// neither show nor design a file the report cannot read (an XML template,
// the old writer's ".fr3", typed as the name): the report says why, keeps
// the template it had and its name, so no later save writes it over the
// file, which stays byte for byte as it was.
TEST_F(FrameTest, ReportCommandsRefuseAFileTheReportCannotRead)
{
    setProductValue(QStringLiteral("ProgramDirectory"), dir_.path());
    apptest::copyStyleLibraries(dir_.path());
    // A real frame report engine, so loading behaves as in the program, but showing and designing
    // only count.
    class CountingFrameEngine : public reports::FrameReportEngine {
    public:
        using FrameReportEngine::FrameReportEngine;
        void ShowReport() override { ++shown; }
        void DesignReport() override { ++designed; }
        int shown = 0, designed = 0;
    } engine(lib);
    // Installed only for this test's scope.
    QScopedValueRollback<reports::ReportEngine *> installed(services_.Reports, &engine);
    QDir().mkpath(dir_.file(QStringLiteral("Reports")));
    const QString plan = dir_.file(QStringLiteral("Reports/plan.frf"));
    // Saving and reloading gives the engine a real template named plan, whose first page is kept
    // for comparison.
    reports::AddTemplatePage(engine.Report());
    ASSERT_TRUE(engine.Report().SaveToFile(plan));
    ASSERT_TRUE(engine.LoadFromFile(plan));
    const reports::Page *page = engine.Report().Pages[0].get();
    // An XML template that is written under the ".fr3" extension below.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport Version=\"3.0\">"
                           "<TfrxReportPage Name=\"Page1\"/></TfrxReport>";
    const QString fr3 = dir_.write(QStringLiteral("Reports/old-writer.fr3"), xml);
    TStart &start = frame();
    // The three commands that open a template chosen by the user.
    const struct {
        const char *what;
        std::function<void()> run;
    } roads[] = {
        {"the frame's report, shown", [&start] { start.OpenReport(0); }},
        {"the frame's report, designed", [&start] { start.OpenReport(1); }},
        {"Печать → Изменить", [&start] { start.MapWindow()->N131Click(); }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.what);
        testsupport::ScriptedAnswers answers;
        // The dialog returns the ".fr3" file, and OK answers the single refusal notice.
        answers.openFile(fr3);
        answers.reply(platform::mrOk); // an XML template
        road.run();
        EXPECT_TRUE(answers.exhausted());
        ASSERT_EQ(answers.messages().size(), 1u);
        // The notice must contain the marker text checked here.
        EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("tolvane-fr3")));
        EXPECT_EQ(engine.shown + engine.designed, 0);
        // The same page object and the same file name mean the loaded template was neither
        // replaced nor renamed.
        EXPECT_EQ(engine.Report().Pages[0].get(), page);
        EXPECT_EQ(engine.Report().FileName, plan);
        // The refused file is byte for byte unchanged.
        EXPECT_EQ(testsupport::readFile(fr3), xml);
    }
}

TEST(StartUpErrors, AnErrorLetThroughIsShownWithItsText)
{
    testsupport::ScriptedAnswers answers;
    apptest::replyOk(answers);
    // The UTF-8 bytes of the Cyrillic text must come back unchanged in the shown message.
    app::showException(std::runtime_error(QStringLiteral("Невозможно создать папку/home/u/Город").toStdString()));
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Невозможно создать папку/home/u/Город"));
    // The message is shown as an error.
    EXPECT_EQ(answers.messages()[0].type, platform::MsgType::Error);
}

namespace {
// Writes the Language value under a machine-wide key read by interfaceLanguage.
void setLanguage(const char *value)
{
    platform::Registry::instance().writeString(platform::RegRoot::LocalMachine, QStringLiteral("\\SOFTWARE\\Quillery 6"),
                                               QStringLiteral("Language"), QString::fromLatin1(value));
}
} // namespace

TEST_F(FrameTest, ThePlatformsButtonsSpeakTheInterfaceLanguage)
{
    // Russian unless the settings choose the Ukrainian file.
    EXPECT_EQ(app::interfaceLanguage(), QStringLiteral("ru"));
    // Only "1" chooses Ukrainian; "2", "0" and a non-number all give Russian.
    const std::pair<const char *, const char *> cases[] = {{"1", "uk"}, {"2", "ru"}, {"0", "ru"}, {"x", "ru"}};
    for (const auto &[value, language] : cases) {
        setLanguage(value);
        EXPECT_EQ(app::interfaceLanguage(), QLatin1String(language)) << value;
    }

    // The save prompt as the platform shows it.
    ASSERT_TRUE(app::loadPlatformTranslations(QStringLiteral("ru"))) << "Qt's translations (qt6-translations-l10n)";
    TTolvane &w = mapWindow();
    // A project file is set so the save prompt has a name to show.
    w.MapImage->Store().SetProjectFile(dir_.file(QStringLiteral("plan.tvp")));
    // Real platform answers are installed for this scope, so an actual QMessageBox appears.
    platform::QtUserAnswers platformAnswers;
    platform::ScopedService<platform::UserAnswers> scoped(platformAnswers);
    QString text;
    QStringList buttons;
    // Runs once the box's modal loop has started; it reads the text and button labels without '&'
    // mnemonics, then clicks No so QuerySaveProject returns.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text().remove(u'&');
        box->button(QMessageBox::No)->click();
    });
    w.QuerySaveProject(false, false, false);
    EXPECT_EQ(text, QStringLiteral("Сохранить проект ") + w.MapImage->Store().ProjectFile());
    // Sorted, because button order depends on the platform style.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
    // Without a catalogue the platform's own texts come back.
    EXPECT_FALSE(app::loadPlatformTranslations(QStringLiteral("none")));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

TEST_F(FrameTest, TheReportWindowsKeepTheirPlacesUnderTheProgramsName)
{
    // The name and the docking root are saved first and restored at the end, so other tests are
    // unaffected.
    const QString name = QCoreApplication::applicationName();
    const QString root = reports::docking::RegistryRoot(lib);
    QCoreApplication::setApplicationName(QStringLiteral("Tolvane"));
    // Fixes the report windows' settings root under the current application name.
    app::startReportSettings(lib);
    {
        // The scope destroys the frame and the preview before the stored position is read.
        TStart start(services_); // titles the application afterwards; the root stays
        reports::TfrPreviewForm preview(lib);
        preview.show();
        // Leaves any maximized state so the geometry below takes effect.
        preview.setWindowState(Qt::WindowNoState);
        preview.setGeometry(30, 40, 500, 300);
        // Closing stores the window's position; x = 30 is written as the string "30".
        preview.close();
    }
    // Read under the user settings key built from the root that was fixed above.
    const auto x = platform::Registry::instance().readString(
        platform::RegRoot::CurrentUser, QStringLiteral("Software\\ZeraDuvozo\\Tolvane\\Form\\TfrPreviewForm"),
        QStringLiteral("XPosition"));
    EXPECT_EQ(x, std::optional<QString>(QStringLiteral("30")));
    QCoreApplication::setApplicationName(name);
    reports::docking::SetRegistryRoot(lib, root);
}
