#pragma once
// PROJ's command-line converter cs2cs (package proj-bin), which checks the
// coordinates the system computes through the projection library, and its
// geodesic calculator geod, which checks lengths and directions on the
// ellipsoid.

#include <QStringList>

#include <utility>
#include <vector>

namespace testsupport {

// Whether cs2cs is installed.
bool haveCs2cs();
// Runs cs2cs with the arguments ("+proj=... +to +proj=...") over points
// given as (first, second) pairs and gives back the first two numbers of
// each output line, printed in that format (10 decimals unless said; "%.17g"
// gives every bit); a point cs2cs could not convert ("*") comes back as NaN.
std::vector<std::pair<double, double>> cs2cs(const QStringList &args,
                                             const std::vector<std::pair<double, double>> &points,
                                             const QString &format = QStringLiteral("%.10f"));

// Whether geod is installed.
bool haveGeod();
// A geodesic as geod's inverse problem gives it: the azimuth at its start
// (degrees, -180 to 180) and its length in metres (to a micrometre).
struct GeodLeg {
    double Azimuth = 0;
    double Length = 0;
};
// Runs geod -I on the ellipsoid ("krass", "WGS84") over the legs between
// consecutive points given as (longitude, latitude) in degrees.
std::vector<GeodLeg> geodLegs(const QString &ellipsoid, const std::vector<std::pair<double, double>> &points);
// The area in square metres of the ring through the points (longitude,
// latitude in degrees) on the ellipsoid, counter-clockwise positive, as an
// equal-area projection gives it: cs2cs to Lambert's azimuthal equal-area
// projection about the first point, then the plane's shoelace. For rings of
// a few kilometres its straight sides stand off the geodesics by far less
// than a square millimetre.
double equalAreaRingArea(const QString &ellipsoid, const std::vector<std::pair<double, double>> &ring);

} // namespace testsupport
