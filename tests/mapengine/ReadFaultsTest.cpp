// What a redraw cannot read comes back with the picture: each damaged layer,
// record or sheet as (file, record, why), while what is sound is still drawn.
// The damaged bytes are laid down here at their offsets.

#include "EngineFixtures.h"

#include "mapengine/RenderJob.h"
#include "platform/imaging/GifFrames.h"
#include "platform/imaging/ImagingErrors.h"
#include "raster/RasterObject.h"
#include "support/ScriptedAnswers.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <tuple>

#include <gtest/gtest.h>

using namespace maptest;

namespace {

void faultPut32(QByteArray &b, int at, std::int32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = char((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF);
}

void faultPutDouble(QByteArray &b, int at, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int k = 0; k < 8; ++k)
        b[at + k] = char((bits >> (8 * k)) & 0xFF);
}

void faultPut16(QByteArray &b, int at, std::uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// A polygon (or polyline) record's content: type at 0, the box at 4..35,
// the counts at 36 and 40, one part start at 44 and the points from 48.
// The counts may say other than the arrays hold.
constexpr std::int32_t faultTrueCount = std::numeric_limits<std::int32_t>::min();

QByteArray faultPoly(std::int32_t type, const std::vector<std::pair<double, double>> &points, std::int32_t parts = 1,
                     std::int32_t count = faultTrueCount)
{
    QByteArray c(48 + 16 * static_cast<int>(points.size()), '\0');
    double x0 = points[0].first, y0 = points[0].second, x1 = x0, y1 = y0;
    for (const auto &[x, y] : points) {
        x0 = std::min(x0, x); y0 = std::min(y0, y);
        x1 = std::max(x1, x); y1 = std::max(y1, y);
    }
    faultPut32(c, 0, type);
    faultPutDouble(c, 4, x0);
    faultPutDouble(c, 12, y0);
    faultPutDouble(c, 20, x1);
    faultPutDouble(c, 28, y1);
    faultPut32(c, 36, parts);
    faultPut32(c, 40, count == faultTrueCount ? static_cast<std::int32_t>(points.size()) : count);
    faultPut32(c, 44, 0);
    for (size_t k = 0; k < points.size(); ++k) {
        faultPutDouble(c, 48 + 16 * int(k), points[k].first);
        faultPutDouble(c, 56 + 16 * int(k), points[k].second);
    }
    return c;
}

// A line along map y = 1010 from x = 1040 to 1060: pixels 560 .. 640 on
// row 160 of the control.
QByteArray faultLine()
{
    return faultPoly(3, {{1040, 1010}, {1050, 1010}, {1060, 1010}});
}

// A grey TIFF of 4 × 2 pixels, 0x40 each, stored whole in one strip: the
// header (8 bytes), a directory of 8 entries at 8 (102 bytes), the pixels at
// 110 .. 117.
QByteArray faultTiff()
{
    QByteArray t(118, '\0');
    t[0] = 'I';
    t[1] = 'I';
    faultPut16(t, 2, 42);
    faultPut32(t, 4, 8);
    faultPut16(t, 8, 8);
    const struct {
        std::uint16_t tag, type;
        std::uint32_t value;
    } entries[] = {{256, 3, 4}, {257, 3, 2}, {258, 3, 8}, {259, 3, 1},
                   {262, 3, 1}, {273, 4, 110}, {278, 3, 2}, {279, 4, 8}};
    int at = 10;
    for (const auto &e : entries) {
        faultPut16(t, at, e.tag);
        faultPut16(t, at + 2, e.type);
        faultPut32(t, at + 4, 1);
        faultPut32(t, at + 8, static_cast<std::int32_t>(e.value));
        at += 12;
    }
    faultPut32(t, 106, 0);   // no next directory
    for (int k = 110; k < 118; ++k)
        t[k] = char(0x40);
    return t;
}

QString same(const QString &file)
{
    return QFileInfo(file).absoluteFilePath();
}

mapdata::ReadFault normalised(mapdata::ReadFault f)
{
    f.file = same(QDir::fromNativeSeparators(f.file));
    return f;
}

} // namespace

TEST(ReadFaults, EachDamagedInputIsNamedAndTheRestIsDrawn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Record 1 of layer "bad" is damaged and record 2 (a square) is sound,
    // or the layer's files or its sheet are damaged; a sound layer "good"
    // lies beside it.
    struct Case {
        const char *name;
        std::vector<QByteArray> records;      // of the line layer "bad"
        std::function<void(EngineProject &)> damage;
        const char *file;                     // the file named
        qint64 record;
        const char *why;                      // %1: the work folder
        bool lineDrawn;                       // the sound line of "bad" is drawn
    };
    const auto none = [](EngineProject &) {};
    const std::vector<Case> cases = {
        {"an unknown shape type in the header", {faultLine(), faultLine()},
         [](EngineProject &p) {
             QByteArray shp = p.dir.read(QStringLiteral("bad.shp"));
             faultPut32(shp, 32, 31);
             p.dir.write(QStringLiteral("bad.shp"), shp);
         },
         "bad.shp", 0, "неизвестный тип объектов в заголовке (31), слой не показан", false},
        {"a missing table", {faultLine(), faultLine()},
         [](EngineProject &p) { QFile::remove(p.dir.file(QStringLiteral("bad.dbf"))); }, "bad.shp", 0,
         "нет файла таблицы %1/bad.dbf, слой не показан", false},
        {"a layer file of junk", {faultLine(), faultLine()},
         [](EngineProject &p) { p.dir.write(QStringLiteral("bad.shp"), QByteArray(300, 'j')); }, "bad.shp", 0,
         "файл не является файлом слоя (код файла 1785358954 вместо 9994), слой не показан", false},
        {"a layer file cut inside its header", {faultLine(), faultLine()},
         [](EngineProject &p) {
             p.dir.write(QStringLiteral("bad.shp"), p.dir.read(QStringLiteral("bad.shp")).left(60));
         },
         "bad.shp", 0, "файл короче заголовка слоя (60 байт), слой не показан", false},
        {"a part count beyond the record",
         {faultPoly(3, {{960, 1000}, {960, 1020}, {980, 1020}}, 1000), faultLine()}, none, "bad.shp",
         1, "число частей 1000 не помещается в записи, объект не показан", true},
        {"a point count beyond the record",
         {faultPoly(3, {{960, 1000}, {960, 1020}, {980, 1020}}, 1, 4), faultLine()}, none, "bad.shp",
         1, "число точек 4 не помещается в записи, объект не показан", true},
        {"a negative point count",
         {faultPoly(3, {{960, 1000}, {960, 1020}, {980, 1020}}, 1, -4), faultLine()}, none, "bad.shp",
         1, "отрицательное число точек (-4), объект не показан", true},
        {"coordinates that are no numbers",
         {faultPoly(3, {{960, 1000}, {nan, 1020}, {980, 1020}}), faultLine()}, none, "bad.shp", 1,
         "координаты точки 2 не являются числами, объект не показан", true},
        {"a record of another shape type",
         {faultPoly(5, {{960, 1000}, {960, 1020}, {980, 1020}, {960, 1000}}), faultLine()}, none, "bad.shp", 1,
         "тип записи 5 не совпадает с типом слоя 3, объект не показан", true},
        // The block of the records has no box but the damaged record's:
        // the record is named all the same.
        {"a record of another shape type beside a null one",
         {faultPoly(5, {{960, 1000}, {960, 1020}, {980, 1020}, {960, 1000}}), faultPoly(0, {{1040, 1010}})}, none,
         "bad.shp", 1, "тип записи 5 не совпадает с типом слоя 3, объект не показан", false},
        // A box of no numbers (XMin at 4) must not take the block's box, and
        // with it the sound line, off the map.
        {"a box that is no numbers",
         {[&] {
              QByteArray c = faultPoly(3, {{960, 1000}, {960, 1020}, {980, 1020}});
              faultPutDouble(c, 4, nan);
              return c;
          }(),
          faultLine()},
         none, "bad.shp", 1, "границы записи не являются числами, объект не показан", true},
        // The part start at 44 past the three points.
        {"a part that starts past the points",
         {[] {
              QByteArray c = faultPoly(3, {{960, 1000}, {960, 1020}, {980, 1020}});
              faultPut32(c, 44, 1000000);
              return c;
          }(),
          faultLine()},
         none, "bad.shp", 1, "часть 1 начинается с точки 1000001, а точек в записи - 3, объект не показан", true},
        // Point 2's X (at 64) far east of the record's box.
        {"a point far outside the record's box",
         {[] {
              QByteArray c = faultPoly(3, {{960, 1000}, {960, 1020}, {980, 1020}});
              faultPutDouble(c, 64, 1e308);
              return c;
          }(),
          faultLine()},
         none, "bad.shp", 1, "точка 2 лежит далеко за границами записи, объект не показан", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineProject p;
        const int bad = p.addLayer(QStringLiteral("bad"), 3, c.records);
        const int good = p.addLayer(QStringLiteral("good"), 3, {faultPoly(3, {{920, 970}, {930, 970}, {940, 970}})});
        for (const int l : {bad, good}) {
            p.layer(l).PenStyle = 1;
            p.layer(l).PenWidth = 0.5;
        }
        c.damage(p);
        testsupport::ScriptedAnswers answers;
        mapengine::RenderInputs inputs;
        inputs.layerOrder = {good, bad};
        const mapengine::RenderedMap drawn = mapengine::renderMap(p.map.View(), p.map.Store(), inputs);
        EXPECT_FALSE(drawn.error);
        // The core asks nobody.
        EXPECT_TRUE(answers.messages().empty());
        std::vector<mapdata::ReadFault> faults;
        for (const mapdata::ReadFault &f : drawn.faults)
            faults.push_back(normalised(f));
        QString why = QString::fromUtf8(c.why);
        if (why.contains(u"%1"))
            why = why.arg(QDir(p.dir.path()).absolutePath());
        const mapdata::ReadFault expected{same(p.dir.file(QString::fromLatin1(c.file))), c.record, why};
        EXPECT_EQ(faults, std::vector<mapdata::ReadFault>{expected});
        // The sound layer and the sound record are drawn.
        const QImage image = mapengine::pictureImage(drawn.picture, drawn.pixels);
        EXPECT_LT(qGray(image.pixel(120, 320)), 128);   // map (930, 970)
        if (c.lineDrawn)
            EXPECT_LT(qGray(image.pixel(600, 160)), 128);
        else
            EXPECT_EQ(image.pixel(600, 160) & 0xFFFFFF, 0xFFFFFFu);
        ASSERT_EQ(drawn.shown.size(), 2u);
        EXPECT_EQ(drawn.shown[size_t(good)], std::vector<std::int8_t>{1});
        if (c.lineDrawn)
            EXPECT_EQ(drawn.shown[size_t(bad)], (std::vector<std::int8_t>{0, 1}));
    }
}

TEST(ReadFaults, ACutOrDamagedSheetIsNamedAndTheOthersArePainted)
{
    // Two sheets of 4 × 2 grey pixels: "a.tiff" on map 1000 .. 1010 × 995 ..
    // 1000 (pixels 400 .. 440 × 200 .. 220) and "b.tiff" 20 units west of it.
    struct Case {
        const char *name;
        QByteArray bytes;   // of "a.tiff"
        const char *why;
    };
    QByteArray damaged = faultTiff();
    damaged[0] = 'X';   // no byte order mark
    const std::vector<Case> cases = {
        {"cut inside its pixels", faultTiff().left(114), "Ошибка чтения файла."},
        {"cut before its directory", faultTiff().left(40), "Ошибка чтения файла."},
        {"a damaged header", damaged, "Неподдерживаемый формат изображения."},
        {"missing", QByteArray(), "файл изображения не найден"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineProject p;
        if (!c.bytes.isEmpty())
            p.dir.write(QStringLiteral("a.tiff"), c.bytes);
        p.dir.write(QStringLiteral("b.tiff"), faultTiff());
        std::vector<QByteArray> records;
        for (const auto &[name, x] : {std::pair{"a.tiff", 1000.0}, std::pair{"b.tiff", 980.0}}) {
            TRasterObject r;
            r.ImageName = QString::fromLatin1(name);
            r.ImageWidth = 4;
            r.ImageHeight = 2;
            r.Points = {{x, 1000, 0, 0}, {x + 10, 995, 4, 2}};
            raster::fitRasterToControlPoints(r);
            records.push_back(raster::encodeRasterObject(r));
        }
        const int sheets = p.addLayer(QStringLiteral("sheets"), 10, records);
        p.layer(sheets).PenMode = 4;
        testsupport::ScriptedAnswers answers;
        mapengine::RenderInputs inputs;
        inputs.layerOrder = {sheets};
        const mapengine::RenderedMap drawn = mapengine::renderMap(p.map.View(), p.map.Store(), inputs);
        EXPECT_TRUE(answers.messages().empty());
        ASSERT_EQ(drawn.faults.size(), 1u);
        EXPECT_EQ(normalised(drawn.faults[0]),
                  (mapdata::ReadFault{same(p.dir.file(QStringLiteral("a.tiff"))), 0, QString::fromUtf8(c.why)}));
        const QImage image = mapengine::pictureImage(drawn.picture, drawn.pixels);
        EXPECT_EQ(image.pixel(340, 210) & 0xFFFFFF, 0x404040u);   // "b.tiff"
        if (qstrcmp(c.name, "cut inside its pixels") == 0)
            EXPECT_EQ(image.pixel(420, 204) & 0xFFFFFF, 0x404040u);   // the row the file holds
        EXPECT_EQ(image.pixel(420, 216) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST(ReadFaults, EachFaultIsToldOncePerFileUntilTheFileChanges)
{
    testsupport::TempFolder dir;
    const QString shp = dir.write(QStringLiteral("roads.shp"), QByteArray(200, '\0'));
    const QString sheet = dir.write(QStringLiteral("a.tiff"), QByteArray("II*", 3));
    mapdata::ReadFaultNotes notes;
    const std::vector<mapdata::ReadFault> first = {
        {shp, 3, QStringLiteral("запись обрезана, объект не показан")},
        {sheet, 0, QStringLiteral("Ошибка чтения файла.")},
        {shp, 7, QStringLiteral("тип записи 3 не совпадает с типом слоя 5, объект не показан")},
        {shp, 3, QStringLiteral("запись обрезана, объект не показан")},
    };
    notes.met(first);
    const QString shpName = QDir::toNativeSeparators(same(shp)), sheetName = QDir::toNativeSeparators(same(sheet));
    EXPECT_EQ(notes.take(), (QStringList{QStringLiteral("Файл ") + shpName +
                                             QStringLiteral(":\nзапись 3: запись обрезана, объект не показан\n"
                                                            "запись 7: тип записи 3 не совпадает с типом слоя 5, "
                                                            "объект не показан"),
                                         QStringLiteral("Файл ") + sheetName +
                                             QStringLiteral(":\nОшибка чтения файла.")}));
    // Met again: nothing new. A new record of the same file: that one alone.
    notes.met(first);
    EXPECT_TRUE(notes.take().isEmpty());
    notes.met({{shp, 9, QStringLiteral("запись обрезана, объект не показан")}});
    EXPECT_EQ(notes.take(), QStringList{QStringLiteral("Файл ") + shpName +
                                        QStringLiteral(":\nзапись 9: запись обрезана, объект не показан")});
    // The file changed: told again. A sheet read whole in between: told again.
    dir.write(QStringLiteral("roads.shp"), QByteArray(300, '\0'));
    notes.readWhole(sheet);
    notes.met(first);
    EXPECT_EQ(notes.take().size(), 2);
    // Many records of one file: one message, the first ten listed.
    std::vector<mapdata::ReadFault> many;
    for (int k = 1; k <= 25; ++k)
        many.push_back({shp, 100 + k, QStringLiteral("запись обрезана, объект не показан")});
    notes.met(many);
    const QStringList told = notes.take();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].count(u'\n'), 11);
    EXPECT_TRUE(told[0].endsWith(QStringLiteral("\nи ещё записей: 15")));
}

// A layer of two hundred thousand damaged records is told in one message of a
// few lines, a reason quoting much of a file cut to a readable length. The
// faults were matched against each other one by one: minutes for this one.
TEST(ReadFaults, AFloodOfFaultsOfOneFileIsToldBounded)
{
    testsupport::TempFolder dir;
    const QString shp = dir.write(QStringLiteral("roads.shp"), QByteArray(200, '\0'));
    std::vector<mapdata::ReadFault> faults = {{shp, 1, QStringLiteral("значение ") + QString(1000000, u'ж')}};
    for (int k = 2; k <= 200000; ++k)
        faults.push_back({shp, k, QStringLiteral("запись обрезана, объект не показан")});
    faults.push_back(faults.back());
    mapdata::ReadFaultNotes notes;
    QElapsedTimer clock;
    clock.start();
    notes.met(faults);
    const QStringList told = notes.take();
    // A guard against a runaway, not a measure: it takes well under a second.
    EXPECT_LT(clock.elapsed(), 30000);
    ASSERT_EQ(told.size(), 1);
    const QStringList lines = told[0].split(u'\n');
    ASSERT_EQ(lines.size(), 12);
    // Compared by its parts: a failure would print the million characters.
    EXPECT_EQ(lines[1].size(), 229);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("запись 1: значение ") + QString(191, u'ж') + u'…'));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("ж… (знаков: 1000009)")));
    EXPECT_EQ(lines[2], QStringLiteral("запись 2: запись обрезана, объект не показан"));
    EXPECT_EQ(lines[11], QStringLiteral("и ещё записей: 199990"));
}

// ---- sheets the imaging library reads -------------------------------------------------

namespace {

// A picture whose coded data fill most of its file (noise does not pack),
// so that half its file is its header and half its rows.
QImage faultNoise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            image.setPixel(x, y, qRgb(int(seed >> 8 & 0xFF), int(seed >> 16 & 0xFF), int(seed >> 24)));
        }
    return image;
}

QByteArray faultEncoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, format == QByteArrayView("JPEG") ? 90 : -1);
    return bytes;
}

// A GIF of the picture, as the library writes one.
QByteArray faultGif(const QImage &image)
{
    testsupport::TempFolder dir;
    const QString file = dir.file(QStringLiteral("picture.gif"));
    EXPECT_EQ(platform::imaging::writeGifFrames(file, {image}, false), platform::imaging::SUCCESS);
    return testsupport::readFile(file);
}

} // namespace

TEST(ReadFaults, ASheetThatCannotBeDrawnAsStoredIsNamedInTheProgramsWordsOncePerFile)
{
    // Sheet "a" on map 1000 .. 1040 × 980 .. 1000 (pixels 400 .. 560 × 200 ..
    // 280) with the size its record states; the sound red "b.png" of 40 ×
    // 20 pixels 60 units west of it.
    const QByteArray jpeg = faultEncoded(faultNoise(160, 80), "JPEG");
    const QByteArray png = faultEncoded(faultNoise(160, 80), "PNG");
    const QByteArray gif = faultGif(faultNoise(160, 80));
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    // Sizes as "80 × 40" with no-break spaces, kept on one line.
    const auto sizeText = [](const char *picture, const char *stored) {
        const auto size = [](const char *s) { return QString::fromUtf8(s).replace(u' ', QChar(0x00A0)); };
        return QStringLiteral("Размер изображения в файле (") + size(picture) +
               QStringLiteral(") не совпадает с размером, указанным в слое (") + size(stored) + QStringLiteral(").");
    };
    struct Case {
        const char *name;
        const char *file;
        QByteArray bytes;
        QSize stored;   // the size the record states
        QString why;
    };
    const std::vector<Case> cases = {
        {"a JPEG cut in half", "a.jpg", jpeg.left(jpeg.size() / 2), {160, 80},
         QStringLiteral("Ошибка чтения файла.")},
        {"a PNG cut in half", "a.png", png.left(png.size() / 2), {160, 80}, QStringLiteral("Ошибка чтения файла.")},
        // Drawn with black rows where the file ends.
        {"a GIF cut at a quarter", "a.gif", gif.left(gif.size() / 4), {160, 80},
         QStringLiteral("Ошибка чтения файла.")},
        {"a GIF cut in half", "a.gif", gif.left(gif.size() / 2), {160, 80}, QStringLiteral("Ошибка чтения файла.")},
        {"a PNG that is no picture", "a.png", QByteArray("not a picture at all"), {160, 80},
         QStringLiteral("Неподдерживаемый формат изображения.")},
        {"a PNG of a quarter of the stored pixels", "a.png", faultEncoded(faultNoise(80, 40), "PNG"), {160, 80},
         sizeText("80 × 40", "160 × 80")},
        {"a JPEG of four times the stored pixels", "a.jpg", faultEncoded(faultNoise(320, 160), "JPEG"), {160, 80},
         sizeText("320 × 160", "160 × 80")},
        {"a TIFF smaller than stored", "a.tiff", faultTiff(), {8, 4}, sizeText("4 × 2", "8 × 4")},
        {"a TIFF larger than stored", "a.tiff", faultTiff(), {2, 1}, sizeText("4 × 2", "2 × 1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineProject p;
        const QString file = p.dir.write(QString::fromLatin1(c.file), c.bytes);
        p.dir.write(QStringLiteral("b.png"), faultEncoded(red, "PNG"));
        std::vector<QByteArray> records;
        for (const auto &[name, x, size] : {std::tuple{QString::fromLatin1(c.file), 1000.0, c.stored},
                                            std::tuple{QStringLiteral("b.png"), 940.0, QSize(40, 20)}}) {
            TRasterObject r;
            r.ImageName = name;
            r.ImageWidth = size.width();
            r.ImageHeight = size.height();
            const double units = name == u"b.png" ? 10 : 40;
            r.Points = {{x, 1000, 0, 0}, {x + units, 1000 - units / 2, size.width(), size.height()}};
            raster::fitRasterToControlPoints(r);
            records.push_back(raster::encodeRasterObject(r));
        }
        const int sheets = p.addLayer(QStringLiteral("sheets"), 10, records);
        p.layer(sheets).PenMode = 4;
        const auto redraw = [&] {
            testsupport::ScriptedAnswers answers;
            mapengine::RenderInputs inputs;
            inputs.layerOrder = {sheets};
            EXPECT_NO_THROW(p.map.Redraw(inputs));
            EXPECT_TRUE(answers.messages().empty());
            return p.map.ReadFaults().take();
        };
        // One line under the file's name, in the program's words.
        EXPECT_EQ(redraw(), QStringList{QStringLiteral("Файл ") + QDir::toNativeSeparators(same(file)) +
                                        QStringLiteral(":\n") + c.why});
        const QImage image = mapengine::pictureImage(p.map.MapPicture(), QSize(p.map.ClientWidth(), p.map.ClientHeight()));
        EXPECT_EQ(image.pixel(180, 210) & 0xFFFFFF, 0xFF0000u);   // "b.png"
        // Told once while the file stays as it is.
        EXPECT_TRUE(redraw().isEmpty());
    }
}

// ---- damaged layer files: what opening says, and what the redraws add ----

namespace {

void faultPutBE32(QByteArray &b, int at, std::int32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = char((static_cast<std::uint32_t>(v) >> (8 * (3 - k))) & 0xFF);
}

} // namespace

TEST(ReadFaults, ADamagedLayerFileIsNamedWithWhatIsWrongOncePerFile)
{
    // Layer "bad" holds two lines (records of 8 + 96 bytes: the ".shp" is
    // 308 bytes, its ".shx" 116, entries at 100 and 108); its table has two
    // rows of 11 bytes after a header of 65 (the length at 8).
    struct Case {
        const char *name;
        std::function<void(testsupport::TempFolder &)> damage;
        QStringList opening;   // %1: the work folder
        QStringList redraws;   // what the two redraws after it tell
    };
    auto edit = [](const char *file, std::function<void(QByteArray &)> change) {
        return [=](testsupport::TempFolder &dir) {
            QByteArray bytes = dir.read(QString::fromLatin1(file));
            change(bytes);
            dir.write(QString::fromLatin1(file), bytes);
        };
    };
    const QString readOnly = QStringLiteral(" Слой открыт только для чтения !");
    const std::vector<Case> cases = {
        {"the index missing", [](testsupport::TempFolder &dir) { QFile::remove(dir.file(QStringLiteral("bad.shx"))); },
         {QStringLiteral("Ошибка открытия слоя bad.shp: нет файла индекса %1/bad.shx !")}, {}},
        {"an empty index", edit("bad.shx", [](QByteArray &b) { b.clear(); }),
         {QStringLiteral("Ошибка открытия слоя bad.shp: файл индекса %1/bad.shx пуст !")}, {}},
        {"an index cut inside its header", edit("bad.shx", [](QByteArray &b) { b = b.left(60); }),
         {QStringLiteral("Ошибка открытия слоя bad.shp: файл индекса %1/bad.shx короче заголовка (60 байт) !")}, {}},
        {"an index of junk", edit("bad.shx", [](QByteArray &b) { b = QByteArray(116, 'j'); }),
         {QStringLiteral("Ошибка открытия слоя bad.shp: файл %1/bad.shx не является файлом индекса слоя "
                         "(код файла 1785358954 вместо 9994) !")},
         {}},
        {"the layer file missing",
         [](testsupport::TempFolder &dir) { QFile::remove(dir.file(QStringLiteral("bad.shp"))); },
         {QStringLiteral("Ошибка открытия слоя bad.shp: нет файла слоя %1/bad.shp !")}, {}},
        {"an index cut inside an entry", edit("bad.shx", [](QByteArray &b) { b += QByteArray(3, '\0'); }),
         {QStringLiteral("Слой bad.shp повреждён: файл индекса %1/bad.shx обрезан внутри записи (119 байт).") +
          readOnly},
         {}},
        {"an index entry into the header", edit("bad.shx", [](QByteArray &b) { faultPutBE32(b, 100, 20); }),
         {QStringLiteral("Слой bad.shp повреждён: в файле индекса %1/bad.shx запись 1 указывает не на запись "
                         "слоя, объект не показан.") +
          readOnly},
         {}},
        {"the layer file cut inside its last record", edit("bad.shp", [](QByteArray &b) { b.chop(30); }),
         {QStringLiteral("Слой bad.shp повреждён: файл %1/bad.shp обрезан (278 байт): запись 2 не помещается в "
                         "нём, объект не показан.") +
          readOnly},
         {}},
        {"the layer file cut inside its header", edit("bad.shp", [](QByteArray &b) { b = b.left(50); }),
         {QStringLiteral("Слой bad.shp повреждён: файл %1/bad.shp обрезан (50 байт): записи с 1 по 2 не помещаются "
                         "в нём, объекты не показаны.") +
          readOnly},
         {}},
        {"an empty layer file", edit("bad.shp", [](QByteArray &b) { b.clear(); }),
         {QStringLiteral("Слой bad.shp повреждён: файл %1/bad.shp пуст: записи с 1 по 2 не помещаются в нём, "
                         "объекты не показаны.") +
          readOnly},
         {}},
        {"a layer file of an unknown type", edit("bad.shp", [](QByteArray &b) { faultPut32(b, 32, 99); }), {},
         {QStringLiteral("Файл %1/bad.shp:\nнеизвестный тип объектов в заголовке (99), слой не показан")}},
        {"a table whose header length is too small", edit("bad.dbf", [](QByteArray &b) { faultPut16(b, 8, 33); }),
         {QStringLiteral("Таблица слоя bad.shp повреждена: длина заголовка - 33 байт, по описаниям полей - 65 "
                         "байт.") +
          readOnly},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineProject p;
        const fixtures::Layer files = fixtures::layer(3, {}, {faultLine(), faultLine()});
        p.dir.write(QStringLiteral("bad.shp"), files.shp);
        p.dir.write(QStringLiteral("bad.shx"), files.shx);
        p.dir.write(QStringLiteral("bad.dbf"),
                    fixtures::dbf({{"ID", 'N', 10}}, {fixtures::DbfRow{false, {"1"}}, fixtures::DbfRow{false, {"2"}}}));
        c.damage(p.dir);
        const QString work = QDir::toNativeSeparators(QDir(p.dir.path()).absolutePath());
        auto filled = [&](const QStringList &texts) {
            QStringList out;
            for (const QString &t : texts)
                out << QString(t).replace(QStringLiteral("%1"), work);
            return out;
        };

        testsupport::ScriptedAnswers answers;
        p.map.Store().OpenLayer(p.dir.file(QStringLiteral("bad.shp")), -1, true);
        QStringList opening;
        for (const mapdata::Notice &n : p.map.Store().Notices().take())
            opening << n.text;
        EXPECT_EQ(opening, filled(c.opening));

        // Each fault once over the two: none that opening told already.
        QStringList told;
        for (int redraw = 0; redraw < 2; ++redraw) {
            mapengine::RenderInputs inputs;
            inputs.layerOrder = {0};
            const mapengine::RenderedMap drawn = mapengine::renderMap(p.map.View(), p.map.Store(), inputs);
            EXPECT_FALSE(drawn.error);
            mapengine::noteReadFaults(p.map.ReadFaults(), drawn);
            told << p.map.ReadFaults().take();
        }
        EXPECT_EQ(told, filled(c.redraws));
        EXPECT_TRUE(answers.messages().empty());
    }
}

TEST(ReadFaults, AFileWhoseDamageOpeningToldIsToldAgainOnceItChanges)
{
    EngineProject p;
    const fixtures::Layer files = fixtures::layer(3, {}, {faultLine(), faultLine()});
    p.dir.write(QStringLiteral("bad.shp"), files.shp.chopped(30));
    p.dir.write(QStringLiteral("bad.shx"), files.shx);
    p.dir.write(QStringLiteral("bad.dbf"),
                fixtures::dbf({{"ID", 'N', 10}}, {fixtures::DbfRow{false, {"1"}}, fixtures::DbfRow{false, {"2"}}}));
    p.map.Store().OpenLayer(p.dir.file(QStringLiteral("bad.shp")), -1, true);
    ASSERT_EQ(p.map.Store().Notices().take().size(), 1u);
    auto redraw = [&p] {
        mapengine::RenderInputs inputs;
        inputs.layerOrder = {0};
        mapengine::noteReadFaults(p.map.ReadFaults(), mapengine::renderMap(p.map.View(), p.map.Store(), inputs));
        return p.map.ReadFaults().take();
    };
    EXPECT_TRUE(redraw().isEmpty());
    // Cut further by another program: what the drawing meets is new.
    p.dir.write(QStringLiteral("bad.shp"), files.shp.chopped(40));
    const QStringList told = redraw();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("Файл ") +
                                   QDir::toNativeSeparators(same(p.dir.file(QStringLiteral("bad.shp")))) +
                                   QStringLiteral(":\nзапись 2: ")))
        << told[0].toStdString();
}
