/*
 * Builds the expression tree of the script engine and evaluates it. TfsExpression takes operands
 * and operators in source order (PushOperand, PushDesignator, PushSet, PushOperator) and hangs
 * each one under a placeholder root; operators are placed by their priority in the chosen operator
 * order (Pascal, C, JavaScript or Basic). Finish then drops the placeholder, limits the depth,
 * checks that every operator has its operands and that the types fit, and caches pointers to
 * values that can be read in place. Evaluation runs through the nodes' GetValue, GetBool, GetWhole
 * and TryInt: arithmetic and comparisons take 32-bit shortcuts and fall back to the Variant
 * operators, and the JavaScript conversions sit in free functions. Optimize and AppendPieces
 * inspect or reshape the finished tree for compound assignments and appends.
 */
#include "script/Expressions.h"

#include "script/AnsiText.h"
#include "script/Script.h"
#include "script/XmlDocument.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace script {

using platform::VarRelation;
using platform::VarType;
namespace classlib = platform::classlib;

TfsExpressionNode::~TfsExpressionNode()
{
    // Without recursion: a chain of operators (1 + 1 + ...) is a tree as
    // deep as the chain is long.
    std::vector<TfsExpressionNode *> rest;
    // The child pointer is nulled as it is queued. When `delete node` runs this destructor again,
    // that node's Left and Right are already null, so the nested call finds nothing and the chain
    // is never walked recursively.
    const auto take = [&rest](TfsExpressionNode *&node) {
        if (node)
            rest.push_back(std::exchange(node, nullptr));
    };
    take(Left);
    take(Right);
    while (!rest.empty()) {
        TfsExpressionNode *node = rest.back();
        rest.pop_back();
        take(node->Left);
        take(node->Right);
        delete node;
    }
}

// Evaluates the node only once. An Integer result comes back through `out` with true; any other
// value is moved into `other`, so the caller can use it without evaluating again.
bool TfsExpressionNode::TryInt(std::int32_t &out, Variant &other)
{
    Variant v = GetValue();
    if (v.type() == VarType::Integer) {
        out = static_cast<std::int32_t>(v.rawInteger());
        return true;
    }
    other = std::move(v);
    return false;
}

// Fills Left first, then Right. A third child raises MissingOperand at the new node's source
// position, and the node's Parent is then left unset.
void TfsExpressionNode::AddNode(TfsExpressionNode *node)
{
    if (!Left)
        Left = node;
    else if (!Right)
        Right = node;
    else
        throw TfsExpression::MissingOperand{node->SourcePos};
    node->Parent = this;
}

// If `node` is neither child, no child slot changes, but its Parent is still cleared.
void TfsExpressionNode::RemoveNode(TfsExpressionNode *node)
{
    if (Left == node)
        Left = nullptr;
    else if (Right == node)
        Right = nullptr;
    node->Parent = nullptr;
}

namespace {

// Maps a constant's Variant type to a script type code. Booleans, the float kinds and the text
// kinds get their own codes; every other type, Null and Date included, counts as fvtInt.
int constantType(const Variant &v)
{
    switch (v.type()) {
    case VarType::Boolean: return fvtBool;
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency: return fvtFloat;
    case VarType::OleStr:
    case VarType::String: return fvtString;
    default: return fvtInt;
    }
}

} // namespace

TfsOperandNode::TfsOperandNode(const Variant &value)
{
    Value = value;
    Typ = constantType(value);
}

// A constant needs no evaluation: its stored Value is tested in place and copied into `other` when
// it is not an Integer.
bool TfsOperandNode::TryInt(std::int32_t &out, Variant &other)
{
    if (Value.type() == VarType::Integer) {
        out = static_cast<std::int32_t>(Value.rawInteger());
        return true;
    }
    other = Value;
    return false;
}

// For a plain variable the value is read from the variable the designator refers to (RefItem); for
// anything else, from the designator itself. direct_ caches whether that source can be read
// straight from its Value field.
TfsDesignatorNode::TfsDesignatorNode(TfsDesignator *designator)
    : TfsOperandNode(Variant::null()), Designator(designator)
{
    Typ = designator->Typ;
    TypeName = designator->TypeName;
    source_ = designator->DKind == DesignatorKind::Variable ? designator->RefItem : designator;
    direct_ = source_->DirectRead;
}

// The node owns its designator and frees it along with itself.
TfsDesignatorNode::~TfsDesignatorNode()
{
    delete Designator;
}

bool TfsDesignatorNode::TryInt(std::int32_t &out, Variant &other)
{
    // A directly readable source is read in place, with no call into the designator.
    if (direct_) {
        const Variant &v = source_->Value;
        if (v.type() == VarType::Integer) {
            out = static_cast<std::int32_t>(v.rawInteger());
            return true;
        }
        other = v;
        return false;
    }
    // A call, an element, a property: read once, straight from the designator.
    Variant v = source_->GetValue();
    if (v.type() == VarType::Integer) {
        out = static_cast<std::int32_t>(v.rawInteger());
        return true;
    }
    other = std::move(v);
    return false;
}

// The node owns the set expression. Its type is Variant because the set's element type is not
// fixed here.
TfsSetNode::TfsSetNode(TfsSetExpression *set) : TfsOperandNode(Variant::null()), Set(set)
{
    Typ = fvtVariant;
}

TfsSetNode::~TfsSetNode()
{
    delete Set;
}

// When both sides are texts, the joined length is passed to CheckNewString before the Variant `+`
// builds the result. The sum is taken in 64 bits so that two large sizes cannot overflow. Every
// other pair goes straight to the Variant operator.
Variant PlusValues(Variant l, const Variant &r)
{
    if (l.isString() && r.isString())
        CheckNewString(qint64(l.rawString().size()) + r.rawString().size());
    return std::move(l) + r;
}

// A text on the left is extended in place; any other left value is first turned into its text. 1
// joined with 2 gives "12".
Variant JoinValues(Variant l, const Variant &r)
{
    // The texts of both sides, whatever they hold (Null and Empty are "").
    const QString text = r.toString();
    if (l.isString()) {
        CheckNewString(qint64(l.rawString().size()) + text.size());
        l += Variant(text);
        return l;
    }
    const QString left = l.toString();
    CheckNewString(qint64(left.size()) + text.size());
    return Variant(left + text);
}

// Join concatenates texts whatever the operands are. JavaScript first converts the operands by
// JavaScript's rules and then adds. Add uses the plain Variant `+`.
Variant PlusOf(PlusRule rule, Variant l, Variant r)
{
    switch (rule) {
    case PlusRule::Join: return JoinValues(std::move(l), r);
    case PlusRule::JavaScript: JavaScriptOperands(OpKind::Plus, l, r); break;
    case PlusRule::Add: break;
    }
    return PlusValues(std::move(l), r);
}

namespace {

// True becomes the Integer 1 and False 0; values of other types are left unchanged.
void booleanAsNumber(Variant &v)
{
    if (v.type() == VarType::Boolean)
        v = Variant(v.rawInteger() ? 1 : 0);
}

// A text as JavaScript reads it as a number: blanks around it left out, an
// empty text 0, a decimal number, a whole number written 0x, 0o or 0b,
// Infinity; anything else NaN ("abc", "12px").
double javaScriptTextNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // A prefix needs at least one digit after it, so "0x" alone falls through to the decimal path
    // and gives NaN. A signed "-0x10" does not start with '0' and also gives NaN. As a worked
    // case, "0x1F" gives 1*16 + 15 = 31, while "0b102" gives NaN because 2 is not a binary digit.
    if (t.size() > 2 && t[0] == u'0') {
        const char16_t kind = t[1].toLower().unicode();
        const int base = kind == u'x' ? 16 : kind == u'o' ? 8 : kind == u'b' ? 2 : 0;
        if (base != 0) {
            double value = 0;
            for (qsizetype i = 2; i < t.size(); ++i) {
                // A character's position in the lowercase digit table is its digit value. The
                // value builds up in a double, so a long hex text cannot overflow, although it can
                // lose precision.
                const int digit = QStringLiteral("0123456789abcdef").indexOf(t[i].toLower());
                if (digit < 0 || digit >= base)
                    return std::nan("");
                value = value * base + digit;
            }
            return value;
        }
    }
    // A leading sign is skipped for the shape checks only; "Infinity", "+Infinity" and "-Infinity"
    // are the accepted infinite forms.
    const QStringView unsignedPart = t[0] == u'+' || t[0] == u'-' ? QStringView(t).sliced(1) : QStringView(t);
    if (unsignedPart == QLatin1String("Infinity"))
        return t[0] == u'-' ? -HUGE_VAL : HUGE_VAL;
    // Digits, a point and an exponent only: toDouble alone would take "inf"
    // and "nan" too.
    bool digits = false;
    qsizetype i = 0;
    // Only ASCII digits count, so digits from other scripts make the text NaN.
    const auto run = [&] {
        while (i < unsignedPart.size() && unsignedPart[i].isDigit() && unsignedPart[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    };
    run();
    // A fraction counts as digits, so ".5" and "5." pass the shape check while "." alone does not.
    if (i < unsignedPart.size() && unsignedPart[i] == u'.') {
        ++i;
        run();
    }
    // An exponent is taken only after some digit. `digits` is reset so that the exponent must have
    // digits of its own: "1e" and "1e+" give NaN, while "1e5" passes.
    if (digits && i < unsignedPart.size() && (unsignedPart[i] == u'e' || unsignedPart[i] == u'E')) {
        ++i;
        if (i < unsignedPart.size() && (unsignedPart[i] == u'+' || unsignedPart[i] == u'-'))
            ++i;
        digits = false;
        run();
    }
    // The whole text must be consumed: "12px" stops at 'p' and gives NaN.
    if (!digits || i != unsignedPart.size())
        return std::nan("");
    // The C locale reads the point as the decimal separator, whatever the user's locale.
    return QLocale::c().toDouble(t);
}

void textAsNumber(Variant &v)
{
    if (v.isString())
        v = Variant(javaScriptTextNumber(v.rawString()));
}

// Only a Double can hold NaN here; the other float kinds never count as NaN.
bool isNaN(const Variant &v)
{
    return v.type() == VarType::Double && std::isnan(v.rawDouble());
}

} // namespace

// Both sides are numeric and the divisor is 0. The callers then divide as doubles, so the result
// follows IEEE arithmetic: 1/0 is Infinity and 0/0 is NaN.
bool JavaScriptByZero(const Variant &l, const Variant &r)
{
    return l.isNumeric() && r.isNumeric() && r.toDouble() == 0;
}

// A divisor of 0 takes the double division; every other case uses the Variant `/`.
Variant JavaScriptQuotient(const Variant &l, const Variant &r)
{
    if (JavaScriptByZero(l, r))
        return Variant(l.toDouble() / r.toDouble());
    return l / r;
}

// A `+` with exactly one text side turns the other side into its JavaScript text: 1 + "a" becomes
// "1a", and true + "x" becomes "truex". In every other case Booleans become 1 or 0. For any
// operator other than `+`, texts become numbers as well, so "6" - "2" is 4. Two texts under `+`
// stay texts and are joined.
void JavaScriptReadOperands(OpKind op, Variant &l, Variant &r)
{
    if (op == OpKind::Plus && l.isString() != r.isString()) {
        if (l.isString())
            r = Variant(JavaScriptText(r));
        else
            l = Variant(JavaScriptText(l));
        return;
    }
    booleanAsNumber(l);
    booleanAsNumber(r);
    // Two texts join; any other operator reads them as numbers.
    if (op != OpKind::Plus) {
        textAsNumber(l);
        textAsNumber(r);
    }
}

// Two texts compare as texts. When both sides are texts or numbers (Booleans included, Dates
// excluded), both are read as numbers, so "10" against 9 compares 10 with 9. Other values are left
// as they are. The result is false when either side ends up as NaN.
bool JavaScriptReadComparable(Variant &l, Variant &r)
{
    if (l.isString() && r.isString())
        return true;
    const auto numeric = [](const Variant &v) {
        return v.type() == VarType::Boolean || (v.isNumeric() && v.type() != VarType::Date);
    };
    if ((l.isString() || numeric(l)) && (r.isString() || numeric(r))) {
        booleanAsNumber(l);
        booleanAsNumber(r);
        textAsNumber(l);
        textAsNumber(r);
    }
    return !isNaN(l) && !isNaN(r);
}

namespace {

// ECMAScript's Number::toString: the shortest digits that read back as the
// number, laid out plainly from 1e-6 up to 1e21, with an exponent beyond.
QString javaScriptNumber(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NaN");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (x == 0)
        return QStringLiteral("0");
    char buf[64];
    // to_chars in scientific format without a precision gives the shortest digits that read back
    // as the same double, for example "1.2345e+03".
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const size_t e = sci.find('e');
    std::string digits(sci.substr(0, e));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int k = static_cast<int>(digits.size());
    // x = 0.digits * 10^n
    const int n = std::stoi(std::string(sci.substr(e + 1))) + 1;
    std::string out = x < 0 ? "-" : "";
    if (k <= n && n <= 21) {
        out += digits + std::string(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<size_t>(n)) + '.' + digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1)
            out += '.' + digits.substr(1);
        out += n - 1 < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(n - 1));
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace

// Gives the text of a value as JavaScript's String() would: null, undefined, true and false by
// name, and numbers in the JavaScript number layout. A Single is narrowed to float first, so it
// shows the float's own value. Currency is read as a fixed-point amount in ten-thousandths: a raw
// value of 12345 shows as 1.2345. Every other type uses the Variant's own text.
QString JavaScriptText(const Variant &v)
{
    switch (v.type()) {
    case VarType::Null: return QStringLiteral("null");
    case VarType::Empty: return QStringLiteral("undefined");
    case VarType::Boolean: return v.rawInteger() ? QStringLiteral("true") : QStringLiteral("false");
    case VarType::Single: return javaScriptNumber(static_cast<double>(static_cast<float>(v.rawDouble())));
    case VarType::Double: return javaScriptNumber(v.rawDouble());
    case VarType::Currency: return javaScriptNumber(static_cast<double>(v.rawCurrency()) / 10000.0);
    default: return v.toString();
    }
}

// The Basic order never changes its operands. Two Booleans compare as 0 and 1 in the other orders,
// so True is greater than False. C and JavaScript read a Boolean next to a non-Date number as 0 or
// 1, so True = 1 holds there.
void CompareBoolean(OperatorOrder order, Variant &l, Variant &r)
{
    const bool lb = l.type() == VarType::Boolean, rb = r.type() == VarType::Boolean;
    if (order == OperatorOrder::Basic || (!lb && !rb))
        return;
    const auto number = [](const Variant &v) { return v.isNumeric() && v.type() != VarType::Date; };
    const auto zeroOne = [](const Variant &flag) { return Variant(flag.rawInteger() ? 1 : 0); };
    if (lb && rb) {
        l = zeroOne(l);
        r = zeroOne(r);
    } else if (order == OperatorOrder::Pascal) {
        // Free Pascal takes a whole number left of a Boolean as a Boolean; a
        // Boolean left of a number, or beside a float, is -1 or 0, as the
        // Variant rules have it.
        if (rb && l.isInteger()) {
            // In Pascal a whole number left of a Boolean is first reduced to 0 or 1: 5 = True
            // compares 1 with 1.
            l = Variant(l.rawInteger() != 0 ? 1 : 0);
            r = zeroOne(r);
        }
    } else if (lb && number(r)) {
        l = zeroOne(l);
    } else if (rb && number(l)) {
        r = zeroOne(r);
    }
}

// JavaScript tests a condition by truthiness. The other orders treat Null and Empty as false, and
// so is any value whose toBool throws a std::exception.
bool ConditionTrue(OperatorOrder order, const Variant &v)
{
    if (order == OperatorOrder::JavaScript)
        return Truthy(v);
    if (v.isNull() || v.isEmpty())
        return false;
    try {
        return v.toBool();
    } catch (const std::exception &) {
        return false;
    }
}

// Follows JavaScript's truthiness rules. An empty text is false, but "0" is true. Floats and Dates
// are false when they are 0 or NaN. Arrays and automation objects are always true. Every other
// value goes by toBool.
bool Truthy(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: return false;
    case VarType::String:
    case VarType::OleStr: return !v.rawString().isEmpty();
    case VarType::Single:
    case VarType::Double:
    case VarType::Date: return v.rawDouble() != 0 && !std::isnan(v.rawDouble());
    default:
        // An array or an automation object is an object: true.
        return v.isArray() || v.isDispatch() || v.toBool();
    }
}

// The names must match exactly and in lowercase; any other name, the empty one included, gives
// Pascal.
OperatorOrder OperatorOrderOf(const QByteArray &name)
{
    if (name == "c")
        return OperatorOrder::C;
    if (name == "javascript")
        return OperatorOrder::JavaScript;
    if (name == "basic")
        return OperatorOrder::Basic;
    return OperatorOrder::Pascal;
}

namespace {

// The root and the brackets stand above every operator of every order.
constexpr int kRightBracketPriority = 98;
constexpr int kLeftBracketPriority = 99;
constexpr int kNonePriority = 100;

} // namespace

// Worked example from Basic, where Not (9) binds more loosely than the comparisons (8): "Not a =
// b" becomes Not (a = b). In Pascal, Not is 1, so the same text groups as (not a) = b.
int TfsOperatorNode::PriorityIn(OperatorOrder order) const
{
    switch (Op) {
    case OpKind::None: return kNonePriority;
    case OpKind::LeftBracket: return kLeftBracketPriority;
    case OpKind::RightBracket: return kRightBracketPriority;
    default: break;
    }
    // A lower priority binds tighter.
    switch (order) {
    case OperatorOrder::C:
    case OperatorOrder::JavaScript:
        switch (Op) {
        case OpKind::Not:
        case OpKind::UnMinus: return 1;
        case OpKind::Mul:
        case OpKind::DivFloat:
        case OpKind::DivInt:
        case OpKind::Mod: return 2;
        case OpKind::Plus:
        case OpKind::StrCat:
        case OpKind::Minus: return 3;
        case OpKind::Shl:
        case OpKind::Shr: return 4;
        case OpKind::Great:
        case OpKind::Less:
        case OpKind::LessEq:
        case OpKind::GreatEq:
        case OpKind::In:
        case OpKind::Is: return 5;
        case OpKind::Eq:
        case OpKind::NonEq: return 6;
        case OpKind::Xor: return 8;
        case OpKind::And: return 10;
        default: return 11; // Or
        }
    case OperatorOrder::Basic:
        switch (Op) {
        case OpKind::UnMinus: return 1;
        case OpKind::Mul:
        case OpKind::DivFloat: return 2;
        case OpKind::DivInt: return 3;
        case OpKind::Mod: return 4;
        case OpKind::Plus:
        case OpKind::Minus: return 5;
        case OpKind::StrCat: return 6;
        case OpKind::Shl:
        case OpKind::Shr: return 7;
        case OpKind::Great:
        case OpKind::Less:
        case OpKind::LessEq:
        case OpKind::GreatEq:
        case OpKind::NonEq:
        case OpKind::Eq:
        case OpKind::In:
        case OpKind::Is: return 8;
        case OpKind::Not: return 9;
        case OpKind::And: return 10;
        case OpKind::Or: return 11;
        default: return 12; // Xor
        }
    case OperatorOrder::Pascal: break;
    }
    // Pascal has four levels. The default level 2 covers the multiplicative operators, together
    // with And, Shl and Shr. Or and Xor share level 3 with the adding operators. So "a = b and c"
    // groups as a = (b and c).
    switch (Op) {
    case OpKind::Great:
    case OpKind::Less:
    case OpKind::LessEq:
    case OpKind::GreatEq:
    case OpKind::NonEq:
    case OpKind::Eq:
    case OpKind::In:
    case OpKind::Is: return 4;
    case OpKind::Plus:
    case OpKind::StrCat:
    case OpKind::Minus:
    case OpKind::Or:
    case OpKind::Xor: return 3;
    case OpKind::Not:
    case OpKind::UnMinus: return 1;
    default: return 2;
    }
}

// ---------------------------------------------------------------------------
// Operator classes

namespace {

// The value an operand node compares without evaluating anything: a
// constant's, or a plain variable's.
const Variant *inPlace(TfsExpressionNode *node)
{
    if (!node)
        return nullptr;
    // A designator node gives its value through DirectValue.
    if (auto *d = dynamic_cast<TfsDesignatorNode *>(node))
        return d->DirectValue();
    // An exact type match leaves out the derived node kinds (designators, sets), so only constants
    // hand out their stored Value.
    if (typeid(*node) == typeid(TfsOperandNode))
        return &node->Value;
    return nullptr;
}


// The placeholder root used while the tree is built: its value is that of its one child, or Null
// when it has none.
class TNoneNode : public TfsOperatorNode {
public:
    TNoneNode() : TfsOperatorNode(OpKind::None) {}
    Variant GetValue() override { return Left ? Left->GetValue() : Variant::null(); }
};

// Brackets leave the tree while it is built.
class TBracketNode : public TfsOperatorNode {
public:
    using TfsOperatorNode::TfsOperatorNode;
    Variant GetValue() override { return Variant::null(); }
};

// Turns a Variant comparison result into the truth of operator K; any K not listed counts as
// equality.
template <OpKind K>
bool relation(VarRelation r)
{
    switch (K) {
    case OpKind::Great: return r == VarRelation::Greater;
    case OpKind::Less: return r == VarRelation::Less;
    case OpKind::LessEq: return r == VarRelation::Less || r == VarRelation::Equal;
    case OpKind::GreatEq: return r == VarRelation::Greater || r == VarRelation::Equal;
    case OpKind::NonEq: return r != VarRelation::Equal;
    default: return r == VarRelation::Equal;
    }
}

template <OpKind K>
bool relation(std::int32_t a, std::int32_t b)
{
    return compareWhole(K, a, b);
}

template <OpKind K>
class TCompareNode : public TfsOperatorNode {
public:
    TCompareNode() : TfsOperatorNode(K) {}
    Variant GetValue() override { return Variant(GetBool()); }
    // operandInt gives either a 32-bit whole value (true) or the operand's evaluated value in va
    // or vb. The left side is always read before the right.
    bool GetBool() override
    {
        // Two Integers compare without the Variant comparison, also when the
        // types are Variants (i <= n of a JScript loop); anything else goes
        // the general way.
        std::int32_t a = 0, b = 0;
        Variant va, vb;
        const bool ia = operandInt(Left, LeftPlace, a, va);
        const bool ib = operandInt(Right, RightPlace, b, vb);
        if (ia && ib)
            return relation<K>(a, b);
        // When only one side was a whole number, it is turned back into a Variant so that both
        // sides take the general comparison.
        if (ia)
            va = Variant(a);
        if (ib)
            vb = Variant(b);
        if (Order == OperatorOrder::JavaScript) {
            // When JavaScriptComparable refuses the pair, every relation is false except "<>", so
            // NaN <> NaN is true.
            if (!JavaScriptComparable(va, vb))
                return K == OpKind::NonEq;
        } else if (va.type() == VarType::Boolean || vb.type() == VarType::Boolean) {
            CompareBoolean(Order, va, vb);
        }
        return relation<K>(platform::varCompare(va, vb));
    }
};

// An arithmetic operator: on 32-bit integers with the integer flag, on
// Variants otherwise, and on 64 bits where an operand of the integer flag
// holds a whole number beyond 32 (Round or Trunc of a large amount). Without
// the flag (Variants, JScript's untyped values) two operands that hold
// Integers give their exact whole result straight away, as the Variant
// operators do, without a look at texts and Booleans.
template <OpKind K>
class TArithNode : public TfsOperatorNode {
public:
    TArithNode() : TfsOperatorNode(K) {}
    Variant GetValue() override
    {
        // With the integer flag the whole-number protocol of GetWhole is used.
        if (IsInteger)
            return typed();
        std::int32_t a = 0, b = 0;
        Variant l, r;
        if (readWhole(a, b, l, r))
            return Variant(exact(a, b));
        return general(std::move(l), r);
    }
    // Protocol: when `wide` is still empty on return, the returned int32 is the result; otherwise
    // the result is in `wide` and the returned number is not used.
    std::int32_t GetWhole(Variant &wide) override
    {
        if (!IsInteger)
            return wholeOf(GetValue(), wide);
        // The caller's `wide` is empty here and serves the operands: in the
        // common case no value is made at all.
        const std::int32_t a = Left->GetWhole(wide);
        if (wide.isEmpty()) {
            const std::int32_t b = Right->GetWhole(wide);
            if (wide.isEmpty()) {
                // JavaScript and Basic (Widens) keep the exact result, moving it to 64 bits when
                // needed. The other orders use the platform's 32-bit operations.
                if (Widens)
                    return widened(a, b, wide, JavaScript);
                switch (K) {
                case OpKind::Plus: return platform::int32Add(a, b);
                case OpKind::Minus: return platform::int32Sub(a, b);
                case OpKind::Mul: return platform::int32Mul(a, b);
                case OpKind::DivInt: return platform::int32Div(a, b);
                default: return platform::int32Mod(a, b);
                }
            }
            // The right operand came back wide. exchange empties `wide` before wideResult uses the
            // slot for the result, and the left value takes part as a Variant.
            return wideResult(Variant(a), std::exchange(wide, Variant()), wide, Widens);
        }
        // The left operand came back wide, so the right operand is read as a plain value, not
        // through the wide slot.
        Variant l = std::exchange(wide, Variant());
        return wideResult(std::move(l), Right->GetValue(), wide, Widens);
    }
    // (The comparisons pass an empty `other`, which serves as the wide slot.)
    bool TryInt(std::int32_t &out, Variant &other) override
    {
        // With the integer flag, `other` doubles as the wide slot: when it stays empty, `out`
        // holds the result.
        if (IsInteger) {
            out = GetWhole(other);
            return other.isEmpty();
        }
        std::int32_t a = 0, b = 0;
        Variant l, r;
        if (readWhole(a, b, l, r)) {
            const qint64 x = exact(a, b);
            // Worked example: 2147483647 + 1 gives 2147483648, which does not fit 32 bits, so it
            // goes into `other` as a 64-bit Variant and the call returns false.
            if (Variant::fitsInt32(x)) {
                out = static_cast<std::int32_t>(x);
                return true;
            }
            other = Variant(x);
            return false;
        }
        other = general(std::move(l), r);
        // Only an Integer result counts as whole; it is moved out so that `other` is left empty,
        // as the comparisons expect.
        if (other.type() != VarType::Integer)
            return false;
        out = static_cast<std::int32_t>(std::exchange(other, Variant()).rawInteger());
        return true;
    }

private:
    Variant typed()
    {
        // The result itself serves as the wide slot.
        Variant result;
        const std::int32_t r = GetWhole(result);
        if (result.isEmpty())
            result = Variant(r);
        return result;
    }
    // Reads both operands, left first: true when they are Integers that the
    // operator takes whole (a divisor other than 0), else their values in l
    // and r (empty on entry).
    bool readWhole(std::int32_t &a, std::int32_t &b, Variant &l, Variant &r)
    {
        const bool ia = operandInt(Left, LeftPlace, a, l);
        const bool ib = operandInt(Right, RightPlace, b, r);
        if (ia && ib && (b != 0 || K == OpKind::Plus || K == OpKind::Minus || K == OpKind::Mul))
            return true;
        if (ia)
            l = Variant(a);
        if (ib)
            r = Variant(b);
        return false;
    }
    // What the Variant operators give for two Integers (the divisor not 0).
    static qint64 exact(std::int32_t a, std::int32_t b)
    {
        switch (K) {
        case OpKind::Plus: return qint64{a} + b;
        case OpKind::Minus: return qint64{a} - b;
        case OpKind::Mul: return qint64{a} * b;
        case OpKind::DivInt: return qint64{a} / b;
        default: return qint64{a} % b;
        }
    }
    Variant general(Variant l, Variant r) const
    {
        if (JavaScript)
            JavaScriptOperands(K, l, r);
        switch (K) {
        case OpKind::Plus: return PlusValues(std::move(l), r);
        case OpKind::Minus: return l - r;
        case OpKind::Mul: return l * r;
        case OpKind::DivInt: return platform::varIntDiv(l, r);
        default:
            // JavaScript's remainder works on the numbers as they are: 7.5 % 2 is 1.5, and fmod(5,
            // 0) gives NaN.
            if (JavaScript && (fractional(l, r) || JavaScriptByZero(l, r)))
                return Variant(std::fmod(l.toDouble(), r.toDouble()));
            return platform::varMod(l, r);
        }
    }
    // JavaScript's "%" is the remainder of the numbers as they are (7.5 % 2
    // is 1.5, "abc" % 3 NaN, 1e20 % 3 1); Integers and a divisor of 0 go
    // the Variant way.
    static bool fractional(const Variant &l, const Variant &r)
    {
        const auto floating = [](const Variant &v) {
            return v.type() == VarType::Double || v.type() == VarType::Single || v.type() == VarType::Currency;
        };
        return (floating(l) || floating(r)) && l.isNumeric() && r.isNumeric() && r.toDouble() != 0;
    }
    // The exact result, in `wide` when it does not fit 32 bits; JavaScript's
    // remainder of a division by 0 is NaN.
    static std::int32_t widened(std::int32_t a, std::int32_t b, Variant &wide, bool javaScript)
    {
        if (javaScript && K == OpKind::Mod && b == 0) {
            wide = Variant(std::nan(""));
            return 0;
        }
        qint64 exact;
        switch (K) {
        case OpKind::Plus: exact = qint64{a} + b; break;
        case OpKind::Minus: exact = qint64{a} - b; break;
        case OpKind::Mul: exact = qint64{a} * b; break;
        case OpKind::DivInt:
            // Integer division by 0 is left to int32Div.
            if (b == 0)
                return platform::int32Div(a, b);
            exact = qint64{a} / b;
            break;
        // A remainder is always smaller in size than its divisor, so mod never needs 64 bits.
        default: return platform::int32Mod(a, b);
        }
        if (Variant::fitsInt32(exact))
            return static_cast<std::int32_t>(exact);
        wide = Variant(exact);
        return 0;
    }
    // Where the operands widen, a result beyond 64 bits is the number it
    // comes to (the Variant operators give a Double), kept in `wide` as the
    // wide whole numbers are: 4294967296 * 4294967296 stopped the run with
    // a conversion error.
    static std::int32_t wideResult(const Variant &l, const Variant &r, Variant &wide, bool widens)
    {
        Variant v;
        switch (K) {
        case OpKind::Plus: v = l + r; break;
        case OpKind::Minus: v = l - r; break;
        case OpKind::Mul: v = l * r; break;
        case OpKind::DivInt: v = platform::varIntDiv(l, r); break;
        default: v = platform::varMod(l, r); break;
        }
        // A Double is kept only where the order widens; otherwise wholeOf decides what the caller
        // gets.
        if (widens && v.type() == VarType::Double) {
            wide = std::move(v);
            return 0;
        }
        return wholeOf(v, wide);
    }
};

// Both sides are evaluated, left first, and joined as texts whatever their types: 1 & 2 gives
// "12".
class TStrCatNode : public TfsOperatorNode {
public:
    TStrCatNode() : TfsOperatorNode(OpKind::StrCat) {}
    Variant GetValue() override
    {
        Variant l = Left->GetValue();
        return JoinValues(std::move(l), Right->GetValue());
    }
};

class TDivFloatNode : public TfsOperatorNode {
public:
    TDivFloatNode() : TfsOperatorNode(OpKind::DivFloat) {}
    Variant GetValue() override
    {
        std::int32_t a = 0, b = 0;
        Variant l, r;
        const bool ia = operandInt(Left, LeftPlace, a, l);
        const bool ib = operandInt(Right, RightPlace, b, r);
        // Two Integers: their quotient as the Variant division gives it.
        if (ia && ib && b != 0)
            return Variant(double(a) / double(b));
        if (ia)
            l = Variant(a);
        if (ib)
            r = Variant(b);
        if (!JavaScript)
            return l / r;
        JavaScriptOperands(Op, l, r);
        return JavaScriptQuotient(l, r);
    }
};

class TOrNode : public TfsOperatorNode {
public:
    TOrNode() : TfsOperatorNode(OpKind::Or) {}
    // JavaScript gives back the first truthy operand, else the right value, so 0 || "x" is "x".
    // The right side is evaluated only when it is needed on every path except the last one, where
    // varOr gets both values.
    Variant GetValue() override
    {
        Variant l = Left->GetValue();
        if (GivesOperand)
            return Truthy(l) ? l : Right->GetValue();
        if (CLogic)
            return Variant(Truthy(l) || Truthy(Right->GetValue()));
        if (IsBoolean)
            return l.toBool() ? l : Right->GetValue();
        return platform::varOr(l, Right->GetValue());
    }
    // Two Boolean operands short-circuit on GetBool without any Variant being made.
    bool GetBool() override
    {
        if (IsBoolean)
            return Left->GetBool() || Right->GetBool();
        if (CLogic)
            return Truthy(Left->GetValue()) || Truthy(Right->GetValue());
        return GetValue().toBool();
    }
};

class TAndNode : public TfsOperatorNode {
public:
    TAndNode() : TfsOperatorNode(OpKind::And) {}
    // The mirror of Or: JavaScript's "a" && 0 gives 0, and a falsy left operand is returned
    // without the right side being evaluated.
    Variant GetValue() override
    {
        Variant l = Left->GetValue();
        if (GivesOperand)
            return Truthy(l) ? Right->GetValue() : l;
        if (CLogic)
            return Variant(Truthy(l) && Truthy(Right->GetValue()));
        if (IsBoolean)
            return l.toBool() ? Right->GetValue() : l;
        return platform::varAnd(l, Right->GetValue());
    }
    bool GetBool() override
    {
        if (IsBoolean)
            return Left->GetBool() && Right->GetBool();
        if (CLogic)
            return Truthy(Left->GetValue()) && Truthy(Right->GetValue());
        return GetValue().toBool();
    }
};

template <OpKind K>
class TBitNode : public TfsOperatorNode {
public:
    TBitNode() : TfsOperatorNode(K) {}
    // The left operand is evaluated before the right; both are always evaluated.
    Variant GetValue() override
    {
        const Variant l = Left->GetValue();
        switch (K) {
        case OpKind::Xor: return platform::varXor(l, Right->GetValue());
        case OpKind::Shl: return platform::varShl(l, Right->GetValue());
        default: return platform::varShr(l, Right->GetValue());
        }
    }
};

class TNotNode : public TfsOperatorNode {
public:
    TNotNode() : TfsOperatorNode(OpKind::Not) {}
    // C and JavaScript give a Boolean from truthiness: !"" is true. Pascal and Basic pass the
    // value to varNot.
    Variant GetValue() override
    {
        return CLogic ? Variant(!Truthy(Left->GetValue())) : platform::varNot(Left->GetValue());
    }
};

class TUnMinusNode : public TfsOperatorNode {
public:
    TUnMinusNode() : TfsOperatorNode(OpKind::UnMinus) {}
    Variant GetValue() override
    {
        Variant v = Left->GetValue();
        // In JavaScript the operand may first be read as a number: -"5" is -5, and -true is -1.
        if (JavaScript && JavaScriptReads(v)) {
            booleanAsNumber(v);
            textAsNumber(v);
        }
        return platform::varNeg(v);
    }
};

class TInNode : public TfsOperatorNode {
public:
    TInNode() : TfsOperatorNode(OpKind::In) {}
    Variant GetValue() override { return Variant(GetBool()); }
    bool GetBool() override
    {
        const Variant x = Left->GetValue();
        // A literal set on the right is asked directly, so the set is never built as a Variant.
        if (auto *set = dynamic_cast<TfsSetNode *>(Right))
            return set->Set->Contains(x);
        const Variant list = Right->GetValue();
        // A set property reads as the bits of its elements (Font.Style),
        // which are the elements' values.
        if (list.isInteger() && x.isInteger())
            return (x.rawInteger() & list.rawInteger()) != 0;
        // Anything other than a one-dimensional array raises a VariantError.
        if (!list.isArray() || list.arrayDimensions() != 1)
            throw platform::VariantError(QStringLiteral("Ожидается массив значений"));
        const platform::VarBound b = list.arrayBound(1);
        auto at = [&list](int i) -> const Variant & {
            const int index[1] = {i};
            return list.arrayGet(index);
        };
        // Null between two elements makes them a range.
        for (int i = b.low; i <= b.high;) {
            if (i + 2 <= b.high && at(i + 1).isNull()) {
                if (x >= at(i) && x <= at(i + 2))
                    return true;
                i += 3;
            } else {
                if (x == at(i))
                    return true;
                ++i;
            }
        }
        return false;
    }
};

// The right side names a class and is never evaluated (that would make an
// instance).
class TIsNode : public TfsOperatorNode {
public:
    TIsNode() : TfsOperatorNode(OpKind::Is) {}
    Variant GetValue() override { return Variant(GetBool()); }
    bool GetBool() override
    {
        const Variant l = Left->GetValue();
        const TfsClassVariable *cls = classEntry();
        // Only an integer handle that fits 32 bits can be tested; any other value, or a right side
        // that is no class entry, gives false.
        if (!cls || !l.isInteger() || !Variant::fitsInt32(l.rawInteger()))
            return false;
        return classlib::isObjectOf(static_cast<std::int32_t>(l.rawInteger()), *cls->ClassRef);
    }

private:
    // The class entry is taken from the first element of the right-hand designator, without
    // evaluating it.
    const TfsClassVariable *classEntry() const
    {
        auto *node = dynamic_cast<TfsDesignatorNode *>(Right);
        if (!node || node->Designator->Count() == 0)
            return nullptr;
        TfsCustomVariable *first = node->Designator->Element(0)->Ref;
        return first && first->Kind == VarKind::ClassEntry ? static_cast<TfsClassVariable *>(first) : nullptr;
    }
};

} // namespace

TfsOperatorNode *CreateOperatorNode(const QByteArray &text)
{
    // Operator words match without regard to case ("and", "And"). " " makes the placeholder root,
    // and an unknown text gives nullptr.
    const QByteArray t = ansiUpperCase(text);
    if (t == " ")
        return new TNoneNode;
    if (t == ">")
        return new TCompareNode<OpKind::Great>;
    if (t == "<")
        return new TCompareNode<OpKind::Less>;
    if (t == "<=")
        return new TCompareNode<OpKind::LessEq>;
    if (t == ">=")
        return new TCompareNode<OpKind::GreatEq>;
    if (t == "<>")
        return new TCompareNode<OpKind::NonEq>;
    if (t == "=")
        return new TCompareNode<OpKind::Eq>;
    if (t == "+")
        return new TArithNode<OpKind::Plus>;
    if (t == "STRCAT")
        return new TStrCatNode;
    if (t == "-")
        return new TArithNode<OpKind::Minus>;
    if (t == "OR")
        return new TOrNode;
    if (t == "XOR")
        return new TBitNode<OpKind::Xor>;
    if (t == "*")
        return new TArithNode<OpKind::Mul>;
    if (t == "/")
        return new TDivFloatNode;
    if (t == "DIV")
        return new TArithNode<OpKind::DivInt>;
    if (t == "MOD")
        return new TArithNode<OpKind::Mod>;
    if (t == "AND")
        return new TAndNode;
    if (t == "SHL")
        return new TBitNode<OpKind::Shl>;
    if (t == "SHR")
        return new TBitNode<OpKind::Shr>;
    if (t == "(")
        return new TBracketNode(OpKind::LeftBracket);
    if (t == ")")
        return new TBracketNode(OpKind::RightBracket);
    if (t == "NOT")
        return new TNotNode;
    if (t == "UNMINUS")
        return new TUnMinusNode;
    if (t == "IN")
        return new TInNode;
    if (t == "IS")
        return new TIsNode;
    return nullptr;
}

// ---------------------------------------------------------------------------

TfsExpression::TfsExpression(TfsScript *script)
    : TfsCustomExpression(QByteArray(), fvtVariant, QByteArray()), Script(script), current_(new TNoneNode),
      root_(current_)
{
}

// Deleting the root frees the whole tree, including the designators and sets that its nodes own.
TfsExpression::~TfsExpression()
{
    delete root_;
}

// A write reaches a target only when the finished expression is one writable designator; otherwise
// it is ignored.
void TfsExpression::SetValue(const Variant &value)
{
    if (IsReadOnly)
        return;
    if (auto *node = dynamic_cast<TfsDesignatorNode *>(root_))
        node->Designator->SetValue(value);
}

TfsDesignator *TfsExpression::WriteTarget() const
{
    if (IsReadOnly)
        return nullptr;
    auto *node = dynamic_cast<TfsDesignatorNode *>(root_);
    return node ? node->Designator : nullptr;
}

// Operands have priority 0, so the climbing loop of PushOperator stops only at operators.
int TfsExpression::priority(const TfsExpressionNode *node) const
{
    auto *op = dynamic_cast<const TfsOperatorNode *>(node);
    return op ? op->PriorityIn(Order) : 0;
}

// The unique_ptr frees the node when AddNode throws MissingOperand. After a successful attach, the
// next operand or operator goes in beneath this node.
void TfsExpression::attach(TfsExpressionNode *node)
{
    node->SourcePos = CurrentPos;
    std::unique_ptr<TfsExpressionNode> owned(node);
    current_->AddNode(node);
    owned.release();
    current_ = node;
}

void TfsExpression::PushOperand(const Variant &value)
{
    attach(new TfsOperandNode(value));
}

// The designator is owned by the unique_ptr until its node exists, so a failing allocation cannot
// leak it.
void TfsExpression::PushDesignator(TfsDesignator *designator)
{
    std::unique_ptr<TfsDesignator> owned(designator);
    auto *node = new TfsDesignatorNode(designator);
    owned.release();
    attach(node);
}

void TfsExpression::PushSet(TfsSetExpression *set)
{
    std::unique_ptr<TfsSetExpression> owned(set);
    auto *node = new TfsSetNode(set);
    owned.release();
    attach(node);
}

bool TfsExpression::PushOperator(const QByteArray &text)
{
    std::unique_ptr<TfsOperatorNode> n(CreateOperatorNode(text));
    if (!n)
        return false;
    n->SourcePos = CurrentPos;
    // The flags fix each node's evaluation rules from the order that is set when the operator is
    // pushed.
    const bool logical = n->Op == OpKind::And || n->Op == OpKind::Or || n->Op == OpKind::Not;
    n->CLogic = (Order == OperatorOrder::C || Order == OperatorOrder::JavaScript) && logical;
    n->GivesOperand = Order == OperatorOrder::JavaScript && n->Op != OpKind::Not && logical;
    n->JavaScript = Order == OperatorOrder::JavaScript;
    n->Widens = Order == OperatorOrder::JavaScript || Order == OperatorOrder::Basic;
    n->Order = Order;
    switch (n->Op) {
    case OpKind::LeftBracket:
    case OpKind::Not:
    // Prefix operators and "(" go in like operands: they hang below the current node and become
    // the new current node.
    case OpKind::UnMinus: attach(n.release()); return true;
    case OpKind::RightBracket: {
        TfsExpressionNode *bracket = current_;
        // Climbs past operands, operators and ")" (priority 98 or less) to the nearest "(" (99).
        // Reaching the root (100) means there was no "(".
        while (bracket && priority(bracket) <= kRightBracketPriority)
            bracket = bracket->Parent;
        // A ")" without its "(" adds nothing.
        if (!bracket || bracket == root_)
            return true;
        // The bracket's contents take its place under its parent, and the group becomes the
        // current node. With "(1+2)*3", the next "*" therefore takes the whole "+" node as its
        // left operand.
        TfsExpressionNode *parent = bracket->Parent;
        TfsExpressionNode *inner = bracket->Left;
        if (parent->Left == bracket)
            parent->Left = inner;
        else
            parent->Right = inner;
        bracket->Left = nullptr;
        delete bracket;
        if (inner)
            inner->Parent = parent;
        current_ = inner ? inner : parent;
        return true;
    }
    default: break;
    }
    TfsOperatorNode *node = n.release();
    // An operator with no operand before it goes straight under the root; checkComplete reports
    // the missing operand later.
    if (current_ == root_) {
        current_->AddNode(node);
        current_ = node;
        return true;
    }
    TfsExpressionNode *s;
    TfsExpressionNode *candidate;
    auto *currentOp = dynamic_cast<TfsOperatorNode *>(current_);
    // Right after "(" there is no left operand to take, so the operator starts inside the bracket
    // with no left child.
    if (currentOp && currentOp->Op == OpKind::LeftBracket) {
        s = current_;
        candidate = nullptr;
    } else {
        candidate = current_;
        s = current_->Parent;
    }
    const int own = priority(node);
    // The new operator climbs while it binds no tighter than the node above it; climbing on equal
    // priorities makes operators left-associative. For "1-2-3", the second "-" passes the first (3
    // >= 3) and stops at the root, giving (1-2)-3.
    while (s && own >= priority(s)) {
        candidate = s;
        s = s->Parent;
    }
    // The node that was climbed past is lifted out and becomes the new operator's left operand.
    if (candidate)
        s->RemoveNode(candidate);
    s->AddNode(node);
    if (candidate)
        node->AddNode(candidate);
    current_ = node;
    return true;
}

namespace {

bool isOperator(const TfsExpressionNode *node, OpKind &op)
{
    auto *o = dynamic_cast<const TfsOperatorNode *>(node);
    if (o)
        op = o->Op;
    return o;
}

// Every operator has its operands: two, or one for not and unary minus;
// no bracket is left.
void checkComplete(TfsExpressionNode *node)
{
    OpKind op;
    if (!isOperator(node, op))
        return;
    const bool unary = op == OpKind::Not || op == OpKind::UnMinus;
    // A leftover bracket or placeholder also counts as incomplete. The recursion is bounded
    // because Finish checks the depth first.
    if (op == OpKind::LeftBracket || op == OpKind::RightBracket || op == OpKind::None || !node->Left ||
        (!unary && !node->Right) || (unary && node->Right))
        throw TfsExpression::MissingOperand{node->SourcePos};
    checkComplete(node->Left);
    if (node->Right)
        checkComplete(node->Right);
}

bool isComparison(OpKind op)
{
    return op == OpKind::Great || op == OpKind::Less || op == OpKind::LessEq || op == OpKind::GreatEq ||
           op == OpKind::NonEq || op == OpKind::Eq;
}

// Uses an explicit stack, so measuring the depth cannot itself overflow the call stack. The root
// counts as depth 1.
int depthOf(TfsExpressionNode *root)
{
    int deepest = 0;
    std::vector<std::pair<TfsExpressionNode *, int>> rest{{root, 1}};
    while (!rest.empty()) {
        const auto [node, depth] = rest.back();
        rest.pop_back();
        deepest = std::max(deepest, depth);
        if (node->Left)
            rest.emplace_back(node->Left, depth + 1);
        if (node->Right)
            rest.emplace_back(node->Right, depth + 1);
    }
    return deepest;
}

bool isText(const ScriptType &t)
{
    return t.code == fvtString || t.code == fvtChar;
}

bool isScalar(const ScriptType &t)
{
    return isText(t) || t.code == fvtInt || t.code == fvtFloat || t.code == fvtBool || t.code == fvtVariant ||
           t.code == fvtEnum;
}

// JScript's operators take values of every kind JavaScript has: "+" with a
// text on either side is a text (the sides join), the other arithmetic
// reads a text as a number and a Boolean as 1 or 0, and any two compare;
// "+" with a Variant side may be either.
void javaScriptTypes(OpKind op, const ScriptType &l, const ScriptType &r, bool &ok, ScriptType &type)
{
    const bool scalars = isScalar(l) && isScalar(r);
    const bool mixed = isText(l) || isText(r) || l.code == fvtBool || r.code == fvtBool;
    switch (op) {
    case OpKind::Plus:
        if (isText(l) || isText(r)) {
            ok = true;
            type = {fvtString, {}};
        } else if (mixed && scalars) {
            ok = true;
            type = {fvtVariant, {}};
        } else if (ok && (l.code == fvtVariant || r.code == fvtVariant)) {
            type = {fvtVariant, {}};
        }
        return;
    case OpKind::Minus:
    case OpKind::Mul:
    case OpKind::DivFloat:
    case OpKind::DivInt:
    case OpKind::Mod:
    case OpKind::UnMinus:
        if (mixed && scalars) {
            ok = true;
            type = {fvtVariant, {}};
        }
        return;
    default:
        if (isComparison(op) && scalars)
            ok = true;
        return;
    }
}

// The types bottom-up; the first incompatible node's position.
void checkTypes(TfsExpressionNode *node, TfsScript *script, QByteArray &bad)
{
    auto *o = dynamic_cast<TfsOperatorNode *>(node);
    if (!o)
        return;
    ScriptType l{fvtVariant, {}}, r{fvtVariant, {}};
    if (o->Left) {
        checkTypes(o->Left, script, bad);
        l = {o->Left->Typ, o->Left->TypeName};
    }
    if (o->Right) {
        checkTypes(o->Right, script, bad);
        r = {o->Right->Typ, o->Right->TypeName};
    }
    // The cached direct values let the comparisons and arithmetic read operands without evaluating
    // them.
    o->LeftPlace = inPlace(o->Left);
    o->RightPlace = inPlace(o->Right);
    // IsInteger is set only when both sides are Integers.
    o->IsInteger = l.code == fvtInt && r.code == fvtInt;
    o->IsBoolean = l.code == fvtBool && r.code == fvtBool;
    bool ok = true;
    ScriptType type = TypeOfOperation(o->Op, l, r, script, ok);
    if (o->CLogic) {
        // Any operands: JavaScript's && and || give one of them, C's a
        // Boolean, as ! does.
        ok = true;
        o->IsInteger = false;
        type = {!o->GivesOperand || o->IsBoolean ? fvtBool : fvtVariant, {}};
    }
    if (o->JavaScript && !o->CLogic)
        javaScriptTypes(o->Op, l, r, ok, type);
    // Only the first incompatible operator in bottom-up order is recorded; "0:0" stands in when it
    // has no position.
    if (!ok && bad.isEmpty())
        bad = o->SourcePos.isEmpty() ? QByteArray("0:0") : o->SourcePos;
    o->Typ = type.code;
    o->TypeName = type.name;
}

} // namespace

ScriptType TypeOfOperation(OpKind op, const ScriptType &l, const ScriptType &r, TfsScript *script, bool &compatible)
{
    compatible = true;
    // "&" joins the texts of any two values.
    if (op == OpKind::StrCat)
        return {fvtString, {}};
    // An "is" between two classes skips the kind check. For the others, the left type alone
    // decides which operators are allowed: a Boolean takes the equality and logical operators, a
    // text takes the comparisons, "+", "&" and "in", and a class or array only "=" and "<>".
    if (!(op == OpKind::Is && l.code == fvtClass && r.code == fvtClass)) {
        bool ok = TypeKindsCompatible(l, r, script);
        if (ok && l.code == fvtBool)
            ok = op == OpKind::NonEq || op == OpKind::Eq || op == OpKind::Or || op == OpKind::Xor ||
                 op == OpKind::And || op == OpKind::Not;
        if (ok && (l.code == fvtChar || l.code == fvtString))
            ok = isComparison(op) || op == OpKind::Plus || op == OpKind::StrCat || op == OpKind::In;
        if (ok && (l.code == fvtClass || l.code == fvtArray))
            ok = op == OpKind::NonEq || op == OpKind::Eq;
        compatible = ok;
    }
    if (isComparison(op) || op == OpKind::In || op == OpKind::Is)
        return {fvtBool, {}};
    // An int and float mix gives a float, and so does int / int (7 / 2 is a float). Every other
    // case has the left type, so int + int stays int.
    if ((l.code == fvtInt && r.code == fvtFloat) || (l.code == fvtFloat && r.code == fvtInt) ||
        (l.code == fvtInt && r.code == fvtInt && op == OpKind::DivFloat))
        return {fvtFloat, {}};
    return l;
}

QByteArray TfsExpression::Finish()
{
    // The placeholder root is dropped here; nothing pushed at all raises MissingOperand.
    TfsExpressionNode *inner = root_->Left;
    if (!inner)
        throw MissingOperand{CurrentPos};
    root_->Left = nullptr;
    delete root_;
    root_ = inner;
    root_->Parent = nullptr;
    current_ = root_;
    // Checking, evaluating and copying walk the tree recursively.
    if (depthOf(root_) > kMaxDepth)
        throw TooDeep{SourcePos.isEmpty() ? CurrentPos : SourcePos};
    checkComplete(root_);
    QByteArray bad;
    checkTypes(root_, Script, bad);
    Typ = root_->Typ;
    TypeName = root_->TypeName;
    auto *node = dynamic_cast<TfsDesignatorNode *>(root_);
    // Only a lone writable designator makes the expression writable.
    IsReadOnly = !node || node->Designator->IsReadOnly;
    // truthy_ marks a JavaScript expression whose type is not Boolean.
    truthy_ = Order == OperatorOrder::JavaScript && Typ != fvtBool;
    // Runs last, once the root is final.
    prepareCompare();
    return bad;
}

namespace {

} // namespace

// A root comparison whose two operands are both constants or directly readable variables gets its
// operand pointers and operator cached; in every other case both pointers are null.
void TfsExpression::prepareCompare()
{
    compareLeft_ = compareRight_ = nullptr;
    auto *op = dynamic_cast<TfsOperatorNode *>(root_);
    if (!op)
        return;
    switch (op->Op) {
    case OpKind::Great:
    case OpKind::Less:
    case OpKind::LessEq:
    case OpKind::GreatEq:
    case OpKind::NonEq:
    case OpKind::Eq: break;
    default: return;
    }
    const Variant *l = inPlace(op->Left);
    const Variant *r = inPlace(op->Right);
    if (!l || !r)
        return;
    compareLeft_ = l;
    compareRight_ = r;
    compareOp_ = op->Op;
}

// A variable designator gives the variable it refers to, and any other designator gives itself.
// Other operand nodes (constants, sets) give the node itself, and operators give nullptr.
TfsCustomVariable *TfsExpression::SingleOperand() const
{
    if (auto *node = dynamic_cast<TfsDesignatorNode *>(root_))
        return node->Designator->DKind == DesignatorKind::Variable ? node->Designator->RefItem : node->Designator;
    if (dynamic_cast<TfsOperandNode *>(root_))
        return root_;
    return nullptr;
}

namespace {

// True only for a plain-variable designator that refers to `variable`.
bool sameVariable(TfsExpressionNode *node, TfsCustomVariable *variable)
{
    auto *d = dynamic_cast<TfsDesignatorNode *>(node);
    return d && d->Designator->DKind == DesignatorKind::Variable && d->Designator->RefItem == variable;
}

} // namespace

namespace {

// Two designator elements of the program that name the same (their
// arguments may differ).
bool sameNames(const TfsXMLItem &a, const TfsXMLItem &b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        const TfsXMLItem &x = *a.Items(i), &y = *b.Items(i);
        // "node" items are compared by their text without regard to case; other items only by
        // name.
        if (x.Name != y.Name || (x.Name == "node" && !ansiSameText(x.Prop("text"), y.Prop("text"))))
            return false;
    }
    return true;
}

// Two designators of one place: the same objects, element by element, or,
// left to run time (members of a Variant), the same names (the arguments may
// differ). Only a guess of where an append pays: the result is the same
// either way.
bool samePlace(const TfsDesignator &a, const TfsDesignator &b)
{
    if (a.IsDeferred() || b.IsDeferred())
        return a.IsDeferred() && b.IsDeferred() && sameNames(*a.Deferred, *b.Deferred);
    // Empty designators never match. Otherwise each element must refer to the same item and have
    // the same number of arguments.
    if (a.Count() != b.Count() || a.Count() == 0)
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (a.Element(i)->Ref != b.Element(i)->Ref || a.Element(i)->Count() != b.Element(i)->Count())
            return false;
    return true;
}

} // namespace

namespace {

// Errs towards true. A deferred member may be anything. A plain variable never calls. Methods
// other than index methods, procedures and entries that cannot be read directly may call. Any
// argument that is not an expression, or whose own expression may call, also counts as a call.
bool designatorMayCall(const TfsDesignator &d)
{
    if (d.IsDeferred())
        return true;
    if (d.DKind == DesignatorKind::Variable)
        return false;
    for (int i = 0; i < d.Count(); ++i) {
        const TfsDesignatorItem *item = d.Element(i);
        const TfsCustomVariable *v = item->Ref;
        switch (v->Kind) {
        case VarKind::Plain:
        case VarKind::ClassEntry: break;
        case VarKind::Helper:
            if (auto *m = dynamic_cast<const TfsMethodHelper *>(v); m && !m->IndexMethod)
                return true;
            break;
        case VarKind::Procedure: return true;
        default:
            if (!v->DirectRead)
                return true;
        }
        for (int j = 0; j < item->Count(); ++j) {
            auto *arg = dynamic_cast<const TfsExpression *>(item->Arg(j));
            if (!arg || arg->MayCall())
                return true;
        }
    }
    return false;
}

} // namespace

bool TfsExpression::MayCall() const
{
    std::vector<const TfsExpressionNode *> rest{root_};
    while (!rest.empty()) {
        const TfsExpressionNode *node = rest.back();
        rest.pop_back();
        if (auto *d = dynamic_cast<const TfsDesignatorNode *>(node)) {
            if (designatorMayCall(*d->Designator))
                return true;
        } else if (dynamic_cast<const TfsSetNode *>(node)) {
            // A set expression counts as a possible call.
            return true;
        }
        if (node->Left)
            rest.push_back(node->Left);
        if (node->Right)
            rest.push_back(node->Right);
    }
    return false;
}

// For s := s + a + b the tree is ((s + a) + b). Walking down the left side collects b, then a, and
// the reversal restores a, b, with s as First. Any other operator on that side, the integer flag,
// or a bottom that is not the target's place gives an empty chain.
TfsExpression::AppendChain TfsExpression::AppendPieces(const TfsDesignator &target) const
{
    AppendChain chain;
    // Down the left side: each "+" or "&" (not of the integer flag) has its
    // piece on the right.
    std::vector<AppendChain::Piece> pieces;
    TfsExpressionNode *node = root_;
    for (;;) {
        auto *op = dynamic_cast<TfsOperatorNode *>(node);
        if (!op)
            break;
        if ((op->Op != OpKind::Plus && op->Op != OpKind::StrCat) || op->IsInteger || !op->Left || !op->Right)
            return chain;
        pieces.push_back({op->Right, op->Op == OpKind::StrCat ? PlusRule::Join
                                     : op->JavaScript            ? PlusRule::JavaScript
                                                                 : PlusRule::Add});
        node = op->Left;
    }
    auto *first = dynamic_cast<TfsDesignatorNode *>(node);
    if (!first || pieces.empty() || !samePlace(*first->Designator, target))
        return chain;
    chain.First = first;
    chain.Pieces.assign(pieces.rbegin(), pieces.rend());
    return chain;
}

QByteArray TfsExpression::Optimize(TfsDesignator *target)
{
    // Only a plain variable target can be rewritten; " " means no rewrite.
    if (target->DKind != DesignatorKind::Variable)
        return " ";
    auto *root = dynamic_cast<TfsOperatorNode *>(root_);
    if (!root || !root->Left || !root->Right)
        return " ";
    QByteArray op;
    switch (root->Op) {
    // "&" is the string join of the line-oriented language: the compound
    // joins texts as the node does.
    case OpKind::StrCat: op = "&"; break;
    case OpKind::Plus: op = "+"; break;
    case OpKind::Minus: op = "-"; break;
    case OpKind::Mul: op = "*"; break;
    case OpKind::DivFloat: op = "/"; break;
    default: return " ";
    }
    TfsCustomVariable *variable = target->RefItem;
    TfsExpressionNode *keep = nullptr;
    // With the variable on the left, any of the listed operators applies: x := x - e becomes "-"
    // with e. On the right only "+" and "*" apply, and not for texts or Variants, because "a" + s
    // differs from s + "a".
    if (sameVariable(root->Left, variable)) {
        keep = root->Right;
    } else if (sameVariable(root->Right, variable) && (root->Op == OpKind::Plus || root->Op == OpKind::Mul) &&
               variable->Typ != fvtString && variable->Typ != fvtVariant) {
        keep = root->Left;
    } else {
        return " ";
    }
    // `keep` is unlinked before the root is deleted, so it survives while the rest of the tree,
    // the target's own node included, is freed. The remaining part is only an operand of the
    // compound operator, so it is read-only, and the cached comparison pointers no longer apply.
    root->RemoveNode(keep);
    delete root_;
    root_ = current_ = keep;
    compareLeft_ = compareRight_ = nullptr;
    Typ = keep->Typ;
    TypeName = keep->TypeName;
    IsReadOnly = true;
    return op;
}

} // namespace script
