#pragma once
// The data dictionary editor: variables by category with their values, the
// aliases of data sets and fields (and the fields hidden from the lists),
// and the data sources offered to bands; and the variables list as plain
// text. The window edits the private copies of DictionaryEditorModel; the
// dictionary changes only on OK.

#include "reportdesigner/core/DictionaryEditorModel.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace reports {
class ReportLibrary;
class TfrComboEdit;
} // namespace reports

namespace reportdesigner {

class TfrDictForm : public QDialog {
public:
    // Edits the dictionary of the library's current report.
    TfrDictForm(reports::ReportLibrary &library, reports::DataDictionary &dictionary, QWidget *parent = nullptr);
    ~TfrDictForm() override;
    // Runs the window; on OK the dictionary takes the edited lists.
    int Execute();
    DictionaryEditorModel &Model() { return *model_; }

    // ---- Variables page.
    void FillVarTree();
    void NewCategory();
    void NewVariable();
    void DeleteNode();
    // The node's text was edited in place.
    void RenameNode(QTreeWidgetItem *item);
    void ShowValue();
    void ValueChosen();
    void ExprToggled(bool on);
    void StoreExpression();
    void EditList();
    // ---- Alias pages: 0 fields, 1 band data sources.
    void FillAliasPage(int page);
    void MoveRight(int page);
    void MoveLeft(int page);
    void MoveAllRight(int page);
    void MoveAllLeft(int page);
    void ExpandDataset(QTreeWidgetItem *item);
    void ShowAlias(int page);
    void StoreAlias(int page);
    void ToggleExcluded(bool excluded);

    QTabWidget *Pages = nullptr;
    QTreeWidget *VarTree = nullptr;
    QComboBox *ValCombo = nullptr;
    QListWidget *ValList = nullptr;
    QCheckBox *ExprCB = nullptr;
    reports::TfrComboEdit *ExprEdit = nullptr;
    QPushButton *NewCategoryBtn = nullptr, *NewVarBtn = nullptr, *EditBtn = nullptr, *DelBtn = nullptr,
                *EditListBtn = nullptr;
    QTreeWidget *FieldAliasesTree = nullptr, *BandDSTree = nullptr;
    QListWidget *AllTablesLB = nullptr, *AllBandsLB = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
    QCheckBox *CB1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidgetItem *placeholder() const;
    void fillValueList();
    QTreeWidget *tree(int page) const { return page == 0 ? FieldAliasesTree : BandDSTree; }
    QListWidget *list(int page) const { return page == 0 ? AllTablesLB : AllBandsLB; }
    QLineEdit *aliasEdit(int page) const { return page == 0 ? Edit1 : Edit2; }
    reports::Variables &aliases(int page) { return page == 0 ? model_->FieldAliases : model_->BandDatasources; }
    QTreeWidgetItem *addAliasNode(int page, const QString &name);

    reports::ReportLibrary &library_;
    reports::DataDictionary &dictionary_;
    std::unique_ptr<DictionaryEditorModel> model_;
    QStringList available_[2];
    QString editedVariable_;
    QString renaming_;
    bool filling_ = false;
};

// The variables list as text: categories on their own lines, variables
// after one blank.
class TfrVaredForm : public QDialog {
public:
    TfrVaredForm(DictionaryEditorModel &model, QWidget *parent = nullptr);
    int Execute();
    QPlainTextEdit *Memo1 = nullptr;

private:
    DictionaryEditorModel &model_;
};

} // namespace reportdesigner
