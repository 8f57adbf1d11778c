// Feeds arbitrary bytes to the syntax-highlighting memo: the part before the
// first zero byte is the script text (Windows-1251 lines), the rest a run of
// keys, characters, clicks and drops. Whatever comes, the memo keeps at
// least one line, a style for every character of every line, its caret
// within column 1..1024 and the line count, and hands its lines out without
// trailing blanks.

#include "platform/Service.h"
#include "platform/TextCodec.h"
#include "platform/gdi/Clipboard.h"
#include "reportdesigner/core/SyntaxMemo.h"

#include <cstddef>
#include <cstdint>

using namespace reportdesigner;

namespace {

void check(const MemoModel &memo)
{
    if (memo.LineCount() < 1 || memo.StyleLines().size() != static_cast<size_t>(memo.LineCount()))
        __builtin_trap();
    for (int i = 0; i < memo.LineCount(); ++i)
        if (memo.StyleLines()[i].size() != memo.RawLines()[i].size())
            __builtin_trap();
    const QPoint c = memo.Caret();
    if (c.x() < 1 || c.x() > MemoModel::MaxLineLength || c.y() < 1 || c.y() > memo.LineCount())
        __builtin_trap();
}

const int kKeys[] = {Qt::Key_Left,  Qt::Key_Right,    Qt::Key_Up,     Qt::Key_Down,   Qt::Key_Home,
                     Qt::Key_End,   Qt::Key_PageUp,   Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Backspace,
                     Qt::Key_Tab,   Qt::Key_Delete,   Qt::Key_Insert, Qt::Key_F3,     Qt::Key_A,
                     Qt::Key_Y,     Qt::Key_F,        Qt::Key_3,      Qt::Key_0};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    static platform::MemoryClipboard clipboard;
    static platform::ScopedService<platform::TextClipboard> useClipboard(clipboard);
    clipboard.setText(QString()); // every input starts from the same clipboard
    size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    const QString text = platform::fromCp1251(QByteArrayView(data, static_cast<qsizetype>(split)));
    MemoModel memo;
    memo.SetWindowSize(40, 10);
    memo.SetSyntaxType(static_cast<TSyntaxType>(size % 4));
    memo.SetLines(text.split(u'\n'));
    memo.AskSearchText = [](QString &t) {
        t = QStringLiteral("a");
        return true;
    };
    check(memo);
    for (size_t i = split + 1; i + 1 < size; i += 2) {
        const std::uint8_t op = data[i], arg = data[i + 1];
        Qt::KeyboardModifiers mods;
        if (arg & 1)
            mods |= Qt::ShiftModifier;
        if (arg & 2)
            mods |= Qt::ControlModifier;
        switch (op % 8) {
        case 0:
        case 1: memo.KeyDown(kKeys[arg % (sizeof kKeys / sizeof kKeys[0])], mods); break;
        case 2: memo.KeyChar(arg < 0xC0 ? arg : arg - 0xC0 + 0x410); break; // 1251 letters as Cyrillic
        case 3: memo.MouseDown(arg % 50, (arg / 4) % 20); break;
        case 4: memo.MouseDrag(arg * 7, arg % 30); break;
        case 5: memo.DoubleClick(arg % 40, arg % 7); break;
        case 6: memo.DropText(arg, arg % 5, QStringLiteral("x\r\ny")); break;
        default:
            memo.ReadOnly = arg & 1;
            clipboard.setText(arg & 2 ? QString(1100, u'b') : QStringLiteral("p\nq"));
            break;
        }
        check(memo);
        // Copying everything and pasting it twice doubles the text, as in
        // any editor: a run stops before that takes its time.
        qsizetype characters = 0;
        for (const QString &line : memo.RawLines())
            characters += line.size();
        if (characters > 200000)
            break;
    }
    for (const QString &line : memo.Lines())
        if (line.endsWith(u' '))
            __builtin_trap();
    return 0;
}
