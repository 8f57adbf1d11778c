/*
 * Reads and writes the designer's options through the report library's integer and boolean setting
 * helpers, spread over three settings sections. ReadDesignerSettings pulls each value with a
 * default and forces numeric values into the ranges the designer accepts. WriteDesignerSettings
 * sends all sixteen fields as integers, booleans becoming 0 or 1, either through a caller-supplied
 * writer or straight to the settings store. Both functions take their section names from the three
 * section helpers, so reading and writing always address the same keys.
 */
#include "reportdesigner/DesignerSettings.h"

#include "reports/output/Docking.h"

#include <algorithm>

namespace reportdesigner {

using reports::docking::ReadBoolSetting;
using reports::docking::ReadIntSetting;

QString DesignerSection() { return QStringLiteral("Form\\TfrDesignerForm"); }
QString InspectorSection() { return QStringLiteral("Form\\TfrInspForm"); }
QString FieldsWindowSection() { return QStringLiteral("Form\\TfrInsFieldsForm"); }

DesignerSettings ReadDesignerSettings(const reports::ReportLibrary &library)
{
    DesignerSettings s;
    const QString f = DesignerSection();
    const int grid = ReadIntSetting(library, f, QStringLiteral("GridSize"), 4);
    // A stored 0 gives 4, and 4 or 8 stay as they are; anything else, for example 12 or 16,
    // becomes 18.
    s.GridSize = grid == 0 ? 4 : (grid == 4 || grid == 8) ? grid : 18;
    s.GridAlign = ReadBoolSetting(library, f, QStringLiteral("GridAlign"), true);
    s.GridShow = ReadBoolSetting(library, f, QStringLiteral("GridShow"), true);
    const int units = ReadIntSetting(library, f, QStringLiteral("Units"), 0);
    // A units value outside 0..2, for example 7 or -1, falls back to 0.
    s.Units = units >= 0 && units <= 2 ? units : 0;
    s.GrayButtons = ReadBoolSetting(library, f, QStringLiteral("GrayButtons"), false);
    s.EditAfterInsert = ReadBoolSetting(library, f, QStringLiteral("EditAfterInsert"), true);
    // Any nonzero stored value reads as 1, so only an explicit 0 selects 0.
    s.Selection = ReadIntSetting(library, f, QStringLiteral("Selection"), 1) == 0 ? 0 : 1;
    const int position = ReadIntSetting(library, f, QStringLiteral("PagePosition"), 5);
    // Only 3, 4 and 5 are kept; a stored 2 or 6 reads as 5.
    s.PagePosition = position >= 3 && position <= 5 ? position : 5;
    s.BandTitles = ReadBoolSetting(library, f, QStringLiteral("BandTitles"), true);
    s.LocalizedPropNames = ReadBoolSetting(library, f, QStringLiteral("LocalizedPropNames"), false);
    s.UnlimitedHeight = ReadBoolSetting(library, f, QStringLiteral("UnlimitedHeight"), false);
    s.DisableUndo = ReadBoolSetting(library, f, QStringLiteral("DisableUndo"), false);
    s.SyntaxHighlight = ReadBoolSetting(library, f, QStringLiteral("SyntaxHighlight"), true);
    s.InspectorVisible = ReadBoolSetting(library, InspectorSection(), QStringLiteral("isVisible"), true);
    // The divider is floored at 20 but not capped: a stored 10 reads as 20, while 300 stays 300.
    s.SplitPos = std::max(20, ReadIntSetting(library, InspectorSection(), QStringLiteral("SplitPos"), 75));
    s.FieldsVisible = ReadBoolSetting(library, FieldsWindowSection(), QStringLiteral("isVisible"), true);
    return s;
}

void WriteDesignerSettings(const reports::ReportLibrary &library, const DesignerSettings &s, const SettingWriter &writer)
{
    // An empty writer is replaced by a lambda that writes to the store. The lambda captures
    // library by reference, which holds because put lives only for this call.
    const SettingWriter put = writer ? writer : [&library](const QString &section, const QString &name, int value) {
        reports::docking::WriteIntSetting(library, section, name, value);
    };
    const QString f = DesignerSection();
    // Each bool converts implicitly to 1 or 0, since the writer takes an int.
    put(f, QStringLiteral("GridShow"), s.GridShow);
    put(f, QStringLiteral("GridAlign"), s.GridAlign);
    put(f, QStringLiteral("GridSize"), s.GridSize);
    put(f, QStringLiteral("Units"), s.Units);
    put(f, QStringLiteral("GrayButtons"), s.GrayButtons);
    put(f, QStringLiteral("EditAfterInsert"), s.EditAfterInsert);
    put(f, QStringLiteral("Selection"), s.Selection);
    put(f, QStringLiteral("PagePosition"), s.PagePosition);
    put(f, QStringLiteral("BandTitles"), s.BandTitles);
    put(InspectorSection(), QStringLiteral("isVisible"), s.InspectorVisible);
    put(InspectorSection(), QStringLiteral("SplitPos"), s.SplitPos);
    put(FieldsWindowSection(), QStringLiteral("isVisible"), s.FieldsVisible);
    put(f, QStringLiteral("LocalizedPropNames"), s.LocalizedPropNames);
    put(f, QStringLiteral("UnlimitedHeight"), s.UnlimitedHeight);
    put(f, QStringLiteral("DisableUndo"), s.DisableUndo);
    put(f, QStringLiteral("SyntaxHighlight"), s.SyntaxHighlight);
}

} // namespace reportdesigner
