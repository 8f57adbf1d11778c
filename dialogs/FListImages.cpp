/*
 * Lists the raster objects of the map window's active layer as checkable rows and acts on the
 * current row: it changes the image file, deletes the object, registers the image to control
 * points, zooms to it, or shows and hides it. FormShow fills the list and records the layer and
 * its Edited flag in layer_ and wasEditable_. done puts that flag back. Each action passes the
 * list row to the map as the object index and first checks it with usable. Writes go through store
 * or storeRegisteredImage, which mark the layer edited before writing.
 */
#include "dialogs/FListImages.h"

#include "dialogs/FRegForm.h"
#include "dialogs/MapWindowHost.h"
#include "dialogs/OpenImage.h"
#include "geodesy/RegistrationFiles.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/ui/FormTranslation.h"
#include "mapdata/ui/ShowNotices.h"
#include "mapengine/EditSupport.h"
#include "mapengine/MapControlCore.h"
#include "platform/Paths.h"
#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"
#include "raster/RasterObject.h"

#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The one window, made on first use and bound again to the given map window on each call.
TListImages *ListImagesInstance = nullptr;
}

TListImages *ListImages(dialogs::MapWindowHost &map)
{
    if (!ListImagesInstance)
        ListImagesInstance = new TListImages(nullptr);
    ListImagesInstance->setMapWindow(map);
    return ListImagesInstance;
}

// Fits the record to its control points after loading the raster's size and showing the store's
// notices. When the fit fails it warns about collinear points and returns false without writing.
// Otherwise it marks the layer edited, writes the record and returns its box through the four
// outputs.
bool storeRegisteredImage(MapControlCore &map, int layer, int index, TRasterObject &record, double &xMin,
                          double &yMin, double &xMax, double &yMax)
{
    map.LoadRasterSize(record);
    mapdata::ui::showNotices(map.Store().Notices());
    if (!map.FitRasterToControlPoints(record)) {
        platform::messageDlg(georef::collinearPointsMessage(), platform::MsgType::Warning, platform::mbOK);
        return false;
    }
    if (TMapLayer *L = mapengine::edit::layerAt(map, layer))
        L->Edited = true;
    map.WriteRasterObject(layer, index, record);
    xMin = record.XMin;
    yMin = record.YMin;
    xMax = record.XMax;
    yMax = record.YMax;
    return true;
}

TListImages::TListImages(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ListImages"));
    platform::tagForm(this, "TListImages", "TForm");
    setWindowTitle(QStringLiteral("Инспектор изображений слоя"));
    resize(420, 320);
    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    body->addWidget(bar);
    CheckListBox = platform::named(new QListWidget(this), "CheckListBox", "TCheckListBox");
    body->addWidget(CheckListBox, 1);

    // Each action goes on the dialog and on the toolbar and is connected to its slot; the list
    // below also takes the same four actions as its context menu.
    auto action = [&](QAction *&a, const char *name, const QString &text, auto slot) {
        a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        bar->addAction(a);
    };
    action(aChange, "aChange", QStringLiteral("Изменить"), [this] { ChangePicture(currentRow()); });
    action(aDelete, "aDelete", QStringLiteral("Удалить"), [this] { DeleteObject(currentRow()); });
    action(aRegister, "aRegister", QStringLiteral("Координирование"), [this] { RegisterObject(currentRow()); });
    action(aSelect, "aSelect", QStringLiteral("Выбрать"), [this] { SelectObject(currentRow()); });
    CheckListBox->setContextMenuPolicy(Qt::ActionsContextMenu);
    CheckListBox->addActions({aChange, aDelete, aRegister, aSelect});
    connect(CheckListBox, &QListWidget::itemDoubleClicked, this, [this] { ChangePicture(currentRow()); });
    connect(CheckListBox, &QListWidget::itemActivated, this, [this] { SelectObject(currentRow()); });
    // filling_ keeps FormShow's own setCheckState calls from reaching SetShown and writing every
    // record back.
    connect(CheckListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!filling_)
            SetShown(CheckListBox->row(item), item->checkState() == Qt::Checked);
    });
    MapFunctions::TranslateForm(objectName());
}

MapControlCore *TListImages::map() const
{
    return mapWindow().mapControl();
}

int TListImages::currentRow() const
{
    return CheckListBox->currentRow();
}

void TListImages::FormShow()
{
    filling_ = true;
    CheckListBox->clear();
    MapControlCore *m = map();
    layer_ = mapWindow().activeLayer();
    TMapLayer *L = m ? mapengine::edit::layerAt(*m, layer_) : nullptr;
    // wasEditable_ is false when there is no layer, and done then has nothing to restore.
    wasEditable_ = L && L->Edited;
    if (L) {
        for (int i = 0; i < static_cast<int>(L->Objects.size()); ++i) {
            TRasterObject record;
            // The shape type is cleared so that a record the read leaves untouched is skipped by
            // the test below.
            record.ShapeType = 0;
            m->ReadRasterObject(layer_, i, record);
            // Only objects of the raster shape type or of type 15 get a row.
            if (record.ShapeType != shp::stRaster && record.ShapeType != 15)
                continue;
            auto *item = new QListWidgetItem(record.ImageName.trimmed(), CheckListBox);
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            // ImageFlag 0 means shown, the same value SetShown writes for a checked row.
            item->setCheckState(record.ImageFlag == 0 ? Qt::Checked : Qt::Unchecked);
            // Deleted objects still get a row, but it is disabled so usable refuses it.
            if (L->Objects[static_cast<size_t>(i)].Deleted)
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        }
    }
    filling_ = false;
}

void TListImages::Execute()
{
    FormShow();
    platform::execModal(*this);
}

void TListImages::done(int result)
{
    // Puts the layer's Edited flag back to what FormShow found, whatever the actions set
    // meanwhile.
    if (MapControlCore *m = map())
        if (TMapLayer *L = mapengine::edit::layerAt(*m, layer_))
            L->Edited = wasEditable_;
    QDialog::done(result);
}

bool TListImages::usable(int row) const
{
    MapControlCore *m = map();
    TMapObject *obj = m ? mapengine::edit::objectAt(*m, layer_, row) : nullptr;
    QListWidgetItem *item = CheckListBox->item(row);
    // All four conditions must hold: a map, an object at that index, the object not deleted, and
    // its row enabled.
    return obj && item && !obj->Deleted && (item->flags() & Qt::ItemIsEnabled);
}

void TListImages::store(int row, const TRasterObject &record)
{
    MapControlCore &m = *map();
    if (TMapLayer *L = mapengine::edit::layerAt(m, layer_))
        L->Edited = true;
    m.WriteRasterObject(layer_, row, record);
    mapWindow().RedrawMap();
}

void TListImages::ChangePicture(int row)
{
    if (!usable(row))
        return;
    MapControlCore &m = *map();
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Открыть изображение");
    request.filter = dialogs::openImageFilter();
    request.initialDir = m.Store().WorkDir();
    request.fileName = CheckListBox->item(row)->text();
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    // A cancelled dialog or an empty choice leaves the record as it is.
    if (!answer.accepted || answer.files.isEmpty())
        return;
    TRasterObject record;
    if (!m.ReadRasterObject(layer_, row, record))
        return;
    // The record keeps 200 characters of the name.
    record.ImageName = MapFunctions::RelativeFileName(answer.files.front(), m.Store().WorkDir()).left(200);
    // The record is stored whether or not this fit succeeds.
    m.FitRasterToControlPoints(record);
    store(row, record);
    CheckListBox->item(row)->setText(record.ImageName);
}

void TListImages::DeleteObject(int row)
{
    if (!usable(row))
        return;
    MapControlCore &m = *map();
    TMapLayer *L = mapengine::edit::layerAt(m, layer_);
    TMapObject *obj = mapengine::edit::objectAt(m, layer_, row);
    // Deletion clears the object's shape and marks both the object and its layer. The change is
    // journalled and the row disabled, so later actions on it are refused.
    obj->Shape.clearParts();
    L->ObjectsDeleted = true;
    obj->Deleted = true;
    mapengine::edit::journal(m, layer_, row);
    CheckListBox->item(row)->setFlags(CheckListBox->item(row)->flags() & ~Qt::ItemIsEnabled);
    mapWindow().RedrawMap();
}

void TListImages::RegisterObject(int row)
{
    if (!usable(row))
        return;
    MapControlCore &m = *map();
    TRasterObject record;
    if (!m.ReadRasterObject(layer_, row, record))
        return;
    TRegForm form(this, m.Store().WorkDir(), m.Imaging());
    // Only a result of 1 from the registration form goes on to fitting and storing.
    if (form.Execute(record) != 1)
        return;
    // The returned box is not used here; only success decides the redraw.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (storeRegisteredImage(m, layer_, row, record, x1, y1, x2, y2))
        mapWindow().RedrawMap();
}

void TListImages::SelectObject(int row)
{
    if (!usable(row))
        return;
    TRasterObject record;
    if (map()->ReadRasterObject(layer_, row, record))
        mapWindow().ZoomToExtent(record.XMin, record.YMin, record.XMax, record.YMax);
}

void TListImages::SetShown(int row, bool shown)
{
    if (!usable(row))
        return;
    TRasterObject record;
    if (!map()->ReadRasterObject(layer_, row, record))
        return;
    // A checked row writes 0 (shown) and an unchecked row writes 1; store then writes the record
    // and redraws the map.
    record.ImageFlag = shown ? 0 : 1;
    store(row, record);
}
