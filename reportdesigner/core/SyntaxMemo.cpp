/*
 * Keeps the text of a code editor as a list of lines, along with a 1-based caret, a selection, a
 * scroll offset, ten bookmarks and an undo stack of whole-text snapshots. It colours the text
 * through a per-character style table that TokenizeMemo rebuilds from all lines after each change.
 * Keys, typed characters and mouse events come in through KeyDown, KeyChar and the mouse methods.
 * These move the caret with MoveCaret and edit either through ReplaceSelection and replaceRange or
 * by changing lines directly, calling retokenize and then placing the caret, which scrolls the
 * window to keep it in view. The caret may stand past a line's text (virtual space), and trailing
 * blanks are dropped when lines are joined or read out.
 */
#include "reportdesigner/core/SyntaxMemo.h"

#include "platform/gdi/Clipboard.h"

#include <QRegularExpression>

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace reportdesigner {

namespace {

// The lists are lower-case and comma-separated; TokenizeMemo lowers A to Z in a word before
// looking it up, so keywords match in any case.
const char *const kPascalKeywords =
    "and,array,begin,case,const,div,do,downto,else,end,except,finally,for,function,if,in,is,mod,nil,not,of,or,"
    "procedure,program,repeat,shl,shr,string,then,to,try,until,uses,var,while,with,xor";
const char *const kCppKeywords =
    "bool,break,case,char,continue,define,default,delete,do,double,else,except,finally,float,for,if,include,int,"
    "is,new,return,string,switch,try,variant,void,while";
const char *const kSqlKeywords =
    "active,after,all,alter,and,any,as,asc,ascending,at,auto,base_name,before,begin,between,by,cache,cast,check,"
    "column,commit,committed,computed,conditional,constraint,containing,count,create,current,cursor,database,"
    "debug,declare,default,delete,desc,descending,distinct,do,domain,drop,else,end,entry_point,escape,exception,"
    "execute,exists,exit,external,extract,filter,for,foreign,from,full,function,generator,grant,group,having,if,"
    "in,inactive,index,inner,insert,into,is,isolation,join,key,left,level,like,merge,names,no,not,null,of,on,"
    "only,or,order,outer,parameter,password,plan,position,primary,privileges,procedure,protected,read,retain,"
    "returns,revoke,right,rollback,schema,select,set,shadow,shared,snapshot,some,suspend,table,then,to,"
    "transaction,trigger,uncommitted,union,unique,update,user,using,view,wait,when,where,while,with,work";

using KeywordSet = std::unordered_set<std::string_view>;

// The entries are views into the static lists, so they stay valid for as long as the program runs.
KeywordSet keywordSet(const char *list)
{
    KeywordSet set;
    std::string_view all(list);
    size_t start = 0;
    // The `<=` lets the last word, which has no comma after it, be taken: for "a,b" the second
    // pass finds no comma, takes "b" up to the end and sets start to 4, past the size of 3.
    while (start <= all.size()) {
        size_t comma = all.find(',', start);
        if (comma == std::string_view::npos)
            comma = all.size();
        set.insert(all.substr(start, comma - start));
        start = comma + 1;
    }
    return set;
}

const KeywordSet &keywords(TSyntaxType type)
{
    // Each set is built once, on the first call, and returned by reference; a kind outside the
    // three gets the empty set, so none of its words is a keyword.
    static const KeywordSet pascal = keywordSet(kPascalKeywords);
    static const KeywordSet cpp = keywordSet(kCppKeywords);
    static const KeywordSet sql = keywordSet(kSqlKeywords);
    static const KeywordSet none;
    switch (type) {
    case stPascal: return pascal;
    case stCpp: return cpp;
    case stSQL: return sql;
    default: return none;
    }
}

// The delimiters of a syntax kind; a null character: the kind has none.
struct Delimiters {
    char lineComment = 0;  // the character written twice
    bool braceComment = false;
    char blockOpen = 0;    // blockOpen + '*' ... '*' + blockClose
    char blockClose = 0;
    char quote = 0;
};

Delimiters delimiters(TSyntaxType type)
{
    switch (type) {
    case stPascal: return {'/', true, '(', ')', '\''};
    case stCpp: return {'/', false, '/', '/', '"'};
    case stSQL: return {'-', false, '/', '/', '"'};
    default: return {};
    }
}

inline bool isLatin(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isIdentChar(char16_t c) { return isLatin(c) || (c >= '0' && c <= '9') || c == '_'; }
// What may start a token; everything else (blanks, digits, operators, other
// brackets, letters beyond Latin) is skipped as plain text.
inline bool startsToken(char16_t c)
{
    return isLatin(c) || c == '_' || c == '"' || c == '\'' || c == '(' || c == '-' || c == '/' || c == '{';
}
// Letters, digits and "_" of any script: what word moves and double clicks take.
inline bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Only spaces are stripped, not tabs; the same string comes back when there is nothing to trim.
QString trimRight(const QString &s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return n == s.size() ? s : s.left(n);
}

QStringList splitText(const QString &text)
{
    // The alternation tries "\r\n" first, so a CRLF pair gives one break, not an empty line; an
    // empty text splits into one empty line, never into an empty list.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// Points are (column, line), ordered by line and then column, and strictly: (5, 2) is before (1,
// 3), and no point is before itself.
bool before(const QPoint &a, const QPoint &b)
{
    return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x());
}

} // namespace

QString MemoKeywords(TSyntaxType type)
{
    switch (type) {
    case stPascal: return QString::fromLatin1(kPascalKeywords);
    case stCpp: return QString::fromLatin1(kCppKeywords);
    case stSQL: return QString::fromLatin1(kSqlKeywords);
    default: return {};
    }
}

// Returns one style byte per character of each line. The only state carried from line to line is
// an unclosed brace or block comment, so lines must be passed in order, starting from the first.
std::vector<QByteArray> TokenizeMemo(const QStringList &lines, TSyntaxType type)
{
    const KeywordSet &words = keywords(type);
    const Delimiters d = delimiters(type);
    std::vector<QByteArray> styles;
    styles.reserve(lines.size());
    // A comment left open at a line's end: 0 none, 1 brace, 2 block.
    int open = 0;
    // Holds a lower-cased copy of an identifier for the set lookup; identifiers of 32 characters
    // or more are never looked up, so they are never keywords.
    char word[32];
    for (const QString &line : lines) {
        const int n = line.size();
        // QString holds UTF-16 units, so a character outside the basic plane is two units here,
        // and both of them stay plain text.
        const char16_t *s = reinterpret_cast<const char16_t *>(line.constData());
        QByteArray style(n, char(msText));
        char *st = style.data();
        int p = 0;
        // Before any token is read, a comment carried over from the line above is coloured up to
        // its closer; if the line ends first, `open` keeps its value for the next line.
        if (open == 1) {
            while (p < n && s[p] != '}')
                st[p++] = msComment;
            if (p < n) {
                st[p++] = msComment;
                open = 0;
            }
        } else if (open == 2) {
            // For Pascal, the line "x *) y" stops at index 2, colours indexes 0 to 3 as comment
            // and closes the block.
            while (p < n && !(s[p] == '*' && p + 1 < n && s[p + 1] == d.blockClose))
                st[p++] = msComment;
            if (p < n) {
                st[p++] = msComment;
                st[p++] = msComment;
                open = 0;
            }
        }
        while (p < n) {
            const char16_t c = s[p];
            // Blanks, control characters and whatever startsToken rejects keep the msText style
            // the line was filled with.
            if (c <= 32 || !startsToken(c)) {
                ++p; // plain text
                continue;
            }
            if (isLatin(c) || c == '_') {
                const int start = p;
                while (p < n && isIdentChar(s[p]))
                    ++p;
                const int len = p - start;
                // With "Abc_1" the lookup word is "abc_1".
                if (len < int(sizeof word)) {
                    for (int i = 0; i < len; ++i) {
                        const char16_t w = s[start + i];
                        // Only A to Z need lowering; isIdentChar admits only ASCII, so narrowing
                        // to char keeps every character unchanged.
                        word[i] = char(w >= 'A' && w <= 'Z' ? w + 32 : w);
                    }
                    if (words.count(std::string_view(word, len)))
                        std::fill(st + start, st + p, char(msKeyword));
                }
                continue;
            }
            // The delimiter must come twice in a row; the rest of the line becomes comment and the
            // scan of this line ends.
            if (d.lineComment && c == d.lineComment && p + 1 < n && s[p + 1] == d.lineComment) {
                std::fill(st + p, st + n, char(msComment));
                p = n;
                continue;
            }
            // Only Pascal takes braces. A brace left unclosed colours the rest of the line and
            // sets `open` to 1, so the following lines are coloured too.
            if (d.braceComment && c == '{') {
                const int start = p;
                while (p < n && s[p] != '}')
                    ++p;
                if (p < n)
                    ++p;
                else
                    open = 1;
                std::fill(st + start, st + p, char(msComment));
                continue;
            }
            if (d.blockOpen && c == d.blockOpen && p + 1 < n && s[p + 1] == '*') {
                // The closing pair is looked for from the opening star on, so
                // "(*)" is a whole comment.
                const int start = p;
                ++p;
                while (p < n && !(s[p] == '*' && p + 1 < n && s[p + 1] == d.blockClose))
                    ++p;
                if (p < n)
                    p += 2;
                else
                    open = 2;
                std::fill(st + start, st + p, char(msComment));
                continue;
            }
            if (d.quote && c == d.quote) {
                // An unclosed string ends with its line.
                const int start = p++;
                while (p < n && s[p] != d.quote)
                    ++p;
                if (p < n)
                    ++p;
                std::fill(st + start, st + p, char(msString));
                continue;
            }
            // A character that may start a token but matches no delimiter of this kind, such as a
            // lone "/", "-" or "(", a brace outside Pascal, or the other kind's quote, stays plain
            // text.
            ++p;
        }
        styles.push_back(std::move(style));
    }
    return styles;
}

// ---------------------------------------------------------------------------

MemoModel::MemoModel()
{
    // -1 marks an unset bookmark. The model starts with one empty line, and no edit below removes
    // a sole line, which the clamping of the caret to 1..LineCount relies on.
    bookmarks_.fill(-1);
    lines_ << QString();
    retokenize();
}

void MemoModel::retokenize()
{
    // Every line is retokenized, because opening or closing a comment on one line can change the
    // styles of every line after it.
    styles_ = TokenizeMemo(lines_, syntax_);
}

// The stored lines themselves lose their trailing spaces before a copy is returned, so blanks
// typed into virtual space do not come out.
QStringList MemoModel::Lines()
{
    for (QString &line : lines_)
        if (!line.isEmpty() && line.back() == u' ')
            line = trimRight(line);
    return lines_;
}

void MemoModel::SetLines(const QStringList &lines)
{
    // Joining and splitting again turns entries that hold their own line breaks into separate
    // lines; an empty list becomes one empty line. Undo history, bookmarks, selection, caret and
    // scroll are all reset.
    lines_ = lines.isEmpty() ? QStringList{QString()} : splitText(lines.join(u'\n'));
    undo_.clear();
    bookmarks_.fill(-1);
    ClearSelection();
    caret_ = anchor_ = QPoint(1, 1);
    offset_ = QPoint(0, 0);
    retokenize();
}

void MemoModel::SetSyntaxType(TSyntaxType type)
{
    syntax_ = type;
    retokenize();
}

// Takes a 1-based column and line; a position past the line's style bytes, or outside the text, is
// msText.
int MemoModel::StyleAt(int column, int line) const
{
    int code = msText;
    if (line >= 1 && line <= static_cast<int>(styles_.size())) {
        const QByteArray &s = styles_[line - 1];
        if (column >= 1 && column <= s.size())
            code = s.at(column - 1);
    }
    if (HasSelection()) {
        const QPoint p(column, line), a = SelectionStart(), b = SelectionEnd();
        // The selection is half-open, and virtual space inside it counts: for a selection from (3,
        // 1) to (2, 2), (9, 1) is selected but (2, 2) is not.
        if (!before(p, a) && before(p, b))
            code |= msSelected;
    }
    return code;
}

int MemoModel::trimmedLength(int line) const
{
    // Gives 0 for a blank line and for a line number outside the text.
    if (line < 1 || line > LineCount())
        return 0;
    const QString &s = lines_[line - 1];
    int n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return n;
}

// ---- Window and caret

void MemoModel::SetWindowSize(int columns, int lines)
{
    // A negative size becomes 0, which stops MoveCaret from scrolling; moving the caret to where
    // it already is scrolls it into the new window.
    window_ = QPoint(std::max(0, columns), std::max(0, lines));
    MoveCaret(caret_.x(), caret_.y());
}

void MemoModel::ScrollTo(int offsetLine)
{
    // An offset equal to LineCount is allowed here; MoveCaret pulls it back to LineCount - 1 the
    // next time it runs with a window.
    offset_.setY(std::clamp(offsetLine, 0, LineCount()));
}

void MemoModel::MoveCaret(int column, int line)
{
    // Each caret move clears a "not found" message from Find.
    message_.clear();
    // The column is bounded by MaxLineLength, not by the length of the line, so the caret can
    // stand in virtual space.
    caret_ = QPoint(std::clamp(column, 1, MaxLineLength), std::clamp(line, 1, LineCount()));
    // Without a window size the offset is left as it is.
    if (window_.x() <= 0 || window_.y() <= 0)
        return;
    if (offset_.y() >= LineCount())
        offset_.setY(LineCount() - 1);
    // Both directions at once: a caret that leaves the window sideways and
    // downwards is shown at once.
    if (caret_.x() > offset_.x() + window_.x())
        offset_.setX(caret_.x() - window_.x());
    else if (caret_.x() <= offset_.x())
        offset_.setX(caret_.x() - 1);
    if (caret_.y() > offset_.y() + window_.y())
        offset_.setY(caret_.y() - window_.y());
    else if (caret_.y() <= offset_.y())
        offset_.setY(caret_.y() - 1);
}

// selStart_ is where the selection began and selEnd_ is where it was extended to, so either may
// come first; these two return them in text order.
QPoint MemoModel::SelectionStart() const
{
    return before(selEnd_, selStart_) ? selEnd_ : selStart_;
}

QPoint MemoModel::SelectionEnd() const
{
    return before(selEnd_, selStart_) ? selStart_ : selEnd_;
}

QPoint MemoModel::clamped(const QPoint &p) const
{
    return QPoint(std::clamp(p.x(), 1, MaxLineLength), std::clamp(p.y(), 1, LineCount()));
}

void MemoModel::SetSelection(const QPoint &from, const QPoint &to)
{
    // An end can be left from before lines went (the anchor of a drag).
    selStart_ = clamped(from);
    selEnd_ = clamped(to);
    // An empty selection is stored as none, so HasSelection stays false for it.
    if (selStart_ == selEnd_)
        ClearSelection();
}

QString MemoModel::SelectedText() const
{
    if (!HasSelection())
        return {};
    QPoint a = SelectionStart(), b = SelectionEnd();
    // A start past its line's text moves to the start of the next line, so the copied text does
    // not begin with that line break.
    if (a.x() - 1 > trimmedLength(a.y()) && a.y() < LineCount())
        a = QPoint(1, a.y() + 1);
    // The end is cut back to its line's text: b at column 9 on a 4-character line gives min(8, 4)
    // + 1 = 5.
    b.setX(std::min(b.x() - 1, trimmedLength(b.y())) + 1);
    // A selection lying wholly in virtual space past one line's text gives nothing.
    if (!before(a, b))
        return {};
    if (a.y() == b.y())
        return lines_[a.y() - 1].mid(a.x() - 1, b.x() - a.x());
    QStringList parts;
    parts << lines_[a.y() - 1].mid(a.x() - 1);
    for (int l = a.y() + 1; l < b.y(); ++l)
        parts << lines_[l - 1];
    parts << lines_[b.y() - 1].left(b.x() - 1);
    // Lines are joined with CRLF.
    return parts.join(QStringLiteral("\r\n"));
}

// ---- Edits

void MemoModel::pushUndo()
{
    // The whole list of lines is stored with the caret; once more than UndoDepth snapshots are
    // held, the oldest is dropped.
    undo_.push_back(Snapshot{caret_, lines_});
    if (static_cast<int>(undo_.size()) > UndoDepth)
        undo_.erase(undo_.begin());
}

void MemoModel::Undo()
{
    // There is no redo, and bookmarks are not part of a snapshot, so they stay where the edits
    // moved them.
    if (ReadOnly || undo_.empty())
        return;
    Snapshot s = std::move(undo_.back());
    undo_.pop_back();
    lines_ = std::move(s.lines);
    ClearSelection();
    retokenize();
    MoveCaret(s.caret.x(), s.caret.y());
}

void MemoModel::shiftBookmarks(int afterLine, int delta)
{
    // afterLine is 0-based: bookmarks below it move.
    for (int &b : bookmarks_)
        if (b > afterLine)
            b += delta;
}

// Cuts the range (ordered, 1-based) and inserts the text; the caret goes to
// the end of what was inserted.
void MemoModel::replaceRange(QPoint from, QPoint to, const QString &text)
{
    // `from` and `to` must be in text order and within the lines; callers pass either the caret
    // twice, or SelectionStart and SelectionEnd.
    QString &first = lines_[from.y() - 1];
    // A start in virtual space: the line is padded to reach it.
    if (first.size() < from.x() - 1)
        first += QString(from.x() - 1 - first.size(), u' ');
    int endIndex = std::min(to.x() - 1, trimmedLength(to.y()));
    if (to.y() == from.y())
        endIndex = std::max(endIndex, from.x() - 1);
    const QString head = first.left(from.x() - 1);
    const QString tail = lines_[to.y() - 1].mid(endIndex);
    QStringList inserted = splitText(text);
    // With one inserted line the caret goes after the head and the text: inserting "xy" at column
    // 4 gives 3 + 2 + 1 = 6. With several lines it goes after the last inserted line's text,
    // before the tail.
    const int newCaretColumn = (inserted.size() == 1 ? head.size() : 0) + inserted.back().size() + 1;
    inserted.front().prepend(head);
    inserted.back().append(tail);
    const int removed = to.y() - from.y() + 1;
    const int delta = static_cast<int>(inserted.size()) - removed;
    lines_.erase(lines_.begin() + (from.y() - 1), lines_.begin() + (to.y()));
    for (int i = 0; i < inserted.size(); ++i)
        lines_.insert(from.y() - 1 + i, inserted[i]);
    // Bookmarks below the replaced lines follow them; those on removed lines
    // go to the first.
    for (int &b : bookmarks_)
        if (b >= from.y() && b <= to.y() - 1)
            b = from.y() - 1;
    shiftBookmarks(to.y() - 1, delta);
    ClearSelection();
    retokenize();
    MoveCaret(newCaretColumn, from.y() + static_cast<int>(inserted.size()) - 1);
}

void MemoModel::ReplaceSelection(const QString &text)
{
    if (ReadOnly)
        return;
    pushUndo();
    // With no selection the range is empty and the text goes in at the caret; a snapshot is taken
    // even when nothing will change.
    QPoint a = caret_, b = caret_;
    if (HasSelection()) {
        a = SelectionStart();
        b = SelectionEnd();
    }
    replaceRange(a, b, text);
}

void MemoModel::deleteSelectionOrNothing()
{
    if (HasSelection())
        ReplaceSelection(QString());
}

void MemoModel::Copy()
{
    if (HasSelection())
        platform::clipboard().setText(SelectedText());
}

void MemoModel::Cut()
{
    if (ReadOnly || !HasSelection())
        return;
    // Copy runs before the delete, and ReplaceSelection takes the undo snapshot.
    Copy();
    ReplaceSelection(QString());
}

void MemoModel::Paste()
{
    if (ReadOnly)
        return;
    const QString text = platform::clipboard().text();
    // An empty clipboard still deletes a selection; with neither text nor selection nothing is
    // done, and no snapshot is taken.
    if (!text.isEmpty() || HasSelection())
        ReplaceSelection(text);
}

void MemoModel::SplitLine()
{
    if (ReadOnly)
        return;
    deleteSelectionOrNothing();
    const int y = caret_.y();
    // `old` is a copy, because the line is overwritten below.
    const QString old = lines_[y - 1];
    // The whole rest of the line moves down, however long it is.
    const QString rest = old.mid(caret_.x() - 1);
    lines_[y - 1] = old.left(caret_.x() - 1);
    lines_.insert(y, rest);
    // A bookmark on the split line stays with its first half; the ones below move down one line.
    shiftBookmarks(y - 1, 1);
    int indent = 0;
    // The new line gets the old line's leading blanks, or the caret's column when the old line was
    // all blanks: splitting "    if x" anywhere gives 4 blanks.
    const int firstNonBlank = static_cast<int>(std::find_if(old.begin(), old.end(), [](QChar c) { return c != u' '; }) -
                                               old.begin());
    if (firstNonBlank < old.size())
        indent = firstNonBlank;
    else
        indent = caret_.x() - 1;
    // No deeper than the caret can go: a line indented past column 1024
    // would otherwise give each new line more blanks than the last.
    indent = std::min(indent, MaxLineLength - 1);
    retokenize();
    MoveCaret(1, y + 1);
    // The snapshot comes with the indentation, after the split.
    ReplaceSelection(QString(indent, u' '));
}

bool MemoModel::startDeletion()
{
    if (ReadOnly)
        return false;
    message_.clear();
    if (HasSelection()) {
        ReplaceSelection(QString());
        return false;
    }
    return true;
}

void MemoModel::SmartBackspace()
{
    if (!startDeletion())
        return;
    const int x = caret_.x(), y = caret_.y();
    // At column 1 the line is appended to the one above after that line's trailing spaces are
    // dropped: "ab  " and "cd" become "abcd", with the caret at column 3.
    if (x == 1) {
        if (y == 1)
            return;
        pushUndo();
        const QString above = trimRight(lines_[y - 2]);
        lines_[y - 2] = above + lines_[y - 1];
        lines_.removeAt(y - 1);
        shiftBookmarks(y - 1, -1);
        retokenize();
        MoveCaret(above.size() + 1, y - 1);
        return;
    }
    const QString &line = lines_[y - 1];
    const int tl = trimmedLength(y);
    int firstNonBlank = 0;
    while (firstNonBlank < line.size() && line.at(firstNonBlank) == u' ')
        ++firstNonBlank;
    // Plain backspace unless the caret stands on the line's first
    // non-blank character or the line is blank: then back to the previous
    // indentation level of the lines above.
    int target = x - 1;
    // With "  if x" above and the caret at column 5 on "    y", the first line with a non-blank
    // character before column 5 starts at column 3, so two blanks go and the line becomes "  y".
    if (tl == 0 || x == firstNonBlank + 1) {
        for (int l = y - 1; l >= 1; --l) {
            const QString &s = lines_[l - 1];
            if (trimmedLength(l) == 0)
                continue;
            int col = 1;
            while (col <= s.size() && s.at(col - 1) == u' ')
                ++col;
            if (col < x) {
                target = col;
                break;
            }
        }
        // No line above qualifies (or the first line): one column back.
    }
    pushUndo();
    QString &s = lines_[y - 1];
    // In virtual space past the line's end nothing is removed; only the caret moves to the target.
    if (target - 1 < s.size())
        s.remove(target - 1, std::min<int>(s.size(), x - 1) - (target - 1));
    retokenize();
    MoveCaret(target, y);
}

void MemoModel::SmartTab()
{
    if (ReadOnly)
        return;
    const int x = caret_.x();
    // Looks upward for the nearest line whose text reaches the caret's column, skips the word
    // under the caret on it and the blanks after it, then pads to the next word: "if  x = 1" above
    // column 1 gives 4 blanks. Without such a line, nothing is inserted.
    for (int l = caret_.y() - 1; l >= 1; --l) {
        if (trimmedLength(l) < x)
            continue;
        const QString &s = lines_[l - 1];
        int i = x - 1;
        // The index is valid, because the text of this line reaches column x.
        if (s.at(i) != u' ') {
            while (i < s.size() && s.at(i) != u' ')
                ++i;
        }
        while (i < s.size() && s.at(i) == u' ')
            ++i;
        const int target = i + 1;
        if (target > x)
            ReplaceSelection(QString(target - x, u' '));
        return;
    }
}

void MemoModel::DeleteChar()
{
    if (!startDeletion())
        return;
    const int x = caret_.x(), y = caret_.y();
    const int tl = trimmedLength(y);
    // Past the text, the next line is pulled up to the caret: with "ab" and the caret at column 5
    // the join is "ab  " followed by the next line with its trailing spaces dropped. The last line
    // has nothing below it to pull up.
    if (x > tl) {
        if (y == LineCount())
            return;
        pushUndo();
        QString joined = trimRight(lines_[y - 1]);
        if (joined.size() < x - 1)
            joined += QString(x - 1 - joined.size(), u' ');
        lines_[y - 1] = joined + trimRight(lines_[y]);
        lines_.removeAt(y);
        shiftBookmarks(y - 1, -1);
    } else {
        pushUndo();
        lines_[y - 1].remove(x - 1, 1);
    }
    retokenize();
    MoveCaret(x, y);
}

void MemoModel::DeleteLine()
{
    if (ReadOnly)
        return;
    pushUndo();
    ClearSelection();
    const int y = caret_.y();
    // The last line is emptied rather than removed, so the text never loses its last line.
    if (y == LineCount()) {
        lines_[y - 1].clear();
        retokenize();
        MoveCaret(1, y);
        return;
    }
    lines_.removeAt(y - 1);
    shiftBookmarks(y - 1, -1);
    retokenize();
    // The caret keeps its column and line number, which now hold the line that followed.
    MoveCaret(caret_.x(), y);
}

void MemoModel::Unindent()
{
    if (ReadOnly || !HasSelection())
        return;
    const QPoint a = SelectionStart(), b = SelectionEnd();
    // A selection that ends at column 1 of a later line leaves that line out.
    const int last = b.x() == 1 && b.y() > a.y() ? b.y() - 1 : b.y();
    // At most two blanks are removed, and no more than the fewest leading blanks of any non-blank
    // line in the range, so every line moves by the same amount: with leads of 4 and 1, one blank
    // goes from each. A line with no leading blank stops the unindent.
    int amount = 2;
    for (int l = a.y(); l <= last; ++l) {
        if (trimmedLength(l) == 0)
            continue;
        const QString &s = lines_[l - 1];
        int lead = 0;
        while (lead < s.size() && s.at(lead) == u' ')
            ++lead;
        amount = std::min(amount, lead);
    }
    if (amount == 0)
        return;
    pushUndo();
    for (int l = a.y(); l <= last; ++l)
        if (trimmedLength(l) > 0)
            lines_[l - 1].remove(0, amount);
    retokenize();
}

void MemoModel::SelectAll()
{
    const int last = LineCount();
    selStart_ = QPoint(1, 1);
    // The caret goes after the last character of the last line, trailing blanks included, and the
    // selection runs from (1, 1) to it.
    MoveCaret(lines_[last - 1].size() + 1, last);
    selEnd_ = caret_;
    if (selStart_ == selEnd_)
        ClearSelection();
}

// ---- Word moves

void MemoModel::WordLeft()
{
    const QString &s = lines_[caret_.y() - 1];
    int x = caret_.x();
    const int tl = trimmedLength(caret_.y());
    if (x > tl + 1)
        x = std::max(1, tl);
    int p = std::min<int>(x - 1, s.size()); // characters before the caret
    // First the non-word characters before the caret are skipped, then the word itself: from
    // column 8 in "foo bar" the caret goes to column 5.
    while (p > 0 && !isWordChar(s.at(p - 1)))
        --p;
    while (p > 0 && isWordChar(s.at(p - 1)))
        --p;
    MoveCaret(p + 1, caret_.y());
}

void MemoModel::WordRight()
{
    const int y = caret_.y();
    // From the end of the text, or past it, the caret goes to the start of the next line if there
    // is one.
    if (caret_.x() > trimmedLength(y)) {
        if (y < LineCount())
            MoveCaret(1, y + 1);
        return;
    }
    const QString &s = lines_[y - 1];
    int p = caret_.x() - 1;
    // The rest of the current word and the gap after it are skipped: from column 1 of "foo  bar"
    // the caret goes to column 6.
    while (p < s.size() && isWordChar(s.at(p)))
        ++p;
    while (p < s.size() && !isWordChar(s.at(p)))
        ++p;
    MoveCaret(p + 1, y);
}

// ---- Bookmarks

void MemoModel::ToggleBookmark(int n)
{
    if (n < 0 || n > 9)
        return;
    const int line = caret_.y() - 1;
    // A line holds at most one bookmark: if it already has bookmark n, that bookmark is cleared;
    // if it has another number, nothing changes.
    for (int i = 0; i < 10; ++i)
        if (bookmarks_[i] == line) {
            if (i == n)
                bookmarks_[n] = -1;
            return;
        }
    // Otherwise bookmark n moves to this line from any line it marked before.
    bookmarks_[n] = line;
}

void MemoModel::GotoBookmark(int n)
{
    if (n >= 0 && n <= 9 && bookmarks_[n] >= 0)
        MoveCaret(1, bookmarks_[n] + 1);
}

// ---- Find

bool MemoModel::Find(const QString &text)
{
    // Matching ignores case, and the caret goes to the start of the match without selecting it.
    if (!text.isEmpty()) {
        if (LineCount() == 1) {
            // One line: after the caret; the occurrence the caret stands on
            // is passed, so that F3 goes on.
            const QString &s = lines_[0];
            int from = caret_.x() - 1;
            // An occurrence that starts at the caret is passed over: with "abab", the text "ab"
            // and the caret at column 1, the search starts at index 1 and finds column 3.
            if (s.mid(from, text.size()).compare(text, Qt::CaseInsensitive) == 0)
                ++from;
            const int at = s.indexOf(text, from, Qt::CaseInsensitive);
            if (at >= 0) {
                ClearSelection();
                MoveCaret(at + 1, 1);
                return true;
            }
        } else {
            // With several lines, only the lines below the caret's line are searched, each from
            // its start; there is no wrap to the top.
            for (int l = caret_.y() + 1; l <= LineCount(); ++l) {
                const int at = lines_[l - 1].indexOf(text, 0, Qt::CaseInsensitive);
                if (at >= 0) {
                    ClearSelection();
                    MoveCaret(at + 1, l);
                    return true;
                }
            }
        }
    }
    // This is reached for an empty text too; the message stays until the next caret move clears
    // it.
    message_ = QStringLiteral("Text \"") + text + QStringLiteral("\" not found.");
    return false;
}

// ---- Keys

bool MemoModel::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // The caret before the move is kept as the fixed end for a Shift selection.
    anchor_ = caret_;
    const QPoint c = caret_;
    bool navigation = true;
    switch (key) {
    case Qt::Key_Left:
        if (ctrl)
            WordLeft();
        else
            MoveCaret(c.x() - 1, c.y());
        break;
    case Qt::Key_Right:
        if (ctrl)
            WordRight();
        else
            MoveCaret(c.x() + 1, c.y());
        break;
    case Qt::Key_Up: MoveCaret(c.x(), c.y() - 1); break;
    case Qt::Key_Down: MoveCaret(c.x(), c.y() + 1); break;
    case Qt::Key_Home:
        if (ctrl)
            MoveCaret(1, 1);
        else
            MoveCaret(1, c.y());
        break;
    case Qt::Key_End:
        if (ctrl)
            MoveCaret(trimmedLength(LineCount()) + 1, LineCount());
        else
            MoveCaret(trimmedLength(c.y()) + 1, c.y());
        break;
    // Scrolling and the caret move by one line less than a page, so one line of the old page stays
    // in view: with a window of 20 and an offset of 50, the offset becomes 31 and the caret moves
    // up 19.
    case Qt::Key_PageUp: {
        const int page = window_.y();
        if (offset_.y() > page) {
            offset_.ry() -= page - 1;
            MoveCaret(c.x(), c.y() - (page - 1));
        } else if (offset_.y() == 0) {
            MoveCaret(c.x(), 1);
        } else {
            const int up = offset_.y();
            offset_.setY(0);
            MoveCaret(c.x(), c.y() - up);
        }
        break;
    }
    case Qt::Key_PageDown: {
        const int page = window_.y();
        if (offset_.y() + page < LineCount()) {
            offset_.ry() += page - 1;
            MoveCaret(c.x(), c.y() + page - 1);
        } else {
            // MoveCaret then pulls the offset back to LineCount - 1, so the last line shows at the
            // top.
            offset_.setY(LineCount());
            MoveCaret(c.x(), LineCount());
        }
        break;
    }
    default: navigation = false; break;
    }
    if (navigation) {
        // Shift keeps the point where the selection began, or takes the pre-move caret when there
        // was no selection, and moves the other end to the caret.
        if (shift) {
            if (!HasSelection())
                selStart_ = anchor_;
            selEnd_ = caret_;
            if (selStart_ == selEnd_)
                ClearSelection();
        } else {
            ClearSelection();
        }
        return true;
    }
    if (ctrl && !alt && key >= Qt::Key_0 && key <= Qt::Key_9) {
        if (shift)
            ToggleBookmark(key - Qt::Key_0);
        else
            GotoBookmark(key - Qt::Key_0);
        return true;
    }
    // Ctrl+Shift+digit arrives as the shifted character on some layouts.
    if (ctrl && shift && !alt) {
        // Index n holds the character that Shift gives on digit n in the US layout, ")" for 0.
        static const char16_t shifted[] = u")!@#$%^&*(";
        for (int n = 0; n < 10; ++n)
            if (key == shifted[n]) {
                ToggleBookmark(n);
                return true;
            }
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter with any other modifier is taken but does nothing.
        if (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier)
            SplitLine();
        return true;
    case Qt::Key_Backspace: SmartBackspace(); return true;
    case Qt::Key_Tab: SmartTab(); return true;
    case Qt::Key_Delete:
        if (shift)
            Cut();
        else
            DeleteChar();
        return true;
    case Qt::Key_Insert:
        if (ctrl) {
            Copy();
            return true;
        }
        if (shift) {
            Paste();
            return true;
        }
        return false;
    case Qt::Key_F3: Find(LastSearch); return true;
    case Qt::Key_A:
        if (ctrl) {
            SelectAll();
            return true;
        }
        return false;
    case Qt::Key_F:
        if (ctrl) {
            // The callback edits the text in place; what was typed is kept in LastSearch even when
            // it returns false, and the search runs only on true.
            if (AskSearchText) {
                QString text = LastSearch;
                const bool ok = AskSearchText(text);
                LastSearch = text;
                if (ok)
                    Find(text);
            }
            return true;
        }
        return false;
    case Qt::Key_Y:
        if (ctrl) {
            DeleteLine();
            return true;
        }
        return false;
    // Keys that are not handled return false, so the caller may handle them.
    default: return false;
    }
}

void MemoModel::KeyChar(int code)
{
    // These are the ASCII control codes of Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z and Ctrl+U.
    switch (code) {
    case 3: Copy(); return;
    case 22: Paste(); return;
    case 24: Cut(); return;
    case 26: Undo(); return;
    case 21: Unindent(); return;
    default: break;
    }
    // Other control codes and DEL are dropped; any other code replaces the selection, or is
    // inserted at the caret.
    if (code >= 32 && code != 127)
        ReplaceSelection(QString(QChar(code)));
}

// ---- Mouse

void MemoModel::MouseDown(int column, int line)
{
    ClearSelection();
    MoveCaret(column, line);
    // The anchor is taken after the clamped move, so a drag selects from where the caret actually
    // landed.
    anchor_ = caret_;
}

void MemoModel::MouseDrag(int column, int line)
{
    MoveCaret(column, line);
    // Dragging back to the press point leaves an empty range, which SetSelection clears.
    SetSelection(anchor_, caret_);
}

void MemoModel::DoubleClick(int column, int line)
{
    MoveCaret(column, line);
    // A click on column 6 of "foo bar" goes back to column 5 and then forward over word characters
    // to column 8, selecting "bar".
    WordLeft();
    const QString &s = lines_[caret_.y() - 1];
    int p = caret_.x() - 1;
    while (p < s.size() && isWordChar(s.at(p)))
        ++p;
    const QPoint start = caret_;
    MoveCaret(p + 1, caret_.y());
    SetSelection(start, caret_);
}

void MemoModel::DropText(int column, int line, const QString &text)
{
    // Any selection is cleared rather than deleted, so the drop only inserts.
    ClearSelection();
    MoveCaret(column, line);
    ReplaceSelection(text);
}

} // namespace reportdesigner
