#include "platform/Paths.h"

#include "platform/TextCodec.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <algorithm>
#include <optional>

#include <dirent.h>

namespace platform {

NativeName::NativeName(QStringView name)
{
#ifndef Q_OS_WIN
    // The system's encoding of names is UTF-8 here: written straight into
    // the buffer (the library's encoder makes a copy on the heap first, for
    // every name). A UTF-16 unit takes at most 3 bytes. A lone surrogate,
    // which has no UTF-8 form, is left to the encoder.
    if (name.size() * 3 < qsizetype(sizeof small_)) {
        char *out = small_;
        const char16_t *p = name.utf16();
        const char16_t *const end = p + name.size();
        for (; p != end; ++p) {
            char32_t c = *p;
            if (c < 0x80) {
                *out++ = char(c);
                continue;
            }
            if (c < 0x800) {
                *out++ = char(0xC0 | c >> 6);
                *out++ = char(0x80 | (c & 0x3F));
                continue;
            }
            if (c < 0xD800 || c > 0xDFFF) {
                *out++ = char(0xE0 | c >> 12);
                *out++ = char(0x80 | (c >> 6 & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
                continue;
            }
            if (c > 0xDBFF || p + 1 == end || p[1] < 0xDC00 || p[1] > 0xDFFF)
                break; // a lone surrogate
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*++p) - 0xDC00);
            *out++ = char(0xF0 | c >> 18);
            *out++ = char(0x80 | (c >> 12 & 0x3F));
            *out++ = char(0x80 | (c >> 6 & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
        if (p == end) {
            *out = '\0';
            return;
        }
    }
#endif
    QStringEncoder encoder(QStringEncoder::System, QStringEncoder::Flag::Stateless);
    // Room for the longest encoding and the terminating zero.
    if (encoder.requiredSpace(name.size()) < qsizetype(sizeof small_)) {
        *encoder.appendToBuffer(small_, name) = '\0';
    } else {
        large_ = QFile::encodeName(name.toString());
        data_ = large_.constData();
    }
}

QString normalizePath(QStringView path)
{
    QString out = path.toString();
    out.replace(u'\\', u'/');
    return out;
}

qsizetype lastSeparator(QStringView path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isPathSeparator(path[i]))
            return i;
    return -1;
}

QString extractFilePath(QStringView path)
{
    return path.left(lastSeparator(path) + 1).toString();
}

QString extractFileName(QStringView path)
{
    return path.mid(lastSeparator(path) + 1).toString();
}

QString extractFileExt(QStringView path)
{
    const qsizetype sep = lastSeparator(path);
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > sep ? path.mid(dot).toString() : QString();
}

QString changeFileExt(QStringView path, QStringView ext)
{
    const qsizetype sep = lastSeparator(path);
    const qsizetype dot = path.lastIndexOf(u'.');
    const QStringView base = dot > sep ? path.left(dot) : path;
    return base.toString() + ext.toString();
}

QString joinPath(QStringView folder, QStringView name)
{
    if (folder.isEmpty())
        return name.toString();
    // Made in one piece: paths are joined for nearly every look at a file.
    const bool separated = isPathSeparator(folder.back());
    QString out;
    out.reserve(folder.size() + name.size() + 1);
    out.append(folder);
    if (!separated)
        out.append(u'/');
    out.append(name);
    return out;
}

QString resolveIn(QStringView folder, QStringView name)
{
    const bool drive = name.size() >= 3 && name[0].isLetter() && name[1] == u':' && isPathSeparator(name[2]);
    if (folder.isEmpty() || name.isEmpty() || drive || QDir::isAbsolutePath(normalizePath(name)))
        return name.toString();
    return joinPath(folder, name);
}

QString excludeTrailingSeparator(QStringView path)
{
    if (path.size() > 1 && isPathSeparator(path.back()))
        return path.chopped(1).toString();
    return path.toString();
}

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The entry of the folder whose name matches without regard to case (empty
// when none does); the first in name order when several do. Nothing when the
// folder cannot be read. Most lookups are of names that are missing (free
// names for new files, markers): the folder is read plainly, without the
// sorted listing that stats every entry, which only the rare folder holding
// several spellings of one name still takes.
std::optional<QString> caseMatch(const QString &folder, const QString &part)
{
    DIR *dir = opendir(NativeName(folder).get());
    if (!dir)
        return std::nullopt;
    // A name in plain ASCII is matched only by names of as many ASCII
    // letters (no other letter of the code page has an ASCII capital): the
    // entries of other lengths need no decoding.
    const bool ascii = isAscii(part);
    QString match;
    int matches = 0;
    while (const dirent *e = readdir(dir)) {
        if (qstrcmp(e->d_name, ".") == 0 || qstrcmp(e->d_name, "..") == 0 ||
            (ascii && qsizetype(qstrlen(e->d_name)) != part.size()))
            continue;
        const QString name = QFile::decodeName(e->d_name);
        if (ansiSameText(name, part) && ++matches == 1)
            match = name;
    }
    closedir(dir);
    if (matches <= 1)
        return match;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        if (ansiSameText(e, part))
            return e;
    return QString();
}

} // namespace

QString findExistingPath(QStringView path)
{
    if (path.isEmpty())
        return {};
    const QString norm = normalizePath(path);
    if (QFileInfo::exists(norm))
        return norm;

    const bool absolute = norm.startsWith(u'/');
    const QStringList parts = norm.split(u'/', Qt::SkipEmptyParts);
    const QString root = absolute ? QStringLiteral("/") : QStringLiteral(".");
    auto step = [&](const QString &current, const QString &part) {
        return current == u"." && !absolute ? part : joinPath(current, part);
    };
    // Most names looked for lie in a folder spelled as it is on disk: when
    // that folder can be read, every component before the last is there as
    // given, and only the last one is matched.
    const QString &last = parts.isEmpty() ? root : parts.back();
    if (parts.size() > 1 && last != u"." && last != u"..") {
        QString folder = root;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            folder = step(folder, parts[i]);
        QString next = step(folder, last);
        // The whole name was just looked for as given.
        if (next != norm && QFileInfo::exists(next))
            return next;
        if (const std::optional<QString> match = caseMatch(folder, last))
            return match->isEmpty() ? QString() : step(folder, *match);
    }

    // Walk the components, matching each one without regard to case.
    QString current = root;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        QString next = step(current, part);
        if (part == u"." || part == u".." || QFileInfo::exists(next)) {
            current = next;
            continue;
        }
        const QString match = caseMatch(current, part).value_or(QString());
        if (match.isEmpty())
            return {};
        current = step(current, match);
    }
    return current;
}

std::optional<std::vector<bool>> namesInFolder(QStringView folder, const QStringList &names)
{
    DIR *dir = opendir(NativeName(folder).get());
    if (!dir)
        return std::nullopt;
    std::vector<bool> found(static_cast<size_t>(names.size()), false);
    std::vector<bool> ascii(found.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        ascii[static_cast<size_t>(i)] = isAscii(names[i]);
    while (const dirent *e = readdir(dir)) {
        if (qstrcmp(e->d_name, ".") == 0 || qstrcmp(e->d_name, "..") == 0)
            continue;
        const qsizetype length = qsizetype(qstrlen(e->d_name));
        QString name;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const auto k = static_cast<size_t>(i);
            if (found[k] || (ascii[k] && length != names[i].size()))
                continue;
            if (name.isNull())
                name = QFile::decodeName(e->d_name);
            if (ansiSameText(name, names[i]))
                found[k] = true;
        }
    }
    closedir(dir);
    return found;
}

bool fileExists(QStringView path)
{
    const QString found = findExistingPath(path);
    return !found.isEmpty() && QFileInfo(found).isFile();
}

bool directoryExists(QStringView path)
{
    const QString found = findExistingPath(path);
    return !found.isEmpty() && QFileInfo(found).isDir();
}

QString resolvePath(QStringView path)
{
    const QString found = findExistingPath(path);
    if (!found.isEmpty())
        return found;
    // Keep the folder's existing spelling for a file about to be created.
    const QString norm = normalizePath(path);
    const qsizetype sep = lastSeparator(norm);
    if (sep > 0) {
        const QString folder = findExistingPath(QStringView(norm).left(sep));
        if (!folder.isEmpty())
            return joinPath(folder, QStringView(norm).mid(sep + 1));
    }
    return norm;
}

QString resolvePathIn(QStringView folder, QStringView name)
{
    return resolvePath(resolveIn(folder, name));
}

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if ((QFile::exists(target) && !QFile::remove(target)) || !QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

} // namespace platform
