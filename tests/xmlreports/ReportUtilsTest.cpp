// The report library's utilities and texts.

#include "platform/Environment.h"
#include "platform/NumberFormat.h"
#include "platform/Service.h"
#include "script/Languages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Resources.h"
#include "xmlreports/XmlReportLibrary.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xmlreports;

// "5-" runs to the last page (5..8), and a reversed range such as "7-5" yields nothing. Spaces are
// skipped, and the single number 9 stays even with 3 pages. Only ranges are cut at the page count.
TEST(ReportUtils, PageLists)
{
    struct Case {
        const char *text;
        int pages;
        const char *expected;
    };
    const Case cases[] = {
        {"1,3,5-7", 10, "1 3 5 6 7"},
        {"5-", 8, "5 6 7 8"},
        {"7-5", 10, ""},
        {" 1 , 3 - 4 ", 10, "1 3 4"},
        {"", 10, ""},
        {"1-2000000000", 3, "1 2 3"}, // a typed range is cut at the last page
        {"9", 3, "9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Joining with spaces lets each case compare against one expected string.
        EXPECT_EQ(ParsePageList(QString::fromLatin1(c.text), c.pages).join(u' '), QLatin1String(c.expected));
    }
    EXPECT_THROW(ParsePageList(QStringLiteral("a"), 5), platform::ConvertError);
}

TEST(ReportUtils, FloatsReadWithEitherSeparator)
{
    // Both separators are pinned in turn. Parsing accepts either and drops spaces ("1 234" gives
    // 1234), while FloatToText2 writes the pinned separator with two decimals, and no fraction for
    // whole numbers.
    for (const QChar separator : {QChar(u','), QChar(u'.')}) {
        platform::DecimalSeparator pinned(separator);
        platform::ScopedService<platform::DecimalSeparator> pin(pinned);
        EXPECT_DOUBLE_EQ(ParseReportFloat(u"1,5"), 1.5);
        EXPECT_DOUBLE_EQ(ParseReportFloat(u"1.5"), 1.5);
        EXPECT_DOUBLE_EQ(ParseReportFloat(u"1 234"), 1234);
        EXPECT_THROW(ParseReportFloat(u"x"), platform::ConvertError);
        EXPECT_EQ(FloatToText2(2.5), QStringLiteral("2") + separator + QStringLiteral("50"));
        EXPECT_EQ(FloatToText2(3), QStringLiteral("3"));
    }
}

TEST(ReportUtils, TextScanning)
{
    // The trailing empty piece is dropped but the inner one stays: "a;;b;" splits into a, "", b.
    EXPECT_EQ(SplitText(QStringLiteral("a;;b;"), u';'), (QStringList{"a", "", "b"}));
    // start 2 is the index of the opening '['. The quoted ']' does not close it and the nested [b]
    // is counted, so end stops at index 16, the final ']'.
    int start = 2, end = 0;
    const QString text = QStringLiteral("x=[a + ']' + [b]] tail");
    EXPECT_EQ(ExtractBracketed(text, QStringLiteral("["), QStringLiteral("]"), start, end),
              QStringLiteral("a + ']' + [b]"));
    EXPECT_EQ(text[end], u']');
    EXPECT_EQ(end, 16);
    start = 0;
    // An unclosed bracket gives an empty result and sets end to start.
    EXPECT_EQ(ExtractBracketed(QStringLiteral("[open"), QStringLiteral("["), QStringLiteral("]"), start, end),
              QString());
    EXPECT_EQ(end, start);
}

TEST(ReportUtils, ForEachBracketedReplacesOrVisitsAndStopsAtAnUnclosedBracket)
{
    // A replacement holding brackets itself is not looked into again.
    QString text = QStringLiteral("a[x]b[[y]]c[z");
    QStringList seen;
    // "[[y]]" yields "[y]" through nesting, the walk resumes after each replacement, and "[z" ends
    // it unvisited.
    ForEachBracketed(text, u"[", u"]", [&](const QString &inside) -> std::optional<QString> {
        seen << inside;
        return QStringLiteral("<[%1]>").arg(inside);
    });
    EXPECT_EQ(seen, QStringList({QStringLiteral("x"), QStringLiteral("[y]")}));
    EXPECT_EQ(text, QStringLiteral("a<[x]>b<[[y]]>c[z"));

    // Visiting only: the text stays, the walk goes on after each expression.
    text = QStringLiteral("<%1%> and <%'%>'%> <%2");
    seen.clear();
    ForEachBracketed(text, u"<%", u"%>", [&](const QString &inside) -> std::optional<QString> {
        seen << inside;
        return std::nullopt;
    });
    EXPECT_EQ(seen, QStringList({QStringLiteral("1"), QStringLiteral("'%>'")}));
    EXPECT_EQ(text, QStringLiteral("<%1%> and <%'%>'%> <%2"));
}

TEST(ReportTexts, LookupOverridesAndMissingKeys)
{
    script::ScriptLibrary scripts;
    XmlReportLibrary lib(scripts);
    LoadReportTexts(lib);
    TfrxResources &r = lib.Resources;
    EXPECT_EQ(r.Get(QStringLiteral("MBERROR")), QStringLiteral("Помилка"));
    // A missing key comes back as itself, so the loop below checks that each key has a real text.
    EXPECT_EQ(r.Get(QStringLiteral("noSuchKey")), QStringLiteral("noSuchKey"));
    // Texts the duplicate-name, empty-user-name and password windows need.
    for (const char *key : {"prDupl", "prInvProp", "obReport", "5000", "5001"})
        EXPECT_NE(r.Get(QString::fromLatin1(key)), QString::fromLatin1(key)) << key;
    EXPECT_EQ(GetResourceTextById(r, 8504), QStringLiteral("Файл RTF (*.rtf)|*.rtf"));
    // The added lines replace earlier texts for the same ids.
    r.AddStrings(QStringLiteral("8504=Other|*.rtf\r\n=nothing\r\n8505=\r\n======== TfrxX ========\r\n"));
    EXPECT_EQ(GetResourceTextById(r, 8504), QStringLiteral("Other|*.rtf"));
    EXPECT_EQ(GetResourceTextById(r, 8505), QStringLiteral(".rtf"));
}

TEST(ReportTexts, ScriptMessagesLanguagesAndHelp)
{
    script::ScriptLibrary scripts;
    XmlReportLibrary lib(scripts);
    LoadReportTexts(lib);
    lib.Resources.CopyScriptMessages(scripts.Messages);
    EXPECT_EQ(scripts.Messages.SLangNotFound, QStringLiteral("Мову '%s' не знайдено"));

    QTemporaryDir dir;
    // Only .frc files count, whatever their case. Names come back capitalised and sorted, so
    // other.txt is ignored.
    for (const char *name : {"russian.frc", "ENGLISH.frc", "other.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TfrxResources r;
    r.ListLanguages(dir.path());
    EXPECT_EQ(r.Languages(), (QStringList{"English", "Russian"}));

    // A known form adds its page to the help file, and an unknown one gives the file alone.
    EXPECT_EQ(HelpTopicText(lib.Resources, QStringLiteral("TfrxDesignerForm")),
              QStringLiteral("RAVova.vev::/Designer/Designer.htm"));
    EXPECT_EQ(HelpTopicText(lib.Resources, QStringLiteral("TSomethingElse")), QStringLiteral("RAVova.vev"));
    QString opened;
    // With Help replaced, OpenHelpTopic only records the topic. The lower-case class name still
    // finds its page.
    lib.Help = [&](const QString &topic) { opened = topic; };
    lib.OpenHelpTopic(QStringLiteral("tfrxsyntaxmemo"));
    EXPECT_EQ(opened, QStringLiteral("RAVova.vev::/Script/Script.htm"));
}
