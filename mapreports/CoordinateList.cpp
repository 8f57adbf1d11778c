#include "mapreports/CoordinateList.h"

#include "mapdata/MapFunctions.h"
#include "mapdata/Measurements.h"
#include "platform/db/Table.h"

#include <QFileInfo>

#include <cmath>
#include <numbers>

namespace reports {

namespace {

bool samePoint(const TShpPoint &a, const TShpPoint &b)
{
    return a.X == b.X && a.Y == b.Y;
}

// Legs and angles of one object's points: in the plane of its coordinates,
// or on the ellipsoid where they are degrees (geodesics, metres).
class Ruler {
public:
    explicit Ruler(const measure::Ellipsoid *degrees) : degrees_(degrees) {}

    double length(const TShpPoint &a, const TShpPoint &b) const
    {
        return degrees_ ? measure::geodesicLeg(*degrees_, a, b).Length : measure::planeLength(a, b);
    }

    // Directions and angles in the surveyor's axes: from the shape's y axis
    // (north) turning towards its x axis (east); on the ellipsoid the
    // geodesic's azimuth at its start.
    double direction(const TShpPoint &from, const TShpPoint &to) const
    {
        if (degrees_)
            return measure::geodesicLeg(*degrees_, from, to).Azimuth * std::numbers::pi / 180;
        return MapFunctions::DirectionAngleRad(from.Y, from.X, to.Y, to.X);
    }

    // The angle at a vertex between its two legs: from the leg to the vertex
    // after it round to the leg to the vertex before it, in the surveyor's
    // turning sense. In a ring stored clockwise it is the angle inside the
    // ring (at a corner of a hole, stored counter-clockwise, the angle on the
    // parcel's side). Taken from the exact directions of the two legs, so
    // that it is the difference of the listed directions and the corners of
    // a ring of n sum to (n - 2) x 180 degrees (on the ellipsoid, plus the
    // ring's spherical excess).
    double angleAt(const TShpPoint &at, const TShpPoint &back, const TShpPoint &ahead) const
    {
        if (!degrees_)
            return measure::turnBetweenDirections(at.Y, at.X, ahead.Y, ahead.X, at.Y, at.X, back.Y, back.X);
        double a = measure::geodesicLeg(*degrees_, at, back).Azimuth - measure::geodesicLeg(*degrees_, at, ahead).Azimuth;
        if (a < 0)
            a += 360;
        if (a >= 360)
            a -= 360;
        return a;
    }

    // The doubled signed area (counter-clockwise positive) of a ring.
    double doubledArea(const std::vector<TShpPoint> &ring) const
    {
        return 2 * (degrees_ ? measure::geodesicRingArea(*degrees_, ring) : measure::planeRingArea(ring));
    }

private:
    const measure::Ellipsoid *degrees_;
};

struct Extent {
    bool set = false;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    void add(const TShpPoint &p)
    {
        if (!set) {
            xMin = xMax = p.X;
            yMin = yMax = p.Y;
            set = true;
            return;
        }
        xMin = std::min(xMin, p.X);
        yMin = std::min(yMin, p.Y);
        xMax = std::max(xMax, p.X);
        yMax = std::max(yMax, p.Y);
    }
};

// The leg values of one part's vertices, its perimeter and its doubled
// signed area (counter-clockwise positive). A ring ends where a vertex
// repeats the ring's start; the step to the next ring's start is no leg of
// the perimeter.
double measurePart(std::vector<TShpPoint> &p, double &perimeter, const Ruler &ruler)
{
    bool ringOpen = false; // a start of (0, 0) is a start like any other
    TShpPoint start;
    int k = 0;
    std::size_t r = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (i > 0 && ringOpen)
            perimeter += ruler.length(p[i - 1], p[i]);
        if (k > 0) {
            p[i].Len = ruler.length(p[i - 1], p[i]);
            p[i - 1].DCut = ruler.direction(p[i - 1], p[i]);
        }
        if (k > 1)
            p[i - 1].CutIn = ruler.angleAt(p[i - 1], p[i - 2], p[i]);
        if (ringOpen && samePoint(p[i], start)) {
            ringOpen = false;
            k = 0;
            p[i].DCut = p[r].DCut;
            if (r + 1 < p.size() && i > 0)
                p[i].CutIn = ruler.angleAt(p[i], p[i - 1], p[r + 1]);
            p[r].CutIn = p[i].CutIn;
            r = i + 1;
        } else if (!ringOpen) {
            ringOpen = true;
            start = p[i];
        }
        // Counted after a closing vertex too: the next ring's first vertex
        // gets the leg from it, and it the direction of that leg.
        ++k;
    }
    // The part taken cyclically as one ring: the steps between its rings
    // (from a ring's closing vertex to the next ring's start and, closing,
    // back) cancel.
    return ruler.doubledArea(p);
}

} // namespace

CoordinateList MakeCoordinateList(const std::vector<TShpObject> &shapes,
                                  const std::vector<std::optional<measure::Ellipsoid>> &degrees)
{
    CoordinateList list;
    Extent extent;
    int number = 1;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const TShpObject &shape = shapes[s];
        const Ruler ruler(s < degrees.size() && degrees[s] ? &*degrees[s] : nullptr);
        double signedDoubled = 0;
        for (const TShpParts &part : shape.Parts) {
            std::vector<TShpPoint> p = part.Points;
            for (TShpPoint &v : p)
                v.Len = v.DCut = v.CutIn = 0;
            for (const TShpPoint &v : p)
                extent.add(v);
            signedDoubled += measurePart(p, list.Perimeter, ruler);
            const int first = number;
            for (std::size_t i = 0; i < p.size(); ++i) {
                CoordinateRow row;
                // A closed part ends on its first vertex and repeats its number.
                const bool closing = i + 1 == p.size() && i > 0 && samePoint(p[i], p[0]);
                row.Number = closing ? first : number++;
                row.X = p[i].Y;
                row.Y = p[i].X;
                row.W = p[i].W();
                row.H = p[i].H();
                row.Len = p[i].Len;
                row.DCut = p[i].DCut;
                row.CutIn = p[i].CutIn;
                list.Rows.push_back(row);
            }
        }
        // A line encloses nothing: its legs are no ring.
        if (measure::isPolygonType(shape.ShapeType))
            list.Area += std::fabs(signedDoubled) / 2;
    }
    list.XMin = extent.xMin;
    list.YMin = extent.yMin;
    list.XMax = extent.xMax;
    list.YMax = extent.yMax;
    return list;
}

void WriteCoordinateTable(const QString &path, const std::vector<CoordinateRow> &rows)
{
    using platform::db::FieldType;
    const QFileInfo info(path);
    platform::db::Table table;
    table.setDatabaseName(info.absolutePath());
    table.setTableName(info.fileName());
    table.setTableType(platform::db::TableType::Paradox);
    table.addFieldDef(QStringLiteral("Number"), FieldType::Float);
    table.addFieldDef(QStringLiteral("Name"), FieldType::String, 20);
    for (const char *name : {"X", "Y", "W", "H", "Len", "DCut", "CutIn"})
        table.addFieldDef(QString::fromLatin1(name), FieldType::Float);
    table.createTable();
    table.open();
    for (const CoordinateRow &row : rows) {
        table.append();
        const double values[] = {row.Number, row.X, row.Y, row.W, row.H, row.Len, row.DCut, row.CutIn};
        const char *names[] = {"Number", "X", "Y", "W", "H", "Len", "DCut", "CutIn"};
        for (int f = 0; f < 8; ++f)
            table.fieldByName(QString::fromLatin1(names[f])).setAsFloat(values[f]);
        table.post();
    }
    table.close();
}

} // namespace reports
