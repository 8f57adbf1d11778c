// The syntax-highlighting memo's window: its scroll bar over a long text
// also before it is shown, the cells the mouse picks, the message bar it
// paints and the search dialog of Ctrl+F.

#include "reportdesigner/SyntaxMemoWidget.h"

#include "support/ScriptedAnswers.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

using namespace reportdesigner;

QStringList numberedLines(int n)
{
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("  x%1 := %1; // line").arg(i);
    return lines;
}

TEST(SyntaxMemoWidget, ALongTextGetsTheScrollBarAlsoBeforeItIsShown)
{
    TfrSyntaxMemo memo;
    memo.resize(300, 200);
    memo.SetLines(numberedLines(100));
    auto *bar = memo.findChild<QScrollBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->maximum(), 100 - memo.Model().WindowSize().y());
    memo.SetLines({QStringLiteral("short")});
    EXPECT_TRUE(bar->isHidden());
}

TEST(SyntaxMemoWidget, TheMouseTheMessageBarAndTheSearchDialog)
{
    TfrSyntaxMemo memo;
    memo.resize(400, 240);
    memo.SetLines(numberedLines(30));
    memo.show();
    const QSize cell = memo.CharSize();
    // A press in the cell of column 5, line 3.
    const QPoint at(memo.GutterWidth() + 4 * cell.width() + 1, 2 * cell.height() + 1);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), memo.mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&memo, &press);
    EXPECT_EQ(memo.Model().Caret(), QPoint(5, 3));

    // Ctrl+F asks through the answer service and finds below the caret.
    testsupport::ScriptedAnswers answers;
    answers.dialog([](QDialog &d) {
        auto &search = dynamic_cast<TSynMemoSearch &>(d);
        EXPECT_EQ(search.windowTitle(), QStringLiteral("Search"));
        search.Edit1->setText(QStringLiteral("X20 "));
        return int(platform::mrOk);
    });
    QKeyEvent ctrlF(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    QApplication::sendEvent(&memo, &ctrlF);
    EXPECT_EQ(memo.Model().Caret(), QPoint(3, 20));

    memo.SetMessage(QStringLiteral("Line 3/7: ошибка"));
    QImage picture(memo.size(), QImage::Format_ARGB32);
    memo.render(&picture);
    EXPECT_EQ(QColor(picture.pixel(2, memo.height() - 3)), QColor(128, 0, 0)) << "the dark red message bar";
    memo.SetMessage(QString());
    memo.render(&picture);
    EXPECT_NE(QColor(picture.pixel(2, memo.height() - 3)), QColor(128, 0, 0));
}

} // namespace
