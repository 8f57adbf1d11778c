#include "mapdata/ProjectCopy.h"

#include "mapdata/BinaryFile.h"
#include "mapdata/LayerFiles.h"
#include "mapdata/MapDataCore.h"
#include "mapdata/ShpRecords.h"
#include "platform/MessageText.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace projectfile {

namespace {

// A name's place in a data folder: the name itself when it stays inside the
// folder, else its bare name, where the readers look for it next.
QString placeInFolder(const QString &stored)
{
    const QString name = QDir::cleanPath(platform::normalizePath(stored.trimmed()));
    if (name.isEmpty() || name == u".." || name.startsWith(QLatin1StringView("../")))
        return platform::extractFileName(stored.trimmed());
    return name;
}

// A name that no folder completes: a full path, of this system or with a
// drive letter.
bool isFullPath(const QString &name)
{
    const QString n = name.trimmed();
    const bool drive = n.size() >= 3 && n[0].isLetter() && n[1] == u':' && platform::isPathSeparator(n[2]);
    return drive || QDir::isAbsolutePath(platform::normalizePath(n));
}

// Adds a file once, by the file on disk.
void addFile(std::vector<FileToCopy> &files, const QString &found, const QString &relative)
{
    const QString canonical = QFileInfo(found).canonicalFilePath();
    for (const FileToCopy &f : files)
        if (QFileInfo(f.source).canonicalFilePath() == canonical)
            return;
    files.push_back({found, relative});
}

// The folder of a relative place, with its separator ("sheets/"), or empty.
QString folderOf(const QString &relative)
{
    const qsizetype at = platform::lastSeparator(relative);
    return at < 0 ? QString() : relative.left(at + 1);
}

// The files of a folder, read once per folder.
class FolderEntries {
public:
    const QStringList &of(const QString &folder)
    {
        for (const auto &[name, entries] : read_)
            if (name == folder)
                return entries;
        read_.emplace_back(folder, QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System));
        return read_.back().second;
    }

private:
    std::vector<std::pair<QString, QStringList>> read_;
};

// Whether an entry is base + "." + one extension ("roads.prj"), compared
// without regard to case; a snapshot copy ("roads.Shp.001") has two.
bool besideBase(const QString &entry, const QString &base)
{
    if (entry.size() <= base.size() + 1 || !entry.startsWith(base, Qt::CaseInsensitive) || entry[base.size()] != u'.')
        return false;
    return !QStringView(entry).mid(base.size() + 1).contains(u'.');
}

// The registration files of a picture beside it: world files (an extension
// ending in "w": ".tfw", ".pgw", ".tiffw"; ".wld"), ".tab" and ".rtr" files,
// a projection, and the picture's name + ".aux.xml" of other programs.
bool registersPicture(const QString &entry, const QString &picture)
{
    if (entry.compare(picture + QStringLiteral(".aux.xml"), Qt::CaseInsensitive) == 0)
        return true;
    const QString base = platform::changeFileExt(picture, u"");
    if (!besideBase(entry, base) || entry.compare(picture, Qt::CaseInsensitive) == 0)
        return false;
    const QString ext = entry.mid(base.size() + 1).toLower();
    return (ext.size() >= 3 && ext.size() <= 6 && ext.endsWith(u'w')) || ext == u"wld" || ext == u"tab" ||
           ext == u"rtr" || ext == u"prj";
}

// The picture names of the raster records of a layer file; none when the
// file holds no raster records.
QStringList pictureNames(const QString &shpName, const QString &shxName)
{
    mapdata::BinaryFile shp, shx;
    if (!shp.open(shpName) || !shx.open(shxName))
        return {};
    char head[shp::FileHeaderSize];
    shp::FileHeader header;
    if (!shp.readExact(0, head, sizeof head) || !shp::decodeFileHeader(head, sizeof head, header) ||
        header.ShapeType != shp::stRaster)
        return {};
    QStringList names;
    const QByteArray index = shx.readBytes(shp::FileHeaderSize, shx.size() - shp::FileHeaderSize);
    for (qsizetype at = 0; at + shp::IndexEntrySize <= index.size(); at += shp::IndexEntrySize) {
        const shp::IndexEntry entry = shp::decodeIndexEntry(index.constData() + at);
        const QByteArray record =
            shp.readBytes(2 * qint64(entry.Offset) + shp::RecordHeaderSize, shp::RasterHeadSize);
        shp::RasterRecordHead raster;
        if (!shp::decodeRasterHead(record.constData(), record.size(), raster))
            continue;
        const QString name = raster.ImageName.trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

} // namespace

LayerCopy layerCopy(const MapDataCore &core, const TMapLayer &layer)
{
    LayerCopy copy;
    const QString folder = core.WorkDir();
    const QString fileName = layer.FileName.trimmed();
    if (fileName.isEmpty())
        return copy;
    FolderEntries entries;

    QString shpName, shxName, dbfName;
    core.GetLayerFileNames(fileName, QString(), shpName, shxName, dbfName);
    const QString shp = platform::findExistingPath(shpName);

    copy.shared = isFullPath(fileName) && !shp.isEmpty();
    // The layer's own files, when its name is one of the data folder.
    if (!isFullPath(fileName) && !shp.isEmpty()) {
        const QString place = folderOf(placeInFolder(fileName));
        const QString where = platform::extractFilePath(shp);
        QStringList names = {shp, platform::findExistingPath(shxName), platform::findExistingPath(dbfName)};
        for (const char *ext : mapdata::layerfiles::CompanionExts)
            names << platform::findExistingPath(
                mapdata::layerfiles::labelFileIn(folder, fileName, u'.' + QLatin1String(ext)));
        const QString base = platform::changeFileExt(platform::extractFileName(shp), u"");
        for (const QString &entry : entries.of(where))
            if (besideBase(entry, base))
                names << platform::joinPath(where, entry);
        for (const QString &name : names)
            if (!name.isEmpty() && QFileInfo(name).isFile())
                addFile(copy.layerFiles, name, place + platform::extractFileName(name));
    }

    // The pictures, as the drawing finds them.
    if (shp.isEmpty())
        return copy;
    for (const QString &stored : pictureNames(shp, platform::findExistingPath(shxName))) {
        const QString asStored = platform::resolveIn(folder, stored);
        if (isFullPath(stored) && platform::fileExists(asStored))
            continue;   // a full path that draws: the copy names it too
        QString found = platform::fileExists(asStored) ? platform::findExistingPath(asStored) : QString();
        QString place = placeInFolder(stored);
        if (found.isEmpty() || isFullPath(stored)) {
            place = platform::extractFileName(stored);
            found = platform::findExistingPath(platform::joinPath(folder, place));
        }
        if (found.isEmpty() || !QFileInfo(found).isFile()) {
            copy.missing << platform::cutText(stored) + QStringLiteral(" (слой «") + platform::cutText(layer.Name.trimmed()) +
                                QStringLiteral("»)");
            continue;
        }
        // The disk's spelling of the file name, in the place the copy looks.
        const QString at = folderOf(place);
        addFile(copy.pictures, found, at + platform::extractFileName(found));
        const QString where = platform::extractFilePath(found);
        for (const QString &entry : entries.of(where))
            if (registersPicture(entry, platform::extractFileName(found)))
                addFile(copy.pictures, platform::joinPath(where, entry), at + entry);
    }
    return copy;
}

QStringList copyFilesInto(const std::vector<FileToCopy> &files, const QString &folder, QStringList *made)
{
    QStringList failed;
    for (const FileToCopy &f : files) {
        const QString target = platform::joinPath(folder, f.relative);
        const QFileInfo source(f.source), existing(target);
        if (existing.exists() && existing.canonicalFilePath() == source.canonicalFilePath())
            continue;
        // The folders and the file the copy makes, outermost first.
        if (made) {
            QStringList folders;
            for (QString dir = platform::excludeTrailingSeparator(platform::extractFilePath(target));
                 !dir.isEmpty() && !QFileInfo::exists(dir) && !folders.contains(dir);
                 dir = platform::excludeTrailingSeparator(platform::extractFilePath(dir)))
                folders.prepend(dir);
            *made << folders;
            if (!existing.exists())
                *made << target;
        }
        const QString why = !source.isReadable()                        ? QStringLiteral("файл не читается")
                            : !QDir().mkpath(platform::extractFilePath(target)) ? QStringLiteral("невозможно создать папку")
                            : !mapdata::copyFileOverwrite(f.source, target)     ? QStringLiteral("ошибка копирования")
                                                                                : QString();
        if (!why.isEmpty())
            failed << platform::cutText(f.relative) + QStringLiteral(" - ") + why;
    }
    return failed;
}

void removeMade(const QStringList &made)
{
    for (qsizetype i = made.size(); i-- > 0;) {
        const QFileInfo info(made[i]);
        if (info.isDir())
            QDir().rmdir(made[i]);
        else if (info.exists() || info.isSymLink())
            QFile::remove(made[i]);
    }
}

} // namespace projectfile
