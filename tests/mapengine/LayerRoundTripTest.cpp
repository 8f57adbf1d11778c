// Layers that another program wrote (GDAL's ogr2ogr), with leftovers of
// stopped saves beside them or with heights and measures, go through an open,
// an edit and a save of the map control, and GDAL's ogrinfo then reads every
// object and row that was there, the heights and measures of the vertices
// kept and those of moved vertices moved with them. Skipped without GDAL's
// tools (package gdal-bin).

#include "EngineFixtures.h"

#include "support/NoticeTexts.h"
#include "support/GdalTools.h"
#include "support/ScriptedAnswers.h"

#include <QRegularExpression>
#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace maptest;

namespace {

using testsupport::haveGdal;
using testsupport::runTool;
using testsupport::ToolRun;

using testsupport::u8;

// One feature as ogrinfo shows it: the geometry's type ("LINESTRING ZM"),
// every number of every vertex, and the attribute values.
struct Feature {
    QString type;
    std::vector<std::vector<double>> vertices;
    QStringList values;
    bool operator==(const Feature &) const = default;
};

void PrintTo(const Feature &f, std::ostream *os)
{
    *os << f.type.toStdString() << " (";
    for (const auto &v : f.vertices) {
        for (double n : v)
            *os << n << ' ';
        *os << ',';
    }
    *os << ") " << f.values.join(u';').toStdString();
}

std::vector<Feature> features(const QString &ogrinfo)
{
    std::vector<Feature> out;
    static const QRegularExpression line(u8("^  (?:(\\w+) \\(\\w+\\) = (.*)|(LINESTRING[ A-Z]*) \\((.*)\\))$"),
                                         QRegularExpression::MultilineOption);
    // The attribute lines of a feature come before its geometry.
    QStringList values;
    for (auto it = line.globalMatch(ogrinfo); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            values << m.captured(1) + u'=' + m.captured(2);
            continue;
        }
        Feature f;
        f.type = m.captured(3).trimmed();
        for (const QString &vertex : m.captured(4).split(u',')) {
            std::vector<double> numbers;
            for (const QString &n : vertex.simplified().split(u' '))
                numbers.push_back(n.toDouble());
            f.vertices.push_back(numbers);
        }
        f.values = values;
        values.clear();
        out.push_back(f);
    }
    return out;
}

ToolRun ogrinfo(const testsupport::TempFolder &dir, const QString &name)
{
    return runTool(u8("ogrinfo"), {u8("-ro"), u8("-al"), name + u8(".shp")}, dir.path());
}

// Lines with heights (Z), measures (M) or both, in the view of the map
// control: "a" holds the first two, "b" all three.
QByteArray wkt(int i, const QString &dim)
{
    static const std::vector<std::vector<std::array<double, 4>>> lines = {
        {{950, 1000, 152.5, 7}, {960, 1010, 153.25, 8}, {975, 1000, 154, 9}},
        {{1000, 980, 160, 1.5}, {1020, 990, 161.5, 2.5}},
        {{1040, 1020, 170, 4}, {1050, 1030, 171, 5}},
    };
    QStringList vertices;
    for (const auto &v : lines[static_cast<size_t>(i)]) {
        QStringList n{QString::number(v[0]), QString::number(v[1])};
        if (dim.contains(u'Z'))
            n << QString::number(v[2]);
        if (dim.contains(u'M'))
            n << QString::number(v[3]);
        vertices << n.join(u' ');
    }
    return (u8("LINESTRING ") + dim + u8(" (") + vertices.join(u',') + u')').toUtf8();
}

// Writes name.shp/.shx/.dbf with ogr2ogr: `count` lines and their rows.
bool makeLayer(const testsupport::TempFolder &dir, const QString &name, const char *shpt, const QString &dim,
               int count)
{
    std::vector<QByteArray> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(wkt(i, dim));
    const ToolRun r = testsupport::makeGdalLayer(dir, name, QString::fromLatin1(shpt), lines);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.code == 0;
}

// Files of a layer and the names a save gives them.
std::map<QString, QByteArray> layerFiles(const testsupport::TempFolder &dir, const QString &name)
{
    std::map<QString, QByteArray> files;
    for (const char *ext : {".shp", ".shx", ".dbf"})
        files[QString::fromLatin1(ext)] = dir.read(name + QString::fromLatin1(ext));
    return files;
}

// Files beside the layer that a save works with.
QStringList leftovers(const testsupport::TempFolder &dir)
{
    QStringList out;
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        if (name.contains(u'~') || name.contains(u'`'))
            out << name;
    return out;
}

// Opens the layer as the map window does: a save left half done is put
// right, then the object table is read and the snapshots are taken.
int openLayer(EngineProject &p, const QString &name)
{
    p.map.Store().RecoverLayerSave(name + u8(".shp"));
    TMapLayer l;
    l.FileName = name + u8(".shp");
    l.Name = name;
    l.MapType = mtShapeLayer;
    l.Visible = l.Snap = l.Edited = true;
    p.map.Store().Project().Layers.push_back(l);
    const int index = static_cast<int>(p.map.Store().Project().Layers.size()) - 1;
    p.map.Store().RecalcLayer(index);
    p.map.Store().BackupLayer(index, true);
    return index;
}

} // namespace

TEST(LayerRoundTrip, LeftoversHeightsAndMeasuresSurviveAnOpenAnEditAndASave)
{
    if (!haveGdal())
        GTEST_SKIP() << "GDAL's ogr2ogr/ogrinfo are not installed (package gdal-bin)";

    // What lies beside the layer "a" (two lines, written by ogr2ogr) when it
    // is opened; "b" is the layer with a third line, as a save would write
    // it. Each gives the layer the open should find: "a" or "b".
    struct Made {
        const testsupport::TempFolder &dir;
        const char *shpt;
        QString dim;
        // The files of another layer of the same type with `count` lines.
        std::map<QString, QByteArray> layer(const QString &name, int count) const
        {
            EXPECT_TRUE(makeLayer(dir, name, shpt, dim, count));
            return layerFiles(dir, name);
        }
    };
    using Leftovers = std::function<QString(const Made &)>;
    auto setAside = [](const Made &m) {
        for (const auto &[ext, bytes] : m.layer(u8("template"), 0))
            m.dir.write(u8("a`") + ext, bytes);
    };
    auto unfinished = [](const Made &m) {
        for (const auto &[ext, bytes] : m.layer(u8("b"), 3))
            m.dir.write(u8("a~") + ext, bytes.left(bytes.size() / 2));
    };
    // A swap of an older version stopped after the ".shp": the new one in
    // place, the old one set aside, the other two still old with their new
    // files beside them.
    auto midSwap = [](const Made &m, bool done, bool swap) {
        const auto a = layerFiles(m.dir, u8("a")), b = m.layer(u8("b"), 3);
        m.dir.write(u8("a`.shp"), a.at(u8(".shp")));
        m.dir.write(u8("a.shp"), b.at(u8(".shp")));
        m.dir.write(u8("a~.shx"), b.at(u8(".shx")));
        m.dir.write(u8("a~.dbf"), b.at(u8(".dbf")));
        if (done)
            m.dir.write(u8("a~.Done"), QByteArray());
        if (swap)
            m.dir.write(u8("a~.Swap"), ".shp\n.shx\n.dbf\n");
    };
    // Markers of an older version beside files they do not account for.
    auto strayMarker = [](const Made &m, const char *name, const QByteArray &text) {
        m.dir.write(QString::fromLatin1(name), text);
    };
    struct Row {
        const char *name;
        const char *shpt;   // the layer's type as ogr2ogr takes it
        const char *dim;    // its vertices: Z, M or ZM
        Leftovers leftovers;
        QStringList stays = {};  // files beside the layer that are not the save's (left as they are)
        int messages = 0;        // markers reported
    };
    const QStringList setAsideNames = {u8("a`.dbf"), u8("a`.shp"), u8("a`.shx")};
    const QStringList unfinishedNames = {u8("a~.dbf"), u8("a~.shp"), u8("a~.shx")};
    const std::vector<Row> rows = {
        {"old files set aside", "ARCZ", "Z", [&](const Made &m) { setAside(m); return u8("a"); }, setAsideNames},
        {"unfinished new files", "ARCZ", "Z", [&](const Made &m) { unfinished(m); return u8("a"); }, unfinishedNames},
        {"both", "ARCZ", "Z", [&](const Made &m) { setAside(m); unfinished(m); return u8("a"); },
         setAsideNames + unfinishedNames},
        // Reported (here by the save: the opening below does not show what
        // recovery says) and replaced by the save's own markers.
        {"a stray done marker beside unfinished new files", "ARCZ", "Z",
         [&](const Made &m) { unfinished(m); strayMarker(m, "a~.Done", {}); return u8("a"); }, unfinishedNames, 1},
        {"a stray swap marker beside files set aside", "ARCZ", "Z",
         [&](const Made &m) { setAside(m); strayMarker(m, "a~.Swap", ".shp\n.shx\n.dbf\n"); return u8("a"); },
         setAsideNames, 1},
        // The older version's swap is completed; the files it set aside stay.
        {"mid-swap with both markers", "ARCZ", "Z", [&](const Made &m) { midSwap(m, true, true); return u8("b"); },
         setAsideNames},
        {"a layer with heights", "ARCZ", "Z", [](const Made &) { return u8("a"); }},
        {"a layer with heights and measures", "ARCZM", "ZM", [](const Made &) { return u8("a"); }},
        {"a layer with measures", "ARCM", "M", [](const Made &) { return u8("a"); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EngineProject p;
        const QString dim = QString::fromLatin1(row.dim);
        ASSERT_TRUE(makeLayer(p.dir, u8("a"), row.shpt, dim, 2));
        const ToolRun original = ogrinfo(p.dir, u8("a"));
        const QString source = row.leftovers(Made{p.dir, row.shpt, dim});
        const ToolRun before = source == u8("a") ? original : ogrinfo(p.dir, source);
        std::vector<Feature> expected = features(before.out);
        ASSERT_EQ(expected.size(), source == u8("a") ? 2u : 3u) << before.out.toStdString();
        ASSERT_EQ(expected[0].type, u8("LINESTRING ") + dim);
        ASSERT_EQ(expected[0].values, (QStringList{u8("NAME=Объект №1"), u8("NUM=10")}));

        // Open; move the first line by (10, -5) with the mouse (a drag of
        // the selection by 40 and 20 pixels); add a vertex to the second.
        const int l = openLayer(p, u8("a"));
        ASSERT_EQ(p.layer(l).Objects.size(), expected.size());
        p.select(l, 0);
        p.map.Drag().PressX = px(960);
        p.map.Drag().PressY = py(1010);
        p.map.DragTransformSelection(px(970), py(1005), 9);
        p.map.Selection() = TSelObjects{};
        p.map.InsertVertex(l, 1, 1, 1010, 970);
        ASSERT_TRUE(p.map.Store().SaveLayer(l));

        for (std::vector<double> &v : expected[0].vertices) {
            v[0] += 10;
            v[1] -= 5;
        }
        // The new vertex takes the height and measure of the one it follows.
        std::vector<double> added = expected[1].vertices[0];
        added[0] = 1010;
        added[1] = 970;
        expected[1].vertices.insert(expected[1].vertices.begin() + 1, added);

        const ToolRun after = ogrinfo(p.dir, u8("a"));
        EXPECT_EQ(after.code, 0);
        EXPECT_FALSE(after.err.contains(u8("ERROR"))) << after.err.toStdString();
        EXPECT_EQ(features(after.out), expected) << after.out.toStdString();
        QStringList left = leftovers(p.dir);
        left.sort();
        QStringList stays = row.stays;
        stays.sort();
        EXPECT_EQ(left, stays);
        // What the opening and the save had to tell.
        EXPECT_EQ(testsupport::noticeTexts(p.map.Store()).size(), row.messages);
    }
}
