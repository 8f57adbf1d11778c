// The format routines of the platform: number formats, float forms, the
// format with arguments, date and time patterns and reading, edit masks.
// Number cases run under a decimal comma and a decimal point; in an expected
// text "@" stands for the decimal separator of the run and "_" for the
// thousands separator of the interface's settings (a no-break space beside
// either).

#include "support/SeparatorParam.h"
#include "platform/DateTimeFormat.h"
#include "platform/Environment.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/TextFormat.h"

#include <QDateTime>

#include <gtest/gtest.h>


using namespace platform;

namespace {

// Parameterized fixture. INSTANTIATE_TEST_SUITE_P below runs every TEST_P of it once for each
// value of testsupport::separators(). local turns an expected text into the form that run must
// produce.
class FormatsUnderSeparator : public testsupport::UnderSeparator {
protected:
    QString local(const char *pattern) const
    {
        // The base class swaps each '@' for the decimal separator of the run. The '@' passed in
        // names the placeholder to swap.
        QString s = QString::fromStdString(UnderSeparator::local(pattern, '@'));
        // Each '_' then becomes U+00A0, so a group gap in an expected text is the no-break space
        // whatever decimal sign the run has. As a result, an expected text here cannot hold a
        // literal '_'.
        s.replace(u'_', QChar(0x00A0));
        return s;
    }
};

} // namespace

// The thousands and the decimals never take the same sign: "1,234,567,50"
// could be read as 1234567.50 or 123456750. The Russian and Ukrainian
// interfaces group with a no-break space beside either separator; settings
// without a sign of their own follow the decimal separator; a sign equal to
// the decimal separator gives way. What a report writes through a number
// format takes the interface's decimal separator unless it names one.
TEST(FormatSettingsTest, ThousandsNeverTakeTheDecimalSign)
{
    const QString nbsp(QChar(0x00A0));
    // decimal is pinned as the decimal separator in use, and settings as the thousands sign of the
    // settings. QChar() stands for settings with no sign of their own.
    const struct {
        QChar decimal;
        QChar settings;
        QString text;
    } cases[] = {
        {u',', QChar(0x00A0), "1" + nbsp + "234" + nbsp + "567,50"},
        {u'.', QChar(0x00A0), "1" + nbsp + "234" + nbsp + "567.50"},
        {u',', QChar(), "1" + nbsp + "234" + nbsp + "567,50"},
        {u'.', QChar(), QStringLiteral("1,234,567.50")},
        {u',', u',', "1" + nbsp + "234" + nbsp + "567,50"},
        {u'.', u'.', QStringLiteral("1,234,567.50")},
    };
    // Both services are pinned inside the loop body, so each case starts again from the Ukrainian
    // settings and its pins end before the next case begins.
    for (const auto &c : cases) {
        FormatSettings settings = FormatSettings::ukrainian();
        settings.thousandSeparator = c.settings;
        const ScopedService<FormatSettings> pinSettings(std::move(settings));
        const ScopedService<DecimalSeparator> pinDecimal(c.decimal);
        // The streamed code points name a failing case. For example, "44 160" is a comma run whose
        // settings group with U+00A0, and "46 0" is a point run with no sign of its own.
        EXPECT_EQ(floatToStrF(1234567.5, FloatForm::Number, 15, 2), c.text)
            << int(c.decimal.unicode()) << " " << int(c.settings.unicode());
        // The pattern's ',' and '.' only ask for grouping and two decimals. The signs written are
        // the ones floatToStrF chose, so both calls must match one text.
        EXPECT_EQ(formatNumber(QStringLiteral("#,##0.00"), 1234567.5), c.text);
    }
    // The point stays pinned to the end of the test, so the two blocks below show InterfaceNumbers
    // overriding it only while the form lives.
    const ScopedService<DecimalSeparator> point(u'.');
    {
        // Built with no argument, the form takes the interface's decimal separator, a comma here.
        // So 1234567.5 under "%2.2n" is written with a comma even though the point is pinned.
        const InterfaceNumbers interfaceForm;
        EXPECT_EQ(format(QStringLiteral("%2.2n"), {1234567.5}), "1" + nbsp + "234" + nbsp + "567,50");
        // formatNumber follows the same form. This pattern has no ',', so 5399927.4 is written
        // ungrouped and padded to two decimals: "5399927,40".
        EXPECT_EQ(formatNumber(QStringLiteral("0.00"), 5399927.4), QStringLiteral("5399927,40"));
    }
    {
        // A form that names its separator writes that sign instead, here the point.
        const InterfaceNumbers named(u'.');
        EXPECT_EQ(format(QStringLiteral("%2.2n"), {1234567.5}), "1" + nbsp + "234" + nbsp + "567.50");
    }
    // This is checked after both forms have gone out of scope.
    EXPECT_EQ(decimalSeparator(), u'.') << "the separator in use comes back";
}

TEST_P(FormatsUnderSeparator, NumberFormats)
{
    // Each row pairs a pattern and a value with the text expected; local resolves the row's '@'
    // and '_' for the run.
    const struct {
        const char *format;
        double value;
        const char *text;
    } cases[] = {
        {"0.00", 1234.5, "1234@50"},
        {"#,##0.00", 1234567.891, "1_234_567@89"},
        {"#,##0", -1234567, "-1_234_567"},
        {"#,##0", 123, "123"},
        {"#.##", 0.5, "@5"},
        {"#.##", 0, ""},
        {"0.##", 0, "0"},
        {"0.###", 1.23456, "1@235"},
        {"000.000", 1.5, "001@500"},
        {"0.#0", 1.5, "1@50"},
        // half away from zero, on the figure the value stands for (1.005 is
        // binary 1.00499999...)
        {"0", 2.5, "3"},
        {"0", 3.5, "4"},
        {"0", -2.5, "-3"},
        {"0.00", 0.125, "0@13"},
        {"0.00", 1.005, "1@01"},
        {"0", 1e20, "100000000000000000000"},
        // literals stay where they stand, the extra digits go first
        {"00-00", 1234, "12-34"},
        {"0", 123456, "123456"},
        {"S = 0.0", 12.34, "S = 12@3"},
        {"\"кв.м\" 0", 12, "кв.м 12"},
        {"0.00 'га'", 1.5, "1@50 га"},
        // sections: negative without a sign of its own, zero, empty ones
        {"0.0;(0.0)", -2.45, "(2@5)"},
        {"0.0;-0.0;\"ноль\"", 0, "ноль"},
        {"0.0;;\"ноль\"", -1, "-1@0"},
        {"0.0;(0.0);", 0, "0@0"},
        // the exponent forms
        {"0.00E+00", 1234.5, "1@23E+03"},
        {"0.0E-0", 0.00012, "1@2E-4"},
        {"0.0E-0", 12000, "1@2E4"},
        {"##0.0E+0", 12345, "123@5E+2"},
        {"0.0e+000", 0, "0@0e+000"},
        {"", 2.5, "2@5"},
    };
    // The pattern and value are streamed so that a failing row can be found in the table.
    for (const auto &c : cases)
        EXPECT_EQ(formatNumber(QString::fromUtf8(c.format), c.value), local(c.text)) << c.format << " " << c.value;
}

TEST_P(FormatsUnderSeparator, FloatForms)
{
    // The fields are in the order floatToStrF takes its arguments: value, form, precision, digits.
    const struct {
        double value;
        FloatForm form;
        int precision, digits;
        const char *text;
    } cases[] = {
        {1234.5, FloatForm::Fixed, 15, 2, "1234@50"},
        {-0.004, FloatForm::Fixed, 15, 2, "0@00"},
        {0.125, FloatForm::Fixed, 15, 2, "0@13"},
        {1234.5, FloatForm::Fixed, 15, 0, "1235"},
        {1234567.5, FloatForm::Number, 15, 1, "1_234_567@5"},
        {-1234.5, FloatForm::Number, 15, 0, "-1_235"},
        {1234.5, FloatForm::Exponent, 15, 3, "1@23450000000000E+003"},
        {-0.00015, FloatForm::Exponent, 3, 2, "-1@50E-04"},
        {0, FloatForm::Exponent, 4, 0, "0@000E+0"},
        {1234.5, FloatForm::General, 15, 0, "1234@5"},
        {1234.5, FloatForm::General, 3, 0, "1@23E3"},
        {0.00001, FloatForm::General, 15, 0, "0@00001"},
        {0.0000015, FloatForm::General, 15, 2, "1@5E-06"},
        {1234.5, FloatForm::Currency, 15, 2, "1_234@50 р."},
        {-3, FloatForm::Currency, 15, 2, "-3@00 р."},
    };
    // The currency rows expect " р." after the amount from the settings in place at this point.
    for (const auto &c : cases)
        EXPECT_EQ(floatToStrF(c.value, c.form, c.precision, c.digits), local(c.text)) << c.value;

    // Other currency forms of the settings.
    FormatSettings dollars;
    // Only these three fields are set; every other field keeps what a default-constructed
    // FormatSettings holds.
    dollars.currencyString = QStringLiteral("$");
    // With these two codes, the checks below expect the symbol before the amount with no space,
    // and a negative amount in parentheses instead of with a minus.
    dollars.currencyFormat = 0;
    dollars.negCurrFormat = 0;
    // The pin is made after the table loop, so the rows above do not see it. It lasts to the end
    // of the test.
    const ScopedService<FormatSettings> pin(std::move(dollars));
    EXPECT_EQ(floatToStrF(5, FloatForm::Currency, 15, 2), local("$5@00"));
    EXPECT_EQ(floatToStrF(-5, FloatForm::Currency, 15, 2), local("($5@00)"));
}

TEST_P(FormatsUnderSeparator, FormatWithArguments)
{
    // Arguments are FormatArg values built from ints, 64-bit ints, doubles, strings and chars.
    // FormatArg::currency and FormatArg::pointer mark the two kinds a plain number cannot.
    const struct {
        const char *pattern;
        std::vector<FormatArg> args;
        const char *text;
    } cases[] = {
        {"%d", {42}, "42"},
        {"[%5d]", {42}, "[   42]"},
        {"[%-5d]", {42}, "[42   ]"},
        {"%.3d", {-5}, "-005"},
        {"%d", {qint64(1) << 40}, "1099511627776"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%.4x", {10}, "000A"},
        {"%s и %s", {QStringLiteral("а"), QStringLiteral("б")}, "а и б"},
        {"%1:s %0:s %s", {QStringLiteral("a"), QStringLiteral("b")}, "b a b"},
        {"%.2s", {QStringLiteral("abcd")}, "ab"},
        {"%s", {QChar(u'x')}, "x"},
        {"%*d", {5, 42}, "   42"},
        {"%f", {1234.5}, "1234@50"},
        {"%.1f", {0.25}, "0@3"},
        {"%.0f", {2.5}, "3"},
        {"%n", {1234567.891}, "1_234_567@89"},
        {"%e", {1234.5}, "1@23450000000000E+003"},
        {"%.3e", {1234.5}, "1@23E+003"},
        {"%g", {0.5}, "0@5"},
        {"%m", {3.5}, "3@50 р."},
        {"%.0m", {FormatArg::currency(35000)}, "4 р."},
        {"%p", {FormatArg::pointer(0xBEEF)}, "0000BEEF"},
        {"100%%", {}, "100%"},
        {"%D", {7}, "7"},
    };
    // Expected texts go through local because %f, %n, %e, %g and %m write the run's decimal
    // separator.
    for (const auto &c : cases)
        EXPECT_EQ(format(QString::fromUtf8(c.pattern), c.args), local(c.text)) << c.pattern;

    // Each row must raise ConvertError with exactly this message. The message quotes the whole
    // pattern, not just the specifier at fault.
    const struct {
        const char *pattern;
        std::vector<FormatArg> args;
        const char *message;
    } errors[] = {
        {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
        {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
        {"%s", {7}, "Format '%s' invalid or incompatible with argument"},
        {"%d", {true}, "Format '%d' invalid or incompatible with argument"},
        {"%y", {1}, "Format '%y' invalid or incompatible with argument"},
        {"%d %d", {1}, "No argument for format '%d %d'"},
        {"%5", {1}, "Format '%5' invalid or incompatible with argument"},
    };
    for (const auto &e : errors) {
        // ADD_FAILURE is reached only when format returns. An exception of another type escapes
        // the try block and fails the test by itself.
        try {
            format(QString::fromUtf8(e.pattern), e.args);
            ADD_FAILURE() << e.pattern << ": no error";
        } catch (const ConvertError &error) {
            EXPECT_EQ(error.message().toStdString(), e.message);
        }
    }
}

// separatorName gives each run a readable suffix in the test names.
INSTANTIATE_TEST_SUITE_P(Separators, FormatsUnderSeparator, testsupport::separators(), testsupport::separatorName);

// A width or precision taken with "*" counts up to 1,048,576 as a written
// one does (taken whole, "%*d" of 400,000,000 made a text of that many
// characters); a bound on the text raises before the text passes it.
TEST(TextFormat, CountsAndTextAreBounded)
{
    // length is the size of the result. Widths stop at 1,048,576, whether written or taken with
    // '*'. A precision on a string cuts only to the string's own length, 3 for "abc". A negative
    // '*' width gives the bare "42", 2 characters.
    const struct {
        const char *pattern;
        std::vector<FormatArg> args;
        qsizetype length;
    } cases[] = {
        {"%*d", {400000000, 1}, 1048576},
        {"%-*d", {400000000, 1}, 1048576},
        {"%.*d", {400000000, 1}, 1048576},
        {"%*.*d", {400000000, 400000000, 1}, 1048576},
        {"%*s", {2000000, QStringLiteral("abc")}, 1048576},
        {"%.*s", {400000000, QStringLiteral("abc")}, 3},
        {"%99999999d", {1}, 1048576},
        {"%*d", {-5, 42}, 2},
    };
    // Only sizes are compared, so million-character results are never spelled out in a failure.
    for (const auto &c : cases)
        EXPECT_EQ(format(QString::fromUtf8(c.pattern), c.args).size(), c.length) << c.pattern;

    // Two fields, each 1,048,576 wide, holding 1 and 2. Together they make 2 × 1,048,576 =
    // 2,097,152 characters.
    const std::vector<FormatArg> two = {1048576, 1, 1048576, 2};
    // The last argument bounds the text, and a result of exactly the bound is allowed.
    EXPECT_EQ(format(u"%*d%*d", two, false, 2097152).size(), 2097152);
    // With a bound one character lower, FormatTooLong is raised.
    EXPECT_THROW(format(u"%*d%*d", two, false, 2097151), FormatTooLong);
    const std::vector<FormatArg> one = {1048576, 1};
    // The field alone fills the bound, and the trailing 'x' would pass it, so the raise comes on
    // that literal.
    EXPECT_THROW(format(u"%*dx", one, false, 1048576), FormatTooLong);
    // "x%%" writes "x%", two characters, against a bound of 1. Literals and an escaped percent
    // count toward the bound too.
    EXPECT_THROW(format(u"x%%", {}, false, 1), FormatTooLong);
}

namespace {

// Builds a day count by passing a QDateTime to dateTimeToDays. Omitted parts are zero, so
// dateTime(y, mo, d) is that day at midnight.
double dateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return dateTimeToDays(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
}

} // namespace

TEST(DateTimeFormats, PatternsNamesAndClock)
{
    // Includes milliseconds, so the "zzz" and "z" rows have something to show.
    const double tuesday = dateTime(2024, 3, 5, 14, 7, 9, 45);
    const double morning = dateTime(2024, 3, 5, 9, 30);
    // Midnight, so the empty-pattern row can expect the date alone.
    const double midnight = dateTime(2024, 3, 5);
    const struct {
        const char *pattern;
        double value;
        const char *text;
    } cases[] = {
        {"dd.mm.yyyy", tuesday, "05.03.2024"},
        {"d/m/yy", tuesday, "5.3.24"},
        {"hh:nn:ss", tuesday, "14:07:09"},
        {"h:mm", tuesday, "14:07"},
        {"h:nn d.m", tuesday, "14:07 5.3"},
        {"dddd, d mmmm yyyy", tuesday, "вторник, 5 Март 2024"},
        {"ddd mmm", tuesday, "Вт мар"},
        {"h:nn am/pm", tuesday, "2:07 pm"},
        {"hh AM/PM", morning, "09 AM"},
        {"h a/p", tuesday, "2 p"},
        {"c", tuesday, "05.03.2024 14:07:09"},
        {"", midnight, "05.03.2024"},
        {"ddddd", tuesday, "05.03.2024"},
        {"dddddd", tuesday, "5 Март 2024 г."},
        {"t|tt", tuesday, "14:07|14:07:09"},
        {"s.zzz z", tuesday, "9.045 45"},
        {"\"год\" yyyy 'г'", tuesday, "год 2024 г"},
        {"YYYY-MM-DD", tuesday, "2024-03-05"},
        {"dd.mm.yyyy", 0, "30.12.1899"},
        {"dd.mm.yyyy hh:nn", -1.25, "29.12.1899 06:00"},
    };
    // Under the settings in place here, '/' in "d/m/yy" writes the date separator, giving
    // "5.3.24", and "mm" after an hour means minutes. Day 0 is 30.12.1899. For -1.25, the date
    // counts back one day to 29.12.1899, while the time comes from the fraction's magnitude, 0.25
    // of a day, which is 06:00.
    for (const auto &c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.text)) << c.pattern;

    FormatSettings us;
    us.shortDateFormat = QStringLiteral("m/d/yyyy");
    us.dateSeparator = u'/';
    // AMPM writes timeAMString or timePMString, so 14:07:09 shows as "2:07:09 PM".
    us.longTimeFormat = QStringLiteral("h:nn:ss AMPM");
    us.timeAMString = QStringLiteral("AM");
    us.timePMString = QStringLiteral("PM");
    const ScopedService<FormatSettings> pin(std::move(us));
    // The date comes from shortDateFormat and the time from longTimeFormat, joined by a space.
    EXPECT_EQ(dateTimeToStr(tuesday), QStringLiteral("3/5/2024 2:07:09 PM"));
    EXPECT_EQ(dateToStr(tuesday), QStringLiteral("3/5/2024"));
    // "h" writes no leading zero, so 9:30 becomes "9:30:00 AM".
    EXPECT_EQ(timeToStr(morning), QStringLiteral("9:30:00 AM"));
}

TEST(DateTimeFormats, UkrainianNames)
{
    // With only the settings changed, the same kinds of pattern write Ukrainian day and month
    // names and "р." where "г." stood.
    const ScopedService<FormatSettings> pin(FormatSettings::ukrainian());
    EXPECT_EQ(formatDateTime(u"dddd d mmmm, ddd mmm", dateTime(2024, 3, 5)), QStringLiteral("вівторок 5 Березень, Вт бер"));
    EXPECT_EQ(formatDateTime(u"dddddd", dateTime(2024, 3, 5)), QStringLiteral("5 Березень 2024 р."));
}

TEST(DateTimeFormats, ReadingDatesAndTimes)
{
    // The clock is pinned to 1 June 2024 at noon. A date without a year takes 2024, and the rows
    // expect 73 to read as 2073 and 74 as 1974.
    const ScopedService<Clock> clock(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    // A comma, for the fraction of a second in "14:07:09,5".
    const ScopedService<DecimalSeparator> comma(u',');
    const struct {
        const char *text;
        double value;
    } dates[] = {
        {"05.03.2024", dateTime(2024, 3, 5)},
        {" 5.3.2024 ", dateTime(2024, 3, 5)},
        {"5 . 3 . 2024", dateTime(2024, 3, 5)},
        {"5.3", dateTime(2024, 3, 5)},
        {"5.3.24", dateTime(2024, 3, 5)},
        {"5.3.73", dateTime(2073, 3, 5)},
        {"5.3.74", dateTime(1974, 3, 5)},
        {"29.02.2024", dateTime(2024, 2, 29)},
        {"05.03.2024.", dateTime(2024, 3, 5)},
    };
    // Exact equality is used because a date alone is a whole day count.
    for (const auto &d : dates)
        EXPECT_EQ(strToDate(QString::fromUtf8(d.text)), d.value) << d.text;
    // The rejected texts cover an empty text, a day alone, 29 February of a non-leap year, month
    // 13, trailing letters, a separator other than the settings' one, letters, and a five-digit
    // year.
    for (const char *bad : {"", "5", "29.02.2023", "5.13.2024", "05.03.2024x", "05/03/2024", "а.б.в", "1.1.10000"})
        EXPECT_THROW(strToDate(QString::fromUtf8(bad)), ConvertError) << bad;
    // Here the message is checked as well, with the text quoted inside it.
    try {
        strToDate(u"31.02.2024");
        ADD_FAILURE() << "no error";
    } catch (const ConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'31.02.2024' is not a valid date"));
    }

    // Each time is compared with dateTime of day 0, which is the time's own fraction of a day.
    const struct {
        const char *text;
        double value;
    } times[] = {
        {"14:07", dateTime(1899, 12, 30, 14, 7)},
        {"14:07:09", dateTime(1899, 12, 30, 14, 7, 9)},
        {"14:07:09,5", dateTime(1899, 12, 30, 14, 7, 9, 5)},
        {"2:07 PM", dateTime(1899, 12, 30, 14, 7)},
        {"PM 2:07", dateTime(1899, 12, 30, 14, 7)},
        {"12 am", 0},
        {"7", dateTime(1899, 12, 30, 7)},
    };
    // EXPECT_DOUBLE_EQ allows a few ULPs, since a fraction of a day is rarely exact in binary.
    for (const auto &t : times)
        EXPECT_DOUBLE_EQ(strToTime(QString::fromUtf8(t.text)), t.value) << t.text;
    // Hour 25, 13 PM, 0 AM, minute 60, four parts, and letters must all raise.
    for (const char *bad : {"", "25:00", "13 PM", "0 AM", "12:60", "1:2:3:4", "x"})
        EXPECT_THROW(strToTime(QString::fromUtf8(bad)), ConvertError) << bad;

    EXPECT_DOUBLE_EQ(strToDateTime(u"05.03.2024 14:07"), dateTime(2024, 3, 5, 14, 7));
    // A date alone gives midnight of that day.
    EXPECT_DOUBLE_EQ(strToDateTime(u"05.03.2024"), dateTime(2024, 3, 5));
    EXPECT_THROW(strToDateTime(u"05.03.2024 99:00"), ConvertError);
    // A time alone, as a value without a date part is written.
    EXPECT_DOUBLE_EQ(strToDateTime(u"14:07:09"), dateTime(1899, 12, 30, 14, 7, 9));
    // The time must follow the date; a leading time is refused.
    EXPECT_THROW(strToDateTime(u"14:07 05.03.2024"), ConvertError);
    EXPECT_THROW(strToDateTime(u"25:00"), ConvertError);

    // The order comes from the short date pattern.
    FormatSettings us;
    // The month leads the short date pattern, so "03/05/2024" reads as 5 March.
    us.shortDateFormat = QStringLiteral("mm/dd/yyyy");
    us.dateSeparator = u'/';
    const ScopedService<FormatSettings> pin(std::move(us));
    EXPECT_EQ(strToDate(u"03/05/2024"), dateTime(2024, 3, 5));
    FormatSettings iso;
    iso.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    iso.dateSeparator = u'-';
    // This pin is made while the US one still lives; the checks below show that the later pin is
    // the one read.
    const ScopedService<FormatSettings> pinIso(std::move(iso));
    EXPECT_EQ(strToDate(u"2024-03-05"), dateTime(2024, 3, 5));
    // With the year first, "24" reads as 2024.
    EXPECT_EQ(strToDate(u"24-3-5"), dateTime(2024, 3, 5));
}

TEST(EditMasks, LiteralsBlanksAndDirection)
{
    // A mask has three sections split by ';': the edit mask, a flag, and the blank character. With
    // flag 0, the value holds only typed characters and the mask's literals are put in. With flag
    // 1, the value already holds them, and anything past the mask is dropped, so "123-4567" gives
    // "123-456". Places left unfilled show the blank, as in "(044) 12 -  -  ".
    const struct {
        const char *mask;
        const char *value;
        const char *text;
    } cases[] = {
        {"(000) 000-00-00;0; ", "0441234567", "(044) 123-45-67"},
        {"(000) 000-00-00;0; ", "04412", "(044) 12 -  -  "},
        {"00:00;0; ", "1230", "12:30"},
        {"00/00/0000;0; ", "05032024", "05.03.2024"},
        {"\\A-000;0; ", "12", "A-12 "},
        {">LL-000;0; ", "ab123", "ab-123"},
        {"!99-99;0; ", "123", " 1-23"},
        {"000-000;1;_", "123-456", "123-456"},
        {"000-000;1;_", "123-4567", "123-456"},
        // the mask FORMATTEXT makes of an empty one, and an empty mask alone
        {";0; ", "abc", "abc"},
        {"", "abc", ""},
    };
    // The mask and the value are streamed together so a failing row can be found.
    for (const auto &c : cases)
        EXPECT_EQ(formatMaskText(QString::fromUtf8(c.mask), QString::fromUtf8(c.value)), QString::fromUtf8(c.text))
            << c.mask << " " << c.value;
}
