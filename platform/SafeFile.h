#pragma once
// Replacing a file so that a failed write leaves the old content whole.

#include <QByteArray>
#include <QString>

class QSaveFile;

namespace platform {

// Writes the bytes under a temporary name in the same folder and renames it
// over the target; false (with the target untouched) when any step fails.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);

// Puts a save file's written bytes in the place of its file, when every
// byte reached the disk; otherwise drops them and leaves the file as it was.
// A save file's own commit took a write that failed on a full disk for a
// whole one, when its bytes still lay in the buffer: an empty file then
// replaced the one that was there.
bool commitWhole(QSaveFile &file);

} // namespace platform
