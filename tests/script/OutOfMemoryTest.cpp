// A script that takes all the memory there is: each run in a child process
// whose memory is bounded (several bounds, since where the memory runs out
// decides what is left for the error's way out).

#include "CoreModules.h"
#include "support/MemoryLimit.h"

#include "platform/MemoryBudget.h"
#include "script/ScriptError.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// The memory runs out while the script fills a list: the run ends with the
// library's message, the list the script made is freed before the error
// leaves the run (half the bound can be had again at once), and the script
// is freed afterwards without any more memory (its registry's entries were
// collected in a new list there, and that allocation aborted the program at
// some bounds). Every child ends by itself, never by a signal.
TEST(OutOfMemory, AScriptFillingAListEndsWithTheMessageAndReleasesIt)
{
    // Lines of about two hundred characters: the memory runs out soon.
    const QString program = QStringLiteral(
        "var L: TStringList; i: Integer; s: String;\nbegin\n  s := 'some text that is not short ';\n"
        "  s := s + s + s + s + s + s + s;\n  L := TStringList.Create;\n"
        "  for i := 1 to 100000000 do L.Add(s + IntToStr(i));\n  Print('done');\nend.");
    for (const std::uint64_t megabytes : {40, 48, 64, 80, 112, 160}) {
        const std::uint64_t bound = megabytes << 20;
        const int status = testsupport::runWithMemoryLimit(bound, [&program, bound] {
            {
                scripttest::PrintingScript s;
                if (s.run(program) != QStringLiteral("error: Недостаточно памяти"))
                    return 10;
                try {
                    ::operator delete(::operator new(bound / 2));
                } catch (const std::bad_alloc &) {
                    return 11;
                }
            }
            return 0;
        });
        EXPECT_EQ(status, 0) << megabytes << " MB";
    }
}

// A host's budget (16 MB) stops the run at the statement after the one that
// passed it, or refuses a piece too large for what is left before it is
// made: the message reaches the host, a script's own try does not catch it
// (a loop catching every error ran on, stopped at each statement), and
// what the script held, its list and its variables' strings, is freed.
TEST(OutOfMemory, PastTheBudgetAHostSetsTheRunStopsAndWhatItHeldIsFreed)
{
    const struct {
        const char *name;
        const char *program;
    } runs[] = {
        {"a list filled in a try",
         "var L: TStringList; s: String; i: Integer;\nbegin\n  s := 'some text that is not short';\n"
         "  L := TStringList.Create;\n  for i := 1 to 10000000 do\n    try\n      L.Add(s + IntToStr(i));\n"
         "    except\n      Print('caught');\n    end;\nend."},
        {"a string doubled",
         "var s: String; i: Integer;\nbegin\n  s := 'x';\n  for i := 1 to 100 do\n    try\n      s := s + s;\n"
         "    except\n      Print('caught');\n    end;\nend."},
        // 50 MB of texts and of names: they were reckoned at 160 bytes an
        // element, and a document took gigabytes under a budget of 100 MB.
        {"long texts of XML elements",
         "var X: TfsXMLDocument; I: TfsXMLItem; b: String; k: Integer;\nbegin\n  b := 'w';\n"
         "  while Length(b) < 100000 do b := b + b;\n  X := TfsXMLDocument.Create;\n"
         "  for k := 1 to 400 do begin\n    I := X.Root.Add;\n    I.Name := 'i';\n    I.Text := IntToStr(k) + b;\n  end;\n"
         "  Print('done');\nend."},
        {"long names of XML elements",
         "var X: TfsXMLDocument; b: String; k: Integer;\nbegin\n  b := 'w';\n"
         "  while Length(b) < 100000 do b := b + b;\n  X := TfsXMLDocument.Create;\n"
         "  for k := 1 to 400 do X.Root.FindItem(b + IntToStr(k));\n  Print('done');\nend."},
        {"arrays kept in an array",
         "var a: array[0..999] of Variant; i: Integer;\nbegin\n  for i := 0 to 999 do a[i] := VarArrayCreate([0, 99999], 12);\n"
         "  Print('done');\nend."},
        // Appends made in place count what the text grows to.
        {"a string appended to in pieces",
         "var s, t: String; i: Integer;\nbegin\n  t := 'some text that is not short';\n"
         "  for i := 1 to 100000000 do s := s + t + IntToStr(i);\n  Print('done');\nend."},
        {"an element and a string list's line appended to",
         "var a: array[0..1] of String; v: Variant; L: TStringList; t: String; i: Integer;\nbegin\n"
         "  t := 'some text that is not short';\n  v := VarArrayCreate([0, 1], 12);\n"
         "  L := TStringList.Create;\n  L.Add('');\n  for i := 1 to 100000000 do begin\n    a[1] := a[1] + t + 'a';\n"
         "    v[1] := v[1] + t + 'v';\n    L[0] := L[0] + t + 'l';\n  end;\n  Print('done');\nend."},
    };
    for (const auto &run : runs) {
        scripttest::PrintingScript s;
        s.script.MemoryLimit = qint64(16) << 20;
        s.script.Lines.SetText(QString::fromUtf8(run.program));
        ASSERT_TRUE(s.script.Compile()) << run.name;
        const std::int64_t before = platform::memoryHeld();
        try {
            s.script.Execute();
            ADD_FAILURE() << run.name << ": ran to its end";
        } catch (const script::ScriptOutOfMemory &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Недостаточно памяти")) << run.name;
        }
        EXPECT_TRUE(s.out.isEmpty()) << run.name << ": " << s.out.join(u'|').toStdString();
        EXPECT_LE(platform::memoryHeld(), before + 65536) << run.name;
    }
}

// The address space a child may take beyond what it holds at its start, in
// kilobytes (as ulimit -v counts), from the smallest a script may be run in
// to two gigabytes.
constexpr std::uint64_t kLimitsKB[] = {100000, 125000, 160000, 210000, 280000,
                                       380000, 520000, 750000, 1150000, 2000000};

// A line of about nine hundred characters: the memory goes soon.
#define LONG_LINE                                                                                                      \
    "  s := 'some text that is not short ';\n  s := s + s + s + s + s + s + s + s;\n  s := s + s + s + s;\n"

// A program too large to compile in the memory there is: the statement of
// the program of a hundred thousand lines (4.6 MB) that the tool could not
// read under a bound of 100,000 KB, once a line.
QString hugeProgram()
{
    QString text = QStringLiteral("var x: Integer; s: String;\nbegin\n  x := 0;\n  s := '';\n");
    const QString line = QStringLiteral("  x := x + 1 mod 7; s := s + IntToStr(x);\n");
    text.reserve(text.size() + line.size() * 100000 + 8);
    for (int i = 0; i < 100000; ++i)
        text += line;
    return text + QStringLiteral("end.\n");
}

// Whatever a script keeps its data in, it is counted as it grows: past the
// budget (a third of what the process had left) the run stops at its next
// statement with the message, and what the script held is freed with the
// stop; a compilation that outgrows it fails with the message. The program
// never aborts, and half the bound can be had again in the same process
// afterwards. The memory ran out before as an allocation that failed
// somewhere: in a destructor (the handle table's list of free slots grew
// while the script's lists were freed), in the error's own text or while
// the program was read, and the program aborted (lists of string lists at 7
// of 10 bounds).
TEST(OutOfMemory, WhateverAScriptKeepsItsDataInItStopsAtTheBudgetAndReleasesIt)
{
    // A run stopped ends as the tool's does, with 2; a compilation that
    // fails with 1.
    const struct {
        const char *name;
        const char *program; // null: hugeProgram()
        int status;
    } kinds[] = {
        {"lists of lists",
         "var outer, inner: TStringList; s: String; i, j: Integer;\nbegin\n" LONG_LINE
         "  outer := TStringList.Create;\n  for i := 1 to 100000000 do begin\n    inner := TStringList.Create;\n"
         "    for j := 1 to 50 do inner.Add(s + IntToStr(j));\n    outer.AddObject(IntToStr(i), inner);\n  end;\n"
         "  Print('done');\nend.",
         2},
        {"lists of strings",
         "var L: TStringList; s: String; i: Integer;\nbegin\n" LONG_LINE
         "  L := TStringList.Create;\n  for i := 1 to 100000000 do L.Add(s + IntToStr(i));\n  Print('done');\nend.",
         2},
        {"objects",
         "var keep: TList; M: TMemoryStream; s: String; i: Integer;\nbegin\n" LONG_LINE
         "  s := s + s + s + s + s + s + s + s;\n  keep := TList.Create;\n  for i := 1 to 100000000 do begin\n"
         "    M := TMemoryStream.Create;\n    M.Write(s, Length(s));\n    keep.Add(M);\n  end;\n"
         "  Print('done');\nend.",
         2},
        {"strings",
         "var keep: array[0..99999] of String; s, t: String; i: Integer;\nbegin\n" LONG_LINE
         "  for i := 0 to 99999 do begin\n    t := s + IntToStr(i);\n"
         "    while Length(t) < 1000000 do t := t + t;\n    keep[i] := t;\n  end;\n  Print('done');\nend.",
         2},
        {"arrays",
         "var keep: array[0..99999] of Variant; b: Variant; i: Integer;\nbegin\n"
         "  for i := 0 to 99999 do begin\n    b := VarArrayCreate([0, 0], 12);\n    SetLength(b, 200000);\n"
         "    keep[i] := b;\n  end;\n  Print('done');\nend.",
         2},
        {"variant arrays",
         "var a, b: Variant; s: String; i, j: Integer;\nbegin\n" LONG_LINE
         "  a := VarArrayCreate([0, 99999], 12);\n  for i := 0 to 99999 do begin\n"
         "    b := VarArrayCreate([0, 1023], 12);\n    for j := 0 to 1023 do b[j] := s + IntToStr(j);\n"
         "    a[i] := b;\n  end;\n  Print('done');\nend.",
         2},
        {"XML elements",
         "var X: TfsXMLDocument; E: TfsXMLItem; s: String; i: Integer;\nbegin\n" LONG_LINE
         "  X := TfsXMLDocument.Create;\n  for i := 1 to 100000000 do begin\n    E := X.Root.Add;\n"
         "    E.Name := 'item' + IntToStr(i);\n    E.Text := 'v=\"' + s + IntToStr(i) + '\"';\n  end;\n"
         "  Print('done');\nend.",
         2},
        {"a compilation", nullptr, 1},
    };
    for (const auto &kind : kinds) {
        for (const std::uint64_t kb : kLimitsKB) {
            const std::uint64_t bound = kb * 1024;
            const int status = testsupport::runWithMemoryLimit(bound, [&kind, bound] {
                int status = 0;
                {
                    scripttest::PrintingScript s;
                    s.script.Lines.SetText(kind.program ? QString::fromUtf8(kind.program) : hugeProgram());
                    if (!s.script.Compile()) {
                        if (s.script.ErrorMessage != platform::toCp1251(u"Недостаточно памяти"))
                            return 10;
                        // What a host drops after a failed compilation.
                        s.script.Clear();
                        s.script.Lines.Clear();
                        status = 1;
                    } else {
                        try {
                            s.script.Execute();
                            return 11;
                        } catch (const script::ScriptOutOfMemory &e) {
                            if (e.message() != QStringLiteral("Недостаточно памяти"))
                                return 12;
                            status = 2;
                        }
                    }
                    try {
                        ::operator delete(::operator new(bound / 2));
                    } catch (const std::bad_alloc &) {
                        return 13;
                    }
                }
                return status;
            });
            EXPECT_EQ(status, kind.status) << kind.name << ", " << kb << " KB";
        }
    }
}

} // namespace
