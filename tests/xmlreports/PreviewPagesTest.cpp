// Prepared pages and their file: source pages and aliases, the difference
// elements, swapping pages out, the page cache, cut and paste, roll-back,
// band queries, anchors, the outline, page edits and the ".fp3" reader.

#include "ReportTestClasses.h"
#include "StubEngine.h"

#include "platform/Environment.h"
#include "platform/Service.h"
#include "platform/classlib/Streams.h"
#include "xmlreports/DotMatrix.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/Serializer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace xmltest;
using platform::classlib::TMemoryStream;

namespace {

using xmltest::StubEngine;

// A report with one page: a data band holding two memos, a line and a
// picture, and a page footer; the store and a stub engine attached.
struct Template {
    // Builds the template by giving each object its parent as it is made. The band sits at top 20
    // with height 40, and Memo2's text "fixed" never changes, so later pages differ only in the
    // band's top and Memo1's left and text.
    explicit Template(XmlReportLibrary &library) : report(library)
    {
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 20, 700, 40);
        memo1 = new TfrxMemoView(band);
        memo1->SetName(QStringLiteral("Memo1"));
        memo1->SetBounds(10, 0, 100, 20);
        memo2 = new TfrxMemoView(band);
        memo2->SetName(QStringLiteral("Memo2"));
        memo2->SetBounds(120, 0, 100, 20);
        memo2->SetText(QStringLiteral("fixed"));
        line = new TfrxLineView(band);
        line->SetName(QStringLiteral("Line1"));
        line->SetBounds(0, 38, 700, 0);
        picture = new TfrxPictureView(band);
        picture->SetName(QStringLiteral("Picture1"));
        picture->SetBounds(240, 0, 20, 20);
        footer = new TfrxPageFooter(page);
        footer->SetName(QStringLiteral("PageFooter1"));
        footer->SetBounds(0, 1000, 700, 30);
        page->ArrangeAlignedChildren();
        // The raw pointers are taken before the move because the unique pointers are empty once
        // AttachEngine has them; from then on the report owns both the engine and the store.
        auto engine = std::make_unique<StubEngine>(&report);
        auto store = std::make_unique<TfrxPreviewPages>(&report);
        this->engine = engine.get();
        pages = store.get();
        report.AttachEngine(std::move(engine), std::move(store));
        // With FinalPass set, AddObject records the memo texts as well; the earlier-passes test
        // shows that a non-final pass leaves them out.
        this->engine->FinalPass = true;
    }
    // A prepared page: the band at the top, the first memo with the text.
    void addPage(double top, const QString &text, double left = 10)
    {
        // Order matters: the page is started first, then the template is moved and changed, and
        // AddObject records the band as it is now, so each page element holds the state set here.
        // The page must already be a source page, or AddPage throws ClassError.
        pages->AddPage(page);
        band->SetTop(top);
        memo1->SetLeft(left);
        memo1->SetText(text);
        pages->AddObject(band);
    }

    TfrxReport report;
    TfrxReportPage *page;
    TfrxBand *band;
    TfrxMemoView *memo1, *memo2;
    TfrxLineView *line;
    TfrxPictureView *picture;
    TfrxPageFooter *footer;
    StubEngine *engine;
    TfrxPreviewPages *pages;
};

// Writes the whole store to a memory stream and returns its bytes, so two saves can be compared
// byte for byte.
QByteArray saved(TfrxPreviewPages &pages)
{
    TMemoryStream stream;
    pages.SaveToStream(stream);
    return stream.Memory();
}

// With lazy set, page elements may stay unloaded after loading until GetPage asks for them, as the
// swap test checks.
void load(TfrxPreviewPages &pages, const QByteArray &bytes, bool lazy = false)
{
    TMemoryStream stream(bytes);
    pages.LoadFromStream(stream, lazy);
}

// The object's properties as the template form writes them.
QByteArray properties(TfrxComponent *object)
{
    TfrxXMLSerializer serializer;
    serializer.Owner = object->Page();
    // The name goes in front, so two objects with equal properties still compare as different.
    return object->Name().toLatin1() + serializer.ObjectToTagText(object);
}

// Gives the page element's name followed by the names of its direct children, separated by spaces.
// A page holding one band gives "page0 b1" and an empty page gives just "page0"; memos inside a
// band are not listed.
QByteArray element(TfrxPreviewPages &pages, int index)
{
    TfrxXMLItem *page = pages.Document().Root()->FindItem("previewpages")->Items(index);
    QByteArray text = page->Name;
    for (int i = 0; i < page->Count(); ++i)
        text += ' ' + page->Items(i)->Name;
    return text;
}

class PreviewPages : public ::testing::Test {
protected:
    // Registered before each test so that files naming TfrxDMPPage can be read back.
    void SetUp() override { RegisterDotMatrixClasses(lib); }
    TestLibrary lib;
    // A comma decimal separator is in force for every test, so the tests show that floats are
    // still written with "." and that "12,5" is still read. comma is declared before pin, so it is
    // built first and outlives the ScopedService that refers to it.
    platform::DecimalSeparator comma{u','};
    platform::ScopedService<platform::DecimalSeparator> pin{comma};
};

} // namespace

TEST_F(PreviewPages, PreparedReportGoesToTheFileAndBackUnchanged)
{
    Template t(lib);
    t.pages->Initialize();
    // Registering the source page gives each object an alias made of a letter and a number counted
    // per letter: the memos get m1 and m2, the band b1 and the footer b2, the line l1 and the
    // picture p1.
    t.pages->AddSourcePage(t.page);
    EXPECT_EQ(t.memo1->Alias(), QStringLiteral("m1"));
    EXPECT_EQ(t.memo2->Alias(), QStringLiteral("m2"));
    EXPECT_EQ(t.band->Alias(), QStringLiteral("b1"));
    EXPECT_EQ(t.footer->Alias(), QStringLiteral("b2"));
    EXPECT_EQ(t.line->Alias(), QStringLiteral("l1"));
    EXPECT_EQ(t.picture->Alias(), QStringLiteral("p1"));

    // What each prepared object is when it is handed over.
    std::vector<std::vector<QByteArray>> expected;
    // 30.5 shows a fraction written with "." even under the comma separator.
    const double tops[] = {20, 30.5, 40};
    for (int i = 0; i < 3; ++i) {
        // Left runs 10, 11, 12. The first equals the template's own Left, so its m1 carries no l,
        // while the second and third pages carry l="11" and l="12".
        t.addPage(tops[i], QStringLiteral("Страница %1").arg(i + 1), 10 + i);
        // The snapshot is taken right after each page, because the same template objects are
        // changed again for the next one.
        expected.push_back({properties(t.band), properties(t.memo1), properties(t.memo2), properties(t.line),
                            properties(t.picture)});
    }
    t.pages->Finish();
    const QByteArray text = saved(*t.pages);

    // Floats with "." under a regional comma; the band always has its top,
    // the memos their text as UTF-8; only the third page may be swapped.
    EXPECT_TRUE(text.contains("<previewpages><page0><b1 t=\"20\"><m1 u=\"Страница 1\"/><m2 u=\"fixed\"/><l1/><p1/>"
                              "</b1></page0><page0><b1 t=\"30.5\"><m1 l=\"11\" u=\"Страница 2\"/>"))
        << text.constData();
    // Exactly one page element is marked ld="0", and the next check shows that it is the third.
    EXPECT_EQ(text.count("ld=\"0\""), 1);
    EXPECT_TRUE(text.contains("<page0 ld=\"0\"><b1 t=\"40\"><m1 l=\"12\"")) << text.constData();
    // A dictionary entry maps an alias to the source page index and the object name, here
    // "Page0.Memo1".
    EXPECT_TRUE(text.contains("<m1 name=\"Page0.Memo1\"/>")) << text.constData();
    EXPECT_TRUE(text.contains("<b2 name=\"Page0.PageFooter1\"/>")) << text.constData();
    EXPECT_TRUE(text.contains("<report><TfrxReport DotMatrixReport=\"0\" PreviewOptions.OutlineVisible=\"0\" "
                              "PreviewOptions.OutlineWidth=\"120\"/></report>"))
        << text.constData();
    EXPECT_TRUE(text.contains("<sourcepages><TfrxReportPage Name=\"Page1\"")) << text.constData();

    TfrxReport other(lib);
    TfrxPreviewPages copy(&other);
    load(copy, text);
    EXPECT_EQ(copy.PageCount(), 3);
    EXPECT_EQ(copy.SourcePageCount(), 1);
    // Loading moves the source pages out of the sourcepages element into objects, which leaves the
    // element empty.
    EXPECT_EQ(copy.Document().Root()->FindItem("sourcepages")->Count(), 0);
    // The alias is asked for as "M1" and still found, so the lookup ignores case.
    EXPECT_EQ(copy.AliasDictionary().GetSourceName(QStringLiteral("M1")), QStringLiteral("Page0.Memo1"));
    for (int i = 0; i < 3; ++i) {
        TfrxReportPage *page = copy.GetPage(i);
        ASSERT_NE(page, nullptr);
        auto *band = page->FindObject(QStringLiteral("MasterData1"));
        ASSERT_NE(band, nullptr);
        // The rebuilt band must match what was recorded for that page, including its top of 20,
        // 30.5 or 40.
        EXPECT_EQ(properties(band).toStdString(), expected[i][0].toStdString()) << i;
        const char *names[] = {"Memo1", "Memo2", "Line1", "Picture1"};
        for (int k = 0; k < 4; ++k) {
            TfrxComponent *object = page->FindObject(QString::fromLatin1(names[k]));
            ASSERT_NE(object, nullptr) << names[k];
            // Every object is rebuilt inside the band, not loose on the page.
            EXPECT_EQ(object->Parent(), band);
            EXPECT_EQ(properties(object).toStdString(), expected[i][k + 1].toStdString()) << i << ' ' << names[k];
        }
    }
    // Saving what was loaded gives the same bytes.
    EXPECT_EQ(saved(copy).toStdString(), text.toStdString());
}

TEST_F(PreviewPages, EarlierPassesKeepOnlyTheBaseDifferences)
{
    Template t(lib);
    t.pages->AddSourcePage(t.page);
    // The first page is recorded in a non-final pass: its m1 keeps the changed left of 15.25 but
    // has no u text, and m2 is written empty.
    t.engine->FinalPass = false;
    t.addPage(20, QStringLiteral("first pass"), 15.25);
    t.engine->FinalPass = true;
    t.addPage(20, QStringLiteral("final pass"), 15.25);
    const QByteArray text = saved(*t.pages);
    EXPECT_TRUE(text.contains("<page0><b1 t=\"20\"><m1 l=\"15.25\"/><m2/>")) << text.constData();
    // The second page is recorded in the final pass, so it carries the text as well.
    EXPECT_TRUE(text.contains("<m1 l=\"15.25\" u=\"final pass\"/>")) << text.constData();
}

TEST_F(PreviewPages, UniqueAliasesFollowTheProbe)
{
    struct Case {
        const char *what;
        std::vector<int> taken;
        const char *result;
    };
    std::vector<int> upTo300;
    for (int i = 1; i <= 300; ++i)
        upTo300.push_back(i);
    // In all four cases the alias takes the lowest number from 1 that is not taken. m7 alone
    // leaves m1 free, m1 to m5 with m200 gives m6, and 1 to 300 gives m301.
    const Case cases[] = {
        {"none", {}, "m1"},
        {"m1 to m300", upTo300, "m301"},
        {"only m7", {7}, "m1"},
        {"m1 to m5 and m200", {1, 2, 3, 4, 5, 200}, "m6"},
    };
    for (const Case &c : cases) {
        TfrxDictionary dictionary;
        for (int n : c.taken)
            dictionary.DictionaryAdd(QStringLiteral("m%1").arg(n), QStringLiteral("Page0.Memo%1").arg(n), nullptr);
        EXPECT_EQ(dictionary.CreateUniqueAlias(QStringLiteral("m")), QLatin1String(c.result)) << c.what;
    }
    TfrxDictionary dictionary;
    // DictionaryAddUnique makes the alias from the prefix, stores the entry and returns the alias;
    // an alias that was never added gives an empty string.
    EXPECT_EQ(dictionary.DictionaryAddUnique(QStringLiteral("b"), QStringLiteral("Page0.Band"), nullptr),
              QStringLiteral("b1"));
    EXPECT_EQ(dictionary.GetSourceName(QStringLiteral("b1")), QStringLiteral("Page0.Band"));
    EXPECT_EQ(dictionary.GetSourceName(QStringLiteral("b2")), QString());
}

TEST_F(PreviewPages, CutObjectsMoveToTheNextPageKeepingTheirDistances)
{
    Template t(lib);
    t.pages->AddSourcePage(t.page);
    t.pages->AddPage(t.page);
    TfrxXMLItem *page = t.pages->CurrentPageItem();
    // Three elements sit at positions 0, 1 and 2. The second one's top is written with a comma,
    // "100,5", and must be read as 100.5.
    const char *items[][2] = {{"b1", "t=\"10\""}, {"b1", "l=\"5\" t=\"100,5\""}, {"m1", "t=\"130\""}};
    for (auto &item : items) {
        TfrxXMLItem *e = page->Add();
        e->Name = item[0];
        e->Text = item[1];
    }
    const int position = 1;
    // CutObjects moves every element from the given position on into a "cutted" element, so the
    // page keeps one element and the cut holds two.
    t.pages->CutObjects(position);
    EXPECT_EQ(page->Count(), 1);
    EXPECT_EQ(t.pages->Document().Root()->FindItem("cutted")->Count(), 2);
    t.pages->AddPage(t.page);
    // Pasting at (0, 20) shifts every cut element by the same amount, taken from the first one: dx
    // = 0 - 5 = -5 and dy = 20 - 100.5 = -80.5. The cutted element is then removed.
    t.pages->PasteObjects(/*x*/ 0, /*y*/ 20);
    EXPECT_LT(t.pages->Document().Root()->Find("cutted"), 0);
    TfrxXMLItem *next = t.pages->CurrentPageItem();
    ASSERT_EQ(next->Count(), 2);
    EXPECT_EQ(next->Items(0)->Text, "l=\"0\" t=\"20\"");
    // The element without "l" counts it as 0, not as its source's Left.
    EXPECT_EQ(next->Items(1)->Text, "t=\"49.5\" l=\"-5\"");
    // Nothing cut: nothing moves.
    t.pages->PasteObjects(1, 1);
    EXPECT_EQ(next->Count(), 2);
}

TEST_F(PreviewPages, RollBackReturnsToThePassStart)
{
    {
        Template t(lib);
        t.pages->AddSourcePage(t.page);
        t.pages->BeginPass();
        t.addPage(20, QStringLiteral("a"));
        t.pages->AddAnchor(QStringLiteral("kept"));
        t.pages->Outline->AddItem(QStringLiteral("gone"), 0);
        // RollBackPass removes the pages and outline entries made since BeginPass, but the anchor
        // stays.
        t.pages->RollBackPass();
        TfrxXMLItem *root = t.pages->Document().Root();
        EXPECT_EQ(t.pages->PageCount(), 0);
        // With no page left, CurrentPageIndex goes back to -1.
        EXPECT_EQ(t.pages->CurrentPageIndex, -1);
        EXPECT_EQ(root->FindItem("outline")->Count(), 0);
        EXPECT_EQ(root->FindItem("anchors")->Count(), 1);
        // The next pass starts from the source pages still there.
        t.addPage(20, QStringLiteral("b"));
        t.pages->Outline->AddItem(QStringLiteral("again"), 0);
        EXPECT_EQ(root->FindItem("outline")->Count(), 1);
        EXPECT_EQ(t.pages->PageCount(), 1);
    }
    Template t(lib);
    t.pages->AddSourcePage(t.page);
    t.addPage(20, QStringLiteral("1"));
    t.addPage(20, QStringLiteral("2"));
    t.pages->BeginPass();
    // After BeginPass the second page gets a second b1. Rolling back must restore that page to its
    // single b1, not only drop pages three and four.
    t.pages->AddObject(t.band);
    t.addPage(20, QStringLiteral("3"));
    t.addPage(20, QStringLiteral("4"));
    t.pages->RollBackPass();
    EXPECT_EQ(t.pages->PageCount(), 2);
    EXPECT_EQ(t.pages->CurrentPageIndex, 1);
    EXPECT_EQ(element(*t.pages, 1), "page0 b1");
}

TEST_F(PreviewPages, AddPageReusesOrAppends)
{
    Template t(lib);
    t.pages->AddSourcePage(t.page);
    for (int i = 0; i < 3; ++i)
        t.pages->AddPage(t.page);
    // Moving the current index back makes the next AddPage reuse the following page instead of
    // appending: the count stays 3 and the index becomes 1.
    t.pages->CurrentPageIndex = 0;
    t.pages->AddPage(t.page);
    EXPECT_EQ(t.pages->PageCount(), 3);
    EXPECT_EQ(t.pages->CurrentPageIndex, 1);
    // apAppendNew appends even though a page follows, and it holds for one call only: afterwards
    // the mode is back to apReuseExisting.
    t.pages->AddPageMode = apAppendNew;
    t.pages->AddPage(t.page);
    EXPECT_EQ(t.pages->PageCount(), 4);
    EXPECT_EQ(t.pages->CurrentPageIndex, 3);
    EXPECT_EQ(t.pages->AddPageMode, apReuseExisting);
    // The reused page is not unloadable; the appended one is.
    EXPECT_FALSE(t.pages->Document().Root()->FindItem("previewpages")->Items(1)->Unloadable());
    EXPECT_TRUE(t.pages->Document().Root()->FindItem("previewpages")->Items(3)->Unloadable());
    // A page that was never registered is no source page.
    TfrxReportPage stranger;
    // The failed call adds no page.
    EXPECT_THROW(t.pages->AddPage(&stranger), platform::classlib::ClassError);
    EXPECT_EQ(t.pages->PageCount(), 4);
}

namespace {

// Six pages "page 1" ... built with the file cache (or not) and that many
// megabytes allowed in memory, the temporary file in the folder; their
// elements.
TfrxXMLItem *sixPages(Template &t, bool fileCache, int maxMemSize, const QString &folder)
{
    // The options are set before Initialize and before any page is made, so the six pages below
    // are built under them.
    t.report.EngineOptions()->UseFileCache = fileCache;
    t.report.EngineOptions()->MaxMemSize = maxMemSize;
    t.report.EngineOptions()->TempDir = folder;
    t.pages->Initialize();
    t.pages->AddSourcePage(t.page);
    for (int i = 0; i < 6; ++i)
        t.addPage(20, QStringLiteral("page %1").arg(i + 1));
    return t.pages->Document().Root()->FindItem("previewpages");
}

} // namespace

TEST_F(PreviewPages, PagesFromTheThirdOnSwapToATemporaryFile)
{
    QTemporaryDir folder;
    Template t(lib);
    TfrxXMLItem *pages = sixPages(t, true, 0, folder.path());
    // With nothing allowed in memory, the third and fourth pages are swapped out and the others
    // stay loaded.
    const bool loaded[] = {true, true, false, false, true, true};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pages->Items(i)->Loaded(), loaded[i]) << i;
    const QString temp = t.pages->Document().TempFileName();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_TRUE(temp.startsWith(folder.path()));
    EXPECT_TRUE(QFile::exists(temp));

    // Saving writes the swapped pages whole and leaves them swapped.
    const QByteArray text = saved(*t.pages);
    EXPECT_TRUE(text.contains("u=\"page 3\"")) << text.constData();
    EXPECT_TRUE(text.contains("u=\"page 4\"")) << text.constData();
    // Saving reads the swapped pages from the temporary file but does not load them back into the
    // document.
    EXPECT_FALSE(pages->Items(3)->Loaded());
    t.pages->Finish();
    TfrxReportPage *page = t.pages->GetPage(3);
    ASSERT_NE(page, nullptr);
    // Text read back from a built page ends in "\r\n".
    EXPECT_EQ(static_cast<TfrxMemoView *>(page->FindObject(QStringLiteral("Memo1")))->Text(),
              QStringLiteral("page 4\r\n"));

    TfrxReport other(lib);
    TfrxPreviewPages copy(&other);
    load(copy, text, /*lazy*/ true);
    // A lazy load leaves the third page unloaded until GetPage builds it.
    EXPECT_FALSE(copy.Document().Root()->FindItem("previewpages")->Items(2)->Loaded());
    EXPECT_EQ(static_cast<TfrxMemoView *>(copy.GetPage(2)->FindObject(QStringLiteral("Memo1")))->Text(),
              QStringLiteral("page 3\r\n"));
    EXPECT_EQ(saved(copy), text);

    // Clear deletes the temporary file and resets the count to 0 and the current index to -1.
    t.pages->Clear();
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_EQ(t.pages->PageCount(), 0);
    EXPECT_EQ(t.pages->CurrentPageIndex, -1);
}

// Without the file cache the pages stay in memory up to eight times
// MaxMemSize, then go to the temporary file as they would with it: a
// report without end no longer takes all the memory. The prepared report
// is the same either way.
TEST_F(PreviewPages, WithoutTheFileCachePagesSwapBeyondTheirCeiling)
{
    struct Case {
        const char *name;
        bool fileCache;
        int maxMemSize;
        bool loaded[6];
    };
    const Case cases[] = {
        {"the file cache, nothing allowed", true, 0, {true, true, false, false, true, true}},
        {"no file cache, nothing allowed", false, 0, {true, true, false, false, true, true}},
        {"no file cache, ten megabytes", false, 10, {true, true, true, true, true, true}},
    };
    QByteArray first;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        Template t(lib);
        // Each case gets its own folder and template, so no temporary file or page is shared
        // between cases.
        TfrxXMLItem *pages = sixPages(t, c.fileCache, c.maxMemSize, folder.path());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(pages->Items(i)->Loaded(), c.loaded[i]) << i;
        const QByteArray text = saved(*t.pages);
        // The first case's bytes are kept, and every case must save exactly those bytes.
        if (first.isEmpty())
            first = text;
        EXPECT_EQ(text, first);
        t.pages->Finish();
    }
}

TEST_F(PreviewPages, CacheKeepsFiftyPagesAndMovesAHitToTheFront)
{
    Template t(lib);
    t.pages->AddSourcePage(t.page);
    // 51 pages are made, one more than the cache holds.
    for (int i = 0; i < 51; ++i)
        t.addPage(20, QString::number(i));
    t.pages->Finish();
    for (int i = 0; i < 51; ++i)
        t.pages->GetPage(i);
    // Each GetPage that misses puts its page at the front. After reading 0 to 50 the list runs 50,
    // 49, ..., 1, and page 0 has been dropped.
    std::vector<int> cached = t.pages->CachedIndexes();
    ASSERT_EQ(cached.size(), 50u);
    EXPECT_EQ(cached.front(), 50);
    EXPECT_EQ(cached.back(), 1);
    TfrxReportPage *ten = t.pages->GetPage(10);
    // The second call returns the same object, served from the cache.
    EXPECT_EQ(t.pages->GetPage(10), ten);
    cached = t.pages->CachedIndexes();
    // Exchanged with the first entry, not moved to the front.
    EXPECT_EQ(cached[0], 10);
    // Page 10 was at index 50 - 10 = 40, so the exchange puts page 50 there and page 10 at index
    // 0; the size stays 50.
    EXPECT_EQ(cached[40], 50);
    EXPECT_EQ(cached.size(), 50u);
    // While the engine runs, the cache is not asked: a fresh page each time.
    t.engine->Running = true;
    EXPECT_NE(t.pages->GetPage(10), ten);
}

TEST_F(PreviewPages, BandQueriesOnTheCurrentPage)
{
    Template t(lib);
    t.pages->AddSourcePage(t.page);
    t.pages->AddPage(t.page);
    // A fresh page holds no band, and its lowest bottom is 0.
    EXPECT_FALSE(t.pages->BandExists(t.band));
    EXPECT_EQ(t.pages->LowestBandBottom(), 0);
    t.band->SetTop(12.5);
    t.pages->AddObject(t.band);
    t.pages->AddObject(t.footer);
    EXPECT_TRUE(t.pages->BandExists(t.band));
    TfrxPageFooter otherFooter;
    TfrxColumnFooter columnFooter;
    TfrxMasterData otherData;
    // A different page footer counts as present, while a column footer and an unnamed master data
    // band do not.
    EXPECT_TRUE(t.pages->BandExists(&otherFooter));
    EXPECT_FALSE(t.pages->BandExists(&columnFooter));
    EXPECT_FALSE(t.pages->BandExists(&otherData));
    // "12,5" and "12.5" both read; a missing h is the source's Height (40);
    // the page footer does not count.
    TfrxXMLItem *page = t.pages->CurrentPageItem();
    // 12.5 plus the source band's height of 40 gives 52.5. The footer, at 1000 with height 30,
    // would give 1030 if it counted.
    EXPECT_DOUBLE_EQ(t.pages->LowestBandBottom(), 52.5);
    page->Items(0)->SetProp("t", "12,5");
    EXPECT_DOUBLE_EQ(t.pages->LowestBandBottom(), 52.5);
    TfrxXMLItem *second = page->Add();
    second->Name = "b1";
    second->Text = "t=\"60.25\" h=\"10\"";
    // The added element gives 60.25 + 10 = 70.25, which is now the lowest bottom.
    EXPECT_DOUBLE_EQ(t.pages->LowestBandBottom(), 70.25);
    // The position equals the number of elements on the page: b1, b2 and the added b1.
    EXPECT_EQ(t.pages->CurrentPosition(), 3);
}

TEST_F(PreviewPages, AnchorsAndOutline)
{
    Template t(lib);
    t.pages->AddSourcePage(t.page);
    t.addPage(20, QStringLiteral("1"));
    // An anchor takes its top from the engine's CurY and writes it rounded, so 33.6 becomes "34".
    t.engine->CurY = 33.6;
    t.pages->AddAnchor(QStringLiteral("Глава"));
    t.addPage(20, QStringLiteral("2"));
    t.addPage(20, QStringLiteral("3"));
    t.pages->AddAnchor(QStringLiteral("глава"));
    // Names compare without regard to case, and the later anchor, on the third page, wins.
    // GetAnchorPage counts pages from 1, while the page attribute counts from 0, as the "2" below
    // shows.
    EXPECT_EQ(t.pages->GetAnchorPage(QStringLiteral("ГЛАВА")), 3);
    EXPECT_EQ(t.pages->FindAnchor(QStringLiteral("глава"))->Prop("top"), "34");
    // A missing name gives page 1 from GetAnchorPage but nullptr from FindAnchor.
    EXPECT_EQ(t.pages->GetAnchorPage(QStringLiteral("missing")), 1);
    EXPECT_EQ(t.pages->FindAnchor(QStringLiteral("missing")), nullptr);

    TfrxCustomOutline *outline = t.pages->Outline;
    outline->LevelRoot();
    // AddItem makes the new entry the current level, so A.1 goes under A, and LevelUp steps back
    // one level. Every entry here is made while the third page, index 2, is current.
    outline->AddItem(QStringLiteral("A"), 10);
    outline->AddItem(QStringLiteral("A.1"), 20);
    outline->LevelUp();
    TfrxXMLItem *a = outline->CurrentOutlinePosition();
    outline->LevelUp();
    outline->AddItem(QStringLiteral("B \"quoted\""), 30);
    outline->AddItem(QStringLiteral("B.1"), 40);
    outline->LevelRoot();
    // The root holds A and B; A.1 and B.1 are their children.
    EXPECT_EQ(outline->ItemCount(), 2);
    // The entry after A and its subtree go to the next page, B at top 5.
    outline->ShiftItem(a->Parent(), 5);
    EXPECT_EQ(outline->ItemCount(), 2);
    QString text;
    int page = -1, top = -1;
    // B moves to page 3 at top 5, and its child B.1 moves by the same -25: 40 - 25 = 15, also on
    // page 3.
    outline->GetItem(1, text, page, top);
    EXPECT_EQ(text, QStringLiteral("B \"quoted\""));
    EXPECT_EQ(page, 3);
    EXPECT_EQ(top, 5);
    outline->LevelDown(1);
    outline->GetItem(0, text, page, top);
    EXPECT_EQ(page, 3);
    EXPECT_EQ(top, 15);
    outline->LevelRoot();
    outline->LevelDown(0);
    // A.1 comes before the shifted entry, so it keeps page 2 and top 20.
    outline->GetItem(0, text, page, top);
    EXPECT_EQ(text, QStringLiteral("A.1"));
    EXPECT_EQ(page, 2);
    EXPECT_EQ(top, 20);
    // The last entry has nothing after it; the outline element's own
    // neighbours are no entries.
    outline->ShiftItem(t.pages->Document().Root()->FindItem("outline"), 0);
    // Shifting the outline element itself leaves the anchor on page "2".
    EXPECT_EQ(t.pages->FindAnchor(QStringLiteral("глава"))->Prop("page"), "2");

    // Outline and anchors come back from the file.
    TfrxReport other(lib);
    TfrxPreviewPages copy(&other);
    load(copy, saved(*t.pages));
    EXPECT_EQ(copy.GetAnchorPage(QStringLiteral("глава")), 3);
    copy.Outline->LevelRoot();
    EXPECT_EQ(copy.Outline->ItemCount(), 2);
}

// The file says utf-8 and holds UTF-8: outline and anchor texts and the
// source pages' string properties in Cyrillic were Windows-1251 bytes, which
// no other XML reader took. A second reader (Qt's stream reader) reads the
// file whole and finds the texts; a file written the old way still reads.
TEST_F(PreviewPages, PreparedReportIsTheUtf8ItDeclaresAndOldFilesStillRead)
{
    Template t(lib);
    t.page->OutlineText = QStringLiteral("'Лист ' + IntToStr(<Page#>)");
    t.memo2->SetTagStr(QStringLiteral("Ділянка «№ 5»"));
    t.pages->AddSourcePage(t.page);
    t.addPage(20, QStringLiteral("1"));
    t.pages->Outline->LevelRoot();
    t.pages->Outline->AddItem(QStringLiteral("Бумага"), 20);
    t.pages->Outline->AddItem(QStringLiteral("А4 офисная"), 40);
    t.engine->CurY = 60;
    t.pages->AddAnchor(QStringLiteral("Карандаши"));
    t.pages->Finish();
    const QByteArray text = saved(*t.pages);
    // The declaration must come first for the file to claim utf-8.
    ASSERT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));

    QXmlStreamReader xml(text);
    QStringList outline, anchors;
    QString pageOutline, tag;
    QStringList path;
    // A stack of element names tells outline items from anchor items. The end element pops before
    // the start test, and QXmlStreamReader reports an end for empty elements too, so the stack
    // stays balanced.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement())
            path.removeLast();
        if (!xml.isStartElement())
            continue;
        path << xml.name().toString();
        const QXmlStreamAttributes a = xml.attributes();
        if (path.contains(QLatin1String("outline")) && xml.name() == QLatin1String("item"))
            outline << a.value(QLatin1String("text")).toString();
        else if (path.contains(QLatin1String("anchors")) && xml.name() == QLatin1String("item"))
            anchors << a.value(QLatin1String("text")).toString();
        else if (xml.name() == QLatin1String("TfrxReportPage"))
            pageOutline = a.value(QLatin1String("OutlineText")).toString();
        else if (a.value(QLatin1String("Name")) == QLatin1String("Memo2"))
            tag = a.value(QLatin1String("TagStr")).toString();
    }
    // No error means the second reader got through the whole file.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at " << xml.characterOffset();
    EXPECT_EQ(outline, QStringList({QStringLiteral("Бумага"), QStringLiteral("А4 офисная")}));
    EXPECT_EQ(anchors, QStringList{QStringLiteral("Карандаши")});
    EXPECT_EQ(pageOutline, QStringLiteral("'Лист ' + IntToStr(<Page#>)"));
    EXPECT_EQ(tag, QStringLiteral("Ділянка «№ 5»"));

    // The same texts as an earlier version wrote them, in Windows-1251.
    const QByteArray old =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><preparedreport><previewpages><page0><b1 t=\"20\"/></page0>"
        "</previewpages><outline><item text=\"\xC1\xF3\xEC\xE0\xE3\xE0\" page=\"0\" top=\"20\"/></outline>"
        "<anchors><item text=\"\xCA\xE0\xF0\xE0\xED\xE4\xE0\xF8\xE8\" page=\"0\" top=\"60\"/></anchors>"
        "<sourcepages><TfrxReportPage Name=\"Page1\" OutlineText=\"&#39;\xCB\xE8\xF1\xF2&#39;\">"
        "<TfrxMasterData Name=\"MasterData1\" Height=\"30\"/></TfrxReportPage></sourcepages>"
        "<dictionary><b1 name=\"Page0.MasterData1\"/></dictionary></preparedreport>";
    // The new file and the old one must both give the same outline text, anchor and page
    // OutlineText; the anchor's page="0" reads back as page 1.
    for (const QByteArray &file : {text, old}) {
        TfrxReport other(lib);
        TfrxPreviewPages copy(&other);
        load(copy, file);
        copy.Outline->LevelRoot();
        QString item;
        int page = -1, top = -1;
        copy.Outline->GetItem(0, item, page, top);
        EXPECT_EQ(item, QStringLiteral("Бумага"));
        EXPECT_EQ(copy.GetAnchorPage(QStringLiteral("карандаши")), 1);
        EXPECT_TRUE(copy.GetPage(0)->OutlineText.startsWith(QStringLiteral("'Лист"))) << copy.GetPage(0)->OutlineText.toStdString();
    }
}

TEST_F(PreviewPages, PageEdits)
{
    Template t(lib);
    t.pages->AddSourcePage(t.page);
    t.addPage(20, QStringLiteral("only"));
    t.pages->Finish();
    // Deleting the only page is refused, so the count stays 1.
    t.pages->DeletePage(0);
    EXPECT_EQ(t.pages->PageCount(), 1);

    // InsertEmptyPage puts an element with no bands before the existing page and empties the page
    // cache.
    t.pages->InsertEmptyPage(0);
    EXPECT_EQ(t.pages->PageCount(), 2);
    EXPECT_EQ(element(*t.pages, 0), "page0");
    EXPECT_EQ(element(*t.pages, 1), "page0 b1");
    int width = 0, height = 0;
    t.pages->GetPageSize(0, width, height);
    EXPECT_EQ(width, 794);
    EXPECT_EQ(height, 1123);
    EXPECT_TRUE(t.pages->CachedIndexes().empty());
    // An index past the last page leaves the size at 0.
    t.pages->GetPageSize(5, width, height);
    EXPECT_EQ(width, 0);

    TfrxReportPage *built = t.pages->GetPage(1);
    static_cast<TfrxMemoView *>(built->FindObject(QStringLiteral("Memo1")))->SetText(QStringLiteral("edited"));
    TfrxXMLItem *pages = t.pages->Document().Root()->FindItem("previewpages");
    // The flag is set here so that the replace can be seen to clear it.
    pages->Items(1)->SetUnloadable(true);
    // ReplacePage writes the built page whole under its class name, clears the unloadable flag and
    // empties the cache, so the next GetPage rebuilds from the new element.
    t.pages->ReplacePage(1, built);
    EXPECT_TRUE(t.pages->CachedIndexes().empty());
    EXPECT_EQ(pages->Items(1)->Name, "TfrxReportPage");
    EXPECT_FALSE(pages->Items(1)->Unloadable());
    EXPECT_TRUE(pages->Items(1)->Text.startsWith("Name=\"Page1\"")) << pages->Items(1)->Text.constData();
    TfrxReportPage *again = t.pages->GetPage(1);
    EXPECT_EQ(static_cast<TfrxMemoView *>(again->FindObject(QStringLiteral("Memo1")))->Text(),
              QStringLiteral("edited\r\n"));
    // With two pages the delete is allowed; the page written whole is what remains.
    t.pages->DeletePage(0);
    EXPECT_EQ(element(*t.pages, 0), "TfrxReportPage TfrxMasterData");

    // Another report's pages come whole.
    Template second(lib);
    second.pages->AddSourcePage(second.page);
    second.addPage(20, QStringLiteral("appended"));
    second.pages->Finish();
    // AppendReport adds the other report's prepared page after this store's page.
    t.pages->AppendReport(&second.report);
    EXPECT_EQ(t.pages->PageCount(), 2);
    EXPECT_EQ(static_cast<TfrxMemoView *>(t.pages->GetPage(1)->FindObject(QStringLiteral("Memo1")))->Text(),
              QStringLiteral("appended\r\n"));
}

TEST_F(PreviewPages, HandWrittenFileWithWholeAndAliasPages)
{
    const QByteArray text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><preparedreport>"
        "<previewpages>"
        "<TfrxReportPage Name=\"Page1\" PaperWidth=\"100\" PaperHeight=\"50\">"
        "<TfrxMemoView Name=\"Free\" Left=\"1\" Top=\"2\" Width=\"30\" Height=\"10\" Text=\"whole\"/>"
        "</TfrxReportPage>"
        "<page0><b1 t=\"5\"><m1 l=\"7,5\" x=\"\xcf\xf0\xe8\xe2\xe5\xf2\"/><TfrxMemoView Left=\"3\" Text=\"made\"/>"
        "</b1></page0>"
        "</previewpages>"
        "<sourcepages><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"MasterData1\" Height=\"30\">"
        "<TfrxMemoView Name=\"Memo1\" Width=\"50\" Height=\"10\"/></TfrxMasterData></TfrxReportPage></sourcepages>"
        "<dictionary><b1 name=\"Page0.MasterData1\"/><m1 name=\"Page0.Memo1\"/></dictionary>"
        "<report><TfrxReport DotMatrixReport=\"1\" PreviewOptions.OutlineVisible=\"1\" "
        "PreviewOptions.OutlineWidth=\"200\"/></report>"
        "</preparedreport>";
    TfrxReport report(lib);
    TfrxPreviewPages pages(&report);
    load(pages, text);
    // The values in the report element are applied to the report itself.
    EXPECT_TRUE(report.DotMatrixReport);
    EXPECT_TRUE(report.PreviewOptions()->OutlineVisible);
    EXPECT_EQ(report.PreviewOptions()->OutlineWidth, 200);
    int width = 0, height = 0;
    // Both sizes are 3.78 times the paper's 100 by 50.
    pages.GetPageSize(0, width, height);
    EXPECT_EQ(width, 378);
    EXPECT_EQ(height, 189);
    // A page written whole is built from its own element, with no source page.
    TfrxReportPage *whole = pages.GetPage(0);
    auto *free = dynamic_cast<TfrxMemoView *>(whole->FindObject(QStringLiteral("Free")));
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->Text(), QStringLiteral("whole\r\n"));
    TfrxReportPage *page = pages.GetPage(1);
    auto *memo = dynamic_cast<TfrxMemoView *>(page->FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(memo, nullptr);
    // The x attribute's bytes must come out as the text expected here, l="7,5" reads as 7.5, and
    // Width 50 comes from the source memo.
    EXPECT_EQ(memo->Text(), QStringLiteral("Привет\r\n"));
    EXPECT_DOUBLE_EQ(memo->Left(), 7.5);
    EXPECT_EQ(memo->Width(), 50);
    ASSERT_NE(memo->Parent(), nullptr);
    EXPECT_EQ(memo->Parent()->Name(), QStringLiteral("MasterData1"));
    // The band comes from dictionary entry b1: its top of 5 from the element and its height of 30
    // from the source band.
    EXPECT_EQ(memo->Parent()->Top(), 5);
    EXPECT_EQ(memo->Parent()->Height(), 30);
    ASSERT_EQ(memo->Parent()->Objects().size(), 2u);
    // The whole TfrxMemoView inside b1 becomes the band's second child.
    EXPECT_EQ(static_cast<TfrxMemoView *>(memo->Parent()->Objects()[1])->Text(), QStringLiteral("made\r\n"));
}

TEST_F(PreviewPages, BrokenFilesGiveClearErrors)
{
    TfrxReport report(lib);
    TfrxPreviewPages pages(&report);
    try {
        load(pages, "this is no prepared report <<");
        FAIL() << "no error";
    } catch (const XmlFormatError &e) {
        // A file that is not XML is refused with an XmlFormatError whose message names the line.
        EXPECT_EQ(e.message(), QStringLiteral("Invalid file format: рядок 1: «<» усередині тегу"));
    }

    // A page or a dictionary entry made of a source page the file lacks
    // (none at all, or fewer): the file is refused, the fault named, not a
    // list's index met when the page is drawn.
    const struct {
        const char *name;
        QByteArray file;
        QString said;
    } lacking[] = {
        {"no source pages", "<?xml version=\"1.0\"?><preparedreport><previewpages><page0><b1 t=\"0\"/></page0>"
                            "</previewpages></preparedreport>",
         QStringLiteral("Готовий звіт пошкоджений: його сторінка 1 («page0») зроблена зі сторінки шаблону, якої у "
                        "файлі немає (сторінок шаблону в ньому: 0)")},
        {"a page past them",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><preparedreport><previewpages><page0/><page7/></previewpages>"
         "<sourcepages><TfrxReportPage Name=\"Page1\"/></sourcepages></preparedreport>",
         QStringLiteral("Готовий звіт пошкоджений: його сторінка 2 («page7») зроблена зі сторінки шаблону, якої у "
                        "файлі немає (сторінок шаблону в ньому: 1)")},
        {"a page named by no number", "<?xml version=\"1.0\"?><preparedreport><previewpages><pages/></previewpages>"
                                      "<sourcepages><TfrxReportPage Name=\"Page1\"/></sourcepages></preparedreport>",
         QStringLiteral("Готовий звіт пошкоджений: його сторінка 1 («pages») зроблена зі сторінки шаблону, якої у "
                        "файлі немає (сторінок шаблону в ньому: 1)")},
        {"a dictionary entry", "<?xml version=\"1.0\"?><preparedreport><dictionary><m1 name=\"Page3.Memo1\"/>"
                               "</dictionary></preparedreport>",
         QStringLiteral("Готовий звіт пошкоджений: об'єкт словника «Page3.Memo1» належить сторінці шаблону, якої у "
                        "файлі немає (сторінок шаблону в ньому: 0)")},
    };
    // The same store is loaded again for each case. Each bad file must throw ReportException with
    // the exact message, which gives the page number counted from 1, the element's name and how
    // many source pages the file has.
    for (const auto &c : lacking) {
        SCOPED_TRACE(c.name);
        try {
            load(pages, c.file);
            FAIL() << "no error";
        } catch (const ReportException &e) {
            EXPECT_EQ(e.message(), c.said);
        }
    }
    // A dictionary name with no page number is a format error, not a ReportException.
    EXPECT_THROW(load(pages, "<?xml version=\"1.0\"?><preparedreport><dictionary><m1 name=\"Pagex\"/>"
                             "</dictionary></preparedreport>"),
                 XmlFormatError);

    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("none.fp3"));
    // A missing file gives false by default; with the second argument true, it throws.
    EXPECT_FALSE(pages.LoadFromFile(missing));
    EXPECT_THROW(pages.LoadFromFile(missing, true), std::exception);
}

TEST_F(PreviewPages, FilesAreReplacedWhole)
{
    Template t(lib);
    t.pages->AddSourcePage(t.page);
    t.addPage(20, QStringLiteral("saved"));
    t.pages->Finish();
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("report.fp3"));
    // The round trip goes through a real file instead of a memory stream.
    t.pages->SaveToFile(name);
    TfrxReport other(lib);
    TfrxPreviewPages copy(&other);
    EXPECT_TRUE(copy.LoadFromFile(name));
    EXPECT_EQ(static_cast<TfrxMemoView *>(copy.GetPage(0)->FindObject(QStringLiteral("Memo1")))->Text(),
              QStringLiteral("saved\r\n"));
}

TEST_F(PreviewPages, ABandPrintedTwiceOnAPageIsBuiltTwice)
{
    Template t(lib);
    t.pages->AddSourcePage(t.page);
    t.addPage(20, QStringLiteral("first"));
    t.band->SetTop(60);
    t.memo1->SetText(QStringLiteral("second"));
    // The same band is recorded a second time on the same page, at top 60 and with other text.
    t.pages->AddObject(t.band);
    t.pages->Finish();
    TfrxReportPage *page = t.pages->GetPage(0);
    std::vector<QString> texts;
    // Each band element is built into its own band; both are named MasterData1 and each has its
    // own memo.
    for (TfrxComponent *band : page->Objects()) {
        EXPECT_EQ(band->Name(), QStringLiteral("MasterData1"));
        texts.push_back(static_cast<TfrxMemoView *>(band->Objects()[0])->Text());
    }
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("first\r\n"), QStringLiteral("second\r\n")}));
    EXPECT_EQ(page->Objects()[1]->Top(), 60);
}

TEST_F(PreviewPages, ObjectsMadeWhileBuildingJoinTheSourcePage)
{
    Template t(lib);
    t.pages->AddSourcePage(t.page);
    t.pages->AddPage(t.page);
    // Made by the engine, not by the template: registered, it is kept as
    // a difference like the others; not registered, it is kept whole.
    TfrxMemoView made(t.band);
    made.SetBounds(300, 0, 50, 20);
    made.SetText(QStringLiteral("made"));
    // AddToSourcePage gives the engine's memo the next free alias, m3 after m1 and m2, and the
    // dictionary name Memo3 on source page 0.
    t.pages->AddToSourcePage(&made);
    EXPECT_EQ(made.Alias(), QStringLiteral("m3"));
    EXPECT_EQ(t.pages->AliasDictionary().GetSourceName(QStringLiteral("m3")), QStringLiteral("Page0.Memo3"));
    auto *loose = new TfrxShapeView(t.band);
    loose->SetBounds(1, 2, 3, 4);
    // The shape is recorded whole when the band is added. It is deleted afterwards, so the page
    // rebuilt below depends only on the element.
    t.pages->AddObject(t.band);
    delete loose;
    TfrxXMLItem *band = t.pages->CurrentPageItem()->Items(0);
    // The band element holds the four template objects, then m3, then the shape.
    ASSERT_EQ(band->Count(), 6);
    EXPECT_EQ(band->Items(4)->Name, "m3");
    EXPECT_EQ(band->Items(5)->Name, "TfrxShapeView");
    t.pages->Finish();
    TfrxReportPage *page = t.pages->GetPage(0);
    auto *memo = dynamic_cast<TfrxMemoView *>(page->FindObject(QStringLiteral("Memo3")));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Left(), 300);
    EXPECT_EQ(memo->Text(), QStringLiteral("made\r\n"));
    // The shape is the sixth child of the first band.
    auto *shape = dynamic_cast<TfrxShapeView *>(page->Objects()[0]->Objects()[5]);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Height(), 4);
}

TEST_F(PreviewPages, DotMatrixSourcePagesStayDotMatrix)
{
    TfrxReport report(lib);
    auto *page = new TfrxDMPPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto *band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetHeight(17);
    TfrxPreviewPages pages(&report);
    // No engine is attached here; the store is made on its own for a dot-matrix page.
    pages.AddSourcePage(page);
    pages.AddPage(page);
    pages.AddObject(band);
    pages.Finish();
    // The prepared page is built with the source page's class.
    EXPECT_NE(dynamic_cast<TfrxDMPPage *>(pages.GetPage(0)), nullptr);
    const QByteArray text = saved(pages);
    EXPECT_TRUE(text.contains("<sourcepages><TfrxDMPPage Name=\"Page1\"")) << text.constData();
    // The copy shares the report and must still rebuild both the source page and the prepared page
    // as TfrxDMPPage.
    TfrxPreviewPages copy(&report);
    load(copy, text);
    EXPECT_NE(dynamic_cast<TfrxDMPPage *>(copy.SourcePages(0)), nullptr);
    EXPECT_NE(dynamic_cast<TfrxDMPPage *>(copy.GetPage(0)), nullptr);
}
