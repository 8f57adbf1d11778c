#pragma once
// The strip decoders of the TIFF reader: uncompressed, LZW, Deflate and
// PackBits strips decoded into the rows of a window's bitmap. Each reads
// only the strips that hold the rows it takes (as many as the bitmap is
// tall, spread over the window), and of the last strip only as far as those
// rows reach. The samples of a pixel may lie together or in planes of their
// own (each plane's strips read side by side); extra samples are dropped,
// the alpha sample kept as the pixel's opacity.

#include "raster/Dib.h"

#include <cstdint>
#include <vector>

namespace raster {

class TTIFFIFD;

// The window of a page and the bitmap it is decoded into (as wide as the
// window, at most as tall).
struct DecodeWindow {
    std::int64_t left = 0, top = 0, width = 0, height = 0;
};

// Whether window row i is taken while j rows have been taken, of a window of
// windowHeight rows going into bitmapHeight: the first row, and a row where
// j / i <= bitmapHeight / windowHeight.
bool rowTaken(std::int64_t i, std::int64_t j, std::int64_t windowHeight, std::int64_t bitmapHeight);
// The window rows taken, in order.
std::vector<std::int64_t> takenRows(std::int64_t windowHeight, std::int64_t bitmapHeight);

// What the decoders hand the rows they take to.
class RowTarget {
public:
    virtual ~RowTarget() = default;
    // The number of window rows taken and the k-th of them (counted from
    // the window's top), in order.
    virtual std::int64_t count() const = 0;
    virtual std::int64_t row(std::int64_t k) const = 0;
    // The k-th row taken: `bytes` bytes of its pixels in the bitmap's
    // layout (bit-packed rows begin with the window's first pixel), the
    // opacity of each pixel when the page has an alpha sample (else null),
    // and whether the file held the row whole (else what it lacks is zero).
    virtual void put(std::int64_t k, const std::uint8_t *pixels, std::int64_t bytes, const std::uint8_t *alpha,
                     bool held) = 0;
};

// The rows of the window of a page, by the decoder of its compression (1,
// 5, 8, 32773, 32946; any other holds none and gives nothing); false when
// the file does not hold every row taken. Raises as the decoders below.
bool decodeRows(const TTIFFIFD &page, const DecodeWindow &window, RowTarget &target);

// The decoders of Compression 1, 5, 8 (and 32946) and 32773. Raise TiffError:
// "Ошибка структуры файла." for strip tags missing or malformed,
// "Неподдерживаемый формат изображения." for sample sizes the decoder does
// not take, and (LZW) "Неподдерживаемый формат сжатия." for a broken code
// stream. The uncompressed decoder ends at an error inside its row loop,
// the rows already decoded kept. False when the file does not hold every
// row taken (a strip table that ends first, strips past the file's end or
// cut short): those rows stay zero, and the caller tells the user.
// `rowsHeld` (when given) gets one entry per bitmap row: whether the file
// held that row whole.
bool DecodeUncompressedRegion(const TTIFFIFD &page, Dib &bitmap, const DecodeWindow &window,
                              std::vector<bool> *rowsHeld = nullptr);
bool DecodeLzwRegion(const TTIFFIFD &page, Dib &bitmap, const DecodeWindow &window,
                     std::vector<bool> *rowsHeld = nullptr);
bool DecodePackBitsRegion(const TTIFFIFD &page, Dib &bitmap, const DecodeWindow &window,
                          std::vector<bool> *rowsHeld = nullptr);
bool DecodeDeflateRegion(const TTIFFIFD &page, Dib &bitmap, const DecodeWindow &window,
                         std::vector<bool> *rowsHeld = nullptr);

// One strip into out, at most `capacity` bytes; the bytes written. LZW and
// Deflate raise "Неподдерживаемый формат сжатия." for a stream no encoder
// makes.
std::int64_t LzwDecodeStrip(const std::uint8_t *in, std::int64_t inLength, std::uint8_t *out,
                            std::int64_t capacity);
std::int64_t PackBitsDecodeStrip(const std::uint8_t *in, std::int64_t inLength, std::uint8_t *out,
                                 std::int64_t capacity);
std::int64_t DeflateDecodeStrip(const std::uint8_t *in, std::int64_t inLength, std::uint8_t *out,
                                std::int64_t capacity);

} // namespace raster
