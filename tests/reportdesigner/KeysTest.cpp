// The designer's keys: what each key stands for, the nearest object in a
// direction (with its odd negative offset), one-unit moves and resizes and
// butting an object against its neighbour.

#include "DesignFixture.h"

#include "reportdesigner/core/Keys.h"

#include <Qt>

using namespace designtest;

namespace {

// Adds nothing to DesignFixture; the tests below use its page(), add(), addBand(), start() and
// host.
class Keys : public DesignFixture {};

TEST_F(Keys, NearestObjectByScore)
{
    // S is at (100, 100) to (150, 120).
    struct Case {
        const char *what;
        ArrowKey arrow;
        std::vector<ObjectBox> others; // in list order
        int chosen;                    // index among the others, -1 none
    };
    // The expectations trace as follows, with S's right edge at 150 and its rows 100 to 120. In
    // the first case the objects at x 300 and 200 are both level, and the one at 200 is nearer. In
    // the second, the object at 190 runs from row 60 to 110, so it overlaps S's rows from above
    // and wins over the level one at 160. In the fourth, both objects lie left of S and the one at
    // (0, 300) is taken.
    const Case cases[] = {
        {"right: the nearer of two level ones", ArrowKey::Right,
         {{300, 100, 20, 20}, {200, 100, 20, 20}}, 1},
        {"right: overlapping from above beats a nearer level one", ArrowKey::Right,
         {{160, 100, 20, 20}, {190, 60, 20, 50}}, 1},
        {"right: one below counts its distance", ArrowKey::Right,
         {{160, 200, 20, 20}, {230, 100, 20, 20}}, 1},
        {"right: none beyond, the farthest on the other side", ArrowKey::Right,
         {{50, 100, 20, 20}, {0, 300, 20, 20}}, 1},
        {"right: level with the left edge is never chosen", ArrowKey::Right, {{100, 300, 20, 20}}, -1},
        {"right: ties go to the first", ArrowKey::Right, {{200, 100, 20, 20}, {200, 100, 20, 20}}, 0},
        {"left", ArrowKey::Left, {{0, 100, 20, 20}, {60, 100, 20, 20}}, 1},
        {"left: none beyond, the largest right edge", ArrowKey::Left,
         {{200, 100, 20, 20}, {300, 100, 30, 20}}, 1},
        {"down", ArrowKey::Down, {{100, 300, 20, 20}, {100, 200, 20, 20}}, 1},
        {"down: overlapping from the left", ArrowKey::Down, {{100, 130, 50, 20}, {70, 150, 50, 20}}, 1},
        {"up", ArrowKey::Up, {{100, 0, 20, 20}, {100, 50, 20, 20}}, 1},
        {"up: level with the bottom is never chosen", ArrowKey::Up, {{300, 100, 20, 20}}, -1},
    };
    // Each case rebuilds the page from nothing, so S always has index 0, the listed objects follow
    // in order, and the band comes last.
    for (const Case &k : cases) {
        // Clears the previous case's objects so they cannot become candidates.
        page().Clear();
        TfrView *s = add(gtMemo, 100, 100, 50, 20, "S");
        s->Selected = true;
        for (const ObjectBox &b : k.others)
            add(gtMemo, b.Left, b.Top, b.Width, b.Height);
        addBand(reports::btMasterData, 0, 20); // bands are never candidates
        const int index = NearestObject(page(), *s, k.arrow);
        // S occupies index 0, so the object at position i of the case list has page index i + 1,
        // while -1 (none) is compared unchanged.
        EXPECT_EQ(index, k.chosen < 0 ? -1 : k.chosen + 1) << k.what;
    }
}

// S spans rows 100 to 120 and Below starts at row 200, so butting S down against Below moves S's
// bottom edge to 200.
TEST_F(Keys, AnArrowSelectsTheNearestAndAltButtsAgainstIt)
{
    TfrView *s = add(gtMemo, 100, 100, 50, 20, "S");
    TfrView *below = add(gtMemo, 100, 200, 50, 20, "Below");
    DesignController &c = start();
    // Selects S by its index in the page's object list.
    c.SelectOnly(0);
    // True is the Alt variant: the selected object is moved against its neighbour instead of the
    // selection moving.
    StepToNearest(c, ArrowKey::Down, true);
    // Top 180 comes from 200 − 20: S's bottom edge now touches Below's top edge.
    EXPECT_EQ(boxOf(*s), (ObjectBox{100, 180, 50, 20}));
    EXPECT_TRUE(s->Selected);
    // The butting is recorded as exactly one change.
    EXPECT_EQ(host.changesRecorded, 1);
    // Without Alt, the selection jumps to the nearest object downward, and S is deselected.
    StepToNearest(c, ArrowKey::Down, false);
    EXPECT_TRUE(below->Selected);
    EXPECT_FALSE(s->Selected);
    EXPECT_EQ(c.SingleSelected(), below);
    // A move-protected object stays where it is.
    below->Restrictions = reports::frrfDontMove;
    StepToNearest(c, ArrowKey::Up, true);
    EXPECT_EQ(below->Top, 200);
}

// The three objects cover the three restriction states: no restriction, size locked, and both size
// and move locked.
TEST_F(Keys, NudgingMovesOrGrowsByOneUnit)
{
    TfrView *free = add(gtMemo, 10, 10, 50, 20, "Free");
    TfrView *fixedSize = add(gtMemo, 10, 40, 50, 20, "FixedSize");
    fixedSize->Restrictions = reports::frrfDontSize;
    TfrView *fixed = add(gtMemo, 10, 70, 50, 20, "Fixed");
    fixed->Restrictions = reports::frrfDontSize | reports::frrfDontMove;
    DesignController &c = start();
    c.SelectAll();
    // True grows the objects: Free widens from 50 to 51. FixedSize cannot grow, so it moves one
    // unit right instead (left 10 to 11). Fixed neither moves nor grows.
    NudgeSelection(c, ArrowKey::Right, true);
    EXPECT_EQ(boxOf(*free), (ObjectBox{10, 10, 51, 20}));
    EXPECT_EQ(boxOf(*fixedSize), (ObjectBox{11, 40, 50, 20}));
    EXPECT_EQ(boxOf(*fixed), (ObjectBox{10, 70, 50, 20}));
    // False moves the objects: every object that may move rises one unit (Free to 9, FixedSize to
    // 39), and Fixed stays at 70.
    NudgeSelection(c, ArrowKey::Up, false);
    EXPECT_EQ(boxOf(*free), (ObjectBox{10, 9, 51, 20}));
    EXPECT_EQ(boxOf(*fixedSize), (ObjectBox{11, 39, 50, 20}));
    EXPECT_EQ(boxOf(*fixed), (ObjectBox{10, 70, 50, 20}));
    // One recorded change is made per nudge of the whole selection, not one per object.
    EXPECT_EQ(host.changesRecorded, 2);
}

TEST(KeyCommands, TheWindowsKeys)
{
    struct Case {
        int key;
        unsigned mods;
        // The number of selected objects, passed in as KeyContext.SelectedCount.
        int selected;
        KeyCommand command;
    };
    // Several keys depend on the selection count. Delete needs at least one selected object.
    // Return and Ctrl+B/I/U act only with exactly one. A plain or Alt arrow picks the nearest
    // object only with one selected, while Ctrl and Shift arrows move and resize even with two.
    const Case cases[] = {
        {Qt::Key_Escape, NoModifier, 0, KeyCommand::Escape},
        {Qt::Key_F11, NoModifier, 0, KeyCommand::ShowInspector},
        {Qt::Key_Insert, NoModifier, 0, KeyCommand::FieldsWindow},
        {Qt::Key_Delete, NoModifier, 1, KeyCommand::Delete},
        {Qt::Key_Delete, NoModifier, 0, KeyCommand::None},
        {Qt::Key_Return, NoModifier, 1, KeyCommand::EditObject},
        {Qt::Key_Return, CtrlModifier, 1, KeyCommand::TextEditor},
        {Qt::Key_Return, NoModifier, 2, KeyCommand::None},
        {Qt::Key_3, CtrlModifier, 2, KeyCommand::FrameWidthDigit},
        {Qt::Key_F, CtrlModifier, 2, KeyCommand::FrameAll},
        {Qt::Key_D, CtrlModifier, 2, KeyCommand::FrameNone},
        {Qt::Key_G, CtrlModifier, 0, KeyCommand::ToggleGrid},
        {Qt::Key_B, CtrlModifier, 1, KeyCommand::Bold},
        {Qt::Key_B, CtrlModifier, 2, KeyCommand::None},
        {Qt::Key_I, CtrlModifier, 1, KeyCommand::Italic},
        {Qt::Key_U, CtrlModifier, 1, KeyCommand::Underline},
        {Qt::Key_Delete, ShiftModifier, 1, KeyCommand::Cut},
        {Qt::Key_Insert, CtrlModifier, 1, KeyCommand::Copy},
        {Qt::Key_Insert, ShiftModifier, 0, KeyCommand::Paste},
        {Qt::Key_PageUp, NoModifier, 0, KeyCommand::ScrollUp},
        {Qt::Key_PageDown, NoModifier, 0, KeyCommand::ScrollDown},
        {Qt::Key_Left, CtrlModifier, 2, KeyCommand::Move},
        {Qt::Key_Left, ShiftModifier, 2, KeyCommand::Resize},
        {Qt::Key_Left, NoModifier, 1, KeyCommand::Nearest},
        {Qt::Key_Left, AltModifier, 1, KeyCommand::Nearest},
        {Qt::Key_Left, NoModifier, 2, KeyCommand::None},
    };
    for (const Case &k : cases) {
        KeyContext context;
        context.SelectedCount = k.selected;
        // The key and modifier values are streamed so that a failing row can be identified.
        EXPECT_EQ(ClassifyKey(k.key, k.mods, context).Command, k.command) << k.key << " " << k.mods;
    }
    KeyContext context;
    context.SelectedCount = 1;
    // A Ctrl+digit key also reports the digit itself, here 7.
    EXPECT_EQ(ClassifyKey(Qt::Key_7, CtrlModifier, context).Digit, 7);
    // Alt is passed on as a flag, apart from the command.
    EXPECT_TRUE(ClassifyKey(Qt::Key_Up, AltModifier, context).Alt);
    // Inside the size box, Delete is ignored and Return applies the box.
    context.InSizeBox = true;
    EXPECT_EQ(ClassifyKey(Qt::Key_Delete, NoModifier, context).Command, KeyCommand::None);
    EXPECT_EQ(ClassifyKey(Qt::Key_Return, NoModifier, context).Command, KeyCommand::ApplyBox);
    // Resets the context to its defaults before clearing ReportPage; with ReportPage false, Insert
    // yields no command.
    context = {};
    context.ReportPage = false;
    EXPECT_EQ(ClassifyKey(Qt::Key_Insert, NoModifier, context).Command, KeyCommand::None);
    // ReportPage is still false here as well, and with a button held, Escape yields no command
    // either.
    context.ButtonPressed = true;
    EXPECT_EQ(ClassifyKey(Qt::Key_Escape, NoModifier, context).Command, KeyCommand::None);

    // MapDialogPageKey rewrites the key and modifiers in place. Ctrl+X becomes Shift+Delete and
    // the call returns false, and Ctrl+C becomes Ctrl+Insert.
    int key = Qt::Key_X;
    unsigned mods = CtrlModifier;
    EXPECT_FALSE(MapDialogPageKey(key, mods));
    EXPECT_EQ(key, Qt::Key_Delete);
    EXPECT_EQ(mods, unsigned(ShiftModifier));
    key = Qt::Key_C;
    mods = CtrlModifier;
    MapDialogPageKey(key, mods);
    EXPECT_EQ(key, Qt::Key_Insert);
    EXPECT_EQ(mods, unsigned(CtrlModifier));
    key = Qt::Key_A;
    // Mods is still CtrlModifier from the Ctrl+C mapping, so this is Ctrl+A, and the call returns
    // true.
    EXPECT_TRUE(MapDialogPageKey(key, mods));
}

TEST_F(Keys, EscapeWhileInsertingGoesBackToTheSelectTool)
{
    DesignController &c = start();
    c.ChooseTool(ToolText);
    // The mouse move gives the text tool something to show in the overlay before Escape is
    // pressed.
    c.MouseMove({50, 50}, NoModifier);
    c.KeyPress(Qt::Key_Escape, NoModifier);
    EXPECT_EQ(c.Tool(), ToolSelect);
    // Escape must both restore the select tool and leave no overlay behind.
    EXPECT_TRUE(c.CurrentOverlay().empty());
}

} // namespace
