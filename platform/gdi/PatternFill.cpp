/*
 * Works out which of a stroke's pen, brush, background colour and background mode differ from a
 * given state, as PatternSets bits.
 */
#include "platform/gdi/PatternFill.h"

namespace platform::gdi {

int patternSetsOver(const PatternStroke &s, const Pen &pen, const Brush &brush, Color bkColor, int bkMode)
{
    int sets = 0;
    if (!(s.pen == pen))
        sets |= kPatternSetsPen;
    if (!(s.brush == brush))
        sets |= kPatternSetsBrush;
    // Only the low 24 bits count, so a colour differing only above them sets nothing.
    if ((s.bkColor & 0xFFFFFF) != (bkColor & 0xFFFFFF))
        sets |= kPatternSetsBkColor;
    if (s.bkMode != bkMode)
        sets |= kPatternSetsBkMode;
    return sets;
}

} // namespace platform::gdi
