// The formatting and arrangement commands: the toolbars' codes on each kind
// of object and the defaults they leave, what the toolbars offer and show,
// delete, stacking order, fit to grid, the alignment palette and the colour
// buttons' pictures.

#include "DesignFixture.h"

#include "reportdesigner/core/Formatting.h"
#include "platform/Environment.h"

#include <functional>

using namespace designtest;

namespace {

// Counts the deletion and order steps too.
struct FormatHost : RecordingHost {
    std::vector<QString> deleted;
    int orderSteps = 0;
    // Deleted objects are recorded by name, in the order they are passed.
    void RecordDeletion(const std::vector<TfrView *> &objects) override
    {
        for (TfrView *v : objects)
            deleted.push_back(v->Name);
    }
    // Counts order changes, so a test can see one step per command.
    void RecordOrderChange() override { ++orderSteps; }
};

class Formatting : public DesignFixture {
protected:
    DesignController &begin()
    {
        // Each call builds a new controller over fhost, so the counters in fhost carry over from
        // one call to the next within a test.
        controller = std::make_unique<DesignController>(report, fhost, true);
        return *controller;
    }
    void select(std::initializer_list<TfrView *> views)
    {
        for (TfrView *v : views)
            v->Selected = true;
    }
    std::vector<QString> names() const
    {
        std::vector<QString> n;
        for (const auto &o : report.Pages[0]->Objects)
            n.push_back(o->Name);
        return n;
    }
    TfrMemoView *text(int l, int t, int w, int h, const QString &name)
    {
        return static_cast<TfrMemoView *>(add(gtMemo, l, t, w, h, name));
    }
    FormatHost fhost;
};

// One code on a text object, a picture, a line and a band, all selected: what
// each field reads afterwards ("=" unchanged) and what the default reads.
TEST_F(Formatting, EachCodeChangesTheKindsItAppliesTo)
{
    using Field = std::function<QString(TfrView &)>;
    using Default = std::function<QString(const NewObjectDefaults &)>;
    // Fields that only text objects have read "-" on other kinds, and the expect helper below
    // skips "-".
    const auto font = [](std::function<QString(const reports::ReportFont &)> f) -> Field {
        return [f](TfrView &v) {
            auto *t = dynamic_cast<TfrMemoView *>(&v);
            return t ? f(t->Font) : QStringLiteral("-");
        };
    };
    const Field frameTyp = [](TfrView &v) { return QString::number(v.FrameTyp); };
    const Field alignment = [](TfrView &v) {
        auto *t = dynamic_cast<TfrMemoView *>(&v);
        return t ? QString::number(t->Alignment) : QStringLiteral("-");
    };
    const Default lines = [](const NewObjectDefaults &d) { return QString::number(d.FrameLines); };
    const Default align = [](const NewObjectDefaults &d) { return QString::number(d.Alignment); };
    struct Case {
        int code;
        FormatInput input;
        Field field;
        QString text, picture, line;
        Default defaults;
        QString defaultAfter;
    };
    const auto down = [](bool on) {
        FormatInput in;
        in.Down = on;
        return in;
    };
    const auto typed = [](const char *s) {
        FormatInput in;
        in.Text = QString::fromLatin1(s);
        return in;
    };
    const auto colour = [](std::uint32_t c) {
        FormatInput in;
        in.Color = c;
        return in;
    };
    FormatInput middle;
    middle.VerticalAlign = 8;
    // All objects start at frame 1, and the text starts with italic 1 and alignment 18. Codes 1, 2
    // and 3 add frame bits 8, 4 and 2, giving 9, 5 and 3, and codes 4 and 21 clear the frame while
    // 20 sets all four bits. Bold ORs 2 into 1 to give 3, and underline ORs 4 to give 5. Codes 11,
    // 12, 13 and 22 set the horizontal part to 0 to 3 and keep vertical 16. Code 14 adds bit 4,
    // and middle replaces vertical 16 with 8 to give 10. "2,5" is read with a comma as 2.5.
    const Case cases[] = {
        {1, down(true), frameTyp, "9", "9", "9", lines, "0"},
        {2, down(true), frameTyp, "5", "5", "5", lines, "0"},
        {3, down(true), frameTyp, "3", "3", "3", lines, "0"},
        {4, down(false), frameTyp, "0", "0", "0", lines, "0"},
        {20, {}, frameTyp, "15", "15", "15", lines, "15"},
        {21, {}, frameTyp, "0", "0", "0", lines, "0"},
        {5, colour(0xFF), [](TfrView &v) { return QString::number(v.FillColor); }, "255", "255", "255",
         [](const NewObjectDefaults &d) { return QString::number(d.FillColor); }, "255"},
        {19, colour(0x800000), [](TfrView &v) { return QString::number(v.FrameColor); }, "8388608", "8388608",
         "8388608", [](const NewObjectDefaults &d) { return QString::number(d.FrameColor); }, "8388608"},
        {6, typed("2,5"), [](TfrView &v) { return QString::number(v.FrameWidth); }, "2.5", "2.5", "2.5",
         [](const NewObjectDefaults &d) { return QString::number(d.FrameWidth) + "/" + QString::number(d.LineWidth); },
         "2.5/2.5"},
        {27, {}, [](TfrView &v) { return QString::number(v.FrameStyle); }, "2", "2", "2",
         [](const NewObjectDefaults &) { return QString(); }, ""},
        {7, typed("Courier New"), font([](const auto &f) { return f.Name; }), "Courier New", "-", "-",
         [](const NewObjectDefaults &d) { return d.FontName; }, "Courier New"},
        {8, typed("14"), font([](const auto &f) { return QString::number(f.Size); }), "14", "-", "-",
         [](const NewObjectDefaults &d) { return QString::number(d.FontSize); }, "14"},
        {9, down(true), font([](const auto &f) { return QString::number(f.Style); }), "3", "-", "-",
         [](const NewObjectDefaults &d) { return QString::number(d.FontStyle); }, "3"},
        {10, down(false), font([](const auto &f) { return QString::number(f.Style); }), "0", "-", "-",
         [](const NewObjectDefaults &d) { return QString::number(d.FontStyle); }, "0"},
        {18, down(true), font([](const auto &f) { return QString::number(f.Style); }), "5", "-", "-",
         [](const NewObjectDefaults &d) { return QString::number(d.FontStyle); }, "5"},
        {17, colour(0xFF00), font([](const auto &f) { return QString::number(f.Color); }), "65280", "-", "-",
         [](const NewObjectDefaults &d) { return QString::number(d.FontColor); }, "65280"},
        {11, {}, alignment, "16", "-", "-", align, "16"},
        {12, {}, alignment, "17", "-", "-", align, "17"},
        {13, {}, alignment, "18", "-", "-", align, "18"},
        {22, {}, alignment, "19", "-", "-", align, "19"},
        {14, down(true), alignment, "22", "-", "-", align, "22"},
        {15, middle, alignment, "10", "-", "-", align, "10"},
    };
    // Each case starts from a fresh page: a text, a picture and a line, each with frame 1, plus a
    // band, all selected under a new controller.
    for (const Case &k : cases) {
        page().Clear();
        TfrMemoView *t = text(10, 10, 50, 20, "Memo1");
        t->FrameTyp = 1;
        t->Font.Style = 1;    // italic
        t->Alignment = 16 + 2; // bottom, centred
        TfrView *p = add(gtPicture, 10, 40, 50, 20, "Picture1");
        p->FrameTyp = 1;
        TfrView *l = add(gtLine, 10, 70, 50, 0, "Line1");
        l->FrameTyp = 1;
        TfrBandView *b = addBand(reports::btMasterData, 100, 40);
        b->Name = "Band1";
        // The band's values are taken before the click, so the checks below can show that no code
        // alters a band.
        const quint16 bandFrame = b->FrameTyp;
        const std::uint32_t bandFill = b->FillColor;
        const float bandWidth = b->FrameWidth;
        DesignController &c = begin();
        c.SelectAll();
        // One click records exactly one change, however many objects it touches.
        const int changes = fhost.changesRecorded;
        ASSERT_TRUE(DoClick(c, k.code, k.input)) << k.code;
        EXPECT_EQ(fhost.changesRecorded, changes + 1);
        EXPECT_TRUE(report.Modified);
        EXPECT_EQ(k.field(*t), k.text) << "code " << k.code;
        const auto expect = [&](TfrView &v, const QString &want) {
            if (want != "-")
                EXPECT_EQ(k.field(v), want) << "code " << k.code << " " << v.Name.toStdString();
        };
        expect(*p, k.picture);
        expect(*l, k.line);
        // The band never changes.
        EXPECT_EQ(b->FrameTyp, bandFrame) << k.code;
        EXPECT_EQ(b->FillColor, bandFill) << k.code;
        EXPECT_EQ(b->FrameWidth, bandWidth) << k.code;
        // The controller's defaults for new objects follow the code as well. Codes 1 to 4 and 21
        // leave the frame-line default at 0.
        EXPECT_EQ(k.defaults(c.Defaults()), k.defaultAfter) << "code " << k.code;
    }
}

TEST_F(Formatting, BoldKeepsEachObjectsOtherStyleBits)
{
    TfrMemoView *italic = text(0, 0, 50, 20, "Memo1");
    italic->Font.Style = 1;
    TfrMemoView *plain = text(0, 30, 50, 20, "Memo2");
    plain->Font.Style = 4;
    DesignController &c = begin();
    c.SelectAll();
    FormatInput bold;
    bold.Down = true;
    DoClick(c, fcBold, bold);
    // Bold ORs bit 2 into each object's own style: italic 1 becomes 3 and underline 4 becomes 6.
    EXPECT_EQ(italic->Font.Style, 3);
    EXPECT_EQ(plain->Font.Style, 6);
}

TEST_F(Formatting, AFrameWidthForALineSetsTheLineDefaultOnly)
{
    TfrView *line = add(gtLine, 0, 0, 100, 0, "Line1");
    DesignController &c = begin();
    c.SelectAll();
    FormatInput in;
    in.Text = "3";
    // On a line a width sets LineWidth only, and the frame-width default stays 1.
    DoClick(c, fcFrameWidth, in);
    EXPECT_EQ(line->FrameWidth, 3.0f);
    EXPECT_EQ(c.Defaults().LineWidth, 3.0f);
    EXPECT_EQ(c.Defaults().FrameWidth, 1.0f);
}

TEST_F(Formatting, ABadNumberOrARestrictionChangesNothing)
{
    TfrMemoView *t = text(0, 0, 50, 20, "Memo1");
    TfrMemoView *locked = text(0, 30, 50, 20, "Memo2");
    locked->Restrictions = reports::frrfDontModify;
    DesignController &c = begin();
    c.SelectAll();
    FormatInput in;
    in.Text = "abc";
    // "abc" parses as neither a width nor a size. DoClick returns false, records no change and
    // leaves every object as it was.
    EXPECT_FALSE(DoClick(c, fcFrameWidth, in));
    EXPECT_FALSE(DoClick(c, fcFontSize, in));
    EXPECT_EQ(fhost.changesRecorded, 0);
    EXPECT_EQ(t->FrameWidth, 1.0f);
    in.Text = "12";
    // A per-object frrfDontModify spares that object alone, so Memo2 keeps size 10 while Memo1
    // changes.
    DoClick(c, fcFontSize, in);
    EXPECT_EQ(t->Font.Size, 12);
    EXPECT_EQ(locked->Font.Size, 10);
    // The designer's own restriction stops every object.
    c.SetRestrictions(drDontModifyObj);
    in.Text = "16";
    DoClick(c, fcFontSize, in);
    EXPECT_EQ(t->Font.Size, 12);
}

TEST_F(Formatting, TheToolbarsFollowTheSelectionKind)
{
    TfrBandView *band = addBand(reports::btMasterData, 100, 40);
    TfrView *t = add(gtMemo, 0, 0, 50, 20);
    TfrView *p = add(gtPicture, 0, 30, 50, 20);
    DesignController &c = begin();
    // The second argument adds skClipboard, as when there is something to paste. One band, one
    // text or one other object each gives its own bit, and more than one object gives skSeveral.
    EXPECT_EQ(SelectionKind(c, false), 0u);
    EXPECT_EQ(SelectionKind(c, true), unsigned(skClipboard));
    c.SelectOnly(0);
    EXPECT_EQ(SelectionKind(c, false), unsigned(skBand));
    c.SelectOnly(1);
    EXPECT_EQ(SelectionKind(c, false), unsigned(skText));
    c.SelectOnly(2);
    EXPECT_EQ(SelectionKind(c, true), unsigned(skOther | skClipboard));
    c.SelectAll();
    EXPECT_EQ(SelectionKind(c, false), unsigned(skSeveral));
    (void)band, (void)t, (void)p;

    struct Case {
        unsigned kind;
        bool reportPage;
        ToolbarAvailability want; // frame, text, order, cut/copy/delete, paste, edit
    };
    // Frame controls need a text or another non-band object on a report page, and text controls
    // need a text or several objects. Edit is offered for exactly one object, and paste depends
    // only on skClipboard.
    const Case cases[] = {
        {0, true, {false, false, false, false, false, false}},
        {skClipboard, true, {false, false, false, false, true, false}},
        {skBand, true, {false, false, true, true, false, true}},
        {skText, true, {true, true, true, true, false, true}},
        {skText, false, {false, true, true, true, false, true}},
        {skOther, true, {true, false, true, true, false, true}},
        {skSeveral | skClipboard, true, {true, true, true, true, true, false}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(ToolbarFor(k.kind, k.reportPage), k.want) << k.kind << " " << k.reportPage;
}

TEST_F(Formatting, TheMirrorShowsOneObjectOrTheSeveralDefaults)
{
    TfrMemoView *t = text(0, 0, 50, 20, "Memo1");
    t->FrameTyp = 8 | 1;
    t->FrameWidth = 1.5f;
    t->FillColor = 0xFF;
    t->Font.Name = "Times New Roman";
    t->Font.Size = 12;
    t->Font.Style = 2 | 4;
    t->Alignment = 2 | 4 | 16;
    add(gtPicture, 0, 30, 50, 20);
    DesignController &c = begin();
    c.SelectOnly(0);
    ToolbarMirror m;
    for (const QChar separator : {QChar(u','), QChar(u'.')}) {
        // The frame width is written with the current decimal separator, giving "1,5" or "1.5".
        platform::ScopedService<platform::DecimalSeparator> pin{platform::DecimalSeparator(separator)};
        m = MirrorSelection(c);
        EXPECT_EQ(m.FrameWidth, QString("1") + separator + "5");
    }
    EXPECT_TRUE(m.Single);
    // FrameLines[i] reads bit i of FrameTyp, so 8 | 1 sets entries 0 and 3.
    EXPECT_TRUE(m.FrameLines[0]);
    EXPECT_FALSE(m.FrameLines[1]);
    EXPECT_FALSE(m.FrameLines[2]);
    EXPECT_TRUE(m.FrameLines[3]);
    EXPECT_EQ(m.FillColor, 0xFFu);
    EXPECT_EQ(m.FontName, "Times New Roman");
    EXPECT_EQ(m.FontSize, "12");
    // Style 2 | 4 shows bold and underline. Alignment 2 | 4 | 16 splits into horizontal 2, the
    // vertical-text bit 4 and vertical 16.
    EXPECT_TRUE(m.Bold);
    EXPECT_FALSE(m.Italic);
    EXPECT_TRUE(m.Underline);
    EXPECT_TRUE(m.VerticalText);
    EXPECT_EQ(m.VerticalAlign, 16);
    EXPECT_EQ(m.HorizontalAlign, 2);
    c.SelectAll();
    // With several objects selected the mirror shows the controller's defaults, not the text's
    // values.
    m = MirrorSelection(c);
    EXPECT_TRUE(m.Several);
    EXPECT_EQ(m.FrameWidth, "1");
    EXPECT_EQ(m.FillColor, 0u);
    EXPECT_TRUE(m.FontName.isEmpty());
    EXPECT_FALSE(m.Bold);
    EXPECT_EQ(m.HorizontalAlign, 0);
}

TEST_F(Formatting, FitToGridRoundsHalvesToEven)
{
    TfrView *a = add(gtMemo, 10, 6, 0, 14, "A");   // 2.5 -> 2, 1.5 -> 2, 0 -> one step, 3.5 -> 4
    TfrView *b = add(gtMemo, 14, 22, 18, 0, "B");  // 3.5 -> 4, 5.5 -> 6, 4.5 -> 4, 0 -> one step
    add(gtMemo, 3, 3, 3, 3, "C");                  // not selected
    DesignController &c = begin();
    c.Options().GridSize = 4;
    select({a, b});
    // Only the selected objects are fitted, so C keeps its box, and the whole fit is one recorded
    // change.
    FitToGrid(c);
    EXPECT_EQ(boxOf(*a), (ObjectBox{8, 8, 4, 16}));
    EXPECT_EQ(boxOf(*b), (ObjectBox{16, 24, 16, 4}));
    EXPECT_EQ(boxOf(*page().Objects[2]), (ObjectBox{3, 3, 3, 3}));
    EXPECT_EQ(fhost.changesRecorded, 1);
}

TEST_F(Formatting, DeleteClearsChildReferencesAndSparesProtectedObjects)
{
    TfrBandView *master = addBand(reports::btMasterData, 0, 40);
    master->Name = "MasterData1";
    master->ChildBand = "Child1";
    TfrBandView *child = addBand(reports::btChild, 50, 40);
    child->Name = "Child1";
    TfrView *kept = add(gtMemo, 0, 100, 50, 20, "Kept");
    kept->Restrictions = reports::frrfDontDelete;
    TfrView *gone = add(gtMemo, 0, 130, 50, 20, "Gone");
    DesignController &c = begin();
    select({child, kept, gone});
    // Deleting Child1 clears MasterData1's ChildBand, and frrfDontDelete keeps Kept on the page.
    DeleteSelection(c);
    EXPECT_EQ(names(), (std::vector<QString>{"MasterData1", "Kept"}));
    EXPECT_TRUE(master->ChildBand.isEmpty());
    // Only what went is recorded.
    EXPECT_EQ(fhost.deleted, (std::vector<QString>{"Child1", "Gone"}));
    // The selection is empty afterwards, including the protected object that stayed.
    EXPECT_TRUE(c.SelectedObjects().empty());
    EXPECT_GE(fhost.pagesChanged, 1);
}

TEST_F(Formatting, StackingOrderKeepsBandsFirstAndTheMovedObjectsInOrder)
{
    TfrBandView *b1 = addBand(reports::btPageHeader, 0, 40);
    b1->Name = "B1";
    addBand(reports::btMasterData, 50, 40)->Name = "B2";
    TfrView *a = add(gtMemo, 0, 0, 10, 10, "A");
    add(gtMemo, 0, 0, 10, 10, "B");
    TfrView *cc = add(gtMemo, 0, 0, 10, 10, "C");
    TfrView *locked = add(gtMemo, 0, 0, 10, 10, "D");
    locked->Restrictions = reports::frrfDontMove;
    add(gtMemo, 0, 0, 10, 10, "E");
    DesignController &c = begin();
    select({b1, a, cc, locked});
    // Bands stay ahead of all other objects: B1 moves only to the end of the bands, and A and C go
    // to the end of the list in their order. D, which may not move, keeps its place. The whole
    // command is one order step.
    BringToFront(c);
    EXPECT_EQ(names(), (std::vector<QString>{"B2", "B1", "B", "D", "E", "A", "C"}));
    EXPECT_EQ(fhost.orderSteps, 1);
    // Sending back puts B1 first among the bands and A and C straight after the bands, while D
    // again stays.
    SendToBack(c);
    EXPECT_EQ(names(), (std::vector<QString>{"B1", "B2", "A", "C", "B", "D", "E"}));
    EXPECT_EQ(fhost.orderSteps, 2);
}

TEST_F(Formatting, AlignLeftWithABandPacksItsObjectsFromTheMargin)
{
    page().UseMargins = true;
    page().MarginLeft = 36;
    TfrBandView *band = addBand(reports::btMasterData, 100, 40);
    band->Left = 40; // the smallest Left of the selection: its Top gives the row
    TfrView *far = add(gtMemo, 300, 110, 50, 20, "Far");
    TfrView *near = add(gtMemo, 80, 105, 30, 20, "Near");
    TfrView *sameA = add(gtMemo, 200, 100, 20, 20, "SameA");
    TfrView *sameB = add(gtMemo, 200, 120, 10, 20, "SameB"); // equal key: the later one first
    TfrView *outside = add(gtMemo, 10, 150, 40, 20, "Outside");
    // Ordered as text: "-0005" before "-0010".
    TfrView *neg10 = add(gtMemo, -10, 100, 5, 20, "Neg10");
    TfrView *neg5 = add(gtMemo, -5, 100, 6, 20, "Neg5");
    DesignController &c = begin();
    select({band, far});
    // Each object whose Top lies within the band's 100 to 140 is moved to Top 100 and laid edge to
    // edge from MarginLeft 36, in the order of its text key: 36, 36 + 6 = 42, 42 + 5 = 47, then
    // 77, 87 and 107. Outside, at Top 150, and the band itself stay.
    AlignSelection(c, AlignCommand::LeftEdges);
    EXPECT_EQ(boxOf(*neg5), (ObjectBox{36, 100, 6, 20}));
    EXPECT_EQ(boxOf(*neg10), (ObjectBox{42, 100, 5, 20}));
    EXPECT_EQ(boxOf(*near), (ObjectBox{47, 100, 30, 20}));
    EXPECT_EQ(boxOf(*sameB), (ObjectBox{77, 100, 10, 20}));
    EXPECT_EQ(boxOf(*sameA), (ObjectBox{87, 100, 20, 20}));
    EXPECT_EQ(boxOf(*far), (ObjectBox{107, 100, 50, 20}));
    EXPECT_EQ(boxOf(*outside), (ObjectBox{10, 150, 40, 20}));
    EXPECT_EQ(band->Left, 40);
}

TEST_F(Formatting, ThePaletteMovesAgainstTheReference)
{
    struct Case {
        AlignCommand command;
        ObjectBox a, b; // the reference is b, the topmost
    };
    // Only A moves against B. Right edges give 40 + 40 - 20 = 60, bottoms give 50 + 30 - 10 = 70,
    // horizontal centring gives 40 + (40 - 20) / 2 = 50 and vertical centring gives 50 + (30 - 10)
    // / 2 = 60.
    const Case cases[] = {
        {AlignCommand::LeftEdges, {40, 0, 20, 10}, {40, 50, 40, 30}},
        {AlignCommand::RightEdges, {60, 0, 20, 10}, {40, 50, 40, 30}},
        {AlignCommand::Tops, {0, 50, 20, 10}, {40, 50, 40, 30}},
        {AlignCommand::Bottoms, {0, 70, 20, 10}, {40, 50, 40, 30}},
        {AlignCommand::CentreHorizontally, {50, 0, 20, 10}, {40, 50, 40, 30}},
        {AlignCommand::CentreVertically, {0, 60, 20, 10}, {40, 50, 40, 30}},
    };
    for (const Case &k : cases) {
        page().Clear();
        TfrView *a = add(gtMemo, 0, 0, 20, 10, "A");
        TfrView *b = add(gtMemo, 40, 50, 40, 30, "B");
        DesignController &c = begin();
        select({a, b});
        AlignSelection(c, k.command);
        EXPECT_EQ(boxOf(*a), k.a) << static_cast<int>(k.command);
        EXPECT_EQ(boxOf(*b), k.b) << static_cast<int>(k.command);
    }
}

TEST_F(Formatting, DistributeNeedsThreeAndKeepsTheEnds)
{
    TfrView *a = add(gtMemo, 0, 0, 10, 10, "A");
    TfrView *m = add(gtMemo, 100, 0, 10, 10, "M");
    TfrView *b = add(gtMemo, 10, 0, 10, 10, "B");
    DesignController &c = begin();
    select({a, b});
    // With two objects selected, distribute changes nothing.
    AlignSelection(c, AlignCommand::DistributeHorizontally);
    EXPECT_EQ(b->Left, 10);
    // select only sets flags, so M joins A and B. With three selected, the ends at 0 and 100 stay
    // and B is spaced halfway between them at 50.
    select({m});
    AlignSelection(c, AlignCommand::DistributeHorizontally);
    EXPECT_EQ(a->Left, 0);
    EXPECT_EQ(b->Left, 50);
    EXPECT_EQ(m->Left, 100);
}

TEST_F(Formatting, CentreInTheSurfaceShiftsTheWholeSelection)
{
    // The surface width is taken from a controller on the page before the objects are added. The
    // expected shift below is computed from it.
    const QSize surface = [&] {
        DesignController &c = begin();
        return c.SurfaceSize();
    }();
    TfrView *a = add(gtMemo, 10, 10, 20, 10, "A");
    TfrView *b = add(gtMemo, 50, 40, 30, 10, "B");
    DesignController &c = begin();
    select({a, b});
    AlignSelection(c, AlignCommand::CentreInSurfaceHorizontally);
    // l 10, r 80: shift = 10 + (70 - W) / 2, truncated toward zero.
    const int shift = 10 + (70 - surface.width()) / 2;
    EXPECT_EQ(a->Left, 10 - shift);
    EXPECT_EQ(b->Left, 50 - shift);
    // Only Left shifts, and Top is untouched.
    EXPECT_EQ(a->Top, 10);
}

TEST_F(Formatting, HighlightIsTakenFromTheTopmostAndAppliedWithoutStrikeOut)
{
    TfrMemoView *a = text(0, 0, 10, 10, "A");
    TfrMemoView *b = text(0, 20, 10, 10, "B");
    b->HighlightCondition = "[X] > 1";
    b->Highlight.FontStyle = 1 | 8;
    b->Highlight.FontColor = 0xFF;
    TfrView *p = add(gtPicture, 0, 40, 10, 10, "P");
    DesignController &c = begin();
    select({a, b});
    // B supplies the highlight because it is the only one with a condition. Its style 1 | 8 reads
    // as italic without bold.
    HighlightChoice h = HighlightOfSelection(c);
    EXPECT_EQ(h.Condition, "[X] > 1");
    EXPECT_TRUE(h.Italic);
    EXPECT_FALSE(h.Bold);
    // select only sets flags, so the picture joins A and B in the selection.
    select({p});
    h.Underline = true;
    // The chosen style is applied without the strike-out bit 8: 1 plus underline 4 gives 5 on both
    // texts, and the condition and colour are copied to A.
    ApplyHighlight(c, h);
    EXPECT_EQ(a->HighlightCondition, "[X] > 1");
    EXPECT_EQ(a->Highlight.FontStyle, 5);
    EXPECT_EQ(b->Highlight.FontStyle, 5);
    EXPECT_EQ(a->Highlight.FontColor, 0xFFu);
}

// A strip of three 32 x 16 pictures: grey, with a pure red bar on rows 13 to
// 15 from x = 1 to 14 of each.
QImage strip()
{
    QImage image(96, 16, QImage::Format_ARGB32);
    image.fill(qRgb(128, 128, 128));
    for (int picture = 0; picture < 3; ++picture)
        for (int y = 13; y <= 15; ++y)
            for (int x = 1; x <= 14; ++x)
                image.setPixel(32 * picture + x, y, qRgb(255, 0, 0));
    image.setPixel(32 * 2 + 20, 2, qRgb(0, 0, 255)); // marks the frame picture
    return image;
}

TEST(ColorButtonGlyph, RecoloursTheRedBarOrShowsNone)
{
    const QRgb face = qRgb(212, 208, 200);
    // The frame glyph is cut from the third picture of the strip, where the blue mark is. The red
    // bar takes the given colour, 0x800000 becoming qRgb(0, 0, 128), and the grey around it is
    // kept.
    const QImage frame = ColorButtonGlyph(strip(), cgFrame, 0x800000, face); // navy
    EXPECT_EQ(frame.size(), QSize(32, 16));
    EXPECT_EQ(frame.pixel(20, 2), qRgb(0, 0, 255));
    EXPECT_EQ(frame.pixel(5, 14), qRgb(0, 0, 128));
    EXPECT_EQ(frame.pixel(0, 14), qRgb(128, 128, 128));
    EXPECT_EQ(ColorOfGlyph(frame), 0x800000u);

    // For no colour the bar is painted in the button face, and ColorOfGlyph reads clNone back from
    // that glyph.
    const QImage none = ColorButtonGlyph(strip(), cgFill, reports::clNone, face);
    EXPECT_EQ(none.pixel(1, 13), face);
    EXPECT_EQ(none.pixel(14, 13), face);
    EXPECT_EQ(ColorOfGlyph(none), reports::clNone);
}

} // namespace
