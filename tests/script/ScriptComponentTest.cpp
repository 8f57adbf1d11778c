// The script component (registry, owner tags, run flags, the run-line
// report, code lines), class entries and values, and the type services.

#include "ScriptHarness.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace scripttest;

namespace {

using script::TfsScript;
using script::TfsVariable;

TfsVariable *var(const QByteArray &name)
{
    return new TfsVariable(name, script::fvtInt, "Integer");
}

// Each test in this file builds its own script, so nothing here depends on another test's state;
// this one shows that lookups ignore case, prefer the later of two matching entries, and search
// the script itself before its ParentScript.
TEST(Registry, LookupsFindTheNewestAndThisScriptFirst)
{
    script::ScriptLibrary library;
    TfsScript parent(library);
    TfsScript child(library);
    child.ParentScript = &parent;
    // The two names differ only in case, so each matches a lookup for "name".
    TfsVariable *first = var("Name");
    TfsVariable *second = var("NAME");
    child.Add("Name", first);
    child.Add("NAME", second);
    // Both entries match; FindLocal answers the one added last, second, not first.
    EXPECT_EQ(child.FindLocal("name"), second);
    TfsVariable *newer = var("name");
    parent.Add("name", newer);
    // The parent now holds an even newer "name", yet the child's own entry wins: Find looks in
    // this script before it goes to ParentScript.
    EXPECT_EQ(child.Find("Name"), second);
    EXPECT_EQ(child.Find("nothing"), nullptr);
    // Unnamed entries are found by nobody.
    child.Add("", var(""));
    // The unnamed entry is still in the list, and GetItemName(0) shows that it sits at index 0,
    // but FindLocal with an empty name never returns it.
    EXPECT_EQ(child.FindLocal(""), nullptr);
    EXPECT_EQ(child.GetItemName(0), "");
}

// A module whose constructor adds one constant and counts its constructions, so the test can see
// how many times AddRTTI builds the registered module.
struct CountingModule : script::TfsRTTIModule {
    explicit CountingModule(TfsScript *s) : TfsRTTIModule(s)
    {
        s->AddConst("FromModule", "Integer", Variant(1));
        ++made;
    }
    // Shared by all instances; the test resets it to 0 after registering and before the script is
    // made, so the count covers only that script's AddRTTI calls.
    static inline int made = 0;
};

TEST(Registry, ModulesOwnerTagsAndClearing)
{
    script::ScriptLibrary library;
    // The factory is registered on this library only, so only scripts built on it create the
    // module.
    library.RegisterRTTIModule(script::TfsModuleSlot::System,
                               [](TfsScript *s) -> script::TfsRTTIModule * { return new CountingModule(s); });
    CountingModule::made = 0;
    TfsScript s(library);
    s.AddRTTI();
    // A second AddRTTI builds nothing new: the count below stays at 1.
    s.AddRTTI();
    EXPECT_EQ(CountingModule::made, 1);
    ASSERT_TRUE(s.FindLocal("FromModule"));
    // Items that a module adds carry OwnerTag 1, the same tag the harness uses to keep its host
    // items through Clear.
    EXPECT_EQ(s.FindLocal("FromModule")->OwnerTag, 1);
    int report = 0;
    // Every item added from here on takes the current OwnerTag; the address of a local variable
    // serves as a tag that no other item shares.
    s.OwnerTag = reinterpret_cast<intptr_t>(&report);
    s.AddVariable("ReportVar", "Integer", Variant(1));
    s.OwnerTag = 0;
    s.AddVariable("Plain", "Integer", Variant(2));
    // Only items with exactly this tag go: Plain (tag 0) and FromModule (tag 1) both stay.
    s.RemoveItemsOf(reinterpret_cast<intptr_t>(&report));
    EXPECT_FALSE(s.FindLocal("ReportVar"));
    EXPECT_TRUE(s.FindLocal("Plain"));
    EXPECT_TRUE(s.FindLocal("FromModule"));
    // Clear drops the tag-0 entries but keeps the module's, as the next two checks show.
    s.Clear();
    EXPECT_FALSE(s.FindLocal("Plain"));
    EXPECT_TRUE(s.FindLocal("FromModule"));
    EXPECT_EQ(s.Count(), 2); // the module and its constant
    // ClearRTTI takes out the module and its constant, which leaves the script empty and resets
    // ModulesAdded.
    s.ClearRTTI();
    EXPECT_EQ(s.Count(), 0);
    EXPECT_FALSE(s.ModulesAdded);
}

// A failed compile returns false and leaves its position and message on the script; a later
// successful compile leaves ErrorPosition empty, and an unknown SyntaxType makes Compile throw
// instead.
TEST(Registry, CompileErrorsStayOnTheScript)
{
    Harness h;
    EXPECT_EQ(h.compile("begin\n  a := 1;\nend."), "2:4: Undeclared identifier: 'a'");
    EXPECT_EQ(h.compile("begin\n  Print(1);\n  Print(2) Print(3);\nend."), "3:12: ';' expected");
    EXPECT_EQ(h.compile("begin\n  Print(1);\nend."), QString());
    EXPECT_TRUE(h.script.ErrorPosition.isEmpty());
    h.script.SyntaxType = "Cobol";
    // For a syntax name that was never registered, Compile throws instead of returning false.
    EXPECT_THROW(h.script.Compile(), script::ScriptError);
}

// OnRunLine gets the calling script, the unit name (empty here) and "line:column" of each
// statement; within P's body the sender is not the main script, hence "local".
TEST(RunLine, TraceCodeLinesAndSender)
{
    Harness h;
    QStringList trace;
    h.script.OnRunLine = [&](TfsScript *sender, const QByteArray &unit, const QByteArray &pos) {
        trace << (sender == &h.script ? QStringLiteral("main ") : QStringLiteral("local ")) +
                     QString::fromLatin1(unit + '|' + pos);
    };
    ASSERT_EQ(h.compile("var i: Integer;\nprocedure P;\nbegin\n  Print('p');\nend;\nbegin\n  i := 0;\n"
                        "  while i < 2 do\n  begin\n    i := i + 1; P;\n  end;\nend."),
              QString());
    h.script.Execute();
    // The while statement reports once, its body's statements each time.
    EXPECT_EQ(trace.join(u'\n'), "main |7:3\nmain |8:3\nmain |10:5\nmain |10:17\nlocal |4:3\n"
                                 "main |10:5\nmain |10:17\nlocal |4:3");
    EXPECT_EQ(h.script.CodeLines, QByteArrayList{"=4,7,8,10,"});

    ASSERT_EQ(h.compile("begin Print(1); Print(2);\n\n\nPrint(3); end."), QString());
    EXPECT_EQ(h.script.CodeLines, QByteArrayList{"=1,4,"});
}

TEST(RunLine, TerminateFromTheHandlerStopsEveryLevel)
{
    Harness h;
    ASSERT_EQ(h.compile("procedure Inner;\nbegin\n  Print('inner 1');\n  Print('inner 2');\nend;\n"
                        "procedure Outer;\nbegin\n  Inner;\n  Print('outer');\nend;\n"
                        "begin\n  while True do Outer;\nend."),
              QString());
    h.script.OnRunLine = [&](TfsScript *, const QByteArray &, const QByteArray &pos) {
        if (pos == "4:3")
            h.script.Terminate();
    };
    h.script.Execute();
    // Neither 'inner 2' nor 'outer' is printed, and the while True loop does not call Outer again.
    EXPECT_EQ(h.out.join('|'), "inner 1");
    // The flag is down again once Execute returns.
    EXPECT_FALSE(h.script.Terminated);
    // A terminate before a run has no effect on it.
    h.script.OnRunLine = nullptr;
    h.out.clear();
    ASSERT_EQ(h.compile("begin\n  Print(1);\nend."), QString());
    h.script.Terminate();
    h.script.Execute();
    EXPECT_EQ(h.out.join('|'), "1");
}

// A loop that would run for half a minute (Busy answers true until then) is
// stopped by the host from its OnPoll, at the next statement or pass, in
// every language, in the main program and in a procedure, with a body and
// without one: what follows the loop never runs.
TEST(RunLine, TerminateFromThePollStopsAnEndlessLoop)
{
    // One script text and the language that compiles it.
    struct Case {
        const char *language;
        const char *text;
    } const cases[] = {
        {"PascalScript", "begin\n  while Busy do ;\n  Print('after');\nend."},
        {"PascalScript", "procedure P;\nbegin\n  repeat\n  until not Busy;\nend;\nbegin\n  P;\n  Print('after');\nend."},
        {"PascalScript", "var i, n: Integer;\nbegin\n  for i := 1 to 2000000000 do\n    if Busy then n := n + 1 else Break;\n"
                         "  Print('after');\nend."},
        {"JScript", "var i;\nfor (i = 0; Busy(); i++) {}\nPrint(\"after\");"},
        {"JScript", "function F() { while (Busy()) { i = 1; } }\nF();\nPrint(\"after\");"},
        {"ZoridEdodud", "While Busy\nWend\nPrint(\"after\")"},
        {"D++Eviviz", "{\n  while (Busy()) {}\n  Print(\"after\");\n}"},
    };
    for (const Case &c : cases) {
        // The failure message names the case by its text.
        SCOPED_TRACE(c.text);
        Harness h(QString::fromLatin1(c.language));
        // Each case gets its own deadline: half a minute after the case starts.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Added through addMethod, so Busy keeps OwnerTag 1 and survives the Clear that run does
        // before it compiles.
        h.addMethod("function Busy: Boolean", [&](TObject *, const ClassInfo *, const QByteArray &,
                                                  script::TfsMethodHelper &) {
            return Variant(std::chrono::steady_clock::now() < deadline);
        });
        int polls = 0;
        // The first poll already terminates; the count only proves that polling took place.
        h.script.OnPoll = [&](TfsScript *) {
            ++polls;
            h.script.Terminate();
        };
        // An empty result means that 'after' never printed and that the stop raised no error.
        EXPECT_EQ(h.run(QString::fromLatin1(c.text)), QString());
        EXPECT_GE(polls, 1);
        // If termination failed, Busy would keep the loop running until the deadline passed.
        EXPECT_LT(std::chrono::steady_clock::now(), deadline) << "the loop ran to its end";
        EXPECT_FALSE(h.script.Terminated);
    }
}

// Members are listed in alphabetical order and include those inherited from TComponent, such as
// Name and Tag.
TEST(ClassEntries, PublishedMembersAlphabeticallyAndInherited)
{
    Harness h;
    script::TfsClassVariable *thing = h.script.FindClass("ttestthing");
    ASSERT_TRUE(thing);
    QStringList names;
    for (int i = 0; i < thing->MembersCount(); ++i)
        names << QString::fromLatin1(thing->GetMember(i)->Name());
    // Hidden, Items and Fixed, which the harness adds on top of the published properties, are not
    // among these nine although Hidden would sort between Count and Id, so the published ones must
    // come first.
    EXPECT_EQ(names.mid(0, 9), QStringList({"Align", "Aligns", "Caption", "Count", "Id", "Link", "Name", "Tag",
                                            "Visible"}));
    struct Case {
        const char *member;
        int code;
        const char *typeName;
        bool readOnly;
    } const cases[] = {
        {"Align", script::fvtEnum, "TAlign", false},  {"Aligns", script::fvtEnum, "TAligns", false},
        {"Caption", script::fvtString, "String", false}, {"Count", script::fvtInt, "Integer", false},
        {"Id", script::fvtInt, "Integer", true},       {"Link", script::fvtClass, "TTestThing", false},
        {"Visible", script::fvtBool, "Boolean", false},
    };
    for (const Case &c : cases) {
        script::TfsCustomHelper *m = thing->Find(c.member);
        ASSERT_TRUE(m) << c.member;
        EXPECT_EQ(m->Typ, c.code) << c.member;
        EXPECT_EQ(m->TypeName, c.typeName) << c.member;
        // Id is published through a getter alone, so it is the only read-only member in the table.
        EXPECT_EQ(m->IsReadOnly, c.readOnly) << c.member;
    }
    // Free of a string list is TObject's.
    EXPECT_EQ(h.script.FindClass("TStringList")->Find("Free"), h.script.FindClass("TObject")->Find("Free"));
}

TEST(ClassEntries, PropertiesThroughScripts)
{
    Harness h;
    TTestThing *thing = h.addThing("Thing");
    // Align takes a plain integer, Caption[1] changes the first character, and Link.Count reads
    // through the link back to Thing: 5 + 1 gives 6.
    EXPECT_EQ(h.run("begin\n  Thing.Count := 5;\n  Thing.Visible := True;\n  Thing.Align := 2;\n"
                    "  Thing.Caption := 'abc';\n  Thing.Caption[1] := 'X';\n  Thing.Link := Thing;\n"
                    "  Print(Thing.Link.Count + 1);\n  Print(Thing.Visible);\n  Print(Thing.Caption[3]);\nend."),
              "6|True|c");
    EXPECT_EQ(thing->Count, 5);
    EXPECT_TRUE(thing->Visible);
    EXPECT_EQ(thing->Align, 2);
    EXPECT_EQ(thing->Caption, "Xbc");
    EXPECT_EQ(thing->Link, thing);
    // A Boolean getter: 0 is false, anything else true.
    h.hidden = Variant(0);
    EXPECT_EQ(h.run("begin\n  Print(Thing.Hidden);\nend."), "False");
    h.hidden = Variant(5);
    EXPECT_EQ(h.run("begin\n  Print(Thing.Hidden);\nend."), "True");
    // A write that reaches a read-only property at run time is ignored.
    EXPECT_EQ(h.run("var v: Variant;\nbegin\n  v := Thing;\n  v.Id := 5;\n  Print(v.Id);\nend."), "42");
}

TEST(ClassEntries, IndexedPropertiesAndDefaults)
{
    Harness h;
    h.addThing("Thing");
    // The setter is called with index 2 and value 7; the getter is called with index 3 and answers
    // 3 * 10 = 30.
    EXPECT_EQ(h.run("var x: Integer;\nbegin\n  x := 7;\n  Thing.Items[2] := x;\n  Print(Thing.Items[3]);\nend."),
              "30");
    // The handler gets its name as ITEMS.SET or ITEMS.GET; the get entry ends in a blank because
    // the harness records one argument more than the getter passes.
    EXPECT_EQ(h.itemCalls, QStringList({"ITEMS.SET 2 7", "ITEMS.GET 3 "}));
    // l[1] goes through the default property Strings: 'b', followed by Strings[0], 'a'.
    EXPECT_EQ(h.run("var l: TStringList;\nbegin\n  l := TStringList.Create;\n  l.Add('a');\n  l.Add('b');\n"
                    "  Print(l[1] + l.Strings[0]);\n  l.Free;\nend."),
              "ba");
}

TEST(ClassEntries, ConstructionFreedObjectsAndCasts)
{
    Harness h;
    // Create of TComponent makes an object of the class named.
    EXPECT_EQ(h.run("var t: TTestThing;\nbegin\n  t := TTestThing.Create(nil);\n  Print(t.Id);\n"
                    "  Print(t is TTestThing);\n  t.Free;\nend."),
              "42|True");
    // A class name alone is no value.
    EXPECT_EQ(h.run("var v: Variant;\nbegin\n  v := TStringList;\nend."),
              "error: Имя класса без конструктора: 'TStringList'");
    // A freed object's reference is refused, not followed.
    EXPECT_EQ(h.run("var l: TStringList;\nbegin\n  l := TStringList.Create;\n  l.Free;\n  l.Add('x');\nend."),
              "error: Недопустимая ссылка на объект");
    // An integer that is not the handle of a live object is refused with the same error.
    EXPECT_EQ(h.run("var v: Variant;\nbegin\n  v := 12345;\n  TComponent(v).Tag := 1;\nend."),
              "error: Недопустимая ссылка на объект");
    // A cast of Null is nil, not Null nor a class name alone.
    EXPECT_EQ(h.run("var v, w: Variant;\nbegin\n  w := TStringList(v);\n  Print(w = nil);\n  Print(w = Null);\nend."),
              "True|False");
    EXPECT_EQ(h.run("var v: Variant; l: TStringList;\nbegin\n  v := Null;\n  l := TStringList(v);\n"
                    "  if l = nil then Print('no list') else Print('a list');\nend."),
              "no list");
    // A Variant that holds a real component can be cast, written, read and freed.
    EXPECT_EQ(h.run("var v: Variant;\nbegin\n  v := TComponent.Create(nil);\n  TComponent(v).Tag := 3;\n"
                    "  Print(TComponent(v).Tag);\n  TComponent(v).Free;\nend."),
              "3");
}

TEST(Values, ArraysStringsMacrosAndVarParameters)
{
    Harness h;
    // Builds an array with the given number of dimensions, bounds 0..1 in each, and stores
    // dimensions * 11 at the index that is 1 in every dimension; all its other elements are left
    // unset.
    const auto makeArray = [](int dimensions) {
        std::vector<platform::VarBound> bounds(static_cast<size_t>(dimensions), platform::VarBound{0, 1});
        Variant a = Variant::array(bounds);
        std::vector<int> index(static_cast<size_t>(dimensions), 1);
        a.arrayPut(index, Variant(dimensions * 11));
        return a;
    };
    h.addMethod("function A3: Variant", [&](TObject *, const ClassInfo *, const QByteArray &,
                                            script::TfsMethodHelper &) { return makeArray(3); });
    h.addMethod("function A4: Variant", [&](TObject *, const ClassInfo *, const QByteArray &,
                                            script::TfsMethodHelper &) { return makeArray(4); });
    // A macrofunction gets the source text of its argument, spaces included, not the argument's
    // value.
    h.addMethod("macrofunction Src(x: Variant): String",
                [](TObject *, const ClassInfo *, const QByteArray &, script::TfsMethodHelper &m) {
                    return m.GetParam(0);
                });
    // The var parameter is written back through SetParam; a missing second argument takes the
    // default of 1.
    h.addMethod("procedure Bump(var x: Integer; by: Integer = 1)",
                [](TObject *, const ClassInfo *, const QByteArray &, script::TfsMethodHelper &m) {
                    m.SetParam(0, Variant(m.GetParam(0).toInt() + m.GetParam(1).toInt()));
                    return Variant();
                });
    // A3 gives 33 at [1, 1, 1]; A4 gives 44, but only at four indices, and the three-index read
    // prints an empty line, hence "||". x starts at 0, so the two Bump calls give 0 + 1 + 5 = 6.
    EXPECT_EQ(h.run("var v: Variant; x: Integer;\nbegin\n  v := A3;\n  Print(v[1, 1, 1]);\n  v := A4;\n"
                    "  Print(v[1, 1, 1]);\n  Print(Src(x  +  2));\n  Bump(x);\n  Bump(x, 5);\n  Print(x);\nend."),
              "33||x  +  2|6");
    // The case labels 1, 3..5, 9.
    EXPECT_EQ(h.run("var i: Integer;\nbegin\n  for i := 1 to 10 do\n    case i of\n      1, 3..5, 9: Print(i);\n"
                    "    end;\nend."),
              "1|3|4|5|9");
    // Characters of strings are counted from 1, within the string.
    EXPECT_EQ(h.run("var s: String;\nbegin\n  s := 'abc';\n  Print(s[4]);\nend."),
              "error: Индекс строки вне границ: 4");
    // Index 0 is refused for a write as well, since characters start at 1.
    EXPECT_EQ(h.run("var s: String;\nbegin\n  s := 'abc';\n  s[0] := 'x';\nend."),
              "error: Индекс строки вне границ: 0");
}

TEST(TypeServices, KindsCompatibilityMatrix)
{
    // Rows: target code 0..9; columns: source code 0..9.
    const char *const matrix[] = {
        "1010000110", // integer: integer, float, variant, enumeration
        "0100000100", // Boolean
        "1010000100", // float
        "0001100100", // char
        "0001100100", // string
        "0000000100", // class (a class source: see below)
        "0000001100", // array
        "1111111111", // variant
        "1000000100", // enumeration (another enumeration: see below)
        "0000000000", // constructor
    };
    Harness h;
    for (int t = 0; t < 10; ++t)
        for (int s = 0; s < 10; ++s) {
            const bool expected = matrix[t][s] == '1';
            // The names X and Y always differ, so two enumerations or two classes never match in
            // these checks; the checks that follow look at those two rows.
            EXPECT_EQ(script::TypeKindsCompatible({t, "X"}, {s, "Y"}, &h.script), expected) << t << " <- " << s;
        }
    // Enumeration names are compared without regard to case.
    EXPECT_TRUE(script::TypeKindsCompatible({script::fvtEnum, "TAlign"}, {script::fvtEnum, "talign"}, &h.script));
    EXPECT_FALSE(script::TypeKindsCompatible({script::fvtEnum, "TAlign"}, {script::fvtEnum, "TOther"}, &h.script));
    // A class target accepts a source of its own class or a descendant; TTestThing descends from
    // TComponent, but TComponent does not descend from TTestThing.
    EXPECT_TRUE(script::TypeKindsCompatible({script::fvtClass, "TComponent"}, {script::fvtClass, "TTestThing"},
                                            &h.script));
    EXPECT_FALSE(script::TypeKindsCompatible({script::fvtClass, "TTestThing"}, {script::fvtClass, "TComponent"},
                                             &h.script));
    TfsVariable target("t", script::fvtInt, "Integer"), source("s", script::fvtFloat, "Double");
    // Stricter than the kinds matrix: the integer row accepts a float source there, but an Integer
    // variable refuses a Double here, while a Double accepts an Integer.
    EXPECT_FALSE(script::AssignmentCompatible(target, source, &h.script));
    EXPECT_TRUE(script::AssignmentCompatible(source, target, &h.script));
    EXPECT_EQ(script::TypeCodeOfName("TColor", &h.script), script::fvtInt);
    // A name that is no known type falls back to the class code.
    EXPECT_EQ(script::TypeCodeOfName("Nothing", &h.script), script::fvtClass);
}

} // namespace

namespace {

// A member of one class is never called with an object of another: a typed
// variable may receive any object through a Variant, and a member of a
// Variant is resolved once, for the class its first value had.
TEST(ClassEntries, MembersRefuseObjectsOfAnotherClass)
{
    Harness h;
    // Through the Variant, l is assigned a TComponent without complaint; the error comes only when
    // TStringList.Add is called on it, and the finally block still frees the object.
    EXPECT_EQ(h.run("var l: TStringList; v: Variant;\nbegin\n  v := TComponent.Create(nil);\n  l := v;\n"
                    "  try\n    l.Add('x');\n  finally\n    TComponent(v).Free;\n  end;\nend."),
              "error: Недопустимое приведение типа класса");
    // On the first pass v.Count is found for TStringList and prints 0; on the second pass v holds
    // a TComponent and the same member refuses it, while v.Free works on both because Free is the
    // one TObject entry.
    EXPECT_EQ(h.run("var i: Integer; v: Variant;\nbegin\n  for i := 1 to 2 do\n  begin\n"
                    "    if i = 1 then v := TStringList.Create else v := TComponent.Create(nil);\n"
                    "    try\n      Print(v.Count);\n    finally\n      v.Free;\n    end;\n  end;\nend."),
              "0|error: Недопустимое приведение типа класса");
}

} // namespace
