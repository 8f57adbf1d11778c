#pragma once
// A disk with no room left, for any writer of this process while it lives:
// files are made but do not grow (a write fails as on a full disk, through
// the process's file-size limit); reading, deleting and renaming still go.
// The report files' writers write through Qt's save files and the
// spreadsheet library, none of which the layers' FileOps reaches.

#include <csignal>

#include <sys/resource.h>

namespace testsupport {

class FullDisk {
public:
    FullDisk()
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // A write past the limit raises SIGXFSZ: ignored, it fails instead.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

} // namespace testsupport
