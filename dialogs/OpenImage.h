#pragma once
// The map window's "Открыть изображение": picture files and registration
// files (world files, ".tab", ".rtr") chosen together become raster objects
// of the current image layer. A registration file places its picture by its
// points; a plain picture with a world file beside it is placed by that
// file; any other is fitted into the window, placed at a scale or
// registered by hand, as the user chooses. A registration file whose
// numbers are no numbers places nothing and is named. The view then zooms
// to the last picture placed.

#include <QStringList>

namespace dialogs {

class MapWindowHost;

// Asks for the files (several at once) and places them on the map window's
// map; nothing without a map. A current layer that is no image layer, or an
// image layer closed for editing, is named instead, before any file is asked
// for.
void OpenImages(MapWindowHost &window);
// Places the files in turn, then zooms or redraws the map window. A file
// that is no registration file is taken for a picture of any format and
// measured (a missing one, or one of no picture format, is named).
void OpenImageFiles(MapWindowHost &window, const QStringList &files);

// The open dialog's filter, which the image list's picture change uses too.
QString openImageFilter();

} // namespace dialogs
