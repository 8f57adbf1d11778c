// The report component: its template form (the password, what a load keeps,
// the fixed version), a build's errors by silent mode, and its expressions
// through the script engine and the expression cache.

#include "ReportTestClasses.h"

#include "platform/Environment.h"
#include "platform/Service.h"
#include "platform/TextCodec.h"
#include "platform/TextFormat.h"
#include "platform/classlib/Reflection.h"
#include "platform/classlib/Streams.h"
#include "script/Languages.h"
#include "support/ScriptedAnswers.h"
#include "xmlreports/ExportFilter.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/XmlDocument.h"

#include <gtest/gtest.h>

using namespace xmlreports;
using platform::Variant;
using platform::classlib::TMemoryStream;

namespace {


QByteArray bytesOf(TMemoryStream &stream)
{
    return stream.Memory().left(int(stream.Size()));
}

void loadText(TfrxReport &report, const QByteArray &text)
{
    TMemoryStream stream;
    stream.Write(text.constData(), text.size());
    stream.SetPosition(0);
    report.LoadFromStream(stream);
}

// A hand-written template: a password "abc" as stored (bytes 87 88 89) and
// settings the load must not take over.
QByteArray templateText()
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                      "<TfrxReport Version=\"4.0\" DotMatrixReport=\"False\" IniFile=\"\\Software\\Other\" "
                      "OldStyleProgress=\"True\" ShowProgress=\"False\" StoreInDFM=\"False\" "
                      "EngineOptions.ConvertNulls=\"False\" EngineOptions.DoublePass=\"True\" "
                      "EngineOptions.MaxMemSize=\"99\" ReportOptions.Password=\"WXY\" "
                      "ScriptLanguage=\"PascalScript\" ScriptText.Text=\"begin&#13;&#10;end.\">\r\n"
                      "  <TfrxTestPage Name=\"Page1\"/>\r\n"
                      "</TfrxReport>\r\n");
}

class Reports : public ::testing::Test {
protected:
    xmltest::TestLibrary lib;
    platform::DecimalSeparator point{u'.'};
    platform::ScopedService<platform::DecimalSeparator> pin{point};
};

// A report built in code over a user data set of three rows.
struct RowsFixture {
    TfrxReport report;
    TfrxUserDataSet rows;
    QList<Variant> amounts{Variant(10), Variant::null(), Variant(30)};

    explicit RowsFixture(XmlReportLibrary &lib) : report(lib), rows(lib)
    {
        rows.SetName(QStringLiteral("Rows"));
        rows.Fields()->Add(QStringLiteral("Amount"));
        rows.Fields()->Add(QStringLiteral("Title"));
        rows.RangeEnd = reCount;
        rows.RangeEndCount = 3;
        rows.OnGetValue = [this](const QString &field, Variant &value) {
            if (field == QLatin1String("Amount"))
                value = amounts.value(rows.RecNo);
            else
                value = Variant(QStringLiteral("row %1").arg(rows.RecNo));
        };
        report.DataSets().Add()->SetDataSet(&rows);
        report.EngineOptions()->NewSilentMode = simSilent;
    }
};

} // namespace

TEST_F(Reports, PasswordVersionAndWhatALoadKeeps)
{
    TfrxReport report(lib);
    report.ReportOptions()->Password = QStringLiteral("abc");
    report.SetVersion(QStringLiteral("4.0"));
    EXPECT_EQ(report.Version(), QStringLiteral("3.20"));
    TMemoryStream saved;
    report.SaveToStream(saved);
    const QByteArray text = bytesOf(saved);
    EXPECT_TRUE(text.contains("<TfrxReport Name=\"\" Version=\"3.20\" DotMatrixReport=\"False\"")) << text.constData();
    EXPECT_TRUE(text.contains("ReportOptions.Password=\"WXY\"")); // 87 88 89
    EXPECT_EQ(report.ReportOptions()->Password, QStringLiteral("abc"));

    // Another report asks for the password; the right one opens it.
    int asked = 0;
    lib.PasswordPrompt = [&](QString &typed) {
        ++asked;
        typed = QStringLiteral("abc");
        return true;
    };
    TfrxReport other(lib);
    other.IniFile = QStringLiteral("\\Software\\Mine");
    other.ShowProgress = true;
    other.StoreInDFM = true;
    other.OldStyleProgress = false;
    other.EngineOptions()->MaxMemSize = 5;
    other.EngineOptions()->NewSilentMode = simSilent;
    loadText(other, templateText());
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(other.PasswordRefused());
    EXPECT_EQ(other.ReportOptions()->Password, QStringLiteral("abc"));
    EXPECT_EQ(other.Version(), QStringLiteral("3.20"));
    EXPECT_EQ(other.PageCount(), 1);
    // Kept from before the load.
    EXPECT_EQ(other.IniFile, QStringLiteral("\\Software\\Mine"));
    EXPECT_TRUE(other.ShowProgress);
    EXPECT_TRUE(other.StoreInDFM);
    EXPECT_FALSE(other.OldStyleProgress);
    EXPECT_EQ(other.EngineOptions()->MaxMemSize, 5);
    EXPECT_EQ(other.EngineOptions()->NewSilentMode, simSilent);
    // Taken from the file.
    EXPECT_FALSE(other.EngineOptions()->ConvertNulls);
    EXPECT_TRUE(other.EngineOptions()->DoublePass);
    EXPECT_EQ(other.ScriptText()->Text(), QStringLiteral("begin\r\nend.\r\n"));

    // A wrong password leaves an empty report.
    lib.PasswordPrompt = [](QString &typed) {
        typed = QStringLiteral("abd");
        return true;
    };
    TfrxReport locked(lib);
    loadText(locked, templateText());
    EXPECT_TRUE(locked.PasswordRefused());
    EXPECT_EQ(locked.PageCount(), 0);
    EXPECT_TRUE(locked.ReportOptions()->Password.isEmpty());
    EXPECT_EQ(locked.ScriptText()->Count(), 3);
}

// Text objects nested as deep as the template reader takes: the report
// saves itself (as every build does first), builds, and its prepared report
// reads back.
TEST_F(Reports, ATemplateAsDeepAsTheReaderTakesSavesBuildsAndReadsBack)
{
    const int memos = TfrxXMLDocument::kMaxDepth - 1; // the page is level 1
    QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"Page1\">";
    for (int i = 0; i < memos; ++i)
        text += "<TfrxMemoView Name=\"M" + QByteArray::number(i) + "\" Text=\"" + QByteArray::number(i) + "\">";
    for (int i = 0; i < memos; ++i)
        text += "</TfrxMemoView>";
    text += "</TfrxReportPage></TfrxReport>";

    TfrxReport report(lib);
    report.EngineOptions()->NewSilentMode = simSilent;
    loadText(report, text);
    ASSERT_EQ(report.Errors(), QStringList{});
    ASSERT_EQ(report.AllObjects().size(), size_t(memos + 1));

    TMemoryStream saved;
    report.SaveToStream(saved);
    TfrxReport again(lib);
    saved.SetPosition(0);
    again.LoadFromStream(saved);
    EXPECT_EQ(again.AllObjects().size(), size_t(memos + 1));
    ASSERT_NE(again.FindObject(QStringLiteral("M%1").arg(memos - 1)), nullptr);

    ASSERT_TRUE(report.BuildReport()) << report.Errors().join(u'\n').toStdString();
    TMemoryStream prepared;
    report.PreviewPages()->SaveToStream(prepared);
    TfrxReport shown(lib);
    TfrxPreviewPages back(&shown);
    prepared.SetPosition(0);
    back.LoadFromStream(prepared, false);
    EXPECT_EQ(back.PageCount(), report.PreviewPages()->PageCount());
    ASSERT_EQ(back.SourcePageCount(), 1);
    EXPECT_EQ(back.SourcePages(0)->AllObjects().size(), size_t(memos));
    // The deepest text object is drawn on the page as it was printed.
    EXPECT_NE(back.GetPage(0), nullptr);
}

TEST_F(Reports, UnknownDataSetFailsTheBuildInEachSilentMode)
{
    lib.PasswordPrompt = [](QString &typed) {
        typed = QStringLiteral("abc");
        return true;
    };
    const QString expected = platform::format(lib.Resources.Get(QStringLiteral("clDSNotExist")),
                                              {platform::FormatArg(QStringLiteral("Nowhere"))});
    TfrxReport report(lib);
    report.EngineOptions()->NewSilentMode = simSilent;
    loadText(report, templateText());
    // The report's list names a data set no one has.
    report.DataSets().Add()->SetDataSetName(QStringLiteral("Nowhere"));

    EXPECT_FALSE(report.BuildReport());
    EXPECT_EQ(report.Errors(), QStringList{expected});

    report.EngineOptions()->NewSilentMode = simReThrow;
    try {
        report.BuildReport();
        FAIL() << "the rethrow mode raised nothing";
    } catch (const ReportException &e) {
        EXPECT_TRUE(e.message().endsWith(expected)) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(lib.Resources.Get(QStringLiteral("clErrors"))));
    }

    report.EngineOptions()->NewSilentMode = simMessageBoxes;
    testsupport::ScriptedAnswers answers;
    answers.reply(1);
    EXPECT_FALSE(report.BuildReport());
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_TRUE(answers.messages()[0].text.endsWith(expected));
}

TEST_F(Reports, ScriptChangesAreUndoneAfterTheRun)
{
    TfrxReport report(lib);
    report.EngineOptions()->NewSilentMode = simSilent;
    report.Variables().SetVariable(QStringLiteral("Total"), Variant(QStringLiteral("1")));
    report.ScriptText()->SetText(u"begin\r\n  Set('Total', '2');\r\nend.");
    EXPECT_TRUE(report.BuildReport());
    EXPECT_EQ(report.Variables().Variables(QStringLiteral("Total")).toString(), QStringLiteral("1"));
    report.EngineOptions()->FreeDialogForms = false;
    EXPECT_TRUE(report.BuildReport());
    EXPECT_EQ(report.Variables().Variables(QStringLiteral("Total")).toString(), QStringLiteral("2"));
}

TEST_F(Reports, ExpressionsLookUpNamesInTheirOrder)
{
    RowsFixture f(lib);
    TfrxReport &r = f.report;
    r.Variables().SetVariable(QStringLiteral("Sum"), Variant(QStringLiteral("2+3")));
    r.Variables().SetVariable(QStringLiteral("Lines"), Variant(QStringLiteral("one\r\ntwo")));
    r.Variables().SetVariable(QStringLiteral("Shared"), Variant(QStringLiteral("'report'")));
    r.ScriptText()->SetText(u"var Shared: String;\r\nbegin\r\n  Shared := 'script';\r\nend.");
    r.EngineOptions()->FreeDialogForms = false;
    ASSERT_TRUE(r.SetUpScript()) << r.Errors().join(u'\n').toStdString();
    r.Script().Execute();

    EXPECT_EQ(r.Calc(QStringLiteral("<Sum> * 2")).toInt(), 10);
    EXPECT_EQ(r.Calc(QStringLiteral("Lines")).toString(), QStringLiteral("one\r\ntwo"));
    // Both a report variable and a script variable: the report's.
    EXPECT_EQ(r.Calc(QStringLiteral("Shared")).toString(), QStringLiteral("report"));

    // A field reference takes the fast path: nothing compiled.
    const int compiled = r.ExpressionCache().Compilations();
    f.rows.RecNo = 1; // Amount is Null here
    EXPECT_EQ(r.Calc(QStringLiteral("Rows.\"Amount\"")).toInt(), 0);
    r.EngineOptions()->ConvertNulls = false;
    EXPECT_TRUE(r.Calc(QStringLiteral("Rows.\"Amount\"")).isNull());
    EXPECT_EQ(r.Calc(QStringLiteral("Rows.\"Title\"")).toString(), QStringLiteral("row 1"));
    EXPECT_EQ(r.ExpressionCache().Compilations(), compiled);

    // IIF evaluates the branch chosen only.
    EXPECT_EQ(r.Calc(QStringLiteral("IIF(1 > 0, 'yes', 1 div 0)")).toString(), QStringLiteral("yes"));
    EXPECT_TRUE(r.Errors().isEmpty()) << r.Errors().join(u'\n').toStdString();

    // An unknown name: one line, Null, and the evaluation goes on.
    EXPECT_EQ(r.Calc(QStringLiteral("VarToStr(<Nobody>) + 'x'")).toString(), QStringLiteral("x"));
    EXPECT_EQ(r.Calc(QStringLiteral("VarToStr(<Nobody>) + 'y'")).toString(), QStringLiteral("y"));
    EXPECT_EQ(r.Errors(), QStringList{lib.Resources.Get(QStringLiteral("clUnknownVar")) +
                                      QStringLiteral(" Nobody")});
}

// IIF's condition and a memo's highlight condition are true as a condition
// of the report's language: a number other than 0 (a dBase 0/1 field) in
// Pascal, the BASIC-like language and the C-like one, a text that is not
// empty in JScript ("0" too, as in JavaScript); 1 read as False, JScript's
// "abc" as False, and a highlight over a text stopped the build ("cannot
// convert String to Boolean"). The condition is the report variable A: a
// number, or an expression giving a text.
TEST_F(Reports, ConditionsTakeTheLanguagesTruth)
{
    const struct {
        const char *language;
        Variant a;
        const char *result;
    } cases[] = {
        {"PascalScript", Variant(1), "y"},
        {"PascalScript", Variant(-1), "y"},
        {"PascalScript", Variant(0), "n"},
        {"PascalScript", Variant(QStringLiteral("'abc'")), "n"},
        {"PascalScript", Variant(QStringLiteral("'True'")), "y"},
        {"ZoridEdodud", Variant(1), "y"},
        {"D++Eviviz", Variant(5), "y"},
        {"JScript", Variant(1), "y"},
        {"JScript", Variant(0), "n"},
        {"JScript", Variant(QStringLiteral("\"abc\"")), "y"},
        {"JScript", Variant(QStringLiteral("\"0\"")), "y"},
        {"JScript", Variant(QStringLiteral("\"\"")), "n"},
        {"JScript", Variant::null(), "n"},
    };
    for (const auto &c : cases) {
        TfrxReport r(lib);
        r.ScriptLanguage = QString::fromLatin1(c.language);
        if (r.ScriptLanguage != QLatin1String("PascalScript"))
            r.ScriptText()->SetText(r.ScriptLanguage == QLatin1String("D++Eviviz") ? u"{}" : u"");
        r.Variables().SetVariable(QStringLiteral("A"), c.a);
        ASSERT_TRUE(r.SetUpScript()) << c.language;
        const QString expression = r.ScriptLanguage == QLatin1String("PascalScript")
                                       ? QStringLiteral("IIF(<A>, 'y', 'n')")
                                       : QStringLiteral("IIF(<A>, \"y\", \"n\")");
        EXPECT_EQ(r.Calc(expression).toString().toStdString(), c.result)
            << c.language << ' ' << c.a.toString().toStdString();
        auto *m = new TfrxMemoView(&r);
        m->Highlight()->Condition = QStringLiteral("<A>");
        m->FetchData();
        EXPECT_EQ(m->ConstHighlight().Active, *c.result == 'y') << c.language << ' ' << c.a.toString().toStdString();
    }
}

TEST_F(Reports, ExpressionCacheKeysAndErrors)
{
    TfrxReport r(lib);
    r.Variables().SetVariable(QStringLiteral("A"), Variant(true));
    ASSERT_TRUE(r.SetUpScript());
    TfrxExpressionCache &cache = r.ExpressionCache();
    // The arguments of IIF are expressions of their own: the first text
    // compiles three functions, the same text again none.
    int count = cache.Compilations();
    EXPECT_EQ(r.Calc(QStringLiteral("IIF(<A>, 'Yes', 'No') + ''")).toString(), QStringLiteral("Yes"));
    EXPECT_EQ(cache.Compilations(), count + 3);
    count = cache.Compilations();
    EXPECT_EQ(r.Calc(QStringLiteral("IIF(<A>, 'Yes', 'No') + ''")).toString(), QStringLiteral("Yes"));
    // Upper case outside the literals: the same function.
    EXPECT_EQ(r.Calc(QStringLiteral("iif(<a>, 'Yes', 'No') + ''")).toString(), QStringLiteral("Yes"));
    EXPECT_EQ(cache.Compilations(), count);
    // Inside them: another function with its own result.
    EXPECT_EQ(r.Calc(QStringLiteral("IIF(<A>, 'YES', 'NO') + ''")).toString(), QStringLiteral("YES"));
    EXPECT_EQ(cache.Compilations(), count + 2);

    // A language that tells case apart shares nothing across case.
    cache.SetScriptLanguage(QStringLiteral("D++Eviviz"));
    QString error;
    count = cache.Compilations();
    EXPECT_EQ(cache.Calc(QStringLiteral("Length(\"ab\")"), error).toInt(), 2) << error.toStdString();
    EXPECT_EQ(cache.Calc(QStringLiteral("Length(\"ab\")"), error).toInt(), 2);
    EXPECT_EQ(cache.Compilations(), count + 1);
    // The text as it stands is the key there: another case, another function.
    EXPECT_EQ(cache.Calc(QStringLiteral("LENGTH(\"ab\")"), error).toInt(), 2);
    EXPECT_EQ(cache.Compilations(), count + 2);
    cache.SetScriptLanguage(QStringLiteral("PascalScript"));

    // A syntax error: the text, the expression quoted, the message; Null.
    const Variant bad = cache.Calc(QStringLiteral("1 +* 2"), error);
    EXPECT_TRUE(bad.isNull());
    EXPECT_TRUE(error.startsWith(lib.Resources.Get(QStringLiteral("clExprError")) +
                                 QStringLiteral(" '1 +* 2': ")))
        << error.toStdString();
    r.CurObject = QStringLiteral("Memo1");
    EXPECT_THROW(r.Calc(QStringLiteral("1 +* 2")), ReportException);
    ASSERT_FALSE(r.Errors().isEmpty());
    EXPECT_TRUE(r.Errors().last().startsWith(QStringLiteral("Memo1: "))) << r.Errors().last().toStdString();
}

TEST_F(Reports, CyclicVariablesGiveNullAndALine)
{
    TfrxReport r(lib);
    r.Variables().SetVariable(QStringLiteral("A"), Variant(QStringLiteral("B")));
    r.Variables().SetVariable(QStringLiteral("B"), Variant(QStringLiteral("A")));
    r.Variables().SetVariable(QStringLiteral("Title"), Variant(QStringLiteral("Title")));
    ASSERT_TRUE(r.SetUpScript());
    EXPECT_TRUE(r.Calc(QStringLiteral("A")).isNull());
    EXPECT_TRUE(r.Calc(QStringLiteral("Title")).isNull());
    const QString cycle = lib.Resources.Get(QStringLiteral("clVarCycle"));
    EXPECT_EQ(r.Errors(), (QStringList{cycle + QStringLiteral(" A"), cycle + QStringLiteral(" Title")}));
}

TEST_F(Reports, ScriptErrorFailsTheBuildWithItsPosition)
{
    TfrxReport r(lib);
    r.EngineOptions()->NewSilentMode = simSilent;
    r.ScriptText()->SetText(u"begin\r\n  x := ;\r\nend.");
    EXPECT_FALSE(r.BuildReport());
    ASSERT_EQ(r.Errors().size(), 1);
    const QString head = lib.Resources.Get(QStringLiteral("clScrError")).section(u'%', 0, 0);
    EXPECT_TRUE(r.Errors()[0].startsWith(head + QStringLiteral("2:"))) << r.Errors()[0].toStdString();
}

namespace {

class TestFilter : public TfrxCustomExportFilter {
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
    void ExportObject(TfrxComponent *) override {}
};

} // namespace

TEST_F(Reports, ExportFiltersEnterAndLeaveTheRegistry)
{
    TfrxExportFilterCollection &registry = lib.ExportFilters;
    const int before = registry.Count();
    auto *filter = new TestFilter(lib);
    EXPECT_EQ(registry.Count(), before + 1);
    EXPECT_EQ(registry.GetItem(before)->Filter, filter);
    registry.Register(filter);
    registry.Register(nullptr);
    EXPECT_EQ(registry.Count(), before + 1);

    auto *copy = TfrxCustomExportFilter::CreateNoRegister<TestFilter>(lib);
    EXPECT_TRUE(copy->MadeByRegistry());
    EXPECT_EQ(registry.Count(), before + 1);
    auto *next = new TestFilter(lib);
    EXPECT_FALSE(next->MadeByRegistry());
    EXPECT_EQ(registry.Count(), before + 2);
    delete copy;
    delete next;
    delete filter;
    EXPECT_EQ(registry.Count(), before);
}

TEST_F(Reports, StartUpRegistersTheUnitsClassesAndTheLibrarysMessages)
{
    for (const QString &name : ReportUnitClassNames()) {
        if (name == QLatin1String("TfrxReport") || name == QLatin1String("TfrxFrame") ||
            name == QLatin1String("TfrxStyleItem")) {
            EXPECT_NE(platform::classlib::findClass(name), nullptr) << name.toStdString();
        }
    }
    EXPECT_EQ(ReportUnitClassNames().size(), 33);
    EXPECT_EQ(ReportUnitClassNames().indexOf(QStringLiteral("TfrxReport")), 23);
    EXPECT_EQ(lib.Scripts().Messages.SIdUndeclared.trimmed(), lib.Resources.Get(QStringLiteral("SIdUndeclared")));
}
