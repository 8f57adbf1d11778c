#pragma once
// Statements and procedures. A compiled script is a tree of statement
// objects, the same whatever the source language; every statement is also a
// compound (its children run in order). Each reports itself to the host
// (TfsScript::RunLine), counts a step for the host's poll (as every pass
// of a loop does) and checks its script's Terminated before its work;
// break, continue and exit are flags on the script that stop every
// enclosing compound until a loop clears them (break, continue) or the
// procedure or main program ends (exit).
//
// Script procedures have one set of locals each, kept between calls (the
// report's IIF relies on it); a recursive call saves the running call's
// values and puts them back afterwards, also when the inner call fails.
// What a call was given and gives back is not kept: a parameter holding a
// string or an array goes back to its default value when the call returns,
// and Result starts each call at its type's initial value and leaves with
// the call.

#include "script/Expressions.h"
#include "script/Script.h"

namespace script {

class TfsStatement : public TfsItemList {
public:
    TfsStatement(TfsScript *program, const QByteArray &sourcePos, const QByteArray &unitName)
        : Prog(program), SourcePos(sourcePos), UnitName(unitName)
    {
    }
    // Runs the children in order while nothing stops them.
    virtual void Execute();
    void RunLine()
    {
        CountStep(Prog);
        // Told only where a script of the chain has a handler: the loops of
        // a script that nobody hears run without a call.
        for (const TfsScript *s = Prog; s; s = s->ParentScript)
            if (s->OnRunLine) {
                Prog->RunLine(UnitName, SourcePos);
                return;
            }
    }
    TfsStatement *Child(int index) const { return static_cast<TfsStatement *>(Item(index)); }

    TfsScript *Prog;
    QByteArray SourcePos;
    QByteArray UnitName;

protected:
    // The children as a compound (the body of the statement); a body of one
    // statement (most loops') runs without the walk over the list.
    void runBody()
    {
        if (items_.size() != 1) {
            TfsStatement::Execute();
            return;
        }
        CountStep(Prog);
        if (!Prog->Terminated)
            static_cast<TfsStatement *>(items_.front())->Execute();
    }
};

class TfsAssignmentStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsAssignmentStmt() override;
    void Execute() override;
    // Chooses the objects actually read and written (the variable of a plain
    // designator, the single operand of the expression).
    void Optimize();

    TfsDesignator *Designator = nullptr;
    TfsExpression *Expression = nullptr;

protected:
    // The source's value; a variable's read without a call.
    Variant readSource() const { return source_->DirectRead ? source_->Value : source_->GetValue(); }

    TfsCustomVariable *target_ = nullptr;
    TfsCustomVariable *source_ = nullptr;
    // The target is a variable whose value is written in place.
    bool directTarget_ = false;
    // ... and an Integer variable: two Integers combine in 32 bits.
    bool int32Target_ = false;
    // The target is an element or a member whose place the source may
    // change (a[i] := F, F setting i): the place is fixed before the source
    // runs.
    bool fixTarget_ = false;
};

// target := target op source, the target read once.
class TfsAssignPlusStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Execute() override;
    // Join (&): the target takes the texts of both; JavaScript: as JScript's
    // "+" (a text on either side joins).
    PlusRule Rule = PlusRule::Add;

private:
    void join();
};
// target := target + a + b ... (or &, in any mix), and target := target + a
// where the target is no plain variable (a[i], L[i]): the pieces are read in
// order after the target, as the expression reads them, and appended to the
// target's text in place while all are texts; anything else (a number, Null)
// from there on takes the operators' own rules. So an export line built of
// several pieces a statement stays linear, whatever the target.
class TfsAssignAppendStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Execute() override;
    // Of Expression's tree (which owns them): the target's place and the pieces.
    TfsExpression::AppendChain Chain;

private:
    void write(Variant value, DesignatorPlace *place);
};
// target -= x, *= x, /= x (and target := target - x ...).
class TfsAssignArithmeticStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    // JScript's: the operands taken as its operators take them (a Boolean
    // as 1 or 0, a text as the number it reads as).
    bool JavaScript = false;
    // Two Integers give the wider number beyond 32 bits (JScript's and the
    // BASIC-like language's), where Pascal's and the C-like ones wrap.
    bool Widens = false;

protected:
    void run(OpKind op);
};
class TfsAssignMinusStmt : public TfsAssignArithmeticStmt {
public:
    using TfsAssignArithmeticStmt::TfsAssignArithmeticStmt;
    void Execute() override { run(OpKind::Minus); }
};
class TfsAssignMulStmt : public TfsAssignArithmeticStmt {
public:
    using TfsAssignArithmeticStmt::TfsAssignArithmeticStmt;
    void Execute() override { run(OpKind::Mul); }
};
class TfsAssignDivStmt : public TfsAssignArithmeticStmt {
public:
    using TfsAssignArithmeticStmt::TfsAssignArithmeticStmt;
    void Execute() override { run(OpKind::DivFloat); }
};

class TfsCallStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsCallStmt() override;
    void Execute() override;
    TfsDesignator *Designator = nullptr;
    // "", "+" (++) or "-" (--).
    const QByteArray &Modificator() const { return modificator_; }
    void SetModificator(const QByteArray &text)
    {
        modificator_ = text;
        step_ = text.isEmpty() ? 0 : text.front() == '-' ? -1 : 1;
    }

private:
    QByteArray modificator_;
    // What ++ or -- adds; 0 for a call.
    int step_ = 0;
};

class TfsIfStmt : public TfsStatement {
public:
    TfsIfStmt(TfsScript *program, const QByteArray &sourcePos, const QByteArray &unitName);
    ~TfsIfStmt() override;
    void Execute() override;
    TfsExpression *Condition = nullptr;
    TfsStatement *ElseStmt;
};

class TfsCaseSelector : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsCaseSelector() override;
    TfsSetExpression *SetExpression = nullptr;
};

class TfsCaseStmt : public TfsStatement {
public:
    TfsCaseStmt(TfsScript *program, const QByteArray &sourcePos, const QByteArray &unitName);
    ~TfsCaseStmt() override;
    void Execute() override;
    TfsExpression *Condition = nullptr;
    TfsStatement *ElseStmt;
    // A break in a branch ends the switch, as in C and JavaScript (case 1:
    // { ...; break; }), not the loop around it; Pascal's and the BASIC-like
    // case have no break of their own, so there it ends the loop.
    bool BreakEndsCase = false;

private:
    void runBranch(TfsStatement *branch)
    {
        branch->Execute();
        if (BreakEndsCase)
            Prog->BreakRequested = false;
    }
};

class TfsRepeatStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsRepeatStmt() override;
    void Execute() override;
    TfsExpression *Condition = nullptr;
    bool InverseCondition = false;
};

class TfsWhileStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsWhileStmt() override;
    void Execute() override;
    TfsExpression *Condition = nullptr;
};

// The PascalScript for: a fixed number of passes, the counter stored
// directly into the variable.
class TfsForStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsForStmt() override;
    void Execute() override;
    TfsExpression *BeginValue = nullptr;
    TfsExpression *EndValue = nullptr;
    bool Down = false;
    TfsCustomVariable *Variable = nullptr; // not owned
};

// The ZoridEdodud For ... To ... Step: Variant comparisons, so float steps work.
class TfsVbForStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsVbForStmt() override;
    void Execute() override;
    TfsExpression *BeginValue = nullptr;
    TfsExpression *EndValue = nullptr;
    TfsExpression *Step = nullptr;
    TfsCustomVariable *Variable = nullptr; // not owned
};

// for (first; condition; second) body.
class TfsCppForStmt : public TfsStatement {
public:
    TfsCppForStmt(TfsScript *program, const QByteArray &sourcePos, const QByteArray &unitName);
    ~TfsCppForStmt() override;
    void Execute() override;
    TfsStatement *FirStmt;
    TfsExpression *Condition = nullptr;
    TfsStatement *SecStmt;
};

class TfsTryStmt : public TfsStatement {
public:
    TfsTryStmt(TfsScript *program, const QByteArray &sourcePos, const QByteArray &unitName);
    ~TfsTryStmt() override;
    void Execute() override;
    bool IsExcept = false;
    // The except part, or the finally part.
    TfsStatement *ExceptStmt;
};

class TfsBreakStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override { Prog->BreakRequested = true; }
};
class TfsContinueStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override { Prog->ContinueRequested = true; }
};
class TfsExitStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override { Prog->ExitRequested = true; }
};

// Reads the with-object once into its hidden variable.
class TfsWithStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsWithStmt() override;
    void Execute() override;
    TfsDesignator *Designator = nullptr;
    TfsCustomVariable *Variable = nullptr; // not owned
};

// A script procedure or function. Its body lives in a local script whose
// parent (and library) is the declaring script.
class TfsProcVariable : public TfsCustomVariable {
public:
    TfsProcVariable(const QByteArray &name, int typeCode, const QByteArray &typeName, TfsScript *parent,
                    bool isFunction);
    ~TfsProcVariable() override;
    // One call with the values in the parameters: the result (null for a
    // procedure).
    Variant GetValue() override;
    void SetValue(const Variant &) override {}

    // Recursion: the values of the local variables and parameters pushed
    // before a call made while one runs, and popped back after it.
    void SaveLocals();
    void RestoreLocals();
    // A parameter whose text the call being made takes as its own var
    // argument, lent on from the place the parameter's text came from
    // (Rec(t, n - 1) inside Rec(var t; ...)): its pushed value is dropped,
    // so that no copy holds a share of the text while the call appends to
    // it (each append would copy it whole). The call writes the parameter
    // back; should it fail, the parameter gets the place's text cut to the
    // length it had. `exceptions` is std::uncaught_exceptions() before the
    // call.
    void DropSaved(TfsCustomVariable *local, const TfsParamItem::Lender &place, int exceptions);
    // Once a call is over, a parameter that holds a share of something (a
    // string, an array) goes back to its default value, so that it keeps
    // no share of what the caller goes on changing.
    void ReleaseParams()
    {
        for (TfsItemList *item : items_) {
            auto *param = static_cast<TfsParamItem *>(item);
            if (heldByReference(param->Value))
                param->Value = param->DefValue;
        }
    }

    bool Executing = false;
    bool IsFunc;
    TfsScript *Program;

private:
    void refreshLocals();
    // What Result starts each call with.
    Variant resultStart_;
    std::vector<Variant> saved_;
    std::vector<TfsCustomVariable *> locals_;
    int localsCount_ = -1;
    struct DroppedLocal {
        // saved_'s size when its values were pushed.
        size_t frameEnd;
        size_t index;
        TfsParamItem::Lender place;
        int exceptions;
    };
    std::vector<DroppedLocal> dropped_;
};

} // namespace script
