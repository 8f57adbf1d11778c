// The TIFF file and its directories, and the window of a page decoded into a
// bitmap.

#include "raster/TiffReader.h"

#include "raster/TiffDecoders.h"

#include "platform/imaging/AverageScaling.h"
#include "platform/imaging/BitonalScaling.h"

#include "platform/ByteOrder.h"
#include "platform/gdi/RasterOps.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

namespace raster {

QString tiffReadErrorText() { return QStringLiteral("Ошибка чтения файла."); }
QString tiffStructureErrorText() { return QStringLiteral("Ошибка структуры файла."); }
QString tiffFormatErrorText() { return QStringLiteral("Неподдерживаемый формат изображения."); }
QString tiffCompressionErrorText() { return QStringLiteral("Неподдерживаемый формат сжатия."); }

QString tiffKindText(const QString &what)
{
    return QStringLiteral("Неподдерживаемый формат изображения: ") + what + u'.';
}

QString tiffCompressionKindText(const QString &what)
{
    return QStringLiteral("Неподдерживаемый формат сжатия: ") + what + u'.';
}

QString tiffBitsText(int bits)
{
    const int tens = bits % 100, ones = bits % 10;
    const char *word = tens >= 11 && tens <= 14 ? "бит" : ones == 1 ? "бит" : ones >= 2 && ones <= 4 ? "бита" : "бит";
    return QString::number(bits) + u' ' + QString::fromUtf8(word);
}

QString tiffCompressionName(std::uint32_t compression)
{
    switch (compression) {
    case 1: return QStringLiteral("без сжатия");
    case 2: return QStringLiteral("CCITT RLE");
    case 3: return QStringLiteral("CCITT Group 3");
    case 4: return QStringLiteral("CCITT Group 4");
    case 5: return QStringLiteral("LZW");
    case 6:
    case 7: return QStringLiteral("JPEG");
    case 8:
    case 32946: return QStringLiteral("Deflate");
    case 32771: return QStringLiteral("CCITT RLE");
    case 32773: return QStringLiteral("PackBits");
    case 34676:
    case 34677: return QStringLiteral("SGI Log");
    case 34712:
    case 33003:
    case 33005: return QStringLiteral("JPEG 2000");
    case 34887: return QStringLiteral("LERC");
    case 34925: return QStringLiteral("LZMA");
    case 50000: return QStringLiteral("ZSTD");
    case 50001: return QStringLiteral("WebP");
    case 50002: return QStringLiteral("JPEG XL");
    default: return QStringLiteral("код %1").arg(compression);
    }
}

bool tiffCompressionDecoded(std::uint32_t compression)
{
    return compression == 1 || compression == 5 || compression == 8 || compression == 32773 || compression == 32946;
}

namespace {

using platform::le::u16;
using platform::le::u32;

// Reads exactly n bytes at pos, or raises the read error; nothing is asked
// for beyond the file's end.
QByteArray readExactly(TiffStream &stream, qint64 pos, qint64 n)
{
    if (pos < 0 || n < 0 || pos > stream.size() || n > stream.size() - pos)
        throw TiffError(tiffReadErrorText());
    QByteArray bytes(n, Qt::Uninitialized);
    if (n > 0 && stream.readAt(pos, bytes.data(), n) != n)
        throw TiffError(tiffReadErrorText());
    return bytes;
}

// Bytes of one value of a tag's type; 0 for the types the reader does not
// read.
int typeSize(std::uint16_t type)
{
    switch (type) {
    case 1: case 2: return 1;   // BYTE, ASCII
    case 3: return 2;           // SHORT
    case 4: return 4;           // LONG
    case 5: return 8;           // RATIONAL
    default: return 0;
    }
}

void decodeValues(const char *p, std::uint16_t type, std::int64_t count, std::vector<std::uint32_t> &values)
{
    values.clear();
    values.reserve(static_cast<size_t>(type == 5 ? 2 * count : count));
    for (std::int64_t k = 0; k < count; ++k) {
        switch (type) {
        case 1: case 2: values.push_back(static_cast<unsigned char>(p[k])); break;
        case 3: values.push_back(u16(p + 2 * k)); break;
        case 4: values.push_back(u32(p + 4 * k)); break;
        case 5:
            values.push_back(u32(p + 8 * k));
            values.push_back(u32(p + 8 * k + 4));
            break;
        default: break;
        }
    }
}

} // namespace

// ---- streams ------------------------------------------------------------------------

TiffFileStream::TiffFileStream(const QString &fileName) : file_(fileName)
{
    if (!file_.open(QIODevice::ReadOnly))
        throw TiffError(QStringLiteral("Невозможно открыть файл ") + fileName + QStringLiteral(" !"));
    size_ = file_.size();
}

qint64 TiffFileStream::readAt(qint64 pos, char *out, qint64 n)
{
    if (pos < 0 || n <= 0 || pos >= size_ || !file_.seek(pos))
        return 0;
    const qint64 got = file_.read(out, std::min(n, size_ - pos));
    return std::max<qint64>(got, 0);
}

qint64 TiffMemoryStream::readAt(qint64 pos, char *out, qint64 n)
{
    if (pos < 0 || n <= 0 || pos >= bytes_.size())
        return 0;
    const qint64 got = std::min(n, bytes_.size() - pos);
    std::copy_n(bytes_.constData() + pos, got, out);
    return got;
}

// ---- one directory --------------------------------------------------------------------

TTIFFIFD::TTIFFIFD(TiffStream &stream, qint64 offset, std::uint32_t &next) : stream_(stream), offset_(offset)
{
    const std::uint16_t count = u16(readExactly(stream, offset, 2).constData());
    entries_ = readExactly(stream, offset + 2, 12 * qint64(count));
    next = u32(readExactly(stream, offset + 2 + 12 * qint64(count), 4).constData());

    std::vector<std::uint32_t> v;
    if (GetTag(tagPhotometric, v) == 0 || v.empty())
        throw TiffError(tiffStructureErrorText());
    photometric_ = static_cast<int>(v.front());
    if (GetTag(tagCompression, v) == 0 || v.empty())
        throw TiffError(tiffStructureErrorText());
    compression_ = v.front();

    // Values that are no colours this reader knows, before their sizes:
    // signed and floating-point samples.
    if (GetTag(tagSampleFormat, v) > 0) {
        for (const std::uint32_t f : v) {
            if (f == 2)
                throw TiffError(tiffKindText(QStringLiteral("отсчёты со знаком")));
            if (f == 3)
                throw TiffError(tiffKindText(QStringLiteral("отсчёты с плавающей точкой")));
        }
    }

    // Bits per pixel by the photometric interpretation.
    const std::int64_t samples = GetTag(tagBitsPerSample, v);
    const std::vector<std::uint32_t> bits = v;
    auto bitsKind = [](std::uint32_t b) {
        return TiffError(tiffKindText(QStringLiteral("%1 на отсчёт").arg(tiffBitsText(static_cast<int>(b)))));
    };
    auto equalBytes = [&](size_t n) {
        if (v.size() < n)
            throw TiffError(tiffStructureErrorText());
        int sum = 0;
        for (size_t k = 0; k < n; ++k) {
            if (v[k] != v.front()) {
                QStringList list;
                for (size_t i = 0; i < n; ++i)
                    list << QString::number(v[i]);
                throw TiffError(tiffKindText(QStringLiteral("отсчёты разной разрядности (%1)").arg(list.join(u", "))));
            }
            if (v[k] == 0 || v[k] % 8 != 0 || v[k] > 32)
                throw bitsKind(v[k]);
            sum += static_cast<int>(v[k]);
        }
        return sum;
    };
    switch (photometric_) {
    case phWhiteIsZero:
    case phBlackIsZero: {
        const std::uint32_t b = samples > 0 ? v.front() : 1;
        if (b != 1 && b != 4 && b != 8 && b != 16)
            throw bitsKind(b);
        bitsPerPixel_ = static_cast<int>(b);
        colourSamples_ = 1;
        break;
    }
    case phRgb:
    case phCieLab:
        bitsPerPixel_ = equalBytes(3);
        colourSamples_ = 3;
        break;
    case phPalette:
        if (samples == 0)
            throw TiffError(tiffStructureErrorText());
        if (v.front() != 1 && v.front() != 4 && v.front() != 8)
            throw bitsKind(v.front());
        bitsPerPixel_ = static_cast<int>(v.front());
        colourSamples_ = 1;
        break;
    case phSeparated:
        bitsPerPixel_ = equalBytes(4);
        colourSamples_ = 4;
        break;
    default:
        // Refused when a window of it is asked for (or a mask).
        bitsPerPixel_ = samples > 0 ? static_cast<int>(v.front()) : 1;
        colourSamples_ = 1;
        break;
    }
    bitsPerSample_ = bitsPerPixel_ / colourSamples_;

    // The samples of a pixel: the colour ones and extra ones after them
    // (the count of sample sizes tells them where the page does not).
    samplesPerPixel_ = static_cast<int>(std::min<std::uint32_t>(
        tagValue(tagSamplesPerPixel, static_cast<std::uint32_t>(std::max<std::int64_t>(colourSamples_, samples))),
        0xFFFF));
    if (samplesPerPixel_ < colourSamples_)
        throw TiffError(tiffStructureErrorText());
    // An extra sample of another size than the colour ones.
    for (size_t k = static_cast<size_t>(colourSamples_); k < bits.size() && k < size_t(samplesPerPixel_); ++k)
        if (bits[k] != static_cast<std::uint32_t>(bitsPerSample_))
            throw TiffError(tiffKindText(QStringLiteral("отсчёты разной разрядности")));
    // The first extra sample that is alpha (associated or not), as GDAL
    // takes it; other extra samples are not drawn.
    if (samplesPerPixel_ > colourSamples_ && GetTag(tagExtraSamples, v) > 0) {
        for (size_t k = 0; k < v.size() && colourSamples_ + static_cast<int>(k) < samplesPerPixel_; ++k)
            if (v[k] == 1 || v[k] == 2) {
                alphaSample_ = colourSamples_ + static_cast<int>(k);
                alphaAssociated_ = v[k] == 1;
                break;
            }
    }
    const std::uint32_t planar = tagValue(tagPlanarConfig, 1);
    if (planar != 1 && planar != 2)
        throw TiffError(tiffStructureErrorText());
    planar_ = planar == 2 && samplesPerPixel_ > 1;
    bitsReversed_ = tagValue(tagFillOrder, 1) == 2;
}

bool TTIFFIFD::IsMask() const
{
    // NewSubfileType bit 2: a transparency mask.
    return (tagValue(tagNewSubfileType, 0) & 4) != 0 && photometric_ == phMask && bitsPerSample_ == 1 &&
           samplesPerPixel_ == 1;
}

void TTIFFIFD::CheckDrawable() const
{
    std::vector<std::uint32_t> v;
    if (GetTag(tagTileWidth, v) > 0 || GetTag(tagTileOffsets, v) > 0)
        throw TiffError(tiffKindText(QStringLiteral("файл разбит на фрагменты (тайлы), а не на полосы")));
    if (!tiffCompressionDecoded(compression_))
        throw TiffError(tiffCompressionKindText(tiffCompressionName(compression_)));
    switch (photometric_) {
    case phWhiteIsZero:
    case phBlackIsZero:
    case phRgb:
    case phPalette:
    case phSeparated: break;
    case phMask: throw TiffError(tiffKindText(QStringLiteral("маска прозрачности без изображения")));
    case 6: throw TiffError(tiffKindText(QStringLiteral("цветовая модель YCbCr")));
    case phCieLab: throw TiffError(tiffKindText(QStringLiteral("цветовая модель CIELab")));
    case 9: throw TiffError(tiffKindText(QStringLiteral("цветовая модель ICCLab")));
    case 10: throw TiffError(tiffKindText(QStringLiteral("цветовая модель ITULab")));
    case 32844:
    case 32845: throw TiffError(tiffKindText(QStringLiteral("цветовая модель LogLuv")));
    default:
        throw TiffError(tiffKindText(QStringLiteral("фотометрическая интерпретация %1").arg(photometric_)));
    }
    const bool colour = photometric_ == phRgb || photometric_ == phSeparated;
    if (colour && bitsPerSample_ != 8 && bitsPerSample_ != 16)
        throw TiffError(tiffKindText(QStringLiteral("%1 на отсчёт").arg(tiffBitsText(bitsPerSample_))));
    // Extra samples beyond a few (bands of a multispectral picture) are no
    // picture's: every row would be read for colours it does not show.
    if (samplesPerPixel_ > 16)
        throw TiffError(tiffKindText(QStringLiteral("отсчётов на пиксель: %1").arg(samplesPerPixel_)));
    if (samplesPerPixel_ > colourSamples_ && photometric_ == phPalette)
        throw TiffError(tiffKindText(QStringLiteral("палитра с дополнительными отсчётами")));
    if (samplesPerPixel_ > colourSamples_ && bitsPerSample_ < 8)
        throw TiffError(tiffKindText(
            QStringLiteral("дополнительные отсчёты при %1 на отсчёт").arg(tiffBitsText(bitsPerSample_))));
    if (photometric_ == phSeparated && tagValue(tagInkSet, 1) != 1)
        throw TiffError(tiffKindText(QStringLiteral("краски, отличные от CMYK")));
    // Rows from another corner than the top left, or columns for rows.
    if (const std::uint32_t o = tagValue(tagOrientation, 1); o >= 2 && o <= 8)
        throw TiffError(tiffKindText(QStringLiteral("ориентация %1 (изображение повёрнуто или отражено)").arg(o)));
    // The prediction of compressed strips.
    if (compression_ != 1) {
        const std::uint32_t predictor = tagValue(tagPredictor, 1);
        if (predictor == 2 && bitsPerSample_ < 8)
            throw TiffError(tiffCompressionKindText(
                QStringLiteral("разностное кодирование при %1 на отсчёт").arg(tiffBitsText(bitsPerSample_))));
        if (predictor == 3)
            throw TiffError(tiffCompressionKindText(QStringLiteral("предсказатель для чисел с плавающей точкой")));
        if (predictor != 1 && predictor != 2)
            throw TiffError(tiffCompressionKindText(QStringLiteral("предсказатель %1").arg(predictor)));
    }
}

std::int64_t TTIFFIFD::GetTag(int tag, std::vector<std::uint32_t> &values) const
{
    values.clear();
    const qsizetype n = entries_.size() / 12;
    for (qsizetype k = 0; k < n; ++k) {
        const char *e = entries_.constData() + 12 * k;
        if (u16(e) != tag)
            continue;
        const std::uint16_t type = u16(e + 2);
        const std::int64_t count = u32(e + 4);
        const int size = typeSize(type);
        if (size == 0 || count == 0)
            return 0;
        if (size * count <= 4) {
            // Every value stored in the entry itself counts.
            decodeValues(e + 8, type, count, values);
        } else {
            const QByteArray bytes = readExactly(stream_, u32(e + 8), size * count);
            decodeValues(bytes.constData(), type, count, values);
        }
        return count;
    }
    return 0;
}

std::uint32_t TTIFFIFD::tagValue(int tag, std::uint32_t fallback) const
{
    std::vector<std::uint32_t> v;
    return GetTag(tag, v) > 0 && !v.empty() ? v.front() : fallback;
}

namespace {

// GDAL's nodata value of a page as a sample value: none where it is no
// whole number a sample of `bits` bits holds.
std::optional<std::uint32_t> nodataOf(const TTIFFIFD &page, int bits)
{
    std::vector<std::uint32_t> v;
    if (page.GetTag(tagGdalNodata, v) <= 0)
        return std::nullopt;
    QByteArray text;
    for (const std::uint32_t c : v) {
        if (c == 0)
            break;
        text.append(static_cast<char>(c));
    }
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || value < 0 || value != std::floor(value) || value > double((std::uint64_t(1) << bits) - 1))
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// Pixels whose samples all hold the nodata value become transparent: of
// grey and palette pages of 8 bits a sample and fewer (their indices), of
// RGB pages of 8 bits (all three samples).
void clearNodata(Dib &dib, const TTIFFIFD &page, std::uint32_t nodata)
{
    const int bits = dib.bitCount();
    for (int y = 0; y < dib.height(); ++y) {
        const std::uint8_t *p = dib.row(y);
        std::uint8_t *a = dib.alphaRow(y);
        for (int x = 0; x < dib.width(); ++x) {
            bool empty = false;
            if (page.Photometric() == phRgb)
                empty = p[3 * x] == nodata && p[3 * x + 1] == nodata && p[3 * x + 2] == nodata;
            else if (bits == 8)
                empty = p[x] == nodata;
            else if (bits == 4)
                empty = ((x & 1) ? p[x / 2] & 0x0F : p[x / 2] >> 4) == nodata;
            else if (bits == 1)
                empty = ((p[x / 8] >> (7 - x % 8)) & 1) == nodata;
            if (empty)
                a[x] = 0;
        }
    }
}

// A mask page's rows as the opacity of the bitmap's: a 0 bit is
// transparent. Rows the file does not hold stay opaque.
class MaskTarget : public RowTarget {
public:
    MaskTarget(Dib &dib, std::int64_t windowHeight) : dib_(dib), rows_(takenRows(windowHeight, dib.height())) {}
    std::int64_t count() const override { return static_cast<std::int64_t>(rows_.size()); }
    std::int64_t row(std::int64_t k) const override { return rows_[size_t(k)]; }
    void put(std::int64_t k, const std::uint8_t *pixels, std::int64_t bytes, const std::uint8_t *, bool held) override
    {
        if (!held)
            return;
        std::uint8_t *a = dib_.alphaRow(static_cast<int>(k));
        for (int x = 0; x < dib_.width() && x / 8 < bytes; ++x)
            if (((pixels[x / 8] >> (7 - x % 8)) & 1) == 0)
                a[x] = 0;
    }

private:
    Dib &dib_;
    std::vector<std::int64_t> rows_;
};

// A bi-level page's rows, every one of the window, reduced into an 8-bit
// bitmap of the indices 0 (light) and 1 (dark) keeping every dark pixel.
class BitonalTarget : public RowTarget {
public:
    BitonalTarget(Dib &dib, std::int64_t windowWidth, std::int64_t windowHeight, int darkBit,
                  std::vector<bool> *held)
        : dib_(dib), reducer_(windowWidth, windowHeight, dib.width(), dib.height(),
                              platform::imaging::BitonalScaling::FavorBlack),
          height_(windowHeight), darkBit_(darkBit), held_(held)
    {
        if (held_)
            held_->assign(static_cast<size_t>(dib.height()), false);
    }
    std::int64_t count() const override { return height_; }
    std::int64_t row(std::int64_t k) const override { return k; }
    void put(std::int64_t, const std::uint8_t *pixels, std::int64_t, const std::uint8_t *, bool held) override
    {
        // A row the file does not hold adds nothing dark.
        blockHeld_ = blockHeld_ && held;
        if (!(held ? reducer_.addRow(pixels, 0, darkBit_) : reducer_.addLightRow()))
            return;
        const int j = reducer_.readyRow();
        std::uint8_t *to = dib_.row(j);
        const std::vector<std::uint8_t> &d = reducer_.darkness();
        for (int x = 0; x < dib_.width(); ++x)
            to[x] = d[size_t(x)] ? 1 : 0;
        if (held_ && blockHeld_)
            (*held_)[size_t(j)] = true;
        blockHeld_ = true;
    }

private:
    Dib &dib_;
    platform::imaging::BitonalReducer reducer_;
    std::int64_t height_;
    int darkBit_;
    std::vector<bool> *held_;
    bool blockHeld_ = true;
};

// The window's mask page as bits, a band of window rows at a time: a 0 bit
// is transparent; rows the file does not hold stay opaque.
class MaskRowsTarget : public RowTarget {
public:
    MaskRowsTarget(std::int64_t width, std::int64_t rows)
        : stride_((width + 7) / 8), rows_(rows), bits_(size_t(stride_ * rows), 0xFF)
    {
    }
    std::int64_t count() const override { return rows_; }
    std::int64_t row(std::int64_t k) const override { return k; }
    void put(std::int64_t k, const std::uint8_t *pixels, std::int64_t bytes, const std::uint8_t *, bool held) override
    {
        if (held)
            std::copy_n(pixels, std::min(bytes, stride_), bits_.data() + k * stride_);
    }
    const std::uint8_t *bits(std::int64_t k) const { return bits_.data() + k * stride_; }

private:
    std::int64_t stride_, rows_;
    std::vector<std::uint8_t> bits_;
};

// A page of shades or colours shown smaller: every pixel of the window,
// each bitmap pixel the mean of the pixels of its block weighed by their
// opacity (alpha sample, nodata value, mask), as GDAL's average overview
// makes it (platform::imaging::AverageReducer). Rows in the bitmap's layout
// in (indices of 1, 4 or 8 bits into the colour table, 24-bit or 32-bit
// colours); 24-bit colours out, with the opacity beside them where the page
// has transparency.
class AveragingTarget : public RowTarget {
public:
    struct Source {
        int bits = 8;                                  // of a pixel in a row
        const std::vector<std::uint32_t> *colours;     // of indices: 0xRRGGBB
        std::optional<std::uint32_t> nodata;           // an index, or every sample of a colour
        bool transparent = false;
        bool mask = false;                             // the transparency a mask's or nodata's, no alpha sample's
    };
    AveragingTarget(Dib &dib, std::int64_t windowWidth, std::int64_t windowHeight, const Source &source,
                    std::vector<bool> *held)
        : dib_(dib), source_(source), held_(held), reducer_(windowWidth, windowHeight, dib.width(), dib.height()),
          pixels_(source.bits == 24 && !source.transparent ? 0 : size_t(windowWidth))
    {
        reducer_.setMaskOpacity(source.mask);
        if (held_)
            held_->assign(static_cast<size_t>(dib.height()), false);
    }
    // The window rows [top, top + rows) come next, counted from 0: the
    // blocks of the bitmap's rows from `first` on, with the mask's bits of
    // those rows (or none). A band a decoding ended early left nothing
    // behind.
    void band(int first, std::int64_t rows, const MaskRowsTarget *mask)
    {
        bandRows_ = rows;
        mask_ = mask;
        reducer_.startAt(first);
        blockHeld_ = true;
    }
    std::int64_t count() const override { return bandRows_; }
    std::int64_t row(std::int64_t k) const override { return k; }
    void put(std::int64_t k, const std::uint8_t *pixels, std::int64_t bytes, const std::uint8_t *alpha,
             bool held) override
    {
        blockHeld_ = blockHeld_ && held;
        bool ready = false;
        if (pixels_.empty()) {
            ready = reducer_.addOpaqueRow(pixels, 0, bytes / 3, 3, 2, 1, 0);
        } else {
            const std::int64_t n = colours(pixels, bytes, alpha, mask_ ? mask_->bits(k) : nullptr);
            ready = reducer_.addRow(pixels_.data(), 0, n);
        }
        if (!ready)
            return;
        // The block is in: its means are the bitmap's row.
        const int j = reducer_.readyRow();
        std::uint8_t *to = dib_.row(j);
        std::uint8_t *opacity = dib_.hasAlpha() ? dib_.alphaRow(j) : nullptr;
        const std::vector<QRgb> &means = reducer_.row();
        for (int x = 0; x < dib_.width(); ++x) {
            const QRgb c = means[size_t(x)];
            to[3 * x] = static_cast<std::uint8_t>(qBlue(c));
            to[3 * x + 1] = static_cast<std::uint8_t>(qGreen(c));
            to[3 * x + 2] = static_cast<std::uint8_t>(qRed(c));
            if (opacity)
                opacity[x] = static_cast<std::uint8_t>(qAlpha(c));
        }
        if (held_ && blockHeld_)
            (*held_)[size_t(j)] = true;
        blockHeld_ = true;
    }

private:
    // A row's pixels as colours with their opacity; how many the row holds.
    std::int64_t colours(const std::uint8_t *pixels, std::int64_t bytes, const std::uint8_t *alpha,
                         const std::uint8_t *mask)
    {
        const int bits = source_.bits;
        const std::int64_t n = std::min<std::int64_t>(std::int64_t(pixels_.size()), bytes * 8 / bits);
        for (std::int64_t x = 0; x < n; ++x) {
            int r = 0, g = 0, b = 0;
            bool empty = false;
            if (bits >= 24) {
                const std::uint8_t *q = pixels + x * (bits / 8);
                b = q[0];
                g = q[1];
                r = q[2];
                empty = source_.nodata && q[0] == *source_.nodata && q[1] == *source_.nodata && q[2] == *source_.nodata;
            } else {
                const unsigned index = bits == 8   ? pixels[x]
                                       : bits == 4 ? (x & 1 ? pixels[x / 2] & 0x0F : pixels[x / 2] >> 4)
                                                   : (pixels[x / 8] >> (7 - x % 8)) & 1;
                const std::uint32_t c = index < source_.colours->size() ? (*source_.colours)[index] : 0;
                r = c >> 16 & 0xFF;
                g = c >> 8 & 0xFF;
                b = c & 0xFF;
                empty = source_.nodata && index == *source_.nodata;
            }
            const bool masked = mask && ((mask[x / 8] >> (7 - x % 8)) & 1) == 0;
            pixels_[size_t(x)] = qRgba(r, g, b, empty || masked ? 0 : alpha ? alpha[x] : 255);
        }
        return n;
    }

    Dib &dib_;
    Source source_;
    std::vector<bool> *held_;
    platform::imaging::AverageReducer reducer_;
    std::vector<QRgb> pixels_;
    const MaskRowsTarget *mask_ = nullptr;
    std::int64_t bandRows_ = 0;
    bool blockHeld_ = true;
};

// At most how many times its size a strip of a compression may give: the
// reduction of a bi-level page decodes every row of the window, which a
// damaged file must not make endless.
std::int64_t mostExpansion(std::uint32_t compression)
{
    switch (compression) {
    case 5: return 4096;
    case 8:
    case 32946: return 1100;
    case 32773: return 64;
    default: return 2;
    }
}

} // namespace

std::optional<Dib> TTIFFIFD::DecodeRegion(std::int64_t left, std::int64_t top, std::int64_t width,
                                          std::int64_t height, int outputHeight, double gamma, bool *whole,
                                          std::vector<bool> *rowsHeld, int outputWidth, const TTIFFIFD *mask) const
{
    if (whole)
        *whole = true;
    if (rowsHeld)
        rowsHeld->clear();
    std::vector<std::uint32_t> v;
    if (GetTag(tagImageWidth, v) == 0 || v.empty())
        return std::nullopt;
    const std::int64_t imageWidth = v.front();
    if (GetTag(tagImageLength, v) == 0 || v.empty())
        return std::nullopt;
    const std::int64_t imageLength = v.front();
    if (left < 0 || top < 0 || width < 1 || height < 1 || left + width > imageWidth || top + height > imageLength)
        return std::nullopt;
    CheckDrawable();

    // The bitmap's pixels and colour table.
    const int b = bitsPerPixel_;
    int bitCount = b;
    std::vector<std::uint32_t> colors;
    switch (photometric_) {
    case phWhiteIsZero:
    case phBlackIsZero: {
        // 16-bit samples keep their high byte, as colour samples do.
        bitCount = b == 16 ? 8 : b;
        const int n = 1 << bitCount;
        for (int i = 0; i < n; ++i) {
            const int g = photometric_ == phBlackIsZero ? i * 255 / (n - 1) : 255 - i * 255 / (n - 1);
            colors.push_back(std::uint32_t(g) << 16 | std::uint32_t(g) << 8 | std::uint32_t(g));
        }
        break;
    }
    case phPalette: {
        const std::int64_t count = GetTag(tagColorMap, v);
        const std::int64_t n = count / 3;
        if (n != (std::int64_t(1) << b) || static_cast<std::int64_t>(v.size()) < 3 * n)
            throw TiffError(tiffStructureErrorText());
        for (std::int64_t i = 0; i < n; ++i)
            colors.push_back((v[size_t(i)] >> 8 & 0xFF) << 16 | (v[size_t(n + i)] >> 8 & 0xFF) << 8 |
                             (v[size_t(2 * n + i)] >> 8 & 0xFF));
        break;
    }
    case phRgb:
        bitCount = 24;
        break;
    case phSeparated:
        bitCount = 32;
        break;
    default:
        throw TiffError(tiffFormatErrorText());
    }

    const std::int64_t bitmapHeight = std::min<std::int64_t>(std::max(outputHeight, 0), height);
    if (bitmapHeight < 1 || width > INT32_MAX)
        return std::nullopt;
    const std::int64_t bitmapWidth = outputWidth > 0 ? std::min<std::int64_t>(outputWidth, width) : width;
    const DecodeWindow window{left, top, width, height};

    // Transparency: an alpha sample, the nodata value, a mask page of the
    // same size.
    const std::optional<std::uint32_t> nodata =
        bitsPerSample_ <= 8 && photometric_ != phSeparated ? nodataOf(*this, bitsPerSample_) : std::nullopt;
    if (mask && (!mask->IsMask() || mask->tagValue(tagImageWidth, 0) != imageWidth ||
                 mask->tagValue(tagImageLength, 0) != imageLength))
        mask = nullptr;
    const bool transparent = alphaSample_ >= 0 || nodata || mask;

    // A bi-level page shown smaller: every row of the window reduced keeping
    // its dark pixels, as far as the file can hold that many rows.
    const bool bitonal = bitsPerSample_ == 1 && samplesPerPixel_ == 1 && colors.size() == 2 && !transparent &&
                         (bitmapWidth < width || bitmapHeight < height);
    const std::int64_t decoded = height * ((width + 7) / 8);
    if (bitonal && decoded <= (std::int64_t(1) << 31) && decoded <= stream_.size() * mostExpansion(compression_)) {
        Dib dib;
        if (!dib.create(static_cast<int>(bitmapWidth), static_cast<int>(bitmapHeight), 8))
            return std::nullopt;
        // Index 0 the light colour, 1 the dark one (the darker of the two).
        auto grey = [](std::uint32_t c) { return 11 * (c >> 16 & 0xFF) + 16 * (c >> 8 & 0xFF) + 5 * (c & 0xFF); };
        const int darkBit = grey(colors[1]) < grey(colors[0]) ? 1 : 0;
        dib.colors() = {colors[size_t(1 - darkBit)], colors[size_t(darkBit)]};
        BitonalTarget target(dib, width, height, darkBit, rowsHeld);
        const bool held = decodeRows(*this, window, target);
        if (whole)
            *whole = held;
        return dib;
    }

    // The gamma table on 8-bit shades of black (0 black) and on colours.
    auto applyGamma = [&](Dib &dib) {
        if (gamma != 0 && ((photometric_ == phBlackIsZero && bitCount == 8 && b == 8) || photometric_ == phRgb)) {
            const std::array<std::uint8_t, 256> table = platform::gdi::gammaTable(gamma);
            const std::int64_t bytes = std::int64_t(dib.width()) * dib.bitCount() / 8;
            for (int y = 0; y < dib.height(); ++y) {
                std::uint8_t *p = dib.row(y);
                for (std::int64_t x = 0; x < bytes; ++x)
                    p[x] = table[p[x]];
            }
        }
    };
    // A page of shades or colours shown smaller: every pixel of the window
    // averaged into the pixels shown, as far as its strips may hold that
    // many. With a mask, the mask's bits of a band of rows at a time.
    const std::int64_t pixelBytes = std::max(1, bitCount / 8);
    const std::int64_t decodedPixels = height * width * pixelBytes;
    if ((bitmapHeight < height || bitmapWidth < width) && decodedPixels <= (std::int64_t(1) << 34) &&
        decodedPixels <= stream_.size() * mostExpansion(compression_)) {
        Dib dib;
        if (!dib.create(static_cast<int>(bitmapWidth), static_cast<int>(bitmapHeight), 24))
            return std::nullopt;
        if (transparent && !dib.createAlpha())
            return std::nullopt;
        // A row the memory cannot hold is refused, as the decoders refuse it.
        std::optional<AveragingTarget> averaging;
        try {
            averaging.emplace(dib, width, height, AveragingTarget::Source{bitCount, &colors, nodata, transparent, alphaSample_ < 0},
                              rowsHeld);
        } catch (const std::bad_alloc &) {
            throw TiffError(tiffFormatErrorText());
        }
        AveragingTarget &target = *averaging;
        // Bands of at most 32 MB of mask bits, each of whole blocks of rows.
        const std::int64_t bandRows =
            mask ? std::max<std::int64_t>(1, (std::int64_t(32) << 23) / std::max<std::int64_t>(1, width)) : height;
        bool held = true;
        for (std::int64_t j = 0; j < bitmapHeight;) {
            const std::int64_t r0 = platform::imaging::bitonalBlockStart(j, height, bitmapHeight);
            std::int64_t j1 = j + 1;
            while (j1 < bitmapHeight &&
                   platform::imaging::bitonalBlockStart(j1 + 1, height, bitmapHeight) - r0 <= bandRows)
                ++j1;
            const std::int64_t r1 = platform::imaging::bitonalBlockStart(j1, height, bitmapHeight);
            const DecodeWindow band{left, top + r0, width, r1 - r0};
            std::optional<MaskRowsTarget> maskRows;
            if (mask) {
                try {
                    maskRows.emplace(width, r1 - r0);
                } catch (const std::bad_alloc &) {
                    throw TiffError(tiffFormatErrorText());
                }
                decodeRows(*mask, band, *maskRows);
            }
            target.band(static_cast<int>(j), r1 - r0, maskRows ? &*maskRows : nullptr);
            held = decodeRows(*this, band, target) && held;
            j = j1;
        }
        if (whole)
            *whole = held;
        applyGamma(dib);
        return dib;
    }

    Dib dib;
    if (!dib.create(static_cast<int>(width), static_cast<int>(bitmapHeight), bitCount))
        return std::nullopt;
    dib.colors() = std::move(colors);
    if (transparent && !dib.createAlpha())
        return std::nullopt;

    bool held = true;
    switch (compression_) {
    case 1: held = DecodeUncompressedRegion(*this, dib, window, rowsHeld); break;
    case 5: held = DecodeLzwRegion(*this, dib, window, rowsHeld); break;
    case 8:
    case 32946: held = DecodeDeflateRegion(*this, dib, window, rowsHeld); break;
    case 32773: held = DecodePackBitsRegion(*this, dib, window, rowsHeld); break;
    default:
        // Left as made: zero, none of it read.
        held = false;
        if (rowsHeld)
            rowsHeld->assign(static_cast<size_t>(dib.height()), false);
        break;
    }
    if (whole)
        *whole = held;
    if (nodata)
        clearNodata(dib, *this, *nodata);
    if (mask) {
        MaskTarget target(dib, height);
        decodeRows(*mask, window, target);
    }

    applyGamma(dib);
    return dib;
}

// ---- the file ----------------------------------------------------------------------

TTIFFBitmap::~TTIFFBitmap() = default;

void TTIFFBitmap::Clear()
{
    pages_.clear();
    owned_.reset();
    fileName_.clear();
}

bool TTIFFBitmap::LoadFromFile(const QString &fileName)
{
    Clear();
    auto stream = std::make_unique<TiffFileStream>(fileName);
    TiffStream &s = *stream;
    owned_ = std::move(stream);
    fileName_ = fileName;
    try {
        return LoadFromStream(s);
    } catch (...) {
        Clear();
        throw;
    }
}

bool TTIFFBitmap::LoadFromStream(TiffStream &stream)
{
    pages_.clear();
    noPages_ = tiffFormatErrorText();
    try {
        char head[8];
        const bool read = stream.readAt(0, head, 8) == 8;
        const bool intel = read && head[0] == 'I' && head[1] == 'I';
        const bool motorola = read && head[0] == 'M' && head[1] == 'M';
        // The version in the file's own byte order: 42, or 43 for BigTIFF.
        const unsigned version = intel      ? u16(head + 2)
                                 : motorola ? unsigned(std::uint8_t(head[2])) << 8 | std::uint8_t(head[3])
                                            : 0;
        if (version == 43) {
            noPages_ = tiffKindText(QStringLiteral("BigTIFF"));
            return true;
        }
        if (motorola && version == 42) {
            noPages_ = tiffKindText(QStringLiteral("порядок байтов Motorola (MM)"));
            return true;
        }
        if (!intel || version != 42)
            return true; // no pages: not a little-endian TIFF
        std::uint32_t next = u32(head + 4);
        std::set<std::uint32_t> seen;
        while (next > 7 && seen.insert(next).second)
            pages_.push_back(std::make_unique<TTIFFIFD>(stream, next, next));
    } catch (...) {
        Clear();
        throw;
    }
    if (!pages_.empty())
        noPages_.clear();
    return true;
}

std::optional<Dib> TTIFFBitmap::GetPageRegion(int page, std::int64_t left, std::int64_t top, std::int64_t width,
                                              std::int64_t height, int outputHeight, double gamma, bool *whole,
                                              std::vector<bool> *rowsHeld, int outputWidth) const
{
    if (whole)
        *whole = true;
    if (rowsHeld)
        rowsHeld->clear();
    if (page < 1 || page > PageCount())
        return std::nullopt;
    // The mask GDAL writes after its page; the first page after it that is
    // one (DecodeRegion checks that it is of the page's size).
    const TTIFFIFD *mask = nullptr;
    for (int k = page; k < PageCount() && !mask; ++k)
        if (pages_[static_cast<size_t>(k)]->IsMask())
            mask = pages_[static_cast<size_t>(k)].get();
    return pages_[static_cast<size_t>(page - 1)]->DecodeRegion(left, top, width, height, outputHeight, gamma, whole,
                                                               rowsHeld, outputWidth, mask);
}

} // namespace raster
