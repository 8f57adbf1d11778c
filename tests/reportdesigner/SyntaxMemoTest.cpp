// The syntax-highlighting memo without its window: the tokenizer of the four
// syntax kinds, virtual space, the smart keys, bookmarks, the snapshot undo,
// find and the read-only memo.

#include "reportdesigner/core/SyntaxMemo.h"

#include "platform/Service.h"
#include "platform/gdi/Clipboard.h"

#include <gtest/gtest.h>

namespace {

using namespace reportdesigner;

// The style lines as letters: t text, c comment, k keyword, s string; lines
// joined by "|".
QString styleLetters(const std::vector<QByteArray> &styles)
{
    QStringList out;
    for (const QByteArray &line : styles) {
        // Each byte is one character's style. Only bytes equal to msComment, msKeyword or msString
        // get their own letter, so every other value prints as 't', including a style carrying
        // extra bits.
        QString letters;
        for (char c : line)
            letters += c == msComment ? u'c' : c == msKeyword ? u'k' : c == msString ? u's' : u't';
        out << letters;
    }
    return out.join(u'|');
}

// One row of the tokenizer table: the text is split on '|' into memo lines, and the styles give
// the expected letters in the form styleLetters prints.
struct TokenCase {
    const char *what;
    TSyntaxType type;
    const char16_t *text; // lines joined by "|"
    // One letter per character, with lines joined by '|' as in text; a line of the wrong length
    // fails the comparison just as a wrong letter does.
    const char *styles;
};

TEST(MemoTokenizer, StylesOfTheFourSyntaxKinds)
{
    const TokenCase cases[] = {
        {"(*) is a whole comment", stPascal, u"(*) x", "ccctt"},
        {"an unclosed brace colours the rest of the text", stPascal, u"a { b|c d", "ttccc|ccc"},
        {"a block comment over two lines", stCpp, u"/* a|b */ int", "cccc|cccctkkk"},
        {"IF is a keyword under C too", stCpp, u"IF x", "kktt"},
        {"keywords in any letter case", stPascal, u"Begin END", "kkkkktkkk"},
        {"an unclosed string ends with its line", stPascal, u"'abc|x", "ssss|t"},
        {"a closed string", stPascal, u"a'b'c", "tssst"},
        {"double quotes are C's strings", stCpp, u"\"a\" 'b'", "ssstttt"},
        {"double quotes are plain in Pascal", stPascal, u"\"a\"", "ttt"},
        {"-- starts a comment under SQL", stSQL, u"a - b -- c", "ttttttcccc"},
        {"-- is plain under Pascal", stPascal, u"--x", "ttt"},
        {"// is a comment under Pascal", stPascal, u"x // if", "ttccccc"},
        {"Cyrillic is plain and ends an identifier", stPascal, u"ifЖend Ключ", "kktkkkttttt"},
        {"digits are plain, also inside a name", stPascal, u"do1 2", "ttttt"},
        {"plain text knows no comment nor keyword", stText, u"begin {x} // 'y'", "tttttttttttttttt"},
        {"SQL keywords", stSQL, u"select x from t", "kkkkkktttkkkktt"},
    };
    for (const TokenCase &c : cases) {
        // Splitting on '|' means a case can never hold a literal '|'; each piece becomes one memo
        // line.
        const QStringList lines = QString::fromUtf16(c.text).split(u'|');
        // TokenizeMemo yields one byte array per line, so the joined letters line up with the '|'
        // layout of the expected styles.
        EXPECT_EQ(styleLetters(TokenizeMemo(lines, c.type)), QString::fromLatin1(c.styles)) << c.what;
    }
}

TEST(MemoTokenizer, KeywordListsHaveTheirSizes)
{
    // The lists are comma-separated, so the number of pieces is the number of keywords.
    EXPECT_EQ(MemoKeywords(stPascal).split(u',').size(), 37);
    EXPECT_EQ(MemoKeywords(stCpp).split(u',').size(), 27);
    EXPECT_EQ(MemoKeywords(stSQL).split(u',').size(), 126);
    // For plain text the list is an empty string; splitting it would give one empty piece rather
    // than none, so emptiness is checked instead of a size.
    EXPECT_TRUE(MemoKeywords(stText).isEmpty());
}

// A memo over a window of 80 x 20 characters with a clipboard of its own.
class Memo : public ::testing::Test {
protected:
    // Every test starts from a window of 80 columns by 20 rows, set before any text is loaded.
    Memo() { memo.SetWindowSize(80, 20); }
    // Feeds the text one UTF-16 unit at a time through KeyChar, the path typed characters take.
    // Control codes such as 26, paired with Ctrl+Z below, are sent to KeyChar directly.
    void type(const QString &text)
    {
        for (QChar c : text)
            memo.KeyChar(c.unicode());
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { memo.KeyDown(k, m); }

    // Members are built in declaration order, so the memory clipboard exists before it is
    // registered as the text-clipboard service, and the memo is destroyed before that registration
    // ends. Copy, cut and paste in these tests go to this clipboard.
    platform::MemoryClipboard clipboard;
    platform::ScopedService<platform::TextClipboard> useClipboard{clipboard};
    MemoModel memo;
};

TEST_F(Memo, TypingBeyondTheLineEndPadsAndReadingTrims)
{
    memo.SetLines({QStringLiteral("0123456789")});
    // Column 40 is 30 columns past the line's end; the caret may stand in virtual space.
    memo.MoveCaret(40, 1);
    EXPECT_EQ(memo.RawLines()[0].size(), 10) << "moving alone pads nothing";
    type(QStringLiteral("x"));
    // Typing fills columns 11 to 39 with 29 blanks, puts x at column 40 and leaves the caret at
    // 41.
    EXPECT_EQ(memo.RawLines()[0], QStringLiteral("0123456789") + QString(29, u' ') + u'x');
    EXPECT_EQ(memo.Caret(), QPoint(41, 1));
    type(QStringLiteral("  "));
    // RawLines still hold the two blanks just typed, while Lines returns each line with its
    // trailing blanks trimmed.
    EXPECT_EQ(memo.Lines(), QStringList{QStringLiteral("0123456789") + QString(29, u' ') + u'x'});
    memo.MoveCaret(2000, 1);
    // A column past the limit is clamped rather than refused.
    EXPECT_EQ(memo.Caret(), QPoint(1024, 1)) << "virtual space ends at column 1024";
}

TEST_F(Memo, SplitLineIndentsAndMovesTheWholeRest)
{
    // column is where the caret stands before Enter; lines and caret are the expected text and
    // caret afterwards.
    struct Case {
        const char *what;
        QString line;
        int column;
        QStringList lines;
        QPoint caret;
    } cases[] = {
        {"indented line", QStringLiteral("  abc def"), 7, {QStringLiteral("  abc"), QStringLiteral("  def")}, {3, 2}},
        {"blank line: to the caret column", QString(), 5, {QString(), QString()}, {5, 2}},
        {"caret in the indentation", QStringLiteral("    x"), 3, {QString(), QStringLiteral("      x")}, {5, 2}},
        {"a rest longer than 1024 characters", u'a' + QString(2000, u'b'), 2,
         {QStringLiteral("a"), QString(2000, u'b')}, {1, 2}},
        {"indented past column 1024: no deeper than the caret goes", QString(1500, u' ') + u'x', 1024,
         {QString(), QString(1023 + 477, u' ') + u'x'}, {1024, 2}},
    };
    // In "    x" with the caret at column 3, the blanks before the caret trim to an empty first
    // line. The rest "  x" is indented by the line's own four blanks, giving six, and the caret
    // lands at column 5. In the last row the added indentation stops at 1023 blanks, and the
    // rest's own 477 blanks follow.
    for (const Case &c : cases) {
        memo.SetLines({c.line});
        memo.MoveCaret(c.column, 1);
        key(Qt::Key_Return);
        EXPECT_EQ(memo.Lines(), c.lines) << c.what;
        EXPECT_EQ(memo.Caret(), c.caret) << c.what;
    }
    // Enter with a modifier does nothing; bookmarks below move down.
    memo.SetLines({QStringLiteral("a"), QStringLiteral("b")});
    memo.MoveCaret(1, 2);
    key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    memo.MoveCaret(2, 1);
    // Enter with Shift held leaves the text at two lines.
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(memo.LineCount(), 2);
    // Plain Enter after "a" inserts an empty line above "b", so bookmark 3 follows "b" to index 2;
    // Bookmark returns a zero-based line index.
    key(Qt::Key_Return);
    EXPECT_EQ(memo.Bookmark(3), 2);
}

TEST_F(Memo, BackspaceJoinsUnindentsOrDeletesOneCharacter)
{
    // Column 1: joined to the trimmed line above; bookmarks below move up.
    memo.SetLines({QStringLiteral("ab  "), QStringLiteral("cd"), QStringLiteral("ef")});
    memo.MoveCaret(1, 3);
    key(Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier);
    memo.MoveCaret(1, 2);
    // "ab" plus "cd" gives "abcd" with the caret at the join, column 3. Bookmark 5, set on the
    // third line just before, moves from index 2 to 1.
    key(Qt::Key_Backspace);
    EXPECT_EQ(memo.Lines(), (QStringList{QStringLiteral("abcd"), QStringLiteral("ef")}));
    EXPECT_EQ(memo.Caret(), QPoint(3, 1));
    EXPECT_EQ(memo.Bookmark(5), 1);
    memo.MoveCaret(1, 1);
    key(Qt::Key_Backspace);
    EXPECT_EQ(memo.Lines()[0], QStringLiteral("abcd")) << "nothing before the first line";

    // caret is where Backspace is pressed; result is the caret's line afterwards and after is the
    // caret afterwards.
    struct Case {
        const char *what;
        QStringList lines;
        QPoint caret;
        QString result;
        QPoint after;
    } cases[] = {
        {"on the first non-blank: to the previous level",
         {QStringLiteral("begin"), QStringLiteral("  if x then"), QStringLiteral("    y;")}, {5, 3},
         QStringLiteral("  y;"), {3, 3}},
        {"blank line: to the previous level", {QStringLiteral("  a"), QString(6, u' ')}, {7, 2}, QString(), {3, 2}},
        {"no line above qualifies: one character", {QStringLiteral("    a"), QStringLiteral("  b")}, {3, 2},
         QStringLiteral(" b"), {2, 2}},
        {"first line: one character", {QStringLiteral("  a")}, {3, 1}, QStringLiteral(" a"), {2, 1}},
        {"inside a word: one character", {QStringLiteral("  abc")}, {5, 1}, QStringLiteral("  ac"), {4, 1}},
        {"virtual space: the caret moves", {QStringLiteral("ab")}, {6, 1}, QStringLiteral("ab"), {5, 1}},
    };
    // In the first row the caret is on the first non-blank of "    y;" and goes back to the
    // indentation of "  if x then", column 3, removing two blanks. In the third row the line above
    // is indented deeper than the caret, so only one blank goes.
    for (const Case &c : cases) {
        memo.SetLines(c.lines);
        memo.MoveCaret(c.caret.x(), c.caret.y());
        key(Qt::Key_Backspace);
        // Only the caret's line is checked; after.y() is one-based, hence the minus one.
        EXPECT_EQ(memo.Lines()[c.after.y() - 1], c.result) << c.what;
        EXPECT_EQ(memo.Caret(), c.after) << c.what;
    }
}

TEST_F(Memo, SmartTabAlignsToTheWordsAbove)
{
    // In the line above, words start at columns 1, 4, 6 and 12. Tab moves the caret to the next
    // such column, and the line below gains blanks to reach it.
    memo.SetLines({QStringLiteral("if a then  b"), QString()});
    memo.MoveCaret(1, 2);
    key(Qt::Key_Tab);
    EXPECT_EQ(memo.Caret(), QPoint(4, 2)) << "past the word and its blanks";
    key(Qt::Key_Tab);
    EXPECT_EQ(memo.Caret(), QPoint(6, 2));
    // Column 11 is the second blank after "then", so the next non-blank above is b at column 12.
    memo.MoveCaret(11, 2);
    key(Qt::Key_Tab);
    EXPECT_EQ(memo.Caret(), QPoint(12, 2)) << "on a blank: the next non-blank column";
    EXPECT_EQ(memo.RawLines()[1], QString(11, u' '));
    // The line above has 12 characters, so from column 13 there is nothing to align to and the
    // caret stays.
    memo.MoveCaret(13, 2);
    key(Qt::Key_Tab);
    EXPECT_EQ(memo.Caret(), QPoint(13, 2)) << "no line above reaches the column";
}

TEST_F(Memo, DeleteJoinsTheLineBelowAtTheCaret)
{
    memo.SetLines({QStringLiteral("ab"), QStringLiteral("cd  "), QStringLiteral("ef")});
    // Column 5 is two columns past "ab". The line is padded to the caret, and "cd  " joins with
    // its trailing blanks dropped, giving "ab  cd".
    memo.MoveCaret(5, 1);
    key(Qt::Key_Delete);
    EXPECT_EQ(memo.RawLines()[0], QStringLiteral("ab  cd"));
    memo.MoveCaret(1, 1);
    // Inside the text, Delete removes the character under the caret, here the 'a'.
    key(Qt::Key_Delete);
    EXPECT_EQ(memo.RawLines()[0], QStringLiteral("b  cd"));
    memo.MoveCaret(3, 2);
    key(Qt::Key_Delete);
    EXPECT_EQ(memo.LineCount(), 2) << "nothing below the last line";
}

TEST_F(Memo, BookmarksToggleAndGo)
{
    memo.SetLines({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    memo.MoveCaret(1, 2);
    // Ctrl+Shift+digit toggles that bookmark on the caret's line; Bookmark gives its zero-based
    // line, or -1 when it is unset.
    key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo.Bookmark(3), 1);
    key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo.Bookmark(3), -1) << "twice on one line clears it";
    key(Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo.Bookmark(3), -1) << "a line holding bookmark 2 takes no other";
    EXPECT_EQ(memo.Bookmark(2), 1);
    memo.MoveCaret(1, 3);
    key(Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo.Bookmark(2), 2) << "set elsewhere, a bookmark moves";
    memo.MoveCaret(1, 1);
    // Ctrl+digit jumps to the line holding that bookmark, here the third.
    key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(memo.Caret(), QPoint(1, 3));
    key(Qt::Key_7, Qt::ControlModifier);
    EXPECT_EQ(memo.Caret(), QPoint(1, 3)) << "an unset bookmark goes nowhere";
    // Ctrl+Y removes the line; bookmarks after it move up.
    memo.MoveCaret(1, 1);
    // Ctrl+Y deletes the caret's whole line, so bookmark 2 moves from index 2 to 1.
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(memo.Lines(), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(memo.Bookmark(2), 1);
}

TEST_F(Memo, UndoKeepsThirtyTwoSnapshotsWithTheCaret)
{
    memo.SetLines({QString()});
    // Undo is tried both as the Ctrl+Z key and as character 26; with no snapshot yet, neither
    // changes the text.
    key(Qt::Key_Z, Qt::ControlModifier);
    memo.KeyChar(26);
    EXPECT_EQ(memo.Lines(), QStringList{QString()}) << "an empty stack does nothing";
    // Each typed character pushes a snapshot taken before it, so 33 characters make 33 snapshots,
    // the first being the empty line. The stack keeps 32 and drops that first one.
    type(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456")); // 33 characters
    EXPECT_EQ(memo.UndoCount(), 32) << "the 33rd snapshot drops the oldest";
    // One undo restores the text before '6' together with the caret that stood there, column 33.
    memo.KeyChar(26);
    EXPECT_EQ(memo.Lines()[0], QStringLiteral("abcdefghijklmnopqrstuvwxyz012345"));
    EXPECT_EQ(memo.Caret(), QPoint(33, 1)) << "the caret goes where it stood";
    // Only 31 snapshots remain, so most of these 40 undos do nothing. The oldest snapshot kept is
    // "a" with the caret after it.
    for (int i = 0; i < 40; ++i)
        memo.KeyChar(26);
    EXPECT_EQ(memo.Lines()[0], QStringLiteral("a")) << "the state before the first character is gone";
    EXPECT_EQ(memo.Caret(), QPoint(2, 1));
}

TEST_F(Memo, FindSearchesBelowTheCaretAndSaysWhatItMissed)
{
    memo.SetLines({QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma ALPHA")});
    EXPECT_TRUE(memo.Find(QStringLiteral("alpha")));
    EXPECT_EQ(memo.Caret(), QPoint(7, 3)) << "case-insensitive, from the line below";
    EXPECT_FALSE(memo.Find(QStringLiteral("beta")));
    EXPECT_EQ(memo.Message(), QStringLiteral("Text \"beta\" not found."));
    key(Qt::Key_Left);
    EXPECT_TRUE(memo.Message().isEmpty()) << "the next caret move clears the message";
    memo.MoveCaret(1, 2);
    EXPECT_FALSE(memo.Find(QStringLiteral("beta"))) << "the caret's own line is not searched";
    // F3 repeats the last search.
    memo.LastSearch = QStringLiteral("GAMMA");
    memo.MoveCaret(1, 1);
    key(Qt::Key_F3);
    EXPECT_EQ(memo.Caret(), QPoint(1, 3));
    // Ctrl+F: the dialog's text is remembered also when it is cancelled.
    memo.AskSearchText = [](QString &text) {
        text = QStringLiteral("zeta");
        return false;
    };
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(memo.LastSearch, QStringLiteral("zeta"));
    EXPECT_TRUE(memo.Message().isEmpty());

    // A text of one line is searched after the caret.
    memo.SetLines({QStringLiteral("one two one")});
    // With only one line there is no line below, so the search runs on from the caret: "two" at
    // column 5, then the second "one" at column 9.
    EXPECT_TRUE(memo.Find(QStringLiteral("two")));
    EXPECT_EQ(memo.Caret(), QPoint(5, 1));
    EXPECT_TRUE(memo.Find(QStringLiteral("one")));
    EXPECT_EQ(memo.Caret(), QPoint(9, 1));
    EXPECT_FALSE(memo.Find(QStringLiteral("one"))) << "the occurrence at the caret is passed";
}

TEST_F(Memo, ReadOnlyKeysChangeNothing)
{
    const QStringList text{QStringLiteral("begin"), QStringLiteral("  x := 1;"), QStringLiteral("end")};
    clipboard.setText(QStringLiteral("pasted"));
    // Each entry is one way of editing: typing, the smart keys, paste, cut, line deletion,
    // unindent and a drop.
    const std::pair<const char *, std::function<void()>> actions[] = {
        {"typing", [&] { type(QStringLiteral("z")); }},
        {"Backspace", [&] { key(Qt::Key_Backspace); }},
        {"Delete", [&] { key(Qt::Key_Delete); }},
        {"Enter", [&] { key(Qt::Key_Return); }},
        {"Tab", [&] { key(Qt::Key_Tab); }},
        {"Ctrl+V", [&] { memo.KeyChar(22); }},
        {"Shift+Insert", [&] { key(Qt::Key_Insert, Qt::ShiftModifier); }},
        {"Ctrl+X", [&] { memo.KeyChar(24); }},
        {"Shift+Delete", [&] { key(Qt::Key_Delete, Qt::ShiftModifier); }},
        {"Ctrl+Y", [&] { key(Qt::Key_Y, Qt::ControlModifier); }},
        {"Ctrl+U", [&] { memo.KeyChar(21); }},
        {"drop", [&] { memo.DropText(1, 1, QStringLiteral("dropped")); }},
    };
    for (const auto &[what, act] : actions) {
        memo.SetLines(text);
        memo.ReadOnly = true;
        memo.MoveCaret(3, 2);
        memo.SetSelection(QPoint(1, 2), QPoint(5, 2));
        act();
        EXPECT_EQ(memo.Lines(), text) << what;
        // A refused edit must leave no undo snapshot either.
        EXPECT_EQ(memo.UndoCount(), 0) << what;
        memo.ReadOnly = false;
    }
    memo.ReadOnly = true;
    memo.SetSelection(QPoint(3, 2), QPoint(4, 2));
    // Character 3 copies from column 3 up to, but not including, column 4: the "x" of "  x := 1;".
    memo.KeyChar(3);
    EXPECT_EQ(clipboard.text(), QStringLiteral("x")) << "copying still works";
}

TEST_F(Memo, WordMovesAndDoubleClick)
{
    memo.SetLines({QStringLiteral("abc def  "), QStringLiteral("ghi, jkl")});
    // The caret at column 12 is past the end of "abc def  ". Ctrl+Left goes to the start of the
    // last word, "def" at column 5.
    memo.MoveCaret(12, 1);
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(memo.Caret(), QPoint(5, 1)) << "from beyond the end onto the last word";
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(memo.Caret(), QPoint(1, 1));
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(memo.Caret(), QPoint(1, 1)) << "not past the line start";
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(memo.Caret(), QPoint(5, 1));
    key(Qt::Key_Right, Qt::ControlModifier);
    // Column 10 is just past the nine characters, trailing blanks included.
    EXPECT_EQ(memo.Caret(), QPoint(10, 1)) << "to the line's end";
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(memo.Caret(), QPoint(1, 2)) << "after the end: the next line";
    // The comma is not part of a word: from column 1 of "ghi, jkl" the next word starts with j at
    // column 6.
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(memo.Caret(), QPoint(6, 2));

    memo.DoubleClick(3, 2);
    EXPECT_EQ(memo.SelectedText(), QStringLiteral("ghi"));
    // Double-click selects the word around the column and leaves the caret at the word's end,
    // column 9.
    memo.DoubleClick(7, 2);
    EXPECT_EQ(memo.SelectedText(), QStringLiteral("jkl"));
    EXPECT_EQ(memo.Caret(), QPoint(9, 2));
}

TEST_F(Memo, SelectionsCopyCutPasteAndUnindent)
{
    memo.SetLines({QStringLiteral("    a"), QStringLiteral("   b"), QStringLiteral("c")});
    memo.MoveCaret(1, 1);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(memo.SelectionStart(), QPoint(1, 1));
    EXPECT_EQ(memo.SelectionEnd(), QPoint(1, 3));
    EXPECT_EQ(memo.StyleAt(1, 2) & msSelected, msSelected);
    EXPECT_EQ(memo.StyleAt(1, 3) & msSelected, 0);
    // Character 21 takes two columns off each line touched by the selection: "    a" becomes "  a"
    // and "   b" becomes " b".
    memo.KeyChar(21);
    EXPECT_EQ(memo.Lines(), (QStringList{QStringLiteral("  a"), QStringLiteral(" b"), QStringLiteral("c")}))
        << "two columns; the last line is left when the selection ends in its column 1";
    // This time only one column goes, because " b" has only one blank left.
    memo.KeyChar(21);
    EXPECT_EQ(memo.Lines(), (QStringList{QStringLiteral(" a"), QStringLiteral("b"), QStringLiteral("c")}))
        << "no more than the least indented line has";

    memo.SetSelection(QPoint(2, 1), QPoint(2, 2));
    memo.KeyChar(24);
    EXPECT_EQ(clipboard.text(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(memo.Lines(), (QStringList{QString(), QStringLiteral("c")}));
    memo.KeyChar(22);
    // Pasting at (2,1) puts the text back and leaves the caret just after it, at (2,2).
    EXPECT_EQ(memo.Lines(), (QStringList{QStringLiteral(" a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(memo.Caret(), QPoint(2, 2));

    // A selection wholly in virtual space: replacing it pads to its start.
    memo.SetLines({QStringLiteral("ab")});
    // Replacing pads columns 3 to 19 with 17 blanks and writes x at column 20.
    memo.SetSelection(QPoint(20, 1), QPoint(25, 1));
    memo.ReplaceSelection(QStringLiteral("x"));
    EXPECT_EQ(memo.Lines()[0], QStringLiteral("ab") + QString(17, u' ') + u'x');
    // Ctrl+A selects all the text, here the single line.
    memo.KeyDown(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(memo.SelectedText(), memo.Lines()[0]);
}

} // namespace
