#pragma once
// The page options dialog: paper, orientation, custom size, bin, margins,
// columns, each carried in millimetres as the user types them. The dialog
// only keeps its controls consistent; the designer fills it from the page
// and applies it (reportdesigner/core/PageOps.h).

#include "reportdesigner/core/PageOps.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace reportdesigner {

class TfrPgoptForm : public QDialog {
public:
    TfrPgoptForm(const reports::Printer &printer, QWidget *parent = nullptr);

    void SetFields(const PageOptionsFields &fields);
    PageOptionsFields Fields() const;
    // The custom-size boxes follow the chosen paper: on only for paper 256.
    void ComB1Click();
    // One column more; one fewer, not below 0.
    void SB1Click();
    void SB2Click();

    QRadioButton *RB1 = nullptr, *RB2 = nullptr;
    QComboBox *ComB1 = nullptr, *BinList = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QLineEdit *E1 = nullptr, *E2 = nullptr, *E3 = nullptr, *E4 = nullptr, *E5 = nullptr, *E6 = nullptr,
              *E7 = nullptr, *Edit1 = nullptr;
    QCheckBox *CB1 = nullptr, *CB2 = nullptr, *CB5 = nullptr;
    QToolButton *SB1 = nullptr, *SB2 = nullptr;

private:
    const reports::Printer &printer_;
};

} // namespace reportdesigner
