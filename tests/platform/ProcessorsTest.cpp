// The busy processors a process counts are its own: the threads runnable on
// the processors of its affinity set, read from the threads' stat files,
// not those runnable elsewhere on the machine.

#include "platform/Environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// A thread's stat line as the kernel writes it: "tid (name) state" and the
// numbers after it, the 39th field its processor.
QByteArray statLine(int tid, const char *name, char state, int processor)
{
    QByteArray line = QByteArray::number(tid) + " (" + name + ") " + state;
    for (int field = 4; field <= 38; ++field)
        line += " 0";
    line += ' ' + QByteArray::number(processor);
    for (int field = 40; field <= 52; ++field)
        line += " 0";
    return line + '\n';
}

void writeThread(const QString &proc, int pid, int tid, const QByteArray &stat)
{
    const QString folder = QStringLiteral("%1/%2/task/%3").arg(proc).arg(pid).arg(tid);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(folder + QStringLiteral("/stat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(stat);
}

} // namespace

TEST(Processors, RunnableThreadsCountOnTheProcessorsAsked)
{
    QTemporaryDir dir;
    const QString proc = dir.path();
    writeThread(proc, 100, 100, statLine(100, "worker", 'R', 0));
    writeThread(proc, 100, 101, statLine(101, "worker", 'S', 1)); // asleep
    writeThread(proc, 100, 102, statLine(102, "worker", 'R', 5));
    // A name with spaces and parentheses that look like the fields after it.
    writeThread(proc, 200, 200, statLine(200, "a) S 1 (b", 'R', 1));
    writeThread(proc, 300, 300, statLine(300, "caller", 'R', 1)); // the thread asking
    writeThread(proc, 400, 400, "400 (cut) R 0 0"); // ended while written: no processor
    ASSERT_TRUE(QDir().mkpath(proc + QStringLiteral("/400/task/401"))); // ended: no stat file
    ASSERT_TRUE(QDir().mkpath(proc + QStringLiteral("/self/task/1"))); // not a process's number

    struct Case {
        std::vector<int> processors;
        int runnable;
    };
    const Case cases[] = {
        {{0, 1}, 2}, {{1}, 1}, {{5}, 1}, {{0, 1, 5}, 3}, {{2, 3}, 0}, {{}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::runnableThreadsOn(proc, c.processors, 300), c.runnable)
            << ::testing::PrintToString(c.processors);
    EXPECT_EQ(platform::runnableThreadsOn(proc, {1}, 0), 2) << "the asking thread is left out by its id only";
    EXPECT_EQ(platform::runnableThreadsOn(proc + QStringLiteral("/missing"), {0}, 0), -1);
}

// On the system's own tree: a thread that spins on one of the process's
// processors is runnable there, whether it runs or waits for its turn.
TEST(Processors, ASpinningThreadIsRunnableOnItsProcessor)
{
    cpu_set_t own;
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &own))
        ++cpu;
    std::atomic<bool> stop{false};
    std::atomic<bool> pinned{false};
    std::thread spinner([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pinned = pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
        while (!stop)
            std::this_thread::yield();
    });
    // The kernel moves it to its processor at its next turn.
    int runnable = 0;
    for (int attempt = 0; attempt < 200 && runnable < 1; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        runnable = platform::runnableThreadsOn(QStringLiteral("/proc"), {cpu}, static_cast<long>(gettid()));
    }
    stop = true;
    spinner.join();
    ASSERT_TRUE(pinned);
    EXPECT_GE(runnable, 1);
}
