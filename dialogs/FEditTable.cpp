/*
 * Edits the field structure of a dBase table file. TEditTable lists the fields in a grid and
 * rebuilds the whole file after each change; TNewField is the modal dialog that takes one field's
 * name, format, size, decimals and description. Execute calls LoadTable, which reads the fields
 * and their descriptions from the ".dfn" file beside the table; each row's name item keeps the
 * field as the table holds it, under OriginalRole. Appending, editing, deleting and dragging a row
 * header each call RebuildTable, which writes a new "~.dbf", copies the records into it and swaps
 * it in with a "~~.dbf" backup. FinishEditing runs once per load and writes the descriptions and
 * removes the work files.
 */
#include "dialogs/FEditTable.h"

#include "dialogs/TableStructure.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/ui/FormTranslation.h"
#include "platform/IniFile.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "platform/TypedNumber.h"
#include "platform/UserAnswers.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/FormClass.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>

using dialogs::tables::TableField;
using platform::db::DbError;

namespace {

using platform::named;

// Created on first use by NewField and EditTable, and deleted only by FreeTableEditor.
TNewField *NewFieldInstance = nullptr;
TEditTable *EditTableInstance = nullptr;
// The table's field of a row, on its name's item: name, type letter, size
// and decimals as the table holds them.
constexpr int OriginalRole = Qt::UserRole + 1;

// Column 0 is an unnamed marker column 14 pixels wide and stays blank.
enum Column { ColName = 1, ColFormat = 2, ColSize = 3, ColDec = 4, ColNote = 5 };

// Zero decimals show as a blank cell: 2 gives "2" and 0 gives "".
QString decimalsText(int decimals)
{
    return decimals == 0 ? QString() : QString::number(decimals);
}

} // namespace

TNewField *NewField()
{
    if (!NewFieldInstance) {
        NewFieldInstance = new TNewField(nullptr);
        MapFunctions::TranslateForm(NewFieldInstance->objectName());
    }
    return NewFieldInstance;
}

TEditTable *EditTable()
{
    if (!EditTableInstance) {
        EditTableInstance = new TEditTable(nullptr);
        MapFunctions::TranslateForm(EditTableInstance->objectName());
    }
    return EditTableInstance;
}

// Resets both pointers, so the next NewField or EditTable call builds a fresh dialog.
void FreeTableEditor()
{
    delete EditTableInstance;
    EditTableInstance = nullptr;
    delete NewFieldInstance;
    NewFieldInstance = nullptr;
}

// ---------------------------------------------------------------------------
// The field dialog

TNewField::TNewField(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewField"));
    platform::tagForm(this, "TNewField", "TForm");
    setWindowTitle(QStringLiteral("Создание поля"));
    auto *grid = new QGridLayout(this);
    edFieldName = named(new QLineEdit(this), "edFieldName", "TEdit");
    cbFieldType = named(new QComboBox(this), "cbFieldType", "TComboBox");
    cbFieldType->addItems(dialogs::tables::formatTexts());
    edFieldSize = named(new QLineEdit(this), "edFieldSize", "TEdit");
    Label5 = named(new QLabel(QStringLiteral("."), this), "Label5", "TLabel");
    cbFieldSize = named(new QComboBox(this), "cbFieldSize", "TComboBox");
    cbFieldSize->setEditable(true);
    for (int i = 0; i <= 6; ++i)
        cbFieldSize->addItem(QString::number(i));
    edFieldNote = named(new QLineEdit(this), "edFieldNote", "TEdit");
    grid->addWidget(named(new QLabel(QStringLiteral("Имя поля"), this), "Label1", "TLabel"), 0, 0);
    grid->addWidget(edFieldName, 0, 1, 1, 3);
    grid->addWidget(named(new QLabel(QStringLiteral("Формат"), this), "Label2", "TLabel"), 1, 0);
    grid->addWidget(cbFieldType, 1, 1, 1, 3);
    grid->addWidget(named(new QLabel(QStringLiteral("Размер"), this), "Label3", "TLabel"), 2, 0);
    grid->addWidget(edFieldSize, 2, 1);
    grid->addWidget(Label5, 2, 2);
    grid->addWidget(cbFieldSize, 2, 3);
    grid->addWidget(named(new QLabel(QStringLiteral("Описание"), this), "Label4", "TLabel"), 3, 0);
    grid->addWidget(edFieldNote, 3, 1, 1, 3);
    BitBtn1 = named(new QPushButton(QStringLiteral("Создать"), this), "BitBtn1", "TBitBtn");
    BitBtn2 = named(new QPushButton(QStringLiteral("Отменить"), this), "BitBtn2", "TBitBtn");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 4, 0, 1, 4);
    connect(cbFieldType, &QComboBox::currentIndexChanged, this, [this] { UpdateTypeControls(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Hint records how the dialog closed; callers act only when it is "Ok".
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        Hint = QStringLiteral("Cancel");
        reject();
    });
    UpdateTypeControls();
}

// The size can be edited only for C and N. D forces 8 and L forces 1, while any other letter keeps
// its text but disabled. The decimals box and its "." appear only for N, and the box's text is
// cleared otherwise.
void TNewField::UpdateTypeControls()
{
    const char letter = dialogs::tables::formatLetter(cbFieldType->currentText());
    const bool withDecimals = letter == 'N';
    edFieldSize->setVisible(true);
    edFieldSize->setEnabled(letter == 'C' || letter == 'N');
    if (letter == 'D')
        edFieldSize->setText(QStringLiteral("8"));
    else if (letter == 'L')
        edFieldSize->setText(QStringLiteral("1"));
    cbFieldSize->setVisible(withDecimals);
    Label5->setVisible(withDecimals);
    if (!withDecimals)
        cbFieldSize->setEditText(QString());
}

// Resets Hint so that closing the window counts as a cancel.
void TNewField::prepareToShow()
{
    Hint = QStringLiteral("Cancel");
    UpdateTypeControls();
}

// A show the system causes itself, such as restoring a minimised window, does not reset the
// dialog; only a show made by the program does.
void TNewField::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        prepareToShow();
}

// The checks run in order: a non-blank name and format, the name's byte length, a clash with
// another name ignoring case, then the size and the decimals as whole numbers. Any failure keeps
// the dialog open. On success the normalised values are written back into the edits, where the
// caller reads them, and Hint becomes "Ok".
void TNewField::BitBtn1Click()
{
    const QString name = edFieldName->text().trimmed();
    const char letter = dialogs::tables::formatLetter(cbFieldType->currentText());
    if (name.isEmpty() || cbFieldType->currentText().trimmed().isEmpty())
        return;
    // A descriptor has room for ten bytes of name: a longer one is refused
    // rather than cut behind the user's back.
    if (!dialogs::tables::fieldNameFits(name, Encoding)) {
        const bool utf8 = Encoding == platform::db::dbf::TextEncoding::Utf8;
        platform::messageDlg(QStringLiteral("Имя поля ") + name + QStringLiteral(" длиннее ")
                                 + QString::number(dialogs::tables::MaxFieldNameBytes)
                                 + (utf8 ? QStringLiteral(" байт в кодировке UTF-8 таблицы !") : QStringLiteral(" символов !")),
                             platform::MsgType::Warning, platform::mbOK);
        return;
    }
    // Two fields whose names differ in letter case alone are one field for
    // other programs (and for this one's searches): such a name is refused.
    if (const QString taken = dialogs::tables::sameNameAmong(TakenNames, name); !taken.isEmpty()) {
        platform::messageDlg(QStringLiteral("В таблице уже есть поле ") + taken
                                 + (taken.trimmed() == name ? QStringLiteral(". Выберите другое имя !")
                                                            : QStringLiteral(": имя ") + name
                                                                  + QStringLiteral(" отличается от него только регистром "
                                                                                   "букв. Выберите другое имя !")),
                             platform::MsgType::Warning, platform::mbOK);
        return;
    }
    // The size and the decimals are whole numbers, read by the one rule of
    // numbers: "12,5" or "12а" is refused naming the box, where their digits
    // alone made a field of 12 (or of 1, the width of a text that is no
    // number) and the rebuild cut the values to it.
    int size = 0, decimals = 0;
    QString why;
    if (!platform::readWholeField(QStringLiteral("Размер"), edFieldSize->text(), INT_MIN, INT_MAX, 0, size, why)) {
        platform::messageDlg(why, platform::MsgType::Warning, platform::mbOK);
        edFieldSize->setFocus();
        return;
    }
    // Only an N field's decimals are checked. For other formats numberFromText reads the box,
    // which UpdateTypeControls has hidden and cleared, and refuses nothing.
    if (letter != 'N')
        decimals = dialogs::tables::numberFromText(cbFieldSize->currentText());
    else if (!platform::readWholeField(QStringLiteral("Дробь"), cbFieldSize->currentText(), INT_MIN, INT_MAX, 0, decimals,
                                       why)) {
        platform::messageDlg(why, platform::MsgType::Warning, platform::mbOK);
        cbFieldSize->setFocus();
        return;
    }
    // The field's own name stays as the table spells it; a new one is
    // upper-cased as the table's own fields are.
    edFieldName->setText(name == OwnName ? name : platform::ansiUpperCase(name));
    // A size and decimals left as the table has them stay, beyond what a
    // typed field may take too (another program's N 24.15).
    const bool own = !OwnFormat.isEmpty() && cbFieldType->currentText() == OwnFormat && size == OwnSize
                     && decimals == OwnDecimals;
    // An original N 24.15 saved unchanged keeps 24 and 15. Changing its size to 20 sends both
    // values through limitField. For a new field OwnFormat is empty, so its values are always
    // limited.
    const dialogs::tables::FieldLimits limits =
        own ? dialogs::tables::FieldLimits{size, decimals} : dialogs::tables::limitField(letter, size, decimals);
    // These limited values are what the editor copies into the grid.
    edFieldSize->setText(QString::number(limits.size));
    cbFieldSize->setEditText(decimalsText(limits.decimals));
    Hint = QStringLiteral("Ok");
    accept();
}

// ---------------------------------------------------------------------------
// The editor

TEditTable::TEditTable(QWidget *parent)
    : QDialog(parent), Table(std::make_unique<platform::db::Table>()),
      tmpTable(std::make_unique<platform::db::Table>()), Query(std::make_unique<platform::db::Query>())
{
    setObjectName(QStringLiteral("EditTable"));
    platform::tagForm(this, "TEditTable", "TForm");
    setWindowTitle(QStringLiteral("Редактирование таблицы"));
    resize(560, 420);
    auto *layout = new QVBoxLayout(this);
    // Six columns: the blank marker column and the five in Column.
    StringGrid1 = named(new QTableWidget(0, 6, this), "StringGrid1", "TStringGrid");
    StringGrid1->setHorizontalHeaderLabels({QString(), QStringLiteral("Имя поля"), QStringLiteral("Формат"),
                                            QStringLiteral("Размер"), QStringLiteral("Дробь"),
                                            QStringLiteral("Описание")});
    StringGrid1->setColumnWidth(0, 14);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    // Cells cannot be edited in place, so every change goes through the field dialog and
    // RebuildTable.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows can be dragged by their header; the handler below turns a drag into a rebuild.
    StringGrid1->verticalHeader()->setSectionsMovable(true);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(StringGrid1, 1);

    auto *edits = new QGridLayout;
    auto edit = [&](const char *name, const QString &caption, int column) {
        auto *e = named(new QLineEdit(this), name, "TEdit");
        e->setReadOnly(true);
        edits->addWidget(new QLabel(caption, this), 0, column);
        edits->addWidget(e, 1, column);
        return e;
    };
    edFieldName = edit("edFieldName", QStringLiteral("Имя поля"), 0);
    edFieldFormat = edit("edFieldFormat", QStringLiteral("Формат"), 1);
    edFieldSize = edit("edFieldSize", QStringLiteral("Размер"), 2);
    edFieldDec = edit("edFieldDec", QStringLiteral("."), 3);
    edFieldNote = edit("edFieldNote", QStringLiteral("Описание"), 4);
    layout->addLayout(edits);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1", "TPopupMenu");
    nAppend = named(PopupMenu1->addAction(QStringLiteral("Создать")), "nAppend", "TMenuItem");
    nEdit = named(PopupMenu1->addAction(QStringLiteral("Изменить")), "nEdit", "TMenuItem");
    nDelete = named(PopupMenu1->addAction(QStringLiteral("Удалить")), "nDelete", "TMenuItem");
    connect(nAppend, &QAction::triggered, this, [this] { nAppendClick(); });
    connect(nEdit, &QAction::triggered, this, [this] { nEditClick(); });
    connect(nDelete, &QAction::triggered, this, [this] { nDeleteClick(); });
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(p)); });
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this] { ShowCurrentRow(); });
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this] { ShowCurrentRow(); });
    // The header's own move is undone with its signals blocked, so the handler is not re-entered.
    // The grid's items are then moved by MoveRow, which keeps the visual order equal to the row
    // order that the loops over rows read. Dragging row 0 to 2 reverts the header, then moves row
    // 0's items to row 2.
    connect(StringGrid1->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) {
                // The grid's rows stay in table order; the move rebuilds the table.
                QHeaderView *header = StringGrid1->verticalHeader();
                const bool was = header->blockSignals(true);
                header->moveSection(to, from);
                header->blockSignals(was);
                MoveRow(from, to);
            });
}

// Has no effect when Execute or closeEvent has already finished editing.
TEditTable::~TEditTable()
{
    FinishEditing();
}

// A missing item, or row -1 when there is no current row, gives an empty string, so ShowCurrentRow
// clears the edits on an empty grid.
QString TEditTable::cell(int row, int column) const
{
    const QTableWidgetItem *item = StringGrid1->item(row, column);
    return item ? item->text() : QString();
}

// Creates any missing items, so a newly inserted row gets all six. Items that are reused keep
// their OriginalRole data.
void TEditTable::setRow(int row, const QString &name, const QString &format, const QString &size,
                        const QString &dec, const QString &note)
{
    const QString texts[] = {QString(), name, format, size, dec, note};
    for (int c = 0; c < 6; ++c) {
        QTableWidgetItem *item = StringGrid1->item(row, c);
        if (!item) {
            item = new QTableWidgetItem;
            StringGrid1->setItem(row, c, item);
        }
        item->setText(texts[c]);
    }
}

// The work files take the table's path without its extension: "roads.dbf" gives "roads~.dbf",
// "roads~~.dbf" and "roads.dfn".
bool TEditTable::LoadTable()
{
    setWindowTitle(QStringLiteral("Редактирование таблицы [") + FTableFile + u']');
    const QString base = platform::changeFileExt(FTableFile, QString());
    FNewFile = base + QStringLiteral("~.dbf");
    FBackupFile = base + QStringLiteral("~~.dbf");
    FDescFile = base + QStringLiteral(".dfn");
    StringGrid1->setRowCount(0);
    // A missing table returns before finished_ is reset, leaving an empty grid.
    if (!platform::fileExists(FTableFile)) {
        platform::showMessage(QStringLiteral("База данных ") + FTableFile + QStringLiteral(" не найдена !"));
        return false;
    }
    // Arms FinishEditing for this load, with no backup yet to keep.
    finished_ = false;
    backupNeeded_ = false;
    const platform::IniFile descriptions(FDescFile);
    const std::vector<TableField> fields = dialogs::tables::readTableFieldsFromFile(FTableFile);
    StringGrid1->setRowCount(static_cast<int>(fields.size()));
    for (int r = 0; r < static_cast<int>(fields.size()); ++r) {
        const TableField &f = fields[static_cast<size_t>(r)];
        setRow(r, f.name, dialogs::tables::formatText(f.type), QString::number(f.size), decimalsText(f.decimals),
               descriptions.readString(u"Table", f.name, QString()));
        // Four values (name, type letter, size and decimals) that originalField reads back.
        StringGrid1->item(r, ColName)->setData(OriginalRole, QVariantList{f.name, QChar::fromLatin1(f.type), f.size, f.decimals});
    }
    if (StringGrid1->rowCount() > 0)
        StringGrid1->setCurrentCell(0, ColName);
    ShowCurrentRow();
    return true;
}

void TEditTable::ShowCurrentRow()
{
    const int r = StringGrid1->currentRow();
    edFieldName->setText(cell(r, ColName));
    edFieldFormat->setText(cell(r, ColFormat));
    edFieldSize->setText(cell(r, ColSize));
    edFieldDec->setText(cell(r, ColDec));
    edFieldNote->setText(cell(r, ColNote));
}

// Gives nullopt for a row without stored data, such as a row just appended, until a rebuild
// succeeds and stores it.
std::optional<TableField> TEditTable::originalField(int row) const
{
    const QTableWidgetItem *item = StringGrid1->item(row, ColName);
    const QVariantList v = item ? item->data(OriginalRole).toList() : QVariantList();
    if (v.size() != 4)
        return std::nullopt;
    return TableField{v[0].toString(), static_cast<char>(v[1].toChar().toLatin1()), v[2].toInt(), v[3].toInt()};
}

// Joins the row's texts with its original field and the table's encoding, so that
// dialogs::tables::rowField can resolve what the texts leave open.
TableField TEditTable::rowField(int row) const
{
    const std::optional<TableField> original = originalField(row);
    char letter = dialogs::tables::formatLetter(cell(row, ColFormat));
    // A field of a type the editor has no format for keeps its own.
    if (!letter && original)
        letter = original->type;
    return dialogs::tables::rowField(cell(row, ColName), letter, cell(row, ColSize), cell(row, ColDec), original,
                                     dialogs::tables::tableEncoding(FTableFile));
}

// Row -1 excludes no row; it is used for a new field. Blank names are skipped.
QStringList TEditTable::namesBut(int row) const
{
    QStringList names;
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        if (r != row && !cell(r, ColName).trimmed().isEmpty())
            names << cell(r, ColName).trimmed();
    return names;
}

// For a new field (row -1) the Own values are empty or -1, so no typed field counts as the table's
// own.
void TEditTable::prepareDialog(TNewField &dialog, int row) const
{
    dialog.Encoding = dialogs::tables::tableEncoding(FTableFile);
    dialog.TakenNames = namesBut(row);
    const std::optional<TableField> original = row >= 0 ? originalField(row) : std::nullopt;
    dialog.OwnName = original ? original->name : QString();
    dialog.OwnFormat = original ? dialogs::tables::formatText(original->type) : QString();
    dialog.OwnSize = original ? original->size : -1;
    dialog.OwnDecimals = original ? original->decimals : -1;
}

// Collects the fields of the non-blank rows in grid order, closes the tables, writes the new file
// and copies the records. oldName and newName let a renamed field's values follow it. Each step
// that fails shows its message and returns false without touching the grid. On success the rows
// take the fields' normalised name, size and decimals.
bool TEditTable::RebuildTable(const QString &oldName, const QString &newName)
{
    std::vector<TableField> fields;
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        if (!cell(r, ColName).trimmed().isEmpty())
            fields.push_back(rowField(r));
    auto fail = [](const QString &message) {
        platform::messageDlg(message, platform::MsgType::Error, platform::mbOK);
        return false;
    };
    // The backup is the only whole copy of the table: it is not written over.
    if (backupNeeded_)
        return fail(QStringLiteral("Таблица ") + FTableFile + QStringLiteral(" не восстановлена из файла ")
                    + FBackupFile + QStringLiteral(" !"));
    try {
        Table->close();
        tmpTable->close();
        dialogs::tables::CreateDbfFile(FNewFile, fields, FTableFile);
        dialogs::tables::CopyRecords(FTableFile, FNewFile, oldName, newName);
    } catch (const DbError &e) {
        return fail(e.message());
    }
    // The old files are kept until the editor closes; the table's ".dbf" and
    // ".dbt" are replaced together.
    const QString error = dialogs::tables::ReplaceTableFiles(FNewFile, FTableFile, FBackupFile, backupNeeded_);
    if (!error.isEmpty())
        return fail(error);
    // The rows now stand for the fields as the table holds them.
    size_t k = 0;
    // k runs in step with the non-blank rows, in the same order the fields were collected. The
    // format column is left as it was.
    for (int r = 0; r < StringGrid1->rowCount() && k < fields.size(); ++r) {
        if (cell(r, ColName).trimmed().isEmpty())
            continue;
        const TableField &f = fields[k++];
        StringGrid1->item(r, ColName)->setText(f.name);
        StringGrid1->item(r, ColSize)->setText(QString::number(f.size));
        StringGrid1->item(r, ColDec)->setText(decimalsText(f.decimals));
        StringGrid1->item(r, ColName)->setData(OriginalRole, QVariantList{f.name, QChar::fromLatin1(f.type), f.size, f.decimals});
    }
    return true;
}

// The new field goes at the end of the table.
void TEditTable::nAppendClick()
{
    TNewField *dialog = NewField();
    prepareDialog(*dialog, -1);
    dialog->edFieldName->clear();
    dialog->edFieldNote->clear();
    dialog->prepareToShow();
    platform::execModal(*dialog);
    if (dialog->Hint != u"Ok")
        return;
    const int row = StringGrid1->rowCount();
    StringGrid1->insertRow(row);
    setRow(row, dialog->edFieldName->text(), dialog->cbFieldType->currentText(), dialog->edFieldSize->text(),
           dialog->cbFieldSize->currentText(), dialog->edFieldNote->text());
    StringGrid1->setCurrentCell(row, ColName);
    // A table that could not be rebuilt has no such field: the grid shows
    // the table.
    if (!RebuildTable())
        StringGrid1->removeRow(row);
    ShowCurrentRow();
}

void TEditTable::nEditClick()
{
    const int row = StringGrid1->currentRow();
    if (row < 0)
        return;
    TNewField *dialog = NewField();
    prepareDialog(*dialog, row);
    const QString oldName = cell(row, ColName), oldFormat = cell(row, ColFormat), oldSize = cell(row, ColSize),
                  oldDec = cell(row, ColDec);
    dialog->edFieldName->setText(oldName);
    // A format text the list lacks leaves the combo box at its previous choice.
    const int type = dialog->cbFieldType->findText(oldFormat);
    if (type >= 0)
        dialog->cbFieldType->setCurrentIndex(type);
    dialog->edFieldSize->setText(oldSize);
    dialog->cbFieldSize->setEditText(oldDec);
    dialog->edFieldNote->setText(cell(row, ColNote));
    // The size and decimals are set again after prepareToShow, so the defaults its type sets do
    // not replace the row's own values.
    dialog->prepareToShow();
    dialog->edFieldSize->setText(oldSize);
    dialog->cbFieldSize->setEditText(oldDec);
    platform::execModal(*dialog);
    if (dialog->Hint != u"Ok")
        return;
    QString name = dialog->edFieldName->text(), format = dialog->cbFieldType->currentText(),
            size = dialog->edFieldSize->text(), dec = dialog->cbFieldSize->currentText();
    // A field of a type the dialog has no format for (a memo) keeps its type
    // and size: only its name and description change.
    if (oldFormat.isEmpty()) {
        format = oldFormat;
        size = oldSize;
        dec = oldDec;
    }
    // Kept so that a refused rebuild restores the description as well.
    const QString oldNote = cell(row, ColNote);
    setRow(row, name, format, size, dec, dialog->edFieldNote->text());
    // A table that could not be rebuilt (a value that would not fit the
    // narrower field is said) keeps its field as it was, and so does the grid.
    // Only the field of this row takes the values of its old name.
    const std::optional<TableField> original = originalField(row);
    // A change to the description alone needs no rebuild, since FinishEditing writes the
    // descriptions. The rebuild copies from the name the table holds into the field's new name.
    if ((name != oldName || format != oldFormat || size != oldSize || dec != oldDec) &&
        !RebuildTable(original ? original->name : QString(), rowField(row).name))
        setRow(row, oldName, oldFormat, oldSize, oldDec, oldNote);
    ShowCurrentRow();
}

void TEditTable::nDeleteClick()
{
    const int row = StringGrid1->currentRow();
    if (row < 0)
        return;
    if (platform::messageDlg(QStringLiteral("Вы уверены, что хотите удалить поле ") + cell(row, ColName)
                                 + QStringLiteral(" ?"),
                             platform::MsgType::Confirmation, platform::mbYesNo) != platform::mrYes)
        return;
    // The row is removed before RebuildTable, so the field is missing from the fields it collects.
    StringGrid1->removeRow(row);
    RebuildTable();
    ShowCurrentRow();
}

// Out-of-range or equal indexes do nothing. takeItem keeps the items, together with their
// OriginalRole data, so the moved row keeps its original field.
void TEditTable::MoveRow(int from, int to)
{
    const int n = StringGrid1->rowCount();
    if (from == to || from < 0 || to < 0 || from >= n || to >= n)
        return;
    std::vector<QTableWidgetItem *> items;
    for (int c = 0; c < 6; ++c)
        items.push_back(StringGrid1->takeItem(from, c));
    StringGrid1->removeRow(from);
    StringGrid1->insertRow(to);
    for (int c = 0; c < 6; ++c)
        StringGrid1->setItem(to, c, items[static_cast<size_t>(c)]);
    StringGrid1->setCurrentCell(to, ColName);
    RebuildTable();
}

// finished_ makes the calls from Execute, closeEvent and the destructor act only once per load.
// Each non-blank row's description is written under its trimmed name in section "Table". The new
// file, its ".dbt" and its ".cpg" are removed. The backup files are removed only while
// backupNeeded_ is false, since otherwise they hold the only whole copy.
void TEditTable::FinishEditing()
{
    if (finished_)
        return;
    finished_ = true;
    platform::IniFile descriptions(FDescFile);
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        const QString name = cell(r, ColName).trimmed();
        if (!name.isEmpty())
            descriptions.writeString(u"Table", name, cell(r, ColNote));
    }
    QStringList work{FNewFile, platform::changeFileExt(FNewFile, u".dbt"), platform::changeFileExt(FNewFile, u".cpg")};
    if (!backupNeeded_)
        work << FBackupFile << platform::changeFileExt(FBackupFile, u".dbt");
    for (const QString &file : work)
        if (!file.isEmpty() && QFile::exists(file))
            QFile::remove(file);
    Table->close();
    tmpTable->close();
    Query->close();
}

void TEditTable::closeEvent(QCloseEvent *event)
{
    FinishEditing();
    QDialog::closeEvent(event);
}

// Returns false only when the table file is missing; after the dialog closes it returns true
// whether or not anything changed.
bool TEditTable::Execute(const QString &tableFile)
{
    FTableFile = tableFile;
    if (!LoadTable())
        return false;
    platform::execModal(*this);
    FinishEditing();
    return true;
}
