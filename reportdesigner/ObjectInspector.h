#pragma once
// The object inspector: the designer's tool window listing the properties
// of the selected objects (or of the shown page) as a painted two-column
// grid with a draggable divider, an edit box over the selected value, an
// editor button, a drop-down list of choices, and a list of the page's
// objects above it. It knows nothing of report objects: the designer fills
// its rows (reportdesigner/core/Inspector.h holds them) and is called back
// with every committed value. A roll button stands for the caption double
// click that rolls the window up to its title.

#include "reportdesigner/core/Inspector.h"

#include <QComboBox>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QScrollArea;
class QToolButton;

namespace reportdesigner {

class TfrInspForm;

// The object list: sorted names; closed, it shows the chosen name followed
// by ": " and the class name of the current object.
class TfrInspObjectCombo : public QComboBox {
public:
    explicit TfrInspObjectCombo(TfrInspForm &form);
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TfrInspForm &form_;
};

// The drop-down list of the value column: a borderless window holding one
// list, which fills it.
class TfrPopupListBox : public QWidget {
public:
    explicit TfrPopupListBox(QWidget *owner);
    QListWidget *LB1 = nullptr;
    // Places the window (screen coordinates) and its list in it.
    void Place(const QRect &bounds);
};

class TfrInspForm : public QWidget {
public:
    explicit TfrInspForm(QWidget *owner = nullptr);
    ~TfrInspForm() override;

    // ---- For the designer.
    void ClearRows();
    void AddRow(const QString &name, const Variant &value, const PropertyEditor &editor, const QStringList &items,
                const std::optional<std::vector<Variant>> &values, quint16 type);
    // Lays the grid out for the rows and selects the last selected property
    // again (row 0 when it is gone).
    void RefreshRows();
    Variant GetPropertyValue(int index) const { return Rows.GetPropertyValue(index); }
    // Shows the window, unrolled.
    void ShowUnrolled();
    TProp *CurrentProperty() { return Rows.CurrentProperty(); }
    int RowCount() const { return Rows.RowCount(); }
    QString RowText(int index) const { return Rows.RowText(index); }
    int SplitPos() const { return Rows.SplitPos(); }
    void SetSplitPos(int x);
    // Shows localized property names (the library's locale setting).
    void SetLocalizedNames(bool on);

    TfrObject *CurrentObject = nullptr;
    QString ChosenObjectName;
    // The class name of the current object at the last refresh.
    const QString &CurrentClassName() const { return currentClass_; }
    // The grid shows no rows and takes no input (while a preview runs, when
    // the objects are made anew); the current object is dropped.
    void SetRowsHidden(bool hidden);
    bool RowsHidden() const { return rowsHidden_; }

    std::function<void(int index)> OnValueChange;
    std::function<void(TfrInspForm &)> OnHeightChanged;
    std::function<void(QStringList &names)> OnGetObjects;
    std::function<void(const QString &name)> OnSelectObject;

    // ---- The window's own actions (also what tests drive).
    void SelectRow(int index);
    // Commits a text into the selected row.
    void CommitValue(const QString &text);
    // The double click on the value: editor, colour dialog, toggle or cycle.
    void Edit1DblClick();
    void EditBtnClick();
    // Opens or closes the drop-down list.
    void ComboBtnClick();
    // The drop-down list's choice.
    void LB1Click(int item);
    // The object list refilled (when it drops down).
    void CB1DropDown();
    // The caption's double click: rolls the window up or down.
    void RollClick();
    bool RolledUp() const;

    InspectorRows Rows;
    TfrInspObjectCombo *CB1 = nullptr;
    QScrollArea *Box = nullptr;
    QWidget *PaintBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QWidget *EditPanel = nullptr, *ComboPanel = nullptr;
    QToolButton *EditBtn = nullptr, *ComboBtn = nullptr, *RollBtn = nullptr;
    TfrPopupListBox *PopupWindow = nullptr;
    // PopupWindow's list.
    QListWidget *LB1 = nullptr;
    int RowHeight() const { return rowHeight_; }
    // The shown name of a property.
    QString ShownName(const QString &name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void LayOutSelected();
    void PaintGrid(QPainter &p);
    void Unroll();
    void FormResize();
    void commitEdit();
    void showError(const std::exception &e);

    int rowHeight_ = 16;
    int paintWidth_ = 0;
    int defaultHeight_ = 0;
    bool rowsHidden_ = false;
    bool suspended_ = false;
    bool dragging_ = false;
    bool rolledUp_ = false;
    qint64 lastGridPress_ = 0;
    bool localized_ = false;
    QString currentClass_;
    std::vector<std::pair<QString, QString>> localizedNames_;
};

} // namespace reportdesigner
