#include "dialogs/LegendClasses.h"

#include "mapdata/MapFunctions.h"
#include "platform/Environment.h"
#include "platform/Rounding.h"
#include "platform/TypedNumber.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace legend {

namespace {

// Rounded to the nearest integer, halves to the even one, in 64 bits: class
// bounds of ten-digit cadastral codes pass 2^31.
std::int64_t R(double x)
{
    return platform::roundHalfEven(x);
}

int colour(std::int64_t red, std::int64_t green, std::int64_t blue)
{
    return static_cast<int>((red & 0xFF) + 256 * (green & 0xFF) + 65536 * (blue & 0xFF));
}

// The most decimals among value texts written with either separator.
int decimalsOfTexts(const QStringList &values)
{
    int most = 0;
    for (const QString &v : values) {
        const qsizetype at = std::max(v.lastIndexOf(u'.'), v.lastIndexOf(u','));
        if (at < 0 || v.contains(u'E', Qt::CaseInsensitive))
            continue;
        int digits = 0;
        for (qsizetype i = at + 1; i < v.size() && v[i].isDigit(); ++i)
            ++digits;
        most = std::max(most, digits);
    }
    return most;
}

// A bound counted in units of the last decimal, written with a point.
QString boundText(std::int64_t units, int decimals)
{
    if (decimals == 0)
        return QString::number(units);
    std::int64_t p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    const bool negative = units < 0;
    const std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(a / static_cast<std::uint64_t>(p)) + u'.' +
           QString::number(a % static_cast<std::uint64_t>(p)).rightJustified(decimals, u'0');
}

// A colour number in CIE L*a*b* (sRGB, D65 white), where distances come
// near to the differences a reader sees.
struct Lab {
    double L = 0, a = 0, b = 0;
};

Lab labOf(int colourNumber)
{
    auto linear = [](int part) {
        const double c = part / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(colourNumber & 0xFF), g = linear((colourNumber >> 8) & 0xFF),
                 bl = linear((colourNumber >> 16) & 0xFF);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * bl) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * bl;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * bl) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The order in which a palette hands out its colours to the classes: its
// first colour, then each time the colour farthest from all handed out. In
// the palette's own order neighbouring colours are often alike (the first
// eight of "осень" hold four oranges and browns), and such classes would be
// told apart by nobody; in this order the first classes of any legend
// differ most. A colour the palette holds twice is handed out once. Worked
// out on each call: a palette has at most 24 colours.
std::vector<int> paletteOrder(int palette)
{
    std::vector<int> order, left;
    for (int c = 1; c <= 24; ++c) { // a palette holds at most 24; past its size they repeat
        const int colour = MapFunctions::PaletteColor(palette, c);
        if (std::find(left.begin(), left.end(), colour) == left.end())
            left.push_back(colour);
    }
    std::vector<double> nearest(left.size(), std::numeric_limits<double>::infinity());
    std::vector<Lab> lab;
    for (int colour : left)
        lab.push_back(labOf(colour));
    size_t next = 0;
    while (order.size() < left.size()) {
        order.push_back(left[next]);
        const Lab taken = lab[next];
        nearest[next] = -1;
        size_t farthest = next;
        for (size_t i = 0; i < left.size(); ++i) {
            if (nearest[i] < 0)
                continue;
            nearest[i] = std::min(nearest[i], std::hypot(lab[i].L - taken.L, lab[i].a - taken.a, lab[i].b - taken.b));
            if (farthest == next || nearest[i] > nearest[farthest])
                farthest = i;
        }
        next = farthest;
    }
    return order;
}

} // namespace

double ColourDifference(int first, int second)
{
    const Lab a = labOf(first), b = labOf(second);
    return std::hypot(a.L - b.L, a.a - b.a, a.b - b.b);
}

const QStringList &rampNames()
{
    static const QStringList names = {
        QStringLiteral("красная"),        QStringLiteral("оранжевая"),     QStringLiteral("жёлтая"),
        QStringLiteral("салатовая"),      QStringLiteral("зелёная"),       QStringLiteral("голубая"),
        QStringLiteral("синяя"),          QStringLiteral("пурпурная"),     QStringLiteral("розовая"),
        QStringLiteral("серая"),          QStringLiteral("урожай"),        QStringLiteral("пастельные тона"),
        QStringLiteral("минерал"),        QStringLiteral("фрукты"),        QStringLiteral("холодные тона"),
        QStringLiteral("тёплые тона"),    QStringLiteral("осень"),         QStringLiteral("тропики"),
        QStringLiteral("вода")};
    return names;
}

int RampColor(int ramp, int a, int n)
{
    if (ramp >= 10) {
        if (ramp > 18 || a < 1)
            return 0;
        const std::vector<int> order = paletteOrder(ramp - 9);
        return order[static_cast<size_t>(a - 1) % order.size()];
    }
    if (n <= 0)
        return 0;
    // K / N x (N - a), in this order: K * ((N - a) / N) rounds some halves
    // the other way.
    auto part = [n, a](double K) { return K / n * (n - a); };
    auto k = [&](double K) { return R(part(K)); };
    switch (ramp) {
    case 0: return colour(k(50) + 200, k(170), k(170));
    case 1: return colour(255, R(part(60) + 190), k(245) + 10);
    case 2: return colour(255, R(part(25) + 225), k(245) + 10);
    case 3: return colour(R(part(90) + 157), 255, k(245) + 10);
    case 4: return colour(0, k(155) + 100, k(37) + 10);
    case 5: return colour(k(220), 255, k(33) + 217);
    case 6: return colour(k(220), k(245) + 10, 255);
    case 7: return colour(k(130) + 125, k(222), k(145) + 100);
    case 8: return colour(255, k(222), k(16) + 234);
    case 9: return colour(k(200) + 40, k(200) + 40, k(200) + 40);
    default: return 0;
    }
}

int SizeStep(int a, int n)
{
    return n > 0 ? static_cast<int>(R(10.0 / n * a)) : 0;
}

Classes BuildLegendClasses(const GroupedValues &data, const BuildOptions &o)
{
    const int found = static_cast<int>(data.values.size());
    Classes out;
    int gridRows = 0; // below the titles
    if (o.countFromData) {
        out.count = data.numeric && found > 100 ? 100 : found;
        gridRows = found + 1;
    } else {
        out.count = std::max(0, o.count);
        gridRows = out.count + 1;
    }
    const int n = out.count;
    out.rows.assign(static_cast<size_t>(gridRows), Row{});
    const int ramp = o.ramp < 0 ? DefaultRamp : o.ramp;
    auto number = [&](int a) {
        if (o.kind == Size)
            return SizeStep(a, n);
        if (o.objType == 7)
            return a;
        return RampColor(ramp, a, n);
    };
    auto second = [&](int i) { return i >= 0 && i < data.second.size() ? data.second[i] : QString(); };

    if (data.numeric && found > 0 && static_cast<int>(data.numbers.size()) == found) {
        const double min = data.numbers.front();
        const double max = data.numbers.back();
        const double step = n > 0 ? std::fabs(max - min) / n : 0;
        // Bounds in units of the field's last decimal, as many decimals as
        // keep the largest magnitude within 15 digits.
        int decimals = std::clamp(data.decimals < 0 ? decimalsOfTexts(data.values) : data.decimals, 0, 15);
        const double largest = std::max(std::fabs(min), std::fabs(max));
        while (decimals > 0 && largest * std::pow(10.0, decimals) >= 1e15)
            --decimals;
        const double scale = std::pow(10.0, decimals);
        auto units = [scale](double v) { return R(v * scale); };
        // The query stands on its last row once the largest value is read.
        const QString code = second(found - 1);
        std::int64_t start = 0, end = 0;
        for (int k = 1; k <= n; ++k) {
            if (k == 1)
                start = decimals == 0 ? R(std::trunc(min)) : units(min);
            else
                start = std::max(end + 1, start + 1);
            // Each class ends one unit below where the next begins, counted
            // from the smallest value, so that the classes tile [min, max].
            end = k == n ? units(max) : units(min + k * step) - 1;
            const QString text = start < end
                                     ? boundText(start, decimals) + QStringLiteral(" - ") + boundText(end, decimals)
                                     : boundText(start, decimals);
            const int valueRow = o.bottomUp ? n - k + 1 : k;
            out.rows[static_cast<size_t>(valueRow - 1)].values = text;
            out.rows[static_cast<size_t>(k - 1)].number = QString::number(number(k));
            out.rows[static_cast<size_t>(k - 1)].code = code;
        }
        return out;
    }
    // One class per value while rows are free; the last row stays empty.
    const int classes = std::min(found, gridRows - 1);
    for (int i = 0; i < classes; ++i) {
        Row &row = out.rows[static_cast<size_t>(i)];
        row.values = data.values[i];
        row.number = QString::number(number(i + 1));
        row.code = second(i);
    }
    return out;
}

std::int32_t wholeNumber(const QString &text)
{
    int value = 0;
    QString why;
    return platform::readWholeField(QString(), text, INT_MIN, INT_MAX, 0, value, why) ? value : 0;
}

QString LegendRefusal(int kind, const std::vector<Row> &rows)
{
    if (kind != Palette && kind != Size && kind != Unique)
        return {};
    const QString number = kind == Unique ? QStringLiteral("Величина")
                           : kind == Size ? QStringLiteral("Размер")
                                          : QStringLiteral("Цвет");
    QString why;
    int value = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const Row &row = rows[k];
        if (row.number.trimmed().isEmpty())
            break;
        const QString at = QStringLiteral("строка ") + QString::number(k + 1) + QStringLiteral(", ");
        if (!platform::readWholeField(at + number, row.number, INT_MIN, INT_MAX, 0, value, why)
            || !platform::readWholeField(at + QStringLiteral("Код"), row.code, INT_MIN, INT_MAX, 0, value, why))
            return why;
    }
    return {};
}

std::vector<TLegend> LegendEntries(int kind, const std::vector<Row> &rows)
{
    std::vector<TLegend> entries;
    if (kind != Palette && kind != Size && kind != Unique)
        return entries;
    const Byte objType = kind == Palette ? 2 : kind == Size ? 1 : 7;
    for (const Row &row : rows) {
        if (row.number.trimmed().isEmpty())
            break;
        TLegend e;
        e.ObjType = objType;
        e.Values = row.values;
        e.Number = wholeNumber(row.number);
        e.Code = wholeNumber(row.code);
        entries.push_back(e);
    }
    return entries;
}

std::vector<Row> RowsOfEntries(const std::vector<TLegend> &entries)
{
    std::vector<Row> rows;
    rows.reserve(entries.size());
    for (const TLegend &e : entries)
        rows.push_back({e.Values, QString::number(e.Number), e.Code < 1 ? QString() : QString::number(e.Code)});
    return rows;
}

void SaveLegend(TMapLayer &layer, int kind, const QString &field, const std::vector<Row> &rows)
{
    layer.Legend = LegendEntries(kind, rows);
    layer.TypeLegend = kind;
    layer.FieldNameLegend = field.left(255);
}

bool PrepareLayerForLegend(TMapLayer &layer)
{
    if (layer.ObjType != 3)
        return false;
    bool changed = false;
    if (layer.BrushType == 0) {
        layer.BrushType = 1;
        changed = true;
    }
    if (layer.BrushColor == 0) {
        // A random colour of the palettes as a draw of palette 0 gives it
        // (palettes 1 to 8, colours 1 to 24), leaving out the draws of
        // palette or colour number 0: those give black, the fill colour 0
        // that asked for a colour in the first place, which would fill every
        // parcel black and be drawn again at the next showing.
        layer.BrushColor = MapFunctions::PaletteColor(1 + platform::randomInt(8), 1 + platform::randomInt(24));
        changed = true;
    }
    return changed;
}

} // namespace legend
