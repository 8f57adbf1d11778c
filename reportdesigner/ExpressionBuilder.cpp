/*
 * Builds the expression builder and its pickers as plain modal dialogs, each run by its Execute
 * through the answer service and read afterwards through its public Result or Text. The builder's
 * edit box takes text from the operator buttons and from three pickers: a field or variable result
 * goes in through QuoteName, while a function whose signature has a parenthesis first passes
 * through the argument dialog, whose Result goes in unchanged. The field and variable pickers
 * remember the last data set or category in pickerMemory and preselect it on the next opening. The
 * dictionary readers get the current report's dictionary once, in their constructors, and skip
 * dictionary entries when there is none.
 */
#include "reportdesigner/ExpressionBuilder.h"

#include "reportdesigner/ListIcons.h"

#include "reportdesigner/core/DictionaryEditorModel.h"
#include "reportdesigner/core/ExpressionBuilderLogic.h"
#include "reportdesigner/core/FieldLists.h"
#include "platform/UserAnswers.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/ReportLibrary.h"
#include "reports/ui/SpeedButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reportdesigner {

using reports::GetResourceText;

namespace {

// A double click on a list entry is OK.
void okOnDoubleClick(QDialog &dialog, QListWidget *list)
{
    // The dialog is the connection's context object, so the connection ends with the dialog that
    // the lambda refers to by reference.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&dialog] { dialog.done(platform::mrOk); });
}

// A list can keep a current row with nothing selected; that row must not count as a choice, so the
// result is empty unless the current item is also selected.
QString selectedText(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// A remembered name that is missing, or empty, falls back to the first row, so a non-empty list
// always ends with a current row; an empty list is left untouched.
void selectText(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    if (!found.isEmpty())
        list->setCurrentItem(found.front());
    else if (list->count() > 0)
        list->setCurrentRow(0);
}

} // namespace

// OK is the default button, so Enter ends the dialog with mrOk. Both buttons end it through done
// with the platform's modal results, which is why callers compare Execute's return with
// platform::mrOk.
void addOkCancel(QDialog &dialog, QBoxLayout &layout)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = new QPushButton(QStringLiteral("ОК"), &dialog);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), &dialog);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout.addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(platform::mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(platform::mrCancel); });
}

reports::DataDictionary *CurrentDictionary(reports::ReportLibrary &library)
{
    // Only a TfrReport has a file dictionary; any other current object, or none, gives nullptr,
    // which the field, variable and insert-fields pickers check before reading.
    auto *report = dynamic_cast<reports::TfrReport *>(library.State.CurrentReport);
    return report ? reports::FileDictionary(*report) : nullptr;
}

bool EditExpression(reports::ReportLibrary &library, QWidget *parent, QString &text)
{
    TfrExprForm form(library, parent);
    form.SetText(text);
    // On Cancel the caller's text is left as it was, so a caller can pass its current value and
    // use the return to decide whether to store it.
    if (form.Execute() != platform::mrOk)
        return false;
    text = form.Text();
    return true;
}

// ---------------------------------------------------------------------------

TfrExprForm::TfrExprForm(reports::ReportLibrary &library, QWidget *parent) : QDialog(parent), library_(library)
{
    setObjectName(QStringLiteral("frExprForm"));
    setWindowTitle(GetResourceText(53700));
    auto *layout = new QVBoxLayout(this);
    auto *exprBox = new QGroupBox(GetResourceText(53701), this);
    auto *exprLayout = new QVBoxLayout(exprBox);
    ExprMemo = new QPlainTextEdit(exprBox);
    ExprMemo->setObjectName(QStringLiteral("ExprMemo"));
    ExprMemo->installEventFilter(this);
    exprLayout->addWidget(ExprMemo);
    auto *ops = new QHBoxLayout;
    const char *captions[] = {"+", "-", "*", "/", "=", "<>", ">", "<", ">=", "<=", "And", "Or", "Not"};
    // Each operator button inserts its caption plus a space. Captions longer than two characters
    // get the wider 36-pixel button: And and Not are wide, while Or and <> stay at 26.
    for (const char *c : captions) {
        auto *b = new QPushButton(QString::fromLatin1(c), exprBox);
        b->setObjectName(QStringLiteral("Op_") + QString::fromLatin1(c));
        b->setFixedWidth(QString::fromLatin1(c).size() > 2 ? 36 : 26);
        // With auto-default off, a focused operator button does not become the default, so Enter
        // still ends the dialog through OK instead of clicking that operator again.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, b] { InsertText(b->text() + u' '); });
        ops->addWidget(b);
    }
    exprLayout->addLayout(ops);
    layout->addWidget(exprBox);
    auto *insBox = new QGroupBox(GetResourceText(53702), this);
    auto *insLayout = new QHBoxLayout(insBox);
    InsDBBtn = new QPushButton(GetResourceText(53703), insBox);
    InsDBBtn->setObjectName(QStringLiteral("InsDBBtn"));
    InsVarBtn = new QPushButton(GetResourceText(53704), insBox);
    InsVarBtn->setObjectName(QStringLiteral("InsVarBtn"));
    InsFuncBtn = new QPushButton(GetResourceText(53705), insBox);
    InsFuncBtn->setObjectName(QStringLiteral("InsFuncBtn"));
    for (QPushButton *b : {InsDBBtn, InsVarBtn, InsFuncBtn}) {
        b->setAutoDefault(false);
        insLayout->addWidget(b);
    }
    connect(InsDBBtn, &QPushButton::clicked, this, [this] { InsertField(); });
    connect(InsVarBtn, &QPushButton::clicked, this, [this] { InsertVariable(); });
    connect(InsFuncBtn, &QPushButton::clicked, this, [this] { InsertFunction(); });
    layout->addWidget(insBox);
    addOkCancel(*this, *layout);
    resize(520, 260);
}

int TfrExprForm::Execute()
{
    // Focus starts in the edit box so that typing goes there and Escape reaches the event filter.
    ExprMemo->setFocus();
    return platform::answers().runModal(*this);
}

QString TfrExprForm::Text() const
{
    return ExprMemo->toPlainText();
}

void TfrExprForm::SetText(const QString &text)
{
    ExprMemo->setPlainText(text);
    // The cursor moves to the end so that later insertions extend the given text instead of
    // landing before it.
    ExprMemo->moveCursor(QTextCursor::End);
}

void TfrExprForm::InsertText(const QString &text)
{
    ExprMemo->insertPlainText(text);
    // The clicked button took the focus, so it is handed back to the edit box.
    ExprMemo->setFocus();
}

void TfrExprForm::InsertField()
{
    // The picker is a child of the builder and lives only for this call; Cancel, or a picker with
    // no chosen field, inserts nothing.
    TfrFieldsForm picker(library_, this);
    if (picker.Execute() == platform::mrOk && !picker.Result.isEmpty())
        InsertText(QuoteName(picker.Result));
}

void TfrExprForm::InsertVariable()
{
    TfrVarForm picker(library_, this);
    if (picker.Execute() == platform::mrOk && !picker.Result.isEmpty())
        InsertText(QuoteName(picker.Result));
}

void TfrExprForm::InsertFunction()
{
    TfrFuncForm picker(library_, this);
    if (picker.Execute() != platform::mrOk || picker.Result.isEmpty())
        return;
    // The signature is read from the picker's label, which ShowFunction filled for the current
    // function. Without a parenthesis the name goes in through QuoteName, like a field or
    // variable, and no argument dialog opens.
    const QString signature = picker.FuncLabel->text();
    if (!signature.contains(u'(')) {
        InsertText(QuoteName(picker.Result));
        return;
    }
    // The argument dialog's Result is the whole call built by BuildFunctionCall, so it is inserted
    // without quoting.
    TfrFuncArgForm args(library_, picker.Result, signature, picker.DescrLabel->text(), this);
    if (args.Execute() == platform::mrOk)
        InsertText(args.Result);
}

bool TfrExprForm::eventFilter(QObject *watched, QEvent *event)
{
    // Escape in the edit box cancels the whole builder; returning true consumes the key so the
    // edit box never sees it.
    if (watched == ExprMemo && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        done(platform::mrCancel);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

TfrFieldsForm::TfrFieldsForm(reports::ReportLibrary &library, QWidget *parent)
    : QDialog(parent), dictionary_(CurrentDictionary(library))
{
    setObjectName(QStringLiteral("frFieldsForm"));
    setWindowTitle(GetResourceText(53450));
    auto *layout = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    DatasetsLB = new QListWidget(this);
    DatasetsLB->setObjectName(QStringLiteral("DatasetsLB"));
    FieldsLB = new QListWidget(this);
    FieldsLB->setObjectName(QStringLiteral("FieldsLB"));
    FieldsLB->setDragEnabled(true);
    lists->addWidget(DatasetsLB);
    lists->addWidget(FieldsLB);
    layout->addLayout(lists);
    addOkCancel(*this, *layout);
    okOnDoubleClick(*this, FieldsLB);
    connect(DatasetsLB, &QListWidget::currentRowChanged, this, [this] { ShowFields(); });
    DatasetsLB->setIconSize(QSize(16, 16));
    FieldsLB->setIconSize(QSize(16, 16));
    // Without a dictionary both lists stay empty and Execute gives an empty Result.
    if (dictionary_)
        AddWithIcon(*DatasetsLB, ListedDatasets(*dictionary_), ListIcon::Dataset);
    // The row-change connection is already made, so selecting the remembered data set here fills
    // the field list through ShowFields.
    if (DatasetsLB->count() > 0)
        selectText(DatasetsLB, pickerMemory().LastDataset);
    resize(380, 300);
}

void TfrFieldsForm::ShowFields()
{
    FieldsLB->clear();
    const QListWidgetItem *item = DatasetsLB->currentItem();
    // The fields are looked up by the data set's shown name and rebuilt on each data set change.
    if (dictionary_ && item)
        AddWithIcon(*FieldsLB, ListedFields(*dictionary_, item->text()), ListIcon::Field);
}

int TfrFieldsForm::Execute()
{
    const int result = platform::answers().runModal(*this);
    // The result is read after the modal loop however it ended; the caller decides by the return
    // value. The data set is remembered even on Cancel.
    Result.clear();
    if (const QListWidgetItem *ds = DatasetsLB->currentItem()) {
        pickerMemory().LastDataset = ds->text();
        const QString field = selectedText(FieldsLB);
        if (!field.isEmpty())
            Result = ds->text() + QStringLiteral(".\"") + field + u'"';
    }
    // Activation goes back to the parent, if it is still visible, once the picker closes.
    if (parentWidget() && parentWidget()->isVisible())
        parentWidget()->activateWindow();
    return result;
}

// ---------------------------------------------------------------------------

TfrVarForm::TfrVarForm(reports::ReportLibrary &library, QWidget *parent)
    : QDialog(parent), dictionary_(CurrentDictionary(library))
{
    setObjectName(QStringLiteral("frVarForm"));
    setWindowTitle(GetResourceText(53440));
    auto *layout = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    CategoryLB = new QListWidget(this);
    CategoryLB->setObjectName(QStringLiteral("CategoryLB"));
    VarLB = new QListWidget(this);
    VarLB->setObjectName(QStringLiteral("VarLB"));
    lists->addWidget(CategoryLB);
    lists->addWidget(VarLB);
    layout->addLayout(lists);
    addOkCancel(*this, *layout);
    okOnDoubleClick(*this, VarLB);
    connect(CategoryLB, &QListWidget::currentRowChanged, this, [this] { ShowVariables(); });
    if (dictionary_)
        AddWithIcon(*CategoryLB, dictionary_->GetCategoryList(), ListIcon::Category);
    // The system category is appended after the dictionary's categories, even without a
    // dictionary. It is therefore always the last row, and the list is never empty; SystemSelected
    // relies on this.
    AddWithIcon(*CategoryLB, {GetResourceText(55075)}, ListIcon::Category);
    // The selection fills VarLB through ShowVariables, because the connection is already made.
    selectText(CategoryLB, pickerMemory().LastCategory);
    resize(380, 300);
}

bool TfrVarForm::SystemSelected() const
{
    // The constructor makes the last row the system category. With no current row, currentRow is
    // -1, which cannot equal count()-1 because the list always has at least one row.
    return CategoryLB->currentRow() == CategoryLB->count() - 1;
}

void TfrVarForm::ShowVariables()
{
    VarLB->clear();
    const QListWidgetItem *item = CategoryLB->currentItem();
    if (!item)
        return;
    if (SystemSelected())
        AddWithIcon(*VarLB, SystemVariableTexts(), ListIcon::Variable);
    else if (dictionary_)
        AddWithIcon(*VarLB, dictionary_->GetVariablesInCategory(item->text()), ListIcon::Variable);
}

int TfrVarForm::Execute()
{
    const int result = platform::answers().runModal(*this);
    Result.clear();
    if (const QListWidgetItem *category = CategoryLB->currentItem()) {
        pickerMemory().LastCategory = category->text();
        if (SystemSelected()) {
            // A system variable's Result is the Name from SystemVariables at that row, not the
            // text shown. The row indexes SystemVariables directly, so it must line up with
            // SystemVariableTexts. With no selected row it falls back to row 0, so choosing only
            // the system category still yields the first system variable.
            const int row = VarLB->currentItem() && VarLB->currentItem()->isSelected() ? VarLB->currentRow() : 0;
            Result = QLatin1String(SystemVariables()[static_cast<std::size_t>(row)].Name);
        } else {
            Result = selectedText(VarLB);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------

TfrFuncForm::TfrFuncForm(reports::ReportLibrary &library, QWidget *parent) : QDialog(parent), library_(library)
{
    setObjectName(QStringLiteral("frFuncForm"));
    setWindowTitle(GetResourceText(53720));
    auto *layout = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    Tree1 = new QTreeWidget(this);
    Tree1->setObjectName(QStringLiteral("Tree1"));
    Tree1->setHeaderHidden(true);
    FuncLB = new QListWidget(this);
    FuncLB->setObjectName(QStringLiteral("FuncLB"));
    lists->addWidget(Tree1);
    lists->addWidget(FuncLB);
    layout->addLayout(lists);
    FuncLabel = new QLabel(this);
    FuncLabel->setObjectName(QStringLiteral("FuncLabel"));
    DescrLabel = new QLabel(this);
    DescrLabel->setObjectName(QStringLiteral("DescrLabel"));
    DescrLabel->setWordWrap(true);
    layout->addWidget(FuncLabel);
    layout->addWidget(DescrLabel);
    addOkCancel(*this, *layout);
    okOnDoubleClick(*this, FuncLB);
    // The root stands for all functions: ShowCategory asks FunctionsOf for an empty category when
    // the root is current, and the function categories hang beneath it.
    auto *root = new QTreeWidgetItem(Tree1, QStringList{GetResourceText(55348)});
    root->setIcon(0, ListIconPicture(ListIcon::Category));
    for (const QString &c : FunctionCategories(library))
        (new QTreeWidgetItem(root, QStringList{c}))->setIcon(0, ListIconPicture(ListIcon::Category));
    Tree1->expandAll();
    connect(Tree1, &QTreeWidget::currentItemChanged, this, [this] { ShowCategory(); });
    connect(FuncLB, &QListWidget::currentRowChanged, this, [this] { ShowFunction(); });
    // The root is made current after the connection, so FuncLB and both labels are filled before
    // the window shows.
    Tree1->setCurrentItem(root);
    resize(480, 340);
}

void TfrFuncForm::ShowCategory()
{
    const QTreeWidgetItem *item = Tree1->currentItem();
    FuncLB->clear();
    if (!item)
        return;
    // A child item's text names its category; the root, having no parent, asks for the empty
    // category.
    AddWithIcon(*FuncLB, FunctionsOf(library_, item->parent() ? item->text(0) : QString()), ListIcon::Function);
    if (FuncLB->count() > 0)
        FuncLB->setCurrentRow(0);
    // ShowFunction runs explicitly as well, so the labels are refreshed even when the new list is
    // empty and no row was set.
    ShowFunction();
}

void TfrFuncForm::ShowFunction()
{
    const QListWidgetItem *item = FuncLB->currentItem();
    // The current function's description is split into a signature and a free text. InsertFunction
    // later checks the signature label for a parenthesis.
    const FunctionText t = SplitFunctionDescription(item ? FunctionDescription(library_, item->text()) : QString());
    FuncLabel->setText(t.Signature);
    DescrLabel->setText(t.Description);
}

int TfrFuncForm::Execute()
{
    const int result = platform::answers().runModal(*this);
    const QListWidgetItem *item = FuncLB->currentItem();
    // The current function counts even when it is not selected, unlike the field and variable
    // pickers.
    Result = item ? item->text() : QString();
    return result;
}

// ---------------------------------------------------------------------------

TfrFuncArgForm::TfrFuncArgForm(reports::ReportLibrary &library, const QString &name, const QString &signature,
                               const QString &description, QWidget *parent)
    : QDialog(parent), name_(name)
{
    setObjectName(QStringLiteral("frFuncArgForm"));
    setWindowTitle(GetResourceText(53730));
    auto *layout = new QVBoxLayout(this);
    auto *funcLabel = new QLabel(signature, this);
    funcLabel->setObjectName(QStringLiteral("FuncLabel"));
    auto *descrLabel = new QLabel(description, this);
    descrLabel->setObjectName(QStringLiteral("DescrLabel"));
    descrLabel->setWordWrap(true);
    layout->addWidget(funcLabel);
    auto *grid = new QGridLayout;
    // EnabledArguments gives how many of the three rows the signature allows. Rows at or past that
    // count stay disabled, and Execute drops their values.
    const int enabled = EnabledArguments(signature);
    for (int i = 0; i < 3; ++i) {
        Labels[i] = new QLabel(GetResourceText(53731) + QStringLiteral(" &%1").arg(i + 1), this);
        Args[i] = new reports::TfrComboEdit(this);
        Args[i]->setObjectName(QStringLiteral("E%1").arg(i + 1));
        Args[i]->setEditable(true);
        Args[i]->Button()->setToolTip(GetResourceText(53575));
        Labels[i]->setBuddy(Args[i]);
        reports::TfrComboEdit *edit = Args[i];
        // Each argument's button opens a nested expression builder on the argument's current text
        // and writes the text back only on OK. The lambda keeps the library by reference for as
        // long as the edit exists.
        edit->OnButtonClick = [&library, edit, this] {
            QString text = edit->currentText();
            if (EditExpression(library, this, text))
                edit->setEditText(text);
        };
        Labels[i]->setEnabled(i < enabled);
        Args[i]->setEnabled(i < enabled);
        grid->addWidget(Labels[i], i, 0);
        grid->addWidget(Args[i], i, 1);
    }
    layout->addLayout(grid);
    layout->addWidget(descrLabel);
    addOkCancel(*this, *layout);
    resize(420, 220);
}

int TfrFuncArgForm::Execute()
{
    const int result = platform::answers().runModal(*this);
    std::array<QString, 3> values;
    // Disabled rows give empty strings, so BuildFunctionCall always receives three values. The
    // call is built even on Cancel; InsertFunction uses it only on OK.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = Args[i]->isEnabled() ? Args[i]->currentText() : QString();
    Result = BuildFunctionCall(name_, values);
    return result;
}

// ---------------------------------------------------------------------------

TfrInsertFieldsForm::TfrInsertFieldsForm(reports::ReportLibrary &library, QWidget *parent)
    : QDialog(parent), library_(library), dictionary_(CurrentDictionary(library))
{
    setObjectName(QStringLiteral("frInsertFieldsForm"));
    setWindowTitle(GetResourceText(53630));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(GetResourceText(53631), this);
    layout->addWidget(label);
    DatasetCB = new QComboBox(this);
    DatasetCB->setObjectName(QStringLiteral("DatasetCB"));
    label->setBuddy(DatasetCB);
    layout->addWidget(DatasetCB);
    FieldsL = new QListWidget(this);
    FieldsL->setObjectName(QStringLiteral("FieldsL"));
    // Several fields can be chosen at once; SelectedFields returns them in list order.
    FieldsL->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(FieldsL);
    auto *placement = new QGroupBox(GetResourceText(53632), this);
    auto *pl = new QVBoxLayout(placement);
    HorzRB = new QRadioButton(GetResourceText(53633), placement);
    HorzRB->setObjectName(QStringLiteral("HorzRB"));
    HorzRB->setChecked(true);
    VertRB = new QRadioButton(GetResourceText(53634), placement);
    VertRB->setObjectName(QStringLiteral("VertRB"));
    pl->addWidget(HorzRB);
    pl->addWidget(VertRB);
    layout->addWidget(placement);
    HeaderCB = new QCheckBox(GetResourceText(53635), this);
    HeaderCB->setObjectName(QStringLiteral("HeaderCB"));
    HeaderCB->setChecked(true);
    BandCB = new QCheckBox(GetResourceText(53636), this);
    BandCB->setObjectName(QStringLiteral("BandCB"));
    BandCB->setChecked(true);
    layout->addWidget(HeaderCB);
    layout->addWidget(BandCB);
    addOkCancel(*this, *layout);
    if (dictionary_) {
        AddWithIcon(*DatasetCB, ListedDatasets(*dictionary_), ListIcon::Dataset);
    }
    // The connection is made after the combo is filled, so the filling itself never calls
    // DatasetChosen.
    connect(DatasetCB, &QComboBox::currentIndexChanged, this, [this] { DatasetChosen(); });
    if (DatasetCB->count() > 0) {
        DatasetCB->setCurrentIndex(0);
        // DatasetChosen is called explicitly as well, because setting an index that is already
        // current fires no change.
        DatasetChosen();
    }
    resize(260, 380);
}

void TfrInsertFieldsForm::DatasetChosen()
{
    FieldsL->clear();
    // DataSet is reset first, so an empty choice or a missing dictionary never leaves the previous
    // data set's component.
    DataSet = nullptr;
    const QString shown = DatasetCB->currentText();
    if (shown.isEmpty() || !dictionary_)
        return;
    // The combo shows aliases. NameOfAlias maps the shown name back to the real name under which
    // the component is looked up, while the fields are listed by the shown name.
    DataSet = reports::FindReportComponent(library_, dictionary_->NameOfAlias(shown));
    AddWithIcon(*FieldsL, ListedFields(*dictionary_, shown), ListIcon::Field);
}

QStringList TfrInsertFieldsForm::SelectedFields() const
{
    QStringList fields;
    for (int i = 0; i < FieldsL->count(); ++i)
        if (FieldsL->item(i)->isSelected())
            fields << FieldsL->item(i)->text();
    return fields;
}

int TfrInsertFieldsForm::Execute()
{
    // Nothing is read here; the caller reads SelectedFields, DataSet, the radio buttons and the
    // check boxes itself.
    return platform::answers().runModal(*this);
}

} // namespace reportdesigner
