#include "platform/Environment.h"

#include <QLocale>
#include <QFile>
#include <QRandomGenerator>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace platform {

namespace {

const QDate kEpoch(1899, 12, 30);

} // namespace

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
    const double days = static_cast<double>(kEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days + frac;
}

QDateTime daysToDateTime(double days)
{
    const double whole = std::floor(days);
    const QDate date = kEpoch.addDays(static_cast<qint64>(whole));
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

int allowedProcessors()
{
    int allowed = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        allowed = std::max(1, CPU_COUNT(&set));
    return allowed;
}

int freeProcessors()
{
    const int allowed = allowedProcessors();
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
