#pragma once
// Whole reads and writes on a file descriptor: the system may hand back
// less than asked, or be interrupted by a signal, and every caller that goes
// straight to the system for speed must go on until the end.

#include <QtGlobal>

namespace platform {

// Reads n bytes at pos (going on after short reads); the count read, less
// than n only at the end of the file or on an error.
qint64 readFullyAt(int fd, char *buf, qint64 n, qint64 pos);

// Writes all n bytes at the descriptor's position, or at pos; whether all
// were written.
bool writeFully(int fd, const char *buf, qint64 n);
bool writeFullyAt(int fd, const char *buf, qint64 n, qint64 pos);

} // namespace platform
