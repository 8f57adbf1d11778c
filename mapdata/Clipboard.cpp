// Objects through the clipboard: copy, paste, merge and split.

#include "mapdata/MapDataCore.h"
#include "mapdata/ObjectTextBlock.h"
#include "mapdata/OutlineUnion.h"
#include "mapdata/Rings.h"
#include "platform/gdi/Clipboard.h"
#include "platform/TextCodec.h"
#include "platform/db/Table.h"

#include <QScopedValueRollback>

void MapDataCore::setNewFigure(const std::vector<TShpParts> &parts)
{
    FNewObject.Points.clear();
    FNewObject.Parts.clear();
    for (const TShpParts &part : parts) {
        FNewObject.Parts.push_back(static_cast<std::int32_t>(FNewObject.Points.size()));
        for (const TShpPoint &p : part.Points) {
            TNewPoint np;
            np.Point.X = p.X;
            np.Point.Y = p.Y;
            FNewObject.Points.push_back(std::move(np));
        }
    }
}

std::vector<TTxtValues> MapDataCore::attributeRow(int layer, int index) const
{
    // Only a table that could also be written is read, as for every other
    // use of a layer's rows.
    const QString path = existingFile(LayerTableName(layer));
    if (path.isEmpty() || mapdata::isReadOnlyFile(path))
        return {};
    std::vector<TTxtValues> row;
    try {
        platform::db::Table table;
        table.setDatabaseName(FWorkDir);
        table.setTableName(path);
        table.open();
        if (table.setRecNo(index + 1))
            for (int k = 0; k < table.fieldCount(); ++k) {
                const platform::db::Field &f = table.field(k);
                // Numbers in the block's one form (no exponent), every digit
                // the table holds (a 24-digit real, a 64-bit identifier), so
                // that a copy, a merge or a split writes the same number.
                const bool number = platform::db::isFloatType(f.dataType()) && !f.isNull();
                const bool whole = number && f.value().metaType().id() == QMetaType::LongLong;
                row.push_back(TTxtValues{f.fieldName(), whole    ? f.asString()
                                                        : number ? objectblock::exactNumberText(f.asFloat())
                                                                 : f.asString()});
            }
        table.close();
    } catch (const platform::db::DbError &) {
        return {}; // a table that does not open gives no attributes
    }
    return row;
}

void MapDataCore::CopyObjectsToClipboard(const mapdata::MapView &view, const TSelObjects &selection)
{
    objectblock::Writer block;
    int number = 0;
    for (const TSelObject &entry : selection.Entries) {
        ++number;
        TShpObject shape;
        if (!readSelected(view, entry, shape) || shape.Parts.empty())
            continue;
        // A text or symbol object takes its text along (a label "кв. 006"
        // pasted without it would be an empty, invisible object).
        // (Their records give their kind as the shape type.)
        const bool text = shape.ShapeType == okText || shape.ShapeType == okSymbol;
        // An object of a text and symbol layer takes its style (reading it
        // made its record the template), so that the copy looks as it does.
        const bool styled = shp::recordKindOf(FProject.Layers[static_cast<size_t>(entry.Layer)].ShapeType) ==
                            shp::RecordKind::Text;
        const TTextRecord style = FTemplate;
        block.beginObject(number, shape.ShapeType, shape.Parts, text ? QString(shape.Text) : QString(),
                          styled ? &style : nullptr);
        const std::vector<TTxtValues> row = attributeRow(entry.Layer, entry.Index);
        if (!row.empty())
            block.fields(row);
        block.endObject();
    }
    // The clipboard carries 8-bit text in the code page of the files: what
    // the code page lacks arrives as "?" in every copy of the program alike.
    platform::clipboard().setText(platform::fromCp1251(platform::toCp1251(block.text())));
}

bool MapDataCore::readClipboardBlock(std::vector<objectblock::Object> &objects) const
{
    return objectblock::read(platform::clipboard().text(), objects);
}

namespace {

// Commits one object of the block; an object whose row the layer's table
// refuses (a value longer than its field, a character its code page lacks)
// is not added, its reason is kept, and the objects after it are added.
template <class Commit>
void commitPasted(Commit commit, QStringList &refused)
{
    try {
        commit();
    } catch (const platform::db::DbError &e) {
        refused << e.message();
    }
}

// What the table refused, said once the block is pasted.
void sayRefused(mapdata::Notices &notices, const QStringList &refused)
{
    if (refused.isEmpty())
        return;
    constexpr qsizetype listed = 10;
    QStringList lines = refused.mid(0, listed);
    if (refused.size() > listed)
        lines << QStringLiteral("и ещё объектов: ") + QString::number(refused.size() - listed);
    notices.error(QStringLiteral("Не вставлено объектов - ") + QString::number(refused.size()) +
                  QStringLiteral(": таблица слоя не приняла их значения.\n") + lines.join(u'\n'));
}

// Objects whose points the block does not give whole (a figure that is no
// number, a block cut inside its points), said once the block is pasted.
void sayFaulty(mapdata::Notices &notices, const QStringList &faulty)
{
    if (faulty.isEmpty())
        return;
    notices.error(QStringLiteral("Не вставлено объектов - ") + QString::number(faulty.size())
                  + QStringLiteral(": в буфере обмена их точки не читаются как числа.\n") + faulty.join(u'\n'));
}

QString faultOf(int number, const objectblock::Object &object)
{
    return QStringLiteral("объект ") + QString::number(number) + QStringLiteral(", ") + object.Fault;
}

} // namespace

void MapDataCore::PasteObjects(const mapdata::MapView &view, TSelObjects &selection, int layer)
{
    std::vector<objectblock::Object> objects;
    if (!readClipboardBlock(objects))
        return;
    mapdata::JournalCommand command(*this);
    mapdata::clearSelection(selection);
    QStringList refused, faulty;
    // Objects of other units than the layer holds are left out, and said;
    // so are outlines that are none (a ring crossing itself), by number.
    FiguresLeftOut other;
    FigureRefusals outlines;
    const QScopedValueRollback naming(FRefusals, &outlines);
    int number = 0;
    for (const objectblock::Object &object : objects) {
        ++number;
        outlines.Name = QStringLiteral("объект ") + QString::number(number);
        if (!object.Fault.isEmpty()) {
            faulty << faultOf(number, object);
            continue;
        }
        FNewObject.clearFigure();
        if (object.HasType)
            FNewObject.Kind = static_cast<Byte>(object.Type);
        if (object.HasFields)
            FNewObject.Values = object.Fields;
        // The text of a text or symbol object is the first value, without a
        // field name.
        if (!object.Text.isEmpty() && (FNewObject.Kind == okText || FNewObject.Kind == okSymbol))
            FNewObject.Values.insert(FNewObject.Values.begin(), TTxtValues{QString(), object.Text});
        const std::vector<TShpParts> parts = objectblock::pastedParts(object);
        if (!parts.empty()) {
            setNewFigure(parts);
            if (!figureFits(layer, other, number))
                continue;
            // A copied object of a text and symbol layer keeps its own style
            // rather than taking the latest one of its kind in the layer.
            std::optional<TTextRecord> style = object.Style;
            if (style)
                style->Kind = FNewObject.Kind;
            FCommitStyle = style ? &*style : nullptr;
            try {
                commitPasted([&] { CommitNewObject(view, selection, layer, false, true); }, refused);
            } catch (...) {
                FCommitStyle = nullptr;
                throw;
            }
            FCommitStyle = nullptr;
        }
    }
    FNewObject.clearFigure();
    sayFaulty(FNotices, faulty);
    sayRefused(FNotices, refused);
    sayFiguresLeftOut(other, layer, QStringLiteral("Объекты буфера обмена"), QStringLiteral("не вставлены."));
    sayRefusedFigures(outlines, QStringLiteral("Объекты буфера обмена не вставлены"));
}

namespace {

bool isPolygonObject(const objectblock::Object &object)
{
    return object.HasType && shp::isPolygonType(object.Type);
}

} // namespace

bool MapDataCore::mergedFigure(const std::vector<objectblock::Object> &objects, int layer,
                               std::vector<TShpParts> &parts, QString &refusal) const
{
    parts.clear();
    for (size_t k = 0; k < objects.size(); ++k)
        if (!objects[k].Fault.isEmpty()) {
            refusal = QStringLiteral("Объединение не выполнено: в буфере обмена точки не читаются как числа - ")
                + faultOf(static_cast<int>(k + 1), objects[k]) + u'.';
            return false;
        }
    const std::int32_t T = validLayer(layer) ? FProject.Layers[static_cast<size_t>(layer)].ShapeType : 0;
    if (shp::isPointType(T)) {
        refusal = QStringLiteral("Объединение не выполнено: объект слоя точек - одна точка.");
        return false;
    }
    const bool allPolygons = std::all_of(objects.begin(), objects.end(), isPolygonObject);
    // Cosmetic polygons merge as parcels do; other figures of a layer of
    // figures, and lines, keep their parts.
    if (!shp::isPolygonType(T) && !(T == shp::stText && allPolygons)) {
        if (shp::isLineType(T) && !std::none_of(objects.begin(), objects.end(), isPolygonObject)) {
            refusal = QStringLiteral("Объединение не выполнено: в слой линий объединяются только линии, "
                                     "а среди выбранных объектов есть полигоны.");
            return false;
        }
        parts = objectblock::mergedParts(objects);
        return true;
    }
    // Polygons merge into one outline where they touch or overlap; parts
    // that do not touch stay parts. A line or a point has no area to give.
    std::vector<std::vector<TShpParts>> outlines;
    for (const objectblock::Object &object : objects) {
        if (!isPolygonObject(object)) {
            refusal = QStringLiteral("Объединение не выполнено: в слой полигонов объединяются только полигоны, "
                                     "а среди выбранных объектов есть линии или точки.");
            return false;
        }
        outlines.push_back(objectblock::pastedParts(object));
    }
    QString error;
    if (!outline::unionOf(outlines, parts, error)) {
        refusal = QStringLiteral("Объединение не выполнено: ") + error + u'.';
        return false;
    }
    return true;
}

std::vector<std::vector<TShpParts>> MapDataCore::splitPieces(const objectblock::Object &object, int layer) const
{
    const std::int32_t T = validLayer(layer) ? FProject.Layers[static_cast<size_t>(layer)].ShapeType : 0;
    std::vector<std::vector<TShpParts>> pieces;
    // A polygon splits by its outer rings, each with the holes in it.
    if (shp::isPolygonType(T) && isPolygonObject(object))
        return rings::polygonsOf(objectblock::pastedParts(object));
    for (const TShpParts &part : objectblock::splitParts(object))
        pieces.push_back({part});
    return pieces;
}

int MapDataCore::MergeLayer(int current, const TSelObjects &selection, bool split, QString &refusal) const
{
    refusal.clear();
    if (!validLayer(current) || shp::isPolygonType(FProject.Layers[static_cast<size_t>(current)].ShapeType))
        return current;
    int own = -1;
    for (const TSelObject &e : selection.Entries) {
        if (!validLayer(e.Layer) || !shp::isPolygonType(FProject.Layers[static_cast<size_t>(e.Layer)].ShapeType))
            return current; // not polygons with rows only: the current layer's rules
        if (own >= 0 && own != e.Layer)
            own = -2;
        else if (own != -2)
            own = e.Layer;
    }
    if (own == -1)
        return current;
    const QString command = split ? QStringLiteral("Разъединение") : QStringLiteral("Объединение");
    const QString name = FProject.Layers[static_cast<size_t>(current)].Name;
    if (own == -2) {
        refusal = command + QStringLiteral(" не выполнено: выбранные полигоны лежат в разных слоях, а текущий слой ") +
                  name + QStringLiteral(" - не слой полигонов. Сделайте текущим слой полигонов, в который их поместить.");
        return -1;
    }
    const TMapLayer &L = FProject.Layers[static_cast<size_t>(own)];
    if (!L.Edited || !LayerWritable(own)) {
        refusal = command + QStringLiteral(" не выполнено: слой ") + L.Name +
                  QStringLiteral(" выбранных полигонов закрыт для изменений, а текущий слой ") + name +
                  QStringLiteral(" - не слой полигонов.");
        return -1;
    }
    return own;
}

QString MapDataCore::MergeRefusal(int layer) const
{
    std::vector<objectblock::Object> objects;
    if (!readClipboardBlock(objects))
        return {};
    std::vector<TShpParts> parts;
    QString refusal;
    if (!mergedFigure(objects, layer, parts, refusal))
        return refusal;
    // The outline is judged before the objects merged are deleted.
    const std::int32_t T = validLayer(layer) ? FProject.Layers[static_cast<size_t>(layer)].ShapeType : 0;
    const std::int32_t kind = !objects.empty() && objects.front().HasType ? objects.front().Type : 0;
    if (rings::partsAreRings(T, kind))
        if (const rings::RingsFault fault = rings::settleOutline(nullptr, parts); !fault.empty())
            return QStringLiteral("Объединение не выполнено: получился бы ") + rings::faultText(fault, parts.size()) +
                   u'.';
    return {};
}

QString MapDataCore::SplitRefusal(int layer) const
{
    std::vector<objectblock::Object> objects;
    if (!readClipboardBlock(objects))
        return {};
    const std::int32_t T = validLayer(layer) ? FProject.Layers[static_cast<size_t>(layer)].ShapeType : 0;
    bool apart = false;
    int number = 0;
    for (const objectblock::Object &object : objects) {
        ++number;
        std::vector<std::vector<TShpParts>> pieces = splitPieces(object, layer);
        apart = apart || pieces.size() > 1;
        // Every piece is judged before the object split is deleted.
        if (!rings::partsAreRings(T, object.HasType ? object.Type : 0))
            continue;
        for (size_t k = 0; k < pieces.size(); ++k)
            if (const rings::RingsFault fault = rings::settleOutline(nullptr, pieces[k]); !fault.empty())
                return QStringLiteral("Разъединение не выполнено: у части ") + QString::number(k + 1) +
                       QStringLiteral(" объекта ") + QString::number(number) + QStringLiteral(" получился бы ") +
                       rings::faultText(fault, pieces[k].size()) + u'.';
    }
    if (apart)
        return {};
    return QStringLiteral("Разъединение не выполнено: у выбранных объектов по одной части (дыра остаётся "
                          "в своём контуре), разъединять нечего.");
}

void MapDataCore::MergeObjects(const mapdata::MapView &view, TSelObjects &selection, int layer)
{
    std::vector<objectblock::Object> objects;
    if (!readClipboardBlock(objects))
        return;
    std::vector<TShpParts> parts;
    QString refusal;
    if (!mergedFigure(objects, layer, parts, refusal)) {
        FNotices.error(refusal);
        return;
    }
    mapdata::JournalCommand command(*this);
    mapdata::clearSelection(selection);
    FNewObject.clearFigure();
    for (const objectblock::Object &object : objects)
        if (object.HasFields) {
            FNewObject.Values = object.Fields;
            break;
        }
    // The kind stays as it is; an object of no kind would be invisible in a
    // text/symbol layer, so it then takes the kind of the first object.
    if (FNewObject.Kind == 0 && !objects.empty() && objects.front().HasType)
        FNewObject.Kind = static_cast<Byte>(objects.front().Type);
    QStringList refused;
    if (!parts.empty()) {
        setNewFigure(parts);
        commitPasted([&] { CommitNewObject(view, selection, layer, false, true); }, refused);
    }
    FNewObject.clearFigure();
    sayRefused(FNotices, refused);
}

void MapDataCore::SplitObjects(const mapdata::MapView &view, TSelObjects &selection, int layer)
{
    std::vector<objectblock::Object> objects;
    if (!readClipboardBlock(objects))
        return;
    mapdata::JournalCommand command(*this);
    mapdata::clearSelection(selection);
    std::vector<TTxtValues> values;   // kept for the objects after a "Fields=" section
    QStringList refused, faulty;
    int number = 0;
    for (const objectblock::Object &object : objects) {
        ++number;
        if (object.HasFields)
            values = object.Fields;
        if (!object.Fault.isEmpty()) {
            faulty << faultOf(number, object);
            continue;
        }
        for (const std::vector<TShpParts> &piece : splitPieces(object, layer)) {
            FNewObject.clearFigure();
            if (object.HasType)
                FNewObject.Kind = static_cast<Byte>(object.Type);
            FNewObject.Values = values;
            setNewFigure(piece);
            commitPasted([&] { CommitNewObject(view, selection, layer, false, true); }, refused);
        }
    }
    FNewObject.clearFigure();
    sayFaulty(FNotices, faulty);
    sayRefused(FNotices, refused);
}
