/*
 * Connects platform event callbacks to script procedures. Each TfsXxxEvent adapter wraps one
 * script procedure. Its GetMethod gives the platform a closure that forwards the sender and
 * arguments to DoEvent, which packs them as Variants and runs the procedure through call, then
 * reads var arguments back with back. TfsEventHelper is the event property a script assigns a
 * procedure name to: SetValue finds the procedure, builds an adapter through EventClass, adds the
 * adapter to the program and installs its closure on the instance. Closures hold only a weak
 * token, so they do nothing once their adapter is destroyed.
 */
#include "script/EventAdapters.h"

#include "platform/TextCodec.h"
#include "platform/classlib/Events.h"
#include "script/ScriptLibrary.h"
#include "script/Script.h"
#include "script/Statements.h"

namespace script {

namespace classlib = platform::classlib;
using classlib::Closure;

namespace {

Variant objectValue(TObject *object)
{
    // A null sender reaches the script as handle 0.
    return Variant(object ? object->handle() : 0);
}

// The closure of an adapter: it does nothing once the adapter is gone.
template <class Event, class... Args>
auto bind(std::weak_ptr<typename Event::Token> token)
{
    // Only the weak token is captured, so lock fails once the adapter that owns the shared token
    // is gone, and the event is dropped instead of calling a destroyed adapter.
    return [token](TObject *sender, Args... args) {
        if (const auto t = token.lock())
            static_cast<Event *>(t->event)->DoEvent(sender, args...);
    };
}

} // namespace

// The token points back at this adapter and is the only way closures reach it.
TfsCustomEvent::TfsCustomEvent(TObject *instance, TfsProcVariable *handler)
    : Instance(instance), Handler(handler), token_(std::make_shared<Token>(Token{this}))
{
}

TfsCustomEvent::~TfsCustomEvent() = default;

void TfsCustomEvent::call(std::initializer_list<Variant> args)
{
    // A handler that is already running ignores the event, for example when its own code fires
    // that event again, so it does not re-enter itself.
    if (Handler->Executing)
        return;
    const int n = Handler->ParamCount();
    auto it = args.begin();
    // The iterator stops at the end, so parameters past the supplied values get null, and extra
    // values are ignored. Example: a handler with three parameters fired with one value gets the
    // sender, then null and null.
    for (int i = 0; i < n; ++i, it = it == args.end() ? it : it + 1) {
        TfsParamItem *param = Handler->Param(i);
        param->Value = it == args.end() ? Variant::null() : *it;
        // Each value is shaped to the parameter's declared rule before the procedure runs.
        ConformValue(param->Value, param->Rule);
    }
    // An event fired while no script runs (a dialog's button) runs one.
    const RunningScript running(runningScript ? runningScript : Handler->Program);
    try {
        Handler->GetValue();
    } catch (const std::bad_alloc &) {
        throw OutOfMemoryError();
    }
}

Variant TfsCustomEvent::back(int index) const
{
    // back reads a parameter after the handler ran, which is how values changed by the script
    // return to the caller.
    if (index >= Handler->ParamCount())
        throw ScriptError(QStringLiteral("Индекс списка вне границ (%1)").arg(index));
    return Handler->Param(index)->Value;
}

// --- the adapters

TfsCustomEvent *TfsNotifyEvent::Create(TObject *instance, TfsProcVariable *handler)
{
    return new TfsNotifyEvent(instance, handler);
}
Closure TfsNotifyEvent::GetMethod()
{
    return Closure(classlib::TNotifyEvent(bind<TfsNotifyEvent>(token())));
}
void TfsNotifyEvent::DoEvent(TObject *sender)
{
    call({objectValue(sender)});
}

TfsCustomEvent *TfsMouseEvent::Create(TObject *instance, TfsProcVariable *handler)
{
    return new TfsMouseEvent(instance, handler);
}
Closure TfsMouseEvent::GetMethod()
{
    return Closure(classlib::TMouseEvent(bind<TfsMouseEvent, int, int, int, int>(token())));
}
void TfsMouseEvent::DoEvent(TObject *sender, int button, int shift, int x, int y)
{
    call({objectValue(sender), Variant(button), Variant(shift), Variant(x), Variant(y)});
}

TfsCustomEvent *TfsMouseMoveEvent::Create(TObject *instance, TfsProcVariable *handler)
{
    return new TfsMouseMoveEvent(instance, handler);
}
Closure TfsMouseMoveEvent::GetMethod()
{
    return Closure(classlib::TMouseMoveEvent(bind<TfsMouseMoveEvent, int, int, int>(token())));
}
void TfsMouseMoveEvent::DoEvent(TObject *sender, int shift, int x, int y)
{
    call({objectValue(sender), Variant(shift), Variant(x), Variant(y)});
}

TfsCustomEvent *TfsKeyEvent::Create(TObject *instance, TfsProcVariable *handler)
{
    return new TfsKeyEvent(instance, handler);
}
Closure TfsKeyEvent::GetMethod()
{
    return Closure(classlib::TKeyEvent(bind<TfsKeyEvent, int &, int>(token())));
}
void TfsKeyEvent::DoEvent(TObject *sender, int &key, int shift)
{
    call({objectValue(sender), Variant(key), Variant(shift)});
    // Index 1 is the key, because index 0 is the sender.
    key = back(1).toInt();
}

TfsCustomEvent *TfsKeyPressEvent::Create(TObject *instance, TfsProcVariable *handler)
{
    return new TfsKeyPressEvent(instance, handler);
}
Closure TfsKeyPressEvent::GetMethod()
{
    return Closure(classlib::TKeyPressEvent(bind<TfsKeyPressEvent, QChar &>(token())));
}
void TfsKeyPressEvent::DoEvent(TObject *sender, QChar &key)
{
    call({objectValue(sender), Variant(QString(key))});
    // The key becomes the first character of whatever string the script left in the parameter.
    key = firstChar(back(1));
}

TfsCustomEvent *TfsCloseEvent::Create(TObject *instance, TfsProcVariable *handler)
{
    return new TfsCloseEvent(instance, handler);
}
Closure TfsCloseEvent::GetMethod()
{
    return Closure(classlib::TCloseEvent(bind<TfsCloseEvent, int &>(token())));
}
void TfsCloseEvent::DoEvent(TObject *sender, int &action)
{
    call({objectValue(sender), Variant(action)});
    action = back(1).toInt();
}

TfsCustomEvent *TfsCloseQueryEvent::Create(TObject *instance, TfsProcVariable *handler)
{
    return new TfsCloseQueryEvent(instance, handler);
}
Closure TfsCloseQueryEvent::GetMethod()
{
    return Closure(classlib::TCloseQueryEvent(bind<TfsCloseQueryEvent, bool &>(token())));
}
void TfsCloseQueryEvent::DoEvent(TObject *sender, bool &canClose)
{
    call({objectValue(sender), Variant(canClose)});
    canClose = back(1).toBool();
}

TfsCustomEvent *TfsCanResizeEvent::Create(TObject *instance, TfsProcVariable *handler)
{
    return new TfsCanResizeEvent(instance, handler);
}
Closure TfsCanResizeEvent::GetMethod()
{
    return Closure(classlib::TCanResizeEvent(bind<TfsCanResizeEvent, int &, int &, bool &>(token())));
}
void TfsCanResizeEvent::DoEvent(TObject *sender, int &newWidth, int &newHeight, bool &resize)
{
    call({objectValue(sender), Variant(newWidth), Variant(newHeight), Variant(resize)});
    // Indices 1 to 3 follow the order of the arguments passed to call.
    newWidth = back(1).toInt();
    newHeight = back(2).toInt();
    resize = back(3).toBool();
}

// --- the event member

TfsEventHelper::TfsEventHelper(const QByteArray &name, TfsEventClass eventClass)
    : TfsCustomHelper(name, fvtString, "String"), EventClass(eventClass)
{
}

Variant TfsEventHelper::GetValue()
{
    // Reading an event property always gives an empty string.
    return Variant(QString());
}

void TfsEventHelper::SetValue(const Variant &value)
{
    TObject *instance = Instance(ClassRef);
    Closure method;
    const QString name = value.toString();
    // The name "0" clears the event: method stays an empty closure and is still installed.
    if (name != QStringLiteral("0")) {
        TfsCustomVariable *found = Prog ? Prog->Find(platform::toCp1251(name)) : nullptr;
        if (!found || found->Kind != VarKind::Procedure)
            throw ScriptError(MessagesOf(Prog).SEventError);
        // A new adapter is made on each assignment and added to the program under an empty name.
        TfsCustomEvent *adapter = EventClass(instance, static_cast<TfsProcVariable *>(found));
        Prog->Add(QByteArray(), adapter);
        method = adapter->GetMethod();
    }
    // With no instance the name is still checked and the adapter is still created, but nothing is
    // installed.
    if (!instance)
        return;
    const classlib::PropInfo *p = instance->classInfo().find(platform::fromCp1251(Name()));
    // A property that is missing, is not a method, or has no setter is skipped without an error.
    if (p && p->kind() == classlib::Kind::Method && p->setMethod)
        p->setMethod(*instance, method);
}

} // namespace script
