# Checks the check of process-wide objects on a small tree of its own: what it
# finds (and leaves as constant) in each kind of declaration, each way the list
# and the code may differ, and its usage on --help.
# cmake -DPYTHON=<python3> -DSCRIPT=<check_statics.py> -DWORK=<scratch> -P CheckStaticsCheck.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/docs)

include(${CMAKE_CURRENT_LIST_DIR}/CheckerTest.cmake)

# Every kind of declaration, each state or constant.
file(WRITE ${WORK}/platform/Slots.h [[
#pragma once
// A slot's template: its own parameter names no slot.
template <class T>
class Service {
public:
    static T &get() { static T instance; return instance; }
};
template <class T>
class ScopedService {
    T *previous_ = &Service<T>::get();
};
struct Clock {
    int now = 0;
};
inline int tick() { return Service<Clock>::get().now; }
inline int counter = 0;
inline constexpr int kLimit = 3;
]])
file(WRITE ${WORK}/platform/Units.cpp [[
#include "platform/Slots.h"

#include <map>
#include <vector>

namespace platform {

namespace {
QString title = QStringLiteral("Title"); // state, though never written
const QString kName = QStringLiteral("Name");
constexpr int kSize = 4;
const char *names[] = {"a", "b"};              // the pointers may change
const char *const fixedNames[] = {"a", "b"};   // constant
const std::map<int, int> kTable = {{1, 2}, {3, 4}};
std::vector<int> cache, *spare = nullptr;
static const struct {
    int a;
} kPairs[] = {{1}, {2}};
static struct {
    int hits;
} stats;
thread_local int depth = 0;
} // namespace

extern int declaredElsewhere;
int declaredElsewhere = 1;
int f(int a, const QString &b);
QString g();
QString made(QStringLiteral("made"));

class Registry {
public:
    static Registry &instance();
    static int count;
    static const int kMax = 4;
    static constexpr double kScale = 2.0;
    static inline std::vector<int> known;
    static void reset();
    int member = 0;
    struct Inner {
        static int depth;
    };
};

int Registry::count = 0;
int Registry::Inner::depth = 0;

Registry &Registry::instance()
{
    static Registry r;
    static const QString label = QStringLiteral("x");
    static constexpr int kSteps = 3;
    thread_local std::vector<int> scratch;
    for (int i = 0; i < 3; ++i) {
        if (i) {
            static int seen = 0;
            ++seen;
        }
    }
    auto later = [] {
        static int calls = 0;
        return ++calls;
    };
    later();
    return r;
}

Registry::Registry() : member{1}, known_{2}
{
    static bool made = false;
}

int &hits()
{
    static int n = 0, m = 1;
    static const int *p = nullptr; // a pointer to const: it may change
    static std::map<int, std::vector<int>> byKey{{1, {2, 3}}};
    return n;
}

QString Registry::operator()(int a) const
{
    static QString last;
    return last;
}

} // namespace platform
]])
# What a constant reaches: pointers, references and mutable members; and
# what macros make.
file(WRITE ${WORK}/platform/Deep.cpp [[
#include "platform/Slots.h"

#define DEFINE_COUNTER(name) static int name##Count = 0;
#define DEFINE_ONE(name) static const int name = 1;

namespace platform {

class Handle {
public:
    int value() const;
private:
    mutable int handle_ = 0;
};
class Font : public Handle {
    int size = 10;
};
struct Plain {
    int a = 0;
    Handle *link = nullptr; // what it points at is no part of it
    std::function<void()> f = [] () mutable {};
};
struct Style {
    Font font;
    Plain *plain;
};
struct Cached {
    std::vector<Font *> fonts;
};

namespace {
Font *const sharedFont = new Font;             // a constant pointer to a Font that changes
const Font *const defaultFont = new Font;      // a Font's mutable member
const Style kStyle;                             // holds a Font
const Plain kPlain;                             // constant
const Plain *const plainDefault = &kPlain;      // constant
const Cached kCached;                           // constant: pointers only
void (*const callback)(int) = nullptr;          // constant: a function
int Plain::*const member = &Plain::a;           // constant: a member's pointer
const char *const *const nested = nullptr;      // constant
char **const table = nullptr;                   // the pointers it reaches may change
const Handle &handleRef = *defaultFont;
DEFINE_COUNTER(open)
DEFINE_ONE(kOne)
} // namespace

Q_GLOBAL_STATIC(Font, globalFont)
Q_LOGGING_CATEGORY(lcDeep, "deep")

const Font &fontFor(int)
{
    static const Font fallback;
    static const Font *const chosen = &fallback;
    static const Font *const made = make<Font, Style>(1, 2), *const other = nullptr;
    return *chosen;
}

} // namespace platform
]])
# Tests are no library: their statics are not listed.
file(WRITE ${WORK}/tests/platform/Test.cpp "static int ran = 0;\n")

set(expected [[
#### platform/

- `platform/Deep.cpp` `defaultFont`: (namespace-scope; const, but a Font has the mutable members of a Handle) 
- `platform/Deep.cpp` `fontFor()::chosen`: (function-local; const, but a Font has the mutable members of a Handle) 
- `platform/Deep.cpp` `fontFor()::fallback`: (function-local; const, but a Font has the mutable members of a Handle) 
- `platform/Deep.cpp` `fontFor()::made`: (function-local; const, but a Font has the mutable members of a Handle) 
- `platform/Deep.cpp` `fontFor()::other`: (function-local; const, but a Font has the mutable members of a Handle) 
- `platform/Deep.cpp` `globalFont`: (namespace-scope; made by Q_GLOBAL_STATIC) 
- `platform/Deep.cpp` `handleRef`: (namespace-scope; const, but a Handle has mutable members) 
- `platform/Deep.cpp` `kStyle`: (namespace-scope; const, but a Style has the mutable members of a Handle) 
- `platform/Deep.cpp` `lcDeep()::category`: (function-local; made by Q_LOGGING_CATEGORY) 
- `platform/Deep.cpp` `openCount`: (namespace-scope; made by DEFINE_COUNTER) 
- `platform/Deep.cpp` `sharedFont`: (namespace-scope; a constant pointer to what may change) 
- `platform/Deep.cpp` `table`: (namespace-scope; a constant pointer to what may change) 
- `platform/Slots.h` `Service::get()::instance`: (function-local) 
- `platform/Slots.h` `Service<Clock>`: (Service slot) 
- `platform/Slots.h` `counter`: (namespace-scope) 
- `platform/Units.cpp` `Registry::Inner::depth`: (class-static) 
- `platform/Units.cpp` `Registry::Registry()::made`: (function-local) 
- `platform/Units.cpp` `Registry::count`: (class-static) 
- `platform/Units.cpp` `Registry::instance()::calls`: (function-local) 
- `platform/Units.cpp` `Registry::instance()::r`: (function-local) 
- `platform/Units.cpp` `Registry::instance()::scratch`: (function-local; per thread) 
- `platform/Units.cpp` `Registry::instance()::seen`: (function-local) 
- `platform/Units.cpp` `Registry::known`: (class-static) 
- `platform/Units.cpp` `Registry::operator()()::last`: (function-local) 
- `platform/Units.cpp` `cache`: (namespace-scope) 
- `platform/Units.cpp` `declaredElsewhere`: (namespace-scope) 
- `platform/Units.cpp` `depth`: (namespace-scope; per thread) 
- `platform/Units.cpp` `hits()::byKey`: (function-local) 
- `platform/Units.cpp` `hits()::m`: (function-local) 
- `platform/Units.cpp` `hits()::n`: (function-local) 
- `platform/Units.cpp` `hits()::p`: (function-local) 
- `platform/Units.cpp` `made`: (namespace-scope) 
- `platform/Units.cpp` `names`: (namespace-scope) 
- `platform/Units.cpp` `spare`: (namespace-scope) 
- `platform/Units.cpp` `stats`: (namespace-scope) 
- `platform/Units.cpp` `title`: (namespace-scope) 
]])
run(0 --print)
string(STRIP "${output}" found)
string(STRIP "${expected}" expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "found:\n${found}\n\nexpected:\n${expected}")
endif()

# The list in the notes, with a reason on each line, agrees with the code.
string(REGEX REPLACE "\\(([a-z -]+)(; [^)]*)?\\) " "the \\1 object of the case, and why it stays." list
       "${expected}")
function(notes text)
  file(WRITE ${WORK}/docs/ARCHITECTURE.md "# Notes\n\nProse.\n\n<!-- process-wide -->\n${text}\n<!-- /process-wide -->\n")
endfunction()
notes("${list}")
run(0)
if(NOT output MATCHES "of them 2 constant pointer\\(s\\) to what may change, 7 const object\\(s\\) with mutable members, 3 made by a macro")
  message(FATAL_ERROR "not the counts of the case: ${output}")
endif()

# An object the list lacks, and a line whose object the code no longer has.
string(REPLACE "- `platform/Units.cpp` `title`:" "- `platform/Units.cpp` `heading`:" wrong "${list}")
notes("${wrong}")
refused("missing from the list: platform/Units.cpp `title` \\(namespace-scope; platform/Units.cpp:9\\)")
refused("ARCHITECTURE.md:[0-9]+: the list names platform/Units.cpp `heading`, which the code no longer has")
string(REGEX REPLACE "- `platform/Slots.h` `Service<Clock>`[^\n]*\n" "" wrong "${list}")
notes("${wrong}")
refused("missing from the list: platform/Slots.h `Service<Clock>` \\(Service slot; named at platform/Slots.h:15\\)")
string(REGEX REPLACE "- `platform/Deep.cpp` `sharedFont`[^\n]*\n" "" wrong "${list}")
notes("${wrong}")
refused("missing from the list: platform/Deep.cpp `sharedFont` \\(namespace-scope, a constant pointer to what may change; platform/Deep.cpp:31\\)")
# A line without its reason, under another folder, or not in the list's form.
string(REGEX REPLACE "(`platform/Units.cpp` `cache`):[^\n]*" "\\1:" wrong "${list}")
notes("${wrong}")
refused("platform/Units.cpp `cache` says not what it is and why it stays process-wide")
notes("${list}\n#### mapdata/\n\n- `platform/Units.cpp` `title`: named twice, under the wrong folder.")
refused("stands under the heading of mapdata/, not of its folder platform/")
notes("${list}\n- platform/Units.cpp title: no backticks")
refused("expected '- `<source>` `<object>`: what it is; why it stays'")
file(WRITE ${WORK}/docs/ARCHITECTURE.md "# Notes\n")
refused("the list of process-wide objects is missing")

run(0 --help)
if(NOT output MATCHES "Usage: check_statics.py")
  message(FATAL_ERROR "no usage on --help: ${output}")
endif()
run(2 --frobnicate)
