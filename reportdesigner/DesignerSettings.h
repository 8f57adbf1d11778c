#pragma once
// The designer's options as its settings sections keep them: the window's
// own values ("Form\TfrDesignerForm"), the inspector's ("Form\TfrInspForm")
// and the database-fields window's ("Form\TfrInsFieldsForm"), under the
// report windows' settings root.

#include <QString>

#include <functional>

namespace reports {
class ReportLibrary;
}

namespace reportdesigner {

struct DesignerSettings {
    // Grid step in design units: 4, 8 or 18.
    int GridSize = 4;
    bool GridAlign = true;
    bool GridShow = true;
    // 0 design units ("pixels"), 1 millimetres, 2 inches.
    int Units = 0;
    bool GrayButtons = false;
    bool EditAfterInsert = true;
    // 1: objects are drawn with their contents while dragged; 0: outlines.
    int Selection = 1;
    // 3 page at the left, 4 at the right, 5 centred.
    int PagePosition = 5;
    bool BandTitles = true;
    bool LocalizedPropNames = false;
    bool UnlimitedHeight = false;
    bool DisableUndo = false;
    bool SyntaxHighlight = true;
    // The inspector and the database-fields window.
    bool InspectorVisible = true;
    int SplitPos = 75;
    bool FieldsVisible = true;

    bool operator==(const DesignerSettings &) const = default;
};

// The settings as stored; a value missing, or out of its range in a file
// edited by hand, gives its default (a grid step of 0 gives 4, another step
// than 4 or 8 gives 18, a divider below 20 gives 20).
DesignerSettings ReadDesignerSettings(const reports::ReportLibrary &library);

// One value to write: its section, name and value.
using SettingWriter = std::function<void(const QString &section, const QString &name, int value)>;
// Writes in the order the designer has always written them: the window's
// values "GridShow" to "BandTitles", the inspector's two, the fields
// window's, then "LocalizedPropNames" to "SyntaxHighlight". Without a
// writer they go to the settings store.
void WriteDesignerSettings(const reports::ReportLibrary &library, const DesignerSettings &settings,
                           const SettingWriter &writer = {});

// The sections.
QString DesignerSection();
QString InspectorSection();
QString FieldsWindowSection();

} // namespace reportdesigner
