#include "platform/Environment.h"

#include <QLocale>
#include <QFile>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace platform {

Clock::Clock() : now_([] { return QDateTime::currentDateTime(); }) {}
Clock::Clock(const QDateTime &fixed) : now_([fixed] { return fixed; }) {}

RandomNumbers::RandomNumbers()
    : draw_([](int n) { return static_cast<int>(QRandomGenerator::global()->bounded(n)); })
{
}

DecimalSeparator::DecimalSeparator()
    : value(QLocale::system().decimalPoint().isEmpty() ? QChar(u'.') : QLocale::system().decimalPoint().front())
{
}

QDateTime currentDateTime() { return Service<Clock>::get().now(); }

double dateTimeToDays(const QDateTime &dt)
{
    const double days = static_cast<double>(kDateTimeEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days + frac;
}

QDateTime daysToDateTime(double days)
{
    const double whole = std::floor(days);
    const QDate date = kDateTimeEpoch.addDays(static_cast<qint64>(whole));
    const int msecs = static_cast<int>(std::lround((days - whole) * 86400000.0));
    return QDateTime(date, QTime(0, 0)).addMSecs(msecs);
}

double now() { return dateTimeToDays(currentDateTime()); }

double today() { return std::floor(now()); }

int randomInt(int n) { return n <= 0 ? 0 : Service<RandomNumbers>::get().draw(n); }

QChar decimalSeparator() { return Service<DecimalSeparator>::get().value; }

int freeProcessors(int allowed, double busy)
{
    if (!std::isfinite(busy))
        busy = 0;
    return std::max(1, static_cast<int>(std::floor(allowed - std::max(0.0, busy))));
}

namespace {

// The processors of this process's affinity set, by number; none when the
// system does not say.
std::vector<int> ownProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> out;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                out.push_back(cpu);
    return out;
}

bool isNumber(const char *name)
{
    return *name && std::all_of(name, name + std::strlen(name), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a thread's "stat" text says it is runnable on one of the
// processors marked in `on`: its state (the third field) is R and its
// processor (the 39th) one of them. The second field, the name in
// parentheses, may hold spaces and parentheses itself: the fields are
// counted from its last ")".
bool runnableOn(const char *stat, const std::vector<bool> &on)
{
    const char *p = std::strrchr(stat, ')');
    if (!p)
        return false;
    ++p;
    char state = 0;
    for (int field = 3; field <= 39; ++field) {
        while (*p == ' ')
            ++p;
        if (!*p)
            return false;
        if (field == 3)
            state = *p;
        if (field == 39) {
            if (state != 'R')
                return false;
            char *end = nullptr;
            const long cpu = std::strtol(p, &end, 10);
            return end != p && cpu >= 0 && static_cast<size_t>(cpu) < on.size() && on[static_cast<size_t>(cpu)];
        }
        while (*p && *p != ' ')
            ++p;
    }
    return false;
}

} // namespace

int runnableThreadsOn(const QString &proc, const std::vector<int> &processors, long self)
{
    std::vector<bool> on;
    for (const int cpu : processors) {
        if (cpu < 0)
            continue;
        if (static_cast<size_t>(cpu) >= on.size())
            on.resize(static_cast<size_t>(cpu) + 1);
        on[static_cast<size_t>(cpu)] = true;
    }
    const std::string root = QFile::encodeName(proc).toStdString();
    DIR *processes = opendir(root.c_str());
    if (!processes)
        return -1;
    int count = 0;
    // A process or thread that ends while the tree is read is passed over.
    while (const dirent *process = readdir(processes)) {
        if (!isNumber(process->d_name))
            continue;
        const std::string tasksPath = root + '/' + process->d_name + "/task";
        DIR *tasks = opendir(tasksPath.c_str());
        if (!tasks)
            continue;
        while (const dirent *task = readdir(tasks)) {
            if (!isNumber(task->d_name) || std::strtol(task->d_name, nullptr, 10) == self)
                continue;
            const std::string statPath = tasksPath + '/' + task->d_name + "/stat";
            const int fd = open(statPath.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            char text[1024];
            const ssize_t n = read(fd, text, sizeof text - 1);
            close(fd);
            if (n <= 0)
                continue;
            text[n] = 0;
            if (runnableOn(text, on))
                ++count;
        }
        closedir(tasks);
    }
    closedir(processes);
    return count;
}

int allowedProcessors()
{
    const std::vector<int> own = ownProcessors();
    return own.empty() ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))
                       : static_cast<int>(own.size());
}

int freeProcessors()
{
    const std::vector<int> own = ownProcessors();
    const int allowed = own.empty() ? allowedProcessors() : static_cast<int>(own.size());
    // A process held to some of the machine's processors counts the threads
    // runnable on those (reading every thread's state: a few milliseconds
    // for a few hundred threads); one that may run on all of them reads the
    // machine's count, which is the same.
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (!own.empty() && online > 0 && static_cast<long>(own.size()) < online) {
        const int busy = runnableThreadsOn(QStringLiteral("/proc"), own, static_cast<long>(gettid()));
        if (busy >= 0)
            return freeProcessors(allowed, busy);
    }
    // "/proc/loadavg" ends in "running/total": the threads runnable now, this
    // one among them.
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = f.readAll().split(' ');
        bool ok = false;
        const int runnable = fields.size() >= 4 ? fields[3].split('/').front().toInt(&ok) : 0;
        if (ok && runnable >= 1)
            return freeProcessors(allowed, runnable - 1);
    }
    double load = 0;
    if (getloadavg(&load, 1) != 1)
        load = 0;
    return freeProcessors(allowed, load);
}

} // namespace platform
