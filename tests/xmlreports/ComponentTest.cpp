// The component base, data sets, variables and settings of the report
// library.

#include "ReportTestClasses.h"

#include "platform/Environment.h"
#include "platform/Service.h"
#include "platform/TextCodec.h"
#include "platform/classlib/Streams.h"
#include "xmlreports/Report.h"
#include "xmlreports/ReportUtils.h"
#include "xmlreports/Resources.h"
#include "xmlreports/Serializer.h"

#include <gtest/gtest.h>

using namespace xmltest;
using platform::classlib::TMemoryStream;

namespace {

// Each test gets a fresh TestLibrary and installs a point as the decimal separator for as long as
// the fixture lives. Numbers written as text, such as the "1.5" in DifferenceTexts, then come out
// the same on any locale.
class Components : public ::testing::Test {
protected:
    xmltest::TestLibrary lib;
    platform::DecimalSeparator point{u'.'};
    // The order of these members matters: point is declared before pin, so it is built first and
    // destroyed after pin. The service it installs therefore never outlives the value it refers
    // to.
    platform::ScopedService<platform::DecimalSeparator> pin{point};
};

} // namespace

// A page's objects are owned by the report, so their names must be unique report-wide and are
// compared without regard to case.
TEST_F(Components, UniqueNamesAndDuplicates)
{
    TfrxTestReport report(lib);
    auto *page = new TfrxTestPage(&report);
    auto *a = new TfrxTestMemo(page);
    a->MakeUniqueName();
    auto *b = new TfrxTestMemo(page);
    b->MakeUniqueName();
    // MakeUniqueName gives the lowest free number, so the second memo gets 2.
    EXPECT_EQ(a->Name(), QStringLiteral("TestMemo1"));
    EXPECT_EQ(b->Name(), QStringLiteral("TestMemo2"));
    EXPECT_EQ(a->Owner(), &report);
    delete a;
    auto *c = new TfrxTestMemo(page);
    c->MakeUniqueName();
    // Deleting TestMemo1 frees its number, so the next memo takes 1 again instead of 3.
    EXPECT_EQ(c->Name(), QStringLiteral("TestMemo1"));
    try {
        // "testmemo1" clashes with "TestMemo1" because name checks ignore case.
        b->SetName(QStringLiteral("testmemo1"));
        FAIL() << "a duplicate name was taken";
    } catch (const ReportException &e) {
        // The name and both objects are named: the bare "Повторюване ім'я"
        // left the author to search the template for them.
        EXPECT_EQ(e.message(), QStringLiteral("Повторюване ім'я «testmemo1»: його вже має TestMemo1 (TfrxTestMemo), "
                                              "тож TestMemo2 (TfrxTestMemo) так зватися не може"));
    }
    // A refused rename leaves the old name in place.
    EXPECT_EQ(b->Name(), QStringLiteral("TestMemo2"));
    // FindObject matches names without regard to case as well.
    EXPECT_EQ(report.FindObject(QStringLiteral("TESTMEMO2")), b);
    EXPECT_EQ(c->Page(), page);
    EXPECT_EQ(c->Report(), &report);
}

// The naming rule looks names up in an index of the report's objects:
// renames, moves, freeing and a reload keep it true.
TEST_F(Components, ReportNamesFollowRenamesMovesAndFreeing)
{
    TfrxTestReport report, second;
    auto *page = new TfrxTestPage(&report);
    // A page put under a page serves as a nested band, so memo a sits one level below page.
    auto *band = new TfrxTestPage(&report);
    band->SetParent(page);
    auto *a = new TfrxTestMemo(band);
    a->SetName(QStringLiteral("Memo1"));
    auto *b = new TfrxTestMemo(page);
    b->SetName(QStringLiteral("Memo2"));
    // The clash is found even though a sits one level deeper than b.
    EXPECT_THROW(b->SetName(QStringLiteral("MEMO1")), ReportException) << "a name below another object";

    a->SetName(QStringLiteral("Total"));
    // Renaming removes the old name from the index, so "Memo1" becomes free for b.
    EXPECT_EQ(report.FindObject(QStringLiteral("memo1")), nullptr);
    EXPECT_NO_THROW(b->SetName(QStringLiteral("Memo1")));
    EXPECT_EQ(report.FindObject(QStringLiteral("TOTAL")), a);

    // A branch moved to another report takes its names along.
    auto *otherPage = new TfrxTestPage(&second);
    // Reparenting into another report's page moves the whole branch's names from one report's
    // index to the other's.
    band->SetParent(otherPage);
    EXPECT_EQ(report.FindObject(QStringLiteral("Total")), nullptr);
    EXPECT_EQ(second.FindObject(QStringLiteral("Total")), a);
    band->SetParent(page);
    EXPECT_EQ(report.FindObject(QStringLiteral("total")), a);
    EXPECT_EQ(second.FindObject(QStringLiteral("Total")), nullptr);

    // Freed objects leave their names.
    delete a;
    // Deleting an object removes its entry from the index, so a new object may take the name.
    EXPECT_EQ(report.FindObject(QStringLiteral("Total")), nullptr);
    auto *c = new TfrxTestMemo(page);
    EXPECT_NO_THROW(c->SetName(QStringLiteral("Total")));

    // Saved and loaded back, the names are found and still guarded.
    TMemoryStream stream;
    report.SaveToStream(stream);
    stream.SetPosition(0);
    // Loading replaces the report's objects, so the index is rebuilt from the stream.
    report.LoadFromStream(stream);
    ASSERT_NE(report.FindObject(QStringLiteral("total")), nullptr);
    // The new memo sits under the first loaded page, and "TOTAL" still clashes with the loaded
    // "Total".
    auto *d = new TfrxTestMemo(report.Objects().front());
    EXPECT_THROW(d->SetName(QStringLiteral("TOTAL")), ReportException);
}

TEST_F(Components, DesignerRestrictionsAndParentFont)
{
    TfrxTestPage page;
    // Restrictions act only on objects made for the designer. With rfDontMove this one ignores
    // SetLeft and stays at 0, while the plain memo below moves to 5.
    auto *designed = TfrxComponent::CreateForDesigner<TfrxTestMemo>(&page);
    designed->SetRestrictions(rfDontMove);
    designed->SetLeft(5);
    EXPECT_EQ(designed->Left(), 0);
    auto *plain = new TfrxTestMemo(&page);
    plain->SetRestrictions(rfDontMove);
    plain->SetLeft(5);
    EXPECT_EQ(plain->Left(), 5);

    TfrxTestPage other;
    other.Font()->SetName(QStringLiteral("Courier"));
    // With ParentFont set, the memo takes its current parent's font, here page's default Arial. It
    // follows later changes to a new parent's font, such as Courier and size 14.
    plain->SetParentFont(true);
    EXPECT_EQ(plain->Font()->Name(), QStringLiteral("Arial"));
    plain->SetParent(&other);
    EXPECT_EQ(plain->Font()->Name(), QStringLiteral("Courier"));
    other.Font()->SetSize(14);
    EXPECT_EQ(plain->Font()->Size(), 14);
    EXPECT_TRUE(plain->ParentFont());
    // Changing the memo's own font clears ParentFont.
    designed->Font()->SetSize(20); // its own font: the flag goes off
    EXPECT_FALSE(designed->ParentFont());
}

TEST_F(Components, AssignAndLoadKeepNames)
{
    TfrxTestReport report;
    auto *page = new TfrxTestPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto *source = new TfrxTestMemo(page);
    source->SetName(QStringLiteral("Src"));
    source->SetBounds(1, 2, 3, 4);
    source->Memo()->SetText(u"текст");
    auto *child = new TfrxTestMemo(source);
    child->SetName(QStringLiteral("Kid"));
    auto *target = new TfrxTestMemo(page);
    target->SetName(QStringLiteral("Dst"));
    // Assign copies the bounds (SetBounds is left, top, width, height, so height 4) and the text.
    // It keeps the target's name and copies no children.
    target->Assign(source);
    EXPECT_EQ(target->Name(), QStringLiteral("Dst"));
    EXPECT_DOUBLE_EQ(target->Height(), 4);
    EXPECT_EQ(target->Memo()->Strings(0), QStringLiteral("текст"));
    EXPECT_TRUE(target->Objects().empty());

    TfrxTestPage loose; // no report: the copied child keeps its name
    auto *copy = new TfrxTestMemo(&loose);
    // Under a page with no report there is no name index, so the copied child keeps "Kid" without
    // a clash.
    copy->AssignWithChildren(source);
    ASSERT_EQ(copy->Objects().size(), 1u);
    EXPECT_EQ(copy->Objects()[0]->Name(), QStringLiteral("Kid"));

    TMemoryStream stream;
    page->SaveToStream(stream);
    auto *page2 = new TfrxTestPage(&report);
    page2->SetName(QStringLiteral("Page2"));
    stream.SetPosition(0);
    // The loaded objects carry Page1's names, yet the load does not throw, and page2 keeps its own
    // name.
    EXPECT_NO_THROW(page2->LoadFromStream(stream) /* the objects' names clash with Page1's */);
    EXPECT_EQ(page2->Name(), QStringLiteral("Page2"));
}

TEST_F(Components, ArrangeAlignedChildren)
{
    struct Case {
        const char *what;
        std::vector<std::array<double, 5>> views; // align, left, top, width, height
        std::vector<std::array<double, 4>> expected;
    };
    const Case cases[] = {
        {"two baLeft on one line",
         {{baLeft, 50, 0, 10, 10}, {baLeft, 80, 5, 20, 10}},
         {{0, 0, 10, 10}, {10, 5, 20, 10}}},
        {"baRight", {{baRight, 5, 0, 30, 10}}, {{170, 0, 30, 10}}},
        {"baWidth up to a right neighbour",
         {{baWidth, 20, 0, 10, 10}, {baNone, 150, 0, 10, 10}},
         {{0, 0, 150, 10}, {150, 0, 10, 10}}},
        {"baCenter", {{baCenter, 0, 0, 50, 10}}, {{75, 0, 50, 10}}},
        {"baBottom", {{baBottom, 3, 0, 10, 20}}, {{3, 80, 10, 20}}},
        {"baClient", {{baClient, 3, 4, 5, 6}}, {{0, 0, 200, 100}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Worked on a 200 by 100 parent: baRight puts left at 200 - 30 = 170, and baCenter puts it
        // at (200 - 50) / 2 = 75. baBottom sets top to 100 - 20 = 80. baWidth stretches from 0 to
        // the neighbour at 150, giving width 150. The second baLeft lands at 10, right of the
        // first, and keeps its top of 5.
        TfrxTestPage parent;
        parent.SetBounds(0, 0, 200, 100);
        std::vector<TfrxTestMemo *> views;
        for (const auto &v : c.views) {
            auto *m = new TfrxTestMemo(&parent);
            m->Align = static_cast<int>(v[0]);
            m->SetBounds(v[1], v[2], v[3], v[4]);
            views.push_back(m);
        }
        parent.ArrangeAlignedChildren();
        for (size_t i = 0; i < views.size(); ++i) {
            EXPECT_DOUBLE_EQ(views[i]->Left(), c.expected[i][0]) << i;
            EXPECT_DOUBLE_EQ(views[i]->Top(), c.expected[i][1]) << i;
            EXPECT_DOUBLE_EQ(views[i]->Width(), c.expected[i][2]) << i;
            EXPECT_DOUBLE_EQ(views[i]->Height(), c.expected[i][3]) << i;
        }
    }
}

TEST_F(Components, DifferenceTexts)
{
    TfrxTestPage page;
    auto *ref = new TfrxTestMemo(&page);
    auto *m = new TfrxTestMemo(&page);
    // The top of 0.00001 differs from ref's 0 by too little to be written, so no top attribute
    // appears.
    m->SetBounds(1.5, 0.00001, 10, 2);
    m->SetVisible(false);
    m->Font()->SetName(QStringLiteral("A&B"));
    m->Font()->SetStyle(1 | 4);
    m->Tag = 7;
    // Only attributes that differ from ref are listed. The '&' in the font name is written as
    // &#38;, and style 1|4 is written as 5.
    EXPECT_EQ(m->DifferenceText(ref), QStringLiteral(" l=\"1.5\" w=\"10\" h=\"2\" Visible=\"0\" Font.Name=\"A&#38;B\" "
                                                     "Font.Style=\"5\" Tag=\"7\""));
    // With AutoWidth and an Align set, left and width are left out of the text.
    m->AutoWidth = true;
    m->Align = baLeft;
    EXPECT_FALSE(m->DifferenceText(ref).contains(QStringLiteral(" l=")));
    EXPECT_FALSE(m->DifferenceText(ref).contains(QStringLiteral(" w=")));

    TfrxFrame f, r;
    f.Typ = ftLeft | ftBottom;
    // A width of 1.00001 counts as equal to the default and is not written. Only the shadow and
    // Typ (ftLeft|ftBottom, written as 9) appear.
    f.Width = 1.00001;
    f.DropShadow = true;
    EXPECT_EQ(f.FrameDifferenceText(r), QStringLiteral(" Frame.DropShadow=\"1\" Frame.Typ=\"9\""));
}

TEST_F(Components, DataSets)
{
    TfrxUserDataSet ds(lib);
    ds.RangeEnd = reCount;
    ds.RangeEndCount = 3;
    int nexts = 0;
    // OnNext fired on only two of the three Next calls: the call that moves past the third row
    // does not trigger it.
    ds.OnNext = [&](TObject *) { ++nexts; };
    ds.First();
    ds.Next();
    ds.Next();
    EXPECT_FALSE(ds.Eof());
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(nexts, 2);
    EXPECT_EQ(ds.RecordCount(), 3);
    // RecordCount follows RangeBegin: after the walk, rbCurrent gives 0 instead of 3.
    ds.RangeBegin = rbCurrent;
    EXPECT_EQ(ds.RecordCount(), 0);

    ds.SetName(QStringLiteral("Orders"));
    // The user name follows Name until SetUserName sets one of its own. After that, renames leave
    // it alone.
    EXPECT_EQ(ds.UserName(), QStringLiteral("Orders"));
    ds.SetName(QStringLiteral("Orders2"));
    EXPECT_EQ(ds.UserName(), QStringLiteral("Orders2"));
    ds.SetUserName(QStringLiteral("Замовлення"));
    ds.SetName(QStringLiteral("Orders3"));
    EXPECT_EQ(ds.UserName(), QStringLiteral("Замовлення"));
    // A blank user name is refused, and the old one stays.
    EXPECT_THROW(ds.SetUserName(QStringLiteral("   ")), ReportException);
    EXPECT_EQ(ds.UserName(), QStringLiteral("Замовлення"));

    ds.Fields()->Add(QStringLiteral("Name"));
    EXPECT_TRUE(ds.HasField(QStringLiteral("NAME")));
    EXPECT_FALSE(ds.HasField(QStringLiteral("Other")));

    // Two reports each with a data set of one user name find their own.
    TfrxTestReport r1(lib), r2(lib);
    auto *p1 = new TfrxTestPage(&r1);
    auto *p2 = new TfrxTestPage(&r2);
    auto *d1 = new TfrxUserDataSet(p1);
    auto *d2 = new TfrxUserDataSet(p2);
    d1->SetUserName(QStringLiteral("Customers"));
    d2->SetUserName(QStringLiteral("Customers"));
    // The lookup is limited to the given report, so the same user name in r1 and r2 resolves to
    // each report's own set.
    EXPECT_EQ(FindDataSet(nullptr, QStringLiteral("customers"), &r2), d2);
    EXPECT_EQ(FindDataSet(nullptr, QStringLiteral("customers"), &r1), d1);
    // An unknown name gives back the default passed first, while an empty name gives nullptr.
    EXPECT_EQ(FindDataSet(&ds, QStringLiteral("none"), &r1), &ds);
    EXPECT_EQ(FindDataSet(&ds, QString(), &r1), nullptr);
    r1.DataSets().Add()->SetDataSet(d1);
    EXPECT_EQ(r1.DataSets().FindByUserName(QStringLiteral("CUSTOMERS")), r1.DataSets().Items(0));
}

// The rows of a user data set end where its host says (OnCheckEOF); when
// nothing answers, they end at once unless the range ends after a count.
// Before, a band over such a data set printed without end.
TEST_F(Components, UserDataSetEndsWhereTheHostSays)
{
    struct Case {
        const char *name;
        TfrxRangeEnd end;
        int endCount;
        // The record from which the host answers "ended"; -1: no answer.
        int hostEnds;
        int rows;
    };
    const Case cases[] = {
        {"no answer, to the last", reLast, 0, -1, 0},
        {"no answer, the current one", reCurrent, 0, -1, 0},
        {"the host ends after two", reLast, 0, 2, 2},
        {"no answer, a count of three", reCount, 3, -1, 3},
        {"the host ends a count early", reCount, 3, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TfrxUserDataSet ds;
        ds.RangeEnd = c.end;
        ds.RangeEndCount = c.endCount;
        if (c.hostEnds >= 0)
            ds.OnCheckEOF = [&](TObject *, bool &eof) { eof = ds.RecNo >= c.hostEnds; };
        int rows = 0;
        // The cap of 100 keeps a data set that never ends from hanging the test; it shows as a
        // count of 100.
        for (ds.First(); !ds.Eof() && rows < 100; ds.Next())
            ++rows;
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(Components, Variables)
{
    TfrxVariables vars;
    vars.SetVariable(QStringLiteral("Total"), platform::Variant(5));
    vars.SetVariable(QStringLiteral("Підсумок"), platform::Variant(1));
    // Names are matched without regard to case, Cyrillic ones included.
    EXPECT_EQ(vars.Variables(QStringLiteral("TOTAL")).toInt(), 5);
    EXPECT_EQ(vars.IndexOf(QStringLiteral("ПІДСУМОК")), 1);
    EXPECT_TRUE(vars.Variables(QStringLiteral("missing")).isNull());
    EXPECT_EQ(vars.Count(), 2);
    // Setting an existing name changes its value where it stands, so index 0 holds 6. A new name
    // is appended at the end.
    vars.SetVariable(QStringLiteral("total"), platform::Variant(6));
    vars.SetVariable(QStringLiteral("New"), platform::Variant(7));
    EXPECT_EQ(vars.Count(), 3);
    EXPECT_EQ(vars.Items(0)->Value.toInt(), 6);
    EXPECT_EQ(vars.Items(2)->Name, QStringLiteral("New"));
}

TEST_F(Components, Settings)
{
    TfrxEngineOptions e;
    e.SetSilentMode(true);
    // SetSilentMode(true) maps to simSilent, and only simSilent reads back as silent.
    EXPECT_EQ(e.NewSilentMode, simSilent);
    e.NewSilentMode = simReThrow;
    EXPECT_FALSE(e.SilentMode());
    e.EnableThreadSafe = true;
    TfrxEngineOptions copy;
    copy.Assign(&e);
    EXPECT_EQ(copy.NewSilentMode, simReThrow);
    // Assign copies the silent mode but not EnableThreadSafe.
    EXPECT_FALSE(copy.EnableThreadSafe);

    // The password is kept with each byte less ten.
    TfrxReportOptions o;
    o.Password = QStringLiteral("abc");
    EXPECT_EQ(platform::toCp1251(o.StoredPassword()), QByteArray("\x57\x58\x59"));
    int asked = 0;
    lib.PasswordPrompt = [&](QString &typed) {
        ++asked;
        typed = QStringLiteral("abc");
        return true;
    };
    EXPECT_TRUE(o.CheckPassword(lib.PasswordPrompt));
    EXPECT_TRUE(o.CheckPassword(lib.PasswordPrompt));
    // A right answer is remembered, so the second check does not call the prompt.
    EXPECT_EQ(asked, 1);

    o.Author = QStringLiteral("A");
    o.Description()->Add(QStringLiteral("d"));
    o.InfoOnly = true;
    // Clear empties the password but keeps Author and Description.
    o.Clear();
    EXPECT_EQ(o.Author, QStringLiteral("A"));
    EXPECT_EQ(o.Description()->Count(), 1);
    EXPECT_TRUE(o.Password.isEmpty());

    TfrxStyles styles;
    styles.Add()->SetName(QStringLiteral("Title"));
    // Style names must be unique, compared without regard to case.
    EXPECT_THROW(styles.Add()->SetName(QStringLiteral("title")), ReportException);

    TfrxPreviewOptions preview;
    EXPECT_EQ(preview.Buttons, 4095);
    // A report's print options name the current printer by the library's text.
    TfrxReport printing(lib);
    const TfrxPrintOptions &print = *printing.PrintOptions();
    EXPECT_EQ(print.Printer, lib.Resources.Get(QStringLiteral("prDefault")));
}

TEST_F(Components, ReportErrorBySilentMode)
{
    // ReportError throws under simReThrow and only records the error under simSilent.
    EXPECT_THROW(ReportError(&lib, simReThrow, QStringLiteral("x")), ReportException);
    EXPECT_NO_THROW(ReportError(&lib, simSilent, QStringLiteral("x")));
}
