#pragma once
// The text object's line breaking, without a canvas: lines wrapped at a
// width measured by a text measurer (the canvas's font metrics in use, a
// fixed-width measurer in tests), with hyphenation of Russian words, and the
// paragraph-end marker (character 1) after each paragraph's last line.

#include "platform/Hyphenation.h"
#include "platform/gdi/TextMeasure.h"

#include <QString>
#include <QStringList>

namespace reports {

inline constexpr QChar kParagraphEnd = QChar(1);

// The measuring interface and the hyphenation the XML report library shares
// live in the platform layer; the engine names them as its own.
using platform::gdi::CanvasMeasurer;
using platform::gdi::FixedWidthMeasurer;
using platform::gdi::TextMeasurer;
using platform::HyphenationPoints;

// Wraps one memo line at `width` and appends the lines to `out`; a
// paragraph's last line ends with the marker, a hyphenated line with "-".
// Never loses a character: a word wider than the line is cut where it
// overflows.
void WrapLine(const QString &line, int width, bool wordBreak, const TextMeasurer &measurer, QStringList &out);

} // namespace reports
