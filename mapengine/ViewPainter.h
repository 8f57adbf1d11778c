#pragma once
// The drawing primitives of the map at one view: objects whose points are
// already picture coordinates, texts and symbols sized at the view's scale,
// and raster pictures placed in their map boxes. They read nothing but the
// view and the canvas they draw on, so a render job in any thread draws with
// them; the map control's members of the same names draw at its own view.

#include "mapengine/MapControlCore.h"

#include <QPoint>
#include <QString>

#include <vector>

class QObject;

namespace raster {
class ImagingRoutines;
}

namespace mapengine {

class ViewPainter {
public:
    explicit ViewPainter(const mapdata::MapView &view) : view_(view) {}

    // The view enlarged by 5 pixels, in the canvas's mapping.
    TClipRect ViewClipRect(const platform::gdi::Canvas &canvas) const;
    // The size of a font of `size` points at `scale` (<= 0: fixed) drawn at
    // the denominator (<= 0: the view's).
    int ScaledSize(int size, int scale, double denominator) const;

    // A label centred on a point; a denominator of 0 or less means the view's.
    void DrawFontText(platform::gdi::Canvas &canvas, int x, int y, double denominator, const TMapFont &font,
                      const QString &text) const;
    void DrawRotatedText(platform::gdi::Canvas &canvas, int x, int y, double denominator, const TMapFont &font,
                         const QString &text) const;
    static void DrawLineEnds(platform::gdi::Canvas &canvas, const std::vector<QPoint> &points, double w, int f,
                             int startKind, int endKind);
    void DrawVertexBoxes(platform::gdi::Canvas &canvas, const std::vector<QPoint> &points) const;
    void FillPolygon(platform::gdi::Canvas &canvas, const std::vector<QPoint> &points, int lineKind = 1,
                     int lineWidth = 1, bool forceClip = false) const;
    static void DrawBezierLine(platform::gdi::Canvas &canvas, const std::vector<QPoint> &points, int lineKind,
                               int lineWidth);
    void DrawClippedPolyline(platform::gdi::Canvas &canvas, const std::vector<QPoint> &points, int lineKind,
                             int lineWidth) const;
    void DrawShadow(platform::gdi::Canvas &canvas, const std::vector<QPoint> &points) const;

    // ---- raster pictures (MapRasters.cpp) ----
    // The device pixels of a box's upper-left and lower-right corners (in
    // pixels `detail` times finer than the device's).
    raster::Edges RasterCorners(const platform::gdi::Canvas &canvas, double xMin, double yMin, double xMax,
                                double yMax, int detail = 1) const;
    // Where a picture of width × height pixels in its box lands on the
    // canvas in pixels (`detail` times finer than the device's), and the
    // window of it the view shows.
    raster::RasterWindow RasterPlacement(const platform::gdi::Canvas &canvas, double xMin, double yMin,
                                         double xMax, double yMax, int width, int height, int detail = 1) const;
    // A picture in its box (MapControlCore::DrawRasterImage), read by the
    // imaging routines given (their hidden controls under `parent`). What
    // the picture does not give is raised in the program's words, after
    // whatever could be drawn: the imaging library's errors by their codes,
    // and a picture of another pixel size than width × height (drawn as
    // those sizes place it) with both sizes. With a `detail` above 1 its
    // pixels are read at that many times the device's resolution and laid
    // into the same box (RenderOptions::sheetDetail).
    void DrawRasterImage(raster::ImagingRoutines &imaging, QObject *parent, platform::gdi::Canvas &canvas,
                         const QString &fileName, double xMin, double yMin, double xMax, double yMax, int width,
                         int height, int rasterMode, int gamma, int contrast, int detail = 1) const;
    // A ".wmf" or ".emf" picture stretched into its box, unclipped
    // (MapControlCore::DrawMetafileRaster).
    void DrawMetafileRaster(platform::gdi::Canvas &canvas, const QString &fileName, double xMin, double yMin,
                            double xMax, double yMax) const;

private:
    const mapdata::MapView &view_;
};

} // namespace mapengine
