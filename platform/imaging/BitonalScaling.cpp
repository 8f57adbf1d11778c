// Bi-level pictures reduced block by block.

#include "platform/imaging/BitonalScaling.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::imaging {

namespace {

// The 1 bits among bits [from, to) of a row packed from the most
// significant bit.
std::int64_t onesInBitRange(const std::uint8_t *p, std::int64_t from, std::int64_t to)
{
    // Counts in stages: single bits until `from` is byte aligned, 64-bit words (a count of set
    // bits does not depend on byte order, so memcpy of unaligned bytes serves), whole bytes, then
    // the last bits; for from 3 and to 20, bits 3 to 7 singly, the byte of bits 8 to 15, then bits
    // 16 to 19.
    std::int64_t n = 0;
    for (; from < to && (from & 7) != 0; ++from)
        n += (p[from >> 3] >> (7 - (from & 7))) & 1;
    for (; to - from >= 64; from += 64) {
        std::uint64_t word;
        std::memcpy(&word, p + (from >> 3), 8);
        n += std::popcount(word);
    }
    for (; to - from >= 8; from += 8)
        n += std::popcount(static_cast<unsigned>(p[from >> 3]));
    for (; from < to; ++from)
        n += (p[from >> 3] >> (7 - (from & 7))) & 1;
    return n;
}

// Whether any of bits [from, to) of a row packed from the most significant
// bit is set.
bool anyBitInRange(const std::uint8_t *p, std::int64_t from, std::int64_t to)
{
    if (from >= to)
        return false;
    const std::int64_t first = from >> 3, last = (to - 1) >> 3;
    // head keeps the first byte's bits from `from` on and tail the last byte's up to `to - 1`: for
    // from 3 and to 6 both lie in byte 0, head 0x1F and tail 0xFC leave 0x1C, bits 3 to 5.
    const unsigned head = 0xFFu >> (from & 7), tail = 0xFFu << (7 - ((to - 1) & 7)) & 0xFFu;
    if (first == last)
        return (p[first] & head & tail) != 0;
    if ((p[first] & head) != 0 || (p[last] & tail) != 0)
        return true;
    for (std::int64_t i = first + 1; i < last; ++i)
        if (p[i] != 0)
            return true;
    return false;
}

QRgb mixBitonal(QRgb light, QRgb dark, int darkness)
{
    // Each channel, alpha included, goes from light at darkness 0 to dark at 255, rounded: white
    // to black at 128 gives (255 * 127 + 127) / 255 = 127.
    auto channel = [&](int l, int d) { return (l * (255 - darkness) + d * darkness + 127) / 255; };
    return qRgba(channel(qRed(light), qRed(dark)), channel(qGreen(light), qGreen(dark)),
                 channel(qBlue(light), qBlue(dark)), channel(qAlpha(light), qAlpha(dark)));
}

} // namespace

std::int64_t bitonalBlockStart(std::int64_t k, std::int64_t source, std::int64_t reduced)
{
    if (reduced <= 0)
        return 0;
    // Block k starts at floor(k * source / reduced), the product taken in 128 bits: 10 source
    // pixels in 3 give starts 0, 3, 6 and end 10, blocks of 3, 3 and 4.
    return static_cast<std::int64_t>(static_cast<__int128>(k) * source / reduced);
}

BitonalReducer::BitonalReducer(std::int64_t sourceWidth, std::int64_t sourceHeight, int width, int height,
                               BitonalScaling mode)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), width_(std::max(width, 0)),
      height_(std::max(height, 0)), mode_(mode)
{
    // Reduced column x takes source columns [columnStart_[x], columnStart_[x + 1]); the last entry
    // is sourceWidth_, so no block reaches past the row.
    columnStart_.resize(static_cast<std::size_t>(width_) + 1);
    for (int x = 0; x <= width_; ++x)
        columnStart_[static_cast<std::size_t>(x)] = bitonalBlockStart(x, sourceWidth_, width_);
    counts_.assign(static_cast<std::size_t>(width_), 0);
    darkness_.assign(static_cast<std::size_t>(width_), 0);
    // Only the black-kept mode needs the block's rows ORed into one packed row of the source's
    // width.
    if (mode_ != BitonalScaling::ScaleToGray)
        any_.assign(static_cast<std::size_t>((sourceWidth_ + 7) / 8), 0);
    rowEnd_ = bitonalBlockStart(1, sourceHeight_, height_);
}

bool BitonalReducer::addRow(const std::uint8_t *bits, std::int64_t firstBit, int darkBit)
{
    // Once the last reduced row is complete, further rows are ignored and answer false.
    if (row_ >= height_)
        return false;
    if (mode_ != BitonalScaling::ScaleToGray) {
        // Black kept: the block's rows gathered into one, a bit set where
        // any row of the block is dark there, counted once at its end.
        const std::uint8_t *p = bits + (firstBit >> 3);
        const int shift = static_cast<int>(firstBit & 7);
        // flip inverts rows whose dark pixels are 0 bits, so a 1 in any_ always means dark;
        // padding bits past the width may become 1, but lie past every block and are never tested.
        const std::uint8_t flip = darkBit ? 0x00 : 0xFF;
        const size_t bytes = any_.size();
        if (shift == 0) {
            for (size_t i = 0; i < bytes; ++i)
                any_[i] |= static_cast<std::uint8_t>(p[i] ^ flip);
        } else {
            // The row's bits begin inside a byte: each byte of the block's
            // row takes the low bits of one and the high bits of the next
            // (no byte past the row's last bit is read).
            const size_t held = static_cast<size_t>((shift + sourceWidth_ + 7) / 8);
            for (size_t i = 0; i < bytes; ++i) {
                const unsigned next = i + 1 < held ? p[i + 1] : 0;
                any_[i] |= static_cast<std::uint8_t>(((p[i] << shift) | (next >> (8 - shift))) ^ flip);
            }
        }
        return finishRow();
    }
    // Grey: each reduced column's count grows by the dark pixels of its source columns; with
    // darkBit 0 those are its width minus its ones.
    for (int x = 0; x < width_; ++x) {
        const std::int64_t from = firstBit + columnStart_[static_cast<std::size_t>(x)];
        const std::int64_t to = firstBit + columnStart_[static_cast<std::size_t>(x) + 1];
        const std::int64_t ones = onesInBitRange(bits, from, to);
        counts_[static_cast<std::size_t>(x)] += static_cast<std::uint32_t>(darkBit ? ones : (to - from) - ones);
    }
    return finishRow();
}

void BitonalReducer::startAt(int row)
{
    // The next add must be this block's first source row (nextSourceRow); anything gathered so far
    // is dropped.
    row_ = std::clamp(row, 0, height_);
    sourceRow_ = bitonalBlockStart(row_, sourceHeight_, height_);
    rowEnd_ = bitonalBlockStart(row_ + 1, sourceHeight_, height_);
    std::fill(counts_.begin(), counts_.end(), 0u);
    std::fill(any_.begin(), any_.end(), std::uint8_t(0));
}

bool BitonalReducer::addLightRow()
{
    if (row_ >= height_)
        return false;
    // Adds no dark pixel but still counts as one of the block's rows, so in grey it lightens the
    // block by its share of the area.
    return finishRow();
}

bool BitonalReducer::finishRow()
{
    ++sourceRow_;
    // Only the block's last source row completes a reduced row.
    if (sourceRow_ < rowEnd_)
        return false;
    const std::int64_t rows = rowEnd_ - bitonalBlockStart(row_, sourceHeight_, height_);
    for (int x = 0; x < width_; ++x) {
        const std::int64_t from = columnStart_[static_cast<std::size_t>(x)];
        const std::int64_t to = columnStart_[static_cast<std::size_t>(x) + 1];
        if (mode_ == BitonalScaling::ScaleToGray) {
            // Grey is the rounded share of dark pixels in the block: 3 rows by 4 columns with 5
            // dark gives (5 * 255 + 6) / 12 = 106.
            const std::int64_t area = rows * (to - from);
            const std::uint32_t count = counts_[static_cast<std::size_t>(x)];
            darkness_[static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(area > 0 ? (count * 255 + area / 2) / area : 0);
        } else {
            // Black kept: 255 when any bit of the column's source range was dark in any row of the
            // block, else 0.
            darkness_[static_cast<std::size_t>(x)] = anyBitInRange(any_.data(), from, to) ? 255 : 0;
        }
    }
    // Cleared for the next block, whose end is set, so readyRow (row_ - 1) names the row just
    // finished.
    std::fill(counts_.begin(), counts_.end(), 0u);
    std::fill(any_.begin(), any_.end(), std::uint8_t(0));
    ++row_;
    rowEnd_ = bitonalBlockStart(row_ + 1, sourceHeight_, height_);
    return true;
}

std::optional<BitonalColours> bitonalColours(const QImage &image)
{
    const QImage::Format f = image.format();
    // Grey or colour formats do not qualify here even with two colours; twoColourIndices turns
    // those into indexed pictures.
    if (f != QImage::Format_Mono && f != QImage::Format_MonoLSB && f != QImage::Format_Indexed8)
        return std::nullopt;
    const QList<QRgb> table = image.colorTable();
    if (table.isEmpty() || table.size() > 2)
        return std::nullopt;
    // For a one-entry table front and back are the same colour.
    const QRgb a = table.front(), b = table.back();
    // The darker by its grey; the first of two equal greys.
    return qGray(b) < qGray(a) ? BitonalColours{a, b} : BitonalColours{b, a};
}

std::optional<QImage> twoColourIndices(const QImage &image)
{
    // Other formats become ARGB32 so each pixel is a QRgb whose alpha can be tested.
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    const QImage argb = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        return std::nullopt;
    // The first pixel's colour is index 0; both slots start with it, so a one-colour picture ends
    // with it twice in the table.
    QRgb colours[2] = {argb.pixel(0, 0), argb.pixel(0, 0)};
    int count = 1;
    QImage indices(argb.size(), QImage::Format_Indexed8);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *to = indices.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = line[x];
            if (qAlpha(c) != 255)
                return std::nullopt;
            if (c == colours[0]) {
                to[x] = 0;
            } else if (count == 2 && c == colours[1]) {
                to[x] = 1;
            } else if (count == 1) {
                // The second distinct colour met becomes index 1; a third ends the scan with none.
                colours[1] = c;
                count = 2;
                to[x] = 1;
            } else {
                return std::nullopt;
            }
        }
    }
    indices.setColorTable({colours[0], colours[1]});
    return indices;
}

QImage reduceBitonal(const QImage &image, const QSize &size, BitonalScaling mode)
{
    // Whenever no reduction applies the picture itself comes back, never a null image.
    if (mode == BitonalScaling::Normal || image.isNull())
        return image;
    const std::optional<BitonalColours> colours = bitonalColours(image);
    if (!colours)
        return image;
    const QSize reduced = bitonalReducedSize(image.size(), size);
    // No axis is smaller, or the target is empty: nothing to reduce.
    if (reduced == image.size() || reduced.isEmpty())
        return image;
    QImage out(reduced, QImage::Format_Indexed8);
    if (out.isNull())
        return image;
    // The index written is the colour: light 0 and dark 1 for FavorBlack, and a 256-shade ramp for
    // ScaleToGray so that the index equals the reducer's darkness.
    if (mode == BitonalScaling::FavorBlack) {
        out.setColorTable({colours->light, colours->dark});
    } else {
        QList<QRgb> ramp;
        for (int i = 0; i < 256; ++i)
            ramp.push_back(mixBitonal(colours->light, colours->dark, i));
        out.setColorTable(ramp);
    }
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    // The index of the dark colour; its pixels are the 1 bits of each row.
    const QList<QRgb> table = image.colorTable();
    // Dark is index 1 only when the table's second entry is the dark colour and its first is not;
    // with one entry, or two equal greys whose first counts as dark, it is 0.
    const int darkIndex = table.size() == 2 && table[1] == colours->dark && table[0] != colours->dark ? 1 : 0;
    // Only Format_Mono stores rows packed from the most significant bit, as the reducer reads
    // them; MonoLSB and Indexed8 rows are rebuilt into `row` with dark pixels as 1 bits.
    const bool packed = image.format() == QImage::Format_Mono;
    std::vector<std::uint8_t> row(packed ? 0 : static_cast<std::size_t>((image.width() + 7) / 8));
    BitonalReducer reducer(image.width(), image.height(), reduced.width(), reduced.height(), mode);
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t *bits = image.constScanLine(y);
        int darkBit = darkIndex;
        if (!packed) {
            std::fill(row.begin(), row.end(), std::uint8_t(0));
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelIndex(x, y) == darkIndex)
                    row[static_cast<std::size_t>(x >> 3)] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            bits = row.data();
            darkBit = 1;
        }
        // Rows go in from the top; only a block's last row makes the reducer answer true and a
        // reduced row get written.
        if (!reducer.addRow(bits, 0, darkBit))
            continue;
        std::uint8_t *to = out.scanLine(reducer.readyRow());
        const std::vector<std::uint8_t> &d = reducer.darkness();
        for (int x = 0; x < reduced.width(); ++x)
            to[x] = mode == BitonalScaling::FavorBlack ? (d[static_cast<std::size_t>(x)] ? 1 : 0)
                                                       : d[static_cast<std::size_t>(x)];
    }
    return out;
}

} // namespace platform::imaging
