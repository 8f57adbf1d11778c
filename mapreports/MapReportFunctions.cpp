/*
 * Implements the map function library for report templates. The constructor registers each
 * function's name and description from one table. DoFunction evaluates a call chosen by its
 * number: argument texts are evaluated in the library's context, and the values go to the
 * VykFunctions helpers or to the map window's picture services.
 */
#include "mapreports/MapReportFunctions.h"

#include "mapdata/VykFunctions.h"
#include "reports/language/ExpressionParser.h"
#include "reports/build/FunctionLibraries.h"
#include "reports/model/ReportLibrary.h"

namespace reports {

namespace {

// An empty argument text gives 0 without being evaluated, so an omitted argument counts as zero.
double calcDouble(ReportLibrary &library, const QString &text)
{
    return text.isEmpty() ? 0.0 : CalcArgument(library, text).toDouble();
}

// An empty argument text gives false, so SUMWRITE(x) with no second argument leaves out the
// kopecks.
bool calcBool(ReportLibrary &library, const QString &text)
{
    return !text.isEmpty() && CalcArgument(library, text).toBool();
}

// Listed in the order of the Function enumerators, fnDateWrite first; the two must stay in step.
const struct {
    const char *name;
    const char *description;
} kFunctions[] = {
    {"DATEWRITE", "DATEWRITE(<Дата>)/Возвращает дату прописью"},
    {"SUMWRITE", "SUMWRITE(<Число>,<Вариант>)/Возвращает сумму прописью (Вариант определяет отображение копеек: "
                 "false -нет, true -да)"},
    {"TXTTOINT", "TXTTOINT(<Строка>)/Преобразует текст в целое число"},
    {"TXTTOINTTXT", "TXTTOINTTXT(<Строка>)/Преобразует текст в строку целого числа"},
    {"TXTTOFLOAT", "TXTTOFLOAT(<Строка>,<Число>)/Преобразует текст в число с плавающей запятой (<Число> - число "
                   "по умолчанию)"},
    {"ShortFamily", "ShortFamily(<ФИО>)/Возвращает инициалы и фамилию"},
    {"FamilyShort", "FamilyShort(<ФИО>)/Возвращает фамилию и инициалы"},
    {"UpperFirst", "UpperFirst()/Перую букву делает заглавной"},
    {"DrawMap", "DrawMap(<Длинна>,<Высота>,<Масштаб>)/Выполняет формирование рисунка"},
    {"DrawGreed", "DrawGreed(<Длинна>,<Высота>,<Сетка>)/Выполняет формирование рисунка с координатной сеткой"},
};

} // namespace

MapPictureServices *mapPictureServices(const ReportLibrary &library)
{
    return library.MapPictures;
}

VykFunctionLibrary::VykFunctionLibrary(ReportLibrary &context) : FunctionLibrary(context)
{
    // All names go in first, in table order; then each gets its description under the one
    // category.
    for (const auto &f : kFunctions)
        FunctionNames.append(QString::fromUtf8(f.name));
    for (const auto &f : kFunctions)
        AddFunctionDesc(QString::fromUtf8(f.name), QStringLiteral("VYK функции"), QString::fromUtf8(f.description));
}

void VykFunctionLibrary::DoFunction(int number, const QString &p1, const QString &p2, const QString &p3,
                                    Variant &result)
{
    // Starts at 0, so DrawMap, DrawGreed and an unknown number all return 0.
    result = Variant(0);
    switch (number) {
    case fnDateWrite:
        result = Variant(VykFunctions::DateToWordsUkr(calcDouble(Context, p1)));
        break;
    case fnSumWrite: {
        const double amount = calcDouble(Context, p1);
        // The variant flag is 1 when the second argument is true and 0 otherwise, an empty one
        // included.
        result = Variant(VykFunctions::AmountToWordsUkr(calcBool(Context, p2) ? 1 : 0, amount));
        break;
    }
    case fnTxtToInt:
        result = Variant(static_cast<int>(VykFunctions::TextToInt(CalcArgumentText(Context, p1))));
        break;
    case fnTxtToIntTxt:
        result = Variant(VykFunctions::TextToDigits(CalcArgumentText(Context, p1)));
        break;
    case fnTxtToFloat: {
        // With no second argument the default is 0, so TXTTOFLOAT("abc") gives whatever
        // TextToFloat returns for that default.
        const double def = calcDouble(Context, p2);
        result = Variant(VykFunctions::TextToFloat(CalcArgumentText(Context, p1), def));
        break;
    }
    case fnShortFamily:
        result = Variant(VykFunctions::ShortenPersonName(CalcArgumentText(Context, p1), false));
        break;
    case fnFamilyShort:
        result = Variant(VykFunctions::ShortenPersonName(CalcArgumentText(Context, p1), true));
        break;
    case fnUpperFirst: {
        // Evaluated once: an argument that asks the user (INPUT) asks once.
        const QString s = CalcArgumentText(Context, p1);
        // Only the first character is raised: "київ" becomes "Київ", and an empty text stays
        // empty.
        result = Variant(s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1));
        break;
    }
    case fnDrawMap:
    case fnDrawGreed: {
        // All three arguments are evaluated even when no map window is installed.
        const double width = calcDouble(Context, p1);
        const double height = calcDouble(Context, p2);
        const double third = calcDouble(Context, p3);
        // Without installed services nothing is drawn and "map.wmf" is left as it was.
        if (MapPictureServices *map = mapPictureServices(Context)) {
            if (number == fnDrawMap)
                map->DrawMapPicture(width, height, third);
            else
                map->DrawGridPicture(width, height, third);
        }
        break;
    }
    default:
        break;
    }
}

void RegisterMapFunctionLibrary(ReportLibrary &library)
{
    // Each context gets its own library instance from this factory, under the same class name
    // ClassName returns.
    RegisterFunctionLibrary(library, QStringLiteral("TfrVykLib"),
                            [](ReportLibrary &context) { return std::make_unique<VykFunctionLibrary>(context); });
}

} // namespace reports
