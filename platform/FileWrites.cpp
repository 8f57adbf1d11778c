/*
 * Holds the write count in one process-wide atomic: each note adds one, reads use acquire order.
 */
#include "platform/FileWrites.h"

#include <atomic>

namespace platform {

namespace {
constinit std::atomic<std::uint64_t> writes{1};
}

std::uint64_t fileWrites() { return writes.load(std::memory_order_acquire); }

void noteFileWrites() { writes.fetch_add(1, std::memory_order_acq_rel); }

} // namespace platform
