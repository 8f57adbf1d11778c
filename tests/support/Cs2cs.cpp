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
    p.start(QStringLiteral("cs2cs"), QStringList{QStringLiteral("-f"), format} + args);
    std::vector<std::pair<double, double>> out;
    if (!p.waitForStarted())
        return out;
    QByteArray input;
    for (const auto &[a, b] : points)
        input += QByteArray::number(a, 'f', 10) + ' ' + QByteArray::number(b, 'f', 10) + '\n';
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 2)
            continue;
        bool firstOk = false, secondOk = false;
        const double first = f[0].toDouble(&firstOk), second = f[1].toDouble(&secondOk);
        out.emplace_back(firstOk ? first : std::nan(""), secondOk ? second : std::nan(""));
    }
    return out;
}

} // namespace testsupport
