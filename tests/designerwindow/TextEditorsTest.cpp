// The text and script editor windows on the offscreen platform: which panes
// an object gets, what OK stores, the script check that keeps the window
// open with the caret on the error, the insert keys and the designer's hooks.

#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/SyntaxMemoWidget.h"
#include "reportdesigner/TextEditors.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"
#include "reports/ui/SpeedButton.h"

#include "support/ScriptedAnswers.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace reportdesigner;

// The designer as the editors ask it: a field and an expression to insert,
// and the changes announced.
struct FakeDesigner : reports::ReportDesigner {
    // BeforeChange is the only thing that moves this counter, so it shows how many stored edits
    // the editors announced: one OK that changes the object gives 1, and a cancel adds nothing.
    // GetModified turns true after the first one.
    int changes = 0;
    bool GetModified() override { return changes > 0; }
    void SetModified(bool) override {}
    void BeforeChange() override { ++changes; }
    void AfterChange() override {}
    void RedrawPage() override {}
    void SelectObject(const QString &) override {}
    // These fixed texts are what the insert key and the insert-expression button put at the caret,
    // so the tests compare pane contents against them literally.
    QString InsertDBField() override { return QStringLiteral("[Table1.\"Name\"]"); }
    QString InsertExpression() override { return QStringLiteral("[PAGE#]"); }
    int ShowModal() override { return 1; }
};

// Shown and active, as the modal window is for its user.
void showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    // Focus checks through QApplication::focusWidget only hold once the window is active, so the
    // wait is checked before any of them.
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

// Only a KeyPress is sent, with no release, and it is delivered at once by sendEvent. Plain
// characters go with key 0 and the character in text.
void press(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
{
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &down);
}

// The window with the memo (kind 0) or with the plain edit box (kind 1).
std::unique_ptr<TfrEditorWindow> makeEditor(int kind, reports::ReportLibrary &library, FakeDesigner &designer)
{
    // Kind 0 is the window with the syntax memo, and any other kind gives the one with the plain
    // edit box.
    if (kind == 0)
        return std::make_unique<TfrEditorForm>(library, &designer);
    return std::make_unique<TfrEditorForm1>(library, &designer);
}

// A script whose third line does not compile.
using windowtest::kBrokenScript;

class TextEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings the editor writes on closing, such as the splitter's place, go under this root,
        // where ReadIntSetting later finds them.
        reports::docking::SetRegistryRoot(library, QStringLiteral("Software\\ZeraDuvozo\\TextEditorsTest"));
        memo.Name = QStringLiteral("Memo1");
        memo.Memo << QStringLiteral("Участок");
        // Giving the band a type lets the editor treat it as a band, which gets only its script
        // pane.
        band.SetBandType(reports::btMasterData);
    }

    // The place the interpreter reports for the broken script.
    ScriptErrorPlace brokenPlace()
    {
        // The library's interpreter compiles kBrokenScript here, and its single error text is
        // parsed into a place. If there is no error, a default place comes back, and the caller
        // asserts on its Found.
        QStringList compiled, errors;
        library.ReportInterpreter.PrepareScript(kBrokenScript, compiled, errors);
        EXPECT_EQ(errors.size(), 1);
        return errors.isEmpty() ? ScriptErrorPlace{} : ParseScriptError(errors.front());
    }

    // The library is declared first because the designer's editors, the memo and the band are
    // built with it, and members are initialized in declaration order.
    reports::ReportLibrary library;
    FakeDesigner designer;
    reports::MemoView memo{&library};
    reports::BandView band{&library};
};

TEST_F(TextEditors, ABandGetsItsScriptAloneAndTheScriptButtonCannotHideIt)
{
    // Both windows go through the same checks, each built fresh with its own scripted answers.
    for (int kind = 0; kind < 2; ++kind) {
        std::unique_ptr<TfrEditorWindow> editor = makeEditor(kind, library, designer);
        testsupport::ScriptedAnswers answers;
        // The callback gets the modal window while ShowEditor waits. It drives the window, and its
        // return is the result ShowEditor is expected to give back.
        answers.dialog([&](QDialog &) {
            showActive(editor.get());
            EXPECT_FALSE(editor->MemoPanel->isVisible());
            EXPECT_TRUE(editor->ScriptPanel->isVisible());
            const QStringList shown = editor->ScriptLines();
            EXPECT_EQ(shown.size(), 3);
            EXPECT_EQ(shown.value(0), QStringLiteral("begin")) << "an empty script shows as begin ... end";
            // The button is forced up and then clicked. For a band, the click must push it down
            // again and leave the script pane shown.
            editor->ScriptBtn->SetDown(false);
            editor->ScriptBtnClick();
            EXPECT_TRUE(editor->ScriptBtn->Down());
            EXPECT_TRUE(editor->ScriptPanel->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), editor->ScriptPaneWidget());
            editor->OkBtnClick();
            return editor->result();
        });
        EXPECT_EQ(editor->ShowEditor(&band), platform::mrOk);
        // A script left exactly as the default three-line begin ... end comes back stored as an
        // empty list.
        EXPECT_TRUE(band.Script.isEmpty()) << "the unchanged default script is stored empty";
    }
}

TEST_F(TextEditors, RestrictionsMakeAPaneReadOnlyAndOkStoresBoth)
{
    // frrfDontEditMemo makes only the text pane read-only. That pane still takes the focus first,
    // and the script stays editable.
    memo.Restrictions = reports::frrfDontEditMemo;
    memo.Script = QStringList{QStringLiteral("begin"), QStringLiteral("  x := 1;"), QStringLiteral("end")};
    TfrEditorForm editor(library, &designer);
    testsupport::ScriptedAnswers answers;
    answers.dialog([&](QDialog &) {
        showActive(&editor);
        EXPECT_TRUE(editor.MemoPanel->isVisible());
        EXPECT_TRUE(editor.M1->isReadOnly());
        EXPECT_FALSE(editor.ScriptReadOnly());
        EXPECT_EQ(editor.M1->toPlainText(), QStringLiteral("Участок"));
        EXPECT_EQ(QApplication::focusWidget(), editor.M1);
        // Typing into the script: a line at the caret.
        editor.M2->setFocus();
        editor.M2->SetCaret(10, 2);
        press(editor.M2, Qt::Key_Return);
        for (QChar c : QStringLiteral("y := 2"))
            press(editor.M2, 0, Qt::NoModifier, QString(c));
        editor.OkBtnClick();
        return editor.result();
    });
    EXPECT_EQ(editor.ShowEditor(&memo), platform::mrOk);
    // One OK after changing the script announces exactly one change.
    EXPECT_EQ(designer.changes, 1);
    EXPECT_EQ(memo.Memo, QStringList{QStringLiteral("Участок")});
    EXPECT_EQ(memo.Script, (QStringList{QStringLiteral("begin"), QStringLiteral("  x := 1;"),
                                        QStringLiteral("  y := 2"), QStringLiteral("end")}));
    // -1 is the fallback when the setting is missing, so equality proves the splitter's place was
    // written.
    EXPECT_EQ(reports::docking::ReadIntSetting(library, QStringLiteral("Form\\TfrDesignerForm"),
                                               QStringLiteral("SplitterPos"), -1),
              editor.SplitterPos())
        << "the splitter's place is written on closing";

    // Cancel keeps the object as it was.
    testsupport::ScriptedAnswers cancel;
    // The callback changes the script pane but returns mrCancel without OkBtnClick, so nothing may
    // reach the object.
    cancel.dialog([&](QDialog &) {
        editor.M2->SetLines({QStringLiteral("changed")});
        return int(platform::mrCancel);
    });
    EXPECT_EQ(editor.ShowEditor(&memo), platform::mrCancel);
    EXPECT_EQ(memo.Script.size(), 4);
    // The count stays 1 from the first run, so a cancel announces no change.
    EXPECT_EQ(designer.changes, 1);
}

TEST_F(TextEditors, ABrokenScriptKeepsTheWindowOpenWithTheCaretOnTheError)
{
    // This guards the test's premise: the interpreter must place the error on the third line.
    // Otherwise the caret and message checks below would test nothing.
    const ScriptErrorPlace place = brokenPlace();
    ASSERT_TRUE(place.Found);
    EXPECT_EQ(place.Line, 3);
    memo.Script = kBrokenScript;
    for (int kind = 0; kind < 2; ++kind) {
        std::unique_ptr<TfrEditorWindow> editor = makeEditor(kind, library, designer);
        testsupport::ScriptedAnswers answers;
        answers.dialog([&](QDialog &) {
            showActive(editor.get());
            // Ctrl+Enter in the memo pane checks the script as OK does.
            editor->M1->setFocus();
            // Ctrl+Return runs the same script check as OK. A result of 0 means done() was not
            // called, so the window stays open.
            press(editor->M1, Qt::Key_Return, Qt::ControlModifier);
            EXPECT_EQ(editor->result(), 0) << "the window stays open";
            EXPECT_EQ(QApplication::focusWidget(), editor->ScriptPaneWidget());
            // The caret is set to the reported column and line, the same point the interpreter's
            // error names.
            EXPECT_EQ(editor->ScriptCaret(), QPoint(place.Column, place.Line));
            // The two windows show the error differently: the memo window in the memo's message
            // bar, the plain window in ErrorPanel, whose text starts with a space.
            if (auto *form = dynamic_cast<TfrEditorForm *>(editor.get())) {
                EXPECT_TRUE(form->M2->Model().Message().startsWith(QStringLiteral("Line 3/")));
            } else {
                auto *plain = dynamic_cast<TfrEditorForm1 *>(editor.get());
                EXPECT_TRUE(plain->ErrorPanel->isVisible());
                EXPECT_TRUE(plain->ErrorPanel->text().startsWith(QStringLiteral(" Line 3/")));
                // Any key in the plain script box hides the error label; Home moves only the
                // caret.
                press(plain->M2, Qt::Key_Home);
                EXPECT_FALSE(plain->ErrorPanel->isVisible()) << "any key hides the error";
            }
            // Corrected, the script passes.
            if (auto *form = dynamic_cast<TfrEditorForm *>(editor.get()))
                form->M2->SetLines({QStringLiteral("begin"), QStringLiteral("  x := 2;"), QStringLiteral("end")});
            else
                dynamic_cast<TfrEditorForm1 *>(editor.get())
                    ->M2->setPlainText(QStringLiteral("begin\n  x := 2;\nend"));
            editor->OkBtnClick();
            return editor->result();
        });
        EXPECT_EQ(editor->ShowEditor(&memo), platform::mrOk);
        EXPECT_EQ(memo.Script, (QStringList{QStringLiteral("begin"), QStringLiteral("  x := 2;"),
                                            QStringLiteral("end")}));
        // The previous kind stored the corrected script, so the broken one is put back before the
        // next window runs.
        memo.Script = kBrokenScript;
    }
}

TEST_F(TextEditors, InsertPutsTheDesignersFieldIntoThePaneThatHadTheFocus)
{
    TfrEditorForm editor(library, &designer);
    testsupport::ScriptedAnswers answers;
    answers.dialog([&](QDialog &) {
        showActive(&editor);
        editor.M1->setFocus();
        editor.M1->moveCursor(QTextCursor::End);
        // Insert in the text pane, with the cursor at the end, appends the designer's field after
        // "Участок".
        press(editor.M1, Qt::Key_Insert);
        editor.M2->setFocus();
        editor.M2->SetCaret(3, 2);
        editor.InsExprBtnClick();
        // Esc cancels from either pane.
        press(editor.M2, Qt::Key_Escape);
        EXPECT_EQ(editor.result(), platform::mrCancel);
        EXPECT_EQ(editor.M1->toPlainText(), QStringLiteral("Участок[Table1.\"Name\"]"));
        EXPECT_EQ(editor.M2->Lines()[1], QStringLiteral("  [PAGE#]"));
        return editor.result();
    });
    EXPECT_EQ(editor.ShowEditor(&memo), platform::mrCancel);
}

// The designer reaches its text editor through the memo hook and the page
// script hook while it is open, and gives the hooks back when it closes.
TEST(DesignerTextEditor, TheHooksOpenTheEditorOfTheSyntaxHighlightSetting)
{
    reports::ReportLibrary library;
    reports::docking::SetRegistryRoot(library, QStringLiteral("Software\\ZeraDuvozo\\DesignerTextEditor"));
    // After InitDesignerUnit, the memo hook is set while the designer is open and cleared after it
    // closes, as the checks before and after DesignReport show.
    InitDesignerUnit(library);
    reports::TfrReport report(library);
    auto page = std::make_unique<reports::Page>(library);
    auto memo = std::make_unique<reports::MemoView>();
    memo->Name = QStringLiteral("Memo1");
    memo->SetBounds(40, 88, 96, 20);
    auto *m = static_cast<reports::MemoView *>(page->Add(std::move(memo)));
    report.Pages.push_back(std::move(page));
    bool outsideHook = false;
    // This hook is installed before the designer opens. While it is open, a page's script edit
    // must go to the designer instead, so outsideHook stays false.
    library.ScriptEditor = [&outsideHook](reports::ReportDesigner *, reports::Control &) { outsideHook = true; };

    // Answers are used in the order windows open: the designer, the memo's editor, the page script
    // editor, and the plain editor. Then comes the reply to the close question.
    testsupport::ScriptedAnswers answers;
    answers.dialog([&](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        EXPECT_TRUE(library.Editors.Memo);
        // This call opens the next scripted window, the memo editor, which stores "Итого". The
        // page script call after it opens the one after that.
        m->ShowEditor();
        EXPECT_TRUE(dynamic_cast<TfrEditorForm *>(w.TextEditor())) << "\"SyntaxHighlight\" is on by default";
        report.Pages.front()->EditScript();
        EXPECT_FALSE(outsideHook);
        // With the highlight setting off, the same hook opens the plain editor instead.
        w.Settings.SyntaxHighlight = false;
        m->ShowEditor();
        EXPECT_TRUE(dynamic_cast<TfrEditorForm1 *>(w.TextEditor()));
        EXPECT_TRUE(w.GetModified());
        // Ending the designer with OK while it is modified raises the close question, which the
        // reply below answers No.
        d.done(platform::mrOk);
        return int(platform::mrOk);
    });
    answers.dialog([](QDialog &d) {
        auto &editor = dynamic_cast<TfrEditorForm &>(d);
        editor.M1->setPlainText(QStringLiteral("Итого"));
        editor.OkBtnClick();
        return editor.result();
    });
    answers.dialog([](QDialog &d) {
        auto &editor = dynamic_cast<TfrEditorForm &>(d);
        EXPECT_FALSE(editor.MemoPanel->isVisibleTo(&editor)) << "the page script alone";
        editor.M2->SetLines({QStringLiteral("begin"), QStringLiteral("  x := 1;"), QStringLiteral("end")});
        editor.OkBtnClick();
        return editor.result();
    });
    answers.dialog([](QDialog &d) {
        EXPECT_TRUE(dynamic_cast<TfrEditorForm1 *>(&d));
        return int(platform::mrCancel);
    });
    answers.reply(platform::mrNo); // the close question: not saved
    report.DesignReport();
    // Every registered answer was used, so each expected window really opened.
    EXPECT_TRUE(answers.exhausted());
    EXPECT_EQ(m->Memo, QStringList{QStringLiteral("Итого")});
    EXPECT_EQ(report.Pages.front()->Script.size(), 3);
    EXPECT_FALSE(library.Editors.Memo);
    report.Pages.front()->EditScript();
    // After closing, the page script goes back to the hook that was there before the designer
    // opened.
    EXPECT_TRUE(outsideHook) << "the hook found is given back";
}

} // namespace
