#pragma once
// The print, search and page-settings windows of the report library. Each is
// made for one use and shown through the answer service by its Execute,
// which fills it, runs it and hands back what was chosen; the values and
// rules behind them live in xmlreports/ReportDialogs.h. F1 opens the
// library's help for the window.
//
// The preview reaches the search and page-settings windows through the
// report library's PreviewDialogs (InstallReportDialogs); the prepared
// pages' printing reaches the print window through the library's report
// windows (AskPrint). Each window works in a library: its texts, help,
// printers and the text searched last.

#include "xmlreports/ReportDialogs.h"
#include "xmlreports/ReportPreview.h"
#include "xmlreports/ui/Preview.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace xmlreports::ui {

// Up and down arrows that step the number of an edit (at least the minimum,
// no wrap).
class TfrxUpDown : public QWidget {
public:
    TfrxUpDown(QLineEdit *associate, QWidget *parent);
    int Min = 1;
    void Step(int by);
    QToolButton *UpB;
    QToolButton *DownB;

private:
    QLineEdit *associate_;
};

// The start the three windows share: a fixed-size dialog named for its help
// topic, with its title from the library's texts; F1 opens that topic.
class TfrxReportDialog : public QDialog {
protected:
    TfrxReportDialog(XmlReportLibrary &library, const char *name, int titleId, QSize size);
    void keyPressEvent(QKeyEvent *event) override;
    // The library's text of the number or the key.
    QString id(int number) const;
    QString key(const char *name) const;

    XmlReportLibrary &library_;
};

class TfrxPrintDialog : public TfrxReportDialog {
public:
    explicit TfrxPrintDialog(XmlReportLibrary &library);
    ~TfrxPrintDialog() override;

    // Filled from the choice, shown, read back on OK; false on anything
    // else (the printer of the opening is current again) and when the
    // print-to-file dialog was cancelled.
    bool Execute(PrintChoice &choice);

    // The steps of the window, in the order it takes them.
    void FormShow();
    // The result after the choices are taken (OK may become Cancel).
    int FormHide(int result);
    void PrintersCBClick();
    void PropButtonClick();
    void CollateLClick();
    void Fill(const PrintChoice &choice);
    // platform::ConvertError for copies or pages that are no numbers.
    PrintChoice Read() const;

    void done(int result) override;

    QLabel *PrintL;
    QComboBox *PrintPagesCB;
    QPushButton *OkB;
    QPushButton *CancelB;
    QGroupBox *Label12;
    QLabel *TypeL;
    QLabel *WhereL;
    QLabel *TypeL1;
    QLabel *WhereL1;
    QComboBox *PrintersCB;
    QPushButton *PropButton;
    QCheckBox *FileCB;
    QCheckBox *ReverseCB;
    QGroupBox *Label1;
    QLabel *DescrL;
    QRadioButton *AllRB;
    QRadioButton *CurPageRB;
    QRadioButton *PageNumbersRB;
    QLineEdit *PageNumbersE;
    QGroupBox *Label2;
    QLabel *CopiesL;
    QLabel *CollateL;
    QWidget *CopiesPB;
    QLineEdit *CopiesE;
    QCheckBox *CollateCB;
    TfrxUpDown *UpDown1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<TfrxPrintTarget> target_;
};

class TfrxSearchDialog : public TfrxReportDialog {
public:
    explicit TfrxSearchDialog(XmlReportLibrary &library);

    // Shown with the text searched last; on OK that text is the one typed.
    bool Execute(TfrxSearchOptions &options);
    void FormShow();
    void FormHide(int result);

    QWidget *Panel2;
    QLabel *TextL;
    QLineEdit *TextE;
    // Never shown: this system searches and replaces nothing.
    QWidget *ReplacePanel;
    QLabel *ReplaceL;
    QLineEdit *ReplaceE;
    QWidget *Panel3;
    QPushButton *OkB;
    QPushButton *CancelB;
    QGroupBox *SearchL;
    QCheckBox *TopCB;
    QCheckBox *CaseCB;
};

class TfrxPageSettingsForm : public TfrxReportDialog {
public:
    explicit TfrxPageSettingsForm(XmlReportLibrary &library);
    ~TfrxPageSettingsForm() override;

    // Set before showing.
    TfrxReportPage *Page = nullptr;
    TfrxReport *Report = nullptr;
    // Shown over the page; on OK the page takes the values. False on
    // anything else (the page unchanged).
    bool Execute();
    bool ApplyToAll() const;

    void FormShow();
    void FormHide(int result);
    void PortraitRBClick();
    void SizeCBClick();
    void WidthEChange();

    void done(int result) override;

    QPushButton *OKB;
    QPushButton *CancelB;
    QGroupBox *SizeL;
    QLabel *WidthL;
    QLabel *HeightL;
    QLabel *UnitL1;
    QLabel *UnitL2;
    QLineEdit *WidthE;
    QLineEdit *HeightE;
    QComboBox *SizeCB;
    QGroupBox *OrientationL;
    QLabel *PortraitImg;
    QLabel *LandscapeImg;
    QRadioButton *PortraitRB;
    QRadioButton *LandscapeRB;
    QGroupBox *MarginsL;
    QLabel *LeftL;
    QLabel *TopL;
    QLabel *RightL;
    QLabel *BottomL;
    QLabel *UnitL3;
    QLabel *UnitL4;
    QLabel *UnitL5;
    QLabel *UnitL6;
    QLineEdit *MarginLeftE;
    QLineEdit *MarginTopE;
    QLineEdit *MarginRightE;
    QLineEdit *MarginBottomE;
    QGroupBox *OtherL;
    QRadioButton *ApplyToCurRB;
    QRadioButton *ApplyToAllRB;

private:
    void toControls();
    void fromControls();
    std::unique_ptr<TfrxPageSettings> settings_;
};

// The print window over the choice (the report's windows call it).
bool AskPrint(TfrxReport &report, PrintChoice &choice);

// The search and page-settings windows for the preview.
class ReportDialogs : public PreviewDialogs {
public:
    explicit ReportDialogs(XmlReportLibrary &library) : library_(library) {}
    bool AskSearch(QString &text, bool &fromTop, bool &caseSensitive) override;
    bool AskPageSettings(TfrxReportPage &page, TfrxReport &report, bool &applyToAll) override;

private:
    XmlReportLibrary &library_;
};
// Makes them the library's preview windows (the library keeps them).
void InstallReportDialogs(XmlReportLibrary &library);

// Moves the window to the middle of the primary screen's free area.
void centre(QWidget &w);

} // namespace xmlreports::ui
