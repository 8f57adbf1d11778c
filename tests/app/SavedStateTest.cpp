// What a save wrote stays saved, whatever kind of edit made it: closing the
// project with "Нет" to its save question returns every file to the state
// the last save left, and "Сохранить как" leaves the original's files as
// last saved while the copy holds the project as it stands. Each kind of
// edit is made twice, a save between: the files are read back by GDAL's
// ogrinfo and compared byte for byte.

#include "MapWindowFixture.h"
#include "TestPaths.h"

#include "EditFixtures.h"
#include "dialogs/EdInfo.h"
#include "dialogs/FEditTable.h"
#include "dialogs/FFind.h"
#include "dialogs/TableStructure.h"
#include "mapdata/BinaryFile.h"
#include "mapdata/ProjectFile.h"
#include "mapdata/Rings.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/gdi/Clipboard.h"
#include "platform/TextCodec.h"
#include "support/GdalTools.h"

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <tuple>

using namespace maptest;

namespace {

// The files of a project folder by relative name, without what no save
// writes: the snapshot copies ("roads.Shp.001"), the edit journal and the
// project file's backup.
std::map<QString, QByteArray> projectFiles(const QString &top)
{
    static const QRegularExpression skipped(QStringLiteral("(\\.[A-Za-z]+\\.\\d{3,}|updates\\.mh[px]|\\.bak)$"));
    std::map<QString, QByteArray> out;
    QDirIterator it(top, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!skipped.match(file).hasMatch())
            out[QDir(top).relativeFilePath(file)] = testsupport::readFile(file);
    }
    return out;
}

// What ogrinfo reads of a layer (its texts in Windows-1251).
QString ogrinfoCp1251(const QString &shp)
{
    return testsupport::runTool(QStringLiteral("ogrinfo"),
                                {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-oo"),
                                 QStringLiteral("ENCODING=CP1251"), shp},
                                QFileInfo(shp).absolutePath())
        .out;
}

// The names of the files that differ between two states of a folder.
QStringList differing(const std::map<QString, QByteArray> &a, const std::map<QString, QByteArray> &b)
{
    QStringList out;
    for (const auto &[name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes)
            out << name;
    for (const auto &[name, bytes] : b)
        if (!a.count(name))
            out << name + QStringLiteral(" (new)");
    return out;
}

QByteArray shlBytes(int round)
{
    // A header and one record of the label of object 1 shifted by round m.
    QByteArray b(100 + 96, '\0');
    b[2] = char(0x27), b[3] = char(0x0A);
    b[27] = 50;
    b[28] = char(0xE8), b[29] = 3;
    b[100] = 1;
    b.replace(104, 5, "OWNER");
    b[189] = 1;
    b[148 + 7] = char(0x40 + round);   // a double of the round at 148
    return b;
}

// A parcel as the model knows it: its owner (unique, so that a row is known
// by it) and the lower left corner of its box.
struct ModelParcel {
    QString owner;
    double x = 0, y = 0;
    bool deleted = false; // deleted since the last save, on the map or by SQL
    // The lower left corners of the parcels a merge made it of (empty: one
    // part), in the merged object's order.
    std::vector<std::pair<double, double>> parts = {};
    bool operator<(const ModelParcel &o) const
    {
        return std::tie(owner, x, y) < std::tie(o.owner, o.x, o.y);
    }
};

// The parcels ogrinfo reads from the files, in the files' order: each shape
// with its own row's owner and its box's lower left corner (to the
// centimetre).
std::vector<ModelParcel> parcelsIn(const QString &info)
{
    std::vector<ModelParcel> out;
    static const QRegularExpression number(QStringLiteral("-?\\d+(\\.\\d+)?"));
    const QStringList blocks = info.split(QStringLiteral("OGRFeature("));
    for (qsizetype b = 1; b < blocks.size(); ++b) {
        ModelParcel p;
        p.x = p.y = 1e300;
        for (const QString &line : blocks[b].split(u'\n').mid(1)) {
            const QString t = line.trimmed();
            if (t.startsWith(QStringLiteral("OWNER (String) = ")))
                p.owner = t.mid(17);
            if (!t.startsWith(QStringLiteral("POLYGON")) && !t.startsWith(QStringLiteral("MULTIPOLYGON")))
                continue;
            const QStringList points = t.split(u',');
            for (const QString &point : points) {
                std::vector<double> xy;
                for (auto it = number.globalMatch(point); it.hasNext();)
                    xy.push_back(it.next().captured().toDouble());
                if (xy.size() >= 2)
                    p.x = std::min(p.x, xy[0]), p.y = std::min(p.y, xy[1]);
            }
        }
        p.x = std::round(p.x * 100) / 100, p.y = std::round(p.y * 100) / 100;
        out.push_back(p);
    }
    return out;
}

std::vector<ModelParcel> parcelsOnDisk(const QString &shp)
{
    return parcelsIn(ogrinfoCp1251(shp));
}

// The corners a parcel is made of: its own, or those of the parcels a merge
// made it of.
std::vector<std::pair<double, double>> partsOf(const ModelParcel &p)
{
    return p.parts.empty() ? std::vector<std::pair<double, double>>{{p.x, p.y}} : p.parts;
}

// An In4 exchange file of one triangular parcel of 10 m legs at (x, y) whose
// owner is given (the file's X is the northing); its one key names a field
// of the parcels' table, so that the import adds none.
QByteArray in4Parcel(const QString &owner, double x, double y)
{
    QStringList lines{QStringLiteral("BL,OWNER=\"%1\"").arg(owner), QStringLiteral("SR,")};
    int n = 0;
    for (auto [px, py] : {std::pair{x, y}, {x + 10, y}, {x + 10, y + 10}})
        lines << QStringLiteral("N=%1,X=%2,Y=%3").arg(++n).arg(py, 0, 'f', 2).arg(px, 0, 'f', 2);
    return platform::toCp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

std::vector<ModelParcel> liveParcels(const std::vector<ModelParcel> &model)
{
    std::vector<ModelParcel> out;
    for (const ModelParcel &p : model)
        if (!p.deleted)
            out.push_back(p);
    std::sort(out.begin(), out.end());
    return out;
}

QString parcelsText(const std::vector<ModelParcel> &parcels)
{
    QStringList lines;
    for (const ModelParcel &p : parcels)
        lines << QStringLiteral("%1 (%2, %3)").arg(p.owner).arg(p.x, 0, 'f', 2).arg(p.y, 0, 'f', 2);
    return lines.join(u'\n');
}

// The parcels' files as they stand at each check, copied aside with what
// they must hold, and read back by one run of ogrinfo over them all at the
// end (its start costs more than the reading).
class DiskChecks {
public:
    explicit DiskChecks(const QString &folder) : folder_(folder) { QDir().mkpath(folder); }
    void take(const QString &data, const std::vector<ModelParcel> &model, const QString &what)
    {
        takeLayer(data, QStringLiteral("parcels"), liveParcels(model), what);
    }
    // The layer `base` of the folder, which must hold `parcels` (sorted).
    void takeLayer(const QString &data, const QString &base, const std::vector<ModelParcel> &parcels,
                   const QString &what)
    {
        const QString name = QStringLiteral("c%1").arg(expected_.size(), 3, 10, QLatin1Char('0'));
        for (const char *ext : {".shp", ".shx", ".dbf"})
            EXPECT_TRUE(QFile::copy(QDir(data).filePath(base + QLatin1String(ext)),
                                    QDir(folder_).filePath(name + QLatin1String(ext))));
        expected_.push_back({what, parcelsText(parcels)});
    }
    void verify()
    {
        const QStringList layers = ogrinfoCp1251(folder_).split(QStringLiteral("\nLayer name: "));
        std::map<int, QString> found;
        for (qsizetype i = 1; i < layers.size(); ++i) {
            std::vector<ModelParcel> disk = parcelsIn(layers[i]);
            std::sort(disk.begin(), disk.end());
            found[layers[i].mid(1, 3).toInt()] = parcelsText(disk);
        }
        for (size_t i = 0; i < expected_.size(); ++i)
            EXPECT_EQ(found[static_cast<int>(i)], expected_[i].second) << "after " << expected_[i].first.toStdString();
        // Every ring of every state saved, as GEOS judges it.
        if (testsupport::haveShapely()) {
            QStringList files;
            for (size_t i = 0; i < expected_.size(); ++i)
                files << QDir(folder_).filePath(QStringLiteral("c%1.shp").arg(i, 3, 10, QLatin1Char('0')));
            const auto verdicts = testsupport::ringVerdicts(files);
            for (qsizetype i = 0; i < files.size(); ++i)
                for (const testsupport::RingVerdict &v : verdicts.at(files[i])) {
                    EXPECT_TRUE(v.closed && v.oriented && v.valid)
                        << "after " << expected_[static_cast<size_t>(i)].first.toStdString() << ": closed " << v.closed
                        << ", turned " << v.oriented << ", valid " << v.valid << " " << v.reason.toStdString();
                }
        }
        QDir(folder_).removeRecursively();
        expected_.clear();
    }

private:
    QString folder_;
    std::vector<std::pair<QString, QString>> expected_;
};


} // namespace

class SavedStateTest : public MapWindowTest {
protected:
    void SetUp() override
    {
        MapWindowTest::SetUp();
        project_ = testsupport::copyDemoProject(folder(QStringLiteral("demo")));
        top_ = QFileInfo(project_).absolutePath();
        data_ = projectfile::dataFolder(project_);
    }
    void open()
    {
        testsupport::ScriptedAnswers answers;
        openFile(answers, project_);
        w().nFileOpen->trigger();
        ASSERT_EQ(map().Store().ProjectFile(), project_);
        parcels_ = layerNamed(QStringLiteral("parcels.shp"));
        ASSERT_GE(parcels_, 0);
    }
    int layerNamed(const QString &fileName)
    {
        for (size_t i = 0; i < map().Store().Project().Layers.size(); ++i)
            if (map().Store().Project().Layers[i].FileName.compare(fileName, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    }
    void select(int l, int index)
    {
        map().ClearSelection();
        TSelObject e;
        e.Layer = l;
        e.Index = index;
        map().Selection().Entries.push_back(e);
    }
    void setOwner(const QString &table, int row, const QString &owner)
    {
        platform::db::Table t;
        t.setDatabaseName(map().Store().WorkDir());
        t.setTableName(table);
        t.open();
        ASSERT_TRUE(t.setRecNo(row));
        t.edit();
        t.fieldByName(u"OWNER").setAsString(owner);
        t.post();
    }
    void save()
    {
        testsupport::ScriptedAnswers answers;
        w().nFileSave->trigger();
        EXPECT_TRUE(answers.messages().empty()) << answers.messages().front().text.toStdString();
    }

    // Every parcel gets an owner of its own ("владелец 1" ...), written and
    // saved: the parcels as a model of the layer, in the layer's order.
    std::vector<ModelParcel> ownParcels();
    // The demo's parcels as the files hold them, in the layer's order.
    const std::vector<ModelParcel> &demoParcels();

    // A triangular parcel of 10 m legs at (x, y) committed to the parcels
    // as digitizing commits it; whether it was.
    bool addParcel(double x, double y)
    {
        map().Store().NewObject().clearFigure();
        for (auto [px, py] : {std::pair{x, y}, {x + 10, y}, {x + 10, y + 10}}) {
            TNewPoint pt;
            pt.Point.X = px;
            pt.Point.Y = py;
            map().Store().NewObject().Points.push_back(pt);
        }
        const bool added = map().CommitNewObject(parcels_, true, true);
        map().Store().NewObject().clearFigure();
        return added;
    }

    // The parcels current in the layer list and editable, the pick tool on:
    // as a user stands before an edit of the selected objects.
    void editParcels()
    {
        layer(parcels_).Edited = true;
        map().Store().Project().ActiveLayer = parcels_;
        w().RefreshLayerRow(parcels_);
        w().ShowActiveLayerRow(parcels_);
        w().PBPick->setChecked(true);
    }
    void selectAll(int l, std::initializer_list<int> indices)
    {
        map().ClearSelection();
        for (const int index : indices) {
            TSelObject e;
            e.Layer = l;
            e.Index = index;
            map().Selection().Entries.push_back(e);
        }
        map().RecalcSelectionExtent();
    }
    // The roads of the parcels' rows and shapes that go through the clipboard,
    // a menu or a dialog, each on the model too (a parcel's row is the
    // model's index + 1 until a save packs the deleted ones out).
    // Правка → Объединение of parcels a and b: one object with a's row, one
    // outline where they touch (the union), parts where they lie apart.
    void mergeParcels(std::vector<ModelParcel> &model, int a, int b)
    {
        editParcels();
        selectAll(parcels_, {a, b});
        w().aSplit->trigger();
        map().ClearSelection();
        ModelParcel merged{model[size_t(a)].owner, std::min(model[size_t(a)].x, model[size_t(b)].x),
                           std::min(model[size_t(a)].y, model[size_t(b)].y)};
        // The parts a split gives back: the polygons of the union, each by
        // the lower left corner of its outer ring.
        TShpObject shape;
        map().ReadObject(parcels_, static_cast<int>(model.size()), shape);
        const auto polygons = rings::polygonsOf(shape.Parts);
        if (polygons.size() > 1)
            for (const std::vector<TShpParts> &polygon : polygons) {
                double x = 1e300, y = 1e300;
                for (const TShpPoint &p : polygon.front().Points)
                    x = std::min(x, p.X), y = std::min(y, p.Y);
                merged.parts.emplace_back(std::round(x * 100) / 100, std::round(y * 100) / 100);
            }
        model[size_t(a)].deleted = model[size_t(b)].deleted = true;
        model.push_back(merged);
        ASSERT_EQ(layer(parcels_).Objects.size(), model.size());
    }
    // Правка → Разъединение of parcel i: each part an object with the
    // parcel's row; the rows after the first get owners of their own. A
    // parcel of one part is refused with a word and stays.
    void splitParcel(std::vector<ModelParcel> &model, int i, int &named)
    {
        editParcels();
        selectAll(parcels_, {i});
        if (partsOf(model[size_t(i)]).size() < 2) {
            testsupport::ScriptedAnswers answers;
            reply(answers, platform::mrOk);
            w().aUnSplit->trigger();
            EXPECT_TRUE(answers.exhausted());
            map().ClearSelection();
            ASSERT_EQ(layer(parcels_).Objects.size(), model.size());
            return;
        }
        w().aUnSplit->trigger();
        map().ClearSelection();
        const ModelParcel whole = model[size_t(i)];
        model[size_t(i)].deleted = true;
        for (const auto &[x, y] : partsOf(whole))
            model.push_back({whole.owner, x, y});
        ASSERT_EQ(layer(parcels_).Objects.size(), model.size());
        for (size_t k = model.size() - partsOf(whole).size() + 1; k < model.size(); ++k) {
            model[k].owner = QStringLiteral("часть %1").arg(++named);
            setOwner(QStringLiteral("parcels.dbf"), static_cast<int>(k) + 1, model[k].owner);
        }
    }
    // A building copied (Правка → Копировать) and pasted into the parcels
    // (Правка → Вставить): the values of the fields both tables have go
    // with it; its owner is written.
    void pasteBuilding(std::vector<ModelParcel> &model, int building, int &named)
    {
        static const std::vector<ModelParcel> corners =
            parcelsOnDisk(QDir(data_).filePath(QStringLiteral("buildings.shp")));
        editParcels();
        selectAll(layerNamed(QStringLiteral("buildings.shp")), {building});
        emit w().menuEdit->aboutToShow();
        w().N32->trigger();
        map().ClearSelection();
        emit w().menuEdit->aboutToShow();
        ASSERT_TRUE(w().N98->isEnabled());
        w().N98->trigger();
        map().ClearSelection();
        model.push_back({QStringLiteral("вставка %1").arg(++named), corners[size_t(building)].x,
                         corners[size_t(building)].y});
        ASSERT_EQ(layer(parcels_).Objects.size(), model.size());
        setOwner(QStringLiteral("parcels.dbf"), static_cast<int>(model.size()), model.back().owner);
    }
    // Дублировать of the pick tool's menu: the copy's owner is written.
    void duplicateParcel(std::vector<ModelParcel> &model, int i, int &named)
    {
        editParcels();
        selectAll(parcels_, {i});
        w().nObjectCopy->trigger();
        map().ClearSelection();
        ASSERT_EQ(layer(parcels_).Objects.size(), model.size() + 1);
        ModelParcel copy = model[size_t(i)];
        copy.owner = QStringLiteral("копия %1").arg(++named);
        model.push_back(copy);
        setOwner(QStringLiteral("parcels.dbf"), static_cast<int>(model.size()), model.back().owner);
    }
    // A corner of parcel i edited as the edit tool edits it: its first stored
    // corner moved (half a metre east, a quarter north), a vertex inserted
    // on its closing segment, or its first corner deleted when it has one
    // to spare (of a convex outline, which stays whole without it; another
    // gets the insert). The lower left corner of its box as the parcel now
    // has it.
    void editCorner(std::vector<ModelParcel> &model, int i, int kind)
    {
        editParcels();
        selectAll(parcels_, {i});
        TShpObject shape;
        map().ReadObject(parcels_, i, shape);
        ASSERT_FALSE(shape.Parts.empty());
        const std::vector<TShpPoint> &ring = shape.Parts.front().Points;
        ASSERT_GE(ring.size(), 4u);
        const TShpPoint first = ring.front(), last = ring[ring.size() - 2];
        bool convex = shape.Parts.size() == 1;
        for (size_t k = 0; convex && k + 2 < ring.size() + 1; ++k) {
            const TShpPoint &a = ring[k % (ring.size() - 1)], &b = ring[(k + 1) % (ring.size() - 1)],
                            &c = ring[(k + 2) % (ring.size() - 1)];
            convex = (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X) <= 0;
        }
        if (kind == 2 && !convex)
            kind = 1;
        const int journal = map().Store().JournalPos();
        if (kind == 0) {
            map().PickVerticesAt(first.X, first.Y);
            map().MoveVertex(TMapPoint{first.X + 0.5, first.Y + 0.25, 0}, Qt::NoModifier);
        } else if (kind == 1) {
            map().InsertVertex(parcels_, i, 0, (first.X + last.X) / 2, (first.Y + last.Y) / 2);
        } else {
            map().DeleteVertex(parcels_, i, 0);
            map().Store().Notices().take(); // a ring of three corners keeps them
        }
        EXPECT_LE(map().Store().JournalPos(), journal + 1);
        map().ClearSelection();
        map().ReadObject(parcels_, i, shape);
        double x = 1e300, y = 1e300;
        for (const TShpParts &part : shape.Parts)
            for (const TShpPoint &p : part.Points)
                x = std::min(x, p.X), y = std::min(y, p.Y);
        model[size_t(i)].x = std::round(x * 100) / 100;
        model[size_t(i)].y = std::round(y * 100) / 100;
    }
    // A string field added in the table structure editor of the current
    // layer (Слой → Таблица: "Создать"); the table is rebuilt with its rows.
    void addField(const QString &name)
    {
        editParcels();
        testsupport::ScriptedAnswers answers;
        dialog(answers, [](QDialog &d) {
            dynamic_cast<TEditTable &>(d).nAppendClick();
            return int(platform::mrOk);
        });
        dialog(answers, [name](QDialog &d) {
            auto &f = dynamic_cast<TNewField &>(d);
            f.edFieldName->setText(name);
            f.cbFieldType->setCurrentText(QStringLiteral("строка"));
            f.edFieldSize->setText(QStringLiteral("10"));
            f.cbFieldSize->setEditText(QString());
            f.edFieldNote->setText(QStringLiteral("заметка"));
            f.BitBtn1Click();
            return int(f.result());
        });
        w().aProData->trigger();
        EXPECT_TRUE(answers.exhausted());
        EXPECT_TRUE(answers.messages().empty()) << answers.messages().front().text.toStdString();
    }
    // A parcel imported from an In4 file (Слой → Импорт...) into the parcels.
    void importIn4(std::vector<ModelParcel> &model, int &named)
    {
        const double x = 1299000 + 30 * ++named, y = 5399100;
        const QString owner = QStringLiteral("импорт %1").arg(named);
        const QString file = QDir(folder(QStringLiteral("in4"))).filePath(QStringLiteral("%1.in4").arg(named));
        writeFile(file, in4Parcel(owner, x, y));
        editParcels();
        testsupport::ScriptedAnswers answers;
        openFile(answers, file);
        w().mImport->trigger();
        EXPECT_TRUE(answers.exhausted());
        EXPECT_TRUE(answers.messages().empty()) << answers.messages().front().text.toStdString();
        map().ClearSelection();
        model.push_back({owner, x, y});
        ASSERT_EQ(layer(parcels_).Objects.size(), model.size());
    }
    // Сохранить выбранные of parcels a and b into the new layer `base` of the
    // data folder, not opened; what the new layer must hold.
    std::vector<ModelParcel> saveSelection(const std::vector<ModelParcel> &model, int a, int b, const QString &base)
    {
        editParcels();
        selectAll(parcels_, {a, b});
        testsupport::ScriptedAnswers answers;
        openFile(answers, QDir(data_).filePath(base + QStringLiteral(".shp")));
        reply(answers, platform::mrNo);
        w().aSaveSelected->trigger();
        EXPECT_TRUE(answers.exhausted());
        map().ClearSelection();
        std::vector<ModelParcel> saved{model[size_t(a)], model[size_t(b)]};
        for (ModelParcel &p : saved)
            p.parts.clear();
        std::sort(saved.begin(), saved.end());
        return saved;
    }

    // A fresh copy of the demo project in place of the last case's.
    void freshProject()
    {
        QDir(top_).removeRecursively();
        project_ = testsupport::copyDemoProject(top_);
    }
    // Closes the project answering "Нет" to its save question; whether that
    // was the one question asked.
    bool closeWithoutSaving()
    {
        testsupport::ScriptedAnswers answers;
        reply(answers, platform::mrNo);
        w().QuerySaveProject(false, false, false);
        return answers.exhausted();
    }
    // A fresh demo project, its parcels as saved, kept aside as the state
    // every run of a case starts from (restartFromStart).
    std::vector<ModelParcel> keepStart()
    {
        freshProject();
        open();
        const std::vector<ModelParcel> saved = ownParcels();
        EXPECT_TRUE(closeWithoutSaving());
        w().ClearProject();
        EXPECT_TRUE(platform::copyFolder(top_, startCopy()));
        return saved;
    }
    void restartFromStart()
    {
        QDir(top_).removeRecursively();
        ASSERT_TRUE(platform::copyFolder(startCopy(), top_));
        open();
    }
    QString startCopy() { return dir_.file(QStringLiteral("start")); }

    QString project_, top_, data_;
    int parcels_ = -1;
    platform::MemoryClipboard clipboard_;
    platform::ScopedService<platform::TextClipboard> clipboardGuard_{clipboard_};
};

class SavedStateKinds;

// One kind of edit: made in round 1 (then saved) and round 2 (not saved);
// `holds` checks that the files of a project (its file and its data folder)
// hold the state of that round, as a second program reads them.
struct EditKind {
    const char *name;
    std::function<void(SavedStateKinds &, int round)> edit;
    std::function<void(const QString &project, const QString &data, int round)> holds;
};

class SavedStateKinds : public SavedStateTest {
protected:
    static std::vector<EditKind> kinds()
    {
        const auto owner = [](int round) { return QStringLiteral("Иванов Иван Иванович %1").arg(round); };
        const auto ownerHeld = [owner](const QString &, const QString &data, int round) {
            const QString info = ogrinfoCp1251(QDir(data).filePath(QStringLiteral("parcels.shp")));
            EXPECT_TRUE(info.contains(QStringLiteral("OWNER (String) = ") + owner(round))) << info.toStdString();
        };
        const auto count = [](const QString &data, const char *layerFile) {
            const QString info = ogrinfoCp1251(QDir(data).filePath(QLatin1String(layerFile)));
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Feature Count: (\\d+)")).match(info);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        return {
            {"attribute written as the info panel writes it",
             [owner](SavedStateKinds &k, int round) {
                 k.setOwner(QStringLiteral("parcels.dbf"), 1, owner(round));
             },
             ownerHeld},
            {"attribute by an SQL statement (a calculation into a field)",
             [owner](SavedStateKinds &k, int round) {
                 platform::db::Query q;
                 q.setDatabaseName(k.map().Store().WorkDir());
                 q.setSqlText(QStringLiteral("Update \"parcels.dbf\" Set OWNER = '") + owner(round) +
                              QStringLiteral("' Where ID = 1"));
                 q.execSql();
             },
             ownerHeld},
            {"table structure and field descriptions",
             [](SavedStateKinds &k, int round) {
                 const QDir d(k.data_);
                 const QString table = d.filePath(QStringLiteral("parcels.dbf"));
                 QStringList specs;
                 for (const dialogs::tables::TableField &f : dialogs::tables::readTableFieldsFromFile(table))
                     specs << dialogs::tables::fieldSpec(f.name, f.type, QString::number(f.size),
                                                         QString::number(f.decimals));
                 specs << dialogs::tables::fieldSpec(QStringLiteral("NOTE%1").arg(round), 'C', QStringLiteral("10"),
                                                     QString());
                 const QString fresh = d.filePath(QStringLiteral("parcels~.dbf"));
                 dialogs::tables::CreateDbfFile(fresh, specs, table);
                 dialogs::tables::CopyRecords(table, fresh);
                 bool backupNeeded = false;
                 EXPECT_TRUE(dialogs::tables::ReplaceTableFiles(fresh, table, d.filePath(QStringLiteral("parcels~~.dbf")),
                                                                backupNeeded)
                                 .isEmpty());
                 QFile::remove(fresh);
                 QFile::remove(d.filePath(QStringLiteral("parcels~~.dbf")));
                 writeFile(d.filePath(QStringLiteral("parcels.dfn")),
                           QStringLiteral("[Table]\r\nNOTE%1=описание %1\r\n").arg(round).toLocal8Bit());
             },
             [](const QString &, const QString &data, int round) {
                 const QString info = ogrinfoCp1251(QDir(data).filePath(QStringLiteral("parcels.shp")));
                 EXPECT_TRUE(info.contains(QStringLiteral("NOTE1: String (10.0)"))) << info.toStdString();
                 EXPECT_EQ(info.contains(QStringLiteral("NOTE2:")), round == 2) << info.toStdString();
                 EXPECT_TRUE(readFile(QDir(data).filePath(QStringLiteral("parcels.dfn")))
                                 .contains(QStringLiteral("NOTE%1=").arg(round).toLatin1()));
             }},
            {"label shifted (its .Shl written)",
             [](SavedStateKinds &k, int round) {
                 writeFile(QDir(k.data_).filePath(QStringLiteral("parcels.Shl")), shlBytes(round));
             },
             [](const QString &, const QString &data, int round) {
                 EXPECT_EQ(readFile(QDir(data).filePath(QStringLiteral("parcels.Shl"))), shlBytes(round));
             }},
            {"label shifted for the first time after the save",
             [owner](SavedStateKinds &k, int round) {
                 if (round == 1)
                     k.setOwner(QStringLiteral("parcels.dbf"), 1, owner(round));
                 else
                     writeFile(QDir(k.data_).filePath(QStringLiteral("parcels.Shl")), shlBytes(round));
             },
             [](const QString &, const QString &data, int round) {
                 EXPECT_EQ(QFile::exists(QDir(data).filePath(QStringLiteral("parcels.Shl"))), round == 2);
             }},
            {"legend",
             [](SavedStateKinds &k, int round) {
                 TLegend entry;
                 entry.Values = QStringLiteral("значение %1").arg(round);
                 entry.Number = 255 * round;
                 k.layer(k.parcels_).Legend.push_back(entry);
             },
             [](const QString &project, const QString &, int round) {
                 const QStringList lines = projectfile::decodeLines(readFile(project));
                 EXPECT_TRUE(lines.contains(QStringLiteral("      Values=значение 1")));
                 EXPECT_EQ(lines.contains(QStringLiteral("      Values=значение 2")), round == 2);
             }},
            {"layer style",
             [](SavedStateKinds &k, int round) {
                 k.layer(k.parcels_).PenColor = 1000 + round;
             },
             [](const QString &project, const QString &, int round) {
                 EXPECT_TRUE(projectfile::decodeLines(readFile(project))
                                 .contains(QStringLiteral("   PenColor=%1").arg(1000 + round)));
             }},
            {"a layer opened (Слой → Открыть), then its attribute",
             [owner](SavedStateKinds &k, int round) {
                 const QDir d(k.data_);
                 if (round == 1) {
                     for (const char *ext : {".shp", ".shx", ".dbf"})
                         QFile::copy(d.filePath(QStringLiteral("parcels") + QLatin1String(ext)),
                                     d.filePath(QStringLiteral("extra") + QLatin1String(ext)));
                     ASSERT_TRUE(k.w().OpenLayer(d.filePath(QStringLiteral("extra.shp")), -1, true));
                     k.w().RebuildLayerList(false);
                 }
                 k.setOwner(QStringLiteral("extra.dbf"), 2, owner(round));
             },
             [owner](const QString &project, const QString &data, int round) {
                 const QString info = ogrinfoCp1251(QDir(data).filePath(QStringLiteral("extra.shp")));
                 EXPECT_TRUE(info.contains(QStringLiteral("OWNER (String) = ") + owner(round))) << info.toStdString();
                 EXPECT_TRUE(projectfile::decodeLines(readFile(project)).join(u'\n').contains(QStringLiteral("extra.shp")));
             }},
            {"object added",
             [](SavedStateKinds &k, int round) {
                 EXPECT_TRUE(k.addParcel(1299700 + 20 * round, 5399700));
             },
             [count](const QString &, const QString &data, int round) {
                 EXPECT_EQ(count(data, "parcels.shp"), 41 + round);
             }},
            {"object moved (journalled)",
             [](SavedStateKinds &k, int round) {
                 k.select(k.parcels_, 0);
                 EXPECT_TRUE(k.map().TransformObjects(2, 2, 1, 10.0 * round, 10.0 * round, 1, 0, {}, {}));
                 k.map().ClearSelection();
             },
             [](const QString &, const QString &data, int round) {
                 const QString info = ogrinfoCp1251(QDir(data).filePath(QStringLiteral("parcels.shp")));
                 // Each round moves parcel 1 by 10 m more: 10 m after round 1, 30 m after round 2.
                 const QString first = QStringLiteral("POLYGON ((%1 ").arg(1299800 + (round == 1 ? 10 : 30));
                 EXPECT_TRUE(info.contains(first)) << info.left(2000).toStdString();
             }},
            {"object deleted",
             [](SavedStateKinds &k, int round) {
                 (void)round;
                 k.select(k.parcels_, 0);
                 k.map().DeleteSelection();
             },
             [count](const QString &, const QString &data, int round) {
                 EXPECT_EQ(count(data, "parcels.shp"), 41 - round);
             }},
        };
    }
};

TEST_F(SavedStateKinds, NoAfterASaveDropsOnlyWhatChangedSinceIt)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    for (const EditKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        freshProject();
        open();
        kind.edit(*this, 1);
        save();
        const std::map<QString, QByteArray> saved = projectFiles(top_);
        kind.holds(project_, data_, 1);
        kind.edit(*this, 2);
        EXPECT_TRUE(closeWithoutSaving());
        EXPECT_EQ(differing(saved, projectFiles(top_)), QStringList());
        kind.holds(project_, data_, 1);
        w().ClearProject();
    }
}

TEST_F(SavedStateKinds, SaveAsLeavesTheOriginalAsLastSaved)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    int n = 0;
    for (const EditKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        freshProject();
        open();
        kind.edit(*this, 1);
        save();
        const std::map<QString, QByteArray> saved = projectFiles(top_);
        kind.edit(*this, 2);
        const QString copy = dir_.file(QStringLiteral("copies/copy%1.tvp").arg(++n));
        folder(QStringLiteral("copies"));
        {
            testsupport::ScriptedAnswers answers;
            openFile(answers, copy);
            w().nFileSaveAs->trigger();
            EXPECT_TRUE(answers.exhausted());
            EXPECT_TRUE(answers.messages().empty()) << answers.messages().front().text.toStdString();
        }
        ASSERT_EQ(map().Store().ProjectFile(), copy);
        EXPECT_EQ(differing(saved, projectFiles(top_)), QStringList());
        kind.holds(project_, data_, 1);
        kind.holds(copy, projectfile::dataFolder(copy), 2);
        closeWithoutSaving();
        w().ClearProject();
    }
}

// The layers Сохранить как cannot simply copy: one given by a full path
// elsewhere (the copy names the same files) and one whose place in the
// copy's folder is taken. Each is asked before anything is written; the
// original project's own files stay as last saved whatever the answer.
TEST_F(SavedStateTest, SaveAsAsksAboutTheLayersItCannotCopy)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    const QString owner1 = QStringLiteral("Петренко Петро 1"), owner2 = QStringLiteral("Петренко Петро 2");
    struct Case {
        const char *name;
        bool shared;              // the layer lies outside the project; else the copy's folder holds one
        int answer;               // to the one question asked
        bool copied;              // the copy project is written
        bool editInLayer;         // the layer the copy names holds the unsaved edit
    } const cases[] = {
        {"shared layer, Да", true, platform::mrYes, true, true},
        {"shared layer, Нет", true, platform::mrNo, false, false},
        {"place taken, Да", false, platform::mrYes, true, true},
        {"place taken, Нет: the copy keeps the layer found there", false, platform::mrNo, true, false},
        {"place taken, Отмена", false, platform::mrCancel, false, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshProject();
        const QString outside = folder(QStringLiteral("outside%1").arg(++n));
        const QString copy = dir_.file(QStringLiteral("copies%1/copy.tvp").arg(n));
        folder(QStringLiteral("copies%1").arg(n));
        const QString copyData = projectfile::dataFolder(copy);
        // The layer: parcels copied outside the project, or parcels itself
        // with a stranger's parcels already in the copy's folder.
        QString layerShp;
        if (c.shared) {
            for (const char *ext : {".shp", ".shx", ".dbf"})
                QFile::copy(QDir(data_).filePath(QStringLiteral("parcels") + QLatin1String(ext)),
                            QDir(outside).filePath(QStringLiteral("far") + QLatin1String(ext)));
            layerShp = QDir(outside).filePath(QStringLiteral("far.shp"));
        } else {
            QDir().mkpath(copyData);
            for (const char *ext : {".shp", ".shx", ".dbf"})
                QFile::copy(QDir(data_).filePath(QStringLiteral("parcels") + QLatin1String(ext)),
                            QDir(copyData).filePath(QStringLiteral("parcels") + QLatin1String(ext)));
        }
        open();
        if (c.shared) {
            ASSERT_TRUE(w().OpenLayer(layerShp, -1, true));
            w().RebuildLayerList(false);
        }
        const QString table = c.shared ? layerShp : QStringLiteral("parcels.dbf");
        setOwner(platform::changeFileExt(table, u".dbf"), 1, owner1);
        save();
        const std::map<QString, QByteArray> saved = projectFiles(top_);
        const std::map<QString, QByteArray> outsideSaved = projectFiles(outside);
        const std::map<QString, QByteArray> strangerSaved = projectFiles(copyData);
        setOwner(platform::changeFileExt(table, u".dbf"), 1, owner2);
        {
            testsupport::ScriptedAnswers answers;
            openFile(answers, copy);
            reply(answers, c.answer);
            if (c.copied && !c.editInLayer)
                reply(answers, platform::mrOk); // what the copy lacks is said
            w().nFileSaveAs->trigger();
            EXPECT_TRUE(answers.exhausted());
            ASSERT_FALSE(answers.messages().empty());
            EXPECT_TRUE(answers.messages().front().text.contains(c.shared ? QStringLiteral("полным путём")
                                                                          : QStringLiteral("уже существует")))
                << answers.messages().front().text.toStdString();
            if (c.copied && !c.editInLayer)
                EXPECT_TRUE(answers.messages().back().text.contains(QStringLiteral("в копию не вошли")))
                    << answers.messages().back().text.toStdString();
        }
        // The original project's own files are as last saved once the copy
        // is written; when it is not, the project stays open with its
        // unsaved edit (in its table, as attribute edits are) until "Нет".
        if (c.copied)
            EXPECT_EQ(differing(saved, projectFiles(top_)), QStringList());
        EXPECT_EQ(QFile::exists(copy), c.copied);
        const QString copyShp = c.shared ? layerShp : QDir(copyData).filePath(QStringLiteral("parcels.shp"));
        if (c.copied) {
            ASSERT_EQ(map().Store().ProjectFile(), copy);
            const QString info = ogrinfoCp1251(copyShp);
            EXPECT_EQ(info.contains(QStringLiteral("OWNER (String) = ") + owner2), c.editInLayer) << info.toStdString();
            if (!c.shared && !c.editInLayer)
                EXPECT_EQ(readFile(platform::changeFileExt(copyShp, u".dbf")),
                          strangerSaved.at(QStringLiteral("parcels.dbf")));
        } else {
            EXPECT_EQ(map().Store().ProjectFile(), project_);
            EXPECT_EQ(differing(strangerSaved, projectFiles(copyData)), QStringList());
        }
        closeWithoutSaving();
        if (!c.copied) {
            // "Нет" at closing puts the layer back as last saved.
            EXPECT_EQ(differing(saved, projectFiles(top_)), QStringList());
            EXPECT_EQ(differing(outsideSaved, projectFiles(outside)), QStringList());
        }
        w().ClearProject();
    }
}

// Сохранить как onto a name whose data folder is the project's own: the
// project's own name (a save under its name) or another name before the
// same first dot ("demo.v2.tvp" keeps its layers in "demo"). The copy names
// the very files the project reads, so they take the unsaved edit; putting
// them back to the last save would lose it from both.
TEST_F(SavedStateTest, SaveAsOntoTheProjectsOwnFolderKeepsTheEdits)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    const QString owner1 = QStringLiteral("Петренко Петро 1"), owner2 = QStringLiteral("Петренко Петро 2");
    struct Case {
        const char *name;
        const char *fileName;  // the name given in the save dialog
        int sharedAnswer;      // to the question about shared layers (-1: none asked)
        bool written;          // the project is saved under that name
    } const cases[] = {
        {"the project's own name", "demo.tvp", -1, true},
        // A project an older version saved as "demo.v2" beside "demo" (it
        // named the data folder at the first dot): written over, it keeps
        // that folder. (One not saved yet gets a folder of its own.)
        {"another name of the same data folder, Да", "demo.v2.tvp", platform::mrYes, true},
        {"another name of the same data folder, Нет", "demo.v2.tvp", platform::mrNo, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshProject();
        const QString target = QDir(top_).filePath(QLatin1String(c.fileName));
        if (target != project_)
            ASSERT_TRUE(QFile::copy(project_, target));
        open();
        setOwner(QStringLiteral("parcels.dbf"), 1, owner1);
        save();
        const std::map<QString, QByteArray> saved = projectFiles(top_);
        setOwner(QStringLiteral("parcels.dbf"), 1, owner2);
        {
            testsupport::ScriptedAnswers answers;
            openFile(answers, target);
            if (QFile::exists(target))
                reply(answers, platform::mrYes); // the project file is written over
            if (c.sharedAnswer >= 0)
                reply(answers, c.sharedAnswer);
            w().nFileSaveAs->trigger();
            EXPECT_TRUE(answers.exhausted());
            if (c.sharedAnswer >= 0) {
                ASSERT_FALSE(answers.messages().empty());
                EXPECT_TRUE(answers.messages().back().text.contains(QStringLiteral("общими")))
                    << answers.messages().back().text.toStdString();
            }
        }
        const QString info = ogrinfoCp1251(QDir(data_).filePath(QStringLiteral("parcels.shp")));
        if (c.written) {
            EXPECT_EQ(map().Store().ProjectFile(), target);
            EXPECT_TRUE(info.contains(QStringLiteral("OWNER (String) = ") + owner2)) << info.toStdString();
            // Saved: "Нет" at closing leaves it so.
            closeWithoutSaving();
            EXPECT_TRUE(ogrinfoCp1251(QDir(data_).filePath(QStringLiteral("parcels.shp")))
                            .contains(QStringLiteral("OWNER (String) = ") + owner2));
        } else {
            // Nothing written; the edit stays unsaved until "Нет" drops it.
            EXPECT_EQ(map().Store().ProjectFile(), project_);
            closeWithoutSaving();
            EXPECT_EQ(differing(saved, projectFiles(top_)), QStringList());
        }
        w().ClearProject();
    }
}

// Слой → Закрыть слой on a layer with changes since its last save asks
// whether to save them: Да saves the layer before it closes, Нет puts its
// files back to the last save at once, Отмена leaves it open. Either way a
// later save of the project and "Нет" at its closing keep the answer (the
// changes were dropped without a word when the project closed, whatever the
// user had answered to it). A layer without changes is closed as before.
TEST_F(SavedStateTest, ClosingAChangedLayerAsksAboutItsChanges)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    const QString owner1 = QStringLiteral("Сидоренко 1"), owner2 = QStringLiteral("Сидоренко 2");
    struct Case {
        const char *name;
        bool changed;   // an attribute and an object edited since the save
        int answer;
        bool closed;
        const char *ownerAfter;   // in the files once the project is closed with "Нет"
        int objectsAfter;
    } const cases[] = {
        {"changed, Да", true, platform::mrYes, true, "2", 40},
        {"changed, Нет", true, platform::mrNo, true, "1", 41},
        {"changed, Отмена: open, so the save takes them", true, platform::mrCancel, false, "2", 40},
        {"unchanged, OK", false, platform::mrOk, true, "1", 41},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshProject();
        open();
        setOwner(QStringLiteral("parcels.dbf"), 1, owner1);
        save();
        if (c.changed) {
            setOwner(QStringLiteral("parcels.dbf"), 1, owner2);
            select(parcels_, 5);
            map().DeleteSelection();
        }
        w().ShowActiveLayerRow(parcels_);
        {
            testsupport::ScriptedAnswers answers;
            reply(answers, c.answer);
            w().aCloseLayer->trigger();
            EXPECT_TRUE(answers.exhausted());
            ASSERT_EQ(answers.messages().size(), 1u);
            const QString text = answers.messages()[0].text;
            EXPECT_EQ(text.contains(QStringLiteral("Сохранить изменения")), c.changed) << text.toStdString();
        }
        EXPECT_EQ(layer(parcels_).Closed, c.closed);
        // The project saved and closed with "Нет" to the last question.
        save();
        closeWithoutSaving();
        const QString info = ogrinfoCp1251(QDir(data_).filePath(QStringLiteral("parcels.shp")));
        EXPECT_TRUE(info.contains(QStringLiteral("OWNER (String) = Сидоренко ") + QLatin1String(c.ownerAfter)))
            << info.left(3000).toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: %1").arg(c.objectsAfter))) << info.left(600).toStdString();
        w().ClearProject();
    }
}

namespace {

// A field added in the table structure editor is in the table at once; the
// save question names what "Нет" does to it (it puts the table back as last
// saved, without the field), and after a save it no longer does.
TEST_F(SavedStateTest, TheSaveQuestionSaysThatNoUndoesAFieldAdded)
{
    freshProject();
    open();
    const QString table = QDir(data_).filePath(QStringLiteral("parcels.dbf"));
    const auto fields = [&] {
        platform::db::Table t;
        t.setDatabaseName(data_);
        t.setTableName(table);
        t.open();
        return t.fieldNames();
    };
    const QStringList before = fields();
    addField(QStringLiteral("NOTE1"));
    ASSERT_EQ(fields(), before + QStringList{QStringLiteral("NOTE1")});
    const QString name = layer(parcels_).Name.trimmed();
    {
        testsupport::ScriptedAnswers answers;
        reply(answers, platform::mrNo);
        w().QuerySaveProject(false, false, false);
        ASSERT_EQ(answers.messages().size(), 1u);
        const QString text = answers.messages()[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Сохранить проект ") + project_)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("изменённые в редакторе структуры после сохранения (") + name + u')'))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("«Нет» вернёт и их к последнему сохранению"))) << text.toStdString();
    }
    w().ClearProject();
    EXPECT_EQ(fields(), before);

    open();
    addField(QStringLiteral("NOTE2"));
    save();
    testsupport::ScriptedAnswers answers;
    reply(answers, platform::mrNo);
    w().QuerySaveProject(false, false, false);
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Сохранить проект ") + project_);
    w().ClearProject();
    EXPECT_EQ(fields(), before + QStringList{QStringLiteral("NOTE2")});
}

// The features of a layer as ogrinfo reads them: each feature's geometry
// with its attribute lines, so that a shape is checked against its own row.
std::map<QString, QString> featureRows(const QString &shp)
{
    std::map<QString, QString> out;
    const QStringList blocks = ogrinfoCp1251(shp).split(QStringLiteral("OGRFeature("));
    for (qsizetype b = 1; b < blocks.size(); ++b) {
        QStringList fields;
        QString geometry;
        for (const QString &line : blocks[b].split(u'\n').mid(1)) {
            const QString t = line.trimmed();
            if (t.startsWith(QStringLiteral("POLYGON")) || t.startsWith(QStringLiteral("MULTIPOLYGON")))
                geometry = t;
            else if (t.contains(QStringLiteral(" = ")) && !t.startsWith(QStringLiteral("ID ")) &&
                     !t.startsWith(QStringLiteral("DATEEDIT ")))
                fields << t;
        }
        out[geometry] = fields.join(u'\n');
    }
    return out;
}

} // namespace


const std::vector<ModelParcel> &SavedStateTest::demoParcels()
{
    // Every test copies the same demo: its parcels are read back once.
    static const std::vector<ModelParcel> demo = parcelsOnDisk(QDir(data_).filePath(QStringLiteral("parcels.shp")));
    return demo;
}

std::vector<ModelParcel> SavedStateTest::ownParcels()
{
    std::vector<ModelParcel> model = demoParcels();
    platform::db::Table t;
    t.setDatabaseName(map().Store().WorkDir());
    t.setTableName(QStringLiteral("parcels.dbf"));
    t.open();
    EXPECT_EQ(t.recordCount(), static_cast<int>(model.size()));
    for (size_t i = 0; i < model.size(); ++i) {
        model[i].owner = QStringLiteral("владелец %1").arg(i + 1);
        EXPECT_TRUE(t.setRecNo(static_cast<int>(i) + 1));
        t.edit();
        t.fieldByName(u"OWNER").setAsString(model[i].owner);
        t.post();
    }
    t.close();
    save();
    return model;
}

// An attribute edit after a search, a digitized parcel and a save is
// written: the search's query holds the table while the save appends to it
// or replaces its file, and the info panel's writes go into the file the
// layer now has. A write through the search's rows after a save that
// replaced the table is refused (its rows may name others now); after a save
// that only appended, they still name their own rows and are written.
TEST_F(SavedStateTest, AttributesAfterASearchADigitizedParcelAndASaveAreWritten)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    struct Case {
        const char *name;
        bool moved; // parcel 2 deleted too: the save rewrites the layer's files
    } const cases[] = {{"the save appends", false}, {"the save rewrites the files", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshProject();
        open();
        TFindTolvane *find = FindTolvane(w().MapHost());
        find->MapQuery->close();
        // The grid of a layer that may be edited writes through its rows.
        find->MapQuery->setReadOnly(false);
        find->MapQuery->setSelectOnly(false);
        find->MapQuery->setDatabaseName(map().Store().WorkDir());
        find->MapQuery->setSqlText(QStringLiteral("Select * From \"parcels.Dbf\" Where PURPOSE like '%садоводства%'"));
        find->MapQuery->open();
        ASSERT_GT(find->MapQuery->recordCount(), 0);
        const int searchedRow = find->MapQuery->fieldByName(u"ID").asInteger();

        ASSERT_TRUE(addParcel(1299700, 5399700));
        if (c.moved) {
            select(parcels_, 1);
            map().DeleteSelection();
            map().ClearSelection();
        }
        save();
        const int added = static_cast<int>(layer(parcels_).Objects.size());
        setOwner(QStringLiteral("parcels.dbf"), added, QStringLiteral("Садовое товарищество «Заря»"));
        setOwner(QStringLiteral("parcels.dbf"), 1, QStringLiteral("Иванов Иван Иванович 7"));
        find->MapQuery->edit();
        find->MapQuery->fieldByName(u"OWNER").setAsString(QStringLiteral("Через поиск"));
        if (c.moved) {
            EXPECT_THROW(find->MapQuery->post(), platform::db::DbError);
            find->MapQuery->cancel();
        } else {
            find->MapQuery->post();
        }
        save();
        EXPECT_TRUE(closeWithoutSaving());
        const std::vector<QString> owners = [&] {
            std::vector<QString> out;
            for (const ModelParcel &p : parcelsOnDisk(QDir(data_).filePath(QStringLiteral("parcels.shp"))))
                out.push_back(p.owner);
            return out;
        }();
        ASSERT_EQ(owners.size(), static_cast<size_t>(added));
        EXPECT_EQ(owners[static_cast<size_t>(added) - 1], QStringLiteral("Садовое товарищество «Заря»"));
        EXPECT_EQ(owners[0], QStringLiteral("Иванов Иван Иванович 7"));
        EXPECT_EQ(owners[static_cast<size_t>(searchedRow) - 1] == QStringLiteral("Через поиск"), !c.moved);
        w().ClearProject();
    }
}

// Every shape keeps its own row whatever road added or deleted rows and
// objects before the save: a row deleted by SQL goes with its object, and a
// table with rows no object has is neither extended by a new object nor
// written over the shapes.
// The demo's parcels edited at the corners the surveyor corrects: parcel 1's
// first stored corner moved 10 m south-west, the corner parcels 2 and 3
// share moved 7 m north-east with both picked, parcel 2's first corner (parcel
// 1's last) moved 4 m south with both picked, and parcel 4's first corner
// deleted. Saved, every ring is closed at the new corner, the neighbours
// still share it, and the areas (measured by the program and by GEOS) are
// the hand figures of the outlines.
TEST_F(SavedStateTest, TheDemoParcelsCornersAreEditedWhereTheyAreAndStayClosed)
{
    open();
    editParcels();
    using Ring = std::vector<QPointF>;
    // The hand figure: the shoelace about the first corner (coordinates of
    // millions of metres keep their centimetres).
    auto shoelace = [](const Ring &r) {
        double s = 0;
        for (size_t k = 0; k < r.size(); ++k) {
            const QPointF p = r[k] - r[0], q = r[(k + 1) % r.size()] - r[0];
            s += p.x() * q.y() - q.x() * p.y();
        }
        return std::fabs(s) / 2;
    };
    // The demo's corners (its file), clockwise from the first stored one.
    const QPointF a(1299800, 5399880), b(1299800, 5399924), c(1299830.6, 5399924.5), d(1299829.8, 5399880);
    const QPointF e(1299857.0, 5399927.4), f(1299861.9, 5399880), g(1299890, 5399922), h(1299891, 5399880);
    const QPointF i(1299920.0, 5399923.8), j(1299920, 5399880);
    const QPointF a2 = a + QPointF(-10, -10), e2 = e + QPointF(4.95, 4.95), d2 = d + QPointF(0, -4);
    auto moveCorner = [&](std::initializer_list<int> parcels, QPointF from, QPointF to) {
        selectAll(parcels_, parcels);
        map().PickVerticesAt(from.x(), from.y());
        const int journal = map().Store().JournalPos();
        ASSERT_TRUE(map().MoveVertex(TMapPoint{to.x(), to.y(), 0}, Qt::NoModifier));
        EXPECT_EQ(map().Store().JournalPos(), journal + static_cast<int>(parcels.size()));
        map().ClearSelection();
    };
    moveCorner({0}, a, a2);
    moveCorner({1, 2}, e, e2);
    moveCorner({0, 1}, d, d2);
    map().DeleteVertex(parcels_, 3, 0);
    const std::vector<Ring> expected = {{a2, b, c, d2}, {d2, c, e2, f}, {f, e2, g, h}, {g, i, j}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        TShpObject shape;
        map().ReadObject(parcels_, k, shape);
        ASSERT_EQ(shape.Parts.size(), 1u);
        Ring got;
        for (const TShpPoint &p : shape.Parts[0].Points)
            got.emplace_back(p.X, p.Y);
        Ring want = expected[static_cast<size_t>(k)];
        want.push_back(want.front());
        EXPECT_EQ(got, want);
        // As Статистика and Ведомость координат measure it.
        EXPECT_NEAR(map().Store().MeasureObject(shape).Area, shoelace(expected[static_cast<size_t>(k)]), 1e-6);
    }
    save();
    if (!testsupport::haveShapely())
        GTEST_SKIP() << "python3-gdal or python3-shapely is not installed";
    const std::vector<testsupport::RingVerdict> v =
        testsupport::ringVerdicts(QDir(data_).filePath(QStringLiteral("parcels.shp")));
    ASSERT_GE(v.size(), 4u);
    for (const testsupport::RingVerdict &verdict : v) {
        EXPECT_TRUE(verdict.closed);
        EXPECT_TRUE(verdict.oriented);
        EXPECT_TRUE(verdict.valid) << verdict.reason.toStdString();
    }
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(v[k].area, shoelace(expected[k]), 1e-6) << k;
}

// Объединение of two neighbouring parcels, one Отменить, Проект →
// Сохранить: the layer holds the two parcels with their rows, as the demo's
// file does (both were gone: the undo took back the new parcel alone).
TEST_F(SavedStateTest, AMergeUndoneAndSavedLeavesTheParcelsAsTheyWere)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    open();
    const std::vector<ModelParcel> before = demoParcels();
    editParcels();
    selectAll(parcels_, {2, 3});
    w().aSplit->trigger();
    ASSERT_EQ(layer(parcels_).Objects.size(), before.size() + 1);
    ASSERT_TRUE(layer(parcels_).Objects[2].Deleted);
    ASSERT_TRUE(w().tbUndo->isEnabled());
    w().tbUndo->click();
    EXPECT_FALSE(layer(parcels_).Objects[2].Deleted);
    EXPECT_FALSE(layer(parcels_).Objects[3].Deleted);
    EXPECT_TRUE(layer(parcels_).Objects.back().Deleted);
    save();
    std::vector<ModelParcel> after = parcelsOnDisk(QDir(data_).filePath(QStringLiteral("parcels.shp")));
    EXPECT_EQ(parcelsText(after), parcelsText(before));
}

TEST_F(SavedStateTest, EveryShapeKeepsItsOwnRow)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    const auto sql = [this](const QString &text) {
        platform::db::Query q;
        q.setDatabaseName(map().Store().WorkDir());
        q.setSqlText(text);
        q.execSql();
    };
    struct Case {
        const char *name;
        std::function<void()> edit;
        int features;             // after the save
        const char *said;         // a message of the edit or the save; empty: none
    };
    const Case cases[] = {
        {"a row deleted by SQL, then another parcel on the map",
         [&] {
             sql(QStringLiteral("Delete From \"parcels.dbf\" Where ID = 3"));
             select(parcels_, 39);
             map().DeleteSelection();
         },
         39, ""},
        {"a row deleted by SQL alone: its parcel goes with it",
         [&] { sql(QStringLiteral("Delete From \"parcels.dbf\" Where ID = 3")); }, 40, ""},
        {"a row inserted by SQL, then a parcel duplicated",
         [&] {
             sql(QStringLiteral("Insert Into \"parcels.dbf\" (ID, OWNER) Values (99, 'Чужой')"));
             select(parcels_, 0);
             testsupport::ScriptedAnswers answers;
             reply(answers, platform::mrOk);
             map().MoveSelection(0, 0);
             w().ShowMapMessages();
             ASSERT_FALSE(answers.messages().empty());
             EXPECT_TRUE(answers.messages().front().text.contains(QStringLiteral("строк - 42, объектов - 41")))
                 << answers.messages().front().text.toStdString();
             map().ClearSelection();
             // The object moved instead keeps the layer changed: its save
             // finds the stray row.
             select(parcels_, 1);
             EXPECT_TRUE(map().TransformObjects(2, 2, 1, 5.0, 5.0, 1, 0, {}, {}));
         },
         41, "не совпадает с его объектами: строк - 42, объектов - 41"},
        {"the stray row deleted again: it goes with the save",
         [&] {
             sql(QStringLiteral("Insert Into \"parcels.dbf\" (ID, OWNER) Values (99, 'Чужой')"));
             sql(QStringLiteral("Delete From \"parcels.dbf\" Where ID = 99"));
             select(parcels_, 1);
             EXPECT_TRUE(map().TransformObjects(2, 2, 1, 5.0, 5.0, 1, 0, {}, {}));
         },
         41, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshProject();
        const QString shp = QDir(data_).filePath(QStringLiteral("parcels.shp"));
        const std::map<QString, QString> before = featureRows(shp);
        ASSERT_EQ(before.size(), 41u);
        open();
        c.edit();
        {
            testsupport::ScriptedAnswers answers;
            if (*c.said)
                reply(answers, platform::mrOk);
            w().nFileSave->trigger();
            if (*c.said) {
                ASSERT_FALSE(answers.messages().empty());
                EXPECT_TRUE(answers.messages().front().text.contains(QString::fromUtf8(c.said)))
                    << answers.messages().front().text.toStdString();
            } else {
                EXPECT_TRUE(answers.messages().empty()) << answers.messages().front().text.toStdString();
            }
        }
        const std::map<QString, QString> after = featureRows(shp);
        EXPECT_EQ(after.size(), static_cast<size_t>(c.features));
        if (!*c.said)
            EXPECT_FALSE(ogrinfoCp1251(shp).contains(QStringLiteral("Чужой")));
        for (const auto &[geometry, fields] : after)
            if (before.count(geometry))
                EXPECT_EQ(fields, before.at(geometry)) << geometry.left(60).toStdString();
        closeWithoutSaving();
        w().ClearProject();
    }
}

// A save that cannot bring a table's snapshot up to the saved file says so,
// on every road that saves, and "Нет" then leaves the saved file as it is
// rather than put back the state before the save. A folder in the place of
// the copy's work name stands for a full disk.
TEST_F(SavedStateTest, ASnapshotThatCannotBeWrittenIsSaidAndNeverPutBack)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    struct Road {
        const char *name;
        std::function<void()> run;
    } const roads[] = {
        {"Проект → Сохранить", [this] { w().nFileSave->trigger(); }},
        {"the layer's Сохранить",
         [this] {
             w().ShowActiveLayerRow(parcels_);
             w().aSaveLayer->trigger();
         }},
        {"the layer's Сохранить with a parcel moved",
         [this] {
             select(parcels_, 2);
             EXPECT_TRUE(map().TransformObjects(2, 2, 1, 5.0, 5.0, 1, 0, {}, {}));
             map().ClearSelection();
             w().ShowActiveLayerRow(parcels_);
             w().aSaveLayer->trigger();
         }},
        {"Слой → Сохранить все", [this] { w().mLayerSaveAll->trigger(); }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        freshProject();
        open();
        const QString snapshot = platform::resolvePath(layer(parcels_).BackupDbf);
        ASSERT_TRUE(QDir().mkpath(snapshot + QStringLiteral(".part/x")));
        setOwner(QStringLiteral("parcels.dbf"), 1, QStringLiteral("Сохранённый владелец"));
        {
            testsupport::ScriptedAnswers answers;
            reply(answers, platform::mrOk);
            road.run();
            EXPECT_TRUE(answers.exhausted());
            ASSERT_FALSE(answers.messages().empty());
            EXPECT_TRUE(answers.messages().front().text.contains(QStringLiteral("Невозможно записать копию сохранённого файла")))
                << answers.messages().front().text.toStdString();
        }
        {
            testsupport::ScriptedAnswers answers;
            reply(answers, platform::mrNo);
            reply(answers, platform::mrOk);
            w().QuerySaveProject(false, false, false);
            ASSERT_GE(answers.messages().size(), 2u);
            EXPECT_TRUE(answers.messages().back().text.contains(QStringLiteral("не возвращён к последнему сохранению")))
                << answers.messages().back().text.toStdString();
        }
        const QString info = ogrinfoCp1251(QDir(data_).filePath(QStringLiteral("parcels.shp")));
        EXPECT_TRUE(info.contains(QStringLiteral("OWNER (String) = Сохранённый владелец")));
        QDir(snapshot + QStringLiteral(".part")).removeRecursively();
        w().ClearProject();
    }
}

// Сохранить как onto a disk that takes part of the copy: a layer file that
// cannot be copied, or a project file that cannot be written. The copy is
// not made, and that is said; the open project stays open with its unsaved
// edit, which "Да" then saves and "Нет" drops. A folder in the place of the
// file a copy is first written to stands for a full disk.
TEST_F(SavedStateTest, SaveAsOntoAFullDiskKeepsTheOpenProjectAndItsEdits)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    const QString saved = QStringLiteral("Сохранённый владелец"), unsaved = QStringLiteral("Несохранённый владелец");
    struct Case {
        const char *name;
        const char *blocked; // relative to the copy's project file ("" : its temporary file)
        int answer;          // at closing
    } const cases[] = {
        {"a table not copied, then Да", "copy/parcels.dbf.part/x", platform::mrYes},
        {"a table not copied, then Нет", "copy/parcels.dbf.part/x", platform::mrNo},
        {"the project file not written, then Да", "", platform::mrYes},
        {"the project file not written, then Нет", "", platform::mrNo},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshProject();
        const QString copies = folder(QStringLiteral("full%1").arg(++n));
        const QString copy = QDir(copies).filePath(QStringLiteral("copy.tvp"));
        const QString blocked =
            *c.blocked ? QDir(copies).filePath(QString::fromUtf8(c.blocked)) : projectfile::tempName(copy) + "/x";
        ASSERT_TRUE(QDir().mkpath(blocked));
        open();
        setOwner(QStringLiteral("parcels.dbf"), 1, saved);
        save();
        const std::map<QString, QByteArray> lastSaved = projectFiles(top_);
        setOwner(QStringLiteral("parcels.dbf"), 1, unsaved);
        {
            testsupport::ScriptedAnswers answers;
            openFile(answers, copy);
            reply(answers, platform::mrOk);
            w().nFileSaveAs->trigger();
            EXPECT_TRUE(answers.exhausted());
            ASSERT_FALSE(answers.messages().empty());
            EXPECT_TRUE(answers.messages().front().text.contains(*c.blocked ? QStringLiteral("Проект не сохранён")
                                                                             : QStringLiteral("Проект ") + copy +
                                                                                   QStringLiteral(" не сохранён")))
                << answers.messages().front().text.toStdString();
        }
        EXPECT_FALSE(QFile::exists(copy));
        // Nothing of the copy given up is left: no file, and no data folder
        // it made (the folders standing for the full disk were there before).
        QStringList left;
        for (QDirIterator it(copies, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            left << it.next();
        EXPECT_EQ(left, QStringList());
        EXPECT_EQ(QFileInfo::exists(QDir(copies).filePath(QStringLiteral("copy"))), *c.blocked != 0);
        ASSERT_EQ(map().Store().ProjectFile(), project_);
        const QString shp = QDir(data_).filePath(QStringLiteral("parcels.shp"));
        EXPECT_TRUE(ogrinfoCp1251(shp).contains(QStringLiteral("OWNER (String) = ") + unsaved));
        {
            testsupport::ScriptedAnswers answers;
            reply(answers, c.answer);
            w().QuerySaveProject(false, false, false);
            EXPECT_TRUE(answers.exhausted());
        }
        const QString info = ogrinfoCp1251(shp);
        EXPECT_TRUE(info.contains(QStringLiteral("OWNER (String) = ") + (c.answer == platform::mrYes ? unsaved : saved)))
            << info.toStdString();
        if (c.answer == platform::mrNo)
            EXPECT_EQ(differing(lastSaved, projectFiles(top_)), QStringList());
        w().ClearProject();
    }
}

// Every road that saves, onto a full disk: a parcel's owner written and
// another parcel moved since the last save, neither can be saved (or the
// owner alone: it is in the files, its save's copies and the project file
// cannot be written). The failure is said, and nothing is lost: once there
// is room, "Да" saves the edits, each shape with its own row. The layer files' writer fails its
// writes, and folders in the places of the files a snapshot, the project
// file and a copy are first written to stand for the rest of the disk.
TEST_F(SavedStateTest, AFullDiskOnEverySaveRoadIsSaidAndLosesNothing)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    const QString copy = dir_.file(QStringLiteral("full/copy.tvp"));
    DiskChecks checks(dir_.file(QStringLiteral("checks")));
    // Each road with its own answers (the file of Сохранить как, "Да"),
    // every message after them answered OK.
    struct Road {
        const char *name;
        std::function<void(testsupport::ScriptedAnswers &)> answer;
        std::function<void()> run;
        const char *said;
    } const roads[] = {
        {"Проект → Сохранить", [](testsupport::ScriptedAnswers &) {}, [this] { w().nFileSave->trigger(); },
         "Невозможно записать слой"},
        {"the layer's Сохранить (its tool button)", [](testsupport::ScriptedAnswers &) {},
         [this] {
             // The button is on for changes of objects; attributes alone are
             // saved by the same action from the layer's menu.
             w().ShowActiveLayerRow(parcels_);
             w().UpdateToolButtons();
             if (w().tbSaveLayer->isEnabled())
                 w().tbSaveLayer->click();
             else
                 w().aSaveLayer->trigger();
         },
         "Невозможно записать слой"},
        {"Сохранить как", [&](testsupport::ScriptedAnswers &answers) { openFile(answers, copy); },
         [this] { w().nFileSaveAs->trigger(); }, "Проект не сохранён"},
        {"Выход → Да", [](testsupport::ScriptedAnswers &answers) { reply(answers, platform::mrYes); },
         [this] { w().QuerySaveProject(false, false, false); }, "Невозможно записать слой"},
        {"Проект → Открыть… → Да",
         [this](testsupport::ScriptedAnswers &answers) {
             openFile(answers, project_);
             reply(answers, platform::mrYes);
         },
         [this] { w().nFileOpen->trigger(); }, "Невозможно записать слой"},
        {"Слой → Закрыть слой → Да", [](testsupport::ScriptedAnswers &answers) { reply(answers, platform::mrYes); },
         [this] {
             w().ShowActiveLayerRow(parcels_);
             w().aCloseLayer->trigger();
         },
         "Невозможно записать слой"},
    };
    for (const Road &road : roads)
    for (const bool moved : {true, false}) {
        SCOPED_TRACE(road.name);
        SCOPED_TRACE(moved ? "an owner written, a parcel moved" : "an owner written");
        freshProject();
        QDir(dir_.file(QStringLiteral("full"))).removeRecursively();
        open();
        std::vector<ModelParcel> model = demoParcels();
        model[0].owner = QStringLiteral("Несохранённый владелец");
        setOwner(QStringLiteral("parcels.dbf"), 1, model[0].owner);
        if (moved) {
            select(parcels_, 1);
            ASSERT_TRUE(map().TransformObjects(2, 2, 1, 3.0, 3.0, 1, 0, {}, {}));
            map().ClearSelection();
            model[1].x += 3, model[1].y += 3;
        }

        // The disk fills up.
        apptest::FullDisk disk;
        map().Store().setFileOps(&disk);
        QStringList blocked{projectfile::tempName(project_), projectfile::tempName(copy),
                            QDir(dir_.file(QStringLiteral("full"))).filePath(QStringLiteral("copy/parcels.dbf.part"))};
        for (const QString &snapshot : {layer(parcels_).BackupShp, layer(parcels_).BackupShx, layer(parcels_).BackupDbf})
            blocked << platform::resolvePath(snapshot) + QStringLiteral(".part");
        for (const QString &b : blocked)
            ASSERT_TRUE(QDir().mkpath(b + QStringLiteral("/x")));
        QStringList said;
        {
            testsupport::ScriptedAnswers answers;
            road.answer(answers);
            for (int i = 0; i < 4; ++i)
                reply(answers, platform::mrOk);
            road.run();
            for (const auto &m : answers.messages())
                said << m.text;
        }
        // An owner written alone is in the layer's files already: a save
        // onto a full disk cannot write the copy of the saved state, nor the
        // project file.
        const QString expected = moved || road.said == std::string_view("Проект не сохранён")
                                     ? QString::fromUtf8(road.said)
                                     : QStringLiteral("Невозможно");
        EXPECT_TRUE(said.join(u'\n').contains(expected)) << said.join(u'\n').toStdString();
        map().Store().setFileOps(nullptr);
        for (const QString &b : blocked)
            QDir(b).removeRecursively();

        // Room again: what was not saved is saved now.
        ASSERT_EQ(map().Store().ProjectFile(), project_);
        // A layer whose changes are in its files closes saved; any other
        // stays open with them.
        if (moved)
            ASSERT_FALSE(layer(parcels_).Closed);
        if (!layer(parcels_).Closed)
            EXPECT_TRUE(map().Store().LayerChangedSinceSave(parcels_));
        {
            testsupport::ScriptedAnswers answers;
            reply(answers, platform::mrYes);
            w().QuerySaveProject(false, false, false);
            EXPECT_TRUE(answers.exhausted());
            EXPECT_EQ(answers.messages().size(), 1u) << answers.messages().back().text.toStdString();
        }
        checks.take(data_, model, QStringLiteral("%1%2").arg(QString::fromUtf8(road.name), moved ? " (moved)" : ""));
        w().ClearProject();
    }
    checks.verify();
}

// A seeded random day of edits on the demo's parcels by the roads that write
// rows and shapes (the panel's write, SQL Update and Delete, the map's
// delete, digitizing, a move, Дублировать, Объединение, Разъединение, a
// building pasted, a field added in the table structure editor, In4 import,
// Сохранить выбранные), beside a model of what the layer must hold:
// after every save, "Нет" and reopening, each shape read back by ogrinfo
// carries its own row. TOLVANE_SEQUENCE_SEED runs one seed of one's choice.
TEST_F(SavedStateTest, RandomSequencesKeepEveryShapeWithItsRow)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    std::vector<std::uint32_t> seeds = {1};
    if (const QByteArray given = qgetenv("TOLVANE_SEQUENCE_SEED"); !given.isEmpty())
        seeds = {given.toUInt()};
    const QString shp = QDir(data_).filePath(QStringLiteral("parcels.shp"));
    const auto sql = [this](const QString &text) {
        platform::db::Query q;
        q.setDatabaseName(map().Store().WorkDir());
        q.setSqlText(text);
        q.execSql();
        // As "Выполнить запрос" tells the map window.
        w().MapHost().TablesWritten();
    };
    for (const std::uint32_t seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " (TOLVANE_SEQUENCE_SEED=" << seed << ")");
        std::mt19937 random(seed);
        const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
        freshProject();
        open();
        std::vector<ModelParcel> model = ownParcels();
        ASSERT_EQ(model.size(), layer(parcels_).Objects.size());
        std::vector<ModelParcel> saved = model;
        int named = 0;
        const auto live = [&] {
            std::vector<int> out;
            for (size_t i = 0; i < model.size(); ++i)
                if (!model[i].deleted)
                    out.push_back(static_cast<int>(i));
            return out;
        };
        DiskChecks checks(dir_.file(QStringLiteral("checks")));
        const auto check = [&](const char *after, int step) {
            checks.take(data_, model, QStringLiteral("%1 at step %2").arg(QString::fromUtf8(after)).arg(step));
            const std::vector<ModelParcel> expected = liveParcels(model);
            // The map has the parcels the files have (another program hides
            // a shape whose row is marked deleted; the map would show it).
            ASSERT_EQ(layer(parcels_).Objects.size(), expected.size()) << "after " << after << " at step " << step;
        };
        // Edits are most of a day; saves, "Нет" and reopening come between.
        constexpr int ops[] = {0,  0,  0,  0,  1,  1,  1,  2,  2,  3,  3,  3,  4,  4,  4,  4,  5,  5,  5,
                               5,  6,  6,  8,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 15, 15, 16,
                               17, 17, 17, 18, 18};
        constexpr int opCount = static_cast<int>(std::size(ops));
        int fields = 0;
        for (int step = 0; step < 300; ++step) {
            const std::vector<int> alive = live();
            const int op = ops[below(opCount)];
            if (alive.size() < 5 && (op < 4 || op == 11 || op == 16))
                continue;
            const int index = alive.empty() ? -1 : alive[static_cast<size_t>(below(static_cast<int>(alive.size())))];
            const QString owner = QStringLiteral("новый %1").arg(++named);
            switch (op) {
            case 0: // the panel's write
                setOwner(QStringLiteral("parcels.dbf"), index + 1, owner);
                model[static_cast<size_t>(index)].owner = owner;
                break;
            case 1: // SQL Update
                sql(QStringLiteral("Update \"parcels.dbf\" Set OWNER = '%1' Where OWNER = '%2'")
                        .arg(owner, model[static_cast<size_t>(index)].owner));
                model[static_cast<size_t>(index)].owner = owner;
                break;
            case 2: // SQL Delete
                sql(QStringLiteral("Delete From \"parcels.dbf\" Where OWNER = '%1'").arg(model[static_cast<size_t>(index)].owner));
                model[static_cast<size_t>(index)].deleted = true;
                break;
            case 3: // the map's delete
                select(parcels_, index);
                map().DeleteSelection();
                model[static_cast<size_t>(index)].deleted = true;
                break;
            case 4: { // a parcel digitized, its owner written
                const double x = 1299000 + 30 * named, y = 5399000;
                ASSERT_TRUE(addParcel(x, y)) << "step " << step;
                map().ClearSelection();
                model.push_back({owner, x, y});
                setOwner(QStringLiteral("parcels.dbf"), static_cast<int>(model.size()), owner);
                break;
            }
            case 5: { // a move by whole metres
                const double d = 1 + below(9);
                select(parcels_, index);
                ASSERT_TRUE(map().TransformObjects(2, 2, 1, d, d, 1, 0, {}, {})) << "step " << step;
                map().ClearSelection();
                model[static_cast<size_t>(index)].x += d;
                model[static_cast<size_t>(index)].y += d;
                for (auto &[x, y] : model[static_cast<size_t>(index)].parts)
                    x += d, y += d;
                break;
            }
            case 10: // Дублировать
                duplicateParcel(model, index, named);
                break;
            case 11: { // Объединение with another parcel
                int other = index;
                while (other == index)
                    other = alive[static_cast<size_t>(below(static_cast<int>(alive.size())))];
                mergeParcels(model, index, other);
                break;
            }
            case 12: { // Разъединение, of a merged parcel where there is one
                int whole = index;
                for (const int i : alive)
                    if (!model[static_cast<size_t>(i)].parts.empty())
                        whole = i;
                splitParcel(model, whole, named);
                break;
            }
            case 13: // a building pasted
                pasteBuilding(model, below(41), named);
                break;
            case 14: // a field added in the table structure editor
                addField(QStringLiteral("NOTE%1").arg(++fields));
                break;
            case 15: // In4 import
                importIn4(model, named);
                break;
            case 16: { // Сохранить выбранные: the new layer holds the two parcels with their rows
                int other = index;
                while (other == index)
                    other = alive[static_cast<size_t>(below(static_cast<int>(alive.size())))];
                const QString base = QStringLiteral("selected%1").arg(step);
                checks.takeLayer(data_, base, saveSelection(model, index, other, base),
                                 QStringLiteral("Сохранить выбранные at step %1").arg(step));
                break;
            }
            case 17: // a corner of a parcel moved, or a vertex inserted on its closing segment
                editCorner(model, index, below(2));
                break;
            case 18: // a parcel's first corner deleted
                editCorner(model, index, 2);
                break;
            case 6: // Проект → Сохранить
                save();
                for (size_t i = model.size(); i-- > 0;)
                    if (model[i].deleted)
                        model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
                saved = model;
                check("a save", step);
                break;
            case 8: // closed with "Нет", opened again
                EXPECT_TRUE(closeWithoutSaving());
                w().ClearProject();
                model = saved;
                open();
                check("Нет", step);
                break;
            default: // saved, closed and opened again
                save();
                for (size_t i = model.size(); i-- > 0;)
                    if (model[i].deleted)
                        model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
                saved = model;
                EXPECT_TRUE(closeWithoutSaving());
                w().ClearProject();
                open();
                check("reopening", step);
                break;
            }
            if (HasFatalFailure())
                return;
        }
        closeWithoutSaving();
        w().ClearProject();
        checks.verify();
    }
}

// A run that was killed leaves its unsaved changes in the layer's files and
// its snapshots, the last save, beside them. The next run says so and keeps
// both: "Нет" at closing puts the last save back, "Да" saves the changes.
// Killed while "Нет" was putting the files back, the layer is found half put
// back and is put back whole at once (its shapes, index and table of two
// states could be neither kept nor saved), and said so.
TEST_F(SavedStateTest, ChangesOfAKilledRunAreFoundAndCanBeDropped)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    const QString saved = QStringLiteral("Сохранённый владелец"), unsaved = QStringLiteral("Несохранённый владелец");
    struct Case {
        const char *name;
        bool halfPutBack; // killed after the shapes were put back, before the table
        int answer;       // at closing the next run
    } const cases[] = {
        {"killed with an attribute edit, then Нет", false, platform::mrNo},
        {"killed with an attribute edit, then Да", false, platform::mrYes},
        {"killed while Нет put the files back, then Нет", true, platform::mrNo},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshProject();
        open();
        setOwner(QStringLiteral("parcels.dbf"), 1, saved);
        save();
        const std::map<QString, QByteArray> lastSaved = projectFiles(top_);
        setOwner(QStringLiteral("parcels.dbf"), 1, unsaved);
        // A parcel added: the shapes, their index and the table all change.
        ASSERT_TRUE(addParcel(1299700, 5399700));
        if (c.halfPutBack)
            for (const QString &snapshot : {layer(parcels_).BackupShp, layer(parcels_).BackupShx})
                ASSERT_TRUE(mapdata::copyFileOverwrite(
                    platform::resolvePath(snapshot),
                    QDir(data_).filePath(QStringLiteral("parcels.") + QFileInfo(snapshot).completeSuffix().left(3).toLower())));
        // The kill: the program goes without a word, its files as they are.
        map().Store().ReleaseLayerFiles(parcels_);
        w().ClearProject();
        {
            testsupport::ScriptedAnswers answers;
            openFile(answers, project_);
            reply(answers, platform::mrOk);
            // The parcel added comes back as a command of the journal, which
            // Ctrl+Z can undo; a layer put back by "Нет" drops its commands.
            if (!c.halfPutBack)
                reply(answers, platform::mrOk);
            w().nFileOpen->trigger();
            EXPECT_TRUE(answers.exhausted());
            ASSERT_EQ(map().Store().ProjectFile(), project_);
            QStringList texts;
            for (const auto &m : answers.messages())
                texts << m.text;
            EXPECT_TRUE(texts.join(u'\n').contains(c.halfPutBack
                                                       ? QStringLiteral("возврат к последнему сохранению был прерван")
                                                       : QStringLiteral("не сохранённые при прошлом запуске")))
                << texts.join(u'\n').toStdString();
            EXPECT_EQ(texts.join(u'\n').contains(QStringLiteral("Восстановлены команды правки")), !c.halfPutBack)
                << texts.join(u'\n').toStdString();
        }
        parcels_ = layerNamed(QStringLiteral("parcels.shp"));
        EXPECT_EQ(map().Store().LayerChangedSinceSave(parcels_), !c.halfPutBack);
        EXPECT_FALSE(layer(parcels_).ReadOnly);
        {
            testsupport::ScriptedAnswers answers;
            reply(answers, c.answer);
            w().QuerySaveProject(false, false, false);
            EXPECT_TRUE(answers.exhausted());
        }
        const QString info = ogrinfoCp1251(QDir(data_).filePath(QStringLiteral("parcels.shp")));
        if (c.answer == platform::mrNo) {
            EXPECT_EQ(differing(lastSaved, projectFiles(top_)), QStringList());
        } else {
            EXPECT_TRUE(info.contains(QStringLiteral("OWNER (String) = ") + unsaved)) << info.toStdString();
            EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: 42")));
        }
        // No snapshot is left behind.
        EXPECT_TRUE(QDir(data_).entryList({QStringLiteral("parcels.*.0*")}, QDir::Files).isEmpty());
        w().ClearProject();
    }
}

// A run killed at any file step of Проект → Сохранить, or of "Нет" putting
// the last save back, leaves the layers in one of the user's states: the
// next run opens the parcels as saved before the edits or as edited (the
// edits in the files and the commands its journal takes up), every shape
// beside its own row, never a mix of the two; its "Да" keeps what it opened,
// its "Нет" the last save that went through. Two days of edits: several
// kinds (an owner written, a parcel digitized with its owner, one moved, one
// whose row SQL deleted: the save writes new files), a parcel moved and
// its row written (the save writes the moved record over itself), and one
// moved, a row written and a parcel near the end deleted (the save moves the
// records after it down over it). Every
// file step (each layer's file, snapshot, marker, patch) is a step of the
// file operations, stopped in turn as a kill stops it.
TEST_F(SavedStateTest, AKillAtEveryFileStepOfASaveOrOfNetLeavesTheLayersWhole)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    // Every parcel with an owner of its own, saved: the project each run
    // starts from.
    const std::vector<ModelParcel> lastSaved = keepStart();
    const auto restart = [&] { restartFromStart(); };
    const struct {
        const char *name;
        std::function<std::vector<ModelParcel>()> edit;
        bool shifted = false; // the save moves the records after a deleted one down
    } days[] = {
        {"an owner written, a parcel digitized, one moved, one whose row SQL deleted",
         [&] {
             std::vector<ModelParcel> model = lastSaved;
             setOwner(QStringLiteral("parcels.dbf"), 1, QStringLiteral("изменённый"));
             model[0].owner = QStringLiteral("изменённый");
             EXPECT_TRUE(addParcel(1299000, 5399000));
             map().ClearSelection();
             model.push_back({QStringLiteral("новый"), 1299000, 5399000});
             setOwner(QStringLiteral("parcels.dbf"), static_cast<int>(model.size()), QStringLiteral("новый"));
             select(parcels_, 2);
             EXPECT_TRUE(map().TransformObjects(2, 2, 1, 3.0, 3.0, 1, 0, {}, {}));
             map().ClearSelection();
             model[2].x += 3, model[2].y += 3;
             platform::db::Query q;
             q.setDatabaseName(map().Store().WorkDir());
             q.setSqlText(QStringLiteral("Delete From \"parcels.dbf\" Where OWNER = '%1'").arg(model[4].owner));
             q.execSql();
             w().MapHost().TablesWritten();
             model[4].deleted = true;
             return model;
         }},
        {"a parcel moved (Сдвиг) and its row written",
         [&] {
             std::vector<ModelParcel> model = lastSaved;
             select(parcels_, 52 % static_cast<int>(model.size()));
             EXPECT_TRUE(map().TransformObjects(2, 2, 1, 3.0, 3.0, 1, 0, {}, {}));
             map().ClearSelection();
             ModelParcel &moved = model[52 % model.size()];
             moved.x += 3, moved.y += 3;
             moved.owner = QStringLiteral("сдвинутый");
             setOwner(QStringLiteral("parcels.dbf"), static_cast<int>(52 % model.size()) + 1, moved.owner);
             return model;
         }},
        {"a parcel moved, another's row written and one near the end deleted (the records after it move down)",
         [&] {
             std::vector<ModelParcel> model = lastSaved;
             const int last = static_cast<int>(model.size()) - 1;
             select(parcels_, 20);
             EXPECT_TRUE(map().TransformObjects(2, 2, 1, 3.0, 3.0, 1, 0, {}, {}));
             map().ClearSelection();
             model[20].x += 3, model[20].y += 3;
             model[30].owner = QStringLiteral("переписанный");
             setOwner(QStringLiteral("parcels.dbf"), 31, model[30].owner);
             select(parcels_, last - 2);
             map().DeleteSelection();
             map().ClearSelection();
             model[size_t(last - 2)].deleted = true;
             return model;
         },
         true},
    };
    const QString shp = QDir(data_).filePath(QStringLiteral("parcels.shp"));
    // The parcels as text, sorted: each owner with its shape's corner.
    const auto onDisk = [&] {
        std::vector<ModelParcel> disk = parcelsOnDisk(shp);
        std::sort(disk.begin(), disk.end());
        return parcelsText(disk);
    };
    for (const auto &day : days)
        for (const bool net : {false, true}) {
            SCOPED_TRACE(testing::Message() << day.name << (net ? ", killed in Нет" : ", killed in Проект → Сохранить"));
            // The command, through the file operations given.
            const auto command = [&](mapdata::FileOps &ops) {
                editfix::MessageLog log;
                map().Store().setFileOps(&ops);
                if (net) {
                    // The log answers the save question with OK: not "Да".
                    w().QuerySaveProject(false, false, false);
                } else {
                    try {
                        w().SaveProject();
                    } catch (const std::exception &) {
                        // a write the stopped run left undone
                    }
                }
                map().Store().setFileOps(nullptr);
            };
            int total = 0;
            // edited: the parcels of the edits; saved: what the command's
            // run leaves (the edits saved, or the last save back).
            QString edited, saved;
            {
                restart();
                edited = parcelsText(liveParcels(day.edit()));
                editfix::FaultyOps ops;
                command(ops);
                total = ops.steps;
                if (day.shifted && !net)
                    EXPECT_TRUE(ops.log.contains(QStringLiteral("truncate in place parcels.shp")))
                        << ops.log.join(u',').toStdString();
                saved = onDisk();
                w().ClearProject();
            }
            const QString before = parcelsText(liveParcels(lastSaved));
            ASSERT_EQ(saved, net ? before : edited);
            ASSERT_GT(total, 3);
            for (int n = 1; n <= total; ++n)
                for (const int answer : {platform::mrYes, platform::mrNo}) {
                    SCOPED_TRACE(testing::Message() << "stopped at step " << n << ", then "
                                                    << (answer == platform::mrYes ? "Да" : "Нет"));
                    restart();
                    day.edit();
                    editfix::FaultyOps ops;
                    ops.stopAt = n;
                    command(ops);
                    const QString step = ops.log.value(n - 1);
                    // The kill: the program goes, its files as they are.
                    map().Store().ReleaseLayerFiles();
                    w().ClearProject();
                    {
                        editfix::MessageLog log;
                        openFile(log, project_);
                        w().nFileOpen->trigger();
                        ASSERT_EQ(map().Store().ProjectFile(), project_) << step.toStdString();
                    }
                    parcels_ = layerNamed(QStringLiteral("parcels.shp"));
                    EXPECT_FALSE(layer(parcels_).ReadOnly) << step.toStdString();
                    {
                        testsupport::ScriptedAnswers answers;
                        reply(answers, answer);
                        w().QuerySaveProject(false, false, false);
                        EXPECT_TRUE(answers.exhausted());
                        EXPECT_EQ(answers.messages().size(), 1u) << step.toStdString() << ": "
                                                                 << answers.messages().back().text.toStdString();
                    }
                    const QString closed = onDisk();
                    if (answer == platform::mrNo) {
                        EXPECT_TRUE(closed == before || closed == saved) << step.toStdString() << '\n'
                                                                         << closed.toStdString();
                    } else {
                        EXPECT_TRUE(closed == before || closed == edited) << step.toStdString() << '\n'
                                                                          << closed.toStdString();
                    }
                    w().ClearProject();
                    if (HasFatalFailure())
                        return;
                }
        }
}

// A run killed in mid-work, after each command of a day's work on several
// parcels (Объединение of two, Разъединение of the merged one, a move of
// two, Удалить of two): the next run takes every whole command up from the
// journal and says so, its Ctrl+Z undoes the last of them, its "Да" saves
// the parcels the commands left (each shape with its own row, as ogrinfo
// reads them) and its "Нет" puts back the last save. Killed at every file
// step inside Объединение (the deletions journalled, the merged parcel
// appended to the files, its journal entry, the end of the command), the next
// run has the merge whole or not at all: never the merged parcel beside
// its two parts.
TEST_F(SavedStateTest, AKillInMidWorkTakesUpWholeCommands)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    const std::vector<ModelParcel> lastSaved = keepStart();
    const auto restart = [&] { restartFromStart(); };
    const QString shp = QDir(data_).filePath(QStringLiteral("parcels.shp"));
    const auto onDisk = [&] {
        std::vector<ModelParcel> disk = parcelsOnDisk(shp);
        std::sort(disk.begin(), disk.end());
        return parcelsText(disk);
    };
    // The kill: the program goes, its files as they are; the next run opens
    // the project and says what it took up.
    const auto killAndReopen = [&] {
        map().Store().ReleaseLayerFiles();
        w().ClearProject();
        editfix::MessageLog log;
        openFile(log, project_);
        w().nFileOpen->trigger();
        EXPECT_EQ(map().Store().ProjectFile(), project_);
        parcels_ = layerNamed(QStringLiteral("parcels.shp"));
        return log.texts();
    };
    const auto closeAnswering = [&](int answer) {
        testsupport::ScriptedAnswers answers;
        reply(answers, answer);
        w().QuerySaveProject(false, false, false);
        EXPECT_TRUE(answers.exhausted());
        w().ClearProject();
    };
    int named = 0;
    const std::vector<std::function<void(std::vector<ModelParcel> &)>> commands = {
        // Two parcels apart: the merged one has two parts to split.
        [&](std::vector<ModelParcel> &model) { mergeParcels(model, 0, 10); },
        [&](std::vector<ModelParcel> &model) { splitParcel(model, static_cast<int>(model.size()) - 1, named); },
        [&](std::vector<ModelParcel> &model) {
            selectAll(parcels_, {2, 3});
            ASSERT_TRUE(map().TransformObjects(2, 2, 1, 3.0, 3.0, 1, 0, {}, {}));
            map().ClearSelection();
            for (const int i : {2, 3})
                model[size_t(i)].x += 3, model[size_t(i)].y += 3;
        },
        [&](std::vector<ModelParcel> &model) {
            selectAll(parcels_, {4, 5});
            map().DeleteSelection();
            model[4].deleted = model[5].deleted = true;
        },
    };
    std::vector<std::vector<ModelParcel>> after; // the model after each command
    {
        restart();
        std::vector<ModelParcel> model = lastSaved;
        for (const auto &command : commands) {
            command(model);
            after.push_back(model);
        }
        ASSERT_EQ(after[0].back().parts.size(), 2u);
        closeAnswering(platform::mrNo);
    }
    for (size_t k = 0; k < commands.size(); ++k)
        for (const int answer : {platform::mrYes, platform::mrNo, platform::mrRetry}) {
            SCOPED_TRACE(testing::Message() << "killed after command " << k + 1 << ", then "
                                            << (answer == platform::mrYes  ? "Да"
                                                : answer == platform::mrNo ? "Нет"
                                                                           : "Ctrl+Z and Да"));
            restart();
            named = 0;
            std::vector<ModelParcel> model = lastSaved;
            for (size_t j = 0; j <= k; ++j)
                commands[j](model);
            const QStringList told = killAndReopen();
            EXPECT_TRUE(told.join(u'\n').contains(QStringLiteral("Восстановлены команды правки")))
                << told.join(u'\n').toStdString();
            EXPECT_EQ(layer(parcels_).Objects.size(), model.size());
            std::vector<ModelParcel> expected = model;
            if (answer == platform::mrRetry) {
                w().tbUndo->click();
                expected = k == 0 ? lastSaved : after[k - 1];
            }
            closeAnswering(answer == platform::mrNo ? platform::mrNo : platform::mrYes);
            if (answer == platform::mrNo)
                expected = lastSaved;
            EXPECT_EQ(onDisk(), parcelsText(liveParcels(expected)));
            if (HasFatalFailure())
                return;
        }

    // Killed at each file step of the merge.
    int total = 0;
    {
        restart();
        editfix::FaultyOps ops;
        map().Store().setFileOps(&ops);
        editParcels();
        selectAll(parcels_, {0, 10});
        w().aSplit->trigger();
        map().Store().setFileOps(nullptr);
        total = ops.steps;
        closeAnswering(platform::mrNo);
    }
    ASSERT_GT(total, 3);
    const QString none = parcelsText(liveParcels(lastSaved)), whole = parcelsText(liveParcels(after[0]));
    for (int n = 1; n <= total; ++n) {
        SCOPED_TRACE(testing::Message() << "killed at step " << n << " of Объединение");
        restart();
        {
            editfix::MessageLog log;
            editfix::FaultyOps ops;
            ops.stopAt = n;
            map().Store().setFileOps(&ops);
            editParcels();
            selectAll(parcels_, {0, 10});
            w().aSplit->trigger();
            map().Store().setFileOps(nullptr);
        }
        killAndReopen();
        closeAnswering(platform::mrYes);
        const QString saved = onDisk();
        EXPECT_TRUE(saved == none || saved == whole) << saved.toStdString();
        if (HasFatalFailure())
            return;
    }
}

// The states a kill left under an older version, which took and put back
// its snapshots a file at a time and marked no set: its snapshots of the
// parcels from two saves (the shapes of the last, the index and table of the
// one before, a part file beside them), or the parcels' files half put back
// by "Нет" (shapes and index put back, the table still edited). The next
// run opens the layer whole and writable, says what it found, and its "Нет"
// and "Да" each leave the parcels whole: every shape with its row.
TEST_F(SavedStateTest, SetsOfTwoStatesAnOlderVersionLeftAreNeverAdopted)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    const auto parcelsFile = [this](const char *ext) {
        return QDir(data_).filePath(QStringLiteral("parcels") + QLatin1String(ext));
    };
    const auto dropMarker = [&] {
        for (const QString &name : QDir(data_).entryList({QStringLiteral("parcels.Set.*")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(QDir(data_).filePath(name)));
    };
    struct Case {
        const char *name;
        bool duringSave; // else during "Нет"
        int answer;
        const char *said;
        int parcels; // what the layer holds at the end
    } const cases[] = {
        {"snapshots of two saves, then Нет", true, platform::mrNo, "копия последнего сохранения", 40},
        {"snapshots of two saves, then Да", true, platform::mrYes, "копия последнего сохранения", 40},
        {"put back half by Нет, then Да", false, platform::mrYes, "был прерван", 41},
        {"put back half by Нет, then Нет", false, platform::mrNo, "был прерван", 41},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshProject();
        open();
        const QByteArray shx41 = readFile(parcelsFile(".shx")), dbf41 = readFile(parcelsFile(".dbf"));
        const QString shpSnapshot = platform::resolvePath(layer(parcels_).BackupShp);
        const QString shxSnapshot = platform::resolvePath(layer(parcels_).BackupShx);
        const QString dbfSnapshot = platform::resolvePath(layer(parcels_).BackupDbf);
        if (c.duringSave) {
            // A parcel deleted and saved; the older version then took a new
            // copy of the shapes and stopped within the index's copy.
            platform::db::Query q;
            q.setDatabaseName(map().Store().WorkDir());
            q.setSqlText(QStringLiteral("Delete From \"parcels.dbf\" Where ID = 3"));
            q.execSql();
            w().MapHost().TablesWritten();
            save();
            ASSERT_EQ(layer(parcels_).Objects.size(), 40u);
            ASSERT_TRUE(mapdata::copyFileOverwrite(parcelsFile(".shp"), shpSnapshot));
            writeFile(shxSnapshot, shx41);
            writeFile(dbfSnapshot, dbf41);
            writeFile(shxSnapshot + QStringLiteral(".part"), readFile(parcelsFile(".shx")));
        } else {
            // A parcel digitized, not saved; "Нет" put the shapes and index
            // back and stopped before the table.
            ASSERT_TRUE(addParcel(1299700, 5399700));
            ASSERT_TRUE(mapdata::copyFileOverwrite(shpSnapshot, parcelsFile(".shp")));
            ASSERT_TRUE(mapdata::copyFileOverwrite(shxSnapshot, parcelsFile(".shx")));
            writeFile(parcelsFile(".dbf~.part"), readFile(parcelsFile(".dbf")));
        }
        dropMarker();
        // The kill.
        map().Store().ReleaseLayerFiles(parcels_);
        w().ClearProject();
        {
            testsupport::ScriptedAnswers answers;
            openFile(answers, project_);
            reply(answers, platform::mrOk);
            w().nFileOpen->trigger();
            EXPECT_TRUE(answers.exhausted());
            QStringList texts;
            for (const auto &m : answers.messages())
                texts << m.text;
            EXPECT_TRUE(texts.join(u'\n').contains(QString::fromUtf8(c.said))) << texts.join(u'\n').toStdString();
        }
        parcels_ = layerNamed(QStringLiteral("parcels.shp"));
        EXPECT_FALSE(layer(parcels_).ReadOnly);
        EXPECT_EQ(layer(parcels_).Objects.size(), static_cast<size_t>(c.parcels));
        {
            testsupport::ScriptedAnswers answers;
            reply(answers, c.answer);
            w().QuerySaveProject(false, false, false);
            EXPECT_TRUE(answers.exhausted());
        }
        // Whole: as many shapes as index entries and rows, each with its own.
        const QString info = ogrinfoCp1251(parcelsFile(".shp"));
        EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: %1").arg(c.parcels))) << info.left(600).toStdString();
        EXPECT_EQ(QFileInfo(parcelsFile(".shx")).size(), 100 + 8 * c.parcels);
        EXPECT_EQ(parcelsIn(info).size(), static_cast<size_t>(c.parcels));
        EXPECT_FALSE(info.contains(QStringLiteral("ERROR"))) << info.toStdString();
        platform::db::Table t;
        t.setDatabaseName(data_);
        t.setTableName(QStringLiteral("parcels.dbf"));
        t.open();
        EXPECT_EQ(t.recordCount(), c.parcels);
        t.close();
        // Nothing of the kill stays beside the layer.
        EXPECT_TRUE(QDir(data_).entryList({QStringLiteral("parcels.*.0*"), QStringLiteral("parcels.*.part"),
                                           QStringLiteral("parcels.*~*")},
                                          QDir::Files)
                        .isEmpty());
        w().ClearProject();
    }
}

// Every road that writes a layer's rows or shapes (the panel, SQL Update and
// Delete, Правка → Удалить, digitizing, a move, Дублировать, Объединение,
// Разъединение, Копировать and Вставить from another layer, the table
// structure editor, In4 import, Сохранить выбранные), each followed by every
// road that saves or closes it: read back by ogrinfo, each shape carries its
// own row, the shapes are as many as the rows, and the map has the objects
// the files have. The pairs run in a row on one project.
TEST_F(SavedStateTest, EveryWritingRoadThenEverySaveRoadKeepsEachShapeWithItsRow)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    std::vector<ModelParcel> model;
    int named = 0, fields = 0;
    DiskChecks checks(dir_.file(QStringLiteral("checks")));
    const auto index = [&model](int k) {
        // The k-th parcel of the model not deleted.
        for (size_t i = 0; i < model.size(); ++i)
            if (!model[i].deleted && k-- == 0)
                return static_cast<int>(i);
        return -1;
    };
    const auto sql = [this](const QString &text) {
        platform::db::Query q;
        q.setDatabaseName(map().Store().WorkDir());
        q.setSqlText(text);
        q.execSql();
        w().MapHost().TablesWritten();
    };
    struct Road {
        const char *name;
        std::function<void()> run;
    };
    const Road writing[] = {
        {"the panel's write",
         [&] {
             const int i = index(1);
             model[size_t(i)].owner = QStringLiteral("панель %1").arg(++named);
             setOwner(QStringLiteral("parcels.dbf"), i + 1, model[size_t(i)].owner);
         }},
        {"SQL Update",
         [&] {
             const int i = index(2);
             const QString owner = QStringLiteral("запрос %1").arg(++named);
             sql(QStringLiteral("Update \"parcels.dbf\" Set OWNER = '%1' Where OWNER = '%2'").arg(owner, model[size_t(i)].owner));
             model[size_t(i)].owner = owner;
         }},
        {"SQL Delete",
         [&] {
             const int i = index(3);
             sql(QStringLiteral("Delete From \"parcels.dbf\" Where OWNER = '%1'").arg(model[size_t(i)].owner));
             model[size_t(i)].deleted = true;
         }},
        {"Правка → Удалить",
         [&] {
             const int i = index(4);
             w().PBPick->setChecked(true);
             select(parcels_, i);
             emit w().menuEdit->aboutToShow();
             w().mObjectDelete->trigger();
             model[size_t(i)].deleted = true;
         }},
        {"a parcel digitized",
         [&] {
             const double x = 1299000 + 30 * ++named;
             ASSERT_TRUE(addParcel(x, 5399000));
             map().ClearSelection();
             model.push_back({QStringLiteral("новый %1").arg(named), x, 5399000});
             setOwner(QStringLiteral("parcels.dbf"), static_cast<int>(model.size()), model.back().owner);
         }},
        {"a parcel moved",
         [&] {
             const int i = index(5);
             select(parcels_, i);
             ASSERT_TRUE(map().TransformObjects(2, 2, 1, 3.0, 3.0, 1, 0, {}, {}));
             map().ClearSelection();
             model[size_t(i)].x += 3, model[size_t(i)].y += 3;
         }},
        {"Дублировать, the copy's owner written", [&] { duplicateParcel(model, index(6), named); }},
        {"Правка → Объединение of two parcels of different blocks", [&] { mergeParcels(model, index(7), index(30)); }},
        {"Правка → Объединение of two neighbours", [&] { mergeParcels(model, index(9), index(10)); }},
        {"a corner moved with the edit tool", [&] { editCorner(model, index(11), 0); }},
        {"a vertex inserted on a closing segment", [&] { editCorner(model, index(12), 1); }},
        {"a first corner deleted", [&] { editCorner(model, index(13), 2); }},
        {"Правка → Разъединение of the merged parcel",
         [&] {
             const auto merged = std::find_if(model.begin(), model.end(),
                                              [](const ModelParcel &p) { return !p.deleted && !p.parts.empty(); });
             ASSERT_NE(merged, model.end());
             splitParcel(model, static_cast<int>(merged - model.begin()), named);
         }},
        {"a building copied and pasted into the parcels", [&] { pasteBuilding(model, named % 41, named); }},
        {"a field added in the table structure editor", [&] { addField(QStringLiteral("NOTE%1").arg(++fields)); }},
        {"a parcel imported from an In4 file", [&] { importIn4(model, named); }},
        {"Сохранить выбранные into a new layer",
         [&] {
             const QString base = QStringLiteral("selected%1").arg(++named);
             checks.takeLayer(data_, base, saveSelection(model, index(9), index(10), base),
                              QStringLiteral("Сохранить выбранные ") + base);
         }},
    };
    int copies = 0;
    const Road saving[] = {
        {"Проект → Сохранить", [&] { w().nFileSave->trigger(); }},
        {"the layer's Сохранить",
         [&] {
             w().ShowActiveLayerRow(parcels_);
             w().aSaveLayer->trigger();
         }},
        {"Слой → Сохранить все", [&] { w().mLayerSaveAll->trigger(); }},
        {"Слой → Закрыть слой → Да, the project opened again",
         [&] {
             w().ShowActiveLayerRow(parcels_);
             testsupport::ScriptedAnswers answers;
             reply(answers, platform::mrYes);
             w().aCloseLayer->trigger();
             EXPECT_TRUE(answers.exhausted());
             EXPECT_TRUE(closeWithoutSaving());
             w().ClearProject();
             open();
         }},
        {"Выход → Да, the project opened again",
         [&] {
             testsupport::ScriptedAnswers answers;
             reply(answers, platform::mrYes);
             w().QuerySaveProject(false, false, false);
             EXPECT_TRUE(answers.exhausted());
             w().ClearProject();
             open();
         }},
        {"Сохранить как, the copy kept open",
         [&] {
             const QString copy = dir_.file(QStringLiteral("roads/copy%1.tvp").arg(++copies));
             folder(QStringLiteral("roads"));
             testsupport::ScriptedAnswers answers;
             openFile(answers, copy);
             w().nFileSaveAs->trigger();
             EXPECT_TRUE(answers.exhausted());
             ASSERT_EQ(map().Store().ProjectFile(), copy);
             project_ = copy;
             data_ = projectfile::dataFolder(copy);
             parcels_ = layerNamed(QStringLiteral("parcels.shp"));
         }},
    };
    // One project goes through every pair, Сохранить как last.
    freshProject();
    open();
    model = ownParcels();
    for (const Road &save : saving) {
        SCOPED_TRACE(save.name);
        for (const Road &write : writing) {
            SCOPED_TRACE(write.name);
            write.run();
            {
                testsupport::ScriptedAnswers answers;
                save.run();
                EXPECT_TRUE(answers.messages().empty()) << answers.messages().front().text.toStdString();
            }
            if (HasFatalFailure())
                return;
            std::erase_if(model, [](const ModelParcel &p) { return p.deleted; });
            checks.take(data_, model, QString::fromUtf8(save.name) + QStringLiteral(" after ") + QString::fromUtf8(write.name));
            EXPECT_EQ(layer(parcels_).Objects.size(), model.size());
        }
    }
    closeWithoutSaving();
    w().ClearProject();
    checks.verify();
}

// "Выполнить запрос" of the search window that deletes a parcel's row marks
// the layer changed at once (its save button comes on), the layer's save
// takes the parcel with its row, and "Нет" before that brings the row back.
TEST_F(SavedStateTest, ARowDeletedByTheSearchWindowsStatementMarksItsLayerChanged)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "closed with Нет");
        freshProject();
        open();
        const std::map<QString, QByteArray> lastSaved = projectFiles(top_);
        w().ShowActiveLayerRow(parcels_);
        w().UpdateToolButtons();
        EXPECT_FALSE(w().tbSaveLayer->isEnabled());
        TFindTolvane *find = FindTolvane(w().MapHost());
        // As the window stands once opened on the project.
        find->MapQuery->setDatabaseName(map().Store().WorkDir());
        find->MapMemo->setPlainText(QStringLiteral("Delete From \"parcels.dbf\" Where ID = 3"));
        find->sbTableQueryClick();
        EXPECT_TRUE(w().tbSaveLayer->isEnabled());
        EXPECT_TRUE(layer(parcels_).ObjectsDeleted);
        if (saved) {
            testsupport::ScriptedAnswers answers;
            w().aSaveLayer->trigger();
            EXPECT_TRUE(answers.messages().empty()) << answers.messages().front().text.toStdString();
            EXPECT_EQ(layer(parcels_).Objects.size(), 40u);
            const QString info = ogrinfoCp1251(QDir(data_).filePath(QStringLiteral("parcels.shp")));
            EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: 40"))) << info.left(1500).toStdString();
            EXPECT_EQ(QFileInfo(QDir(data_).filePath(QStringLiteral("parcels.shx"))).size(), 100 + 40 * 8);
        } else {
            EXPECT_TRUE(closeWithoutSaving());
            EXPECT_EQ(differing(lastSaved, projectFiles(top_)), QStringList());
        }
        w().ClearProject();
    }
}

// The map after Проект → Сохранить shows what the files hold: a parcel
// whose row the search window's statement deleted, saved away, is drawn no
// more (it stayed drawn, and a click there picked the sheet beneath). A
// save that wrote no layer leaves the picture as it is.
TEST_F(SavedStateTest, TheMapIsRedrawnAfterASaveThatChangedALayer)
{
    freshProject();
    open();
    TFindTolvane *find = FindTolvane(w().MapHost());
    find->MapQuery->setDatabaseName(map().Store().WorkDir());
    find->MapMemo->setPlainText(QStringLiteral("Delete From \"parcels.dbf\" Where ID = 3"));
    find->sbTableQueryClick();
    forgetViews();
    save();
    EXPECT_EQ(layer(parcels_).Objects.size(), 40u);
    EXPECT_TRUE(redrawn());
    forgetViews();
    save();
    EXPECT_FALSE(redrawn());
    w().ClearProject();
}

// A layer another program wrote (ogr2ogr: an "id" numbered as that program
// numbered it, a field named in Cyrillic, a Date field and a boolean, which
// it writes as a number, the table in UTF-8) added to the project: dates
// typed into the information panel, in the forms users type them, are in the
// file after Проект → Сохранить as GDAL reads it, and the identifiers, names
// and values nobody touched are as the other program wrote them.
TEST_F(SavedStateTest, ALayerOfAnotherProgramTakesTypedDatesAndKeepsItsIdentifiers)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    freshProject();
    open();
    const auto square = [](double x, double y) {
        return QStringLiteral("[[[%1,%2],[%3,%2],[%3,%4],[%1,%4],[%1,%2]]]").arg(x).arg(y).arg(x + 20).arg(y + 20);
    };
    QStringList features;
    const struct {
        int id;
        const char *name, *date, *paid;
    } rows[] = {{101, "Ділянка А", "2021-03-15", "false"}, {205, "Ділянка Б", "1999-12-31", "true"},
                {307, "Ділянка В", "2020-01-02", "false"}};
    double x = 1299700;
    for (const auto &r : rows) {
        features << QStringLiteral("{\"type\":\"Feature\",\"properties\":{\"id\":%1,\"Назва\":\"%2\",\"DATA\":\"%3\","
                                   "\"PAID\":%4},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":%5}}")
                        .arg(r.id)
                        .arg(QString::fromUtf8(r.name), QLatin1String(r.date), QLatin1String(r.paid), square(x, 5399700));
        x += 40;
    }
    const QString json = dir_.file(QStringLiteral("other.geojson"));
    {
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[") + features.join(u',') +
                 QStringLiteral("]}"))
                    .toUtf8());
    }
    const QString shp = QDir(data_).filePath(QStringLiteral("other.shp"));
    const testsupport::ToolRun made = testsupport::runTool(
        QStringLiteral("ogr2ogr"),
        {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), QStringLiteral("-lco"), QStringLiteral("ENCODING=UTF-8"), shp, json},
        data_);
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    {
        testsupport::ScriptedAnswers answers;
        openFile(answers, shp);
        w().nOpenLayer->trigger();
        EXPECT_TRUE(answers.exhausted());
    }
    const int other = layerNamed(QStringLiteral("other.shp"));
    ASSERT_GE(other, 0);
    ASSERT_EQ(layer(other).Objects.size(), 3u);

    TEditInfo *panel = EditInfo(w().MapHost());
    const auto fieldRow = [&](const QString &name) {
        for (int r = 0; r < panel->InfoListEdit->rowCount(); ++r)
            if (panel->InfoListEdit->item(r, 0)->text().compare(name, Qt::CaseInsensitive) == 0)
                return r;
        return -1;
    };
    const auto type = [&](const QString &field, const QString &text) {
        const int r = fieldRow(field);
        ASSERT_GE(r, 0) << field.toStdString();
        panel->InfoListEdit->item(r, 1)->setText(text);
    };
    map().ClearSelection();
    for (int i : {0, 1}) {
        TSelObject e;
        e.Layer = other;
        e.Index = i;
        map().Selection().Entries.push_back(e);
    }
    {
        testsupport::ScriptedAnswers answers;
        panel->ShowLayerInfo();
        panel->InfoListClick(0);
        type(QStringLiteral("DATA"), QStringLiteral("01.06.2022"));
        panel->InfoListClick(1); // object 0 written
        type(QStringLiteral("DATA"), QStringLiteral("1.1.2023"));
        panel->InfoListClick(0); // object 1 written
        EXPECT_TRUE(answers.messages().empty()) << answers.messages().front().text.toStdString();
    }
    save();
    const QString info = testsupport::runTool(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), shp},
                                              data_)
                             .out;
    QStringList got;
    for (const QString &line : info.split(u'\n'))
        if (line.startsWith(QStringLiteral("  ")) && line.contains(QStringLiteral(" = ")) &&
            !line.contains(QStringLiteral("POLYGON")))
            got << line.trimmed();
    EXPECT_EQ(got, (QStringList{
                       QStringLiteral("id (Integer) = 101"), QStringLiteral("Назва (String) = Ділянка А"),
                       QStringLiteral("DATA (Date) = 2022/06/01"), QStringLiteral("PAID (Integer) = 0"),
                       QStringLiteral("id (Integer) = 205"), QStringLiteral("Назва (String) = Ділянка Б"),
                       QStringLiteral("DATA (Date) = 2023/01/01"), QStringLiteral("PAID (Integer) = 1"),
                       QStringLiteral("id (Integer) = 307"), QStringLiteral("Назва (String) = Ділянка В"),
                       QStringLiteral("DATA (Date) = 2020/01/02"), QStringLiteral("PAID (Integer) = 0")}))
        << info.toStdString();
    w().ClearProject();
}
