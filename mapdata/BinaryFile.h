#pragma once
// Layer files opened for one operation: reads never go past the end of the
// file, and every read says how many bytes it got.

#include "mapdata/MapTypes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace mapdata {

class BinaryFile {
public:
    enum Mode { ReadOnly, ReadWrite };

    BinaryFile() = default;
    ~BinaryFile() { close(); }
    BinaryFile(const BinaryFile &) = delete;
    BinaryFile &operator=(const BinaryFile &) = delete;

    // Opens an existing file (the name as found on disk); ReadWrite makes a
    // missing one, and gives a file with other names (a snapshot taken as a
    // link) a file of its own first (platform::unshareFile). A folder is
    // refused.
    bool open(const QString &path, Mode mode = ReadOnly);
    bool isOpen() const { return fd_ >= 0; }
    void close();
    qint64 size() const;

    // Reads up to n bytes at pos into buf; the count read (0 at or past the end).
    qint64 readAt(qint64 pos, char *buf, qint64 n);
    // Whether all n bytes at pos were read.
    bool readExact(qint64 pos, char *buf, qint64 n) { return n >= 0 && readAt(pos, buf, n) == n; }
    // Up to n bytes at pos, fewer at the end of the file.
    QByteArray readBytes(qint64 pos, qint64 n);

    bool writeAt(qint64 pos, const char *buf, qint64 n);

    // Whether the file open is that file on disk (its device and inode).
    bool holds(std::uint64_t dev, std::uint64_t ino) const { return fd_ >= 0 && dev == dev_ && ino == ino_; }
    // Whether two open files are one file on disk (two names of it).
    bool sameFile(const BinaryFile &other) const { return other.fd_ >= 0 && holds(other.dev_, other.ino_); }

private:
    // A descriptor of its own: each read and write is one call at its place,
    // without the stream's look at the size and move before it.
    int fd_ = -1;
    std::uint64_t dev_ = 0, ino_ = 0;
};

// A file counts as read-only when its owner may not write it: the stand-in for
// the read-only attribute of the files the layers come from (also for root).
bool isReadOnlyFile(const QString &path);
// The same, with the size the same look finds (0 when the file cannot be
// looked at).
bool isReadOnlyFile(const QString &path, qint64 &size);

// Copies a file onto another, replacing it whole or not at all.
bool copyFileOverwrite(const QString &from, const QString &to);
// Whether two files hold the same bytes (false when one cannot be read).
bool sameFileBytes(const QString &a, const QString &b);
// Whether two names name one file on disk (a snapshot taken as a link).
bool sameFileOnDisk(const QString &a, const QString &b);

// The file as it stands now (a stamp of size -1 when it is not there).
TFileStamp fileStamp(const QString &path);
// Whether the file stands as stamped: same device, inode, size and times,
// and its last change older than the stamp by more than the times' step,
// so that a write in the moment of stamping is not taken for no change.
bool fileStampHolds(const TFileStamp &stamp, const QString &path);

// After a table was copied from `fromTable` to `toTable`: the ".cpg" that
// names the code page of its texts goes along (over one that lay beside the
// target, under that one's spelling of the extension), and one that lay
// beside the target goes when the source has none, so that the copy's bytes
// are read in the code page they were written in. False when that cannot
// be done.
bool copyTableCodePage(const QString &fromTable, const QString &toTable);
// The same for the ".prj" of a layer copied from `fromLayer` to `toLayer`
// (any of its files' names): the copy stays in the system its coordinates
// are in for every program that reads it.
bool copyLayerProjectionFile(const QString &fromLayer, const QString &toLayer);

// Deletes a file when it exists; true when it is gone.
bool deleteFileIfExists(const QString &path);

} // namespace mapdata
