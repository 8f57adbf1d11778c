#pragma once
// Areas, lengths and boxes of objects, and the items a labelling call has
// labelled already.

#include "mapdata/MapTypes.h"

#include <cstdint>
#include <vector>

// The measurement of an object or of a selection: area in square map units,
// length (of lines) or perimeter (of polygons) in map units, bounding box.
// Of points in degrees, measured on their ellipsoid: square metres and
// metres (the box stays in degrees).
struct TMeasureResult {
    double Area = 0;
    double Length = 0;
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

// A segment (or a point, as a segment from it to itself) that a labelling
// call has labelled, with the value it was labelled with.
struct TLabelledItem {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    double Value = 0;
};

namespace measure {

// Measures parts of points. The box spans all points. Each part is walked in
// order as a sequence of rings: a ring starts at a point, its steps add to
// the length and its shoelace terms to the area, and a point (the fourth of
// the ring or later) equal to the ring's first point closes it; the next point
// starts a new ring, and the step to it is not counted. An unclosed ring gets
// no closing term. Part areas are added with their signs (rings of opposite
// orientation subtract); area and length are made non-negative at the end.
TMeasureResult measureParts(const std::vector<TShpParts> &parts);

// The plane length of a leg and the signed area of a ring taken cyclically
// (counter-clockwise positive), on the figures the coordinates stand for
// (platform::figureDifference): a leg from 1299800 to 1299810.005 is 10.005
// long, so that a half of the last decimal shown is a half, as the
// surveyor's hand computation has it, at coordinates of millions of metres.
double planeLength(const TShpPoint &a, const TShpPoint &b);
double planeRingArea(const std::vector<TShpPoint> &ring);

// An ellipsoid: semi-major axis in metres and flattening (WGS 84, on which
// GPS gives its degrees, unless said).
struct Ellipsoid {
    double A = 6378137.0;
    double F = 1 / 298.257223563;
};

// The geodesic from one point to another, both in degrees (x longitude, y
// latitude): its length in metres and its azimuth at the first point in
// degrees clockwise from north, from 0 up to 360 (the surveyor's direction
// angle of the leg).
struct GeodesicLeg {
    double Length = 0;
    double Azimuth = 0;
};
GeodesicLeg geodesicLeg(const Ellipsoid &e, const TShpPoint &from, const TShpPoint &to);

// The area on the ellipsoid of the ring through the points in degrees, its
// sides geodesics and the last point joined to the first, in square metres,
// counter-clockwise positive as the plane's shoelace; 0 below three points.
double geodesicRingArea(const Ellipsoid &e, const std::vector<TShpPoint> &ring);

// measureParts over points in degrees when an ellipsoid is given: the
// lengths of geodesics and the areas on the ellipsoid (each ring closed), the
// rings taken as the plane's measure takes them. Without one, measureParts.
TMeasureResult measureParts(const std::vector<TShpParts> &parts, const Ellipsoid *degrees);

// Turns the rings of a polygon the way shapefiles keep them, whatever the
// order their points were given in: a ring that lies inside an odd number
// of the others (a hole) runs counter-clockwise, every other ring clockwise
// (x east, y north). Each part is one ring, closed or not; a ring that is
// turned keeps its first point first (and last, when closed). A ring
// without area stays as it is.
void orientRings(std::vector<TShpParts> &parts);

// Twice the signed area of a ring taken cyclically (closed or not),
// counter-clockwise positive.
double doubledSignedArea(const std::vector<TShpPoint> &ring);
// Whether a ring lies inside another: its first point off the other's
// boundary decides (rings that touch share points).
bool ringInside(const std::vector<TShpPoint> &ring, const std::vector<TShpPoint> &other);

// The turn from the direction of the segment (x1, y1) -> (x2, y2) to that of
// the segment (x3, y3) -> (x4, y4), counter-clockwise in the axes the points
// are given in (give them northing first for the surveyor's clockwise
// sense), in degrees from 0 up to 360. Taken from the exact directions of
// the two segments: the angle routine's stand-in for a zero coordinate
// difference would tilt every segment along an axis, and the angles of a
// ring would not close to (n - 2) x 180 degrees.
double turnBetweenDirections(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                             double y4);

// Shape types measured as lines and polygons, and polygons alone.
bool isPolyType(std::int32_t shapeType);
bool isPolygonType(std::int32_t shapeType);

} // namespace measure
