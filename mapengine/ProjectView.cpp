/*
 * Carries the map control's panel switches, centre and scale to and from the view stored in a
 * project file. panelFields lists the control's switch fields in the order of the file's keys, so
 * both directions walk the same index. projectViewOf writes every switch and the current centre
 * and scale. applyProjectView changes only what the stored view holds.
 */
#include "mapengine/ProjectView.h"

#include "mapengine/MapControlCore.h"

#include <array>
#include <iterator>

namespace mapengine {

namespace {

// The panel switches of the map control, in the order of the file's keys
// (projectfile::PanelSwitchKeys).
constexpr size_t PanelCount = 11;
// Keeps the field list and the key list the same length, so index i always pairs a key with its
// field.
static_assert(PanelCount == std::size(projectfile::PanelSwitchKeys));

// The order here must match projectfile::PanelSwitchKeys entry by entry.
std::array<bool *, PanelCount> panelFields(const TPanelFlags &p)
{
    return {&p.ZoomPanel,  &p.PickPanel, &p.SelectPanel, &p.PointPanel, &p.MarkPanel,     &p.TextPanel,
            &p.SymbolPanel, &p.MapPanel, &p.InformPanel, &p.ShowMarks,  &p.ShowNamePoints};
}
} // namespace

projectfile::ProjectView projectViewOf(const MapControlCore &map)
{
    projectfile::ProjectView view;
    const std::array<bool *, PanelCount> panels = panelFields(map.Panels());
    for (size_t i = 0; i < panels.size(); ++i)
        view.Switches[QLatin1String(projectfile::PanelSwitchKeys[i])] = *panels[i];
    view.CenterX = map.View().CenterX;
    view.CenterY = map.View().CenterY;
    view.Scale = MapControlCore::ScaleToDenominator(map.View().Scale); // 0 while there is no scale
    return view;
}

void applyProjectView(MapControlCore &map, const projectfile::ProjectView &view)
{
    const std::array<bool *, PanelCount> panels = panelFields(map.Panels());
    // A key missing from the stored view leaves that switch as it is.
    for (size_t i = 0; i < panels.size(); ++i)
        if (const auto it = view.Switches.find(QLatin1String(projectfile::PanelSwitchKeys[i]));
            it != view.Switches.end())
            *panels[i] = it->second;
    // Each of the centre and the scale is set only when the view holds it; the stored scale is a
    // denominator, turned back into the control's scale.
    if (view.CenterX)
        map.SetCentreX(*view.CenterX);
    if (view.CenterY)
        map.SetCentreY(*view.CenterY);
    if (view.Scale)
        map.SetScale(MapControlCore::DenominatorToScale(*view.Scale));
}

} // namespace mapengine
