#pragma once
// A picture of the map for a report or the printer, drawn with what the map
// window draws with, beside the window: its view and picture stay as they are.

#include "mapengine/RenderJob.h"

#include <optional>

class TTolvane;

// The picture of a view made for a report (mapengine::mapPictureView,
// gridPictureView), written to "map.wmf" of the program folder. Raster
// sheets that could not be drawn are told; an error of a layer drawer goes
// on, and no file is written.
mapengine::RenderedMap drawReportPicture(TTolvane &window, const mapdata::MapView &view);

// The window's picture drawn anew with its sheets' pixels at `times` its
// resolution, for the bitmap types of the map's export, played at `times`
// the window's size (the sheets' pixels then one to one rather than
// enlarged, all else as in the window); nothing when a layer could not be
// drawn.
std::optional<mapengine::RenderedMap> drawFinePicture(TTolvane &window, int times);
