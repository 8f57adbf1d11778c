/*
 * Reads and writes picture registration files (MapInfo ".tab", ArcView ".rtr" and world files) as
 * lists of control points that pair a map x, y with a pixel column and row. Each import picks its
 * reader by extension, reads the bytes through one size-limited read and returns points, an error
 * or a notice. Each export writes the same points back in the chosen form. A second group of
 * functions serves opening a picture: it finds the world file beside it and turns six world
 * numbers into two corner points. Both groups share the number readers and the half-pixel rule
 * between pixel corners and pixel middles.
 */
#include "geodesy/RegistrationFiles.h"

#include "mapdata/ProjectFile.h"
#include "platform/IniFile.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace georef {

namespace {

// Callers pass the count of points already held plus the ones added plus one, so with 3 existing
// points the first imported one is "Pt 4".
QString pointCaption(int position)
{
    return QStringLiteral("Pt ") + QString::number(position);
}

// The part of the text before `stop` from `from` on, and the index after it
// (-1 when the stop is missing: the rest of the text).
QStringView takeUntil(QStringView text, qsizetype &from, QStringView stop)
{
    // Once a stop is missing, `from` is -1, so every later call in a chain gives an empty view;
    // the number readers then refuse it.
    if (from < 0 || from > text.size()) {
        from = -1;
        return {};
    }
    // For "1,2) (3" with from 0 and stop ",", the part is "1" and from becomes 2.
    const qsizetype end = text.indexOf(stop, from);
    QStringView part = end < 0 ? text.mid(from) : text.mid(from, end - from);
    from = end < 0 ? -1 : end + stop.size();
    return part;
}

// A number of a registration file: the US-English form, or one with a
// decimal comma; false for anything else or a value that is not finite.
bool numberOf(QStringView text, double &value)
{
    // Example: "12,5" becomes "12.5" and is read. "1,234.5" is refused because it holds a point,
    // and "1,2,3" is refused because it holds two commas.
    if (readRegNumber(text, value))
        return true;
    const QString t = text.trimmed().toString();
    return t.count(u',') == 1 && !t.contains(u'.') && readRegNumber(QString(t).replace(u',', u'.'), value);
}

// A pixel's column or row: a number within the range of whole numbers,
// rounded.
bool pixelOf(QStringView text, std::int32_t &value)
{
    double v = 0;
    // A magnitude of 2147483647 or more is refused, so the rounded value fits a 32-bit int.
    if (!numberOf(text, v) || !(std::fabs(v) < 2147483647.0))
        return false;
    value = platform::roundToInt(v);
    return true;
}

// The four values of a point of a registration file, in the file's order:
// two map values and two pixel values; false when one is no number.
struct PointValues {
    double first = 0, second = 0;
    std::int32_t column = 0, row = 0;
};
bool pointValues(QStringView first, QStringView second, QStringView column, QStringView row, PointValues &v)
{
    // The reads stop at the first one that fails, so `v` may be partly filled when this returns
    // false.
    return numberOf(first, v.first) && numberOf(second, v.second) && pixelOf(column, v.column) &&
           pixelOf(row, v.row);
}

// The four blank-separated values of an ".rtr" coordinate: column, row
// counted upward, map x, map y.
bool rtrValues(const QString &text, PointValues &v)
{
    // Runs of blanks count as one separator. Values after the fourth are ignored.
    const QStringList values = text.split(u' ', Qt::SkipEmptyParts);
    return values.size() >= 4 && pixelOf(values[0], v.column) && pixelOf(values[1], v.row) &&
           numberOf(values[2], v.first) && numberOf(values[3], v.second);
}

QString lowerExtension(const QString &fileName)
{
    // The comparison is made in lower case, so ".TAB" and ".tab" are the same kind.
    return platform::extractFileExt(fileName).toLower();
}

QByteArray joinLines(const QStringList &lines)
{
    return projectfile::encodeLines(lines);
}

QString writeFailed(const QString &fileName)
{
    return QStringLiteral("Не удалось записать файл ") + fileName;
}

} // namespace

QString regNumber(double value)
{
    char buffer[64];
    // "%.15g" keeps 15 significant digits and switches to exponent form for very large or very
    // small values: 0.1 gives "0.1", 1e20 gives "1e+20".
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return QString::fromLatin1(buffer);
}

bool readRegNumber(QStringView text, double &value)
{
    bool ok = false;
    // The C locale reads a decimal point whatever the user's locale is. Surrounding blanks are
    // trimmed, and infinities and NaN are refused below.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

std::optional<QByteArray> readRegistrationFile(const QString &fileName)
{
    QFile file(platform::resolvePath(fileName));
    // Every failure (no file, no opening, too large) gives the same nullopt, so callers cannot
    // tell them apart.
    if (!platform::fileExists(fileName) || !file.open(QIODevice::ReadOnly) || file.size() > kMaxRegistrationFileSize)
        return std::nullopt;
    // Only what the file holds is asked for: a read of the largest size
    // would take a buffer of that size for a file of a few lines.
    return file.read(file.size());
}

QStringList registrationLines(const QByteArray &bytes)
{
    return projectfile::decodeLines(bytes);
}

// ---- the registration form --------------------------------------------------------

QString worldFilePatterns()
{
    QStringList patterns;
    // Each extension becomes a glob, for example ".tfw" gives "*.tfw", and the globs are joined
    // with ';'.
    for (const char *ext : worldFileExtensions)
        patterns << u'*' + QLatin1String(ext);
    return patterns.join(u';');
}

RegFileKind regFileKind(const QString &fileName)
{
    const QString ext = lowerExtension(fileName);
    if (ext == QLatin1String(".tab"))
        return RegFileKind::Tab;
    if (ext == QLatin1String(".rtr"))
        return RegFileKind::Rtr;
    if (std::any_of(worldFileExtensions.begin(), worldFileExtensions.end(),
                    [&](const char *e) { return ext == QLatin1String(e); }))
        return RegFileKind::World;
    return RegFileKind::None;
}

QString notRegistrationFileMessage(const QString &fileName)
{
    QStringList world;
    for (const char *ext : worldFileExtensions)
        world << QLatin1String(ext);
    return QStringLiteral("Файл ") + fileName +
           QStringLiteral(" не является файлом привязки: читаются файлы MapInfo (.tab), ArcView (.rtr) и World "
                          "Image (") +
           world.join(QStringLiteral(", ")) + QStringLiteral(")");
}

namespace {

// An unreadable file gives an empty result with no points and no error; a bad number or placement
// gives an error and no points.
RegImport importWorld(const QString &fileName, int existing, const std::function<bool(int &, int &)> &pictureSize)
{
    RegImport out;
    const std::optional<QByteArray> bytes = readRegistrationFile(fileName);
    if (!bytes)
        return out;
    std::vector<double> numbers;
    for (const QString &line : registrationLines(*bytes)) {
        // Only the first six numbers count; lines after them are not read.
        if (numbers.size() == 6)
            break;
        // Blank lines (a last empty line of another program) hold no number.
        if (line.trimmed().isEmpty())
            continue;
        double v = 0;
        if (!readRegNumber(line, v)) {
            out.error = badRegistrationMessage(fileName) + QStringLiteral(": \"") + line.trimmed() +
                        QStringLiteral("\" не является числом (числа файла привязки пишутся с десятичной точкой)");
            return out;
        }
        numbers.push_back(v);
    }
    // Fewer than six numbers place no picture.
    if (numbers.size() <= 5) {
        out.error = badRegistrationMessage(fileName);
        return out;
    }
    // The lines are taken in world-file order: the 1st and 4th are the pixel sizes, the 2nd and
    // 3rd the rotation terms, the 5th and 6th the position.
    const WorldPlacement world{numbers[0], numbers[3], numbers[4], numbers[5], numbers[1], numbers[2]};
    // Pixels of no size place the picture nowhere.
    if (world.A == 0 || world.E == 0) {
        out.error = badRegistrationMessage(fileName);
        return out;
    }
    int w = 0, h = 0;
    // With no size callback, or one that fails, the size is 0 by 0. Both corner points then fall
    // on pixel (0, 0).
    if (pictureSize && !pictureSize(w, h)) {
        w = 0;
        h = 0;
    }
    const std::optional<std::vector<OpenedPoint>> corners = worldFileCorners(world, w, h);
    if (!corners) {
        out.error = worldPlacementRefusal(fileName, world, w, h);
        return out;
    }
    for (const OpenedPoint &p : *corners)
        out.points.push_back(RegPoint{pointCaption(existing + static_cast<int>(out.points.size()) + 1), p.X, p.Y,
                                      p.Column, p.Row});
    // Rotation terms do not stop the import: the points are placed unturned, and the notice says
    // how far the other corners are off.
    if (world.B != 0 || world.D != 0)
        out.notice = worldRotationMessage(fileName, world, w, h);
    return out;
}

RegImport importRtr(const QString &fileName, int existing)
{
    RegImport out;
    // The read only checks that the file exists and is within the size limit; the INI reader opens
    // the file itself.
    if (!readRegistrationFile(fileName))
        return out;
    platform::IniFile ini(platform::resolvePath(fileName));
    const QString tics = QStringLiteral("Tics");
    if (!ini.valueExists(tics, QStringLiteral("Number")))
        return out;
    // A count beyond the section's keys names points the file does not hold:
    // taking it as it stands would add millions of empty points.
    const int keys = static_cast<int>(ini.sectionKeys(tics).size());
    // Example: "Number=1000000" in a section of 5 keys gives 5 loops. The key count includes the
    // Label and Number keys, so it is only an upper bound.
    const int number = std::clamp(ini.readInteger(tics, QStringLiteral("Number"), 0), 0, keys);
    // The height comes from the [Size] section, as the export writes it, and is 0 when absent;
    // rows are turned with it below.
    const std::int32_t height = ini.readInteger(QStringLiteral("Size"), QStringLiteral("Height"), 0);
    for (int i = 0; i < number; ++i) {
        // A point the count names but the file does not hold is no point.
        const QString coord = QStringLiteral("Tic%1Coord").arg(i);
        if (!ini.valueExists(tics, coord))
            continue;
        PointValues v;
        if (!rtrValues(ini.readString(tics, coord, QString()), v)) {
            // One malformed coordinate discards every point read so far and reports the file.
            out.points.clear();
            out.error = badRegistrationMessage(fileName);
            return out;
        }
        RegPoint p;
        const int position = existing + static_cast<int>(out.points.size()) + 1;
        // The default caption counts only the points actually added, so skipped indices leave no
        // gaps in "Pt N".
        p.Label = ini.readString(tics, QStringLiteral("Tic%1Label").arg(i), pointCaption(position));
        p.Column = v.column;
        // The file counts rows upward. With height 1000, a stored row of 200 becomes row 800. The
        // subtraction is done in 64 bits and clamped to int32.
        p.Row = static_cast<std::int32_t>(std::clamp<qint64>(qint64(height) - v.row, INT32_MIN, INT32_MAX));
        p.X = v.first;
        p.Y = v.second;
        out.points.push_back(p);
    }
    return out;
}

RegImport importTab(const QString &fileName, int existing)
{
    RegImport out;
    const std::optional<QByteArray> bytes = readRegistrationFile(fileName);
    if (!bytes)
        return out;
    for (const QString &line : registrationLines(*bytes)) {
        // Only control-point lines, which start with exactly two blanks and "(", are read. Header
        // and CoordSys lines are skipped.
        if (!line.startsWith(QLatin1String("  (")))
            continue;
        const QStringView text(line);
        qsizetype at = 3;
        // For `  (500000,6000000) (0,0) Label "A",` this gives x "500000", y "6000000", column
        // "0", row "0", and the label below gives "A".
        const QStringView x = takeUntil(text, at, u","), y = takeUntil(text, at, u") (");
        const QStringView column = takeUntil(text, at, u","), row = takeUntil(text, at, u") Label \"");
        PointValues v;
        if (!pointValues(x, y, column, row, v)) {
            out.points.clear();
            out.error = badRegistrationMessage(fileName);
            return out;
        }
        RegPoint p;
        p.X = v.first;
        p.Y = v.second;
        p.Column = v.column;
        p.Row = v.row;
        // A missing closing quote takes the rest of the line. When an earlier stop was missing,
        // the label is empty and gets a caption.
        p.Label = takeUntil(text, at, u"\"").toString();
        if (p.Label.isEmpty())
            p.Label = pointCaption(existing + static_cast<int>(out.points.size()) + 1);
        out.points.push_back(p);
    }
    return out;
}

} // namespace

RegImport importControlPoints(const QString &fileName, int existing,
                              const std::function<bool(int &width, int &height)> &pictureSize)
{
    // A name of any other kind gives an empty result: no points and no error.
    switch (regFileKind(fileName)) {
    case RegFileKind::World: return importWorld(fileName, existing, pictureSize);
    case RegFileKind::Rtr: return importRtr(fileName, existing);
    case RegFileKind::Tab: return importTab(fileName, existing);
    case RegFileKind::None: break;
    }
    return {};
}

QString placementBeyondMapMessage(const QString &fileName)
{
    return QStringLiteral("Координаты за пределами карты в файле ") + fileName;
}

QString collinearPointsMessage()
{
    return QStringLiteral("Узловые точки не должны находиться на одной вертикальной или горизонтальной прямой");
}

QString badRegistrationMessage(const QString &fileName)
{
    return QStringLiteral("Неверный формат файла ") + fileName;
}

std::optional<std::vector<double>> worldFileNumbers(const std::vector<RegPoint> &points)
{
    // Fewer than two points give nullopt, which the export reports as collinear points.
    if (points.size() < 2)
        return std::nullopt;
    // The first point of the smallest and of the largest column and row.
    size_t minC = 0, maxC = 0, minR = 0, maxR = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        if (points[i].Column < points[minC].Column)
            minC = i;
        if (points[i].Column > points[maxC].Column)
            maxC = i;
        if (points[i].Row < points[minR].Row)
            minR = i;
        if (points[i].Row > points[maxR].Row)
            maxR = i;
    }
    const double dc = static_cast<double>(points[maxC].Column) - points[minC].Column;
    const double dr = static_cast<double>(points[maxR].Row) - points[minR].Row;
    if (dc == 0 || dr == 0)
        return std::nullopt;
    // A comes only from the two column extremes, and E only from the two row extremes. The other
    // points and the other axis of each pair do not enter.
    const double A = (points[maxC].X - points[minC].X) / dc;
    const double E = (points[maxR].Y - points[minR].Y) / dr;
    // The control points' pixel positions are pixel corners; a world file
    // names the middle of the top-left pixel, half a pixel on.
    const double C = points[minC].X - points[minC].Column * A + A / 2;
    const double F = points[minR].Y - points[minR].Row * E + E / 2;
    return std::vector<double>{A, 0, 0, E, C, F};
}

QByteArray worldFileText(const std::vector<double> &numbers)
{
    QStringList lines;
    for (size_t i = 0; i < numbers.size(); ++i)
        lines << ((i == 1 || i == 2) ? QStringLiteral("0") : regNumber(numbers[i]));
    return joinLines(lines);
}

QByteArray tabFileText(const QString &picturePath, const std::vector<RegPoint> &points)
{
    QStringList lines = {QStringLiteral("!table"), QStringLiteral("!version 300"),
                         QStringLiteral("!charset WindowsCyrillic"), QString(), QStringLiteral("Definition Table"),
                         QStringLiteral("  File \"%1\"").arg(picturePath), QStringLiteral("  Type \"RASTER\"")};
    for (size_t i = 0; i < points.size(); ++i) {
        const RegPoint &p = points[i];
        QString line = QStringLiteral("  (%1,%2) (%3,%4) Label \"%5\"")
                           .arg(regNumber(p.X), regNumber(p.Y))
                           .arg(p.Column)
                           .arg(p.Row)
                           .arg(p.Label);
        // Every point line but the last ends with a comma.
        if (i + 1 < points.size())
            line += u',';
        lines << line;
    }
    // The coordinate system is always written as non-earth metres.
    lines << QStringLiteral("  CoordSys NonEarth Units \"m\"") << QStringLiteral("  Units \"m\"");
    return joinLines(lines);
}

QString exportControlPoints(const QString &fileName, const QString &picturePath, const std::vector<RegPoint> &points,
                            int width, int height)
{
    switch (regFileKind(fileName)) {
    case RegFileKind::World: {
        // Fewer than two points share their column and row as surely as
        // points on one line do: the user hears it rather than nothing.
        const std::optional<std::vector<double>> numbers = worldFileNumbers(points);
        if (!numbers)
            return collinearPointsMessage();
        return platform::writeFileAtomically(platform::resolvePath(fileName), worldFileText(*numbers))
                   ? QString()
                   : writeFailed(fileName);
    }
    case RegFileKind::Rtr: {
        platform::IniFile ini(platform::resolvePath(fileName));
        const QString source = QStringLiteral("Source Image"), size = QStringLiteral("Size"),
                      tics = QStringLiteral("Tics");
        // Each write runs only while all earlier ones succeeded. The first failure stops the rest
        // and gives the write-failed message.
        bool ok = ini.writeInteger(source, QStringLiteral("Width"), width) &&
                  ini.writeInteger(source, QStringLiteral("Height"), height) &&
                  ini.writeString(source, QStringLiteral("File Name"), picturePath) &&
                  ini.writeInteger(size, QStringLiteral("Width"), width) &&
                  ini.writeInteger(size, QStringLiteral("Height"), height);
        // The old [Tics] section is erased first, so keys of a longer earlier list do not remain
        // after the new count.
        if (ok && ini.sectionExists(tics))
            ok = ini.eraseSection(tics);
        ok = ok && ini.writeInteger(tics, QStringLiteral("Number"), static_cast<int>(points.size()));
        for (size_t i = 0; ok && i < points.size(); ++i) {
            const RegPoint &p = points[i];
            // Rows count upward in this file.
            ok = ini.writeString(tics, QStringLiteral("Tic%1Coord").arg(i),
                                 QStringLiteral("%1 %2 %3 %4")
                                     .arg(p.Column)
                                     .arg(static_cast<qint64>(height) - p.Row)
                                     .arg(regNumber(p.X), regNumber(p.Y))) &&
                 ini.writeString(tics, QStringLiteral("Tic%1Label").arg(i), p.Label);
        }
        return ok ? QString() : writeFailed(fileName);
    }
    case RegFileKind::Tab:
        return platform::writeFileAtomically(platform::resolvePath(fileName), tabFileText(picturePath, points))
                   ? QString()
                   : writeFailed(fileName);
    case RegFileKind::None: break;
    }
    return {};
}

// ---- the open-image command -------------------------------------------------------

bool isWorldFileName(const QString &fileName)
{
    // The name is upper-cased and searched for each text anywhere in it, so "MAP.TFW" and
    // "map.tifw" both match.
    static const std::array<const char *, 11> texts = {".BMPW", ".JGW",  ".JPGW", ".JPEGW", ".TFW", ".TIFW",
                                                       ".TIFFW", ".SIDW", ".SDW",  ".GFW",   ".GIFW"};
    const QString upper = platform::extractFileName(fileName).toUpper();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const char *t) { return upper.contains(QLatin1String(t)); });
}

QString worldFilePictureName(const QString &worldFile)
{
    const QString upper = platform::extractFileName(worldFile).toUpper();
    QString name = worldFile;
    // chopped(3) drops the last three characters: "map.tfw" gives "map.TIF". The other kinds only
    // lose their final 'w': "map.tifw" gives "map.tif".
    if (upper.contains(QLatin1String(".SDW")))
        name = worldFile.chopped(3) + QStringLiteral("SID");
    else if (upper.contains(QLatin1String(".TFW")))
        name = worldFile.chopped(3) + QStringLiteral("TIF");
    else if (upper.contains(QLatin1String(".JGW")))
        name = worldFile.chopped(3) + QStringLiteral("JPG");
    else if (upper.contains(QLatin1String(".GFW")))
        name = worldFile.chopped(3) + QStringLiteral("GIF");
    else
        name.chop(1);
    // The name as it lies on the disk, which may differ in case.
    const QString existing = platform::findExistingPath(name);
    // When no file on disk matches, the name built above is returned as it stands.
    return existing.isEmpty() || !platform::fileExists(existing) ? name : existing;
}

std::optional<WorldPlacement> readWorldPlacement(const QByteArray &bytes)
{
    std::vector<double> numbers;
    for (const QString &line : registrationLines(bytes)) {
        if (numbers.size() == 6)
            break;
        // Blank lines (a last empty line of another program) hold no number.
        if (line.trimmed().isEmpty())
            continue;
        double v = 0;
        // Unlike the import, a decimal comma is read here, through numberOf.
        if (!numberOf(line, v))
            return std::nullopt;
        numbers.push_back(v);
    }
    // Fewer than six numbers, or a zero pixel size, give nullopt with no message.
    if (numbers.size() < 6 || numbers[0] == 0 || numbers[3] == 0)
        return std::nullopt;
    return WorldPlacement{numbers[0], numbers[3], numbers[4], numbers[5], numbers[1], numbers[2]};
}

double WorldPlacement::rotationDegrees() const
{
    // Example: A = 1 and D = 1 give atan2(1, 1), which is 45 degrees.
    return std::atan2(D, A) * 180 / std::numbers::pi;
}

QString worldRotationMessage(const QString &fileName, const WorldPlacement &world, int width, int height)
{
    // Laid unturned, the top-right corner takes the x of the bottom-right
    // and the y of the top-left; the bottom-left is off by the same.
    const double offX = world.B * height, offY = world.D * width;
    const double off = std::hypot(offX, offY);
    QString where;
    // Without a known size no distance can be worked out, so the message only says that two
    // corners are misplaced.
    if (width > 0 && height > 0)
        where = QStringLiteral("левый верхний и правый нижний углы изображения - там, где их ставит файл, а правый "
                               "верхний и левый нижний - в ") +
                platform::floatToStrF(off, platform::FloatForm::Fixed, 15, 2) +
                QStringLiteral(" (в единицах карты) от мест, где их ставит файл");
    else
        where = QStringLiteral("левый верхний и правый нижний углы изображения - там, где их ставит файл, а два "
                               "других - не там");
    return QStringLiteral("Файл привязки ") + fileName + QStringLiteral(" поворачивает изображение на ") +
           platform::floatToStrF(world.rotationDegrees(), platform::FloatForm::Fixed, 15, 4) +
           QStringLiteral("°. На карте изображение кладётся без поворота: ") + where +
           QStringLiteral("; повернуть изображение можно в окне \"Координирование изображения\".");
}

namespace {

// The map points of the picture's first and far corners (pixel corners (0, 0)
// and (w, h), half a pixel before the middles the numbers count from),
// whether both lie within any map and whether they make a sheet of some
// size.
struct WorldCorners {
    double x0, y0, x1, y1;
    bool inside, sized;
};

WorldCorners worldCornersOf(const WorldPlacement &world, std::int32_t w, std::int32_t h)
{
    // C and F name the middle of pixel (0, 0), so a corner lies half a pixel before it. With C =
    // 100.5 and A = 1, at(0, 0) gives x = 100.
    auto at = [&](double c, double r) {
        return std::pair{world.C + world.A * (c - 0.5) + world.B * (r - 0.5),
                         world.F + world.D * (c - 0.5) + world.E * (r - 0.5)};
    };
    const auto [x0, y0] = at(0, 0);
    const auto [x1, y1] = at(w, h);
    // A corner counts as inside when both of its coordinates lie within kMaxMapCoordinate in
    // absolute value.
    auto within = [](double v) { return std::fabs(v) <= kMaxMapCoordinate; };
    // Pixels so small that the far corner falls on the first place a sheet
    // of no size, which no scale shows.
    return {x0, y0, x1, y1, within(x0) && within(y0) && within(x1) && within(y1),
            w <= 0 || h <= 0 || (x1 != x0 && y1 != y0)};
}

} // namespace

std::optional<std::vector<OpenedPoint>> worldFileCorners(const WorldPlacement &world, std::int32_t w,
                                                         std::int32_t h)
{
    const WorldCorners c = worldCornersOf(world, w, h);
    // Both tests must pass. Each one gives its own refusal text through worldPlacementRefusal.
    if (!c.inside || !c.sized)
        return std::nullopt;
    // The pixel positions are corners, matching the points worldFileNumbers reads back with its
    // half-pixel shift.
    return std::vector<OpenedPoint>{OpenedPoint{c.x0, c.y0, 0, 0}, OpenedPoint{c.x1, c.y1, w, h}};
}

QString worldPlacementRefusal(const QString &fileName, const WorldPlacement &world, std::int32_t w, std::int32_t h)
{
    const WorldCorners c = worldCornersOf(world, w, h);
    // The small-pixel text is given only when the corners are inside the map. Any corner outside
    // gives the beyond-map text, even when the sheet also has no size.
    if (c.inside && !c.sized)
        return QStringLiteral("Размер пиксела в файле ") + fileName +
               QStringLiteral(" слишком мал: изображение не имело бы размера на карте");
    return placementBeyondMapMessage(fileName);
}

QString worldFileBeside(const QString &picture)
{
    const QString ext = platform::extractFileExt(picture);
    // An extension of fewer than three characters, such as ".a", names no world file.
    if (ext.size() < 3)
        return {};
    const QString base = picture.chopped(ext.size());
    // ".tif": ".tfw" (first and last letter and "w") and ".tifw".
    for (const QString &candidate : {base + ext.left(2) + ext.right(1) + u'w', base + ext + u'w'}) {
        // A candidate not among the known world-file names is skipped: ".png" gives ".pgw" and
        // ".pngw", so nothing is found.
        if (!isWorldFileName(candidate))
            continue;
        const QString found = platform::findExistingPath(candidate);
        if (!found.isEmpty() && platform::fileExists(found))
            return found;
    }
    return {};
}

OpenedRegistration readTabForOpen(const QByteArray &bytes, bool xy)
{
    OpenedRegistration out;
    for (const QString &line : registrationLines(bytes)) {
        const QStringView text(line);
        // Only the first "File" line is taken. f + 8 is just past the opening quote, and the
        // closing quote is cut only when any text follows.
        if (const qsizetype f = text.indexOf(u"  File \""); f >= 0 && out.picture.isEmpty()) {
            // The text after the quote without its last character.
            out.picture = text.mid(f + 8).chopped(text.size() > f + 8 ? 1 : 0).toString();
            continue;
        }
        const qsizetype p = text.indexOf(u"  (");
        if (p < 0)
            continue;
        qsizetype at = p + 3;
        const QStringView first = takeUntil(text, at, u",");
        const QStringView second = takeUntil(text, at, u")");
        // After the first pair, the pixel pair starts after the next '(', so the blanks between
        // the two pairs may vary.
        at = at < 0 ? -1 : text.indexOf(u'(', at);
        if (at >= 0)
            ++at;
        const QStringView column = takeUntil(text, at, u","), row = takeUntil(text, at, u")");
        PointValues v;
        if (!pointValues(first, second, column, row, v)) {
            // A bad point marks the file as damaged and drops all points, so no partial placement
            // is opened.
            out.damaged = true;
            out.points.clear();
            return out;
        }
        OpenedPoint point;
        point.Column = v.column;
        point.Row = v.row;
        // With `xy` false, the file's first value is taken as Y and the second as X.
        point.X = xy ? v.first : v.second;
        point.Y = xy ? v.second : v.first;
        out.points.push_back(point);
    }
    return out;
}

OpenedRegistration readRtrForOpen(const QByteArray &bytes)
{
    OpenedRegistration out;
    bool width = false, height = false, name = false;
    const auto whole = [](QStringView text) {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        return ok ? v : 0;
    };
    for (const QString &line : registrationLines(bytes)) {
        const QStringView text(line);
        // The first line holding each key wins, and a line is checked for one key only, in this
        // order. In the file the export writes, [Source Image] comes first, so its Width and
        // Height are taken.
        if (!width && text.contains(u"Width=")) {
            width = true;
            out.width = whole(text.mid(text.indexOf(u"Width=") + 6));
        } else if (!height && text.contains(u"Height=")) {
            height = true;
            out.height = whole(text.mid(text.indexOf(u"Height=") + 7));
        } else if (!name && text.contains(u"File Name")) {
            name = true;
            // The 10 skips "File Name" and the one character after it, the '='.
            out.picture = text.mid(text.indexOf(u"File Name") + 10).toString();
        } else if (height && text.contains(u"Coord=")) {
            PointValues v;
            if (!rtrValues(text.mid(text.indexOf(u"Coord=") + 6).toString(), v)) {
                out.damaged = true;
                out.points.clear();
                return out;
            }
            OpenedPoint p;
            p.Column = v.column;
            p.Row = static_cast<std::int32_t>(std::clamp<qint64>(qint64(out.height) - v.row, INT32_MIN, INT32_MAX));
            p.X = v.first;
            p.Y = v.second;
            out.points.push_back(p);
        }
    }
    return out;
}

QString completePictureName(const QString &picture, const QString &registrationFile, const QString &workDir)
{
    // A name that already holds a folder, or an empty one, is returned unchanged.
    if (platform::lastSeparator(picture) >= 0 || picture.isEmpty())
        return picture;
    const QString folder = platform::extractFilePath(registrationFile);
    const QString work = platform::normalizePath(workDir).toLower();
    // When the registration file's folder contains the work folder (compared normalised and in
    // lower case), the bare name is kept. Otherwise it gets the registration file's folder in
    // front.
    if (!work.isEmpty() && platform::normalizePath(folder).toLower().contains(work))
        return picture;
    return folder + picture;
}

} // namespace georef
