// A scanned line sheet (1 bit a pixel, 14,000 x 10,500, PackBits strips of
// 16 rows, a grid line every 100 pixels) drawn whole at a tenth, as the map
// draws it zoomed out: by the program's own TIFF reader (".tiff") and by the
// imaging routines (the same file as ".tif"). Every row of the sheet is read
// so that no line is lost; the goal is the time of a redraw, a few tenths of
// a second.

#include "bench/BenchFolder.h"
#include "bench/raster/BenchTiff.h"
#include "platform/gdi/PainterCanvas.h"
#include "raster/LeadTools.h"
#include "raster/TiffDrawing.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using bench::benchFolder;

constexpr std::uint32_t kWidth = 14000, kHeight = 10500, kRows = 16;

// PackBits of a row: runs of equal bytes, the rest literal.
void packBits(const std::vector<std::uint8_t> &row, QByteArray &out)
{
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            out.append(static_cast<char>(1 - static_cast<int>(run))).append(static_cast<char>(row[i]));
            i += run;
            continue;
        }
        size_t n = 1;
        while (i + n < row.size() && n < 128 && row[i + n] != row[i + n - 1])
            ++n;
        out.append(static_cast<char>(n - 1));
        out.append(reinterpret_cast<const char *>(&row[i]), static_cast<qsizetype>(n));
        i += n;
    }
}

// lines.tiff and lines.tif: written once.
const QString &lineSheet(bool ownReader)
{
    static const QString tiff = [] {
        const QString file = QDir(benchFolder()).filePath(QStringLiteral("lines.tiff"));
        if (QFile::exists(file))
            return file;
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the benchmark's line sheet");
        f.write(QByteArray("II*\0\0\0\0\0", 8));
        std::vector<std::uint32_t> offsets, counts;
        const size_t rowBytes = (kWidth + 7) / 8;
        std::vector<std::uint8_t> row(rowBytes);
        for (std::uint32_t y0 = 0; y0 < kHeight; y0 += kRows) {
            QByteArray strip;
            for (std::uint32_t y = y0; y < std::min(kHeight, y0 + kRows); ++y) {
                // 0 black: a black row, or black every 100th column.
                for (size_t b = 0; b < rowBytes; ++b)
                    row[b] = y % 100 == 0 ? 0x00 : 0xFF;
                if (y % 100 != 0)
                    for (std::uint32_t x = 0; x < kWidth; x += 100)
                        row[x / 8] = static_cast<std::uint8_t>(row[x / 8] & ~(0x80 >> (x % 8)));
                packBits(row, strip);
            }
            offsets.push_back(static_cast<std::uint32_t>(f.pos()));
            counts.push_back(static_cast<std::uint32_t>(strip.size()));
            f.write(strip);
            if (f.pos() & 1)
                f.write("", 1);
        }
        bench::TiffDirectory directory(f, 9);
        const std::uint32_t offsetsAt = directory.array(4 * static_cast<std::uint32_t>(offsets.size()));
        const std::uint32_t countsAt = directory.array(4 * static_cast<std::uint32_t>(counts.size()));
        directory.write({{256, 4, 1, kWidth},
                         {257, 4, 1, kHeight},
                         {258, 3, 1, 1},
                         {259, 3, 1, 32773},
                         {262, 3, 1, 1},
                         {273, 4, static_cast<std::uint32_t>(offsets.size()), offsetsAt},
                         {277, 3, 1, 1},
                         {278, 4, 1, kRows},
                         {279, 4, static_cast<std::uint32_t>(counts.size()), countsAt}},
                        {}, {offsets, counts});
        f.close();
        QFile::copy(file, QDir(benchFolder()).filePath(QStringLiteral("lines.tif")));
        return file;
    }();
    static const QString tif = QDir(benchFolder()).filePath(QStringLiteral("lines.tif"));
    return ownReader ? tiff : tif;
}

void drawWhole(benchmark::State &state, bool ownReader)
{
    const QString &file = lineSheet(ownReader);
    QImage target(1400, 1050, QImage::Format_RGB32);
    const raster::Edges source{0, 0, kWidth, kHeight}, destination{0, 0, 1400, 1050};
    for (auto _ : state) {
        target.fill(Qt::white);
        platform::gdi::PainterCanvas canvas(target);
        if (ownReader)
            raster::DrawTiffRegion(file, canvas, source, destination, 2, 0);
        else
            raster::DrawImageWithLead(nullptr, canvas, {file, source, destination, 2, 0, 0, 10, 10});
    }
    // A line every 10 pixels of the drawing: the columns of the drawing
    // dark from top to foot (140 when every line shows).
    int lines = 0;
    for (int x = 0; x < 1400; ++x) {
        bool dark = true;
        for (int y = 0; y < 1050 && dark; y += 7)
            dark = qGray(target.pixel(x, y)) < 128;
        lines += dark;
    }
    state.counters["lines"] = lines;
}

void BM_LineScanWholeOwnReader(benchmark::State &state)
{
    drawWhole(state, true);
}
void BM_LineScanWholeImagingLibrary(benchmark::State &state)
{
    drawWhole(state, false);
}

} // namespace

BENCHMARK(BM_LineScanWholeOwnReader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineScanWholeImagingLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();
