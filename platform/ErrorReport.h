#pragma once
// Where an error goes that nobody up the stack can take: one raised inside a
// handler that Qt's event loop called (a script's click handler, a form's
// close query). No exception may cross the event loop, so the code that calls
// such a handler catches what it raises and hands the message here. The
// program installs its own message window at start; tests install one that
// records or fails; the default writes the message to the standard error
// output.

#include "platform/Service.h"

#include <QString>

namespace platform {

class ErrorReport {
public:
    virtual ~ErrorReport() = default;
    virtual void report(const QString &message);
};

// Hands the message to the service in use.
inline void reportError(const QString &message)
{
    Service<ErrorReport>::get().report(message);
}

// Runs the handler; whatever it raises goes to the error service instead of
// up the stack. True when it ran to its end.
template <class F>
bool guarded(F &&handler) noexcept
{
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportError(QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

} // namespace platform
