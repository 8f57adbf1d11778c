// Calls whose arguments call the same routine again, recursion with several
// and var arguments, and control flow leaving the protected part of a
// try ... finally, in each language's own syntax.

#include "CoreModules.h"
#include "ScriptHarness.h"

#include <gtest/gtest.h>

using namespace scripttest;
using platform::classlib::TObject;
using script::TfsMethodHelper;

namespace {

// The engine's system library, a bound method and a function of the array
// form (the report's own functions) that both join their two arguments.
struct CallsScript : PrintingScript {
    TTestThing thing;

    explicit CallsScript(const char *language)
    {
        script.SyntaxType = QString::fromLatin1(language);
        script.OwnerTag = 1;
        script::TfsClassVariable *cls = script.AddClass(TTestThing::staticClassInfo(), "TComponent");
        cls->AddMethod("function Pair(a, b: Variant): String",
                       [](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                           return Variant(m.GetParam(0).toString() + '-' + m.GetParam(1).toString());
                       });
        script.AddArrayParamMethod("function Cat(a, b: Variant): String",
                                   [](TObject *, const ClassInfo *, const QByteArray &, std::vector<Variant> &args) {
                                       return Variant(args[0].toString() + '+' + args[1].toString());
                                   });
        // Again(Name, Tail) runs the script function Name (none for '') and
        // then reads Tail: the function may call Again itself meanwhile, as
        // a report's IIF evaluates an IIF in its condition.
        script.AddMethod("function Again(Name, Tail: String): String",
                         [this](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                             return Variant(again(m.GetParam(0), [&m] { return m.GetParam(1); }));
                         });
        script.AddArrayParamMethod("function AgainA(Name, Tail: String): String",
                                   [this](TObject *, const ClassInfo *, const QByteArray &, std::vector<Variant> &args) {
                                       return Variant(again(args[0], [&args] { return args[1]; }));
                                   });
        script.AddObject("Thing", &thing);
        script.OwnerTag = 0;
    }

    // The tail is read once the function named has run.
    template <class ReadTail>
    QString again(const Variant &name, ReadTail readTail)
    {
        const QString head = name.toString().isEmpty()
                                 ? QString()
                                 : script.CallFunction(name.toString().toLatin1(), Variant::null()).toString();
        return head + u'/' + readTail().toString();
    }
};

struct CallCase {
    const char *program;
    const char *output;
};

void runCalls(const char *language, const std::vector<CallCase> &cases)
{
    for (const CallCase &c : cases) {
        CallsScript s(language);
        EXPECT_EQ(s.run(QString::fromUtf8(c.program)), QString::fromUtf8(c.output)) << language << ":\n" << c.program;
    }
}

// Every argument is evaluated before the first is stored: the callee has one
// set of parameters, which a call in a later argument (or a recursive call
// reading them) would otherwise overwrite.
TEST(NestedCalls, PascalScript)
{
    runCalls("PascalScript",
             {
                 {"function Add(a, b: Integer): Integer;\nbegin\n  Result := a + b;\nend;\n"
                  "begin\n  Print(Add(1, Add(2, 3)));\n  Print(Add(Add(1, 2), Add(3, 4)));\nend.",
                  "6|10"},
                 {"begin\n  Print(Copy('abcdef', 2, Length(Copy('xy', 1, 1))));\nend.", "b"},
                 {"begin\n  Print(Format('%s-%s', ['a', Format('%s', ['b'])]));\nend.", "a-b"},
                 {"begin\n  Print(Thing.Pair('a', Thing.Pair('b', 'c')));\nend.", "a-b-c"},
                 {"begin\n  Print(Cat('a', Cat('b', 'c')));\nend.", "a+b+c"},
                 {"function Inner: String;\nbegin\n  Result := Again('', 'inner');\nend;\n"
                  "begin\n  Print(Again('Inner', 'outer'));\nend.",
                  "/inner/outer"},
                 {"function Inner: String;\nbegin\n  Result := AgainA('', 'inner');\nend;\n"
                  "begin\n  Print(AgainA('Inner', 'outer'));\nend.",
                  "/inner/outer"},
                 {"function G(a, b, d: Integer): String;\nbegin\n  if d = 0 then Result := IntToStr(a) + ',' + "
                  "IntToStr(b)\n  else Result := G(b, a, d - 1);\nend;\nbegin\n  Print(G(1, 2, 1));\nend.",
                  "2,1"},
                 {"function H(a, b: Integer): Integer;\nbegin\n  if a = 0 then Result := b else Result := "
                  "H(a - 1, a + b);\nend;\nbegin\n  Print(H(3, 0));\nend.",
                  "6"},
                 {"function Ack(m, n: Integer): Integer;\nbegin\n  if m = 0 then Result := n + 1\n  else if n = 0 "
                  "then Result := Ack(m - 1, 1)\n  else Result := Ack(m - 1, Ack(m, n - 1));\nend;\n"
                  "begin\n  Print(Ack(2, 3));\nend.",
                  "9"},
                 // The var argument comes back after the recursive call's values.
                 {"var x: Integer;\nprocedure Q(var acc: Integer; d: Integer);\nbegin\n  if d = 0 then acc := acc + 1 "
                  "else Q(acc, d - 1);\nend;\nbegin\n  Q(x, 3);\n  Print(x);\nend.",
                  "1"},
             });
}

TEST(NestedCalls, JScript)
{
    runCalls("JScript",
             {
                 {"function Add(a, b) { return a + b; }\nPrint(Add(1, Add(2, 3)));\n", "6"},
                 {"Print(Copy(\"abcdef\", 2, Length(Copy(\"xy\", 1, 1))));\n", "b"},
                 {"Print(Format(\"%s-%s\", [\"a\", Format(\"%s\", [\"b\"])]));\n", "a-b"},
                 {"Print(Thing.Pair(\"a\", Thing.Pair(\"b\", \"c\")));\n", "a-b-c"},
                 {"Print(Cat(\"a\", Cat(\"b\", \"c\")));\n", "a+b+c"},
                 {"function Inner() { return Again(\"\", \"inner\"); }\nPrint(Again(\"Inner\", \"outer\"));\n",
                  "/inner/outer"},
                 {"function Inner() { return AgainA(\"\", \"inner\"); }\nPrint(AgainA(\"Inner\", \"outer\"));\n",
                  "/inner/outer"},
                 {"function G(a, b, d) { if (d == 0) return IntToStr(a) + \",\" + IntToStr(b); return G(b, a, d - 1); "
                  "}\nPrint(G(1, 2, 1));\n",
                  "2,1"},
                 {"function Ack(m, n) { if (m == 0) return n + 1; if (n == 0) return Ack(m - 1, 1); "
                  "return Ack(m - 1, Ack(m, n - 1)); }\nPrint(Ack(2, 3));\n",
                  "9"},
                 {"function Q(&acc, d) { if (d == 0) acc = acc + 1; else Q(acc, d - 1); }\nvar x = 0;\nQ(x, 3);\n"
                  "Print(x);\n",
                  "1"},
             });
}

TEST(NestedCalls, DPlusPlusEviviz)
{
    runCalls("D++Eviviz",
             {
                 {"int Add(int a, int b) { return a + b; }\n{\n  Print(Add(1, Add(2, 3)));\n}\n", "6"},
                 {"{\n  Print(Copy(\"abcdef\", 2, Length(Copy(\"xy\", 1, 1))));\n}\n", "b"},
                 {"{\n  Print(Format(\"%s-%s\", [\"a\", Format(\"%s\", [\"b\"])]));\n}\n", "a-b"},
                 {"{\n  Print(Thing.Pair(\"a\", Thing.Pair(\"b\", \"c\")));\n}\n", "a-b-c"},
                 {"{\n  Print(Cat(\"a\", Cat(\"b\", \"c\")));\n}\n", "a+b+c"},
                 {"string Inner() { return Again(\"\", \"inner\"); }\n{\n  Print(Again(\"Inner\", \"outer\"));\n}\n",
                  "/inner/outer"},
                 {"string Inner() { return AgainA(\"\", \"inner\"); }\n{\n  Print(AgainA(\"Inner\", \"outer\"));\n}\n",
                  "/inner/outer"},
                 {"string G(int a, int b, int d) { if (d == 0) return IntToStr(a) + \",\" + IntToStr(b); "
                  "return G(b, a, d - 1); }\n{\n  Print(G(1, 2, 1));\n}\n",
                  "2,1"},
                 {"int H(int a, int b) { if (a == 0) return b; return H(a - 1, a + b); }\n{\n  Print(H(3, 0));\n}\n",
                  "6"},
                 {"void Q(int &acc, int d) { if (d == 0) acc = acc + 1; else Q(acc, d - 1); }\nint x;\n{\n  x = 0;\n"
                  "  Q(x, 3);\n  Print(x);\n}\n",
                  "1"},
             });
}

TEST(NestedCalls, ZoridEdodud)
{
    runCalls("ZoridEdodud",
             {
                 {"Function Add(a, b)\n  Return a + b\nEnd Function\nPrint(Add(1, Add(2, 3)))\n", "6"},
                 {"Print(Copy(\"abcdef\", 2, Length(Copy(\"xy\", 1, 1))))\n", "b"},
                 {"Print(Format(\"%s-%s\", [\"a\", Format(\"%s\", [\"b\"])]))\n", "a-b"},
                 {"Print(Thing.Pair(\"a\", Thing.Pair(\"b\", \"c\")))\n", "a-b-c"},
                 {"Print(Cat(\"a\", Cat(\"b\", \"c\")))\n", "a+b+c"},
                 {"Function Inner()\n  Return Again(\"\", \"inner\")\nEnd Function\nPrint(Again(\"Inner\", \"outer\"))\n",
                  "/inner/outer"},
                 {"Function Inner()\n  Return AgainA(\"\", \"inner\")\nEnd Function\n"
                  "Print(AgainA(\"Inner\", \"outer\"))\n",
                  "/inner/outer"},
                 {"Function G(a, b, d)\n  If d = 0 Then\n    Return IntToStr(a) & \",\" & IntToStr(b)\n  End If\n"
                  "  Return G(b, a, d - 1)\nEnd Function\nPrint(G(1, 2, 1))\n",
                  "2,1"},
                 {"Function Ack(m, n)\n  If m = 0 Then\n    Return n + 1\n  End If\n  If n = 0 Then\n"
                  "    Return Ack(m - 1, 1)\n  End If\n  Return Ack(m - 1, Ack(m, n - 1))\nEnd Function\n"
                  "Print(Ack(2, 3))\n",
                  "9"},
                 {"Sub Q(ByRef acc, d)\n  If d = 0 Then\n    acc = acc + 1\n  Else\n    Q(acc, d - 1)\n  End If\n"
                  "End Sub\nx = 0\nQ(x, 3)\nPrint(x)\n",
                  "1"},
             });
}

// A string that a loop appends to, given meanwhile to a routine (the system
// library's, a bound method, a function of the array form, a script
// function, a character of it read), is not kept by the routine after the
// call: each append then grows the one string in place instead of copying
// it whole, and the loop stays linear. Seen from the host: where the text
// lies changes only when it outgrows its room, a few times in 2,000 appends.
TEST(CallsRelease, AppendsStayInPlaceWhateverTheLoopCalls)
{
    const struct {
        const char *language;
        const char *program;
    } cases[] = {
        {"PascalScript",
         "var i, n: Integer; s, t: String;\nfunction Len(x: String): Integer;\nbegin\n  Result := Length(x);\nend;\n"
         "begin\n  for i := 1 to 2000 do\n  begin\n    s := s + 'x';\n    n := Length(s);\n    n := Len(s);\n"
         "    n := Pos('#', s);\n    t := Cat(s, '');\n    t := Thing.Pair(s, 1);\n  end;\n  Print(Length(s));\nend."},
        {"JScript", "var s = \"\", n, c;\nfunction Len(x) { return Length(x); }\n"
                    "for (var i = 1; i <= 2000; i++) { s = s + \"x\"; n = Len(s); c = s[1]; n = Cat(s, 1); }\n"
                    "Print(Length(s));\n"},
        {"D++Eviviz", "string s;\nint i, n;\nint Len(string x) { return Length(x); }\n"
                      "{\n  for (i = 1; i <= 2000; i++) { s = s + \"x\"; n = Len(s); n = Pos(\"#\", s); }\n"
                      "  Print(Length(s));\n}\n"},
        {"ZoridEdodud", "s = \"\"\nFunction Len(x)\n  Return Length(x)\nEnd Function\nFor i = 1 To 2000\n"
                        "  s = s & \"x\"\n  n = Len(s)\n  n = Thing.Pair(s, 1)\nNext\nPrint(Length(s))\n"},
    };
    for (const auto &c : cases) {
        CallsScript s(c.language);
        const QChar *last = nullptr;
        int moves = 0;
        s.script.OnRunLine = [&](script::TfsScript *, const QByteArray &, const QByteArray &) {
            const script::TfsCustomVariable *v = s.script.FindLocal("s");
            if (!v || !v->Value.isString() || v->Value.rawString().isEmpty())
                return;
            const QChar *at = v->Value.rawString().constData();
            if (last && at != last)
                ++moves;
            last = at;
        };
        EXPECT_EQ(s.run(QString::fromUtf8(c.program)), "2000") << c.language;
        EXPECT_LT(moves, 100) << c.language;
    }
}

} // namespace
