#pragma once
// The data dictionary editor without its window: private copies of the
// dictionary's three lists (variables by category, data set and field
// aliases, band data sources) and every edit the editor makes on them. The
// dictionary itself changes only in Apply, so that a cancelled editor leaves
// it untouched.

#include "reports/language/ReportVariables.h"

#include <QString>
#include <QStringList>

namespace reports {
class DataDictionary;
}

namespace reportdesigner {

// The system variables a value may name, in the order the pickers list them.
struct SystemVariable {
    int TextId;       // the shown text
    const char *Name; // the inserted name
};
const std::vector<SystemVariable> &SystemVariables();
// The shown texts of the system variables, in list order.
QStringList SystemVariableTexts();

// What the value lists show for a variable's value.
struct ValueChoice {
    enum Kind { Empty, FieldRef, SystemVar, ExpressionText };
    Kind kind = Empty;
    QString Dataset; // the shown data set name (Field)
    QString Field;   // the shown field name (Field)
    int SystemIndex = -1;
    QString Expression;
};

class DictionaryEditorModel {
public:
    // Copies the dictionary's lists.
    explicit DictionaryEditorModel(reports::DataDictionary &dictionary);
    // Copies the private lists back into the dictionary.
    void Apply();

    reports::Variables Variables;
    reports::Variables FieldAliases;
    reports::Variables BandDatasources;

    // ---- Variables: a category header is an entry whose name begins with
    // a blank; its variables follow it up to the next header.
    QStringList Categories() const;
    QStringList VariablesOf(const QString &category) const;
    // The new category's name ("CategoryN"), appended with an empty value;
    // empty when the numbers up to 1000 are all taken (no entry is made).
    QString NewCategory();
    // A new variable ("VariableN") at the end of the category: value 0 before
    // the next header, an empty value when the category is the last. Empty
    // when the category is missing or the numbers are all taken.
    QString NewVariable(const QString &category);
    // False (nothing changes) when another entry has the new name already.
    bool RenameCategory(const QString &from, const QString &to);
    bool RenameVariable(const QString &from, const QString &to);
    void DeleteCategory(const QString &category);
    void DeleteVariable(const QString &name);
    QString Value(const QString &variable) const;
    void SetValue(const QString &variable, const QString &value);

    // How the value lists show a value; `datasets` are the shown data set
    // names the combo offers.
    ValueChoice DecodeValue(const QString &value, const QStringList &datasets) const;
    // The value a field of a shown data set and shown field name gives.
    QString FieldValue(const QString &shownDataset, const QString &shownField) const;

    // The variables list as text: a category as its name, a variable after
    // one blank. SetVariablesText rebuilds the list from such a text; an
    // entry that existed keeps its value, a new one is empty.
    QString VariablesText() const;
    void SetVariablesText(const QString &text);

    // ---- Field aliases.
    // Of the available data sets, those in the tree (with an entry, while
    // the list has any) and those in the list beside it.
    QStringList TreeDatasets(const QStringList &available) const;
    QStringList ListDatasets(const QStringList &available) const;
    // "name {alias}", or the name when the alias is empty.
    static QString AliasedText(const QString &name, const QString &alias);
    // The alias between "{" and "}" of a shown text, or the whole text.
    static QString AliasOfText(const QString &text);
    static QString NameOfText(const QString &text);
    void SetAlias(reports::Variables &list, const QString &name, const QString &alias);
    bool IsFieldExcluded(const QString &dataset, const QString &field) const;
    // Excluding sets an empty entry; including deletes the entry.
    void SetFieldExcluded(const QString &dataset, const QString &field, bool excluded);
    // ">": the data set gets an empty alias entry.
    void AddToTree(reports::Variables &list, const QString &name);
    // "<": the entries of the fields shown under it and its own entry go.
    void RemoveFromTree(reports::Variables &list, const QString &name, const QStringList &shownFields);
    // "<<": the names the list returns (entries without "."), the list cleared.
    QStringList RemoveAll(reports::Variables &list);

private:
    int categoryIndex(const QString &category) const;
    int endOfCategory(int header) const;

    reports::DataDictionary &dictionary_;
};

} // namespace reportdesigner
