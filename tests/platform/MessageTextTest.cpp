// Messages are bounded wherever they go: a message box of any answers
// service, the standard error output of the unattended answers and of the
// error service.

#include "platform/ErrorReport.h"
#include "platform/MessageText.h"
#include "platform/UserAnswers.h"
#include "support/ScriptedAnswers.h"

#include <gtest/gtest.h>

using platform::boundedMessage;
using platform::cutText;

namespace {

// n lines "строка 1" .. "строка n", joined by line ends.
QString numberedLines(int n)
{
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("строка ") + QString::number(i);
    return lines.join(u'\n');
}

} // namespace

TEST(MessageText, KeepsTheFirstLinesAndCountsTheOthers)
{
    const QString line300(300, u'ж');
    const struct {
        const char *name;
        QString text;
        QString shown;
    } cases[] = {
        {"short", QStringLiteral("Ошибка чтения файла."), QStringLiteral("Ошибка чтения файла.")},
        {"empty", QString(), QString()},
        {"25 lines", numberedLines(25), numberedLines(25)},
        {"25 lines and a line end", numberedLines(25) + u'\n', numberedLines(25) + u'\n'},
        {"26 lines", numberedLines(26), numberedLines(25) + QStringLiteral("\n… и ещё строк: 1")},
        {"100000 lines", numberedLines(100000), numberedLines(25) + QStringLiteral("\n… и ещё строк: 99975")},
        {"a line end after the last line left out", numberedLines(30) + u'\n',
         numberedLines(25) + QStringLiteral("\n… и ещё строк: 5")},
        {"a line of 300", line300, line300},
        {"a line of 301", line300 + u'я', line300 + QStringLiteral("… (знаков: 301)")},
        {"a long line among short ones", QStringLiteral("Файл a.tvp:\nX=") + QString(1000000, u'9') + QStringLiteral("\nконец"),
         QStringLiteral("Файл a.tvp:\nX=") + QString(298, u'9') + QStringLiteral("… (знаков: 1000002)\nконец")},
        // The report library parts its lines by a carriage return alone: a
        // memo of 415 characters took the object and the reason into its
        // one cut line.
        {"lines parted by carriage returns", QStringLiteral("Ошибка\r") + QString(415, u'м') +
                                                  QStringLiteral("\r\rОбъект: Memo1\rпричина"),
         QStringLiteral("Ошибка\n") + QString(300, u'м') + QStringLiteral("… (знаков: 415)\n\nОбъект: Memo1\nпричина")},
        {"carriage returns and line feeds", numberedLines(30).replace(u'\n', QStringLiteral("\r\n")),
         numberedLines(25) + QStringLiteral("\n… и ещё строк: 5")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boundedMessage(c.text), c.shown);
    }
}

TEST(MessageText, CutsAValueNeverInsideACharacter)
{
    EXPECT_EQ(cutText(u"12345", 5), QStringLiteral("12345"));
    EXPECT_EQ(cutText(u"123456", 5), QStringLiteral("12345… (знаков: 6)"));
    // U+1D11E, two UTF-16 units, across the cut: it goes whole.
    const QString clef = QStringLiteral("1234") + QString::fromUcs4(U"\U0001D11E") + QStringLiteral("xyz");
    EXPECT_EQ(cutText(clef, 5), QStringLiteral("1234… (знаков: 9)"));
    EXPECT_EQ(cutText(clef, 6), QStringLiteral("1234") + QString::fromUcs4(U"\U0001D11E") + QStringLiteral("… (знаков: 9)"));
}

// A text of 100,000 lines reaches no answers service whole, whichever way it
// is shown; the unattended answers and the error service write it bounded.
TEST(MessageText, EveryMessagePathIsBounded)
{
    const QString flood = numberedLines(100000);
    const QString shown = boundedMessage(flood);
    {
        testsupport::ScriptedAnswers answers;
        answers.reply(platform::mrOk).reply(platform::mrOk).reply(platform::mrYes);
        platform::messageDlg(flood, platform::MsgType::Error, platform::mbOK);
        platform::showMessage(flood);
        platform::answers().messageDlg(flood, platform::MsgType::Confirmation, platform::mbYesNo, QStringLiteral("Проект"));
        ASSERT_EQ(answers.messages().size(), 3u);
        for (const testsupport::AskedMessage &m : answers.messages())
            EXPECT_EQ(m.text, shown);
    }
    platform::UnattendedAnswers unattended;
    testing::internal::CaptureStderr();
    unattended.messageDlg(flood, platform::MsgType::Error, platform::mbOK);
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStderr()), shown + u'\n');
    platform::ErrorReport errors;
    testing::internal::CaptureStderr();
    errors.report(flood);
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStderr()), shown + u'\n');
}
