/*
 * Replaces files so that a failed write leaves the old content whole. Both writers build the new
 * content under another name, rename it over the target, and call noteFileWrites on every way out.
 * copyDescriptor moves the bytes for copyFileWhole. The link checks and unshareFile give a
 * hard-linked file an inode of its own by copying it onto its own name.
 */
#include "platform/SafeFile.h"

#include "platform/FileDescriptor.h"
#include "platform/FileWrites.h"
#include "platform/Paths.h"

#include <QSaveFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    // A table another handle holds follows the new file.
    struct WritesNoted {
        ~WritesNoted() { noteFileWrites(); }
    } noted;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return commitWhole(f);
}

bool commitWhole(QSaveFile &file)
{
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

namespace {

// Copies the rest of one descriptor into another: in the kernel where the
// system can (without reading the bytes through this program), else read
// and written.
bool copyDescriptor(int from, int to)
{
    for (;;) {
        // With null offsets the descriptors' own file offsets advance, so a fallback to read and
        // write after a partial kernel copy carries on where it stopped.
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (n == 0)
            return true;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return false;
        break;
    }
    char buf[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!writeFully(to, buf, got))
            return false;
    }
}

} // namespace

bool copyFileWhole(const QString &from, const QString &to, int mode)
{
    struct WritesNoted {
        ~WritesNoted() { noteFileWrites(); }
    } noted;
    struct stat st;
    const int source = openRegularFile(NativeName(from).get(), O_RDONLY | O_CLOEXEC, st);
    if (source < 0)
        return false;
    const NativeName temp(to + QStringLiteral(".part"));
    ::unlink(temp.get());
    const bool keep = mode < 0;
    // The open mode is reduced by the umask, so when the source's permissions are kept, fchmod
    // below sets them exactly.
    const int target = ::open(temp.get(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, keep ? st.st_mode & 07777 : mode);
    if (target < 0) {
        ::close(source);
        return false;
    }
    bool ok = copyDescriptor(source, target);
    ::close(source);
    ok = ok && (!keep || ::fchmod(target, st.st_mode & 07777) == 0) && ::fsync(target) == 0;
    // The target is closed even after a failure, and a failing close fails the copy.
    ok = ::close(target) == 0 && ok;
    if (!ok || std::rename(temp.get(), NativeName(to).get()) != 0) {
        ::unlink(temp.get());
        return false;
    }
    return true;
}

bool sharedFile(int fd)
{
    struct stat st;
    return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

bool fileHasOtherNames(const QString &path)
{
    struct stat st;
    return ::stat(NativeName(path).get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

bool unshareFile(const QString &path)
{
    struct stat st;
    if (::stat(NativeName(path).get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink <= 1)
        return true;
    // Copying the file onto its own name renames a fresh inode with the same permissions over it;
    // the other names keep the old one.
    return copyFileWhole(path, path);
}

} // namespace platform
