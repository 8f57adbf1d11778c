// The text object's text pipeline without a canvas: bracketed expressions,
// line wrapping at a measured width and Russian hyphenation.

#include "ReportTestSupport.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportModel.h"
#include "reports/model/ReportViews.h"
#include "reports/model/TextLayout.h"

#include <gtest/gtest.h>

using namespace reports;

namespace {

// Lines with the paragraph marker shown as "¶".
QStringList shown(const QStringList &lines)
{
    QStringList out;
    for (QString line : lines)
        out << line.replace(kParagraphEnd, u'¶');
    return out;
}

QStringList wrap(const QString &text, int chars, bool wordBreak = false)
{
    QStringList out;
    WrapLine(text, chars * 10, wordBreak, FixedWidthMeasurer(10), out);
    return shown(out);
}

// Each expression's text is the expression in angle brackets.
class EchoReport : public Report {
public:
    using Report::Report;
    QString ValueText(const QString &expression, View &) override
    {
        if (expression == u"loop")
            return QStringLiteral("[loop]");
        if (expression == u"two")
            return QStringLiteral("1\r\n2");
        return u'<' + expression + u'>';
    }
};

} // namespace

TEST(TextLayout, WrapsAtTheWidth)
{
    const struct {
        const char *text;
        int chars;
        QStringList lines;
    } cases[] = {
        {"abc", 5, {"abc¶"}},
        {"abcdefgh", 8, {"abcdefgh¶"}},
        // Break at the last blank, which is dropped.
        {"abc def ghi", 5, {"abc", "def", "ghi¶"}},
        {"abcde fgh", 5, {"abcde", "fgh¶"}},
        // A word wider than the line is cut where it overflows.
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl¶"}},
        {"ab abcdefghij", 5, {"ab", "abcde", "fghij¶"}},
        // Runs of CR and LF end a paragraph; at the end they add nothing.
        {"ab\r\n\r\ncd", 5, {"ab¶", "cd¶"}},
        {"ab\r\n", 5, {"ab¶"}},
        {"ab\ncd ef gh", 5, {"ab¶", "cd ef", "gh¶"}},
        // Narrower than one character: one character a line.
        {"abc", 0, {"a", "b", "c¶"}},
        {"x", 0, {"x¶"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wrap(QString::fromUtf8(c.text), c.chars), c.lines) << c.text << " at " << c.chars;
}

// A long word is cut into many lines, each hyphenated by the points of what
// is left of the word from the line's start; a "word" runs from the last
// blank to the first sign after the overflow and may hold signs before it.
TEST(TextLayout, ALongWordIsHyphenatedLineByLine)
{
    const QString text = QString::fromUtf8(
        "мы ПЕРЕНОСИМАЯВОЙНАКАССА-СЪЕЗДИЮЛЬ,ЭЛЕКТРИФИКАЦИЯ.ПОДЪЁМНЫЙ стРАНА\r\nобъектдомапереносслово");
    const struct {
        int chars;
        const char *lines;
    } cases[] = {
        {3, "мы|ПЕ-|РЕ-|НО-|СИ-|МА-|ЯВО|ЙНА|КАС|СА-|СЪЕ|ЗДИ|ЮЛЬ|,Э-|ЛЕК|ТРИ|ФИ-|КА-|ЦИЯ|.ПО|ДЪЁ|МНЫ|Й|ст-|РА-|НА¶|объ|ект|до-|ма-|пе-|ре-|нос|сло|во¶"},
        {4, "мы|ПЕ-|РЕ-|НО-|СИ-|МАЯ-|ВОЙ-|НА-|КАС-|СА-С|ЪЕЗ-|ДИ-|ЮЛЬ-|,Э-|ЛЕКТ|РИ-|ФИ-|КА-|ЦИ-|Я.-|ПОДЪ|ЁМ-|НЫЙ|ст-|РАНА¶|объе|кт-|до-|ма-|пе-|ре-|носс|лово¶"},
        {5, "мы|ПЕРЕ-|НОСИ-|МАЯ-|ВОЙ-|НА-|КАС-|СА-СЪ|ЕЗДИ-|ЮЛЬ-|,Э-|ЛЕКТ-|РИФИ-|КА-|ЦИЯ.-|ПОДЪЁ|МНЫЙ|стРА-|НА¶|объек|тдо-|мапе-|ре-|носс-|лово¶"},
        {6, "мы ПЕ-|РЕНО-|СИМАЯ-|ВОЙНА-|КАС-|СА-СЪЕ|ЗДИ-|ЮЛЬ,Э-|ЛЕКТ-|РИФИ-|КАЦИ-|Я.-|ПОДЪЁМ|НЫЙ|стРАНА¶|объект|дома-|пере-|носс-|лово¶"},
        {7, "мы ПЕ-|РЕНОСИ-|МАЯВОЙ-|НАКАС-|СА-СЪЕЗ|ДИЮЛЬ-|,ЭЛЕКТ-|РИФИКА-|ЦИЯ.-|ПОДЪЁМ-|НЫЙ ст-|РАНА¶|объект-|домапе-|реносс-|лово¶"},
        {8, "мы ПЕРЕ-|НОСИМАЯ-|ВОЙНА-|КАС-|СА-СЪЕЗ-|ДИЮЛЬ,Э-|ЛЕКТРИ-|ФИКАЦИ-|Я.-|ПОДЪЁМ-|НЫЙ ст-|РАНА¶|объект-|домапе-|реносс-|лово¶"},
        {9, "мы ПЕРЕ-|НОСИМАЯ-|ВОЙНАКАС-|СА-СЪЕЗ-|ДИЮЛЬ,Э-|ЛЕКТРИФИ-|КАЦИЯ.-|ПОДЪЁМНЫЙ|стРАНА¶|объектдо-|мапере-|носслово¶"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wrap(text, c.chars, true).join(u'|'), QString::fromUtf8(c.lines)) << c.chars;
}

TEST(TextLayout, HyphenationPoints)
{
    const struct {
        const char *word;
        QList<int> points;
    } cases[] = {
        {"ПЕРЕНОС", {2, 4}},
        {"перенос", {2, 4}},
        {"СЛОВО", {3}},
        {"СТРАНА", {2, 4}},
        {"ОБЪЕКТ", {}},
        {"ПОЛ", {}},
        {"ДОМА", {2}},
        {"transfer", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HyphenationPoints(QString::fromUtf8(c.word)), c.points) << c.word;
    // The points of every tail of a word, the word looked at once, are the
    // tail's own shifted by where it starts.
    const QString word = QString::fromUtf8("переносимаявойнакассасъездиюльэлектрификацияподъёмный");
    const platform::HyphenationBreaks tails(word);
    for (qsizetype start = 0; start <= word.size(); ++start) {
        QList<int> shifted;
        for (const int point : tails.from(start))
            shifted << point - static_cast<int>(start);
        EXPECT_EQ(shifted, HyphenationPoints(word.mid(start))) << start;
    }
}

TEST(TextLayout, WordBreakHyphenatesAndNeverLosesCharacters)
{
    EXPECT_EQ(wrap(QStringLiteral("ПЕРЕНОС"), 5, true), (QStringList{"ПЕРЕ-", "НОС¶"}));
    EXPECT_EQ(wrap(QStringLiteral("ПЕРЕНОС"), 3, true), (QStringList{"ПЕ-", "РЕ-", "НОС¶"}));
    EXPECT_EQ(wrap(QStringLiteral("это ПЕРЕНОС"), 7, true), (QStringList{"это ПЕ-", "РЕНОС¶"}));
    // Latin words have no points: cut as without hyphenation.
    EXPECT_EQ(wrap(QStringLiteral("abcdefgh"), 5, true), (QStringList{"abcde", "fgh¶"}));

    // At any width, also where no hyphenation point fits ("ПЕ-" is 3
    // wide), every character but the blanks a break drops is kept.
    const QString text = QStringLiteral("ПЕРЕНОСИТЬ СЛОВА ПО СЛОГАМ");
    for (int chars = 0; chars <= 12; ++chars) {
        QString joined;
        for (QString line : wrap(text, chars, true)) {
            line.remove(u'¶');
            if (line.endsWith(u'-'))
                line.chop(1);
            joined += line;
        }
        EXPECT_EQ(joined.remove(u' '), QString(text).remove(u' ')) << chars;
    }
    EXPECT_EQ(wrap(QStringLiteral("ПЕРЕНОС"), 2, true), (QStringList{"ПЕ", "РЕ", "НО", "С¶"}));
}

TEST(TextLayout, BracketedExpressions)
{
    ReportLibrary lib;
    EchoReport report(lib);
    lib.State.CurrentReport = &report;
    MemoView memo(&lib);
    const struct {
        const char *text;
        const char *expanded;
    } cases[] = {
        {"x [a] y", "x <a> y"},
        {"[a[b]]", "<a[b]>"},
        {"[a ']' b] c", "<a ']' b> c"},
        {"[a \"]\" b]", "<a \"]\" b>"},
        {"[a \"'\"] z", "<a \"'\"> z"},
        {"Don't [a]", "Don't <a>"},
        {"[loop] [loop]", "[loop] [loop]"},
        // An unclosed bracket keeps the rest of the line.
        {"цена [a", "цена [a"},
        {"[a] и [b + 1", "<a> и [b + 1"},
        {"[a ']' ", "[a ']' "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(memo.ExpandVariables(QString::fromUtf8(c.text)), QString::fromUtf8(c.expanded)) << c.text;

    memo.Memo = {"[a]", "", "[two] end", "[x"};
    memo.ExpandMemo();
    EXPECT_EQ(memo.OutputMemo, (QStringList{"<a>", "", "1", "2 end", "[x"}));
    memo.Flags |= flTextOnly;
    memo.ExpandMemo();
    EXPECT_EQ(memo.OutputMemo, (QStringList{"[a]", "", "[two] end", "[x"}));
    memo.Memo.clear();
    memo.ExpandMemo();
    EXPECT_TRUE(memo.OutputMemo.isEmpty());
    lib.State.CurrentReport = nullptr;
}

TEST(TextLayout, HideZeros)
{
    ReportLibrary lib;
    lib.ReportParser.OnGetValue = [&lib](const QString &name, Variant &value) {
        if (const Variant *v = lib.ReportVariables.Find(name))
            value = *v;
    };
    lib.ReportVariables.SetVariable(QStringLiteral("ZERO"), Variant(0));
    lib.ReportVariables.SetVariable(QStringLiteral("ZEROREAL"), Variant(0.0));
    lib.ReportVariables.SetVariable(QStringLiteral("TEXT"), Variant(QStringLiteral("0")));
    Report report(lib);
    lib.State.CurrentReport = &report;
    MemoView memo(&lib);
    memo.Flags |= flHideZeros;
    EXPECT_EQ(memo.ExpandVariables(QStringLiteral("[ZERO]|[ZEROREAL]|[TEXT]")), "||0");
    memo.Flags &= ~flHideZeros;
    EXPECT_EQ(memo.ExpandVariables(QStringLiteral("[ZERO]")), "0");
    lib.State.CurrentReport = nullptr;
}
