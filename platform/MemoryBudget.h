#pragma once
// What user code makes (a script's strings, arrays, lists and objects) is
// counted where each kind of storage grows and shrinks: the values' strings
// and arrays (platform/Variant.h), the class library's objects, lists and
// memory streams, the script engine's runtime objects. The count is the
// process's: what was made while a budget was in force on its thread and is
// still held. A host keeps a budget in force while its user code runs;
// past the budget it stops that code at its next step, where nothing is
// half done, while the process still has memory to clean up with, and a
// piece too large for what is left is refused before it is made. Counting
// the memory is cheaper and surer than meeting its end: an allocation that
// fails may fail anywhere, a destructor's included.

#include <cstddef>
#include <cstdint>
#include <new>

namespace platform {

// Refused for the budget. A std::bad_alloc, so that whatever handles the
// memory running out handles it too; what() is "Недостаточно памяти".
class MemoryBudgetExceeded : public std::bad_alloc {
public:
    const char *what() const noexcept override;
};

struct MemoryBudget {
    // Of the count, in bytes.
    std::int64_t limit = INT64_MAX;
    // Told on the thread that charged, at each charge that leaves the count
    // past the limit. It may raise only where the work may be left at any
    // allocation (a compilation); a run notes it for its next step.
    void (*passed)() = nullptr;
};

// The budget in force on this thread; while there is none nothing new is
// counted (what was counted is given back when it goes all the same).
extern thread_local MemoryBudget *memoryBudget;

// Bytes the count holds now (give or take 64 KB for each other thread).
std::int64_t memoryHeld();

// The limit a budget takes by default: the count now and a third of what
// room is left, the least of the address space under RLIMIT_AS, the data
// under RLIMIT_DATA and the machine's available memory (looked at again
// after a tenth of a second at most). The rest is for what is not counted
// (the allocator's own), for cleaning up and for the host to go on: what a
// script frees is not always given back to the system (a small block still
// in use above it keeps the heap where it is), so half of the room stays
// free whatever the script held.
std::int64_t defaultMemoryLimit();

// Whether the count is past the budget in force.
bool memoryBudgetPassed();

namespace detail {
std::int64_t chargeMemory(std::int64_t bytes);
void creditMemory(std::int64_t bytes) noexcept;
void reserveMemory(std::int64_t bytes);
} // namespace detail

// Before a piece of this many bytes is made at once: MemoryBudgetExceeded
// when it would take the count past the budget in force.
inline void reserveMemory(std::int64_t bytes)
{
    if (memoryBudget)
        detail::reserveMemory(bytes);
}

// What one piece of storage was charged: charged while a budget is in
// force, given back when the piece shrinks or goes (never more than it was
// charged, so that a piece made outside any budget gives back nothing).
class HeldMemory {
public:
    HeldMemory() = default;
    HeldMemory(const HeldMemory &) = delete;
    HeldMemory &operator=(const HeldMemory &) = delete;
    ~HeldMemory()
    {
        if (charged_)
            detail::creditMemory(charged_);
    }
    void add(std::int64_t bytes)
    {
        if (memoryBudget && bytes > 0)
            charged_ += detail::chargeMemory(bytes);
    }
    void remove(std::int64_t bytes) noexcept
    {
        const std::int64_t n = bytes < charged_ ? bytes : charged_;
        if (n > 0) {
            charged_ -= n;
            detail::creditMemory(n);
        }
    }
    // The piece holds this many bytes now.
    void track(std::int64_t bytes)
    {
        if (bytes > charged_)
            add(bytes - charged_);
        else
            remove(charged_ - bytes);
    }
    std::int64_t charged() const { return charged_; }

private:
    std::int64_t charged_ = 0;
};

// What a heap block of this many bytes takes with the allocator's own.
constexpr std::int64_t heapBytes(std::int64_t bytes)
{
    return bytes + 16;
}
// A string's characters (of 16 bits, as Qt holds them) or bytes with its
// header, by its capacity.
constexpr std::int64_t textBytes(std::int64_t capacity, int charSize = 2)
{
    return capacity > 0 ? heapBytes(16 + (capacity + 1) * charSize) : 0;
}

// The operators new and delete of a class whose objects count: each block
// keeps what it was charged in front of the object. Extra: what the object
// is reckoned to hold besides (its strings), charged with it.
void *newCounted(std::size_t size, std::int64_t extra = 0);
void deleteCounted(void *object) noexcept;

} // namespace platform
