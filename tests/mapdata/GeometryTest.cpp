// Plane geometry of the two helper units. The twins of the same job differ on
// purpose (nudges, distance 0); the tables pin each unit's own answers.

#include "mapdata/MapFunctions.h"
#include "mapdata/VykFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// kPi turns the tables' degrees into radians (degrees * kPi / 180) and the nudged differences'
// radians back into degrees. kNaN feeds the cases where a coordinate or value is not a number.
constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A start point (x1, y1) and an end point (x2, y2). The direction, turn, crossing and clipping
// tables all read a case as start, then end.
struct Segments {
    double x1, y1, x2, y2;
};

// ---- Direction angles ----

struct DirectionCase {
    Segments s;
    double degrees;
};

// Each row gives a segment and its expected direction in degrees, counted from the first axis
// toward the second, in 0..360. Straight down gives 270, not -90. A segment of no length gives 90,
// whether at the origin or at (3,4). In the last row the differences are sqrt(3) and 1, and
// atan(1/sqrt(3)) is 30 degrees.
const DirectionCase kDirections[] = {
    {{0, 0, 0, -5}, 270},   {{0, 0, -5, 0}, 180},  {{0, 0, 5, 0}, 0},
    {{0, 0, 0, 0}, 90},     {{3, 4, 3, 4}, 90},    {{0, 0, 0, 5}, 90},
    {{0, 0, 1, 1}, 45},     {{0, 0, -1, 1}, 135},  {{0, 0, -1, -1}, 225},
    {{0, 0, 1, -1}, 315},   {{10, 20, 10, 15}, 270}, {{10, 20, 10 + std::sqrt(3.0), 21}, 30},
};

// One table checks both units. VykFunctions must match in degrees to 1e-12, and MapFunctions in
// radians to 1e-14; for example, 270 degrees must come back as 270*pi/180, about 4.712 rad.
TEST(DirectionAngle, DegreesAndRadiansFromTheFirstAxis)
{
    for (const DirectionCase &c : kDirections) {
        // Each loop iteration labels its failures with the segment, so a failing row can be found
        // in the table.
        SCOPED_TRACE(testing::Message() << c.s.x1 << "," << c.s.y1 << " -> " << c.s.x2 << "," << c.s.y2);
        EXPECT_NEAR(VykFunctions::DirectionAngleDeg(c.s.x1, c.s.y1, c.s.x2, c.s.y2), c.degrees, 1e-12);
        EXPECT_NEAR(MapFunctions::DirectionAngleRad(c.s.x1, c.s.y1, c.s.x2, c.s.y2),
                    c.degrees * kPi / 180.0, 1e-14);
    }
}

TEST(DirectionAngleOffset, ZeroDifferencesCountAsOneHundredThousandthAndSumsAreNotWrapped)
{
    // A zero difference of 0.00001 set against a difference of 5 gives atan(0.000002), about
    // 1.146e-4 degrees. Each axis case below expects its exact quadrant angle moved by this much,
    // on the side the row shows.
    const double nudge = std::atan(0.00001 / 5.0) * 180.0 / kPi; // angle of a nudged axis direction
    struct Case {
        Segments s;
        double angle, expected;
    } const cases[] = {
        {{0, 0, 1, 1}, 0, 45},
        {{0, 0, -1, 1}, 0, 135},
        {{0, 0, -1, -1}, 0, 225},
        {{0, 0, 1, -1}, 0, 315},
        {{0, 0, 0, 0}, 0, 45},             // both differences nudged
        {{0, 0, 5, 0}, 0, nudge},          // just above the axis
        {{0, 0, -5, 0}, 0, 180 - nudge},
        {{0, 0, 0, 5}, 0, 90 - nudge},
        {{0, 0, 0, -5}, 0, 270 + nudge},
        {{0, 0, 1, -1}, 90, 405},          // not brought back into 0..360
        {{0, 0, 1, 1}, -90, -45},
        {{2, 2, 3, 3}, 10.5, 55.5},
    };
    // The heights 7 and -3 are arbitrary; the check after the loop shows heights change nothing.
    // The offset is added as it is: 315 + 90 gives 405, and 45 - 90 gives -45.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s.x2 << "," << c.s.y2 << " + " << c.angle);
        EXPECT_NEAR(VykFunctions::DirectionAngleOffset(c.s.x1, c.s.y1, 7, c.s.x2, c.s.y2, -3, c.angle),
                    c.expected, 1e-9);
    }
    // DirectionAngleDeg gives exactly 90 for straight up, but here the zero first difference is
    // nudged. The result is 90 - nudge, so it must not equal 90.
    EXPECT_NE(VykFunctions::DirectionAngleOffset(0, 0, 0, 0, 5, 0, 0), 90.0);
    // The heights take no part.
    EXPECT_EQ(VykFunctions::DirectionAngleOffset(0, 0, 0, 3, 4, 0, 0),
              VykFunctions::DirectionAngleOffset(0, 0, 100, 3, 4, -50, 0));
}

// The expected result is the plain atan of the second difference over the first, in radians, with
// no quadrant correction. So (-1,1) gives -pi/4, and (-1,-1) gives +pi/4 because the signs cancel.
// When the first difference rounds to 0 at five decimals, 0.00001 is subtracted from it and the
// second is left alone, even 0.000002. A zero second difference becomes -0.00001 only when the
// first is not zero.
TEST(SafeAtanAngle, NoQuadrantsAndZeroToFiveDecimalsNudged)
{
    struct Case {
        Segments s;
        double expected;
    } const cases[] = {
        {{0, 0, 1, 1}, kPi / 4},
        {{0, 0, -1, 1}, -kPi / 4},                        // no quadrant correction
        {{0, 0, -1, -1}, kPi / 4},
        {{0, 0, 0, 5}, std::atan(5 / -0.00001)},          // first difference 0: -0.00001
        {{0, 0, 0.000004, 5}, std::atan(5 / (0.000004 - 0.00001))}, // 0 to five decimals
        {{0, 0, 0.00001, 5}, std::atan(5 / 0.00001)},      // not 0 to five decimals
        {{0, 0, 5, 0}, std::atan(-0.00001 / 5)},          // second difference nudged
        {{0, 0, 0, 0}, 0},                                // only the first is nudged
        {{1, 1, 1, 1.000002}, std::atan(0.000002 / -0.00001)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s.x2 << "," << c.s.y2);
        EXPECT_NEAR(VykFunctions::SafeAtanAngle(c.s.x1, c.s.y1, c.s.x2, c.s.y2), c.expected, 1e-9);
    }
}

// ---- Angle between directions (both units answer alike) ----

TEST(AngleBetweenDirections, TwinsAgreeOnTheTurnTable)
{
    // Both segments of the axis case run 5 units along an axis. Each direction is taken off its
    // axis by atan(0.001/5), about 0.01146 degrees, so the turn comes to about 90 - 0.0229.
    const double axisNudge = std::atan(0.001 / 5.0) * 180.0 / kPi;
    struct Case {
        const char *what;
        Segments first, second;
        double expected;
    } const cases[] = {
        {"same direction", {1, 1, 3, 3}, {5, 5, 6, 6}, 0},
        {"opposite", {1, 1, 2, 2}, {2, 2, 1, 1}, -180},
        {"left turn", {1, 1, 2, 2}, {1, 1, 0, 2}, 90},
        {"right turn", {1, 1, 2, 2}, {1, 1, 2, 0}, -90},
        {"first axis then second axis", {1, 1, 6, 1}, {1, 1, 1, 6}, 90 - 2 * axisNudge},
        {"a point is taken as 45 degrees", {1, 1, 1, 1}, {1, 1, 2, 2}, 0},
        // Starting at the origin counts as direction 0 before the quadrant rules:
        // (0,0)->(-5,5) becomes 180 degrees, (0,0)->(5,5) becomes 0.
        {"second starts at the origin, second quadrant", {1, 1, 2, 2}, {0, 0, -5, 5}, 135},
        {"second starts at the origin, first quadrant", {1, 1, 2, 2}, {0, 0, 5, 5}, -45},
        {"first starts at the origin", {0, 0, 5, 5}, {1, 1, 2, 2}, 45},
    };
    // The turn is signed: a left turn is +90, a right turn -90, and opposite directions give -180,
    // never +180. Both units must return the very same double, so their results are compared with
    // EXPECT_EQ rather than within a tolerance.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const double vyk = VykFunctions::AngleBetweenDirections(c.first.x1, c.first.y1, c.first.x2, c.first.y2,
                                                                c.second.x1, c.second.y1, c.second.x2, c.second.y2);
        const double map = MapFunctions::AngleBetweenDirections(c.first.x1, c.first.y1, c.first.x2, c.first.y2,
                                                                c.second.x1, c.second.y1, c.second.x2, c.second.y2);
        EXPECT_NEAR(vyk, c.expected, 1e-9);
        EXPECT_EQ(vyk, map);
    }
    // The axis-to-axis turn must come back slightly under 90, never exactly 90.
    EXPECT_NE(VykFunctions::AngleBetweenDirections(1, 1, 6, 1, 1, 1, 1, 6), 90.0);
}

// ---- Points at a distance and direction ----

TEST(PolarPoint, SumOfAnglesReducedOnceIntoTheCircle)
{
    // The point lies at distance d from the integer origin (x0, y0), in the direction a + b
    // degrees, with the sum brought into the circle once. For example, 300 + 90 = 390 becomes 30,
    // giving (10*cos30, 10*sin30) = (8.660, 5). Likewise -10 - 20 = -30 becomes 330, giving
    // (8.660, -5).
    struct Case {
        int x0, y0;
        double a, b, d, x, y;
    } const cases[] = {
        {0, 0, 30, 60, 10, 0, 10},
        {0, 0, 300, 90, 10, 10 * std::sqrt(3.0) / 2, 5},  // 390 -> 30
        {0, 0, -10, -20, 10, 10 * std::sqrt(3.0) / 2, -5}, // -30 -> 330
        {100, 200, 180, 0, 5, 95, 200},
        {100, 200, 0, 0, 2.5, 102.5, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "+" << c.b);
        const VykFunctions::TRealPoint p = VykFunctions::PolarPoint(c.x0, c.y0, c.a, c.b, c.d);
        EXPECT_NEAR(p.X, c.x, 1e-12);
        EXPECT_NEAR(p.Y, c.y, 1e-12);
    }
}

// The pivot is (0,0) at height 1, the point is (qx, qy) at height 7, the substitute is all zero,
// and then comes the angle. The rotation is counter-clockwise: (10,0) by 90 goes to (0,10), and
// (3,4) by -90 goes to (4,-3). The height 99 placed in the record beforehand must survive.
TEST(RotatePointAbout, TurnsCounterClockwiseAndKeepsTheRecordHeight)
{
    struct Case {
        double qx, qy, angle, x, y;
    } const cases[] = {
        {10, 0, 90, 0, 10},  {0, 10, 90, -10, 0}, {-10, 0, 90, 0, -10},
        {0, -10, 90, 10, 0}, {3, 4, 180, -3, -4}, {3, 4, -90, 4, -3},
        {5, 5, 0, 5, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.qx << "," << c.qy << " by " << c.angle);
        VykFunctions::TPointXYZ rec{0, 0, 99};
        VykFunctions::RotatePointAbout(rec, 0, 0, 1, c.qx, c.qy, 7, 0, 0, 0, c.angle);
        EXPECT_NEAR(rec.X, c.x, 1e-12);
        EXPECT_NEAR(rec.Y, c.y, 1e-12);
        EXPECT_EQ(rec.Z, 99);
    }
}

TEST(RotatePointAbout, SubstitutePivotCarriesThePoint)
{
    // X and Z of the substitute replace the pivot's (the point moves along);
    // its Y of 0 leaves the pivot's Y.
    VykFunctions::TPointXYZ rec{0, 0, 99};
    // The arguments are the pivot (1,1,1), the point (2,1,5), the substitute (10,0,3) and 90
    // degrees. The point's offset (1,0) from the pivot turns to (0,1) and is added to (10,1),
    // where X comes from the substitute and Y stays the pivot's. That gives (10,2).
    VykFunctions::RotatePointAbout(rec, 1, 1, 1, 2, 1, 5, 10, 0, 3, 90);
    EXPECT_NEAR(rec.X, 10, 1e-12);
    EXPECT_NEAR(rec.Y, 2, 1e-12);
    EXPECT_EQ(rec.Z, 99);

    // A point on the (moved) pivot comes back moved, with its moved height.
    VykFunctions::RotatePointAbout(rec, 1, 1, 1, 1, 1, 4, 5, 0, 2, 90);
    EXPECT_EQ(rec.X, 5);
    EXPECT_EQ(rec.Y, 1);
    EXPECT_EQ(rec.Z, 5);
}

TEST(PointAlongDirection, TwinsDifferOnDistanceZeroAndOnTheAxisNudge)
{
    // Distance 0: the full length in VykFunctions, the start point in MapFunctions.
    VykFunctions::TControlPointRecord rec;
    rec.Kind = 7;
    rec.Number = QStringLiteral("x");
    rec.Tag1 = 5;
    rec.Tag2 = 6;
    // The arguments are point 1 (0,0,0), point 2 (3,4,10), a turn of 0 and a distance of 0.
    // VykFunctions gives the whole of point 2, height included.
    VykFunctions::PointAlongDirection(rec, 0, 0, 0, 3, 4, 10, 0, 0);
    EXPECT_NEAR(rec.X, 3, 1e-12);
    EXPECT_NEAR(rec.Y, 4, 1e-12);
    EXPECT_NEAR(rec.Z, 10, 1e-12);
    EXPECT_EQ(rec.Kind, 1);
    EXPECT_EQ(rec.Number, QStringLiteral("1"));
    EXPECT_EQ(rec.Tag1, 0);
    EXPECT_EQ(rec.Tag2, 0);

    // With the same arguments, MapFunctions returns the start point (0,0,0) with Kind 1.
    const MapFunctions::TPointAlong start = MapFunctions::PointAlongDirection(0, 0, 0, 3, 4, 10, 0, 0);
    EXPECT_EQ(start.Kind, 1);
    EXPECT_EQ(start.X, 0);
    EXPECT_EQ(start.Y, 0);
    EXPECT_EQ(start.Z, 0);

    // Along the first axis MapFunctions lifts the direction by the 0.00001
    // substitute; VykFunctions stays on the axis.
    VykFunctions::PointAlongDirection(rec, 0, 0, 0, 10, 0, 0, 0, 10);
    EXPECT_NEAR(rec.X, 10, 1e-12);
    EXPECT_NEAR(rec.Y, 0, 1e-12);
    const MapFunctions::TPointAlong lifted = MapFunctions::PointAlongDirection(0, 0, 0, 10, 0, 0, 0, 10);
    EXPECT_NEAR(lifted.Y, 10 * std::sin(std::atan(0.00001 / 10)), 1e-15);
    EXPECT_GT(lifted.Y, 1e-6);
}

// The turn rotates the direction before stepping the distance; 180 reverses it, so (0,0)->(-3,4)
// at distance 5 gives (3,-4). (0,0)->(3,4) at distance 10 gives (6,8), past point 2. MapFunctions
// is held only to 1e-4 because of its axis nudge.
TEST(PointAlongDirection, DirectionsAndTurnsInBothUnits)
{
    struct Case {
        Segments s;
        double turn, distance, x, y;
    } const cases[] = {
        {{0, 0, 3, 4}, 0, 10, 6, 8},
        {{0, 0, 10, 0}, 90, 5, 0, 5},
        {{0, 0, 10, 0}, -90, 5, 0, -5},
        {{1, 1, -9, 1}, 0, 4, -3, 1},
        {{0, 0, -3, -4}, 0, 5, -3, -4},
        {{0, 0, 3, -4}, 0, 5, 3, -4},
        {{0, 0, -3, 4}, 180, 5, 3, -4},
        // Straight along the second axis.
        {{0, 0, 0, 10}, 0, 4, 0, 4},
        {{2, 0, 2, -10}, 0, 4, 2, -4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s.x1 << "," << c.s.y1 << " -> " << c.s.x2 << "," << c.s.y2
                                        << " turn " << c.turn);
        VykFunctions::TControlPointRecord rec;
        VykFunctions::PointAlongDirection(rec, c.s.x1, c.s.y1, 0, c.s.x2, c.s.y2, 0, c.turn, c.distance);
        EXPECT_NEAR(rec.X, c.x, 1e-9);
        EXPECT_NEAR(rec.Y, c.y, 1e-9);
        const MapFunctions::TPointAlong p =
            MapFunctions::PointAlongDirection(c.s.x1, c.s.y1, 0, c.s.x2, c.s.y2, 0, c.turn, c.distance);
        EXPECT_NEAR(p.X, c.x, 1e-4);
        EXPECT_NEAR(p.Y, c.y, 1e-4);
    }
}

// Point 2 lies 10 units along the first axis from point 1. The height changes with the distance
// along the slope and is held within the end heights. For 10..20: a distance of 5 gives 15, 20
// gives 20 (not 30), and -5 gives 10 (not 5). A falling run of 20..10 at 2.5 gives 17.5.
TEST(PointAlongDirection, HeightFollowsTheSlopeWithinTheEndHeights)
{
    struct Case {
        double z1, z2, distance, z;
    } const cases[] = {
        {10, 20, 5, 15}, {10, 20, 20, 20}, {10, 20, -5, 10}, {20, 10, 2.5, 17.5}, {4, 4, 7, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.z1 << ".." << c.z2 << " at " << c.distance);
        // Far from the coordinate origin, so that only the distance from point 1 counts.
        VykFunctions::TControlPointRecord rec;
        VykFunctions::PointAlongDirection(rec, 1000, 2000, c.z1, 1010, 2000, c.z2, 0, c.distance);
        EXPECT_NEAR(rec.Z, c.z, 1e-9);
        EXPECT_NEAR(MapFunctions::PointAlongDirection(1000, 2000, c.z1, 1010, 2000, c.z2, 0, c.distance).Z,
                    c.z, 1e-9);
    }
    // Coinciding points: the first height.
    VykFunctions::TControlPointRecord rec;
    // When both points coincide, the result is point 1 with the first height, 4, even though point
    // 2's height is 9.
    VykFunctions::PointAlongDirection(rec, 2, 3, 4, 2, 3, 9, 0, 0);
    EXPECT_EQ(rec.X, 2);
    EXPECT_EQ(rec.Y, 3);
    EXPECT_EQ(rec.Z, 4);
}

// ---- Degrees, minutes, seconds ----

TEST(DegToDMS, SignOnTheFirstNonZeroPartAndSixtiesCarry)
{
    // The sign goes on the first nonzero part. So -0.5 gives 0°-30', -0.001 gives -3.6", and -10.5
    // gives -10°30' with positive minutes. Seconds that round to 60.00 at two decimals carry over:
    // 1.999999 has 59.9964 s and becomes 2°0'0". For 1.99999, 0.99999*60 = 59.9994 minutes, giving
    // 59' and 0.9994*60 = 59.964 s, which does not carry.
    struct Case {
        double value;
        int degrees, minutes;
        double seconds;
    } const cases[] = {
        {-0.5, 0, -30, 0},
        {10.99999999, 11, 0, 0},  // 60 seconds carry into the minutes, 60 minutes into the degrees
        {1.999999, 2, 0, 0},      // 59.9964 s shows as 60.00
        {-0.99999999, -1, 0, 0},  // the sign goes to the degrees the carry makes
        {44.99999999999999, 45, 0, 0},
        {0.0166666666, 0, 1, 0},  // a carry into the minutes alone
        {1.99999, 1, 59, 59.964},  // 59.964 s does not
        {10.5, 10, 30, 0},
        {-10.5, -10, 30, 0},
        {30.2625, 30, 15, 45},
        {-0.001, 0, 0, -3.6},
        {0.1234, 0, 7, 24.24},
        {0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const VykFunctions::TDegMinSec r = VykFunctions::DegToDMS(c.value);
        EXPECT_EQ(r.Degrees, c.degrees);
        EXPECT_EQ(r.Minutes, c.minutes);
        EXPECT_NEAR(r.Seconds, c.seconds, 1e-6);
    }
    // Seconds are kept unrounded.
    EXPECT_NE(VykFunctions::DegToDMS(1.99999).Seconds, 59.96);
}

TEST(DegToDMS, ValuesBeyondTheIntegerRangeDoNotOverflow)
{
    // Degrees beyond the 32-bit range are held to +max and -max (not the type's min), and NaN
    // gives 0 degrees.
    EXPECT_EQ(VykFunctions::DegToDMS(1e300).Degrees, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(VykFunctions::DegToDMS(-1e300).Degrees, -std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(VykFunctions::DegToDMS(kNaN).Degrees, 0);
}

// ---- Crossings ----

TEST(IntersectSegments, ModeTable)
{
    // Each row lists the Flag for modes 0..3. X and Y hold the crossing of the two lines even when
    // the mode refuses it: "beyond A" still gives (5,5). The modes tell A's start from its end,
    // since a crossing on A's start is accepted in every mode but one on A's end only in modes 2
    // and 3. Parallel and collinear segments give A's start (0,0).
    struct Case {
        const char *what;
        Segments a, b;
        int flags[4]; // modes 0..3
        double x, y;
    } const cases[] = {
        {"crossing inside both", {0, 0, 10, 10}, {0, 10, 10, 0}, {1, 1, 1, 1}, 5, 5},
        {"crossing beyond B", {0, 0, 10, 10}, {0, 10, 4, 6}, {1, 0, 0, 1}, 5, 5},
        {"crossing beyond A", {0, 0, 4, 4}, {0, 10, 10, 0}, {0, 0, 0, 0}, 5, 5},
        {"crossing on A's end point", {0, 0, 10, 10}, {20, 0, 0, 20}, {0, 0, 1, 1}, 10, 10},
        {"crossing on A's start point", {10, 10, 0, 0}, {20, 0, 0, 20}, {1, 1, 1, 1}, 10, 10},
        // Parallel lines: the start point of A, accepted by what the mode asks.
        {"parallel", {0, 0, 10, 10}, {0, 5, 10, 15}, {1, 0, 0, 1}, 0, 0},
        {"parallel, slanted", {0, 0, 4, 3}, {0, 5, 8, 11}, {1, 0, 0, 1}, 0, 0},
        {"parallel to the second axis", {0, 0, 0, 10}, {5, 0, 5, 10}, {1, 0, 0, 1}, 0, 0},
        {"collinear overlap", {0, 0, 10, 10}, {-5, -5, 5, 5}, {1, 1, 1, 1}, 0, 0},
    };
    for (const Case &c : cases) {
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(testing::Message() << c.what << ", mode " << mode);
            const MapFunctions::TCrossing q =
                MapFunctions::IntersectSegments(mode, c.a.x1, c.a.y1, c.a.x2, c.a.y2, c.b.x1, c.b.y1, c.b.x2, c.b.y2);
            EXPECT_EQ(q.Flag, c.flags[mode]);
            EXPECT_NEAR(q.X, c.x, 1e-9);
            EXPECT_NEAR(q.Y, c.y, 1e-9);
        }
        // A mode outside 0..3 gives Flag 0 for every row, even for crossings that every valid mode
        // accepts.
        for (int mode : {-1, 4, 9}) {
            SCOPED_TRACE(testing::Message() << c.what << ", mode " << mode);
            EXPECT_EQ(MapFunctions::IntersectSegments(mode, c.a.x1, c.a.y1, c.a.x2, c.a.y2, c.b.x1, c.b.y1,
                                                      c.b.x2, c.b.y2).Flag, 0);
        }
    }
}

TEST(IntersectSegments, AxisParallelLinesAreTiltedByTheNudge)
{
    // A vertical side is taken with a slope of -1/0.001, so the crossing with a
    // horizontal line lies a hair off the side.
    const MapFunctions::TCrossing q = MapFunctions::IntersectSegments(2, 0, 0, 0, 10, -10, 5, 20, 5);
    // Mode 2 accepts the crossing. Its X must lie within 1e-3 of the side but not on it.
    EXPECT_EQ(q.Flag, 1);
    EXPECT_NEAR(q.X, 0, 1e-3);
    EXPECT_NE(q.X, 0);
    EXPECT_NEAR(q.Y, 5, 1e-3);
}

// ---- Tolerances ----

TEST(PointNearPoint, ToleranceBoundsInclusivePerAxis)
{
    // Two points are near when each axis difference is within that axis's own tolerance, counting
    // the bounds. So (1,2) against the tolerances (1,2) is near, (1,2) against (1,1.9) is not, and
    // a zero tolerance with a zero difference is near.
    struct Case {
        double x2, y2, tx, ty;
        bool near;
    } const cases[] = {
        {1, 2, 1, 2, true}, {-1, -2, 1, 2, true}, {1, 2, 1, 1.9, false},
        {1.1, 0, 1, 2, false}, {0, 0, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x2 << "," << c.y2);
        EXPECT_EQ(MapFunctions::PointNearPoint(0, 0, c.x2, c.y2, c.tx, c.ty), c.near);
    }
}

TEST(PointOnSegment, DetourShorterThanTheTolerance)
{
    // The detour is |AP| + |PB| - |AB| for A(0,0), B(10,0). For (5,0.1), 2*sqrt(25.01) - 10 =
    // 0.0019996, which is not below 0.001. For (12,0), 12 + 2 - 10 = 4. A point exactly on the
    // segment has a detour of 0, which fails a zero tolerance.
    struct Case {
        double x, y, tol;
        bool on;
    } const cases[] = {
        {5, 0, 0.001, true},
        {5, 0.1, 0.001, false}, // detour 0.0019996
        {5, 0.1, 0.01, true},
        {12, 0, 1, false},      // beyond the end: detour 4
        {0, 0, 0.001, true},
        {5, 0, 0, false},       // strictly less than the tolerance
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " tol " << c.tol);
        EXPECT_EQ(MapFunctions::PointOnSegment(0, 0, 10, 0, c.x, c.y, c.tol), c.on);
    }
}

// ---- Rectangles ----

TEST(PointRegionCode, NineRegionsEdgesInsideNaNZero)
{
    // The codes run like a keypad from the top: 1-3 above the rectangle, 4-6 level with it, 7-9
    // below, each row going left, middle, right. Points on the bounds count as inside (5). A NaN
    // in either coordinate of the point or of the rectangle gives 0.
    struct Case {
        double x, y;
        int code;
    } const cases[] = {
        {-1, 11, 1}, {5, 11, 2}, {11, 11, 3}, {-1, 5, 4}, {5, 5, 5},  {11, 5, 6},
        {-1, -1, 7}, {5, -1, 8}, {11, -1, 9}, {0, 5, 5},  {10, 10, 5}, {5, 0, 5},
        {0, 0, 5},   {kNaN, 5, 0}, {5, kNaN, 0}, {-1, kNaN, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(MapFunctions::PointRegionCode(0, 0, 10, 10, c.x, c.y), c.code);
    }
    EXPECT_EQ(MapFunctions::PointRegionCode(kNaN, 0, 10, 10, 5, 5), 0);
}

TEST(ClipSegmentToRect, VisiblePartAndCrossingCount)
{
    // Visible says whether part of the segment lies in the rectangle, and Count says how many
    // sides it crosses. The clipped ends do not follow the segment's direction: both horizontal
    // directions give (0,5) then (10,5), while bottom to top gives (5,10) then (5,0). A segment
    // that misses gives all zeros.
    struct Case {
        const char *what;
        Segments s;
        int visible, count;
        double x1, y1, x2, y2;
        double tol; // crossings with a side lie a hair off it (the axis nudge)
    } const cases[] = {
        {"inside", {1, 1, 9, 9}, 1, 0, 1, 1, 9, 9, 0},
        {"inside on the bounds", {0, 0, 10, 10}, 1, 0, 0, 0, 10, 10, 0},
        {"left to right", {-10, 5, 20, 5}, 1, 2, 0, 5, 10, 5, 1e-2},
        {"right to left", {20, 5, -10, 5}, 1, 2, 0, 5, 10, 5, 1e-2},
        {"bottom to top", {5, -10, 5, 20}, 1, 2, 5, 10, 5, 0, 1e-2},
        {"from inside out", {5, 5, 20, 5}, 1, 1, 5, 5, 10, 5, 1e-2},
        {"from outside in", {-10, 5, 5, 5}, 1, 1, 0, 5, 5, 5, 1e-2},
        {"beside", {-10, 20, 20, 20}, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const MapFunctions::TClippedSegment r =
            MapFunctions::ClipSegmentToRect(0, 0, 10, 10, c.s.x1, c.s.y1, c.s.x2, c.s.y2);
        EXPECT_EQ(r.Visible, c.visible);
        EXPECT_EQ(r.Count, c.count);
        EXPECT_NEAR(r.X1, c.x1, c.tol);
        EXPECT_NEAR(r.Y1, c.y1, c.tol);
        EXPECT_NEAR(r.X2, c.x2, c.tol);
        EXPECT_NEAR(r.Y2, c.y2, c.tol);
    }
    // The end point inside is kept exactly.
    const MapFunctions::TClippedSegment in = MapFunctions::ClipSegmentToRect(0, 0, 10, 10, 5, 5, 20, 5);
    EXPECT_EQ(in.X1, 5);
    EXPECT_EQ(in.Y1, 5);
    const MapFunctions::TClippedSegment out = MapFunctions::ClipSegmentToRect(0, 0, 10, 10, -10, 5, 5, 5);
    EXPECT_EQ(out.X2, 5);
    EXPECT_EQ(out.Y2, 5);
}

// The rectangle is (0,0)-(10,10). SegmentIntersectsRect accepts a segment whose bounding box
// reaches into the rectangle, while SegmentEntersRect needs the segment itself to touch it. The
// last row's box spans y 11..12, which lies wholly above the rectangle.
TEST(SegmentAgainstRect, BoxCornerShortcutOnlyInIntersects)
{
    struct Case {
        const char *what;
        Segments s;
        bool intersects, enters;
    } const cases[] = {
        // The segment passes beside the rectangle, but its bounding box has the
        // corner (5, 5) inside: the quick test counts it.
        {"box corner inside, segment beside", {5, 20, 20, 5}, true, false},
        {"same, drawn the other way", {20, 5, 5, 20}, true, false},
        {"crossing through", {-5, 5, 15, 5}, true, true},
        {"in through the left side, out through the top", {-5, 5, 5, 13}, true, true},
        {"end point inside", {5, 5, 50, 50}, true, true},
        {"end point on the bound", {10, 10, 50, 50}, true, true},
        {"far away", {20, 20, 30, 40}, false, false},
        {"beside, box beside too", {-5, 11, 15, 12}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MapFunctions::SegmentIntersectsRect(0, 0, 10, 10, c.s.x1, c.s.y1, c.s.x2, c.s.y2), c.intersects);
        EXPECT_EQ(MapFunctions::SegmentEntersRect(0, 0, 10, 10, c.s.x1, c.s.y1, c.s.x2, c.s.y2), c.enters);
    }
}

// ---- Colour bytes ----

TEST(InvertColorBytes, ComplementLessShiftOrZero)
{
    // Each byte becomes 255 - b - shift, held within 0..255. For example, 254 with a shift of 1
    // gives 0, and 55 with a shift of 55 gives 145. With a shift of -10, byte 0 gives 265, which
    // is held to 255.
    struct Case {
        std::array<std::uint8_t, 3> in;
        int shift;
        std::array<std::uint8_t, 3> out;
    } const cases[] = {
        {{0, 100, 254}, 0, {255, 155, 1}},
        {{255, 0, 1}, 0, {0, 255, 254}},
        {{0, 100, 254}, 1, {254, 154, 0}}, // 254 + 1 exceeds 254
        {{200, 55, 199}, 55, {0, 145, 1}},
        {{10, 20, 30}, 255, {0, 0, 0}},
        {{0, 10, 255}, -10, {255, 255, 10}}, // a negative shift cannot leave the byte range
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shift);
        EXPECT_EQ(VykFunctions::InvertColorBytes(c.in, c.shift), c.out);
    }
}

} // namespace
