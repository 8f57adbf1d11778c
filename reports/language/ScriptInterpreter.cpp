/*
 * Compiles scripts made of begin/end blocks, if/then/else, repeat/until, while/do, for/to/do, goto
 * with numbered labels, assignments and expression statements into a flat list of lines, and runs
 * such lists. Compiler joins the source into one working text, reads it word by word, and checks
 * each expression's form by recursive descent while keeping its text. It emits lines whose first
 * character gives their kind, with jump targets patched in once known. A second pass resolves
 * gotos and turns every expression into postfix with Parser::ToPostfix. Interpreter::DoScript then
 * steps through the lines by index, evaluating with parser_ and storing results through SetValue,
 * so PrepareScript's output is what DoScript expects.
 */
#include "reports/language/ScriptInterpreter.h"

#include "platform/TextCodec.h"
#include "reports/language/FunctionSplitter.h"

#include <map>
#include <set>
#include <vector>

namespace reports {

namespace {

// The first character of each compiled line gives its kind. Jump lines carry a two-character
// target line index right after it, and any other first character starts an assignment of the form
// "name expression".
constexpr QChar kCondJump(1);
constexpr QChar kJump(2);
constexpr QChar kExpression(3);
// Targets are two bytes.
constexpr qsizetype kMaxLines = 65535;

// Only ASCII letters count, so a name must begin with A to Z in either case.
bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The dot is a word character, so a dotted name reads as a single word.
bool isWordChar(QChar c)
{
    return isLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString trimmed(QStringView text)
{
    return platform::trimBlank(text).toString();
}

// Keeps only the low 16 bits, low byte first; for example, 300 becomes the characters 44 and 1.
// addLine keeps line indices within this range.
QString target(qsizetype line)
{
    return QString(QChar(static_cast<char16_t>(line & 0xFF))) + QChar(static_cast<char16_t>((line >> 8) & 0xFF));
}

// The line must hold at least three characters; DoScript checks this before calling.
int targetOf(const QString &line)
{
    return (line[1].unicode() & 0xFF) | ((line[2].unicode() & 0xFF) << 8);
}

// A syntax error at a place of the working text.
struct SyntaxError {
    QString message;
    // This is an index into the working text with comments cut out, not into the source; errorLine
    // maps it back.
    qsizetype position;
};

// One compilation: the working text, the words read from it, the lines made.
class Compiler {
public:
    // Tabs become blanks, and every source line is ended by character 13. Because each line then
    // counts as its length plus one, errorLine can recover line and column, and // comments stop
    // there. source_ is held by reference, so the list must outlive the compiler.
    explicit Compiler(const QStringList &source) : source_(source)
    {
        for (const QString &line : source) {
            QString l = line;
            l.replace(u'\t', u' ');
            buf_ += l;
            buf_ += QChar(13);
        }
    }

    // The lines, or an error line.
    bool compile(QStringList &lines, QString &error)
    {
        try {
            // A script of blanks and comments only compiles to nothing.
            if (getWord() != u" ") {
                // Rewinds so that statement reads the same word again.
                cur_ = wordStart_;
                // The whole script is a single statement; a begin block is what lets it hold many.
                statement();
            }
            finish();
            lines = lines_;
            return true;
        } catch (const SyntaxError &e) {
            lines = lines_;
            error = errorLine(e);
            return false;
        } catch (const ParserError &e) {
            lines = lines_;
            error = errorLine({e.message(), wordStart_});
            return false;
        }
    }

private:
    // ----- words

    // The next word: the run of characters above code 32, upper-cased, with
    // the comments inside it cut out of the working text; " " at the end.
    QString getWord()
    {
        // Cutting a comment shifts the text, so the word is scanned again from the same start
        // until no comment is found inside it.
        while (true) {
            qsizetype p = cur_;
            const qsizetype n = buf_.size();
            // Skips blanks, control characters and the character 13 line ends.
            while (p < n && buf_[p].unicode() <= 32)
                ++p;
            wordStart_ = p;
            // Braces and slashes are kept as text only in a word that opens with a quote.
            const bool quoted = p < n && buf_[p] == u'\'';
            qsizetype q = p;
            bool cut = false;
            while (q < n && buf_[q].unicode() > 32) {
                // A { comment runs to the next }, or to the end of the text when unclosed. A //
                // comment runs up to, but not including, the line's character 13.
                if (!quoted && buf_[q] == u'{') {
                    const qsizetype end = buf_.indexOf(u'}', q);
                    cutComment(q, (end < 0 ? n : end + 1) - q);
                    cut = true;
                    break;
                }
                if (!quoted && buf_[q] == u'/' && q + 1 < n && buf_[q + 1] == u'/') {
                    const qsizetype end = buf_.indexOf(QChar(13), q);
                    cutComment(q, (end < 0 ? n : end) - q);
                    cut = true;
                    break;
                }
                ++q;
            }
            if (cut)
                continue; // the word is read again
            cur_ = q;
            // The upper-cased copy is used for keyword tests only; operand text is reread from
            // buf_, which keeps its case.
            return q == p ? QStringLiteral(" ") : buf_.mid(p, q - p).toUpper();
        }
    }

    // Each cut is recorded at its position in the text as it stood at the time, so errorLine can
    // add the lengths back.
    void cutComment(qsizetype at, qsizetype length)
    {
        comments_.push_back({at, length});
        buf_.remove(at, length);
    }

    [[noreturn]] void fail(const char *message, qsizetype at) { throw SyntaxError{QString::fromUtf8(message), at}; }

    // Stores each line's position in buf_ alongside it, for errors raised in finish, and returns
    // the new line's index.
    qsizetype addLine(const QString &line, qsizetype at)
    {
        if (lines_.size() >= kMaxLines)
            fail("Script is too long", at);
        lines_ << line;
        linePositions_.push_back(at);
        return lines_.size() - 1;
    }

    // Replaces only characters 1 and 2 of the line, which hold the target.
    void setTarget(qsizetype line, qsizetype to)
    {
        lines_[line] = lines_[line].left(1) + target(to) + lines_[line].mid(3);
    }

    // The text is taken from buf_ rather than from the words, so its original case and inner
    // blanks survive.
    QString textFrom(qsizetype start) const { return trimmed(QStringView(buf_).mid(start, cur_ - start)); }

    // A letter-started word not directly followed by "(" is a name to assign to. "F(x)" is instead
    // a call statement, but "F (x)" is still a name.
    bool startsName(qsizetype at) const
    {
        if (at >= buf_.size() || !isLetter(buf_[at]))
            return false;
        qsizetype q = at;
        while (q < buf_.size() && isWordChar(buf_[q]))
            ++q;
        return q >= buf_.size() || buf_[q] != u'(';
    }

    // ----- statements

    void statement()
    {
        const QString w = getWord();
        const qsizetype at = wordStart_;
        const NestingGuard nesting(depth_);
        // Statements are separated by ";", which may be glued to the following word, since only
        // that one character is consumed. After "END;" only the three letters are consumed,
        // leaving the ";" for the enclosing block.
        if (w == u"BEGIN") {
            while (true) {
                statement();
                const QString next = getWord();
                if (next.startsWith(u';')) {
                    cur_ = wordStart_ + 1;
                } else if (next == u"END" || next == u"END;") {
                    cur_ = wordStart_ + 3;
                    return;
                } else {
                    fail("Need \";\" or \"end\" here", wordStart_);
                }
            }
        }
        if (w == u"IF")
            return ifStatement();
        if (w == u"REPEAT")
            return repeatStatement();
        if (w == u"WHILE")
            return whileStatement();
        if (w == u"FOR")
            return forStatement();
        if (w == u"GOTO")
            return gotoStatement();
        // A statement that starts with end or until is empty. The word is put back for the
        // enclosing begin or repeat to read, which is how "begin end" and a trailing ";" compile.
        if (w == u"END" || w == u"END;" || w == u"UNTIL") {
            cur_ = at;
            return;
        }
        // A label is digits and a colon. For example, the word "10:X:=1" stores "10:" with the
        // index of the next line to be made, then compiles "X:=1".
        qsizetype digits = 0;
        while (digits < w.size() && isDigit(w[digits]))
            ++digits;
        if (digits > 0 && digits < w.size() && w[digits] == u':') {
            labels_.emplace(trimmed(QStringView(buf_).mid(at, digits + 1)), lines_.size());
            cur_ = at + digits + 1;
            return statement();
        }
        cur_ = at;
        if (startsName(at)) {
            assignment();
            return;
        }
        // Anything else, such as a call, is checked as an expression and kept as an expression
        // line.
        relation();
        addLine(kExpression + textFrom(at), at);
    }

    // Returns the reference's text (for a counted loop).
    QString assignment()
    {
        getWord();
        const qsizetype at = wordStart_;
        qsizetype q = at;
        while (q < buf_.size() && isWordChar(buf_[q]))
            ++q;
        // The name is read from buf_ up to the first non-word character, so "X:=1" gives "X" even
        // though the word runs on.
        const QString name = buf_.mid(at, q - at);
        QString index;
        bool indexed = false;
        cur_ = q;
        if (q < buf_.size() && buf_[q] == u'[') {
            cur_ = q + 1;
            const qsizetype indexStart = cur_;
            relation();
            index = textFrom(indexStart);
            if (!getWord().startsWith(u']'))
                fail("Need \"]\" here", wordStart_);
            cur_ = wordStart_ + 1;
            indexed = true;
        }
        const QString reference = textFrom(at);
        const QString next = getWord();
        // A bare name followed by ";", end or else becomes a call with argument 0; for example,
        // "Exit;" compiles to the expression "Exit(0)".
        if (next == u";" || next == u"END" || next == u"ELSE") {
            cur_ = wordStart_;
            addLine(kExpression + reference + QStringLiteral("(0)"), at);
            return reference;
        }
        if (!next.startsWith(u":="))
            fail("Need \":=\" here", wordStart_);
        cur_ = wordStart_ + 2;
        const qsizetype exprStart = cur_;
        relation();
        const QString expression = textFrom(exprStart);
        // An indexed target compiles to a SETARRAY(name, index, value) call. A plain one becomes
        // "name expression", split at the first blank by finish and DoScript.
        if (indexed)
            addLine(kExpression + QStringLiteral("SETARRAY(") + name + QStringLiteral(", ") + index +
                        QStringLiteral(", ") + expression + u')',
                    at);
        else
            addLine(trimmed(name) + u' ' + expression, at);
        // forStatement builds its condition and step from this text.
        return reference;
    }

    void ifStatement()
    {
        const qsizetype at = cur_;
        relation();
        const qsizetype conditional = addLine(kCondJump + target(0) + textFrom(at), at);
        if (getWord() != u"THEN")
            fail("Need \"then\" here", wordStart_);
        statement();
        if (getWord() == u"ELSE") {
            const qsizetype jump = addLine(kJump + target(0), wordStart_);
            setTarget(conditional, lines_.size());
            statement();
            setTarget(jump, lines_.size());
        } else {
            // Without else, the word read is put back, and a false condition skips straight past
            // the then-branch.
            cur_ = wordStart_;
            setTarget(conditional, lines_.size());
        }
    }

    // The closing conditional jump goes back to the first body line while the condition equals 0,
    // so the body always runs at least once.
    void repeatStatement()
    {
        const qsizetype start = lines_.size();
        while (true) {
            statement();
            const QString next = getWord();
            if (next.startsWith(u';')) {
                cur_ = wordStart_ + 1;
            } else if (next == u"UNTIL") {
                break;
            } else {
                fail("Need \";\" or \"until\" here", wordStart_);
            }
        }
        const qsizetype at = cur_;
        relation();
        addLine(kCondJump + target(start) + textFrom(at), at);
    }

    // The condition is tested first and jumps past the loop when it is 0. The closing jump returns
    // to the test, so the condition is evaluated again on every pass.
    void whileStatement()
    {
        const qsizetype start = lines_.size();
        const qsizetype at = cur_;
        relation();
        const qsizetype conditional = addLine(kCondJump + target(0) + textFrom(at), at);
        if (getWord() != u"DO")
            fail("Need \"do\" here", wordStart_);
        statement();
        addLine(kJump + target(start), at);
        setTarget(conditional, lines_.size());
    }

    // "for I:=1 to N do S" compiles to "I 1", then a conditional "I<=N" jumping past the loop,
    // then S, then "I I+1", then a jump back to the test. N is reevaluated on every pass, and the
    // count only rises by one.
    void forStatement()
    {
        const qsizetype at = cur_;
        const QString name = assignment();
        if (getWord() != u"TO")
            fail("Need \"to\" here", wordStart_);
        const qsizetype limitStart = cur_;
        relation();
        const qsizetype conditional =
            addLine(kCondJump + target(0) + name + QStringLiteral("<=") + textFrom(limitStart), at);
        if (getWord() != u"DO")
            fail("Need \"do\" here", wordStart_);
        statement();
        addLine(name + u' ' + name + QStringLiteral("+1"), at);
        addLine(kJump + target(conditional), at);
        setTarget(conditional, lines_.size());
    }

    // Only digits are taken as the label. Until finish runs, the jump line holds those digits
    // where the target goes, and gotos_ keeps where they were written so an error can point at
    // them.
    void gotoStatement()
    {
        getWord();
        const qsizetype at = wordStart_;
        qsizetype q = at;
        while (q < buf_.size() && isDigit(buf_[q]))
            ++q;
        if (q == at)
            fail("\"goto\" label must be a number", at);
        cur_ = q;
        gotos_.emplace(addLine(kJump + buf_.mid(at, q - at), at), at);
    }

    // ----- expressions: the form is checked, the text kept

    void relation()
    {
        simpleExpression();
        const QString w = getWord();
        // Two-character operators are tested first, so ">=" is not read as ">". Since cur_ moves
        // only past the operator, operands need no blanks around it.
        if (w.startsWith(u">=") || w.startsWith(u"<=") || w.startsWith(u"<>"))
            cur_ = wordStart_ + 2;
        else if (w.startsWith(u'<') || w.startsWith(u'=') || w.startsWith(u'>'))
            cur_ = wordStart_ + 1;
        else {
            cur_ = wordStart_;
            return;
        }
        simpleExpression();
    }

    void simpleExpression()
    {
        while (true) {
            term();
            const QString w = getWord();
            if (w.startsWith(u'+') || w.startsWith(u'-'))
                cur_ = wordStart_ + 1;
            else if (w.startsWith(u"OR"))
                cur_ = wordStart_ + 2;
            else {
                cur_ = wordStart_;
                return;
            }
        }
    }

    void term()
    {
        while (true) {
            factor();
            const QString w = getWord();
            if (w.startsWith(u'*') || w.startsWith(u'/'))
                cur_ = wordStart_ + 1;
            else if (w.startsWith(u"AND") || w.startsWith(u"MOD"))
                cur_ = wordStart_ + 3;
            else {
                cur_ = wordStart_;
                return;
            }
        }
    }

    // The case is chosen by the character of buf_ at the word's start, not by the whole word.
    void factor()
    {
        const QString w = getWord();
        const qsizetype at = wordStart_;
        const NestingGuard nesting(depth_);
        const qsizetype n = buf_.size();
        // " " means the text ended where an operand was needed.
        if (w == u" ")
            fail("Need an operand here", at);
        const QChar c = buf_[at];
        if (c == u'(') {
            cur_ = at + 1;
            relation();
            if (!getWord().startsWith(u')'))
                fail("Need \")\" here", wordStart_);
            cur_ = wordStart_ + 1;
            return;
        }
        // A bracketed operand is skipped up to its matching "]" outside quotes, without checking
        // what lies inside.
        if (c == u'[') {
            // Taken whole: nested brackets, quoted runs.
            int depth = 0;
            QChar quote;
            for (qsizetype q = at; q < n; ++q) {
                const QChar d = buf_[q];
                if (!quote.isNull()) {
                    if (d == quote)
                        quote = QChar();
                } else if (d == u'\'' || d == u'"') {
                    quote = d;
                } else if (d == u'[') {
                    ++depth;
                } else if (d == u']' && --depth == 0) {
                    cur_ = q + 1;
                    return;
                }
            }
            fail("Need \"]\" here", at);
        }
        // A sign takes a whole relation after it; only the form is checked here.
        if (c == u'+' || c == u'-') {
            cur_ = at + 1;
            relation();
            return;
        }
        // NOT counts only as a word of its own, so "NOTE" is read as a name.
        if (w.startsWith(u"NOT") && (at + 3 >= n || !isWordChar(buf_[at + 3]))) {
            cur_ = at + 3;
            relation();
            return;
        }
        if (isLetter(c)) {
            qsizetype q = at;
            while (q < n && isWordChar(buf_[q]))
                ++q;
            // Call arguments are relations separated by commas. At least one is needed, so "F()"
            // fails for want of an operand.
            if (q < n && buf_[q] == u'(') {
                cur_ = q + 1;
                while (true) {
                    relation();
                    const QString next = getWord();
                    if (next.startsWith(u',')) {
                        cur_ = wordStart_ + 1;
                    } else if (next.startsWith(u')')) {
                        cur_ = wordStart_ + 1;
                        return;
                    } else {
                        fail("Need \",\" or \")\" here", wordStart_);
                    }
                }
            }
            if (q < n && buf_[q] == u'[') {
                cur_ = q + 1;
                relation();
                if (!getWord().startsWith(u']'))
                    fail("Need \"]\" here", wordStart_);
                cur_ = wordStart_ + 1;
                return;
            }
            cur_ = q;
            return;
        }
        // An optional fraction is allowed, so "1." is accepted.
        if (isDigit(c)) {
            qsizetype q = at;
            while (q < n && isDigit(buf_[q]))
                ++q;
            if (q < n && buf_[q] == u'.') {
                ++q;
                while (q < n && isDigit(buf_[q]))
                    ++q;
            }
            cur_ = q;
            return;
        }
        // A doubled quote stands for a quote inside the string. An unclosed string falls through
        // to the error below.
        if (c == u'\'') {
            for (qsizetype q = at + 1; q < n; ++q) {
                if (buf_[q] != u'\'')
                    continue;
                if (q + 1 < n && buf_[q + 1] == u'\'') {
                    ++q;
                    continue;
                }
                cur_ = q + 1;
                return;
            }
        }
        fail("Need an operand here", at);
    }

    // ----- the second pass

    void finish()
    {
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            QString &line = lines_[i];
            const qsizetype at = linePositions_[static_cast<std::size_t>(i)];
            if (const auto g = gotos_.find(i); g != gotos_.end()) {
                const QString label = line.mid(1);
                const auto found = labels_.find(label + u':');
                if (found == labels_.end()) {
                    // A jump with the label's digits for a target would lead
                    // anywhere: nothing of the script runs.
                    lines_.clear();
                    throw SyntaxError{QStringLiteral("Label \"%1\" is not defined").arg(label), g->second};
                }
                line = kJump + target(found->second) + line.mid(3);
                continue;
            }
            wordStart_ = at;
            const QChar code = line[0];
            // A conditional jump keeps its code and target, and an expression line keeps its code.
            // An assignment keeps its name and blank, so "X A+1" becomes "X " followed by the
            // postfix of "A+1".
            if (code == kCondJump)
                line = line.left(3) + Parser::ToPostfix(line.mid(3));
            else if (code == kExpression)
                line = kExpression + Parser::ToPostfix(line.mid(1));
            else if (code != kJump) {
                const qsizetype blank = line.indexOf(u' ');
                line = line.left(blank + 1) + Parser::ToPostfix(line.mid(blank + 1));
            }
        }
    }

    // "Line <line>/<column>: <message>" in the source's terms.
    QString errorLine(const SyntaxError &e) const
    {
        qsizetype pos = e.position;
        qsizetype added = 0;
        for (const auto &[start, length] : comments_)
            if (start <= pos)
                added += length;
        pos += added + 1;
        qsizetype line = 1;
        for (const QString &l : source_) {
            if (pos <= l.size() + 1)
                break;
            pos -= l.size() + 1;
            ++line;
        }
        // An error at the end of the text: after the last character.
        if (line > source_.size() && !source_.isEmpty()) {
            line = source_.size();
            pos = source_.back().size() + 1;
        }
        return QStringLiteral("Line %1/%2: %3").arg(line).arg(pos).arg(e.message);
    }

    const QStringList &source_;
    QString buf_;
    qsizetype cur_ = 0;
    qsizetype wordStart_ = 0;
    int depth_ = 0;
    // The start and length of each cut comment, in cut order.
    std::vector<std::pair<qsizetype, qsizetype>> comments_;
    QStringList lines_;
    // Runs parallel to lines_: the buf_ position each line came from.
    std::vector<qsizetype> linePositions_;
    // Label text ("10:") and the line that follows it; the first one counts.
    std::map<QString, qsizetype> labels_;
    // Jump lines to labels, with where their label was written.
    std::map<qsizetype, qsizetype> gotos_;
};

} // namespace

// Routes the parser's value and function callbacks to this object's GetValue and DoFunction, which
// leave the value untouched here.
Interpreter::Interpreter()
{
    parser_.OnGetValue = [this](const QString &name, Variant &value) { GetValue(name, value); };
    parser_.OnFunction = [this](const QString &name, const QString &p1, const QString &p2, const QString &p3,
                                Variant &value) { DoFunction(name, p1, p2, p3, value); };
}

Interpreter::~Interpreter() = default;

void Interpreter::GetValue(const QString &, Variant &) {}
void Interpreter::SetValue(const QString &, const Variant &) {}
void Interpreter::DoFunction(const QString &, const QString &, const QString &, const QString &, Variant &) {}

void Interpreter::PrepareScript(const QStringList &source, QStringList &compiled, QStringList &errors)
{
    // Without the copy, clearing compiled could also empty the list that Compiler reads by
    // reference.
    const QStringList copy = source; // the compiled list may be the source list
    compiled.clear();
    errors.clear();
    Compiler compiler(copy);
    QString error;
    // At most one error is reported: the first one met.
    if (!compiler.compile(compiled, error))
        errors << error;
}

// i is the index of the line to run next. A jump target at or past the end stops the run.
void Interpreter::DoScript(const QStringList &compiled)
{
    const qsizetype n = compiled.size();
    qsizetype i = 0;
    while (i < n) {
        const QString &line = compiled[i];
        if (line.isEmpty()) {
            ++i;
            continue;
        }
        const QChar code = line[0];
        if (code == kCondJump || code == kJump) {
            if (line.size() < 3)
                return; // not a line this compiler makes
            if (code == kJump) {
                i = targetOf(line);
                continue;
            }
            const Variant value = parser_.CalcPostfix(line.mid(3));
            // A conditional jump is taken when the value compares equal to 0; otherwise the run
            // falls through to the next line.
            i = platform::varCompare(value, Variant(0)) == platform::VarRelation::Equal ? targetOf(line) : i + 1;
            continue;
        }
        if (code == kExpression) {
            const QString expression = line.mid(1);
            // An expression line whose text is EXIT(0), in any case, ends the run instead of being
            // evaluated.
            if (expression.compare(u"EXIT(0)", Qt::CaseInsensitive) == 0)
                return;
            parser_.CalcPostfix(expression);
            ++i;
            continue;
        }
        // The name runs up to the first blank. A line with no blank is all name, and its value is
        // computed from an empty expression.
        const qsizetype blank = line.indexOf(u' ');
        const QString name = blank < 0 ? line : line.left(blank);
        SetValue(name, parser_.CalcPostfix(blank < 0 ? QString() : line.mid(blank + 1)));
        ++i;
    }
}

// Feeds each compiled line, as compiledExpression gives it, to one FunctionSplitter that writes
// into result.
void Interpreter::SplitExpressions(const QStringList &compiled, const QStringList &matches, const Variables &variables,
                                   QStringList &result)
{
    FunctionSplitter splitter(matches, variables, result);
    for (const QString &line : compiled)
        splitter.Split(compiledExpression(line));
}

} // namespace reports
