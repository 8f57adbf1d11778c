#pragma once
// LibreOffice as the other program that checks our files: a file converted
// headless into another format (png, txt, html ...), in a profile of its own
// under a work folder.

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

namespace testsupport {

// The office program, or "" when it is not installed.
QString officeProgram();
// Converts a file; the path of the converted file ("" when the program did
// not finish within three minutes). `to` is the target as LibreOffice's
// converter takes it ("txt:Text"): its part before ":" is the new extension.
QString officeConvert(const QString &office, const QString &file, const QString &work, const QString &to);
// Several files converted in one run of the program (each start costs
// seconds): the converted files' paths, in the order given (empty when the
// program did not finish within three minutes).
QStringList officeConvertAll(const QString &office, const QStringList &files, const QString &work, const QString &to);
// What Calc's SUM gives over the range ("A1:C9") of a spreadsheet's first
// sheet, as LibreOffice computes it: the file converted to a flat document
// (unless it is one, ".fods"), the formula put in a new first row (the
// range moved a row down with the cells), and that converted to CSV; ""
// when a conversion failed.
QString officeSum(const QString &office, const QString &file, const QString &work, const QString &range);
// A converted text file's contents ("" when it is missing).
QString readUtf8(const QString &path);
// A file converted into a picture and read back (null when that failed).
QImage officePicture(const QString &office, const QString &file, const QString &work,
                     const QString &to = QStringLiteral("png"));

// The pixels of a picture within 40 of a colour in each channel (within an
// area, or the whole picture): their box, count, and the leftmost and
// rightmost of them.
struct InkedPixels {
    QRect box;
    int count = 0;
    QPoint leftmost, rightmost;
};
InkedPixels inkedPixels(const QImage &image, QRgb colour, const QRect &within = QRect());

// A box of pixels grown to take in the pixel (x, y).
inline QRect grow(QRect r, int x, int y)
{
    return r.isNull() ? QRect(x, y, 1, 1) : r.united(QRect(x, y, 1, 1));
}

} // namespace testsupport
