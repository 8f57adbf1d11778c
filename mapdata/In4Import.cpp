// Import of In4 exchange files: each parcel becomes a polygon of the layer.

#include "mapdata/In4Reader.h"
#include "mapdata/MapDataCore.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QScopedValueRollback>

void MapDataCore::ImportLayers(const mapdata::MapView &view, TSelObjects &selection, int layer,
                               const QStringList &files)
{
    // The files chosen together are one step of Отменить.
    const mapdata::JournalCommand command(*this);
    for (const QString &file : files) {
        const QString name = file.trimmed();
        if (platform::ansiUpperCase(name.right(3)) == u"IN4" && !platform::findExistingPath(name).isEmpty())
            ImportIn4(view, selection, layer, name);
    }
}

void MapDataCore::ImportIn4(const mapdata::MapView &view, TSelObjects &selection, int layer, const QString &fileName)
{
    const QString path = platform::findExistingPath(fileName.trimmed());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The whole file is read first: a coordinate that is no number stops the
    // import before any parcel of the file is stored.
    QStringList damaged;
    const std::vector<in4::Parcel> parcels = in4::readParcels(platform::fromCp1251(file.readAll()), fileName, &damaged);
    file.close();
    if (!damaged.isEmpty())
        FNotices.error(QStringLiteral("Файл In4 ") + QDir::toNativeSeparators(path)
                       + QStringLiteral(" повреждён: в строках точек нет одной из координат (X или Y). Участки "
                                        "с этими точками не импортированы, остальные импортированы !\n")
                       + damaged.join(u'\n'));

    // The figure is emptied and the drawing flag cleared however the loop
    // ends (a commit may raise the database engine's error).
    struct Figure {
        TNewObject &o;
        explicit Figure(TNewObject &obj) : o(obj) { o.Drawing = true; }
        ~Figure() { o.clearFigure(); o.Drawing = false; }
    } figure(FNewObject);
    // Parcels of other units than the layer holds are left out, and said.
    FiguresLeftOut other;
    // Parcels whose outline is none (crossing itself, two points swapped)
    // are left out, named by their place in the file and their number.
    FigureRefusals refused;
    const QScopedValueRollback naming(FRefusals, &refused);
    // The parcels of a file are one step of Отменить.
    const mapdata::JournalCommand command(*this);
    int number = 0;
    for (const in4::Parcel &parcel : parcels) {
        ++number;
        FNewObject.clearFigure();
        FNewObject.Kind = okPolygon;
        FNewObject.Points = parcel.Points;
        FNewObject.Values = parcel.Values;
        refused.Name = QStringLiteral("участок ") + QString::number(number);
        for (const TTxtValues &v : parcel.Values)
            if (v.Key.trimmed().compare(u"KN", Qt::CaseInsensitive) == 0 && !v.Value.trimmed().isEmpty()) {
                refused.Name += QStringLiteral(" (KN ") + v.Value.trimmed() + u')';
                break;
            }
        if (figureFits(layer, other, number))
            CommitNewObject(view, selection, layer, true, true);
    }
    sayFiguresLeftOut(other, layer, QStringLiteral("Участки файла In4 ") + QDir::toNativeSeparators(path),
                      QStringLiteral("не импортированы."));
    sayRefusedFigures(refused, QStringLiteral("Участки файла In4 ") + QDir::toNativeSeparators(path) +
                                   QStringLiteral(" не импортированы"));
}
