/*
 * Three ways to get running text widths for line breaking, plus a factory whose canvas measurers
 * all share one small bitmap's canvas.
 */
#include "platform/gdi/TextMeasure.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/PainterCanvas.h"

#include <cmath>

namespace platform::gdi {

std::vector<int> TextMeasurer::extents(const QString &text) const
{
    std::vector<int> out;
    out.reserve(static_cast<size_t>(text.size()));
    // Each prefix is measured separately, so n characters cost n width calls over ever longer
    // text.
    for (qsizetype i = 1; i <= text.size(); ++i)
        out.push_back(width(text.left(i)));
    return out;
}

std::vector<int> FixedWidthMeasurer::extents(const QString &text) const
{
    std::vector<int> out(static_cast<size_t>(text.size()));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int>(i + 1) * (charWidth_ + spacing_);
    return out;
}

int CanvasMeasurer::width(const QString &text) const
{
    if (text.isEmpty())
        return 0;
    return canvas_.textExtent(text).cx + spacing_ * static_cast<int>(text.size());
}

std::vector<int> CanvasMeasurer::extents(const QString &text) const
{
    std::vector<int> out;
    out.reserve(static_cast<size_t>(text.size()));
    const Canvas::TextLayout l = canvas_.layoutText(text);
    const QTransform toLogical = canvas_.logicalToDevice().inverted();
    // The length of the inverse transform's x axis, which is the number of logical units per
    // device pixel, used to scale the advances.
    const double perPixel = std::hypot(toLogical.m11(), toLogical.m12());
    double x = 0;
    size_t advance = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A symbol of two units has one advance, counted on its first unit.
        const bool secondUnit = i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate();
        if (!secondUnit && advance < l.advances.size())
            x += l.advances[advance++];
        // The running total is rounded each time rather than summing rounded advances, so rounding
        // errors do not build up. Spacing counts every UTF-16 unit, including the second half of a
        // surrogate pair.
        out.push_back(static_cast<int>(std::lround(x * perPixel)) + spacing_ * static_cast<int>(i + 1));
    }
    return out;
}

TextMeasuring::TextMeasuring() = default;
TextMeasuring::~TextMeasuring() = default;

std::unique_ptr<TextMeasurer> TextMeasuring::measurer(const LogFont &font, int charSpacing)
{
    // The bitmap is created once and reused. Each call sets the new font on the same canvas, which
    // every earlier measurer also refers to.
    if (!bitmap_)
        bitmap_ = std::make_unique<Bitmap>(8, 8);
    Canvas &canvas = bitmap_->canvas();
    canvas.setFont(font);
    return std::make_unique<CanvasMeasurer>(canvas, charSpacing);
}

} // namespace platform::gdi
