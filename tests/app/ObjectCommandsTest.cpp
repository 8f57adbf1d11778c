// The object commands of the map window on fixture layers: merge and split,
// the clipboard, delete, duplicate and reverse, undo and redo, removing
// digitized points, the information panel, the table editor's table and the
// pick menu's enabling.

#include "CommandFixtures.h"

#include "dialogs/FEditTable.h"
#include "mapdata/ObjectTextBlock.h"

#include <QScopedValueRollback>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include "platform/ui/FormClass.h"

using namespace cmdtest;

namespace {

// Records what the dialogs of later issues were asked.
class RecordingSeams : public dialogs::DialogSeams {
public:
    // Records each table path it is asked for, in call order, and returns true so the command
    // carries on as if the editor had run. The table-editor test counts these entries to see which
    // table was chosen, or whether any was asked for.
    bool ShowTableEditor(const QString &tablePath) override
    {
        tables.push_back(tablePath);
        return true;
    }
    // Only counts calls and ignores the host. Tests compare infoShown before and after a command
    // to tell whether the panel would have opened.
    bool ShowEditInfo(dialogs::MapWindowHost &) override
    {
        ++infoShown;
        return true;
    }
    // Keeps the mode of every request in order, duplicates included, because the coordinate-list
    // test compares the whole list.
    bool ShowCoordinateList(dialogs::MapWindowHost &, const QString &mode) override
    {
        lists.push_back(mode);
        return true;
    }
    // These fields only grow and are never cleared, so each test makes its own RecordingSeams;
    // infoShown starts at zero.
    QStringList tables, lists;
    int infoShown = 0;
};

// Adds nothing to CommandTest, so every test here uses that fixture's layers, window and clipboard
// unchanged.
class ObjectCommands : public CommandTest {};

} // namespace

// aSplit is the command that merges here. The test first shows it refusing a lone object, then
// shows it joining two objects from different layers.
TEST_F(ObjectCommands, MergeMakesOneObjectOfManyPartsInTheCurrentLayer)
{
    const int lines = addLayer(QStringLiteral("lines"), twoLines(), 2);
    const int locked = addLayer(QStringLiteral("locked"), twoLines(500), 2);
    setEditable(locked, false);
    makeCurrent(lines);
    pickTool();

    // One object alone is no merge.
    select(lines, 0);
    w().aSplit->trigger();
    EXPECT_EQ(liveObjects(lines), 2);
    EXPECT_TRUE(clipboard_.text().isEmpty());

    // A line of the layer and one of a locked layer: one object of two parts
    // in the current layer; the locked layer keeps its line.
    select(locked, 1);
    w().aSplit->trigger();
    // The merged object is appended at index 2. Source object 0 is only flagged Deleted, not
    // removed, and unselected object 1 stays live.
    ASSERT_EQ(layer(lines).Objects.size(), 3u);
    EXPECT_TRUE(layer(lines).Objects[0].Deleted);
    EXPECT_FALSE(layer(lines).Objects[1].Deleted);
    EXPECT_EQ(liveObjects(locked), 2);
    const TShpObject merged = read(lines, 2);
    // Parts follow the selection order. Part 0 comes from lines object 0 (X 0), and part 1 from
    // locked object 1 (X 500, Y 50).
    ASSERT_EQ(merged.Parts.size(), 2u);
    EXPECT_EQ(merged.Parts[0].Points.front().X, 0);
    EXPECT_EQ(merged.Parts[1].Points.front().X, 500);
    EXPECT_EQ(merged.Parts[1].Points.front().Y, 50);
    // The text block of the two objects stays on the clipboard.
    EXPECT_TRUE(clipboard_.text().startsWith(QStringLiteral("Tolvane Object")));
    EXPECT_TRUE(w().tbUndo->isEnabled());
}

TEST_F(ObjectCommands, SplitMakesAnObjectOfEveryPart)
{
    // One object with two parts, (0,0)-(100,0) and (0,50)-(100,50); aUnSplit is the command that
    // splits it.
    const ShapePair p = shapes(3, {0, 0, 100, 50}, {polyPoints(3, {{{0, 0}, {100, 0}}, {{0, 50}, {100, 50}}})});
    const int lines = addLayer(QStringLiteral("parts"), p, 1);
    pickTool();
    select(lines, 0);
    w().aUnSplit->trigger();
    // Each part becomes its own appended object, in part order, so the part at Y 50 lands at index
    // 2; the original is only flagged Deleted.
    ASSERT_EQ(layer(lines).Objects.size(), 3u);
    EXPECT_TRUE(layer(lines).Objects[0].Deleted);
    EXPECT_EQ(read(lines, 1).Parts.size(), 1u);
    EXPECT_EQ(read(lines, 2).Parts.size(), 1u);
    EXPECT_EQ(read(lines, 2).Parts[0].Points.front().Y, 50);
    EXPECT_TRUE(clipboard_.text().startsWith(QStringLiteral("Tolvane Object")));
}

// Ctrl+C and Ctrl+V, and Правка → Копировать and Вставить, which are
// available exactly when the keys do something (they stayed greyed while the
// keys worked) and do what the keys do; the keys stay the actions' alone.
TEST_F(ObjectCommands, CopyAndPasteGoThroughTheTextBlock)
{
    // Emitting aboutToShow runs the menu's enabling code just as opening the menu would, and then
    // both items are checked against the expected state.
    const auto menuShows = [&](bool copy, bool paste) {
        emit w().menuEdit->aboutToShow();
        EXPECT_EQ(w().N32->isEnabled(), copy);
        EXPECT_EQ(w().N98->isEnabled(), paste);
    };
    for (QAction *item : {w().N32, w().N98})
        EXPECT_EQ(item->shortcutContext(), Qt::WidgetShortcut);
    const int lines = addLayer(QStringLiteral("lines"), twoLines(), 2);
    select(lines, 1);
    // Without the pick tool nothing is copied.
    menuShows(false, false);
    // Without the pick tool the copy action leaves the clipboard empty even though an object is
    // selected.
    w().aCopyObjects->trigger();
    EXPECT_TRUE(clipboard_.text().isEmpty());
    pickTool();
    menuShows(true, false);
    w().N32->trigger();
    const QString block = clipboard_.text();
    EXPECT_TRUE(block.startsWith(QStringLiteral("Tolvane Object")));
    // Paste becomes available only once the clipboard holds a block, while copy stays on as long
    // as the tool and the selection are unchanged.
    menuShows(true, true);

    // The layer added last is the one the paste commands write into, so target receives the pasted
    // objects.
    const int target = addLayer(QStringLiteral("target"), twoLines(1000), 2);
    // A locked current layer takes nothing.
    setEditable(target, false);
    menuShows(true, false);
    w().aPasteObjects->trigger();
    EXPECT_EQ(layer(target).Objects.size(), 2u);
    setEditable(target, true);
    menuShows(true, true);
    w().aPasteObjects->trigger();
    ASSERT_EQ(layer(target).Objects.size(), 3u);
    // The pasted object keeps the coordinates of lines object 1 (X 0, Y 50) and is not moved onto
    // target's own lines at X 1000.
    EXPECT_EQ(read(target, 2).Parts[0].Points.front().Y, 50);
    EXPECT_EQ(read(target, 2).Parts[0].Points.front().X, 0);
    // Pasting again appends a second copy at index 3, so pasting does not use up the clipboard
    // block.
    w().N98->trigger();
    ASSERT_EQ(layer(target).Objects.size(), 4u);
    EXPECT_EQ(read(target, 3).Parts[0].Points.front().Y, 50);
    // Text of another kind on the clipboard: nothing to paste.
    clipboard_.setText(QStringLiteral("кв. 006"));
    menuShows(true, false);
}

TEST_F(ObjectCommands, DeleteDuplicateAndReverseNeedThePickToolAndAnEditableLayer)
{
    const int lines = addLayer(QStringLiteral("lines"), twoLines(), 2);
    select(lines, 0);

    // Nothing without the pick tool.
    w().mObjectDeleteClick();
    w().nObjectCopyClick();
    w().aRevase->trigger();
    EXPECT_EQ(layer(lines).Objects.size(), 2u);
    EXPECT_EQ(liveObjects(lines), 2);
    EXPECT_EQ(read(lines, 0).Parts[0].Points.front().X, 0);

    pickTool();
    // Duplicating on a locked current layer does nothing.
    setEditable(lines, false);
    w().nObjectCopyClick();
    // Reverse is refused on a locked layer too, not only duplicate: the first point's X stays 0.
    w().aRevase->trigger();
    EXPECT_EQ(layer(lines).Objects.size(), 2u);
    EXPECT_EQ(read(lines, 0).Parts[0].Points.front().X, 0);

    setEditable(lines, true);
    // Reversing changes the first point's X of object 0 from 0 to 100.
    w().aRevase->trigger();
    EXPECT_EQ(read(lines, 0).Parts[0].Points.front().X, 100);
    // The duplicate is taken from the object as it stands now, so the copy at index 2 already has
    // the reversed order (X 100).
    w().nObjectCopyClick();
    ASSERT_EQ(layer(lines).Objects.size(), 3u);
    EXPECT_EQ(read(lines, 2).Parts[0].Points.front().X, 100);

    // After the delete, two of the three records remain live and the selection is emptied.
    w().mObjectDeleteClick();
    EXPECT_TRUE(map().Selection().Entries.empty());
    EXPECT_EQ(liveObjects(lines), 2);
}

TEST_F(ObjectCommands, UndoAndRedoButtonsFollowTheJournal)
{
    const int lines = addLayer(QStringLiteral("lines"), twoLines(), 2);
    pickTool();
    select(lines, 0);
    // Each reversal is a separate journal entry, so two undo clicks are needed before undo turns
    // off.
    w().aRevase->trigger();
    map().Selection().Entries.clear();
    select(lines, 1);
    w().aRevase->trigger();
    EXPECT_TRUE(w().tbUndo->isEnabled());
    EXPECT_FALSE(w().tbRedo->isEnabled());

    w().tbUndo->click();
    w().tbUndo->click();
    EXPECT_FALSE(w().tbUndo->isEnabled());
    EXPECT_TRUE(w().tbRedo->isEnabled());
    EXPECT_EQ(read(lines, 0).Parts[0].Points.front().X, 0);

    // Redo replays the first undone change, object 0's reversal (X back to 100), and stays enabled
    // because object 1's reversal can still be redone.
    w().tbRedo->click();
    EXPECT_EQ(read(lines, 0).Parts[0].Points.front().X, 100);
    EXPECT_TRUE(w().tbRedo->isEnabled());
    // A new change drops what could be redone.
    map().Selection().Entries.clear();
    select(lines, 0);
    w().aRevase->trigger();
    EXPECT_FALSE(w().tbRedo->isEnabled());
    EXPECT_TRUE(w().tbUndo->isEnabled());
}

// "Правка" -> "Отменить" and "Вернуть" (Ctrl+Z, Ctrl+Y) are the buttons'
// commands, available when the buttons are.
TEST_F(ObjectCommands, UndoAndRedoOfTheEditMenuAreTheButtons)
{
    const int lines = addLayer(QStringLiteral("lines"), twoLines(), 2);
    EXPECT_EQ(w().N28->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(w().N29->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    // The menu items must mirror the toolbar buttons after every change, undo and redo.
    auto same = [&] {
        EXPECT_EQ(w().N28->isEnabled(), w().tbUndo->isEnabled());
        EXPECT_EQ(w().N29->isEnabled(), w().tbRedo->isEnabled());
    };
    // With an empty journal, after a redraw, both menu items are off.
    w().RedrawMap();
    EXPECT_FALSE(w().N28->isEnabled());
    EXPECT_FALSE(w().N29->isEnabled());
    pickTool();
    select(lines, 0);
    w().aRevase->trigger();
    same();
    ASSERT_TRUE(w().N28->isEnabled());
    w().N28->trigger();
    EXPECT_EQ(read(lines, 0).Parts[0].Points.front().X, 0);
    same();
    ASSERT_TRUE(w().N29->isEnabled());
    w().N29->trigger();
    EXPECT_EQ(read(lines, 0).Parts[0].Points.front().X, 100);
    same();
}

TEST_F(ObjectCommands, DelRemovesDigitizedPointsAndEndsTheFigure)
{
    addLayer(QStringLiteral("lines"), twoLines(), 2);
    map().ResetPicture();
    w().pbDraw->setChecked(true);
    TMapVyk &m = map();
    // Drawing set by hand, together with the enabled action and its Delete key, recreates the
    // state of a figure in progress.
    m.Drag().Drawing = true;
    w().NDelPoint->setEnabled(true);
    w().NDelPoint->setShortcut(QKeySequence(Qt::Key_Delete));
    // Three digitized points at X 1000, 1010 and 1020, all at Y 1000.
    for (double x : {1000.0, 1010.0, 1020.0}) {
        TNewPoint p;
        p.Point.X = x;
        p.Point.Y = 1000;
        m.Store().NewObject().Points.push_back(p);
    }
    const QList<QLabel *> panels = platform::statusPanels(w().MapStatusBar);
    // Each trigger removes one point: 3 to 2 keeps drawing and fills status panel 4. Removing the
    // last point ends the figure, disables the action and clears its Delete shortcut.
    w().NDelPoint->trigger();
    ASSERT_EQ(m.Store().NewObject().Points.size(), 2u);
    EXPECT_TRUE(m.Drag().Drawing);
    EXPECT_FALSE(panels[4]->text().isEmpty());
    w().NDelPoint->trigger();
    EXPECT_EQ(m.Store().NewObject().Points.size(), 1u);
    w().NDelPoint->trigger();
    EXPECT_TRUE(m.Store().NewObject().Points.empty());
    EXPECT_FALSE(m.Drag().Drawing);
    EXPECT_FALSE(w().NDelPoint->isEnabled());
    EXPECT_TRUE(w().NDelPoint->shortcut().isEmpty());

    // The ruler removes its points alike; another tool leaves them.
    m.Drag().Drawing = true;
    // resize gives two default points. The pick tool leaves them untouched, while the ruler
    // (TbLen) removes one.
    m.Store().NewObject().Points.resize(2);
    w().PBPick->setChecked(true);
    w().NDelPointClick();
    EXPECT_EQ(m.Store().NewObject().Points.size(), 2u);
    w().TbLen->setChecked(true);
    w().NDelPointClick();
    EXPECT_EQ(m.Store().NewObject().Points.size(), 1u);
}

TEST_F(ObjectCommands, TheDrawButtonThrowsAwayTheFigure)
{
    TMapVyk &m = map();
    m.Drag().Drawing = true;
    m.Store().NewObject().Points.resize(3);
    m.Store().NewObject().Values.push_back({QStringLiteral("ID"), QStringLiteral("1")});
    // Choosing the text kind checks the draw button but keeps the figure's three points.
    w().nDrawPointClick(w().nDrawText);
    EXPECT_TRUE(w().pbDraw->isChecked());
    EXPECT_EQ(w().FDrawKind, w().nDrawText);
    EXPECT_EQ(m.Store().NewObject().Points.size(), 3u);
    w().NDelPoint->setEnabled(true);
    w().NDelPoint->setShortcut(QKeySequence(Qt::Key_Delete));
    // Clicking the draw button resets the kind to polygon, ends drawing and drops both the points
    // and the attribute values.
    w().pbDraw->click();
    EXPECT_EQ(w().FDrawKind, w().nDrawPolygon);
    EXPECT_FALSE(m.Drag().Drawing);
    EXPECT_TRUE(m.Store().NewObject().Points.empty());
    EXPECT_TRUE(m.Store().NewObject().Values.empty());
    // The figure has ended: no point is left to remove.
    EXPECT_FALSE(w().NDelPoint->isEnabled());
    EXPECT_TRUE(w().NDelPoint->shortcut().isEmpty());
}

TEST_F(ObjectCommands, TheInformationPanelSaysWhyItStaysShut)
{
    RecordingSeams seams;
    // The rollback puts the recording seams into services_.Dialogs for this scope. seams is
    // declared first, so it outlives the restore of the previous pointer.
    QScopedValueRollback<dialogs::DialogSeams *> installed(services_.Dialogs, &seams);
    const int lines = addLayer(QStringLiteral("lines"), twoLines(), 2);
    struct Case {
        QToolButton *tool;
        bool selected;
        const char *message; // null: the panel opens
    };
    // Pick and select need a selection. Zoom opens the panel only with a selection, otherwise it
    // asks for a selection mode. Draw is refused even with a selection.
    const Case cases[] = {
        {w().PBPick, false, "Нет выбранных объектов"},
        {w().pbSelect, false, "Нет выбранных объектов"},
        {w().PBZoom, false, "Выберите режим выбора объектов"},
        {w().pbDraw, true, "Выберите режим выбора объектов"},
        {w().PBPick, true, nullptr},
        {w().PBZoom, true, nullptr},
    };
    for (const Case &c : cases) {
        map().Selection().Entries.clear();
        if (c.selected)
            select(lines, 0);
        c.tool->setChecked(true);
        const int before = seams.infoShown;
        // An Ok reply is scripted only for cases that expect a message, and each case must produce
        // exactly one message or none at all.
        testsupport::ScriptedAnswers answers;
        if (c.message)
            reply(answers, platform::mrOk);
        w().nEditInfoClick();
        if (c.message) {
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_EQ(answers.messages()[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(seams.infoShown, before);
        } else {
            EXPECT_TRUE(answers.messages().empty());
            EXPECT_EQ(seams.infoShown, before + 1);
        }
    }
    // The action is silent, and not for the zoom tool.
    map().Selection().Entries.clear();
    w().aEditInfoExecute();
    select(lines, 0);
    w().PBZoom->setChecked(true);
    w().aEditInfoExecute();
    EXPECT_EQ(seams.infoShown, 2);
    w().pbSelect->setChecked(true);
    w().aEditInfoExecute();
    EXPECT_EQ(seams.infoShown, 3);
}

TEST_F(ObjectCommands, TheDefaultDialogsOpenFromTheirCommands)
{
    // Without a dialog service of the tests' own the program's dialogs open.
    const int lines = addLayer(QStringLiteral("lines"), twoLines(), 2);
    pickTool();
    select(lines, 0);
    w().nEditInfoClick();
    ASSERT_NE(platform::findApplicationWindow(u"EditInfo"), nullptr);
    EXPECT_TRUE(platform::findApplicationWindow(u"EditInfo")->isVisible());
    testsupport::ScriptedAnswers answers;
    QString editedTable;
    QStringList shown;
    // Each scripted dialog records its object name, takes the table path from a TEditTable, and is
    // cancelled.
    const auto cancel = [&](QDialog &d) {
        shown << d.objectName();
        if (auto *editor = dynamic_cast<TEditTable *>(&d))
            editedTable = editor->FTableFile;
        return int(platform::mrCancel);
    };
    // One answer for each of the six commands below, which together open the six dialogs listed in
    // shown.
    for (int i = 0; i < 6; ++i)
        maptest::dialog(answers, cancel);
    // Both nObjectNewClick and nVYKEditClick open NewMapPoint, as the first two names in shown
    // confirm.
    w().nObjectNewClick();
    w().nVYKEditClick();
    w().aProLayer->trigger();
    w().aProData->trigger();
    EXPECT_EQ(QFileInfo(editedTable).fileName(), QStringLiteral("lines.dbf"));
    w().aProView->trigger();
    w().aVykView->trigger();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("NewMapPoint"), QStringLiteral("NewMapPoint"),
                                  QStringLiteral("ProLayer"), QStringLiteral("EditTable"), QStringLiteral("ProLegend"),
                                  QStringLiteral("MapView")}));
    // Cancelling every dialog leaves the objects and the selection as they were.
    EXPECT_EQ(layer(lines).Objects.size(), 2u);
    EXPECT_EQ(map().Selection().Entries.size(), 1u);
}

TEST_F(ObjectCommands, TheTableEditorOpensTheTableOfTheWorkFolderFirst)
{
    RecordingSeams seams;
    QScopedValueRollback<dialogs::DialogSeams *> installed(services_.Dialogs, &seams);
    // A layer of another folder: its own table, unless the work folder has
    // one of its name.
    const QString other = folder(QStringLiteral("other.dir"));
    writeLayer(other, QStringLiteral("roads"), twoLines(), 2);
    const int roads = openLayer(QDir(other).filePath(QStringLiteral("roads.shp")));
    w().RebuildLayerList(false);
    makeCurrent(roads);
    w().aProData->trigger();
    ASSERT_EQ(seams.tables.size(), 1);
    EXPECT_EQ(QFileInfo(seams.tables[0]).canonicalFilePath(),
              QFileInfo(QDir(other).filePath(QStringLiteral("roads.dbf"))).canonicalFilePath());

    // The table found in the work folder under the layer's name wins.
    layer(roads).FileName = QStringLiteral("roads.shp");
    writeFile(QDir(work_).filePath(QStringLiteral("roads.dbf")), idTable(2));
    w().aProData->trigger();
    ASSERT_EQ(seams.tables.size(), 2);
    EXPECT_EQ(QFileInfo(seams.tables[1]).canonicalFilePath(),
              QFileInfo(QDir(work_).filePath(QStringLiteral("roads.dbf"))).canonicalFilePath());

    // No table: no editor.
    QFile::remove(QDir(work_).filePath(QStringLiteral("roads.dbf")));
    // With a bare file name and no work-folder table, no editor opens even though other.dir still
    // holds roads.dbf.
    w().aProData->trigger();
    EXPECT_EQ(seams.tables.size(), 2);
}

TEST_F(ObjectCommands, TheCoordinateListOpensForNewAndEditedObjects)
{
    RecordingSeams seams;
    QScopedValueRollback<dialogs::DialogSeams *> installed(services_.Dialogs, &seams);
    const int lines = addLayer(QStringLiteral("lines"), twoLines(), 2);
    // nObjectNewClick asks for "New", and nObjectEditClick asks for "Edit" even with nothing
    // selected; nVYKEditClick adds nothing here.
    w().nObjectNewClick();
    w().nObjectEditClick();
    // The pick menu's "Изменить объект" needs a selection.
    w().nVYKEditClick();
    select(lines, 0);
    w().nVYKEditClick();
    // A parcel of a standard cadastral layer goes to the host product.
    layer(lines).MapType = 2;
    w().nVYKEditClick();
    EXPECT_EQ(seams.lists, (QStringList{QStringLiteral("New"), QStringLiteral("Edit"), QStringLiteral("Edit")}));
}

TEST_F(ObjectCommands, ThePickMenuEnablesWhatTheSelectionAndTheActiveLayerAllow)
{
    const int lines = addLayer(QStringLiteral("lines"), twoLines(), 2);
    struct Case {
        Byte mapType, objType;
        bool pick, selected;
        bool reverse;   // "Изменить направление", the zones, "Сохранить выбранные"
        bool labels;    // "Добавить обозначения"
        bool host;      // "Выбор объекта" and the cadastral items
    };
    // The reverse group is on for lines, polygons and texts, but not for points or map types 2, 16
    // and 4. Labels depend on map type 8 alone, whatever the tool. The host items are on only for
    // types 2 and 16.
    const Case cases[] = {
        {1, 2, true, true, true, false, false},   // lines
        {1, 3, true, true, true, false, false},   // polygons
        {1, 1, true, true, false, false, false},  // points
        {8, 0, true, true, true, true, false},    // texts
        {8, 0, false, true, false, true, false},  // not the pick tool
        {1, 2, true, false, false, false, false}, // nothing selected
        {2, 3, true, true, false, false, true},   // parcels
        {16, 3, true, true, false, false, true},
        {4, 3, true, true, false, false, false},
    };
    for (const Case &c : cases) {
        layer(lines).MapType = c.mapType;
        layer(lines).ObjType = c.objType;
        map().Selection().Entries.clear();
        if (c.selected)
            select(lines, 0);
        (c.pick ? w().PBPick : w().PBZoom)->setChecked(true);
        // The popup handler recomputes every item's enabling from the current tool, selection and
        // layer kind.
        w().pMenuPickPopup();
        SCOPED_TRACE(testing::Message() << int(c.mapType) << "/" << int(c.objType) << " pick " << c.pick);
        for (QAction *a : {w().nRevase, w().nBufferForPoint, w().nBufferForLine, w().nBufferForPoly,
                           w().nSaveSelected})
            EXPECT_EQ(a->isEnabled(), c.reverse) << a->objectName().toStdString();
        EXPECT_EQ(w().nAppendLabel->isEnabled(), c.labels);
        for (QAction *a : {w().nVYKSelect, w().nVYKNumber, w().nVYKAutoLabel, w().nVYKMark, w().nVYKOk,
                           w().nVYKUnMark, w().nVYKUnOk})
            EXPECT_EQ(a->isEnabled(), c.host) << a->objectName().toStdString();
        // These items follow the selection alone: with the zoom tool and a selection they are
        // still enabled.
        for (QAction *a : {w().nSelectObject, w().nStatistic, w().nVYKEdit, w().nVYKView, w().nObjectDelete})
            EXPECT_EQ(a->isEnabled(), c.selected) << a->objectName().toStdString();
    }
}

TEST_F(ObjectCommands, TheEditMenuEnablesDeleteForThePickToolWithASelection)
{
    const int lines = addLayer(QStringLiteral("lines"), twoLines(), 2);
    w().menuEditClick();
    // Delete stays off with no selection, and also with a selection but without the pick tool.
    EXPECT_FALSE(w().mObjectDelete->isEnabled());
    select(lines, 0);
    w().menuEditClick();
    EXPECT_FALSE(w().mObjectDelete->isEnabled());
    pickTool();
    w().menuEditClick();
    EXPECT_TRUE(w().mObjectDelete->isEnabled());
}

TEST_F(ObjectCommands, DisplayFiltersFormARadioGroupAndToggles)
{
    w().nShowMark->trigger();
    EXPECT_TRUE(w().nShowMark->isChecked());
    EXPECT_FALSE(w().nShowAll->isChecked());
    w().nShowFilter->trigger();
    EXPECT_TRUE(w().nShowFilter->isChecked());
    EXPECT_FALSE(w().nShowMark->isChecked());
    // nShowPassive is outside the radio group: choosing a filter leaves it checked, and its own
    // trigger unchecks it.
    EXPECT_TRUE(w().nShowPassive->isChecked());
    w().nShowPassive->trigger();
    EXPECT_FALSE(w().nShowPassive->isChecked());
}
