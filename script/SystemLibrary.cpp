/*
 * Registers the script's built-in runtime library: 64 routines in six categories, plus 25 named
 * Integer constants. Each row of kFunctions pairs an Fn tag with its declaration text. The
 * TFunctions constructor hands that text to AddMethod with a lambda that captures the tag, so
 * every script call comes back through the single `call` switch. That switch reads arguments from
 * the method helper's parameters and writes var parameters back with SetParam. Small helpers keep
 * string positions 1-based, hold sizes to the script's string and array limits, and turn
 * out-of-range floats and dates into conversion errors.
 */
#include "script/SystemLibrary.h"

#include "platform/Automation.h"
#include "platform/DateTimeFormat.h"
#include "platform/Environment.h"
#include "platform/NumberFormat.h"
#include "platform/TextCodec.h"
#include "platform/TextFormat.h"
#include "platform/TextSearch.h"
#include "platform/UserAnswers.h"
#include "script/ScriptTools.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace script {

using platform::VarBound;
using platform::VarType;

namespace {

// One tag per library routine, dispatched on by `call`. A new routine needs a value here, a row in
// kFunctions and a case in `call`; a tag with no case falls through to call's final `return
// Variant(0)`.
enum class Fn {
    // ctConv
    IntToStr, FloatToStr, DateToStr, TimeToStr, DateTimeToStr, VarToStr, StrToInt, StrToFloat, StrToDate,
    StrToTime, StrToDateTime,
    // ctFormat
    Format, FormatFloat, FormatDateTime, FormatMaskText,
    // ctDate
    EncodeDate, DecodeDate, EncodeTime, DecodeTime, Date, Time, Now, DayOfWeek, IsLeapYear, DaysInMonth,
    // ctString
    Length, Copy, Pos, Delete, DeleteStr, Insert, Uppercase, Lowercase, Trim, NameCase, CompareText, Chr, Ord,
    SetLength,
    // ctMath
    Round, Trunc, Int, Frac, Sqrt, Abs, Sin, Cos, ArcTan, Tan, Exp, Ln, Pi,
    // ctOther
    Inc, Dec, RaiseException, ShowMessage, Randomize, Random, ValidInt, ValidFloat, ValidDate, CreateOleObject,
    VarArrayCreate, VarType,
};

// A row of the library: `syntax` goes to AddMethod as the routine's declaration, and `category`
// goes with it.
struct Declaration {
    Fn fn;
    const char *category;
    const char *syntax;
};

// In the order of registration.
const Declaration kFunctions[] = {
    {Fn::IntToStr, "ctConv", "function IntToStr(i: Integer): String"},
    {Fn::FloatToStr, "ctConv", "function FloatToStr(e: Extended): String"},
    {Fn::DateToStr, "ctConv", "function DateToStr(e: Extended): String"},
    {Fn::TimeToStr, "ctConv", "function TimeToStr(e: Extended): String"},
    {Fn::DateTimeToStr, "ctConv", "function DateTimeToStr(e: Extended): String"},
    {Fn::VarToStr, "ctConv", "function VarToStr(v: Variant): String"},
    {Fn::StrToInt, "ctConv", "function StrToInt(s: String): Integer"},
    {Fn::StrToFloat, "ctConv", "function StrToFloat(s: String): Extended"},
    {Fn::StrToDate, "ctConv", "function StrToDate(s: String): Extended"},
    {Fn::StrToTime, "ctConv", "function StrToTime(s: String): Extended"},
    {Fn::StrToDateTime, "ctConv", "function StrToDateTime(s: String): Extended"},

    {Fn::Format, "ctFormat", "function Format(Fmt: String; Args: array): String"},
    {Fn::FormatFloat, "ctFormat", "function FormatFloat(Fmt: String; Value: Extended): String"},
    {Fn::FormatDateTime, "ctFormat", "function FormatDateTime(Fmt: String; DateTime: TDateTime): String"},
    {Fn::FormatMaskText, "ctFormat", "function FormatMaskText(EditMask: string; Value: string): string"},

    {Fn::EncodeDate, "ctDate", "function EncodeDate(Year, Month, Day: Word): TDateTime"},
    {Fn::DecodeDate, "ctDate", "procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)"},
    {Fn::EncodeTime, "ctDate", "function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime"},
    {Fn::DecodeTime, "ctDate", "procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)"},
    {Fn::Date, "ctDate", "function Date: TDateTime"},
    {Fn::Time, "ctDate", "function Time: TDateTime"},
    {Fn::Now, "ctDate", "function Now: TDateTime"},
    {Fn::DayOfWeek, "ctDate", "function DayOfWeek(aDate: TDateTime): Integer"},
    {Fn::IsLeapYear, "ctDate", "function IsLeapYear(Year: Word): Boolean"},
    {Fn::DaysInMonth, "ctDate", "function DaysInMonth(nYear, nMonth: Integer): Integer"},

    {Fn::Length, "ctString", "function Length(s: Variant): Integer"},
    {Fn::Copy, "ctString", "function Copy(s: String; from, count: Integer): String"},
    {Fn::Pos, "ctString", "function Pos(substr, s: String): Integer"},
    {Fn::Delete, "ctString", "procedure Delete(var s: String; from, count: Integer)"},
    {Fn::DeleteStr, "ctString", "procedure DeleteStr(var s: String; from, count: Integer)"},
    {Fn::Insert, "ctString", "procedure Insert(s: String; var s2: String; pos: Integer)"},
    {Fn::Uppercase, "ctString", "function Uppercase(s: String): String"},
    {Fn::Lowercase, "ctString", "function Lowercase(s: String): String"},
    {Fn::Trim, "ctString", "function Trim(s: String): String"},
    {Fn::NameCase, "ctString", "function NameCase(s: String): String"},
    {Fn::CompareText, "ctString", "function CompareText(s, s1: String): Integer"},
    {Fn::Chr, "ctString", "function Chr(i: Integer): Char"},
    {Fn::Ord, "ctString", "function Ord(ch: Char): Integer"},
    {Fn::SetLength, "ctString", "procedure SetLength(var S: Variant; L: Integer)"},

    {Fn::Round, "ctMath", "function Round(e: Extended): Integer"},
    {Fn::Trunc, "ctMath", "function Trunc(e: Extended): Integer"},
    {Fn::Int, "ctMath", "function Int(e: Extended): Integer"},
    {Fn::Frac, "ctMath", "function Frac(X: Extended): Extended"},
    {Fn::Sqrt, "ctMath", "function Sqrt(e: Extended): Extended"},
    {Fn::Abs, "ctMath", "function Abs(e: Extended): Extended"},
    {Fn::Sin, "ctMath", "function Sin(e: Extended): Extended"},
    {Fn::Cos, "ctMath", "function Cos(e: Extended): Extended"},
    {Fn::ArcTan, "ctMath", "function ArcTan(X: Extended): Extended"},
    {Fn::Tan, "ctMath", "function Tan(X: Extended): Extended"},
    {Fn::Exp, "ctMath", "function Exp(X: Extended): Extended"},
    {Fn::Ln, "ctMath", "function Ln(X: Extended): Extended"},
    {Fn::Pi, "ctMath", "function Pi: Extended"},

    {Fn::Inc, "ctOther", "procedure Inc(var i: Integer; incr: Integer = 1)"},
    {Fn::Dec, "ctOther", "procedure Dec(var i: Integer; decr: Integer = 1)"},
    {Fn::RaiseException, "ctOther", "procedure RaiseException(Param: String)"},
    {Fn::ShowMessage, "ctOther", "procedure ShowMessage(Msg: Variant)"},
    {Fn::Randomize, "ctOther", "procedure Randomize"},
    {Fn::Random, "ctOther", "function Random: Extended"},
    {Fn::ValidInt, "ctOther", "function ValidInt(cInt: String): Boolean"},
    {Fn::ValidFloat, "ctOther", "function ValidFloat(cFlt: String): Boolean"},
    {Fn::ValidDate, "ctOther", "function ValidDate(cDate: String): Boolean"},
    {Fn::CreateOleObject, "ctOther", "function CreateOleObject(ClassName: String): Variant"},
    {Fn::VarArrayCreate, "ctOther", "function VarArrayCreate(Bounds: Array; Typ: Integer): Variant"},
    {Fn::VarType, "ctOther", "function VarType(V: Variant): Integer"},
};
// The enum has 64 values (11 + 4 + 10 + 14 + 13 + 12), so a row added or lost without updating
// this count stops the build.
static_assert(std::size(kFunctions) == 64);

// Each name is registered as an Integer constant with its number, so scripts can write the names
// in place of the raw numbers, for example as VarArrayCreate's kind.
const struct {
    const char *name;
    int value;
} kVariantKinds[] = {
    {"varEmpty", 0},     {"varNull", 1},       {"varSmallint", 2},  {"varInteger", 3},  {"varSingle", 4},
    {"varDouble", 5},    {"varCurrency", 6},   {"varDate", 7},      {"varOleStr", 8},   {"varDispatch", 9},
    {"varError", 10},    {"varBoolean", 11},   {"varVariant", 12},  {"varUnknown", 13}, {"varShortInt", 16},
    {"varByte", 17},     {"varWord", 18},      {"varLongWord", 19}, {"varInt64", 20},   {"varStrArg", 72},
    {"varString", 256},  {"varAny", 257},      {"varTypeMask", 4095}, {"varArray", 8192}, {"varByRef", 16384},
};
// Keeps the table's size pinned, as kFunctions' assert does.
static_assert(std::size(kVariantKinds) == 25);

// Month lengths of a common year, January first.
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Gregorian rule: 2024 is leap (divisible by 4); 1900 is not (divisible by 100 but not 400); 2000
// is (divisible by 400).
bool isLeapYear(qint64 year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// A whole float as a 64-bit integer (an Integer when it fits 32 bits, as
// the amounts of most scripts do); beyond 64 bits, or no number, the
// invalid floating-point operation.
Variant wholeNumber(double value)
{
    // Written as a negated range test so that NaN, which fails every comparison, also throws. The
    // upper bound is exclusive because 2^63 itself does not fit a qint64, while -2^63 does.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        throw platform::ConvertError(QStringLiteral("Недопустимая операция с плавающей точкой"));
    return Variant(static_cast<qint64>(value));
}

// The same conversion error as wholeNumber's; Sqrt and Ln raise it for arguments outside their
// domain.
[[noreturn]] void invalidFloatOperation()
{
    throw platform::ConvertError(QStringLiteral("Недопустимая операция с плавающей точкой"));
}

// The code-page character of a code, and the code of a character.
QString chr(int code)
{
    // Only the low byte counts: 321 & 0xFF is 65, so Chr(321) gives the same character as Chr(65),
    // and Chr(-1) gives byte 255. The byte is then decoded as code page 1251.
    const char byte = static_cast<char>(code & 0xFF);
    return platform::fromCp1251(QByteArrayView(&byte, 1));
}

// Ord looks at the first character only and raises a conversion error on empty text.
int ord(const QString &text)
{
    if (text.isEmpty())
        throw platform::ConvertError(QStringLiteral("Нет символа в пустой строке"));
    // A character that cp1251Byte reports as negative (outside the code page) yields the code of
    // '?', which is 63.
    const int byte = platform::cp1251Byte(text.front());
    return byte < 0 ? '?' : byte;
}

// Copy, Delete and Insert count from 1 and keep within the text.
QString copy(const QString &s, int from, int count)
{
    // A start below 1 is moved to 1 while the count is kept, so Copy('abcdef', 0, 3) gives 'abc'.
    // A count running past the end is cut by mid: Copy('abc', 2, 10) gives 'bc'.
    if (from < 1)
        from = 1;
    if (count <= 0 || from > s.size())
        return QString();
    return s.mid(from - 1, count);
}

QString deleted(QString s, int from, int count)
{
    // A start outside 1..length or a non-positive count leaves the text unchanged. Otherwise
    // Delete('abcdef', 2, 3) removes positions 2 to 4 and leaves 'aef'.
    if (from < 1 || from > s.size() || count <= 0)
        return s;
    s.remove(from - 1, count);
    return s;
}

QString inserted(const QString &what, QString s, int pos)
{
    // The position is clamped to 1..length+1, so Insert('X', 'abc', 0) gives 'Xabc' and a position
    // of 99 appends, giving 'abcX'.
    pos = std::clamp(pos, 1, static_cast<int>(s.size()) + 1);
    s.insert(pos - 1, what);
    return s;
}

// The whole text is lowered first, then the first character and each one after a space is raised:
// 'jOHN smith' becomes 'John Smith'. Only a space separates words, so 'anne-marie' becomes
// 'Anne-marie'.
QString nameCase(const QString &s)
{
    QString out = platform::ansiLowerCase(s);
    for (qsizetype i = 0; i < out.size(); ++i)
        if (i == 0 || out[i - 1] == u' ')
            out[i] = platform::ansiUpperChar(out[i]);
    return out;
}

// The values of a Format call's array (none for anything else).
std::vector<platform::FormatArg> formatArguments(const Variant &args)
{
    // Reads the first dimension from its low bound to its high bound in order. The max with 0
    // keeps reserve from receiving a negative count.
    if (!args.isArray())
        return {};
    const VarBound bound = args.arrayBound(1);
    std::vector<Variant> values;
    values.reserve(static_cast<size_t>(std::max<qint64>(0, bound.count())));
    for (int i = bound.low; i <= bound.high; ++i) {
        const int index[1] = {i};
        values.push_back(args.arrayGet(index));
    }
    return VariantArrayToArguments(values);
}

// The element count of the bounds (none of them reversed), counted only
// up to just past what a script's array may hold.
qint64 elementCount(const std::vector<VarBound> &bounds)
{
    // Multiplies the dimensions' counts, capping the running product at one past the limit after
    // each step. For example, 0..9 by 1..5 gives 10 * 5 = 50, while any product over the limit
    // stays at kMaxArrayElements + 1.
    qint64 count = 1;
    for (const VarBound &d : bounds)
        count = std::min(count * d.count(), kMaxArrayElements + 1);
    return count;
}

// The bounds array holds low/high pairs in order: [0, 9, 1, 5] makes a two-dimensional array of
// 0..9 by 1..5. An empty array, a single value or an odd count raises the bounds error before any
// element is read.
Variant varArrayCreate(const Variant &boundsValue, int kind)
{
    if (!boundsValue.isArray())
        throw platform::VariantError(QStringLiteral("Не указаны границы массива variant"));
    const VarBound b = boundsValue.arrayBound(1);
    if (b.count() < 2 || b.count() % 2 != 0)
        throw platform::VariantError(QStringLiteral("Не указаны границы массива variant"));
    std::vector<VarBound> bounds;
    // Steps by two from the low index; `i + 1 <= high` guarantees each pair's high element exists.
    for (int i = b.low; i + 1 <= b.high; i += 2) {
        const int lo[1] = {i}, hi[1] = {i + 1};
        bounds.push_back(VarBound{boundsValue.arrayGet(lo).toInt(), boundsValue.arrayGet(hi).toInt()});
    }
    // Bounds that make no array ([5, 1]) raise the index error there.
    if (std::all_of(bounds.begin(), bounds.end(), [](const VarBound &d) { return d.count() >= 0; }))
        CheckArrayElements(elementCount(bounds));
    // Only the low 12 bits of the kind are kept, so flag bits such as varArray's 8192 are dropped
    // before the array is built.
    return Variant::array(bounds, static_cast<VarType>(kind & 0x0FFF));
}

// The date part and the time part of a value, as Date and Time give them.
double datePart(double value)
{
    // Truncation toward zero, the same split Time uses below.
    return std::trunc(value);
}

// A value that the date functions write or take apart must fall within the
// calendar (the years 1 to 9999); another raises the conversion error of an
// invalid date.
double calendarDate(const Variant &value)
{
    // Every date-taking conversion except TimeToStr and DecodeTime goes through this check. The
    // error message shows the offending value formatted by floatToStr.
    const double date = value.toDouble();
    if (!platform::isCalendarDate(date))
        throw platform::ConvertError(QStringLiteral("'%1' is not a valid date").arg(platform::floatToStr(date)));
    return date;
}

// Any std::exception thrown by `read` counts as a rejection; any other exception propagates.
// Whatever `read` produces is discarded.
template <class F>
bool accepts(F &&read)
{
    try {
        read();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// `arg(i)` is a reference to the i-th parameter's current value. Procedures return Variant::null()
// after writing their var parameters with SetParam. A thrown error leaves the switch at once,
// without writing back any further parameters.
Variant call(Fn fn, TfsMethodHelper &m)
{
    const auto arg = [&m](int i) -> const Variant & { return m.Param(i)->Value; };
    switch (fn) {
    case Fn::IntToStr: return Variant(QString::number(arg(0).toInt64()));
    case Fn::FloatToStr: return Variant(platform::floatToStr(arg(0).toDouble()));
    case Fn::DateToStr: return Variant(platform::dateToStr(calendarDate(arg(0))));
    case Fn::TimeToStr: return Variant(platform::timeToStr(arg(0).toDouble()));
    case Fn::DateTimeToStr: return Variant(platform::dateTimeToStr(calendarDate(arg(0))));
    // Null becomes the empty string instead of going through toString.
    case Fn::VarToStr: return Variant(arg(0).isNull() ? QString() : arg(0).toString());
    case Fn::StrToInt: return Variant(platform::strToInt(arg(0).toString()));
    case Fn::StrToFloat: return Variant(platform::strToFloat(arg(0).toString()));
    // The string-to-date conversions wrap their result with Variant::date, so the value carries
    // the date kind rather than being a plain float.
    case Fn::StrToDate: return Variant::date(platform::strToDate(arg(0).toString()));
    case Fn::StrToTime: return Variant::date(platform::strToTime(arg(0).toString()));
    case Fn::StrToDateTime: return Variant::date(platform::strToDateTime(arg(0).toString()));

    // The float conversions take whole numbers: an amount summed from whole
    // values is one in a language without types.
    case Fn::Format:
        // Within the length of a script's strings, said in its words.
        try {
            // The platform formatter is given the script's string limit. When it reports an
            // overlong result, CheckStringLength sees the length first so the script's own length
            // error can be raised; if that check returns, the original error is rethrown.
            return Variant(platform::format(arg(0).toString(), formatArguments(arg(1)), true, kMaxStringLength));
        } catch (const platform::FormatTooLong &e) {
            CheckStringLength(e.length);
            throw;
        }
    case Fn::FormatFloat: return Variant(platform::formatNumber(arg(0).toString(), arg(1).toDouble()));
    case Fn::FormatDateTime: return Variant(platform::formatDateTime(arg(0).toString(), calendarDate(arg(1))));
    case Fn::FormatMaskText: return Variant(platform::formatMaskText(arg(0).toString(), arg(1).toString()));

    // A false from tryEncodeDate (for example, month 13 or 31 February) becomes a conversion
    // error. Otherwise the value comes back with the date kind.
    case Fn::EncodeDate: {
        double value = 0;
        if (!platform::tryEncodeDate(arg(0).toInt(), arg(1).toInt(), arg(2).toInt(), value))
            throw platform::ConvertError(QStringLiteral("Недопустимый аргумент для кодирования даты"));
        return Variant::date(value);
    }
    case Fn::EncodeTime: {
        double value = 0;
        if (!platform::tryEncodeTime(arg(0).toInt(), arg(1).toInt(), arg(2).toInt(), arg(3).toInt(), value))
            throw platform::ConvertError(QStringLiteral("Недопустимый аргумент для кодирования времени"));
        return Variant::date(value);
    }
    // Parameters 1 to 3 are var parameters; each part is stored as a 16-bit Word.
    case Fn::DecodeDate: {
        const platform::DateTimeParts p = platform::decodeDateTime(calendarDate(arg(0)));
        m.SetParam(1, Variant::word(static_cast<std::uint16_t>(p.year)));
        m.SetParam(2, Variant::word(static_cast<std::uint16_t>(p.month)));
        m.SetParam(3, Variant::word(static_cast<std::uint16_t>(p.day)));
        return Variant::null();
    }
    // Splits the time of day into four Word var parameters, reading the value without the calendar
    // check.
    case Fn::DecodeTime: {
        const platform::DateTimeParts p = platform::decodeDateTime(arg(0).toDouble());
        m.SetParam(1, Variant::word(static_cast<std::uint16_t>(p.hour)));
        m.SetParam(2, Variant::word(static_cast<std::uint16_t>(p.minute)));
        m.SetParam(3, Variant::word(static_cast<std::uint16_t>(p.second)));
        m.SetParam(4, Variant::word(static_cast<std::uint16_t>(p.msec)));
        return Variant::null();
    }
    case Fn::Date: return Variant::date(platform::today());
    case Fn::Time: {
        const double now = platform::now();
        // Leaves only the fraction of the day: a now of 45000.75 gives 0.75, the time of day
        // without the date.
        return Variant::date(now - datePart(now));
    }
    case Fn::Now: return Variant::date(platform::now());
    case Fn::DayOfWeek: return Variant(platform::decodeDateTime(calendarDate(arg(0))).dayOfWeek);
    case Fn::IsLeapYear: return Variant(isLeapYear(arg(0).toInt64()));
    // The month is checked before indexing, which keeps the index within 0..11. February 2024
    // gives 28 + 1 = 29; month 0 or 13 raises.
    case Fn::DaysInMonth: {
        const qint64 year = arg(0).toInt64();
        const qint64 month = arg(1).toInt64();
        if (month < 1 || month > 12)
            throw platform::ConvertError(QStringLiteral("Недопустимый номер месяца: %1").arg(month));
        return Variant(kDaysInMonth[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0));
    }

    // For an array, the element count of its first dimension. A string is measured raw, without
    // conversion; any other value is converted to text and that text is measured.
    case Fn::Length: {
        const Variant &v = arg(0);
        if (v.isArray())
            return Variant(v.arrayBound(1).count());
        return Variant(static_cast<int>(v.isString() ? v.rawString().size() : v.toString().size()));
    }
    case Fn::Copy: return Variant(copy(arg(0).toString(), arg(1).toInt(), arg(2).toInt()));
    // An empty substring gives 0. Otherwise findText's result is shifted by one to the 1-based
    // position the script sees.
    case Fn::Pos: {
        const QString what = arg(0).toString();
        return Variant(what.isEmpty() ? 0 : static_cast<int>(platform::findText(arg(1).toString(), what)) + 1);
    }
    // Delete and DeleteStr share one implementation; parameter 0 is the var text, rewritten whole.
    case Fn::Delete:
    case Fn::DeleteStr: m.SetParam(0, Variant(deleted(arg(0).toString(), arg(1).toInt(), arg(2).toInt()))); return Variant::null();
    case Fn::Insert: {
        const QString what = arg(0).toString();
        const QString into = arg(1).toString();
        // The combined length is checked before the new text is built, so an oversized result
        // raises instead of being allocated.
        CheckNewString(qint64(what.size()) + into.size());
        m.SetParam(1, Variant(inserted(what, into, arg(2).toInt())));
        return Variant::null();
    }
    case Fn::Uppercase: return Variant(platform::ansiUpperCase(arg(0).toString()));
    case Fn::Lowercase: return Variant(platform::ansiLowerCase(arg(0).toString()));
    case Fn::Trim: return Variant(platform::trimBlank(arg(0).toString()).toString());
    case Fn::NameCase: return Variant(nameCase(arg(0).toString()));
    case Fn::CompareText: return Variant(platform::ansiCompareText(arg(0).toString(), arg(1).toString()));
    case Fn::Chr: return Variant(chr(arg(0).toInt()));
    case Fn::Ord: return Variant(ord(arg(0).toString()));
    // A negative length empties a string. For an array, the length sets how many elements the last
    // dimension holds.
    case Fn::SetLength: {
        Variant v = arg(0);
        const int asked = arg(1).toInt();
        const int length = std::max(0, asked);
        if (v.isString()) {
            QString text = v.toString();
            // Shrinking only truncates, so no size check is needed there.
            if (text.size() > length) {
                text.truncate(length);
            } else {
                CheckNewString(length);
                // Padded in blocks, the host asked between them: a string
                // of a hundred million characters takes a while.
                text.reserve(length);
                platform::WorkSteps work;
                // Growing from empty to 3,000,000 takes three resizes of at most 1,048,576
                // characters each (to 1,048,576, then 2,097,152, then 3,000,000), with a work step
                // reported after each.
                while (text.size() < length) {
                    text.resize(std::min<qsizetype>(length, text.size() + (qsizetype(1) << 20)), u' ');
                    work.Steps(1024);
                }
            }
            // A text that came in with the OleStr kind is written back with that kind.
            m.SetParam(0, v.type() == VarType::OleStr ? Variant::oleStr(text) : Variant(text));
        } else {
            std::vector<VarBound> bounds;
            for (int d = 1; d <= v.arrayDimensions(); ++d)
                bounds.push_back(v.arrayBound(d));
            // The new high bound of the last dimension; a negative length
            // makes no array, which the redimension refuses with the index
            // error.
            const int high = static_cast<int>(std::clamp<qint64>(qint64(bounds.back().low) + asked - 1,
                                                                 std::numeric_limits<int>::min(),
                                                                 std::numeric_limits<int>::max()));
            bounds.back().high = high;
            if (asked >= 0)
                CheckArrayElements(elementCount(bounds));
            v.arrayRedim(high);
            m.SetParam(0, v);
        }
        return Variant::null();
    }

    // Halves to the even neighbour (the rounding mode in force).
    case Fn::Round: return wholeNumber(std::nearbyint(arg(0).toDouble()));
    // Truncates toward zero, so -2.7 gives -2; the range check is the same as Round's.
    case Fn::Trunc: return wholeNumber(std::trunc(arg(0).toDouble()));
    // The truncated value stays a float, so the 64-bit range check of Trunc does not apply.
    case Fn::Int: return Variant(std::trunc(arg(0).toDouble()));
    case Fn::Frac: {
        const double x = arg(0).toDouble();
        return Variant(x - std::trunc(x));
    }
    case Fn::Sqrt: {
        const double x = arg(0).toDouble();
        if (x < 0)
            invalidFloatOperation();
        return Variant(std::sqrt(x));
    }
    case Fn::Abs: return Variant(std::fabs(arg(0).toDouble()));
    case Fn::Sin: return Variant(std::sin(arg(0).toDouble()));
    case Fn::Cos: return Variant(std::cos(arg(0).toDouble()));
    case Fn::ArcTan: return Variant(std::atan(arg(0).toDouble()));
    case Fn::Tan: {
        const double x = arg(0).toDouble();
        // Computed as sine over cosine.
        return Variant(std::sin(x) / std::cos(x));
    }
    case Fn::Exp: return Variant(std::exp(arg(0).toDouble()));
    case Fn::Ln: {
        const double x = arg(0).toDouble();
        // The negated test makes 0, negatives and NaN all raise.
        if (!(x > 0))
            invalidFloatOperation();
        return Variant(std::log(x));
    }
    case Fn::Pi: return Variant(std::numbers::pi);

    // Parameter 0 is the var target. The step defaults to 1 through the declaration, and the
    // Variant operators decide the result's type.
    case Fn::Inc: m.SetParam(0, arg(0) + arg(1)); return Variant::null();
    case Fn::Dec: m.SetParam(0, arg(0) - arg(1)); return Variant::null();
    // The script's text becomes the message of a ScriptError, which unwinds out of the call.
    case Fn::RaiseException: throw ScriptError(arg(0).toString());
    case Fn::ShowMessage: platform::showMessage(arg(0).toString()); return Variant::null();
    // The platform's generator is seeded when the program starts.
    case Fn::Randomize: return Variant::null();
    case Fn::Random: {
        constexpr int range = std::numeric_limits<int>::max();
        // Divides the platform's integer by 2147483647, so a draw of 1073741823 gives about 0.5.
        return Variant(static_cast<double>(platform::randomInt(range)) / range);
    }
    // Each Valid routine runs the matching conversion and reports only whether it raised; the
    // converted value is thrown away.
    case Fn::ValidInt: return Variant(accepts([&] { platform::strToInt(arg(0).toString()); }));
    case Fn::ValidFloat: return Variant(accepts([&] { platform::strToFloat(arg(0).toString()); }));
    case Fn::ValidDate: return Variant(accepts([&] { platform::strToDate(arg(0).toString()); }));
    case Fn::CreateOleObject: return platform::createAutomationObject(arg(0).toString());
    case Fn::VarArrayCreate: return varArrayCreate(arg(0), arg(1).toInt());
    // The Variant's own type enumerator, given as its integer value.
    case Fn::VarType: return Variant(static_cast<int>(arg(0).type()));
    }
    // Reached only by an Fn value that has no case above.
    return Variant(0);
}

} // namespace

fs_isysrtti::TFunctions::TFunctions(TfsScript *script) : TfsRTTIModule(script)
{
    // Core items are added before the library, and the routines follow in table order. Each lambda
    // captures its tag by value and ignores its object, class and name arguments.
    AddCoreItems(*script);
    for (const Declaration &d : kFunctions) {
        const Fn fn = d.fn;
        script->AddMethod(d.syntax,
                          [fn](TObject *, const ClassInfo *, const QByteArray &, TfsMethodHelper &m) {
                              return call(fn, m);
                          },
                          d.category);
    }
    // Constants are registered after all the routines.
    for (const auto &k : kVariantKinds)
        script->AddConst(k.name, "Integer", Variant(k.value));
}

} // namespace script
