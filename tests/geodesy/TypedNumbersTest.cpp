// The angles of projection definitions and the rounding edit of the
// transformation dialogs.

#include "geodesy/TypedNumbers.h"

#include <gtest/gtest.h>

using namespace geodesy;

// Checks that angles accept a decimal comma, that angleRefusal names the field it refuses, and how
// many rounding digits may be typed.
TEST(TypedNumbers, AnglesOfDefinitionsTakeTheCommaAsThePoint)
{
    // Surrounding blanks are trimmed and the comma becomes a point: " 30,5 " gives "30.5".
    EXPECT_EQ(definitionAngle(QStringLiteral(" 30,5 ")), QStringLiteral("30.5"));
    // Pieces after the angle keep their commas.
    const QString shifted = QStringLiteral("0d0N +towgs84=23.57,-140.95,-79.8,0,-0.35,-0.79,-0.22");
    EXPECT_EQ(definitionAngle(shifted), shifted);
    EXPECT_TRUE(angleRefusal(QStringLiteral("Широта"), shifted).isEmpty());
    for (const char *taken : {"30,5", "30.5", "30d30", "39d00E", "30d30'15,5\"E", "0d0N", ""})
        EXPECT_TRUE(angleRefusal(QStringLiteral("Долгота"), QString::fromUtf8(taken)).isEmpty()) << taken;
    // The refusal starts with the field's name in quotes; trailing text not led by a plus sign, as
    // in "39d00E towgs84", is refused.
    for (const char *refused : {"30x", "abc", "30,5,5", "тридцать", "39d00E towgs84"})
        EXPECT_TRUE(angleRefusal(QStringLiteral("Долгота"), QString::fromUtf8(refused))
                        .startsWith(QStringLiteral("Поле \"Долгота\": \"")))
            << refused;

    int digits = -1;
    QString why;
    // An empty field reads as zero digits.
    for (const auto &[text, expected] : {std::pair{"4", 4}, std::pair{"8", 8}, std::pair{"0", 0}, std::pair{"", 0}}) {
        EXPECT_TRUE(readRoundingDigits(QString::fromUtf8(text), digits, why)) << text;
        EXPECT_EQ(digits, expected) << text;
    }
    // A decimal, a negative and a word are refused, and 16 is already past the upper bound.
    for (const char *refused : {"4,5", "-1", "16", "x"})
        EXPECT_FALSE(readRoundingDigits(QString::fromUtf8(refused), digits, why)) << refused;
}
