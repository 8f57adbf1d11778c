// Saving and opening layers as Проект → Сохранить and Открыть do, on a layer
// of 1,000,000 polygons with its attribute table (ID, OWNER) and on a
// project of ten layers of 100,000: each kind of save after one change (a
// polygon added, one moved, one deleted, one attribute written; one cell of
// one of ten layers), the add and the attribute write with their saves, and opening the
// big layer. A project save is each changed layer's save, the project file
// and every layer's snapshots brought up to the saved files. The changes
// themselves are not timed unless the benchmark's name says so. The same
// source builds against another version of the program to compare the two
// in one run:
//   bench_layer_save --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The layers are written once into a temporary folder (about 300 MB and
// 10 x 30 MB, and their snapshots).

#include "PolygonLayer.h"

#include "mapdata/MapDataCore.h"
#include "mapdata/ProjectFile.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

using namespace benchlayer;

constexpr int bigLayer = 1000000;
constexpr int smallLayer = 100000;
constexpr int smallLayers = 10;

// The shapes by the record codecs, the table byte by byte (dBase III, no
// memo): ID N(10), OWNER C(60).
bool writeLayer(const QString &dir, const QString &name, int objects)
{
    QFile shpFile(dir + u'/' + name + QStringLiteral(".shp")), shxFile(dir + u'/' + name + QStringLiteral(".shx")),
        dbfFile(dir + u'/' + name + QStringLiteral(".dbf"));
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
    for (int i = 0; i < objects; ++i) {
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
    const auto shxHead = shp::encodeFileHeader(h, 100 + 8 * qint64(objects));
    shpFile.seek(0), shxFile.seek(0);
    shpFile.write(shpHead.data(), shpHead.size());
    shxFile.write(shxHead.data(), shxHead.size());

    // dBase: 32-byte header, two 32-byte field descriptors, 0x0D, records of 71 bytes.
    const int recordLength = 1 + 10 + 60;
    QByteArray head(32 + 2 * 32 + 1, '\0');
    head[0] = 0x03;
    head[1] = 126, head[2] = 1, head[3] = 1;
    qToLittleEndian<quint32>(objects, head.data() + 4);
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
    for (int i = 0; i < objects; ++i) {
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
    bool written = writeLayers();
    bool writeLayers()
    {
        bool all = writeLayer(dir.path(), QStringLiteral("parcels"), bigLayer);
        for (int k = 0; k < smallLayers; ++k)
            all = writeLayer(dir.path(), QStringLiteral("layer%1").arg(k), smallLayer) && all;
        return all;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// A project of the layers given, as the map window opens, saves and closes
// it.
class Project : public projectfile::ProjectHost {
public:
    explicit Project(const QStringList &layers)
    {
        core.SetWorkDir(fixture().dir.path());
        for (const QString &name : layers)
            opened = core.OpenLayer(name + QStringLiteral(".shp"), -1, true) && opened;
        view.Scale = mapdata::MapView::DenominatorToScale(500);
    }
    ~Project() override
    {
        // Closed as saved: the snapshots go, the files stay.
        for (int i = 0; i < static_cast<int>(core.Project().Layers.size()); ++i)
            core.RestoreLayerBackup(i, true);
        for (const auto &notice : core.Notices().take())
            std::fprintf(stderr, "%s\n", qPrintable(notice.text));
    }

    // Проект → Сохранить: the changed layers saved, the project file
    // written, then every layer's snapshots brought up to its saved files.
    bool save()
    {
        bool all = true;
        for (int i = 0; i < static_cast<int>(core.Project().Layers.size()); ++i) {
            const TMapLayer &L = core.Project().Layers[static_cast<size_t>(i)];
            if (L.ObjectsAppended || L.ObjectsModified || L.ObjectsDeleted)
                all = core.SaveLayer(i) && all;
        }
        projectfile::writeProject(core, fixture().dir.path() + QStringLiteral("/bench.tvp"), *this);
        core.KeepSavedState();
        return all;
    }
    // A triangle digitized into layer 0, as the map window commits it.
    bool addPolygon(int n)
    {
        core.NewObject().clearFigure();
        const double x = 6400000 + 30 * n, y = 5400000;
        for (auto [px, py] : {std::pair{x, y}, {x + 10, y}, {x + 10, y + 10}}) {
            TNewPoint p;
            p.Point.X = px;
            p.Point.Y = py;
            core.NewObject().Points.push_back(p);
        }
        const bool committed = core.CommitNewObject(view, selection, 0, true, false);
        core.NewObject().clearFigure();
        return committed;
    }
    // Сдвиг of object `index` of layer 0 by d metres: its new version goes
    // to the journal.
    bool movePolygon(int index, double d)
    {
        TMapLayer &L = core.Project().Layers[0];
        TMapObject &obj = L.Objects[static_cast<size_t>(index)];
        core.ReadObject(view, 0, index, *obj.Shape);
        for (TShpParts &part : obj.Shape->Parts)
            for (TShpPoint &p : part.Points)
                p.X += d, p.Y += d;
        obj.Shape->XMin += d, obj.Shape->XMax += d, obj.Shape->YMin += d, obj.Shape->YMax += d;
        L.ObjectsModified = true;
        obj.Modified = true;
        return core.JournalObject(0, index, obj.JrnOffset, obj.JrnLength, obj.JrnOffset, obj.JrnLength);
    }
    // Правка → Удалить of object `index` of layer 0: the deletion goes to
    // the journal.
    bool deletePolygon(int index)
    {
        TMapLayer &L = core.Project().Layers[0];
        TMapObject &obj = L.Objects[static_cast<size_t>(index)];
        obj.Shape.clearParts();
        L.ObjectsDeleted = true;
        obj.Deleted = true;
        return core.JournalObject(0, index, obj.JrnOffset, obj.JrnLength, obj.JrnOffset, obj.JrnLength);
    }
    // The owner of a row of a layer written, as the info panel writes it.
    void writeOwner(int layer, int row, int n)
    {
        platform::db::Table t;
        t.setDatabaseName(core.WorkDir());
        t.setTableName(core.Project().Layers[static_cast<size_t>(layer)].FileName.chopped(4) + QStringLiteral(".dbf"));
        t.open();
        t.setRecNo(row);
        t.edit();
        t.fieldByName(u"OWNER").setAsString(QStringLiteral("владелец %1").arg(n));
        t.post();
    }

    projectfile::ProjectView projectView() override { return {}; }
    std::vector<int> layerRows() override
    {
        std::vector<int> rows;
        for (int i = 0; i < static_cast<int>(core.Project().Layers.size()); ++i)
            rows.push_back(i);
        return rows;
    }
    std::optional<int> activeRow() override { return 0; }
    void applyProjectView(const projectfile::ProjectView &) override {}
    void openLayer(const QString &, int) override {}

    MapDataCore core;
    mapdata::MapView view;
    TSelObjects selection;
    bool opened = true;
};

bool ready(benchmark::State &state, const Project &p)
{
    if (!fixture().written) {
        state.SkipWithError("the layers could not be written");
        return false;
    }
    if (!p.opened) {
        state.SkipWithError("a layer did not open");
        return false;
    }
    return true;
}

QStringList parcels() { return {QStringLiteral("parcels")}; }

QStringList tenLayers()
{
    QStringList names;
    for (int k = 0; k < smallLayers; ++k)
        names << QStringLiteral("layer%1").arg(k);
    return names;
}

void BM_SaveAfterOnePolygonAdded(benchmark::State &state)
{
    Project p(parcels());
    if (!ready(state, p))
        return;
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool committed = p.addPolygon(++added);
        state.ResumeTiming();
        if (!committed || !p.save()) {
            state.SkipWithError("the polygon was not added or the layer not saved");
            break;
        }
    }
}
BENCHMARK(BM_SaveAfterOnePolygonAdded)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AddOnePolygonAndSave(benchmark::State &state)
{
    Project p(parcels());
    if (!ready(state, p))
        return;
    int added = 100;
    for (auto _ : state)
        if (!p.addPolygon(++added) || !p.save()) {
            state.SkipWithError("the polygon was not added or the layer not saved");
            break;
        }
}
BENCHMARK(BM_AddOnePolygonAndSave)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveAfterOnePolygonMoved(benchmark::State &state)
{
    Project p(parcels());
    if (!ready(state, p))
        return;
    int moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool journalled = p.movePolygon(500000 + moved++, 3);
        state.ResumeTiming();
        if (!journalled || !p.save()) {
            state.SkipWithError("the polygon was not moved or the layer not saved");
            break;
        }
    }
}
BENCHMARK(BM_SaveAfterOnePolygonMoved)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveAfterOnePolygonDeleted(benchmark::State &state)
{
    Project p(parcels());
    if (!ready(state, p))
        return;
    int deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool journalled = p.deletePolygon(500000 + deleted++);
        state.ResumeTiming();
        if (!journalled || !p.save()) {
            state.SkipWithError("the polygon was not deleted or the layer not saved");
            break;
        }
    }
}
BENCHMARK(BM_SaveAfterOnePolygonDeleted)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveAfterOneAttributeWritten(benchmark::State &state)
{
    Project p(parcels());
    if (!ready(state, p))
        return;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.writeOwner(0, 1000 + n, n);
        ++n;
        state.ResumeTiming();
        p.save();
    }
}
BENCHMARK(BM_SaveAfterOneAttributeWritten)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WriteOneAttributeAndSave(benchmark::State &state)
{
    Project p(parcels());
    if (!ready(state, p))
        return;
    int n = 100;
    for (auto _ : state) {
        p.writeOwner(0, 1000 + n, n);
        ++n;
        p.save();
    }
}
BENCHMARK(BM_WriteOneAttributeAndSave)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveOfTenLayersAfterOneCell(benchmark::State &state)
{
    Project p(tenLayers());
    if (!ready(state, p))
        return;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.writeOwner(n % smallLayers, 1000 + n, n);
        ++n;
        state.ResumeTiming();
        p.save();
    }
}
BENCHMARK(BM_SaveOfTenLayersAfterOneCell)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening the big layer as a project opens it (its snapshots taken); closed
// untimed.
void BM_OpenTheLayer(benchmark::State &state)
{
    for (auto _ : state) {
        auto p = std::make_unique<Project>(parcels());
        if (!ready(state, *p))
            return;
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTheLayer)->Unit(benchmark::kMillisecond)->Iterations(5);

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
