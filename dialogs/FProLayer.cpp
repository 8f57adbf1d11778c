/*
 * Builds and runs the modal dialog that edits one map layer's settings: its name and file, object
 * kind, display flags and scale range, font, line, fill and point styles, search and label fields,
 * coordinate system or projection, and navigation source. Execute stores the layer index, and
 * FormShow loads the projection catalogue and the attribute table's field names, then fills every
 * widget from a snapshot built by layerform::Show. Save reads the widgets back through values(),
 * checks them against that snapshot, and writes them onto the layer. Style pickers, label edits
 * and the three sample images act on the live layer straight away, and the layer is looked up
 * again by index on each use. One instance is created lazily and reused, and each request rebinds
 * it to the calling map window.
 */
#include "dialogs/FProLayer.h"

#include "dialogs/FCalcProj.h"
#include "dialogs/FTransformForm.h"
#include "dialogs/LayerForm.h"
#include "dialogs/MapWindowHost.h"
#include "mapdata/ui/FormTranslation.h"
#include "mapengine/MapControlCore.h"
#include "mapengine/StyleRenderers.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/UserAnswers.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Query.h"
#include "platform/gdi/Bitmap.h"
#include "platform/ui/FormClass.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <tuple>

using namespace dialogs::ui;
using namespace platform::gdi;

namespace {

// Registers the check box under a widget name and a class tag so the rest of the program can find
// it by name.
QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption)
{
    return platform::named(new QCheckBox(caption, parent), name, "TCheckBox");
}

// The editable flag decides whether free text may be typed. Field-name, longitude, latitude and
// navigation boxes are editable, while projection and ellipsoid boxes only allow list picks.
QComboBox *comboBox(QWidget *parent, const char *name, bool editable)
{
    auto *c = platform::named(new QComboBox(parent), name, "TComboBox");
    c->setEditable(editable);
    return c;
}

// A boxed, fixed-size label stands in for an image. The Draw*Sample methods size their bitmaps
// from its width and height, so a 160 by 24 sample gives a 160 by 24 bitmap.
QLabel *sample(QWidget *parent, const char *name, int w, int h)
{
    auto *l = platform::named(new QLabel(parent), name, "TImage");
    l->setFixedSize(w, h);
    l->setFrameShape(QFrame::Box);
    return l;
}

// The slider range runs from 0 to the given maximum, which for gamma and contrast comes from the
// layerform limits.
QSlider *slider(QWidget *parent, const char *name, int max)
{
    auto *s = platform::named(new QSlider(Qt::Horizontal, parent), name, "TTrackBar");
    s->setRange(0, max);
    return s;
}

// Sets only the edit text, so the value need not be one of the list items, and it stays in place
// when the items are later cleared and refilled.
void setComboText(QComboBox *c, const QString &text)
{
    c->setEditText(text);
}

// Reads a colour edit as a number with 0 as the second argument to number, then truncates it to
// int. showColour and the sample drawers split that int into red, green and blue bytes.
int colourNumber(const QString &text)
{
    return static_cast<int>(dialogs::ui::number(text, 0));
}

} // namespace

// Lays out five tabs (layer, style, fields, coordinates, navigation) plus Save and Cancel, then
// wires each button to its handler. The widgets are only built here; no values appear until
// FormShow runs.
TProLayer::TProLayer()
{
    setObjectName(QStringLiteral("ProLayer"));
    platform::tagForm(this, "TProLayer", "TForm");
    setWindowTitle(QStringLiteral("Редактирование параметров слоя"));
    auto *body = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    body->addWidget(tabs, 1);

    // ---- the layer
    auto *general = new QWidget(tabs);
    general->setObjectName(QStringLiteral("tsLayer"));
    auto *g = new QFormLayout(general);
    EditName = edit(general, "EditName");
    EditFileName = edit(general, "EditFileName");
    g->addRow(label(general, "Label1", QStringLiteral("Наменование слоя")), EditName);
    g->addRow(label(general, "Label2", QStringLiteral("Наименование файла")), EditFileName);
    auto *kinds = new QGroupBox(QStringLiteral("Вид объектов"), general);
    kinds->setObjectName(QStringLiteral("gbObjType"));
    auto *kindGrid = new QGridLayout(kinds);
    kindGroup = new QButtonGroup(this);
    // Object-kind buttons get ids from 1 upward in list order, and values() maps "none checked" to
    // 0. Each id also places its button on a three-column grid, so id 4 goes to row 1, column 0.
    int code = 1;
    for (const layerform::KindButton &k : layerform::kindButtons()) {
        QToolButton *b = speedButton(kinds, k.name, QString::fromUtf8(k.caption), QString::fromUtf8(k.caption));
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(100);
        kindGroup->addButton(b, code);
        kindGrid->addWidget(b, (code - 1) / 3, (code - 1) % 3);
        ++code;
    }
    g->addRow(kinds);
    cbViewPoints = checkBox(general, "cbViewPoints", QStringLiteral("Отображение узловых точек"));
    cbViewShadow = checkBox(general, "cbViewShadow", QStringLiteral("Отображение тени"));
    cbForAllObjects = checkBox(general, "cbForAllObjects", QStringLiteral("Стиль слоя для всех объектов"));
    cbViewInScale = checkBox(general, "cbViewInScale", QStringLiteral("Отображение в пределах масштаба"));
    for (QCheckBox *c : {cbViewPoints, cbViewShadow, cbForAllObjects, cbViewInScale})
        g->addRow(c);
    auto *scaleRow = new QHBoxLayout;
    EditScaleMin = edit(general, "EditScaleMin");
    EditScaleMax = edit(general, "EditScaleMax");
    SBMinSize = speedButton(general, "SBMinSize", QStringLiteral("▾"), QStringLiteral("Мин. масштаб"));
    SBMaxSize = speedButton(general, "SBMaxSize", QStringLiteral("▾"), QStringLiteral("Макс. масштаб"));
    scaleRow->addWidget(label(general, "Label3", QStringLiteral("Мин. масштаб 1:")));
    scaleRow->addWidget(EditScaleMin);
    scaleRow->addWidget(SBMinSize);
    scaleRow->addWidget(label(general, "Label4", QStringLiteral("Макс. масштаб 1:")));
    scaleRow->addWidget(EditScaleMax);
    scaleRow->addWidget(SBMaxSize);
    g->addRow(scaleRow);
    tabs->addTab(general, QStringLiteral("Слой"));

    // ---- styles
    auto *styles = new QWidget(tabs);
    styles->setObjectName(QStringLiteral("tsStyle"));
    auto *s = new QVBoxLayout(styles);
    auto *font = new QGroupBox(QStringLiteral("Шрифт"), styles);
    font->setObjectName(QStringLiteral("gbFont"));
    auto *f = new QGridLayout(font);
    EditFontName = edit(font, "EditFontName");
    EditFontSize = edit(font, "EditFontSize");
    EditSymbol = edit(font, "EditSymbol");
    // Holds a single character, the symbol that pickSymbol writes.
    EditSymbol->setMaxLength(1);
    EditFontColor = edit(font, "EditFontColor");
    EditFontScale = edit(font, "EditFontScale");
    EditFontRotate = edit(font, "EditFontRotate");
    tbEditFont = speedButton(font, "tbEditFont", QStringLiteral("Шрифт..."), QStringLiteral("Выбор шрифта"));
    SBTextSymbol = speedButton(font, "SBTextSymbol", QStringLiteral("Символ..."), QStringLiteral("Выбор символа"));
    SpeedButton13 = speedButton(font, "SpeedButton13", QStringLiteral("Цвет"), QStringLiteral("Цвет текста"));
    SBSize = speedButton(font, "SBSize", QStringLiteral("▾"), QStringLiteral("Размер шрифта"));
    SBScale2 = speedButton(font, "SBScale2", QStringLiteral("▾"), QStringLiteral("Масштаб текста"));
    SpeedButton16 = speedButton(font, "SpeedButton16", QStringLiteral("↶"), QStringLiteral("Уменьшение"));
    SpeedButton17 = speedButton(font, "SpeedButton17", QStringLiteral("↷"), QStringLiteral("Увеличение"));
    cBoxFontBold = checkBox(font, "cBoxFontBold", QStringLiteral("Ж"));
    cBoxFontItalic = checkBox(font, "cBoxFontItalic", QStringLiteral("К"));
    cBoxFontUnderline = checkBox(font, "cBoxFontUnderline", QStringLiteral("Ч"));
    f->addWidget(label(font, "Label5", QStringLiteral("Шрифт")), 0, 0);
    f->addWidget(EditFontName, 0, 1);
    f->addWidget(tbEditFont, 0, 2);
    f->addWidget(label(font, "Label6", QStringLiteral("Символ")), 0, 3);
    f->addWidget(EditSymbol, 0, 4);
    f->addWidget(SBTextSymbol, 0, 5);
    f->addWidget(label(font, "Label7", QStringLiteral("Размер")), 1, 0);
    f->addWidget(EditFontSize, 1, 1);
    f->addWidget(SBSize, 1, 2);
    f->addWidget(label(font, "Label8", QStringLiteral("Цвет")), 1, 3);
    f->addWidget(EditFontColor, 1, 4);
    f->addWidget(SpeedButton13, 1, 5);
    f->addWidget(label(font, "Label9", QStringLiteral("Масштаб")), 2, 0);
    f->addWidget(EditFontScale, 2, 1);
    f->addWidget(SBScale2, 2, 2);
    f->addWidget(label(font, "Label10", QStringLiteral("Поворот")), 2, 3);
    f->addWidget(EditFontRotate, 2, 4);
    auto *turn = new QHBoxLayout;
    turn->addWidget(SpeedButton16);
    turn->addWidget(SpeedButton17);
    f->addLayout(turn, 2, 5);
    auto *bits = new QHBoxLayout;
    for (QCheckBox *c : {cBoxFontBold, cBoxFontItalic, cBoxFontUnderline})
        bits->addWidget(c);
    f->addLayout(bits, 3, 1);
    s->addWidget(font);

    auto *line = new QGroupBox(QStringLiteral("Линия"), styles);
    line->setObjectName(QStringLiteral("gbLine"));
    auto *l = new QGridLayout(line);
    EditPenWidth = edit(line, "EditPenWidth");
    EditPenColor = edit(line, "EditPenColor");
    EditPenMode = edit(line, "EditPenMode");
    // Read-only because the text is set only by ShowPenModeCaption from a pen mode code.
    EditPenMode->setReadOnly(true);
    SpeedButton8 = speedButton(line, "SpeedButton8", QStringLiteral("▾"), QStringLiteral("Толщина линии"));
    SBTextColor = speedButton(line, "SBTextColor", QStringLiteral("Цвет"), QStringLiteral("Цвет линии"));
    sbPenMode = speedButton(line, "sbPenMode", QStringLiteral("▾"), QStringLiteral("Выбор режима отображения линии"));
    SpeedButton9 = speedButton(line, "SpeedButton9", QStringLiteral("Стиль"), QStringLiteral("Стиль линии"));
    ImageLine = sample(line, "ImageLine", 160, 24);
    l->addWidget(label(line, "Label11", QStringLiteral("Толщина, мм")), 0, 0);
    l->addWidget(EditPenWidth, 0, 1);
    l->addWidget(SpeedButton8, 0, 2);
    l->addWidget(label(line, "Label12", QStringLiteral("Цвет")), 0, 3);
    l->addWidget(EditPenColor, 0, 4);
    l->addWidget(SBTextColor, 0, 5);
    l->addWidget(label(line, "Label13", QStringLiteral("Режим")), 1, 0);
    l->addWidget(EditPenMode, 1, 1);
    l->addWidget(sbPenMode, 1, 2);
    l->addWidget(ImageLine, 1, 3, 1, 2);
    l->addWidget(SpeedButton9, 1, 5);
    s->addWidget(line);

    auto *fill = new QGroupBox(QStringLiteral("Фон"), styles);
    fill->setObjectName(QStringLiteral("gbBrush"));
    auto *b = new QGridLayout(fill);
    EditBrushColor = edit(fill, "EditBrushColor");
    SBBgTextColor = speedButton(fill, "SBBgTextColor", QStringLiteral("Цвет"), QStringLiteral("Цвет фона"));
    SpeedButton11 = speedButton(fill, "SpeedButton11", QStringLiteral("Стиль"), QStringLiteral("Стиль заливки"));
    ImageBrush = sample(fill, "ImageBrush", 160, 40);
    b->addWidget(label(fill, "Label14", QStringLiteral("Цвет")), 0, 0);
    b->addWidget(EditBrushColor, 0, 1);
    b->addWidget(SBBgTextColor, 0, 2);
    b->addWidget(ImageBrush, 0, 3);
    b->addWidget(SpeedButton11, 0, 4);
    s->addWidget(fill);

    auto *points = new QGroupBox(QStringLiteral("Точки и изображения"), styles);
    points->setObjectName(QStringLiteral("gbPoints"));
    auto *p = new QGridLayout(points);
    EditBitmap = edit(points, "EditBitmap");
    SpeedButton18 = speedButton(points, "SpeedButton18", QStringLiteral("Стиль точек"), QStringLiteral("Стиль точек"));
    imgTypePoint = sample(points, "imgTypePoint", 40, 40);
    tbGamma = slider(points, "tbGamma", layerform::GammaMax);
    tbContrast = slider(points, "tbContrast", layerform::ContrastMax);
    p->addWidget(label(points, "Label15", QStringLiteral("Обозначение")), 0, 0);
    p->addWidget(EditBitmap, 0, 1);
    p->addWidget(SpeedButton18, 0, 2);
    p->addWidget(imgTypePoint, 0, 3);
    p->addWidget(label(points, "Label16", QStringLiteral("Яркость")), 1, 0);
    p->addWidget(tbGamma, 1, 1, 1, 3);
    p->addWidget(label(points, "Label17", QStringLiteral("Контраст")), 2, 0);
    p->addWidget(tbContrast, 2, 1, 1, 3);
    s->addWidget(points);
    tabs->addTab(styles, QStringLiteral("Стиль"));

    // ---- search and labels
    auto *fields = new QWidget(tabs);
    fields->setObjectName(QStringLiteral("tsFields"));
    auto *fl = new QFormLayout(fields);
    cbFieldNameObject = comboBox(fields, "cbFieldNameObject", true);
    cbFieldNameStreet = comboBox(fields, "cbFieldNameStreet", true);
    cbFieldNameHouse = comboBox(fields, "cbFieldNameHouse", true);
    fl->addRow(label(fields, "Label18", QStringLiteral("Объект")), cbFieldNameObject);
    fl->addRow(label(fields, "Label19", QStringLiteral("Улица")), cbFieldNameStreet);
    fl->addRow(label(fields, "Label20", QStringLiteral("Дом")), cbFieldNameHouse);
    clbViewFieldName = new QListWidget(fields);
    clbViewFieldName->setObjectName(QStringLiteral("clbViewFieldName"));
    clbViewFieldName->setContextMenuPolicy(Qt::CustomContextMenu);
    fl->addRow(label(fields, "Label21", QStringLiteral("Обозначения")), clbViewFieldName);
    tabs->addTab(fields, QStringLiteral("Поля"));

    // ---- coordinates
    auto *coords = new QWidget(tabs);
    coords->setObjectName(QStringLiteral("tsProject"));
    auto *c = new QVBoxLayout(coords);
    cbTransform = checkBox(coords, "cbTransform", QStringLiteral("Система координат"));
    gbTransform = new QGroupBox(coords);
    gbTransform->setObjectName(QStringLiteral("gbTransform"));
    auto *t = new QFormLayout(gbTransform);
    cbProject = comboBox(gbTransform, "cbProject", false);
    cbEllipsoid = comboBox(gbTransform, "cbEllipsoid", false);
    // The item order follows the geodesy choice lists, so the combo index is the value that
    // setValues and values() carry as cbProject and cbEllipsoid.
    for (const geodesy::NamedId &n : geodesy::projectionChoices())
        cbProject->addItem(QString::fromUtf8(n.Name));
    for (const geodesy::NamedId &n : geodesy::ellipsoidChoices())
        cbEllipsoid->addItem(QString::fromUtf8(n.Name));
    cbLongitude = comboBox(gbTransform, "cbLongitude", true);
    // Adds 21 preset meridians, from "20d00E" to "40d00E". The box stays editable for any other
    // text.
    for (int d = 20; d <= 40; ++d)
        cbLongitude->addItem(QString::number(d) + QStringLiteral("d00E"));
    cbLatitude = comboBox(gbTransform, "cbLatitude", true);
    cbLatitude->addItem(QStringLiteral("00d00N"));
    edX = edit(gbTransform, "edX");
    edY = edit(gbTransform, "edY");
    edK = edit(gbTransform, "edK");
    t->addRow(label(gbTransform, "Label22", QStringLiteral("Проекция")), cbProject);
    t->addRow(label(gbTransform, "Label23", QStringLiteral("Эллипсоид")), cbEllipsoid);
    t->addRow(label(gbTransform, "Label24", QStringLiteral("Долгота")), cbLongitude);
    t->addRow(label(gbTransform, "Label25", QStringLiteral("Широта")), cbLatitude);
    t->addRow(label(gbTransform, "Label26", QStringLiteral("См-ние X =")), edX);
    t->addRow(label(gbTransform, "Label27", QStringLiteral("См-ние Y =")), edY);
    t->addRow(label(gbTransform, "Label28", QStringLiteral("Масшт. k =")), edK);
    cbGISProject = checkBox(coords, "cbGISProject", QStringLiteral("Проекция"));
    gbProject = new QGroupBox(coords);
    gbProject->setObjectName(QStringLiteral("gbProject"));
    auto *pr = new QFormLayout(gbProject);
    // Starts empty. FormShow fills it from the catalogue that is loaded each time the dialog is
    // shown.
    cbNumProject = comboBox(gbProject, "cbNumProject", false);
    pr->addRow(label(gbProject, "Label29", QStringLiteral("Проекция")), cbNumProject);
    c->addWidget(cbTransform);
    c->addWidget(gbTransform);
    c->addWidget(cbGISProject);
    c->addWidget(gbProject);
    c->addStretch(1);
    tabs->addTab(coords, QStringLiteral("Координаты"));

    // ---- navigation
    auto *nav = new QGroupBox(QStringLiteral("Навигация"), tabs);
    nav->setObjectName(QStringLiteral("gbNavigation"));
    auto *n = new QFormLayout(nav);
    cbGPS = comboBox(nav, "cbGPS", true);
    cbGPS->addItem(QStringLiteral("TrimTrac"));
    cbDevice = comboBox(nav, "cbDevice", true);
    cbDevice->addItem(QStringLiteral("EmemTModem"));
    // Adds COM1 through COM8 after the first fixed entry.
    for (int i = 1; i <= 8; ++i)
        cbDevice->addItem(QStringLiteral("COM") + QString::number(i));
    cbPIN = comboBox(nav, "cbPIN", true);
    setComboText(cbPIN, QStringLiteral("7315"));
    n->addRow(label(nav, "Label30", QStringLiteral("Вид приёмника")), cbGPS);
    n->addRow(label(nav, "Label31", QStringLiteral("Вид источника")), cbDevice);
    n->addRow(label(nav, "Label32", QStringLiteral("PIN код")), cbPIN);
    tabs->addTab(nav, QStringLiteral("Навигация"));

    auto *buttons = new QHBoxLayout;
    bSave = button(this, "bSave", QStringLiteral("Сохранить"));
    bCancel = button(this, "bCancel", QStringLiteral("Отменить"));
    bSave->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(bSave);
    buttons->addWidget(bCancel);
    body->addLayout(buttons);

    // Save closes the dialog only when every check passes. Cancel only rejects, so anything the
    // pickers or label actions already wrote to the layer stays there.
    connect(bSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Both check boxes go through switchGroups, which keeps at most one of the two coordinate
    // groups ticked and visible.
    connect(cbTransform, &QCheckBox::clicked, this, [this] { switchGroups(cbTransform); });
    connect(cbGISProject, &QCheckBox::clicked, this, [this] { switchGroups(cbGISProject); });
    connect(SpeedButton9, &QToolButton::clicked, this, [this] { pickLineStyle(); });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { pickFillStyle(); });
    connect(SpeedButton18, &QToolButton::clicked, this, [this] { pickPointStyle(); });
    connect(SBTextSymbol, &QToolButton::clicked, this, [this] { pickSymbol(); });
    // The font chooser fills the name, size and colour edits together.
    connect(tbEditFont, &QToolButton::clicked, this, [this] { chooseFontInto(EditFontName, EditFontSize, EditFontColor); });
    connect(SBTextColor, &QToolButton::clicked, this, [this] { pickColour(EditPenColor); });
    connect(SBBgTextColor, &QToolButton::clicked, this, [this] { pickColour(EditBrushColor); });
    connect(SpeedButton13, &QToolButton::clicked, this, [this] { pickColour(EditFontColor); });
    using Popup = dialogs::MapWindowHost::StylePopup;
    // Each row ties a drop-down button to a map-window style popup and a target string. The popup
    // works out from the target which field it fills, so the scale popup serves the text scale and
    // both scale limits.
    const std::tuple<QToolButton *, Popup, const char *> popups[] = {
        {SBSize, Popup::Size, "Layer"},
        {SpeedButton8, Popup::Width, "Layer"},
        {SBScale2, Popup::Scale, "LayerTextScale"},
        {SBMinSize, Popup::Scale, "LayerScaleMin"},
        {SBMaxSize, Popup::Scale, "LayerScaleMax"},
        {sbPenMode, Popup::PenMode, "Layer"}};
    for (const auto &[button, menu, target] : popups)
        connect(button, &QToolButton::clicked, this, [this, button, menu, target] {
            mapWindow().popupStyleMenu(menu, QLatin1String(target), button);
        });
    connect(SpeedButton16, &QToolButton::clicked, this, [this] {
        // Passes step code 1 and the current rotation text read as a number. The button next to it
        // passes code 2.
        mapWindow().stepTextRotation(QStringLiteral("Layer"), 1, number(EditFontRotate->text(), 0));
    });
    connect(SpeedButton17, &QToolButton::clicked, this, [this] {
        mapWindow().stepTextRotation(QStringLiteral("Layer"), 2, number(EditFontRotate->text(), 0));
    });
    // Only the pen and brush colour edits show their colour as a background. The font colour edit
    // is not hooked here.
    for (QLineEdit *e : {EditPenColor, EditBrushColor})
        connect(e, &QLineEdit::textChanged, this, [this, e] { showColour(e); });

    auto *labels = new QMenu(this);
    labels->setObjectName(QStringLiteral("pmLabels"));
    QAction *nNew = menuItem(labels, "nNewLabel", QStringLiteral("Создать"));
    QAction *nEditLabel = menuItem(labels, "nEditLabel", QStringLiteral("Изменить"));
    QAction *nDelete = menuItem(labels, "nDeleteLabel", QStringLiteral("Удалить"));
    connect(nNew, &QAction::triggered, this, [this] { NewLabel(); });
    connect(nEditLabel, &QAction::triggered, this, [this] { EditLabel(); });
    connect(nDelete, &QAction::triggered, this, [this] { DeleteLabel(); });
    // Edit and Delete are enabled only when the current row points at an existing layer label.
    // Create is always enabled, and the menu opens at the click point mapped from the list's
    // viewport to the screen.
    connect(clbViewFieldName, &QWidget::customContextMenuRequested, this, [this, labels, nEditLabel, nDelete](QPoint at) {
        const TMapLayer *L = layer();
        const int row = clbViewFieldName->currentRow();
        const bool within = L && row >= 0 && row < static_cast<int>(L->Labels.size());
        nEditLabel->setEnabled(within);
        nDelete->setEnabled(within);
        labels->popup(clbViewFieldName->viewport()->mapToGlobal(at));
    });
    connect(clbViewFieldName, &QListWidget::itemDoubleClicked, this, [this] { EditLabel(); });
    resize(620, 560);
    // Translation runs once, after every child widget has been created and named.
    VykFunctions::TranslateForm(objectName());
}

// Uses the map stored on the dialog when it is set. Otherwise it takes the bound map window's
// control, which may be null.
MapControlCore *TProLayer::map() const
{
    return Map ? Map : mapWindow().mapControl();
}

// Returns a pointer into the project's layer list, or null when there is no map or the stored
// index is negative or past the end. Handlers call this each time they run instead of keeping the
// pointer.
TMapLayer *TProLayer::layer()
{
    MapControlCore *m = map();
    if (!m || LayerDialogIndex < 0 || static_cast<size_t>(LayerDialogIndex) >= m->Store().Project().Layers.size())
        return nullptr;
    return &m->Store().Project().Layers[static_cast<size_t>(LayerDialogIndex)];
}

// Returns false without showing anything when the index names no layer. Otherwise it shows the
// dialog modally and returns true, whether the user saved or cancelled.
bool TProLayer::Execute(int index)
{
    LayerDialogIndex = index;
    if (!layer())
        return false;
    FormShow();
    platform::execModal(*this);
    return true;
}

void TProLayer::FormShow()
{
    TMapLayer *L = layer();
    if (!L)
        return;
    const MapControlCore *m = map();
    // The projection catalogue is reloaded from the program directory on every show. The copy and
    // its name list are kept for Save, so they match the names put into cbNumProject.
    TCalcProj *projections = CalcProj();
    projections->ProgramDir = m->Store().ProgramDir();
    projections->LoadProjects();
    catalogue_ = projections->Catalogue;
    catalogueNames_ = geodesy::projectionNames(catalogue_);
    cbNumProject->clear();
    cbNumProject->addItems(catalogueNames_);

    // The search fields: the attribute table's field names.
    QStringList names;
    const QString table = layerform::TableName(*L);
    // When no file exists at the table name, the name is treated as a table inside the work
    // directory. Otherwise the file's directory becomes the database and its bare file name the
    // table.
    const bool inWork = !platform::fileExists(table);
    platform::db::Query q;
    try {
        q.setDatabaseName(inWork ? m->Store().WorkDir() : platform::extractFilePath(table));
        q.setSql({QStringLiteral("Select *"), QStringLiteral("From \"") +
                                                  (inWork ? table : platform::extractFileName(table)) + u'"'});
        q.open();
        // Only the column names are read from the table. No rows are used.
        names = q.fieldNames();
        q.close();
    } catch (const platform::db::DbError &) {
        // A missing table leaves the lists empty; the fields keep their texts.
    }
    // All three search combos get the same column list. Clearing them leaves their edit text,
    // which setValues sets later anyway.
    for (QComboBox *c : {cbFieldNameObject, cbFieldNameStreet, cbFieldNameHouse}) {
        c->clear();
        c->addItems(names);
    }
    clbViewFieldName->clear();
    for (const TMapLabel &label : L->Labels) {
        auto *item = new QListWidgetItem(label.FieldName, clbViewFieldName);
        // A label marked Removed stays in the list so row numbers keep matching Labels positions,
        // but it can no longer be selected or changed.
        item->setFlags(label.Removed ? Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable | Qt::ItemIsEnabled |
                                                                    Qt::ItemIsSelectable);
        item->setCheckState(label.Visible ? Qt::Checked : Qt::Unchecked);
    }
    // shown_ keeps the values as first shown, which Save compares against and which NewLabel
    // extends. The catalogue size is passed along with the layer.
    shown_ = layerform::Show(*L, static_cast<int>(catalogueNames_.size()));
    setValues(shown_);
    // Drawn after setValues because the samples read the colour and width edits that it has just
    // filled.
    ShowPenModeCaption(L->PenMode);
    DrawFillSample();
    DrawLineSample();
    DrawPointSample();
}

void TProLayer::setValues(const layerform::Values &v)
{
    EditName->setText(v.EditName);
    EditFileName->setText(v.EditFileName);
    EditFontName->setText(v.EditFontName);
    EditFontSize->setText(v.EditFontSize);
    EditSymbol->setText(v.EditSymbol);
    EditFontColor->setText(v.EditFontColor);
    EditFontScale->setText(v.EditFontScale);
    EditFontRotate->setText(v.EditFontRotate);
    cBoxFontBold->setChecked(v.cBoxFontBold);
    cBoxFontItalic->setChecked(v.cBoxFontItalic);
    cBoxFontUnderline->setChecked(v.cBoxFontUnderline);
    EditBitmap->setText(v.EditBitmap);
    EditPenWidth->setText(v.EditPenWidth);
    EditPenColor->setText(v.EditPenColor);
    EditBrushColor->setText(v.EditBrushColor);
    tbGamma->setValue(v.tbGamma);
    tbContrast->setValue(v.tbContrast);
    cbViewPoints->setChecked(v.cbViewPoints);
    cbViewShadow->setChecked(v.cbViewShadow);
    cbForAllObjects->setChecked(v.cbForAllObjects);
    cbViewInScale->setChecked(v.cbViewInScale);
    EditScaleMin->setText(v.EditScaleMin);
    EditScaleMax->setText(v.EditScaleMax);
    setComboText(cbFieldNameObject, v.cbFieldNameObject);
    setComboText(cbFieldNameStreet, v.cbFieldNameStreet);
    setComboText(cbFieldNameHouse, v.cbFieldNameHouse);
    // With exclusivity on, a checked button can't be cleared through setChecked(false). It is
    // turned off so that every button, including the previously checked one, can follow objType,
    // and when objType matches no id (for example 0) all of them end up unchecked.
    kindGroup->setExclusive(false);
    for (QAbstractButton *b : kindGroup->buttons())
        b->setChecked(kindGroup->id(b) == v.objType);
    kindGroup->setExclusive(true);
    // Stops at the shorter of the list and the tick vector, so a count mismatch leaves the extra
    // rows as they are.
    for (int i = 0; i < clbViewFieldName->count() && i < static_cast<int>(v.labelTicks.size()); ++i)
        clbViewFieldName->item(i)->setCheckState(v.labelTicks[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    cbTransform->setChecked(v.cbTransform);
    // Group visibility is set directly here, because setChecked does not emit the clicked signal
    // that would call switchGroups.
    gbTransform->setVisible(v.cbTransform);
    cbProject->setCurrentIndex(v.cbProject);
    cbEllipsoid->setCurrentIndex(v.cbEllipsoid);
    setComboText(cbLongitude, v.cbLongitude);
    setComboText(cbLatitude, v.cbLatitude);
    edX->setText(v.edX);
    edY->setText(v.edY);
    edK->setText(v.edK);
    cbGISProject->setChecked(v.cbGISProject);
    gbProject->setVisible(v.cbGISProject);
    cbNumProject->setCurrentIndex(v.cbNumProject);
    setComboText(cbGPS, v.cbGPS);
    setComboText(cbDevice, v.cbDevice);
    setComboText(cbPIN, v.cbPIN);
}

layerform::Values TProLayer::values() const
{
    layerform::Values v;
    v.EditName = EditName->text();
    v.EditFileName = EditFileName->text();
    v.EditFontName = EditFontName->text();
    v.EditFontSize = EditFontSize->text();
    v.EditSymbol = EditSymbol->text();
    v.EditFontColor = EditFontColor->text();
    v.EditFontScale = EditFontScale->text();
    v.EditFontRotate = EditFontRotate->text();
    v.cBoxFontBold = cBoxFontBold->isChecked();
    v.cBoxFontItalic = cBoxFontItalic->isChecked();
    v.cBoxFontUnderline = cBoxFontUnderline->isChecked();
    v.EditBitmap = EditBitmap->text();
    v.EditPenWidth = EditPenWidth->text();
    v.EditPenColor = EditPenColor->text();
    v.EditBrushColor = EditBrushColor->text();
    v.tbGamma = tbGamma->value();
    v.tbContrast = tbContrast->value();
    v.cbViewPoints = cbViewPoints->isChecked();
    v.cbViewShadow = cbViewShadow->isChecked();
    v.cbForAllObjects = cbForAllObjects->isChecked();
    v.cbViewInScale = cbViewInScale->isChecked();
    v.EditScaleMin = EditScaleMin->text();
    v.EditScaleMax = EditScaleMax->text();
    v.cbFieldNameObject = cbFieldNameObject->currentText();
    v.cbFieldNameStreet = cbFieldNameStreet->currentText();
    v.cbFieldNameHouse = cbFieldNameHouse->currentText();
    // checkedId is -1 when no kind button is checked. This clamps that to 0, the "none" value,
    // since button ids start at 1.
    v.objType = std::max(0, kindGroup->checkedId());
    // Ticks are read for every row, including removed labels, so the index lines up with Labels.
    for (int i = 0; i < clbViewFieldName->count(); ++i)
        v.labelTicks.push_back(clbViewFieldName->item(i)->checkState() == Qt::Checked);
    v.cbTransform = cbTransform->isChecked();
    v.cbProject = cbProject->currentIndex();
    v.cbEllipsoid = cbEllipsoid->currentIndex();
    v.cbLongitude = cbLongitude->currentText();
    v.cbLatitude = cbLatitude->currentText();
    v.edX = edX->text();
    v.edY = edY->text();
    v.edK = edK->text();
    v.cbGISProject = cbGISProject->isChecked();
    v.cbNumProject = cbNumProject->currentIndex();
    v.cbGPS = cbGPS->currentText();
    v.cbDevice = cbDevice->currentText();
    v.cbPIN = cbPIN->currentText();
    return v;
}

void TProLayer::Save()
{
    TMapLayer *L = layer();
    if (!L)
        return;
    // Three checks run in order: number fields, then the projection choice, then the on-the-fly
    // projection against the catalogue and work directory. The first non-empty message is shown
    // and the dialog stays open with nothing written.
    if (const QString why = layerform::numbersRefusal(shown_, values()); !why.isEmpty()) {
        platform::messageDlg(why, platform::MsgType::Warning, platform::mbOK);
        return;
    }
    if (const QString why = layerform::projectionRefusal(values()); !why.isEmpty()) {
        platform::messageDlg(why, platform::MsgType::Warning, platform::mbOK);
        return;
    }
    if (const QString why = layerform::onTheFlyRefusal(shown_, values(), *L, catalogue_, catalogueNames_,
                                                       map()->Store().WorkDir());
        !why.isEmpty()) {
        platform::messageDlg(why, platform::MsgType::Warning, platform::mbOK);
        return;
    }
    // Writes the values onto the layer, using shown_ to tell which fields changed. The result
    // reports whether the projection changed.
    const layerform::Saved saved = layerform::Save(shown_, values(), *L, catalogue_, catalogueNames_);
    mapWindow().RefreshLayerRow(LayerDialogIndex);
    if (saved.projectionChanged)
        map()->Store().RecalcLayerExtents(LayerDialogIndex);
    mapWindow().RedrawMap();
    accept();
}

// Ticking one box clears the other. Unticking one leaves the other alone, so both can end up off,
// and each group box is shown only while its own box is ticked.
void TProLayer::switchGroups(QCheckBox *ticked)
{
    QCheckBox *other = ticked == cbTransform ? cbGISProject : cbTransform;
    if (ticked->isChecked())
        other->setChecked(false);
    gbTransform->setVisible(cbTransform->isChecked());
    gbProject->setVisible(cbGISProject->isChecked());
}

void TProLayer::NewLabel()
{
    TMapLayer *L = layer();
    if (!L)
        return;
    // The list item and the Labels entry are appended together, so row n matches Labels[n], which
    // EditLabel, DeleteLabel and showLabelEntry rely on.
    auto *item = new QListWidgetItem(QString(), clbViewFieldName);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
    clbViewFieldName->setCurrentItem(item);
    TMapLabel label;
    label.Visible = true;
    // The new label takes its font from the style tab's current fields. For example, bold and
    // underline ticked give TextStyle 1 | 4 = 5.
    label.Font.Position = 0;
    label.Font.FontName = EditFontName->text();
    label.Font.Size = static_cast<std::int32_t>(number(EditFontSize->text(), 0));
    label.Font.Color = colourNumber(EditFontColor->text());
    label.Font.Scale = static_cast<std::int32_t>(number(EditFontScale->text(), 0));
    label.Font.Rotate = number(EditFontRotate->text(), 0);
    label.Font.TextStyle = static_cast<Byte>((cBoxFontBold->isChecked() ? 1 : 0) |
                                             (cBoxFontItalic->isChecked() ? 2 : 0) |
                                             (cBoxFontUnderline->isChecked() ? 4 : 0));
    label.Font.BrushColor = colourNumber(EditBrushColor->text());
    label.Font.BrushStyle = 1;
    L->Labels.push_back(label);
    // Extends the snapshot's tick list so it stays as long as the label list.
    shown_.labelTicks.push_back(false);
    // The item stays blank and unchecked until the label dialog returns true. If it returns false,
    // the appended entry and blank item stay as they are.
    showLabelEntry(static_cast<int>(L->Labels.size()) - 1, QStringLiteral("New"));
}

void TProLayer::EditLabel()
{
    TMapLayer *L = layer();
    if (!L)
        return;
    // With an empty list, editing falls through to creating a new label.
    if (clbViewFieldName->count() == 0) {
        NewLabel();
        return;
    }
    const int row = clbViewFieldName->currentRow();
    if (row < 0 || row >= static_cast<int>(L->Labels.size()))
        return;
    showLabelEntry(row, QStringLiteral("Edit"));
}

// The label dialog writes the entry itself; its item then shows the entry.
void TProLayer::showLabelEntry(int entry, const QString &mode)
{
    // Only a true return from the label dialog updates the list item. The layer is looked up again
    // afterwards because the dialog writes the entry itself.
    if (!mapWindow().dialogSeams().ShowLabelEntry(mapWindow(), LayerDialogIndex, entry, mode))
        return;
    const TMapLayer *L = layer();
    QListWidgetItem *item = clbViewFieldName->item(entry);
    // The entry is range-checked again after the dialog returns, before the entry is read.
    if (!L || !item || entry >= static_cast<int>(L->Labels.size()))
        return;
    const TMapLabel &label = L->Labels[static_cast<size_t>(entry)];
    item->setText(label.FieldName);
    item->setCheckState(label.Visible ? Qt::Checked : Qt::Unchecked);
}

void TProLayer::DeleteLabel()
{
    TMapLayer *L = layer();
    const int row = clbViewFieldName->currentRow();
    if (!L || row < 0 || row >= static_cast<int>(L->Labels.size()))
        return;
    QListWidgetItem *item = clbViewFieldName->item(row);
    item->setCheckState(Qt::Unchecked);
    item->setFlags(Qt::ItemIsUserCheckable);
    // The label is only marked hidden and removed, not erased, so later rows keep their indexes.
    // The list item is disabled to match how FormShow shows removed labels.
    L->Labels[static_cast<size_t>(row)].Visible = false;
    L->Labels[static_cast<size_t>(row)].Removed = true;
}

void TProLayer::pickLineStyle()
{
    // A negative choice means nothing was picked. Otherwise the style goes onto the layer at once,
    // ahead of Save, and the sample is redrawn.
    const int choice = mapWindow().dialogSeams().SelectLineStyle(mapWindow());
    if (TMapLayer *L = layer(); L && choice >= 0) {
        L->PenStyle = choice;
        DrawLineSample();
    }
}

void TProLayer::pickFillStyle()
{
    const int choice = mapWindow().dialogSeams().SelectFillStyle(mapWindow());
    if (TMapLayer *L = layer(); L && choice >= 0) {
        L->BrushType = choice;
        DrawFillSample();
    }
}

void TProLayer::pickPointStyle()
{
    const int choice = mapWindow().dialogSeams().SelectPointStyle(mapWindow());
    if (TMapLayer *L = layer(); L && choice >= 0) {
        L->PointStyle = choice;
        // Keeps the view-points box in step with the style, so style 0 unticks it and any positive
        // style ticks it.
        cbViewPoints->setChecked(L->PointStyle > 0);
        DrawPointSample();
    }
}

void TProLayer::pickSymbol()
{
    QString fontName = EditFontName->text();
    QChar symbol;
    // The font name is passed in and may come back changed. Both edits are updated only when the
    // picker succeeds and returns a non-empty name and a non-null character.
    if (mapWindow().dialogSeams().SelectSymbol(fontName, symbol) && !fontName.isEmpty() && !symbol.isNull()) {
        EditFontName->setText(fontName);
        EditSymbol->setText(QString(symbol));
    }
}

void TProLayer::pickColour(QLineEdit *edit)
{
    // Redraws both samples whichever edit was chosen, since a colour edit feeds one of them.
    if (!chooseColourInto(edit))
        return;
    DrawLineSample();
    DrawFillSample();
}

void TProLayer::showColour(QLineEdit *edit)
{
    if (edit->text().isEmpty()) {
        edit->setStyleSheet(QString());
        return;
    }
    const int c = colourNumber(edit->text());
    // Reads the low byte as red, the next as green and the third as blue. For example, 255
    // (0x0000FF) gives pure red, and the text turns white or black depending on the colour's
    // lightness.
    const QColor colour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    edit->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                            .arg(colour.name(), colour.lightness() < 128 ? QStringLiteral("white")
                                                                         : QStringLiteral("black")));
}

void TProLayer::SetFontSize(const QString &text) { EditFontSize->setText(text); }
void TProLayer::SetFontScale(const QString &text) { EditFontScale->setText(text); }
void TProLayer::SetScaleMin(const QString &text) { EditScaleMin->setText(text); }
void TProLayer::SetScaleMax(const QString &text) { EditScaleMax->setText(text); }
void TProLayer::SetFontRotate(const QString &text) { EditFontRotate->setText(text); }
// Unlike the other setters, this also redraws the line sample, because the pen width feeds it.
void TProLayer::SetPenWidth(const QString &text)
{
    EditPenWidth->setText(text);
    DrawLineSample();
}

void TProLayer::ShowPenModeCaption(int code)
{
    // An empty caption for an unknown code leaves the previous text in place.
    const QString caption = layerform::penModeCaption(code);
    if (!caption.isEmpty())
        EditPenMode->setText(caption);
}

// The samples are drawn in 0.01 mm by the renderers of the style libraries
// the map window draws with (those the pickers show too).
void TProLayer::DrawFillSample()
{
    const TMapLayer *L = layer();
    mapengine::StyleServices &styles = mapWindow().styles();
    // The bitmap matches the fixed label size. Without a layer it is left undrawn but still shown,
    // which clears the old image.
    const int w = ImageBrush->width(), h = ImageBrush->height();
    Bitmap picture(w, h);
    if (L) {
        Canvas &c = picture.canvas();
        const int colour = colourNumber(EditBrushColor->text());
        c.setMapMode(MM_HIMETRIC);
        // The pixel corner is turned into logical units so the box covers the whole bitmap. The
        // first point is repeated so the outline closes.
        const QPoint corner = c.dpToLp(QPoint(w, h));
        const std::vector<QPoint> box = {QPoint(0, 0), QPoint(0, corner.y()), corner, QPoint(corner.x(), 0),
                                         QPoint(0, 0)};
        // Brush type 0 is drawn as a plain solid fill with no outline. Any other type goes to the
        // fill-pattern renderer with the map view's units per pixel.
        if (L->BrushType == 0) {
            c.setPen(Pen{PS_NULL, 0, static_cast<Color>(colour)});
            c.setBrush(Brush{BS_SOLID, static_cast<Color>(colour), HS_HORIZONTAL});
            c.polygon(box);
        } else {
            const MapControlCore *m = map();
            styles.DrawFillPattern(c, box, L->BrushType, colour, w, h, 1, 1, 0, m->View().UnitsPerPixelX,
                                    m->View().UnitsPerPixelY, false);
        }
    }
    picture.releaseCanvas();
    ImageBrush->setPixmap(QPixmap::fromImage(picture.image()));
}

void TProLayer::DrawLineSample()
{
    const TMapLayer *L = layer();
    mapengine::StyleServices &styles = mapWindow().styles();
    const int w = ImageLine->width(), h = ImageLine->height();
    Bitmap picture(w, h);
    if (L) {
        Canvas &c = picture.canvas();
        c.setMapMode(MM_HIMETRIC);
        const QPoint corner = c.dpToLp(QPoint(w, h));
        const std::vector<QPoint> line = {QPoint(0, corner.y() / 2), QPoint(corner.x(), corner.y() / 2)};
        const int colour = colourNumber(EditPenColor->text());
        // The width edit is taken as millimetres and turned into 0.01 mm units, so "0.5" gives 50.
        const int width = platform::roundToInt(number(EditPenWidth->text(), 0) * 100);
        // Styles 0 and 1 draw a plain solid line at least 1 unit wide, so an empty or zero width
        // still draws. Higher styles come from the style library.
        if (L->PenStyle > 1) {
            styles.DrawLineStyle(c, line, L->PenStyle, colour, width, 1, 1, 0, 0, 0, true);
        } else {
            c.setPen(Pen{PS_SOLID, std::max(1, width), static_cast<Color>(colour)});
            c.polyline(line);
        }
    }
    picture.releaseCanvas();
    ImageLine->setPixmap(QPixmap::fromImage(picture.image()));
}

void TProLayer::DrawPointSample()
{
    const TMapLayer *L = layer();
    mapengine::StyleServices &styles = mapWindow().styles();
    const int w = imgTypePoint->width(), h = imgTypePoint->height();
    Bitmap picture(w, h);
    // Style 0 leaves the point sample blank. The point takes the layer's stored pen colour, not
    // the pen colour edit.
    if (L && L->PointStyle > 0) {
        Canvas &c = picture.canvas();
        c.setMapMode(MM_HIMETRIC);
        const QPoint middle = c.dpToLp(QPoint(w / 2, h / 2));
        styles.DrawPointStyle(c, {middle}, L->PointStyle, L->PenColor, 0, 0, 1, 1, 0);
    }
    picture.releaseCanvas();
    imgTypePoint->setPixmap(QPixmap::fromImage(picture.image()));
}

namespace {
// The single dialog instance, created on first request and kept for later ones.
TProLayer *ProLayerInstance = nullptr;
}

// Creates the dialog on first call and reuses it afterwards. Each call rebinds it to the given map
// window, so later lookups go through the most recent caller.
TProLayer *ProLayer(dialogs::MapWindowHost &map)
{
    if (!ProLayerInstance)
        ProLayerInstance = new TProLayer;
    ProLayerInstance->setMapWindow(map);
    return ProLayerInstance;
}

// Returns null until ProLayer has been called once.
TProLayer *ExistingProLayer()
{
    return ProLayerInstance;
}
