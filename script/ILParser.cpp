/*
 * Turns a script's source into the XML intermediate program by walking a grammar tree built once
 * per language. parseGrammar reads the grammar XML. GrammarBuilder turns each element into a
 * GrammarNode and resolves references by rule name once all rules exist, and parseGrammar then
 * sets up a template lexer from the keywords and settings. TfsILParser copies that lexer in
 * SelectLanguage, and SourceToIL drives matchRule recursively from the "program" rule. matchRule
 * collects output lines in output_, which closeNode wraps in node tags and includeUnit fills with
 * the programs of nested parsers; the error fields keep only the first error, and SourceToIL
 * finally loads the lines as a document and appends the grammar's types.
 */
#include "script/ILParser.h"

#include "platform/StackRoom.h"
#include "platform/TextCodec.h"
#include "script/AnsiText.h"
#include "script/ScriptLibrary.h"
#include "script/ScriptError.h"

#include <QHash>

#include <charconv>

namespace script {

// One element of a rule body, read once from the grammar's XML.
struct GrammarNode {
    // Rule marks only the root's children; an element whose name is not in kinds() becomes a
    // Reference to the rule of that name.
    enum Kind {
        Rule, // a rule definition (a child of the grammar's root)
        Char,
        Keyword,
        Ident,
        Number,
        String,
        FrString,
        Eol,
        Sequence,
        Switch,
        OptionalSwitch,
        Loop,
        OptionalLoop,
        Optional,
        Reference,
    };
    Kind kind = Rule;
    QByteArray name; // as written; a reference's rule name
    QByteArray text; // expected token or loop separator, lower case
    QByteArray node; // lower case
    // On a match, add names an element written as a leaf whose text is addText, or the matched
    // token when addText is empty.
    QByteArray add, addText;
    QByteArray openTag, closeTag; // "<node pos=\"" and "</node>"
    QByteArray err;        // the key
    QByteArray errMessage; // its text in the errors table
    // With term="1", the error this element records may be cleared by a loop that ran more than
    // one round.
    bool term = false;
    bool noSkip = false;   // char skip="0"
    char notBefore = 0;    // char notbefore="c": no match when c follows
    bool clearsErrors = false; // loop skip="1"
    // isExpr adds a pos1 attribute with the end position to the open tag; isUses makes closeNode
    // replace the leaves by included units instead of writing tags.
    bool isExpr = false;
    bool isUses = false;
    std::vector<const GrammarNode *> children;
    // A reference's rule; null when the grammar has none of that name.
    const GrammarNode *target = nullptr;
};

// Built once by parseGrammar and shared read-only; nodes owns every GrammarNode, and the node
// pointers elsewhere point into it.
struct ParsedGrammar {
    TfsXMLDocument document;
    std::vector<std::unique_ptr<GrammarNode>> nodes;
    // The rule named "program", or null; with none, SourceToIL counts the start as matched and
    // leaves the verdict to checkWholeText.
    const GrammarNode *program = nullptr;
    QByteArrayList keywords;
    std::vector<std::pair<QByteArray, QByteArray>> settings; // lower-case name, value
    // The lexer as the keywords and settings set it up, without a text:
    // every parser of the language starts from a copy.
    TfsParser lexer;
    bool needDeclaredVariables = true;
    bool ignoreTail = false;
    QByteArray endMessage; // err3
    // A copy of the root's "types" element, or an empty one named "types", appended to every
    // intermediate program.
    TfsXMLItem types;
};

namespace {

// Maps lower-case element names to kinds; there is no entry for Rule, since a rule is known by its
// place, not its name.
const QHash<QByteArray, int> &kinds()
{
    using N = GrammarNode;
    static const QHash<QByteArray, int> k = {
        {"char", N::Char},         {"keyword", N::Keyword},       {"ident", N::Ident},
        {"number", N::Number},     {"string", N::String},         {"frstring", N::FrString},
        {"eol", N::Eol},           {"sequence", N::Sequence},     {"switch", N::Switch},
        {"optionalswitch", N::OptionalSwitch}, {"loop", N::Loop}, {"optionalloop", N::OptionalLoop},
        {"optional", N::Optional},
    };
    return k;
}

class GrammarBuilder {
public:
    explicit GrammarBuilder(ParsedGrammar &g) : g_(g) {}

    // Settings and the errors table are read before any rule is built, since element() looks up
    // each err key's message at once. References are resolved only after every rule exists, so a
    // rule may refer to itself or to one defined later.
    void build()
    {
        TfsXMLItem *root = g_.document.Root();
        const int p = root->Find("parser");
        const TfsXMLItem *parser = p >= 0 ? root->Items(p) : nullptr;
        if (parser) {
            for (int i = 0; i < parser->Count(); ++i) {
                const TfsXMLItem *s = parser->Items(i);
                const QByteArray name = ansiLowerCase(s->Name);
                if (name == "keywords") {
                    for (int k = 0; k < s->Count(); ++k)
                        g_.keywords << s->Items(k)->Name;
                } else if (name == "errors") {
                    errors_ = s;
                } else {
                    // Every other child of parser becomes a setting, keyed by its lower-case name,
                    // with its text attribute; parseGrammar applies them to the lexer.
                    g_.settings.emplace_back(name, s->Prop("text"));
                    if (name == "ignoretail")
                        g_.ignoreTail = s->Prop("text") == "1";
                }
            }
        }
        // err3 is the message for a text the start rule does not wholly take.
        g_.endMessage = message("err3");
        if (const int t = root->Find("types"); t >= 0)
            g_.types.CopyTree(root->Items(t));
        else
            g_.types.Name = "types";
        // Every child of the root is a rule; a name defined twice means the
        // first.
        for (int i = 0; i < root->Count(); ++i) {
            const QByteArray key = ansiLowerCase(root->Items(i)->Name);
            if (!rules_.contains(key))
                rules_.insert(key, element(root->Items(i), true));
        }
        // A name with no rule leaves target null; matchRule raises only when that reference is
        // reached.
        for (GrammarNode *ref : references_)
            ref->target = rules_.value(ansiLowerCase(ref->name), nullptr);
        g_.program = rules_.value("program", nullptr);
    }

private:
    // Empty for an empty key, a missing table or an unknown key; setError then sets an empty
    // errorMessage_, so a later error can still take its place.
    QByteArray message(const QByteArray &key) const
    {
        if (!errors_ || key.isEmpty())
            return {};
        const int i = errors_->Find(key);
        return i < 0 ? QByteArray() : errors_->Items(i)->Prop("text");
    }

    // Builds the node and its subtree depth first; ownership goes to g_.nodes at once, so the raw
    // pointers in children, rules_ and references_ stay valid for the grammar's life.
    GrammarNode *element(const TfsXMLItem *item, bool rule)
    {
        using N = GrammarNode;
        auto owned = std::make_unique<N>();
        N *n = owned.get();
        g_.nodes.push_back(std::move(owned));
        n->name = item->Name;
        const QByteArray kind = ansiLowerCase(item->Name);
        if (rule)
            n->kind = N::Rule;
        else if (const auto it = kinds().constFind(kind); it != kinds().constEnd())
            n->kind = static_cast<N::Kind>(*it);
        else {
            n->kind = N::Reference;
            references_.push_back(n);
        }
        n->text = ansiLowerCase(item->Prop("text"));
        n->node = ansiLowerCase(item->Prop("node"));
        // For node="stmt", openTag is <stmt pos=" and closeTag is </stmt>; closeNode finishes the
        // open tag with the position.
        if (!n->node.isEmpty()) {
            n->openTag = '<' + n->node + " pos=\"";
            n->closeTag = "</" + n->node + '>';
        }
        n->add = item->Prop("add");
        n->addText = item->Prop("addtext");
        n->err = item->Prop("err");
        n->errMessage = message(n->err);
        n->term = item->Prop("term") == "1";
        // skip="0" matters only for Char, which otherwise skips blanks before its punctuation;
        // skip="1" is read on any element but used only by matchLoop.
        n->noSkip = n->kind == N::Char && item->Prop("skip") == "0";
        if (const QByteArray c = item->Prop("notbefore"); n->kind == N::Char && !c.isEmpty())
            n->notBefore = c[0];
        n->clearsErrors = item->Prop("skip") == "1";
        n->isExpr = n->node == "expr";
        n->isUses = n->node == "uses";
        for (int i = 0; i < item->Count(); ++i)
            n->children.push_back(element(item->Items(i), false));
        return n;
    }

    ParsedGrammar &g_;
    // Points into the document's errors element; null until the parser settings have been read.
    const TfsXMLItem *errors_ = nullptr;
    QHash<QByteArray, GrammarNode *> rules_;
    std::vector<GrammarNode *> references_;
};

// A grammar text read into the parser's tree (the library keeps it).
std::shared_ptr<const ParsedGrammar> parseGrammar(const QByteArray &grammar)
{
    // The shared_ptr lets the library hand one parsed grammar to every parser of the language.
    auto g = std::make_shared<ParsedGrammar>();
    MemoryStream stream(grammar);
    g->document.LoadFromStream(stream);
    GrammarBuilder(*g).build();
    TfsParser &lexer = g->lexer;
    for (const QByteArray &word : g->keywords)
        lexer.AddReservedWord(word);
    // Settings apply in the grammar's order, and unknown names are ignored; the four flags act
    // only on the one value that differs from the default.
    for (const auto &[setting, value] : g->settings) {
        if (setting == "identchars")
            lexer.DefineIdentChars(value);
        else if (setting == "commentline1")
            lexer.CommentLine1 = value;
        else if (setting == "commentline2")
            lexer.CommentLine2 = value;
        else if (setting == "commentblock1")
            lexer.SetBlockComment1(value);
        else if (setting == "commentblock2")
            lexer.SetBlockComment2(value);
        else if (setting == "stringquotes")
            lexer.StringQuotes = value;
        else if (setting == "hexsequence")
            lexer.HexSequence = value;
        else if (setting == "skipchar")
            lexer.SkipChar = value;
        else if (setting == "declarevars" && value == "0")
            g->needDeclaredVariables = false;
        else if (setting == "skipeol" && value == "0")
            lexer.SkipEOL = false;
        else if (setting == "casesensitive" && value == "1")
            lexer.CaseSensitive = true;
        else if (setting == "doubledquote" && value == "1")
            lexer.DoubledQuote = true;
    }
    return g;
}

// Appends "line:col" of the position.
void appendPosition(QByteArray &out, const TfsParser &lexer, int position)
{
    int line, column;
    lexer.PositionOf(position, line, column);
    char buffer[32];
    char *end = std::to_chars(buffer, buffer + 15, line).ptr;
    *end++ = ':';
    end = std::to_chars(end, buffer + sizeof buffer, column).ptr;
    out.append(buffer, end - buffer);
}

// A text nested deeper than the parser takes.
struct TooDeep {
    int position;
};

// A token as an attribute value of the intermediate program. The builder
// reads it back unescaped, which decodes "&#N;" and "&quot;": an "&" of the
// token is written as a reference too, so that a literal such as '&#60;'
// or 'AT&T' comes out exactly as written.
QByteArray ilEscape(QByteArrayView token)
{
    // Without an "&" the token needs only the usual escaping.
    if (!token.contains('&'))
        return xmlEscape(token);
    return xmlEscape(token.toByteArray().replace('&', "&#38;"));
}

// In the Windows code page, as every message of the parser.
QByteArray tooDeep()
{
    return platform::toCp1251(QStringLiteral("Слишком глубокая вложенность"));
}

} // namespace

TfsILParser::TfsILParser(ScriptLibrary &library, CompileTarget &script) : library_(library), script_(script) {}

TfsILParser::~TfsILParser() = default;

const TfsXMLItem *TfsILParser::GrammarRoot() const
{
    return grammar_ ? grammar_->document.Root() : nullptr;
}

// The library builds the grammar with parseGrammar when it holds none for the name. The lexer is
// copied so that loading a source or adding identifier characters leaves the shared one untouched.
void TfsILParser::SelectLanguage(const QString &name)
{
    language_ = name;
    grammar_ = library_.ParsedGrammarOf(name, parseGrammar);
    lexer_ = grammar_->lexer;
    needDeclaredVariables_ = grammar_->needDeclaredVariables;
    // Extended characters are added to the copy after every SelectLanguage, since each call
    // replaces lexer_.
    if (script_.ExtendedChars)
        for (int c = 128; c < 256; ++c)
            lexer_.AddIdentChar(static_cast<unsigned char>(c));
}

// Keeps only the first non-empty message; errorTerm_ false means no loop clears it.
void TfsILParser::recordError(const QByteArray &message, int position)
{
    if (!errorMessage_.isEmpty() || message.isEmpty())
        return;
    errorMessage_ = message;
    errorPosition_ = lexer_.PositionText(position);
    errorTerm_ = false;
}

bool TfsILParser::SourceToIL(const QByteArray &text)
{
    // A parser with no language chosen parses as PascalScript.
    if (!grammar_)
        SelectLanguage(language_.isEmpty() ? QStringLiteral("PascalScript") : language_);
    // Only the outermost parser clears ErrorUnit; nested unit parsers leave it, so the innermost
    // failing unit stays named.
    if (UnitName.isEmpty())
        script_.ErrorUnit.clear();
    output_.clear();
    errorMessage_.clear();
    errorPosition_.clear();
    errorTerm_ = false;

    lexer_.LoadSource(text);
    int start = 1;
    // A first line "#language Name" picks the language; positions are 1-based. For "#language
    // JScript\r\n", from is 10 and cr is 17, the name " JScript" is trimmed to "JScript", and
    // start 20 is the first character after the CR LF. Without the directive, start stays 1 and
    // MoveTo undoes the tokens read.
    if (lexer_.ReadPunctuation() == "#" && ansiSameText(lexer_.ReadIdentifier(), "language")) {
        const int from = lexer_.Position();
        qsizetype cr = text.indexOf('\r', from - 1);
        if (cr < 0)
            cr = text.size();
        QByteArray name = text.mid(from - 1, cr - from + 1);
        while (!name.isEmpty() && static_cast<unsigned char>(name.back()) <= ' ')
            name.chop(1);
        while (!name.isEmpty() && static_cast<unsigned char>(name.front()) <= ' ')
            name.remove(0, 1);
        SelectLanguage(platform::fromCp1251(name));
        // SelectLanguage replaced lexer_ with a fresh copy, so the source is loaded again.
        lexer_.LoadSource(text);
        // The clamp puts the start at the end of text when the directive line has no CR.
        start = std::min(static_cast<int>(cr) + 3, lexer_.Size() + 1);
    }
    lexer_.MoveTo(start);

    bool matched;
    try {
        matched = grammar_->program ? matchRule(grammar_->program) : true;
        matched = checkWholeText(matched, start);
    } catch (const TooDeep &deep) {
        recordError(tooDeep(), deep.position);
        matched = false;
    }

    // An error recorded anywhere fails the text, even when the start rule matched after
    // backtracking.
    const bool ok = matched && errorMessage_.isEmpty();
    if (ok) {
        // The 64 bytes cover the declaration and the program tags, and each line adds its CR LF.
        // The estimate is held against the memory budget while the text is built and loaded.
        qint64 length = 64;
        for (const QByteArray &line : output_)
            length += line.size() + 2;
        platform::HeldMemory programHeld;
        programHeld.add(platform::textBytes(length, 1));
        QByteArray program = "<?xml version=\"1.0\"?>\r\n<program>\r\n";
        program.reserve(length);
        for (const QByteArray &line : output_) {
            program += line;
            program += "\r\n";
        }
        program += "</program>\r\n";
        MemoryStream stream(program);
        il_.LoadFromStream(stream);
        // The grammar's types become the program root's last child.
        il_.Root()->Add()->CopyTree(&grammar_->types);
    }
    // The output and its budget tracking are released whether or not the parse succeeded.
    output_.clear();
    outputHeld_.track(0);
    script_.ErrorPosition = errorPosition_;
    script_.ErrorMessage = errorMessage_;
    return ok;
}

// The start rule must take the whole text: what it leaves, or a failure
// without a message, is an error at its place; a blank text is an empty
// program.
bool TfsILParser::checkWholeText(bool matched, int startPos)
{
    if (!errorMessage_.isEmpty())
        return matched;
    if (!matched)
        lexer_.MoveTo(startPos);
    else if (grammar_->ignoreTail)
        return true;
    while (lexer_.SkipLineBreak()) {
    }
    if (lexer_.Position() > lexer_.Size()) {
        if (!matched)
            output_.clear();
        return true;
    }
    // Without err3 in the grammar, the message is the built-in English one.
    recordError(grammar_->endMessage.isEmpty() ? QByteArray("Statement expected") : grammar_->endMessage,
                lexer_.Position());
    return false;
}

// Matches one element at the lexer position. A failing element that reaches the common tail moves
// the lexer back to its start, and the output lines it wrote stay unless a node= element drops
// them.
bool TfsILParser::matchRule(const GrammarNode *e)
{
    // As deep as the count allows and the thread's stack has room for (a
    // smaller stack, a sanitizer's larger frames): looked at every few
    // levels, which the stack's reserve holds many times over.
    struct Depth {
        int &d;
        Depth(int &depth, int position) : d(depth)
        {
            // With kMaxDepth 2500, entering level 2501 throws; the stack is probed only at levels
            // 8, 16, 24 and so on. The counter is lowered before throwing, because the destructor
            // of a half-built object does not run.
            if (++d > kMaxDepth || (d % 8 == 0 && !platform::stackHasRoom())) {
                --d;
                throw TooDeep{position};
            }
        }
        ~Depth() { --d; }
    } depth(depth_, lexer_.Position());
    // Every 1024 rules the output is recounted against the budget: the vector's storage plus 48
    // bytes of text per line.
    if (--rulesBeforeCount_ < 0) {
        // A line of output takes its bytes and about fifty more.
        rulesBeforeCount_ = 1024;
        outputHeld_.track(platform::heapBytes(qint64(output_.capacity() * sizeof(QByteArray))) +
                          qint64(output_.size()) * platform::textBytes(48, 1));
    }

    const int startPos = lexer_.Position();
    // Where this element's output begins; closeNode inserts the open tag here or truncates back to
    // it.
    int startLine = static_cast<int>(output_.size());
    // A view of the source for the plain tokens; normalised ones are kept
    // in owned.
    QByteArray owned;
    QByteArrayView token;
    bool matched = false;
    bool terminal = false;
    switch (e->kind) {
    case GrammarNode::Rule:
    case GrammarNode::Sequence:
        matched = true;
        break;
    case GrammarNode::Char:
        if (!e->noSkip)
            lexer_.SkipBlanks();
        token = lexer_.ReadPunctuationView();
        // Pascal's member dot is no dot of a range (Lo..Hi).
        if (e->notBefore && lexer_.Next() == e->notBefore)
            token = {};
        terminal = true;
        break;
    case GrammarNode::Keyword:
        token = lexer_.ReadWordView();
        terminal = true;
        break;
    case GrammarNode::Ident:
        token = lexer_.ReadIdentifierView();
        terminal = true;
        break;
    case GrammarNode::Number:
        // owned keeps the normalised literal alive while token views it, up to the add line below.
        token = owned = lexer_.ReadNumberLiteral();
        terminal = true;
        break;
    case GrammarNode::String:
        token = owned = lexer_.ReadStringLiteral();
        terminal = true;
        break;
    case GrammarNode::FrString: {
        // A report expression <T> is a call Get('T'), written whether or not
        // the text is empty.
        token = owned = lexer_.ReadBracketed();
        // All six lines take the position after the bracketed text; they stay even if the match
        // fails, unless an enclosing node= element drops them.
        const QByteArray p = lexer_.PositionText();
        output_.push_back("<dsgn pos=\"" + p + "\">");
        output_.push_back("<node text=\"Get\" pos=\"" + p + "\"/>");
        output_.push_back("<expr pos=\"" + p + "\">");
        output_.push_back("<string text=\"'" + ilEscape(token) + "'\" pos=\"" + p + "\"/>");
        output_.push_back("</expr>");
        output_.push_back("</dsgn>");
        terminal = true;
        break;
    }
    case GrammarNode::Eol:
        matched = lexer_.SkipLineBreak();
        break;
    case GrammarNode::Switch:
    case GrammarNode::OptionalSwitch:
        // Switches and loops handle their own errors and write neither add leaves nor node tags.
        return matchSwitch(e, startPos);
    case GrammarNode::Loop:
    case GrammarNode::OptionalLoop:
        return matchLoop(e, startPos);
    case GrammarNode::Optional:
        // Children match in order, and the first failure rewinds to the element's start but keeps
        // what earlier children wrote; Optional never fails.
        for (const GrammarNode *child : e->children) {
            if (!matchRule(child)) {
                lexer_.MoveTo(startPos);
                break;
            }
        }
        return true;
    case GrammarNode::Reference:
        if (!e->target)
            throw ScriptError(library_.Messages.SInvalidLanguage);
        matched = matchRule(e->target);
        break;
    }

    // Example: text="begin" matches "Begin" and "BEGIN" unless the grammar sets casesensitive="1";
    // an empty text accepts any token.
    if (terminal)
        matched = !token.isEmpty() &&
                  (e->text.isEmpty() || (lexer_.CaseSensitive ? token == e->text : ansiSameText(token, e->text)));
    bool result = true;
    if (!matched) {
        result = false;
        setError(e, startPos);
    } else {
        // Every kind but Rule is closed before its children run, so its tags wrap only the token's
        // or the referenced rule's output. A Rule is closed after its children and drops its
        // output on failure.
        if (e->kind != GrammarNode::Rule)
            closeNode(e, true, startPos, startLine);
        if (!e->add.isEmpty()) {
            // The leaf's pos is the lexer position after the token.
            const QByteArray value = ilEscape(e->addText.isEmpty() ? token : QByteArrayView(e->addText));
            QByteArray line;
            line.reserve(e->add.size() + value.size() + 40);
            line += '<';
            line += e->add;
            line += " text=\"";
            line += value;
            line += "\" pos=\"";
            appendPosition(line, lexer_, lexer_.Position());
            line += "\"/>";
            output_.push_back(std::move(line));
        }
        for (const GrammarNode *child : e->children) {
            if (!matchRule(child)) {
                result = false;
                break;
            }
        }
    }
    // Rewinding keeps the output, except where closeNode drops it.
    if (!result)
        lexer_.MoveTo(startPos);
    if (e->kind == GrammarNode::Rule)
        closeNode(e, result, startPos, startLine);
    return result;
}

// The first child that matches wins, and failing children may still record the first error; an
// optional switch with no match succeeds without one.
bool TfsILParser::matchSwitch(const GrammarNode *e, int startPos)
{
    for (const GrammarNode *child : e->children)
        if (matchRule(child))
            return true;
    if (e->kind == GrammarNode::OptionalSwitch)
        return true;
    setError(e, startPos);
    return false;
}

// Repeats the children in rounds, reading the separator text after each full round, until a child
// fails, the separator is missing or a round reads nothing. Example with separator ",": for "a, b"
// it matches a, reads ",", matches b, misses the next separator and moves back to just after b.
// Two rounds make a success; a single round succeeds only when all its children matched.
bool TfsILParser::matchLoop(const GrammarNode *e, int startPos)
{
    int rounds = 0;
    int roundEnd = startPos;
    bool last = true;
    for (bool stop = false; !stop;) {
        ++rounds;
        const int roundStart = lexer_.Position();
        last = true;
        for (const GrammarNode *child : e->children) {
            if (!matchRule(child)) {
                last = false;
                stop = true;
                break;
            }
        }
        roundEnd = lexer_.Position();
        if (last && !e->text.isEmpty()) {
            lexer_.SkipBlanks();
            if (lexer_.ReadPunctuationView() != e->text) {
                lexer_.MoveTo(roundEnd);
                stop = true;
            }
        }
        // A round that consumed nothing ends the loop, so a loop of optional children cannot spin
        // forever.
        if (lexer_.Position() == roundStart)
            stop = true;
    }
    bool result = last;
    if (rounds > 1) {
        // Only the message is cleared; errorTerm_ and errorPosition_ stay until the next error
        // replaces them.
        if (e->clearsErrors || errorTerm_)
            errorMessage_.clear();
        // The loop ends after the last round's matched part, whose output is kept too.
        lexer_.MoveTo(roundEnd);
        result = true;
    }
    // An optional loop that failed its only round rewinds to its start; errors its children
    // recorded remain.
    if (e->kind == GrammarNode::OptionalLoop && !result) {
        lexer_.MoveTo(startPos);
        result = true;
    }
    return result;
}

// Nothing is recorded for an element without err, or once an error is kept. The position is the
// first non-blank character at the element's start, and the lexer is left there.
void TfsILParser::setError(const GrammarNode *e, int startPos)
{
    if (e->err.isEmpty() || !errorMessage_.isEmpty())
        return;
    lexer_.MoveTo(startPos);
    lexer_.SkipBlanks();
    errorMessage_ = e->errMessage;
    errorPosition_ = lexer_.PositionText();
    errorTerm_ = e->term;
}

void TfsILParser::closeNode(const GrammarNode *e, bool success, int startPos, int &startLine)
{
    if (e->isUses) {
        // The units replace the file leaves, the last first.
        while (startLine < static_cast<int>(output_.size())) {
            const QByteArray &leaf = output_.back();
            QByteArray name;
            if (const qsizetype b = leaf.indexOf("text=\""); b >= 0) {
                const qsizetype from = b + 6;
                qsizetype end = leaf.indexOf("\" ", from);
                if (end < 0)
                    end = leaf.size();
                name = leaf.mid(from, end - from);
                name = name.size() >= 2 ? xmlUnescape(name.mid(1, name.size() - 2)) : QByteArray();
            }
            includeUnit(name, startLine);
            output_.pop_back();
        }
        return;
    }
    if (e->node.isEmpty())
        return;
    if (!success) {
        // Drops all this element wrote, nested tags and leaves included.
        output_.resize(static_cast<size_t>(startLine));
        return;
    }
    // The open tag's pos is the first non-blank character of the match; for an expression, pos1 is
    // where the match ended, e.g. <expr pos="3:5" pos1="3:12">.
    const int noted = lexer_.Position();
    lexer_.MoveTo(startPos);
    lexer_.SkipBlanks();
    // One allocation: a node is written at every match, also where the
    // parser backtracks over it later.
    QByteArray open;
    open.reserve(e->openTag.size() + (e->isExpr ? 48 : 24));
    open += e->openTag;
    appendPosition(open, lexer_, lexer_.Position());
    open += '"';
    lexer_.MoveTo(noted);
    if (e->isExpr) {
        open += " pos1=\"";
        appendPosition(open, lexer_, noted);
        open += '"';
    }
    open += '>';
    output_.insert(output_.begin() + startLine, std::move(open));
    output_.push_back(e->closeTag);
}

// A unit already in UsesList, compared ignoring case, is included only once. Its text comes from
// OnGetUnit or from the file, and its line breaks become CR LF. A nested parser with the same
// library, target, language and depth turns the text into a program, placed without its XML
// declaration between uses tags at startLine. An empty text gives an empty uses element.
void TfsILParser::includeUnit(const QByteArray &name, int &startLine)
{
    for (const QByteArray &used : UsesList)
        if (ansiSameText(used, name))
            return;
    UsesList << name;

    QByteArray text;
    if (script_.OnGetUnit) {
        script_.OnGetUnit(name, text);
    } else {
        FileStream file(platform::fromCp1251(name), FileStream::OpenRead);
        text.resize(file.Size());
        text.resize(file.Read(text.data(), text.size()));
    }
    text = JoinScriptLines(SplitScriptLines(text));

    QByteArray program;
    if (!text.isEmpty()) {
        // The depth carries over, so nesting through units counts toward kMaxDepth.
        TfsILParser unit(library_, script_);
        unit.UnitName = name;
        unit.depth_ = depth_;
        unit.SelectLanguage(language_);
        // The list goes into the nested parser and comes back on success, so a unit named in
        // several units is included once.
        unit.UsesList = UsesList;
        UnitTexts.insert(name, text);
        if (unit.SourceToIL(text)) {
            UsesList = unit.UsesList;
            for (auto it = unit.UnitTexts.cbegin(); it != unit.UnitTexts.cend(); ++it)
                UnitTexts.insert(it.key(), it.value());
            MemoryStream stream;
            unit.il_.SaveToStream(stream);
            program = stream.Bytes();
            // Everything up to and including "?>" is cut, leaving the program element.
            const qsizetype header = program.indexOf("?>");
            program.remove(0, header < 0 ? 0 : header + 2);
        } else if (errorMessage_.isEmpty() && !script_.ErrorMessage.isEmpty()) {
            // The error names the unit it lies in: the innermost one.
            errorMessage_ = script_.ErrorMessage;
            errorPosition_ = script_.ErrorPosition;
            errorTerm_ = false;
            // The innermost failing unit sets ErrorUnit first; outer parsers find it set and keep
            // it.
            if (script_.ErrorUnit.isEmpty())
                script_.ErrorUnit = name;
        }
    }
    output_.insert(output_.begin() + startLine, {"<uses unit=\"" + ilEscape(name) + "\">", program, "</uses>"});
    startLine += 3;
}

// Example: {"a", "b"} gives "a\r\nb\r\n"; an empty list gives an empty text.
QByteArray JoinScriptLines(const QByteArrayList &lines)
{
    QByteArray text;
    for (const QByteArray &line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Example: "a\r\nb\nc" gives a, b and c; "a\r\r\nb" gives a, an empty line and b; "a\r\n" gives
// only a.
QByteArrayList SplitScriptLines(const QByteArray &text)
{
    QByteArrayList lines;
    qsizetype begin = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines << text.mid(begin, i - begin);
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        begin = i + 1;
    }
    if (begin < n)
        lines << text.mid(begin);
    return lines;
}

} // namespace script
