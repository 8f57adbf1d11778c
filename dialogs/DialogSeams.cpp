/*
 * The default DialogSeams opens each dialog through its accessor (ProLayer, EditTable, ProLegend,
 * NewMapPoint, EditInfo, FindPoint, MapView, TRegForm) and answers with that dialog's own result.
 * Calls that work on the map pass the map window on, so each dialog acts for the window that
 * asked. styleDialog routes the style popups to whichever layer or label dialog is currently on
 * screen, and to nothing while that dialog is hidden.
 */
#include "dialogs/DialogSeams.h"

#include "dialogs/EdInfo.h"
#include "dialogs/FMapView.h"
#include "dialogs/FProLayer.h"
#include "dialogs/FProLegend.h"
#include "dialogs/FEditTable.h"
#include "dialogs/FFindPoint.h"
#include "dialogs/FListImages.h"
#include "dialogs/FNewMapPoint.h"
#include "dialogs/FRegForm.h"
#include "dialogs/MapWindowHost.h"
#include "dialogs/LabelDialogs.h"
#include "platform/UserAnswers.h"

namespace dialogs {

// The label dialogs and the pickers are shown in StyleSeams.cpp.
bool DialogSeams::ShowLayerProperties(MapWindowHost &map, int layer)
{
    return ProLayer(map)->Execute(layer);
}
bool DialogSeams::ShowTableEditor(const QString &tablePath)
{
    return EditTable()->Execute(tablePath);
}
bool DialogSeams::ShowLegendEditor(MapWindowHost &map, int layer)
{
    return ProLegend(map)->Execute(layer);
}
bool DialogSeams::ShowCoordinateList(MapWindowHost &map, const QString &mode)
{
    return NewMapPoint(map)->Execute(mode);
}
bool DialogSeams::ShowEditInfo(MapWindowHost &map)
{
    // The panel is modeless: it is shown, raised and activated so it comes in front of the map
    // window, and then refilled from the selection. When it was already the active window, no
    // activation change fires its own refill, so the explicit call covers that case.
    TEditInfo *panel = EditInfo(map);
    panel->show();
    panel->raise();
    panel->activateWindow();
    panel->ShowLayerInfo();
    return true;
}
bool DialogSeams::RegisterImage(MapWindowHost &window, int layer, int index, double &xMin, double &yMin,
                                double &xMax, double &yMax)
{
    // No map control, or a raster object that cannot be read at that layer and index, ends the
    // call before any window opens.
    MapControlCore *map = window.mapControl();
    TRasterObject record;
    if (!map || !map->ReadRasterObject(layer, index, record))
        return false;
    TRegForm form(nullptr, map->Store().WorkDir(), map->Imaging());
    // Any result other than 1 leaves the object as it was and answers false; only then are the
    // record and box stored.
    if (form.Execute(record) != 1)
        return false;
    return storeRegisteredImage(*map, layer, index, record, xMin, yMin, xMax, yMax);
}
bool DialogSeams::AskPoint(QString &x, QString &y)
{
    return FindPoint()->Ask(x, y);
}
// The popups' choices go to the dialog of the target's kind while it is shown
// (the label entry's dialog opens over the layer dialog: both are shown).
StyleDialog *DialogSeams::styleDialog(StyleDialogKind kind)
{
    // The chosen dialog is held twice, as a QDialog to ask whether it is visible and as the
    // StyleDialog that receives the choices; both point to the same object.
    QDialog *dialog = nullptr;
    StyleDialog *receiver = nullptr;
    if (kind == StyleDialogKind::Layer) {
        TProLayer *layer = ExistingProLayer();
        dialog = layer;
        receiver = layer;
    } else {
        TLabelForm *label = ExistingLabelForm(kind);
        dialog = label;
        receiver = label;
    }
    // A dialog that exists but is hidden counts as absent, so popup choices are not written into a
    // window nobody sees.
    return dialog && dialog->isVisible() ? receiver : nullptr;
}
bool DialogSeams::ShowObjectView(MapWindowHost &map)
{
    TMapView *view = MapView(map);
    view->Hint = QStringLiteral("Tolvane");
    view->FormActivate();
    // Runs modally until the view closes and always answers true, whatever the view's result.
    platform::execModal(*view);
    return true;
}

} // namespace dialogs
