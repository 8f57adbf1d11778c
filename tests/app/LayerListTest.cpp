// The layer list: rows from the layer table, the switches, the active-layer
// row, dragging rows, the drop-down panel, the enabling of the layer
// commands, and the layer commands close, save all and save as.

#include "MapWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>

using namespace maptest;
using namespace app;

namespace {

struct Images {
    int visible, snap, edited;
};

Images rowImages(const QTreeWidgetItem *row)
{
    return {rowImage(row, lcVisible), rowImage(row, lcSnap), rowImage(row, lcEdited)};
}

} // namespace

class LayerListTest : public MapWindowTest {
protected:
    // Layers of the given names (visible, selectable, not editable), listed,
    // the first one active.
    void addLayers(std::initializer_list<const char *> names)
    {
        for (const char *n : names) {
            TMapLayer &L = map().Store().Project().Layers.emplace_back();
            L.Name = QString::fromUtf8(n);
            L.MapType = 1;
            L.ObjType = otPolygons;
            L.Visible = true;
            L.Snap = true;
        }
        w().RebuildLayerList(true);
        w().ShowActiveLayerRow(map().Store().Project().ActiveLayer);
    }
    QTreeWidgetItem *row(int i) { return w().ListLayers->topLevelItem(i); }
    // A click at x on a row of ListLayers, or on the row of LVLayer.
    void clickList(int i, int x)
    {
        w().FListLayersMouse = QPoint(x, w().ListLayers->visualItemRect(row(i)).center().y());
        w().ListLayersClick();
    }
    void clickShown(int x)
    {
        w().FLVLayerMouse = QPoint(x, w().LVLayer->visualItemRect(w().LVLayer->topLevelItem(0)).center().y());
        w().LVLayerClick();
    }
};

TEST_F(LayerListTest, RowsFollowTheTableWithoutClosedLayers)
{
    addLayers({"A", "B", "C"});
    layer(0).Edited = true;
    layer(2).Visible = false;
    layer(1).Closed = true;
    w().RebuildLayerList(true);
    ASSERT_EQ(rowLayers(w().ListLayers), (std::vector<int>{0, 2}));
    EXPECT_EQ(row(1)->text(lcName), QStringLiteral("C"));
    EXPECT_EQ(rowImage(row(0), lcName), imgLayerRow);
    const Images a = rowImages(row(0)), c = rowImages(row(1));
    EXPECT_EQ(a.visible, imgVisibleOn);
    EXPECT_EQ(a.snap, imgSnapOn);
    EXPECT_EQ(a.edited, imgEditedOn);
    EXPECT_EQ(c.visible, imgVisibleOff);
    EXPECT_EQ(c.edited, imgEditedOff);

    // Rows keep the order they were given; a rebuild that is not full
    // appends only the layers without a row.
    w().DragLayerRow(0, 1);
    map().Store().Project().Layers.emplace_back().Name = QStringLiteral("D");
    w().RebuildLayerList(false);
    EXPECT_EQ(rowLayers(w().ListLayers), (std::vector<int>{2, 0, 3}));
}

TEST_F(LayerListTest, ClicksToggleTheSwitchUnderTheMouse)
{
    struct Case {
        int x;
        int column;       // the switch toggled, -1 none
        bool redraw;
        bool activates;   // clicking a row that is not the active layer's
    };
    const Case cases[] = {
        {100, -1, false, true},
        {190, lcVisible, true, false},
        {215, lcSnap, false, false},
        {240, lcEdited, false, false},
        {180, -1, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        map().Store().Project().Layers.clear();
        map().Store().Project().ActiveLayer = 0;
        addLayers({"A", "B"});
        const Images before = rowImages(row(1));
        forgetViews();
        clickList(1, c.x);
        const Images after = rowImages(row(1));
        EXPECT_EQ(after.visible != before.visible, c.column == lcVisible);
        EXPECT_EQ(after.snap != before.snap, c.column == lcSnap);
        EXPECT_EQ(after.edited != before.edited, c.column == lcEdited);
        EXPECT_EQ(layer(1).Visible, after.visible == imgVisibleOn);
        EXPECT_EQ(layer(1).Snap, after.snap == imgSnapOn);
        EXPECT_EQ(layer(1).Edited, after.edited == imgEditedOn);
        EXPECT_EQ(redrawn(), c.redraw);
        EXPECT_EQ(map().Store().Project().ActiveLayer, c.activates ? 1 : 0);
        EXPECT_EQ(w().ShownLayerIndex(), c.activates ? 1 : 0);
    }
}

TEST_F(LayerListTest, TheActiveLayersSwitchesShowInBothLists)
{
    addLayers({"A", "B"});
    // A switch of the active layer's row: it stays active and LVLayer shows
    // the new state.
    clickList(0, 190);
    EXPECT_EQ(map().Store().Project().ActiveLayer, 0);
    EXPECT_EQ(rowImage(w().LVLayer->topLevelItem(0), lcVisible), imgVisibleOff);
    EXPECT_FALSE(layer(0).Visible);
    // A switch of LVLayer's row goes to the list's row of that layer.
    clickShown(215);
    EXPECT_EQ(rowImage(row(0), lcSnap), imgSnapOff);
    EXPECT_FALSE(layer(0).Snap);
    EXPECT_TRUE(layer(1).Snap);
}

TEST_F(LayerListTest, TheReleaseEndingADoubleClickIsNoClick)
{
    // The release must come within the double-click time of the double click;
    // a loaded machine can take longer than the default between the two calls.
    const int interval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(60000);
    const auto restore = qScopeGuard([interval] { QApplication::setDoubleClickInterval(interval); });
    addLayers({"A", "B"});
    clickList(1, 190);
    {
        // The double click opens the layer's properties, left unsaved.
        testsupport::ScriptedAnswers answers;
        QString shown;
        dialog(answers, [&](QDialog &d) {
            shown = d.objectName();
            return int(platform::mrCancel);
        });
        w().ListLayersDblClick();
        EXPECT_EQ(shown, QStringLiteral("ProLayer"));
    }
    clickList(1, 190);
    EXPECT_FALSE(layer(1).Visible);
    EXPECT_EQ(rowImage(row(1), lcVisible), imgVisibleOff);
}

TEST_F(LayerListTest, DraggingMovesRowsOnlyAndKeepsTheActiveLayerShown)
{
    addLayers({"A", "B", "C"});
    clickList(1, 100);
    ASSERT_EQ(map().Store().Project().ActiveLayer, 1);
    // Drag the first row onto the third.
    w().ListLayers->setCurrentItem(row(0));
    forgetViews();
    ASSERT_TRUE(w().ListLayersDragOver(w().ListLayers, QPoint()));
    w().ListLayersDragDrop(w().ListLayers, w().ListLayers->visualItemRect(row(2)).center());
    EXPECT_EQ(rowLayers(w().ListLayers), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(layer(0).Name, QStringLiteral("A"));
    EXPECT_EQ(layer(2).Name, QStringLiteral("C"));
    // LVLayer still shows B, the layer the commands and new objects act on.
    EXPECT_EQ(map().Store().Project().ActiveLayer, 1);
    EXPECT_EQ(w().ShownLayerIndex(), 1);
    EXPECT_EQ(w().LVLayer->topLevelItem(0)->text(lcName), QStringLiteral("B"));
    EXPECT_TRUE(redrawn());
    // Only list views are accepted as the source of a drag.
    EXPECT_FALSE(w().ListLayersDragOver(w().MapLayersPanel, QPoint()));
}

// The popup's items move the active layer's row as a drag does (a new layer,
// listed last, goes on top of the others), each enabled where the row can
// go; the items without a command stay disabled.
TEST_F(LayerListTest, ThePopupsMoveItemsMoveTheActiveLayersRow)
{
    addLayers({"A", "B", "C", "D"});
    clickList(3, 100);
    ASSERT_EQ(w().ShownLayerIndex(), 3);
    const struct {
        QAction *TTolvane::*item;
        std::vector<int> rows;
    } steps[] = {
        {&TTolvane::nLayerRowUp, {0, 1, 3, 2}},   {&TTolvane::nLayerRowFirst, {3, 0, 1, 2}},
        {&TTolvane::nLayerRowDown, {0, 3, 1, 2}}, {&TTolvane::nLayerRowLast, {0, 1, 2, 3}},
    };
    for (const auto &s : steps) {
        emit w().PMenuLayers->aboutToShow();
        ASSERT_TRUE((w().*s.item)->isEnabled());
        forgetViews();
        (w().*s.item)->trigger();
        EXPECT_EQ(rowLayers(w().ListLayers), s.rows);
        EXPECT_EQ(w().ShownLayerIndex(), 3);
        EXPECT_EQ(map().Store().Project().ActiveLayer, 3);
        EXPECT_TRUE(redrawn());
    }
    // At the bottom it goes up only; at the top down only.
    emit w().PMenuLayers->aboutToShow();
    EXPECT_TRUE(w().nLayerRowUp->isEnabled() && w().nLayerRowFirst->isEnabled());
    EXPECT_FALSE(w().nLayerRowDown->isEnabled() || w().nLayerRowLast->isEnabled());
    w().nLayerRowFirst->trigger();
    emit w().PMenuLayers->aboutToShow();
    EXPECT_FALSE(w().nLayerRowUp->isEnabled() || w().nLayerRowFirst->isEnabled());
    EXPECT_TRUE(w().nLayerRowDown->isEnabled() && w().nLayerRowLast->isEnabled());
    EXPECT_FALSE(w().nLayerSwapXY->isEnabled());
    EXPECT_FALSE(w().nLayerViewCentre->isEnabled());
}

TEST_F(LayerListTest, PanelSize)
{
    struct Case {
        int rows, screenHeight, panelTop;
        QSize size;
    };
    const int width = 259;
    const Case cases[] = {
        {12, 768, 468, {width + 6, 230}},             // 12 rows of 19 fit
        {30, 768, 468, {width + 22, (15 - 5) * 19 + 2}}, // as many as fit, less 5, and the scroll bar
        {3, 768, 468, {width + 6, 5 * 19 + 2}},       // never fewer than 5 rows
        {6, 768, 740, {width + 22, 19 + 2}},          // at the bottom one row stays
    };
    for (const Case &c : cases)
        EXPECT_EQ(layersPanelSize(c.rows, 19, width, c.screenHeight, c.panelTop), c.size) << c.rows;
    EXPECT_EQ(clickedSwitchColumn(180), -1);
    EXPECT_EQ(clickedSwitchColumn(181), lcVisible);
    EXPECT_EQ(clickedSwitchColumn(202), lcVisible);
    EXPECT_EQ(clickedSwitchColumn(203), lcSnap);
    EXPECT_EQ(clickedSwitchColumn(227), lcSnap);
    EXPECT_EQ(clickedSwitchColumn(228), lcEdited);
}

TEST_F(LayerListTest, ClosingRemovesTheClosedLayersRow)
{
    addLayers({"A", "B", "C"});
    clickList(2, 100);
    // The focus is on A's row while LVLayer shows C.
    w().ListLayers->setCurrentItem(row(0));
    {
        testsupport::ScriptedAnswers answers;
        reply(answers, platform::mrCancel);
        w().aCloseLayer->trigger();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Закрыть слой C ?"));
        EXPECT_EQ(answers.messages()[0].buttons, platform::mbOKCancel);
        EXPECT_FALSE(layer(2).Closed);
    }
    testsupport::ScriptedAnswers answers;
    reply(answers, platform::mrOk);
    w().aCloseLayer->trigger();
    EXPECT_TRUE(layer(2).Closed);
    EXPECT_FALSE(layer(0).Closed);
    EXPECT_EQ(rowLayers(w().ListLayers), (std::vector<int>{0, 1}));
    // The focused row becomes the active one.
    EXPECT_EQ(map().Store().Project().ActiveLayer, 0);
    EXPECT_EQ(w().ShownLayerIndex(), 0);
    // Closing the last rows empties LVLayer.
    for (int i = 0; i < 2; ++i) {
        testsupport::ScriptedAnswers more;
        reply(more, platform::mrOk);
        w().aCloseLayer->trigger();
    }
    EXPECT_EQ(w().ListLayers->topLevelItemCount(), 0);
    EXPECT_EQ(w().LVLayer->topLevelItemCount(), 0);
    EXPECT_EQ(map().Store().Project().ActiveLayer, 0);
    EXPECT_EQ(map().Store().Project().Layers.size(), 3u);
}

TEST_F(LayerListTest, EnablingFollowsTheActiveLayer)
{
    w().UpdateToolButtons();
    EXPECT_FALSE(w().tbSaveProject->isEnabled());
    EXPECT_TRUE(w().tbLayerOpen->isEnabled());
    EXPECT_FALSE(w().tbLayerClose->isEnabled());
    EXPECT_FALSE(w().pbDraw->isEnabled());
    EXPECT_FALSE(w().tbProLayer->isEnabled());
    EXPECT_TRUE(w().TbLen->isEnabled());

    addLayers({"texts", "images"});
    layer(0).MapType = mtTextLayer;
    layer(0).ObjType = otText;
    layer(1).ObjType = otImages;
    layer(1).ObjectsModified = true;
    // "Открыть изображение" is open on every layer (on another than an image
    // layer it says why no picture goes there); the image list only on
    // image layers.
    struct Case {
        int active;
        bool cosmetic, listImages, saveLayer, import;
    };
    const Case cases[] = {{0, true, false, false, false}, {1, false, true, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.active);
        clickList(c.active, 100);
        EXPECT_TRUE(w().tbSaveProject->isEnabled());
        EXPECT_TRUE(w().tbLayerClose->isEnabled());
        EXPECT_TRUE(w().tbProView->isEnabled());
        EXPECT_TRUE(w().pbEdit->isEnabled());
        EXPECT_EQ(w().pbCosmetic->isEnabled(), c.cosmetic);
        EXPECT_TRUE(w().tbOpenImage->isEnabled());
        EXPECT_EQ(w().tbSaveLayer->isEnabled(), c.saveLayer);
        w().PMenuLayersPopup();
        EXPECT_TRUE(w().nProLegend->isEnabled());
        EXPECT_EQ(w().nListImage->isEnabled(), c.listImages);
        EXPECT_TRUE(w().nOpenImage->isEnabled());
        w().N111Click();
        EXPECT_TRUE(w().nPropertiesLayer->isEnabled());
        EXPECT_EQ(w().mListImage->isEnabled(), c.listImages);
        EXPECT_FALSE(w().mImport->isEnabled());
    }
    layer(0).MapType = 0;
    layer(0).ObjType = otPolygons;
    clickList(0, 100);
    w().PMenuLayersPopup();
    EXPECT_FALSE(w().nProLegend->isEnabled());
    w().N111Click();
    EXPECT_TRUE(w().mImport->isEnabled());
}

TEST_F(LayerListTest, SaveAllSavesTheChangedLayersAndEndsTheJournal)
{
    writeLayer(work_, QStringLiteral("a"), squares(3), 3);
    writeLayer(work_, QStringLiteral("b"), squares(2), 2);
    openLayer(QStringLiteral("a.shp"));
    openLayer(QStringLiteral("b.shp"));
    w().RebuildLayerList(true);
    // Object 2 of "a" deleted, "b" unchanged.
    layer(0).Objects[1].Deleted = true;
    layer(0).ObjectsDeleted = true;
    const QByteArray bBefore = readFile(QDir(work_).filePath(QStringLiteral("b.shp")));
    writeFile(QDir(work_).filePath(QStringLiteral("updates.mhp")), fileHeader(0, {}, 50));
    writeFile(QDir(work_).filePath(QStringLiteral("updates.mhx")), fileHeader(0, {}, 50));
    map().Store().SetJournalPos(2);
    map().Store().SetJournalCount(2);
    w().mLayerSaveAll->trigger();
    EXPECT_FALSE(layer(0).ObjectsDeleted);
    EXPECT_EQ(layer(0).Objects.size(), 2u);
    // Two records of 8 + 128 bytes after the header.
    EXPECT_EQ(readFile(QDir(work_).filePath(QStringLiteral("a.shp"))).size(), 100 + 2 * 136);
    EXPECT_EQ(readFile(QDir(work_).filePath(QStringLiteral("b.shp"))), bBefore);
    EXPECT_EQ(map().Store().JournalPos(), 0);
    EXPECT_EQ(map().Store().JournalCount(), 0);
    EXPECT_FALSE(QFile::exists(QDir(work_).filePath(QStringLiteral("updates.mhp"))));
    EXPECT_FALSE(QFile::exists(QDir(work_).filePath(QStringLiteral("updates.mhx"))));
}

// Слой → Сохранить как onto the files of another layer of the project is
// refused with a word: that layer's files, its objects and its snapshots
// stay as they were.
TEST_F(LayerListTest, SaveAsOntoAnotherLayersFilesIsRefused)
{
    writeLayer(work_, QStringLiteral("a"), squares(2), 2);
    writeLayer(work_, QStringLiteral("b"), squares(3), 3);
    openLayer(QStringLiteral("a.shp"));
    openLayer(QStringLiteral("b.shp"));
    w().RebuildLayerList(true);
    w().ShowActiveLayerRow(0);
    map().Store().Project().ActiveLayer = 0;
    std::map<QString, QByteArray> before;
    for (const QString &f : QDir(work_).entryList(QDir::Files))
        before[f] = readFile(QDir(work_).filePath(f));
    testsupport::ScriptedAnswers answers;
    openFile(answers, QDir(work_).filePath(QStringLiteral("B.shp")));
    reply(answers, platform::mrOk);
    w().nLayerSaveAs->trigger();
    EXPECT_TRUE(answers.exhausted());
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("открыт в проекте")))
        << answers.messages()[0].text.toStdString();
    EXPECT_EQ(layer(0).FileName.toLower(), QStringLiteral("a.shp"));
    std::map<QString, QByteArray> after;
    for (const QString &f : QDir(work_).entryList(QDir::Files))
        after[f] = readFile(QDir(work_).filePath(f));
    EXPECT_TRUE(after == before);
}

TEST_F(LayerListTest, SaveAsCopiesTheFilesAndTakesNewSnapshots)
{
    writeLayer(work_, QStringLiteral("orig"), squares(2), 2);
    // The table's code page goes along, over the one another table left
    // under the new name.
    writeFile(QDir(work_).filePath(QStringLiteral("orig.cpg")), "UTF-8");
    writeFile(QDir(work_).filePath(QStringLiteral("copy.CPG")), "CP866");
    // So does the system of its coordinates, over another one's.
    const QByteArray wkt = "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
                           "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
    writeFile(QDir(work_).filePath(QStringLiteral("orig.prj")), wkt);
    writeFile(QDir(work_).filePath(QStringLiteral("copy.prj")), "PROJCS[\"stale\"]");
    const QString orig = QDir(work_).filePath(QStringLiteral("orig.shp"));
    const QByteArray saved = readFile(orig);
    openLayer(QStringLiteral("orig.shp"));
    w().RebuildLayerList(true);
    w().ShowActiveLayerRow(0);
    // An object appended in place since the layer was opened.
    const QByteArray appended = saved + polyContent(5, {1, 1, 2, 2});
    writeFile(orig, appended);

    {
        testsupport::ScriptedAnswers answers;
        openFile(answers, QDir(work_).filePath(QStringLiteral("copy.txt")));
        w().nLayerSaveAs->trigger();
        EXPECT_EQ(answers.fileRequests()[0].filter, QStringLiteral("Все форматы (*.shp)|*.shp|Слой ArcView (*.shp)|*.shp"));
        EXPECT_EQ(layer(0).FileName, QStringLiteral("orig.Shp"));
        EXPECT_FALSE(QFile::exists(QDir(work_).filePath(QStringLiteral("copy.txt"))));
    }
    testsupport::ScriptedAnswers answers;
    openFile(answers, QDir(work_).filePath(QStringLiteral("copy.shp")));
    w().nLayerSaveAs->trigger();
    EXPECT_EQ(layer(0).FileName, QStringLiteral("copy.shp"));
    const QString copy = QDir(work_).filePath(QStringLiteral("copy.shp"));
    EXPECT_EQ(readFile(copy), appended);
    for (const char *ext : {".shx", ".dbf"})
        EXPECT_EQ(readFile(QDir(work_).filePath(QStringLiteral("copy") + QLatin1String(ext))),
                  readFile(QDir(work_).filePath(QStringLiteral("orig") + QLatin1String(ext))))
            << ext;
    // (written under the spelling the file beside it had)
    EXPECT_EQ(readFile(QDir(work_).filePath(QStringLiteral("copy.CPG"))), QByteArray("UTF-8"));
    EXPECT_EQ(readFile(QDir(work_).filePath(QStringLiteral("copy.prj"))), wkt);
    // The old files are back at their saved state; the copies have
    // snapshots of their own.
    EXPECT_EQ(readFile(orig), saved);
    EXPECT_TRUE(snapshot(orig).isEmpty());
    EXPECT_EQ(readFile(snapshot(copy)), appended);

    // Closed without saving, each file comes back from its own snapshot.
    writeFile(copy, appended + "more");
    testsupport::ScriptedAnswers no;
    reply(no, platform::mrNo);
    w().QuerySaveProject(false, false, false);
    EXPECT_EQ(readFile(copy), appended);
    EXPECT_EQ(readFile(orig), saved);
}
