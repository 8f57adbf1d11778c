// A run of edits in the designer window, each from where a user makes it
// (insertion, toolbar buttons, keys, the alignment and order commands),
// undone one by one and redone one by one: after every undo and redo the
// page holds exactly the objects, in the order and with the values, it held
// after that step.

#include "platform/Registry.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/FormattingBars.h"
#include "reportdesigner/core/Formatting.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportObjects.h"
#include "reports/model/ReportStreams.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"
#include "reports/ui/SpeedButton.h"

#include "support/ScriptedAnswers.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using namespace reportdesigner;

using windowtest::click;
using windowtest::key;

// The page's objects as the engine writes them, in list order.
QByteArray pageBytes(const reports::Page &p)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    for (const auto &o : p.Objects) {
        reports::WriteStreamByte(out, o->ObjectType);
        reports::WriteStreamString(out, o->Name);
        o->SaveToStream(out);
    }
    return bytes;
}

class EditingSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports::docking::SetRegistryRoot(library_, QStringLiteral("Software\\ZeraDuvozo\\EditingSequenceTest"));
        InitDesignerUnit(library_);
        auto page = std::make_unique<reports::Page>(library_);
        // Made by the engine's factory, as a loaded template's are: it
        // takes a running ID of its own.
        auto band = reports::CreateViewOfType(gtBand, QString(), library_);
        band->Name = QStringLiteral("MasterData1");
        static_cast<reports::BandView &>(*band).SetBandType(reports::btMasterData);
        band->SetBounds(0, 80, 700, 120);
        page->Add(std::move(band));
        report_.Pages.push_back(std::move(page));
    }

    reports::ReportLibrary library_;
    reports::TfrReport report_{library_};
};

TEST_F(EditingSequenceTest, EachStepUndoneAndRedoneGivesThePageOfThatStep)
{
    testsupport::ScriptedAnswers answers;
    answers.dialog([this](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        DesignController &c = w.Controller();
        TfrFormattingBars &bars = *w.Bars;
        const reports::Page &page = *report_.Pages[0];
        c.Options().EditAfterInsert = false;
        std::vector<QByteArray> after{pageBytes(page)};
        // Every object but the band.
        const auto selectObjectsOnly = [&] {
            for (const auto &o : page.Objects)
                o->Selected = o->ObjectType != gtBand;
            c.AdoptSelection();
            w.SelectionChanged();
        };
        const auto step = [&](const char *what, const std::function<void()> &edit) {
            SCOPED_TRACE(what);
            const QByteArray before = pageBytes(page);
            edit();
            after.push_back(pageBytes(page));
            EXPECT_NE(after.back(), before) << "the step changed nothing";
        };

        // Three text objects; the second made italic before the sequence is
        // recorded from here on.
        for (int i = 0; i < 3; ++i)
            step("insert", [&] {
                ASSERT_NE(c.InsertObject(ToolText, gdi::Rect{13 + 60 * i, 91 + 7 * i, 53 + 60 * i, 111 + 7 * i}),
                          nullptr);
            });
        const int memo2 = static_cast<int>(page.Objects.size()) - 2;
        step("italic", [&] {
            c.SelectOnly(memo2);
            w.SelectionChanged();
            click(bars.FnB[1]);
        });
        step("bold on the italic one", [&] { click(bars.FnB[0]); });
        EXPECT_EQ(static_cast<reports::MemoView *>(page.Objects[memo2].get())->Font.Style, 3) << "bold and italic";
        step("all frame lines", [&] { key(&w, Qt::Key_F, Qt::ControlModifier); });
        step("align left edges", [&] {
            selectObjectsOnly();
            AlignSelection(c, AlignCommand::LeftEdges);
        });
        step("to the back", [&] {
            c.SelectOnly(memo2);
            w.SelectionChanged();
            SendToBack(c);
        });
        step("fit to grid", [&] {
            selectObjectsOnly();
            FitToGrid(c);
        });

        const int steps = static_cast<int>(after.size()) - 1;
        for (int i = steps; i > 0; --i) {
            w.UndoBClick();
            EXPECT_EQ(pageBytes(page), after[i - 1]) << "after undoing step " << i;
        }
        EXPECT_FALSE(w.History.CanUndo());
        for (int i = 1; i <= steps; ++i) {
            w.RedoBClick();
            EXPECT_EQ(pageBytes(page), after[i]) << "after redoing step " << i;
        }
        EXPECT_FALSE(w.History.CanRedo());
        report_.Modified = false;
        return platform::mrOk;
    });
    report_.DesignReport();
}

// A preview between edits keeps the history: the build puts the template
// back object for object, and every edit made before it is undone and
// redone as before (the preview used to clear the history, so an author who
// previewed could not undo the edit before it).
TEST_F(EditingSequenceTest, APreviewKeepsTheHistory)
{
    testsupport::ScriptedAnswers answers;
    answers.dialog([this](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        DesignController &c = w.Controller();
        const reports::Page &page = *report_.Pages[0];
        c.Options().EditAfterInsert = false;
        std::vector<QByteArray> after{pageBytes(page)};
        for (int i = 0; i < 2; ++i) {
            EXPECT_NE(c.InsertObject(ToolText, gdi::Rect{13 + 60 * i, 91, 53 + 60 * i, 111}), nullptr);
            after.push_back(pageBytes(page));
        }
        c.SelectOnly(static_cast<int>(page.Objects.size()) - 1);
        w.SelectionChanged();
        click(w.Bars->FnB[1]);
        after.push_back(pageBytes(page));
        SendToBack(c);
        after.push_back(pageBytes(page));

        w.FileBtn4Click();
        EXPECT_EQ(pageBytes(*report_.Pages[0]), after.back()) << "the build put the template back";
        const int steps = static_cast<int>(after.size()) - 1;
        for (int i = steps; i > 0; --i) {
            EXPECT_TRUE(w.History.CanUndo()) << "step " << i;
            w.UndoBClick();
            EXPECT_EQ(pageBytes(*report_.Pages[0]), after[i - 1]) << "after undoing step " << i;
        }
        EXPECT_FALSE(w.History.CanUndo());
        for (int i = 1; i <= steps; ++i) {
            w.RedoBClick();
            EXPECT_EQ(pageBytes(*report_.Pages[0]), after[i]) << "after redoing step " << i;
        }
        report_.Modified = false;
        return int(platform::mrOk);
    });
    report_.DesignReport();
    EXPECT_TRUE(answers.exhausted());
}

} // namespace
