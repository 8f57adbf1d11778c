#pragma once
// A map control over layers in a temporary work folder: the layer files are
// built byte by byte (mapdata/LayerFixtures), the view is fixed so that a
// pixel (px, py) of the 800 × 400 control is the map point
// (900 + px / 4, 1050 - py / 4), with the screen's metrics pinned.

#include "MapTestSupport.h"

#include "mapdata/LayerFixtures.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace maptest {

struct EngineProject {
    testsupport::TempFolder dir;
    platform::ScopedService<ScreenMetrics> pin;
    MapControlCore map;

    // Other metrics change the pixel's size (the conversions above hold for
    // the pinned ones only).
    explicit EngineProject(const DeviceMetrics &metrics = pinnedMetrics()) : pin(metrics)
    {
        map.Store().SetWorkDir(dir.path());
        map.SetClientSize(800, 400);
        map.ResetPicture();
        map.SetCentreX(1000);
        map.SetCentreY(1000);
        map.SetScale(100);
        map.PictureBitmap().setSize(800, 400);
        map.BackBuffer().setSize(800, 400);
    }

    // Writes name.shp/.shx/.dbf holding the contents and opens them as a
    // visible, selectable, editable layer; returns its index.
    int addLayer(const QString &name, std::int32_t shapeType, const std::vector<QByteArray> &contents)
    {
        const fixtures::Layer files = fixtures::layer(shapeType, {}, contents);
        dir.write(name + QStringLiteral(".shp"), files.shp);
        dir.write(name + QStringLiteral(".shx"), files.shx);
        std::vector<fixtures::DbfRow> rows(contents.size(), fixtures::DbfRow{false, {"1"}});
        dir.write(name + QStringLiteral(".dbf"), fixtures::dbf({{"ID", 'N', 10}}, rows));
        TMapLayer l;
        l.FileName = name + QStringLiteral(".shp");
        l.Name = name;
        l.MapType = shapeType == 8 ? mtTextLayer : mtShapeLayer;
        l.Visible = l.Snap = l.Edited = true;
        map.Store().Project().Layers.push_back(l);
        const int index = static_cast<int>(map.Store().Project().Layers.size()) - 1;
        map.Store().RecalcLayer(index);
        return index;
    }

    TMapLayer &layer(int index) { return map.Store().Project().Layers[static_cast<size_t>(index)]; }
    TMapObject &object(int layer, int index) { return this->layer(layer).Objects[static_cast<size_t>(index)]; }

    // An empty image layer copied from the program folder's templates,
    // open, current and editable.
    int addImageLayer(const QString &name)
    {
        for (const char *ext : {".shp", ".shx", ".dbf"})
            QFile::copy(testsupport::programFolder() + QStringLiteral("/Default/image") + QLatin1String(ext),
                        dir.file(name + QLatin1String(ext)));
        TMapLayer l;
        l.FileName = name + QStringLiteral(".shp");
        l.Name = name;
        l.MapType = mtShapeLayer;
        l.ObjType = otImages;
        l.Visible = l.Snap = l.Edited = true;
        map.Store().Project().Layers.push_back(l);
        const int index = static_cast<int>(map.Store().Project().Layers.size()) - 1;
        map.Store().OpenLayerFiles(index);
        map.Store().Project().ActiveLayer = index;
        return index;
    }

    // Selects an object with its box as the object reader gives it.
    void select(int layer, int index, int vertex = 0)
    {
        TShpObject shape;
        map.ReadObject(layer, index, shape);
        TSelObject e;
        e.Layer = layer;
        e.Index = index;
        e.VertexIndex = vertex;
        e.Hit = 1;
        e.XMin = shape.XMin;
        e.YMin = shape.YMin;
        e.XMax = shape.XMax;
        e.YMax = shape.YMax;
        map.Selection().Entries.push_back(e);
        map.RecalcSelectionExtent();
    }

    // The content of the journal record of an object (after its 8-byte header).
    QByteArray journalContent(int layer, int index)
    {
        const TMapObject &o = object(layer, index);
        const QByteArray mhp = dir.read(QStringLiteral("updates.mhp"));
        return mhp.mid(2 * qsizetype(o.JrnOffset) + 8, 2 * qsizetype(o.JrnLength));
    }
};

// A ring of a polygon record through the corners of a box, closed.
inline std::vector<fixtures::Pt> ring(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
}

// A polygon record of one ring through the corners of a box.
inline QByteArray polygon(double x0, double y0, double x1, double y1)
{
    return fixtures::polyContent(5, {x0, y0, x1, y1}, {0}, ring(x0, y0, x1, y1));
}

// A line record through the points, its parts starting at `starts`.
inline QByteArray line(const std::vector<fixtures::Pt> &points, const std::vector<std::int32_t> &starts = {0})
{
    double x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (const fixtures::Pt &p : points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return fixtures::polyContent(3, {x0, y0, x1, y1}, starts, points);
}

using Points = std::vector<std::pair<double, double>>;

// The points of all parts of a shape, one after the other.
inline Points pointsOf(const TShpObject &s)
{
    Points out;
    for (const TShpParts &part : s.Parts)
        for (const TShpPoint &p : part.Points)
            out.emplace_back(p.X, p.Y);
    return out;
}

// Values of a byte array at a literal offset.
using testsupport::le32;
using testsupport::leDouble;

} // namespace maptest
