#pragma once
// The script component: the object through which a host uses the engine. It
// holds the source text and its language, compiles the text into runtime
// objects, keeps them and everything the host registers in one item
// registry, runs the compiled main statement and reports each statement to
// a host handler.
//
// Scripts form a chain: a name a script does not hold is looked up in its
// parent script. Every script procedure's body lives in a local script whose
// parent is the declaring script (and whose library is the declaring
// script's).
//
// The registry is sorted by name ignoring case; a new entry goes before the
// entries of the same name, so a lookup finds the newest. It owns its
// objects. Entries carry the owner tag in force when they were added (0, 1
// for the system items, or a host object), so that a host can remove what it
// added.
//
// Compile errors never raise: they stay on the script (ErrorMessage,
// ErrorPosition "line:col", ErrorUnit) and Compile answers false. Run-time
// errors are exceptions (ScriptError and the platform's errors); they leave
// Execute with the flags reset.

#include "platform/LongWork.h"
#include "platform/MemoryBudget.h"
#include "platform/classlib/Classes.h"
#include "platform/classlib/Streams.h"
#include "script/AnsiText.h"
#include "script/ILParser.h"
#include "script/ScriptLibrary.h"
#include "script/Variables.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <span>
#include <unordered_set>

namespace script {

class TfsStatement;
class TfsProcVariable;
class TfsScript;

// A binding module: made for a script by AddRTTI, it registers types,
// constants, functions and class entries there, and lives in the script's
// registry as an unnamed entry until ClearRTTI.
class TfsRTTIModule : public TfsObject {
public:
    explicit TfsRTTIModule(TfsScript *script) : Script(script) {}
    TfsScript *Script;
};
// The script engine's own modules (the system library and the base classes)
// into the library's module list.
void RegisterCoreModules(ScriptLibrary &library);

// Called before each executed statement: the script the statement belongs
// to, the unit ("" for the script's own text) and "line:col".
using TfsRunLineEvent = std::function<void(TfsScript *sender, const QByteArray &unitName, const QByteArray &sourcePos)>;
// Called now and then while a script runs, on its thread, so that a host can
// let its windows react and stop the run (Terminate, which the next statement
// honours). The first script up the chain that has one is asked.
using TfsPollEvent = std::function<void(TfsScript *sender)>;
// Supplies the intermediate program of a unit (empty: the uses clause's own).
using TfsGetILUnitEvent = std::function<void(TfsScript *sender, const QByteArray &unitName, QByteArray &unitText)>;

class TfsScript : public platform::classlib::TComponent, public CompileTarget {
    TOLVANE_CLASSINFO
public:
    // The script works in the library (its languages, modules and messages)
    // for its whole life; the library outlives it.
    explicit TfsScript(ScriptLibrary &library, platform::classlib::TComponent *owner = nullptr);
    ~TfsScript() override;

    ScriptLibrary &Library() const { return library_; }

    // The source text; "PascalScript" after creation.
    platform::classlib::TStringList Lines;
    QString SyntaxType = QStringLiteral("PascalScript");
    TfsGetILUnitEvent OnGetILUnit;
    TfsRunLineEvent OnRunLine;
    TfsPollEvent OnPoll;

    // Registry.
    void Add(const QByteArray &name, TfsObject *item);
    // Takes the entry out without freeing its object.
    void Remove(TfsObject *item);
    int Count() const { return static_cast<int>(items_.size()); }
    // The entry at an index of the registry's order; a walk through the
    // indexes one after another takes a step each.
    TfsObject *GetItem(int index) const { return at(index)->second; }
    const QByteArray &GetItemName(int index) const { return at(index)->first; }
    // The newest entry of the name in this script, when it is a variable of
    // some kind; none for the empty name.
    TfsCustomVariable *FindLocal(const QByteArray &name) const;
    // FindLocal here, then up the parent chain.
    TfsCustomVariable *Find(const QByteArray &name) const;
    TfsClassVariable *FindClass(const QByteArray &name) const;

    // Frees every entry but the binding modules and the items tagged 1,
    // then the statements and the code lines.
    void Clear();
    void ClearItems(intptr_t owner);
    void RemoveItemsOf(intptr_t owner);
    // Makes the binding modules of the library's list (once; their items are
    // tagged 1).
    void AddRTTI();
    // Frees the modules and every item tagged 1.
    void ClearRTTI();

    // Registration.
    void AddType(const QByteArray &name, int typeCode);
    // None when the name is taken.
    TfsClassVariable *AddClass(const ClassInfo &classRef, const QByteArray &ancestor);
    void AddConst(const QByteArray &name, const QByteArray &typeName, const Variant &value);
    void AddVariable(const QByteArray &name, const QByteArray &typeName, const Variant &value);
    // A variable of the object's class holding its handle.
    void AddObject(const QByteArray &name, TObject *instance);
    // Values 0, 1, 2 ... (AddEnumSet: 1, 2, 4 ...) of the comma-separated names.
    void AddEnum(const QByteArray &typeName, const QByteArray &names);
    void AddEnumSet(const QByteArray &typeName, const QByteArray &names);
    TfsMethodHelper *AddMethod(const QByteArray &syntax, TfsCallMethod handler, const QByteArray &category = {},
                               const QByteArray &description = {});
    TfsMethodHelper *AddArrayParamMethod(const QByteArray &syntax, TfsCallMethodArray handler,
                                         const QByteArray &category = {}, const QByteArray &description = {});

    // Compiling and running.
    // True when the text compiled; raises only for a language not registered.
    bool Compile();
    void Execute();
    // Stops a running script, down through the local scripts of its procedures.
    void Terminate();
    void RunLine(const QByteArray &unitName, const QByteArray &sourcePos);
    // The objects the programs of this chain of scripts made through a
    // constructor, kept by handle on its topmost script: a script frees only
    // those (taken out of an owner that holds one by their own destructors);
    // what another object or the host owns is refused, so that nothing is
    // freed twice.
    void NoteMadeObject(std::int32_t handle);
    // Whether the object was made so; it is forgotten (it is being freed).
    bool ForgetMadeObject(std::int32_t handle);
    // Frees every object so made that is still there (with what it owns).
    // When the memory runs out in a run, what the script held goes before
    // the error is reported: Execute does it, and a host whose calls of the
    // script's procedures end so does it once nothing of its own uses those
    // objects any more (ReleaseHeld).
    void ReleaseMadeObjects();
    // ReleaseMadeObjects, and the values of the variables and parameters of
    // this chain of scripts (its procedures' too) go back to their types'
    // empty values: what a script keeps in them is freed as well.
    void ReleaseHeld();
    // What a run or a compilation of the scripts of this chain may take
    // beyond what the memory budget counts at its start, in bytes
    // (platform/MemoryBudget.h), set on the topmost script; 0, and never
    // more than: the default, a third of the room the process has left.
    // Past it a run stops at its next step with "Недостаточно памяти" (a
    // ScriptOutOfMemory), and a compilation fails with that message.
    qint64 MemoryLimit = 0;
    // While a host's SharedMemoryBudget holds this chain: the limit its
    // runs and compilations take, fixed for that scope; 0 otherwise.
    std::int64_t SharedMemoryLimit() const { return sharedMemoryLimit_; }
    void AddCodeLine(const QByteArray &unitName, const QByteArray &sourcePos);
    // Runs the script procedure of the name (this script's own) with the
    // arguments (null, or an array: element i to parameter i); null for a
    // name that is no procedure. More arguments than parameters raise.
    Variant CallFunction(const QByteArray &name, const Variant &args);
    // The same, and each parameter's final value goes back into the array.
    Variant CallFunctionVarArgs(const QByteArray &name, Variant &args);

    TfsScript *ParentScript = nullptr;
    TfsStatement *MainStatement() const { return mainStatement_; }
    // "unit=12,13,17," per unit.
    QByteArrayList CodeLines;
    intptr_t OwnerTag = 0;

    // Run flags.
    bool BreakRequested = false;
    bool ContinueRequested = false;
    bool ExitRequested = false;
    bool Terminated = false;
    bool IsRunning = false;
    bool IsMainProgram = false;
    bool ModulesAdded = false;
    // While a script procedure runs under this main program: its local script.
    TfsScript *RunningLocalScript = nullptr;
    // Any of break, continue or exit.
    bool FlowRequested() const { return BreakRequested || ContinueRequested || ExitRequested; }

private:
    // The registry sorted by name ignoring case, the newest of a name first:
    // a tree, so that a script declaring thousands of names is built in
    // time linear in their number (give or take the logarithm of a lookup).
    struct NameLess {
        bool operator()(const QByteArray &a, const QByteArray &b) const { return ansiCompareText(a, b) < 0; }
    };
    using Items = std::multimap<QByteArray, TfsObject *, NameLess>;
    Items::const_iterator at(int index) const;
    // Takes out the entries of the objects the test picks (in the
    // registry's order) and gives their objects.
    template <class Pick>
    Items takeOut(Pick pick);
    void freeStatements();
    TfsScript *topScript();
    void releaseValues();

    ScriptLibrary &library_;
    Items items_;
    // The entry GetItem reached last, from which the next index is walked.
    mutable int cursorIndex_ = -1;
    mutable Items::const_iterator cursor_;
    TfsStatement *mainStatement_;
    std::unordered_set<std::int32_t> made_;
    // Per unit: where its entry of CodeLines is, how long it was when last
    // written and the lines it holds, so that a line is added in constant
    // time (the list is public: an index that no longer fits is made again).
    struct CodeLineIndex {
        qsizetype entry = -1;
        qsizetype length = 0;
        QSet<QByteArray> lines;
    };
    QHash<QByteArray, CodeLineIndex> codeLineIndex_;
    // Handles of objects their owners freed are dropped when the set has
    // grown to this size.
    size_t madeSweepAt_ = 1024;
    std::int64_t sharedMemoryLimit_ = 0;
    friend class SharedMemoryBudget;
};

// Every statement and every pass of a loop counts one step of its thread;
// after as many steps as take about a millisecond (at most a few hundred,
// down to one when each is a slow call) the clock is read, and the host's
// OnPoll is asked at most every 20 ms of running and never again while it
// answers, so that a loop, even one with an empty body or one of slow
// library calls, can be stopped from the host's windows soon.
extern constinit thread_local int stepsBeforePoll;
void PollHost(TfsScript *script);
inline void CountStep(TfsScript *script)
{
    if (--stepsBeforePoll < 0)
        PollHost(script);
}

// A call into the library (a method, a property's getter or setter) may
// take long whatever it is, so it counts as many steps as a few dozen
// statements: when a loop turns from quick statements to slow calls the
// clock is read again within a few of them.
inline void CountLibraryCall()
{
    stepsBeforePoll -= 64;
}

// Long work inside one statement (a large string made, a stream copied)
// counts too: a step per kilobyte or 1,024 characters, so that soon after
// it, at the latest at the next statement, the clock is read again.
inline void CountWork(qint64 units)
{
    if (units >= 1024)
        stepsBeforePoll -= static_cast<int>(std::min<qint64>(units >> 10, 1 << 24));
}

// A library operation that goes on for long in one call (a stream copy)
// asks the host itself now and then (at most every 20 ms of running); when
// the host stopped the script meanwhile it raises ScriptStopped, which ends
// the statement. Execute and the host's calls then end as after a stop
// between statements, without an error.
void PollDuringWork(TfsScript *script);
class ScriptStopped : public ScriptError {
public:
    ScriptStopped() : ScriptError(QStringLiteral("Выполнение сценария остановлено")) {}
};

// The script whose run is under way on this thread (Execute, a host's call
// of a procedure, an event's procedure), none between runs: the library
// calls that take no script of their own (a property's getter and setter)
// ask its host while they work long.
extern thread_local TfsScript *runningScript;
// The platform's long loops (a list sorted, searched, made text) ask it
// too: PollDuringWork of the running script.
void CheckRunningScript();
// The limit of the memory budget for a run or a compilation of the script
// (TfsScript::MemoryLimit).
std::int64_t MemoryLimitOf(TfsScript *script);
// A charge past the budget while a script runs: its next step stops it.
void MemoryBudgetPassed();
// One memory budget for every run and compilation of a chain of scripts
// for a scope: its limit is taken once, at the start, as a run would take
// its own. A host that runs the scripts many times for one piece of work
// (a report's build, an event for each row) holds one, so that what a run
// leaves counts against the next and the work stops within the budget
// instead of each run being given a third of what is left then. A scope
// within one keeps the outer limit.
class SharedMemoryBudget {
public:
    explicit SharedMemoryBudget(TfsScript &script);
    ~SharedMemoryBudget();
    SharedMemoryBudget(const SharedMemoryBudget &) = delete;
    SharedMemoryBudget &operator=(const SharedMemoryBudget &) = delete;

private:
    TfsScript *top_;
    std::int64_t saved_;
};
// Makes the script the running one for a scope (the one before it after),
// with a memory budget in force unless one is already (a run inside a run
// keeps the outer one's).
class RunningScript {
public:
    explicit RunningScript(TfsScript *script)
        : saved_(runningScript), savedCheck_(platform::workCheck), savedBudget_(platform::memoryBudget),
          unwinding_(std::uncaught_exceptions())
    {
        runningScript = script;
        platform::workCheck = script ? &CheckRunningScript : nullptr;
        // A run starts with a look at the clock: what the one before left
        // of its count says nothing of this one's steps.
        stepsBeforePoll = 0;
        if (script && !savedBudget_) {
            budget_.limit = MemoryLimitOf(script);
            budget_.passed = &MemoryBudgetPassed;
            platform::memoryBudget = &budget_;
        }
    }
    // The outermost run puts what the file streams still hold in their
    // files, however it ends (an error, a stop, the memory budget), as the
    // writes would have done unbuffered: a log the script wrote before its
    // error is there. A write the disk refuses is the run's error, as it
    // would have been at the write, unless the run ends on an error of its
    // own, which is the one said.
    ~RunningScript() noexcept(false)
    {
        runningScript = saved_;
        platform::workCheck = savedCheck_;
        platform::memoryBudget = savedBudget_;
        if (saved_)
            return;
        if (std::uncaught_exceptions() == unwinding_) {
            platform::classlib::TFileStream::FlushAll();
            return;
        }
        try {
            platform::classlib::TFileStream::FlushAll();
        } catch (const platform::classlib::StreamError &) {
            // The run's own error goes on.
        }
    }
    RunningScript(const RunningScript &) = delete;
    RunningScript &operator=(const RunningScript &) = delete;

private:
    TfsScript *saved_;
    platform::WorkCheck savedCheck_;
    platform::MemoryBudget *savedBudget_;
    platform::MemoryBudget budget_;
    int unwinding_;
};

// A string a script makes is at most this long (256 MB as the 16-bit text
// it is kept in): one statement making one is over within a fraction of a
// second, so a stop asked meanwhile comes soon, and a runaway doubling ends
// with an error, not with all the memory. A longer one raises "Слишком
// длинная строка: больше 134217728 символов".
inline constexpr qint64 kMaxStringLength = qint64(1) << 27;
void CheckStringLength(qint64 length);
// A new string of the length made: checked (against the memory budget
// too), and its making counted as work.
inline void CheckNewString(qint64 length)
{
    CheckStringLength(length);
    platform::reserveMemory(platform::textBytes(length));
    CountWork(length);
}
// A Variant array a script makes (VarArrayCreate, SetLength, a declared
// array) holds at most this many elements, for the same reason (256 MB);
// more raise "Недостаточно памяти для массива variant".
inline constexpr qint64 kMaxArrayElements = qint64(1) << 24;
void CheckArrayElements(qint64 count);

// What every script needs before it compiles anything: the type names, the
// constants True, False, nil and Null, and the shared helpers
// "__StringHelper" and "__ArrayHelper". Added with owner tag 1 (system items).
void AddCoreItems(TfsScript &script);

// The runtime objects built from a parsed program (the parser's second
// stage); errors go to the script as ErrorMessage, ErrorPosition, ErrorUnit.
void ILToObjects(TfsILParser &parser, TfsScript &script);

} // namespace script
