#include "app/FTolvane.h"

#include "app/Application.h"
#include "app/FFirstOpen.h"
#include "app/FShowPoint.h"
#include "mapreports/MapReportFunctions.h"
#include "platform/modem/GsmModem.h"
#include "app/FStart.h"
#include "app/HostHooks.h"
#include "dialogs/FFind.h"
#include "dialogs/MapWindowHost.h"
#include "geodesy/LayerProjection.h"
#include "geodesy/Projector.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/ui/FormTranslation.h"
#include "mapengine/ScreenCursors.h"
#include "platform/ui/FormClass.h"
#include "platform/gdi/CursorFile.h"
#include "platform/Paths.h"
#include "platform/db/Table.h"
#include "platform/gdi/Canvas.h"
#include "mapreports/MapPage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>


// The application's message hook: sees the mouse messages of every widget.
class TTolvane::ApplicationEvents : public QObject {
public:
    explicit ApplicationEvents(TTolvane *window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        if (window_->TakeListChoiceClick(watched, event))
            return true;
        switch (event->type()) {
        case QEvent::MouseMove:
            window_->ApplicationEvents1Message(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            break;
        case QEvent::Enter:
        case QEvent::Leave:
            // Every widget hears these, tracked or not: the panel also follows
            // a mouse that enters a control without mouse tracking or leaves.
            window_->ApplicationEvents1Message(QCursor::pos());
            break;
        case QEvent::Hide:
            windowClosed(static_cast<QWidget *>(watched));
            break;
        default:
            break;
        }
        return false;   // never handled here
    }

private:
    // A pop-up or a dialog that closes over the window. What lay under it
    // is painted again, and a dialog that leaves no window active hands
    // the keys back (to a modal one still open, else to its parent's
    // window, else to the map window's). A display without a window manager
    // (a virtual one among them) may do neither: the closed window's picture
    // stayed over the toolbar and the map until the next full redraw, and
    // the map's shortcuts and its layer list waited for a click. Done once
    // the closing is over: the window may be going with its parent.
    void windowClosed(QWidget *closed)
    {
        if (closed == window_->MapLayersPanel) {
            // The layer list's drop-down lies inside the window: what it
            // covered of the toolbar and the map is painted again, as for a
            // pop-up.
            const QRect global(closed->mapToGlobal(QPoint(0, 0)), closed->size());
            QTimer::singleShot(0, this, [this, global] {
                QWidget *top = window_->window();
                if (top->isVisible())
                    repaintUnder(top, QRect(top->mapFromGlobal(global.topLeft()), global.size()).intersected(top->rect()));
            });
            return;
        }
        if (!closed->isWindow())
            return;
        const Qt::WindowType type = closed->windowType();
        if (type != Qt::Popup && type != Qt::Dialog && type != Qt::Tool)
            return;
        QWidget *top = window_->window();
        if (closed == top)
            return;
        const QRect global = closed->frameGeometry();
        const bool activate = type == Qt::Dialog && (!QApplication::activeWindow() || QApplication::activeWindow() == closed);
        QPointer<QWidget> parent = closed->parentWidget() ? closed->parentWidget()->window() : nullptr;
        QPointer<QWidget> modalBefore = QApplication::activeModalWidget() != closed ? QApplication::activeModalWidget() : nullptr;
        QTimer::singleShot(0, this, [this, global, activate, parent, modalBefore] {
            QWidget *top = window_->window();
            if (!top->isVisible())
                return;
            repaintUnder(top, QRect(top->mapFromGlobal(global.topLeft()), global.size()).intersected(top->rect()));
            if (!activate || QApplication::activeWindow())
                return;
            QWidget *next = modalBefore && modalBefore->isVisible() ? modalBefore.data() : nullptr;
            if (!next && parent && parent->isVisible())
                next = parent;
            (next ? next : top)->activateWindow();
        });
    }

    // Each widget under the place: an update of the window alone leaves its
    // children's pixels as they were.
    static void repaintUnder(QWidget *top, const QRect &under)
    {
        if (under.isEmpty())
            return;
        top->update(under);
        for (QWidget *w : top->findChildren<QWidget *>()) {
            if (w->isWindow() || !w->isVisible())
                continue;
            const QRect part = QRect(w->mapFrom(top, under.topLeft()), under.size()).intersected(w->rect());
            if (!part.isEmpty())
                w->update(part);
        }
    }

    TTolvane *window_;
};

QString productKey(const TMapVyk &map)
{
    return QStringLiteral("\\SOFTWARE\\") + map.Settings().RegistryKey;
}

TTolvane::TTolvane(app::ProgramServices &services, TStart *frame)
    : QMdiSubWindow(nullptr), services_(services), frame_(frame)
{
    setObjectName(QStringLiteral("Tolvane"));
    platform::tagForm(this, "TTolvane", "TForm");
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
    // The map draws with the program's style libraries.
    MapImage->SetStyles(&services_.Styles);

    // FormCreate
    // 1. The style tool bars show only for an object that needs them.
    ToolBarText->hide();
    ToolBarPoints->hide();
    ToolBarSymbol->hide();
    ToolBarPick->hide();
    // 2.
    InitProductSettings(*this);
    // 3. The default projection: transverse Mercator on the Krassovsky
    // ellipsoid, central meridian 33° E.
    FProjector = std::make_unique<geodesy::TProjector>();
    FProjector->Reset();
    FProjector->Params.clear();
    FProjector->Params << QStringLiteral("proj=tmerc") << QStringLiteral("ellps=krass") << QStringLiteral("units=m")
                       << QStringLiteral("lon_0=33d0E") << QStringLiteral("lat_0=0d0N") << QStringLiteral("k=1")
                       << QStringLiteral("x_0=6500000") << QStringLiteral("y_0=0");
    FProjector->Apply();
    // The layers' own projections go through the same library.
    FLayerProjections = std::make_unique<geodesy::LayerProjectionLibrary>();
    MapImage->Store().setProjectionLibrary(FLayerProjections.get());
    // 4.
    ToolBarMain->show();
    ToolBarZoom->show();
    // 5.-7. The work folder and the switches.
    const QString key = productKey(*MapImage);
    MapImage->Store().SetWorkDir(MapFunctions::ReadMachineRegString(key, QStringLiteral("TempDir"), QString()));
    MapImage->Settings().Caching = false;
    MapImage->Settings().Compatibility = true;
    MapImage->Settings().WheelReversed =
        MapFunctions::ReadMachineRegString(key, QStringLiteral("TypeWheel"), QStringLiteral("0")) == u"1";
    if (MapImage->Store().WorkDir().isEmpty())
        MapImage->Store().SetWorkDir(QDir::currentPath());
    // 8.
    MapImage->Store().SetProjectFile(QString());
    setWindowTitle(MapImage->Store().ProjectFile());
    // 9. The back buffer and the window take the screen's size.
    const platform::gdi::DeviceMetrics screen = platform::gdi::screenMetrics();
    MapImage->BackBuffer().setSize(screen.horzRes, screen.vertRes);
    setGeometry(0, 0, screen.horzRes, screen.vertRes);
    // 10.
    MapImage->Store().SetBlockSize(100);
    MapImage->Store().SetJournalPos(0);
    MapImage->Store().SetJournalCount(0);
    MapImage->Store().SetTemplateFound(false);
    // 11. The object template for new text and symbol objects.
    TTextRecord &t = MapImage->Store().Template();
    t.FontName = QStringLiteral("Arial Cyr");
    t.FontSize = 10;
    t.FontStyle = 0;
    t.Rotate = 0;
    t.Transparent = 0;
    t.Symbol = u'l';
    t.Reserved291 = 0;
    t.TextColor = 0;
    t.BgTextColor = 0xFFFFFF;
    t.TextAlign = 0;
    t.Reserved307 = 0;
    t.Reserved311 = 0;
    // 12.
    FResizeCount = 0;
    ControlBar->setFixedHeight(82);
    // 13. The search window, made with the map window and kept for the run
    // (the layer-properties dialog comes with its subsystem).
    MakeMapHost();
    InstallMapPictures();
    FindTolvane(MapHost());
    // 14.
    MapFunctions::TranslateForm(objectName());

    fDBF = std::make_unique<platform::db::Table>();
    ApplicationEvents1 = new ApplicationEvents(this);
    ApplicationEvents1->setObjectName(QStringLiteral("ApplicationEvents1"));
    qApp->installEventFilter(ApplicationEvents1);
}

TTolvane::~TTolvane()
{
    // The message hook goes first: the child widgets hidden while the
    // window goes would reach it, and through it this window's members,
    // already gone by then.
    delete ApplicationEvents1;
    ApplicationEvents1 = nullptr;
    // The library goes before the control does.
    MapImage->Store().setProjectionLibrary(nullptr);
    RemoveMapPictures();
    // The kept windows of dialogs/ find no map window from here on.
    FMapHost.reset();
}

TFirstOpen *TTolvane::FirstOpenWindow()
{
    if (!FFirstOpen)
        FFirstOpen = std::make_unique<TFirstOpen>(*this);
    return FFirstOpen.get();
}

TShowPoint *TTolvane::ShowPointWindow()
{
    if (!FShowPoint)
        FShowPoint = std::make_unique<TShowPoint>();
    return FShowPoint.get();
}

TMapStat *TTolvane::MapStatWindow()
{
    if (!FMapStat)
        FMapStat = std::make_unique<TMapStat>(window());
    return FMapStat.get();
}

bool TTolvane::IsActiveForm() const
{
    if (!isVisible())
        return false;
    if (QMdiArea *area = mdiArea(); area && area->activeSubWindow() != this)
        return false;
    return window()->isActiveWindow();
}

// ---------------------------------------------------------------------------
// Showing, activation, resizing, closing

void TTolvane::showEvent(QShowEvent *event)
{
    QMdiSubWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TTolvane::FormShow()
{
    static const std::pair<int, const char *> cursors[] = {
        {10, "zoomin"},      {11, "zoomout"},     {12, "handmove"},    {15, "info"},
        {16, "pointsins"},   {20, "pick"},        {21, "rotate"},      {22, "rotateleft"},
        {23, "rotatetop"},   {25, "pickcopy"},    {30, "polygon"},     {31, "polygonline"},
        {32, "polygonedit"}, {33, "polygonmove"}, {40, "pointnew"}};
    // A missing or unreadable file leaves its slot as it was.
    for (const auto &[number, name] : cursors) {
        const std::optional<QCursor> cursor = platform::loadCursorFile(
            MapImage->Store().ProgramDir() + QStringLiteral("\\cur\\") + QString::fromLatin1(name) + QStringLiteral(".cur"));
        if (cursor)
            mapengine::setScreenCursor(number, *cursor);
    }
    HideCadastralMenus(*this);
}

bool TTolvane::event(QEvent *event)
{
    const bool result = QMdiSubWindow::event(event);
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    // The dropped-down layer list goes with the window's activation: a
    // dialog opened from the toolbar under it would leave it over the
    // toolbar and the map until the mouse came back.
    if (event->type() == QEvent::WindowDeactivate)
        MapLayersPanel->hide();
    return result;
}

void TTolvane::FormActivate()
{
    if (!FActivated) {
        FActivated = true;
        QString name = MapFunctions::ReadMachineRegString(productKey(*MapImage), QStringLiteral("LastOpenTvpFile"),
                                                          QString());
        if (!platform::fileExists(name))
            name.clear();
        if (name.isEmpty())
            FirstOpenWindow()->show();
        else
            OpenProject(name);
    }
    UpdateToolButtons();
}

void TTolvane::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    FormResize();
}

void TTolvane::FormResize()
{
    // The first resize events come from building and placing the window; only
    // later ones are the user's, and they keep the extent in view. Placing
    // does not refit the view: the frame may reach its maximized size only
    // after the first activation read the project, and a refit (with its
    // margin) would show another scale than the project's and write it back
    // on the next save. The map is still measured and drawn over the new
    // size (Qt places a window with fewer than the five resize events
    // passed over).
    if (IsActiveForm() && !MapImage->Store().Project().Layers.empty()) {
        if (FResizeCount > 4) {
            TMapPoint lowerLeft, upperRight;
            MapImage->LogicalToMap(QPointF(0, -MapImage->View().PictureHeight), lowerLeft);
            MapImage->LogicalToMap(QPointF(MapImage->View().PictureWidth, 0), upperRight);
            MapImage->FitToParent();
            MapImage->ResetPicture();
            ZoomToExtent(lowerLeft.X, lowerLeft.Y, upperRight.X, upperRight.Y);
        } else if (FActivated) {
            MapImage->FitToParent();
            MapImage->ResetPicture();
            ShowStatusText(0, 0);
            RedrawMap();
        }
    }
    ++FResizeCount;
}

void TTolvane::closeEvent(QCloseEvent *event)
{
    // Closing the map window only minimizes it: it lives for the whole run.
    FormClose();
    event->ignore();
    showMinimized();
}

void TTolvane::FormClose() {}
void TTolvane::FormDestroy() {}
void TTolvane::FormKeyUp() {}

// ---------------------------------------------------------------------------
// The message hook: the drop-down layers panel

bool TTolvane::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (watched == LVLayer->viewport())
            LVLayerMouseMove(me->position().toPoint());
        else if (watched == ListLayers->viewport())
            ListLayersMouseMove(me->position().toPoint());
        break;
    }
    case QEvent::MouseButtonPress:
        if (watched == ListLayers->viewport())
            ListLayersMouseDown();
        break;
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            if (watched == ListLayers->viewport())
                ListLayersClick();
            else if (watched == LVLayer->viewport())
                LVLayerClick();
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == ListLayers->viewport()) {
            ListLayersDblClick();
            return true;
        }
        if (watched == LVLayer->viewport()) {
            LVLayerDblClick();
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (watched == ListLayers->viewport()) {
            auto *de = static_cast<QDragMoveEvent *>(event);
            if (ListLayersDragOver(de->source(), de->position().toPoint()))
                de->acceptProposedAction();
            else
                de->ignore();
            return true;
        }
        break;
    case QEvent::Drop:
        if (watched == ListLayers->viewport()) {
            auto *de = static_cast<QDropEvent *>(event);
            ListLayersDragDrop(de->source(), de->position().toPoint());
            // Rows are moved by the window itself; the view must not remove
            // the dragged row as after a move.
            de->setDropAction(Qt::CopyAction);
            de->accept();
            return true;
        }
        break;
    case QEvent::KeyRelease:
        if (watched == EditScale)
            EditScaleKeyUp(static_cast<QKeyEvent *>(event)->key());
        break;
    case QEvent::Paint:
        // The map drawn is painted: the messages held while the project was
        // opened are shown once the painting is over.
        if (watched == MapImage && FHeldMessages == HeldMessages::UntilPainted)
            PostMessagesRelease();
        break;
    case QEvent::Wheel:
        if (watched == MapImage) {
            auto *we = static_cast<QWheelEvent *>(event);
            FormMouseWheel(we->angleDelta().y(), we->modifiers() & Qt::ShiftModifier);
            return true;
        }
        break;
    default:
        break;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void TTolvane::wheelEvent(QWheelEvent *event)
{
    FormMouseWheel(event->angleDelta().y(), event->modifiers() & Qt::ShiftModifier);
    event->accept();
}

void TTolvane::ApplicationEvents1Message(const QPoint &globalPos)
{
    if (!MapImage->Store().Project().Layers.empty() && LayersPanelHitTest(globalPos)) {
        // The row's own position inside its panel, taken as a point of the
        // row and brought to the window: with the row at (2, 2) the panel
        // opens 2 pixels left of the row and 2 pixels below it.
        const QPoint p = LVLayer->mapTo(widget(), QPoint(LVLayer->x(), LVLayer->y() + LVLayer->height()));
        const bool wasHidden = MapLayersPanel->isHidden();
        MapLayersPanel->move(p.x() - 4, p.y());
        if (wasHidden)
            SizeLayersPanel();
        MapLayersPanel->show();
        MapLayersPanel->raise();
    } else {
        MapLayersPanel->hide();
    }
}

// ---------------------------------------------------------------------------
// Enabling of the edit commands

namespace {
bool validLayerIndex(const TMapProject &p, int index)
{
    return index >= 0 && static_cast<size_t>(index) < p.Layers.size();
}
} // namespace

void TTolvane::MainMenu1Change()
{
    const TMapProject &project = MapImage->Store().Project();
    const auto &selection = MapImage->Selection().Entries;
    const int active = project.ActiveLayer;
    const bool activeValid = validLayerIndex(project, active);
    const bool pick = PBPick->isChecked();
    const size_t selected = selection.size();

    mSplit->setEnabled(pick && selected > 1);
    mUnSplit->setEnabled(pick && selected >= 1);
    mRevase->setEnabled(pick && selected >= 1);
    nSatistic->setEnabled(selected >= 1);
    nObjectNew->setEnabled(activeValid && project.Layers[active].MapType != 2);
    nObjectEdit->setEnabled(selected == 1 && validLayerIndex(project, selection[0].Layer) &&
                            project.Layers[selection[0].Layer].MapType != 2);
    bool buffers = activeValid && pick && selected >= 1;
    if (buffers) {
        const TMapLayer &layer = project.Layers[active];
        buffers = layer.MapType == 8 || (layer.MapType == 1 && (layer.ObjType == 2 || layer.ObjType == 3));
    }
    mBufferForPoly->setEnabled(buffers);
    mBufferForLine->setEnabled(buffers);
    mBufferForPoint->setEnabled(buffers);
    // The first selected object's layer is looked up only when it exists.
    mObjectDelete->setEnabled(selected >= 1 && !(validLayerIndex(project, selection[0].Layer) &&
                                                 project.Layers[selection[0].Layer].MapType == 2));
}

// ---------------------------------------------------------------------------
// Window and help commands

void TTolvane::N27Click()
{
    if (frame_)
        frame_->close();
}

void TTolvane::nHelpClick()
{
    // The help file has no viewer on this platform; the topic is kept so that
    // a viewer can be attached.
    FLastHelpTopic = QStringLiteral("projects");
}

void TTolvane::nAboutClick() {}

void TTolvane::wOrderClick()
{
    ShowHostWindow(QStringLiteral("Order"));
}

void TTolvane::wCertificateClick()
{
    ShowHostWindow(QStringLiteral("Certificate"));
}

void TTolvane::N116Click()
{
    ShowHostWindow(QStringLiteral("Main"));
}

void TTolvane::wBuildingClick()
{
    ShowHostWindow(QStringLiteral("Building"));
}

void TTolvane::N117Click()
{
    ShowHostWindow(QStringLiteral("TechDoc"));
}

void TTolvane::N123Click()
{
    ShowHostWindow(QStringLiteral("Gosakt"));
}

void TTolvane::N126Click()
{
    ShowHostWindow(QStringLiteral("Lease"));
}

void TTolvane::wBookRegClick()
{
    ShowHostWindow(QStringLiteral("BookReg"));
}

void TTolvane::N125Click()
{
    ShowHostWindow(QStringLiteral("RegCard"));
}

void TTolvane::N89Click()
{
    ShowHostWindow(QStringLiteral("Estimate"));
}

void TTolvane::N127Click() {}

void TTolvane::N17Click()
{
    ShowHostWindow(QStringLiteral("Cascade"));
}

void TTolvane::N128Click()
{
    ShowHostWindow(QStringLiteral("ArrangeIcons"));
}

void TTolvane::N11Click()
{
    ShowHostWindow(QStringLiteral("Vertical"));
}

void TTolvane::N55Click()
{
    ShowHostWindow(QStringLiteral("Horizontal"));
}
