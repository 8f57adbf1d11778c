/*
 * Turns the field wizard's choice into a request for the design controller to insert a block of
 * fields. RunFieldWizard checks the page and restrictions and asks the user. MakeFieldBlockRequest
 * then finds the database data set behind the chosen component, names the report data source that
 * reads it, and gives each field a label and display width. NewObjectTextWidth adds a text
 * measurer based on the default font.
 */
#include "reportdesigner/core/FieldWizard.h"

#include "platform/Rounding.h"
#include "platform/db/DataSet.h"
#include "reports/model/DataSets.h"

#include <exception>

namespace reportdesigner {

namespace db = platform::db;

int FieldDisplayWidth(const db::Field &field)
{
    const db::FieldType type = field.dataType();
    // String fields take their declared size, and sized numeric types take their size or fall back
    // to a fixed width, so an Integer of size 0 gives 11.
    if (db::isStringType(type))
        return field.size();
    switch (type) {
    case db::FieldType::Smallint:
        return 6;
    case db::FieldType::Word:
        return 5;
    case db::FieldType::Integer:
    case db::FieldType::AutoInc:
        return field.size() > 0 ? field.size() : 11;
    case db::FieldType::Largeint:
        return 15;
    case db::FieldType::Float:
    case db::FieldType::Currency:
    case db::FieldType::BCD:
        return field.size() > 0 ? field.size() : 10;
    case db::FieldType::Boolean:
        return 5;
    case db::FieldType::Date:
        return 10;
    case db::FieldType::Time:
        return 8;
    case db::FieldType::DateTime:
        return 18;
    default:
        return 10;
    }
}

QString ReportDataSourceName(const reports::ReportLibrary &library, const db::DataSet *dataSet)
{
    if (!dataSet)
        return QString();
    for (const reports::ListedComponent &c : reports::FillComponentList(
             library.Components, reports::ReportOwner(library), reports::ComponentClass::DBDataSet)) {
        auto *source = c.Object ? dynamic_cast<reports::DBDataSet *>(c.Object->ReportDataset) : nullptr;
        // The first DB data set component that reads exactly this data set gives the name; if none
        // does, the name is empty.
        if (source && source->DataSet() == dataSet)
            return c.Name;
    }
    return QString();
}

namespace {

db::DataSet *dataSetOf(reports::Component *c)
{
    if (!c)
        return nullptr;
    if (c->DataSet)
        return c->DataSet;
    // A DB data set that has a data source gives no data set here, so such a choice gets no report
    // data source name and no field widths.
    if (auto *source = dynamic_cast<reports::DBDataSet *>(c->ReportDataset))
        return source->DataSource() ? nullptr : source->DataSet();
    return nullptr;
}

} // namespace

FieldBlockRequest MakeFieldBlockRequest(const reports::ReportLibrary &library,
                                        const reports::DataDictionary *dictionary,
                                        const FieldWizardChoice &choice)
{
    FieldBlockRequest request;
    request.DataSet = choice.DataSet;
    request.Horizontal = choice.Horizontal;
    request.Headers = choice.Headers;
    request.Bands = choice.Bands;
    db::DataSet *dataSet = dataSetOf(choice.Component);
    request.DataSource = ReportDataSourceName(library, dataSet);
    // A closed data set has no fields to look at: it is opened for the look
    // and closed again, as the dictionary does when it lists them.
    bool opened = false;
    // If open throws, opened stays false, so close is not called on a data set that never opened.
    if (dataSet && !dataSet->active()) {
        try {
            dataSet->open();
            opened = true;
        } catch (const std::exception &) {
        }
    }
    for (const QString &listed : choice.Fields) {
        FieldBlockField f;
        f.Field = listed;
        f.Label = listed;
        // The listed name may be an alias, so the field is looked up by the dictionary's short
        // name; a field that is not found keeps the listed name as its label.
        const QString name = dictionary ? GetShortAliasName(*dictionary, listed) : listed;
        if (const db::Field *field = dataSet ? dataSet->findField(name) : nullptr) {
            f.DisplayWidth = FieldDisplayWidth(*field);
            f.Label = field->displayLabel();
        }
        request.Fields.push_back(f);
    }
    if (opened)
        dataSet->close();
    return request;
}

std::function<int(const QString &, bool)> NewObjectTextWidth(reports::ReportLibrary &library,
                                                             const NewObjectDefaults &defaults)
{
    reports::ReportFont font;
    font.Name = defaults.FontName;
    font.Size = defaults.FontSize;
    font.Charset = defaults.Charset;
    // The point size becomes a negated pixel height at 96 pixels per inch, so 10 points give -13.
    const int height = -platform::roundToInt(font.Size * 96.0 / 72.0);
    return [&library, font, height](const QString &text, bool bold) {
        reports::ReportFont f = font;
        if (bold)
            f.Style |= 2;
        // Each call measures with the library's current measurer; the library is captured by
        // reference and must outlive the returned function.
        return library.Measuring.get().measurer(f.logFont(height), 0)->width(text);
    };
}

std::vector<TfrView *> RunFieldWizard(DesignController &controller, const reports::DataDictionary *dictionary,
                                      const std::function<std::optional<FieldWizardChoice>()> &ask)
{
    const TfrPage *page = controller.ShownPage();
    // Nothing is inserted when there is no shown page, the page's type is not 0, the
    // drDontCreateObj restriction is set or there is no question function; after asking, an empty
    // data set or field list also gives an empty result.
    if (!page || page->PageType != 0 || (controller.Restrictions() & drDontCreateObj) || !ask)
        return {};
    const std::optional<FieldWizardChoice> choice = ask();
    if (!choice || choice->DataSet.isEmpty() || choice->Fields.isEmpty())
        return {};
    FieldBlockRequest request = MakeFieldBlockRequest(controller.Report().Library(), dictionary, *choice);
    request.TextWidth = NewObjectTextWidth(controller.Report().Library(), controller.Defaults());
    return controller.InsertFieldBlock(request);
}

} // namespace reportdesigner
