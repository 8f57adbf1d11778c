// What the designer relies on of the report engine: unique names across the
// report's pages, the page list and page operations, the dictionary's
// category and alias queries, disabled data sets, numbers with either
// separator, stream strings, font style bits and the page script's editor
// hook; and how the designer finds its page again after a build.

#include "DesignFixture.h"

#include "reports/language/ReportUtils.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/ReportStreams.h"

#include <QBuffer>

using namespace designtest;

namespace {

// Adds nothing to DesignFixture; the tests use its one-page report and host.
class EngineContract : public DesignFixture {};

// CreateUniqueName looks at names on every page, ignoring case: Memo1 and memo2 are taken, so the
// fresh memo gets Memo3.
TEST_F(EngineContract, UniqueNamesCountOverEveryPageAndRunOutAt10000)
{
    report.Pages.push_back(std::make_unique<TfrPage>(lib));
    add(gtMemo, 0, 0, 10, 10, "Memo1");
    report.Pages[1]->Add(reports::CreateViewOfType(gtMemo, QString(), lib))->Name = "memo2";
    auto fresh = reports::CreateViewOfType(gtMemo, QString(), lib);
    fresh->CreateUniqueName();
    EXPECT_EQ(fresh->Name, "Memo3");

    auto band = reports::CreateViewOfType(gtBand, QString(), lib);
    band->BaseName = "X";
    // X1 through X10000 are all taken, so no name is left; the band ends up with an empty name
    // rather than keeping "Old".
    for (int i = 1; i <= 10000; ++i)
        report.Pages[1]->Add(reports::CreateViewOfType(gtLine, QString(), lib))->Name = "X" + QString::number(i);
    band->Name = "Old";
    band->CreateUniqueName();
    EXPECT_EQ(band->Name, "");
}

TEST_F(EngineContract, PagesAreAddedDeletedMovedAndNamed)
{
    report.Pages.clear();
    reports::AddTemplatePage(report)->Name = "A";
    reports::AddTemplatePage(report)->Name = "B";
    reports::AddTemplatePage(report)->Name = "C";
    // Moving index 0 to 2 turns A, B, C into B, C, A.
    report.MovePage(0, 2);
    EXPECT_EQ(report.Pages[0]->Name, "B");
    EXPECT_EQ(report.Pages[2]->Name, "A");
    // The move to 7 and the deletion at 5 are out of range and change nothing.
    report.MovePage(0, 7); // out of range: nothing
    report.DeletePage(1);
    ASSERT_EQ(report.Pages.size(), 2u);
    EXPECT_EQ(report.Pages[1]->Name, "A");
    report.DeletePage(5);
    EXPECT_EQ(report.Pages.size(), 2u);
    report.Pages[1]->Name = "Page1";
    // Page names count across the report: Page1 is taken, so Page2 is chosen.
    report.Pages[0]->CreateUniqueName(report);
    EXPECT_EQ(report.Pages[0]->Name, "Page2");
}

TEST_F(EngineContract, PageObjectsAreFoundByIdDeletedAndCleared)
{
    TfrView *a = add(gtMemo, 0, 0, 10, 10, "A");
    TfrView *b = add(gtLine, 0, 0, 10, 0, "B");
    EXPECT_NE(a->ID, b->ID);
    // FindObjectByID returns the object's index in the list, or -1; the index shifts to 0 once the
    // object before it is deleted.
    EXPECT_EQ(page().FindObjectByID(b->ID), 1);
    EXPECT_EQ(page().FindObjectByID(-5), -1);
    page().Delete(0);
    EXPECT_EQ(page().FindObjectByID(b->ID), 0);
    page().Delete(3);
    EXPECT_EQ(page().Objects.size(), 1u);
    page().Clear();
    EXPECT_TRUE(page().Objects.empty());
}

TEST_F(EngineContract, DictionaryCategoriesAndAliases)
{
    TfrDataDictionary d(lib, &report);
    d.Variables.SetVariable(" Map", Variant(QString()));
    d.Variables.SetVariable("Scale", Variant(QString("500")));
    d.Variables.SetVariable("Area", Variant(QString("1")));
    d.Variables.SetVariable(" Owner", Variant(QString()));
    d.Variables.SetVariable("Name", Variant(QString("x")));
    d.Variables.SetVariable("", Variant(QString()));
    d.Variables.SetVariable("Lost", Variant(QString()));
    EXPECT_EQ(d.GetCategoryList(), (QStringList{"Map", "Owner"}));
    // Category lookup ignores case and lists the variables up to the next header, so Map holds
    // Scale and Area.
    EXPECT_EQ(d.GetVariablesInCategory("map"), (QStringList{"Scale", "Area"}));
    // Stops at an empty name too.
    EXPECT_EQ(d.GetVariablesInCategory("OWNER"), (QStringList{"Name"}));
    EXPECT_TRUE(d.GetVariablesInCategory("None").isEmpty());

    d.FieldAliases.SetVariable("Parcels", Variant(QString("Участки")));
    d.FieldAliases.SetVariable("Parcels.AREA", Variant(QString("Площадь")));
    d.BandDatasources.SetVariable("frDBDataSet1", Variant(QString("Участки в отчете")));
    // Alias lookup ignores case, and an unknown alias comes back unchanged. GetShortAliasName
    // gives only the field part of the "Parcels.AREA" key.
    EXPECT_EQ(GetAliasName(d, "участки"), "Parcels");
    EXPECT_EQ(GetRealName(d, "Parcels"), "Участки");
    EXPECT_EQ(GetShortAliasName(d, "Площадь"), "AREA");
    EXPECT_EQ(GetAliasName(d, "Unknown"), "Unknown");
    // GetRealName also consults BandDatasources, so the band alias round-trips to frDBDataSet1.
    EXPECT_EQ(GetBandDatasourceAlias(d, "Участки в отчете"), "frDBDataSet1");
    EXPECT_EQ(GetRealName(d, "frDBDataSet1"), "Участки в отчете");
    EXPECT_EQ(GetBandDatasourceAlias(d, GetRealName(d, "frDBDataSet1")), "frDBDataSet1");
}

TEST_F(EngineContract, DisabledDataSetsMatchByPrefixOrWholeName)
{
    TfrDataDictionary d(lib, &report);
    // "Temp*" disables any name with that prefix, and "parcels" disables only that whole name in
    // any case, so Parcels2 and Tem stay enabled.
    d.DisabledDatasets = QStringList{"Temp*", "parcels"};
    struct Case {
        const char *name;
        bool enabled;
    };
    const Case cases[] = {{"Temp", false}, {"Temporary", false}, {"PARCELS", false},
                          {"Parcels2", true}, {"Tem", true},     {"Owners", true}};
    for (const Case &k : cases)
        EXPECT_EQ(d.IsDatasetEnabled(k.name), k.enabled) << k.name;
}

TEST(EngineHelpers, NumbersStreamStringsAndFontStyles)
{
    // Either a comma or a dot is accepted, and surrounding spaces are ignored; trailing words
    // throw.
    EXPECT_DOUBLE_EQ(reports::StrToFloatAnySeparator("3,25"), reports::StrToFloatAnySeparator(" 3.25 "));
    EXPECT_ANY_THROW(reports::StrToFloatAnySeparator("3 apples"));

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    reports::WriteStreamString(buffer, "Ab");
    // Five bytes for a two-letter string: the letters follow two leading bytes, and a zero byte
    // ends them.
    EXPECT_EQ(bytes, QByteArray("\x02\x00" "Ab\x00", 5));

    // Library bits: 1 italic, 2 bold, 4 underline, 8 strike-out; the font
    // style set: 1 bold, 2 italic, 4 underline, 8 strike-out.
    const std::pair<int, int> styles[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {4, 4}, {8, 8}, {13, 14}};
    for (const auto &[bits, style] : styles) {
        EXPECT_EQ(reports::BitsToFontStyle(bits), style) << bits;
        EXPECT_EQ(reports::FontStyleToBits(style), bits) << style;
    }
}

TEST_F(EngineContract, ThePageScriptIsEditedThroughTheDesignersHook)
{
    page().Script = QStringList{"begin", "end"};
    page().EditScript(); // no editor installed: nothing happens
    EXPECT_EQ(page().Script.size(), 2);
    reports::ReportLibrary &lib = report.Library();
    QStringList seen;
    // The hook receives the page as the control whose script it may change; the test clears the
    // hook before asserting, so the library is left without one.
    lib.ScriptEditor = [&seen](reports::ReportDesigner *, reports::Control &script) {
        seen = script.Script;
        script.Script << "// edited";
    };
    page().EditScript();
    lib.ScriptEditor = nullptr;
    EXPECT_EQ(seen, (QStringList{"begin", "end"}));
    EXPECT_EQ(page().Script.back(), "// edited");
}

// After a save and reload the old objects are gone, so the controller finds the page again by
// index and clears the selection.
TEST_F(EngineContract, AfterABuildThePageIsFoundAgainByIndexWithNothingSelected)
{
    report.Pages.push_back(std::make_unique<TfrPage>(lib));
    report.Pages[1]->Add(reports::CreateViewOfType(gtMemo, QString(), lib))->Name = "Memo1";
    DesignController &c = start();
    c.ShowPage(1);
    c.SelectObject("memo1");
    ASSERT_EQ(c.SelectedCount(), 1);
    EXPECT_EQ(report.Library().State.DesignerPage, report.Pages[1].get());

    // A build saves the template and loads it back: new pages, new objects.
    QBuffer saved;
    saved.open(QIODevice::ReadWrite);
    reports::SaveTemplatePages(report, saved);
    saved.seek(0);
    reports::LoadTemplatePages(report, saved);
    c.PageReloaded();
    EXPECT_EQ(c.ShownPageIndex(), 1);
    EXPECT_EQ(c.ShownPage(), report.Pages[1].get());
    EXPECT_EQ(c.SelectedCount(), 0);
    EXPECT_EQ(c.SingleSelected(), nullptr);
    EXPECT_EQ(report.Library().State.DesignerPage, report.Pages[1].get());
    EXPECT_EQ(c.SelectedObjects().size(), 0u);

    // A report left with fewer pages shows its last one.
    report.DeletePage(1);
    // With page 1 deleted, the index falls back to the last page, 0.
    c.PageReloaded();
    EXPECT_EQ(c.ShownPageIndex(), 0);
}

TEST_F(EngineContract, SelectObjectByNameOrPageNumber)
{
    report.Pages.push_back(std::make_unique<TfrPage>(lib));
    add(gtMemo, 0, 0, 10, 10, "Memo1");
    DesignController &c = start();
    // SelectObject matches names in any case; "PageN" shows page N counted from 1, and a missing
    // page or name gives false.
    EXPECT_TRUE(c.SelectObject("MEMO1"));
    EXPECT_EQ(c.SingleSelected(), page().Objects[0].get());
    EXPECT_TRUE(c.SelectObject("Page2"));
    EXPECT_EQ(c.ShownPageIndex(), 1);
    EXPECT_FALSE(c.SelectObject("Page3"));
    EXPECT_FALSE(c.SelectObject("Nothing"));
}

} // namespace

namespace {

TEST_F(EngineContract, BandTitlesCanBeSwitchedOff)
{
    TfrBandView *band = addBand(reports::btMasterData, 100, 40);
    reports::ReportLibrary &lib = report.Library();
    // With titles shown, the band's clip region reaches above its top of 100; switched off, it
    // starts exactly at 100. The flag is restored before the checks.
    const QRect withTitle = band->GetClipRgn(false).boundingRect();
    lib.ShowBandTitles = false;
    const QRect without = band->GetClipRgn(false).boundingRect();
    lib.ShowBandTitles = true;
    EXPECT_LT(withTitle.top(), 100);
    EXPECT_EQ(without.top(), 100);
}

} // namespace
