#pragma once
// Windows of TIFF pages decoded through libtiff: only the strips (or tiles)
// that hold the rows taken are read, and of a window reduced to a smaller
// size only the rows and columns the reduction keeps (nearest neighbour).
// Qt's TIFF reader decodes a page whole, which a large map sheet cannot
// afford for every view. A bi-level page reduced with a bitonal scaling
// other than Normal is read whole instead, row by row, each reduced pixel
// standing for all the pixels of its block (BitonalScaling.h); any other
// page so reduced is read whole, in bands of rows at full size, each
// reduced pixel the mean of its block (transparent pixels weighing
// nothing), so that thin lines stay as grey ones. Transparent
// parts: an alpha sample (an extra sample GDAL takes as alpha), GDAL's
// nodata value (samples of 8 bits and fewer) and the mask page GDAL writes
// after its page.

#include "platform/imaging/BitonalScaling.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

// libtiff's handle of an open file (tiffio.h).
typedef struct tiff TIFF;

namespace platform::imaging {

// `window` (pixels of page `page`, inside the page) reduced or enlarged to
// `size`; a result code (ImagingErrors.h) and the picture in 32-bit colours.
// A non-empty `needed` is the part of the picture (in its own pixels) the
// caller uses: only the strips and tiles under it are read, and the pixels
// outside it are black; those inside are what the whole picture holds.
int readTiffWindow(const QString &fileName, int page, const QRect &window, const QSize &size, QImage &out,
                   const QRect &needed = {}, BitonalScaling bitonal = BitonalScaling::Normal);
// The part `part` of that picture alone (part.size()): a view's window of a
// sheet reduced to the size it is shown at costs what the view shows.
int readTiffPart(const QString &fileName, int page, const QRect &window, const QSize &size, const QRect &part,
                 QImage &out, BitonalScaling bitonal = BitonalScaling::Normal);

// A TIFF file open for windows of its pages, as readTiffWindow opens it
// (the first page's directory read): several windows of one file are read
// without it opened and a directory read again for each, and the band (strip
// or row of tiles) last decoded of a page serves the next windows over it.
class TiffWindows {
public:
    explicit TiffWindows(const QString &fileName);
    ~TiffWindows();
    TiffWindows(const TiffWindows &) = delete;
    TiffWindows &operator=(const TiffWindows &) = delete;

    // libtiff's handle, on the page last read; null when the file is no TIFF.
    TIFF *handle() const;
    // As readTiffWindow; readPart the part alone (part.size()), as that
    // picture has it.
    int readPart(int page, const QRect &window, const QSize &size, const QRect &part, QImage &out,
                 BitonalScaling bitonal = BitonalScaling::Normal);
    int read(int page, const QRect &window, const QSize &size, QImage &out, const QRect &needed = {},
             BitonalScaling bitonal = BitonalScaling::Normal);

private:
    // The mask page of `page` (width × height), with the mask handle on it;
    // -1 for none.
    int maskOf(int page, std::uint32_t width, std::uint32_t height);

    struct State;
    std::unique_ptr<State> d_;
};

// libtiff's messages would go to stderr; its failures come back as codes.
void quietLibtiff();

} // namespace platform::imaging
