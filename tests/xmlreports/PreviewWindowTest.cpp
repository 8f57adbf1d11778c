// The preview control and window on the offscreen platform: zoom box and
// page edit, search with F3 and the inverted found text, the outline, the
// print button without printers, the export menu, building (close refused,
// Esc cancels), commands refused while running.

#include "ReportTestClasses.h"
#include "StubEngine.h"

#include "platform/ErrorReport.h"
#include "platform/Service.h"
#include "platform/gdi/Canvas.h"
#include "support/FakePrinter.h"
#include "support/ScriptedAnswers.h"
#include "xmlreports/Bands.h"
#include "xmlreports/ExportFilter.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Printers.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/ui/Preview.h"
#include "xmlreports/ui/ReportForms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace xmlreports;
using namespace xmlreports::ui;
namespace gdi = platform::gdi;

namespace {

using xmltest::StubEngine;

// Three A4 pages that draw their texts one a line, at the scale and offset
// asked; printing and exporting are counted.
struct TextPages : TfrxPreviewPages {
    explicit TextPages(TfrxReport *report) : TfrxPreviewPages(report)
    {
        sheet.TopMargin = 10;
    }
    std::vector<QStringList> texts{{QStringLiteral("Рахунок"), QStringLiteral("Total: 10"), QStringLiteral("TOTAL 20")},
                                   {QStringLiteral("нічого")},
                                   {QStringLiteral("Grand total")}};
    TfrxReportPage sheet{nullptr};
    int printed = 0;
    TfrxCustomExportFilter *exported = nullptr;
    int PageCount() override { return static_cast<int>(texts.size()); }
    TfrxReportPage *GetPage(int) override { return &sheet; }
    void GetPageSize(int, int &width, int &height) override
    {
        width = 794;
        height = 1123;
    }
    void Clear() override { texts.clear(); }
    void DrawPage(int index, gdi::Canvas &canvas, double scaleX, double scaleY, double offsetX,
                  double offsetY) override
    {
        const QStringList &lines = texts[static_cast<size_t>(index)];
        for (int i = 0; i < lines.size(); ++i)
            canvas.textOut(int(offsetX + 50 * scaleX), int(offsetY + (100 + i * 300) * scaleY), lines[i]);
    }
    bool Print() override { return ++printed > 0; }
    bool Export(TfrxCustomExportFilter *filter) override
    {
        exported = filter;
        return true;
    }
    bool corrupt = false;
    bool LoadFromFile(const QString &, bool) override
    {
        texts.clear();
        if (corrupt)
            throw std::runtime_error("no prepared report");
        return false;
    }
};

struct NamedFilter : TfrxCustomExportFilter {
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
    QString Description() const override { return QStringLiteral("Документ Word (табличний)"); }
    void ExportObject(TfrxComponent *) override {}
};

struct PreviewWindow : ::testing::Test {
    void SetUp() override
    {
        auto owned = std::make_unique<TextPages>(&report);
        pages = owned.get();
        auto engine = std::make_unique<StubEngine>(&report);
        engine->FinalPass = true;
        report.AttachEngine(std::move(engine), std::move(owned));
        report.PreviewOptions()->Maximized = false;
        form.resize(1000, 800);
        form.Preview->SetReport(&report);
        form.ApplyPreviewOptions();
        form.show();
        QApplication::processEvents();
    }
    // No preview windows installed: the search asks through the answers.
    xmltest::TestLibrary lib;
    TfrxReport report{lib};
    TextPages *pages = nullptr;
    TfrxPreviewForm form{lib};
    testsupport::ScriptedAnswers answers;
};

TEST_F(PreviewWindow, ZoomBoxPageEditAndStatus)
{
    EXPECT_EQ(form.StatusPanels[0]->text(), QStringLiteral("Сторінка 1 з 3"));
    form.ZoomCB->setEditText(QStringLiteral("150%"));
    form.ZoomCBClick();
    EXPECT_DOUBLE_EQ(form.Preview->Zoom(), 1.5);
    QApplication::processEvents(); // the queued redisplay
    EXPECT_EQ(form.ZoomCB->currentText(), QStringLiteral("150%"));

    form.ZoomCB->setEditText(form.ZoomCB->itemText(kZoomItemWholePage));
    form.ZoomCBClick();
    EXPECT_EQ(form.Preview->ZoomMode(), zmWholePage);
    const int client = form.Preview->Workspace->viewport()->height();
    EXPECT_NEAR(form.Preview->Zoom(), (client - 20) / 1123.0, 1e-9);

    form.PageE->setText(QStringLiteral("3"));
    form.PageEClick();
    EXPECT_EQ(form.Preview->PageNo(), 3);
    EXPECT_EQ(form.StatusPanels[0]->text(), QStringLiteral("Сторінка 3 з 3"));
    form.PageE->setText(QStringLiteral("99"));
    form.PageEClick();
    EXPECT_EQ(form.Preview->PageNo(), 3);

    // Two pages a row, then a zoom switches back to one column.
    form.Controls[Zoom50B]->trigger();
    EXPECT_EQ(form.Preview->Workspace->PageList.ColumnCount, 2);
    form.Preview->ApplyZoom(0.1);
    EXPECT_DOUBLE_EQ(form.Preview->Zoom(), 0.25);
    EXPECT_EQ(form.Preview->ZoomMode(), zmDefault);
    EXPECT_EQ(form.Preview->Workspace->PageList.ColumnCount, 1);
}

int darkPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

TEST_F(PreviewWindow, FindThenF3InvertsEachFoundText)
{
    form.Preview->ApplyZoom(1);
    QTest::keyClick(form.Preview->Workspace, Qt::Key_F3); // before any search: nothing
    EXPECT_FALSE(form.Preview->FindActive());

    answers.input(QStringLiteral("total"));
    form.Controls[FindB]->trigger();
    ASSERT_TRUE(lib.PreviewSearch.Found);
    EXPECT_EQ(lib.PreviewSearch.Page, 0);
    const int firstTop = lib.PreviewSearch.Bounds.top;

    auto foundArea = [&] {
        TfrxPreviewWorkspace &w = *form.Preview->Workspace;
        const gdi::Rect page = w.PageList.GetPageBounds(lib.PreviewSearch.Page, w.viewport()->width(), 1);
        const gdi::Rect &b = lib.PreviewSearch.Bounds;
        return QRect(page.left + b.left - w.HorzPosition(), page.top + b.top - w.VertPosition(), b.right - b.left,
                     b.bottom - b.top);
    };
    QImage image(form.Preview->Workspace->viewport()->size(), QImage::Format_RGB32);
    form.Preview->Workspace->PaintTo(image);
    const QRect area = foundArea().intersected(image.rect());
    ASSERT_FALSE(area.isEmpty());
    // Black text on white turned over: most of the found box is dark.
    EXPECT_GT(darkPixels(image, area), area.width() * area.height() / 2);

    QTest::keyClick(form.Preview->Workspace, Qt::Key_F3);
    EXPECT_EQ(lib.PreviewSearch.Page, 0);
    EXPECT_GT(lib.PreviewSearch.Bounds.top, firstTop);
    QTest::keyClick(form.Preview->Workspace, Qt::Key_F3);
    EXPECT_EQ(lib.PreviewSearch.Page, 2);
    // The found text scrolled into view.
    form.Preview->Workspace->PaintTo(image);
    const QRect third = foundArea();
    EXPECT_TRUE(image.rect().contains(third)) << third.top();
}

TEST_F(PreviewWindow, OutlineNodeGoesToItsPageAndTop)
{
    pages->CurrentPageIndex = 2;
    pages->Outline->LevelRoot();
    // A top past 8,192 pixels stays whole.
    pages->Outline->AddItem(QStringLiteral("Підсумок"), 9000);
    form.Preview->RebuildOutline();
    ASSERT_EQ(form.Preview->OutlineTree->topLevelItemCount(), 1);
    QTreeWidgetItem *node = form.Preview->OutlineTree->topLevelItem(0);
    emit form.Preview->OutlineTree->itemClicked(node, 0);
    TfrxPreviewWorkspace &w = *form.Preview->Workspace;
    const int expected = PositionOfPage(w.PageList, 3, 9000, 10, w.viewport()->width(), form.Preview->Zoom());
    EXPECT_EQ(w.VertPosition(), std::min(expected, w.verticalScrollBar()->maximum()));
    EXPECT_EQ(form.Preview->PageNo(), 3);
}

// Zooming out shrinks the scroll range under the position: the position
// comes back inside it and the page number follows what is shown.
TEST_F(PreviewWindow, ZoomingOutPullsThePositionBackIntoTheRange)
{
    TfrxPreviewWorkspace &w = *form.Preview->Workspace;
    form.Preview->ApplyZoom(3);
    form.Preview->GoToLastPage();
    ASSERT_GT(w.VertPosition(), 5000);
    form.Preview->ApplyZoom(0.25);
    const int last = std::max(0, w.Vert().Range - w.Vert().Page);
    EXPECT_EQ(w.VertPosition(), last);
    EXPECT_EQ(w.verticalScrollBar()->value(), last);
    EXPECT_EQ(form.Preview->PageNo(), w.PageList.FindPage(last, false, 0.25) + 1);
}

TEST_F(PreviewWindow, PrintWithoutPrintersShowsTheMessageAndPrintsNothing)
{
    FakePrinterBackend none;
    platform::ScopedService<platform::PrinterBackend> installed(none);
    lib.FreePrinters();
    answers.reply(platform::mrOk);
    form.Controls[PrintB]->trigger();
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("У вашій системі не встановлено принтерів"));
    EXPECT_EQ(pages->printed, 0);
    // The virtual printer stays for the page settings and the layout.
    ASSERT_NE(lib.Printers().CurrentPrinter(), nullptr);
    EXPECT_EQ(lib.Printers().CurrentPrinter()->Name(), QStringLiteral("Віртуальний"));

    lib.FreePrinters();

    form.Preview->GoToLastPage();
    form.Preview->PrintPages();
    EXPECT_EQ(pages->printed, 1);
    EXPECT_EQ(pages->ShownPageNumber, 3);
    EXPECT_EQ(form.Preview->PageNo(), 1); // unlocked afterwards
    lib.FreePrinters();
}

TEST_F(PreviewWindow, PrintKeepsThePrinterChosen)
{
    FakePrinterBackend two;
    two.names = {QStringLiteral("Перший"), QStringLiteral("Другий")};
    two.printerCaps = {4960, 3508, 100, 50, 600, 600, 4760, 3358};
    platform::ScopedService<platform::PrinterBackend> installed(two);
    lib.FreePrinters();
    lib.Printers().SetPrinterIndex(1);
    form.Controls[PrintB]->trigger();
    EXPECT_EQ(pages->printed, 1);
    EXPECT_EQ(lib.Printers().PrinterIndex(), 1);
    lib.FreePrinters();
}

TEST_F(PreviewWindow, ExportMenuFollowsTheRegistry)
{
    EXPECT_FALSE(form.ControlVisible(ExportB)); // no filter registered
    NamedFilter filter(lib); // registers itself
    form.ApplyPreviewOptions();
    EXPECT_TRUE(form.ControlVisible(ExportB));
    ASSERT_EQ(form.ExportPopup->actions().size(), 1);
    EXPECT_EQ(form.ExportPopup->actions()[0]->text(), QStringLiteral("Документ Word (табличний)..."));
    const QList<QAction *> right = form.RightMenu->actions();
    ASSERT_GE(right.size(), 4);
    EXPECT_EQ(right[3]->text(), QStringLiteral("Експорт"));
    ASSERT_TRUE(right[3]->menu());
    right[3]->menu()->actions()[0]->trigger();
    EXPECT_EQ(pages->exported, &filter);
}

// The report counts pages from 1 as it builds; its preview is told the
// index of the page begun, so the first page starts the run's cancel button
// and clock.
TEST_F(PreviewWindow, TheReportTellsItsPreviewOfEachPageItBuilds)
{
    const QString cancel = QStringLiteral("Відмова");
    const QString close = QStringLiteral("Закрити");
    form.CancelB->setText(close);
    int hostSteps = 0;
    report.OnProgress = [&](TfrxReport *, int, int) { ++hostSteps; };
    report.StartProgress(0);
    EXPECT_TRUE(form.Preview->Running());
    EXPECT_EQ(form.Preview->Workspace->PageList.Count(), 0);
    pages->texts = {{QStringLiteral("a")}, {QStringLiteral("b")}};
    report.ReportProgress(0, 1);
    EXPECT_EQ(form.CancelB->text(), cancel);
    EXPECT_EQ(form.Preview->Workspace->PageList.Count(), 1);
    report.ReportProgress(0, 2);
    EXPECT_EQ(form.Preview->Workspace->PageList.Count(), 2);
    // Printing's progress is not the build's.
    report.ReportProgress(2, 1);
    EXPECT_EQ(form.Preview->Workspace->PageList.Count(), 2);
    EXPECT_EQ(hostSteps, 3);
    report.StopProgress(0);
    EXPECT_FALSE(form.Preview->Running());
    EXPECT_EQ(form.CancelB->text(), close);
    EXPECT_EQ(form.StatusPanels[0]->text(), QStringLiteral("Сторінка 1 з 2"));
}

TEST_F(PreviewWindow, WhileBuildingCloseIsRefusedEscCancelsAndCommandsWait)
{
    form.Preview->ProgressStarted(0, 0);
    EXPECT_TRUE(form.Preview->Running());
    EXPECT_FALSE(form.Controls[PrintB]->isEnabled());
    pages->texts = {{QStringLiteral("a")}, {QStringLiteral("b")}};
    form.Preview->ProgressStep(0, 0);
    form.Preview->ProgressStep(0, 1);
    EXPECT_EQ(form.Preview->Workspace->PageList.Count(), 2);

    form.close();
    EXPECT_TRUE(form.isVisible());
    form.Preview->RemovePage();
    EXPECT_EQ(pages->PageCount(), 2);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(report.Terminated());
    EXPECT_TRUE(form.isVisible());

    form.Preview->ProgressStopped(0, 0);
    EXPECT_FALSE(form.Preview->Running());
    EXPECT_EQ(form.CancelB->text(), QStringLiteral("Закрити"));
    EXPECT_TRUE(form.Controls[PrintB]->isEnabled());
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(PreviewWindow, LoadingAMissingFileLeavesThePreviewEmpty)
{
    answers.openFile(QStringLiteral("/nonexistent/report.fp3"));
    form.Controls[OpenB]->trigger();
    EXPECT_EQ(form.Preview->PageCount(), 0);
    EXPECT_EQ(form.Preview->PageNo(), 1);
    EXPECT_FALSE(form.Preview->Locked());
    EXPECT_TRUE(answers.messages().empty());
}

struct Errors : platform::ErrorReport {
    QStringList seen;
    void report(const QString &message) override { seen << message; }
};

TEST_F(PreviewWindow, AFileThatCannotBeReadIsReportedAndThePreviewStaysUsable)
{
    Errors errors;
    platform::ScopedService<platform::ErrorReport> installed(errors);
    pages->corrupt = true;
    answers.openFile(QStringLiteral("broken.fp3"));
    form.Controls[OpenB]->trigger();
    EXPECT_EQ(errors.seen, QStringList{QStringLiteral("no prepared report")});
    EXPECT_FALSE(form.Preview->Locked());
    EXPECT_TRUE(form.Preview->MessagePanel->isHidden());
    EXPECT_EQ(form.Preview->Workspace->PageList.Count(), 0);

    // A zoom that is no number: the conversion error, the zoom kept.
    const double zoom = form.Preview->Zoom();
    form.ZoomCB->setEditText(QStringLiteral("abc"));
    QTest::keyClick(form.ZoomCB->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(errors.seen.size(), 2) << errors.seen.join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(form.Preview->Zoom(), zoom);
}

// Saving, printing and exporting lock the preview and unlock it after,
// which goes back to the first page: the view goes there with the number,
// so the page shown, the page edit and the status name the same page (a
// page inserted then goes before the page shown).
TEST_F(PreviewWindow, AfterACommandThePageShownAndItsNumberAgree)
{
    QTemporaryDir dir;
    NamedFilter filter;
    const struct {
        const char *name;
        std::function<void()> run;
    } commands[] = {
        {"save", [&] { form.Preview->SavePreparedReport(dir.filePath(QStringLiteral("звіт.fp3"))); }},
        {"print", [&] { form.Preview->PrintPages(); }},
        {"export", [&] { form.Preview->ExportTo(&filter); }},
    };
    TfrxPreviewWorkspace &w = *form.Preview->Workspace;
    for (const auto &c : commands) {
        SCOPED_TRACE(c.name);
        form.Preview->ApplyZoom(1);
        form.Preview->SetPageNo(2);
        ASSERT_EQ(w.PageList.FindPage(w.VertPosition(), false, 1) + 1, 2);
        c.run();
        EXPECT_FALSE(form.Preview->Locked());
        const int shown = w.PageList.FindPage(w.VertPosition(), false, 1) + 1;
        EXPECT_EQ(form.Preview->PageNo(), 1);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(form.PageE->text(), QStringLiteral("1"));
        EXPECT_EQ(form.StatusPanels[0]->text(), QStringLiteral("Сторінка 1 з 3"));
    }
}

// Plain moves of the pointer over the pages (no button held) reach the
// viewport: over a view with a hyperlink the status bar shows its address,
// the cursor is the pointing hand and the report hears of the view; off it
// the status is cleared and the tool's cursor comes back, also over the grey
// between the pages.
TEST_F(PreviewWindow, PlainMovesShowLinksAndClearTheStatus)
{
    auto *link = new TfrxMemoView(&pages->sheet);
    link->SetName(QStringLiteral("Link"));
    link->SetBounds(100, 200, 150, 40);
    link->SetURL(QStringLiteral("https://example.org/ділянка/17"));
    auto *plain = new TfrxMemoView(&pages->sheet);
    plain->SetName(QStringLiteral("Plain"));
    plain->SetBounds(100, 300, 150, 40);
    QStringList heard;
    report.OnMouseOverObject = [&](TfrxComponent *view) { heard << view->Name(); };
    form.Preview->ApplyZoom(1);
    TfrxPreviewWorkspace &w = *form.Preview->Workspace;
    QWidget *viewport = w.viewport();
    // A point of the first page in report pixels from its printable area's
    // top left, on the viewport.
    auto onPage = [&](double x, double y) {
        const gdi::Rect r = w.PageList.GetPageBounds(0, viewport->width(), 1);
        return QPoint(r.left - w.HorzPosition() + int(pages->sheet.LeftMargin * 3.77953 + x),
                      r.top - w.VertPosition() + int(pages->sheet.TopMargin * 3.77953 + y));
    };
    auto move = [&](const QPoint &at) {
        QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    const Qt::CursorShape tool = viewport->cursor().shape();
    ASSERT_NE(tool, Qt::PointingHandCursor);

    move(onPage(120, 210));
    EXPECT_EQ(form.StatusPanels[1]->text(), link->URL());
    EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(heard, QStringList{QStringLiteral("Link")});

    move(onPage(120, 310));
    EXPECT_TRUE(form.StatusPanels[1]->text().isEmpty());
    EXPECT_EQ(viewport->cursor().shape(), tool);
    EXPECT_EQ(heard, QStringList({QStringLiteral("Link"), QStringLiteral("Plain")}));

    move(onPage(120, 210));
    ASSERT_EQ(form.StatusPanels[1]->text(), link->URL());
    // Left of the page, in the grey.
    move(QPoint(2, onPage(120, 210).y()));
    EXPECT_TRUE(form.StatusPanels[1]->text().isEmpty());
    EXPECT_EQ(viewport->cursor().shape(), tool);
}

TEST(PreviewWindowLife, AReportFreedWhileShownLeavesTheWindowEmpty)
{
    xmltest::TestLibrary lib;
    TfrxPreviewForm form(lib);
    int started = 0;
    {
        TfrxReport report(lib);
        report.AttachEngine(std::make_unique<StubEngine>(&report), std::make_unique<TextPages>(&report));
        report.OnProgressStart = [&](TfrxReport *, int, int) { ++started; };
        form.Preview->SetReport(&report);
        form.ApplyPreviewOptions();
        report.StartProgress(0); // the host's handler, then the preview's
        EXPECT_EQ(started, 1);
        EXPECT_TRUE(form.Preview->Running());
        report.StopProgress(0);
        form.show();
        QApplication::processEvents();
    }
    EXPECT_EQ(form.Preview->Report(), nullptr);
    EXPECT_EQ(form.Preview->PageCount(), 0);
    form.Preview->Workspace->viewport()->repaint();
    form.Preview->GoToLastPage();
    EXPECT_EQ(form.Preview->PageNo(), 1);
}

// A build whose records print nothing adds no page, so no progress step
// lets the windows' events run: the engine asks them itself as it walks the
// records, and the cancel of the running preview, or of the progress window
// of an old-style build, stops it. Before, the run went on to its end (here
// the guard stops it after a million records).
TEST(PreviewWindowBuild, CancelStopsARunWhoseRecordsPrintNothing)
{
    xmltest::TestLibrary lib;
    struct Case {
        const char *name;
        bool oldStyle;
    };
    const Case cases[] = {{"the preview's cancel", false}, {"the progress window's cancel", true}};
    InstallReportForms(lib);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report(lib);
        report.EngineOptions()->NewSilentMode = simSilent;
        report.OldStyleProgress = c.oldStyle;
        auto *page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        auto *rows = new TfrxMasterData(page);
        rows->SetName(QStringLiteral("MasterData1"));
        rows->SetBounds(0, 0, 100, 20);
        rows->SetVisible(false);
        rows->SetRowCount(1000000000);
        const int guard = 1000000;
        int shown = 0;
        // Started at the first record, so that the click lands while the
        // records are walked however slowly the build starts.
        QTimer timer;
        timer.setSingleShot(true);
        report.OnBeforePrint = [&](TfrxComponent *object) {
            if (object != rows)
                return;
            if (++shown == 1)
                timer.start(100);
            if (shown == guard)
                report.SetTerminated(true);
        };
        TfrxPreviewForm form(lib);
        form.resize(1000, 800);
        if (!c.oldStyle) {
            form.Preview->SetReport(&report);
            form.ApplyPreviewOptions();
            form.show();
        }
        QApplication::processEvents();
        bool clicked = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QAbstractButton *cancel = form.CancelB;
            if (c.oldStyle)
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *progress = dynamic_cast<TfrxProgress *>(w); progress && progress->isVisible())
                        cancel = progress->CancelButton();
            clicked = true;
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        EXPECT_TRUE(report.BuildReport()) << report.Errors().join(u'\n').toStdString();
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(report.Terminated());
        EXPECT_LT(shown, guard);
        EXPECT_GT(shown, 0);
        EXPECT_FALSE(form.Preview->Running());
    }
}

// The outline panel of a built report shows the tree: a group that goes on
// over a page break keeps all its records (those after the break were
// top-level nodes), each node with its page.
TEST(PreviewWindowBuild, OutlinePanelShowsGroupsWithTheirRecordsOverAPageBreak)
{
    xmltest::TestLibrary lib;
    TfrxReport report(lib);
    report.EngineOptions()->NewSilentMode = simSilent;
    auto *page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
    page->SetPaperHeight(100 / fr01cm);
    TfrxUserDataSet rows(lib);
    rows.SetName(QStringLiteral("Rows"));
    rows.RangeEnd = reCount;
    rows.RangeEndCount = 12;
    // Groups "a" of two records and "b" of ten: "b" begins on page 1 and
    // ends on page 2.
    rows.OnGetValue = [&rows](const QString &field, Variant &value) {
        value = field == QLatin1String("G") ? Variant(QString(rows.RecNo < 2 ? u'a' : u'b'))
                                            : Variant(rows.RecNo + 1);
    };
    report.DataSets().Add()->SetDataSet(&rows);
    auto *group = new TfrxGroupHeader(page);
    group->SetName(QStringLiteral("Group"));
    group->SetBounds(0, 0, 100, 10);
    group->Condition = QStringLiteral("Rows.\"G\"");
    group->OutlineText = QStringLiteral("<Rows.\"G\">");
    auto *data = new TfrxMasterData(page);
    data->SetName(QStringLiteral("Data"));
    data->SetBounds(0, 20, 100, 10);
    data->SetDataSet(&rows);
    data->OutlineText = QStringLiteral("<Rows.\"N\">");
    ASSERT_TRUE(report.BuildReport()) << report.Errors().join(u'\n').toStdString();
    ASSERT_EQ(report.PreviewPages()->PageCount(), 2);

    TfrxPreviewForm form(lib);
    form.resize(1000, 800);
    form.Preview->SetReport(&report);
    form.ApplyPreviewOptions();
    QTreeWidget *tree = form.Preview->OutlineTree;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *b = tree->topLevelItem(1);
    EXPECT_EQ(b->text(0), QStringLiteral("b"));
    ASSERT_EQ(b->childCount(), 10);
    EXPECT_EQ(b->child(0)->text(0), QStringLiteral("3"));
    EXPECT_EQ(b->child(9)->text(0), QStringLiteral("12"));
    // The node's page, from 1.
    EXPECT_EQ(b->child(0)->data(0, Qt::UserRole).toInt(), 1);
    EXPECT_EQ(b->child(9)->data(0, Qt::UserRole).toInt(), 2);
}

} // namespace
