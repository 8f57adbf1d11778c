// The designer restrictions a host may set before it opens the designer:
// each bit switches its group of commands off in the window it opens, and
// the same command works while the bit is clear.

#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/FormattingBars.h"
#include "reportdesigner/core/Clipboard.h"
#include "reportdesigner/core/CommandAvailability.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"
#include "reports/ui/SpeedButton.h"

#include "support/ScriptedAnswers.h"

#include <QAction>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace reportdesigner;

// Each test gets its own settings root and an initialised designer unit. The clipboard is cleared
// before and after, so an object copied by the pasting case cannot reach another case or another
// test.
class DesignerRestrictionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports::docking::SetRegistryRoot(library_, QStringLiteral("Software\\ZeraDuvozo\\DesignerRestrictionsTest"));
        InitDesignerUnit(library_);
        DesignerClipboard::Instance().Clear();
    }
    void TearDown() override { DesignerClipboard::Instance().Clear(); }

public:
    // These are public so that the case functions, which take the fixture as a parameter, can read
    // the report.
    reports::View *memo() { return report_.FindObject(QStringLiteral("Memo1")); }
    size_t objects() { return report_.Pages[0]->Objects.size(); }

protected:

    // A report of two pages, the first with a text object; a fresh one for
    // each opening.
    void makeReport()
    {
        // The report is rebuilt from scratch for every opening, so one run's deletions, pastes or
        // moves do not carry into the next.
        report_.Pages.clear();
        for (int i = 0; i < 2; ++i) {
            report_.Pages.push_back(std::make_unique<reports::Page>(library_));
            report_.Pages.back()->Name = QStringLiteral("Page%1").arg(i + 1);
        }
        auto memo = std::make_unique<reports::MemoView>();
        memo->Name = QStringLiteral("Memo1");
        // The memo's left 40 and width 36 are the values the moving and resizing cases compare
        // against.
        memo->SetBounds(40, 88, 36, 20);
        memo->Memo << QStringLiteral("Участок");
        report_.Pages[0]->Add(std::move(memo));
        // The report starts unchanged, so any change the window reports comes from the case.
        report_.Modified = false;
    }

    reports::ReportLibrary library_;
    reports::TfrReport report_{library_};
};

// A key as the window takes it, through its key preview.
void key(TfrDesignerForm &w, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, qtKey, modifiers);
    // The key goes straight to the bars' KeyDown handler rather than through Qt's focus routing,
    // so which widget has focus does not matter.
    w.Bars->KeyDown(&e);
}

TEST_F(DesignerRestrictionsTest, EachBitSwitchesItsCommandsOff)
{
    using Acts = std::function<bool(DesignerRestrictionsTest &, TfrDesignerForm &)>;
    const struct {
        unsigned bit;
        const char *commands;
        // Each case gives the bit, a label for the trace, and a check of whether its command
        // worked.
        Acts acts; // whether the command took effect, or is offered
    } cases[] = {
        {drDontEditObj, "the object's editor",
         [](DesignerRestrictionsTest &t, TfrDesignerForm &w) {
             bool opened = false;
             // A nested script catches the object's editor dialog; opened records that one
             // appeared, and Cancel leaves the memo unchanged.
             testsupport::ScriptedAnswers inner;
             inner.dialog([&opened](QDialog &) {
                 opened = true;
                 return platform::mrCancel;
             });
             w.EditObject(*t.memo(), false);
             return opened;
         }},
        {drDontModifyObj, "formatting (all frame lines)",
         [](DesignerRestrictionsTest &t, TfrDesignerForm &w) {
             key(w, Qt::Key_F, Qt::ControlModifier);
             return t.memo()->FrameTyp == 15;
         }},
        {drDontSizeObj, "resizing",
         [](DesignerRestrictionsTest &t, TfrDesignerForm &w) {
             key(w, Qt::Key_Right, Qt::ShiftModifier);
             return t.memo()->Width != 36;
         }},
        {drDontMoveObj, "moving",
         [](DesignerRestrictionsTest &t, TfrDesignerForm &w) {
             key(w, Qt::Key_Right, Qt::ControlModifier);
             return t.memo()->Left != 40;
         }},
        {drDontDeleteObj, "deleting",
         [](DesignerRestrictionsTest &t, TfrDesignerForm &w) {
             key(w, Qt::Key_Delete);
             // Delete removes the only object on the first page, so a count of 0 means it worked.
             return t.objects() == 0;
         }},
        {drDontCreateObj, "pasting",
         [](DesignerRestrictionsTest &t, TfrDesignerForm &w) {
             w.CopyBClick();
             key(w, Qt::Key_Insert, Qt::ShiftModifier);
             // Copy, then paste with Shift+Insert: the first page goes from one object to two.
             return t.objects() == 2;
         }},
        {drDontDeletePage, "deleting a page",
         [](DesignerRestrictionsTest &, TfrDesignerForm &w) { return w.PgB2->isEnabled() || w.N30->isEnabled(); }},
        {drDontCreatePage, "adding a page or a dialog form",
         [](DesignerRestrictionsTest &, TfrDesignerForm &w) {
             return w.PgB1->isEnabled() || w.N29->isEnabled() || w.N15->isEnabled() || w.PgB4->isEnabled();
         }},
        {drDontEditPage, "page options",
         [](DesignerRestrictionsTest &, TfrDesignerForm &w) { return w.PgB3->isEnabled() || w.N25->isEnabled(); }},
        {drDontCreateReport, "a new report",
         [](DesignerRestrictionsTest &, TfrDesignerForm &w) { return w.FileBtn1->isEnabled() || w.N23->isEnabled(); }},
        {drDontLoadReport, "opening a report",
         [](DesignerRestrictionsTest &, TfrDesignerForm &w) { return w.FileBtn2->isEnabled() || w.N19->isEnabled(); }},
        {drDontSaveReport, "saving",
         [](DesignerRestrictionsTest &, TfrDesignerForm &w) {
             // BeforeChange marks the report changed, so the save commands would be enabled if
             // saving were allowed.
             w.BeforeChange();
             return w.FileBtn3->isEnabled() || w.N20->isEnabled() || w.N17->isEnabled();
         }},
        {drDontPreviewReport, "preview",
         [](DesignerRestrictionsTest &, TfrDesignerForm &w) { return w.FileBtn4->isEnabled() || w.N39->isEnabled(); }},
        {drDontEditVariables, "the data dictionary",
         [](DesignerRestrictionsTest &, TfrDesignerForm &w) { return w.N42->isEnabled(); }},
        {drDontChangeReportOptions, "report options",
         [](DesignerRestrictionsTest &, TfrDesignerForm &w) { return w.N8->isEnabled(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.commands);
        // Each bit runs twice, first clear and then set. The clear run shows the command works, so
        // a failure in the set run comes from the bit.
        for (const bool restricted : {false, true}) {
            makeReport();
            // The global restrictions are restored when each run ends, including on an early exit;
            // the last check relies on this.
            const QScopedValueRollback<unsigned> set(DesignerRestrictions, restricted ? c.bit : 0u);
            bool acted = false;
            testsupport::ScriptedAnswers answers;
            answers.dialog([&](QDialog &d) {
                auto &w = dynamic_cast<TfrDesignerForm &>(d);
                w.SelectObject(QStringLiteral("Memo1"));
                acted = c.acts(*this, w);
                // Closed without the save question.
                report_.Modified = false;
                w.ExitBClick();
                return w.result();
            });
            // DesignReport opens the window, and the scripted answer runs while it is open.
            report_.DesignReport();
            EXPECT_EQ(acted, !restricted) << (restricted ? "with the bit set" : "with the bit clear");
        }
    }
    // After every run the global value is back to 0.
    EXPECT_EQ(DesignerRestrictions, 0u) << "this program sets none";
}

} // namespace
