// The designer window's decisions without its window: the settings it reads
// and writes, whether closing asks to save, and how an expression is put in
// brackets.

#include "reportdesigner/DesignerRules.h"
#include "reportdesigner/DesignerSettings.h"
#include "reportdesigner/core/CommandAvailability.h"
#include "reports/model/ReportLibrary.h"
#include "reports/output/Docking.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace reportdesigner;

class DesignerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test gets a new settings root numbered by run_, so values one test writes are
        // never read by the next.
        reports::docking::SetRegistryRoot(library_, QStringLiteral("Software\\ZeraDuvozo\\SettingsTest%1").arg(++run_));
    }
    // Writes one integer setting, by default in the designer's section.
    void put(const char *name, int value, const QString &section = DesignerSection())
    {
        reports::docking::WriteIntSetting(library_, section, QString::fromLatin1(name), value);
    }

protected:
    // The settings root is the report library's.
    reports::ReportLibrary library_;
    // Shared by all tests of the fixture and raised once in each SetUp.
    static inline int run_ = 0;
};

// Nothing stored: grid 4 shown and snapped, design units, coloured buttons,
// the editor after an insertion, contents shown while dragging, the page
// centred, band titles, undo on, the highlighting editor.
TEST_F(DesignerSettingsTest, AnEmptyStoreGivesTheDefaults)
{
    const DesignerSettings s = ReadDesignerSettings(library_);
    // With nothing stored, every field reads as a default-constructed DesignerSettings has it.
    EXPECT_EQ(s, DesignerSettings());
    EXPECT_EQ(s.GridSize, 4);
    EXPECT_TRUE(s.GridShow && s.GridAlign && s.EditAfterInsert && s.BandTitles && s.SyntaxHighlight);
    EXPECT_FALSE(s.GrayButtons || s.DisableUndo || s.UnlimitedHeight || s.LocalizedPropNames);
    EXPECT_EQ(s.Units, 0);
    EXPECT_EQ(s.Selection, 1);
    EXPECT_EQ(s.PagePosition, 5);
    EXPECT_EQ(s.SplitPos, 75);
    EXPECT_TRUE(s.InspectorVisible && s.FieldsVisible);
}

// Stored values out of their range give what the window can show.
TEST_F(DesignerSettingsTest, StoredValuesOutOfRange)
{
    // The cases run in order against one store, each overwriting its name's earlier value. A
    // GridSize of 0 reads as 4 and 5 reads as 18, while 8 and 18 are kept. A Units of 7 reads as
    // 0, and a PagePosition of 9 reads as 5.
    const struct {
        const char *name;
        int stored;
        int DesignerSettings::*field;
        int read;
    } cases[] = {
        {"GridSize", 0, &DesignerSettings::GridSize, 4},
        {"GridSize", 8, &DesignerSettings::GridSize, 8},
        {"GridSize", 18, &DesignerSettings::GridSize, 18},
        {"GridSize", 5, &DesignerSettings::GridSize, 18},
        {"Units", 2, &DesignerSettings::Units, 2},
        {"Units", 7, &DesignerSettings::Units, 0},
        {"PagePosition", 3, &DesignerSettings::PagePosition, 3},
        {"PagePosition", 9, &DesignerSettings::PagePosition, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1=%2").arg(QLatin1String(c.name)).arg(c.stored).toStdString());
        put(c.name, c.stored);
        EXPECT_EQ(ReadDesignerSettings(library_).*c.field, c.read);
    }
    // SplitPos is read from the inspector's section, where 5 reads as 20.
    put("SplitPos", 5, InspectorSection());
    EXPECT_EQ(ReadDesignerSettings(library_).SplitPos, 20);
}

TEST_F(DesignerSettingsTest, WrittenSettingsReadBack)
{
    DesignerSettings s;
    s.GridSize = 18;
    s.GridAlign = false;
    s.GridShow = false;
    s.Units = 1;
    s.GrayButtons = true;
    s.EditAfterInsert = false;
    s.Selection = 0;
    s.PagePosition = 3;
    s.BandTitles = false;
    s.LocalizedPropNames = true;
    s.UnlimitedHeight = true;
    s.DisableUndo = true;
    s.SyntaxHighlight = false;
    s.InspectorVisible = false;
    s.SplitPos = 120;
    s.FieldsVisible = false;
    WriteDesignerSettings(library_, s);
    // Every field set above differs from its default, so this round trip checks each one is
    // written and read back.
    EXPECT_EQ(ReadDesignerSettings(library_), s);
    // The preview greys its buttons by the same value.
    EXPECT_TRUE(reports::docking::ReadBoolSetting(library_, QStringLiteral("Form\\TfrDesignerForm"),
                                                  QStringLiteral("GrayButtons"), false));
}

TEST(DesignerSettingsOrder, ValuesAreWrittenInTheirOrder)
{
    QStringList written;
    const reports::ReportLibrary library;
    // Each write is passed to the callback, which records the section after its first backslash
    // plus the name and ignores the value. For example, "Form\TfrDesignerForm" and "GridShow" give
    // "TfrDesignerForm.GridShow".
    WriteDesignerSettings(library, DesignerSettings(), [&](const QString &section, const QString &name, int) {
        written << section.mid(section.indexOf(u'\\') + 1) + u'.' + name;
    });
    EXPECT_EQ(written, (QStringList{
                           "TfrDesignerForm.GridShow", "TfrDesignerForm.GridAlign", "TfrDesignerForm.GridSize",
                           "TfrDesignerForm.Units", "TfrDesignerForm.GrayButtons", "TfrDesignerForm.EditAfterInsert",
                           "TfrDesignerForm.Selection", "TfrDesignerForm.PagePosition", "TfrDesignerForm.BandTitles",
                           "TfrInspForm.isVisible", "TfrInspForm.SplitPos", "TfrInsFieldsForm.isVisible",
                           "TfrDesignerForm.LocalizedPropNames", "TfrDesignerForm.UnlimitedHeight",
                           "TfrDesignerForm.DisableUndo", "TfrDesignerForm.SyntaxHighlight"}));
}

// Closing asks only for a changed template of its own the host lets it save.
TEST(DesignerCloseQuestion, WhenClosingAsks)
{
    // A changed template with every other field at its default asks; each case below changes one
    // field from it.
    const auto changed = [] {
        CloseState s;
        s.modified = true;
        return s;
    };
    struct Case {
        const char *what;
        CloseState state;
        bool asks;
    };
    std::vector<Case> cases;
    cases.push_back({"a changed template", changed(), true});
    CloseState s = changed();
    s.hasReport = false;
    cases.push_back({"no report", s, false});
    s = changed();
    s.storedWithForm = true;
    cases.push_back({"stored with its form", s, false});
    s = changed();
    s.modified = false;
    cases.push_back({"unchanged", s, false});
    s = changed();
    s.designingTemplate = false;
    cases.push_back({"a prepared page", s, false});
    s = changed();
    s.restrictions = drDontSaveReport;
    cases.push_back({"saving restricted", s, false});
    s = changed();
    // Every bit below 0x8000 except the save bit still asks, so only drDontSaveReport stops the
    // question.
    s.restrictions = static_cast<quint16>(0x7FFF & ~drDontSaveReport);
    cases.push_back({"other restrictions", s, true});
    s = changed();
    // A host component whose close query is left at its default still asks, as the last case
    // shows.
    s.hasComponent = true;
    s.componentCloseQuery = false;
    cases.push_back({"the host's component says no question", s, false});
    s = changed();
    s.hasComponent = true;
    cases.push_back({"the host's component asks", s, true});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // closesWithoutAsking is true exactly when no question is put, so its negation must match
        // asks.
        EXPECT_EQ(!closesWithoutAsking(c.state), c.asks);
    }
}

TEST(DesignerExpressions, BracketsAroundABuiltExpression)
{
    const struct {
        const char *text, *inserted;
    } cases[] = {
        {"", ""}, {"a+b", "[a+b]"}, {"[x]", "[x]"}, {"[a]+[b]", "[[a]+[b]]"}, {"[a", "[[a]"}, {"Date", "[Date]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bracketExpression(QString::fromUtf8(c.text)), QString::fromUtf8(c.inserted)) << c.text;
    // A "[" past the first 256 characters is not looked at.
    const QString longOne = u'[' + QString(300, u'x') + QStringLiteral("[y]");
    // longOne starts with "[" and its next "[" is at index 301. Only the opening one is seen, so
    // the text is returned as it stands.
    EXPECT_EQ(bracketExpression(longOne), longOne);
}

} // namespace
