#pragma once
// Opening an address or a file with the program the system associates with
// it (the shell's "open"). Whoever opens one on the user's behalf is handed
// the opener to use (the program's services, the map window's host), so that
// tests give their own.

#include <QUrl>

#include <functional>

namespace platform {

// Opens an address; false when none could start.
using UrlOpener = std::function<bool(const QUrl &)>;
// The system's handler.
bool openUrl(const QUrl &url);

} // namespace platform
