#pragma once
// The system's own TIFF reader: little-endian TIFF files of strips, read
// page by page, of which only a window is decoded into a bitmap no taller
// than the output. It reads the directories (TTIFFIFD) and their tags, and
// picks the strip decoder by the page's compression (TiffDecoders.h).
//
// The kinds it draws: strips (not tiles), uncompressed, LZW, Deflate or
// PackBits, horizontally differenced or not; grey of 1, 4, 8 or 16 bits
// (0 black or 0 white), palettes of 1, 4 or 8 bits, RGB and CMYK of 8 or
// 16 bits; the samples of a pixel together or in planes of their own; an
// alpha sample, GDAL's nodata value and a transparency mask page as
// transparency; the bits of a byte from either end. Any other kind is
// refused with a message that names it (tiffKindText), never drawn wrong.
//
// Every read goes through a TiffStream at an explicit position and is
// checked against the file's size first: a value, a strip or a directory
// named past the file's end is refused, never read.

#include "raster/Dib.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace raster {

// The reader's messages.
QString tiffReadErrorText();         // "Ошибка чтения файла."
QString tiffStructureErrorText();    // "Ошибка структуры файла."
QString tiffFormatErrorText();       // "Неподдерживаемый формат изображения."
QString tiffCompressionErrorText();  // "Неподдерживаемый формат сжатия."

// The messages of a kind the reader does not draw, naming it:
// "Неподдерживаемый формат изображения: <what>." and "Неподдерживаемый
// формат сжатия: <what>.".
QString tiffKindText(const QString &what);
QString tiffCompressionKindText(const QString &what);
// A number of bits in words: "1 бит", "2 бита", "12 бит".
QString tiffBitsText(int bits);
// The name of a Compression value ("JPEG", "CCITT Group 4" ... "код 12").
QString tiffCompressionName(std::uint32_t compression);

// Whether the reader has a decoder for a page's Compression (1, 5, 8,
// 32773, 32946).
bool tiffCompressionDecoded(std::uint32_t compression);

// An error of the reader; what() is UTF-8.
class TiffError : public std::runtime_error {
public:
    explicit TiffError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Where the reader's bytes come from.
class TiffStream {
public:
    virtual ~TiffStream() = default;
    virtual qint64 size() const = 0;
    // Reads n bytes at pos into out; the number read (less at the end).
    virtual qint64 readAt(qint64 pos, char *out, qint64 n) = 0;
};

class TiffFileStream : public TiffStream {
public:
    // Raises TiffError when the file cannot be opened for reading.
    explicit TiffFileStream(const QString &fileName);
    qint64 size() const override { return size_; }
    qint64 readAt(qint64 pos, char *out, qint64 n) override;

private:
    QFile file_;
    qint64 size_ = 0;
};

class TiffMemoryStream : public TiffStream {
public:
    explicit TiffMemoryStream(QByteArray bytes) : bytes_(std::move(bytes)) {}
    qint64 size() const override { return bytes_.size(); }
    qint64 readAt(qint64 pos, char *out, qint64 n) override;

private:
    QByteArray bytes_;
};

// Tags the reader looks at.
enum TiffTag : std::uint16_t {
    tagNewSubfileType = 254,
    tagImageWidth = 256,
    tagImageLength = 257,
    tagBitsPerSample = 258,
    tagCompression = 259,
    tagPhotometric = 262,
    tagFillOrder = 266,
    tagStripOffsets = 273,
    tagOrientation = 274,
    tagSamplesPerPixel = 277,
    tagRowsPerStrip = 278,
    tagStripByteCounts = 279,
    tagPlanarConfig = 284,
    tagPredictor = 317,
    tagColorMap = 320,
    tagTileWidth = 322,
    tagTileLength = 323,
    tagTileOffsets = 324,
    tagInkSet = 332,
    tagExtraSamples = 338,
    tagSampleFormat = 339,
    tagGdalNodata = 42113,   // ASCII: the value of pixels that hold no picture
};

// Photometric interpretations.
enum : int {
    phWhiteIsZero = 0,
    phBlackIsZero = 1,
    phRgb = 2,
    phPalette = 3,
    phMask = 4,
    phSeparated = 5,
    phCieLab = 8,
};

// One image file directory: a page.
class TTIFFIFD {
public:
    // Reads the directory at `offset` of the stream (which outlives it) and
    // gives the offset of the next one. Raises TiffError: "Ошибка чтения
    // файла." for a directory the file does not hold, "Ошибка структуры
    // файла." without PhotometricInterpretation or Compression, or with
    // colour samples counted short, the kind's message (tiffKindText) for
    // samples its kind does not take.
    TTIFFIFD(TiffStream &stream, qint64 offset, std::uint32_t &next);

    // The values of a tag (RATIONAL ones as numerator, denominator pairs),
    // every one of those stored inline included; its count, 0 when absent
    // (an entry of a type not read or of count 0 counts as absent). Raises
    // "Ошибка чтения файла." for values the file does not hold.
    std::int64_t GetTag(int tag, std::vector<std::uint32_t> &values) const;
    // The first value of a tag, or `fallback` when it is absent.
    std::uint32_t tagValue(int tag, std::uint32_t fallback) const;

    qint64 Offset() const { return offset_; }
    int Photometric() const { return photometric_; }
    std::uint32_t Compression() const { return compression_; }
    // The bits of a pixel's colour: the sample's for grey and palette
    // pages, the sum of the three (RGB, CIELab) or four (CMYK) colour
    // samples.
    int BitsPerPixel() const { return bitsPerPixel_; }
    // The bits of one sample, the samples of a pixel (colour and extra
    // ones), the colour samples among them, the extra sample that is alpha
    // (-1 for none) and whether each sample lies in a plane of its own.
    int BitsPerSample() const { return bitsPerSample_; }
    int SamplesPerPixel() const { return samplesPerPixel_; }
    int ColourSamples() const { return colourSamples_; }
    int AlphaSample() const { return alphaSample_; }
    // Whether the colours are premultiplied by that alpha (associated alpha).
    bool AlphaAssociated() const { return alphaAssociated_; }
    bool Planar() const { return planar_; }
    // Whether the bits of each byte of the strips are stored from the least
    // significant (FillOrder 2): they are turned round as they are read.
    bool BitsReversed() const { return bitsReversed_; }
    // Whether the page is a transparency mask of the page before it (as GDAL
    // writes one: a 1-bit page of the kind "mask").
    bool IsMask() const;
    TiffStream &Stream() const { return stream_; }

    // Raises the message that names what of the page the reader does not
    // draw (tiles, a compression, a colour model, samples, an orientation
    // ...); nothing for a page it draws.
    void CheckDrawable() const;

    // Decodes the window (left, top, width, height in picture pixels) into a
    // bitmap as wide as the window and at most `outputHeight` rows tall, the
    // gamma table applied when gamma is not 0. A page shown narrower
    // (`outputWidth`) or lower than the window is reduced on both axes from
    // every pixel of the window, so that no line is lost: a bi-level page
    // (1 bit, grey or two colours) keeping its dark pixels
    // (platform::imaging::BitonalReducer), any other into 24-bit colours,
    // each the mean of its block weighed by opacity (as an average
    // overview). Only a window larger than its file could hold (a damaged
    // page) keeps the rows taken and the window's columns. The bitmap carries
    // transparency where the page has an alpha sample, a nodata value (8
    // bits a sample and fewer) or a `mask` page. None when the page has no
    // size or the window does not lie inside it. Raises the reader's errors.
    // `whole` (when given) tells whether the file held every row decoded:
    // rows it does not hold stay zero; `rowsHeld` (when given) tells it of
    // each bitmap row. A page of a compression no decoder reads holds none.
    std::optional<Dib> DecodeRegion(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height,
                                    int outputHeight, double gamma, bool *whole = nullptr,
                                    std::vector<bool> *rowsHeld = nullptr, int outputWidth = 0,
                                    const TTIFFIFD *mask = nullptr) const;

private:
    TiffStream &stream_;
    qint64 offset_ = 0;
    QByteArray entries_;   // the directory's 12-byte entries
    int photometric_ = 0;
    std::uint32_t compression_ = 0;
    int bitsPerPixel_ = 0;
    int bitsPerSample_ = 0;
    int samplesPerPixel_ = 1;
    int colourSamples_ = 1;
    int alphaSample_ = -1;
    bool alphaAssociated_ = false;
    bool planar_ = false;
    bool bitsReversed_ = false;
};

// A TIFF file's pages.
class TTIFFBitmap {
public:
    TTIFFBitmap() = default;
    ~TTIFFBitmap();
    TTIFFBitmap(const TTIFFBitmap &) = delete;
    TTIFFBitmap &operator=(const TTIFFBitmap &) = delete;

    void Clear();
    // Opens the file for reading (a file that cannot be opened raises) and
    // reads its pages.
    bool LoadFromFile(const QString &fileName);
    // Reads the pages of a stream that outlives this object: a file that is
    // no little-endian TIFF ("II", 42) has none. The chain of directories
    // ends at an offset below 8 or at a directory already read. An error
    // clears and passes on.
    bool LoadFromStream(TiffStream &stream);

    int PageCount() const { return static_cast<int>(pages_.size()); }
    const TTIFFIFD &Page(int index) const { return *pages_[static_cast<size_t>(index)]; }
    // Why a file has no pages: the message naming it ("Неподдерживаемый
    // формат изображения: ..." for a TIFF of the Motorola byte order or a
    // BigTIFF, the plain one for a file that is no TIFF); empty when it has
    // pages.
    QString NoPagesText() const { return noPages_; }

    // DecodeRegion of page `page` (from 1), with the transparency mask
    // that follows it in the file when there is one; none for a page out of
    // range.
    std::optional<Dib> GetPageRegion(int page, std::int64_t left, std::int64_t top, std::int64_t width,
                                     std::int64_t height, int outputHeight, double gamma, bool *whole = nullptr,
                                     std::vector<bool> *rowsHeld = nullptr, int outputWidth = 0) const;

private:
    std::unique_ptr<TiffStream> owned_;
    QString fileName_;
    std::vector<std::unique_ptr<TTIFFIFD>> pages_;
    QString noPages_;
};

} // namespace raster
