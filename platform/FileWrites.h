#pragma once
// A count of the writes this program's file writers made to files another
// handle of the program may hold open (layer files, their tables and
// snapshots): a holder that keeps what it read of a file (a table shared by
// the search, the info panel and the grid) looks at the file on disk again
// only when the count has moved, and reads it anew when another writer
// replaced or rewrote it.

#include <cstdint>

namespace platform {

std::uint64_t fileWrites();
// Called by a writer before and after it changes, replaces or deletes a file.
void noteFileWrites();

} // namespace platform
