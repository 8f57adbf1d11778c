// The program as a user starts it: the frame and its map window on the
// settings of a user whose last project is the demo map, the layer list and
// the status bar after the first activation, the view commands, the welcome
// window's buttons, resizing, the drop-down layers panel, and closing with
// the save prompt.

#include "AppTestSupport.h"

#include "app/FFirstOpen.h"
#include "mapdata/FileOps.h"
#include "platform/ui/FormClass.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using apptest::setProductValue;
using testsupport::copyDemoProject;

namespace {

QStringList rowCaptions(const QTreeWidget *list)
{
    QStringList captions;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        captions << list->topLevelItem(i)->text(0);
    return captions;
}

// Snapshot copies ("parcels.shp.001" ...) in a folder.
QStringList snapshots(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.0??")}, QDir::Files);
}

} // namespace

class StartUpOnProjectTest : public apptest::WindowTest {
protected:
    // The frame shown and active, with its map window the active child.
    TStart &startFrame()
    {
        TStart &start = frame();
        start.resize(1024, 768);
        start.show();
        start.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&start));
        start.MdiArea->setActiveSubWindow(frame().MapWindow());
        QApplication::processEvents();
        return start;
    }
    // The frame started so on a copy of the demo project, the last project of
    // the settings.
    TStart &startOnTheDemo()
    {
        setProductValue(QStringLiteral("LastOpenTvpFile"), copyDemoProject(dir_.path()));
        return startFrame();
    }
    // Closes the project of the map window, not saving it.
    void closeWithoutSaving()
    {
        testsupport::ScriptedAnswers answers;
        answers.reply(platform::mrNo);
        frame().MapWindow()->QuerySaveProject(false, false, false);
    }
};

TEST_F(StartUpOnProjectTest, TheLastProjectOpensAndClosesWithItsFilesRestored)
{
    const QString project = copyDemoProject(dir_.path());
    setProductValue(QStringLiteral("LastOpenTvpFile"), project);
    TStart &start = startFrame();
    TTolvane &w = *frame().MapWindow();
    ASSERT_TRUE(w.FirstActivationDone());
    EXPECT_FALSE(frame().MapWindow()->FirstOpenWindow()->isVisible());

    // The layers in the order of the project, with the active one shown.
    TMapVyk &map = *w.MapImage;
    EXPECT_EQ(map.Store().ProjectFile(), project);
    ASSERT_EQ(map.Store().Project().Layers.size(), 6u);
    EXPECT_EQ(w.ListLayers->topLevelItemCount(), 6);
    QStringList names;
    for (const TMapLayer &l : map.Store().Project().Layers)
        names << l.Name;
    EXPECT_EQ(rowCaptions(w.ListLayers), names);
    ASSERT_EQ(w.LVLayer->topLevelItemCount(), 1);
    EXPECT_EQ(w.LVLayer->topLevelItem(0)->text(0), map.Store().Project().Layers[size_t(map.Store().Project().ActiveLayer)].Name);
    EXPECT_EQ(w.windowTitle(), project);
    // The view of the project and its scale in the status bar.
    EXPECT_DOUBLE_EQ(TMapVyk::ScaleToDenominator(map.View().Scale), 2000);
    EXPECT_EQ(platform::statusPanels(w.MapStatusBar)[0]->text(), QStringLiteral("M 1:2000"));
    EXPECT_EQ(w.EditScale->text(), QStringLiteral("2000"));
    EXPECT_NE(platform::statusPanels(w.MapStatusBar)[1]->text(), QStringLiteral("Zoom: 0x0 m"));
    EXPECT_GT(map.View().PictureWidth, 0);
    // The snapshots of the open layers.
    EXPECT_FALSE(snapshots(dir_.file(QStringLiteral("demo"))).isEmpty());

    // The view commands act on the view.
    w.aZoomOut->trigger();   // enlarge
    EXPECT_DOUBLE_EQ(TMapVyk::ScaleToDenominator(map.View().Scale), 1000);
    EXPECT_EQ(platform::statusPanels(w.MapStatusBar)[0]->text(), QStringLiteral("M 1:1000"));
    w.aZoomIn->trigger();    // reduce
    w.aZoomIn->trigger();
    EXPECT_DOUBLE_EQ(TMapVyk::ScaleToDenominator(map.View().Scale), 4000);
    w.tbPriorZoom->click();
    EXPECT_DOUBLE_EQ(TMapVyk::ScaleToDenominator(map.View().Scale), 2000);
    w.TbViewLayers->click();
    EXPECT_GT(map.View().CenterX, 1299000);
    EXPECT_LT(map.View().CenterX, 1301000);

    // Closing the frame asks; No puts every layer file back as it was opened,
    // byte for byte (here after bytes were appended, as a new object is).
    const QString parcelsPath = dir_.file(QStringLiteral("demo/parcels.shp"));
    const QByteArray parcels = dir_.read(QStringLiteral("demo/parcels.shp"));
    ASSERT_FALSE(parcels.isEmpty());
    // Appended by the program's own writer, as a new object is.
    ASSERT_TRUE(mapdata::defaultFileOps().writeAt(parcelsPath, parcels.size(), QByteArray(56, '\x01')));
    {
        testsupport::ScriptedAnswers answers;
        answers.reply(platform::mrNo);
        start.close();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Сохранить проект ") + project);
    }
    EXPECT_TRUE(snapshots(dir_.file(QStringLiteral("demo"))).isEmpty());
    EXPECT_EQ(dir_.read(QStringLiteral("demo/parcels.shp")), parcels);
}

TEST_F(StartUpOnProjectTest, ALastProjectThatIsNoProjectIsReportedAndNamedNowhere)
{
    const QString noise = dir_.file(QStringLiteral("noise.tvp"));
    QByteArray bytes("\x01\x9f");
    bytes += '\0';
    bytes += "garbage\r\nLayersCount=0\r\n";
    dir_.write(QStringLiteral("noise.tvp"), bytes);
    setProductValue(QStringLiteral("LastOpenTvpFile"), noise);
    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrOk);
    startFrame();
    ASSERT_TRUE(frame().MapWindow()->FirstActivationDone());
    // Said once the map is painted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.messages().empty(); }, 10000));
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Файл ") + noise + QStringLiteral(" не является проектом Tolvane !"));
    EXPECT_TRUE(frame().MapWindow()->MapImage->Store().ProjectFile().isEmpty());
    EXPECT_TRUE(frame().MapWindow()->MapImage->Store().Project().Layers.empty());
    EXPECT_FALSE(QFileInfo::exists(dir_.file(QStringLiteral("noise"))));
}

namespace {

// Whether a picture of the map control shows a drawn map: the demo map
// colours most of it, an empty map is white.
bool showsAMap(const QImage &pixels)
{
    qint64 coloured = 0;
    for (int y = 0; y < pixels.height(); y += 4)
        for (int x = 0; x < pixels.width(); x += 4)
            coloured += (pixels.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return coloured * 16 * 10 > qint64(pixels.width()) * pixels.height();
}

// Counts the paintings of the map control, and those that put a drawn map
// on the screen.
class Paintings : public QObject {
public:
    explicit Paintings(TMapVyk *map) : map_(map) { map->installEventFilter(this); }
    int count = 0, drawn = 0;
    void reset() { count = drawn = 0; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            drawn += showsAMap(map_->PictureBitmap().pixels());
        }
        return false;
    }

private:
    TMapVyk *map_;
};

// Scripted answers that note, with each message, how often a drawn map had
// been painted by then.
class AnswersAfterPaintings : public testsupport::ScriptedAnswers {
public:
    explicit AnswersAfterPaintings(const Paintings &paintings) : paintings_(paintings) {}
    std::vector<int> drawnBefore;

    int messageBox(const QString &text, platform::MsgType type, unsigned buttons, const QString &caption) override
    {
        drawnBefore.push_back(paintings_.drawn);
        return ScriptedAnswers::messageBox(text, type, buttons, caption);
    }
    QStringList texts() const
    {
        QStringList out;
        for (const testsupport::AskedMessage &m : messages())
            out << m.text;
        return out;
    }

private:
    const Paintings &paintings_;
};

// A copy of the demo project with the roads' index missing and a scanned
// sheet cut in half (map4's damaged start-up cases in one), and the two
// messages its opening gives.
struct DamagedDemo {
    QString project;
    QStringList told;
};
DamagedDemo damagedDemo(testsupport::TempFolder &dir)
{
    DamagedDemo d;
    d.project = copyDemoProject(dir.path());
    EXPECT_TRUE(QFile::remove(dir.file(QStringLiteral("demo/roads.shx"))));
    const QByteArray sheet = dir.read(QStringLiteral("demo/5310-2.png"));
    EXPECT_FALSE(sheet.isEmpty());
    dir.write(QStringLiteral("demo/5310-2.png"), sheet.left(sheet.size() / 2));
    d.told = QStringList{QStringLiteral("Ошибка открытия слоя roads.shp: нет файла индекса ") +
                             dir.file(QStringLiteral("demo/roads.shx")) + QStringLiteral(" !"),
                         QStringLiteral("Файл ") + dir.file(QStringLiteral("demo/5310-2.png")) +
                             QStringLiteral(":\nОшибка чтения файла.")};
    return d;
}

} // namespace

// A damaged project (the roads' index missing, a scanned sheet cut in half)
// says each fault once, whichever way it is opened, and only once the map
// is drawn and painted. At start-up the messages were shown before the
// frame and the map were painted (a box that came up unpainted on a display
// without a window manager, over an undrawn map); the file menu, its tool
// button and the welcome window's "Открыть проект" showed them over the map
// not drawn yet, as they came from the reading. Each way reads the project
// anew, which tells the sheet's fault again.
TEST_F(StartUpOnProjectTest, ADamagedProjectIsToldAfterItIsDrawnWhicheverWayItIsOpened)
{
    const DamagedDemo demo = damagedDemo(dir_);
    TTolvane &w = *frame().MapWindow();
    Paintings paintings(w.MapImage);
    // Each way with whether it asks for the file first.
    const struct {
        const char *way;
        bool asksFile;
        std::function<void()> open;
    } ways[] = {
        {"start-up with the last project", false,
         [&] {
             setProductValue(QStringLiteral("LastOpenTvpFile"), demo.project);
             startFrame();
         }},
        {"Проект - Открыть...", true, [&] { w.nFileOpen->trigger(); }},
        {"the project tool button", true, [&] { w.tbOpenProject->click(); }},
        {"the frame's Открыть...", true, [&] { frame().nFileOpen->trigger(); }},
        {"the welcome window's Открыть проект", true,
         [&] {
             w.FirstOpenWindow()->show();
             w.FirstOpenWindow()->SpeedButton3->click();
         }},
        {"the welcome window's last project", false,
         [&] {
             w.FirstOpenWindow()->show();
             w.FirstOpenWindow()->SpeedButton2->click();
         }},
    };
    bool first = true;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        if (!first) {
            // From an empty map, painted white.
            closeWithoutSaving();
            w.ClearProject();
            w.RedrawMap();
            ASSERT_TRUE(QTest::qWaitFor([&] { return paintings.count > paintings.drawn; }, 5000));
        }
        first = false;
        paintings.reset();
        AnswersAfterPaintings answers(paintings);
        if (way.asksFile)
            answers.openFile(demo.project);
        answers.reply(platform::mrOk).reply(platform::mrOk);
        way.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.messages().size() >= 2; }, 10000));
        QApplication::processEvents();
        EXPECT_EQ(answers.texts(), demo.told);
        EXPECT_TRUE(answers.exhausted());
        // Every message came after a drawn map was on the screen.
        ASSERT_EQ(answers.drawnBefore.size(), 2u);
        for (const int drawn : answers.drawnBefore)
            EXPECT_GT(drawn, 0);
        // The project is open with its other layers; drawn again, it says
        // nothing more.
        EXPECT_EQ(w.MapImage->Store().ProjectFile(), demo.project);
        EXPECT_EQ(w.ListLayers->topLevelItemCount(), 6);
        EXPECT_FALSE(w.FirstOpenWindow()->isVisible());
        w.RedrawMap();
        QApplication::processEvents();
        EXPECT_EQ(answers.messages().size(), 2u);
    }
    closeWithoutSaving();
}

// What a drawing finds after the opening's own drawing is shown too, however
// late it comes. The project's view lies away from its layers, so that its
// first drawing reads no sheet; showing every layer then reads the sheet cut
// in half: before the opening's messages were released (the map drawn but
// not painted yet), its message joins them; after they were released, it
// is shown at once. And a map window that is not on the screen waits for no
// painting: minimized, its messages are shown at once and later commands'
// messages still come.
TEST_F(StartUpOnProjectTest, MessagesOfLaterDrawingsAreShownWithTheHeldOnesOrAtOnce)
{
    const DamagedDemo demo = damagedDemo(dir_);
    QByteArray tvp = testsupport::readFile(demo.project);
    ASSERT_TRUE(tvp.contains("\r\nX=1300000\r\n"));
    tvp.replace("\r\nX=1300000\r\n", "\r\nX=1310000\r\n");
    dir_.write(QStringLiteral("demo.tvp"), tvp);
    TTolvane &w = *frame().MapWindow();
    Paintings paintings(w.MapImage);
    const QString roads = demo.told[0], sheet = demo.told[1];
    {
        // Started on it: the roads at the release; the sheet when the user
        // shows every layer.
        setProductValue(QStringLiteral("LastOpenTvpFile"), demo.project);
        AnswersAfterPaintings answers(paintings);
        answers.reply(platform::mrOk).reply(platform::mrOk);
        startFrame();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.messages().empty(); }, 10000));
        QApplication::processEvents();
        EXPECT_EQ(answers.texts(), QStringList{roads});
        ASSERT_FALSE(w.MapMessagesHeld());
        w.TbViewLayers->click();
        EXPECT_EQ(answers.texts(), (QStringList{roads, sheet}));
        EXPECT_TRUE(answers.exhausted());
    }
    closeWithoutSaving();
    w.ClearProject();
    w.RedrawMap();
    QApplication::processEvents();
    {
        // Opened from the menu, every layer shown before the map was painted:
        // both messages after the painting.
        paintings.reset();
        AnswersAfterPaintings answers(paintings);
        answers.openFile(demo.project).reply(platform::mrOk).reply(platform::mrOk);
        w.nFileOpen->trigger();
        ASSERT_TRUE(w.MapMessagesHeld());
        w.TbViewLayers->click();
        EXPECT_TRUE(answers.messages().empty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.messages().size() >= 2; }, 10000));
        EXPECT_EQ(answers.texts(), (QStringList{roads, sheet}));
        for (const int drawn : answers.drawnBefore)
            EXPECT_GT(drawn, 0);
        EXPECT_TRUE(answers.exhausted());
    }
    closeWithoutSaving();
    w.ClearProject();
    {
        // Minimized: told at once, nothing held afterwards.
        w.showMinimized();
        QApplication::processEvents();
        testsupport::ScriptedAnswers answers;
        answers.openFile(demo.project).reply(platform::mrOk);
        w.nFileOpen->trigger();
        EXPECT_EQ(answers.messages().size(), 1u);
        EXPECT_FALSE(w.MapMessagesHeld());
        answers.reply(platform::mrOk);
        w.TbViewLayers->click();
        EXPECT_EQ(answers.messages().size(), 2u);
        EXPECT_TRUE(answers.exhausted());
    }
    closeWithoutSaving();
}

// The map window fills the frame and its menu stands in the frame's, and
// closing it only minimizes it: its own "Выход" ends the program, asking
// about the project as closing the frame does (No restores the layers).
TEST_F(StartUpOnProjectTest, ExitOfTheMapWindowClosesTheFrameAskingToSave)
{
    const QString project = copyDemoProject(dir_.path());
    const QByteArray parcels = dir_.read(QStringLiteral("demo/parcels.shp"));
    setProductValue(QStringLiteral("LastOpenTvpFile"), project);
    TStart &start = startFrame();
    TTolvane &w = *frame().MapWindow();
    ASSERT_EQ(w.MapImage->Store().ProjectFile(), project);
    // Reachable: in the "Проект" menu the frame's menu bar shows.
    ASSERT_TRUE(start.MainMenu1->actions().contains(w.N1->menuAction()));
    EXPECT_TRUE(w.N1->actions().contains(w.N27));
    EXPECT_TRUE(w.N27->isVisible());
    EXPECT_TRUE(w.N27->isEnabled());
    EXPECT_EQ(w.N27->text(), QStringLiteral("Выход"));
    ASSERT_TRUE(mapdata::defaultFileOps().writeAt(dir_.file(QStringLiteral("demo/parcels.shp")),
                                                  QFileInfo(dir_.file(QStringLiteral("demo/parcels.shp"))).size(),
                                                  QByteArray(56, '\x01')));
    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrNo);
    w.N27->trigger();
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Сохранить проект ") + project);
    EXPECT_FALSE(start.isVisible());
    EXPECT_EQ(dir_.read(QStringLiteral("demo/parcels.shp")), parcels);
}

TEST_F(StartUpOnProjectTest, WelcomeButtonsLeadToTheProjectCommands)
{
    // No last project: the first activation shows the welcome window, which
    // then has the focus.
    TStart &start = frame();
    start.show();
    start.activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(frame().MapWindow()->FirstActivationDone());
    TFirstOpen *welcome = frame().MapWindow()->FirstOpenWindow();
    ASSERT_TRUE(welcome->isVisible());
    {
        // "Новый проект" goes straight to the new project's save dialog.
        testsupport::ScriptedAnswers answers;
        answers.cancelFile();
        welcome->SpeedButton1->click();
        ASSERT_EQ(answers.fileRequests().size(), 1u);
        EXPECT_EQ(answers.fileRequests()[0].kind, platform::FileDialogRequest::Save);
        EXPECT_EQ(answers.fileRequests()[0].title, QStringLiteral("Сохранить Tolvane проект"));
        EXPECT_FALSE(welcome->isVisible());
        EXPECT_EQ(frame().MapWindow()->windowTitle(), QStringLiteral("NoName.tvp"));
    }
    welcome->show();
    {
        // "Открыть проект": the open dialog.
        testsupport::ScriptedAnswers answers;
        answers.cancelFile();
        welcome->SpeedButton3->click();
        ASSERT_EQ(answers.fileRequests().size(), 1u);
        EXPECT_EQ(answers.fileRequests()[0].title, QStringLiteral("Открыть Tolvane проект"));
        EXPECT_FALSE(welcome->isVisible());
    }
    // The last project's button opens it and closes the window.
    const QString project = copyDemoProject(dir_.path());
    setProductValue(QStringLiteral("LastOpenTvpFile"), project);
    welcome->show();
    ASSERT_TRUE(welcome->SpeedButton2->isEnabled());
    welcome->SpeedButton2->click();
    EXPECT_EQ(frame().MapWindow()->MapImage->Store().ProjectFile(), project);
    EXPECT_EQ(frame().MapWindow()->ListLayers->topLevelItemCount(), 6);
    EXPECT_FALSE(welcome->isVisible());
    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrNo);
    frame().MapWindow()->QuerySaveProject(false, false, false);
}

TEST_F(StartUpOnProjectTest, TheSixthResizeKeepsTheVisibleExtent)
{
    TStart &start = startOnTheDemo();
    TTolvane &w = *frame().MapWindow();
    TMapVyk &map = *w.MapImage;
    ASSERT_FALSE(map.Store().Project().Layers.empty());
    ASSERT_TRUE(w.IsActiveForm());
    map.SetScale(TMapVyk::DenominatorToScale(2000));
    TMapPoint lowerLeft, upperRight;
    map.LogicalToMap(QPointF(0, -map.View().PictureHeight), lowerLeft);
    map.LogicalToMap(QPointF(map.View().PictureWidth, 0), upperRight);
    // Half the window: the same extent needs a smaller scale, about twice
    // the denominator (with the fitting margin of 1.2).
    w.FResizeCount = 5;
    const int resizes = 5;
    start.resize(start.width() / 2, start.height() / 2);
    QApplication::processEvents();
    EXPECT_GT(w.FResizeCount, resizes);
    EXPECT_GT(TMapVyk::ScaleToDenominator(map.View().Scale), 3000);
    TMapPoint newLowerLeft, newUpperRight;
    map.LogicalToMap(QPointF(0, -map.View().PictureHeight), newLowerLeft);
    map.LogicalToMap(QPointF(map.View().PictureWidth, 0), newUpperRight);
    EXPECT_LE(newLowerLeft.X, lowerLeft.X + 1e-6);
    EXPECT_GE(newUpperRight.X, upperRight.X - 1e-6);
    EXPECT_LE(newLowerLeft.Y, lowerLeft.Y + 1e-6);
    EXPECT_GE(newUpperRight.Y, upperRight.Y - 1e-6);
    closeWithoutSaving();
}

TEST_F(StartUpOnProjectTest, TheLayersPanelDropsDownBelowTheActiveLayerRow)
{
    startOnTheDemo();
    TTolvane &w = *frame().MapWindow();
    ASSERT_TRUE(w.IsActiveForm());
    const QPoint overRow = w.LVLayer->mapToGlobal(QPoint(10, 5));
    w.ApplicationEvents1Message(overRow);
    ASSERT_TRUE(w.MapLayersPanel->isVisible());
    // 2 pixels left of the row and 2 below it, the row lying at (2, 2) of its
    // panel.
    const QPoint row = w.LVLayer->mapTo(w.widget(), QPoint(0, 0));
    EXPECT_EQ(w.MapLayersPanel->pos(), QPoint(row.x() - 2, row.y() + w.LVLayer->height() + 2));
    // Elsewhere over the map: the panel goes.
    w.ApplicationEvents1Message(w.MapImage->mapToGlobal(w.MapImage->rect().center()));
    EXPECT_FALSE(w.MapLayersPanel->isVisible());
    // Without layers it never shows.
    closeWithoutSaving();
    w.ClearProject();
    w.ApplicationEvents1Message(overRow);
    EXPECT_FALSE(w.MapLayersPanel->isVisible());
}

TEST_F(StartUpOnProjectTest, GrowingTheWindowRedrawsTheMapOverItsNewSize)
{
    TStart &start = startOnTheDemo();
    TMapVyk &map = *frame().MapWindow()->MapImage;
    ASSERT_FALSE(map.Store().Project().Layers.empty());
    ASSERT_TRUE(frame().MapWindow()->IsActiveForm());
    // The user's first resize after the program has come up, as many times as
    // they like: every one leaves a picture over the whole map area.
    for (int i = 0; i < 3; ++i) {
        const QSize before = map.size();
        start.resize(start.width() + 60, start.height() + 40);
        QApplication::processEvents();
        SCOPED_TRACE(i);
        ASSERT_GT(map.width(), before.width());
        EXPECT_EQ(map.size(), map.parentWidget()->size());
        EXPECT_EQ(QSize(map.PictureBitmap().width(), map.PictureBitmap().height()), map.size());
        // The back buffer that overlays are wiped with covers the map too,
        // also beyond the screen's size.
        EXPECT_GE(map.BackBuffer().width(), map.width());
        EXPECT_GE(map.BackBuffer().height(), map.height());
        // The picture is measured for the new size and the map drawn into it.
        EXPECT_EQ(QSize(map.MapPicture().width(), map.MapPicture().height()), map.size());
        EXPECT_NEAR(map.View().PictureWidth / map.View().UnitsPerPixelX, map.width(), 0.5);
        EXPECT_NEAR(map.View().PictureHeight / map.View().UnitsPerPixelY, map.height(), 0.5);
    }
    closeWithoutSaving();
}

// Started as the program starts (the frame shown maximized after the map
// window read the project on its first activation), the demo project shows
// at the scale it stores, over the whole map area; closed unchanged with its
// save answered Yes, its file keeps its bytes. The frame's growth to its
// maximized size refitted the view with a margin (1:2403 for 1:2000), which
// the save then wrote back.
TEST_F(StartUpOnProjectTest, StartedMaximizedTheProjectKeepsItsViewAndItsBytes)
{
    const QString project = copyDemoProject(dir_.path());
    const QByteArray stored = testsupport::readFile(project);
    setProductValue(QStringLiteral("LastOpenTvpFile"), project);
    TStart &start = frame();
    start.resize(700, 500);
    start.show();
    start.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&start));
    QApplication::processEvents();
    TTolvane &w = *start.MapWindow();
    ASSERT_TRUE(w.FirstActivationDone());
    TMapVyk &map = *w.MapImage;
    ASSERT_EQ(map.Store().ProjectFile(), project);
    const QSize before = map.size();
    start.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return map.size() != before; }, 5000));
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(TMapVyk::ScaleToDenominator(map.View().Scale), 2000);
    EXPECT_NEAR(map.View().PictureWidth / map.View().UnitsPerPixelX, map.width(), 0.5);
    EXPECT_EQ(QSize(map.MapPicture().width(), map.MapPicture().height()), map.size());

    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrYes);
    w.QuerySaveProject(false, false, true);
    EXPECT_TRUE(answers.exhausted());
    EXPECT_TRUE(testsupport::readFile(project) == stored);
}
