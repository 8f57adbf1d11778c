// Every command of Слой that changes a layer's points, through the window's
// own menu items and dialogs and a catalogue as the projection editor writes
// it, over a layer of metres, a layer of degrees, a layer of both and a layer
// of degrees shown in metres through its projection, whole and selected: each
// result against cs2cs (or the shift computed by hand through cs2cs), each
// refusal or question naming the layer or the object.
//
// The places are those of a cadastral engineer's day: a parcel in Kazan in
// МСК-16 metres, one typed in GPS degrees beside it, and a parcel near
// Murmansk stored in degrees and shown through Gauss-Krüger zone 6.

#include "CommandFixtures.h"

#include "dialogs/FCalcProj.h"
#include "dialogs/FCalcProjection.h"
#include "dialogs/FCalcShift.h"
#include "dialogs/FNewGeo.h"
#include "dialogs/FNewMapPoint.h"
#include "dialogs/FTransformXY.h"
#include "geodesy/PointTransform.h"
#include "geodesy/ProjectCatalogue.h"
#include "platform/Environment.h"
#include "platform/NumberFormat.h"
#include "support/Cs2cs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>

using namespace cmdtest;

namespace {

using Points = std::vector<std::pair<double, double>>;

const QString towgs84 = QStringLiteral("+towgs84=23.57,-140.95,-79.8,0,-0.35,-0.79,-0.22");
// The definitions as cs2cs takes them: the catalogue's records below, UTM
// by its zone, and the catalogue's WGS 84 as the datum.
const QString msk16 = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=49d02E ") + towgs84 +
                      QStringLiteral(" +lat_0=0d0N +k=1 +x_0=1300000 +y_0=-5709414.7");
const QString msk16Pure = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=49d02E +lat_0=0d0N +k=1 +x_0=1300000 "
                                         "+y_0=-5709414.7");
const QString utm39 = QStringLiteral("+proj=utm +zone=39 +ellps=WGS84 +towgs84=0,0,0");
const QString gk6 = QStringLiteral("+proj=tmerc +ellps=krass +lon_0=33d00E +lat_0=0d0N +k=1 +x_0=6500000");
const QString krassDegrees = QStringLiteral("+proj=longlat +ellps=krass");

// The Kazan parcel in МСК-16 metres (x the easting), the parcel typed in
// GPS degrees beside it, and the Murmansk parcel in degrees.
const Points kazanMetres = {{1304582.86, 476579.16}, {1304610.31, 476612.47}, {1304655.08, 476590.02},
                            {1304640.12, 476547.73}, {1304601.44, 476552.9},  {1304582.86, 476579.16}};
const Points kazanDegrees = {{49.1071, 55.7969}, {49.1079, 55.7971}, {49.1081, 55.7966},
                             {49.1072, 55.7964}, {49.1071, 55.7969}};
const Points murmansk = {{33.0812345, 68.9701234}, {33.0832101, 68.9705678}, {33.0838765, 68.9698765},
                         {33.0818888, 68.9694321}, {33.0812345, 68.9701234}};

Points cs2cs(const QString &from, const QString &to, const Points &points)
{
    return testsupport::cs2cs((from + QStringLiteral(" +to ") + to).split(u' ', Qt::SkipEmptyParts), points,
                              QStringLiteral("%.12f"));
}

Points moved(Points points, double dx, double dy)
{
    for (auto &[x, y] : points) {
        x += dx;
        y += dy;
    }
    return points;
}

// OnTheFly: the Murmansk parcel in degrees shown through ГК 6; MetresOnTheFly:
// the Kazan parcel in МСК-16 metres shown through МСК-16 as degrees;
// Utm39OnTheFly: that parcel in UTM 39 metres, shown through МСК-16.
enum class LayerKind { Metres, Degrees, Mixed, OnTheFly, MetresOnTheFly, Utm39OnTheFly };

const char *kindName(LayerKind k)
{
    switch (k) {
    case LayerKind::Metres: return "metres";
    case LayerKind::Degrees: return "gps";
    case LayerKind::Mixed: return "mixed";
    case LayerKind::OnTheFly: return "fly";
    case LayerKind::MetresOnTheFly: return "mfly";
    case LayerKind::Utm39OnTheFly: return "utmfly";
    }
    return "";
}

// One command over one layer: what is selected (none: the whole layer), the
// answers to the questions it asks (after the confirmation), what it says,
// and each object's stored points after it (none: as they were).
struct Case {
    LayerKind layer;
    std::vector<int> selected;
    std::vector<int> answers;
    QStringList said;
    std::vector<std::optional<Points>> expected;
    double tolerance = 1e-4;
};

class TransformCommands : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The catalogue as the projection editor writes it: МСК-16 with its
        // key after the meridian in "Долгота", UTM named by its meridian, a
        // Gauss-Krüger zone.
        geodesy::TProjectCatalogue c;
        c.Projects = {
            {1, QStringLiteral("МСК-16 зона 1"), "tmerc", "krass", QStringLiteral("49d02E ") + towgs84, "0d0N", 1,
             1300000, -5709414.7, true},
            {2, QStringLiteral("UTM 39 WGS84"), "utm", "WGS84", "51d00E", "0d0N", 1, 0, 0, true},
            {3, QStringLiteral("ГК зона 6"), "tmerc", "krass", "33d00E", "0d0N", 1, 6500000, 0, true},
            {4, QStringLiteral("UTM 36 WGS84"), "utm", "WGS84", "33d00E", "0d0N", 1, 0, 0, true},
        };
        c.Systems = {{QStringLiteral("МСК-16 -> UTM 39"), 1, 2, true},
                     {QStringLiteral("ГК 6 -> UTM 36"), 3, 4, true},
                     {QStringLiteral("UTM 39 -> МСК-16"), 2, 1, true}};
        writeFile(geodesy::catalogueFileName(map().Store().ProgramDir()), geodesy::encodeCatalogue(c));
    }

    // The layer of that kind, current and editable, named with the case's
    // number.
    int makeLayer(LayerKind kind, int number)
    {
        auto polygon = [](const Points &ring) {
            std::vector<Pt> pts;
            for (const auto &[x, y] : ring)
                pts.push_back({x, y});
            return polyPoints(5, {pts});
        };
        auto box = [](const Points &ring) {
            Box b{ring[0].first, ring[0].second, ring[0].first, ring[0].second};
            for (const auto &[x, y] : ring)
                b = {std::min(b.xMin, x), std::min(b.yMin, y), std::max(b.xMax, x), std::max(b.yMax, y)};
            return b;
        };
        const QString name = QString::fromLatin1(kindName(kind)) + QString::number(number);
        std::vector<Points> rings;
        switch (kind) {
        case LayerKind::Metres: rings = {kazanMetres}; break;
        case LayerKind::Degrees: rings = {kazanDegrees}; break;
        case LayerKind::Mixed: rings = {kazanMetres, kazanDegrees}; break;
        case LayerKind::OnTheFly: rings = {murmansk}; break;
        case LayerKind::MetresOnTheFly: rings = {kazanMetres}; break;
        case LayerKind::Utm39OnTheFly: rings = {cs2cs(msk16, utm39, kazanMetres)}; break;
        }
        std::vector<QByteArray> contents;
        Box all = box(rings[0]);
        for (const Points &r : rings) {
            contents.push_back(polygon(r));
            const Box b = box(r);
            all = {std::min(all.xMin, b.xMin), std::min(all.yMin, b.yMin), std::max(all.xMax, b.xMax),
                   std::max(all.yMax, b.yMax)};
        }
        const int l = addLayer(name, shapes(5, all, contents), static_cast<int>(contents.size()));
        if (kind == LayerKind::OnTheFly) {
            TMapLayer &L = layer(l);
            L.Transform = true;
            L.Projection = QStringLiteral("tmerc");
            L.Ellipsoid = QStringLiteral("krass");
            L.Longitude = QStringLiteral("33d00E");
            L.Proj_K = 1;
            L.Proj_X = 6500000;
            map().Store().RecalcLayer(l);
        }
        if (kind == LayerKind::MetresOnTheFly || kind == LayerKind::Utm39OnTheFly) {
            // As the layer's parameters take the catalogue's МСК-16 record.
            TMapLayer &L = layer(l);
            L.Transform = true;
            L.Projection = QStringLiteral("tmerc");
            L.Ellipsoid = QStringLiteral("krass");
            L.Longitude = QStringLiteral("49d02E ") + towgs84;
            L.Latitude = QStringLiteral("0d0N");
            L.Proj_K = 1;
            L.Proj_X = 1300000;
            L.Proj_Y = -5709414.7;
            map().Store().RecalcLayer(l);
        }
        return l;
    }
    // The points of an object as its layer stores them.
    Points stored(int l, int index)
    {
        TShpObject s;
        map().ReadObjectInLayerUnits(l, index, s);
        Points out;
        for (const TShpParts &part : s.Parts)
            for (const TShpPoint &p : part.Points)
                out.emplace_back(p.X, p.Y);
        return out;
    }
    // Runs the command (its menu item, then `fill` in its dialog) over each
    // case on a layer of its own and checks what the case says. The layers
    // of one test are numbered on across its runs: the same files are never
    // opened twice in one project.
    int casesRun = 0;
    void runCases(QAction *item, const std::function<void()> &fill, const std::vector<Case> &cases)
    {
        for (size_t n = 0; n < cases.size(); ++n) {
            const Case &c = cases[n];
            SCOPED_TRACE(std::string(kindName(c.layer)) + " " + std::to_string(n) +
                         (c.selected.empty() ? ", the whole layer" : ", selected"));
            const int l = makeLayer(c.layer, casesRun++);
            const QString name = layer(l).Name;
            std::vector<Points> before;
            for (size_t k = 0; k < layer(l).Objects.size(); ++k)
                before.push_back(stored(l, static_cast<int>(k)));
            map().Selection().Entries.clear();
            for (int s : c.selected)
                select(l, s);
            testsupport::ScriptedAnswers answers;
            dialog(answers, [&](QDialog &d) {
                fill();
                return d.result();
            });
            reply(answers, platform::mrOk); // "Вы уверены ...?"
            for (int a : c.answers)
                reply(answers, a);
            for (qsizetype k = 0; k < c.said.size(); ++k)
                reply(answers, platform::mrOk);
            item->trigger();
            EXPECT_TRUE(answers.exhausted());
            QStringList said;
            // The confirmation and the questions come first.
            for (size_t k = 1 + c.answers.size(); k < answers.messages().size(); ++k)
                said << answers.messages()[k].text;
            QStringList expectedSaid = c.said;
            expectedSaid.replaceInStrings(QStringLiteral("%layer"), name);
            EXPECT_EQ(said, expectedSaid);
            for (size_t k = 0; k < before.size(); ++k) {
                const Points got = stored(l, static_cast<int>(k));
                const Points &want = c.expected.size() > k && c.expected[k] ? *c.expected[k] : before[k];
                ASSERT_EQ(got.size(), want.size()) << "object " << k + 1;
                for (size_t i = 0; i < want.size(); ++i) {
                    EXPECT_NEAR(got[i].first, want[i].first, c.tolerance) << "object " << k + 1 << ", point " << i;
                    EXPECT_NEAR(got[i].second, want[i].second, c.tolerance) << "object " << k + 1 << ", point " << i;
                }
            }
            map().Selection().Entries.clear();
        }
    }
    // The questions the command asked, after the confirmation.
    static void chooseIn(QComboBox *list, const QString &text)
    {
        list->setCurrentIndex(list->findText(text));
        ASSERT_GE(list->currentIndex(), 0) << text.toStdString();
    }
};

const QString mixedRefusal = QStringLiteral("Объект 2 слоя \"%layer\" в градусах (долгота и широта), а другие "
                                            "преобразуемые объекты слоя - в метрах. Координаты не преобразованы: "
                                            "преобразуйте их по отдельности.");

// A layer shown through its projection, taken into another system or units:
// it would be shown far from its place (the Murmansk layer at "M 1:1").
QString shownRefusal(const QString &what, bool selected)
{
    QString text = QStringLiteral("Координаты слоя \"%layer\" ") + what +
                   QStringLiteral("\nКоординаты не преобразованы: уберите проекцию слоя в его параметрах (Слой → "
                                  "Параметры слоя)");
    if (selected)
        text.replace(QStringLiteral("Координаты слоя"), QStringLiteral("Координаты выделенных объектов слоя"));
    return text;
}
const QString metresShownElsewhere = QStringLiteral(
    "в метрах показаны на карте через проекцию слоя: переведённые в другую систему, они показывались бы через "
    "прежнюю проекцию не на своём месте.");
const QString intoTheSystem = QStringLiteral(", преобразуйте слой и задайте ему проекцию системы, в которую он "
                                             "преобразован.");

} // namespace

// Преобразование системы: metres as cs2cs has them; degrees never as metres:
// asked about, naming the layer or its selected objects, and then taken as
// the longitude and latitude of the source's system (МСК-16's Krassovsky
// datum with its key), as cs2cs takes them; degrees among metres refused
// naming the object; a layer that stores degrees and is shown through ГК 6
// refused saying so (it became a millimetre polygon 1,100 km west of the
// zone, and the Murmansk layer a point at -5997258 / 68.94).
//   cs2cs <МСК-16> +to <UTM 39>; cs2cs +proj=longlat +ellps=krass <key> +to <UTM 39>
TEST_F(TransformCommands, SystemTransformationTakesEachObjectByWhatItIs)
{
    if (!testsupport::haveCs2cs())
        GTEST_SKIP() << "cs2cs is not installed (package proj-bin)";
    const Points metres = cs2cs(msk16, utm39, kazanMetres);
    const Points degrees = cs2cs(krassDegrees + u' ' + towgs84, utm39, kazanDegrees);
    // The README's figures of the first vertex.
    ASSERT_NEAR(metres[0].first, 381171.8792, 1e-4);
    ASSERT_NEAR(metres[0].second, 6185074.6273, 1e-4);
    const QString onTheFly = QStringLiteral("Координаты слоя \"%layer\" хранятся в градусах (долгота и широта), а в "
                                            "метрах проекции слой только показан на карте; преобразование системы "
                                            "переводит метры. Координаты не преобразованы: чтобы показать слой в "
                                            "другой системе, задайте её проекцией слоя в его параметрах.");
    const QString onTheFlySelected = QString(onTheFly).replace(QStringLiteral("Координаты слоя"),
                                                               QStringLiteral("Координаты выделенных объектов слоя"));
    const std::vector<Case> kazan = {
        {LayerKind::Metres, {}, {}, {}, {metres}},
        {LayerKind::Metres, {0}, {}, {}, {metres}},
        {LayerKind::Degrees, {}, {platform::mrYes}, {}, {degrees}},
        {LayerKind::Degrees, {0}, {platform::mrYes}, {}, {degrees}},
        {LayerKind::Degrees, {}, {platform::mrNo}, {}, {}},
        {LayerKind::Mixed, {}, {}, {mixedRefusal}, {}},
        {LayerKind::Mixed, {0, 1}, {}, {mixedRefusal}, {}},
        {LayerKind::Mixed, {0}, {}, {}, {metres}},
        {LayerKind::Mixed, {1}, {platform::mrYes}, {}, {std::nullopt, degrees}},
    };
    TCalcProj *d = CalcProj();
    runCases(w().mTransformSys, [&] {
        chooseIn(d->cbSystems, QStringLiteral("МСК-16 -> UTM 39"));
        d->bTransform->click();
    }, kazan);
    runCases(w().mTransformSys, [&] {
        chooseIn(d->cbSystems, QStringLiteral("ГК 6 -> UTM 36"));
        d->bTransform->click();
    }, {{LayerKind::OnTheFly, {}, {}, {onTheFly}, {}}, {LayerKind::OnTheFly, {0}, {}, {onTheFlySelected}, {}}});
    // Metres shown through the layer's МСК-16 as degrees: converted to UTM 39
    // they were shown through МСК-16 all the same, in Canada.
    runCases(w().mTransformSys, [&] {
        chooseIn(d->cbSystems, QStringLiteral("МСК-16 -> UTM 39"));
        d->bTransform->click();
    }, {{LayerKind::MetresOnTheFly, {}, {}, {shownRefusal(metresShownElsewhere, false) + intoTheSystem}, {}},
        {LayerKind::MetresOnTheFly, {0}, {}, {shownRefusal(metresShownElsewhere, true) + intoTheSystem}, {}}});
    // Metres converted into the system the layer is shown through.
    const Points utm = cs2cs(msk16, utm39, kazanMetres);
    runCases(w().mTransformSys, [&] {
        chooseIn(d->cbSystems, QStringLiteral("UTM 39 -> МСК-16"));
        d->bTransform->click();
    }, {{LayerKind::Utm39OnTheFly, {}, {}, {}, {cs2cs(utm39, msk16, utm)}},
        {LayerKind::Utm39OnTheFly, {0}, {}, {}, {cs2cs(utm39, msk16, utm)}}});
    // ... and shown where МСК-16 places them, in Kazan.
    const int last = static_cast<int>(map().Store().Project().Layers.size()) - 1;
    TShpObject shown;
    map().ReadObject(last, 0, shown);
    ASSERT_EQ(shown.Parts.size(), 1u);
    const Points place = cs2cs(msk16Pure, krassDegrees, stored(last, 0));
    ASSERT_EQ(shown.Parts[0].Points.size(), place.size());
    for (size_t i = 0; i < place.size(); ++i) {
        EXPECT_NEAR(shown.Parts[0].Points[i].X, place[i].first, 1e-9) << i;
        EXPECT_NEAR(shown.Parts[0].Points[i].Y, place[i].second, 1e-9) << i;
    }
}

// The questions of Преобразование системы name the layer, the objects'
// extent, the transformation and the system whose degrees they are taken for.
TEST_F(TransformCommands, SystemTransformationAsksNamingTheLayerAndTheSystem)
{
    const int whole = makeLayer(LayerKind::Degrees, 0);
    TCalcProj *d = CalcProj();
    testsupport::ScriptedAnswers answers;
    dialog(answers, [&](QDialog &shown) {
        chooseIn(d->cbSystems, QStringLiteral("МСК-16 -> UTM 39"));
        d->bTransform->click();
        return shown.result();
    });
    reply(answers, platform::mrOk);
    reply(answers, platform::mrNo);
    platform::ScopedService<platform::DecimalSeparator> comma(u',');
    w().mTransformSys->trigger();
    ASSERT_EQ(answers.messages().size(), 2u);
    EXPECT_EQ(answers.messages()[1].text,
              QStringLiteral("Координаты слоя \"gps0.shp\" (X от 55,7964 до 55,7971, Y от 49,1071 до 49,1081) в градусах "
                             "(долгота и широта), а преобразование \"МСК-16 -> UTM 39\" переводит метры проекции "
                             "\"МСК-16 зона 1\".\nПреобразовать их как широту и долготу системы \"МСК-16 зона 1\" по "
                             "преобразованию \"МСК-16 -> UTM 39\"?"));
    EXPECT_EQ(stored(whole, 0), kazanDegrees);
}

// Преобразование проекции (the second mend) gives the same answers by the
// same road: degrees forward, metres back, degrees among metres refused
// naming the object and asked about when selected alone; a layer shown
// through ГК 6 is taken through it as stored.
//   cs2cs <МСК-16 without its key> +to +proj=longlat +ellps=krass, and back
TEST_F(TransformCommands, ProjectionTransformationTakesEachObjectByWhatItIs)
{
    if (!testsupport::haveCs2cs())
        GTEST_SKIP() << "cs2cs is not installed (package proj-bin)";
    const Points toDegrees = cs2cs(msk16Pure, krassDegrees, kazanMetres);
    const Points toMetres = cs2cs(krassDegrees, msk16Pure, kazanDegrees);
    TCalcProjection *d = CalcProjection();
    auto kazan = [&](Case c) {
        c.tolerance = c.layer == LayerKind::Metres || (c.layer == LayerKind::Mixed && c.selected == std::vector{0})
                          ? 1e-8
                          : 1e-4;
        return c;
    };
    runCases(w().mTransformPro, [&] {
        chooseIn(d->cbProjections, QStringLiteral("МСК-16 зона 1"));
        d->bTransform->click();
    }, {kazan({LayerKind::Metres, {}, {}, {}, {toDegrees}}), kazan({LayerKind::Metres, {0}, {}, {}, {toDegrees}}),
        kazan({LayerKind::Degrees, {}, {}, {}, {toMetres}}), kazan({LayerKind::Degrees, {0}, {}, {}, {toMetres}}),
        kazan({LayerKind::Mixed, {}, {}, {mixedRefusal}, {}}),
        kazan({LayerKind::Mixed, {0}, {}, {}, {toDegrees}}),
        kazan({LayerKind::Mixed, {1}, {platform::mrYes}, {}, {std::nullopt, toMetres}})});
    // A layer shown through its projection would be shown the other way
    // after: the Murmansk parcel, taken to ГК 6 metres, was shown through ГК 6
    // as degrees, and the window zoomed to it at "M 1:1".
    const QString degreesShown = QStringLiteral(
        "хранятся в градусах (долгота и широта), а на карте показаны через проекцию слоя в метрах: переведённые в "
        "метры, они показывались бы через ту же проекцию как градусы, не на своём месте.");
    const QString metresShown = QStringLiteral(
        "хранятся в метрах, а на карте показаны через проекцию слоя в градусах: переведённые в градусы, они "
        "показывались бы через ту же проекцию как метры, не на своём месте.");
    const QString again = QStringLiteral(" и преобразуйте слой снова.");
    runCases(w().mTransformPro, [&] {
        chooseIn(d->cbProjections, QStringLiteral("ГК зона 6"));
        d->bTransform->click();
    }, {{LayerKind::OnTheFly, {}, {}, {shownRefusal(degreesShown, false) + again}, {}},
        {LayerKind::OnTheFly, {0}, {}, {shownRefusal(degreesShown, true) + again}, {}}});
    runCases(w().mTransformPro, [&] {
        chooseIn(d->cbProjections, QStringLiteral("МСК-16 зона 1"));
        d->bTransform->click();
    }, {{LayerKind::MetresOnTheFly, {}, {}, {shownRefusal(metresShown, false) + again}, {}}});
}

// Смещение координат and Преобразование по ключу are metres of a plane:
// metres move by them; a layer stored in degrees and shown through ГК 6 moves
// by them on the map, its degrees by what the metres make there (10 m north
// moved the Murmansk latitudes by 10 degrees, 1,110 km); degrees with no
// projection to show them in metres are asked about (a local plan by its
// origin reads as degrees too) and refused as degrees; degrees among metres
// are refused naming the object.
//   cs2cs +proj=longlat +ellps=krass +to <ГК 6>, the shift, cs2cs <ГК 6> +to +proj=longlat +ellps=krass
TEST_F(TransformCommands, ShiftAndKeyAreMetresOfThePlaneTheLayerIsShownIn)
{
    if (!testsupport::haveCs2cs())
        GTEST_SKIP() << "cs2cs is not installed (package proj-bin)";
    // X (the northing) 10, Y (the easting) -5.
    const Points murmanskShifted = cs2cs(gk6, krassDegrees, moved(cs2cs(krassDegrees, gk6, murmansk), -5, 10));
    // The README's figure: about 0.00009 degrees north.
    ASSERT_NEAR(cs2cs(gk6, krassDegrees, moved(cs2cs(krassDegrees, gk6, murmansk), 0, 10))[0].second -
                    murmansk[0].second,
                0.0000896, 1e-7);
    const QString plainDegrees = QStringLiteral("Координаты слоя \"%layer\" в градусах (долгота и широта), а %what. "
                                                "Координаты не преобразованы: в метрах слой преобразуется, когда он "
                                                "показан в проекции (Параметры слоя).");
    const QString amongMetres = QStringLiteral("Координаты выделенных объектов слоя \"%layer\" в градусах (долгота и "
                                               "широта), а %what. Координаты не преобразованы: переведите их в метры "
                                               "(Слой → Преобразование проекции).");
    auto cases = [&](const QString &what, double tolerance) {
        const QString plain = QString(plainDegrees).replace(QStringLiteral("%what"), what);
        Case fly{LayerKind::OnTheFly, {}, {}, {}, {murmanskShifted}, tolerance};
        Case flySelected = fly;
        flySelected.selected = {0};
        return std::vector<Case>{
            {LayerKind::Metres, {}, {}, {}, {moved(kazanMetres, -5, 10)}},
            {LayerKind::Metres, {0}, {}, {}, {moved(kazanMetres, -5, 10)}},
            // "Да": degrees; "Нет": a local plan's metres.
            {LayerKind::Degrees, {}, {platform::mrYes}, {plain}, {}},
            {LayerKind::Degrees, {0}, {platform::mrYes}, {QString(plain).replace(QStringLiteral("Координаты слоя"),
                                                                                 QStringLiteral("Координаты выделенных объектов слоя"))}, {}},
            {LayerKind::Degrees, {}, {platform::mrNo}, {}, {moved(kazanDegrees, -5, 10)}},
            {LayerKind::Mixed, {}, {}, {mixedRefusal}, {}},
            {LayerKind::Mixed, {1}, {}, {QString(amongMetres).replace(QStringLiteral("%what"), what)}, {}},
            {LayerKind::Mixed, {0}, {}, {}, {moved(kazanMetres, -5, 10)}},
            fly,
            flySelected,
            // Metres shown through the layer's МСК-16 as degrees: the metres
            // of its plane, those it stores.
            {LayerKind::MetresOnTheFly, {}, {}, {}, {moved(kazanMetres, -5, 10)}},
            {LayerKind::MetresOnTheFly, {0}, {}, {}, {moved(kazanMetres, -5, 10)}},
        };
    };
    TTransformXY *shift = TransformXY();
    runCases(w().mShift, [&] {
        shift->edX->setText(QStringLiteral("10"));
        shift->edY->setText(QStringLiteral("-5"));
        shift->tbTransform->trigger();
    }, cases(QStringLiteral("смещение задано в метрах"), 1e-10));
    TCalcShift *key = CalcShift();
    runCases(w().mTransformKey, [&] {
        key->cbKeys->setCurrentIndex(0);
        key->edCx->setText(QStringLiteral("10"));
        key->edCy->setText(QStringLiteral("-5"));
        key->edSinA->setText(QStringLiteral("0"));
        key->edCosA->setText(QStringLiteral("1"));
        key->cbKof->setChecked(false);
        key->bTransform->click();
    }, cases(QStringLiteral("ключ перехода - для метров плоской системы"), 1e-8));
}

// Records of the catalogue that cannot serve are named with what they lack,
// in the system's words, before anything changes: a key typed with decimal
// commas into "Долгота" in the projection editor (the library's words were
// "Unknown error (code 4096)"), a shift grid that is not there (it failed at
// the first point with "No inverse operation"), and Airy's projection as a
// source of metres, which has no inverse (it failed at the first point in
// the library's English). Degrees go through Airy's system all the same.
//   cs2cs +proj=longlat +ellps=krass +to <МСК-16>
TEST_F(TransformCommands, RecordsThatCannotServeAreNamed)
{
    if (!testsupport::haveCs2cs())
        GTEST_SKIP() << "cs2cs is not installed (package proj-bin)";
    geodesy::TProjectCatalogue c = geodesy::LoadProjects(geodesy::catalogueFileName(map().Store().ProgramDir()));
    c.Projects.push_back({5, QStringLiteral("Эйри"), "airy", "krass", "49d00E", "55d00N", 1, 0, 0, true});
    c.Projects.push_back({6, QStringLiteral("МСК-16 с сеткой"), "tmerc", "krass", "49d02E +nadgrids=kazan.gsb", "0d0N",
                          1, 1300000, -5709414.7, true});
    c.Systems.push_back({QStringLiteral("Эйри -> МСК-16"), 5, 1, true});
    c.Systems.push_back({QStringLiteral("МСК-16 с сеткой -> UTM 39"), 6, 2, true});
    writeFile(geodesy::catalogueFileName(map().Store().ProgramDir()), geodesy::encodeCatalogue(c));
    TCalcProj *d = CalcProj();
    TNewGeoSystem *system = NewGeoSystem();
    TNewGeoProject *projection = NewGeoProject();
    const QString commas = QStringLiteral("49d02E +towgs84=23,57,-140,95,-79,8,0,-0,35,-0,79,-0,22");
    const QString lacking = QStringLiteral("Проекция \"МСК-16 зона 1\" не может быть использована: в ключе "
                                           "\"+towgs84=23,57,-140,95,-79,8,0,-0,35,-0,79,-0,22\" не 3 и не 7 чисел "
                                           "через запятую: десятичная часть чисел пишется через точку "
                                           "(+towgs84=23.57,-140.95,-79.8,0,-0.35,-0.79,-0.22). Координаты не "
                                           "преобразованы.");
    const QString airy = QStringLiteral("Проекция \"Эйри\" не может быть использована для перевода из её координат: "
                                        "у проекции \"airy\" нет обратного преобразования: из её координат не "
                                        "получить широту и долготу, ею переводятся только градусы. Координаты не "
                                        "преобразованы.");
    struct Run {
        const char *what;
        LayerKind layer;
        QString system;
        std::function<void()> edit; // in the dialog, before "Пеобразовать"
        std::vector<int> answers;
        std::function<void(const QString &)> check; // of what was said
        std::optional<Points> expected;
    };
    const Run runs[] = {
        {"a key typed with decimal commas", LayerKind::Metres, QStringLiteral("МСК-16 -> UTM 39"),
         [&] {
             // "..." of the transformation, "..." of its source: the
             // projection editor, "Долгота" typed as a user types it.
             d->sbEdit->click();
         },
         {}, [&](const QString &said) { EXPECT_EQ(said, lacking); }, std::nullopt},
        {"a grid that is not there", LayerKind::Metres, QStringLiteral("МСК-16 с сеткой -> UTM 39"), {}, {},
         [&](const QString &said) {
             EXPECT_TRUE(said.startsWith(QStringLiteral("Ошибка при формировании проекции "))) << said.toStdString();
             EXPECT_TRUE(said.contains(QStringLiteral("не найден файл сетки \"kazan.gsb\""))) << said.toStdString();
         },
         std::nullopt},
        {"Airy's metres", LayerKind::Metres, QStringLiteral("Эйри -> МСК-16"), {}, {},
         [&](const QString &said) { EXPECT_EQ(said, airy); }, std::nullopt},
        {"Airy's degrees", LayerKind::Degrees, QStringLiteral("Эйри -> МСК-16"), {}, {platform::mrYes}, {},
         cs2cs(krassDegrees, msk16, kazanDegrees)},
    };
    for (size_t n = 0; n < std::size(runs); ++n) {
        const Run &r = runs[n];
        SCOPED_TRACE(r.what);
        const int l = makeLayer(r.layer, static_cast<int>(n));
        const Points before = stored(l, 0);
        testsupport::ScriptedAnswers answers;
        dialog(answers, [&](QDialog &shown) {
            chooseIn(d->cbSystems, r.system);
            if (r.edit)
                r.edit();
            d->bTransform->click();
            return shown.result();
        });
        if (n == 0) {
            dialog(answers, [&](QDialog &shown) {
                EXPECT_EQ(&shown, system);
                system->sbEditSource->click();
                system->bSave->click();
                return shown.result();
            });
            dialog(answers, [&](QDialog &shown) {
                EXPECT_EQ(&shown, projection);
                projection->cbLongitude->setCurrentText(commas);
                projection->bSave->click();
                return shown.result();
            });
        }
        reply(answers, platform::mrOk); // "Вы уверены ...?"
        for (int a : r.answers)
            reply(answers, a);
        if (r.check)
            reply(answers, platform::mrOk);
        w().mTransformSys->trigger();
        EXPECT_TRUE(answers.exhausted());
        if (r.check) {
            ASSERT_EQ(answers.messages().size(), 2 + r.answers.size());
            r.check(answers.messages().back().text);
        }
        const Points got = stored(l, 0);
        const Points &want = r.expected ? *r.expected : before;
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].first, want[i].first, 1e-4) << i;
            EXPECT_NEAR(got[i].second, want[i].second, 1e-4) << i;
        }
    }
}

namespace {

// The vertices of a ring as the coordinate list takes them typed: X the
// northing, Y the easting, in the system's own number text.
QStringList typedRing(const Points &ring)
{
    QStringList rows;
    for (const auto &[x, y] : ring)
        rows << platform::floatToStr(y) << platform::floatToStr(x);
    return rows;
}

} // namespace

// A figure typed into the coordinate list, pasted or imported is taken by
// what it is, as the transformations take their objects: through the layer's
// projection when it is of the units the map shows the layer in; as it is
// when it is of the units a layer stores while the map shows the other ones
// (degrees typed or pasted into the Murmansk layer were read as ГК 6 metres:
// a parcel near the equator); asked about (typed) or refused naming it
// (pasted, imported) when it is of other units than the layer holds (GPS
// degrees typed into an МСК-16 layer of metres were kept among them, nothing
// said).
//   cs2cs <ГК 6> +to +proj=longlat +ellps=krass
TEST_F(TransformCommands, TypedPastedAndImportedFiguresAreTakenByWhatTheyAre)
{
    if (!testsupport::haveCs2cs())
        GTEST_SKIP() << "cs2cs is not installed (package proj-bin)";
    platform::ScopedService<platform::DecimalSeparator> comma(u',');
    // A second Murmansk parcel a little east, in degrees and in ГК 6 metres.
    const Points east = moved(murmansk, 0.01, 0);
    const Points eastGk6 = cs2cs(krassDegrees, gk6, east);
    auto expectStored = [&](int l, int index, const Points &want, double tolerance) {
        ASSERT_GT(layer(l).Objects.size(), static_cast<size_t>(index));
        Points got = stored(l, index);
        ASSERT_EQ(got.size(), want.size());
        // A committed ring is stored clockwise: compare as a set of corners.
        std::sort(got.begin(), got.end());
        Points sorted = want;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < sorted.size(); ++i) {
            EXPECT_NEAR(got[i].first, sorted[i].first, tolerance) << i;
            EXPECT_NEAR(got[i].second, sorted[i].second, tolerance) << i;
        }
    };

    // Правка → Создать: the coordinate list typed.
    struct Typed {
        const char *what;
        LayerKind layer;
        Points ring;
        std::vector<int> answers; // after "Сохранить координаты ?"
        QString asked;
        std::optional<Points> expected; // the new object as stored; none: not written
        double tolerance;
    };
    const Typed typed[] = {
        {"degrees into metres, kept", LayerKind::Metres, kazanDegrees, {platform::mrYes},
         QStringLiteral("Координаты объекта (X от 55,7964 до 55,7971, Y от 49,1071 до 49,1081) в градусах (долгота и "
                        "широта), а координаты слоя \"metres0.shp\" - в метрах.\nЗаписать объект в слой?"),
         kazanDegrees, 1e-12},
        {"degrees into metres, not kept", LayerKind::Metres, kazanDegrees, {platform::mrNo}, {}, std::nullopt, 0},
        {"metres into degrees", LayerKind::Degrees, kazanMetres, {platform::mrNo},
         QStringLiteral("Координаты объекта (X от 476547,73 до 476612,47, Y от 1304582,86 до 1304655,08) в метрах, а "
                        "координаты слоя \"gps2.shp\" - в градусах (долгота и широта).\nЗаписать объект в слой?"),
         std::nullopt, 0},
        {"ГК 6 metres into the layer shown in them", LayerKind::OnTheFly, eastGk6, {}, {}, east, 1e-9},
        {"degrees into the layer that stores them", LayerKind::OnTheFly, east, {}, {}, east, 1e-12},
    };
    for (size_t n = 0; n < std::size(typed); ++n) {
        const Typed &t = typed[n];
        SCOPED_TRACE(t.what);
        const int l = makeLayer(t.layer, static_cast<int>(n));
        testsupport::ScriptedAnswers answers;
        dialog(answers, [&](QDialog &shown) {
            auto &list = dynamic_cast<TNewMapPoint &>(shown);
            const QStringList rows = typedRing(t.ring);
            for (int i = 0; i + 1 < rows.size(); i += 2)
                list.SetVertex(i / 2, rows[i], rows[i + 1]);
            list.done(platform::mrOk);
            return int(platform::mrOk);
        });
        reply(answers, platform::mrYes); // "Сохранить координаты ?"
        for (int a : t.answers)
            reply(answers, a);
        w().nObjectNew->trigger();
        EXPECT_TRUE(answers.exhausted());
        ASSERT_EQ(answers.messages().size(), 1 + t.answers.size());
        if (!t.asked.isEmpty())
            EXPECT_EQ(answers.messages().back().text, t.asked);
        EXPECT_EQ(layer(l).Objects.size(), t.expected ? 2u : 1u);
        if (t.expected)
            expectStored(l, 1, *t.expected, t.tolerance);
    }

    // Копировать / Вставить: the GPS parcel copied, pasted into a layer of
    // metres (refused, naming it) and into the layer that stores degrees.
    pickTool();
    const int gps = makeLayer(LayerKind::Degrees, 10);
    map().Selection().Entries.clear();
    select(gps, 0);
    w().aCopyObjects->trigger();
    {
        const int metres = makeLayer(LayerKind::Metres, 11);
        testsupport::ScriptedAnswers answers;
        reply(answers, platform::mrOk);
        w().aPasteObjects->trigger();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text,
                  QStringLiteral("Объекты буфера обмена 1 в градусах (долгота и широта), а координаты слоя "
                                 "\"metres11.shp\" - в метрах: не вставлены."));
        EXPECT_EQ(layer(metres).Objects.size(), 1u);
    }
    {
        const int fly = makeLayer(LayerKind::OnTheFly, 12);
        w().aPasteObjects->trigger();
        expectStored(fly, 1, kazanDegrees, 1e-12);
    }

    // Слой → Импорт: an In4 file of ГК 6 metres (X the northing) into the
    // layer shown in them, and into the GPS layer (refused, naming it). The
    // file gives no attributes: no field is added.
    QString in4 = QStringLiteral("BL,\r\nSR,\r\n");
    for (size_t i = 0; i + 1 < eastGk6.size(); ++i)
        in4 += QStringLiteral("N=%1,X=%2,Y=%3\r\n")
                   .arg(i + 1)
                   .arg(QString::number(eastGk6[i].second, 'f', 6), QString::number(eastGk6[i].first, 'f', 6));
    const QString file = QDir(work_).filePath(QStringLiteral("murmansk.in4"));
    writeFile(file, in4.toLatin1());
    {
        const int fly = makeLayer(LayerKind::OnTheFly, 13);
        testsupport::ScriptedAnswers answers;
        openFiles(answers, {file});
        w().mImport->trigger();
        EXPECT_TRUE(answers.messages().empty());
        expectStored(fly, 1, east, 1e-9);
    }
    {
        const int degrees = makeLayer(LayerKind::Degrees, 14);
        testsupport::ScriptedAnswers answers;
        openFiles(answers, {file});
        reply(answers, platform::mrOk);
        w().mImport->trigger();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Участки файла In4 ") + QDir::toNativeSeparators(file) +
                                                  QStringLiteral(" 1 в метрах, а координаты слоя \"gps14.shp\" - в "
                                                                 "градусах (долгота и широта): не импортированы."));
        EXPECT_EQ(layer(degrees).Objects.size(), 1u);
    }
}
