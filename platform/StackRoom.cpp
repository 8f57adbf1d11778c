#include "platform/StackRoom.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform {

namespace {

struct StackBounds {
    // The lowest address (the stack grows down); 0 where it is not known.
    std::uintptr_t end = 0;
    std::size_t size = 0;
};

// Asked of the system once a thread: for the main thread the answer follows
// the stack limit the program started with.
const StackBounds &stackBounds()
{
    thread_local const StackBounds bounds = [] {
        StackBounds b;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0)
            return b;
        void *address = nullptr;
        std::size_t size = 0;
        if (pthread_attr_getstack(&attributes, &address, &size) == 0) {
            b.end = reinterpret_cast<std::uintptr_t>(address);
            b.size = size;
        }
        pthread_attr_destroy(&attributes);
        return b;
    }();
    return bounds;
}

} // namespace

std::size_t stackLeft()
{
    // The frame's own address: a sanitizer may keep local variables
    // elsewhere.
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    const StackBounds &bounds = stackBounds();
    if (bounds.end == 0)
        return std::numeric_limits<std::size_t>::max();
    return here > bounds.end ? here - bounds.end : 0;
}

bool stackHasRoom()
{
    constexpr std::size_t kReserve = 256 * 1024;
    return stackLeft() > std::min(kReserve, stackBounds().size / 4);
}

} // namespace platform
