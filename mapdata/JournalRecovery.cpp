// Taking up the edit journal a killed run of the program left: the whole
// commands it holds come back as the user left them (applied, or undone and
// waiting for redo), so that the layers are in one of the user's states and
// every command can be undone; a command that had not ended gives nothing,
// and what it had appended to a layer's files is deleted again.

#include "mapdata/EditJournal.h"
#include "mapdata/MapDataCore.h"

#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>

namespace {

// "updates.mhs": what the journal's own files do not say.
struct JournalState {
    bool known = false;
    std::int32_t position = 0, complete = 0;
    QByteArray joined;               // per entry: '1' when it continues the command before
    std::map<int, QString> layers;   // the session's layer numbers and their files
};

JournalState readJournalState(const QString &path)
{
    JournalState st;
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return st;
    const QList<QByteArray> lines = f.read(16 << 20).split('\n');
    if (lines.isEmpty() || lines.front() != "TOLVANE JOURNAL STATE")
        return st;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split('\t');
        if (parts.size() == 1 && parts[0] == "end") {
            st.known = true;
            break;
        }
        if (parts.size() == 2 && parts[0] == "position")
            st.position = parts[1].toInt();
        else if (parts.size() == 2 && parts[0] == "complete")
            st.complete = parts[1].toInt();
        else if (parts.size() == 2 && parts[0] == "joined")
            st.joined = parts[1];
        else if (parts.size() == 3 && parts[0] == "layer")
            st.layers[parts[1].toInt()] = QString::fromUtf8(parts[2]);
    }
    return st;
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace

void MapDataCore::DiscardJournal()
{
    FJournalPos = FJournalCount = FJournalComplete = 0;
    FJournalJoined.clear();
    FCommandFiles.clear();
    FJournalLayers.clear();
    FSavedAtOpen.clear();
    FJournalIndex.close();
    for (const QString &name : {JournalShpName(), JournalShxName(), journalStateName()}) {
        const QString found = existingFile(name);
        if (!found.isEmpty() && QFileInfo(found).isFile() && !mapdata::isReadOnlyFile(found))
            fileOps().removeFile(found);
    }
}

void MapDataCore::RecoverJournal()
{
    const std::set<int> savedAtOpen = std::exchange(FSavedAtOpen, {});
    FJournalPos = FJournalCount = FJournalComplete = 0;
    FJournalJoined.clear();
    FCommandFiles.clear();
    FJournalLayers.clear();
    if (FReadOnlyFiles)
        return;
    const QString shxName = existingFile(JournalShxName());
    const QString shpName = existingFile(JournalShpName());
    if (shxName.isEmpty() || shpName.isEmpty() || mapdata::isReadOnlyFile(shxName))
        return;
    QByteArray index;
    {
        QFile f(shxName);
        if (!f.open(QIODevice::ReadOnly))
            return;
        index = f.readAll();
    }
    if (index.size() < shp::FileHeaderSize)
        return;
    const JournalState state = readJournalState(existingFile(journalStateName()));
    if (!state.known)
        return; // an older version's journal, or one begun afresh: nothing to take up
    const std::map<int, QString> &sessionLayers = state.layers;

    // The session's layer of an entry as a layer of the project read now.
    std::map<int, int> layerOf;
    for (const auto &[session, path] : sessionLayers)
        for (int l = 0; l < static_cast<int>(FProject.Layers.size()); ++l) {
            const TMapLayer &L = FProject.Layers[static_cast<size_t>(l)];
            QString shp, shx, dbf;
            GetLayerFileNames(L.FileName, QString(), shp, shx, dbf);
            if (sameFile(existingFile(shp), path)) {
                layerOf[session] = l;
                break;
            }
        }

    // The whole commands, in order, as far as each one's every entry names
    // an object of a layer that can take it up.
    const std::int32_t available =
        static_cast<std::int32_t>((index.size() - shp::FileHeaderSize) / jrn::EntrySize);
    const std::int32_t complete = std::clamp(std::min<std::int32_t>(state.complete, state.joined.size()), 0, available);
    std::vector<jrn::Entry> entries;
    std::vector<char> joined;
    std::int32_t commands = 0, appliedCommands = 0, appliedEntries = 0;
    bool stopped = false;
    for (std::int32_t k = 0; k < complete && !stopped;) {
        std::int32_t end = k + 1;
        while (end < complete && state.joined[end] == '1')
            ++end;
        std::vector<jrn::Entry> command;
        bool settled = false;
        for (std::int32_t j = k; j < end && !stopped; ++j) {
            jrn::Entry e = jrn::decodeEntry(index.constData() + shp::FileHeaderSize + qsizetype(jrn::EntrySize) * j);
            const auto mapped = layerOf.find(e.Layer);
            stopped = mapped == layerOf.end();
            if (stopped)
                break;
            // A command of a layer whose save or "Нет" was finished as it
            // opened is settled: its entries go without a word.
            settled = settled || savedAtOpen.count(mapped->second) > 0;
            if (settled)
                continue;
            const TMapLayer &L = FProject.Layers[static_cast<size_t>(mapped->second)];
            stopped = L.ReadOnly || e.Index < 0 || static_cast<size_t>(e.Index) >= L.Objects.size();
            e.Layer = mapped->second;
            command.push_back(e);
        }
        if (stopped)
            break;
        if (settled) {
            k = end;
            continue;
        }
        if (k < state.position) {
            ++appliedCommands;
            appliedEntries += static_cast<std::int32_t>(command.size());
        }
        ++commands;
        for (size_t j = 0; j < command.size(); ++j)
            joined.push_back(j > 0 ? 1 : 0);
        entries.insert(entries.end(), command.begin(), command.end());
        k = end;
    }
    const std::int32_t taken = static_cast<std::int32_t>(entries.size());
    const std::int32_t applied = appliedEntries;

    // The index anew: the layers as the project numbers them, the entries of
    // the commands taken up.
    mapdata::FileOps &ops = fileOps();
    if (taken > 0 || available > 0) {
        QByteArray rewritten = index.left(shp::FileHeaderSize);
        for (const jrn::Entry &e : entries)
            rewritten += jrn::encodeEntry(e);
        const QString tmp = platform::joinPath(FWorkDir, u"updates~.mhx");
        if (!ops.writeFile(tmp, rewritten) || !ops.renameFile(tmp, shxName)) {
            ops.removeFile(tmp);
            FNotices.error(QStringLiteral("Невозможно записать журнал изменений ") + shxName +
                           QStringLiteral(": изменения, не сохранённые при прошлом запуске программы, не "
                                          "восстановлены !"));
            return;
        }
    }
    FJournalIndex.close();
    std::vector<TJournalItem> named;
    for (const jrn::Entry &e : entries) {
        TJournalItem it;
        it.Layer = e.Layer;
        named.push_back(it);
    }
    noteJournalLayers(named);
    FJournalCount = FJournalComplete = taken;
    FJournalJoined = std::move(joined);
    while (FJournalPos < applied)
        RedoEdit();

    // The objects appended since the last save that no command taken up
    // made (a merge's new parcel whose deletions were never journalled, a
    // creation undone) go again, as undoing their commands would take them.
    std::set<std::pair<int, int>> created;
    for (std::int32_t k = 0; k < applied; ++k)
        if (entries[static_cast<size_t>(k)].Appended && entries[static_cast<size_t>(k)].PrevOffset == 0)
            created.insert({entries[static_cast<size_t>(k)].Layer, entries[static_cast<size_t>(k)].Index});
    int dropped = 0;
    for (int l = 0; l < static_cast<int>(FProject.Layers.size()); ++l) {
        TMapLayer &L = FProject.Layers[static_cast<size_t>(l)];
        if (L.ReadOnly || savedAtOpen.count(l) || shp::recordKindOf(L.ShapeType) == shp::RecordKind::Raster)
            continue;
        // The objects of the last save: the index of its snapshot.
        constexpr unsigned shxBit = 1u << 1;
        const QString snapshot = platform::findExistingPath(L.BackupShx);
        if (snapshot.isEmpty() || (L.SnapshotsStale & shxBit) || (L.SnapshotsAbsent & shxBit))
            continue;
        const qint64 saved = shp::indexEntryCount(QFileInfo(snapshot).size());
        for (size_t i = static_cast<size_t>(std::max<qint64>(saved, 0)); i < L.Objects.size(); ++i) {
            TMapObject &obj = L.Objects[i];
            if (obj.Deleted || created.count({l, static_cast<int>(i)}))
                continue;
            obj.Deleted = true;
            L.ObjectsDeleted = true;
            ++dropped;
        }
    }
    // The layers' marks of change follow the objects taken up.
    for (std::int32_t k = 0; k < applied; ++k) {
        const jrn::Entry &e = entries[static_cast<size_t>(k)];
        TMapLayer &L = FProject.Layers[static_cast<size_t>(e.Layer)];
        const TMapObject &obj = L.Objects[static_cast<size_t>(e.Index)];
        L.ObjectsModified = L.ObjectsModified || obj.Modified;
        L.ObjectsAppended = L.ObjectsAppended || obj.Appended;
        L.ObjectsDeleted = L.ObjectsDeleted || obj.Deleted;
    }
    writeJournalState();

    QStringList said;
    if (commands > 0)
        said << QStringLiteral("восстановлены команды правки, не сохранённые при прошлом запуске программы (он "
                               "завершился аварийно): ") +
                    QString::number(appliedCommands) +
                    (commands > appliedCommands ? QStringLiteral(", и отменённых, которые можно вернуть: ") +
                                                      QString::number(commands - appliedCommands)
                                                : QString()) +
                    QStringLiteral(". Каждую можно отменить (Ctrl+Z); сохранение проекта сохранит их, закрытие без "
                                   "сохранения вернёт слои к последнему сохранению");
    if (stopped)
        said << QStringLiteral("команды прошлого запуска, начиная с ") + QString::number(commands + 1) +
                    QStringLiteral("-й, не восстановлены: их слой не открыт в проекте или уже сохранён");
    if (available > complete || dropped > 0)
        said << QStringLiteral("последняя команда прошлого запуска не была завершена и не восстановлена") +
                    (dropped > 0 ? QStringLiteral(" (удалены добавленные ею в слои объекты: ") +
                                       QString::number(dropped) + u')'
                                 : QString());
    if (!said.isEmpty()) {
        QString text = said.join(QStringLiteral(";\n"));
        text[0] = text[0].toUpper();
        FNotices.plain(text + u'.');
    }
}
