// Pictures reduced by the mean of each block.

#include "platform/imaging/AverageScaling.h"

#include "platform/imaging/BitonalScaling.h"

#include <algorithm>

namespace platform::imaging {

// Negative target sizes become zero, which leaves every per-column vector empty; after startAt,
// row_ then equals height_, so both add methods return false at once.
AverageReducer::AverageReducer(std::int64_t sourceWidth, std::int64_t sourceHeight, int width, int height)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), width_(std::max(width, 0)), height_(std::max(height, 0))
{
    // columnStart_ holds width_ + 1 boundaries, so output column x reads source columns
    // [columnStart_[x], columnStart_[x + 1]), and the extra entry closes the last column.
    columnStart_.resize(static_cast<std::size_t>(width_) + 1);
    for (int x = 0; x <= width_; ++x)
        columnStart_[static_cast<std::size_t>(x)] = bitonalBlockStart(x, sourceWidth_, width_);
    // sums_ keeps three running totals per column, blue, green and red in that order, which
    // finishRow's mean reads as indices 0, 1 and 2.
    sums_.assign(static_cast<std::size_t>(width_) * 3, 0);
    shown_.assign(static_cast<std::size_t>(width_), 0);
    opacity_.assign(static_cast<std::size_t>(width_), 0);
    ready_.assign(static_cast<std::size_t>(width_), 0);
    // This is the end of output row 0's block, so that row's block ends where it should even
    // before any startAt.
    rowEnd_ = bitonalBlockStart(1, sourceHeight_, height_);
}

void AverageReducer::startAt(int row)
{
    // Any partial sums are discarded, and sourceRow_ points at the first source row of the chosen
    // block, which is the row the caller must feed next.
    row_ = std::clamp(row, 0, height_);
    sourceRow_ = bitonalBlockStart(row_, sourceHeight_, height_);
    rowEnd_ = bitonalBlockStart(row_ + 1, sourceHeight_, height_);
    std::fill(sums_.begin(), sums_.end(), 0);
    std::fill(shown_.begin(), shown_.end(), 0);
    std::fill(opacity_.begin(), opacity_.end(), 0);
}

// The sums of a row's block are kept in variables of their own (the pixels'
// bytes might otherwise be taken to alias the sums) and added to the
// column's at the block's end.
bool AverageReducer::addRow(const QRgb *pixels, std::int64_t first, std::int64_t count)
{
    // Once the last output row is finished, further rows are refused.
    if (row_ >= height_)
        return false;
    for (int x = 0; x < width_; ++x) {
        // Both ends are clamped to the span given, so a column outside it adds nothing: with
        // columnStart_ 10 and 15, first 12 and count 100, c0 is 0 and c1 is 3.
        const std::int64_t c0 = std::clamp(columnStart_[std::size_t(x)] - first, std::int64_t(0), count);
        const std::int64_t c1 = std::clamp(columnStart_[std::size_t(x) + 1] - first, c0, count);
        std::uint64_t b = 0, g = 0, r = 0, shown = 0, opacity = 0;
        for (const QRgb *p = pixels + c0, *end = pixels + c1; p < end; ++p) {
            const QRgb c = *p;
            const std::uint32_t o = qAlpha(c);
            // Transparent pixels add neither colour nor a count to shown, yet finishRow still
            // counts them in n, so they lower the block's alpha without tinting its colour.
            if (o == 0)
                continue;
            b += qBlue(c);
            g += qGreen(c);
            r += qRed(c);
            ++shown;
            opacity += o;
        }
        std::uint64_t *sum = sums_.data() + 3 * std::size_t(x);
        sum[0] += b;
        sum[1] += g;
        sum[2] += r;
        shown_[std::size_t(x)] += shown;
        opacity_[std::size_t(x)] += opacity;
    }
    ++sourceRow_;
    // finishRow runs only once the block's last source row has arrived, and since it returns true,
    // the result tells the caller that a row of means is ready.
    return sourceRow_ >= rowEnd_ && finishRow();
}

namespace {

// The sums of the opaque pixels [c0, c1) of `step` bytes each.
template <int Step>
void sumPixels(const std::uint8_t *pixels, std::int64_t c0, std::int64_t c1, int red, int green, int blue,
               std::uint64_t &r, std::uint64_t &g, std::uint64_t &b)
{
    std::uint64_t sr = 0, sg = 0, sb = 0;
    for (const std::uint8_t *p = pixels + c0 * Step, *end = pixels + c1 * Step; p < end; p += Step) {
        sb += p[blue];
        sg += p[green];
        sr += p[red];
    }
    r = sr;
    g = sg;
    b = sb;
}

} // namespace

bool AverageReducer::addOpaqueRow(const std::uint8_t *pixels, std::int64_t first, std::int64_t count, int step,
                                  int red, int green, int blue)
{
    if (row_ >= height_)
        return false;
    for (int x = 0; x < width_; ++x) {
        const std::int64_t c0 = std::clamp(columnStart_[std::size_t(x)] - first, std::int64_t(0), count);
        const std::int64_t c1 = std::clamp(columnStart_[std::size_t(x) + 1] - first, c0, count);
        std::uint64_t r = 0, g = 0, b = 0;
        // The usual sizes known to the compiler, which then unrolls the sums.
        switch (step) {
        // With a step of 1, every offset is 0, so one byte per pixel feeds all three channels and
        // the result is grey.
        case 1: sumPixels<1>(pixels, c0, c1, 0, 0, 0, r, g, b); break;
        case 3: sumPixels<3>(pixels, c0, c1, red, green, blue, r, g, b); break;
        case 4: sumPixels<4>(pixels, c0, c1, red, green, blue, r, g, b); break;
        default:
            for (const std::uint8_t *p = pixels + c0 * step, *end = pixels + c1 * step; p < end; p += step) {
                b += p[blue];
                g += p[green];
                r += p[red];
            }
            break;
        }
        std::uint64_t *sum = sums_.data() + 3 * std::size_t(x);
        sum[0] += b;
        sum[1] += g;
        sum[2] += r;
        // Every pixel on this path counts as shown and as fully opaque, 255 each.
        shown_[std::size_t(x)] += static_cast<std::uint64_t>(c1 - c0);
        opacity_[std::size_t(x)] += static_cast<std::uint64_t>(c1 - c0) * 255;
    }
    ++sourceRow_;
    return sourceRow_ >= rowEnd_ && finishRow();
}

bool AverageReducer::finishRow()
{
    // rows is the block's height in source rows, and n below multiplies it by the column's width
    // to count every source pixel of the block.
    const std::uint64_t rows = static_cast<std::uint64_t>(rowEnd_ - bitonalBlockStart(row_, sourceHeight_, height_));
    for (int x = 0; x < width_; ++x) {
        std::uint64_t *sum = sums_.data() + 3 * std::size_t(x);
        const std::uint64_t n =
            rows * static_cast<std::uint64_t>(columnStart_[std::size_t(x) + 1] - columnStart_[std::size_t(x)]);
        const std::uint64_t shown = shown_[std::size_t(x)];
        // Colour means are taken over visible pixels only and rounded to the nearest value: sums
        // of 301 over 2 pixels give (301 + 1) / 2 = 151.
        auto mean = [&](int c) { return shown ? static_cast<int>((sum[c] + shown / 2) / shown) : 0; };
        const std::uint64_t opacity = opacity_[std::size_t(x)];
        // With maskOpacity_ set, alpha is 255 only when the total opacity is more than half of
        // full: 4 pixels with opacity 510 give 1020, which is not above 1020, so 0. Otherwise
        // alpha is the rounded mean, (510 + 2) / 4 = 128.
        const int alpha = !n ? 0 : maskOpacity_ ? (2 * opacity > 255 * n ? 255 : 0) : static_cast<int>((opacity + n / 2) / n);
        ready_[std::size_t(x)] = qRgba(mean(2), mean(1), mean(0), alpha);
        // Clearing the totals here readies the column for the next block.
        std::fill(sum, sum + 3, 0);
        shown_[std::size_t(x)] = 0;
        opacity_[std::size_t(x)] = 0;
    }
    ++row_;
    rowEnd_ = bitonalBlockStart(row_ + 1, sourceHeight_, height_);
    return true;
}

QImage reduceByMean(const QImage &image, const QSize &size, const QRect &needed)
{
    const QRect whole(QPoint(0, 0), size);
    const QRect part = needed.isEmpty() ? whole : needed.intersected(whole);
    // A null picture, an empty clipped area, or a size larger than the picture in either dimension
    // gives a null image, so only reduction is ever done.
    if (image.isNull() || part.isEmpty() || size.width() > image.width() || size.height() > image.height())
        return {};
    // Colours of a table or of fewer bits as 32-bit colours, a band of rows
    // at a time: never the whole picture converted at once.
    const bool alpha = image.hasAlphaChannel();
    QImage out(part.size(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return {};
    AverageReducer reducer(image.width(), image.height(), size.width(), size.height());
    reducer.startAt(part.top());
    // c0 and c1 bound the source columns behind part's columns, and r1 ends the source rows behind
    // its last row, so only that span is read.
    const std::int64_t c0 = bitonalBlockStart(part.left(), image.width(), size.width());
    const std::int64_t c1 = bitonalBlockStart(part.right() + 1, image.width(), size.width());
    const std::int64_t r1 = bitonalBlockStart(part.bottom() + 1, image.height(), size.height());
    // 32-bit pictures are read straight from their scan lines; others are copied and converted one
    // band at a time.
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    constexpr int bandRows = 64;
    for (std::int64_t r = reducer.nextSourceRow(); r < r1; r += bandRows) {
        const int rows = static_cast<int>(std::min<std::int64_t>(bandRows, r1 - r));
        const QImage band =
            direct ? QImage()
                   : image.copy(static_cast<int>(c0), static_cast<int>(r), static_cast<int>(c1 - c0), rows)
                         .convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < rows; ++y) {
            // In the direct case the line is offset by c0, so that index 0 matches first = c0 as
            // the add methods expect.
            const QRgb *line = direct ? reinterpret_cast<const QRgb *>(image.constScanLine(static_cast<int>(r) + y)) + c0
                                      : reinterpret_cast<const QRgb *>(band.constScanLine(y));
            // Pictures without alpha take the opaque path, with 4-byte pixels and byte offsets 2,
            // 1 and 0 passed as red, green and blue.
            const bool ready = alpha ? reducer.addRow(line, c0, c1 - c0)
                                     : reducer.addOpaqueRow(reinterpret_cast<const std::uint8_t *>(line), c0, c1 - c0,
                                                            4, 2, 1, 0);
            if (!ready)
                continue;
            const std::vector<QRgb> &means = reducer.row();
            // The means span every output column; only part's columns are copied, into the output
            // row counted from part.top().
            std::copy(means.begin() + part.left(), means.begin() + part.right() + 1,
                      reinterpret_cast<QRgb *>(out.scanLine(reducer.readyRow() - part.top())));
        }
    }
    return out;
}

} // namespace platform::imaging
