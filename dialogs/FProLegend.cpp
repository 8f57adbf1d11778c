/*
 * Edits the legend of one map layer: it reads the layer's attribute table through the query fDBF,
 * groups the values of a chosen field into classes and shows them in a four-column grid whose
 * first column a delegate paints as a sample in the layer's style. FormShow fills the controls
 * from the layer and opens the query with a Select/From head. BuildLegendClasses swaps in a
 * grouping query, builds the classes through the legend functions and restores that head. Refresh,
 * field, count and colour actions refill or edit the grid. Save checks the grid rows and writes
 * them into the layer before redrawing the map. The query is closed whenever the dialog finishes.
 */
#include "dialogs/FProLegend.h"

#include "dialogs/FTransformForm.h"
#include "dialogs/LayerForm.h"
#include "dialogs/MapWindowHost.h"
#include "mapdata/ui/FormTranslation.h"
#include "mapengine/MapControlCore.h"
#include "platform/Paths.h"
#include "platform/TypedNumber.h"
#include "platform/UserAnswers.h"
#include "platform/db/DbTypes.h"
#include "platform/gdi/Bitmap.h"
#include "platform/ui/FormClass.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

#include <climits>

using namespace dialogs::ui;

namespace {

// The number packs red in its low byte, green in the next and blue in the third; for example
// 0x00FF00 gives pure green and 255 gives pure red.
QColor colourOf(int number)
{
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

// The platform's brush style numbers: 0 solid, 1 none, 2 horizontal,
// 3 vertical, 4 forward diagonal, 5 backward diagonal, 6 cross, 7 diagonal
// cross.
Qt::BrushStyle platformBrush(int number)
{
    // Numbers outside 0..7 fall back to a solid fill.
    switch (number) {
    case 0: return Qt::SolidPattern;
    case 1: return Qt::NoBrush;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::FDiagPattern;
    case 5: return Qt::BDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// Column 0: the sample of the row's class in the layer's style.
class SampleDelegate : public QStyledItemDelegate {
public:
    explicit SampleDelegate(TProLegend &editor) : QStyledItemDelegate(&editor), editor_(editor) {}

    // Column 2 of the same row holds the class number, which means a colour, a size or a bitmap
    // depending on the legend kind. Rows whose number is empty, such as the grid's trailing blank
    // row, get no sample.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != 0)
            return QStyledItemDelegate::paint(p, option, index);
        const TMapLayer *L = editor_.layer();
        const QString numberText = index.sibling(index.row(), 2).data().toString().trimmed();
        if (!L || numberText.isEmpty())
            return;
        const int number = legend::wholeNumber(numberText);
        const QRect r = option.rect;
        const int y = r.center().y();
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        const int kind = editor_.cbListTypes->currentIndex();
        // For unique values the number names a bitmap of the map window; when it has none, a block
        // in the number's colour is drawn instead.
        if (kind == legend::Unique) {
            const QIcon icon = editor_.mapWindow().bitmapIcon(number);
            if (!icon.isNull())
                icon.paint(p, r);
            else
                p->fillRect(r.adjusted(8, 3, -8, -3), colourOf(number));
        } else if (kind == legend::Palette) {
            // In a palette the class number is the fill colour, and the layer's brush type picks
            // the pattern.
            QBrush brush(colourOf(number), L->BrushType == 0   ? Qt::NoBrush
                                           : L->BrushType == 1 ? Qt::SolidPattern
                                                               : platformBrush(L->BrushType));
            p->setPen(colourOf(number));
            // Object type 3 is drawn as a framed box, so an empty brush is made solid to keep the
            // class colour visible; the frame uses the layer's pen colour.
            if (L->ObjType == 3) {
                if (brush.style() == Qt::NoBrush)
                    brush.setStyle(Qt::SolidPattern);
                p->setPen(colourOf(L->PenColor));
                p->setBrush(brush);
                p->drawRect(QRect(QPoint(r.left() + 8, y - 6), QPoint(r.right() - 8, y + 6)));
            } else if (L->ObjType == 2) {
                p->drawLine(r.left(), y, r.right(), y);
            } else if (L->ObjType == 5) {
                TMapFont font = L->Font;
                font.Color = number;
                drawSymbol(p, r, font);
            } else {
                p->setBrush(brush);
                p->drawEllipse(QPoint(r.center().x(), y), 4, 4);
            }
        } else if (kind == legend::Size) {
            // In a size legend the number is the pen width, at least 1, or the symbol's font size
            // for object type 5. Colours come from the layer.
            p->setPen(QPen(colourOf(L->PenColor), std::max(1, number)));
            p->setBrush(QBrush(colourOf(L->BrushColor), platformBrush(L->BrushType)));
            if (L->ObjType == 3) {
                p->drawRect(QRect(QPoint(r.left() + 8, y - 6), QPoint(r.right() - 8, y + 6)));
            } else if (L->ObjType == 2) {
                p->drawLine(r.left() + 2, y, r.right() - 4, y);
            } else if (L->ObjType == 5) {
                TMapFont font = L->Font;
                font.Size = number;
                drawSymbol(p, r, font);
            } else {
                p->drawEllipse(QPoint(r.center().x(), y), 2, 2);
            }
        }
        // Restores the painter state saved above, so the pen, brush and antialiasing changes do
        // not leak into other cells.
        p->restore();
    }

private:
    // The layer's symbol character as the map draws it (its font mapping for
    // symbol fonts included), centred in the cell.
    void drawSymbol(QPainter *p, const QRect &r, TMapFont font) const
    {
        // Draws nothing without a map or for an empty cell, since the offscreen bitmap is
        // cell-sized.
        MapControlCore *m = editor_.mapControl();
        if (!m || r.width() <= 0 || r.height() <= 0)
            return;
        font.BrushStyle = 1; // no box behind the character
        platform::gdi::Bitmap cell(r.width(), r.height());
        // The character is drawn centred into a bitmap of the cell's size by the map's own text
        // routine; the canvas is released before its image is read and copied into the cell.
        m->DrawFontText(cell.canvas(), r.width() / 2, r.height() / 2, 0, font, QString(font.TextSymbol));
        cell.releaseCanvas();
        p->drawImage(r.topLeft(), cell.image());
    }

    TProLegend &editor_;
};

// Offered as fields ahead of the table's own for layers of map type 2. BuildLegendClasses compares
// against these exact strings to choose its special queries, so both lists must stay equal.
QStringList cadastralClassifiers()
{
    return {QStringLiteral("Код КУАТУ"),          QStringLiteral("Код УКЦВЗ"),
            QStringLiteral("Форма власності"),    QStringLiteral("Категорія земель"),
            QStringLiteral("Категорія власника"), QStringLiteral("Цільове призначення")};
}

// Decides whether the grouped values are treated as numbers when classes are built; other field
// types are read as text.
bool numericField(platform::db::FieldType t)
{
    using platform::db::FieldType;
    return t == FieldType::Smallint || t == FieldType::Integer || t == FieldType::Word ||
           t == FieldType::Float || t == FieldType::Currency || t == FieldType::BCD || t == FieldType::AutoInc;
}

} // namespace

TProLegend::TProLegend()
{
    setObjectName(QStringLiteral("ProLegend"));
    platform::tagForm(this, "TProLegend", "TForm");
    setWindowTitle(QStringLiteral("Параметры отображения"));
    auto *body = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    cbListLayers = new QComboBox(this);
    cbListLayers->setObjectName(QStringLiteral("cbListLayers"));
    cbListTypes = new QComboBox(this);
    cbListTypes->setObjectName(QStringLiteral("cbListTypes"));
    // The item order is the kind numbering: currentIndex is compared with the legend kinds and
    // FormShow clamps the stored kind to 0..4, matching these five entries.
    cbListTypes->addItems({QStringLiteral("единственное значение"), QStringLiteral("цветовая палитра"),
                           QStringLiteral("величина обозначений"), QStringLiteral("уникальные значения"),
                           QStringLiteral("график")});
    cbListFields = new QComboBox(this);
    cbListFields->setObjectName(QStringLiteral("cbListFields"));
    cbListColor = new QComboBox(this);
    cbListColor->setObjectName(QStringLiteral("cbListColor"));
    cbListColor->addItems(legend::rampNames());
    // No ramp is selected until the user picks one, so a ramp index of -1 is passed on until then.
    cbListColor->setCurrentIndex(-1);
    edLegendCount = edit(this, "edLegendCount", QStringLiteral("10"));
    top->addWidget(label(this, "Label1", QStringLiteral("Слой")), 0, 0);
    top->addWidget(cbListLayers, 0, 1);
    top->addWidget(label(this, "Label2", QStringLiteral("Вид легенды")), 1, 0);
    top->addWidget(cbListTypes, 1, 1);
    top->addWidget(label(this, "Label3", QStringLiteral("Поле")), 2, 0);
    top->addWidget(cbListFields, 2, 1);
    top->addWidget(label(this, "Label4", QStringLiteral("Цветовая гамма")), 3, 0);
    top->addWidget(cbListColor, 3, 1);
    top->addWidget(label(this, "Label5", QStringLiteral("Количество классов")), 4, 0);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(edLegendCount);
    sbSortDown = speedButton(this, "sbSortDown", QStringLiteral("↓"), QStringLiteral("Значения сверху вниз"));
    sbSortUp = speedButton(this, "sbSortUp", QStringLiteral("↑"), QStringLiteral("Значения снизу вверх"));
    // The two sort buttons are exclusive; only sbSortUp is read, as bottomUp, so down is the
    // default order.
    for (QToolButton *b : {sbSortDown, sbSortUp}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        countRow->addWidget(b);
    }
    sbSortDown->setChecked(true);
    top->addLayout(countRow, 4, 1);
    body->addLayout(top);

    // Columns: 0 sample (painted by the delegate), 1 value, 2 number, 3 code. Only columns 1 to 3
    // are read back as rows.
    StringGrid = new QTableWidget(2, 4, this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Обозначение"), QStringLiteral("Значение"), QStringLiteral("Величина"), QStringLiteral("Код")});
    StringGrid->verticalHeader()->setDefaultSectionSize(20);
    StringGrid->verticalHeader()->setVisible(false);
    StringGrid->setColumnWidth(0, 90);
    StringGrid->setColumnWidth(1, 180);
    StringGrid->setItemDelegate(new SampleDelegate(*this));
    StringGrid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    body->addWidget(StringGrid, 1);

    auto *buttons = new QHBoxLayout;
    bRefresh = button(this, "bRefresh", QStringLiteral("Обновить"));
    bSave = button(this, "bSave", QStringLiteral("Сохранить"));
    bCancel = button(this, "bCancel", QStringLiteral("Отменить"));
    buttons->addWidget(bRefresh);
    buttons->addStretch(1);
    buttons->addWidget(bSave);
    buttons->addWidget(bCancel);
    body->addLayout(buttons);

    connect(cbListFields, &QComboBox::activated, this, [this] { fieldChosen(); });
    connect(cbListTypes, &QComboBox::activated, this, [this] { UpdateLegendControls(); });
    connect(cbListColor, &QComboBox::activated, this, [this] { BuildLegendClasses(false); });
    connect(sbSortDown, &QToolButton::clicked, this, [this] { BuildLegendClasses(false); });
    connect(sbSortUp, &QToolButton::clicked, this, [this] { BuildLegendClasses(false); });
    connect(edLegendCount, &QLineEdit::returnPressed, this, [this] { countEntered(); });
    connect(StringGrid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { cellDoubleClicked(row, column); });
    connect(bRefresh, &QPushButton::clicked, this, [this] { refresh(); });
    connect(bSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Whether closed by Save or by Cancel, the table query is closed so it stays shut between
    // showings.
    connect(this, &QDialog::finished, this, [this] { fDBF.close(); });
    resize(480, 520);
    VykFunctions::TranslateForm(objectName());
}

MapControlCore *TProLegend::mapControl() const
{
    return map();
}

MapControlCore *TProLegend::map() const
{
    // An explicitly set Map wins; otherwise the control of the map window given last is used.
    return Map ? Map : mapWindow().mapControl();
}

TMapLayer *TProLegend::layerRecord()
{
    MapControlCore *m = map();
    // Null when there is no map or the index lies outside the project's layer list; every caller
    // checks for null first.
    if (!m || LegendLayerIndex < 0 || static_cast<size_t>(LegendLayerIndex) >= m->Store().Project().Layers.size())
        return nullptr;
    return &m->Store().Project().Layers[static_cast<size_t>(LegendLayerIndex)];
}

const TMapLayer *TProLegend::layer() const
{
    // Reuses the non-const lookup; the result is returned read-only.
    return const_cast<TProLegend *>(this)->layerRecord();
}

int TProLegend::count() const
{
    return legend::wholeNumber(edLegendCount->text());
}

bool TProLegend::countReads() const
{
    // "12,5" is no count of classes (its digits made 125).
    int n = 0;
    QString why;
    if (platform::readWholeField(QStringLiteral("Количество классов"), edLegendCount->text(), 0, INT_MAX, 0, n, why))
        return true;
    platform::messageDlg(why, platform::MsgType::Warning, platform::mbOK);
    return false;
}

bool TProLegend::Execute(int layerIndex)
{
    // Returns false without showing anything when the index names no layer. Otherwise it returns
    // true after the modal run, whether the user saved or cancelled.
    LegendLayerIndex = layerIndex;
    if (!layerRecord())
        return false;
    FormShow();
    platform::execModal(*this);
    return true;
}

void TProLegend::FormShow()
{
    TMapLayer *L = layerRecord();
    if (!L)
        return;
    // While filling_ is set, fieldChosen does nothing, so setting the controls from the layer does
    // not rebuild the classes.
    filling_ = true;
    const MapControlCore *m = map();
    fDBF.close();
    cbListFields->clear();
    try {
        // Map types 2 and 9 read from the Vyk6 database (type 2 joining objects with their user
        // records); other layers read the layer's own table in the store's work directory. Only
        // the Select and From lines are kept later by BuildLegendClasses.
        if (L->MapType == 2) {
            cbListFields->addItems(cadastralClassifiers());
            fDBF.setDatabaseName(QStringLiteral("Vyk6"));
            fDBF.setSql({QStringLiteral("Select *"), QStringLiteral("From \"Object\" O, UserRec U"),
                         QStringLiteral("Where U.ID_Object = O.ID_Object")});
        } else if (L->MapType == 9) {
            fDBF.setDatabaseName(QStringLiteral("Vyk6"));
            fDBF.setSql({QStringLiteral("Select *"), QStringLiteral("From \"Lease\"")});
        } else {
            fDBF.setDatabaseName(m->Store().WorkDir());
            fDBF.setSql({QStringLiteral("Select *"), QStringLiteral("From \"") + layerform::TableName(*L) + u'"'});
        }
        fDBF.open();
        cbListFields->addItems(fDBF.fieldNames());
    } catch (const platform::db::DbError &e) {
        platform::showMessage(QString::fromUtf8(e.what()));
    }
    cbListLayers->clear();
    cbListLayers->addItem(L->Name);
    cbListLayers->setCurrentIndex(0);
    cbListTypes->setCurrentIndex(std::clamp(L->TypeLegend, 0, 4));
    // When the stored field is not in the list, findText gives -1 and no field is selected.
    cbListFields->setCurrentIndex(cbListFields->findText(L->FieldNameLegend));
    setGridRows(legend::RowsOfEntries(L->Legend));
    gridFilled();
    UpdateLegendControls();
    // Redraws the map only when preparing the layer reports a change.
    if (legend::PrepareLayerForLegend(*L))
        mapWindow().RedrawMap();
    filling_ = false;
    StringGrid->viewport()->update();
}

void TProLegend::UpdateLegendControls()
{
    const int kind = cbListTypes->currentIndex();
    // Single-value and chart legends have no classes, so the grid is hidden and no field can be
    // chosen.
    const bool classes = kind != legend::Single && kind != legend::Chart;
    StringGrid->setVisible(classes);
    cbListFields->setEnabled(classes);
    StringGrid->setHorizontalHeaderLabels({QStringLiteral("Обозначение"), QStringLiteral("Значение"),
                                           kind == legend::Unique ? QStringLiteral("Величина")
                                           : kind == legend::Size ? QStringLiteral("Размер")
                                                                  : QStringLiteral("Цвет"),
                                           QStringLiteral("Код")});
}

std::vector<legend::Row> TProLegend::gridRows() const
{
    std::vector<legend::Row> rows;
    auto text = [this](int r, int c) {
        const QTableWidgetItem *item = StringGrid->item(r, c);
        return item ? item->text() : QString();
    };
    // Every grid row is returned, including the trailing blank one; absent cells read as empty
    // strings.
    for (int r = 0; r < StringGrid->rowCount(); ++r)
        rows.push_back({text(r, 1), text(r, 2), text(r, 3)});
    return rows;
}

void TProLegend::setGridRows(const std::vector<legend::Row> &rows)
{
    StringGrid->clearContents();
    // One row more than given is left empty for typing another class. Column 0 gets an empty item
    // so the delegate has a cell to paint.
    StringGrid->setRowCount(static_cast<int>(rows.size()) + 1);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const legend::Row &row = rows[static_cast<size_t>(r)];
        StringGrid->setItem(r, 0, new QTableWidgetItem);
        StringGrid->setItem(r, 1, new QTableWidgetItem(row.values));
        StringGrid->setItem(r, 2, new QTableWidgetItem(row.number));
        StringGrid->setItem(r, 3, new QTableWidgetItem(row.code));
    }
}

void TProLegend::BuildLegendClasses(bool countFromData)
{
    const TMapLayer *L = layer();
    const QString field = cbListFields->currentText();
    // Without a layer or a field there is nothing to group. When the count is taken from the data,
    // the typed count need not be valid.
    if (!L || field.isEmpty() || (!countFromData && !countReads()))
        return;
    const QStringList kept = fDBF.sql();
    fDBF.close();
    // Keeps the Select and From lines of the current query; the From line is reused below, and the
    // whole query is restored after reading.
    QStringList sql = kept.mid(0, 2);
    const QString quoted = u'"' + field + u'"';
    // Each cadastral classifier has its own grouped query, some joining lookup tables so that a
    // second column (its id) comes back with the number. A plain field is grouped by its own name,
    // so each distinct value appears once.
    if (L->MapType == 2) {
        const QString join = QStringLiteral("Where U.ID_Object = O.ID_Object");
        if (field == QStringLiteral("Код КУАТУ"))
            sql = {QStringLiteral("Select SUBSTRING( \"IKN\", 1, 10) IKN"), sql.value(1), join,
                   QStringLiteral("Group By \"IKN\""), QStringLiteral("Order By \"IKN\"")};
        else if (field == QStringLiteral("Код УКЦВЗ"))
            sql = {QStringLiteral("Select T.Number, U.ID_Uses, T.ID_TypeUses"),
                   QStringLiteral("From \"Object\" O, UserRec U, UsesLnk L, TypeUses T"),
                   QStringLiteral("Where U.ID_Object = O.ID_Object And L.ID_Uses = U.ID_Uses And T.ID_TypeUses = "
                                  "L.ID_TypeUses"),
                   QStringLiteral("Group By T.Number, U.ID_Uses, T.ID_TypeUses"),
                   QStringLiteral("Order By T.ID_TypeUses")};
        else if (field == QStringLiteral("Форма власності"))
            sql = {QStringLiteral("Select T.Number, T.ID_TypeOwner"),
                   QStringLiteral("From \"Object\" O, UserRec U, TypeOwner T"),
                   QStringLiteral("Where U.ID_Object = O.ID_Object And T.ID_TypeOwner = U.ID_TypeOwner"),
                   QStringLiteral("Group By T.Number, T.ID_TypeOwner"), QStringLiteral("Order By T.ID_TypeOwner")};
        else if (field == QStringLiteral("Категорія земель"))
            sql = {QStringLiteral("Select \"ID_TypeGround\""), sql.value(1), join,
                   QStringLiteral("Group By \"ID_TypeGround\""), QStringLiteral("Order By \"ID_TypeGround\"")};
        else if (field == QStringLiteral("Категорія власника"))
            sql = {QStringLiteral("Select T.Groupe, T.ID_TypePerson"),
                   QStringLiteral("From \"Object\" O, UserRec U, TypePerson T"),
                   QStringLiteral("Where U.ID_Object = O.ID_Object And T.ID_TypePerson = U.ID_TypePerson"),
                   QStringLiteral("Group By T.Groupe, T.ID_TypePerson"), QStringLiteral("Order By T.ID_TypePerson")};
        else if (field == QStringLiteral("Цільове призначення"))
            sql = {QStringLiteral("Select \"ID_Uses\""), sql.value(1), join, QStringLiteral("Group By \"ID_Uses\""),
                   QStringLiteral("Order By \"ID_Uses\"")};
        else
            sql = {QStringLiteral("Select ") + quoted, sql.value(1), join, QStringLiteral("Group By ") + quoted};
    } else if (L->MapType == 9) {
        sql = {QStringLiteral("Select ") + quoted, sql.value(1), QStringLiteral("Group By ") + quoted};
    } else {
        sql = {QStringLiteral("Select ") + quoted, sql.value(1), QStringLiteral("Group By ") + quoted};
    }
    legend::GroupedValues data;
    try {
        fDBF.setSql(sql);
        fDBF.open();
        // Only the first column decides whether values are numeric. Float columns carry their
        // precision as the decimals, or -1 when none is reported.
        data.numeric = fDBF.fieldCount() > 0 && numericField(fDBF.field(0).dataType());
        if (data.numeric && platform::db::isFloatType(fDBF.field(0).dataType()))
            data.decimals = fDBF.field(0).precision() > 0 ? fDBF.field(0).precision() : -1;
        const bool second = fDBF.fieldCount() > 1;
        for (fDBF.first(); !fDBF.eof(); fDBF.next()) {
            // A number not filled in lies in no range: it would read as 0
            // and start the classes there.
            if (data.numeric && fDBF.field(0).isNull())
                continue;
            data.values << fDBF.field(0).asString().trimmed();
            if (data.numeric)
                data.numbers.push_back(fDBF.field(0).asFloat());
            // A second column, present in the joined classifier queries, is collected alongside
            // each value.
            if (second)
                data.second << fDBF.field(1).asString().trimmed();
        }
    } catch (const platform::db::DbError &e) {
        platform::showMessage(QString::fromUtf8(e.what()));
    }
    // Runs after an error too, so the dialog's query goes back to the table read by FormShow.
    fDBF.close();
    fDBF.setSql(kept);

    legend::BuildOptions o;
    o.kind = cbListTypes->currentIndex();
    o.ramp = cbListColor->currentIndex();
    o.count = count();
    o.countFromData = countFromData;
    o.bottomUp = sbSortUp->isChecked();
    o.objType = L->ObjType;
    const legend::Classes classes = legend::BuildLegendClasses(data, o);
    // When the count came from the data, the field shows the count actually built, so a later
    // refresh compares against it.
    if (countFromData)
        edLegendCount->setText(QString::number(classes.count));
    // The grid's own last row is the one the classes leave empty.
    std::vector<legend::Row> rows = classes.rows;
    if (!rows.empty())
        rows.pop_back();
    setGridRows(rows);
    gridFilled();
    StringGrid->scrollToTop();
}

void TProLegend::gridFilled()
{
    filledKind_ = cbListTypes->currentIndex();
    filledCount_ = edLegendCount->text();
}

void TProLegend::refresh()
{
    // A kind or a class count changed since the grid was filled: the classes
    // are built anew for them (with the count as typed). Otherwise the grid
    // keeps what was typed into it and its samples are drawn again.
    const int kind = cbListTypes->currentIndex();
    const bool classes = kind == legend::Palette || kind == legend::Size || kind == legend::Unique;
    if (classes && (kind != filledKind_ || edLegendCount->text() != filledCount_)) {
        BuildLegendClasses(false);
        // Marks the kind and count as filled even when BuildLegendClasses returned early (no field
        // or an unreadable count), so the next refresh does not retry the same failing build.
        gridFilled();
    }
    StringGrid->viewport()->update();
}

void TProLegend::fieldChosen()
{
    if (filling_)
        return;
    const int kind = cbListTypes->currentIndex();
    // Palette and unique-value legends take their class count from the data; a size legend keeps
    // the typed count. Single and chart legends ignore the field.
    if (kind == legend::Palette || kind == legend::Unique)
        BuildLegendClasses(true);
    else if (kind == legend::Size)
        BuildLegendClasses(false);
}

void TProLegend::countEntered()
{
    const int kind = cbListTypes->currentIndex();
    // Classed kinds rebuild from the data with the typed count. The other kinds only resize the
    // grid by hand.
    if (kind == legend::Palette || kind == legend::Size || kind == legend::Unique) {
        BuildLegendClasses(false);
        return;
    }
    if (!countReads())
        return;
    std::vector<legend::Row> rows = gridRows();
    // Rows beyond the count are dropped and missing ones are added empty; for example 3 rows with
    // a count of 5 become 5, and setGridRows then adds the blank row.
    rows.resize(static_cast<size_t>(std::max(0, count())));
    setGridRows(rows);
}

void TProLegend::cellDoubleClicked(int row, int)
{
    // Only palette legends store a colour in column 2, so other kinds ignore the double click.
    if (cbListTypes->currentIndex() != legend::Palette)
        return;
    QTableWidgetItem *item = StringGrid->item(row, 2);
    // The chooser starts from the colour already in the cell, or 0 when the cell has no item yet;
    // cancelling leaves the cell unchanged.
    int colour = item ? legend::wholeNumber(item->text()) : 0;
    if (!platform::answers().chooseColor(colour))
        return;
    // The trailing blank row has no items, so one is made to hold the chosen colour.
    if (!item) {
        item = new QTableWidgetItem;
        StringGrid->setItem(row, 2, item);
    }
    item->setText(QString::number(colour));
    StringGrid->viewport()->update();
}

void TProLegend::Save()
{
    TMapLayer *L = layerRecord();
    if (!L)
        return;
    // A refusal keeps the dialog open and leaves the layer untouched.
    if (const QString why = legend::LegendRefusal(cbListTypes->currentIndex(), gridRows()); !why.isEmpty()) {
        platform::messageDlg(why, platform::MsgType::Warning, platform::mbOK);
        return;
    }
    legend::SaveLegend(*L, cbListTypes->currentIndex(), cbListFields->currentText(), gridRows());
    mapWindow().RedrawMap();
    accept();
}

TProLegend *ProLegend(dialogs::MapWindowHost &map)
{
    // One editor for the program's lifetime, never deleted; each call rebinds it to the given map
    // window before returning it.
    static TProLegend *instance = nullptr;
    if (!instance)
        instance = new TProLegend;
    instance->setMapWindow(map);
    return instance;
}
