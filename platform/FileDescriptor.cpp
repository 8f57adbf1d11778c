/*
 * Loops over pread, write and pwrite until the whole count is done, retrying after EINTR. A file
 * is opened only when fstat shows it is a regular file.
 */
#include "platform/FileDescriptor.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

qint64 readFullyAt(int fd, char *buf, qint64 n, qint64 pos)
{
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, buf + done, static_cast<size_t>(n - done), pos + done);
        // Interrupted before any byte arrived, so the read is asked again. A result of zero means
        // end of file and ends the loop.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

namespace {

// pos < 0: at the descriptor's own position.
bool writeAll(int fd, const char *buf, qint64 n, qint64 pos)
{
    qint64 done = 0;
    while (done < n) {
        const size_t want = static_cast<size_t>(n - done);
        // pwrite leaves the descriptor's offset unchanged, so pos + done moves on by hand.
        const ssize_t put = pos < 0 ? ::write(fd, buf + done, want) : ::pwrite(fd, buf + done, want, pos + done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

} // namespace

bool writeFully(int fd, const char *buf, qint64 n) { return writeAll(fd, buf, n, -1); }

// A negative pos would select the descriptor's own position in writeAll, so it is refused here.
bool writeFullyAt(int fd, const char *buf, qint64 n, qint64 pos) { return pos >= 0 && writeAll(fd, buf, n, pos); }

int openRegularFile(const char *nativeName, int flags, struct stat &st)
{
    int fd;
    do
        fd = ::open(nativeName, flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // The descriptor is closed before returning -1, so a folder or device leaves no descriptor
    // open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace platform
