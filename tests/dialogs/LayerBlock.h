#pragma once
// A layer's block of the project file (written as its first layer), to tell
// what a window changed in the layer's record.

#include "mapdata/ProjectFile.h"

#include <QStringList>

namespace dialogtest {

inline QStringList layerBlock(const TMapLayer &L)
{
    QStringList lines;
    projectfile::writeLayerBlock(lines, L, 1);
    return lines;
}

} // namespace dialogtest
