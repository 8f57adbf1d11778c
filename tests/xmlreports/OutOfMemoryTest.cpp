// A report whose script takes all the memory there is, in an event of a
// band: each build in a child process whose memory is bounded (several
// bounds, since where the memory runs out decides what is left for the
// error's way out).

#include "support/MemoryLimit.h"
#include "ReportTestClasses.h"

#include "platform/MemoryBudget.h"
#include "platform/classlib/Streams.h"
#include "xmlreports/Report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <new>
#include <string>

using namespace xmltest;

namespace {

// In the bounded child: builds the report, which must fail with the
// library's message alone, then asks for half the bound again and frees the
// report. 0 when all went so; otherwise the step that did not.
int buildOutOfMemory(const QByteArray &xml, std::uint64_t bound)
{
    {
        TestLibrary lib;
        auto report = std::make_unique<TfrxReport>(lib);
        report->EngineOptions()->NewSilentMode = simSilent;
        platform::classlib::TMemoryStream stream;
        stream.Write(xml.constData(), xml.size());
        stream.SetPosition(0);
        report->LoadFromStream(stream);
        if (!report->Errors().isEmpty())
            return 9;
        if (report->BuildReport())
            return 10;
        if (report->Errors() != QStringList{QStringLiteral("Недостаточно памяти")})
            return 11;
        try {
            ::operator delete(::operator new(bound / 2));
        } catch (const std::bad_alloc &) {
            return 12;
        }
        report.reset();
    }
    return 0;
}

// The band's event procedure fills a list until the memory runs out: the
// build fails with the library's message in its error list, the list the
// script made is freed (half the bound can be had again at once), and the
// report is freed afterwards. Listing the error took memory (its text went
// through a regular expression whose failure nothing caught) and the script
// kept the list: the program aborted at some bounds. Every child ends by
// itself, never by a signal.
TEST(OutOfMemory, AReportWhoseScriptRunsOutOfMemoryIsNotBuiltAndEndsInOrder)
{
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"3.20\" ScriptLanguage=\"PascalScript\" "
        "ScriptText.Text=\"var Done: String;&#13;&#10;procedure RowBefore(Sender: TfrxComponent);&#13;&#10;"
        "var L: TStringList; i: Integer; s: String;&#13;&#10;begin&#13;&#10;  L := TStringList.Create;&#13;&#10;"
        "  s := 'some text that is not short ';&#13;&#10;  s := s + s + s + s + s + s + s;&#13;&#10;"
        "  for i := 1 to 100000000 do L.Add(s + IntToStr(i));&#13;&#10;"
        "  Done := 'never';&#13;&#10;end;&#13;&#10;begin&#13;&#10;end.\">\n"
        "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">\n"
        "<TfrxMasterData Name=\"MD1\" Left=\"0\" Top=\"0\" Width=\"718\" Height=\"20\" RowCount=\"2\" "
        "OnBeforePrint=\"RowBefore\">\n"
        "<TfrxMemoView Name=\"M1\" Left=\"0\" Top=\"0\" Width=\"700\" Height=\"20\" Text=\"[Done]\"/>\n"
        "</TfrxMasterData>\n</TfrxReportPage>\n</TfrxReport>\n";
    for (const std::uint64_t megabytes : {48, 64, 80, 112, 160}) {
        const std::uint64_t bound = megabytes << 20;
        const int status = testsupport::runWithMemoryLimit(bound, [&xml, bound] { return buildOutOfMemory(xml, bound); });
        EXPECT_EQ(status, 0) << megabytes << " MB";
    }
}

// String lists kept in a list until the memory runs out, in a band's event:
// the memory budget stops the script at its next statement, the build fails
// with the library's message alone, what the script made is freed, and half
// the bound can be had again, at ten bounds from 100,000 KB to 2,000,000
// KB. It aborted at 7 of 10 bounds: freeing the lists grew the handle
// table's list of free slots while no memory was left.
TEST(OutOfMemory, AReportWhoseEventKeepsObjectsIsStoppedAtTheBudgetAtEveryBound)
{
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"3.20\" ScriptLanguage=\"PascalScript\" "
        "ScriptText.Text=\"procedure RowBefore(Sender: TfrxComponent);&#13;&#10;"
        "var keep: TList; L: TStringList; i, j: Integer; s: String;&#13;&#10;begin&#13;&#10;"
        "  s := 'some text that is not short ';&#13;&#10;  s := s + s + s + s + s + s + s + s;&#13;&#10;"
        "  s := s + s + s + s;&#13;&#10;  keep := TList.Create;&#13;&#10;  for i := 1 to 10000000 do begin&#13;&#10;"
        "    L := TStringList.Create;&#13;&#10;    for j := 1 to 20 do L.Add(s + IntToStr(j));&#13;&#10;"
        "    keep.Add(L);&#13;&#10;  end;&#13;&#10;  M1.Text := 'never';&#13;&#10;end;&#13;&#10;begin&#13;&#10;end.\">\n"
        "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">\n"
        "<TfrxMasterData Name=\"MD1\" Left=\"0\" Top=\"0\" Width=\"718\" Height=\"20\" RowCount=\"2\" "
        "OnBeforePrint=\"RowBefore\">\n"
        "<TfrxMemoView Name=\"M1\" Left=\"0\" Top=\"0\" Width=\"700\" Height=\"20\" Text=\"\"/>\n"
        "</TfrxMasterData>\n</TfrxReportPage>\n</TfrxReport>\n";
    for (const std::uint64_t kb : {100000, 125000, 160000, 210000, 280000, 380000, 520000, 750000, 1150000, 2000000}) {
        const std::uint64_t bound = kb * 1024;
        const int status = testsupport::runWithMemoryLimit(bound, [&xml, bound] { return buildOutOfMemory(xml, bound); });
        EXPECT_EQ(status, 0) << kb << " KB";
    }
}

// A host's budget for the report's script (16 MB here) stops an event that
// fills a list: the build fails with the library's message and what the
// script made is freed, in the host's own process, whose memory is not
// near its end.
TEST(OutOfMemory, TheHostsBudgetForTheReportsScriptStopsAnEvent)
{
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"3.20\" ScriptLanguage=\"PascalScript\" "
        "ScriptText.Text=\"procedure RowBefore(Sender: TfrxComponent);&#13;&#10;"
        "var L: TStringList; i: Integer;&#13;&#10;begin&#13;&#10;  L := TStringList.Create;&#13;&#10;"
        "  for i := 1 to 100000000 do L.Add('line ' + IntToStr(i));&#13;&#10;end;&#13;&#10;begin&#13;&#10;end.\">\n"
        "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">\n"
        "<TfrxMasterData Name=\"MD1\" Left=\"0\" Top=\"0\" Width=\"718\" Height=\"20\" RowCount=\"2\" "
        "OnBeforePrint=\"RowBefore\"/>\n</TfrxReportPage>\n</TfrxReport>\n";
    TestLibrary lib;
    TfrxReport report(lib);
    report.EngineOptions()->NewSilentMode = simSilent;
    platform::classlib::TMemoryStream stream;
    stream.Write(xml.constData(), xml.size());
    stream.SetPosition(0);
    report.LoadFromStream(stream);
    ASSERT_TRUE(report.Errors().isEmpty());
    report.Script().MemoryLimit = qint64(16) << 20;
    const std::int64_t before = platform::memoryHeld();
    EXPECT_FALSE(report.BuildReport());
    EXPECT_EQ(report.Errors(), QStringList{QStringLiteral("Недостаточно памяти")});
    EXPECT_LE(platform::memoryHeld(), before + (qint64(1) << 20));
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
std::int64_t statusBytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ':';
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(key.size())) * 1024;
    return -1;
}

// Each row's event makes a list of about a megabyte and never frees it.
// The build's scripts have one memory budget, taken as the build starts:
// once the lists kept pass it, the build stops with the library's message
// while the process is far from its bound (the process's peak grew by less
// than half of it with the default budget, a third of what was left, and
// by little more than the host's budget). Every event was given a budget of
// its own, a third of what was left when it was called, so that the leak
// grew until the process's memory was gone.
TEST(OutOfMemory, TheBuildsScriptsHaveOneBudgetThatStopsAnEventLeakingOnEveryRow)
{
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"3.20\" ScriptLanguage=\"PascalScript\" "
        "ScriptText.Text=\"var S: String;&#13;&#10;procedure RowBefore(Sender: TfrxComponent);&#13;&#10;"
        "var L: TStringList; i: Integer;&#13;&#10;begin&#13;&#10;  L := TStringList.Create;&#13;&#10;"
        "  for i := 1 to 8 do L.Add(S + IntToStr(i));&#13;&#10;end;&#13;&#10;var i: Integer;&#13;&#10;begin&#13;&#10;"
        "  S := 'x';&#13;&#10;  for i := 1 to 16 do S := S + S;&#13;&#10;end.\">\n"
        "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">\n"
        "<TfrxMasterData Name=\"MD1\" Left=\"0\" Top=\"0\" Width=\"718\" Height=\"20\" RowCount=\"1000000\" "
        "OnBeforePrint=\"RowBefore\">\n"
        "<TfrxMemoView Name=\"M1\" Left=\"0\" Top=\"0\" Width=\"700\" Height=\"20\" Text=\"row [Line]\"/>\n"
        "</TfrxMasterData>\n</TfrxReportPage>\n</TfrxReport>\n";
    const struct {
        std::int64_t hostBudget; // 0: the default
        std::uint64_t bound;
        std::int64_t mostGrowth;
    } runs[] = {
        {0, std::uint64_t(768) << 20, std::int64_t(384) << 20},
        {std::int64_t(48) << 20, std::uint64_t(1024) << 20, std::int64_t(128) << 20},
    };
    for (const auto &run : runs) {
        const int status = testsupport::runWithMemoryLimit(run.bound, [&xml, &run] {
            TestLibrary lib;
            TfrxReport report(lib);
            report.EngineOptions()->NewSilentMode = simSilent;
            platform::classlib::TMemoryStream stream;
            stream.Write(xml.constData(), xml.size());
            stream.SetPosition(0);
            report.LoadFromStream(stream);
            if (!report.Errors().isEmpty())
                return 9;
            report.Script().MemoryLimit = run.hostBudget;
            // The peak starts anew here (a child starts with its parent's).
            std::ofstream("/proc/self/clear_refs") << "5";
            const std::int64_t before = statusBytes("VmRSS");
            if (report.BuildReport())
                return 10;
            if (report.Errors() != QStringList{QStringLiteral("Недостаточно памяти")})
                return 11;
            if (statusBytes("VmHWM") - before > run.mostGrowth)
                return 12;
            return 0;
        });
        EXPECT_EQ(status, 0) << "host's budget " << run.hostBudget << ", bound " << run.bound;
    }
}

} // namespace
