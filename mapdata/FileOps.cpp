#include "mapdata/FileOps.h"

#include "mapdata/BinaryFile.h"
#include "mapdata/KeptFile.h"

#include "platform/FileDescriptor.h"
#include "platform/FileWrites.h"
#include "platform/Paths.h"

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
    // Written in one piece straight to the system, then to the disk, so that
    // what follows (a rename that makes it count) never overtakes it.
    const int fd = ::open(platform::NativeName(path).get(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = platform::writeFully(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && written;
}

bool FileOps::writeAt(const QString &path, qint64 pos, const QByteArray &bytes)
{
    const WritesNoted noted;
    if (pos < 0)
        return false;
    // Opened as it is (never made), then known by its handle: the kept
    // handles of that very file go without another look at the name.
    const int fd = ::open(platform::NativeName(path).get(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    releaseKeptFilesOf(std::uint64_t(st.st_dev), std::uint64_t(st.st_ino));
    const bool written = platform::writeFullyAt(fd, bytes.constData(), bytes.size(), pos);
    return ::close(fd) == 0 && written;
}

bool FileOps::truncate(const QString &path, qint64 size)
{
    const WritesNoted noted;
    if (size < 0 || !QFileInfo(path).isFile())
        return false;
    releaseKeptFiles(path);
    return QFile::resize(path, size);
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
