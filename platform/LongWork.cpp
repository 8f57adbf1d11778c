/*
 * Defines the per-thread work check; each thread starts with none set.
 */
#include "platform/LongWork.h"

namespace platform {

thread_local WorkCheck workCheck = nullptr;

} // namespace platform
