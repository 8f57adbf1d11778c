/*
 * Turns a key and its modifiers into a designer command, and carries out the arrow-key commands on
 * the controller's selection. ClassifyKey only decides. NudgeSelection and StepToNearest change
 * objects, the latter through NearestObject's ranking. Both wrap their edits in BeginChange and
 * EndChange, mark the report modified, and repaint the old and new regions together so the vacated
 * spot is redrawn.
 */
#include "reportdesigner/core/Keys.h"

#include "reportdesigner/core/Formatting.h"

#include <Qt>

namespace reportdesigner {

namespace {

// Maps the four arrow keys only; any other key leaves arrow untouched and gives false.
bool arrowOf(int key, ArrowKey &arrow)
{
    switch (key) {
    case Qt::Key_Left: arrow = ArrowKey::Left; return true;
    case Qt::Key_Right: arrow = ArrowKey::Right; return true;
    case Qt::Key_Up: arrow = ArrowKey::Up; return true;
    case Qt::Key_Down: arrow = ArrowKey::Down; return true;
    default: return false;
    }
}

} // namespace

// The tests run in a fixed order and the first match wins. So Shift+Delete is Cut before Delete is
// checked, Enter in the size or width box applies the box instead of editing an object, and
// Ctrl+Shift+arrow moves instead of resizing. A key that matches nothing, such as Ctrl+B with two
// objects selected, returns None.
KeyAction ClassifyKey(int key, unsigned mods, const KeyContext &c)
{
    KeyAction a;
    const bool ctrl = mods & CtrlModifier, shift = mods & ShiftModifier, alt = mods & AltModifier;
    const bool any = c.SelectedCount > 0, one = c.SelectedCount == 1;
    // Records the command in a and returns a copy, so Digit, Arrow and Alt set earlier travel with
    // it.
    const auto is = [&a](KeyCommand command) {
        a.Command = command;
        return a;
    };
    if (key == Qt::Key_Escape && !c.ButtonPressed)
        return is(KeyCommand::Escape);
    if (key == Qt::Key_F11)
        return is(KeyCommand::ShowInspector);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (c.InSizeBox || c.InWidthBox))
        return is(KeyCommand::ApplyBox);
    if (key == Qt::Key_Insert && mods == NoModifier && c.ReportPage)
        return is(KeyCommand::FieldsWindow);
    if (key == Qt::Key_Delete && shift)
        return is(KeyCommand::Cut);
    if (key == Qt::Key_Insert && ctrl)
        return is(KeyCommand::Copy);
    if (key == Qt::Key_Insert && shift)
        return is(KeyCommand::Paste);
    // In the size box Delete is left to the box's text, even with objects selected.
    if (key == Qt::Key_Delete && any && !c.InSizeBox)
        return is(KeyCommand::Delete);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && one)
        return is(ctrl ? KeyCommand::TextEditor : KeyCommand::EditObject);
    if (ctrl && key >= Qt::Key_1 && key <= Qt::Key_9 && any) {
        a.Digit = key - Qt::Key_0;
        return is(KeyCommand::FrameWidthDigit);
    }
    if (ctrl && key == Qt::Key_F && any)
        return is(KeyCommand::FrameAll);
    if (ctrl && key == Qt::Key_D && any)
        return is(KeyCommand::FrameNone);
    if (ctrl && key == Qt::Key_G)
        return is(KeyCommand::ToggleGrid);
    if (ctrl && one && key == Qt::Key_B)
        return is(KeyCommand::Bold);
    if (ctrl && one && key == Qt::Key_I)
        return is(KeyCommand::Italic);
    if (ctrl && one && key == Qt::Key_U)
        return is(KeyCommand::Underline);
    if (key == Qt::Key_PageUp)
        return is(KeyCommand::ScrollUp);
    if (key == Qt::Key_PageDown)
        return is(KeyCommand::ScrollDown);
    // arrowOf fills a.Arrow even when no case below matches; the command then stays None, as for a
    // bare arrow with several objects selected.
    if (arrowOf(key, a.Arrow)) {
        if (ctrl && any)
            return is(KeyCommand::Move);
        if (shift && any)
            return is(KeyCommand::Resize);
        if (!ctrl && !shift && one) {
            a.Alt = alt;
            return is(KeyCommand::Nearest);
        }
    }
    return a;
}

bool MapDialogPageKey(int &key, unsigned &mods)
{
    // Only Ctrl alone is remapped. Ctrl+C keeps its Ctrl modifier, so it matches ClassifyKey's
    // Ctrl+Insert test for Copy.
    if (mods != CtrlModifier)
        return false;
    switch (key) {
    case Qt::Key_C: key = Qt::Key_Insert; return false;
    case Qt::Key_X: key = Qt::Key_Delete; mods = ShiftModifier; return false;
    case Qt::Key_V: key = Qt::Key_Insert; mods = ShiftModifier; return false;
    case Qt::Key_A: return true;
    default: return false;
    }
}

int NearestObject(const TfrPage &page, const TfrView &s, ArrowKey arrow)
{
    const bool across = arrow == ArrowKey::Left || arrow == ArrowKey::Right;
    // Along the way (a) and across it (p), for S and for each candidate.
    const int sa0 = across ? s.Left : s.Top, sa1 = across ? s.Left + s.Width : s.Top + s.Height;
    const int sp0 = across ? s.Top : s.Left, sp1 = across ? s.Top + s.Height : s.Left + s.Width;
    const bool forward = arrow == ArrowKey::Right || arrow == ArrowKey::Down;
    int best = 10000, chosen = -1;
    for (size_t i = 0; i < page.Objects.size(); ++i) {
        const TfrView &o = *page.Objects[i];
        if (o.Selected || IsBand(&o) || &o == &s)
            continue;
        const int oa0 = across ? o.Left : o.Top, oa1 = across ? o.Left + o.Width : o.Top + o.Height;
        const int op0 = across ? o.Top : o.Left, op1 = across ? o.Top + o.Height : o.Left + o.Width;
        // w is the across gap: the distance between the spans when they are apart, 0 when the
        // candidate's span covers S's, else the candidate's start minus S's. Example for Right
        // with S at Top 100, Height 20: a candidate spanning 110 to 130 gives 10, one spanning 90
        // to 110 gives -10.
        int w;
        if (op1 < sp0)
            w = sp0 - op1;
        else if (op0 > sp1)
            w = op0 - sp1;
        else if (op0 <= sp0 && op1 >= sp1)
            w = 0;
        else
            w = op0 - sp0; // negative for an object that starts before S across the way
        int score;
        // The along distance runs from S's far edge to a candidate wholly ahead, else from S's
        // near edge. A candidate whose near edge is not past S's takes 10000 as its gap. Example:
        // S at Left 100, Width 50 and a candidate at Left 200 with w = 10 score 10 + 200 - 150 =
        // 60.
        if (forward) {
            if (oa0 <= sa0)
                w = 10000;
            score = oa0 >= sa1 ? w + oa0 - sa1 : w + oa0 - sa0;
        } else {
            if (oa1 >= sa1)
                w = 10000;
            score = oa1 <= sa0 ? w + sa0 - oa1 : w + sa1 - oa1;
        }
        // On equal scores the strict comparison keeps the earlier object in page order. best
        // starts at 10000, so a score of 10000 or more is never chosen.
        if (score < best) {
            best = score;
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}

void NudgeSelection(DesignController &c, ArrowKey arrow, bool resize)
{
    TfrPage *page = c.ShownPage();
    if (!page || c.SelectedObjects().empty())
        return;
    const std::vector<TfrView *> selected = c.SelectedObjects();
    DesignerHost &host = c.Host();
    c.BeginChange(selected);
    c.Report().Modified = true;
    host.SetModified(true);
    // The region is taken before the change and later joined with the one after, so both the old
    // and the new places are repainted.
    const QRegion before = RegionOf(selected);
    // Right and Down give +1, Left and Up -1; with resize, Shift+Left therefore narrows an object
    // by one.
    const int dx = arrow == ArrowKey::Right ? 1 : arrow == ArrowKey::Left ? -1 : 0;
    const int dy = arrow == ArrowKey::Down ? 1 : arrow == ArrowKey::Up ? -1 : 0;
    const bool moveAllowed = c.Available(DesignerCommand::MoveObject);
    const bool sizeAllowed = c.Available(DesignerCommand::SizeObject);
    for (TfrView *v : selected) {
        // Each object's own restriction bits narrow the designer-wide permission. An object that
        // may not be resized falls through to the move branch when it may move.
        const bool mayMove = moveAllowed && !(v->Restrictions & reports::frrfDontMove);
        const bool maySize = sizeAllowed && !(v->Restrictions & reports::frrfDontSize);
        if (resize && maySize) {
            v->Width += dx;
            v->Height += dy;
        } else if (mayMove) {
            v->Left += dx;
            v->Top += dy;
        }
    }
    // When EndChange reports false, the frame, repaint and notifications are skipped, though
    // Modified is already set.
    if (!c.EndChange())
        return;
    c.RecomputeFrame();
    host.RepaintPage(TopmostSelected(*page), before + RegionOf(selected));
    host.OverlayChanged();
    host.SelectionChanged();
}

void StepToNearest(DesignController &c, ArrowKey arrow, bool alt)
{
    TfrPage *page = c.ShownPage();
    const std::vector<TfrView *> selected = c.SelectedObjects();
    if (!page || selected.size() != 1)
        return;
    TfrView &s = *selected.front();
    const int index = NearestObject(*page, s, arrow);
    if (index < 0)
        return;
    if (!alt) {
        c.SelectOnly(index);
        return;
    }
    if (!c.Available(DesignerCommand::MoveObject) || (s.Restrictions & reports::frrfDontMove))
        return;
    const TfrView &o = *page->Objects[index];
    int left = s.Left, top = s.Top;
    // S is butted only when the neighbour lies beyond it on that side. Example for Right: S at
    // Left 10, Width 20 and a neighbour at Left 50 give left 30, so S ends at 50.
    switch (arrow) {
    case ArrowKey::Right:
        if (s.Left + s.Width <= o.Left)
            left = o.Left - s.Width;
        break;
    case ArrowKey::Down:
        if (s.Top + s.Height < o.Top)
            top = o.Top - s.Height;
        break;
    case ArrowKey::Left:
        if (o.Left + o.Width <= s.Left)
            left = o.Left + o.Width;
        break;
    case ArrowKey::Up:
        if (o.Top + o.Height <= s.Top)
            top = o.Top + o.Height;
        break;
    }
    // Nothing to move: the selection change is still reported, and no change is begun.
    if (left == s.Left && top == s.Top) {
        c.Host().SelectionChanged();
        return;
    }
    c.BeginChange(selected);
    c.Report().Modified = true;
    c.Host().SetModified(true);
    const QRegion before = s.GetClipRgn(true);
    s.Left = left;
    s.Top = top;
    if (!c.EndChange())
        return;
    c.RecomputeFrame();
    c.Host().RepaintPage(10000, before + s.GetClipRgn(true));
    c.Host().OverlayChanged();
    c.Host().SelectionChanged();
}

} // namespace reportdesigner
