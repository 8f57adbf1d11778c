/*
 * Builds the union of several objects' outlines with the GEOS library and turns it back into
 * rings. Each object's rings are grouped into shell-plus-holes polygons, closed, and sent to GEOS,
 * with invalid polygons repaired first. All the polygons are then dissolved in one unary union.
 * The result's polygon parts are read back as point lists and normalised. A private GEOS context
 * collects the library's error text, and every geometry must be freed with that same context
 * before the context ends.
 */
#include "mapdata/OutlineUnion.h"

#include "mapdata/Rings.h"

#include <geos_c.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace outline {

namespace {

// A context of the library of its own, whose messages land in `error`.
class Context {
public:
    Context() : handle_(GEOS_init_r())
    {
        // The handler writes through a pointer to error_, so the object must not move; copying is
        // deleted, which also removes the implicit move.
        GEOSContext_setErrorMessageHandler_r(handle_, &Context::onError, &error_);
    }
    ~Context() { GEOS_finish_r(handle_); }
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;
    GEOSContextHandle_t get() const { return handle_; }
    const QString &error() const { return error_; }

private:
    // Each message overwrites the last, so only the latest error is kept.
    static void onError(const char *message, void *userdata)
    {
        *static_cast<QString *>(userdata) = QString::fromUtf8(message);
    }
    GEOSContextHandle_t handle_;
    QString error_;
};

// Geometries freed with their context.
struct GeometryFree {
    GEOSContextHandle_t context;
    void operator()(GEOSGeometry *g) const
    {
        if (g)
            GEOSGeom_destroy_r(context, g);
    }
};
using Geometry = std::unique_ptr<GEOSGeometry, GeometryFree>;

// Takes the points by value because closeRing modifies them. A closed ring needs at least four
// points, so a triangle (3 points plus the repeated first) is the smallest ring accepted.
GEOSGeometry *ringOf(GEOSContextHandle_t c, std::vector<TShpPoint> points)
{
    rings::closeRing(points);
    if (points.size() < 4)
        return nullptr;
    GEOSCoordSequence *seq = GEOSCoordSeq_create_r(c, static_cast<unsigned>(points.size()), 2);
    if (!seq)
        return nullptr;
    for (size_t k = 0; k < points.size(); ++k)
        GEOSCoordSeq_setXY_r(c, seq, static_cast<unsigned>(k), points[k].X, points[k].Y);
    // The ring takes ownership of seq.
    return GEOSGeom_createLinearRing_r(c, seq);
}

// A polygon: its outer ring, then its holes. Null when the outer ring is
// no ring.
GEOSGeometry *polygonOf(GEOSContextHandle_t c, const std::vector<TShpParts> &group)
{
    // Needs a non-empty group. Holes that make no ring are dropped without a word.
    GEOSGeometry *shell = ringOf(c, group.front().Points);
    if (!shell)
        return nullptr;
    std::vector<GEOSGeometry *> holes;
    for (size_t k = 1; k < group.size(); ++k)
        if (GEOSGeometry *hole = ringOf(c, group[k].Points))
            holes.push_back(hole);
    // On success the polygon owns the shell and the holes.
    return GEOSGeom_createPolygon_r(c, shell, holes.empty() ? nullptr : holes.data(),
                                    static_cast<unsigned>(holes.size()));
}

std::vector<TShpPoint> pointsOf(GEOSContextHandle_t c, const GEOSGeometry *ring)
{
    std::vector<TShpPoint> out;
    const GEOSCoordSequence *seq = GEOSGeom_getCoordSeq_r(c, ring);
    unsigned size = 0;
    if (!seq || !GEOSCoordSeq_getSize_r(c, seq, &size))
        return out;
    out.resize(size);
    for (unsigned k = 0; k < size; ++k)
        GEOSCoordSeq_getXY_r(c, seq, k, &out[k].X, &out[k].Y);
    return out;
}

void appendPolygon(GEOSContextHandle_t c, const GEOSGeometry *polygon, std::vector<TShpParts> &result)
{
    // Parts that are not polygons, and empty polygons, add no rings.
    if (GEOSGeomTypeId_r(c, polygon) != GEOS_POLYGON || GEOSisEmpty_r(c, polygon) == 1)
        return;
    result.push_back(TShpParts{pointsOf(c, GEOSGetExteriorRing_r(c, polygon))});
    const int holes = GEOSGetNumInteriorRings_r(c, polygon);
    for (int k = 0; k < holes; ++k)
        result.push_back(TShpParts{pointsOf(c, GEOSGetInteriorRingN_r(c, polygon, k))});
}

} // namespace

bool unionOf(const std::vector<std::vector<TShpParts>> &objects, std::vector<TShpParts> &result, QString &error)
{
    result.clear();
    // Declared before collection and merged, so it is destroyed after them; the geometries'
    // deleters still need the handle.
    Context context;
    GEOSContextHandle_t c = context.get();
    std::vector<GEOSGeometry *> polygons;
    for (const std::vector<TShpParts> &object : objects)
        for (const std::vector<TShpParts> &group : rings::polygonsOf(object)) {
            GEOSGeometry *polygon = polygonOf(c, group);
            if (!polygon)
                continue;
            // An outline that crosses itself is taken as the area it encloses.
            if (GEOSisValid_r(c, polygon) != 1) {
                GEOSGeometry *valid = GEOSMakeValid_r(c, polygon);
                GEOSGeom_destroy_r(c, polygon);
                polygon = valid;
            }
            if (polygon)
                polygons.push_back(polygon);
        }
    if (polygons.empty()) {
        error = QStringLiteral("нет контуров для объединения");
        return false;
    }
    // On success the collection takes over every polygon, so they are freed only with it.
    const Geometry collection(GEOSGeom_createCollection_r(c, GEOS_GEOMETRYCOLLECTION, polygons.data(),
                                                          static_cast<unsigned>(polygons.size())),
                              GeometryFree{c});
    if (!collection)
        for (GEOSGeometry *polygon : polygons)
            GEOSGeom_destroy_r(c, polygon); // not taken over
    const Geometry merged(collection ? GEOSUnaryUnion_r(c, collection.get()) : nullptr, GeometryFree{c});
    if (!merged) {
        error = context.error().isEmpty() ? QStringLiteral("объединение контуров не построено") : context.error();
        return false;
    }
    // A single polygon counts as one geometry and is its own part 0, so this loop also covers a
    // result that is not a collection.
    const int count = GEOSGetNumGeometries_r(c, merged.get());
    for (int k = 0; k < count; ++k)
        appendPolygon(c, GEOSGetGeometryN_r(c, merged.get(), k), result);
    if (result.empty()) {
        error = QStringLiteral("объединение контуров пусто");
        return false;
    }
    rings::normaliseRings(result);
    return true;
}

} // namespace outline
