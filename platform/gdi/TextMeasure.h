#pragma once
// Measuring text for line breaking, apart from drawing it: the width of a
// text (and the running widths of its characters) in the units of the
// layout that asks, by the font metrics of a canvas in use or, in tests and
// benchmarks, by a fixed width per character so that breaks do not depend
// on the fonts installed.

#include "platform/gdi/GdiTypes.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform::gdi {

class Bitmap;
class Canvas;

// The width of a text with the extra character spacing.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual int width(const QString &text) const = 0;
    // The running widths: entry i is the width of the first i + 1
    // characters (spacing included). By default measured prefix by prefix.
    virtual std::vector<int> extents(const QString &text) const;
};

// Every character `charWidth` wide plus the spacing.
class FixedWidthMeasurer : public TextMeasurer {
public:
    explicit FixedWidthMeasurer(int charWidth, int spacing = 0) : charWidth_(charWidth), spacing_(spacing) {}
    int width(const QString &text) const override
    {
        return static_cast<int>(text.size()) * (charWidth_ + spacing_);
    }
    std::vector<int> extents(const QString &text) const override;

private:
    int charWidth_;
    int spacing_;
};

// The font selected on a canvas (escapement ignored: widths along the text).
class CanvasMeasurer : public TextMeasurer {
public:
    CanvasMeasurer(Canvas &canvas, int spacing) : canvas_(canvas), spacing_(spacing) {}
    int width(const QString &text) const override;
    // The canvas's character advances summed and rounded, in one pass.
    std::vector<int> extents(const QString &text) const override;

private:
    Canvas &canvas_;
    int spacing_;
};

// Measurers for fonts: by default on the canvas of a measuring bitmap of its
// own (8 x 8 pixels at the screen's metrics); tests put in a fixed-width one.
class TextMeasuring {
public:
    TextMeasuring();
    virtual ~TextMeasuring();
    virtual std::unique_ptr<TextMeasurer> measurer(const LogFont &font, int charSpacing);

private:
    std::unique_ptr<Bitmap> bitmap_;
};

} // namespace platform::gdi
