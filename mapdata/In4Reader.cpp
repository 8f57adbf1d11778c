#include "mapdata/In4Reader.h"

#include "mapdata/MapFunctions.h"
#include "platform/TextCodec.h"
#include "platform/TypedNumber.h"

#include <algorithm>
#include <utility>

namespace in4 {

namespace {

// What a line opens or continues. "ST," and "SR," lines open the same kind of
// block; which of the two it was is told by the block's first key.
enum class LineKind { Other, Parcel, SubRecord, Skipped, Points };

LineKind kindOf(const QString &line)
{
    const QString head = platform::ansiUpperCase(QStringView(line).left(3));
    if (head == u"BL,")
        return LineKind::Parcel;
    if (head == u"SR," || head == u"ST,")
        return LineKind::SubRecord;
    if (head == u"CL,")
        return LineKind::Skipped;
    if (line.startsWith(u"N="))
        return LineKind::Points;
    return LineKind::Other;
}

void appendPairs(const QString &line, std::vector<TTxtValues> &pairs)
{
    for (const QString &field : splitFields(line)) {
        TTxtValues pair = MapFunctions::SplitPair(field, QStringLiteral("="));
        pair.Key = pair.Key.trimmed();
        pair.Value = cleanValue(pair.Value);
        pairs.push_back(std::move(pair));
    }
}

// One row of a point block, by the keys of the point lines.
struct PointRow {
    QString N, NP, X, Y, Z;
    QStringList keys; // the line's keys in order
    qsizetype line = 0; // from 0
};

bool allDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void fillRow(const std::vector<TTxtValues> &pairs, PointRow &row)
{
    // The coordinate the last pair gave, while it has no decimal separator:
    // a field of digits alone after it is its fraction, parted from it by a
    // decimal comma ("X=5400800,25" splits at that comma too).
    QString *coordinate = nullptr;
    for (const TTxtValues &p : pairs) {
        if (coordinate && p.Value.isEmpty() && allDigits(p.Key)) {
            *coordinate += u',' + p.Key;
            coordinate = nullptr;
            continue;
        }
        coordinate = nullptr;
        row.keys << p.Key;
        QString *target = nullptr;
        if (p.Key == u"N")
            row.N = p.Value;
        else if (p.Key == u"NP")
            row.NP = p.Value;
        else if (p.Key == u"X")
            target = &row.X;
        else if (p.Key == u"Y")
            target = &row.Y;
        else if (p.Key == u"Z")
            target = &row.Z;
        // "MX" and "MY" (the accuracy of a point) are not kept.
        if (target) {
            *target = p.Value;
            if (!p.Value.contains(u',') && !p.Value.contains(u'.'))
                coordinate = target;
        }
    }
}

// The whole digits and the decimals a coordinate is written with.
std::pair<qsizetype, qsizetype> digitsOf(const QString &value)
{
    const qsizetype separator = std::max(value.indexOf(u','), value.indexOf(u'.'));
    const qsizetype whole = separator < 0 ? value.size() : separator;
    return {value.startsWith(u'-') ? whole - 1 : whole, separator < 0 ? 0 : value.size() - separator - 1};
}

// Whether the last line of a file that ends without a line break is whole:
// it has the keys of the point line before it, X and Y as many whole digits
// and decimals, the height as many decimals. A file cut inside its last
// line ("Y=13002" of "Y=1300236.00") gives another number, kilometres
// away, that no reading can tell from a whole one.
bool sameForm(const PointRow &row, const PointRow &before)
{
    return row.keys == before.keys && digitsOf(row.X) == digitsOf(before.X) && digitsOf(row.Y) == digitsOf(before.Y)
        && digitsOf(row.Z).second == digitsOf(before.Z).second;
}

// Why a point row gives no point of the parcel (empty when it gives one).
QString rowFault(const PointRow &row, TNewPoint &point)
{
    if (row.X.isEmpty() || row.Y.isEmpty())
        return row.X.isEmpty() ? QStringLiteral("нет координаты X") : QStringLiteral("нет координаты Y");
    double *targets[] = {&point.Point.Y, &point.Point.X, &point.Point.Z};
    const QString *texts[] = {&row.X, &row.Y, &row.Z};
    const char *names[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        *targets[i] = 0;
        if (platform::readNumberText(*texts[i], *targets[i]) == platform::TypedNumber::Malformed)
            return QString::fromLatin1(names[i]) + QStringLiteral(" \"") + *texts[i]
                + QStringLiteral("\" не является числом");
    }
    return {};
}

bool firstKeyIs(const std::vector<TTxtValues> &pairs, QStringView key)
{
    return !pairs.empty() && platform::ansiUpperCase(pairs.front().Key) == key;
}

} // namespace

QStringList splitFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        if (c == u',' && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

QString cleanValue(const QString &value)
{
    QString v = value;
    if (v.contains(u'"'))
        v.replace(u'"', u' ');
    return v.trimmed();
}

QString parcelName(const Parcel &parcel)
{
    QString name = QStringLiteral("участок ") + QString::number(parcel.Number);
    for (const TTxtValues &v : parcel.Values)
        if (v.Key.trimmed().compare(u"KN", Qt::CaseInsensitive) == 0 && !v.Value.trimmed().isEmpty())
            return name + QStringLiteral(" (KN ") + v.Value.trimmed() + u')';
    return name;
}

std::vector<Parcel> readParcels(const QString &text, const QString &fileName, QStringList *refused)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // The last line of a file that does not end with a line break may have
    // been cut inside.
    const qsizetype openLine = !text.isEmpty() && !text.endsWith(u'\n') ? lines.size() - 1 : -1;

    std::vector<Parcel> parcels;
    std::vector<TTxtValues> values;            // the attribute list of the parcel being read
    LineKind lastHeader = LineKind::Other;     // the last "BL,", "ST,"/"SR," or "CL," block
    const TTxtValues fileEntry{QStringLiteral("FileName"), fileName.trimmed()};
    int parcelNumber = 0;

    qsizetype i = 0;
    while (i < lines.size()) {
        const LineKind kind = kindOf(lines[i]);
        if (kind == LineKind::Other) {
            ++i; // outside a block
            continue;
        }
        if (kind != LineKind::Points)
            lastHeader = kind;

        // The block: its first line, then the lines it accepts. A header
        // block takes continuation lines; a point block takes "N=" lines.
        std::vector<TTxtValues> pairs;
        std::vector<PointRow> rows;
        qsizetype j = i;
        for (; j < lines.size(); ++j) {
            if (j > i) {
                const LineKind next = kindOf(lines[j]);
                if (kind == LineKind::Points ? next != LineKind::Points : next != LineKind::Other)
                    break; // examined again as the start of the next block
            }
            if (kind == LineKind::Points) {
                std::vector<TTxtValues> linePairs;
                appendPairs(lines[j], linePairs);
                rows.emplace_back();
                rows.back().line = j;
                fillRow(linePairs, rows.back());
            } else {
                appendPairs(lines[j], pairs);
            }
        }
        i = j;

        switch (kind) {
        case LineKind::Parcel:
            if (firstKeyIs(pairs, u"BL")) {
                values.clear();
                values.push_back(fileEntry);
                values.insert(values.end(), pairs.begin(), pairs.end());
                values.emplace_back();
            }
            break;
        case LineKind::SubRecord:
            if (firstKeyIs(pairs, u"SR")) {
                values.emplace_back();
                values.insert(values.end(), pairs.begin(), pairs.end());
                values.front() = fileEntry;
            }
            break;
        case LineKind::Points:
            if (lastHeader == LineKind::SubRecord) {
                Parcel parcel;
                parcel.Number = ++parcelNumber;
                parcel.Values = std::move(values);
                values.clear();
                // A point the file does not give whole leaves the parcel's
                // boundary unknown: a figure read as another number put a
                // corner thousands of kilometres off.
                QString fault;
                qsizetype faultLine = 0;
                for (size_t k = 0; k < rows.size() && fault.isEmpty(); ++k) {
                    const PointRow &row = rows[k];
                    if (row.X.isEmpty() && row.Y.isEmpty())
                        break;
                    faultLine = row.line;
                    TNewPoint p;
                    fault = rowFault(row, p);
                    if (fault.isEmpty() && row.line == openLine && k > 0 && !sameForm(row, rows[k - 1]))
                        fault = QStringLiteral("строка оборвана: файл кончается посреди неё");
                    if (!fault.isEmpty())
                        break;
                    p.Name = row.NP.left(255);
                    parcel.Points.push_back(std::move(p));
                }
                if (!fault.isEmpty()) {
                    if (refused)
                        *refused << parcelName(parcel) + QStringLiteral(", строка ") + QString::number(faultLine + 1)
                                        + QStringLiteral(": ") + lines[faultLine].trimmed().left(200)
                                        + QStringLiteral(" - ") + fault;
                } else if (!parcel.Points.empty()) {
                    parcels.push_back(std::move(parcel));
                }
            }
            break;
        default:
            break;
        }
    }
    return parcels;
}

} // namespace in4
