#include "platform/MemoryBudget.h"

#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::atomic<std::int64_t> held{0};
// What this thread charged and gave back since it last added it to the
// count: the count stays within 64 KB a thread of the truth, and making and
// freeing a string costs no atomic operation.
constexpr std::int64_t kBatch = 64 << 10;
thread_local std::int64_t pending = 0;

void settle()
{
    if (pending >= kBatch || pending <= -kBatch) {
        held.fetch_add(pending, std::memory_order_relaxed);
        pending = 0;
    }
}

// A file of /proc read into the buffer without allocating (the memory may
// be short when it is read); false when it cannot be read.
bool readProcFile(const char *path, char *buffer, size_t size)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t got = 0;
    while (got + 1 < size) {
        const ssize_t n = ::read(fd, buffer + got, size - 1 - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    buffer[got] = '\0';
    return got > 0;
}

// The room left now, in bytes (INT64_MAX when nothing bounds it).
std::int64_t roomLeft()
{
    std::int64_t room = INT64_MAX;
    const std::int64_t page = sysconf(_SC_PAGESIZE);
    char text[4096];
    // statm: size resident shared text lib data dirty, in pages.
    std::int64_t size = 0, data = 0;
    if (readProcFile("/proc/self/statm", text, sizeof text)) {
        char *at = text;
        std::int64_t fields[6] = {};
        for (std::int64_t &f : fields)
            f = std::strtoll(at, &at, 10);
        size = fields[0] * page;
        data = fields[5] * page;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        room = std::min<std::int64_t>(room, static_cast<std::int64_t>(limit.rlim_cur) - size);
    if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        room = std::min<std::int64_t>(room, static_cast<std::int64_t>(limit.rlim_cur) - data);
    if (readProcFile("/proc/meminfo", text, sizeof text)) {
        if (const char *at = std::strstr(text, "MemAvailable:"))
            room = std::min<std::int64_t>(room, std::strtoll(at + 13, nullptr, 10) * 1024);
    }
    return room < 0 ? 0 : room;
}

} // namespace

const char *MemoryBudgetExceeded::what() const noexcept
{
    return "Недостаточно памяти";
}

thread_local MemoryBudget *memoryBudget = nullptr;

std::int64_t memoryHeld()
{
    return held.load(std::memory_order_relaxed) + pending;
}

std::int64_t defaultMemoryLimit()
{
    thread_local std::chrono::steady_clock::time_point lookedAt;
    thread_local std::int64_t room = 0;
    // A child process just made (bounded anew, as the tests bound theirs)
    // looks for itself.
    thread_local pid_t lookedIn = 0;
    const auto now = std::chrono::steady_clock::now();
    const pid_t process = getpid();
    if (room == 0 || now - lookedAt > std::chrono::milliseconds(100) || process != lookedIn) {
        room = roomLeft();
        lookedAt = now;
        lookedIn = process;
    }
    const std::int64_t third = room / 3;
    const std::int64_t count = memoryHeld();
    return third > INT64_MAX - count ? INT64_MAX : count + third;
}

bool memoryBudgetPassed()
{
    return memoryBudget && memoryHeld() > memoryBudget->limit;
}

namespace detail {

std::int64_t chargeMemory(std::int64_t bytes)
{
    pending += bytes;
    if (memoryHeld() > memoryBudget->limit && memoryBudget->passed) {
        try {
            memoryBudget->passed();
        } catch (...) {
            pending -= bytes;
            throw;
        }
    }
    settle();
    return bytes;
}

void creditMemory(std::int64_t bytes) noexcept
{
    pending -= bytes;
    settle();
}

void reserveMemory(std::int64_t bytes)
{
    if (bytes > memoryBudget->limit - memoryHeld())
        throw MemoryBudgetExceeded();
}

} // namespace detail

namespace {
// In front of each counted object: what it was charged, in a block that
// keeps the object aligned as the allocator would.
constexpr size_t kHeader = alignof(std::max_align_t);
static_assert(kHeader >= sizeof(std::int64_t));
} // namespace

void *newCounted(std::size_t size, std::int64_t extra)
{
    auto *block = static_cast<char *>(::operator new(size + kHeader));
    std::int64_t charged = 0;
    if (memoryBudget) {
        try {
            charged = detail::chargeMemory(heapBytes(static_cast<std::int64_t>(size + kHeader)) + extra);
        } catch (...) {
            ::operator delete(block);
            throw;
        }
    }
    std::memcpy(block, &charged, sizeof charged);
    return block + kHeader;
}

void deleteCounted(void *object) noexcept
{
    if (!object)
        return;
    char *block = static_cast<char *>(object) - kHeader;
    std::int64_t charged = 0;
    std::memcpy(&charged, block, sizeof charged);
    if (charged)
        detail::creditMemory(charged);
    ::operator delete(block);
}

} // namespace platform
