// What the editing operations of the map control share.

#include "mapengine/EditSupport.h"

namespace mapengine::edit {

TMapLayer *layerAt(MapControlCore &c, int layer)
{
    if (layer < 0 || static_cast<size_t>(layer) >= c.Store().Project().Layers.size())
        return nullptr;
    return &c.Store().Project().Layers[static_cast<size_t>(layer)];
}

TMapLayer *editableLayerAt(MapControlCore &c, int layer)
{
    TMapLayer *L = layerAt(c, layer);
    // A layer is editable only when it is open to edits and the store reports it writable;
    // otherwise the caller gets null.
    return L && L->Edited && c.Store().LayerWritable(layer) ? L : nullptr;
}

TMapObject *objectAt(MapControlCore &c, int layer, int index)
{
    TMapLayer *L = layerAt(c, layer);
    if (!L || index < 0 || static_cast<size_t>(index) >= L->Objects.size())
        return nullptr;
    return &L->Objects[static_cast<size_t>(index)];
}

void fitImageBox(const TMapLayer &L, TShpObject &shape)
{
    // Only image layers whose first part has at least one point are fitted.
    if (!isImageLayer(L) || shape.Parts.empty() || shape.Parts.front().Points.empty())
        return;
    TRasterObject r = raster::rasterFromShape(shape);
    // When fitting fails, the shape keeps the box it had.
    if (raster::fitRasterToControlPoints(r))
        setBox(shape, {r.XMin, r.YMin, r.XMax, r.YMax});
}

Box mapBoxOf(MapControlCore &c, int layer, const TShpObject &shape)
{
    // boxOf gives layer units; LayerUnits converts the box in place to map coordinates.
    Box b = boxOf(shape);
    LayerUnits units(c.Store(), layer);
    units.toMap(b);
    return b;
}

void takeInBox(MapControlCore &c, int layer, int index, const Box &mapBox)
{
    TMapLayer *L = layerAt(c, layer);
    if (!L || index < 0)
        return;
    // The block is the object index divided by the store's block size, or by 100 when that size is
    // zero. For example, index 250 with size 100 lands in block 2, and Blocks grows to 3 entries
    // if it was shorter.
    const size_t block = static_cast<size_t>(index) / (c.Store().BlockSize() ? c.Store().BlockSize() : 100u);
    if (L->Blocks.size() < block + 1)
        L->Blocks.resize(block + 1);
    TBlockExtent &e = L->Blocks[block];
    growBox(e.XMin, e.YMin, e.XMax, e.YMax, mapBox.XMin, mapBox.YMin, mapBox.XMax, mapBox.YMax);
    // The layer's extent too, so that what fits the layer finds it.
    growBox(L->MtMinX, L->MtMinY, L->MtMaxX, L->MtMaxY, mapBox.XMin, mapBox.YMin, mapBox.XMax, mapBox.YMax);
    // The centre is recomputed from the grown extent, so it always lies midway between the layer's
    // extent bounds.
    L->CenterX = L->MtMinX + (L->MtMaxX - L->MtMinX) / 2;
    L->CenterY = L->MtMinY + (L->MtMaxY - L->MtMinY) / 2;
    // Every selection entry of this object gets the new box, not just the first one.
    for (TSelObject &s : c.Selection().Entries)
        if (s.Layer == layer && s.Index == index) {
            s.XMin = mapBox.XMin;
            s.YMin = mapBox.YMin;
            s.XMax = mapBox.XMax;
            s.YMax = mapBox.YMax;
        }
}

QString objectWords(const TMapLayer &L, int index)
{
    return QStringLiteral("объекта ") + QString::number(index + 1) + QStringLiteral(" слоя ") + L.Name;
}

rings::RingsFault settleStored(const QString &object, const std::vector<TShpParts> &before,
                               std::vector<TShpParts> &parts, QStringList &dropped)
{
    QString gone;
    const rings::RingsFault fault = rings::settleOutline(&before, parts, &gone);
    // A line is added only when settling succeeded and a ring was actually removed; on a fault,
    // nothing is reported.
    if (fault.empty() && !gone.isEmpty())
        dropped << QStringLiteral("У ") + object + QStringLiteral(" убран ") + gone;
    return fault;
}

QString droppedText(const QStringList &dropped)
{
    return dropped.join(u'\n') + QStringLiteral(": он ничего не ограничивал, а с ним объект не сохранить.");
}

void sayDropped(MapControlCore &c, const QStringList &dropped)
{
    if (!dropped.isEmpty())
        c.Store().Notices().information(droppedText(dropped));
}

void journal(MapControlCore &c, int layer, int index)
{
    TMapObject *obj = objectAt(c, layer, index);
    if (!obj)
        return;
    // The places before are passed by value: the new ones replace them only
    // when the change was recorded.
    c.Store().JournalObject(layer, index, obj->JrnOffset, obj->JrnLength, obj->JrnOffset, obj->JrnLength);
}

Box finishEdit(MapControlCore &c, int layer, int index)
{
    TMapLayer *L = layerAt(c, layer);
    TMapObject *obj = objectAt(c, layer, index);
    if (!L || !obj)
        return {};
    // Both modified flags are set even when the shape has no parts.
    L->ObjectsModified = true;
    obj->Modified = true;
    const Box mapBox = mapBoxOf(c, layer, *obj->Shape);
    // An object without parts leaves the block, layer and selection extents unchanged, but is
    // still journalled, and its box is still returned.
    if (!obj->Shape->Parts.empty())
        takeInBox(c, layer, index, mapBox);
    journal(c, layer, index);
    return mapBox;
}

} // namespace mapengine::edit
