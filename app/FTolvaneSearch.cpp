// The search commands of the map window ("Найти...", "Продолжить поиск",
// "Быстрый поиск"), the closing of the attribute windows' queries, and what
// the search and attribute windows of the dialogs reach of this window.

#include "app/FTolvane.h"
#include "app/LayerListRows.h"
#include "dialogs/EdInfo.h"
#include "dialogs/FEditTable.h"
#include "dialogs/FFind.h"
#include "dialogs/MapWindowHost.h"
#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Adapter through which the dialogs reach this window. It keeps only a reference to the window, so
// it must not outlive it; MakeMapHost gives ownership to FMapHost.
class WindowHost : public dialogs::MapWindowHost {
public:
    explicit WindowHost(TTolvane &w) : w_(w) {}
    MapControlCore *mapControl() override { return w_.MapImage; }
    int activeLayer() const override { return w_.ShownLayerIndex(); }
    std::vector<int> layerListOrder() const override
    {
        std::vector<int> order;
        // Each row of the layer list, top to bottom, is turned into a layer index by
        // ListLayerIndex. An empty list gives an empty order.
        for (int row = 0; row < w_.ListLayers->topLevelItemCount(); ++row)
            order.push_back(w_.ListLayerIndex(row));
        return order;
    }
    TMapExtent LocateObject(int layer, int index, bool select) override
    {
        return w_.LocateObject(layer, index, select);
    }
    void CentreAndRedraw(double x, double y) override { w_.CentreAndRedraw(x, y); }
    void ZoomToExtent(double x1, double y1, double x2, double y2) override { w_.ZoomToExtent(x1, y1, x2, y2); }
    void RedrawMap() override { w_.RedrawMap(); }
    void TablesWritten() override
    {
        // Every layer of the project has its table rows noted again, not only the layers a dialog
        // wrote; the tool buttons are then updated to match.
        for (int layer = 0; layer < static_cast<int>(w_.MapImage->Store().Project().Layers.size()); ++layer)
            w_.MapImage->Store().NoteTableRows(layer);
        w_.UpdateToolButtons();
    }
    void setSearchStatus(const QString &text) override
    {
        const QList<QLabel *> panels = platform::statusPanels(w_.MapStatusBar);
        // Only the sixth panel takes the search status. With fewer than six panels the text is
        // dropped without notice.
        if (panels.size() > 5) {
            panels[5]->setText(text);
            // The panel is narrow: what it cuts off is read in its hint.
            panels[5]->setToolTip(text);
        }
    }
    void showStatusNote(const QString &text) override
    {
        const QList<QLabel *> panels = platform::statusPanels(w_.MapStatusBar);
        // Notes go to the fifth panel, with the same silent drop when the bar has fewer panels.
        if (panels.size() > 4) {
            panels[4]->setText(text);
            panels[4]->setToolTip(text);
        }
    }
    bool infoToolDown() const override { return w_.tbInfo->isChecked(); }
    void drawSelectionOverlay(int entry) override { w_.MapImage->DrawSelectionOverlay(entry); }
    void RefreshLayerRow(int layer) override { w_.RefreshLayerRow(layer); }
    QIcon bitmapIcon(int index) const override { return w_.BitmapList(index); }
    bool openUrl(const QUrl &url) override { return w_.Services().openUrl(url); }
    void popupStyleMenu(StylePopup popup, const QString &target, const QWidget *under) override
    {
        // The array is indexed by the popup kind's numeric value, so its order must follow the
        // StylePopup enumeration: size, scale, width, pen mode, fill.
        QMenu *menus[] = {w_.PMenuSize, w_.PMenuZoom, w_.PMenuWidth, w_.pMenuPenMode, w_.PMenuStylePlan};
        QMenu *menu = menus[static_cast<int>(popup)];
        // The target is stored before the popup opens, since the chosen item delivers its value to
        // whatever FStyleTarget names. It is stored even when no menu or control is given.
        w_.FStyleTarget = target;
        if (menu && under)
            menu->popup(under->mapToGlobal(QPoint(0, under->height())));
    }
    void stepTextRotation(const QString &target, int step, double value) override
    {
        // The target must be set first: SetTextRotation sends the new angle either to the text
        // tool bar or to a style dialog, depending on FStyleTarget.
        w_.FStyleTarget = target;
        w_.SetTextRotation(step, value);
    }
    dialogs::DialogSeams &dialogSeams() override { return w_.Services().dialogSeams(); }
    reports::ReportEngine &reportEngine() override { return w_.Services().reportEngine(); }

private:
    TTolvane &w_;
};

} // namespace

void TTolvane::MakeMapHost()
{
    // Built once per window; MapHost() hands this object to the search and style dialogs.
    FMapHost = std::make_unique<WindowHost>(*this);
}

void TTolvane::N35Click()
{
    // Only layers of points, lines and polygons and the exchange kind have
    // their tables searched.
    const int layer = ShownLayerIndex();
    if (!ValidLayer(layer))
        return;
    // MapType is read from the project's layer record for the layer shown in the list.
    const int kind = MapImage->Store().Project().Layers[static_cast<size_t>(layer)].MapType;
    if (kind == 0 || kind == 1 || kind == 8)
        platform::execModal(*FindTolvane(MapHost()));
}

void TTolvane::N57Click()
{
    // Repeats the search with the find dialog's current criteria by pressing its Next button,
    // without opening the dialog as a modal window.
    FindTolvane(MapHost())->BtnNext->click();
}

void TTolvane::N121Click()
{
    // Quick search opens its own dialog modally, with no check of the layer's kind.
    platform::execModal(*FirstFind(MapHost()));
}

