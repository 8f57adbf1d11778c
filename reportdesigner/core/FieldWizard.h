#pragma once
// The database-field wizard without its window: what the user chose in the
// fields dialog turned into the block the controller places (each field's
// caption and display width from the data set, the bands' data source from
// the report data set over it), and the run of the wizard over a page.

#include "reportdesigner/core/DesignController.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace platform::db {
class DataSet;
class Field;
} // namespace platform::db

namespace reportdesigner {

// What the fields dialog answers on OK.
struct FieldWizardChoice {
    // The data set as the dialog lists it (an alias when the dictionary
    // gives one) and its component, none when it could not be found.
    QString DataSet;
    reports::Component *Component = nullptr;
    // The selected fields as listed, in list order.
    QStringList Fields;
    bool Horizontal = true;
    bool Headers = true;
    bool Bands = true;
};

// How many characters a field shows: the width of a text field; a number of
// the dBase kind its width on disk; the usual widths of the other kinds.
int FieldDisplayWidth(const platform::db::Field &field);

// The name under which the report reaches the band data source over the
// data set: the report data set whose data set it is, named plainly among
// the report owner's components, "Container.Name" elsewhere; empty when
// there is none.
QString ReportDataSourceName(const reports::ReportLibrary &library, const platform::db::DataSet *dataSet);

// The block for the controller: each field looked up in the data set under
// its short name (the dictionary's short alias of the listed name); found,
// its caption and display width, otherwise the listed name and 0.
FieldBlockRequest MakeFieldBlockRequest(const reports::ReportLibrary &library,
                                        const reports::DataDictionary *dictionary,
                                        const FieldWizardChoice &choice);

// Text widths in the new objects' font (bold for headers) by the library's
// text measuring, as the design surface measures them.
std::function<int(const QString &, bool)> NewObjectTextWidth(reports::ReportLibrary &library,
                                                             const NewObjectDefaults &defaults);

// The wizard over the shown page: nothing on a dialog page (the dialog is not
// asked), when objects may not be created, when the dialog is cancelled or
// no field was chosen. The objects placed, selected and recorded as one
// insertion.
std::vector<TfrView *> RunFieldWizard(DesignController &controller, const reports::DataDictionary *dictionary,
                                      const std::function<std::optional<FieldWizardChoice>()> &ask);

} // namespace reportdesigner
