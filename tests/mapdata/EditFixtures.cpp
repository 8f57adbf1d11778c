/*
 * Builds the fixtures for the editing tests: template layer files assembled byte by byte, a
 * project that opens them as layers in the core and edits objects through the same journal calls
 * the commands make, hand-made journal bytes to compare with what the core writes, file operations
 * that fail at a counted step, and a message collector. An EditProject points the core at its
 * temporary folder when constructed, so every layer and journal file lands there. FaultyOps counts
 * and logs each file operation in one shared counter, so a test can rerun an edit with failAt set
 * to 1, 2, 3 and so on until the edit goes through.
 */
#include "EditFixtures.h"

#include <QFile>

using testsupport::putBE32;
using testsupport::putLE32;

namespace editfix {

std::vector<dbtest::FieldSpec> templateFields()
{
    return {{"ID", 'N', 10, 0}, {"DATEEDIT", 'D', 8, 0}, {"NAME", 'C', 20, 0}, {"AREA", 'N', 12, 2}};
}

QByteArray row(const char *id, const char *date, const char *name, const char *area, bool deleted)
{
    // ID and AREA are right-aligned and DATEEDIT and NAME left-aligned, at the widths
    // templateFields declares (10, 8, 20, 12), so the row has the length the table header
    // promises.
    return dbtest::record({dbtest::right(dbtest::u8(id), 10), dbtest::left(dbtest::u8(date), 8),
                           dbtest::left(dbtest::u8(name), 20), dbtest::right(dbtest::u8(area), 12)},
                          deleted);
}

QByteArray templateDbf(const std::vector<QByteArray> &rows, int yy, int mm, int dd)
{
    return dbtest::dbfFile(templateFields(), rows, yy, mm, dd);
}

QByteArray emptyShape(std::int32_t shapeType) { return fixtures::header(shapeType, {}, 50); }

QDateTime testDay() { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); }

EditProject::EditProject()
{
    // The work folder is where the core writes updates.mhp and updates.mhx, so the journal stays
    // inside the temporary folder.
    core.SetWorkDir(dir.path());
    // The core keeps a pointer to the member texts, which lives exactly as long as this project.
    core.setTextBoxes(&texts);
}

int EditProject::addLayer(const QString &name, std::int32_t shapeType, const QByteArray &dbf)
{
    dir.write(name + QStringLiteral(".shp"), emptyShape(shapeType));
    // The index file gets the same header-only bytes as the shape file, since both are empty.
    dir.write(name + QStringLiteral(".shx"), emptyShape(shapeType));
    dir.write(name + QStringLiteral(".dbf"), dbf);
    return openLayer(name);
}

int EditProject::openLayer(const QString &name)
{
    TMapLayer l;
    l.FileName = name + QStringLiteral(".shp");
    l.Name = name;
    l.MapType = mtShapeLayer;
    l.Visible = l.Snap = l.Edited = true;
    core.Project().Layers.push_back(l);
    const int index = static_cast<int>(core.Project().Layers.size()) - 1;
    // RecalcLayer reads the shape type from the file, so the switch to a text layer for type 8 can
    // only happen after it.
    core.RecalcLayer(index);
    if (core.Project().Layers.back().ShapeType == 8)
        core.Project().Layers.back().MapType = mtTextLayer;
    // The snapshot is taken only after the map type is final.
    core.BackupLayer(index, true);
    return index;
}

bool EditProject::commit(int layer, std::initializer_list<std::pair<double, double>> points,
                         std::vector<std::int32_t> parts, std::vector<TTxtValues> values, Byte kind)
{
    // Cleared first so that points left by an earlier caller don't join this object, and cleared
    // again after the commit for the next caller.
    core.NewObject().clearFigure();
    for (const auto &[x, y] : points) {
        TNewPoint p;
        p.Point.X = x;
        p.Point.Y = y;
        core.NewObject().Points.push_back(p);
    }
    core.NewObject().Parts = std::move(parts);
    core.NewObject().Values = std::move(values);
    core.NewObject().Kind = kind;
    const bool ok = core.CommitNewObject(engine.view, engine.selection, layer, true, true);
    core.NewObject().clearFigure();
    return ok;
}

bool EditProject::remove(int layer, int index)
{
    TMapLayer &L = core.Project().Layers[static_cast<size_t>(layer)];
    TMapObject &obj = L.Objects[static_cast<size_t>(index)];
    obj.Shape.clearParts();
    L.ObjectsDeleted = true;
    obj.Deleted = true;
    // The object's current journal place is passed both as the previous version and as the fields
    // that JournalObject fills with the new one.
    return core.JournalObject(layer, index, obj.JrnOffset, obj.JrnLength, obj.JrnOffset, obj.JrnLength);
}

QByteArray record(std::int32_t number, const QByteArray &content)
{
    QByteArray r(8, '\0');
    putBE32(r, 0, number);
    // The length counts 16-bit words, so a 20-byte point content gives 10.
    putBE32(r, 4, static_cast<std::int32_t>(content.size() / 2));
    return r + content;
}

QByteArray journalEntry(std::int32_t layer, std::int32_t index, std::int32_t newOffset, std::int32_t newLength,
                        std::int32_t prevOffset, std::int32_t prevLength, int shown, int modified, int deleted,
                        int appended)
{
    // Six little-endian 32-bit values at offsets 0 to 20, then four single flag bytes at 24 to 27.
    QByteArray e(28, '\0');
    putLE32(e, 0, layer);
    putLE32(e, 4, index);
    putLE32(e, 8, newOffset);
    putLE32(e, 12, newLength);
    putLE32(e, 16, prevOffset);
    putLE32(e, 20, prevLength);
    e[24] = static_cast<char>(shown);
    e[25] = static_cast<char>(modified);
    e[26] = static_cast<char>(deleted);
    e[27] = static_cast<char>(appended);
    return e;
}

QByteArray journalHeader()
{
    QByteArray h(100, '\0');
    putLE32(h, 0, 9994);
    return h;
}

} // namespace editfix

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace editfix {

int FaultyOps::next(const QString &what)
{
    // Every call counts and logs its step, even one that fails or does nothing. With failAt 3 and
    // dead set, step 3 returns 0 and step 4 returns -1; without dead, step 4 returns 1. stopAt is
    // checked first, so it wins when both apply.
    ++steps;
    log << what;
    if (stopAt > 0 && steps >= stopAt)
        return -1;
    if (failAt > 0 && steps == failAt)
        return 0;
    if (dead && failAt > 0 && steps > failAt)
        return -1;
    return 1;
}

bool FaultyOps::writeFile(const QString &path, const QByteArray &bytes)
{
    const int go = next(QStringLiteral("write ") + QFileInfo(path).fileName());
    if (go < 0)
        return false;
    if (go == 0) {
        // The half write's own result is ignored: the step always reports failure.
        FileOps::writeFile(path, bytes.left(bytes.size() / 2));
        return false;
    }
    return FileOps::writeFile(path, bytes);
}

bool FaultyOps::writeAt(const QString &path, qint64 pos, const QByteArray &bytes)
{
    const int go = next(QStringLiteral("write at ") + QFileInfo(path).fileName());
    if (go < 0)
        return false;
    if (go == 0) {
        // A one-byte write would halve to zero bytes, so it is skipped.
        if (bytes.size() > 1)
            FileOps::writeAt(path, pos, bytes.left(bytes.size() / 2));
        return false;
    }
    return FileOps::writeAt(path, pos, bytes);
}

bool FaultyOps::writeInPlace(const QString &path, qint64 pos, const QByteArray &bytes)
{
    const int go = next(QStringLiteral("write in place ") + QFileInfo(path).fileName());
    if (go < 0)
        return false;
    if (go == 0) {
        if (bytes.size() > 1)
            FileOps::writeInPlace(path, pos, bytes.left(bytes.size() / 2));
        return false;
    }
    return FileOps::writeInPlace(path, pos, bytes);
}

bool FaultyOps::truncate(const QString &path, qint64 size)
{
    // Truncation has no half-done form: any step that doesn't go on fails before the file is
    // touched.
    return next(QStringLiteral("truncate ") + QFileInfo(path).fileName()) > 0 && FileOps::truncate(path, size);
}

bool FaultyOps::truncateInPlace(const QString &path, qint64 size)
{
    return next(QStringLiteral("truncate in place ") + QFileInfo(path).fileName()) > 0 &&
           FileOps::truncateInPlace(path, size);
}

bool FaultyOps::copyFile(const QString &from, const QString &to)
{
    const int go = next(QStringLiteral("copy ") + QFileInfo(to).fileName());
    if (go < 0)
        return false;
    if (go == 0) {
        QFile in(from);
        in.open(QIODevice::ReadOnly);
        // A failed copy leaves the target holding the first half of the source.
        FileOps::writeFile(to, in.readAll().left(in.size() / 2));
        return false;
    }
    return FileOps::copyFile(from, to);
}

bool FaultyOps::renameFile(const QString &from, const QString &to)
{
    return next(QStringLiteral("rename ") + QFileInfo(from).fileName()) > 0 && FileOps::renameFile(from, to);
}

bool FaultyOps::linkFile(const QString &from, const QString &to)
{
    return next(QStringLiteral("link ") + QFileInfo(to).fileName()) > 0 && FileOps::linkFile(from, to);
}

bool FaultyOps::removeFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true; // nothing to do is no step
    return next(QStringLiteral("remove ") + QFileInfo(path).fileName()) > 0 && FileOps::removeFile(path);
}

// A step that touches no file, so a failure can be placed between file operations.
bool FaultyOps::step() { return next(QStringLiteral("table")) > 0; }

int MessageLog::messageBox(const QString &text, platform::MsgType, unsigned, const QString &)
{
    // Queued notices are collected first, so they come before this message in order.
    texts();
    texts_ << text;
    return platform::mrOk;
}

QStringList &MessageLog::texts()
{
    // take() empties each store's notices, so each one is added only once.
    for (const MapDataCore *store : stores_)
        for (const mapdata::Notice &n : store->Notices().take())
            texts_ << n.text;
    return texts_;
}

std::map<QString, QByteArray> folderState(const QString &root)
{
    std::map<QString, QByteArray> out;
    // Only the folder's own files, hidden ones included; keying by file name lets two snapshots be
    // compared with map equality.
    QDirIterator it(root, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        out[QFileInfo(path).fileName()] = f.readAll();
    }
    return out;
}

} // namespace editfix
