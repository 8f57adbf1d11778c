/*
 * Reads and writes the bytes of dBase table files: the header with its field descriptors, the
 * fixed-width cells of a record, and the text encodings those cells may hold. parseHeader turns a
 * file's first bytes into a DbfHeader whose fields carry offsets counted from 1, since a record's
 * first byte belongs to no field. buildHeader goes the other way from FieldDefs and refuses names,
 * types or widths the format cannot hold. decodeValue and encodeValue move one cell between its
 * bytes and a QVariant in the table's TextEncoding; encodeValue raises DbError instead of changing
 * a value to make it fit. The tally functions and utf8FarLikelier weigh whether text bytes read
 * better as UTF-8 or as Windows-1251.
 */
#include "platform/db/DbfCodec.h"

#include "platform/ByteOrder.h"
#include "platform/DateText.h"
#include "platform/Environment.h"
#include "platform/LogicalText.h"
#include "platform/MessageText.h"
#include "platform/NumberFormat.h"
#include "platform/TextCodec.h"
#include "platform/TypedNumber.h"

#include <charconv>
#include <cmath>

namespace platform::db::dbf {

namespace {

// Being [[noreturn]], it serves as a one-line guard in parseHeader, with no return needed after
// it.
[[noreturn]] void corrupt(const QString &fileName)
{
    throw DbError(QStringLiteral("Файл ") + fileName + QStringLiteral(" не является таблицей dBase или повреждён !"));
}

// Builds the label used in every cell error, for example "поле TOCHN (N 6.2)"; the ".decimals"
// part appears only when decimals are above zero, so a C 20 field gives "поле NAME (C 20)".
QString fieldLabel(const DbfField &f)
{
    return QStringLiteral("поле ") + f.def.name + QStringLiteral(" (") + QChar(QLatin1Char(f.type)) + u' '
        + QString::number(f.length) + (f.decimals > 0 ? u'.' + QString::number(f.decimals) : QString()) + u')';
}

// The field's bytes with blanks and zero bytes trimmed at both ends.
QByteArrayView trimmedBytes(QByteArrayView raw)
{
    // Moves inward from both ends. For " 12 \0" the start stops at index 1 and the end at 3,
    // giving "12"; an all-blank cell gives an empty view.
    qsizetype b = 0, e = raw.size();
    while (b < e && (raw[b] == ' ' || raw[b] == '\0'))
        ++b;
    while (e > b && (raw[e - 1] == ' ' || raw[e - 1] == '\0'))
        --e;
    return raw.sliced(b, e - b);
}

// The length of the UTF-8 sequence a lead byte begins (0: no lead byte).
int utf8SequenceLength(unsigned char lead)
{
    // Continuation bytes (0x80 to 0xBF), 0xC0, 0xC1 and 0xF5 upward return 0, because they never
    // begin a well-formed sequence.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The end of the bytes before `end` without a last character its writer cut
// short (a field's width reached inside a letter): that one is dropped whole.
qsizetype withoutCutCharacter(QByteArrayView bytes, qsizetype end)
{
    // Steps back over at most three continuation bytes to the last lead byte. If the sequence it
    // begins needs more bytes than remain after it, that partial character is dropped. Ending "D0
    // BF" keeps both bytes (length 2, back 2), while a lone final "D0" is cut (length 2 > back 1).
    // An ASCII last byte or an invalid lead byte leaves the end where it was.
    for (qsizetype back = 1; back <= 3 && back <= end; ++back) {
        const auto c = static_cast<unsigned char>(bytes[end - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        if (utf8SequenceLength(c) > back)
            end -= back;
        break;
    }
    return end;
}

// The byte of a character in a one-byte code page, or -1.
int singleByte(QChar c, TextEncoding encoding)
{
    // Every encoding other than DOS 866 maps through Windows-1251; encodeText calls this only for
    // the one-byte encodings.
    return encoding == TextEncoding::Dos866 ? cp866Byte(c) : cp1251Byte(c);
}

} // namespace

// These names appear in the error messages of encodeValue; a value outside the switch gives an
// empty name.
QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Windows1251:
        return QStringLiteral("Windows-1251");
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Dos866:
        return QStringLiteral("DOS 866");
    }
    return {};
}

// The name is read as UTF-8 when the bytes are valid UTF-8, otherwise as Windows-1251, then
// trimmed. It is matched in upper case against a fixed list of spellings. An empty name returns at
// once without setting an encoding. A name that is not in the list is kept as read, with known set
// to false.
CodePage codePageOfName(QByteArrayView cpgBytes)
{
    CodePage page;
    QByteArrayView bytes = cpgBytes;
    // A text editor's byte-order mark is no part of the name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    page.name = isValidUtf8(bytes) ? QString::fromUtf8(bytes).trimmed() : fromCp1251(bytes).trimmed();
    if (page.name.isEmpty())
        return page;
    const QString key = page.name.toUpper();
    if (key == u"UTF-8" || key == u"UTF8" || key == u"65001") {
        page.encoding = TextEncoding::Utf8;
    } else if (key == u"1251" || key == u"CP1251" || key == u"ANSI 1251" || key == u"WINDOWS-1251") {
        page.encoding = TextEncoding::Windows1251;
    } else if (key == u"866" || key == u"CP866") {
        page.encoding = TextEncoding::Dos866;
    } else {
        page.known = false;
    }
    return page;
}

namespace {

// A two-byte UTF-8 character of a Cyrillic or Latin text: Latin-1's letters
// and signs (no C1 control), the Cyrillic letters of today (U+0400 to
// U+045F) and Ґ, ґ.
bool usualLetter(int code)
{
    // Only code points of two-byte sequences (0x80 to 0x7FF) arrive here. "D0 94" gives 0x414 and
    // is usual; "C2 85" gives 0x85, a C1 control, and is unusual.
    return (code >= 0xA0 && code <= 0xFF) || (code >= 0x400 && code <= 0x45F) || code == 0x490 || code == 0x491;
}

// The Windows-1251 bytes of signs a text hardly holds: what the second byte
// of a UTF-8 Cyrillic letter reads as. Not among them: the Ukrainian and
// Belarusian letters (Ґ Є І Ї Ў Ё), quotes, dashes, "№", "°", "…" and the
// no-break space, which Windows-1251 texts do hold.
bool oddCp1251Sign(unsigned char b)
{
    switch (b) {
    case 0x80: case 0x81: case 0x82: case 0x83: case 0x86: case 0x87: case 0x88: case 0x89: case 0x8A: case 0x8B:
    case 0x8C: case 0x8D: case 0x8E: case 0x8F: case 0x90: case 0x95: case 0x98: case 0x99: case 0x9A: case 0x9B:
    case 0x9C: case 0x9D: case 0x9E: case 0x9F: case 0xA3: case 0xA4: case 0xA6: case 0xA7: case 0xA9: case 0xAC:
    case 0xAD: case 0xAE: case 0xB1: case 0xB5: case 0xB6: case 0xB7: case 0xBC: case 0xBD: case 0xBE:
        return true;
    default:
        return false;
    }
}

} // namespace

// Only bytes at or above 0x80 are counted, so an all-ASCII text gives zero in both counts.
Cp1251Tally tallyCp1251(QByteArrayView bytes)
{
    Cp1251Tally tally;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            continue;
        ++tally.highBytes;
        if (oddCp1251Sign(b))
            ++tally.oddSigns;
    }
    return tally;
}

// Example: 100 UTF-8 characters with 5 unusual give likely 95, and 50 <= 95 passes; 200 high bytes
// with 10 odd signs give 200 >= 200, which passes. A single stray byte fails the test, and so does
// a text whose only non-ASCII bytes are absent (characters 0).
bool utf8FarLikelier(const Utf8Tally &utf8, const Cp1251Tally &cp1251)
{
    // Letters and signs of a text as UTF-8 (one odd character in ten at
    // most), odd signs as Windows-1251: one in twenty of the bytes or more
    // (UTF-8 Cyrillic gives one in four or five).
    const qsizetype likely = utf8.characters - utf8.unusual;
    return utf8.strayBytes == 0 && utf8.characters > 0 && utf8.unusual * 10 <= likely
           && cp1251.oddSigns * 20 >= cp1251.highBytes;
}

// Trailing blanks and zero bytes are trimmed first and a cut last character is then dropped, so a
// field filled to its width inside a letter does not count as stray. ASCII bytes advance without
// being counted. Each well-formed multi-byte sequence counts as one character, and only two-byte
// ones are sorted into usual or unusual.
Utf8Tally tallyUtf8(QByteArrayView bytes)
{
    qsizetype end = bytes.size();
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0'))
        --end;
    end = withoutCutCharacter(bytes, end);
    Utf8Tally tally;
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    for (qsizetype i = 0; i < end;) {
        const unsigned char c = at(i);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const int n = utf8SequenceLength(c);
        bool whole = n > 0 && i + n <= end;
        for (int k = 1; whole && k < n; ++k)
            whole = (at(i + k) & 0xC0) == 0x80;
        // No overlong forms, surrogates or code points past U+10FFFF.
        if (whole && n >= 3) {
            const unsigned char d = at(i + 1);
            whole = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d >= 0xA0) && !(c == 0xF0 && d < 0x90) &&
                    !(c == 0xF4 && d >= 0x90);
        }
        if (whole) {
            ++tally.characters;
            if (n == 2) {
                // Joins the lead byte's low five bits with the second byte's low six: "D0 B0"
                // gives (0x10 << 6) | 0x30 = 0x430.
                const int code = ((c & 0x1F) << 6) | (at(i + 1) & 0x3F);
                ++(usualLetter(code) ? tally.usual : tally.unusual);
            }
            i += n;
        } else {
            // A bad sequence costs one stray byte and moves on by one byte only, so the next byte
            // is tried as a lead of its own.
            ++tally.strayBytes;
            ++i;
        }
    }
    return tally;
}

// Windows-1251, and any value outside the switch, fall through to fromCp1251 after it. UTF-8 loses
// a character cut short at the end rather than showing a replacement sign.
QString decodeText(QByteArrayView bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Windows1251:
        break;
    case TextEncoding::Utf8: {
        return QString::fromUtf8(bytes.first(withoutCutCharacter(bytes, bytes.size())));
    }
    case TextEncoding::Dos866:
        return fromCp866(bytes);
    }
    return fromCp1251(bytes);
}

// A negative maxBytes means no limit. UTF-8 is cut back to a character boundary: "абв" is six
// bytes, and with maxBytes 3 the byte at index 3 is a continuation byte, so only "а" (two bytes)
// is kept. The one-byte branch writes one byte per UTF-16 unit and puts '?' for each unmappable
// unit. Each missing character is listed in missing once; the UTF-8 branch never fills missing.
QByteArray encodeText(QStringView text, TextEncoding encoding, qsizetype maxBytes, QString *missing)
{
    QByteArray out;
    if (encoding == TextEncoding::Utf8) {
        out = text.toUtf8();
        if (maxBytes >= 0 && out.size() > maxBytes) {
            qsizetype end = maxBytes;
            // Back to the start of the character the width cuts.
            while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80)
                --end;
            out.truncate(end);
        }
        return out;
    }
    const qsizetype n = maxBytes >= 0 ? std::min(maxBytes, text.size()) : text.size();
    out.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        const int b = singleByte(text[i], encoding);
        out[i] = static_cast<char>(b < 0 ? '?' : b);
        if (b < 0 && missing) {
            // A character beyond the 16-bit range is its two halves.
            const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QStringView c = text.sliced(i, len);
            if (!missing->contains(c))
                missing->append(c);
        }
    }
    return out;
}

// The header length is the 16-bit little-endian value at bytes 8 and 9.
int headerLengthOf(QByteArrayView header)
{
    return le::u16(header, 8);
}

// WithinHeader counts the descriptor slots that fit between kHeaderSize and the smaller of
// headerLength and the buffer. The other walk derives the count from the declared length less the
// header and its end byte, rounded to the nearest whole descriptor so a length a few bytes off
// still gives the right count, and caps it by the bytes present. Both stop early at a slot whose
// first byte is kHeaderEnd.
std::vector<Descriptor> readDescriptors(QByteArrayView bytes, int headerLength, DescriptorWalk walk,
                                        TextEncoding encoding)
{
    qsizetype count = 0;
    if (walk == DescriptorWalk::WithinHeader) {
        const qsizetype end = std::min<qsizetype>(headerLength, bytes.size());
        count = end >= kHeaderSize ? (end - kHeaderSize) / kDescriptorSize : 0;
    } else if (headerLength >= kHeaderSize + 1 && bytes.size() >= kHeaderSize) {
        const qsizetype declared = (headerLength - (kHeaderSize + 1) + kDescriptorSize / 2) / kDescriptorSize;
        count = std::min<qsizetype>(declared, (bytes.size() - kHeaderSize) / kDescriptorSize);
    }
    std::vector<Descriptor> out;
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView d = bytes.sliced(kHeaderSize + kDescriptorSize * i, kDescriptorSize);
        if (d[0] == kHeaderEnd)
            break;
        qsizetype nameEnd = 0;
        // The name takes at most 11 bytes and ends at the first zero byte; the type is at byte 11,
        // the width at 16 and the decimals at 17, both read unsigned.
        while (nameEnd < 11 && d[nameEnd] != '\0')
            ++nameEnd;
        Descriptor f;
        f.name = decodeText(d.first(nameEnd), encoding).trimmed();
        f.type = d[11];
        f.length = static_cast<quint8>(d[16]);
        f.decimals = static_cast<quint8>(d[17]);
        out.push_back(std::move(f));
    }
    return out;
}

// The header is zero-filled and sized for fieldCount descriptors plus the end byte, and its stored
// header length equals that size. Callers fill the descriptors with putDescriptor for indexes
// below fieldCount.
QByteArray newHeader(quint8 version, int fieldCount)
{
    QByteArray h(kHeaderSize + kDescriptorSize * fieldCount + 1, '\0');
    h[0] = static_cast<char>(version);
    le::put16(h, 8, static_cast<quint16>(h.size()));
    h[h.size() - 1] = kHeaderEnd;
    return h;
}

// Names are cut to 10 bytes, so byte 10 keeps the zero from newHeader and ends the name.
void putDescriptor(QByteArray &header, int index, QByteArrayView name, char type, int length, int decimals)
{
    const qsizetype at = kHeaderSize + kDescriptorSize * qsizetype(index);
    const qsizetype n = std::min<qsizetype>(name.size(), 10);
    for (qsizetype c = 0; c < n; ++c)
        header[at + c] = name[c];
    header[at + 11] = type;
    header[at + 16] = static_cast<char>(length);
    header[at + 17] = static_cast<char>(decimals);
}

// The record length is stored 16-bit little-endian at bytes 10 and 11.
void putRecordLength(QByteArray &header, int recordLength)
{
    le::put16(header, 10, static_cast<quint16>(recordLength));
}

// Whole-number N fields are typed by width: N 4 is Smallint, N 9 Integer, N 10 Float, since ten
// digits can exceed the int range. Any N with decimals is Float. An unlisted letter gives Unknown.
FieldType engineType(char type, int length, int decimals)
{
    switch (type) {
    case 'C':
        return FieldType::String;
    case 'N':
        if (decimals > 0)
            return FieldType::Float;
        if (length < 5)
            return FieldType::Smallint;
        if (length < 10)
            return FieldType::Integer;
        return FieldType::Float;
    case 'F':
        return FieldType::Float;
    case 'D':
        return FieldType::Date;
    case 'L':
        return FieldType::Boolean;
    case 'M':
        return FieldType::Memo;
    case 'B':
        return FieldType::Blob; // binary memo: bytes in the memo file
    default:
        return FieldType::Unknown;
    }
}

// Both the buffer and the file must hold at least kHeaderSize + 1 bytes. The date bytes count
// years from 1900, and an impossible day yields an invalid QDate rather than an error. The header
// length must lie within both the file and the buffer.
DbfHeader parseHeader(QByteArrayView bytes, qint64 fileSize, const QString &fileName, TextEncoding encoding)
{
    if (bytes.size() < kHeaderSize + 1 || fileSize < kHeaderSize + 1)
        corrupt(fileName);
    DbfHeader h;
    h.encoding = encoding;
    h.version = static_cast<quint8>(bytes[0]);
    const int y = static_cast<quint8>(bytes[1]), m = static_cast<quint8>(bytes[2]), d = static_cast<quint8>(bytes[3]);
    h.date = QDate(1900 + y, m, d);
    h.recordCount = le::u32(bytes, 4);
    h.headerLength = headerLengthOf(bytes);
    h.recordLength = le::u16(bytes, 10);
    if (h.headerLength < kHeaderSize + 1 || h.recordLength < 1 || h.headerLength > fileSize
        || h.headerLength > bytes.size())
        corrupt(fileName);

    int offset = 1;
    for (const Descriptor &d : readDescriptors(bytes, h.headerLength, DescriptorWalk::WithinHeader, encoding)) {
        DbfField f;
        f.def.name = d.name;
        f.type = d.type;
        if (f.type >= 'a' && f.type <= 'z')
            f.type = static_cast<char>(f.type - 'a' + 'A');
        f.length = d.length;
        f.decimals = d.decimals;
        if (f.type == 'C') {
            // Writers of long character fields keep the high byte of the width
            // in the decimals byte.
            f.length += 256 * f.decimals;
            f.decimals = 0;
        }
        if (f.length < 1)
            corrupt(fileName);
        if (f.def.name.isEmpty())
            f.def.name = QStringLiteral("FIELD") + QString::number(h.fields.size() + 1);
        // Offsets accumulate from 1. A field whose end passes the record length marks the file
        // corrupt, so every kept field's cell lies within a record.
        f.offset = offset;
        offset += f.length;
        if (offset > h.recordLength)
            corrupt(fileName);
        f.def.type = engineType(f.type, f.length, f.decimals);
        f.def.size = f.length;
        f.def.precision = f.decimals;
        f.def.dbfType = f.type;
        h.fields.push_back(std::move(f));
    }

    // A file cut short reads only its whole records: with 250 bytes after the header, a record
    // length of 100 and a declared count of 5, room is 2 and availableRecords is 2.
    const qint64 room = (fileSize - h.headerLength) / h.recordLength;
    h.availableRecords = std::min<qint64>(h.recordCount, std::max<qint64>(room, 0));
    return h;
}

QByteArray buildHeader(const FieldDefs &defs, QDate date, quint32 recordCount, bool withMemo,
                       std::vector<DbfField> *layout)
{
    const qsizetype n = static_cast<qsizetype>(defs.size());
    // The header length has to fit the 16-bit slot at bytes 8 and 9.
    if (kHeaderSize + kDescriptorSize * n + 1 > 0xFFFF)
        throw DbError(QStringLiteral("Слишком много полей для таблицы dBase: ") + QString::number(n));
    QByteArray h = newHeader(withMemo ? 0x83 : 0x03, static_cast<int>(n));
    // The code page mark of Windows-1251, so that other programs read the text right.
    h[29] = static_cast<char>(0xC9);
    std::vector<DbfField> fields;
    int offset = 1;
    for (qsizetype i = 0; i < n; ++i) {
        const FieldDef &d = defs[static_cast<size_t>(i)];
        DbfField f;
        f.def = d;
        // Names are trimmed, upper-cased and encoded in Windows-1251, and must then be 1 to 10
        // bytes long. The layout's name is that encoding read back, so it shows what the file will
        // hold.
        const QByteArray name = toCp1251(ansiUpperCase(d.name.trimmed()));
        if (name.isEmpty() || name.size() > 10)
            throw DbError(QStringLiteral("Недопустимое имя поля dBase: \"") + d.name + u'"');
        switch (d.type) {
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::WideString:
            f.type = 'C';
            // String widths are clamped to 1 through 254, so written C fields never use the
            // high-byte width that parseHeader accepts.
            f.length = std::clamp(d.size, 1, 254);
            break;
        case FieldType::Smallint:
        case FieldType::Word:
            f.type = 'N';
            f.length = d.size > 0 ? std::min(d.size, 19) : 6;
            break;
        case FieldType::Integer:
        case FieldType::AutoInc:
            f.type = 'N';
            f.length = d.size > 0 ? std::min(d.size, 19) : 11;
            break;
        case FieldType::Largeint:
            f.type = 'N';
            f.length = d.size > 0 ? std::min(d.size, 19) : 19;
            break;
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::BCD:
            f.type = 'N';
            f.length = d.size > 0 ? std::min(d.size, 19) : 19;
            // Decimals default to 6 for Float and 2 for Currency and BCD, and are capped at width
            // minus 2: size 5 with precision 6 gives 3 decimals.
            f.decimals = d.precision > 0 ? d.precision : (d.type == FieldType::Float ? 6 : 2);
            f.decimals = std::min(f.decimals, f.length - 2 > 0 ? f.length - 2 : 0);
            break;
        case FieldType::Date:
        case FieldType::DateTime:
            f.type = 'D';
            // DateTime becomes an eight-byte D field; encodeValue keeps only its date.
            f.length = 8;
            break;
        case FieldType::Boolean:
            f.type = 'L';
            f.length = 1;
            break;
        case FieldType::Memo:
        case FieldType::FmtMemo:
            if (!withMemo)
                throw DbError(QStringLiteral("Таблица dBase без файла примечаний не может иметь поле ") + d.name);
            f.type = 'M';
            f.length = 10;
            break;
        case FieldType::Blob:
            if (!withMemo)
                throw DbError(QStringLiteral("Таблица dBase без файла примечаний не может иметь поле ") + d.name);
            f.type = 'B';
            f.length = 10;
            break;
        default:
            throw DbError(QStringLiteral("Тип поля ") + d.name + QStringLiteral(" (") + fieldTypeName(d.type)
                          + QStringLiteral(") не поддерживается таблицами dBase"));
        }
        putDescriptor(h, static_cast<int>(i), name, f.type, f.length, f.decimals);
        f.offset = offset;
        offset += f.length;
        f.def.name = fromCp1251(name);
        // The engine type is derived again from the dBase layout, so the type read back may differ
        // from the one asked for. A Smallint with its default width 6 reads back as Integer, and a
        // DateTime reads back as Date.
        f.def.type = engineType(f.type, f.length, f.decimals);
        f.def.size = f.length;
        f.def.precision = f.decimals;
        f.def.dbfType = f.type;
        fields.push_back(std::move(f));
    }
    // The record length must also fit its 16-bit slot.
    if (offset > 0xFFFF)
        throw DbError(QStringLiteral("Слишком длинная запись таблицы dBase: ") + QString::number(offset));
    putRecordLength(h, offset);
    putDateAndCount(h, date, recordCount);
    // The layout is only filled when the header is built without error.
    if (layout)
        *layout = std::move(fields);
    return h;
}

// An invalid date leaves bytes 1 to 3 as they were. The year is stored as its distance from 1900,
// clamped to 0 through 255, so 2026 gives 126.
void putDateAndCount(QByteArray &header, QDate date, quint32 recordCount)
{
    if (date.isValid()) {
        header[1] = static_cast<char>(std::clamp(date.year() - 1900, 0, 255));
        header[2] = static_cast<char>(date.month());
        header[3] = static_cast<char>(date.day());
    }
    le::put32(header, 4, recordCount);
}

// The first byte, which no field covers, is a blank as well. Every cell of a blank record decodes
// as null in decodeValue.
QByteArray blankRecord(int recordLength)
{
    return QByteArray(recordLength, ' ');
}

// This is true only when readNumberText classes the text as a number; out is set by that call.
bool parseNumber(QStringView text, double &out)
{
    return readNumberText(text, out) == TypedNumber::Number;
}

std::optional<qint64> wideWholeNumber(QByteArrayView text)
{
    // Digits with an optional sign, of a magnitude a double cannot hold
    // exactly (2^53 and beyond) and a 64-bit integer can.
    constexpr qint64 exactInDouble = qint64(1) << 53;
    // Fewer than 16 bytes cannot reach 2^53, which has 16 digits. More than 20 bytes cannot be a
    // signed 64-bit number.
    if (text.size() < 16 || text.size() > 20)
        return std::nullopt;
    qint64 v = 0;
    const char *first = text.data();
    const char *last = first + text.size();
    if (*first == '+')
        ++first;
    // A '+' is skipped, and a '-' is allowed only as the first remaining character. from_chars
    // fails on values past the 64-bit range, which then give nullopt.
    for (const char *c = first; c != last; ++c)
        if ((*c < '0' || *c > '9') && !(c == first && *c == '-'))
            return std::nullopt;
    const auto parsed = std::from_chars(first, last, v);
    // Example: "9007199254740993" is returned as is, while "1234567890123456" is below 2^53 and
    // gives nullopt, since a double holds it exactly.
    if (parsed.ec != std::errc() || parsed.ptr != last || (v < exactInDouble && v > -exactInDouble))
        return std::nullopt;
    return v;
}

QVariant decodeValue(const DbfField &field, QByteArrayView record, TextEncoding encoding)
{
    // A field that reaches past the record's bytes reads as null, not as an error.
    if (field.offset + field.length > record.size())
        return {};
    const QByteArrayView raw = record.sliced(field.offset, field.length);
    switch (field.type) {
    case 'C': {
        // Only trailing blanks and zero bytes are trimmed; leading blanks stay part of the text.
        // An all-blank cell is null.
        qsizetype e = raw.size();
        while (e > 0 && (raw[e - 1] == ' ' || raw[e - 1] == '\0'))
            --e;
        if (e == 0)
            return {};
        return encoding == TextEncoding::Windows1251 ? fromCp1251(raw.first(e)) : decodeText(raw.first(e), encoding);
    }
    case 'N':
    case 'F': {
        const QByteArrayView t = trimmedBytes(raw);
        if (t.isEmpty())
            return {};
        // Plain digits are the common case: read them without a detour through text.
        if (field.def.type == FieldType::Smallint || field.def.type == FieldType::Integer) {
            // The fast path stops at any character other than a leading sign or a digit, for
            // example in "12.0", and then falls through to the general reading below. Integer
            // widths stay under 10 digits, so v cannot overflow here.
            qint64 v = 0;
            bool neg = false, digits = false, ok = true;
            for (qsizetype i = 0; i < t.size(); ++i) {
                const char c = t[i];
                if (i == 0 && (c == '-' || c == '+')) {
                    neg = c == '-';
                } else if (c >= '0' && c <= '9') {
                    v = v * 10 + (c - '0');
                    digits = true;
                } else {
                    ok = false;
                    break;
                }
            }
            if (ok && digits)
                return static_cast<int>(neg ? -v : v);
        }
        // A whole number beyond the 2^53 a double holds exactly (another
        // program's 64-bit identifier) stays the number it is.
        if (field.def.type != FieldType::Smallint && field.def.type != FieldType::Integer)
            if (const std::optional<qint64> whole = wideWholeNumber(t))
                return *whole;
        double v = 0;
        const char *first = t.data();
        const char *last = first + t.size();
        // from_chars has to use up the whole trimmed text. A leading plus or a decimal comma makes
        // it fail, and parseNumber then reads the text.
        const auto parsed = std::from_chars(first, last, v);
        if (parsed.ec != std::errc() || parsed.ptr != last || !std::isfinite(v)) {
            // Rarer forms: a plus sign, a decimal comma.
            if (!parseNumber(QString::fromLatin1(t), v))
                return {};
        }
        // "12.0" in an integer column gives int 12, while "12.5" stays the double 12.5.
        if (field.def.type == FieldType::Smallint || field.def.type == FieldType::Integer) {
            // A fraction in an integer column (another program's rounding): keep the value.
            if (v == std::floor(v) && std::fabs(v) < 2147483648.0)
                return static_cast<int>(v);
        }
        return v;
    }
    case 'D': {
        const QByteArrayView t = trimmedBytes(raw);
        // The date must be exactly eight characters, yyyyMMdd. An impossible date such as
        // "20230230" reads as null.
        if (t.size() != 8)
            return {};
        const QDate d = QDate::fromString(QString::fromLatin1(t), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case 'L': {
        // T, t, Y and y read as true; F, f, N and n as false; a blank or any other byte is null.
        const char c = raw[0];
        if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
            return true;
        if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
            return false;
        return {};
    }
    case 'M':
    case 'B': {
        const QByteArrayView t = trimmedBytes(raw);
        if (t.isEmpty())
            return {};
        // The cell holds the memo block number. Non-digits, a value over 0x7FFFFFFF, or 0 all give
        // null, and a valid number is returned as qint64.
        qint64 block = 0;
        for (char c : t) {
            if (c < '0' || c > '9')
                return {};
            block = block * 10 + (c - '0');
            if (block > 0x7FFFFFFF)
                return {};
        }
        return block > 0 ? QVariant(block) : QVariant();
    }
    default: {
        // Cells of any other letter come back as trimmed text in the table's encoding.
        const QByteArrayView t = trimmedBytes(raw);
        return t.isEmpty() ? QVariant() : QVariant(decodeText(t, encoding));
    }
    }
}

QString textOverflow(const QString &field, int width, QStringView text, TextEncoding encoding)
{
    // The result is empty when the text fits. Otherwise fits is the text cut to the width and
    // decoded back, so a cut never shows half a letter: "Москва" in a Windows-1251 C 4 field shows
    // "Моск". UTF-8 tables count bytes and one-byte tables count characters; the two are equal in
    // a one-byte encoding.
    const QByteArray bytes = encodeText(text, encoding);
    if (bytes.size() <= width)
        return {};
    const QString fits = decodeText(encodeText(text, encoding, std::max(width, 0)), encoding);
    const QString head = QStringLiteral("Значение \"") + cutText(text) + QStringLiteral("\" не помещается в ") + field;
    const QString tail = QStringLiteral("; помещается \"") + fits + u'"';
    if (encoding == TextEncoding::Utf8)
        return head + QStringLiteral(": в кодировке UTF-8 таблицы поле вмещает байт - ") + QString::number(width) +
               QStringLiteral(", значение занимает - ") + QString::number(bytes.size()) + tail;
    return head + QStringLiteral(": поле вмещает знаков - ") + QString::number(width) +
           QStringLiteral(", в значении - ") + QString::number(bytes.size()) + tail;
}

void encodeValue(const DbfField &field, QByteArray &record, const QVariant &value, TextEncoding encoding)
{
    if (field.offset + field.length > record.size())
        throw DbError(QStringLiteral("Запись короче, чем требует ") + fieldLabel(field));
    // Fills a blank cell of the field's width and places the bytes at its left or right end.
    // Longer input is cut to the width, so every branch checks the size before calling put.
    auto put = [&](const QByteArray &bytes, bool rightAlign) {
        QByteArray cell(field.length, ' ');
        const qsizetype n = std::min<qsizetype>(bytes.size(), field.length);
        if (rightAlign)
            std::copy(bytes.begin(), bytes.begin() + n, cell.begin() + (field.length - n));
        else
            std::copy(bytes.begin(), bytes.begin() + n, cell.begin());
        std::copy(cell.begin(), cell.end(), record.begin() + field.offset);
    };
    const bool isNull = !value.isValid() || value.isNull();
    switch (field.type) {
    case 'C': {
        if (isNull) {
            put({}, false);
            return;
        }
        const QString text = value.toString();
        QString missing;
        // The text is encoded without a width limit, so both missing characters and an overflow
        // are found before anything is written.
        const QByteArray bytes = encodeText(text, encoding, -1, &missing);
        // A "?" in place of a character is a change nobody asked for.
        if (!missing.isEmpty())
            throw DbError(QStringLiteral("В значении \"") + text + QStringLiteral("\" есть знаки, которых нет в кодировке ")
                          + encodingName(encoding) + QStringLiteral(" таблицы: ") + missing + QStringLiteral(" - ")
                          + fieldLabel(field));
        // So is a text cut at the field's width.
        if (bytes.size() > field.length)
            throw DbError(textOverflow(fieldLabel(field), field.length, text, encoding));
        put(bytes, false);
        return;
    }
    case 'N':
    case 'F': {
        if (isNull) {
            put({}, true);
            return;
        }
        double v = 0;
        const int typeId = value.metaType().id();
        // A whole number a double would round (beyond 2^53), given as such
        // or typed, goes into a field without decimals digit for digit.
        if (field.decimals <= 0) {
            std::optional<qint64> whole;
            if (typeId == QMetaType::LongLong || typeId == QMetaType::ULongLong)
                whole = value.toLongLong();
            else if (typeId == QMetaType::QString || typeId == QMetaType::QByteArray)
                whole = wideWholeNumber(value.toString().trimmed().toLatin1());
            if (whole && (typeId != QMetaType::ULongLong || value.toULongLong() <= quint64(INT64_MAX))) {
                const QByteArray text = QByteArray::number(*whole);
                if (text.size() > field.length)
                    throw DbError(QStringLiteral("Значение ") + QString::fromLatin1(text)
                                  + QStringLiteral(" не помещается в ") + fieldLabel(field));
                put(text, true);
                return;
            }
        }
        if (typeId == QMetaType::QString || typeId == QMetaType::QByteArray) {
            const QString text = value.toString();
            // A blank text clears the number cell instead of being refused as no number.
            if (text.trimmed().isEmpty()) {
                put({}, true);
                return;
            }
            if (!parseNumber(text, v))
                throw DbError(QStringLiteral("Значение \"") + text + QStringLiteral("\" не является числом: ")
                              + fieldLabel(field) + QStringLiteral("; допустимо: ") + numberTextForms());
        } else if (typeId == QMetaType::Bool) {
            // A logical value is written as 1 or 0.
            v = value.toBool() ? 1 : 0;
        } else {
            bool ok = false;
            v = value.toDouble(&ok);
            if (!ok)
                throw DbError(QStringLiteral("Значение \"") + value.toString()
                              + QStringLiteral("\" не является числом: ") + fieldLabel(field));
        }
        if (!std::isfinite(v))
            throw DbError(QStringLiteral("Недопустимое число для: ") + fieldLabel(field));
        // Magnitudes from 1e18 up are refused before fixedFigure is called.
        if (std::fabs(v) >= 1e18)
            throw DbError(QStringLiteral("Значение ") + QString::number(v, 'g', 17)
                          + QStringLiteral(" не помещается в ") + fieldLabel(field));
        // The figure the value stands for, rounded as every figure shown is
        // (halves away from zero): 612.5 m² / 10000 is binary 0.06124999...,
        // whose figure 0.06125 is stored 0.0613 with four decimals, as
        // Статистика shows it; 2.5 in a whole-number field is 3.
        const std::string figure = fixedFigure(v, std::max(field.decimals, 0));
        const QString text = QString::fromLatin1(figure.data(), static_cast<qsizetype>(figure.size()));
        // A figure wider than the field is refused, not cut: 123456 in an N 5 field gives six
        // digits and raises DbError.
        if (text.size() > field.length)
            throw DbError(QStringLiteral("Значение ") + text + QStringLiteral(" не помещается в ") + fieldLabel(field));
        put(text.toLatin1(), true);
        return;
    }
    case 'D': {
        if (isNull) {
            put({}, false);
            return;
        }
        QDate d;
        // A QDateTime keeps only its date, and numbers are read as day counts through
        // daysToDateTime. Anything else is read as date text, where a blank text clears the cell.
        switch (value.metaType().id()) {
        case QMetaType::QDate:
            d = value.toDate();
            break;
        case QMetaType::QDateTime:
            d = value.toDateTime().date();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
            d = daysToDateTime(value.toDouble()).date();
            break;
        default: {
            const QString t = value.toString().trimmed();
            if (t.isEmpty()) {
                put({}, false);
                return;
            }
            d = readDateText(t);
        }
        }
        // Years outside 1 through 9999 would not fit the eight-digit yyyyMMdd form.
        if (!d.isValid() || d.year() < 1 || d.year() > 9999)
            throw DbError(QStringLiteral("Значение \"") + value.toString() + QStringLiteral("\" не является датой: ")
                          + fieldLabel(field) + QStringLiteral("; допустимо: ") + dateTextForms());
        put(d.toString(QStringLiteral("yyyyMMdd")).toLatin1(), false);
        return;
    }
    case 'L': {
        if (isNull) {
            put({}, false);
            return;
        }
        bool b = false;
        // Only a QString goes through readLogicalText; every other type is taken by
        // QVariant::toBool.
        if (value.metaType().id() == QMetaType::QString) {
            const QString t = value.toString();
            if (trimBlank(t).isEmpty()) {
                put({}, false);
                return;
            }
            // A word that is no logical value is refused, not taken for false.
            const std::optional<bool> read = readLogicalText(t);
            if (!read)
                throw DbError(QStringLiteral("Значение \"") + t + QStringLiteral("\" не является логическим: ")
                              + fieldLabel(field) + QStringLiteral("; допустимо: ") + logicalTextForms());
            b = *read;
        } else {
            b = value.toBool();
        }
        put(b ? "T" : "F", false);
        return;
    }
    case 'M':
    case 'B': {
        // The caller stores the text in the memo file and passes its block number.
        if (isNull) {
            put({}, true);
            return;
        }
        // The block number is written as right-aligned digits; null leaves the cell blank.
        put(QByteArray::number(value.toLongLong()), true);
        return;
    }
    default:
        // Cells of a letter not listed here cannot be written and raise DbError.
        throw DbError(QStringLiteral("Поле ") + field.def.name + QStringLiteral(" типа \"")
                      + QChar(QLatin1Char(field.type)) + QStringLiteral("\" не может быть записано"));
    }
}

} // namespace platform::db::dbf
