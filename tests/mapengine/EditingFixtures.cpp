/*
 * Builds shape layers in a temporary work folder and opens them in a headless map control for the
 * editing tests. The constructor points the store at the folder and sizes the control. Each
 * addLayer writes a .shp/.shx/.dbf triple and then calls openLayer, which appends the layer and
 * recalculates its objects and extents. shape, select and journalContent read back through the
 * same map and folder, so they take the indices openLayer returned. pointsOf and pixelsOf flatten
 * a read shape into plain pairs that tests can compare.
 */
#include "EditingFixtures.h"

#include <cstring>

namespace edittest {

Project::Project()
{
    // The layers added below carry bare file names such as name.shp, and those files are written
    // into this folder.
    map.Store().SetWorkDir(dir.path());
    map.SetClientSize(800, 400);
    map.ResetPicture();
}

int Project::addLayer(const QString &name, std::int32_t shapeType, const QByteArray &dbf)
{
    // The .shp and the .shx get the same empty-shape bytes.
    dir.write(name + QStringLiteral(".shp"), editfix::emptyShape(shapeType));
    dir.write(name + QStringLiteral(".shx"), editfix::emptyShape(shapeType));
    dir.write(name + QStringLiteral(".dbf"), dbf);
    return openLayer(name);
}

int Project::addLayer(const QString &name, std::int32_t shapeType, fixtures::Box box,
                      const std::vector<QByteArray> &contents, const QByteArray &dbf)
{
    const fixtures::Layer files = fixtures::layer(shapeType, box, contents);
    dir.write(name + QStringLiteral(".shp"), files.shp);
    dir.write(name + QStringLiteral(".shx"), files.shx);
    // An empty table means one is generated, with a row per record numbered from 1: three contents
    // give rows "1", "2" and "3", each dated "20060301" with two empty fields.
    if (dbf.isEmpty()) {
        std::vector<QByteArray> rows;
        for (size_t i = 0; i < contents.size(); ++i)
            rows.push_back(editfix::row(QByteArray::number(qulonglong(i + 1)).constData(), "20060301", "", ""));
        dir.write(name + QStringLiteral(".dbf"), editfix::templateDbf(rows));
    } else {
        dir.write(name + QStringLiteral(".dbf"), dbf);
    }
    return openLayer(name);
}

int Project::openLayer(const QString &name)
{
    TMapLayer l;
    l.FileName = name + QStringLiteral(".shp");
    l.Name = name;
    l.MapType = mtShapeLayer;
    l.Visible = l.Snap = l.Edited = true;
    map.Store().Project().Layers.push_back(l);
    const int index = static_cast<int>(map.Store().Project().Layers.size()) - 1;
    map.Store().RecalcLayer(index);
    map.Store().RecalcLayerExtents(index);
    // The shape type is checked after the recalculations, and type 8 turns the layer into a text
    // layer.
    if (layer(index).ShapeType == 8)
        layer(index).MapType = mtTextLayer;
    return index;
}

TShpObject Project::shape(int l, int i)
{
    TShpObject s;
    map.ReadObject(l, i, s);
    return s;
}

void Project::select(int l, int i, std::int32_t vertex)
{
    // The entry's box is copied from the shape as the map reads it, so it matches the object's own
    // extent.
    const TShpObject s = shape(l, i);
    TSelObject e;
    e.Layer = l;
    e.Index = i;
    e.VertexIndex = vertex;
    e.XMin = s.XMin;
    e.YMin = s.YMin;
    e.XMax = s.XMax;
    e.YMax = s.YMax;
    map.Selection().Entries.push_back(e);
}

QByteArray Project::journalContent(int l, int i) const
{
    const TMapObject &o = map.Store().Project().Layers[static_cast<size_t>(l)].Objects[static_cast<size_t>(i)];
    // Offset and length are counted in 16-bit words and the record starts with an 8-byte header:
    // offset 50 and length 10 give bytes 108 to 127.
    return dir.read(QStringLiteral("updates.mhp")).mid(2 * qsizetype(o.JrnOffset) + 8, 2 * qsizetype(o.JrnLength));
}

std::vector<std::vector<std::pair<double, double>>> pointsOf(const TShpObject &shape)
{
    std::vector<std::vector<std::pair<double, double>>> out;
    // Every part gets its own list, even a part with no points.
    for (const TShpParts &part : shape.Parts) {
        out.emplace_back();
        for (const TShpPoint &p : part.Points)
            out.back().emplace_back(p.X, p.Y);
    }
    return out;
}

std::vector<std::pair<std::int32_t, std::int32_t>> pixelsOf(const TShpObject &shape)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    // Only the first part is read, and a shape with no parts gives an empty list.
    if (!shape.Parts.empty())
        for (const TShpPoint &p : shape.Parts.front().Points)
            out.emplace_back(p.W(), p.H());
    return out;
}

} // namespace edittest
