#pragma once
// The class library's streams: a position over bytes, read and written in
// blocks; a memory stream and a file stream.

#include "platform/classlib/Reflection.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::classlib {

// A stream failure: "Ошибка чтения потока", "Ошибка записи потока",
// "Ошибка установки позиции потока" (a position before the start or beyond
// 64 bits, or one the file cannot take), a file that cannot be opened or made.
class StreamError : public std::runtime_error {
public:
    explicit StreamError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

enum class SeekOrigin { Beginning, Current, End };

class TStream : public TObject {
    TOLVANE_CLASSINFO
public:
    // Reads up to count bytes; the number read.
    virtual std::int64_t Read(void *buffer, std::int64_t count) = 0;
    // Writes count bytes; the number written.
    virtual std::int64_t Write(const void *buffer, std::int64_t count) = 0;
    // The new position; one before the start or a sum beyond 64 bits raises
    // StreamError, as a position the stream cannot take does.
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual void SetSize(std::int64_t size) = 0;
    // Puts what the stream still holds for its target there (a file
    // stream's written bytes): StreamError when the target refuses them.
    virtual void Flush() {}

    std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
    void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Beginning); }
    std::int64_t Size();
    // All count bytes or StreamError.
    void ReadBuffer(void *buffer, std::int64_t count);
    void WriteBuffer(const void *buffer, std::int64_t count);
    // Copies count bytes from the source's position (0: the whole source
    // from its start); the number copied.
    std::int64_t CopyFrom(TStream &source, std::int64_t count);

    // Helpers over the block operations.
    QByteArray ReadBytes(std::int64_t count);
    void WriteBytes(const QByteArray &bytes) { WriteBuffer(bytes.constData(), bytes.size()); }
    // What is left from the position to the end.
    QByteArray ReadRest();
};

// A stream in memory. Its position may lie anywhere from 0 on (reading
// there gives nothing); what it would have to hold to be written there, or
// sized so, is refused before it is made, with MemoryBudgetExceeded
// ("Недостаточно памяти"): past the memory budget in force, or past what a
// process's address space can hold at all.
class TMemoryStream : public TStream {
    TOLVANE_CLASSINFO
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray bytes) : data_(std::move(bytes)) { count(); }

    std::int64_t Read(void *buffer, std::int64_t count) override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void SetSize(std::int64_t size) override;

    // The most a memory stream holds (128 TB, a 64-bit process's address
    // space): a position and a count add up within 64 bits below it.
    static constexpr std::int64_t kMaxSize = std::int64_t(1) << 47;

    void Clear();
    const QByteArray &Memory() const { return data_; }
    void LoadFromStream(TStream &source);
    void SaveToStream(TStream &target);
    // Reads the whole file; StreamError when it cannot be read.
    void LoadFromFile(const QString &fileName);
    // Replaces the file whole (a failed write leaves the old one).
    void SaveToFile(const QString &fileName);

private:
    void count() { held_.track(textBytes(data_.capacity(), 1)); }
    // Before the bytes grow to this size.
    void reserve(std::int64_t size);
    QByteArray data_;
    std::int64_t position_ = 0;
    // The room of data_, against the memory budget (platform/MemoryBudget.h).
    HeldMemory held_;
};

// Open modes of file streams.
enum FileMode : unsigned {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareDenyWrite = 0x0020,
    fmCreate = 0xFFFF,
};

// A stream over a file: fmCreate makes the file anew (empty), the open
// modes open an existing one. Small writes are gathered (64 KB) and reach
// the file at a flush, at any call that reaches the file (a read, a seek,
// the position or size, a new size) or when no more fit; a write the disk
// refuses then raises "Ошибка записи потока" there. FlushAll does it for
// every file stream of the thread (a script's run ends with it), and
// FlushWritesTo for those of one file, which every opening of a file stream
// does first: a second stream, or a list loading the file, reads what was
// written. The name is taken as the system's files and
// templates write it ("\" a separator too, the case of an existing file's name
// not minded: platform::resolvePath), as are the names the other classes
// load from and save to. StreamError "Не удаётся открыть файл «...»" or
// "Не удаётся создать файл «...»" (with the name as given) when that fails.
class TFileStream : public TStream {
    TOLVANE_CLASSINFO
public:
    TFileStream(const QString &fileName, unsigned mode);
    ~TFileStream() override;
    TFileStream(const TFileStream &) = delete;
    TFileStream &operator=(const TFileStream &) = delete;

    std::int64_t Read(void *buffer, std::int64_t count) override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void SetSize(std::int64_t size) override;
    void Flush() override;
    static void FlushAll();
    // Puts what the thread's file streams gathered for the file named (the
    // name resolved as the constructor resolves it) in it.
    static void FlushWritesTo(const QString &fileName);

private:
    static constexpr size_t kGathered = 65536;
    QFile file_;
    // The file's identity (device and inode), for FlushWritesTo.
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    // Written bytes not yet in the file; they go at the file's position.
    std::vector<char> pending_;
};

} // namespace platform::classlib
