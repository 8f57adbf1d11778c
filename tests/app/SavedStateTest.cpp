// What a save wrote stays saved, whatever kind of edit made it: closing the
// project with "Нет" to its save question returns every file to the state
// the last save left, and "Сохранить как" leaves the original's files as
// last saved while the copy holds the project as it stands. Each kind of
// edit is made twice, a save between: the files are read back by GDAL's
// ogrinfo and compared byte for byte.

#include "MapWindowFixture.h"
#include "TestPaths.h"

#include "dialogs/FFind.h"
#include "dialogs/TableStructure.h"
#include "mapdata/ProjectFile.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/GdalTools.h"

#include <QAction>
#include <QDirIterator>
#include <QRegularExpression>

#include <functional>
#include <map>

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

    QString project_, top_, data_;
    int parcels_ = -1;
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
                 k.map().Store().NewObject().clearFigure();
                 for (auto [x, y] : {std::pair{1299700.0, 5399700.0}, {1299710, 5399700}, {1299710, 5399710}}) {
                     TNewPoint pt;
                     pt.Point.X = x + 20 * round;
                     pt.Point.Y = y;
                     k.map().Store().NewObject().Points.push_back(pt);
                 }
                 EXPECT_TRUE(k.map().CommitNewObject(k.parcels_, true, true));
                 k.map().Store().NewObject().clearFigure();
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
        {"another name of the same data folder, Да", "demo.v2.tvp", platform::mrYes, true},
        {"another name of the same data folder, Нет", "demo.v2.tvp", platform::mrNo, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshProject();
        const QString target = QDir(top_).filePath(QLatin1String(c.fileName));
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
        EXPECT_EQ(QFile::exists(target), c.written);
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

// An attribute edit after a search, a digitized parcel and a save is
// written: the search's query holds the table while the save replaces its
// file, and the info panel's writes go into the file the layer now has.
TEST_F(SavedStateTest, AttributesAfterASearchADigitizedParcelAndASaveAreWritten)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    open();
    TFindTolvane *find = FindTolvane(w().MapHost());
    find->MapQuery->close();
    find->MapQuery->setDatabaseName(map().Store().WorkDir());
    find->MapQuery->setSqlText(QStringLiteral("Select * From \"parcels.Dbf\" Where PURPOSE like '%садоводства%'"));
    find->MapQuery->open();
    ASSERT_GT(find->MapQuery->recordCount(), 0);

    map().Store().NewObject().clearFigure();
    for (auto [x, y] : {std::pair{1299700.0, 5399700.0}, {1299710, 5399700}, {1299710, 5399710}}) {
        TNewPoint pt;
        pt.Point.X = x;
        pt.Point.Y = y;
        map().Store().NewObject().Points.push_back(pt);
    }
    ASSERT_TRUE(map().CommitNewObject(parcels_, true, true));
    map().Store().NewObject().clearFigure();
    save();
    const int added = static_cast<int>(layer(parcels_).Objects.size());
    setOwner(QStringLiteral("parcels.dbf"), added, QStringLiteral("Садовое товарищество «Заря»"));
    setOwner(QStringLiteral("parcels.dbf"), 1, QStringLiteral("Иванов Иван Иванович 7"));
    // The search's rows are known by their numbers in the table the save
    // replaced: a write through them is refused, never put into another row.
    find->MapQuery->edit();
    find->MapQuery->fieldByName(u"OWNER").setAsString(QStringLiteral("Не туда"));
    EXPECT_THROW(find->MapQuery->post(), platform::db::DbError);
    find->MapQuery->cancel();
    save();
    EXPECT_TRUE(closeWithoutSaving());
    const QString info = ogrinfoCp1251(QDir(data_).filePath(QStringLiteral("parcels.shp")));
    EXPECT_TRUE(info.contains(QStringLiteral("OWNER (String) = Садовое товарищество «Заря»"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("OWNER (String) = Иванов Иван Иванович 7")));
    w().ClearProject();
}

// Every shape keeps its own row whatever road added or deleted rows and
// objects before the save: a row deleted by SQL goes with its object, and a
// table with rows no object has is neither extended by a new object nor
// written over the shapes.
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
        {"a row inserted by SQL, then a parcel duplicated",
         [&] {
             sql(QStringLiteral("Insert Into \"parcels.dbf\" (ID, OWNER) Values (99, 'Чужой')"));
             select(parcels_, 0);
             testsupport::ScriptedAnswers answers;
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
// and "Нет" then leaves the saved file as it is rather than put back the
// state before the save. A folder in the place of the copy's work name
// stands for a full disk.
TEST_F(SavedStateTest, ASnapshotThatCannotBeWrittenIsSaidAndNeverPutBack)
{
    if (!testsupport::haveGdal())
        GTEST_SKIP() << "ogrinfo is not installed";
    open();
    const QString snapshot = platform::resolvePath(layer(parcels_).BackupDbf);
    ASSERT_TRUE(QDir().mkpath(snapshot + QStringLiteral(".part/x")));
    setOwner(QStringLiteral("parcels.dbf"), 1, QStringLiteral("Сохранённый владелец"));
    {
        testsupport::ScriptedAnswers answers;
        w().nFileSave->trigger();
        ASSERT_FALSE(answers.messages().empty());
        EXPECT_TRUE(answers.messages().front().text.contains(QStringLiteral("Невозможно записать копию сохранённого файла")))
            << answers.messages().front().text.toStdString();
    }
    {
        testsupport::ScriptedAnswers answers;
        reply(answers, platform::mrNo);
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
