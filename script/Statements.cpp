#include "script/Statements.h"

#include "platform/StackRoom.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace script {

using platform::VarType;

void TfsStatement::Execute()
{
    TfsScript *prog = Prog;
    // Each pass of a loop runs its body here, an empty body too.
    CountStep(prog);
    for (TfsItemList *item : items_) {
        if (prog->Terminated)
            return;
        static_cast<TfsStatement *>(item)->Execute();
        if (prog->FlowRequested())
            return;
    }
}

// ---------------------------------------------------------------------------
// Assignments

TfsAssignmentStmt::~TfsAssignmentStmt()
{
    delete Designator;
    delete Expression;
}

void TfsAssignmentStmt::Optimize()
{
    target_ = Designator->DKind == DesignatorKind::Variable ? Designator->RefItem : Designator;
    // Variables and parameters, string variables too, are computed on in
    // place: "s := s + x" appends to the one string.
    directTarget_ = target_->DirectRead && !target_->IsReadOnly;
    int32Target_ = directTarget_ && target_->Kind == VarKind::Plain && target_->Rule == ValueRule::Int32;
    source_ = Expression->SingleOperand();
    if (!source_)
        source_ = Expression;
    fixTarget_ = target_ == Designator && Expression->MayCall();
}

namespace {

// An Integer or Int64: added without the general Variant rules while the sum
// stays within 64 bits (the Variant picks the kind the rules would).
inline bool isWholeNumber(const Variant &v)
{
    return v.type() == VarType::Integer || v.type() == VarType::Int64;
}

// A string that an append makes stays within the length strings may have;
// the characters appended count as work.
inline void checkAppend(const Variant &t, const Variant &s)
{
    if (t.isString()) {
        const qint64 added = s.isString() ? s.rawString().size() : 0;
        CheckStringLength(t.rawString().size() + added);
        CountWork(added);
    }
}

// The target of a compound assignment or of ++ and -- that is no variable
// (a[f(i)] += 1): read once, its indexes and calls evaluated once, and
// written back to the element that read named.
class TargetPlace {
public:
    TargetPlace(TfsCustomVariable *target, TfsDesignator *designator)
        : target_(target), designator_(target == designator ? designator : nullptr)
    {
    }
    Variant read() { return designator_ ? designator_->ReadAt(place_) : target_->GetValue(); }
    void write(const Variant &value)
    {
        if (designator_)
            designator_->WriteAt(place_, value);
        else
            target_->SetValue(value);
    }
    // held (what read gave) + piece, grown in place where the place lets go
    // of held's text.
    void writeAppended(Variant held, const Variant &piece)
    {
        if (designator_)
            designator_->WriteAppendedAt(place_, std::move(held), piece);
        else
            target_->SetAppended(std::move(held), piece);
    }

private:
    TfsCustomVariable *target_;
    TfsDesignator *designator_;
    DesignatorPlace place_;
};

// A string variable holds text whatever was computed.
inline void keepKind(TfsCustomVariable *target)
{
    if (target->Kind != VarKind::Plain && target->Value.type() != VarType::String)
        target->SetValue(Variant(target->Value));
}

} // namespace

void TfsAssignmentStmt::Execute()
{
    RunLine();
    if (Prog->Terminated)
        return;
    if (directTarget_ && target_->Kind == VarKind::Plain) {
        target_->Value = readSource();
        ConformValue(target_->Value, target_->Rule);
    } else if (fixTarget_) {
        DesignatorPlace place;
        Designator->FixPlace(place);
        const Variant value = readSource();
        Designator->WriteAt(place, value);
    } else {
        target_->SetValue(readSource());
    }
}

// The compound assignments read the target before the source: a source
// that changes the target (x := x + F, F changing x) adds to the value x had.
// A text is appended to in place all the same (SetAppended): the target lets
// go of it only once the source is read, and only when it still holds it.

void TfsAssignPlusStmt::Execute()
{
    RunLine();
    if (Prog->Terminated)
        return;
    if (Rule == PlusRule::Join) {
        join();
        return;
    }
    // An Integer variable and an Integer: their 32-bit sum.
    if (int32Target_ && target_->Value.type() == VarType::Integer) {
        const auto before = static_cast<std::int32_t>(target_->Value.rawInteger());
        const Variant s = readSource();
        Variant &t = target_->Value;
        if (s.type() == VarType::Integer) {
            t = Variant(platform::int32Add(before, static_cast<std::int32_t>(s.rawInteger())));
        } else {
            t = Variant(before) + s;
            ConformValue(t, ValueRule::Int32);
        }
        return;
    }
    if (directTarget_) {
        Variant &t = target_->Value;
        // Two whole numbers, the source a variable or a constant (s := s + i
        // of a loop over Variants): their sum without a copy of either.
        if (isWholeNumber(t) && source_->DirectRead && isWholeNumber(source_->Value)) {
            qint64 sum;
            if (!__builtin_add_overflow(t.rawInteger(), source_->Value.rawInteger(), &sum)) {
                t.setWhole(sum);
                ConformValue(t, target_->Rule);
                return;
            }
        }
        if (isWholeNumber(t)) {
            const Variant before = t;
            const Variant s = readSource();
            qint64 sum;
            if (isWholeNumber(s) && !__builtin_add_overflow(before.rawInteger(), s.rawInteger(), &sum))
                t = Variant(sum);
            else
                t = PlusOf(Rule, before, s);
        } else if (t.isString()) {
            Variant held = t;
            Variant s = readSource();
            if (Rule == PlusRule::JavaScript)
                JavaScriptOperands(OpKind::Plus, held, s);
            checkAppend(held, s);
            target_->SetAppended(std::move(held), s);
            return;
        } else {
            const Variant before = t;
            const Variant s = readSource();
            checkAppend(before, s);
            t = PlusOf(Rule, before, s);
        }
        keepKind(target_);
        ConformValue(t, target_->Rule);
    } else {
        TargetPlace target(target_, Designator);
        Variant t = target.read();
        Variant s = readSource();
        if (Rule == PlusRule::JavaScript)
            JavaScriptOperands(OpKind::Plus, t, s);
        checkAppend(t, s);
        target.writeAppended(std::move(t), s);
    }
}

// target := target & source: the texts of both joined, whatever they hold;
// a text target grows in place.
void TfsAssignPlusStmt::join()
{
    TargetPlace target(target_, Designator);
    Variant t = directTarget_ ? target_->Value : target.read();
    const Variant s = readSource();
    Variant piece(s.toString());
    if (!t.isString())
        t = Variant(t.toString());
    checkAppend(t, piece);
    if (directTarget_)
        target_->SetAppended(std::move(t), piece);
    else
        target.writeAppended(std::move(t), piece);
}

void TfsAssignAppendStmt::write(Variant value, DesignatorPlace *place)
{
    if (directTarget_ && target_->Kind == VarKind::Plain) {
        target_->Value = std::move(value);
        ConformValue(target_->Value, target_->Rule);
    } else if (place) {
        Designator->WriteAt(*place, value);
    } else {
        target_->SetValue(value);
    }
}

void TfsAssignAppendStmt::Execute()
{
    RunLine();
    if (Prog->Terminated)
        return;
    // An element's place is fixed before its value and the pieces are read.
    DesignatorPlace fixed;
    DesignatorPlace *place = nullptr;
    if (fixTarget_) {
        Designator->FixPlace(fixed);
        place = &fixed;
    }
    Variant made = Chain.First->GetValue();
    const std::vector<TfsExpression::AppendChain::Piece> &pieces = Chain.Pieces;
    size_t i = 0;
    if (made.type() == VarType::String) {
        // While the pieces are texts, what the operators make is the
        // target's text followed by them: they are gathered in tail and
        // appended once, in place where the target lets go of its text.
        QString tail;
        const auto gather = [&made, &tail](const QString &text) {
            CheckStringLength(qint64(made.rawString().size()) + tail.size() + text.size());
            CountWork(text.size());
            // The gathered pieces are a text of their own for a moment.
            if (!tail.isEmpty() && tail.size() + text.size() > tail.capacity())
                platform::reserveMemory(platform::textBytes(qint64(tail.size()) + text.size()));
            tail += text;
        };
        for (; i < pieces.size(); ++i) {
            const Variant r = pieces[i].Node->GetValue();
            if (pieces[i].Rule == PlusRule::Join) {
                gather(r.toString());
            } else if (pieces[i].Rule == PlusRule::JavaScript && !r.isString()) {
                // What JScript's "+" joins to a text.
                gather(JavaScriptText(r));
            } else if (r.type() == VarType::String || r.isEmpty()) {
                gather(r.rawString());
            } else {
                // A number, Null, a wide string: the operator's own rules
                // from here on, on what it would have made so far.
                if (!tail.isEmpty())
                    made = Variant(made.rawString() + tail);
                made = PlusValues(std::move(made), r);
                break;
            }
        }
        if (i == pieces.size()) {
            if (place)
                Designator->WriteAppendedAt(*place, std::move(made), Variant(std::move(tail)));
            else
                target_->SetAppended(std::move(made), Variant(std::move(tail)));
            return;
        }
        ++i;
    }
    for (; i < pieces.size(); ++i) {
        const Variant r = pieces[i].Node->GetValue();
        made = PlusOf(pieces[i].Rule, std::move(made), r);
    }
    write(std::move(made), place);
}

void TfsAssignArithmeticStmt::run(OpKind op)
{
    RunLine();
    if (Prog->Terminated)
        return;
    TargetPlace target(target_, Designator);
    Variant before = directTarget_ ? target_->GetValue() : target.read();
    Variant s = readSource();
    if (JavaScript)
        JavaScriptOperands(op, before, s);
    const auto apply = [op, this](const Variant &l, const Variant &r) {
        switch (op) {
        case OpKind::Minus: return l - r;
        case OpKind::Mul: return l * r;
        default: return JavaScript ? JavaScriptQuotient(l, r) : l / r;
        }
    };
    if (directTarget_) {
        Variant &t = target_->Value;
        if (op != OpKind::DivFloat && before.type() == VarType::Integer && s.type() == VarType::Integer) {
            const std::int32_t a = before.rawInteger(), b = s.rawInteger();
            const qint64 exact = op == OpKind::Minus ? qint64{a} - b : qint64{a} * b;
            if (Widens && !Variant::fitsInt32(exact))
                t = Variant(exact);
            else
                t = Variant(op == OpKind::Minus ? platform::int32Sub(a, b) : platform::int32Mul(a, b));
        } else {
            t = apply(before, s);
        }
        keepKind(target_);
        ConformValue(t, target_->Rule);
    } else {
        target.write(apply(before, s));
    }
}

// ---------------------------------------------------------------------------

TfsCallStmt::~TfsCallStmt()
{
    delete Designator;
}

void TfsCallStmt::Execute()
{
    RunLine();
    if (Prog->Terminated)
        return;
    const int step = step_;
    if (!step) {
        Designator->NeedResult = false;
        Designator->GetValue();
        return;
    }
    // ++ and -- of a variable holding a whole number: in place.
    if (Designator->DKind == DesignatorKind::Variable) {
        TfsCustomVariable *v = Designator->RefItem;
        if (v->Kind == VarKind::Plain && !v->IsReadOnly) {
            Variant &value = v->Value;
            // An Integer: no overflow in 64 bits; an Integer variable wraps.
            if (value.type() == VarType::Integer) {
                const qint64 result = value.rawInteger() + step;
                value.setWhole(v->Rule == ValueRule::Int32 ? static_cast<int>(static_cast<std::uint32_t>(result))
                                                            : result);
                ConformValue(value, v->Rule);
                return;
            }
            qint64 result;
            if (value.type() == VarType::Int64 && !__builtin_add_overflow(value.rawInteger(), step, &result)) {
                value.setWhole(result);
                ConformValue(value, v->Rule);
                return;
            }
        }
    }
    DesignatorPlace place;
    const Variant v = Designator->ReadAt(place);
    Designator->WriteAt(place, step < 0 ? v - Variant(1) : v + Variant(1));
}

TfsIfStmt::TfsIfStmt(TfsScript *program, const QByteArray &sourcePos, const QByteArray &unitName)
    : TfsStatement(program, sourcePos, unitName), ElseStmt(new TfsStatement(program, sourcePos, unitName))
{
}

TfsIfStmt::~TfsIfStmt()
{
    delete Condition;
    delete ElseStmt;
}

void TfsIfStmt::Execute()
{
    RunLine();
    if (Prog->Terminated)
        return;
    if (Condition->GetBool())
        runBody();
    else
        ElseStmt->Execute();
}

TfsCaseSelector::~TfsCaseSelector()
{
    delete SetExpression;
}

TfsCaseStmt::TfsCaseStmt(TfsScript *program, const QByteArray &sourcePos, const QByteArray &unitName)
    : TfsStatement(program, sourcePos, unitName), ElseStmt(new TfsStatement(program, sourcePos, unitName))
{
}

TfsCaseStmt::~TfsCaseStmt()
{
    delete Condition;
    delete ElseStmt;
}

void TfsCaseStmt::Execute()
{
    const Variant value = Condition->GetValue();
    RunLine();
    if (Prog->Terminated)
        return;
    for (TfsItemList *item : items_) {
        auto *selector = static_cast<TfsCaseSelector *>(item);
        if (selector->SetExpression->Contains(value)) {
            runBranch(selector);
            return;
        }
    }
    runBranch(ElseStmt);
}

// ---------------------------------------------------------------------------
// Loops

TfsRepeatStmt::~TfsRepeatStmt()
{
    delete Condition;
}

void TfsRepeatStmt::Execute()
{
    RunLine();
    if (Prog->Terminated)
        return;
    for (;;) {
        runBody();
        if (Prog->BreakRequested || Prog->ExitRequested)
            break;
        Prog->ContinueRequested = false;
        const bool c = Condition->GetBool();
        if (InverseCondition ? !c : c)
            break;
    }
    Prog->BreakRequested = false;
}

TfsWhileStmt::~TfsWhileStmt()
{
    delete Condition;
}

void TfsWhileStmt::Execute()
{
    RunLine();
    if (Prog->Terminated)
        return;
    while (Condition->GetBool()) {
        runBody();
        if (Prog->BreakRequested || Prog->ExitRequested)
            break;
        Prog->ContinueRequested = false;
    }
    Prog->BreakRequested = false;
}

TfsForStmt::~TfsForStmt()
{
    delete BeginValue;
    delete EndValue;
}

void TfsForStmt::Execute()
{
    const qint64 first = BeginValue->GetValue().toInt();
    const qint64 last = EndValue->GetValue().toInt();
    RunLine();
    if (Prog->Terminated)
        return;
    const qint64 passes = Down ? first - last + 1 : last - first + 1;
    const int step = Down ? -1 : 1;
    qint64 counter = first;
    // A float variable counts in floats.
    const bool asFloat = Variable->Rule == ValueRule::Float;
    // The count is fixed before the first pass; the counter goes straight
    // into the variable's value.
    for (qint64 pass = 0; pass < passes; ++pass, counter += step) {
        Variable->Value = asFloat ? Variant(static_cast<double>(counter)) : Variant(static_cast<int>(counter));
        runBody();
        if (Prog->BreakRequested || Prog->ExitRequested)
            break;
        Prog->ContinueRequested = false;
    }
    Prog->BreakRequested = false;
}

TfsVbForStmt::~TfsVbForStmt()
{
    delete BeginValue;
    delete EndValue;
    delete Step;
}

void TfsVbForStmt::Execute()
{
    Variant current = BeginValue->GetValue();
    const Variant last = EndValue->GetValue();
    const Variant step = Step ? Step->GetValue() : Variant(1);
    RunLine();
    if (Prog->Terminated)
        return;
    const bool down = step < Variant(0);
    // Whole numbers count without Variant comparisons; the values the
    // variable gets are the same.
    if (current.type() == VarType::Integer && last.type() == VarType::Integer && step.type() == VarType::Integer) {
        const qint64 to = last.rawInteger(), by = step.rawInteger();
        for (qint64 n = current.rawInteger(); down ? n >= to : n <= to; n += by) {
            Variable->Value = Variant(n);
            ConformValue(Variable->Value, Variable->Rule);
            runBody();
            if (Prog->BreakRequested || Prog->ExitRequested)
                break;
            Prog->ContinueRequested = false;
        }
        Prog->BreakRequested = false;
        return;
    }
    while (down ? current >= last : current <= last) {
        Variable->Value = current;
        ConformValue(Variable->Value, Variable->Rule);
        runBody();
        if (Prog->BreakRequested || Prog->ExitRequested)
            break;
        Prog->ContinueRequested = false;
        current = current + step;
    }
    Prog->BreakRequested = false;
}

TfsCppForStmt::TfsCppForStmt(TfsScript *program, const QByteArray &sourcePos, const QByteArray &unitName)
    : TfsStatement(program, sourcePos, unitName), FirStmt(new TfsStatement(program, sourcePos, unitName)),
      SecStmt(new TfsStatement(program, sourcePos, unitName))
{
}

TfsCppForStmt::~TfsCppForStmt()
{
    delete FirStmt;
    delete Condition;
    delete SecStmt;
}

void TfsCppForStmt::Execute()
{
    RunLine();
    if (Prog->Terminated)
        return;
    FirStmt->Execute();
    if (Prog->Terminated)
        return;
    // A step of one statement (i++) runs without its compound around it.
    TfsStatement *second = SecStmt->Count() == 1 ? SecStmt->Child(0) : nullptr;
    while (Condition->GetBool()) {
        runBody();
        if (Prog->BreakRequested || Prog->ExitRequested)
            break;
        Prog->ContinueRequested = false;
        if (!second)
            SecStmt->Execute();
        else if (!Prog->Terminated)
            second->Execute();
    }
    Prog->BreakRequested = false;
}

// ---------------------------------------------------------------------------

TfsTryStmt::TfsTryStmt(TfsScript *program, const QByteArray &sourcePos, const QByteArray &unitName)
    : TfsStatement(program, sourcePos, unitName), ExceptStmt(new TfsStatement(program, sourcePos, unitName))
{
}

TfsTryStmt::~TfsTryStmt()
{
    delete ExceptStmt;
}

void TfsTryStmt::Execute()
{
    RunLine();
    if (Prog->Terminated)
        return;
    if (IsExcept) {
        try {
            runBody();
        } catch (const platform::MemoryBudgetExceeded &) {
            // Past its memory budget the run ends: no script handles that.
            throw;
        } catch (const std::exception &) {
            ExceptStmt->Execute();
        }
        return;
    }
    // The finally part runs whole, also after a break, continue or exit in
    // the protected part, which takes effect once it is done.
    const auto finallyPart = [this] {
        TfsScript *p = Prog;
        const bool breaking = std::exchange(p->BreakRequested, false);
        const bool continuing = std::exchange(p->ContinueRequested, false);
        const bool exiting = std::exchange(p->ExitRequested, false);
        ExceptStmt->Execute();
        p->BreakRequested = p->BreakRequested || breaking;
        p->ContinueRequested = p->ContinueRequested || continuing;
        p->ExitRequested = p->ExitRequested || exiting;
    };
    try {
        runBody();
    } catch (...) {
        finallyPart();
        throw;
    }
    finallyPart();
}

TfsWithStmt::~TfsWithStmt()
{
    delete Designator;
}

void TfsWithStmt::Execute()
{
    runBody();
    Variable->Value = Designator->GetValue();
}

// ---------------------------------------------------------------------------
// Procedures

TfsProcVariable::TfsProcVariable(const QByteArray &name, int typeCode, const QByteArray &typeName,
                                 TfsScript *parent, bool isFunction)
    : TfsCustomVariable(name, typeCode, typeName), IsFunc(isFunction), Program(new TfsScript(parent->Library()))
{
    Kind = VarKind::Procedure;
    IsReadOnly = true;
    Program->ParentScript = parent;
    if (IsFunc) {
        auto *result = new TfsVariable("Result", typeCode, typeName);
        result->Rule = ValueRuleOf(typeCode, typeName);
        resultStart_ = InitialValueOf(typeCode);
        ConformValue(resultStart_, result->Rule);
        Program->Add("Result", result);
        RefItem = result;
    }
}

TfsProcVariable::~TfsProcVariable()
{
    for (int i = 0; i < ParamCount(); ++i)
        Program->Remove(Param(i));
    delete Program;
}

namespace {

// Script calls nested deeper than this raise instead of exhausting the stack
// (a function that calls itself without end); so do calls that find the
// thread's stack nearly used, which a smaller stack, or larger frames, reach
// first.
constexpr int kMaxCallDepth = 1000;
thread_local int callDepth = 0;

} // namespace

Variant TfsProcVariable::GetValue()
{
    if (callDepth >= kMaxCallDepth || !platform::stackHasRoom())
        throw ScriptError(QStringLiteral("Слишком глубокая вложенность вызовов процедур"));
    struct Depth {
        Depth() { ++callDepth; }
        ~Depth() { --callDepth; }
    } depth;
    TfsScript *main = nullptr;
    for (TfsScript *s = Program; s; s = s->ParentScript)
        if (s->IsMainProgram) {
            main = s;
            break;
        }
    struct Restore {
        TfsProcVariable *proc;
        TfsScript *main;
        TfsScript *running;
        bool executing;
        ~Restore()
        {
            TfsScript *p = proc->Program;
            p->ExitRequested = p->Terminated = p->IsRunning = false;
            p->BreakRequested = p->ContinueRequested = false;
            if (main)
                main->RunningLocalScript = running;
            proc->Executing = executing;
        }
    } restore{this, main, main ? main->RunningLocalScript : nullptr, Executing};
    Executing = true;
    if (main)
        main->RunningLocalScript = Program;
    // A stray break or continue of an earlier call does not cut this one.
    Program->ExitRequested = Program->Terminated = false;
    Program->BreakRequested = Program->ContinueRequested = false;
    Program->IsRunning = true;
    // Result starts every call as a variable of its type starts (Result :=
    // Result + 'X' appends to the empty string).
    if (IsFunc)
        RefItem->Value = resultStart_;
    Program->MainStatement()->Execute();
    // The value leaves with the call: Result kept a share of a string the
    // caller goes on appending to, and each append would copy it whole.
    return IsFunc ? Variant(std::move(RefItem->Value)) : Variant::null();
}

void TfsProcVariable::refreshLocals()
{
    if (localsCount_ == Program->Count())
        return;
    locals_.clear();
    for (int i = 0; i < Program->Count(); ++i) {
        auto *v = dynamic_cast<TfsCustomVariable *>(Program->GetItem(i));
        if (v && v->DirectRead)
            locals_.push_back(v);
    }
    localsCount_ = Program->Count();
}

void TfsProcVariable::SaveLocals()
{
    refreshLocals();
    for (TfsCustomVariable *v : locals_)
        saved_.push_back(v->Value);
}

void TfsProcVariable::RestoreLocals()
{
    const size_t frameEnd = saved_.size();
    for (size_t i = locals_.size(); i-- > 0 && !saved_.empty();) {
        if (!locals_[i]->IsReadOnly)
            locals_[i]->Value = std::move(saved_.back());
        saved_.pop_back();
    }
    for (; !dropped_.empty() && dropped_.back().frameEnd == frameEnd; dropped_.pop_back()) {
        const DroppedLocal &d = dropped_.back();
        // A call that ended writes the parameter back.
        if (std::uncaught_exceptions() <= d.exceptions || d.index >= locals_.size())
            continue;
        try {
            DesignatorPlace place = *d.place.place;
            Variant text = d.place.target->ReadAtNoted(place);
            if (text.isString() && text.rawString().size() > d.place.length)
                text = Variant(text.rawString().left(d.place.length));
            locals_[d.index]->Value = std::move(text);
        } catch (...) {
            // The failure under way is the one to report.
        }
    }
}

void TfsProcVariable::DropSaved(TfsCustomVariable *local, const TfsParamItem::Lender &place, int exceptions)
{
    const auto it = std::find(locals_.begin(), locals_.end(), local);
    if (it == locals_.end() || saved_.size() < locals_.size())
        return;
    const auto index = static_cast<size_t>(it - locals_.begin());
    saved_[saved_.size() - locals_.size() + index] = Variant();
    dropped_.push_back({saved_.size(), index, place, exceptions});
}

} // namespace script
