// The one rule by which the coordinate dialogs read a typed number, and the
// angles of projection definitions.

#include "geodesy/TypedNumbers.h"

#include <gtest/gtest.h>

using namespace geodesy;

TEST(TypedNumbers, ANumberIsReadAsMeantOrRefused)
{
    struct Case {
        const char *text;
        TypedNumber kind;
        double value;
    };
    const Case cases[] = {
        {"30,5", TypedNumber::Number, 30.5},
        {"30.5", TypedNumber::Number, 30.5},
        {" -0,25 ", TypedNumber::Number, -0.25},
        {"6 500 000,5", TypedNumber::Number, 6500000.5},
        {"6\u00a0500\u00a0000", TypedNumber::Number, 6500000},
        // The form the dialogs write small values in (a key's sin a).
        {"1,5E-5", TypedNumber::Number, 1.5e-5},
        {"-2.5e3", TypedNumber::Number, -2500},
        {"", TypedNumber::Blank, 0},
        {"   ", TypedNumber::Blank, 0},
        {"30d30", TypedNumber::Malformed, 0},
        {"1,234.5", TypedNumber::Malformed, 0},
        {"1 000 ,5", TypedNumber::Malformed, 0},
        {"-,", TypedNumber::Malformed, 0},
        {"k", TypedNumber::Malformed, 0},
        {"1e999", TypedNumber::Malformed, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        double v = 0;
        EXPECT_EQ(readTypedNumber(QString::fromUtf8(c.text), v), c.kind);
        if (c.kind == TypedNumber::Number)
            EXPECT_EQ(v, c.value);
    }
    double v = 7;
    QString why;
    EXPECT_TRUE(readField(QStringLiteral("k ="), QString(), 1, v, why));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(readField(QStringLiteral("k ="), QStringLiteral("30d30"), 1, v, why));
    EXPECT_EQ(why, QStringLiteral("Поле \"k =\": \"30d30\" не является числом (число пишется цифрами с десятичной "
                                  "запятой или точкой, например 30,5)"));
}

TEST(TypedNumbers, AnglesOfDefinitionsTakeTheCommaAsThePoint)
{
    EXPECT_EQ(definitionAngle(QStringLiteral(" 30,5 ")), QStringLiteral("30.5"));
    // Pieces after the angle keep their commas.
    const QString shifted = QStringLiteral("0d0N +towgs84=23.57,-140.95,-79.8,0,-0.35,-0.79,-0.22");
    EXPECT_EQ(definitionAngle(shifted), shifted);
    EXPECT_TRUE(angleRefusal(QStringLiteral("Широта"), shifted).isEmpty());
    for (const char *taken : {"30,5", "30.5", "30d30", "39d00E", "30d30'15,5\"E", "0d0N", ""})
        EXPECT_TRUE(angleRefusal(QStringLiteral("Долгота"), QString::fromUtf8(taken)).isEmpty()) << taken;
    for (const char *refused : {"30x", "abc", "30,5,5", "тридцать", "39d00E towgs84"})
        EXPECT_TRUE(angleRefusal(QStringLiteral("Долгота"), QString::fromUtf8(refused))
                        .startsWith(QStringLiteral("Поле \"Долгота\": \"")))
            << refused;

    int digits = -1;
    QString why;
    for (const auto &[text, expected] : {std::pair{"4", 4}, std::pair{"8", 8}, std::pair{"0", 0}, std::pair{"", 0}}) {
        EXPECT_TRUE(readRoundingDigits(QString::fromUtf8(text), digits, why)) << text;
        EXPECT_EQ(digits, expected) << text;
    }
    for (const char *refused : {"4,5", "-1", "16", "x"})
        EXPECT_FALSE(readRoundingDigits(QString::fromUtf8(refused), digits, why)) << refused;
}
