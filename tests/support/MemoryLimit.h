#pragma once
// Work run where the memory runs out: in a child process whose address
// space may grow only so far beyond what it holds when the work starts
// (setrlimit), so that the test process itself keeps its memory. The
// result is the work's own (its exit status), or the negative number of the
// signal that ended the child (an abort is -6).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>

namespace testsupport {

// The process's address space now, in bytes.
inline std::uint64_t addressSpaceBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

inline int runWithMemoryLimit(std::uint64_t headroom, const std::function<int()> &work)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1000;
    if (pid == 0) {
        const rlim_t limit = addressSpaceBytes() + headroom;
        const rlimit bound{limit, limit};
        if (setrlimit(RLIMIT_AS, &bound) != 0)
            _exit(100);
        int code = 101;
        try {
            code = work();
        } catch (...) {
            code = 102;
        }
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

} // namespace testsupport
