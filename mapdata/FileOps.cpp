#include "mapdata/FileOps.h"

#include "mapdata/BinaryFile.h"
#include "mapdata/KeptFile.h"

#include "platform/FileDescriptor.h"
#include "platform/FileWrites.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mapdata {

// Every operation first lets go of the kept handles of the files it changes,
// and says once more when it is done that files were written: a holder that
// looked at a file in between looks again.
namespace {
struct WritesNoted {
    ~WritesNoted() { platform::noteFileWrites(); }
};
} // namespace

bool FileOps::writeFile(const QString &path, const QByteArray &bytes)
{
    const WritesNoted noted;
    releaseKeptFiles(path);
    // A file with a second name is replaced whole (written beside it and
    // renamed over it): the other name keeps the old bytes.
    const bool replace = platform::fileHasOtherNames(path);
    const QString target = replace ? path + QStringLiteral(".part") : path;
    // Written in one piece straight to the system, then to the disk, so that
    // what follows (a rename that makes it count) never overtakes it.
    const int fd = ::open(platform::NativeName(target).get(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = platform::writeFully(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    if (!(::close(fd) == 0 && written))
        return false;
    return !replace || std::rename(platform::NativeName(target).get(), platform::NativeName(path).get()) == 0;
}

namespace {

// Writes the bytes at pos of an existing file; unless `shared`, a file with
// other names gets one of its own first.
bool writeIntoFile(const QString &path, qint64 pos, const QByteArray &bytes, bool shared, bool flush)
{
    if (pos < 0)
        return false;
    for (int attempt = 0;; ++attempt) {
        // Opened as it is (never made), then known by its handle: the kept
        // handles of that very file go without another look at the name.
        struct stat st;
        const int fd = platform::openRegularFile(platform::NativeName(path).get(), O_RDWR | O_CLOEXEC, st);
        if (fd < 0)
            return false;
        releaseKeptFilesOf(std::uint64_t(st.st_dev), std::uint64_t(st.st_ino));
        if (!shared && st.st_nlink > 1) {
            ::close(fd);
            if (attempt > 0 || !platform::unshareFile(path))
                return false;
            continue;
        }
        bool written = platform::writeFullyAt(fd, bytes.constData(), bytes.size(), pos);
        if (flush)
            written = written && ::fsync(fd) == 0;
        return ::close(fd) == 0 && written;
    }
}

} // namespace

bool FileOps::writeAt(const QString &path, qint64 pos, const QByteArray &bytes)
{
    const WritesNoted noted;
    return writeIntoFile(path, pos, bytes, false, false);
}

bool FileOps::writeInPlace(const QString &path, qint64 pos, const QByteArray &bytes)
{
    const WritesNoted noted;
    return writeIntoFile(path, pos, bytes, true, true);
}

bool FileOps::truncate(const QString &path, qint64 size)
{
    const WritesNoted noted;
    if (size < 0 || !QFileInfo(path).isFile())
        return false;
    releaseKeptFiles(path);
    return platform::unshareFile(path) && QFile::resize(path, size);
}

bool FileOps::truncateInPlace(const QString &path, qint64 size)
{
    const WritesNoted noted;
    if (size < 0 || !QFileInfo(path).isFile())
        return false;
    releaseKeptFiles(path);
    const int fd = ::open(platform::NativeName(path).get(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool cut = ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
    return ::close(fd) == 0 && cut;
}

bool FileOps::copyFile(const QString &from, const QString &to)
{
    return copyFileOverwrite(from, to);
}

bool FileOps::renameFile(const QString &from, const QString &to)
{
    const WritesNoted noted;
    // The file renamed stays what it was: a handle kept of it is not
    // released, and its next read finds that the name no longer names it
    // (every write marks the kept files for a look) and opens the name anew.
    // The file replaced goes.
    releaseKeptFiles(to);
    return std::rename(platform::NativeName(from).get(), platform::NativeName(to).get()) == 0;
}

bool FileOps::linkFile(const QString &from, const QString &to)
{
    const WritesNoted noted;
    releaseKeptFiles(to);
    struct stat a, b;
    const auto fromName = platform::NativeName(from);
    const auto toName = platform::NativeName(to);
    if (::stat(fromName.get(), &a) != 0 || !S_ISREG(a.st_mode))
        return false;
    // Already a name of that file: renaming a second name over it would do
    // nothing and leave the temporary name.
    if (::stat(toName.get(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return true;
    const auto temp = platform::NativeName(to + QStringLiteral(".part"));
    ::unlink(temp.get());
    if (::link(fromName.get(), temp.get()) != 0)
        return false;
    if (std::rename(temp.get(), toName.get()) != 0) {
        ::unlink(temp.get());
        return false;
    }
    return true;
}

bool FileOps::removeFile(const QString &path)
{
    return deleteFileIfExists(path);
}

FileOps &defaultFileOps()
{
    static FileOps ops;
    return ops;
}

} // namespace mapdata
