// Numbers, dates and logical values read from text: every form users type
// and tables, statements and files hold, with blanks around them, and texts
// that are none of them.

#include "platform/DateText.h"
#include "platform/LogicalText.h"
#include "platform/TypedNumber.h"

#include <QString>

#include <gtest/gtest.h>

TEST(DateText, EveryFormAndWhatIsNoDate)
{
    // Most rows should give this date. A row with an invalid QDate expects no date at all.
    const QDate march5(2020, 3, 5);
    const struct {
        const char *text;
        // Accepted forms are day-first with dots or slashes, ISO with dashes, eight digits, and
        // any of these followed by a time after a space or 'T'. Refused are impossible dates,
        // day-first with dashes, and digits that run on past the date.
        QDate date; // invalid: no date
    } cases[] = {
        {"05.03.2020", march5},
        {"5.3.2020", march5},
        {"2020-03-05", march5},
        {"20200305", march5},
        {"05/03/2020", march5},
        {"  05.03.2020\t", march5},
        {"05.03.2020 10:15:00", march5},
        {"5.3.2020 10:15", march5},
        {"2020-03-05T10:15:00", march5},
        {"2020-03-05 10:15:00", march5},
        {"01.06.2022", QDate(2022, 6, 1)},
        {"15.03.2023", QDate(2023, 3, 15)},
        {"30.12.2022", QDate(2022, 12, 30)},
        {"1.1.2022", QDate(2022, 1, 1)},
        {"29.02.2021", {}},
        {"2020-13-01", {}},
        {"03-05-2020", {}},
        // A date with more after it is no date: not the date it begins with.
        {"30.12.20223", {}},
        {"2020-03-0512", {}},
        {"", {}},
        {"завтра", {}},
    };
    // An invalid QDate is readDateText's "no date", so comparing with a default QDate checks for
    // it.
    for (const auto &c : cases)
        EXPECT_EQ(platform::readDateText(QString::fromUtf8(c.text)), c.date) << c.text;
}

TEST(LogicalText, TheWordsOfBothValuesInAnyCaseAndNothingElse)
{
    const struct {
        const char *text;
        // nullopt means the text is neither value.
        std::optional<bool> value;
    } cases[] = {
        {"да", true},    {"Да", true},     {"ДА", true},   {"T", true},    {"t", true},
        {"Y", true},     {"y", true},      {"true", true}, {"TRUE", true}, {" 1 ", true},
        {"yes", true},   {"нет", false},   {"НЕТ", false}, {"F", false},   {"n", false},
        {"False", false}, {"0", false},    {"no", false},
        {"", std::nullopt}, {"  ", std::nullopt}, {"так", std::nullopt}, {"д", std::nullopt},
        {"2", std::nullopt}, {"истина", std::nullopt}, {"true1", std::nullopt},
    };
    // Blanks around the word are dropped, so " 1 " is true. Only whole words count: "д", "так",
    // "истина" and "true1" give nothing.
    for (const auto &c : cases)
        EXPECT_EQ(platform::readLogicalText(QString::fromUtf8(c.text)), c.value) << c.text;
}

// A number is read as meant or refused: never taken for another number by
// dropping what does not belong to it.
TEST(NumberText, EveryFormAndWhatIsNoNumber)
{
    using platform::TypedNumber;
    const struct {
        const char *text;
        TypedNumber kind;
        double value;
        // decimals counts the digits shown after the separator, without trailing zeros, so "2,50"
        // gives 1. An exponent shifts the count: "1,5E-5" gives 6 and "-2.5e3" gives 0.
        int decimals;
    } cases[] = {
        {"30,5", TypedNumber::Number, 30.5, 1},
        {"30.5", TypedNumber::Number, 30.5, 1},
        {" -0,25 ", TypedNumber::Number, -0.25, 2},
        {"+7", TypedNumber::Number, 7, 0},
        {"\u22127,5", TypedNumber::Number, -7.5, 1},
        {"0,135", TypedNumber::Number, 0.135, 3},
        {"2,50", TypedNumber::Number, 2.5, 1},
        {"1300080,5", TypedNumber::Number, 1300080.5, 1},
        {"6 500 000,5", TypedNumber::Number, 6500000.5, 1},
        {"1 234,5", TypedNumber::Number, 1234.5, 1},
        {"6\u00a0500\u00a0000", TypedNumber::Number, 6500000, 0},
        {"12\u202f345", TypedNumber::Number, 12345, 0},
        {".5", TypedNumber::Number, 0.5, 1},
        {"5.", TypedNumber::Number, 5, 0},
        // The form small values are written in.
        {"1,5E-5", TypedNumber::Number, 1.5e-5, 6},
        {"-2.5e3", TypedNumber::Number, -2500, 0},
        {"1e3", TypedNumber::Number, 1000, 0},
        {"", TypedNumber::Blank, 0, 0},
        {"  \t", TypedNumber::Blank, 0, 0},
        {"12,5а", TypedNumber::Malformed, 0, 0},
        {"54007O0.00", TypedNumber::Malformed, 0, 0},
        {"30d30", TypedNumber::Malformed, 0, 0},
        {"1,234.5", TypedNumber::Malformed, 0, 0},
        {"1.234,5", TypedNumber::Malformed, 0, 0},
        {"12 5", TypedNumber::Malformed, 0, 0},
        {"1234 567", TypedNumber::Malformed, 0, 0},
        {"1 2345", TypedNumber::Malformed, 0, 0},
        {"1 000 ,5", TypedNumber::Malformed, 0, 0},
        {"0,123 456", TypedNumber::Malformed, 0, 0},
        {"12 м", TypedNumber::Malformed, 0, 0},
        {"-", TypedNumber::Malformed, 0, 0},
        {"-,", TypedNumber::Malformed, 0, 0},
        {"1e", TypedNumber::Malformed, 0, 0},
        {"--5", TypedNumber::Malformed, 0, 0},
        {"1e999", TypedNumber::Malformed, 0, 0},
        {"да", TypedNumber::Malformed, 0, 0},
    };
    for (const auto &c : cases) {
        // Every failure below is tagged with the row's text.
        SCOPED_TRACE(c.text);
        // Start values that no row expects, so that a write on a refused text shows up.
        double v = -1;
        int decimals = -1;
        EXPECT_EQ(platform::readNumberText(QString::fromUtf8(c.text), v, &decimals), c.kind);
        if (c.kind == TypedNumber::Number) {
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(decimals, c.decimals);
        } else {
            // On Blank or Malformed, the output variable stays untouched.
            EXPECT_EQ(v, -1);
        }
    }
    double v = 7;
    QString why;
    // An empty field takes the default given, 1, and the call succeeds.
    EXPECT_TRUE(platform::readNumberField(QStringLiteral("k ="), QString(), 1, v, why));
    EXPECT_EQ(v, 1);
    // A bad field returns false and puts into why a message naming the field and the text.
    EXPECT_FALSE(platform::readNumberField(QStringLiteral("k ="), QStringLiteral("30d30"), 1, v, why));
    EXPECT_EQ(why, QString::fromUtf8("Поле \"k =\": \"30d30\" не является числом (число пишется цифрами с десятичной "
                                     "запятой или точкой, например 30,5)"));
}
