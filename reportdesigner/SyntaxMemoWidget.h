#pragma once
// The syntax-highlighting memo's window (TfrSyntaxMemo): a thin painter over
// the headless MemoModel (reportdesigner/core/SyntaxMemo.h). It measures the
// font, paints the visible lines in runs of one style on a fixed character
// grid (one cell per character also for proportional fonts), the gutter with
// the bookmarks, the footer "line : column" or the message bar, and its own
// caret; it turns keys, the mouse, the wheel, its scroll bar, its menu and
// drops from a tree view into calls of the model. The search dialog
// TSynMemoSearch is shown through the answer service.

#include "reportdesigner/core/SyntaxMemo.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QWidget>

#include <functional>

class QLineEdit;
class QMenu;
class QScrollBar;

namespace reportdesigner {

class TfrSyntaxMemo : public QWidget {
public:
    explicit TfrSyntaxMemo(QWidget *parent = nullptr);

    MemoModel &Model() { return model_; }
    const MemoModel &Model() const { return model_; }

    // The text: read trimmed of trailing blanks; written, it resets the
    // memo (undo, selection, bookmarks, caret, scrolling).
    QStringList Lines() { return model_.Lines(); }
    void SetLines(const QStringList &lines);
    void ReplaceSelection(const QString &text);
    void SetMessage(const QString &text);
    void SetCaret(int column, int line);
    bool ReadOnly() const { return model_.ReadOnly; }
    void SetReadOnly(bool on) { model_.ReadOnly = on; }
    TSyntaxType SyntaxType() const { return model_.SyntaxType(); }
    void SetSyntaxType(TSyntaxType type);
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();

    // The looks of the four styles and of selected characters.
    struct Attr {
        QColor Color;
        bool Bold = false, Italic = false;
    };
    Attr CommentAttr{QColor(0, 0, 128), false, true};
    Attr KeywordAttr{QColor(), true, false}; // no colour: the window text's
    Attr StringAttr{QColor(0, 0, 128), false, false};
    Attr TextAttr{QColor(), false, false};
    QColor BlockColor, BlockFontColor; // invalid: the palette's highlight
    void SetShowGutter(bool on);
    void SetShowFooter(bool on);
    int GutterWidth() const { return gutter_; }
    int FooterHeight() const { return footer_; }
    QSize CharSize() const { return QSize(charWidth_, charHeight_); }

    // Every key first goes here; true: the owner took it (the text editor
    // hooks Insert and Esc).
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    // A menu of the owner replaces the built-in one (Cut, Copy, Paste).
    QMenu *PopupMenu = nullptr;

    // The character cell under a point of the window.
    QPoint CellAt(const QPoint &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Tab and the arrows stay in the memo inside dialogs.
    bool focusNextPrevChild(bool next) override;

private:
    void measure();
    void layOut();
    void refresh();
    void refreshScrollBar();
    void applyStyle(QPainter &p, int style) const;
    bool askSearchText(QString &text);

    MemoModel model_;
    QScrollBar *scrollBar_ = nullptr;
    int gutter_ = 20, footer_ = 20;
    int charWidth_ = 8, charHeight_ = 16;
    bool monospaced_ = true;
    bool mouseDown_ = false;
    bool updatingScrollBar_ = false;
};

// The search dialog: "Text to find", Enter anywhere closes it with OK.
class TSynMemoSearch : public QDialog {
public:
    explicit TSynMemoSearch(QWidget *parent = nullptr);
    QLineEdit *Edit1 = nullptr;
};

} // namespace reportdesigner
