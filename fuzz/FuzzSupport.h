#pragma once
// What the fuzz targets share: a scratch place for the readers that take
// files, the offscreen application of those that draw or make cursors, and
// the split of an input into two files.

#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace fuzzsupport {

// A path of this process in memory (/dev/shm) or else the temporary folder:
// "fuzz_" + the target's name + "_" + the process id, then the suffix. What
// lies there is removed when the run ends: runs by the hundred would
// otherwise fill a small /dev/shm.
inline QString scratchPath(const char *target, const QString &suffix = {})
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString path = base + QStringLiteral("/fuzz_") + QLatin1String(target) + u'_' +
                         QString::number(QCoreApplication::applicationPid()) + suffix;
    // Never freed, so that it outlives the statics destroyed before the
    // exit handler runs.
    static std::vector<std::string> *made = [] {
        auto *v = new std::vector<std::string>;
        std::atexit([] {
            for (const std::string &p : *made) {
                std::error_code ignored;
                std::filesystem::remove_all(p, ignored);
            }
        });
        return v;
    }();
    // The top of what the path names: a suffix "/name" is a file in a folder of its own.
    const qsizetype slash = suffix.indexOf(u'/');
    made->push_back(QFile::encodeName(slash < 0 ? path : path.left(path.size() - suffix.size() + slash)).toStdString());
    return path;
}

// Replaces the file with the bytes; false when it cannot be written.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Straight to the system: targets write their files for every input.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = platform::writeFully(fd, bytes.constData(), bytes.size());
    return ::close(fd) == 0 && written;
}

// Empties the folder but for the names kept (made when missing): each input
// starts from the same files, without the folder made anew every time.
inline void emptyFolder(const QString &path, const QStringList &keep = {})
{
    const QByteArray folder = QFile::encodeName(path);
    DIR *dir = opendir(folder.constData());
    if (!dir) {
        QDir().mkpath(path);
        return;
    }
    QStringList gone;
    while (const dirent *e = readdir(dir))
        if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0) {
            const QString name = QFile::decodeName(e->d_name);
            if (!keep.contains(name))
                gone << name;
        }
    closedir(dir);
    for (const QString &name : gone)
        if (::unlink(QFile::encodeName(path + u'/' + name).constData()) != 0)
            QDir(path + u'/' + name).removeRecursively();
}

// The application of the targets that draw, measure text or make cursors,
// on the offscreen platform unless another is asked for. Made once, from
// LLVMFuzzerInitialize.
inline void startApplication(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The system's zone named once: with no TZ the C library makes its zone's
    // name again at every local time asked for, and a run may end holding
    // the last one, for which libFuzzer scans the whole heap for leaks.
    setenv("TZ", ":/etc/localtime", 0);
    static QGuiApplication app(*argc, *argv);
}

// An input of two files: bytes 0-1 (little-endian) are the length of the
// first, which starts at `start` (after any other leading bytes); the second
// is the rest. The length is held to what there is.
struct TwoFiles {
    QByteArray first, second;
};
inline TwoFiles splitTwo(const std::uint8_t *data, std::size_t size, std::size_t start)
{
    const char *d = reinterpret_cast<const char *>(data);
    const auto rest = static_cast<qsizetype>(size - start);
    const qsizetype n = std::min<qsizetype>(data[0] | data[1] << 8, rest);
    return {QByteArray(d + start, n), QByteArray(d + start + n, rest - n)};
}

} // namespace fuzzsupport
