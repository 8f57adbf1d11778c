/*
 * Implements the Variant value. Numbers, Booleans and dates are held inline; strings, arrays and
 * automation objects live in heap blocks with a reference count. Conversions share castError,
 * which names both kinds, and treat a Boolean as -1 or 0 throughout. Arithmetic picks its result
 * kind by rank (integer, currency, double, date), and integer overflow falls over to a double.
 * Null passes through the arithmetic, logical and shift operators. Arrays keep their elements flat
 * with the first index fastest, are copied before a write when shared, and charge their room to
 * the memory budget before it is allocated.
 */
#include "platform/Variant.h"

#include "platform/Automation.h"

#include "platform/DateTimeFormat.h"
#include "platform/Environment.h"
#include "platform/LongWork.h"
#include "platform/Rounding.h"
#include "platform/TextCodec.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace platform {

QString varTypeName(VarType type)
{
    // An array kind is the Array bit joined to its element kind, so Array|Integer is named "Array
    // Integer".
    if (static_cast<unsigned>(type) & static_cast<unsigned>(VarType::Array))
        return QStringLiteral("Array ") +
               varTypeName(static_cast<VarType>(static_cast<unsigned>(type) & ~static_cast<unsigned>(VarType::Array)));
    switch (type) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Smallint: return QStringLiteral("Smallint");
    case VarType::Single: return QStringLiteral("Single");
    case VarType::OleStr: return QStringLiteral("OleStr");
    case VarType::Dispatch: return QStringLiteral("Dispatch");
    case VarType::Variant: return QStringLiteral("Variant");
    case VarType::Byte: return QStringLiteral("Byte");
    case VarType::Word: return QStringLiteral("Word");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Integer: return QStringLiteral("Integer");
    case VarType::Double: return QStringLiteral("Double");
    case VarType::Currency: return QStringLiteral("Currency");
    case VarType::Date: return QStringLiteral("Date");
    case VarType::Boolean: return QStringLiteral("Boolean");
    case VarType::Int64: return QStringLiteral("Int64");
    case VarType::String: return QStringLiteral("String");
    case VarType::Array: break;
    }
    // Any other value is named "Unknown" rather than refused.
    return QStringLiteral("Unknown");
}

namespace {

[[noreturn]] void castError(VarType from, VarType to)
{
    throw VariantError(QStringLiteral("Невозможно преобразовать тип variant (%1) в тип (%2)")
                           .arg(varTypeName(from), varTypeName(to)));
}

// The largest currency amount: the int64 maximum in the units of 1/10000 that currency() stores.
constexpr double kCurrencyLimit = 922337203685477.5807;

// "True" and "False" in any letter case; false when the text is neither.
bool booleanText(const QString &text, bool &value)
{
    const QStringView t = trimBlank(text);
    if (t.compare(u"true", Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (t.compare(u"false", Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    return false;
}

// A text that is no number may still be "True" or "False", read as -1 and 0 as Booleans are.
// Anything else raises the cast error to the wanted kind, not strToFloat's ConvertError.
double stringToDouble(const QString &text, VarType to)
{
    try {
        return strToFloat(text);
    } catch (const ConvertError &) {
        bool b = false;
        if (booleanText(text, b))
            return b ? -1 : 0;
        castError(VarType::String, to);
    }
}

} // namespace


namespace detail {

// An array's bounds and elements; the first index varies fastest, so that a
// new high bound of the last dimension keeps every element where it is.
struct VarArray : VarHeap {
    // The kind arrayPut converts each stored value to; an array of Variant keeps values as given.
    VarType element = VarType::Variant;
    // One bound per dimension, the first dimension first.
    std::vector<VarBound> bounds;
    // All elements in one vector, laid out as elementOffset computes.
    std::vector<Variant> items;
    // While an array and the arrays its elements held are freed: the next
    // of them to free.
    VarArray *nextToFree = nullptr;
    // Its room for elements counts against the memory budget in force (what
    // the elements hold counts by itself).
    HeldMemory held;
    // The block counts the capacity of both vectors, not their size, so room reserved ahead is
    // charged too. It is called again after every change of size.
    void count()
    {
        held.track(heapBytes(sizeof(VarArray)) + heapBytes(std::int64_t(bounds.capacity() * sizeof(VarBound))) +
                   heapBytes(std::int64_t(items.capacity() * sizeof(Variant))));
    }
};

} // namespace detail

namespace {

[[noreturn]] void arrayIndexError()
{
    throw VariantError(QStringLiteral("Индекс массива variant вне допустимых границ"));
}

// More elements than an array may have (16 bytes each: 4 GB).
constexpr qint64 kMaxArrayItems = qint64(1) << 28;

[[noreturn]] void arrayTooLarge()
{
    throw VariantError(QStringLiteral("Недостаточно памяти для массива variant"));
}

// The element count of the bounds, without overflow: 0 when a dimension is
// empty, refused past kMaxArrayItems.
size_t itemCount(std::span<const VarBound> bounds)
{
    // The first pass returns 0 for any empty dimension before multiplying, so an empty dimension
    // beside a huge one is not refused. In the second pass, dividing the limit by the count so far
    // keeps the product from overflowing. Example: 2^20 by 2^9 makes 2^29 elements, past 2^28, and
    // is refused.
    qint64 count = 1;
    for (const VarBound &b : bounds)
        if (b.count() <= 0)
            return 0;
    for (const VarBound &b : bounds) {
        if (b.count() > kMaxArrayItems / count)
            arrayTooLarge();
        count *= b.count();
    }
    return static_cast<size_t>(count);
}

void fill(std::vector<Variant> &items, size_t count, const Variant &zero)
{
    // The size to cut back to when growing is stopped.
    const size_t before = items.size();
    // Room at once, growing as resize grows it (an array lengthened by one
    // at a time is not copied each time); refused before it is made when
    // the memory budget has no room for it.
    const size_t room = std::max(count, std::min(items.capacity() * 2, static_cast<size_t>(kMaxArrayItems)));
    if (count > items.capacity())
        reserveMemory(heapBytes(std::int64_t(room * sizeof(Variant))));
    try {
        if (count > items.capacity())
            items.reserve(room);
    } catch (const std::bad_alloc &) {
        // A failed allocation becomes the array's own out-of-memory error.
        arrayTooLarge();
    }
    // Grown in blocks, the thread's work check asked after each: a large
    // array is long to fill, and a stop leaves the array as it was.
    constexpr size_t kBlock = 65536;
    WorkSteps work;
    try {
        while (items.size() < count) {
            items.resize(std::min(count, items.size() + kBlock), zero);
            work.Steps(1024);
        }
    } catch (...) {
        items.resize(before);
        throw;
    }
    // Also shrinks items when count is below the current size, which the while loop skips;
    // arrayRedim needs this for a lowered high bound.
    items.resize(count);
}

// The value every element of a new array of this kind starts with.
Variant zeroOf(VarType type)
{
    // Example: an Integer array starts with 0s, a Boolean array with False, and a String array
    // with the text "0", which is 0 converted by varAsType.
    return type == VarType::Variant ? Variant() : varAsType(Variant(0), type);
}

bool isOrdinaryKind(VarType type)
{
    // Only the kinds listed may be element kinds; the Array bit, alone or joined to a kind, may
    // not.
    switch (type) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::Smallint:
    case VarType::Integer:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
    case VarType::OleStr:
    case VarType::Dispatch:
    case VarType::Boolean:
    case VarType::Variant:
    case VarType::Byte:
    case VarType::Word:
    case VarType::Int64:
    case VarType::String: return true;
    default: return false;
    }
}

} // namespace

// Frees the block by its kind and clears heap_. The reference count of this Variant's own block is
// not checked here.
void Variant::destroy() noexcept
{
    if (type_ == VarType::Dispatch) {
        delete static_cast<Dispatch *>(u_.p);
    } else if (isArray()) {
        // The arrays that elements held last are freed one after another,
        // not each from inside the one that held it: arrays nested a
        // million deep would need as many nested destructors.
        auto *pending = static_cast<detail::VarArray *>(u_.p);
        // The pending list starts with this array alone. Each array taken off it has its nested
        // arrays unlinked and queued, then is deleted.
        pending->nextToFree = nullptr;
        while (pending) {
            detail::VarArray *array = pending;
            pending = array->nextToFree;
            for (Variant &item : array->items) {
                // Only array elements are unlinked. Strings and objects go with their element's
                // own destructor when delete array runs.
                if (!item.heap_ || !item.isArray())
                    continue;
                auto *inner = static_cast<detail::VarArray *>(item.u_.p);
                // Marked Empty with heap_ clear, the element's destructor leaves the inner block
                // alone whichever way the test below goes.
                item.heap_ = false;
                item.type_ = VarType::Empty;
                // A count of 1 means this element alone held the inner array, so it is queued
                // without a decrement. Otherwise the count is dropped, and only the holder that
                // takes it to zero queues it.
                if (inner->refs.load(std::memory_order_acquire) == 1 ||
                    inner->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                    inner->nextToFree = pending;
                    pending = inner;
                }
            }
            delete array;
        }
    } else {
        delete static_cast<detail::VarText *>(u_.p);
    }
    heap_ = false;
}

// Refuses an empty list of dimensions, an Empty or Null element kind, and any kind isOrdinaryKind
// rejects, then any dimension with a negative count. A count of 0 is allowed and gives an array
// with no elements.
Variant Variant::array(std::span<const VarBound> bounds, VarType element)
{
    if (bounds.empty() || element == VarType::Empty || element == VarType::Null || !isOrdinaryKind(element))
        castError(VarType::Array, element);
    for (const VarBound &b : bounds)
        if (b.count() < 0)
            arrayIndexError();
    const size_t count = itemCount(bounds);
    // Held by unique_ptr until the Variant takes it, so an exception from fill frees the block.
    auto data = std::make_unique<detail::VarArray>();
    data->element = element;
    data->bounds.assign(bounds.begin(), bounds.end());
    fill(data->items, count, zeroOf(element));
    data->count();
    Variant v;
    // The kind is the Array bit joined to the element kind, the form varTypeName and isArray read.
    v.type_ = static_cast<VarType>(static_cast<unsigned>(VarType::Array) | static_cast<unsigned>(element));
    v.heap_ = true;
    v.u_.p = data.release();
    return v;
}

Variant Variant::dispatch(Dispatch *object)
{
    Variant v;
    // A null object gives an Empty Variant; any other object gets one more reference for this
    // Variant.
    if (!object)
        return v;
    object->refs.fetch_add(1, std::memory_order_relaxed);
    v.type_ = VarType::Dispatch;
    v.heap_ = true;
    v.u_.p = object;
    return v;
}

Dispatch *Variant::toDispatch() const
{
    if (type_ != VarType::Dispatch)
        castError(type_, VarType::Dispatch);
    // No reference is added for the pointer returned.
    return static_cast<Dispatch *>(u_.p);
}

detail::VarArray &Variant::arrayData() const
{
    if (!isArray())
        castError(type_, VarType::Array);
    return *static_cast<detail::VarArray *>(u_.p);
}

// Copy before write. A block held by this Variant alone is returned to be changed in place. A
// shared block is copied, this Variant's hold on the shared one is released, and the copy is
// installed.
detail::VarArray &Variant::ownArray()
{
    detail::VarArray &data = arrayData();
    if (data.refs.load(std::memory_order_acquire) == 1)
        return data;
    // The budget is asked before the copy is made, so a refusal leaves this Variant sharing as
    // before.
    reserveMemory(heapBytes(std::int64_t(data.items.size() * sizeof(Variant))));
    auto copy = std::make_unique<detail::VarArray>();
    copy->element = data.element;
    copy->bounds = data.bounds;
    copy->items = data.items;
    copy->count();
    release();
    // heap_ is set after release() and before the copy is stored. type_ is not touched, so the
    // array kind stays.
    heap_ = true;
    u_.p = copy.release();
    return *static_cast<detail::VarArray *>(u_.p);
}

int Variant::arrayDimensions() const
{
    return static_cast<int>(arrayData().bounds.size());
}

VarBound Variant::arrayBound(int dimension) const
{
    const detail::VarArray &data = arrayData();
    // Dimensions are counted from 1.
    if (dimension < 1 || dimension > static_cast<int>(data.bounds.size()))
        arrayIndexError();
    return data.bounds[dimension - 1];
}

namespace {

// Example: bounds [1..3] and [0..1] with indices (2, 1) give (2-1)*1 + (1-0)*3 = 4, in 6 elements.
size_t elementOffset(const detail::VarArray &data, std::span<const int> indices)
{
    if (indices.size() != data.bounds.size())
        arrayIndexError();
    size_t offset = 0, stride = 1;
    for (size_t d = 0; d < indices.size(); ++d) {
        const VarBound &b = data.bounds[d];
        if (indices[d] < b.low || indices[d] > b.high)
            arrayIndexError();
        // The difference is taken in 64 bits, so extreme bounds cannot overflow an int.
        offset += static_cast<size_t>(qint64(indices[d]) - b.low) * stride;
        stride *= static_cast<size_t>(b.count());
    }
    // The bounds and the storage agree by construction; an index that got
    // past them anyway reads nothing outside.
    if (offset >= data.items.size())
        arrayIndexError();
    return offset;
}

} // namespace

const Variant &Variant::arrayGet(std::span<const int> indices) const
{
    const detail::VarArray &data = arrayData();
    return data.items[elementOffset(data, indices)];
}

// The index is checked, and the value converted, before ownArray copies anything. A bad index or a
// failed conversion leaves a shared array shared and unchanged.
void Variant::arrayPut(std::span<const int> indices, const Variant &value)
{
    const detail::VarArray &shared = arrayData();
    elementOffset(shared, indices); // refuses before anything is copied
    Variant converted = shared.element == VarType::Variant ? value : varAsType(value, shared.element);
    detail::VarArray &data = ownArray();
    // The offset is found again in this Variant's own block, which has the same bounds.
    data.items[elementOffset(data, indices)] = std::move(converted);
}

// Only the last dimension's high bound changes. With the first index fastest, the elements kept
// stay at their offsets, and fill only adds or drops elements at the end. Example: [0..4] redimmed
// to 2 keeps the first three. A high bound of low - 1 leaves no elements.
void Variant::arrayRedim(int high)
{
    const detail::VarArray &shared = arrayData();
    const VarBound last = shared.bounds.back();
    if (qint64(high) < qint64(last.low) - 1)
        arrayIndexError();
    std::vector<VarBound> bounds = shared.bounds;
    bounds.back().high = high;
    // itemCount may refuse before a shared block is copied.
    const size_t count = itemCount(bounds);
    detail::VarArray &data = ownArray();
    fill(data.items, count, zeroOf(data.element));
    // The bounds change only after fill succeeds, so a stopped fill leaves bounds and items
    // agreeing.
    data.bounds.back().high = high;
    data.count();
}

Variant &Variant::operator+=(const Variant &other)
{
    // The text is appended in place only when this Variant holds a string block nobody else shares
    // and the other value is text or Empty. Every other case, Null and numbers included, assigns
    // the result of +.
    if (heap_ && isString() && (other.isString() || other.isEmpty()) &&
        u_.p->refs.load(std::memory_order_acquire) == 1) {
        auto *own = static_cast<detail::VarText *>(u_.p);
        const qsizetype length = own->text.size() + other.rawString().size();
        const bool grows = length > own->text.capacity();
        // The string's room about doubles: refused before it is made when
        // the memory budget has no room for it.
        if (grows)
            reserveMemory(textBytes(std::int64_t(length) * 2));
        own->text.append(other.rawString());
        if (grows)
            own->held.track(own->bytes());
        // An OleStr operand makes the result OleStr, as + does.
        if (other.type_ == VarType::OleStr)
            type_ = VarType::OleStr;
        return *this;
    }
    *this = *this + other;
    return *this;
}

Variant Variant::currencyFromDouble(double amount)
{
    // The negated test also refuses NaN.
    if (!(std::fabs(amount) <= kCurrencyLimit))
        castError(VarType::Double, VarType::Currency);
    // Example: 1.23456 becomes 12345.6 units, rounded half to even to 12346. The multiplication is
    // done in long double.
    return currency(roundHalfEven(static_cast<long double>(amount) * 10000.0L));
}

double Variant::toDouble() const
{
    switch (type_) {
    case VarType::Empty: return 0;
    case VarType::Smallint:
    case VarType::Byte:
    case VarType::Word:
    case VarType::Integer:
    case VarType::Int64: return static_cast<double>(u_.i);
    // True is -1, as in every conversion here.
    case VarType::Boolean: return u_.i ? -1 : 0;
    case VarType::Single:
    case VarType::Double:
    case VarType::Date: return u_.d;
    case VarType::Currency: return static_cast<double>(u_.i) / 10000.0;
    case VarType::String:
    // Through stringToDouble, "True" gives -1 and "False" gives 0.
    case VarType::OleStr: return stringToDouble(rawString(), VarType::Double);
    default: castError(type_, VarType::Double);
    }
}

qint64 Variant::toInt64() const
{
    switch (type_) {
    case VarType::Empty: return 0;
    case VarType::Smallint:
    case VarType::Byte:
    case VarType::Word:
    case VarType::Integer:
    case VarType::Int64: return u_.i;
    case VarType::Boolean: return u_.i ? -1 : 0;
    // Rounded half to even: 2.5 (25000 units) gives 2, and 3.5 gives 4.
    case VarType::Currency: return roundHalfEven(static_cast<long double>(u_.i) / 10000.0L);
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
    case VarType::String:
    case VarType::OleStr: {
        // A text is first read as a whole integer, exact past double's 53 bits. Only a text that
        // fails this is read as a float and rounded.
        if (isString()) {
            bool ok = false;
            const qint64 v = trimBlank(rawString()).toLongLong(&ok);
            if (ok)
                return v;
        }
        const double d = isString() ? stringToDouble(rawString(), VarType::Int64) : u_.d;
        // Values of 2^63 and beyond, infinities and NaN are refused; the negated test also catches
        // NaN.
        if (!(std::fabs(d) < 9.2233720368547758e18))
            castError(type_, VarType::Int64);
        return roundHalfEven(d);
    }
    default: castError(type_, VarType::Int64);
    }
}

int Variant::toInt() const
{
    const qint64 v = toInt64();
    if (!fitsInt32(v))
        castError(type_, VarType::Integer);
    return static_cast<int>(v);
}

bool Variant::toBool() const
{
    switch (type_) {
    case VarType::Empty: return false;
    case VarType::Smallint:
    case VarType::Byte:
    case VarType::Word:
    case VarType::Integer:
    case VarType::Int64:
    case VarType::Boolean:
    // Currency is tested on its raw units; any amount other than 0 is true.
    case VarType::Currency: return u_.i != 0;
    case VarType::Single:
    case VarType::Double:
    case VarType::Date: return u_.d != 0;
    case VarType::String:
    case VarType::OleStr: {
        bool b = false;
        // "True" and "False" are read first. After that, any number other than 0 is true, and a
        // text that is no number is refused.
        if (booleanText(rawString(), b))
            return b;
        try {
            return strToFloat(rawString()) != 0;
        } catch (const ConvertError &) {
            castError(type_, VarType::Boolean);
        }
    }
    default: castError(type_, VarType::Boolean);
    }
}

QString Variant::toString() const
{
    switch (type_) {
    case VarType::Empty:
    case VarType::Null: return {};
    case VarType::Smallint:
    case VarType::Byte:
    case VarType::Word:
    case VarType::Integer:
    case VarType::Int64: return QString::number(u_.i);
    case VarType::Boolean: return u_.i ? QStringLiteral("True") : QStringLiteral("False");
    // Single keeps 7 significant digits in the general form.
    case VarType::Single: return floatToStrF(u_.d, FloatForm::General, 7, 0);
    case VarType::Double: return floatToStr(u_.d);
    case VarType::Currency: return floatToStr(static_cast<double>(u_.i) / 10000.0);
    case VarType::Date: return varDateToStr(u_.d);
    case VarType::String:
    case VarType::OleStr: return rawString();
    default: castError(type_, VarType::String);
    }
}

Variant Variant::fromQVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return null();
    switch (value.typeId()) {
    case QMetaType::Bool: return Variant(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: return Variant(value.toInt());
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: return Variant(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // Values above the int64 maximum become Doubles and lose precision past 2^53.
        return u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()) ? Variant(static_cast<double>(u))
                                                                                : Variant(static_cast<qint64>(u));
    }
    case QMetaType::Double:
    case QMetaType::Float: return Variant(value.toDouble());
    case QMetaType::QDate: return date(dateTimeToDays(QDateTime(value.toDate(), QTime(0, 0))));
    case QMetaType::QDateTime: return date(dateTimeToDays(value.toDateTime()));
    // A time becomes the fraction of a day: 12:00 gives 0.5.
    case QMetaType::QTime: return date(value.toTime().msecsSinceStartOfDay() / 86400000.0);
    // Read as Latin-1, one character per byte.
    case QMetaType::QByteArray: return Variant(QString::fromLatin1(value.toByteArray()));
    default: return Variant(value.toString());
    }
}

QVariant Variant::toQVariant() const
{
    switch (type_) {
    case VarType::Empty:
    case VarType::Null: return {};
    case VarType::Smallint:
    case VarType::Byte:
    case VarType::Word:
    case VarType::Integer: return static_cast<int>(u_.i);
    case VarType::Int64: return u_.i;
    case VarType::Boolean: return u_.i != 0;
    // A Single goes back as a float, and Currency as a double amount.
    case VarType::Single: return static_cast<float>(u_.d);
    case VarType::Double: return u_.d;
    case VarType::Currency: return static_cast<double>(u_.i) / 10000.0;
    case VarType::Date: return daysToDateTime(u_.d);
    case VarType::String:
    case VarType::OleStr: return rawString();
    // Arrays and automation objects give an invalid QVariant.
    default: return {};
    }
}

// ---------------------------------------------------------------------------
// Operations

namespace {

// Where a kind stands among the arithmetic results.
enum class Rank { Integer = 0, Currency = 1, Double = 2, Date = 3 };

// Strings rank as Double, so "2" + 3 adds 2.0 and 3 as doubles. Empty, Boolean and every whole
// kind rank as Integer.
Rank rankOf(const Variant &v)
{
    switch (v.type()) {
    case VarType::Currency: return Rank::Currency;
    case VarType::Single:
    case VarType::Double:
    case VarType::String:
    case VarType::OleStr: return Rank::Double;
    case VarType::Date: return Rank::Date;
    default: return Rank::Integer;
    }
}

// Arrays and automation objects take part in no arithmetic or comparison.
void refuseReferenceKinds(const Variant &a, const Variant &b)
{
    // Each side is refused by its own kind, as a conversion to Double.
    if (a.isArray() || a.isDispatch())
        castError(a.type(), VarType::Double);
    if (b.isArray() || b.isDispatch())
        castError(b.type(), VarType::Double);
}

enum class Op { Add, Sub, Mul };

Variant integerResult(qint64 a, qint64 b, Op op)
{
    qint64 r = 0;
    bool overflow = false;
    switch (op) {
    case Op::Add: overflow = __builtin_add_overflow(a, b, &r); break;
    case Op::Sub: overflow = __builtin_sub_overflow(a, b, &r); break;
    case Op::Mul: overflow = __builtin_mul_overflow(a, b, &r); break;
    }
    if (!overflow)
        return Variant(r);
    // On overflow the operation is redone in double: INT64_MAX + 1 gives about 9.22e18 as a
    // Double.
    const double x = static_cast<double>(a), y = static_cast<double>(b);
    return Variant(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y);
}

qint64 asInteger(const Variant &v)
{
    // Valid only for kinds of Integer rank: True is -1, Empty 0, the rest their stored value.
    return v.type() == VarType::Boolean ? (v.rawInteger() ? -1 : 0) : v.isEmpty() ? 0 : v.rawInteger();
}

} // namespace

Variant detail::arithmetic(const Variant &a, const Variant &b, int code)
{
    const Op op = static_cast<Op>(code);
    if (a.isNull() || b.isNull())
        return Variant::null();
    refuseReferenceKinds(a, b);
    // Addition of text or Empty concatenates. Empty + Empty is Empty, an OleStr on either side
    // makes OleStr, and Empty beside a string returns that string as it is.
    if (op == Op::Add && (a.isString() || a.isEmpty()) && (b.isString() || b.isEmpty())) {
        if (a.isEmpty() && b.isEmpty())
            return Variant();
        if (a.type() == VarType::OleStr || b.type() == VarType::OleStr)
            return Variant::oleStr(a.rawString() + b.rawString());
        if (a.isEmpty())
            return b;
        if (b.isEmpty())
            return a;
        return Variant(a.rawString() + b.rawString());
    }
    Rank rank = std::max(rankOf(a), rankOf(b));
    // Date minus Date is a Double count of days, and Date times anything is Double. Date plus or
    // minus a number stays a Date.
    if (rank == Rank::Date) {
        if (op == Op::Mul)
            rank = Rank::Double;
        else if (op == Op::Sub && a.type() == VarType::Date && b.type() == VarType::Date)
            return Variant(a.rawDouble() - b.rawDouble());
    }
    switch (rank) {
    case Rank::Integer:
        return integerResult(asInteger(a), asInteger(b), op);
    case Rank::Currency: {
        // Both are integers or currency: scaled arithmetic.
        const auto scaled = [](const Variant &v) -> long double {
            // Integers are scaled by 10000 and the product is scaled back once. Example: 1.5
            // (15000) times 2 (20000) / 10000 gives 30000 units, which is 3.
            return v.type() == VarType::Currency ? static_cast<long double>(v.rawCurrency())
                                                 : static_cast<long double>(asInteger(v)) * 10000.0L;
        };
        const long double x = scaled(a), y = scaled(b);
        const long double r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y / 10000.0L;
        // A result past the int64 range of units is refused instead of wrapping.
        if (!(std::fabs(r) < 9.2233720368547758e18L))
            castError(VarType::Double, VarType::Currency);
        return Variant::currency(roundHalfEven(r));
    }
    case Rank::Double:
    case Rank::Date: {
        const double x = a.toDouble(), y = b.toDouble();
        const double r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
        return rank == Rank::Date ? Variant::date(r) : Variant(r);
    }
    }
    // Not reached: every rank returns above.
    return {};
}

namespace {

[[noreturn]] void divisionByZero(bool floating)
{
    throw VariantError(floating ? QStringLiteral("Деление на ноль с плавающей точкой") : QStringLiteral("Деление на ноль"));
}

// For the logical operators: a Boolean, or the value as an integer.
void logicalOperand(const Variant &v, bool &isBool, qint64 &integer)
{
    // Booleans and the texts "True" and "False" count as Boolean -1 or 0. Everything else goes
    // through toInt64, which refuses what it cannot read.
    if (v.type() == VarType::Boolean) {
        isBool = true;
        integer = v.rawInteger() ? -1 : 0;
        return;
    }
    if (v.isString()) {
        bool b = false;
        if (booleanText(v.rawString(), b)) {
            isBool = true;
            integer = b ? -1 : 0;
            return;
        }
    }
    isBool = false;
    integer = v.toInt64();
}

enum class Logic { And, Or, Xor };

Variant logical(const Variant &a, const Variant &b, Logic op)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    bool ab = false, bb = false;
    qint64 x = 0, y = 0;
    logicalOperand(a, ab, x);
    logicalOperand(b, bb, y);
    const qint64 r = op == Logic::And ? (x & y) : op == Logic::Or ? (x | y) : (x ^ y);
    // The result is Boolean only when both sides were. True and 6 gives -1 & 6 = 6 as an integer,
    // while True and False gives False.
    if (ab && bb)
        return Variant(r != 0);
    return Variant(r);
}

} // namespace

Variant operator/(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    // The result is always a Double, so 6 / 3 is 2.0. A zero divisor raises the floating-point
    // message and gives no infinity.
    const double y = b.toDouble();
    if (y == 0)
        divisionByZero(true);
    return Variant(a.toDouble() / y);
}

namespace {

// Integer division and remainder; -1 as divisor is taken apart, since the
// smallest integer divided by it does not fit.
Variant integerDivision(const Variant &a, const Variant &b, bool remainder)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    // Both sides are rounded to integers first: 7.6 div 2 is 8 div 2 = 4.
    const qint64 x = a.toInt64(), y = b.toInt64();
    if (y == 0)
        divisionByZero(false);
    if (y == -1)
        return remainder ? Variant(0) : integerResult(0, x, Op::Sub);
    // C++ division truncates toward zero: -7 div 2 is -3 and -7 mod 2 is -1.
    return Variant(remainder ? x % y : x / y);
}

Variant shift(const Variant &a, const Variant &b, bool left)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const qint64 x = a.toInt64();
    const qint64 n = b.toInt64();
    // A value outside 32 bits, or of kind Int64, shifts as an unsigned 64-bit word with the count
    // taken mod 64. So Int64 -1 shr 1 gives the int64 maximum.
    if (!Variant::fitsInt32(x) || a.type() == VarType::Int64) {
        const auto u = static_cast<std::uint64_t>(x);
        return Variant::int64(static_cast<qint64>(left ? u << (n & 63) : u >> (n & 63)));
    }
    // Other values shift in 32 bits with the count taken mod 32: Integer 1 shl 33 shifts by 1,
    // giving 2.
    const auto count = static_cast<std::int32_t>(n & 31);
    return Variant(left ? int32Shl(static_cast<std::int32_t>(x), count) : int32Shr(static_cast<std::int32_t>(x), count));
}

} // namespace

Variant varIntDiv(const Variant &a, const Variant &b)
{
    return integerDivision(a, b, false);
}

Variant varMod(const Variant &a, const Variant &b)
{
    return integerDivision(a, b, true);
}

Variant varShl(const Variant &a, const Variant &b)
{
    return shift(a, b, true);
}

Variant varShr(const Variant &a, const Variant &b)
{
    return shift(a, b, false);
}

Variant varAnd(const Variant &a, const Variant &b)
{
    return logical(a, b, Logic::And);
}

Variant varOr(const Variant &a, const Variant &b)
{
    return logical(a, b, Logic::Or);
}

Variant varXor(const Variant &a, const Variant &b)
{
    return logical(a, b, Logic::Xor);
}

Variant varNot(const Variant &a)
{
    if (a.isNull())
        return a;
    bool isBool = false;
    qint64 x = 0;
    logicalOperand(a, isBool, x);
    // A Boolean flips; any other value gets its bits inverted, so not 0 gives -1.
    if (isBool)
        return Variant(x == 0);
    return Variant(~x);
}

Variant varNeg(const Variant &a)
{
    switch (a.type()) {
    case VarType::Null: return a;
    // Empty negates to Integer 0.
    case VarType::Empty: return Variant(0);
    case VarType::Smallint:
    case VarType::Byte:
    case VarType::Word:
    case VarType::Integer:
    case VarType::Int64:
    // Whole kinds go through integerResult, so negating INT64_MIN gives a Double. True negates to
    // Integer 1.
    case VarType::Boolean: return integerResult(0, asInteger(a), Op::Sub);
    case VarType::Currency: return Variant::currency(-a.rawCurrency());
    case VarType::Single:
    case VarType::Double: return Variant(-a.rawDouble());
    case VarType::Date: return Variant::date(-a.rawDouble());
    case VarType::String:
    // A text is read as a number and negated as a Double.
    case VarType::OleStr: return Variant(-a.toDouble());
    default: castError(a.type(), VarType::Double);
    }
}

Variant varAsType(const Variant &a, VarType type)
{
    // The same kind, or Variant, returns the value unchanged. Empty and Null are reached from any
    // kind; from Null to any other kind is refused.
    if (type == VarType::Variant || type == a.type())
        return a;
    if (type == VarType::Empty)
        return Variant();
    if (type == VarType::Null)
        return Variant::null();
    if (a.isNull() || a.isArray() || a.isDispatch())
        castError(a.type(), type);
    // Reads the value as an integer and refuses it outside [low, high]; a Byte takes 0 to 255.
    const auto ranged = [&](qint64 low, qint64 high) {
        const qint64 v = a.toInt64();
        if (v < low || v > high)
            castError(a.type(), type);
        return v;
    };
    switch (type) {
    case VarType::Smallint: return Variant::smallint(static_cast<std::int16_t>(ranged(INT16_MIN, INT16_MAX)));
    case VarType::Byte: return Variant::byte(static_cast<std::uint8_t>(ranged(0, UINT8_MAX)));
    case VarType::Word: return Variant::word(static_cast<std::uint16_t>(ranged(0, UINT16_MAX)));
    case VarType::Integer: return Variant(a.toInt());
    case VarType::Int64: return Variant::int64(a.toInt64());
    case VarType::Single: {
        const double d = a.toDouble();
        // A finite value beyond float's range is refused, while infinities and NaN pass through.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            castError(a.type(), type);
        return Variant::single(static_cast<float>(d));
    }
    case VarType::Double: return Variant(a.toDouble());
    case VarType::Currency:
        return a.isInteger() || a.type() == VarType::Boolean ? Variant::currencyFromDouble(static_cast<double>(asInteger(a)))
                                                              : Variant::currencyFromDouble(a.toDouble());
    case VarType::Date:
        // A text is read as a date and time. A text that fails raises the cast error, not
        // ConvertError.
        if (a.isString()) {
            try {
                return Variant::date(strToDateTime(a.rawString()));
            } catch (const ConvertError &) {
                castError(a.type(), type);
            }
        }
        return Variant::date(a.toDouble());
    case VarType::Boolean: return Variant(a.toBool());
    // The text goes through code page 1251 and back, so a String holds only what that code page
    // carries.
    case VarType::String: return Variant(fromCp1251(toCp1251(a.toString())));
    case VarType::OleStr: return Variant::oleStr(a.toString());
    default: castError(a.type(), type);
    }
}

VarRelation varCompareSlow(const Variant &a, const Variant &b)
{
    // Null equals only Null, and is NotEqual, neither less nor greater, to anything else.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull() ? VarRelation::Equal : VarRelation::NotEqual;
    refuseReferenceKinds(a, b);
    const bool aText = a.isString() || a.isEmpty();
    const bool bText = b.isString() || b.isEmpty();
    if (aText && bText) {
        // Texts compare by QString::compare, case-sensitive in code-unit order. Empty stands for
        // the empty text, so it sorts before any string.
        const int c = a.rawString().compare(b.rawString());
        return c < 0 ? VarRelation::Less : c > 0 ? VarRelation::Greater : VarRelation::Equal;
    }
    // Empty beside a number compares as 0.
    if (rankOf(a) == Rank::Integer && rankOf(b) == Rank::Integer) {
        const qint64 x = asInteger(a), y = asInteger(b);
        return x < y ? VarRelation::Less : x > y ? VarRelation::Greater : VarRelation::Equal;
    }
    if (a.type() == VarType::Currency && b.type() == VarType::Currency) {
        const qint64 x = a.rawCurrency(), y = b.rawCurrency();
        return x < y ? VarRelation::Less : x > y ? VarRelation::Greater : VarRelation::Equal;
    }
    const double x = a.toDouble(), y = b.toDouble();
    if (x < y)
        return VarRelation::Less;
    if (x > y)
        return VarRelation::Greater;
    // A NaN on either side makes the two NotEqual.
    return x == y ? VarRelation::Equal : VarRelation::NotEqual;
}

std::int32_t int32Div(std::int32_t a, std::int32_t b)
{
    if (b == 0)
        divisionByZero(false);
    // INT32_MIN div -1 does not fit in 32 bits and is refused as an overflow.
    if (b == -1 && a == INT32_MIN)
        throw VariantError(QStringLiteral("Целочисленное переполнение"));
    return a / b;
}

std::int32_t int32Mod(std::int32_t a, std::int32_t b)
{
    if (b == 0)
        divisionByZero(false);
    // Anything mod -1 is 0; the case is taken apart because INT32_MIN % -1 overflows in C++.
    if (b == -1)
        return 0;
    return a % b;
}

} // namespace platform
