/*
 * Reads a project file for a map control that has no window. HeadlessProject gives the store a
 * projection library for its whole lifetime. Its destructor restores every layer's backup,
 * releases the layer files, frees the layer projection, and then detaches the library. Read hands
 * a CoreProjectHost to projectfile::readProject; the host supplies the view, the layer rows and
 * the active row, and opens layers through the store.
 */
#include "mapengine/HeadlessProject.h"

#include "geodesy/LayerProjection.h"
#include "mapengine/MapControlCore.h"
#include "mapengine/ProjectView.h"

#include <algorithm>

namespace mapengine {

projectfile::ProjectView CoreProjectHost::projectView()
{
    return projectViewOf(map_);
}

std::vector<int> CoreProjectHost::layerRows()
{
    // drawingOrder lists the open layers from the highest index to the lowest, so reversing it
    // puts the rows in ascending index order.
    std::vector<int> rows = drawingOrder(map_.Store());
    std::reverse(rows.begin(), rows.end());
    return rows;
}

std::optional<int> CoreProjectHost::activeRow()
{
    const std::vector<int> rows = layerRows();
    if (rows.empty())
        return std::nullopt;
    // The blocks are numbered by row: the active layer is written as its row.
    const auto it = std::find(rows.begin(), rows.end(), map_.Store().Project().ActiveLayer);
    // When the active layer is not among the rows, the last row is used. For example, with rows
    // {0, 2, 5}, active layer 2 gives row 1, and active layer 3 gives row 2.
    return it != rows.end() ? static_cast<int>(it - rows.begin()) : static_cast<int>(rows.size()) - 1;
}

void CoreProjectHost::readingStarted()
{
    map_.ClearSelection();
}

void CoreProjectHost::applyProjectView(const projectfile::ProjectView &view)
{
    mapengine::applyProjectView(map_, view);
}

void CoreProjectHost::openLayer(const QString &fileName, int index)
{
    map_.Store().OpenLayer(fileName, index, false);
}

std::vector<int> drawingOrder(const MapDataCore &core)
{
    std::vector<int> order;
    for (int i = static_cast<int>(core.Project().Layers.size()) - 1; i >= 0; --i)
        if (!core.Project().Layers[static_cast<size_t>(i)].Closed)
            order.push_back(i);
    return order;
}

HeadlessProject::HeadlessProject(MapControlCore &map)
    : map_(map), projections_(std::make_unique<geodesy::LayerProjectionLibrary>())
{
    map_.Store().setProjectionLibrary(projections_.get());
}

HeadlessProject::~HeadlessProject()
{
    // Every layer's backup is restored before the layer files are released.
    for (int i = 0; i < static_cast<int>(map_.Store().Project().Layers.size()); ++i)
        map_.Store().RestoreLayerBackup(i, true);
    map_.Store().ReleaseLayerFiles();
    // The library goes before the core may use it again.
    map_.Store().FreeLayerProjection();
    map_.Store().setProjectionLibrary(nullptr);
}

bool HeadlessProject::Read(const QString &path)
{
    CoreProjectHost host(map_);
    return projectfile::readProject(map_.Store(), path, host);
}

} // namespace mapengine
