/*
 * Writes each reported message, shortened by boundedMessage, as one UTF-8 line on standard error.
 */
#include "platform/ErrorReport.h"

#include "platform/MessageText.h"

#include <cstdio>

namespace platform {

void ErrorReport::report(const QString &message)
{
    std::fprintf(stderr, "%s\n", boundedMessage(message).toUtf8().constData());
}

} // namespace platform
