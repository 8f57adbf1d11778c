// The toolbar controls' decisions: the font list with its recent fonts in
// the settings store, the colour selector's buttons and where drop-downs open.

#include "reportdesigner/core/FormattingControls.h"

#include "platform/NameTables.h"
#include "platform/Registry.h"
#include "reports/model/ReportObjects.h"

#include <gtest/gtest.h>

using namespace reportdesigner;
using platform::gdi::FontFamily;

namespace {

// A fixed set of fonts, so that nothing depends on what the machine has.
struct FakeFonts : platform::gdi::FontEnumerator {
    std::vector<FontFamily> screenFonts() const override
    {
        // "arial" and "Arial" differ only in case. The sorted list keeps one of them, "arial", the
        // first listed. The second number of each entry is the type the model keeps and stores.
        return {{"Times New Roman", 4}, {"arial", 4}, {"Courier", 1}, {"Verdana", 4},
                {"Tahoma", 4},          {"Georgia", 4}, {"Arial", 4}};
    }
    // The printer enumeration throws, which checks that Fill carries on with the screen fonts
    // alone.
    std::vector<FontFamily> printerFonts() const override { throw std::runtime_error("no printer"); }
};

class RecentFonts : public ::testing::Test {
protected:
    RecentFonts()
    {
        // Each test uses a key named after itself and deletes it first, so entries left by another
        // test or an earlier run cannot show up as recent fonts.
        key = QStringLiteral("\\Software\\Test\\%1").arg(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        store().deleteKey(root, key);
        model.SetRegKey(key);
    }
    static platform::Registry &store() { return platform::Registry::instance(); }
    // A missing value reads as "?" or 99, so an absent entry can be told apart from an empty one
    // the model wrote.
    QString stored(int n) const { return store().readString(root, key, QStringLiteral("Font%1").arg(n)).value_or("?"); }
    quint32 storedType(int n) const
    {
        return store().readInteger(root, key, QStringLiteral("FontType%1").arg(n)).value_or(99);
    }
    QStringList names() const
    {
        QStringList n;
        for (const FontFamily &f : model.Items())
            n << f.name;
        return n;
    }
    int choose(const QString &name)
    {
        // The one in the sorted part, as a click there chooses it.
        int at = -1;
        // Searching from RecentCount skips the recent copies at the top, since a recent font
        // appears again in the sorted part. The last match wins, and a name not found passes -1.
        for (int i = model.RecentCount(); i < static_cast<int>(model.Items().size()); ++i)
            if (model.Items()[i].name == name)
                at = i;
        return model.Choose(at);
    }
    const platform::RegRoot root = platform::RegRoot::CurrentUser;
    QString key;
    FontListModel model;
    FakeFonts fonts;
};

TEST_F(RecentFonts, TheListIsSortedOnceEachAndAPrinterFailureIsPassedOver)
{
    model.Fill(fonts);
    EXPECT_EQ(names(), (QStringList{"arial", "Courier", "Georgia", "Tahoma", "Times New Roman", "Verdana"}));
    EXPECT_EQ(model.RecentCount(), 0);
    // The store holds five empty entries.
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(stored(n), "");
        EXPECT_EQ(storedType(n), 0u);
    }
}

TEST_F(RecentFonts, TheSixthDropsTheOldestAndARecentOneMovesUp)
{
    model.Fill(fonts);
    // Each Choose returns 0, the index the chosen font now has at the top of the recent part.
    for (const char *f : {"Courier", "Georgia", "Tahoma", "Verdana", "Times New Roman"})
        EXPECT_EQ(choose(QString::fromLatin1(f)), 0);
    EXPECT_EQ(model.RecentCount(), 5);
    // The recent part lists the newest first, so the five choices appear in reverse order.
    EXPECT_EQ(names().mid(0, 5), (QStringList{"Times New Roman", "Verdana", "Tahoma", "Georgia", "Courier"}));
    // A sixth font pushes out the oldest, Courier, and the recent part stays at five.
    choose("arial");
    EXPECT_EQ(model.RecentCount(), 5);
    EXPECT_EQ(names().mid(0, 5), (QStringList{"arial", "Times New Roman", "Verdana", "Tahoma", "Georgia"}));
    // Eleven items: five recent copies above the six sorted fonts.
    EXPECT_EQ(names().size(), 11);
    // A recent font chosen again moves to the top; the part does not grow.
    EXPECT_EQ(model.Choose(3), 0);
    EXPECT_EQ(names().mid(0, 5), (QStringList{"Tahoma", "arial", "Times New Roman", "Verdana", "Georgia"}));
    EXPECT_EQ(model.RecentCount(), 5);
    EXPECT_EQ(stored(0), "Tahoma");
    EXPECT_EQ(stored(4), "Georgia");
    EXPECT_EQ(storedType(0), 4u);
    // The first item changes nothing.
    const QStringList before = names();
    EXPECT_EQ(model.Choose(0), 0);
    EXPECT_EQ(names(), before);
    EXPECT_EQ(stored(0), "Tahoma");
}

TEST_F(RecentFonts, StoredFontsComeBackOnTopAndMissingOnesAreCleared)
{
    // Three stored entries, of which "Gone Sans" is not among the fonts. It is left out of the
    // recent part, the others close up, and its stored entry 1 is written back empty with type 0.
    store().writeString(root, key, u"Font0", QStringLiteral("Verdana"));
    store().writeValue(root, key, u"FontType0", platform::Registry::Value(quint32(4)));
    store().writeString(root, key, u"Font1", QStringLiteral("Gone Sans"));
    store().writeValue(root, key, u"FontType1", platform::Registry::Value(quint32(4)));
    store().writeString(root, key, u"Font2", QStringLiteral("Courier"));
    store().writeValue(root, key, u"FontType2", platform::Registry::Value(quint32(1)));
    model.Fill(fonts);
    EXPECT_EQ(model.RecentCount(), 2);
    EXPECT_EQ(names().mid(0, 3), (QStringList{"Verdana", "Courier", "arial"}));
    // A recent font keeps the type stored with it, so Courier comes back with type 1.
    EXPECT_EQ(model.Items()[1].type, 1);
    EXPECT_EQ(stored(1), "");
    EXPECT_EQ(storedType(1), 0u);
    EXPECT_EQ(stored(0), "Verdana");
}

TEST(RecentFontsKey, AnEmptyKeyIsTheDefault)
{
    FontListModel model;
    EXPECT_EQ(model.RegKey(), "\\Software\\ZeraDuvozo\\MRUFont");
    model.SetRegKey("\\Other");
    // Setting an empty key restores the default instead of keeping the previous key.
    model.SetRegKey(QString());
    EXPECT_EQ(model.RegKey(), "\\Software\\ZeraDuvozo\\MRUFont");
}

TEST(ColorSelectorButtons, TheTableColoursNoneAndOthers)
{
    EXPECT_EQ(SelectorButtonFor(0x800000), 5); // clNavy: the sixth button
    EXPECT_EQ(SelectorButtonFor(0xFFFFFF), 0);
    EXPECT_EQ(SelectorButtonFor(0xFFFF00), 15);
    // Tags 0 to 15 are the selector's table colours and tag 16 is the button for no colour. A
    // colour not in the table gives -1.
    EXPECT_EQ(SelectorButtonFor(reports::clNone), 16);
    EXPECT_EQ(SelectorButtonFor(0x123456), -1);
    // SelectorColor(tag) must name the colour-table entry at that same index, so the buttons and
    // the table stay in step.
    for (int tag = 0; tag < 16; ++tag)
        EXPECT_EQ(platform::nameOfValue(platform::colorNames(), static_cast<int>(SelectorColor(tag))),
                  QString::fromLatin1(platform::colorNames()[tag].name));
}

TEST(DropDownPlacement, HeightRowsAndUpwardOpening)
{
    const QRect screen(0, 0, 1024, 768);
    struct Case {
        QRect box;
        int items;
        QRect rect;
        bool upward;
    };
    // The list opens under the box at 100 + 21 = 121, one unit narrower than the box, with a
    // height of rows × 14 + 4. Rows are capped at 12 and never fewer than one, so 20 items give 12
    // × 14 + 4 = 172. Under a box at 700 that would pass the screen's bottom edge at 768, so the
    // list opens upward and ends 2 units above the box: 700 - 172 - 2 = 526.
    const Case cases[] = {
        {{100, 100, 150, 21}, 20, {100, 121, 149, 12 * 14 + 4}, false},
        {{100, 100, 150, 21}, 3, {100, 121, 149, 3 * 14 + 4}, false},
        {{100, 100, 150, 21}, 0, {100, 121, 149, 14 + 4}, false},
        {{100, 700, 150, 21}, 20, {100, 700 - 172 - 2, 149, 172}, true},
    };
    for (const Case &k : cases) {
        const DropDownPlacement p = PlaceDropDown(k.box, 14, 12, k.items, screen);
        EXPECT_EQ(p.Rect, k.rect) << k.items << " " << k.box.top();
        EXPECT_EQ(p.Upward, k.upward);
    }
    // The preview starts at the box's right edge, 100 + 150 = 250, and under the box. If it would
    // pass the screen's right edge, 950 + 200 > 1024, it goes left of the box instead: 800 - 200 -
    // 1 = 599. When opening upward it ends at the box's top: 700 - 50 = 650.
    EXPECT_EQ(PlaceFontPreview({100, 100, 150, 21}, {200, 50}, false, screen), QRect(250, 121, 200, 50));
    EXPECT_EQ(PlaceFontPreview({800, 100, 150, 21}, {200, 50}, false, screen), QRect(599, 121, 200, 50));
    EXPECT_EQ(PlaceFontPreview({100, 700, 150, 21}, {200, 50}, true, screen), QRect(250, 650, 200, 50));
}

} // namespace
