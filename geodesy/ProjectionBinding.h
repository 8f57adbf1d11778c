#pragma once
// The projection library's calls as the system uses them, over PROJ's current
// interface: a handle is set up from a parameter text ("+proj=tmerc
// +ellps=krass ...") with a grid-file search path, and converts single points
// forward (longitude and latitude in radians to x, y) and inverse. A point
// that cannot be converted comes back as HUGE_VAL, HUGE_VAL, with the error
// number kept for pj_get_errno_ref.
//
// Decisions:
// - Each handle owns its own library context, so an error of one set-up never
//   sticks to the next.
// - The search path is put in front of the library's default paths (its
//   database stays found), resolved against the current folder at set-up.
// - The conversions of one definition are pure projections, within the
//   definition's own datum: datum-shift keys ("towgs84", "nadgrids",
//   "geoidgrids") are dropped and "+datum=X" becomes the datum's ellipsoid
//   (when no "+ellps" is given); the library would otherwise add a datum
//   shift to every point. A transformation between two definitions
//   (pj_init_transformation) keeps them: it goes from one datum to the other
//   as the library's cs2cs does. There a definition on the WGS 84 ellipsoid
//   that names no datum is the WGS 84 datum (the catalogues name WGS 84 by
//   its ellipsoid).
// - A UTM text that gives the zone by its central meridian (+lon_0, as the
//   catalogue's records do: the projection editor has no zone) gets that
//   zone, and loses the editor's k = 1 and the zone's own x_0 and y_0
//   (10000000 is +south), which the library sets itself.
// - A blank text, and a text that gives a coordinate system instead of a
//   conversion ("+type=crs", "+init=..."), are refused like any other bad text.

#include <QString>
#include <QStringList>

namespace geodesy {

// A pair of coordinates as the calls take and give them: (lam, phi) or (x, y).
struct projUV {
    double u = 0;
    double v = 0;
};

struct ProjHandle;
using projPJ = ProjHandle *;

// Sets up a projection; null when the library refuses the text.
projPJ pj_init_plus_path(const QString &definition, const QString &searchPath);
projUV pj_fwd(projUV lp, projPJ P);
projUV pj_inv(projUV xy, projPJ P);
// The ellipsoid of a projection: semi-major axis (metres) and flattening (0
// for a sphere); false when the library cannot tell.
bool pj_ellipsoid(projPJ P, double &a, double &f);
// Whether a projection converts back (pj_inv): some (Airy's) go forward only.
bool pj_has_inverse(projPJ P);
// Releases a handle; null is ignored.
void pj_free(projPJ P);
// The error number of the last failed set-up or conversion of the calling
// thread (0: none).
int *pj_get_errno_ref();
// The library's text for an error number.
QString pj_strerrno(int err);

// The scale along the meridian (h) and along the parallel (k) at a point
// in radians; false when the library cannot tell.
bool pj_factors(projUV lp, projPJ P, double &h, double &k);

// Sets up the transformation from the coordinate system one definition
// gives to that of another, as cs2cs makes it: the datum shifts the
// definitions name (+towgs84, +nadgrids, +geoidgrids, +datum) are made, and
// a geographic definition (+proj=longlat) takes or gives degrees. Null when
// the library refuses either text or cannot make the shift (a grid not
// found); the error number as pj_init_plus_path leaves it. `unshifted` tells
// whether the two datums differ and neither definition names a shift between
// them, so that only the ellipsoid changed.
projPJ pj_init_transformation(const QString &source, const QString &destination, const QString &searchPath,
                              bool &unshifted);
// The coordinate system a definition gives (as pj_init_transformation takes
// it), or with `geographic` its geographic system (longitude and latitude
// on its datum), as the WKT of a ".prj": the ESRI form that other GIS read,
// or GDAL's WKT 1 where a datum shift (+towgs84) is part of it. Empty when
// the library cannot make it.
QString pj_crs_wkt(const QString &definition, bool geographic = false);
// The grids the calling thread's last pj_init_transformation refused for:
// named by the definitions and not found in the search path.
QStringList pj_missing_grids();
// A point through a transformation (x, y of the source to x, y of the
// destination); HUGE_VAL, HUGE_VAL when it cannot be converted.
projUV pj_transform_point(projUV xy, projPJ P);

// Whether a definition gives geographic coordinates (+proj=longlat and its
// other spellings), which a transformation gives in degrees.
bool isGeographic(const QString &definition);

// What a definition lacks for the library to use it, in words for the user
// ("не задана зона UTM: ..."); empty when nothing is known to be missing.
// The catalogue's records give a projection, an ellipsoid, a meridian, a
// latitude of origin, k, x_0 and y_0: a conic (lcc, aea) also wants its
// standard parallels, an oblique Mercator its azimuth, UTM a meridian that
// is a zone's. The library's own texts for these say only "Invalid value
// for an argument".
QString definitionShortfall(const QString &definition);

// Why a definition cannot take its metres back to degrees, in words ("у
// проекции \"airy\" нет обратного преобразования ..."): its projection goes
// forward only. Empty when it goes back, or when the library does not take
// the text at all (its set-up says why).
QString inverseShortfall(const QString &definition);

// The geographic coordinate system of a definition: longitude and latitude
// on its ellipsoid and datum (+proj=longlat with the definition's figure of
// the earth and datum keys), as a layer shown through that definition takes
// degrees.
QString geographicDefinition(const QString &definition);

// The parameter text as it is handed to the library (see the decisions above).
QString pureProjectionDefinition(const QString &definition);

// Whether two definitions place metres alike: the same projection with the
// same parameters as the library takes them, in any order (datum keys, which
// the map's on-the-fly projection leaves aside, apart).
bool sameProjection(const QString &a, const QString &b);

} // namespace geodesy
