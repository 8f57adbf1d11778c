#pragma once
// What a compiled script touches at run time: variables and constants,
// parameters, type entries, class entries with their members, the shared
// string and array helpers, designators (the compiled form of a dotted name
// such as Memo1.Lines.Count or List.Add(x)) and set expressions. They share
// one interface, GetValue and SetValue; the builder (script/Builder.h) makes
// them and links them into statements and expression trees.
//
// Values are platform::Variant. Object references travel in them as the
// class library's 32-bit handles (0 for nil), never as addresses, so a made-up
// or stale number raises instead of touching memory; a class entry's name
// alone gives its class's handle, a pending construction that only a
// constructor member may take (anything else refuses it).
//
// Type codes: 0 integer, 1 Boolean, 2 float, 3 char, 4 string, 5 class,
// 6 array, 7 variant, 8 enumeration or set, 9 constructor result.

#include "platform/Variant.h"
#include "platform/classlib/Reflection.h"
#include "script/ScriptError.h"
#include "script/ScriptLibrary.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace script {

class TfsScript;
class TfsXMLItem;
class TfsMethodHelper;
class TfsClassVariable;
class TfsEventHelper;
class TfsCustomEvent;
class TfsProcVariable;

using platform::Variant;
using platform::classlib::ClassInfo;
using platform::classlib::TObject;

enum TypeCode : std::uint8_t {
    fvtInt = 0,
    fvtBool = 1,
    fvtFloat = 2,
    fvtChar = 3,
    fvtString = 4,
    fvtClass = 5,
    fvtArray = 6,
    fvtVariant = 7,
    fvtEnum = 8,
    fvtConstructor = 9,
};

// Handler forms of bound functions, methods and properties. The instance is
// the object worked on: none for a global function, a class's pending
// construction, and nil (which the handler must allow for: Free of nil does
// nothing); otherwise always of the declaring class or a descendant.
// classRef is the class of the class entry that declared the member, or, for
// a member called on a class name (TButton.Create), the class named. The
// name is in upper case, with ".GET" or ".SET" for an indexed property.
using TfsCallMethod =
    std::function<Variant(TObject *instance, const ClassInfo *classRef, const QByteArray &name, TfsMethodHelper &caller)>;
// The arguments as values (element i = argument i); changed elements go back
// into var parameters.
using TfsCallMethodArray = std::function<Variant(TObject *instance, const ClassInfo *classRef, const QByteArray &name,
                                                 std::vector<Variant> &args)>;
using TfsGetValue = std::function<Variant(TObject *instance, const ClassInfo *classRef, const QByteArray &name)>;
using TfsSetValue =
    std::function<void(TObject *instance, const ClassInfo *classRef, const QByteArray &name, const Variant &value)>;

// Makes the adapter of an event's type for an object and a script
// procedure (script/EventAdapters.h).
using TfsEventClass = TfsCustomEvent *(*)(TObject *instance, TfsProcVariable *handler);

// What a variable declared with a number type or as a Boolean keeps
// whatever is written to it: an Integer (Longint) a 32-bit whole number,
// wrapped as 32-bit arithmetic wraps (i := i + j gives what k := i + j
// gives); a float type (Real, Single, Double, Extended, Currency, the date
// types) a float, so that a sum of whole amounts formats as the amount it
// is; a Boolean True or False, a number other than 0 being True (as the
// compilers convert it), so that not on it is logical, never bitwise.
enum class ValueRule : std::uint8_t { None, Int32, Float, Boolean };

// The rule of a declared type (after its alias is resolved).
ValueRule ValueRuleOf(int typeCode, const QByteArray &typeName);

// The value a variable of a type code starts with: False, the empty string,
// Null for arrays, Variants, enumerations and constructor results, 0 for the
// rest (a float type's rule makes that 0.0).
Variant InitialValueOf(int typeCode);

// A value as a Boolean variable keeps it: a number other than 0 is True,
// Null and Empty False, a text by the Variant rules ("True", "0" ...; the
// conversion error for other text).
bool BooleanOf(const Variant &value);

// ConformValue's conversion, out of the loops' way.
void ConformOtherValue(Variant &value, ValueRule rule);

// Whether ConformValue changes the value: whole numbers under a number rule
// (a Variant holding a text or a date passes as it is), anything but a
// Boolean under the Boolean one.
[[gnu::always_inline]] inline bool ValueChangesUnder(const Variant &value, ValueRule rule)
{
    using platform::VarType;
    switch (rule) {
    case ValueRule::None: return false;
    case ValueRule::Int32: return value.type() != VarType::Integer && value.isInteger();
    case ValueRule::Float: return value.isInteger();
    case ValueRule::Boolean: return value.type() != VarType::Boolean;
    }
    return false;
}

// Puts a value written to a variable into the kind its rule keeps. Made at
// every store: a Variant (no rule) and a value already of its rule's kind
// pass with a test or two in place.
[[gnu::always_inline]] inline void ConformValue(Variant &value, ValueRule rule)
{
    if (ValueChangesUnder(value, rule))
        ConformOtherValue(value, rule);
}

// Whether two values hold the one text (one was copied from the other and
// neither has changed since: a shared text is never changed in place).
inline bool sameText(const Variant &a, const Variant &b)
{
    return a.isString() && b.isString() && &a.rawString() == &b.rawString();
}

// Whatever a script's registry holds and owns.
class TfsObject {
public:
    TfsObject() = default;
    TfsObject(const TfsObject &) = delete;
    TfsObject &operator=(const TfsObject &) = delete;
    virtual ~TfsObject() = default;
    // Counted against the memory budget in force (platform/MemoryBudget.h).
    static void *operator new(std::size_t size) { return platform::newCounted(size); }
    static void operator delete(void *object) noexcept { platform::deleteCounted(object); }
};

// An owned, ordered list of child objects (null children allowed: a set's
// range marks).
class TfsItemList : public TfsObject {
public:
    ~TfsItemList() override;
    // Frees the children, the first first, and empties the list.
    virtual void Clear();
    void Add(TfsItemList *item) { items_.push_back(item); }
    // Takes the child out without freeing it.
    void Remove(TfsItemList *item);
    int Count() const { return static_cast<int>(items_.size()); }
    TfsItemList *Item(int index) const { return items_[static_cast<size_t>(index)]; }

protected:
    std::vector<TfsItemList *> items_;
};

class TfsParamItem;

// What the run-time walk needs to know of an object without asking its class.
enum class VarKind : std::uint8_t {
    Other,
    Plain,      // GetValue and SetValue are the stored value's (variables, parameters)
    Helper,     // a TfsCustomHelper
    Procedure,  // a TfsProcVariable
    ClassEntry, // a TfsClassVariable
};

class TfsCustomVariable : public TfsItemList {
public:
    TfsCustomVariable(const QByteArray &name, int typeCode, const QByteArray &typeName);

    // A copy of the value; a write to a read-only object is ignored.
    virtual Variant GetValue();
    virtual void SetValue(const Variant &value);
    // Writes held + piece, where held is what was read from this object
    // before (an append: s := s + x). Where the object still holds that very
    // text and can let go of it unseen (a variable, an array element, a
    // string list's line), it does so first, so that the text grows in place
    // instead of being copied whole; it holds it again if the growing fails.
    virtual void SetAppended(Variant held, const Variant &piece);
    // SetAppended's growing in place alone: where the object still holds
    // held's very text and can grow it in place (an array element, a string
    // list's line, an XML item's text), held + piece is made so and held is
    // what the object holds then (true); otherwise nothing changes (false).
    virtual bool TryAppendInPlace(Variant &, const Variant &) { return false; }

    // The parameters (the children of anything callable).
    TfsParamItem *Param(int index) const;
    int ParamCount() const { return Count(); }
    // Those not marked optional.
    int RequiredParamCount() const;
    // "Integer", "Class TFoo", "Variant" ...
    QByteArray FullTypeName() const;
    QByteArray Name() const { return name_; }
    void SetName(const QByteArray &name);
    const QByteArray &UpperName() const { return upperName_; }

    intptr_t OwnerTag = 0;
    bool IsMacro = false;
    bool IsReadOnly = false;
    bool NeedResult = true;
    // Another object this one stands for: a procedure's Result, a
    // designator's variable, an array variable's helper.
    TfsCustomVariable *RefItem = nullptr;
    QByteArray SourcePos;
    int Typ = fvtVariant;
    QByteArray TypeName;
    Variant Value = Variant::null();
    VarKind Kind = VarKind::Other;
    // What the value is kept as (variables and parameters of the number
    // types and Booleans that a script declares).
    ValueRule Rule = ValueRule::None;
    // GetValue is the stored value (read without a call).
    bool DirectRead = false;

private:
    QByteArray name_;
    QByteArray upperName_;
};

// The full type name of a type code and type name (table above).
QByteArray FullTypeName(int typeCode, const QByteArray &typeName);

class TfsVariable : public TfsCustomVariable {
public:
    TfsVariable(const QByteArray &name, int typeCode, const QByteArray &typeName)
        : TfsCustomVariable(name, typeCode, typeName)
    {
        Kind = VarKind::Plain;
        DirectRead = true;
    }
};

class TfsTypeVariable : public TfsCustomVariable {
public:
    using TfsCustomVariable::TfsCustomVariable;
};

// A variable declared as a string or character: any value written becomes
// its text.
class TfsStringVariable : public TfsVariable {
public:
    TfsStringVariable(const QByteArray &name, int typeCode, const QByteArray &typeName)
        : TfsVariable(name, typeCode, typeName)
    {
        Kind = VarKind::Other;
        DirectRead = true;
        Value = Variant(QString());
    }
    void SetValue(const Variant &value) override;
};

class TfsDesignator;
struct DesignatorPlace;

class TfsParamItem : public TfsCustomVariable {
public:
    TfsParamItem(const QByteArray &name, int typeCode, const QByteArray &typeName, bool optional, bool varParam)
        : TfsCustomVariable(name, typeCode, typeName), IsOptional(optional), IsVarParam(varParam)
    {
        Kind = VarKind::Plain;
        DirectRead = true;
    }
    // While a script routine runs, the caller's place a var parameter's text
    // came from. An append to the parameter grows the text there, in place,
    // while the place still holds it (otherwise each call's first append
    // would copy the caller's whole text): the caller's variable has the
    // pieces at once. A call that fails gives the caller its text back as
    // it was (its first Length characters).
    //
    // Where the caller passes on a var parameter of its own (or of any
    // routine running) whose text still lies at the place it was lent on,
    // the call lends on that place itself, whatever the chain of calls
    // (WriteNode -> WriteChildren -> WriteNode), and `via` is the lender of
    // the parameter passed on: its caller's text grew too.
    struct Lender {
        TfsDesignator *target;
        DesignatorPlace *place;
        qsizetype length;
        bool grew = false;
        Lender *via = nullptr;
    };
    void SetAppended(Variant held, const Variant &piece) override;

    Variant DefValue = Variant::null();
    bool IsOptional;
    bool IsVarParam;
    Lender *Lent = nullptr;
    // The script routine whose parameter this is (none for a bound one's).
    TfsProcVariable *Owner = nullptr;
    // A routine declared inside the owner names it: it keeps its text while
    // a call it is passed on to runs (Lender).
    bool NamedInside = false;
};

inline TfsParamItem *TfsCustomVariable::Param(int index) const
{
    return static_cast<TfsParamItem *>(Item(index));
}

// Base of members and helpers: set by the designator before each use.
class TfsCustomHelper : public TfsCustomVariable {
public:
    TfsCustomHelper(const QByteArray &name, int typeCode, const QByteArray &typeName)
        : TfsCustomVariable(name, typeCode, typeName)
    {
        Kind = VarKind::Helper;
    }
    // The object of the previous designator element.
    TfsCustomVariable *ParentRef = nullptr;
    // The value of the previous element: the instance, string or array worked on.
    Variant ParentValue;
    // The script in which the designator was compiled.
    TfsScript *Prog = nullptr;
    // Works on the parent's stored value itself when the parent is a
    // variable (DirectRead), so the designator hands over no copy of it.
    bool ReadsParentInPlace = false;
    // Calls of a bound routine in progress: a handler may run script code
    // that calls it again (IIF in the condition of an IIF), and that call's
    // arguments must not take the place of the running call's.
    int Running = 0;

protected:
    // The parent value as an object: none for null, empty or 0; an integer
    // must be a living object's handle, anything else is refused; so is an
    // object that is no `expected` (the member's class: its handler works on
    // that class only), which a typed variable may hold after taking a
    // Variant, or a member of a Variant resolved for an earlier value's class.
    TObject *Instance(const ClassInfo *expected) const;
};

class TfsPropertyHelper : public TfsCustomHelper {
public:
    using TfsCustomHelper::TfsCustomHelper;
    Variant GetValue() override;
    void SetValue(const Variant &value) override;
    // An append (SetAppended): whether the handler wrote held + piece
    // itself, growing held in place (an XML item's text), or leaves it to
    // the setter.
    using TfsAppendProperty = std::function<bool(TObject *instance, Variant &held, const Variant &piece)>;
    void SetAppended(Variant held, const Variant &piece) override;
    bool TryAppendInPlace(Variant &held, const Variant &piece) override;
    TfsAppendProperty OnAppend;

    const ClassInfo *ClassRef = nullptr;
    // Read and written through the instance's published table.
    bool IsPublished = false;
    TfsGetValue OnGetValue;
    TfsSetValue OnSetValue;

private:
    const platform::classlib::PropInfo *published(const TObject &instance);
    const ClassInfo *cachedClass_ = nullptr;
    const platform::classlib::PropInfo *cachedProp_ = nullptr;
};

// A bound method, a global function, or an indexed property.
class TfsMethodHelper : public TfsCustomHelper {
public:
    // From a heading such as "function Copy(s: String; from, count: Integer): String".
    TfsMethodHelper(const QByteArray &syntax, TfsScript *script);
    Variant GetValue() override;
    // Only an indexed property takes a write (".SET"); otherwise nothing.
    void SetValue(const Variant &value) override;

    // The value of argument index; index = the parameter count gives the
    // value being assigned in a ".SET" call. ScriptError outside.
    Variant GetParam(int index) const;
    void SetParam(int index, const Variant &value);

    // An indexed property's append (SetAppended): whether the handler wrote
    // held + piece itself, growing held in place (a string list's line),
    // or leaves it to the ".SET" call.
    using TfsAppendMethod = std::function<bool(TObject *instance, TfsMethodHelper &caller, Variant &held,
                                               const Variant &piece)>;
    void SetAppended(Variant held, const Variant &piece) override;
    bool TryAppendInPlace(Variant &held, const Variant &piece) override;

    QByteArray Category;
    const ClassInfo *ClassRef = nullptr;
    QByteArray Description;
    bool IndexMethod = false;
    TfsCallMethod OnCall;
    TfsCallMethodArray OnCallArray;
    TfsAppendMethod OnAppend;
    QByteArray Syntax;

private:
    TObject *callInstance(const ClassInfo *&classRef) const;
    Variant setValue_;
    std::vector<Variant> args_;
};

// An element of a variant array of one to three dimensions, the indexes in
// the parameters.
class TfsArrayHelper : public TfsCustomHelper {
public:
    TfsArrayHelper(const QByteArray &name, int dimensions, int typeCode, const QByteArray &typeName);
    Variant GetValue() override;
    void SetValue(const Variant &value) override;
    void SetAppended(Variant held, const Variant &piece) override;
    bool TryAppendInPlace(Variant &held, const Variant &piece) override;

private:
    int indexes(const Variant &array, int out[3]) const;
};

// A character of a string (counted from 1), the index in the parameter.
class TfsStringHelper : public TfsCustomHelper {
public:
    TfsStringHelper();
    Variant GetValue() override;
    void SetValue(const Variant &value) override;
};

// A class entry: its members, found up the ancestors.
class TfsClassVariable : public TfsCustomVariable {
public:
    // The members come from the class's published properties (events
    // aside), alphabetically; the ancestor's default property is taken over
    // when the ancestor's entry is known to the script.
    TfsClassVariable(const ClassInfo &classRef, const QByteArray &ancestor, TfsScript *script);
    ~TfsClassVariable() override;

    // The class's handle (a pending construction for a constructor
    // member), or the hidden parameter's value for a type cast TStrings(x).
    Variant GetValue() override;

    void AddConstructor(QByteArray syntax, TfsCallMethod handler);
    TfsMethodHelper *AddMethod(const QByteArray &syntax, TfsCallMethod handler);
    TfsMethodHelper *AddMethod(const QByteArray &syntax, TfsCallMethodArray handler);
    TfsPropertyHelper *AddProperty(const QByteArray &name, const QByteArray &typeName, TfsGetValue getter,
                                   TfsSetValue setter = {});
    TfsMethodHelper *AddIndexProperty(const QByteArray &name, const QByteArray &indexTypes,
                                      const QByteArray &typeName, TfsCallMethod handler, bool readOnly = false);
    TfsMethodHelper *AddDefaultProperty(const QByteArray &name, const QByteArray &indexTypes,
                                        const QByteArray &typeName, TfsCallMethod handler, bool readOnly = false);
    // An event property of the class's table that script procedures attach
    // to through the adapter class (TfsNotifyEvent::Create ...).
    TfsEventHelper *AddEvent(const QByteArray &name, TfsEventClass adapter);

    int MembersCount() const { return members_.Count(); }
    TfsCustomHelper *GetMember(int index) const { return static_cast<TfsCustomHelper *>(members_.Item(index)); }
    // By name ignoring case, this entry's first, then up the ancestors.
    TfsCustomHelper *Find(const QByteArray &name) const;

    QByteArray AncestorName;
    const ClassInfo *ClassRef;
    TfsCustomHelper *DefProperty = nullptr;
    TfsScript *Program;

private:
    TfsItemList members_;
};

class TfsDesignator;

class TfsCustomExpression : public TfsCustomVariable {
public:
    using TfsCustomVariable::TfsCustomVariable;
    // The designator a write goes to (the expression is one written
    // designator), else none.
    virtual TfsDesignator *WriteTarget() const { return nullptr; }
    // The source text of the expression (what a macro receives).
    QByteArray Source;
};

// One element of a designator: its object and its arguments (expressions).
class TfsDesignatorItem : public TfsItemList {
public:
    TfsCustomExpression *Arg(int index) const { return static_cast<TfsCustomExpression *>(Item(index)); }
    TfsCustomVariable *Ref = nullptr;
    QByteArray SourcePos;
    // The builder's: a "[" was taken (default property, or the bracket after
    // an indexed property).
    bool Flag = false;
};

// The order in which a language's operators bind (script/Expressions.h):
// JavaScript's is C's, its && and || giving an operand instead of a Boolean.
enum class OperatorOrder : std::uint8_t { Pascal, C, JavaScript, Basic };

enum class DesignatorKind : std::uint8_t { General, Variable, StringChar, ArrayElement };

// Where a designator's value lies, noted when it is read for a later write:
// a var argument, written back after the call, and the target of x += e or
// x++. Each index and each call on the way is evaluated once, when the
// place is noted; the write goes to the element those values named, not to
// one that a second evaluation would name (Step(a[i]) changing i,
// Inc(a[Next])). The variables and properties on the way are read again at
// the write, so that it lands in what they hold then.
struct DesignatorPlace {
    // The argument values of the elements and the results of the calls, in
    // the order of the walk.
    std::vector<Variant> values;
    size_t next = 0;
    bool replay = false;
    // Only the place is noted: the last element is not read.
    bool fixOnly = false;
    void note(const Variant &value) { values.push_back(value); }
    Variant take() { return next < values.size() ? values[next++] : Variant::null(); }
};

class TfsDesignator : public TfsCustomVariable {
public:
    explicit TfsDesignator(TfsScript *script);
    ~TfsDesignator() override;
    Variant GetValue() override;
    void SetValue(const Variant &value) override;
    // The value, its place noted; a write to the place noted.
    virtual Variant ReadAt(DesignatorPlace &place);
    // The place noted without reading it (an assignment's target, fixed
    // before its source runs).
    virtual void FixPlace(DesignatorPlace &place);
    // held + piece grown at the place noted, in place, when the place (a
    // variable, an array element, a Variant array's element, a string
    // list's line, an XML item's text) still holds held's very text: held
    // is then what the place holds (true). Nothing is written otherwise
    // (false). When growing fails, the place and held keep the text.
    virtual bool AppendInPlaceAt(DesignatorPlace &place, Variant &held, const Variant &piece);
    // Whether the place noted holds that very text (its reading calls
    // nothing again).
    virtual bool HoldsTextAt(DesignatorPlace &place, const Variant &text);
    // The value at the place noted (its calls not made again).
    Variant ReadAtNoted(DesignatorPlace &place);
    virtual void WriteAt(DesignatorPlace &place, const Variant &value);
    // SetAppended of the last element, the designator evaluated now or
    // going to the place noted.
    void SetAppended(Variant held, const Variant &piece) override;
    virtual void WriteAppendedAt(DesignatorPlace &place, Variant held, const Variant &piece);

    TfsDesignatorItem *Element(int index) const { return static_cast<TfsDesignatorItem *>(Item(index)); }
    TfsDesignatorItem *AddElement();
    TfsDesignatorItem *InsertElement(int index);
    void RemoveLastElement();
    // Kind, type and reference from the elements (the builder, after filling them).
    void Finalize();
    // Takes over the elements, kind, type and reference of another designator.
    void Borrow(TfsDesignator &other);

    DesignatorKind DKind = DesignatorKind::General;
    TfsScript *Program;
    // The program element to build at the first use (members of Variant
    // values), and the operator order of the language it was written in.
    std::unique_ptr<TfsXMLItem> Deferred;
    OperatorOrder DeferredOrder = OperatorOrder::Pascal;
    // The designator was left to run time.
    bool IsDeferred() const { return Deferred != nullptr; }

protected:
    // The value a write appends to (SetAppended): held + piece.
    struct Appending {
        Variant held;
        const Variant &piece;
        // Only grown in place (TryAppendInPlace), whether it was.
        bool *grown = nullptr;
    };
    // A read (no write) or a write; with a place (Located), noting it (a
    // read) or going to it (a write). Two instances, so that the plain reads
    // and writes of the loops pay nothing for places. A write with
    // `appending` writes what it names (write is then its held).
    template <bool Located>
    Variant calc(const Variant *write, DesignatorPlace *place, Appending *appending = nullptr);
    template <bool Located>
    Variant arrayElement(const Variant *write, DesignatorPlace *place, Appending *appending);
    void buildDeferred();
};

// A plain variable: read and written directly.
class TfsVariableDesignator : public TfsDesignator {
public:
    using TfsDesignator::TfsDesignator;
    Variant GetValue() override { return RefItem->GetValue(); }
    void SetValue(const Variant &value) override { RefItem->SetValue(value); }
    Variant ReadAt(DesignatorPlace &) override { return RefItem->GetValue(); }
    void FixPlace(DesignatorPlace &) override {}
    bool AppendInPlaceAt(DesignatorPlace &place, Variant &held, const Variant &piece) override;
    bool HoldsTextAt(DesignatorPlace &, const Variant &text) override
    {
        return RefItem->DirectRead && sameText(RefItem->Value, text);
    }
    void WriteAt(DesignatorPlace &, const Variant &value) override { RefItem->SetValue(value); }
    void SetAppended(Variant held, const Variant &piece) override { RefItem->SetAppended(std::move(held), piece); }
    void WriteAppendedAt(DesignatorPlace &, Variant held, const Variant &piece) override
    {
        RefItem->SetAppended(std::move(held), piece);
    }
};

// A character of a string variable.
class TfsStringDesignator : public TfsDesignator {
public:
    using TfsDesignator::TfsDesignator;
    Variant GetValue() override;
    void SetValue(const Variant &value) override;
    Variant ReadAt(DesignatorPlace &place) override;
    void WriteAt(DesignatorPlace &place, const Variant &value) override;

private:
    int index(const QString &text);
    void write(int index, const Variant &value);
};

// An element of an array variable.
class TfsArrayDesignator : public TfsDesignator {
public:
    using TfsDesignator::TfsDesignator;
    Variant GetValue() override;
    void SetValue(const Variant &value) override;
    Variant ReadAt(DesignatorPlace &place) override;
    void FixPlace(DesignatorPlace &place) override;
    bool AppendInPlaceAt(DesignatorPlace &place, Variant &held, const Variant &piece) override;
    bool HoldsTextAt(DesignatorPlace &place, const Variant &text) override;
    void WriteAt(DesignatorPlace &place, const Variant &value) override;
    void SetAppended(Variant held, const Variant &piece) override;
    void WriteAppendedAt(DesignatorPlace &place, Variant held, const Variant &piece) override;

private:
    int indexes(int out[3]);
    int placeIndexes(DesignatorPlace &place, int out[3]);
    Variant read(const int idx[3], int n) const;
    void write(const int idx[3], int n, const Variant &value);
    void writeAppended(const int idx[3], int n, Variant held, const Variant &piece);
};

// A set constructor or a case label list; a range low..high is the low
// expression, a null child and the high expression.
class TfsSetExpression : public TfsCustomVariable {
public:
    TfsSetExpression() : TfsCustomVariable(QByteArray(), fvtVariant, QByteArray()) {}
    // An array of the children's values (null for a range mark).
    Variant GetValue() override;
    bool Contains(const Variant &value);
    // A JScript list: a value is one of it as JavaScript's == has it (a
    // text and a number compare as numbers; "abc" is no case 1, without a
    // conversion error).
    bool JavaScript = false;
    void AddExpression(TfsCustomExpression *expr) { Add(expr); }
    void AddRangeMark() { Add(nullptr); }
};

// The index of a string (from 1) must lie within it: "Индекс строки вне
// границ: %1".
[[noreturn]] void stringIndexError(int index);

// A character written into a string: the first of the value's text, the
// character 0 for an empty text.
QChar firstChar(const Variant &value);

// Type services.
struct ScriptType {
    int code;
    QByteArray name;
};
// The type code of a name: that of the entry the script finds, 5 (class)
// when none.
int TypeCodeOfName(const QByteArray &typeName, TfsScript *script);
bool ClassDescends(const QByteArray &target, const QByteArray &source, TfsScript *script);
bool TypeKindsCompatible(const ScriptType &target, const ScriptType &source, TfsScript *script);
// TypeKindsCompatible, and no integer target takes a float source.
bool AssignmentCompatible(const TfsCustomVariable &target, const TfsCustomVariable &source, TfsScript *script);

// The messages of the script's library; the built-in texts for no script (a
// helper called outside any designator).
const ScriptMessages &MessagesOf(const TfsScript *script);

// held + piece for SetAppended, the object that held the text let go of it
// through release (it holds it again through restore when growing fails).
template <class Release, class Restore>
void growAppended(Variant &held, const Variant &piece, Release release, Restore restore)
{
    release();
    try {
        held += piece;
    } catch (...) {
        restore();
        throw;
    }
}

// Whether the value shares something with its copies (a string, an array,
// an automation object): what a call was given and still holds of it.
inline bool heldByReference(const Variant &v)
{
    return v.isString() || v.isArray() || v.isDispatch();
}

// The 32-bit value of an integer Variant without a call (the fast paths).
inline std::int32_t asInt32(const Variant &v)
{
    return v.type() == platform::VarType::Integer ? static_cast<std::int32_t>(v.rawInteger()) : v.toInt();
}

} // namespace script
