// A band's height and place by every road of the designer (the inspector,
// the keyboard, the mouse, the band tool): the bands stay one below the
// other and each at least as high as its own objects, or the change is put
// back and the author told why. A report title grown over the data band
// pushes the bands below down with their objects.

#include "DesignFixture.h"

#include "platform/NumberFormat.h"
#include "reportdesigner/core/Clipboard.h"
#include "reportdesigner/core/InspectorBinding.h"
#include "reportdesigner/core/Keys.h"
#include "reportdesigner/core/Undo.h"

using namespace designtest;

namespace {

class BandRoads : public DesignFixture {
protected:
    // A report title with its heading and an upright text reaching 164, a
    // Master data band with its row of texts reaching 216, a summary, and a
    // stamp on the page below every band.
    void SetUp() override
    {
        title = addBand(reports::btReportTitle, 32, 132);
        title->Name = "ReportTitle1";
        data = addBand(reports::btMasterData, 192, 30);
        data->Name = "MasterData1";
        summary = addBand(reports::btReportSummary, 300, 40);
        summary->Name = "ReportSummary1";
        add(gtMemo, 97, 32, 580, 16, "Head");
        add(gtMemo, 32, 60, 40, 104, "Upright");
        for (int i = 0; i < 3; ++i)
            add(gtMemo, 88 + 140 * i, 196, 102, 20, QStringLiteral("Cell%1").arg(i + 1));
        add(gtMemo, 88, 310, 102, 20, "Total");
        add(gtMemo, 272, 576, 96, 20, "Stamp");
        start().Options().GridAlign = false;
    }
    // "name top height" of every object, in list order.
    std::string places() const
    {
        QStringList out;
        for (const auto &o : report.Pages.front()->Objects)
            out << QStringLiteral("%1 %2 %3").arg(o->Name).arg(o->Top).arg(o->Height);
        return out.join(u'/').toStdString();
    }
    std::string errors() const
    {
        QStringList out;
        for (const QString &e : host.errors)
            out << e;
        return out.join(u'/').toStdString();
    }
    void select(TfrView *v)
    {
        controller->UnselectAll();
        controller->SelectObject(v->Name);
    }
    // The text typed into the inspector's row, as it commits it; the
    // refusal of a bound it says, if any.
    QString type(const QString &name, const QString &text)
    {
        InspectorRows rows;
        LoadInspector(rows, FillInspector(*controller));
        for (int i = 0; i < rows.RowCount(); ++i)
            if (rows.RowName(i) == name) {
                TProp p = rows.Row(i);
                p.Text = text;
                try {
                    ApplyInspectorValue(*controller, host, name, p);
                } catch (const platform::ConvertError &e) {
                    return e.message();
                }
                return {};
            }
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }

public:
    TfrBandView *title = nullptr, *data = nullptr, *summary = nullptr;
};

const QString kBelowCells = QStringLiteral("Высота секции MasterData1 не может быть меньше 24: столько занимают её объекты.");

// Shift+Up lowers the data band a unit at a time down to its row of texts;
// the next press is refused, saying why, and leaves it as it was (Height -3
// printed one record of sixty). Shift+Down on the title grows it into the
// data band: the bands below move down.
TEST_F(BandRoads, TheKeyboardStopsAtTheBandsObjects)
{
    select(data);
    for (int i = 0; i < 6; ++i)
        NudgeSelection(*controller, ArrowKey::Up, true);
    EXPECT_EQ(data->Height, 24);
    EXPECT_TRUE(host.errors.empty());
    for (int i = 0; i < 3; ++i)
        NudgeSelection(*controller, ArrowKey::Up, true);
    EXPECT_EQ(data->Height, 24);
    ASSERT_EQ(host.errors.size(), 3u);
    EXPECT_EQ(host.errors.front().toStdString(), "Ошибка|" + kBelowCells.toStdString());

    // The title's bottom at 164, the data band at 192: 28 presses to touch
    // it, the 29th pushes it and what lies below a unit down.
    select(title);
    for (int i = 0; i < 29; ++i)
        NudgeSelection(*controller, ArrowKey::Down, true);
    EXPECT_EQ(title->Height, 161);
    EXPECT_EQ(places(), "ReportTitle1 32 161/MasterData1 193 24/ReportSummary1 301 40/Head 32 16/Upright 60 104/"
                        "Cell1 197 20/Cell2 197 20/Cell3 197 20/Total 311 20/Stamp 577 20");
}

// A data band a file left at -3 with its row of texts at its top (the
// coordinate list shrunk with Shift+Up) grows with Shift+Down a unit at a
// time: each press was refused, the band being still lower than its
// objects; Shift+Up is refused still.
TEST_F(BandRoads, ABandReadLowerThanItsObjectsGrowsTowardsThem)
{
    data->Height = -3;
    for (const char *cell : {"Cell1", "Cell2", "Cell3"})
        report.FindObject(cell)->Top = data->Top;
    select(data);
    NudgeSelection(*controller, ArrowKey::Up, true);
    EXPECT_EQ(data->Height, -3);
    EXPECT_EQ(errors(), "Ошибка|Высота секции MasterData1 не может быть меньше 20: столько занимают её объекты.");
    host.errors.clear();
    for (int i = 0; i < 23; ++i)
        NudgeSelection(*controller, ArrowKey::Down, true);
    EXPECT_EQ(data->Height, 20);
    EXPECT_EQ(errors(), "");
}

// The inspector: the report title typed 260 high moves the bands below
// down by its growth, with their objects and the stamp below them; typed
// back to 100 it is refused by the bound of its own objects (the upright
// text, 132), not of the data band's row it lies over. A band's top typed
// below its objects' (which stay) is refused.
TEST_F(BandRoads, TheInspectorPushesTheBandsBelowAndBoundsByOwnObjects)
{
    select(title);
    EXPECT_EQ(type("Height", "260"), QString());
    EXPECT_EQ(places(), "ReportTitle1 32 260/MasterData1 320 30/ReportSummary1 428 40/Head 32 16/Upright 60 104/"
                        "Cell1 324 20/Cell2 324 20/Cell3 324 20/Total 438 20/Stamp 704 20");
    EXPECT_EQ(type("Height", "100"),
              QStringLiteral("Значение \"100\" не подходит для свойства Height: нужно целое число от 132 до %1.")
                  .arg(page().BottomMargin() - page().TopMargin()));
    EXPECT_EQ(title->Height, 260);
    EXPECT_EQ(type("Height", "132"), QString());
    EXPECT_EQ(title->Height, 132);

    select(data);
    EXPECT_EQ(type("Top", "420"), QString());
    EXPECT_EQ(data->Top, 320) << "put back";
    EXPECT_EQ(errors(), "Ошибка|Верх секции MasterData1 не может быть ниже верха её объектов (324).");
}

// A file whose title already lies over the data band (260 from 32, the data
// band at 192): the title's bound counts its own objects only ("от 184"
// counted the data band's row), and grown further it pushes the data band
// below it.
TEST_F(BandRoads, ATitleLaidOverTheDataBandIsBoundByItsOwnObjects)
{
    title->Height = 260;
    select(title);
    EXPECT_EQ(type("Height", "100"),
              QStringLiteral("Значение \"100\" не подходит для свойства Height: нужно целое число от 132 до %1.")
                  .arg(page().BottomMargin() - page().TopMargin()));
    EXPECT_EQ(type("Height", "270"), QString());
    EXPECT_EQ(data->Top, 302);
    EXPECT_EQ(report.FindObject("Cell1")->Top, 306);
    EXPECT_EQ(type("Height", "140"), QString());
    EXPECT_EQ(title->Height, 140);
}

// The mouse: the data band's bottom grip dragged above its row of texts is
// put back at the release, saying why; the band dragged onto the summary is
// put back with its objects; the title's bottom grip dragged into the data
// band pushes the bands below.
TEST_F(BandRoads, TheMouseIsHeldToTheSameRules)
{
    const struct {
        const char *what;
        TfrBandView *BandRoads::*band;
        QPoint from, to;
        std::string error;
        std::string after; // empty: as before
    } cases[] = {
        {"bottom grip above the row", &BandRoads::data, {350, 222}, {350, 206},
         "Ошибка|" + kBelowCells.toStdString(), ""},
        {"band onto the summary", &BandRoads::data, {690, 200}, {690, 290},
         "Ошибка|Секция MasterData1 легла бы на секцию ReportSummary1: секции не могут закрывать друг друга.", ""},
        {"title's bottom grip into the data band", &BandRoads::title, {350, 164}, {350, 204}, "",
         "ReportTitle1 32 172/MasterData1 232 30/ReportSummary1 340 40/Head 32 16/Upright 60 104/Cell1 236 20/"
         "Cell2 236 20/Cell3 236 20/Total 350 20/Stamp 616 20"},
    };
    const std::string before = places();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        host.errors.clear();
        TfrBandView *band = this->*k.band;
        // Selected with a click where it holds no object.
        drag({690, band->Top + 5}, {});
        drag(k.from, {k.to});
        EXPECT_EQ(places(), k.after.empty() ? before : k.after);
        EXPECT_EQ(errors(), k.error);
    }
}

// The data band copied with its row and pasted (at the selected band's top,
// or at the visible top-left) lay on the data band, which then held the
// copy's texts or gave it its own: the copy goes below the lowest band with
// its texts, in one undo step. Where that is past the page's foot nothing
// is pasted, saying why.
TEST_F(BandRoads, APastedBandGoesBelowTheBands)
{
    UndoHistory history;
    controller->UnselectAll();
    for (const char *name : {"MasterData1", "Cell1", "Cell2", "Cell3"})
        report.FindObject(name)->Selected = true;
    controller->AdoptSelection();
    CopySelection(*controller);
    select(data);
    const std::string before = places();
    const std::vector<TfrView *> pasted = PasteClipboard(*controller, history);
    ASSERT_EQ(pasted.size(), 4u);
    QStringList copies;
    for (const TfrView *v : pasted)
        copies << QStringLiteral("%1 %2").arg(v->Top).arg(v->Height);
    EXPECT_EQ(copies.join(u'/').toStdString(), "341 30/341 20/341 20/341 20");
    EXPECT_EQ(errors(), "");
    ASSERT_TRUE(history.Undo(page(), 0));
    EXPECT_EQ(places(), before);

    summary->Top = controller->SurfaceSize().height() - 50;
    report.FindObject("Total")->Top = summary->Top + 10;
    const std::string low = places();
    select(data);
    EXPECT_TRUE(PasteClipboard(*controller, history).empty());
    EXPECT_EQ(places(), low);
    EXPECT_EQ(errors(), "Ошибка|Секция Band1 вышла бы за нижний край страницы.");
}

// A band drawn with the band tool over another is not inserted, saying
// why; one drawn below the others is.
TEST_F(BandRoads, ABandIsNotDrawnOverAnother)
{
    host.bandAnswer = reports::btPageFooter;
    EXPECT_EQ(controller->InsertObject(ToolBand, gdi::Rect{0, 200, 700, 220}), nullptr);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_TRUE(host.errors.front().contains(QStringLiteral("легла бы на секцию MasterData1")))
        << host.errors.front().toStdString();
    EXPECT_EQ(page().Objects.size(), 10u);
    EXPECT_NE(controller->InsertObject(ToolBand, gdi::Rect{0, 620, 700, 640}), nullptr);
    EXPECT_EQ(page().Objects.size(), 11u);
}

} // namespace
