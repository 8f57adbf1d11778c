#include "script/Variables.h"

#include "platform/TextCodec.h"
#include "script/AnsiText.h"
#include "script/Builder.h"
#include "script/EventAdapters.h"
#include "script/Expressions.h"
#include "script/ScriptLibrary.h"
#include "script/Script.h"
#include "script/ScriptTools.h"
#include "script/Statements.h"
#include "script/XmlDocument.h"
#include <exception>
#include <optional>

#include <algorithm>
#include <memory>
#include <utility>

namespace script {

using platform::VarRelation;
using platform::VarType;
namespace classlib = platform::classlib;

// ---------------------------------------------------------------------------

TfsItemList::~TfsItemList()
{
    for (TfsItemList *item : items_)
        delete item;
}

void TfsItemList::Clear()
{
    // Taken out first: a child's destructor may look at its parent's list.
    std::vector<TfsItemList *> items;
    items.swap(items_);
    for (TfsItemList *item : items)
        delete item;
}

void TfsItemList::Remove(TfsItemList *item)
{
    const auto it = std::find(items_.begin(), items_.end(), item);
    if (it != items_.end())
        items_.erase(it);
}

// ---------------------------------------------------------------------------

TfsCustomVariable::TfsCustomVariable(const QByteArray &name, int typeCode, const QByteArray &typeName)
    : Typ(typeCode), TypeName(typeName)
{
    SetName(name);
}

void TfsCustomVariable::SetName(const QByteArray &name)
{
    name_ = name;
    upperName_ = ansiUpperCase(name);
}

Variant TfsCustomVariable::GetValue()
{
    return Value;
}

void TfsCustomVariable::SetValue(const Variant &value)
{
    if (!IsReadOnly) {
        Value = value;
        ConformValue(Value, Rule);
    }
}

void TfsCustomVariable::SetAppended(Variant held, const Variant &piece)
{
    if (DirectRead && !IsReadOnly && sameText(Value, held))
        growAppended(held, piece, [this] { Value = Variant(); }, [this, &held] { Value = held; });
    else
        held += piece;
    SetValue(held);
}

void TfsParamItem::SetAppended(Variant held, const Variant &piece)
{
    if (Lent && !IsReadOnly && sameText(Value, held)) {
        // The parameter lets go of its share; the caller's place grows it.
        Value = Variant();
        bool grown;
        try {
            grown = Lent->target->AppendInPlaceAt(*Lent->place, held, piece);
        } catch (...) {
            Value = std::move(held);
            throw;
        }
        if (grown) {
            Value = std::move(held);
            // Marked up to the first that knows already (its own lenders
            // know since then).
            for (Lender *l = Lent; l && !l->grew; l = l->via)
                l->grew = true;
            return;
        }
        Value = held;
    }
    TfsCustomVariable::SetAppended(std::move(held), piece);
}

int TfsCustomVariable::RequiredParamCount() const
{
    int n = 0;
    for (int i = 0; i < ParamCount(); ++i)
        if (!Param(i)->IsOptional)
            ++n;
    return n;
}

QByteArray TfsCustomVariable::FullTypeName() const
{
    return script::FullTypeName(Typ, TypeName);
}

QByteArray FullTypeName(int typeCode, const QByteArray &typeName)
{
    switch (typeCode) {
    case fvtInt: return "Integer";
    case fvtBool: return "Boolean";
    case fvtFloat: return "Extended";
    case fvtChar: return "Char";
    case fvtString: return "String";
    case fvtClass: return "Class " + typeName;
    case fvtArray: return "Array";
    case fvtEnum: return typeName;
    default: return "Variant";
    }
}

ValueRule ValueRuleOf(int typeCode, const QByteArray &typeName)
{
    if (typeCode == fvtFloat)
        return ValueRule::Float;
    if (typeCode == fvtBool)
        return ValueRule::Boolean;
    // Byte, Word, Cardinal and TColor are whole numbers of other ranges.
    if (typeCode == fvtInt && (ansiSameText(typeName, "Integer") || ansiSameText(typeName, "Longint")))
        return ValueRule::Int32;
    return ValueRule::None;
}

bool BooleanOf(const Variant &value)
{
    return !value.isNull() && !value.isEmpty() && value.toBool();
}

void ConformOtherValue(Variant &value, ValueRule rule)
{
    switch (rule) {
    case ValueRule::None: return;
    case ValueRule::Boolean: value = Variant(BooleanOf(value)); return;
    case ValueRule::Int32:
        if (value.isInteger() && value.type() != VarType::Integer)
            value = Variant(static_cast<int>(static_cast<std::uint32_t>(value.rawInteger())));
        return;
    case ValueRule::Float:
        if (value.isInteger())
            value = Variant(static_cast<double>(value.rawInteger()));
        return;
    }
}

Variant InitialValueOf(int typeCode)
{
    switch (typeCode) {
    case fvtBool: return Variant(false);
    case fvtChar:
    case fvtString: return Variant(QString());
    case fvtArray:
    case fvtVariant:
    case fvtEnum:
    case fvtConstructor: return Variant::null();
    default: return Variant(0);
    }
}

void TfsStringVariable::SetValue(const Variant &value)
{
    if (IsReadOnly)
        return;
    if (value.type() == VarType::String)
        Value = value;
    else
        Value = Variant(value.toString());
}

// ---------------------------------------------------------------------------
// Helpers

TObject *TfsCustomHelper::Instance(const ClassInfo *expected) const
{
    if (ParentValue.isNull() || ParentValue.isEmpty())
        return nullptr;
    if (!ParentValue.isInteger())
        throw classlib::InvalidObjectReference();
    const qint64 handle = ParentValue.rawInteger();
    if (!Variant::fitsInt32(handle))
        throw classlib::InvalidObjectReference();
    return classlib::objectOf(static_cast<std::int32_t>(handle), expected ? *expected : TObject::staticClassInfo());
}

const classlib::PropInfo *TfsPropertyHelper::published(const TObject &instance)
{
    const ClassInfo *cls = &instance.classInfo();
    if (cls != cachedClass_) {
        cachedProp_ = cls->find(platform::fromCp1251(Name()));
        cachedClass_ = cls;
    }
    return cachedProp_;
}

Variant TfsPropertyHelper::GetValue()
{
    Variant result = Variant::null();
    // A published property is looked up in the instance's own table, by name.
    TObject *instance = Instance(IsPublished ? nullptr : ClassRef);
    if (IsPublished && instance) {
        if (const classlib::PropInfo *p = published(*instance))
            result = classlib::readProperty(*instance, *p);
    } else if (OnGetValue) {
        CountLibraryCall();
        result = OnGetValue(instance, ClassRef, UpperName());
    }
    if (Typ == fvtBool)
        result = Variant(!result.isNull() && !result.isEmpty() && platform::varCompare(result, Variant(0)) != VarRelation::Equal);
    return result;
}

namespace {

// A set constructor's value (the elements' bit values, a range low..high as
// low, Null, high) as the bits a set property holds: [fsBold, fsItalic] is 3.
// Anything else is left to the property's own conversion.
Variant setBits(const Variant &value)
{
    if (!value.isArray() || value.arrayDimensions() != 1)
        return value;
    const platform::VarBound b = value.arrayBound(1);
    const auto at = [&value](int i) {
        const int index[1] = {i};
        return value.arrayGet(index);
    };
    qint64 bits = 0;
    for (int i = b.low; i <= b.high; ++i) {
        if (i + 2 <= b.high && at(i + 1).isNull()) {
            const qint64 low = at(i).toInt64(), high = at(i + 2).toInt64();
            for (qint64 bit = 1; bit > 0 && bit <= high; bit <<= 1)
                if (bit >= low)
                    bits |= bit;
            i += 2;
        } else {
            bits |= at(i).toInt64();
        }
    }
    return Variant(bits);
}

} // namespace

void TfsPropertyHelper::SetValue(const Variant &value)
{
    if (IsReadOnly)
        return;
    // A Boolean property takes True or False, as a Boolean variable does (5
    // from a Variant is True: the class library's own test, = True, said
    // False).
    if (Typ == fvtBool && value.type() != VarType::Boolean) {
        SetValue(Variant(BooleanOf(value)));
        return;
    }
    // A published property is looked up in the instance's own table, by name.
    TObject *instance = Instance(IsPublished ? nullptr : ClassRef);
    if (IsPublished) {
        if (!instance)
            return;
        if (const classlib::PropInfo *p = published(*instance))
            classlib::writeProperty(*instance, *p, p->kind() == classlib::Kind::Set ? setBits(value) : value);
    } else if (OnSetValue) {
        CountLibraryCall();
        OnSetValue(instance, ClassRef, UpperName(), value);
    }
}

bool TfsPropertyHelper::TryAppendInPlace(Variant &held, const Variant &piece)
{
    if (!OnAppend || IsReadOnly || IsPublished)
        return false;
    TObject *instance = Instance(ClassRef);
    return instance && OnAppend(instance, held, piece);
}

void TfsPropertyHelper::SetAppended(Variant held, const Variant &piece)
{
    if (!TryAppendInPlace(held, piece))
        TfsCustomVariable::SetAppended(std::move(held), piece);
}

namespace {

FindName findIn(TfsScript *script)
{
    return [script](const QByteArray &name) -> std::optional<FoundName> {
        if (!script)
            return std::nullopt;
        TfsCustomVariable *v = script->Find(name);
        if (!v)
            return std::nullopt;
        return FoundName{v->Typ, v->Value};
    };
}

} // namespace

TfsMethodHelper::TfsMethodHelper(const QByteArray &syntax, TfsScript *script)
    : TfsCustomHelper(QByteArray(), fvtVariant, QByteArray()), Syntax(syntax)
{
    const MethodDeclaration d = ParseMethodDeclaration(syntax, findIn(script));
    SetName(d.Name);
    Typ = d.TypeCode;
    TypeName = d.TypeName;
    IsMacro = d.IsMacro;
    IsReadOnly = true;
    for (const ParamDeclaration &p : d.Params) {
        auto *param = new TfsParamItem(p.Name, p.TypeCode, p.TypeName, p.IsOptional, p.IsVarParam);
        param->DefValue = p.DefValue;
        Add(param);
    }
    args_.resize(static_cast<size_t>(ParamCount()));
}

Variant TfsMethodHelper::GetParam(int index) const
{
    if (index == ParamCount())
        return setValue_;
    if (index < 0 || index > ParamCount())
        throw ScriptError(MessagesOf(Prog).STooManyParams);
    return Param(index)->Value;
}

void TfsMethodHelper::SetParam(int index, const Variant &value)
{
    if (index < 0 || index >= ParamCount())
        throw ScriptError(MessagesOf(Prog).STooManyParams);
    Param(index)->Value = value;
}

TObject *TfsMethodHelper::callInstance(const ClassInfo *&classRef) const
{
    // A member called on a class name (TButton.Create) works on that class.
    if (ParentRef && ParentRef->Kind == VarKind::ClassEntry) {
        const ClassInfo *named = static_cast<const TfsClassVariable *>(ParentRef)->ClassRef;
        if (ParentValue.type() == VarType::Integer && ParentValue.rawInteger() == named->handle()) {
            classRef = named;
            return nullptr;
        }
    }
    return Instance(ClassRef);
}

namespace {

struct RunningCall {
    int &count;
    explicit RunningCall(int &c) : count(c) { ++count; }
    ~RunningCall() { --count; }
};

} // namespace

Variant TfsMethodHelper::GetValue()
{
    CountLibraryCall();
    const ClassInfo *classRef = ClassRef;
    TObject *instance = callInstance(classRef);
    const QByteArray name = IndexMethod ? UpperName() + ".GET" : UpperName();
    if (OnCallArray) {
        // The kept array serves one call at a time; a call made from inside
        // the handler gets its own.
        std::vector<Variant> own;
        std::vector<Variant> &args = Running ? own : args_;
        args.resize(static_cast<size_t>(ParamCount()));
        RunningCall running(Running);
        // The kept array keeps nothing of the call's arguments after it.
        struct Drop {
            std::vector<Variant> &args;
            ~Drop()
            {
                for (Variant &a : args)
                    if (heldByReference(a))
                        a = Variant();
            }
        } drop{args};
        for (int i = 0; i < ParamCount(); ++i)
            args[static_cast<size_t>(i)] = Param(i)->Value;
        Variant result = OnCallArray(instance, classRef, name, args);
        for (int i = 0; i < ParamCount() && i < static_cast<int>(args.size()); ++i)
            if (Param(i)->IsVarParam)
                Param(i)->Value = args[static_cast<size_t>(i)];
        return result;
    }
    RunningCall running(Running);
    if (OnCall) {
        Variant result = OnCall(instance, classRef, name, *this);
        // What a constructor made is the script's own to free.
        if (Typ == fvtConstructor && Prog && result.isInteger() && Variant::fitsInt32(result.rawInteger()))
            Prog->NoteMadeObject(static_cast<std::int32_t>(result.rawInteger()));
        return result;
    }
    return Variant(0);
}

void TfsMethodHelper::SetValue(const Variant &value)
{
    if (!IndexMethod || IsReadOnly)
        return;
    // A Boolean indexed property (a list box's Selected) takes True or False.
    if (Typ == fvtBool && value.type() != VarType::Boolean) {
        SetValue(Variant(BooleanOf(value)));
        return;
    }
    const ClassInfo *classRef = ClassRef;
    TObject *instance = callInstance(classRef);
    const QByteArray name = UpperName() + ".SET";
    CountLibraryCall();
    RunningCall running(Running);
    if (OnCallArray) {
        std::vector<Variant> args(static_cast<size_t>(ParamCount()) + 1);
        for (int i = 0; i < ParamCount(); ++i)
            args[static_cast<size_t>(i)] = Param(i)->Value;
        args.back() = value;
        OnCallArray(instance, classRef, name, args);
    } else if (OnCall) {
        setValue_ = value;
        struct Clear {
            Variant &v;
            ~Clear() { v = Variant(); }
        } clear{setValue_};
        OnCall(instance, classRef, name, *this);
    }
}

bool TfsMethodHelper::TryAppendInPlace(Variant &held, const Variant &piece)
{
    if (!OnAppend || !IndexMethod || IsReadOnly)
        return false;
    const ClassInfo *classRef = ClassRef;
    TObject *instance = callInstance(classRef);
    RunningCall running(Running);
    return OnAppend(instance, *this, held, piece);
}

void TfsMethodHelper::SetAppended(Variant held, const Variant &piece)
{
    if (TryAppendInPlace(held, piece))
        return;
    held += piece;
    SetValue(held);
}

TfsArrayHelper::TfsArrayHelper(const QByteArray &name, int dimensions, int typeCode, const QByteArray &typeName)
    : TfsCustomHelper(name, typeCode, typeName)
{
    ReadsParentInPlace = true;
    for (int i = 0; i < dimensions; ++i)
        Add(new TfsParamItem(QByteArray(), fvtInt, "Integer", false, false));
}

// The dimension count of the array when the helper reads it (1 to 3), the
// indexes from the parameters; 0 for anything else.
int TfsArrayHelper::indexes(const Variant &array, int out[3]) const
{
    if (!array.isArray())
        return 0;
    const int dims = array.arrayDimensions();
    if (dims < 1 || dims > 3 || dims > ParamCount())
        return 0;
    for (int i = 0; i < dims; ++i)
        out[i] = asInt32(Param(i)->Value);
    return dims;
}

Variant TfsArrayHelper::GetValue()
{
    const Variant &array = ParentRef && ParentRef->DirectRead ? ParentRef->Value : ParentValue;
    int idx[3];
    const int dims = indexes(array, idx);
    if (!dims)
        return Variant::null();
    return array.arrayGet(std::span<const int>(idx, static_cast<size_t>(dims)));
}

void TfsArrayHelper::SetValue(const Variant &value)
{
    if (!ParentRef || ParentRef->IsReadOnly)
        return;
    // An element of an array of a number type or of Booleans keeps that
    // type's kind.
    Variant kept;
    const Variant *put = &value;
    if (ValueChangesUnder(value, Rule)) {
        kept = value;
        ConformValue(kept, Rule);
        put = &kept;
    }
    int idx[3];
    if (ParentRef->DirectRead) {
        // The copy of the array the designator handed over goes first, so
        // that the write touches the one element in place.
        ParentValue = Variant();
        const int dims = indexes(ParentRef->Value, idx);
        if (dims)
            ParentRef->Value.arrayPut(std::span<const int>(idx, static_cast<size_t>(dims)), *put);
        return;
    }
    Variant array = std::move(ParentValue);
    const int dims = indexes(array, idx);
    if (!dims)
        return;
    array.arrayPut(std::span<const int>(idx, static_cast<size_t>(dims)), *put);
    ParentRef->SetValue(array);
}

bool TfsArrayHelper::TryAppendInPlace(Variant &held, const Variant &piece)
{
    int idx[3];
    const int dims = ParentRef && ParentRef->DirectRead && !ParentRef->IsReadOnly ? indexes(ParentRef->Value, idx) : 0;
    const std::span<const int> at(idx, static_cast<size_t>(dims));
    if (!dims || !sameText(ParentRef->Value.arrayGet(at), held))
        return false;
    Variant &array = ParentRef->Value;
    ParentValue = Variant();
    growAppended(held, piece, [&] { array.arrayPut(at, Variant()); }, [&] { array.arrayPut(at, held); });
    SetValue(held);
    return true;
}

void TfsArrayHelper::SetAppended(Variant held, const Variant &piece)
{
    if (TryAppendInPlace(held, piece))
        return;
    held += piece;
    SetValue(held);
}

void stringIndexError(int index)
{
    throw ScriptError(QStringLiteral("Индекс строки вне границ: %1").arg(index));
}

QChar firstChar(const Variant &value)
{
    const QString text = value.toString();
    return text.isEmpty() ? QChar(0) : text.front();
}

TfsStringHelper::TfsStringHelper() : TfsCustomHelper("__StringHelper", fvtChar, QByteArray())
{
    Add(new TfsParamItem(QByteArray(), fvtInt, "Integer", false, false));
}

Variant TfsStringHelper::GetValue()
{
    const QString text = ParentValue.toString();
    const int index = asInt32(Param(0)->Value);
    if (index < 1 || index > text.size())
        stringIndexError(index);
    return Variant(QString(text[index - 1]));
}

void TfsStringHelper::SetValue(const Variant &value)
{
    QString text = ParentValue.toString();
    const int index = asInt32(Param(0)->Value);
    if (index < 1 || index > text.size())
        stringIndexError(index);
    text[index - 1] = firstChar(value);
    if (ParentRef)
        ParentRef->SetValue(Variant(text));
}

// ---------------------------------------------------------------------------
// Class entries

namespace {

void propertyType(const classlib::PropInfo &p, int &code, QByteArray &typeName)
{
    using classlib::Kind;
    typeName = p.type->name;
    switch (p.kind()) {
    case Kind::Char:
    case Kind::WChar: code = fvtChar; break;
    case Kind::Enum: code = classlib::isBooleanType(*p.type) ? fvtBool : fvtEnum; break;
    case Kind::Float: code = fvtFloat; break;
    case Kind::String:
    case Kind::WString: code = fvtString; break;
    case Kind::Set: code = fvtEnum; break;
    case Kind::Class:
        code = fvtClass;
        if (p.type->classInfo)
            typeName = p.type->classInfo().name();
        break;
    case Kind::Variant: code = fvtVariant; break;
    default: code = fvtInt; break;
    }
}

} // namespace

TfsClassVariable::TfsClassVariable(const ClassInfo &classRef, const QByteArray &ancestor, TfsScript *script)
    : TfsCustomVariable(classRef.name(), fvtClass, classRef.name()), AncestorName(ancestor), ClassRef(&classRef),
      Program(script)
{
    Kind = VarKind::ClassEntry;
    // The hidden parameter of a type cast TStrings(x). Left out it holds
    // Empty, so that a cast of Null is told from no cast at all.
    auto *hidden = new TfsParamItem(QByteArray(), fvtVariant, QByteArray(), true, false);
    hidden->DefValue = hidden->Value = Variant();
    Add(hidden);
    for (const classlib::PropInfo *p : classRef.sorted()) {
        if (p->kind() == classlib::Kind::Method)
            continue;
        int code = fvtInt;
        QByteArray typeName;
        propertyType(*p, code, typeName);
        auto *helper = new TfsPropertyHelper(p->name, code, typeName);
        helper->IsPublished = true;
        helper->ClassRef = &classRef;
        helper->IsReadOnly = p->readOnly();
        members_.Add(helper);
    }
}

TfsClassVariable::~TfsClassVariable() = default;

Variant TfsClassVariable::GetValue()
{
    TfsParamItem *hidden = Param(0);
    if (hidden->Value.isEmpty())
        return Variant(ClassRef->handle());
    Variant cast = hidden->Value;
    hidden->Value = Variant();
    // A cast of Null is no object: nil, the value the constant has, so that
    // "if L = nil" after TStringList(v) takes the branch of no object.
    if (cast.isNull())
        return Variant::byte(0);
    return cast;
}

void TfsClassVariable::AddConstructor(QByteArray syntax, TfsCallMethod handler)
{
    const qsizetype blank = syntax.indexOf(' ');
    syntax = "function" + (blank < 0 ? QByteArray(" ") : syntax.mid(blank)) + ": Constructor";
    AddMethod(syntax, std::move(handler));
}

TfsMethodHelper *TfsClassVariable::AddMethod(const QByteArray &syntax, TfsCallMethod handler)
{
    auto *m = new TfsMethodHelper(syntax, Program);
    m->OnCall = std::move(handler);
    m->ClassRef = ClassRef;
    members_.Add(m);
    return m;
}

TfsMethodHelper *TfsClassVariable::AddMethod(const QByteArray &syntax, TfsCallMethodArray handler)
{
    auto *m = new TfsMethodHelper(syntax, Program);
    m->OnCallArray = std::move(handler);
    m->ClassRef = ClassRef;
    members_.Add(m);
    return m;
}

TfsPropertyHelper *TfsClassVariable::AddProperty(const QByteArray &name, const QByteArray &typeName,
                                                 TfsGetValue getter, TfsSetValue setter)
{
    auto *p = new TfsPropertyHelper(name, TypeCodeOfName(typeName, Program), typeName);
    p->ClassRef = ClassRef;
    p->IsReadOnly = !setter;
    p->OnGetValue = std::move(getter);
    p->OnSetValue = std::move(setter);
    members_.Add(p);
    return p;
}

TfsMethodHelper *TfsClassVariable::AddIndexProperty(const QByteArray &name, const QByteArray &indexTypes,
                                                    const QByteArray &typeName, TfsCallMethod handler, bool readOnly)
{
    QByteArray syntax = "function " + name + '(';
    const QByteArrayList types = indexTypes.split(',');
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (i)
            syntax += "; ";
        syntax += 'p' + QByteArray::number(i) + ": " + types[i].trimmed();
    }
    syntax += "): " + typeName;
    TfsMethodHelper *m = AddMethod(syntax, std::move(handler));
    m->IsReadOnly = readOnly;
    m->IndexMethod = true;
    return m;
}

TfsMethodHelper *TfsClassVariable::AddDefaultProperty(const QByteArray &name, const QByteArray &indexTypes,
                                                      const QByteArray &typeName, TfsCallMethod handler,
                                                      bool readOnly)
{
    TfsMethodHelper *m = AddIndexProperty(name, indexTypes, typeName, std::move(handler), readOnly);
    DefProperty = m;
    return m;
}

TfsEventHelper *TfsClassVariable::AddEvent(const QByteArray &name, TfsEventClass adapter)
{
    auto *e = new TfsEventHelper(name, adapter);
    e->ClassRef = ClassRef;
    members_.Add(e);
    return e;
}

TfsCustomHelper *TfsClassVariable::Find(const QByteArray &name) const
{
    const TfsClassVariable *entry = this;
    // A chain is at most as long as the classes registered; a loop in it
    // (an entry naming itself as ancestor) ends the search.
    for (int depth = 0; entry && depth < 256; ++depth) {
        for (int i = 0; i < entry->MembersCount(); ++i)
            if (ansiSameText(entry->GetMember(i)->Name(), name))
                return entry->GetMember(i);
        if (entry->AncestorName.isEmpty() || !entry->Program)
            return nullptr;
        const TfsClassVariable *next = entry->Program->FindClass(entry->AncestorName);
        if (next == entry)
            return nullptr;
        entry = next;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Designators

TfsDesignator::TfsDesignator(TfsScript *script)
    : TfsCustomVariable(QByteArray(), fvtVariant, QByteArray()), Program(script)
{
}

TfsDesignator::~TfsDesignator() = default;

TfsDesignatorItem *TfsDesignator::AddElement()
{
    auto *item = new TfsDesignatorItem;
    Add(item);
    return item;
}

TfsDesignatorItem *TfsDesignator::InsertElement(int index)
{
    auto *item = new TfsDesignatorItem;
    items_.insert(items_.begin() + index, item);
    return item;
}

void TfsDesignator::RemoveLastElement()
{
    if (Count() == 0)
        return;
    TfsItemList *last = Item(Count() - 1);
    Remove(last);
    delete last;
}

void TfsDesignator::Finalize()
{
    const int n = Count();
    if (n == 0)
        return;
    TfsCustomVariable *last = Element(n - 1)->Ref;
    Typ = last->Typ;
    TypeName = last->TypeName;
    IsReadOnly = last->IsReadOnly;
    if (Typ == fvtConstructor) {
        Typ = fvtClass;
        TypeName = n > 1 ? Element(n - 2)->Ref->TypeName : QByteArray();
    }
    DKind = DesignatorKind::General;
    TfsCustomVariable *first = Element(0)->Ref;
    const bool variable = dynamic_cast<TfsVariable *>(first) || dynamic_cast<TfsParamItem *>(first);
    if (Deferred || !variable)
        return;
    if (n == 1 && Element(0)->Count() == 0) {
        DKind = DesignatorKind::Variable;
        RefItem = first;
    } else if (n == 2 && Element(0)->Count() == 0 && dynamic_cast<TfsStringVariable *>(first) &&
               Element(1)->Count() == 1) {
        DKind = DesignatorKind::StringChar;
        RefItem = first;
    } else if (n == 2 && Element(0)->Count() == 0 && first->Typ == fvtArray && first->DirectRead &&
               Element(1)->Ref == first->RefItem && Element(1)->Count() >= 1) {
        DKind = DesignatorKind::ArrayElement;
        RefItem = first;
    }
}

void TfsDesignator::Borrow(TfsDesignator &other)
{
    Clear();
    items_.swap(other.items_);
    DKind = DesignatorKind::General;
    Typ = other.Typ;
    TypeName = other.TypeName;
    IsReadOnly = other.IsReadOnly;
    RefItem = other.RefItem;
}

void TfsDesignator::buildDeferred()
{
    TfsBuilder builder(*Program);
    builder.Order = DeferredOrder;
    std::unique_ptr<TfsDesignator> built(builder.BuildDesignator(Deferred.get(), Program, DesignatorMode::Normal));
    // A member of a value that is still nothing (null) cannot be found.
    if (built->IsDeferred())
        throw ScriptError(Program->Library().Messages.SClassRequired);
    Borrow(*built);
    Deferred.reset();
}

namespace {

// Puts a running procedure's values, or a running bound routine's
// parameters, back when the element is done, also when it failed, so that
// the caller goes on with its own values.
struct RestoreLocals {
    TfsProcVariable *proc = nullptr;
    TfsCustomVariable *routine = nullptr;
    std::vector<Variant> params;
    void save(TfsCustomVariable *v)
    {
        routine = v;
        params.reserve(static_cast<size_t>(v->ParamCount()));
        for (int i = 0; i < v->ParamCount(); ++i)
            params.push_back(v->Param(i)->Value);
    }
    void now()
    {
        if (proc)
            std::exchange(proc, nullptr)->RestoreLocals();
        if (routine) {
            for (int i = 0; i < routine->ParamCount(); ++i)
                routine->Param(i)->Value = std::move(params[static_cast<size_t>(i)]);
            routine = nullptr;
        }
    }
    ~RestoreLocals() { now(); }
};

// What a call was given leaves with it, also when it failed: a parameter
// holding a share of something (a string, an array) goes back to its default
// value (a script routine's) or to null (a bound routine's), and so does the
// value a helper worked on. A parameter that kept the string a loop appends
// to (n := Length(s)) would make each next append copy it whole.
struct ReleaseArguments {
    TfsCustomVariable *routine = nullptr;
    [[gnu::always_inline]] void now()
    {
        if (!routine)
            return;
        TfsCustomVariable *v = std::exchange(routine, nullptr);
        if (v->Kind == VarKind::Procedure) {
            static_cast<TfsProcVariable *>(v)->ReleaseParams();
            return;
        }
        for (int i = 0; i < v->ParamCount(); ++i)
            if (heldByReference(v->Param(i)->Value))
                v->Param(i)->Value = Variant::null();
        Variant &worked = static_cast<TfsCustomHelper *>(v)->ParentValue;
        if (heldByReference(worked))
            worked = Variant();
    }
    [[gnu::always_inline]] ~ReleaseArguments() { now(); }
};

// The values of one element's arguments, all evaluated before the first is
// stored: an argument may call the same routine (Add(1, Add(2, 3))) or read
// what the callee's parameters hold (a recursive G(b, a)), and the callee
// has one set of parameters. Made only for the count given (most elements
// have no arguments), on the stack for a few.
class ArgumentValues {
public:
    // Inlined: made for every element of every designator walk.
    [[gnu::always_inline]] explicit ArgumentValues(int count) : count_(count)
    {
        if (count > kInline) {
            heap_ = std::make_unique<Variant[]>(static_cast<size_t>(count));
            values_ = heap_.get();
        } else {
            values_ = std::uninitialized_default_construct_n(reinterpret_cast<Variant *>(inline_), count) - count;
        }
    }
    ArgumentValues(const ArgumentValues &) = delete;
    ArgumentValues &operator=(const ArgumentValues &) = delete;
    [[gnu::always_inline]] ~ArgumentValues()
    {
        if (!heap_)
            std::destroy_n(values_, count_);
    }
    Variant &operator[](int index) { return values_[index]; }

private:
    static constexpr int kInline = 6;
    alignas(Variant) unsigned char inline_[kInline * sizeof(Variant)];
    std::unique_ptr<Variant[]> heap_;
    Variant *values_;
    int count_;
};

} // namespace

namespace {

// Whether an element is read again when a noted place is written to:
// variables, properties, indexed properties, array and string elements and
// type casts, whose reads change nothing. Anything else (a script routine,
// a bound method, an automation member) is a call, made once: the write
// takes the result it gave.
bool readAgain(TfsCustomVariable *v)
{
    switch (v->Kind) {
    case VarKind::Plain:
    case VarKind::ClassEntry: return true;
    case VarKind::Procedure: return false;
    case VarKind::Helper:
        if (auto *m = dynamic_cast<TfsMethodHelper *>(v))
            return m->IndexMethod;
        return dynamic_cast<TfsPropertyHelper *>(v) || dynamic_cast<TfsArrayHelper *>(v) ||
               dynamic_cast<TfsStringHelper *>(v);
    default: return v->DirectRead;
    }
}

// The var arguments of one call: each read with its place noted, and the
// value the callee left written back to that place.
// (Made only for a call that has var parameters: most have none.)
class VarArguments {
public:
    Variant take(int index, TfsCustomExpression *arg)
    {
        Entry &e = entries_.emplace_back();
        e.index = index;
        e.target = arg->WriteTarget();
        // An argument that names nothing writable (a constant, a formula)
        // is only read.
        return e.target ? e.target->ReadAt(e.place) : arg->GetValue();
    }
    template <class ValueOf>
    void writeBack(ValueOf valueOf)
    {
        for (Entry &e : entries_) {
            if (!e.target)
                continue;
            e.target->WriteAt(e.place, valueOf(e.index));
            e.released = nullptr;
        }
    }
    // A script routine's var parameters given the places their texts came
    // from, for the call (TfsParamItem::Lender).
    void lend(TfsCustomVariable *routine)
    {
        if (routine->Kind != VarKind::Procedure)
            return;
        routine_ = routine;
        exceptions_ = std::uncaught_exceptions();
        // The places the parameters have now, before the call takes them.
        for (Entry &e : entries_)
            e.previous = routine->Param(e.index)->Lent;
        auto *proc = static_cast<TfsProcVariable *>(routine);
        for (Entry &e : entries_) {
            TfsParamItem *param = routine->Param(e.index);
            if (!e.target || !param->Value.isString())
                continue;
            e.lender = TfsParamItem::Lender{e.target, &e.place, param->Value.rawString().size()};
            // A var parameter passed on (Rec(t, n - 1) inside Rec, or B(t,
            // n - 1) inside A, A and B calling each other): while the place
            // its text came from still holds it, the call lends on that
            // place, and the parameter lets go of the text for the call, so
            // that no copy but the place's holds a share while the call
            // appends to it (each append would copy it whole). A parameter
            // of the routine called is the callee's own now: the value its
            // recursion pushed lets go instead. One that a routine declared
            // inside its own names keeps its text, which that routine may
            // read.
            TfsParamItem *passed = nullptr;
            TfsParamItem::Lender *on = lentOn(routine, e.target, passed);
            if (on && on->target->HoldsTextAt(*on->place, param->Value)) {
                e.lender->target = on->target;
                e.lender->place = on->place;
                e.lender->via = on;
                if (passed->Owner == proc) {
                    proc->DropSaved(passed, *e.lender, exceptions_);
                } else if (!passed->NamedInside) {
                    passed->Value = Variant();
                    e.released = passed;
                }
            }
            param->Lent = &*e.lender;
        }
    }
    void unlend()
    {
        if (!routine_)
            return;
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            routine_->Param(it->index)->Lent = it->previous;
        routine_ = nullptr;
    }
    ~VarArguments()
    {
        if (std::uncaught_exceptions() <= exceptions_) {
            unlend();
            return;
        }
        const bool lent = routine_;
        unlend();
        // The call failed: nothing is written back, a text that grew at its
        // place goes back to what it was, and a parameter that let go of it
        // takes it again from there.
        for (Entry &e : entries_) {
            if (!e.lender || (!e.released && (!lent || !e.lender->grew)))
                continue;
            try {
                TfsDesignator *target = e.lender->target;
                DesignatorPlace place = *e.lender->place;
                Variant now = target->ReadAtNoted(place);
                if (lent && e.lender->grew && now.isString() && now.rawString().size() >= e.lender->length) {
                    now = Variant(now.rawString().left(e.lender->length));
                    target->WriteAt(*e.lender->place, now);
                }
                if (e.released)
                    std::exchange(e.released, nullptr)->Value = std::move(now);
            } catch (...) {
                // The failure under way is the one to report.
            }
        }
    }

private:
    // The place a var parameter named by a var argument's target had its
    // text from (for a parameter of the routine called, from before this
    // call), and that parameter; else none.
    TfsParamItem::Lender *lentOn(TfsCustomVariable *routine, TfsDesignator *target, TfsParamItem *&passed) const
    {
        if (target->DKind != DesignatorKind::Variable || target->RefItem->Kind != VarKind::Plain)
            return nullptr;
        passed = dynamic_cast<TfsParamItem *>(target->RefItem);
        if (!passed)
            return nullptr;
        if (passed->Owner == routine)
            for (const Entry &e : entries_)
                if (routine->Param(e.index) == passed)
                    return e.previous;
        return passed->Lent;
    }
    struct Entry {
        int index = 0;
        TfsDesignator *target = nullptr;
        DesignatorPlace place;
        std::optional<TfsParamItem::Lender> lender;
        TfsParamItem::Lender *previous = nullptr;
        // The var parameter passed on that let go of its text for the call
        // (the write-back gives it the text again).
        TfsParamItem *released = nullptr;
    };
    // Filled before the call; the lenders and places stay where they are
    // while it runs (the parameters point at them).
    std::vector<Entry> entries_;
    TfsCustomVariable *routine_ = nullptr;
    int exceptions_ = 0;
};

} // namespace

template <bool Located>
Variant TfsDesignator::calc(const Variant *write, DesignatorPlace *place, Appending *appending)
{
    if (Deferred)
        buildDeferred();
    if (Count() == 2 && Element(0)->Count() == 0 && Element(0)->Ref->DirectRead &&
        Element(1)->Ref->Kind == VarKind::Helper && static_cast<TfsCustomHelper *>(Element(1)->Ref)->ReadsParentInPlace)
        return arrayElement<Located>(write, place, appending);
    const bool replay = Located && place->replay;
    Variant current = Variant::null();
    TfsCustomVariable *previous = nullptr;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        TfsDesignatorItem *item = Element(i);
        TfsCustomVariable *v = item->Ref;
        const bool last = i == n - 1;
        // On the way to a noted place, a call is not made again.
        const bool noteCall = Located && !last && !readAgain(v);
        if (replay && noteCall) {
            current = place->take();
            previous = v;
            continue;
        }
        const int args = std::min(item->Count(), v->ParamCount());
        ArgumentValues values(args);
        // Made only for an element that lends a var argument: most lend none.
        std::optional<VarArguments> varArgs;
        if (replay) {
            for (int j = 0; j < args; ++j)
                values[j] = place->take();
        } else {
            for (int j = 0; j < args; ++j) {
                TfsCustomExpression *arg = item->Arg(j);
                if (v->IsMacro)
                    values[j] = Variant(platform::fromCp1251(arg->Source));
                else if (v->Param(j)->IsVarParam)
                    values[j] = (varArgs ? *varArgs : varArgs.emplace()).take(j, arg);
                else
                    values[j] = arg->GetValue();
            }
            if (Located && !noteCall)
                for (int j = 0; j < args; ++j)
                    place->note(values[j]);
        }
        // A call made while the procedure runs keeps the running call's
        // values (taken once the arguments, which may change them, are read).
        RestoreLocals restore;
        if (v->Kind == VarKind::Procedure && static_cast<TfsProcVariable *>(v)->Executing) {
            static_cast<TfsProcVariable *>(v)->SaveLocals();
            restore.proc = static_cast<TfsProcVariable *>(v);
        } else if (v->Kind == VarKind::Helper && static_cast<TfsCustomHelper *>(v)->Running) {
            restore.save(v);
        }
        // Let go of before the caller's values are put back (the release
        // is made before the restore, also when the call fails).
        ReleaseArguments release;
        if (v->Kind == VarKind::Procedure || v->Kind == VarKind::Helper)
            release.routine = v;
        for (int j = 0; j < args; ++j) {
            TfsParamItem *param = v->Param(j);
            param->Value = std::move(values[j]);
            ConformValue(param->Value, param->Rule);
        }
        if (varArgs)
            varArgs->lend(v);
        if (v->Kind == VarKind::Helper) {
            auto *helper = static_cast<TfsCustomHelper *>(v);
            helper->ParentRef = previous;
            // Moved, not copied: an array element written through the
            // helper is then the array's only other holder.
            helper->ParentValue = std::move(current);
            helper->Prog = Program;
        }
        previous = v;
        if (Located && last && place->fixOnly) {
            current = Variant::null();
        } else if (write && last) {
            if (appending && appending->grown)
                *appending->grown = v->TryAppendInPlace(appending->held, appending->piece);
            else if (appending)
                v->SetAppended(std::move(appending->held), appending->piece);
            else
                v->SetValue(*write);
        } else if (v->DirectRead) {
            // A variable followed by an array element: the helper works on
            // the variable's own value, no copy of the array is held.
            const bool inPlace = !last && Element(i + 1)->Ref->Kind == VarKind::Helper &&
                                 static_cast<TfsCustomHelper *>(Element(i + 1)->Ref)->ReadsParentInPlace;
            current = inPlace ? Variant() : v->Value;
        } else {
            v->NeedResult = last ? NeedResult : true;
            current = v->GetValue();
        }
        if (noteCall)
            place->note(current);
        if (varArgs) {
            for (int j = 0; j < args; ++j)
                if (v->Param(j)->IsVarParam)
                    values[j] = v->Param(j)->Value;
            varArgs->unlend();
            // The caller's values come back before the var arguments are
            // written: a var argument may be one of them (Q(acc, d - 1)
            // inside Q). Each goes to the place it was read from.
            release.now();
            restore.now();
            varArgs->writeBack([&values](int j) -> const Variant & { return values[j]; });
        }
    }
    // A class name is only a value for a constructor to take.
    if (!write && previous && previous->Kind == VarKind::ClassEntry && current.type() == VarType::Integer &&
        current.rawInteger() == static_cast<TfsClassVariable *>(previous)->ClassRef->handle())
        throw ScriptError(QStringLiteral("Имя класса без конструктора: '%1'")
                              .arg(platform::fromCp1251(previous->Name())));
    return current;
}

// v[i] of a variable v holding an array (a Variant given VarArrayCreate):
// what the general walk does for these two elements, without its steps for
// calls, var arguments and running routines, none of which apply.
template <bool Located>
Variant TfsDesignator::arrayElement(const Variant *write, DesignatorPlace *place, Appending *appending)
{
    TfsCustomVariable *variable = Element(0)->Ref;
    TfsDesignatorItem *item = Element(1);
    auto *helper = static_cast<TfsCustomHelper *>(item->Ref);
    const int args = std::min(item->Count(), helper->ParamCount());
    ArgumentValues values(args);
    if (Located && place->replay) {
        for (int j = 0; j < args; ++j)
            values[j] = place->take();
    } else {
        for (int j = 0; j < args; ++j)
            values[j] = item->Arg(j)->GetValue();
        if (Located)
            for (int j = 0; j < args; ++j)
                place->note(values[j]);
    }
    for (int j = 0; j < args; ++j)
        helper->Param(j)->Value = std::move(values[j]);
    helper->ParentRef = variable;
    helper->ParentValue = Variant();
    helper->Prog = Program;
    if (Located && place->fixOnly)
        return Variant::null();
    if (write) {
        if (appending && appending->grown)
            *appending->grown = helper->TryAppendInPlace(appending->held, appending->piece);
        else if (appending)
            helper->SetAppended(std::move(appending->held), appending->piece);
        else
            helper->SetValue(*write);
        return Variant::null();
    }
    helper->NeedResult = NeedResult;
    return helper->GetValue();
}

Variant TfsDesignator::GetValue()
{
    return calc<false>(nullptr, nullptr);
}

void TfsDesignator::SetValue(const Variant &value)
{
    calc<false>(&value, nullptr);
}

Variant TfsDesignator::ReadAt(DesignatorPlace &place)
{
    place = DesignatorPlace();
    return calc<true>(nullptr, &place);
}

bool TfsVariableDesignator::AppendInPlaceAt(DesignatorPlace &, Variant &held, const Variant &piece)
{
    TfsCustomVariable *v = RefItem;
    if (!v->DirectRead || v->IsReadOnly || !sameText(v->Value, held))
        return false;
    try {
        v->SetAppended(std::move(held), piece);
    } catch (...) {
        held = v->Value;
        throw;
    }
    held = v->Value;
    return true;
}

bool TfsDesignator::AppendInPlaceAt(DesignatorPlace &place, Variant &held, const Variant &piece)
{
    // A character of a string is no text of its own.
    if (DKind == DesignatorKind::StringChar || !held.isString())
        return false;
    bool grown = false;
    Appending appending{std::move(held), piece, &grown};
    place.replay = true;
    place.next = 0;
    try {
        calc<true>(&appending.held, &place, &appending);
    } catch (...) {
        held = std::move(appending.held);
        throw;
    }
    held = std::move(appending.held);
    return grown;
}

bool TfsDesignator::HoldsTextAt(DesignatorPlace &place, const Variant &text)
{
    if (!text.isString())
        return false;
    DesignatorPlace again = place;
    return sameText(ReadAtNoted(again), text);
}

Variant TfsDesignator::ReadAtNoted(DesignatorPlace &place)
{
    place.replay = true;
    place.next = 0;
    place.fixOnly = false;
    return calc<true>(nullptr, &place);
}

void TfsDesignator::FixPlace(DesignatorPlace &place)
{
    // A character of a string reads nothing but the string.
    if (DKind == DesignatorKind::StringChar) {
        ReadAt(place);
        return;
    }
    place = DesignatorPlace();
    place.fixOnly = true;
    calc<true>(nullptr, &place);
    place.fixOnly = false;
}

void TfsDesignator::WriteAt(DesignatorPlace &place, const Variant &value)
{
    place.replay = true;
    place.next = 0;
    calc<true>(&value, &place);
}

void TfsDesignator::SetAppended(Variant held, const Variant &piece)
{
    // A character of a string takes the first character of what is written.
    if (DKind == DesignatorKind::StringChar) {
        held += piece;
        SetValue(held);
        return;
    }
    Appending appending{std::move(held), piece};
    calc<false>(&appending.held, nullptr, &appending);
}

void TfsDesignator::WriteAppendedAt(DesignatorPlace &place, Variant held, const Variant &piece)
{
    if (DKind == DesignatorKind::StringChar) {
        held += piece;
        WriteAt(place, held);
        return;
    }
    place.replay = true;
    place.next = 0;
    Appending appending{std::move(held), piece};
    calc<true>(&appending.held, &place, &appending);
}

int TfsStringDesignator::index(const QString &text)
{
    const int i = asInt32(Element(1)->Arg(0)->GetValue());
    if (i < 1 || i > text.size())
        stringIndexError(i);
    return i;
}

Variant TfsStringDesignator::GetValue()
{
    const QString text = RefItem->Value.toString();
    return Variant(QString(text[index(text) - 1]));
}

void TfsStringDesignator::write(int i, const Variant &value)
{
    QString text = RefItem->Value.toString();
    if (i < 1 || i > text.size())
        stringIndexError(i);
    text[i - 1] = firstChar(value);
    RefItem->SetValue(Variant(std::move(text)));
}

void TfsStringDesignator::SetValue(const Variant &value)
{
    write(asInt32(Element(1)->Arg(0)->GetValue()), value);
}

Variant TfsStringDesignator::ReadAt(DesignatorPlace &place)
{
    const QString text = RefItem->Value.toString();
    const int i = index(text);
    place = DesignatorPlace();
    place.note(Variant(i));
    return Variant(QString(text[i - 1]));
}

void TfsStringDesignator::WriteAt(DesignatorPlace &place, const Variant &value)
{
    place.next = 0;
    write(asInt32(place.take()), value);
}

int TfsArrayDesignator::indexes(int out[3])
{
    TfsDesignatorItem *item = Element(1);
    const int n = item->Count();
    if (n > 3)
        return 0;
    for (int i = 0; i < n; ++i)
        out[i] = item->Arg(i)->GetValue().toInt();
    return n;
}

Variant TfsArrayDesignator::read(const int idx[3], int n) const
{
    const Variant &array = RefItem->Value;
    if (!n || !array.isArray() || array.arrayDimensions() != n)
        return Variant::null();
    return array.arrayGet(std::span<const int>(idx, static_cast<size_t>(n)));
}

void TfsArrayDesignator::write(const int idx[3], int n, const Variant &value)
{
    Variant &array = RefItem->Value;
    if (!n || RefItem->IsReadOnly || !array.isArray() || array.arrayDimensions() != n)
        return;
    // The array variable's helper knows the element type.
    const ValueRule rule = RefItem->RefItem ? RefItem->RefItem->Rule : ValueRule::None;
    if (ValueChangesUnder(value, rule)) {
        Variant kept = value;
        ConformValue(kept, rule);
        array.arrayPut(std::span<const int>(idx, static_cast<size_t>(n)), kept);
        return;
    }
    array.arrayPut(std::span<const int>(idx, static_cast<size_t>(n)), value);
}

Variant TfsArrayDesignator::GetValue()
{
    int idx[3];
    const int n = indexes(idx);
    return read(idx, n);
}

void TfsArrayDesignator::SetValue(const Variant &value)
{
    int idx[3];
    const int n = indexes(idx);
    write(idx, n, value);
}

Variant TfsArrayDesignator::ReadAt(DesignatorPlace &place)
{
    int idx[3];
    const int n = indexes(idx);
    place = DesignatorPlace();
    for (int i = 0; i < n; ++i)
        place.note(Variant(idx[i]));
    return read(idx, n);
}

bool TfsArrayDesignator::AppendInPlaceAt(DesignatorPlace &place, Variant &held, const Variant &piece)
{
    int idx[3] = {0, 0, 0};
    const int n = placeIndexes(place, idx);
    const Variant &array = RefItem->Value;
    if (!n || RefItem->IsReadOnly || !array.isArray() || array.arrayDimensions() != n ||
        !sameText(array.arrayGet(std::span<const int>(idx, static_cast<size_t>(n))), held))
        return false;
    try {
        writeAppended(idx, n, std::move(held), piece);
    } catch (...) {
        held = read(idx, n);
        throw;
    }
    held = read(idx, n);
    return true;
}

bool TfsArrayDesignator::HoldsTextAt(DesignatorPlace &place, const Variant &text)
{
    int idx[3] = {0, 0, 0};
    const int n = placeIndexes(place, idx);
    return sameText(read(idx, n), text);
}

void TfsArrayDesignator::FixPlace(DesignatorPlace &place)
{
    int idx[3];
    const int n = indexes(idx);
    place = DesignatorPlace();
    for (int i = 0; i < n; ++i)
        place.note(Variant(idx[i]));
}

int TfsArrayDesignator::placeIndexes(DesignatorPlace &place, int out[3])
{
    place.next = 0;
    const int n = static_cast<int>(std::min<size_t>(place.values.size(), 3));
    for (int i = 0; i < n; ++i)
        out[i] = place.take().toInt();
    return n;
}

void TfsArrayDesignator::WriteAt(DesignatorPlace &place, const Variant &value)
{
    int idx[3] = {0, 0, 0};
    const int n = placeIndexes(place, idx);
    write(idx, n, value);
}

void TfsArrayDesignator::writeAppended(const int idx[3], int n, Variant held, const Variant &piece)
{
    Variant &array = RefItem->Value;
    const std::span<const int> at(idx, static_cast<size_t>(n));
    if (n && !RefItem->IsReadOnly && array.isArray() && array.arrayDimensions() == n &&
        sameText(array.arrayGet(at), held))
        growAppended(held, piece, [&] { array.arrayPut(at, Variant()); }, [&] { array.arrayPut(at, held); });
    else
        held += piece;
    write(idx, n, held);
}

void TfsArrayDesignator::SetAppended(Variant held, const Variant &piece)
{
    int idx[3];
    const int n = indexes(idx);
    writeAppended(idx, n, std::move(held), piece);
}

void TfsArrayDesignator::WriteAppendedAt(DesignatorPlace &place, Variant held, const Variant &piece)
{
    int idx[3] = {0, 0, 0};
    const int n = placeIndexes(place, idx);
    writeAppended(idx, n, std::move(held), piece);
}

// ---------------------------------------------------------------------------

Variant TfsSetExpression::GetValue()
{
    const platform::VarBound bound{0, Count() - 1};
    Variant result = Variant::array(std::span<const platform::VarBound>(&bound, 1));
    for (int i = 0; i < Count(); ++i) {
        const int index[1] = {i};
        result.arrayPut(index, Item(i) ? static_cast<TfsCustomVariable *>(Item(i))->GetValue() : Variant::null());
    }
    return result;
}

bool TfsSetExpression::Contains(const Variant &value)
{
    // The relation of the value to a label, as the list's language has it;
    // none when JavaScript finds them unordered (NaN).
    const auto relation = [this, &value](const Variant &label) -> std::optional<platform::VarRelation> {
        if (!JavaScript)
            return platform::varCompare(value, label);
        Variant l = value, r = label;
        if (!JavaScriptComparable(l, r))
            return std::nullopt;
        return platform::varCompare(l, r);
    };
    using platform::VarRelation;
    const int n = Count();
    for (int i = 0; i < n;) {
        auto *item = static_cast<TfsCustomVariable *>(Item(i));
        if (i + 2 < n && !Item(i + 1)) {
            auto *high = static_cast<TfsCustomVariable *>(Item(i + 2));
            if (item && high) {
                const auto low = relation(item->GetValue());
                if (low == VarRelation::Greater || low == VarRelation::Equal) {
                    const auto top = relation(high->GetValue());
                    if (top == VarRelation::Less || top == VarRelation::Equal)
                        return true;
                }
            }
            i += 3;
        } else {
            if (item && relation(item->GetValue()) == VarRelation::Equal)
                return true;
            ++i;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Type services

int TypeCodeOfName(const QByteArray &typeName, TfsScript *script)
{
    if (script)
        if (TfsCustomVariable *v = script->Find(typeName))
            return v->Typ;
    return fvtClass;
}

bool ClassDescends(const QByteArray &target, const QByteArray &source, TfsScript *script)
{
    if (!script)
        return false;
    const TfsClassVariable *t = script->FindClass(target);
    const TfsClassVariable *s = script->FindClass(source);
    return t && s && s->ClassRef->inheritsFrom(*t->ClassRef);
}

bool TypeKindsCompatible(const ScriptType &target, const ScriptType &source, TfsScript *script)
{
    const int s = source.code;
    switch (target.code) {
    case fvtInt: return s == fvtInt || s == fvtFloat || s == fvtVariant || s == fvtEnum;
    case fvtBool: return s == fvtBool || s == fvtVariant;
    case fvtFloat: return s == fvtInt || s == fvtFloat || s == fvtVariant;
    case fvtChar:
    case fvtString: return s == fvtChar || s == fvtString || s == fvtVariant;
    case fvtClass: return s == fvtVariant || (s == fvtClass && ClassDescends(target.name, source.name, script));
    case fvtArray: return s == fvtArray || s == fvtVariant;
    case fvtVariant: return true;
    case fvtEnum:
        return s == fvtInt || s == fvtVariant ||
               (s == fvtEnum && ansiSameText(target.name.left(32), source.name.left(32)));
    default: return false;
    }
}

bool AssignmentCompatible(const TfsCustomVariable &target, const TfsCustomVariable &source, TfsScript *script)
{
    if (target.Typ == fvtInt && source.Typ == fvtFloat)
        return false;
    return TypeKindsCompatible({target.Typ, target.TypeName}, {source.Typ, source.TypeName}, script);
}

} // namespace script
