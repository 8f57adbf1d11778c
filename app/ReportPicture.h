#pragma once
// A picture of the map for a report or the printer, drawn with what the map
// window draws with, beside the window: its view and picture stay as they are.

#include "mapengine/RenderJob.h"

class TTolvane;

// The picture of a view made for a report (mapengine::mapPictureView,
// gridPictureView), written to "map.wmf" of the program folder. Raster
// sheets that could not be drawn are told; an error of a layer drawer goes
// on, and no file is written.
mapengine::RenderedMap drawReportPicture(TTolvane &window, const mapdata::MapView &view);
