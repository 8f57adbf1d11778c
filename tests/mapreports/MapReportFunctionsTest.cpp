// The map's function library as report expressions call it, after the
// standard libraries: the conversions, the name forms, the capital first
// letter (its argument evaluated once) and the map pictures through a fake
// map window.

#include "mapreports/MapReportFunctions.h"

#include "reports/build/FunctionLibraries.h"
#include "reports/model/ReportDialogs.h"
#include "reports/model/ReportLibrary.h"
#include "support/SeparatorParam.h"
#include "../reports/ReportTestSupport.h"

#include <gtest/gtest.h>

#include <vector>
#include <optional>

using namespace reports;
using platform::VarType;

namespace {

// Records each picture request instead of drawing it, so tests can check which picture was asked
// for and with what arguments; kind is 'm' for DrawMapPicture and 'g' for DrawGridPicture, and
// third holds the denominator or the grid step.
struct FakeMap : MapPictureServices {
    struct Call {
        char kind;
        double width, height, third;
    };
    std::vector<Call> calls;
    void DrawMapPicture(double width, double height, double denominator) override
    {
        calls.push_back({'m', width, height, denominator});
    }
    void DrawGridPicture(double width, double height, double gridStep) override
    {
        calls.push_back({'g', width, height, gridStep});
    }
};

// Counts InputQuery calls and always answers "ёлка" with success, so a test can tell how many
// times an INPUT inside an expression was evaluated.
class CountingInput : public ReportDialogs {
public:
    int asked = 0;
    bool InputQuery(const QString &, const QString &, QString &value) override
    {
        ++asked;
        value = QStringLiteral("ёлка");
        return true;
    }
};

class MapFunctions : public testsupport::UnderSeparator {
protected:
    // A fresh report library for each test.
    ReportLibrary lib;
    void SetUp() override
    {
        UnderSeparator::SetUp();
        // Resetting before registering keeps libraries registered by earlier tests out of this
        // one; the standard libraries go in before the map library, and the SUM row of the table
        // relies on a name they know never reaching the map library.
        resetRegistries(lib);
        RegisterStandardFunctionLibraries(lib);
        RegisterMapFunctionLibrary(lib);
        // Resolves bracketed names such as [WmfWidth] from ReportVariables, which is how the
        // map-picture test feeds its sizes in.
        lib.ReportParser.OnGetValue = [this](const QString &name, Variant &value) {
            value = lib.ReportVariables.GetVariable(name);
        };
        lib.ReportParser.OnFunction = [this](const QString &name, const QString &p1, const QString &p2,
                                               const QString &p3, Variant &result) {
            // The result is preset to the string "0" before the libraries are asked, so a call
            // nothing handles yields String "0", as the SUM(1, Band1) row expects.
            result = Variant(QStringLiteral("0"));
            CallFunctionLibraries(lib, name, p1, p2, p3, result);
        };
        // TearDown clears this pointer before resetting, so the library never keeps the address of
        // this fixture member after the test ends.
        lib.MapPictures = &map;
    }
    void TearDown() override
    {
        lib.MapPictures = nullptr;
        resetRegistries(lib);
    }
    Variant calc(const char *expression) { return lib.ReportParser.Calc(QString::fromUtf8(expression)); }
    FakeMap map;
};

} // namespace

// Every row is evaluated through the full parser path set up in SetUp and checked on both its
// variant type and its text, so a conversion that returns the right digits as the wrong type still
// fails.
TEST_P(MapFunctions, EveryFunctionOfTheMapLibrary)
{
    const struct {
        const char *expression;
        VarType type;
        const char *text; // "@": the decimal separator of the run
    } cases[] = {
        {"upperfirst('abc')", VarType::String, "Abc"},
        {"UpperFirst('')", VarType::String, ""},
        {"UpperFirst('ж')", VarType::String, "Ж"},
        {"UpperFirst('жЖ')", VarType::String, "ЖЖ"},
        {"UpperFirst('яблоко Сад')", VarType::String, "Яблоко Сад"},
        {"TXTTOFLOAT('', 5)", VarType::Double, "5"},
        {"TXTTOFLOAT('12,5', 0)", VarType::Double, "12@5"},
        {"TXTTOFLOAT('12.5', 0)", VarType::Double, "12@5"},
        {"TXTTOINTTXT('abc')", VarType::String, "0"},
        {"TXTTOINTTXT('№ -12а')", VarType::String, "-12"},
        {"TXTTOINT('')", VarType::Integer, "0"},
        {"TXTTOINT('дом 17')", VarType::Integer, "17"},
        {"DATEWRITE(0)", VarType::String, ""},
        {"DATEWRITE(STRTODATE('05.03.2004'))", VarType::String, "5 березня 2004 року"},
        {"SUMWRITE(21000.21, false)", VarType::String, "Двадцять одна тисяча гривень "},
        {"SUMWRITE(21000.21, true)", VarType::String, "Двадцять одна тисяча гривень 21 копійка "},
        {"ShortFamily('Петренко Іван Степанович')", VarType::String, "І. С. Петренко"},
        {"familyshort('Петренко Іван Степанович')", VarType::String, "Петренко І. С."},
        {"DrawMap(100, 50, 0)", VarType::Integer, "0"},
        // a name the standard library knows never reaches this one
        {"SUM(1, Band1)", VarType::String, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        const Variant v = calc(c.expression);
        EXPECT_EQ(v.type(), c.type);
        // local swaps the '@' marker for the decimal separator of the current instantiation, so
        // "12@5" must read "12,5" in one run and "12.5" in the other, while TXTTOFLOAT accepts
        // either separator in its input.
        EXPECT_EQ(valueText(v), QString::fromUtf8(local(c.text, '@')));
    }
}

// UpperFirst needs its argument for both the first letter and the rest, yet INPUT must be asked
// only once and "ёлка" must come back as "Ёлка".
TEST_P(MapFunctions, UpperFirstAsksItsArgumentOnce)
{
    CountingInput input;
    // Installs input as lib.Dialogs for as long as dialogs lives, so INPUT reaches the counter
    // rather than a real dialog.
    ScopedLibraryService dialogs(lib.Dialogs, input);
    EXPECT_EQ(calc("UpperFirst(INPUT('Имя'))").toString(), "Ёлка");
    EXPECT_EQ(input.asked, 1);
}

TEST_P(MapFunctions, MapPicturesReachTheMapWindowWithTheirArguments)
{
    lib.ReportVariables.SetVariable(QStringLiteral("WmfWidth"), Variant(26700.0));
    lib.ReportVariables.SetVariable(QStringLiteral("WmfHeight"), Variant(18000.0));
    EXPECT_EQ(calc("DrawMap([WmfWidth], [WmfHeight], 0)").toInt(), 0);
    // Arguments are full expressions: 200 * 10 is evaluated to 2000 before DrawGridPicture
    // receives it as the width.
    EXPECT_EQ(calc("DrawGreed(200 * 10, 100 * 10, 500)").toInt(), 0);
    ASSERT_EQ(map.calls.size(), 2u);
    EXPECT_EQ(map.calls[0].kind, 'm');
    EXPECT_DOUBLE_EQ(map.calls[0].width, 26700);
    EXPECT_DOUBLE_EQ(map.calls[0].height, 18000);
    EXPECT_DOUBLE_EQ(map.calls[0].third, 0); // the map keeps its scale
    EXPECT_EQ(map.calls[1].kind, 'g');
    EXPECT_DOUBLE_EQ(map.calls[1].width, 2000);
    EXPECT_DOUBLE_EQ(map.calls[1].third, 500);

    // Without a map window nothing is drawn and the result stays 0.
    lib.MapPictures = nullptr;
    // With no map window the call still returns 0, and the recorded calls stay at the two made
    // above.
    EXPECT_EQ(calc("DrawMap(1, 1, 1)").toInt(), 0);
    EXPECT_EQ(map.calls.size(), 2u);
}

TEST_P(MapFunctions, CatalogueListsTheMapFunctions)
{
    // Only the map library's group is listed; it must hold exactly 10 names.
    const QStringList names = GetFunctionList(lib, QStringLiteral("VYK функции"));
    EXPECT_EQ(names.size(), 10);
    EXPECT_EQ(GetFunctionDescription(lib, QStringLiteral("drawgreed")),
              "DrawGreed(<Длинна>,<Высота>,<Сетка>)/Выполняет формирование рисунка с координатной сеткой");
}

// Runs each test once for every separator that testsupport::separators() yields, with
// separatorName naming each run.
INSTANTIATE_TEST_SUITE_P(Separators, MapFunctions, testsupport::separators(), testsupport::separatorName);
