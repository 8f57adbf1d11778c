/*
 * Keeps one process-wide table of factories under a mutex. Program identifiers are matched without
 * regard to case because keys are upper-cased. Creation copies the factory out under the lock and
 * calls it afterwards.
 */
#include "platform/Automation.h"

#include <QHash>

#include <mutex>

namespace platform {

AutomationError::AutomationError(std::int32_t code, const QString &message)
    : std::runtime_error(message.toStdString()), code_(code)
{
}

namespace {

struct AutomationRegistry {
    std::mutex lock;
    QHash<QString, DispatchFactory> factories; // by upper-case identifier
};

AutomationRegistry &registry()
{
    static AutomationRegistry r;
    return r;
}

} // namespace

void registerAutomationClass(const QString &programId, DispatchFactory factory)
{
    AutomationRegistry &r = registry();
    const std::lock_guard guard(r.lock);
    r.factories.insert(programId.toUpper(), std::move(factory));
}

void unregisterAutomationClass(const QString &programId)
{
    AutomationRegistry &r = registry();
    const std::lock_guard guard(r.lock);
    r.factories.remove(programId.toUpper());
}

Variant createAutomationObject(const QString &programId)
{
    DispatchFactory factory;
    {
        AutomationRegistry &r = registry();
        const std::lock_guard guard(r.lock);
        factory = r.factories.value(programId.toUpper());
    }
    // The factory runs outside the lock, so it may itself register classes without deadlocking the
    // non-recursive mutex.
    Dispatch *object = factory ? factory() : nullptr;
    // An unknown identifier and a factory that returns null both end in this error.
    if (!object)
        throw AutomationError(kInvalidClassString, QStringLiteral("Недопустимая строка с указанием класса"));
    return Variant::dispatch(object);
}

} // namespace platform
