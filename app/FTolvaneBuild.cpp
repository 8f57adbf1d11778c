// Construction of the map window's controls: names, captions, hints and
// shortcuts as the window's design gives them, and the handlers they call.

#include "app/FTolvane.h"

#include "app/FormControls.h"
#include "app/StatusTexts.h"
#include "dialogs/LayerForm.h"
#include "platform/ui/FormClass.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using app::linkedItem;
using app::listAction;
using app::menuItem;
using app::separatorItem;
using app::subMenu;

namespace {

// Creates one top-level menu of the window's bar. The menu's QObject parent is the owner window,
// not the bar, so it lives as long as the window. bar->addMenu only puts the menu's action on the
// bar. buildMainMenu keeps the returned pointer, fills it with items and connects its aboutToShow
// signal.
QMenu *topMenu(QMenuBar *bar, QWidget *owner, const char *name, const QString &caption)
{
    auto *m = new QMenu(caption, owner);
    m->setObjectName(QString::fromLatin1(name));
    platform::setFormClass(m, "TMenuItem");
    bar->addMenu(m);
    return m;
}

// Creates a popup menu that is not attached to any bar. It appears only where code shows it:
// PMenuLayers through popup() from the layer lists, and pMenuDraw as the menu of the pbCosmetic
// button.
QMenu *popupMenu(QWidget *owner, const char *name)
{
    auto *m = new QMenu(owner);
    m->setObjectName(QString::fromLatin1(name));
    platform::setFormClass(m, "TPopupMenu");
    return m;
}

// Creates a tool bar that holds 16×16 icons and cannot be dragged. It is placed in neither a
// layout nor a window here: buildToolBars puts each bar into one of the two row layouts of
// ControlBar, and the order of those addWidget calls sets the order on screen.
QToolBar *toolBar(QWidget *parent, const char *name)
{
    auto *t = new QToolBar(parent);
    t->setObjectName(QString::fromLatin1(name));
    platform::setFormClass(t, "TToolBar");
    t->setIconSize(QSize(16, 16));
    t->setMovable(false);
    return t;
}

// Creates a line edit of fixed pixel width, so the tool bar rows keep their layout whatever the
// text is. The hint defaults to empty, and callers that pass none still go through app::setHint
// with an empty string.
QLineEdit *edit(QWidget *parent, const char *name, int width, const QString &hint = {})
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    platform::setFormClass(e, "TEdit");
    e->setFixedWidth(width);
    app::setHint(e, hint);
    return e;
}

// Creates a fixed 24×20 sunken panel used as a style sample on the tool bars. The caller passes
// the form class, either "TImage" or "TShape", and the sample image or colour is set outside this
// function.
QLabel *picture(QWidget *parent, const char *name, const char *cls, const QString &hint = {})
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    platform::setFormClass(l, cls);
    l->setFixedSize(24, 20);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    app::setHint(l, hint);
    return l;
}

// Creates a flat (auto-raise) button with a glyph icon and a hint. It is not added to any bar
// here, so each caller must add it, either to a tool bar with addWidget or to the scale field's
// row layout.
QToolButton *speedButton(QWidget *parent, const char *name, const QString &hint, const QString &glyph)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    platform::setFormClass(b, "TSpeedButton");
    b->setAutoRaise(true);
    b->setIcon(app::glyphIcon(glyph));
    app::setHint(b, hint);
    return b;
}

// A tool button that performs an action of the action list, with the
// action's hint; its enabled state is its own.
QToolButton *actionButton(QToolBar *bar, const char *name, QAction *action, const QIcon &icon)
{
    // The hint is the action's hint, or the action's text when that hint is empty. For example,
    // aOpenLayer has the hint "Открыть слой", which becomes the button's hint.
    QToolButton *b = app::toolButton(bar, name, app::hintOf(action).isEmpty() ? action->text() : app::hintOf(action),
                                     icon);
    // The action is the context object of this connection, so the connection is dropped when the
    // action is destroyed. A click calls trigger(), which runs the handler that buildActions
    // connected to the action's triggered signal. For that reason buildActions must run before
    // buildToolBars.
    QObject::connect(b, &QToolButton::clicked, action, [action] { action->trigger(); });
    bar->addWidget(b);
    return b;
}

// Builds the list used both for the single active-layer row (LVLayer) and for the drop-down layer
// list (ListLayers). Both therefore have the same five columns, with no header and no tree
// indentation.
QTreeWidget *layerListView(QWidget *parent, const char *name)
{
    auto *v = new QTreeWidget(parent);
    v->setObjectName(QString::fromLatin1(name));
    platform::setFormClass(v, "TListView");
    // The columns are 180 + 25 + 25 + 25 pixels wide, plus column 4 at width 0. A minimum section
    // size of 0 and a last section that does not stretch are both needed, or column 4 would be
    // widened to its minimum or to the spare width.
    v->setColumnCount(5);
    v->setHeaderHidden(true);
    v->setRootIsDecorated(false);
    v->setUniformRowHeights(true);
    v->setIndentation(0);
    v->setIconSize(QSize(16, 16));
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setFocusPolicy(Qt::StrongFocus);
    v->header()->setMinimumSectionSize(0);
    v->header()->setStretchLastSection(false);
    v->setColumnWidth(0, 180);
    v->setColumnWidth(1, 25);
    v->setColumnWidth(2, 25);
    v->setColumnWidth(3, 25);
    v->setColumnWidth(4, 0);
    // Tracking is enabled on both the view and its viewport so that mouse moves without a pressed
    // button reach the event filter that buildLayerList installs on the viewport.
    v->setMouseTracking(true);
    v->viewport()->setMouseTracking(true);
    // CustomContextMenu makes the view emit customContextMenuRequested instead of showing a
    // default menu. buildLayerList connects that signal to PMenuLayers.
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    return v;
}

// Denominators of the preset scales, in rising order. The 19 entries feed NM (all 19), NS (19
// created, the first 17 connected) and the 17 text-scale items of PMenuZoom (the first 17, 1:1 to
// 1:200000). Indices 17 and 18 are 300000 and 500000.
const int ScaleDenominators[19] = {1,     50,    100,   200,    500,    1000,   2000,   5000,   10000, 15000,
                                   25000, 30000, 40000, 50000, 100000, 150000, 200000, 300000, 500000};

// Formats a denominator as a scale caption, for example 25000 gives "1:25000".
QString scaleCaption(int d)
{
    return QStringLiteral("1:%1").arg(d);
}

} // namespace

// Looks the index up in FImages, whose keys are sparse: 20, 23, 54–59, 75–80 and 96–98. A key with
// no entry, such as 21, gives a null QIcon rather than an error.
QIcon TTolvane::MapImageList(int index) const
{
    const auto it = FImages.find(index);
    return it == FImages.end() ? QIcon() : it->second;
}

// FBitmaps holds only key 20, a blue cross, while FImages key 20 is red. Every other index returns
// a null icon.
QIcon TTolvane::BitmapList(int index) const
{
    const auto it = FBitmaps.find(index);
    return it == FBitmaps.end() ? QIcon() : it->second;
}

// After buildControls the vector holds the ten line-end kinds, 0 to 9, with the vector index equal
// to the kind. An index below 0 or from 10 up returns a null icon.
QIcon TTolvane::ImgStyleArrowLeft(int index) const
{
    return index >= 0 && index < int(FArrowsLeft.size()) ? FArrowsLeft[size_t(index)] : QIcon();
}

QIcon TTolvane::ImgStyleArrowRight(int index) const
{
    return index >= 0 && index < int(FArrowsRight.size()) ? FArrowsRight[size_t(index)] : QIcon();
}

namespace {

// A line-end sample: a line with the end of kind 0 .. 9 at its right end
// (mirrored for the start of a line).
QIcon lineEndPicture(int kind, bool atStart)
{
    // Draws a 32×16 transparent sample. The line runs from x 2 to x 29 at y 8, and the end is
    // drawn at the right unless atStart flips the picture.
    QPixmap pm(32, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (atStart) {
        // The translation followed by a scale of −1 maps x to 32 − x, so the same drawing code
        // puts the head at the left end for the start of a line.
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(2, 8, 29, 8);
    // Half the opening angle of the head for each kind. Kind 0 draws no head because the test
    // below starts at 1. For example, kind 3 uses 30° and a length of 10, which puts the wing
    // points at about (20.3, 3) and (20.3, 13) from a tip at (29, 8).
    const int angle[10] = {0, 20, 20, 30, 30, 45, 45, 45, 90, 45};
    if (kind > 0 && kind < 10) {
        const double a = angle[kind] * M_PI / 180;
        // Kind 8 uses 90° with a length of 6. Because cos 90° is 0, both wings sit at x 29, from y
        // 2 to y 14, and form a cross bar instead of a head.
        const double len = kind == 8 ? 6 : 10;
        // Kind 9 puts its tip at x 19, inside the line, and uses dir +1 so the wings open towards
        // the right. The head then points back along the line. For example, one wing point is at
        // about (26.1, 0.9).
        const QPointF tip = kind == 9 ? QPointF(19, 8) : QPointF(29, 8);
        const double dir = kind == 9 ? 1 : -1;
        const QPointF l(tip.x() + dir * len * std::cos(a), tip.y() - len * std::sin(a));
        const QPointF r(tip.x() + dir * len * std::cos(a), tip.y() + len * std::sin(a));
        // Kinds 1, 3, 5 and 7 are drawn as filled triangles through the tip and both wing points.
        // Kinds 2, 4, 6, 8 and 9 are drawn as two strokes from the tip.
        if (kind % 2 == 1 && kind != 9) {   // solid heads
            p.setBrush(Qt::black);
            p.drawPolygon(QPolygonF{tip, l, r});
        } else {
            p.drawLine(tip, l);
            p.drawLine(tip, r);
            if (kind == 7) {
                p.drawLine(tip - QPointF(5, 0), l - QPointF(5, 0));
                p.drawLine(tip - QPointF(5, 0), r - QPointF(5, 0));
            }
        }
    }
    // Painting is ended before the pixmap is handed to the icon, because a QPainter must stop
    // using its device before that device is used elsewhere.
    p.end();
    return QIcon(pm);
}

} // namespace

// The order of the build steps matters. Actions come before the menus and tool bars, because
// linkedItem and actionButton use them. Popup menus come before the tool bars, because pbCosmetic
// takes pMenuDraw. The tool bars come before the layer list, because that list is placed in
// LayerRowPanel. The layer list comes before connectStyleToolBars.
void TTolvane::buildControls()
{
    // The picture list: the images the menus, buttons and layer lists use.
    FImages = {
        {20, app::glyphIcon(QStringLiteral("+"), 0xC00000)},    // pick marker
        {23, app::glyphIcon(QStringLiteral("▤"), 0x205080)},    // layer row
        {54, app::glyphIcon(QStringLiteral("◎"), 0x205080)},
        {55, app::glyphIcon(QStringLiteral("↔"), 0x205080)},
        {56, app::glyphIcon(QStringLiteral("✎"), 0x205080)},
        {57, app::glyphIcon(QStringLiteral("⌫"), 0x205080)},
        {58, app::glyphIcon(QStringLiteral("⎘"), 0x205080)},
        {59, app::glyphIcon(QStringLiteral("▣"), 0x205080)},
        {75, app::glyphIcon(QStringLiteral("◉"), 0x008000)},    // visible
        {76, app::glyphIcon(QStringLiteral("○"), 0x808080)},    // hidden
        {77, app::glyphIcon(QStringLiteral("➚"), 0x0050C0)},    // selectable
        {78, app::glyphIcon(QStringLiteral("·"), 0x808080)},    // not selectable
        {79, app::glyphIcon(QStringLiteral("✎"), 0xC05000)},    // editable
        {80, app::glyphIcon(QStringLiteral("⊘"), 0x808080)},    // read-only
        {96, app::glyphIcon(QStringLiteral("▲"), 0x205080)},
        {97, app::glyphIcon(QStringLiteral("▼"), 0x205080)},
        {98, app::glyphIcon(QStringLiteral("■"), 0x205080)},
    };

    // Both vectors get exactly ten pictures here, one per kind in kind order, so
    // ImgStyleArrowLeft(k) and ImgStyleArrowRight(k) return kind k, which is also the hint of the
    // arrow menu items.
    FBitmaps = {{20, app::glyphIcon(QStringLiteral("+"), 0x0000C0)}};
    for (int kind = 0; kind < 10; ++kind) {
        FArrowsLeft.push_back(lineEndPicture(kind, true));
        FArrowsRight.push_back(lineEndPicture(kind, false));
    }

    // The client area stacks three things in one zero-margin column: the control bar at the top,
    // the map (stretch 1, so it takes all spare height) and the status bar at the bottom.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setWidget(client);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // A plain QObject that owns the actions. The shortcut loop in buildActions collects them with
    // findChildren using FindDirectChildrenOnly, so every action must be created as a direct child
    // of this object.
    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    platform::setFormClass(ActionList1, "TActionList");
    buildActions();

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    platform::setFormClass(MainMenu1, "TMainMenu");
    // The frame shows these menus in its own bar while this window is active.
    MainMenu1->setNativeMenuBar(false);
    MainMenu1->hide();
    buildPopupMenus();
    buildMainMenu();

    // Added to the column first so it sits above the map. buildToolBars gives it its layout with
    // the two rows of tool bars.
    ControlBar = new QWidget(client);
    ControlBar->setObjectName(QStringLiteral("ControlBar"));
    platform::setFormClass(ControlBar, "TControlBar");
    column->addWidget(ControlBar);
    buildToolBars();

    MapScrollBox = new QScrollArea(client);
    MapScrollBox->setObjectName(QStringLiteral("MapScrollBox"));
    platform::setFormClass(MapScrollBox, "TScrollBox");
    // With both scroll bars off and a resizable widget, the map control is sized to the visible
    // area rather than to its own contents.
    MapScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MapScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MapScrollBox->setWidgetResizable(true);
    MapScrollBox->setFrameShape(QFrame::NoFrame);
    // The map area is white where the map does not cover it.
    QPalette white = MapScrollBox->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    MapScrollBox->setPalette(white);
    // Created without a parent. setWidget further down reparents it to the scroll area. The
    // installed event filter lets this window see its events before the control does.
    MapImage = new TMapVyk();
    MapImage->setObjectName(QStringLiteral("MapImage"));
    platform::setFormClass(MapImage, "TMapVyk");
    MapImage->setPalette(white);
    MapImage->installEventFilter(this);
    // The control's mouse signals are forwarded to the window's handlers with the button, shift
    // state and pixel position unchanged.
    connect(MapImage, &TMapVyk::MouseDown, this,
            [this](Qt::MouseButton b, TShiftState s, int x, int y) { MapImageMouseDown(b, s, x, y); });
    connect(MapImage, &TMapVyk::MouseMove, this, [this](TShiftState s, int x, int y) { MapImageMouseMove(s, x, y); });
    connect(MapImage, &TMapVyk::MouseUp, this,
            [this](Qt::MouseButton b, TShiftState s, int x, int y) { MapImageMouseUp(b, s, x, y); });
    connect(MapImage, &TMapVyk::DblClick, this, [this] { MapImageDblClick(); });
    MapScrollBox->setWidget(MapImage);
    column->addWidget(MapScrollBox, 1);

    // buildStatusBar creates MapStatusBar, so it must run before the bar can be added to the
    // column.
    buildStatusBar();
    column->addWidget(MapStatusBar);

    // buildLayerList needs LayerRowPanel, which buildToolBars created, and PMenuLayers, which
    // buildPopupMenus created.
    buildLayerList();
    connectStyleToolBars();

    // A ten-second interval. The timer is only created and connected here and is not started.
    TimerIncome = new QTimer(this);
    TimerIncome->setObjectName(QStringLiteral("TimerIncome"));
    platform::setFormClass(TimerIncome, "TTimer");
    TimerIncome->setInterval(10000);
    connect(TimerIncome, &QTimer::timeout, this, [this] { TimerIncomeTimer(); });
}

// Creates the action list. Each listAction call passes the name, caption, category (Screen, Map,
// Layer, Objects or none), an optional shortcut and an optional hint.
void TTolvane::buildActions()
{
    QObject *al = ActionList1;
    const QString screen = QStringLiteral("Screen"), map = QStringLiteral("Map"), layer = QStringLiteral("Layer"),
                  objects = QStringLiteral("Objects");
    aZoomIn = listAction(al, "aZoomIn", QStringLiteral("Уменьшить"), screen, QKeySequence(Qt::Key_F3),
                         QStringLiteral("Уменьшение рисунка"));
    aCopyObjects = listAction(al, "aCopyObjects", QStringLiteral("aCopyObjects"), map,
                              QKeySequence(Qt::CTRL | Qt::Key_C));
    aEditInfo = listAction(al, "aEditInfo", QStringLiteral("EditInfo"), QString(), QKeySequence(Qt::CTRL | Qt::Key_A));
    aCutObjects = listAction(al, "aCutObjects", QStringLiteral("aCutObjects"), map, QKeySequence(Qt::CTRL | Qt::Key_X));
    aPriorObject = listAction(al, "aPriorObject", QStringLiteral("aPriorObject"), QString(),
                              QKeySequence(Qt::CTRL | Qt::Key_Left));
    aNextObject = listAction(al, "aNextObject", QStringLiteral("aNextObject"), QString(),
                             QKeySequence(Qt::CTRL | Qt::Key_Right));
    aPasteObjects = listAction(al, "aPasteObjects", QStringLiteral("aPasteObjects"), map,
                               QKeySequence(Qt::CTRL | Qt::Key_V));
    aDeleteObjects = listAction(al, "aDeleteObjects", QStringLiteral("aDeleteObjects"), map,
                                QKeySequence(Qt::CTRL | Qt::Key_Delete));
    aCancelDraw = listAction(al, "aCancelDraw", QStringLiteral("aCancelDraw"), QString());
    aZoomOut = listAction(al, "aZoomOut", QStringLiteral("Увеличить"), screen, QKeySequence(Qt::Key_F4),
                          QStringLiteral("Увеличение рисунка"));
    aVykView = listAction(al, "aVykView", QStringLiteral("Просмотр объекта"), QString(), QKeySequence(Qt::Key_F6));
    aOpenLayer = listAction(al, "aOpenLayer", QStringLiteral("Открыть ..."), layer, {},
                            QStringLiteral("Открыть слой"));
    aCloseLayer = listAction(al, "aCloseLayer", QStringLiteral("Закрыть слой"), layer, {},
                             QStringLiteral("Закрыть слой"));
    aSplit = listAction(al, "aSplit", QStringLiteral("Объединение"), objects, {}, QStringLiteral("Объединение"));
    aUnSplit = listAction(al, "aUnSplit", QStringLiteral("Разъединение"), objects, {},
                          QStringLiteral("Разъединение"));
    aSaveLayer = listAction(al, "aSaveLayer", QStringLiteral("Сохранить"), layer, {},
                            QStringLiteral("Сохранить слой"));
    aRevase = listAction(al, "aRevase", QStringLiteral("Изменить направление"), objects, {},
                         QStringLiteral("Изменить направление"));
    aProLayer = listAction(al, "aProLayer", QStringLiteral("Параметры слоя"), layer, {},
                           QStringLiteral("Параметры слоя"));
    aProData = listAction(al, "aProData", QStringLiteral("Параметры базы данных"), layer, {},
                          QStringLiteral("Параметры базы данных"));
    aProView = listAction(al, "aProView", QStringLiteral("Параметры отображеия"), layer, {},
                          QStringLiteral("Параметры отображеия"));
    aListImage = listAction(al, "aListImage", QStringLiteral("Инспектр изображений"), layer, {},
                            QStringLiteral("Инспектр изображений"));
    aBufferForPoint = listAction(al, "aBufferForPoint", QStringLiteral("Буфферная зона для точек"), objects, {},
                                 QStringLiteral("Расчёт буфферной зоны для точек"));
    aBufferForLine = listAction(al, "aBufferForLine", QStringLiteral("Буфферная зона для линий"), objects, {},
                                QStringLiteral("Расчёт буфферной зоны для линий"));
    aBufferForPoly = listAction(al, "aBufferForPoly", QStringLiteral("Буфферная зона для полигонов"), objects, {},
                                QStringLiteral("Расчёт буфферной зоны для полигонов"));
    aSaveSelected = listAction(al, "aSaveSelected", QStringLiteral("Сохранить выбранные"), objects, {},
                               QStringLiteral("Сохранить выбранные"));
    aStatistic = listAction(al, "aStatistic", QStringLiteral("Статистика"), QString());

    // Pairs each action with its member handler. An action left out of this table gets no
    // triggered handler from this method.
    const std::pair<QAction *, void (TTolvane::*)()> handlers[] = {
        {aZoomIn, &TTolvane::aZoomInExecute},
        {aCopyObjects, &TTolvane::aCopyObjectsExecute},
        {aEditInfo, &TTolvane::aEditInfoExecute},
        {aPriorObject, &TTolvane::aPriorObjectExecute},
        {aNextObject, &TTolvane::aNextObjectExecute},
        {aPasteObjects, &TTolvane::aPasteObjectsExecute},
        {aZoomOut, &TTolvane::aZoomOutExecute},
        {aVykView, &TTolvane::aVykViewExecute},
        {aOpenLayer, &TTolvane::aOpenLayerExecute},
        {aCloseLayer, &TTolvane::aCloseLayerExecute},
        {aSplit, &TTolvane::aSplitExecute},
        {aUnSplit, &TTolvane::aUnSplitExecute},
        {aSaveLayer, &TTolvane::aSaveLayerExecute},
        {aRevase, &TTolvane::aRevaseExecute},
        {aProLayer, &TTolvane::aProLayerExecute},
        {aProData, &TTolvane::aProDataExecute},
        {aProView, &TTolvane::aProViewExecute},
        {aListImage, &TTolvane::aListImageExecute},
        {aBufferForPoint, &TTolvane::aBufferForPointExecute},
        {aBufferForLine, &TTolvane::aBufferForLineExecute},
        {aBufferForPoly, &TTolvane::aBufferForPolyExecute},
        {aSaveSelected, &TTolvane::aSaveSelectedExecute},
    };
    // The lambda captures handler through an init-capture because C++17 does not allow a
    // structured binding to be captured directly. The member pointer is copied, so each connection
    // calls its own handler.
    for (const auto &[action, handler] : handlers)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });

    // The list's shortcuts work while the map window (or a control in it)
    // has the focus. Where a menu item of the main menu has the same key, the
    // menu item takes it, as menus come before action lists.
    for (QAction *a : ActionList1->findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
        // A shortcut of an action works only once the action is added to a widget.
        // WidgetWithChildrenShortcut limits it to when focus is in this window or one of its
        // controls, so two map windows do not take each other's keys.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    // These two are narrowed further so that Ctrl+A and Ctrl+Delete fire only when the window
    // itself has focus. Typing in EditText or EditScale then keeps those keys for the edit field.
    aEditInfo->setShortcutContext(Qt::WidgetShortcut);
    aDeleteObjects->setShortcutContext(Qt::WidgetShortcut);
}

// Builds the menus in their order on the bar, and the items in their order within each menu. Items
// made with linkedItem show an action from the action list, while menuItem items call their own
// handler.
void TTolvane::buildMainMenu()
{
    QMenuBar *bar = MainMenu1;

    // "Проект"
    N1 = topMenu(bar, this, "N1", QStringLiteral("Проект"));
    nFileNew = menuItem(N1, "nFileNew", QStringLiteral("Новый..."), {}, [this] { nFileNewClick(); });
    nFileOpen = menuItem(N1, "nFileOpen", QStringLiteral("Открыть..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                         [this] { nFileOpenClick(); });
    nFileSave = menuItem(N1, "nFileSave", QStringLiteral("Сохранить"), QKeySequence(Qt::CTRL | Qt::Key_S),
                         [this] { nFileSaveClick(); });
    nFileSaveAs = menuItem(N1, "nFileSaveAs", QStringLiteral("Сохранить как..."), {}, [this] { nFileSaveAsClick(); });
    separatorItem(N1, "N53");
    N54 = menuItem(N1, "N54", QStringLiteral("Экспорт..."), {}, [this] { N54Click(); });
    separatorItem(N1, "N26");
    N27 = menuItem(N1, "N27", QStringLiteral("Выход"), {}, [this] { N27Click(); });

    // "Слой"
    N111 = topMenu(bar, this, "N111", QStringLiteral("Слой"));
    // Slots run in connection order, so N111Click runs before the MainMenu1Change that the loop at
    // the end of this method also connects to this menu.
    connect(N111, &QMenu::aboutToShow, this, [this] { N111Click(); });
    mOpenLayer = linkedItem(N111, "mOpenLayer", aOpenLayer);
    mNewLayer = subMenu(N111, "mNewLayer", QStringLiteral("Создать"));
    mNewLayerPoint = menuItem(mNewLayer, "mNewLayerPoint", QStringLiteral("точки"), {},
                              [this] { nNewLayerPointClick(); });
    mNewLayerPolyline = menuItem(mNewLayer, "mNewLayerPolyline", QStringLiteral("полилинии"), {},
                                 [this] { nNewLayerPolylineClick(); });
    mNewLayerPoligon = menuItem(mNewLayer, "mNewLayerPoligon", QStringLiteral("полигоны"), {},
                                [this] { nNewLayerPoligonClick(); });
    // Calls the same handler as In41, the matching item of the layer popup, so both menus create
    // the same kind of layer.
    In42 = menuItem(mNewLayer, "In42", QStringLiteral("полигоны (формат In4)"), {}, [this] { In41Click(); });
    mNewLayerImage = menuItem(mNewLayer, "mNewLayerImage", QStringLiteral("изображение"), {},
                              [this] { nNewLayerImageClick(); });
    N84 = menuItem(mNewLayer, "N84", QStringLiteral("косметический"), {}, [this] { N84Click(); });
    mCreateLayerNav = menuItem(mNewLayer, "mCreateLayerNav", QStringLiteral("навигация"), {},
                               [this] { mCreateLayerNavClick(); });
    N141 = separatorItem(mNewLayer, "N141");
    mNewLayerZone = menuItem(mNewLayer, "mNewLayerZone", QStringLiteral("кадастровые зоны"), {},
                             [this] { nNewLayerZoneClick(); });
    mNewLayerBlock = menuItem(mNewLayer, "mNewLayerBlock", QStringLiteral("кадастровые кварталы"), {},
                              [this] { nNewLayerBlockClick(); });
    mNewLayerLand = menuItem(mNewLayer, "mNewLayerLand", QStringLiteral("земельные участки"), {},
                             [this] { nNewLayerLandClick(); });
    mNewLayerPlan = menuItem(mNewLayer, "mNewLayerPlan", QStringLiteral("внутрихозяйственное устройство"), {},
                             [this] { nNewLayerPlanClick(); });
    mNewLayerAgro = menuItem(mNewLayer, "mNewLayerAgro", QStringLiteral("почвенная характеристика"), {},
                             [this] { nNewLayerAgroClick(); });
    mNewLayerServ = menuItem(mNewLayer, "mNewLayerServ", QStringLiteral("сервитуты"), {},
                             [this] { nNewLayerServClick(); });
    mNewLayerLim = menuItem(mNewLayer, "mNewLayerLim", QStringLiteral("ограничения"), {},
                            [this] { nNewLayerLimClick(); });
    mNewLayerLease = menuItem(mNewLayer, "mNewLayerLease", QStringLiteral("аренда"), {},
                              [this] { nNewLayerLeaseClick(); });
    mCreateLayerIn4 = menuItem(mNewLayer, "mCreateLayerIn4", QStringLiteral("обменные файлы"), {},
                               [this] { mCreateLayerIn4Click(); });
    mNewLayerL1 = separatorItem(mNewLayer, "mNewLayerL1");
    mNewLayerEstimate = menuItem(mNewLayer, "mNewLayerEstimate", QStringLiteral("граница населённых пунктов"), {},
                                 [this] { nNewLayerEstimateClick(); });
    mNewLayerEstZone = menuItem(mNewLayer, "mNewLayerEstZone", QStringLiteral("оценочные зоны"), {},
                                [this] { nNewLayerEstZoneClick(); });
    mNewLayerEstAgro = menuItem(mNewLayer, "mNewLayerEstAgro", QStringLiteral("почвенная характеристика"), {},
                                [this] { nNewLayerEstAgroClick(); });
    mNewLayerEstPoint = menuItem(mNewLayer, "mNewLayerEstPoint", QStringLiteral("локальные факторы - точки"), {},
                                 [this] { nNewLayerEstPointClick(); });
    mNewLayerEstLine = menuItem(mNewLayer, "mNewLayerEstLine", QStringLiteral("локальные факторы - линии"), {},
                                [this] { nNewLayerEstLineClick(); });
    mNewLayerEstPoly = menuItem(mNewLayer, "mNewLayerEstPoly", QStringLiteral("локальные факторы - полигоны"), {},
                                [this] { nNewLayerEstPolyClick(); });
    mLayerSave = linkedItem(N111, "mLayerSave", aSaveLayer);
    mLayerSaveAll = menuItem(N111, "mLayerSaveAll", QStringLiteral("Сохранить все"), {},
                             [this] { mLayerSaveAllClick(); });
    mLayerSaveAs = menuItem(N111, "mLayerSaveAs", QStringLiteral("Сохранить как..."), {},
                            [this] { nLayerSaveAsClick(); });
    mLayerClose = linkedItem(N111, "mLayerClose", aCloseLayer);
    separatorItem(N111, "N112");
    nPropertiesLayer = linkedItem(N111, "nPropertiesLayer", aProLayer);
    mEditTable = linkedItem(N111, "mEditTable", aProData);
    mListImage = linkedItem(N111, "mListImage", aListImage);
    mProLegend = linkedItem(N111, "mProLegend", aProView);
    separatorItem(N111, "N113");
    mShift = menuItem(N111, "mShift", QStringLiteral("Смещение координат"), {}, [this] { mShiftClick(); });
    mTransformXY = menuItem(N111, "mTransformXY", QStringLiteral("Преобразование координат"), {},
                            [this] { mTransformXYClick(); });
    mTransformKey = menuItem(N111, "mTransformKey", QStringLiteral("Преобразование по ключу"), {},
                             [this] { mTransformKeyClick(); });
    mTransformSys = menuItem(N111, "mTransformSys", QStringLiteral("Преобразование системы"), {},
                             [this] { mTransformSysClick(); });
    mTransformPro = menuItem(N111, "mTransformPro", QStringLiteral("Преобразование проекции"), {},
                             [this] { mTransformProClick(); });
    mLayerRecalc = menuItem(N111, "mLayerRecalc", QStringLiteral("Пересчёт слоя"), {}, [this] { mLayerRecalcClick(); });
    separatorItem(N111, "N114");
    mImport = menuItem(N111, "mImport", QStringLiteral("Импорт..."), QKeySequence(Qt::CTRL | Qt::Key_I),
                       [this] { mImportClick(); });
    // Has a shortcut and a caption but no handler, and starts disabled.
    N21 = menuItem(N111, "N21", QStringLiteral("Экспорт..."), QKeySequence(Qt::CTRL | Qt::Key_E));
    N21->setEnabled(false);

    // "Поиск"
    N122 = topMenu(bar, this, "N122", QStringLiteral("Поиск"));
    N121 = menuItem(N122, "N121", QStringLiteral("Быстрый поиск"), QKeySequence(Qt::Key_F7), [this] { N121Click(); });
    N35 = menuItem(N122, "N35", QStringLiteral("Найти..."), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { N35Click(); });
    N57 = menuItem(N122, "N57", QStringLiteral("Продолжить поиск"), QKeySequence(Qt::CTRL | Qt::Key_N),
                   [this] { N57Click(); });

    // "Правка"
    menuEdit = topMenu(bar, this, "menuEdit", QStringLiteral("Правка"));
    // As with N111, menuEditClick runs before MainMenu1Change when this menu opens, because it is
    // connected first.
    connect(menuEdit, &QMenu::aboutToShow, this, [this] { menuEditClick(); });
    // Undo and redo of the menu and their keys do what the tool buttons do,
    // and are available when they are.
    N28 = menuItem(menuEdit, "N28", QStringLiteral("Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                   [this] { tbUndoClick(); });
    // Undo and redo start disabled, like the tbUndo and tbRedo buttons.
    N28->setEnabled(false);
    N29 = menuItem(menuEdit, "N29", QStringLiteral("Вернуть"), QKeySequence(Qt::CTRL | Qt::Key_Y),
                   [this] { tbRedoClick(); });
    N29->setEnabled(false);
    separatorItem(menuEdit, "N30");
    nObjectNew = menuItem(menuEdit, "nObjectNew", QStringLiteral("Создать"), {}, [this] { nObjectNewClick(); });
    nObjectEdit = menuItem(menuEdit, "nObjectEdit", QStringLiteral("Изменить"), {}, [this] { nObjectEditClick(); });
    nSatistic = menuItem(menuEdit, "nSatistic", QStringLiteral("Статистика"), {}, [this] { nSatisticClick(); });
    separatorItem(menuEdit, "N34");
    // Copy and paste of the menu do what Ctrl+C and Ctrl+V do, and are
    // available when they are (menuEditClick); the keys stay the actions'
    // (the items' copies are only shown).
    N32 = menuItem(menuEdit, "N32", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C),
                   [this] { aCopyObjectsExecute(); });
    N98 = menuItem(menuEdit, "N98", QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V),
                   [this] { aPasteObjectsExecute(); });
    for (QAction *item : {N32, N98}) {
        // With WidgetShortcut on an item that lives in a menu, Ctrl+C and Ctrl+V fire only while
        // that menu has focus. The list's aCopyObjects and aPasteObjects therefore keep the keys
        // when the map window has focus.
        item->setShortcutContext(Qt::WidgetShortcut);
        item->setEnabled(false);
    }
    // Has no handler and stays disabled.
    N31 = menuItem(menuEdit, "N31", QStringLiteral("Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X));
    N31->setEnabled(false);
    mObjectDelete = menuItem(menuEdit, "mObjectDelete", QStringLiteral("Удалить"),
                             QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { mObjectDeleteClick(); });
    mRevase = linkedItem(menuEdit, "mRevase", aRevase);
    mSplit = linkedItem(menuEdit, "mSplit", aSplit);
    mUnSplit = linkedItem(menuEdit, "mUnSplit", aUnSplit);
    separatorItem(menuEdit, "N43");
    mBufferForPoint = linkedItem(menuEdit, "mBufferForPoint", aBufferForPoint);
    mBufferForLine = linkedItem(menuEdit, "mBufferForLine", aBufferForLine);
    mBufferForPoly = linkedItem(menuEdit, "mBufferForPoly", aBufferForPoly);
    separatorItem(menuEdit, "N50");
    nEditInfo = menuItem(menuEdit, "nEditInfo", QStringLiteral("Параметров"), QKeySequence(Qt::CTRL | Qt::Key_A),
                         [this] { nEditInfoClick(); });
    separatorItem(menuEdit, "N59");
    nSnapPoint = menuItem(menuEdit, "nSnapPoint", QStringLiteral("Прилипание к точкам"),
                          QKeySequence(Qt::ALT | Qt::Key_S), [this] { nSnapPointClick(); });
    // Point snapping starts checked and line snapping starts unchecked.
    nSnapPoint->setCheckable(true);
    nSnapPoint->setChecked(true);
    nSnapLine = menuItem(menuEdit, "nSnapLine", QStringLiteral("Прилипание к линиям"),
                         QKeySequence(Qt::SHIFT | Qt::Key_S), [this] { nSnapLineClick(); });
    nSnapLine->setCheckable(true);
    nPointIns = menuItem(menuEdit, "nPointIns", QStringLiteral("Автосоздание точки"), {}, [this] { nPointInsClick(); });
    nPointDel = menuItem(menuEdit, "nPointDel", QStringLiteral("Автоудаление точки"), {}, [this] { nPointDelClick(); });
    // A double click of the edit tool inserts or deletes a vertex from the
    // start; a project may store them off.
    for (QAction *a : {nPointIns, nPointDel}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    nAutoNum = menuItem(menuEdit, "nAutoNum", QStringLiteral("Параметр автонумерации"), {},
                        [this] { nAutoNumClick(); });
    // The checked items toggle themselves; their handlers see the new state.

    // "Вид"
    N4 = topMenu(bar, this, "N4", QStringLiteral("Вид"));
    N36 = menuItem(N4, "N36", QStringLiteral("Обновить экран"), {}, [this] { N36Click(); });
    N96 = menuItem(N4, "N96", QStringLiteral("Обновить менеджер объектов"), {}, [this] { N96Click(); });
    separatorItem(N4, "N62");
    N49 = menuItem(N4, "N49", QStringLiteral("Предшествующий масштаб"), {}, [this] { tbPriorZoomClick(); });
    N58 = menuItem(N4, "N58", QStringLiteral("Следующий масштаб"), {}, [this] { tbNextZoomClick(); });
    nViewLayers = menuItem(N4, "nViewLayers", QStringLiteral("Все слои"), QKeySequence(Qt::Key_F5),
                           [this] { TbViewLayersClick(); });
    nViewObjects = menuItem(N4, "nViewObjects", QStringLiteral("Все объекты слоя"), QKeySequence(Qt::Key_F8),
                            [this] { nViewObjectsClick(); });
    nViewPoint = menuItem(N4, "nViewPoint", QStringLiteral("Позиционирование"), {}, [this] { nViewPointClick(); });
    N51 = subMenu(N4, "N51", QStringLiteral("Шкала"));
    // Builds items NM1 to NM19, one per preset scale. Each item also carries the denominator as
    // text, for example "5000" for item NM8. Each one passes itself to NM1Click, so a single
    // handler serves all of them.
    for (int i = 0; i < 19; ++i) {
        const QByteArray name = "NM" + QByteArray::number(i + 1);
        NM[i] = menuItem(N51, name.constData(), scaleCaption(ScaleDenominators[i]), {}, {},
                         QString::number(ScaleDenominators[i]));
        QAction *item = NM[i];
        connect(item, &QAction::triggered, this, [this, item] { NM1Click(item); });
    }
    // A caption with no handler, disabled.
    nView = menuItem(N4, "nView", QStringLiteral("Центр"));
    nView->setEnabled(false);
    mZoomIn = linkedItem(N4, "mZoomIn", aZoomIn);
    mZoomOut = linkedItem(N4, "mZoomOut", aZoomOut);
    // A QActionGroup is exclusive by default, so exactly one of "all", "marked" and "filtered" is
    // checked at a time, starting with "all".
    ShowFilterGroup = new QActionGroup(this);
    ShowFilterGroup->setObjectName(QStringLiteral("ShowFilterGroup"));
    nShowAll = menuItem(N4, "nShowAll", QStringLiteral("Все участки"), {}, [this] { nShowAllClick(); });
    nShowMark = menuItem(N4, "nShowMark", QStringLiteral("Отмеченные"), {}, [this] { nShowMarkClick(); });
    nShowFilter = menuItem(N4, "nShowFilter", QStringLiteral("Отфильтрованные"), {}, [this] { nShowFilterClick(); });
    for (QAction *a : {nShowAll, nShowMark, nShowFilter}) {
        a->setCheckable(true);
        ShowFilterGroup->addAction(a);
    }
    nShowAll->setChecked(true);
    // The four state filters are independent check boxes that start checked, and all of them call
    // the same handler.
    nShowActive = menuItem(N4, "nShowActive", QStringLiteral("Активные"), {}, [this] { nShowActiveClick(); });
    nShowPassive = menuItem(N4, "nShowPassive", QStringLiteral("Пассивные"), {}, [this] { nShowActiveClick(); });
    nShowDelete = menuItem(N4, "nShowDelete", QStringLiteral("Удалённые"), {}, [this] { nShowActiveClick(); });
    nShowOther = menuItem(N4, "nShowOther", QStringLiteral("Прочие"), {}, [this] { nShowActiveClick(); });
    for (QAction *a : {nShowActive, nShowPassive, nShowDelete, nShowOther}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    // All seven filter items are created but hidden.
    for (QAction *a : {nShowAll, nShowMark, nShowFilter, nShowActive, nShowPassive, nShowDelete, nShowOther})
        a->setVisible(false);

    // "Формат" (hidden; no commands)
    N3 = topMenu(bar, this, "N3", QStringLiteral("Формат"));
    menuItem(N3, "N39", QStringLiteral("Слой..."));
    menuItem(N3, "N40", QStringLiteral("Цвет линии..."));
    menuItem(N3, "N42", QStringLiteral("Толщина линии..."));
    menuItem(N3, "N41", QStringLiteral("Тип линии..."));
    menuItem(N3, "N56", QStringLiteral("Цвет фона..."));
    menuItem(N3, "N63", QStringLiteral("Штриховка..."));
    menuItem(N3, "N44", QStringLiteral("Стиль текста..."));
    menuItem(N3, "N45", QStringLiteral("Стиль измерения..."));
    menuItem(N3, "N46", QStringLiteral("Стиль точки..."));
    // Hiding the menu's action removes the menu from the bar, while its items still exist.
    N3->menuAction()->setVisible(false);

    // "Рисование" (hidden; its keys still work)
    N47 = topMenu(bar, this, "N47", QStringLiteral("Рисование"));
    menuItem(N47, "N37", QStringLiteral("Точки"));
    menuItem(N47, "N60", QStringLiteral("Линия"));
    menuItem(N47, "N61", QStringLiteral("Полигон"));
    menuItem(N47, "N106", QStringLiteral("Текст"));
    menuItem(N47, "N107", QStringLiteral("Обозначения"));
    N64 = menuItem(N47, "N64", QStringLiteral("Отменить"), QKeySequence(Qt::Key_Escape));
    NDelPoint = menuItem(N47, "NDelPoint", QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete),
                         [this] { NDelPointClick(); });
    // The vertex-delete item starts disabled.
    NDelPoint->setEnabled(false);
    N47->menuAction()->setVisible(false);
    // A hidden menu does not fire its items' shortcuts, so Escape and Delete are added to the
    // window itself with WidgetWithChildrenShortcut.
    for (QAction *a : {N64, NDelPoint}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }

    // "Изменить" (hidden; no commands)
    N48 = topMenu(bar, this, "N48", QStringLiteral("Изменить"));
    menuItem(N48, "N68", QStringLiteral("Пареметры объекта"))->setEnabled(false);
    N99 = subMenu(N48, "N99", QStringLiteral("Тип объекта"));
    menuItem(N99, "N100", QStringLiteral("точки"));
    menuItem(N99, "N101", QStringLiteral("линия"));
    menuItem(N99, "N102", QStringLiteral("полигон"));
    menuItem(N99, "N103", QStringLiteral("текст"));
    menuItem(N99, "N104", QStringLiteral("обозначения"));
    N48->menuAction()->setVisible(false);

    // "Печать"
    N129 = topMenu(bar, this, "N129", QStringLiteral("Печать"));
    N130 = menuItem(N129, "N130", QStringLiteral("Открыть"), {}, [this] { N130Click(); });
    N131 = menuItem(N129, "N131", QStringLiteral("Изменить"), {}, [this] { N131Click(); });
    N132 = menuItem(N129, "N132", QStringLiteral("Создать"));
    N132->setEnabled(false);
    separatorItem(N129, "N133");
    N134 = menuItem(N129, "N134", QStringLiteral("Ведомость координат"), QKeySequence(Qt::CTRL | Qt::Key_T),
                    [this] { N134Click(); });
    N33 = menuItem(N129, "N33", QStringLiteral("Карта"), QKeySequence(Qt::ALT | Qt::Key_P), [this] { N33Click(); });
    N135 = menuItem(N129, "N135", QStringLiteral("План"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { N135Click(); });
    N52 = menuItem(N129, "N52", QStringLiteral("Рисунок"), {}, [this] { N52Click(); });
    N124 = menuItem(N129, "N124", QStringLiteral("Чертёж"), {}, [this] { N124Click(); });
    N95 = menuItem(N129, "N95", QStringLiteral("Планшет"), {}, [this] { N95Click(); });

    // "Сервис" (hidden; no commands)
    N108 = topMenu(bar, this, "N108", QStringLiteral("Сервис"));
    menuItem(N108, "N109", QStringLiteral("Создание растровой сетки ..."));
    N108->menuAction()->setVisible(false);

    // "Окна"
    mWindows = topMenu(bar, this, "mWindows", QStringLiteral("Окна"));
    wOrder = menuItem(mWindows, "wOrder", QStringLiteral("Заказы"), {}, [this] { wOrderClick(); });
    wCertificate = menuItem(mWindows, "wCertificate", QStringLiteral("Сертификаты"), {},
                            [this] { wCertificateClick(); });
    N116 = menuItem(mWindows, "N116", QStringLiteral("Земельные участки"), {}, [this] { N116Click(); });
    wBuilding = menuItem(mWindows, "wBuilding", QStringLiteral("Недвижимость"), {}, [this] { wBuildingClick(); });
    N117 = menuItem(mWindows, "N117", QStringLiteral("Техническая документация"), {}, [this] { N117Click(); });
    N123 = menuItem(mWindows, "N123", QStringLiteral("Государственные акты"), {}, [this] { N123Click(); });
    N126 = menuItem(mWindows, "N126", QStringLiteral("Договора аренды"), {}, [this] { N126Click(); });
    wBookReg = menuItem(mWindows, "wBookReg", QStringLiteral("Книги регистрации"), {}, [this] { wBookRegClick(); });
    N125 = menuItem(mWindows, "N125", QStringLiteral("Регистрационные карточки"), {}, [this] { N125Click(); });
    N89 = menuItem(mWindows, "N89", QStringLiteral("Денежная оценка"), {}, [this] { N89Click(); });
    N127 = menuItem(mWindows, "N127", QStringLiteral("Карта"), {}, [this] { N127Click(); });
    separatorItem(mWindows, "N118");
    N17 = menuItem(mWindows, "N17", QStringLiteral("Каскадом"), {}, [this] { N17Click(); });
    N128 = menuItem(mWindows, "N128", QStringLiteral("Мозаика"), {}, [this] { N128Click(); });
    N11 = menuItem(mWindows, "N11", QStringLiteral("Вертикально"), {}, [this] { N11Click(); });
    N55 = menuItem(mWindows, "N55", QStringLiteral("Горизонтально"), {}, [this] { N55Click(); });
    // Eleven object names matched by index to eleven captions. The loop count of 11 must match
    // both arrays. Each item is added to the Окна menu and hidden at once.
    const char *hiddenWindowItems[] = {"NZoom",  "NPick",   "NPoints",    "NMarks",    "NText",  "NSymbol",
                                       "NLayers", "NInform", "NShowMarks", "NShowNum", "NShowLen"};
    const QString hiddenCaptions[] = {QStringLiteral("Масштаб"),   QStringLiteral("Выбор"),
                                      QStringLiteral("Точки"),     QStringLiteral("Пометки"),
                                      QStringLiteral("Текст"),     QStringLiteral("Символы"),
                                      QStringLiteral("Слои"),      QStringLiteral("Информация"),
                                      QStringLiteral("Пометки на карте"), QStringLiteral("Номера точек"),
                                      QStringLiteral("Длины линий")};
    for (int i = 0; i < 11; ++i)
        menuItem(mWindows, hiddenWindowItems[i], hiddenCaptions[i])->setVisible(false);

    // "Отображение"
    N8 = topMenu(bar, this, "N8", QStringLiteral("Отображение"));
    nShowGreed = menuItem(N8, "nShowGreed", QStringLiteral("координатной сетки"), {}, [this] { nShowGreedClick(); });
    nShowCenter = menuItem(N8, "nShowCenter", QStringLiteral("центра рисунка"), {}, [this] { nShowCenterClick(); });
    nShowGreed->setCheckable(true);
    nShowCenter->setCheckable(true);

    // "?"
    N5 = topMenu(bar, this, "N5", QStringLiteral("?"));
    nHelp = menuItem(N5, "nHelp", QStringLiteral("Помощь"), QKeySequence(Qt::Key_F1), [this] { nHelpClick(); });
    nAbout = menuItem(N5, "nAbout", QStringLiteral("О программе..."), QKeySequence(Qt::CTRL | Qt::Key_F1),
                      [this] { nAboutClick(); });

    // The edit commands are enabled when a menu of the main menu opens.
    for (QMenu *m : {N1, N111, N122, menuEdit, N4, N129, mWindows, N8, N5})
        connect(m, &QMenu::aboutToShow, this, [this] { MainMenu1Change(); });
}

// Builds every popup menu. Those whose items carry a number (scale, width, pen mode, fill, line
// end) keep the number in the item's hint or caption and pass the item itself to one shared
// handler.
void TTolvane::buildPopupMenus()
{
    // PMenuLayers: the layer commands on the two layer lists.
    PMenuLayers = popupMenu(this, "PMenuLayers");
    // The same menu serves both layer lists. buildLayerList pops it up at the point that was
    // clicked in either list.
    connect(PMenuLayers, &QMenu::aboutToShow, this, [this] { PMenuLayersPopup(); });
    nOpenLayer = linkedItem(PMenuLayers, "nOpenLayer", aOpenLayer);
    nNewLayer = subMenu(PMenuLayers, "nNewLayer", QStringLiteral("Создать"));
    nNewLayerPoint = menuItem(nNewLayer, "nNewLayerPoint", QStringLiteral("точки"), {},
                              [this] { nNewLayerPointClick(); });
    nNewLayerPolyline = menuItem(nNewLayer, "nNewLayerPolyline", QStringLiteral("полилинии"), {},
                                 [this] { nNewLayerPolylineClick(); });
    nNewLayerPoligon = menuItem(nNewLayer, "nNewLayerPoligon", QStringLiteral("полигоны"), {},
                                [this] { nNewLayerPoligonClick(); });
    In41 = menuItem(nNewLayer, "In41", QStringLiteral("полигоны (формат In4)"), {}, [this] { In41Click(); });
    nNewLayerImage = menuItem(nNewLayer, "nNewLayerImage", QStringLiteral("изображение"), {},
                              [this] { nNewLayerImageClick(); });
    N18 = menuItem(nNewLayer, "N18", QStringLiteral("косметический"), {}, [this] { N18Click(); });
    N66 = menuItem(nNewLayer, "N66", QStringLiteral("навигация"), {}, [this] { mCreateLayerNavClick(); });
    N24 = separatorItem(nNewLayer, "N24");
    nNewLayerZone = menuItem(nNewLayer, "nNewLayerZone", QStringLiteral("кадастровые зоны"), {},
                             [this] { nNewLayerZoneClick(); });
    nNewLayerBlock = menuItem(nNewLayer, "nNewLayerBlock", QStringLiteral("кадастровые кварталы"), {},
                              [this] { nNewLayerBlockClick(); });
    nNewLayerLand = menuItem(nNewLayer, "nNewLayerLand", QStringLiteral("земельные участки"), {},
                             [this] { nNewLayerLandClick(); });
    nNewLayerPlan = menuItem(nNewLayer, "nNewLayerPlan", QStringLiteral("внутрихозяйственное устройство"), {},
                             [this] { nNewLayerPlanClick(); });
    nNewLayerAgro = menuItem(nNewLayer, "nNewLayerAgro", QStringLiteral("почвенная характеристика"), {},
                             [this] { nNewLayerAgroClick(); });
    nNewLayerServ = menuItem(nNewLayer, "nNewLayerServ", QStringLiteral("сервитуты"), {},
                             [this] { nNewLayerServClick(); });
    nNewLayerLim = menuItem(nNewLayer, "nNewLayerLim", QStringLiteral("ограничения"), {},
                            [this] { nNewLayerLimClick(); });
    nNewLayerLease = menuItem(nNewLayer, "nNewLayerLease", QStringLiteral("аренда"), {},
                              [this] { nNewLayerLeaseClick(); });
    N38 = menuItem(nNewLayer, "N38", QStringLiteral("обменные файлы"), {}, [this] { mCreateLayerIn4Click(); });
    nNewLayerL1 = separatorItem(nNewLayer, "nNewLayerL1");
    nNewLayerEstimate = menuItem(nNewLayer, "nNewLayerEstimate", QStringLiteral("граница населённых пунктов"), {},
                                 [this] { nNewLayerEstimateClick(); });
    nNewLayerEstZone = menuItem(nNewLayer, "nNewLayerEstZone", QStringLiteral("оценочные зоны"), {},
                                [this] { nNewLayerEstZoneClick(); });
    nNewLayerEstAgro = menuItem(nNewLayer, "nNewLayerEstAgro", QStringLiteral("почвенная характеристика"), {},
                                [this] { nNewLayerEstAgroClick(); });
    nNewLayerEstPoint = menuItem(nNewLayer, "nNewLayerEstPoint", QStringLiteral("локальные факторы - точки"), {},
                                 [this] { nNewLayerEstPointClick(); });
    nNewLayerEstLine = menuItem(nNewLayer, "nNewLayerEstLine", QStringLiteral("локальные факторы - линии"), {},
                                [this] { nNewLayerEstLineClick(); });
    nNewLayerEstPoly = menuItem(nNewLayer, "nNewLayerEstPoly", QStringLiteral("локальные факторы - полигоны"), {},
                                [this] { nNewLayerEstPolyClick(); });
    nLayerSave = linkedItem(PMenuLayers, "nLayerSave", aSaveLayer);
    nLayerSaveAs = menuItem(PMenuLayers, "nLayerSaveAs", QStringLiteral("Сохранить как..."), {},
                            [this] { nLayerSaveAsClick(); });
    nLayerClose = linkedItem(PMenuLayers, "nLayerClose", aCloseLayer);
    separatorItem(PMenuLayers, "N67");
    mPropertiesLayer = linkedItem(PMenuLayers, "mPropertiesLayer", aProLayer);
    nEditTable = linkedItem(PMenuLayers, "nEditTable", aProData);
    nProLegend = linkedItem(PMenuLayers, "nProLegend", aProView);
    nListImage = linkedItem(PMenuLayers, "nListImage", aListImage);
    nOpenImage = menuItem(PMenuLayers, "nOpenImage", QStringLiteral("Открыть изображение"), {},
                          [this] { tbOpenImageClick(); });
    // The list's own items: the view, the layer's extents, the row's place
    // (as a drag moves it). Swapping X with Y and the view in the centre
    // have no command and stay disabled.
    separatorItem(PMenuLayers, "N69");
    // These items have object names N150 to N160, which do not match their member names.
    nLayerRedraw = menuItem(PMenuLayers, "N150", QStringLiteral("Обновить экран"), {}, [this] { N36Click(); });
    nLayerListRebuild =
        menuItem(PMenuLayers, "N151", QStringLiteral("Обновить менеджер объектов"), {}, [this] { N96Click(); });
    // Does nothing when the shown layer index is not valid. Otherwise it recomputes that layer's
    // extents in the store and redraws.
    nLayerExtents = menuItem(PMenuLayers, "N152", QStringLiteral("Пересчитать параментры слоя"), {}, [this] {
        if (ValidLayer(ShownLayerIndex())) {
            MapImage->Store().RecalcLayerExtents(ShownLayerIndex());
            RedrawMap();
        }
    });
    nLayerSwapXY = menuItem(PMenuLayers, "N153", QStringLiteral("Поменять местами Х с Y"));
    nLayerViewAll =
        menuItem(PMenuLayers, "N154", QStringLiteral("Просмотр всех объектов"), {}, [this] { TbViewLayersClick(); });
    nLayerViewLayer =
        menuItem(PMenuLayers, "N155", QStringLiteral("Просмотр текущего слоя"), {}, [this] { TbSelectObjectClick(); });
    nLayerViewCentre = menuItem(PMenuLayers, "N156", QStringLiteral("Просмотр в центре"));
    // The swap item and the centre-view item are created without handlers and stay disabled.
    nLayerSwapXY->setEnabled(false);
    nLayerViewCentre->setEnabled(false);
    // Moves the active row by the values −2 (to the start), −1 (up), 1 (down) and 2 (to the end),
    // which match the captions.
    nLayerRowFirst = menuItem(PMenuLayers, "N157", QStringLiteral("Переместить в начало списка"), {},
                              [this] { MoveActiveLayerRow(-2); });
    nLayerRowUp = menuItem(PMenuLayers, "N158", QStringLiteral("Переместить вверх"), {}, [this] { MoveActiveLayerRow(-1); });
    nLayerRowDown = menuItem(PMenuLayers, "N159", QStringLiteral("Переместить вниз"), {}, [this] { MoveActiveLayerRow(1); });
    nLayerRowLast = menuItem(PMenuLayers, "N160", QStringLiteral("Переместить в конец списка"), {},
                             [this] { MoveActiveLayerRow(2); });

    // pMenuPick: the map's menu in the pick tool.
    pMenuPick = popupMenu(this, "pMenuPick");
    // pMenuPickPopup runs every time this menu opens, before it is shown.
    connect(pMenuPick, &QMenu::aboutToShow, this, [this] { pMenuPickPopup(); });
    nSelectObject = menuItem(pMenuPick, "nSelectObject", QStringLiteral("Позиционирование"), QKeySequence(Qt::Key_F2),
                             [this] { nSelectObjectClick(); });
    nZoomIn = linkedItem(pMenuPick, "nZoomIn", aZoomIn);
    nZoomOut = linkedItem(pMenuPick, "nZoomOut", aZoomOut);
    separatorItem(pMenuPick, "N80");
    nVYKSelect = menuItem(pMenuPick, "nVYKSelect", QStringLiteral("Выбор объекта"), {}, [this] { nVYKSelectClick(); });
    nVYKEdit = menuItem(pMenuPick, "nVYKEdit", QStringLiteral("Изменить объект"), {}, [this] { nVYKEditClick(); });
    nVYKView = linkedItem(pMenuPick, "nVYKView", aVykView);
    nClickPoint = menuItem(pMenuPick, "nClickPoint", QStringLiteral("Координаты курсора"), {},
                           [this] { nClickPointClick(); });
    // Calls the same statistics handler as nSatistic of the Правка menu.
    nStatistic = menuItem(pMenuPick, "nStatistic", QStringLiteral("Статистика"), {}, [this] { nSatisticClick(); });
    separatorItem(pMenuPick, "N81");
    nVYKOk = menuItem(pMenuPick, "nVYKOk", QStringLiteral("Пометить"), {}, [this] { nVYKOkClick(); });
    nVYKMark = menuItem(pMenuPick, "nVYKMark", QStringLiteral("Маркировать"), {}, [this] { nVYKMarkClick(); });
    nVYKUnOk = menuItem(pMenuPick, "nVYKUnOk", QStringLiteral("Снять пометки"), {}, [this] { nVYKUnOkClick(); });
    nVYKUnMark = menuItem(pMenuPick, "nVYKUnMark", QStringLiteral("Снять маркировку"), {},
                          [this] { nVYKUnMarkClick(); });
    nVYKNumber = menuItem(pMenuPick, "nVYKNumber", QStringLiteral("Нумерация участков"), {},
                          [this] { nVYKNumberClick(); });
    nVYKAutoLabel = menuItem(pMenuPick, "nVYKAutoLabel", QStringLiteral("Расстивить обозначения"), {},
                             [this] { nVYKAutoLabelClick(); });
    nAppendLabel = menuItem(pMenuPick, "nAppendLabel", QStringLiteral("Добавить обозначения"), {},
                            [this] { nAppendLabelClick(); });
    separatorItem(pMenuPick, "N82");
    nObjectCopy = menuItem(pMenuPick, "nObjectCopy", QStringLiteral("Дублировать"), {}, [this] { nObjectCopyClick(); });
    // Calls the same delete handler as mObjectDelete of the main menu.
    nObjectDelete = menuItem(pMenuPick, "nObjectDelete", QStringLiteral("Удалить"), {},
                             [this] { mObjectDeleteClick(); });
    nRevase = linkedItem(pMenuPick, "nRevase", aRevase);
    nSaveSelected = linkedItem(pMenuPick, "nSaveSelected", aSaveSelected);
    nBufferForPoint = linkedItem(pMenuPick, "nBufferForPoint", aBufferForPoint);
    nBufferForLine = linkedItem(pMenuPick, "nBufferForLine", aBufferForLine);
    nBufferForPoly = linkedItem(pMenuPick, "nBufferForPoly", aBufferForPoly);

    // pMenuObjects: the object list of the information tool.
    pMenuObjects = popupMenu(this, "pMenuObjects");
    pnEditObjects = menuItem(pMenuObjects, "pnEditObjects", QStringLiteral("Параметры"), {},
                             [this] { pnEditObjectsClick(); });
    N65 = menuItem(pMenuObjects, "N65", QStringLiteral("Удалить"), {}, [this] { N65Click(); });
    N119 = menuItem(pMenuObjects, "N119", QStringLiteral("Дублировать"), {}, [this] { N119Click(); });
    pnViewObjects = menuItem(pMenuObjects, "pnViewObjects", QStringLiteral("Просмотр"), {},
                             [this] { pnViewObjectsClick(); });
    pnSelectObject = menuItem(pMenuObjects, "pnSelectObject", QStringLiteral("Позиционирование"), {},
                              [this] { pnSelectObjectClick(); });

    // pMenuDraw: the drawing kinds of pbCosmetic; "Квадрат" is hidden.
    pMenuDraw = popupMenu(this, "pMenuDraw");
    // Each entry names the member that receives its item through a pointer to member. One loop can
    // then create, store and connect all ten drawing kinds.
    const struct {
        QAction *TTolvane::*item;
        const char *name;
        QString caption, hint;
    } drawKinds[] = {
        {&TTolvane::nDrawPoint, "nDrawPoint", QStringLiteral("Точка"), QStringLiteral("Создание точки")},
        {&TTolvane::nDrawText, "nDrawText", QStringLiteral("Текст"), QStringLiteral("Создание текста")},
        {&TTolvane::nDrawSymbol, "nDrawSymbol", QStringLiteral("Символ"), QStringLiteral("Создание символа")},
        {&TTolvane::nDrawLine, "nDrawLine", QStringLiteral("Отрезок"), QStringLiteral("Создание отрезка")},
        {&TTolvane::nDrawMultiPoint, "nDrawMultiPoint", QStringLiteral("Точки"),
         QStringLiteral("Создание набора точек")},
        {&TTolvane::nDrawPolyLine, "nDrawPolyLine", QStringLiteral("Линия"), QStringLiteral("Создание линии")},
        {&TTolvane::nDrawPolygon, "nDrawPolygon", QStringLiteral("Полигон"), QStringLiteral("Создание полигона")},
        {&TTolvane::nDrawRect, "nDrawRect", QStringLiteral("Квадрат"), QStringLiteral("Создание прямоугольника")},
        {&TTolvane::nDrawArc, "nDrawArc", QStringLiteral("Овал"), QStringLiteral("Создание овала")},
        {&TTolvane::nDrawBizer, "nDrawBizer", QStringLiteral("Кривая"), QStringLiteral("Создание линии Безье")},
    };
    for (const auto &kind : drawKinds) {
        QAction *item = menuItem(pMenuDraw, kind.name, kind.caption, {}, {}, kind.hint);
        this->*kind.item = item;
        // All ten kinds go to nDrawPointClick with the triggering item, which tells the kinds
        // apart.
        connect(item, &QAction::triggered, this, [this, item] { nDrawPointClick(item); });
    }
    // The rectangle kind exists but is hidden from the menu.
    nDrawRect->setVisible(false);

    // PMenuScale: the scales of the view's scale button; the last two have no
    // command.
    PMenuScale = popupMenu(this, "PMenuScale");
    // Builds items NS1 to NS19. Each carries its denominator as the hint, and only indices 0 to 16
    // (1:1 to 1:200000) are connected, to NM1Click, the same handler the NM items use.
    for (int i = 0; i < 19; ++i) {
        const QByteArray name = "NS" + QByteArray::number(i + 1);
        NS[i] = menuItem(PMenuScale, name.constData(), scaleCaption(ScaleDenominators[i]), {}, {},
                         QString::number(ScaleDenominators[i]));
        if (i < 17) {
            QAction *item = NS[i];
            connect(item, &QAction::triggered, this, [this, item] { NM1Click(item); });
        }
    }

    // PMenuZoom: the text and symbol scales.
    PMenuZoom = popupMenu(this, "PMenuZoom");
    // The hint "0" stands for no scaling. It is followed by MenuItem1 to MenuItem17 for the first
    // 17 denominators.
    N105 = menuItem(PMenuZoom, "N105", QStringLiteral("без масштабирования"), {}, {}, QStringLiteral("0"));
    connect(N105, &QAction::triggered, this, [this] { NSelectZoomClick(N105); });
    for (int i = 0; i < 17; ++i) {
        const QByteArray name = "MenuItem" + QByteArray::number(i + 1);
        QAction *item = menuItem(PMenuZoom, name.constData(), scaleCaption(ScaleDenominators[i]), {}, {},
                                 QString::number(ScaleDenominators[i]));
        MenuItemZoom[i] = item;
        connect(item, &QAction::triggered, this, [this, item] { NSelectZoomClick(item); });
    }

    // PMenuSize: font sizes, the value in the caption.
    PMenuSize = popupMenu(this, "PMenuSize");
    // Eighteen sizes give items NF1 to NF18. The size is only in the caption, for example NF8
    // shows "14".
    const int sizes[18] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 36, 48, 72, 100, 150, 200};
    for (int i = 0; i < 18; ++i) {
        const QByteArray name = "NF" + QByteArray::number(i + 1);
        QAction *item = menuItem(PMenuSize, name.constData(), QString::number(sizes[i]));
        NF[i] = item;
        connect(item, &QAction::triggered, this, [this, item] { NF1Click(item); });
    }

    // PMenuWidth: pen widths in millimetres (hints with a decimal comma).
    PMenuWidth = popupMenu(this, "PMenuWidth");
    // Each hint keeps the decimal comma and the caption uses a dot. For example "0,05" gives the
    // caption "0.05 мм" and the hint "0,05".
    const QString widthHints[10] = {QStringLiteral("0,01"), QStringLiteral("0,05"), QStringLiteral("0,1"),
                                    QStringLiteral("0,5"),  QStringLiteral("1"),    QStringLiteral("2"),
                                    QStringLiteral("4"),    QStringLiteral("8"),    QStringLiteral("16"),
                                    QStringLiteral("24")};
    for (int i = 0; i < 10; ++i) {
        // The names are "N" plus the position plus "10", so i = 0 gives "N110" and i = 9 gives
        // "N1010".
        const QByteArray name = "N" + QByteArray::number(i + 1) + "10";
        QString caption = widthHints[i];
        caption.replace(u',', u'.');
        QAction *item = menuItem(PMenuWidth, name.constData(), caption + QStringLiteral(" мм"), {}, {}, widthHints[i]);
        NWidth[i] = item;
        connect(item, &QAction::triggered, this, [this, item] { NSelectWidth(item); });
    }

    // pMenuPenMode: pen modes, the code in the hint.
    pMenuPenMode = popupMenu(this, "pMenuPenMode");
    // Each item is stored at nPenMode[code], indexed by the mode's own code and not by position.
    // Every code that penModes returns must therefore be a valid index of nPenMode.
    for (const auto &[code, caption] : layerform::penModes()) {
        const QByteArray name = "nPenMode" + QByteArray::number(code);
        QAction *item = menuItem(pMenuPenMode, name.constData(), QString::fromUtf8(caption), {}, {},
                                 QString::number(code));
        nPenMode[code] = item;
        connect(item, &QAction::triggered, this, [this, item] { nPenMode4Click(item); });
    }

    // PMenuStylePlan: fill kinds, the code in the hint.
    PMenuStylePlan = popupMenu(this, "PMenuStylePlan");
    // The menu order differs from the codes. The position gives the object name and the NStylePlan
    // slot, and the code goes in the hint. For example, the first item "без заливки" is
    // NStylePlan0 with hint "1", and the second is NStylePlan1 with hint "0".
    const std::pair<int, QString> fills[14] = {
        {1, QStringLiteral("без заливки")},
        {0, QStringLiteral("сплошная заливка")},
        {4, QStringLiteral("наклонная с права - на лево")},
        {5, QStringLiteral("наклонная с лева - на право")},
        {6, QStringLiteral("клетка")},
        {7, QStringLiteral("клетка наклонная")},
        {2, QStringLiteral("горизонтальные линии")},
        {3, QStringLiteral("вертикальные линии")},
        {8, QStringLiteral("многолетние насаждения")},
        {9, QStringLiteral("сады цитрусовые")},
        {10, QStringLiteral("растительность высокорослая")},
        {11, QStringLiteral("растительность травяная")},
        {12, QStringLiteral("растительность влаголюбивая")},
        {13, QStringLiteral("газоны")}};
    for (int i = 0; i < 14; ++i) {
        const QByteArray name = "NStylePlan" + QByteArray::number(i);
        QAction *item = menuItem(PMenuStylePlan, name.constData(), fills[i].second, {}, {},
                                 QString::number(fills[i].first));
        NStylePlan[i] = item;
        connect(item, &QAction::triggered, this, [this, item] { NStylePlanClick(item); });
    }

    // Line ends, the kind in the hint.
    PMenuStyleArrowLeft = popupMenu(this, "PMenuStyleArrowLeft");
    PMenuStyleArrowRight = popupMenu(this, "PMenuStyleArrowRight");
    const QString ends[10] = {QStringLiteral("без указателя"),        QStringLiteral("сплошная 20°"),
                              QStringLiteral("стрелка 20°"),          QStringLiteral("сплошная 30°"),
                              QStringLiteral("cтрелка 30°"),          QStringLiteral("сплошная 45°"),
                              QStringLiteral("стрелка 45°"),          QStringLiteral("двойная стрелка 45°"),
                              QStringLiteral("линия 90°"),            QStringLiteral("обратная стрелка 45°")};
    // Left items are named MenuItem18 to MenuItem27 and right items MenuItem33 to MenuItem42.
    // These names do not clash with MenuItem1 to MenuItem17 of PMenuZoom. The hint is the kind 0
    // to 9 that lineEndPicture draws.
    for (int i = 0; i < 10; ++i) {
        const QByteArray left = "MenuItem" + QByteArray::number(18 + i);
        const QByteArray right = "MenuItem" + QByteArray::number(33 + i);
        QString rightCaption = ends[i];
        // Only the right menu replaces the captions at kinds 4 and 8. The left menu keeps the
        // captions from the array.
        if (i == 4)
            rightCaption = QStringLiteral("стрелка 30°");
        else if (i == 8)
            rightCaption = QStringLiteral("линия под 90°");
        QAction *l = menuItem(PMenuStyleArrowLeft, left.constData(), ends[i], {}, {}, QString::number(i));
        QAction *r = menuItem(PMenuStyleArrowRight, right.constData(), rightCaption, {}, {}, QString::number(i));
        ArrowLeft[i] = l;
        ArrowRight[i] = r;
        connect(l, &QAction::triggered, this, [this, l] { MenuItem18Click(l); });
        connect(r, &QAction::triggered, this, [this, r] { MenuItem33Click(r); });
    }

    // Menus of the design without commands.
    PMenuMarks = popupMenu(this, "PMenuMarks");
    PSelectObject = popupMenu(this, "PSelectObject");
}

// ControlBar holds two rows. The first has ToolBarMain, ToolBar1 and ToolBarView, and the second
// has the zoom, points, pick, text and symbol bars. A stretch at the end of each row keeps the
// bars packed to the left.
void TTolvane::buildToolBars()
{
    auto *rows = new QVBoxLayout(ControlBar);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto *row1 = new QHBoxLayout();
    auto *row2 = new QHBoxLayout();
    row1->setSpacing(2);
    row2->setSpacing(2);
    rows->addLayout(row1);
    rows->addLayout(row2);

    // ToolBarMain: the tools, the commands and the active-layer row.
    ToolBarMain = toolBar(ControlBar, "ToolBarMain");
    // The group is exclusive, so checking one tool button unchecks the tool that was checked
    // before. PBZoom starts checked.
    ToolGroup = new QButtonGroup(this);
    ToolGroup->setObjectName(QStringLiteral("ToolGroup"));
    ToolGroup->setExclusive(true);
    // Makes a checkable tool button, adds it to ToolGroup and to ToolBarMain, in call order.
    auto tool = [this](const char *name, const QString &hint, const QString &glyph) {
        QToolButton *b = app::toolButton(ToolBarMain, name, hint, app::glyphIcon(glyph));
        b->setCheckable(true);
        ToolGroup->addButton(b);
        ToolBarMain->addWidget(b);
        return b;
    };
    PBZoom = tool("PBZoom", QStringLiteral("Панель масштабирования"), QStringLiteral("⌕"));
    TbLen = tool("TbLen", QStringLiteral("Линейка"), QStringLiteral("↔"));
    tbInfo = tool("tbInfo", QStringLiteral("Информационня панель"), QStringLiteral("i"));
    tbLabel = tool("tbLabel", QStringLiteral("Смещение обозначений"), QStringLiteral("A"));
    PBPick = tool("PBPick", QStringLiteral("Выбор объектов"), QStringLiteral("➚"));
    pbSelect = tool("pbSelect", QStringLiteral("Выбор"), QStringLiteral("⬚"));
    pbDraw = tool("pbDraw", QStringLiteral("Рисовать"), QStringLiteral("✎"));
    pbEdit = tool("pbEdit", QStringLiteral("Изменить"), QStringLiteral("◇"));
    pbCosmetic = tool("pbCosmetic", QStringLiteral("Создание полигона"), QStringLiteral("T"));
    // MenuButtonPopup splits the button. Its arrow opens pMenuDraw, which buildPopupMenus must
    // already have built, and its main part emits clicked and runs pbCosmeticClick.
    pbCosmetic->setMenu(pMenuDraw);
    pbCosmetic->setPopupMode(QToolButton::MenuButtonPopup);
    PBZoom->setChecked(true);
    connect(pbDraw, &QToolButton::clicked, this, [this] { pbDrawClick(); });
    connect(pbCosmetic, &QToolButton::clicked, this, [this] { pbCosmeticClick(); });
    ToolBarMain->addSeparator();
    tbUndo = app::toolButton(ToolBarMain, "tbUndo", QStringLiteral("Отменить последнее изменение"),
                             app::glyphIcon(QStringLiteral("↶")));
    tbRedo = app::toolButton(ToolBarMain, "tbRedo", QStringLiteral("Восстановить последнее изменение"),
                             app::glyphIcon(QStringLiteral("↷")));
    ToolBarMain->addWidget(tbUndo);
    ToolBarMain->addWidget(tbRedo);
    tbUndo->setEnabled(false);
    tbRedo->setEnabled(false);
    connect(tbUndo, &QToolButton::clicked, this, [this] { tbUndoClick(); });
    connect(tbRedo, &QToolButton::clicked, this, [this] { tbRedoClick(); });
    ToolBarMain->addSeparator();
    tbLayerOpen = actionButton(ToolBarMain, "tbLayerOpen", aOpenLayer, app::glyphIcon(QStringLiteral("⊕"), 0x006000));
    tbLayerClose = actionButton(ToolBarMain, "tbLayerClose", aCloseLayer,
                                app::glyphIcon(QStringLiteral("⊖"), 0x900000));
    tbProLayer = actionButton(ToolBarMain, "tbProLayer", aProLayer, app::glyphIcon(QStringLiteral("☰")));
    tbProData = actionButton(ToolBarMain, "tbProData", aProData, app::glyphIcon(QStringLiteral("▦")));
    tbProView = actionButton(ToolBarMain, "tbProView", aProView, app::glyphIcon(QStringLiteral("◐")));
    tbOpenImage = app::toolButton(ToolBarMain, "tbOpenImage", QStringLiteral("Открыть изображение"),
                                  app::glyphIcon(QStringLiteral("▨")));
    ToolBarMain->addWidget(tbOpenImage);
    connect(tbOpenImage, &QToolButton::clicked, this, [this] { tbOpenImageClick(); });
    tbSaveLayer = actionButton(ToolBarMain, "tbSaveLayer", aSaveLayer, app::glyphIcon(QStringLiteral("⤓")));
    tbTrimTrac = app::toolButton(ToolBarMain, "tbTrimTrac", QStringLiteral("Запрос для навигационного слоя"),
                                 app::glyphIcon(QStringLiteral("⌁")));
    tbTrimTrac->setCheckable(true);
    connect(tbTrimTrac, &QToolButton::clicked, this, [this] { tbTrimTracClick(); });
    // A widget inside a QToolBar is hidden through the QAction that addWidget returns, not through
    // the widget itself, so the navigation request button is kept but not shown.
    ToolBarMain->addWidget(tbTrimTrac)->setVisible(false);
    ToolBarMain->addSeparator();
    // An empty panel that buildLayerList fills with the active-layer row and then sizes to fit
    // that row.
    LayerRowPanel = new QWidget(ToolBarMain);
    LayerRowPanel->setObjectName(QStringLiteral("LayerRowPanel"));
    platform::setFormClass(LayerRowPanel, "TPanel");
    ToolBarMain->addWidget(LayerRowPanel);
    row1->addWidget(ToolBarMain);

    // ToolBar1: project buttons.
    ToolBar1 = toolBar(ControlBar, "ToolBar1");
    tbOpenProject = app::toolButton(ToolBar1, "tbOpenProject", QStringLiteral("Открыть проект"),
                                    app::glyphIcon(QStringLiteral("📂")));
    tbSaveProject = app::toolButton(ToolBar1, "tbSaveProject", QStringLiteral("Сохранить проект"),
                                    app::glyphIcon(QStringLiteral("💾")));
    ToolBar1->addWidget(tbOpenProject);
    ToolBar1->addWidget(tbSaveProject);
    connect(tbOpenProject, &QToolButton::clicked, this, [this] { tbOpenProjectClick(); });
    connect(tbSaveProject, &QToolButton::clicked, this, [this] { tbSaveProjectClick(); });
    row1->addWidget(ToolBar1);

    // ToolBarView: view commands and the scale field.
    ToolBarView = toolBar(ControlBar, "ToolBarView");
    TbViewLayers = app::toolButton(ToolBarView, "TbViewLayers", QStringLiteral("Просмотр всех объектов"),
                                   app::glyphIcon(QStringLiteral("⛶")));
    TbViewObjects = app::toolButton(ToolBarView, "TbViewObjects", QStringLiteral("Просмотр текущего объекта"),
                                    app::glyphIcon(QStringLiteral("▢")));
    TbSelectObject = app::toolButton(ToolBarView, "TbSelectObject", QStringLiteral("Позиционирование на объект"),
                                     app::glyphIcon(QStringLiteral("⌖")));
    tbPriorZoom = app::toolButton(ToolBarView, "tbPriorZoom", QStringLiteral("Предшествующий масштаб"),
                                  app::glyphIcon(QStringLiteral("◁")));
    tbNextZoom = app::toolButton(ToolBarView, "tbNextZoom", QStringLiteral("Следующий масштаб"),
                                 app::glyphIcon(QStringLiteral("▷")));
    for (QToolButton *b : {TbViewLayers, TbViewObjects, TbSelectObject, tbPriorZoom, tbNextZoom})
        ToolBarView->addWidget(b);
    connect(TbViewLayers, &QToolButton::clicked, this, [this] { TbViewLayersClick(); });
    connect(TbViewObjects, &QToolButton::clicked, this, [this] { TbViewObjectsClick(); });
    connect(TbSelectObject, &QToolButton::clicked, this, [this] { TbSelectObjectClick(); });
    connect(tbPriorZoom, &QToolButton::clicked, this, [this] { tbPriorZoomClick(); });
    connect(tbNextZoom, &QToolButton::clicked, this, [this] { tbNextZoomClick(); });
    Bevel10 = new QFrame(ToolBarView);
    Bevel10->setObjectName(QStringLiteral("Bevel10"));
    platform::setFormClass(Bevel10, "TBevel");
    auto *scaleRow = new QHBoxLayout(Bevel10);
    scaleRow->setContentsMargins(1, 1, 1, 1);
    scaleRow->setSpacing(0);
    // The event filter lets the window handle keys typed in the scale field before the field does.
    EditScale = edit(Bevel10, "EditScale", 70, QStringLiteral("Масштаб"));
    EditScale->installEventFilter(this);
    SBScale1 = speedButton(Bevel10, "SBScale1", QStringLiteral("Масштаб"), QStringLiteral("▾"));
    connect(SBScale1, &QToolButton::clicked, this, [this] { SBScale1MouseUp(); });
    scaleRow->addWidget(EditScale);
    scaleRow->addWidget(SBScale1);
    ToolBarView->addWidget(Bevel10);
    row1->addWidget(ToolBarView);
    row1->addStretch(1);

    // ToolBarZoom: the zoom tool's sub-modes and the steps.
    ToolBarZoom = toolBar(ControlBar, "ToolBarZoom");
    TBZoom = app::toolButton(ToolBarZoom, "TBZoom", QStringLiteral("Масштабирование"),
                             app::glyphIcon(QStringLiteral("⌕")));
    TBMove = app::toolButton(ToolBarZoom, "TBMove", QStringLiteral("Смещение"), app::glyphIcon(QStringLiteral("✥")));
    // The group has the window as its parent, which keeps it alive after the local pointer goes
    // out of scope. Only one of zoom and move is checked at a time, starting with zoom.
    auto *zoomGroup = new QButtonGroup(this);
    zoomGroup->setObjectName(QStringLiteral("ZoomGroup"));
    for (QToolButton *b : {TBZoom, TBMove}) {
        b->setCheckable(true);
        zoomGroup->addButton(b);
    }
    TBZoom->setChecked(true);
    tbZoomOut = app::toolButton(ToolBarZoom, "tbZoomOut", QStringLiteral("Увеличение"),
                                app::glyphIcon(QStringLiteral("+")));
    tbZoomIn = app::toolButton(ToolBarZoom, "tbZoomIn", QStringLiteral("Уменьшение"),
                               app::glyphIcon(QStringLiteral("−")));
    for (QToolButton *b : {TBZoom, TBMove, tbZoomOut, tbZoomIn})
        ToolBarZoom->addWidget(b);
    connect(TBZoom, &QToolButton::clicked, this, [this] { TBZoomClick(); });
    connect(TBMove, &QToolButton::clicked, this, [this] { TBMoveClick(); });
    connect(tbZoomOut, &QToolButton::clicked, this, [this] { tbZoomOutClick(); });
    connect(tbZoomIn, &QToolButton::clicked, this, [this] { tbZoomInClick(); });
    row2->addWidget(ToolBarZoom);

    // ToolBarPoints: point, line and fill style.
    ToolBarPoints = toolBar(ControlBar, "ToolBarPoints");
    edPenWidth = edit(ToolBarPoints, "edPenWidth", 40, QStringLiteral("Толщина линии"));
    SpeedButton3 = speedButton(ToolBarPoints, "SpeedButton3", QStringLiteral("Толщина линии"), QStringLiteral("▾"));
    imgTypePoint = picture(ToolBarPoints, "imgTypePoint", "TImage", QStringLiteral("Вид точки "));
    SpeedButton7 = speedButton(ToolBarPoints, "SpeedButton7", QStringLiteral("Вид точки "), QStringLiteral("•"));
    imgArrowFirst = picture(ToolBarPoints, "imgArrowFirst", "TImage", QStringLiteral("Начало линии"));
    SpeedButton2 = speedButton(ToolBarPoints, "SpeedButton2", QStringLiteral("Начало линии"), QStringLiteral("◂"));
    imgArrowLast = picture(ToolBarPoints, "imgArrowLast", "TImage", QStringLiteral("Конец линии"));
    SpeedButton4 = speedButton(ToolBarPoints, "SpeedButton4", QStringLiteral("Конец линии"), QStringLiteral("▸"));
    imgTypeLine = picture(ToolBarPoints, "imgTypeLine", "TImage", QStringLiteral("Вид линии"));
    SpeedButton5 = speedButton(ToolBarPoints, "SpeedButton5", QStringLiteral("Вид линии"), QStringLiteral("┄"));
    sPenColor = picture(ToolBarPoints, "sPenColor", "TShape", QStringLiteral("Цвет линии"));
    SBLineColorShow = speedButton(ToolBarPoints, "SBLineColorShow", QStringLiteral("Цвет линии"),
                                  QStringLiteral("▾"));
    sBrushColor = picture(ToolBarPoints, "sBrushColor", "TShape", QStringLiteral("Цвет заливки"));
    SBBgColorShow = speedButton(ToolBarPoints, "SBBgColorShow", QStringLiteral("Цвет заливки"), QStringLiteral("▾"));
    imgTypeFill = picture(ToolBarPoints, "imgTypeFill", "TImage", QStringLiteral("Вид заливки"));
    SpeedButton10 = speedButton(ToolBarPoints, "SpeedButton10", QStringLiteral("Вид заливки"), QStringLiteral("▦"));
    for (QWidget *w : std::initializer_list<QWidget *>{edPenWidth, SpeedButton3, imgTypePoint, SpeedButton7,
                                                       imgArrowFirst, SpeedButton2, imgArrowLast, SpeedButton4,
                                                       imgTypeLine, SpeedButton5, sPenColor, SBLineColorShow,
                                                       sBrushColor, SBBgColorShow, imgTypeFill, SpeedButton10})
        ToolBarPoints->addWidget(w);
    // A checked button that is hidden and not added to the bar, so it never appears on screen.
    TBPointsNew = app::toolButton(ToolBarPoints, "TBPointsNew", QString());
    TBPointsNew->setCheckable(true);
    TBPointsNew->setChecked(true);
    TBPointsNew->hide();
    row2->addWidget(ToolBarPoints);

    // ToolBarPick: object commands of the pick tool.
    ToolBarPick = toolBar(ControlBar, "ToolBarPick");
    TBPick = app::toolButton(ToolBarPick, "TBPick", QStringLiteral("Выбор объектов"),
                             app::glyphIcon(QStringLiteral("➚")));
    ToolBarPick->addWidget(TBPick);
    tbSplit = actionButton(ToolBarPick, "tbSplit", aSplit, app::glyphIcon(QStringLiteral("⊔")));
    tbUnSplit = actionButton(ToolBarPick, "tbUnSplit", aUnSplit, app::glyphIcon(QStringLiteral("⊓")));
    tbRevase = actionButton(ToolBarPick, "tbRevase", aRevase, app::glyphIcon(QStringLiteral("⇄")));
    TBWeld = app::toolButton(ToolBarPick, "TBWeld", QStringLiteral("Сварка"), app::glyphIcon(QStringLiteral("⋈")));
    ToolButton27 = app::toolButton(ToolBarPick, "ToolButton27", QString(), app::glyphIcon(QStringLiteral("◫")));
    ToolButton28 = app::toolButton(ToolBarPick, "ToolButton28", QString(), app::glyphIcon(QStringLiteral("◪")));
    TBFront = app::toolButton(ToolBarPick, "TBFront", QStringLiteral("На передний план"),
                              app::glyphIcon(QStringLiteral("⤒")));
    TBBack = app::toolButton(ToolBarPick, "TBBack", QStringLiteral("На задний план"),
                             app::glyphIcon(QStringLiteral("⤓")));
    for (QToolButton *b : {TBWeld, ToolButton27, ToolButton28, TBFront, TBBack})
        ToolBarPick->addWidget(b);
    row2->addWidget(ToolBarPick);

    // ToolBarText: text style.
    ToolBarText = toolBar(ControlBar, "ToolBarText");
    EditText = edit(ToolBarText, "EditText", 120, QStringLiteral("Текст"));
    EditFont = edit(ToolBarText, "EditFont", 100, QStringLiteral("Шрифт"));
    SpeedButton12 = speedButton(ToolBarText, "SpeedButton12", QStringLiteral("Шрифт"), QStringLiteral("F"));
    ShapeTextColor = picture(ToolBarText, "ShapeTextColor", "TShape", QStringLiteral("Цвет текста"));
    SBTextColor = speedButton(ToolBarText, "SBTextColor", QStringLiteral("Цвет текста"), QStringLiteral("▾"));
    ShapeGgTextColor = picture(ToolBarText, "ShapeGgTextColor", "TShape", QStringLiteral("Цвет фона текста"));
    SBBgTextColor = speedButton(ToolBarText, "SBBgTextColor", QStringLiteral("Цвет фона текста"), QStringLiteral("▾"));
    EditSize = edit(ToolBarText, "EditSize", 36, QStringLiteral("Размер шрифта"));
    SBSize = speedButton(ToolBarText, "SBSize", QStringLiteral("Размер шрифта"), QStringLiteral("▾"));
    SpeedButton16 = speedButton(ToolBarText, "SpeedButton16", QStringLiteral("Повернуть на 45°"), QStringLiteral("↺"));
    EditRotate = edit(ToolBarText, "EditRotate", 36, QStringLiteral("Угол поворота"));
    SpeedButton17 = speedButton(ToolBarText, "SpeedButton17", QStringLiteral("Повернуть на -45°"),
                                QStringLiteral("↻"));
    EditTextScale = edit(ToolBarText, "EditTextScale", 60, QStringLiteral("Масштаб текста"));
    SBScale2 = speedButton(ToolBarText, "SBScale2", QStringLiteral("Масштаб текста"), QStringLiteral("▾"));
    tbBrushText = app::toolButton(ToolBarText, "tbBrushText", QStringLiteral("Фон текста"),
                                  app::glyphIcon(QStringLiteral("▇")));
    tbTextBold = app::toolButton(ToolBarText, "tbTextBold", QStringLiteral("Жирный"), app::glyphIcon(QStringLiteral("B")));
    tbTextItalic = app::toolButton(ToolBarText, "tbTextItalic", QStringLiteral("Курсив"),
                                   app::glyphIcon(QStringLiteral("I")));
    tbTextUnderline = app::toolButton(ToolBarText, "tbTextUnderline", QStringLiteral("Подчёркнутый"),
                                      app::glyphIcon(QStringLiteral("U")));
    // The text background, bold, italic and underline buttons toggle on their own, independent of
    // each other and of ToolGroup.
    for (QToolButton *b : {tbBrushText, tbTextBold, tbTextItalic, tbTextUnderline})
        b->setCheckable(true);
    for (QWidget *w : std::initializer_list<QWidget *>{
             EditText, EditFont, SpeedButton12, ShapeTextColor, SBTextColor, ShapeGgTextColor, SBBgTextColor,
             EditSize, SBSize, SpeedButton16, EditRotate, SpeedButton17, EditTextScale, SBScale2, tbBrushText,
             tbTextBold, tbTextItalic, tbTextUnderline})
        ToolBarText->addWidget(w);
    row2->addWidget(ToolBarText);

    // ToolBarSymbol: symbol style.
    ToolBarSymbol = toolBar(ControlBar, "ToolBarSymbol");
    EditSymbol = edit(ToolBarSymbol, "EditSymbol", 24, QStringLiteral("Символ"));
    EditFStyle = edit(ToolBarSymbol, "EditFStyle", 100, QStringLiteral("Шрифт символов"));
    SpeedButton13 = speedButton(ToolBarSymbol, "SpeedButton13", QStringLiteral("Выбор символа"), QStringLiteral("Ω"));
    sSymbolColor = picture(ToolBarSymbol, "sSymbolColor", "TShape", QStringLiteral("Цвет символа"));
    SpeedButton21 = speedButton(ToolBarSymbol, "SpeedButton21", QStringLiteral("Цвет символа"), QStringLiteral("▾"));
    sSymbolBgColor = picture(ToolBarSymbol, "sSymbolBgColor", "TShape", QStringLiteral("Цвет фона символа"));
    SpeedButton22 = speedButton(ToolBarSymbol, "SpeedButton22", QStringLiteral("Цвет фона символа"),
                                QStringLiteral("▾"));
    edSizeSymbol = edit(ToolBarSymbol, "edSizeSymbol", 36, QStringLiteral("Размер символа"));
    SpeedButton23 = speedButton(ToolBarSymbol, "SpeedButton23", QStringLiteral("Размер символа"), QStringLiteral("▾"));
    edSymbolScale = edit(ToolBarSymbol, "edSymbolScale", 60, QStringLiteral("Масштаб символа"));
    SpeedButton28 = speedButton(ToolBarSymbol, "SpeedButton28", QStringLiteral("Масштаб символа"), QStringLiteral("▾"));
    tbBrushSymbol = app::toolButton(ToolBarSymbol, "tbBrushSymbol", QStringLiteral("Фон символа"),
                                    app::glyphIcon(QStringLiteral("▇")));
    // Only the background button of the symbol bar is checkable.
    tbBrushSymbol->setCheckable(true);
    for (QWidget *w : std::initializer_list<QWidget *>{EditSymbol, EditFStyle, SpeedButton13, sSymbolColor,
                                                       SpeedButton21, sSymbolBgColor, SpeedButton22, edSizeSymbol,
                                                       SpeedButton23, edSymbolScale, SpeedButton28, tbBrushSymbol})
        ToolBarSymbol->addWidget(w);
    row2->addWidget(ToolBarSymbol);
    row2->addStretch(1);
}

void TTolvane::buildLayerList()
{
    // The active-layer row on the main tool bar, at (2, 2) of its panel.
    LVLayer = layerListView(LayerRowPanel, "LVLayer");
    LVLayer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LVLayer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LVLayer->setFrameShape(QFrame::NoFrame);
    // The width is 180 + 3 × 25 + 4 = 259 and the height is 19, placed at (2, 2). Column 4 is zero
    // wide, so it needs no room.
    LVLayer->setGeometry(2, 2, 180 + 3 * 25 + 4, 19);
    // The panel is 4 pixels larger each way than the row, 263 × 23, which leaves a 2-pixel margin
    // around it.
    LayerRowPanel->setFixedSize(LVLayer->width() + 4, LVLayer->height() + 4);
    // Mouse events of an item view arrive at its viewport and not at the view itself, so the
    // filter is installed on the viewport.
    LVLayer->viewport()->installEventFilter(this);
    connect(LVLayer, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PMenuLayers->popup(LVLayer->viewport()->mapToGlobal(p)); });

    // The drop-down panel with the layer list, over the map; hidden until the
    // mouse points at the active-layer row.
    MapLayersPanel = new QFrame(widget());
    MapLayersPanel->setObjectName(QStringLiteral("MapLayersPanel"));
    platform::setFormClass(MapLayersPanel, "TPanel");
    MapLayersPanel->setFrameShape(QFrame::Box);
    MapLayersPanel->setAutoFillBackground(true);
    MapLayersPanel->hide();
    auto *panelLayout = new QVBoxLayout(MapLayersPanel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    ScrollBoxLayers = new QScrollArea(MapLayersPanel);
    ScrollBoxLayers->setObjectName(QStringLiteral("ScrollBoxLayers"));
    platform::setFormClass(ScrollBoxLayers, "TScrollBox");
    ScrollBoxLayers->setWidgetResizable(true);
    ScrollBoxLayers->setFrameShape(QFrame::NoFrame);
    ScrollBoxLayers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelLayout->addWidget(ScrollBoxLayers);
    // Created without a parent. setWidget further down reparents it into ScrollBoxLayers.
    ListLayers = layerListView(nullptr, "ListLayers");
    ListLayers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListLayers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListLayers->setFrameShape(QFrame::NoFrame);
    // Rows can be dragged within the list. The default drop action is Copy.
    ListLayers->setDragEnabled(true);
    ListLayers->setAcceptDrops(true);
    ListLayers->setDragDropMode(QAbstractItemView::DragDrop);
    ListLayers->setDefaultDropAction(Qt::CopyAction);
    ScrollBoxLayers->setWidget(ListLayers);
    ListLayers->viewport()->installEventFilter(this);
    connect(ListLayers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PMenuLayers->popup(ListLayers->viewport()->mapToGlobal(p)); });
}

void TTolvane::buildStatusBar()
{
    MapStatusBar = new QStatusBar(widget());
    MapStatusBar->setObjectName(QStringLiteral("MapStatusBar"));
    platform::setFormClass(MapStatusBar, "TStatusBar");
    MapStatusBar->setSizeGripEnabled(false);
    // The design's widths, wider where the font needs it for the widest text
    // a panel shows (scale, visible area, coordinates).
    const int widths[6] = {80, 150, 100, 100, 200, 170};
    const QStringList widest = app::status::widestTexts();
    for (int i = 0; i < 6; ++i) {
        // A panel shows the widest text it may hold, if widestTexts gives one for that index, so
        // its size hint measures that text. With fewer than six texts, the remaining panels
        // measure an empty text.
        QLabel *panel = platform::addStatusPanel(MapStatusBar, i < widest.size() ? widest[i] : QString());
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Each width is the design width or the measured width, whichever is larger. For example,
        // if a coordinate text needs 215 pixels, panel 4 gets 215 instead of 200.
        panel->setFixedWidth(std::max(widths[i], panel->sizeHint().width()));
        // The text was only needed for measuring, so the panel starts empty at its fixed width.
        panel->clear();
    }
}
