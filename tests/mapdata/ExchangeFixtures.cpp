/*
 * Builds the fixtures for map data exchange tests. addLayer writes a layer's .Shp, .Shx and .Dbf
 * into the temp folder and appends the layer to the core's project, which then builds its object
 * table from those files. partsOf, boxOf and poly turn shape parts into point pairs and back into
 * poly record content. recordContent pulls one record's content out of raw .Shp bytes.
 */
#include "ExchangeFixtures.h"

#include "platform/TextCodec.h"

#include <QtEndian>

namespace exchange {

const std::vector<fixtures::DbfField> &tableFields()
{
    static const std::vector<fixtures::DbfField> fields = {
        {"ID", 'N', 10, 0}, {"DATEEDIT", 'D', 8, 0}, {"NAME", 'C', 40, 0}, {"AREA", 'F', 12, 2}};
    return fields;
}

fixtures::DbfRow row(const char *id, const char *date, const char *name, const char *area)
{
    fixtures::DbfRow r;
    // Only NAME is re-encoded, from UTF-8 to CP1251; the other values are stored as given.
    r.values = {QByteArray(id), QByteArray(date), platform::toCp1251(QString::fromUtf8(name)), QByteArray(area)};
    return r;
}

Workspace::Workspace()
{
    // The core must know the folder and the text layout before any layer is added or recalculated.
    core.SetWorkDir(dir.path());
    core.setTextBoxes(&texts);
}

int Workspace::addLayer(const QString &name, std::int32_t shapeType, const std::vector<QByteArray> &contents,
                        const std::vector<fixtures::DbfRow> &rows, const std::vector<fixtures::DbfField> &fields)
{
    const fixtures::Layer l = fixtures::layer(shapeType, {}, contents);
    dir.write(name + QStringLiteral(".Shp"), l.shp);
    dir.write(name + QStringLiteral(".Shx"), l.shx);
    dir.write(name + QStringLiteral(".Dbf"), fixtures::dbf(fields, rows));
    TMapLayer layer;
    layer.FileName = dir.file(name + QStringLiteral(".Shp"));
    layer.Name = name;
    // Shape type 8 makes a text layer; every other type makes a shape layer.
    layer.MapType = shapeType == 8 ? mtTextLayer : mtShapeLayer;
    layer.Visible = layer.Snap = layer.Edited = true;
    core.Project().Layers.push_back(layer);
    // The new layer was pushed last, so its index is the size minus one.
    const int index = static_cast<int>(core.Project().Layers.size()) - 1;
    core.RecalcLayer(index);
    return index;
}

void Workspace::select(int layer, int index)
{
    TSelObject s;
    s.Layer = layer;
    s.Index = index;
    engine.selection.Entries.push_back(s);
}

std::vector<XY> partsOf(const TShpObject &shape)
{
    std::vector<XY> out;
    for (const TShpParts &p : shape.Parts) {
        out.emplace_back();
        for (const TShpPoint &q : p.Points)
            out.back().emplace_back(q.X, q.Y);
    }
    return out;
}

fixtures::Box boxOf(const XY &points)
{
    // The box starts from the first point, so the points must not be empty.
    fixtures::Box b{points.front().first, points.front().second, points.front().first, points.front().second};
    for (const auto &[x, y] : points) {
        b.xMin = std::min(b.xMin, x);
        b.yMin = std::min(b.yMin, y);
        b.xMax = std::max(b.xMax, x);
        b.yMax = std::max(b.yMax, y);
    }
    return b;
}

QByteArray poly(std::int32_t shapeType, const std::vector<XY> &parts)
{
    std::vector<std::int32_t> starts;
    std::vector<fixtures::Pt> points;
    XY all;
    for (const XY &p : parts) {
        // Each part's start is its first point's index; parts of 4 and 3 points give starts 0 and
        // 4.
        starts.push_back(static_cast<std::int32_t>(points.size()));
        for (const auto &[x, y] : p) {
            points.push_back({x, y});
            all.emplace_back(x, y);
        }
    }
    return fixtures::polyContent(shapeType, boxOf(all), starts, points);
}

QByteArray recordContent(const QByteArray &shp, int k)
{
    qsizetype pos = 100;
    for (int i = 0;; ++i) {
        // An index past the last record gives an empty array.
        if (pos + 8 > shp.size())
            return {};
        // The record header is 8 bytes, and its big-endian length at offset 4 counts 16-bit words:
        // 10 words give 20 content bytes, and the next record starts 28 bytes later.
        const qint32 words = qFromBigEndian<qint32>(shp.constData() + pos + 4);
        if (i == k)
            return shp.mid(pos + 8, 2 * qsizetype(words));
        pos += 8 + 2 * qsizetype(words);
    }
}

} // namespace exchange
