// The welcome, about, cursor-coordinates and statistics windows.

#include "AppTestSupport.h"

#include "app/FAbout.h"
#include "app/FFirstOpen.h"
#include "app/FShowPoint.h"
#include "support/ScriptedAnswers.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

using apptest::setProductValue;

class WelcomeTest : public apptest::WindowTest {};

TEST_F(WelcomeTest, LastProjectButtonFollowsTheSetting)
{
    // Only the third case's setting names a file that exists, and only it should give the
    // last-project button a caption and enable it.
    const QString existing = dir_.write(QStringLiteral("Город.tvp"), QByteArray("!Tolvane v.2.2.0.2\r\n"));
    struct Case {
        QString setting;   // empty: no value
        QString caption;
    };
    const Case cases[] = {{QString(), QString()},
                          {dir_.file(QStringLiteral("gone.tvp")), QString()},
                          {existing, existing}};
    TFirstOpen *welcome = mapWindow().FirstOpenWindow();
    for (const Case &c : cases) {
        // An empty setting stores nothing. The empty case comes first so that no earlier case has
        // written a value it would inherit.
        if (!c.setting.isEmpty())
            setProductValue(QStringLiteral("LastOpenTvpFile"), c.setting);
        // FormShow is called directly for each case, so the caption is worked out again from the
        // current setting without the window being shown.
        welcome->FormShow();
        EXPECT_EQ(welcome->SpeedButton2->text(), c.caption) << c.setting.toStdString();
        // The button is enabled exactly when its caption is non-empty.
        EXPECT_EQ(welcome->SpeedButton2->isEnabled(), !c.caption.isEmpty());
    }
    EXPECT_EQ(welcome->windowTitle(), QStringLiteral("Добро пожаловать в Tolvane"));
    EXPECT_TRUE(welcome->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(WelcomeTest, AVanishedLastProjectChangesNothing)
{
    const QString project = dir_.write(QStringLiteral("city.tvp"), QByteArray("!Tolvane v.2.2.0.2\r\n"));
    setProductValue(QStringLiteral("LastOpenTvpFile"), project);
    TTolvane &w = mapWindow();
    const QString workDir = w.MapImage->Store().WorkDir();
    TFirstOpen *welcome = w.FirstOpenWindow();
    welcome->show();
    ASSERT_TRUE(welcome->SpeedButton2->isEnabled());
    // The file disappears after the button was enabled. The click must then find it gone, open
    // nothing, keep the work folder and leave the welcome window up.
    QFile::remove(project);
    welcome->SpeedButton2Click();
    EXPECT_TRUE(w.MapImage->Store().ProjectFile().isEmpty());
    EXPECT_EQ(w.MapImage->Store().WorkDir(), workDir);
    EXPECT_TRUE(welcome->isVisible());
    welcome->hide();
}

TEST(AboutWindow, MailLinkTexts)
{
    // The body ends in the literal text %0d, and the subject carries the version exactly as
    // passed.
    EXPECT_EQ(app::aboutMailText(QStringLiteral("admin@tolvane.example"), QStringLiteral("2.2.0.2"),
                                 QStringLiteral("Admin")),
              QStringLiteral("mailto:admin@tolvane.example?subject=Re: Tolvane 2.2.0.2"
                             "&body=   Добрый день, Admin !%0d"));
    EXPECT_EQ(app::aboutMailText(QStringLiteral("manager@tolvane.example"), QStringLiteral("2.2.0.2"),
                                 QStringLiteral("Manager")),
              QStringLiteral("mailto:manager@tolvane.example?subject=Re: Tolvane 2.2.0.2"
                             "&body=   Добрый день, Manager !%0d"));
}

class AboutTest : public apptest::WindowTest {};

TEST_F(AboutTest, LinksOpenTheirTargetsAndAFailedMailIsReported)
{
    std::vector<QUrl> opened;
    bool succeed = true;
    // Replacing OpenUrl means no mail client or browser starts. Each URL is recorded, and the
    // result follows succeed so the failing path can be tested later.
    services_.OpenUrl = [&](const QUrl &url) {
        opened.push_back(url);
        return succeed;
    };
    TAbout about(frame().FVersion, services_);
    about.Label7Click();
    about.Label8Click();
    about.Label4Click();
    // Label3Click still opens the fixed home page, so its target does not come from Label1's
    // tooltip.
    about.Label1->setToolTip(QStringLiteral("https://elsewhere.example/"));
    about.Label3Click();
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened[0].path(), QStringLiteral("manager@tolvane.example"));
    EXPECT_TRUE(opened[0].query(QUrl::FullyDecoded).contains(QStringLiteral("Добрый день, Manager !")));
    EXPECT_TRUE(opened[0].query(QUrl::FullyDecoded).contains(QStringLiteral("subject=Re: Tolvane 2.2.0.2")));
    EXPECT_EQ(opened[1].path(), QStringLiteral("admin@tolvane.example"));
    EXPECT_EQ(opened[2], QUrl(QStringLiteral("https://tolvane.example/news")));
    EXPECT_EQ(opened[3], QUrl(QStringLiteral("https://tolvane.example/")));

    // With OpenUrl now failing, Label2Click must report the failure in exactly one message,
    // answered by the scripted OK.
    succeed = false;
    testsupport::ScriptedAnswers answers;
    apptest::replyOk(answers);
    about.Label2Click();
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Auto method failed."));
}

TEST_F(AboutTest, EscapeAndClicksOnThePictureClose)
{
    TAbout about(QStringLiteral("2.2.0.2"), services_);
    about.show();
    // The window must be exposed and active before the key click, or the Escape would not reach
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    about.activateWindow();
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
    about.show();
    // A left click inside the picture hides the window just as Escape and the seventh button do.
    // Show is called again before each of them.
    QTest::mouseClick(about.Image1, Qt::LeftButton, {}, QPoint(20, 250));
    EXPECT_FALSE(about.isVisible());
    about.show();
    about.SpeedButton7->click();
    EXPECT_FALSE(about.isVisible());
}

class InformationWindows : public apptest::WindowTest {};

TEST_F(InformationWindows, EscapeCloses)
{
    TTolvane &w = mapWindow();
    TShowPoint *point = w.ShowPointWindow();
    TMapStat *stat = w.MapStatWindow();
    // Asking a second time returns the same dialog, so the window is created once and kept by the
    // map window.
    EXPECT_EQ(w.ShowPointWindow(), point);
    EXPECT_EQ(point->windowTitle(), QStringLiteral("Координаты курсора"));
    EXPECT_EQ(stat->windowTitle(), QStringLiteral("Статистика"));
    EXPECT_EQ(point->aExit->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(stat->aExit->shortcut(), QKeySequence(Qt::Key_Escape));
    // Both dialogs close on Escape through their aExit shortcut. Each one is shown, exposed and
    // activated first so the key is delivered.
    for (QDialog *d : std::initializer_list<QDialog *>{point, stat}) {
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        d->activateWindow();
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible()) << d->objectName().toStdString();
    }
}
