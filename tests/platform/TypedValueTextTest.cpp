// Dates and logical values read from text: every form users type and tables
// and statements hold, with blanks around them, and texts that are neither.

#include "platform/DateText.h"
#include "platform/LogicalText.h"

#include <QString>

#include <gtest/gtest.h>

TEST(DateText, EveryFormAndWhatIsNoDate)
{
    const QDate march5(2020, 3, 5);
    const struct {
        const char *text;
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
    for (const auto &c : cases)
        EXPECT_EQ(platform::readDateText(QString::fromUtf8(c.text)), c.date) << c.text;
}

TEST(LogicalText, TheWordsOfBothValuesInAnyCaseAndNothingElse)
{
    const struct {
        const char *text;
        std::optional<bool> value;
    } cases[] = {
        {"да", true},    {"Да", true},     {"ДА", true},   {"T", true},    {"t", true},
        {"Y", true},     {"y", true},      {"true", true}, {"TRUE", true}, {" 1 ", true},
        {"yes", true},   {"нет", false},   {"НЕТ", false}, {"F", false},   {"n", false},
        {"False", false}, {"0", false},    {"no", false},
        {"", std::nullopt}, {"  ", std::nullopt}, {"так", std::nullopt}, {"д", std::nullopt},
        {"2", std::nullopt}, {"истина", std::nullopt}, {"true1", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::readLogicalText(QString::fromUtf8(c.text)), c.value) << c.text;
}
