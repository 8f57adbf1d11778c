#include "platform/classlib/Streams.h"

#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/classlib/Properties.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

namespace platform::classlib {

namespace {

StreamError seekError()
{
    return StreamError(QStringLiteral("Ошибка установки позиции потока"));
}

// The position an offset from a base gives; one before the start, or a sum
// beyond 64 bits, is refused, not moved to 0 or wrapped.
std::int64_t seekTarget(std::int64_t base, std::int64_t offset)
{
    std::int64_t position = 0;
    if (__builtin_add_overflow(base, offset, &position) || position < 0)
        throw seekError();
    return position;
}

} // namespace

const ClassInfo &TStream::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TStream, TObject>("TStream", {});
    return info;
}

const ClassInfo &TMemoryStream::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TMemoryStream, TStream>("TMemoryStream", {});
    return info;
}

const ClassInfo &TFileStream::staticClassInfo()
{
    // Made with a file name only, never by class name.
    static const ClassInfo info("TFileStream", &TStream::staticClassInfo(), nullptr, {});
    return info;
}

std::int64_t TStream::Size()
{
    const std::int64_t here = Seek(0, SeekOrigin::Current);
    const std::int64_t size = Seek(0, SeekOrigin::End);
    Seek(here, SeekOrigin::Beginning);
    return size;
}

void TStream::ReadBuffer(void *buffer, std::int64_t count)
{
    if (count != 0 && Read(buffer, count) != count)
        throw StreamError(QStringLiteral("Ошибка чтения потока"));
}

void TStream::WriteBuffer(const void *buffer, std::int64_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw StreamError(QStringLiteral("Ошибка записи потока"));
}

std::int64_t TStream::CopyFrom(TStream &source, std::int64_t count)
{
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::int64_t done = 0;
    char block[65536];
    while (done < count) {
        const std::int64_t n = std::min<std::int64_t>(sizeof block, count - done);
        source.ReadBuffer(block, n);
        WriteBuffer(block, n);
        done += n;
    }
    return done;
}

QByteArray TStream::ReadBytes(std::int64_t count)
{
    if (count < 0)
        throw StreamError(QStringLiteral("Ошибка чтения потока"));
    // Nothing is left at a position past the end.
    const std::int64_t left = std::max<std::int64_t>(0, Size() - Position());
    if (count > left)
        throw StreamError(QStringLiteral("Ошибка чтения потока"));
    reserveMemory(textBytes(count, 1));
    QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
    ReadBuffer(bytes.data(), count);
    return bytes;
}

QByteArray TStream::ReadRest()
{
    return ReadBytes(std::max<std::int64_t>(0, Size() - Position()));
}

// ---------------------------------------------------------------------------

std::int64_t TMemoryStream::Read(void *buffer, std::int64_t count)
{
    const std::int64_t n = std::clamp<std::int64_t>(data_.size() - position_, 0, std::max<std::int64_t>(count, 0));
    if (n > 0)
        std::memcpy(buffer, data_.constData() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

void TMemoryStream::reserve(std::int64_t size)
{
    if (size > kMaxSize)
        throw MemoryBudgetExceeded();
    if (size > data_.capacity())
        reserveMemory(textBytes(size, 1));
}

std::int64_t TMemoryStream::Write(const void *buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    // Checked before the sum is made: a position near 2^63 would wrap it.
    if (position_ > kMaxSize - count)
        throw MemoryBudgetExceeded();
    const std::int64_t end = position_ + count;
    reserve(end);
    if (end > data_.size()) {
        // A gap left by a position past the end reads as zeros, as a file's.
        data_.resize(static_cast<qsizetype>(end), '\0');
        this->count();
    }
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    const std::int64_t base = origin == SeekOrigin::Beginning ? 0 : origin == SeekOrigin::Current ? position_ : data_.size();
    position_ = seekTarget(base, offset);
    return position_;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    reserve(size);
    data_.resize(static_cast<qsizetype>(std::max<std::int64_t>(0, size)), '\0');
    count();
    position_ = std::min<std::int64_t>(position_, data_.size());
}

void TMemoryStream::Clear()
{
    data_.clear();
    position_ = 0;
    count();
}

void TMemoryStream::LoadFromStream(TStream &source)
{
    source.SetPosition(0);
    data_ = source.ReadRest();
    position_ = 0;
    count();
}

void TMemoryStream::SaveToStream(TStream &target)
{
    // A copy that shares the bytes: saved into itself, the stream grows
    // into new memory while this still holds the old.
    const QByteArray bytes = data_;
    target.WriteBytes(bytes);
}

void TMemoryStream::LoadFromFile(const QString &fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const QString &fileName)
{
    if (!writeFileAtomically(resolvePath(fileName), data_))
        throw StreamError(QStringLiteral("Не удаётся создать файл «%1»").arg(fileName));
}

// ---------------------------------------------------------------------------

namespace {

// The file streams of the thread that hold written bytes not yet in their
// file: FlushAll puts them there.
thread_local std::vector<TFileStream *> unflushed;

StreamError writeError()
{
    return StreamError(QStringLiteral("Ошибка записи потока"));
}

} // namespace

// Small writes are gathered and go to the file together (a log written a
// line at a time took a system call a line). A write the disk refuses is
// said by the call that puts them there: a flush, any call that reaches the
// file (a read, a seek, the position or size, a new size), a write that
// does not fit, or FlushAll, which a script's Free and the end of its run
// call; only the destructor, which cannot say it, keeps it to itself.
TFileStream::TFileStream(const QString &fileName, unsigned mode) : file_(resolvePath(fileName))
{
    // What another stream of the thread still gathers for this file goes
    // first: this one reads it, or writes after it (made anew, the file
    // would otherwise get those bytes back after its truncation).
    FlushWritesTo(fileName);
    if (mode == fmCreate) {
        if (!file_.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
            throw StreamError(QStringLiteral("Не удаётся создать файл «%1»").arg(fileName));
    } else {
        const unsigned access = mode & 3;
        const QIODevice::OpenMode open = access == fmOpenWrite ? QIODevice::WriteOnly | QIODevice::ExistingOnly
                                         : access == fmOpenReadWrite ? QIODevice::ReadWrite | QIODevice::ExistingOnly
                                                                     : QIODevice::ReadOnly;
        if (!file_.open(open | QIODevice::Unbuffered))
            throw StreamError(QStringLiteral("Не удаётся открыть файл «%1»").arg(fileName));
    }
    struct stat st;
    if (::fstat(file_.handle(), &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
}

void TFileStream::FlushWritesTo(const QString &fileName)
{
    if (unflushed.empty())
        return;
    struct stat st;
    if (::stat(QFile::encodeName(resolvePath(fileName)).constData(), &st) != 0)
        return;
    // Flush takes the stream off the list.
    for (size_t i = unflushed.size(); i-- > 0;)
        if (i < unflushed.size() && unflushed[i]->device_ == st.st_dev && unflushed[i]->inode_ == st.st_ino)
            unflushed[i]->Flush();
}

TFileStream::~TFileStream()
{
    try {
        Flush();
    } catch (const StreamError &) {
        // Nobody to tell: the callers that must know flush first.
    }
}

void TFileStream::Flush()
{
    if (pending_.empty())
        return;
    std::erase(unflushed, this);
    const auto size = static_cast<qint64>(pending_.size());
    const qint64 n = file_.write(pending_.data(), size);
    // Lost either way: said once, and the stream goes on from the file.
    pending_.clear();
    if (n != size)
        throw writeError();
}

void TFileStream::FlushAll()
{
    std::exception_ptr first;
    while (!unflushed.empty()) {
        try {
            unflushed.back()->Flush();
        } catch (const StreamError &) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

std::int64_t TFileStream::Read(void *buffer, std::int64_t count)
{
    Flush();
    const qint64 n = file_.read(static_cast<char *>(buffer), std::max<std::int64_t>(count, 0));
    return n < 0 ? 0 : n;
}

std::int64_t TFileStream::Write(const void *buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    // No file reaches past 2^63 - 1: the position after would wrap.
    if (count > INT64_MAX - file_.pos() - static_cast<std::int64_t>(pending_.size()))
        throw writeError();
    const auto *bytes = static_cast<const char *>(buffer);
    if (pending_.size() + static_cast<std::uint64_t>(count) <= kGathered) {
        if (pending_.empty()) {
            pending_.reserve(kGathered);
            unflushed.push_back(this);
        }
        pending_.insert(pending_.end(), bytes, bytes + count);
        if (pending_.size() == kGathered)
            Flush();
        return count;
    }
    Flush();
    const qint64 n = file_.write(bytes, count);
    return n < 0 ? 0 : n;
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    Flush();
    const std::int64_t base = origin == SeekOrigin::Beginning ? 0 : origin == SeekOrigin::Current ? file_.pos() : file_.size();
    // A position the file system does not take (beyond its largest file)
    // is said, not left as the old one.
    if (!file_.seek(seekTarget(base, offset)))
        throw seekError();
    return file_.pos();
}

void TFileStream::SetSize(std::int64_t size)
{
    Flush();
    if (!file_.resize(std::max<std::int64_t>(0, size)))
        throw writeError();
}

} // namespace platform::classlib
