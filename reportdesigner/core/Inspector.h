#pragma once
// The object inspector without its window: the rows (one per property, as
// the designer hands them over), the two conversions between a value and
// its text, the double-click cycling, the drop-down list's items and size,
// scrolling a row into view, and committing a typed value. The inspector
// knows nothing of report objects: a row carries a name, a value text, the
// engine's property-kind bits, an optional editor and enumeration data.
// The window (reportdesigner/ObjectInspector.h) paints and edits what this
// holds.

#include "reportdesigner/core/EngineFacade.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace reportdesigner {

using reports::PropertyEditor;

// One row: the value text the value column shows and the edit box edits,
// the property-kind bits (1 text, 2 integer, 4 decimal, 8 Boolean, 16
// colour, 32 enumeration, 64 editor), the editor, the enumeration's names
// and, when it has them, their values.
struct TProp {
    QString Text;
    quint16 Type = 0;
    PropertyEditor Editor;
    QStringList Enum;
    std::optional<std::vector<Variant>> EnumValues;

    // An editor row, or one whose text has an editor too (a text object's
    // memo, a tag).
    bool HasEditor() const { return (Type & reports::pkEditor) != 0 || static_cast<bool>(Editor); }
    // A row that offers a drop-down list: Boolean, colour or enumeration.
    bool HasDropDown() const { return (Type & (reports::pkBoolean | reports::pkColor | reports::pkEnum)) != 0; }
};

// A value as the row of that kind shows it: decimals in fixed notation with
// two places and the decimal separator of the system, Booleans as "True" or
// "False", colours by their name or as "$" and six or more hexadecimal
// digits, an enumeration with values by the name of its value.
QString TextOfValue(const Variant &value, quint16 type, const QStringList &items = {},
                    const std::optional<std::vector<Variant>> &values = std::nullopt);
// A row's text as a value of its kind: either decimal separator is taken;
// "False", "" and "0" are false (letter case ignored); a colour by its name
// or as a number ("$" hexadecimal too); an enumeration by its position's
// value, or a text that is no item as a number. Empty (no value) for a row
// that has only an editor. Raises platform::ConvertError for a text that
// does not convert.
Variant ValueOfText(const TProp &row);

// The colour of a colour row's text, none when it does not convert.
std::optional<int> ColorOfText(const QString &text);

// What a double click on the value gives a Boolean or enumeration row: the
// negated value, or the next item (the first after the last or for a text
// that is no item); none for other rows and an enumeration without items.
std::optional<QString> CycledText(const TProp &row);

// The drop-down list of a row: "False" and "True"; the 42 colour names in
// table order; the enumeration's names. Empty for other rows.
QStringList DropDownItems(const TProp &row);

// Where the drop-down list opens, in the grid's coordinates below the edit
// box: at most 8 rows (then with room for a scroll bar), as wide as the
// widest item + 8 or the value column, whichever is wider.
struct DropDownGeometry {
    int Left = 0;
    int Width = 0;
    int Height = 0;
    int Rows = 0;
    bool ScrollBar = false;
};
DropDownGeometry LayOutDropDown(int widestTextWidth, int itemCount, int itemHeight, int paintWidth, int splitPos);

// The view's new top so that a row lies in it: a row below the view ends at
// its bottom edge, a row above it starts at its top edge.
int ScrollToRow(int rowTop, int rowHeight, int viewTop, int viewHeight);

// The localized property names of the library's texts from 58001 upward
// (to the first missing one): "name=shown" texts with something after "="
// only.
std::vector<std::pair<QString, QString>> LoadLocalizedNames();

// The rows, the selected one, the name of the last selected property (kept
// across refills) and the column divider; committing a value hands its row
// to the designer.
class InspectorRows {
public:
    void ClearRows();
    // Appends a row; its text is TextOfValue of the value.
    void AddRow(const QString &name, const Variant &value, const PropertyEditor &editor, const QStringList &items,
                const std::optional<std::vector<Variant>> &values, quint16 type);
    // Appends a row whose text is already made.
    void AddRowText(const QString &name, const QString &text, const PropertyEditor &editor, const QStringList &items,
                    const std::optional<std::vector<Variant>> &values, quint16 type);

    int RowCount() const { return static_cast<int>(rows_.size()); }
    const QString &RowName(int index) const { return rows_[index].first; }
    // Empty for no such row.
    QString RowText(int index) const;
    TProp &Row(int index) { return rows_[index].second; }
    // The selected row, none when no row is selected or there are none.
    TProp *CurrentProperty();
    int Selected() const { return selected_; }
    // The value of a row (ValueOfText).
    Variant GetPropertyValue(int index) const;

    // Selects a row (held to the last one) and remembers its name; -1
    // selects none. Nothing while a commit is running.
    void SelectRow(int index);
    // The row to select after a refill: the last selected property's, or 0
    // when it is gone (-1 without rows).
    int RowToReselect() const;
    const QString &LastProperty() const { return lastProperty_; }

    // The selected row takes the text (an empty text is not taken for
    // "Name") and the designer is told; then the row at the same index, or
    // row 0 when there are fewer now, is selected again, also when the
    // designer raises. False when nothing was committed.
    bool CommitValue(const QString &text);
    bool Committing() const { return committing_; }
    std::function<void(int)> OnValueChange;

    // The column divider; it goes no further left than x = 6.
    int SplitPos() const { return splitPos_; }
    bool SetSplitPos(int x);

private:
    std::vector<std::pair<QString, TProp>> rows_;
    int selected_ = -1;
    QString lastProperty_;
    int splitPos_ = 75;
    bool committing_ = false;
};

} // namespace reportdesigner
