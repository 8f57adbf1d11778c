// Several pictures written as the frames of one GIF file through giflib.

#include "platform/imaging/GifFrames.h"

#include "platform/SafeFile.h"
#include "platform/imaging/Bitmap.h"
#include "platform/imaging/ImagingErrors.h"

#include <QByteArray>

#include <gif_lib.h>

#include <algorithm>
#include <memory>

namespace platform::imaging {
namespace {

// giflib's write callback: UserData is the QByteArray handed to EGifOpen, so each block giflib
// emits is appended there and its whole length is reported as written.
int appendBytes(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// Deleter for early returns: the handle is closed with its error code ignored.
struct GifCloser {
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct MapFree {
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

bool writeFrame(GifFileType *gif, const QImage &frame)
{
    // At most 256 colours, in a table as long as a power of two.
    const QImage indexed = frame.format() == QImage::Format_Indexed8
                               ? frame
                               : toIndexed8(frame);
    const QList<QRgb> table = indexed.colorTable();
    // The table length is the smallest power of two holding every colour, from 2 up to 256. For
    // example, 5 colours give bits 3, a table of 8, with the last 3 entries filled black.
    int bits = 1;
    while ((1 << bits) < table.size() && bits < 8)
        ++bits;
    std::unique_ptr<ColorMapObject, MapFree> map(GifMakeMapObject(1 << bits, nullptr));
    if (!map)
        return false;
    for (int i = 0; i < (1 << bits); ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        map->Colors[i] = {static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                          static_cast<GifByteType>(qBlue(c))};
    }
    // The block is zero-initialised, so each frame states a delay of 0, keeps what it drew (no
    // disposal) and has no transparent index.
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK)
        return false;
    // Every frame is placed at the top left, is not interlaced, and carries its own local colour
    // table.
    if (EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, map.get()) != GIF_OK)
        return false;
    for (int y = 0; y < indexed.height(); ++y) {
        // giflib takes rows it may not change as rows it may.
        std::vector<GifPixelType> row(indexed.constScanLine(y), indexed.constScanLine(y) + indexed.width());
        if (EGifPutLine(gif, row.data(), indexed.width()) != GIF_OK)
            return false;
    }
    return true;
}

} // namespace

int writeGifFrames(const QString &fileName, const std::vector<QImage> &frames, bool loop)
{
    if (frames.empty())
        return ERROR_NO_BITMAP;
    // The logical screen takes the largest width and the largest height over all frames. A smaller
    // frame covers only its top-left part.
    int width = 0, height = 0;
    for (const QImage &f : frames) {
        if (f.isNull())
            return ERROR_NO_BITMAP;
        width = std::max(width, f.width());
        height = std::max(height, f.height());
    }
    // GIF sizes are 16-bit.
    if (width > 0xFFFF || height > 0xFFFF)
        return ERROR_INV_RANGE;
    QByteArray bytes;
    int error = 0;
    // The whole file is built in memory in `bytes` through appendBytes.
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&bytes, appendBytes, &error));
    if (!gif)
        return ERROR_NO_MEMORY;
    EGifSetGifVersion(gif.get(), true);
    // Colour resolution 8 and no global colour table, as each frame brings its own.
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, nullptr) != GIF_OK)
        return ERROR_FILE_WRITE;
    if (loop) {
        // The application extension that repeats the frames without end.
        static const GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // Sub-block 1 followed by a little-endian loop count of 0, which readers take as endless
        // repeating.
        static const GifByteType repeat[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
            EGifPutExtensionBlock(gif.get(), sizeof name, name) != GIF_OK ||
            EGifPutExtensionBlock(gif.get(), sizeof repeat, repeat) != GIF_OK ||
            EGifPutExtensionTrailer(gif.get()) != GIF_OK)
            return ERROR_FILE_WRITE;
    }
    for (const QImage &f : frames)
        if (!writeFrame(gif.get(), f))
            return ERROR_FILE_WRITE;
    // Closing writes the trailer.
    if (EGifCloseFile(gif.release(), &error) != GIF_OK)
        return ERROR_FILE_WRITE;
    // Nothing reaches the file until every frame and the trailer have been written, so any earlier
    // failure leaves the file as it was.
    return platform::writeFileAtomically(fileName, bytes) ? SUCCESS : ERROR_FILE_WRITE;
}

} // namespace platform::imaging
