// The syntax-highlighting memo on a script of 10,000 lines: tokenizing it
// whole, and one key press typed into it with the repaint of its window,
// beside the same key press in the toolkit's plain text editor holding the
// same text (the peer: no highlighting, no undo snapshots).

#include "reportdesigner/SyntaxMemoWidget.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <benchmark/benchmark.h>

namespace {

using namespace reportdesigner;

QStringList script10000()
{
    const QStringList block{
        QStringLiteral("begin"),
        QStringLiteral("  // Итоги по участку"),
        QStringLiteral("  if [Table1.\"Area\"] > 100 then"),
        QStringLiteral("  begin"),
        QStringLiteral("    Memo1.Memo.Text := 'Площадь: ' + FormatFloat('0.00', Total);"),
        QStringLiteral("    Total := Total + [Table1.\"Area\"] * 2 div 3; { пересчёт }"),
        QStringLiteral("  end else"),
        QStringLiteral("    while Count < 10 do Count := Count + 1; (* цикл *)"),
        QStringLiteral("  Периметр := 0;"),
        QStringLiteral("end;"),
    };
    QStringList lines;
    while (lines.size() < 10000)
        lines += block;
    return lines;
}

void BM_TokenizeScript10000(benchmark::State &state)
{
    const QStringList lines = script10000();
    for (auto _ : state)
        benchmark::DoNotOptimize(TokenizeMemo(lines, stPascal).data());
}
BENCHMARK(BM_TokenizeScript10000)->Unit(benchmark::kMillisecond);

// A key typed in the middle of the text, then the window painted.
void typeAndPaint(benchmark::State &state, QWidget &widget)
{
    widget.resize(640, 480);
    widget.show();
    QApplication::processEvents();
    QImage picture(widget.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&widget, &key);
        widget.render(&picture);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

void BM_MemoKeyPressWithRepaint(benchmark::State &state)
{
    TfrSyntaxMemo memo;
    memo.SetLines(script10000());
    memo.SetCaret(20, 5000);
    typeAndPaint(state, memo);
    if (memo.Model().RawLines()[4999].count(u'x') < state.iterations())
        state.SkipWithError("the keys were not typed");
}
BENCHMARK(BM_MemoKeyPressWithRepaint)->Unit(benchmark::kMillisecond);

void BM_PlainTextEditKeyPressWithRepaint(benchmark::State &state)
{
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.setFont(QFont(QStringLiteral("Courier New"), 10));
    edit.setPlainText(script10000().join(u'\n'));
    QTextCursor cursor(edit.document()->findBlockByNumber(4999));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 19);
    edit.setTextCursor(cursor);
    typeAndPaint(state, edit);
}
BENCHMARK(BM_PlainTextEditKeyPressWithRepaint)->Unit(benchmark::kMillisecond);

} // namespace
