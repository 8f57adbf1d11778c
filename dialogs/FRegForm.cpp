/*
 * Lets the user tie a raster picture to map coordinates by placing control points that pair a
 * picture pixel (column, row) with a map position (X, Y). TRegForm is the modal dialog. It keeps
 * one Entry per point, holding the point, its row in the list and its TReper marker drawn over the
 * picture. TVykImage draws the picture and hands every mouse event to the form, and
 * TVykPointEditForm edits one point at a time. Execute calls SetImage, which loads the picture
 * (through a temporary bitmap when needed), then runs the dialog and on OK writes the points back.
 * The shared zoom_ and scroll_ settle every conversion between panel pixels and picture pixels.
 */
#include "dialogs/FRegForm.h"

#include "geodesy/ImageRegistration.h"
#include "mapdata/MapFunctions.h"
#include "mapdata/VykFunctions.h"
#include "mapdata/ui/FormTranslation.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Rounding.h"
#include "platform/TypedNumber.h"
#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"
#include "raster/ImagingRoutines.h"
#include "raster/LeadImage.h"
#include "raster/LeadTools.h"
#include "platform/imaging/ImagingErrors.h"
#include "platform/imaging/ImagingLibrary.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using georef::RegPoint;

namespace {

// Caption for a 1-based list position, e.g. 3 gives "Pt 3".
QString pointCaption(int position)
{
    return QStringLiteral("Pt ") + QString::number(position);
}

// Map values as the list and the editor show them.
QString mapText(double v)
{
    return platform::floatToStr(v);
}

// A pixel's column or row as typed: a whole number (a blank edit is 0);
// false, the reason in `why`, for anything else.
bool readPixel(const QString &caption, const QString &text, std::int32_t &value, QString &why)
{
    double v = 0;
    if (!platform::readNumberField(caption, text, 0, v, why))
        return false;
    // Fractions and magnitudes beyond 2147483647 are turned away, so the cast below cannot
    // overflow. For example "12.5" fails and "-7" passes.
    if (v != std::floor(v) || std::fabs(v) > 2147483647.0) {
        why = QStringLiteral("Поле \"") + caption + QStringLiteral("\": \"") + text.trimmed() +
              QStringLiteral("\" - нужен номер пикселя, целое число");
        return false;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

} // namespace

// ---- markers --------------------------------------------------------------------------

TReper::TReper(QWidget *parent, TRegForm &form) : QWidget(parent), form_(form)
{
    setObjectName(QStringLiteral("Reper"));
    platform::setFormClass(this, "TReper");
    setAttribute(Qt::WA_TranslucentBackground);
    // Starts as just the circle's square plus two rows; SetText widens it to fit the label.
    resize(ImageSize, ImageSize + 2);
}

void TReper::SetText(const QString &text)
{
    text_ = text;
    setToolTip(text);
    // Wide enough for the label right of the image.
    const int w = std::max(ImageSize, AnchorOffset() + fontMetrics().horizontalAdvance(text) + 10);
    const int h = std::max(ImageSize + 2, fontMetrics().height());
    // The anchor is read before the resize and given back after it, so the crosshair stays on the
    // same spot while the widget's size changes with the text.
    const QPoint anchor = Anchor();
    resize(w, h);
    PlaceAt(anchor);
    update();
}

void TReper::PlaceAt(QPoint anchor)
{
    // Moves the widget so that its own point (AnchorOffset(), height()/2) lands on anchor. With
    // AnchorOffset() 8 and height 20, anchor (100, 50) puts the top-left corner at (92, 40).
    move(anchor - QPoint(AnchorOffset(), height() / 2));
}

void TReper::SetSelected(bool selected)
{
    selected_ = selected;
    // Brought in front of any overlapping marker so the selected one stays visible.
    if (selected)
        raise();
    update();
}

void TReper::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle is centred vertically, since SetText can make the widget taller than ImageSize
    // when the font is tall.
    const int top = height() / 2 - ImageSize / 2;
    const QRectF box(1.5, top + 1.5, ImageSize - 3, ImageSize - 3);
    const QColor colour = selected_ ? QColor(0, 90, 255) : QColor(230, 0, 0);
    // A wide white ring under the thin coloured one keeps the marker visible on both dark and
    // light picture areas.
    p.setPen(QPen(Qt::white, 3));
    p.drawEllipse(box);
    p.setPen(QPen(colour, 1.5));
    p.drawEllipse(box);
    const QPointF c = box.center();
    // The crosshair spans the full ImageSize square; its centre is the circle's centre.
    p.drawLine(QPointF(c.x(), top), QPointF(c.x(), top + ImageSize));
    p.drawLine(QPointF(0, c.y()), QPointF(ImageSize, c.y()));
    p.setPen(colour);
    // The label starts 10 pixels right of the anchor and sits on the bottom edge, clear of the
    // circle.
    p.drawText(QRect(AnchorOffset() + 10, 0, width() - AnchorOffset() - 10, height()),
               Qt::AlignLeft | Qt::AlignBottom, text_);
}

void TReper::mousePressEvent(QMouseEvent *event)
{
    // Any button selects the point, but only the left button starts a drag.
    form_.MarkerPressed(this);
    if (event->button() == Qt::LeftButton) {
        // Kept in the marker's own coordinates, so each move shifts the widget by how far the
        // cursor has left that spot.
        press_ = event->position().toPoint();
        dragging_ = true;
    }
}

void TReper::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    // Moving the widget by the offset brings the pressed spot back under the cursor, so the next
    // event again measures only the new motion.
    move(pos() + event->position().toPoint() - press_);
    // The form reads the new anchor from here and stores it as the point's pixel.
    form_.MarkerMoved(this);
}

void TReper::mouseReleaseEvent(QMouseEvent *)
{
    dragging_ = false;
}

void TReper::mouseDoubleClickEvent(QMouseEvent *)
{
    // The double click opens the point editor, so the drag is ended here in case the release never
    // reaches this widget.
    dragging_ = false;
    form_.MarkerDoubleClicked(this);
}

// ---- the picture surface ----------------------------------------------------------------

TVykImage::TVykImage(QWidget *parent, TRegForm &form) : raster::TLEADImageWidget(parent), form_(form)
{
    setObjectName(QStringLiteral("Image"));
    platform::setFormClass(this, "TVykImage");
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // The window scrolls and zooms by setting the rectangles itself.
    SetProperty(QStringLiteral("AutoScroll"), false);
    SetProperty(QStringLiteral("AutoSize"), false);
    // The button face colour, with its alpha byte masked off, is the control's background, so the
    // area outside the picture matches the window.
    SetProperty(QStringLiteral("BackColor"), static_cast<uint>(palette().color(QPalette::Button).rgb() & 0xFFFFFF));
    SetProperty(QStringLiteral("EnableMethodErrors"), false);
    // A line scan shown smaller keeps its thin lines dark, where the
    // surveyor looks for the grid's crosses (other pictures: UpdateView).
    SetProperty(QStringLiteral("BitonalScaling"), raster::btsFavorBlack);
}

void TVykImage::paintEvent(QPaintEvent *event)
{
    // The picture is drawn first, then the form's overlay (the zoom rectangle) on top of it.
    raster::TLEADImageWidget::paintEvent(event);
    QPainter p(this);
    form_.PaintOverlay(p);
}

// All picture mouse handling lives in the form, which holds the zoom, scroll and mode it needs.
void TVykImage::mousePressEvent(QMouseEvent *event) { form_.ImageMouseDown(event); }
void TVykImage::mouseMoveEvent(QMouseEvent *event) { form_.ImageMouseMove(event); }
void TVykImage::mouseReleaseEvent(QMouseEvent *event) { form_.ImageMouseUp(event); }
void TVykImage::leaveEvent(QEvent *event)
{
    raster::TLEADImageWidget::leaveEvent(event);
    // Leaving the picture clears the cursor readout and stops its timer.
    form_.HideReadout();
}
void TVykImage::resizeEvent(QResizeEvent *event)
{
    raster::TLEADImageWidget::resizeEvent(event);
    // The window of visible picture pixels depends on the widget's size, so the scroll bars and
    // source rectangle must be recalculated.
    form_.UpdateView();
}

// ---- the point editor ---------------------------------------------------------------------

TVykPointEditForm::TVykPointEditForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VykPointEditForm"));
    platform::tagForm(this, "TVykPointEditForm", "TForm");
    auto *form = new QFormLayout(this);
    edName = platform::named(new QLineEdit(this), "edName", "TEdit");
    edMapX = platform::named(new QLineEdit(this), "edMapX", "TEdit");
    edMapY = platform::named(new QLineEdit(this), "edMapY", "TEdit");
    edPicX = platform::named(new QLineEdit(this), "edPicX", "TEdit");
    edPicY = platform::named(new QLineEdit(this), "edPicY", "TEdit");
    form->addRow(QStringLiteral("Метка"), edName);
    form->addRow(QStringLiteral("Карта Х, м"), edMapX);
    form->addRow(QStringLiteral("Карта Y, м"), edMapY);
    form->addRow(QStringLiteral("Рисунок Х"), edPicX);
    form->addRow(QStringLiteral("Рисунок Y"), edPicY);
    auto *buttons = new QHBoxLayout;
    btnOk = platform::named(new QPushButton(QStringLiteral("Да"), this), "btnOk", "TBitBtn");
    btnCancel = platform::named(new QPushButton(QStringLiteral("Отменить"), this), "btnCancel", "TBitBtn");
    btnOk->setDefault(true);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);
    // The dialog closes only when all four fields parse. The && chain stops at the first bad
    // field, leaving its reason in why, and the dialog then stays open with a warning.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        // The numbers as the user means them, or the reason they are not.
        double x = 0, y = 0;
        std::int32_t column = 0, row = 0;
        QString why;
        if (platform::readNumberField(QStringLiteral("Карта Х, м"), edMapX->text(), 0, x, why) &&
            platform::readNumberField(QStringLiteral("Карта Y, м"), edMapY->text(), 0, y, why) &&
            readPixel(QStringLiteral("Рисунок Х"), edPicX->text(), column, why) &&
            readPixel(QStringLiteral("Рисунок Y"), edPicY->text(), row, why)) {
            done(platform::mrOk);
            return;
        }
        platform::messageDlg(why, platform::MsgType::Warning, platform::mbOK);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(platform::mrCancel); });
    // The translation is looked up by the dialog's object name, so it has to run after
    // setObjectName.
    VykFunctions::TranslateForm(objectName());
}

int TVykPointEditForm::Edit(RegPoint &point, bool isNew, const QString &markerText)
{
    // Window title wording tells apart a point being created from one being changed.
    setWindowTitle(isNew ? QStringLiteral("Создание контрольной точки") : QStringLiteral("Изменение контрольной точки"));
    edName->setText(point.Label.isEmpty() ? markerText : point.Label);
    // The edit captioned map X shows the point's Y field and map Y shows X, the same pairing the
    // list uses in its columns 3 and 4.
    edMapX->setText(mapText(point.Y));
    edMapY->setText(mapText(point.X));
    edPicX->setText(QString::number(point.Column));
    edPicY->setText(QString::number(point.Row));
    // Any result other than OK, including closing the window, is reported as mrCancel and leaves
    // point untouched.
    if (platform::execModal(*this) != platform::mrOk)
        return platform::mrCancel;
    // The label is taken as typed, even if empty.
    point.Label = edName->text();
    // The edits read (the OK button let them through).
    QString why;
    platform::readNumberField(QString(), edMapX->text(), 0, point.Y, why);
    platform::readNumberField(QString(), edMapY->text(), 0, point.X, why);
    readPixel(QString(), edPicX->text(), point.Column, why);
    readPixel(QString(), edPicY->text(), point.Row, why);
    return platform::mrOk;
}

// ---- the form ------------------------------------------------------------------------------

struct TRegForm::Entry {
    // One control point, with its row in ListView and its marker on Image. Both widgets have those
    // parents, and RemoveEntry and the list resets delete them explicitly.
    RegPoint point;
    QTreeWidgetItem *item = nullptr;
    TReper *marker = nullptr;
    // Shown as "?" until RecalcResiduals fills in real values.
    QString residualX = QStringLiteral("?"), residualY = QStringLiteral("?");
};

TRegForm::TRegForm(QWidget *parent, const QString &folder, raster::ImagingRoutines &imaging)
    : QDialog(parent), folder_(folder), imaging_(imaging)
{
    setObjectName(QStringLiteral("RegForm"));
    platform::tagForm(this, "TRegForm", "TForm");
    setWindowTitle(QStringLiteral("Координирование изображения"));
    setSizeGripEnabled(true);
    resize(960, 660);
    // Temporary bitmaps go to a shared "Vyk" folder under the system temp path, made here and
    // again before each conversion.
    tempDir_ = platform::joinPath(QDir::tempPath(), QStringLiteral("Vyk"));
    QDir().mkpath(tempDir_);
    BuildControls();
    VykFunctions::TranslateForm(objectName());
}

TRegForm::~TRegForm()
{
    // The children go after this body: what they signal on their way out
    // (the zoom box losing the focus) finds no view to update.
    for (QObject *sender : std::initializer_list<QObject *>{cbZoom, ScrollBarH, ScrollBarV, ListView, Timer})
        QObject::disconnect(sender, nullptr, this, nullptr);
    // With Image null, UpdateView, PaintOverlay and HideReadout return at once, and
    // DropWorkingImage skips ClearImage.
    Image = nullptr;
    entries_.clear();
    // Removes this form's temporary bitmap, if it made one.
    DropWorkingImage();
    // QDir::rmdir removes only an empty folder, so copies still held by other windows survive.
    QDir().rmdir(tempDir_);
}

void TRegForm::BuildControls()
{
    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    body->addWidget(bar);

    // Makes an action, adds it to the dialog so its shortcut works anywhere in the form, and
    // connects it to slot.
    auto action = [&](QAction *&a, const char *name, const QString &text, auto slot) {
        a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(aImport, "aImport", QStringLiteral("Импорт..."), [this] { ImportClick(); });
    action(aExport, "aExport", QStringLiteral("Экспорт..."), [this] { ExportClick(); });
    action(aRotate, "aRotate", QStringLiteral("Повернуть"), [this] { RotatePicture(); });
    action(aApply, "aApply", QStringLiteral("Применить"), [this] { done(platform::mrOk); });
    action(aCancel, "aCancel", QStringLiteral("Отменить"), [this] { done(platform::mrCancel); });
    // The two factors are not inverses: one step in then one out leaves 1.2 × 0.8 = 0.96 of the
    // zoom.
    action(aZoomIn, "aZoomIn", QStringLiteral("Увеличить"), [this] { SetZoom(zoom_ * 1.2); });
    action(aZoomOut, "aZoomOut", QStringLiteral("Уменьшить"), [this] { SetZoom(zoom_ * 0.8); });
    action(aPan, "aPan", QStringLiteral("Переместить"), [this] { SetMode(Mode::Pan); });
    action(aZoomMode, "aZoomMode", QStringLiteral("Изменить масштаб"), [this] { SetMode(Mode::Zoom); });
    action(aAddPoints, "aAddPoints", QStringLiteral("Создание контрольных точек"), [this] { SetMode(Mode::AddPoints); });
    action(aDeletePoint, "aDeletePoint", QStringLiteral("Удалить контрольную точку"), [this] { DeleteSelected(); });
    action(aEditPoint, "aEditPoint", QStringLiteral("Изменить контрольную точку"), [this] { EditSelected(); });
    action(aGoToPoint, "aGoToPoint", QStringLiteral("Перейти к контрольной точке"), [this] { GoToSelected(); });
    action(aSwapXY, "aSwapXY", QStringLiteral("Поменять местами X и Y"), [this] { SwapXY(); });
    action(aCorelDraw, "aCorelDraw", QStringLiteral("Открыть избражение в CorelDraw"), [this] { OpenInEditor(true); });
    action(aPhotoshop, "aPhotoshop", QStringLiteral("Открыть изображение в Photoshop"), [this] { OpenInEditor(false); });
    aZoomIn->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    aZoomOut->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
    aAddPoints->setShortcut(QKeySequence(Qt::Key_Insert));
    aDeletePoint->setShortcut(QKeySequence(Qt::Key_Delete));
    // The three mode actions are checkable, and SetMode keeps only one checked. Pan is the
    // starting mode, matching mode_.
    for (QAction *a : {aPan, aZoomMode, aAddPoints})
        a->setCheckable(true);
    aPan->setChecked(true);

    for (QAction *a : {aImport, aExport, aRotate})
        bar->addAction(a);
    bar->addSeparator();
    for (QAction *a : {aPan, aZoomMode, aAddPoints})
        bar->addAction(a);

    // The second row: the zoom, the points and the outside editors; the
    // list's menu holds every command on points.
    auto *points = new QToolBar(this);
    points->setObjectName(QStringLiteral("ToolBar2"));
    points->setToolButtonStyle(Qt::ToolButtonTextOnly);
    body->addWidget(points);
    points->addAction(aZoomOut);
    cbZoom = platform::named(new QComboBox(points), "cbZoom", "TComboBox");
    cbZoom->setEditable(true);
    cbZoom->addItems({QStringLiteral("10 %"), QStringLiteral("25 %"), QStringLiteral("50 %"), QStringLiteral("100 %"),
                      QStringLiteral("200 %"), QStringLiteral("500 %"), QStringLiteral("1000 %")});
    // The box starts at 100 %, matching zoom_ of 1.
    cbZoom->setCurrentText(georef::zoomText(1));
    cbZoom->setMinimumContentsLength(7);
    points->addWidget(cbZoom);
    // Reacts only when the user chooses or confirms a text, not on every keystroke.
    connect(cbZoom, &QComboBox::textActivated, this, [this] { ZoomBoxEntered(); });
    points->addAction(aZoomIn);
    points->addSeparator();
    points->addAction(aEditPoint);
    points->addAction(aDeletePoint);
    points->addSeparator();
    // The editors' buttons name their program; the caption is their hint.
    for (QAction *a : {aCorelDraw, aPhotoshop}) {
        a->setToolTip(a->text());
        a->setIconText(a == aCorelDraw ? QStringLiteral("CorelDraw") : QStringLiteral("Photoshop"));
        points->addAction(a);
    }

    auto *split = new QSplitter(Qt::Vertical, this);
    body->addWidget(split, 1);
    Panel = platform::named(new QWidget(split), "Panel", "TPanel");
    auto *grid = new QGridLayout(Panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    Image = new TVykImage(Panel, *this);
    ScrollBarH = platform::named(new QScrollBar(Qt::Horizontal, Panel), "ScrollBarH", "TScrollBar");
    ScrollBarV = platform::named(new QScrollBar(Qt::Vertical, Panel), "ScrollBarV", "TScrollBar");
    grid->addWidget(Image, 0, 0);
    grid->addWidget(ScrollBarV, 0, 1);
    grid->addWidget(ScrollBarH, 1, 0);
    connect(ScrollBarH, &QScrollBar::valueChanged, this, [this](int v) {
        // Skips the value UpdateView itself just set, so the bar and scroll_ do not feed each
        // other.
        if (v != scroll_.x())
            ScrollTo(QPoint(v, scroll_.y()));
    });
    connect(ScrollBarV, &QScrollBar::valueChanged, this, [this](int v) {
        if (v != scroll_.y())
            ScrollTo(QPoint(scroll_.x(), v));
    });

    ListView = platform::named(new QTreeWidget(split), "ListView", "TListView");
    ListView->setRootIsDecorated(false);
    ListView->setHeaderLabels({QStringLiteral("Метка"), QStringLiteral("X Рисунок"), QStringLiteral("Y Рисунок"),
                               QStringLiteral("X Карта"), QStringLiteral("Y Карта"), QStringLiteral("X Ошибка"),
                               QStringLiteral("Y Ошибка")});
    ListView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    split->setSizes({440, 120});
    // Only the selected point's marker is drawn in the selected colour; every other marker is
    // reset.
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] {
        const int i = Selected();
        for (int k = 0; k < Count(); ++k)
            entries_[static_cast<size_t>(k)]->marker->SetSelected(k == i);
    });
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });
    // Right-clicking the list shows the point commands that act on the selected row.
    ListView->setContextMenuPolicy(Qt::ActionsContextMenu);
    ListView->addActions({aEditPoint, aDeletePoint, aGoToPoint, aSwapXY});

    auto *status = new QHBoxLayout;
    status->setContentsMargins(6, 2, 6, 2);
    lbSize = platform::named(new QLabel(this), "lbSize", "TLabel");
    lbXY = platform::named(new QLabel(this), "lbXY", "TLabel");
    lbAngle = platform::named(new QLabel(this), "lbAngle", "TLabel");
    status->addWidget(lbSize);
    status->addSpacing(20);
    status->addWidget(lbXY);
    status->addSpacing(20);
    status->addWidget(lbAngle);
    status->addStretch(1);
    for (QAction *a : {aApply, aCancel}) {
        auto *button = new QPushButton(a->text(), this);
        button->setObjectName(a == aApply ? QStringLiteral("btnApply") : QStringLiteral("btnCancel"));
        button->setAutoDefault(false);
        // The buttons trigger the same actions, so Apply and Cancel finish the dialog in one
        // place.
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
        status->addWidget(button);
    }
    body->addLayout(status);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer1"));
    // Every 100 ms the readout is redrawn at the last cursor position, so the angle follows
    // changes to the points while the mouse stays still.
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, [this] { UpdateReadout(lastCursor_); });
}

QString TRegForm::ImagePath() const
{
    // A bare file name is looked for in folder_. For example "plan.tif" with folder_ "D:/maps"
    // becomes "D:/maps/plan.tif", while a name with a separator is used as it is.
    const QString name = record_.ImageName.trimmed();
    return platform::lastSeparator(name) < 0 && !folder_.isEmpty() ? platform::joinPath(folder_, name) : name;
}

void TRegForm::DropWorkingImage()
{
    // ClearImage is called only if a picture was loaded and the view still exists (the destructor
    // nulls Image first).
    if (Image && pictureOpen_)
        Image->ClearImage();
    pictureOpen_ = false;
    // Only a temporary copy made by PrepareWorkingImage is deleted; the user's own file is never
    // removed here.
    if (tempCopy_)
        QFile::remove(workImage_);
    tempCopy_ = false;
    workImage_.clear();
}

void TRegForm::PrepareWorkingImage()
{
    // Any earlier copy is dropped first, so at most one temporary bitmap exists per form.
    DropWorkingImage();
    const QString path = ImagePath();
    const QString ext = platform::extractFileExt(path).toLower();
    workImage_ = path;
    // Every picture other than a bitmap goes through the imaging library into
    // a temporary bitmap, which the view draws; ".sid" has no reader here.
    if (ext != QLatin1String(".bmp") && ext != QLatin1String(".sid") && platform::fileExists(path)) {
        // The folder may have gone with another window's last copy; the
        // name is taken at once, so that another window (or program) picks
        // the next one.
        QDir().mkpath(tempDir_);
        QString copy;
        // Opening with NewOnly fails if the name already exists, so up to 100 names are tried
        // until one is created empty and held for the conversion.
        for (int tries = 0; tries < 100 && copy.isEmpty(); ++tries) {
            QFile reserve(georef::freeTemporaryBmp(tempDir_));
            if (reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                copy = reserve.fileName();
        }
        bool converted = false;
        try {
            // Converted to an 8-bit-per-pixel BMP over the reserved empty file.
            converted = !copy.isEmpty() && raster::ConvertImageFile(this, platform::resolvePath(path), copy,
                                                                    platform::imaging::FILE_BMP, 8);
        } catch (const std::exception &) {
            converted = false;
        }
        if (converted) {
            workImage_ = copy;
            tempCopy_ = true;
        } else if (!copy.isEmpty()) {
            QFile::remove(copy);
        }
    }
    std::int32_t w = 0, h = 0, dx = 0, dy = 0;
    // The size is reset so that a failed measurement shows as 0 х 0 and disables the readout.
    width_ = height_ = 0;
    bool measured = false;
    try {
        measured = platform::fileExists(workImage_) &&
                   imaging_.GetImageFileInfo(this, platform::resolvePath(workImage_), w, h, dx, dy);
    } catch (const std::exception &) {
        measured = false;
    }
    // A picture whose size cannot be read leaves the picture area empty.
    if (measured && w > 0 && h > 0) {
        width_ = w;
        height_ = h;
        try {
            // A ".sid" picture can still be measured, which gives scroll ranges and the readout,
            // but it is never loaded, so the area stays blank.
            pictureOpen_ = ext != QLatin1String(".sid") &&
                           Image->Load(platform::resolvePath(workImage_), 0, 0, 1) == platform::imaging::SUCCESS;
        } catch (const std::exception &) {
            pictureOpen_ = false;
        }
        // The previous picture is cleared so a failed load does not leave the last file on screen.
        if (!pictureOpen_)
            Image->ClearImage();
    }
}

void TRegForm::SetImage(const TRasterObject &record)
{
    record_ = record;
    // Markers are children of Image and outlive clearing the vector, so they are deleted by hand;
    // ListView->clear deletes the rows.
    for (auto &e : entries_)
        delete e->marker;
    entries_.clear();
    ListView->clear();
    // A new picture always opens at 100 % with the view at its top-left corner.
    zoom_ = 1;
    cbZoom->setCurrentText(georef::zoomText(zoom_));
    press_ = QPoint();
    // Must come before the size label below, which shows the width_ and height_ it sets.
    PrepareWorkingImage();
    lbSize->setText(QString::number(width_) + QStringLiteral(" х ") + QString::number(height_));
    scroll_ = QPoint();
    int i = 0;
    // Points are numbered "Pt 1", "Pt 2", … in record order, since a TControlPoint carries no
    // label.
    for (const TControlPoint &p : record.Points)
        AddEntry(RegPoint{pointCaption(++i), p.X, p.Y, p.Column, p.Row});
    // Rows and markers are filled only once every entry exists, since ShowPoint recalculates
    // residuals over the whole list.
    for (int k = 0; k < Count(); ++k)
        ShowPoint(k);
    if (Count() > 0)
        SelectPoint(0);
    // Sets the scroll bars, the picture rectangles and the marker positions for zoom 1.
    UpdateView();
}

int TRegForm::Execute(TRasterObject &record)
{
    // Everything shown comes from record; nothing from an earlier run of the dialog survives.
    SetImage(record);
    setWindowTitle(QStringLiteral("Координирование изображения [") + record.ImageName.trimmed() + u']');
    const int result = platform::execModal(*this);
    if (result == platform::mrOk) {
        // On OK the record's points are replaced in list order with the current ones; the labels
        // are not kept.
        record.Points.clear();
        for (const RegPoint &p : Points())
            record.Points.push_back(TControlPoint{p.X, p.Y, p.Column, p.Row});
        // 1 means applied and 2 means cancelled, whatever closed the dialog.
        return 1;
    }
    return 2;
}

std::vector<RegPoint> TRegForm::Points() const
{
    std::vector<RegPoint> out;
    for (const auto &e : entries_)
        out.push_back(e->point);
    return out;
}

int TRegForm::Selected() const
{
    // Row of the first selected item, or -1 when nothing is selected.
    const QList<QTreeWidgetItem *> items = ListView->selectedItems();
    return items.isEmpty() ? -1 : ListView->indexOfTopLevelItem(items.front());
}

void TRegForm::SelectPoint(int index)
{
    // Out-of-range indexes are ignored, including the -1 that IndexOf returns for an unknown
    // marker.
    if (index < 0 || index >= Count())
        return;
    QTreeWidgetItem *item = entries_[static_cast<size_t>(index)]->item;
    ListView->setCurrentItem(item);
    item->setSelected(true);
    ListView->scrollToItem(item);
}

void TRegForm::AddEntry(const RegPoint &point)
{
    auto e = std::make_unique<Entry>();
    e->point = point;
    // The row is appended to ListView at once, in the same order as entries_, so list row index
    // and entry index agree.
    e->item = new QTreeWidgetItem(ListView);
    // The marker stays hidden and unplaced until ShowPoint is called for this entry.
    e->marker = new TReper(Image, *this);
    entries_.push_back(std::move(e));
}

void TRegForm::RemoveEntry(int index)
{
    // Out of the list first: removing the item changes the selection, whose
    // handler walks the markers.
    std::unique_ptr<Entry> e = std::move(entries_[static_cast<size_t>(index)]);
    entries_.erase(entries_.begin() + index);
    delete e->item;
    delete e->marker;
}

void TRegForm::ShowPoint(int index)
{
    // Precondition: index is a valid entry index.
    Entry &e = *entries_[static_cast<size_t>(index)];
    const RegPoint &p = e.point;
    e.item->setText(0, p.Label);
    e.item->setText(1, QString::number(p.Column));
    e.item->setText(2, QString::number(p.Row));
    e.item->setText(3, mapText(p.Y));
    e.item->setText(4, mapText(p.X));
    e.marker->SetText(p.Label);
    e.marker->show();
    // A marker under the mouse is not moved, so it keeps following the cursor rather than jumping
    // to the rounded pixel.
    if (!e.marker->Dragging())
        e.marker->PlaceAt(PictureToPanel(QPoint(p.Column, p.Row)));
    // Every point takes part in the fit, so changing one point changes the residuals of all of
    // them.
    RecalcResiduals();
}

void TRegForm::RecalcResiduals()
{
    // texts holds one pair per point, in the same order as entries_, and is computed with the
    // record's image height.
    const auto texts = georef::residualTexts(Points(), record_.ImageHeight);
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry &e = *entries_[i];
        e.residualX = texts[i].first;
        e.residualY = texts[i].second;
        e.item->setText(5, e.residualX);
        e.item->setText(6, e.residualY);
    }
}

// at() throws std::out_of_range for a bad index instead of reading past the vector.
QString TRegForm::ResidualX(int index) const { return entries_.at(static_cast<size_t>(index))->residualX; }
QString TRegForm::ResidualY(int index) const { return entries_.at(static_cast<size_t>(index))->residualY; }

double TRegForm::RotationAngle() const
{
    // Computed afresh from the current points on each call.
    return georef::rotationAngleDeg(Points());
}

QPoint TRegForm::PanelToPicture(QPoint panel) const
{
    // Panel pixels are divided by the zoom, then the scroll is added. At zoom 2 and scroll (100,
    // 50), panel (30, 40) maps to picture (115, 70).
    return QPoint(platform::roundToInt(panel.x() / zoom_) + scroll_.x(),
                  platform::roundToInt(panel.y() / zoom_) + scroll_.y());
}

QPoint TRegForm::PictureToPanel(QPoint picture) const
{
    // The inverse of PanelToPicture up to rounding: picture (115, 70) at zoom 2 and scroll (100,
    // 50) gives panel (30, 40).
    return QPoint(platform::roundToInt((picture.x() - scroll_.x()) * zoom_),
                  platform::roundToInt((picture.y() - scroll_.y()) * zoom_));
}

void TRegForm::PlaceMarkers()
{
    // Needed after every change of zoom or scroll, since marker positions are in panel pixels;
    // dragged markers are left alone.
    for (auto &e : entries_)
        if (!e->marker->Dragging())
            e->marker->PlaceAt(PictureToPanel(QPoint(e->point.Column, e->point.Row)));
}

void TRegForm::UpdateView()
{
    if (!Image)
        return;
    // How many picture pixels fit across and down the view at the current zoom.
    const int viewW = platform::roundToInt(Image->width() / zoom_);
    const int viewH = platform::roundToInt(Image->height() / zoom_);
    // The scroll position keeps the window on the picture.
    scroll_.setX(std::clamp(scroll_.x(), 0, std::max(0, width_ - viewW)));
    scroll_.setY(std::clamp(scroll_.y(), 0, std::max(0, height_ - viewH)));
    // The scroll range is the part of the picture that does not fit. Width 1000 with viewW 800
    // gives a range of 0..200 and a page of 800.
    const int pageW = std::min(width_, viewW), pageH = std::min(height_, viewH);
    // Blocked so setting the bars' ranges and values does not call ScrollTo and come back into
    // this method.
    const QSignalBlocker bh(ScrollBarH), bv(ScrollBarV);
    ScrollBarH->setRange(0, std::max(0, width_ - pageW));
    ScrollBarH->setPageStep(std::max(1, pageW));
    ScrollBarH->setValue(scroll_.x());
    ScrollBarV->setRange(0, std::max(0, height_ - pageH));
    ScrollBarV->setPageStep(std::max(1, pageH));
    ScrollBarV->setValue(scroll_.y());
    // The window of picture pixels the view shows, cut to the picture; the
    // control stretches it over the view, or over less where it was cut,
    // and fills the rest with the button face.
    const int W = Image->width(), H = Image->height();
    int srcW = platform::roundToInt(W / zoom_), srcH = platform::roundToInt(H / zoom_);
    int dstW = W, dstH = H;
    // When the picture ends inside the view, the source is cut and the target shrinks by the zoom.
    // Width 600 at zoom 0.5 in a 400-pixel view gives srcW 600 and dstW 300, leaving the right
    // half as background.
    if (srcW > width_ - scroll_.x()) {
        srcW = std::max(0, width_ - scroll_.x());
        dstW = platform::roundToInt(srcW * zoom_);
    }
    if (srcH > height_ - scroll_.y()) {
        srcH = std::max(0, height_ - scroll_.y());
        dstH = platform::roundToInt(srcH * zoom_);
    }
    // With no picture loaded, or nothing left to show, the control's rectangles are left as they
    // were.
    if (pictureOpen_ && srcW > 0 && srcH > 0 && dstW > 0 && dstH > 0) {
        // Shown smaller, each screen pixel is the mean of the pixels it
        // stands for, so that thin lines stay as grey ones; shown larger,
        // the pixels stay sharp for placing the points.
        Image->SetProperty(QStringLiteral("PaintScaling"), zoom_ < 1 ? raster::psResample : raster::psNormal);
        Image->SetSrcRect(scroll_.x(), scroll_.y(), srcW, srcH);
        Image->SetSrcClipRect(scroll_.x(), scroll_.y(), srcW, srcH);
        Image->SetDstRect(0, 0, dstW, dstH);
        Image->SetDstClipRect(0, 0, dstW, dstH);
    }
    PlaceMarkers();
    Image->update();
}

void TRegForm::PaintOverlay(QPainter &painter)
{
    if (!Image)
        return;
    // Shown only while a zoom rectangle is being dragged; normalized() draws it correctly
    // whichever way the mouse went.
    if (zoomRectShown_) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(zoomRect_.normalized());
    }
}

void TRegForm::SetZoom(double zoom)
{
    // georef::clampZoom keeps the zoom within its limits. The scroll position is kept, so zooming
    // is about the top-left corner.
    zoom_ = georef::clampZoom(zoom);
    cbZoom->setCurrentText(georef::zoomText(zoom_));
    UpdateView();
}

void TRegForm::ZoomBoxEntered()
{
    // A text without digits keeps the zoom as it was.
    if (const std::optional<double> z = georef::zoomFromText(cbZoom->currentText()))
        SetZoom(*z);
    else
        cbZoom->setCurrentText(georef::zoomText(zoom_));
}

void TRegForm::SetMode(Mode mode)
{
    // No action group is used, so the three check marks are set here to keep exactly one on.
    mode_ = mode;
    aPan->setChecked(mode == Mode::Pan);
    aZoomMode->setChecked(mode == Mode::Zoom);
    aAddPoints->setChecked(mode == Mode::AddPoints);
    Image->setCursor(mode == Mode::AddPoints ? Qt::CrossCursor : Qt::ArrowCursor);
}

void TRegForm::ScrollTo(QPoint topLeft)
{
    // No clamping here; UpdateView pulls the position back onto the picture.
    scroll_ = topLeft;
    UpdateView();
}

// ---- points ---------------------------------------------------------------------------------

int TRegForm::EditPoint(int index, bool isNew)
{
    // Precondition: index is a valid entry index.
    Entry &e = *entries_[static_cast<size_t>(index)];
    TVykPointEditForm editor(this);
    // The editor works on a copy, so Cancel leaves the stored point as it was.
    RegPoint p = e.point;
    const int result = editor.Edit(p, isNew, p.Label);
    if (result == platform::mrOk) {
        e.point = p;
        ShowPoint(index);
    }
    return result;
}

bool TRegForm::AddPointAt(int column, int row)
{
    RegPoint p;
    p.Column = column;
    p.Row = row;
    // With at least two points, georef::suggestedMapPoint may offer map coordinates for the
    // clicked pixel from those points. Otherwise the map fields start at the default of RegPoint.
    if (Count() >= 2)
        if (const auto s = georef::suggestedMapPoint(Points(), column, row)) {
            p.X = s->first;
            p.Y = s->second;
        }
    // Numbered after the current count, so after a deletion the caption can repeat one already in
    // the list.
    p.Label = pointCaption(Count() + 1);
    AddEntry(p);
    const int index = Count() - 1;
    // The entry exists before the editor opens; on OK EditPoint shows its row and marker.
    if (EditPoint(index, true) == platform::mrOk) {
        SelectPoint(index);
        RecalcResiduals();
        return true;
    }
    // On cancel the unfinished entry and its hidden marker are removed again.
    RemoveEntry(index);
    RecalcResiduals();
    return false;
}

void TRegForm::EditSelected()
{
    const int i = Selected();
    if (i >= 0)
        EditPoint(i, false);
}

void TRegForm::DeleteSelected()
{
    const int i = Selected();
    if (i < 0)
        return;
    RemoveEntry(i);
    // The selection stays at the same position, or moves to the new last row: deleting row 2 of 3
    // selects row 1.
    if (Count() > 0)
        SelectPoint(std::min(i, Count() - 1));
    RecalcResiduals();
}

void TRegForm::GoToSelected()
{
    const int i = Selected();
    if (i < 0)
        return;
    const RegPoint &p = entries_[static_cast<size_t>(i)]->point;
    // Centres the point by scrolling half the visible span before it. Near an edge, UpdateView's
    // clamp keeps it off centre.
    ScrollTo(QPoint(p.Column - platform::roundToInt(Image->width() / zoom_ / 2),
                    p.Row - platform::roundToInt(Image->height() / zoom_ / 2)));
}

void TRegForm::SwapXY()
{
    for (int i = 0; i < Count(); ++i) {
        RegPoint &p = entries_[static_cast<size_t>(i)]->point;
        // Swaps the map coordinates of every point. ShowPoint redraws the row and recalculates
        // residuals each time.
        std::swap(p.X, p.Y);
        ShowPoint(i);
    }
}

int TRegForm::IndexOf(const TReper *marker) const
{
    // A linear search; -1 means the marker belongs to no entry.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->marker == marker)
            return static_cast<int>(i);
    return -1;
}

void TRegForm::MarkerPressed(TReper *marker)
{
    // A -1 from IndexOf is ignored by SelectPoint.
    SelectPoint(IndexOf(marker));
}

void TRegForm::MarkerMoved(TReper *marker)
{
    const int i = IndexOf(marker);
    if (i < 0)
        return;
    // The marker's anchor, converted to picture pixels, becomes the point's column and row.
    const QPoint picture = PanelToPicture(marker->Anchor());
    RegPoint &p = entries_[static_cast<size_t>(i)]->point;
    p.Column = picture.x();
    p.Row = picture.y();
    // The list and residuals follow the drag; the marker itself is not moved, because it reports
    // Dragging().
    ShowPoint(i);
}

void TRegForm::MarkerDoubleClicked(TReper *marker)
{
    const int i = IndexOf(marker);
    if (i >= 0)
        EditPoint(i, false);
}

// ---- the mouse on the picture ----------------------------------------------------------------

void TRegForm::ImageMouseDown(QMouseEvent *event)
{
    // Clicking the picture moves the keyboard focus off the zoom box and list.
    Image->setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    // The start point for both panning and the zoom rectangle.
    press_ = event->position().toPoint();
    zoomRect_ = QRect(press_, press_);
}

void TRegForm::ImageMouseMove(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    UpdateReadout(at);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (mode_ == Mode::Pan) {
        // press_ moves on with each event, so each move scrolls only by the motion since the
        // previous event, converted to picture pixels.
        const QPoint d = at - press_;
        press_ = at;
        ScrollTo(scroll_ - QPoint(platform::roundToInt(d.x() / zoom_), platform::roundToInt(d.y() / zoom_)));
    } else if (mode_ == Mode::Zoom) {
        // The rectangle runs from the press point to the cursor and is drawn by PaintOverlay.
        zoomRect_.setBottomRight(at);
        zoomRectShown_ = true;
        Image->update();
    }
}

void TRegForm::ImageMouseUp(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // A right click zooms out in zoom mode; in the other modes it opens the point menu at the
    // cursor.
    if (event->button() == Qt::RightButton) {
        if (mode_ == Mode::Zoom) {
            SetZoom(zoom_ * 0.8);
        } else {
            QMenu menu(this);
            menu.addActions({aAddPoints, aEditPoint, aDeletePoint, aGoToPoint, aSwapXY});
            menu.exec(Image->mapToGlobal(at));
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (mode_ == Mode::Zoom) {
        zoomRectShown_ = false;
        const QRect r = QRect(press_, at).normalized();
        const QPoint centre = PanelToPicture(r.center());
        // A QRect's width counts both edges, so w and h are the distances the mouse travelled.
        const int w = r.width() - 1, h = r.height() - 1;
        double zoom = zoom_;
        // A click zooms in by 1.2. A drag fits the rectangle to the view by the tighter ratio: at
        // zoom 1 in a 400×300 view, a 100×50 drag gives min(4, 6), so zoom 4.
        if (w <= 1 && h <= 1)
            zoom *= 1.2;
        else if (w > 1 && h > 1)
            zoom *= std::min(double(Image->width()) / w, double(Image->height()) / h);
        else if (w > 1)
            zoom *= double(Image->width()) / w;
        else
            zoom *= double(Image->height()) / h;
        zoom_ = georef::clampZoom(zoom);
        cbZoom->setCurrentText(georef::zoomText(zoom_));
        // The picture pixel under the rectangle's centre, found before the zoom changed, is placed
        // at the centre of the view. This also repaints without the rectangle.
        ScrollTo(centre - QPoint(platform::roundToInt(Image->width() / zoom_ / 2),
                                 platform::roundToInt(Image->height() / zoom_ / 2)));
    } else if (mode_ == Mode::AddPoints) {
        const QPoint picture = PanelToPicture(at);
        AddPointAt(picture.x(), picture.y());
    }
}

void TRegForm::UpdateReadout(QPoint panel)
{
    // Remembered so the timer can redraw the readout at the same spot.
    lastCursor_ = panel;
    if (!Image->rect().contains(panel) || width_ <= 0) {
        HideReadout();
        return;
    }
    const QPoint p = PanelToPicture(panel);
    // Shown coordinates are clamped to 0..width_ and 0..height_, so the cursor beyond the
    // picture's edge shows the edge.
    lbXY->setText(QStringLiteral("X = %1   Y = %2").arg(std::clamp(p.x(), 0, width_)).arg(std::clamp(p.y(), 0, height_)));
    lbAngle->setText(QStringLiteral("Повернуть = ") + platform::floatToStr(RotationAngle()) + QStringLiteral("°"));
    lbXY->show();
    lbAngle->show();
    // The timer starts on the first move over the picture and stops in HideReadout.
    if (!Timer->isActive())
        Timer->start();
}

void TRegForm::HideReadout()
{
    // Can be reached during teardown, after the destructor has nulled Image.
    if (!Image)
        return;
    lbXY->hide();
    lbAngle->hide();
    Timer->stop();
}

// ---- files, turning, outside editors ------------------------------------------------------

void TRegForm::ImportFile(const QString &fileName)
{
    // The list is replaced only by the points of a file read whole: a file of
    // another kind or one that cannot be read leaves it as it was.
    if (georef::regFileKind(fileName) == georef::RegFileKind::None) {
        platform::messageDlg(georef::notRegistrationFileMessage(fileName), platform::MsgType::Error, platform::mbOK);
        return;
    }
    const QString picture = ImagePath();
    // The picture's size is given through a callback that measures the file and returns false when
    // that fails.
    const georef::RegImport in = georef::importControlPoints(fileName, 0, [&](int &w, int &h) {
        std::int32_t pw = 0, ph = 0, dx = 0, dy = 0;
        try {
            if (!imaging_.GetImageFileInfo(this, platform::resolvePath(picture), pw, ph, dx, dy))
                return false;
        } catch (const std::exception &) {
            return false;
        }
        w = pw;
        h = ph;
        return true;
    });
    // An error or an empty result leaves the current points untouched.
    if (!in.error.isEmpty() || in.points.empty()) {
        platform::messageDlg(in.error.isEmpty() ? georef::badRegistrationMessage(fileName) : in.error,
                             platform::MsgType::Error, platform::mbOK);
        return;
    }
    // Replaces the list the same way SetImage does: markers deleted by hand, then rows cleared.
    for (auto &e : entries_)
        delete e->marker;
    entries_.clear();
    ListView->clear();
    for (const RegPoint &p : in.points)
        AddEntry(p);
    for (int i = 0; i < Count(); ++i)
        ShowPoint(i);
    if (Count() > 0)
        SelectPoint(0);
    // A notice from the import is shown only after the new points are on screen.
    if (!in.notice.isEmpty())
        platform::messageDlg(in.notice, platform::MsgType::Information, platform::mbOK);
}

bool TRegForm::ExportFile(const QString &fileName)
{
    // An empty message means the file was written.
    const QString message = georef::exportControlPoints(fileName, ImagePath(), Points(), width_, height_);
    if (message.isEmpty())
        return true;
    platform::messageDlg(message, platform::MsgType::Warning, platform::mbOK);
    return false;
}

QString TRegForm::ImportFilter()
{
    // Each "caption|patterns" pair is one filter entry; %1 puts the world-file patterns into both
    // the combined entry and their own entry.
    return QStringLiteral("Все поддерживаемые форматы|*.tab;*.rtr;%1|Файлы MapInfo|*.tab|Файлы ArcView|*.rtr|"
                          "Файлы World Image|%1|Все файлы (*.*)|*.*")
        .arg(georef::worldFilePatterns());
}

void TRegForm::ImportClick()
{
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Импорт");
    request.filter = ImportFilter();
    request.initialDir = platform::extractFilePath(ImagePath());
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    // Only the first chosen file is imported.
    if (answer.accepted && !answer.files.isEmpty())
        ImportFile(answer.files.front());
}

void TRegForm::ExportClick()
{
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Save;
    request.title = QStringLiteral("Экспорт");
    request.filter = QStringLiteral("MapInfo|*.tab|ArcView|*.rtr|World Image bmpw|*.bmpw|"
                                    "World Image jpgw|*.jpgw|World Image tifw|*.tifw");
    const QString path = ImagePath();
    const QString name = platform::extractFileName(path);
    request.initialDir = platform::extractFilePath(path);
    // The default name is the picture's name up to its first dot: "plan.v2.tif" gives "plan".
    request.fileName = name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    // In the filter's order, so filterIndex n (counting from 1) picks extensions[n - 1]. Choosing
    // the third entry and typing "plan" saves "plan.bmpw".
    static const char *const extensions[] = {"tab", "rtr", "bmpw", "jpgw", "tifw"};
    const platform::FileDialogAnswer answer = platform::answers().fileDialog(request);
    if (!answer.accepted || answer.files.isEmpty())
        return;
    QString file = answer.files.front();
    // The filter's extension when the name has none.
    if (platform::extractFileExt(file).isEmpty() && answer.filterIndex >= 1 && answer.filterIndex <= 5)
        file += u'.' + QLatin1String(extensions[answer.filterIndex - 1]);
    ExportFile(file);
}

bool TRegForm::RotatePicture()
{
    const QString path = ImagePath();
    const double angle = RotationAngle();
    // Nothing is done when the picture file is missing or the points give no angle.
    if (!platform::fileExists(path) || angle == 0)
        return false;
    const int oldW = width_, oldH = height_;
    // The turn re-encodes the picture on a grown canvas: the picture as it
    // was is kept beside it.
    const QString original = platform::resolvePath(path);
    // A free numbered "bak" name beside the picture; if the copy fails, nothing is turned.
    const QString backup = MapFunctions::FreeNumberedName(original, QStringLiteral("bak"));
    if (!QFile::copy(original, backup)) {
        platform::messageDlg(QStringLiteral("Не удалось записать файл ") + backup, platform::MsgType::Error,
                             platform::mbOK);
        return false;
    }
    bool turned = false;
    try {
        // The file is turned in place; any exception's text is shown and counts as failure.
        turned = raster::RotateImageFile(this, original, angle);
    } catch (const std::exception &e) {
        platform::messageDlg(QString::fromUtf8(e.what()), platform::MsgType::Error, platform::mbOK);
    }
    if (!turned) {
        // A failed turn leaves the picture as it was, so the backup is deleted; after a successful
        // turn it is kept.
        QFile::remove(backup);
        return false;
    }
    // The points follow the turn without asking, since the user has already chosen to turn.
    AdjustPoints(oldW, oldH, false, angle);
    return true;
}

void TRegForm::AdjustPoints(int oldWidth, int oldHeight, bool ask, double angle)
{
    std::int32_t w = 0, h = 0, dx = 0, dy = 0;
    try {
        // A size that cannot be read counts as 0, which blocks moving the points below.
        if (!imaging_.GetImageFileInfo(this, platform::resolvePath(ImagePath()), w, h, dx, dy))
            w = h = 0;
    } catch (const std::exception &) {
        w = h = 0;
    }
    bool move = false;
    // After a turn the points are always offered for moving. Otherwise they are offered only when
    // georef::sizeChanged reports a new size; when ask is true, the user confirms each case.
    if (angle != 0) {
        move = !ask ||
               platform::messageDlg(QStringLiteral("Будет осуществлен поворот изображения на угол %1° и сохранение "
                                                   "изображения.")
                                        .arg(platform::floatToStrF(angle, platform::FloatForm::Fixed, 15, 2)),
                                    platform::MsgType::Information, platform::mbOKCancel) == platform::mrOk;
    } else if (w > 0 && h > 0 && georef::sizeChanged(oldWidth, oldHeight, w, h)) {
        move = !ask || platform::messageDlg(QStringLiteral("Будет осуществлено пересчёт расположения пунктов "
                                                           "координирования"),
                                            platform::MsgType::Confirmation, platform::mbOKCancel) == platform::mrOk;
    }
    // Needs at least two points and a readable new size. georef::adjustedPoints returns one point
    // per entry, in order.
    if (move && Count() > 1 && w > 0 && h > 0) {
        const std::vector<RegPoint> moved = georef::adjustedPoints(Points(), oldWidth, oldHeight, w, h, angle);
        for (int i = 0; i < Count(); ++i) {
            entries_[static_cast<size_t>(i)]->point = moved[static_cast<size_t>(i)];
            ShowPoint(i);
        }
    }
    // The working image follows the changed file whatever became of the
    // points, so that the picture shown is the file's.
    PrepareWorkingImage();
    // The size label shows the picture as reloaded.
    lbSize->setText(QString::number(width_) + QStringLiteral(" х ") + QString::number(height_));
    UpdateView();
}

void TRegForm::OpenInEditor(bool corel)
{
    // The start command as the classes root names it; a missing one leaves
    // the picture's path alone as the command line.
    auto command = [](const char *key) {
        try {
            return VykFunctions::ReadRegString(platform::RegRoot::ClassesRoot, QString::fromLatin1(key), QString());
        } catch (const std::exception &) {
            return QString();
        }
    };
    // The key depends on corel; when corel is false and the first key is empty, a second key name
    // is tried.
    QString open = corel ? command("\\Applications\\coreldrw.exe\\shell\\open\\command")
                         : command("\\Applications\\photoshop.exe\\shell\\open\\command");
    if (!corel && open.isEmpty())
        open = command("\\Applications\\Photoshp.exe\\shell\\open\\command");
    QString program = open;
    // A quoted program path is taken from between the quotes, dropping any arguments after them;
    // an unquoted command is used whole as the program.
    if (open.startsWith(u'"')) {
        const qsizetype end = open.indexOf(u'"', 1);
        program = end < 0 ? open.mid(1) : open.mid(1, end - 1);
    }
    const QString path = ImagePath();
    const int oldW = width_, oldH = height_;
    // Without a registered program, the picture itself is started as the command.
    const QString line = program.isEmpty() ? path : program + u' ' + path;
    // The command is run only if it contains a dot.
    if (line.contains(u'.')) {
        QProcess process;
        process.setWorkingDirectory(QStringLiteral("."));
        // The picture path is passed as a single argument, so spaces in it need no quoting.
        if (program.isEmpty())
            process.start(platform::resolvePath(path), {});
        else
            process.start(program, {platform::resolvePath(path)});
        // The form waits for the editor, as the user's next step is to go
        // on with the changed picture.
        if (process.waitForStarted())
            process.waitForFinished(-1);
    }
    // Runs even if no editor started: it rereads the picture's size, offers to move the points if
    // it changed, and reloads the working image.
    AdjustPoints(oldW, oldH, true, 0);
}
