/*
 * Runs external tools for tests. runTool starts a program in a folder and collects its exit code
 * and both outputs. makeGdalLayer writes a CSV of WKT rows and has ogr2ogr turn it into a
 * shapefile. The shapely checks pass embedded Python scripts to python3 through -c and parse the
 * lines they print. The interpreter is chosen once by shapelyPython and reused by haveShapely,
 * ringVerdicts and bufferAreas.
 */
#include "support/GdalTools.h"

#include <QProcess>
#include <QStandardPaths>

namespace testsupport {

ToolRun runTool(const QString &program, const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    p.waitForFinished(60000);
    // Both outputs are read once the wait ends and are decoded as UTF-8.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

bool haveGdal()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty();
}

ToolRun makeGdalLayer(const TempFolder &dir, const QString &name, const QString &shpt,
                      const std::vector<QByteArray> &wkt)
{
    QByteArray csv = "WKT,NAME,NUM\n";
    // Rows count from 1, so the third geometry gets NUM 30. Each WKT text is quoted because it
    // contains commas.
    for (size_t i = 1; i <= wkt.size(); ++i)
        csv += "\"" + wkt[i - 1] + "\"," + QStringLiteral("Объект №%1").arg(i).toUtf8() + "," +
               QByteArray::number(static_cast<int>(i) * 10) + "\n";
    dir.write(name + QStringLiteral(".csv"), csv);
    // ogr2ogr runs inside the folder with relative names, so the .shp, .shx and .dbf files land
    // next to the CSV. The open options take the WKT column as the geometry and leave it out of
    // the attributes.
    return runTool(QStringLiteral("ogr2ogr"),
                   {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), QStringLiteral("-lco"),
                    QStringLiteral("ENCODING=CP1251"), QStringLiteral("-lco"), QStringLiteral("SHPT=") + shpt,
                    name + QStringLiteral(".shp"), name + QStringLiteral(".csv"), QStringLiteral("-oo"),
                    QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-oo"),
                    QStringLiteral("KEEP_GEOM_COLUMNS=NO")},
                   dir.path());
}

namespace {

// Prints per record: closed, oriented, valid, area and shapely's reason.
const char *const ringScript = R"(
import struct, sys
from osgeo import gdal, ogr
from shapely import wkt
from shapely.geometry import Polygon
from shapely.validation import explain_validity
gdal.PushErrorHandler('CPLQuietErrorHandler')
def check(path):
  shp = open(path, 'rb').read()
  shx = open(path[:-3] + path[-3:].replace('shp', 'shx').replace('SHP', 'SHX'), 'rb').read()
  source = ogr.Open(path)  # kept: the layer lives only as long as its source
  layer = source.GetLayer(0)
  geometries = []
  for f in layer:
    g = f.GetGeometryRef()
    geometries.append(g.ExportToWkt() if g is not None else '')
  print('file ' + path)
  for i in range((len(shx) - 100) // 8):
      offset, length = struct.unpack('>ii', shx[100 + 8 * i:108 + 8 * i])
      p = 2 * offset + 8
      kind, = struct.unpack('<i', shp[p:p + 4])
      closed = oriented = True
      if kind in (5, 15, 25):
          parts, points = struct.unpack('<ii', shp[p + 36:p + 44])
          starts = list(struct.unpack('<%di' % parts, shp[p + 44:p + 44 + 4 * parts])) + [points]
          at = p + 44 + 4 * parts
          xy = [struct.unpack('<dd', shp[at + 16 * k:at + 16 * k + 16]) for k in range(points)]
          rings = [xy[starts[j]:starts[j + 1]] for j in range(parts)]
          for r in rings:
              if len(r) < 4 or r[0] != r[-1]:
                  closed = False
          for j, r in enumerate(rings):
              if len(r) < 4:
                  continue
              signed = sum(r[k][0] * r[k + 1][1] - r[k + 1][0] * r[k][1] for k in range(len(r) - 1))
              # A ring's depth: the rings whose area holds it whole (a point
              # of it would do, but the one shapely picks may lie in a hole).
              try:
                  inner = Polygon(r)
                  depth = sum(1 for m, o in enumerate(rings)
                              if m != j and len(o) >= 4 and Polygon(o).is_valid and Polygon(o).contains(inner))
              except Exception:
                  oriented = False
                  continue
              if (signed > 0) != (depth % 2 == 1):
                  oriented = False
      text = geometries[i] if i < len(geometries) else ''
      g = wkt.loads(text) if text else None
      valid = g is not None and g.is_valid
      reason = '' if g is None or valid else explain_validity(g)
      print('%d %d %d %d %.6f %s' % (i, closed, oriented, valid, g.area if g is not None else 0, reason))
for path in sys.argv[1:]:
    check(path)
)";

// Prints the area of each record's mitred buffer by the distance argv[2].
const char *const bufferScript = R"(
import sys
from osgeo import gdal, ogr
from shapely import wkt
gdal.PushErrorHandler('CPLQuietErrorHandler')
source = ogr.Open(sys.argv[1])
for f in source.GetLayer(0):
    g = wkt.loads(f.GetGeometryRef().ExportToWkt())
    print('%.9f' % g.buffer(float(sys.argv[2]), join_style=2, mitre_limit=100).area)
)";

} // namespace

// The python that has GDAL's binding and shapely: Debian's, before one
// that another installation put first on the path.
const QString &shapelyPython()
{
    // The static lambda runs once per process. The first candidate that can import both modules is
    // used, and an empty string means neither could.
    static const QString found = [] {
        for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")})
            if (runTool(candidate, {QStringLiteral("-c"), QStringLiteral("import shapely, osgeo.ogr")},
                        QStringLiteral("."))
                    .code == 0)
                return candidate;
        return QString();
    }();
    return found;
}

bool haveShapely()
{
    return !shapelyPython().isEmpty();
}

std::vector<RingVerdict> ringVerdicts(const QString &shp)
{
    // Uses the map overload, so one layer also costs a single Python run.
    return ringVerdicts(QStringList{shp})[shp];
}

std::map<QString, std::vector<RingVerdict>> ringVerdicts(const QStringList &shps)
{
    std::map<QString, std::vector<RingVerdict>> all;
    const ToolRun run = runTool(shapelyPython(), QStringList{QStringLiteral("-c"), QString::fromUtf8(ringScript)} + shps,
                                QStringLiteral("."));
    // Points into the map entry of the most recent "file " line. References into a std::map stay
    // valid as other entries are added.
    std::vector<RingVerdict> *out = nullptr;
    for (const QString &line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("file "))) {
            // The script echoes each path exactly as it was given in argv, so the key matches the
            // name in shps.
            out = &all[line.mid(5)];
            continue;
        }
        // The fields are the record index, closed, oriented, valid, area and then the reason. The
        // reason can hold spaces, so everything from the sixth field on is joined again.
        const QStringList f = line.split(u' ');
        // Short lines, and lines before any file header, are skipped.
        if (f.size() < 5 || !out)
            continue;
        RingVerdict v;
        v.closed = f[1] == u"1";
        v.oriented = f[2] == u"1";
        v.valid = f[3] == u"1";
        v.area = f[4].toDouble();
        v.reason = f.mid(5).join(u' ');
        out->push_back(v);
    }
    // A layer python could not read gets one verdict that says why.
    for (const QString &shp : shps)
        if (all[shp].empty())
            all[shp].push_back(RingVerdict{false, false, false, 0, run.err});
    return all;
}

std::vector<double> bufferAreas(const QString &shp, double distance)
{
    std::vector<double> areas;
    const ToolRun run = runTool(shapelyPython(),
                                {QStringLiteral("-c"), QString::fromUtf8(bufferScript), shp, QString::number(distance, 'g', 17)},
                                QStringLiteral("."));
    for (const QString &line : run.out.split(u'\n', Qt::SkipEmptyParts))
        areas.push_back(line.toDouble());
    return areas;
}

} // namespace testsupport
