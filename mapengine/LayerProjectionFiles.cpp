// The ".prj" beside a layer after a conversion of its coordinates: another
// program reads the layer's system from it, so it names the system the
// coordinates are in now, or goes when no system can be named.

#include "mapengine/MapControlCore.h"

#include "geodesy/PointTransform.h"
#include "geodesy/ProjectionBinding.h"
#include "mapdata/BinaryFile.h"

#include <QFileInfo>

void MapControlCore::followProjectionFiles(int kind, const QString &source, const QString &destination,
                                           const std::vector<ConvertedLayer> &layers)
{
    // A shift moves objects within their system.
    if (kind == geodesy::tkShift)
        return;
    mapdata::FileOps &ops = store_.fileOps();
    for (const ConvertedLayer &c : layers) {
        // A layer converted as its projection shows it stores its own units
        // still; one converted in part holds objects of both systems.
        if (c.Shown || !c.Whole || c.Index < 0)
            continue;
        const TMapLayer &L = store_.Project().Layers[static_cast<size_t>(c.Layer)];
        const QString prj = store_.existingFile(store_.LayerBaseName(L.FileName) + QStringLiteral(".prj"));
        if (prj.isEmpty() || !QFileInfo(prj).isFile())
            continue;
        QString wkt;
        if (kind == geodesy::tkProjections)
            wkt = geodesy::pj_crs_wkt(destination);
        else if (kind == geodesy::tkOneProjection)
            wkt = geodesy::pj_crs_wkt(source, c.Units == TStoredUnits::Metres);
        mapdata::BinaryFile file;
        const std::optional<QByteArray> before =
            file.open(prj) ? std::optional<QByteArray>(file.readBytes(0, file.size())) : std::nullopt;
        file.close();
        const QString name = L.Name.trimmed();
        if (wkt.isEmpty()) {
            if (!ops.removeFile(prj)) {
                store_.Notices().error(QStringLiteral("Невозможно удалить файл ") + prj + QStringLiteral(" !"));
                continue;
            }
            store_.NoteCommandFile(c.Layer, c.Index, c.NewOffset, prj, before, std::nullopt);
            store_.Notices().plain(
                QStringLiteral("Слой ") + name + QStringLiteral(": файл ") + prj +
                (kind == geodesy::tkKey
                     ? QStringLiteral(" удалён: он описывал прежнюю систему координат, а система, в которую слой "
                                      "преобразован по ключу, другим программам неизвестна.")
                     : QStringLiteral(" удалён: он описывал прежнюю систему координат, а новую библиотека "
                                      "проекций описать не может.")));
            continue;
        }
        const QByteArray bytes = wkt.toUtf8();
        if (before && *before == bytes)
            continue;
        if (!ops.writeFile(prj, bytes)) {
            store_.Notices().error(QStringLiteral("Невозможно записать файл ") + prj +
                                   QStringLiteral(": он описывает прежнюю систему координат слоя ") + name +
                                   QStringLiteral(" !"));
            continue;
        }
        store_.NoteCommandFile(c.Layer, c.Index, c.NewOffset, prj, before, bytes);
    }
}
