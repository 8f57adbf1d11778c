#include "mapdata/BinaryFile.h"

#include "mapdata/KeptFile.h"

#include "platform/FileDescriptor.h"
#include "platform/FileWrites.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mapdata {

bool BinaryFile::open(const QString &path, Mode mode)
{
    close();
    if (path.isEmpty())
        return false;
    if (mode == ReadWrite) {
        releaseKeptFiles(path);
        // A file with a second name (its snapshot) is written as a file of
        // its own: the snapshot keeps what it held.
        if (!platform::unshareFile(path))
            return false;
    }
    int fd;
    do
        fd = ::open(platform::NativeName(path).get(),
                    (mode == ReadWrite ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    dev_ = std::uint64_t(st.st_dev);
    ino_ = std::uint64_t(st.st_ino);
    return true;
}

void BinaryFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

qint64 BinaryFile::size() const
{
    struct stat st;
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? qint64(st.st_size) : 0;
}

qint64 BinaryFile::readAt(qint64 pos, char *buf, qint64 n)
{
    if (fd_ < 0 || pos < 0 || n <= 0)
        return 0;
    return platform::readFullyAt(fd_, buf, n, pos);
}

QByteArray BinaryFile::readBytes(qint64 pos, qint64 n)
{
    QByteArray out;
    const qint64 total = size();
    if (fd_ < 0 || pos < 0 || n <= 0 || pos >= total)
        return out;
    n = std::min(n, total - pos);
    out.resize(n);
    out.resize(readAt(pos, out.data(), n));
    return out;
}

bool BinaryFile::writeAt(qint64 pos, const char *buf, qint64 n)
{
    if (fd_ < 0 || pos < 0)
        return false;
    keptFilesChanged();
    return platform::writeFullyAt(fd_, buf, n, pos);
}

bool isReadOnlyFile(const QString &path)
{
    // The owner's bits alone: one look at the file, without the checks of
    // the current user's rights that a full list of permissions makes.
    qint64 size = 0;
    return isReadOnlyFile(path, size);
}

bool isReadOnlyFile(const QString &path, qint64 &size)
{
    struct stat st;
    if (path.isEmpty() || ::stat(platform::NativeName(path).get(), &st) != 0) {
        size = 0;
        return false;
    }
    size = st.st_size;
    return !(st.st_mode & S_IWUSR);
}

namespace {

// The file of the extension beside a copied file goes along, or one beside
// the copy goes when the source has none.
bool copyBesideFile(const QString &from, const QString &to, QStringView ext)
{
    const QString source = from.isEmpty() ? QString() : platform::findExistingPath(platform::changeFileExt(from, ext));
    const QString stale = platform::findExistingPath(platform::changeFileExt(to, ext));
    const QString target = platform::resolvePath(platform::changeFileExt(to, ext));
    if (!source.isEmpty() && !stale.isEmpty() && QFileInfo(source).canonicalFilePath() == QFileInfo(stale).canonicalFilePath())
        return true;
    // Another spelling of the name (".CPG") would stand beside the copy.
    if (!stale.isEmpty() && (source.isEmpty() || stale != target) && !deleteFileIfExists(stale))
        return false;
    return source.isEmpty() || copyFileOverwrite(source, target);
}

} // namespace

bool copyTableCodePage(const QString &fromTable, const QString &toTable)
{
    return copyBesideFile(fromTable, toTable, u".cpg");
}

bool copyLayerProjectionFile(const QString &fromLayer, const QString &toLayer)
{
    return copyBesideFile(fromLayer, toLayer, u".prj");
}

bool copyFileOverwrite(const QString &from, const QString &to)
{
    // The kept handles of the target let go of it; the copy is made beside
    // it, flushed and renamed over it, so that a failed copy, or a crash
    // after the rename, leaves the target whole: as it was, or the copy.
    if (const QFileInfo source(from); !source.exists() || source.isDir())
        return false;
    releaseKeptFiles(to);
    return platform::copyFileWhole(from, to, 0666);
}

bool sameFileBytes(const QString &a, const QString &b)
{
    BinaryFile fa, fb;
    if (!fa.open(a) || !fb.open(b) || fa.size() != fb.size())
        return false;
    // Two names of one file (a snapshot taken as a link).
    if (fa.sameFile(fb))
        return true;
    constexpr qint64 chunk = 1 << 20;
    QByteArray ba(chunk, Qt::Uninitialized), bb(chunk, Qt::Uninitialized);
    for (qint64 at = 0; at < fa.size(); at += chunk) {
        const qint64 n = std::min(chunk, fa.size() - at);
        if (!fa.readExact(at, ba.data(), n) || !fb.readExact(at, bb.data(), n) ||
            std::memcmp(ba.constData(), bb.constData(), size_t(n)) != 0)
            return false;
    }
    return true;
}

bool sameFileOnDisk(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return ::stat(platform::NativeName(a).get(), &sa) == 0 && ::stat(platform::NativeName(b).get(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

TFileStamp fileStamp(const QString &path)
{
    TFileStamp out;
    struct stat st;
    struct timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::stat(platform::NativeName(path).get(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return out;
    out.Dev = std::uint64_t(st.st_dev);
    out.Ino = std::uint64_t(st.st_ino);
    out.Size = std::int64_t(st.st_size);
    out.MtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.CtimeNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    out.SeenNs = std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    return out;
}

bool fileStampHolds(const TFileStamp &stamp, const QString &path)
{
    if (stamp.Size < 0)
        return false;
    // The file systems' clocks step by up to a few ms: a change within that
    // of the stamp could leave the times as stamped.
    constexpr std::int64_t timesStep = 100'000'000;
    if (std::max(stamp.MtimeNs, stamp.CtimeNs) > stamp.SeenNs - timesStep)
        return false;
    const TFileStamp now = fileStamp(path);
    return now.Size == stamp.Size && now.Dev == stamp.Dev && now.Ino == stamp.Ino && now.MtimeNs == stamp.MtimeNs &&
           now.CtimeNs == stamp.CtimeNs;
}

bool deleteFileIfExists(const QString &path)
{
    // One look finds the file and the kept handles of it.
    if (!releaseKeptFilesIfThere(path))
        return true;
    return QFile::remove(path);
}

} // namespace mapdata
