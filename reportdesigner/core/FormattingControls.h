#pragma once
// What the toolbar's own controls decide without a window: the font box's
// list with the five most recently chosen fonts on top (kept in the settings
// store), the colour selector's button for a colour, and where a drop-down
// list and the font sample open.

#include "platform/gdi/FontEnumerator.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace reportdesigner {

// The settings key of the recent fonts (current user).
QString DefaultRecentFontsKey();

// The font box's list: the recent fonts (most recent first), then all fonts
// sorted, the recent ones again among them.
class FontListModel {
public:
    static constexpr int kMaxRecent = 5;

    bool ShowMRU = true;
    QString RegKey() const { return regKey_; }
    // An empty key sets the default again.
    void SetRegKey(const QString &key);

    const std::vector<platform::gdi::FontFamily> &Items() const { return items_; }
    int RecentCount() const { return recent_; }
    int IndexOf(const QString &name) const;

    // Lists the fonts of the enumerator (screen, then the printer's; a
    // failing printer is passed over) and puts the stored recent fonts on
    // top; a stored font no longer listed is written back empty.
    void Fill(const platform::gdi::FontEnumerator &fonts);
    // The user chose the item: it becomes the most recent font (the oldest
    // goes when there are five) and the store is written. The index to
    // select afterwards; the first item or none changes nothing.
    int Choose(int index);

private:
    void write() const;
    QString regKey_ = DefaultRecentFontsKey();
    std::vector<platform::gdi::FontFamily> items_;
    int recent_ = 0;
};

// The colour selector's table colours: the first sixteen of the colour-name
// table, row by row.
std::uint32_t SelectorColor(int tag);
// The button SetColor presses for a colour: its tag 0 to 15, 16 for no
// colour, -1 when the colour is none of them (the "other" button shows it).
int SelectorButtonFor(std::uint32_t color);

// A drop-down list under (or, near the screen's bottom, over) its box.
struct DropDownPlacement {
    QRect Rect;
    bool Upward = false;
};
DropDownPlacement PlaceDropDown(const QRect &boxOnScreen, int itemHeight, int dropDownCount, int itemCount,
                                const QRect &screen);
// The font sample window of a size beside the box's list: at the box's
// bottom-right corner, or left of the box when it would pass the screen's
// right edge; over the box when the list opens upward.
QRect PlaceFontPreview(const QRect &boxOnScreen, const QSize &preview, bool upward, const QRect &screen);

} // namespace reportdesigner
