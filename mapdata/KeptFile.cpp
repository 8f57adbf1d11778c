#include "mapdata/KeptFile.h"

#include "platform/FileDescriptor.h"
#include "platform/FileWrites.h"
#include "platform/Paths.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mapdata {

namespace {

// The kept files that hold a handle, and the count of writes so far. Readers
// in other threads keep files of their own: the list is shared, and a
// writer's release of the files it names runs while no file can leave it
// (a file's release takes the lock again, hence a recursive one).
std::vector<KeptFile *> &openFiles()
{
    static std::vector<KeptFile *> files;
    return files;
}
std::recursive_mutex &registryLock()
{
    static std::recursive_mutex lock;
    return lock;
}
std::atomic<std::uint64_t> writes = 0;
// The operations begun, in every thread; this thread's outermost one (0:
// none) and how deep it is nested.
std::atomic<std::uint64_t> operations = 0;
thread_local std::uint64_t operation = 0;
thread_local int operationDepth = 0;

std::int64_t nanoseconds(const struct timespec &t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

bool statPath(const QString &path, struct stat &st)
{
    return !path.isEmpty() && ::stat(platform::NativeName(path).get(), &st) == 0;
}

} // namespace

KeptFile::~KeptFile() { close(); }

bool KeptFile::open(const QString &path)
{
    close();
    path_ = path;
    native_ = QFile::encodeName(path);
    if (reopen())
        return true;
    path_.clear();
    native_.clear();
    return false;
}

void KeptFile::close()
{
    release();
    path_.clear();
    native_.clear();
}

void KeptFile::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    drop();
    if (registered_) {
        const std::lock_guard<std::recursive_mutex> hold(registryLock());
        auto &files = openFiles();
        files.erase(std::remove(files.begin(), files.end(), this), files.end());
        registered_ = false;
    }
}

void KeptFile::drop()
{
    head_.clear();
    window_.clear();
    windowPos_ = 0;
    big_.clear();
}

bool KeptFile::reopen()
{
    release();
    if (path_.isEmpty())
        return false;
    struct stat st;
    const int fd = platform::openRegularFile(native_.constData(), O_RDONLY | O_CLOEXEC, st);
    if (fd < 0)
        return false;
    fd_ = fd;
    size_ = st.st_size;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    mtimeNs_ = nanoseconds(st.st_mtim);
    ctimeNs_ = nanoseconds(st.st_ctim);
    generation_ = writes;
    lookedIn_ = operation;
    head_.resize(static_cast<qsizetype>(std::min<qint64>(size_, 100)));
    head_.resize(static_cast<qsizetype>(platform::readFullyAt(fd_, head_.data(), head_.size(), 0)));
    {
        const std::lock_guard<std::recursive_mutex> hold(registryLock());
        openFiles().push_back(this);
    }
    registered_ = true;
    return true;
}

bool KeptFile::stale() const
{
    struct stat st;
    if (path_.isEmpty() || ::stat(native_.constData(), &st) != 0)
        return true;
    return std::uint64_t(st.st_dev) != dev_ || std::uint64_t(st.st_ino) != ino_ || st.st_size != size_ ||
           nanoseconds(st.st_mtim) != mtimeNs_ || nanoseconds(st.st_ctim) != ctimeNs_;
}

bool KeptFile::ready()
{
    if (path_.isEmpty())
        return false;
    if (fd_ < 0)
        return reopen();
    if (generation_ != writes) {
        // Something was written since the last look: one check of the file.
        if (stale())
            return reopen();
        generation_ = writes;
        lookedIn_ = operation;
    }
    return true;
}

void KeptFile::check()
{
    if (fd_ < 0)
        return;
    // Looked at in this very operation, and nothing written since.
    if (operation != 0 && lookedIn_ == operation && generation_ == writes)
        return;
    if (stale()) {
        reopen();
    } else {
        generation_ = writes; // just looked: the writes so far are seen
        lookedIn_ = operation;
    }
}

KeptFileOperation::KeptFileOperation()
{
    if (operationDepth++ == 0)
        operation = ++operations;
}

KeptFileOperation::~KeptFileOperation()
{
    if (--operationDepth == 0)
        operation = 0;
}

qint64 KeptFile::size() { return ready() ? size_ : 0; }

QByteArrayView KeptFile::head()
{
    if (!ready())
        return {};
    return QByteArrayView(head_);
}

QByteArrayView KeptFile::read(qint64 pos, qint64 n)
{
    if (pos < 0 || n <= 0 || !ready())
        return {};
    if (n > size_ - pos) {
        // Past the end as known: the file may have grown since.
        struct stat st;
        if (::fstat(fd_, &st) == 0 && st.st_size != size_) {
            size_ = st.st_size;
            drop();
            head_.resize(static_cast<qsizetype>(std::min<qint64>(size_, 100)));
            head_.resize(static_cast<qsizetype>(platform::readFullyAt(fd_, head_.data(), head_.size(), 0)));
        }
        if (pos >= size_)
            return {};
        n = size_ - pos;
    }
    if (!window_.isEmpty() && pos >= windowPos_ && pos + n <= windowPos_ + window_.size())
        return QByteArrayView(window_).sliced(pos - windowPos_, n);
    if (n > WindowSize) {
        big_.resize(static_cast<qsizetype>(n));
        big_.resize(static_cast<qsizetype>(platform::readFullyAt(fd_, big_.data(), n, pos)));
        return QByteArrayView(big_);
    }
    // A read just before the window is a walk backwards (the latest record
    // of a kind is looked for from the end): the new window ends with it.
    qint64 start = pos;
    if (!window_.isEmpty() && pos < windowPos_ && pos + n + WindowSize > windowPos_)
        start = std::max<qint64>(0, pos + n - WindowSize);
    const qint64 length = std::min<qint64>(WindowSize, size_ - start);
    window_.resize(static_cast<qsizetype>(length));
    window_.resize(static_cast<qsizetype>(platform::readFullyAt(fd_, window_.data(), length, start)));
    windowPos_ = start;
    if (pos - start >= window_.size())
        return {};
    return QByteArrayView(window_).sliced(pos - start, std::min<qint64>(n, window_.size() - (pos - start)));
}

namespace {

void releaseHolders(std::uint64_t dev, std::uint64_t ino)
{
    const std::lock_guard<std::recursive_mutex> hold(registryLock());
    // Found first: releasing a file takes it off the list.
    std::vector<KeptFile *> holding;
    for (KeptFile *f : openFiles())
        if (f->holds(dev, ino))
            holding.push_back(f);
    for (KeptFile *f : holding)
        f->release();
}

} // namespace

void releaseKeptFiles(const QString &path)
{
    // Marked all the same when there is no such file (yet): a writer may
    // make it.
    if (!releaseKeptFilesIfThere(path))
        keptFilesChanged();
}

void releaseKeptFilesOf(std::uint64_t dev, std::uint64_t ino)
{
    keptFilesChanged();
    releaseHolders(dev, ino);
}

bool releaseKeptFilesIfThere(const QString &path)
{
    struct stat st;
    if (!statPath(path, st))
        return false;
    keptFilesChanged();
    releaseHolders(std::uint64_t(st.st_dev), std::uint64_t(st.st_ino));
    return true;
}

void keptFilesChanged()
{
    ++writes;
    platform::noteFileWrites();
}

} // namespace mapdata
