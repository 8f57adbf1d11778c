/*
 * Implements the data-dictionary dialog. Its variables page edits categories and variables in a
 * tree and gives each variable a value taken from a data-set field, a system variable or a typed
 * expression. Two alias pages move data-set names between an available list and an alias tree and
 * edit their aliases. Every change goes to a DictionaryEditorModel, which is applied only when
 * Execute returns OK. A filling_ flag mutes the signal handlers while code rebuilds nodes, and
 * typed text is flushed by StoreExpression or StoreAlias before the node it belongs to changes.
 * TfrVaredForm edits the whole variable list as plain text.
 */
#include "reportdesigner/DictionaryEditor.h"

#include "reportdesigner/ExpressionBuilder.h"
#include "platform/Collation.h"
#include "platform/UserAnswers.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/ReportLibrary.h"
#include "reports/ui/ReportControls.h"
#include "reports/ui/SpeedButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reportdesigner {

using reports::GetResourceText;

namespace {

// What a tree node is; kept in the node's user role.
enum NodeKind { Placeholder, Category, Variable, Root, Dataset, Field };

// A null item reads as Placeholder, so callers can test "no current node" and "placeholder node"
// with one check.
int kindOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : Placeholder;
}

// Creates a child node tagged with its kind in the user role; the parent owns the new item.
QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &text, NodeKind kind)
{
    auto *item = new QTreeWidgetItem(parent, QStringList{text});
    item->setData(0, Qt::UserRole, kind);
    return item;
}

// The same for a top-level node, owned by the tree.
QTreeWidgetItem *node(QTreeWidget *tree, const QString &text, NodeKind kind)
{
    auto *item = new QTreeWidgetItem(tree, QStringList{text});
    item->setData(0, Qt::UserRole, kind);
    return item;
}

// With autoDefault off, the button never becomes the dialog's default when it gets focus, so Enter
// keeps reaching the default button. A hint id of 0 leaves the button without a tooltip.
QPushButton *toolButton(QWidget *parent, const QString &name, const QString &text, int hintId = 0)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (hintId)
        b->setToolTip(GetResourceText(hintId));
    return b;
}

} // namespace

// Builds the three tabs and wires their handlers, then fills the value combo, the available names
// and the trees. The fills come last because ShowValue reads the combo's entries and FillAliasPage
// reads available_.
TfrDictForm::TfrDictForm(reports::ReportLibrary &library, reports::DataDictionary &dictionary, QWidget *parent)
    : QDialog(parent), library_(library), dictionary_(dictionary),
      model_(std::make_unique<DictionaryEditorModel>(dictionary))
{
    setObjectName(QStringLiteral("frDictForm"));
    setWindowTitle(GetResourceText(53340));
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(Pages);

    // Variables page.
    auto *varPage = new QWidget(Pages);
    auto *varLayout = new QHBoxLayout(varPage);
    auto *left = new QVBoxLayout;
    auto *varLabel = new QLabel(GetResourceText(53344), varPage);
    left->addWidget(varLabel);
    VarTree = new QTreeWidget(varPage);
    varLabel->setBuddy(VarTree);
    VarTree->setObjectName(QStringLiteral("VarTree"));
    VarTree->setHeaderHidden(true);
    // The filter turns Insert, Delete, Enter and Escape on the tree into dictionary actions; see
    // eventFilter.
    VarTree->installEventFilter(this);
    left->addWidget(VarTree);
    auto *buttons = new QHBoxLayout;
    NewCategoryBtn = toolButton(varPage, QStringLiteral("NewCategoryBtn"), QStringLiteral("+K"), 53347);
    NewVarBtn = toolButton(varPage, QStringLiteral("NewVarBtn"), QStringLiteral("+"), 53348);
    EditBtn = toolButton(varPage, QStringLiteral("EditBtn"), QStringLiteral("…"), 53349);
    DelBtn = toolButton(varPage, QStringLiteral("DelBtn"), QStringLiteral("×"), 53350);
    EditListBtn = toolButton(varPage, QStringLiteral("EditListBtn"), QStringLiteral("≡"), 53351);
    for (QPushButton *b : {NewCategoryBtn, NewVarBtn, EditBtn, DelBtn, EditListBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    left->addLayout(buttons);
    varLayout->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    auto *valLabel = new QLabel(GetResourceText(53345), varPage);
    right->addWidget(valLabel);
    ValCombo = new QComboBox(varPage);
    ValCombo->setMinimumWidth(200);
    valLabel->setBuddy(ValCombo);
    ValCombo->setObjectName(QStringLiteral("ValCombo"));
    right->addWidget(ValCombo);
    ValList = new QListWidget(varPage);
    ValList->setObjectName(QStringLiteral("ValList"));
    right->addWidget(ValList);
    ExprCB = new QCheckBox(GetResourceText(53346), varPage);
    ExprCB->setObjectName(QStringLiteral("ExprCB"));
    right->addWidget(ExprCB);
    ExprEdit = new reports::TfrComboEdit(varPage);
    ExprEdit->setObjectName(QStringLiteral("ExprEdit"));
    ExprEdit->setEditable(true);
    ExprEdit->Button()->setToolTip(GetResourceText(53575));
    // The filter stores the typed expression when this field loses focus.
    ExprEdit->installEventFilter(this);
    right->addWidget(ExprEdit);
    varLayout->addLayout(right, 1);
    Pages->addTab(varPage, GetResourceText(53341));

    // The two alias pages share one scheme.
    const struct {
        int caption, listLabel;
        const char *treeName, *listName, *editName;
    } aliasPages[] = {{53342, 53353, "FieldAliasesTree", "AllTablesLB", "Edit1"},
                      {53343, 53358, "BandDSTree", "AllBandsLB", "Edit2"}};
    for (int p = 0; p < 2; ++p) {
        auto *page = new QWidget(Pages);
        auto *pageLayout = new QHBoxLayout(page);
        auto *l = new QVBoxLayout;
        auto *listLabel = new QLabel(GetResourceText(aliasPages[p].listLabel), page);
        l->addWidget(listLabel);
        auto *lb = new QListWidget(page);
        listLabel->setBuddy(lb);
        lb->setObjectName(QString::fromLatin1(aliasPages[p].listName));
        lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->addWidget(lb);
        pageLayout->addLayout(l, 1);
        auto *moves = new QVBoxLayout;
        moves->addStretch();
        const char *moveNames[] = {">", "<", ">>", "<<"};
        // Buttons 0 to 3 move the selection right, the current node left, everything right and
        // everything left. p and m are captured by value, so each lambda keeps its own page and
        // direction.
        for (int m = 0; m < 4; ++m) {
            auto *b = toolButton(page, QStringLiteral("Move%1_%2").arg(p).arg(m), QString::fromLatin1(moveNames[m]));
            moves->addWidget(b);
            connect(b, &QPushButton::clicked, this, [this, p, m] {
                if (m == 0)
                    MoveRight(p);
                else if (m == 1)
                    MoveLeft(p);
                else if (m == 2)
                    MoveAllRight(p);
                else
                    MoveAllLeft(p);
            });
        }
        moves->addStretch();
        pageLayout->addLayout(moves);
        auto *r = new QVBoxLayout;
        auto *tree = new QTreeWidget(page);
        tree->setObjectName(QString::fromLatin1(aliasPages[p].treeName));
        tree->setHeaderHidden(true);
        r->addWidget(tree);
        auto *options = new QGroupBox(GetResourceText(53354), page);
        auto *optLayout = new QVBoxLayout(options);
        auto *aliasLabel = new QLabel(GetResourceText(53355), options);
        optLayout->addWidget(aliasLabel);
        auto *edit = new QLineEdit(options);
        aliasLabel->setBuddy(edit);
        edit->setObjectName(QString::fromLatin1(aliasPages[p].editName));
        optLayout->addWidget(edit);
        // Only page 0 has the exclusion check box; CB1 stays null until this runs for p == 0.
        if (p == 0) {
            CB1 = new QCheckBox(GetResourceText(53356), options);
            CB1->setObjectName(QStringLiteral("CB1"));
            optLayout->addWidget(CB1);
        }
        r->addWidget(options);
        pageLayout->addLayout(r, 1);
        Pages->addTab(page, GetResourceText(aliasPages[p].caption));
        (p == 0 ? FieldAliasesTree : BandDSTree) = tree;
        (p == 0 ? AllTablesLB : AllBandsLB) = lb;
        (p == 0 ? Edit1 : Edit2) = edit;
        // ShowAlias first stores the alias typed for the node being left. The handler is skipped
        // while code itself fills or edits the tree.
        connect(tree, &QTreeWidget::currentItemChanged, this, [this, p] {
            if (!filling_)
                ShowAlias(p);
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, p] { StoreAlias(p); });
        // Double-clicking moves the list's selected names into the tree.
        connect(lb, &QListWidget::itemDoubleClicked, this, [this, p] { MoveRight(p); });
    }
    // The alias trees and fields are filtered for Enter and Space; see eventFilter.
    for (QObject *o : {static_cast<QObject *>(FieldAliasesTree), static_cast<QObject *>(BandDSTree),
                       static_cast<QObject *>(Edit1), static_cast<QObject *>(Edit2)})
        o->installEventFilter(this);
    // A data set's fields are loaded the first time it is expanded, replacing its placeholder
    // child.
    connect(FieldAliasesTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { ExpandDataset(item); });
    connect(CB1, &QCheckBox::clicked, this, [this](bool on) { ToggleExcluded(on); });

    addOkCancel(*this, *layout);

    connect(NewCategoryBtn, &QPushButton::clicked, this, [this] { NewCategory(); });
    connect(NewVarBtn, &QPushButton::clicked, this, [this] { NewVariable(); });
    // Opens in-place renaming for the current category or variable; the placeholder row is never
    // edited.
    connect(EditBtn, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem *item = VarTree->currentItem(); item && kindOf(item) != Placeholder)
            VarTree->editItem(item);
    });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DeleteNode(); });
    connect(EditListBtn, &QPushButton::clicked, this, [this] { EditList(); });
    // At this point the current item is already the new node. StoreExpression writes to
    // editedVariable_, which still names the variable being left, and only then does ShowValue
    // load the new one.
    connect(VarTree, &QTreeWidget::currentItemChanged, this, [this] {
        if (filling_)
            return;
        StoreExpression();
        ShowValue();
    });
    // itemChanged also fires when code sets text or data, hence the filling_ guard; only a user
    // rename reaches RenameNode.
    connect(VarTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (!filling_)
            RenameNode(item);
    });
    connect(ValCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            fillValueList();
    });
    connect(ValList, &QListWidget::itemClicked, this, [this] { ValueChosen(); });
    connect(ExprCB, &QCheckBox::clicked, this, [this](bool on) { ExprToggled(on); });
    // The combo's button opens the expression builder on the current text. The field is updated
    // and stored only when the builder returns true.
    ExprEdit->OnButtonClick = [this] {
        QString text = ExprEdit->currentText();
        if (EditExpression(library_, this, text)) {
            ExprEdit->setEditText(text);
            StoreExpression();
        }
    };

    // The value lists: the shown data sets, then the system variables.
    ValCombo->addItems(dictionary_.GetDatasetList());
    ValCombo->addItem(GetResourceText(55075));
    ValCombo->setCurrentIndex(0);
    fillValueList();

    // Page 0 offers the listed data-set components that the dictionary has enabled, and page 1 the
    // listed report data sets. Both lists are sorted with platform collation.
    for (const reports::ListedComponent &c :
         reports::FillComponentList(library_.Components, reports::ReportOwner(library_),
                                    reports::ComponentClass::AnyDataSet))
        if (dictionary_.IsDatasetEnabled(c.Name))
            available_[0] << c.Name;
    for (const reports::ListedComponent &c :
         reports::FillComponentList(library_.Components, reports::ReportOwner(library_),
                                    reports::ComponentClass::ReportDataset))
        available_[1] << c.Name;
    for (QStringList &a : available_)
        platform::sortTexts(a);

    FillVarTree();
    FillAliasPage(0);
    FillAliasPage(1);
    resize(560, 380);
}

TfrDictForm::~TfrDictForm() = default;

// On OK, the pending expression and both pending aliases are flushed before Apply, since text
// still being edited has not reached the model yet. For any other result nothing is applied.
int TfrDictForm::Execute()
{
    const int result = platform::answers().runModal(*this);
    if (result == platform::mrOk) {
        StoreExpression();
        StoreAlias(0);
        StoreAlias(1);
        model_->Apply();
    }
    return result;
}

// ---- Variables page

QTreeWidgetItem *TfrDictForm::placeholder() const
{
    // Returns the placeholder when it is the only top-level node, which happens only while there
    // are no categories; otherwise returns null.
    return VarTree->topLevelItemCount() == 1 && kindOf(VarTree->topLevelItem(0)) == Placeholder
               ? VarTree->topLevelItem(0)
               : nullptr;
}

// Rebuilds the tree from the model, with every category and variable editable. When there are no
// categories, a single non-editable placeholder row is shown, root decoration is hidden and the
// expression box is disabled. filling_ is cleared before the first row is selected, so the
// selection handler runs; ShowValue is also called directly to cover a selection signal that does
// not fire.
void TfrDictForm::FillVarTree()
{
    filling_ = true;
    VarTree->clear();
    // The node that owned the expression field is gone after the rebuild, so EditList stores a
    // pending expression before calling this.
    editedVariable_.clear();
    for (const QString &category : model_->Categories()) {
        QTreeWidgetItem *c = node(VarTree, category, Category);
        c->setFlags(c->flags() | Qt::ItemIsEditable);
        for (const QString &v : model_->VariablesOf(category)) {
            QTreeWidgetItem *item = node(c, v, Variable);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
    }
    const bool empty = VarTree->topLevelItemCount() == 0;
    if (empty)
        node(VarTree, GetResourceText(55076), Placeholder);
    VarTree->setRootIsDecorated(!empty);
    ExprCB->setEnabled(!empty);
    VarTree->expandAll();
    filling_ = false;
    VarTree->setCurrentItem(VarTree->topLevelItem(0));
    ShowValue();
}

// Row 0 is always the "none" entry, the same resource text as the tree's placeholder. The other
// rows are the system-variable texts when the last combo entry is chosen, otherwise the fields of
// the chosen data set.
void TfrDictForm::fillValueList()
{
    ValList->clear();
    ValList->addItem(GetResourceText(55076));
    if (ValCombo->currentIndex() == ValCombo->count() - 1)
        ValList->addItems(SystemVariableTexts());
    else
        ValList->addItems(dictionary_.GetFieldList(ValCombo->currentText()));
}

// Brings the value widgets into line with the current node. A node that is not a variable gets the
// expression controls disabled. A variable's stored value is decoded against the shown data-set
// names into a field reference, a system variable or an expression, and the combo, list and
// expression field are set to match.
void TfrDictForm::ShowValue()
{
    QTreeWidgetItem *item = VarTree->currentItem();
    const int kind = kindOf(item);
    ExprCB->setEnabled(kind == Variable);
    if (kind != Variable) {
        ExprCB->setChecked(false);
        reports::EnableControls({ExprEdit}, false);
        return;
    }
    // Only data-set names are passed: the loop stops before the last combo entry, which is the
    // system-variable choice.
    const QStringList shown = [this] {
        QStringList l;
        for (int i = 0; i + 1 < ValCombo->count(); ++i)
            l << ValCombo->itemText(i);
        return l;
    }();
    const ValueChoice c = model_->DecodeValue(model_->Value(item->text(0)), shown);
    // Changing the combo here would refill the list through its signal; filling_ blocks that, and
    // the list is refilled once below.
    filling_ = true;
    QString entry = GetResourceText(55076);
    switch (c.kind) {
    case ValueChoice::FieldRef:
        ValCombo->setCurrentIndex(ValCombo->findText(c.Dataset));
        entry = c.Field;
        break;
    case ValueChoice::SystemVar:
        ValCombo->setCurrentIndex(ValCombo->count() - 1);
        entry = SystemVariableTexts().at(c.SystemIndex);
        break;
    default:
        break;
    }
    filling_ = false;
    fillValueList();
    // A value that is not found in the list, or a value of another kind, selects row 0.
    const auto found = ValList->findItems(entry, Qt::MatchExactly);
    ValList->setCurrentItem(found.isEmpty() ? ValList->item(0) : found.front());
    const bool expression = c.kind == ValueChoice::ExpressionText;
    ExprCB->setChecked(expression);
    ExprEdit->setEditText(expression ? c.Expression : QString());
    reports::EnableControls({ExprEdit}, expression);
    // Only an expression value makes this variable the owner of the expression field, so
    // StoreExpression writes back only to it.
    editedVariable_ = expression ? item->text(0) : QString();
}

// Choosing a list entry replaces any expression. Row 0 stores an empty value. Under the
// system-variable entry, row r stores SystemVariables()[r - 1].Name, so row 3 gives entry 2. Under
// a data set, the row stores the model's encoding of data set and field.
void TfrDictForm::ValueChosen()
{
    QTreeWidgetItem *item = VarTree->currentItem();
    if (kindOf(item) != Variable || !ValList->currentItem())
        return;
    ExprCB->setChecked(false);
    ExprEdit->setEditText(QString());
    reports::EnableControls({ExprEdit}, false);
    editedVariable_.clear();
    const int row = ValList->currentRow();
    QString value;
    if (row > 0) {
        if (ValCombo->currentIndex() == ValCombo->count() - 1)
            value = QLatin1String(SystemVariables()[static_cast<std::size_t>(row - 1)].Name);
        else
            value = model_->FieldValue(ValCombo->currentText(), ValList->currentItem()->text());
    }
    model_->SetValue(item->text(0), value);
}

// Switching expressions on makes the current variable the owner of the expression field but stores
// nothing yet. Switching them off clears the field and empties the variable's value in the model.
// Either way the list goes back to row 0.
void TfrDictForm::ExprToggled(bool on)
{
    QTreeWidgetItem *item = VarTree->currentItem();
    reports::EnableControls({ExprEdit}, on);
    ValList->setCurrentRow(0);
    if (on) {
        editedVariable_ = kindOf(item) == Variable ? item->text(0) : QString();
        if (!VarTree->hasFocus())
            ExprEdit->setFocus();
        return;
    }
    ExprEdit->setEditText(QString());
    editedVariable_.clear();
    if (kindOf(item) == Variable)
        model_->SetValue(item->text(0), QString());
}

// Writes the field's text to the variable that owns it. It does nothing when no variable owns the
// field or the field is disabled, so extra calls change nothing.
void TfrDictForm::StoreExpression()
{
    if (!editedVariable_.isEmpty() && ExprEdit->isEnabled())
        model_->SetValue(editedVariable_, ExprEdit->currentText());
}

// An empty name from the model means no category was made, and the tree is left alone. Otherwise
// the pending expression is stored, the placeholder is removed and the new node is selected and
// opened for renaming.
void TfrDictForm::NewCategory()
{
    const QString name = model_->NewCategory();
    if (name.isEmpty())
        return;
    StoreExpression();
    filling_ = true;
    if (QTreeWidgetItem *p = placeholder())
        delete p;
    VarTree->setRootIsDecorated(true);
    ExprCB->setEnabled(true);
    QTreeWidgetItem *item = node(VarTree, name, Category);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    filling_ = false;
    VarTree->setCurrentItem(item);
    VarTree->editItem(item);
}

// With no current node, or only the placeholder, a category is created instead. A new variable
// goes under the current category, or under the category of the current variable.
void TfrDictForm::NewVariable()
{
    QTreeWidgetItem *current = VarTree->currentItem();
    if (!current || placeholder()) {
        NewCategory();
        return;
    }
    QTreeWidgetItem *category = kindOf(current) == Category ? current : current->parent();
    // A top-level node that is not a category has no parent, and nothing is added.
    if (!category)
        return;
    const QString name = model_->NewVariable(category->text(0));
    if (name.isEmpty())
        return;
    StoreExpression();
    filling_ = true;
    QTreeWidgetItem *item = node(category, name, Variable);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    category->setExpanded(true);
    filling_ = false;
    VarTree->setCurrentItem(item);
    VarTree->editItem(item);
}

// The name before the edit is found by position: the model's lists are read in tree order, so the
// node's index gives its old entry. If the model refuses the rename, the old text is put back with
// filling_ set, so this handler does not run again.
void TfrDictForm::RenameNode(QTreeWidgetItem *item)
{
    const int kind = kindOf(item);
    if (kind != Category && kind != Variable)
        return;
    // The entry's name before the edit: the node's position in the list.
    QString old;
    if (kind == Category) {
        old = model_->Categories().value(VarTree->indexOfTopLevelItem(item));
    } else {
        QTreeWidgetItem *parent = item->parent();
        old = model_->VariablesOf(parent->text(0)).value(parent->indexOfChild(item));
    }
    const QString name = item->text(0);
    const bool ok = kind == Category ? model_->RenameCategory(old, name) : model_->RenameVariable(old, name);
    if (!ok) {
        filling_ = true;
        item->setText(0, old);
        filling_ = false;
    } else if (editedVariable_ == old) {
        editedVariable_ = name;
    }
}

// Deleting a category clears the expression owner outright, since the owner may be one of its
// variables. When the last category is gone, the tree is rebuilt to show the placeholder;
// otherwise the node that becomes current is shown.
void TfrDictForm::DeleteNode()
{
    QTreeWidgetItem *item = VarTree->currentItem();
    const int kind = kindOf(item);
    if (kind != Category && kind != Variable)
        return;
    if (editedVariable_ == item->text(0) || kind == Category)
        editedVariable_.clear();
    if (kind == Category)
        model_->DeleteCategory(item->text(0));
    else
        model_->DeleteVariable(item->text(0));
    filling_ = true;
    // Deleting the item can move the current item; filling_ stops the handler from storing or
    // showing during the delete, and ShowValue runs explicitly afterwards.
    delete item;
    filling_ = false;
    if (VarTree->topLevelItemCount() == 0)
        FillVarTree();
    else
        ShowValue();
}

// The text editor works on the same model, so the tree is rebuilt from the model afterwards,
// whether or not the editor was accepted.
void TfrDictForm::EditList()
{
    StoreExpression();
    TfrVaredForm editor(*model_, this);
    editor.Execute();
    FillVarTree();
}

// ---- Alias pages

QTreeWidgetItem *TfrDictForm::addAliasNode(int page, const QString &name)
{
    QTreeWidgetItem *root = tree(page)->topLevelItem(0);
    const reports::Variant *alias = aliases(page).Find(name);
    QTreeWidgetItem *item =
        node(root, DictionaryEditorModel::AliasedText(name, alias ? alias->toString() : QString()), Dataset);
    item->setData(0, Qt::UserRole + 1, name);
    if (page == 0)
        node(item, GetResourceText(55076), Placeholder);
    return item;
}

// Splits the sorted available names: those already in the page's alias list go into the tree and
// the rest into the list, both in sorted order.
void TfrDictForm::FillAliasPage(int page)
{
    filling_ = true;
    tree(page)->clear();
    list(page)->clear();
    QTreeWidgetItem *root = node(tree(page), GetResourceText(page == 0 ? 53352 : 53357), Root);
    const reports::Variables &a = aliases(page);
    for (const QString &name : available_[page]) {
        if (a.Count() > 0 && a.IndexOf(name) >= 0)
            addAliasNode(page, name);
        else
            list(page)->addItem(name);
    }
    root->setExpanded(true);
    filling_ = false;
    tree(page)->setCurrentItem(root);
}

// Fields load only on the first expansion; afterwards the single child is no longer a placeholder.
// A field's key in FieldAliases is dataset.field, for example Orders.Total. UserRole + 2 marks a
// field as excluded when it has an alias entry whose text is empty.
void TfrDictForm::ExpandDataset(QTreeWidgetItem *item)
{
    if (kindOf(item) != Dataset || item->childCount() != 1 || kindOf(item->child(0)) != Placeholder)
        return;
    filling_ = true;
    delete item->child(0);
    const QString ds = item->data(0, Qt::UserRole + 1).toString();
    QStringList fields = reports::DatasetFieldNames(library_, ds);
    platform::sortTexts(fields);
    for (const QString &f : fields) {
        const reports::Variant *alias = model_->FieldAliases.Find(ds + u'.' + f);
        const QString a = alias ? alias->toString() : QString();
        QTreeWidgetItem *n = node(item, DictionaryEditorModel::AliasedText(f, a), Field);
        n->setData(0, Qt::UserRole + 1, f);
        n->setData(0, Qt::UserRole + 2, alias && a.isEmpty());
    }
    filling_ = false;
}

// Flushes the alias typed for the previous node, then loads the new node's alias into the field
// with its signals blocked. Text containing a brace is decoded to its alias; otherwise the node's
// text is shown as it is. The node's pointer is kept in a property, so StoreAlias knows which node
// the edit belongs to.
void TfrDictForm::ShowAlias(int page)
{
    StoreAlias(page);
    QTreeWidgetItem *item = tree(page)->currentItem();
    const int kind = kindOf(item);
    QSignalBlocker block(aliasEdit(page));
    if (kind == Dataset || kind == Field) {
        const QString text = item->text(0);
        aliasEdit(page)->setText(text.contains(u'{') ? DictionaryEditorModel::AliasOfText(text) : text);
    } else {
        aliasEdit(page)->clear();
    }
    // With the modified flag cleared, StoreAlias writes nothing until the user types.
    aliasEdit(page)->setModified(false);
    aliasEdit(page)->setProperty("node", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(item)));
    if (page == 0) {
        CB1->setEnabled(kind == Field);
        CB1->setChecked(kind == Field && item->data(0, Qt::UserRole + 2).toBool());
    }
}

// Writes a typed alias to the node it was loaded for. A move may have deleted that node since, so
// the tree is searched for the stored pointer first.
void TfrDictForm::StoreAlias(int page)
{
    QLineEdit *edit = aliasEdit(page);
    if (!edit->isModified())
        return;
    edit->setModified(false);
    auto *item = reinterpret_cast<QTreeWidgetItem *>(edit->property("node").value<quintptr>());
    // The node must still be in the tree (a move may have removed it).
    bool present = false;
    for (QTreeWidgetItemIterator it(tree(page)); *it; ++it)
        present = present || *it == item;
    const int kind = kindOf(item);
    if (!present || (kind != Dataset && kind != Field))
        return;
    const QString name = item->data(0, Qt::UserRole + 1).toString();
    // Field aliases are keyed dataset.field, and data-set aliases by the data-set name alone.
    const QString key = kind == Field ? item->parent()->data(0, Qt::UserRole + 1).toString() + u'.' + name : name;
    model_->SetAlias(aliases(page), key, edit->text());
    filling_ = true;
    item->setText(0, DictionaryEditorModel::AliasedText(name, edit->text()));
    // Typing an alias clears the excluded mark.
    item->setData(0, Qt::UserRole + 2, false);
    filling_ = false;
}

// Applies only to field nodes. The node's text drops any alias, and the alias field shows the bare
// field name with signals blocked and the modified flag cleared, so StoreAlias does not write that
// name back.
void TfrDictForm::ToggleExcluded(bool excluded)
{
    QTreeWidgetItem *item = FieldAliasesTree->currentItem();
    if (kindOf(item) != Field)
        return;
    const QString field = item->data(0, Qt::UserRole + 1).toString();
    model_->SetFieldExcluded(item->parent()->data(0, Qt::UserRole + 1).toString(), field, excluded);
    filling_ = true;
    item->setText(0, field);
    item->setData(0, Qt::UserRole + 2, excluded);
    filling_ = false;
    QSignalBlocker block(Edit1);
    Edit1->setText(field);
    Edit1->setModified(false);
}

// Each selected name is added to the model's alias list and to the tree, then removed from the
// list. The current row is then clamped to the remaining items: an old row of 5 with 3 items left
// becomes 2, and -1 becomes 0.
void TfrDictForm::MoveRight(int page)
{
    StoreAlias(page);
    QListWidget *lb = list(page);
    const int old = lb->currentRow();
    filling_ = true;
    for (QListWidgetItem *item : lb->selectedItems()) {
        model_->AddToTree(aliases(page), item->text());
        addAliasNode(page, item->text());
        delete item;
    }
    tree(page)->topLevelItem(0)->setExpanded(true);
    filling_ = false;
    tree(page)->setCurrentItem(tree(page)->topLevelItem(0));
    if (lb->count() > 0)
        lb->setCurrentRow(std::min(std::max(old, 0), lb->count() - 1));
}

// Only a data-set node moves back to the list. Only field nodes already loaded by an expansion are
// collected for RemoveFromTree; fields never expanded are not listed.
void TfrDictForm::MoveLeft(int page)
{
    StoreAlias(page);
    QTreeWidgetItem *item = tree(page)->currentItem();
    if (kindOf(item) != Dataset)
        return;
    const QString name = item->data(0, Qt::UserRole + 1).toString();
    QStringList shownFields;
    for (int i = 0; i < item->childCount(); ++i)
        if (kindOf(item->child(i)) == Field)
            shownFields << item->child(i)->data(0, Qt::UserRole + 1).toString();
    model_->RemoveFromTree(aliases(page), name, shownFields);
    list(page)->addItem(name);
    filling_ = true;
    delete item;
    filling_ = false;
    tree(page)->setCurrentItem(tree(page)->topLevelItem(0));
}

// Selects every name and moves them through MoveRight.
void TfrDictForm::MoveAllRight(int page)
{
    list(page)->selectAll();
    MoveRight(page);
}

// The names the model returns are appended to the end of the list without re-sorting, and every
// data-set node under the root is deleted.
void TfrDictForm::MoveAllLeft(int page)
{
    StoreAlias(page);
    list(page)->addItems(model_->RemoveAll(aliases(page)));
    filling_ = true;
    qDeleteAll(tree(page)->topLevelItem(0)->takeChildren());
    filling_ = false;
    tree(page)->setCurrentItem(tree(page)->topLevelItem(0));
}

// Tree keys act only when no persistent editor is open on the current node and focus is in the
// tree. Insert adds a variable, or a category with Ctrl, with no current node or with only the
// placeholder. Delete removes the node, Enter starts renaming and Escape cancels the dialog.
bool TfrDictForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == VarTree && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (VarTree->isPersistentEditorOpen(VarTree->currentItem()) ||
            (QApplication::focusWidget() && QApplication::focusWidget() != VarTree))
            return QDialog::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Insert:
            if ((key->modifiers() & Qt::ControlModifier) || !VarTree->currentItem() || placeholder())
                NewCategory();
            else
                NewVariable();
            return true;
        case Qt::Key_Delete:
            DeleteNode();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EditBtn->click();
            return true;
        case Qt::Key_Escape:
            done(platform::mrCancel);
            return true;
        default:
            break;
        }
    }
    // The alias pages: Enter moves between the tree and the alias field,
    // Space in the field tree toggles the exclusion.
    for (int page = 0; page < 2; ++page) {
        if (event->type() != QEvent::KeyPress)
            break;
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == tree(page) && enter) {
            aliasEdit(page)->setFocus();
            return true;
        }
        if (watched == aliasEdit(page) && enter) {
            StoreAlias(page);
            tree(page)->setFocus();
            return true;
        }
        if (page == 0 && watched == FieldAliasesTree && key == Qt::Key_Space && CB1->isEnabled()) {
            CB1->setChecked(!CB1->isChecked());
            ToggleExcluded(CB1->isChecked());
            return true;
        }
    }
    // Leaving the expression field stores its text, so a typed expression is kept even if the
    // selection never changes.
    if (watched == ExprEdit && event->type() == QEvent::FocusOut)
        StoreExpression();
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

TfrVaredForm::TfrVaredForm(DictionaryEditorModel &model, QWidget *parent) : QDialog(parent), model_(model)
{
    // Shows the model's variables as editable text; nothing reaches the model until Execute
    // returns OK.
    setObjectName(QStringLiteral("frVaredForm"));
    setWindowTitle(GetResourceText(53360));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(GetResourceText(53361), this);
    layout->addWidget(label);
    Memo1 = new QPlainTextEdit(this);
    label->setBuddy(Memo1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlainText(model.VariablesText());
    layout->addWidget(Memo1);
    addOkCancel(*this, *layout);
    resize(320, 340);
}

// Only an OK result replaces the model's variables with the edited text.
int TfrVaredForm::Execute()
{
    const int result = platform::answers().runModal(*this);
    if (result == platform::mrOk)
        model_.SetVariablesText(Memo1->toPlainText());
    return result;
}

} // namespace reportdesigner
