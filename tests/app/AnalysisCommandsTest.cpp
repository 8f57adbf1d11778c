// The analysis and labelling commands on fixture layers: buffer zones,
// saving the selection as a layer, the statistics, the transformations'
// refusal, going to a point, measurement labels, parcel numbering and the
// automatic label placement with its quarters.

#include "CommandFixtures.h"

#include "app/AutoLabels.h"
#include "app/FShowPoint.h"
#include "dialogs/FNewForAll.h"
#include "platform/Environment.h"
#include "platform/db/Table.h"
#include "support/Cs2cs.h"

#include <QScopedValueRollback>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

#include <numbers>

using namespace cmdtest;

namespace {

// Answers the one-line input box: its text, confirmed or cancelled.
[[gnu::noinline]] void box(testsupport::ScriptedAnswers &answers, const QString &text, bool ok = true)
{
    answers.dialog([text, ok](QDialog &d) {
        auto &b = dynamic_cast<TNewForAll &>(d);
        b.Edit->setText(text);
        b.Hint = ok ? QStringLiteral("Ok") : QStringLiteral("Cancel");
        return ok ? int(platform::mrOk) : int(platform::mrCancel);
    });
}

// Answers the measurement labels' dialog: Arial 12 at scale 500, upright,
// of the mode and rounding given, above and right of their place when sides.
class LabelAnswers : public dialogs::DialogSeams {
public:
    bool AskNewLabel(dialogs::MapWindowHost &, dialogs::NewLabelAnswer &a) override
    {
        a.EditFontName = QStringLiteral("Arial");
        a.EditFontSize = QStringLiteral("12");
        a.EditFontScale = QStringLiteral("500");
        a.EditFontRotate = QStringLiteral("0");
        a.cbFieldName = mode;
        a.cbRound = round;
        a.sbTop = a.sbRight = sides;
        return true;
    }
    QString mode;
    QString round = QStringLiteral("1");
    bool sides = false;
};

class AnalysisCommands : public CommandTest {
protected:
    // A polygon layer for the zones, current and editable.
    int zones()
    {
        return addLayer(QStringLiteral("zones"), shapes(5, {0, 0, 0, 0}, {}), 0);
    }
};

} // namespace

TEST_F(AnalysisCommands, BufferZonesGoIntoTheCurrentEditableLayer)
{
    const int points = addLayer(QStringLiteral("points"),
                                shapes(1, {100, 100, 100, 100}, {pointContent(100, 100)}), 1);
    // Metres: lines from 0 to 100 would be degrees.
    const int lines = addLayer(QStringLiteral("lines"), twoLines(1000), 2);
    const int squares = addLayer(QStringLiteral("squares"), maptest::squares(1), 1);
    const int target = zones();
    pickTool();

    // Points: a radius, then a count; three points become a square.
    select(points, 0);
    {
        testsupport::ScriptedAnswers answers;
        box(answers, QStringLiteral("10"));
        box(answers, QStringLiteral("3"));
        w().aBufferForPoint->trigger();
        EXPECT_TRUE(answers.exhausted());
    }
    ASSERT_EQ(layer(target).Objects.size(), 1u);
    TShpObject zone = read(target, 0);
    ASSERT_EQ(zone.Parts.size(), 1u);
    ASSERT_EQ(zone.Parts[0].Points.size(), 5u);
    for (const TShpPoint &p : zone.Parts[0].Points)
        EXPECT_NEAR(std::hypot(p.X - 100, p.Y - 100), 10, 1e-6);

    // A radius of 0 is refused with the parameters.
    {
        testsupport::ScriptedAnswers answers;
        box(answers, QStringLiteral("0"));
        box(answers, QStringLiteral("6"));
        reply(answers, platform::mrOk);
        w().aBufferForPoint->trigger();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text,
                  QStringLiteral("Неверно введены параметры !\nРадиус 0 м, количество точек 6 шт."));
        EXPECT_EQ(answers.messages()[0].type, platform::MsgType::Confirmation);
        EXPECT_EQ(answers.messages()[0].buttons, unsigned(platform::mbOK));
    }
    EXPECT_EQ(layer(target).Objects.size(), 1u);

    // Lines: a band of the width around each line.
    map().Selection().Entries.clear();
    select(lines, 0);
    {
        testsupport::ScriptedAnswers answers;
        box(answers, QStringLiteral("5"));
        w().aBufferForLine->trigger();
    }
    ASSERT_EQ(layer(target).Objects.size(), 2u);
    zone = read(target, 1);
    EXPECT_EQ(zone.Parts[0].Points.size(), 5u);
    EXPECT_NEAR(zone.YMax - zone.YMin, 10, 1e-9);

    // Polygons: a ring around the square, outside.
    map().Selection().Entries.clear();
    select(squares, 0);
    {
        testsupport::ScriptedAnswers answers;
        box(answers, QStringLiteral("2,5"));
        w().aBufferForPoly->trigger();
    }
    ASSERT_EQ(layer(target).Objects.size(), 3u);
    zone = read(target, 2);
    EXPECT_NEAR(zone.XMax - zone.XMin, 15, 1e-9);

    // A cancelled box, a locked layer or another tool build nothing.
    {
        testsupport::ScriptedAnswers answers;
        box(answers, QStringLiteral("5"), false);
        w().aBufferForPoly->trigger();
    }
    setEditable(target, false);
    w().aBufferForPoly->trigger();
    setEditable(target, true);
    w().PBZoom->setChecked(true);
    w().aBufferForLine->trigger();
    EXPECT_EQ(layer(target).Objects.size(), 3u);
}

// The zone commands read what is typed as the coordinate dialogs read
// numbers: "1e3" is a thousand, "1,5e1" fifteen; a text that is no number
// ("abc", a blank answer, a count of "2,5") is refused with the reason and
// the box asked again with it, so that nothing is built of a guessed number.
TEST_F(AnalysisCommands, ZoneParametersAreReadAsTypedNumbers)
{
    const int points = addLayer(QStringLiteral("points"),
                                shapes(1, {100, 100, 100, 100}, {pointContent(100, 100)}), 1);
    // Metres: lines from 0 to 100 would be degrees.
    const int lines = addLayer(QStringLiteral("lines"), twoLines(1000), 2);
    const int squares = addLayer(QStringLiteral("squares"), maptest::squares(1), 1);
    const int target = zones();
    pickTool();

    struct Box {
        const char *text;
        const char *refusal; // the reason shown, or none: taken
    };
    const struct {
        const char *what;
        int layer;
        QAction *action;
        std::vector<Box> boxes; // the last one taken, or cancelled when refused
        size_t zonePoints;      // 0: nothing built
        double zoneWidth, zoneHeight;
    } cases[] = {
        {"a ring of a thousand metres", squares, w().aBufferForPoly,
         {{"abc", "Поле \"Ширина\": \"abc\" не является числом"}, {"", "Поле \"Ширина\": \"\" не является числом"},
          {"1e3", nullptr}},
         5, 2010, 2010},
        {"a band of fifteen metres", lines, w().aBufferForLine, {{"1,5e1", nullptr}}, 5, 100, 30},
        {"a bad radius, then a bad count", points, w().aBufferForPoint,
         {{"10 м", "Поле \"Радиус, м\": \"10 м\" не является числом"}, {"10", nullptr},
          {"2,5", "Поле \"Точек, шт\": \"2,5\" - нужно целое число от 0 до 10000"}, {"8", nullptr}},
         9, 20, 20},
        {"a count beyond the largest", points, w().aBufferForPoint,
         {{"1", nullptr}, {"1e9", "Поле \"Точек, шт\": \"1e9\" - нужно целое число от 0 до 10000"}, {"", nullptr}},
         5, std::sqrt(2.0), std::sqrt(2.0)},
        {"a width refused, then cancelled", squares, w().aBufferForPoly,
         {{"1.5.2", "Поле \"Ширина\": \"1.5.2\" не является числом"}}, 0, 0, 0},
    };
    for (const auto &c : cases) {
        map().Selection().Entries.clear();
        select(c.layer, 0);
        const size_t before = layer(target).Objects.size();
        testsupport::ScriptedAnswers answers;
        QStringList refusals;
        for (const Box &b : c.boxes) {
            box(answers, QString::fromUtf8(b.text));
            if (b.refusal) {
                refusals << QString::fromUtf8(b.refusal);
                reply(answers, platform::mrOk);
            }
        }
        if (c.zonePoints == 0)
            box(answers, QString(), false);
        c.action->trigger();
        EXPECT_TRUE(answers.exhausted()) << c.what;
        ASSERT_EQ(answers.messages().size(), static_cast<size_t>(refusals.size())) << c.what;
        for (qsizetype i = 0; i < refusals.size(); ++i) {
            EXPECT_TRUE(answers.messages()[static_cast<size_t>(i)].text.startsWith(refusals[i]))
                << c.what << ": " << answers.messages()[static_cast<size_t>(i)].text.toStdString();
            EXPECT_EQ(answers.messages()[static_cast<size_t>(i)].type, platform::MsgType::Warning) << c.what;
        }
        if (c.zonePoints == 0) {
            EXPECT_EQ(layer(target).Objects.size(), before) << c.what;
            continue;
        }
        ASSERT_EQ(layer(target).Objects.size(), before + 1) << c.what;
        const TShpObject zone = read(target, static_cast<int>(before));
        ASSERT_EQ(zone.Parts.size(), 1u) << c.what;
        EXPECT_EQ(zone.Parts[0].Points.size(), c.zonePoints) << c.what;
        EXPECT_NEAR(zone.XMax - zone.XMin, c.zoneWidth, 1e-6) << c.what;
        EXPECT_NEAR(zone.YMax - zone.YMin, c.zoneHeight, 1e-6) << c.what;
    }
}

// A layer shown in degrees (a GPS layer on WGS 84, zone 7 metres shown
// through its projection on Krassovsky's) takes the typed width in metres,
// as the surveyor means it: every vertex of a parcel's zone stands the width
// off the lines of the two sides it offsets (a mitred corner is farther from
// the corner itself), each of a band's corners the width straight across
// from its end, and each of a point's polygon the radius from it, as PROJ's
// geod has them; "10" made zones ten degrees wide. The metre layers above
// keep their zones.
TEST_F(AnalysisCommands, ZonesOfADegreeLayerAreMetresWide)
{
    if (!testsupport::haveGeod() || !testsupport::haveCs2cs())
        GTEST_SKIP() << "geod and cs2cs are not installed (package proj-bin)";
    using LonLat = std::pair<double, double>;
    const std::vector<LonLat> &ring = gpsRing();
    const int parcels = addGpsParcel();
    const LonLat from{38.1250000, 55.1120000}, to{38.1262000, 55.1124000};
    const int tracks = addLayer(QStringLiteral("track"),
                                shapes(3, {from.first, from.second, to.first, to.second},
                                       {polyPoints(3, {{{from.first, from.second}, {to.first, to.second}}})}),
                                1);
    const int marks = addLayer(QStringLiteral("mark"),
                               shapes(1, {38.1239, 55.1106, 38.1239, 55.1106}, {pointContent(38.1239, 55.1106)}), 1);
    // Zone 7 metres shown in degrees through the layer's projection, on
    // Krassovsky's ellipsoid.
    const QString zone7 = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=39 +x_0=7500000 +k=1");
    const std::vector<LonLat> ring7 = {{40.5, 64.5}, {40.501, 64.5005}, {40.5015, 64.4995}, {40.5, 64.5}};
    const std::vector<LonLat> metres =
        testsupport::cs2cs((QStringLiteral("+proj=longlat +ellps=krass +to ") + zone7).split(u' '), ring7);
    ASSERT_EQ(metres.size(), ring7.size());
    std::vector<Pt> ring7Points;
    for (const auto &[x, y] : metres)
        ring7Points.push_back({x, y});
    const int parcels7 = addLayer(QStringLiteral("zone7"),
                                  shapes(5, {metres[0].first, metres[2].second, metres[2].first, metres[1].second},
                                         {polyPoints(5, {ring7Points})}),
                                  1);
    projectToZone7(parcels7);
    const int target = zones();
    pickTool();
    auto zoneOf = [&](int source, QAction *action, const QStringList &typed) {
        map().Selection().Entries.clear();
        select(source, 0);
        const size_t before = layer(target).Objects.size();
        testsupport::ScriptedAnswers answers;
        for (const QString &t : typed)
            box(answers, t);
        action->trigger();
        EXPECT_TRUE(answers.exhausted());
        EXPECT_EQ(layer(target).Objects.size(), before + 1);
        std::vector<LonLat> zone;
        if (layer(target).Objects.size() != before + 1)
            return zone;
        const TShpObject shape = read(target, static_cast<int>(before));
        EXPECT_EQ(shape.Parts.size(), 1u);
        for (const TShpPoint &p : shape.Parts.at(0).Points)
            zone.emplace_back(p.X, p.Y);
        return zone;
    };
    // geod's legs from a corner to each of the points, one run for all.
    auto legsFrom = [](const std::vector<std::pair<LonLat, std::vector<LonLat>>> &stars,
                       const QString &ellipsoid = QStringLiteral("WGS84")) {
        std::vector<LonLat> walk;
        for (const auto &[c, ends] : stars)
            for (const LonLat &e : ends) {
                walk.push_back(c);
                walk.push_back(e);
            }
        const std::vector<testsupport::GeodLeg> all = testsupport::geodLegs(ellipsoid, walk);
        std::vector<testsupport::GeodLeg> out;
        for (size_t i = 0; i < all.size(); i += 2)
            out.push_back(all[i]);
        return out;
    };
    constexpr double kPi = std::numbers::pi;
    auto across = [&](const testsupport::GeodLeg &toVertex, const testsupport::GeodLeg &alongSide) {
        return toVertex.Length * std::fabs(std::sin((toVertex.Azimuth - alongSide.Azimuth) * kPi / 180));
    };

    const struct {
        const char *what;
        int layer;
        const std::vector<LonLat> &ring; // as the map shows it
        const char *ellipsoid;
    } parcelCases[] = {{"a GPS parcel", parcels, ring, "WGS84"}, {"a zone 7 parcel", parcels7, ring7, "krass"}};
    for (const auto &c : parcelCases) {
        const std::vector<LonLat> zone = zoneOf(c.layer, w().aBufferForPoly, {QStringLiteral("10")});
        ASSERT_EQ(zone.size(), c.ring.size()) << c.what;
        EXPECT_EQ(zone.front(), zone.back()) << c.what;
        std::vector<std::pair<LonLat, std::vector<LonLat>>> stars;
        for (size_t j = 0; j + 1 < c.ring.size(); ++j)
            stars.push_back({c.ring[j], {zone[j], c.ring[j + 1], c.ring[j > 0 ? j - 1 : c.ring.size() - 2]}});
        const std::vector<testsupport::GeodLeg> legs = legsFrom(stars, QString::fromLatin1(c.ellipsoid));
        ASSERT_EQ(legs.size(), 3 * stars.size()) << c.what;
        for (size_t j = 0; j < stars.size(); ++j) {
            EXPECT_NEAR(across(legs[3 * j], legs[3 * j + 1]), 10, 0.003)
                << c.what << ", vertex " << j << ", next side";
            EXPECT_NEAR(across(legs[3 * j], legs[3 * j + 2]), 10, 0.003)
                << c.what << ", vertex " << j << ", side before";
            // Outside the parcel: no farther than the corner's mitre.
            EXPECT_GT(legs[3 * j].Length, 10) << c.what << ", vertex " << j;
            EXPECT_LT(legs[3 * j].Length, 30) << c.what << ", vertex " << j;
        }
        // Out of the clockwise ring, not into it: the zone holds the ring's
        // westmost corner.
        EXPECT_LT(zone[0].first, c.ring[0].first) << c.what;
    }
    {
        const std::vector<LonLat> band = zoneOf(tracks, w().aBufferForLine, {QStringLiteral("7,5")});
        ASSERT_EQ(band.size(), 5u);
        const std::vector<testsupport::GeodLeg> legs =
            legsFrom({{from, {band[0], band[3], to}}, {to, {band[1], band[2], from}}});
        ASSERT_EQ(legs.size(), 6u);
        for (size_t end = 0; end < 2; ++end)
            for (size_t k = 0; k < 2; ++k) {
                const testsupport::GeodLeg &corner = legs[3 * end + k], &track = legs[3 * end + 2];
                EXPECT_NEAR(corner.Length, 7.5, 0.003) << "end " << end << ", corner " << k;
                EXPECT_NEAR(std::fabs(std::remainder(corner.Azimuth - track.Azimuth, 360)), 90, 0.05)
                    << "end " << end << ", corner " << k;
            }
    }
    {
        const std::vector<LonLat> polygon =
            zoneOf(marks, w().aBufferForPoint, {QStringLiteral("25"), QStringLiteral("8")});
        ASSERT_EQ(polygon.size(), 9u);
        const std::vector<testsupport::GeodLeg> legs =
            legsFrom({{{38.1239, 55.1106}, std::vector<LonLat>(polygon.begin(), polygon.end() - 1)}});
        ASSERT_EQ(legs.size(), 8u);
        for (size_t k = 0; k < legs.size(); ++k) {
            EXPECT_NEAR(legs[k].Length, 25, 0.003) << "vertex " << k;
            // Clockwise, an eighth of the turn apart.
            if (k > 0) {
                EXPECT_NEAR(std::remainder(legs[k].Azimuth - legs[k - 1].Azimuth, 360), 45, 0.05) << "vertex " << k;
            }
        }
    }
}

// A zone wider than half the ellipsoid's circumference has no place on it
// (a GPS layer named on the sphere): it is refused with the reason, and the
// zones of the other objects selected are not committed without it.
TEST_F(AnalysisCommands, AZoneBeyondTheEllipsoidIsRefused)
{
    const int marks = addLayer(QStringLiteral("mark"),
                               shapes(1, {38.1, 55.1, 38.2, 55.1}, {pointContent(38.1, 55.1), pointContent(38.2, 55.1)}),
                               2);
    layer(marks).Ellipsoid = QStringLiteral("sphere");
    const int target = zones();
    pickTool();
    select(marks, 0);
    select(marks, 1);
    const size_t before = layer(target).Objects.size();
    testsupport::ScriptedAnswers answers;
    box(answers, QStringLiteral("3e7"));
    box(answers, QStringLiteral("4"));
    reply(answers, platform::mrOk);
    w().aBufferForPoint->trigger();
    EXPECT_TRUE(answers.exhausted());
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Буфферная зона такой ширины не строится на эллипсоиде слоя"));
    EXPECT_EQ(layer(target).Objects.size(), before);
}

namespace {

// The fields and rows of a table through the engine.
struct TableContent {
    QStringList fields;
    std::vector<QStringList> rows;
};

TableContent readTable(const QString &path)
{
    TableContent c;
    platform::db::Table t;
    t.setTableName(path);
    t.open();
    for (int i = 0; i < t.fieldCount(); ++i)
        c.fields << t.field(i).fieldName();
    for (t.first(); !t.eof(); t.next()) {
        QStringList row;
        for (int i = 0; i < t.fieldCount(); ++i)
            row << t.field(i).asString().trimmed();
        c.rows.push_back(row);
    }
    return c;
}

} // namespace

TEST_F(AnalysisCommands, SavingTheSelectionMakesALayerOfTheSelectedObjectsAndRows)
{
    const int parcels = addLayer(QStringLiteral("parcels"), maptest::squares(3), 3,
                                 namedTable({"north", "middle", "south"}));
    pickTool();
    select(parcels, 0);
    select(parcels, 2);
    const QString chosen = QDir(work_).filePath(QStringLiteral("saved.shp"));
    {
        testsupport::ScriptedAnswers answers;
        openFile(answers, chosen);
        reply(answers, platform::mrYes);
        w().aSaveSelected->trigger();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Открыть слой ") + chosen + QStringLiteral(" ?"));
        ASSERT_EQ(answers.fileRequests().size(), 1u);
        EXPECT_EQ(answers.fileRequests()[0].filter,
                  QStringLiteral("Все форматы (*.shp)|*.shp|Слой ArcView (*.shp)|*.shp"));
    }
    // The new layer is open, with the two squares.
    ASSERT_EQ(map().Store().Project().Layers.size(), 2u);
    EXPECT_EQ(w().ShownLayerIndex(), 1);
    EXPECT_EQ(layer(1).Objects.size(), 2u);
    EXPECT_EQ(read(1, 1).XMin, 1040);
    const TableContent table = readTable(QDir(work_).filePath(QStringLiteral("saved.dbf")));
    EXPECT_EQ(table.fields, (QStringList{QStringLiteral("ID"), QStringLiteral("NAME")}));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0], (QStringList{QStringLiteral("1"), QStringLiteral("north")}));
    EXPECT_EQ(table.rows[1], (QStringList{QStringLiteral("2"), QStringLiteral("south")}));

    // Where the geodata tools are installed, they read the same layer.
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty())
        GTEST_SKIP() << "ogrinfo is not installed (gdal-bin)";
    QProcess p;
    p.start(ogrinfo, {QStringLiteral("-al"), QStringLiteral("-q"), chosen});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(out.count(QStringLiteral("OGRFeature")), 2) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("NAME (String) = south"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("middle"))) << out.toStdString();
}

// The layer saved from a table in UTF-8 takes its ".cpg" along (over one
// another table left under the new name), so that its texts read as they
// were written; from a table without one, such a file goes.
TEST_F(AnalysisCommands, SavingTheSelectionOfAUtf8TableKeepsItsCodePage)
{
    writeFile(QDir(work_).filePath(QStringLiteral("parcels.CPG")), "UTF-8");
    const int parcels = addLayer(QStringLiteral("parcels"), maptest::squares(3), 3,
                                 namedTable({"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", "\xD0\x94\xD1\x83\xD0\xB1",
                                             "\xD2\x93\xD3\x99"})); // Ёлка, Дуб, ғә
    pickTool();
    select(parcels, 0);
    select(parcels, 2);
    const QString chosen = QDir(work_).filePath(QStringLiteral("saved.shp"));
    writeFile(QDir(work_).filePath(QStringLiteral("saved.cpg")), "CP866");
    {
        testsupport::ScriptedAnswers answers;
        openFile(answers, chosen);
        reply(answers, platform::mrNo);
        w().aSaveSelected->trigger();
        ASSERT_EQ(answers.messages().size(), 1u);
    }
    EXPECT_EQ(readFile(QDir(work_).filePath(QStringLiteral("saved.cpg"))), QByteArray("UTF-8"));
    const QByteArray saved = readFile(QDir(work_).filePath(QStringLiteral("saved.dbf")));
    ASSERT_EQ(saved.size(), 97 + 2 * 21 + 1);
    EXPECT_EQ(saved.mid(97 + 11, 10), QByteArray("\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0  "));
    EXPECT_EQ(saved.mid(118 + 11, 10), QByteArray("\xD2\x93\xD3\x99      "));
    const TableContent table = readTable(QDir(work_).filePath(QStringLiteral("saved.dbf")));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[1], (QStringList{QStringLiteral("2"), QStringLiteral("ғә")}));

    // The current layer's table without a ".cpg": the stale one goes.
    const int plain = addLayer(QStringLiteral("plain"), maptest::squares(1), 1, namedTable({"\xC4\xF3\xE1"})); // Дуб
    map().ClearSelection();
    select(plain, 0);
    writeFile(QDir(work_).filePath(QStringLiteral("again.CPG")), "UTF-8");
    {
        testsupport::ScriptedAnswers answers;
        openFile(answers, QDir(work_).filePath(QStringLiteral("again.shp")));
        reply(answers, platform::mrNo);
        w().aSaveSelected->trigger();
    }
    EXPECT_FALSE(QFile::exists(QDir(work_).filePath(QStringLiteral("again.CPG"))));
    const TableContent again = readTable(QDir(work_).filePath(QStringLiteral("again.dbf")));
    ASSERT_EQ(again.rows.size(), 1u);
    EXPECT_EQ(again.rows[0], (QStringList{QStringLiteral("1"), QStringLiteral("Дуб")}));

    // A table without a ".cpg" read as UTF-8 on its texts: the saved rows
    // read as UTF-8 too.
    const int guessed = addLayer(QStringLiteral("guessed"), maptest::squares(2), 2,
                                 namedTable({"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", "\xD0\x94\xD1\x83\xD0\xB1"}));
    map().ClearSelection();
    select(guessed, 1);
    {
        testsupport::ScriptedAnswers answers;
        openFile(answers, QDir(work_).filePath(QStringLiteral("fromGuessed.shp")));
        reply(answers, platform::mrNo);
        w().aSaveSelected->trigger();
    }
    const TableContent fromGuessed = readTable(QDir(work_).filePath(QStringLiteral("fromGuessed.dbf")));
    ASSERT_EQ(fromGuessed.rows.size(), 1u);
    EXPECT_EQ(fromGuessed.rows[0], (QStringList{QStringLiteral("1"), QStringLiteral("Дуб")}));
}

TEST_F(AnalysisCommands, SavingOverExistingFilesAnsweredNoWritesNothing)
{
    const int parcels = addLayer(QStringLiteral("parcels"), maptest::squares(2), 2);
    pickTool();
    select(parcels, 1);
    const QString existing = QDir(work_).filePath(QStringLiteral("old.shp"));
    writeFile(existing, QByteArray("keep"));
    {
        testsupport::ScriptedAnswers answers;
        openFile(answers, existing);
        reply(answers, platform::mrNo);
        w().aSaveSelected->trigger();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text,
                  QStringLiteral("Файл(ы) old.shp(shx,dbf) уже присутствуют в папке !\n"
                                 "Перезаписать существующие файлы ?"));
    }
    EXPECT_EQ(readFile(existing), QByteArray("keep"));
    EXPECT_FALSE(QFile::exists(QDir(work_).filePath(QStringLiteral("old.dbf"))));
    EXPECT_EQ(map().Store().Project().Layers.size(), 1u);

    // An open layer of the project is never written over.
    {
        testsupport::ScriptedAnswers answers;
        openFile(answers, QDir(work_).filePath(QStringLiteral("parcels.shp")));
        reply(answers, platform::mrOk);
        w().aSaveSelected->trigger();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.startsWith(QStringLiteral("Слой parcels")));
    }
    EXPECT_EQ(layer(parcels).Objects.size(), 2u);
    EXPECT_EQ(readTable(QDir(work_).filePath(QStringLiteral("parcels.dbf"))).rows.size(), 2u);

    // Without the pick tool nothing is asked.
    w().PBZoom->setChecked(true);
    w().aSaveSelected->trigger();
}

TEST_F(AnalysisCommands, SavingIntoAFolderWithADotKeepsTheFolder)
{
    const int parcels = addLayer(QStringLiteral("parcels"), maptest::squares(2), 2);
    pickTool();
    select(parcels, 0);
    const QString chosen = QDir(folder(QStringLiteral("out.v2"))).filePath(QStringLiteral("part.shp"));
    {
        testsupport::ScriptedAnswers answers;
        openFile(answers, chosen);
        reply(answers, platform::mrNo);
        w().aSaveSelected->trigger();
    }
    for (const char *ext : {"part.shp", "part.shx", "part.dbf"})
        EXPECT_TRUE(QFile::exists(QDir(dir_.file(QStringLiteral("out.v2"))).filePath(QString::fromLatin1(ext))))
            << ext;
    EXPECT_FALSE(QFile::exists(dir_.file(QStringLiteral("out.shp"))));
}

// In metres beyond the degrees' ranges: lines within them are measured in
// degrees on the ellipsoid.
TEST_F(AnalysisCommands, StatisticsOfALineShowItsLengthAndNoArea)
{
    const int lines = addLayer(QStringLiteral("lines"), twoLines(1000), 2);
    select(lines, 1);
    platform::ScopedService<platform::DecimalSeparator> comma(u',');
    testsupport::ScriptedAnswers answers;
    dialog(answers, [](QDialog &) { return int(platform::mrOk); });
    w().nSatisticClick();
    TMapStat *s = w().MapStatWindow();
    EXPECT_EQ(s->lbCount->text(), QStringLiteral("1"));
    EXPECT_EQ(s->lbLenght->text(), QStringLiteral("100,0000"));
    EXPECT_EQ(s->lbArea->text(), QStringLiteral("0,0000"));
    // X is the northing, Y the easting.
    EXPECT_EQ(s->lbMinX->text(), QStringLiteral("50,000"));
    EXPECT_EQ(s->lbMinY->text(), QStringLiteral("1000,000"));
    EXPECT_EQ(s->lbMaxY->text(), QStringLiteral("1100,000"));
}

TEST_F(AnalysisCommands, TransformationsRefuseLayersThatAreNoShapefiles)
{
    class Transformations : public dialogs::DialogSeams {
    public:
        bool ShowTransformation(dialogs::LayerTransformation kind, const QString &mode, MapControlCore &) override
        {
            kinds.push_back(kind);
            modes << mode;
            return true;
        }
        std::vector<dialogs::LayerTransformation> kinds;
        QStringList modes;
    } seams;
    QScopedValueRollback<dialogs::DialogSeams *> installed(services_.Dialogs, &seams);
    const int texts = addLayer(QStringLiteral("texts"), shapes(8, {0, 0, 10, 10}, {textRecord({}, {{0, 0}})}), 1);
    ASSERT_EQ(layer(texts).MapType, mtTextLayer);
    struct Case {
        void (TTolvane::*command)();
        const char *message;
    };
    const Case cases[] = {
        {&TTolvane::mShiftClick, "Для смещения координат на заданную величину выберите внешний слой ArcView(Shp) !"},
        {&TTolvane::mTransformXYClick,
         "Для выполнения преобразования прямоугольной системы координат выберите внешний слой ArcView(Shp) !"},
        {&TTolvane::mTransformKeyClick,
         "Для выполнения преобразования координат по ключу перевода выберите внешний слой ArcView(Shp) !"},
        {&TTolvane::mTransformSysClick,
         "Для трансформирования из одной системы координат в ругую выберите внешний слой ArcView(Shp) !"},
        {&TTolvane::mTransformProClick,
         "Для трансформирования из одной системы координат в ругую выберите внешний слой ArcView(Shp) !"},
    };
    for (const Case &c : cases) {
        testsupport::ScriptedAnswers answers;
        reply(answers, platform::mrOk);
        (w().*c.command)();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QString::fromUtf8(c.message));
    }
    EXPECT_TRUE(seams.kinds.empty());
    // A shapefile layer gets the dialog, with the mode word.
    layer(texts).MapType = mtShapeLayer;
    for (const Case &c : cases)
        (w().*c.command)();
    EXPECT_EQ(seams.kinds.size(), 5u);
    EXPECT_EQ(seams.modes.front(), QStringLiteral("shp"));
}

TEST_F(AnalysisCommands, GoingToAPointCentresOnTheTypedNorthingAndEasting)
{
    class Point : public dialogs::DialogSeams {
    public:
        bool AskPoint(QString &x, QString &y) override
        {
            shownX = x;
            shownY = y;
            x = QStringLiteral("5000,5");
            y = QString();
            return true;
        }
        QString shownX, shownY;
    } seams;
    QScopedValueRollback<dialogs::DialogSeams *> installed(services_.Dialogs, &seams);
    addLayer(QStringLiteral("lines"), twoLines(), 2);
    map().SetCentreX(1000);
    map().SetCentreY(2000);
    map().SetScale(TMapVyk::DenominatorToScale(500));
    w().nViewPointClick();
    EXPECT_EQ(seams.shownX, QStringLiteral("2000"));
    EXPECT_EQ(seams.shownY, QStringLiteral("1000"));
    // A blank easting keeps the centre's.
    EXPECT_EQ(map().View().CenterY, 5000.5);
    EXPECT_EQ(map().View().CenterX, 1000);
}

TEST_F(AnalysisCommands, MeasurementLabelsGoIntoAnEditableTextLayer)
{
    LabelAnswers seams;
    seams.mode = QStringLiteral("Расстояния");
    seams.sides = true;
    QScopedValueRollback<dialogs::DialogSeams *> installed(services_.Dialogs, &seams);
    // In metres beyond the degrees' ranges.
    const int lines = addLayer(QStringLiteral("lines"), twoLines(1000), 2);
    const int texts = addLayer(QStringLiteral("texts"), shapes(8, {0, 0, 10, 10}, {textRecord({}, {{0, 0}})}), 1);
    map().ResetPicture();
    select(lines, 0);
    pickTool();

    // Not into a layer of another kind.
    makeCurrent(lines);
    w().nAppendLabelClick();
    EXPECT_EQ(layer(texts).Objects.size(), 1u);
    EXPECT_EQ(layer(lines).Objects.size(), 2u);

    makeCurrent(texts);
    w().nAppendLabelClick();
    // The one segment of the line, labelled with its length to one decimal.
    ASSERT_EQ(layer(texts).Objects.size(), 2u);
    read(texts, 1);
    EXPECT_EQ(map().Store().Template().Kind, okText);
    EXPECT_EQ(map().Store().Template().Text.trimmed(), QStringLiteral("100,0").replace(u',', platform::decimalSeparator()));

    // An attribute field name goes to the host product: nothing is added.
    const size_t count = layer(texts).Objects.size();
    seams.mode = QStringLiteral("NAME");
    w().nAppendLabelClick();
    EXPECT_EQ(layer(texts).Objects.size(), count);

    // Decimals that are no whole number from 0 to 15 are refused, not read
    // as some other number.
    seams.mode = QStringLiteral("Расстояния");
    for (const char *round : {"1,5", "abc", "16"}) {
        seams.round = QString::fromUtf8(round);
        testsupport::ScriptedAnswers answers;
        reply(answers, platform::mrOk);
        w().nAppendLabelClick();
        ASSERT_EQ(answers.messages().size(), 1u) << round;
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Поле \"Округление\": \"") + seams.round +
                                                  QStringLiteral("\" - нужно целое число от 0 до 15"));
        EXPECT_EQ(layer(texts).Objects.size(), count) << round;
    }
}

// The statistics round a half of the last decimal shown up on the figure:
// 192.5 m² is 0.01925 ha (binary 0.019249999...), shown 0,0193.
TEST_F(AnalysisCommands, StatisticsRoundHalvesOfTheFigureShown)
{
    // A ring of 11 m by 17.5 m: 192.5 m².
    const int parcels = addLayer(
        QStringLiteral("parcels"),
        shapes(5, {1000, 1000, 1011, 1017.5},
               {polyPoints(5, {{{1000, 1000}, {1000, 1017.5}, {1011, 1017.5}, {1011, 1000}, {1000, 1000}}})}),
        1);
    select(parcels, 0);
    platform::ScopedService<platform::DecimalSeparator> comma(u',');
    testsupport::ScriptedAnswers answers;
    dialog(answers, [](QDialog &) { return int(platform::mrOk); });
    w().nSatisticClick();
    TMapStat *s = w().MapStatWindow();
    EXPECT_EQ(s->lbArea->text(), QStringLiteral("0,0193"));
    EXPECT_EQ(s->lbLenght->text(), QStringLiteral("57,0000"));
}

// A parcel in degrees (a GPS layer) is measured in metres on WGS 84 by the
// statistics ("Площадь, га:", "Периметр, м:") and the measurement labels
// ("Площадь, кв.м", "Периметр", "Расстояния"), as PROJ's geod and an
// equal-area projection (cs2cs) have it: they gave degrees and square degrees
// (a parcel of 0.37 ha "0,0000").
TEST_F(AnalysisCommands, ADegreeParcelIsMeasuredInMetres)
{
    if (!testsupport::haveGeod() || !testsupport::haveCs2cs())
        GTEST_SKIP() << "geod and cs2cs are not installed (package proj-bin)";
    const std::vector<std::pair<double, double>> &ring = gpsRing();
    const int parcels = addGpsParcel();
    const std::vector<testsupport::GeodLeg> legs = testsupport::geodLegs(QStringLiteral("WGS84"), ring);
    ASSERT_EQ(legs.size(), 4u);
    double perimeter = 0;
    for (const testsupport::GeodLeg &leg : legs)
        perimeter += leg.Length;
    const double area = std::fabs(testsupport::equalAreaRingArea(QStringLiteral("WGS84"), ring));
    platform::ScopedService<platform::DecimalSeparator> comma(u',');
    auto text = [](double value, int decimals) { return QString::number(value, 'f', decimals).replace(u'.', u','); };

    select(parcels, 0);
    {
        testsupport::ScriptedAnswers answers;
        dialog(answers, [](QDialog &) { return int(platform::mrOk); });
        w().nSatisticClick();
        TMapStat *s = w().MapStatWindow();
        EXPECT_EQ(s->lbArea->text(), text(area / 10000, 4));
        EXPECT_EQ(s->lbLenght->text(), text(perimeter, 4));
        // The box stays in degrees, to the millimetre (three decimals were
        // a hundred metres).
        EXPECT_EQ(s->lbMinX->text(), QStringLiteral("55,11060000"));
        EXPECT_EQ(s->lbMaxY->text(), QStringLiteral("38,12460000"));
    }

    LabelAnswers seams;
    seams.round = QStringLiteral("2");
    QScopedValueRollback<dialogs::DialogSeams *> installed(services_.Dialogs, &seams);
    const int texts = addLayer(QStringLiteral("texts"), shapes(8, {0, 0, 10, 10}, {textRecord({}, {{0, 0}})}), 1);
    map().ResetPicture();
    pickTool();
    makeCurrent(texts);
    const struct {
        const char *mode;
        std::vector<double> values;
    } cases[] = {
        {"Площадь, кв.м", {area}},
        {"Периметр", {perimeter}},
        {"Расстояния", {legs[0].Length, legs[1].Length, legs[2].Length, legs[3].Length}},
    };
    for (const auto &c : cases) {
        const size_t before = layer(texts).Objects.size();
        // A label committed is what is selected after it.
        map().Selection().Entries.clear();
        select(parcels, 0);
        seams.mode = QString::fromUtf8(c.mode);
        w().nAppendLabelClick();
        ASSERT_EQ(layer(texts).Objects.size(), before + c.values.size()) << c.mode;
        for (size_t i = 0; i < c.values.size(); ++i) {
            read(texts, static_cast<int>(before + i));
            EXPECT_EQ(map().Store().Template().Text.trimmed(), text(c.values[i], 2)) << c.mode << " " << i;
        }
    }
}

// "Номера точек" on the demo's 2 x 2 block of parcels 1, 2, 5 and 6 of
// quarter 001: 9 corners, the middle one in all four parcels, each numbered
// once, 1 to 9 in stored order, the number beside its own corner.
TEST_F(AnalysisCommands, PointNumbersOfTheDemosBlockOfFourParcels)
{
    class Labels : public dialogs::DialogSeams {
    public:
        bool AskNewLabel(dialogs::MapWindowHost &, dialogs::NewLabelAnswer &a) override
        {
            a.EditFontName = QStringLiteral("Arial");
            a.EditFontSize = QStringLiteral("10");
            a.EditFontScale = QStringLiteral("500");
            a.EditFontRotate = QStringLiteral("0");
            a.cbFieldName = QStringLiteral("Номера точек");
            a.cbRound = QStringLiteral("0");
            return true;
        }
    } seams;
    QScopedValueRollback<dialogs::DialogSeams *> installed(services_.Dialogs, &seams);
    const QString project = testsupport::copyDemoProject(folder(QStringLiteral("demo")));
    {
        testsupport::ScriptedAnswers answers;
        openFile(answers, project);
        w().nFileOpen->trigger();
    }
    int parcels = -1, texts = -1;
    for (size_t i = 0; i < map().Store().Project().Layers.size(); ++i) {
        const QString name = layer(static_cast<int>(i)).FileName.toLower();
        if (name == u"parcels.shp")
            parcels = static_cast<int>(i);
        if (name == u"texts.shp")
            texts = static_cast<int>(i);
    }
    ASSERT_GE(parcels, 0);
    ASSERT_GE(texts, 0);
    const size_t before = layer(texts).Objects.size();
    map().ClearSelection();
    for (const int id : {1, 2, 5, 6})
        select(parcels, id - 1);
    makeCurrent(texts);
    setEditable(texts, true);
    pickTool();
    w().nAppendLabelClick();

    const std::vector<std::pair<double, double>> corners = {
        {1299800, 5399880},     {1299800, 5399924},     {1299830.6, 5399924.5}, {1299829.8, 5399880},
        {1299857, 5399927.4},   {1299861.9, 5399880},   {1299800, 5399970},     {1299831.7, 5399970},
        {1299859.2, 5399970}};
    ASSERT_EQ(layer(texts).Objects.size(), before + corners.size());
    for (size_t k = 0; k < corners.size(); ++k) {
        const TShpObject label = read(texts, static_cast<int>(before + k));
        EXPECT_EQ(map().Store().Template().Text.trimmed(), QString::number(k + 1));
        ASSERT_FALSE(label.Parts.empty());
        ASSERT_FALSE(label.Parts[0].Points.empty());
        const TShpPoint at = label.Parts[0].Points[0];
        // Nearest to its own corner, of the nine.
        size_t nearest = 0;
        for (size_t c = 1; c < corners.size(); ++c)
            if (std::hypot(at.X - corners[c].first, at.Y - corners[c].second) <
                std::hypot(at.X - corners[nearest].first, at.Y - corners[nearest].second))
                nearest = c;
        EXPECT_EQ(nearest, k) << "number " << k + 1 << " at " << at.X << ", " << at.Y;
    }
}

TEST_F(AnalysisCommands, ParcelNumberingAsksTheStartNumberOnce)
{
    addLayer(QStringLiteral("lines"), twoLines(), 2);
    select(0, 0);
    {
        testsupport::ScriptedAnswers answers;
        box(answers, QStringLiteral("17"));
        w().nVYKNumberClick();
    }
    EXPECT_EQ(map().Settings().NextParcelNumber, 17);
    // Only parcels are numbered: the number stays.
    w().nVYKNumberClick();
    layer(0).MapType = 2;
    w().nVYKNumberClick();
    EXPECT_EQ(map().Settings().NextParcelNumber, 18);
    // "Параметр автонумерации" sets it without numbering; a cancel keeps it.
    {
        testsupport::ScriptedAnswers answers;
        box(answers, QStringLiteral("5"));
        box(answers, QStringLiteral("9"), false);
        w().nAutoNumClick();
        w().nAutoNumClick();
    }
    EXPECT_EQ(map().Settings().NextParcelNumber, 5);
}

// ---------------------------------------------------------------------------
// Automatic label placement

TEST(AutoLabelQuarters, DirectionsFallInQuartersOneToFour)
{
    using app::autolabel::directionQuarter;
    struct Case {
        double degrees;
        int quarter;
    };
    const Case cases[] = {{0, 1},     {44, 1},    {45, 1},    {46, 2},   {135, 2},  {136, 3},
                          {225, 3},   {226, 4},   {314, 4},   {359, 1},  {315, 4},
                          {314.9999, 4}, {315.0001, 1}, {775, 2},  {-725, 1},
                          // Beyond any turn, or no number: the turned 0, without looping.
                          {1e300, 4}, {std::numeric_limits<double>::infinity(), 4},
                          {-std::numeric_limits<double>::infinity(), 4}, {std::nan(""), 4}};
    for (const Case &c : cases)
        EXPECT_EQ(directionQuarter(c.degrees), c.quarter) << c.degrees;
}

TEST(AutoLabelQuarters, TheMoveGoesAwayFromTheFlaggedQuarters)
{
    using app::autolabel::moveDirection;
    struct Case {
        std::array<bool, 4> q;
        int previous, h;
    };
    const Case cases[] = {
        {{false, false, false, false}, 0, 0}, {{false, true, false, false}, 0, 1},
        {{true, true, false, false}, 0, 4},   {{false, false, false, true}, 1, 3},
        {{false, false, true, true}, 0, 2},   {{false, true, true, false}, 0, 4},
        {{true, false, false, false}, 4, 2},  {{true, false, false, false}, 0, 4},
        {{false, false, true, false}, 0, 4},  {{false, true, false, true}, 1, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(moveDirection(c.q, c.previous), c.h);
    const app::autolabel::LabelBox box{0, 0, 0, 10, 20, 50, 45};
    EXPECT_EQ(app::autolabel::moveOffset(box, 1), QPoint(20, 0));
    EXPECT_EQ(app::autolabel::moveOffset(box, 2), QPoint(0, -12));
    EXPECT_EQ(app::autolabel::moveOffset(box, 3), QPoint(-20, 0));
    EXPECT_EQ(app::autolabel::moveOffset(box, 4), QPoint(0, 12));
}

namespace {

// A ".Lbl" record: object number at 50, layer 54, object 58, label
// definition 62, the box in pixels at 110, 118, 126, 134.
QByteArray lblRecordOfBox(std::int32_t number, std::int32_t layerIndex, std::int32_t object, double left, double top,
                          double right, double bottom)
{
    QByteArray b(200, '\0');
    b.replace(0, 4, "Name");
    putLE32(b, 50, number);
    putLE32(b, 54, layerIndex);
    putLE32(b, 58, object);
    putLE32(b, 62, 0);
    putLE32(b, 66, 10);
    putLEDouble(b, 110, left);
    putLEDouble(b, 118, top);
    putLEDouble(b, 126, right);
    putLEDouble(b, 134, bottom);
    b.replace(150, 5, "Arial");
    return b;
}

} // namespace

TEST(AutoLabelQuarters, CollisionsAreSeenFromTheLabelsCorner)
{
    using namespace app::autolabel;
    // The label and neighbours whose diagonals reach into it: one straight
    // along the first axis, one at 315 degrees (exactly the turned 0), one
    // of the label's own object number, and one far away.
    const QByteArray bytes = lblRecordOfBox(7, 0, 0, 0, 0, 40, 20) + lblRecordOfBox(8, 0, 1, 30, 10, 60, 20) +
                             lblRecordOfBox(9, 0, 2, 30, 15, 50, 10) + lblRecordOfBox(7, 0, 3, 10, 10, 90, 90) +
                             lblRecordOfBox(10, 0, 4, 500, 500, 600, 600) + QByteArray(50, '\0');
    const std::vector<LabelBox> records = decodeLabelRecords(bytes);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[1].ObjectNumber, 8);
    EXPECT_EQ(records[1].Object, 1);
    EXPECT_EQ(records[1].X2, 60);
    const std::array<bool, 4> q = collisionQuarters(records[0], records);
    EXPECT_EQ(q, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(moveDirection(q, 0), 2);
}

TEST(AutoLabelQuarters, ANeighbourWhoseCornerIsNoNumberGivesNoDirection)
{
    using namespace app::autolabel;
    // Its first corner lies in the label, its second reads as NaN.
    const double nan = std::nan("");
    const std::vector<LabelBox> records =
        decodeLabelRecords(lblRecordOfBox(7, 0, 0, 0, 0, 40, 20) + lblRecordOfBox(8, 0, 1, 10, 10, nan, nan));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(collisionQuarters(records[0], records), (std::array<bool, 4>{}));
}

TEST_F(AnalysisCommands, AutomaticPlacementShiftsTheOverlappingLabelOfAParcel)
{
    const int parcels = addLayer(QStringLiteral("parcels"), maptest::squares(2), 2);
    layer(parcels).MapType = 2;
    TMapLabel label;
    label.FieldName = QStringLiteral("Name");
    layer(parcels).Labels.push_back(label);
    map().SetClientSize(400, 300);
    map().ResetPicture();
    writeFile(QDir(work_).filePath(QStringLiteral("parcels.Lbl")),
              lblRecordOfBox(7, parcels, 0, 0, 0, 40, 20) + lblRecordOfBox(8, parcels, 1, 30, 10, 60, 30));
    select(parcels, 0);
    // No answer but Yes moves anything.
    {
        testsupport::ScriptedAnswers answers;
        reply(answers, platform::mrNo);
        w().nVYKAutoLabelClick();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text,
                  QStringLiteral("Выполнить автоматическую расстановку обозначений для выбранных объектов ?"));
    }
    EXPECT_FALSE(QFile::exists(QDir(work_).filePath(QStringLiteral("parcels.Shl"))));
    {
        testsupport::ScriptedAnswers answers;
        reply(answers, platform::mrYes);
        w().nVYKAutoLabelClick();
    }
    // The neighbour lies in quarter 1: the label moves by half its height
    // (direction 4), 10 pixels, recorded in map units; the copy is gone.
    const QByteArray shl = readFile(QDir(work_).filePath(QStringLiteral("parcels.Shl")));
    ASSERT_EQ(shl.size(), 100 + 96);
    const auto le32 = [&](int at) { return qFromLittleEndian<std::int32_t>(shl.constData() + at); };
    const auto leDouble = [&](int at) {
        double v;
        const std::uint64_t bits = qFromLittleEndian<std::uint64_t>(shl.constData() + at);
        std::memcpy(&v, &bits, 8);
        return v;
    };
    EXPECT_EQ(le32(100), 7);
    EXPECT_DOUBLE_EQ(leDouble(100 + 48), 0);
    EXPECT_NEAR(leDouble(100 + 56), 10 * map().View().UnitsPerPixelY / map().View().Scale, 1e-9);
    EXPECT_EQ(shl[100 + 89], 1);
    EXPECT_FALSE(QFile::exists(QDir(work_).filePath(QStringLiteral("parcels.Lbt"))));
}
