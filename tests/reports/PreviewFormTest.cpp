// The preview window over a 3-page prepared report: zoom modes and columns
// (with the pictures of each), links, search with F3, saving, exporting
// through a filter, removing a page, and the window's place.

#include "PreviewFixture.h"
#include "ReportTestSupport.h"
#include "platform/Registry.h"
#include "reports/output/Docking.h"
#include "reports/model/Extensions.h"
#include "reports/output/PreviewWindows.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportObjects.h"
#include "reports/model/ReportPrinter.h"
#include "reports/ui/PreviewForm.h"
#include "reports/ui/SpeedButton.h"
#include "reports/export/ExcelExport.h"
#include "reports/export/RtfExport.h"
#include "reports/export/TextExport.h"
#include "reports/export/XlsxWorkbook.h"
#include "support/FakePrinter.h"
#include "support/FullDisk.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>
#include <optional>

using namespace reports;

namespace {

// Answers whose save dialog picks a filter entry.
class SaveAnswers : public testsupport::ScriptedAnswers {
public:
    reports::ReportLibrary lib;
    // Path handed back as the chosen file, whatever extension the chosen entry implies.
    QString file;
    // One-based index of the filter entry the dialog reports as picked. The filter string checked
    // below puts the prepared report first, so 1 saves a prepared report and 2 or more picks a
    // registered export.
    int entry = 1;
    // Every request the form made, so a test can check the offered filter string and that exactly
    // one dialog was opened.
    std::vector<platform::FileDialogRequest> requests;
    // Records the request, then answers as if accepted, with the one file and the entry set above.
    platform::FileDialogAnswer fileDialog(const platform::FileDialogRequest &request) override
    {
        requests.push_back(request);
        return {true, {file}, entry};
    }
};

// Writes every text it is handed, one a line.
class LinesFilter : public ExportFilter {
public:
    // Ignores the position and the other arguments and writes only the text, so the output can be
    // searched for whole lines.
    void OnText(const QRect &, int, int, const QString &text, int, View *) override
    {
        // Encoded as UTF-8, so the Cyrillic lines of the fixture can be found again with
        // QString::contains after reading the file back.
        Stream->write(text.toUtf8() + '\n');
    }
};

// Each test gets its own library, registry file, temporary folder and a three-page report from the
// fixture, so nothing shown or stored by one test reaches the next.
class PreviewFormTest : public ::testing::Test {
protected:
    // A fresh report library for each test.
    ReportLibrary lib;
    // The order matters. The registries and printer are reset first. Then the registry storage is
    // moved into the temporary folder before a 900 by 700, not maximized, placement is stored for
    // the preview window. The remembered zoom is cleared because a chosen zoom carries over to the
    // next preview. Only then are the pages built.
    void SetUp() override
    {
        resetRegistries(lib);
        resetReportPrinter(lib);
        // Kept so TearDown can point the registry back at the file it used before.
        previous_ = platform::Registry::instance().storageFile();
        platform::Registry::instance().setStorageFile(dir_.file(QStringLiteral("registry.reg")));
        docking::SaveFormSettings(lib, QStringLiteral("TfrPreviewForm"), {QRect(0, 0, 900, 700), false});
        preview::lastZoom(lib) = {};
        previewfixture::fillThreePages(report_);
        // Non-modal by default. The one test that sets it true drives the window through a
        // scripted dialog answer.
        report_.ModalPreview = false;
    }
    // Undoes SetUp in reverse: the registry file, the remembered zoom and the registries, so later
    // tests start from the same state.
    void TearDown() override
    {
        platform::Registry::instance().setStorageFile(previous_);
        preview::lastZoom(lib) = {};
        resetRegistries(lib);
    }
    // Processing events lets the window lay itself out, so geometry, page rectangles and labels
    // are settled before a test reads them.
    void open(TfrPreviewForm &form)
    {
        form.ShowReport(report_);
        QApplication::processEvents();
    }
    testsupport::TempFolder dir_;
    QString previous_;
    // Declared after lib, so lib is built before the report that takes it and destroyed after it.
    TfrReport report_{lib};
};

} // namespace

TEST_F(PreviewFormTest, ZoomModesColumnsAndPictures)
{
    TfrPreviewForm form(lib);
    open(form);
    ASSERT_EQ(form.PageCount(), 3);
    // ShowReport moves the prepared pages into the form. They return to the report only on
    // Disconnect, as checked further down.
    EXPECT_EQ(report_.EMFPages->Count(), 0); // the preview holds the pages
    EXPECT_EQ(form.geometry().size(), QSize(900, 700));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Стр. 1/3"));
    const QString folder = testsupport::artefactFolder(QStringLiteral("reports"));
    // Taken before any zoom change, for the page-width formula checked after the loop.
    const int paper = (*form.HeldPages)[0].Metrics.PaperWidth;
    const QSize surface = form.PBox->size();

    // tag is passed to SetZoomItem, file names the saved picture, and columns is the number of
    // pages expected side by side in the first row.
    struct Case {
        int tag;
        const char *file;
        int columns;
    } cases[] = {{100, "preview-100", 1}, {1, "preview-page-width", 1}, {2, "preview-whole-page", 1},
                 {3, "preview-two-pages", 2}, {25, "preview-25", 3}};
    for (const Case &c : cases) {
        form.SetZoomItem(c.tag);
        QApplication::processEvents();
        const auto &rects = form.PageRects();
        // Pages on one row share a top. For example, if page 2 shares page 1's top but page 3 does
        // not, this gives 2. It needs at least three rectangles, which the fixture provides.
        const int columns = rects[1].top() == rects[0].top() ? (rects[2].top() == rects[0].top() ? 3 : 2) : 1;
        EXPECT_EQ(columns, c.columns) << c.file;
        EXPECT_EQ(form.ZoomBtn->Caption(), preview::zoomText(form.ZoomFactor)) << c.file;
        // The pictures are saved as artefacts to look at and are not compared against anything.
        form.grab().save(folder + QLatin1Char('/') + QLatin1String(c.file) + QStringLiteral(".png"));
    }
    form.SetZoomItem(1);
    // Tag 1 fits the page width with a 20-pixel allowance. For example, a 900-pixel surface and a
    // paper width of 880 give (900 - 20) / 880 = 1.0.
    EXPECT_DOUBLE_EQ(form.ZoomFactor, double(surface.width() - 20) / paper);
    // Page 1 is drawn: its text darkens the white page.
    const QImage shot = form.PBox->grab().toImage();
    // A pixel counts as dark below gray level 80. More than 50 of them means text was drawn, not
    // just a blank page.
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 80;
    EXPECT_GT(dark, 50);

    // The zoom chosen holds for the next preview of the run, unless the report says otherwise.
    form.SetZoomItem(3);
    form.close();
    // Disconnect hands the three pages back to report_, which the next preview needs in order to
    // show anything.
    form.Disconnect();
    ASSERT_EQ(report_.EMFPages->Count(), 3);
    {
        TfrPreviewForm next(lib);
        open(next);
        EXPECT_EQ(next.ZoomMode, preview::ZoomTwoPages);
        // Disconnected inside the scope so the pages are back in report_ before the third form
        // opens.
        next.Disconnect();
    }
    // A zoom set on the report wins over the one remembered from the previous preview.
    report_.InitialZoom = TfrPreviewZoom::pzPageWidth;
    TfrPreviewForm third(lib);
    open(third);
    EXPECT_EQ(third.ZoomMode, preview::ZoomPageWidth);
}

TEST_F(PreviewFormTest, LinksPagesAndKeys)
{
    TfrPreviewForm form(lib);
    open(form);
    // At tag 100 the click offset below, (60, 610), falls inside the link object placed at (40,
    // 600) with size 200 by 20.
    form.SetZoomItem(100);
    QApplication::processEvents();
    const QRect page1 = form.PageRects()[0];
    // The link object (tag "@2") at (40, 600) of page 1.
    QTest::mouseClick(form.PBox, Qt::LeftButton, {}, QPoint(page1.left() + 60, page1.top() + 610) + QPoint(form.ScrollX, form.ScrollY));
    // The link's tag "@2" sends the view to page 2.
    EXPECT_EQ(form.ShownPage, 2);
    // The jump leaves a 10-pixel gap above the target page.
    EXPECT_EQ(form.VScrollBar->value(), form.PageRects()[1].top() - 10);
    // Ctrl+End goes to the last page, Ctrl+PageUp back one, and Ctrl+Home to the first page with
    // the bar at 0.
    QTest::keyClick(&form, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(form.ShownPage, 3);
    QTest::keyClick(&form, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(form.ShownPage, 2);
    QTest::keyClick(&form, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(form.VScrollBar->value(), 0);
    EXPECT_EQ(form.ShownPage, 1);
    // The current page follows the bar.
    form.VScrollBar->setValue(form.PageRects()[2].top() - 5);
    EXPECT_EQ(form.ShownPage, 3);
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Стр. 3/3"));
}

TEST_F(PreviewFormTest, SearchWithOkThenF3)
{
    TfrPreviewForm form(lib);
    open(form);
    testsupport::ScriptedAnswers answers;
    // The search dialog is answered by this callback. It checks the title and that RB1 starts
    // checked, types the word, and accepts.
    answers.dialog([](QDialog &d) {
        auto &search = dynamic_cast<TfrPreviewSearchForm &>(d);
        EXPECT_EQ(search.windowTitle(), QStringLiteral("Поиск"));
        EXPECT_TRUE(search.RB1->isChecked());
        search.Edit1->setText(QStringLiteral("межа"));
        search.grab().save(testsupport::artefactFolder(QStringLiteral("reports")) +
                           QStringLiteral("/TfrPreviewSearchForm.png"));
        return int(platform::mrOk);
    });
    // Ctrl+F opens the dialog and shows the first hit. Each F3 after it goes on to the next hit
    // without asking again.
    QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
    std::vector<int> pages{form.ShownPage};
    std::vector<QRect> marks{form.SearchMark};
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(&form, Qt::Key_F3);
        pages.push_back(form.ShownPage);
        marks.push_back(form.SearchMark);
    }
    // Page 1 holds two hits, including the capitalised "Межа", and page 3 holds one, so the hits
    // come in the order 1, 1, 3.
    EXPECT_EQ(pages, (std::vector<int>{1, 1, 3}));
    // Within page 1 the hit at top 100 comes before the one at top 300.
    EXPECT_LT(marks[0].top(), marks[1].top());
    for (const QRect &m : marks)
        EXPECT_FALSE(m.isEmpty());
    // No further occurrence: the view stays.
    QTest::keyClick(&form, Qt::Key_F3);
    EXPECT_EQ(form.ShownPage, 3);
    // Exhausted means only the one dialog was shown. F3 never reopened it.
    EXPECT_TRUE(answers.exhausted());
}

TEST_F(PreviewFormTest, SaveAsPreparedReportAndExportThroughAFilter)
{
    LinesFilter filter;
    // With ShowDialog off, exporting opens no options dialog of its own, so only the file dialog
    // needs an answer.
    filter.ShowDialog = false;
    ASSERT_TRUE(RegisterExportFilter(lib, &filter, QStringLiteral("TLinesFilter"), QStringLiteral("Строки (*.txt)"),
                                     QStringLiteral("*.txt")));
    TfrPreviewForm form(lib);
    open(form);
    SaveAnswers answers;
    answers.file = dir_.file(QStringLiteral("x.txt"));
    answers.entry = 1;
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(answers.requests.size(), 1u);
    // Entries are "description|mask" pairs, with the prepared report type first and the registered
    // filter after it.
    EXPECT_EQ(answers.requests[0].filter, QStringLiteral("Файл отчета (*.frp)|*.frp|Строки (*.txt)|*.txt"));
    // The chosen entry decides the extension: a name ending in .txt saved under entry 1 becomes
    // x.frp.
    ASSERT_TRUE(QFile::exists(dir_.file(QStringLiteral("x.frp"))));
    EXPECT_FALSE(QFile::exists(dir_.file(QStringLiteral("x.txt"))));
    EXPECT_EQ(form.PageCount(), 3); // the preview has its pages again
    {
        TfrReport reloaded(lib);
        // Loading the file back shows the save wrote all three pages.
        ASSERT_TRUE(reloaded.LoadPreparedReport(dir_.file(QStringLiteral("x.frp"))));
        EXPECT_EQ(reloaded.EMFPages->Count(), 3);
    }

    // The reverse case: a name ending in .frp under entry 2 is written as y.txt by LinesFilter.
    answers.file = dir_.file(QStringLiteral("y.frp"));
    answers.entry = 2;
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    QFile out(dir_.file(QStringLiteral("y.txt")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(out.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Межа участка")));
    EXPECT_TRUE(text.contains(QStringLiteral("Граница, межа")));
    EXPECT_EQ(form.PageCount(), 3);
    // Unregistered before the local filter goes out of scope.
    UnregisterExportFilter(lib, QStringLiteral("TLinesFilter"));
}

// A save that writes nothing says so, whichever type the dialog offers: the
// prepared report (the type offered first wrote nothing and said nothing)
// into a folder that cannot be written or onto a full disk, and each export
// onto a full disk. A file of that name is left as it was, and where there
// was none none is left (the workbook left an empty one).
TEST_F(PreviewFormTest, ASaveThatWritesNothingSaysSo)
{
    // Created in this order they are the export entries 2, 3 and 4, which the cases below pick by
    // number.
    TfrTextExport text(lib);
    TfrRTFExport rtf(lib);
    TfrOLEExcelExport workbook(lib);
    XlsxServers servers;
    // Installs the test spreadsheet servers for the workbook export, for the length of this test.
    ScopedLibraryService use(lib.Spreadsheets, servers);
    for (ExportFilter *f : std::initializer_list<ExportFilter *>{&text, &rtf, &workbook})
        f->ShowDialog = false;
    TfrPreviewForm form(lib);
    open(form);
    const struct {
        const char *what;
        int entry;
        const char *name;
        bool full, existing;
    } cases[] = {
        {"prepared report, no such folder", 1, "нет/отчёт.frp", false, false},
        {"prepared report, full disk", 1, "отчёт.frp", true, false},
        {"prepared report over a file, full disk", 1, "старый.frp", true, true},
        {"text, full disk", 2, "отчёт.txt", true, false},
        {"RTF over a file, full disk", 3, "старый.rtf", true, true},
        {"workbook, full disk", 4, "отчёт.xlsx", true, false},
        {"workbook over a file, full disk", 4, "старый.xlsx", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir_.file(QString::fromUtf8(c.name));
        // A file with known content, to check it survives the failed save unchanged.
        if (c.existing)
            dir_.write(QString::fromUtf8(c.name), QByteArray("было"));
        // Listing before the save, so any new or leftover file shows up as a difference.
        const QStringList before = QDir(dir_.path()).entryList(QDir::Files);
        SaveAnswers answers;
        answers.file = file;
        answers.entry = c.entry;
        // Exactly one message answer is scripted, for the one error each failed save must report.
        answers.reply(platform::mrOk);
        {
            // The disk is full only while the key is handled, and only in the cases that ask for
            // it.
            std::optional<testsupport::FullDisk> full;
            if (c.full)
                full.emplace();
            QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
        }
        EXPECT_TRUE(answers.exhausted());
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Не удалось создать файл \"%1\"").arg(file));
        // An equal listing means neither the target nor any file beside it was left behind.
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), before) << "no file made, none left beside";
        if (c.existing)
            EXPECT_EQ(testsupport::readFile(file), QByteArray("было"));
        EXPECT_EQ(form.PageCount(), 3);
    }
}

TEST_F(PreviewFormTest, RemovingPagesAsksAndStopsAtOne)
{
    TfrPreviewForm form(lib);
    open(form);
    testsupport::ScriptedAnswers answers;
    // The first question is answered No and the next two Yes, so the count drops only on the
    // second and third calls.
    answers.reply(platform::mrNo).reply(platform::mrYes);
    form.GotoPage(2);
    form.RemovePage();
    EXPECT_EQ(form.PageCount(), 3);
    form.RemovePage();
    EXPECT_EQ(form.PageCount(), 2);
    EXPECT_EQ(answers.messages().at(0).text, QStringLiteral("Удалить страницу?"));
    answers.reply(platform::mrYes);
    form.RemovePage();
    EXPECT_EQ(form.PageCount(), 1);
    form.RemovePage(); // one page left: nothing is asked
    EXPECT_EQ(form.PageCount(), 1);
    // Exhausted means exactly three questions were asked, none for the last page.
    EXPECT_TRUE(answers.exhausted());
}

// Without a designer the pages cannot be edited: the edit items stay
// hidden, and the editing keys and the double click say why instead of
// doing nothing.
TEST_F(PreviewFormTest, PageEditingWithoutADesignerSaysSo)
{
    // The test relies on no designer being set for this library.
    ASSERT_FALSE(lib.State.DesignerFormClass);
    TfrPreviewForm form(lib);
    open(form);
    const QRect page1 = form.PageRects()[0];
    const QPoint onPage = page1.center() + QPoint(form.ScrollX, form.ScrollY);
    const QString told = QStringLiteral("Редактирование отчёта невозможно: конструктор отчётов недоступен.");
    {
        testsupport::ScriptedAnswers answers;
        // One acknowledgement each for the key and the double click.
        answers.reply(platform::mrOk).reply(platform::mrOk);
        QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
        QTest::mouseDClick(form.PBox, Qt::LeftButton, {}, onPage);
        ASSERT_EQ(answers.messages().size(), 2u);
        for (const auto &m : answers.messages()) {
            EXPECT_EQ(m.text, told);
            EXPECT_EQ(m.type, platform::MsgType::Warning);
        }
    }
    EXPECT_EQ(form.PageCount(), 3) << "the preview keeps its pages";
    // The edit item is searched for by its caption and must be hidden when it is present.
    for (QAction *a : form.ProcMenu->actions())
        if (a->text() == QStringLiteral("Редактировать страницу")) {
            EXPECT_FALSE(a->isVisible());
        }
    // A report whose pages may not be changed asks nothing.
    report_.ModifyPrepared = false;
    QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
    QTest::mouseDClick(form.PBox, Qt::LeftButton, {}, onPage);
}

// With no place stored the window shows a page: most of the screen, centred,
// not a small window in the corner.
TEST_F(PreviewFormTest, WithoutAStoredPlaceTheWindowTakesMostOfTheScreen)
{
    // An empty registry file, so no placement is stored.
    platform::Registry::instance().setStorageFile(dir_.file(QStringLiteral("empty.reg")));
    // Getting the default rectangle back unchanged proves nothing is stored.
    ASSERT_EQ(docking::RestoreFormSettings(lib, QStringLiteral("TfrPreviewForm"), QRect(1, 2, 3, 4)).bounds, QRect(1, 2, 3, 4));
    TfrPreviewForm form(lib);
    open(form);
    const QRect available = form.screen()->availableGeometry();
    // The window may have opened maximized, so its normal geometry is only read after leaving that
    // state.
    form.setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    const QRect normal = form.geometry();
    EXPECT_GE(normal.width(), available.width() * 3 / 4);
    EXPECT_GE(normal.height(), available.height() * 3 / 4);
    EXPECT_TRUE(available.contains(normal)) << "on the screen";
    // Within 2 pixels, allowing for rounding when centring.
    EXPECT_LE(std::abs(normal.center().x() - available.center().x()), 2);
    EXPECT_LE(std::abs(normal.center().y() - available.center().y()), 2);
}

TEST_F(PreviewFormTest, ABuiltReportOpensThroughTheReportsWindowsAndThePlaceIsKept)
{
    struct Windows : ReportWindows {
        // Runs the build inline and reports success, so no real progress window is needed.
        bool RunProgress(const QString &, const QString &, const std::function<void()> &work) override
        {
            work();
            return true;
        }
        void SetProgressLine(const QString &) override {}
        void CloseProgress(int) override {}
    } windows;
    QtPreviewWindows previews;
    // Modal previews are shown through this service, whose dialog the scripted answer below
    // receives.
    ScopedLibraryService installed(lib.Previews, previews);
    report_.Windows = &windows;
    report_.ModalPreview = true;
    report_.Title = QStringLiteral("Экспликация");
    testsupport::ScriptedAnswers answers;
    QString caption;
    int pages = 0;
    // The callback records the caption and page count, moves the window to a known place, and
    // closes it. That place is what must end up stored.
    answers.dialog([&](QDialog &d) {
        auto &form = dynamic_cast<TfrPreviewForm &>(d);
        caption = form.windowTitle();
        pages = form.PageCount();
        form.setGeometry(20, 30, 700, 500);
        form.close();
        return 1;
    });
    report_.ShowPreparedReport();
    EXPECT_EQ(caption, QStringLiteral("Предварительный просмотр - Экспликация"));
    EXPECT_EQ(pages, 3);
    // Closing the modal preview returns the pages to the report.
    EXPECT_EQ(report_.EMFPages->Count(), 3); // handed back
    const docking::FormPlacement place = docking::RestoreFormSettings(lib, QStringLiteral("TfrPreviewForm"), QRect());
    EXPECT_EQ(place.bounds, QRect(20, 30, 700, 500));
    EXPECT_FALSE(place.maximized);
}

TEST_F(PreviewFormTest, PageSetupSetsTheTemplatesMarginsAndPaperAndBuildsAgain)
{
    FakePrinterBackend fake;
    fake.names = {"Laser"};
    // Settings for the fake printer, which needs one printer name and the two paper codes 9 and 11
    // offered below.
    fake.printerCaps = {4960, 7016, 100, 100, 600, 600, 4760, 6816};
    fake.papers = {{9, "A4"}, {11, "A5"}};
    platform::ScopedService<platform::PrinterBackend> printers(fake);
    // Rebuilt after the fake backend is installed, so the library's printer uses it.
    resetReportPrinter(lib);
    auto templatePage = std::make_unique<Page>(lib);
    templatePage->MarginLeft = 36;
    report_.Pages.push_back(std::move(templatePage));
    (*report_.EMFPages)[0].Margins[0] = 36;
    (*report_.EMFPages)[0].Margins[1] = 19; // 527.7…: the dialog gets 527

    struct Dialog : PageSetupDialog {
        PageSetupChoice offered;
        std::function<void(PageSetupChoice &)> answer = [](PageSetupChoice &choice) {
            choice.Margins[0] = 1000;
            choice.Margins[1] = 2000;
            choice.Margins[2] = 27; // below one unit: 0
            choice.Margins[3] = 1000;
            choice.PaperSize = 11;
            choice.Orientation = 1;
        };
        // Keeps a copy of what the form offered before the answer changes it, so the offered
        // margins can be checked.
        bool Show(PageSetupChoice &choice) override
        {
            offered = choice;
            answer(choice);
            return true;
        }
    } dialog;
    ScopedLibraryService installed(lib.PageSetup, dialog);
    report_.PreviewButtons |= pbPageSetup;
    TfrPreviewForm form(lib);
    open(form);
    ASSERT_TRUE(form.PageSetupBtn->isEnabled());
    form.PageSetup();
    EXPECT_EQ(dialog.offered.Margins[0], 1000);
    // The offered margins come from the prepared page's Margins. The answer is written into the
    // template page.
    EXPECT_EQ(dialog.offered.Margins[1], 527);
    const Page &page = *report_.Pages[0];
    EXPECT_EQ(page.MarginLeft, 36);
    // At the same ratio, 2000 gives 72 units. 27 is less than one unit and gives 0.
    EXPECT_EQ(page.MarginTop, 72);
    EXPECT_EQ(page.MarginRight, 0);
    EXPECT_EQ(page.pgSize, 11);
    EXPECT_EQ(page.pgOr, 1);
    // PageSetup builds the report again and shows page 1, or 0 if nothing was built.
    EXPECT_EQ(form.ShownPage, form.PageCount() ? 1 : 0); // built again, from page 1
    EXPECT_EQ(report_.EMFPages->Count(), 0);             // and held by the preview

    // A user size reaches the printer with its size, not as a paper of no size.
    dialog.answer = [](PageSetupChoice &choice) {
        choice.PaperSize = 256;
        choice.PaperWidth = 1000;
        choice.PaperHeight = 1500;
    };
    form.PageSetup();
    EXPECT_EQ(report_.Pages[0]->pgSize, 256);
    ASSERT_FALSE(fake.written.empty());
    EXPECT_EQ(fake.written.back().paperSize, 256);
    // The page stays landscape: the driver gets the paper as it is fed, so
    // that turned it lies 100 mm wide and 150 mm high as chosen.
    EXPECT_EQ(fake.written.back().orientation, 2);
    EXPECT_EQ(fake.written.back().paperWidth, 1500);
    EXPECT_EQ(fake.written.back().paperLength, 1000);
    // Reset while the fake backend is still installed, so the library's printer is rebuilt before
    // the fake and its scoped service go away.
    resetReportPrinter(lib);
}

TEST_F(PreviewFormTest, TheHelpButtonShowsTheTopicOfTheNextControlClicked)
{
    struct Help : ContextHelp {
        QStringList shown;
        void ShowContext(const QString &file, int context) override
        {
            shown << file + QLatin1Char(':') + QString::number(context);
        }
    } help;
    ScopedLibraryService installed(lib.Help, help);
    TfrPreviewForm form(lib);
    open(form);
    // The click puts the form into help mode. The next click on a control shows that control's
    // topic instead of acting.
    form.HelpBtn->OnClick();
    const QPoint onSurface = form.PBox->mapTo(&form, QPoint(5, 5));
    QTest::mouseClick(&form, Qt::LeftButton, {}, onSurface);
    // A second click after the topic was shown must show nothing, which the two-entry list below
    // confirms.
    QTest::mouseClick(&form, Qt::LeftButton, {}, onSurface); // help mode ended
    form.HelpBtn->OnClick();
    QTest::mouseClick(&form, Qt::LeftButton, {}, form.LoadBtn->mapTo(&form, QPoint(3, 3)));
    // The surface's topic comes first, then the load button's.
    EXPECT_EQ(help.shown, (QStringList{QStringLiteral("FRuser.hlp:207"), QStringLiteral("FRuser.hlp:201")}));
}

TEST(QtPageSetupDialog, OfferedMarginsComeBackInHundredthsOfAMillimetre)
{
    testsupport::ScriptedAnswers answers;
    // The first dialog is accepted unchanged, the second cancelled.
    answers.dialog([](QDialog &) { return int(platform::mrOk); }).dialog([](QDialog &) { return int(platform::mrCancel); });
    QtPageSetupDialog dialog;
    PageSetupChoice choice;
    choice.Margins[0] = 1000;
    choice.Margins[1] = 1500;
    choice.Margins[2] = 500;
    choice.Margins[3] = 2000;
    choice.Orientation = 1;
    ASSERT_TRUE(dialog.Show(choice));
    // All four margins return exactly as offered, in hundredths of a millimetre, with no rounding
    // loss.
    EXPECT_EQ(choice.Margins[0], 1000);
    EXPECT_EQ(choice.Margins[1], 1500);
    EXPECT_EQ(choice.Margins[2], 500);
    EXPECT_EQ(choice.Margins[3], 2000);
    EXPECT_EQ(choice.Orientation, 1);
    // A cancelled dialog makes Show return false.
    EXPECT_FALSE(dialog.Show(choice));
}

TEST(QtPageSetupDialog, ThePaperOfferedAndChosenGoesByTheReportsPaperCodes)
{
    struct Case {
        const char *what;
        int offeredCode, offeredWidth, offeredHeight, offeredOrientation;
        QPageSize offeredInDialog;
        QPageSize chosen;
        QPageLayout::Orientation chosenOrientation;
        int code, width, height, orientation;
    };
    // 100 by 150 mm, matching no standard paper, so it must come back as code 256.
    const QPageSize user(QSizeF(100, 150), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    const Case cases[] = {
        {"A4 to A5", 9, 0, 0, 0, QPageSize(QPageSize::A4), QPageSize(QPageSize::A5), QPageLayout::Portrait, 11, 0, 0, 0},
        {"to Letter across", 11, 0, 0, 0, QPageSize(QPageSize::A5), QPageSize(QPageSize::Letter),
         QPageLayout::Landscape, 1, 0, 0, 1},
        // A size of no standard paper: the user size, as the paper lies.
        {"to a user size", 9, 0, 0, 0, QPageSize(QPageSize::A4), user, QPageLayout::Portrait, 256, 1000, 1500, 0},
        {"to a user size across", 9, 0, 0, 0, QPageSize(QPageSize::A4), user, QPageLayout::Landscape, 256, 1500,
         1000, 1},
        {"a user size kept", 256, 1800, 1200, 1,
         QPageSize(QSizeF(120, 180), QPageSize::Millimeter, QString(), QPageSize::ExactMatch), QPageSize(),
         QPageLayout::Landscape, 256, 1800, 1200, 1},
    };
    // Each case checks the paper shown in the dialog for the offered code and the code, size and
    // orientation read back after the scripted choice.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QSizeF seen;
        testsupport::ScriptedAnswers answers;
        answers.dialog([&](QDialog &d) {
            QPrinter *printer = dynamic_cast<QPageSetupDialog &>(d).printer();
            seen = printer->pageLayout().pageSize().size(QPageSize::Millimeter);
            // An invalid chosen size leaves the offered paper in place, as in the last case.
            if (c.chosen.isValid())
                printer->setPageSize(c.chosen);
            printer->setPageOrientation(c.chosenOrientation);
            return int(platform::mrOk);
        });
        PageSetupChoice choice;
        choice.PaperSize = c.offeredCode;
        choice.PaperWidth = c.offeredWidth;
        choice.PaperHeight = c.offeredHeight;
        choice.Orientation = c.offeredOrientation;
        ASSERT_TRUE(QtPageSetupDialog().Show(choice));
        EXPECT_EQ(seen, c.offeredInDialog.size(QPageSize::Millimeter));
        EXPECT_EQ(choice.PaperSize, c.code);
        EXPECT_EQ(choice.PaperWidth, c.width);
        EXPECT_EQ(choice.PaperHeight, c.height);
        EXPECT_EQ(choice.Orientation, c.orientation);
    }
}

TEST_F(PreviewFormTest, ThePanelComponentBorrowsTheWindowsPanels)
{
    QWidget owner;
    owner.resize(700, 500);
    // The owner widget owns the panel through its Qt parent, so it is not deleted here.
    auto *panel = new TfrPreviewPanel(lib, &owner);
    panel->setGeometry(0, 0, 700, 500);
    std::vector<int> changes;
    panel->OnPageChanged = [&](TfrPreviewPanel *sender, int page) {
        EXPECT_EQ(sender, panel);
        changes.push_back(page);
    };
    owner.show();
    report_.Preview = panel;
    // With Preview set, the report is shown inside the panel instead of its own window.
    report_.ShowPreparedReport();
    TfrPreviewForm &window = panel->Window();
    EXPECT_EQ(window.PreviewPanel->parentWidget(), panel);
    EXPECT_TRUE(window.TopPanel->isHidden() || window.TopPanel->parentWidget() != panel);
    // The surface is 16 pixels narrower than the panel. Those pixels go to the scroll bars, which
    // is why it regains the full 700 once they are turned off.
    EXPECT_EQ(window.PBox->width(), 700 - 16);
    EXPECT_EQ(window.WheelFactor, 3);
    panel->SetShowToolbar(true);
    EXPECT_EQ(window.TopPanel->parentWidget(), panel);
    EXPECT_TRUE(window.ExitBtn->isHidden()); // only the window's own strip has Help and Exit
    // Moving the window's page is reported both by GetPage and through OnPageChanged with the new
    // number.
    window.GotoPage(3);
    EXPECT_EQ(panel->GetPage(), 3);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), 3);
    panel->SetScrollBars(TfrPreviewPanel::ScrollStyle::None);
    EXPECT_EQ(window.PBox->width(), 700);
    // Disconnect gives the three pages back to the report, just as closing the window does.
    panel->Disconnect();
    EXPECT_EQ(report_.EMFPages->Count(), 3);
}
