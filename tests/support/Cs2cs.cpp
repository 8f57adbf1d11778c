/*
 * Runs PROJ's cs2cs and geod as child processes: the points go in on standard input as text with
 * 10 decimals, one point or leg per line, and the numbers are parsed from standard output by
 * whitespace-separated fields. Each call starts a fresh process and returns an empty vector when
 * the program cannot start. equalAreaRingArea builds on cs2cs: it projects the ring to an
 * equal-area plane centred on its first point, then takes the shoelace area there.
 */
#include "support/Cs2cs.h"

#include <QProcess>
#include <QStandardPaths>

#include <cmath>

namespace testsupport {

bool haveCs2cs()
{
    return !QStandardPaths::findExecutable(QStringLiteral("cs2cs")).isEmpty();
}

std::vector<std::pair<double, double>> cs2cs(const QStringList &args,
                                             const std::vector<std::pair<double, double>> &points,
                                             const QString &format)
{
    QProcess p;
    // The output format option goes before the caller's arguments, so a "-f" among those arguments
    // would come later on the command line.
    p.start(QStringLiteral("cs2cs"), QStringList{QStringLiteral("-f"), format} + args);
    std::vector<std::pair<double, double>> out;
    if (!p.waitForStarted())
        return out;
    QByteArray input;
    for (const auto &[a, b] : points)
        input += QByteArray::number(a, 'f', 10) + ' ' + QByteArray::number(b, 'f', 10) + '\n';
    p.write(input);
    // Closing the write channel ends cs2cs's input, so it finishes and its output can be read in
    // full.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        // simplified() collapses tabs and repeated spaces, so the fields split cleanly; the
        // trailing empty line has fewer than two fields and is skipped.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 2)
            continue;
        bool firstOk = false, secondOk = false;
        const double first = f[0].toDouble(&firstOk), second = f[1].toDouble(&secondOk);
        // A field such as "*" fails to parse and becomes NaN instead of being dropped, so the
        // output stays aligned with the input points.
        out.emplace_back(firstOk ? first : std::nan(""), secondOk ? second : std::nan(""));
    }
    return out;
}

bool haveGeod()
{
    return !QStandardPaths::findExecutable(QStringLiteral("geod")).isEmpty();
}

std::vector<GeodLeg> geodLegs(const QString &ellipsoid, const std::vector<std::pair<double, double>> &points)
{
    QProcess p;
    p.start(QStringLiteral("geod"), {QStringLiteral("+ellps=") + ellipsoid, QStringLiteral("-I"),
                                     QStringLiteral("+units=m"), QStringLiteral("-f"), QStringLiteral("%.12f"),
                                     QStringLiteral("-F"), QStringLiteral("%.6f")});
    std::vector<GeodLeg> out;
    if (!p.waitForStarted())
        return out;
    // Latitude first, as geod reads.
    QByteArray input;
    // n points give n-1 legs, each line holding both ends; fewer than two points send empty input.
    for (size_t i = 1; i < points.size(); ++i)
        input += QByteArray::number(points[i - 1].second, 'f', 10) + ' ' +
                 QByteArray::number(points[i - 1].first, 'f', 10) + ' ' +
                 QByteArray::number(points[i].second, 'f', 10) + ' ' + QByteArray::number(points[i].first, 'f', 10) +
                 '\n';
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // In geod -I's output the fields are the forward azimuth, the back azimuth and the
        // distance, so f[1] is skipped.
        if (f.size() >= 3)
            out.push_back({f[0].toDouble(), f[2].toDouble()});
    }
    return out;
}

double equalAreaRingArea(const QString &ellipsoid, const std::vector<std::pair<double, double>> &ring)
{
    if (ring.empty())
        return 0;
    // The projection is centred on the ring's first point.
    const QString about = QStringLiteral(" +lon_0=%1 +lat_0=%2")
                              .arg(ring.front().first, 0, 'f', 10)
                              .arg(ring.front().second, 0, 'f', 10);
    const std::vector<std::pair<double, double>> plane =
        cs2cs((QStringLiteral("+proj=longlat +ellps=%1 +to +proj=laea +ellps=%1").arg(ellipsoid) + about)
                  .split(u' ', Qt::SkipEmptyParts),
              ring);
    double doubled = 0;
    for (size_t i = 0; i < plane.size(); ++i) {
        const auto &[x1, y1] = plane[i];
        // The modulo closes the ring from the last point back to the first; a ring that already
        // repeats its first point adds a zero term there. For the points (0,0),(1,0),(1,1),(0,1)
        // the terms are 0, 1, 1 and 0, so the doubled area is 2 and the result is 1.
        const auto &[x2, y2] = plane[(i + 1) % plane.size()];
        doubled += x1 * y2 - x2 * y1;
    }
    return doubled / 2;
}

} // namespace testsupport
