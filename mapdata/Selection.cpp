// The arithmetic of a selection: emptying it, and its extent, centre and
// pivot from its entries.

#include "mapdata/MapTypes.h"

namespace mapdata {

// Resets every field to its default, pivot included, so the next recalcSelectionExtent sets the
// pivot to the new centre.
void clearSelection(TSelObjects &selection)
{
    selection = TSelObjects{};
}

void recalcSelectionExtent(TSelObjects &s)
{
    // Only X and Y come from the entries; Z bounds and centre stay zero, and an empty selection
    // leaves every bound at zero.
    s.MinX = s.MinY = s.MinZ = 0;
    s.MaxX = s.MaxY = s.MaxZ = 0;
    s.CenterX = s.CenterY = s.CenterZ = 0;
    bool first = true;
    for (const TSelObject &e : s.Entries) {
        // The first entry seeds every bound, so a selection lying wholly below zero is not held at
        // zero.
        if (first || e.XMin < s.MinX)
            s.MinX = e.XMin;
        if (first || e.YMin < s.MinY)
            s.MinY = e.YMin;
        if (first || e.XMax > s.MaxX)
            s.MaxX = e.XMax;
        if (first || e.YMax > s.MaxY)
            s.MaxY = e.YMax;
        first = false;
    }
    // Example: MinX 2, MaxX 10 gives CenterX 2 + 8/2 = 6.
    s.CenterX = s.MinX + (s.MaxX - s.MinX) / 2;
    s.CenterY = s.MinY + (s.MaxY - s.MinY) / 2;
    // A pivot once set stays until the selection is cleared.
    if (s.PivotX == 0 && s.PivotY == 0) {
        s.PivotX = s.CenterX;
        s.PivotY = s.CenterY;
    }
}

bool dropGoneEntries(TSelObjects &s, const TMapProject &project)
{
    // An entry is gone when its layer or index is out of range or its object is marked Deleted.
    const auto gone = [&project](const TSelObject &e) {
        if (e.Layer < 0 || static_cast<size_t>(e.Layer) >= project.Layers.size())
            return true;
        const std::vector<TMapObject> &objects = project.Layers[static_cast<size_t>(e.Layer)].Objects;
        return e.Index < 0 || static_cast<size_t>(e.Index) >= objects.size() ||
               objects[static_cast<size_t>(e.Index)].Deleted;
    };
    const auto before = s.Entries.size();
    std::erase_if(s.Entries, gone);
    // Returns true only when an entry was dropped.
    if (s.Entries.size() == before)
        return false;
    // Emptied, the selection is cleared, pivot included; otherwise the extent is recomputed and a
    // set pivot stays.
    if (s.Entries.empty())
        clearSelection(s);
    else
        recalcSelectionExtent(s);
    return true;
}

} // namespace mapdata
