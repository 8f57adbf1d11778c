#pragma once
// The window's side of the map core's messages and questions: what an
// operation left in its notices is shown as message boxes, in order, and
// taken out; what must be asked before an operation is asked here, by the
// window that starts it.

#include <QString>

namespace mapdata {
class Notices;
}

namespace mapdata::ui {

void showNotices(mapdata::Notices &notices);

// Whether a new layer's files may be written at `base` (a name without
// extension): yes when none of base.shp, .shx, .dbf exists, else when the
// user answers yes to replacing them.
bool mayReplaceLayerFiles(const QString &base);

} // namespace mapdata::ui
