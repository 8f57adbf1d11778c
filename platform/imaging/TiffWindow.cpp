// TIFF windows through libtiff's RGBA interface.

#include "platform/imaging/TiffWindow.h"

#include "platform/imaging/AverageScaling.h"
#include "platform/imaging/ImagingErrors.h"
#include "platform/imaging/Premultiplied.h"
#include "platform/imaging/ReducedLevels.h"

#include <QColor>
#include <QFile>
#include <QImage>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform::imaging {
namespace {

// A strip or tile band decoded into memory is at most this large.
constexpr std::uint64_t MaxBandBytes = 256ull << 20;

struct TiffCloser {
    void operator()(TIFF *t) const { TIFFClose(t); }
};

} // namespace

void quietLibtiff()
{
    // libtiff's messages would go to stderr; its failures come back as codes.
    static const bool once = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)once;
}

namespace {

QRgb fromAbgr(std::uint32_t p)
{
    return qRgba(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p), TIFFGetA(p));
}

// The tile at (left, top) of a grey page of 8 or 16 bits with an alpha
// sample, its samples interleaved, as libtiff's colours of a tile lay it
// out (its rows from the foot up, each pixel ABGR); 16-bit samples to 8
// bits as libtiff takes them. False when it cannot be read.
bool greyAlphaTile(TIFF *tif, std::uint32_t left, std::uint32_t top, std::uint32_t tileWidth,
                   std::uint32_t tileRows, std::uint16_t bits, std::uint32_t *out)
{
    const std::size_t pixels = std::size_t(tileWidth) * tileRows;
    const tmsize_t want = static_cast<tmsize_t>(pixels * 2 * (bits / 8));
    if (TIFFTileSize64(tif) < std::uint64_t(want))
        return false;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(want));
    if (TIFFReadEncodedTile(tif, TIFFComputeTile(tif, left, top, 0, 0), raw.data(), want) != want)
        return false;
    const auto *wide = reinterpret_cast<const std::uint16_t *>(raw.data());
    for (std::size_t r = 0; r < tileRows; ++r)
        for (std::size_t c = 0; c < tileWidth; ++c) {
            const std::size_t i = (r * tileWidth + c) * 2;
            const std::uint32_t g = bits == 16 ? (wide[i] + 128u) / 257u : raw[i];
            const std::uint32_t a = bits == 16 ? (wide[i + 1] + 128u) / 257u : raw[i + 1];
            out[(tileRows - 1 - r) * tileWidth + c] = g | g << 8 | g << 16 | a << 24;
        }
    return true;
}

// The rows of a page of 1 bit a pixel (a line scan, a mask) as libtiff
// decodes them, undoing only the compression: a strip, or the tiles of a
// row of tiles, at a time.
class BitRows {
public:
    // `tif` on the page; the window's columns [left, left + width).
    BitRows(TIFF *tif, std::uint32_t left, std::uint32_t width) : tif_(tif), left_(left), width_(width)
    {
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &imageWidth_);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &imageLength_);
        tiled_ = TIFFIsTiled(tif);
        if (tiled_) {
            TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth_);
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &bandRows_);
        } else if (!TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &bandRows_) || bandRows_ > imageLength_) {
            bandRows_ = imageLength_;
        }
        pieceBytes_ = tiled_ ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
        ok_ = bandRows_ > 0 && (!tiled_ || tileWidth_ > 0) && pieceBytes_ > 0 && pieceBytes_ <= MaxBandBytes &&
              std::uint64_t(left) + width <= imageWidth_;
    }

    // Row `row` of the page: the window's columns as the bits of `bits`
    // from bit `first` (counted from the most significant); false when it
    // cannot be read.
    bool row(std::uint32_t row, const std::uint8_t *&bits, std::int64_t &first)
    {
        if (!ok_ || row >= imageLength_)
            return false;
        const std::uint32_t top = row / bandRows_ * bandRows_;
        if (!tiled_) {
            const std::uint64_t scan = (std::uint64_t(imageWidth_) + 7) / 8;
            if (std::int64_t(top) != bandTop_) {
                bandTop_ = -1;
                band_.resize(static_cast<std::size_t>(pieceBytes_));
                const std::uint64_t rows = std::min(bandRows_, imageLength_ - top);
                const tmsize_t got = TIFFReadEncodedStrip(tif_, TIFFComputeStrip(tif_, top, 0), band_.data(), -1);
                if (got < 0 || std::uint64_t(got) < rows * scan)
                    return false;
                bandTop_ = top;
            }
            bits = band_.data() + (row - top) * scan;
            first = left_;
            return true;
        }
        if (std::int64_t(top) != bandTop_) {
            tiles_.clear();
            tiles_.resize((imageWidth_ + tileWidth_ - 1) / tileWidth_);
            bandTop_ = top;
        }
        const std::uint64_t scan = (std::uint64_t(tileWidth_) + 7) / 8;
        row_.assign((width_ + 7) / 8, 0);
        for (std::uint32_t c = left_; c < left_ + width_;) {
            const std::uint32_t t = c / tileWidth_;
            std::vector<std::uint8_t> &tile = tiles_[t];
            if (tile.empty()) {
                tile.resize(static_cast<std::size_t>(pieceBytes_));
                const tmsize_t got =
                    TIFFReadEncodedTile(tif_, TIFFComputeTile(tif_, t * tileWidth_, top, 0, 0), tile.data(), -1);
                if (got < 0 || std::uint64_t(got) < scan * bandRows_) {
                    tile.clear();
                    return false;
                }
            }
            const std::uint8_t *line = tile.data() + (row - top) * scan;
            const std::uint32_t end = std::min(left_ + width_, (t + 1) * tileWidth_);
            for (; c < end; ++c) {
                const std::uint32_t x = c - t * tileWidth_, to = c - left_;
                if ((line[x >> 3] >> (7 - (x & 7))) & 1)
                    row_[to >> 3] = static_cast<std::uint8_t>(row_[to >> 3] | (0x80 >> (to & 7)));
            }
        }
        bits = row_.data();
        first = 0;
        return true;
    }

private:
    TIFF *tif_;
    std::uint32_t left_, width_;
    std::uint32_t imageWidth_ = 0, imageLength_ = 0, tileWidth_ = 0, bandRows_ = 0;
    std::uint64_t pieceBytes_ = 0;
    bool tiled_ = false, ok_ = false;
    std::int64_t bandTop_ = -1;
    std::vector<std::uint8_t> band_, row_;
    std::vector<std::vector<std::uint8_t>> tiles_;
};

// GDAL's nodata value of the page (its own tag, which libtiff keeps as a
// field it does not know).
std::optional<double> gdalNodata(TIFF *tif)
{
    constexpr ttag_t tag = 42113;
    const TIFFField *field = TIFFFindField(tif, tag, TIFF_ANY);
    if (!field)
        return std::nullopt;
    char *text = nullptr;
    int ok = 0;
    if (!TIFFFieldPassCount(field)) {
        ok = TIFFGetField(tif, tag, &text);
    } else if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
        std::uint32_t count = 0;
        ok = TIFFGetField(tif, tag, &count, &text);
    } else {
        std::uint16_t count = 0;
        ok = TIFFGetField(tif, tag, &count, &text);
    }
    if (!ok || !text)
        return std::nullopt;
    bool converted = false;
    const double v = QByteArray(text).trimmed().toDouble(&converted);
    return converted ? std::optional<double>(v) : std::nullopt;
}

// The colour libtiff gives the pixels that hold the nodata value, of
// pages of 8 bits a sample and fewer: grey, RGB (all samples that value),
// palette.
std::optional<QRgb> nodataColour(TIFF *tif, std::uint16_t bits, std::uint16_t photometric)
{
    const std::optional<double> value = gdalNodata(tif);
    if (!value || bits == 0 || bits > 8 || *value < 0 || *value != std::floor(*value) || *value >= (1 << bits))
        return std::nullopt;
    const int n = static_cast<int>(*value), top = (1 << bits) - 1;
    switch (photometric) {
    case PHOTOMETRIC_MINISBLACK: return qRgb(n * 255 / top, n * 255 / top, n * 255 / top);
    case PHOTOMETRIC_MINISWHITE: return qRgb(255 - n * 255 / top, 255 - n * 255 / top, 255 - n * 255 / top);
    case PHOTOMETRIC_RGB: return bits == 8 ? std::optional<QRgb>(qRgb(n, n, n)) : std::nullopt;
    case PHOTOMETRIC_PALETTE: {
        std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b))
            return std::nullopt;
        return qRgb(r[n] >> 8, g[n] >> 8, b[n] >> 8);
    }
    default: return std::nullopt;
    }
}

// The light and dark colour of a bi-level page and the bit value that is
// dark; none for any other page.
struct BitonalPage {
    QRgb light = 0, dark = 0;
    int darkBit = 0;
};
std::optional<BitonalPage> bitonalPage(TIFF *tif, std::uint16_t bits, std::uint16_t samples,
                                       std::uint16_t photometric)
{
    if (bits != 1 || samples != 1)
        return std::nullopt;
    switch (photometric) {
    case PHOTOMETRIC_MINISBLACK: return BitonalPage{qRgb(255, 255, 255), qRgb(0, 0, 0), 0};
    case PHOTOMETRIC_MINISWHITE: return BitonalPage{qRgb(255, 255, 255), qRgb(0, 0, 0), 1};
    case PHOTOMETRIC_PALETTE: {
        std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b))
            return std::nullopt;
        const QRgb c0 = qRgb(r[0] >> 8, g[0] >> 8, b[0] >> 8), c1 = qRgb(r[1] >> 8, g[1] >> 8, b[1] >> 8);
        return qGray(c1) < qGray(c0) ? BitonalPage{c0, c1, 1} : BitonalPage{c1, c0, 0};
    }
    default: return std::nullopt;
    }
}

} // namespace

// The band last decoded of a page: a strip in libtiff's colours, a strip's
// raw samples down to a row, or the tiles of a row of tiles decoded so far.
struct TiffWindows::State {
    QString fileName;
    std::unique_ptr<TIFF, TiffCloser> tif;
    // A handle of its own for the masks, and the mask page of each page
    // asked (-1: none).
    std::unique_ptr<TIFF, TiffCloser> maskTif;
    std::map<int, int> masks;
    // Of each page asked: whether its colours are premultiplied by its
    // alpha as the file has them (the reading below retags the others).
    std::map<int, bool> associated;
    std::int64_t page = -1;
    bool unsettled = false;
    // The first row of the band held; -1: none.
    std::int64_t top = -1;
    // Of raw samples: the last row decoded.
    std::uint32_t rawLast = 0;
    std::unique_ptr<std::uint32_t[]> band;
    std::unique_ptr<std::uint8_t[]> rawBand;
    std::vector<std::unique_ptr<std::uint32_t[]>> tiles;
    // A level's tiles are being read: the window is read itself.
    bool readingLevel = false;
};

TiffWindows::TiffWindows(const QString &fileName) : d_(std::make_unique<State>())
{
    quietLibtiff();
    // A page's strip and tile places are loaded as they are needed.
    d_->fileName = fileName;
    d_->tif.reset(TIFFOpen(QFile::encodeName(fileName).constData(), "rO"));
}

TiffWindows::~TiffWindows() = default;

TIFF *TiffWindows::handle() const
{
    return d_->tif.get();
}

namespace {

// `read` on the file opened for windows; a code when it cannot be opened.
template <typename Read>
int onTiffFile(const QString &fileName, Read read)
{
    quietLibtiff();
    if (!QFile::exists(fileName))
        return ERROR_FILENOTFOUND;
    TiffWindows file(fileName);
    if (!file.handle())
        return ERROR_FILE_FORMAT;
    return read(file);
}

} // namespace

int readTiffWindow(const QString &fileName, int page, const QRect &window, const QSize &size, QImage &out,
                   const QRect &needed, BitonalScaling bitonal)
{
    return onTiffFile(fileName, [&](TiffWindows &file) { return file.read(page, window, size, out, needed, bitonal); });
}

int readTiffPart(const QString &fileName, int page, const QRect &window, const QSize &size, const QRect &part,
                 QImage &out, BitonalScaling bitonal)
{
    return onTiffFile(fileName,
                      [&](TiffWindows &file) { return file.readPart(page, window, size, part, out, bitonal); });
}

namespace {

// The page after `page` that is its transparency mask (as GDAL writes one:
// a 1-bit page of the kind "mask" of the same size), on `tif` at it; -1 for
// none.
int maskPageOf(TIFF *tif, int page, std::uint32_t width, std::uint32_t height)
{
    for (int d = page + 1; TIFFSetDirectory(tif, static_cast<tdir_t>(d)); ++d) {
        std::uint32_t kind = 0, w = 0, h = 0;
        std::uint16_t photometric = 0, bits = 0;
        TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &kind);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        if ((kind & FILETYPE_MASK) && photometric == PHOTOMETRIC_MASK && bits == 1 && w == width && h == height)
            return d;
    }
    return -1;
}

} // namespace

int TiffWindows::read(int page, const QRect &window, const QSize &size, QImage &out, const QRect &needed,
                      BitonalScaling bitonal)
{
    const QRect whole(QPoint(0, 0), size);
    const QRect part = needed.isEmpty() ? whole : needed.intersected(whole);
    if (part == whole)
        return readPart(page, window, size, whole, out, bitonal);
    // The part read, the rest black.
    QImage pixels;
    if (window.isEmpty() || size.isEmpty())
        return ERROR_INV_RANGE;
    if (!part.isEmpty()) {
        if (const int r = readPart(page, window, size, part, pixels, bitonal); r != SUCCESS)
            return r;
    }
    out = QImage(size, pixels.isNull() ? QImage::Format_RGB32 : pixels.format());
    if (out.isNull())
        return ERROR_NO_MEMORY;
    out.fill(QColor(Qt::black));
    for (int y = 0; y < pixels.height(); ++y)
        std::copy_n(reinterpret_cast<const QRgb *>(pixels.constScanLine(y)), pixels.width(),
                    reinterpret_cast<QRgb *>(out.scanLine(part.top() + y)) + part.left());
    return SUCCESS;
}

int TiffWindows::readPart(int page, const QRect &window, const QSize &size, const QRect &part, QImage &out,
                          BitonalScaling bitonal)
{
    TIFF *const tif = d_->tif.get();
    if (!tif)
        return ERROR_FILE_FORMAT;
    State &kept = *d_;
    if (page < 0)
        return ERROR_INV_PARAMETER;
    // The directory of the page the handle stands on is not read again,
    // unless a move to another page has failed part way.
    if (kept.unsettled || static_cast<tdir_t>(page) != TIFFCurrentDirectory(tif)) {
        kept.unsettled = true;
        if (!TIFFSetDirectory(tif, static_cast<tdir_t>(page)))
            return ERROR_INV_PARAMETER;
        kept.unsettled = false;
    }
    if (kept.page != page) {
        kept.page = page;
        kept.top = -1;
        kept.band.reset();
        kept.rawBand.reset();
        kept.tiles.clear();
    }
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0 || window.isEmpty() || size.isEmpty() ||
        !QRect(0, 0, static_cast<int>(std::min<std::uint32_t>(width, INT32_MAX)),
               static_cast<int>(std::min<std::uint32_t>(height, INT32_MAX)))
             .contains(window))
        return ERROR_INV_RANGE;
    char message[1024];
    if (!TIFFRGBAImageOK(tif, message))
        return ERROR_IMAGE_TYPE;
    // Colours beside an alpha sample that is not associated are wanted as
    // they are stored, as GDAL and the raw strips give them; libtiff's RGBA
    // reading would premultiply them (only where it converts: planes of
    // their own, 16-bit samples), darkening every pixel that is not opaque.
    // Taken for associated, they pass as they are.
    {
        std::uint16_t extra = 0;
        const std::uint16_t *kinds = nullptr;
        const bool extras = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra, &kinds) && extra > 0 && kinds;
        kept.associated.try_emplace(page, extras && kinds[0] == EXTRASAMPLE_ASSOCALPHA);
        if (extras && kinds[0] == EXTRASAMPLE_UNASSALPHA) {
            std::vector<std::uint16_t> associated(kinds, kinds + extra);
            associated[0] = EXTRASAMPLE_ASSOCALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, extra, associated.data());
        }
    }

    if (part.isEmpty() || !QRect(QPoint(0, 0), size).contains(part))
        return ERROR_INV_RANGE;
    // Only the part is made: a view's window of a sheet reduced to the size
    // it shows at, never the whole sheet at that size.
    out = QImage(part.size(), QImage::Format_ARGB32);
    if (out.isNull())
        return ERROR_NO_MEMORY;
    // Row y of the part's pixels (counted in the whole picture's rows).
    const auto outLine = [&](int y) { return reinterpret_cast<QRgb *>(out.scanLine(y - part.top())); };
    // The columns of the window each output pixel of the part shows (the
    // pixel at x shows columns[x - part.left()]), as the whole picture
    // maps them.
    std::vector<int> columns(static_cast<std::size_t>(part.width()));
    for (int x = part.left(); x <= part.right(); ++x)
        columns[static_cast<std::size_t>(x - part.left())] =
            window.left() + static_cast<int>((2LL * x + 1) * window.width() / (2LL * size.width()));

    const bool tiled = TIFFIsTiled(tif);
    // Plain 8-bit grey or RGB(A) strips are read raw, undoing only the
    // compression and differencing, and only the kept pixels are looked at.
    std::uint16_t bits = 0, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // Kinds libtiff's colours do not give: signed samples (they would be
    // drawn as unsigned, the negative ones bright), inks of other than 8
    // bits (libtiff turns no others into colours), rows from another corner
    // than the top left (libtiff turns them only where it converts colours,
    // so the picture would turn as the view is zoomed). Refused as kinds
    // not read, not drawn wrong or said to be unreadable files.
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT, orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    if ((sampleFormat != SAMPLEFORMAT_UINT && sampleFormat != SAMPLEFORMAT_VOID) ||
        (photometric == PHOTOMETRIC_SEPARATED && bits != 8) || orientation != ORIENTATION_TOPLEFT)
        return ERROR_IMAGE_TYPE;
    // A line scan reduced: every row of the part read, each reduced pixel
    // dark where any pixel of its block is (or grey by their share).
    if (const std::optional<BitonalPage> twoColours = bitonalPage(tif, bits, samples, photometric);
        twoColours && bitonal != BitonalScaling::Normal && size.width() <= window.width() &&
        size.height() <= window.height() && size != window.size()) {
        BitRows rows(tif, static_cast<std::uint32_t>(window.left()), static_cast<std::uint32_t>(window.width()));
        BitonalReducer reducer(window.width(), window.height(), size.width(), size.height(), bitonal);
        reducer.startAt(part.top());
        const std::int64_t last = bitonalBlockStart(part.bottom() + 1, window.height(), size.height());
        for (std::int64_t r = bitonalBlockStart(part.top(), window.height(), size.height()); r < last; ++r) {
            const std::uint8_t *bits8 = nullptr;
            std::int64_t first = 0;
            if (!rows.row(static_cast<std::uint32_t>(window.top() + r), bits8, first))
                return ERROR_FILE_READ;
            if (!reducer.addRow(bits8, first, twoColours->darkBit))
                continue;
            QRgb *line = outLine(reducer.readyRow());
            const std::vector<std::uint8_t> &darkness = reducer.darkness();
            for (int x = part.left(); x <= part.right(); ++x) {
                const int d = darkness[static_cast<std::size_t>(x)];
                line[x - part.left()] = d == 0 ? twoColours->light
                          : d == 255
                              ? twoColours->dark
                              : qRgb((qRed(twoColours->light) * (255 - d) + qRed(twoColours->dark) * d) / 255,
                                     (qGreen(twoColours->light) * (255 - d) + qGreen(twoColours->dark) * d) / 255,
                                     (qBlue(twoColours->light) * (255 - d) + qBlue(twoColours->dark) * d) / 255);
            }
        }
        out.reinterpretAsFormat(QImage::Format_RGB32);
        return SUCCESS;
    }
    // A page of shades or colours reduced with lines to keep: every pixel
    // of the part's blocks read, a band of rows at a time at full size (its
    // transparency as a window of it has it), and each reduced pixel the
    // mean of those it stands for (as an average overview), so that a thin
    // dark line stays as a grey one rather than falling between the pixels
    // taken.
    if (bitonal != BitonalScaling::Normal && (size.width() < window.width() || size.height() < window.height()) &&
        size.width() <= window.width() && size.height() <= window.height()) {
        std::uint16_t extra = 0;
        const std::uint16_t *kinds = nullptr;
        const bool alphaSample = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra, &kinds) && extra > 0 && kinds &&
                                 (kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA);
        // Reduced 2 times or more: from the page's levels, kept between
        // views, their missing tiles read as this window would be.
        if (!kept.readingLevel) {
            const LevelSheet sheet{QStringLiteral("library"), kept.fileName, page,
                                   QSize(static_cast<int>(std::min<std::uint32_t>(width, INT32_MAX)),
                                         static_cast<int>(std::min<std::uint32_t>(height, INT32_MAX)))};
            const bool served = reduceByLevels(
                sheet, window, size, part,
                [&](const QRect &levelWindow, const QSize &levelSize, QImage &pixels, bool &mask) {
                    kept.readingLevel = true;
                    const int r = read(page, levelWindow, levelSize, pixels, {}, bitonal);
                    kept.readingLevel = false;
                    mask = !alphaSample;
                    return r == SUCCESS;
                },
                out);
            if (served)
                return SUCCESS;
        }
        const std::int64_t c0 = bitonalBlockStart(part.left(), window.width(), size.width());
        const std::int64_t c1 = bitonalBlockStart(part.right() + 1, window.width(), size.width());
        const std::int64_t r0 = bitonalBlockStart(part.top(), window.height(), size.height());
        const std::int64_t r1 = bitonalBlockStart(part.bottom() + 1, window.height(), size.height());
        // Bands of about a million pixels.
        const std::int64_t bandRows = std::max<std::int64_t>(1, (std::int64_t(1) << 20) / std::max<std::int64_t>(1, c1 - c0));
        AverageReducer reducer(window.width(), window.height(), size.width(), size.height());
        reducer.startAt(part.top());
        auto keep = [&](int row) {
            const std::vector<QRgb> &means = reducer.row();
            std::copy(means.begin() + part.left(), means.begin() + part.right() + 1,
                      outLine(row));
        };
        // Plain 8-bit grey or colour strips without transparency (a scanned
        // sheet, an orthophoto): the samples as the strips hold them, each
        // strip decoded once down to the last row used.
        std::uint32_t stripRows = 0;
        if (!TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &stripRows) || stripRows > height)
            stripRows = height;
        const std::size_t rowBytes = std::size_t(width) * samples;
        if (!tiled && bits == 8 && planar == PLANARCONFIG_CONTIG && stripRows > 0 &&
            std::uint64_t(rowBytes) * stripRows <= MaxBandBytes && !alphaSample &&
            ((photometric == PHOTOMETRIC_MINISBLACK && samples == 1) ||
             (photometric == PHOTOMETRIC_RGB && (samples == 3 || samples == 4))) &&
            !nodataColour(tif, bits, photometric) && maskOf(page, width, height) < 0) {
            std::vector<std::uint8_t> strip(rowBytes * stripRows);
            std::int64_t stripTop = -1;
            const int colour = samples == 1 ? 0 : 1;
            for (std::int64_t r = r0; r < r1; ++r) {
                const std::int64_t y = window.top() + r, top = y / stripRows * stripRows;
                if (top != stripTop) {
                    stripTop = -1;
                    const std::int64_t last = std::min<std::int64_t>(top + stripRows, window.top() + r1) - 1;
                    const tmsize_t want = static_cast<tmsize_t>(rowBytes * std::size_t(last - top + 1));
                    if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, static_cast<std::uint32_t>(top), 0), strip.data(),
                                             want) != want)
                        return ERROR_FILE_READ;
                    stripTop = top;
                }
                const std::uint8_t *line =
                    strip.data() + std::size_t(y - top) * rowBytes + std::size_t(window.left() + c0) * samples;
                if (reducer.addOpaqueRow(line, c0, c1 - c0, samples, 0, colour, 2 * colour))
                    keep(reducer.readyRow());
            }
            out.reinterpretAsFormat(QImage::Format_RGB32);
            return SUCCESS;
        }
        reducer.setMaskOpacity(!alphaSample);
        bool transparent = false;
        for (std::int64_t r = r0; r < r1; r += bandRows) {
            const std::int64_t rows = std::min(bandRows, r1 - r);
            const QRect source(window.left() + static_cast<int>(c0), window.top() + static_cast<int>(r),
                               static_cast<int>(c1 - c0), static_cast<int>(rows));
            QImage band;
            if (const int result = read(page, source, source.size(), band); result != SUCCESS)
                return result;
            const bool opaque = band.format() == QImage::Format_RGB32;
            transparent = transparent || !opaque;
            for (int y = 0; y < band.height(); ++y) {
                const uchar *line = band.constScanLine(y);
                // Qt's 32-bit colours lie in memory as blue, green, red, alpha.
                const bool ready = opaque ? reducer.addOpaqueRow(line, c0, c1 - c0, 4, 2, 1, 0)
                                          : reducer.addRow(reinterpret_cast<const QRgb *>(line), c0, c1 - c0);
                if (ready)
                    keep(reducer.readyRow());
            }
        }
        if (!transparent)
            out.reinterpretAsFormat(QImage::Format_RGB32);
        return SUCCESS;
    }
    // A grey page with an alpha sample is read raw too where libtiff's
    // colours of it are wrong: of 16 bits they drop the alpha (the collar
    // of a clipped panchromatic orthophoto came out opaque), and of the
    // tiles of either the last ones, cut by the page's edge, came out in
    // stripes.
    std::uint16_t extras = 0;
    const std::uint16_t *extraKinds = nullptr;
    const bool greyAlpha = (bits == 8 || bits == 16) && photometric == PHOTOMETRIC_MINISBLACK && samples == 2 &&
                           TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extras, &extraKinds) && extras > 0 &&
                           extraKinds &&
                           (extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || extraKinds[0] == EXTRASAMPLE_UNASSALPHA);
    const bool greyAlpha16 = greyAlpha && bits == 16;
    const bool greyAlphaTiles = tiled && greyAlpha && planar == PLANARCONFIG_CONTIG;
    const bool raw = !tiled && planar == PLANARCONFIG_CONTIG &&
                     ((bits == 8 && ((photometric == PHOTOMETRIC_MINISBLACK && samples == 1) ||
                                     (photometric == PHOTOMETRIC_RGB && (samples == 3 || samples == 4)))) ||
                      greyAlpha16);
    std::uint32_t bandRows = 0, tileWidth = width;
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &bandRows);
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    } else if (!TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &bandRows) || bandRows > height) {
        bandRows = height;
    }
    if (bandRows == 0 || tileWidth == 0)
        return ERROR_FILE_READ;
    // A band of the page's full width, as wide as the window's tiles.
    const std::uint64_t bandBytes = std::uint64_t(tiled ? tileWidth : width) * bandRows * 4;
    if (bandBytes > MaxBandBytes)
        return ERROR_NO_MEMORY;
    // What libtiff itself holds of a strip or tile before it converts the
    // samples: within the same bound (a page may count thousands of samples
    // a pixel).
    const std::uint64_t encodedBytes = tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
    if (encodedBytes == 0 || encodedBytes > MaxBandBytes)
        return ERROR_NO_MEMORY;
    if (tiled) {
        // The tiles of a band row that the window's columns touch are kept
        // together: all of them within the bound too.
        std::uint64_t touched = 0;
        std::int64_t last = -1;
        for (const int column : columns)
            if (const std::int64_t t = column / std::int64_t(tileWidth); t != last) {
                ++touched;
                last = t;
            }
        if (touched * bandBytes > MaxBandBytes)
            return ERROR_NO_MEMORY;
    }
    // The buffers are left unset: libtiff writes every pixel of a band or
    // tile it reads before one is looked at, and a damaged page that claims
    // a large band fails before it has written most of it, so zeroing it
    // first would only cost the time of touching every page of it.
    // They are kept for the page's next windows.
    if (!raw && !tiled && !kept.band)
        kept.band = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(bandBytes / 4));
    const std::size_t rawRow = std::size_t(width) * samples * (bits / 8);
    if (raw && !kept.rawBand)
        kept.rawBand = std::make_unique_for_overwrite<std::uint8_t[]>(rawRow * bandRows);
    const std::uint32_t *const band = kept.band.get();
    const std::uint8_t *const rawBand = kept.rawBand.get();
    // For tiles: the decoded tiles of the band row held, by tile column.
    std::vector<std::unique_ptr<std::uint32_t[]>> &tiles = kept.tiles;
    // The band this window reads now.
    std::int64_t bandTop = -1;

    const int partWidth = part.width();
    // The row of the window the output row y shows.
    const auto rowOf = [&](int y) {
        return static_cast<std::uint32_t>(window.top() + (2LL * y + 1) * window.height() / (2LL * size.height()));
    };
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const std::uint32_t row = rowOf(y);
        const std::uint32_t top = row / bandRows * bandRows;
        const std::uint32_t rowsHere = std::min(bandRows, height - top);
        if (std::int64_t(top) != bandTop) {
            bandTop = top;
            const bool held = kept.top == std::int64_t(top);
            if (tiled) {
                if (!held) {
                    kept.top = top;
                    tiles.clear();
                    tiles.resize((width + tileWidth - 1) / tileWidth);
                }
            } else if (raw) {
                // The strip is decoded down to the last row taken of it.
                std::uint32_t last = row;
                for (int next = y + 1; next <= part.bottom() && rowOf(next) < top + rowsHere; ++next)
                    last = rowOf(next);
                if (!held || kept.rawLast < last) {
                    kept.top = -1;
                    const tmsize_t want = static_cast<tmsize_t>(rawRow * (last - top + 1));
                    if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, top, 0), kept.rawBand.get(), want) != want)
                        return ERROR_FILE_READ;
                    kept.top = top;
                    kept.rawLast = last;
                }
            } else if (!held) {
                kept.top = -1;
                if (!TIFFReadRGBAStrip(tif, top, kept.band.get()))
                    return ERROR_FILE_READ;
                kept.top = top;
            }
        }
        QRgb *line = outLine(y);
        // The band's origin is its lower left corner.
        const std::uint32_t fromBottom = rowsHere - 1 - (row - top);
        if (raw && greyAlpha16) {
            // Samples in the machine's order, as libtiff hands them; each
            // to 8 bits as libtiff's colours of 16-bit grey take it.
            const auto *source = reinterpret_cast<const std::uint16_t *>(rawBand + std::size_t(row - top) * rawRow);
            for (int x = 0; x < partWidth; ++x) {
                const std::uint16_t *p = source + std::size_t(columns[static_cast<std::size_t>(x)]) * 2;
                const int g = (p[0] + 128) / 257;
                line[x] = qRgba(g, g, g, (p[1] + 128) / 257);
            }
            continue;
        }
        if (raw) {
            const std::uint8_t *source = rawBand + std::size_t(row - top) * rawRow;
            for (int x = 0; x < partWidth; ++x) {
                const std::uint8_t *p = source + std::size_t(columns[static_cast<std::size_t>(x)]) * samples;
                line[x] = samples == 1 ? qRgb(p[0], p[0], p[0])
                                       : qRgba(p[0], p[1], p[2], samples == 4 ? p[3] : 255);
            }
            continue;
        }
        if (!tiled) {
            const std::uint32_t *source = band + std::size_t(fromBottom) * width;
            for (int x = 0; x < partWidth; ++x)
                line[x] = fromAbgr(source[columns[static_cast<std::size_t>(x)]]);
            continue;
        }
        for (int x = 0; x < partWidth; ++x) {
            const std::uint32_t column = static_cast<std::uint32_t>(columns[static_cast<std::size_t>(x)]);
            std::unique_ptr<std::uint32_t[]> &tile = tiles[column / tileWidth];
            if (!tile) {
                auto decoded = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(tileWidth) * bandRows);
                const std::uint32_t left = column / tileWidth * tileWidth;
                if (greyAlphaTiles ? !greyAlphaTile(tif, left, top, tileWidth, bandRows, bits, decoded.get())
                                   : !TIFFReadRGBATile(tif, left, top, decoded.get()))
                    return ERROR_FILE_READ;
                tile = std::move(decoded);
            }
            // Tiles keep their full height, also at the page's foot.
            line[x] = fromAbgr(tile[std::size_t(bandRows - 1 - (row - top)) * tileWidth + column % tileWidth]);
        }
    }
    // The page's transparency: its alpha sample (the first extra sample,
    // when it is alpha: GDAL takes no other as alpha), its nodata value, its
    // mask page.
    std::uint16_t extra = 0;
    const std::uint16_t *kinds = nullptr;
    bool transparent = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra, &kinds) && extra > 0 && kinds &&
                       (kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA);
    // Premultiplied colours of grey or RGB as the colours they stand for.
    if (transparent && kept.associated[page] &&
        (photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_MINISBLACK)) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            QRgb *line = outLine(y);
            for (int x = 0; x < part.width(); ++x) {
                const QRgb c = line[x];
                const int a = qAlpha(c);
                line[x] = qRgba(straightSample(qRed(c), a), straightSample(qGreen(c), a),
                                straightSample(qBlue(c), a), a);
            }
        }
    }
    if (!transparent) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            QRgb *line = outLine(y);
            for (int x = 0; x < part.width(); ++x)
                line[x] |= 0xFF000000u;
        }
    }
    if (const std::optional<QRgb> empty = nodataColour(tif, bits, photometric)) {
        transparent = true;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            QRgb *line = outLine(y);
            for (int x = 0; x < part.width(); ++x)
                if ((line[x] & 0xFFFFFFu) == (*empty & 0xFFFFFFu))
                    line[x] &= 0xFFFFFFu;
        }
    }
    if (const int mask = maskOf(page, width, height); mask >= 0) {
        BitRows rows(kept.maskTif.get(), static_cast<std::uint32_t>(window.left()),
                     static_cast<std::uint32_t>(window.width()));
        transparent = true;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const std::uint8_t *maskBits = nullptr;
            std::int64_t first = 0;
            // Rows of a mask that cannot be read stay opaque.
            if (!rows.row(rowOf(y), maskBits, first))
                continue;
            QRgb *line = outLine(y);
            for (int x = 0; x < part.width(); ++x) {
                const std::int64_t bit = first + columns[static_cast<std::size_t>(x)] - window.left();
                if (((maskBits[bit >> 3] >> (7 - (bit & 7))) & 1) == 0)
                    line[x] &= 0xFFFFFFu;
            }
        }
    }
    if (!transparent)
        out.reinterpretAsFormat(QImage::Format_RGB32);
    return SUCCESS;
}

int TiffWindows::maskOf(int page, std::uint32_t width, std::uint32_t height)
{
    State &kept = *d_;
    if (const auto found = kept.masks.find(page); found != kept.masks.end()) {
        if (found->second >= 0 && !TIFFSetDirectory(kept.maskTif.get(), static_cast<tdir_t>(found->second)))
            return -1;
        return found->second;
    }
    if (!kept.maskTif)
        kept.maskTif.reset(TIFFOpen(QFile::encodeName(kept.fileName).constData(), "rO"));
    const int mask = kept.maskTif ? maskPageOf(kept.maskTif.get(), page, width, height) : -1;
    kept.masks[page] = mask;
    if (mask >= 0 && !TIFFSetDirectory(kept.maskTif.get(), static_cast<tdir_t>(mask)))
        return -1;
    return mask;
}

} // namespace platform::imaging
