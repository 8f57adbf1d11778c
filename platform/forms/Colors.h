#pragma once
// Colour values of the class library (0x00BBGGRR, red lowest; system colours
// 0xFF000000 plus the index; clNone and clDefault) and Qt's colours. A system
// colour takes the matching role of the application's palette, so a script's
// clBtnFace looks like the program's own buttons.

#include <QColor>

namespace platform::forms {

inline constexpr int clNone = 0x1FFFFFFF;
inline constexpr int clDefault = 0x20000000;

// The Qt colour of a colour value; an invalid QColor for clNone and
// clDefault (the widget keeps its own).
QColor toQColor(int color);
// The colour value of a Qt colour (plain, red lowest).
int fromQColor(const QColor &color);

} // namespace platform::forms
