/*
 * Computes the geometry and step rules of the report library's small controls as plain functions
 * over integers and rectangles. These cover the drop-down list's size and on-screen place, a
 * scroll axis whose position stays between 0 and Range − Page, and the side a toolbar panel stacks
 * from. No state is kept between calls; ScrollAxis carries its own Page, Position and Range.
 */
#include "xmlreports/ControlRules.h"

#include <algorithm>

namespace xmlreports {

int ComboListHeight(int itemHeight, int itemCount, int dropDownCount)
{
    if (dropDownCount > 0 && itemCount > 0)
        return itemHeight * std::min(itemCount, dropDownCount) + 4;
    return itemHeight + 4;
}

int ComboListWidth(int listWidth, int controlWidth)
{
    return listWidth == 0 ? controlWidth - 1 : listWidth;
}

ComboListPlace PlaceComboList(const QRect &control, int fontHeight, int listWidth, int listHeight, int screenEnd)
{
    ComboListPlace place;
    const int controlBottom = control.top() + control.height();
    place.Rect = QRect(control.left(), controlBottom, listWidth, listHeight);
    // Example: control top 680, height 20 (bottom 700), font 16, list 164, screenEnd 768: 700 + 16
    // + 164 + 6 = 886 > 768, so the top moves to 680 − 164 − 2 = 514.
    if (controlBottom + fontHeight + listHeight + 6 > screenEnd) {
        place.Rect.moveTop(control.top() - listHeight - 2);
        place.Upward = true;
    }
    return place;
}

bool ScrollAxis::SetPosition(int value)
{
    // When Range is below Page the upper bound is negative, and max lifts the result to 0; Page
    // 50, Range 30 makes every value 0.
    const int clamped = std::max(0, std::min(value, Range - Page));
    if (clamped == Position)
        return false;
    Position = clamped;
    return true;
}

int ScrollAxis::Maximum() const
{
    return Range < Page ? 0 : Range - Page;
}

std::optional<int> ScrollAxis::Target(ScrollAction action, int thumb, int smallStep, int largeStep) const
{
    switch (action) {
    case ScrollAction::LineUp:
        return Position - smallStep;
    case ScrollAction::LineDown:
        return Position + smallStep;
    case ScrollAction::PageUp:
        return Position - largeStep;
    case ScrollAction::PageDown:
        return Position + largeStep;
    case ScrollAction::Thumb:
        return thumb;
    case ScrollAction::Top:
        return 0;
    case ScrollAction::Bottom:
        // Range itself lies past the last valid position; SetPosition clamps it to Range − Page.
        return Range;
    case ScrollAction::Other:
        break;
    }
    return std::nullopt;
}

PanelAlign ToolbarPanelAlign(bool verticalDock)
{
    return verticalDock ? PanelAlign::Top : PanelAlign::Left;
}

} // namespace xmlreports
