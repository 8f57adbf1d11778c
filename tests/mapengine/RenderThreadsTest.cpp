// The render job as a function of its inputs: one view of one store drawn in
// two threads at once gives, pixel for pixel, what a drawing in one thread
// gives, and changes neither the store's object table nor the process's
// current folder.

#include "RenderFixtures.h"

#include "platform/gdi/Metafile.h"
#include "platform/gdi/PainterCanvas.h"

#include <thread>

using namespace rendertest;

namespace {

TMapLabel nameLabel()
{
    TMapLabel l;
    l.Visible = true;
    l.FieldName = QStringLiteral("NAME");
    l.Font.FontName = QStringLiteral("Arial");
    l.Font.Size = 10;
    return l;
}

TLegend colourEntry(const QString &values, int colour)
{
    TLegend e;
    e.ObjType = 2;
    e.Values = values;
    e.Number = colour;
    return e;
}

// What the store holds of its objects and extents.
struct ObjectTable {
    std::vector<std::vector<bool>> shown;
    std::vector<std::vector<double>> extents;
    bool operator==(const ObjectTable &) const = default;
};

ObjectTable objectTable(const MapDataCore &store)
{
    ObjectTable t;
    for (const TMapLayer &l : store.Project().Layers) {
        std::vector<bool> shown;
        for (const TMapObject &o : l.Objects)
            shown.push_back(o.Shown);
        t.shown.push_back(shown);
        std::vector<double> extents{l.MtMinX, l.MtMinY, l.MtMaxX, l.MtMaxY};
        for (const TBlockExtent &b : l.Blocks)
            extents.insert(extents.end(), {b.XMin, b.YMin, b.XMax, b.YMax});
        t.extents.push_back(extents);
    }
    return t;
}

// The picture played in bands into an image, as the control shows it.
QImage pixelsOf(const mapengine::RenderedMap &r)
{
    QImage image(r.pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::gdi::PainterCanvas::playInBands(image, r.picture, platform::gdi::Rect{0, 0, r.pixels.width(), r.pixels.height()});
    return image;
}

} // namespace

class RenderThreadsTest : public RenderTest {};

TEST_F(RenderThreadsTest, TwoThreadsDrawOneViewAsOneThreadDoesAndChangeNothing)
{
    // Polygons coloured by a legend of their "CODE" and labelled with their
    // "NAME", lines labelled too, and texts and a symbol of their own style.
    const QByteArray parcels = dbfTable({{QStringLiteral("NAME"), 'C', 10}, {QStringLiteral("CODE"), 'N', 4}},
                                        {{QStringLiteral("Север"), QStringLiteral("1")},
                                         {QStringLiteral("Юг"), QStringLiteral("2")},
                                         {QStringLiteral("Запад"), QStringLiteral("1")}});
    const int polygons = addLayer(QStringLiteral("parcels"), 5,
                                  {polyRings(5, {square(960, 4980, 990, 5010)}), polyRings(5, {square(995, 4960, 1030, 4990)}),
                                   polyRings(5, {square(1000, 5000, 1040, 5030)})},
                                  parcels);
    layer(polygons).BrushType = 1;
    layer(polygons).TypeLegend = 1;
    layer(polygons).FieldNameLegend = QStringLiteral("CODE");
    layer(polygons).Legend = {colourEntry(QStringLiteral("1"), 0x00C000), colourEntry(QStringLiteral("2"), 0xC00000)};
    layer(polygons).Labels = {nameLabel()};

    const QByteArray roads = dbfTable({{QStringLiteral("NAME"), 'C', 10}}, {{QStringLiteral("Тракт")}});
    const int lines = addLayer(QStringLiteral("roads"), 3, {polyRings(3, {{{950, 4970}, {1050, 5030}}})}, roads);
    layer(lines).PenWidth = 0.5;
    layer(lines).Labels = {nameLabel()};

    TextSpec text;
    text.text = QStringLiteral("Усадьба");
    text.fontSize = 12;
    text.points = {{1010, 5015}};
    TextSpec symbol = text;
    symbol.kind = 2;
    symbol.fontName = QStringLiteral("Wingdings");
    symbol.points = {{980, 4965}};
    const int texts = addLayer(QStringLiteral("texts"), 8, {textRecord(text), textRecord(symbol)});

    // Not the work folder: a job that made the work folder current would show.
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    const QString current = QDir::currentPath();
    const ObjectTable before = objectTable(map().Store());
    const mapdata::MapView view = map().View();
    const mapengine::RenderInputs in = inputs({polygons, lines, texts});

    const mapengine::RenderedMap alone = mapengine::renderMap(view, map().Store(), in);
    ASSERT_FALSE(alone.error);
    mapengine::RenderedMap first, second;
    std::thread a([&] { first = mapengine::renderMap(view, map().Store(), in); });
    std::thread b([&] { second = mapengine::renderMap(view, map().Store(), in); });
    a.join();
    b.join();
    ASSERT_FALSE(first.error);
    ASSERT_FALSE(second.error);

    const QImage pixels = pixelsOf(alone);
    ASSERT_EQ(pixels.size(), QSize(400, 300));
    EXPECT_TRUE(pixelsOf(first) == pixels);
    EXPECT_TRUE(pixelsOf(second) == pixels);
    // Something of every kind was drawn: the legend's colours, dark label and text pixels.
    EXPECT_EQ(pixels.pixel(pixelOf(at(965, 5005))), qRgb(0, 0xC0, 0));
    EXPECT_EQ(pixels.pixel(pixelOf(at(1025, 4965))), qRgb(0, 0, 0xC0));
    EXPECT_EQ(first.shown, alone.shown);
    EXPECT_EQ(alone.shown[static_cast<size_t>(polygons)], (std::vector<std::int8_t>{1, 1, 1}));
    EXPECT_EQ(alone.shown[static_cast<size_t>(texts)], (std::vector<std::int8_t>{1, 1}));

    // Nothing given was changed: the objects are not marked shown until the
    // caller takes the result, and the current folder is where it was.
    EXPECT_EQ(objectTable(map().Store()), before);
    EXPECT_EQ(QDir::currentPath(), current);
    // The control takes the result: the objects are shown, its picture is the same.
    map().Redraw(in);
    EXPECT_TRUE(layer(polygons).Objects[1].Shown);
    EXPECT_TRUE(mapengine::pictureImage(map().MapPicture(), QSize(400, 300)) == pixels);
}
