#pragma once
// A layer with a projection stores its points in its own coordinates, and the
// readers hand them out in map coordinates. Whatever writes a figure into a
// layer converts it back here, so that a write never moves an object.

#include "mapdata/MapServices.h"
#include "mapdata/MapTypes.h"
#include "mapdata/Measurements.h"

#include <optional>
#include <vector>

class MapDataCore;

namespace mapdata {

struct Box {
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

inline Box boxOf(const TShpObject &s) { return {s.XMin, s.YMin, s.XMax, s.YMax}; }
inline void setBox(TShpObject &s, const Box &b)
{
    s.XMin = b.XMin;
    s.YMin = b.YMin;
    s.XMax = b.XMax;
    s.YMax = b.YMax;
}

// Whether a box lies where geographic degrees lie: longitudes from -180 to
// 360 (east of 180 some GPS programs count on), latitudes within +-90.
bool fitsDegrees(const Box &box);

// What the stored coordinates of a layer are, from their extent, for a
// projection (null: none). Beyond the degrees' ranges they are metres. Within,
// they are degrees, unless the projection places metres there too, inside
// its working range (distortion no more than 1:500 at the extent's corners
// and middle, as in the zones and local systems it serves): then they are
// ambiguous, and degrees are taken until the user says. No extent: unknown.
struct UnitsDecision {
    TStoredUnits units = TStoredUnits::Unknown;
    bool ambiguous = false;
};
UnitsDecision decideStoredUnits(const std::optional<Box> &extent, IProjection *projection);
// What the coordinates of objects a command changes or writes are (their
// box), judged by the projection that takes them (the command's, or their
// layer's; null for none) as decideStoredUnits does. Without one, a box
// within the degrees' ranges is degrees only where their layer (`layer`, its
// stored extent with them) stretches farther than a local system's plan
// does (more than 100 km): the objects then lie far off the rest. Elsewhere
// such a box is a local plan's metres just as well (ambiguous). Every
// command that changes a layer's points decides its objects' units here.
UnitsDecision objectsUnits(const std::optional<Box> &objects, IProjection *judge, const std::optional<Box> &layer);
// The union of the boxes that are set (a box of all zeros is none).
std::optional<Box> unionOfBlocks(const std::vector<TBlockExtent> &blocks);

// A layer's point through its projection, stored units to the map's:
// degrees forward to metres, metres inverse to degrees. Unknown units (a
// layer without points) go by the point: within +-180 and +-90 degrees.
void storedToMap(IProjection &projection, TStoredUnits units, double &x, double &y);
// And back: a map point into the layer's stored units.
void mapToStored(IProjection &projection, TStoredUnits units, double &x, double &y);
// A stored box to the map: the box that holds its whole outline converted
// (densified until the bends are resolved, and padded by what is left), so
// that it holds every converted point of the box. The images of a box's
// sides bend: its two converted corners alone leave out the parts of a
// layer that bulge beyond them. A box that does not convert stays as it is.
void storedBoxToMap(IProjection &projection, TStoredUnits units, Box &box);

// Where the map shows a layer's points in degrees, the ellipsoid they lie on,
// for lengths and areas in metres: through its projection (`projection`, null
// for none or a refused one) a layer shows its metres as degrees on the
// projection's ellipsoid, and its degrees as metres (none); without one it
// shows its points as stored, degrees on the ellipsoid its "Ellipsoid" field
// names (`named`, that field set up by namedEllipsoidDefinition; null for
// none), else on WGS 84, as GPS gives them. None where they are metres.
std::optional<measure::Ellipsoid> shownDegreesEllipsoid(TStoredUnits units, IProjection *projection,
                                                        IProjection *named);
// The geographic definition of the ellipsoid a layer's "Ellipsoid" field
// names (" +proj=longlat +ellps=krass"); empty when the field is.
QString namedEllipsoidDefinition(const TMapLayer &layer);

// The conversion between map coordinates and a layer's own for as long as it
// lives (nothing for a layer without a projection, or one the projection
// library refuses: its points are read as stored too), in the direction the
// layer's stored units give. No object may be read while one lives: reading
// sets up and frees the projection of its own.
class LayerUnits {
public:
    LayerUnits(MapDataCore &core, int layer);
    ~LayerUnits();
    LayerUnits(const LayerUnits &) = delete;
    LayerUnits &operator=(const LayerUnits &) = delete;
    bool active() const { return active_; }
    // Stored to map.
    void toMap(double &x, double &y);
    // The box of the converted box (storedBoxToMap).
    void toMap(Box &box);
    // Map to stored.
    void toLayer(double &x, double &y);
    void toLayer(Box &box);
    // Every point and the box's corners.
    void toLayer(TShpObject &shape);

private:
    MapDataCore &core_;
    bool active_ = false;
};

// The box of all points of the shape, starting from zeros, a bound of exactly
// 0 counting as unset.
void recomputePointsBox(TShpObject &shape);

} // namespace mapdata
