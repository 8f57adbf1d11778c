// The object inspector's window: the drop-down list, double clicks, the
// divider, scrolling to a row, rolling up; and the inspector in the designer
// window: reached from the toolbars menu and F11, filled for the selection,
// a typed value applied, a font chosen through its editor, the object pop-up.

#include "platform/Environment.h"
#include "reportdesigner/DesignSurface.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/ObjectEditors.h"
#include "reportdesigner/ObjectInspector.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"

#include "support/ScriptedAnswers.h"
#include "WindowTestSupport.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace reportdesigner;

using windowtest::key;
using windowtest::mouse;

int rowOf(TfrInspForm &f, const QString &name)
{
    for (int i = 0; i < f.RowCount(); ++i)
        if (f.Rows.RowName(i) == name)
            return i;
    return -1;
}

TEST(ObjectInspectorWindow, DropDownDoubleClicksDividerAndScrolling)
{
    TfrInspForm f;
    std::vector<QString> committed;
    f.OnValueChange = [&](int index) { committed.push_back(f.Rows.RowName(index) + "=" + f.RowText(index)); };
    QStringList nine;
    for (int i = 1; i <= 9; ++i)
        nine << QStringLiteral("item%1").arg(i);
    f.AddRow("Choice", Variant(QStringLiteral("item2")), {}, nine, std::nullopt, reports::pkEnum);
    f.AddRow("Short", Variant(QStringLiteral("a")), {}, {"a", "b"}, std::nullopt, reports::pkEnum);
    f.AddRow("Visible", Variant(true), {}, {}, std::nullopt, reports::pkBoolean);
    for (int i = 0; i < 40; ++i)
        f.AddRow(QStringLiteral("Z%1").arg(i, 2, 10, QLatin1Char('0')), Variant(i), {}, {}, std::nullopt,
                 reports::pkInteger);
    f.resize(220, 200);
    f.show();
    f.RefreshRows();
    ASSERT_EQ(f.Rows.Selected(), 0);
    EXPECT_TRUE(f.ComboPanel->isVisible());
    EXPECT_FALSE(f.EditPanel->isVisible());

    // Nine items: eight rows and a scroll bar; the choice commits.
    f.ComboBtnClick();
    TfrPopupListBox *dropDown = f.PopupWindow;
    ASSERT_TRUE(dropDown->isVisible());
    EXPECT_EQ(dropDown->LB1, f.LB1);
    EXPECT_EQ(f.LB1->geometry(), QRect(QPoint(0, 0), dropDown->size())) << "the list fills the window";
    EXPECT_EQ(f.LB1->count(), 9);
    EXPECT_EQ(f.LB1->currentRow(), 1);
    EXPECT_EQ(f.PopupWindow->height(), 8 * (QFontMetrics(f.LB1->font()).height() + 1) + 2);
    EXPECT_EQ(f.LB1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    f.LB1Click(4);
    EXPECT_FALSE(f.PopupWindow->isVisible());
    EXPECT_EQ(committed, std::vector<QString>{"Choice=item5"});
    f.SelectRow(1);
    f.ComboBtnClick();
    EXPECT_EQ(f.PopupWindow->height(), 2 * (QFontMetrics(f.LB1->font()).height() + 1) + 2);
    EXPECT_EQ(f.LB1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    f.ComboBtnClick();
    EXPECT_FALSE(f.PopupWindow->isVisible());

    // A Boolean toggles on each double click.
    f.SelectRow(rowOf(f, "Visible"));
    f.Edit1DblClick();
    EXPECT_EQ(f.Edit1->text(), "False");
    f.Edit1DblClick();
    EXPECT_EQ(f.RowText(rowOf(f, "Visible")), "True");
    EXPECT_EQ(committed.size(), 3u);

    // Typing and Enter commits; Escape takes the typing back.
    f.SelectRow(rowOf(f, "Z00"));
    f.Edit1->setText("7");
    f.Edit1->setModified(true);
    key(f.Edit1, Qt::Key_Escape);
    EXPECT_EQ(f.Edit1->text(), "0");
    f.Edit1->setText("7");
    f.Edit1->setModified(true);
    key(f.Edit1, Qt::Key_Return);
    EXPECT_EQ(committed.back(), "Z00=7");
    EXPECT_EQ(f.GetPropertyValue(rowOf(f, "Z00")).toInt(), 7);
    key(f.Edit1, Qt::Key_Down);
    EXPECT_EQ(f.Rows.RowName(f.Rows.Selected()), "Z01");

    // A row below the view: its bottom comes to the view's bottom edge.
    const int last = f.RowCount() - 1;
    f.SelectRow(last);
    const int h = f.RowHeight();
    EXPECT_EQ(f.Box->verticalScrollBar()->value(), (last + 1) * h - f.Box->viewport()->height());

    // The divider follows the pointer, never below x = 6.
    const int split = f.SplitPos();
    mouse(f.PaintBox1, QEvent::MouseButtonPress, QPoint(split, 5));
    mouse(f.PaintBox1, QEvent::MouseMove, QPoint(3, 5));
    EXPECT_EQ(f.SplitPos(), split);
    mouse(f.PaintBox1, QEvent::MouseMove, QPoint(6, 5));
    EXPECT_EQ(f.SplitPos(), 6);
    mouse(f.PaintBox1, QEvent::MouseMove, QPoint(90, 5));
    mouse(f.PaintBox1, QEvent::MouseButtonRelease, QPoint(90, 5));
    EXPECT_EQ(f.SplitPos(), 90);
    EXPECT_EQ(f.Edit1->x(), 92);
}

TEST(ObjectInspectorWindow, ColourDoubleClickRollingAndEmptyName)
{
    TfrInspForm f;
    int heightChanges = 0;
    std::vector<int> committed;
    f.OnValueChange = [&](int index) { committed.push_back(index); };
    f.OnHeightChanged = [&](TfrInspForm &) { ++heightChanges; };
    f.AddRow("FillColor", Variant(0xFF), {}, {}, std::nullopt, reports::pkColor);
    f.AddRow("Name", Variant(QStringLiteral("Memo1")), {}, {}, std::nullopt, reports::pkString | reports::pkSingleOnly);
    f.show();
    f.RefreshRows();
    EXPECT_EQ(f.RowText(0), "clRed");
    {
        testsupport::ScriptedAnswers answers;
        reply(answers, 0x123456);
        f.Edit1DblClick();
    }
    EXPECT_EQ(f.RowText(0), "$123456");
    EXPECT_EQ(f.GetPropertyValue(0).toInt(), 0x123456);
    EXPECT_EQ(committed, std::vector<int>{0});

    f.SelectRow(1);
    f.Edit1->setText("");
    f.Edit1->setModified(true);
    key(f.Edit1, Qt::Key_Return);
    EXPECT_EQ(f.RowText(1), "Memo1");
    EXPECT_EQ(committed.size(), 1u);

    f.RollClick();
    EXPECT_TRUE(f.RolledUp());
    EXPECT_FALSE(f.Box->isVisible());
    f.ShowUnrolled();
    EXPECT_FALSE(f.RolledUp());
    EXPECT_TRUE(f.Box->isVisible());
    EXPECT_EQ(heightChanges, 2);
    EXPECT_EQ(f.Rows.RowName(f.Rows.Selected()), "Name") << "the last selected property survives";
}

// ---------------------------------------------------------------------------
// In the designer window

class InspectorInDesigner : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports::docking::SetRegistryRoot(library_, QStringLiteral("Software\\ZeraDuvozo\\InspectorInDesigner"));
        InitDesignerUnit(library_);
        auto page = std::make_unique<reports::Page>(library_);
        for (const char *name : {"Memo1", "Memo2"}) {
            auto memo = std::make_unique<reports::MemoView>();
            memo->Name = QString::fromLatin1(name);
            memo->SetBounds(36, name[4] == '1' ? 20 : 60, 72, 20);
            page->Add(std::move(memo));
        }
        auto band = std::make_unique<reports::BandView>();
        band->Name = QStringLiteral("MasterData1");
        band->SetBandType(reports::btMasterData);
        band->SetBounds(0, 120, 700, 40);
        page->Add(std::move(band));
        report_.Pages.push_back(std::move(page));
        report_.FileName = folder_.file(QStringLiteral("plan.frf"));
    }
    int design(const std::function<int(TfrDesignerForm &)> &work, testsupport::ScriptedAnswers &answers)
    {
        answers.dialog([work](QDialog &d) { return work(dynamic_cast<TfrDesignerForm &>(d)); });
        return report_.DesignReport();
    }
    reports::MemoView *memo(const QString &name)
    {
        return dynamic_cast<reports::MemoView *>(report_.FindObject(name));
    }

    reports::ReportLibrary library_;
    reports::TfrReport report_{library_};
    testsupport::TempFolder folder_;
};

TEST_F(InspectorInDesigner, FilledForTheSelectionAndTypedValuesApplied)
{
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            TfrInspForm *f = w.Editors().Inspector();
            EXPECT_NE(f, nullptr);
            if (!f)
                return static_cast<int>(platform::mrCancel);
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(f->windowTitle(), "Инспектор");
            EXPECT_EQ(f->CB1->currentText(), "Page1") << "nothing selected: the page";
            EXPECT_GE(rowOf(*f, "Orientation"), 0);

            // Picked in the object list: selected in the designer.
            f->OnSelectObject("Memo1");
            EXPECT_EQ(f->CB1->currentText(), "Memo1");
            EXPECT_EQ(f->CurrentObject, memo("Memo1"));
            f->CB1DropDown();
            QStringList listed;
            for (int i = 0; i < f->CB1->count(); ++i)
                listed << f->CB1->itemText(i);
            EXPECT_EQ(listed, QStringList({"MasterData1", "Memo1", "Memo2", "Page1"}));

            // A caption typed into "Memo" and a new left edge.
            f->SelectRow(rowOf(*f, "Memo"));
            f->Edit1->setText("Ведомость");
            f->Edit1->setModified(true);
            key(f->Edit1, Qt::Key_Return);
            EXPECT_EQ(memo("Memo1")->Memo, QStringList{"Ведомость"});
            f->SelectRow(rowOf(*f, "Left"));
            f->CommitValue("50");
            EXPECT_EQ(memo("Memo1")->Left, 50);
            EXPECT_TRUE(w.GetModified());
            EXPECT_EQ(f->Rows.RowName(f->Rows.Selected()), "Left") << "the row stays selected after the refill";
            EXPECT_EQ(f->Edit1->text(), "50");
            // In millimetres (a double click on the status bar's first panel).
            w.SetUnits(1);
            EXPECT_EQ(f->RowText(rowOf(*f, "Left")), QString("13") + platform::decimalSeparator() + "89");
            w.SetUnits(0);

            f->resize(240, 420);
            QApplication::processEvents();
            f->grab().save(QDir(testsupport::artefactFolder(QStringLiteral("designerwindow")))
                               .filePath(QStringLiteral("inspector.png")));

            // A text that is no number: an error box, nothing changed.
            reply(answers, platform::mrOk);
            f->Edit1->setText("abc");
            f->Edit1->setModified(true);
            key(f->Edit1, Qt::Key_Return);
            EXPECT_EQ(memo("Memo1")->Left, 50);

            // The font editor: the dialog's changes on both text objects.
            w.SelectObject("Memo1");
            memo("Memo2")->Selected = true;
            w.SelectionChanged();
            EXPECT_EQ(f->CB1->currentIndex(), -1) << "no one object for several";
            const int font = rowOf(*f, "Font");
            EXPECT_GE(font, 0);
            EXPECT_EQ(f->RowText(font), "(Font)");
            EXPECT_TRUE(f->Rows.Row(font).HasEditor());
            platform::FontChoice chosen;
            chosen.name = "Times New Roman";
            chosen.size = 10;
            chosen.charset = 204;
            answers.font(chosen);
            f->SelectRow(font);
            f->EditBtnClick();
            EXPECT_EQ(memo("Memo1")->Font.Name, "Times New Roman");
            EXPECT_EQ(memo("Memo2")->Font.Name, "Times New Roman");

            // The pop-up of two text objects has their own items after the
            // seven fixed ones; with the band too, only the fixed ones.
            w.Editors().Popup1Popup();
            EXPECT_GT(w.Editors().Popup1->actions().size(), 7);
            report_.FindObject("MasterData1")->Selected = true;
            w.Editors().Popup1Popup();
            EXPECT_EQ(w.Editors().Popup1->actions().size(), 7);

            // The toolbars menu hides and shows it; F11 shows it unrolled.
            w.Pan5->trigger();
            EXPECT_FALSE(f->isVisible());
            w.InspectorKey->trigger();
            EXPECT_TRUE(f->isVisible());
            f->RollClick();
            w.InspectorKey->trigger();
            EXPECT_FALSE(f->RolledUp());
            w.SetModified(false);
            w.ExitBClick();
            return w.result();
        },
        answers);
    EXPECT_TRUE(answers.exhausted());
    EXPECT_EQ(answers.messages().size(), 1u);
}

// A preview builds the template anew: meanwhile the inspector holds no
// object of the old one; afterwards it shows the page again.
TEST_F(InspectorInDesigner, PreviewLeavesTheInspectorNoOldObject)
{
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            TfrInspForm *f = w.Editors().Inspector();
            w.SelectObject("Memo1");
            EXPECT_EQ(f->CurrentClassName(), "TfrMemoView");
            // Hidden as the build starts, the current object is let go.
            f->SetRowsHidden(true);
            EXPECT_EQ(f->CurrentObject, nullptr);
            EXPECT_EQ(f->CurrentClassName(), "TfrMemoView") << "painted from the text kept";
            f->CB1->grab();
            f->SetRowsHidden(false);
            w.FileBtn4Click();
            EXPECT_FALSE(f->RowsHidden());
            EXPECT_EQ(f->CurrentObject, report_.Pages.front().get());
            EXPECT_EQ(f->CB1->currentText(), "Page1");
            w.SetModified(false);
            w.ExitBClick();
            return w.result();
        },
        answers);
    EXPECT_TRUE(answers.exhausted());
}

// The editor hooks on an object whose contents may not be edited: the text,
// tag, picture and font editors stay shut; the restrictions editor opens and
// its bits go to every selected object.
TEST_F(InspectorInDesigner, RestrictedObjectsKeepTheirEditorsShut)
{
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            TfrObjectEditors &e = w.Editors();
            int opened = 0;
            const auto count = [&opened](TfrView &) {
                ++opened;
                return false;
            };
            e.TextEditor = count;
            e.TagEditor = count;
            e.PictureEditor = count;
            quint16 shown = 0xFFFF;
            e.RestrictionsDialog = [&shown](quint16 current) -> std::optional<quint16> {
                shown = current;
                return quint16(reports::frrfDontMove | reports::frrfDontSize);
            };
            reports::MemoView *m1 = memo("Memo1");
            m1->Restrictions = reports::frrfDontEditContents;
            memo("Memo2")->Restrictions = reports::frrfDontEditContents;
            w.SelectObject("Memo1");
            memo("Memo2")->Selected = true;
            const reports::EditorHooks &hooks = library_.Editors;
            hooks.Memo(m1);
            hooks.Tag(m1);
            hooks.Picture(m1);
            hooks.Font(nullptr); // no font dialog: none is scripted
            EXPECT_EQ(opened, 0);
            hooks.Restrictions(m1);
            EXPECT_EQ(shown, reports::frrfDontEditContents);
            EXPECT_EQ(m1->Restrictions, reports::frrfDontMove | reports::frrfDontSize);
            EXPECT_EQ(memo("Memo2")->Restrictions, reports::frrfDontMove | reports::frrfDontSize);
            // Now free to edit: the text editor opens on it.
            hooks.Memo(m1);
            EXPECT_EQ(opened, 1);
            w.SetModified(false);
            w.ExitBClick();
            return w.result();
        },
        answers);
    EXPECT_TRUE(answers.exhausted());
    EXPECT_TRUE(answers.messages().empty());
}

} // namespace
