#pragma once
// The text and script editor windows of a report object: the memo pane M1
// (the object's text; hidden for bands and dialog controls) over the script
// pane M2, a splitter between them and the button bar. TfrEditorForm's
// script pane is the syntax-highlighting memo, TfrEditorForm1's a plain edit
// box; the designer keeps one of them by its "SyntaxHighlight" setting.
//
// OK and Ctrl+Enter check the script with the report library's interpreter
// first: an error keeps the window open with the caret at the line and
// column it names. The expression and field buttons ask the designer (which
// opens its builder and picker there); the tag button opens the library's
// tag editor hook.

#include "reportdesigner/core/TextEditorRules.h"
#include "reports/model/Extensions.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace reports {
class ReportLibrary;
class ReportDesigner;
class TfrSpeedButton;
class View;
} // namespace reports

namespace reportdesigner {

class TfrSyntaxMemo;

class TfrEditorWindow : public QDialog, public reports::ObjEditorForm {
public:
    // The settings of "Form\" + the designer window's class.
    TfrEditorWindow(reports::ReportLibrary &library, reports::ReportDesigner *designer, ScriptPane pane,
                    QWidget *parent = nullptr);

    // Shows the window modally on the object: 1 (OK) or 2 (cancel).
    int ShowEditor(reports::View *view) override;

    // OK and Ctrl+Enter: the script is checked; the window closes with OK
    // only when it has no error.
    void OkBtnClick();
    // The script button: shows or hides the script pane (never for bands
    // and dialog controls).
    void ScriptBtnClick();
    void InsExprBtnClick();
    void InsDBBtnClick();

    ScriptPane Pane() const { return pane_; }
    bool MemoPaneShown() const { return memoPane_; }
    bool ScriptShown() const;
    int SplitterPos() const { return splitterPos_; }

    QWidget *Panel1 = nullptr, *MemoPanel = nullptr, *Splitter = nullptr, *ScriptPanel = nullptr;
    QPlainTextEdit *M1 = nullptr;
    reports::TfrSpeedButton *InsExprBtn = nullptr, *InsDBBtn = nullptr, *CutBtn = nullptr, *CopyBtn = nullptr,
                            *PasteBtn = nullptr, *WordWrapBtn = nullptr, *ScriptBtn = nullptr,
                            *CancelBtn = nullptr, *OkBtn = nullptr;

    // The script pane's text, its read-only switch and its caret (column,
    // line, both from 1).
    virtual QStringList ScriptLines() = 0;
    virtual bool ScriptReadOnly() const = 0;
    virtual QPoint ScriptCaret() const = 0;
    virtual QWidget *ScriptPaneWidget() const = 0;

protected:
    virtual void setScriptLines(const QStringList &lines) = 0;
    virtual void setScriptReadOnly(bool on) = 0;
    virtual void setScriptFont(const QFont &font) = 0;
    // The error shown and the caret put on the place it names.
    virtual void showScriptError(const QString &first, const QString &whole, const ScriptErrorPlace &place) = 0;
    virtual void insertIntoScript(const QString &text) = 0;
    virtual void scriptClipboard(int operation) = 0; // 0 cut, 1 copy, 2 paste
    virtual void scriptShown() {}

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void watchPane(QWidget *pane);
    reports::TfrSpeedButton *addButton(const QString &name, int hint, const QString &glyph, int width = 22);
    void layOutPanes();

    reports::ReportLibrary &library_;
    reports::ReportDesigner *designer_;
    reports::View *view_ = nullptr;

private:
    void insertText(const QString &text);
    void clipboard(int operation);

    ScriptPane pane_;
    bool memoPane_ = true;
    bool showScript_ = true;
    int splitterPos_ = 100;
    int scriptHeight_ = 100;
    bool splitterDown_ = false;
    bool placed_ = false;
    int lastY_ = 0;
    QWidget *lastFocus_ = nullptr;
};

// The window with the syntax-highlighting memo as its script pane.
class TfrEditorForm : public TfrEditorWindow {
public:
    TfrEditorForm(reports::ReportLibrary &library, reports::ReportDesigner *designer, QWidget *parent = nullptr);
    TfrSyntaxMemo *M2 = nullptr;
    reports::TfrSpeedButton *EditTag = nullptr;

    QStringList ScriptLines() override;
    bool ScriptReadOnly() const override;
    QPoint ScriptCaret() const override;
    QWidget *ScriptPaneWidget() const override;

protected:
    void setScriptLines(const QStringList &lines) override;
    void setScriptReadOnly(bool on) override;
    void setScriptFont(const QFont &font) override;
    void showScriptError(const QString &first, const QString &whole, const ScriptErrorPlace &place) override;
    void insertIntoScript(const QString &text) override;
    void scriptClipboard(int operation) override;
};

// The window with a plain edit box as its script pane and an error panel.
class TfrEditorForm1 : public TfrEditorWindow {
public:
    TfrEditorForm1(reports::ReportLibrary &library, reports::ReportDesigner *designer, QWidget *parent = nullptr);
    QPlainTextEdit *M2 = nullptr;
    QLabel *ErrorPanel = nullptr;

    QStringList ScriptLines() override;
    bool ScriptReadOnly() const override;
    QPoint ScriptCaret() const override;
    QWidget *ScriptPaneWidget() const override;

protected:
    void setScriptLines(const QStringList &lines) override;
    void setScriptReadOnly(bool on) override;
    void setScriptFont(const QFont &font) override;
    void showScriptError(const QString &first, const QString &whole, const ScriptErrorPlace &place) override;
    void insertIntoScript(const QString &text) override;
    void scriptClipboard(int operation) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace reportdesigner
