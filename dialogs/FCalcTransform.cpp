/*
 * Computes a plane transformation key (shifts Cx and Cy, scale k, sin a and cos a) from pairs of
 * points kept in the table "Transform.Db" in the program directory, and hands it to the key
 * dialog. Execute remembers the target dialog, and FormShow opens the table, creating it or
 * offering to empty it, then lays out the grid before the dialog runs modally. Rows come from the
 * context menu or from the clipboard, can be marked active or inactive, and can have their two
 * coordinate sets swapped. bComputeClick feeds the X, Y pairs of the active rows to
 * geodesy::computeKey and shows the result, which bYesClick copies into the target's edits. Every
 * way of closing passes through done, which closes the table.
 */
#include "dialogs/FCalcTransform.h"

#include "dialogs/FCalcShift.h"
#include "dialogs/FTransformForm.h"
#include "geodesy/PlaneKeys.h"
#include "mapdata/ui/FormTranslation.h"
#include "platform/UserAnswers.h"
#include "platform/db/DataSetModel.h"
#include "platform/gdi/Clipboard.h"
#include "platform/ui/FormClass.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

using namespace dialogs::ui;
using platform::db::FieldType;

namespace {

// Relative to the database directory that FormShow sets to the program directory.
const char *const TableFile = "Transform.Db";
// The check mark the grid shows for an active row.
const QString CheckMark = QStringLiteral("✓");

// Rebuilds the field definitions from scratch: the Active flag, a 20-character Name, then the
// first coordinate triple (the local system) and the second (the reduced one). It must run before
// createTable or open so the file and the definitions agree.
void defineFields(platform::db::Table &t)
{
    t.fieldDefs().clear();
    t.addFieldDef(QStringLiteral("Active"), FieldType::Boolean);
    t.addFieldDef(QStringLiteral("Name"), FieldType::String, 20);
    for (const char *name : {"X1", "Y1", "Z1", "X2", "Y2", "Z2"})
        t.addFieldDef(QLatin1String(name), FieldType::Float);
}

// A null Active, which nMarkClick leaves when it unmarks a row, counts as inactive, just as false
// does.
bool isActive(const platform::db::DataSet &t)
{
    const platform::db::Field &f = t.fieldByName(u"Active");
    return !f.isNull() && f.asBoolean();
}

} // namespace

TCalcTransform::TCalcTransform() : QDialog(nullptr, Qt::Dialog)
{
    setObjectName(QStringLiteral("CalcTransform"));
    platform::tagForm(this, "TCalcTransform", "TForm");
    setWindowTitle(
        QStringLiteral("Вычисление ключа перевода из одной прямоугольной системы координат в другую на плоскости"));
    // The mark column is computed from Active each time it is read, so nothing extra is stored.
    // The null test is needed because unmarking clears the field rather than writing false.
    Table.addCalculatedField(QStringLiteral("Ok"), FieldType::String, 1, [](const platform::db::RecordView &r) {
        const QVariant v = r.value(u"Active");
        return QVariant(!v.isNull() && v.toBool() ? CheckMark : QString());
    });
    // Every new row, whether from the menu or from a paste, starts active, so it takes part in the
    // next computation.
    Table.setOnNewRecord([](platform::db::DataSet &t) { t.fieldByName(u"Active").setAsBoolean(true); });

    auto *layout = new QVBoxLayout(this);
    auto *captions = new QHBoxLayout;
    captions->addWidget(label(this, "lbLocal", QStringLiteral("Локальная система")));
    captions->addStretch(1);
    captions->addWidget(label(this, "lbReduced", QStringLiteral("Приведенная система")));
    layout->addLayout(captions);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    platform::setFormClass(DBGrid1, "TDBGrid");
    // The model starts with no data set. FormShow attaches the table once it is open, and each
    // path that closes the table detaches it first, so the view never reads a closed table.
    Model = new platform::db::DataSetModel(nullptr, this);
    DBGrid1->setModel(Model);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A column holds a survey coordinate to the millimetre ("4277016.985"),
    // which a narrower one cut short.
    DBGrid1->horizontalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().horizontalAdvance(
                                                           QStringLiteral("00000000.000")) + 12);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    // Lets eventFilter take the paste keys before the grid sees them.
    DBGrid1->installEventFilter(this);
    layout->addWidget(DBGrid1, 1);
    connect(DBGrid1, &QTableView::customContextMenuRequested, this,
            [this](const QPoint &p) { pmGrid->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    nNew = menuItem(pmGrid, "nNew", QStringLiteral("Создать"));
    nNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    nDelete = menuItem(pmGrid, "nDelete", QStringLiteral("Удалить"));
    nDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    nMark = menuItem(pmGrid, "nMark", QStringLiteral("Пометить"));
    nMark->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // The actions are added to the grid with a widget-and-children context, so their shortcuts
    // work while the grid has focus, without opening the menu.
    for (QAction *a : {nNew, nDelete, nMark}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DBGrid1->addAction(a);
    }
    connect(nNew, &QAction::triggered, this, [this] { nNewClick(); });
    connect(nDelete, &QAction::triggered, this, [this] { nDeleteClick(); });
    connect(nMark, &QAction::triggered, this, [this] { nMarkClick(); });

    auto *results = new QGridLayout;
    edCx = edit(this, "edCx");
    edCy = edit(this, "edCy");
    edK = edit(this, "edK");
    edSinA = edit(this, "edSinA");
    edCosA = edit(this, "edCosA");
    results->addWidget(label(this, "lbCx", QStringLiteral("Cx = ")), 0, 0);
    results->addWidget(edCx, 0, 1);
    results->addWidget(label(this, "lbCy", QStringLiteral("Cy = ")), 0, 2);
    results->addWidget(edCy, 0, 3);
    results->addWidget(label(this, "lbK", QStringLiteral("k = ")), 0, 4);
    results->addWidget(edK, 0, 5);
    results->addWidget(label(this, "lbSinA", QStringLiteral("sin a = ")), 1, 0);
    results->addWidget(edSinA, 1, 1);
    results->addWidget(label(this, "lbCosA", QStringLiteral("cos a = ")), 1, 2);
    results->addWidget(edCosA, 1, 3);
    layout->addLayout(results);

    auto *buttons = new QHBoxLayout;
    bCompute = button(this, "bCompute", QStringLiteral("Расчёт"));
    bClear = button(this, "bClear", QStringLiteral("Очистка"));
    bSwap = button(this, "bSwap", QStringLiteral("X, Y -> U,V"));
    bReport = button(this, "bReport", QStringLiteral("Отчёт"));
    bHelp = button(this, "bHelp", QStringLiteral("Помощь"));
    bYes = button(this, "bYes", QStringLiteral("Да"));
    bNo = button(this, "bNo", QStringLiteral("Нет"));
    bReport->setEnabled(false);
    bHelp->setEnabled(false);
    for (QPushButton *b : {bCompute, bClear, bSwap, bReport, bHelp})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(bYes);
    buttons->addWidget(bNo);
    layout->addLayout(buttons);
    connect(bCompute, &QPushButton::clicked, this, [this] { bComputeClick(); });
    connect(bYes, &QPushButton::clicked, this, [this] { bYesClick(); });
    connect(bNo, &QPushButton::clicked, this, [this] { reject(); });
    connect(bClear, &QPushButton::clicked, this, [this] { bClearClick(); });
    connect(bSwap, &QPushButton::clicked, this, [this] { bSwapClick(); });
    resize(720, 420);
    VykFunctions::TranslateForm(objectName());
}

// Detaches the model while Table still exists.
TCalcTransform::~TCalcTransform()
{
    Model->setDataSet(nullptr);
}

// The order matters: detach, close, point at the program directory, define the fields, create or
// optionally empty, open, attach. Display labels can be set only after open, when the fields
// exist. A new table is created empty, and an existing one keeps its rows unless the user answers
// yes.
void TCalcTransform::FormShow(const QString &programDir)
{
    Model->setDataSet(nullptr);
    Table.close();
    Table.setDatabaseName(programDir);
    Table.setTableName(QLatin1String(TableFile));
    defineFields(Table);
    if (!Table.exists())
        Table.createTable();
    else if (platform::messageDlg(QStringLiteral("Очистить базу данных вычисления ключа перевода ?"),
                                  platform::MsgType::Confirmation, platform::mbYesNo) == platform::mrYes)
        Table.emptyTable();
    Table.open();
    Model->setDataSet(&Table);
    // The mark first, then name, X, Y, Z, U, V, H; Active itself is not shown.
    const char *titles[] = {"Имя", "X", "Y", "Z", "U", "V", "H"};
    const char *fields[] = {"Name", "X1", "Y1", "Z1", "X2", "Y2", "Z2"};
    // The two arrays run in step, seven entries each: titles[i] labels fields[i], so X2, Y2 and Z2
    // are shown as U, V and H.
    for (int i = 0; i < 7; ++i)
        Table.fieldByName(QString::fromLatin1(fields[i])).setDisplayLabel(QString::fromUtf8(titles[i]));
    Table.fieldByName(u"Ok").setDisplayLabel(CheckMark);
    QHeaderView *header = DBGrid1->horizontalHeader();
    const int ok = Table.fieldByName(u"Ok").index();
    // moveSection changes only the visual position, so the column keeps its logical index ok,
    // which setColumnWidth still uses.
    header->moveSection(header->visualIndex(ok), 0);
    DBGrid1->setColumnWidth(ok, 24);
    DBGrid1->setColumnHidden(Table.fieldByName(u"Active").index(), true);
    // Clears the results so a key from an earlier run is not shown against the new rows.
    for (QLineEdit *e : {edCx, edCy, edK, edSinA, edCosA})
        e->clear();
}

// target_ may be null, and then Yes only closes the dialog.
void TCalcTransform::Execute(const QString &programDir, TCalcShift *target)
{
    target_ = target;
    FormShow(programDir);
    platform::execModal(*this);
}

// Clears the results first, so a refused computation leaves them empty. Only X and Y take part; Z
// is ignored. With four rows, one of them unmarked, three pairs reach computeKey. On a refusal its
// reason is shown and false returned.
bool TCalcTransform::bComputeClick()
{
    for (QLineEdit *e : {edCx, edCy, edK, edSinA, edCosA})
        e->clear();
    if (!Table.active())
        return false;
    // The loop moves the cursor through every row; the bookmark returns it to the row the user was
    // on, if that row still exists.
    platform::db::Bookmark here = Table.getBookmark();
    std::vector<geodesy::PointPair> pairs;
    for (Table.first(); !Table.eof(); Table.next())
        if (isActive(Table))
            pairs.push_back({Table.fieldByName(u"X1").asFloat(), Table.fieldByName(u"Y1").asFloat(),
                             Table.fieldByName(u"X2").asFloat(), Table.fieldByName(u"Y2").asFloat()});
    if (Table.bookmarkValid(here))
        Table.gotoBookmark(here);
    // Freed whether or not it was still valid.
    Table.freeBookmark(here);
    QString refusal;
    const std::optional<geodesy::PlaneKey> key = geodesy::computeKey(pairs, refusal);
    if (!key) {
        platform::showMessage(refusal);
        return false;
    }
    edCx->setText(numberText(key->Cx));
    edCy->setText(numberText(key->Cy));
    edK->setText(numberText(key->K));
    edSinA->setText(numberText(key->SinA));
    edCosA->setText(numberText(key->CosA));
    return true;
}

// Recomputes rather than trusting the edits, so the key handed over always matches the active
// rows. A refused computation keeps the dialog open. k goes into the target's edKof, and its "k =
// " check box is left as it is.
void TCalcTransform::bYesClick()
{
    if (!bComputeClick())
        return;
    if (target_) {
        target_->edCx->setText(edCx->text());
        target_->edCy->setText(edCy->text());
        target_->edKof->setText(edK->text());
        target_->edSinA->setText(edSinA->text());
        target_->edCosA->setText(edCosA->text());
    }
    accept();
}

// Empties the table file with no confirmation, detaching and closing around emptyTable as FormShow
// does.
void TCalcTransform::bClearClick()
{
    Model->setDataSet(nullptr);
    Table.close();
    Table.emptyTable();
    Table.open();
    Model->setDataSet(&Table);
}

// Swaps both systems on every row, active or not, so the next key runs the other way. A row with
// X1 = 100 and X2 = 200 becomes X1 = 200 and X2 = 100. The cursor is left past the last row.
void TCalcTransform::bSwapClick()
{
    if (!Table.active())
        return;
    for (Table.first(); !Table.eof(); Table.next()) {
        Table.edit();
        for (const auto &[a, b] : {std::pair{u"X1", u"X2"}, std::pair{u"Y1", u"Y2"}, std::pair{u"Z1", u"Z2"}}) {
            platform::db::Field &fa = Table.fieldByName(a);
            platform::db::Field &fb = Table.fieldByName(b);
            const QVariant va = fa.value();
            fa.setValue(fb.value());
            fb.setValue(va);
        }
        Table.post();
    }
}

// Posting at once stores an active row with every other field empty, ready to be edited in the
// grid.
void TCalcTransform::nNewClick()
{
    if (!Table.active())
        return;
    Table.append();
    Table.post();
}

void TCalcTransform::nDeleteClick()
{
    if (Table.active() && !Table.isEmpty())
        Table.deleteRecord();
}

// Toggles the mark: a set Active is cleared to null, and an unset one becomes true. The cursor
// then moves on, so pressing Ctrl+M repeatedly walks down the rows.
void TCalcTransform::nMarkClick()
{
    if (!Table.active() || Table.isEmpty())
        return;
    const bool on = isActive(Table);
    Table.edit();
    if (on)
        Table.fieldByName(u"Active").clear();
    else
        Table.fieldByName(u"Active").setAsBoolean(true);
    Table.post();
    Table.next();
}

// Goes to the last row before reading the clipboard. An empty clipboard adds nothing.
void TCalcTransform::PasteRows()
{
    if (!Table.active())
        return;
    Table.last();
    const QString text = platform::clipboard().text();
    if (text.isEmpty())
        return;
    QString refusal;
    const std::vector<geodesy::TransformRow> rows = geodesy::parseTransformRows(text, refusal);
    // Any refusal rejects the whole paste: no row is added, even when some lines were read.
    if (!refusal.isEmpty()) {
        platform::messageDlg(refusal + QStringLiteral(": строки не вставлены"), platform::MsgType::Warning,
                             platform::mbOK);
        return;
    }
    for (const geodesy::TransformRow &r : rows) {
        Table.append();
        Table.fieldByName(u"Active").setAsBoolean(true);
        Table.fieldByName(u"Name").setAsString(r.Name);
        Table.fieldByName(u"X1").setAsFloat(r.X1);
        Table.fieldByName(u"Y1").setAsFloat(r.Y1);
        Table.fieldByName(u"Z1").setAsFloat(r.Z1);
        Table.fieldByName(u"X2").setAsFloat(r.X2);
        Table.fieldByName(u"Y2").setAsFloat(r.Y2);
        Table.fieldByName(u"Z2").setAsFloat(r.Z2);
        Table.post();
    }
}

bool TCalcTransform::isPasteKey(int key, Qt::KeyboardModifiers modifiers)
{
    // V, and the key that gives "М" in a Cyrillic layout.
    return modifiers.testFlag(Qt::ControlModifier) && (key == Qt::Key_V || key == 0x041C || key == 0x043C);
}

// Returning true consumes the key press, so the grid does not also act on it.
bool TCalcTransform::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (isPasteKey(k->key(), k->modifiers())) {
            PasteRows();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reached through accept from Yes, reject from No, and by closing the window, so the table is
// closed in each case and reopened by the next FormShow.
void TCalcTransform::done(int result)
{
    // Closing the dialog closes the table.
    Model->setDataSet(nullptr);
    Table.close();
    QDialog::done(result);
}

// Created on the first call and never deleted; it has no parent.
TCalcTransform *CalcTransform()
{
    static TCalcTransform *instance = nullptr;
    if (!instance)
        instance = new TCalcTransform;
    return instance;
}
