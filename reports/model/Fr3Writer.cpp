#include "reports/model/Fr3Writer.h"

#include "platform/NumberFormat.h"
#include "platform/Rounding.h"
#include "platform/TextCodec.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Graphics.h"
#include "platform/db/DataSet.h"
#include "reports/language/ExpressionParser.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/DataSets.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportStreams.h"
#include "reports/model/ReportViews.h"

#include <QBuffer>
#include <QIODevice>

#include <map>
#include <optional>
#include <set>

namespace reports {

QString EscapeXmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == u'"' || c == u'<' || c == u'>' || c == u'&')
            out += QStringLiteral("&#") + QString::number(c.unicode()) + u';';
        else
            out += c;
    }
    return out;
}

QString StreamToHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Report units as whole millimetres of the XML form.
int toMm(double units)
{
    return platform::roundToInt(units / 3.77953 * 1.0477419354838709677);
}

class Element {
public:
    explicit Element(const QString &name) : text_(u'<' + name) {}
    Element &attr(const QString &name, const QString &value)
    {
        text_ += u' ' + name + QStringLiteral("=\"") + value + u'"';
        return *this;
    }
    Element &attr(const QString &name, qint64 value) { return attr(name, QString::number(value)); }
    Element &text(const QString &name, const QString &value) { return attr(name, EscapeXmlText(value)); }
    const QString &str() const { return text_; }

private:
    QString text_;
};

// Whether the component is a report data set over that database data set.
bool readsDataSet(const Dataset *d, const platform::db::DataSet *dataSet)
{
    auto *db = dynamic_cast<const DBDataSet *>(d);
    return db && dataSet &&
           (db->DataSet() == dataSet || (db->DataSource() && db->DataSource()->dataSet() == dataSet));
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#';
}

// The words of the script language that are no names.
bool isKeyword(const QString &word)
{
    static const std::set<QString> words = {
        QStringLiteral("AND"),   QStringLiteral("OR"),     QStringLiteral("NOT"),   QStringLiteral("XOR"),
        QStringLiteral("MOD"),   QStringLiteral("DIV"),    QStringLiteral("SHL"),   QStringLiteral("SHR"),
        QStringLiteral("IN"),    QStringLiteral("IS"),     QStringLiteral("NIL"),   QStringLiteral("TRUE"),
        QStringLiteral("FALSE"), QStringLiteral("BEGIN"),  QStringLiteral("END"),   QStringLiteral("IF"),
        QStringLiteral("THEN"),  QStringLiteral("ELSE"),   QStringLiteral("WHILE"), QStringLiteral("DO"),
        QStringLiteral("REPEAT"), QStringLiteral("UNTIL"), QStringLiteral("FOR"),   QStringLiteral("TO"),
        QStringLiteral("DOWNTO"), QStringLiteral("GOTO"),  QStringLiteral("EXIT"),  QStringLiteral("WITH"),
        QStringLiteral("CASE"),  QStringLiteral("OF"),     QStringLiteral("VAR"),   QStringLiteral("CONST"),
        QStringLiteral("LABEL")};
    return words.count(word.toUpper()) != 0;
}

// The banded engine's values of the build under the names the XML report
// library gives them; none for a name it has no value for.
QString systemVariable(const QString &name)
{
    const QString n = name.toUpper();
    if (n == u"DATE")
        return QStringLiteral("Date");
    if (n == u"TIME")
        return QStringLiteral("Time");
    if (n == u"PAGE#")
        return QStringLiteral("Page#");
    if (n == u"TOTALPAGES")
        return QStringLiteral("TotalPages#");
    // The banded engine counts its lines from the start of the group, and
    // through the band with "LINETHROUGH#".
    if (n == u"LINE#")
        return QStringLiteral("Line");
    if (n == u"LINETHROUGH#")
        return QStringLiteral("Line#");
    return QString();
}

// A colour as the XML report library reads it: a signed 32-bit number (a
// system colour's high bit set makes it negative, -16777201 for the button
// face). Written unsigned, the library refused the value and dropped it.
qint32 colorValue(std::uint32_t color)
{
    return static_cast<qint32>(color);
}

// The designer's names of values and statements of the build as the XML
// report library's script reaches them; none for another name. Positions
// are the engine's, from the printable area's top left, as the written
// objects' are.
QString engineName(const QString &name)
{
    static const std::map<QString, QString> names = {
        {QStringLiteral("CURY"), QStringLiteral("Engine.CurY")},
        {QStringLiteral("FREESPACE"), QStringLiteral("Engine.FreeSpace")},
        {QStringLiteral("FINALPASS"), QStringLiteral("Engine.FinalPass")},
        {QStringLiteral("PAGEHEIGHT"), QStringLiteral("Engine.PageHeight")},
        {QStringLiteral("PAGEWIDTH"), QStringLiteral("Engine.PageWidth")},
        {QStringLiteral("COLUMN#"), QStringLiteral("Engine.CurColumn")},
        {QStringLiteral("NEWPAGE"), QStringLiteral("Engine.NewPage")},
        {QStringLiteral("NEWCOLUMN"), QStringLiteral("Engine.NewColumn")},
        {QStringLiteral("STOPREPORT"), QStringLiteral("Engine.StopReport")},
        {QStringLiteral("SHOWBAND"), QStringLiteral("Engine.ShowBand")},
        {QStringLiteral("MROK"), QStringLiteral("1")},
        {QStringLiteral("MRCANCEL"), QStringLiteral("2")},
        {QStringLiteral("REPORTNAME"), QStringLiteral("Report.ReportOptions.Name")},
        {QStringLiteral("REPORTAUTOR"), QStringLiteral("Report.ReportOptions.Author")},
        {QStringLiteral("REPORTCOMMENT"), QStringLiteral("Trim(Report.ReportOptions.Description.Text)")},
        {QStringLiteral("VMAJOR"), QStringLiteral("Report.ReportOptions.VersionMajor")},
        {QStringLiteral("VMINOR"), QStringLiteral("Report.ReportOptions.VersionMinor")},
        {QStringLiteral("VRELEASE"), QStringLiteral("Report.ReportOptions.VersionRelease")},
        {QStringLiteral("VBUILD"), QStringLiteral("Report.ReportOptions.VersionBuild")},
        // The dates are date values there as here: a bare property of the
        // report's options would print as a day number.
        {QStringLiteral("REPORTDATE"), QStringLiteral("StrToDateTime(DateTimeToStr(Report.ReportOptions.CreateDate))")},
        {QStringLiteral("REPORTLASTCHANGE"),
         QStringLiteral("StrToDateTime(DateTimeToStr(Report.ReportOptions.LastChange))")},
    };
    const auto it = names.find(name.toUpper());
    return it == names.end() ? QString() : it->second;
}

// The names of the designer's function list that the XML report library
// knows under the same name and computes alike, or that are words of its
// script language; each of the others is converted here or has no
// counterpart there.
bool sameInXml(const QString &upper)
{
    static const std::set<QString> names = {
        QStringLiteral("AVG"),       QStringLiteral("COUNT"),     QStringLiteral("MAX"),
        QStringLiteral("MIN"),       QStringLiteral("SUM"),       QStringLiteral("DAYOF"),
        QStringLiteral("MONTHOF"),   QStringLiteral("YEAROF"),    QStringLiteral("STRTODATE"),
        QStringLiteral("STRTOTIME"), QStringLiteral("FORMATDATETIME"), QStringLiteral("FORMATFLOAT"),
        QStringLiteral("LENGTH"),    QStringLiteral("LOWERCASE"), QStringLiteral("UPPERCASE"),
        QStringLiteral("TRIM"),      QStringLiteral("POS"),       QStringLiteral("COPY"),
        QStringLiteral("ROUND"),     QStringLiteral("FRAC"),      QStringLiteral("INT"),
        QStringLiteral("MOD"),       QStringLiteral("NOT"),       QStringLiteral("AND"),
        QStringLiteral("OR"),        QStringLiteral("TRUE"),      QStringLiteral("FALSE"),
        QStringLiteral("INC"),       QStringLiteral("DEC"),       QStringLiteral("MODALRESULT"),
        // Converted by name or by their arguments.
        QStringLiteral("IF"),        QStringLiteral("STR"),       QStringLiteral("DATE"),
        QStringLiteral("TIME"),      QStringLiteral("PAGE#"),     QStringLiteral("LINE#"),
        QStringLiteral("LINETHROUGH#"), QStringLiteral("TOTALPAGES"), QStringLiteral("MAXNUM"),
        QStringLiteral("MINNUM"),    QStringLiteral("FORMATTEXT"), QStringLiteral("NAMECASE"),
        QStringLiteral("INPUT"),
    };
    return names.count(upper) != 0 || !engineName(upper).isEmpty();
}

// The arguments of the call whose "(" is at open, split at the commas
// outside quotes, brackets and parentheses; close is set to its ")". None
// when the call does not close.
std::optional<QStringList> callArguments(const QString &text, qsizetype open, qsizetype &close)
{
    QStringList arguments;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            if (end < 0)
                return std::nullopt;
            i = end;
        } else if (c == u'(' || c == u'[') {
            ++depth;
        } else if ((c == u')' || c == u']') && depth > 0) {
            --depth;
        } else if (c == u')') {
            const QString last = text.mid(start, i - start);
            if (!arguments.isEmpty() || !last.trimmed().isEmpty())
                arguments << last;
            close = i;
            return arguments;
        } else if (c == u',' && depth == 0) {
            arguments << text.mid(start, i - start);
            start = i + 1;
        }
    }
    return std::nullopt;
}

// The whole-number literal that is the whole right-hand side of the
// assignment whose ":=" is at `assign`: its start, its end and whether it is
// not 0; none when the right-hand side is anything else. The statement ends
// at the text's end, ";" or "else", "end", "until".
struct AssignedNumber {
    qsizetype start = 0, end = 0;
    bool nonZero = false;
};
std::optional<AssignedNumber> assignedNumber(const QString &text, qsizetype assign)
{
    const qsizetype n = text.size();
    qsizetype i = assign + 2;
    while (i < n && text[i].isSpace())
        ++i;
    AssignedNumber number;
    number.start = i;
    if (i < n && text[i] == u'-')
        ++i;
    const qsizetype digits = i;
    while (i < n && text[i].isDigit()) {
        number.nonZero = number.nonZero || text[i] != u'0';
        ++i;
    }
    if (i == digits || (i < n && (isNameChar(text[i]) || text[i] == u'.')))
        return std::nullopt;
    number.end = i;
    while (i < n && text[i].isSpace())
        ++i;
    if (i == n || text[i] == u';')
        return number;
    qsizetype word = i;
    while (word < n && isNameChar(text[word]))
        ++word;
    const QString next = text.mid(i, word - i).toUpper();
    if (next == u"ELSE" || next == u"END" || next == u"UNTIL")
        return number;
    return std::nullopt;
}

// A value of the program's variables as an expression of the XML form, whose
// variables hold expressions: a text quoted, a number in full.
QString literal(const Variant &value)
{
    if (value.isEmpty() || value.isNull())
        return QStringLiteral("''");
    if (value.type() == platform::VarType::Boolean)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.isNumeric()) {
        if (value.isInteger())
            return QString::number(value.toInt64());
        return QString::number(value.toDouble(), 'g', 17);
    }
    QString text = value.toString();
    text.replace(u'\'', QStringLiteral("''"));
    return u'\'' + text + u'\'';
}

// The banded template in the XML report library's form: the objects in the
// bands that print them, the expressions, conditions and scripts in its
// syntax, the data sets under the names it finds them by, and the values of
// the program's variables the template names.
class Fr3Form {
public:
    explicit Fr3Form(TfrReport &report)
        : report_(report), library_(report.Library()), dictionary_(FileDictionary(report))
    {
    }

    QString Document();

private:
    // ---- Names.
    // The report data set (or database data set) the parts before a field
    // name; its name in the XML form, none when they name no data set.
    std::optional<QString> dataSetName(const QStringList &parts);
    std::optional<QString> componentDataSetName(const Component *c);
    // A band's source: its data set's name; none for no data set.
    std::optional<QString> bandSourceName(const QString &source);
    bool isVariable(const QString &name) const;
    // A text that is one name or reference: a value of the build by the XML
    // form's name (unless a variable has that name), else reference() (a
    // name of the function list met so is noted); none for another text.
    std::optional<QString> singleReference(const QString &text);
    // A reference: a field as Set."Field", a value of the build by the XML
    // form's name, a variable by its name; none for another text.
    std::optional<QString> reference(const QString &text);

    // ---- Texts.
    // An expression; in a script the banded IF function is a statement.
    QString expression(const QString &text, bool script = false);
    // An expression whole, a lone reference without its angle brackets (as
    // a group's condition takes it).
    QString wholeExpression(const QString &text);
    // A line of a text object: its bracketed expressions converted.
    QString memoLine(const QString &line);
    // The page and object scripts as event procedures, converted.
    QStringList scriptProcedures();
    // The script: the helpers the converted texts call, the procedures,
    // the main block.
    QString scriptText(const QStringList &procedures) const;
    // A call of the designer's that the XML form computes through other
    // functions, from "(" at open: its text there and the end of the call;
    // none for another call.
    std::optional<QString> convertedCall(const QString &upper, const QString &text, qsizetype open,
                                         qsizetype &end, bool script);
    // A name of the designer's function list or a value of the build that
    // the XML form has no counterpart for is kept for the message at save.
    void noteUnconverted(const QString &name);
    // The name in the written script of the helper that computes the
    // designer's function (upper case) as the designer does, each argument
    // evaluated once; the helper is written with the script.
    QString helper(const QString &upper);
    // Whether a script's assignment target (a bare name of the object whose
    // script it is, "Object.Property" or "PageN.Property") is a yes/no
    // property of the designer's objects.
    bool booleanTarget(const QString &target);

    // ---- Elements.
    QString pageElement(const Page &page, const QString &name) const;
    std::optional<QString> bandElement(const BandView &band);
    QString objectElement(View &view);
    void commonAttributes(Element &e, const View &v);
    void memoAttributes(Element &e, const MemoView &m);
    void pictureAttributes(Element &e, const PictureView &p);
    // The object written with its position as the XML form counts it: left
    // from the page's left margin, top from the band's.
    QString placed(View &view, int leftShift, int topShift);
    QString pageObjects(Page &page);
    QString propData();

    TfrReport &report_;
    ReportLibrary &library_;
    const DataDictionary *dictionary_;
    // What the converted texts name: the data sets (XML names, in the order
    // first met) and the program's variables.
    QStringList usedDataSets_;
    QStringList usedVariables_;
    // The helpers called: the designer's function -> the helper's name.
    std::map<QString, QString> helpers_;
    // The object or page whose script is being converted.
    ReportObject *scriptOwner_ = nullptr;

public:
    // The names noted by noteUnconverted, in upper case.
    std::set<QString> Unconverted;
};

std::optional<QString> Fr3Form::componentDataSetName(const Component *c)
{
    if (!c)
        return std::nullopt;
    if (c->ReportDataset) {
        if (!usedDataSets_.contains(c->Name, Qt::CaseInsensitive))
            usedDataSets_ << c->Name;
        return c->Name;
    }
    if (!c->DataSet)
        return std::nullopt;
    // A database data set is reached through the report data set over it:
    // the bands and the data section name that one.
    for (const ListedComponent &l :
         FillComponentList(library_.Components, report_.Owner, ComponentClass::ReportDataset))
        if (readsDataSet(l.Object->ReportDataset, c->DataSet))
            return componentDataSetName(l.Object);
    for (const Dataset *d : report_.Components)
        if (readsDataSet(d, c->DataSet)) {
            if (!usedDataSets_.contains(d->Name, Qt::CaseInsensitive))
                usedDataSets_ << d->Name;
            return d->Name;
        }
    return c->Name;
}

std::optional<QString> Fr3Form::dataSetName(const QStringList &parts)
{
    if (parts.isEmpty())
        return std::nullopt;
    if (parts.size() == 1) {
        // The report's own data sets first, as its bands find them.
        for (const Dataset *d : report_.Components)
            if (d && d->Name.compare(parts[0], Qt::CaseInsensitive) == 0) {
                if (!usedDataSets_.contains(d->Name, Qt::CaseInsensitive))
                    usedDataSets_ << d->Name;
                return d->Name;
            }
        return componentDataSetName(FindComponentEx(library_.Components, report_.Owner, parts[0]));
    }
    if (parts.size() > 3)
        return std::nullopt;
    Component *c = library_.Components.FindContainer(parts[0]);
    for (qsizetype i = 1; c && i < parts.size(); ++i)
        c = c->Find(parts[i]);
    return componentDataSetName(c);
}

std::optional<QString> Fr3Form::bandSourceName(const QString &source)
{
    const QString t = source.trimmed();
    if (t.isEmpty() || (t.at(0) >= u'1' && t.at(0) <= u'9'))
        return std::nullopt;
    // "Form.Component": the banded engine takes the component's own name
    // among the report's data sets first.
    const QString own = t.section(u'.', -1);
    for (const Dataset *d : report_.Components)
        if (d && d->Name.compare(own, Qt::CaseInsensitive) == 0)
            return dataSetName({own});
    return dataSetName(t.split(u'.'));
}

bool Fr3Form::isVariable(const QString &name) const
{
    return (dictionary_ && dictionary_->Variables.Find(name)) || library_.ReportVariables.Find(name);
}

std::optional<QString> Fr3Form::singleReference(const QString &text)
{
    const QString t = text.trimmed();
    if (isVariable(t))
        return reference(t);
    if (const QString engine = engineName(t); !engine.isEmpty())
        return engine;
    const std::optional<QString> ref = reference(t);
    if (ref)
        noteUnconverted(t.toUpper());
    return ref;
}

std::optional<QString> Fr3Form::reference(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A variable's name may hold blanks and points.
    if (isVariable(t)) {
        if (!dictionary_ || !dictionary_->Variables.Find(t))
            if (!usedVariables_.contains(t, Qt::CaseInsensitive))
                usedVariables_ << t;
        return t;
    }
    // Names and points, the last part possibly in double quotes.
    QStringList parts;
    qsizetype i = 0;
    while (i < t.size()) {
        if (t[i] == u'"') {
            const qsizetype close = t.indexOf(u'"', i + 1);
            if (close < 0 || close != t.size() - 1 || parts.isEmpty())
                return std::nullopt;
            parts << t.mid(i + 1, close - i - 1);
            i = close + 1;
            break;
        }
        if (!isNameStart(t[i]))
            return std::nullopt;
        const qsizetype start = i;
        while (i < t.size() && isNameChar(t[i]))
            ++i;
        parts << t.mid(start, i - start);
        if (i == t.size())
            break;
        if (t[i] != u'.')
            return std::nullopt;
        ++i;
        if (i == t.size())
            return std::nullopt;
    }
    if (parts.size() == 1) {
        const QString system = systemVariable(parts[0]);
        return system.isEmpty() ? parts[0] : system;
    }
    if (const std::optional<QString> set = dataSetName(parts.mid(0, parts.size() - 1)))
        return *set + QStringLiteral(".\"") + parts.last() + u'"';
    return t;
}

QString Fr3Form::expression(const QString &text, bool script)
{
    QString out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&](qsizetype at) {
        while (at < n && text[at].isSpace())
            ++at;
        return at;
    };
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            // A quoted text goes as it stands.
            qsizetype close = text.indexOf(c, i + 1);
            close = close < 0 ? n - 1 : close;
            out += text.mid(i, close - i + 1);
            i = close + 1;
        } else if (c == u'[') {
            qsizetype pos = i;
            const QString inner = ExtractBracketed(text, pos);
            if (pos >= n) {
                out += text.mid(i);
                break;
            }
            // A bracketed name is a reference of the XML form; a bracketed
            // expression its value.
            if (const std::optional<QString> ref = reference(inner))
                out += u'<' + *ref + u'>';
            else
                out += u'(' + expression(inner, script) + u')';
            i = pos + 1;
        } else if (isNameStart(c)) {
            // A name with its points and a field in double quotes.
            const qsizetype start = i;
            while (i < n) {
                while (i < n && isNameChar(text[i]))
                    ++i;
                if (i + 1 < n && text[i] == u'.' && (isNameStart(text[i + 1]) || text[i + 1] == u'"')) {
                    ++i;
                    if (text[i] == u'"') {
                        const qsizetype close = text.indexOf(u'"', i + 1);
                        i = close < 0 ? n : close + 1;
                        break;
                    }
                    continue;
                }
                break;
            }
            const QString name = text.mid(start, i - start);
            const qsizetype next = skipBlanks(i);
            const bool call = next < n && text[next] == u'(';
            const bool assigned = next + 1 < n && text[next] == u':' && text[next + 1] == u'=';
            if (call) {
                // The banded engine's own functions the XML form knows
                // under other names.
                const QString upper = name.toUpper();
                qsizetype end = 0;
                if (const std::optional<QString> converted = convertedCall(upper, text, next, end, script)) {
                    out += *converted;
                    i = end;
                    continue;
                }
                noteUnconverted(upper);
                if (!script && upper == u"IF")
                    out += QStringLiteral("IIF");
                else if (upper == u"STR")
                    out += QStringLiteral("VarToStr");
                else if (const QString engine = engineName(upper); !engine.isEmpty())
                    out += engine;
                else
                    out += name;
            } else if (assigned || isKeyword(name)) {
                noteUnconverted(name.toUpper());
                out += name;
                // The designer's script gives a yes/no property a number (0
                // no, any other yes); the XML form's script takes only
                // False and True there and refuses the whole script.
                if (assigned && script && booleanTarget(name))
                    if (const std::optional<AssignedNumber> number = assignedNumber(text, next)) {
                        out += text.mid(i, number->start - i) +
                               (number->nonZero ? QStringLiteral("True") : QStringLiteral("False"));
                        i = number->end;
                    }
            } else if (const QString engine = engineName(name); !engine.isEmpty() && !isVariable(name)) {
                out += engine;
            } else {
                if (!isVariable(name))
                    noteUnconverted(name.toUpper());
                const std::optional<QString> ref = reference(name);
                const bool isReference = ref && (*ref != name || isVariable(name) || name.contains(u'"'));
                out += isReference ? u'<' + *ref + u'>' : name;
            }
        } else if (c.isDigit()) {
            const qsizetype start = i;
            while (i < n && (text[i].isLetterOrNumber() || text[i] == u'.'))
                ++i;
            out += text.mid(start, i - start);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::optional<QString> Fr3Form::convertedCall(const QString &upper, const QString &text, qsizetype open,
                                              qsizetype &end, bool script)
{
    if (upper != u"MAXNUM" && upper != u"MINNUM" && upper != u"FORMATTEXT" && upper != u"NAMECASE" &&
        upper != u"INPUT")
        return std::nullopt;
    qsizetype close = 0;
    std::optional<QStringList> arguments = callArguments(text, open, close);
    if (!arguments)
        return std::nullopt;
    for (QString &argument : *arguments)
        argument = expression(argument.trimmed(), script);
    const auto argument = [&](qsizetype i) {
        return i < arguments->size() && !arguments->at(i).isEmpty() ? arguments->at(i) : QStringLiteral("''");
    };
    end = close + 1;
    // Each as the designer computes it, each argument once: the first value
    // when it compares greater (less), else the second, compared as values
    // (a text that holds a number with a number by value), which a
    // comparison written out there is not; the mask with ";0; " after it,
    // so that the mask's literals are not kept apart and blanks are spaces;
    // the whole text in lower case but its first letter; the window's
    // answer, or the preset text when it is cancelled.
    if (upper == u"MAXNUM" || upper == u"MINNUM")
        return helper(upper) + QStringLiteral("(%1, %2)").arg(argument(0), argument(1));
    if (upper == u"FORMATTEXT")
        return QStringLiteral("FormatMaskText(VarToStr(%1) + ';0; ', VarToStr(%2))").arg(argument(0), argument(1));
    if (upper == u"NAMECASE")
        return helper(upper) + QStringLiteral("(%1)").arg(argument(0));
    return QStringLiteral("InputBox('', VarToStr(%1), VarToStr(%2))").arg(argument(0), argument(1));
}

void Fr3Form::noteUnconverted(const QString &upper)
{
    if (sameInXml(upper))
        return;
    // The standard library's own, also when its list is not loaded.
    static const std::set<QString> standard = {QStringLiteral("MESSAGEBOX"), QStringLiteral("PROGRESS"),
                                               QStringLiteral("FIELDISNULL")};
    // The build's values there is no counterpart for: the number of the
    // record on the template page (the designer's variable list offers it)
    // and the width of the object's text.
    static const std::set<QString> values = {QStringLiteral("CURRENT#"), QStringLiteral("CALCWIDTH")};
    if (standard.count(upper) || values.count(upper)) {
        Unconverted.insert(upper);
        return;
    }
    for (const FunctionDesc &f : InstalledFunctions(library_))
        if (f.Name.compare(upper, Qt::CaseInsensitive) == 0) {
            Unconverted.insert(f.Name.toUpper());
            return;
        }
}

QString Fr3Form::wholeExpression(const QString &text)
{
    QString t = text.trimmed();
    qsizetype pos = 0;
    if (t.startsWith(u'[')) {
        const QString inner = ExtractBracketed(t, pos);
        if (pos == t.size() - 1)
            t = inner;
    }
    if (const std::optional<QString> ref = singleReference(t))
        return *ref;
    return expression(t);
}

QString Fr3Form::memoLine(const QString &line)
{
    QString out;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype open = line.indexOf(u'[', i);
        if (open < 0) {
            out += line.mid(i);
            break;
        }
        out += line.mid(i, open - i);
        qsizetype pos = open;
        const QString inner = ExtractBracketed(line, pos);
        if (pos >= n) {
            out += line.mid(open);
            break;
        }
        // The display format after " #" is the XML form's too.
        const qsizetype format = inner.indexOf(QStringLiteral(" #"));
        const QString expr = format >= 0 ? inner.left(format) : inner;
        const QString suffix = format >= 0 ? inner.mid(format) : QString();
        const std::optional<QString> ref = singleReference(expr);
        out += u'[' + (ref ? *ref : expression(expr)) + suffix + u']';
        i = pos + 1;
    }
    return out;
}

QString Fr3Form::helper(const QString &upper)
{
    if (const auto it = helpers_.find(upper); it != helpers_.end())
        return it->second;
    static const std::map<QString, QString> bases = {{QStringLiteral("MAXNUM"), QStringLiteral("frMaxNum")},
                                                     {QStringLiteral("MINNUM"), QStringLiteral("frMinNum")},
                                                     {QStringLiteral("NAMECASE"), QStringLiteral("frNameCase")}};
    // The script there knows the objects and variables by their names: a
    // helper takes a name none of them has.
    const auto taken = [this](const QString &name) {
        if (isVariable(name))
            return true;
        for (const auto &page : report_.Pages)
            if (page->FindObject(name))
                return true;
        return false;
    };
    const QString base = bases.at(upper);
    QString name = base;
    for (int n = 1; taken(name); ++n)
        name = base + QString::number(n);
    return helpers_[upper] = name;
}

bool Fr3Form::booleanTarget(const QString &target)
{
    ReportObject *object = scriptOwner_;
    QString property = target;
    if (const qsizetype dot = target.indexOf(u'.'); dot >= 0) {
        const QString head = target.left(dot);
        bool page = false;
        const int number = head.size() > 4 && head.left(4).compare(u"PAGE", Qt::CaseInsensitive) == 0
                               ? head.mid(4).toInt(&page)
                               : 0;
        if (page) {
            object = number >= 1 && number <= static_cast<int>(report_.Pages.size())
                         ? report_.Pages[static_cast<size_t>(number - 1)].get()
                         : nullptr;
            property = target.mid(dot + 1);
        } else if (View *named = report_.FindObject(head)) {
            object = named;
            property = target.mid(dot + 1);
        }
    }
    if (!object)
        return false;
    if (object->Props.empty())
        object->BuildPropertyList();
    const PropRec *rec = object->FindProperty(property);
    return rec && rec->PropType == pkBoolean;
}

// Procedures of the page and object scripts.
QStringList Fr3Form::scriptProcedures()
{
    QStringList lines;
    auto procedure = [&](const QString &name, ReportObject &owner, const QStringList &source) {
        if (source.isEmpty())
            return;
        scriptOwner_ = &owner;
        QStringList script;
        for (const QString &line : source)
            script << expression(line, true);
        scriptOwner_ = nullptr;
        lines << QStringLiteral("procedure ") + name + QStringLiteral("OnBeforePrint(Sender: TfrxComponent);")
              << QStringLiteral("begin") << QStringLiteral("  with ") + name + QStringLiteral(", Engine do")
              << QStringLiteral("  begin");
        if (source.first() != QLatin1String("begin")) {
            lines << script << QStringLiteral("  end") << QStringLiteral("end;");
        } else {
            lines << script.mid(1, std::max<qsizetype>(0, script.size() - 2)) << QStringLiteral("  end")
                  << (script.size() > 1 ? script.last() : QString()) + u';';
        }
        lines << QString();
    };
    for (size_t i = 0; i < report_.Pages.size(); ++i) {
        const Page &page = *report_.Pages[i];
        procedure(QStringLiteral("Page") + QString::number(i + 1), *report_.Pages[i], page.Script);
        for (const auto &view : page.Objects)
            procedure(view->Name, *view, view->Script);
    }
    return lines;
}

QString Fr3Form::scriptText(const QStringList &procedures) const
{
    QStringList lines;
    for (const auto &[upper, name] : helpers_) {
        if (upper == u"NAMECASE") {
            lines << QStringLiteral("function ") + name + QStringLiteral("(S: Variant): String;")
                  << QStringLiteral("var") << QStringLiteral("  T: String;") << QStringLiteral("begin")
                  << QStringLiteral("  T := Lowercase(VarToStr(S));") << QStringLiteral("  if T <> '' then")
                  << QStringLiteral("    T := Uppercase(Copy(T, 1, 1)) + Copy(T, 2, Length(T));")
                  << QStringLiteral("  Result := T;");
        } else {
            lines << QStringLiteral("function ") + name + QStringLiteral("(A, B: Variant): Variant;")
                  << QStringLiteral("begin")
                  << (upper == u"MAXNUM" ? QStringLiteral("  if A > B then") : QStringLiteral("  if A < B then"))
                  << QStringLiteral("    Result := A") << QStringLiteral("  else") << QStringLiteral("    Result := B;");
        }
        lines << QStringLiteral("end;") << QString();
    }
    lines << procedures << QStringLiteral("begin") << QString() << QStringLiteral("end.");
    return lines.join(kCrLf) + kCrLf;
}

// Each Windows-1251 byte lowered by ten, as the character of the lowered
// byte: the XML report library raises the bytes of what it reads again.
QString password(const QString &text)
{
    QByteArray b = platform::toCp1251(text);
    for (char &c : b)
        c = static_cast<char>((static_cast<quint8>(c) + 246) & 0xFF);
    return EscapeXmlText(platform::fromCp1251(b));
}

QString elementName(const View &view)
{
    QString name = view.ClassName();
    if (name.startsWith(QLatin1String("Tfr")))
        name = QStringLiteral("Tfrx") + name.mid(3);
    if (name.compare(QLatin1String("TfrxSubreportView"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("TfrxSubreport");
    else if (name == QLatin1String("TfrxDBLookupControl"))
        name = QStringLiteral("TfrxDBLookupComboBox");
    return name;
}

void Fr3Form::commonAttributes(Element &e, const View &v)
{
    e.attr(QStringLiteral("Name"), v.Name)
        .attr(QStringLiteral("Left"), v.Left)
        .attr(QStringLiteral("Top"), v.Top)
        .attr(QStringLiteral("Width"), v.Width)
        .attr(QStringLiteral("Height"), v.Height)
        .attr(QStringLiteral("Color"), colorValue(v.FillColor));
    if (!v.Visible)
        e.attr(QStringLiteral("Visible"), QStringLiteral("False"));
    const int typ = ((v.FrameTyp & frftLeft) ? 1 : 0) | ((v.FrameTyp & frftRight) ? 2 : 0) |
                    ((v.FrameTyp & frftTop) ? 4 : 0) | ((v.FrameTyp & frftBottom) ? 8 : 0);
    // A text object's lines are expressions of the XML form; the other
    // objects' lines name what they show.
    QStringList memo = v.Memo;
    const bool textOnly = (v.Flags & flTextOnly) != 0;
    if (dynamic_cast<const MemoView *>(&v) && !textOnly)
        for (QString &line : memo)
            line = memoLine(line);
    e.attr(QStringLiteral("Frame.Typ"), typ)
        .attr(QStringLiteral("Frame.Width"), platform::floatToStr(v.FrameWidth))
        .attr(QStringLiteral("Frame.Color"), colorValue(v.FrameColor))
        .attr(QStringLiteral("Frame.Style"), v.FrameStyle)
        .attr(QStringLiteral("GapX"), v.GapX)
        .attr(QStringLiteral("GapY"), v.GapY)
        .text(QStringLiteral("TagStr"), memoLine(v.Tag))
        .text(QStringLiteral("Memo.text"), memo.join(kCrLf));
    const int align = v.BandAlign == baRest ? 4 : v.BandAlign == baTop ? 0 : v.BandAlign;
    e.attr(QStringLiteral("Align"), align);
    if (!v.Script.isEmpty()) {
        const QString handler = v.Name + QStringLiteral("OnBeforePrint");
        e.attr(QStringLiteral("OnBeforePrint"), handler)
            .attr(QStringLiteral("OnClick"), handler)
            .attr(QStringLiteral("OnActivate"), handler);
    }
    const int r = v.Restrictions;
    const int restrictions =
        ((r & 15) ? 1 : 0) | ((r & frrfDontSize) ? 2 : 0) | ((r & frrfDontMove) ? 4 : 0) | ((r & frrfDontDelete) ? 8 : 0);
    e.attr(QStringLiteral("Restrictions"), restrictions);
}

void displayFormat(Element &e, const View &v)
{
    const int code = v.DisplayFormatCode;
    const int category = (code >> 24) & 0x0F;
    const int sub = (code >> 16) & 0xFF;
    const ReportLibrary &lib = v.Library();
    auto formatText = [&](const QStringList &table) {
        if (sub == 4)
            e.text(QStringLiteral("DisplayFormat.FormatStr"), v.DisplayFormatText);
        else if (sub >= 0 && sub < table.size())
            e.attr(QStringLiteral("DisplayFormat.FormatStr"), EscapeXmlText(table[sub]));
    };
    switch (category) {
    case 1: {
        // Each format as this engine writes it ("1234,5", "1234,50",
        // "1 234,5", "1 234,50" with the object's decimals): "1 234,50" was
        // written as "%2.2m", an amount of money, and the others lost their
        // decimals.
        const int decimals = (code >> 8) & 0xFF;
        const QString upTo(decimals, u'#');
        const QStringList numbers = {QStringLiteral("##0.") + upTo, QStringLiteral("%2.%1f").arg(decimals),
                                     QStringLiteral("#,##0.") + upTo, QStringLiteral("%2.%1n").arg(decimals)};
        e.attr(QStringLiteral("DisplayFormat.Kind"), QStringLiteral("fkNumeric"))
            .text(QStringLiteral("DisplayFormat.DecimalSeparator"), QString(QChar(code & 0xFF)));
        formatText(numbers);
        break;
    }
    case 2: {
        QStringList dates = lib.DateFormats;
        if (dates.size() > 3)
            dates[3] = QStringLiteral("dd mmmm yyyy");
        e.attr(QStringLiteral("DisplayFormat.Kind"), QStringLiteral("fkDateTime"));
        formatText(dates);
        break;
    }
    case 3:
        e.attr(QStringLiteral("DisplayFormat.Kind"), QStringLiteral("fkDateTime"));
        formatText(lib.TimeFormats);
        break;
    case 4:
        e.attr(QStringLiteral("DisplayFormat.Kind"), QStringLiteral("fkBoolean"));
        formatText(lib.BooleanFormats);
        break;
    default:
        break;
    }
}

void Fr3Form::memoAttributes(Element &e, const MemoView &m)
{
    const auto on = [&](quint16 bit) { return (m.Flags & bit) != 0; };
    const QString yes = QStringLiteral("True"), no = QStringLiteral("False");
    if (on(flStretched))
        e.attr(QStringLiteral("StretchMode"), QStringLiteral("smMaxHeight"));
    if (!on(flWordWrap))
        e.attr(QStringLiteral("WordWrap"), no);
    if (on(flAutoWidth))
        e.attr(QStringLiteral("AutoWidth"), yes);
    if (on(flTextOnly))
        e.attr(QStringLiteral("AllowExpressions"), no);
    if (on(flSuppress))
        e.attr(QStringLiteral("SuppressRepeated"), yes);
    if (on(flHideZeros))
        e.attr(QStringLiteral("HideZeros"), yes);
    if (on(flUnderlines))
        e.attr(QStringLiteral("Underlines"), yes);
    if (on(flRTLReading))
        e.attr(QStringLiteral("RTLReading"), yes);
    e.text(QStringLiteral("Font.Name"), m.Font.Name)
        .attr(QStringLiteral("Font.Height"), m.FontHeight())
        .attr(QStringLiteral("Font.Color"), colorValue(m.Font.Color))
        .attr(QStringLiteral("Font.Style"), StyleBitsToXmlStyle(m.Font.Style))
        .attr(QStringLiteral("LineSpacing"), m.LineSpacing)
        .attr(QStringLiteral("CharSpacing"), m.CharSpacing);
    if (!m.HighlightCondition.isEmpty()) {
        e.text(QStringLiteral("Highlight.Condition"), expression(m.HighlightCondition))
            .attr(QStringLiteral("Highlight.Font.Style"), StyleBitsToXmlStyle(m.Highlight.FontStyle))
            .attr(QStringLiteral("Highlight.Font.Color"), colorValue(m.Highlight.FontColor))
            .attr(QStringLiteral("Highlight.Color"), colorValue(m.Highlight.FillColor));
    }
    e.attr(QStringLiteral("HAlign"), m.Alignment & 3);
    const int valign = (m.Alignment & frtaMiddle) ? 2 : (m.Alignment & frtaDown) ? 1 : 0;
    e.attr(QStringLiteral("VAlign"), valign);
    if (m.Alignment & frtaVertical)
        e.attr(QStringLiteral("Rotation"), QStringLiteral("90"));
    displayFormat(e, m);
}

QString bandClass(int type)
{
    switch (type) {
    case btReportTitle: return QStringLiteral("TfrxReportTitle");
    case btReportSummary: return QStringLiteral("TfrxReportSummary");
    case btPageHeader: return QStringLiteral("TfrxPageHeader");
    case btPageFooter: return QStringLiteral("TfrxPageFooter");
    case btMasterHeader: case btDetailHeader: case btSubDetailHeader: return QStringLiteral("TfrxHeader");
    case btMasterData: return QStringLiteral("TfrxMasterData");
    case btMasterFooter: case btDetailFooter: case btSubDetailFooter: return QStringLiteral("TfrxFooter");
    case btDetailData: return QStringLiteral("TfrxDetailData");
    case btSubDetailData: return QStringLiteral("TfrxSubDetailData");
    case btOverlay: return QStringLiteral("TfrxOverlay");
    case btColumnHeader: return QStringLiteral("TfrxColumnHeader");
    case btColumnFooter: return QStringLiteral("TfrxColumnFooter");
    case btGroupHeader: return QStringLiteral("TfrxGroupHeader");
    case btGroupFooter: return QStringLiteral("TfrxGroupFooter");
    case btChild: return QStringLiteral("TfrxChild");
    default: return QString();
    }
}

std::optional<QString> Fr3Form::bandElement(const BandView &b)
{
    const int type = b.GetBandType();
    const QString name = bandClass(type);
    if (name.isEmpty())
        return std::nullopt;
    Element e(name);
    e.attr(QStringLiteral("Name"), b.Name)
        .attr(QStringLiteral("Top"), b.Top)
        .attr(QStringLiteral("Height"), b.Height)
        .attr(QStringLiteral("Columns"), b.Columns)
        .attr(QStringLiteral("ColumnWidth"), b.ColumnWidth)
        .attr(QStringLiteral("ColumnGap"), b.ColumnGap);
    if (!b.Visible)
        e.attr(QStringLiteral("Visible"), QStringLiteral("False"));
    if (!b.ChildBand.isEmpty())
        e.text(QStringLiteral("Child"), b.ChildBand);
    const QString yes = QStringLiteral("True"), no = QStringLiteral("False");
    static const char *const trueBits[] = {"Stretched", "StartNewPage", "PrintIfDetailEmpty", "AllowSplit"};
    for (int bit = 0; bit < 4; ++bit)
        if (b.Flags & (1 << bit))
            e.attr(QString::fromLatin1(trueBits[bit]), yes);
    if (!(b.Flags & flBandOnFirstPage))
        e.attr(QStringLiteral("PrintOnFirstPage"), no);
    if (!(b.Flags & flBandOnLastPage))
        e.attr(QStringLiteral("PrintOnLastPage"), no);
    if (b.Flags & flBandRepeatHeader)
        e.attr(QStringLiteral("ReprintOnNewPage"), yes);
    if (b.Flags & flBandPrintChildIfInvisible)
        e.attr(QStringLiteral("PrintChildIfInvisible"), yes);
    if (!b.Script.isEmpty())
        e.attr(QStringLiteral("OnBeforePrint"), b.Name + QStringLiteral("OnBeforePrint"));
    if (isDataBand(type)) {
        const QString source = b.DisplayFormatText.trimmed();
        bool count = false;
        const int rows = source.toInt(&count);
        // A number of records without a data set: the band's own rows.
        if (count && rows > 0)
            e.attr(QStringLiteral("RowCount"), rows);
        else if (const std::optional<QString> set = bandSourceName(source))
            e.text(QStringLiteral("DataSetName"), *set);
    }
    if (type == btGroupHeader)
        e.text(QStringLiteral("Condition"), wholeExpression(b.DisplayFormatText));
    return e.str();
}

// The picture as the class library's picture stores itself: the defined
// property "Data" holding the graphic's class name and data, so that the
// XML report library reads it back into its picture; none for no picture
// or bytes of no picture format.
QByteArray pictureData(const ReportPicture &picture)
{
    const QByteArray bytes = picture.fileBytes();
    if (bytes.isEmpty())
        return {};
    platform::classlib::TPicture graphic;
    try {
        graphic.LoadFromBytes(bytes);
    } catch (const platform::classlib::ClassError &) {
        return {};
    }
    platform::classlib::TMemoryStream data;
    platform::classlib::TWriter writer(data);
    writer.WriteProperties(graphic);
    return data.Memory();
}

void Fr3Form::pictureAttributes(Element &e, const PictureView &p)
{
    const QByteArray data = pictureData(p.Picture);
    if (!data.isEmpty())
        e.attr(QStringLiteral("Picture.Propdata"), StreamToHex(data));
    if (!p.Memo.isEmpty()) {
        QString first = p.Memo.first().trimmed();
        if (first.startsWith(u'[') && first.endsWith(u']'))
            first = first.mid(1, first.size() - 2);
        const std::optional<QString> ref = reference(first);
        if (const qsizetype quote = ref ? ref->indexOf(QStringLiteral(".\"")) : -1; quote > 0) {
            e.text(QStringLiteral("DataSetName"), ref->left(quote));
            e.text(QStringLiteral("DataField"), ref->mid(quote + 2, ref->size() - quote - 3));
        }
    }
    if (!(p.Flags & 1))
        e.attr(QStringLiteral("Stretched"), QStringLiteral("False"));
    if (p.Flags & 2)
        e.attr(QStringLiteral("Center"), QStringLiteral("True"));
    if (!(p.Flags & 4))
        e.attr(QStringLiteral("KeepAspectRatio"), QStringLiteral("False"));
}

// The object's element without its closing "/>".
QString Fr3Form::objectElement(View &view)
{
    Element e(elementName(view));
    commonAttributes(e, view);
    if (auto *memo = dynamic_cast<MemoView *>(&view)) {
        memoAttributes(e, *memo);
    } else if (auto *sub = dynamic_cast<SubReportView *>(&view)) {
        e.attr(QStringLiteral("Page"), QStringLiteral("Page") + QString::number(sub->PageIndex + 1));
    } else if (auto *picture = dynamic_cast<PictureView *>(&view)) {
        pictureAttributes(e, *picture);
    } else if (dynamic_cast<LineView *>(&view)) {
        if (!(view.Flags & 1))
            e.attr(QStringLiteral("Stretched"), QStringLiteral("False"));
    } else {
        const auto resolve = [this](const QString &text, QString &dataSet, QString &field) {
            QString t = text.trimmed();
            if (t.startsWith(u'[') && t.endsWith(u']'))
                t = t.mid(1, t.size() - 2);
            const std::optional<QString> ref = reference(t);
            const qsizetype quote = ref ? ref->indexOf(QStringLiteral(".\"")) : -1;
            if (quote <= 0)
                return false;
            dataSet = ref->left(quote);
            field = ref->mid(quote + 2, ref->size() - quote - 3);
            return true;
        };
        // The data set goes by its name, as the bands' do.
        for (const auto &[name, value] : view.FR3Attributes(resolve))
            e.text(name == u"DataSet" ? QStringLiteral("DataSetName") : name, value);
    }
    return e.str();
}

QString Fr3Form::pageElement(const Page &page, const QString &name) const
{
    const bool script = !page.Script.isEmpty();
    if (page.PageType == 1) {
        Element e(QStringLiteral("TfrxDialogPage"));
        e.attr(QStringLiteral("Name"), name)
            .attr(QStringLiteral("Height"), page.WindowHeight)
            .attr(QStringLiteral("Left"), page.WindowLeft)
            .attr(QStringLiteral("Top"), page.WindowTop)
            .attr(QStringLiteral("Width"), page.WindowWidth)
            .attr(QStringLiteral("BorderStyle"), page.BorderStyle)
            .text(QStringLiteral("Caption"), page.Caption)
            .attr(QStringLiteral("Color"), colorValue(page.Color))
            .attr(QStringLiteral("Position"), page.Position);
        if (script)
            e.attr(QStringLiteral("OnActivate"), name + QStringLiteral("OnBeforePrint"));
        return e.str();
    }
    const int left = page.LeftMargin(), right = page.RightMargin();
    const int columns = std::max(1, page.ColCount);
    const int columnWidth = (right - left - (columns - 1) * page.ColGap) / columns;
    Element e(QStringLiteral("TfrxReportPage"));
    e.attr(QStringLiteral("Name"), name)
        .attr(QStringLiteral("Orientation"), page.pgOr == 1 ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"))
        .attr(QStringLiteral("PaperWidth"), toMm(page.PaperWidthUnits()))
        .attr(QStringLiteral("PaperHeight"), toMm(page.PaperHeightUnits()))
        .attr(QStringLiteral("PaperSize"), page.pgSize)
        .attr(QStringLiteral("LeftMargin"), toMm(left))
        .attr(QStringLiteral("RightMargin"), toMm(page.PaperWidthUnits() - right))
        .attr(QStringLiteral("TopMargin"), toMm(page.TopMargin()))
        .attr(QStringLiteral("BottomMargin"), toMm(page.PaperHeightUnits() - page.BottomMargin()))
        .attr(QStringLiteral("Columns"), page.ColCount)
        .attr(QStringLiteral("ColumnWidth"), toMm(columnWidth));
    if (page.PrintToPrevPage)
        e.attr(QStringLiteral("PrintOnPreviousPage"), QStringLiteral("True"));
    if (script)
        e.attr(QStringLiteral("OnBeforePrint"), name + QStringLiteral("OnBeforePrint"));
    return e.str();
}

QString Fr3Form::placed(View &view, int leftShift, int topShift)
{
    view.Left -= leftShift;
    view.Top -= topShift;
    // The object is put back whatever happens while it is written.
    struct Restore {
        View &v;
        int dx, dy;
        ~Restore()
        {
            v.Left += dx;
            v.Top += dy;
        }
    } restore{view, leftShift, topShift};
    return objectElement(view) + QStringLiteral("/>") + kCrLf;
}

QString Fr3Form::pageObjects(Page &page)
{
    QString out;
    if (page.PageType == 1) {
        // A dialog page's controls stand on it where they are.
        for (const auto &view : page.Objects)
            if (!dynamic_cast<BandView *>(view.get()))
                out += placed(*view, 0, 0);
        return out;
    }
    const int leftMargin = page.LeftMargin(), topMargin = page.TopMargin();
    std::vector<BandView *> bands;
    std::vector<View *> views;
    for (const auto &view : page.Objects) {
        if (auto *band = dynamic_cast<BandView *>(view.get()))
            bands.push_back(band);
        else
            views.push_back(view.get());
    }
    // Each object prints with the first band, by kind and then by place in
    // the list, whose height holds its top (both edges included), as the
    // banded engine gives its bands their objects; cross bands give theirs
    // to the bands they cross.
    std::map<const View *, BandView *> holder;
    std::vector<int> kinds;
    for (int t = 0; t < btCrossHeader; ++t)
        kinds.push_back(t);
    kinds.push_back(btChild);
    for (int t : kinds)
        for (BandView *band : bands)
            if (band->GetBandType() == t)
                for (View *view : views)
                    if (!holder.count(view) && view->Top >= band->Top && view->Top <= band->Top + band->Height)
                        holder[view] = band;
    // The objects of no band print on every page where they stand: the
    // overlay band of the page, printed from the page's top margin, takes
    // them (one is made when the page has none).
    BandView *overlay = nullptr;
    for (BandView *band : bands)
        if (band->GetBandType() == btOverlay) {
            overlay = band;
            break;
        }
    std::vector<View *> loose;
    for (View *view : views)
        if (!holder.count(view))
            loose.push_back(view);
    const auto objectsOf = [&](const BandView *band, std::vector<View *> extra) {
        QString text;
        const int shift = band && band->GetBandType() == btOverlay ? topMargin : band ? band->Top : 0;
        for (View *view : views)
            if (holder.count(view) && holder[view] == band)
                text += placed(*view, leftMargin, shift);
        for (View *view : extra)
            text += placed(*view, leftMargin, topMargin);
        return text;
    };
    for (BandView *band : bands) {
        const std::optional<QString> element = bandElement(*band);
        if (!element)
            continue;
        const QString inner = objectsOf(band, band == overlay ? loose : std::vector<View *>{});
        if (inner.isEmpty())
            out += *element + QStringLiteral("/>") + kCrLf;
        else
            out += *element + u'>' + kCrLf + inner + QStringLiteral("</") + bandClass(band->GetBandType()) + u'>' +
                   kCrLf;
    }
    if (!overlay && !loose.empty()) {
        QString name;
        for (int n = 1; name.isEmpty(); ++n) {
            name = QStringLiteral("Overlay%1").arg(n);
            for (const auto &p : report_.Pages)
                if (p->FindObject(name))
                    name.clear();
        }
        Element e(QStringLiteral("TfrxOverlay"));
        e.attr(QStringLiteral("Name"), name)
            .attr(QStringLiteral("Top"), 0)
            .attr(QStringLiteral("Height"), page.BottomMargin() - topMargin);
        out += e.str() + u'>' + kCrLf + objectsOf(nullptr, loose) + QStringLiteral("</TfrxOverlay>") + kCrLf;
    }
    return out;
}

QString Fr3Form::propData()
{
    using platform::classlib::ValueType;
    // The variables first: converting them names more data sets.
    QList<std::pair<QString, QString>> variables;
    static const Variables none;
    const Variables &vars = dictionary_ ? dictionary_->Variables : none;
    for (int i = 0; i < vars.Count(); ++i) {
        const QString name = vars.GetName(i);
        const QString value = vars.GetValue(i).toString();
        // A category is a name alone; the program's variable of a name wins
        // over the dictionary's, as it does in the banded engine.
        if (name.startsWith(u' '))
            variables.append({name, value});
        else if (const Variant *own = library_.ReportVariables.Find(name))
            variables.append({name, literal(*own)});
        else
            variables.append({name, expression(value)});
    }
    // The program's variables the template names, with their values now.
    for (const QString &name : usedVariables_)
        if (!vars.Find(name))
            if (const Variant *value = library_.ReportVariables.Find(name))
                variables.append({name, literal(*value)});

    platform::classlib::TMemoryStream bytes;
    platform::classlib::TWriter s(bytes);
    // The data sets the report uses, under the names its bands and texts
    // give them: a build there stops on a listed data set it cannot find,
    // and the map program's other data sets would never be there.
    s.WritePropName(QStringLiteral("Datasets"));
    s.WriteValue(ValueType::Collection);
    for (const QString &name : usedDataSets_) {
        s.WriteListBegin();
        s.WritePropName(QStringLiteral("DataSet"));
        s.WriteValue(ValueType::Nil);
        s.WritePropName(QStringLiteral("DataSetName"));
        s.WriteString(name);
        s.WriteListEnd();
    }
    s.WriteListEnd();
    s.WritePropName(QStringLiteral("Variables"));
    s.WriteValue(ValueType::Collection);
    for (const auto &[name, value] : variables) {
        s.WriteListBegin();
        s.WritePropName(QStringLiteral("Name"));
        s.WriteString(name);
        s.WritePropName(QStringLiteral("Value"));
        s.WriteString(value);
        s.WriteListEnd();
    }
    s.WriteListEnd();
    return StreamToHex(bytes.Memory());
}

QString Fr3Form::Document()
{
    // The pages and the script first: what they name goes into the data
    // section of the report element before them.
    QString pages;
    for (size_t i = 0; i < report_.Pages.size(); ++i) {
        Page &page = *report_.Pages[i];
        const QString name = QStringLiteral("Page") + QString::number(i + 1);
        const QString objects = pageObjects(page);
        pages += pageElement(page, name) + (objects.isEmpty() ? QStringLiteral("/>") : QStringLiteral(">")) + kCrLf;
        if (objects.isEmpty())
            continue;
        pages += objects +
                 (page.PageType == 1 ? QStringLiteral("</TfrxDialogPage>") : QStringLiteral("</TfrxReportPage>")) +
                 kCrLf;
    }
    const QStringList procedures = scriptProcedures();
    const QString data = propData();
    const QString script = scriptText(procedures);

    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + kCrLf;
    Element root(QStringLiteral("TfrxReport"));
    root.attr(QStringLiteral("ScriptLanguage"), QStringLiteral("PascalScript"))
        .text(QStringLiteral("ScriptText.text"), script)
        .attr(QStringLiteral("Propdata"), data)
        .text(QStringLiteral("ReportOptions.Name"), report_.ReportName)
        .text(QStringLiteral("ReportOptions.Author"), report_.ReportAutor)
        .text(QStringLiteral("ReportOptions.Description.text"), report_.ReportComment)
        .attr(QStringLiteral("ReportOptions.CreateDate"), platform::floatToStr(report_.ReportCreateDate))
        .attr(QStringLiteral("ReportOptions.LastChange"), platform::floatToStr(report_.ReportLastChange))
        .text(QStringLiteral("ReportOptions.VersionMajor"), report_.ReportVersionMajor)
        .text(QStringLiteral("ReportOptions.VersionMinor"), report_.ReportVersionMinor)
        .text(QStringLiteral("ReportOptions.VersionRelease"), report_.ReportVersionRelease)
        .text(QStringLiteral("ReportOptions.VersionBuild"), report_.ReportVersionBuild)
        .attr(QStringLiteral("ReportOptions.Password"), password(report_.ReportPassword));
    return out + root.str() + u'>' + kCrLf + pages + QStringLiteral("</TfrxReport>") + kCrLf;
}

// The document in UTF-8, the encoding its declaration names, so that the
// XML report library and any other XML reader take it. A character XML
// allows in no document (a control character but tab and the line ends,
// as a password's space lowered by ten gives; a lone surrogate; U+FFFE,
// U+FFFF) is left out, as that library's own writer leaves it out: no
// reference can stand for it either.
QByteArray documentBytes(const QString &text)
{
    QString allowed;
    allowed.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            allowed += c;
            allowed += text[++i];
        } else if ((u >= 0x20 || u == u'\t' || u == u'\n' || u == u'\r') && !c.isSurrogate() && u != 0xFFFE &&
                   u != 0xFFFF) {
            allowed += c;
        }
    }
    return allowed.toUtf8();
}

} // namespace

QStringList SaveToFR3Stream(TfrReport &report, QIODevice &stream)
{
    Fr3Form form(report);
    stream.write(documentBytes(form.Document()));
    QStringList unconverted;
    for (const QString &name : form.Unconverted)
        unconverted << name;
    return unconverted;
}

} // namespace reports
