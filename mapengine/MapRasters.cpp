// Raster objects on the map control: reading, writing and appending their
// records, the picture's size, the initial control points, and drawing the
// picture in its box.

#include "mapengine/CanvasHelpers.h"
#include "mapengine/EditSupport.h"
#include "mapengine/MapControlCore.h"
#include "mapengine/ViewPainter.h"

#include "mapdata/BinaryFile.h"
#include "mapdata/LayerFiles.h"
#include "mapdata/LayerWriting.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "raster/ImagingRoutines.h"
#include "raster/LeadImage.h"
#include "raster/RasterObject.h"
#include "raster/SheetMessages.h"
#include "raster/TiffDrawing.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace platform::gdi;

namespace {

using mapdata::layerfiles::TripleExts;

// The canvas in pixel units while a picture is drawn, in 0.01 mm again after,
// however the drawing ends; in units `detail` times finer than its pixels
// when asked (a picture read at a finer resolution than the device's).
class PixelUnits {
public:
    explicit PixelUnits(Canvas &canvas, int detail = 1) : canvas_(canvas), fine_(detail > 1)
    {
        if (!fine_) {
            mapengine::detail::setMapMode(canvas_, MM_TEXT);
            return;
        }
        mapengine::detail::setMapMode(canvas_, MM_ANISOTROPIC);
        canvas_.setWindowExt(detail, detail);
        canvas_.setViewportExt(1, 1);
    }
    ~PixelUnits()
    {
        if (fine_) {
            canvas_.setWindowExt(1, 1);
            canvas_.setViewportExt(1, 1);
        }
        mapengine::detail::setMapMode(canvas_, MM_HIMETRIC);
    }
    PixelUnits(const PixelUnits &) = delete;
    PixelUnits &operator=(const PixelUnits &) = delete;

private:
    Canvas &canvas_;
    bool fine_;
};

// The picture file of that name as found on disk; empty when there is none.
QString existingPicture(const QString &name)
{
    return platform::fileExists(name) ? platform::findExistingPath(name) : QString();
}

int clampInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// ---- the record ---------------------------------------------------------------------

bool MapControlCore::ReadRasterObject(int layer, int index, TRasterObject &record)
{
    if (!store_.validLayer(layer))
        return false;
    const TMapLayer &L = store_.Project().Layers[static_cast<size_t>(layer)];
    if (index < 0 || static_cast<size_t>(index) >= L.Objects.size())
        return false;
    // Read through the layer's kept files, as every reader of records.
    mapdata::KeptFile *shpFile = store_.LayerRecordFile(layer);
    if (!shpFile)
        return false;
    const QByteArrayView head = shpFile->head();
    shp::FileHeader header;
    if (!shp::decodeFileHeader(head.data(), head.size(), header) || header.ShapeType != shp::stRaster)
        return false;
    // An edited object is read from its copy in the journal.
    const QByteArrayView content = store_.Record(layer, index).content();
    return raster::decodeRasterObject(content.data(), content.size(), record);
}

void MapControlCore::WriteRasterObject(int layer, int index, const TRasterObject &record)
{
    TMapObject *obj = mapengine::edit::objectAt(*this, layer, index);
    if (!mapengine::edit::editableLayerAt(*this, layer) || !obj)
        return;
    raster::shapeFromRaster(record, *obj->Shape);
    mapengine::edit::finishEdit(*this, layer, index);
}

bool MapControlCore::AppendRasterObject(const TRasterObject &record, const QString &newLayerBase)
{
    const int layer = store_.Project().ActiveLayer;
    if (!mapengine::edit::editableLayerAt(*this, layer))
        return false;
    TMapLayer &L = store_.Project().Layers[static_cast<size_t>(layer)];
    const QByteArray content = raster::encodeRasterObject(record);
    const mapdata::Box box{record.XMin, record.YMin, record.XMax, record.YMax};
    const auto noValues = [](platform::db::Table &) {};

    QString shpName, shxName, dbfName;
    if (mapengine::edit::isImageLayer(L)) {
        if (!store_.writableLayerFiles(L.FileName, shpName, shxName, dbfName))
            return false;
        shp::FileHeader header;
        if (!layerwrite::readLayerHeader(shpName, header) || header.ShapeType != shp::stRaster)
            return false;
        if (appendLayerRecord(layer, shpName, shxName, dbfName, header, content, box, box, false, noValues) < 0)
            return false;
        // The layer's extent is the header's, grown by the record.
        return true;
    }

    // A new image layer: the templates copied onto the names the user gave
    // (the window asked, and asked whether files of that name go).
    const QString target = newLayerBase.trimmed();
    if (target.isEmpty())
        return false;
    const QString templateBase = platform::joinPath(store_.ProgramDir(), u"Default\\image");
    std::array<QString, 3> files;
    for (int k = 0; k < 3; ++k) {
        const QString from = platform::findExistingPath(templateBase + QLatin1String(TripleExts[k]));
        files[size_t(k)] = platform::resolvePath(target + QLatin1String(TripleExts[k]));
        if (from.isEmpty() || !mapdata::copyFileOverwrite(from, files[size_t(k)]))
            return false;
    }
    for (const QString &f : files)
        if (mapdata::isReadOnlyFile(f))
            return false;
    shp::FileHeader header;
    std::int32_t entries = 0;
    shp::IndexEntry previous;
    // After the records the files already hold.
    if (!layerwrite::readLayerHeader(files[0], header) || !layerwrite::lastIndexEntry(files[1], entries, previous))
        return false;
    layerwrite::AppendedRecord written;
    return layerwrite::appendRecord(store_.fileOps(), store_.Notices(), store_.WorkDir(), files, header, entries, previous, content, box, noValues,
                                    written);
}

// ---- size and control points ----------------------------------------------------------

void MapControlCore::LoadRasterSize(TRasterObject &record)
{
    const QString name = record.ImageName;
    // A relative name lies in the work folder.
    const QString file = existingPicture(platform::resolveIn(store_.WorkDir(), name));
    if (file.isEmpty()) {
        store_.Notices().warning(QStringLiteral("Невозможно открыть изображение ") + name + QStringLiteral(" !"));
        record.ImageWidth = 100;
        record.ImageHeight = 100;
        return;
    }
    std::int32_t width = 0, height = 0, divX = 0, divY = 0;
    if (imaging_->GetImageFileInfo(ImagingParent(), file, width, height, divX, divY)) {
        record.ImageWidth = width;
        record.ImageHeight = height;
        FRasterDivX = divX;
        FRasterDivY = divY;
    }
}

bool MapControlCore::FitRasterToControlPoints(TRasterObject &record)
{
    return raster::fitRasterToControlPoints(record);
}

void MapControlCore::FitRasterToWindow(TRasterObject &record)
{
    const raster::Edges e =
        raster::fitToWindowPixels(record.ImageWidth, record.ImageHeight, ClientWidth(), ClientHeight());
    // A window pixel as a map point.
    auto mapPoint = [&](std::int64_t x, std::int64_t y) {
        TMapPoint p;
        LogicalToMap(QPointF(x * view_.UnitsPerPixelX, -y * view_.UnitsPerPixelY), p);
        return p;
    };
    const TMapPoint a = mapPoint(e.left, e.top), b = mapPoint(e.right, e.bottom);
    record.Points = {TControlPoint{a.X, a.Y, 0, 0}, TControlPoint{b.X, b.Y, record.ImageWidth, record.ImageHeight}};
}

void MapControlCore::PlaceRasterAtScale(TRasterObject &record, double denominator)
{
    TMapPoint centre;
    LogicalToMap(QPointF(ClientWidth() / 2 * view_.UnitsPerPixelX, -(ClientHeight() / 2) * view_.UnitsPerPixelY), centre);
    const double gx = raster::halfSpanAtScale(record.ImageWidth, FRasterDivX, denominator);
    const double gy = raster::halfSpanAtScale(record.ImageHeight, FRasterDivY, denominator);
    record.Points = {TControlPoint{centre.X - gx, centre.Y + gy, 0, 0},
                     TControlPoint{centre.X + gx, centre.Y - gy, record.ImageWidth, record.ImageHeight}};
}

double MapControlCore::RasterRotationAngle(const TRasterObject &record) const
{
    return raster::rasterRotationAngle(record.Points);
}

// ---- drawing ------------------------------------------------------------------------

namespace mapengine {

raster::Edges ViewPainter::RasterCorners(const Canvas &canvas, double xMin, double yMin, double xMax,
                                        double yMax, int detail) const
{
    // Picture points without rounding and without the pull towards the
    // view that drawing far vertices takes, so a picture much larger than
    // the view keeps its scale; then the canvas's own mapping, as the
    // vector data takes it.
    auto device = [&](long double x, long double y) {
        const long double X = (x - static_cast<long double>(view_.CenterX)) * view_.Scale + view_.PictureWidth / 2.0L;
        const long double Y = (y - static_cast<long double>(view_.CenterY)) * view_.Scale - view_.PictureHeight / 2.0L;
        const QPointF d = canvas.lpToDpF(QPointF(static_cast<double>(X), static_cast<double>(Y))) * detail;
        return std::pair{platform::roundHalfEven(d.x()), platform::roundHalfEven(d.y())};
    };
    const auto [x1, y1] = device(xMin, yMax);
    const auto [x2, y2] = device(xMax, yMin);
    return raster::Edges{x1, y1, x2, y2};
}

raster::RasterWindow ViewPainter::RasterPlacement(const Canvas &canvas, double xMin, double yMin, double xMax,
                                                  double yMax, int width, int height, int detail) const
{
    raster::Edges clip{0, 0, std::int64_t(view_.ClientWidth) * detail, std::int64_t(view_.ClientHeight) * detail};
    if (view_.PictureMode)
        clip = RasterCorners(canvas, view_.PictureExtent.X1, view_.PictureExtent.Y1, view_.PictureExtent.X2,
                             view_.PictureExtent.Y2, detail);
    return raster::rasterWindow(RasterCorners(canvas, xMin, yMin, xMax, yMax, detail), width, height, clip,
                                view_.PictureMode);
}

void ViewPainter::DrawRasterImage(raster::ImagingRoutines &imaging, QObject *parent, Canvas &canvas,
                                  const QString &fileName, double xMin, double yMin, double xMax, double yMax,
                                  int width, int height, int rasterMode, int gamma, int contrast, int detail) const
{
    detail = std::max(1, detail);
    const raster::RasterWindow w = RasterPlacement(canvas, xMin, yMin, xMax, yMax, width, height, detail);
    if (w.empty())
        return;
    const QString file = existingPicture(fileName);
    if (file.isEmpty())
        return;
    PixelUnits pixels(canvas, detail);
    // The window and the stretch are the stored size's, which the control
    // points were given in: a picture of another size is drawn out of place
    // (squeezed into part of its box, or a part of it spread over the box),
    // and the user hears of both sizes rather than of the picture alone.
    QSize picture;
    const auto otherSize = [&] {
        if (!picture.isEmpty() && picture != QSize(width, height))
            throw std::runtime_error(raster::sheetSizeMessage(picture, QSize(width, height)).toStdString());
    };
    try {
        const raster::PictureReader reader = raster::pictureReaderOf(fileName);
        if (reader == raster::PictureReader::OwnTiff) {
            raster::DrawTiffRegion(file, canvas, w.source, w.destination, rasterMode, gamma, &picture);
        } else {
            const raster::ImageDrawing drawing{file, w.source, w.destination, rasterMode, gamma, contrast,
                                               w.kx, w.ky, &picture};
            if (reader == raster::PictureReader::MultiResolution)
                imaging.DrawMultiResolutionImage(parent, canvas, drawing);
            else
                imaging.DrawImageWithLead(parent, canvas, drawing);
        }
    } catch (const raster::ELEADImageError &e) {
        otherSize();
        // The imaging control's text is the library's, in English, with its
        // code on a line of its own: the map says it in its own words.
        throw std::runtime_error(raster::imagingErrorMessage(e.code).toStdString());
    } catch (...) {
        // A window the picture does not have (the TIFF reader's "smaller
        // than the layer states") is the other size's fault.
        otherSize();
        throw;
    }
    otherSize();
}

void ViewPainter::DrawMetafileRaster(Canvas &canvas, const QString &fileName, double xMin, double yMin,
                                     double xMax, double yMax) const
{
    // The whole box, not clipped to the view.
    const raster::Edges box = RasterCorners(canvas, xMin, yMin, xMax, yMax);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const QString file = existingPicture(fileName);
    if (file.isEmpty())
        return;
    // A metafile that cannot be read (one cut short, say) is drawn nowhere,
    // and its fault goes to the one who tells the user of the sheet.
    QString fault;
    const std::optional<Metafile> picture = Metafile::loadFromFile(file, nullptr, &fault);
    if (!picture)
        throw std::runtime_error(fault.toStdString());
    PixelUnits pixels(canvas);
    canvas.drawMetafile(*picture, Rect{clampInt(box.left), clampInt(box.top), clampInt(box.right), clampInt(box.bottom)});
}

} // namespace mapengine

// ---- the map control's own, at its view ----

raster::Edges MapControlCore::RasterCorners(const Canvas &canvas, double xMin, double yMin, double xMax,
                                           double yMax) const
{
    return mapengine::ViewPainter(view_).RasterCorners(canvas, xMin, yMin, xMax, yMax);
}

raster::RasterWindow MapControlCore::RasterPlacement(const Canvas &canvas, double xMin, double yMin, double xMax,
                                                     double yMax, int width, int height) const
{
    return mapengine::ViewPainter(view_).RasterPlacement(canvas, xMin, yMin, xMax, yMax, width, height);
}

void MapControlCore::DrawRasterImage(Canvas &canvas, const QString &fileName, double xMin, double yMin,
                                     double xMax, double yMax, double, int width, int height, int rasterMode,
                                     int gamma, int contrast)
{
    mapengine::ViewPainter(view_).DrawRasterImage(*imaging_, ImagingParent(), canvas, fileName, xMin,
                                                  yMin, xMax, yMax, width, height, rasterMode, gamma, contrast);
}

void MapControlCore::DrawMetafileRaster(Canvas &canvas, const QString &fileName, double xMin, double yMin,
                                        double xMax, double yMax, double, int, int)
{
    mapengine::ViewPainter(view_).DrawMetafileRaster(canvas, fileName, xMin, yMin, xMax, yMax);
}
