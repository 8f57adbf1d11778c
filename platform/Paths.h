#pragma once
// File names as the system's files write them: "\" and "/" are both separators,
// and a name may differ in case from the file on disk (".Shp" against "point.shp").

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace platform {

inline bool isPathSeparator(QChar c) { return c == u'\\' || c == u'/'; }

// A file name in the system's encoding (as QFile::encodeName gives it) for
// a call to the system, on the stack for the usual lengths: names are handed
// to the system for nearly every look at a file.
class NativeName {
public:
    explicit NativeName(QStringView name);
    NativeName(const NativeName &) = delete;
    NativeName &operator=(const NativeName &) = delete;
    const char *get() const { return data_; }

private:
    char small_[768];
    QByteArray large_;
    const char *data_ = small_;
};

// The name with every "\" turned into "/".
QString normalizePath(QStringView path);

// Index of the last separator, or -1.
qsizetype lastSeparator(QStringView path);

// The folder part with its trailing separator ("" when there is none).
QString extractFilePath(QStringView path);
// The part after the last separator.
QString extractFileName(QStringView path);
// The extension of the file name part, with its dot ("" when none); a dot in a
// folder name is not an extension.
QString extractFileExt(QStringView path);
// The name with the extension of its file name part replaced (ext with its dot,
// or empty to remove it).
QString changeFileExt(QStringView path, QStringView ext);
// Joins a folder and a name with one separator between them.
QString joinPath(QStringView folder, QStringView name);
// The name as seen from a folder: a relative name, with folders of its own
// or without, lies in that folder; an absolute one (a drive's, "C:\maps",
// included, as the system's older files write them), or any name when the
// folder is empty, stays as it is.
QString resolveIn(QStringView folder, QStringView name);
// Removes one trailing separator.
QString excludeTrailingSeparator(QStringView path);

// The path of the existing file or folder that matches the name, comparing each
// component without regard to case where the exact one is missing; empty when
// nothing matches. Separators of either kind are accepted.
QString findExistingPath(QStringView path);
// For each of several names, whether an entry of the folder matches it as
// findExistingPath matches the last component of a name; the folder is read
// once. Nothing when the folder cannot be read.
std::optional<std::vector<bool>> namesInFolder(QStringView folder, const QStringList &names);
// Whether a file (not a folder) of that name exists in the above sense.
bool fileExists(QStringView path);
bool directoryExists(QStringView path);
// The existing path when there is one, otherwise the normalized name: for
// opening files, and for creating them next to the existing spelling.
QString resolvePath(QStringView path);
// A name a document gives (a report template's picture) as resolvePath
// finds it, a relative one taken in the document's folder (resolveIn).
QString resolvePathIn(QStringView folder, QStringView name);

// Copies a folder with its subfolders into another (made when missing),
// replacing files of the same names; false when something could not be
// copied.
bool copyFolder(const QString &from, const QString &to);

} // namespace platform
