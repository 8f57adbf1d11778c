/*
 * The search window (TFindTolvane) and its quick-search box (TFirstFind) are each created once, on
 * first use, and deleted together. The window writes an SQL text into MapMemo, built from the
 * active layer's table and the three combo texts. It runs that text through MapQuery and shows the
 * result in a grid through SearchGridModel, keeping the grid's current cell and selected rows in
 * step with the query's record and marks. Text typed into the box, or bytes taken by a
 * SearchServer, reach HandleRequestText. That method treats the request as an SQL form, a field
 * form or an address form, selects the objects it finds, and centres or zooms the map on them. On
 * a DbError it restores the selection, the hit list and the memo. FLayerIndex and quiet_ are state
 * shared by every step: each search sets the layer it works on, and quiet_ keeps combo edits made
 * by the code from starting a search of their own.
 */
#include "dialogs/FFind.h"

#include "dialogs/DialogSeams.h"
#include "dialogs/FTransformForm.h"
#include "dialogs/MapWindowHost.h"
#include "mapdata/BinaryFile.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/ui/FormTranslation.h"
#include "mapengine/MapControlCore.h"
#include "platform/DateText.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "platform/TypedNumber.h"
#include "platform/UserAnswers.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Query.h"
#include "platform/db/SqlSupport.h"
#include "platform/ui/FormClass.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <functional>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using platform::db::DbError;
using platform::db::Field;
using platform::db::FieldType;
using dialogs::ui::speedButton;
using namespace dialogs;

namespace {

using platform::named;

// FindTolvane and FirstFind create these on their first call, and FreeFindWindows deletes both
// together, so the box's pointer to the search window never outlives that window.
TFindTolvane *FindInstance = nullptr;
TFirstFind *FirstInstance = nullptr;

// Every engine error reaches the user the same way: its message in an error box that has only an
// OK button.
void showError(const DbError &e)
{
    platform::messageDlg(e.message(), platform::MsgType::Error, platform::mbOK);
}

// The grid's model: redraws the map after a value typed into the grid was
// written (numbers are shown and edited as the table keeps them, by the
// data set's model).
class SearchGridModel : public platform::db::DataSetModel {
public:
    using DataSetModel::DataSetModel;
    // Called before a value typed into the grid is written, and after it was.
    std::function<void()> writing, written;
    // written runs only when the base model reports that the value was stored, so a refused value
    // does not redraw the map. writing runs before every attempt, even one that fails.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (writing)
            writing();
        const bool done = DataSetModel::setData(index, value, role);
        if (done && written)
            written();
        return done;
    }
};

// Runs a step of the window; the engine's errors are shown and end the step.
template <class F>
void guarded(F f)
{
    // Only DbError is caught here; any other exception leaves the step and passes on to the
    // caller.
    try {
        f();
    } catch (const DbError &e) {
        showError(e);
    }
}

} // namespace

// The single window is bound again to the map passed on every call, so it works for the last map
// that asked. Its form is translated only once, when it is created.
TFindTolvane *FindTolvane(MapWindowHost &map)
{
    if (!FindInstance) {
        FindInstance = new TFindTolvane(nullptr);
        MapFunctions::TranslateForm(FindInstance->objectName());
    }
    FindInstance->setMapWindow(map);
    return FindInstance;
}

TFirstFind *FirstFind(MapWindowHost &map)
{
    // The box hands its requests to the search window, which works for `map`.
    TFindTolvane *finder = FindTolvane(map);
    // The search window is fetched first because the box is built around it. Later calls return
    // the existing box, whose finder is still the same single window, because both are freed
    // together.
    if (!FirstInstance) {
        FirstInstance = new TFirstFind(finder, nullptr);
        MapFunctions::TranslateForm(FirstInstance->objectName());
    }
    return FirstInstance;
}

void FreeFindWindows()
{
    // The box goes first, since it points at the search window deleted after it.
    delete FirstInstance;
    FirstInstance = nullptr;
    delete FindInstance;
    FindInstance = nullptr;
}

// ---------------------------------------------------------------------------
// The search window

TFindTolvane::TFindTolvane(QWidget *parent)
    : QDialog(parent), MapQuery(std::make_unique<platform::db::Query>())
{
    setObjectName(QStringLiteral("FindTolvane"));
    platform::tagForm(this, "TFindTolvane", "TForm");
    // Values changed in the grid or by an SQL statement date their rows, as
    // the attribute panel's do.
    MapQuery->setEditDateField(QStringLiteral("DATEEDIT"));
    setWindowTitle(QStringLiteral("Найти"));
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QGridLayout;
    Label1 = named(new QLabel(QStringLiteral("Объект"), this), "Label1", "TLabel");
    Label2 = named(new QLabel(QStringLiteral("Улица"), this), "Label2", "TLabel");
    Label3 = named(new QLabel(QStringLiteral("Номер дома"), this), "Label3", "TLabel");
    cbNameObject = named(new QComboBox(this), "cbNameObject", "TComboBox");
    cbNameStreet = named(new QComboBox(this), "cbNameStreet", "TComboBox");
    cbNameHouse = named(new QComboBox(this), "cbNameHouse", "TComboBox");
    // The three label and combo pairs fill columns 0 to 2 of rows 0 and 1. The counter then runs
    // on, so the three buttons sit in row 1 at columns 3, 4 and 5.
    int column = 0;
    for (auto [label, combo] : {std::pair{Label1, cbNameObject}, {Label2, cbNameStreet}, {Label3, cbNameHouse}}) {
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMinimumWidth(140);
        top->addWidget(label, 0, column);
        top->addWidget(combo, 1, column++);
        // Each change of a combo's text rebuilds and reruns the search, unless quiet_ is set (see
        // comboChanged).
        connect(combo, &QComboBox::currentTextChanged, this, [this] { comboChanged(); });
    }
    BtnFind = named(new QPushButton(QStringLiteral("Найти"), this), "BtnFind", "TButton");
    BtnNext = named(new QPushButton(QStringLiteral("Найти далее"), this), "BtnNext", "TButton");
    BitBtn3 = named(new QPushButton(QStringLiteral("Закрыть"), this), "BitBtn3", "TBitBtn");
    top->addWidget(BtnFind, 1, column++);
    top->addWidget(BtnNext, 1, column++);
    top->addWidget(BitBtn3, 1, column++);
    layout->addLayout(top);

    auto *tools = new QHBoxLayout;
    sbTableActive = speedButton(this, "sbTableActive", QStringLiteral("▶"), QStringLiteral("Открыть базу данных"));
    sbTableQuery = speedButton(this, "sbTableQuery", QStringLiteral("⚡"), QStringLiteral("Выполнить запрос"));
    tbSortDown = speedButton(this, "tbSortDown", QStringLiteral("↓"), QStringLiteral("Сортировка по возрастанию"));
    tbSortUp = speedButton(this, "tbSortUp", QStringLiteral("↑"), QStringLiteral("Сортировка по убыванию"));
    // A QButtonGroup is exclusive by default, so checking one sort button unchecks the other.
    auto *sortGroup = new QButtonGroup(this);
    for (QToolButton *b : {tbSortDown, tbSortUp}) {
        b->setCheckable(true);
        sortGroup->addButton(b);
    }
    for (QToolButton *b : {sbTableActive, sbTableQuery, tbSortDown, tbSortUp})
        tools->addWidget(b);
    tools->addStretch();
    layout->addLayout(tools);

    MapMemo = named(new QPlainTextEdit(this), "MapMemo", "TMemo");
    MapMemo->setMaximumHeight(90);
    MapMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(MapMemo);
    Memo = named(new QPlainTextEdit(this), "Memo", "TMemo");
    Memo->setVisible(false);

    dbMapGrid = named(new QTableView(this), "dbMapGrid", "TDBGrid");
    // The model reads rows straight from MapQuery. The window owns it as a child, and the
    // destructor detaches it from the query first.
    auto *model = new SearchGridModel(MapQuery.get(), this);
    // The objects' legend colours and labels follow their values.
    model->written = [this] { mapWindow().RedrawMap(); };
    MapSource = model;
    MapSource->setObjectName(QStringLiteral("MapSource"));
    dbMapGrid->setModel(MapSource);
    // Every digit of a number field shows: the view's default width cut a
    // survey coordinate ("5399880.00") short. Done on every new result (the
    // header lays its columns out anew then).
    connect(MapSource, &QAbstractItemModel::modelReset, this, [this] { fitNumberColumns(); });
    // Extended selection lets several rows be marked at once. nInfoClick then selects each marked
    // row's object together.
    dbMapGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbMapGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbMapGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(dbMapGrid, 1);

    pMapMenu = named(new QMenu(this), "pMapMenu", "TPopupMenu");
    nSelect = named(pMapMenu->addAction(QStringLiteral("Выбор")), "nSelect", "TMenuItem");
    nInfo = named(pMapMenu->addAction(QStringLiteral("Изменение")), "nInfo", "TMenuItem");
    N2 = named(pMapMenu->addAction(QStringLiteral("Очистка выбра")), "N2", "TMenuItem");

    StatusBar1 = named(new QStatusBar(this), "StatusBar1", "TStatusBar");
    StatusBar1->setSizeGripEnabled(false);
    platform::addStatusPanel(StatusBar1, QStringLiteral("Параметры поиска регулитуются в параметрах объектов"), 1);
    layout->addWidget(StatusBar1);
    // A figure typed with more decimals than its field holds is stored
    // rounded, and the status line says so until the next value typed or
    // the next result.
    model->writing = [this] { StatusBar1->clearMessage(); };
    connect(model, &QAbstractItemModel::modelReset, StatusBar1, [this] { StatusBar1->clearMessage(); });
    connect(model, &platform::db::DataSetModel::valueRounded, StatusBar1,
            [this](const QString &note) { StatusBar1->showMessage(note); });

    connect(BtnFind, &QPushButton::clicked, this, [this] { BtnFindClick(); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { BtnNextClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { close(); });
    connect(sbTableActive, &QToolButton::clicked, this, [this] { sbTableActiveClick(); });
    connect(sbTableQuery, &QToolButton::clicked, this, [this] { sbTableQueryClick(); });
    connect(tbSortDown, &QToolButton::clicked, this, [this] { SortClick(true); });
    connect(tbSortUp, &QToolButton::clicked, this, [this] { SortClick(false); });
    connect(nSelect, &QAction::triggered, this, [this] { nSelectClick(); });
    connect(nInfo, &QAction::triggered, this, [this] { nInfoClick(); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    // A double-click does the same as the menu's first item: it shows the current row's object.
    connect(dbMapGrid, &QTableView::doubleClicked, this, [this] { nSelectClick(); });
    connect(dbMapGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // The items are enabled or disabled for the current result before the menu opens.
        pMapMenuPopup();
        pMapMenu->popup(dbMapGrid->viewport()->mapToGlobal(p));
    });
    // The grid's current cell is the query's record; its column the selected one.
    connect(dbMapGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // The view reports an invalid index when it loses its current cell, for example on
                // a model reset; the query is not moved then.
                if (!current.isValid())
                    return;
                MapSource->setSelectedColumn(current.column());
                MapSource->setCurrentRow(current.row());
            });
    connect(dbMapGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &on, const QItemSelection &off) {
                // Selection is by cell, so a row loses its mark only when none of its cells stays
                // selected. Clearing one cell of a row with other cells still selected keeps the
                // mark.
                for (const QModelIndex &i : off.indexes())
                    if (!dbMapGrid->selectionModel()->isRowSelected(i.row(), QModelIndex()) &&
                        !dbMapGrid->selectionModel()->rowIntersectsSelection(i.row(), QModelIndex()))
                        MapSource->setMarked(i.row(), false);
                // A row is marked once any of its cells is selected. Marking it again when it
                // already has a mark changes nothing.
                for (const QModelIndex &i : on.indexes())
                    MapSource->setMarked(i.row(), true);
            });
    // When the query moves by itself (next, locate or a rerun), the grid's current cell follows
    // it, in the column last selected or column 0. NoUpdate leaves the user's selection and marks
    // as they are.
    connect(MapSource, &platform::db::DataSetModel::currentRowChanged, this, [this](int row) {
        if (row >= 0 && dbMapGrid->currentIndex().row() != row) {
            const int column = std::max(0, MapSource->selectedColumn());
            dbMapGrid->selectionModel()->setCurrentIndex(MapSource->index(row, column), QItemSelectionModel::NoUpdate);
        }
    });
}

TFindTolvane::~TFindTolvane()
{
    // The model lets go of the query before it goes.
    MapSource->setDataSet(nullptr);
}

// A layer index counts only while a map control exists and the index lies within its project's
// layer list. The -1 used for "no layer" always fails.
bool TFindTolvane::validLayer(int layer) const
{
    const MapControlCore *m = mapWindow().mapControl();
    return m && layer >= 0 && static_cast<size_t>(layer) < m->Store().Project().Layers.size();
}

// Four conditions must all hold: the store lets the layer be written, the layer is marked Edited,
// its table file is found on disk, and that file is not read-only.
bool TFindTolvane::gridWritable() const
{
    if (!validLayer(FLayerIndex) || !map()->Store().LayerWritable(FLayerIndex))
        return false;
    const TMapLayer &L = map()->Store().Project().Layers[static_cast<size_t>(FLayerIndex)];
    if (!L.Edited)
        return false;
    const QString table = search::layerTableName(L.FileName);
    const QString found = platform::findExistingPath(platform::resolveIn(map()->Store().WorkDir(), table));
    return !found.isEmpty() && !mapdata::isReadOnlyFile(found);
}

// A closed query, or an open one without rows, gives false.
bool TFindTolvane::resultHasRows() const
{
    return MapQuery->active() && MapQuery->recordCount() > 0;
}

namespace {

// Canonical paths resolve links and relative parts, and they are empty for files that do not
// exist. So two missing files never count as the same table, and neither does an empty name.
bool sameTableFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

// A result can lead to an object either by an ID field or, failing that, by being read straight
// from the layer's own table (see rowObject).
bool TFindTolvane::resultHasId() const
{
    if (!MapQuery->active())
        return false;
    if (MapQuery->findField(u"ID"))
        return true;
    return validLayer(FLayerIndex) && rowObject() >= 0;
}

// This gives the zero-based object index of the query's current record. When the query reads the
// layer's own table file, the source record number gives it: record 5 is object 4. Otherwise the
// ID field gives it, where ID 7 is object 6. With neither, or with no current record, the result
// is -1.
int TFindTolvane::rowObject() const
{
    if (!MapQuery->active() || MapQuery->recNo() < 1)
        return -1;
    if (validLayer(FLayerIndex)) {
        const QString source = MapQuery->sourceTableFile();
        const QString table = platform::resolveIn(
            map()->Store().WorkDir(),
            search::layerTableName(map()->Store().Project().Layers[static_cast<size_t>(FLayerIndex)].FileName));
        if (sameTableFile(source, platform::findExistingPath(table)))
            return static_cast<int>(MapQuery->sourceRecNo()) - 1;
    }
    const Field *id = MapQuery->findField(u"ID");
    return id ? id->asInteger() - 1 : -1;
}

// The layer's object, street and house field names, in the order buildSearchSql and locateHit
// expect.
void TFindTolvane::layerSearchFields(int layer, search::SearchFields &fields) const
{
    const TMapLayer &L = map()->Store().Project().Layers[static_cast<size_t>(layer)];
    fields = {L.FieldNameObject, L.FieldNameStreet, L.FieldNameHouse};
}

void TFindTolvane::comboChanged()
{
    // quiet_ is set while FillValueList refills a combo and while a request is handled. Their
    // changes to combo texts must not start a search of their own.
    if (quiet_)
        return;
    guarded([this] { BuildSearchQuery(); });
}

// A new SQL text is written into the memo only when the layer's table file exists. Without it the
// memo keeps its last text, and runMemo reruns that.
void TFindTolvane::BuildSearchQuery()
{
    if (!validLayer(FLayerIndex))
        return;
    CloseQuery();
    MapQuery->setDatabaseName(map()->Store().WorkDir());
    const TMapLayer &L = map()->Store().Project().Layers[static_cast<size_t>(FLayerIndex)];
    const QString table = search::layerTableName(L.FileName);
    const QString path = platform::resolveIn(map()->Store().WorkDir(), table);
    if (platform::fileExists(path)) {
        search::SearchFields fields;
        layerSearchFields(FLayerIndex, fields);
        const search::SearchFields texts{cbNameObject->currentText(), cbNameStreet->currentText(),
                                         cbNameHouse->currentText()};
        MapMemo->setPlainText(search::buildSearchSql(table, fields, texts).join(u'\n'));
    }
    runMemo();
}

// A query of its own reads the list, so MapQuery and the grid keep their result. Clearing and
// refilling the combo would fire currentTextChanged, so quiet_ is held. The typed text is saved
// and put back, with no list item chosen (index -1).
void TFindTolvane::FillValueList(const QString &sql, QComboBox *combo)
{
    platform::db::Query q;
    q.setDatabaseName(map() ? map()->Store().WorkDir() : QString());
    q.setSqlText(sql);
    q.open();
    const bool wasQuiet = std::exchange(quiet_, true);
    const QString text = combo->currentText();
    combo->clear();
    for (q.first(); !q.eof(); q.next()) {
        // Only the first column of each row is read, and empty values are left out of the list.
        const QString v = q.fieldCount() > 0 ? q.field(0).asString() : QString();
        if (!v.isEmpty())
            combo->addItem(v);
    }
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
    quiet_ = wasQuiet;
}

// The search is rebuilt only when no query is open, or when the open query's SQL, lower-cased,
// does not mention the active layer's table. A query the user typed against the same table stays
// when the window is shown again.
void TFindTolvane::PrepareToShow()
{
    FLayerIndex = mapWindow().activeLayer();
    if (!validLayer(FLayerIndex))
        return;
    const TMapLayer &L = map()->Store().Project().Layers[static_cast<size_t>(FLayerIndex)];
    const QString table = platform::ansiLowerCase(search::layerTableName(L.FileName));
    if (!MapQuery->active() || !platform::ansiLowerCase(MapQuery->sqlText()).contains(table))
        BuildSearchQuery();
    const std::pair<QString, std::pair<QComboBox *, QLabel *>> combos[] = {
        {L.FieldNameObject, {cbNameObject, Label1}},
        {L.FieldNameStreet, {cbNameStreet, Label2}},
        {L.FieldNameHouse, {cbNameHouse, Label3}}};
    for (const auto &[field, controls] : combos) {
        // A combo shows only when the layer names its field and that field is in the current
        // result. A query that selects other columns hides it.
        const bool has = !field.isEmpty() && MapQuery->active() && MapQuery->findField(field);
        controls.first->setVisible(has);
        controls.second->setVisible(has);
        if (has)
            FillValueList(search::valueListSql(field, search::layerTableName(L.FileName)), controls.first);
    }
}

void TFindTolvane::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    guarded([this] { PrepareToShow(); });
}

// Columns are only ever widened, never narrowed. A number field of size 10 needs the width of
// "0000000000" plus the margins.
void TFindTolvane::fitNumberColumns()
{
    platform::db::DataSet *ds = MapSource->dataSet();
    if (!ds || !ds->active())
        return;
    const QFontMetrics metrics(dbMapGrid->font());
    // The cell's text margins and the grid line.
    const int margins = 2 * (dbMapGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, dbMapGrid) + 1) + 4;
    for (int c = 0; c < MapSource->columnCount() && c < ds->fieldCount(); ++c) {
        const Field &f = ds->field(c);
        if (!platform::db::isNumericType(f.dataType()) || f.size() <= 0)
            continue;
        const int needed = metrics.horizontalAdvance(QString(f.size(), u'0')) + margins;
        if (dbMapGrid->columnWidth(c) < needed)
            dbMapGrid->setColumnWidth(c, needed);
    }
}

// Before the rerun, this keeps the current row's ID and the selected column. After it, it locates
// that ID again and puts the column back, so rerunning a query keeps the user's place. An ID of 0
// or less is not sought.
void TFindTolvane::runMemo()
{
    int id = 0;
    if (Field *f = MapQuery->active() && MapQuery->recNo() > 0 ? MapQuery->findField(u"ID") : nullptr)
        id = f->asInteger();
    const int column = MapSource->selectedColumn();
    CloseQuery();
    // This can throw after the close above, so a table whose header the engine would misread
    // leaves the grid closed instead of showing wrong rows.
    checkSearchedTable();
    MapQuery->setDatabaseName(map() ? map()->Store().WorkDir() : QString());
    MapQuery->setSqlText(MapMemo->toPlainText());
    // The grid writes into the table only for a layer that may be edited.
    MapQuery->setReadOnly(!gridWritable());
    MapQuery->open();
    if (id > 0 && MapQuery->findField(u"ID"))
        MapQuery->locate(QStringLiteral("ID"), id);
    if (column >= 0 && column < MapSource->columnCount()) {
        MapSource->setSelectedColumn(column);
        const int row = MapSource->currentRow();
        if (row >= 0)
            dbMapGrid->selectionModel()->setCurrentIndex(MapSource->index(row, column), QItemSelectionModel::NoUpdate);
    }
}

void TFindTolvane::sbTableActiveClick()
{
    // Request handling turns select-only on, and every user action here turns it off again before
    // running.
    MapQuery->setSelectOnly(false);
    guarded([this] { runMemo(); });
}

// The memo text is executed as a statement, not opened as a result, so the grid stays closed
// afterwards. The database name is whichever was set by the last run.
void TFindTolvane::sbTableQueryClick()
{
    guarded([this] {
        CloseQuery();
        MapQuery->setSelectOnly(false);
        MapQuery->setSqlText(MapMemo->toPlainText());
        MapQuery->execSql();
        // A statement may have changed the values the map draws by, or
        // the rows of a layer.
        if (MapQuery->rowsAffected() > 0) {
            mapWindow().TablesWritten();
            mapWindow().RedrawMap();
        }
    });
}

// This acts only when the clicked button is checked after the click and a column of the open
// result is selected. The memo is then replaced by a sort of the whole layer table on that
// column's field, and the sort is run.
void TFindTolvane::SortClick(bool ascending)
{
    QToolButton *button = ascending ? tbSortDown : tbSortUp;
    const int column = MapSource->selectedColumn();
    if (!button->isChecked() || !MapQuery->active() || column < 0 || column >= MapQuery->fieldCount()
        || !validLayer(FLayerIndex))
        return;
    const QString table = search::layerTableName(
        map()->Store().Project().Layers[static_cast<size_t>(FLayerIndex)].FileName);
    MapMemo->setPlainText(search::sortSql(table, MapQuery->field(column).fieldName(), ascending).join(u'\n'));
    MapQuery->setSelectOnly(false);
    guarded([this] { runMemo(); });
}

// The current row's object is located with the flag set to true, where selectRowObject passes
// false.
void TFindTolvane::showRowObject()
{
    if (!resultHasRows() || !resultHasId())
        return;
    mapWindow().LocateObject(FLayerIndex, rowObject(), true);
}

// Every row adds a selection entry. Only a box that the map shows widens the found extent.
void TFindTolvane::selectRowObject(int layer, search::FoundExtent &extent)
{
    const int index = rowObject();
    const TMapExtent box = mapWindow().LocateObject(layer, index, false);
    if (shownBox(layer, index, box, extent))
        extent.add(box.X1, box.Y1, box.X2, box.Y2);
    map()->AppendSelectionEntry(layer, index, box);
}

// An all-zero box means the map does not show the object. Each such object is counted, but only
// the first one found is asked why, and the reason is joined onto one line so it fits the status
// text.
bool TFindTolvane::shownBox(int layer, int index, const TMapExtent &box, search::FoundExtent &extent)
{
    if (!(box.X1 == 0 && box.Y1 == 0 && box.X2 == 0 && box.Y2 == 0))
        return true;
    // Found in the table, but not on the map: the user is told why.
    if (extent.unshown++ == 0 && map()) {
        const mapdata::ReadFault f = map()->Store().ObjectShowFault(layer, index);
        if (!f.file.isEmpty())
            extent.unshownWhy = mapdata::ReadFaultNotes::text(f.file, {f}).replace(u'\n', u' ');
    }
    return false;
}

void TFindTolvane::checkSearchedTable()
{
    // A table whose header puts its rows out of place is read wrong by the
    // engine: the search says what the map says of it.
    if (!validLayer(FLayerIndex))
        return;
    const TMapLayer &L = map()->Store().Project().Layers[static_cast<size_t>(FLayerIndex)];
    const QString base = search::layerBaseName(L.FileName);
    // The check runs only when the lower-cased memo mentions the layer's base name. A query on
    // another table does not read this one.
    if (base.isEmpty() || !platform::ansiLowerCase(MapMemo->toPlainText()).contains(base))
        return;
    const QString workDir = map()->Store().WorkDir();
    const QString table = platform::findExistingPath(platform::resolveIn(workDir, search::layerTableName(L.FileName)));
    if (table.isEmpty())
        return;
    TLayerCheck check;
    // The layer's object count lets the check compare it against the table's rows.
    check.Entries = static_cast<qint64>(L.Objects.size());
    checkLayerTable(table, check);
    // Only these four header states stop the search; any other state of the table lets it run.
    if (check.Table == TLayerCheck::TableHeaderShort || check.Table == TLayerCheck::TableHeaderUnder ||
        check.Table == TLayerCheck::TableNoFields || check.Table == TLayerCheck::TableRecordLength)
        throw DbError(layerTableFault(check, MapFunctions::RelativeFileName(L.FileName, workDir)) +
                      QStringLiteral(" Поиск по таблице невозможен !"));
}

// Find rebuilds the query from the combo texts, then shows the first row's object, if the result
// has rows that lead to objects.
void TFindTolvane::BtnFindClick()
{
    MapQuery->setSelectOnly(false);
    guarded([this] {
        BuildSearchQuery();
        showRowObject();
    });
}

void TFindTolvane::BtnNextClick()
{
    if (!resultHasRows() || !resultHasId() || !validLayer(FLayerIndex))
        return;
    guarded([this] {
        // The query moves one record on, and the grid's current cell follows it through
        // currentRowChanged.
        MapQuery->next();
        showRowObject();
    });
}

void TFindTolvane::nSelectClick()
{
    guarded([this] { showRowObject(); });
}

void TFindTolvane::pMapMenuPopup()
{
    const bool on = resultHasRows() && resultHasId();
    nSelect->setEnabled(on);
    nInfo->setEnabled(on);
}

// Nothing happens without marked rows. Each marked bookmark that is still valid selects its
// object, and the selection's extent is then recomputed. The edit panel opens only when something
// ended up selected, even if a step failed part way.
void TFindTolvane::nInfoClick()
{
    if (!resultHasRows() || !resultHasId() || MapSource->markedBookmarks().empty() || !map())
        return;
    guarded([this] {
        map()->ClearSelection();
        search::FoundExtent extent;
        for (const platform::db::Bookmark &b : MapSource->markedBookmarks()) {
            if (!MapQuery->bookmarkValid(b))
                continue;
            MapQuery->gotoBookmark(b);
            selectRowObject(FLayerIndex, extent);
        }
        map()->RecalcSelectionExtent();
    });
    if (!map()->Selection().Entries.empty())
        mapWindow().dialogSeams().ShowEditInfo(mapWindow());
}

void TFindTolvane::N2Click()
{
    // The model's marks and the view's cell selection are both cleared, so the selectionChanged
    // handler has nothing left to mark.
    MapSource->clearMarks();
    dbMapGrid->clearSelection();
}

void TFindTolvane::CloseQuery()
{
    MapQuery->close();
}

// ---------------------------------------------------------------------------
// Requests

RequestReply TFindTolvane::HandleRequest(const QByteArray &text)
{
    // Only the bytes before the first NUL, if there is one, are decoded, as Windows-1251 text.
    const qsizetype zero = text.indexOf('\0');
    return HandleRequestText(platform::fromCp1251(zero < 0 ? text : text.left(zero)));
}

namespace {

// Blanks and control characters at both ends.
QString trimmedRequest(const QString &text)
{
    // Every code point up to 0x20 (spaces, tabs, line ends and other controls) is cut from both
    // ends: "  ул. Мира 5\r\n" becomes "ул. Мира 5".
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

} // namespace

RequestReply TFindTolvane::HandleRequestText(const QString &text)
{
    const QString request = trimmedRequest(text);
    // A refused request sets the search status and replies with true, as an error reply does.
    if (const QString refusal = search::refusalOf(request); !refusal.isEmpty()) {
        mapWindow().setSearchStatus(refusal);
        return {true, refusal};
    }
    MapControlCore *m = map();
    // With no map the reply is an error, but no search status is set, since there is no map window
    // status to show it on.
    if (!m) {
        const QString none = QStringLiteral("Карта не открыта !");
        return {true, none};
    }
    // What a failing request puts back.
    const TSelObjects selection = m->Selection();
    const std::vector<TSeekMapRecord> hits = FSeekResults;
    const QString memo = MapMemo->toPlainText();
    // Address requests write the combo texts, so combo-driven searches are held until the request
    // ends.
    const bool wasQuiet = std::exchange(quiet_, true);

    FLayerIndex = mapWindow().activeLayer();
    // The hidden Memo keeps the last request's text.
    Memo->setPlainText(request);
    TFirstFind *quick = FirstFind(mapWindow());
    // The box shrinks to the edit line, and its list and the stored hits are emptied together, so
    // list rows and FSeekResults stay index for index.
    quick->resize(quick->width(), 48);
    quick->lvSeek->clear();
    FSeekResults.clear();
    m->ClearSelection();

    search::FoundExtent extent;
    int listed = 0;
    try {
        // The lines are split once here for the field and address forms; the SQL form reads the
        // whole request itself.
        const QStringList lines = search::requestLines(request);
        switch (search::classifyRequest(request)) {
        case search::RequestForm::Sql:
            MapQuery->setSelectOnly(true);
            requestSql(request, extent);
            break;
        case search::RequestForm::Field:
            MapQuery->setSelectOnly(true);
            requestFields(lines, extent);
            break;
        case search::RequestForm::Address:
            MapQuery->setSelectOnly(true);
            listed = requestAddresses(lines, extent);
            break;
        }
    } catch (const DbError &e) {
        quiet_ = wasQuiet;
        m->Selection() = selection;
        FSeekResults = hits;
        MapMemo->setPlainText(memo);
        CloseQuery();
        MapQuery->setSelectOnly(false);
        mapWindow().setSearchStatus(e.message());
        return {true, e.message()};
    }
    quiet_ = wasQuiet;
    MapQuery->setSelectOnly(false);

    // The found extent becomes the selection's; one box centres, more fit.
    TSelObjects &s = m->Selection();
    s.MinX = extent.minX;
    s.MinY = extent.minY;
    s.MaxX = extent.maxX;
    s.MaxY = extent.maxY;
    // Centre and pivot are the middle of the found box. With minX 100 and maxX 300, CenterX is 100
    // + 200 / 2 = 200.
    s.CenterX = s.PivotX = extent.minX + (extent.maxX - extent.minX) / 2;
    s.CenterY = s.PivotY = extent.minY + (extent.maxY - extent.minY) / 2;
    // With no box shown, the view stays where it was.
    if (extent.boxes == 1)
        mapWindow().CentreAndRedraw(s.CenterX, s.CenterY);
    else if (extent.boxes > 1)
        mapWindow().ZoomToExtent(extent.minX, extent.minY, extent.maxX, extent.maxY);

    // The SQL and field forms list nothing: they report what they selected.
    const int found = listed > 0 ? listed : static_cast<int>(s.Entries.size());
    const QString status = search::foundStatus(found, extent.unshown, extent.unshownWhy);
    // The box grows to 210 so that its list of hits can be seen, and only when the address form
    // listed some.
    if (listed > 0)
        quick->resize(quick->width(), 210);
    mapWindow().setSearchStatus(status);
    return {false, status};
}

// The line is lower-cased once. The first layer in project order whose base name namesLayer finds
// in it wins, and -1 means none did.
int TFindTolvane::layerNamedIn(const QString &line) const
{
    const QString lower = platform::ansiLowerCase(line);
    const auto &layers = map()->Store().Project().Layers;
    for (size_t i = 0; i < layers.size(); ++i) {
        if (search::namesLayer(lower, search::layerBaseName(layers[i].FileName)))
            return static_cast<int>(i);
    }
    return -1;
}

// The layer is taken from the first line that contains the letters "from" in any case. The whole
// request then runs as the memo's query, and when its rows lead to objects, every row's object is
// selected.
int TFindTolvane::requestSql(const QString &request, search::FoundExtent &extent)
{
    const QStringList lines = search::requestLines(request);
    FLayerIndex = -1;
    QString fromLine;
    for (const QString &line : lines) {
        // Only the first such line is used; later lines are not looked at for a layer.
        if (platform::ansiLowerCase(line).contains(u"from")) {
            fromLine = platform::ansiLowerCase(line);
            break;
        }
    }
    if (fromLine.isEmpty())
        return 0;
    FLayerIndex = layerNamedIn(fromLine);
    if (FLayerIndex < 0)
        return 0;
    MapMemo->setPlainText(request);
    runMemo();
    if (!resultHasId())
        return 0;
    for (MapQuery->first(); !MapQuery->eof(); MapQuery->next())
        selectRowObject(FLayerIndex, extent);
    return 0;
}

void TFindTolvane::requestFields(const QStringList &lines, search::FoundExtent &extent)
{
    for (const QString &line : lines) {
        if (!search::isFieldLine(line))
            continue;
        const std::optional<search::FieldRequest> r = search::parseFieldLine(line);
        if (!r)
            continue;
        // The layer value is not compared on its own: the line names the layer.
        FLayerIndex = r->layer.isEmpty() ? -1 : layerNamedIn(line);
        if (FLayerIndex < 0)
            continue;
        const QString table = search::layerTableName(
            map()->Store().Project().Layers[static_cast<size_t>(FLayerIndex)].FileName);
        // The whole table of the named layer is opened, and locate then moves to the first row
        // with the value. Each line therefore selects at most one object.
        MapMemo->setPlainText(QStringLiteral("Select * From \"") + table + u'"');
        runMemo();
        Field *f = MapQuery->findField(r->field);
        if (!f)
            continue;
        QVariant value;
        const FieldType t = f->dataType();
        if (platform::db::isNumericType(t)) {
            // A number is the number written, by the one rule of numbers:
            // "12а" is refused naming the field, not sought as 12, nor "2.5"
            // as 25. An empty value finds a row of 0, as before.
            double v = 0;
            if (platform::readNumberText(r->value, v) == platform::TypedNumber::Malformed)
                throw DbError(platform::notANumberMessage(f->fieldName(), r->value));
            value = v;
        } else if (t == FieldType::Date && !r->value.trimmed().isEmpty()) {
            // A date compares as a date: the reading of the line made the
            // points of an unquoted "30.12.2022" commas. An empty value
            // finds a row without a date, as before.
            QString text = r->value;
            text.replace(u',', u'.');
            const QDate date = platform::readDateText(text);
            if (!date.isValid())
                throw DbError(platform::db::sql::notADateMessage(f->fieldName(), r->value));
            value = date;
        } else {
            value = r->value;
        }
        // The field's own spelling from the table is used, whatever case the request gave it.
        if (MapQuery->locate(f->fieldName(), value) && resultHasId())
            selectRowObject(FLayerIndex, extent);
    }
}

// Kind 1 (the layer has street and house fields) tries both values together, then the house alone,
// then the street alone. Kind 2 tries only the street, and kind 3 only the house. The street value
// has its quotes escaped; the house value is passed as typed.
bool TFindTolvane::locateHit(int kind, const search::SearchFields &fields, const QString &street,
                             const QString &house)
{
    const QString escaped = MapFunctions::EscapeQuotes(street);
    switch (kind) {
    case 1:
        return MapQuery->locate(fields.street + u';' + fields.house, {escaped, house})
            || MapQuery->locate(fields.house, house) || MapQuery->locate(fields.street, escaped);
    case 2:
        return MapQuery->locate(fields.street, escaped);
    case 3:
        return MapQuery->locate(fields.house, house);
    default:
        return false;
    }
}

int TFindTolvane::requestAddresses(const QStringList &lines, search::FoundExtent &extent)
{
    MapControlCore *m = map();
    int listed = 0;
    TFirstFind *quick = FirstFind(mapWindow());
    // For each typed address, each layer in the map's list order is searched and gives at most one
    // listed hit. Then one object per address is chosen and selected.
    for (const search::AddressItem &item : search::addressItems(lines)) {
        cbNameStreet->setEditText(item.street);
        cbNameHouse->setEditText(item.house);
        std::vector<TSeekMapRecord> itemHits;
        for (int layer : mapWindow().layerListOrder()) {
            if (!validLayer(layer))
                continue;
            search::SearchFields fields;
            layerSearchFields(layer, fields);
            const int kind = search::hitKind(!fields.street.isEmpty(), !fields.house.isEmpty());
            // A layer none of whose address fields has a typed text would
            // list its first row as a hit.
            if (kind == 0 || ((item.street.isEmpty() || kind == 3) && (item.house.isEmpty() || kind == 2)))
                continue;
            FLayerIndex = layer;
            BuildSearchQuery();
            if (!resultHasRows() || !resultHasId())
                continue;
            // The hit is read from whatever row the query stands on after the attempt, whether or
            // not locate found the address.
            locateHit(kind, fields, item.street, item.house);
            TSeekMapRecord hit;
            hit.Layer = layer;
            hit.MatchKind = kind;
            hit.RowCount = MapQuery->recordCount();
            // ObjectID is one-based here: rowObject's 0 becomes 1, and the calls below take 1 off
            // again.
            hit.ObjectID = rowObject() + 1;
            if (kind != 3)
                if (Field *f = MapQuery->findField(fields.street))
                    hit.Street = f->asString();
            if (kind != 2)
                if (Field *f = MapQuery->findField(fields.house))
                    hit.House = f->asString();
            // A hit whose object the map does not show is listed and said so.
            shownBox(layer, hit.ObjectID - 1, mapWindow().LocateObject(layer, hit.ObjectID - 1, false), extent);
            auto *row = new QTreeWidgetItem(quick->lvSeek);
            row->setText(0, m->Store().Project().Layers[static_cast<size_t>(layer)].Name);
            row->setText(1, search::hitText(hit.Street, hit.House));
            FSeekResults.push_back(hit);
            itemHits.push_back(hit);
        }
        if (itemHits.empty())
            continue;
        // The object to show: the hits are walked from the last while no
        // locate has found the typed address, the layer following the hits
        // whose kind fits what was typed; each search with rows gives the
        // object its result stands on, the last one given is shown.
        const int typed = search::typedKind(item.street, item.house);
        int walkLayer = itemHits.back().Layer;
        bool located = false, found = false;
        int shownLayer = -1, index = -1;
        TMapExtent box;
        // Take hits on layers A (kind 1) then B (kind 2) for a typed kind 1. The walk starts on B,
        // since B is the last hit and its kind does not match. If B's locate fails, A matches and
        // becomes the layer, and the walk stops early once a locate succeeds.
        for (auto it = itemHits.rbegin(); it != itemHits.rend() && !located; ++it) {
            if (it->MatchKind == typed)
                walkLayer = it->Layer;
            FLayerIndex = walkLayer;
            BuildSearchQuery();
            search::SearchFields fields;
            layerSearchFields(walkLayer, fields);
            located = locateHit(search::hitKind(!fields.street.isEmpty(), !fields.house.isEmpty()), fields,
                                item.street, item.house);
            if (resultHasRows() && resultHasId()) {
                shownLayer = walkLayer;
                index = rowObject();
                box = mapWindow().LocateObject(shownLayer, index, false);
                found = true;
            }
        }
        // Only an object that was found joins the selection.
        if (found) {
            extent.add(box.X1, box.Y1, box.X2, box.Y2);
            m->AppendSelectionEntry(shownLayer, index, box);
        }
        // All hits of the address are counted as listed, though at most one of them is selected.
        listed += static_cast<int>(itemHits.size());
    }
    return listed;
}

// The list row equals the index into FSeekResults, because both are filled together. The layer's
// search is rebuilt from the current combo texts, and then the stored object is shown.
void TFindTolvane::ShowSeekResult(int i)
{
    if (i < 0 || static_cast<size_t>(i) >= FSeekResults.size())
        return;
    const TSeekMapRecord hit = FSeekResults[static_cast<size_t>(i)];
    guarded([&] {
        FLayerIndex = hit.Layer;
        BuildSearchQuery();
        if (resultHasRows() && resultHasId())
            mapWindow().LocateObject(FLayerIndex, hit.ObjectID - 1, true);
    });
}

// A new server replaces any earlier one. If it cannot listen on the name, it is dropped and false
// is returned.
bool TFindTolvane::StartRequestServer(const QString &name)
{
    server_ = std::make_unique<SearchServer>([this](const QByteArray &text) { return HandleRequest(text); }, this);
    if (server_->listen(name))
        return true;
    server_.reset();
    return false;
}

// ---------------------------------------------------------------------------
// The quick-search box

TFirstFind::TFirstFind(TFindTolvane *finder, QWidget *parent) : QDialog(parent), finder_(finder)
{
    setObjectName(QStringLiteral("FirstFind"));
    platform::tagForm(this, "TFirstFind", "TForm");
    setWindowTitle(QStringLiteral("Быстрый поиск"));
    // A height of 48 fits only the edit line; HandleRequestText grows the box when an address
    // request lists hits.
    resize(290, 48);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    EditFind = named(new QLineEdit(this), "EditFind", "TEdit");
    layout->addWidget(EditFind);
    lvSeek = named(new QTreeWidget(this), "lvSeek", "TListView");
    lvSeek->setRootIsDecorated(false);
    lvSeek->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSeek->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSeek->setHeaderLabels({QStringLiteral("Слой"), QStringLiteral("Значение")});
    lvSeek->setColumnWidth(0, 138);
    lvSeek->setColumnWidth(1, 138);
    layout->addWidget(lvSeek, 1);
    connect(lvSeek, &QTreeWidget::itemDoubleClicked, this, [this] { lvSeekDblClick(); });
}

void TFirstFind::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // These three keys are taken here, so QDialog's default accept and reject handling does not
    // run for them.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        EditFindKeyUp(key);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFirstFind::EditFindKeyUp(int key)
{
    // Escape closes the box and sends no request.
    if (key == Qt::Key_Escape) {
        close();
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // The box is in this program: the search window handles it directly (a
    // request through the socket would wait for this very thread).
    finder_->HandleRequestText(EditFind->text());
}

void TFirstFind::lvSeekDblClick()
{
    const QModelIndex current = lvSeek->currentIndex();
    // Without a current item, a double-click does nothing.
    if (current.isValid())
        finder_->ShowSeekResult(current.row());
}
