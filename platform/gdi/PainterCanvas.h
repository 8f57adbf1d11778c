#pragma once
// A canvas that draws with QPainter: on an image (a raster target, where every
// pen mode and raster operation gives the platform's pixels), or on a printer
// or PDF (where the page counts as white paper for them).

#include "platform/gdi/Canvas.h"

#include <QPainter>

#include <memory>
#include <optional>

namespace platform::gdi {

class PainterCanvas : public Canvas {
public:
    // The image is converted to 32 bits when it has another format. A memory
    // canvas has the screen's metrics, as a bitmap made for the screen has.
    explicit PainterCanvas(QImage &image, const DeviceMetrics &metrics = screenMetrics());
    // Printer, PDF writer or any other paint device.
    PainterCanvas(QPaintDevice &device, const DeviceMetrics &metrics);
    ~PainterCanvas() override;

    // The metrics a paint device reports (pixels, millimetres, dots per inch).
    static DeviceMetrics metricsOf(const QPaintDevice &device);

    bool isRaster() const { return image_ != nullptr; }
    // The painter, for drawing past the canvas; its clip is set again before
    // the next figure of the canvas.
    QPainter &painter()
    {
        clipKnown_ = false;
        return *painter_;
    }
    // Draw every pen mode through the per-pixel path, not through the painter's
    // raster operations (the tests compare the two).
    void setExactPenModes(bool on) { exactOnly_ = on; }
    // The painter composition mode a pen mode uses on raster targets, if any.
    static std::optional<QPainter::CompositionMode> compositionFor(int rop2);

    // Plays a metafile into a rectangle of an image, as drawMetafile on a
    // canvas of the image would, with the image cut into bands of rows that
    // are drawn at the same time (as many as there are free processors, up
    // to four). Every band draws every record clipped to
    // its rows (the painter's lines and fills do not depend on the clip), so
    // the pixels are those of one canvas drawing the whole picture.
    static void playInBands(QImage &image, const Metafile &metafile, const Rect &logical,
                            const DeviceMetrics &metrics = screenMetrics());
    // How many bands an image of that height is played in with that many
    // processors: bands of at least 128 rows, at most one a processor, one
    // to four (a band more than the free processors waits for one and holds
    // up the picture).
    static int bandCount(int height, int processors);
    // Drawing on this canvas limited to band `band` of `bands` equal bands
    // of the image's rows (nothing to limit for a single band).
    void clipToBand(int band, int bands);

protected:
    void perform(const RecordView &record) override;
    void beforeRecord(const RecordView &record) override;
    // Pattern fills are drawn copy by copy on raster targets in copy mode.
    bool takesPattern(const RecordView &) const override;
    std::optional<QRect> deviceArea() const override;

private:
    struct Ink {
        QColor pen;
        QColor brush;
        QColor bk;
    };
    void applyClip(QPainter &p) const;
    // Sets the clip on the painter outside a save, when it changed since last time.
    void keepClip(QPainter &p);
    const QPen &qpen(const QColor &color);
    const QBrush &qbrush(const Ink &ink);
    // Draws a shape record in copy mode with the given colours.
    void drawShape(QPainter &p, const RecordView &r, const Ink &ink);
    QRect shapeBounds(const RecordView &r) const;
    void drawText(const RecordView &r);
    // Whether the glyphs of a placed text may reach the pixels in the clip.
    bool textMayShow(const TextLayout &l, const TextPlacement &pl, double glyphSize) const;
    void drawBits(const RecordView &r);
    void drawExact(const RecordView &r, const Ink &ink);
    // Puts pixels computed per pixel back over the area, inside the clip.
    // Pixels put in place, or laid over what is there by their alpha (over).
    void putPixels(const QRect &area, const QImage &pixels, bool over = false);
    // The device points of a figure as the painter gets them.
    void devicePolygon(const RecordView &r, QPolygonF &out) const;
    // A played picture outlines most polygons right after filling them
    // (a fill without a pen, then a polyline through the same closed ring):
    // the fill is held back, and when that polyline follows, the painter
    // fills and outlines in one call, which gives the same pixels.
    bool holdFill(const RecordView &r, const Ink &ink);
    bool outlineHeldFill(QPainter &p, const RecordView &r, const Ink &ink);
    void drawHeldFill();
    // Small ellipses and rectangles in copy mode (the dots and boxes of fill
    // patterns, hundreds of thousands of them to a picture) are drawn once per
    // size, pen and brush onto a stamp and then set pixel by pixel wherever
    // they recur: the painter draws a figure moved by whole pixels to the same
    // pixels moved (as drawExact relies on too). False when the figure is not
    // one of those.
    bool stampFigure(const RecordView &r, const Ink &ink);
    // What stamping takes of the state, the same for every figure drawn in
    // it; false when figures in this state are not stamped.
    static constexpr int kLargestStamp = 32;   // stamps hold a few dozen pixels
    struct StampStyle;
    bool stampStyle(const Ink &ink, StampStyle &out);
    bool stampFigure(const RecordView &r, const Ink &ink, const StampStyle &style);
    // The copies of a pattern record, each as its figure record would draw.
    void drawPattern(const RecordView &r);

    QImage *image_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    bool exactOnly_ = false;
    // The painter's pen and brush of the last figure, kept while the state
    // that made them stays (a map draws runs of lines with one pen), and the
    // clip set on the painter outside a save.
    struct PenKey {
        Pen pen;
        int width = 0;
        QRgb color = 0;
        bool operator==(const PenKey &) const = default;
    };
    struct BrushKey {
        Brush brush;
        QRgb color = 0;
        QRgb bk = 0;
        int bkMode = 0;
        bool operator==(const BrushKey &) const = default;
    };
    std::optional<PenKey> penKey_;
    QPen pen_;
    std::optional<BrushKey> brushKey_;
    QBrush brush_;
    bool clipKnown_ = false;
    std::uint64_t clipSet_ = 0;
    // The bounds of the clip set on the painter (empty: no clip): figures
    // wholly outside it are passed over.
    QRect clipBounds_;
    QPolygonF polygon_;
    struct HeldFill {
        QPolygonF points;
        QBrush brush;
        Qt::FillRule rule = Qt::OddEvenFill;
    };
    std::optional<HeldFill> held_;
    // A stamp: the pixels a figure paints, from the top-left pixel of its
    // device box, with their colours.
    struct StampKey {
        int type = 0;
        int width = 0, height = 0;
        PenKey pen;
        Brush brush;
        QRgb brushColor = 0;
        bool operator==(const StampKey &) const = default;
    };
    struct StampPixel {
        int dx = 0, dy = 0;
        QRgb color = 0;
    };
    struct Stamp {
        StampKey key;
        std::vector<StampPixel> pixels;
    };
    struct StampStyle {
        PenKey penKey;
        int margin = 0;          // the pen's width and two pixels
        bool tooWide = false;
        QTransform toDevice;
        QRgb brushColor = 0;
        uchar *bits = nullptr;   // the image's pixels while the figures draw
        qsizetype line = 0;
    };
    std::vector<Stamp> stamps_;
    std::size_t lastStamp_ = 0;
    // The clip stamps are cut to (a rectangle, else no stamps), as of a clip serial.
    bool stampClipKnown_ = false;
    std::uint64_t stampClipSerial_ = 0;
    bool stampClipIsRect_ = true;
    QRect stampArea_;
};

} // namespace platform::gdi
