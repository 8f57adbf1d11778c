#pragma once
// The database fields window's lists without the window: the report's data
// sets (and, when the report asks for it, its variable categories) above,
// the fields of the chosen data set (or the variables of the chosen
// category) below, the entry selected when the window opens and the result
// it hands to the design surface: Dataset."Field", or a variable's bare name.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace reports {
class DataDictionary;
}

namespace reportdesigner {

// The report's data sets as the designer lists them: the dictionary's
// enabled data sets under their aliases, except that a database data set a
// band data source reads, listed under its own name, is listed under the
// data source's name, as the bands and templates name it; so one data set
// has one name in the lists, in the fields they insert and in the bands.
QStringList ListedDatasets(const reports::DataDictionary &dictionary);
// The fields of a data set so listed (aliases applied, excluded ones left
// out).
QStringList ListedFields(const reports::DataDictionary &dictionary, const QString &dataset);

// What the lists are filled from: the dictionary's queries.
struct FieldSource {
    std::function<QStringList()> Datasets;
    std::function<QStringList()> Categories;
    std::function<QStringList(const QString &dataset)> Fields;
    std::function<QStringList(const QString &category)> Variables;
};
// The report's dictionary: its data sets as listed above with their fields,
// and its variable categories only when `listVariables`. No dictionary:
// empty lists.
FieldSource DictionarySource(const reports::DataDictionary *dictionary, bool listVariables);

// An entry of either list: a data set or field, or a category or variable.
struct FieldEntry {
    QString Name;
    bool Variable = false;
};

class FieldLists {
public:
    explicit FieldLists(FieldSource source) : source_(std::move(source)) {}

    // Fills the upper list and selects the remembered data set when it is
    // listed, else the first entry, filling the lower list; an empty upper
    // list empties the lower one.
    void Fill(const QString &lastDataset);
    // The upper entry chosen: the lower list gets its fields or variables.
    void SelectUpper(int index);
    void SelectLower(int index) { lowerIndex_ = index >= 0 && index < int(lower_.size()) ? index : -1; }

    const std::vector<FieldEntry> &Upper() const { return upper_; }
    const std::vector<FieldEntry> &Lower() const { return lower_; }
    int UpperIndex() const { return upperIndex_; }
    int LowerIndex() const { return lowerIndex_; }

    // Taking the result: the selected upper entry becomes the remembered
    // one; the selected lower entry gives the chosen field. Empty lists leave
    // both as they were.
    void TakeResult(QString &lastDataset, QString &chosenField) const;

private:
    FieldSource source_;
    std::vector<FieldEntry> upper_, lower_;
    int upperIndex_ = -1, lowerIndex_ = -1;
};

} // namespace reportdesigner
