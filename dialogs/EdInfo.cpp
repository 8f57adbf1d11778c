/*
 * Holds the information panel: a single modeless window that lists the map control's selected
 * objects with one display value each, and shows the attribute fields of the current object for
 * editing. Each listed object is kept as a ListedObject (layer index, object index, layer file
 * name). Before its layer is used, layerOf checks the file name, so a list entry whose layer has
 * since changed stands for nothing. The shared Table is opened again for every read or write,
 * positioned on the object's row, and closed afterwards. Typed values go back to the row only
 * through SaveAttributes: on moving to another object, on losing activation, or before a refill.
 * The "=" command writes one field to every listed object, but only after every table has accepted
 * the value.
 */
#include "dialogs/EdInfo.h"

#include "dialogs/AttributeValues.h"
#include "dialogs/DialogSeams.h"
#include "dialogs/FTransformForm.h"
#include "dialogs/MapWindowHost.h"
#include "mapdata/BinaryFile.h"
#include "mapdata/LayerFiles.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/ui/FormTranslation.h"
#include "mapengine/MapControlCore.h"
#include "platform/Paths.h"
#include "platform/UserAnswers.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/FormClass.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using platform::db::DbError;
using dialogs::ui::speedButton;

namespace {

// The one panel all map windows share: EditInfo creates it on first use and FreeEditInfo deletes
// it.
TEditInfo *Instance = nullptr;
// Holds a value cell's pick list; InfoListEditClick fills it and ValueDelegate reads it when an
// editor opens.
constexpr int PickListRole = Qt::UserRole + 1;
// A value's text as it was loaded, to tell what the user changed.
constexpr int LoadedTextRole = Qt::UserRole + 2;

// Why the row number cannot be typed.
QString RowNumberHint()
{
    return QStringLiteral("Поле ID - номер строки таблицы: его ведёт программа, оно не изменяется вручную.");
}

// Values are edited in a drop-down of the field's values when it has them.
class ValueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A cell without a pick list gets the default line editor. Otherwise it gets an editable
    // combo, so a value that is not in the list can still be typed.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QStringList values = index.data(PickListRole).toStringList();
        if (values.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setMaxVisibleItems(20);
        combo->addItems(values);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The combo starts from the cell's current text rather than from its first item.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setEditText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // For an editable combo, currentText is the text as typed or picked.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, combo->currentText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// Builds a two-column name/value grid with one whole row selected at a time and the value column
// stretched to fill the width.
QTableWidget *nameValueList(QWidget *parent, const char *name, const QString &first, const QString &second)
{
    auto *list = new QTableWidget(0, 2, parent);
    list->setObjectName(QString::fromLatin1(name));
    platform::setFormClass(list, "TValueListEditor");
    list->setHorizontalHeaderLabels({first, second});
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->setVisible(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// Map types 0 and 1 are the layers whose tables the panel opens; any other type is treated as
// having none.
bool layerHasTable(int mapType)
{
    return mapType == 0 || mapType == 1;
}

} // namespace

// Each call rebinds the panel to the map window given, so it follows whichever window asked last.
// The form is translated only once, when the panel is created.
TEditInfo *EditInfo(dialogs::MapWindowHost &map)
{
    if (!Instance) {
        Instance = new TEditInfo(nullptr);
        MapFunctions::TranslateForm(Instance->objectName());
    }
    Instance->setMapWindow(map);
    return Instance;
}

// After this, the next EditInfo call builds a new panel.
void FreeEditInfo()
{
    delete Instance;
    Instance = nullptr;
}

// Owns its own Table and Query. The updateMoveButtons call at the end sets "<<" and ">>" for the
// still empty list.
TEditInfo::TEditInfo(QWidget *parent)
    : QDialog(parent), Table(std::make_unique<platform::db::Table>()),
      Query(std::make_unique<platform::db::Query>())
{
    setObjectName(QStringLiteral("EditInfo"));
    platform::tagForm(this, "TEditInfo", "TForm");
    setWindowTitle(QStringLiteral("Информационная панель"));
    setModal(false);
    resize(330, 460);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    InfoList = nameValueList(this, "InfoList", QStringLiteral("Слой"), QStringLiteral("Значение"));
    // The object list is never edited: a click only selects the object whose fields are shown
    // below.
    InfoList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InfoList->setMaximumHeight(130);
    layout->addWidget(InfoList);

    auto *bar = new QHBoxLayout;
    sbPrior = speedButton(this, "sbPrior", QStringLiteral("<<"), QStringLiteral("Предшествующий объект"));
    sbNext = speedButton(this, "sbNext", QStringLiteral(">>"), QStringLiteral("Следующий объект"));
    sbEditAll = speedButton(this, "sbEditAll", QStringLiteral("="), QStringLiteral("Присвоить всем"));
    sbOpenDocument = speedButton(this, "sbOpenDocument", QStringLiteral("…"), QStringLiteral("Вставить файл"));
    sbEditTable = speedButton(this, "sbEditTable", QStringLiteral("▦"), QStringLiteral("Редактор полей базы данных"));
    LabelLayer = new QLabel(this);
    LabelLayer->setObjectName(QStringLiteral("LabelLayer"));
    platform::setFormClass(LabelLayer, "TLabel");
    for (QToolButton *b : {sbPrior, sbNext, sbEditAll, sbOpenDocument, sbEditTable})
        bar->addWidget(b);
    bar->addWidget(LabelLayer, 1);
    layout->addLayout(bar);

    InfoListEdit = nameValueList(this, "InfoListEdit", QStringLiteral("Поле"), QStringLiteral("Значение"));
    // Field values edit through ValueDelegate. Editing starts on a click into a selected cell, on
    // the edit key, or on any typed key.
    InfoListEdit->setItemDelegateForColumn(1, new ValueDelegate(InfoListEdit));
    InfoListEdit->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed);
    layout->addWidget(InfoListEdit, 1);

    // The lambdas drop the column argument, because every handler works by row.
    connect(InfoList, &QTableWidget::cellClicked, this, [this](int row) { InfoListClick(row); });
    connect(InfoList, &QTableWidget::cellDoubleClicked, this, [this](int row) { InfoListDblClick(row); });
    connect(InfoListEdit, &QTableWidget::cellClicked, this, [this](int row) { InfoListEditClick(row); });
    connect(InfoListEdit, &QTableWidget::cellDoubleClicked, this, [this](int row) { InfoListEditDblClick(row); });
    connect(sbPrior, &QToolButton::clicked, this, [this] { sbPriorClick(); });
    connect(sbNext, &QToolButton::clicked, this, [this] { sbNextClick(); });
    connect(sbEditAll, &QToolButton::clicked, this, [this] { AssignFieldToAll(); });
    connect(sbOpenDocument, &QToolButton::clicked, this, [this] { sbOpenDocumentClick(); });
    connect(sbEditTable, &QToolButton::clicked, this, [this] { sbEditTableClick(); });
    updateMoveButtons();
}

TEditInfo::~TEditInfo() = default;

// Null when there is no map, when the layer index is out of range, or when that slot now holds a
// different file.
const TMapLayer *TEditInfo::layerOf(const ListedObject &o) const
{
    const MapControlCore *m = map();
    if (!m || o.layer < 0 || static_cast<size_t>(o.layer) >= m->Store().Project().Layers.size())
        return nullptr;
    const TMapLayer &L = m->Store().Project().Layers[static_cast<size_t>(o.layer)];
    // A layer closed or moved in the table since the list was built is
    // another layer now.
    return L.FileName == o.fileName ? &L : nullptr;
}

// Closes Table first, so that every failure leaves it closed. The table name is taken as given or
// under the work folder. For example, object index 0 is looked up as record 1.
bool TEditInfo::openObjectRow(const ListedObject &o)
{
    Table->close();
    MapControlCore *m = map();
    const TMapLayer *L = layerOf(o);
    // The cadastral kinds' tables come from host hooks that give none here.
    if (!m || !L || !layerHasTable(L->MapType))
        return false;
    const QString name = mapdata::layerfiles::tableName(L->FileName);
    if (!platform::fileExists(name) && !platform::fileExists(platform::joinPath(m->Store().WorkDir(), name)))
        return false;
    Table->setDatabaseName(m->Store().WorkDir());
    Table->setTableName(name);
    Table->open();
    // Object n is row n + 1; a table with fewer rows has no row for it, and
    // the last row (another object's) must not stand in.
    if (o.index < 0 || !Table->setRecNo(o.index + 1)) {
        Table->close();
        return false;
    }
    return true;
}

// A list entry out of range closes Table and answers false, like an object without a row.
bool TEditInfo::openEntryRow(int e)
{
    if (e < 0 || static_cast<size_t>(e) >= listed_.size()) {
        Table->close();
        return false;
    }
    return openObjectRow(listed_[static_cast<size_t>(e)]);
}

// Expects a map and a layer index in range; callers reach it only after layerOf has accepted the
// layer. It answers the layer's base name with ".dbf" in the work folder, as findExistingPath
// resolves it.
QString TEditInfo::writableTableFile(int layer) const
{
    const MapControlCore *m = map();
    const TMapLayer &L = m->Store().Project().Layers[static_cast<size_t>(layer)];
    const QString base = mapdata::layerfiles::baseName(L.FileName);
    const QString path = platform::resolveIn(m->Store().WorkDir(), base + QStringLiteral(".dbf"));
    return platform::findExistingPath(path);
}

// Finds the selection entry of a list row. The same position is tried first; otherwise the
// selection is searched by layer and object index. For example, after the selection loses its
// first entry, row 2's object is found at entry 1. It answers -1 when the selection no longer
// holds the object.
int TEditInfo::selectionEntryOf(int row) const
{
    const MapControlCore *m = map();
    if (!m || row < 0 || static_cast<size_t>(row) >= listed_.size())
        return -1;
    const ListedObject &o = listed_[static_cast<size_t>(row)];
    const auto &entries = m->Selection().Entries;
    if (static_cast<size_t>(row) < entries.size() && entries[static_cast<size_t>(row)].Layer == o.layer
        && entries[static_cast<size_t>(row)].Index == o.index)
        return row;
    for (size_t e = 0; e < entries.size(); ++e)
        if (entries[e].Layer == o.layer && entries[e].Index == o.index)
            return static_cast<int>(e);
    return -1;
}

void TEditInfo::ShowLayerInfo()
{
    // What was typed for the object shown goes to it before the panel shows
    // another selection (the info tool on another object while the panel
    // kept the focus), as on leaving it by the list.
    if (ShownInfoEntry >= 0)
        SaveAttributes(ShownInfoEntry);
    // Remembers the current row so the refill keeps the position; no current row (-1) becomes 0.
    const int current = std::max(0, InfoList->currentRow());
    InfoList->setRowCount(0);
    listed_.clear();
    // Cleared before the refill: LoadAttributes sets them again only for an object it loads.
    shown_ = ListedObject{};
    ShownInfoEntry = -1;
    MapControlCore *m = map();
    if (m) {
        for (const TSelObject &entry : m->Selection().Entries) {
            // The file name is what layerOf later compares; a layer index out of range leaves it
            // empty, so that entry resolves to no layer.
            ListedObject o{entry.Layer, entry.Index, QString()};
            if (entry.Layer >= 0 && static_cast<size_t>(entry.Layer) < m->Store().Project().Layers.size())
                o.fileName = m->Store().Project().Layers[static_cast<size_t>(entry.Layer)].FileName;
            listed_.push_back(o);
        }
        try {
            for (size_t e = 0; e < listed_.size(); ++e) {
                QString value;
                // An object without a readable row still gets a list row, with an empty value.
                if (openEntryRow(static_cast<int>(e)))
                    value = dialogs::attributes::displayValue(*Table);
                const int row = InfoList->rowCount();
                InfoList->insertRow(row);
                InfoList->setItem(row, 0, new QTableWidgetItem(platform::extractFileName(listed_[e].fileName)));
                InfoList->setItem(row, 1, new QTableWidgetItem(value));
            }
        } catch (const DbError &e) {
            Table->close();
            platform::messageDlg(e.message(), platform::MsgType::Error, platform::mbOK);
        }
        Table->close();
        // Rows an error left unlisted stand for no object.
        listed_.resize(static_cast<size_t>(InfoList->rowCount()));
    }
    if (InfoList->rowCount() > 0)
        InfoList->setCurrentCell(std::min(current, InfoList->rowCount() - 1), 0);
    LoadAttributes();
}

// The field list is emptied first, so an object that fails to open shows no fields and no stale
// ones.
void TEditInfo::LoadAttributes()
{
    const int e = InfoList->currentRow();
    InfoListEdit->setRowCount(0);
    LabelLayer->clear();
    updateMoveButtons();
    shown_ = ListedObject{};
    if (e < 0 || static_cast<size_t>(e) >= listed_.size())
        return;
    const ListedObject &o = listed_[static_cast<size_t>(e)];
    try {
        if (openObjectRow(o)) {
            for (int i = 0; i < Table->fieldCount(); ++i) {
                const platform::db::Field &f = Table->field(i);
                const int row = InfoListEdit->rowCount();
                InfoListEdit->insertRow(row);
                auto *name = new QTableWidgetItem(f.fieldName());
                name->setFlags(name->flags() & ~Qt::ItemIsEditable);
                InfoListEdit->setItem(row, 0, name);
                auto *value = new QTableWidgetItem(f.asString());
                // The loaded text is what SaveAttributes compares against to find the cells the
                // user changed.
                value->setData(LoadedTextRole, value->text());
                // The row's number is the program's to keep: shown, never
                // taken as typed and then dropped.
                if (dialogs::attributes::isIdField(f.fieldName())) {
                    value->setFlags(value->flags() & ~Qt::ItemIsEditable);
                    value->setToolTip(RowNumberHint());
                }
                InfoListEdit->setItem(row, 1, value);
            }
            // Set only when the row opened. Otherwise shown_ keeps layer -1, and SaveAttributes
            // has nothing to write to.
            shown_ = o;
        }
    } catch (const DbError &err) {
        platform::messageDlg(err.message(), platform::MsgType::Error, platform::mbOK);
    }
    // Shows the file name and the object's 1-based number (index 4 shows as ":5"), even when no
    // row could be opened.
    if (layerOf(o))
        LabelLayer->setText(platform::extractFileName(o.fileName) + u':' + QString::number(o.index + 1));
    // Set even when no row was loaded; SaveAttributes then stops on shown_.layer.
    ShownInfoEntry = e;
}

void TEditInfo::updateMoveButtons()
{
    sbPrior->setEnabled(dialogs::attributes::priorEnabled(InfoList->rowCount(), InfoList->currentRow()));
    sbNext->setEnabled(dialogs::attributes::nextEnabled(InfoList->rowCount(), InfoList->currentRow()));
}

// Writes only when the layer has a table here, is switched to editing, is writable in the store,
// and its .dbf exists and is not read-only.
void TEditInfo::SaveAttributes(int e)
{
    // The values shown belong to the object they were loaded from, and go
    // there or nowhere.
    if (e < 0 || e != ShownInfoEntry || shown_.layer < 0)
        return;
    const MapControlCore *m = map();
    const TMapLayer *L = layerOf(shown_);
    if (!m || !L || !layerHasTable(L->MapType) || !L->Edited || !m->Store().LayerWritable(shown_.layer))
        return;
    const QString file = writableTableFile(shown_.layer);
    if (file.isEmpty() || mapdata::isReadOnlyFile(file))
        return;
    // Only what the user changed is written: looking through objects
    // changes nothing.
    std::vector<std::pair<QString, QString>> values;
    std::vector<int> rows;
    // Skips any cell whose text still equals its loaded text.
    for (int r = 0; r < InfoListEdit->rowCount(); ++r) {
        const QTableWidgetItem *name = InfoListEdit->item(r, 0);
        const QTableWidgetItem *value = InfoListEdit->item(r, 1);
        if (!name || !value || value->text() == value->data(LoadedTextRole).toString())
            continue;
        values.emplace_back(name->text(), value->text());
        rows.push_back(r);
    }
    if (values.empty())
        return;
    bool changed = false;
    QString refused;
    QStringList rounded;
    try {
        // If the row is gone now, nothing is written and the cells keep what was typed.
        if (!openObjectRow(shown_))
            return;
        Table->edit();
        // Notes that writeValues leaves in rounded are shown in the status line after a successful
        // write.
        changed = dialogs::attributes::writeValues(*Table, values, false, &rounded);
        // A DbError from edit, writeValues or post lands in the catch, and no value of the visit
        // is kept.
        Table->post();
    } catch (const DbError &err) {
        // Cancels only while the row is still in an edit state, so the row keeps its old values.
        if (Table->active() && Table->state() != platform::db::DataSetState::Browse)
            Table->cancel();
        refused = err.message();
        // The row takes all of the visit's values or none: those that would
        // have fitted are named too, so that nobody takes them for written.
        QStringList notWritten;
        // Names the other changed fields that exist, are not ID and would each have been accepted
        // on their own.
        for (const auto &[name, text] : values)
            if (Table->active() && Table->findField(name) && !dialogs::attributes::isIdField(name)
                && dialogs::attributes::writeFault(*Table, name, text, false).isEmpty())
                notWritten << name;
        if (!notWritten.isEmpty())
            refused += QStringLiteral("\nПоэтому не записаны и другие значения, изменённые у этого объекта: ")
                       + notWritten.join(QStringLiteral(", ")) + QStringLiteral(" !");
    }
    // What is shown now is what the row holds: the values written (logical
    // ones as they were typed, lower-cased) or, when the row refused them,
    // the values it kept.
    for (size_t i = 0; i < rows.size(); ++i) {
        QTableWidgetItem *item = InfoListEdit->item(rows[i], 1);
        const platform::db::Field *f = Table->active() ? Table->findField(values[i].first) : nullptr;
        if (!item || !f)
            continue;
        // After a successful write, a logical field shows the text as typed. Every other case
        // shows the field's current text, which after a refusal is the kept value. A closed Table
        // gives no field, so those cells are left as they are.
        const QString held =
            refused.isEmpty() && f->dataType() == platform::db::FieldType::Boolean ? values[i].second : f->asString();
        item->setText(held);
        item->setData(LoadedTextRole, held);
    }
    Table->close();
    if (!refused.isEmpty()) {
        platform::messageDlg(refused, platform::MsgType::Error, platform::mbOK);
        return;
    }
    if (!rounded.isEmpty())
        mapWindow().showStatusNote(rounded.join(QStringLiteral("; ")));
    // The map is redrawn only when a value actually changed.
    if (changed)
        // The object's legend colour and labels follow its values.
        mapWindow().RedrawMap();
}

// Works in two passes over the listed objects: every table is checked first, then the value is
// written.
void TEditInfo::AssignFieldToAll()
{
    const int fieldRow = InfoListEdit->currentRow();
    if (fieldRow < 0 || !InfoListEdit->item(fieldRow, 0))
        return;
    if (platform::messageDlg(QStringLiteral("Присвоить всем объектам значение текущего поля"),
                             platform::MsgType::Confirmation, platform::mbYesNo) != platform::mrYes)
        return;
    const QString field = InfoListEdit->item(fieldRow, 0)->text();
    const QString text = InfoListEdit->item(fieldRow, 1) ? InfoListEdit->item(fieldRow, 1)->text() : QString();
    if (dialogs::attributes::isIdField(field)) {
        platform::messageDlg(RowNumberHint(), platform::MsgType::Information, platform::mbOK);
        return;
    }
    // Remembered so the cursors return to where the command started.
    const int objectRow = InfoList->currentRow();
    const MapControlCore *m = map();
    // The objects this writes to: a layer with a table of its own here and
    // its table file (the layer's edit switch is not asked: "=" is a command
    // of its own).
    const auto target = [&](const ListedObject &o) {
        const TMapLayer *L = layerOf(o);
        return L && layerHasTable(L->MapType) && !writableTableFile(o.layer).isEmpty();
    };
    // A value one of the tables would refuse is written to none of them.
    for (int e = 0; m && e < static_cast<int>(listed_.size()); ++e) {
        const ListedObject &o = listed_[static_cast<size_t>(e)];
        if (!target(o))
            continue;
        QString fault;
        try {
            if (openObjectRow(o))
                fault = dialogs::attributes::writeFault(*Table, field, text, true);
        } catch (const DbError &) {
            // Said when the value is written.
        }
        Table->close();
        if (!fault.isEmpty()) {
            platform::messageDlg(QStringLiteral("Значение не присвоено ни одному объекту.\n") + fault,
                                 platform::MsgType::Error, platform::mbOK);
            return;
        }
    }
    // Tables that could not take the value, named once afterwards.
    QStringList readOnly;
    bool changed = false;
    QStringList rounded;
    for (int e = 0; m && e < static_cast<int>(listed_.size()); ++e) {
        const ListedObject &o = listed_[static_cast<size_t>(e)];
        const TMapLayer *L = layerOf(o);
        // The layer's edit switch is not asked: "=" is a command of its own.
        // Layers without a table of their own here, or without the table
        // file, have nothing to write.
        if (!L || !layerHasTable(L->MapType))
            continue;
        const QString file = writableTableFile(o.layer);
        if (file.isEmpty())
            continue;
        // Each read-only file is named once, however many objects it holds.
        if (!m->Store().LayerWritable(o.layer) || mapdata::isReadOnlyFile(file)) {
            if (!readOnly.contains(file))
                readOnly << file;
            continue;
        }
        try {
            // An object without a row, or a table without the field, is skipped silently; Table is
            // closed by the next open or after the loop.
            if (!openObjectRow(o) || !Table->findField(field))
                continue;
            std::vector<std::pair<QString, QString>> values{{field, text}};
            Table->edit();
            // The same figure rounds alike in every table: said once.
            const bool written =
                dialogs::attributes::writeValues(*Table, values, true, rounded.isEmpty() ? &rounded : nullptr);
            Table->post();
            changed = changed || written;
            // Updating the shown object's cell and its loaded text keeps SaveAttributes from
            // writing the same value again later.
            if (e == ShownInfoEntry && o.layer == shown_.layer && o.index == shown_.index)
                if (QTableWidgetItem *item = InfoListEdit->item(fieldRow, 1)) {
                    // As the write-back shows it: a logical value as typed,
                    // anything else as the row holds it.
                    const platform::db::Field *f = Table->findField(field);
                    const QString held = f && f->dataType() != platform::db::FieldType::Boolean ? f->asString()
                                                                                                 : values[0].second;
                    item->setText(held);
                    item->setData(LoadedTextRole, held);
                }
        } catch (const DbError &err) {
            if (Table->active() && Table->state() != platform::db::DataSetState::Browse)
                Table->cancel();
            Table->close();
            platform::messageDlg(err.message(), platform::MsgType::Error, platform::mbOK);
            break;
        }
        Table->close();
    }
    // Also closes a Table left open when the last object was skipped by continue.
    Table->close();
    if (!readOnly.isEmpty())
        platform::messageDlg(QStringLiteral("Значение не присвоено объектам таблиц, открытых только для чтения:\n")
                                 + readOnly.join(u'\n'),
                             platform::MsgType::Warning, platform::mbOK);
    if (!rounded.isEmpty())
        mapWindow().showStatusNote(rounded.front());
    InfoList->setCurrentCell(objectRow, 0);
    InfoListEdit->setCurrentCell(fieldRow, 1);
    if (changed)
        mapWindow().RedrawMap();
}

// Runs the SQL in the work folder and collects the first column's non-empty texts. On an error,
// the list keeps what was collected so far.
void TEditInfo::FillPickList(const QString &sql, QStringList &list)
{
    list.clear();
    try {
        Query->close();
        Query->setDatabaseName(map() ? map()->Store().WorkDir() : QString());
        Query->setSqlText(sql);
        Query->open();
        for (Query->first(); !Query->eof(); Query->next()) {
            const QString v = Query->fieldCount() > 0 ? Query->field(0).asString() : QString();
            if (!v.isEmpty())
                list << v;
        }
    } catch (const DbError &) {
        // A list that cannot be filled is offered as far as it got.
    }
    Query->close();
}

// Saves the object being left before switching, then loads the new one. With the info tool down,
// the map also marks the object's selection entry.
void TEditInfo::InfoListClick(int row)
{
    if (ShownInfoEntry >= 0)
        SaveAttributes(ShownInfoEntry);
    InfoList->setCurrentCell(row, 0);
    LoadAttributes();
    MapControlCore *m = map();
    const int entry = selectionEntryOf(row);
    if (m && mapWindow().infoToolDown() && entry >= 0)
        mapWindow().drawSelectionOverlay(entry);
}

// Does nothing on the first row; sbNextClick likewise does nothing on the last.
void TEditInfo::sbPriorClick()
{
    if (InfoList->currentRow() > 0)
        InfoListClick(InfoList->currentRow() - 1);
}

void TEditInfo::sbNextClick()
{
    if (InfoList->currentRow() + 1 < InfoList->rowCount())
        InfoListClick(InfoList->currentRow() + 1);
}

void TEditInfo::InfoListDblClick(int row)
{
    MapControlCore *m = map();
    const int entry = selectionEntryOf(row);
    if (!m || entry < 0)
        return;
    // Uses the selection entry, not the list row, because the two can differ after the selection
    // changes.
    m->ShowSelectedObject(entry, true);
    mapWindow().RedrawMap();
}

// Only character fields (dBase type 'C') get a pick list: the distinct values of that field in the
// object's table.
void TEditInfo::InfoListEditClick(int row)
{
    MapControlCore *m = map();
    const TMapLayer *L = layerOf(shown_);
    if (!m || row < 0 || !InfoListEdit->item(row, 0) || !L)
        return;
    const QString table = mapdata::layerfiles::tableName(L->FileName);
    if (!layerHasTable(L->MapType)
        || (!platform::fileExists(table) && !platform::fileExists(platform::joinPath(m->Store().WorkDir(), table))))
        return;
    const QString field = InfoListEdit->item(row, 0)->text();
    bool character = false;
    try {
        if (openObjectRow(shown_))
            if (const platform::db::Field *f = Table->findField(field))
                character = f->def().dbfType == 'C';
    } catch (const DbError &) {
    }
    Table->close();
    if (!character)
        return;
    QStringList values;
    // For example, a field NAME in table T gives: Select NAME From "T" Group By NAME.
    FillPickList(QStringLiteral("Select ") + field + QStringLiteral(" From \"") + table + QStringLiteral("\" Group By ")
                     + field,
                 values);
    if (QTableWidgetItem *item = InfoListEdit->item(row, 1))
        item->setData(PickListRole, values);
}

// A value containing a dot is taken as a file path, relative to the work folder unless it is
// absolute, and opened through the map window.
void TEditInfo::InfoListEditDblClick(int row)
{
    const QTableWidgetItem *item = InfoListEdit->item(row, 1);
    if (!item || !item->text().contains(u'.') || !map())
        return;
    const QString value = item->text().trimmed();
    const QString path = QDir::isAbsolutePath(value) ? value : platform::joinPath(map()->Store().WorkDir(), value);
    mapWindow().openUrl(QUrl::fromLocalFile(platform::normalizePath(path)));
}

void TEditInfo::sbOpenDocumentClick()
{
    MapControlCore *m = map();
    const int row = InfoListEdit->currentRow();
    if (!m || row < 0)
        return;
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Open;
    request.title = QStringLiteral("Вставить файл");
    request.filter = QStringLiteral("All files (*.*)|*.*");
    request.defaultExt = QStringLiteral("*.*");
    request.initialDir = m->Store().WorkDir();
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    if (!answer.accepted || answer.files.isEmpty())
        return;
    // The chosen file is stored relative to the work folder. It reaches the row only when
    // SaveAttributes runs, because the cell now differs from its loaded text.
    const QString name = MapFunctions::RelativeFileName(answer.files.first(), m->Store().WorkDir());
    if (QTableWidgetItem *item = InfoListEdit->item(row, 1))
        item->setText(name);
    else
        InfoListEdit->setItem(row, 1, new QTableWidgetItem(name));
}

// The table is looked for in the work folder first, then as named.
void TEditInfo::sbEditTableClick()
{
    MapControlCore *m = map();
    const int e = InfoList->currentRow();
    if (!m || e < 0 || static_cast<size_t>(e) >= listed_.size())
        return;
    const TMapLayer *layer = layerOf(listed_[static_cast<size_t>(e)]);
    if (!layer)
        return;
    const TMapLayer &L = *layer;
    const QString name = mapdata::layerfiles::tableName(L.FileName);
    QString table = platform::findExistingPath(platform::joinPath(m->Store().WorkDir(), name));
    if (table.isEmpty())
        table = platform::findExistingPath(name);
    if (table.isEmpty()) {
        platform::showMessage(QStringLiteral("Таблица ") + L.FileName + QStringLiteral(" не нейдена !"));
        return;
    }
    // The panel's own Query and Table are closed before the table editor opens the same file; the
    // fields are reloaded and the map redrawn after it closes.
    Query->close();
    Table->close();
    mapWindow().dialogSeams().ShowTableEditor(table);
    LoadAttributes();
    mapWindow().RedrawMap();
}

// Gaining activation refills the panel from the current selection; losing it writes back what was
// typed.
void TEditInfo::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        ShowLayerInfo();
    else if (ShownInfoEntry >= 0)
        SaveAttributes(ShownInfoEntry);
}

void TEditInfo::closeEvent(QCloseEvent *event)
{
    Table->close();
    Query->close();
    QDialog::closeEvent(event);
}

// Remembers the window that was active before the panel appeared, so that hideEvent can hand the
// focus back to it.
void TEditInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *active = QApplication::activeWindow(); active && active != this)
        returnWindow_ = active;
}

void TEditInfo::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Without a window manager nothing else hands the focus back.
    if (returnWindow_ && returnWindow_->isVisible() &&
        (!QApplication::activeWindow() || QApplication::activeWindow() == this))
        returnWindow_->activateWindow();
}

// When the info tool is down and something is selected, the selection overlay is drawn again after
// the resize.
void TEditInfo::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    MapControlCore *m = map();
    if (m && mapWindow().infoToolDown() && !m->Selection().Entries.empty())
        mapWindow().drawSelectionOverlay(-1);
}
