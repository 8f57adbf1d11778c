/*
 * Supplies the report engine's two standard function libraries, one for aggregates, dates, strings
 * and dialogs and one for FIELDISNULL, plus their registration and the lookups the designer lists
 * functions with. Parameters arrive as expression texts, and each function evaluates them through
 * the report's parser before use. Aggregates and null tests go to handlers installed in the
 * ReportLibrary when there are any, else to AggregateFunction and FieldIsNull. Descriptions are
 * registered by category from the catalogue and read back sorted by collation.
 * CallFunctionLibraries offers a name to each registered library in turn until one takes it.
 */
#include "reports/build/FunctionLibraries.h"

#include "platform/Collation.h"
#include "platform/DateTimeFormat.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/TextCodec.h"
#include "platform/TextFormat.h"
#include "platform/UserAnswers.h"
#include "reports/build/BandRuntime.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/ReportDialogs.h"
#include "reports/model/ReportLibrary.h"

#include <algorithm>

namespace reports {

// Parameters are expression texts, not values: a literal must be written as an expression, for
// example a quoted string.
Variant CalcArgument(ReportLibrary &library, const QString &text)
{
    return library.ReportParser.Calc(text);
}

QString CalcArgumentText(ReportLibrary &library, const QString &text)
{
    // An empty parameter gives an empty text without calling the parser, so an omitted optional
    // parameter, such as INPUT's preset, reads as empty.
    return text.isEmpty() ? QString() : valueText(CalcArgument(library, text));
}

namespace {

// The handlers installed in the library, else the library's own.
AggregateHandler aggregateHandler(ReportLibrary &library)
{
    // The installed handler is returned by value. The fallback lambda captures the library by
    // reference, so it must not be used after that library is gone.
    const AggregateHandler &installed = library.Aggregate;
    if (installed)
        return installed;
    return [&library](int kind, const QString &p1, const QString &p2, const QString &p3, Variant &result) {
        AggregateFunction(library, kind, p1, p2, p3, result);
    };
}

FieldIsNullHandler fieldIsNullHandler(ReportLibrary &library)
{
    const FieldIsNullHandler &installed = library.IsNullField;
    if (installed)
        return installed;
    return [&library](const QString &reference) { return FieldIsNull(library, reference); };
}

// A value taken as a date-time: numbers as they are, a text as a number or
// else as a date and time.
double calcDate(ReportLibrary &library, const QString &text)
{
    // A non-text value converts straight to a double. A text is tried as a number first, so
    // "45000.5" gives 45000.5, and only when that conversion throws is it parsed as a date and
    // time.
    const Variant v = CalcArgument(library, text);
    if (!v.isString())
        return v.toDouble();
    try {
        return platform::strToFloat(v.rawString());
    } catch (const platform::ConvertError &) {
        return platform::strToDateTime(v.rawString());
    }
}

int datePart(ReportLibrary &library, const QString &text, QStringView pattern)
{
    // The date is formatted with a one-part pattern and the text read back as an integer: "d"
    // gives the day without a leading zero, "m" the month, "yyyy" the four-digit year.
    return platform::formatDateTime(pattern, calcDate(library, text)).toInt();
}

// A message box of the platform's style flags: the buttons in the low four
// bits, the icon in the next four; its result numbers the button pressed
// (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No).
int messageBox(const QString &text, const QString &caption, int flags)
{
    // Indexed by the low four bits of the flags: 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3
    // Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel.
    static const unsigned buttons[] = {platform::mbOK,
                                       platform::mbOKCancel,
                                       platform::mbAbort | platform::mbRetry | platform::mbIgnore,
                                       platform::mbYesNoCancel,
                                       platform::mbYesNo,
                                       platform::mbRetry | platform::mbCancel};
    const int set = flags & 0x0F;
    platform::MsgType type = platform::MsgType::Custom;
    // For example, flags 0x24 give set 4 (Yes/No) with a Confirmation icon; an icon nibble of 0 or
    // above 0x40 keeps the Custom type.
    switch (flags & 0xF0) {
    case 0x10:
        type = platform::MsgType::Error;
        break;
    case 0x20:
        type = platform::MsgType::Confirmation;
        break;
    case 0x30:
        type = platform::MsgType::Warning;
        break;
    case 0x40:
        type = platform::MsgType::Information;
        break;
    default:
        break;
    }
    // A button set of 6 to 15 falls back to a plain OK button instead of reading past the table.
    return platform::answers().messageDlg(text, type, set < 6 ? buttons[set] : platform::mbOK, caption);
}

// A catalogue entry: the function's name, and its help text written as the call syntax, a slash,
// then the explanation.
struct Description {
    const char *name;
    const char *text;
};

// The catalogue of the standard library by category, in registration order.
// Names beyond the library's own are the parser's, the report's and the
// interpreter's built-ins, listed here for the designer.
const struct {
    const char *category;
    std::initializer_list<Description> entries;
} kCatalogue[] = {
    {"Агрегатные",
     {{"AVG", "AVG(<Выражение> [,ИмяБэнда [,1]])/Вычисляет среднее арифметическое выражения <Выражение> для строк "
              "данных [ИмяБэнда]. Если задан параметр [1], в расчет включаются также невидимые бэнды."},
      {"COUNT", "COUNT(<ИмяБэнда>)/Возвращает количество строк данных, образованных бэндом <ИмяБэнда>. Пример: "
                "Count(Band1)."},
      {"MAX", "MAX(<Выражение> [,ИмяБэнда [,1]])/Вычисляет максимум выражения <Выражение> для строк данных "
              "[ИмяБэнда]. Если задан параметр [1], в расчет включаются также невидимые бэнды."},
      {"MIN", "MIN(<Выражение> [,ИмяБэнда [,1]])/Вычисляет минимум выражения <Выражение> для строк данных "
              "[ИмяБэнда]. Если задан параметр [1], в расчет включаются также невидимые бэнды."},
      {"SUM", "SUM(<Выражение> [,ИмяБэнда [,1]])/Вычисляет сумму выражения <Выражение> для строк данных "
              "[ИмяБэнда]. Если задан параметр [1], в расчет включаются также невидимые бэнды."}}},
    {"Дата и время",
     {{"DAYOF", "DAYOF(<Дата>)/Возвращает день (1..31) даты <Дата>."},
      {"MONTHOF", "MONTHOF(<Дата>)/Возвращает месяц (1..12) даты <Дата>."},
      {"STRTODATE", "STRTODATE(<Строка>)/Преобразует строку <Строка> в дату."},
      {"STRTOTIME", "STRTOTIME(<Строка>)/Преобразует строку <Строка> во время."},
      {"YEAROF", "YEAROF(<Дата>)/Возвращает год (4 разряда) даты <Дата>."},
      {"DATE", "DATE/Возвращает дату."},
      {"TIME", "TIME/Возвращает время."}}},
    {"Строковые",
     {{"FORMATDATETIME", "FORMATDATETIME(<Формат>, <ДатаВремя>)/Конвертирует значение <ДатаВремя> в строку с "
                         "использованием строки форматирования <Формат>."},
      {"FORMATFLOAT", "FORMATFLOAT(<Формат>, <Число>)/Конвертирует значение <Число> в строку с использованием "
                      "строки форматирования <Формат>."},
      {"FORMATTEXT", "FORMATTEXT(<Маска>, <Строка>)/Применяет <Маску> к <Строке> и возвращает форматированную "
                     "строку."},
      {"LENGTH", "LENGTH(<Строка>)/Возвращает длину строки <Строка>."},
      {"LOWERCASE", "LOWERCASE(<Строка>)/Преобразует сроку <Строка> в нижний регистр и возвращает результат."},
      {"NAMECASE", "NAMECASE(<Строка>)/Преобразует символы строки <Строка> в нижний регистр, а первый символ в "
                   "верхний регистр."},
      {"TRIM", "TRIM(<Строка>)/Отбрасывает пробелы в начале и конце строки <Строка> и возвращает результат."},
      {"UPPERCASE", "UPPERCASE(<Строка>)/Преобразует сроку <Строка> в верхний регистр и возвращает результат."},
      {"POS", "POS(<Подстрока>, <Строка>)/Возвращает позицию подстроки в строке."},
      {"COPY", "COPY(<Строка>, <Начало>, <Длина>)/Возвращает подстроку строки <Строка>."},
      {"STR", "STR(<Число>)/Преобразует число <Число> в строку."}}},
    {"Прочие",
     {{"INPUT", "INPUT(<Заголовок> [,Значение])/Выводит на экран диалоговое окно с заголовком <Заголовок> и "
                "строкой ввода. Если задан параметр [Значение], то он появится в строке ввода. После ввода "
                "пользователя возвращает введенную строку."},
      {"MESSAGEBOX", "MESSAGEBOX(<Текст>, <Заголовок>, <Кнопки>)/Показывает стандартный диалог с заголовком, "
                     "текстом и кнопками."},
      {"IF", "IF(<Выражение>, <Значение1>, <Значение2>)/Возвращает <Значение1>, если выражение <Выражение> "
             "истинно; иначе возвращает <Значение2>."},
      {"PAGE#", "PAGE#/Возвращает номер текущей страницы отчета."},
      {"LINE#", "LINE#/Возвращает номер строки данных; нумерация начинается с начала группы."},
      {"LINETHROUGH#", "LINETHROUGH#/Возвращает номер строки данных; нумерация начинается с начала отчета."},
      {"COLUMN#", "COLUMN#/Возвращает номер колонки."},
      {"TOTALPAGES", "TOTALPAGES/Возвращает общее количество страниц в отчете."}}},
    {"Арифметические",
     {{"MAXNUM", "MAXNUM(<Число1>, <Число2>)/Возвращает максимальное из двух значений."},
      {"MINNUM", "MINNUM(<Число1>, <Число2>)/Возвращает минимальное из двух значений."},
      {"MOD", "<Число1> MOD <Число2>/Возвращает остаток от деления <Число1> на <Число2>."},
      {"ROUND", "ROUND(<Число>)/Возвращает округленное число."},
      {"FRAC", "FRAC(<Число>)/Возвращает дробную часть числа."},
      {"INT", "INT(<Число>)/Возвращает целую часть числа."}}},
    {"Логические",
     {{"NOT", "NOT <Значение>/Логическое отрицание."},
      {"AND", "<Значение1> AND <Значение2>/Логическое 'И'."},
      {"OR", "<Значение1> OR <Значение2>/Логическое 'ИЛИ'."},
      {"TRUE", "TRUE/Логическое 'ДА'."},
      {"FALSE", "FALSE/Логическое 'НЕТ'."}}},
    {"Интерпретатор",
     {{"MROK", "MROK/Константа."},
      {"MRCANCEL", "MRCANCEL/Константа."},
      {"CURY", "CURY/Возвращает позицию по 'Y' (в пикселах), с которой будет выведен текущий бэнд. Этому свойству "
               "можно также присваивать значение."},
      {"FREESPACE", "FREESPACE/Возвращает размер свободного места на странице в пикселах."},
      {"FINALPASS", "FINALPASS/Возвращает истину, если выполняется последний проход для двухпроходных отчетов."},
      {"PAGEHEIGHT", "PAGEHEIGHT/Возвращает высоту страницы в пикселах."},
      {"PAGEWIDTH", "PAGEWIDTH/Возвращает ширину страницы в пикселах."},
      {"PROGRESS", "PROGRESS/Значение, присвоенное этому свойству, будет отображено в окне прогресса."},
      {"MODALRESULT", "MODALRESULT/Ненулевое значение, присвоенное этому свойству, закроет диалоговое окно."},
      {"STOPREPORT", "STOPREPORT/Останавливает построение отчета."},
      {"NEWPAGE", "NEWPAGE/Формирует разрыв страницы."},
      {"NEWCOLUMN", "NEWCOLUMN/Формирует разрыв колонки."},
      {"SHOWBAND", "SHOWBAND(<BandName>)/Показывает бэнд с именем <BandName>."},
      {"INC", "INC(<Число>)/Увеличивает <Число> на 1."},
      {"DEC", "DEC(<Число>)/Уменьшает <Число> на 1."}}},
    {"Отчет",
     {{"REPORTCOMMENT", "REPORTCOMMENT/Возвращает комментарий к отчету"},
      {"REPORTNAME", "REPORTNAME/Возвращает название отчета"},
      {"REPORTAUTOR", "REPORTAUTOR/Возвращает имя автора отчета"},
      {"VMAJOR", "VMAJOR/Возвращает major номер версии отчета"},
      {"VMINOR", "VMINOR/Возвращает minor номер версии отчета"},
      {"VRELEASE", "VRELEASE/Возвращает release номер версии отчета"},
      {"VBUILD", "VBUILD/Возвращает build номер версии отчета"},
      {"REPORTDATE", "REPORTDATE/Возвращает дату создания отчета"},
      {"REPORTLASTCHANGE", "REPORTLASTCHANGE/Возвращает дату последней модификации отчета"}}},
};

// The aggregate kinds by function number.
int aggregateKind(int number)
{
    // The codes 11 to 15 are the AggregateKind values (agSum to agCount) that AggregateFunction
    // expects. Any other number gives 0, though only the five aggregate cases call this.
    switch (number) {
    case StdFunctionLibrary::fnSum:
        return 11;
    case StdFunctionLibrary::fnMin:
        return 12;
    case StdFunctionLibrary::fnMax:
        return 13;
    case StdFunctionLibrary::fnAvg:
        return 14;
    case StdFunctionLibrary::fnCount:
        return 15;
    default:
        return 0;
    }
}

bool lessByText(const QString &a, const QString &b)
{
    // Locale-aware ordering for the designer's lists; used with stable_sort, so names the
    // collation ranks equal keep their registration order.
    return platform::collateText(a, b) < 0;
}

} // namespace

StdFunctionLibrary::StdFunctionLibrary(ReportLibrary &context) : FunctionLibrary(context)
{
    // The 21 names this library itself answers, every one of them also described in the catalogue
    // below.
    FunctionNames = {"AVG",       "COUNT",   "DAYOF",      "FORMATDATETIME", "FORMATFLOAT", "FORMATTEXT",
                     "INPUT",     "LENGTH",  "LOWERCASE",  "MAX",            "MAXNUM",      "MESSAGEBOX",
                     "MIN",       "MINNUM",  "MONTHOF",    "NAMECASE",       "POS",         "SUM",
                     "TRIM",      "UPPERCASE", "YEAROF"};
    // Every catalogue entry is registered here, the built-ins included, so the designer lists each
    // one under its category.
    for (const auto &category : kCatalogue)
        for (const Description &d : category.entries)
            AddFunctionDesc(QString::fromUtf8(d.name), QString::fromUtf8(category.category),
                            QString::fromUtf8(d.text));
}

void StdFunctionLibrary::DoFunction(int number, const QString &p1, const QString &p2, const QString &p3,
                                    Variant &result)
{
    // "0" stays the result for any number not handled below, and for an aggregate when no handler
    // answers.
    result = Variant(QStringLiteral("0"));
    switch (number) {
    case fnAvg:
    case fnCount:
    case fnMax:
    case fnMin:
    case fnSum:
        // The aggregate gets its three parameters as raw texts, unevaluated, together with its
        // kind code; it decides itself how to read the expression, band name and visibility flag.
        if (const AggregateHandler aggregate = aggregateHandler(Context))
            aggregate(aggregateKind(number), p1, p2, p3, result);
        break;
    case fnDayOf:
        // DAYOF, MONTHOF and YEAROF share datePart, so a date given as text is accepted as well as
        // a number.
        result = Variant(datePart(Context, p1, u"d"));
        break;
    case fnMonthOf:
        result = Variant(datePart(Context, p1, u"m"));
        break;
    case fnYearOf:
        result = Variant(datePart(Context, p1, u"yyyy"));
        break;
    case fnFormatDateTime: {
        // The format comes first (p1) and the value second (p2); the value goes through calcDate,
        // so a date written as text formats as well as a numeric date-time.
        const double value = calcDate(Context, p2);
        result = Variant(platform::formatDateTime(CalcArgumentText(Context, p1), value));
        break;
    }
    case fnFormatFloat: {
        const double value = CalcArgument(Context, p2).toDouble();
        const QString format = CalcArgumentText(Context, p1);
        // Written as the interface writes numbers, in both report libraries.
        const platform::InterfaceNumbers numbers;
        result = Variant(platform::formatNumber(format, value));
        break;
    }
    case fnFormatText: {
        const QString text = CalcArgumentText(Context, p2);
        // The mask is completed with ";0; " after it, so a bare mask from the report always gets
        // those two trailing mask settings.
        result = Variant(platform::formatMaskText(CalcArgumentText(Context, p1) + QStringLiteral(";0; "), text));
        break;
    }
    case fnInput: {
        // The dialog has an empty caption and shows p1 as its prompt, with the preset filled in.
        // If the dialog returns false the preset is returned unchanged, so cancelling never gives
        // an empty answer unless the preset was empty.
        const QString preset = CalcArgumentText(Context, p2);
        QString answer = preset;
        const QString prompt = CalcArgumentText(Context, p1);
        result = Variant(reportDialogs(Context).InputQuery(QString(), prompt, answer) ? answer : preset);
        break;
    }
    case fnLength:
        // The length counts UTF-16 code units of the evaluated text.
        result = Variant(static_cast<int>(CalcArgumentText(Context, p1).size()));
        break;
    case fnLowerCase:
        result = Variant(CalcArgumentText(Context, p1).toLower());
        break;
    case fnUpperCase:
        result = Variant(CalcArgumentText(Context, p1).toUpper());
        break;
    case fnMaxNum:
    case fnMinNum: {
        const Variant a = CalcArgument(Context, p1);
        const Variant b = CalcArgument(Context, p2);
        // The comparison uses Variant's own operators; when a and b are equal, b is returned, so
        // MAXNUM(3, 3) yields the second argument.
        result = (number == fnMaxNum ? a > b : a < b) ? a : b;
        break;
    }
    case fnMessageBox: {
        // The parameters are evaluated in the order p3, p2, p1, which matters only when their
        // expressions have side effects.
        const int flags = CalcArgument(Context, p3).toInt();
        const QString caption = CalcArgumentText(Context, p2);
        const QString text = CalcArgumentText(Context, p1);
        result = Variant(messageBox(text, caption, flags));
        break;
    }
    case fnNameCase: {
        // The whole text is lowered and then only its first character raised, so "иВАН пЕТРОВ"
        // becomes "Иван петров"; an empty text is returned as it is.
        QString s = CalcArgumentText(Context, p1).toLower();
        if (!s.isEmpty())
            s[0] = s[0].toUpper();
        result = Variant(s);
        break;
    }
    case fnPos: {
        const QString sub = CalcArgumentText(Context, p1);
        // The position is 1-based: indexOf gives -1 when the substring is absent, so the result is
        // 0; an empty substring gives 1.
        result = Variant(static_cast<int>(CalcArgumentText(Context, p2).indexOf(sub) + 1));
        break;
    }
    case fnTrim:
        // trimBlank yields a view into the temporary text, so it is turned into an owned string
        // before the temporary ends.
        result = Variant(platform::trimBlank(CalcArgumentText(Context, p1)).toString());
        break;
    default:
        break;
    }
}

DatabaseFunctionLibrary::DatabaseFunctionLibrary(ReportLibrary &context) : FunctionLibrary(context)
{
    // The library's one name, FIELDISNULL, listed under its own category for the designer.
    FunctionNames = {QStringLiteral("FIELDISNULL")};
    AddFunctionDesc(QStringLiteral("FIELDISNULL"), QStringLiteral("Базы данных"),
                    QStringLiteral("FIELDISNULL(<FieldName>)/Возвращает 'true' если поле FieldName принимает значение "
                                   "null"));
}

void DatabaseFunctionLibrary::DoFunction(int number, const QString &p1, const QString &, const QString &,
                                         Variant &result)
{
    // Only function 0, FIELDISNULL, is handled; for any other number the result is left as the
    // caller passed it.
    if (number != 0)
        return;
    result = Variant(0);
    const QString reference = CalcArgumentText(Context, p1);
    const FieldIsNullHandler fieldIsNull = fieldIsNullHandler(Context);
    // The parameter is evaluated first, so the function receives the text its expression gives,
    // for example a quoted field name. The result is true when no handler can be had.
    result = Variant(fieldIsNull ? fieldIsNull(reference) : true);
}

void RegisterStandardFunctionLibraries(ReportLibrary &library)
{
    // The libraries are registered under these names, which UnregisterStandardFunctionLibraries
    // uses to remove them; each factory builds its library for the context passed to it.
    RegisterFunctionLibrary(library, QStringLiteral("TfrStdFunctionLibrary"),
                            [](ReportLibrary &context) { return std::make_unique<StdFunctionLibrary>(context); });
    RegisterFunctionLibrary(library, QStringLiteral("TDatabaseFunctionLibrary"),
                            [](ReportLibrary &context) { return std::make_unique<DatabaseFunctionLibrary>(context); });
}

void UnregisterStandardFunctionLibraries(ReportLibrary &library)
{
    UnregisterFunctionLibrary(library, QStringLiteral("TfrStdFunctionLibrary"));
    UnregisterFunctionLibrary(library, QStringLiteral("TDatabaseFunctionLibrary"));
}

bool CallFunctionLibraries(ReportLibrary &library, const QString &name, const QString &p1, const QString &p2,
                           const QString &p3, Variant &result)
{
    // A library may register another while it computes: walk by index.
    const auto &libraries = FunctionLibraries(library);
    // The first library that answers wins, so a library registered earlier hides any later one
    // with the same function name. The size is read again on each pass, so a library added during
    // the walk is still offered the name.
    for (std::size_t i = 0; i < libraries.size(); ++i)
        if (libraries[i]->OnFunction(name, p1, p2, p3, result))
            return true;
    return false;
}

QString GetFunctionDescription(const ReportLibrary &library, const QString &name)
{
    // The name is matched case-insensitively and the first installed match is returned; an unknown
    // name gives an empty text.
    for (const FunctionDesc &desc : InstalledFunctions(library))
        if (desc.Name.compare(name, Qt::CaseInsensitive) == 0)
            return desc.Description;
    return {};
}

QStringList GetCategoryList(const ReportLibrary &library)
{
    QStringList categories;
    // Each category is kept once, at its first appearance, and the list is then sorted by
    // collation.
    for (const FunctionDesc &desc : InstalledFunctions(library))
        if (!categories.contains(desc.Category))
            categories << desc.Category;
    std::stable_sort(categories.begin(), categories.end(), lessByText);
    return categories;
}

QStringList GetFunctionList(const ReportLibrary &library, const QString &category)
{
    // The kAllFunctions name selects every installed function, whatever its category; any other
    // category is matched case-insensitively.
    const bool all = category == QStringView(kAllFunctions);
    QStringList names;
    for (const FunctionDesc &desc : InstalledFunctions(library))
        if (all || desc.Category.compare(category, Qt::CaseInsensitive) == 0)
            names << desc.Name;
    // A name installed by more than one library is listed once per library, since duplicates are
    // not removed.
    std::stable_sort(names.begin(), names.end(), lessByText);
    return names;
}

} // namespace reports
