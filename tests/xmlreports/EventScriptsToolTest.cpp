// Reports whose row event reads a dBase 0/1 field into a Boolean, reads a
// text field as a JScript condition, appends through two routines that call
// each other, or logs through a file stream, built by tolvane-fr3 over a
// folder holding the table: the flag reads as True or False in each script
// language (a Boolean kept the number, and not 1 was -2, so every parcel
// printed "UNPAID"), and the log holds every line the events wrote, also
// those of the event that failed or was stopped (the lines of that event
// were lost).

#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// parcels.dbf: NAME C(10), PAID N(1), MARK C(1); parcels 1 and 3 paid (1),
// 2 and 4 not (0); parcel 1 marked "T", 3 "F", 2 and 4 not at all (blank).
QByteArray parcelsTable()
{
    QByteArray dbf(129, '\0');
    dbf[0] = 0x03;
    dbf[1] = 126; // 2026-12-14
    dbf[2] = 12;
    dbf[3] = 14;
    dbf[4] = 4;    // records
    dbf[8] = char(129); // header bytes
    dbf[10] = 13;  // record bytes: the deletion mark, 10, 1 and 1
    dbf.replace(32, 4, "NAME");
    dbf[43] = 'C';
    dbf[48] = 10;
    dbf.replace(64, 4, "PAID");
    dbf[75] = 'N';
    dbf[80] = 1;
    dbf.replace(96, 4, "MARK");
    dbf[107] = 'C';
    dbf[112] = 1;
    dbf[128] = 0x0d;
    return dbf + " parcel 1  1T parcel 2  0  parcel 3  1F parcel 4  0 \x1a";
}

// A template of one data band over "parcels" whose text shows the name and
// Out, with the script (already escaped for an attribute) in the language.
QByteArray parcelsTemplate(const char *language, const QByteArray &script)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"3.20\" ScriptLanguage=\"") +
           language + "\" ScriptText.Text=\"" + script +
           "\">\n<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">\n"
           "<TfrxMasterData Name=\"MD1\" Left=\"0\" Top=\"0\" Width=\"718\" Height=\"20\" DataSetName=\"parcels\" "
           "OnBeforePrint=\"RowBefore\">\n<TfrxMemoView Name=\"M1\" Left=\"0\" Top=\"0\" Width=\"700\" Height=\"20\" "
           "Text=\"[parcels.&quot;NAME&quot;] [Out]\"/>\n</TfrxMasterData>\n</TfrxReportPage>\n</TfrxReport>\n";
}

struct Tool {
    int status = -1;
    QString err;
    QString out;
};

Tool runTool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TOLVANE_FR3_TOOL), args);
    Tool t;
    if (!p.waitForFinished(60000))
        return t;
    t.status = p.exitCode();
    t.out = QString::fromUtf8(p.readAllStandardOutput());
    t.err = QString::fromUtf8(p.readAllStandardError());
    return t;
}

class EventScriptsTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile table(dir.filePath(QStringLiteral("parcels.dbf")));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write(parcelsTable());
    }
    // Builds the template; the prepared pages' lines ("pages"), or the tool's
    // status and error.
    QString build(const QByteArray &fr3, const QStringList &options = {})
    {
        QFile file(dir.filePath(QStringLiteral("t.fr3")));
        if (!file.open(QIODevice::WriteOnly) || file.write(fr3) != fr3.size())
            return QStringLiteral("cannot write the template");
        file.close();
        const QString fp3 = dir.filePath(QStringLiteral("t.fp3"));
        QFile::remove(fp3);
        const Tool built =
            runTool(QStringList{QStringLiteral("build"), file.fileName(), QStringLiteral("-o"), fp3,
                                QStringLiteral("--data"), dir.path()} +
                    options);
        if (built.status != 0)
            return QStringLiteral("status %1").arg(built.status);
        return runTool({QStringLiteral("pages"), fp3}).out;
    }
    QTemporaryDir dir;
};

TEST_F(EventScriptsTool, AFlagFieldReadIntoABooleanIsTrueOrFalse)
{
    const QString pages = QStringLiteral("1 / TfrxMasterData / 0 / parcel 1 paid\n"
                                         "1 / TfrxMasterData / 20 / parcel 2 UNPAID\n"
                                         "1 / TfrxMasterData / 40 / parcel 3 paid\n"
                                         "1 / TfrxMasterData / 60 / parcel 4 UNPAID\n");
    EXPECT_EQ(build(parcelsTemplate("PascalScript",
                                    "var Out: String; Paid: Boolean;&#13;&#10;"
                                    "procedure RowBefore(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;"
                                    "  Paid := &lt;parcels.&quot;PAID&quot;&gt;;&#13;&#10;"
                                    "  if not Paid then Out := 'UNPAID' else Out := 'paid';&#13;&#10;"
                                    "end;&#13;&#10;begin&#13;&#10;end.&#13;&#10;"))
                  .toStdString(),
              pages.toStdString());
    // The field compared with True: 1 = True, as Free Pascal has it.
    EXPECT_EQ(build(parcelsTemplate("PascalScript",
                                    "var Out: String;&#13;&#10;"
                                    "procedure RowBefore(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;"
                                    "  if &lt;parcels.&quot;PAID&quot;&gt; = True then Out := 'paid' "
                                    "else Out := 'UNPAID';&#13;&#10;end;&#13;&#10;begin&#13;&#10;end.&#13;&#10;"))
                  .toStdString(),
              pages.toStdString());
    EXPECT_EQ(build(parcelsTemplate("ZoridEdodud", "Dim Out, Paid As Boolean&#13;&#10;Sub RowBefore(Sender)&#13;&#10;"
                                                   "  Paid = &lt;parcels.&quot;PAID&quot;&gt;&#13;&#10;"
                                                   "  If Not Paid Then&#13;&#10;    Out = &quot;UNPAID&quot;&#13;&#10;"
                                                   "  Else&#13;&#10;    Out = &quot;paid&quot;&#13;&#10;  End If&#13;&#10;"
                                                   "End Sub&#13;&#10;"))
                  .toStdString(),
              pages.toStdString());
}

// A JScript row event reads the text field MARK: an empty text is false, as
// in node, numbers and Booleans join a text as node joins them (the event
// stopped at if (m) with the String to Boolean conversion error), and the
// text compares with a number as the number node reads it as (m == 0 with
// "T" stopped the event with the String to Double conversion error).
TEST_F(EventScriptsTool, AJScriptEventTakesATextsTruthAndJoinsAsNode)
{
    EXPECT_EQ(build(parcelsTemplate("JScript", "var Out;&#13;&#10;function RowBefore(Sender) {&#13;&#10;"
                                               "  var m = &lt;parcels.&quot;MARK&quot;&gt;;&#13;&#10;"
                                               "  if (m) Out = &quot;marked &quot; + m; else Out = &quot;no mark&quot;;&#13;&#10;"
                                               "  Out = Out + &quot; paid &quot; + &lt;parcels.&quot;PAID&quot;&gt; + "
                                               "&quot; &quot; + (m == &quot;T&quot;) + &quot; &quot; + (m == 0);&#13;&#10;}&#13;&#10;"))
                  .toStdString(),
              "1 / TfrxMasterData / 0 / parcel 1 marked T paid 1 true false\n"
              "1 / TfrxMasterData / 20 / parcel 2 no mark paid 0 false true\n"
              "1 / TfrxMasterData / 40 / parcel 3 marked F paid 1 false false\n"
              "1 / TfrxMasterData / 60 / parcel 4 no mark paid 0 false true\n");
}

// A BASIC-like row event writes a CSV line with VB's doubled quotes (the
// quotes were dropped without a word).
TEST_F(EventScriptsTool, ABasicEventsDoubledQuoteIsOneQuote)
{
    EXPECT_EQ(build(parcelsTemplate("ZoridEdodud", "Dim Out&#13;&#10;Sub RowBefore(Sender)&#13;&#10;"
                                                   "  Out = &quot;&quot;&quot;&quot; &amp; &lt;parcels.&quot;NAME&quot;&gt; "
                                                   "&amp; &quot;&quot;&quot;;&quot; &amp; &lt;parcels.&quot;PAID&quot;&gt;"
                                                   "&#13;&#10;End Sub&#13;&#10;"))
                  .toStdString(),
              "1 / TfrxMasterData / 0 / parcel 1 \"parcel 1\";1\n"
              "1 / TfrxMasterData / 20 / parcel 2 \"parcel 2\";0\n"
              "1 / TfrxMasterData / 40 / parcel 3 \"parcel 3\";1\n"
              "1 / TfrxMasterData / 60 / parcel 4 \"parcel 4\";0\n");
}

// Each row event appends through two routines that call each other (A
// appends, calls B, appends; B the same) to the text the main program
// holds, through a Pascal var, a JScript & and a BASIC-like ByRef
// parameter: every row's pieces are there, in order.
TEST_F(EventScriptsTool, MutualAppendsOfAnEventReachTheScriptsText)
{
    const QString pages = QStringLiteral("1 / TfrxMasterData / 0 / parcel 1 23 <a2><b><a0></a></b></a>\n"
                                         "1 / TfrxMasterData / 20 / parcel 2 46 <a2><b><a0></a></b></a>\n"
                                         "1 / TfrxMasterData / 40 / parcel 3 69 <a2><b><a0></a></b></a>\n"
                                         "1 / TfrxMasterData / 60 / parcel 4 92 <a2><b><a0></a></b></a>\n");
    const struct {
        const char *language;
        const char *script;
    } cases[] = {
        {"PascalScript",
         "var All, Out: String;&#13;&#10;"
         "procedure A(var t: String; n: Integer);&#13;&#10;begin&#13;&#10;"
         "  t := t + &#x27;&lt;a&#x27; + IntToStr(n) + &#x27;&gt;&#x27;;&#13;&#10;  if n &gt; 0 then B(t, n - 1);&#13;&#10;"
         "  t := t + &#x27;&lt;/a&gt;&#x27;;&#13;&#10;end;&#13;&#10;"
         "procedure B(var t: String; n: Integer);&#13;&#10;begin&#13;&#10;"
         "  t := t + &#x27;&lt;b&gt;&#x27;;&#13;&#10;  if n &gt; 0 then A(t, n - 1);&#13;&#10;"
         "  t := t + &#x27;&lt;/b&gt;&#x27;;&#13;&#10;end;&#13;&#10;"
         "procedure RowBefore(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;  A(All, 2);&#13;&#10;"
         "  Out := IntToStr(Length(All)) + &#x27; &#x27; + Copy(All, Length(All) - 22, 23);&#13;&#10;end;&#13;&#10;"
         "begin&#13;&#10;  All := &#x27;&#x27;;&#13;&#10;end.&#13;&#10;"},
        {"JScript",
         "var All = &quot;&quot;, Out;&#13;&#10;"
         "function A(&amp;t, n) { t = t + &quot;&lt;a&quot; + n + &quot;&gt;&quot;; if (n &gt; 0) B(t, n - 1); "
         "t = t + &quot;&lt;/a&gt;&quot;; }&#13;&#10;"
         "function B(&amp;t, n) { t = t + &quot;&lt;b&gt;&quot;; if (n &gt; 0) A(t, n - 1); "
         "t = t + &quot;&lt;/b&gt;&quot;; }&#13;&#10;"
         "function RowBefore(Sender) { A(All, 2); "
         "Out = Length(All) + &quot; &quot; + Copy(All, Length(All) - 22, 23); }&#13;&#10;"},
        {"ZoridEdodud",
         "Dim All, Out&#13;&#10;"
         "Sub A(ByRef t, n)&#13;&#10;  t = t &amp; &quot;&lt;a&quot; &amp; n &amp; &quot;&gt;&quot;&#13;&#10;"
         "  If n &gt; 0 Then B(t, n - 1)&#13;&#10;  t = t &amp; &quot;&lt;/a&gt;&quot;&#13;&#10;End Sub&#13;&#10;"
         "Sub B(ByRef t, n)&#13;&#10;  t = t &amp; &quot;&lt;b&gt;&quot;&#13;&#10;"
         "  If n &gt; 0 Then A(t, n - 1)&#13;&#10;  t = t &amp; &quot;&lt;/b&gt;&quot;&#13;&#10;End Sub&#13;&#10;"
         "Sub RowBefore(Sender)&#13;&#10;  A(All, 2)&#13;&#10;"
         "  Out = Length(All) &amp; &quot; &quot; &amp; Copy(All, Length(All) - 22, 23)&#13;&#10;End Sub&#13;&#10;"
         "All = &quot;&quot;&#13;&#10;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(build(parcelsTemplate(c.language, c.script)).toStdString(), pages.toStdString()) << c.language;
}

// The row events write a line each to a log the main program opened; the
// third one then fails (the build fails), or loops until the time limit
// stops the build.
TEST_F(EventScriptsTool, AnEventsLogLinesAreInTheFileWhenTheBuildEnds)
{
    const QByteArray log = QFile::encodeName(dir.filePath(QStringLiteral("events.log")));
    const auto logTemplate = [&log](const QByteArray &third) {
        return parcelsTemplate("PascalScript", "var F: TFileStream; n: Integer; Out: String;&#13;&#10;"
                                               "procedure RowBefore(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;"
                                               "  n := n + 1;&#13;&#10;  F.Write('row ' + IntToStr(n) + #13#10, 7);&#13;&#10;"
                                               "  if n = 3 then " +
                                                   third + ";&#13;&#10;end;&#13;&#10;begin&#13;&#10;"
                                                           "  F := TFileStream.Create('" +
                                                   log + "', fmCreate);&#13;&#10;end.&#13;&#10;");
    };
    const struct {
        const char *name;
        QByteArray third;
        QStringList options;
        const char *result;
    } cases[] = {
        {"an error", "n := StrToInt('x')", {}, "status 1"},
        {"the time limit", "while True do n := n + 1", {QStringLiteral("--time-limit"), QStringLiteral("0.5")},
         "status 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QFile::decodeName(log));
        EXPECT_EQ(build(logTemplate(c.third), c.options).toStdString(), c.result);
        QFile written(QFile::decodeName(log));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("row 1\r\nrow 2\r\nrow 3\r\n"));
    }
}

} // namespace
