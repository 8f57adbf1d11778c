#pragma once
// Whole reads and writes on a file descriptor: the system may hand back
// less than asked, or be interrupted by a signal, and every caller that goes
// straight to the system for speed must go on until the end.

#include <QtGlobal>

#include <sys/stat.h>

namespace platform {

// Reads n bytes at pos (going on after short reads); the count read, less
// than n only at the end of the file or on an error.
qint64 readFullyAt(int fd, char *buf, qint64 n, qint64 pos);

// Writes all n bytes at the descriptor's position, or at pos; whether all
// were written.
bool writeFully(int fd, const char *buf, qint64 n);
bool writeFullyAt(int fd, const char *buf, qint64 n, qint64 pos);

// Opens the file of that (native) name with the open(2) flags, going on
// after a signal, and only when it is a regular file (a folder or a device
// named like a layer's file is none): the descriptor with its status in st,
// or -1.
int openRegularFile(const char *nativeName, int flags, struct stat &st);

} // namespace platform
