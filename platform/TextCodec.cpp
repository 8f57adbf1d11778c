/*
 * Converts between QString and the Windows-1251 and DOS 866 code pages through 128-entry tables of
 * each upper half. Decoding indexes a table, and encoding looks a character up and writes '?'
 * where the code page lacks it. The Windows-1251 reverse lookup uses a compile-time table for
 * characters below U+0460 and a scan of the half for the rest. Case mapping and case-blind
 * comparison build on cp1251Byte, so only changes within the code page take effect. isValidUtf8
 * and hasHighBytes inspect raw bytes.
 */
#include "platform/TextCodec.h"

#include "platform/Collation.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

// Characters of the bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,};

// The byte of each character below U+0460 the upper half holds (0: none):
// the Cyrillic block and the Latin-1 signs, most of the half; the dashes,
// quotes and signs above are looked for one by one.
constexpr std::size_t kLowReverseSize = 0x0460;
// Built at compile time. A character listed twice keeps its lowest byte, and since every stored
// byte is 0x80 or more, 0 is free to mean absent.
constexpr auto kLowReverse = [] {
    std::array<std::uint8_t, kLowReverseSize> table{};
    for (std::size_t i = 0; i < kHighHalf.size(); ++i)
        if (kHighHalf[i] < kLowReverseSize && table[kHighHalf[i]] == 0)
            table[kHighHalf[i]] = static_cast<std::uint8_t>(0x80 + i);
    return table;
}();

// The character of every byte, for decoding without a test per byte.
constexpr auto kCharOfByte = [] {
    std::array<char16_t, 256> table{};
    for (std::size_t b = 0; b < 0x80; ++b)
        table[b] = static_cast<char16_t>(b);
    for (std::size_t i = 0; i < kHighHalf.size(); ++i)
        table[0x80 + i] = kHighHalf[i];
    return table;
}();

} // namespace

QString fromCp1251(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    const char *src = bytes.data();
    const char16_t *charOf = kCharOfByte.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(charOf[static_cast<unsigned char>(src[i])]);
    return out;
}

QChar cp1251Char(unsigned char byte)
{
    return QChar(kCharOfByte[byte]);
}

int cp1251Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u;
    if (u < kLowReverseSize)
        return kLowReverse[u] ? kLowReverse[u] : -1;
    // Characters from U+0460 up are found by a scan of the half, the first match giving the byte.
    for (int i = 0; i < 128; ++i)
        if (kHighHalf[i] == u)
            return 0x80 + i;
    return -1;
}

QString cp1251Missing(QStringView text)
{
    QString missing;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (cp1251Byte(text[i]) >= 0)
            continue;
        // A high surrogate with a unit after it is taken as a pair, so a character beyond the
        // 16-bit range is listed whole; one at the very end is taken alone.
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView c = text.sliced(i, len);
        // The check keeps each character once, in the order of its first appearance.
        if (!missing.contains(c))
            missing += c;
        // Skips the second unit of a pair.
        i += len - 1;
    }
    return missing;
}

QByteArray toCp1251(QStringView text)
{
    // One byte per UTF-16 unit, so the output has the text's length.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    const QChar *src = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = cp1251Byte(src[i]);
        dst[i] = static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        char32_t code = 0;
        // 0xC0 and 0xC1 are left out because they could only start an overlong two-byte form;
        // leads from 0xF5 up would exceed U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The lead and its continuation bytes need more + 1 bytes. A lead 0xC3 as the last byte
        // gives end - p = 1 <= 1, so false.
        if (end - p <= more)
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[k] & 0x3F);
        }
        // Overlong three- and four-byte forms, code points past U+10FFFF and UTF-16 surrogates are
        // rejected after decoding.
        if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF))
            || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

bool hasHighBytes(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

namespace {

// Characters of the bytes 0x80..0xFF of the DOS Cyrillic code page (866):
// the Russian letters, the frame signs, Ё ё Є є Ї ї Ў ў and a few signs.
constexpr std::array<char16_t, 128> kCp866HighHalf = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407,
    0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

} // namespace

QString fromCp866(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar(b < 0x80 ? char16_t(b) : kCp866HighHalf[b - 0x80]);
    }
    return out;
}

int cp866Byte(QChar c)
{
    if (c.unicode() < 0x80)
        return c.unicode();
    // A linear scan; the first match gives 0x80 plus its index.
    for (std::size_t i = 0; i < kCp866HighHalf.size(); ++i)
        if (kCp866HighHalf[i] == c.unicode())
            return static_cast<int>(0x80 + i);
    return -1;
}

QByteArray toCp866(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = cp866Byte(text[i]);
        out[i] = static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

QChar ansiUpperChar(QChar c)
{
    // Names and keys are mostly ASCII, where only the letters change.
    if (c.unicode() < 0x80)
        return c.unicode() >= u'a' && c.unicode() <= u'z' ? QChar(c.unicode() - (u'a' - u'A')) : c;
    const QChar u = c.toUpper();
    // The mapped character is used only when both it and the original have Windows-1251 bytes;
    // otherwise the character is returned as it was.
    return (u != c && cp1251Byte(u) >= 0 && cp1251Byte(c) >= 0) ? u : c;
}

QChar ansiLowerChar(QChar c)
{
    // No ASCII shortcut here: toLower maps ASCII letters within ASCII, which cp1251Byte always
    // accepts, so the result matches what a shortcut would give.
    const QChar l = c.toLower();
    return (l != c && cp1251Byte(l) >= 0 && cp1251Byte(c) >= 0) ? l : c;
}

QString ansiUpperCase(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out)
        c = ansiUpperChar(c);
    return out;
}

QString ansiLowerCase(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out)
        c = ansiLowerChar(c);
    return out;
}

int ansiCompareText(QStringView a, QStringView b)
{
    return collateText(a, b);
}

int compareTextCodes(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.data();
    const QChar *pb = b.data();
    for (qsizetype i = 0; i < n; ++i) {
        // Equal units skip the case mapping; different ones compare by the code of their
        // upper-case form. "abc" against "ABD" gives -1 at the third position (C before D).
        if (pa[i] == pb[i])
            continue;
        const char16_t x = ansiUpperChar(pa[i]).unicode();
        const char16_t y = ansiUpperChar(pb[i]).unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With an equal common part the shorter text comes first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QStringView trimBlank(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code up to U+0020 counts as blank; an all-blank text gives an empty view.
    while (begin < end && text[begin] <= u' ')
        ++begin;
    while (end > begin && text[end - 1] <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace platform
