// The map window: creation defaults, the enabling of the edit commands, the
// resize rule, the first activation, cursors, and the controls as the form
// translation sees them.

#include "AppTestSupport.h"
#include "TestPaths.h"

#include "app/FFirstOpen.h"
#include "app/FormControls.h"
#include "dialogs/FCalcProj.h"
#include "dialogs/FCalcProjection.h"
#include "dialogs/FCalcRotate.h"
#include "dialogs/FCalcShift.h"
#include "dialogs/FCalcTransform.h"
#include "dialogs/FNewGeo.h"
#include "dialogs/FTransformXY.h"
#include "mapengine/ScreenCursors.h"
#include "geodesy/Projector.h"
#include "mapdata/ui/FormTranslation.h"
#include "mapdata/MapFunctions.h"
#include "platform/ui/FormClass.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"

#include <QAction>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <set>

using apptest::setProductValue;

// The suite is named as the map window fixture of the other sources
// (maptest::MapWindowTest): in a namespace of its own the name is not
// ambiguous where a unity build puts those sources before this one.
namespace mapwindowtest {

// Every test below uses the shared window fixture unchanged: mapWindow() for the window the tests
// share, services_ for windows a test builds itself, and dir_ for files and folders the test
// writes.
class MapWindowTest : public apptest::WindowTest {};

// Checks the state a freshly built window has before any project is opened: the default projection
// parameters, the text template, the journal and block size, the settings flags, and which tool
// bars, buttons and switches start hidden or down.
TEST_F(MapWindowTest, CreationDefaults)
{
    TTolvane &w = mapWindow();
    // The parameter list is compared in this exact order, so the same parameters in another order
    // fail the test.
    EXPECT_EQ(w.FProjector->Params,
              (QStringList{"proj=tmerc", "ellps=krass", "units=m", "lon_0=33d0E", "lat_0=0d0N", "k=1", "x_0=6500000",
                           "y_0=0"}));
    // The template is read through a reference and checked field by field, so a failure names the
    // one default that changed.
    const TTextRecord &t = w.MapImage->Store().Template();
    EXPECT_EQ(t.FontName, QStringLiteral("Arial Cyr"));
    EXPECT_EQ(t.FontSize, 10);
    EXPECT_EQ(t.FontStyle, 0);
    EXPECT_EQ(t.Rotate, 0);
    EXPECT_EQ(t.Transparent, 0);
    EXPECT_EQ(t.Symbol, QChar(u'l'));
    EXPECT_EQ(t.TextColor, 0);
    EXPECT_EQ(t.BgTextColor, 0xFFFFFF);
    // The reserved fields are checked too, so every field of the template has a known starting
    // value.
    EXPECT_EQ(t.Reserved291, 0);
    EXPECT_EQ(t.TextAlign, 0);
    EXPECT_EQ(t.Reserved307, 0);
    EXPECT_EQ(t.Reserved311, 0);
    // Layers are projected through the projection library.
    w.MapImage->Store().Project().Layers.resize(1);
    w.MapImage->Store().Project().Layers[0].VykProject = true;
    w.MapImage->Store().Project().Layers[0].StrProject = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=33 +x_0=6500000");
    // Layer 0 is given a projection string with leading '+' parameters, and InitLayerProjection is
    // expected to accept it and return true.
    EXPECT_TRUE(w.MapImage->Store().InitLayerProjection(0));
    // Released before the layer table is cleared, so the release runs while layer 0 still exists.
    w.MapImage->Store().FreeLayerProjection();
    w.MapImage->Store().Project().Layers.clear();
    // A new store starts with a block size of 100 and an empty journal: both its position and its
    // count are 0.
    EXPECT_EQ(w.MapImage->Store().BlockSize(), 100);
    EXPECT_EQ(w.MapImage->Store().JournalPos(), 0);
    EXPECT_EQ(w.MapImage->Store().JournalCount(), 0);
    // A new window has caching off and compatibility on, and keeps its settings under the fixed
    // registry key name shown.
    EXPECT_FALSE(w.MapImage->Settings().Caching);
    EXPECT_TRUE(w.MapImage->Settings().Compatibility);
    EXPECT_EQ(w.MapImage->Settings().RegistryKey, QStringLiteral("Tolvane 2"));
    // With no project loaded, both the project file name and the window title stay empty.
    EXPECT_TRUE(w.MapImage->Store().ProjectFile().isEmpty());
    EXPECT_TRUE(w.windowTitle().isEmpty());
    // The resize counter starts at 0; TheFirstFiveResizesChangeNothing relies on it counting up
    // from here.
    EXPECT_EQ(w.FResizeCount, 0);
    EXPECT_EQ(w.ControlBar->height(), 82);
    // The style tool bars wait for an object that needs them.
    for (QToolBar *bar : {w.ToolBarText, w.ToolBarPoints, w.ToolBarSymbol, w.ToolBarPick})
        EXPECT_TRUE(bar->isHidden()) << bar->objectName().toStdString();
    for (QToolBar *bar : {w.ToolBarMain, w.ToolBarZoom})
        EXPECT_FALSE(bar->isHidden()) << bar->objectName().toStdString();
    // The timer is built stopped, with a 10000 ms interval, that is 10 s.
    EXPECT_FALSE(w.TimerIncome->isActive());
    EXPECT_EQ(w.TimerIncome->interval(), 10000);
    // Snapping to points is on at start and snapping to lines is off.
    EXPECT_TRUE(w.nSnapPoint->isChecked());
    EXPECT_FALSE(w.nSnapLine->isChecked());
    // A double click of the edit tool inserts and deletes vertices.
    EXPECT_TRUE(w.nPointIns->isChecked());
    EXPECT_TRUE(w.nPointDel->isChecked());
    // The zoom tool is down at start. TBPointsNew is checked even though it is hidden.
    EXPECT_TRUE(w.PBZoom->isChecked());
    EXPECT_TRUE(w.TBZoom->isChecked());
    EXPECT_TRUE(w.TBPointsNew->isChecked());
    EXPECT_TRUE(w.TBPointsNew->isHidden());
}

// Table-driven: each case writes or omits the TempDir and TypeWheel product values, then checks
// the work folder and wheel direction a new window takes from them.
TEST_F(MapWindowTest, WorkFolderAndWheelFromTheSettings)
{
    struct Case {
        const char *tempDir;   // nullptr: no value
        const char *typeWheel;
        QString workDir;
        bool reversed;
    };
    // A missing or empty TempDir falls back to the current folder. Only the exact text "1"
    // reverses the wheel: "0", "2" and " 1" with a leading space all leave it normal, so the value
    // is not trimmed.
    const Case cases[] = {
        {nullptr, nullptr, QDir::currentPath(), false},
        {"", "0", QDir::currentPath(), false},
        {"/data/work", "1", QStringLiteral("/data/work"), true},
        {"/data/work", "2", QStringLiteral("/data/work"), false},
        {"/data/work", " 1", QStringLiteral("/data/work"), false},
    };
    // The whole product key is deleted at the start of each case, so values written by the case
    // before cannot leak into this one.
    for (const Case &c : cases) {
        platform::Registry::instance().deleteKey(platform::RegRoot::LocalMachine, apptest::ProductKey);
        if (c.tempDir)
            setProductValue(QStringLiteral("TempDir"), QString::fromUtf8(c.tempDir));
        if (c.typeWheel)
            setProductValue(QStringLiteral("TypeWheel"), QString::fromUtf8(c.typeWheel));
        // Each case builds its own window, because the values are read while a window is being
        // built.
        TTolvane w(services_);
        EXPECT_EQ(w.MapImage->Store().WorkDir(), c.workDir) << c.tempDir;
        EXPECT_EQ(w.MapImage->Settings().WheelReversed, c.reversed) << c.typeWheel;
    }
}

// Table-driven check of which edit commands MainMenu1Change enables. The result depends on the
// layer table, the active layer index, the selected objects and whether the pick tool is down.
TEST_F(MapWindowTest, EditCommandsEnablingWhenTheMenuChanges)
{
    TTolvane &w = mapWindow();
    // Builds a layer with only MapType and ObjType set, the two layer fields these cases vary.
    auto layer = [](Byte mapType, Byte objType) {
        TMapLayer l;
        l.MapType = mapType;
        l.ObjType = objType;
        return l;
    };
    // Builds a selection entry that names only its layer index.
    auto selected = [](int layerIndex) {
        TSelObject e;
        e.Layer = layerIndex;
        return e;
    };
    struct Case {
        const char *what;
        std::vector<TMapLayer> layers;
        int active;
        std::vector<TSelObject> selection;
        bool pick;
        // expected: split, unsplit/revase, statistic, new, edit, buffers, delete
        bool split, unsplit, stat, objNew, objEdit, buffers, del;
    };
    // Worked cases: only two objects of one polygon layer enable split. With one object of a line
    // layer and the pick tool up, unsplit and buffers are off but delete is on; pressing pick
    // turns both on. With an active index of 3 and a single layer, new and buffers go off while
    // edit stays on. A selection in layer 5 turns edit off.
    const Case cases[] = {
        {"no project", {}, 0, {}, false, false, false, false, false, false, false, false},
        {"one shape layer, nothing selected", {layer(1, 2)}, 0, {}, true, false, false, false, true, false, false,
         false},
        {"one object of a MapType 2 layer", {layer(2, 3)}, 0, {selected(0)}, true, false, true, true, false, false,
         false, false},
        {"one object of a line layer, pick up", {layer(1, 2)}, 0, {selected(0)}, false, false, false, true, true,
         true, false, true},
        {"one object of a line layer, pick down", {layer(1, 2)}, 0, {selected(0)}, true, false, true, true, true,
         true, true, true},
        {"two objects of a polygon layer", {layer(1, 3)}, 0, {selected(0), selected(0)}, true, true, true, true, true,
         false, true, true},
        {"point layer: no buffers", {layer(1, 5)}, 0, {selected(0)}, true, false, true, true, true, true, false,
         true},
        {"text layer: buffers", {layer(8, 0)}, 0, {selected(0)}, true, false, true, true, true, true, true, true},
        {"active index past the table", {layer(1, 2)}, 3, {selected(0)}, true, false, true, true, false, true, false,
         true},
        {"selection in a layer past the table", {layer(1, 2)}, 0, {selected(5)}, true, false, true, true, true, false,
         true, true},
    };
    // Each case replaces the layers, the active index and the selection wholesale, so nothing
    // carries over from the case before.
    for (const Case &c : cases) {
        w.MapImage->Store().Project().Layers = c.layers;
        w.MapImage->Store().Project().ActiveLayer = c.active;
        w.MapImage->Selection().Entries = c.selection;
        // PBPick and PBZoom are always set opposite, so exactly one of the two tools is down.
        w.PBPick->setChecked(c.pick);
        w.PBZoom->setChecked(!c.pick);
        w.MainMenu1Change();
        EXPECT_EQ(w.mSplit->isEnabled(), c.split) << c.what;
        EXPECT_EQ(w.mUnSplit->isEnabled(), c.unsplit) << c.what;
        // mRevase has no column of its own; it is expected to follow the unsplit flag.
        EXPECT_EQ(w.mRevase->isEnabled(), c.unsplit) << c.what;
        EXPECT_EQ(w.nSatistic->isEnabled(), c.stat) << c.what;
        EXPECT_EQ(w.nObjectNew->isEnabled(), c.objNew) << c.what;
        EXPECT_EQ(w.nObjectEdit->isEnabled(), c.objEdit) << c.what;
        // The three buffer commands share one expected flag.
        EXPECT_EQ(w.mBufferForPoly->isEnabled(), c.buffers) << c.what;
        EXPECT_EQ(w.mBufferForLine->isEnabled(), c.buffers) << c.what;
        EXPECT_EQ(w.mBufferForPoint->isEnabled(), c.buffers) << c.what;
        EXPECT_EQ(w.mObjectDelete->isEnabled(), c.del) << c.what;
    }
}

// The enabling is recomputed when the edit menu is about to open, and not when the selection
// changes.
TEST_F(MapWindowTest, MenuOpeningRecomputesTheEnablingAndSelectionChangesDoNot)
{
    TTolvane &w = mapWindow();
    w.MapImage->Store().Project().Layers.resize(1);
    w.MapImage->Store().Project().Layers[0].MapType = 1;
    // One MapType 1 layer with nothing selected leaves the statistic command off.
    w.MainMenu1Change();
    EXPECT_FALSE(w.nSatistic->isEnabled());
    // Adding one selection entry alone does not touch the enabling, so the command stays off.
    w.MapImage->Selection().Entries.resize(1);
    EXPECT_FALSE(w.nSatistic->isEnabled());
    // Emitting aboutToShow, as opening the menu does, recomputes the enabling and turns the
    // command on.
    emit w.menuEdit->aboutToShow();
    EXPECT_TRUE(w.nSatistic->isEnabled());
}

// Each of the first five resizes only raises FResizeCount and leaves the scale and centre alone.
TEST_F(MapWindowTest, TheFirstFiveResizesChangeNothing)
{
    TTolvane &w = mapWindow();
    w.MapImage->Store().Project().Layers.resize(1);
    // Scale 200 and centre (5400000, 1300000) are set so that any change made by a resize would
    // show.
    w.MapImage->SetScale(200);
    w.MapImage->SetCentreX(5400000);
    w.MapImage->SetCentreY(1300000);
    // Counts from 1 to 5, so after each call the counter equals the number of calls made so far.
    for (int i = 1; i <= 5; ++i) {
        w.FormResize();
        EXPECT_EQ(w.FResizeCount, i);
        EXPECT_EQ(w.MapImage->View().Scale, 200);
        EXPECT_EQ(w.MapImage->View().CenterX, 5400000);
    }
    // Without a layer nothing changes however often the window is resized.
    w.MapImage->Store().Project().Layers.clear();
    // These are resizes six to eight; with no layer the scale and centre Y still keep their
    // values.
    for (int i = 0; i < 3; ++i)
        w.FormResize();
    EXPECT_EQ(w.MapImage->View().Scale, 200);
    EXPECT_EQ(w.MapImage->View().CenterY, 1300000);
}

// A stored last project that does not exist leads the first activation to show the welcome window
// and leave the project empty; a second activation does not show it again.
TEST_F(MapWindowTest, FirstActivationWithAMissingLastProjectShowsTheWelcomeOnce)
{
    // Points LastOpenTvpFile at a file in the temporary folder that is never written.
    setProductValue(QStringLiteral("LastOpenTvpFile"), dir_.file(QStringLiteral("gone.tvp")));
    TTolvane &w = mapWindow();
    // The welcome window is fetched and hidden before activation, so its visibility afterwards
    // reflects FormActivate alone.
    TFirstOpen *welcome = w.FirstOpenWindow();
    welcome->hide();
    EXPECT_FALSE(w.FirstActivationDone());
    // The first activation sets the done flag, shows the welcome window and opens no project.
    w.FormActivate();
    EXPECT_TRUE(w.FirstActivationDone());
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_TRUE(w.MapImage->Store().ProjectFile().isEmpty());
    // Hidden again by the test; the second FormActivate is expected to leave it hidden.
    welcome->hide();
    w.FormActivate();
    EXPECT_FALSE(welcome->isVisible());
}

namespace {
// A 32 x 32 cursor of 32 bits per pixel with its AND mask, hotspot (hx, hy),
// written byte by byte.
QByteArray cursorFile(int hx, int hy)
{
    // Pixel data is 32 × 32 × 4 = 4096 bytes. The AND mask holds one bit per pixel: 32 rows of 4
    // bytes, 128 bytes.
    const int pixels = 32 * 32 * 4, mask = 32 * 4;
    // 6 + 16 + 40 + 4096 + 128 = 4286 bytes, zero-filled, so every field not written below (colour
    // count, compression, mask bits) is 0.
    QByteArray b(6 + 16 + 40 + pixels + mask, '\0');
    // The first six bytes are the file header: reserved, type and image count.
    testsupport::putLE16(b, 0, 0);
    testsupport::putLE16(b, 2, 2);   // cursor
    testsupport::putLE16(b, 4, 1);   // one image
    // The 16-byte directory entry starts at offset 6, with width and height as single bytes.
    b[6] = 32;
    b[7] = 32;
    // A cursor's directory entry keeps the hotspot where an icon keeps planes and bit count; the
    // test later reads back (10, 12) from here.
    testsupport::putLE16(b, 10, static_cast<std::int16_t>(hx));
    testsupport::putLE16(b, 12, static_cast<std::int16_t>(hy));
    // Size of the image: 40 + 4096 + 128 = 4264 bytes.
    testsupport::putLE32(b, 14, 40 + pixels + mask);
    // The image starts at 22, right after the 6-byte header and the 16-byte entry.
    testsupport::putLE32(b, 18, 22);
    // The 40-byte bitmap info header starts at offset 22.
    testsupport::putLE32(b, 22, 40);
    testsupport::putLE32(b, 26, 32);
    // The height is 64, twice the 32 rows, because it covers both the colour image and the AND
    // mask.
    testsupport::putLE32(b, 30, 64);
    // One plane and 32 bits per pixel.
    testsupport::putLE16(b, 34, 1);
    testsupport::putLE16(b, 36, 32);
    // The image size field at 42 counts pixels and mask: 4224 bytes.
    testsupport::putLE32(b, 42, pixels + mask);
    // Pixels start at 62 = 22 + 40. Byte 3 of each pixel is alpha; the colour bytes stay zero.
    for (int i = 0; i < 32 * 32; ++i)
        b[62 + 4 * i + 3] = static_cast<char>(0xFF);   // opaque black
    return b;
}
} // namespace

// Checks that FormShow loads the cursor files from the program folder's cur folder, and hides the
// listed layer-creation actions while leaving the others visible and the save and transform
// commands enabled.
TEST_F(MapWindowTest, ShowingLoadsTheCursorsThatExistAndHidesTheCadastralMenus)
{
    // The cursor folder is made in dir_, which becomes the program folder below.
    QDir(dir_.path()).mkdir(QStringLiteral("cur"));
    // The test expects slot 10 to load this file even though the case of its name differs.
    dir_.write(QStringLiteral("cur/ZoomIn.cur"), cursorFile(10, 12));   // case differs from the name asked for
    // Content that is not a cursor, so its slot must keep the cursor it had before.
    dir_.write(QStringLiteral("cur/pick.cur"), QByteArray("not a cursor"));
    // The cursor table lives for the process: give the slots of the missing
    // and the unreadable file a cursor of their own, which they must keep.
    mapengine::setScreenCursor(11, QCursor(Qt::CrossCursor));
    mapengine::setScreenCursor(20, QCursor(Qt::CrossCursor));
    TTolvane &w = mapWindow();
    // FormShow reads the cursors from the program folder, so it is set to the temporary folder
    // before showing.
    w.MapImage->Store().SetProgramDir(dir_.path());
    w.FormShow();
    // Slot 10 becomes a bitmap cursor whose hotspot comes from bytes 10 and 12 of the file.
    EXPECT_EQ(mapengine::screenCursor(10).shape(), Qt::BitmapCursor);
    EXPECT_EQ(mapengine::screenCursor(10).hotSpot(), QPoint(10, 12));
    EXPECT_EQ(mapengine::screenCursor(11).shape(), Qt::CrossCursor);
    EXPECT_EQ(mapengine::screenCursor(20).shape(), Qt::CrossCursor);

    // The Windows menu itself is hidden after showing.
    EXPECT_FALSE(w.mWindows->menuAction()->isVisible());
    const char *hidden[] = {"mNewLayerZone",    "mNewLayerBlock",    "mNewLayerLand",     "mNewLayerPlan",
                            "mNewLayerAgro",    "mNewLayerServ",     "mNewLayerLim",      "mNewLayerLease",
                            "mCreateLayerIn4",  "mNewLayerEstimate", "mNewLayerEstZone",  "mNewLayerEstAgro",
                            "mNewLayerEstPoint", "mNewLayerEstLine", "mNewLayerEstPoly",  "N141",
                            "mNewLayerL1",      "nNewLayerZone",     "nNewLayerBlock",    "nNewLayerLand",
                            "nNewLayerPlan",    "nNewLayerAgro",     "nNewLayerServ",     "nNewLayerLim",
                            "nNewLayerLease",   "nNewLayerEstimate", "nNewLayerEstZone",  "nNewLayerEstAgro",
                            "nNewLayerEstPoint", "nNewLayerEstLine", "nNewLayerEstPoly",  "N24",
                            "nNewLayerL1"};
    for (const char *name : hidden) {
        auto *a = w.findChild<QAction *>(QString::fromLatin1(name));
        // An ASSERT, not an EXPECT, because the next line dereferences the action.
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->isVisible()) << name;
    }
    // These actions are expected to stay visible after FormShow.
    const char *shown[] = {"N38", "mNewLayerPoint", "mNewLayerPolyline", "mNewLayerPoligon", "In42",
                           "mNewLayerImage", "N84", "mCreateLayerNav", "nNewLayerPoint", "N18", "N66", "In41"};
    for (const char *name : shown)
        EXPECT_TRUE(w.findChild<QAction *>(QString::fromLatin1(name))->isVisible()) << name;
    // The saving and transformation commands stay enabled.
    for (QAction *a : {w.nFileSave, w.nFileSaveAs, w.aSaveLayer, w.mLayerSaveAll, w.nLayerSaveAs, w.mLayerSaveAs,
                       w.mShift, w.mTransformXY, w.mTransformKey, w.mTransformSys, w.mTransformPro, w.mImport})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

// Checks that each named, form-tagged control is named once, that the names other windows and the
// project file use exist, and checks the status panels' widths and the layer list's columns.
TEST_F(MapWindowTest, ControlsAreNamedOnceAndTagged)
{
    TTolvane &w = mapWindow();
    // insert().second is false when the name is already in the set, which flags a duplicate.
    std::set<QString> names;
    // Objects without a form class or without a name are not counted, and neither are separator
    // actions.
    for (QObject *o : platform::ownedComponents(&w)) {
        if (platform::formClass(o).isEmpty() || o->objectName().isEmpty())
            continue;
        if (auto *a = qobject_cast<QAction *>(o); a && a->isSeparator())
            continue;
        EXPECT_TRUE(names.insert(o->objectName()).second) << "twice: " << o->objectName().toStdString();
    }
    // The design's names the other windows and the project file reach.
    for (const char *name : {"MapImage", "MapStatusBar", "ControlBar", "LVLayer", "ListLayers", "MapLayersPanel",
                             "ScrollBoxLayers", "MainMenu1", "PMenuLayers", "pMenuPick", "PMenuScale", "ActionList1",
                             "TimerIncome", "EditScale", "SBScale1", "Bevel10", "tbOpenImage", "aSaveLayer",
                             "nFileOpen", "NM19", "NS19", "NF18", "N1010", "nPenMode16", "NStylePlan13",
                             "MenuItem17", "MenuItem27", "MenuItem42"})
        EXPECT_TRUE(names.count(QString::fromLatin1(name))) << name;
    // The status bar is expected to have exactly six panels.
    EXPECT_EQ(platform::statusPanels(w.MapStatusBar).size(), 6);
    // The design's widths; the scale, area and coordinate panels grow where
    // the font needs it.
    const int widths[6] = {80, 150, 100, 100, 200, 170};
    // The first four panels may be wider than designed; the last two must match exactly.
    for (int i = 0; i < 6; ++i) {
        if (i < 4)
            EXPECT_GE(platform::statusPanels(w.MapStatusBar)[i]->width(), widths[i]);
        else
            EXPECT_EQ(platform::statusPanels(w.MapStatusBar)[i]->width(), widths[i]);
    }
    // The layer list has five columns; the first is 180 wide and the fifth has zero width.
    EXPECT_EQ(w.ListLayers->columnCount(), 5);
    EXPECT_EQ(w.ListLayers->columnWidth(0), 180);
    EXPECT_EQ(w.ListLayers->columnWidth(4), 0);
}

// Checks that popup items keep their values in their hints while their texts show the value
// another way, and that linked menu items follow their action.
TEST_F(MapWindowTest, PopupValuesAreKeptInTheHints)
{
    TTolvane &w = mapWindow();
    EXPECT_EQ(app::hintOf(w.NM[4]), QStringLiteral("500"));
    EXPECT_EQ(w.NM[4]->text(), QStringLiteral("1:500"));
    EXPECT_EQ(app::hintOf(w.NS[16]), QStringLiteral("200000"));
    // The hint keeps a comma as the decimal separator while the text uses a point and a unit.
    EXPECT_EQ(app::hintOf(w.NWidth[3]), QStringLiteral("0,5"));
    EXPECT_EQ(w.NWidth[3]->text(), QStringLiteral("0.5 мм"));
    // Here the hint equals the array index, 12.
    EXPECT_EQ(app::hintOf(w.nPenMode[12]), QStringLiteral("12"));
    // Not always the index: item 0 holds "1" and item 1 holds "0".
    EXPECT_EQ(app::hintOf(w.NStylePlan[0]), QStringLiteral("1"));
    EXPECT_EQ(app::hintOf(w.NStylePlan[1]), QStringLiteral("0"));
    EXPECT_EQ(app::hintOf(w.N105), QStringLiteral("0"));
    EXPECT_EQ(w.NF[17]->text(), QStringLiteral("200"));
    EXPECT_EQ(app::hintOf(w.ArrowRight[9]), QStringLiteral("9"));
    // The action list: inverted names as designed, keys and hints.
    EXPECT_EQ(w.aZoomIn->text(), QStringLiteral("Уменьшить"));
    // The two zoom actions have the keys F3 and F4.
    EXPECT_EQ(w.aZoomIn->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(app::hintOf(w.aZoomOut), QStringLiteral("Увеличение рисунка"));
    EXPECT_EQ(w.aZoomOut->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(app::hintOf(w.aBufferForPoly), QStringLiteral("Расчёт буфферной зоны для полигонов"));
    // A menu item linked to an action shows and follows it.
    EXPECT_EQ(w.mZoomIn->text(), QStringLiteral("Уменьшить"));
    // The linked menu item takes its shortcut from the action too.
    EXPECT_EQ(w.mZoomIn->shortcut(), QKeySequence(Qt::Key_F3));
    // Disabling and then enabling aSaveLayer disables and re-enables mLayerSave with it.
    w.aSaveLayer->setEnabled(false);
    EXPECT_FALSE(w.mLayerSave->isEnabled());
    w.aSaveLayer->setEnabled(true);
    EXPECT_TRUE(w.mLayerSave->isEnabled());
}

namespace {
// The sections of a language file of the program folder's sources: window
// name -> keys.
std::map<QString, QStringList> languageSections(const QString &name)
{
    // Read from the source tree and decoded as UTF-8. useLanguageFile re-encodes the same files to
    // cp1251 for the program.
    QFile f(QStringLiteral(TOLVANE_SOURCE_DIR "/resources/program-1251/") + name);
    // An EXPECT only: an unopened file reads as empty, so the map comes back empty and the
    // caller's size check reports it.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::map<QString, QStringList> sections;
    // The current section name; keys that come before any header fall under the empty name.
    QString current;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString l = line.trimmed();
        // Blank lines and lines starting with ';' are skipped.
        if (l.isEmpty() || l.startsWith(u';'))
            continue;
        if (l.startsWith(u'[')) {
            // "[Tolvane]" becomes "Tolvane" by dropping the first and last character of the
            // trimmed line.
            current = l.mid(1, l.size() - 2);
            continue;
        }
        // Only the text before the first '=' is kept as the key; a line without '=' is kept whole.
        sections[current] << l.section(u'=', 0, 0);
    }
    return sections;
}
} // namespace

namespace {
// Makes the language file of the program's sources the one the windows are
// translated from ("Language" 1: Ukrainian, 2: Russian).
void useLanguageFile(const testsupport::TempFolder &dir, const QString &file, const char *language)
{
    QFile src(QStringLiteral(TOLVANE_SOURCE_DIR "/resources/program-1251/") + file);
    // An ASSERT in a void helper returns only from the helper; the calling test still goes on.
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    // Written under the same name into the temporary folder, in cp1251.
    dir.write(file, platform::toCp1251(QString::fromUtf8(src.readAll())));
    // PathWorkFiles points the translation at the temporary folder, where the file was just
    // written.
    platform::Registry::instance().writeString(platform::RegRoot::LocalMachine, QStringLiteral("\\SOFTWARE\\Quillery 6"),
                                               QStringLiteral("PathWorkFiles"), dir.path());
    // The language number is stored as a string value, "1" or "2".
    platform::Registry::instance().writeValue(platform::RegRoot::LocalMachine, QStringLiteral("\\SOFTWARE\\Quillery 6"),
                                              QStringLiteral("Language"),
                                              platform::Registry::Value(QString::fromLatin1(language)));
}
} // namespace

// Checks that each section of both language files belongs to a known window and that each key
// names a control of that window, with a property the control can take.
TEST_F(MapWindowTest, LanguageFilesNameExistingControls)
{
    TTolvane &w = mapWindow();
    std::map<QString, QWidget *> windows = {{QStringLiteral("Tolvane"), &w},
                                            {QStringLiteral("FirstOpen"), w.FirstOpenWindow()},
                                            {QStringLiteral("TransformXY"), TransformXY()},
                                            {QStringLiteral("CalcShift"), CalcShift()},
                                            {QStringLiteral("CalcTransform"), CalcTransform()},
                                            {QStringLiteral("CalcProj"), CalcProj()},
                                            {QStringLiteral("CalcProjection"), CalcProjection()},
                                            {QStringLiteral("NewGeoSystem"), NewGeoSystem()},
                                            {QStringLiteral("NewGeoProject"), NewGeoProject()},
                                            {QStringLiteral("CalcRotate"), CalcRotate()}};
    for (const QString &file : {QStringLiteral("russian.lng"), QStringLiteral("ukraine.lng")}) {
        const auto sections = languageSections(file);
        // Section names are unique map keys, and each one must be a window below. With equal
        // counts, that means every window has exactly one section.
        EXPECT_EQ(sections.size(), windows.size()) << file.toStdString();
        for (const auto &[section, keys] : sections) {
            // Asserted first, because windows[section] would otherwise insert a null entry and the
            // lookup below would use it.
            ASSERT_TRUE(windows.count(section)) << section.toStdString();
            QWidget *window = windows[section];
            for (const QString &key : keys) {
                // The window's own caption.
                if (key == u"Caption") {
                    // A Caption key alone is allowed only for a window whose parent form class is
                    // TForm.
                    EXPECT_EQ(platform::formParentClass(window), QStringLiteral("TForm")) << section.toStdString();
                    continue;
                }
                // "Name.Property" splits at the first dot; the property is everything after it.
                const QString name = key.section(u'.', 0, 0);
                const QString property = key.section(u'.', 1);
                QObject *o = nullptr;
                // Searches the window's owned components by name; if two share a name, the last
                // one wins.
                for (QObject *c : platform::ownedComponents(window))
                    if (c->objectName() == name)
                        o = c;
                ASSERT_NE(o, nullptr) << file.toStdString() << ": " << key.toStdString();
                const QString cls = platform::formClass(o);
                // Hint keys are allowed only on tool and speed buttons; any other property must be
                // Caption.
                if (property == u"Hint")
                    EXPECT_TRUE(cls == u"TToolButton" || cls == u"TSpeedButton") << key.toStdString();
                else
                    EXPECT_EQ(property, QStringLiteral("Caption")) << key.toStdString();
            }
        }
    }
}

// The transformation dialogs take their texts from the language file too,
// bit buttons included.
TEST_F(MapWindowTest, TransformationDialogsAreTranslated)
{
    // Ukrainian file with Language "1".
    useLanguageFile(dir_, QStringLiteral("ukraine.lng"), "1");
    TCalcProj *d = CalcProj();
    // The dialog is translated by its object name, after the language file and settings are in
    // place.
    VykFunctions::TranslateForm(d->objectName());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Перетворення системи координат"));
    EXPECT_EQ(d->bTransform->text(), QStringLiteral("Перетворити"));
    EXPECT_EQ(d->sbEdit->toolTip(), QStringLiteral("Властивості"));
    EXPECT_EQ(d->pmRound->actions()[0]->text(), QStringLiteral("без округлення"));
    // Switching file and language and translating the same dialog again changes its texts, so each
    // call reads the current file.
    useLanguageFile(dir_, QStringLiteral("russian.lng"), "2");
    VykFunctions::TranslateForm(d->objectName());
    EXPECT_EQ(d->bTransform->text(), QStringLiteral("Пеобразовать"));
}

TEST_F(MapWindowTest, CreationTranslatesTheWindow)
{
    // The Ukrainian file of the program's sources, written as the program
    // reads it.
    useLanguageFile(dir_, QStringLiteral("ukraine.lng"), "1");
    // Called only after the language file is in place, because the test checks the translation
    // done while the window is built.
    TTolvane &w = mapWindow();
    EXPECT_EQ(w.N111->title(), QStringLiteral("Шар"));
    EXPECT_EQ(w.nFileOpen->text(), QStringLiteral("Відкрити..."));
    EXPECT_EQ(w.PBZoom->toolTip(), QStringLiteral("Панель масштабування"));
    EXPECT_EQ(w.tbInfo->toolTip(), QStringLiteral("Інформаційна панель"));
    EXPECT_EQ(w.aZoomIn->text(), QStringLiteral("Зменшити"));
    EXPECT_EQ(w.mZoomIn->text(), QStringLiteral("Зменшити"));
    EXPECT_EQ(w.NStylePlan[4]->text(), QStringLiteral("клітинка"));
    // Values of the popups stay in their hints.
    EXPECT_EQ(app::hintOf(w.NStylePlan[4]), QStringLiteral("6"));
}

// The mouse tools' buttons, the draw kinds and the switches with their texts,
// as the window is built and as the Russian language file leaves them.
TEST_F(MapWindowTest, ToolHintsDrawKindsAndSwitches)
{
    // Two passes, with the same expectations: one without a language file, one with the Russian
    // file. The Russian file is expected to leave these texts as built.
    for (const bool russianFile : {false, true}) {
        SCOPED_TRACE(russianFile ? "russian.lng" : "no language file");
        if (russianFile)
            useLanguageFile(dir_, QStringLiteral("russian.lng"), "2");
        // Each pass builds its own window, so the second pass reads the language file at creation.
        TTolvane w(services_);
        // Buttons are named through member pointers. Both the hint and the tool tip are expected
        // to equal the same text.
        struct Tool {
            QToolButton *TTolvane::*button;
            const char *hint;
            bool down;
        };
        const Tool tools[] = {
            {&TTolvane::PBZoom, "Панель масштабирования", true},
            {&TTolvane::TBZoom, "Масштабирование", true},
            {&TTolvane::TBMove, "Смещение", false},
            {&TTolvane::TbLen, "Линейка", false},
            {&TTolvane::tbInfo, "Информационня панель", false},
            {&TTolvane::tbLabel, "Смещение обозначений", false},
            {&TTolvane::PBPick, "Выбор объектов", false},
            {&TTolvane::pbSelect, "Выбор", false},
            {&TTolvane::pbDraw, "Рисовать", false},
            {&TTolvane::pbEdit, "Изменить", false},
            {&TTolvane::pbCosmetic, "Создание полигона", false},
        };
        for (const Tool &t : tools) {
            // Reads the button of this window through the member pointer.
            QToolButton *b = w.*t.button;
            EXPECT_EQ(app::hintOf(b), QString::fromUtf8(t.hint)) << b->objectName().toStdString();
            EXPECT_EQ(b->toolTip(), QString::fromUtf8(t.hint)) << b->objectName().toStdString();
            EXPECT_EQ(b->isChecked(), t.down) << b->objectName().toStdString();
        }
        // pbCosmetic holds its draw kind as its menu item: "Полигон" at start.
        EXPECT_EQ(w.pbCosmetic->text(), QStringLiteral("Полигон"));
        // pbCosmetic opens pMenuDraw as its menu.
        EXPECT_EQ(w.pbCosmetic->menu(), w.pMenuDraw);

        struct Kind {
            QAction *TTolvane::*item;
            const char *caption, *hint;
            bool visible;
        };
        // Listed in menu order: each entry must sit at the same position in pMenuDraw. Only the
        // rectangle kind is hidden.
        const Kind kinds[] = {
            {&TTolvane::nDrawPoint, "Точка", "Создание точки", true},
            {&TTolvane::nDrawText, "Текст", "Создание текста", true},
            {&TTolvane::nDrawSymbol, "Символ", "Создание символа", true},
            {&TTolvane::nDrawLine, "Отрезок", "Создание отрезка", true},
            {&TTolvane::nDrawMultiPoint, "Точки", "Создание набора точек", true},
            {&TTolvane::nDrawPolyLine, "Линия", "Создание линии", true},
            {&TTolvane::nDrawPolygon, "Полигон", "Создание полигона", true},
            {&TTolvane::nDrawRect, "Квадрат", "Создание прямоугольника", false},
            {&TTolvane::nDrawArc, "Овал", "Создание овала", true},
            {&TTolvane::nDrawBizer, "Кривая", "Создание линии Безье", true},
        };
        const QList<QAction *> menuOrder = w.pMenuDraw->actions();
        // Asserted before the loop indexes menuOrder by i.
        ASSERT_EQ(menuOrder.size(), qsizetype(std::size(kinds)));
        for (size_t i = 0; i < std::size(kinds); ++i) {
            QAction *a = w.*kinds[i].item;
            EXPECT_EQ(menuOrder[qsizetype(i)], a) << kinds[i].caption;
            EXPECT_EQ(a->text(), QString::fromUtf8(kinds[i].caption));
            EXPECT_EQ(app::hintOf(a), QString::fromUtf8(kinds[i].hint)) << kinds[i].caption;
            EXPECT_EQ(a->isVisible(), kinds[i].visible) << kinds[i].caption;
        }

        struct Switch {
            QAction *TTolvane::*item;
            const char *caption;
            QKeySequence shortcut;
            bool on;
        };
        // Only the two snap switches have shortcuts, Alt+S and Shift+S; the other two have none.
        const Switch switches[] = {
            {&TTolvane::nSnapPoint, "Прилипание к точкам", QKeySequence(Qt::ALT | Qt::Key_S), true},
            {&TTolvane::nSnapLine, "Прилипание к линиям", QKeySequence(Qt::SHIFT | Qt::Key_S), false},
            {&TTolvane::nPointIns, "Автосоздание точки", QKeySequence(), true},
            {&TTolvane::nPointDel, "Автоудаление точки", QKeySequence(), true},
        };
        for (const Switch &s : switches) {
            QAction *a = w.*s.item;
            EXPECT_EQ(a->text(), QString::fromUtf8(s.caption));
            EXPECT_EQ(a->shortcut(), s.shortcut) << s.caption;
            // All four are checkable; their starting state repeats what CreationDefaults expects.
            EXPECT_TRUE(a->isCheckable()) << s.caption;
            EXPECT_EQ(a->isChecked(), s.on) << s.caption;
        }
        EXPECT_EQ(w.NDelPoint->text(), QStringLiteral("Удалить"));
        // NDelPoint is disabled at start.
        EXPECT_FALSE(w.NDelPoint->isEnabled());
    }
}

TEST_F(MapWindowTest, TheDrawButtonShowsTheChosenKind)
{
    TTolvane &w = mapWindow();
    // Triggering a draw kind presses pbDraw, records the kind, and copies its caption and hint
    // onto pbCosmetic.
    w.nDrawArc->trigger();
    EXPECT_TRUE(w.pbDraw->isChecked());
    EXPECT_EQ(w.DrawKindItem(), w.nDrawArc);
    EXPECT_EQ(w.pbCosmetic->text(), QStringLiteral("Овал"));
    EXPECT_EQ(w.pbCosmetic->toolTip(), QStringLiteral("Создание овала"));
    // Pressing pbDraw takes the polygon again.
    w.pbDraw->click();
    // Pressing pbDraw directly resets the kind to the polygon, not to the last one chosen.
    EXPECT_EQ(w.DrawKindItem(), w.nDrawPolygon);
    EXPECT_EQ(w.pbCosmetic->text(), QStringLiteral("Полигон"));
    EXPECT_EQ(app::hintOf(w.pbCosmetic), QStringLiteral("Создание полигона"));
}

namespace {
// Whether a status panel shows its whole text: the text's width within the
// panel's frame, after the indent a framed label keeps on its left.
bool showsWholeText(const QLabel *panel)
{
    const QFontMetrics fm = panel->fontMetrics();
    // A negative indent means the default. For a framed label that is half the width of 'x' in its
    // font; without a frame it is 0.
    const int indent = panel->indent() >= 0 ? panel->indent() : panel->frameWidth() > 0 ? fm.horizontalAdvance(u'x') / 2 : 0;
    // The text fits if its width is no more than the content width less the indent and both
    // margins.
    return fm.horizontalAdvance(panel->text()) <= panel->contentsRect().width() - indent - 2 * panel->margin();
}
} // namespace

TEST_F(MapWindowTest, StatusPanelsHoldLargeCoordinatesAndScales)
{
    TTolvane &w = mapWindow();
    TMapVyk &map = *w.MapImage;
    const QList<QLabel *> panels = platform::statusPanels(w.MapStatusBar);
    ASSERT_EQ(panels.size(), 6);
    struct Case {
        double denominator, x, y;   // the cursor's map point
    };
    // Negative coordinates add a minus sign to the width of the text, and a denominator of 1 is
    // the largest scale.
    const Case cases[] = {
        {500, 9876543.219, 8765432.104},          // seven digits before the separator
        {2000, -6543210.5, -5400000.25},
        {2147483647, 1300000, 5400000},           // the smallest scale a view holds
        {1, 1000, 1000},
    };
    for (const Case &c : cases) {
        // The denominator is converted to the view's scale before being set.
        map.SetScale(map.DenominatorToScale(c.denominator));
        map.SetPictureWidth(400000);               // a wide screen, 4 m of picture
        map.SetPictureHeight(300000);
        map.SetCentreX(c.x);
        map.SetCentreY(c.y);
        // The middle of the picture shows the centre.
        w.ShowStatusText(map.View().PictureWidth / 2, -map.View().PictureHeight / 2);
        // Asserted first, so the width checks run only when panel 2 holds coordinate text.
        ASSERT_TRUE(panels[2]->text().startsWith(QStringLiteral("X = "))) << panels[2]->text().toStdString();
        // Only the first four panels are checked, the ones allowed to grow.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(showsWholeText(panels[i])) << i << ": \"" << panels[i]->text().toStdString() << "\" in "
                                                   << panels[i]->width() << " pixels";
    }
}

} // namespace mapwindowtest
