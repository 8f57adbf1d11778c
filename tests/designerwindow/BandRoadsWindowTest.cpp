// A band's height in the designer window as an author changes it: Shift+Up
// on the data band stops at its row of texts and says why in a message box;
// the report title typed 260 high in the inspector, or its bottom edge
// dragged down with the mouse, moves the bands below down, and one undo
// puts the whole page back.

#include "reportdesigner/DesignSurface.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/ObjectEditors.h"
#include "reportdesigner/ObjectInspector.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/output/Docking.h"

#include "support/ScriptedAnswers.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using namespace reportdesigner;

// "name top height" of every object of the page, in list order.
std::string places(const reports::Page &page)
{
    QStringList out;
    for (const auto &o : page.Objects)
        out << QStringLiteral("%1 %2 %3").arg(o->Name).arg(o->Top).arg(o->Height);
    return out.join(u'/').toStdString();
}

void mouseHolding(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A drag with the left button, a pixel at a time down or up.
void dragDown(QWidget *w, QPoint from, int by)
{
    mouseHolding(w, QEvent::MouseMove, from, Qt::NoButton);
    mouseHolding(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= std::abs(by); ++i)
        mouseHolding(w, QEvent::MouseMove, from + QPoint(0, by > 0 ? i : -i), Qt::LeftButton);
    mouseHolding(w, QEvent::MouseButtonRelease, from + QPoint(0, by), Qt::NoButton);
}

class BandRoadsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports::docking::SetRegistryRoot(library_, QStringLiteral("Software\\ZeraDuvozo\\BandRoadsWindowTest"));
        InitDesignerUnit(library_);
        auto page = std::make_unique<reports::Page>(library_);
        auto band = [&](const char *name, int type, int top, int height) {
            auto b = reports::CreateViewOfType(gtBand, QString(), library_);
            b->Name = QString::fromLatin1(name);
            static_cast<reports::BandView &>(*b).SetBandType(type);
            b->SetBounds(0, top, 700, height);
            page->Add(std::move(b));
        };
        auto memo = [&](const char *name, int left, int top, int width, int height) {
            auto m = reports::CreateViewOfType(gtMemo, QString(), library_);
            m->Name = QString::fromLatin1(name);
            m->SetBounds(left, top, width, height);
            page->Add(std::move(m));
        };
        band("ReportTitle1", reports::btReportTitle, 32, 132);
        band("MasterData1", reports::btMasterData, 192, 30);
        band("ReportSummary1", reports::btReportSummary, 300, 40);
        memo("Head", 97, 32, 500, 16);
        memo("Upright", 32, 60, 40, 104);
        memo("Cell1", 88, 196, 102, 20);
        memo("Total", 88, 310, 102, 20);
        report_.Pages.push_back(std::move(page));
    }

    reports::ReportLibrary library_;
    reports::TfrReport report_{library_};
};

TEST_F(BandRoadsWindowTest, EveryRoadKeepsTheBandsInOrderAndAsHighAsTheirObjects)
{
    const reports::Page &page = *report_.Pages.front();
    const std::string initial = places(page);
    testsupport::ScriptedAnswers answers;
    answers.dialog([&](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        w.resize(1100, 800);
        w.show();
        QApplication::processEvents();
        w.Controller().Options().GridAlign = false;

        // Shift+Up six times: the band is as high as its row (24); the
        // seventh press is refused in a message box naming the band.
        w.SelectObject(QStringLiteral("MasterData1"));
        for (int i = 0; i < 6; ++i)
            windowtest::key(&w, Qt::Key_Up, Qt::ShiftModifier);
        EXPECT_EQ(report_.FindObject("MasterData1")->Height, 24);
        EXPECT_TRUE(answers.messages().empty());
        reply(answers, platform::mrOk);
        windowtest::key(&w, Qt::Key_Up, Qt::ShiftModifier);
        EXPECT_EQ(report_.FindObject("MasterData1")->Height, 24);
        EXPECT_TRUE(answers.exhausted());
        EXPECT_EQ(answers.messages().size(), 1u);
        if (!answers.messages().empty()) {
            EXPECT_EQ(answers.messages().back().type, platform::MsgType::Error);
            EXPECT_EQ(answers.messages().back().text.toStdString(),
                      "Высота секции MasterData1 не может быть меньше 24: столько занимают её объекты.");
        }
        const std::string shrunk = places(page);

        // The title typed 260 high in the inspector: the bands below and
        // their objects move down by 128; one undo puts them all back.
        w.SelectObject(QStringLiteral("ReportTitle1"));
        TfrInspForm *inspector = w.Editors().Inspector();
        EXPECT_NE(inspector, nullptr);
        if (inspector) {
            for (int i = 0; i < inspector->RowCount(); ++i)
                if (inspector->Rows.RowName(i) == u"Height")
                    inspector->SelectRow(i);
            inspector->Edit1->setText(QStringLiteral("260"));
            inspector->Edit1->setModified(true);
            windowtest::key(inspector->Edit1, Qt::Key_Return);
        }
        EXPECT_EQ(places(page), "ReportTitle1 32 260/MasterData1 320 24/ReportSummary1 428 40/Head 32 16/"
                                "Upright 60 104/Cell1 324 20/Total 438 20");
        w.UndoBClick();
        EXPECT_EQ(places(page), shrunk);

        // The title's bottom edge dragged 40 down with the mouse: the same.
        w.SelectObject(QStringLiteral("ReportTitle1"));
        const reports::View *title = report_.FindObject("ReportTitle1");
        dragDown(w.DesignSurface, QPoint(title->Left + title->Width / 2, title->Top + title->Height), 40);
        EXPECT_EQ(places(page), "ReportTitle1 32 172/MasterData1 232 24/ReportSummary1 340 40/Head 32 16/"
                                "Upright 60 104/Cell1 236 20/Total 350 20");
        w.UndoBClick();
        EXPECT_EQ(places(page), shrunk);
        // The six presses taken are six steps; the refused one left none.
        for (int i = 0; i < 6; ++i)
            w.UndoBClick();
        EXPECT_EQ(places(page), initial);
        EXPECT_FALSE(w.History.CanUndo());
        report_.Modified = false;
        w.ExitBClick();
        return w.result();
    });
    report_.DesignReport();
    EXPECT_TRUE(answers.exhausted());
}

} // namespace
