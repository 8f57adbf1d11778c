/*
 * Turns the class library's colour values into Qt colours and back. A value whose top byte is all
 * ones is a system colour. Its low byte is an index that picks a role of the application's palette
 * where one is listed, and otherwise the gdi layer's system colour. Any other value keeps its low
 * 24 bits as a plain colour.
 */
#include "platform/forms/Colors.h"

#include "platform/gdi/SystemColors.h"

#include <QApplication>
#include <QPalette>

namespace platform::forms {

namespace {

// The palette role of each system colour index that has one.
bool paletteRole(int index, QPalette::ColorGroup &group, QPalette::ColorRole &role)
{
    // Every index but 17 reads the Active group; 17 reads the Disabled group's text colour.
    group = QPalette::Active;
    switch (index) {
    case 1: role = QPalette::Window; return true;            // COLOR_BACKGROUND
    case 4: case 30: role = QPalette::Window; return true;   // COLOR_MENU, COLOR_MENUBAR
    case 5: role = QPalette::Base; return true;              // COLOR_WINDOW
    case 6: role = QPalette::Shadow; return true;            // COLOR_WINDOWFRAME
    case 7: role = QPalette::WindowText; return true;        // COLOR_MENUTEXT
    case 8: role = QPalette::Text; return true;              // COLOR_WINDOWTEXT
    case 12: role = QPalette::Window; return true;           // COLOR_APPWORKSPACE
    case 13: case 29: role = QPalette::Highlight; return true;
    case 14: role = QPalette::HighlightedText; return true;
    case 15: role = QPalette::Button; return true;           // COLOR_BTNFACE
    case 16: role = QPalette::Mid; return true;              // COLOR_BTNSHADOW
    case 17: group = QPalette::Disabled; role = QPalette::Text; return true; // COLOR_GRAYTEXT
    case 18: role = QPalette::ButtonText; return true;
    case 20: role = QPalette::Light; return true;            // COLOR_BTNHIGHLIGHT
    case 21: role = QPalette::Shadow; return true;           // COLOR_3DDKSHADOW
    case 22: role = QPalette::Midlight; return true;         // COLOR_3DLIGHT
    case 23: role = QPalette::ToolTipText; return true;      // COLOR_INFOTEXT
    case 24: role = QPalette::ToolTipBase; return true;      // COLOR_INFOBK
    case 26: role = QPalette::Link; return true;             // COLOR_HOTLIGHT
    default: return false;
    }
}

} // namespace

QColor toQColor(int color)
{
    // Both give an invalid QColor, which callers take as keeping the widget's own colour.
    if (color == clNone || color == clDefault)
        return {};
    const auto value = static_cast<std::uint32_t>(color);
    // Example: 0xFF00000F has the top byte set and index 15, which reads the palette's Button
    // colour.
    if ((value & 0xFF000000u) == 0xFF000000u) {
        const int index = static_cast<int>(value & 0xFFu);
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        // Without a QApplication there is no palette, so even a listed index falls back to the gdi
        // system colour.
        if (qApp && paletteRole(index, group, role))
            return QApplication::palette().color(group, role);
        return gdi::toQColor(gdi::systemColor(index));
    }
    // The top byte is dropped and the rest is read as 0x00BBGGRR, so 0x000000FF gives pure red.
    return gdi::toQColor(value & 0xFFFFFFu);
}

int fromQColor(const QColor &color)
{
    return static_cast<int>(gdi::fromQColor(color));
}

} // namespace platform::forms
