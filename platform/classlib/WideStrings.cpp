/*
 * Keeps a list of lines, each with an optional object pointer. The list joins into text with CR LF
 * after every line and splits back at line ends. Streams and files are read as UTF-16
 * little-endian when they start with the FF FE mark, and as the 1251 code page otherwise; they are
 * always written as UTF-16 LE with the mark. Assigning from or to a TStrings copies lines and
 * objects, narrowing the text through the code page on the way out. In form files the list is read
 * from a Strings or UTF8 list and written only as UTF8.
 */
#include "platform/classlib/WideStrings.h"

#include "platform/LongWork.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Properties.h"

#include <QtEndian>

#include <algorithm>

namespace platform::classlib {

const ClassInfo &TWideStrings::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TWideStrings, TPersistent>("TWideStrings", {});
    return info;
}

QString TWideStrings::Strings(int index) const
{
    // An index out of range gives an empty string, not an error; Objects gives null the same way,
    // and SetObject ignores such an index.
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].text : QString();
}

void TWideStrings::SetString(int index, const QString &text)
{
    // An index equal to Count appends, so a caller may write one past the end; any other index
    // outside 0..Count-1 raises ClassError.
    if (index == Count())
        Add(text);
    else if (index >= 0 && index < Count())
        items_[static_cast<size_t>(index)].text = text;
    else
        throw ClassError(QStringLiteral("Индекс списка вне границ (%1)").arg(index));
}

TObject *TWideStrings::Objects(int index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].object : nullptr;
}

void TWideStrings::SetObject(int index, TObject *object)
{
    if (index >= 0 && index < Count())
        items_[static_cast<size_t>(index)].object = object;
}

int TWideStrings::AddObject(const QString &text, TObject *object)
{
    items_.push_back({text, object});
    return Count() - 1;
}

void TWideStrings::AddStrings(const TWideStrings &other)
{
    const std::vector<Item> copy = other.items_; // the list may be this one
    items_.insert(items_.end(), copy.begin(), copy.end());
}

void TWideStrings::Insert(int index, const QString &text)
{
    // Count itself is a valid place to insert, which appends.
    if (index < 0 || index > Count())
        listIndexError(index);
    items_.insert(items_.begin() + index, Item{text, nullptr});
}

void TWideStrings::Delete(int index)
{
    if (index < 0 || index >= Count())
        listIndexError(index);
    items_.erase(items_.begin() + index);
}

int TWideStrings::IndexOf(const QString &text) const
{
    // Each comparison counts one step per 1024 characters of the sought text, plus one, with the
    // per-1024 part capped at 2^20. A 5000-character text gives 4 + 1 = 5 steps per line.
    const int steps = static_cast<int>(std::min<qsizetype>(text.size() >> 10, 1 << 20)) + 1;
    WorkSteps work;
    for (int i = 0; i < Count(); ++i) {
        work.Steps(steps);
        if (items_[static_cast<size_t>(i)].text == text)
            return i;
    }
    return -1;
}

QString TWideStrings::Text() const
{
    if (items_.empty())
        return {};
    // One allocation for the whole text: memos join their lines for every
    // printed band.
    qsizetype size = 0;
    // Every line adds its length plus two for CR LF, the last line's included: lines "a" and "bc"
    // make 3 + 4 = 7.
    for (const Item &i : items_)
        size += i.text.size() + 2;
    QString text;
    text.reserve(size);
    for (const Item &i : items_) {
        text += i.text;
        text += QLatin1String("\r\n");
    }
    return text;
}

namespace {

// The end of the line that starts at `at`, and where the next one starts.
qsizetype lineEndFrom(QStringView text, qsizetype at, qsizetype &next)
{
    const qsizetype n = text.size();
    qsizetype end = at;
    while (end < n && !TWideStrings::IsLineEnd(text[end]))
        ++end;
    next = end;
    // At most one CR, then one LF, then one U+2028 are taken, in that order, so "\r\n" counts as a
    // single break.
    if (next < n && text[next] == u'\r')
        ++next;
    if (next < n && text[next] == u'\n')
        ++next;
    if (next < n && text[next] == QChar(0x2028))
        ++next;
    return end;
}

} // namespace

void TWideStrings::SetText(QStringView text)
{
    // Text that ends with a break gives no empty last line, so Text followed by SetText gives back
    // the same lines; empty text leaves the list empty.
    Clear();
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype next = 0;
        const qsizetype end = lineEndFrom(text, at, next);
        Add(text.mid(at, end - at).toString());
        at = next;
    }
}

qsizetype TWideStrings::AfterLines(QStringView text, qsizetype count)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < count && at < text.size(); ++i)
        lineEndFrom(text, at, at);
    return at;
}

void TWideStrings::Assign(const TPersistent *source)
{
    if (const auto *wide = dynamic_cast<const TWideStrings *>(source)) {
        // Assigning a list to itself is skipped; otherwise lines and object pointers are copied as
        // they stand.
        if (wide != this)
            items_ = wide->items_;
        return;
    }
    if (const auto *narrow = dynamic_cast<const TStrings *>(source)) {
        Clear();
        for (int i = 0; i < narrow->Count(); ++i)
            AddObject(narrow->Get(i), narrow->GetObject(i));
        return;
    }
    TPersistent::Assign(source);
}

void TWideStrings::AssignTo(TPersistent *target) const
{
    if (auto *wide = dynamic_cast<TWideStrings *>(target)) {
        wide->Assign(this);
        return;
    }
    if (auto *narrow = dynamic_cast<TStrings *>(target)) {
        // The narrow list is refilled between BeginUpdate and EndUpdate. Each line is passed to
        // and from the code page, so it keeps only what the code page holds.
        narrow->BeginUpdate();
        narrow->Clear();
        for (const Item &i : items_)
            narrow->AddObject(fromCp1251(toCp1251(i.text)), i.object);
        narrow->EndUpdate();
        return;
    }
    TPersistent::AssignTo(target);
}

void TWideStrings::LoadFromStream(TStream &stream)
{
    const QByteArray bytes = stream.ReadRest();
    if (bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // A trailing odd byte is dropped: 7 bytes give (7 - 2) / 2 = 2 units.
        const qsizetype units = (bytes.size() - 2) / 2;
        QString text(units, Qt::Uninitialized);
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 + 2 * i));
        SetText(text);
    } else {
        SetText(fromCp1251(bytes));
    }
}

QByteArray TWideStrings::fileBytes() const
{
    const QString text = Text();
    // The size is two bytes for the mark plus two per unit. A single line "a" becomes "a\r\n",
    // which is 3 units and 8 bytes.
    QByteArray bytes(2 + text.size() * 2, Qt::Uninitialized);
    bytes[0] = static_cast<char>(0xFF);
    bytes[1] = static_cast<char>(0xFE);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 + 2 * i);
    return bytes;
}

void TWideStrings::SaveToStream(TStream &stream) const
{
    stream.WriteBytes(fileBytes());
}

void TWideStrings::LoadFromFile(const QString &fileName)
{
    // Opening the file stream first flushes what the thread's other file streams still gather for
    // this file, so their writes are read here.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TWideStrings::SaveToFile(const QString &fileName) const
{
    if (!writeFileAtomically(resolvePath(fileName), fileBytes()))
        throw StreamError(QStringLiteral("Не удаётся создать файл «%1»").arg(fileName));
}

void TWideStrings::DefineProperties(TFiler &filer)
{
    const auto readList = [this](TReader &reader, bool utf8) {
        reader.ReadListBegin();
        Clear();
        while (!reader.EndOfList()) {
            const QString s = reader.ReadString();
            // For UTF8, each 8-bit string is turned back into its bytes through the code page and
            // decoded as UTF-8, undoing what the writer does.
            Add(utf8 ? QString::fromUtf8(toCp1251(s)) : s);
        }
        reader.ReadListEnd();
    };
    // Strings is only read, with no writer and never stored. Lists are written as UTF8, and only
    // when they hold a line.
    filer.DefineProperty(QStringLiteral("Strings"), [readList](TReader &r) { readList(r, false); }, nullptr, false);
    filer.DefineProperty(
        QStringLiteral("UTF8"), [readList](TReader &r) { readList(r, true); },
        [this](TWriter &writer) {
            writer.WriteListBegin();
            // Each line's UTF-8 bytes as an 8-bit string: every byte is a
            // character of the code page, so the bytes go out unchanged.
            for (const Item &i : items_)
                writer.WriteString(fromCp1251(i.text.toUtf8()));
            writer.WriteListEnd();
        },
        Count() > 0);
}

} // namespace platform::classlib
