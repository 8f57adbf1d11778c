// The window that stands for a dialog page and the about box: showing a
// dialog page moves the surface into a window of its own placed as the page
// says, a report page takes it back; moving or resizing that window gives
// the page its place; the window's keys reach the designer's commands; the
// about box opens from the "?" menu and closes with OK.

#include "reportdesigner/AboutForm.h"
#include "reportdesigner/DesignerComponent.h"
#include "reportdesigner/DesignSurface.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/PageForm.h"
#include "reportdesigner/core/Clipboard.h"
#include "reports/language/ResourceTexts.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"
#include "reports/ui/DockWidgets.h"
#include "reports/ui/SpeedButton.h"

#include "support/ScriptedAnswers.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

using namespace reportdesigner;

// A report page, then a dialog page with two text objects on it.
class PageFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports::docking::SetRegistryRoot(library_, QStringLiteral("Software\\ZeraDuvozo\\PageFormTest"));
        InitDesignerUnit(library_);
        report_.Pages.push_back(std::make_unique<reports::Page>(library_));
        report_.Pages.back()->Name = QStringLiteral("Page1");
        auto dialog = std::make_unique<reports::Page>(library_);
        dialog->Name = QStringLiteral("Page2");
        dialog->PageType = 1;
        dialog->Caption = QStringLiteral("Параметры отчета");
        dialog->WindowLeft = 240;
        dialog->WindowTop = 130;
        dialog->WindowWidth = 360;
        dialog->WindowHeight = 280;
        for (int i = 0; i < 2; ++i) {
            auto memo = std::make_unique<reports::MemoView>();
            memo->Name = QStringLiteral("Memo%1").arg(i + 1);
            memo->SetBounds(20, 20 + 40 * i, 100, 24);
            dialog->Add(std::move(memo));
        }
        dialog_ = dialog.get();
        report_.Pages.push_back(std::move(dialog));
        DesignerClipboard::Instance().Clear();
    }
    void TearDown() override
    {
        DesignerClipboard::Instance().Clear();
    }
    void design(const std::function<void(TfrDesignerForm &)> &work, testsupport::ScriptedAnswers &answers)
    {
        answers.dialog([work](QDialog &d) {
            auto &w = dynamic_cast<TfrDesignerForm &>(d);
            work(w);
            w.SetModified(false);
            w.ExitBClick();
            return w.result();
        });
        report_.DesignReport();
    }
    static void press(QWidget *w, int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent e(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(w, &e);
    }
    static int selected(const reports::Page &page)
    {
        int n = 0;
        for (const auto &o : page.Objects)
            n += o->Selected ? 1 : 0;
        return n;
    }

    reports::ReportLibrary library_;
    reports::TfrReport report_{library_};
    reports::Page *dialog_ = nullptr;
};

// The dialog page's window holds the surface, placed, named and sized as
// the page says, and refuses to close; the report tools give way to the
// dialog page's. A report page takes the surface back and frees the window;
// merely showing the pages changes nothing of the report.
TEST_F(PageFormTest, SwitchingPagesMovesTheSurfaceBetweenTheWindows)
{
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            ASSERT_EQ(w.DialogPageWindow, nullptr);
            ASSERT_EQ(w.ScrollBox1->widget(), w.DesignSurface);
            w.ShowPage(1);
            QCoreApplication::processEvents();
            TfrPageForm *window = w.DialogPageWindow;
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(w.DesignSurface->parentWidget(), window);
            EXPECT_EQ(w.ScrollBox1->widget(), nullptr);
            EXPECT_TRUE(window->isWindow());
            EXPECT_EQ(window->parentWidget(), &w) << "owned by the designer, so it stays above it";
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Параметры отчета"));
            EXPECT_EQ(window->PageGeometry(), QRect(240, 130, 360, 280));
            EXPECT_EQ(w.DesignSurface->size(), QSize(360, 280));
            EXPECT_TRUE(w.ObjectTools[0]->isVisibleTo(&w)) << "the select tool stays";
            for (size_t i = 1; i < 6; ++i)
                EXPECT_TRUE(w.ObjectTools[i]->isHidden()) << i;
            window->close();
            EXPECT_TRUE(window->isVisible()) << "the window closes with the dialog page only";
            EXPECT_FALSE(w.GetModified());

            w.ShowPage(0);
            EXPECT_EQ(w.DialogPageWindow, nullptr);
            EXPECT_EQ(w.ScrollBox1->widget(), w.DesignSurface);
            EXPECT_FALSE(w.ObjectTools[1]->isHidden());
            EXPECT_FALSE(w.ObjectTools[3]->isHidden());
            EXPECT_FALSE(w.GetModified());

            // A new dialog form opens in a window of its own at once.
            w.PgB4Click();
            ASSERT_NE(w.DialogPageWindow, nullptr);
            EXPECT_EQ(w.DesignSurface->parentWidget(), w.DialogPageWindow);
            EXPECT_EQ(w.Tab1->currentIndex(), 2);
            // From one dialog page to another the window stays and takes the
            // other page's place.
            w.ShowPage(1);
            ASSERT_NE(w.DialogPageWindow, nullptr);
            EXPECT_EQ(w.DialogPageWindow->windowTitle(), QStringLiteral("Параметры отчета"));
            EXPECT_TRUE(w.ObjectTools[1]->isHidden());
        },
        answers);
    EXPECT_TRUE(answers.exhausted());
}

// As the map program opens the designer (its designer component hides the
// buttons of unavailable commands), with an add-in shown on report pages
// and a dialog control, an add-in registered hidden: a dialog form added and
// shown leaves the select tool and the dialog control; a report page shown
// afterwards has its own tools back exactly, round after round.
TEST_F(PageFormTest, AReportPageAfterADialogPageHasItsToolsBack)
{
    TfrDesigner component;
    ASSERT_TRUE(component.HideDisabledButtons);
    library_.AddIns.push_back({QStringLiteral("TfrShownAddIn"), nullptr, QString(), QStringLiteral("Объект"), 0});
    library_.AddIns.push_back({QStringLiteral("TfrDialogControl"), nullptr, QString(), QStringLiteral("Кнопка"), 1});
    report_.Pages.pop_back(); // the report page alone
    // The tools shown, each in its place after the one before it.
    const auto shown = [](TfrDesignerForm &w) {
        std::vector<bool> tools;
        int last = -1;
        for (const reports::TfrSpeedButton *b : w.ObjectTools) {
            tools.push_back(!b->isHidden());
            if (b->isHidden())
                continue;
            const int at = w.Panel4->Vertical() ? b->y() : b->x();
            EXPECT_GT(at, last) << b->objectName().toStdString() << " out of its order";
            last = at;
        }
        return tools;
    };
    const std::vector<bool> reportTools{true, true, true, true, true, true, true, false};
    const std::vector<bool> dialogTools{true, false, false, false, false, false, false, true};
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            ASSERT_EQ(w.ObjectTools.size(), reportTools.size());
            w.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(shown(w), reportTools);
            for (int round = 1; round <= 2; ++round) {
                SCOPED_TRACE(round);
                w.PgB4Click();
                ASSERT_NE(w.DialogPageWindow, nullptr);
                EXPECT_EQ(shown(w), dialogTools);
                w.Tab1->setCurrentIndex(0);
                ASSERT_EQ(w.DialogPageWindow, nullptr);
                EXPECT_EQ(shown(w), reportTools);
                // The dialog form shown again from its tab.
                w.Tab1->setCurrentIndex(round);
                EXPECT_EQ(shown(w), dialogTools);
                w.Tab1->setCurrentIndex(0);
                EXPECT_EQ(shown(w), reportTools);
            }
        },
        answers);
    library_.AddIns.clear();
}

// Moving the window reaches the same handler as resizing it: either gives
// the page the window's place and marks the report modified; the surface
// follows the new size.
TEST_F(PageFormTest, MoveAndResizeOfTheWindowGiveThePageItsPlace)
{
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            w.ShowPage(1);
            TfrPageForm *window = w.DialogPageWindow;
            ASSERT_NE(window, nullptr);
            QCoreApplication::processEvents();
            ASSERT_FALSE(w.GetModified());
            int calls = 0;
            const std::function<void()> handler = window->OnResize;
            window->OnResize = [&] {
                ++calls;
                handler();
            };
            window->move(300, 210);
            QCoreApplication::processEvents();
            EXPECT_GE(calls, 1);
            EXPECT_EQ(dialog_->WindowLeft, 300);
            EXPECT_EQ(dialog_->WindowTop, 210);
            EXPECT_EQ(dialog_->WindowWidth, 360);
            EXPECT_TRUE(w.GetModified());

            w.SetModified(false);
            window->resize(420, 300);
            QCoreApplication::processEvents();
            EXPECT_EQ(dialog_->WindowWidth, 420);
            EXPECT_EQ(dialog_->WindowHeight, 300);
            EXPECT_EQ(w.DesignSurface->size(), QSize(420, 300));
            EXPECT_TRUE(w.GetModified());
        },
        answers);
}

// The window's keys: Ctrl+A selects all, Ctrl+C copies, Ctrl+V pastes and
// Ctrl+X cuts, as the designer's own Ctrl+Insert, Shift+Insert and
// Shift+Delete do; an arrow steps to the nearest object.
TEST_F(PageFormTest, KeysOfTheWindowReachTheDesigner)
{
    testsupport::ScriptedAnswers answers;
    design(
        [&](TfrDesignerForm &w) {
            w.ShowPage(1);
            TfrPageForm *window = w.DialogPageWindow;
            ASSERT_NE(window, nullptr);
            press(window, Qt::Key_A, Qt::ControlModifier);
            EXPECT_EQ(selected(*dialog_), 2);
            EXPECT_EQ(w.Controller().SelectedCount(), 2);
            press(window, Qt::Key_C, Qt::ControlModifier);
            EXPECT_TRUE(DesignerClipboard::Instance().CanPaste());
            EXPECT_EQ(dialog_->Objects.size(), 2u);
            press(window, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(dialog_->Objects.size(), 4u);
            w.Controller().SelectOnly(3);
            press(window, Qt::Key_X, Qt::ControlModifier);
            EXPECT_EQ(dialog_->Objects.size(), 3u);
            // Memo1 above Memo2: Down from Memo1 selects Memo2.
            w.Controller().SelectOnly(0);
            press(window, Qt::Key_Down, Qt::NoModifier);
            ASSERT_EQ(w.Controller().SelectedCount(), 1);
            EXPECT_TRUE(dialog_->Objects[1]->Selected);
        },
        answers);
}

// "?" → "О программе...": the program's name on the panel, no addresses;
// a drag on the panel moves the window; OK closes it.
TEST_F(PageFormTest, AboutBoxOpensFromTheMenuAndClosesWithOk)
{
    testsupport::ScriptedAnswers answers;
    bool shown = false;
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("2.2.0.2"));
    design(
        [&](TfrDesignerForm &w) {
            answers.dialog([&](QDialog &d) {
                auto *about = dynamic_cast<TfrAboutForm *>(&d);
                EXPECT_NE(about, nullptr);
                if (!about)
                    return int(platform::mrCancel);
                shown = true;
                EXPECT_EQ(about->windowTitle(), QStringLiteral("О программе"));
                EXPECT_EQ(about->Label1->text(), QCoreApplication::applicationName());
                EXPECT_EQ(about->Label2->text(), QStringLiteral("версия 2.2.0.2"));
                about->move(100, 100);
                const QPoint from = about->Panel1->mapToGlobal(QPoint(5, 5));
                QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(from), Qt::LeftButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(about->Panel1, &down);
                QMouseEvent move(QEvent::MouseMove, QPointF(35, 25), QPointF(from + QPoint(30, 20)),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(about->Panel1, &move);
                QMouseEvent up(QEvent::MouseButtonRelease, QPointF(35, 25), QPointF(from + QPoint(30, 20)),
                               Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(about->Panel1, &up);
                EXPECT_EQ(about->pos(), QPoint(130, 120));
                about->Button1->click();
                return about->result();
            });
            EXPECT_EQ(w.N34->text(), reports::GetResourceText(53187));
            w.N34->trigger();
        },
        answers);
    QCoreApplication::setApplicationVersion(version);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(answers.exhausted());
}

} // namespace
