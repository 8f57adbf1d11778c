// The program's words for what a sheet's picture does not give.

#include "raster/SheetMessages.h"

#include "platform/imaging/ImagingErrors.h"

namespace raster {

namespace img = platform::imaging;

// A switch maps each library code to one fixed text, with several codes sharing a text where they
// name the same fault; any code not listed falls to the default, so an unknown or future code
// still yields a message rather than an empty string.
QString imagingErrorMessage(int code)
{
    // The texts of the TIFF reader where the fault is the same.
    switch (code) {
    case img::FAILURE: return QStringLiteral("Операция не выполнена.");
    // Both memory codes give one text: to the user they are the same shortage.
    case img::ERROR_NO_MEMORY:
    case img::ERROR_MEMORY_TOO_LOW: return QStringLiteral("Недостаточно памяти.");
    case img::ERROR_NO_BITMAP: return QStringLiteral("Изображение не загружено.");
    case img::ERROR_FILE_LSEEK: return QStringLiteral("Ошибка позиционирования в файле.");
    case img::ERROR_FILE_WRITE: return QStringLiteral("Ошибка записи файла.");
    case img::ERROR_FILE_GONE:
    case img::ERROR_FILENOTFOUND: return QStringLiteral("Файл не найден.");
    case img::ERROR_FILE_READ: return QStringLiteral("Ошибка чтения файла.");
    case img::ERROR_INV_FILENAME: return QStringLiteral("Недопустимое имя файла.");
    case img::ERROR_FILE_FORMAT: return QStringLiteral("Неподдерживаемый формат изображения.");
    case img::ERROR_INV_RANGE: return QStringLiteral("Недопустимые ширина или высота изображения.");
    case img::ERROR_IMAGE_TYPE:
        return QStringLiteral("Формат изображения распознан, но его разновидность не поддерживается.");
    case img::ERROR_INV_PARAMETER: return QStringLiteral("Недопустимый параметр.");
    case img::ERROR_FILE_OPEN: return QStringLiteral("Невозможно открыть файл.");
    case img::ERROR_UNKNOWN_COMP: return QStringLiteral("Неподдерживаемый формат сжатия.");
    case img::ERROR_FEATURE_NOT_SUPPORTED: return QStringLiteral("Возможность не поддерживается.");
    // Both struct-size codes share one text.
    case img::ERROR_INV_STRUCT_SIZE:
    case img::ERROR_STRUCT_SIZE_REPORTED: return QStringLiteral("Недопустимый размер структуры.");
    // The code is written in decimal in place of %1, negative codes with their sign.
    default: return QStringLiteral("Ошибка библиотеки изображений (код %1).").arg(code);
    }
}

// Each chained arg call fills the lowest remaining marker, so the call order puts the picture's
// width and height in %1 and %2 and the stored ones in %3 and %4; reordering the calls swaps the
// sizes in the text.
QString sheetSizeMessage(const QSize &picture, const QSize &stored)
{
    // A size is not broken across lines (no-break spaces around the sign).
    return QStringLiteral("Размер изображения в файле (%1\u00A0×\u00A0%2) не совпадает с размером, указанным в "
                          "слое (%3\u00A0×\u00A0%4).")
        .arg(picture.width())
        .arg(picture.height())
        .arg(stored.width())
        .arg(stored.height());
}

} // namespace raster
