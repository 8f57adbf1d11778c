// A project read and drawn while another folder is current: the store finds
// everything from its work folder, and the current folder stays where it was.

#include "RenderFixtures.h"

#include "geodesy/LayerProjection.h"
#include "support/ScriptedAnswers.h"

#include <cstring>

using namespace rendertest;

namespace {

// A 2 × 2 vertical grid in the GTX layout: lower-left latitude and longitude,
// steps (doubles), rows and columns (int32), all big-endian, then the values
// as big-endian floats.
QByteArray tinyGrid()
{
    QByteArray gtx;
    auto be64 = [&](double d) {
        quint64 v;
        std::memcpy(&v, &d, 8);
        for (int i = 7; i >= 0; --i)
            gtx.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    for (double d : {40.0, 20.0, 20.0, 20.0})
        be64(d);
    for (int i = 0; i < 2; ++i)
        gtx.append("\0\0\0\x02", 4);
    for (int i = 0; i < 4; ++i)
        gtx.append("\x3f\x80\0\0", 4); // 1.0f
    return gtx;
}

class WorkFolderTest : public RenderTest {
protected:
    void writeLayer(const QString &base, const std::vector<QByteArray> &records)
    {
        const ShapePair p = shapes(5, {0, 0, 0, 0}, records);
        writeFile(base + QStringLiteral(".shp"), p.shp);
        writeFile(base + QStringLiteral(".shx"), p.shx);
        writeFile(base + QStringLiteral(".dbf"), idTable(static_cast<int>(records.size())));
    }
};

} // namespace

TEST_F(WorkFolderTest, AProjectIsReadAndDrawnFromItsWorkFolderWhateverTheCurrentFolder)
{
    const QString def = QStringLiteral("+proj=vgridshift +grids=tiny.gtx");
    const QString data = dir_.file(QStringLiteral("city"));
    const QString elsewhere = dir_.file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/sub")));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/nad")));
    ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("/sub")));
    // The layer in the data folder's "sub", and a decoy of the same name in
    // the current folder's; the grid in the data folder's "nad" only.
    writeLayer(data + QStringLiteral("/sub/roads"), {polyRings(5, {square(900, 4900, 1100, 5100)})});
    writeLayer(elsewhere + QStringLiteral("/sub/roads"), {polyRings(5, {square(7000, 9000, 7100, 9100)})});
    writeLayer(data + QStringLiteral("/heights"), {polyRings(5, {square(950, 4950, 1050, 5050)})});
    writeFile(data + QStringLiteral("/nad/tiny.gtx"), tinyGrid());
    const QString project = dir_.file(QStringLiteral("city.tvp"));
    writeFile(project, QByteArray("!Tolvane v.2.2.0.2\r\n\r\nLayersCount=2\r\n\r\n"
                                  "Layer=1\r\n{\r\n   FileName=sub\\roads.shp\r\n   MapType=1\r\n   ObjType=3\r\n   Visible=True\r\n}\r\n\r\n"
                                  "Layer=2\r\n{\r\n   FileName=heights.shp\r\n   MapType=1\r\n   VykProject=True\r\n"
                                  "   StrProject=") +
                           def.toUtf8() + "\r\n}\r\n");

    ASSERT_TRUE(QDir::setCurrent(elsewhere));
    // Set up from the current folder the grid is not found.
    EXPECT_FALSE(geodesy::LayerProjectionLibrary().setUp(def, elsewhere));

    testsupport::ScriptedAnswers answers; // a refused projection would say so
    {
        mapengine::HeadlessProject reading(map());
        ASSERT_TRUE(reading.Read(project));
        EXPECT_EQ(QDir::currentPath(), elsewhere);
        ASSERT_EQ(map().Store().Project().Layers.size(), 2u);
        const std::optional<TBlockExtent> box = map().Store().StoredBox(0, 0, true);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->XMin, 900); // not the decoy's 7000
        ASSERT_EQ(layer(0).Objects.size(), 1u);
        EXPECT_TRUE(map().Store().InitLayerProjection(1));
        map().Store().FreeLayerProjection();

        setView(1000, 5000, 10000);
        w().RedrawMap();
        EXPECT_TRUE(layer(0).Objects[0].Shown);
        EXPECT_EQ(QDir::currentPath(), elsewhere);
    }
    EXPECT_TRUE(answers.exhausted());
    EXPECT_EQ(QDir::currentPath(), elsewhere);
}
