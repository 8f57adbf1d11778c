/*
 * Lets the dictionary editor work on copies of the dictionary's variables, field aliases and band
 * data sources, which reach the dictionary only when Apply copies all three back and clears its
 * cache. The variables list is flat: a name starting with a blank is a category header, and the
 * category's variables follow it up to the next header. A field alias is keyed "dataset.field",
 * and an empty value marks that field as excluded. A data set's own entry puts it in the tree. The
 * editable text form swaps the blank, so headers appear unindented and variables indented.
 */
#include "reportdesigner/core/DictionaryEditorModel.h"

#include "platform/TextCodec.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/DataDictionary.h"

namespace reportdesigner {

using reports::GetResourceText;

namespace {

// Generated names stop here: past it no new entry is made.
constexpr int lastGeneratedNumber = 1000;

// The blank marks a header, and the category's own name follows it.
bool isHeader(const QString &name)
{
    return name.startsWith(u' ');
}

} // namespace

const std::vector<SystemVariable> &SystemVariables()
{
    // Each entry pairs a resource text id, the wording shown, with the name stored as a value; a
    // value's SystemIndex is its position in this table.
    static const std::vector<SystemVariable> table = {
        {55110, "PAGE#"},   {55112, "DATE"},    {55113, "TIME"},    {55114, "LINE#"},
        {55115, "LINETHROUGH#"}, {55116, "COLUMN#"}, {55117, "CURRENT#"}, {55118, "TOTALPAGES"},
    };
    return table;
}

QStringList SystemVariableTexts()
{
    QStringList texts;
    for (const SystemVariable &v : SystemVariables())
        texts << GetResourceText(v.TextId);
    return texts;
}

// The lists are copied in, so edits made here leave the dictionary as it is until Apply.
DictionaryEditorModel::DictionaryEditorModel(reports::DataDictionary &dictionary) : dictionary_(dictionary)
{
    Variables.Assign(dictionary.Variables);
    FieldAliases.Assign(dictionary.FieldAliases);
    BandDatasources.Assign(dictionary.BandDatasources);
}

void DictionaryEditorModel::Apply()
{
    dictionary_.Variables.Assign(Variables);
    dictionary_.FieldAliases.Assign(FieldAliases);
    dictionary_.BandDatasources.Assign(BandDatasources);
    dictionary_.ClearCache();
}

// ---- Variables

int DictionaryEditorModel::categoryIndex(const QString &category) const
{
    // Headers carry a leading blank, so category "Totals" is looked up as " Totals"; callers treat
    // a negative result as absent.
    return Variables.IndexOf(u' ' + category);
}

int DictionaryEditorModel::endOfCategory(int header) const
{
    // For example, a header at 2 with variables at 3 and 4 and the next header at 5 gives 5, one
    // past the category's last variable; the last category ends at Count().
    int i = header + 1;
    while (i < Variables.Count() && !isHeader(Variables.GetName(i)))
        ++i;
    return i;
}

QStringList DictionaryEditorModel::Categories() const
{
    QStringList list;
    for (int i = 0; i < Variables.Count(); ++i)
        if (isHeader(Variables.GetName(i)))
            list << Variables.GetName(i).mid(1);
    return list;
}

QStringList DictionaryEditorModel::VariablesOf(const QString &category) const
{
    QStringList list;
    const int header = categoryIndex(category);
    if (header < 0)
        return list;
    for (int i = header + 1; i < endOfCategory(header); ++i)
        list << Variables.GetName(i);
    return list;
}

QString DictionaryEditorModel::NewCategory()
{
    // Takes the first of Category1 to Category1000 that is not yet used; an empty string when all
    // are taken.
    for (int n = 1; n <= lastGeneratedNumber; ++n) {
        const QString name = QStringLiteral("Category%1").arg(n);
        if (categoryIndex(name) < 0) {
            Variables.SetVariable(u' ' + name, QString());
            return name;
        }
    }
    return {};
}

QString DictionaryEditorModel::NewVariable(const QString &category)
{
    const int header = categoryIndex(category);
    if (header < 0)
        return {};
    for (int n = 1; n <= lastGeneratedNumber; ++n) {
        const QString name = QStringLiteral("Variable%1").arg(n);
        // A variable name is checked against the whole list, not just this category, so a name is
        // never repeated across categories.
        if (Variables.IndexOf(name) >= 0)
            continue;
        const int end = endOfCategory(header);
        // Inserting just before the next header keeps the new name inside this category; when the
        // category is last in the list, SetVariable adds it instead.
        if (end < Variables.Count())
            Variables.Insert(end, name); // the list's default value 0
        else
            Variables.SetVariable(name, QString());
        return name;
    }
    return {};
}

bool DictionaryEditorModel::RenameCategory(const QString &from, const QString &to)
{
    const int at = categoryIndex(from);
    if (at < 0 || to.trimmed().isEmpty())
        return false;
    // The clash check is skipped when ansiSameText counts from and to as equal, so renaming a
    // category to its own name succeeds.
    if (!platform::ansiSameText(from, to) && categoryIndex(to) >= 0)
        return false;
    // The blank goes back on, so the entry stays a header and the variables after it stay in its
    // category.
    Variables.SetName(at, u' ' + to);
    return true;
}

bool DictionaryEditorModel::RenameVariable(const QString &from, const QString &to)
{
    const int at = Variables.IndexOf(from);
    // A variable's name never begins with a blank: that would make it a
    // category header and move its neighbours into a new category.
    if (at < 0 || to.trimmed().isEmpty() || isHeader(to))
        return false;
    if (!platform::ansiSameText(from, to) && Variables.IndexOf(to) >= 0)
        return false;
    Variables.SetName(at, to);
    return true;
}

void DictionaryEditorModel::DeleteCategory(const QString &category)
{
    const int header = categoryIndex(category);
    if (header < 0)
        return;
    // Deleting from the block's end back to the header leaves the lower indices still to be
    // deleted unchanged, and the header goes too.
    for (int i = endOfCategory(header) - 1; i >= header; --i)
        Variables.Delete(i);
}

void DictionaryEditorModel::DeleteVariable(const QString &name)
{
    const int at = Variables.IndexOf(name);
    // A header is not deleted here, so no category's variables can run on into the category above.
    if (at >= 0 && !isHeader(name))
        Variables.Delete(at);
}

QString DictionaryEditorModel::Value(const QString &variable) const
{
    const reports::Variant *v = Variables.Find(variable);
    return v ? v->toString() : QString();
}

void DictionaryEditorModel::SetValue(const QString &variable, const QString &value)
{
    const int at = Variables.IndexOf(variable);
    // An unknown name is ignored and no entry is made.
    if (at >= 0)
        Variables.SetValueAt(at, value);
}

ValueChoice DictionaryEditorModel::DecodeValue(const QString &value, const QStringList &datasets) const
{
    ValueChoice c;
    if (value.trimmed().isEmpty())
        return c;
    // A dot means a possible dataset.field reference: each shown data set whose real name matches
    // under ansiSameText is searched for a field whose short name equals exactly, and the shown
    // names are kept in the result.
    if (value.contains(u'.')) {
        QString ds, field;
        reports::DataDictionary::SplitFieldName(value, ds, field);
        for (const QString &shown : datasets) {
            if (!platform::ansiSameText(dictionary_.NameOfAlias(shown), ds))
                continue;
            for (const QString &f : dictionary_.GetFieldList(shown)) {
                if (dictionary_.ShortNameOfAlias(f) == field) {
                    c.kind = ValueChoice::FieldRef;
                    c.Dataset = shown;
                    c.Field = f;
                    return c;
                }
            }
        }
    }
    const auto &system = SystemVariables();
    for (std::size_t i = 0; i < system.size(); ++i) {
        // The match is exact: "DATE" gives the second entry, SystemIndex 1, while "date" is taken
        // as expression text.
        if (value == QLatin1String(system[i].Name)) {
            c.kind = ValueChoice::SystemVar;
            c.SystemIndex = static_cast<int>(i);
            return c;
        }
    }
    c.kind = ValueChoice::ExpressionText;
    c.Expression = value;
    return c;
}

QString DictionaryEditorModel::FieldValue(const QString &shownDataset, const QString &shownField) const
{
    // The reverse of the field case in DecodeValue: the real data-set name, a dot and the short
    // field name in double quotes, e.g. Orders."Name" when both names map to themselves.
    return dictionary_.NameOfAlias(shownDataset) + u'.' + u'"' + dictionary_.ShortNameOfAlias(shownField) + u'"';
}

QString DictionaryEditorModel::VariablesText() const
{
    QStringList lines;
    for (int i = 0; i < Variables.Count(); ++i) {
        const QString n = Variables.GetName(i);
        // Headers lose their blank and variables gain one, so categories start at the line's
        // beginning and their variables are indented.
        lines << (isHeader(n) ? n.mid(1) : u' ' + n);
    }
    return lines.join(u'\n');
}

void DictionaryEditorModel::SetVariablesText(const QString &text)
{
    reports::Variables rebuilt;
    // The list is rebuilt from scratch: a value carries over only when its name already existed,
    // and names left out of the text are dropped.
    for (const QString &line : text.split(u'\n')) {
        QString l = line;
        // Text with CRLF line ends leaves a carriage return on each line, and it is cut off here.
        if (l.endsWith(u'\r'))
            l.chop(1);
        if (l.trimmed().isEmpty())
            continue;
        // The reverse of VariablesText: an indented line becomes a variable and any other line
        // becomes a header, e.g. "Totals" is stored as " Totals".
        const QString name = isHeader(l) ? l.mid(1) : u' ' + l;
        // The same name twice keeps one entry (the list holds names once).
        if (rebuilt.IndexOf(name) >= 0)
            continue;
        const reports::Variant *old = Variables.Find(name);
        rebuilt.SetVariable(name, old ? *old : reports::Variant(QString()));
    }
    Variables.Assign(rebuilt);
}

// ---- Aliases

QStringList DictionaryEditorModel::TreeDatasets(const QStringList &available) const
{
    QStringList list;
    // With no aliases the tree is empty; otherwise it holds the available data sets that have an
    // entry of their own name, in the order given.
    if (FieldAliases.Count() == 0)
        return list;
    for (const QString &d : available)
        if (FieldAliases.IndexOf(d) >= 0)
            list << d;
    return list;
}

QStringList DictionaryEditorModel::ListDatasets(const QStringList &available) const
{
    QStringList list;
    for (const QString &d : available)
        if (FieldAliases.Count() == 0 || FieldAliases.IndexOf(d) < 0)
            list << d;
    return list;
}

QString DictionaryEditorModel::AliasedText(const QString &name, const QString &alias)
{
    return alias.isEmpty() ? name : name + QStringLiteral(" {") + alias + u'}';
}

QString DictionaryEditorModel::AliasOfText(const QString &text)
{
    const qsizetype open = text.indexOf(u'{');
    const qsizetype close = text.lastIndexOf(u'}');
    // For example, "Name {Client}" gives "Client"; when a brace is missing or they are in the
    // wrong order, the whole text comes back.
    if (open < 0 || close < open)
        return text;
    return text.mid(open + 1, close - open - 1);
}

QString DictionaryEditorModel::NameOfText(const QString &text)
{
    const qsizetype open = text.indexOf(QStringLiteral(" {"));
    // The cut is at the first " {", the separator AliasedText writes.
    return open < 0 ? text : text.left(open);
}

void DictionaryEditorModel::SetAlias(reports::Variables &list, const QString &name, const QString &alias)
{
    list.SetVariable(name, alias);
}

bool DictionaryEditorModel::IsFieldExcluded(const QString &dataset, const QString &field) const
{
    const reports::Variant *v = FieldAliases.Find(dataset + u'.' + field);
    // A field with no entry is shown; it counts as excluded only when its entry exists and is
    // empty.
    return v && v->toString().isEmpty();
}

void DictionaryEditorModel::SetFieldExcluded(const QString &dataset, const QString &field, bool excluded)
{
    const QString key = dataset + u'.' + field;
    if (excluded) {
        // Excluding a field overwrites any alias it had with an empty value, and including it
        // again deletes the entry, so the old alias does not come back.
        FieldAliases.SetVariable(key, QString());
    } else {
        const int at = FieldAliases.IndexOf(key);
        if (at >= 0)
            FieldAliases.Delete(at);
    }
}

void DictionaryEditorModel::AddToTree(reports::Variables &list, const QString &name)
{
    list.SetVariable(name, QString());
}

void DictionaryEditorModel::RemoveFromTree(reports::Variables &list, const QString &name,
                                           const QStringList &shownFields)
{
    // Each shown field's "name.field" entry goes first, then the data set's own entry.
    for (const QString &f : shownFields) {
        const int at = list.IndexOf(name + u'.' + f);
        if (at >= 0)
            list.Delete(at);
    }
    const int at = list.IndexOf(name);
    if (at >= 0)
        list.Delete(at);
}

QStringList DictionaryEditorModel::RemoveAll(reports::Variables &list)
{
    QStringList names;
    // Only entries without a dot, the data-set entries, are returned, in list order; then the list
    // is emptied whole.
    for (int i = 0; i < list.Count(); ++i)
        if (!list.GetName(i).contains(u'.'))
            names << list.GetName(i);
    list.Clear();
    return names;
}

} // namespace reportdesigner
