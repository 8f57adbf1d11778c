// Bitmap records over QImage.

#include "platform/imaging/Bitmap.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace platform::imaging {

// The Qt format a record's depth is kept in, by range: 1 bit packed mono, 2 to 8 indexed, 9 to 16
// RGB16, 17 to 24 RGB888, above that ARGB32, and zero or less none; so 4 bits gives Indexed8 and
// 12 gives RGB16.
QImage::Format formatForBits(int bits)
{
    if (bits <= 0)
        return QImage::Format_Invalid;
    if (bits == 1)
        return QImage::Format_Mono;
    if (bits <= 8)
        return QImage::Format_Indexed8;
    if (bits <= 16)
        return QImage::Format_RGB16;
    if (bits <= 24)
        return QImage::Format_RGB888;
    return QImage::Format_ARGB32;
}

// The depth reported for a picture: 32-bit RGB without alpha counts as 24, and formats not listed
// report their own depth, capped at 32.
int bitsOf(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8: return 8;
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444:
    case QImage::Format_Grayscale16: return 16;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32: return 24;
    default: return image.depth() >= 32 ? 32 : image.depth();
    }
}

namespace {

// Colours are counted on 5 bits a channel: 32,768 cells.
constexpr int kCellBits = 5;
constexpr int kCells = 1 << (3 * kCellBits);

// A colour's cell is the top five bits of red, green and blue at bits 10-14, 5-9 and 0-4, so
// rgb(200, 100, 50) falls in cell 25 * 1024 + 12 * 32 + 6 = 25990.
int cellOf(QRgb c)
{
    return ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
}

// Channel 0 is red, 1 green and 2 blue, each 0..31, undoing cellOf.
int channelOfCell(int cell, int channel)
{
    return (cell >> (10 - 5 * channel)) & 31;
}

// The pixels that fell in a cell and their exact red, green and blue sums, from which both a box's
// mean and the cell's own mean are taken.
struct Cell {
    std::int64_t count = 0;
    std::array<std::int64_t, 3> sum{};
};

// A box of cells: the cells it holds and their pixels.
struct Box {
    std::vector<int> cells;
    std::int64_t pixels = 0;
    int widestChannel = 0, width = 0;
};

// Refreshes a box after its cells change: its pixel total and, in cell units, its widest channel
// range; ties go to the earlier channel (red, then green, then blue), and width 0 means all its
// cells share every channel value, so it cannot be cut.
void measure(Box &box, const std::vector<Cell> &cells)
{
    box.pixels = 0;
    std::array<int, 3> lo{31, 31, 31}, hi{0, 0, 0};
    for (int c : box.cells) {
        box.pixels += cells[static_cast<size_t>(c)].count;
        for (int ch = 0; ch < 3; ++ch) {
            lo[static_cast<size_t>(ch)] = std::min(lo[static_cast<size_t>(ch)], channelOfCell(c, ch));
            hi[static_cast<size_t>(ch)] = std::max(hi[static_cast<size_t>(ch)], channelOfCell(c, ch));
        }
    }
    box.width = -1;
    for (int ch = 0; ch < 3; ++ch)
        if (hi[static_cast<size_t>(ch)] - lo[static_cast<size_t>(ch)] > box.width) {
            box.width = hi[static_cast<size_t>(ch)] - lo[static_cast<size_t>(ch)];
            box.widestChannel = ch;
        }
}

} // namespace

QImage toIndexed8(const QImage &image)
{
    // Null, already indexed or alpha pictures go to Qt's own conversion without dithering; the
    // median cut below works on opaque colours only.
    if (image.isNull() || image.format() == QImage::Format_Indexed8 || image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    std::vector<Cell> cells(kCells);
    QSet<QRgb> distinct;
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = row[x];
            // The set stops growing at 257 colours, enough to know a palette must be built; alpha
            // is masked off so the opaque byte of RGB32 plays no part.
            if (distinct.size() <= 256)
                distinct.insert(c & 0xffffff);
            Cell &cell = cells[static_cast<size_t>(cellOf(c))];
            ++cell.count;
            cell.sum[0] += qRed(c);
            cell.sum[1] += qGreen(c);
            cell.sum[2] += qBlue(c);
        }
    }
    // Few enough colours: each keeps its own entry.
    if (distinct.size() <= 256)
        return rgb.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);

    // The first box holds every cell any pixel fell in; an empty picture has already returned
    // above, so it has pixels.
    std::vector<Box> boxes(1);
    for (int c = 0; c < kCells; ++c)
        if (cells[static_cast<size_t>(c)].count > 0)
            boxes[0].cells.push_back(c);
    measure(boxes[0], cells);
    // Each pass cuts one box in two, so at most 256 entries result, fewer when no box has a side
    // left to cut.
    while (boxes.size() < 256) {
        // The box of most pixels times its widest side is cut in two at its
        // median pixel along that side.
        size_t pick = boxes.size();
        double best = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const double weight = static_cast<double>(boxes[i].pixels) * boxes[i].width;
            if (boxes[i].width > 0 && weight > best) {
                best = weight;
                pick = i;
            }
        }
        // No box has a positive width: every box is one cell value on each channel.
        if (pick == boxes.size())
            break;
        Box &box = boxes[pick];
        const int ch = box.widestChannel;
        std::sort(box.cells.begin(), box.cells.end(),
                  [ch](int a, int b) { return channelOfCell(a, ch) < channelOfCell(b, ch); });
        std::int64_t seen = 0;
        size_t cut = 0;
        while (cut + 1 < box.cells.size() && (seen += cells[static_cast<size_t>(box.cells[cut])].count) * 2 < box.pixels)
            ++cut;
        // Both halves keep at least one cell, and a side is never split
        // inside one cell value.
        ++cut;
        // Example: cells valued 3, 3, 5, 7 on the chosen channel with 10, 1, 1, 1 pixels (13 in
        // all): the first cell already reaches half, so cut becomes 1, then moves past the second
        // 3 to 2, giving boxes {3, 3} and {5, 7}.
        while (cut < box.cells.size() &&
               channelOfCell(box.cells[cut], ch) == channelOfCell(box.cells[cut - 1], ch))
            ++cut;
        // The move past equal values reached the end: the cut goes after the run of the first
        // value instead, which the box's positive width keeps shorter than the whole box.
        if (cut == box.cells.size()) {
            cut = 1;
            while (cut < box.cells.size() &&
                   channelOfCell(box.cells[cut], ch) == channelOfCell(box.cells[0], ch))
                ++cut;
        }
        Box other;
        other.cells.assign(box.cells.begin() + static_cast<std::ptrdiff_t>(cut), box.cells.end());
        // The picked box keeps the lower part and the new box the rest; both are measured before
        // the push_back, which can move the vector's items and leave the reference `box` dangling.
        box.cells.resize(cut);
        measure(box, cells);
        measure(other, cells);
        boxes.push_back(std::move(other));
    }

    QList<QRgb> palette;
    for (const Box &box : boxes) {
        std::array<std::int64_t, 3> sum{};
        for (int c : box.cells)
            for (size_t ch = 0; ch < 3; ++ch)
                sum[ch] += cells[static_cast<size_t>(c)].sum[ch];
        // Each entry is its box's pixel-weighted mean, rounded to nearest; box.pixels is positive
        // since every box holds at least one cell that was met.
        const auto mean = [&](size_t ch) { return static_cast<int>((sum[ch] + box.pixels / 2) / box.pixels); };
        palette.push_back(qRgb(mean(0), mean(1), mean(2)));
    }
    // Each cell met takes the nearest entry (by its own mean colour).
    std::vector<uchar> entry(kCells, 0);
    for (int c = 0; c < kCells; ++c) {
        const Cell &cell = cells[static_cast<size_t>(c)];
        if (cell.count == 0)
            continue;
        // The cell's mean is truncated, and the nearest entry may come from another box than the
        // cell's own; on equal distances the lower index wins.
        const std::int64_t r = cell.sum[0] / cell.count, g = cell.sum[1] / cell.count, b = cell.sum[2] / cell.count;
        std::int64_t nearest = -1;
        for (qsizetype i = 0; i < palette.size(); ++i) {
            const QRgb p = palette[i];
            const std::int64_t d = (qRed(p) - r) * (qRed(p) - r) + (qGreen(p) - g) * (qGreen(p) - g) +
                                   (qBlue(p) - b) * (qBlue(p) - b);
            if (nearest < 0 || d < nearest) {
                nearest = d;
                entry[static_cast<size_t>(c)] = static_cast<uchar>(i);
            }
        }
    }
    QImage out(w, h, QImage::Format_Indexed8);
    out.setColorTable(palette);
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    // All pixels of a cell share one index, so each pixel is a table lookup rather than a palette
    // search.
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *to = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            to[x] = entry[static_cast<size_t>(cellOf(row[x]))];
    }
    return out;
}

Bitmap Bitmap::fromImage(const QImage &image, int bits)
{
    Bitmap b;
    // A null image gives an empty record without flags.
    if (image.isNull())
        return b;
    b.pixels = image;
    b.width = image.width();
    b.height = image.height();
    b.bitsPerPixel = bits > 0 ? bits : bitsOf(image);
    // Rows padded to whole 32-bit words, in 64 bits: width 10 at 24 bits gives (240 + 31) / 32 * 4
    // = 32 bytes.
    b.bytesPerRow = static_cast<std::int32_t>((static_cast<std::int64_t>(b.width) * b.bitsPerPixel + 31) / 32 * 4);
    b.flags = BITMAP_ALLOCATED;
    if (image.hasAlphaChannel())
        b.flags |= BITMAP_TRANSPARENT;
    // Dots per metre to dots per inch.
    b.xResolution = static_cast<std::int32_t>(std::lround(image.dotsPerMeterX() * 0.0254));
    b.yResolution = static_cast<std::int32_t>(std::lround(image.dotsPerMeterY() * 0.0254));
    return b;
}

Bitmap Bitmap::deepCopy() const
{
    Bitmap b = *this;
    // The record's copy shares the QImage data; QImage::copy gives this record its own pixel
    // buffer, so writes to one no longer show in the other.
    b.pixels = pixels.copy();
    return b;
}

} // namespace platform::imaging
