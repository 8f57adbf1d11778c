// What one statement of a script may cost: a stream read takes at most what
// the stream holds, strings and arrays a script makes have a bound with a
// clear error, a long stream copy and the other long library calls ask the
// host and stop when the host stopped the script, and out of memory reads as
// the library says it.

#include "CoreModules.h"

#include "platform/classlib/Properties.h"
#include "platform/classlib/Streams.h"
#include "script/ScriptTools.h"
#include "script/XmlDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <new>
#include <thread>

namespace {

using platform::Variant;
using platform::classlib::ClassInfo;
using platform::classlib::TMemoryStream;
using platform::classlib::TObject;

// A memory stream that notes the count of each read and may take a
// millisecond (or the delay set) for each (as a slow disk would).
class TNotedStream : public TMemoryStream {
    TOLVANE_CLASSINFO
public:
    std::int64_t Read(void *buffer, std::int64_t count) override
    {
        counts.push_back(count);
        if (slow)
            std::this_thread::sleep_for(delay);
        return TMemoryStream::Read(buffer, count);
    }
    std::vector<std::int64_t> counts;
    bool slow = false;
    std::chrono::milliseconds delay{1};
};

const ClassInfo &TNotedStream::staticClassInfo()
{
    static const ClassInfo info =
        platform::classlib::makeClassInfo<TNotedStream, TMemoryStream>("TNotedStream", {});
    return info;
}

struct StreamScript : scripttest::PrintingScript {
    TNotedStream noted;
    TMemoryStream target;
    StreamScript()
    {
        script.OwnerTag = 1;
        script::AddOrFindClassOrThrow(script, TNotedStream::staticClassInfo(), "TMemoryStream");
        script.AddObject("Noted", &noted);
        script.AddObject("Target", &target);
        script.OwnerTag = 0;
    }
};

// Reading two thousand million bytes of a stream of three asks the stream
// for three: nothing is made for the bytes that are not there.
TEST(LongOperations, StreamReadTakesWhatTheStreamHolds)
{
    StreamScript s;
    EXPECT_EQ(s.run("var t: String; n: Integer;\nbegin\n  Noted.Write('abc', 3);\n  Noted.Position := 1;\n"
                    "  n := Noted.Read(t, 2000000000);\n  Print(IntToStr(n) + ' ' + t);\n"
                    "  n := Noted.Read(t, 2000000000);\n  Print(IntToStr(n) + ' [' + t + ']');\nend."),
              QStringLiteral("2 bc|0 []"));
    EXPECT_EQ(s.noted.counts, (std::vector<std::int64_t>{2, 0}));
}

// Strings and Variant arrays past their bound are refused before they are
// made, whichever operation would make them.
TEST(LongOperations, StringsAndArraysHaveABound)
{
    const QString tooLong = QStringLiteral("error: Слишком длинная строка: больше 134217728 символов");
    const QString tooLarge = QStringLiteral("error: Недостаточно памяти для массива variant");
    const struct {
        const char *language;
        const char *program;
        QString output;
    } cases[] = {
        {"PascalScript", "var s: String; begin SetLength(s, 134217729); end.", tooLong},
        {"PascalScript", "var s: String; begin SetLength(s, 70000000); Print(Length(s)); s := s + s; end.",
         "70000000|" + tooLong},
        {"PascalScript", "var s, t: String; begin SetLength(s, 70000000); t := 'x' + s + s; end.", tooLong},
        {"PascalScript", "var s: String; begin SetLength(s, 70000000); Insert(s, s, 1); end.", tooLong},
        {"PascalScript",
         "var s: String; L: TStringList; begin SetLength(s, 70000000); L := TStringList.Create; L.Add(s); "
         "L.Add(s); Print(L.Count); s := L.Text; end.",
         "2|" + tooLong},
        {"JScript", "var s = \"x\"; SetLength(s, 70000000); s += s;", tooLong},
        {"ZoridEdodud", "Dim s = \"x\"\nSetLength(s, 70000000)\ns = s & s\n", tooLong},
        {"PascalScript", "var a: Variant; begin a := VarArrayCreate([0, 16777216], 12); end.", tooLarge},
        {"PascalScript", "var a: Variant; begin a := VarArrayCreate([1, 4096, 1, 4097], 12); end.", tooLarge},
        {"PascalScript", "var a: Variant; begin a := VarArrayCreate([0, 3], 12); SetLength(a, 16777217); end.",
         tooLarge},
        {"PascalScript", "var a: array[0..16777216] of Integer; begin end.",
         QStringLiteral("1:25: Недостаточно памяти для массива variant")},
    };
    for (const auto &c : cases) {
        scripttest::PrintingScript s;
        s.script.SyntaxType = QString::fromLatin1(c.language);
        EXPECT_EQ(s.run(QString::fromUtf8(c.program)), c.output) << c.program;
    }
}

// Bounds that make no array are refused with the index error; an empty
// array (the high bound one below the low one) is an array.
TEST(LongOperations, ReversedBoundsAndNegativeLengthsMakeNoArray)
{
    const QString boundsError = QStringLiteral("error: Индекс массива variant вне допустимых границ");
    const struct {
        const char *statements;
        QString output;
    } cases[] = {
        {"a := VarArrayCreate([0, -1], 12); Print(Length(a));", QStringLiteral("0")},
        {"a := VarArrayCreate([5, 1], 12); Print(Length(a));", boundsError},
        {"a := VarArrayCreate([0, 2, 3, 1], 12);", boundsError},
        {"a := VarArrayCreate([0, 3], 12); SetLength(a, 0); Print(Length(a));", QStringLiteral("0")},
        {"a := VarArrayCreate([0, 3], 12); SetLength(a, -10); Print(Length(a));", boundsError},
        {"a := 'abc'; SetLength(a, -10); Print(Length(a));", QStringLiteral("0")},
    };
    for (const auto &c : cases) {
        scripttest::PrintingScript s;
        EXPECT_EQ(s.run(QStringLiteral("var a: Variant; begin %1 end.").arg(QString::fromUtf8(c.statements))),
                  c.output)
            << c.statements;
    }
    scripttest::PrintingScript s;
    EXPECT_EQ(s.run("var a: array[5..1] of Integer; begin end."),
              QStringLiteral("1:18: Индекс массива variant вне допустимых границ"));
}

// A copy of 16 MB from a slow stream (a millisecond a block) asks the host
// while it runs; the host stops the script there, and the run ends as after
// a stop between statements, the copy cut short and nothing after it run.
TEST(LongOperations, AStreamCopyStopsWhenTheHostStopsTheScript)
{
    StreamScript s;
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 16; ++i)
        s.noted.Write(block.constData(), block.size());
    s.noted.slow = true;
    bool copying = false;
    int polls = 0;
    s.script.OnPoll = [&](script::TfsScript *) {
        ++polls;
        if (copying)
            s.script.Terminate();
    };
    s.script.Clear();
    s.script.Lines.SetText(QStringLiteral("begin\n  Print('before');\n  Target.CopyFrom(Noted, 0);\n  Print('after');\nend."));
    ASSERT_TRUE(s.script.Compile());
    s.script.OnRunLine = [&](script::TfsScript *, const QByteArray &, const QByteArray &pos) {
        copying = pos.startsWith("3:");
    };
    EXPECT_NO_THROW(s.script.Execute());
    EXPECT_EQ(s.out, QStringList{QStringLiteral("before")});
    EXPECT_GT(s.target.Size(), 0);
    EXPECT_LT(s.target.Size(), 16 << 20);
    EXPECT_GT(polls, 0);
}

// A statement that did long work (a copy of 3 MB from the slow stream,
// within which it asks no one) is followed by a question to the host at the
// next statement, which the host's stop then ends.
TEST(LongOperations, TheStatementAfterLongWorkAsksTheHost)
{
    StreamScript s;
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 3; ++i)
        s.noted.Write(block.constData(), block.size());
    s.noted.slow = true;
    bool copied = false;
    s.script.OnPoll = [&](script::TfsScript *) {
        if (copied)
            s.script.Terminate();
    };
    s.script.Clear();
    s.script.Lines.SetText(QStringLiteral("begin\n  Print('before');\n  Target.CopyFrom(Noted, 0);\n  Print('after');\nend."));
    ASSERT_TRUE(s.script.Compile());
    s.script.OnRunLine = [&](script::TfsScript *, const QByteArray &, const QByteArray &pos) {
        copied = copied || pos.startsWith("3:");
    };
    s.script.Execute();
    EXPECT_EQ(s.out, QStringList{QStringLiteral("before")});
    EXPECT_EQ(s.target.Size(), 3 << 20);
}

// A loop whose every pass makes a slow library call (25 ms, longer than the
// host's poll interval) is stopped within a pass or two of the host's
// stop, in each language and each kind of loop: the engine looks at the
// clock by the time gone, not after a fixed count of statements, which let
// a hundred such calls run past the stop.
TEST(LongOperations, ALoopOfSlowCallsStopsSoonAfterTheHostAsks)
{
    const struct {
        const char *language;
        const char *program;
    } cases[] = {
        {"PascalScript", "var t: String; begin while True do Noted.Read(t, 0); end."},
        {"PascalScript", "var t: String; i: Integer;\nprocedure Slow; begin Noted.Read(t, 0); end;\n"
                         "begin for i := 1 to 1000 do Slow; end."},
        {"PascalScript", "var t: String; begin repeat Noted.Read(t, 0) until False; end."},
        {"JScript", "var t = \"\"; for (var i = 0; i < 1000; i++) Noted.Read(t, 0);"},
        {"D++Eviviz", "string t; int i; { for (i = 0; i < 1000; i++) { Noted.Read(t, 0); } }"},
        {"ZoridEdodud", "Dim t, i\nFor i = 1 To 1000\n  Noted.Read(t, 0)\nNext\n"},
    };
    for (const auto &c : cases) {
        StreamScript s;
        s.script.SyntaxType = QString::fromLatin1(c.language);
        s.noted.slow = true;
        s.noted.delay = std::chrono::milliseconds(25);
        s.script.OnPoll = [&](script::TfsScript *) {
            if (s.noted.counts.size() >= 3)
                s.script.Terminate();
        };
        EXPECT_EQ(s.run(QString::fromLatin1(c.program)), QString()) << c.program;
        EXPECT_GE(s.noted.counts.size(), 3u) << c.program;
        EXPECT_LE(s.noted.counts.size(), 5u) << c.program;
    }
}

// Out of memory met while a script runs reaches the host in the library's
// words, not as the name of the C++ exception.
TEST(LongOperations, OutOfMemoryIsSaidInTheLibrarysWords)
{
    scripttest::PrintingScript s;
    s.script.OwnerTag = 1;
    s.script.AddMethod("procedure Exhaust",
                       [](TObject *, const ClassInfo *, const QByteArray &, script::TfsMethodHelper &) -> Variant {
                           throw std::bad_alloc();
                       });
    s.script.OwnerTag = 0;
    EXPECT_EQ(s.run("begin Print(1); Exhaust; Print(2); end."), QStringLiteral("1|error: Недостаточно памяти"));
    // Caught by the script's own try as any error.
    EXPECT_EQ(s.run("begin try Exhaust; except Print('caught'); end; end."), QStringLiteral("caught"));
    EXPECT_EQ(s.run("procedure P; begin Exhaust; end; begin end."), QString());
    EXPECT_THROW(
        {
            try {
                s.script.CallFunction("P", Variant::null());
            } catch (const script::ScriptError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Недостаточно памяти"));
                throw;
            }
        },
        script::ScriptError);
}

} // namespace

namespace {

// Host lists of a million lines, and their text as one string and as comma
// text, for the calls that work through them; and a million times the same
// long line (kept once), which a search compares to its end, for the
// searches.
struct ListScript : scripttest::PrintingScript {
    static constexpr int kLines = 1000000;
    platform::classlib::TStringList big;
    platform::classlib::TStringList other;
    platform::classlib::TStringList same;
    QString firstLine;
    // A document of two million elements.
    QTemporaryDir folder;
    QString xmlFile = folder.filePath(QStringLiteral("large.xml"));
    ListScript()
    {
        QString text, comma;
        for (int i = kLines; i > 0; --i) {
            // The product wraps as it always did; unsigned, so the wrap is defined.
            const int scattered = static_cast<int>(static_cast<unsigned>(i) * 7919u);
            const QString line = QStringLiteral("line %1").arg(scattered % kLines);
            big.Add(line);
            text += line + QStringLiteral("\r\n");
            comma += (comma.isEmpty() ? QString() : QStringLiteral(",")) + QString(line).replace(u' ', u'_');
        }
        firstLine = big.Get(0);
        const QString name(2000, u'a');
        const QString line = name + QStringLiteral("=1");
        for (int i = 0; i < kLines; ++i)
            same.Add(line);
        script.OwnerTag = 1;
        script.AddObject("Same", &same);
        QFile xml(xmlFile);
        if (xml.open(QIODevice::WriteOnly)) {
            QByteArray elements;
            for (int i = 0; i < 2000000; ++i)
                elements += "<a/>";
            xml.write("<?xml version=\"1.0\"?><r>" + elements + "</r>");
        }
        script.AddVariable("XmlFile", "String", Variant(xmlFile));
        // An element's text of 32 million characters and a name of 2,000
        // that almost stands at its every place.
        script.AddVariable("LongText", "String", Variant(QString(1 << 25, u'a')));
        script.AddVariable("LongName", "String", Variant(QString(2000, u'a')));
        script.AddVariable("Needle", "String", Variant(name + QStringLiteral("=2")));
        script.AddVariable("NameNeedle", "String", Variant(name.left(1999) + u'b'));
        script.AddObject("Big", &big);
        script.AddObject("Other", &other);
        script.AddVariable("BigText", "String", Variant(text));
        script.AddVariable("BigComma", "String", Variant(comma));
        script.OwnerTag = 0;
    }
    Variant value(const char *name) { return script.Find(name)->GetValue(); }
};

} // namespace

// A library call that works long (a sort, a search through a list or in a
// long text, a list's text made or taken apart, a long string or a large
// array made, a large document read or written)
// asks the host while it works, so that a stop (a time limit, a report's
// cancel) ends it there: the statement takes no effect and nothing after it
// runs. The host stops the script at its first question more than 5 ms
// into the call; before, these calls asked nothing and ran to their end.
TEST(LongOperations, LongLibraryCallsStopWhenTheHostStopsTheScript)
{
    ListScript s;
    const struct {
        const char *call;
        std::function<bool(ListScript &)> untouched;
        // Statements run before the call, on the line before it.
        const char *setup = "";
    } cases[] = {
        {"Big.Sort", [](ListScript &l) { return l.big.Get(0) == l.firstLine && !l.big.Sorted(); }},
        {"Big.Sorted := True", [](ListScript &l) { return l.big.Get(0) == l.firstLine && !l.big.Sorted(); }},
        {"n := Same.IndexOf(Needle)", [](ListScript &l) { return l.value("n").toInt() == -2; }},
        {"n := Same.IndexOfName(NameNeedle)", [](ListScript &l) { return l.value("n").toInt() == -2; }},
        {"s := x.Prop(LongName)", [](ListScript &l) { return l.value("s").toString().isEmpty(); },
         "x := TfsXMLItem.Create; x.Text := LongText;"},
        {"s := Big.Text", [](ListScript &l) { return l.value("s").toString().isEmpty(); }},
        {"s := Big.CommaText", [](ListScript &l) { return l.value("s").toString().isEmpty(); }},
        {"Other.Text := BigText", [](ListScript &l) { return l.other.Count() < ListScript::kLines; }},
        {"Other.CommaText := BigComma", [](ListScript &l) { return l.other.Count() < ListScript::kLines; }},
        {"Other.Assign(Big)", [](ListScript &l) { return l.other.Count() < ListScript::kLines; }},
        {"SetLength(s, 134217728)", [](ListScript &l) { return l.value("s").toString().isEmpty(); }},
        {"d.LoadFromFile(XmlFile)",
         [](ListScript &l) {
             auto *doc = static_cast<script::TfsXMLDocument *>(platform::classlib::objectOf(
                 l.value("d").toInt(), script::TfsXMLDocument::staticClassInfo()));
             return doc->Root()->Count() < 2000000;
         }},
        {"d.SaveToStream(m)",
         [](ListScript &l) {
             auto *m = static_cast<TMemoryStream *>(
                 platform::classlib::objectOf(l.value("m").toInt(), TMemoryStream::staticClassInfo()));
             return m->Size() < 4 * (1 << 25);
         },
         "m := TMemoryStream.Create; for n := 1 to 4 do begin x := d.Root.Add; x.Text := LongText; end; n := -2;"},
        {"a := VarArrayCreate([0, 16777215], 12)", [](ListScript &l) { return l.value("a").arrayBound(1).high == 0; }},
        {"SetLength(a, 16777216)", [](ListScript &l) { return l.value("a").arrayBound(1).high == 0; }},
    };
    for (const auto &c : cases) {
        s.other.Clear();
        s.out.clear();
        s.script.Clear();
        s.script.Lines.SetText(QStringLiteral("var s: String; n: Integer; a: Variant; d: TfsXMLDocument; x: TfsXMLItem; "
                                              "m: TMemoryStream;\n"
                                              "begin\n  n := -2; d := TfsXMLDocument.Create;\n"
                                              "  a := VarArrayCreate([0, 0], 12); %2\n  %1;\n  Print('after');\nend.")
                                   .arg(QString::fromLatin1(c.call), QString::fromLatin1(c.setup)));
        ASSERT_TRUE(s.script.Compile()) << c.call;
        bool inCall = false;
        std::chrono::steady_clock::time_point started;
        s.script.OnRunLine = [&](script::TfsScript *, const QByteArray &, const QByteArray &pos) {
            inCall = pos.startsWith("5:");
            started = std::chrono::steady_clock::now();
        };
        int asked = 0;
        s.script.OnPoll = [&](script::TfsScript *) {
            if (inCall && std::chrono::steady_clock::now() - started > std::chrono::milliseconds(5)) {
                ++asked;
                s.script.Terminate();
            }
        };
        EXPECT_NO_THROW(s.script.Execute()) << c.call;
        EXPECT_TRUE(s.out.isEmpty()) << c.call;
        EXPECT_EQ(asked, 1) << c.call;
        EXPECT_TRUE(c.untouched(s)) << c.call;
        s.script.OnPoll = nullptr;
        s.script.OnRunLine = nullptr;
    }
}

namespace {

// A search for a pattern of 2,001 characters that almost stands at every
// place of a text of 8 million: linear, over in a fraction of a second
// (the searches that compared the pattern at every place took from seconds
// to half a minute; the host stops a run past 10 s, a guard against a
// runaway). An element's property is looked up so too: ' ="' over and over
// puts a blank before and '="' after the name at every third place.
TEST(LongOperations, SearchesOfLongTextsAreLinear)
{
    const struct {
        const char *program;
        const char *output;
    } cases[] = {
        {"var s, n: String;\nbegin\n  s := Repeated('a', 8388608);\n  n := 'b' + Repeated('a', 2000);\n"
         "  Print(Pos(n, s));\n  Print(Pos(n, s + n));\nend.",
         "0|8388609"},
        {"var x: TfsXMLItem; n: String;\nbegin\n  n := Copy(Repeated('=\" ', 667), 1, 2000) + 'x';\n"
         "  x := TfsXMLItem.Create;\n  x.Text := Repeated(' =\"', 2796203);\n  Print(x.Prop(n) + '.');\n"
         "  x.Text := x.Text + ' ' + n + '=\"1\"';\n  Print(x.Prop(n));\n  x.Free;\nend.",
         ".|1"},
    };
    for (const auto &c : cases) {
        scripttest::PrintingScript s;
        s.script.OwnerTag = 1;
        s.script.AddMethod("function Repeated(Piece: String; Count: Integer): String",
                           [](TObject *, const ClassInfo *, const QByteArray &, script::TfsMethodHelper &m) {
                               return Variant(m.GetParam(0).toString().repeated(m.GetParam(1).toInt()));
                           });
        s.script.OwnerTag = 0;
        const auto started = std::chrono::steady_clock::now();
        bool stopped = false;
        s.script.OnPoll = [&](script::TfsScript *) {
            if (std::chrono::steady_clock::now() - started > std::chrono::seconds(10)) {
                stopped = true;
                s.script.Terminate();
            }
        };
        EXPECT_EQ(s.run(QString::fromLatin1(c.program)), QString::fromLatin1(c.output)) << c.program;
        EXPECT_FALSE(stopped) << c.program;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << c.program;
    }
}

} // namespace
