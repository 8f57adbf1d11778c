#pragma once
// The transformation of single points that TransformObjects applies to every
// point of the objects it rewrites: a plane key (scale, rotation, shift), a
// plain shift, from one projection to another (with the datum shift the
// definitions name; from the degrees of the source's system where the
// objects are degrees), or through one projection in the direction the
// objects' stored units give (degrees forward, metres inverse). The
// projections of a run are set up once and released with the run.
//
// Coordinates: x is the easting and y the northing, as the layers keep them;
// the key's shifts DX and DY are in surveying names (DX to the northing, DY to
// the easting).

#include "geodesy/ProjectionBinding.h"
#include "mapdata/LayerUnits.h"

#include <QString>

#include <memory>

namespace geodesy {

enum TransformKind : int {
    tkKey = 0,           // X' = DX + K(X cos a - Y sin a), Y' = DY + K(Y cos a + X sin a)
    tkShift = 2,         // X' = X + DX, Y' = Y + DY
    tkProjections = 3,   // from the source's system to the destination's
    tkOneProjection = 4, // forward or inverse through the source, by the layer's units
};

struct TransformParams {
    int Kind = tkKey;
    int Digits = 0;      // decimals the stored values are rounded to; 0 or less: none
    double K = 1;
    double DX = 0;       // added to the northing
    double DY = 0;       // added to the easting
    double CosA = 1;
    double SinA = 0;
    QString Source;      // projection definitions (kinds 3 and 4)
    QString Destination; // (kind 3)
    QString GridFolder;  // whose "nad" holds the grids the definitions name (the work folder)
    // Kind 3: the run also takes degrees (longitude and latitude) of the
    // source's system to the destination (setUpDegrees).
    bool SourceDegrees = false;
};

class PointTransform {
public:
    explicit PointTransform(TransformParams params);
    ~PointTransform();
    PointTransform(const PointTransform &) = delete;
    PointTransform &operator=(const PointTransform &) = delete;

    // Sets up the projections the kind needs (the source, then the
    // destination). False when the library refuses one, and for a definition
    // that names no ellipsoid, axis, radius or datum (the library would take a
    // default figure of the earth) or lacks what definitionShortfall names;
    // error() then holds the message "Ошибка при формировании проекции " with
    // the library's text, and what is missing.
    bool setUp();
    const QString &error() const { return error_; }

    // Transforms one point in place. False, with the point as it was, when
    // the result is no finite number (a point the library cannot convert);
    // error() then holds the library's text.
    bool apply(double &x, double &y);

    // The value as it is stored: rounded to the run's decimals.
    double stored(double value) const;

    // What the points given are, as each layer of a run says it for its own
    // points (decideUnits): kind 4 takes degrees forward through its
    // projection and metres back to degrees; kind 3 takes metres of its
    // source's projection, and degrees of the source's system once
    // setUpDegrees made that way. Kinds 0 and 2 take points as they are.
    void setUnits(TStoredUnits units);
    // Kind 3: sets up the way from the degrees of the source's system (its
    // ellipsoid and datum, geographicDefinition) to the destination; false,
    // error() saying why, as setUp. setUp makes it when the parameters ask.
    bool setUpDegrees();
    // Kinds 3 and 4: what coordinates of that extent are for the source
    // projection; for the other kinds, by the extent and their layer's
    // (`layer`) alone (mapdata::objectsUnits).
    mapdata::UnitsDecision decideUnits(const std::optional<mapdata::Box> &extent,
                                       const std::optional<mapdata::Box> &layer = std::nullopt);
    // Kinds 3 and 4: whether the source projection converts its metres back
    // to degrees (Airy's does not); true where it cannot be told.
    bool inverts() const;
    // Kind 3: the two definitions' datums differ and neither names a shift
    // between them: only the ellipsoid changes.
    bool unshifted() const { return unshifted_; }

    const TransformParams &params() const { return p_; }

private:
    struct Handle {
        void operator()(ProjHandle *h) const { pj_free(h); }
    };
    using Projection = std::unique_ptr<ProjHandle, Handle>;
    bool setUpOne(const QString &definition, Projection &out);
    // Kind 3: the transformation from that source to the destination.
    bool setUpBetween(const QString &source, Projection &out);
    // A definition refused before the library sees it (error() says why).
    bool refusedBeforeLibrary(const QString &definition);

    TransformParams p_;
    Projection source_;           // kind 4; kind 3: judges the units of the points
    Projection between_;          // kind 3
    Projection fromDegrees_;      // kind 3: from the degrees of the source's system
    bool projected_ = false;      // kind 4: the input is metres
    bool degrees_ = false;        // kind 3: the input is degrees
    bool unshifted_ = false;
    QString error_;
};

// The message of a refused set-up, after the library's last error.
QString projectionSetUpMessage();
// The message of a run refused because its source projection does not take
// metres back to degrees (inverseShortfall).
QString inverseMissing(const QString &definition);

} // namespace geodesy
