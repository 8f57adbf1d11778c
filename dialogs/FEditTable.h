#pragma once
// The table structure editor "Редактирование таблицы" (TEditTable) and its
// field dialog "Создание поля" (TNewField). The editor lists the fields of a
// layer's dBase table with their descriptions (the ".dfn" beside it) and
// applies every structural change at once by rebuilding the table: an empty
// table of the new fields (CreateDbfFile) with a memo file of its own when it
// has memo fields, the records copied into it, the old ".dbf" and ".dbt" kept
// as "~~" and the new pair put in their place together.

#include "dialogs/TableStructure.h"
#include "platform/db/DbfCodec.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QAction;

namespace platform {
class IniFile;
}
namespace platform::db {
class Query;
class Table;
}

class TNewField : public QDialog {
public:
    explicit TNewField(QWidget *parent = nullptr);

    QLineEdit *edFieldName = nullptr, *edFieldSize = nullptr, *edFieldNote = nullptr;
    QComboBox *cbFieldType = nullptr, *cbFieldSize = nullptr;
    QLabel *Label5 = nullptr;  // "." before the decimals
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;
    // "Ok" after "Создать", "Cancel" otherwise.
    QString Hint;
    // The code page of the table's names (set by the editor): the room of a
    // name is counted in its bytes.
    platform::db::dbf::TextEncoding Encoding = platform::db::dbf::TextEncoding::Windows1251;
    // The names of the table's other fields (set by the editor): a name one
    // of them has in any letter case is refused.
    QStringList TakenNames;
    // The name of the field being changed, as the table spells it (set by
    // the editor; empty for a new field): kept so, not upper-cased.
    QString OwnName;
    // The size and decimals of the field being changed as the table has
    // them (set by the editor): kept when the user leaves them and the
    // format as they are, even beyond what a typed field may take.
    int OwnSize = -1, OwnDecimals = -1;
    QString OwnFormat;

    // Shows the size and decimals that fit the chosen type.
    void UpdateTypeControls();
    // "Создать": acts when name and type are given.
    void BitBtn1Click();
    void prepareToShow();

protected:
    void showEvent(QShowEvent *event) override;
};

class TEditTable : public QDialog {
public:
    explicit TEditTable(QWidget *parent = nullptr);
    ~TEditTable() override;

    QTableWidget *StringGrid1 = nullptr;
    QLineEdit *edFieldName = nullptr, *edFieldFormat = nullptr, *edFieldSize = nullptr, *edFieldDec = nullptr,
              *edFieldNote = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *nAppend = nullptr, *nEdit = nullptr, *nDelete = nullptr;
    std::unique_ptr<platform::db::Table> Table, tmpTable;
    std::unique_ptr<platform::db::Query> Query;

    // Set by the caller before showing.
    QString FTableFile;
    QString FNewFile, FBackupFile, FDescFile;

    // Reads the table's fields and descriptions into the grid; false (after
    // the message) when the table file is missing.
    bool LoadTable();
    // Rebuilds the table from the grid's rows, the field oldName now named
    // newName; errors leave the table file as it was.
    bool RebuildTable(const QString &oldName = QString(), const QString &newName = QString());
    void nAppendClick();
    void nEditClick();
    void nDeleteClick();
    // A row dragged from one place to another.
    void MoveRow(int from, int to);
    void ShowCurrentRow();
    // Writes the descriptions and removes the work files.
    void FinishEditing();

    // Shows the editor for a table file modally (the caller's entry).
    bool Execute(const QString &tableFile);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setRow(int row, const QString &name, const QString &format, const QString &size, const QString &dec,
                const QString &note);
    QString cell(int row, int column) const;
    // The field of the table a row stands for (none for one added).
    std::optional<dialogs::tables::TableField> originalField(int row) const;
    // The field a row makes in the rebuilt table (dialogs::tables::rowField).
    dialogs::tables::TableField rowField(int row) const;
    // The names of the fields of every row but one.
    QStringList namesBut(int row) const;
    // Prepares the field dialog for a new field (row -1) or a row's field.
    void prepareDialog(TNewField &dialog, int row) const;
    bool finished_ = true;
    // A rebuild failed half way and could not put the old files back: the
    // backup is kept and no further rebuild writes over it.
    bool backupNeeded_ = false;
};

TNewField *NewField();
TEditTable *EditTable();
void FreeTableEditor();
