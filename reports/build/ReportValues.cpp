// The report's answers while it builds: values of names, the report
// functions, one bracketed expression with its display format, and the
// formatting of values.
#include "reports/build/BandRuntime.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/language/ResourceTexts.h"

#include "platform/DateTimeFormat.h"
#include "platform/Environment.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/db/DataSet.h"

namespace reports {

namespace {

// The parts of a format word.
int category(int format) { return (format >> 24) & 0x0F; }
int kindOf(int format) { return (format >> 16) & 0xFF; }
int decimalsOf(int format) { return (format >> 8) & 0xFF; }
QChar separatorOf(int format) { return QChar(format & 0xFF); }
// Packs bits 24 and up as category (read back as 4 bits), 16–23 as kind, 8–15 as decimals and 0–7
// as separator. Example: formatWord(1, 1, 2, ',') gives 0x0101022C, which reads back as category
// 1, kind 1, 2 decimals and ','.
int formatWord(int cat, int kind, int decimals, int separator)
{
    return (cat << 24) | (kind << 16) | ((decimals & 0xFF) << 8) | (separator & 0xFF);
}

QString unquoted(const QString &text)
{
    // Trims first, then removes one matching pair of quotes. Example: "  'Band1' " gives Band1,
    // while a mismatched pair such as 'Band1" is kept as it is.
    const QString t = text.trimmed();
    if (t.size() >= 2 && ((t.startsWith(u'\'') && t.endsWith(u'\'')) || (t.startsWith(u'"') && t.endsWith(u'"'))))
        return t.mid(1, t.size() - 2);
    return t;
}

TfrBand *currentBand(const ReportLibrary &library)
{
    // Assumes that the library's current band, when set, is a TfrBand.
    return static_cast<TfrBand *>(library.State.CurrentBand);
}

} // namespace

// ---------------------------------------------------------------------------
// Data field references

const platform::db::Field *ReportDictionary::findField(const QString &name) const
{
    // Without a report, no name is a field.
    if (!Report)
        return nullptr;
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name with no dot, or one starting with a dot, is not a field reference.
    if (dot <= 0)
        return nullptr;
    // The dataset name is the part between the last two dots. Example: "Db.Orders.Amount" gives
    // dataset Orders and field Amount.
    const QString setName = name.left(dot).section(u'.', -1);
    QString field = name.mid(dot + 1);
    if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
        field = field.mid(1, field.size() - 2);
    // The first DBDataSet whose name matches, ignoring case, decides the result; later ones are
    // not tried, even when that one has no data.
    for (Dataset *d : Report->Components) {
        auto *db = dynamic_cast<DBDataSet *>(d);
        if (!db || db->Name.compare(setName, Qt::CaseInsensitive) != 0)
            continue;
        platform::db::DataSet *data = db->DataSource() || db->DataSet() ? &db->GetDataSet() : nullptr;
        return data ? data->findField(field) : nullptr;
    }
    return nullptr;
}

bool ReportDictionary::IsVariable(const QString &name)
{
    return findField(name) != nullptr;
}

Variant ReportDictionary::GetValue(const QString &name)
{
    const platform::db::Field *field = findField(name);
    // An unknown field reads as 0, not as empty.
    if (!field)
        return Variant(0);
    return Variant::fromQVariant(field->value());
}

// ---------------------------------------------------------------------------
// Values of names

void TfrReport::GetVariableValue(const QString &name, Variant &value)
{
    BuildState &state = Library().State;
    // Starts empty so that OnGetValue can leave the name unanswered by leaving the value empty;
    // any non-empty answer wins over every lookup below.
    value = Variant();
    if (OnGetValue) {
        OnGetValue(name, value);
        if (!value.isEmpty())
            return;
    }
    // The lookups below run in a fixed order: dictionary fields, built-in names, report
    // information, report variables, system values, and finally the name evaluated as an
    // expression.
    value = Variant(0);
    if (Dictionary->IsVariable(name)) {
        value = Dictionary->GetValue(name);
        return;
    }
    if (name == u"VALUE") {
        value = state.CurrentValue;
        return;
    }
    Page *page = state.CurrentPage;
    TfrBand *band = currentBand(Library());
    if (name == u"PAGE#") {
        // PageNo counts the sheets before this one, so the first sheet is page 1.
        value = Variant(state.PageNo + 1);
        return;
    }
    if (name == u"DATE") {
        // DATE is the whole-day part of the build's start time and TIME is the fraction. Example:
        // 45000.75 days gives DATE 45000 and TIME 0.75.
        value = Variant::date(std::floor(platform::dateTimeToDays(RunDateTime)));
        return;
    }
    if (name == u"TIME") {
        const double days = platform::dateTimeToDays(RunDateTime);
        value = Variant::date(days - std::floor(days));
        return;
    }
    if (name == u"LINE#" || name == u"LINETHROUGH#") {
        TfrBand *b = band;
        // A band without a source counts with the band its chain starts from.
        while (b && !b->DataSet && b->Prev)
            b = b->Prev;
        // With no current band the value stays 0.
        if (b)
            value = Variant(name == u"LINE#" ? b->LinePos : b->LineThrough);
        return;
    }
    if (name == u"COLUMN#") {
        value = Variant(page ? page->ColPos : 0);
        return;
    }
    if (name == u"CURRENT#") {
        value = Variant(page ? page->CurPos : 0);
        return;
    }
    if (name == u"TOTALPAGES") {
        value = Variant(TotalPages);
        return;
    }
    const struct {
        const char16_t *name;
        const QString *text;
    } infos[] = {{u"REPORTCOMMENT", &ReportComment},    {u"REPORTNAME", &ReportName},
                 {u"REPORTAUTOR", &ReportAutor},        {u"VMAJOR", &ReportVersionMajor},
                 {u"VMINOR", &ReportVersionMinor},      {u"VRELEASE", &ReportVersionRelease},
                 {u"VBUILD", &ReportVersionBuild}};
    for (const auto &info : infos)
        if (name == info.name) {
            value = Variant(*info.text);
            return;
        }
    if (name == u"REPORTDATE" || name == u"REPORTLASTCHANGE") {
        value = Variant::date(name == u"REPORTDATE" ? ReportCreateDate : ReportLastChange);
        return;
    }
    if (name == u"CALCWIDTH") {
        View *view = state.CurrentView;
        // A memo measures its output text when it has one, and otherwise its source text; other
        // views give their width, and no view gives 0.
        if (auto *memo = dynamic_cast<MemoView *>(view))
            value = Variant(memo->CalcWidth(memo->OutputMemo.isEmpty() ? memo->Memo : memo->OutputMemo));
        else
            value = Variant(view ? view->Width : 0);
        return;
    }
    if (const Variant *v = Library().ReportVariables.Find(name)) {
        value = *v;
        return;
    }
    if (GetSystemValue(name, value))
        return;
    // A name not answered elsewhere is evaluated as an expression. If that evaluation asks for the
    // same name again, this branch is not taken a second time, so the loop ends in the error
    // below; the previous name is restored even when the evaluation throws.
    if (name != state.ResolvingName) {
        const QString saved = state.ResolvingName;
        state.ResolvingName = name;
        try {
            value = Library().ReportParser.Calc(name);
        } catch (...) {
            state.ResolvingName = saved;
            throw;
        }
        state.ResolvingName = saved;
        return;
    }
    // While aggregates are being registered, an unresolved name quietly stays 0.
    if (!state.RegisteringAggregates)
        throw ParserError(GetResourceText(55439) + QStringLiteral(" \"") + name + u'"');
}

bool TfrReport::GetSystemValue(const QString &name, Variant &value)
{
    Page *page = Library().State.CurrentPage;
    // Names are compared in upper case, so they match in any case.
    const QString n = name.toUpper();
    // The page geometry names exist only while a page is current.
    if (page) {
        if (n == u"CURY") {
            value = Variant(page->CurY);
            return true;
        }
        if (n == u"FREESPACE") {
            // Example: CurBottomY 1000 and CurY 640 give a free space of 360.
            value = Variant(page->CurBottomY - page->CurY);
            return true;
        }
        if (n == u"PAGEHEIGHT") {
            value = Variant(page->CurBottomY);
            return true;
        }
        if (n == u"PAGEWIDTH") {
            value = Variant(page->RightMargin());
            return true;
        }
    }
    if (n == u"FINALPASS") {
        // Reads the master's pass when the master is a TfrReport, so every report built under it
        // agrees on FINALPASS.
        const auto *master = dynamic_cast<const TfrReport *>(Library().State.MasterReport);
        value = Variant(master ? master->FinalPass : FinalPass);
        return true;
    }
    const PropertyTarget target = FindObjectForProperty(Library(), name);
    if (target.Object) {
        const Variant v = target.Object->GetProperty(target.Property);
        // A property that reads as null falls through to the script constants.
        if (!v.isNull()) {
            value = v;
            return true;
        }
    }
    if (const Variant *c = Library().ScriptConstants.Find(name)) {
        value = *c;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Functions

void TfrReport::DoFunction(const QString &name, const QString &p1, const QString &p2, const QString &p3,
                           Variant &value)
{
    // The default answer is the string "0". The first function library that claims the name ends
    // the search.
    value = Variant(QStringLiteral("0"));
    for (const auto &lib : FunctionLibraries(Library()))
        if (lib->OnFunction(name, p1, p2, p3, value))
            return;
    // The result of the built-in lookup is not checked: OnUserFunction runs in any case and may
    // overwrite value.
    DoBuiltinFunction(name, p1, p2, p3, value);
    if (OnUserFunction)
        OnUserFunction(name, p1, p2, p3, value);
}

bool TfrReport::DoBuiltinFunction(const QString &name, const QString &p1, const QString &p2, const QString &p3,
                                  Variant &value)
{
    ReportLibrary &lib = Library();
    BuildState &state = lib.State;
    const QString n = name.toUpper();
    if (n == u"STOPREPORT") {
        // Stops the library's current report, which may not be this one.
        if (state.CurrentReport)
            state.CurrentReport->Terminated = true;
        return true;
    }
    if (n == u"NEWPAGE" || n == u"NEWCOLUMN") {
        if (TfrBand *band = currentBand(Library()))
            ++(n == u"NEWPAGE" ? band->NewPageRequests : band->NewColumnRequests);
        return true;
    }
    if (n == u"SHOWBAND") {
        if (state.CurrentPage)
            state.CurrentPage->ShowBandByName(unquoted(p1));
        return true;
    }
    // Reads the value the way any name is read and writes it back through the interpreter.
    // Example: Counter holding 4 becomes 5 after INC.
    if (n == u"INC" || n == u"DEC") {
        Variant v;
        GetVariableValue(p1, v);
        v = n == u"INC" ? v + Variant(1) : v - Variant(1);
        lib.ReportInterpreter.SetValue(p1, v);
        return true;
    }
    if (n == u"SETARRAY" || n == u"GETARRAY") {
        const bool set = n == u"SETARRAY";
        // A dotted name addresses an indexed property of an object, through its SETINDEXPROPERTY
        // and GETINDEXPROPERTY methods; a name that finds no object leaves value as "0".
        if (p1.contains(u'.')) {
            const PropertyTarget target = FindObjectForProperty(Library(), p1);
            if (target.Object) {
                const Variant index = lib.ReportParser.Calc(p2);
                if (set)
                    target.Object->CallMethod(QStringLiteral("SETINDEXPROPERTY"), Variant(target.Property.toUpper()),
                                              lib.ReportParser.Calc(p3), index);
                else
                    value = target.Object->CallMethod(QStringLiteral("GETINDEXPROPERTY"),
                                                      Variant(target.Property.toUpper()), index, Variant());
            }
            return true;
        }
        const Variant index = lib.ReportParser.Calc(p2);
        // Other arrays are stored as report variables under "Arr_<name>_<index>". Example:
        // SETARRAY(A, 3, 7) stores 7 under Arr_A_3. A string index is used as text, and a missing
        // entry reads as null.
        const QString indexText = index.isString() ? index.rawString() : QString::number(index.toInt64());
        const QString entry = QStringLiteral("Arr_") + p1 + u'_' + indexText;
        if (set) {
            lib.ReportVariables.SetVariable(entry, lib.ReportParser.Calc(p3));
        } else {
            const Variant *v = lib.ReportVariables.Find(entry);
            value = v ? *v : Variant::null();
        }
        return true;
    }
    // Any other name is tried as object.method and called with the three parameters as values.
    const PropertyTarget target = FindObjectForProperty(Library(), name);
    if (target.Object) {
        value = target.Object->CallMethod(target.Property.toUpper(), Variant(p1), Variant(p2), Variant(p3));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// One bracketed expression

QString TfrReport::ExpandVariable(const QString &text)
{
    BuildState &state = Library().State;
    // Clears the repeat guard of GetVariableValue, so each bracketed expression starts afresh.
    state.ResolvingName.clear();
    View *view = state.CurrentView;
    int format = view ? view->DisplayFormatCode : 0;
    QString formatText = view ? view->DisplayFormatText : QString();
    QString expression = text;
    // Text after " #" overrides the view's display format; text without it keeps the view's
    // format.
    if (const qsizetype at = text.indexOf(QStringLiteral(" #")); at >= 0) {
        QString f = text.mid(at + 2);
        expression = text.left(at);
        if (!f.isEmpty()) {
            QChar c = f.at(0);
            // A format that starts with a digit is read as a number format, so "#10.2" means
            // "#N10.2".
            if (c.isDigit()) {
                f.prepend(u'N');
                c = u'N';
            }
            if (c == u'N' || c == u'n') {
                // The last ",", "-" or "." is the decimal separator.
                qsizetype sep = -1;
                // The search stops at index 1, so the leading letter is never taken as the
                // separator.
                for (qsizetype i = f.size() - 1; i >= 1; --i)
                    if (f.at(i) == u',' || f.at(i) == u'-' || f.at(i) == u'.') {
                        sep = i;
                        break;
                    }
                const int sepCode = sep > 0 ? f.at(sep).unicode() & 0xFF : 0;
                // A digit after N gives a fixed-decimals number. Example: "N10.2" finds '.' at
                // index 3 and gives formatWord(1, 1, 2, '.').
                if (f.size() > 1 && f.at(1).isDigit()) {
                    const int decimals = sep > 0 ? f.mid(sep + 1).toInt() : 0;
                    format = formatWord(1, 1, decimals, sepCode);
                } else {
                    // Otherwise the rest is a pattern whose separator is written as '.'. Example:
                    // "N#.##0,00" finds ',' at index 6, and the pattern "#.##0,00" becomes
                    // "#.##0.00" with separator ','.
                    QString pattern = f.mid(1);
                    if (sep > 0)
                        pattern[sep - 1] = u'.';
                    format = formatWord(1, 4, 0, sepCode);
                    formatText = pattern;
                }
            } else if (c == u'B' || c == u'b') {
                // B, D and T keep the text after the letter as a pattern of the boolean, date and
                // time categories; any other letter leaves the view's format unchanged.
                format = formatWord(4, 4, 0, 0);
                formatText = f.mid(1);
            } else if (c == u'D' || c == u'd') {
                format = formatWord(2, 4, 0, 0);
                formatText = f.mid(1);
            } else if (c == u'T' || c == u't') {
                format = formatWord(3, 4, 0, 0);
                formatText = f.mid(1);
            }
        }
    }
    // While the expression is evaluated, VALUE reads 0; it reads the result only after this.
    state.CurrentValue = Variant(0);
    Variant value;
    GetVariableValue(expression, value);
    state.CurrentValue = value;
    state.CurrentFormat = format;
    state.CurrentFormatText = formatText;
    // Zeros are hidden only for views of type 0 with flHideZeros, and only for values that are not
    // strings and not null; a value that cannot be converted counts as non-zero.
    if (view && view->ObjectType == 0 && (view->Flags & flHideZeros) && !value.isString() && !value.isNull()
        && !value.isEmpty()) {
        bool zero = false;
        try {
            zero = value.toDouble() == 0;
        } catch (...) {
        }
        if (zero)
            return QString();
    }
    // The expression is still evaluated during aggregate registration, but no text is produced.
    if (state.RegisteringAggregates)
        return QString();
    return FormatValue(Library(), state.CurrentValue, format, formatText);
}

QString TfrReport::ValueText(const QString &expression, View &)
{
    return ExpandVariable(expression);
}

QString TfrReport::FormatValue(const ReportLibrary &library, const Variant &value, int format,
                               const QString &formatText)
{
    // Empty and null values, and strings that are only blanks, print as nothing.
    if (value.isEmpty() || value.isNull())
        return QString();
    if (value.isString() && value.rawString().trimmed().isEmpty())
        return QString();
    const int kind = kindOf(format);
    try {
        switch (category(format)) {
        case 1: {
            // The separator the format names, else the interface's.
            const platform::InterfaceNumbers numbers(separatorOf(format));
            const double v = value.toDouble();
            const int decimals = decimalsOf(format);
            switch (kind) {
            // Kind 0 shows up to decimals optional digits, kind 1 exactly decimals digits, kind 2
            // adds thousands grouping, kind 3 uses the Number form, and any other kind uses
            // formatText.
            case 0:
                return platform::formatNumber(QStringLiteral("##0.") + QString(decimals, u'#'), v);
            case 1:
                return platform::floatToStrF(v, platform::FloatForm::Fixed, 15, decimals);
            case 2:
                return platform::formatNumber(QStringLiteral("#,##0.") + QString(decimals, u'#'), v);
            case 3:
                return platform::floatToStrF(v, platform::FloatForm::Number, 15, decimals);
            default:
                return platform::formatNumber(formatText, v);
            }
        }
        case 2: {
            const double v = value.toDouble();
            // Kind 3 uses the long date format of the settings; kind 4, or a kind beyond the
            // library's list, uses formatText.
            if (kind == 3)
                return platform::formatDateTime(platform::Service<platform::FormatSettings>::get().longDateFormat, v);
            const QStringList &patterns = library.DateFormats;
            return platform::formatDateTime(kind == 4 || kind >= patterns.size() ? formatText : patterns.at(kind), v);
        }
        case 3: {
            const double v = value.toDouble();
            const QStringList &patterns = library.TimeFormats;
            return platform::formatDateTime(kind == 4 || kind >= patterns.size() ? formatText : patterns.at(kind), v);
        }
        case 4: {
            const QStringList &patterns = library.BooleanFormats;
            const QString pattern = kind == 4 || kind >= patterns.size() ? formatText : patterns.at(kind);
            const bool truth = value.toBool();
            // The pattern holds the false text, then ';', then the true text. Example: "No;Yes"
            // prints Yes for true.
            return truth ? pattern.section(u';', 1, 1) : pattern.section(u';', 0, 0);
        }
        default: {
            // A number without a format is written as the interface writes
            // numbers too (it took the system's separator: "2467.25" under
            // an English or C locale beside the formatted "2467,25").
            const platform::InterfaceNumbers numbers;
            return valueText(value);
        }
        }
    } catch (...) {
        const platform::InterfaceNumbers numbers;
        return valueText(value);
    }
}

// ---------------------------------------------------------------------------
// Services for objects

void TfrReport::BeforePrint(QStringList &memo, View &view)
{
    // The base class's handling runs before the user's handler, which therefore sees its result.
    Report::BeforePrint(memo, view);
    if (OnBeforePrint)
        OnBeforePrint(memo, &view);
}

void TfrReport::BeginColumn(Band *band)
{
    if (OnBeginColumn)
        OnBeginColumn(band);
}

void TfrReport::PrintColumn(int colNo, int &width)
{
    if (OnPrintColumn)
        OnPrintColumn(colNo, width);
}

} // namespace reports
