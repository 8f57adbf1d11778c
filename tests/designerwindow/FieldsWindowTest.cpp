// The database fields window on the offscreen platform: its splitter and
// rolled-up state kept in the settings, the data set remembered across
// openings, what a drag carries, and a field dropped on the designer's page.

#include "reportdesigner/DesignSurface.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/FieldsWindow.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"

#include "support/ScriptedAnswers.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace reportdesigner;

FieldSource demoSource()
{
    FieldSource s;
    s.Datasets = [] { return QStringList{QStringLiteral("Customers"), QStringLiteral("Orders")}; };
    s.Fields = [](const QString &d) {
        return d == QStringLiteral("Customers") ? QStringList{QStringLiteral("Name"), QStringLiteral("City")}
                                                : QStringList{QStringLiteral("No")};
    };
    return s;
}

using windowtest::mouse;

// Delivers posted deferred deletions at once, so a window that schedules its own deletion when
// closed is gone before the next open() and the QPointer reads null. The caller must pass a live
// window, since `w` is dereferenced unchecked.
void closeAndFree(QPointer<TfrInsFieldsForm> &w)
{
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class FieldsWindow : public ::testing::Test {
protected:
    // The settings root points at a key used only by this test, so splitter and rolled-up state
    // start from here. LastDataset is static and outlives each window, so it is cleared to make
    // every test open on the first data set.
    void SetUp() override
    {
        reports::docking::SetRegistryRoot(library, QStringLiteral("Software\\ZeraDuvozo\\FieldsWindowTest"));
        TfrInsFieldsForm::LastDataset().clear();
    }
    QPointer<TfrInsFieldsForm> open()
    {
        // The window has no parent, so only closeAndFree frees it. The QPointer lets the tests see
        // that deletion.
        QPointer<TfrInsFieldsForm> w = new TfrInsFieldsForm(library, demoSource(), nullptr);
        w->show();
        return w;
    }

    reports::ReportLibrary library;
};

TEST_F(FieldsWindow, TheSplitterAndTheRolledUpStateAreKept)
{
    QPointer<TfrInsFieldsForm> w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Вставка поля БД"));
    EXPECT_EQ(w->DatasetsLB->height(), 120);
    // Pressing at y 1 and moving to y 31 drags the splitter 30 pixels down, so the list grows from
    // 120 to 150. The release back at y 1 does not undo it: the move, not the release point, sets
    // the size.
    mouse(w->Splitter, QEvent::MouseButtonPress, QPoint(5, 1));
    mouse(w->Splitter, QEvent::MouseMove, QPoint(5, 31));
    mouse(w->Splitter, QEvent::MouseButtonRelease, QPoint(5, 1));
    EXPECT_EQ(w->DatasetsLB->height(), 150);
    // The fields list starts 2 pixels below the data set list's bottom edge, at 150 + 2.
    EXPECT_EQ(w->FieldsLB->y(), 152);
    closeAndFree(w);
    EXPECT_TRUE(w.isNull()) << "closing frees the window";

    w = open();
    EXPECT_EQ(w->DatasetsLB->height(), 150) << "the next opening restores the height";
    // ToggleRoll hides the data set list. Closing while rolled up stores that state, which the
    // next open() reads back.
    w->ToggleRoll();
    EXPECT_TRUE(w->RolledUp());
    EXPECT_FALSE(w->DatasetsLB->isVisibleTo(w));
    closeAndFree(w);

    w = open();
    EXPECT_FALSE(w->DatasetsLB->isVisibleTo(w)) << "saved rolled up, it opens rolled up";
    w->Unroll();
    EXPECT_TRUE(w->DatasetsLB->isVisibleTo(w));
    EXPECT_EQ(w->height(), 300) << "unrolled to the default height";
    closeAndFree(w);
}

TEST_F(FieldsWindow, TheDatasetChosenLastIsSelectedAgainAndADragCarriesTheField)
{
    QPointer<TfrInsFieldsForm> w = open();
    // With LastDataset cleared, row 0 ("Customers") is chosen, and demoSource gives it two fields.
    EXPECT_EQ(w->DatasetsLB->currentRow(), 0);
    ASSERT_EQ(w->FieldsLB->count(), 2);
    w->DatasetsLB->setCurrentRow(1);
    ASSERT_EQ(w->FieldsLB->count(), 1);
    closeAndFree(w);
    // Closing stores the chosen data set's name, not its row.
    EXPECT_EQ(TfrInsFieldsForm::LastDataset(), QStringLiteral("Orders"));

    w = open();
    EXPECT_EQ(w->DatasetsLB->currentRow(), 1);
    w->DatasetsLB->setCurrentRow(0);
    w->FieldsLB->setCurrentRow(0);
    // The caller owns the returned mime data. The payload is the data set, a dot and the field in
    // double quotes, the same text ChosenField holds.
    std::unique_ptr<QMimeData> data(w->FieldDragData());
    EXPECT_EQ(QString::fromUtf8(data->data(FieldDragMime())), QStringLiteral("Customers.\"Name\""));
    EXPECT_EQ(w->ChosenField, QStringLiteral("Customers.\"Name\""));
    closeAndFree(w);
}

// In the designer: the window opens with a template as its setting says, the
// toolbars menu closes it, and a field dropped on the page becomes a text
// object showing it.
TEST_F(FieldsWindow, TheDesignerOpensItAndTakesItsFields)
{
    InitDesignerUnit(library);
    reports::TfrReport report(library);
    report.Pages.push_back(std::make_unique<reports::Page>(library));
    testsupport::ScriptedAnswers answers;
    answers.dialog([&](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        EXPECT_NE(w.FieldsWindow(), nullptr) << "\"isVisible\" is on by default";
        // The toolbars menu's aboutToShow is emitted by hand, so Pan8's check mark is refreshed to
        // match the open fields window before it is read.
        emit w.N37->aboutToShow();
        EXPECT_TRUE(w.Pan8->isChecked());
        w.Pan8->trigger();
        // Triggering Pan8 closes the window. Flushing deferred deletions lets FieldsWindow()
        // report null straight away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.FieldsWindow(), nullptr);

        QMimeData data;
        data.setData(FieldDragMime(), QStringLiteral("Customers.\"Name\"").toUtf8());
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The enter event must be accepted, or the surface would not take the following move and
        // drop. The drop lands at (120, 104).
        QApplication::sendEvent(w.DesignSurface, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(QPoint(120, 104), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.DesignSurface, &move);
        QDropEvent drop(QPointF(120, 104), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.DesignSurface, &drop);
        EXPECT_TRUE(drop.isAccepted());
        d.done(platform::mrCancel);
        return int(platform::mrCancel);
    });
    // Answers the save question asked as the designer closes, so nothing is written to a file.
    answers.reply(platform::mrNo); // not saved
    report.DesignReport();
    ASSERT_EQ(report.Pages.front()->Objects.size(), 1u);
    EXPECT_EQ(report.Pages.front()->Objects.front()->Memo, QStringList{QStringLiteral("[Customers.\"Name\"]")});
    // The default passed is true. Reading false therefore shows that closing through the menu
    // stored the window as not visible.
    EXPECT_FALSE(reports::docking::ReadBoolSetting(library, FieldsWindowSection(), QStringLiteral("isVisible"), true))
        << "closed, it stays closed next time";
}

} // namespace
