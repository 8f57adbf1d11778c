#pragma once
// Reducing pictures of shades or colours by the mean of each block, as an
// average overview does: every pixel of the picture belongs to the block of
// exactly one reduced pixel (the blocks of BitonalScaling.h), so that a thin
// dark line stays as a grey one rather than falling between the pixels a
// nearest-pixel reduction takes. As GDAL takes a sheet's alpha, mask or
// nodata in its average, the colour is the mean of the block's pixels that
// are not wholly transparent and the opacity the mean of the block's: a
// transparent collar neither darkens a sheet's edge nor shows where most of
// a block is opaque.

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

namespace platform::imaging {

// Rows of a picture, given one by one from its top, as rows of the reduced
// picture: each reduced row is ready once the last row of its block is in.
class AverageReducer {
public:
    // The reduced size at most the source's on each axis.
    AverageReducer(std::int64_t sourceWidth, std::int64_t sourceHeight, int width, int height);

    // The next source row, of which `pixels` holds `count` pixels from
    // column `first` on (the others add nothing: pixels a file does not
    // hold, columns the caller does not use). As colours with their opacity
    // (straight, not premultiplied).
    bool addRow(const QRgb *pixels, std::int64_t first, std::int64_t count);
    // Opaque, `step` bytes a pixel with its red, green and blue at those
    // places (a grey byte at all three).
    bool addOpaqueRow(const std::uint8_t *pixels, std::int64_t first, std::int64_t count, int step, int red,
                      int green, int blue);
    // Begins with reduced row `row` (and the first source row of its block)
    // rather than the first: for a part of the reduced picture.
    void startAt(int row);
    // The opacity is a mask's (a mask page, a nodata value), not an alpha
    // sample's: a reduced pixel is opaque where more than half of its block
    // is and transparent elsewhere, as GDAL's average overview of a mask
    // has it, rather than partly opaque.
    void setMaskOpacity(bool mask) { maskOpacity_ = mask; }

    // After an add that answered true: the reduced row that is ready and its
    // pixels (straight colours with their opacity, the share of its block's
    // opacity; fully transparent pixels black).
    int readyRow() const { return row_ - 1; }
    const std::vector<QRgb> &row() const { return ready_; }
    // The source row the next add takes.
    std::int64_t nextSourceRow() const { return sourceRow_; }

private:
    bool finishRow();

    std::int64_t sourceWidth_, sourceHeight_;
    int width_, height_;
    std::vector<std::int64_t> columnStart_;   // width_ + 1 entries
    // Of each reduced column: the colours of the pixels that show summed
    // (blue, green, red), how many they are, and the opacity of all.
    std::vector<std::uint64_t> sums_;
    std::vector<std::uint64_t> shown_, opacity_;
    std::vector<QRgb> ready_;
    std::int64_t sourceRow_ = 0;
    std::int64_t rowEnd_ = 0;
    int row_ = 0;
    bool maskOpacity_ = false;
};

// A picture held whole (of any depth: a colour table's pixels as their
// colours) reduced to `size` by the mean of each block, in 32-bit colours
// (with alpha when the picture has it). Of a non-empty `needed` part only
// (pixels of the reduced picture): the result is then that part alone, as
// large as it is. A null image when it cannot be made.
QImage reduceByMean(const QImage &image, const QSize &size, const QRect &needed = {});

} // namespace platform::imaging
