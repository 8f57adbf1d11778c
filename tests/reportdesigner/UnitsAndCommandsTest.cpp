// Units shown to the user, the status readout, and which commands the
// designer offers over the template flag and the designer restrictions.

#include "DesignFixture.h"

#include "platform/Environment.h"

using namespace designtest;

namespace {

TEST(ShownUnits, ConvertAndFormatWithTheSystemSeparator)
{
    // Every expected string in this test uses a comma, so the system decimal separator is set to a
    // comma for the rest of the test.
    const platform::ScopedService<platform::DecimalSeparator> comma(u',');
    struct Case {
        int value;
        ShownUnits units;
        const char *text;
    };
    // The cases fix the scale: 36 units show as 10,00 mm, so a millimetre is 3.6 units and an inch
    // 91.44 (the value checked below); 5 units are 5 / 3.6 = 1.389 mm, shown with two decimals as
    // 1,39, and pixels show the bare integer.
    const Case cases[] = {{36, ShownUnits::Millimetres, "10,00"}, {36, ShownUnits::Inches, "0,39"},
                          {36, ShownUnits::Pixels, "36"},         {5, ShownUnits::Millimetres, "1,39"},
                          {-18, ShownUnits::Millimetres, "-5,00"}};
    for (const Case &k : cases)
        EXPECT_EQ(FormatShownUnits(k.value, k.units), k.text) << k.value;
    EXPECT_DOUBLE_EQ(FromShownUnits(1, ShownUnits::Inches), 91.44);
    EXPECT_EQ(FromShownUnitsRounded(1, ShownUnits::Inches), 91);
    EXPECT_EQ(FromShownUnitsRounded(10, ShownUnits::Millimetres), 36);
    // 1.25 mm is 4.5 units: the half goes to the even neighbour.
    EXPECT_EQ(FromShownUnitsRounded(1.25, ShownUnits::Millimetres), 4);
    // 5 / 18 × 5.5 mm times 3.6 is 5.5 units, another exact half, which goes up to the even 6.
    EXPECT_EQ(FromShownUnitsRounded(5.0 / 18 * 5.5, ShownUnits::Millimetres), 6);
    EXPECT_EQ(ShownUnitsName(ShownUnits::Millimetres), "Миллиметры");
}

class Readout : public DesignFixture {};

TEST_F(Readout, OneObjectSeveralObjectsAndThePointer)
{
    const platform::ScopedService<platform::DecimalSeparator> comma(u',');
    // Memo1 at 36;72 reads as 10;20 mm at 3.6 units per millimetre, and its first memo line
    // follows its name in the object text.
    add(gtMemo, 36, 72, 36, 18, "Memo1")->Memo = QStringList{"Площадь", "га"};
    add(gtMemo, 100, 10, 20, 20, "Memo2");
    DesignController &c = start();
    // Grid alignment is turned off so that the pointer position and the drag below are used as
    // given.
    c.Options().GridAlign = false;
    // With nothing selected the readout gives the pointer position and has no size.
    c.MouseMove({300, 200}, NoModifier);
    StatusReadout s = c.Status();
    EXPECT_EQ(StatusPositionText(s, ShownUnits::Pixels), "300;200");
    EXPECT_FALSE(s.HasSize);

    c.SelectOnly(0);
    s = c.Status();
    EXPECT_EQ(StatusPositionText(s, ShownUnits::Millimetres), "10,00; 20,00");
    EXPECT_EQ(StatusSizeText(s, ShownUnits::Pixels), "36;18");
    EXPECT_EQ(s.ObjectText, "Memo1: Площадь");

    // A group after a resize: the frame 36..120 wide 84, dragged to 126.
    c.SelectAll();
    // The group frame runs from Memo1's left 36 to Memo2's right 100 + 20 = 120, 84 wide, and from
    // top 10 to Memo1's bottom 72 + 18 = 90; the pointer at x 120 must show a sizing cursor before
    // the drag starts.
    c.MouseMove({120, 30}, NoModifier);
    ASSERT_EQ(c.Cursor(), SurfaceCursor::SizeBackslash);
    drag({120, 30}, {{162, 30}});
    s = c.Status();
    // Dragging the edge to 162 makes the frame 126 wide, 126 / 84 = 150 %, while the height stays
    // at 100 % and the frame's top-left stays at 36;10.
    EXPECT_EQ(StatusPositionText(s, ShownUnits::Pixels), "36;10");
    EXPECT_EQ(StatusScaleText(s), "% 150,100");
}

// CommandAvailable takes the command, the template flag and a restriction mask; the first group
// below needs the flag, the second works without it.
TEST(Commands, TemplateFlagAndRestrictionBits)
{
    using C = DesignerCommand;
    // Off while one prepared page is edited.
    for (C c : {C::NewReport, C::OpenReport, C::Preview, C::BandTool, C::SubReportTool, C::AddPage, C::DeletePage,
                C::PageOptions, C::DataDictionary, C::ReportOptions}) {
        EXPECT_TRUE(CommandAvailable(c, true, 0)) << int(c);
        EXPECT_FALSE(CommandAvailable(c, false, 0)) << int(c);
    }
    for (C c : {C::SaveReport, C::EditObject, C::MoveObject, C::CreateObject})
        EXPECT_TRUE(CommandAvailable(c, false, 0)) << int(c);

    // Each restriction bit switches its own group off and nothing else.
    const std::pair<int, C> bits[] = {{0, C::EditObject},   {1, C::ModifyObject},    {2, C::SizeObject},
                                      {3, C::MoveObject},   {4, C::DeleteObject},    {5, C::CreateObject},
                                      {6, C::DeletePage},   {7, C::AddPage},         {8, C::PageOptions},
                                      {9, C::NewReport},    {10, C::OpenReport},     {11, C::SaveReport},
                                      {12, C::Preview},     {13, C::DataDictionary}, {14, C::ReportOptions}};
    // Every bit from 0 to 14 is set alone, and every listed command is checked against it: only
    // the command paired with that bit is off.
    for (const auto &[bit, command] : bits)
        for (const auto &[otherBit, other] : bits)
            EXPECT_EQ(CommandAvailable(other, true, 1u << bit), bit != otherBit) << bit << " " << otherBit;
    // 0x7FFF sets all fifteen bits, yet the band tool stays on because no bit is paired with it.
    EXPECT_TRUE(CommandAvailable(C::BandTool, true, 0x7FFF));
}

TEST_F(Readout, TheControllerHonoursTheRestrictions)
{
    TfrView *memo = add(gtMemo, 10, 10, 50, 20);
    DesignController &c = start();
    c.Options().GridAlign = false;
    // The move restriction reaches mouse drags too: a drag that starts inside the memo leaves its
    // box where it was.
    c.SetRestrictions(drDontMoveObj);
    EXPECT_FALSE(c.Available(DesignerCommand::MoveObject));
    drag({20, 20}, {{60, 60}});
    EXPECT_EQ(boxOf(*memo), (ObjectBox{10, 10, 50, 20}));
}

} // namespace
