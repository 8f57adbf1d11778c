/*
 * Provides test file helpers: a temporary folder to write and read files in, copies of the
 * program's files and demo project, and byte-level writers and readers. The put functions first
 * grow the array with zero bytes through ensure, so a builder can write at any offset past the
 * end. The readers le32, be32 and leDouble expect the bytes to be there already.
 */
#include "support/TestFiles.h"
#include "TestPaths.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <bit>
#include <gtest/gtest.h>

namespace testsupport {

// An invalid temporary folder is reported without stopping the test.
TempFolder::TempFolder() { EXPECT_TRUE(dir_.isValid()); }

QString TempFolder::write(const QString &name, const QByteArray &data) const
{
    const QString p = file(name);
    // A file of its own, as the program's writers make one: other names of
    // the old one (a snapshot) keep their bytes.
    QFile::remove(p);
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
    f.write(data);
    return p;
}

QByteArray TempFolder::read(const QString &name) const
{
    // A name starting with '/' is read as an absolute path; any other name is taken relative to
    // the folder. A file that cannot be opened reads as empty.
    QFile f(name.startsWith(u'/') ? name : file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString programFolder()
{
    return QStringLiteral(TOLVANE_TEST_PROGRAM_DIR);
}

QString copyProgramFiles(const QString &folder, std::initializer_list<const char *> names)
{
    EXPECT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    const QDir from(programFolder());
    for (const char *name : names) {
        const QString source = from.filePath(QLatin1String(name));
        const QString target = QDir(folder).filePath(QLatin1String(name));
        // Folders are copied with platform::copyFolder, files with QFile::copy, which does not
        // overwrite an existing target.
        const bool copied = QFileInfo(source).isDir() ? platform::copyFolder(source, target)
                                                      : QFile::copy(source, target);
        EXPECT_TRUE(copied) << source.toStdString();
    }
    return folder;
}

QString copyDemoProject(const QString &folder)
{
    EXPECT_TRUE(platform::copyFolder(QDir(programFolder()).filePath(QStringLiteral("Demo")), folder))
        << "the tests' demo project";
    // Returns the path of the project file inside the copy, not the folder.
    return QDir(folder).filePath(QStringLiteral("demo.tvp"));
}

QString artefactFolder(const QString &sub)
{
    const QString dir = QStringLiteral(TOLVANE_TEST_ARTEFACTS "/") + sub;
    QDir().mkpath(dir);
    return dir;
}

static void ensure(QByteArray &b, qsizetype end)
{
    // Only grows the array, zero-filling the added bytes; it never shrinks it.
    if (b.size() < end)
        b.resize(end, '\0');
}

void putLE32(QByteArray &b, qsizetype o, std::int32_t v)
{
    ensure(b, o + 4);
    // Casting to unsigned keeps the shifts defined for negative values: -1 writes FF FF FF FF.
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        b[o + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

void putBE32(QByteArray &b, qsizetype o, std::int32_t v)
{
    ensure(b, o + 4);
    const auto u = static_cast<std::uint32_t>(v);
    // The most significant byte goes first: 9994, which is 0x270A, is written as 00 00 27 0A.
    for (int i = 0; i < 4; ++i)
        b[o + i] = static_cast<char>((u >> (8 * (3 - i))) & 0xFF);
}

void putLE16(QByteArray &b, qsizetype o, std::int16_t v)
{
    ensure(b, o + 2);
    const auto u = static_cast<std::uint16_t>(v);
    b[o] = static_cast<char>(u & 0xFF);
    b[o + 1] = static_cast<char>(u >> 8);
}

void putLEDouble(QByteArray &b, qsizetype o, double v)
{
    ensure(b, o + 8);
    // bit_cast keeps the exact bits: 1.0, which is 0x3FF0000000000000, is written as 00 00 00 00
    // 00 00 F0 3F.
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        b[o + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

std::int32_t le32(const QByteArray &b, qsizetype o)
{
    // Requires o + 4 <= b.size(); no bounds check is made.
    const auto *u = reinterpret_cast<const unsigned char *>(b.constData() + o);
    return static_cast<std::int32_t>(std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 |
                                     std::uint32_t(u[3]) << 24);
}

std::int32_t be32(const QByteArray &b, qsizetype o)
{
    const auto *u = reinterpret_cast<const unsigned char *>(b.constData() + o);
    return static_cast<std::int32_t>(std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 |
                                     std::uint32_t(u[2]) << 8 | std::uint32_t(u[3]));
}

double leDouble(const QByteArray &b, qsizetype o)
{
    std::uint64_t v = 0;
    // Reads from the last byte down, shifting left each time, so b[o] ends up as the least
    // significant byte.
    for (int i = 7; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[o + i]);
    return std::bit_cast<double>(v);
}

} // namespace testsupport
