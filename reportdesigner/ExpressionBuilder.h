#pragma once
// The expression builder and its pickers: the builder's edit box with the
// operator buttons and the field, variable and function pickers; the
// argument dialog of a chosen function. Each is made when needed, run
// through the answer service by its Execute and read by its caller; all read
// the library's current report and its data dictionary.

#include <QDialog>
#include <QString>

#include <array>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace reports {
class Component;
class DataDictionary;
class ReportLibrary;
class TfrComboEdit;
} // namespace reports

namespace reportdesigner {

// "ОК" and "Отмена" in a row under a dialog's content; they end the dialog
// with its modal result. The dictionary editor and the object dialogs use it
// too.
void addOkCancel(QDialog &dialog, QBoxLayout &layout);

// The dictionary of the library's current report; none without one.
reports::DataDictionary *CurrentDictionary(reports::ReportLibrary &library);

// Opens the builder on the text; true and the new text on OK. What the text
// editor, the dictionary editor and the object dialogs call.
bool EditExpression(reports::ReportLibrary &library, QWidget *parent, QString &text);

class TfrExprForm : public QDialog {
public:
    explicit TfrExprForm(reports::ReportLibrary &library, QWidget *parent = nullptr);
    int Execute();
    QString Text() const;
    void SetText(const QString &text);
    // Puts the text in place of the edit box's selection.
    void InsertText(const QString &text);
    void InsertField();
    void InsertVariable();
    void InsertFunction();

    QPlainTextEdit *ExprMemo = nullptr;
    QPushButton *InsDBBtn = nullptr, *InsVarBtn = nullptr, *InsFuncBtn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    reports::ReportLibrary &library_;
};

// The field picker: "Dataset."Field"", empty when no field is chosen.
class TfrFieldsForm : public QDialog {
public:
    explicit TfrFieldsForm(reports::ReportLibrary &library, QWidget *parent = nullptr);
    int Execute();
    QString Result;
    QListWidget *DatasetsLB = nullptr, *FieldsLB = nullptr;
    void ShowFields();

private:
    reports::DataDictionary *dictionary_;
};

// The variable picker: dictionary categories and the system variables.
class TfrVarForm : public QDialog {
public:
    explicit TfrVarForm(reports::ReportLibrary &library, QWidget *parent = nullptr);
    int Execute();
    QString Result;
    QListWidget *CategoryLB = nullptr, *VarLB = nullptr;
    void ShowVariables();
    bool SystemSelected() const;

private:
    reports::DataDictionary *dictionary_;
};

// The function picker: the installed functions by category.
class TfrFuncForm : public QDialog {
public:
    explicit TfrFuncForm(reports::ReportLibrary &library, QWidget *parent = nullptr);
    int Execute();
    QString Result;
    QTreeWidget *Tree1 = nullptr;
    QListWidget *FuncLB = nullptr;
    QLabel *FuncLabel = nullptr, *DescrLabel = nullptr;
    void ShowCategory();
    void ShowFunction();

private:
    reports::ReportLibrary &library_;
};

// The arguments of a function: up to three, enabled by the signature.
class TfrFuncArgForm : public QDialog {
public:
    TfrFuncArgForm(reports::ReportLibrary &library, const QString &name, const QString &signature,
                   const QString &description, QWidget *parent = nullptr);
    int Execute();
    QString Result;
    std::array<reports::TfrComboEdit *, 3> Args{};
    std::array<QLabel *, 3> Labels{};

private:
    QString name_;
};

// The fields of one data set for the designer to place as objects.
class TfrInsertFieldsForm : public QDialog {
public:
    explicit TfrInsertFieldsForm(reports::ReportLibrary &library, QWidget *parent = nullptr);
    int Execute();
    // The chosen data set: its component is found by its real name (none
    // when it cannot be found) and its fields are listed.
    void DatasetChosen();
    QStringList SelectedFields() const;
    QComboBox *DatasetCB = nullptr;
    QListWidget *FieldsL = nullptr;
    QRadioButton *HorzRB = nullptr, *VertRB = nullptr;
    QCheckBox *HeaderCB = nullptr, *BandCB = nullptr;
    reports::Component *DataSet = nullptr;

private:
    reports::ReportLibrary &library_;
    reports::DataDictionary *dictionary_;
};

} // namespace reportdesigner
