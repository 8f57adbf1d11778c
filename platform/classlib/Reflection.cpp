/*
 * Implements the class tables, the registry of classes by name, the table of object and class
 * handles, and the reading and writing of published properties. A ClassInfo takes its parent's
 * properties, lets its own replace or follow them, sorts a copy by name, builds a probe index of
 * names, and only then takes a class handle. An object gets a handle on its first handle() call
 * and gives it back in its destructor; objectOf turns a handle back into the object, checking its
 * generation and class. Classes registered by lower-case name are found for findClass and
 * createObject, and readProperty and writeProperty convert a Variant by the property's kind before
 * calling its accessors.
 */
#include "platform/classlib/Reflection.h"

#include <QHash>

#include <sys/mman.h>

// Under a sanitizer the leak checker is told of the handle table's mapping,
// which it does not scan by itself.
#if defined(__SANITIZE_ADDRESS__)
#define TOLVANE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define TOLVANE_LEAK_CHECKED 1
#endif
#endif
#ifdef TOLVANE_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace platform::classlib {

namespace {

// Folds ASCII letters only: 'W' becomes 'w', while any character outside A–Z, non-ASCII letters
// included, stays as it is and must match exactly.
char16_t fold(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// FNV-1a over folded UTF-16 units, so "Width" and "WIDTH" hash alike.
std::uint32_t foldedHash(QStringView name)
{
    std::uint32_t h = 2166136261u;
    for (const QChar c : name)
        h = (h ^ fold(c.unicode())) * 16777619u;
    return h;
}

// The same hash over the bytes of a Latin-1 name; the unsigned char cast makes a byte above 127
// hash like the QChar of the same code, so both overloads agree for characters below 256.
std::uint32_t foldedHash(const char *name)
{
    std::uint32_t h = 2166136261u;
    for (; *name; ++name)
        h = (h ^ fold(static_cast<unsigned char>(*name))) * 16777619u;
    return h;
}

// Case-insensitive equality, and b must end exactly at a's length: "Colo" against "Color" passes
// the loop but fails because b[4] is 'r'; "Colors" against "Color" fails at i = 5 because b[5] is
// the terminator.
bool sameName(QStringView a, const char *b)
{
    const qsizetype n = a.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!b[i] || fold(a[i].unicode()) != fold(static_cast<unsigned char>(b[i])))
            return false;
    }
    return b[n] == 0;
}

// Orders by folded characters; a name that is a prefix of another sorts first, because its
// terminator 0 is less than any character.
bool lessByName(const PropInfo *a, const PropInfo *b)
{
    for (const char *x = a->name, *y = b->name;; ++x, ++y) {
        const char16_t cx = fold(static_cast<unsigned char>(*x)), cy = fold(static_cast<unsigned char>(*y));
        if (cx != cy || !cx)
            return cx < cy;
    }
}

// The next class reference, for the class table made now (kept by the
// handle table below).
std::int32_t newClassHandle(const ClassInfo *info);

} // namespace

bool never(const TObject &)
{
    return false;
}

ClassInfo::ClassInfo(const char *name, const ClassInfo *parent, Constructor create, std::span<const PropInfo> own)
    : name_(name), parent_(parent), create_(create), own_(own)
{
    // The parent's properties come first, in the parent's order.
    if (parent)
        all_.assign(parent->all_.begin(), parent->all_.end());
    for (const PropInfo &p : own) {
        // A redeclared property takes its ancestor's place in the order.
        const auto same = std::find_if(all_.begin(), all_.end(),
                                       [&](const PropInfo *q) { return sameName(QString::fromLatin1(q->name), p.name); });
        if (same != all_.end())
            *same = &p;
        else
            all_.push_back(&p);
    }
    // sorted_ keeps the declaration order in all_ untouched for callers that want it, and gives a
    // by-name order besides.
    sorted_ = all_;
    std::stable_sort(sorted_.begin(), sorted_.end(), lessByName);
    // A power of two, at least 4 and at least twice the property count, so the index is at most
    // half full and every probe reaches an empty bucket; 5 properties give 4 → 8 → 16.
    size_t size = 4;
    while (size < all_.size() * 2)
        size *= 2;
    buckets_.assign(size, 0);
    for (size_t i = 0; i < all_.size(); ++i) {
        size_t at = foldedHash(all_[i]->name) & (size - 1);
        while (buckets_[at])
            at = (at + 1) & (size - 1);
        // Stores the index plus one so that 0 marks an empty bucket; the int16_t holds indexes up
        // to 32766.
        buckets_[at] = static_cast<std::int16_t>(i + 1);
    }
    // Last: the handle table keeps the table only once it is whole.
    handle_ = newClassHandle(this);
}

// Walks the linear probe chain from the name's hash until an empty bucket; matching is
// case-insensitive, as both the hash and sameName fold.
const PropInfo *ClassInfo::find(QStringView name) const
{
    const size_t mask = buckets_.size() - 1;
    for (size_t at = foldedHash(name) & mask; buckets_[at]; at = (at + 1) & mask) {
        const PropInfo *p = all_[static_cast<size_t>(buckets_[at] - 1)];
        if (sameName(name, p->name))
            return p;
    }
    return nullptr;
}

// A class inherits from itself as well as from every ancestor on the parent chain.
bool ClassInfo::inheritsFrom(const ClassInfo &other) const
{
    for (const ClassInfo *c = this; c; c = c->parent_)
        if (c == &other)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Handles: (generation << 20) | slot for objects, kClassFlag | number for
// classes. A freed slot waits behind kReuseDelay others before it is given
// again, with the next generation, so a stale handle stays stale for over a
// million frees of other objects. The freed slots wait in a queue threaded
// through the slots themselves: freeing an object allocates nothing, so
// that what a script made is freed when the memory has run out.

namespace {

// An object handle keeps its slot in the low 20 bits and a generation from 1 to 1023 above them.
// The largest handle, 1023 << 20 | 0xFFFFF, equals 2^30 − 1, so an object handle is positive,
// never 0 and never has kClassFlag set.
constexpr int kSlotBits = 20;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr std::uint32_t kGenerations = 1023;
constexpr std::int32_t kClassFlag = 1 << 30;
constexpr size_t kReuseDelay = 1024;

struct Slot {
    TObject *object = nullptr;
    std::uint32_t generation = 0;
    // The next freed slot in the queue.
    std::uint32_t nextFree = UINT32_MAX;
};
static_assert(std::is_trivially_copyable_v<Slot>, "the table's mapping moves the slots as bytes");

// The slots, in a mapping of their own that grows in place or moves whole:
// a table grown in the heap would lie above what the scripts made meanwhile,
// and the heap could not give back their memory once they are freed. The
// objects it points to are reachable: the leak checker of a sanitizer build
// scans the mapping as it scans the heap, so an object a script made and
// left to the end of the program is not taken for one lost.
class SlotTable {
public:
    size_t size() const { return size_; }
    Slot &operator[](size_t index) { return data_[index]; }
    // Capacity starts at 4096 slots and then doubles.
    void emplace_back()
    {
        if (size_ == capacity_) {
            const size_t capacity = std::max<size_t>(4096, capacity_ * 2);
            // The mapping may move or change size, so it is taken off the leak checker's roots
            // first and registered again, at its old place when the remap fails.
            scanned(false);
            void *grown = data_ ? mremap(data_, capacity_ * sizeof(Slot), capacity * sizeof(Slot), MREMAP_MAYMOVE)
                                : mmap(nullptr, capacity * sizeof(Slot), PROT_READ | PROT_WRITE,
                                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (grown == MAP_FAILED) {
                scanned(true);
                throw std::bad_alloc();
            }
            data_ = static_cast<Slot *>(grown);
            capacity_ = capacity;
            scanned(true);
        }
        // Placement new on mapped memory: the new slot starts with no object, generation 0 and no
        // successor.
        new (&data_[size_++]) Slot;
    }

private:
    void scanned([[maybe_unused]] bool on)
    {
#ifdef TOLVANE_LEAK_CHECKED
        if (!data_)
            return;
        if (on)
            __lsan_register_root_region(data_, capacity_ * sizeof(Slot));
        else
            __lsan_unregister_root_region(data_, capacity_ * sizeof(Slot));
#endif
    }

    Slot *data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

struct Handles {
    static constexpr std::uint32_t kNone = UINT32_MAX;
    std::mutex lock;
    SlotTable table;
    std::uint32_t freeFirst = kNone, freeLast = kNone;
    size_t freeCount = 0;
    std::vector<const ClassInfo *> classes;

    // A freed slot is taken from the queue's head only once more than kReuseDelay are waiting, or
    // once all 2^20 slot numbers are in use. Otherwise the table grows by one, and when neither is
    // possible the call throws.
    std::int32_t acquire(TObject *object)
    {
        const std::lock_guard guard(lock);
        std::uint32_t index;
        if (freeCount > kReuseDelay || (table.size() > kSlotMask && freeCount > 0)) {
            index = freeFirst;
            freeFirst = table[index].nextFree;
            if (freeFirst == kNone)
                freeLast = kNone;
            table[index].nextFree = kNone;
            --freeCount;
        } else if (table.size() <= kSlotMask) {
            index = static_cast<std::uint32_t>(table.size());
            table.emplace_back();
        } else {
            throw std::runtime_error(QStringLiteral("Слишком много объектов: одновременно их может быть не более %1")
                                         .arg(kSlotMask + 1)
                                         .toStdString());
        }
        Slot &s = table[index];
        // Generations cycle 1..1023 and skip 0: 0 gives 1, 5 gives 6, 1023 gives 1.
        s.generation = s.generation % kGenerations + 1;
        s.object = object;
        return static_cast<std::int32_t>((s.generation << kSlotBits) | index);
    }

    // Appends the slot to the queue's tail and leaves its generation alone. Until the slot is
    // reused, a stale handle still matches but finds a null object; after reuse the generation no
    // longer matches.
    void release(std::int32_t handle)
    {
        const std::lock_guard guard(lock);
        const std::uint32_t index = static_cast<std::uint32_t>(handle) & kSlotMask;
        table[index].object = nullptr;
        if (freeLast == kNone)
            freeFirst = index;
        else
            table[freeLast].nextFree = index;
        freeLast = index;
        ++freeCount;
    }

    // Zero, negative and class handles are turned away before the lock is taken.
    TObject *lookup(std::int32_t handle)
    {
        if (handle <= 0 || (handle & kClassFlag))
            return nullptr;
        const std::lock_guard guard(lock);
        const std::uint32_t index = static_cast<std::uint32_t>(handle) & kSlotMask;
        // An index beyond the table is one this table never gave out.
        if (index >= table.size())
            return nullptr;
        const Slot &s = table[index];
        return s.generation == (static_cast<std::uint32_t>(handle) >> kSlotBits) ? s.object : nullptr;
    }
};

Handles &handles()
{
    static Handles *h = new Handles; // outlives every static object that may hold a handle
    return *h;
}

// Keys are lower-case class names, so look-ups ignore case.
struct Registry {
    std::mutex lock;
    QHash<QString, const ClassInfo *> byName; // lower-case
};

Registry &registry()
{
    static Registry r;
    return r;
}

// Class numbers start at 1 and follow construction order; classOf indexes classes by number − 1.
std::int32_t newClassHandle(const ClassInfo *info)
{
    Handles &h = handles();
    const std::lock_guard guard(h.lock);
    h.classes.push_back(info);
    return kClassFlag | static_cast<std::int32_t>(h.classes.size());
}

} // namespace

InvalidCast::InvalidCast() : std::runtime_error(QStringLiteral("Недопустимое приведение типа класса").toStdString()) {}

// Registering a second class under the same name, in any case, replaces the first.
void registerClass(const ClassInfo &info)
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    r.byName.insert(info.className().toLower(), &info);
}

// Removes the name only while it still maps to this table, so unregistering a class that was
// replaced leaves its successor in place.
void unregisterClass(const ClassInfo &info)
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    const QString key = info.className().toLower();
    if (r.byName.value(key) == &info)
        r.byName.remove(key);
}

// Lower-cases with QString::toLower, which folds more letters than the ASCII fold used for
// property names.
const ClassInfo *findClass(QStringView name)
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    return r.byName.value(name.toString().toLower());
}

std::vector<const ClassInfo *> registeredClasses()
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    std::vector<const ClassInfo *> out(r.byName.cbegin(), r.byName.cend());
    // Sorted by qstrcmp on the names, a case-sensitive byte order.
    std::sort(out.begin(), out.end(), [](const ClassInfo *a, const ClassInfo *b) { return qstrcmp(a->name(), b->name()) < 0; });
    return out;
}

TObject *createObject(QStringView className, TComponent *owner)
{
    const ClassInfo *info = findClass(className);
    // Null for an unknown class and for one whose table has no constructor, such as an abstract
    // class.
    return info && info->create() ? info->create()(owner) : nullptr;
}

const ClassInfo &TObject::staticClassInfo()
{
    static const ClassInfo info("TObject", nullptr, nullptr, {});
    return info;
}

TObject::~TObject()
{
    if (handle_)
        handles().release(handle_);
}

std::int32_t TObject::handle() const
{
    // A handle is taken on first request only; the const_cast lets a const object hand itself to
    // the table.
    if (!handle_)
        handle_ = handles().acquire(const_cast<TObject *>(this));
    return handle_;
}

// 0 stands for no object and gives null; a handle whose object is gone or whose generation has
// changed throws InvalidObjectReference, and an object of the wrong class throws InvalidCast.
TObject *objectOf(std::int32_t handle, const ClassInfo &expected)
{
    if (handle == 0)
        return nullptr;
    TObject *object = handles().lookup(handle);
    if (!object)
        throw InvalidObjectReference();
    if (!object->inheritsFrom(expected))
        throw InvalidCast();
    return object;
}

// Like objectOf, but answers false where objectOf would throw.
bool isObjectOf(std::int32_t handle, const ClassInfo &expected)
{
    TObject *object = handles().lookup(handle);
    return object && object->inheritsFrom(expected);
}

const ClassInfo &classOf(std::int32_t handle)
{
    Handles &h = handles();
    const std::lock_guard guard(h.lock);
    const std::int32_t number = handle & ~kClassFlag;
    // kClassFlag | 3, for example, gives number 3 and the third class made; flags without a
    // number, numbers beyond the table and object handles all throw.
    if (!(handle & kClassFlag) || handle < 0 || number < 1 || static_cast<size_t>(number) > h.classes.size())
        throw InvalidObjectReference();
    return *h.classes[static_cast<size_t>(number - 1)];
}

std::size_t objectSlotCount()
{
    Handles &h = handles();
    const std::lock_guard guard(h.lock);
    return h.table.size();
}

// ---------------------------------------------------------------------------

bool isBooleanType(const TypeInfo &type)
{
    // Compares the type's name case-insensitively with "Boolean" and "bool".
    return type.kind == Kind::Enum && (qstricmp(type.name, "Boolean") == 0 || qstricmp(type.name, "bool") == 0);
}

Variant readProperty(const TObject &object, const PropInfo &property)
{
    // Normalises the getter's value by kind: Char, WChar and String give a string, WString an OLE
    // string, Float a double, and Integer, Enum and Set an Int64 or, for a Boolean type, a bool.
    // Method and Int64 properties read as null here.
    switch (property.kind()) {
    case Kind::Char:
    case Kind::WChar:
    case Kind::String:
        return property.get ? Variant(property.get(object).toString()) : Variant::null();
    case Kind::WString:
        return property.get ? Variant::oleStr(property.get(object).toString()) : Variant::null();
    case Kind::Float:
        return property.get ? Variant(property.get(object).toDouble()) : Variant::null();
    case Kind::Variant:
        return property.get ? property.get(object) : Variant::null();
    case Kind::Integer:
    case Kind::Enum:
    case Kind::Set: {
        if (!property.get)
            return Variant::null();
        const Variant v = property.get(object);
        if (isBooleanType(*property.type))
            return Variant(v.toInt64() != 0);
        return Variant(v.toInt64());
    }
    case Kind::Class:
        if (property.getObject) {
            TObject *o = property.getObject(object);
            // An object member gives its handle, and reading it assigns one to an object that had
            // none.
            return Variant(o ? o->handle() : 0);
        }
        return property.get ? Variant(property.get(object).toInt64()) : Variant::null();
    case Kind::Method:
    case Kind::Int64: break;
    }
    return Variant::null();
}

void writeProperty(TObject &object, const PropInfo &property, const Variant &value)
{
    switch (property.kind()) {
    case Kind::Char:
    case Kind::WChar:
        // A Char or WChar property keeps only the first character: "abc" is stored as "a".
        if (property.set)
            property.set(object, Variant(value.toString().left(1)));
        return;
    case Kind::String:
        if (property.set)
            property.set(object, Variant(value.toString()));
        return;
    case Kind::WString:
        if (property.set)
            property.set(object, Variant::oleStr(value.toString()));
        return;
    case Kind::Float:
        if (property.set)
            property.set(object, Variant(value.toDouble()));
        return;
    case Kind::Variant:
        if (property.set)
            property.set(object, value);
        return;
    case Kind::Integer:
    case Kind::Enum:
    case Kind::Set:
        if (property.set) {
            // Only a value equal to Variant(true) stores 1; anything else stores 0.
            if (isBooleanType(*property.type))
                property.set(object, Variant(value == Variant(true) ? 1 : 0));
            else
                property.set(object, Variant(value.toInt()));
        }
        return;
    case Kind::Class: {
        const std::int32_t handle = value.toInt();
        // A type with no class table of its own accepts any TObject.
        const ClassInfo &expected =
            property.type->classInfo ? property.type->classInfo() : TObject::staticClassInfo();
        // A nonzero handle must name a live object of the expected class, or objectOf throws
        // before the setter is called; 0 stores a null pointer.
        if (property.setObject)
            property.setObject(object, handle ? objectOf(handle, expected) : nullptr);
        else if (property.set)
            property.set(object, Variant(handle));
        return;
    }
    case Kind::Method:
    case Kind::Int64: return;
    }
}

QString enumName(const TypeInfo &type, std::int64_t ordinal)
{
    // An ordinal outside the names gives its number as text: 7 with three names gives "7".
    if (ordinal >= 0 && ordinal < static_cast<std::int64_t>(type.enumNames.size()))
        return QString::fromLatin1(type.enumNames[static_cast<size_t>(ordinal)]);
    return QString::number(ordinal);
}

// Case-insensitive look-up of a name's ordinal; -1 when no name matches.
int enumValue(const TypeInfo &type, QStringView name)
{
    for (size_t i = 0; i < type.enumNames.size(); ++i)
        if (sameName(name, type.enumNames[i]))
            return static_cast<int>(i);
    return -1;
}

} // namespace platform::classlib
