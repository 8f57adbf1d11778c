// The label dialogs and the style pickers as the dialog seams show them.

#include "dialogs/DialogSeams.h"
#include "dialogs/LabelDialogs.h"
#include "dialogs/MapWindowHost.h"
#include "dialogs/StylePickers.h"

#include <QPlainTextEdit>

namespace dialogs {

// Returns what the new-label dialog's Execute answers; answer is filled through it.
bool DialogSeams::AskNewLabel(MapWindowHost &map, NewLabelAnswer &answer)
{
    return NewLabel(map)->Execute(answer);
}

bool DialogSeams::ShowLabelEntry(MapWindowHost &map, int layer, int entry, const QString &mode)
{
    return ProLabel(map)->Execute(layer, entry, mode);
}

int DialogSeams::SelectPointStyle(MapWindowHost &map)
{
    // The point picker works over the map host's styles, and the int it returns is passed back
    // unchanged.
    return SelectPoints()->Execute(map.styles());
}

int DialogSeams::SelectLineStyle(MapWindowHost &map)
{
    return SelectLines()->Execute(map.styles());
}

int DialogSeams::SelectFillStyle(MapWindowHost &map)
{
    return SelectSymbols()->Execute(map.styles());
}

// Seeds the picker's font memo with the caller's font name. fontName and symbol are written only
// when Execute succeeds, so on cancel the caller's values stay as they were.
bool DialogSeams::SelectSymbol(QString &fontName, QChar &symbol)
{
    TSelectStyles *picker = SelectStyles();
    picker->MemoFont->setPlainText(fontName);
    if (!picker->Execute())
        return false;
    fontName = picker->FFontName;
    symbol = picker->FSymbol;
    return true;
}

} // namespace dialogs
