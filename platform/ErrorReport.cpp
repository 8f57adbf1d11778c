#include "platform/ErrorReport.h"

#include <cstdio>

namespace platform {

void ErrorReport::report(const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

} // namespace platform
