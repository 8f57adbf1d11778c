#include "platform/ui/UrlOpener.h"

#include <QDesktopServices>

namespace platform {

bool openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace platform
