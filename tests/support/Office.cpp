/*
 * Converts files by running the office program headless, and reads results back from the converted
 * files: their paths, a spreadsheet sum, a picture and the count of pixels near a colour.
 * runConversion starts one process per call and gives it a profile folder under the work folder.
 * convertedName works out where the output should be from the output folder, the source's base
 * name and the target extension. officeConvert, officeConvertAll and officeSum build on these two.
 * officeSum edits the flat XML document by hand to add a formula row, then converts it again to
 * CSV.
 */
#include "support/Office.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdlib>

namespace testsupport {

// findExecutable searches PATH and returns an empty string when soffice is not there.
QString officeProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

namespace {

// The files converted into the folder out, in one run; false when it did
// not finish in time.
bool runConversion(const QString &office, const QStringList &files, const QString &work, const QString &to,
                   const QString &out)
{
    // The profile is passed as a file URL under the work folder, so runs that share a work folder
    // also share one profile.
    QProcess p;
    p.setProgram(office);
    p.setArguments(QStringList{QStringLiteral("-env:UserInstallation=") +
                                   QUrl::fromLocalFile(work + QStringLiteral("/profile")).toString(),
                               QStringLiteral("--headless"), QStringLiteral("--convert-to"), to,
                               QStringLiteral("--outdir"), out} +
                   files);
    p.start();
    // Waits at most 180000 ms. On timeout the process is killed and waited for again so it has
    // ended before false is returned. True means only that the process ended: its exit code is not
    // read, so a failed conversion shows up as a missing file.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return true;
}

QString convertedName(const QString &out, const QString &file, const QString &extension)
{
    // completeBaseName drops only the last suffix: "a.b.xlsx" converted to "csv" is expected at
    // out/a.b.csv.
    return out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QLatin1Char('.') + extension;
}

} // namespace

QString officeConvert(const QString &office, const QString &file, const QString &work, const QString &to)
{
    const QString extension = to.section(u':', 0, 0);
    // The extension is the part of `to` before ':' ("txt:Text" gives "txt"). Converting x.ods to
    // "csv" writes into work/out-ods-csv.
    const QString out = work + QStringLiteral("/out-") + QFileInfo(file).suffix() + QLatin1Char('-') + extension;
    return runConversion(office, {file}, work, to, out) ? convertedName(out, file, extension) : QString();
}

QString officeSum(const QString &office, const QString &file, const QString &work, const QString &range)
{
    // A ".fods" file is read as it is; any other file is first converted to fods. An empty path
    // from a failed conversion makes the check below return "".
    const QString flat =
        file.endsWith(QStringLiteral(".fods")) ? file : officeConvert(office, file, work, QStringLiteral("fods"));
    QFile in(flat);
    if (flat.isEmpty() || !in.open(QIODevice::ReadOnly))
        return {};
    QString document = QString::fromUtf8(in.readAll());
    in.close();
    // The new row goes before the first table-row element in the document, which pushes every row
    // down by one.
    const qsizetype firstRow = document.indexOf(QStringLiteral("<table:table-row"));
    if (firstRow < 0)
        return {};
    // Every row a row lower: the range too.
    QString moved;
    // For example "A1:C9" splits into "A1" and "C9". The letters before the first digit are kept
    // and the row number is raised by one, giving ".A2:.C10".
    for (const QString &corner : range.split(u':')) {
        qsizetype digits = 0;
        while (digits < corner.size() && !corner[digits].isDigit())
            ++digits;
        moved += (moved.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral(".") + corner.left(digits) +
                 QString::number(corner.mid(digits).toInt() + 1);
    }
    document.insert(firstRow, QStringLiteral("<table:table-row><table:table-cell table:formula=\"of:=SUM([%1])\"/>"
                                             "</table:table-row>")
                                  .arg(moved));
    const QString summed = work + QStringLiteral("/summed.fods");
    QFile out(summed);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(document.toUtf8());
    out.close();
    const QString csv = readUtf8(officeConvert(office, summed, work, QStringLiteral("csv")));
    // The sum is the first comma-separated field of the CSV's first line. It is "" when the CSV
    // conversion failed, because readUtf8 returns "" for a file that is not there.
    return csv.section(u'\n', 0, 0).section(u',', 0, 0).trimmed();
}

QStringList officeConvertAll(const QString &office, const QStringList &files, const QString &work, const QString &to)
{
    const QString extension = to.section(u':', 0, 0);
    const QString out = work + QStringLiteral("/out-all-") + extension;
    QStringList converted;
    // Output paths are predicted for every file, in the given order, and not checked for
    // existence.
    if (runConversion(office, files, work, to, out))
        for (const QString &file : files)
            converted << convertedName(out, file, extension);
    return converted;
}

QImage officePicture(const QString &office, const QString &file, const QString &work, const QString &to)
{
    // An empty path from a failed conversion gives a null QImage.
    return QImage(officeConvert(office, file, work, to));
}

InkedPixels inkedPixels(const QImage &image, QRgb colour, const QRect &within)
{
    InkedPixels out;
    // A null `within` means the whole image; otherwise the area is clipped to the image.
    const QRect area = within.isNull() ? image.rect() : within.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A pixel counts when its red, green and blue are each within 40 of the colour's;
            // alpha is not compared.
            if (std::abs(qRed(p) - qRed(colour)) > 40 || std::abs(qGreen(p) - qGreen(colour)) > 40
                || std::abs(qBlue(p) - qBlue(colour)) > 40)
                continue;
            out.box = grow(out.box, x, y);
            // The comparison is strict and rows are scanned top down, so among pixels with the
            // same x the topmost one is kept.
            if (out.count == 0 || x < out.leftmost.x())
                out.leftmost = QPoint(x, y);
            if (out.count == 0 || x > out.rightmost.x())
                out.rightmost = QPoint(x, y);
            ++out.count;
        }
    return out;
}

QString readUtf8(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace testsupport
