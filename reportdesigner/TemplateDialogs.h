#pragma once
// The report template dialogs: the chooser of a template for a new report
// (the ".frt" files of the template folder, each with its description and
// picture) and the description and picture asked when a report is saved as
// a template.

#include "reports/model/ReportViews.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace reports {
class TfrReport;
}

namespace reportdesigner {

class TfrTemplForm : public QDialog {
public:
    // The report reads the templates' descriptions (without their pages).
    TfrTemplForm(reports::TfrReport &report, const QString &folder, QWidget *parent = nullptr);
    // The chosen template's file (folder + caption + ".frt"); empty when none.
    QString TemplName() const;
    void LB1Click();

    QListWidget *LB1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *Button1 = nullptr;

private:
    reports::TfrReport &report_;
    QStringList files_;
};

class TfrTemplNewForm : public QDialog {
public:
    explicit TfrTemplNewForm(QWidget *parent = nullptr);
    // Browse: a BMP picture through the open dialog.
    void Button1Click();

    QPlainTextEdit *Memo1 = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *Button1 = nullptr;
    reports::ReportPicture Picture;
};

} // namespace reportdesigner
