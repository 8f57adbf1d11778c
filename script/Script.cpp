#include "script/Script.h"

#include "platform/TextCodec.h"
#include "platform/classlib/Properties.h"
#include "platform/classlib/Types.h"
#include "script/AnsiText.h"
#include "script/Builder.h"
#include "script/ScriptLibrary.h"
#include "script/Statements.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace script {

namespace classlib = platform::classlib;

const ClassInfo &TfsScript::staticClassInfo()
{
    static const classlib::PropInfo props[] = {
        classlib::PropInfo{"SyntaxType", &classlib::tiString,
                           [](const TObject &o) { return Variant(static_cast<const TfsScript &>(o).SyntaxType); },
                           [](TObject &o, const Variant &v) { static_cast<TfsScript &>(o).SyntaxType = v.toString(); }},
    };
    static const ClassInfo info = classlib::makeClassInfo<TfsScript, classlib::TComponent>("TfsScript", props);
    return info;
}

TfsScript::TfsScript(ScriptLibrary &library, classlib::TComponent *owner)
    : classlib::TComponent(owner), library_(library),
      mainStatement_(new TfsStatement(this, QByteArray(), QByteArray()))
{
}

const ScriptMessages &MessagesOf(const TfsScript *script)
{
    static const ScriptMessages builtIn;
    return script ? script->Library().Messages : builtIn;
}

TfsScript::~TfsScript()
{
    Clear();
    ClearRTTI();
    // What stays: the system items.
    for (const auto &entry : takeOut([](TfsObject *) { return true; }))
        delete entry.second;
    delete mainStatement_;
}

// ---------------------------------------------------------------------------
// Registry

TfsScript::Items::const_iterator TfsScript::at(int index) const
{
    if (index < 0 || index >= Count())
        throw ScriptError(QStringLiteral("Индекс списка вне границ (%1)").arg(index));
    if (cursorIndex_ < 0 || index < cursorIndex_ / 2) {
        cursor_ = items_.begin();
        cursorIndex_ = 0;
    }
    cursor_ = std::next(cursor_, index - cursorIndex_);
    cursorIndex_ = index;
    return cursor_;
}

template <class Pick>
TfsScript::Items TfsScript::takeOut(Pick pick)
{
    cursorIndex_ = -1;
    // The entries move over node by node: nothing is allocated, so that a
    // script is cleared and freed when the memory has run out (a list of
    // entries made here would be the allocation that fails).
    Items taken;
    for (auto it = items_.begin(); it != items_.end();) {
        if (pick(it->second)) {
            const auto next = std::next(it);
            taken.insert(taken.end(), items_.extract(it));
            it = next;
        } else {
            ++it;
        }
    }
    return taken;
}

void TfsScript::Add(const QByteArray &name, TfsObject *item)
{
    cursorIndex_ = -1;
    // Before the entries of the same name: the newest is found first.
    items_.emplace_hint(items_.lower_bound(name), name, item);
    if (auto *v = dynamic_cast<TfsCustomVariable *>(item))
        v->OwnerTag = OwnerTag;
}

void TfsScript::Remove(TfsObject *item)
{
    const auto it = std::find_if(items_.begin(), items_.end(), [item](const auto &e) { return e.second == item; });
    if (it != items_.end()) {
        cursorIndex_ = -1;
        items_.erase(it);
    }
}

TfsCustomVariable *TfsScript::FindLocal(const QByteArray &name) const
{
    if (name.isEmpty())
        return nullptr;
    const auto it = items_.lower_bound(name);
    if (it != items_.end() && ansiSameText(it->first, name))
        return dynamic_cast<TfsCustomVariable *>(it->second);
    return nullptr;
}

TfsCustomVariable *TfsScript::Find(const QByteArray &name) const
{
    for (const TfsScript *s = this; s; s = s->ParentScript)
        if (TfsCustomVariable *v = s->FindLocal(name))
            return v;
    return nullptr;
}

TfsClassVariable *TfsScript::FindClass(const QByteArray &name) const
{
    TfsCustomVariable *v = Find(name);
    return v && v->Kind == VarKind::ClassEntry ? static_cast<TfsClassVariable *>(v) : nullptr;
}

void TfsScript::freeStatements()
{
    mainStatement_->Clear();
    CodeLines.clear();
}

namespace {

bool isSystemItem(const TfsObject *object)
{
    const auto *v = dynamic_cast<const TfsCustomVariable *>(object);
    return dynamic_cast<const TfsRTTIModule *>(object) || (v && v->OwnerTag == 1);
}

} // namespace

void TfsScript::Clear()
{
    const Items drop = takeOut([](TfsObject *o) { return !isSystemItem(o); });
    // The statements first: they refer to the items, never the other way.
    freeStatements();
    for (const auto &entry : drop)
        delete entry.second;
}

void TfsScript::ClearItems(intptr_t owner)
{
    RemoveItemsOf(owner);
    freeStatements();
}

void TfsScript::RemoveItemsOf(intptr_t owner)
{
    const Items drop = takeOut([owner](TfsObject *o) {
        const auto *v = dynamic_cast<const TfsCustomVariable *>(o);
        return v && v->OwnerTag == owner;
    });
    // The last first, all out of the registry before any is freed.
    for (auto it = drop.rbegin(); it != drop.rend(); ++it)
        delete it->second;
}

void TfsScript::AddRTTI()
{
    if (ModulesAdded)
        return;
    const intptr_t saved = OwnerTag;
    OwnerTag = 1;
    for (TfsModuleFactory make : library_.RTTIModules())
        Add(QByteArray(), make(this));
    OwnerTag = saved;
    ModulesAdded = true;
}

void TfsScript::ClearRTTI()
{
    if (!ModulesAdded)
        return;
    for (const auto &entry : takeOut(isSystemItem))
        delete entry.second;
    ModulesAdded = false;
}

// ---------------------------------------------------------------------------
// Registration

void TfsScript::AddType(const QByteArray &name, int typeCode)
{
    if (!Find(name))
        Add(name, new TfsTypeVariable(name, typeCode, name));
}

TfsClassVariable *TfsScript::AddClass(const ClassInfo &classRef, const QByteArray &ancestor)
{
    const QByteArray name = classRef.name();
    if (Find(name))
        return nullptr;
    auto *entry = new TfsClassVariable(classRef, ancestor, this);
    if (TfsClassVariable *parent = FindClass(ancestor))
        entry->DefProperty = parent->DefProperty;
    Add(name, entry);
    return entry;
}

void TfsScript::AddConst(const QByteArray &name, const QByteArray &typeName, const Variant &value)
{
    if (Find(name))
        return;
    auto *v = new TfsVariable(name, TypeCodeOfName(typeName, this), typeName);
    v->Value = value;
    v->IsReadOnly = true;
    Add(name, v);
}

void TfsScript::AddVariable(const QByteArray &name, const QByteArray &typeName, const Variant &value)
{
    if (Find(name))
        return;
    auto *v = new TfsVariable(name, TypeCodeOfName(typeName, this), typeName);
    v->Value = value;
    // A host's Boolean keeps True or False, as a script's does.
    if (v->Typ == fvtBool) {
        v->Rule = ValueRule::Boolean;
        ConformValue(v->Value, v->Rule);
    }
    Add(name, v);
}

void TfsScript::AddObject(const QByteArray &name, TObject *instance)
{
    AddVariable(name, instance ? QByteArray(instance->classInfo().name()) : QByteArray("TObject"),
                Variant(instance ? instance->handle() : 0));
}

namespace {

void addEnum(TfsScript &script, const QByteArray &typeName, const QByteArray &names, bool bits)
{
    script.Add(typeName, new TfsVariable(typeName, fvtEnum, typeName));
    qint64 value = bits ? 1 : 0;
    for (const QByteArray &raw : names.split(',')) {
        const QByteArray name = raw.trimmed();
        auto *v = new TfsVariable(name, fvtEnum, typeName);
        v->Value = Variant(value);
        v->IsReadOnly = true;
        script.Add(name, v);
        value = bits ? value * 2 : value + 1;
    }
}

} // namespace

void TfsScript::AddEnum(const QByteArray &typeName, const QByteArray &names)
{
    addEnum(*this, typeName, names, false);
}

void TfsScript::AddEnumSet(const QByteArray &typeName, const QByteArray &names)
{
    addEnum(*this, typeName, names, true);
}

TfsMethodHelper *TfsScript::AddMethod(const QByteArray &syntax, TfsCallMethod handler, const QByteArray &category,
                                      const QByteArray &description)
{
    auto *m = new TfsMethodHelper(syntax, this);
    m->OnCall = std::move(handler);
    m->Category = category;
    m->Description = description.isEmpty() ? m->Name() : description;
    Add(m->Name(), m);
    return m;
}

TfsMethodHelper *TfsScript::AddArrayParamMethod(const QByteArray &syntax, TfsCallMethodArray handler,
                                                const QByteArray &category, const QByteArray &description)
{
    auto *m = new TfsMethodHelper(syntax, this);
    m->OnCallArray = std::move(handler);
    m->Category = category;
    m->Description = description.isEmpty() ? m->Name() : description;
    Add(m->Name(), m);
    return m;
}

void AddCoreItems(TfsScript &script)
{
    const intptr_t saved = script.OwnerTag;
    script.OwnerTag = 1;
    static const struct {
        const char *name;
        int code;
    } types[] = {
        {"Byte", fvtInt},      {"Word", fvtInt},       {"Integer", fvtInt},   {"Longint", fvtInt},
        {"Cardinal", fvtInt},  {"TColor", fvtInt},     {"Boolean", fvtBool},  {"Real", fvtFloat},
        {"Single", fvtFloat},  {"Double", fvtFloat},   {"Extended", fvtFloat}, {"Currency", fvtFloat},
        {"TDate", fvtFloat},   {"TTime", fvtFloat},    {"TDateTime", fvtFloat}, {"Char", fvtChar},
        {"String", fvtString}, {"Variant", fvtVariant}, {"Pointer", fvtVariant}, {"Array", fvtArray},
        {"Constructor", fvtConstructor},
    };
    for (const auto &t : types)
        script.AddType(t.name, t.code);
    script.AddConst("True", "Boolean", Variant(true));
    script.AddConst("False", "Boolean", Variant(false));
    script.AddConst("nil", "Variant", Variant::byte(0));
    script.AddConst("Null", "Variant", Variant::null());
    // Once: the system library adds them too.
    if (script.FindLocal("__StringHelper")) {
        script.OwnerTag = saved;
        return;
    }
    script.Add("__StringHelper", new TfsStringHelper);
    auto *arrays = new TfsArrayHelper("__ArrayHelper", 3, fvtVariant, QByteArray());
    arrays->Param(1)->IsOptional = true;
    arrays->Param(2)->IsOptional = true;
    script.Add("__ArrayHelper", arrays);
    script.OwnerTag = saved;
}

// ---------------------------------------------------------------------------
// Compiling and running

namespace {

[[noreturn]] void refuseForMemoryBudget()
{
    throw platform::MemoryBudgetExceeded();
}

} // namespace

bool TfsScript::Compile()
{
    ErrorMessage.clear();
    TfsILParser parser(library_, *this);
    parser.SelectLanguage(SyntaxType);
    // What compiling makes counts against the memory budget (that of the
    // run under way, if any): past it the compilation fails at once, at
    // whatever it was making. The language's grammar, read once for the
    // library, is not the script's.
    struct Budget {
        platform::MemoryBudget *saved = platform::memoryBudget;
        platform::MemoryBudget own;
        ~Budget() { platform::memoryBudget = saved; }
    } budget;
    budget.own.limit = budget.saved ? budget.saved->limit : MemoryLimitOf(this);
    budget.own.passed = &refuseForMemoryBudget;
    platform::memoryBudget = &budget.own;
    try {
        // The text's copies count too: the lines, their join and the
        // parser's own.
        platform::HeldMemory source;
        QByteArrayList lines;
        for (int i = 0; i < Lines.Count(); ++i) {
            lines << platform::toCp1251(Lines.Get(i));
            source.add(platform::textBytes(lines.back().size(), 1) + platform::heapBytes(sizeof(QByteArray)));
        }
        const QByteArray text = JoinScriptLines(lines);
        source.add(2 * platform::textBytes(text.size(), 1));
        if (parser.SourceToIL(text))
            ILToObjects(parser, *this);
    } catch (const std::bad_alloc &) {
        if (ErrorMessage.isEmpty())
            ErrorMessage = platform::toCp1251(OutOfMemoryError().message());
    } catch (const std::exception &e) {
        // A unit that cannot be read, a grammar that refers to no rule.
        if (ErrorMessage.isEmpty())
            ErrorMessage = platform::toCp1251(QString::fromUtf8(e.what()));
    }
    const bool ok = ErrorMessage.isEmpty();
    if (ok)
        ErrorPosition.clear();
    return ok;
}

void ILToObjects(TfsILParser &parser, TfsScript &script)
{
    TfsBuilder builder(script, parser);
    builder.Build(parser.ILDocument().Root());
}

void TfsScript::Execute()
{
    struct Reset {
        TfsScript *s;
        ~Reset() { s->ExitRequested = s->Terminated = s->IsRunning = false; }
    } reset{this};
    ExitRequested = Terminated = false;
    // A break or continue left over from an earlier run does not cut this one.
    BreakRequested = ContinueRequested = false;
    IsRunning = true;
    IsMainProgram = true;
    const RunningScript running(this);
    try {
        mainStatement_->Execute();
    } catch (const ScriptStopped &) {
        // The host stopped it inside a long operation: a stop as any other.
    } catch (const ScriptOutOfMemory &) {
        // Past the memory budget, or raised so by a procedure an event
        // called: what the script holds goes, then the error.
        ReleaseHeld();
        throw;
    } catch (const std::bad_alloc &) {
        ReleaseHeld();
        throw OutOfMemoryError();
    }
}

void TfsScript::Terminate()
{
    ExitRequested = true;
    Terminated = true;
    for (const auto &e : items_)
        if (auto *v = dynamic_cast<TfsCustomVariable *>(e.second); v && v->Kind == VarKind::Procedure)
            static_cast<TfsProcVariable *>(v)->Program->Terminate();
}

constinit thread_local int stepsBeforePoll = 0;

namespace {

// A monotonic clock cheap enough to read every few hundred steps (a few
// nanoseconds: its ticks are some milliseconds apart, fine enough for looks
// about every millisecond and questions every 20), in nanoseconds.
std::int64_t cheapClock()
{
#ifdef CLOCK_MONOTONIC_COARSE
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
#else
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

} // namespace

void PollHost(TfsScript *script)
{
    // The clock is read after as many steps as took about a millisecond the
    // last time, at most 256 (a tight loop stays cheap), down to every step
    // when steps are slow calls (a document saved each pass): the host is
    // then asked every 20 ms of running, whatever a step costs, and only a
    // single call longer than that, that asks no one itself, makes a stop
    // late by its own time.
    constexpr std::int64_t kMostStepsBetweenLooks = 256;
    constexpr std::int64_t kLookInterval = 1000000;
    constexpr std::int64_t kPollInterval = 20000000;
    thread_local std::int64_t lastPoll = 0, lastLook = 0;
    thread_local std::int64_t stepsBetweenLooks = 1;
    thread_local bool polling = false;
    // Past the memory budget the run stops here, between two steps (the
    // host hears ScriptOutOfMemory).
    if (platform::memoryBudgetPassed())
        throw platform::MemoryBudgetExceeded();
    stepsBeforePoll = kMostStepsBetweenLooks;
    if (polling)
        return;
    TfsScript *host = script;
    while (host && !host->OnPoll)
        host = host->ParentScript;
    if (!host)
        return;
    const std::int64_t now = cheapClock();
    const std::int64_t since = now - lastLook;
    lastLook = now;
    if (since > kLookInterval)
        stepsBetweenLooks = std::max<std::int64_t>(1, stepsBetweenLooks * kLookInterval / since);
    else
        stepsBetweenLooks = std::min(kMostStepsBetweenLooks, stepsBetweenLooks * 2);
    stepsBeforePoll = static_cast<int>(stepsBetweenLooks);
    if (now - lastPoll < kPollInterval)
        return;
    lastPoll = now;
    // What the host does meanwhile (its windows' handlers) is its own: the
    // platform's long loops in there are not the script's to stop, nor is
    // its memory the script's.
    struct Polling {
        platform::WorkCheck check = platform::workCheck;
        platform::MemoryBudget *budget = platform::memoryBudget;
        Polling()
        {
            polling = true;
            platform::workCheck = nullptr;
            platform::memoryBudget = nullptr;
        }
        ~Polling()
        {
            polling = false;
            platform::workCheck = check;
            platform::memoryBudget = budget;
        }
    } guard;
    host->OnPoll(script);
}

thread_local TfsScript *runningScript = nullptr;

void CheckRunningScript()
{
    PollDuringWork(runningScript);
}

void PollDuringWork(TfsScript *script)
{
    if (!script)
        return;
    stepsBeforePoll = 0;
    PollHost(script);
    // A stop of an enclosing script (the report's main script, when the
    // work is an expression's of a script of its own) stops it too.
    for (const TfsScript *s = script; s; s = s->ParentScript)
        if (s->Terminated)
            throw ScriptStopped();
}

std::int64_t MemoryLimitOf(TfsScript *script)
{
    while (script->ParentScript)
        script = script->ParentScript;
    if (script->SharedMemoryLimit() > 0)
        return script->SharedMemoryLimit();
    const std::int64_t room = platform::defaultMemoryLimit();
    return script->MemoryLimit > 0 ? std::min<std::int64_t>(platform::memoryHeld() + script->MemoryLimit, room) : room;
}

void MemoryBudgetPassed()
{
    stepsBeforePoll = 0;
}

SharedMemoryBudget::SharedMemoryBudget(TfsScript &script) : top_(script.topScript())
{
    saved_ = top_->sharedMemoryLimit_;
    if (saved_ == 0)
        top_->sharedMemoryLimit_ = std::max<std::int64_t>(1, MemoryLimitOf(top_));
}

SharedMemoryBudget::~SharedMemoryBudget()
{
    top_->sharedMemoryLimit_ = saved_;
}

void CheckStringLength(qint64 length)
{
    if (length > kMaxStringLength)
        throw ScriptError(QStringLiteral("Слишком длинная строка: больше %1 символов").arg(kMaxStringLength));
}

void CheckArrayElements(qint64 count)
{
    if (count > kMaxArrayElements)
        throw platform::VariantError(QStringLiteral("Недостаточно памяти для массива variant"));
    CountWork(count * 16);
}

void TfsScript::RunLine(const QByteArray &unitName, const QByteArray &sourcePos)
{
    for (TfsScript *s = this; s; s = s->ParentScript)
        if (s->OnRunLine) {
            s->OnRunLine(this, unitName, sourcePos);
            return;
        }
}

TfsScript *TfsScript::topScript()
{
    TfsScript *top = this;
    while (top->ParentScript)
        top = top->ParentScript;
    return top;
}

void TfsScript::NoteMadeObject(std::int32_t handle)
{
    std::unordered_set<std::int32_t> &made = topScript()->made_;
    size_t &sweepAt = topScript()->madeSweepAt_;
    if (made.size() >= sweepAt) {
        std::erase_if(made, [](std::int32_t h) {
            return !platform::classlib::isObjectOf(h, TObject::staticClassInfo());
        });
        sweepAt = std::max<size_t>(1024, made.size() * 2);
    }
    made.insert(handle);
}

bool TfsScript::ForgetMadeObject(std::int32_t handle)
{
    return topScript()->made_.erase(handle) > 0;
}

void TfsScript::ReleaseMadeObjects()
{
    // Taken out first (a swap allocates nothing): a destructor that runs a
    // script's event may make new ones meanwhile.
    std::unordered_set<std::int32_t> made;
    made.swap(topScript()->made_);
    topScript()->madeSweepAt_ = 1024;
    for (const std::int32_t handle : made) {
        // An object freed with its owner earlier in this walk is gone.
        if (!platform::classlib::isObjectOf(handle, TObject::staticClassInfo()))
            continue;
        delete platform::classlib::objectOf(handle, TObject::staticClassInfo());
    }
}

void TfsScript::ReleaseHeld()
{
    ReleaseMadeObjects();
    topScript()->releaseValues();
#ifdef __GLIBC__
    // What was freed goes back to the system at once, for the host to go on.
    malloc_trim(0);
#endif
}

void TfsScript::releaseValues()
{
    for (const auto &entry : items_) {
        auto *v = dynamic_cast<TfsCustomVariable *>(entry.second);
        if (!v || v->IsReadOnly)
            continue;
        if (v->Kind == VarKind::Procedure) {
            static_cast<TfsProcVariable *>(v)->Program->releaseValues();
        } else if (v->Kind == VarKind::Helper) {
            static_cast<TfsCustomHelper *>(v)->ParentValue = Variant();
        } else if (dynamic_cast<TfsVariable *>(v) || dynamic_cast<TfsParamItem *>(v)) {
            // The value a variable of its type starts with.
            v->Value = v->Typ == fvtBool                          ? Variant(false)
                       : v->Typ == fvtChar || v->Typ == fvtString ? Variant(QString())
                       : v->Typ == fvtInt || v->Typ == fvtFloat || v->Typ == fvtClass ? Variant(0)
                                                                                      : Variant::null();
            ConformValue(v->Value, v->Rule);
        }
    }
}

void TfsScript::AddCodeLine(const QByteArray &unitName, const QByteArray &sourcePos)
{
    const QByteArray key = unitName + '=';
    CodeLineIndex &index = codeLineIndex_[unitName];
    if (index.entry < 0 || index.entry >= CodeLines.size() || CodeLines[index.entry].size() != index.length ||
        !CodeLines[index.entry].startsWith(key)) {
        index = CodeLineIndex();
        for (qsizetype i = 0; i < CodeLines.size(); ++i)
            if (CodeLines[i].startsWith(key)) {
                index.entry = i;
                break;
            }
        if (index.entry < 0) {
            CodeLines << key;
            index.entry = CodeLines.size() - 1;
        }
        for (const QByteArray &line : CodeLines[index.entry].mid(key.size()).split(','))
            if (!line.isEmpty())
                index.lines.insert(line);
    }
    const qsizetype colon = sourcePos.indexOf(':');
    const QByteArray line = colon < 0 ? sourcePos : sourcePos.left(colon);
    QByteArray &entry = CodeLines[index.entry];
    if (!index.lines.contains(line)) {
        index.lines.insert(line);
        entry += line + ',';
    }
    index.length = entry.size();
}

namespace {

TfsProcVariable *procedureOf(TfsScript &script, const QByteArray &name)
{
    TfsCustomVariable *v = script.FindLocal(name);
    return v && v->Kind == VarKind::Procedure ? static_cast<TfsProcVariable *>(v) : nullptr;
}

void putArguments(TfsProcVariable &proc, const Variant &args)
{
    if (!args.isArray())
        return;
    const platform::VarBound bound = args.arrayBound(1);
    if (bound.count() > proc.ParamCount())
        throw ScriptError(proc.Program->Library().Messages.STooManyParams);
    for (int i = 0; i < bound.count(); ++i) {
        const int index[1] = {bound.low + i};
        TfsParamItem *param = proc.Param(i);
        param->Value = args.arrayGet(index);
        ConformValue(param->Value, param->Rule);
    }
}

// The parameters let go of what they share after a host's call, as after a
// script's, unless the call came while the procedure ran (it then took that
// run's values anyway).
class ReleasedParams {
public:
    explicit ReleasedParams(TfsProcVariable &proc) : proc_(proc.Executing ? nullptr : &proc) {}
    ~ReleasedParams()
    {
        if (proc_)
            proc_->ReleaseParams();
    }
    ReleasedParams(const ReleasedParams &) = delete;
    ReleasedParams &operator=(const ReleasedParams &) = delete;

private:
    TfsProcVariable *proc_;
};

} // namespace

Variant TfsScript::CallFunction(const QByteArray &name, const Variant &args)
{
    TfsProcVariable *proc = procedureOf(*this, name);
    if (!proc)
        return Variant::null();
    const ReleasedParams released(*proc);
    putArguments(*proc, args);
    const RunningScript running(this);
    try {
        return proc->GetValue();
    } catch (const ScriptStopped &) {
        return Variant::null();
    } catch (const std::bad_alloc &) {
        throw OutOfMemoryError();
    }
}

Variant TfsScript::CallFunctionVarArgs(const QByteArray &name, Variant &args)
{
    TfsProcVariable *proc = procedureOf(*this, name);
    if (!proc)
        return Variant::null();
    const ReleasedParams released(*proc);
    putArguments(*proc, args);
    Variant result;
    const RunningScript running(this);
    try {
        result = proc->GetValue();
    } catch (const ScriptStopped &) {
        return Variant::null();
    } catch (const std::bad_alloc &) {
        throw OutOfMemoryError();
    }
    if (args.isArray()) {
        const platform::VarBound bound = args.arrayBound(1);
        for (int i = 0; i < bound.count(); ++i) {
            const int index[1] = {bound.low + i};
            args.arrayPut(index, proc->Param(i)->Value);
        }
    }
    return result;
}

} // namespace script
