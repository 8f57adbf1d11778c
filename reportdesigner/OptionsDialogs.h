#pragma once
// The designer's option dialogs. The page options: paper, orientation,
// custom size, bin, margins, columns, each carried in millimetres as the
// user types them. The report options: printer, two passes, password and
// the document's properties. The designer options: grid, units, drawing,
// page position and the text editors' fonts. Each only keeps its controls
// consistent; the designer fills and applies them (reportdesigner/core/
// PageOps.h, DocumentOptions.h), except the editor fonts, which the
// designer options dialog itself keeps in the settings store on OK.

#include "reportdesigner/DesignerSettings.h"
#include "reportdesigner/core/DocumentOptions.h"
#include "reportdesigner/core/PageOps.h"

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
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

class TfrDocOptForm : public QDialog {
public:
    // The printers listed: the library printer's.
    TfrDocOptForm(const QStringList &printers, QWidget *parent = nullptr);
    void SetFields(const ReportOptionsFields &fields);
    ReportOptionsFields Fields() const;

    QListWidget *LB1 = nullptr;
    QCheckBox *CB1 = nullptr, *CB2 = nullptr, *CB3 = nullptr;
    QLineEdit *E1 = nullptr, *E2 = nullptr, *E3 = nullptr, *E4 = nullptr, *E5 = nullptr, *E6 = nullptr;
    QPlainTextEdit *M1 = nullptr;
    QLabel *LM1 = nullptr, *LM2 = nullptr;
};

// The editor fonts the designer options keep ("Form\TfrDesignerForm").
struct EditorFonts {
    QString TextFontName = QStringLiteral("Arial");
    QString TextFontSize = QStringLiteral("10");
    QString ScriptFontName = QStringLiteral("Courier New");
    QString ScriptFontSize = QStringLiteral("10");
    bool UseDefaultFont = true;
};
EditorFonts ReadEditorFonts(const reports::ReportLibrary &library);
void WriteEditorFonts(const reports::ReportLibrary &library, const EditorFonts &fonts);

class TfrDesOptionsForm : public QDialog {
public:
    // Reads the editor fonts at once.
    TfrDesOptionsForm(const reports::ReportLibrary &library, QWidget *parent = nullptr);
    void SetSettings(const DesignerSettings &settings);
    // The settings with the dialog's choices.
    DesignerSettings Settings(DesignerSettings base) const;
    // The fixed-font controls follow ERB2; the samples follow the boxes.
    void UpdateControls();
    // OK writes the editor fonts; Cancel writes nothing.
    void done(int result) override;

    QCheckBox *CB1 = nullptr, *CB2 = nullptr, *CB3 = nullptr, *CB4 = nullptr, *CB5 = nullptr, *CB6 = nullptr,
              *CB7 = nullptr, *CB8 = nullptr, *CB9 = nullptr;
    QRadioButton *RB1 = nullptr, *RB2 = nullptr, *RB3 = nullptr, *RB6 = nullptr, *RB7 = nullptr, *RB8 = nullptr,
                 *RB9 = nullptr, *RB10 = nullptr, *RB11 = nullptr, *ERB1 = nullptr, *ERB2 = nullptr;
    QComboBox *TextFontNameCB = nullptr, *TextFontSizeCB = nullptr, *ScriptFontNameCB = nullptr,
              *ScriptFontSizeCB = nullptr;
    QLabel *TextFontNameLabel = nullptr, *TextFontSizeLabel = nullptr;
    QLabel *SampleTextPanel = nullptr, *SampleScriptPanel = nullptr;

private:
    const reports::ReportLibrary &library_;
};

} // namespace reportdesigner
