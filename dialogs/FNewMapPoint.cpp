#include "dialogs/FNewMapPoint.h"

#include "dialogs/MapWindowHost.h"
#include "mapdata/Rings.h"
#include "mapdata/ShpRecords.h"
#include "mapdata/ui/FormTranslation.h"
#include "mapdata/ui/ShowNotices.h"
#include "mapengine/EditSupport.h"
#include "mapengine/MapControlCore.h"
#include "platform/NumberFormat.h"
#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TNewMapPoint *NewMapPointInstance = nullptr;

// Vertex rows the grid starts with (its header is the thousandth row).
constexpr int kInitialRows = 999;

QString cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Whether the typed figure goes into the layer, by what it is
// (MapDataCore::FitFigure): of other units than the layer holds (degrees
// typed into a layer of metres) the user is asked, naming the layer and the
// figure's extent. `asStored` says whether it is written as typed: degrees
// typed into a layer that stores degrees while the map shows it in metres.
bool figureWritable(MapControlCore &map, int layer, const std::vector<georef::ListVertex> &list, bool &asStored)
{
    const georef::VertexBox b = georef::vertexBox(list);
    const mapdata::Box box{b.XMin, b.YMin, b.XMax, b.YMax};
    const MapDataCore::FigureFit fit = map.Store().FitFigure(layer, box);
    asStored = fit.Fit == MapDataCore::FigureFit::Stored;
    if (fit.Fit != MapDataCore::FigureFit::Other)
        return true;
    const QString degrees = QStringLiteral("в градусах (долгота и широта)"), metres = QStringLiteral("в метрах");
    const bool inDegrees = fit.Units == TStoredUnits::Degrees;
    const QString question = QStringLiteral("Координаты объекта") + mapdata::ui::extentText(box) + u' ' +
                             (inDegrees ? degrees : metres) + QStringLiteral(", а координаты слоя \"") +
                             map.Store().Project().Layers[static_cast<size_t>(layer)].Name + QStringLiteral("\" - ") +
                             (inDegrees ? metres : degrees) + QStringLiteral(".\nЗаписать объект в слой?");
    return platform::messageDlg(question, platform::MsgType::Confirmation, platform::mbYesNo) == platform::mrYes;
}

// The rings of the list as parts (easting, northing), part k from row
// starts[k]: the outline as the rows give it.
std::vector<TShpParts> listRings(const std::vector<georef::ListVertex> &list, const std::vector<int> &starts)
{
    std::vector<TShpParts> parts;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? static_cast<size_t>(starts[k + 1]) : list.size();
        TShpParts part;
        for (size_t i = static_cast<size_t>(starts[k]); i < end; ++i) {
            TShpPoint p;
            p.X = list[i].Y;
            p.Y = list[i].X;
            part.Points.push_back(p);
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

// Why the outline `parts` (settled for storing: rings::settleOutline,
// `before` the object's outline for an edit, null for a new one) may not be
// stored, the ring at fault named by its rows; empty when it may.
QString outlineRefusal(const std::vector<TShpParts> *before, std::vector<TShpParts> &parts,
                       const std::vector<int> &starts, size_t rows, QString *dropped = nullptr)
{
    const size_t given = parts.size();
    const rings::RingsFault fault = rings::settleOutline(before, parts, dropped);
    if (fault.empty())
        return {};
    QString where;
    if (fault.ring > 0 && static_cast<size_t>(fault.ring) <= starts.size() && given == starts.size()) {
        const size_t k = static_cast<size_t>(fault.ring) - 1;
        const size_t last = k + 1 < starts.size() ? static_cast<size_t>(starts[k + 1]) : rows;
        where = QStringLiteral("строки ") + QString::number(starts[k] + 1) + u'-' + QString::number(last);
    }
    return QStringLiteral("Координаты не сохранены: ") + rings::faultText(fault, given, where);
}

// Asks whether to close the window without keeping the rows, after the
// reason they cannot be kept.
bool closeUnkept(const QString &why)
{
    return platform::messageDlg(why + QStringLiteral(".\nЗакрыть окно, не сохраняя координаты?"),
                                platform::MsgType::Warning, platform::mbYesNo) == platform::mrYes;
}

} // namespace

TNewMapPoint *NewMapPoint(dialogs::MapWindowHost &map)
{
    if (!NewMapPointInstance)
        NewMapPointInstance = new TNewMapPoint(nullptr);
    NewMapPointInstance->setMapWindow(map);
    return NewMapPointInstance;
}

TNewMapPoint::TNewMapPoint(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewMapPoint"));
    platform::tagForm(this, "TNewMapPoint", "TForm");
    setWindowTitle(QStringLiteral("Список координат"));
    resize(360, 480);
    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    StringGrid = platform::named(new QTableWidget(kInitialRows, 3, this), "StringGrid", "TStringGrid");
    StringGrid->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("           X"), QStringLiteral("           Y")});
    StringGrid->verticalHeader()->hide();
    StringGrid->verticalHeader()->setDefaultSectionSize(22);
    StringGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    StringGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    StringGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    body->addWidget(StringGrid);

    auto action = [&](QAction *&a, const char *name, const QString &text) {
        a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        StringGrid->addAction(a);
    };
    action(nClear, "nClear", QStringLiteral("Очистить"));
    action(nCopy, "nCopy", QStringLiteral("Копировать"));
    action(nCut, "nCut", QStringLiteral("Вырезать"));
    action(nPaste, "nPaste", QStringLiteral("Вставить"));
    StringGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(nClear, &QAction::triggered, this, [this] { Clear(); });
    connect(nCopy, &QAction::triggered, this, [this] { Copy(); });
    connect(nPaste, &QAction::triggered, this, [this] { Paste(); });
    connect(StringGrid, &QTableWidget::cellClicked, this, [this](int row, int) { MarkRow(row); });
    Renumber();
    VykFunctions::TranslateForm(objectName());
}

int TNewMapPoint::VertexRows() const
{
    return StringGrid->rowCount();
}

void TNewMapPoint::Renumber()
{
    for (int r = 0; r < StringGrid->rowCount(); ++r) {
        auto *n = new QTableWidgetItem(QString::number(r + 1));
        n->setFlags(n->flags() & ~Qt::ItemIsEditable);
        StringGrid->setItem(r, 0, n);
    }
}

void TNewMapPoint::Clear()
{
    for (int r = 0; r < StringGrid->rowCount(); ++r) {
        StringGrid->setItem(r, 1, new QTableWidgetItem);
        StringGrid->setItem(r, 2, new QTableWidgetItem);
    }
    Renumber();
}

void TNewMapPoint::EnsureRows(int vertexRows)
{
    if (vertexRows <= StringGrid->rowCount())
        return;
    const int old = StringGrid->rowCount();
    StringGrid->setRowCount(vertexRows);
    for (int r = old; r < vertexRows; ++r) {
        auto *n = new QTableWidgetItem(QString::number(r + 1));
        n->setFlags(n->flags() & ~Qt::ItemIsEditable);
        StringGrid->setItem(r, 0, n);
    }
}

void TNewMapPoint::SetVertex(int row, const QString &x, const QString &y)
{
    EnsureRows(row + 1);
    StringGrid->setItem(row, 1, new QTableWidgetItem(x));
    StringGrid->setItem(row, 2, new QTableWidgetItem(y));
}

std::vector<georef::VertexRow> TNewMapPoint::Rows() const
{
    std::vector<georef::VertexRow> rows;
    rows.reserve(static_cast<size_t>(StringGrid->rowCount()));
    for (int r = 0; r < StringGrid->rowCount(); ++r)
        rows.push_back({cell(StringGrid, r, 1), cell(StringGrid, r, 2)});
    return rows;
}

std::vector<georef::ListVertex> TNewMapPoint::Vertices() const { return georef::vertexList(Rows()); }

void TNewMapPoint::FormShow()
{
    StringGrid->setRowCount(kInitialRows);
    Clear();
    FShown.clear();
    FShownRings.clear();
    if (Hint != QLatin1String("Edit"))
        return;
    MapControlCore *map = mapWindow().mapControl();
    if (!map || map->Selection().Entries.size() != 1)
        return;
    const TSelObject &e = map->Selection().Entries.front();
    if (!mapengine::edit::objectAt(*map, e.Layer, e.Index))
        return;
    TShpObject shape;
    map->ReadObject(e.Layer, e.Index, shape);
    const TMapLayer *layer = mapengine::edit::layerAt(*map, e.Layer);
    const bool ringsListed = layer && rings::partsAreRings(layer->ShapeType, shape.ShapeType);
    int row = 0;
    for (TShpParts &part : shape.Parts) {
        // A ring another program left open is listed closed: the list tells
        // a ring's end by the row that repeats its first, and the rows of
        // the next ring would join it.
        if (ringsListed && part.Points.size() >= rings::MinRingCorners)
            rings::closeRing(part.Points);
        if (rings::isClosed(part.Points) && part.Points.size() > 3)
            FShownRings.emplace_back(static_cast<size_t>(row), static_cast<size_t>(row) + part.Points.size() - 1);
        for (const TShpPoint &p : part.Points)
            SetVertex(row++, platform::floatToStr(p.Y), platform::floatToStr(p.X));
    }
    FShown = Vertices();
}

QString TNewMapPoint::CopyText() const
{
    QStringList lines;
    const std::vector<georef::ListVertex> list = Vertices();
    for (size_t i = 0; i < list.size(); ++i)
        lines << georef::formatPointValue(QString::number(i + 1), QString(), list[i].X, list[i].Y, 0);
    return lines.join(QStringLiteral("\r\n"));
}

void TNewMapPoint::Copy()
{
    QApplication::clipboard()->setText(CopyText());
}

void TNewMapPoint::PasteText(const QString &text)
{
    int row = static_cast<int>(Vertices().size());
    for (const QString &line : georef::clipboardLines(text)) {
        const georef::ParsedPointLine p = georef::parsePointLine(line);
        // A field that is no number goes in as it stands: the list names it
        // when the coordinates are to be kept, rather than take it as 0.
        if (p.Malformed)
            SetVertex(row++, p.XText, p.YText);
        else
            SetVertex(row++, platform::floatToStr(p.X), platform::floatToStr(p.Y));
    }
}

void TNewMapPoint::Paste()
{
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty())
        PasteText(text);
}

void TNewMapPoint::MarkRow(int row)
{
    MapControlCore *map = mapWindow().mapControl();
    if (!map || row < 0)
        return;
    const std::vector<georef::ListVertex> list = Vertices();
    if (row >= static_cast<int>(list.size()))
        return;
    map->DrawPointMark(list[static_cast<size_t>(row)].Y, list[static_cast<size_t>(row)].X);
}

bool TNewMapPoint::Execute(const QString &mode)
{
    Hint = mode;
    FormShow();
    platform::execModal(*this);
    return Hint == QLatin1String("Ok");
}

void TNewMapPoint::done(int result)
{
    // A cell that is no number is named before anything is kept; the user
    // goes back to it, or leaves without keeping the coordinates.
    if (const QString why = georef::vertexListRefusal(Rows()); !why.isEmpty()) {
        if (!closeUnkept(why))
            return;
        QDialog::done(result);
        return;
    }
    // An outline that cannot be kept is named by its rows; the user goes
    // back to them, or leaves without keeping them.
    if (!WriteBack())
        return;
    QDialog::done(result);
}

bool TNewMapPoint::WriteBack()
{
    MapControlCore *map = mapWindow().mapControl();
    if (!map)
        return true;
    const int active = mapWindow().activeLayer();
    TMapLayer *current = mapengine::edit::layerAt(*map, active);
    std::vector<georef::ListVertex> list = Vertices();
    // A ring's first corner corrected in its first row (or in its closing
    // row) is corrected in both, so that the ring stays closed at the new
    // corner; rows added or taken away leave the rows as typed.
    if (Hint == QLatin1String("Edit") && list.size() == FShown.size())
        for (const auto &[first, last] : FShownRings) {
            if (last >= list.size())
                continue;
            if (list[first] != FShown[first] && list[last] == FShown[last])
                list[last] = list[first];
            else if (list[last] != FShown[last] && list[first] == FShown[first])
                list[first] = list[last];
        }
    // The current layer's edit switch is on, and there is a line at least
    // (a point of a point layer, where each row is a point of its own).
    const bool points = current && shp::isPointType(current->ShapeType);
    if (!current || !current->Edited || list.size() < (points ? 1u : 2u))
        return true;
    const std::vector<int> starts = georef::partStarts(list);
    const QString question = QStringLiteral("Сохранить координаты ?");
    if (Hint == QLatin1String("New")) {
        if (platform::messageDlg(question, platform::MsgType::Confirmation, platform::mbYesNo) == platform::mrYes) {
            TNewObject &figure = map->Store().NewObject();
            figure.Points.clear();
            figure.Parts.clear();
            for (size_t i = 0; i < list.size(); ++i) {
                TNewPoint p;
                p.Number = static_cast<std::int32_t>(i + 1);
                p.Point.X = list[i].Y;
                p.Point.Y = list[i].X;
                figure.Points.push_back(p);
            }
            for (int s : starts)
                figure.Parts.push_back(s);
            if (list.size() > 2 && rings::partsAreRings(current->ShapeType, figure.Kind)) {
                std::vector<TShpParts> outline = listRings(list, starts);
                if (const QString why = outlineRefusal(nullptr, outline, starts, list.size()); !why.isEmpty()) {
                    figure.Points.clear();
                    figure.Parts.clear();
                    return closeUnkept(why);
                }
            }
            bool asStored = false;
            if ((list.size() > 2 || points) && figureWritable(*map, active, list, asStored)) {
                if (asStored)
                    map->Store().FigureFromStored(active);
                map->CommitNewObject(active, true, true);
                mapdata::ui::showNotices(map->Store().Notices());
            }
            figure.Points.clear();
            figure.Parts.clear();
            Hint = QStringLiteral("Ok");
        }
        return true;
    }
    if (Hint != QLatin1String("Edit") || map->Selection().Entries.empty())
        return true;
    const TSelObject e = map->Selection().Entries.front();
    TMapObject *obj = mapengine::edit::objectAt(*map, e.Layer, e.Index);
    if (!obj)
        return true;
    const bool yes =
        platform::messageDlg(question, platform::MsgType::Confirmation, platform::mbYesNo) == platform::mrYes;
    bool asStored = false;
    if (yes && mapengine::edit::editableLayerAt(*map, e.Layer) && figureWritable(*map, e.Layer, list, asStored)) {
        TShpObject &shape = *obj->Shape;
        map->ReadObjectInLayerUnits(e.Layer, e.Index, shape);
        shape.Parts.clear();
        std::vector<georef::ListVertex> stored;
        for (size_t k = 0; k < starts.size(); ++k) {
            const size_t end = k + 1 < starts.size() ? static_cast<size_t>(starts[k + 1]) : list.size();
            TShpParts part;
            for (size_t i = static_cast<size_t>(starts[k]); i < end; ++i) {
                double x = list[i].Y, y = list[i].X;
                if (!asStored)
                    map->Store().MapPointToLayer(e.Layer, x, y);
                TShpPoint p;
                p.X = x;
                p.Y = y;
                part.Points.push_back(p);
                stored.push_back({y, x});
            }
            shape.Parts.push_back(std::move(part));
        }
        // A ring left of fewer than three corners, without area, crossing
        // itself or a hole out of its outer ring is no parcel: the object
        // keeps its outline, and the user is told which rows.
        if (const TMapLayer *edited = mapengine::edit::layerAt(*map, e.Layer);
            edited && rings::partsAreRings(edited->ShapeType, shape.ShapeType)) {
            TShpObject before;
            map->ReadObjectInLayerUnits(e.Layer, e.Index, before);
            QString gone;
            if (const QString why = outlineRefusal(&before.Parts, shape.Parts, starts, list.size(), &gone);
                !why.isEmpty()) {
                obj->Shape.clearParts();
                return closeUnkept(why);
            }
            if (!gone.isEmpty())
                platform::showMessage(QStringLiteral("У объекта ") + QString::number(e.Index + 1) +
                                      QStringLiteral(" убран ") + gone +
                                      QStringLiteral(": он ничего не ограничивал, а с ним объект не сохранить."));
        }
        const georef::VertexBox box = georef::vertexBox(stored);
        shape.XMin = box.XMin;
        shape.YMin = box.YMin;
        shape.XMax = box.XMax;
        shape.YMax = box.YMax;
        mapengine::edit::finishEdit(*map, e.Layer, e.Index);
        mapdata::ui::showNotices(map->Store().Notices());
    }
    Hint = QStringLiteral("Ok");
    return true;
}
