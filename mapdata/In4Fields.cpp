// The fields an In4 import adds to a layer's table for the keys of the file.

#include "mapdata/In4Fields.h"

#include "platform/TextCodec.h"

#include <QRegularExpression>

#include <algorithm>

namespace in4 {

namespace {

// A text field takes at least this many bytes (as the templates' NAME), so
// that the longer values of the next file fit too; at most what dBase holds.
constexpr int MinTextWidth = 100;
constexpr int MaxTextWidth = 254;
// A number field at least this wide, at most what dBase holds.
constexpr int MinNumberWidth = 15;
constexpr int MaxNumberWidth = 19;
constexpr int MaxFieldNameBytes = 10;
constexpr char16_t FileNameKey[] = u"FileName";

// What the values of one key are.
struct KeyValues {
    QString key;          // as the file first wrote it
    bool numbers = true;  // every value a plain number
    int integerDigits = 1, decimals = 0;
    bool negative = false;
    qsizetype textBytes = 0;
};

// A plain decimal number: a minus, digits without a leading zero (0 alone
// before the separator), a "," or "." and its digits.
bool plainNumber(const QString &text, int &integerDigits, int &decimals, bool &negative)
{
    static const QRegularExpression number(QStringLiteral("^(-?)(0|[1-9][0-9]*)(?:[.,]([0-9]+))?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return false;
    negative = !m.captured(1).isEmpty();
    integerDigits = static_cast<int>(m.capturedLength(2));
    decimals = static_cast<int>(m.capturedLength(3));
    return true;
}

// The field name a key is kept under: in upper case, letters, digits and
// "_" (ASCII alone in a table whose code page is not Windows-1251, whose
// descriptors hold one byte a letter), starting with a letter, cut to ten
// letters; empty when the key can be no field name.
QString fieldNameOf(const QString &key, platform::db::dbf::TextEncoding encoding)
{
    const QString name = platform::ansiUpperCase(key.trimmed());
    if (name.isEmpty() || !name.front().isLetter())
        return {};
    for (const QChar c : name) {
        const bool ascii = c.unicode() < 0x80;
        if (!(c.isLetterOrNumber() || c == u'_') || platform::cp1251Byte(c) < 0 ||
            (!ascii && encoding != platform::db::dbf::TextEncoding::Windows1251))
            return {};
    }
    return name.left(MaxFieldNameBytes);
}

} // namespace

FieldPlan planFields(const std::vector<Parcel> &parcels, const platform::db::FieldDefs &fields,
                     platform::db::dbf::TextEncoding encoding)
{
    // The keys with a value, in the order they first come.
    std::vector<KeyValues> keys;
    std::map<QString, size_t> byName;
    for (const Parcel &parcel : parcels)
        for (const TTxtValues &v : parcel.Values) {
            const QString value = v.Value.trimmed();
            if (v.Key.trimmed().isEmpty() || value.isEmpty())
                continue;
            const QString id = platform::ansiUpperCase(v.Key.trimmed());
            auto [at, added] = byName.emplace(id, keys.size());
            if (added)
                keys.push_back(KeyValues{v.Key.trimmed()});
            KeyValues &k = keys[at->second];
            int integerDigits = 0, decimals = 0;
            bool negative = false;
            if (k.numbers && plainNumber(value, integerDigits, decimals, negative)) {
                k.integerDigits = std::max(k.integerDigits, integerDigits);
                k.decimals = std::max(k.decimals, decimals);
                k.negative = k.negative || negative;
            } else {
                k.numbers = false;
            }
            k.textBytes = std::max(k.textBytes, platform::db::dbf::encodeText(v.Value, encoding).size());
        }

    FieldPlan plan;
    for (const KeyValues &k : keys) {
        // The name of the file the reader gives every parcel is no attribute
        // of the file: kept where the table has its field (as the In4
        // template's), not a field of every table.
        if (platform::db::findFieldDef(fields, k.key) >= 0 || platform::ansiSameText(k.key, FileNameKey))
            continue;
        const QString name = fieldNameOf(k.key, encoding);
        if (name.isEmpty()) {
            plan.unkept << QStringLiteral("«") + k.key + QStringLiteral("»: такого имени поля не бывает");
            continue;
        }
        if (platform::db::findFieldDef(fields, name) >= 0 || platform::db::findFieldDef(plan.added, name) >= 0) {
            plan.unkept << QStringLiteral("«") + k.key + QStringLiteral("»: имя поля ") + name +
                               QStringLiteral(" занято другим полем");
            continue;
        }
        platform::db::FieldDef def;
        def.name = name;
        const int width = (k.negative ? 1 : 0) + k.integerDigits + (k.decimals > 0 ? k.decimals + 1 : 0);
        if (k.numbers && width <= MaxNumberWidth) {
            def.type = k.decimals > 0 ? platform::db::FieldType::Float : platform::db::FieldType::Largeint;
            def.size = std::clamp(width, MinNumberWidth, MaxNumberWidth);
            def.precision = k.decimals;
        } else {
            def.type = platform::db::FieldType::String;
            def.size = static_cast<int>(std::clamp<qsizetype>(k.textBytes, MinTextWidth, MaxTextWidth));
        }
        plan.added.push_back(def);
        if (name != platform::ansiUpperCase(k.key))
            plan.renamed[platform::ansiUpperCase(k.key)] = name;
    }
    return plan;
}

void renameKeys(std::vector<Parcel> &parcels, const std::map<QString, QString> &renamed)
{
    if (renamed.empty())
        return;
    for (Parcel &parcel : parcels)
        for (TTxtValues &v : parcel.Values) {
            const auto it = renamed.find(platform::ansiUpperCase(v.Key.trimmed()));
            if (it != renamed.end())
                v.Key = it->second;
        }
}

} // namespace in4
