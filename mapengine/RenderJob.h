#pragma once
// The render job: the whole map picture of a view of the layer store,
// without any window. renderMap takes the view, the store and what the
// caller draws with, and hands back the picture: every layer's geometry, the
// pick markers and the grids, with an overlay (texts, symbol characters,
// labels, measurement captions, raster frames) laid over it at the end, so no
// label is covered by another layer's geometry. It changes nothing it was
// given, neither the store nor the view, nor the process's current folder:
// each call reads the layers through readers, projections and attribute
// tables of its own, so two calls may run at once in two threads over one
// store that no one changes meanwhile. What the store keeps of a redraw
// (which objects were shown) and the picture the control shows are the
// caller's to take from the result (MapControlCore::Redraw).
//
// Styles, raster pictures, the imaging routines and what a host product draws
// for its own layer kinds are passed in: the style services (none means that
// styled drawing draws nothing), the raster services (none: the job's own
// drawing of pictures) and the render hooks.

#include "mapdata/ReadFaults.h"
#include "mapengine/MapControlCore.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Metafile.h"

#include <QIcon>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <vector>

class QObject;

namespace platform::gdi {
class PicturePlayer;
}

namespace raster {
class ImagingRoutines;
}

namespace mapengine {

class StyleServices;
class RenderJob;

// Where raster objects hand their pictures on: by default the job's own
// drawing of the picture in its box at the job's view (ViewPainter); tests
// give services that record the calls.
class RasterServices {
public:
    virtual ~RasterServices() = default;
    virtual void DrawRasterImage(const RenderJob &job, platform::gdi::Canvas &canvas, const QString &fileName,
                                 double xMin, double yMin, double xMax, double yMax, double angle, int width,
                                 int height, int rasterMode, int gamma, int contrast) const;
    virtual void DrawMetafileRaster(const RenderJob &job, platform::gdi::Canvas &canvas, const QString &fileName,
                                    double xMin, double yMin, double xMax, double yMax, double angle, int width,
                                    int height) const;
};

// What the caller of a redraw adds: the drawing of the standard cadastral
// and exchange layer kinds (nothing in this program), the vector drawing of
// one layer (the running job's own unless the caller draws it), the progress
// of the layer loop and the pictures of the image lists (pick markers and
// bitmap points). A job in another thread calls them there.
class RenderHooks {
public:
    virtual ~RenderHooks() = default;
    virtual void DrawCadastralLayer(const QRect &pictureRect, const QRect &deviceRect, platform::gdi::Canvas &canvas,
                                    bool cached);
    virtual void DrawExchangeLayer(const QRect &pictureRect, const QRect &deviceRect, platform::gdi::Canvas &canvas);
    virtual void DrawVectorLayer(const RenderJob &job, int layer, platform::gdi::Canvas &picture,
                                 platform::gdi::Canvas &overlay, const TMapPoint &minCorner,
                                 const TMapPoint &maxCorner);
    // Before each layer: 0 and the share of the layers reached.
    virtual void Progress(double first, double second);
    // A null picture draws nothing.
    virtual QIcon ListImage(int index) const;
};

struct RenderOptions {
    // The plain grid of crosses (the labelled grid follows the view's
    // GridLabels).
    bool grid = false;
    // A marker (image 20 of the image list) at the middle of every object of
    // the selection given, as while the zoom tool is down.
    bool pickMarkers = false;
    // The cadastral layers from the host's cache (the control's Caching).
    bool caching = false;
    // The sheets' pixels laid at this many times the device's resolution
    // (into the same boxes), for a picture played at that many times its
    // size: the bitmap export shows its sheets at its own resolution while
    // all else keeps its size in screen pixels.
    int sheetDetail = 1;
};

// What a render job draws with, besides the view and the store.
struct RenderInputs {
    // Layer indices in drawing order: the first drawn first and so lying lowest.
    std::vector<int> layerOrder;
    RenderOptions options;
    StyleServices *styles = nullptr;
    RasterServices *rasters = nullptr;            // null: the job's own drawing of pictures
    raster::ImagingRoutines *imaging = nullptr;   // null: the imaging library's routines
    RenderHooks *hooks = nullptr;                 // null: none
    // The screen the pictures are measured against.
    platform::gdi::DeviceMetrics screen = platform::gdi::screenMetrics();
    // The selection whose objects the pick markers mark (none: no markers).
    const TSelObjects *selection = nullptr;
    // The window the imaging routines' hidden controls belong to.
    QObject *imagingParent = nullptr;
    // Plays the map picture while it is recorded (the map control's bitmap);
    // null: none.
    platform::gdi::PicturePlayer *player = nullptr;
};

// A raster sheet a redraw met: drawn, or failed with the reader's message.
struct RasterSheet {
    QString file;
    bool failed = false;
    QString message;
    bool operator==(const RasterSheet &) const = default;
};

// What a render job hands back.
struct RenderedMap {
    // The map picture with the overlay laid over it, in screen pixels.
    platform::gdi::Metafile picture;
    // Its size in pixels: the control's, or in picture mode the picture's own.
    QSize pixels;
    // Per layer of the store, per object, what the drawing found: 1 shown,
    // 0 not shown, -1 not reached (a block outside the window, a layer not
    // drawn): the object keeps what it had. Empty for a layer not drawn.
    std::vector<std::vector<std::int8_t>> shown;
    // The raster sheets drawn and those that failed, in the order met.
    std::vector<RasterSheet> rasterSheets;
    // What the drawing left out of the map, in the order met: layers it
    // could not draw, records it skipped as damaged, sheets it could not
    // paint (those failures among them). The caller tells the user
    // (noteReadFaults).
    std::vector<mapdata::ReadFault> faults;
    // An error of a layer drawer: it ended the layer loop; the picture was
    // still completed. Null when none.
    std::exception_ptr error;
};

// The whole picture of a view of the store.
RenderedMap renderMap(const mapdata::MapView &view, const MapDataCore &store, const RenderInputs &inputs);

// The store's objects take what a redraw found of them (TMapObject::Shown).
void applyShown(MapDataCore &store, const RenderedMap &rendered);
// What a redraw left out noted among the faults told so far (each fault is
// told once, until its file changes; a sheet drawn whole is told again when
// it fails later): ReadFaultNotes::take gives the texts.
void noteReadFaults(mapdata::ReadFaultNotes &told, const RenderedMap &rendered);
// A picture played onto a white image of that size in pixels, as the map
// control shows it.
QImage pictureImage(const platform::gdi::Metafile &picture, const QSize &pixels);
// The picture of a report ("map.wmf" of the program folder); a file that
// cannot be written raises an error.
void savePictureFile(const platform::gdi::Metafile &picture, const QString &programDir);

// The views of report pictures, made from the window's view, which stays as
// it is: a picture of width × height (0.01 mm) around the view's centre at
// the denominator (the view's scale when 0 or less)...
mapdata::MapView mapPictureView(const mapdata::MapView &view, double width, double height, double denominator);
// ... and at the view's scale with the labelled grid of `gridStep`
// millimetres: the picture holds its map (the upper-left corner on whole
// multiples of the grid spacing) and, around it, the grid's ticks,
// coordinates, outer frame and below them its scale caption, so that a
// picture shown or exported whole at its size shows all of them.
mapdata::MapView gridPictureView(const mapdata::MapView &view, double width, double height, double gridStep);
// The room (0.01 mm) of a grid picture beside its map: the ticks and the
// outer frame on every side, and below them the scale caption.
inline constexpr int kGridPictureFrame = 1380;
inline constexpr int kGridPictureCaption = 700;


// The job behind renderMap, holding what it was given; the hooks see the
// running job.
class RenderJob {
public:
    RenderJob(const mapdata::MapView &view, const MapDataCore &store, const RenderInputs &inputs);
    ~RenderJob();
    RenderJob(const RenderJob &) = delete;
    RenderJob &operator=(const RenderJob &) = delete;

    // Records the picture with the overlay laid over it. An error of a layer
    // drawer ends the layer loop; the picture is still completed and the
    // error comes back in the result.
    RenderedMap Run();

    // The size in pixels of the pictures: the control's, or in picture mode
    // the picture's own.
    QSize PictureSize() const;

    // One vector layer (kinds 1 and 8) into the two canvases of a redraw;
    // what it finds goes to the job's result.
    void DrawVectorLayer(int layer, platform::gdi::Canvas &picture, platform::gdi::Canvas &overlay,
                         const TMapPoint &minCorner, const TMapPoint &maxCorner) const;

    const mapdata::MapView &View() const { return view_; }
    const MapDataCore &Store() const { return store_; }
    const RenderInputs &Inputs() const { return inputs_; }
    StyleServices *Styles() const { return inputs_.styles; }
    const RasterServices &Rasters() const;
    raster::ImagingRoutines &Imaging() const;
    RenderHooks &Hooks() const;
    // What the drawing found so far (shown objects, raster sheets).
    RenderedMap &Result() const { return result_; }

private:
    // The plain grid of crosses and the labelled grid of report pictures.
    void DrawGrid(platform::gdi::Canvas &picture, const TMapPoint &minCorner, const TMapPoint &maxCorner) const;
    void DrawLabelledGrid(platform::gdi::Canvas &picture, const TMapPoint &minCorner,
                          const TMapPoint &maxCorner) const;

    const mapdata::MapView &view_;
    const MapDataCore &store_;
    const RenderInputs &inputs_;
    mutable RenderedMap result_;
};

} // namespace mapengine
