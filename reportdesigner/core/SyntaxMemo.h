#pragma once
// The syntax-highlighting memo without its window (MemoModel): the text as
// lines with virtual space up to column 1024, the parallel style lines of the
// tokenizer, caret, anchor and selection, the scroll offset over a window of
// whole characters, ten line bookmarks, the snapshot undo and every edit,
// key, mouse and search operation. The widget (reportdesigner/
// SyntaxMemoWidget) measures the font, paints the style runs and turns
// events into calls of this model.
//
// Positions are (column, line), both counted from 1; bookmarks and the
// scroll offset count from 0. Keys are Qt key codes with Qt modifiers;
// characters come as their codes, control characters as Ctrl+letter gives
// them (3 copy, 22 paste, 24 cut, 26 undo, 21 unindent).

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace reportdesigner {

enum TSyntaxType { stPascal, stCpp, stSQL, stText };

// Style codes of the tokenizer; a selected character has bit 2 added.
enum MemoStyle : int { msText = 1, msComment = 3, msKeyword = 4, msString = 5, msSelected = 0x100 };

// The comma-separated keyword list of a syntax kind (empty for stText).
QString MemoKeywords(TSyntaxType type);

// The style lines of a text: one code per character of each line (a comment
// or a string may run over several lines).
std::vector<QByteArray> TokenizeMemo(const QStringList &lines, TSyntaxType type);

class MemoModel {
public:
    static constexpr int MaxLineLength = 1024;
    static constexpr int UndoDepth = 32;

    MemoModel();

    // ---- Text. Reading trims the trailing blanks of every line (the memo
    // pads lines while the caret stands beyond their ends). Writing resets:
    // at least one line, no undo, no selection, no bookmarks, caret (1, 1),
    // offset (0, 0).
    QStringList Lines();
    void SetLines(const QStringList &lines);
    // The text as held, padding included.
    const QStringList &RawLines() const { return lines_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }

    // ---- Syntax.
    TSyntaxType SyntaxType() const { return syntax_; }
    void SetSyntaxType(TSyntaxType type);
    // The character's style code (past a line's end: text) with msSelected
    // when the position is selected.
    int StyleAt(int column, int line) const;
    const std::vector<QByteArray> &StyleLines() const { return styles_; }

    // ---- Window: its size in whole characters; the offset of its first
    // column and line.
    void SetWindowSize(int columns, int lines);
    QPoint WindowSize() const { return window_; }
    QPoint Offset() const { return offset_; }
    // The scroll bar moved: the first line shown (at most the line count).
    void ScrollTo(int offsetLine);

    // ---- Caret and selection.
    QPoint Caret() const { return caret_; }
    // Clears the message, clamps (column 1..1024, line 1..count; a column
    // beyond the line's end stays: virtual space) and scrolls it into view.
    void MoveCaret(int column, int line);
    bool HasSelection() const { return selStart_.x() != 0; }
    // The selection's ends, ordered.
    QPoint SelectionStart() const;
    QPoint SelectionEnd() const;
    void SetSelection(const QPoint &from, const QPoint &to);
    void ClearSelection() { selStart_ = selEnd_ = QPoint(0, 0); }
    QString SelectedText() const;

    // ---- Edits (none while ReadOnly).
    bool ReadOnly = false;
    // Inserts the text at the caret, replacing the selection.
    void ReplaceSelection(const QString &text);
    void Copy();
    void Cut();
    void Paste();
    void Undo();
    int UndoCount() const { return static_cast<int>(undo_.size()); }
    void SplitLine();
    void SmartBackspace();
    void SmartTab();
    void DeleteChar();
    void DeleteLine();
    void Unindent();
    void SelectAll();

    // ---- Keys: true when the key was the memo's (consumed).
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void KeyChar(int code);

    // ---- Mouse, at a character cell.
    void MouseDown(int column, int line);
    void MouseDrag(int column, int line);
    void DoubleClick(int column, int line);
    // A text dropped at a cell (the node text of a tree view).
    void DropText(int column, int line, const QString &text);

    // ---- Bookmarks 0..9: the 0-based line, -1 when not set.
    int Bookmark(int n) const { return n >= 0 && n < 10 ? bookmarks_[n] : -1; }
    void ToggleBookmark(int n);
    void GotoBookmark(int n);

    // ---- Find: case-insensitive, from the line below the caret; a text of
    // one line is searched after the caret. Not found: the message.
    bool Find(const QString &text);
    QString LastSearch;
    // Ctrl+F: the search dialog; true on OK. The text typed becomes the
    // last searched text also when it is cancelled.
    std::function<bool(QString &text)> AskSearchText;

    // ---- The message bar (empty: the footer).
    QString Message() const { return message_; }
    void SetMessage(const QString &text) { message_ = text; }

    // Word moves from the caret.
    void WordLeft();
    void WordRight();

private:
    struct Snapshot {
        QPoint caret;
        QStringList lines;
    };
    void retokenize();
    QPoint clamped(const QPoint &p) const;
    void pushUndo();
    void shiftBookmarks(int afterLine, int delta);
    int trimmedLength(int line) const;
    void replaceRange(QPoint from, QPoint to, const QString &text);
    void deleteSelectionOrNothing();
    // The start of Backspace and Delete: nothing while read-only; the
    // message goes; a selection is deleted instead. True: the key goes on.
    bool startDeletion();

    QStringList lines_;
    std::vector<QByteArray> styles_;
    TSyntaxType syntax_ = stPascal;
    QPoint caret_{1, 1};
    QPoint anchor_{1, 1};
    QPoint selStart_{0, 0}, selEnd_{0, 0};
    QPoint offset_{0, 0};
    QPoint window_{0, 0};
    std::array<int, 10> bookmarks_;
    std::vector<Snapshot> undo_;
    QString message_;
};

} // namespace reportdesigner
