// The rings a save writes: never an open one, never one of fewer than three
// corners or without area. Every road that saves a layer (Проект →
// Сохранить, the layer's Сохранить, closing with "Да", "Сохранить как")
// passes through MapDataCore::SaveLayer, which asks here.

#include "mapdata/MapDataCore.h"
#include "mapdata/Rings.h"

bool MapDataCore::ringsFitForSave(int layer, mapdata::KeptFile *shpFile, mapdata::KeptFile *jrnFile,
                                  std::int32_t fileType, const std::vector<char> &rowGone, bool &rewrite)
{
    rewrite = false;
    if (!shp::isPolygonType(fileType) || !validLayer(layer))
        return true;
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    for (size_t i = 0; i < L.Objects.size(); ++i) {
        const TMapObject &obj = L.Objects[i];
        if (obj.Deleted || (i < rowGone.size() && rowGone[i]))
            continue;
        // Records nobody changed are written as the file has them (their
        // open rings closed on the way).
        if (!obj.Modified && !obj.Appended && !mapdata::journalHolds(obj))
            continue;
        QByteArray content = mapdata::storedRecord(obj, shpFile, jrnFile).content().toByteArray();
        const rings::ContentCheck check = rings::closeContentRings(fileType, content, true);
        if (!check.fault.isEmpty()) {
            const QString number = QString::number(i + 1);
            FNotices.error(QStringLiteral("Слой ") + L.Name + QStringLiteral(" не сохранён: у объекта ") + number +
                            QStringLiteral(" (строка ") + number + QStringLiteral(" таблицы) контур ") +
                           (check.ring > 1 ? QString::number(check.ring) + u' ' : QString()) + check.fault +
                           QStringLiteral(". Исправьте или удалите объект и сохраните слой снова."));
            return false;
        }
        rewrite = rewrite || check.changed;
    }
    return true;
}
