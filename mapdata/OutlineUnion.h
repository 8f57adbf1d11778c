#pragma once
// The union of polygons (GEOS): what Объединение makes of the parcels it
// merges. Outlines that touch or overlap become one outline, the corners
// they share kept as they are; parts that do not touch stay parts.

#include "mapdata/MapTypes.h"

#include <QString>

#include <vector>

namespace outline {

// The union of the polygons of several objects, each given as its rings
// (outer rings and holes in any order and turn, closed or not). The rings of
// the union, closed, outer rings clockwise and each followed by its holes
// counter-clockwise. False, with the reason in `error`, when the library
// finds no union (input it cannot read).
bool unionOf(const std::vector<std::vector<TShpParts>> &objects, std::vector<TShpParts> &result, QString &error);

} // namespace outline
