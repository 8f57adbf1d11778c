/*
 * Carries out the class library's drawing calls on a graphics-layer canvas that each subclass
 * supplies through target(). Before every call, ready() copies the canvas's current pen, brush and
 * font into that target, and changed() runs after every call that draws. TBitmapCanvas opens a
 * painter on the bitmap's image at the first drawing and marks the bitmap as drawn.
 * TMetafileCanvas records into a copy of the metafile's picture and gives the metafile the result
 * as EMF bytes when it is destroyed. roundedOutline builds the polygon that RoundRect fills.
 */
#include "platform/classlib/Canvas.h"

#include "platform/classlib/Properties.h"
#include "platform/gdi/PainterCanvas.h"
#include "platform/gdi/SystemColors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::classlib {

namespace {

// The int is reinterpreted as unsigned bits before it is resolved, so negative colour values keep
// their bit pattern.
gdi::Color colorOf(int value)
{
    return gdi::resolveColor(static_cast<std::uint32_t>(value));
}

// Gives an image only for a raster graphic that holds one; otherwise StretchDraw goes on to try
// the metafile case.
const QImage *imageOf(const TGraphic *graphic)
{
    const auto *raster = dynamic_cast<const TRasterGraphic *>(graphic);
    return raster && !raster->Image().isNull() ? &raster->Image() : nullptr;
}

} // namespace

// The radii are capped at half the box, so x1 = 0, x2 = 10, w = 30 gives rx = 5. Each of the four
// corners adds steps + 1 = 9 points, 36 in all, going counter-clockwise from the top right. The
// straight edges come from joining one corner's last point to the next corner's first point.
std::vector<QPoint> roundedOutline(int x1, int y1, int x2, int y2, int w, int h)
{
    const double rx = std::min(std::abs(w), std::abs(x2 - x1)) / 2.0;
    const double ry = std::min(std::abs(h), std::abs(y2 - y1)) / 2.0;
    // Each corner has an arc centre inset by the radii and the angle its quarter starts at: top
    // right 0°, top left 90°, bottom left 180° and bottom right 270°.
    const struct {
        double cx, cy, from;
    } corners[] = {{x2 - rx, y1 + ry, 0}, {x1 + rx, y1 + ry, 90}, {x1 + rx, y2 - ry, 180}, {x2 - rx, y2 - ry, 270}};
    constexpr int steps = 8;
    std::vector<QPoint> points;
    for (const auto &c : corners)
        for (int i = 0; i <= steps; ++i) {
            // For example, i = 4 on the top-right corner gives 45°. The sine is subtracted because
            // y grows downwards.
            const double a = (c.from + 90.0 * i / steps) * std::numbers::pi / 180.0;
            points.emplace_back(static_cast<int>(std::lround(c.cx + rx * std::cos(a))),
                                static_cast<int>(std::lround(c.cy - ry * std::sin(a))));
        }
    return points;
}

// Brush, Font and Pen are published as class-typed properties whose type info points to each
// class's own class info.
const ClassInfo &TCanvas::staticClassInfo()
{
    static const TypeInfo font{"TFont", Kind::Class, {}, nullptr, &TFont::staticClassInfo};
    static const TypeInfo pen{"TPen", Kind::Class, {}, nullptr, &TPen::staticClassInfo};
    static const TypeInfo brush{"TBrush", Kind::Class, {}, nullptr, &TBrush::staticClassInfo};
    static const PropInfo props[] = {
        property<&TCanvas::Brush>("Brush", brush),
        property<&TCanvas::Font>("Font", font),
        property<&TCanvas::Pen>("Pen", pen),
    };
    static const ClassInfo info = makeClassInfo<TCanvas, TPersistent>("TCanvas", props);
    return info;
}

TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>())
{
}

TCanvas::~TCanvas() = default;

// With no target this throws, so every drawing or measuring call refuses on a canvas made on its
// own. The state is pushed again on every call, so any change to the pen, brush or font since the
// last call takes effect. A clear brush also makes text backgrounds transparent.
gdi::Canvas &TCanvas::ready()
{
    gdi::Canvas *canvas = target();
    if (!canvas)
        throw ClassError(QStringLiteral("Холст не допускает рисования"));
    canvas->setPen(pen_->toGdiPen());
    canvas->setRop2(gdi::rop2FromPenMode(pen_->Mode));
    canvas->setBrush(brush_->toGdiBrush());
    canvas->setFont(font_->toLogFont(canvas->logPixelsY()));
    canvas->setTextColor(colorOf(font_->Color()));
    canvas->setBkColor(colorOf(brush_->Color));
    canvas->setBkMode(brush_->Style == bsClear ? gdi::TRANSPARENT : gdi::OPAQUE);
    return *canvas;
}

void TCanvas::changed()
{
    if (OnChange)
        OnChange(this);
}

// Moving draws nothing, so changed() is not called.
void TCanvas::MoveTo(int x, int y)
{
    ready().moveTo(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    ready().lineTo(x, y);
    changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    ready().rectangle(gdi::Rect{x1, y1, x2, y2});
    changed();
}

// ready() first sets the real pen, and it is then replaced by a null pen. The next ready()
// restores the real pen.
void TCanvas::FillRect(int x1, int y1, int x2, int y2)
{
    gdi::Canvas &canvas = ready();
    canvas.setPen(gdi::Pen{gdi::PS_NULL, 0, 0});
    // A rectangle drawn without its pen is a pixel smaller at the far
    // edges; the fill covers up to them.
    canvas.rectangle(gdi::Rect{x1, y1, x2 + 1, y2 + 1});
    changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    ready().ellipse(gdi::Rect{x1, y1, x2, y2});
    changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    // Passes x2 - 1 and y2 - 1 because roundedOutline includes the far edges it is given.
    ready().polygon(roundedOutline(x1, y1, x2 - 1, y2 - 1, x3, y3));
    changed();
}

void TCanvas::TextOut(int x, int y, const QString &text)
{
    gdi::Canvas &canvas = ready();
    // The alignment is set on every call so the point is always the text's top left, whatever was
    // set before.
    canvas.setTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
    canvas.textOut(x, y, text);
    changed();
}

int TCanvas::TextWidth(const QString &text)
{
    // Measuring goes through ready() so that the canvas's current font is used. This also means it
    // throws without a target.
    return ready().textExtent(text).cx;
}

int TCanvas::TextHeight(const QString &text)
{
    return ready().textExtent(text).cy;
}

void TCanvas::Draw(int x, int y, const TGraphic *graphic)
{
    if (!graphic)
        return;
    // Null is ignored; otherwise the graphic is drawn at its own Width and Height.
    StretchDraw(x, y, x + graphic->Width(), y + graphic->Height(), graphic);
}

void TCanvas::StretchDraw(int x1, int y1, int x2, int y2, const TGraphic *graphic)
{
    if (!graphic)
        return;
    gdi::Canvas &canvas = ready();
    // A raster image is stretched whole into the box, and a metafile is played into it. A graphic
    // with neither draws nothing and skips changed().
    if (const QImage *image = imageOf(graphic))
        canvas.stretchBlt(x1, y1, x2 - x1, y2 - y1, *image, image->rect());
    else if (const auto *meta = dynamic_cast<const TMetafile *>(graphic); meta && meta->Metafile())
        canvas.drawMetafile(*meta->Metafile(), gdi::Rect{x1, y1, x2, y2});
    else
        return;
    changed();
}

int TCanvas::Pixels(int x, int y)
{
    // Does not call ready(), so reading needs only pixels and not a target. The base canvas always
    // answers -1.
    const QImage *pixels = image();
    if (!pixels || !pixels->rect().contains(x, y))
        return -1;
    return static_cast<int>(gdi::fromPixel(pixels->pixel(x, y)));
}

void TCanvas::SetPixels(int x, int y, int color)
{
    // ready() comes first so that a canvas without a target throws like the other drawing calls,
    // and so that a bitmap canvas converts its image and opens its painter before the pixel is
    // written.
    ready();
    QImage *pixels = image();
    if (!pixels || !pixels->rect().contains(x, y))
        return;
    pixels->setPixel(x, y, gdi::toPixel(colorOf(color)));
    changed();
}

// ---------------------------------------------------------------------------

TBitmapCanvas::TBitmapCanvas(TBitmap &bitmap) : bitmap_(bitmap) {}
TBitmapCanvas::~TBitmapCanvas() = default;

void TBitmapCanvas::release()
{
    // Once the painter is dropped, the next target() opens a new one on whatever pixels the bitmap
    // then holds.
    painter_.reset();
}

gdi::Canvas *TBitmapCanvas::target()
{
    if (!painter_) {
        QImage &pixels = bitmap_.pixels();
        // A bitmap with no pixels has no target, so ready() refuses drawing.
        if (pixels.isNull())
            return nullptr;
        // The painter keeps a reference: the image must hold its own pixels
        // in 32 bits before it starts.
        if (pixels.format() != QImage::Format_RGB32 && pixels.format() != QImage::Format_ARGB32)
            pixels = pixels.convertToFormat(QImage::Format_RGB32);
        painter_ = std::make_unique<gdi::PainterCanvas>(pixels);
    }
    return painter_.get();
}

QImage *TBitmapCanvas::image()
{
    // Unlike target(), this does not convert the image's format.
    QImage &pixels = bitmap_.pixels();
    return pixels.isNull() ? nullptr : &pixels;
}

void TBitmapCanvas::changed()
{
    // The bitmap is marked as drawn before the OnChange handlers run.
    bitmap_.drawn_ = true;
    TCanvas::changed();
}

// ---------------------------------------------------------------------------

const ClassInfo &TMetafileCanvas::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TMetafileCanvas, TCanvas>("TMetafileCanvas", {});
    return info;
}

TMetafileCanvas::TMetafileCanvas(TMetafile *metafile) : metafile_(metafile)
{
    // Drawing starts from a copy of the metafile's current picture, when it has one.
    if (metafile_ && metafile_->Metafile())
        picture_ = *metafile_->Metafile();
}

TMetafileCanvas::~TMetafileCanvas()
{
    // A canvas that never drew leaves the metafile untouched.
    if (!canvas_)
        return;
    // Recording is finished and the canvas destroyed before the picture is encoded, so the EMF
    // holds everything that was drawn.
    canvas_->finish();
    canvas_.reset();
    if (metafile_ && !picture_.isEmpty()) {
        try {
            metafile_->LoadFromBytes(picture_.toEmf());
        } catch (const std::exception &) {
            // A picture the codec cannot write leaves the metafile as it was.
        }
    }
}

gdi::Canvas *TMetafileCanvas::target()
{
    // Without a metafile there is nothing to record into, so a default-made TMetafileCanvas
    // refuses drawing.
    if (!metafile_)
        return nullptr;
    if (!canvas_)
        canvas_ = std::make_unique<gdi::MetafileCanvas>(picture_);
    return canvas_.get();
}

} // namespace platform::classlib
