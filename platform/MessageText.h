#pragma once
// What a message may hold. A message is read by a person: a text of any size
// (a value of a damaged file quoted whole, a fault for each of a hundred
// thousand lines) must neither keep a window busy laying it out nor flood a
// terminal. Every message box and every message on the standard error output
// is bounded here (UserAnswers::messageDlg, ErrorReport); the readers that
// quote a file cut their values with cutText before they build a message.

#include <QString>
#include <QStringView>

namespace platform {

// The lines a message shows; the others are counted.
inline constexpr qsizetype kMessageLines = 25;
// The characters a line of a message shows.
inline constexpr qsizetype kMessageLineLength = 300;
// The characters of a value quoted from a file.
inline constexpr qsizetype kQuotedLength = 60;

// The text cut to `length` characters: a longer one keeps its beginning
// (never half a character) followed by "… (знаков: N)", N its whole length.
QString cutText(QStringView text, qsizetype length = kQuotedLength);

// The text as a message shows it: its first kMessageLines lines, each cut to
// kMessageLineLength characters, then "… и ещё строк: N" for the lines left
// out; its lines end in line feeds, whether they were parted by a line feed,
// a carriage return alone (the report library's messages) or both. A text
// within the bounds comes back as it is, but for its line ends.
QString boundedMessage(QStringView text);

// What the user is told when the pages asked for (a typed list, blank for
// all, and 1 for odd or 2 for even ones) are no page of the `pageCount` the
// report has: "Страниц «9» в отчёте нет: в нём 3 стр.".
QString noPageChosenMessage(QStringView list, int pageCount, int parity);

} // namespace platform
