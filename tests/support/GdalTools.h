#pragma once
// GDAL's command-line tools (package gdal-bin) for tests whose layers another
// program writes (ogr2ogr) or reads (ogrinfo).

#include "support/TestFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace testsupport {

// What a program run gave: its exit code and its two outputs.
struct ToolRun {
    int code = -1;
    QString out, err;
};
ToolRun runTool(const QString &program, const QStringList &args, const QString &dir);

// Whether ogr2ogr and ogrinfo are installed.
bool haveGdal();

// Writes name.shp/.shx/.dbf with ogr2ogr as a layer of the type SHPT (such as
// "ARCZ") from geometries given as WKT texts; the row of geometry i (from 1)
// holds NAME "Объект №i" and NUM i × 10, in Windows-1251.
ToolRun makeGdalLayer(const TempFolder &dir, const QString &name, const QString &shpt,
                      const std::vector<QByteArray> &wkt);

// What a second GIS makes of the polygons of a layer: for each record, read
// from the file's bytes, whether every ring is closed (first point repeated
// at its end, four points at least) and runs as the format wants (outer
// rings clockwise, holes counter-clockwise), and, as GDAL reads the record
// and GEOS (shapely) judges it, whether it is valid and its area.
struct RingVerdict {
    bool closed = false;
    bool oriented = false;
    bool valid = false;
    double area = 0;
    QString reason;   // shapely's explanation when not valid
};
// Whether python3 with GDAL's binding and shapely is there.
bool haveShapely();
std::vector<RingVerdict> ringVerdicts(const QString &shp);
// The verdicts of several layers in one run of python (its start costs more
// than the reading), by the names given.
std::map<QString, std::vector<RingVerdict>> ringVerdicts(const QStringList &shps);

// GEOS's mitred buffer (shapely, join style mitre, mitre limit 100) of every
// record of a layer as GDAL reads it, a positive distance outward: its area,
// 0 where the buffer is empty (an inward one wider than the polygon).
std::vector<double> bufferAreas(const QString &shp, double distance);

} // namespace testsupport
