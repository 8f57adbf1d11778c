#include "mapdata/LayerFiles.h"

#include "platform/Paths.h"

namespace mapdata::layerfiles {

QString baseName(const QString &fileName)
{
    return platform::changeFileExt(fileName, u"");
}

QString baseIn(const QString &workDir, const QString &fileName)
{
    return platform::resolveIn(workDir, baseName(fileName.trimmed()));
}

QString firstDotBase(const QString &fileName)
{
    const qsizetype nameAt = platform::lastSeparator(fileName) + 1;
    const qsizetype dot = fileName.indexOf(u'.', nameAt);
    return dot < 0 ? fileName : fileName.left(dot);
}

QString tableName(const QString &fileName)
{
    return baseName(fileName) + QStringLiteral(".Dbf");
}

QString labelFileIn(const QString &workDir, const QString &fileName, const QString &ext)
{
    const QString name = fileName.trimmed();
    return platform::resolveIn(workDir, firstDotBase(name) + ext);
}

} // namespace mapdata::layerfiles
