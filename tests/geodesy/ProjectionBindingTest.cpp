/*
 * Checks the binding to the projection library and the layers built on it. A Handle owns one
 * handle from pj_init_plus_path and frees it at scope end. Points go in as degrees and are turned
 * into radians by forwardDegrees. When the cs2cs tool is installed, the cs2cs helper uses it to
 * produce reference values. The tests cover set-up refusals and the error number they leave, the
 * removal of datum-shift keys, the comparison of two definitions, grids found through the nad
 * folder of the current folder, TProjector's defaults, and the LayerProjectionLibrary cache with
 * its uncached handles used on separate threads.
 */
#include "geodesy/LayerProjection.h"
#include "geodesy/ProjectionBinding.h"
#include "geodesy/Projector.h"

#include "support/Cs2cs.h"
#include "support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

#include <thread>

#include <cmath>

using namespace geodesy;

namespace {

// 180 divided by pi; the binding takes and returns angles in radians.
constexpr double degreesPerRadian = 57.29577951308232;
const QString krassTmerc = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=33 +x_0=6500000");

// Frees the handle on every exit from a test, including after a failed assertion. A null handle
// from a refused definition also reaches pj_free, which the refusal test shows is accepted.
struct Handle {
    projPJ P;
    // The search path ".\\nad" is resolved against the folder that is current at the time of the
    // call, as the grid test shows.
    explicit Handle(const QString &def) : P(pj_init_plus_path(def, QStringLiteral(".\\nad"))) {}
    ~Handle() { pj_free(P); }
};

projUV forwardDegrees(projPJ P, double lon, double lat)
{
    // Longitude goes in u and latitude in v; the result is the easting and northing in metres.
    return pj_fwd({lon / degreesPerRadian, lat / degreesPerRadian}, P);
}

std::vector<projUV> cs2cs(const QStringList &args, const std::vector<projUV> &in)
{
    // The tool helper takes plain pairs, so the points are copied out and the answers copied back
    // in the same order.
    std::vector<std::pair<double, double>> points;
    for (const projUV &uv : in)
        points.emplace_back(uv.u, uv.v);
    std::vector<projUV> out;
    for (const auto &[a, b] : testsupport::cs2cs(args, points))
        out.push_back({a, b});
    return out;
}

} // namespace

TEST(ProjectionBinding, ReferencePointAndRoundTrip)
{
    Handle h(QStringLiteral(" +proj=tmerc +ellps=krass +lon_0=33 +k=1 +x_0=6500000"));
    ASSERT_TRUE(h.P);
    // On the central meridian the easting is exactly the false easting. With lat_0 and y_0 at
    // their default of 0, the northing is the meridian length from the equator to 50° on the krass
    // ellipsoid.
    const projUV xy = forwardDegrees(h.P, 33, 50);
    EXPECT_NEAR(xy.u, 6500000.0, 1e-4);
    EXPECT_NEAR(xy.v, 5540944.4676, 1e-4);
    // The inverse must come back within 1e-10 degrees, and a clean round trip leaves the error
    // number at 0.
    const projUV lp = pj_inv(xy, h.P);
    EXPECT_NEAR(lp.u * degreesPerRadian, 33, 1e-10);
    EXPECT_NEAR(lp.v * degreesPerRadian, 50, 1e-10);
    EXPECT_EQ(*pj_get_errno_ref(), 0);

    // Degrees with hemisphere letters parse.
    Handle dms(QStringLiteral("+proj=tmerc +ellps=krass +lon_0=33d00E +lat_0=0d0N +x_0=6500000"));
    ASSERT_TRUE(dms.P);
    // "33d00E" and "0d0N" mean the same as 33 and 0, so the same point gives the same northing.
    EXPECT_NEAR(forwardDegrees(dms.P, 33, 50).v, 5540944.4676, 1e-4);
}

TEST(ProjectionBinding, AgreesWithCs2csWithinAMillimetre)
{
    if (!testsupport::haveCs2cs())
        GTEST_SKIP() << "cs2cs is not installed (package proj-bin)";
    Handle h(krassTmerc);
    ASSERT_TRUE(h.P);
    // The points spread over several degrees around the zone. One point lies 0.0001° east of the
    // central meridian and half a degree north of the equator.
    const std::vector<projUV> geographic = {{33, 50}, {35.5, 48.25}, {27.125, 44.5}, {40.75, 60.1},
                                            {30.3, 52.7}, {33.0001, 0.5}};
    // The text is split on spaces because cs2cs takes each key as its own argument; +to separates
    // the source system from the target.
    const QStringList toProjected = QStringLiteral("+proj=longlat +ellps=krass +to +proj=tmerc +ellps=krass "
                                                   "+lon_0=33 +x_0=6500000").split(u' ');
    const std::vector<projUV> expected = cs2cs(toProjected, geographic);
    ASSERT_EQ(expected.size(), geographic.size());
    for (size_t i = 0; i < geographic.size(); ++i) {
        const projUV xy = forwardDegrees(h.P, geographic[i].u, geographic[i].v);
        // The tolerance of 1e-3 metres is one millimetre.
        EXPECT_NEAR(xy.u, expected[i].u, 1e-3) << i;
        EXPECT_NEAR(xy.v, expected[i].v, 1e-3) << i;
    }
    // And back: the projected values of cs2cs to degrees, against its inverse.
    const QStringList toGeographic = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=33 +x_0=6500000 +to "
                                                    "+proj=longlat +ellps=krass").split(u' ');
    const std::vector<projUV> back = cs2cs(toGeographic, expected);
    ASSERT_EQ(back.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Starting from the tool's projected values keeps any forward difference out of this
        // comparison.
        const projUV lp = pj_inv(expected[i], h.P);
        // 1e-8 degrees is about a millimetre.
        EXPECT_NEAR(lp.u * degreesPerRadian, back[i].u, 1e-8) << i;
        EXPECT_NEAR(lp.v * degreesPerRadian, back[i].v, 1e-8) << i;
        // The tool's own round trip must reproduce the starting longitude.
        EXPECT_NEAR(back[i].u, geographic[i].u, 1e-8) << i;
    }
}

TEST(ProjectionBinding, RefusedDefinitionsAndFailedPoints)
{
    // Each text here must give a null handle, a nonzero error number and a non-empty message,
    // whatever the reason it is refused.
    const char *refused[] = {
        "", "   ", "+proj=foo", "+proj=tmerc +ellps=ITRFMEX", "+init=epsg:4326",
        "+proj=longlat +ellps=WGS84 +type=crs", "+proj=lcc +ellps=krass",
        // Texts that name no projection: a parameter text needs "proj=" and
        // a name (the library would look the others up in its database).
        "EPSG:16031", "tmerc", "+proj", "+proj= +ellps=krass", "+PROJ=tmerc +ellps=krass",
    };
    for (const char *def : refused) {
        *pj_get_errno_ref() = 0;
        projPJ P = pj_init_plus_path(QString::fromUtf8(def), QStringLiteral(".\\nad"));
        EXPECT_FALSE(P) << def;
        pj_free(P);
        EXPECT_NE(*pj_get_errno_ref(), 0) << def;
        EXPECT_FALSE(pj_strerrno(*pj_get_errno_ref()).isEmpty()) << def;
    }
    // A refusal does not stick to the next set-up.
    Handle ok(krassTmerc);
    EXPECT_TRUE(ok.P);
    EXPECT_EQ(*pj_get_errno_ref(), 0);

    // No inverse: HUGE_VAL and an error number; the next point converts again.
    Handle airy(QStringLiteral("+proj=airy +ellps=WGS84"));
    ASSERT_TRUE(airy.P);
    // The airy projection sets up but has no inverse. pj_inv returns HUGE_VAL in both parts and
    // sets the error number, yet the forward conversion still works afterwards.
    const projUV bad = pj_inv({1000, 1000}, airy.P);
    EXPECT_EQ(bad.u, HUGE_VAL);
    EXPECT_EQ(bad.v, HUGE_VAL);
    EXPECT_NE(*pj_get_errno_ref(), 0);
    EXPECT_TRUE(std::isfinite(forwardDegrees(airy.P, 10, 10).u));
    // A null handle yields HUGE_VAL instead of a conversion, and freeing null is accepted.
    EXPECT_EQ(pj_fwd({1, 1}, nullptr).u, HUGE_VAL);
    pj_free(nullptr);
}

TEST(ProjectionBinding, DatumShiftsAreLeftOut)
{
    struct Case { const char *given, *handed; };
    // Datum, towgs84, nadgrids and geoidgrids keys are removed and runs of spaces collapsed.
    // +datum=WGS84 becomes +ellps=WGS84, while +datum=potsdam beside an explicit ellps is simply
    // dropped.
    const Case cases[] = {
        {"+proj=tmerc +ellps=krass +towgs84=23.92,-141.27,-80.9,0,0.35,0.82,-0.12 +lon_0=33",
         "+proj=tmerc +ellps=krass +lon_0=33"},
        {"+proj=tmerc +datum=WGS84 +lon_0=33", "+proj=tmerc +ellps=WGS84 +lon_0=33"},
        {"+proj=tmerc +ellps=krass +datum=potsdam", "+proj=tmerc +ellps=krass"},
        {"+proj=tmerc +ellps=krass +nadgrids=missing.gsb +geoidgrids=g.gtx", "+proj=tmerc +ellps=krass"},
        {"  +proj=utm   +zone=36 ", "+proj=utm +zone=36"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pureProjectionDefinition(QString::fromUtf8(c.given)), QString::fromUtf8(c.handed)) << c.given;

    Handle plain(QStringLiteral("+proj=tmerc +ellps=krass +lon_0=33 +x_0=6500000"));
    Handle shifted(QStringLiteral("+proj=tmerc +ellps=krass +lon_0=33 +x_0=6500000 "
                                  "+towgs84=23.92,-141.27,-80.9,0,0.35,0.82,-0.12 +nadgrids=missing.gsb"));
    ASSERT_TRUE(plain.P);
    ASSERT_TRUE(shifted.P);
    // The definition with shift keys still sets up, even though it names a grid file that does not
    // exist, and it gives exactly the plain easting.
    EXPECT_EQ(forwardDegrees(plain.P, 33, 50).u, forwardDegrees(shifted.P, 33, 50).u);
}

// Whether metres converted into one system are shown in place through the
// other: the same system whatever the words, datum keys apart.
TEST(ProjectionBinding, SameProjectionWhateverTheWords)
{
    const QString msk16 = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=49d02E "
                                         "+towgs84=23.57,-140.95,-79.8,0,-0.35,-0.79,-0.22 +lat_0=0d0N +k=1 "
                                         "+x_0=1300000 +y_0=-5709414.7");
    struct Case {
        QString other;
        bool same;
    };
    // These count as the same: the same keys in reverse order, 49d02E written as decimal degrees
    // (49 + 2/60 = 49.0333…), and a different towgs84. These do not: a false northing 14.7 m off,
    // another ellipsoid, another projection, an unknown name, and an empty text.
    const Case cases[] = {
        {QStringLiteral("+y_0=-5709414.7 +x_0=1300000 +k=1 +lat_0=0d0N +lon_0=49d02E +ellps=krass +proj=tmerc"), true},
        {QStringLiteral("+proj=tmerc +ellps=krass +lon_0=49.0333333333333 +x_0=1300000 +y_0=-5709414.7"), true},
        {QStringLiteral("+proj=tmerc +ellps=krass +lon_0=49d02E +x_0=1300000 +y_0=-5709414.7 +towgs84=24,-141,-80"),
         true},
        {QStringLiteral("+proj=tmerc +ellps=krass +lon_0=49d02E +x_0=1300000 +y_0=-5709400"), false},
        {QStringLiteral("+proj=tmerc +ellps=WGS84 +lon_0=49d02E +x_0=1300000 +y_0=-5709414.7"), false},
        {QStringLiteral("+proj=utm +ellps=WGS84 +lon_0=51d00E +lat_0=0d0N +k=1"), false},
        {QStringLiteral("+proj=nosuch +ellps=krass"), false},
        {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sameProjection(msk16, c.other), c.same) << c.other.toStdString();
    // The catalogue's UTM record, its zone from its meridian, and the zone
    // as another program writes it.
    EXPECT_TRUE(sameProjection(QStringLiteral("+proj=utm +ellps=WGS84 +lon_0=51d00E +lat_0=0d0N +k=1"),
                               QStringLiteral("+proj=utm +zone=39 +datum=WGS84")));
    // For UTM the zone follows from the meridian: (51 + 180) / 6 = 38.5, rounded down to 38, plus
    // 1 gives zone 39. Zone 38 is centred on 45°, not 51°, so it differs.
    EXPECT_FALSE(sameProjection(QStringLiteral("+proj=utm +ellps=WGS84 +lon_0=51d00E"),
                                QStringLiteral("+proj=utm +zone=38 +ellps=WGS84")));
}

TEST(ProjectionBinding, GridsAreFoundInTheNadFolderOfTheCurrentFolder)
{
    testsupport::TempFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("nad")));
    // A 2 x 2 vertical grid in the GTX layout: lower-left latitude and
    // longitude, steps (doubles), rows and columns (int32), all big-endian,
    // then the values as big-endian floats.
    QByteArray gtx;
    // Appends the eight bytes of a double, most significant first, as the header requires.
    auto be64 = [&](double d) {
        quint64 v;
        std::memcpy(&v, &d, 8);
        for (int i = 7; i >= 0; --i)
            gtx.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // The lower-left latitude 40 and longitude 20, then the latitude and longitude steps, both 20.
    be64(40);
    be64(20);
    be64(20);
    be64(20);
    // Rows and columns as big-endian 32-bit integers, 2 each, so four values follow.
    for (int i = 0; i < 2; ++i)
        gtx.append("\0\0\0\x02", 4);
    for (int i = 0; i < 4; ++i)
        gtx.append("\x3f\x80\0\0", 4); // 1.0f
    dir.write(QStringLiteral("nad/tiny.gtx"), gtx);

    const QString def = QStringLiteral("+proj=vgridshift +grids=tiny.gtx");
    // Tried elsewhere first: the library keeps grids it has once opened.
    projPJ missing = pj_init_plus_path(def, QStringLiteral(".\\nad"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // Only with the temporary folder current does ".\\nad" lead to tiny.gtx. The old current
    // folder is restored at once, so later tests run where they started.
    projPJ found = pj_init_plus_path(def, QStringLiteral(".\\nad"));
    QDir::setCurrent(before);
    EXPECT_TRUE(found);
    // The first set-up failed because the relative path was resolved in the old current folder.
    EXPECT_FALSE(missing);
    pj_free(found);
    pj_free(missing);
}

TEST(Projector, DefaultParameters)
{
    // A new projector holds the default parameter list but has no handle until a set-up.
    TProjector p;
    EXPECT_EQ(p.Params, QStringList({"proj=tmerc", "ellps=WGS84", "units=m", "zone=6", "south=E"}));
    EXPECT_FALSE(p.Projection());

    // AddDefaultParams returns true only when nothing had to be added, and keys match regardless
    // of case, as ELLPS shows. Missing proj, ellps and units defaults go in front of the given
    // keys and south=E goes at the end. The zone and south defaults appear only in the cases
    // without a proj key.
    struct Case { QStringList given, result; bool complete; };
    const Case cases[] = {
        {{}, {"proj=tmerc", "ellps=WGS84", "units=m", "zone=6", "south=E"}, false},
        {{"proj=utm", "ELLPS=krass", "units=km"}, {"proj=utm", "ELLPS=krass", "units=km"}, true},
        {{"proj=tmerc", "ellps=krass"}, {"units=m", "proj=tmerc", "ellps=krass"}, false},
        {{"lon_0=33", "zone=4"}, {"proj=tmerc", "ellps=WGS84", "units=m", "lon_0=33", "zone=4", "south=E"}, false},
    };
    for (const Case &c : cases) {
        p.SetParams(c.given);
        EXPECT_EQ(p.AddDefaultParams(), c.complete) << c.given.join(u' ').toStdString();
        EXPECT_EQ(p.Params, c.result) << c.given.join(u' ').toStdString();
    }

    // The map window's default projection.
    p.Reset();
    EXPECT_TRUE(p.Projection());
    // The same zone as the reference test, so the point at 33°, 50° gives the same northing.
    p.SetParams({"proj=tmerc", "ellps=krass", "units=m", "lon_0=33d0E", "lat_0=0d0N", "k=1", "x_0=6500000", "y_0=0"});
    ASSERT_TRUE(p.Apply());
    const projUV xy = forwardDegrees(p.Projection(), 33, 50);
    EXPECT_NEAR(xy.u, 6500000.0, 1e-4);
    EXPECT_NEAR(xy.v, 5540944.4676, 1e-4);
    // A failed Apply leaves no handle, not the previous one.
    p.SetParams({"proj=nothing"});
    EXPECT_FALSE(p.Apply());
    EXPECT_FALSE(p.Projection());
}

TEST(LayerProjectionLibrary, KeepsHandlesByDefinition)
{
    // Handles are kept by definition text, so the same text twice costs one library call. A
    // refused text is not kept and costs a call each time, which brings the count to 3.
    LayerProjectionLibrary lib;
    auto a = lib.setUp(krassTmerc, QString());
    auto b = lib.setUp(krassTmerc, QString());
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(lib.libraryCalls(), 1);
    EXPECT_FALSE(lib.setUp(QStringLiteral("+proj=foo"), QString()));
    // A refusal says why, in the library's words; a set-up that succeeds
    // forgets it.
    EXPECT_FALSE(lib.lastError().isEmpty());
    EXPECT_FALSE(lib.setUp(QStringLiteral("+proj=foo"), QString()));
    EXPECT_EQ(lib.libraryCalls(), 3);
    // The added +y_0=1 makes a new definition, so this is a real library call. It succeeds and
    // clears the last error.
    lib.setUp(krassTmerc + QStringLiteral(" +y_0=1"), QString());
    EXPECT_TRUE(lib.lastError().isEmpty());
    // Handles outlive the library's cache.
    for (int i = 2; i < 20; ++i)
        lib.setUp(krassTmerc + QStringLiteral(" +y_0=%1").arg(i), QString());
    // forward and inverse work in place, radians in and metres out. The 18 further definitions set
    // up above have not made handle a unusable.
    double x = 33 / degreesPerRadian, y = 50 / degreesPerRadian;
    a->forward(x, y);
    EXPECT_NEAR(y, 5540944.4676, 1e-4);
    a->inverse(x, y);
    EXPECT_NEAR(x * degreesPerRadian, 33, 1e-10);
}

TEST(LayerProjectionLibrary, HandlesApartConvertAsTheKeptOnesInTheirOwnThreads)
{
    LayerProjectionLibrary lib;
    // setUpApart is static and builds a handle outside the cache; for a refused text it returns
    // null.
    auto kept = lib.setUp(krassTmerc, QString());
    ASSERT_TRUE(kept);
    EXPECT_FALSE(LayerProjectionLibrary::setUpApart(QStringLiteral("+proj=foo"), QString()));
    std::unique_ptr<IProjection> apart[2] = {LayerProjectionLibrary::setUpApart(krassTmerc, QString()),
                                             LayerProjectionLibrary::setUpApart(krassTmerc, QString())};
    ASSERT_TRUE(apart[0] && apart[1]);
    EXPECT_EQ(lib.libraryCalls(), 1); // the cache is not touched
    // Each thread converts through its own handle what the kept one gives.
    std::vector<std::pair<double, double>> expected;
    // The kept handle computes the reference values on this thread before either worker starts.
    for (int i = 0; i < 500; ++i) {
        double x = (30 + i * 0.01) / degreesPerRadian, y = (50 + i * 0.005) / degreesPerRadian;
        kept->forward(x, y);
        expected.emplace_back(x, y);
    }
    std::vector<std::pair<double, double>> got[2];
    // Both workers convert the same 500 points at once, each through its own handle. Their results
    // must equal the kept ones exactly, not just within a tolerance.
    auto run = [&](int t) {
        for (int i = 0; i < 500; ++i) {
            double x = (30 + i * 0.01) / degreesPerRadian, y = (50 + i * 0.005) / degreesPerRadian;
            apart[t]->forward(x, y);
            got[t].emplace_back(x, y);
        }
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    EXPECT_EQ(got[0], expected);
    EXPECT_EQ(got[1], expected);
}
