/*
 * Measures the parts of sketched objects and prepares their drawing and texts. AppendObject turns
 * each part's points into vertices, and MeasureObjects gives each vertex its leg length, direction
 * and turn and each part its box, perimeter, area and label point, measured on the ellipsoid when
 * one is given and on the plane otherwise. AppendObject then widens the objects' box and subtracts
 * holes from their outer rings' shown area. GridPoints, FitPicture and ScaleStatus derive the grid
 * lines, the fitted view and the scale texts, and the text helpers format shown figures.
 * SegmentLabels and WheelCounter keep small state between calls.
 */
#include "dialogs/ObjectSketch.h"

#include "mapdata/Measurements.h"
#include "mapdata/Rings.h"
#include "mapdata/VykFunctions.h"
#include "mapengine/StyleRenderers.h"
#include "platform/NumberFormat.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace sketch {

namespace {

// Lengths and areas as the statistics and the labels take them: on the
// ellipsoid for degrees, else on the figures the coordinates stand for.
double distance(const Vertex &a, const Vertex &b, const measure::Ellipsoid *degrees)
{
    if (degrees)
        return measure::geodesicLeg(*degrees, {a.X, a.Y}, {b.X, b.Y}).Length;
    return measure::planeLength({a.X, a.Y}, {b.X, b.Y});
}

// The signed area of the ring of the points from `first` to `last`.
double ringArea(const std::vector<Vertex> &P, size_t first, size_t last, const measure::Ellipsoid *degrees)
{
    std::vector<TShpPoint> ring;
    for (size_t i = first; i <= last; ++i)
        ring.push_back({P[i].X, P[i].Y});
    return degrees ? measure::geodesicRingArea(*degrees, ring) : measure::planeRingArea(ring);
}

// The first call sets the box to the given corners and sets `has`; later calls only widen it.
void widen(bool &has, double &minX, double &minY, double &maxX, double &maxY, double x0, double y0, double x1,
           double y1)
{
    if (!has) {
        minX = x0, minY = y0, maxX = x1, maxY = y1;
        has = true;
        return;
    }
    minX = std::min(minX, x0);
    minY = std::min(minY, y0);
    maxX = std::max(maxX, x1);
    maxY = std::max(maxY, y1);
}

// A shown figure with the decimals of its kind: a half of the last decimal
// goes up, on the figure (0.01925 ha is 0.0193).
QString rounded(double value, int kind)
{
    return platform::floatToStrF(value, platform::FloatForm::Fixed, 18, mapengine::decimalsOfKind(kind, 0));
}

QString integerText(double value)
{
    // Halves go to the even integer, so 2.5 gives "2".
    return QString::number(platform::roundHalfEven(value));
}

} // namespace

// k counts the points of the current ring, s is its first index and (fx, fy) its first point; a
// ring closes at a later point equal to its first.
void MeasureObjects(Part &part, const measure::Ellipsoid *degrees)
{
    std::vector<Vertex> &P = part.Points;
    const size_t n = P.size();
    int k = 0;
    bool firstSet = false;
    double fx = 0, fy = 0;
    size_t s = 0;
    double area = 0;
    part.Perimeter = 0;
    part.HasExtent = false;
    for (size_t i = 0; i < n; ++i) {
        widen(part.HasExtent, part.MinX, part.MinY, part.MaxX, part.MaxY, P[i].X, P[i].Y, P[i].X, P[i].Y);
        // firstSet is false just after a ring closes, so the leg from a closing point to the next
        // ring's first point is not counted.
        if (i > 0 && firstSet)
            part.Perimeter += distance(P[i - 1], P[i], degrees);
        // A point's Length is the leg arriving at it, and the previous point's Direction is the
        // leg leaving that point.
        if (k > 0) {
            P[i].Length = distance(P[i - 1], P[i], degrees);
            P[i - 1].Direction = VykFunctions::DirectionAngleDeg(P[i - 1].X, P[i - 1].Y, P[i].X, P[i].Y);
        }
        // The turn at the previous point needs two earlier points in the same ring.
        if (k > 1) {
            P[i - 1].Angle = measure::turnBetweenDirections(P[i - 2].X, P[i - 2].Y, P[i - 1].X, P[i - 1].Y,
                                                            P[i - 1].X, P[i - 1].Y, P[i].X, P[i].Y);
        }
        ++k;
        // k > 2 ensures P[s + 1] exists. For A B C A, at the second A the turn runs from C→A into
        // A→B and is given to both A vertices; the ring's area runs from s to i, and the next ring
        // starts at i + 1.
        if (k > 2 && firstSet && P[i].X == fx && P[i].Y == fy) {
            P[i].Direction = P[s].Direction;
            P[i].Angle = measure::turnBetweenDirections(P[i - 1].X, P[i - 1].Y, P[i].X, P[i].Y, P[s].X, P[s].Y,
                                                        P[s + 1].X, P[s + 1].Y);
            P[s].Angle = P[i].Angle;
            area += ringArea(P, s, i, degrees);
            k = 0;
            firstSet = false;
            s = i + 1;
        } else if (!firstSet) {
            fx = P[i].X;
            fy = P[i].Y;
            firstSet = true;
        }
    }
    // A ring left open is measured as closed, as the statistics measure it.
    if (firstSet && n - s >= 3)
        area += ringArea(P, s, n - 1, degrees);
    // The rings' signed areas are summed first; only the total is made positive.
    part.Area = std::fabs(area);
    part.LabelX = part.MinX + (part.MaxX - part.MinX) / 2;
    part.LabelY = part.MinY + (part.MaxY - part.MinY) / 2;
}

// Vertices are numbered from 0 with texts from "1"; J and J1 hold the point's position and the
// next one.
void AppendObject(Objects &objects, std::int32_t index, const std::vector<std::vector<TShpPoint>> &parts,
                  const measure::Ellipsoid *degrees, bool polygon)
{
    const size_t first = objects.Parts.size();
    for (const std::vector<TShpPoint> &points : parts) {
        Part &part = objects.Parts.emplace_back();
        part.Index = index;
        for (size_t j = 0; j < points.size(); ++j) {
            Vertex v;
            v.Number = static_cast<std::int32_t>(j);
            v.Text = QString::number(j + 1);
            v.J = static_cast<double>(j);
            v.J1 = static_cast<double>(j + 1);
            v.X = points[j].X;
            v.Y = points[j].Y;
            part.Points.push_back(v);
        }
        MeasureObjects(part, degrees);
        part.ShownArea = part.Area;
        part.ShownPerimeter = part.Perimeter;
        if (part.HasExtent)
            widen(objects.HasExtent, objects.MinX, objects.MinY, objects.MaxX, objects.MaxY, part.MinX, part.MinY,
                  part.MaxX, part.MaxY);
    }
    if (polygon && parts.size() > 1) {
        // A parcel with an enclave: its area is the outer ring's less the
        // hole's, written once, where the outer ring's label goes.
        std::vector<TShpParts> rings;
        for (const std::vector<TShpPoint> &points : parts)
            rings.push_back(TShpParts{points});
        // ringGroupsOf indexes the given parts, so `first` shifts them to this object's entries;
        // each group's first entry is taken as the outer ring.
        for (const std::vector<size_t> &group : rings::ringGroupsOf(rings)) {
            Part &outer = objects.Parts[first + group.front()];
            for (size_t h = 1; h < group.size(); ++h) {
                Part &hole = objects.Parts[first + group[h]];
                hole.Hole = true;
                outer.ShownArea -= hole.Area;
                outer.ShownPerimeter += hole.Perimeter;
            }
        }
    }
    objects.CenterX = objects.MinX + (objects.MaxX - objects.MinX) / 2;
    objects.CenterY = objects.MinY + (objects.MaxY - objects.MinY) / 2;
}

Grid GridPoints(const Objects &objects, int denominator)
{
    constexpr int MaxLines = 100;
    // The step is a tenth of the denominator in map units: 200 at 1:2000.
    const double step = denominator * 10.0 / 100.0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!objects.Parts.empty() && objects.HasExtent) {
        // Starts at the hundred below min, steps back to at or below min, then from 1:2000 snaps
        // down to a multiple of m. For 1:2000 and min 1350: 1300, then m = 200 and q = 6.5 give
        // 1200.
        auto start = [&](double min) {
            double v = std::trunc(min / 100) * 100;
            if (step > 0)
                while (v > min)
                    v -= step;
            if (denominator >= 2000) {
                const double m = std::trunc(denominator / 1000.0) * 100;
                const double q = v / m;
                // Down to the multiple of m below, computed as such so that no
                // rounding of the fraction leaves it just short.
                if (q - std::trunc(q) > 0)
                    v = std::trunc(q) * m;
            }
            return v;
        };
        x0 = start(objects.MinX);
        y0 = start(objects.MinY);
        // The grid ends one step past the objects, so its last line lies beyond them.
        x1 = objects.MaxX + step;
        y1 = objects.MaxY + step;
    }
    Grid g;
    auto run = [&](double from, double to, std::vector<double> &out) {
        // Each axis gets at least two lines and at most MaxLines.
        for (double v = from; (v <= to || out.size() < 2) && out.size() < MaxLines; v += step)
            out.push_back(v);
    };
    run(x0, x1, g.xs);
    run(y0, y1, g.ys);
    return g;
}

void FitPicture(View &view, const Objects &objects, int controlWidth, int controlHeight, double unitsPerPixelX,
                double unitsPerPixelY)
{
    view.CenterX = objects.CenterX;
    view.CenterY = objects.CenterY;
    view.UnitsPerPixelX = unitsPerPixelX;
    view.UnitsPerPixelY = unitsPerPixelY;
    view.Width = controlWidth * unitsPerPixelX;
    view.Height = controlHeight * unitsPerPixelY;
    const double w = objects.MaxX - objects.MinX;
    const double h = objects.MaxY - objects.MinY;
    // The scale fits the box with a 10% margin; an axis with no extent gives 500. A view 1000
    // units wide on a box 100 wide gives 1000 / 110 ≈ 9.09.
    const double sx = w == 0 ? 500 : view.Width / (1.1 * w);
    const double sy = h == 0 ? 500 : view.Height / (1.1 * h);
    view.Scale = std::min(sx, sy);
}

int Denominator(double scale)
{
    // The scale is read as 100000 / denominator, so 9.09 gives 11000; a scale of 0 gives 1.
    return scale == 0 ? 1 : static_cast<int>(platform::roundHalfEven(100000 / scale));
}

ScaleTexts ScaleStatus(const View &v)
{
    ScaleTexts t;
    if (v.Scale == 0) {
        t.scale = QStringLiteral("M 1:1");
        t.field = QStringLiteral("1");
        t.zoom = QStringLiteral("Zoom: ") + integerText(v.Width) + u'x' + integerText(v.Height) + QStringLiteral(" m");
        return t;
    }
    // From a scale of 100000 up the text is an enlargement "M n:1", below it "M 1:n"; the zoom is
    // the view's size in units divided by the scale.
    t.scale = v.Scale / 100000 >= 1 ? QStringLiteral("M ") + integerText(v.Scale / 100000) + QStringLiteral(":1")
                                    : QStringLiteral("M 1:") + integerText(100000 / v.Scale);
    t.field = integerText(100000 / v.Scale);
    t.zoom = QStringLiteral("Zoom: ") + integerText(v.Width / v.Scale) + u'x' + integerText(v.Height / v.Scale) +
             QStringLiteral(" m");
    return t;
}

QString NorthingText(double y)
{
    return QStringLiteral("X = ") + rounded(y, 1);
}

QString EastingText(double x)
{
    return QStringLiteral("Y = ") + rounded(x, 1);
}

QString LengthText(double length)
{
    return rounded(length, 2);
}

QString AreaText(double area)
{
    // The area is divided by 10000 before rounding.
    return rounded(area / 10000, 1);
}

QString PerimeterText(double perimeter)
{
    return QStringLiteral("P = ") + rounded(perimeter, 2) + QStringLiteral(" м.");
}

// True only the first time a segment is met; the same two ends in either order count as met. Each
// call searches all segments seen so far.
bool SegmentLabels::firstTime(double x1, double y1, double x2, double y2)
{
    for (const auto &s : seen_)
        if ((s[0] == x1 && s[1] == y1 && s[2] == x2 && s[3] == y2) ||
            (s[0] == x2 && s[1] == y2 && s[2] == x1 && s[3] == y1))
            return false;
    seen_.push_back({x1, y1, x2, y2});
    return true;
}

bool WheelCounter::notch()
{
    // True on every fourth call, after which the count starts again.
    if (++count_ < 4)
        return false;
    count_ = 0;
    return true;
}

} // namespace sketch
