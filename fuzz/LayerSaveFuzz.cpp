// Runs a sequence of edits on a layer of points and its table, as the
// input gives them, by the roads that write rows or shapes: an object
// deleted on the map, a row marked deleted or added as an SQL statement
// does, a new object committed, the layer's table noted (NoteTableRows), and
// the layer's save. Beside a model of what each row and object must hold:
// - a committed object takes the table's next row, or is refused when the
//   table has not one row per object (the files then stay as they were);
// - a save that goes through leaves as many rows as shapes, none marked
//   deleted, each row the one of its object (an object whose row was deleted
//   goes with it); a save that does not leaves the three files as they were.
//
// Input: one byte per operation (its value modulo 6 picks it, the rest
// picks the object or row).

#include "FuzzSupport.h"
#include "mapdata/MapDataCore.h"
#include "platform/UserAnswers.h"
#include "platform/db/DbfFile.h"
#include "platform/db/Table.h"

#include <map>
#include <vector>

namespace {

constexpr int kObjects = 5;
constexpr int kMaxOperations = 48;

struct Engine {
    TSelObjects selection;
    mapdata::MapView view = [] {
        mapdata::MapView v;
        v.Scale = mapdata::MapView::DenominatorToScale(500);
        return v;
    }();
};

// A refused write says so, unheard; the run goes on.
struct Silent : platform::UnattendedAnswers {
    int messageBox(const QString &, platform::MsgType, unsigned, const QString &) override { return platform::mrOk; }
};

const QString &folder()
{
    static const QString dir = fuzzsupport::scratchPath("layer_save");
    return dir;
}

QString pathOf(const char *name) { return folder() + u'/' + QLatin1String(name); }

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::map<QString, QByteArray> layerFiles()
{
    std::map<QString, QByteArray> out;
    for (const char *name : {"plots.shp", "plots.shx", "plots.dbf"})
        out[QLatin1String(name)] = bytesOf(pathOf(name));
    return out;
}

void openLayer(MapDataCore &core)
{
    core.SetWorkDir(folder());
    TMapLayer l;
    l.FileName = QStringLiteral("plots.shp");
    l.MapType = mtShapeLayer;
    l.Visible = l.Snap = l.Edited = true;
    core.Project().Layers.push_back(l);
    core.RecalcLayer(0);
}

bool commit(MapDataCore &core, Engine &engine, const QString &name, double x)
{
    core.NewObject().clearFigure();
    TNewPoint q;
    q.Point.X = x;
    q.Point.Y = 2000;
    core.NewObject().Points.push_back(q);
    core.NewObject().Values = {{QStringLiteral("NAME"), name}};
    const bool ok = core.CommitNewObject(engine.view, engine.selection, 0, true, true);
    core.NewObject().clearFigure();
    return ok;
}

// The layer's files with kObjects points named "o0" ..., made by the
// program's own writers once.
std::map<QString, QByteArray> makeLayer(Engine &engine)
{
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    shp::FileHeader h;
    h.FileCode = shp::FileCode;
    h.Version = 1000;
    h.ShapeType = 1;
    const auto header = shp::encodeFileHeader(h, shp::FileHeaderSize);
    for (const char *name : {"plots.shp", "plots.shx"})
        fuzzsupport::writeFile(pathOf(name), QByteArray(header.data(), header.size()));
    platform::db::FieldDefs fields(2);
    fields[0] = {QStringLiteral("ID"), platform::db::FieldType::Integer, 10, 0, 'N'};
    fields[1] = {QStringLiteral("NAME"), platform::db::FieldType::String, 20, 0, 'C'};
    platform::db::DbfFile::create(pathOf("plots.dbf"), fields);
    MapDataCore core;
    openLayer(core);
    for (int k = 0; k < kObjects; ++k)
        if (!commit(core, engine, QStringLiteral("o%1").arg(k), 1000 + k))
            abort();
    return layerFiles();
}

// What the model knows of an object: its name, and whether it or its row
// was deleted since the last save.
struct Object {
    QString name;
    bool gone = false;
};

// The table's rows: each one's NAME, and whether it is marked deleted.
struct Row {
    QString name;
    bool deleted = false;
};

std::vector<Row> rowsOf(const QString &table)
{
    std::vector<Row> out;
    platform::db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(table);
    t.open();
    for (int r = 1; r <= t.recordCount(); ++r) {
        t.setRecNo(r);
        out.push_back({t.fieldByName(u"NAME").asString(), t.isDeletedAt(r)});
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::startApplication(argc, argv);
    static Silent silent;
    static platform::ScopedService<platform::UserAnswers> answers(silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Engine engine;
    static const std::map<QString, QByteArray> files = makeLayer(engine);
    fuzzsupport::emptyFolder(folder(), {QStringLiteral("plots.shp"), QStringLiteral("plots.shx"),
                                        QStringLiteral("plots.dbf")});
    for (const auto &[name, bytes] : files)
        fuzzsupport::writeFile(folder() + u'/' + name, bytes);

    engine.selection = TSelObjects{};
    MapDataCore core;
    openLayer(core);
    TMapLayer &L = core.Project().Layers[0];
    if (L.Objects.size() != kObjects)
        __builtin_trap();
    std::vector<Object> objects;
    for (int k = 0; k < kObjects; ++k)
        objects.push_back({QStringLiteral("o%1").arg(k)});
    int strayRows = 0, strayLive = 0, named = 0;
    const QString table = pathOf("plots.dbf");

    for (std::size_t i = 0; i < size && i < kMaxOperations; ++i) {
        const int op = data[i] % 6, pick = data[i] / 6;
        const int rows = static_cast<int>(objects.size()) + strayRows;
        switch (op) {
        case 0: { // Правка → Удалить
            if (objects.empty())
                break;
            const int k = pick % static_cast<int>(objects.size());
            TMapObject &obj = L.Objects[static_cast<size_t>(k)];
            if (obj.Deleted)
                break;
            obj.Deleted = true;
            L.ObjectsDeleted = true;
            core.JournalObject(0, k, obj.JrnOffset, obj.JrnLength, obj.JrnOffset, obj.JrnLength);
            objects[static_cast<size_t>(k)].gone = true;
            break;
        }
        case 1: { // a row marked deleted (SQL Delete, a grid)
            if (rows == 0)
                break;
            const int r = pick % rows + 1;
            platform::db::Table t;
            t.setDatabaseName(folder());
            t.setTableName(table);
            t.open();
            t.setRecNo(r);
            if (t.isDeletedAt(r))
                break;
            t.deleteRecord();
            if (r <= static_cast<int>(objects.size()))
                objects[static_cast<size_t>(r - 1)].gone = true;
            else
                --strayLive;
            break;
        }
        case 2: { // a row added (SQL Insert)
            platform::db::Table t;
            t.setDatabaseName(folder());
            t.setTableName(table);
            t.open();
            t.append();
            t.fieldByName(u"NAME").setAsString(QStringLiteral("stray"));
            t.post();
            ++strayRows, ++strayLive;
            break;
        }
        case 3: { // a new object committed
            const std::map<QString, QByteArray> before = layerFiles();
            const QString name = QStringLiteral("n%1").arg(++named);
            const bool added = commit(core, engine, name, 3000 + named);
            if (added != (strayRows == 0))
                __builtin_trap();
            if (added)
                objects.push_back({name});
            else if (layerFiles() != before)
                __builtin_trap();
            break;
        }
        case 4:
            core.NoteTableRows(0);
            break;
        default: { // the layer's save
            const std::map<QString, QByteArray> before = layerFiles();
            const bool changed = L.ObjectsAppended || L.ObjectsModified || L.ObjectsDeleted;
            if (!core.SaveLayer(0)) {
                if (layerFiles() != before)
                    __builtin_trap();
                // A table with rows no object has is never written over the shapes.
                if (changed && strayLive == 0 && strayRows == 0 &&
                    std::none_of(objects.begin(), objects.end(), [](const Object &o) { return o.gone; }) &&
                    !L.ObjectsDeleted)
                    __builtin_trap();
                break;
            }
            if (strayLive > 0)
                __builtin_trap(); // saved over rows no object has
            std::erase_if(objects, [](const Object &o) { return o.gone; });
            strayRows = strayLive = 0;
            const std::vector<Row> saved = rowsOf(table);
            const qint64 shapes = (bytesOf(pathOf("plots.shx")).size() - shp::FileHeaderSize) / 8;
            if (shapes != static_cast<qint64>(saved.size()) || saved.size() != objects.size() ||
                L.Objects.size() != objects.size())
                __builtin_trap();
            for (size_t k = 0; k < saved.size(); ++k)
                if (saved[k].deleted || saved[k].name != objects[k].name)
                    __builtin_trap();
            break;
        }
        }
    }
    return 0;
}
