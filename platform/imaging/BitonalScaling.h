#pragma once
// Reducing bi-level pictures (line scans: a dark and a light colour) without
// losing their thin lines. A nearest-pixel reduction keeps one pixel of each
// block it replaces, so a line one pixel wide survives a reduction to a
// tenth only where it happens to pass through the pixel kept. Here every
// pixel of the picture belongs to the block of exactly one reduced pixel,
// which is dark when any pixel of its block is (favour black) or grey by
// the share of dark pixels in it (scale to grey).

#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::imaging {

enum class BitonalScaling { Normal, FavorBlack, ScaleToGray };

// Source pixels [begin, end) of the reduced pixel `k` of `reduced` along
// an axis of `source` pixels (reduced <= source): consecutive blocks that
// cover the axis, none empty.
std::int64_t bitonalBlockStart(std::int64_t k, std::int64_t source, std::int64_t reduced);

// Rows of a bi-level picture, given one by one from its top, as rows of a
// reduced picture: each reduced row is ready once the last row of its block
// is in, as the darkness (0 light .. 255 dark) of each reduced column.
class BitonalReducer {
public:
    // `mode` FavorBlack or ScaleToGray; the reduced size at most the
    // source's on each axis.
    BitonalReducer(std::int64_t sourceWidth, std::int64_t sourceHeight, int width, int height,
                   BitonalScaling mode);

    // The next source row, packed 1 bit a pixel with the first pixel at bit
    // `firstBit` of `bits` counted from the most significant bit; a pixel
    // is dark where its bit equals `darkBit`. True when it completed the
    // reduced row `readyRow()`, whose darkness `darkness()` then holds.
    bool addRow(const std::uint8_t *bits, std::int64_t firstBit, int darkBit);
    // The same of a row of which every pixel is light (one the file does not hold).
    bool addLightRow();
    // Begins with reduced row `row` (and the first source row of its block)
    // rather than the first: for a part of the reduced picture.
    void startAt(int row);
    int readyRow() const { return row_ - 1; }
    const std::vector<std::uint8_t> &darkness() const { return darkness_; }
    // The source row the next addRow takes.
    std::int64_t nextSourceRow() const { return sourceRow_; }

private:
    bool finishRow();

    std::int64_t sourceWidth_, sourceHeight_;
    int width_, height_;
    BitonalScaling mode_;
    std::vector<std::int64_t> columnStart_;   // width_ + 1 entries
    std::vector<std::uint32_t> counts_;       // dark pixels so far of each reduced column (grey)
    std::vector<std::uint8_t> any_;           // the block's rows so far, a bit set where one is dark (black kept)
    std::vector<std::uint8_t> darkness_;
    std::int64_t sourceRow_ = 0;
    std::int64_t rowEnd_ = 0;                 // the source row after the current block
    int row_ = 0;                             // the reduced row being gathered
};

// The light and dark colour of a picture of two colours at most (1 bit a
// pixel, or a colour table of two entries); none for any other picture.
// A picture of one colour has it as both.
struct BitonalColours {
    QRgb light = 0, dark = 0;
};
std::optional<BitonalColours> bitonalColours(const QImage &image);

// A picture of two opaque colours at most in any format (a line scan
// loaded as shades or colours) as one of 8-bit indices into a table of
// those two, which reduceBitonal takes; none for any other picture (found
// at its third colour).
std::optional<QImage> twoColourIndices(const QImage &image);

// A bi-level picture reduced to `size` on each axis where that is smaller
// (bitonalReducedSize: enlarging is the caller's stretch), as a picture of
// 8-bit indices: of its two colours with FavorBlack, of 256 shades from its
// light to its dark colour with ScaleToGray. The picture as it is for the
// mode Normal or a picture that is not bi-level.
QImage reduceBitonal(const QImage &image, const QSize &size, BitonalScaling mode);

// The reduced size on each axis: the smaller of the two.
inline QSize bitonalReducedSize(const QSize &source, const QSize &size)
{
    return QSize(std::min(source.width(), size.width()), std::min(source.height(), size.height()));
}

} // namespace platform::imaging
