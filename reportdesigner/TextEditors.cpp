/*
 * Implements the modal editor for a report view's text and script. TfrEditorWindow builds the
 * button bar, the memo pane M1 and a hand-drawn splitter, and positions every pane itself in
 * layOutPanes. Its ShowEditor loads the view's Memo and Script, fonts and restrictions from the
 * settings, runs the window modally, and on OK writes the text back and saves the splitter
 * position. The script pane comes from the subclasses through virtual hooks: TfrEditorForm uses
 * TfrSyntaxMemo, while TfrEditorForm1 uses a QPlainTextEdit with an error label. eventFilter
 * handles splitter dragging and the shortcut keys. lastFocus_ routes inserts and clipboard actions
 * to whichever pane had focus last.
 */
#include "reportdesigner/TextEditors.h"

#include "platform/Registry.h"
#include "platform/UserAnswers.h"
#include "platform/ui/FormClass.h"
#include "reportdesigner/DesignerSettings.h"
#include "reportdesigner/SyntaxMemoWidget.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"
#include "reports/ui/DockWidgets.h"
#include "reports/ui/SpeedButton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace reportdesigner {

using reports::GetResourceText;
using reports::TfrSpeedButton;

namespace {

// The height of the button bar. Every pane in layOutPanes starts below it.
constexpr int kBarHeight = 28;

// Reads the current user's string under the library's registry root, joined with a backslash to
// the designer section. A missing value, an empty value or a RegistryError all give the fallback;
// for example, an unset TextFontName gives "Arial".
QString readDesignerText(const reports::ReportLibrary &library, const QString &name, const QString &fallback)
{
    try {
        const auto text = platform::Registry::instance().readString(
            platform::RegRoot::CurrentUser, reports::docking::RegistryRoot(library) + u'\\' + DesignerSection(), name);
        return text && !text->isEmpty() ? *text : fallback;
    } catch (const platform::RegistryError &) {
        return fallback;
    }
}

// A button picture: a short sign drawn on the transparent white.
QPixmap signGlyph(const QString &sign)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont f = p.font();
    // Two-letter signs such as "fx" and "DB" get a 9-pixel font so they fit in 16 pixels; single
    // letters get 13.
    f.setPixelSize(sign.size() > 1 ? 9 : 13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 0, 128));
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, sign);
    p.end();
    return QPixmap::fromImage(image);
}

// Every view except a control or a band gets the memo pane. Those two kinds only have the script
// pane.
bool isMemoPaneObject(reports::View *view)
{
    return !dynamic_cast<reports::Control *>(view) && !dynamic_cast<reports::BandView *>(view);
}

} // namespace

// ---------------------------------------------------------------------------

TfrEditorWindow::TfrEditorWindow(reports::ReportLibrary &library, reports::ReportDesigner *designer,
                                 ScriptPane pane, QWidget *parent)
    : QDialog(parent), library_(library), designer_(designer), pane_(pane)
{
    setObjectName(pane == ScriptPane::Highlighting ? QStringLiteral("frEditorForm")
                                                   : QStringLiteral("frEditorForm1"));
    platform::setFormClass(this, pane == ScriptPane::Highlighting ? "TfrEditorForm" : "TfrEditorForm1");
    setWindowTitle(GetResourceText(53060));
    resize(600, 440);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    InsExprBtn = addButton(QStringLiteral("InsExprBtn"), 53061, QStringLiteral("fx"));
    InsDBBtn = addButton(QStringLiteral("InsDBBtn"), 53062, QStringLiteral("DB"));
    CutBtn = addButton(QStringLiteral("CutBtn"), 53091, QStringLiteral("X"));
    CopyBtn = addButton(QStringLiteral("CopyBtn"), 53092, QStringLiteral("C"));
    PasteBtn = addButton(QStringLiteral("PasteBtn"), 53093, QStringLiteral("V"));
    WordWrapBtn = addButton(QStringLiteral("WordWrapBtn"), 53063, QStringLiteral("W"));
    // WordWrapBtn and ScriptBtn each get their own group index with AllowAllUp, and their Down()
    // state is read as an on/off switch.
    WordWrapBtn->SetGroupIndex(1);
    WordWrapBtn->SetAllowAllUp(true);
    ScriptBtn = addButton(QStringLiteral("ScriptBtn"), 53064, QStringLiteral("S"));
    ScriptBtn->SetGroupIndex(2);
    ScriptBtn->SetAllowAllUp(true);
    // The script pane starts out shown.
    ScriptBtn->SetDown(true);
    // Cancel and OK are 75 pixels wide and have no glyph, so their captions are set separately.
    CancelBtn = addButton(QStringLiteral("CancelBtn"), 55001, QString(), 75);
    CancelBtn->SetCaption(GetResourceText(55001));
    OkBtn = addButton(QStringLiteral("OkBtn"), 55000, QString(), 75);
    OkBtn->SetCaption(GetResourceText(55000));

    MemoPanel = new QWidget(this);
    MemoPanel->setObjectName(QStringLiteral("MemoPanel"));
    M1 = new QPlainTextEdit(MemoPanel);
    M1->setObjectName(QStringLiteral("M1"));
    M1->setLineWrapMode(QPlainTextEdit::NoWrap);
    M1->setTabChangesFocus(false);
    Splitter = new QWidget(this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setCursor(Qt::SplitVCursor);
    // Filtering the splitter lets eventFilter turn mouse presses and moves on it into resizing the
    // script pane.
    Splitter->installEventFilter(this);
    ScriptPanel = new QWidget(this);
    ScriptPanel->setObjectName(QStringLiteral("ScriptPanel"));
    // M1 is watched for focus and key events. Subclasses watch their script pane the same way.
    watchPane(M1);

    InsExprBtn->OnClick = [this] { InsExprBtnClick(); };
    InsDBBtn->OnClick = [this] { InsDBBtnClick(); };
    CutBtn->OnClick = [this] { clipboard(0); };
    CopyBtn->OnClick = [this] { clipboard(1); };
    PasteBtn->OnClick = [this] { clipboard(2); };
    WordWrapBtn->OnClick = [this] {
        M1->setLineWrapMode(WordWrapBtn->Down() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    };
    ScriptBtn->OnClick = [this] { ScriptBtnClick(); };
    // Cancel closes at once, while OK first goes through the script check in OkBtnClick.
    CancelBtn->OnClick = [this] { done(platform::mrCancel); };
    OkBtn->OnClick = [this] { OkBtnClick(); };
}

// Each new button is placed 2 pixels to the right of the rightmost existing child of Panel1,
// starting at x = 4. For example, a first 22-wide button spans 4..25, so the next starts at 27.
// The order of addButton calls therefore sets the order of the bar.
TfrSpeedButton *TfrEditorWindow::addButton(const QString &name, int hint, const QString &glyph, int width)
{
    auto *b = new TfrSpeedButton(Panel1);
    b->setObjectName(name);
    b->setToolTip(GetResourceText(hint));
    b->SetFlat(true);
    if (!glyph.isEmpty())
        b->SetGlyph(signGlyph(glyph));
    int x = 4;
    for (QObject *o : Panel1->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && w != b)
            x = std::max(x, w->geometry().right() + 2);
    b->setGeometry(x, 3, width, 22);
    return b;
}

void TfrEditorWindow::watchPane(QWidget *pane)
{
    pane->installEventFilter(this);
}

bool TfrEditorWindow::ScriptShown() const
{
    return ScriptPanel->isVisible();
}

// There are three layouts. With no memo pane, the script panel fills everything below the bar.
// With the script hidden, the memo fills that space. With both shown, the script height is clamped
// to at least 20 and at most the client height minus 22 (never below 20), so a 440-high window
// allows 20..390. The script sits at the bottom with a 2-pixel splitter above it, and the memo
// takes what remains.
void TfrEditorWindow::layOutPanes()
{
    const int w = width(), h = height();
    Panel1->setGeometry(0, 0, w, kBarHeight);
    if (!memoPane_) {
        MemoPanel->hide();
        Splitter->hide();
        ScriptPanel->show();
        ScriptPanel->setGeometry(0, kBarHeight, w, h - kBarHeight);
    } else {
        MemoPanel->show();
        const bool script = showScript_;
        Splitter->setVisible(script);
        ScriptPanel->setVisible(script);
        if (script) {
            scriptHeight_ = std::clamp(scriptHeight_, 20, std::max(20, h - kBarHeight - 22));
            const int top = h - scriptHeight_;
            ScriptPanel->setGeometry(0, top, w, scriptHeight_);
            Splitter->setGeometry(0, top - 2, w, 2);
            // splitterPos_ always follows the splitter's top edge, which ShowEditor saves as
            // SplitterPos.
            splitterPos_ = top - 2;
            MemoPanel->setGeometry(0, kBarHeight, w, std::max(0, top - 2 - kBarHeight));
        } else {
            MemoPanel->setGeometry(0, kBarHeight, w, h - kBarHeight);
        }
    }
    // The editors always fill their panels, including panels that are hidden, so they are sized
    // correctly when shown again.
    M1->setGeometry(MemoPanel->rect());
    if (QWidget *pane = ScriptPaneWidget())
        pane->setGeometry(ScriptPanel->rect());
}

// The event is not used, which is why ShowEditor calls this with nullptr. For example, at height
// 200 the client is 172, so a script height of 150 (more than 132) drops to 86.
void TfrEditorWindow::resizeEvent(QResizeEvent *)
{
    // A script pane taller than the window allows takes half of it.
    const int client = height() - kBarHeight;
    if (memoPane_ && scriptHeight_ > client - 40)
        scriptHeight_ = client / 2;
    layOutPanes();
}

int TfrEditorWindow::ShowEditor(reports::View *view)
{
    if (!view)
        return platform::mrCancel;
    view_ = view;
    // Over the designer at first; the saved place wins.
    if (!placed_ && parentWidget()) {
        // The window is centred on the parent's top-level window only once per lifetime of this
        // window, before the saved settings are restored.
        move(parentWidget()->window()->geometry().center() - rect().center());
        placed_ = true;
    }
    reports::RestoreFormSettings(library_, this);
    const QString section = DesignerSection();
    memoPane_ = isMemoPaneObject(view);

    // The wrap mode is re-applied from the button because the OK path switches M1 to NoWrap.
    M1->setLineWrapMode(WordWrapBtn->Down() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    M1->setPlainText(view->Memo.join(u'\n'));
    // A view with no script opens on DefaultScript() instead of an empty pane.
    setScriptLines(view->Script.isEmpty() ? DefaultScript() : view->Script);

    QFont text(readDesignerText(library_, QStringLiteral("TextFontName"), QStringLiteral("Arial")),
               reports::docking::ReadIntSetting(library_, section, QStringLiteral("TextFontSize"), 10));
    auto *memo = dynamic_cast<reports::MemoView *>(view);
    // When UseDefaultFont is set (true if unset), a memo view's text pane uses the memo's own font
    // name at size 10 instead of the TextFont settings.
    if (memo && reports::docking::ReadBoolSetting(library_, section, QStringLiteral("UseDefaultFont"), true))
        text = QFont(memo->Font.Name, 10);
    M1->setFont(text);
    setScriptFont(QFont(readDesignerText(library_, QStringLiteral("ScriptFontName"), QStringLiteral("Courier New")),
                        reports::docking::ReadIntSetting(library_, section, QStringLiteral("ScriptFontSize"), 10)));

    // The view's restriction flags make either pane read-only independently.
    M1->setReadOnly(view->Restrictions & reports::frrfDontEditMemo);
    setScriptReadOnly(view->Restrictions & reports::frrfDontEditScript);

    splitterPos_ = reports::docking::ReadIntSetting(library_, section, QStringLiteral("SplitterPos"), splitterPos_);
    // The saved splitter position is turned back into a script height. For example, height 440 and
    // position 300 give 138. resizeEvent then clamps it.
    scriptHeight_ = height() - splitterPos_ - 2;
    // A memo view restores the script button from the last run, while bands and controls always
    // have it down.
    if (memoPane_)
        ScriptBtn->SetDown(showScript_);
    else
        ScriptBtn->SetDown(true);
    // Runs the size checks and the layout before the window is shown.
    resizeEvent(nullptr);

    // The first focus also seeds lastFocus_, so an insert made before any click goes to the
    // visible pane.
    QWidget *first = memoPane_ ? static_cast<QWidget *>(M1) : ScriptPaneWidget();
    lastFocus_ = first;
    first->setFocus();
    M1->moveCursor(QTextCursor::Start);

    const int result = platform::answers().runModal(*this);
    if (result == platform::mrOk) {
        if (designer_)
            designer_->BeforeChange();
        M1->setLineWrapMode(QPlainTextEdit::NoWrap);
        if (memoPane_) {
            const QString memoText = M1->toPlainText();
            // An empty memo becomes an empty list rather than one empty line. Otherwise the text
            // is split on line feeds.
            view->Memo = memoText.isEmpty() ? QStringList() : memoText.split(u'\n');
        }
        view->Script = StoredScript(pane_, ScriptLines());
    }
    // Only memo views update showScript_, so the forced-down button of a band does not change the
    // choice for memo views.
    if (memoPane_)
        showScript_ = ScriptBtn->Down();
    // The splitter position and form settings are saved after both OK and cancel.
    reports::docking::WriteIntSetting(library_, section, QStringLiteral("SplitterPos"), splitterPos_);
    reports::SaveFormSettings(library_, this);
    view_ = nullptr;
    // Any modal result other than OK is reported as cancel.
    return result == platform::mrOk ? platform::mrOk : platform::mrCancel;
}

// PrepareScript compiles the script lines; with no errors the window closes with OK. Otherwise the
// script pane is forced visible for memo views. The subclass then gets the first error, all errors
// joined by CRLF, and the place parsed from that joined text.
void TfrEditorWindow::OkBtnClick()
{
    QStringList compiled, errors;
    library_.ReportInterpreter.PrepareScript(ScriptLines(), compiled, errors);
    if (errors.isEmpty()) {
        done(platform::mrOk);
        return;
    }
    const QString whole = errors.join(QStringLiteral("\r\n"));
    if (!ScriptShown() && memoPane_) {
        showScript_ = true;
        ScriptBtn->SetDown(true);
        layOutPanes();
    }
    showScriptError(errors.front(), whole, ParseScriptError(whole));
}

// For bands and controls the script pane is the only pane, so the button is pushed back down.
void TfrEditorWindow::ScriptBtnClick()
{
    if (!memoPane_) {
        ScriptBtn->SetDown(true);
        return;
    }
    showScript_ = ScriptBtn->Down();
    // The drag cursor appears only while the script is shown; eventFilter ignores the splitter
    // while ScriptPanel is hidden.
    Splitter->setCursor(showScript_ ? Qt::SplitVCursor : Qt::ArrowCursor);
    layOutPanes();
    if (showScript_)
        scriptShown();
}

// An empty result inserts nothing and leaves focus alone. A read-only M1 gets focus back without
// any insertion. Script inserts are left to the subclass.
void TfrEditorWindow::insertText(const QString &text)
{
    if (text.isEmpty())
        return;
    if (lastFocus_ == M1) {
        if (!M1->isReadOnly())
            M1->insertPlainText(text);
        M1->setFocus();
    } else {
        insertIntoScript(text);
        ScriptPaneWidget()->setFocus();
    }
}

void TfrEditorWindow::InsExprBtnClick()
{
    if (designer_)
        insertText(designer_->InsertExpression());
}

void TfrEditorWindow::InsDBBtnClick()
{
    if (designer_)
        insertText(designer_->InsertDBField());
}

// The operation codes are passed unchanged to the script pane when it had focus last.
void TfrEditorWindow::clipboard(int operation)
{
    if (lastFocus_ == M1) {
        if (operation == 0)
            M1->cut();
        else if (operation == 1)
            M1->copy();
        else
            M1->paste();
    } else {
        scriptClipboard(operation);
    }
}

// Dragging the splitter adds the upward mouse movement to the script height; moving from y = 300
// to y = 280 grows the script by 20. The press, move and release events are consumed. For either
// pane, the keypad modifier is stripped so that keypad Enter also counts. Insert sets lastFocus_
// to the key's pane first, so the field lands where the user is typing.
bool TfrEditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Splitter && ScriptPanel->isVisible()) {
        if (event->type() == QEvent::MouseButtonPress) {
            splitterDown_ = true;
            lastY_ = static_cast<QMouseEvent *>(event)->scenePosition().toPoint().y();
            return true;
        }
        if (event->type() == QEvent::MouseMove && splitterDown_) {
            const int y = static_cast<QMouseEvent *>(event)->scenePosition().toPoint().y();
            scriptHeight_ += lastY_ - y;
            lastY_ = y;
            layOutPanes();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            splitterDown_ = false;
            return true;
        }
    }
    auto *pane = qobject_cast<QWidget *>(watched);
    if (pane && (pane == M1 || pane == ScriptPaneWidget())) {
        if (event->type() == QEvent::FocusIn)
            lastFocus_ = pane;
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && mods == Qt::ControlModifier) {
                OkBtnClick();
                return true;
            }
            if (key->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
                lastFocus_ = pane;
                InsDBBtnClick();
                return true;
            }
            if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
                done(platform::mrCancel);
                return true;
            }
        }
    }
    // Events not handled above go on to the default filter.
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// With the syntax-highlighting memo

TfrEditorForm::TfrEditorForm(reports::ReportLibrary &library, reports::ReportDesigner *designer, QWidget *parent)
    : TfrEditorWindow(library, designer, ScriptPane::Highlighting, parent)
{
    // M2 is a child of ScriptPanel, and layOutPanes sizes it through ScriptPaneWidget.
    M2 = new TfrSyntaxMemo(ScriptPanel);
    M2->setObjectName(QStringLiteral("M2"));
    M2->SetSyntaxType(stPascal);
    watchPane(M2);
    // EditTag is added last and so starts right of OK. It takes Cancel's place, and Cancel and OK
    // shift right by its width plus 2 (24 pixels at the default width).
    EditTag = addButton(QStringLiteral("EditTag"), 53740, QStringLiteral("T"));
    EditTag->OnClick = [this] {
        // The tag hook is optional. view_ is null outside ShowEditor, so clicks at other times do
        // nothing.
        if (view_ && library_.Editors.Tag)
            library_.Editors.Tag(view_);
    };
    // The buttons of the bar keep their order: the tag button goes before
    // Cancel and OK.
    EditTag->move(CancelBtn->pos());
    CancelBtn->move(CancelBtn->x() + EditTag->width() + 2, CancelBtn->y());
    OkBtn->move(OkBtn->x() + EditTag->width() + 2, OkBtn->y());
}

QStringList TfrEditorForm::ScriptLines()
{
    return M2->Lines();
}

bool TfrEditorForm::ScriptReadOnly() const
{
    return M2->ReadOnly();
}

QPoint TfrEditorForm::ScriptCaret() const
{
    return M2->Model().Caret();
}

QWidget *TfrEditorForm::ScriptPaneWidget() const
{
    return M2;
}

void TfrEditorForm::setScriptLines(const QStringList &lines)
{
    M2->SetLines(lines);
    // Clears any error message left from an earlier check.
    M2->SetMessage(QString());
}

void TfrEditorForm::setScriptReadOnly(bool on)
{
    M2->SetReadOnly(on);
}

void TfrEditorForm::setScriptFont(const QFont &font)
{
    M2->setFont(font);
}

// Only the first error goes into the memo's message line, and the caret is put on the parsed
// column and line.
void TfrEditorForm::showScriptError(const QString &first, const QString &, const ScriptErrorPlace &place)
{
    M2->setFocus();
    M2->SetCaret(place.Column, place.Line);
    M2->SetMessage(first);
}

void TfrEditorForm::insertIntoScript(const QString &text)
{
    M2->ReplaceSelection(text);
}

void TfrEditorForm::scriptClipboard(int operation)
{
    if (operation == 0)
        M2->CutToClipboard();
    else if (operation == 1)
        M2->CopyToClipboard();
    else
        M2->PasteFromClipboard();
}

// ---------------------------------------------------------------------------
// With a plain edit box

TfrEditorForm1::TfrEditorForm1(reports::ReportLibrary &library, reports::ReportDesigner *designer,
                               QWidget *parent)
    : TfrEditorWindow(library, designer, ScriptPane::Plain, parent)
{
    M2 = new QPlainTextEdit(ScriptPanel);
    M2->setObjectName(QStringLiteral("M2"));
    M2->setLineWrapMode(QPlainTextEdit::NoWrap);
    M2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    M2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    watchPane(M2);
    ErrorPanel = new QLabel(ScriptPanel);
    ErrorPanel->setObjectName(QStringLiteral("ErrorPanel"));
    ErrorPanel->setAutoFillBackground(true);
    QPalette pal = ErrorPanel->palette();
    pal.setColor(QPalette::Window, QColor(128, 0, 0));
    pal.setColor(QPalette::WindowText, Qt::white);
    ErrorPanel->setPalette(pal);
    ErrorPanel->hide();
}

QStringList TfrEditorForm1::ScriptLines()
{
    // Splitting on line feeds turns an empty box into one empty line.
    return M2->toPlainText().split(u'\n');
}

bool TfrEditorForm1::ScriptReadOnly() const
{
    return M2->isReadOnly();
}

QPoint TfrEditorForm1::ScriptCaret() const
{
    const QTextCursor c = M2->textCursor();
    // QTextCursor counts from 0, so the column and line are both shifted to count from 1.
    return QPoint(c.positionInBlock() + 1, c.blockNumber() + 1);
}

QWidget *TfrEditorForm1::ScriptPaneWidget() const
{
    return M2;
}

void TfrEditorForm1::setScriptLines(const QStringList &lines)
{
    M2->setPlainText(lines.join(u'\n'));
    // A new script hides the error panel of an earlier check.
    ErrorPanel->hide();
}

void TfrEditorForm1::setScriptReadOnly(bool on)
{
    M2->setReadOnly(on);
}

void TfrEditorForm1::setScriptFont(const QFont &font)
{
    M2->setFont(font);
}

void TfrEditorForm1::showScriptError(const QString &, const QString &whole, const ScriptErrorPlace &place)
{
    // The panel shows every error and is sized to its text plus 4 pixels. It is pinned to the
    // bottom of the script panel and raised above M2.
    ErrorPanel->setText(u' ' + whole);
    const int h = ErrorPanel->sizeHint().height() + 4;
    ErrorPanel->setGeometry(0, ScriptPanel->height() - h, ScriptPanel->width(), h);
    ErrorPanel->show();
    ErrorPanel->raise();
    M2->setFocus();
    // The character the error names (the first character without a place);
    // a place beyond the text stops at its end.
    QTextCursor cursor(M2->document());
    // Place values count from 1. The column is clamped to the end of its line: column 50 on a
    // 10-character line (block length 11) gives min(49, 10), the line's end. A line past the text
    // goes to the document end, and a place that was not found leaves the cursor at the start.
    if (place.Found) {
        const QTextBlock block = M2->document()->findBlockByNumber(place.Line - 1);
        if (block.isValid())
            cursor.setPosition(block.position() + std::min(place.Column - 1, block.length() - 1));
        else
            cursor.movePosition(QTextCursor::End);
    }
    M2->setTextCursor(cursor);
    M2->ensureCursorVisible();
}

void TfrEditorForm1::insertIntoScript(const QString &text)
{
    // A read-only script pane ignores inserts.
    if (!M2->isReadOnly())
        M2->insertPlainText(text);
}

void TfrEditorForm1::scriptClipboard(int operation)
{
    if (operation == 0)
        M2->cut();
    else if (operation == 1)
        M2->copy();
    else
        M2->paste();
}

bool TfrEditorForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Any key in either pane hides the error panel.
    if (event->type() == QEvent::KeyPress && (watched == M1 || watched == M2))
        ErrorPanel->hide();
    // The event still goes to the base filter, so shortcuts keep working after the panel is
    // hidden.
    return TfrEditorWindow::eventFilter(watched, event);
}

void TfrEditorForm1::resizeEvent(QResizeEvent *event)
{
    // The panel's geometry was fixed for the old panel size, so it is hidden rather than left in
    // the wrong place.
    ErrorPanel->hide();
    TfrEditorWindow::resizeEvent(event);
}

} // namespace reportdesigner
