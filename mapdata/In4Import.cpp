// Import of In4 exchange files: each parcel becomes a polygon of the layer,
// its attributes a row of the layer's table.

#include "mapdata/In4Fields.h"
#include "mapdata/In4Reader.h"
#include "mapdata/LayerWriting.h"
#include "mapdata/MapDataCore.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QFile>
#include <QScopedValueRollback>

QString MapDataCore::In4ImportFault(int layer) const
{
    if (!validLayer(layer))
        return {};
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    const QString name = QStringLiteral("«") + L.Name.trimmed() + QStringLiteral("»");
    if (isCadastralMapType(L.MapType))
        return QStringLiteral("Слой ") + name +
               QStringLiteral(" - стандартный слой кадастровой системы, файлов у него в этой программе нет. Участки "
                              "файлов In4 импортируются в слой, созданный командой Слой - Создать - полигоны "
                              "(формат In4) !");
    QString shpName, shxName, dbfName;
    if (!writableLayerFiles(L.FileName, shpName, shxName, dbfName))
        return QStringLiteral("Файлы слоя ") + name + QStringLiteral(" (") + L.FileName.trimmed() +
               QStringLiteral(") не найдены или открыты только для чтения: участки файлов In4 не импортированы !");
    shp::FileHeader header;
    if (!layerwrite::readLayerHeader(shpName, header) || !shp::isPolygonType(header.ShapeType))
        return QStringLiteral("Слой ") + name +
               QStringLiteral(" - не слой полигонов: участки файлов In4 в него не импортируются !");
    return {};
}

void MapDataCore::keepIn4Attributes(int layer, std::vector<in4::Parcel> &parcels, const QString &path)
{
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(layer)];
    QString shpName, shxName, dbfName;
    if (!writableLayerFiles(L.FileName, shpName, shxName, dbfName))
        return;
    platform::db::Table table;
    table.setDatabaseName(FWorkDir);
    table.setTableName(dbfName);
    table.open();
    const in4::FieldPlan plan = in4::planFields(parcels, table.fieldDefs(), table.textEncoding());
    table.close();

    QStringList unkept = plan.unkept;
    QStringList added;
    if (!plan.added.empty()) {
        QStringList keys;
        for (const platform::db::FieldDef &d : plan.added) {
            const bool number = d.type != platform::db::FieldType::String;
            added << d.name + QStringLiteral(" (") + (number ? u'N' : u'C') + u' ' + QString::number(d.size) +
                         (d.precision > 0 ? u'.' + QString::number(d.precision) : QString()) + u')';
            keys << d.name;
        }
        try {
            table.addFields(plan.added);
        } catch (const platform::db::DbError &e) {
            unkept << keys.join(QStringLiteral(", ")) + QStringLiteral(": поля не добавлены - ") + e.message();
            added.clear();
        }
    }
    in4::renameKeys(parcels, plan.renamed);

    // A value its field cannot take (longer than the field, a sign its code
    // page lacks) is left out rather than the whole parcel.
    table.open();
    int number = 0;
    for (in4::Parcel &parcel : parcels) {
        ++number;
        for (auto v = parcel.Values.begin(); v != parcel.Values.end();) {
            const platform::db::Field *field = v->Key.isEmpty() ? nullptr : table.findField(v->Key);
            const QString fault = field ? layerwrite::fieldTextFault(*field, v->Value) : QString();
            if (fault.isEmpty()) {
                ++v;
                continue;
            }
            unkept << QStringLiteral("участок ") + QString::number(number) + QStringLiteral(": ") + fault;
            v = parcel.Values.erase(v);
        }
    }
    table.close();

    if (added.isEmpty() && unkept.isEmpty())
        return;
    QString text;
    if (!added.isEmpty())
        text = QStringLiteral("В таблицу слоя «") + L.Name.trimmed() +
               QStringLiteral("» добавлены поля для атрибутов файла In4 ") + QDir::toNativeSeparators(path) +
               QStringLiteral(": ") + added.join(QStringLiteral(", ")) + u'.';
    if (!unkept.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("Не сохранены атрибуты файла In4 ") +
                QDir::toNativeSeparators(path) + QStringLiteral(":\n") + unkept.join(u'\n');
    FNotices.add(unkept.isEmpty() ? mapdata::Notice::Information : mapdata::Notice::Warning, text);
}

void MapDataCore::ImportLayers(const mapdata::MapView &view, TSelObjects &selection, int layer,
                               const QStringList &files)
{
    if (!validLayer(layer))
        return;
    if (const QString fault = In4ImportFault(layer); !fault.isEmpty()) {
        FNotices.error(fault);
        return;
    }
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
    if (path.isEmpty() || !validLayer(layer) || !In4ImportFault(layer).isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The whole file is read first: a coordinate that is no number stops the
    // import before any parcel of the file is stored.
    QStringList damaged;
    std::vector<in4::Parcel> parcels = in4::readParcels(platform::fromCp1251(file.readAll()), fileName, &damaged);
    file.close();
    keepIn4Attributes(layer, parcels, path);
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
