// What a report script sees of the report's classes: the constants and
// enumerations (with the values of the library's own types), the members
// bound by hand, the date parts, and IIF and the totals reaching the
// report's own versions rather than the declarations of the module.

#include "ReportTestClasses.h"

#include "platform/classlib/Streams.h"
#include "platform/classlib/WideStrings.h"
#include "script/Script.h"
#include "xmlreports/Bands.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ScriptReportClasses.h"
#include "xmlreports/Views.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xmlreports;
using platform::Variant;
using platform::VarType;

namespace {

class ScriptReportClasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        report = std::make_unique<TfrxReport>(lib);
        report->EngineOptions()->NewSilentMode = simSilent;
        page = new TfrxReportPage(report.get());
        page->SetName(QStringLiteral("Page1"));
        band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        memo = new TfrxMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetText(QStringLiteral("first"));
        shape = new TfrxShapeView(band);
        shape->SetName(QStringLiteral("Shape1"));
    }

    // Compiles and runs the script text; the errors when it did not compile.
    void run(const QString &text)
    {
        // The text is replaced before SetUpScript compiles it. The ASSERT_TRUE leaves only this
        // helper, not the calling test, so after a failed compile the test goes on and reads
        // globals that are null.
        report->ScriptText()->SetText(text);
        ASSERT_TRUE(report->SetUpScript()) << report->Errors().join(u'\n').toStdString();
        // Execute runs the main begin..end block. The variables it assigns stay readable through
        // global() after it returns.
        report->Script().Execute();
    }

    // Looks the name up with FindLocal and returns Variant::null() when nothing matches, so a
    // misspelled name fails at the comparison rather than crashing.
    Variant global(const char *name)
    {
        script::TfsCustomVariable *v = report->Script().FindLocal(name);
        return v ? v->GetValue() : Variant::null();
    }

    // Started before the fixture's report makes its script.
    xmltest::TestLibrary lib;
    // Members are destroyed in reverse order, so report goes before lib, which it was built from.
    std::unique_ptr<TfrxReport> report;
    // These raw pointers are set in SetUp and never deleted by the fixture; only the report is
    // held by a smart pointer.
    TfrxReportPage *page = nullptr;
    TfrxMasterData *band = nullptr;
    TfrxMemoView *memo = nullptr;
    TfrxShapeView *shape = nullptr;
};

TEST_F(ScriptReportClasses, ConstantsAndEnumerations)
{
    // Compiles the empty script only so that Find can see the constants; nothing is executed.
    ASSERT_TRUE(report->SetUpScript());
    // Each case gives the name the script sees, the variant type it must have, and its value read
    // as a double.
    struct Case {
        const char *name;
        VarType type;
        double value;
    };
    const Case cases[] = {
        {"fr01cm", VarType::Double, 3.77953},
        {"fr1cm", VarType::Currency, 37.7953},
        {"fr01in", VarType::Currency, 9.6},
        {"fr1in", VarType::Integer, 96},
        {"fr1CharX", VarType::Currency, 9.6},
        {"fr1CharY", VarType::Integer, 17},
        {"clTransparent", VarType::Integer, 536870911},
        {"crHand", VarType::Integer, 150},
        {"crFormat", VarType::Integer, 152},
        // The library's own orders: a diamond before the diagonals, a
        // client alignment after the bottom one.
        {"skTriangle", VarType::Int64, 3},
        {"skDiamond", VarType::Int64, 4},
        {"skDiagonal1", VarType::Int64, 5},
        {"skDiagonal2", VarType::Int64, 6},
        {"baBottom", VarType::Int64, 5},
        {"baClient", VarType::Int64, 6},
        {"smWhenOverlapped", VarType::Int64, 2},
        {"smMaxHeight", VarType::Int64, 2},
        {"dmSimplex", VarType::Int64, 3},
        {"fsDouble", VarType::Int64, 5},
        {"haBlock", VarType::Int64, 3},
        {"vaCenter", VarType::Int64, 2},
        {"zmManyPages", VarType::Int64, 3},
        {"ppEven", VarType::Int64, 2},
        {"rbCurrent", VarType::Int64, 1},
        {"reCount", VarType::Int64, 2},
        {"fftBoolean", VarType::Int64, 2},
        {"fkBoolean", VarType::Int64, 3},
        // Sets: a bit each.
        {"ftBottom", VarType::Int64, 8},
        {"rfDontDelete", VarType::Int64, 8},
        {"fsx15cpi", VarType::Int64, 256},
        {"pbPrint", VarType::Int64, 1},
        {"pbOutline", VarType::Int64, 64},
        {"pbTree", VarType::Int64, 64},
        {"pbPageSetup", VarType::Int64, 128},
        {"pbExportQuick", VarType::Int64, 2048},
        {"pbRefresh", VarType::Int64, 4096},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script::TfsCustomVariable *v = report->Script().Find(c.name);
        ASSERT_NE(v, nullptr);
        const Variant value = v->GetValue();
        // Rows typed Int64 are checked by value only, while every other row must also match the
        // type exactly: fr01in must be Currency 9.6, but fr1in must be Integer 96.
        if (c.type != VarType::Int64)
            EXPECT_EQ(value.type(), c.type);
        // EXPECT_DOUBLE_EQ allows only a few ULPs, so fr01cm must equal 3.77953 almost exactly
        // when read as a double.
        EXPECT_DOUBLE_EQ(value.toDouble(), c.value);
        // Every listed name must be read-only from the script.
        EXPECT_TRUE(v->IsReadOnly);
    }
}

TEST_F(ScriptReportClasses, MembersBoundByHand)
{
    // Total exists before the run, so the script's Variables['Total'] := 5 overwrites it and
    // Report.Calc('<Total> * 2') sees 5 * 2 = 10.
    report->Variables().SetVariable(QStringLiteral("Total"), Variant(1));
    run(QStringLiteral("var kind, year, month, day, choice, calc, lines, parentName, children, found: Variant;\r\n"
                       "begin\r\n"
                       "  Memo1.Lines.Add('x');\r\n"
                       "  lines := Memo1.Lines.Count;\r\n"
                       "  Memo1.TagStr := 'tag';\r\n"
                       "  Variables['Total'] := 5;\r\n"
                       "  Shape1.Shape := skDiagonal1;\r\n"
                       "  year := YearOf(EncodeDate(2005, 3, 15));\r\n"
                       "  month := MonthOf(EncodeDate(2005, 3, 15));\r\n"
                       "  day := DayOf(EncodeDate(2005, 3, 15));\r\n"
                       "  choice := IIF(2 > 1, 'x', 'y');\r\n"
                       "  calc := Report.Calc('<Total> * 2');\r\n"
                       "  parentName := Memo1.Parent.Name;\r\n"
                       "  children := MasterData1.Objects.Count;\r\n"
                       "  found := Page1.FindObject('Shape1') = Shape1;\r\n"
                       "  MasterData1.SetBounds(1, 2, 300, 40);\r\n"
                       "end."));
    // Lines.Add appends after the existing "first", and the text then ends in a line break:
    // "first\r\nx\r\n", with Count 2.
    EXPECT_EQ(memo->Text(), QStringLiteral("first\r\nx\r\n"));
    EXPECT_EQ(global("lines").toInt(), 2);
    EXPECT_EQ(memo->TagStr(), QStringLiteral("tag"));
    EXPECT_EQ(report->Variables().Variables(QStringLiteral("Total")).toInt(), 5);
    // Comparing with the C++ skDiagonal1 checks that the script constant, 5 in the table above, is
    // the same number the library's enumeration uses.
    EXPECT_EQ(shape->Shape, skDiagonal1) << "the script's value is the library's";
    EXPECT_EQ(global("year").toInt(), 2005);
    EXPECT_EQ(global("month").toInt(), 3);
    EXPECT_EQ(global("day").toInt(), 15);
    EXPECT_EQ(global("choice").toString(), QStringLiteral("x")) << "the report's IIF, not the declaration";
    EXPECT_EQ(global("calc").toInt(), 10);
    EXPECT_EQ(global("parentName").toString(), QStringLiteral("MasterData1"));
    // Memo1 and Shape1, created on MasterData1 in SetUp, are its two objects.
    EXPECT_EQ(global("children").toInt(), 2);
    EXPECT_TRUE(global("found").toBool());
    // Only Top and Height of SetBounds(1, 2, 300, 40) are asserted.
    EXPECT_DOUBLE_EQ(band->Top(), 2);
    EXPECT_DOUBLE_EQ(band->Height(), 40);
}

TEST_F(ScriptReportClasses, MemoTextAndLinesAndTerminated)
{
    // A second memo on the same band, whose Lines the script assigns to Memo1.
    auto *other = new TfrxMemoView(band);
    other->SetName(QStringLiteral("Memo2"));
    other->SetText(QStringLiteral("a\r\nb"));
    run(QStringLiteral("begin\r\n"
                       "  Memo1.Text := 'Итого';\r\n"
                       "  Shape1.TagStr := Memo1.Text;\r\n"
                       "  Memo1.Lines := Memo2.Lines;\r\n"
                       "  Report.Terminated := True;\r\n"
                       "  Memo1.TagStr := 'not reached';\r\n"
                       "end."));
    // Reading Memo1.Text back adds a trailing line break, and that is what Shape1.TagStr receives.
    // The Cyrillic text checks that non-ASCII strings pass through the script unchanged.
    EXPECT_EQ(shape->TagStr(), QStringLiteral("Итого\r\n"));
    // Assigning Lines copies Memo2's two lines "a" and "b", and the text again ends in a line
    // break.
    EXPECT_EQ(memo->Text(), QStringLiteral("a\r\nb\r\n"));
    EXPECT_TRUE(report->Terminated());
    // TagStr stays empty because setting Report.Terminated stops the script before its next
    // statement.
    EXPECT_TRUE(memo->TagStr().isEmpty()) << "the run stops where the script asked";
}

TEST_F(ScriptReportClasses, LoadingAMissingFileIsNoError)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.fr3"));
    // The script still compiles and runs; LoadFromFile on a file that does not exist only returns
    // False.
    run(QStringLiteral("var ok: Variant;\r\nbegin\r\n  ok := Report.LoadFromFile('%1');\r\nend.").arg(missing));
    EXPECT_FALSE(global("ok").toBool());
    // The result must be a real Boolean, not a number that converts to false.
    EXPECT_TRUE(global("ok").type() == VarType::Boolean);
}

// A picture the template's script names by a relative name, with
// backslashes as on Windows, lies in the template's folder, whatever the
// current folder is: a template carries its pictures along.
TEST_F(ScriptReportClasses, APictureNamedRelativelyLiesInTheTemplatesFolder)
{
    QTemporaryDir dir;
    // The folder names are Cyrillic, so non-ASCII paths are exercised too.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Шаблоны/pics")));
    // A bitmap of 2 x 1 pixels, 24 bits: the file header, the information
    // header, one row of 6 bytes padded to 8.
    QByteArray bmp(62, '\0');
    // Writes v into the four bytes starting at offset at, lowest byte first.
    const auto put32 = [&bmp](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
    };
    bmp[0] = 'B', bmp[1] = 'M';
    put32(2, 62), put32(10, 54), put32(14, 40), put32(18, 2), put32(22, 1);
    bmp[26] = 1, bmp[28] = 24;
    put32(34, 8);
    // The file lies in pics under the template's folder, which is where the script's relative name
    // must lead.
    QFile file(dir.filePath(QStringLiteral("Шаблоны/pics/map.bmp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bmp) == bmp.size());
    file.close();

    auto *picture = new TfrxPictureView(band);
    picture->SetName(QStringLiteral("Picture1"));
    report->ScriptText()->SetText(QStringLiteral("begin\r\n  Picture1.LoadFromFile('pics\\map.bmp');\r\nend."));
    const QString fr3 = dir.filePath(QStringLiteral("Шаблоны/План.fr3"));
    // Saving also stores the script text, so the loaded copy below runs the same LoadFromFile
    // call.
    report->SaveToFile(fr3);

    // A separate report loaded from the saved file, so the relative name must be resolved from
    // that file's folder.
    TfrxReport loaded(lib);
    loaded.EngineOptions()->NewSilentMode = simSilent;
    ASSERT_TRUE(loaded.LoadFromFile(fr3));
    ASSERT_TRUE(loaded.SetUpScript()) << loaded.Errors().join(u'\n').toStdString();
    loaded.Script().Execute();
    const auto *view = dynamic_cast<const TfrxPictureView *>(loaded.FindObject(QStringLiteral("Picture1")));
    ASSERT_TRUE(view);
    // Width 2 and height 1 match the header written above, so the file was both found and decoded.
    EXPECT_EQ(view->Picture()->Width(), 2);
    EXPECT_EQ(view->Picture()->Height(), 1);
}

TEST_F(ScriptReportClasses, DataSetMembers)
{
    // Values come from OnGetValue rather than stored rows; RangeEnd reCount with RangeEndCount 3
    // makes the set three records long.
    auto *rows = new TfrxUserDataSet(report.get());
    rows->SetName(QStringLiteral("Rows"));
    rows->Fields()->Add(QStringLiteral("N"));
    rows->Fields()->Add(QStringLiteral("Title"));
    rows->RangeEnd = reCount;
    rows->RangeEndCount = 3;
    // Reads the current RecNo: N yields RecNo * 10 and any other field yields "т" plus RecNo.
    // After First and one Next, RecNo is 1, so N is 10 and Title is "т1".
    rows->OnGetValue = [rows](const QString &field, Variant &value) {
        value = field == QLatin1String("N") ? Variant(rows->RecNo * 10)
                                            : Variant(QStringLiteral("т%1").arg(rows->RecNo));
    };
    // Adding the set to DataSets lets Report.GetDataset('Rows') find it by name.
    report->DataSets().Add()->SetDataSet(rows);
    run(QStringLiteral("var ds: TfrxDataSet; fields: TStringList;\r\n"
                       "  records, fieldValue, text, recNo, ended, has, kind: Variant;\r\n"
                       "begin\r\n"
                       "  ds := Report.GetDataset('Rows');\r\n"
                       "  records := ds.RecordCount;\r\n"
                       "  ds.First;\r\n"
                       "  ds.Next;\r\n"
                       "  recNo := ds.RecNo;\r\n"
                       "  fieldValue := ds.Value['N'];\r\n"
                       "  text := ds.DisplayText['Title'];\r\n"
                       "  kind := ds.FieldType['N'] = fftNumeric;\r\n"
                       "  ds.Next;\r\n"
                       "  ds.Next;\r\n"
                       "  ended := ds.Eof;\r\n"
                       "  has := ds.HasField('Title') and not ds.HasField('Nothing');\r\n"
                       "  fields := TStringList.Create;\r\n"
                       "  ds.GetFieldList(fields);\r\n"
                       "  Memo1.Text := fields.Text;\r\n"
                       "  fields.Free;\r\n"
                       "end."));
    EXPECT_EQ(global("records").toInt(), 3);
    // First gives record 0, so one Next gives RecNo 1: records are counted from zero.
    EXPECT_EQ(global("recNo").toInt(), 1);
    EXPECT_EQ(global("fieldValue").toInt(), 10);
    EXPECT_EQ(global("text").toString(), QStringLiteral("т1"));
    EXPECT_TRUE(global("kind").toBool());
    // After First and three Next calls the set has moved past its three records, so Eof is true.
    EXPECT_TRUE(global("ended").toBool());
    EXPECT_TRUE(global("has").toBool());
    // GetFieldList gives the fields in the order they were added, one per line.
    EXPECT_EQ(memo->Text(), QStringLiteral("N\r\nTitle\r\n"));
}

TEST_F(ScriptReportClasses, WideStringsList)
{
    memo->SetText(QStringLiteral("one\r\ntwo"));
    // Trace: "one","two" becomes one,between,two after Insert(1); Insert(3) at Count appends,
    // giving one,between,two,last; the assignment gives ONE,between,two,last; IndexOf('two') is 2;
    // Delete(2) leaves ONE,between,last, three lines.
    run(QStringLiteral("var a, b, c, d: Variant;\r\n"
                       "begin\r\n"
                       "  Memo1.Lines.Insert(1, 'between');\r\n"
                       "  Memo1.Lines.Insert(3, 'last');\r\n"
                       "  Memo1.Lines[0] := 'ONE';\r\n"
                       "  a := Memo1.Lines[1];\r\n"
                       "  b := Memo1.Lines.IndexOf('two');\r\n"
                       "  Memo1.Lines.Delete(2);\r\n"
                       "  c := Memo1.Lines.Count;\r\n"
                       "  d := Memo1.Lines.Text;\r\n"
                       "end."));
    EXPECT_EQ(global("a").toString(), QStringLiteral("between"));
    EXPECT_EQ(global("b").toInt(), 2);
    EXPECT_EQ(global("c").toInt(), 3);
    EXPECT_EQ(global("d").toString(), QStringLiteral("ONE\r\nbetween\r\nlast\r\n"));
}

// A page built by its script: rows shown by hand with an anchor, an outline
// entry and a report variable each, a page break, a band that shows a date
// part, the report's IIF and an anchor's page, a line added to the last row
// and a stop after it.
TEST_F(ScriptReportClasses, ScriptBuildsThePagesByHand)
{
    // Zero margins, so bands on the prepared pages start at top 0, as the expected list below
    // shows.
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
    page->SetPaperWidth(100 / fr01cm);
    page->SetPaperHeight(100 / fr01cm);
    band->SetBounds(0, 0, 100, 30);
    memo->SetBounds(0, 0, 50, 10);
    shape->SetBounds(60, 0, 10, 10);
    auto *extra = new TfrxChild(page);
    extra->SetName(QStringLiteral("Extra"));
    // Extra's own Top of 50 does not decide where it appears: ShowBand puts it straight after Row
    // 3, at 30.
    extra->SetBounds(0, 50, 100, 10);
    auto *extraMemo = new TfrxMemoView(extra);
    extraMemo->SetName(QStringLiteral("ExtraMemo"));
    extraMemo->SetBounds(0, 0, 100, 10);
    // The page names the script procedure to run while it is built. The prepared pages hold only
    // the bands that this procedure shows.
    page->OnManualBuild = QStringLiteral("Page1OnManualBuild");
    // Trace: rows 1 and 2 go to page 1 at tops 0 and 30, and NewPage follows row 2. Row 3 goes to
    // page 2 at 0, then Extra at 30, then Row 4 at 40. Setting Terminated at i = 4 ends the loop.
    // GetAnchorPage('ROW3') must give 2 even though the anchor was added as 'row3'.
    // Outline.LevelUp after each AddItem keeps the entries on one level.
    report->ScriptText()->SetText(
        u"procedure Page1OnManualBuild(Sender: TfrxComponent);\r\n"
        u"var i: Integer;\r\n"
        u"begin\r\n"
        u"  i := 0;\r\n"
        u"  while not Report.Terminated do\r\n"
        u"  begin\r\n"
        u"    i := i + 1;\r\n"
        u"    Engine.AddAnchor('row' + IntToStr(i));\r\n"
        u"    Outline.AddItem('Row ' + IntToStr(i));\r\n"
        u"    Outline.LevelUp;\r\n"
        u"    Report.Variables['Shown'] := i;\r\n"
        u"    Memo1.Text := 'Row ' + VarToStr(Report.Variables['Shown']);\r\n"
        u"    if i = 4 then Memo1.Lines.Add('last');\r\n"
        u"    Engine.ShowBand(MasterData1);\r\n"
        u"    if i = 2 then Engine.NewPage;\r\n"
        u"    if i = 3 then\r\n"
        u"    begin\r\n"
        u"      ExtraMemo.Text := IntToStr(YearOf(EncodeDate(2005, 3, 15))) + ' ' +\r\n"
        u"        IIF(Engine.GetAnchorPage('ROW3') = 2, 'row3 on page 2', 'row3 elsewhere');\r\n"
        u"      Engine.ShowBand(Extra);\r\n"
        u"    end;\r\n"
        u"    if i = 4 then Report.Terminated := True;\r\n"
        u"  end;\r\n"
        u"end;\r\n"
        u"\r\n"
        u"begin\r\n"
        u"end.");
    // Terminated set by the script stays true after the build.
    report->BuildReport();
    ASSERT_TRUE(report->Errors().isEmpty()) << report->Errors().join(u'\n').toStdString();
    EXPECT_TRUE(report->Terminated());

    // The prepared pages, written as the ".fp3" file and read back.
    platform::classlib::TMemoryStream fp3;
    // Rewinding after the save lets a separate report read the stream from its start, so the
    // checks below see only what survives saving.
    report->PreviewPages()->SaveToStream(fp3);
    fp3.SetPosition(0);
    TfrxReport viewer(lib);
    TfrxCustomPreviewPages *pages = viewer.PreviewPages();
    pages->LoadFromStream(fp3);
    QStringList bands;
    for (int i = 0; i < pages->PageCount(); ++i)
        for (TfrxComponent *b : pages->GetPage(i)->Objects()) {
            QStringList texts;
            for (TfrxComponent *o : b->Objects())
                if (auto *m = dynamic_cast<TfrxCustomMemoView *>(o))
                    texts << m->Text().trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("/"));
            // One line per band: the page counted from 1, the class, the top, and its memo texts,
            // with line breaks shown as "/" and memos joined by "|". Shapes add no text.
            bands << QStringLiteral("%1 %2 %3 %4").arg(i + 1).arg(b->className()).arg(b->Top()).arg(texts.join(u'|'));
        }
    EXPECT_EQ(bands, (QStringList{QStringLiteral("1 TfrxMasterData 0 Row 1"),
                                  QStringLiteral("1 TfrxMasterData 30 Row 2"),
                                  QStringLiteral("2 TfrxMasterData 0 Row 3"),
                                  QStringLiteral("2 TfrxChild 30 2005 row3 on page 2"),
                                  QStringLiteral("2 TfrxMasterData 40 Row 4/last")}));

    // Four entries side by side, each where its row went.
    TfrxCustomOutline *outline = pages->Outline;
    // Moves to the top level before counting, so the four entries must all lie there.
    outline->LevelRoot();
    ASSERT_EQ(outline->ItemCount(), 4);
    // Page indexes here count from 0, while GetAnchorPage below counts from 1: row4 is at index 1
    // and on page 2.
    const struct {
        const char *text;
        int page, top;
    } entries[] = {{"Row 1", 0, 0}, {"Row 2", 0, 30}, {"Row 3", 1, 0}, {"Row 4", 1, 40}};
    for (int i = 0; i < 4; ++i) {
        QString text;
        int pageIndex = -1, top = -1;
        // GetItem fills the three values by reference; the -1 starting values show an item that
        // was not filled.
        outline->GetItem(i, text, pageIndex, top);
        EXPECT_EQ(text, QString::fromLatin1(entries[i].text));
        EXPECT_EQ(pageIndex, entries[i].page) << entries[i].text;
        EXPECT_EQ(top, entries[i].top) << entries[i].text;
    }
    // GetAnchorPage is called on TfrxPreviewPages, so the cast must succeed.
    auto *prepared = dynamic_cast<TfrxPreviewPages *>(pages);
    ASSERT_NE(prepared, nullptr);
    // The anchors were added as 'row' plus the number, and these lookups use the same lowercase
    // names.
    EXPECT_EQ(prepared->GetAnchorPage(QStringLiteral("row4")), 2);
    EXPECT_EQ(prepared->GetAnchorPage(QStringLiteral("row1")), 1);
}

} // namespace
