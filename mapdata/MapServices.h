#pragma once
// What the map data core needs from the layers above it, behind small
// interfaces that those layers implement and the owner installs: the
// projection library (geodesy).

#include <QString>

#include <memory>

// One projection set up from a parameter text. Angles are radians in and out,
// longitude first, as the projection library's own calls take them. A point
// that cannot be converted comes back as HUGE_VAL, HUGE_VAL.
class IProjection {
public:
    virtual ~IProjection() = default;
    // Longitude and latitude in radians to projected x, y.
    virtual void forward(double &x, double &y) = 0;
    // Projected x, y to longitude and latitude in radians.
    virtual void inverse(double &x, double &y) = 0;
    // The scale along the meridian (h) and along the parallel (k) at a
    // point given in radians; false when the projection cannot tell.
    virtual bool scale(double /*lam*/, double /*phi*/, double & /*h*/, double & /*k*/) { return false; }
    // The ellipsoid it works on: semi-major axis in metres and flattening;
    // false when the projection cannot tell.
    virtual bool ellipsoid(double & /*a*/, double & /*f*/) { return false; }
};

// The projection library as the map data sees it.
class ILayerProjection {
public:
    virtual ~ILayerProjection() = default;
    // Sets up a projection from a definition such as " +proj=tmerc +ellps=krass";
    // null when the library refuses it (nothing is shown). Grids the
    // definition names are looked for in the folder's "nad" (the work
    // folder's), whatever the process's current folder.
    virtual std::unique_ptr<IProjection> setUp(const QString &definition, const QString &folder) = 0;
    // Why the last set-up was refused, in the library's words (empty when
    // it says nothing).
    virtual QString lastError() const { return {}; }
};
