#pragma once
// Opening a file or an address with the program the desktop associates with
// it (the shell's "open"). Where the desktop's opener (xdg-open) is
// installed it goes through it; its answer comes when it ends, which after
// starting a program may be much later, so an opener that ends in failure
// (no program for that kind of file, the file gone) is reported then, as a
// warning that names the file. Elsewhere Qt's desktop services open it.

#include <QString>
#include <QUrl>

namespace platform::gdi {

// False when nothing could be started.
bool openWithDesktop(const QUrl &url);

// The warning for an opener that ended with this exit code (the desktop
// opener's: 2 the file is missing, 3 nothing to open it with).
QString desktopOpenFailure(const QUrl &url, int exitCode);

} // namespace platform::gdi
