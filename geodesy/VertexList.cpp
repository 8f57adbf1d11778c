/*
 * Converts between the coordinate list's grid rows and its clipboard lines, and splits the list
 * into rings. Every number goes through platform::readNumberText, either as tolerant, which gives
 * 0 for a blank or unreadable text, or as malformed, which is true only for text that is no
 * number. vertexList and vertexListRefusal walk the rows with the same stop rule, so the refusal
 * checks the cells the list takes and the row that ends it. vertexParts cuts the list at the
 * starts that partStarts finds.
 */
#include "geodesy/VertexList.h"

#include "mapdata/VykFunctions.h"
#include "platform/Environment.h"
#include "platform/NumberFormat.h"
#include "platform/Rounding.h"
#include "platform/TypedNumber.h"

#include <algorithm>
#include <cmath>

namespace georef {

namespace {

// A number by the one rule; 0 when blank or no number.
double tolerant(const QString &text)
{
    double v = 0;
    return platform::readNumberText(text, v) == platform::TypedNumber::Number ? v : 0;
}

bool malformed(const QString &text)
{
    double v = 0;
    return platform::readNumberText(text, v) == platform::TypedNumber::Malformed;
}

} // namespace

QString formatPointValue(const QString &number, const QString &code, double x, double y, double height)
{
    // A coordinate goes whole, as the list shows it, with three decimals at
    // least: a thousandth of a degree is 64 to 111 metres, so that the mask
    // of metres ("0.000") moved a GPS parcel's corners by tens of metres.
    const auto coordinate = [](double v, int width) {
        // Example: 12 becomes "12.000" (a separator and three zeros are added), 5.5 becomes
        // "5.500". An exponent form or a value that is not finite is left as the converter writes
        // it.
        QString text = platform::floatToStr(v);
        if (std::isfinite(v) && !text.contains(u'E')) {
            const qsizetype separator = text.indexOf(platform::decimalSeparator());
            const qsizetype decimals = separator < 0 ? 0 : text.size() - separator - 1;
            if (separator < 0)
                text += platform::decimalSeparator();
            if (decimals < 3)
                text += QString(3 - decimals, u'0');
        }
        // A blank before it at least: the fields of a line are parted by blanks.
        return u' ' + text.rightJustified(width - 1);
    };
    // "7" becomes "00007". rightJustified does not cut, so a longer number or coordinate widens
    // the line instead of losing digits.
    return number.rightJustified(5, u'0') + coordinate(x, 15) + coordinate(y, 15) +
           platform::formatNumber(QStringLiteral("0.000"), height).rightJustified(11) + QStringLiteral("   ") +
           code.trimmed();
}

ParsedPointLine parsePointLine(const QString &line)
{
    QString text = line;
    text.replace(u'\t', u' ');
    QStringList fields = text.split(u' ', Qt::SkipEmptyParts);
    if (fields.size() > 6)
        fields = fields.mid(0, 6);
    const auto field = [&](int i) { return i < fields.size() ? fields[i].trimmed() : QString(); };
    ParsedPointLine out;
    if (!field(0).isEmpty()) {
        const double n = tolerant(field(0));
        // A number beyond the int32 range, such as 3e10, gives 0 rather than going to roundToInt.
        // A blank field also leaves 0.
        out.Number = std::fabs(n) < 2147483647.0 ? platform::roundToInt(n) : 0;
    }
    out.XText = field(1);
    out.YText = field(2);
    // Taken from the raw texts, because tolerant reads blank and no number alike as 0. Only this
    // flag tells "abc" from "".
    out.Malformed = malformed(out.XText) || malformed(out.YText);
    out.X = tolerant(field(1));
    out.Y = tolerant(field(2));
    out.Height = tolerant(field(3));
    out.Code = field(4);
    return out;
}

std::vector<ListVertex> vertexList(const std::vector<VertexRow> &rows)
{
    std::vector<ListVertex> out;
    for (const VertexRow &row : rows) {
        const ListVertex v{tolerant(row.X), tolerant(row.Y)};
        // A blank row, or one whose cells are no numbers, reads as (0, 0) and ends the list too.
        // Rows after it are never read, and a vertex at exactly (0, 0) cannot be listed.
        if (v.X == 0 && v.Y == 0)
            break;
        out.push_back(v);
    }
    return out;
}

QString vertexListRefusal(const std::vector<VertexRow> &rows)
{
    for (size_t r = 0; r < rows.size(); ++r) {
        const VertexRow &row = rows[r];
        // X is checked before Y, and rows are counted from 1 in the message.
        for (const auto &[text, axis] : {std::pair{row.X, "X"}, std::pair{row.Y, "Y"}})
            if (malformed(text))
                return platform::notANumberMessage(QStringLiteral("строка ") + QString::number(r + 1) +
                                                      QStringLiteral(", ") + QLatin1String(axis),
                                                  text);
        // The check comes first, so the row that ends the list has its cells checked as well.
        if (tolerant(row.X) == 0 && tolerant(row.Y) == 0)
            break;
    }
    return {};
}

std::vector<int> partStarts(const std::vector<ListVertex> &vertices)
{
    std::vector<int> starts;
    int ringStart = -1;
    // Example: A B C A D E D gives starts 0 and 4. The second A closes the first ring, D opens the
    // next, and the last D closes it. A final ring that never closes still has its start.
    for (int i = 0; i < static_cast<int>(vertices.size()); ++i) {
        if (ringStart < 0) {
            ringStart = i;
            starts.push_back(i);
        } else if (vertices[static_cast<size_t>(i)] == vertices[static_cast<size_t>(ringStart)]) {
            ringStart = -1;
        }
    }
    return starts;
}

std::vector<std::vector<ListVertex>> vertexParts(const std::vector<ListVertex> &vertices)
{
    std::vector<std::vector<ListVertex>> parts;
    const std::vector<int> starts = partStarts(vertices);
    for (size_t k = 0; k < starts.size(); ++k) {
        // The last part runs to the end of the list. The example above gives [A B C A] and [D E
        // D].
        const int end = k + 1 < starts.size() ? starts[k + 1] : static_cast<int>(vertices.size());
        parts.emplace_back(vertices.begin() + starts[k], vertices.begin() + end);
    }
    return parts;
}

VertexBox vertexBox(const std::vector<ListVertex> &vertices)
{
    VertexBox box;
    bool first = true;
    for (const ListVertex &v : vertices) {
        if (first) {
            // The box's X bounds come from the vertices' Y (easting) and its Y bounds from their X
            // (northing). An empty list gives a box of zeros.
            box = {v.Y, v.X, v.Y, v.X};
            first = false;
            continue;
        }
        box.XMin = std::min(box.XMin, v.Y);
        box.XMax = std::max(box.XMax, v.Y);
        box.YMin = std::min(box.YMin, v.X);
        box.YMax = std::max(box.YMax, v.X);
    }
    return box;
}

QStringList clipboardLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList out;
    // Lines are kept untrimmed. Only lines that are empty or all blanks are dropped.
    for (const QString &line : t.split(u'\n'))
        if (!line.trimmed().isEmpty())
            out << line;
    return out;
}

} // namespace georef
