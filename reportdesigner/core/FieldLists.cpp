/*
 * Builds the field picker's two lists from the data dictionary. sourceNames maps each database
 * data set to the band data source that reads it, and ListedDatasets and ListedFields apply that
 * mapping in both directions. DictionarySource wraps these queries as callbacks, which FieldLists
 * then calls. Fill builds the upper list and selects an entry, SelectUpper refills the lower list,
 * and TakeResult turns the two selections into the remembered data set and the inserted text.
 */
#include "reportdesigner/core/FieldLists.h"

#include "platform/Collation.h"
#include "platform/db/DataSet.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/DataSets.h"
#include "reports/model/ReportLibrary.h"

#include <map>

namespace reportdesigner {

namespace {

// The listed name of each database data set that a band data source reads,
// with that source's listed name, for the data sets the dictionary lists
// under their own names.
std::map<QString, QString> sourceNames(const reports::DataDictionary &d)
{
    std::map<QString, QString> names;
    const reports::ReportLibrary &library = d.Context;
    const reports::Component *owner = reports::ReportOwner(library);
    // The band data source components are listed once here and then searched for each data set
    // component.
    const auto sources = FillComponentList(library.Components, owner, reports::ComponentClass::ReportDataset);
    for (const reports::ListedComponent &c : FillComponentList(library.Components, owner,
                                                               reports::ComponentClass::AnyDataSet)) {
        if (!d.IsDatasetEnabled(c.Name))
            continue;
        // An alias the user gave stays.
        if (const platform::Variant *alias = d.FieldAliases.Find(c.Name); alias && !alias->toString().isEmpty())
            continue;
        for (const reports::ListedComponent &s : sources) {
            const auto *source = dynamic_cast<const reports::DBDataSet *>(s.Object->ReportDataset);
            // A source matches when its data set is this component's data set, or when its data
            // source reads that data set; the break keeps the first matching source.
            if (source && c.Object->DataSet &&
                (source->DataSet() == c.Object->DataSet ||
                 (source->DataSource() && source->DataSource()->dataSet() == c.Object->DataSet))) {
                names.emplace(c.Name, s.Name);
                break;
            }
        }
    }
    return names;
}

} // namespace

QStringList ListedDatasets(const reports::DataDictionary &dictionary)
{
    const std::map<QString, QString> names = sourceNames(dictionary);
    QStringList list;
    for (const QString &name : dictionary.GetDatasetList()) {
        const auto it = names.find(name);
        const QString shown = it == names.end() ? name : it->second;
        // Names that come out equal, such as two data sets mapped to one source, collapse into one
        // entry, compared without case.
        if (!list.contains(shown, Qt::CaseInsensitive))
            list << shown;
    }
    platform::sortTexts(list);
    return list;
}

QStringList ListedFields(const reports::DataDictionary &dictionary, const QString &dataset)
{
    // The fields' aliases are kept under the database data set's name.
    for (const auto &[name, source] : sourceNames(dictionary))
        if (source.compare(dataset, Qt::CaseInsensitive) == 0)
            return dictionary.GetFieldList(name);
    return dictionary.GetFieldList(dataset);
}

FieldSource DictionarySource(const reports::DataDictionary *dictionary, bool listVariables)
{
    FieldSource s;
    // The lambdas hold the raw pointer, so the dictionary has to outlive the returned source and
    // any FieldLists built from it.
    s.Datasets = [dictionary] { return dictionary ? ListedDatasets(*dictionary) : QStringList(); };
    s.Categories = [dictionary, listVariables] {
        return dictionary && listVariables ? dictionary->GetCategoryList() : QStringList();
    };
    s.Fields = [dictionary](const QString &dataset) {
        return dictionary ? ListedFields(*dictionary, dataset) : QStringList();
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
    // The remembered name is compared exactly against both the data sets and the categories; when
    // nothing matches, index 0, the first entry, is selected.
    for (size_t i = 0; i < upper_.size(); ++i)
        if (upper_[i].Name == lastDataset) {
            index = static_cast<int>(i);
            break;
        }
    SelectUpper(index);
}

void FieldLists::SelectUpper(int index)
{
    // An index out of range changes nothing, so the previous lower list and selection stay.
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
    // Example: data set Orders and field Amount give Orders."Amount"; a variable is inserted by
    // its bare name.
    chosenField = e.Variable ? e.Name : lastDataset + QStringLiteral(".\"") + e.Name + u'"';
}

} // namespace reportdesigner
