// The ".fr3" the banded engine writes (reports/model/Fr3Writer.cpp), read by this
// library: its UTF-8 texts (Windows-1251 in files written before, still
// read) decoded by attribute, the memo's "Memo.text" through the wide
// list's text, the password with each byte plus ten, positions as written
// (the banded engine's units, not converted).

#include "reports/model/ReportLibrary.h"
#include "ReportTestClasses.h"

#include "platform/classlib/WideStrings.h"
#include "reports/build/FunctionLibraries.h"
#include "reports/language/ExpressionParser.h"
#include "xmlreports/DataSets.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"

#include "platform/Environment.h"
#include "platform/FormatSettings.h"
#include "platform/Service.h"
#include "platform/classlib/Streams.h"
#include "platform/db/MemoryTable.h"
#include "reportdesigner/core/DictionaryEditorModel.h"
#include "reportdesigner/core/FileOps.h"
#include "reportdesigner/core/Undo.h"
#include "reports/model/DataSets.h"
#include "reports/model/Fr3Writer.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/ReportViews.h"
#include "script/ui/FormsModules.h"
#include "xmlreports/Serializer.h"
#include "xmlreports/XmlDocument.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace xmltest;

TEST(BandedTemplate, LoadsIntoTheLibrarysObjects)
{
    reports::ReportLibrary lib;
    registerTestClasses();
    platform::DecimalSeparator comma{u','};
    platform::ScopedService<platform::DecimalSeparator> pin(comma);

    reports::TfrReport banded(lib);
    auto page = std::make_unique<reports::Page>(lib);
    page->ChangePaper(256, 2000, 1000, -1, 0);
    page->MarginLeft = page->MarginTop = page->MarginRight = page->MarginBottom = 10;
    auto title = std::make_unique<reports::BandView>(&lib);
    title->Name = QStringLiteral("ReportTitle1");
    title->SetBandType(reports::btReportTitle);
    title->SetBounds(0, 30, 700, 40);
    page->Add(std::move(title));
    auto memo = std::make_unique<reports::MemoView>(&lib);
    memo->Name = QStringLiteral("Title1");
    memo->SetBounds(120, 40, 300, 25);
    memo->Memo = QStringList{QStringLiteral("Відомість ділянок"), QStringLiteral("[Date]")};
    page->Add(std::move(memo));
    banded.Pages.push_back(std::move(page));
    banded.ReportAutor = QStringLiteral("Іваненко");
    banded.ReportPassword = QStringLiteral("abc");

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    reports::SaveToFR3Stream(banded, out);

    platform::classlib::TMemoryStream stream(out.data());
    TfrxXMLDocument doc;
    doc.LoadFromStream(stream);
    ASSERT_EQ(doc.Root()->Name, "TfrxReport");

    TfrxTestReport report;
    TfrxXMLSerializer serializer;
    serializer.Owner = &report;
    serializer.AttributesToObject(doc.Root()->Text, &report);
    EXPECT_EQ(report.ReportOptions()->Author, QStringLiteral("Іваненко"));
    EXPECT_EQ(report.ReportOptions()->Password, QStringLiteral("abc"));
    EXPECT_TRUE(report.ScriptText()->Text().contains(QStringLiteral("begin")));
    EXPECT_EQ(report.Variables().Count(), 0); // read through the collection form, none written

    ASSERT_EQ(doc.Root()->Count(), 1);
    TfrxXMLItem *pageElement = doc.Root()->Items(0);
    EXPECT_EQ(pageElement->Name, "TfrxReportPage");
    ASSERT_EQ(pageElement->Count(), 1);
    TfrxXMLItem *titleElement = pageElement->Items(0);
    EXPECT_EQ(titleElement->Name, "TfrxReportTitle");
    ASSERT_EQ(titleElement->Count(), 1);
    TfrxXMLItem *memoElement = titleElement->Items(0);
    EXPECT_EQ(memoElement->Name, "TfrxMemoView");
    auto *view = new TfrxTestMemo(&report);
    serializer.AttributesToObject(memoElement->Text, view);
    serializer.ResolveReferences();
    EXPECT_TRUE(serializer.Errors().isEmpty()) << serializer.Errors().join(u'\n').toStdString();
    EXPECT_EQ(view->Name(), QStringLiteral("Title1"));
    EXPECT_EQ(view->Memo()->Strings(0), QStringLiteral("Відомість ділянок"));
    EXPECT_EQ(view->Memo()->Strings(1), QStringLiteral("[Date]"));
    // Positions in the banded engine's units, as written (the page's left
    // margin taken off), the top counted from the band's.
    EXPECT_DOUBLE_EQ(view->Left(), 110);
    EXPECT_DOUBLE_EQ(view->Top(), 10);
    EXPECT_DOUBLE_EQ(view->Width(), 300);
    EXPECT_DOUBLE_EQ(view->Height(), 25);
}

namespace {

// The text objects of the built pages by name: the lines of each joined.
void builtTexts(const xmlreports::TfrxComponent &parent, std::map<QString, QString> &texts)
{
    for (const xmlreports::TfrxComponent *object : parent.Objects()) {
        if (const platform::classlib::TWideStrings *lines = object->TextLines())
            texts[object->Name()] = lines->Text().trimmed();
        builtTexts(*object, texts);
    }
}

// A banded report of one page whose title band holds a text object "F<n>"
// for each text, each its own line.
std::unique_ptr<reports::Page> titleOfTexts(reports::ReportLibrary &lib, const QStringList &texts)
{
    auto page = std::make_unique<reports::Page>(lib);
    page->ChangePaper(9, 0, 0, -1, 0);
    auto title = std::make_unique<reports::BandView>(&lib);
    title->Name = QStringLiteral("ReportTitle1");
    title->SetBandType(reports::btReportTitle);
    title->SetBounds(0, 20, 700, 600);
    page->Add(std::move(title));
    int n = 0;
    for (const QString &text : texts) {
        auto memo = std::make_unique<reports::MemoView>(&lib);
        memo->Name = QStringLiteral("F%1").arg(++n);
        memo->SetBounds(0, 20 + 20 * n, 300, 18);
        memo->Memo = QStringList{text};
        page->Add(std::move(memo));
    }
    return page;
}

// The ".fr3" built here: true when the build went through, the texts of
// its first page by object name, the build's errors.
bool buildFr3(TestLibrary &xmlLib, const QByteArray &fr3, std::map<QString, QString> &texts, QString &errors)
{
    TfrxReport xml(xmlLib);
    xml.EngineOptions()->NewSilentMode = simSilent;
    platform::classlib::TMemoryStream stream(fr3);
    xml.LoadFromStream(stream);
    const bool built = xml.Errors().isEmpty() && xml.BuildReport() && xml.PreviewPages() &&
                       xml.PreviewPages()->PageCount() > 0;
    errors = xml.Errors().join(u'\n');
    if (built)
        builtTexts(*xml.PreviewPages()->GetPage(0), texts);
    return built;
}

} // namespace

// The functions of the designer's list, written by the banded engine into
// a template of this library, compute here what the designer computes:
// MAXNUM and MINNUM the first value when it compares greater (less), else
// the second, compared as values (a text of a number with a number by
// value), FORMATTEXT the text through the mask, NAMECASE only the first
// letter in capitals, the values of the report's information (its dates as
// dates) and the dialog's answers; one this library has no counterpart for
// is named when the template is written.
TEST(BandedTemplate, TheDesignersFunctionsComputeAlike)
{
    reports::ReportLibrary lib;
    reports::RegisterStandardFunctionLibraries(lib);
    registerTestClasses();
    TestLibrary xmlLib;

    reports::TfrReport banded(lib);
    banded.ReportName = QStringLiteral("Відомість");
    banded.ReportVersionMajor = QStringLiteral("2");
    banded.ReportAutor = QStringLiteral("Іваненко");
    banded.ReportComment = QStringLiteral("Для кадастру");
    banded.ReportCreateDate = 36104;
    banded.ReportLastChange = 46369.6339587616;
    const struct {
        const char *expression;
        const char *value;
        bool byLibraries; // computed by the designer's parser and function libraries alone
    } cases[] = {
        {"MAXNUM(47.25, 30)", "47,25", true}, // as the interface writes numbers
        {"MAXNUM(2, 30)", "30", true},
        {"MINNUM(47.25, 30)", "30", true},
        {"MINNUM(MAXNUM(1, 2) * 10, 15)", "15", true},
        {"MAXNUM('10', '9')", "9", true}, // texts compare as texts
        {"MAXNUM('50', 30)", "50", true}, // a text and a number by value
        {"MINNUM(STR(7), 30)", "7", true},
        {"FORMATTEXT('000-000', '123456')", "123-456", true},
        {"FORMATTEXT('(00) 00', '12')", "(12)", true}, // the blanks trimmed from the built text
        {"FORMATTEXT('00.00', 12 * 100 + 34)", "12.34", true},
        {"NAMECASE('іВАН ПЕТРОВИЧ')", "Іван петрович", true},
        {"NAMECASE('')", "", true},
        {"IF(MAXNUM(1, 2) = 2, 'так', 'ні')", "так", true},
        {"UPPERCASE(STR(LENGTH('abc')))", "3", true},
        // The report's information and the dialog's answers, values of the
        // designer's report component.
        {"REPORTNAME + ' ' + VMAJOR", "Відомість 2", false},
        {"REPORTAUTOR + ': ' + REPORTCOMMENT", "Іваненко: Для кадастру", false},
        {"FORMATDATETIME('dd.mm.yyyy', REPORTDATE)", "05.11.1998", false},
        {"REPORTDATE", "05.11.1998", false},
        {"REPORTLASTCHANGE", "13.12.2026 15:12:54", false},
        {"REPORTLASTCHANGE #Dhh:nn", "15:12", false},
        {"MROK + MRCANCEL", "3", false},
    };
    QStringList expressions;
    for (const auto &c : cases)
        expressions << u'[' + QString::fromUtf8(c.expression) + u']';
    std::unique_ptr<reports::Page> page = titleOfTexts(lib, expressions);
    // An object of the name the helper of MAXNUM would take: the script
    // there knows both by name.
    auto namesake = std::make_unique<reports::MemoView>(&lib);
    namesake->Name = QStringLiteral("frMaxNum");
    namesake->SetBounds(400, 40, 100, 18);
    page->Add(std::move(namesake));
    banded.Pages.push_back(std::move(page));

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(reports::SaveToFR3Stream(banded, out), QStringList());

    std::map<QString, QString> texts;
    QString errors;
    ASSERT_TRUE(buildFr3(xmlLib, out.data(), texts, errors)) << errors.toStdString();
    // The values the designer's parser and libraries give, too.
    lib.ReportParser.OnFunction = [&lib](const QString &name, const QString &p1, const QString &p2,
                                         const QString &p3, reports::Variant &result) {
        result = reports::Variant(QStringLiteral("0"));
        reports::CallFunctionLibraries(lib, name, p1, p2, p3, result);
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(texts[QStringLiteral("F%1").arg(++n)], QString::fromUtf8(c.value));
        if (c.byLibraries) {
            // As a report shows a value without a format.
            const platform::InterfaceNumbers numbers;
            EXPECT_EQ(reports::valueText(lib.ReportParser.Calc(QString::fromUtf8(c.expression))).trimmed(),
                      QString::fromUtf8(c.value));
        }
    }

    // Without a counterpart: named once each, sorted, and written as they
    // stand.
    for (const char *text : {"[MESSAGEBOX('a', 'b', 0)]", "[FIELDISNULL('frQ.NAME')] [messagebox('c', '', 0)]"}) {
        auto memo = std::make_unique<reports::MemoView>(&lib);
        memo->Name = QStringLiteral("F%1").arg(++n);
        memo->Memo = QStringList{QString::fromUtf8(text)};
        banded.Pages.front()->Add(std::move(memo));
    }
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    EXPECT_EQ(reports::SaveToFR3Stream(banded, again), QStringList({"FIELDISNULL", "MESSAGEBOX"}));
    EXPECT_TRUE(again.data().contains("MESSAGEBOX('a'"));
}

// A number the designer formats prints alike in both libraries, as the
// interface writes numbers (decimal comma, a no-break space between the
// thousands, never the same sign), whatever the system's separator: each
// display format of the designer's list ("1234,5", "1234,50", "1 234,5",
// "1 234,50" with three decimals), written into the XML form, and
// FORMATFLOAT. "1 234,50" became a currency there ("1,234,50 р,") and
// FORMATFLOAT wrote a point in this library only.
TEST(BandedTemplate, NumbersPrintAsTheInterfaceWritesThemInBothLibraries)
{
    reports::ReportLibrary lib;
    reports::RegisterStandardFunctionLibraries(lib);
    registerTestClasses();
    TestLibrary xmlLib;
    const platform::ScopedService<platform::DecimalSeparator> system(u'.');

    const QString nbsp(QChar(0x00A0));
    const struct {
        int kind;
        QString expected;
    } formats[] = {
        {0, QStringLiteral("1234567,457")},
        {1, QStringLiteral("1234567,457")},
        {2, "1" + nbsp + "234" + nbsp + "567,457"},
        {3, "1" + nbsp + "234" + nbsp + "567,457"},
    };
    QStringList expressions;
    for (size_t i = 0; i < std::size(formats); ++i)
        expressions << QStringLiteral("[1234567.4567]");
    expressions << QStringLiteral("[FORMATFLOAT('0.00', 5399927.4)]") << QStringLiteral("[FORMATFLOAT('#,##0.0', 12345)]");
    std::unique_ptr<reports::Page> page = titleOfTexts(lib, expressions);
    int n = 0;
    for (const auto &f : formats)
        page->FindObject(QStringLiteral("F%1").arg(++n))->DisplayFormatCode = (1 << 24) | (f.kind << 16) | (3 << 8) | ',';
    reports::TfrReport banded(lib);
    banded.ShowProgress = false;
    banded.Pages.push_back(std::move(page));
    QStringList expected;
    for (const auto &f : formats)
        expected << f.expected;
    expected << QStringLiteral("5399927,40") << "12" + nbsp + "345,0";

    ASSERT_TRUE(banded.PrepareReport());
    banded.EMFPages->ObjectsToPage(0);
    std::map<QString, QString> bandedTexts;
    for (const auto &o : (*banded.EMFPages)[0].Page->Objects)
        bandedTexts[o->Name] = o->Memo.join(QString()).remove(QChar(1)).trimmed();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(reports::SaveToFR3Stream(banded, out), QStringList());
    EXPECT_FALSE(out.data().contains("%2.2m")) << "no currency";
    std::map<QString, QString> xmlTexts;
    QString errors;
    ASSERT_TRUE(buildFr3(xmlLib, out.data(), xmlTexts, errors)) << errors.toStdString();
    for (int i = 0; i < expected.size(); ++i) {
        const QString name = QStringLiteral("F%1").arg(i + 1);
        EXPECT_EQ(bandedTexts[name], expected[i]) << name.toStdString();
        EXPECT_EQ(xmlTexts[name], expected[i]) << name.toStdString();
    }
}

// An argument of the designer's functions is computed once there too, as
// the designer computes it: the question of an INPUT inside NAMECASE,
// MAXNUM or MINNUM is asked once, and the function works on its answer.
TEST(BandedTemplate, AnArgumentIsComputedOnce)
{
    reports::ReportLibrary lib;
    reports::RegisterStandardFunctionLibraries(lib);
    TestLibrary xmlLib;
    script::ui::RegisterFormsModules(xmlLib.Scripts());
    const struct {
        const char *expression;
        const char *prompt;
        const char *answer;
        const char *value;
    } cases[] = {
        {"NAMECASE(INPUT('Name?', 'iVANOV'))", "Name?", "пЕТРОВ", "Петров"},
        {"MAXNUM(INPUT('N?', '50'), 30)", "N?", "50", "50"}, // the answer is a text
        {"MINNUM(30, INPUT('M?', '50'))", "M?", "7", "7"},
    };
    QStringList texts;
    for (const auto &c : cases)
        texts << u'[' + QString::fromUtf8(c.expression) + u']';
    reports::TfrReport banded(lib);
    banded.Pages.push_back(titleOfTexts(lib, texts));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(reports::SaveToFR3Stream(banded, out), QStringList());

    testsupport::ScriptedAnswers answers;
    for (const auto &c : cases)
        answers.input(QString::fromUtf8(c.answer));
    std::map<QString, QString> built;
    QString errors;
    ASSERT_TRUE(buildFr3(xmlLib, out.data(), built, errors)) << errors.toStdString();
    ASSERT_EQ(answers.inputs().size(), std::size(cases)) << "one question for each INPUT";
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(answers.inputs()[static_cast<size_t>(n)].prompt, QString::fromUtf8(c.prompt));
        EXPECT_EQ(built[QStringLiteral("F%1").arg(++n)], QString::fromUtf8(c.value));
    }
}

// Each variable the designer's list offers is written so that the template
// builds there, or it is named when the template is saved.
TEST(BandedTemplate, EachVariableTheDesignerOffersBuildsOrIsNamed)
{
    reports::ReportLibrary lib;
    reports::RegisterStandardFunctionLibraries(lib);
    TestLibrary xmlLib;
    for (const reportdesigner::SystemVariable &variable : reportdesigner::SystemVariables()) {
        const QString name = QString::fromLatin1(variable.Name);
        SCOPED_TRACE(name.toStdString());
        reports::TfrReport banded(lib);
        banded.Pages.push_back(titleOfTexts(lib, {u'[' + name + u']'}));
        auto data = std::make_unique<reports::BandView>(&lib);
        data->Name = QStringLiteral("MasterData1");
        data->SetBandType(reports::btMasterData);
        data->SetBounds(0, 700, 700, 20);
        data->DisplayFormatText = QStringLiteral("3");
        banded.Pages.front()->Add(std::move(data));
        auto row = std::make_unique<reports::MemoView>(&lib);
        row->Name = QStringLiteral("Row1");
        row->SetBounds(0, 702, 300, 16);
        row->Memo = QStringList{u'[' + name + u']'};
        banded.Pages.front()->Add(std::move(row));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const QStringList named = reports::SaveToFR3Stream(banded, out);
        if (named.contains(name))
            continue;
        EXPECT_TRUE(named.isEmpty()) << named.join(u' ').toStdString();
        std::map<QString, QString> built;
        QString errors;
        EXPECT_TRUE(buildFr3(xmlLib, out.data(), built, errors)) << errors.toStdString();
    }
}

// A template the designer saves with MAXNUM over its query's field builds
// here, its rows the greater of the field and 30.
TEST(BandedTemplate, ADesignersDataBandWithMaxnumBuilds)
{
    reports::ReportLibrary lib;
    reports::RegisterStandardFunctionLibraries(lib);
    registerTestClasses();
    TestLibrary xmlLib;
    const double lengths[] = {12.5, 47.25, 30, 8};

    reports::Component *form = lib.Components.AddContainer(QStringLiteral("Form1"));
    platform::db::MemoryTable table(platform::db::FieldDefs{{QStringLiteral("Len"), platform::db::FieldType::Float, 0, 0}});
    form->Add(QStringLiteral("Table1"))->DataSet = &table;
    reports::DBDataSet source;
    source.SetDataSet(&table);
    form->Add(QStringLiteral("frQuerySQL"))->ReportDataset = &source;
    reports::TfrReport banded(lib);
    banded.Owner = form;
    auto page = std::make_unique<reports::Page>(lib);
    page->ChangePaper(9, 0, 0, -1, 0);
    auto data = std::make_unique<reports::BandView>(&lib);
    data->Name = QStringLiteral("MasterData1");
    data->SetBandType(reports::btMasterData);
    data->SetBounds(0, 84, 700, 20);
    data->DisplayFormatText = QStringLiteral("frQuerySQL");
    page->Add(std::move(data));
    auto memo = std::make_unique<reports::MemoView>(&lib);
    memo->Name = QStringLiteral("Memo1");
    memo->SetBounds(59, 88, 300, 12);
    memo->Memo = QStringList{QStringLiteral("[MAXNUM([frQuerySQL.\"Len\"], 30)]")};
    page->Add(std::move(memo));
    banded.Pages.push_back(std::move(page));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(reports::SaveToFR3Stream(banded, out), QStringList());
    lib.Components.Clear();

    // The query as the program's tool gives it: a data set of that name,
    // there before the template loads.
    TfrxUserDataSet rows(xmlLib);
    rows.SetName(QStringLiteral("frQuerySQL"));
    rows.Fields()->Add(QStringLiteral("Len"));
    rows.RangeEnd = reCount;
    rows.RangeEndCount = int(std::size(lengths));
    rows.OnGetValue = [&](const QString &, Variant &value) { value = Variant(lengths[rows.RecNo]); };
    TfrxReport xml(xmlLib);
    xml.EngineOptions()->NewSilentMode = simSilent;
    platform::classlib::TMemoryStream stream(out.data());
    xml.LoadFromStream(stream);
    ASSERT_TRUE(xml.Errors().isEmpty()) << xml.Errors().join(u'\n').toStdString();
    ASSERT_TRUE(xml.BuildReport()) << xml.Errors().join(u'\n').toStdString();
    QStringList built;
    for (const TfrxComponent *band : xml.PreviewPages()->GetPage(0)->Objects())
        for (const TfrxComponent *object : band->Objects())
            if (object->TextLines())
                built << object->TextLines()->Text().trimmed();
    EXPECT_EQ(built, QStringList({"30", "47,25", "30", "30"}));
}

// The designer's "save as" in the XML form names, once the file is written,
// the functions and values this library has no counterpart for, and says
// what they do here: the report is not built. The user learns it then, not
// when the file fails to build here.
TEST(BandedTemplate, TheDesignerNamesWhatHasNoCounterpartWhenItSaves)
{
    reports::ReportLibrary lib;
    reports::RegisterStandardFunctionLibraries(lib);
    TestLibrary xmlLib;
    testsupport::TempFolder folder;
    reports::TfrReport banded(lib);
    auto page = std::make_unique<reports::Page>(lib);
    page->ChangePaper(9, 0, 0, -1, 0);
    auto memo = std::make_unique<reports::MemoView>(&lib);
    memo->Name = QStringLiteral("Memo1");
    memo->Memo = QStringList{QStringLiteral("[MAXNUM(1, 2)] [MESSAGEBOX('a', 'b', 0)] [CURRENT#]")};
    page->Add(std::move(memo));
    banded.Pages.push_back(std::move(page));

    reportdesigner::UndoHistory history;
    reportdesigner::DocumentFiles files(banded, history);
    testsupport::ScriptedAnswers answers;
    answers.chooseFile(folder.file(QStringLiteral("Відомість")), 2).reply(platform::mrOk);
    ASSERT_TRUE(files.SaveAs());
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Відомість.fr3"))));
    ASSERT_EQ(answers.messages().size(), 1u);
    const QString said = answers.messages()[0].text;
    EXPECT_TRUE(said.contains(QStringLiteral("MESSAGEBOX")) && said.contains(QStringLiteral("CURRENT#")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("MAXNUM")));
    EXPECT_TRUE(said.contains(QStringLiteral("отчёт из этого файла там не построится"))) << said.toStdString();

    // As said: the file builds nothing here.
    QFile written(folder.file(QStringLiteral("Відомість.fr3")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    std::map<QString, QString> built;
    QString errors;
    EXPECT_FALSE(buildFr3(xmlLib, written.readAll(), built, errors));
}

// The designer's script gives a yes/no property a number (0 no, any other
// yes); this library's script takes only False and True there and refused
// the whole script ("Несумісні типи"). The writer turns a whole number
// assigned to such a property into False or True, and leaves every other
// assignment as written: a number property, an expression, a fraction.
TEST(BandedTemplate, AYesNoPropertyGivenANumberIsWrittenFalseOrTrue)
{
    reports::ReportLibrary lib;
    const struct {
        const char *owner; // the object whose script it is
        const char *line;
        const char *written;
    } cases[] = {
        {"Memo1", "Visible := 0", "Visible := False"},
        {"Memo1", "Visible:=1;", "Visible:=True;"},
        {"Memo1", "if Left = 0 then Visible := 0 else Visible := 12",
         "if Left = 0 then Visible := False else Visible := True"},
        {"Memo1", "Memo2.Visible := -1 ; GapX := 0", "Memo2.Visible := True ; GapX := 0"},
        {"Memo1", "Page1.Visible := 0", "Page1.Visible := False"},
        {"Memo1", "Visible := 10 div 5", "Visible := 10 div 5"},
        {"Memo1", "Visible := 0.5", "Visible := 0.5"},
        {"Memo1", "Memo2.Left := 0", "Memo2.Left := 0"},
        {"Data1", "Stretched := 0; Columns := 1", "Stretched := False; Columns := 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        reports::TfrReport banded(lib);
        std::unique_ptr<reports::Page> page = titleOfTexts(lib, {QStringLiteral("a"), QStringLiteral("b")});
        page->Name = QStringLiteral("Page1");
        page->Objects[1]->Name = QStringLiteral("Memo1");
        page->Objects[2]->Name = QStringLiteral("Memo2");
        auto data = std::make_unique<reports::BandView>(&lib);
        data->Name = QStringLiteral("Data1");
        data->SetBandType(reports::btMasterData);
        data->SetBounds(0, 700, 700, 20);
        page->Add(std::move(data));
        banded.Pages.push_back(std::move(page));
        banded.FindObject(QString::fromLatin1(c.owner))->Script = QStringList{QString::fromLatin1(c.line)};
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        reports::SaveToFR3Stream(banded, out);
        EXPECT_TRUE(out.data().contains(QByteArray(c.written) + "&#13;&#10;")) << out.data().toStdString();
    }
}

// The designer's own template of the issue: a data band's text hidden by
// its script (Visible := 0 for a length over 40, else 1). Saved as ".fr3",
// it builds here and shows the rows the designer's build shows.
TEST(BandedTemplate, AScriptThatHidesARowByNumberBuildsAsTheDesignerShowsIt)
{
    reports::ReportLibrary lib;
    reports::RegisterStandardFunctionLibraries(lib);
    registerTestClasses();
    TestLibrary xmlLib;
    const double lengths[] = {12.5, 47.25, 30, 41, 8};

    std::vector<std::vector<QVariant>> records;
    for (const double length : lengths)
        records.push_back({QVariant(length)});
    platform::db::MemoryTable table(platform::db::FieldDefs{{QStringLiteral("Len"), platform::db::FieldType::Float, 8, 2}},
                                    records);
    table.open();
    reports::DBDataSet source;
    source.Name = QStringLiteral("frQuerySQL");
    source.SetDataSet(&table);
    reports::TfrReport banded(lib);
    banded.Components.push_back(&source);
    banded.ShowProgress = false;
    auto page = std::make_unique<reports::Page>(lib);
    page->ChangePaper(9, 0, 0, -1, 0);
    auto data = std::make_unique<reports::BandView>(&lib);
    data->Name = QStringLiteral("MasterData1");
    data->SetBandType(reports::btMasterData);
    data->SetBounds(0, 84, 700, 20);
    data->DisplayFormatText = QStringLiteral("frQuerySQL");
    page->Add(std::move(data));
    auto memo = std::make_unique<reports::MemoView>(&lib);
    memo->Name = QStringLiteral("Memo2");
    memo->SetBounds(59, 88, 300, 12);
    memo->Memo = QStringList{QStringLiteral("[frQuerySQL.\"Len\"]")};
    memo->Script = QStringList{
        QStringLiteral("if MAXNUM([frQuerySQL.\"Len\"], 40) > 40 then Visible := 0 else Visible := 1")};
    page->Add(std::move(memo));
    banded.Pages.push_back(std::move(page));

    // What the designer's build shows.
    ASSERT_TRUE(banded.PrepareReport());
    QStringList shown;
    for (int i = 0; i < banded.EMFPages->Count(); ++i) {
        banded.EMFPages->ObjectsToPage(i);
        for (const auto &o : (*banded.EMFPages)[i].Page->Objects)
            if (o->Name == QStringLiteral("Memo2"))
                shown << o->Memo.join(QString()).trimmed();
    }
    EXPECT_EQ(shown, QStringList({"12,5", "30", "8"}));

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(reports::SaveToFR3Stream(banded, out), QStringList());

    TfrxUserDataSet rows(xmlLib);
    rows.SetName(QStringLiteral("frQuerySQL"));
    rows.Fields()->Add(QStringLiteral("Len"));
    rows.RangeEnd = reCount;
    rows.RangeEndCount = int(std::size(lengths));
    rows.OnGetValue = [&](const QString &, Variant &value) { value = Variant(lengths[rows.RecNo]); };
    TfrxReport xml(xmlLib);
    xml.EngineOptions()->NewSilentMode = simSilent;
    platform::classlib::TMemoryStream stream(out.data());
    xml.LoadFromStream(stream);
    ASSERT_TRUE(xml.Errors().isEmpty()) << xml.Errors().join(u'\n').toStdString();
    ASSERT_TRUE(xml.BuildReport()) << xml.Errors().join(u'\n').toStdString();
    QStringList built;
    for (int i = 0; i < xml.PreviewPages()->PageCount(); ++i)
        for (const TfrxComponent *band : xml.PreviewPages()->GetPage(i)->Objects())
            for (const TfrxComponent *object : band->Objects())
                if (object->TextLines())
                    built << object->TextLines()->Text().trimmed();
    EXPECT_EQ(built, shown);
}

namespace {

// Whether xmllint takes the bytes as a well-formed document; none when it
// is not installed.
std::optional<bool> xmllintTakes(const QByteArray &bytes)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
    if (!xmllint.waitForStarted())
        return std::nullopt;
    xmllint.write(bytes);
    xmllint.closeWriteChannel();
    xmllint.waitForFinished();
    return xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0;
}

// The attributes of the first element of that name as Qt's XML reader
// reads them (it refuses bytes that are not the UTF-8 the declaration
// names); the reader's error when it refuses the document.
std::map<QString, QString> attributesOf(const QByteArray &bytes, const QString &element, QString &error)
{
    std::map<QString, QString> out;
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && out.empty() && reader.name() == element)
            for (const QXmlStreamAttribute &a : reader.attributes())
                out[a.name().toString()] = a.value().toString();
    }
    error = reader.hasError() ? reader.errorString() : QString();
    return out;
}

} // namespace

// Every kind of text the designer writes into a template, in Cyrillic: the
// report's name, author and description, its password, the texts, the
// script with a comment, a variable's name and value (in the data section's
// property stream, in its own Windows-1251 strings) and a field's name.
// (Names of objects and data sets are identifiers here, Latin only.)
// The file is the UTF-8 its declaration names, which xmllint and Qt's XML
// reader take; this library reads each text back, opens the file with the
// password typed and builds it. A file an earlier version wrote, the same
// texts in Windows-1251 bytes under the same declaration (which the other
// readers refuse), still reads and builds alike.
TEST(BandedTemplate, CyrillicTextsAreUtf8AndReadBackAsWritten)
{
    reports::ReportLibrary lib;
    reports::RegisterStandardFunctionLibraries(lib);
    registerTestClasses();
    TestLibrary xmlLib;

    reports::Component *form = lib.Components.AddContainer(QStringLiteral("Form1"));
    platform::db::MemoryTable table(
        platform::db::FieldDefs{{QStringLiteral("Назва"), platform::db::FieldType::String, 20, 0}});
    form->Add(QStringLiteral("Table1"))->DataSet = &table;
    reports::DBDataSet source;
    source.SetDataSet(&table);
    form->Add(QStringLiteral("Plots"))->ReportDataset = &source;
    reports::TfrReport banded(lib);
    banded.Owner = form;
    banded.ReportName = QStringLiteral("Відомість ділянок");
    banded.ReportAutor = QStringLiteral("Іваненко І.");
    banded.ReportComment = QStringLiteral("Для кадастру «Схід»");
    banded.ReportPassword = QStringLiteral("пароль");
    reports::FileDictionary(banded)->Variables.SetVariable(QStringLiteral("Виконавець"),
                                                            reports::Variant(QStringLiteral("'Петренко'")));
    auto page = std::make_unique<reports::Page>(lib);
    page->ChangePaper(9, 0, 0, -1, 0);
    const auto band = [&](const QString &name, int type, int top, const QString &source) {
        auto b = std::make_unique<reports::BandView>(&lib);
        b->Name = name;
        b->SetBandType(type);
        b->SetBounds(0, top, 700, 20);
        b->DisplayFormatText = source;
        page->Add(std::move(b));
    };
    const auto memo = [&](const QString &name, int top, const QString &text) {
        auto m = std::make_unique<reports::MemoView>(&lib);
        m->Name = name;
        m->SetBounds(40, top, 300, 16);
        m->Memo = QStringList{text};
        page->Add(std::move(m));
        return static_cast<reports::MemoView *>(page->Objects.back().get());
    };
    band(QStringLiteral("Title1"), reports::btReportTitle, 40, QString());
    memo(QStringLiteral("Total"), 42, QStringLiteral("Разом: [Виконавець]"))->Script =
        QStringList{QStringLiteral("{ рядок підсумку }"), QStringLiteral("Visible := 1")};
    band(QStringLiteral("Data1"), reports::btMasterData, 84, QStringLiteral("Plots"));
    memo(QStringLiteral("Plot"), 86, QStringLiteral("[Plots.\"Назва\"]"));
    banded.Pages.push_back(std::move(page));

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(reports::SaveToFR3Stream(banded, out), QStringList());
    lib.Components.Clear();
    const QByteArray written = out.data();

    // The same template as an earlier version wrote it: every text in
    // Windows-1251 bytes (the data section's strings are so either way).
    const auto cp = [](const char *utf8) { return platform::toCp1251(QString::fromUtf8(utf8)); };
    QByteArray data;
    const auto name = [&](const QByteArray &n) { data += char(n.size()) + n; };
    const auto string = [&](const QByteArray &s) { data += '\x06' + QByteArray(1, char(s.size())) + s; };
    name("Datasets");
    data += "\x0e\x01";
    name("DataSet");
    data += '\x0d';
    name("DataSetName");
    string("Plots");
    data += QByteArray("\x00\x00", 2);
    name("Variables");
    data += "\x0e\x01";
    name("Name");
    string(cp("Виконавець"));
    name("Value");
    string(cp("'Петренко'"));
    data += QByteArray("\x00\x00", 2);
    const QByteArray old =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<TfrxReport ScriptLanguage=\"PascalScript\" ScriptText.text=\"procedure " + cp("Total") +
        "OnBeforePrint(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;  with " + cp("Total") +
        ", Engine do&#13;&#10;  begin&#13;&#10;" + cp("{ рядок підсумку }") +
        "&#13;&#10;Visible := True&#13;&#10;  end&#13;&#10;end;&#13;&#10;&#13;&#10;begin&#13;&#10;&#13;&#10;end.&#13;&#10;\" "
        "Propdata=\"" + data.toHex().toUpper() + "\" ReportOptions.Name=\"" + cp("Відомість ділянок") +
        "\" ReportOptions.Author=\"" + cp("Іваненко І.") + "\" ReportOptions.Description.text=\"" +
        cp("Для кадастру «Схід»") + "\" ReportOptions.Password=\"" +
        // "пароль", each byte less ten.
        QByteArray("\xe5\xd6\xe6\xe4\xe1\xf2") + "\">\r\n"
        "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"5\" "
        "RightMargin=\"5\" TopMargin=\"5\" BottomMargin=\"5\">\r\n"
        "<TfrxReportTitle Name=\"" + cp("Title1") + "\" Top=\"40\" Height=\"20\">\r\n"
        "<TfrxMemoView Name=\"" + cp("Total") + "\" Left=\"22\" Top=\"2\" Width=\"300\" Height=\"16\" "
        "Memo.text=\"" + cp("Разом: [Виконавець]") + "\" OnBeforePrint=\"" + cp("Total") +
        "OnBeforePrint\"/>\r\n"
        "</TfrxReportTitle>\r\n"
        "<TfrxMasterData Name=\"" + cp("Data1") + "\" Top=\"84\" Height=\"20\" DataSetName=\"" + cp("Plots") +
        "\">\r\n"
        "<TfrxMemoView Name=\"" + cp("Plot") + "\" Left=\"22\" Top=\"2\" Width=\"300\" Height=\"16\" "
        "Memo.text=\"" + cp("[Plots.&#34;Назва&#34;]") + "\"/>\r\n"
        "</TfrxMasterData>\r\n"
        "</TfrxReportPage>\r\n"
        "</TfrxReport>\r\n";
    ASSERT_TRUE(old.contains("\xd0\xe0\xe7\xee\xec")) << "\"Разом\" in Windows-1251";

    // The other readers: the new file is well-formed UTF-8 and holds the
    // texts; the old one is refused.
    QString error;
    std::map<QString, QString> root = attributesOf(written, QStringLiteral("TfrxReport"), error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(root[QStringLiteral("ReportOptions.Name")], QStringLiteral("Відомість ділянок"));
    EXPECT_EQ(root[QStringLiteral("ReportOptions.Author")], QStringLiteral("Іваненко І."));
    EXPECT_EQ(root[QStringLiteral("ReportOptions.Description.text")], QStringLiteral("Для кадастру «Схід»"));
    EXPECT_TRUE(root[QStringLiteral("ScriptText.text")].contains(QStringLiteral("{ рядок підсумку }")));
    EXPECT_EQ(attributesOf(written, QStringLiteral("TfrxMasterData"), error)[QStringLiteral("DataSetName")],
              QStringLiteral("Plots"));
    EXPECT_NE(xmllintTakes(written), std::optional<bool>(false)) << written.toStdString();
    attributesOf(old, QStringLiteral("TfrxReport"), error);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_NE(xmllintTakes(old), std::optional<bool>(true));

    // The password typed when the file opens.
    xmlLib.PasswordPrompt = [](QString &typed) {
        typed = QStringLiteral("пароль");
        return true;
    };
    for (const auto &[what, bytes] : {std::pair{"written now", written}, std::pair{"written before", old}}) {
        SCOPED_TRACE(what);
        const QStringList rows = {QStringLiteral("Сад"), QStringLiteral("Лан")};
        TfrxUserDataSet plots(xmlLib);
        plots.SetName(QStringLiteral("Plots"));
        plots.Fields()->Add(QStringLiteral("Назва"));
        plots.RangeEnd = reCount;
        plots.RangeEndCount = int(rows.size());
        plots.OnGetValue = [&](const QString &, Variant &value) { value = Variant(rows[plots.RecNo]); };

        TfrxReport xml(xmlLib);
        xml.EngineOptions()->NewSilentMode = simSilent;
        platform::classlib::TMemoryStream stream(bytes);
        xml.LoadFromStream(stream);
        ASSERT_FALSE(xml.PasswordRefused());
        ASSERT_TRUE(xml.Errors().isEmpty()) << xml.Errors().join(u'\n').toStdString();
        EXPECT_EQ(xml.ReportOptions()->Name, QStringLiteral("Відомість ділянок"));
        EXPECT_EQ(xml.ReportOptions()->Author, QStringLiteral("Іваненко І."));
        EXPECT_EQ(xml.ReportOptions()->Description()->Text().trimmed(), QStringLiteral("Для кадастру «Схід»"));
        EXPECT_EQ(xml.ReportOptions()->Password, QStringLiteral("пароль"));
        EXPECT_TRUE(xml.ScriptText()->Text().contains(QStringLiteral("procedure TotalOnBeforePrint")));
        EXPECT_TRUE(xml.ScriptText()->Text().contains(QStringLiteral("{ рядок підсумку }")));
        ASSERT_EQ(xml.Variables().Count(), 1);
        EXPECT_EQ(xml.Variables().Items(0)->Name, QStringLiteral("Виконавець"));
        EXPECT_EQ(xml.Variables().Items(0)->Value.toString(), QStringLiteral("'Петренко'"));
        ASSERT_EQ(xml.DataSets().Count(), 1);
        EXPECT_EQ(xml.DataSets().Items(0)->DataSetName(), QStringLiteral("Plots"));
        for (const char *object : {"Title1", "Total", "Data1", "Plot"})
            EXPECT_TRUE(xml.FindObject(QString::fromUtf8(object))) << object;
        if (TfrxComponent *total = xml.FindObject(QStringLiteral("Total")))
            EXPECT_EQ(total->TextLines()->Text(), QStringLiteral("Разом: [Виконавець]\r\n"));
        if (TfrxComponent *plot = xml.FindObject(QStringLiteral("Plot")))
            EXPECT_EQ(plot->TextLines()->Text(), QStringLiteral("[Plots.\"Назва\"]\r\n"));

        ASSERT_TRUE(xml.BuildReport()) << xml.Errors().join(u'\n').toStdString();
        QStringList built;
        for (const TfrxComponent *b : xml.PreviewPages()->GetPage(0)->Objects())
            for (const TfrxComponent *object : b->Objects())
                if (object->TextLines())
                    built << object->TextLines()->Text().trimmed();
        EXPECT_EQ(built, QStringList({"Разом: Петренко", "Сад", "Лан"}));
    }
}
