#pragma once
// Expression trees: operand and operator nodes built from the flat infix
// sequence of an intermediate program's expr element by precedence
// insertion, type-checked once and evaluated on demand.
//
// The priorities are each language's own (its grammar's "priorities"
// setting, which the builder reads). Pascal's, the default, are
// flat: not and unary minus bind tightest, then * / div mod and shl shr and
// and, then + - or xor, then every comparison with in and is; so
// "a = 1 and b = 2" groups as "(a = (1 and b)) = 2" and needs brackets, as
// stored scripts expect. The C-like languages take C's order (&& and || after
// the comparisons, == after <, ^ between them), and their &&, || and ! are
// logical on any operands: && and || stop at a left side that decides; they
// give True or False, except that JScript's && and || give the operand that
// decided, as JavaScript's do. The BASIC-like language takes Basic's:
// arithmetic, then & (which joins texts), then the comparisons, then Not,
// And, Or and Xor.
//
// The type check decides once whether an operator works on two integers or
// two Booleans: integer arithmetic then runs on 32-bit integers without the
// general Variant operators, and and/or on Booleans short-circuit.

#include "script/Variables.h"

#include <cmath>

namespace script {

class TfsExpressionNode : public TfsCustomVariable {
public:
    TfsExpressionNode() : TfsCustomVariable(QByteArray(), fvtVariant, QByteArray()) {}
    ~TfsExpressionNode() override;

    // The value as a Boolean (conditions).
    virtual bool GetBool() { return GetValue().toBool(); }
    // The value as a 32-bit integer (operators of the integer flag), except
    // that a whole number beyond 32 bits (Round of a large amount) goes to
    // `wide`, empty on entry (then the result is 0): those operators take
    // such an operand in 64 bits.
    virtual std::int32_t GetWhole(Variant &wide) { return wholeOf(GetValue(), wide); }
    static std::int32_t wholeOf(const Variant &v, Variant &wide)
    {
        if (v.type() == platform::VarType::Integer)
            return static_cast<std::int32_t>(v.rawInteger());
        if (v.type() == platform::VarType::Int64 && !Variant::fitsInt32(v.rawInteger())) {
            wide = v;
            return 0;
        }
        return asInt32(v);
    }
    // The value when it is an Integer (true), else the value as it is in
    // other (false); evaluated once either way. `other` is empty on entry.
    virtual bool TryInt(std::int32_t &out, Variant &other);

    void AddNode(TfsExpressionNode *node);
    void RemoveNode(TfsExpressionNode *node);

    TfsExpressionNode *Left = nullptr;
    TfsExpressionNode *Right = nullptr;
    TfsExpressionNode *Parent = nullptr;
};

class TfsOperandNode : public TfsExpressionNode {
public:
    explicit TfsOperandNode(const Variant &value);
    Variant GetValue() override { return Value; }
    std::int32_t GetWhole(Variant &wide) override { return wholeOf(Value, wide); }
    bool TryInt(std::int32_t &out, Variant &other) override;
};

class TfsDesignatorNode : public TfsOperandNode {
public:
    explicit TfsDesignatorNode(TfsDesignator *designator);
    ~TfsDesignatorNode() override;
    Variant GetValue() override { return direct_ ? source_->Value : source_->GetValue(); }
    std::int32_t GetWhole(Variant &wide) override
    {
        return direct_ ? wholeOf(source_->Value, wide) : wholeOf(source_->GetValue(), wide);
    }
    bool TryInt(std::int32_t &out, Variant &other) override;
    // The variable's value itself when reading it calls nothing, else none.
    const Variant *DirectValue() const { return direct_ ? &source_->Value : nullptr; }

    TfsDesignator *Designator;

private:
    // The variable of a plain-variable designator, else the designator.
    TfsCustomVariable *source_;
    bool direct_;
};

class TfsSetNode : public TfsOperandNode {
public:
    explicit TfsSetNode(TfsSetExpression *set);
    ~TfsSetNode() override;
    Variant GetValue() override { return Set->GetValue(); }
    TfsSetExpression *Set;
};

enum class OpKind : std::uint8_t {
    None, Great, Less, LessEq, GreatEq, NonEq, Eq, Plus, Minus, Or, Xor, Mul, DivFloat, DivInt, Mod,
    And, Shl, Shr, LeftBracket, RightBracket, Not, UnMinus, In, Is, StrCat,
};

// The comparison of a comparison operator's kind on two whole numbers.
inline bool compareWhole(OpKind kind, qint64 a, qint64 b)
{
    switch (kind) {
    case OpKind::Great: return a > b;
    case OpKind::Less: return a < b;
    case OpKind::LessEq: return a <= b;
    case OpKind::GreatEq: return a >= b;
    case OpKind::NonEq: return a != b;
    default: return a == b;
    }
}

// The order a "priorities" setting names (an unknown or empty one: Pascal's).
OperatorOrder OperatorOrderOf(const QByteArray &name);

class TfsOperatorNode : public TfsExpressionNode {
public:
    explicit TfsOperatorNode(OpKind kind) : Op(kind) {}
    // How tightly it binds in the order (lower: tighter).
    int PriorityIn(OperatorOrder order) const;
    OpKind Op;
    bool IsInteger = false;
    bool IsBoolean = false;
    // &&, || and ! of the C-like languages: logical whatever the operands
    // hold (a number is true unless 0), && and || stopping at a left side
    // that decides. They give True or False, as C's give 1 or 0 ...
    bool CLogic = false;
    // ... except JavaScript's && and ||, which give the operand that
    // decided (0 && x is 0, "" || "a" is "a").
    bool GivesOperand = false;
    // JScript's arithmetic: "+" joins when a side is a text (PlusRule), and
    // the other operators take texts as the numbers they read as ("3" * 2).
    bool JavaScript = false;
    // Whole numbers of the integer flag go beyond 32 bits instead of
    // wrapping, as JavaScript's numbers and VB's Variants do (2147483647 * 2
    // is 4294967294 there); Pascal's and the C-like Integers wrap.
    bool Widens = false;
    // The order of the language it was written in: a comparison of a
    // Boolean with a number compares as the language does (CompareBoolean).
    OperatorOrder Order = OperatorOrder::Pascal;
    // An operand whose value is read without running anything (a constant,
    // a plain variable): its value, read in place; else none.
    const Variant *LeftPlace = nullptr;
    const Variant *RightPlace = nullptr;

protected:
    // Reads an operand: true with its Integer in `whole`, else false with
    // its value in `other` (empty on entry), as TryInt does.
    static bool operandInt(TfsExpressionNode *node, const Variant *place, std::int32_t &whole, Variant &other)
    {
        if (!place)
            return node->TryInt(whole, other);
        if (place->type() == platform::VarType::Integer) {
            whole = static_cast<std::int32_t>(place->rawInteger());
            return true;
        }
        other = *place;
        return false;
    }
};

// A Boolean compared with a number or a Boolean, as the language compares
// them: Pascal takes a whole number left of a Boolean as a Boolean (a
// Variant holding a dBase 0/1 field: 1 = True and 2 = True, as Free Pascal
// has it; True = 1 and 1.0 = True stay False there), the C-like language
// and JScript take a Boolean as 1 or 0 (1 == true, 2 != true, true > false,
// as C and JavaScript have it); the Booleans then compare as 0 and 1. The
// BASIC-like language keeps VB's True of -1 (1 = True is False). Anything
// else is left as it is.
void CompareBoolean(OperatorOrder order, Variant &l, Variant &r);

// A value as JScript takes it for a condition (if, while, for, do ... while,
// !, && and ||), as JavaScript does, and as the C-like language's !, && and
// || take it: false for Null, Empty, an empty text, 0 and NaN; true for any
// other number, any other text ("0" and "false" too), an array or object.
bool Truthy(const Variant &v);

// A value a host takes as a condition (the report's IIF) in a language of
// the order: JScript's truth (Truthy); elsewhere a Boolean, a number other
// than 0 or a text that reads as True is true, anything else (Null, Empty,
// another text) false, as the languages convert a value to a Boolean.
bool ConditionTrue(OperatorOrder order, const Variant &v);

// How a "+" (or "&") takes its operands: numbers add and texts join
// (Pascal's, the C-like and the BASIC-like "+"); the texts of both sides
// joined whatever they hold (the BASIC-like "&"); or as JavaScript's "+": a
// text on either side makes the other its JavaScript text and the two join
// ("k=" + 5 is "k=5", "a" + 1 + 2 "a12", 1 + 2 + "a" "3a", a Boolean
// "true"), otherwise numbers add.
enum class PlusRule : std::uint8_t { Add, Join, JavaScript };

// l + r and l & r (the string join: the texts of both, whatever they hold)
// as the operators compute them (the "+" without its integer flag): the
// values, not the nodes, so that an append statement computes its pieces
// alike.
Variant PlusValues(Variant l, const Variant &r);
Variant JoinValues(Variant l, const Variant &r);
Variant PlusOf(PlusRule rule, Variant l, Variant r);
// Whether JavaScript reads a value otherwise than the Variant rules do
// beside another: a text or a Boolean. Numbers, dates and Null it takes as
// they are, so that a pair of them is decided by one look at their kinds.
inline bool JavaScriptReads(const Variant &v)
{
    return v.isString() || v.type() == platform::VarType::Boolean;
}
// The operands of a JScript arithmetic operator of the kind, before the
// Variant operator takes them, as JavaScript takes them: for "+" with a
// text on exactly one side, the other side becomes its JavaScript text (the
// two join); otherwise a Boolean is the number 1 or 0 (true + 1 is 2, not
// the 0 of True's -1), and the other operators read a text as JavaScript
// does ("" * 3 is 0, "0x10" * 1 16, "abc" - 1 NaN).
void JavaScriptReadOperands(OpKind op, Variant &l, Variant &r);
inline void JavaScriptOperands(OpKind op, Variant &l, Variant &r)
{
    if (JavaScriptReads(l) || JavaScriptReads(r))
        JavaScriptReadOperands(op, l, r);
}
// JScript's "/" and "%" of the operands JavaScriptOperands gave: a number
// divided by 0 is Infinity, -Infinity or NaN and its remainder NaN, as
// JavaScript's numbers have them (the Variant operators stop the run with
// a division error); other operands go the Variant way.
Variant JavaScriptQuotient(const Variant &l, const Variant &r);
bool JavaScriptByZero(const Variant &l, const Variant &r);
// The sides of a JScript comparison as JavaScript compares them: two texts
// as texts; a text beside a number or a Boolean, and a Boolean beside a
// number, as numbers (true 1, "" 0, " 5 " 5, "abc" NaN). False when a side
// is NaN: then only "!=" holds.
bool JavaScriptReadComparable(Variant &l, Variant &r);
inline bool JavaScriptComparable(Variant &l, Variant &r)
{
    if (JavaScriptReads(l) || JavaScriptReads(r))
        return JavaScriptReadComparable(l, r);
    const auto nan = [](const Variant &v) {
        return v.type() == platform::VarType::Double && std::isnan(v.rawDouble());
    };
    return !nan(l) && !nan(r);
}
// A value as JavaScript writes it where it joins a text: a number in its
// shortest form that reads back the same (0.1 * 3 "0.30000000000000004",
// 1e21 "1e+21"), a Boolean "true" or "false", Null "null", Empty
// "undefined"; a date as the date's text.
QString JavaScriptText(const Variant &v);

// A node of the operator's text ("+", "div", "unminus", "strcat" ...), of
// the class its kind needs; null for an unknown text.
TfsOperatorNode *CreateOperatorNode(const QByteArray &text);

// The type an operator gives for operands of the types l and r, and whether
// it takes them (compatible): the type check of an operator node, also of
// the operation a compound assignment (x /= e) stands for.
ScriptType TypeOfOperation(OpKind op, const ScriptType &l, const ScriptType &r, TfsScript *script,
                           bool &compatible);

class TfsExpression : public TfsCustomExpression {
public:
    explicit TfsExpression(TfsScript *script);
    ~TfsExpression() override;
    Variant GetValue() override { return root_->GetValue(); }
    bool GetBool()
    {
        if (compareLeft_) {
            const Variant &l = *compareLeft_, &r = *compareRight_;
            if (l.type() == platform::VarType::Integer && r.type() == platform::VarType::Integer)
                return compareIntegers(l.rawInteger(), r.rawInteger());
        }
        if (truthy_)
            return Truthy(root_->GetValue());
        return root_->GetBool();
    }
    // Writes through the root's designator unless the expression is read-only.
    void SetValue(const Variant &value) override;
    TfsDesignator *WriteTarget() const override;

    void PushOperand(const Variant &value);
    void PushDesignator(TfsDesignator *designator);
    void PushSet(TfsSetExpression *set);
    // False for an unknown operator text.
    bool PushOperator(const QByteArray &text);
    // Unwraps the root and checks the types: the position of the first node
    // whose operands are incompatible, or empty. An operator without its
    // operands, or no operand at all, throws MissingOperand; a tree deeper
    // than kMaxDepth TooDeep.
    QByteArray Finish();
    // For target := this: "+", "-", "*", "/" when the assignment can be a
    // compound one (the tree then holds only the other operand), else " ".
    QByteArray Optimize(TfsDesignator *target);
    // The one object an assignment reads: a plain designator's variable, the
    // designator, or the operand node; none for a compound expression.
    TfsCustomVariable *SingleOperand() const;
    // For target := this, when this is the target's place followed by
    // pieces joined with "+" or "&" (s + a + b, a[i] + x): that place's
    // node and the pieces in order, each with the rule it is joined by;
    // First is none otherwise. The tree stays as it is.
    struct AppendChain {
        struct Piece {
            TfsExpressionNode *Node;
            PlusRule Rule;
        };
        TfsDesignatorNode *First = nullptr;
        std::vector<Piece> Pieces;
    };
    AppendChain AppendPieces(const TfsDesignator &target) const;
    // Whether evaluating it may run anything that changes variables: a call
    // of a routine or a bound method, a member left to run time; reading
    // variables, properties and elements does not.
    bool MayCall() const;

    struct MissingOperand {
        QByteArray position;
    };
    // A tree deeper than this (a chain of a thousand operators) is refused:
    // checking and evaluating it would exhaust the stack.
    static constexpr int kMaxDepth = 1000;
    struct TooDeep {
        QByteArray position;
    };

    // The position the next node gets.
    QByteArray CurrentPos;
    TfsScript *Script;
    // How the operators pushed bind.
    OperatorOrder Order = OperatorOrder::Pascal;

private:
    void attach(TfsExpressionNode *node);
    int priority(const TfsExpressionNode *node) const;
    // A comparison of two variables or of a variable and a constant (the
    // condition of most loops): the two values it compares, read in place
    // while both hold Integers.
    void prepareCompare();
    bool compareIntegers(qint64 l, qint64 r) const { return compareWhole(compareOp_, l, r); }

    TfsExpressionNode *current_;
    TfsExpressionNode *root_;
    // A JScript condition that is no Boolean operation: JavaScript's truth
    // of its value.
    bool truthy_ = false;
    const Variant *compareLeft_ = nullptr;
    const Variant *compareRight_ = nullptr;
    OpKind compareOp_ = OpKind::None;
};

} // namespace script
