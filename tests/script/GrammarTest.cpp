// The grammars: the four built-in texts checked as a grammar author would
// (well formed, every rule reference and message key defined, the start
// rule present, the number of rules), and the meaning of each element of the
// format on small grammars of their own.

#include "script/GrammarTexts.h"
#include "script/ILParser.h"
#include "script/Languages.h"
#include "script/ScriptError.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace script;

namespace {

// Element names the grammar format treats as terminals or combinators; `collect` counts any other
// element name inside a rule as a reference to a rule, which the test requires to be defined.
const QSet<QByteArray> kTerminalsAndCombinators = {"char",     "keyword", "ident",  "number",         "string",
                                                   "frstring", "eol",     "sequence", "switch",       "optionalswitch",
                                                   "loop",     "optionalloop", "optional"};

// Walks the children of `item` depth first and fills three sets. Element names that are not
// terminals or combinators go to `references`, and non-empty `err` values go to `errKeys`. `Text`
// is read as space-separated `name=value` pairs, and the part before each '=' goes to
// `attributes`. The item itself is not recorded, so the caller adds the rule element's own
// attributes.
void collect(const TfsXMLItem *item, QSet<QByteArray> &references, QSet<QByteArray> &errKeys,
             QSet<QByteArray> &attributes)
{
    for (int i = 0; i < item->Count(); ++i) {
        const TfsXMLItem *e = item->Items(i);
        if (!kTerminalsAndCombinators.contains(e->Name))
            references << e->Name;
        if (!e->Prop("err").isEmpty())
            errKeys << e->Prop("err");
        // A piece without '=' or an empty `Text` can add an empty name; the test removes it before
        // comparing.
        for (const QByteArray &pair : e->Text.bytes().split(' '))
            attributes << pair.left(pair.indexOf('='));
        collect(e, references, errKeys, attributes);
    }
}

} // namespace

TEST(Grammar, BuiltInGrammarsAreWholeAndConsistent)
{
    // Expected rule count per grammar. `value()` gives 0 for a name not listed here, so a grammar
    // added without an entry fails the count check.
    const QHash<QByteArray, int> ruleCounts = {
        {"PascalScript", 48}, {"D++Eviviz", 47}, {"ZoridEdodud", 47}, {"JScript", 42}};
    ASSERT_EQ(kBuiltInGrammarCount, 4);
    for (int g = 0; g < kBuiltInGrammarCount; ++g) {
        const QByteArray name = kBuiltInGrammars[g].name;
        SCOPED_TRACE(name.constData());
        TfsXMLDocument doc;
        // The whole text must be consumed by the loader; the position check below catches trailing
        // text after the root element.
        MemoryStream stream(QByteArray(kBuiltInGrammars[g].text));
        ASSERT_NO_THROW(doc.LoadFromStream(stream));
        EXPECT_EQ(stream.Position(), stream.Size());
        const TfsXMLItem *root = doc.Root();
        EXPECT_EQ(root->Name, QByteArray("language"));
        EXPECT_EQ(root->Prop("text"), name);
        // Rules are taken positionally from index 2 on, so `parser` and `types` must be the first
        // two children.
        ASSERT_EQ(root->Find("parser"), 0);
        ASSERT_EQ(root->Find("types"), 1);
        const TfsXMLItem *parser = root->Items(0);
        const int errorsAt = parser->Find("errors");
        ASSERT_GE(errorsAt, 0);
        ASSERT_GE(parser->Find("keywords"), 0);

        QSet<QByteArray> rules, references, errKeys, attributes, messages;
        // Every child after `parser` and `types` is a rule. A repeated name is reported here, and
        // the set also stays smaller than the expected count.
        for (int i = 2; i < root->Count(); ++i) {
            EXPECT_FALSE(rules.contains(root->Items(i)->Name)) << root->Items(i)->Name.constData();
            rules << root->Items(i)->Name;
            collect(root->Items(i), references, errKeys, attributes);
            // `collect` skips the item it is given, so the rule element's own attributes are added
            // here.
            for (const QByteArray &pair : root->Items(i)->Text.bytes().split(' '))
                attributes << pair.left(pair.indexOf('='));
        }
        const TfsXMLItem *errors = parser->Items(errorsAt);
        for (int i = 0; i < errors->Count(); ++i) {
            messages << errors->Items(i)->Name;
            EXPECT_FALSE(errors->Items(i)->Prop("text").isEmpty());
        }
        // Counts distinct rule names, so this also fails when a duplicate replaced a rule.
        EXPECT_EQ(rules.size(), ruleCounts.value(name));
        EXPECT_TRUE(rules.contains("program"));
        // Each referenced name must be a rule. The `err` keys must name entries under `errors`.
        for (const QByteArray &r : references)
            EXPECT_TRUE(rules.contains(r)) << "undefined rule " << r.constData();
        for (const QByteArray &k : errKeys)
            EXPECT_TRUE(messages.contains(k)) << "no message " << k.constData();
        // The statement-sequence check reports err3.
        EXPECT_TRUE(messages.contains("err3"));
        // Drops the empty name that comes from pieces with no attribute text.
        attributes.remove(QByteArray());
        const QSet<QByteArray> known = {"text", "node", "add", "addtext", "err", "term", "skip", "opt", "notbefore"};
        // `subtract` leaves only names outside the known set; the failure message lists them.
        EXPECT_TRUE(attributes.subtract(known).isEmpty()) << attributes.values().join(' ').constData();
    }
}

namespace {

// A small grammar of the given rules, with the messages e1 "E1", e2 "E2".
QByteArray grammar(const QByteArray &rules, bool withParser = true)
{
    // Without the parser element, the language has no `errors` or `keywords`, and the lexer's
    // defaults are tested on that shape.
    return "<?xml version=\"1.0\"?><language>" +
           QByteArray(withParser ? "<parser><errors><e1 text=\"E1\"/><e2 text=\"E2\"/></errors></parser>" : "") +
           "<types/>" + rules + "</language>";
}

struct Outcome {
    bool ok = false;
    // For example, a body of one line `<i text="a" pos="1:2"/>` gives that line alone, with no
    // line breaks.
    QByteArray il;    // the tags inside `program`, before `types`, joined
    QByteArray error; // "line:col: message"
};

// Each call builds its own library, so every row parses its grammar text afresh under the name
// "Mini".
Outcome run(const QByteArray &grammarText, const QByteArray &source)
{
    ScriptLibrary library;
    library.AddLanguage(QStringLiteral("Mini"), grammarText);
    CompileTarget target;
    TfsILParser parser(library, target);
    parser.SelectLanguage(QStringLiteral("Mini"));
    Outcome o;
    o.ok = parser.SourceToIL(source);
    if (o.ok) {
        QByteArrayList lines = parser.ILDocument().TagLines().split('\n');
        // The tag lines are the XML declaration, `<program>`, the body, `<types/>`, `</program>`
        // and an empty piece after the final line break. With N body lines the list has N+5
        // entries, and `mid(2, N)` keeps exactly the body.
        o.il = lines.mid(2, lines.size() - 5).join();
    } else {
        o.error = target.ErrorPosition + ": " + target.ErrorMessage;
    }
    return o;
}

} // namespace

// Each row is a small grammar, a source and either the expected IL or the expected error.
// Positions are "line:col", and a leaf's position is the column just after its token.
TEST(Grammar, CombinatorsKeepTheirMeaning)
{
    struct Row {
        const char *what;
        const char *rules;
        const char *source;
        const char *il;    // when it compiles
        const char *error; // otherwise
    } rows[] = {
        {"a loop with a separator", R"(<program><loop text=","><ident add="i"/></loop></program>)", "a, b,c",
         R"(<i text="a" pos="1:2"/><i text="b" pos="1:5"/><i text="c" pos="1:7"/>)", nullptr},
        {"a trailing separator is taken", R"g(<program><loop text=","><ident add="i"/></loop><char text=")"/></program>)g",
         "a,)", R"(<i text="a" pos="1:2"/>)", nullptr},
        {"a loop keeps a partly matched last round",
         R"(<program><loop><ident add="i"/><char text=";"/></loop></program>)", "a; b",
         R"(<i text="a" pos="1:2"/><i text="b" pos="1:5"/>)", nullptr},
        {"an optionalloop whose only round fails moves back, keeping what it wrote",
         R"(<program><optionalloop><ident add="i"/><char text=";"/></optionalloop><ident add="j"/></program>)", "a",
         R"(<i text="a" pos="1:2"/><j text="a" pos="1:2"/>)", nullptr},
        {"an optional keeps the output of its partial match",
         R"(<program><optional><ident add="i"/><char text=";"/></optional><ident add="j"/></program>)", "a",
         R"(<i text="a" pos="1:2"/><j text="a" pos="1:2"/>)", nullptr},
        {"a switch records its err", R"(<program><switch err="e1"><char text="+"/><char text="-"/></switch></program>)",
         "  *", nullptr, "1:3: E1"},
        {"only the first error is kept",
         R"(<program><optional><char text="+" err="e1"/></optional><char text="-" err="e2"/></program>)", "*", nullptr,
         "1:1: E1"},
        {"a term error is cleared after two rounds",
         R"(<program><loop><ident add="i" err="e1" term="1"/><char text=";"/></loop><number add="n"/></program>)",
         "a; b; 5", R"(<i text="a" pos="1:2"/><i text="b" pos="1:5"/><n text="5" pos="1:8"/>)", nullptr},
        {"but not after one",
         R"(<program><loop><ident add="i" err="e1" term="1"/><char text=";"/></loop><number add="n"/></program>)",
         "5", nullptr, "1:1: E1"},
        {"an error without term stays",
         R"(<program><loop><ident add="i" err="e1"/><char text=";"/></loop><number add="n"/></program>)", "a; 5",
         nullptr, "1:4: E1"},
        {"skip=1 clears any error after two rounds",
         R"(<program><loop skip="1"><ident add="i" err="e1"/><char text=";"/></loop><number add="n"/></program>)",
         "a; 5", R"(<i text="a" pos="1:2"/><n text="5" pos="1:5"/>)", nullptr},
        {"a rule with node removes its output when it fails",
         R"(<program><optional><r/></optional><ident add="j"/></program><r node="n"><ident add="i"/><char text=";"/></r>)",
         "a", R"(<j text="a" pos="1:2"/>)", nullptr},
        {"a rule without node leaves it",
         R"(<program><optional><r/></optional><ident add="j"/></program><r><ident add="i"/><char text=";"/></r>)", "a",
         R"(<i text="a" pos="1:2"/><j text="a" pos="1:2"/>)", nullptr},
        {"a node opens at the first token; expr also gets its end",
         R"(<program><e/></program><e node="expr"><number add="n"/><number add="n"/></e>)", " 1 23",
         R"(<expr pos="1:2" pos1="1:6"><n text="1" pos="1:3"/><n text="23" pos="1:6"/></expr>)", nullptr},
        {"node on an element wraps what it wrote, then add and children follow",
         R"(<program><r node="w" add="a"><number add="n"/></r></program><r><ident add="i"/></r>)", "x 5",
         R"(<w pos="1:1"><i text="x" pos="1:2"/></w><a text="" pos="1:2"/><n text="5" pos="1:4"/>)", nullptr},
        {"skip=0 needs the characters to touch",
         R"(<program><char text=":"/><char text="=" skip="0" err="e2"/></program>)", ": =", nullptr, "1:3: E2"},
        {"addtext replaces the token, escaped",
         R"(<program><char text="&#60;"/><char text="&#62;" skip="0" add="op" addtext="&#60;&#62;"/></program>)", "<>",
         R"(<op text="&#60;&#62;" pos="1:3"/>)", nullptr},
        {"a missing err key is no error", R"(<program><char text=";" err="nokey"/></program>)", "x", nullptr,
         "1:1: Statement expected"},
        {"an undefined rule that is not reached does no harm",
         R"(<program><optional><keyword text="x"/><nosuch/></optional></program>)", "", "", nullptr},
        {"a report expression is a call of Get",
         R"(<program><char text="&#60;"/><frstring/><char text="&#62;"/></program>)", "<a \"q>\" b>",
         R"(<dsgn pos="1:10"><node text="Get" pos="1:10"/><expr pos="1:10"><string text="'a &#34;q&#62;&#34; b'" pos="1:10"/></expr></dsgn>)",
         nullptr},
    };
    // A non-null `error` means the row must fail with exactly that text; otherwise it must compile
    // to exactly `il`.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const Outcome o = run(grammar(row.rules), row.source);
        if (row.error) {
            EXPECT_FALSE(o.ok);
            EXPECT_EQ(o.error.toStdString(), std::string(row.error));
        } else {
            EXPECT_TRUE(o.ok) << o.error.constData();
            EXPECT_EQ(o.il.toStdString(), std::string(row.il));
        }
    }
}

TEST(Grammar, WithoutParserTheLexerDefaultsApply)
{
    // With the lexer defaults, `{}`, `//` and `(* *)` comments are skipped, and CR LF ends a line.
    // "a" occupies column 5 of "{c} a", so it is at 1:6. "b" is column 9 of "(* y *) b", so it is
    // at 2:10.
    const Outcome o = run(grammar(R"(<program><loop><ident add="i"/></loop></program>)", false), "{c} a // x\r\n(* y *) b");
    EXPECT_TRUE(o.ok) << o.error.constData();
    EXPECT_EQ(o.il.toStdString(), R"(<i text="a" pos="1:6"/><i text="b" pos="2:10"/>)");
}

TEST(Grammar, FaultsOfTheGrammarItselfRaise)
{
    // One library and parser serve all three cases; each language is added under its own name.
    ScriptLibrary library;
    CompileTarget target;
    TfsILParser parser(library, target);
    // An undefined rule, when it is reached.
    library.AddLanguage(QStringLiteral("MiniUndefined"), grammar(R"(<program><keyword text="x"/><nosuch/></program>)"));
    // Selecting this grammar succeeds. The fault is raised only when parsing reaches `nosuch`
    // after `x` matched, unlike the table row where the undefined rule is never reached.
    parser.SelectLanguage(QStringLiteral("MiniUndefined"));
    try {
        parser.SourceToIL("x");
        // Reached only if no exception was raised.
        FAIL();
    } catch (const ScriptError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid language definition"));
    }
    // A grammar that is no well-formed text.
    library.AddLanguage(QStringLiteral("MiniBroken"), "<?xml?><language><program></x></language>");
    try {
        parser.SelectLanguage(QStringLiteral("MiniBroken"));
        FAIL();
    } catch (const ScriptError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid file format"));
    }
    // An unknown language name also raises when selected.
    EXPECT_THROW(parser.SelectLanguage(QStringLiteral("NoSuchLanguage")), ScriptError);
}

TEST(Grammar, ReplacingALanguageTakesEffectForTheNextParser)
{
    ScriptLibrary library;
    library.AddLanguage(QStringLiteral("MiniReplaced"), grammar(R"(<program><number add="n"/></program>)"));
    // `run` registers a copy of the stored text in its own library, so this checks that
    // `GetLanguageGrammar` returns the grammar as added.
    EXPECT_TRUE(run(library.GetLanguageGrammar(QStringLiteral("MiniReplaced")), "5").ok);
    CompileTarget target;
    TfsILParser first(library, target);
    first.SelectLanguage(QStringLiteral("MiniReplaced"));
    // `first` selected the number grammar before the replacement below.
    EXPECT_TRUE(first.SourceToIL("5"));
    // The lowercase name replaces "MiniReplaced": the next parser, selecting the original
    // spelling, gets the ident grammar.
    library.AddLanguage(QStringLiteral("minireplaced"), grammar(R"(<program><ident add="i"/></program>)"));
    TfsILParser second(library, target);
    second.SelectLanguage(QStringLiteral("MiniReplaced"));
    // "5" is no identifier, so the replaced grammar rejects it and accepts "x".
    EXPECT_FALSE(second.SourceToIL("5"));
    EXPECT_TRUE(second.SourceToIL("x"));
}
