/*
 * run starts a program, waits up to sixty seconds and packs its exit code, standard output bytes
 * and standard error text into a ToolRun; layergen and setreg call it with tool paths fixed at
 * build time. The byte readers turn unsigned bytes at an offset into big- or little-endian values,
 * and the caller must keep offset plus width inside the array.
 */
#pragma once
// Helpers of the checks of the generated program-folder files: running the
// generators and other programs, and reading bytes at literal offsets.

#include "TestPaths.h"
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>

namespace restest {

inline QString u8(const char *text) { return QString::fromUtf8(text); }

inline QString sourceFile(const char *rel)
{
    return QStringLiteral(TOLVANE_SOURCE_DIR "/") + QString::fromUtf8(rel);
}

struct ToolRun {
    // Stays -1 when the program times out or crashes, so a check for exit code 0 fails.
    int exitCode = -1;
    QByteArray out;
    QString errors;
};

inline ToolRun run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    // A timeout or abnormal exit skips reading the output, leaving out empty and errors naming the
    // program.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
        r.errors = QStringLiteral("did not finish: ") + program;
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.errors = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

inline ToolRun layergen(const QStringList &args) { return run(QStringLiteral(TOLVANE_LAYERGEN), args); }
inline ToolRun setreg(const QStringList &args) { return run(QStringLiteral(TOLVANE_SETREG), args); }

// A program on the search path, or empty.
inline QString program(const QString &name) { return QStandardPaths::findExecutable(name); }

// Going through quint8 makes bytes above 0x7F read as 128 to 255 instead of negative chars, which
// would spread their sign into the shifted words.
inline quint8 u8At(const QByteArray &b, qsizetype at) { return static_cast<quint8>(b[at]); }

inline std::int32_t be32(const QByteArray &b, qsizetype at)
{
    // Bytes 00 00 01 02 give 258; FF FF FF FF gives -1 after the cast.
    return static_cast<std::int32_t>((quint32(u8At(b, at)) << 24) | (quint32(u8At(b, at + 1)) << 16)
                                     | (quint32(u8At(b, at + 2)) << 8) | quint32(u8At(b, at + 3)));
}

inline std::int32_t le32(const QByteArray &b, qsizetype at)
{
    return static_cast<std::int32_t>(quint32(u8At(b, at)) | (quint32(u8At(b, at + 1)) << 8)
                                     | (quint32(u8At(b, at + 2)) << 16) | (quint32(u8At(b, at + 3)) << 24));
}

inline int le16(const QByteArray &b, qsizetype at) { return u8At(b, at) | (u8At(b, at + 1) << 8); }

inline double leDouble(const QByteArray &b, qsizetype at)
{
    quint64 u = 0;
    // Starting at the last byte puts it in the top bits, so the first byte is the lowest.
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | u8At(b, at + i);
    double v = 0;
    // memcpy reinterprets the 64 bits as a double without breaking aliasing rules.
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// The zero-terminated text of a character field.
inline QByteArray cString(const QByteArray &b, qsizetype at, qsizetype size)
{
    const QByteArray field = b.mid(at, size);
    const qsizetype end = field.indexOf('\0');
    // Without a zero byte the whole field is kept; mid also cuts the field at the array's end.
    return end < 0 ? field : field.left(end);
}

} // namespace restest
