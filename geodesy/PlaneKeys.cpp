/*
 * Reads and writes the plane key file as fixed 296-byte records, fits a similarity key to pairs of
 * points by least squares, and parses pasted tables of point rows. decodeKeys and encodeKeys
 * follow the same record layout; LoadKeys and SaveKeys wrap them and use the spelling
 * platform::findExistingPath finds, else the name as given. computeKey centres both point sets on
 * their means and takes scale and turn from three sums. parseTransformRows reads one row per
 * non-blank line and returns nothing once any field is no number.
 */
#include "geodesy/PlaneKeys.h"

#include "mapdata/ShpRecords.h"
#include "mapdata/VykFunctions.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "platform/TypedNumber.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace geodesy {

std::vector<TGeoKeyRecord> decodeKeys(QByteArrayView bytes)
{
    std::vector<TGeoKeyRecord> keys;
    // The bound keeps every read inside the bytes: 600 bytes give two records, and the last 8 are
    // skipped.
    for (qsizetype pos = 0; pos + KeyRecordSize <= bytes.size(); pos += KeyRecordSize) {
        const char *d = bytes.data() + pos;
        TGeoKeyRecord k;
        // The length byte is read unsigned, so at most 255 characters, which end at offset 255,
        // before Cx.
        k.Name = platform::fromCp1251(QByteArrayView(d + 1, static_cast<unsigned char>(d[0])));
        k.Cx = shp::getLEDouble(d + 256);
        k.Cy = shp::getLEDouble(d + 264);
        k.K = shp::getLEDouble(d + 272);
        k.SinA = shp::getLEDouble(d + 280);
        k.CosA = shp::getLEDouble(d + 288);
        keys.push_back(k);
    }
    return keys;
}

QByteArray encodeKeys(const std::vector<TGeoKeyRecord> &keys)
{
    // The buffer starts zero-filled, so name bytes past the name's length stay zero.
    QByteArray out(qsizetype(keys.size()) * KeyRecordSize, '\0');
    char *d = out.data();
    for (const TGeoKeyRecord &k : keys) {
        // Cut to 255 bytes so the length fits its byte and the name cannot reach Cx at offset 256.
        const QByteArray name = platform::toCp1251(k.Name).left(255);
        d[0] = static_cast<char>(name.size());
        std::copy(name.begin(), name.end(), d + 1);
        shp::setLEDouble(d + 256, k.Cx);
        shp::setLEDouble(d + 264, k.Cy);
        shp::setLEDouble(d + 272, k.K);
        shp::setLEDouble(d + 280, k.SinA);
        shp::setLEDouble(d + 288, k.CosA);
        d += KeyRecordSize;
    }
    return out;
}

QString keyFileName(const QString &programDir)
{
    return platform::joinPath(programDir, u"Systems.gtr");
}

std::vector<TGeoKeyRecord> LoadKeys(const QString &fileName)
{
    const QString found = platform::findExistingPath(fileName);
    QFile f(found.isEmpty() ? fileName : found);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return decodeKeys(f.readAll());
}

bool SaveKeys(const QString &fileName, const std::vector<TGeoKeyRecord> &keys)
{
    const QString found = platform::findExistingPath(fileName);
    return platform::writeFileAtomically(found.isEmpty() ? fileName : found, encodeKeys(keys));
}

std::optional<PlaneKey> computeKey(const std::vector<PointPair> &pairs, QString &refusal)
{
    refusal.clear();
    if (pairs.empty()) {
        refusal = QStringLiteral("Недостаточно параметров для расчёта !");
        return std::nullopt;
    }
    const double n = static_cast<double>(pairs.size());
    double mX1 = 0, mY1 = 0, mX2 = 0, mY2 = 0;
    for (const PointPair &p : pairs) {
        mX1 += p.X1;
        mY1 += p.Y1;
        mX2 += p.X2;
        mY2 += p.Y2;
    }
    mX1 /= n;
    mY1 /= n;
    mX2 /= n;
    mY2 /= n;
    // s2 is the sum of squared local offsets, and b = k cos a, c = k sin a. Example: local
    // (0,0),(1,0) and target (0,0),(0,2) give s1 = 0, s2 = 0.5, s3 = 1, so b = 0, c = 2: scale 2,
    // turn 90 degrees.
    double s1 = 0, s2 = 0, s3 = 0;
    for (const PointPair &p : pairs) {
        const double dx1 = p.X1 - mX1, dy1 = p.Y1 - mY1;
        const double dx2 = p.X2 - mX2, dy2 = p.Y2 - mY2;
        s1 += dx1 * dx2 + dy1 * dy2;
        s2 += dx1 * dx1 + dy1 * dy1;
        s3 += dx1 * dy2 - dy1 * dx2;
    }
    const double b = s1 / s2, c = s3 / s2;
    const double k = std::hypot(b, c);
    // One pair, or local points that all coincide, leave the turn and the
    // scale undetermined.
    if (s2 == 0 || !std::isfinite(b) || !std::isfinite(c) || k == 0) {
        refusal = QStringLiteral("Недостаточно параметров для расчёта !");
        return std::nullopt;
    }
    PlaneKey key;
    key.K = k;
    key.SinA = c / k;
    key.CosA = b / k;
    // The shifts map the local mean onto the target mean. In the example, Cx = 0 and Cy = 1 - 2 *
    // 0.5 = 0.
    key.Cx = mX2 - b * mX1 + c * mY1;
    key.Cy = mY2 - b * mY1 - c * mX1;
    return key;
}

std::vector<TransformRow> parseTransformRows(const QString &text, QString &refusal)
{
    refusal.clear();
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    std::vector<TransformRow> rows;
    // Blank lines are counted as well, so the refusal names the line of the text as pasted.
    int lineNumber = 0;
    for (QString line : text.split(u'\n')) {
        ++lineNumber;
        line.replace(u'\t', u' ');
        const QString trimmed = platform::trimBlank(line).toString();
        if (trimmed.isEmpty())
            continue;
        const QStringList fields = trimmed.split(blanks, Qt::SkipEmptyParts);
        auto number = [&](int i) {
            double v = 0;
            if (i >= fields.size())
                return 0.0;
            if (platform::readNumberText(fields[i], v) == platform::TypedNumber::Malformed && refusal.isEmpty())
                refusal = platform::notANumberMessage(QStringLiteral("строка ") + QString::number(lineNumber), fields[i]);
            return v;
        };
        TransformRow r;
        r.Name = fields.value(0);
        r.X1 = number(1);
        r.Y1 = number(2);
        r.Z1 = number(3);
        r.X2 = number(4);
        r.Y2 = number(5);
        r.Z2 = number(6);
        // The first field that is no number discards the rows read so far.
        if (!refusal.isEmpty())
            return {};
        rows.push_back(r);
    }
    return rows;
}

} // namespace geodesy
