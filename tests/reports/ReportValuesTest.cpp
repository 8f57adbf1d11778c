// The report's answers while it builds: display formats, inline formats of
// bracketed expressions, the order names are looked up in and the report
// functions.
#include "ReportBuildSupport.h"
#include "ReportTestSupport.h"

#include "platform/Environment.h"
#include "platform/Service.h"

#include <gtest/gtest.h>
#include <optional>

using namespace reportbuild;

namespace {

class ReportValuesTest : public ::testing::Test {
protected:
    // A fresh report library for each test.
    ReportLibrary lib;
    // Points the current and master report at the same fixture report and makes view the current
    // object, so that LookupOrder can read its Name of Memo1.
    void SetUp() override
    {
        lib.State.CurrentReport = lib.State.MasterReport = &report;
        view.Name = "Memo1";
        view.Memo = QStringList{"text"};
        lib.State.CurrentView = &view;
        report.Host(); // the handlers are the report's while it builds
    }
    // Re-points the build state and reinstalls both parser handlers before each expansion. The
    // handlers call through to the report's own methods, so a report.OnGetValue set in the middle
    // of a test takes effect on the next call.
    QString expand(const QString &expression)
    {
        BuildState &state = lib.State;
        state.CurrentReport = state.MasterReport = &report;
        state.CurrentView = &view;
        // The lambdas capture this, so they are only valid while the fixture lives, which covers
        // every expand call.
        lib.ReportParser.OnGetValue = [this](const QString &n, Variant &v) { report.GetVariableValue(n, v); };
        lib.ReportParser.OnFunction = [this](const QString &n, const QString &a, const QString &b,
                                                   const QString &c, Variant &v) { report.DoFunction(n, a, b, c, v); };
        return report.ExpandVariable(expression);
    }
    // Members are built in declaration order, so lib exists before report and view are constructed
    // from it.
    TfrReport report{lib};
    MemoView view{&lib};
    // Fixes the decimal separator to a point for each test, so that cases writing a comma show
    // that the format, not the system, chose it.
    platform::ScopedService<platform::DecimalSeparator> pinSeparator{platform::DecimalSeparator(u'.')};
};

// Packs four fields into one int. For example word(1, 1, 2, ',') gives
// (1<<24)|(1<<16)|(2<<8)|0x2C, which is 0x0101022C.
int word(int category, int kind, int decimals = 0, char separator = 0)
{
    // The cast keeps a char with its high bit set from sign-extending over the upper three fields.
    return (category << 24) | (kind << 16) | (decimals << 8) | static_cast<unsigned char>(separator);
}

TEST_F(ReportValuesTest, FormatValue)
{
    const double date = 45000.75; // 15.03.2023 18:00
    const struct {
        Variant value;
        int format;
        QString text;
        QString expected;
    } cases[] = {
        {Variant(1234.5), word(1, 0, 2, ','), {}, "1234,5"},
        {Variant(1234.5), word(1, 1, 2, ','), {}, "1234,50"},
        // Beside a decimal comma the thousands are parted by a no-break space.
        {Variant(1234.5), word(1, 2, 2, ','), {}, QStringLiteral("1\u00A0234,5")},
        // The thousands never take the decimal sign; a format that names no
        // separator takes the interface's, whatever the system's.
        {Variant(1234.5), word(1, 3, 2, '.'), {}, QStringLiteral("1\u00A0234.50")},
        {Variant(1234.5), word(1, 4, 0, 0), QStringLiteral("#,##0.000"), QStringLiteral("1\u00A0234,500")},
        {Variant::date(date), word(2, 0), {}, "15.03.23"},
        {Variant::date(date), word(2, 1), {}, "15.03.2023"},
        {Variant::date(date), word(2, 3), {}, "15 Март 2023 г."},
        {Variant::date(date), word(2, 4), QStringLiteral("yyyy-mm-dd"), "2023-03-15"},
        {Variant::date(date), word(3, 0), {}, "18:00:00"},
        {Variant::date(date), word(3, 3), {}, "18:00"},
        {Variant(true), word(4, 1), {}, "Да"},
        {Variant(false), word(4, 1), {}, "Нет"},
        {Variant(true), word(4, 2), {}, "x"},
        {Variant(false), word(4, 4), QStringLiteral("нет;да"), "нет"},
        {Variant(QStringLiteral("  ")), word(1, 1, 2, ','), {}, ""},
        {Variant::null(), word(1, 1, 2, ','), {}, ""},
        {Variant(QStringLiteral("abc")), word(1, 1, 2, ','), {}, "abc"},
        {Variant(7), 0, {}, "7"},
        {Variant(2467.25), 0, {}, "2467,25"},
    };
    // Streaming the expected text names the failing case, because the loop itself has no index.
    for (const auto &c : cases)
        EXPECT_EQ(TfrReport::FormatValue(lib, c.value, c.format, c.text), c.expected) << c.expected.toStdString();
    // Checks that formatting with a comma did not leave the pinned separator changed.
    EXPECT_EQ(platform::decimalSeparator(), u'.') << "the separator is put back";
}

TEST_F(ReportValuesTest, InlineFormats)
{
    lib.ReportVariables.SetVariable("Price", Variant(1234.5));
    lib.ReportVariables.SetVariable("Day", Variant::date(45000.0));
    lib.ReportVariables.SetVariable("Flag", Variant(true));
    const struct {
        QString expression;
        QString expected;
    } cases[] = {
        {"Price #N10,2", "1234,50"},
        {"Price #N10.2", "1234.50"},
        {"Price #10-3", "1234-500"},
        // A fixed format without a separator: no decimals.
        {"Price #N5", "1235"},
        {"Price #N#,##0.00", QStringLiteral("1\u00A0234.50")},
        {"Day #Ddd.mm.yyyy", "15.03.2023"},
        {"Flag #Bno;yes", "yes"},
        // Without a format, as the interface writes numbers too, whatever
        // the system's separator (here a point): it took the point.
        {"Price", "1234,5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expand(c.expression), c.expected) << c.expression.toStdString();
}

TEST_F(ReportValuesTest, HideZeros)
{
    // With this flag a numeric zero expands to nothing, but the string "0" is kept as it is.
    view.Flags = flHideZeros;
    lib.ReportVariables.SetVariable("Zero", Variant(0));
    lib.ReportVariables.SetVariable("ZeroText", Variant(QStringLiteral("0")));
    EXPECT_EQ(expand("Zero"), "");
    EXPECT_EQ(expand("ZeroText"), "0");
}

TEST_F(ReportValuesTest, LookupOrder)
{
    // The variable shadows the constant of the same name.
    lib.ReportVariables.SetVariable("clRed", Variant(5));
    EXPECT_EQ(expand("clRed"), "5") << "report variables come before constants";
    // Once set, the event answers before the report variable.
    report.OnGetValue = [](const QString &name, Variant &value) {
        if (name == u"clRed")
            value = Variant(QStringLiteral("event"));
    };
    EXPECT_EQ(expand("clRed"), "event") << "the event comes first";
    // clBlue is not a variable, and the event ignores it, so the lookup falls through to the
    // constant.
    EXPECT_EQ(expand("clBlue"), "16711680");
    EXPECT_EQ(expand("Name"), "Memo1") << "a property of the current object";
    EXPECT_EQ(expand("2 + 3"), "5") << "a name that is an expression";
    // A name that no step resolves and that does not parse as an expression ends in a ParserError.
    EXPECT_THROW(expand("Nothing"), ParserError);
}

TEST_F(ReportValuesTest, Functions)
{
    QStringList seen;
    report.OnUserFunction = [&seen](const QString &name, const QString &, const QString &, const QString &, Variant &) {
        seen << name;
    };
    TfrBand band(btMasterData, nullptr);
    lib.State.CurrentBand = &band;
    expand("SETARRAY(A, 2, 5)");
    EXPECT_EQ(lib.ReportVariables.GetVariable("Arr_A_2").toInt(), 5);
    EXPECT_EQ(expand("GETARRAY(A, 2)"), "5");
    lib.ReportVariables.SetVariable("Counter", Variant(1));
    expand("INC(Counter)");
    EXPECT_EQ(lib.ReportVariables.GetVariable("Counter").toInt(), 2);
    // INC needs an existing variable, and an unknown one throws.
    EXPECT_THROW(expand("INC(Unknown)"), ParserError);
    Variant result;
    // Direct DoFunction calls bypass the parser, so each call reaches the band exactly once.
    report.DoFunction("NEWPAGE", {}, {}, {}, result);
    report.DoFunction("NEWCOLUMN", {}, {}, {}, result);
    EXPECT_EQ(band.NewPageRequests, 1);
    EXPECT_EQ(band.NewColumnRequests, 1);
    // The user-function event is called even for a function the engine handled itself.
    EXPECT_TRUE(seen.contains("NEWPAGE")) << "the event also sees what the engine answered";
    // STOPREPORT only sets Terminated here, and no further output is checked.
    report.DoFunction("STOPREPORT", {}, {}, {}, result);
    EXPECT_TRUE(report.Terminated);
    lib.State.CurrentBand = nullptr;
}

} // namespace
