// The designer window's formatting toolbars, its keys, the colour drop-down
// and the font box, driven as a user drives them: button presses, keys, the
// colour dialog through the answer service, fonts from a fixed list.

#include "platform/Registry.h"
#include "reportdesigner/ColorSelector.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/FlatControls.h"
#include "reportdesigner/FormattingBars.h"
#include "reportdesigner/ObjectDialogs.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"
#include "reports/ui/SpeedButton.h"

#include "support/ScriptedAnswers.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using namespace reportdesigner;
using reports::TfrSpeedButton;

using windowtest::click;
using windowtest::key;

// A fixed set of fonts, so that nothing depends on what the machine has.
struct FakeFonts : platform::gdi::FontEnumerator {
    std::vector<platform::gdi::FontFamily> screenFonts() const override
    {
        return {{"Arial", 4}, {"Courier", 1}, {"Tahoma", 4}, {"Verdana", 4}};
    }
};

class FormattingBarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports::docking::SetRegistryRoot(library_, QStringLiteral("Software\\ZeraDuvozo\\FormattingBarsTest"));
        InitDesignerUnit(library_);
        auto page = std::make_unique<reports::Page>(library_);
        auto band = std::make_unique<reports::BandView>();
        band->Name = QStringLiteral("MasterData1");
        band->SetBandType(reports::btMasterData);
        band->SetBounds(0, 80, 700, 40);
        band_ = static_cast<reports::BandView *>(page->Add(std::move(band)));
        auto memo = std::make_unique<reports::MemoView>();
        memo->Name = QStringLiteral("Memo1");
        memo->SetBounds(42, 88, 36, 20);
        memo->Font.Style = 1; // italic
        memo_ = static_cast<reports::MemoView *>(page->Add(std::move(memo)));
        report_.Pages.push_back(std::move(page));
    }

    int design(const std::function<int(TfrDesignerForm &)> &work, testsupport::ScriptedAnswers &answers)
    {
        answers.dialog([work](QDialog &d) { return work(dynamic_cast<TfrDesignerForm &>(d)); });
        return report_.DesignReport();
    }

    FakeFonts fonts_;
    platform::ScopedService<platform::gdi::FontEnumerator> fontGuard_{fonts_};
    reports::ReportLibrary library_;
    reports::TfrReport report_{library_};
    reports::BandView *band_ = nullptr;
    reports::MemoView *memo_ = nullptr;
};

// Bold on an italic object, its colour, frames, stacking, grid, delete: each
// from the toolbars or the keys, each shown back on the toolbars.
TEST_F(FormattingBarsTest, EditingFromTheToolbarsAndKeys)
{
    std::vector<reports::ReportObject *> fontEdited;
    testsupport::ScriptedAnswers answers;
    design(
        [this, &fontEdited](TfrDesignerForm &w) {
            // The window installs its own editors when it opens; stand in for
            // its font editor after that.
            library_.Editors.Font = [&fontEdited](reports::ReportObject *o) { fontEdited.push_back(o); };
            TfrFormattingBars &bars = *w.Bars;
            DesignController &c = w.Controller();
            // Nothing selected: the formatting controls are off.
            EXPECT_FALSE(bars.FrB[0]->isEnabled());
            EXPECT_FALSE(bars.C2->isEnabled());
            c.SelectOnly(0); // the band alone
            EXPECT_FALSE(bars.FrB[0]->isEnabled());
            EXPECT_TRUE(bars.ZB1->isEnabled());
            c.SelectOnly(1);
            EXPECT_TRUE(bars.FrB[0]->isEnabled());
            EXPECT_TRUE(bars.FnB[1]->Down()) << "the italic object shows italic";
            EXPECT_FALSE(bars.FnB[0]->Down());
            // A double click on the font box: the font editor for the object.
            QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bars.C2->lineEdit(), &dbl);
            EXPECT_EQ(fontEdited, (std::vector<reports::ReportObject *>{memo_}));

            click(bars.FnB[0]);
            EXPECT_EQ(memo_->Font.Style, 3);
            EXPECT_EQ(c.Defaults().FontStyle, 3);
            key(&w, Qt::Key_B, Qt::ControlModifier);
            EXPECT_EQ(memo_->Font.Style, 1);
            EXPECT_FALSE(bars.FnB[0]->Down());

            // Fill colour from the drop-down: yellow, the thirteenth button.
            click(bars.ClB1);
            EXPECT_TRUE(bars.ColorDropDown->isVisibleTo(&w));
            EXPECT_EQ(bars.ColorTarget, bars.ClB1);
            EXPECT_TRUE(bars.ColorDropDown->Buttons[16]->Down()) << "no fill yet";
            click(bars.ColorDropDown->Buttons[12]);
            EXPECT_FALSE(bars.ColorDropDown->isVisibleTo(&w));
            EXPECT_EQ(memo_->FillColor, 0xFFFFu);
            EXPECT_EQ(ColorOfGlyph(bars.ClB1->Glyph().toImage()), 0xFFFFu);

            // All frame lines by key; the buttons follow.
            key(&w, Qt::Key_F, Qt::ControlModifier);
            EXPECT_EQ(memo_->FrameTyp & 15, 15);
            EXPECT_TRUE(bars.FrB[0]->Down());
            EXPECT_TRUE(bars.FrB[3]->Down());
            key(&w, Qt::Key_3, Qt::ControlModifier);
            EXPECT_EQ(memo_->FrameWidth, 3.0f);

            // Alignment buttons.
            click(bars.AlB[2]);
            EXPECT_EQ(memo_->Alignment & 3, 2);
            click(bars.AlB[6]);
            EXPECT_EQ(memo_->Alignment & 24, 16);

            // Fit to grid, one-unit move, stacking order.
            click(bars.GB3);
            EXPECT_EQ(memo_->Left, 40);
            key(&w, Qt::Key_Right, Qt::ControlModifier);
            EXPECT_EQ(memo_->Left, 41);
            click(bars.ZB2);
            auto &objects = report_.Pages[0]->Objects;
            EXPECT_EQ(objects[0].get(), band_) << "bands stay first";
            EXPECT_EQ(objects[1].get(), memo_);

            // Ctrl+G switches the grid and its button.
            const bool grid = w.Settings.GridShow;
            key(&w, Qt::Key_G, Qt::ControlModifier);
            EXPECT_EQ(w.Settings.GridShow, !grid);
            EXPECT_EQ(w.GB1->Down(), !grid);

            // Esc while inserting: the select tool again, nothing selected.
            c.ChooseTool(ToolText);
            key(&w, Qt::Key_Escape);
            EXPECT_EQ(c.Tool(), ToolSelect);
            EXPECT_TRUE(w.ObjectTools[0]->Down());
            EXPECT_TRUE(c.SelectedObjects().empty());
            // (Esc closing the window would ask to save: the script has no answer.)

            // Delete by key.
            c.SelectOnly(1);
            key(&w, Qt::Key_Delete);
            EXPECT_EQ(objects.size(), 1u);
            memo_ = nullptr;
            return platform::mrOk;
        },
        answers);
}

// "Условное выделение" on the text toolbar: off without one text object
// (or several) selected; with the text object it opens the highlight dialog
// filled from the object, and OK gives the object what was chosen, as a step
// that can be undone; Cancel changes nothing.
TEST_F(FormattingBarsTest, TheHighlightButtonOpensTheHighlightDialog)
{
    memo_->HighlightCondition = QStringLiteral("[Value] > 10");
    memo_->Highlight.FontStyle = 1; // italic
    testsupport::ScriptedAnswers answers;
    QString shownCondition;
    bool shownItalic = false;
    design(
        [&](TfrDesignerForm &w) -> int {
            TfrFormattingBars &bars = *w.Bars;
            DesignController &c = w.Controller();
            EXPECT_FALSE(bars.HlB1->isEnabled()) << "nothing selected";
            c.SelectOnly(0);
            w.SelectionChanged();
            EXPECT_FALSE(bars.HlB1->isEnabled()) << "a band";
            c.SelectOnly(1);
            w.SelectionChanged();
            EXPECT_TRUE(bars.HlB1->isEnabled());

            answers.dialog([&](QDialog &d) {
                auto &dialog = dynamic_cast<TfrHilightForm &>(d);
                shownCondition = dialog.Edit1->currentText();
                shownItalic = dialog.CB2->isChecked();
                return platform::mrCancel;
            });
            click(bars.HlB1);
            EXPECT_EQ(memo_->HighlightCondition, QStringLiteral("[Value] > 10"));
            EXPECT_FALSE(w.GetModified());

            answers.dialog([&](QDialog &d) {
                auto &dialog = dynamic_cast<TfrHilightForm &>(d);
                dialog.Edit1->setEditText(QStringLiteral("[Value] < 0"));
                dialog.CB1->setChecked(true);
                dialog.CB2->setChecked(false);
                dialog.RB1->setChecked(true);
                return platform::mrOk;
            });
            click(bars.HlB1);
            EXPECT_EQ(memo_->HighlightCondition, QStringLiteral("[Value] < 0"));
            EXPECT_EQ(memo_->Highlight.FontStyle, 2) << "bold";
            EXPECT_EQ(memo_->Highlight.FillColor, reports::clNone);
            EXPECT_TRUE(w.GetModified());
            EXPECT_TRUE(w.N46->isEnabled());
            w.N46->trigger();
            auto *back = dynamic_cast<reports::MemoView *>(report_.Pages[0]->Objects[1].get());
            EXPECT_TRUE(back && back->HighlightCondition == QStringLiteral("[Value] > 10"));
            w.SetModified(false);
            return platform::mrOk;
        },
        answers);
    EXPECT_EQ(shownCondition, QStringLiteral("[Value] > 10"));
    EXPECT_TRUE(shownItalic);
    EXPECT_TRUE(answers.exhausted());
}

TEST_F(FormattingBarsTest, TheColourSelector)
{
    QWidget owner;
    TColorSelector selector(&owner);
    int selected = 0;
    selector.OnColorSelected = [&selected](TColorSelector &) { ++selected; };
    selector.SetColor(0x800000); // clNavy
    EXPECT_TRUE(selector.Buttons[5]->Down());
    EXPECT_TRUE(selector.Buttons[17]->Glyph().isNull());
    selector.SetColor(0x123456);
    for (int tag = 0; tag < 17; ++tag)
        EXPECT_FALSE(selector.Buttons[tag]->Down()) << tag;
    EXPECT_FALSE(selector.Buttons[17]->Glyph().isNull());

    testsupport::ScriptedAnswers answers;
    answers.reply(-1).reply(0x00FF80);
    selector.show();
    selector.ChosenColor = 0xFF;
    click(selector.Buttons[17]);
    EXPECT_FALSE(selector.isVisible());
    EXPECT_EQ(selected, 0) << "a cancelled colour dialog chooses nothing";
    EXPECT_EQ(selector.ChosenColor, 0xFFu);
    selector.show();
    click(selector.Buttons[17]);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(selector.ChosenColor, 0x00FF80u);
    click(selector.Buttons[16]);
    EXPECT_EQ(selector.ChosenColor, reports::clNone);
    EXPECT_EQ(selected, 2);
}

TEST_F(FormattingBarsTest, TheFontBoxFiresOnTheUsersChoiceOnly)
{
    platform::Registry::instance().deleteKey(platform::RegRoot::CurrentUser, QStringLiteral("\\Software\\Test\\FontBox"));
    TfrFontComboBox box;
    int clicks = 0;
    box.OnClick = [&clicks] { ++clicks; };
    box.SetMRURegKey(QStringLiteral("\\Software\\Test\\FontBox"));
    box.FillFontList();
    EXPECT_EQ(clicks, 0);
    ASSERT_EQ(box.count(), 4);
    EXPECT_EQ(box.currentText(), "Arial");
    emit box.activated(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box.currentText(), "Tahoma");
    EXPECT_EQ(box.Model().RecentCount(), 1);
    EXPECT_EQ(box.itemText(0), "Tahoma");
    // The first item: applied, the list unchanged.
    emit box.activated(0);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(box.count(), 5);
    EXPECT_EQ(platform::Registry::instance().readString(platform::RegRoot::CurrentUser,
                                                        QStringLiteral("\\Software\\Test\\FontBox"), u"Font0"),
              QStringLiteral("Tahoma"));
}

} // namespace
