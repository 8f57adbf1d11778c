// Saving a layer of 1,000,000 polygons with its attribute table (ID, OWNER)
// after one polygon was added to it, as Проект → Сохранить does: the layer's
// save, then its snapshots brought up to the saved files. Each iteration
// adds one polygon (not timed) and saves. The same source builds against
// another version of the program to compare the two in one run:
//   bench_layer_save --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The layer is written once into a temporary folder (about 300 MB, and as
// much again for its snapshots).

#include "PolygonLayer.h"

#include "mapdata/MapDataCore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

using namespace benchlayer;

constexpr int layerObjects = 1000000;

// The shapes by the record codecs, the table byte by byte (dBase III, no
// memo): ID N(10), OWNER C(60).
bool writeLayer(const QString &dir)
{
    QFile shpFile(dir + QStringLiteral("/parcels.shp")), shxFile(dir + QStringLiteral("/parcels.shx")),
        dbfFile(dir + QStringLiteral("/parcels.dbf"));
    if (!shpFile.open(QIODevice::WriteOnly) || !shxFile.open(QIODevice::WriteOnly) ||
        !dbfFile.open(QIODevice::WriteOnly))
        return false;
    shp::FileHeader h;
    h.FileCode = shp::FileCode;
    h.Version = 1000;
    h.ShapeType = shp::stPolygon;
    h.XMin = h.YMin = 1e300;
    h.XMax = h.YMax = -1e300;
    QByteArray body, index;
    std::int32_t offset = 50;
    qint64 shpSize = 100;
    // Room for the headers; written at the end with the sizes.
    shpFile.write(QByteArray(100, '\0'));
    shxFile.write(QByteArray(100, '\0'));
    for (int i = 0; i < layerObjects; ++i) {
        const TShpObject s = polygonShape(i);
        h.XMin = std::min(h.XMin, s.XMin), h.YMin = std::min(h.YMin, s.YMin);
        h.XMax = std::max(h.XMax, s.XMax), h.YMax = std::max(h.YMax, s.YMax);
        const QByteArray content = shp::encodeObjectContent(shp::stPolygon, s, TTextRecord{});
        const std::int32_t words = shp::wordsForBytes(content.size());
        char rec[8], entry[8];
        shp::encodeRecordHeader(rec, {i + 1, words});
        shp::encodeIndexEntry(entry, {offset, words});
        body += QByteArray(rec, 8) + content;
        index += QByteArray(entry, 8);
        offset += words + 4;
        shpSize += 8 + content.size();
        if (body.size() > (1 << 24)) {
            shpFile.write(body), shxFile.write(index);
            body.clear(), index.clear();
        }
    }
    shpFile.write(body), shxFile.write(index);
    const auto shpHead = shp::encodeFileHeader(h, shpSize);
    const auto shxHead = shp::encodeFileHeader(h, 100 + 8 * qint64(layerObjects));
    shpFile.seek(0), shxFile.seek(0);
    shpFile.write(shpHead.data(), shpHead.size());
    shxFile.write(shxHead.data(), shxHead.size());

    // dBase: 32-byte header, two 32-byte field descriptors, 0x0D, records of 71 bytes.
    const int recordLength = 1 + 10 + 60;
    QByteArray head(32 + 2 * 32 + 1, '\0');
    head[0] = 0x03;
    head[1] = 126, head[2] = 1, head[3] = 1;
    qToLittleEndian<quint32>(layerObjects, head.data() + 4);
    qToLittleEndian<quint16>(quint16(head.size()), head.data() + 8);
    qToLittleEndian<quint16>(recordLength, head.data() + 10);
    head[29] = char(0xC9); // Windows-1251
    std::memcpy(head.data() + 32, "ID", 2);
    head[32 + 11] = 'N', head[32 + 16] = 10;
    std::memcpy(head.data() + 64, "OWNER", 5);
    head[64 + 11] = 'C', head[64 + 16] = 60;
    head[96] = 0x0D;
    dbfFile.write(head);
    QByteArray rows;
    for (int i = 0; i < layerObjects; ++i) {
        QByteArray r = ' ' + QByteArray::number(i + 1).rightJustified(10, ' ') + QByteArray("owner ") +
                       QByteArray::number(i + 1);
        rows += r.leftJustified(recordLength, ' ');
        if (rows.size() > (1 << 24)) {
            dbfFile.write(rows);
            rows.clear();
        }
    }
    rows += char(0x1A);
    dbfFile.write(rows);
    return true;
}

struct Fixture {
    QTemporaryDir dir;
    bool written = writeLayer(dir.path());
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_SaveAfterOnePolygonAdded(benchmark::State &state)
{
    if (!fixture().written) {
        state.SkipWithError("the layer could not be written");
        return;
    }
    MapDataCore core;
    core.SetWorkDir(fixture().dir.path());
    if (!core.OpenLayer(QStringLiteral("parcels.shp"), -1, true) ||
        core.Project().Layers[0].Objects.size() < static_cast<size_t>(layerObjects)) {
        state.SkipWithError("the layer did not open");
        return;
    }
    TSelObjects selection;
    mapdata::MapView view;
    view.Scale = mapdata::MapView::DenominatorToScale(500);
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        core.NewObject().clearFigure();
        const double x = 6400000 + 30 * ++added, y = 5400000;
        for (auto [px, py] : {std::pair{x, y}, {x + 10, y}, {x + 10, y + 10}}) {
            TNewPoint p;
            p.Point.X = px;
            p.Point.Y = py;
            core.NewObject().Points.push_back(p);
        }
        const bool committed = core.CommitNewObject(view, selection, 0, true, false);
        core.NewObject().clearFigure();
        state.ResumeTiming();
        // Проект → Сохранить: the layer saved, then what its files hold
        // becomes its last saved state.
        const bool saved = core.SaveLayer(0);
        core.BackupLayer(0, false);
        if (!committed || !saved) {
            state.SkipWithError("the polygon was not added or the layer not saved");
            break;
        }
    }
    for (const auto &notice : core.Notices().take())
        std::fprintf(stderr, "%s\n", qPrintable(notice.text));
}
BENCHMARK(BM_SaveAfterOnePolygonAdded)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
