#pragma once
// The sizes and steps of the report library's small controls, apart from
// the widgets (xmlreports/ui/ReportControls.h): the flat combo box's list
// (height, width, opening upwards near the screen's bottom), one direction
// of the scrolling window (page, position and range, with the position kept
// inside and the scroll actions mapped to positions), and the side a
// toolbar panel sticks to.

#include <QRect>

#include <optional>

namespace xmlreports {

// ItemHeight × min(item count, DropDownCount) + 4 when both are above 0;
// one item high (+ 4) otherwise.
int ComboListHeight(int itemHeight, int itemCount, int dropDownCount);
// ListWidth, or the control's width − 1 when that is 0.
int ComboListWidth(int listWidth, int controlWidth);

struct ComboListPlace {
    QRect Rect;
    bool Upward = false;
};
// Under the control; when the control's bottom plus the font's height, the
// list and 6 pixels would pass the screen's end (the first row below it),
// above it and 2 pixels higher still.
ComboListPlace PlaceComboList(const QRect &controlOnScreen, int fontHeight, int listWidth, int listHeight,
                              int screenEnd);

enum class ScrollAction { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom, Other };

// One direction of the scrolling window: 32-bit page (the part seen),
// position and range.
struct ScrollAxis {
    int Page = 0;
    int Position = 0;
    int Range = 0;
    // Clamped to 0 .. Range − Page (0 when the range is below the page);
    // true when the position changed.
    bool SetPosition(int value);
    // The scroll bar's last position.
    int Maximum() const;
    // The position an action asks for (thumb: the thumb's position; bottom:
    // the range, which SetPosition clamps); none for other actions.
    std::optional<int> Target(ScrollAction action, int thumb, int smallStep, int largeStep) const;
};

// A toolbar panel in a vertical dock (its parent's parent aligned left or
// right) stacks from the top; elsewhere from the left.
enum class PanelAlign { Left, Top };
PanelAlign ToolbarPanelAlign(bool verticalDock);

} // namespace xmlreports
