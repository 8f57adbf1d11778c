// Prepared pages and the prepared report file: the file's bytes, round trips
// with mixed paper, older forms built byte by byte (no version byte, pages
// as metafiles), compressed files without a compressor, unpacking and
// packing, and what a click or a mouse move over a page hits.

#include "PreviewFixture.h"
#include "ReportFileBytes.h"
#include "ReportTestSupport.h"
#include "platform/gdi/Metafile.h"
#include "platform/gdi/RecordingCanvas.h"
#include "reports/model/PreparedPages.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportStreams.h"
#include "reports/model/ReportViews.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QBuffer>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>
#include <optional>

using namespace reports;
using reportbytes::Bytes;

namespace {

// Registries and the report printer are reset on entry. The header's printer name then comes from
// a fresh printer, and the OpenShell hook that the click test sets is dropped on exit.
class PreparedPagesTest : public ::testing::Test {
protected:
    // A fresh report library for each test.
    ReportLibrary lib;
    void SetUp() override
    {
        resetRegistries(lib);
        resetReportPrinter(lib);
    }
    void TearDown() override
    {
        lib.OpenShell = {};
        resetRegistries(lib);
    }
};

using reportbytes::load;
using reportbytes::saved;

// The memo's text is its own name. This lets reloaded pages and the recording canvas's log be
// matched by name, and the tag carries a click target.
std::unique_ptr<MemoView> text(reports::ReportLibrary &lib, const QString &name, int left, int top, int width, int height,
                               const QString &tag = QString())
{
    auto memo = std::make_unique<MemoView>(&lib);
    memo->Name = name;
    memo->SetBounds(left, top, width, height);
    memo->Memo = {name};
    memo->Tag = tag;
    return memo;
}

// This is the name at the printer's current index, which is the name the file header stores.
QString printerName(reports::ReportLibrary &lib)
{
    return ReportPrinter(lib).Printers.value(ReportPrinter(lib).PrinterIndex());
}

// An empty report is the bytes 25 and 0, the printer name, a page count of 0 and a trailing 88.
TEST_F(PreparedPagesTest, AReportOfNoPagesIsItsHeaderAlone)
{
    TfrReport report(lib);
    const QByteArray bytes = saved(*report.EMFPages);
    Bytes expected;
    expected.u8(25).u8(0).str(printerName(lib)).i32(0).u8(88);
    EXPECT_EQ(bytes, expected.b);
    // A page added before loading shows that loading replaces the pages already held.
    report.EMFPages->Add(Page(lib));
    load(*report.EMFPages, bytes);
    EXPECT_EQ(report.EMFPages->Count(), 0);
}

// Two pages on different paper must come back field by field and save to identical bytes.
TEST_F(PreparedPagesTest, PagesOfMixedPaperComeBackAsSaved)
{
    TfrReport report(lib);
    Page a4(lib);
    Page a5(lib);
    // The test expects this page to come back with Orientation 1, and with its left margin of 30
    // as Margins[0].
    a5.ChangePaper(11, 1480, 2100, -1, 1);
    a5.MarginLeft = 30;
    a5.MarginBottom = 40;
    a5.UseMargins = false;
    std::vector<std::unique_ptr<View>> first;
    first.push_back(text(lib, QStringLiteral("Memo1"), 10, 10, 100, 20));
    auto line = std::make_unique<LineView>(&lib);
    line->Name = QStringLiteral("Line1");
    line->SetBounds(0, 50, 200, 0);
    first.push_back(std::move(line));
    previewfixture::addPage(*report.EMFPages, a4, std::move(first));
    std::vector<std::unique_ptr<View>> second;
    second.push_back(text(lib, QStringLiteral("Memo2"), 5, 5, 50, 20));
    previewfixture::addPage(*report.EMFPages, a5, std::move(second));

    const QByteArray bytes = saved(*report.EMFPages);
    EXPECT_EQ(static_cast<quint8>(bytes[0]), 25);
    EXPECT_EQ(static_cast<quint8>(bytes[1]), 0);

    TfrReport again(lib);
    // The version is zeroed so the trailing 88 of the file is seen to be read back.
    again.ReportGeneratorVersion = 0;
    load(*again.EMFPages, bytes);
    ASSERT_EQ(again.EMFPages->Count(), 2);
    EXPECT_EQ(again.ReportGeneratorVersion, 88);
    for (int i = 0; i < 2; ++i) {
        const TfrEMFPage &was = (*report.EMFPages)[i];
        const TfrEMFPage &is = (*again.EMFPages)[i];
        EXPECT_EQ(is.PaperSize, was.PaperSize);
        EXPECT_EQ(is.PaperWidth, was.PaperWidth);
        EXPECT_EQ(is.PaperHeight, was.PaperHeight);
        EXPECT_EQ(is.Orientation, was.Orientation);
        EXPECT_EQ(is.UseMargins, was.UseMargins);
        EXPECT_TRUE(std::equal(std::begin(is.Margins), std::end(is.Margins), std::begin(was.Margins)));
        EXPECT_EQ(is.Metrics, was.Metrics);
        EXPECT_EQ(is.Data(), was.Data());
    }
    EXPECT_EQ((*again.EMFPages)[1].Orientation, 1);
    EXPECT_EQ((*again.EMFPages)[1].Margins[0], 30);
    EXPECT_EQ(saved(*again.EMFPages), bytes);

    // ObjectsToPage rebuilds views from the stored data in prepared mode. The line keeps its width
    // of 200.
    again.EMFPages->ObjectsToPage(0);
    const Page &page = *(*again.EMFPages)[0].Page;
    ASSERT_EQ(page.Objects.size(), 2u);
    EXPECT_EQ(page.Objects[0]->Memo, QStringList{QStringLiteral("Memo1")});
    EXPECT_TRUE(page.Objects[0]->PreparedMode);
    EXPECT_EQ(dynamic_cast<LineView *>(page.Objects[1].get())->Width, 200);
}

// The first byte is 0 rather than 25. Pages carry no bin or margin fields, so each is expected
// with bin -1, zero margins and UseMargins 1. The trailing 77 becomes the version.
TEST_F(PreparedPagesTest, AFileWithoutVersionByteHasTheDefaultBinAndNoMargins)
{
    Bytes f;
    f.u8(0).str(QStringLiteral("Принтер")).i32(2);
    for (int i = 0; i < 2; ++i) {
        // mark and end frame each page, so the reader finds the next page from the recorded end
        // and not from the fields it understands.
        const qsizetype at = f.mark();
        f.u16(9).i32(2100).i32(2970).u8(0).u8(1);
        f.u8(25);
        if (i == 0)
            f.raw(QByteArray("\x00\x01\x02", 3)); // more than a page holds: skipped by the end position
        f.end(at);
    }
    f.u8(77);
    TfrReport report(lib);
    load(*report.EMFPages, f.b);
    ASSERT_EQ(report.EMFPages->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TfrEMFPage &page = (*report.EMFPages)[i];
        EXPECT_EQ(page.Bin, -1);
        EXPECT_EQ(page.Margins[0], 0);
        EXPECT_EQ(page.Margins[3], 0);
        EXPECT_EQ(page.UseMargins, 1);
        EXPECT_EQ(page.PaperSize, 9);
    }
    // The first page's data is expected as four bytes, the 25 and the three raw ones. The second
    // page's data is the single 25.
    EXPECT_EQ((*report.EMFPages)[0].Data().size(), 4);
    EXPECT_EQ((*report.EMFPages)[1].Data(), QByteArray(1, 25));
    EXPECT_EQ(report.ReportGeneratorVersion, 77);
    EXPECT_EQ(report.PrnName, QStringLiteral("Принтер"));
}

// In the oldest form the printer name is read up to the first '\r', so "Laser\rline two\r" gives
// "Laser". Each page becomes one picture view the size of its paper.
TEST_F(PreparedPagesTest, PagesStoredAsMetafilesBecomeOnePictureEach)
{
    gdi::Metafile picture;
    {
        // The canvas is closed by this scope before the picture is sized and turned into EMF
        // bytes.
        gdi::MetafileCanvas canvas(picture);
        canvas.rectangle(gdi::Rect{0, 0, 40, 30});
    }
    picture.setMmSize(1000, 800);
    const QByteArray emf = picture.toEmf();
    ASSERT_FALSE(emf.isEmpty());

    Bytes f;
    f.old(QStringLiteral("Laser\rline two\r")).i32(1);
    const qsizetype at = f.mark();
    f.u16(9).i32(2100).i32(2970).u8(0).u8(1).raw(emf);
    f.end(at);
    TfrReport report(lib);
    load(*report.EMFPages, f.b);
    ASSERT_EQ(report.EMFPages->Count(), 1);
    EXPECT_EQ(report.PrnName, QStringLiteral("Laser"));
    report.EMFPages->ObjectsToPage(0);
    const Page &page = *(*report.EMFPages)[0].Page;
    ASSERT_EQ(page.Objects.size(), 1u);
    auto *view = dynamic_cast<PictureView *>(page.Objects[0].get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Picture.kind, ReportPicture::Metafile);
    EXPECT_EQ(view->Width, (*report.EMFPages)[0].Metrics.PaperWidth);
    EXPECT_EQ(view->Height, (*report.EMFPages)[0].Metrics.PaperHeight);
}

// The second byte is 1, so the page data counts as compressed, while no compressor is enabled.
// Loading shows one message, holds no pages and cannot rebuild.
TEST_F(PreparedPagesTest, ACompressedFileWithoutACompressorIsRefused)
{
    testsupport::TempFolder folder;
    Bytes f;
    f.u8(25).u8(1).str(QString()).i32(1);
    const qsizetype at = f.mark();
    f.u16(9).i32(2100).i32(2970).u8(0).i32(-1).u8(1).i32(0).i32(0).i32(0).i32(0);
    f.raw(QByteArray("packed page", 11));
    f.end(at);
    f.u8(88);
    const QString name = folder.write(QStringLiteral("c.frp"), f.b);

    testsupport::ScriptedAnswers answers;
    answers.reply(platform::mrOk);
    TfrReport report(lib);
    report.EMFPages->Add(Page(lib));
    EXPECT_FALSE(report.LoadPreparedReport(name));
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Неверный FRF формат"));
    EXPECT_EQ(report.EMFPages->Count(), 0);
    EXPECT_FALSE(report.CanRebuild);

    // A report written while the hook is enabled says so in its second byte.
    lib.ReportCompressor.Enabled = true;
    EXPECT_EQ(static_cast<quint8>(saved(*report.EMFPages)[1]), 1);
}

// The recorded end lies past the end of the file, so reading throws StreamReadError and the report
// holds no pages.
TEST_F(PreparedPagesTest, ADamagedFileLeavesNoPages)
{
    Bytes f;
    f.u8(25).u8(0).str(QString()).i32(3);
    const qsizetype at = f.mark();
    f.u16(9).i32(2100).i32(2970).u8(0).i32(-1).u8(1).i32(0).i32(0).i32(0).i32(0).u8(25);
    f.endAt(at, 4000); // past the end of the file
    TfrReport report(lib);
    EXPECT_THROW(load(*report.EMFPages, f.b), StreamReadError);
    EXPECT_EQ(report.EMFPages->Count(), 0);
}

// Damaged files the reader could take for a report of no pages: a negative
// page count, and bytes that are no prepared report of the current form
// and so are read as the oldest form (pages as metafiles). Each is refused
// with the message of a damaged file, and the pages held before are gone.
TEST_F(PreparedPagesTest, DamagedFilesAreRefusedNotReadAsNoPages)
{
    // This writes one page in the oldest form, with its data taken as metafile bytes.
    auto oldPage = [](Bytes &f, const QByteArray &data) {
        const qsizetype at = f.mark();
        f.u16(9).i32(2100).i32(2970).u8(0).u8(1).raw(data);
        f.end(at);
    };
    const struct {
        const char *name;
        std::function<void(Bytes &)> make;
    } cases[] = {
        {"a negative page count", [](Bytes &f) { f.u8(25).u8(0).str(QString()).i32(-1).u8(88); }},
        {"text", [](Bytes &f) { f.old(QStringLiteral("Hello, world")).i32(0).raw("and more"); }},
        {"oldest form, negative count", [](Bytes &f) { f.old(QStringLiteral("Laser")).i32(-5); }},
        {"oldest form, a page that is no metafile",
         [&](Bytes &f) {
             f.old(QStringLiteral("Laser")).i32(1);
             oldPage(f, QByteArray("no picture at all"));
         }},
    };
    testsupport::TempFolder folder;
    // Each case rewrites the same file name and gets a fresh report and a fresh answers script. It
    // must raise exactly its own single message.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes f;
        c.make(f);
        const QString name = folder.write(QStringLiteral("damaged.frp"), f.b);
        testsupport::ScriptedAnswers answers;
        answers.reply(platform::mrOk);
        TfrReport report(lib);
        // The page held before loading must be gone after the refusal.
        report.EMFPages->Add(Page(lib));
        EXPECT_FALSE(report.LoadPreparedReport(name));
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Неверный FRF формат"));
        EXPECT_EQ(report.EMFPages->Count(), 0);
    }
}

// Records the events a click or a mouse move raises.
struct ClickReport : TfrReport {
    // The click handler throws after recording. DoClick is still expected to return true. The
    // hover handler sets the cursor to 7.
    explicit ClickReport(ReportLibrary &lib) : TfrReport(lib)
    {
        OnObjectClick = [this](View *view) {
            clicked << view->Name;
            throw std::runtime_error("an event handler that fails");
        };
        OnMouseOverObject = [this](View *view, int &cursor) {
            hovered << view->Name;
            cursor = 7;
        };
    }
    QStringList clicked, hovered;
};

// The two memos at 10 and 50 overlap, so (60,60) falls on both, and the later-added Other is the
// one clicked. The URL-named objects act on their tags: the mail tag gives a hint, the web tag is
// opened, and the program path is not.
TEST_F(PreparedPagesTest, ClicksHitTheLastObjectUnderThePoint)
{
    QStringList opened;
    lib.OpenShell = [&](const QString &target) {
        opened << target;
        return true;
    };
    ClickReport report(lib);
    std::vector<std::unique_ptr<View>> objects;
    objects.push_back(text(lib, QStringLiteral("URLmail"), 10, 10, 100, 100, QStringLiteral("someone@example.org")));
    objects.push_back(text(lib, QStringLiteral("Other"), 50, 50, 100, 100));
    objects.push_back(text(lib, QStringLiteral("URLweb"), 300, 10, 50, 50, QStringLiteral("https://example.org/a")));
    objects.push_back(text(lib, QStringLiteral("URLprogram"), 400, 10, 50, 50, QStringLiteral("/bin/sh")));
    previewfixture::addPage(*report.EMFPages, Page(lib), std::move(objects));
    TfrEMFPages &pages = *report.EMFPages;
    QString hint;
    int cursor = 0;

    EXPECT_TRUE(pages.DoClick(0, QPoint(60, 60), true, hint, cursor));
    EXPECT_EQ(report.clicked, QStringList{QStringLiteral("Other")});
    EXPECT_TRUE(hint.isEmpty());

    EXPECT_TRUE(pages.DoClick(0, QPoint(20, 20), true, hint, cursor));
    EXPECT_EQ(hint, QStringLiteral("someone@example.org"));
    EXPECT_TRUE(pages.DoClick(0, QPoint(310, 20), true, hint, cursor));
    EXPECT_TRUE(hint.isEmpty());
    // A tag naming a program is never started.
    EXPECT_TRUE(pages.DoClick(0, QPoint(410, 20), true, hint, cursor));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/a")});

    // A move over URLweb gives the hand cursor and the URL as the hint, and still raises the hover
    // event.
    EXPECT_TRUE(pages.DoClick(0, QPoint(320, 20), false, hint, cursor));
    EXPECT_EQ(cursor, crHandPoint);
    EXPECT_EQ(hint, QStringLiteral("https://example.org/a"));
    // Only Other lies under (120,120), so the cursor is the 7 set by its hover handler.
    EXPECT_TRUE(pages.DoClick(0, QPoint(120, 120), false, hint, cursor));
    EXPECT_EQ(cursor, 7);
    EXPECT_EQ(report.hovered, QStringList({QStringLiteral("URLweb"), QStringLiteral("Other")}));

    // Nothing lies under (600,600), so DoClick returns false.
    EXPECT_FALSE(pages.DoClick(0, QPoint(600, 600), true, hint, cursor));
}

// A hidden page is not drawn, and its objects are released. Drawing it visible rebuilds them and
// makes it the library's current page, and deleting the page clears that pointer.
TEST_F(PreparedPagesTest, APageHiddenFromThePreviewIsOnlyReleased)
{
    TfrReport report(lib);
    std::vector<std::unique_ptr<View>> objects;
    objects.push_back(text(lib, QStringLiteral("Memo1"), 1, 2, 3, 4));
    previewfixture::addPage(*report.EMFPages, Page(lib), std::move(objects));
    gdi::Metafile target;
    gdi::MetafileCanvas canvas(target);
    report.EMFPages->ObjectsToPage(0);
    (*report.EMFPages)[0].Visible = false;
    report.EMFPages->Draw(0, canvas, QRect(0, 0, 100, 100));
    EXPECT_EQ((*report.EMFPages)[0].Page, nullptr);
    (*report.EMFPages)[0].Visible = true;
    report.EMFPages->Draw(0, canvas, QRect(0, 0, 100, 100));
    ASSERT_NE((*report.EMFPages)[0].Page, nullptr);
    EXPECT_EQ(lib.State.CurrentPage, (*report.EMFPages)[0].Page.get());
    report.EMFPages->Delete(0);
    EXPECT_EQ(lib.State.CurrentPage, nullptr);
}

// The clip is 200 by 200. On screen, Edge at 205 is drawn because it lies within the margin, and
// Far at 600 is skipped. When printing, every object is drawn, even on a page hidden from the
// preview.
TEST_F(PreparedPagesTest, TheScreenDrawsOnlyWhatItsClipShows)
{
    TfrReport report(lib);
    std::vector<std::unique_ptr<View>> objects;
    objects.push_back(text(lib, QStringLiteral("Near"), 10, 10, 50, 20));
    objects.push_back(text(lib, QStringLiteral("Edge"), 205, 10, 50, 20)); // within the 10-unit margin
    objects.push_back(text(lib, QStringLiteral("Far"), 600, 600, 50, 20));
    previewfixture::addPage(*report.EMFPages, Page(lib), std::move(objects));
    TfrEMFPage &page = (*report.EMFPages)[0];
    const QRect whole(0, 0, page.Metrics.PaperWidth, page.Metrics.PaperHeight);
    struct Case {
        bool printing;
        QStringList drawn;
    };
    const Case cases[] = {
        {false, {QStringLiteral("Near"), QStringLiteral("Edge")}},
        {true, {QStringLiteral("Near"), QStringLiteral("Edge"), QStringLiteral("Far")}},
    };
    for (const Case &c : cases) {
        gdi::RecordingCanvas canvas;
        canvas.intersectClipRect(gdi::Rect{0, 0, 200, 200});
        page.Visible = !c.printing;
        page.Printing = c.printing;
        report.EMFPages->Draw(0, canvas, whole);
        const QString log = canvas.log().join(u'\n');
        for (const char *name : {"Near", "Edge", "Far"})
            EXPECT_EQ(log.contains(QLatin1String(name)), c.drawn.contains(QLatin1String(name))) << name << c.printing;
    }
}

} // namespace
