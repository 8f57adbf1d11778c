/*
 * Draws and drives the syntax memo: the widget keeps no text of its own but asks MemoModel for
 * lines, styles, caret, offset, bookmarks and message, and sends keys, mouse cells, drops and
 * scroll-bar moves back to it. measure sets the character cell from the bold font, layOut turns
 * the client area into a window size in cells, and refreshScrollBar copies the model's line count
 * and offset onto the bar. refresh follows each model change that can add lines or scroll, while a
 * plain update follows changes that only alter the looks. The model's search requests run the
 * search dialog modally through AskSearchText.
 */
#include "reportdesigner/SyntaxMemoWidget.h"

#include "platform/UserAnswers.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace reportdesigner {

TfrSyntaxMemo::TfrSyntaxMemo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SyntaxMemo"));
    // With input methods off, typed text arrives as key presses carrying text, which keyPressEvent
    // feeds to the model one character at a time.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    setAutoFillBackground(false);
    QFont f(QStringLiteral("Courier New"), 10);
    f.setStyleHint(QFont::TypeWriter);
    setFont(f);
    // The bar starts hidden; refreshScrollBar shows it only when the model has more lines than fit
    // in the window.
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setObjectName(QStringLiteral("ScrollBar"));
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    scrollBar_->hide();
    // updatingScrollBar_ drops the signal that refreshScrollBar causes when it sets the value from
    // the model, so only the user's moves of the bar scroll the model.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (updatingScrollBar_)
            return;
        model_.ScrollTo(value);
        update();
    });
    model_.AskSearchText = [this](QString &text) { return askSearchText(text); };
    resize(200, 200);
    measure();
}

void TfrSyntaxMemo::measure()
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // The cell is as wide as a bold 'W' and as tall as the bold font's line height, at least 1
    // pixel each, so bold text fits its cell and the divisions in layOut and CellAt never divide
    // by zero.
    charWidth_ = std::max(1, fm.horizontalAdvance(u'W'));
    charHeight_ = std::max(1, fm.height());
    // Runs of a fixed-pitch face are drawn in one piece, spaced to the
    // grid; a proportional face character by character on the grid.
    monospaced_ = QFontInfo(font()).fixedPitch();
    layOut();
}

void TfrSyntaxMemo::layOut()
{
    // setFont in the constructor reaches here through changeEvent and measure before the bar is
    // made.
    if (!scrollBar_)
        return; // still being made
    const int barWidth = scrollBar_->sizeHint().width();
    scrollBar_->setGeometry(width() - barWidth, 0, barWidth, std::max(0, height() - footer_));
    // The window in cells is the width less gutter and bar, and the height less the footer, each
    // divided by the cell: a 200x200 widget with an 8x16 cell, gutter and footer 20 and no bar
    // gives (200-20)/8 = 22 columns and (200-20)/16 = 11 lines.
    const int clientWidth = !scrollBar_->isHidden() ? width() - barWidth : width();
    model_.SetWindowSize((clientWidth - gutter_) / charWidth_, (height() - footer_) / charHeight_);
    refreshScrollBar();
}

void TfrSyntaxMemo::refreshScrollBar()
{
    updatingScrollBar_ = true;
    const int lines = model_.LineCount(), page = model_.WindowSize().y();
    // The top value puts the last line at the bottom of the window: 30 lines in an 11-line window
    // give a range of 0 to 19.
    const bool needed = page < lines;
    scrollBar_->setRange(0, needed ? lines - page : 0);
    scrollBar_->setPageStep(std::max(1, page));
    scrollBar_->setSingleStep(1);
    scrollBar_->setValue(model_.Offset().y());
    updatingScrollBar_ = false;
    // Showing or hiding the bar changes the client width, so layOut runs again; it comes back
    // here, but the line count per window depends only on the height, so the visibility then
    // matches and the recursion ends.
    if (needed != !scrollBar_->isHidden()) {
        scrollBar_->setVisible(needed);
        layOut();
    }
}

void TfrSyntaxMemo::refresh()
{
    refreshScrollBar();
    update();
}

void TfrSyntaxMemo::SetLines(const QStringList &lines)
{
    model_.SetLines(lines);
    refresh();
}

void TfrSyntaxMemo::ReplaceSelection(const QString &text)
{
    model_.ReplaceSelection(text);
    refresh();
}

void TfrSyntaxMemo::SetMessage(const QString &text)
{
    model_.SetMessage(text);
    update();
}

void TfrSyntaxMemo::SetCaret(int column, int line)
{
    model_.ClearSelection();
    model_.MoveCaret(column, line);
    refresh();
}

void TfrSyntaxMemo::SetSyntaxType(TSyntaxType type)
{
    model_.SetSyntaxType(type);
    update();
}

void TfrSyntaxMemo::CutToClipboard()
{
    model_.Cut();
    refresh();
}

void TfrSyntaxMemo::CopyToClipboard()
{
    model_.Copy();
}

void TfrSyntaxMemo::PasteFromClipboard()
{
    model_.Paste();
    refresh();
}

void TfrSyntaxMemo::SetShowGutter(bool on)
{
    // Gutter and footer are 20 pixels when shown; either changes the window size in cells, so
    // layOut follows.
    gutter_ = on ? 20 : 0;
    layOut();
    update();
}

void TfrSyntaxMemo::SetShowFooter(bool on)
{
    footer_ = on ? 20 : 0;
    layOut();
    update();
}

QPoint TfrSyntaxMemo::CellAt(const QPoint &point) const
{
    const int x = point.x() - gutter_;
    return QPoint((x < 0 ? 0 : x / charWidth_) + model_.Offset().x() + 1,
                  std::max(0, point.y()) / charHeight_ + model_.Offset().y() + 1);
}

// ---- Painting

void TfrSyntaxMemo::applyStyle(QPainter &p, int style) const
{
    // The selected flag is stripped to pick the style's attributes, and is used again below to
    // choose the pen colour.
    const int code = style & ~msSelected;
    const Attr &a = code == msComment ? CommentAttr
                    : code == msKeyword ? KeywordAttr
                    : code == msString ? StringAttr
                                       : TextAttr;
    QFont f = font();
    f.setBold(a.Bold);
    f.setItalic(a.Italic);
    if (monospaced_) {
        // Every character takes one cell of the grid, whatever the face's
        // own advance in this style is.
        f.setLetterSpacing(QFont::AbsoluteSpacing, charWidth_ - QFontMetricsF(f).horizontalAdvance(u'W'));
    }
    p.setFont(f);
    // An invalid style colour falls back to the window text; selected characters take
    // BlockFontColor, or the palette's highlighted text when that is invalid.
    QColor color = a.Color.isValid() ? a.Color : palette().color(QPalette::WindowText);
    if (style & msSelected)
        color = BlockFontColor.isValid() ? BlockFontColor : palette().color(QPalette::HighlightedText);
    p.setPen(color);
}

void TfrSyntaxMemo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor background = pal.color(QPalette::Base);
    const QColor block = BlockColor.isValid() ? BlockColor : pal.color(QPalette::Highlight);
    // The text area ends where the scroll bar starts when the bar is shown.
    const int w = !scrollBar_->isHidden() ? scrollBar_->x() : width();
    const int h = height();
    p.fillRect(QRect(0, 0, w, h), background);
    if (gutter_ > 0)
        p.fillRect(QRect(0, 0, gutter_ - 2, h - footer_), face);
    if (footer_ > 0)
        p.fillRect(QRect(0, h - footer_, width(), footer_), face);
    p.setPen(pal.color(QPalette::Light));
    if (gutter_ > 0)
        p.drawLine(gutter_ - 4, 0, gutter_ - 4, h - footer_ + 1);
    if (footer_ > 0)
        p.drawLine(gutter_ > 0 ? gutter_ - 4 : 0, h - footer_ + 1, width(), h - footer_ + 1);

    const QPoint offset = model_.Offset(), window = model_.WindowSize();
    const QStringList &lines = model_.RawLines();
    const int ascent = QFontMetrics(font()).ascent();
    // Clipping keeps text from spilling over the gutter, the footer or the bar.
    p.setClipRect(QRect(gutter_, 0, std::max(0, w - gutter_), h - footer_));
    // One line more than the window is drawn, so a partly visible last line is still painted.
    for (int l = offset.y(); l < offset.y() + window.y() + 1 && l < lines.size(); ++l) {
        const QString &text = lines[l];
        const int y = (l - offset.y()) * charHeight_;
        const int first = offset.x() + 1;
        // Columns are 1-based from first to last, cut to the line's length; a line shorter than
        // the horizontal offset draws nothing, because drawRun returns on an empty range.
        const int last = std::min<int>(text.size(), offset.x() + window.x() + 1);
        int runStart = first, runStyle = model_.StyleAt(first, l + 1);
        const auto drawRun = [&](int from, int to, int style) { // columns [from, to)
            if (to <= from)
                return;
            const QRect r(gutter_ + (from - first) * charWidth_, y, (to - from) * charWidth_, charHeight_);
            p.fillRect(r, (style & msSelected) ? block : background);
            applyStyle(p, style);
            if (monospaced_) {
                // QString::mid counts from 0, hence from - 1 for the 1-based column.
                p.drawText(r.left(), y + ascent, text.mid(from - 1, to - from));
            } else {
                // A proportional face is drawn one character per cell, so its columns still match
                // CellAt and the caret.
                for (int c = from; c < to; ++c)
                    p.drawText(gutter_ + (c - first) * charWidth_, y + ascent, QString(text.at(c - 1)));
            }
        };
        // Neighbouring columns of one style form a run; each run is drawn when the style changes,
        // and the last run once more after the loop.
        for (int c = first + 1; c <= last; ++c) {
            const int style = model_.StyleAt(c, l + 1);
            if (style != runStyle) {
                drawRun(runStart, c, runStyle);
                runStart = c;
                runStyle = style;
            }
        }
        drawRun(runStart, last + 1, runStyle);
        // A line selected from its first column shows the selection to the
        // right edge when its last character is selected.
        if ((model_.StyleAt(1, l + 1) & msSelected) && (runStyle & msSelected || text.isEmpty())) {
            const int from = gutter_ + std::max(0, last + 1 - first) * charWidth_;
            p.fillRect(QRect(from, y, std::max(0, w - from), charHeight_), block);
        }
    }
    p.setClipping(false);

    // The bookmarks.
    if (gutter_ > 0) {
        QFont mark(QStringLiteral("Tahoma"), 7);
        mark.setBold(true);
        p.setFont(mark);
        // Each of bookmarks 0 to 9 is drawn as a small numbered green box in the gutter; one whose
        // line lies outside the drawn lines is skipped.
        for (int n = 0; n < 10; ++n) {
            const int line = model_.Bookmark(n);
            if (line < offset.y() || line >= offset.y() + window.y() + 1)
                continue;
            const int y = (line - offset.y()) * charHeight_;
            p.fillRect(QRect(3, y + 1, 10, 11), Qt::black);
            p.fillRect(QRect(2, y + 2, 10, 11), QColor(0, 128, 0));
            p.setPen(Qt::white);
            p.drawText(QRect(4, y + 2, 8, 11), Qt::AlignLeft | Qt::AlignVCenter, QString::number(n));
        }
    }

    // The message bar or the footer.
    QFont small(QStringLiteral("Tahoma"), 8);
    const int bar = QFontMetrics(small).height();
    // A message from the model takes the bottom strip instead of the caret position, and is drawn
    // even when the footer is hidden.
    if (!model_.Message().isEmpty()) {
        small.setBold(true);
        p.setFont(small);
        p.fillRect(QRect(0, h - bar - 6, width(), bar + 6), QColor(128, 0, 0));
        p.setPen(Qt::white);
        p.drawText(QRect(6, h - bar - 5, width() - 6, bar + 4), Qt::AlignLeft | Qt::AlignTop, model_.Message());
    } else if (footer_ > 0) {
        p.setFont(small);
        p.setPen(Qt::black);
        const QPoint c = model_.Caret();
        // The footer reads the caret's line, then its column.
        p.drawText(QRect(gutter_ + 4, h - bar - 5, width() - gutter_ - 4, bar + 4), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("%1 : %2    ").arg(c.y()).arg(c.x()));
    }

    // The caret: a bar two pixels wide while the memo has the focus.
    if (hasFocus()) {
        const QPoint c = model_.Caret();
        // The caret's 1-based cell is turned back into pixels, the reverse of CellAt, and drawn
        // only inside the text area.
        const int x = (c.x() - offset.x() - 1) * charWidth_ + gutter_;
        const int y = (c.y() - offset.y() - 1) * charHeight_;
        if (x >= gutter_ && y >= 0 && y < h - footer_)
            p.fillRect(QRect(x, y, 2, charHeight_), pal.color(QPalette::Text));
    }
}

void TfrSyntaxMemo::resizeEvent(QResizeEvent *)
{
    layOut();
}

void TfrSyntaxMemo::changeEvent(QEvent *event)
{
    // A new font changes the cell size, so measure runs before the base handler.
    if (event->type() == QEvent::FontChange)
        measure();
    QWidget::changeEvent(event);
}

// ---- Keys and mouse

void TfrSyntaxMemo::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // A key goes to the owner's hook first, then to the model's editing keys, then Ctrl+letter
    // goes in as a control code (Ctrl+A is 1, Ctrl+Z is 26), then printable text; whatever is left
    // goes to the base class.
    if (OnKeyDown && OnKeyDown(key, mods)) {
        event->accept();
        return;
    }
    if (model_.KeyDown(key, mods)) {
        refresh();
        event->accept();
        return;
    }
    const bool ctrl = mods & Qt::ControlModifier;
    if (ctrl && !(mods & Qt::AltModifier)) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            model_.KeyChar(key - Qt::Key_A + 1);
            refresh();
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    bool typed = false;
    for (QChar c : text)
        if (c.unicode() >= 32 && c.unicode() != 127) {
            model_.KeyChar(c.unicode());
            typed = true;
        }
    if (typed) {
        refresh();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfrSyntaxMemo::focusNextPrevChild(bool)
{
    // Returning false stops Tab and Shift+Tab from moving the focus away, so they reach
    // keyPressEvent.
    return false;
}

void TfrSyntaxMemo::mousePressEvent(QMouseEvent *event)
{
    // Without an owner menu, a Cut, Copy and Paste menu is built and run modally on each right
    // click.
    if (event->button() == Qt::RightButton && !PopupMenu) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Cut"), this, [this] { CutToClipboard(); });
        menu.addAction(QStringLiteral("Copy"), this, [this] { CopyToClipboard(); });
        menu.addAction(QStringLiteral("Paste"), this, [this] { PasteFromClipboard(); });
        menu.exec(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::RightButton) {
        PopupMenu->popup(event->globalPosition().toPoint());
        return;
    }
    // Any other button focuses the memo and places the caret through the model; mouseDown_ then
    // lets moves drag the selection until the release.
    setFocus(Qt::MouseFocusReason);
    const QPoint cell = CellAt(event->position().toPoint());
    model_.MouseDown(cell.x(), cell.y());
    mouseDown_ = true;
    refresh();
}

void TfrSyntaxMemo::mouseMoveEvent(QMouseEvent *event)
{
    if (!mouseDown_)
        return;
    const QPoint cell = CellAt(event->position().toPoint());
    model_.MouseDrag(cell.x(), cell.y());
    refresh();
}

void TfrSyntaxMemo::mouseReleaseEvent(QMouseEvent *)
{
    mouseDown_ = false;
}

void TfrSyntaxMemo::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The platform sends no press with the double click, so nothing is
    // left to ignore.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint cell = CellAt(event->position().toPoint());
    model_.DoubleClick(cell.x(), cell.y());
    refresh();
}

void TfrSyntaxMemo::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units; deltas smaller than that round to zero and are ignored.
    // Scrolling goes through the bar, whose valueChanged handler moves the model.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0 && !scrollBar_->isHidden())
        scrollBar_->setValue(scrollBar_->value() - notches * scrollBar_->singleStep());
    event->accept();
}

void TfrSyntaxMemo::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The caret is painted only while the memo has the focus, so each focus change repaints.
    update();
}

void TfrSyntaxMemo::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// ---- Drops of a tree view's node

namespace {
QTreeView *treeSource(QDropEvent *event)
{
    // Only drags that start from a tree view are accepted.
    return qobject_cast<QTreeView *>(event->source());
}
} // namespace

void TfrSyntaxMemo::dragEnterEvent(QDragEnterEvent *event)
{
    if (treeSource(event))
        event->acceptProposedAction();
}

void TfrSyntaxMemo::dragMoveEvent(QDragMoveEvent *event)
{
    if (treeSource(event))
        event->acceptProposedAction();
}

void TfrSyntaxMemo::dropEvent(QDropEvent *event)
{
    QTreeView *tree = treeSource(event);
    if (!tree)
        return;
    const QPoint cell = CellAt(event->position().toPoint());
    // The dropped text is the display text of the tree's current item, not the drag's data.
    model_.DropText(cell.x(), cell.y(), tree->currentIndex().data().toString());
    event->acceptProposedAction();
    refresh();
}

bool TfrSyntaxMemo::askSearchText(QString &text)
{
    TSynMemoSearch dialog(this);
    dialog.Edit1->setText(text);
    // The edited text is written back to the caller, and the result tells whether Search was
    // pressed.
    const bool ok = platform::answers().runModal(dialog) == platform::mrOk;
    text = dialog.Edit1->text();
    return ok;
}

// ---------------------------------------------------------------------------

TSynMemoSearch::TSynMemoSearch(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SynMemoSearch"));
    setWindowTitle(QStringLiteral("Search"));
    setWindowFlag(Qt::Tool, true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Text to find"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    layout->addWidget(Edit1);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("Search"), this);
    ok->setObjectName(QStringLiteral("OkBtn"));
    // Being the default button, Search closes the dialog on Enter in the line edit.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The buttons close the dialog with the platform's result codes, which askSearchText compares
    // with mrOk.
    connect(ok, &QPushButton::clicked, this, [this] { done(platform::mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(platform::mrCancel); });
}

} // namespace reportdesigner
