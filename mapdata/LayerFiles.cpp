/*
 * Builds the names of a layer's companion files from its ".shp" name: the other functions stand on
 * baseName or firstDotBase, and labelFileIn chooses between the two by which file exists on disk.
 */
#include "mapdata/LayerFiles.h"

#include "platform/Paths.h"

namespace mapdata::layerfiles {

QString baseName(const QString &fileName)
{
    return platform::changeFileExt(fileName, u"");
}

QString chosenBase(const QString &fileName)
{
    const QString name = fileName.trimmed();
    // A name that is only ".shp" after a folder separator ("maps/.shp") stays whole, so the base
    // is never an empty file name.
    if (name.size() > 4 && name.right(4).compare(QStringLiteral(".shp"), Qt::CaseInsensitive) == 0
        && !platform::isPathSeparator(name[name.size() - 5]))
        return name.left(name.size() - 4);
    return name;
}

QString baseIn(const QString &workDir, const QString &fileName)
{
    return platform::resolveIn(workDir, baseName(fileName.trimmed()));
}

QString firstDotBase(const QString &fileName)
{
    const qsizetype nameAt = platform::lastSeparator(fileName) + 1;
    // The search starts past the last separator, so a dot in a folder's name never cuts the name.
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
    const QString own = platform::resolveIn(workDir, baseName(name) + ext);
    const QString older = platform::resolveIn(workDir, firstDotBase(name) + ext);
    // The first-dot name is taken only when it differs and only it exists; when neither exists,
    // the baseName file is returned.
    if (older != own && platform::findExistingPath(own).isEmpty() && !platform::findExistingPath(older).isEmpty())
        return older;
    return own;
}

} // namespace mapdata::layerfiles
