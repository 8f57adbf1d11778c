#pragma once
// What the designer puts into the object inspector and what it does with a
// value typed there. The rows are the engine's property records of the
// selected objects (the names all of them have; with several, none that is
// valid for one object only) or of the shown page; a value the objects do
// not share shows empty; sizes show in the designer's units on a report
// page. Applying a value writes it to the page or to every selected object
// as its restrictions allow.

#include "reportdesigner/core/DesignController.h"
#include "reportdesigner/core/Inspector.h"

#include <QHash>

#include <functional>

namespace reportdesigner {

// One row as the designer hands it over: the value text before the row's
// own formatting (TextOfValue), the type the inspector is to treat it as.
struct InspectorRowData {
    QString Name;
    QString Text;
    quint16 Type = 0;
    PropertyEditor Editor;
    QStringList Enum;
    std::optional<std::vector<Variant>> EnumValues;
};

struct InspectorContents {
    std::vector<InspectorRowData> Rows;
    // The name the object list shows: the object's, "Page" + its number, or
    // empty for several objects.
    QString ObjectName;
    // The object the editors work on: the one selected object or the page;
    // none for several.
    TfrObject *Current = nullptr;
};

// The rows for the selection, or for the shown page when nothing is
// selected. `editors` gives an editor to a property whose record names
// none (the display format of text objects).
InspectorContents FillInspector(DesignController &controller,
                                const QHash<QString, PropertyEditor> &editors = {});
// The contents into the inspector's rows (each text through TextOfValue).
void LoadInspector(InspectorRows &rows, const InspectorContents &contents);

// What the window does after a value was applied.
struct InspectorApplied {
    // A page property changed: the page is shown again; with the inspector
    // locked meanwhile (all but "Type").
    bool PageShownAgain = false;
    bool LockInspector = false;
    // A name changed (a subreport's name is a page tab's text).
    bool Renamed = false;
};

// Whether a component of that name exists on the engine's hidden dialog
// form (a dialog control may not take such a name).
using DialogComponentExists = std::function<bool(const QString &name)>;

// Applies the row's value to the shown page (nothing selected) or to every
// selected object. Sizes are typed in the shown units on a report page. A
// page "Type" change on a page with objects asks first ("Предупреждение");
// Yes clears the page and both undo buffers, No changes nothing. A name
// already used in the report, or one a dialog control may not take, leaves
// the name as it is without a message. Raises platform::ConvertError, its
// message in the designer's language naming the property and what it takes
// ("целое число от -1048576 до 1048576"), for a text that does not convert
// to the row's kind or a value beyond the property's range (nothing is
// changed then).
InspectorApplied ApplyInspectorValue(DesignController &controller, DesignerHost &host, const QString &name,
                                     const TProp &row, const DialogComponentExists &componentExists = {});

} // namespace reportdesigner
