#include "platform/SafeFile.h"

#include "platform/FileWrites.h"

#include <QSaveFile>

namespace platform {

bool writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    // A table another handle holds follows the new file.
    struct WritesNoted {
        ~WritesNoted() { noteFileWrites(); }
    } noted;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return commitWhole(f);
}

bool commitWhole(QSaveFile &file)
{
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace platform
