#pragma once
// One member of a zip archive (a workbook's sheet, its styles), read whole;
// empty when the archive or the member is missing. Test programs that use it
// link minizip.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <unzip.h>

namespace testsupport {

inline QByteArray zipMember(const QString &zip, const char *name)
{
    QByteArray out;
    unzFile z = unzOpen(QFile::encodeName(zip).constData());
    if (!z)
        return out;
    if (unzLocateFile(z, name, 1) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
        char buffer[4096];
        int n;
        while ((n = unzReadCurrentFile(z, buffer, sizeof buffer)) > 0)
            out.append(buffer, n);
        unzCloseCurrentFile(z);
    }
    unzClose(z);
    return out;
}

} // namespace testsupport
