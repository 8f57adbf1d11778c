// The design surface's gestures driven with synthetic pointer events: snapping,
// group and single resizes, band pickup, split drags, the rubber band, hit
// tests of thin objects and line drawing.

#include "DesignFixture.h"

using namespace designtest;

namespace {

// Empty subclass so these tests run under their own suite name with DesignFixture's page, host and
// helpers.
class Gestures : public DesignFixture {};

TEST_F(Gestures, SnappedMovesAddUpUntilAStepAndAdvanceByWholeSteps)
{
    // The memo spans x 80..176 and y 80..100, so the press at 100,90 lands inside it and starts a
    // move rather than a resize or a rubber band.
    TfrView *memo = add(gtMemo, 80, 80, 96, 20);
    DesignController &c = start();
    c.Options().GridSize = 8;
    c.MouseMove({100, 90}, NoModifier);
    c.MousePress({100, 90}, MouseButton::Left, NoModifier);
    struct Step {
        int x;
        int left;
    };
    // +3, +3, +3: the third reaches a step and moves 8; the 1 left over
    // counts with the next movements.
    const Step steps[] = {{103, 80}, {106, 80}, {109, 88}, {111, 88}, {116, 96}, {115, 96}};
    // Movement adds up between steps. 100 to 109 is 9, one whole step of 8, so Left goes from 80
    // to 88 with 1 carried. The next +2 gives 3, still short, so Left stays 88. Then +5 reaches 8,
    // so Left becomes 96. Moving back by 1 stays under a step and leaves 96.
    for (const Step &s : steps) {
        c.MouseMove({s.x, 90}, NoModifier, true, true);
        EXPECT_EQ(memo->Left, s.left) << "pointer at " << s.x;
        EXPECT_EQ(memo->Top, 80);
    }
    // The release comes after the memo moved twice, yet the host must see exactly one recorded
    // change for the whole gesture.
    c.MouseRelease({115, 90}, MouseButton::Left, NoModifier);
    EXPECT_EQ(host.changesRecorded, 1);
    EXPECT_TRUE(host.modified);
}

TEST_F(Gestures, AltInvertsSnapping)
{
    struct Case {
        bool gridAlign;
        unsigned modifiers;
        int leftAfterPlus3;
    };
    const Case cases[] = {
        {true, NoModifier, 80},   // snapped: 3 is below a step
        {true, AltModifier, 83},  // Alt: free
        {false, NoModifier, 83},  // grid alignment off: free
        {false, AltModifier, 80}, // Alt turns snapping on
    };
    // Each case clears the page and starts a fresh controller, so neither the memo nor the carried
    // remainder of one case reaches the next.
    for (const Case &k : cases) {
        page().Clear();
        TfrView *memo = add(gtMemo, 80, 80, 96, 20);
        DesignController &c = start();
        c.Options().GridSize = 8;
        c.Options().GridAlign = k.gridAlign;
        // The drag is one movement of +3 with grid 8. Snapping applies when GridAlign and Alt
        // differ, and then the memo stays at 80. Otherwise it moves freely to 83.
        drag({100, 90}, {{103, 90}}, k.modifiers);
        EXPECT_EQ(memo->Left, k.leftAfterPlus3) << k.gridAlign << " " << k.modifiers;
    }
}

TEST_F(Gestures, GroupResizeKeepsNeighboursAdjacent)
{
    // Three objects side by side; the frame 0..120 is dragged by its corner.
    const int distances[] = {60, 10, 7, 13, 1, -50};
    // The distances include growth, shrinking and widths not divisible by three. With dx 10 the
    // frame is 130 wide, and a third of that is 43.33. The checks below require the edges to still
    // meet and the widths to sum exactly to 120 + dx, so rounding may open no gap or overlap.
    for (int dx : distances) {
        page().Clear();
        TfrView *a = add(gtMemo, 0, 100, 40, 20);
        TfrView *b = add(gtMemo, 40, 100, 40, 20);
        TfrView *k = add(gtMemo, 80, 100, 40, 20);
        DesignController &c = start();
        c.Options().GridAlign = false;
        c.SelectAll();
        // Index 2 is k, the object whose bottom-right corner meets the selection frame's corner at
        // 120,120, where the drag starts.
        ASSERT_EQ(c.CornerObject(), 2);
        c.MouseMove({120, 120}, NoModifier);
        // A diagonal size cursor at the corner means the press below starts a group resize, not a
        // move.
        ASSERT_EQ(c.Cursor(), SurfaceCursor::SizeBackslash);
        drag({120, 120}, {{120 + dx, 120}});
        EXPECT_EQ(a->Left, 0);
        EXPECT_EQ(a->Left + a->Width, b->Left) << dx;
        EXPECT_EQ(b->Left + b->Width, k->Left) << dx;
        EXPECT_EQ(k->Left + k->Width, 120 + dx) << dx;
        EXPECT_EQ(a->Width + b->Width + k->Width, 120 + dx) << dx;
    }
}

TEST_F(Gestures, GroupResizeLeavesProtectedObjectsAndNeverTurnsTheFrameOver)
{
    TfrView *a = add(gtMemo, 0, 100, 40, 20);
    TfrView *locked = add(gtMemo, 40, 100, 40, 20);
    TfrView *k = add(gtMemo, 80, 100, 40, 20);
    locked->Restrictions = reports::frrfDontSize;
    DesignController &c = start();
    c.Options().GridAlign = false;
    c.SelectAll();
    c.MouseMove({120, 120}, NoModifier);
    c.MouseMove({120, 120}, NoModifier);
    c.MousePress({120, 120}, MouseButton::Left, NoModifier);
    // Dragging to 240 doubles the frame 0..120. a goes from 0..40 to 0..80, and k goes from
    // 80..120 to 160..240. The object with frrfDontSize keeps its box, so a now overlaps it.
    c.MouseMove({240, 120}, NoModifier, true, true);
    EXPECT_EQ(boxOf(*locked), (ObjectBox{40, 100, 40, 20}));
    EXPECT_EQ(boxOf(*a), (ObjectBox{0, 100, 80, 20}));
    EXPECT_EQ(boxOf(*k), (ObjectBox{160, 100, 80, 20}));
    // Far past the frame's left edge: that movement is not taken.
    c.MouseMove({-200, 120}, NoModifier, true, true);
    // A pointer at -200 would put the right edge left of the fixed left edge at 0 and turn the
    // frame over. That movement is dropped, so the work rectangle and k stay as the drag to 240
    // left them.
    EXPECT_EQ(c.WorkRect().right, 240);
    EXPECT_EQ(boxOf(*k), (ObjectBox{160, 100, 80, 20}));
    c.MouseRelease({-200, 120}, MouseButton::Left, NoModifier);
}

TEST_F(Gestures, GroupResizeOfAFrameWithoutWidthKeepsThatAxis)
{
    // Two vertical lines one above the other: the selection frame has no
    // width, so the horizontal scale cannot come from it.
    TfrView *upper = add(gtLine, 50, 10, 0, 40);
    TfrView *lower = add(gtLine, 50, 60, 0, 40);
    DesignController &c = start();
    c.Options().GridAlign = false;
    c.SelectAll();
    // The lower line ends at 50,100, the frame's bottom-right corner, so it is the corner object.
    ASSERT_EQ(c.CornerObject(), 1);
    c.MouseMove({50, 100}, NoModifier);
    ASSERT_EQ(c.Cursor(), SurfaceCursor::SizeBackslash);
    // Vertically the frame 10..100, which is 90 high, becomes 10..190 and doubles. upper keeps Top
    // 10 and gets height 80. lower goes to 10 + (60-10)*2 = 110 with height 80. The +10 in x is
    // ignored, so both lines stay at x 50 with width 0.
    drag({50, 100}, {{60, 190}});
    EXPECT_EQ(boxOf(*upper), (ObjectBox{50, 10, 0, 80}));
    EXPECT_EQ(boxOf(*lower), (ObjectBox{50, 110, 0, 80}));
}

TEST_F(Gestures, SingleResizeTurnsOverAndGoesOnWithTheOppositeEdge)
{
    TfrView *memo = add(gtMemo, 100, 100, 50, 20);
    DesignController &c = start();
    c.Options().GridAlign = false;
    c.SelectOnly(0);
    // 150,110 lies on the memo's right edge (100 + 50) at half its height, so a single horizontal
    // resize starts.
    c.MouseMove({150, 110}, NoModifier);
    ASSERT_EQ(c.Cursor(), SurfaceCursor::SizeHorizontal);
    c.MousePress({150, 110}, MouseButton::Left, NoModifier);
    struct Step {
        int x;
        ObjectBox box;
    };
    const Step steps[] = {
        {130, {100, 100, 30, 20}}, // the right edge in
        {70, {70, 100, 30, 20}},   // past the left edge: turned over
        {60, {60, 100, 40, 20}},   // now dragging the left edge
        {110, {100, 100, 10, 20}}, // back past the right edge
    };
    // Going past the opposite edge flips the box instead of giving a negative width. At 70 the
    // fixed left edge 100 becomes the right edge, so the box is 70..100. Later moves drag the new
    // left edge, and at 110 the box flips back to 100..110.
    for (const Step &s : steps) {
        c.MouseMove({s.x, 110}, NoModifier, true, true);
        EXPECT_EQ(boxOf(*memo), s.box) << "pointer at " << s.x;
    }
    c.MouseRelease({110, 110}, MouseButton::Left, NoModifier);
    // After the release the memo's width must still be positive.
    EXPECT_GT(memo->Width, 0);
}

TEST_F(Gestures, ABandDraggedAloneTakesTheObjectsInsideIt)
{
    struct Case {
        const char *what;
        unsigned modifiers;
        quint16 bandRestrictions;
        int insideTop, straddlingTop, bandTop;
    };
    const Case cases[] = {
        {"plain", NoModifier, 0, 120, 150, 110},
        // Alt also turns snapping on (grid 4): the band moves 8.
        {"Alt: the band alone", AltModifier, 0, 110, 150, 108},
        {"band not movable", NoModifier, reports::frrfDontMove, 110, 150, 100},
    };
    for (const Case &k : cases) {
        page().Clear();
        TfrBandView *band = addBand(reports::btMasterData, 100, 60);
        band->Restrictions = k.bandRestrictions;
        // The band covers y 100..160. inside (110..130) lies wholly within it, while straddling
        // (150..170) crosses its bottom and so stays put in every case.
        TfrView *inside = add(gtMemo, 10, 110, 50, 20);
        TfrView *straddling = add(gtMemo, 10, 150, 50, 20);
        DesignController &c = start();
        c.Options().GridAlign = false;
        // x 400 is clear of both texts, so the press hits only the band. The +10 drag moves the
        // band and, in the plain case, inside with it (120). With Alt the band moves alone, and
        // snapping at grid 4 turns 10 into 8. A band with frrfDontMove moves nothing.
        drag({400, 130}, {{400, 140}}, k.modifiers);
        EXPECT_EQ(inside->Top, k.insideTop) << k.what;
        EXPECT_EQ(straddling->Top, k.straddlingTop) << k.what;
        EXPECT_EQ(band->Top, k.bandTop) << k.what;
    }
}

TEST_F(Gestures, SplitDragMovesTheCommonEdge)
{
    struct Case {
        int hoverX;
        bool split;
        int d;
        ObjectBox left, right;
    };
    // a spans 100..150 and b spans 150..210. The hover cases show the split zone runs from x 148
    // to 152, while 147 and 153 miss it. The drags move the common edge: from 151 by +10 the edge
    // goes to 160. A move that would give either side width 0 (an edge at 100 or at 210) changes
    // nothing.
    const Case cases[] = {
        {151, true, 10, {100, 100, 60, 20}, {160, 100, 50, 20}},
        {148, true, -20, {100, 100, 30, 20}, {130, 100, 80, 20}},
        {152, true, -50, {100, 100, 50, 20}, {150, 100, 60, 20}}, // left width 0: nothing
        {152, true, 60, {100, 100, 50, 20}, {150, 100, 60, 20}},  // right width 0: nothing
        {147, false, 0, {100, 100, 50, 20}, {150, 100, 60, 20}},
        {153, false, 0, {100, 100, 50, 20}, {150, 100, 60, 20}},
    };
    for (const Case &k : cases) {
        page().Clear();
        TfrView *a = add(gtMemo, 100, 100, 50, 20);
        TfrView *b = add(gtMemo, 150, 100, 60, 20);
        DesignController &c = start();
        c.Options().GridAlign = false;
        c.SelectAll();
        c.MouseMove({k.hoverX, 110}, NoModifier);
        EXPECT_EQ(c.Cursor() == SurfaceCursor::Split, k.split) << k.hoverX;
        // Without a split cursor there is no split to drag, so the case ends after the cursor
        // check.
        if (!k.split)
            continue;
        drag({k.hoverX, 110}, {{k.hoverX + k.d, 110}});
        EXPECT_EQ(boxOf(*a), k.left) << k.hoverX << " by " << k.d;
        EXPECT_EQ(boxOf(*b), k.right) << k.hoverX << " by " << k.d;
    }
}

TEST_F(Gestures, RubberBandPrefersObjectsToBands)
{
    struct Case {
        const char *what;
        QPoint from, to;
        std::vector<int> selected;
    };
    // 0: a band 100..160, 1: a text inside it, 2: a text far below.
    const Case cases[] = {
        {"text and band touched", {5, 105}, {20, 115}, {1}},
        {"only the band touched", {400, 120}, {420, 130}, {0}},
        {"touching the corner exactly", {290, 290}, {300, 300}, {2}},
        {"drawn backwards", {305, 305}, {290, 290}, {2}},
        {"nothing", {600, 400}, {620, 420}, {}},
    };
    // Object 0 is the band at y 100..160, object 1 the text at 10..60 x 110..130, and object 2 the
    // text from 300,300. A rectangle that touches an object selects only objects. The band is
    // chosen only when nothing else is touched. Touching object 2's corner at 300,300 counts, and
    // a rectangle drawn from bottom-right to top-left is normalised first.
    for (const Case &k : cases) {
        page().Clear();
        addBand(reports::btMasterData, 100, 60);
        add(gtMemo, 10, 110, 50, 20);
        add(gtMemo, 300, 300, 50, 20);
        DesignController &c = start();
        c.Options().GridAlign = false;
        // Ctrl starts a rubber band also on an object.
        drag(k.from, {k.to}, CtrlModifier);
        std::vector<int> got;
        for (size_t i = 0; i < page().Objects.size(); ++i)
            if (page().Objects[i]->Selected)
                got.push_back(static_cast<int>(i));
        EXPECT_EQ(got, k.selected) << k.what;
        // SelectedCount must agree with the objects' Selected flags, including 0 when nothing was
        // caught.
        EXPECT_EQ(c.SelectedCount(), static_cast<int>(k.selected.size())) << k.what;
    }
}

TEST_F(Gestures, ThinObjectsAreHitBesideThemAndTheTopmostWins)
{
    add(gtLine, 100, 50, 0, 100);
    add(gtMemo, 200, 200, 50, 50);
    add(gtMemo, 220, 220, 50, 50);
    DesignController &c = start();
    struct Case {
        QPoint p;
        int hit;
    };
    // The line at x 100 runs from y 50 to 150 with width 0. It is hit up to 3 units on either side
    // (97 and 103 hit, 104 misses) and 3 past its end (153 hits, 154 misses). At 230,230 both
    // memos overlap and index 2, the later one, wins. 210,210 lies only in memo 1, and 260,260
    // only in memo 2.
    const Case cases[] = {{{103, 100}, 0}, {{97, 100}, 0}, {{104, 100}, -1}, {{100, 153}, 0}, {{100, 154}, -1},
                          {{230, 230}, 2}, {{210, 210}, 1}, {{260, 260}, 2},   {{150, 150}, -1}};
    for (const Case &k : cases)
        EXPECT_EQ(c.HitTest(k.p), k.hit) << k.p.x() << "," << k.p.y();
}

TEST_F(Gestures, ShiftTogglesAndAPressOnASelectedObjectKeepsTheSelection)
{
    add(gtMemo, 10, 10, 50, 20, "Memo1");
    add(gtMemo, 100, 10, 50, 20, "Memo2");
    DesignController &c = start();
    c.MousePress({20, 20}, MouseButton::Left, NoModifier);
    c.MouseRelease({20, 20}, MouseButton::Left, NoModifier);
    EXPECT_EQ(c.SingleSelected(), page().Objects[0].get());
    // Shift adds Memo2 to the selection rather than replacing it, which gives a two-object group
    // with a valid frame.
    c.MousePress({110, 20}, MouseButton::Left, ShiftModifier);
    c.MouseRelease({110, 20}, MouseButton::Left, ShiftModifier);
    EXPECT_EQ(c.SelectedCount(), 2);
    EXPECT_TRUE(c.FrameValid());
    // A plain press on an already selected object keeps the group, so that a group can be dragged
    // by any member.
    c.MousePress({20, 20}, MouseButton::Left, NoModifier);
    c.MouseRelease({20, 20}, MouseButton::Left, NoModifier);
    EXPECT_EQ(c.SelectedCount(), 2);
    // Shift on a selected object removes it. One object remains selected, yet SingleSelected is
    // expected to be null.
    c.MousePress({20, 20}, MouseButton::Left, ShiftModifier);
    c.MouseRelease({20, 20}, MouseButton::Left, ShiftModifier);
    EXPECT_EQ(c.SelectedCount(), 1);
    EXPECT_FALSE(page().Objects[0]->Selected);
    EXPECT_EQ(c.SingleSelected(), nullptr);
    // A right click on empty space unselects and still shows the pop-up.
    c.MousePress({400, 400}, MouseButton::Right, NoModifier);
    EXPECT_EQ(c.SelectedCount(), 0);
    EXPECT_EQ(host.popups, 1);
}

TEST_F(Gestures, APressWithoutMovementRecordsNothing)
{
    TfrView *memo = add(gtMemo, 10, 10, 50, 20);
    DesignController &c = start();
    // A press and release with no movement in between must record no change and leave the page
    // unmodified.
    drag({20, 20}, {});
    EXPECT_EQ(host.changesRecorded, 0);
    EXPECT_FALSE(host.modified);
    EXPECT_EQ(boxOf(*memo), (ObjectBox{10, 10, 50, 20}));
}

TEST_F(Gestures, DrawnLinesAreNormalised)
{
    struct Case {
        QPoint press, release;
        ObjectBox box;
    };
    // In each case the box takes the smaller coordinates as Left and Top and the differences as
    // sizes. Pressing at 100,50 and releasing at 20,60 gives 20,50 with 80 x 10. A horizontal line
    // keeps height 0.
    const Case cases[] = {
        {{100, 50}, {20, 60}, {20, 50, 80, 10}},
        {{50, 100}, {60, 20}, {50, 20, 10, 80}},
        {{10, 10}, {90, 10}, {10, 10, 80, 0}},
    };
    for (const Case &k : cases) {
        page().Clear();
        DesignController &c = start();
        c.Options().GridAlign = false;
        c.ChooseTool(ToolLine);
        drag(k.press, {k.release});
        ASSERT_EQ(page().Objects.size(), 1u);
        EXPECT_EQ(boxOf(*page().Objects[0]), k.box);
        EXPECT_EQ(page().Objects[0]->ObjectType, gtLine);
        EXPECT_FLOAT_EQ(page().Objects[0]->FrameWidth, 2.0f);
    }
    // A press and release on one point draws nothing.
    page().Clear();
    DesignController &c = start();
    c.ChooseTool(ToolLine);
    drag({40, 40}, {});
    EXPECT_TRUE(page().Objects.empty());
}

TEST_F(Gestures, TheLineToolStartsAtANearbyCornerOrTheNearestGridPoint)
{
    add(gtMemo, 101, 101, 50, 20);
    DesignController &c = start();
    c.Options().GridSize = 8;
    c.ChooseTool(ToolLine);
    c.MousePress({105, 103}, MouseButton::Left, NoModifier);
    // The press at 105,103 is 4 and 2 away from the memo's corner at 101,101, so the line starts
    // on that corner instead of on the grid.
    EXPECT_EQ(c.WorkRect().left, 101);
    EXPECT_EQ(c.WorkRect().top, 101);
    c.MouseRelease({105, 103}, MouseButton::Left, NoModifier);
    c.MousePress({300, 300}, MouseButton::Left, NoModifier);
    // 300 is 4 away from both 296 and 304 on grid 8. The expected 304 shows that a tie goes to the
    // higher grid point.
    EXPECT_EQ(c.WorkRect().left, 304);
    EXPECT_EQ(c.WorkRect().top, 304);
    c.MouseRelease({300, 300}, MouseButton::Left, NoModifier);
}

} // namespace

namespace {

// Empty subclass grouping the click and hover tests under their own suite name.
class Clicks : public DesignFixture {};

TEST_F(Clicks, DoubleClicksOpenTheEditorOrThePageOptionsAndEatTheirPress)
{
    TfrView *memo = add(gtMemo, 10, 10, 50, 20);
    DesignController &c = start();
    c.MousePress({20, 20}, MouseButton::Left, CtrlModifier);
    c.MouseRelease({20, 20}, MouseButton::Left, CtrlModifier);
    // Ctrl started a rubber band that caught the object.
    ASSERT_EQ(c.SelectedCount(), 1);
    // The memo is now selected, so the double click on it with Ctrl opens the host's editor for
    // exactly that object.
    c.DoubleClick({20, 20}, CtrlModifier);
    ASSERT_EQ(host.edited.size(), 1u);
    EXPECT_EQ(host.edited[0], memo);
    // The press that comes with the double click does nothing.
    c.MousePress({300, 300}, MouseButton::Left, NoModifier);
    EXPECT_EQ(c.SelectedCount(), 1);
    c.MouseRelease({300, 300}, MouseButton::Left, NoModifier);
    // A later full click on empty space does clear the selection, so only the single press after
    // the double click is skipped.
    c.MousePress({300, 300}, MouseButton::Left, NoModifier);
    c.MouseRelease({300, 300}, MouseButton::Left, NoModifier);
    EXPECT_EQ(c.SelectedCount(), 0);
    // A double click on empty space opens the page options instead of an object editor.
    c.DoubleClick({300, 300}, NoModifier);
    EXPECT_EQ(host.pageOptions, 1);
}

TEST_F(Clicks, LeavingTheSurfaceOrEscHidesTheInsertionOutline)
{
    DesignController &c = start();
    c.ChooseTool(ToolText);
    c.MouseMove({50, 50}, NoModifier);
    // With the text tool chosen, a hover shows one overlay item, the outline where a click would
    // insert. PointerLeave removes it, and the next hover brings it back.
    EXPECT_EQ(c.CurrentOverlay().size(), 1u);
    c.PointerLeave();
    EXPECT_TRUE(c.CurrentOverlay().empty());
    c.MouseMove({60, 60}, NoModifier);
    EXPECT_EQ(c.CurrentOverlay().size(), 1u);
    // Esc both returns to the select tool and drops the insertion outline.
    c.KeyPress(Qt::Key_Escape, NoModifier);
    EXPECT_EQ(c.Tool(), ToolSelect);
    EXPECT_TRUE(c.CurrentOverlay().empty());
}

TEST_F(Clicks, MarksFollowTheSelection)
{
    add(gtMemo, 10, 10, 50, 20);
    add(gtLine, 100, 10, 0, 40);
    DesignController &c = start();
    c.SelectOnly(0);
    Overlay marks = c.SelectionMarks();
    // Index 0 is the memo's top-left corner at 10,10.
    ASSERT_EQ(marks.size(), 8u); // corners and edge middles
    EXPECT_EQ(marks[0].from, QPoint(10, 10));
    c.SelectOnly(1);
    marks = c.SelectionMarks();
    ASSERT_EQ(marks.size(), 2u); // a line: its two ends
    // The line's second end is its bottom, 10 + 40 = 50.
    EXPECT_EQ(marks[1].from, QPoint(100, 50));
    c.SelectAll();
    marks = c.SelectionMarks();
    ASSERT_EQ(marks.size(), 6u); // no edge middles for a group
    // The group frame spans 10..100 x 10..50. Its last mark is the bottom-right corner at 100,50,
    // drawn in the corner colour.
    EXPECT_EQ(marks.back().color, kCornerMarkColor);
    EXPECT_EQ(marks.back().from, QPoint(100, 50));
    // While the button is down the marks are off the surface.
    c.MousePress({20, 20}, MouseButton::Left, NoModifier);
    // The press on the selected memo takes every overlay item off the surface. The release
    // restores the six group marks.
    EXPECT_TRUE(c.CurrentOverlay().empty());
    c.MouseRelease({20, 20}, MouseButton::Left, NoModifier);
    EXPECT_EQ(c.CurrentOverlay().size(), 6u);
}

} // namespace
