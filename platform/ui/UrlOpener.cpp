/*
 * Hands the address to the desktop opener and passes on whether something started.
 */
#include "platform/ui/UrlOpener.h"

#include "platform/gdi/DesktopOpen.h"

namespace platform {

bool openUrl(const QUrl &url)
{
    return gdi::openWithDesktop(url);
}

} // namespace platform
