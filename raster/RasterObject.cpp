// The raster record's codec, its shape in the object table, and the fit of
// its rectangle to the control points.

#include "raster/RasterObject.h"

#include "mapdata/MapFunctions.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace raster {

bool decodeRasterObject(const char *data, qsizetype size, TRasterObject &out)
{
    shp::RasterRecordHead h;
    if (!shp::decodeRasterHead(data, size, h))
        return false;
    // The count read from the file is trusted only as far as the record
    // holds its points.
    if (h.NumPoints < 0 || (size - shp::RasterHeadSize) / ControlPointSize < h.NumPoints)
        return false;
    // Filled in a local so that `out` is touched only after every check has passed; a failed
    // decode leaves the caller's object as it was.
    TRasterObject r;
    r.ShapeType = h.ShapeType;
    r.XMin = h.XMin;
    r.YMin = h.YMin;
    r.XMax = h.XMax;
    r.YMax = h.YMax;
    r.ImageName = h.ImageName;
    r.ImageFlag = h.ImageFlag;
    r.ImageWidth = h.ImageWidth;
    r.ImageHeight = h.ImageHeight;
    // The check above bounds the loop: with 50 bytes after the fixed part, at most 2 points (48
    // bytes) fit, so a count of 3 was already refused.
    r.Points.resize(static_cast<size_t>(h.NumPoints));
    const char *p = data + shp::RasterHeadSize;
    // Each point takes 24 bytes: X and Y as little-endian doubles at offsets 0 and 8, Column and
    // Row as 32-bit values at 16 and 20.
    for (TControlPoint &c : r.Points) {
        c.X = shp::getLEDouble(p);
        c.Y = shp::getLEDouble(p + 8);
        c.Column = shp::getLE32(p + 16);
        c.Row = shp::getLE32(p + 20);
        p += ControlPointSize;
    }
    out = std::move(r);
    return true;
}

QByteArray encodeRasterObject(const TRasterObject &record)
{
    shp::RasterRecordHead h;
    // The written type is always stRaster, whatever record.ShapeType holds.
    h.ShapeType = shp::stRaster;
    h.XMin = record.XMin;
    h.YMin = record.YMin;
    h.XMax = record.XMax;
    h.YMax = record.YMax;
    h.ImageName = record.ImageName;
    h.ImageFlag = record.ImageFlag;
    h.ImageWidth = record.ImageWidth;
    h.ImageHeight = record.ImageHeight;
    h.NumPoints = static_cast<std::int32_t>(record.Points.size());
    // Zero-filled, so any byte of the fixed part that encodeRasterHead does not set stays zero.
    QByteArray out(shp::RasterHeadSize + ControlPointSize * qsizetype(record.Points.size()), '\0');
    char *p = out.data();
    shp::encodeRasterHead(p, h);
    p += shp::RasterHeadSize;
    for (const TControlPoint &c : record.Points) {
        shp::setLEDouble(p, c.X);
        shp::setLEDouble(p + 8, c.Y);
        shp::setLE32(p + 16, c.Column);
        shp::setLE32(p + 20, c.Row);
        p += ControlPointSize;
    }
    return out;
}

TRasterObject rasterFromShape(const TShpObject &shape)
{
    TRasterObject r;
    // A shape type of 0 falls back to stRaster; any nonzero type is kept as it is.
    r.ShapeType = shape.ShapeType ? shape.ShapeType : shp::stRaster;
    r.XMin = shape.XMin;
    r.YMin = shape.YMin;
    r.XMax = shape.XMax;
    r.YMax = shape.YMax;
    r.ImageName = shape.Text;
    r.ImageFlag = shape.ImageFlag;
    r.ImageWidth = shape.ImageWidth;
    r.ImageHeight = shape.ImageHeight;
    // Only the first part is read, its W and H carrying pixel column and row; a shape with no
    // parts gives a record with no control points.
    if (!shape.Parts.empty())
        for (const TShpPoint &p : shape.Parts.front().Points)
            r.Points.push_back(TControlPoint{p.X, p.Y, p.W(), p.H()});
    return r;
}

void shapeFromRaster(const TRasterObject &record, TShpObject &shape)
{
    shape.ShapeType = shp::stRaster;
    // The name as the record keeps it: 199 characters at most.
    shape.Text = record.ImageName.left(shp::ImageNameSize - 1);
    shape.ImageWidth = record.ImageWidth;
    shape.ImageHeight = record.ImageHeight;
    shape.ImageFlag = record.ImageFlag;
    shape.XMin = record.XMin;
    shape.YMin = record.YMin;
    shape.XMax = record.XMax;
    shape.YMax = record.YMax;
    TShpParts part;
    part.Points.reserve(record.Points.size());
    for (const TControlPoint &c : record.Points) {
        TShpPoint p;
        p.X = c.X;
        p.Y = c.Y;
        p.setWH(c.Column, c.Row);
        part.Points.push_back(p);
    }
    // Replaces whatever parts the shape had with this single one, the part rasterFromShape reads
    // back.
    shape.Parts.assign(1, std::move(part));
}

bool fitRasterToControlPoints(TRasterObject &record)
{
    const size_t n = record.Points.size();
    if (n < 2)
        return false;
    // Sums of the steps between consecutive points, the last to the first.
    long double sx = 0, sy = 0, sc = 0, sr = 0;
    // (i + 1) % n pairs the last point with the first; with two points each step is counted twice,
    // which cancels in the ratios.
    for (size_t i = 0; i < n; ++i) {
        const TControlPoint &a = record.Points[i];
        const TControlPoint &b = record.Points[(i + 1) % n];
        sx += std::fabs(static_cast<long double>(a.X) - b.X);
        sy += std::fabs(static_cast<long double>(a.Y) - b.Y);
        sc += std::fabs(static_cast<long double>(a.Column) - b.Column);
        sr += std::fabs(static_cast<long double>(a.Row) - b.Row);
    }
    // Points on one pixel column or row give no factor: the box stays.
    if (sc == 0 || sr == 0)
        return false;
    // Map units per pixel: points (100, 200) at pixel (0, 0) and (110, 190) at (10, 10) give sx =
    // 20, sc = 20, so kx = 1, and likewise ky = 1.
    const long double kx = sx / sc;
    const long double ky = sy / sr;
    long double left = 0, top = 0;
    for (const TControlPoint &p : record.Points) {
        // Each point proposes the map place of pixel (0, 0): columns run east, rows run south, so
        // the row's span is added back to Y; in the example both points give left 100, top 200.
        left += p.X - p.Column * kx;
        top += p.Y + p.Row * ky;
    }
    left /= static_cast<long double>(n);
    top /= static_cast<long double>(n);
    // With a picture of 50 × 40 pixels the example gives right 150 and bottom 160.
    const long double right = left + record.ImageWidth * kx;
    const long double bottom = top - record.ImageHeight * ky;
    // Map coordinates that are no numbers would be written into the file.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
        return false;
    // Written only once all four values are finite, so a false return leaves the box untouched.
    record.XMin = static_cast<double>(left);
    record.YMax = static_cast<double>(top);
    record.XMax = static_cast<double>(right);
    record.YMin = static_cast<double>(bottom);
    return true;
}

namespace {

// The map units per pixel of the fit on each axis; false when it has none.
bool fitFactors(const TRasterObject &record, long double &kx, long double &ky)
{
    // Fitted on a copy so the caller's box stays as it was; (XMax - XMin) / ImageWidth then reads
    // back the fit's kx, rounded through double.
    TRasterObject fitted = record;
    if (record.Points.size() < 2 || !fitRasterToControlPoints(fitted) || record.ImageWidth <= 0 ||
        record.ImageHeight <= 0)
        return false;
    kx = (static_cast<long double>(fitted.XMax) - fitted.XMin) / record.ImageWidth;
    ky = (static_cast<long double>(fitted.YMax) - fitted.YMin) / record.ImageHeight;
    // A map step of zero on an axis gives a factor of 0, which counts as no factor.
    return kx > 0 && ky > 0 && std::isfinite(kx) && std::isfinite(ky);
}

} // namespace

double controlPointsTurn(const TRasterObject &record)
{
    long double kx = 0, ky = 0;
    if (!fitFactors(record, kx, ky))
        return 0;
    const auto n = static_cast<long double>(record.Points.size());
    long double mc = 0, mr = 0, mx = 0, my = 0;
    for (const TControlPoint &p : record.Points) {
        mc += p.Column;
        mr += p.Row;
        mx += p.X;
        my += p.Y;
    }
    mc /= n;
    mr /= n;
    mx /= n;
    my /= n;
    // The picture's step (east, north) and the map's, about the middles.
    long double cross = 0, dot = 0;
    for (const TControlPoint &p : record.Points) {
        // The picture's step about the middle, in map units, with rows negated so that it points
        // north like the map's; cross and dot sum the sine and cosine parts of each pair, weighted
        // by their lengths, and atan2 of the sums is the least-squares turn; a picture step (1, 0)
        // against a map step (0, 1) gives π/2.
        const long double px = (p.Column - mc) * kx, py = -(p.Row - mr) * ky;
        const long double qx = p.X - mx, qy = p.Y - my;
        cross += px * qy - py * qx;
        dot += px * qx + py * qy;
    }
    // Both sums zero leave the turn undefined; 0 is reported.
    if (cross == 0 && dot == 0)
        return 0;
    return static_cast<double>(std::atan2(cross, dot));
}

double unturnedOffset(const TRasterObject &record)
{
    TRasterObject fitted = record;
    long double kx = 0, ky = 0;
    // fitFactors fits its own copy; this second fit is needed to read XMin and YMax.
    if (!fitFactors(record, kx, ky) || !fitRasterToControlPoints(fitted))
        return 0;
    long double most = 0;
    for (const TControlPoint &p : record.Points)
        most = std::max(most, std::hypot(p.X - (fitted.XMin + p.Column * kx), p.Y - (fitted.YMax - p.Row * ky)));
    return static_cast<double>(most);
}

bool turnedByChange(const TRasterObject &before, const TRasterObject &after)
{
    long double kx = 0, ky = 0;
    if (!fitFactors(after, kx, ky))
        return false;
    // controlPointsTurn returns 0 when `before` has no fit, so a record that first becomes
    // fittable is judged by its whole turn.
    const long double turn = std::fabs(static_cast<long double>(controlPointsTurn(after)) - controlPointsTurn(before));
    const long double span = std::hypot(after.ImageWidth * kx, after.ImageHeight * ky);
    // turn × span is the arc the far corner travels; with kx = ky = 1 and a diagonal of 1000 map
    // units, any turn above 0.001 radians counts.
    return turn * span > std::max(kx, ky);
}

QString turnedPicturesMessage(const std::vector<TurnedPicture> &turned)
{
    QStringList lines;
    for (const TurnedPicture &t : turned)
        lines << QStringLiteral("Преобразование поворачивает изображение ") + t.name + QStringLiteral(" на ") +
                     platform::floatToStrF(t.turn * 180 / std::numbers::pi, platform::FloatForm::Fixed, 15, 4) +
                     QStringLiteral("°; на карте оно кладётся без поворота, и его контрольные точки - до ") +
                     platform::floatToStrF(t.offset, platform::FloatForm::Fixed, 15, 2) +
                     QStringLiteral(" (в единицах карты) от мест, где их ставит изображение.");
    // The closing hint is added only when a picture is listed, so an empty list yields an empty
    // string.
    if (!lines.isEmpty())
        lines << QStringLiteral("Повернуть изображение можно в окне \"Координирование изображения\".");
    return lines.join(u'\n');
}

double rasterRotationAngle(const std::vector<TControlPoint> &p)
{
    // Only the first two points are used; any further ones do not change the angle.
    if (p.size() < 2)
        return 0;
    // Direction angles take the northward difference first; picture rows
    // count southward.
    const double onMap = MapFunctions::DirectionAngleRad(p[0].Y, p[0].X, p[1].Y, p[1].X);
    const double inPicture = MapFunctions::DirectionAngleRad(-static_cast<double>(p[0].Row), p[0].Column,
                                                             -static_cast<double>(p[1].Row), p[1].Column);
    return onMap - inPicture;
}

PictureReader pictureReaderOf(const QString &fileName)
{
    // Only the file's own name is searched, lowercased, and contains matches the extension
    // anywhere in it.
    const QString name = platform::extractFileName(fileName).toLower();
    if (name.contains(QLatin1String(".wmf")) || name.contains(QLatin1String(".emf")))
        return PictureReader::Metafile;
    // Tested before ".sid", so a name holding both goes to the TIFF reader; a plain ".tif" does
    // not contain ".tiff" and falls through to Imaging.
    if (name.contains(QLatin1String(".tiff")))
        return PictureReader::OwnTiff;
    if (name.contains(QLatin1String(".sid")))
        return PictureReader::MultiResolution;
    return PictureReader::Imaging;
}

} // namespace raster
