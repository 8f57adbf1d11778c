// Components, string lists, streams, wide-string lists and the name tables.

#include "TestClasses.h"

#include "platform/NameTables.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/WideStrings.h"
#include "support/MemoryLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace testclasses;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Notes the components it is told were freed.
class TWatcher : public TComponent {
    TOLVANE_CLASSINFO
public:
    using TComponent::TComponent;
    QStringList removed, inserted;
    void Notification(TComponent *component, Operation operation) override
    {
        (operation == Operation::Remove ? removed : inserted) << component->Name();
        TComponent::Notification(component, operation);
    }
};

const ClassInfo &TWatcher::staticClassInfo()
{
    static const ClassInfo info = makeClassInfo<TWatcher, TComponent>("TWatcher", {});
    return info;
}

} // namespace

TEST(Components, OwnerNamesAndFreeNotification)
{
    auto *owner = new TTestReport;
    auto *a = new TTestView(owner);
    a->SetName(QStringLiteral("Memo1"));
    auto *b = new TTestView(owner);
    const struct {
        const char *name;
        const char *error; // nullptr: accepted
    } names[] = {
        {"Memo2", nullptr},
        {"_x9", nullptr},
        {"", nullptr},
        {"MEMO1", "Компонент с именем MEMO1 уже существует"},
        {"9Memo", "«9Memo» не является допустимым именем компонента"},
        {"Мемо", "«Мемо» не является допустимым именем компонента"},
        {"a b", "«a b» не является допустимым именем компонента"},
    };
    for (const auto &n : names) {
        const QString before = b->Name();
        try {
            b->SetName(QString::fromUtf8(n.name));
            EXPECT_EQ(n.error, nullptr) << n.name;
        } catch (const ClassError &e) {
            ASSERT_NE(n.error, nullptr) << n.name;
            EXPECT_EQ(e.message(), QString::fromUtf8(n.error));
            EXPECT_EQ(b->Name(), before) << "a refused name leaves the name";
        }
    }
    EXPECT_EQ(owner->FindComponent(u"memo1"), a);
    EXPECT_EQ(owner->ComponentCount(), 2);

    // A watcher outside the owner asks about the memo and is told once.
    TWatcher watcher;
    a->FreeNotification(&watcher);
    const std::int32_t handleA = a->handle();
    delete a;
    EXPECT_EQ(watcher.removed, QStringList{QStringLiteral("Memo1")});
    EXPECT_EQ(owner->ComponentCount(), 1) << "a freed component leaves its owner";
    EXPECT_THROW(objectOf(handleA, TObject::staticClassInfo()), InvalidObjectReference);

    // The owner frees what it owns; a freed watcher is forgotten.
    const std::int32_t handleB = b->handle();
    {
        TWatcher shortLived;
        b->FreeNotification(&shortLived);
    }
    delete owner;
    EXPECT_THROW(objectOf(handleB, TObject::staticClassInfo()), InvalidObjectReference);

    // Loading state.
    TTestView loading;
    loading.SetLoading();
    EXPECT_TRUE(loading.ComponentState() & csLoading);
    loading.Loaded();
    EXPECT_FALSE(loading.ComponentState() & csLoading);
}

// The owner finds its components by name through an index: renames,
// removals, moves to another owner and freeing keep it true.
TEST(Components, NamesFollowRenamesMovesAndFreeing)
{
    TTestReport owner, other;
    auto *a = new TTestView(&owner);
    a->SetName(QStringLiteral("Memo1"));
    auto *b = new TTestView(&owner);
    b->SetName(QStringLiteral("Memo2"));

    a->SetName(QStringLiteral("MEMO1")); // its own name in another case
    EXPECT_EQ(owner.FindComponent(u"memo1"), a);
    a->SetName(QStringLiteral("Total"));
    EXPECT_EQ(owner.FindComponent(u"Memo1"), nullptr) << "the old name is free";
    EXPECT_EQ(owner.FindComponent(u"TOTAL"), a);
    EXPECT_NO_THROW(b->SetName(QStringLiteral("memo1")));
    EXPECT_EQ(owner.FindComponent(u"Memo2"), nullptr);
    a->SetName(QString());
    EXPECT_EQ(owner.FindComponent(u"Total"), nullptr) << "an emptied name is free";
    a->SetName(QStringLiteral("Total"));

    // Moved to another owner: its name goes with it.
    auto *c = new TTestView(&other);
    c->SetName(QStringLiteral("Memo1"));
    EXPECT_THROW(owner.InsertComponent(c), ClassError) << "a name the owner has";
    EXPECT_EQ(c->Owner(), &other);
    other.InsertComponent(a);
    EXPECT_EQ(owner.FindComponent(u"total"), nullptr);
    EXPECT_EQ(other.FindComponent(u"total"), a);
    EXPECT_EQ(owner.ComponentCount(), 1);

    // Freed, one by one and all at once.
    delete b;
    EXPECT_EQ(owner.FindComponent(u"Memo1"), nullptr);
    auto *d = new TTestView(&owner);
    EXPECT_NO_THROW(d->SetName(QStringLiteral("Memo1")));
    other.DestroyComponents();
    EXPECT_EQ(other.FindComponent(u"Total"), nullptr);
    EXPECT_EQ(other.FindComponent(u"Memo1"), nullptr);
}

// A chain of owners a million long (ten times the length whose freeing
// overflowed the stack, about 90,000) is freed whole, each component once;
// a short chain is freed from the owner down, each owner's destructor
// freeing what it owns.
TEST(Components, LongChainsOfOwnersAreFreed)
{
    static int freed = 0;
    static std::vector<int> order;
    class TCounted : public TComponent {
    public:
        TCounted(TComponent *owner, int number) : TComponent(owner), number_(number) {}
        ~TCounted() override
        {
            ++freed;
            if (order.size() < 10)
                order.push_back(number_);
        }

    private:
        int number_;
    };
    freed = 0;
    order.clear();
    auto *root = new TCounted(nullptr, 0);
    TComponent *last = root;
    for (int i = 1; i <= 5; ++i)
        last = new TCounted(last, i);
    delete root;
    EXPECT_EQ(freed, 6);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));

    freed = 0;
    root = new TCounted(nullptr, 0);
    last = root;
    for (int i = 1; i <= 1000000; ++i)
        last = new TCounted(last, i);
    new TCounted(root, -1);
    delete root;
    EXPECT_EQ(freed, 1000002);
}

// An owner hears of each component put into it or taken out; the others it
// owns hear nothing of it unless they asked to be told of that one's end.
TEST(Components, OnlyTheOwnerAndThoseWhoAskedAreTold)
{
    TWatcher owner;
    auto *sibling = new TWatcher(&owner);
    sibling->SetName(QStringLiteral("Sibling"));
    auto *asker = new TWatcher(&owner);
    asker->SetName(QStringLiteral("Asker"));
    auto *a = new TTestView(&owner);
    a->SetName(QStringLiteral("A"));
    auto *b = new TTestView(&owner);
    b->SetName(QStringLiteral("B"));
    asker->FreeNotification(b);
    delete a;
    delete b;
    EXPECT_EQ(owner.removed, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(owner.inserted.size(), 4); // named after they were put in
    EXPECT_EQ(asker->removed, QStringList{QStringLiteral("B")});
    EXPECT_TRUE(asker->inserted.isEmpty());
    EXPECT_TRUE(sibling->removed.isEmpty());
    EXPECT_TRUE(sibling->inserted.isEmpty());
}

// Many watch one, and one watches many: whichever goes first, the others
// are told once and never of a watcher already freed.
TEST(Components, ManyFreeNotificationLinksInAnyOrder)
{
    for (const int count : {1, 2, 3, 100}) {
        auto target = std::make_unique<TTestView>();
        target->SetName(QStringLiteral("Target"));
        std::vector<std::unique_ptr<TWatcher>> watchers;
        for (int i = 0; i < count; ++i) {
            watchers.push_back(std::make_unique<TWatcher>());
            target->FreeNotification(watchers.back().get());
            target->FreeNotification(watchers.back().get()); // once is enough
        }
        // Every third goes first, then one of the rest stops asking.
        for (int i = 0; i < count; i += 3)
            watchers[size_t(i)].reset();
        if (count > 1)
            watchers[1]->RemoveFreeNotification(target.get());
        target.reset();
        for (int i = 0; i < count; ++i)
            if (watchers[size_t(i)])
                EXPECT_EQ(watchers[size_t(i)]->removed,
                          i == 1 ? QStringList() : QStringList{QStringLiteral("Target")})
                    << count << " watcher " << i;

        // One watches many, freed from the front.
        TWatcher watcher;
        std::vector<std::unique_ptr<TTestView>> views;
        QStringList names;
        for (int i = 0; i < count; ++i) {
            views.push_back(std::make_unique<TTestView>());
            views.back()->SetName(QStringLiteral("V%1").arg(i));
            names << views.back()->Name();
            views.back()->FreeNotification(&watcher);
        }
        for (auto &view : views)
            view.reset();
        EXPECT_EQ(watcher.removed, names) << count;
        // Its list emptied, the watcher is linked and told again.
        {
            TTestView again;
            again.SetName(QStringLiteral("Again"));
            again.FreeNotification(&watcher);
        }
        EXPECT_EQ(watcher.removed.size(), count + 1);
        EXPECT_EQ(watcher.removed.back(), QStringLiteral("Again")) << count;
    }
}

// The table of names the owners and reports index their components by:
// a long run of additions, removals and renames over a few hundred names
// (letter cases mixed) finds what a plain list finds, through the table's
// growth, its erased slots, its rebuilding and room reserved ahead.
TEST(Components, NameTableFindsWhatAListFinds)
{
    struct Named {
        QString name;
        const QString &Name() const { return name; }
    };
    NameTable<Named> table;
    std::vector<std::unique_ptr<Named>> held;
    std::mt19937 random(20240611);
    const auto someName = [&] {
        QString name = QStringLiteral("Memo%1").arg(random() % 300);
        if (random() % 2)
            name = name.toUpper();
        return name;
    };
    const auto check = [&](const QString &name, int step) {
        int same = 0;
        for (const auto &n : held)
            same += n->name.compare(name, Qt::CaseInsensitive) == 0;
        const Named *found = table.find(name);
        if (same == 0) {
            EXPECT_EQ(found, nullptr) << "step " << step << " " << qPrintable(name);
        } else {
            ASSERT_NE(found, nullptr) << "step " << step << " " << qPrintable(name);
            EXPECT_EQ(found->name.compare(name, Qt::CaseInsensitive), 0) << "step " << step;
        }
        EXPECT_EQ(table.hasMany(name), same > 1) << "step " << step << " " << qPrintable(name);
    };
    for (int step = 0; step < 6000; ++step) {
        // Growing for the first third, then about level, then shrinking.
        const unsigned grow = step < 2000 ? 70 : step < 4000 ? 50 : 25;
        const unsigned roll = random() % 100;
        if (held.empty() || roll < grow) {
            held.push_back(std::make_unique<Named>(Named{someName()}));
            table.add(held.back().get());
        } else if (roll < grow + 15) {
            // A rename: out under the old name, in under the new one.
            Named &n = *held[random() % held.size()];
            table.remove(&n);
            n.name = someName();
            table.add(&n);
        } else {
            const size_t at = random() % held.size();
            table.remove(held[at].get());
            held.erase(held.begin() + std::ptrdiff_t(at));
        }
        // Room made ahead (as a load makes it) keeps every name found, the
        // erased slots' markers included.
        if (step % 1500 == 700)
            table.reserve(held.size() + random() % 800);
        check(someName(), step);
    }
    for (int i = 0; i < 300; ++i)
        check(QStringLiteral("memo%1").arg(i), -1);
    for (const auto &n : held)
        table.remove(n.get());
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.find(QStringLiteral("Memo1")), nullptr);

    // put() takes the place of the one of that name.
    Named first{QStringLiteral("Total")}, second{QStringLiteral("TOTAL")};
    table.put(&first);
    table.put(&second);
    EXPECT_EQ(table.find(QStringLiteral("total")), &second);
    EXPECT_FALSE(table.hasMany(QStringLiteral("total")));
}

TEST(StringLists, SortedDuplicatesFindAndText)
{
    TStringList list;
    TTestView object;
    list.AddObject(QStringLiteral("b"), &object);
    list.Add(QStringLiteral("Б"));
    list.Add(QStringLiteral("a"));
    EXPECT_EQ(list.Text(), QStringLiteral("b\r\nБ\r\na\r\n"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("B")), 0) << "letter case ignored";
    EXPECT_EQ(list.IndexOf(QStringLiteral("б")), 1);
    list.SetSorted(true);
    EXPECT_EQ(list.Text(), QStringLiteral("a\r\nb\r\nБ\r\n"));
    EXPECT_EQ(list.GetObject(1), &object) << "objects move with their lines";
    int at = -1;
    EXPECT_TRUE(list.Find(QStringLiteral("B"), at));
    EXPECT_EQ(at, 1);
    EXPECT_FALSE(list.Find(QStringLiteral("ab"), at));
    EXPECT_EQ(at, 1) << "where it would go";
    EXPECT_EQ(list.Add(QStringLiteral("ab")), 1);
    EXPECT_EQ(list.Add(QStringLiteral("AB")), 1) << "ignored duplicate";
    EXPECT_EQ(list.Count(), 4);
    list.SetDuplicates(Duplicates::Error);
    try {
        list.Add(QStringLiteral("a"));
        ADD_FAILURE() << "duplicate accepted";
    } catch (const ClassError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Список строк не допускает повторяющихся строк"));
    }
    list.SetDuplicates(Duplicates::Accept);
    list.Add(QStringLiteral("a"));
    EXPECT_EQ(list.Count(), 5);
    EXPECT_THROW(list.Insert(0, QStringLiteral("z")), ClassError) << "no insert into a sorted list";
    try {
        list.Get(5);
        ADD_FAILURE() << "read past the end";
    } catch (const ClassError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Индекс списка вне границ (5)"));
    }

    // Text: CR LF, lone LF and lone CR end lines; a final end mark adds no line.
    const struct {
        const char16_t *text;
        const char16_t *lines;
    } texts[] = {
        {u"a\r\nb", u"a|b"}, {u"a\nb\n", u"a|b"}, {u"a\rb\r\r", u"a|b|"}, {u"", u""}, {u"\r\n", u""},
        {u"x\n\ny", u"x||y"},
    };
    TStringList plain;
    for (const auto &t : texts) {
        plain.SetText(QStringView(t.text));
        QStringList lines;
        for (int i = 0; i < plain.Count(); ++i)
            lines << plain.Get(i);
        EXPECT_EQ(lines.join(u'|'), QString::fromUtf16(t.lines)) << QString::fromUtf16(t.text).toStdString();
    }
    int changes = 0;
    plain.OnChange = [&](TObject *) { ++changes; };
    plain.SetText(u"1\n2\n3");
    EXPECT_EQ(changes, 1) << "one change for the whole text";
}

// A string list sorts in the alphabet's order (ё beside е; the Ukrainian
// letters in their places), and a sorted list finds and places each line by
// the same order: lines added one by one to a sorted list stand as Sort puts
// them, Find finds each (letter case ignored) and tells where a missing one
// would go; a line equal but for letter case is a duplicate, one that
// differs by ё is not. With CaseSensitive a lower-case letter comes first.
TEST(StringLists, SortSortedAndFindAgreeOnTheAlphabet)
{
    const QStringList lines = QString::fromUtf8("Фёдоров|Фадеев|Ковалёв|Ковалев|Коваленко|Іваненко|Андрієнко|Ґудзь|"
                                                "Яковенко|Єрмоленко|Їжакевич|Гнатюк|Ищенко|Zimmer|Adams")
                                  .split(u'|');
    const QString sorted = QString::fromUtf8("Adams|Zimmer|Андрієнко|Гнатюк|Ґудзь|Єрмоленко|Ищенко|Іваненко|"
                                             "Їжакевич|Ковалев|Ковалёв|Коваленко|Фадеев|Фёдоров|Яковенко");
    const auto textOf = [](const TStringList &l) {
        QStringList out;
        for (int i = 0; i < l.Count(); ++i)
            out << l.Get(i);
        return out.join(u'|');
    };
    TStringList byAdding, bySort;
    byAdding.SetSorted(true);
    for (const QString &line : lines) {
        byAdding.Add(line);
        bySort.Add(line);
    }
    bySort.Sort();
    EXPECT_EQ(textOf(bySort).toStdString(), sorted.toStdString());
    EXPECT_EQ(textOf(byAdding).toStdString(), sorted.toStdString());
    for (int i = 0; i < bySort.Count(); ++i) {
        int at = -1;
        EXPECT_TRUE(byAdding.Find(bySort.Get(i).toUpper(), at)) << bySort.Get(i).toStdString();
        EXPECT_EQ(at, i) << bySort.Get(i).toStdString();
    }
    int at = -1;
    EXPECT_FALSE(byAdding.Find(QString::fromUtf8("Федоров"), at)) << "е and ё are not the same line";
    EXPECT_EQ(byAdding.Get(at), QString::fromUtf8("Фёдоров")) << "Федоров goes before Фёдоров";
    EXPECT_FALSE(byAdding.Find(QString::fromUtf8("Ґава"), at));
    EXPECT_EQ(byAdding.Get(at), QString::fromUtf8("Ґудзь")) << "Ґава goes after Гнатюк";
    EXPECT_EQ(byAdding.Add(QString::fromUtf8("ФЁДОРОВ")), byAdding.IndexOf(QString::fromUtf8("фёдоров")))
        << "an ignored duplicate";
    EXPECT_EQ(byAdding.Count(), lines.size());

    TStringList cased;
    cased.SetCaseSensitive(true);
    for (const char *line : {"Б", "б", "a", "A", "в"})
        cased.Add(QString::fromUtf8(line));
    cased.Sort();
    EXPECT_EQ(textOf(cased), QString::fromUtf8("a|A|б|Б|в"));
    cased.SetSorted(true);
    EXPECT_FALSE(cased.Find(QStringLiteral("B"), at));
    EXPECT_TRUE(cased.Find(QString::fromUtf8("Б"), at));
    EXPECT_EQ(at, 3);
}

TEST(Streams, StringListAndMemoryRoundTrips)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    TStringList list;
    list.SetText(u"Итого\r\nline 2");
    list.SaveToFile(path);
    EXPECT_EQ(fileBytes(path), QByteArray("\xC8\xF2\xEE\xE3\xEE\r\nline 2\r\n"));
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Text(), list.Text());

    TMemoryStream memory;
    memory.WriteBytes("abcdef");
    memory.SetPosition(2);
    char two[2];
    memory.ReadBuffer(two, 2);
    EXPECT_EQ(QByteArray(two, 2), QByteArray("cd"));
    EXPECT_THROW(memory.ReadBuffer(two, 3), StreamError) << "only two bytes left";
    memory.SetSize(3);
    EXPECT_EQ(memory.Position(), 3);
    memory.SaveToFile(path);
    TFileStream file(path, fmOpenRead);
    EXPECT_EQ(file.Size(), 3);
    EXPECT_EQ(file.ReadRest(), QByteArray("abc"));

    try {
        TFileStream missing(dir.filePath(QStringLiteral("none.txt")), fmOpenRead);
        ADD_FAILURE() << "opened a missing file";
    } catch (const StreamError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не удаётся открыть файл «")));
    }
}

// Positions and sizes at the ends of 64 bits, below 0 and past the end, in
// both stream classes, on a stream holding "abcdef" at position 2: each is
// done or refused with an error, and a refused one leaves the stream as it
// was. A memory stream written at 2^63 - 1 wrote outside its bytes (the end
// position wrapped: the program crashed), and a seek past 2^63 wrapped to a
// small position; a position before the start was taken as 0 without a
// word. A file's largest size is its file system's: at 2^62 the
// file is written sparse where the system takes it, or refused.
TEST(Streams, PositionsAndSizesAtTheEndsOfTheRangeAreDoneOrRefused)
{
    enum Outcome { Done, NoMemory, Refused, FileSystemDecides };
    constexpr std::int64_t kMax = INT64_MAX;
    constexpr std::int64_t k62 = std::int64_t(1) << 62;
    const struct {
        const char *name;
        std::function<void(TStream &)> act;
        Outcome memory, file;
        // When done: the size and position after, and the bytes from 0.
        std::int64_t size = 0, position = 0;
        QByteArray bytes = {};
    } cases[] = {
        {"write at 2^63 - 1", [](TStream &s) { s.SetPosition(kMax); s.WriteBuffer("xyz", 3); }, NoMemory, Refused},
        {"write at 2^62", [](TStream &s) { s.SetPosition(k62); s.WriteBuffer("xyz", 3); }, NoMemory, FileSystemDecides},
        {"size 2^63 - 1", [](TStream &s) { s.SetSize(kMax); }, NoMemory, FileSystemDecides},
        {"size 2^62", [](TStream &s) { s.SetSize(k62); }, NoMemory, FileSystemDecides},
        {"seek 2^63 - 1 on", [](TStream &s) { s.Seek(kMax, SeekOrigin::Current); }, Refused, Refused},
        {"seek 2^63 - 1 past the end", [](TStream &s) { s.Seek(kMax, SeekOrigin::End); }, Refused, Refused},
        {"seek -2^63 back", [](TStream &s) { s.Seek(INT64_MIN, SeekOrigin::Current); }, Refused, Refused},
        {"position -5", [](TStream &s) { s.SetPosition(-5); }, Refused, Refused},
        {"seek before the start", [](TStream &s) { s.Seek(-3, SeekOrigin::Current); }, Refused, Refused},
        {"size -1", [](TStream &s) { s.SetSize(-1); }, Done, Done, 0, 0, ""},
        {"write a negative count", [](TStream &s) { EXPECT_EQ(s.Write("xyz", -3), 0); }, Done, Done, 6, 2, "abcdef"},
        {"write past the end", [](TStream &s) { s.SetPosition(9); s.WriteBuffer("xy", 2); }, Done, Done, 11, 11,
         QByteArray("abcdef\0\0\0xy", 11)},
        {"read past the end",
         [](TStream &s) {
             s.SetPosition(9);
             char buffer[4];
             EXPECT_EQ(s.Read(buffer, 4), 0);
             EXPECT_EQ(s.ReadRest(), QByteArray());
         },
         Done, Done, 6, 9, "abcdef"},
        {"read 2^63 - 1 bytes",
         [](TStream &s) {
             char buffer[8];
             EXPECT_THROW(s.ReadBytes(kMax), StreamError);
             EXPECT_EQ(s.Read(buffer, 4), 4);
         },
         Done, Done, 6, 6, "abcdef"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        for (const bool inFile : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inFile ? " (file)" : " (memory)"));
            std::unique_ptr<TStream> stream;
            if (inFile)
                stream = std::make_unique<TFileStream>(dir.filePath(QStringLiteral("s.bin")), fmCreate);
            else
                stream = std::make_unique<TMemoryStream>();
            stream->WriteBuffer("abcdef", 6);
            stream->SetPosition(2);
            const Outcome expected = inFile ? c.file : c.memory;
            Outcome outcome = Done;
            try {
                c.act(*stream);
            } catch (const platform::MemoryBudgetExceeded &e) {
                EXPECT_STREQ(e.what(), "Недостаточно памяти");
                outcome = NoMemory;
            } catch (const StreamError &e) {
                outcome = Refused;
                EXPECT_TRUE(e.message() == QStringLiteral("Ошибка установки позиции потока") ||
                            e.message() == QStringLiteral("Ошибка записи потока"))
                    << e.message().toStdString();
            }
            if (expected == FileSystemDecides) {
                EXPECT_NE(outcome, NoMemory);
                if (outcome == Done) {
                    // Sparse where it was put.
                    EXPECT_GE(stream->Size(), std::min(stream->Position(), k62));
                    continue;
                }
            } else {
                EXPECT_EQ(outcome, expected);
            }
            if (outcome == Done) {
                EXPECT_EQ(stream->Size(), c.size);
                EXPECT_EQ(stream->Position(), c.position);
                stream->SetPosition(0);
                EXPECT_EQ(stream->ReadRest(), c.bytes);
            } else {
                // Refused, the stream is as it was: its bytes, and a position
                // it can be read from again.
                EXPECT_EQ(stream->Size(), 6);
                stream->SetPosition(0);
                EXPECT_EQ(stream->ReadRest(), QByteArray("abcdef"));
            }
        }
    }
    // A memory stream saved into itself, at its end: its bytes twice. They
    // were copied from the memory its growth had freed.
    TMemoryStream twice;
    twice.WriteBytes(QByteArray(100000, 'x') + "end");
    twice.SaveToStream(twice);
    EXPECT_EQ(twice.Memory(), QByteArray(100000, 'x') + "end" + QByteArray(100000, 'x') + "end");
}

// A write the disk refuses is said at the latest by the next call that has
// to reach the file (a flush, a seek, the position or size read, a read,
// a new size), or by FlushAll, which a script's run ends with; a write of a
// large block at once fails at that write. Each says "Ошибка записи потока"
// once, and the stream goes on from the file as it is. (A buffer that lost
// its bytes at the close without a word made a script's file short.)
TEST(Streams, AWriteTheDiskRefusesIsSaid)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    const auto refused = [](const std::function<void()> &act) {
        try {
            act();
        } catch (const StreamError &e) {
            return e.message();
        }
        return QStringLiteral("taken");
    };
    const QString writeError = QStringLiteral("Ошибка записи потока");
    const struct {
        const char *name;
        std::function<void(TFileStream &)> act;
    } cases[] = {
        {"Flush", [](TFileStream &s) { s.Flush(); }},
        {"Position", [](TFileStream &s) { s.Position(); }},
        {"Size", [](TFileStream &s) { s.Size(); }},
        {"Seek", [](TFileStream &s) { s.Seek(0, SeekOrigin::Beginning); }},
        {"Read",
         [](TFileStream &s) {
             char c;
             s.Read(&c, 1);
         }},
        {"SetSize", [](TFileStream &s) { s.SetSize(0); }},
        {"FlushAll", [](TFileStream &) { TFileStream::FlushAll(); }},
        {"a large write after it", [](TFileStream &s) { s.Write(QByteArray(1 << 20, 'x').constData(), 1 << 20); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFileStream full(QStringLiteral("/dev/full"), fmOpenWrite);
        full.WriteBuffer("abc", 3);
        EXPECT_EQ(refused([&] { c.act(full); }), writeError);
        // Said once: what was lost is not said again.
        EXPECT_EQ(refused([&] { full.Flush(); }), QStringLiteral("taken"));
    }
    TFileStream full(QStringLiteral("/dev/full"), fmOpenWrite);
    EXPECT_EQ(refused([&] { full.WriteBuffer(QByteArray(1 << 20, 'x').constData(), 1 << 20); }), writeError);
}

// A file stream read after it was written gives the bytes written, wherever
// the position was put (bytes written into the middle of the file too),
// and its size counts them; a file written and left without a flush holds
// them once the stream is gone.
TEST(Streams, AFileStreamReadsWhatItWrote)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("log.txt"));
    {
        TFileStream file(name, fmCreate);
        for (int i = 0; i < 1000; ++i)
            file.WriteBytes(QByteArray::number(i) + "\n");
        EXPECT_EQ(file.Size(), 3890);
        file.SetPosition(0);
        EXPECT_EQ(file.ReadBytes(4), QByteArray("0\n1\n"));
        file.WriteBytes("X");
        EXPECT_EQ(file.Position(), 5);
        file.SetPosition(4);
        EXPECT_EQ(file.ReadBytes(3), QByteArray("X\n3"));
        file.Seek(0, SeekOrigin::End);
        file.WriteBytes("end");
    }
    QFile written(name);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(bytes.size(), 3893);
    EXPECT_TRUE(bytes.startsWith("0\n1\nX\n3\n4\n"));
    EXPECT_TRUE(bytes.endsWith("999\nend"));
}

// A file that a stream still writes, opened again by this thread (another
// stream, a string list or a memory stream loading it), holds what the stream
// wrote: the gathered bytes go in first. A stream that makes the file anew
// then writes after them (the older stream's last bytes reached the file
// after the truncation, at their old place: "x", eleven zero bytes, "def").
TEST(Streams, AnotherOpeningOfAFileSeesWhatItsStreamWrote)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("log.txt"));
    {
        TFileStream log(name, fmCreate);
        log.WriteBytes("abc\n");
        {
            TFileStream reader(name, fmOpenRead);
            EXPECT_EQ(reader.ReadRest(), QByteArray("abc\n"));
        }
        log.WriteBytes("def\n");
        TStringList lines;
        lines.LoadFromFile(name);
        EXPECT_EQ(lines.Text(), QStringLiteral("abc\r\ndef\r\n"));
        log.WriteBytes("ghi");
        TMemoryStream memory;
        memory.LoadFromFile(name);
        EXPECT_EQ(memory.Memory(), QByteArray("abc\ndef\nghi"));
        log.WriteBytes("def");
        TFileStream anew(name, fmCreate);
        anew.WriteBytes("x");
    }
    QFile written(name);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("x"));
}

// The files a template names, written as on Windows: each class opens the
// file whatever separator or case the name has, saves into the folder the
// backslash names (not into a file of that whole name beside it), and
// names the file as given when it is not there.
TEST(Streams, NamesWithBackslashesOpenTheFilesOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Program")));
    writeFile(dir.filePath(QStringLiteral("Program/lines.txt")), "one\r\ntwo\r\n");
    QString backslashed = dir.path();
    backslashed.replace(u'/', u'\\');
    const QString names[] = {
        dir.path() + QStringLiteral("\\Program\\lines.txt"),
        backslashed + QStringLiteral("\\Program\\lines.txt"),
        dir.path() + QStringLiteral("/PROGRAM\\Lines.TXT"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        TFileStream file(name, fmOpenRead | fmShareDenyWrite);
        EXPECT_EQ(file.ReadRest(), QByteArray("one\r\ntwo\r\n"));
        TStringList list;
        list.LoadFromFile(name);
        EXPECT_EQ(list.Count(), 2);
        TWideStrings wide;
        wide.LoadFromFile(name);
        EXPECT_EQ(wide.Strings(1), QStringLiteral("two"));
        TMemoryStream memory;
        memory.LoadFromFile(name);
        EXPECT_EQ(memory.Size(), 10);
    }

    TStringList saved;
    saved.SetText(u"saved");
    saved.SaveToFile(dir.path() + QStringLiteral("\\program\\saved.txt"));
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("Program/saved.txt"))), QByteArray("saved\r\n"))
        << "in the folder, as its name is spelt on disk";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << "no file named with the backslash";

    const QString missing = dir.path() + QStringLiteral("\\Program\\none.txt");
    try {
        TFileStream file(missing, fmOpenRead);
        ADD_FAILURE() << "opened a missing file";
    } catch (const StreamError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не удаётся открыть файл «%1»").arg(missing));
    }
}

TEST(WideStrings, SetTextTableAndBounds)
{
    const struct {
        const char16_t *text;
        const char16_t *lines;
    } texts[] = {
        {u"a\r\nb", u"a|b"},          // CR LF once
        {u"a\nb", u"a|b"},            // lone LF
        {u"a\rb", u"a|b"},            // lone CR
        {u"a\u2028b\u2028", u"a|b"},  // line separator, trailing mark adds no line
        {u"a\r\n\u2028b", u"a|b"},    // CR, LF and U+2028 skipped in that order
        {u"single", u"single"},
        {u"", nullptr},               // no line
    };
    TWideStrings list;
    for (const auto &t : texts) {
        list.SetText(QStringView(t.text));
        QStringList lines;
        for (int i = 0; i < list.Count(); ++i)
            lines << list.Strings(i);
        if (!t.lines)
            EXPECT_EQ(list.Count(), 0);
        else
            EXPECT_EQ(lines.join(u'|'), QString::fromUtf16(t.lines)) << QString::fromUtf16(t.text).toStdString();
    }
    list.SetText(u"one");
    EXPECT_EQ(list.Text(), QStringLiteral("one\r\n"));
    EXPECT_EQ(list.Strings(-1), QString());
    EXPECT_EQ(list.Strings(1), QString());
    list.SetString(1, QStringLiteral("two"));
    EXPECT_EQ(list.Count(), 2);
    try {
        list.SetString(3, QStringLiteral("four"));
        ADD_FAILURE() << "set past the end";
    } catch (const ClassError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Индекс списка вне границ (3)"));
    }
    EXPECT_EQ(list.Count(), 2) << "the list is left";
    EXPECT_EQ(list.IndexOf(QStringLiteral("TWO")), -1) << "exact comparison";
    EXPECT_EQ(list.IndexOf(QStringLiteral("two")), 1);
    list.Insert(0, QStringLiteral("zero"));
    list.Insert(3, QStringLiteral("three"));
    EXPECT_EQ(list.Text(), QStringLiteral("zero\r\none\r\ntwo\r\nthree\r\n")) << "before the index; Count appends";
    EXPECT_THROW(list.Insert(5, QStringLiteral("five")), ClassError);
    EXPECT_THROW(list.Insert(-1, QStringLiteral("none")), ClassError);
    EXPECT_EQ(list.Count(), 4) << "the list is left";
}

TEST(WideStrings, FilesKeepTheirText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.txt"));
    TWideStrings list;
    list.SetText(u"Ж€\u2713\r\nb");
    list.SaveToFile(path);
    const QByteArray bytes = fileBytes(path);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE")) << "the mark the reader knows";
    TWideStrings back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Text(), list.Text()) << "saved and loaded, the list is the same";

    // FF FE and UTF-16LE bytes load as UTF-16; two bytes, or no mark, as 8-bit text.
    writeFile(path, QByteArray("\xFF\xFE\x16\x04\x0D\x00\x0A\x00", 8));
    back.LoadFromFile(path);
    EXPECT_EQ(back.Text(), QStringLiteral("Ж\r\n"));
    writeFile(path, QByteArray("\xFF\xFE"));
    back.LoadFromFile(path);
    EXPECT_EQ(back.Text(), QStringLiteral("яю\r\n"));
    writeFile(path, QByteArray("\xC6\xE8\xE7\xED\xFC"));
    back.LoadFromFile(path);
    EXPECT_EQ(back.Strings(0), QStringLiteral("Жизнь"));

    // To and from the 8-bit list: the code page's characters, objects kept.
    TStringList narrow;
    TTestView object;
    list.SetObject(0, &object);
    narrow.Assign(&list);
    EXPECT_EQ(narrow.Get(0), QStringLiteral("Ж€?"));
    EXPECT_EQ(narrow.GetObject(0), &object);
    TWideStrings wide;
    wide.Assign(&narrow);
    EXPECT_EQ(wide.Strings(0), QStringLiteral("Ж€?"));
    EXPECT_EQ(wide.Objects(0), &object);

    // In the binary stream: "UTF8", a list of UTF-8 lines.
    TMemoryStream stream;
    TWriter writer(stream);
    writer.WriteProperties(list);
    EXPECT_EQ(stream.Memory().left(7), QByteArray("\x04UTF8\x01\x06", 7));
    stream.SetPosition(0);
    TReader reader(stream);
    TWideStrings read;
    reader.ReadProperty(read);
    EXPECT_EQ(read.Text(), list.Text());
}

TEST(NameTables, ColoursCursorsModalResultsShortcuts)
{
    EXPECT_EQ(platform::colorNames().size(), 42u);
    EXPECT_EQ(platform::valueOfName(platform::colorNames(), u"CLBTNFACE"), static_cast<int>(0xFF00000F));
    EXPECT_EQ(platform::nameOfValue(platform::colorNames(), 0x1FFFFFFF), QStringLiteral("clTransparent"));
    EXPECT_EQ(platform::valueOfName(platform::cursorNames(), u"crHandPoint"), -21);
    EXPECT_EQ(platform::valueOfName(platform::charsetNames(), u"RUSSIAN_CHARSET"), 204);
    EXPECT_EQ(platform::nameOfValue(platform::modalResultNames(), 10), QStringLiteral("mrYesToAll"));
    EXPECT_FALSE(platform::valueOfName(platform::colorNames(), u"clNoSuch").has_value());

    const auto shortcuts = platform::standardShortCuts();
    ASSERT_EQ(shortcuts.size(), 108u);
    const struct {
        size_t index;
        const char *text;
    } texts[] = {{0, "Ctrl+A"},       {26, "Ctrl+Alt+A"}, {52, "F1"},          {75, "Ctrl+F12"},
                 {76, "Shift+F1"},    {88, "Shift+Ctrl+F1"}, {100, "Ins"},     {104, "Shift+Del"},
                 {106, "Alt+BkSp"},   {107, "Shift+Alt+BkSp"}};
    for (const auto &t : texts)
        EXPECT_EQ(platform::shortCutToText(shortcuts[t.index]), QString::fromLatin1(t.text)) << t.index;
    for (const int s : shortcuts)
        EXPECT_EQ(platform::textToShortCut(platform::shortCutToText(s)), s) << s;
    EXPECT_EQ(platform::textToShortCut(u"ctrl+shift+f5"), 0x74 | platform::scCtrl | platform::scShift);
    EXPECT_EQ(platform::textToShortCut(u"Ctrl+"), 0);
    EXPECT_EQ(platform::textToShortCut(u"Hyper+Q"), 0);
}

namespace {

// Objects with handles and a long chain of owners are freed when the
// memory has run out (every block there was taken before): freeing
// allocates nothing. The handle table's list of free slots grew as objects
// were freed, and the chain's deeper owners went into a growing list: the
// growth failed inside a destructor, which aborted the program.
TEST(Components, ObjectsAreFreedWhenNoMemoryIsLeft)
{
    const int status = testsupport::runWithMemoryLimit(std::uint64_t(96) << 20, [] {
        // In one block, whose memory comes back only once all are freed.
        auto *lists = new TStringList[100000];
        for (int i = 0; i < 100000; ++i)
            lists[i].handle();
        auto *root = new TComponent;
        TComponent *last = root;
        for (int i = 0; i < 100000; ++i)
            last = new TComponent(last);
        // Every block there is, down to the smallest, each holding the one
        // before.
        void *taken = nullptr;
        for (const size_t size : {size_t(65536), size_t(256), sizeof(void *)}) {
            try {
                for (;;) {
                    void *block = ::operator new(size);
                    *static_cast<void **>(block) = taken;
                    taken = block;
                }
            } catch (const std::bad_alloc &) {
            }
        }
        delete root;
        delete[] lists;
        while (taken) {
            void *next = *static_cast<void **>(taken);
            ::operator delete(taken);
            taken = next;
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
}

} // namespace
