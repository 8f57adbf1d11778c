// The roads of a built report: page lists, the printing order with copies,
// collation and odd or even pages, paper changes between jobs, exports and
// the designer.
#include "ReportBuildSupport.h"
#include "ReportTestSupport.h"

#include "platform/gdi/Bitmap.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <optional>

using namespace reportbuild;

namespace {

class ReportOutputTest : public ::testing::Test {
protected:
    // A fresh report library for each test.
    ReportLibrary lib;
};

// Records the job's steps; the pages it is given come from the progress.
class RecordingJob : public PrintJob {
public:
    // The job keeps a reference to the caller's log, so the list must outlive the job. The 10 by
    // 10 bitmap only gives the report a canvas to draw pages on.
    explicit RecordingJob(QStringList &log, bool canCopy) : log_(log), canCopy_(canCopy), bitmap_(10, 10) {}
    // Decides whether the report hands copies to the printer. With copies 2, no collation and
    // true, the log shows "copies 2" and each page once; otherwise the report repeats the pages
    // itself after "copies 1".
    bool CanCopy() const override { return canCopy_; }
    void SetCopies(int copies) override { log_ << QStringLiteral("copies %1").arg(copies); }
    void BeginDoc(const QString &title) override { log_ << QStringLiteral("begin ") + title; }
    // In every expected log "sheet" falls only between two printed pages. There is none before the
    // first page or before "end", so a job of one page logs no sheet.
    void NewPage() override { log_ << QStringLiteral("sheet"); }
    void EndDoc() override { log_ << QStringLiteral("end"); }
    void Abort() override { log_ << QStringLiteral("abort"); }
    gdi::Canvas &Canvas() override { return bitmap_.canvas(); }

private:
    QStringList &log_;
    bool canCopy_;
    gdi::Bitmap bitmap_;
};

// A report with prepared pages of the given paper codes (9 A4, 11 A5).
void preparePages(reports::ReportLibrary &lib, TfrReport &report, const std::vector<int> &papers)
{
    // Each code adds one prepared page, in vector order, so the first code is page 1. A differing
    // code between neighbours is what the paper-change test relies on.
    for (int code : papers) {
        Page page(lib);
        page.ChangePaper(code, 0, 0, -1, 0);
        report.EMFPages->Add(page);
    }
}

TEST_F(ReportOutputTest, PageLists)
{
    const struct {
        QString list;
        QList<int> pages;
    } cases[] = {
        {"2-", {2, 3, 4, 5}}, {"1,3-4", {1, 3, 4}}, {"", {}}, {"3,1", {1, 3}}, {"5-2", {}}, {" 1 - 2 , 4", {1, 2, 4}},
    };
    for (const auto &c : cases) {
        // Only the membership of the parsed result is checked; it is sorted so the comparison does
        // not depend on the order values() yields. With 5 pages, "2-" runs to 5, "5-2" gives
        // nothing, "3,1" gives {1, 3} and blanks around numbers and dashes are accepted.
        QList<int> got = ParsePageList(c.list, 5).values();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.pages) << c.list.toStdString();
    }
}

TEST_F(ReportOutputTest, PrintingOrder)
{
    const struct {
        QString list;
        int copies;
        bool collate;
        // Odd or even choice: the cases bear out 0 as every page, 1 as odd pages (p1, p3) and 2 as
        // even pages (p2 from "1-4").
        int choice;
        bool printerCopies;
        QStringList log;
    } cases[] = {
        {"", 2, true, 0, true, {"copies 1", "begin Untitled", "p1", "sheet", "p2", "sheet", "p3", "sheet", "p1", "sheet", "p2", "sheet", "p3", "end"}},
        {"", 2, false, 0, false, {"copies 1", "begin Untitled", "p1", "sheet", "p1", "sheet", "p2", "sheet", "p2", "sheet", "p3", "sheet", "p3", "end"}},
        {"", 2, false, 0, true, {"copies 2", "begin Untitled", "p1", "sheet", "p2", "sheet", "p3", "end"}},
        {"3,1", 1, true, 0, false, {"copies 1", "begin Untitled", "p1", "sheet", "p3", "end"}},
        {"1-4", 0, true, 2, false, {"copies 1", "begin Untitled", "p2", "end"}},
        {"", 1, true, 1, false, {"copies 1", "begin Untitled", "p1", "sheet", "p3", "end"}},
    };
    for (const auto &c : cases) {
        TfrReport report(lib);
        report.ShowProgress = false;
        preparePages(lib, report, {9, 9, 9});
        QStringList log;
        RecordingJob job(log, c.printerCopies);
        report.Job = &job;
        // The progress handler logs each page's 1-based number in the order pages are drawn, so
        // "p" entries show the printing order between the job's own steps.
        report.OnProgress = [&log](int n) { log << QStringLiteral("p%1").arg(n); };
        report.PrintPreparedReport(c.list, c.copies, c.collate, c.choice);
        EXPECT_EQ(log, c.log) << c.list.toStdString() << " " << c.copies << c.collate << c.choice;
    }
}

// A page list (with the odd or even choice) that names no page of the
// report prints nothing and says so: an empty job went to the printer
// without a word. One that names a page among others prints it alone.
TEST_F(ReportOutputTest, APageListThatNamesNoPageSaysSo)
{
    // Every case prints one copy, collated, to a job that cannot make copies, so the log shows
    // only which pages went out.
    const struct {
        QString list;
        int choice;
        QString said;
        QStringList log;
    } cases[] = {
        {"9", 0, "Страниц «9» в отчёте нет: в нём 3 стр.", {}},
        {"4-7", 0, "Страниц «4-7» в отчёте нет: в нём 3 стр.", {}},
        {"2", 1, "Нечётных страниц «2» в отчёте нет: в нём 3 стр.", {}},
        {"1, 3", 2, "Чётных страниц «1, 3» в отчёте нет: в нём 3 стр.", {}},
        {"3,9", 0, "", {"copies 1", "begin Untitled", "p3", "end"}},
        // Pages 5 to 3: none (all three were printed).
        {"5-", 0, "Страниц «5-» в отчёте нет: в нём 3 стр.", {}},
        {"", 0, "", {"copies 1", "begin Untitled", "p1", "sheet", "p2", "sheet", "p3", "end"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        TfrReport report(lib);
        report.ShowProgress = false;
        preparePages(lib, report, {9, 9, 9});
        QStringList log;
        RecordingJob job(log, false);
        report.Job = &job;
        report.OnProgress = [&log](int n) { log << QStringLiteral("p%1").arg(n); };
        testsupport::ScriptedAnswers answers;
        // A reply is scripted only when a message is expected, so an unexpected message box has no
        // answer waiting.
        if (!c.said.isEmpty())
            answers.reply(platform::mrOk);
        report.PrintPreparedReport(c.list, 1, true, c.choice);
        EXPECT_EQ(log, c.log);
        // ASSERT rather than EXPECT, so the index into messages() below is never out of range.
        ASSERT_EQ(answers.messages().size(), c.said.isEmpty() ? 0u : 1u);
        if (!c.said.isEmpty())
            EXPECT_EQ(answers.messages()[0].text, c.said);
    }
}

// Where the paper changes the job ends and a new one begins.
TEST_F(ReportOutputTest, PaperChangeStartsANewJob)
{
    TfrReport report(lib);
    report.ShowProgress = false;
    report.Title = "Ведомость";
    // Page 1 is A4 and pages 2 and 3 are A5. The first job holds page 1 alone, and the second
    // holds pages 2 and 3 with a sheet between them. SetCopies is called once, before the first
    // job only.
    preparePages(lib, report, {9, 11, 11});
    QStringList log;
    RecordingJob job(log, false);
    report.Job = &job;
    report.OnProgress = [&log](int n) { log << QStringLiteral("p%1").arg(n); };
    report.PrintPreparedReport(QString(), 1, true, 0);
    EXPECT_EQ(log, QStringList({"copies 1", "begin Ведомость", "p1", "end", "begin Ведомость", "p2", "sheet", "p3", "end"}));
}

// The job is titled with the report's title, else its template's name or
// file name; a report without any prints as "Untitled".
TEST_F(ReportOutputTest, JobTitle)
{
    const struct {
        QString title, name, file, job;
    } cases[] = {
        {"Ведомость", "План участка", "/r/План.frf", "Ведомость"},
        {"", "План участка", "/r/План.frf", "План участка"},
        {"", "  ", "/r/Планшет.frf", "Планшет"},
        {"", "", "C:\\Reports\\Чертёж.frf", "Чертёж"},
        {"", "", "", "Untitled"},
    };
    for (const auto &c : cases) {
        TfrReport report(lib);
        report.ShowProgress = false;
        report.Title = c.title;
        report.ReportName = c.name;
        // An empty file name is not assigned, so the report keeps whatever it starts with.
        if (!c.file.isEmpty())
            report.FileName = c.file;
        preparePages(lib, report, {9});
        QStringList log;
        RecordingJob job(log, false);
        report.Job = &job;
        report.PrintPreparedReport(QString(), 1, true, 0);
        // Entry 1 is the first begin, after "copies 1". value() returns an empty string when the
        // log is shorter, so a failed print fails the comparison rather than crashing.
        EXPECT_EQ(log.value(1), QStringLiteral("begin ") + c.job) << c.file.toStdString();
    }
}

// Stopped while printing: the job is aborted.
TEST_F(ReportOutputTest, StoppedPrintingAborts)
{
    TfrReport report(lib);
    report.ShowProgress = false;
    preparePages(lib, report, {9, 9, 9});
    QStringList log;
    RecordingJob job(log, false);
    report.Job = &job;
    // Captures by reference because it also sets the report's Terminated flag. After page 1 that
    // flag makes the report call Abort instead of drawing a second page or ending the job.
    report.OnProgress = [&](int n) {
        log << QStringLiteral("p%1").arg(n);
        report.Terminated = true;
    };
    report.PrintPreparedReport(QString(), 1, true, 0);
    EXPECT_EQ(log, QStringList({"copies 1", "begin Untitled", "p1", "abort"}));
}

// Logs the filter calls as text; the rectangle and the other arguments of OnText are ignored, so
// only positions, object names and text lines are compared.
class RecordingFilter : public ExportFilter {
public:
    QStringList log;
    void OnBeginDoc() override { log << "doc"; }
    void OnEndDoc() override { log << "end doc"; }
    void OnBeginPage() override { log << "page"; }
    void OnEndPage() override { log << "end page"; }
    void OnData(int x, int y, View *view) override
    {
        log << QStringLiteral("data %1 %2 %3").arg(view->Name).arg(x).arg(y);
    }
    void OnText(const QRect &, int x, int y, const QString &text, int, View *) override
    {
        log << QStringLiteral("text %1 %2 %3").arg(x).arg(y).arg(text);
    }
};

// The export replays each prepared page's objects into the filter: the
// object, then its text lines.
TEST_F(ReportOutputTest, ExportStream)
{
    testsupport::TempFolder folder;
    Built r(lib);
    // One dataset "Items" with two rows, which the master data band below repeats once per row.
    r.add("Items", {"NAME", "QTY"}, {{QStringLiteral("один"), 1.0}, {QStringLiteral("два"), 2.0}});
    PageBuilder b(addPage(r.report));
    b.band("T", btReportTitle, 10, 20);
    b.memo("t", 0, 10, 100, 20, "Итоги");
    b.band("Data", btMasterData, 40, 20, "Items");
    // The template places this memo at y 40. In the prepared page its rows sit at 30 and 50: right
    // below the title band, which spans 10 to 30, then one band height of 20 further down.
    b.memo("d", 30, 40, 100, 20, "[Items.NAME]");
    ASSERT_TRUE(r.report.PrepareReport());
    RecordingFilter filter;
    r.report.ExportTo(&filter, folder.file("out.txt"));
    // Text lines start inside the object's gaps (2 across, 1 down).
    EXPECT_EQ(filter.log, QStringList({"doc", "page", "data t 0 10", "text 2 11 Итоги", "data d 30 30", "text 32 31 один",
                                       "data d 30 50", "text 32 51 два", "end page", "end doc"}));
}

TEST_F(ReportOutputTest, ExportDrivesTheFilter)
{
    testsupport::TempFolder folder;
    // Both paths, a cancelled export and one that goes through, must leave the same cleanup
    // behind.
    for (const bool cancel : {true, false}) {
        TfrReport report(lib);
        report.ShowProgress = false;
        preparePages(lib, report, {9, 9});
        RecordingFilter filter;
        QString after;
        // The handler leaves the name untouched; only the proceed flag is set, and false cancels
        // the export.
        filter.OnBeforeExport = [cancel](QString &, bool &proceed) { proceed = !cancel; };
        filter.OnAfterExport = [&after](const QString &name) { after = name; };
        const QString file = folder.file(cancel ? "cancelled.txt" : "written.txt");
        report.ExportTo(&filter, file);
        EXPECT_EQ(QFileInfo::exists(file), !cancel);
        // Two empty pages produce a page pair each with no data or text, and a cancelled export
        // calls none of the filter's steps.
        EXPECT_EQ(filter.log, cancel ? QStringList() : QStringList({"doc", "page", "end page", "page", "end page", "end doc"}));
        // The after-export handler runs with the file name even when the export was cancelled.
        EXPECT_EQ(after, file);
        EXPECT_EQ(report.CurrentFilter, nullptr);
        EXPECT_EQ(filter.Stream, nullptr) << "the file is closed";
    }
}

// An earlier file of the name is kept unless the export went through and
// wrote into it: a filter that saves its file itself writes nothing here.
TEST_F(ReportOutputTest, AFailedExportLeavesAnEarlierFile)
{
    // Writes one line per page into the filter's stream, or throws at the first page end when
    // failOnPage is set.
    struct WritingFilter : RecordingFilter {
        bool failOnPage = false;
        void OnEndPage() override
        {
            if (failOnPage)
                throw std::runtime_error("disk full");
            Stream->write("page\n");
        }
    };
    struct Case {
        const char *name;
        bool writes, fails, afterFails;
        const char *content;
    };
    // The earlier content survives when nothing was written or a page failed. Once both pages are
    // written, a failing after-export step still leaves the new content in place.
    const Case cases[] = {
        {"written", true, false, false, "page\npage\n"},
        {"nothing written", false, false, false, "earlier"},
        {"failed on a page", true, true, false, "earlier"},
        {"after-export step failed", true, false, true, "page\npage\n"},
    };
    testsupport::TempFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TfrReport report(lib);
        report.ShowProgress = false;
        preparePages(lib, report, {9, 9});
        const QString file = folder.file("out.txt");
        {
            QFile earlier(file);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        WritingFilter written;
        RecordingFilter silent;
        // Both filters exist in every case. failOnPage is set on the writing one regardless, but
        // it only matters when that filter is the one chosen.
        RecordingFilter &filter = c.writes ? static_cast<RecordingFilter &>(written) : silent;
        written.failOnPage = c.fails;
        if (c.afterFails)
            filter.OnAfterExport = [](const QString &) { throw std::runtime_error("server gone"); };
        // Both failures must reach the caller as the thrown runtime_error, not be swallowed inside
        // ExportTo.
        if (c.fails || c.afterFails)
            EXPECT_THROW(report.ExportTo(&filter, file), std::runtime_error);
        else
            report.ExportTo(&filter, file);
        QFile back(file);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), QByteArray(c.content));
        EXPECT_EQ(report.CurrentFilter, nullptr);
        EXPECT_EQ(filter.Stream, nullptr);
        // Only out.txt may remain in the folder, so any working file the export used must be gone
        // after success and failure alike.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "no file is left beside it";
    }
}

// Until a designer is linked in, designing a template and editing a
// prepared page say so and change nothing.
TEST_F(ReportOutputTest, DesignerWithoutADesignerClass)
{
    const QString told = QStringLiteral("Редактирование отчёта невозможно: конструктор отчётов недоступен.");
    TfrReport report(lib);
    {
        testsupport::ScriptedAnswers answers;
        answers.reply(platform::mrOk);
        // With no designer linked, DesignReport returns 2 after the one message is answered.
        EXPECT_EQ(report.DesignReport(), 2);
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, told);
    }
    EXPECT_EQ(report.Pages.size(), 1u) << "a report without pages gets one";
    EXPECT_EQ(lib.State.CurrentDesigner, nullptr);

    Page page(lib);
    page.ChangePaper(9, 0, 0, -1, 0);
    report.EMFPages->Add(page);
    // The template page created by DesignReport, kept to prove that editing a prepared page leaves
    // it alone.
    Page *designerPage = report.Pages.front().get();
    // Set so the test can check that EditPreparedReport leaves the designer page as it found it.
    lib.State.DesignerPage = designerPage;
    {
        testsupport::ScriptedAnswers answers;
        answers.reply(platform::mrOk);
        report.EditPreparedReport(0);
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, told);
    }
    EXPECT_EQ(report.EMFPages->Count(), 1);
    EXPECT_EQ(report.Pages.size(), 1u);
    EXPECT_EQ(report.Pages.front().get(), designerPage) << "the template is left as it was";
    EXPECT_EQ(lib.State.DesignerPage, designerPage);
    // Cleared before the last call, which asks for page 5 of a report with one prepared page.
    lib.State.DesignerPage = nullptr;
    report.EditPreparedReport(5); // no such page: nothing is said
}

} // namespace
