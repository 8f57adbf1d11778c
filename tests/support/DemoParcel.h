#pragma once
// The first shape of a polygon shapefile (the demo project's parcels), read
// by its record layout: the record content after the 100-byte file header
// and the 8-byte record header; shape type, box, part and point counts,
// part starts, points. An empty shape when the file is short.

#include "mapdata/MapTypes.h"

#include <QFile>
#include <QString>
#include <QtEndian>

namespace testsupport {

inline TShpObject firstPolygon(const QString &shp)
{
    QFile f(shp);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 108 + 44)
        return {};
    const char *r = bytes.constData() + 108;
    const auto i32 = [](const char *p) { return qFromLittleEndian<qint32>(p); };
    const auto f64 = [](const char *p) { return qFromLittleEndian<double>(p); };
    TShpObject o;
    o.ShapeType = i32(r);
    const int parts = i32(r + 36), points = i32(r + 40);
    if (parts < 0 || points < 0 || bytes.size() < 108 + 44 + 4 * qint64(parts) + 16 * qint64(points))
        return {};
    for (int p = 0; p < parts; ++p) {
        const int from = i32(r + 44 + 4 * p);
        const int to = p + 1 < parts ? i32(r + 44 + 4 * (p + 1)) : points;
        TShpParts part;
        for (int k = from; k < to && k < points; ++k) {
            TShpPoint v;
            v.X = f64(r + 44 + 4 * parts + 16 * k);
            v.Y = f64(r + 44 + 4 * parts + 16 * k + 8);
            part.Points.push_back(v);
        }
        o.Parts.push_back(part);
    }
    return o;
}

} // namespace testsupport
