// A design session as a user has it: the coordinate list's template opened
// in the designer through the report, a text object dragged with the grid,
// another resized, the title's caption typed into the object inspector, a
// Page footer band and a line in it inserted, the template saved and the
// window closed; then the report engine builds the saved template over a
// parcel of the demo project, and the built page shows the changes.

#include "mapreports/CoordinateList.h"
#include "mapreports/FrameReports.h"
#include "reportdesigner/BandDialogs.h"
#include "reportdesigner/DesignSurface.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reportdesigner/ObjectEditors.h"
#include "reportdesigner/ObjectInspector.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/model/TextLayout.h"
#include "reports/output/Docking.h"
#include "reports/ui/SpeedButton.h"

#include "DesignerTestSupport.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace reportdesigner;

void mouseHolding(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers mods = {})
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, mods);
    QApplication::sendEvent(w, &e);
}

// A drag with the left button, one pixel at a time.
void drag(QWidget *w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
{
    mouseHolding(w, QEvent::MouseMove, from, Qt::NoButton, mods);
    mouseHolding(w, QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
    QPoint at = from;
    while (at != to) {
        at += QPoint(at.x() < to.x() ? 1 : at.x() > to.x() ? -1 : 0, at.y() < to.y() ? 1 : at.y() > to.y() ? -1 : 0);
        mouseHolding(w, QEvent::MouseMove, at, Qt::LeftButton, mods);
    }
    mouseHolding(w, QEvent::MouseButtonRelease, to, Qt::NoButton, mods);
}

struct Box {
    int left, top, width, height;
};
Box boxOf(const reports::View *v) { return {v->Left, v->Top, v->Width, v->Height}; }

// The built page's objects as "name x y w h".
// The built page's objects as "name x y w h", and their texts by name.
QStringList builtPage(reports::TfrReport &report, std::map<QString, QStringList> *texts = nullptr)
{
    QStringList out;
    if (report.EMFPages->Count() < 1)
        return out;
    report.EMFPages->ObjectsToPage(0);
    for (const auto &o : (*report.EMFPages)[0].Page->Objects) {
        out << QStringLiteral("%1 %2 %3 %4 %5").arg(o->Name).arg(o->Left).arg(o->Top).arg(o->Width).arg(o->Height);
        if (texts)
            (*texts)[o->Name] = o->Memo;
    }
    (*report.EMFPages)[0].Page.reset();
    return out;
}

using designertest::setListVariables;

TEST(DesignerScenario, EditTheCoordinateListAndBuildIt)
{
    reports::ReportLibrary library;
    InitDesignerUnit(library);
    reports::docking::SetRegistryRoot(library, QStringLiteral("Software\\ZeraDuvozo\\DesignerScenario"));
    testsupport::TempFolder folder;
    const QString sheet = designertest::copyCoordinateList(folder);
    ASSERT_FALSE(sheet.isEmpty());
    reports::FrameReportEngine engine(library);
    ASSERT_TRUE(engine.LoadFromFile(sheet));
    reports::TfrReport &report = engine.Report();
    const Box title = boxOf(report.FindObject(QStringLiteral("Memo1")));
    const Box total = boxOf(report.FindObject(QStringLiteral("Total2")));

    Box moved{}, resized{}, footer{}, line{};
    const QString caption = QStringLiteral("Каталог координат участка");
    testsupport::ScriptedAnswers answers;
    answers.dialog([&](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        w.resize(1100, 800);
        w.show();
        QApplication::processEvents();
        QWidget *surface = w.DesignSurface;
        // The title dragged by 13, 9 with the grid of 4: it moves by whole
        // grid steps.
        const QPoint grip(title.left + 10, title.top + 5);
        drag(surface, grip, grip + QPoint(13, 9));
        moved = boxOf(report.FindObject(QStringLiteral("Memo1")));
        // The second total selected and made narrower.
        const QPoint centre(total.left + total.width / 2, total.top + total.height / 2);
        drag(surface, centre, centre);
        // Its right edge dragged 40 to the left (its top and bottom edges
        // touch the totals above and below it).
        const QPoint edge(total.left + total.width, total.top + total.height / 2);
        drag(surface, edge, edge - QPoint(40, 0));
        resized = boxOf(report.FindObject(QStringLiteral("Total2")));
        // The title's caption typed into the inspector's "Memo" row.
        w.SelectObject(QStringLiteral("Memo1"));
        TfrInspForm *inspector = w.Editors().Inspector();
        EXPECT_TRUE(inspector && inspector->isVisible());
        if (inspector) {
            for (int i = 0; i < inspector->RowCount(); ++i)
                if (inspector->Rows.RowName(i) == u"Memo")
                    inspector->SelectRow(i);
            inspector->Edit1->setText(caption);
            inspector->Edit1->setModified(true);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(inspector->Edit1, &enter);
        }
        EXPECT_EQ(report.FindObject(QStringLiteral("Memo1"))->Memo, QStringList{caption});
        // A band below the summary: the band-type dialog answers Page footer.
        w.ObjectTools[3]->OnClick();
        drag(surface, QPoint(20, 340), QPoint(300, 380));
        for (const auto &v : report.Pages.front()->Objects)
            if (const auto *b = AsBand(v.get()); b && b->GetBandType() == reports::btPageFooter)
                footer = boxOf(b);
        // A line across the new band.
        w.ObjectTools[5]->OnClick();
        drag(surface, QPoint(footer.left + 80, footer.top + 12), QPoint(footer.left + 480, footer.top + 12));
        for (const auto &v : report.Pages.front()->Objects)
            if (v->ObjectType == 4)
                line = boxOf(v.get());
        // The title selected again, as the picture of the designer shows it.
        drag(surface, grip + QPoint(12, 8), grip + QPoint(12, 8));
        QApplication::processEvents();
        w.grab().save(QDir(testsupport::artefactFolder(QStringLiteral("designerwindow")))
                          .filePath(QStringLiteral("designer.png")));
        EXPECT_TRUE(w.GetModified());
        EXPECT_TRUE(w.FileBtn3Click());
        EXPECT_FALSE(w.GetModified());
        w.ExitBClick();
        return w.result();
    });
    answers.dialog([](QDialog &d) {
        auto &types = dynamic_cast<TfrBandTypesForm &>(d);
        EXPECT_FALSE(types.Buttons[reports::btPageHeader]->isEnabled()) << "the page has its page header";
        types.Buttons[reports::btPageFooter]->click();
        return platform::mrOk;
    });
    EXPECT_EQ(report.DesignReport(), platform::mrOk);
    EXPECT_TRUE(answers.exhausted());
    EXPECT_TRUE(answers.messages().empty());

    EXPECT_EQ(moved.left, title.left + 12);
    EXPECT_EQ(moved.top, title.top + 8);
    EXPECT_EQ(resized.width, total.width - 40);
    EXPECT_EQ(resized.left, total.left);
    EXPECT_EQ(resized.height, total.height);
    ASSERT_GT(footer.height, 0) << "a Page footer band was inserted";
    ASSERT_GT(line.width, 0) << "a line was inserted";
    EXPECT_EQ(line.height, 0);

    // The saved template over the first parcel of the demo project.
    const reports::CoordinateList list = designertest::demoParcelList();
    ASSERT_FALSE(list.Rows.empty());
    reports::WriteCoordinateTable(folder.file(QStringLiteral("points.db")), list.Rows);
    reports::FrameReportEngine again(library);
    ASSERT_TRUE(again.LoadFromFile(sheet));
    setListVariables(again, list);
    ASSERT_GE(again.QueryRowCount(folder.path(), QStringLiteral("points.db")), 1);
    ASSERT_TRUE(again.Report().PrepareReport());
    std::map<QString, QStringList> texts;
    const QStringList page = builtPage(again.Report(), &texts);
    const auto find = [&page](const QString &name) {
        for (const QString &line : page)
            if (line.section(u' ', 0, 0) == name)
                return line.split(u' ');
        return QStringList();
    };
    const QStringList builtTitle = find(QStringLiteral("Memo1"));
    ASSERT_FALSE(builtTitle.isEmpty()) << page.join(u'\n').toStdString();
    EXPECT_EQ(builtTitle[1].toInt(), title.left + 12);
    EXPECT_EQ(texts[QStringLiteral("Memo1")], QStringList{caption}) << "the caption typed in the inspector";
    const QStringList builtTotal = find(QStringLiteral("Total2"));
    ASSERT_FALSE(builtTotal.isEmpty());
    EXPECT_EQ(builtTotal[3].toInt(), total.width - 40);
    // The line prints with the page footer at the foot of the page.
    const QStringList builtLine = find(QStringLiteral("Line1"));
    ASSERT_FALSE(builtLine.isEmpty()) << page.join(u'\n').toStdString();
    EXPECT_EQ(builtLine[3].toInt(), line.width);
    EXPECT_GT(builtLine[2].toInt(), again.Report().Pages.front()->PaperHeightUnits() / 2);
}

} // namespace

namespace {

// The coordinate list's title changed in the designer, undone and redone
// from the edit menu, the title copied and pasted once more, the template
// saved as a new ".frf" through the file dialog; the engine builds the new
// file and the built page shows the new caption and the pasted copy.
TEST(DesignerScenario, ChangeUndoRedoPasteSaveAsAndBuild)
{
    reports::ReportLibrary library;
    InitDesignerUnit(library);
    reports::docking::SetRegistryRoot(library, QStringLiteral("Software\\ZeraDuvozo\\DesignerScenario"));
    testsupport::TempFolder folder;
    const QString sheet = designertest::copyCoordinateList(folder);
    ASSERT_FALSE(sheet.isEmpty());
    reports::FrameReportEngine engine(library);
    ASSERT_TRUE(engine.LoadFromFile(sheet));
    reports::TfrReport &report = engine.Report();
    const QString caption = QStringLiteral("Ведомость координат участка");
    const QString saved = folder.file(QStringLiteral("Новая.frf"));
    QStringList original;
    testsupport::ScriptedAnswers answers;
    answers.dialog([&](QDialog &d) {
        auto &w = dynamic_cast<TfrDesignerForm &>(d);
        reports::View *title = report.FindObject(QStringLiteral("Memo1"));
        original = title->Memo;
        w.SelectObject(QStringLiteral("Memo1"));
        w.BeforeChange();
        title->Memo = QStringList{caption};
        w.AfterChange();
        w.N46->trigger();
        EXPECT_EQ(report.FindObject(QStringLiteral("Memo1"))->Memo, original);
        w.N48->trigger();
        EXPECT_EQ(report.FindObject(QStringLiteral("Memo1"))->Memo, QStringList{caption});
        w.SelectObject(QStringLiteral("Memo1"));
        w.N12->trigger();
        w.N13->trigger();
        EXPECT_TRUE(w.N20Click());
        EXPECT_EQ(w.DocName, saved);
        w.ExitBClick();
        return w.result();
    });
    answers.chooseFile(folder.file(QStringLiteral("Новая")), 1);
    EXPECT_EQ(report.DesignReport(), platform::mrOk);
    EXPECT_TRUE(answers.exhausted());
    EXPECT_TRUE(answers.messages().empty());

    const reports::CoordinateList list = designertest::demoParcelList();
    reports::WriteCoordinateTable(folder.file(QStringLiteral("points.db")), list.Rows);
    reports::FrameReportEngine again(library);
    ASSERT_TRUE(again.LoadFromFile(saved));
    setListVariables(again, list);
    ASSERT_GE(again.QueryRowCount(folder.path(), QStringLiteral("points.db")), 1);
    ASSERT_TRUE(again.Report().PrepareReport());
    again.Report().EMFPages->ObjectsToPage(0);
    QStringList captions;
    for (const auto &o : (*again.Report().EMFPages)[0].Page->Objects)
        if (o->Memo == QStringList{caption})
            captions << o->Name;
    (*again.Report().EMFPages)[0].Page.reset();
    EXPECT_EQ(captions.size(), 2) << captions.join(u' ').toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("Memo1")));
}

} // namespace
