#pragma once
// What the map says of a raster sheet it could not draw as its layer states
// it, in the program's words: the imaging library's result codes (whose own
// texts, ImagingErrors.h, are the library's English ones for the imaging
// control's errors) and a picture whose pixel size is not the one stored
// with its control points. One line each, as the TIFF reader's messages.

#include <QSize>
#include <QString>

namespace raster {

// The text of an imaging library's result code: "Ошибка чтения файла." for
// -7, "Неподдерживаемый формат изображения." for -9 ...; a code without one
// is named by its number.
QString imagingErrorMessage(int code);

// "Размер изображения в файле (600 × 600) не совпадает с размером, указанным
// в слое (1200 × 1200)." (no-break spaces around "×")
QString sheetSizeMessage(const QSize &picture, const QSize &stored);

} // namespace raster
