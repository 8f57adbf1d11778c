#include "reportdesigner/core/FieldLists.h"

#include "reports/model/DataDictionary.h"

namespace reportdesigner {

FieldSource DictionarySource(const reports::DataDictionary *dictionary, bool listVariables)
{
    FieldSource s;
    s.Datasets = [dictionary] { return dictionary ? dictionary->GetDatasetList() : QStringList(); };
    s.Categories = [dictionary, listVariables] {
        return dictionary && listVariables ? dictionary->GetCategoryList() : QStringList();
    };
    s.Fields = [dictionary](const QString &dataset) {
        return dictionary ? dictionary->GetFieldList(dataset) : QStringList();
    };
    s.Variables = [dictionary](const QString &category) {
        return dictionary ? dictionary->GetVariablesInCategory(category) : QStringList();
    };
    return s;
}

void FieldLists::Fill(const QString &lastDataset)
{
    upper_.clear();
    lower_.clear();
    upperIndex_ = lowerIndex_ = -1;
    if (source_.Datasets)
        for (const QString &name : source_.Datasets())
            upper_.push_back({name, false});
    if (source_.Categories)
        for (const QString &name : source_.Categories())
            upper_.push_back({name, true});
    if (upper_.empty())
        return;
    int index = 0;
    for (size_t i = 0; i < upper_.size(); ++i)
        if (upper_[i].Name == lastDataset) {
            index = static_cast<int>(i);
            break;
        }
    SelectUpper(index);
}

void FieldLists::SelectUpper(int index)
{
    if (index < 0 || index >= static_cast<int>(upper_.size()))
        return;
    upperIndex_ = index;
    lower_.clear();
    lowerIndex_ = -1;
    const FieldEntry &e = upper_[index];
    const auto &query = e.Variable ? source_.Variables : source_.Fields;
    if (query)
        for (const QString &name : query(e.Name))
            lower_.push_back({name, e.Variable});
}

void FieldLists::TakeResult(QString &lastDataset, QString &chosenField) const
{
    if (upperIndex_ < 0)
        return;
    lastDataset = upper_[upperIndex_].Name;
    if (lowerIndex_ < 0)
        return;
    const FieldEntry &e = lower_[lowerIndex_];
    chosenField = e.Variable ? e.Name : lastDataset + QStringLiteral(".\"") + e.Name + u'"';
}

} // namespace reportdesigner
