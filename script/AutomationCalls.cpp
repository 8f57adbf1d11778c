/*
 * Calls a member of an automation object by name while the script runs. GetValue and SetValue copy
 * the values of the helper's parameters into args_, and SetValue appends the value being written.
 * Both then hand the list to invoke. invoke checks the argument limit, looks up the member's id,
 * reverses the arguments and marks the put value as named for property writes. It turns any
 * failure code into a ScriptError that carries the code, the member name and the exception lines
 * the object filled.
 */
#include "script/AutomationCalls.h"

#include "platform/Automation.h"
#include "platform/TextCodec.h"
#include "script/ScriptLibrary.h"

#include <array>

namespace script {

TfsOLEHelper::TfsOLEHelper(const QByteArray &name) : TfsCustomHelper(name, fvtVariant, QByteArray()) {}

Variant TfsOLEHelper::GetValue()
{
    const int n = ParamCount();
    // args_ is resized on every call, so values left over from an earlier call with more arguments
    // never reach the object.
    args_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        args_[static_cast<size_t>(i)] = Param(i)->Value;
    Variant result;
    if (NeedResult) {
        // Only when a result is wanted is the member called as both method and property get, so
        // either kind of member can supply the value.
        invoke(n, &result, platform::DispatchMethod | platform::DispatchPropertyGet);
        return result;
    }
    // With no result wanted the member is called as a method only, and the script gets null back.
    invoke(n, nullptr, platform::DispatchMethod);
    return Variant::null();
}

void TfsOLEHelper::SetValue(const Variant &value)
{
    const int n = ParamCount();
    args_.resize(static_cast<size_t>(n) + 1);
    for (int i = 0; i < n; ++i)
        args_[static_cast<size_t>(i)] = Param(i)->Value;
    // The value goes last here, so invoke's reversal puts it first in the array sent, where the
    // single named put id refers.
    args_.back() = value;
    invoke(n + 1, nullptr, platform::DispatchPropertyPut);
}

void TfsOLEHelper::invoke(int count, Variant *result, unsigned flags)
{
    // The check keeps count within the fixed reversed array. A write with 64 parameters plus its
    // value fails here.
    if (count > kMaxArguments)
        throw ScriptError(MessagesOf(Prog).STooManyParams);
    platform::Dispatch *object = ParentValue.toDispatch();
    const QString name = platform::fromCp1251(Name());
    int id = -1;
    // An unknown name is reported by the call itself.
    object->idOfName(name, id);
    std::array<Variant, kMaxArguments> reversed;
    for (int i = 0; i < count; ++i)
        reversed[static_cast<size_t>(count - 1 - i)] = args_[static_cast<size_t>(i)];
    static const int putId[1] = {platform::kDispatchPropertyPut};
    const std::span<const int> named =
        flags == platform::DispatchPropertyPut ? std::span<const int>(putId) : std::span<const int>();
    platform::DispatchException info;
    const std::int32_t code =
        object->invoke(id, flags, std::span<Variant>(reversed.data(), static_cast<size_t>(count)), named, result, info);
    if (code == platform::kDispatchOk)
        return;
    // The code is printed as eight upper-case hex digits. For example, 0x1F gives "OLE
    // error:0000001F: Name".
    QString message = QStringLiteral("OLE error:") +
                      QString::number(static_cast<std::uint32_t>(code), 16).toUpper().rightJustified(8, u'0') +
                      QStringLiteral(": ") + name;
    if (!info.source.isEmpty())
        message += QStringLiteral("\r\nSource        ::  ") + info.source;
    if (!info.description.isEmpty())
        message += QStringLiteral("\r\nDescription ::  ") + info.description;
    if (!info.helpFile.isEmpty())
        message += QStringLiteral("\r\nHelp File     ::  ") + info.helpFile;
    throw ScriptError(message);
}

} // namespace script
