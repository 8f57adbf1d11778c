#pragma once
// What the search window, the attribute panel and the table editor need of
// the map window, which lies above them: its map control, its layer rows,
// locating and showing objects, the status text and the information tool;
// and the style popups the layer and label dialogs open.
// The map window hands its host to the windows it opens (their factories
// take it) and to the dialog seams it calls; without one there is no map and
// the windows find nothing.

#include "dialogs/DialogSeams.h"
#include "mapengine/MapControlCore.h"
#include "platform/ui/UrlOpener.h"
#include "reports/output/ReportEngine.h"

#include <QIcon>

#include <memory>
#include <vector>

class QWidget;

namespace dialogs {

class MapWindowHost {
public:
    MapWindowHost() : alive_(this, [](MapWindowHost *) {}) {}
    MapWindowHost(const MapWindowHost &) = delete;
    MapWindowHost &operator=(const MapWindowHost &) = delete;
    virtual ~MapWindowHost() = default;
    // The map control; null without a map window.
    virtual MapControlCore *mapControl() { return nullptr; }
    // The table index of the active-layer row; -1 without one.
    virtual int activeLayer() const { return -1; }
    // The table indices of the layer list's rows in list order.
    virtual std::vector<int> layerListOrder() const { return {}; }
    // The object's box from its layer file; with select it becomes the only
    // selected object and the view centres on it.
    virtual TMapExtent LocateObject(int, int, bool) { return {}; }
    virtual void CentreAndRedraw(double, double) {}
    virtual void ZoomToExtent(double, double, double, double) {}
    virtual void RedrawMap() {}
    // An SQL statement wrote rows of tables: a layer whose rows it deleted
    // or added is marked changed (MapDataCore::NoteTableRows).
    virtual void TablesWritten() {}
    // The status bar's sixth panel.
    virtual void setSearchStatus(const QString &) {}
    // A note of what a command did, on the status line where the map
    // window's commands say theirs (a figure stored rounded to its field).
    virtual void showStatusNote(const QString &) {}
    // Whether the information tool is down.
    virtual bool infoToolDown() const { return false; }
    // Draws the selection's marks with one entry marked (-1: none).
    virtual void drawSelectionOverlay(int) {}
    // The layer's row in the layer list shows the layer anew.
    virtual void RefreshLayerRow(int) {}
    // Image `index` of the map window's bitmap list; null when none.
    virtual QIcon bitmapIcon(int) const { return {}; }
    // Opens a file or an address as the program opens them (the attribute
    // panel's attached files); false when nothing could start.
    virtual bool openUrl(const QUrl &url) { return platform::openUrl(url); }

    // The map window's shared style popups, opened under a dialog's control
    // with the style target set ("Layer", "LayerScaleMin", "Label",
    // "NewLabelTextScale" ...); the choice reaches the target's
    // dialogs::StyleDialog (DialogSeams::styleDialog).
    enum class StylePopup { Size, Scale, Width, PenMode, Fill };
    virtual void popupStyleMenu(StylePopup, const QString &, const QWidget *) {}
    // Steps a rotation for the style target (1: 45 degrees up, 2: down) and
    // hands the result to the target's SetFontRotate.
    virtual void stepTextRotation(const QString &, int, double) {}

    // The dialogs the map window's commands open, and the frame's report
    // engine, as the program's services hold them; without a map window the
    // libraries' own.
    virtual DialogSeams &dialogSeams() { return defaultDialogs_; }
    // The style libraries and renderers the map draws with (its control's);
    // without a map control, none.
    virtual mapengine::StyleServices &styles()
    {
        MapControlCore *map = mapControl();
        return map ? map->Styles() : mapengine::noStyleLibraries();
    }
    virtual reports::ReportEngine &reportEngine() { return defaultReports_; }

private:
    friend class MapWindowLink;
    DialogSeams defaultDialogs_;
    reports::ReportEngine defaultReports_;
    // Owns nothing; it ends with the host, so the windows that keep a link
    // to it see it go.
    std::shared_ptr<MapWindowHost> alive_;
};

// No map window: what a window finds before a map window opened it and after
// the one that did has gone.
inline MapWindowHost &noMapWindow()
{
    static MapWindowHost none;
    return none;
}

// What a window made once per process keeps of the map window that opened it
// last (its factory takes the map window). Such a window outlives map windows
// (the frame closes before the windows are freed; tests make one map window
// after another), so it must not reach one that has gone: then it has none.
class MapWindowLink {
public:
    MapWindowHost &mapWindow() const
    {
        const std::shared_ptr<MapWindowHost> host = host_.lock();
        return host ? *host : noMapWindow();
    }
    void setMapWindow(MapWindowHost &host) { host_ = host.alive_; }

private:
    std::weak_ptr<MapWindowHost> host_;
};

} // namespace dialogs
