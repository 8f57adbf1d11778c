// The linear text search: the places it finds, also across the pieces it
// searches in and for patterns of every length; its cost, linear where the
// naive search multiplies the lengths; and the work check it asks.

#include "platform/TextSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using platform::findText;

qsizetype naive(const QString &text, const QString &pattern, qsizetype from)
{
    if (from > text.size())
        return -1;
    if (pattern.isEmpty())
        return from;
    const auto it = std::search(text.begin() + from, text.end(), pattern.begin(), pattern.end());
    return it == text.end() ? -1 : it - text.begin();
}

TEST(TextSearch, PlacesFound)
{
    constexpr qsizetype piece = qsizetype(1) << 20;
    const QString longPattern = u'b' + QString(2000, u'a');
    const struct {
        QString text;
        QString pattern;
        qsizetype from;
        qsizetype found;
    } cases[] = {
        {QStringLiteral("abcabd"), QStringLiteral("abd"), 0, 3},
        {QStringLiteral("abcabd"), QStringLiteral("ab"), 1, 3},
        {QStringLiteral("abcabd"), QStringLiteral("ab"), -5, 0},
        {QStringLiteral("abc"), QString(), 1, 1},
        {QStringLiteral("abc"), QString(), 3, 3},
        {QStringLiteral("abc"), QString(), 4, -1},
        {QStringLiteral("abc"), QStringLiteral("abcd"), 0, -1},
        {QStringLiteral("abc"), QStringLiteral("c"), 3, -1},
        // Across the first piece's end: a short pattern and a long one.
        {QString(piece - 2, u'a') + QStringLiteral("xyz") + QString(10, u'a'), QStringLiteral("xyz"), 0, piece - 2},
        {QString(piece - 1000, u'a') + longPattern + QString(10, u'a'), longPattern, 0, piece - 1000},
        // Almost there at every place, and there only at the end (or not).
        {QString(3 * piece, u'a') + longPattern, longPattern, 0, 3 * piece},
        {QString(3 * piece, u'a'), longPattern, 0, -1},
        {QString(3 * piece, u'a'), longPattern.left(1000) + u'b', 5, -1},
        // A pattern longer than a piece.
        {QStringLiteral("1234567") + QString(piece + 10, u'q') + QStringLiteral("tail"), QString(piece + 10, u'q') + u't',
         0, 7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(findText(c.text, c.pattern, c.from), c.found)
            << c.text.size() << " " << c.pattern.left(10).toStdString() << " " << c.from;
}

// Texts and patterns of two letters (mostly one) and of five, long enough
// for the search of long patterns: it finds what the naive search finds.
TEST(TextSearch, AgreesWithTheNaiveSearch)
{
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        const auto letter = [&random, round]() -> QChar {
            if (round % 2)
                return QChar(u'a' + static_cast<char16_t>(random() % 5));
            return random() % 5 ? u'a' : u'b';
        };
        QString text;
        const int length = 8000 + static_cast<int>(random() % 4000);
        for (int i = 0; i < length; ++i)
            text += letter();
        const int m = 9 + static_cast<int>(random() % 40);
        QString pattern;
        if (round % 3) {
            pattern = text.mid(static_cast<qsizetype>(random() % (length - m)), m);
        } else {
            for (int i = 0; i < m; ++i)
                pattern += letter();
        }
        const qsizetype from = static_cast<qsizetype>(random() % 100);
        EXPECT_EQ(findText(text, pattern, from), naive(text, pattern, from)) << round;
    }
}

// With a case folding, over 8-bit text.
TEST(TextSearch, FoldedSearch)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    EXPECT_EQ(findText(std::string_view("<a Name=\"x\" NAME=\"y\""), std::string_view(" name=\""), 0, lower), 2);
    EXPECT_EQ(findText(std::string_view("<a Names=\"x\""), std::string_view(" name=\""), 0, lower), -1);
    // A long pattern that almost stands at every place.
    const std::string text(1 << 21, 'A');
    const std::string pattern = ' ' + std::string(3000, 'a') + "=\"";
    EXPECT_EQ(findText(std::string_view(text), std::string_view(pattern), 0, lower), -1);
    EXPECT_EQ(findText(std::string_view(text + pattern), std::string_view(pattern), 0, lower),
              static_cast<qsizetype>(text.size()));
}

thread_local int checks = 0;
thread_local int stopAfter = 0;

void countCheck()
{
    ++checks;
    if (stopAfter && checks >= stopAfter)
        throw std::runtime_error("stopped");
}

// A search of a long text asks the thread's work check as it goes, and a
// check that raises ends it.
TEST(TextSearch, AsksTheWorkCheck)
{
    const QString text(8 << 20, u'a');
    const QString pattern = u'b' + QString(2000, u'a');
    const platform::WorkCheck saved = platform::workCheck;
    platform::workCheck = &countCheck;
    checks = 0;
    stopAfter = 0;
    EXPECT_EQ(findText(text, pattern), -1);
    EXPECT_GE(checks, 7);
    checks = 0;
    EXPECT_EQ(findText(text, QStringLiteral("#")), -1);
    EXPECT_GE(checks, 7);
    checks = 0;
    stopAfter = 2;
    EXPECT_THROW(findText(text, pattern), std::runtime_error);
    platform::workCheck = saved;
}

} // namespace
