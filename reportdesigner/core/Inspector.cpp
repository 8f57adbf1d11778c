/*
 * Converts between a property's value and the text an inspector row shows, picks the next text for
 * a double click, lists and sizes a row's drop-down, scrolls a row into view, and keeps the rows
 * with their selection. AddRow turns a value into row text through TextOfValue. GetPropertyValue
 * and CycledText read that text back through ValueOfText. CommitValue stores typed text, calls
 * OnValueChange with the row index and then reselects a row; SelectRow does nothing while
 * committing_ is set.
 */
#include "reportdesigner/core/Inspector.h"

#include "platform/NameTables.h"
#include "platform/NumberFormat.h"
#include "reports/language/ReportUtils.h"
#include "reports/language/ResourceTexts.h"

namespace reportdesigner {

using reports::pkBoolean;
using reports::pkColor;
using reports::pkEnum;
using reports::pkInteger;
using reports::pkReal;
using reports::pkString;

namespace {

// Turns a ConvertError into none, so callers can fall back to the raw text instead of raising.
std::optional<int> intOf(const QString &text)
{
    try {
        return platform::strToInt(text);
    } catch (const platform::ConvertError &) {
        return std::nullopt;
    }
}

// A numeric variant is compared as a 64-bit integer with the parsed number, anything else by text:
// value 2 matches text "2", value "A" only text "A".
bool sameValue(const Variant &v, int number, const QString &text)
{
    if (v.isNumeric())
        return v.toInt64() == number;
    return v.toString() == text;
}

} // namespace

QString TextOfValue(const Variant &value, quint16 type, const QStringList &items,
                    const std::optional<std::vector<Variant>> &values)
{
    const QString text = value.toString();
    // Returns before any kind check, so an empty Boolean row stays empty rather than becoming
    // "False".
    if (text.isEmpty())
        return text;
    if (type & pkReal) {
        // A text that is no number stays as it is: the row shows what it has.
        try {
            // Two decimal places in fixed notation, so 2.5 shows as 2.50.
            return platform::floatToStrF(platform::strToFloat(text), platform::FloatForm::Fixed, 4, 2);
        } catch (const platform::ConvertError &) {
            return text;
        }
    }
    if (type & pkBoolean) {
        if (text.compare(u"True", Qt::CaseInsensitive) == 0)
            return QStringLiteral("True");
        if (text.compare(u"False", Qt::CaseInsensitive) == 0)
            return QStringLiteral("False");
        // Numeric text counts too: any non-zero number is "True", "0" is "False"; other text such
        // as "yes" is kept as typed.
        if (const auto n = intOf(text))
            return *n != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return text;
    }
    if (type & pkColor) {
        const auto n = intOf(text);
        if (!n)
            return text;
        const QString name = platform::nameOfValue(platform::colorNames(), *n);
        if (!name.isEmpty())
            return name;
        // Without a name the value is shown as unsigned upper-case hexadecimal padded to six
        // digits: 4660 becomes "$001234", and -1 wraps to "$FFFFFFFF".
        return u'$' + QString::number(static_cast<quint32>(*n), 16).toUpper().rightJustified(6, u'0');
    }
    // An enumeration without values falls through to the final return and keeps its text
    // unchanged.
    if ((type & pkEnum) && values) {
        const auto n = intOf(text);
        if (!n)
            return text;
        // Only positions that have both a value and a name are searched; with no match the text is
        // returned unchanged.
        for (size_t i = 0; i < values->size() && i < static_cast<size_t>(items.size()); ++i)
            if (sameValue((*values)[i], *n, text))
                return items[static_cast<qsizetype>(i)];
    }
    return text;
}

std::optional<int> ColorOfText(const QString &text)
{
    // The name lookup uses the trimmed text, while the numeric fallback parses the text as given.
    if (const auto n = platform::valueOfName(platform::colorNames(), text.trimmed()))
        return n;
    return intOf(text);
}

Variant ValueOfText(const TProp &row)
{
    const QString &text = row.Text;
    // An enumeration without values stores the item name itself as the value.
    if ((row.Type & pkString) || ((row.Type & pkEnum) && !row.EnumValues))
        return Variant(text);
    // strToInt raises ConvertError on bad text; the callers catch it.
    if (row.Type & pkInteger)
        return Variant(platform::strToInt(text));
    if (row.Type & pkReal)
        return Variant(reports::StrToFloatAnySeparator(text));
    if (row.Type & pkBoolean) {
        // Any other text, including "True" or "2", is true.
        const bool off = text.isEmpty() || text.compare(u"False", Qt::CaseInsensitive) == 0 || text == u"0";
        return Variant(!off);
    }
    if (row.Type & pkColor) {
        if (const auto n = platform::valueOfName(platform::colorNames(), text.trimmed()))
            return Variant(*n);
        return Variant(platform::strToInt(text));
    }
    if (row.Type & pkEnum) {
        // An item's position selects the value at the same position. Unknown text, or a position
        // past the values, is parsed as a number and raises if it is not one.
        const qsizetype i = row.Enum.indexOf(text);
        if (i >= 0 && static_cast<size_t>(i) < row.EnumValues->size())
            return (*row.EnumValues)[static_cast<size_t>(i)];
        return Variant(platform::strToInt(text));
    }
    // Reached by rows that carry only the editor bit or no kind bit.
    return Variant();
}

std::optional<QString> CycledText(const TProp &row)
{
    if (row.Type & pkBoolean) {
        bool on = false;
        // If conversion raises, on stays false, so the cycle gives "True".
        try {
            on = ValueOfText(row).toBool();
        } catch (const platform::ConvertError &) {
        }
        return on ? QStringLiteral("False") : QStringLiteral("True");
    }
    if (!(row.Type & pkEnum) || row.Enum.isEmpty())
        return std::nullopt;
    if (!row.EnumValues) {
        const qsizetype i = row.Enum.indexOf(row.Text);
        // Items A, B, C with text "C" give "A", and so does text that is not an item.
        return row.Enum[i < 0 || i + 1 >= row.Enum.size() ? 0 : i + 1];
    }
    // By value: the item after the current value's (the first after the
    // last one, or when the value is none of them).
    const std::vector<Variant> &values = *row.EnumValues;
    // Only positions with both a name and a value take part.
    const size_t count = std::min(values.size(), static_cast<size_t>(row.Enum.size()));
    if (count == 0)
        return std::nullopt;
    size_t next = 0;
    try {
        const Variant current = ValueOfText(row);
        const QString currentText = current.toString();
        // Integer-like text is compared numerically, so the text "2" matches a value stored as the
        // number 2; other text is compared as text.
        const auto n = intOf(currentText);
        for (size_t i = 0; i < count; ++i)
            if (n ? sameValue(values[i], *n, currentText) : values[i].toString() == currentText) {
                next = i + 1 < count ? i + 1 : 0;
                break;
            }
    } catch (const platform::ConvertError &) {
    }
    // next stays 0 when the value matched nothing or conversion raised, so the first item is
    // returned.
    return row.Enum[static_cast<qsizetype>(next)];
}

QStringList DropDownItems(const TProp &row)
{
    if (row.Type & pkBoolean)
        return {QStringLiteral("False"), QStringLiteral("True")};
    if (row.Type & pkColor) {
        QStringList names;
        for (const platform::NamedValue &n : platform::colorNames())
            names << QString::fromLatin1(n.name);
        return names;
    }
    if (row.Type & pkEnum)
        return row.Enum;
    return {};
}

DropDownGeometry LayOutDropDown(int widestTextWidth, int itemCount, int itemHeight, int paintWidth, int splitPos)
{
    DropDownGeometry g;
    int w = widestTextWidth + 8;
    // More than 8 items: 8 visible rows, plus 16 pixels of width for the scroll bar.
    if (itemCount > 8) {
        w += 16;
        g.Rows = 8;
        g.ScrollBar = true;
    } else {
        g.Rows = itemCount;
    }
    // Each row takes one extra pixel, plus 2 in all: 8 rows of 16 give 8*17+2 = 138.
    g.Height = g.Rows * (itemHeight + 1) + 2;
    const int column = paintWidth - splitPos;
    // With paintWidth 300 and splitPos 75 the column is 225 wide. A list 100 wide opens at Left 76
    // with Width 226, filling the value column. A list 250 wide opens at Left 52 with Width 250,
    // reaching over the name column.
    if (w < column) {
        g.Left = splitPos + 1;
        g.Width = column + 1;
    } else {
        g.Left = paintWidth - w + 2;
        g.Width = w;
    }
    return g;
}

int ScrollToRow(int rowTop, int rowHeight, int viewTop, int viewHeight)
{
    // rowTop 200, rowHeight 20, viewTop 0, viewHeight 150 gives 70, so the row ends at the view's
    // bottom. A row taller than the view is aligned by its bottom as well.
    if (rowTop + rowHeight > viewTop + viewHeight)
        return rowTop + rowHeight - viewHeight;
    if (rowTop < viewTop)
        return rowTop;
    return viewTop;
}

std::vector<std::pair<QString, QString>> LoadLocalizedNames()
{
    std::vector<std::pair<QString, QString>> names;
    // The first empty text ends the scan, so a gap in the ids stops it.
    for (int id = 58001;; ++id) {
        const QString text = reports::GetResourceText(id);
        if (text.isEmpty())
            break;
        const qsizetype eq = text.indexOf(u'=');
        // A text without "=" or with nothing after it is skipped without ending the scan; the
        // shown part is cut to 255 characters.
        if (eq < 0 || eq + 1 >= text.size())
            continue;
        names.emplace_back(text.left(eq), text.mid(eq + 1).left(255));
    }
    return names;
}

// ---------------------------------------------------------------------------
// The rows

void InspectorRows::ClearRows()
{
    rows_.clear();
    // lastProperty_ is kept, so RowToReselect can find the same property after a refill.
    selected_ = -1;
}

void InspectorRows::AddRow(const QString &name, const Variant &value, const PropertyEditor &editor,
                           const QStringList &items, const std::optional<std::vector<Variant>> &values, quint16 type)
{
    AddRowText(name, TextOfValue(value, type, items, values), editor, items, values, type);
}

void InspectorRows::AddRowText(const QString &name, const QString &text, const PropertyEditor &editor,
                               const QStringList &items, const std::optional<std::vector<Variant>> &values,
                               quint16 type)
{
    TProp row;
    row.Text = text;
    row.Type = type;
    row.Editor = editor;
    row.Enum = items;
    row.EnumValues = values;
    rows_.emplace_back(name, std::move(row));
}

QString InspectorRows::RowText(int index) const
{
    if (index < 0 || index >= RowCount())
        return {};
    return rows_[static_cast<size_t>(index)].second.Text;
}

TProp *InspectorRows::CurrentProperty()
{
    if (selected_ < 0 || selected_ >= RowCount())
        return nullptr;
    return &rows_[static_cast<size_t>(selected_)].second;
}

Variant InspectorRows::GetPropertyValue(int index) const
{
    if (index < 0 || index >= RowCount())
        return Variant();
    return ValueOfText(rows_[static_cast<size_t>(index)].second);
}

void InspectorRows::SelectRow(int index)
{
    // While committing, a handler that refills the rows cannot move the selection; the guard in
    // CommitValue reselects afterwards.
    if (committing_)
        return;
    // An index past the end is held to the last row, which gives -1 for no rows; a negative index
    // leaves lastProperty_ as it was.
    if (index >= RowCount())
        index = RowCount() - 1;
    selected_ = index;
    if (index >= 0)
        lastProperty_ = RowName(index);
}

int InspectorRows::RowToReselect() const
{
    if (rows_.empty())
        return -1;
    // The first row whose name matches exactly, letter case included.
    for (int i = 0; i < RowCount(); ++i)
        if (RowName(i) == lastProperty_)
            return i;
    return 0;
}

bool InspectorRows::CommitValue(const QString &text)
{
    TProp *row = CurrentProperty();
    if (!row || committing_)
        return false;
    // A name is never emptied.
    if (text.isEmpty() && RowName(selected_) == u"Name")
        return false;
    // The text is stored before the callback, so the handler reads the new text through Row or
    // GetPropertyValue.
    row->Text = text;
    const int index = selected_;
    // The destructor runs both on return and when OnValueChange raises. It clears committing_
    // first, because SelectRow would otherwise be ignored. If the rows shrank below the index, row
    // 0 is selected, or none when no rows are left.
    struct Reselect {
        InspectorRows &rows;
        int index;
        ~Reselect()
        {
            rows.committing_ = false;
            rows.SelectRow(index < rows.RowCount() ? index : (rows.RowCount() > 0 ? 0 : -1));
        }
    } reselect{*this, index};
    committing_ = true;
    if (OnValueChange)
        OnValueChange(index);
    return true;
}

bool InspectorRows::SetSplitPos(int x)
{
    // Positions of 5 or less are refused and the divider stays where it was.
    if (x <= 5)
        return false;
    splitPos_ = x;
    return true;
}

} // namespace reportdesigner
