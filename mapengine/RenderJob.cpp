// The render job's loop: the two pictures of a redraw, the layers from the
// bottom up, the pick markers, the grids, the overlay laid over the map
// picture; the views of report pictures; and the map control's redraw,
// which keeps what the job hands back.

#include "mapengine/RenderJob.h"

#include "mapengine/CanvasHelpers.h"
#include "mapengine/RenderSupport.h"
#include "mapengine/ViewPainter.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "raster/ImagingRoutines.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/PainterCanvas.h"
#include "platform/gdi/PicturePlayer.h"


#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

using namespace platform::gdi;
using mapengine::detail::nint;

namespace mapengine {

namespace {

// The ticks of the labelled grid and its outer frame reach 12.8 mm beyond
// the window.
constexpr int kTick = 1280;
static_assert(kGridPictureFrame > kTick + 50, "a grid picture holds the outer frame's line whole");

// The defaults both canvases of a redraw start with.
void setRedrawDefaults(Canvas &c)
{
    c.setMapMode(MM_HIMETRIC);
    detail::setPen(c, Pen{PS_SOLID, 15, detail::kBlack});
    LogFont font = c.font();
    font.faceName = QStringLiteral("Arial Cyr");
    font.charSet = RUSSIAN_CHARSET;
    font.height = detail::fontHeightForPoints(c, 8);
    detail::setFont(c, font);
    detail::selectBrush(c, Brush{BS_SOLID, detail::kWhite, HS_HORIZONTAL});
}

// The grid's pen, brush and font: black, 0.2 mm, no fill, "Arial Cyr" of
// `points` points.
void setGridStyle(Canvas &c, int points)
{
    detail::setPen(c, Pen{PS_SOLID, 20, detail::kBlack});
    detail::selectBrush(c, Brush{BS_NULL, detail::kWhite, HS_HORIZONTAL});
    LogFont font = c.font();
    font.faceName = QStringLiteral("Arial Cyr");
    font.charSet = RUSSIAN_CHARSET;
    font.height = detail::fontHeightForPoints(c, points);
    font.escapement = font.orientation = 0;
    detail::setFont(c, font);
    detail::setTextColor(c, detail::kBlack);
}

void line(Canvas &c, int x1, int y1, int x2, int y2)
{
    c.moveTo(x1, y1);
    c.lineTo(x2, y2);
}

// A cross of 2.5 mm arms on a picture point.
void cross(Canvas &c, const QPoint &p)
{
    line(c, p.x() + 250, p.y(), p.x() - 250, p.y());
    line(c, p.x(), p.y() + 250, p.x(), p.y() - 250);
}

// A text in device pixels at a picture point moved by (dx, dy) pixels.
void textAtDevice(Canvas &c, const QPoint &logical, int dx, int dy, unsigned align, const QString &text)
{
    const QPoint d = c.lpToDp(logical);
    detail::setMapMode(c, MM_TEXT);
    detail::setTextAlign(c, align);
    c.textOut(d.x() + dx, d.y() + dy, text);
    detail::setMapMode(c, MM_HIMETRIC);
}

// How far a grid label is raised: 1.5 times its size in points, taken as pixels.
int labelRise(int points)
{
    return nint(1.5 * points);
}

RenderHooks noHooks;

} // namespace

// ---- services ---------------------------------------------------------------------

void RasterServices::DrawRasterImage(const RenderJob &job, Canvas &canvas, const QString &fileName, double xMin,
                                     double yMin, double xMax, double yMax, double, int width, int height,
                                     int rasterMode, int gamma, int contrast) const
{
    ViewPainter(job.View()).DrawRasterImage(job.Imaging(), job.Inputs().imagingParent, canvas, fileName, xMin, yMin,
                                            xMax, yMax, width, height, rasterMode, gamma, contrast,
                                            job.Inputs().options.sheetDetail);
}

void RasterServices::DrawMetafileRaster(const RenderJob &job, Canvas &canvas, const QString &fileName, double xMin,
                                        double yMin, double xMax, double yMax, double, int, int) const
{
    ViewPainter(job.View()).DrawMetafileRaster(canvas, fileName, xMin, yMin, xMax, yMax);
}

void RenderHooks::DrawCadastralLayer(const QRect &, const QRect &, Canvas &, bool) {}

void RenderHooks::DrawExchangeLayer(const QRect &, const QRect &, Canvas &) {}

void RenderHooks::DrawVectorLayer(const RenderJob &job, int layer, Canvas &picture, Canvas &overlay,
                                  const TMapPoint &minCorner, const TMapPoint &maxCorner)
{
    job.DrawVectorLayer(layer, picture, overlay, minCorner, maxCorner);
}

void RenderHooks::Progress(double, double) {}

QIcon RenderHooks::ListImage(int) const
{
    return {};
}

// ---- the job ----------------------------------------------------------------------

RenderJob::RenderJob(const mapdata::MapView &view, const MapDataCore &store, const RenderInputs &inputs)
    : view_(view), store_(store), inputs_(inputs)
{
}

RenderJob::~RenderJob() = default;

const RasterServices &RenderJob::Rasters() const
{
    static const RasterServices own;
    return inputs_.rasters ? *inputs_.rasters : own;
}

raster::ImagingRoutines &RenderJob::Imaging() const
{
    return inputs_.imaging ? *inputs_.imaging : raster::libraryImagingRoutines();
}

RenderHooks &RenderJob::Hooks() const
{
    return inputs_.hooks ? *inputs_.hooks : noHooks;
}

QSize RenderJob::PictureSize() const
{
    if (!view_.PictureMode)
        return QSize(view_.ClientWidth, view_.ClientHeight);
    auto pixels = [](double units, double perPixel) { return perPixel > 0 ? nint(units / perPixel) : 0; };
    return QSize(pixels(view_.PictureWidth, view_.UnitsPerPixelX), pixels(view_.PictureHeight, view_.UnitsPerPixelY));
}

RenderedMap RenderJob::Run()
{
    const mapdata::MapView &view = view_;
    RenderHooks &hooks = Hooks();
    const RenderOptions &options = inputs_.options;
    result_ = RenderedMap{};
    result_.shown.resize(store_.Project().Layers.size());
    // 1. Layer files, the journal and the grid files of projections are
    // found from the work folder: the process's current folder is left as
    // it is.

    // 2.-4. The two pictures, each sized in screen pixels.
    const DeviceMetrics &screen = inputs_.screen;
    result_.picture = Metafile(screen);
    Metafile &map = result_.picture;
    const QSize size = PictureSize();
    result_.pixels = size;
    map.setSizeInPixels(size.width(), size.height());
    Metafile overlay(screen);
    overlay.setSizeInPixels(size.width(), size.height());
    const double n = render::redrawDenominator(view.Scale);

    MetafileCanvas picture(map);
    MetafileCanvas over(overlay);
    if (inputs_.player) {
        inputs_.player->start(map);
        picture.streamTo(inputs_.player);
    }
    setRedrawDefaults(picture);
    setRedrawDefaults(over);

    // 5. The white background.
    detail::setPen(picture, Pen{PS_SOLID, 15, detail::kWhite});
    picture.rectangle(Rect{0, 0, map.mmWidth(), -map.mmHeight()});
    // 6. The layers are cut at the picture, a grid picture's at its map
    // (inside the grid's frame).
    if (view.PictureMode) {
        QRegion clip(0, 0, size.width(), size.height());
        if (view.GridLabels) {
            const QPoint a = picture.lpToDp(view.MapToLogical(view.PictureExtent.X1, view.PictureExtent.Y1));
            const QPoint b = picture.lpToDp(view.MapToLogical(view.PictureExtent.X2, view.PictureExtent.Y2));
            clip = QRegion(QRect(a, b).normalized());
        }
        picture.selectClipRegion(clip);
        over.selectClipRegion(clip);
    }
    // 7.
    setRedrawDefaults(picture);

    // 8. The window the layers are drawn in.
    TMapPoint minCorner, maxCorner;
    if (view.PictureMode) {
        minCorner = TMapPoint{view.PictureExtent.X1, view.PictureExtent.Y1, 0};
        maxCorner = TMapPoint{view.PictureExtent.X2, view.PictureExtent.Y2, 0};
    } else {
        view.LogicalToMap(QPointF(0, -view.PictureHeight), minCorner);
        view.LogicalToMap(QPointF(view.PictureWidth, 0), maxCorner);
    }

    try {
        // 9. From the bottom up: the last layer of the order lies on top.
        const size_t count = inputs_.layerOrder.size();
        for (size_t k = 0; k < count; ++k) {
            hooks.Progress(0, static_cast<double>(k + 1) / static_cast<double>(count));
            const int index = inputs_.layerOrder[k];
            if (index < 0 || static_cast<size_t>(index) >= store_.Project().Layers.size())
                continue;
            const TMapLayer &layer = store_.Project().Layers[static_cast<size_t>(index)];
            if (!layer.Visible || !render::layerShownAtScale(layer, n))
                continue;
            const QRect pictureRect(0, 0, nint(view.PictureWidth), nint(view.PictureHeight));
            const QRect deviceRect(0, 0, size.width(), size.height());
            switch (render::layerDrawer(layer.MapType)) {
            case render::LayerDrawer::Exchange:
                hooks.DrawExchangeLayer(pictureRect, deviceRect, picture);
                break;
            case render::LayerDrawer::Cadastral:
                hooks.DrawCadastralLayer(pictureRect, deviceRect, picture, options.caching);
                break;
            case render::LayerDrawer::Vector:
                hooks.DrawVectorLayer(*this, index, picture, over, minCorner, maxCorner);
                break;
            case render::LayerDrawer::None:
                break;
            }
        }

        // 10. Markers of the selected objects.
        if (options.pickMarkers && inputs_.selection) {
            for (const TSelObject &e : inputs_.selection->Entries) {
                const QPoint p = view.MapToLogical(e.XMin + (e.XMax - e.XMin) / 2, e.YMin + (e.YMax - e.YMin) / 2);
                detail::setPenStyle(picture, PS_SOLID);
                detail::selectBrush(picture, Brush{BS_NULL, picture.brush().color, HS_HORIZONTAL});
                const QPoint d = picture.lpToDp(p);
                picture.setMapMode(MM_TEXT);
                render::drawListImage(picture, hooks.ListImage(20), d.x() - render::kListImageSize / 2,
                                      d.y() - render::kListImageSize / 2);
                picture.setMapMode(MM_HIMETRIC);
            }
        }

        // 11. The grids, cut 200 pixels beyond the picture (a grid picture
        // holds its labelled grid whole).
        if (view.GridLabels || options.grid) {
            const QRegion clip(-200, -200, size.width() + 400, size.height() + 400);
            picture.selectClipRegion(clip);
            if (view.GridLabels)
                DrawLabelledGrid(picture, minCorner, maxCorner);
            else
                DrawGrid(picture, minCorner, maxCorner);
            over.selectClipRegion(clip);
        }
    } catch (...) {
        result_.error = std::current_exception();
    }
    // 12. The overlay over the map picture, in pixels, also after an error.
    over.finish();
    picture.setMapMode(MM_TEXT);
    picture.drawMetafile(overlay, Rect{0, 0, size.width(), size.height()});
    picture.finish();
    return std::move(result_);
}

RenderedMap renderMap(const mapdata::MapView &view, const MapDataCore &store, const RenderInputs &inputs)
{
    return RenderJob(view, store, inputs).Run();
}

// ---- what the caller takes from the result -----------------------------------------

void applyShown(MapDataCore &store, const RenderedMap &rendered)
{
    std::vector<TMapLayer> &layers = store.Project().Layers;
    const size_t count = std::min(layers.size(), rendered.shown.size());
    for (size_t l = 0; l < count; ++l) {
        const std::vector<std::int8_t> &flags = rendered.shown[l];
        std::vector<TMapObject> &objects = layers[l].Objects;
        const size_t n = std::min(objects.size(), flags.size());
        for (size_t i = 0; i < n; ++i)
            if (flags[i] >= 0)
                objects[i].Shown = flags[i] != 0;
    }
}

void noteReadFaults(mapdata::ReadFaultNotes &told, const RenderedMap &rendered)
{
    for (const RasterSheet &sheet : rendered.rasterSheets)
        if (!sheet.failed)
            told.readWhole(sheet.file);
    told.met(rendered.faults);
}

QImage pictureImage(const Metafile &picture, const QSize &pixels)
{
    QImage image(std::max(1, pixels.width()), std::max(1, pixels.height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    if (pixels.width() > 0 && pixels.height() > 0)
        PainterCanvas::playInBands(image, picture, Rect{0, 0, pixels.width(), pixels.height()});
    return image;
}

void savePictureFile(const Metafile &picture, const QString &programDir)
{
    const QString file = platform::resolvePath(platform::joinPath(programDir, u"map.wmf"));
    QString error;
    if (!picture.saveToFile(file, &error))
        throw std::runtime_error(error.toStdString());
}

} // namespace mapengine

// ---- the map control's redraw -------------------------------------------------------

void MapControlCore::Redraw(const mapengine::RenderInputs &inputs)
{
    mapengine::RenderInputs own = inputs;
    if (!own.imagingParent)
        own.imagingParent = ImagingParent();
    if (!own.imaging)
        own.imaging = imaging_;
    // The last picture goes first, so the new one takes the memory it held
    // (a picture of fill patterns holds millions of records).
    FMapPicture.clear();
    // Where a second processor may play it, the picture is played while it
    // is recorded, onto a copy of the control's pixels that takes their place
    // once the redraw went through (after an error the control keeps what it
    // showed). A control of another size plays the finished picture.
    const QSize client(view_.ClientWidth, view_.ClientHeight);
    QImage played;
    std::optional<platform::gdi::PicturePlayer> player;
    if (!view_.PictureMode && client.width() > 0 && client.height() > 0 && bitmap_.width() == client.width() &&
        bitmap_.height() == client.height() && platform::gdi::PicturePlayer::pays()) {
        played = bitmap_.image().copy();
        player.emplace(played, Rect{0, 0, client.width(), client.height()});
        own.player = &*player;
    }
    mapengine::RenderedMap rendered = mapengine::renderMap(view_, Store(), own);
    mapengine::applyShown(Store(), rendered);
    FMapPicture = std::move(rendered.picture);
    mapengine::noteReadFaults(ReadFaults(), rendered);
    if (rendered.error)
        std::rethrow_exception(rendered.error);
    // Onto the control's bitmap, which takes the picture's size; a report
    // picture is the caller's to keep.
    const QSize size = rendered.pixels;
    if (!view_.PictureMode && size.width() > 0 && size.height() > 0) {
        if (player) {
            player->rethrow();
            bitmap_.takePixels(std::move(played));
        } else {
            if (bitmap_.width() != size.width() || bitmap_.height() != size.height())
                bitmap_.setSize(size.width(), size.height());
            bitmap_.playMetafile(FMapPicture, Rect{0, 0, size.width(), size.height()});
        }
    }
}

namespace mapengine {

// ---- grids --------------------------------------------------------------------------

void RenderJob::DrawGrid(Canvas &picture, const TMapPoint &minCorner, const TMapPoint &maxCorner) const
{
    const mapdata::MapView &map = view_;
    const double n = render::redrawDenominator(map.Scale);
    setGridStyle(picture, 7);
    const render::GridLines grid = render::plainGrid(minCorner.X, minCorner.Y, maxCorner.X, maxCorner.Y, n);
    if (grid.columns.empty() || grid.rows.empty())
        return;
    const double x0 = grid.columns.front(), y0 = grid.rows.front();
    for (const double x : grid.columns) {
        for (const double y : grid.rows) {
            if (x == x0 || x == maxCorner.X || y == minCorner.Y || y == y0)
                continue;
            cross(picture, map.MapToLogical(x, y));
        }
    }
}

void RenderJob::DrawLabelledGrid(Canvas &picture, const TMapPoint &minCorner, const TMapPoint &maxCorner) const
{
    const mapdata::MapView &map = view_;
    const double n = render::redrawDenominator(map.Scale);
    setGridStyle(picture, 7);
    const render::GridLines grid =
        render::labelledGrid(minCorner.X, minCorner.Y, maxCorner.X, maxCorner.Y, n, map.GridStep);
    const QPoint lowerLeft = map.MapToLogical(minCorner.X, minCorner.Y);
    const QPoint upperRight = map.MapToLogical(maxCorner.X, maxCorner.Y);
    const int left = lowerLeft.x(), bottom = lowerLeft.y(), right = upperRight.x(), top = upperRight.y();

    // Crosses at the inner nodes.
    for (const double x : grid.columns)
        for (const double y : grid.rows)
            if (x != minCorner.X && x != maxCorner.X && y != maxCorner.Y && y != minCorner.Y)
                cross(picture, map.MapToLogical(x, y));

    const int rise = labelRise(7);
    auto coordinate = [](double v) {
        return QString::number(static_cast<qint64>(platform::roundHalfEven(std::clamp(v, -9.0e15, 9.0e15))));
    };
    // Ticks and coordinates of the columns, below and above.
    for (const double x : grid.columns) {
        const int px = map.MapToLogical(x, minCorner.Y).x();
        line(picture, px, bottom, px, bottom - kTick);
        line(picture, px, top, px, top + kTick);
        textAtDevice(picture, QPoint(px, bottom - kTick), 4, -rise, TA_LEFT | TA_TOP, coordinate(x));
        textAtDevice(picture, QPoint(px, top + kTick), 4, 0, TA_LEFT | TA_TOP, coordinate(x));
    }
    // ... and of the rows, right and left.
    for (const double y : grid.rows) {
        const int py = map.MapToLogical(minCorner.X, y).y();
        line(picture, right, py, right + kTick, py);
        line(picture, left, py, left - kTick, py);
        textAtDevice(picture, QPoint(right, py), 4, -rise, TA_LEFT | TA_TOP, coordinate(y));
        textAtDevice(picture, QPoint(left - kTick, py), 4, -rise, TA_LEFT | TA_TOP, coordinate(y));
    }

    // The scale, half a text height below the bottom ticks.
    setGridStyle(picture, 8);
    {
        const QString caption = QStringLiteral("1: ") + QString::number(static_cast<qint64>(
                                                           platform::roundHalfEven(std::min(n, 9.0e15))));
        const QPoint d = picture.lpToDp(QPoint(nint((left + static_cast<double>(right)) / 2), bottom - kTick));
        picture.setMapMode(MM_TEXT);
        const int h = picture.textExtent(caption).cy;
        detail::setTextAlign(picture, TA_CENTER | TA_TOP);
        picture.textOut(d.x(), d.y() + nint(h / 2.0), caption);
        picture.setMapMode(MM_HIMETRIC);
    }
    setGridStyle(picture, 7);

    // The edges, each beyond both corners, then the outer frame.
    line(picture, left, bottom - kTick, left, top + kTick);
    line(picture, left - kTick, top, right + kTick, top);
    line(picture, right, top + kTick, right, bottom - kTick);
    line(picture, right + kTick, bottom, left - kTick, bottom);
    detail::setPen(picture, Pen{PS_SOLID, 50, detail::kBlack});
    picture.polyline({QPoint(left - kTick, bottom - kTick), QPoint(left - kTick, top + kTick),
                      QPoint(right + kTick, top + kTick), QPoint(right + kTick, bottom - kTick),
                      QPoint(left - kTick, bottom - kTick)});
}

// ---- views of report pictures --------------------------------------------------------

mapdata::MapView mapPictureView(const mapdata::MapView &view, double width, double height, double denominator)
{
    mapdata::MapView v = view;
    v.PictureWidth = nint(width);
    v.PictureHeight = nint(height);
    if (denominator > 0)
        v.Scale = 100000 / denominator;
    TMapPoint lowerLeft, upperRight;
    v.LogicalToMap(QPointF(0, -v.PictureHeight), lowerLeft);
    v.LogicalToMap(QPointF(v.PictureWidth, 0), upperRight);
    v.PictureExtent = TMapExtent{lowerLeft.X, lowerLeft.Y, upperRight.X, upperRight.Y};
    v.PictureMode = true;
    v.CenterX = lowerLeft.X + (upperRight.X - lowerLeft.X) / 2;
    v.CenterY = lowerLeft.Y + (upperRight.Y - lowerLeft.Y) / 2;
    return v;
}

mapdata::MapView gridPictureView(const mapdata::MapView &view, double width, double height, double gridStep)
{
    mapdata::MapView v = view;
    // The map lies within the grid's frame: the picture's size less the
    // frame's room on every side and the caption's below.
    v.PictureWidth = std::max(1, nint(width) - 2 * kGridPictureFrame);
    v.PictureHeight = std::max(1, nint(height) - 2 * kGridPictureFrame - kGridPictureCaption);
    TMapPoint lowerLeft, upperRight;
    v.LogicalToMap(QPointF(0, -v.PictureHeight), lowerLeft);
    v.LogicalToMap(QPointF(v.PictureWidth, 0), upperRight);
    const render::PictureExtent e =
        render::gridPictureExtent(lowerLeft.X, upperRight.Y, upperRight.X - lowerLeft.X, upperRight.Y - lowerLeft.Y,
                                  render::redrawDenominator(v.Scale));
    v.PictureExtent = TMapExtent{e.xMin, e.yMin, e.xMax, e.yMax};
    // The whole picture around it: the map's middle across, the caption's
    // room below moving the picture's middle down.
    v.PictureWidth = v.PictureWidth + 2 * kGridPictureFrame;
    v.PictureHeight = v.PictureHeight + 2 * kGridPictureFrame + kGridPictureCaption;
    v.CenterX = e.xMin + (e.xMax - e.xMin) / 2;
    v.CenterY = e.yMin + (e.yMax - e.yMin) / 2 - (v.Scale != 0 ? kGridPictureCaption / 2.0 / v.Scale : 0);
    v.PictureMode = true;
    v.GridLabels = true;
    v.GridStep = gridStep;
    return v;
}

} // namespace mapengine
