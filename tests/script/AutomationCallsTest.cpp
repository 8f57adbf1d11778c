// Automation calls from scripts, against a fake object that records every
// call: the flags, the arguments as they arrive (last first), the named
// arguments and whether a result was asked for.

#include "platform/Automation.h"
#include "platform/TextCodec.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "CoreModules.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using platform::Variant;
using platform::classlib::ClassInfo;
using platform::classlib::TObject;
using script::TfsMethodHelper;
using script::TfsScript;

// Members: Name (a text, writable), Sheets and Item(n) (further objects),
// Quit, Cells[r, c] (writable), Count(...) (the number of arguments), Fail
// (an error with the exception information given). Any other name is unknown.
class FakeBook : public platform::Dispatch {
public:
    explicit FakeBook(QStringList &log, QString name = QStringLiteral("Книга")) : log_(log), name_(std::move(name)) {}

    std::int32_t idOfName(const QString &name, int &id) override
    {
        static const QStringList known = {"Name", "Sheets", "Item", "Quit", "Cells", "Count", "Fail"};
        id = static_cast<int>(known.indexOf(name, Qt::CaseInsensitive));
        return id < 0 ? platform::kDispatchUnknownName : platform::kDispatchOk;
    }

    std::int32_t invoke(int id, unsigned flags, std::span<Variant> args, std::span<const int> named, Variant *result,
                        platform::DispatchException &info) override
    {
        QString call = QStringLiteral("%1 flags=%2").arg(id).arg(flags);
        for (const Variant &a : args)
            call += u' ' + a.toString();
        for (int n : named)
            call += QStringLiteral(" named=%1").arg(n);
        call += result ? QStringLiteral(" result") : QStringLiteral(" none");
        log_ << call;
        if (result && !result->isEmpty())
            return platform::kDispatchException; // the caller must clear it
        switch (id) {
        case 0:
            if (flags == platform::DispatchPropertyPut)
                name_ = args[0].toString();
            else if (result)
                *result = Variant(name_);
            return platform::kDispatchOk;
        case 1:
        case 2:
            if (result)
                *result = Variant::dispatch(new FakeBook(log_, QStringLiteral("Лист%1").arg(args.empty() ? 0 : args[0].toInt())));
            return platform::kDispatchOk;
        case 3:
        case 4: return platform::kDispatchOk;
        case 5:
            if (result)
                *result = Variant(static_cast<int>(args.size()));
            return platform::kDispatchOk;
        case 6:
            info.source = QStringLiteral("Fake.Book");
            info.helpFile = QStringLiteral("book.hlp");
            return platform::kDispatchException;
        default: return platform::kDispatchUnknownName;
        }
    }

private:
    QStringList &log_;
    QString name_;
};

struct AutomationScript : scripttest::PrintingScript {
    QStringList calls;

    AutomationScript()
    {
        // An object known when the script compiles.
        script.OwnerTag = 1;
        script.AddVariable("Book", "Variant", Variant::dispatch(new FakeBook(calls)));
        script.OwnerTag = 0;
        platform::registerAutomationClass(QStringLiteral("Fake.Book"), [this] { return new FakeBook(calls); });
    }
    ~AutomationScript() { platform::unregisterAutomationClass(QStringLiteral("Fake.Book")); }

    QString run(const QString &text)
    {
        calls.clear();
        return PrintingScript::run(text);
    }
};

TEST(AutomationCalls, FlagsArgumentsAndResults)
{
    AutomationScript s;
    const struct {
        const char *statements;
        const char *printed;
        QStringList calls;
    } cases[] = {
        // A call statement asks for no result: the method flag alone.
        {"Book.Quit;", "", {"3 flags=1 none"}},
        // A read is a method call and a property read, with a result.
        {"v := Book.Name; Print(v);", "Книга", {"0 flags=3 result"}},
        // A put: the arguments last first, the value named -3.
        {"Book.Cells[1, 2] := 5;", "", {"4 flags=4 5 2 1 named=-3 none"}},
        {"Book.Name := 'Отчёт'; Print(Book.Name);", "Отчёт", {"0 flags=4 Отчёт named=-3 none", "0 flags=3 result"}},
        // Calls chain through the objects they return.
        {"Print(Book.Sheets.Item(1).Name);",
         "Лист1",
         {"1 flags=3 result", "2 flags=3 1 result", "0 flags=3 result"}},
        {"Print(Book.Count(1, 'a', 2.5));", "3", {"5 flags=3 2.5 a 1 result"}},
        // An object made by its program identifier, its members resolved when
        // the statement first runs.
        {"v := CreateOleObject('Fake.Book'); v.Quit; Print(v.Name);", "Книга", {"3 flags=1 none", "0 flags=3 result"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s.run(QStringLiteral("var v: Variant; begin %1 end.").arg(QString::fromUtf8(c.statements))),
                  QString::fromUtf8(c.printed))
            << c.statements;
        EXPECT_EQ(s.calls, c.calls) << c.statements;
    }
}

TEST(AutomationCalls, Errors)
{
    AutomationScript s;
    // The exception information's lines that the object filled, and only those.
    EXPECT_EQ(s.run("begin Book.Fail; end."),
              "error: OLE error:80020009: Fail\r\nSource        ::  Fake.Book\r\nHelp File     ::  book.hlp");
    // A member the object does not know.
    EXPECT_EQ(s.run("begin Book.Nonexistent(1); end."), "error: OLE error:80020006: Nonexistent");
    // A program identifier nothing registered.
    EXPECT_EQ(s.run("var v: Variant; begin v := CreateOleObject('Unknown.ProgID'); end."),
              "error: Недопустимая строка с указанием класса");
    // A value that is no longer an automation object.
    EXPECT_EQ(s.run("var v: Variant; i: Integer; begin v := CreateOleObject('Fake.Book');"
                    " for i := 1 to 2 do begin v.Quit; v := 5; end; end."),
              "error: Невозможно преобразовать тип variant (Integer) в тип (Dispatch)");
    // A script's try statement catches a failed call.
    EXPECT_EQ(s.run("begin try Book.Fail; except Print('caught'); end; end."), "caught");
}

TEST(AutomationCalls, SixtyFiveArgumentsAreRefused)
{
    AutomationScript s;
    QStringList args;
    for (int i = 1; i <= 64; ++i)
        args << QString::number(i);
    EXPECT_EQ(s.run(QStringLiteral("begin Print(Book.Count(%1)); end.").arg(args.join(u','))), "64");
    args << QStringLiteral("65");
    const QString refused = s.run(QStringLiteral("begin Print(Book.Count(%1)); end.").arg(args.join(u',')));
    EXPECT_TRUE(refused.endsWith(QStringLiteral(": Too many actual parameters"))) << refused.toStdString();
    EXPECT_TRUE(s.calls.isEmpty());
    // The same when the member is resolved at run time.
    const QString late = s.run(
        QStringLiteral("var v: Variant; begin v := CreateOleObject('Fake.Book'); v.Count(%1); end.").arg(args.join(u',')));
    EXPECT_EQ(late, QStringLiteral("error: Too many actual parameters"));
}

} // namespace
