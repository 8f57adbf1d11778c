// Templates written in the XML template form: a small template against its
// golden text, escaping, the data section's property stream, display
// formats, and the switch that is turned off again after the write.

#include "ReportFileBytes.h"
#include "ReportTestSupport.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Graphics.h"
#include "platform/db/MemoryTable.h"
#include "reports/model/DataSets.h"
#include "reports/model/Fr3Writer.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/addins/ShapeView.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <optional>

using namespace reports;
namespace db = platform::db;

namespace {

class Fr3WriterTest : public ::testing::Test {
protected:
    // A fresh report library for each test.
    ReportLibrary lib;
    void SetUp() override
    {
        resetReportPrinter(lib);
        lib.Components.Clear();
    }
    void TearDown() override
    {
        lib.Components.Clear();
    }
};

QString xml(TfrReport &report)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    report.WritingFR3 = true;
    report.SaveToStream(buffer);
    report.WritingFR3 = false;
    const QString text = QString::fromUtf8(bytes);
    // UTF-8, as the declaration says: encoded again, the same bytes.
    EXPECT_EQ(text.toUtf8(), bytes);
    return text;
}

void fixedInfo(TfrReport &report)
{
    report.ReportCreateDate = 45000;
    report.ReportLastChange = 45001;
}

// The report element of a template without scripts, data sets or variables.
const QString kEmptyReport = QStringLiteral(
    "<TfrxReport ScriptLanguage=\"PascalScript\" ScriptText.text=\"begin&#13;&#10;&#13;&#10;end.&#13;&#10;\" "
    "Propdata=\"0844617461736574730E00095661726961626C65730E00\" ReportOptions.Name=\"\" ReportOptions.Author=\"\" "
    "ReportOptions.Description.text=\"\" ReportOptions.CreateDate=\"45000\" ReportOptions.LastChange=\"45001\" "
    "ReportOptions.VersionMajor=\"\" ReportOptions.VersionMinor=\"\" ReportOptions.VersionRelease=\"\" "
    "ReportOptions.VersionBuild=\"\" ReportOptions.Password=\"\">\r\n");

TEST_F(Fr3WriterTest, OneEmptyPage)
{
    TfrReport report(lib);
    AddTemplatePage(report);
    fixedInfo(report);
    const QString page = QStringLiteral(
        "<TfrxReportPage Name=\"Page1\" Orientation=\"poPortrait\" PaperWidth=\"210\" PaperHeight=\"297\" "
        "PaperSize=\"9\" LeftMargin=\"5\" RightMargin=\"5\" TopMargin=\"5\" BottomMargin=\"5\" Columns=\"1\" "
        "ColumnWidth=\"200\"/>\r\n");
    EXPECT_EQ(xml(report), QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n") + kEmptyReport + page +
                               QStringLiteral("</TfrxReport>\r\n"));
}

TEST_F(Fr3WriterTest, ASmallTemplate)
{
    TfrReport report(lib);
    Page *page = AddTemplatePage(report);
    page->MarginLeft = 100;
    fixedInfo(report);
    report.ReportName = QStringLiteral("Тест");
    report.ReportPassword = QStringLiteral("ab");

    auto memo = std::make_unique<MemoView>(&lib);
    memo->Name = QStringLiteral("Memo1");
    memo->SetBounds(110, 62, 200, 30);
    memo->Memo = {QStringLiteral("a<b"), QStringLiteral("c")};
    memo->FrameTyp = frftRight | frftBottom;
    memo->Script = {QStringLiteral("begin"), QStringLiteral("  Memo1.Visible := True;"), QStringLiteral("end")};
    memo->Font.Style = 1; // italic
    memo->Alignment = frtaCenter | frtaMiddle;
    memo->DisplayFormatCode = (1 << 24) | (1 << 16) | (2 << 8) | ',';
    memo->Restrictions = frrfDontEditMemo | frrfDontMove;
    page->Add(std::move(memo));
    auto cross = std::make_unique<BandView>(&lib);
    cross->Name = QStringLiteral("Cross1");
    cross->SetBandType(btCrossData);
    page->Add(std::move(cross));
    auto band = std::make_unique<BandView>(&lib);
    band->Name = QStringLiteral("Header1");
    band->SetBandType(btGroupHeader);
    band->SetBounds(0, 60, 700, 20);
    band->Flags = flBandOnFirstPage | flBandRepeatHeader;
    band->DisplayFormatText = QStringLiteral("[A] > 1");
    page->Add(std::move(band));

    const QString text = xml(report);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 9) << text.toStdString();
    EXPECT_TRUE(lines[8].isEmpty());
    EXPECT_EQ(lines[0], QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(
        "ScriptText.text=\"procedure Memo1OnBeforePrint(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;"
        "  with Memo1, Engine do&#13;&#10;  begin&#13;&#10;  Memo1.Visible := True;&#13;&#10;  end&#13;&#10;"
        "end;&#13;&#10;&#13;&#10;begin&#13;&#10;&#13;&#10;end.&#13;&#10;\"")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("ReportOptions.Name=\"Тест\"")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("ReportOptions.Password=\"WX\">")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("<TfrxReportPage Name=\"Page1\"")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("LeftMargin=\"28\" RightMargin=\"5\" TopMargin=\"5\" "
                                                 "BottomMargin=\"5\" Columns=\"1\" ColumnWidth=\"177\">")));
    // The cross band leaves no trace; the group header holds the text
    // object, whose top counts from the band's, its condition in the XML
    // form's syntax.
    EXPECT_EQ(lines[3], QStringLiteral("<TfrxGroupHeader Name=\"Header1\" Top=\"60\" Height=\"20\" Columns=\"1\" "
                                       "ColumnWidth=\"200\" ColumnGap=\"20\" PrintOnLastPage=\"False\" "
                                       "ReprintOnNewPage=\"True\" Condition=\"&#60;A&#62; &#62; 1\">"));
    EXPECT_EQ(lines[4],
              QStringLiteral("<TfrxMemoView Name=\"Memo1\" Left=\"10\" Top=\"2\" Width=\"200\" Height=\"30\" "
                             "Color=\"536870911\" Frame.Typ=\"10\" Frame.Width=\"1\" Frame.Color=\"0\" "
                             "Frame.Style=\"0\" GapX=\"2\" GapY=\"1\" TagStr=\"\" Memo.text=\"a&#60;b&#13;&#10;c\" "
                             "Align=\"0\" OnBeforePrint=\"Memo1OnBeforePrint\" OnClick=\"Memo1OnBeforePrint\" "
                             "OnActivate=\"Memo1OnBeforePrint\" Restrictions=\"5\" StretchMode=\"smMaxHeight\" "
                             "Font.Name=\"Arial\" Font.Height=\"-13\" Font.Color=\"0\" "
                             "Font.Style=\"2\" LineSpacing=\"2\" CharSpacing=\"0\" HAlign=\"2\" VAlign=\"2\" "
                             "DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.DecimalSeparator=\",\" "
                             "DisplayFormat.FormatStr=\"%2.2f\"/>"));
    EXPECT_EQ(lines[5], QStringLiteral("</TfrxGroupHeader>"));
    EXPECT_EQ(lines[6], QStringLiteral("</TfrxReportPage>"));
    EXPECT_EQ(lines[7], QStringLiteral("</TfrxReport>"));
    // The template's objects are where they were.
    EXPECT_EQ(page->Objects[0]->Left, 110);
    EXPECT_EQ(page->Objects[0]->Top, 62);
}

// Every text is written in UTF-8, the encoding the declaration names (an
// XML reader refused the Windows-1251 bytes written before), a character
// Windows-1251 lacks too; the data section's strings stay Windows-1251, as
// the class library's property stream holds them. A character that XML
// allows in no document (a control character, a password's space lowered
// by ten) is left out, tab and line ends kept.
TEST_F(Fr3WriterTest, TextsAreUtf8)
{
    TfrReport report(lib);
    Page *page = AddTemplatePage(report);
    fixedInfo(report);
    report.ReportName = QStringLiteral("Тест");
    report.ReportPassword = QStringLiteral("па роль");
    FileDictionary(report)->Variables.SetVariable(QStringLiteral("Итого"), Variant(QStringLiteral("1")));
    auto band = std::make_unique<BandView>(&lib);
    band->Name = QStringLiteral("Шапка");
    band->SetBandType(btPageHeader);
    band->SetBounds(0, 20, 700, 40);
    page->Add(std::move(band));
    auto memo = std::make_unique<MemoView>(&lib);
    memo->Name = QStringLiteral("Memo1");
    memo->SetBounds(40, 22, 100, 10);
    memo->Memo = {QStringLiteral("Итого Δ"), QStringLiteral("a\x01" "b\tc")};
    page->Add(std::move(memo));
    Page *dialog = AddTemplatePage(report);
    dialog->PageType = 1;
    dialog->Caption = QStringLiteral("Ввод");
    // The button face, a system colour: its high bit set.
    dialog->Color = 0xFF00000F;

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SaveToFR3Stream(report, buffer);
    const struct {
        const char *what;
        QByteArray written;
    } cases[] = {
        {"the report's name", "ReportOptions.Name=\"\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82\""},
        // "па роль", each Windows-1251 byte less ten: "еЦ", the space's
        // control character left out, "ждбт".
        {"the password", "ReportOptions.Password=\"\xD0\xB5\xD0\xA6\xD0\xB6\xD0\xB4\xD0\xB1\xD1\x82\""},
        {"a band's name", "<TfrxPageHeader Name=\"\xD0\xA8\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0\""},
        {"a text", "Memo.text=\"\xD0\x98\xD1\x82\xD0\xBE\xD0\xB3\xD0\xBE \xCE\x94&#13;&#10;ab\tc\""},
        {"a dialog's caption", "Caption=\"\xD0\x92\xD0\xB2\xD0\xBE\xD0\xB4\""},
        // Signed, as the XML library reads a colour: written unsigned
        // ("4278190095") it was refused and dropped at every read.
        {"a dialog's system colour", "Color=\"-16777201\""},
        {"a variable in the data section", "044E616D65" "06" "05" "C8F2EEE3EE"},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(bytes.contains(c.written)) << c.what << "\n" << bytes.toStdString();
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}

TEST_F(Fr3WriterTest, DataSetsAndVariablesGoIntoThePropertyStream)
{
    Component *form = lib.Components.AddContainer(QStringLiteral("Form1"));
    db::MemoryTable table(db::FieldDefs{{QStringLiteral("NAME"), db::FieldType::String, 20, 0}});
    form->Add(QStringLiteral("Table1"))->DataSet = &table;
    DBDataSet source;
    source.SetDataSet(&table);
    form->Add(QStringLiteral("_frData"))->ReportDataset = &source;

    TfrReport report(lib);
    report.Owner = form;
    lib.State.CurrentReport = &report;
    AddTemplatePage(report);
    fixedInfo(report);
    FileDictionary(report)->Variables.SetVariable(QStringLiteral("Client"), Variant(QStringLiteral("Table1.NAME")));
    FileDictionary(report)->Variables.SetVariable(QStringLiteral("Sum"), Variant(QStringLiteral("1+2")));

    reportbytes::Bytes expected;
    auto name = [&](const char *n) { expected.u8(int(strlen(n))).raw(QByteArray(n)); };
    auto value = [&](const QString &v) {
        const QByteArray b = platform::toCp1251(v);
        expected.u8(6).u8(int(b.size())).raw(b);
    };
    name("Datasets");
    expected.u8(14).u8(1);
    name("DataSet");
    expected.u8(13);
    name("DataSetName");
    value(QStringLiteral("_frData"));
    expected.u8(0).u8(0);
    name("Variables");
    expected.u8(14);
    // The variable on a field of the table names the report data set over
    // it, by the name the data section gives it.
    for (const auto &[n, v] : {std::pair{"Client", QStringLiteral("<_frData.\"NAME\">")},
                               std::pair{"Sum", QStringLiteral("1+2")}}) {
        expected.u8(1);
        name("Name");
        value(QString::fromLatin1(n));
        name("Value");
        value(v);
        expected.u8(0);
    }
    expected.u8(0);
    EXPECT_TRUE(xml(report).contains(QStringLiteral("Propdata=\"") + StreamToHex(expected.b) + u'"'));
}

// The data section lists the data sets the report uses, and no other data
// set of the program: the XML form's build stops on a listed data set it
// cannot find.
TEST_F(Fr3WriterTest, OnlyTheDataSetsTheReportUsesAreListed)
{
    Component *form = lib.Components.AddContainer(QStringLiteral("Form1"));
    db::MemoryTable table(db::FieldDefs{{QStringLiteral("NAME"), db::FieldType::String, 20, 0}});
    form->Add(QStringLiteral("Table1"))->DataSet = &table;
    DBDataSet parcels, owners;
    parcels.SetDataSet(&table);
    form->Add(QStringLiteral("frParcels"))->ReportDataset = &parcels;
    form->Add(QStringLiteral("frOwners"))->ReportDataset = &owners;
    Component *other = lib.Components.AddContainer(QStringLiteral("Start"));
    DBDataSet query;
    other->Add(QStringLiteral("frQuerySQL"))->ReportDataset = &query;

    const struct {
        const char *what;
        int bandType;
        const char *bandSource, *memo, *variable;
        QStringList listed;
    } cases[] = {
        {"nothing uses one", btMasterData, "", "Итого", "1+2", {}},
        {"a data band's source", btMasterData, "frOwners", "", "", {"frOwners"}},
        {"a detail band's source", btDetailData, "Start.frQuerySQL", "", "", {"frQuerySQL"}},
        {"a field in a text", btMasterData, "", "[FORMATFLOAT('0.00', [frOwners.\"NAME\"])]", "", {"frOwners"}},
        {"a qualified field in a text", btMasterData, "", "[Start.frQuerySQL.\"X\"]", "", {"frQuerySQL"}},
        {"a field of the table a data set reads", btMasterData, "", "[Table1.\"NAME\"]", "", {"frParcels"}},
        {"a longer name is another", btMasterData, "", "[xfrOwners.NAME] [frOwnersX.NAME]", "", {}},
        {"a variable on a field behind one", btMasterData, "", "", "Table1.NAME", {"frParcels"}},
        {"a group condition is no source", btGroupHeader, "frOwners", "", "", {}},
        {"a virtual source", btMasterData, "12", "", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TfrReport report(lib);
        report.Owner = form;
        lib.State.CurrentReport = &report;
        Page *page = AddTemplatePage(report);
        auto band = std::make_unique<BandView>(&lib);
        band->Name = QStringLiteral("Band1");
        band->SetBandType(c.bandType);
        band->DisplayFormatText = QString::fromUtf8(c.bandSource);
        page->Add(std::move(band));
        auto memo = std::make_unique<MemoView>(&lib);
        memo->Name = QStringLiteral("Memo1");
        memo->Memo = QStringList{QString::fromUtf8(c.memo)};
        page->Add(std::move(memo));
        if (*c.variable)
            FileDictionary(report)->Variables.SetVariable(QStringLiteral("V"), Variant(QString::fromUtf8(c.variable)));

        const QString text = xml(report);
        const qsizetype at = text.indexOf(QStringLiteral("Propdata=\"")) + 10;
        const QByteArray data = QByteArray::fromHex(text.mid(at, text.indexOf(u'"', at) - at).toLatin1());
        QStringList listed;
        const QByteArray key = QByteArrayLiteral("\x0b" "DataSetName\x06");
        for (qsizetype i = data.indexOf(key); i >= 0; i = data.indexOf(key, i + 1)) {
            const qsizetype start = i + key.size() + 1;
            listed << QString::fromLatin1(data.mid(start, static_cast<quint8>(data[start - 1])));
        }
        EXPECT_EQ(listed, c.listed);
        lib.State.CurrentReport = nullptr;
    }
}

// The elements of a written template as an outline: one line per element,
// indented by its level below the page, with its name and top.
QStringList outline(const QString &text)
{
    QStringList out;
    int depth = -1;
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("</"))) {
            --depth;
            continue;
        }
        if (!line.startsWith(QLatin1String("<Tfrx")) || line.startsWith(QLatin1String("<TfrxReport ")))
            continue;
        const auto attribute = [&](const QString &key) {
            const qsizetype at = line.indexOf(u' ' + key + QStringLiteral("=\""));
            if (at < 0)
                return QString();
            const qsizetype start = at + key.size() + 3;
            return line.mid(start, line.indexOf(u'"', start) - start);
        };
        if (depth >= 0)
            out << QString(depth * 2, u' ') + line.mid(1, line.indexOf(u' ') - 1) + u' ' +
                       attribute(QStringLiteral("Name")) + u' ' + attribute(QStringLiteral("Top"));
        if (!line.endsWith(QLatin1String("/>")))
            ++depth;
    }
    return out;
}

// Each object goes into the band the banded engine prints it with: the
// first band, by kind and then by place, whose height holds its top, both
// edges included; its top then counts from the band's. An object of no band
// prints on every page where it stands: the page's overlay takes it, or one
// made for it, its top counted from the top margin (18 units on the virtual
// printer).
TEST_F(Fr3WriterTest, ObjectsGoIntoTheBandsThatPrintThem)
{
    TfrReport report(lib);
    fixedInfo(report);
    const auto band = [&](Page &page, const char *name, int type, int top, int height) {
        auto b = std::make_unique<BandView>(&lib);
        b->Name = QString::fromLatin1(name);
        b->SetBandType(type);
        b->SetBounds(0, top, 700, height);
        page.Add(std::move(b));
    };
    const auto memo = [&](Page &page, const char *name, int top) {
        auto m = std::make_unique<MemoView>(&lib);
        m->Name = QString::fromLatin1(name);
        m->SetBounds(40, top, 100, 10);
        page.Add(std::move(m));
    };
    Page &first = *AddTemplatePage(report);
    band(first, "Summary1", btReportSummary, 100, 50);
    band(first, "Title1", btReportTitle, 120, 40);
    band(first, "Data1", btMasterData, 200, 20);
    memo(first, "InBoth", 130);    // the title's kind comes first
    memo(first, "OnTheEdge", 220); // the data band's bottom edge
    memo(first, "Above", 99);      // no band
    memo(first, "InSummary", 105);
    Page &second = *AddTemplatePage(report);
    band(second, "Overlay1", btOverlay, 50, 100);
    band(second, "Header1", btPageHeader, 300, 20);
    memo(second, "Over", 60);
    memo(second, "Below", 500);
    memo(second, "Head", 300);

    const QStringList expected = {
        "TfrxReportSummary Summary1 100", "  TfrxMemoView InSummary 5",
        "TfrxReportTitle Title1 120",     "  TfrxMemoView InBoth 10",
        "TfrxMasterData Data1 200",       "  TfrxMemoView OnTheEdge 20",
        "TfrxOverlay Overlay2 0",         "  TfrxMemoView Above 81",
        // The second page: its overlay takes the object of no band.
        "TfrxOverlay Overlay1 50",        "  TfrxMemoView Over 42",
        "  TfrxMemoView Below 482",       "TfrxPageHeader Header1 300",
        "  TfrxMemoView Head 0",
    };
    EXPECT_EQ(outline(xml(report)), expected) << xml(report).toStdString();
}

// The names, values of the build, fields and expressions of the banded
// engine's texts, conditions and scripts in the XML report library's
// syntax: a reference inside an expression in angle brackets, a field by
// the report data set over its table, the values of the build under that
// library's names, its functions for the banded engine's IF and STR; and
// the program's variables the template names go into the data section with
// their values.
TEST_F(Fr3WriterTest, TextsAreInTheXmlSyntax)
{
    Component *form = lib.Components.AddContainer(QStringLiteral("Form1"));
    db::MemoryTable table(db::FieldDefs{{QStringLiteral("NAME"), db::FieldType::String, 20, 0}});
    form->Add(QStringLiteral("Table1"))->DataSet = &table;
    DBDataSet source;
    source.SetDataSet(&table);
    form->Add(QStringLiteral("frQ"))->ReportDataset = &source;
    lib.ReportVariables.SetVariable(QStringLiteral("Area"), Variant(12.5));
    lib.ReportVariables.SetVariable(QStringLiteral("Scale"), Variant(500));
    lib.ReportVariables.SetVariable(QStringLiteral("StartPath"), Variant(QStringLiteral("C:\\карта 'A'")));
    lib.ReportVariables.SetVariable(QStringLiteral("Unused"), Variant(1));

    TfrReport report(lib);
    report.Owner = form;
    Page *page = AddTemplatePage(report);
    fixedInfo(report);
    FileDictionary(report)->Variables.SetVariable(QStringLiteral("Исполнитель работ"),
                                                  Variant(QStringLiteral("'Іваненко'")));
    FileDictionary(report)->Variables.SetVariable(QStringLiteral("Клиент"), Variant(QStringLiteral("Table1.NAME")));
    const struct {
        const char *text, *expected;
    } texts[] = {
        {"[frQ.\"NAME\"]", "[frQ.\"NAME\"]"},
        {"[Table1.\"NAME\"]", "[frQ.\"NAME\"]"},
        {"[Form1.frQ.\"NAME\"]", "[frQ.\"NAME\"]"},
        {"[FORMATFLOAT('0.00', [Area] * 2)] м", "[FORMATFLOAT('0.00', <Area> * 2)] м"},
        {"[FORMATFLOAT('0.00', Area)]", "[FORMATFLOAT('0.00', <Area>)]"},
        {"Стр. [PAGE#] из [TOTALPAGES], строка [LINE#]", "Стр. [Page#] из [TotalPages#], строка [Line]"},
        {"[FORMATDATETIME('dd.mm.yyyy', DATE)]", "[FORMATDATETIME('dd.mm.yyyy', <Date>)]"},
        {"[IF([frQ.\"NAME\"] = '', '-', STR([Area]))]", "[IIF(<frQ.\"NAME\"> = '', '-', VarToStr(<Area>))]"},
        {"['[Area]' + [Исполнитель работ]]", "['[Area]' + <Исполнитель работ>]"},
        {"[Исполнитель работ]", "[Исполнитель работ]"},
        {"[Area #N0.00]", "[Area #N0.00]"},
        {"[[Area] + 1]", "[<Area> + 1]"},
        {"[Memo2.Left]", "[Memo2.Left]"},
        {"Итого [", "Итого ["},
    };
    int n = 0;
    for (const auto &t : texts) {
        auto m = std::make_unique<MemoView>(&lib);
        m->Name = QStringLiteral("Memo%1").arg(++n);
        m->SetBounds(40, 20 * n, 100, 10);
        m->Memo = QStringList{QString::fromUtf8(t.text)};
        page->Add(std::move(m));
    }
    auto plain = std::make_unique<MemoView>(&lib);
    plain->Name = QStringLiteral("Plain");
    plain->Memo = QStringList{QStringLiteral("[PAGE#]")};
    plain->Flags |= flTextOnly;
    plain->HighlightCondition = QStringLiteral("[frQ.\"NAME\"] <> ''");
    page->Add(std::move(plain));
    auto group = std::make_unique<BandView>(&lib);
    group->Name = QStringLiteral("Group1");
    group->SetBandType(btGroupHeader);
    group->SetBounds(0, 0, 700, 400);
    group->DisplayFormatText = QStringLiteral("[Table1.\"NAME\"]");
    group->Script = {QStringLiteral("begin"), QStringLiteral("  DrawMap(1, 2, [Scale]);"),
                     QStringLiteral("  if [Area] > 1 then Memo1.Visible := False;"),
                     QStringLiteral("  Picture1.LoadFromFile(StartPath + '\\map.wmf')"), QStringLiteral("end")};
    page->Add(std::move(group));

    const QString text = xml(report);
    n = 0;
    for (const auto &t : texts) {
        SCOPED_TRACE(t.text);
        const qsizetype at = text.indexOf(QStringLiteral("Name=\"Memo%1\" ").arg(++n));
        ASSERT_GE(at, 0);
        const QString element = text.mid(at, text.indexOf(u'\n', at) - at);
        EXPECT_TRUE(element.contains(QStringLiteral("Memo.text=\"") +
                                     EscapeXmlText(QString::fromUtf8(t.expected)) + QStringLiteral("\" Align")))
            << element.toStdString();
    }
    // A text object of plain text keeps its text.
    EXPECT_TRUE(text.contains(QStringLiteral("Memo.text=\"[PAGE#]\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("Highlight.Condition=\"") +
                              EscapeXmlText(QStringLiteral("<frQ.\"NAME\"> <> ''")) + u'"'));
    EXPECT_TRUE(text.contains(QStringLiteral(" Condition=\"") + EscapeXmlText(QStringLiteral("frQ.\"NAME\"")) + u'"'));
    EXPECT_TRUE(text.contains(EscapeXmlText(QStringLiteral(
        "  DrawMap(1, 2, <Scale>);\r\n  if <Area> > 1 then Memo1.Visible := False;\r\n"
        "  Picture1.LoadFromFile(<StartPath> + '\\map.wmf')\r\n  end\r\nend;"))))
        << text.toStdString();

    // The data section: the data set, the dictionary's variables, then the
    // program's the template names, in the order first named.
    const qsizetype at = text.indexOf(QStringLiteral("Propdata=\"")) + 10;
    const QByteArray data = QByteArray::fromHex(text.mid(at, text.indexOf(u'"', at) - at).toLatin1());
    QStringList strings;
    for (qsizetype i = data.indexOf("\x0b" "DataSetName"); i >= 0 && i + 1 < data.size(); ++i)
        if (data[i] == 6) {
            const int length = static_cast<quint8>(data[i + 1]);
            strings << platform::fromCp1251(data.mid(i + 2, length));
            i += 1 + length;
        }
    EXPECT_EQ(strings, QStringList({"frQ", "Исполнитель работ", "'Іваненко'", "Клиент", "<frQ.\"NAME\">", "Area",
                                    "12.5", "Scale", "500", "StartPath", "'C:\\карта ''A'''"}));
}

// An add-in object writes the common attributes and then its own: the
// shape its kind.
TEST_F(Fr3WriterTest, AShapeWritesItsKind)
{
    TfrReport report(lib);
    Page *page = AddTemplatePage(report);
    fixedInfo(report);
    auto shape = std::make_unique<ShapeView>(&lib);
    shape->Name = QStringLiteral("Shape1");
    shape->SetBounds(30, 40, 50, 60);
    shape->ShapeType = skEllipse;
    page->Add(std::move(shape));
    // Outside every band: in the overlay made for it, from the top margin.
    EXPECT_TRUE(xml(report).contains(QStringLiteral(
        "\r\n<TfrxShapeView Name=\"Shape1\" Left=\"12\" Top=\"22\" Width=\"50\" Height=\"60\" Color=\"536870911\" "
        "Frame.Typ=\"0\" Frame.Width=\"1\" Frame.Color=\"0\" Frame.Style=\"0\" GapX=\"2\" GapY=\"1\" TagStr=\"\" "
        "Memo.text=\"\" Align=\"0\" Restrictions=\"0\" Shape=\"2\"/>\r\n")))
        << xml(report).toStdString();
}

// A picture goes into "Picture.Propdata" as the class library's picture
// stores itself (the defined property "Data": binary holding the class name
// and the bitmap's length and file bytes), so the XML report library's
// picture reads it back.
TEST_F(Fr3WriterTest, APictureIsTheDefinedPropertyData)
{
    TfrReport report(lib);
    Page *page = AddTemplatePage(report);
    fixedInfo(report);
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    auto picture = std::make_unique<PictureView>(&lib);
    picture->Name = QStringLiteral("Picture1");
    ASSERT_TRUE(picture->Picture.loadFromBytes(bmp));
    auto empty = std::make_unique<PictureView>(&lib);
    empty->Name = QStringLiteral("Picture2");
    page->Add(std::move(picture));
    page->Add(std::move(empty));

    reportbytes::Bytes expected;
    expected.u8(4).raw("Data").u8(10).i32(static_cast<qint32>(1 + 7 + 4 + bmp.size()));
    expected.u8(7).raw("TBitmap").i32(static_cast<qint32>(bmp.size())).raw(bmp);
    const QString text = xml(report);
    const QString attribute = QStringLiteral("Picture.Propdata=\"") + StreamToHex(expected.b) + u'"';
    EXPECT_TRUE(text.contains(attribute));
    EXPECT_EQ(text.count(QStringLiteral("Picture.Propdata")), 1) << "none for the empty picture";

    platform::classlib::TPicture back;
    platform::classlib::TMemoryStream stream(expected.b);
    platform::classlib::TReader reader(stream);
    reader.ReadProperty(back);
    ASSERT_NE(back.Graphic(), nullptr);
    EXPECT_EQ(back.Graphic()->Bytes(), bmp);
    EXPECT_EQ(back.Width(), 3);
}

TEST_F(Fr3WriterTest, TheFileTakesTheXmlExtensionAndTheSwitchIsTurnedOff)
{
    testsupport::TempFolder folder;
    TfrReport report(lib);
    AddTemplatePage(report);
    fixedInfo(report);
    ASSERT_TRUE(report.SaveToFR3File(folder.file(QStringLiteral("r.frf"))));
    EXPECT_FALSE(report.WritingFR3);
    const QByteArray bytes = folder.read(QStringLiteral("r.fr3"));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport "));
    EXPECT_TRUE(bytes.endsWith("</TfrxReport>\r\n"));
    EXPECT_FALSE(report.SaveToFR3File(folder.path() + QStringLiteral("/none/r.frf")));
    EXPECT_FALSE(report.WritingFR3);
    EXPECT_EQ(EscapeXmlText(QStringLiteral("\"&>\n")), QStringLiteral("&#34;&#38;&#62;&#10;"));
}

} // namespace
