#pragma once
// How much of the running thread's stack is left below the caller. A
// recursion that the user's input decides (a script procedure calling
// itself, a report's handlers showing bands through each other, subreports
// in subreports) stops while room is left, whatever stack the thread runs
// on: the 8 MB of a program's main thread, 1 MB under a smaller limit, the
// larger frames of a sanitizer build. A count of levels alone fits only one
// of them.

#include <cstddef>

namespace platform {

// Bytes between the caller's frame and the end of its thread's stack; as
// good as unlimited where the system does not say where the stack ends.
std::size_t stackLeft();

// Whether the caller may go one level deeper: the room kept free for the
// work done between two levels (a script statement, a band printed) and for
// unwinding with an error is 256 KB, or a quarter of a smaller stack.
bool stackHasRoom();

} // namespace platform
