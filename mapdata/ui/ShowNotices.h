#pragma once
// The window's side of the map core's messages and questions: what an
// operation left in its notices is shown as message boxes, in order, and
// taken out; what must be asked before an operation is asked here, by the
// window that starts it.

#include "mapdata/LayerUnits.h"

#include <QString>

#include <optional>
#include <vector>

class MapDataCore;

namespace mapdata {
class Notices;
}

namespace mapdata::ui {

void showNotices(mapdata::Notices &notices);

// Whether a new layer's files may be written at `base` (a name without
// extension): yes when none of base.shp, .shx, .dbf exists, else when the
// user answers yes to replacing them.
bool mayReplaceLayerFiles(const QString &base);

// Whether the project may be written at `path`: yes unless that is the file
// the project was read from and its reading left something of it out
// (projectfile::lossesWritingOver), when the user answers yes to losing it.
bool mayWriteProject(const MapDataCore &core, const QString &path);

// Whether the project may be written at `path` although texts of the layers
// of `rows` hold characters that the file's code page (Windows-1251) lacks
// and that would be written as "?" (projectfile::charactersNotWritten): yes
// when there are none, else when the user answers yes, having been told
// which and where.
bool mayWriteWithoutCharacters(const MapDataCore &core, const QString &path, const std::vector<int> &rows);

// Asks whether the stored coordinates of a layer whose extent reads as
// degrees and as metres alike are degrees: "Да" degrees, "Нет" metres,
// "Отмена" leaves them as taken. The answer goes to the layer
// (TMapLayer::Stored.Answer), which is marked asked either way; false when
// it was cancelled. `projection` names what the metres would be of.
bool askLayerUnits(MapDataCore &core, int layer, const QString &projection);
// The question itself, about the coordinates of `subject` ("слоя \"Участки\"")
// within that stored extent, which may be metres of `metresOf` ("проекции
// ГК зона 7"): Degrees, Metres, or Unknown when cancelled.
TStoredUnits askUnits(const QString &subject, const std::optional<Box> &extent, const QString &metresOf);
// " (X от 30,25 до 80,5, Y от 12,5 до 95,75)" of a stored extent in surveying
// names; empty for none.
QString extentText(const std::optional<Box> &extent);
// Before a redraw: asks about every layer shown through a projection whose
// extent reads both ways and that was not asked about yet, and shows a layer
// the other way when the answer turned it.
void askAmbiguousLayers(MapDataCore &core);
// Names, once for each layer, the objects in degrees among the metres of a
// visible layer shown through its projection (MapDataCore::DegreesAmongMetres):
// the map does not show them where they lie.
void tellDegreesAmongMetres(MapDataCore &core);

} // namespace mapdata::ui
