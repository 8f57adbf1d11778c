#pragma once
// Replacing a file so that a failed write leaves the old content whole.

#include <QByteArray>
#include <QString>

class QSaveFile;

namespace platform {

// Writes the bytes under a temporary name in the same folder and renames it
// over the target; false (with the target untouched) when any step fails.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);

// Copies a file onto another (which need not exist) whole: the copy is made
// beside the target under its name + ".part", flushed to disk and renamed
// over it, so that a failed copy leaves the target as it was. The copy gets
// the permissions `mode` (as open(2) takes them, less the umask), or the
// source's when mode is -1.
bool copyFileWhole(const QString &from, const QString &to, int mode = -1);

// Gives a file that has other names (hard links: a snapshot taken of it
// without a copy) a file of its own with the same bytes, so that writing it
// changes none of the others (copyFileWhole onto itself). True when the file
// has no other name now, also when there is no such file; false, the file
// as it was, when the copy fails (a full disk).
bool unshareFile(const QString &path);
// Whether the file of that name has other names.
bool fileHasOtherNames(const QString &path);
// unshareFile for an open descriptor: whether the file it holds has other
// names (to be unshared, and the descriptor opened anew, before a write).
bool sharedFile(int fd);

// Puts a save file's written bytes in the place of its file, when every
// byte reached the disk; otherwise drops them and leaves the file as it was.
// A save file's own commit took a write that failed on a full disk for a
// whole one, when its bytes still lay in the buffer: an empty file then
// replaced the one that was there.
bool commitWhole(QSaveFile &file);

} // namespace platform
