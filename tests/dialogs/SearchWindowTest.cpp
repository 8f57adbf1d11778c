// The search window over a map window stand-in: the search SQL run on the
// layer's table, the three request forms, refusals that change nothing, and
// requests over the local socket.

#include "dialogs/FFind.h"
#include "TestPaths.h"
#include "dialogs/SearchServer.h"
#include "platform/Environment.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include "DialogsTestSupport.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QProcess>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using dbtest::u8;
using dialogtest::FakeMapWindow;

namespace {

class SearchWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        work_ = dir_.path();
        dialogtest::writeFile(dir_.file(QStringLiteral("parcels.dbf")), dialogtest::parcelsTable());
        dialogtest::writeFile(dir_.file(QStringLiteral("houses.dbf")), dialogtest::housesTable());
        host_.core.Store().SetWorkDir(work_);
        parcels_ = host_.addLayer(QStringLiteral("parcels.shp"), u8("Ділянки"), QStringLiteral("NAME"),
                                  QStringLiteral("STREET"), QStringLiteral("HOUSE"));
        houses_ = host_.addLayer(QStringLiteral("houses.shp"), u8("Будинки"), QString(), QString(),
                                 QStringLiteral("HOUSE"));
        host_.addLayer(QStringLiteral("roads.shp"), u8("Дороги"), QString(), QString(), QString());
        for (int i = 0; i < 5; ++i)
            host_.boxes[{parcels_, i}] = {100.0 + 10 * i, 200.0 + 10 * i, 105.0 + 10 * i, 205.0 + 10 * i};
        host_.boxes[{houses_, 0}] = {500, 600, 510, 610};
        host_.boxes[{houses_, 1}] = {700, 800, 710, 810};
        find_ = FindTolvane(host_);
    }
    void TearDown() override { FreeFindWindows(); }

    std::vector<std::pair<int, int>> selection() const
    {
        std::vector<std::pair<int, int>> v;
        for (const TSelObject &e : host_.core.Selection().Entries)
            v.emplace_back(e.Layer, e.Index);
        return v;
    }

    struct Typed {
        const char *typed;
        int rows;
    };

    // The window's own list of the search field offers `offered` entries and
    // each, chosen, finds only rows showing it; each typed form finds its rows.
    void expectListOffersWhatItFinds(QStringView field, int offered, std::initializer_list<Typed> typed)
    {
        find_->PrepareToShow();
        ASSERT_TRUE(find_->cbNameObject->isVisibleTo(find_));
        ASSERT_EQ(find_->cbNameObject->count(), offered);
        for (int i = 0; i < find_->cbNameObject->count(); ++i) {
            const QString entry = find_->cbNameObject->itemText(i);
            find_->cbNameObject->setEditText(entry);
            ASSERT_GE(find_->MapQuery->recordCount(), 1) << entry.toStdString() << "\n"
                                                         << find_->MapMemo->toPlainText().toStdString();
            for (find_->MapQuery->first(); !find_->MapQuery->eof(); find_->MapQuery->next())
                EXPECT_EQ(find_->MapQuery->fieldByName(field).asString(), entry);
        }
        for (const Typed &t : typed) {
            find_->cbNameObject->setEditText(u8(t.typed));
            EXPECT_EQ(find_->MapQuery->recordCount(), t.rows) << t.typed;
        }
    }

    testsupport::TempFolder dir_;
    QString work_;
    FakeMapWindow host_;
    int parcels_ = 0, houses_ = 0;
    TFindTolvane *find_ = nullptr;
};

using Sel = std::vector<std::pair<int, int>>;

TEST_F(SearchWindowTest, SearchTextsBuildAndRunTheSql)
{
    find_->PrepareToShow();
    EXPECT_EQ(find_->FLayerIndex, parcels_);
    EXPECT_EQ(find_->MapQuery->recordCount(), 5);
    // The value lists hold the distinct values, sorted.
    ASSERT_EQ(find_->cbNameHouse->count(), 4);
    EXPECT_EQ(find_->cbNameHouse->itemText(0), u8("12"));

    find_->cbNameStreet->setEditText(u8("шевченка"));
    EXPECT_EQ(find_->MapMemo->toPlainText(),
              u8("Select *\nFrom \"parcels.Dbf\"\nWhere (STREET Like \"%шевченка%\")\nORDER BY STREET"));
    EXPECT_EQ(find_->MapQuery->recordCount(), 3);
    find_->BtnFindClick();
    const int first = find_->MapQuery->fieldByName(u"ID").asInteger() - 1;
    EXPECT_EQ(selection(), Sel({{parcels_, first}}));

    // "Найти далее" walks the rows and stays on the last one.
    host_.located.clear();
    find_->BtnNextClick();
    find_->BtnNextClick();
    find_->BtnNextClick();
    ASSERT_EQ(host_.located.size(), 3u);
    EXPECT_EQ(host_.located[1], host_.located[2]);
    EXPECT_TRUE(find_->MapQuery->eof() || find_->MapQuery->recNo() == 3);
}

TEST_F(SearchWindowTest, FieldFormSelectsAndCentres)
{
    struct Case {
        const char *request;
        int object;
    } cases[] = {
        {"layer=parcels,field=NAME,value=\"ліс\"", 2},
        // Texts keep their points, quoted or not.
        {"layer=parcels,field=STREET,value=вул. Шевченка", 3},
        // Numbers compare as numbers, either decimal separator.
        {"layer=PARCELS,field=ID,value=4", 3},
        {"layer=parcels,field=AREA,value=300.0", 4},
        {"layer=parcels,field=AREA,value=55,25", 2},
    };
    for (const Case &c : cases) {
        host_.centred.clear();
        const dialogs::RequestReply reply = find_->HandleRequestText(u8(c.request));
        EXPECT_FALSE(reply.refused) << c.request;
        EXPECT_EQ(selection(), Sel({{parcels_, c.object}})) << c.request;
        ASSERT_EQ(host_.centred.size(), 1u) << c.request;
        EXPECT_DOUBLE_EQ(host_.centred[0].first, 102.5 + 10 * c.object);
        EXPECT_EQ(host_.status, u8("Найдено объектов - 1"));
    }
    // A number field given a text that is no number: refused naming the
    // field, not sought by its digits ("№4" as 4, "5а" as 5).
    for (const char *request : {"layer=PARCELS,field=ID,value=№4", "layer=parcels,field=AREA,value=5а"}) {
        const dialogs::RequestReply reply = find_->HandleRequestText(u8(request));
        EXPECT_TRUE(reply.refused) << request;
        EXPECT_TRUE(reply.text.startsWith(u8("Поле \""))) << reply.text.toStdString();
        EXPECT_TRUE(reply.text.contains(u8("не является числом"))) << reply.text.toStdString();
    }
    // No such value: nothing selected, the view stays.
    host_.centred.clear();
    find_->HandleRequestText(u8("layer=parcels,field=NAME,value=Нема"));
    EXPECT_TRUE(selection().empty());
    EXPECT_TRUE(host_.centred.empty());
    EXPECT_EQ(host_.status, u8("Объекты не найдены !"));
}

// Dates in requests compare as dates: the field form's value and the SQL
// form's literal in the grid's form (an unquoted one too, whose points the
// reading of the line turns into commas), Д.М.ГГГГ or ISO; a text that is no
// date is refused with the reason and changes nothing. The layer is the one
// the request names whole: "own_parcels" is not the layer "parcels" before it.
TEST_F(SearchWindowTest, RequestsCompareDatesAsDates)
{
    using namespace dbtest;
    auto row = [](int id, const char *date) { return record({right(QString::number(id), 9), left(u8(date), 8)}); };
    dialogtest::writeFile(dir_.file(QStringLiteral("own_parcels.dbf")),
                          dbfFile({{"ID", 'N', 9, 0}, {"DATEREG", 'D', 8, 0}},
                                  {row(1, "20210315"), row(2, "20221230"), row(3, ""), row(4, "20200101")}));
    const int dated = host_.addLayer(QStringLiteral("own_parcels.shp"), u8("Свои участки"), QString(), QString(), QString());
    for (int i = 0; i < 4; ++i)
        host_.boxes[{dated, i}] = {10.0 + i, 10.0, 11.0 + i, 11.0};
    const struct {
        const char *request;
        Sel selected;
    } cases[] = {
        {"layer=own_parcels,field=DATEREG,value=30.12.2022", {{dated, 1}}},
        {"layer=own_parcels,field=DATEREG,value=\"30.12.2022\"", {{dated, 1}}},
        {"layer=own_parcels,field=DATEREG,value=15.3.2021", {{dated, 0}}},
        {"layer=own_parcels,field=DATEREG,value=2020-01-01", {{dated, 3}}},
        {"layer=own_parcels,field=DATEREG,value=31.12.2022", {}},
        {"layer=own_parcels,field=DATEREG,value=", {{dated, 2}}}, // an empty value: the row without a date
        {"select * from \"own_parcels.dbf\" where DATEREG >= '01.01.2021' order by ID", {{dated, 0}, {dated, 1}}},
        {"select * from \"own_parcels.dbf\" where DATEREG < '1.1.2021'", {{dated, 3}}},
    };
    for (const auto &c : cases) {
        const dialogs::RequestReply reply = find_->HandleRequestText(u8(c.request));
        EXPECT_FALSE(reply.refused) << c.request << ": " << reply.text.toStdString();
        EXPECT_EQ(selection(), c.selected) << c.request;
    }
    find_->HandleRequestText(u8("layer=own_parcels,field=DATEREG,value=30.12.2022"));
    for (const char *request : {"layer=own_parcels,field=DATEREG,value=31.02.2022",
                                "select * from \"own_parcels.dbf\" where DATEREG > '2022'"}) {
        const dialogs::RequestReply reply = find_->HandleRequestText(u8(request));
        EXPECT_TRUE(reply.refused) << request;
        EXPECT_TRUE(reply.text.startsWith(u8("Поле DATEREG - дата: "))) << reply.text.toStdString();
        EXPECT_EQ(selection(), Sel({{dated, 1}})) << request;
    }
}

// A layer whose search field is a date field: the window's own list offers
// the dates as the grid shows them, and each, chosen, finds its rows; a date
// typed in another form, or a piece of one, finds what it names.
TEST_F(SearchWindowTest, ADateSearchFieldsListOffersWhatItFinds)
{
    using namespace dbtest;
    auto row = [](int id, const char *date) { return record({right(QString::number(id), 9), left(u8(date), 8)}); };
    dialogtest::writeFile(dir_.file(QStringLiteral("own_parcels.dbf")),
                          dbfFile({{"ID", 'N', 9, 0}, {"DATEREG", 'D', 8, 0}},
                                  {row(1, "20210315"), row(2, "20221230"), row(3, ""), row(4, "20200101"),
                                   row(5, "20221230")}));
    host_.active = host_.addLayer(QStringLiteral("own_parcels.shp"), u8("Свои участки"), QStringLiteral("DATEREG"),
                                  QString(), QString());
    expectListOffersWhatItFinds(u"DATEREG", 3,
                                {{"30.12.2022", 2}, {"2022-12-30", 2}, {"1.1.2020", 1}, {"12.2022", 2}, {"2021", 1}, {"1999", 0}});
}

// A number search field's list offers the numbers as the grid writes them,
// with the system's decimal comma, and each, chosen, finds its rows.
TEST_F(SearchWindowTest, ANumberSearchFieldsListOffersWhatItFinds)
{
    using namespace dbtest;
    const platform::ScopedService<platform::DecimalSeparator> comma(u',');
    auto row = [](int id, const char *area) { return record({right(QString::number(id), 9), right(u8(area), 12)}); };
    dialogtest::writeFile(dir_.file(QStringLiteral("own_parcels.dbf")),
                          dbfFile({{"ID", 'N', 9, 0}, {"PLOSH", 'N', 12, 2}},
                                  {row(1, "980.50"), row(2, "1250.00"), row(3, ""), row(4, "1500.25"),
                                   row(5, "980.50")}));
    host_.active = host_.addLayer(QStringLiteral("own_parcels.shp"), u8("Свои участки"), QStringLiteral("PLOSH"),
                                  QString(), QString());
    expectListOffersWhatItFinds(u"PLOSH", 3, {{"980,5", 2}, {"980.5", 2}, {"1500,25", 1}, {"0,2", 1}, {"1250", 1}, {"7,5", 0}});
}

// The search window is made once and kept; it works for the map window that
// asked for it last and lets go of one that has gone.
TEST_F(SearchWindowTest, WorksForTheMapWindowGivenLastAndNoneThatHasGone)
{
    const QString request = u8("layer=parcels,field=NAME,value=\"ліс\"");
    {
        FakeMapWindow other;
        other.core.Store().SetWorkDir(work_);
        other.addLayer(QStringLiteral("parcels.shp"), u8("Ділянки"), QStringLiteral("NAME"), QString(), QString());
        ASSERT_EQ(FindTolvane(other), find_);
        EXPECT_FALSE(find_->HandleRequestText(request).refused);
        EXPECT_EQ(other.located.size(), 1u);
        EXPECT_TRUE(host_.located.empty());
    }
    const dialogs::RequestReply none = find_->HandleRequestText(request);
    EXPECT_TRUE(none.refused);
    EXPECT_EQ(none.text, u8("Карта не открыта !"));
    EXPECT_TRUE(host_.located.empty());

    FindTolvane(host_);
    EXPECT_FALSE(find_->HandleRequestText(request).refused);
    EXPECT_EQ(selection(), Sel({{parcels_, 2}}));
}

TEST_F(SearchWindowTest, SqlFormSelectsEveryRowAndFits)
{
    find_->HandleRequestText(u8("select * from \"PARCELS.DBF\"\nwhere STREET like \"%шевченка%\""));
    EXPECT_EQ(selection(), Sel({{parcels_, 0}, {parcels_, 2}, {parcels_, 3}}));
    ASSERT_EQ(host_.fitted.size(), 1u);
    EXPECT_DOUBLE_EQ(host_.fitted[0].X1, 100);
    EXPECT_DOUBLE_EQ(host_.fitted[0].X2, 135);
    EXPECT_EQ(host_.status, u8("Найдено объектов - 3"));

    // A "from" line that names no layer runs nothing.
    const QString memo = find_->MapMemo->toPlainText();
    find_->HandleRequestText(u8("select * from \"other.dbf\""));
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(find_->MapMemo->toPlainText(), memo);
    EXPECT_EQ(host_.status, u8("Объекты не найдены !"));
}

TEST_F(SearchWindowTest, AddressFormListsHits)
{
    const dialogs::RequestReply reply = find_->HandleRequestText(u8(" ШЕВЧЕНКА, 14, кв. 2 ## Садова "));
    EXPECT_FALSE(reply.refused);
    QTreeWidget *list = FirstFind(host_)->lvSeek;
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), u8("Ділянки"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), u8("ШЕВЧЕНКА, 14"));
    // The layer with only a house field lists the house alone.
    EXPECT_EQ(list->topLevelItem(1)->text(0), u8("Будинки"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), u8("14"));
    EXPECT_EQ(list->topLevelItem(2)->text(1), u8("Садова, 14"));
    ASSERT_EQ(find_->FSeekResults.size(), 3u);
    EXPECT_EQ(find_->FSeekResults[0].MatchKind, 1);
    EXPECT_EQ(find_->FSeekResults[0].ObjectID, 3);
    EXPECT_EQ(find_->FSeekResults[1].MatchKind, 3);
    EXPECT_EQ(find_->cbNameStreet->currentText(), u8("Садова"));
    EXPECT_EQ(host_.status, u8("Найдено объектов - 3"));
    EXPECT_EQ(FirstFind(host_)->height(), 210);
    // One object shown per item: two boxes fit the view.
    EXPECT_EQ(selection().size(), 2u);
    EXPECT_EQ(host_.fitted.size(), 1u);

    // Double click on a row shows its object.
    list->setCurrentItem(list->topLevelItem(1));
    host_.located.clear();
    FirstFind(host_)->lvSeekDblClick();
    ASSERT_FALSE(host_.located.empty());
    EXPECT_EQ(host_.located.back(), std::make_pair(houses_, 0));

    // A second request clears the hits and the selection of the first.
    find_->HandleRequestText(u8("Нема такої"));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(find_->FSeekResults.empty());
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(host_.status, u8("Объекты не найдены !"));
    EXPECT_EQ(FirstFind(host_)->height(), 48);
}

// The object shown for an item: the hits are walked from the last while no
// locate finds the typed address. "Шевченка, 1" lists the houses' "14" last,
// where no house "1" is found; the walk goes on to the parcels, whose kind
// fits street and house, and finds the street there.
TEST_F(SearchWindowTest, AddressWalkGoesOnUntilALocateSucceeds)
{
    struct Case {
        const char *request;
        int layer;
        std::vector<int> objects; // any of these
    } cases[] = {
        // The parcels' rows of "Шевченка" (ID 1) and "ШЕВЧЕНКА" (ID 3).
        {"Шевченка, 1", 0, {0, 2}},
        // The houses' own hit is found there: the walk stops at once.
        {"Садова, 14", 1, {0}},
        // No locate succeeds anywhere: the walk ends on the parcels, the
        // first hit, where the search has rows.
        {"Шевч, 1", 0, {0, 2}},
    };
    for (const Case &c : cases) {
        find_->HandleRequestText(u8(c.request));
        ASSERT_EQ(selection().size(), 1u) << c.request;
        EXPECT_EQ(selection()[0].first, c.layer) << c.request;
        EXPECT_NE(std::find(c.objects.begin(), c.objects.end(), selection()[0].second), c.objects.end())
            << c.request << ": " << selection()[0].second;
    }
}

TEST_F(SearchWindowTest, RefusedRequestsChangeNothing)
{
    find_->HandleRequestText(u8("layer=parcels,field=NAME,value=Сад"));
    const Sel before = selection();
    ASSERT_EQ(before.size(), 1u);
    const char *requests[] = {
        "Delete From \"parcels.dbf\"",
        "select * from \"parcels.dbf\"; delete from \"parcels.dbf\"",
        "update \"parcels.dbf\" set NAME = \"x\"",
        "   ",
        "select * from \"parcels.dbf",
    };
    QFile file(dir_.file(QStringLiteral("parcels.dbf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    for (const char *r : requests) {
        const dialogs::RequestReply reply = find_->HandleRequestText(u8(r));
        EXPECT_TRUE(reply.refused) << r;
        EXPECT_FALSE(reply.text.isEmpty()) << r;
        EXPECT_EQ(host_.status, reply.text) << r;
        EXPECT_EQ(selection(), before) << r;
    }
    // An SQL error of the engine also leaves the selection as it was.
    const dialogs::RequestReply bad = find_->HandleRequestText(u8("select NOSUCH from \"parcels.dbf\""));
    EXPECT_TRUE(bad.refused);
    EXPECT_EQ(selection(), before);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

// Runs a sender on its own thread while this thread serves the socket.
dialogs::RequestReply sendOverSocket(const QString &server, const QByteArray &raw, bool framed)
{
    dialogs::RequestReply reply;
    std::atomic<bool> done = false;
    std::thread sender([&] {
        if (framed) {
            dialogs::sendSearchRequest(server, raw, reply, 10000);
        } else {
            QLocalSocket s;
            s.connectToServer(server);
            if (s.waitForConnected(5000)) {
                s.write(raw);
                s.waitForBytesWritten(5000);
                QByteArray in;
                while (s.waitForReadyRead(5000))
                    in += s.readAll();
                reply.refused = in.size() < 5 || in[4] != '\0';
                reply.text = QString::fromUtf8(in.mid(5));
            }
        }
        done = true;
    });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    sender.join();
    return reply;
}

TEST_F(SearchWindowTest, RequestsOverTheLocalSocket)
{
    const QString name = QStringLiteral("TFindTolvane-test-") + QUuid::createUuid().toString(QUuid::Id128);
    ASSERT_TRUE(find_->StartRequestServer(name));
    // A second program of the user cannot take the name while this one runs.
    TFindTolvane other;
    EXPECT_FALSE(other.StartRequestServer(name));

    const dialogs::RequestReply ok =
        sendOverSocket(name, platform::toCp1251(u8("layer=parcels,field=NAME,value=\"Поле\"")), true);
    EXPECT_FALSE(ok.refused) << ok.text.toStdString();
    EXPECT_EQ(ok.text, u8("Найдено объектов - 1"));
    EXPECT_EQ(selection(), Sel({{parcels_, 4}}));

    // More than 64 KiB announced: refused from the length, nothing read or changed.
    QByteArray huge("\x01\x00\x01\x00", 4);
    huge += QByteArray(1000, 'a');
    const dialogs::RequestReply big = sendOverSocket(name, huge, false);
    EXPECT_TRUE(big.refused);
    EXPECT_EQ(selection(), Sel({{parcels_, 4}}));

    // A payload without its zero is read only as far as its length says.
    QByteArray exact("\x27\x00\x00\x00", 4);
    const QByteArray text = platform::toCp1251(u8("layer=parcels,field=NAME,value=Город"));
    exact[0] = static_cast<char>(text.size());
    exact += text + QByteArray("XXXXXXXXXXXX");
    const dialogs::RequestReply bounded = sendOverSocket(name, exact, false);
    EXPECT_FALSE(bounded.refused) << bounded.text.toStdString();
    EXPECT_EQ(selection(), Sel({{parcels_, 1}}));

    const dialogs::RequestReply writing = sendOverSocket(name, "Delete From \"parcels.dbf\"", true);
    EXPECT_TRUE(writing.refused);
    EXPECT_EQ(selection(), Sel({{parcels_, 1}}));
}

TEST_F(SearchWindowTest, SenderToolReachesTheRunningWindow)
{
    const QString name = QStringLiteral("TFindTolvane-test-") + QUuid::createUuid().toString(QUuid::Id128);
    ASSERT_TRUE(find_->StartRequestServer(name));
    struct Case {
        const char *request;
        int status;
        const char *output;
        Sel selected;
    } cases[] = {
        {"layer=parcels,field=STREET,value=\"Франка\"", 0, "Найдено объектов - 1", {{0, 1}}},
        // Refused: the selection of the last request stays.
        {"delete from \"parcels.dbf\"", 1, "Запрос поиска отклонён", {{0, 1}}},
        {"layer=parcels,field=NAME,value=Нема", 0, "Объекты не найдены !", {}},
    };
    for (const Case &c : cases) {
        QProcess tool;
        tool.start(QStringLiteral(TOLVANE_FIND_TOOL), {QStringLiteral("--server"), name, u8(c.request)});
        QElapsedTimer t;
        t.start();
        while (tool.state() != QProcess::NotRunning && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            tool.waitForFinished(10);
        }
        EXPECT_EQ(tool.exitCode(), c.status) << c.request;
        const QString out = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        EXPECT_TRUE(out.contains(u8(c.output))) << out.toStdString();
        EXPECT_EQ(selection(), c.selected) << c.request;
    }
}

// The two windows after an address request as a person sees them: the
// grid's rows, the hits listed in the quick-search box, nothing below them.
TEST_F(SearchWindowTest, Pictures)
{
    find_->HandleRequestText(u8("Шевченка#Садова,14"));
    find_->PrepareToShow();
    find_->cbNameHouse->setEditText(QString());
    find_->cbNameStreet->setEditText(u8("шевченка"));
    find_->resize(720, 420);
    const QString folder = testsupport::artefactFolder(QStringLiteral("dialogs"));
    const QImage window = dialogtest::picture(*find_);
    EXPECT_TRUE(window.save(folder + QStringLiteral("/search-window.png")));
    EXPECT_EQ(find_->windowTitle(), u8("Найти"));
    QTableView &grid = *find_->dbMapGrid;
    ASSERT_EQ(grid.model()->rowCount(), 3);
    const int street = find_->MapQuery->findField(u"STREET")->index();
    for (int r = 0; r < 3; ++r)
        EXPECT_GT(dialogtest::inkIn(window, dialogtest::cellIn(*find_, grid, grid.model()->index(r, street))), 20) << r;
    EXPECT_EQ(dialogtest::inkIn(window, dialogtest::placeIn(*find_, *grid.viewport())
                                            .adjusted(0, grid.rowViewportPosition(2) + grid.rowHeight(2) + 4, 0, 0)),
              0)
        << "no rows below the third";

    TFirstFind &quick = *FirstFind(host_);
    quick.EditFind->setText(u8("Шевченка#Садова,14"));
    const QImage box = dialogtest::picture(quick);
    EXPECT_TRUE(box.save(folder + QStringLiteral("/quick-search.png")));
    EXPECT_EQ(quick.windowTitle(), u8("Быстрый поиск"));
    ASSERT_GE(quick.lvSeek->topLevelItemCount(), 2);
    for (int r = 0; r < quick.lvSeek->topLevelItemCount(); ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_GT(dialogtest::inkIn(box, dialogtest::cellIn(quick, *quick.lvSeek, quick.lvSeek->model()->index(r, c))), 10)
                << r << " " << c;
    EXPECT_GT(dialogtest::inkIn(box, dialogtest::placeIn(quick, *quick.EditFind)), 20);
}

// The grid writes into the table only while the layer may be edited.
TEST_F(SearchWindowTest, GridEditsOnlyAnEditableLayer)
{
    struct Case {
        const char *what;
        std::function<void(TMapLayer &)> make;
        bool writable;
    } cases[] = {
        {"editable", [](TMapLayer &) {}, true},
        {"not editable", [](TMapLayer &L) { L.Edited = false; }, false},
        {"opened read-only", [](TMapLayer &L) { L.ReadOnly = true; }, false},
    };
    for (const Case &c : cases) {
        TMapLayer &L = host_.core.Store().Project().Layers[static_cast<size_t>(parcels_)];
        const TMapLayer saved = L;
        c.make(L);
        find_->CloseQuery();
        find_->PrepareToShow();
        const QModelIndex cell = find_->MapSource->index(0, 1);
        EXPECT_EQ(find_->MapSource->flags(cell).testFlag(Qt::ItemIsEditable), c.writable) << c.what;
        if (!c.writable) {
            testsupport::ScriptedAnswers answers;
            dialogtest::reply(answers, platform::mrOk);
            EXPECT_FALSE(find_->MapSource->setData(cell, u8("Змінено"))) << c.what;
        }
        L = saved;
    }
    platform::db::Table t;
    t.setDatabaseName(work_);
    t.setTableName(QStringLiteral("parcels.dbf"));
    t.open();
    EXPECT_EQ(t.fieldByName(u"NAME").asString(), u8("Сад"));
}

// Survey coordinates in the grid as the table keeps them, to the
// centimetre: a float field with its decimals, one without decimals with
// every digit, in the current decimal separator.
TEST_F(SearchWindowTest, GridShowsNumbersWithTheirDecimals)
{
    using namespace dbtest;
    dialogtest::writeFile(dir_.file(QStringLiteral("points.dbf")),
                          dbfFile({{"ID", 'N', 9, 0}, {"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"CODE", 'N', 12, 0}},
                                  {record({right(u8("1"), 9), right(u8("5399880.00"), 12), right(u8("1299800.25"), 12),
                                           right(u8("123456789012"), 12)})}));
    host_.addLayer(QStringLiteral("points.shp"), u8("Пункты"), QString(), QString(), QString());
    for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
        platform::ScopedService<platform::DecimalSeparator> sep(platform::DecimalSeparator{separator});
        ASSERT_FALSE(find_->HandleRequestText(u8("Select * From \"points.dbf\"")).refused);
        ASSERT_EQ(find_->MapQuery->recordCount(), 1);
        // What the grid shows: its delegate's text of the model's value.
        const auto *delegate = qobject_cast<QStyledItemDelegate *>(find_->dbMapGrid->itemDelegate());
        ASSERT_TRUE(delegate);
        auto shown = [&](int column) {
            const QModelIndex cell = find_->MapSource->index(0, column);
            return delegate->displayText(cell.data(Qt::DisplayRole), find_->dbMapGrid->locale());
        };
        const QString sepText(separator);
        EXPECT_EQ(shown(1), QStringLiteral("5399880") + sepText + QStringLiteral("00"));
        EXPECT_EQ(shown(2), QStringLiteral("1299800") + sepText + QStringLiteral("25"));
        EXPECT_EQ(shown(3), QStringLiteral("123456789012"));
        // ... and whole: the columns hold their digits.
        const QFontMetrics metrics(find_->dbMapGrid->font());
        for (int column : {1, 2, 3})
            EXPECT_GT(find_->dbMapGrid->columnWidth(column), metrics.horizontalAdvance(shown(column)) + 6) << column;
        // Editing starts from the text shown.
        EXPECT_EQ(find_->MapSource->index(0, 1).data(Qt::EditRole).toString(), shown(1));
    }
}

} // namespace

// The grid and the SQL statements write a layer's table as the attribute
// panel does: a value longer than its field is refused, naming the field, its
// width and what fits, and nothing of the row is written (it was cut at the
// width in letters without a word); a value that changes a row dates it in
// "DATEEDIT", the same value again or a date the statement sets itself not.
TEST_F(SearchWindowTest, GridAndStatementsWriteAsThePanelDoes)
{
    using namespace dbtest;
    platform::ScopedService<platform::Clock> clock(platform::Clock(QDateTime(QDate(2026, 3, 9), QTime(10, 0))));
    const QString table = dir_.file(QStringLiteral("owners.dbf"));
    dialogtest::writeFile(table, dbfFile({{"ID", 'N', 9, 0}, {"OWNER", 'C', 60, 0}, {"DATEEDIT", 'D', 8, 0}},
                                         {record({right(u8("1"), 9), left(u8("Іваненко"), 60), left(u8("20200101"), 8)}),
                                          record({right(u8("2"), 9), left(u8("Петренко"), 60), left(u8("20200101"), 8)})}));
    host_.active = host_.addLayer(QStringLiteral("owners.shp"), u8("Власники"), QString(), QString(), QString());
    find_->PrepareToShow();
    const auto stored = [&](int row, const char16_t *field) {
        platform::db::Table t;
        t.setDatabaseName(work_);
        t.setTableName(QStringLiteral("owners.dbf"));
        t.open();
        t.setRecNo(row);
        return t.fieldByName(field).asString();
    };
    find_->MapMemo->setPlainText(u8("Select * From \"owners.dbf\""));
    find_->sbTableActiveClick();
    ASSERT_EQ(find_->MapQuery->recordCount(), 2);
    const QModelIndex owner = find_->MapSource->index(0, 1);
    {
        const QByteArray before = testsupport::readFile(table);
        const QString name = u8("Общество с ограниченной ответственностью «Агрофирма Озёрная-Заречье»");
        ASSERT_EQ(name.size(), 68);
        testsupport::ScriptedAnswers answers;
        dialogtest::reply(answers, platform::mrOk);
        EXPECT_FALSE(find_->MapSource->setData(owner, name));
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text,
                  u8("Значение \"") + name.left(60) + u8("… (знаков: 68)\" не помещается в поле OWNER (C 60): поле "
                                                        "вмещает знаков - 60, в значении - 68; помещается \"")
                      + name.left(60) + u8("\""));
        EXPECT_EQ(testsupport::readFile(table), before);
        EXPECT_EQ(owner.data().toString(), u8("Іваненко"));
    }
    // A value that fits, then the same value again.
    EXPECT_TRUE(find_->MapSource->setData(owner, u8("ТОВ «Озёрная»")));
    EXPECT_EQ(stored(1, u"OWNER"), u8("ТОВ «Озёрная»"));
    EXPECT_EQ(stored(1, u"DATEEDIT"), u8("09.03.2026"));
    EXPECT_EQ(stored(2, u"DATEEDIT"), u8("01.01.2020"));
    platform::ScopedService<platform::Clock> later(platform::Clock(QDateTime(QDate(2026, 4, 1), QTime(9, 0))));
    EXPECT_TRUE(find_->MapSource->setData(owner, u8("ТОВ «Озёрная»")));
    EXPECT_EQ(stored(1, u"DATEEDIT"), u8("09.03.2026"));
    // "Выполнить запрос": the rows it changes are dated, one it leaves as
    // it was is not, and a date it writes stays.
    find_->MapMemo->setPlainText(u8("Update \"owners.dbf\" Set OWNER = 'Петренко' Where ID >= 1"));
    find_->sbTableQueryClick();
    EXPECT_EQ(stored(1, u"OWNER"), u8("Петренко"));
    EXPECT_EQ(stored(1, u"DATEEDIT"), u8("01.04.2026"));
    EXPECT_EQ(stored(2, u"DATEEDIT"), u8("01.01.2020"));
    find_->MapMemo->setPlainText(u8("Update \"owners.dbf\" Set OWNER = 'Сидоренко', DATEEDIT = '2025-05-05' Where ID = 2"));
    find_->sbTableQueryClick();
    EXPECT_EQ(stored(2, u"OWNER"), u8("Сидоренко"));
    EXPECT_EQ(stored(2, u"DATEEDIT"), u8("05.05.2025"));
    const QString ogrinfo = program(QStringLiteral("ogrinfo"));
    if (!ogrinfo.isEmpty()) {
        const QString info = QString::fromUtf8(run(ogrinfo, {QStringLiteral("-al"), QStringLiteral("-q"),
                                                             QStringLiteral("-oo"), QStringLiteral("ENCODING=CP1251"),
                                                             table}));
        EXPECT_TRUE(info.contains(u8("DATEEDIT (Date) = 2026/04/01"))) << info.toStdString();
        EXPECT_TRUE(info.contains(u8("DATEEDIT (Date) = 2025/05/05"))) << info.toStdString();
    }
}

// Dates and logical values reach a table through the grid and the SQL
// statements as the attribute panel stores them: the grid's cell is edited
// as the text it shows and takes a date typed over it in any form the
// search reads (an editor of date sections stored 2022/12/01 for
// 01.06.2022), and да/нет, T/F, Y/N; a statement's literals likewise; a
// text that is none is refused with a word and the row keeps its value.
TEST_F(SearchWindowTest, GridAndStatementsTakeDatesAndLogicalValuesAsTyped)
{
    using namespace dbtest;
    const QString table = dir_.file(QStringLiteral("reg.dbf"));
    const auto row = [](const char *id, const char *date) {
        return record({right(u8(id), 9), left(u8(date), 8), QByteArray("F")});
    };
    dialogtest::writeFile(table, dbfFile({{"ID", 'N', 9, 0}, {"DATEREG", 'D', 8, 0}, {"PAID", 'L', 1, 0}},
                                         {row("1", "20221230"), row("2", "20221230")}));
    host_.active = host_.addLayer(QStringLiteral("reg.shp"), u8("Регистрация"), QString(), QString(), QString());
    find_->PrepareToShow();
    const auto stored = [&](int r, const char16_t *field) {
        platform::db::Table t;
        t.setDatabaseName(work_);
        t.setTableName(QStringLiteral("reg.dbf"));
        t.open();
        t.setRecNo(r);
        return t.fieldByName(field).asString();
    };
    find_->MapMemo->setPlainText(u8("Select * From \"reg.dbf\""));
    find_->sbTableActiveClick();
    ASSERT_EQ(find_->MapQuery->recordCount(), 2);
    // Typed over the cell as the window's grid edits it.
    const auto typeInto = [&](int column, const QString &text) {
        dialogtest::typeIntoCell(find_->dbMapGrid, find_->MapSource->index(0, column), text);
    };
    const struct {
        const char *date, *paid, *storedDate, *storedPaid;
    } typed[] = {
        {"01.06.2022", "да", "01.06.2022", "True"},
        {"15.03.2023", "Нет", "15.03.2023", "False"},
        {"1.1.2022", "Y", "01.01.2022", "True"},
        {"2022-12-30", "f", "30.12.2022", "False"},
    };
    for (const auto &t : typed) {
        SCOPED_TRACE(t.date);
        typeInto(1, u8(t.date));
        typeInto(2, u8(t.paid));
        EXPECT_EQ(stored(1, u"DATEREG"), u8(t.storedDate));
        EXPECT_EQ(stored(1, u"PAID"), u8(t.storedPaid));
    }
    for (const char *wrong : {"31.02.2022", "завтра", "01.06.20222"}) {
        SCOPED_TRACE(wrong);
        testsupport::ScriptedAnswers answers;
        dialogtest::reply(answers, platform::mrOk);
        typeInto(1, u8(wrong));
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.contains(u8("DATEREG"))) << answers.messages()[0].text.toStdString();
        EXPECT_EQ(stored(1, u"DATEREG"), u8("30.12.2022"));
    }
    {
        testsupport::ScriptedAnswers answers;
        dialogtest::reply(answers, platform::mrOk);
        typeInto(2, u8("так"));
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(stored(1, u"PAID"), u8("False"));
    }

    // "Выполнить запрос" with the literals a user types.
    find_->MapMemo->setPlainText(u8("Update \"reg.dbf\" Set DATEREG = '1.6.2022', PAID = 'да' Where ID = 2"));
    find_->sbTableQueryClick();
    EXPECT_EQ(stored(2, u"DATEREG"), u8("01.06.2022"));
    EXPECT_EQ(stored(2, u"PAID"), u8("True"));
    for (const char *statement : {"Update \"reg.dbf\" Set PAID = 'может' Where ID = 2",
                                  "Update \"reg.dbf\" Set DATEREG = '31.06.2022' Where ID = 2"}) {
        SCOPED_TRACE(statement);
        testsupport::ScriptedAnswers answers;
        dialogtest::reply(answers, platform::mrOk);
        find_->MapMemo->setPlainText(u8(statement));
        find_->sbTableQueryClick();
        EXPECT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(stored(2, u"DATEREG"), u8("01.06.2022"));
        EXPECT_EQ(stored(2, u"PAID"), u8("True"));
    }
    // The search finds the row by the date as typed.
    find_->MapMemo->setPlainText(u8("Select * From \"reg.dbf\" Where DATEREG = '01.06.2022'"));
    find_->sbTableActiveClick();
    EXPECT_EQ(find_->MapQuery->recordCount(), 1);
    const QString ogrinfo = program(QStringLiteral("ogrinfo"));
    if (!ogrinfo.isEmpty()) {
        const QString info = QString::fromUtf8(run(ogrinfo, {QStringLiteral("-al"), QStringLiteral("-q"), table}));
        EXPECT_TRUE(info.contains(u8("DATEREG (Date) = 2022/12/30"))) << info.toStdString();
        EXPECT_TRUE(info.contains(u8("DATEREG (Date) = 2022/06/01"))) << info.toStdString();
    }
}

// Numbers typed over a grid cell through the grid's own editor are stored
// as the attribute panel stores them: a decimal comma or point, groups of
// digits; a figure with more decimals than its field holds rounded half
// away from zero and said on the window's status line; a text that is no
// number refused naming the field, the cell as it was. A number editor took
// the comma for a digit-group sign ("0,135" stored 135) and dropped a point
// ("3.5" stored 35) without a word. Read back from the file's bytes and by
// ogrinfo.
TEST_F(SearchWindowTest, GridNumbersAreStoredAsTypedOrRefused)
{
    using namespace dbtest;
    platform::ScopedService<platform::DecimalSeparator> comma(u',');
    const QString table = dir_.file(QStringLiteral("reestr.dbf"));
    // The record starts at 161 (32 + 4 × 32 + 1): ID at 162 (9 bytes),
    // TOCHN at 171 (6), XF at 177 (12), KOL at 189 (4).
    dialogtest::writeFile(table, dbfFile({{"ID", 'N', 9, 0}, {"TOCHN", 'N', 6, 2}, {"XF", 'N', 12, 3}, {"KOL", 'N', 4, 0}},
                                         {record({right(u8("1"), 9), right(u8("0.10"), 6), right(u8("1300000.000"), 12),
                                                  right(u8("1"), 4)})}));
    host_.active = host_.addLayer(QStringLiteral("reestr.shp"), u8("Реестр"), QString(), QString(), QString());
    find_->PrepareToShow();
    find_->MapMemo->setPlainText(u8("Select * From \"reestr.dbf\""));
    find_->sbTableActiveClick();
    ASSERT_EQ(find_->MapQuery->recordCount(), 1);
    const struct {
        int column, at, width;
    } fields[] = {{1, 171, 6}, {2, 177, 12}, {3, 189, 4}};
    const auto typeInto = [&](int column, const QString &text) {
        dialogtest::typeIntoCell(find_->dbMapGrid, find_->MapSource->index(0, column), text);
    };
    const struct {
        int field;           // of `fields`
        const char *typed;
        const char *stored;  // the field's bytes, trimmed; nullptr: refused
        const char *note;
    } cases[] = {
        {0, "0,135", "0.14", "Значение 0,135 записано как 0,14: поле TOCHN (N 6.2) хранит знаков после запятой - 2"},
        {0, "0.125", "0.13", "Значение 0.125 записано как 0,13: поле TOCHN (N 6.2) хранит знаков после запятой - 2"},
        {0, "12,5", "12.50", ""},
        {1, "1300080,5", "1300080.500", ""},
        {1, "1 300 080,25", "1300080.250", ""},
        {1, "5400100.1234", "5400100.123", "Значение 5400100.1234 записано как 5400100,123: поле XF (N 12.3) хранит "
                                            "знаков после запятой - 3"},
        {2, "3.5", "4", "Значение 3.5 записано как 4: поле KOL (N 4) хранит целые числа"},
        {2, "2,5", "3", "Значение 2,5 записано как 3: поле KOL (N 4) хранит целые числа"},
        {2, "12", "12", ""},
        {0, "12,5а", nullptr, ""},
        {1, "1,234.5", nullptr, ""},
        {2, "да", nullptr, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const auto &f = fields[c.field];
        const QByteArray before = testsupport::readFile(table);
        testsupport::ScriptedAnswers answers;
        dialogtest::reply(answers, platform::mrOk);
        typeInto(f.column, u8(c.typed));
        const QByteArray after = testsupport::readFile(table);
        if (!c.stored) {
            ASSERT_EQ(answers.messages().size(), 1u);
            const QString name = find_->MapQuery->field(f.column).fieldName();
            EXPECT_TRUE(answers.messages()[0].text.contains(u8("не является числом"))) << answers.messages()[0].text.toStdString();
            EXPECT_TRUE(answers.messages()[0].text.contains(name)) << answers.messages()[0].text.toStdString();
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_TRUE(answers.messages().empty());
        EXPECT_EQ(after.mid(f.at, f.width).trimmed(), QByteArray(c.stored));
        EXPECT_EQ(find_->StatusBar1->currentMessage(), u8(c.note));
    }
    const QString ogrinfo = program(QStringLiteral("ogrinfo"));
    if (!ogrinfo.isEmpty()) {
        const QString info = QString::fromUtf8(run(ogrinfo, {QStringLiteral("-al"), QStringLiteral("-q"), table}));
        EXPECT_TRUE(info.contains(u8("TOCHN (Real) = 12.50"))) << info.toStdString();
        EXPECT_TRUE(info.contains(u8("XF (Real) = 5400100.123"))) << info.toStdString();
        EXPECT_TRUE(info.contains(u8("KOL (Integer) = 12"))) << info.toStdString();
    }
}

// A found row selects its own object, the one its record is in the layer's
// table, whatever "ID" holds: a layer of another program numbers it as that
// program did ("Ділянка А" has "ID" 2 and is object 0), and a result of a
// select over the table names the rows' objects without "ID" at all.
TEST_F(SearchWindowTest, AFoundRowSelectsItsOwnObject)
{
    using namespace dbtest;
    const auto row = [](const char *id, const char *name) { return record({right(u8(id), 9), left(u8(name), 30)}); };
    dialogtest::writeFile(dir_.file(QStringLiteral("shuf.dbf")),
                          dbfFile({{"ID", 'N', 9, 0}, {"NAME", 'C', 30, 0}},
                                  {row("2", "Ділянка А"), row("3", "Ділянка Б"), row("1", "Ділянка В")}));
    dialogtest::writeFile(dir_.file(QStringLiteral("noid.dbf")),
                          dbfFile({{"NAME", 'C', 30, 0}}, {record({left(u8("Перша"), 30)}), record({left(u8("Друга"), 30)})}));
    const int shuf = host_.addLayer(QStringLiteral("shuf.shp"), u8("Ділянки іншої програми"), QString(), QString(), QString());
    const int noid = host_.addLayer(QStringLiteral("noid.shp"), u8("Без номера"), QString(), QString(), QString());
    for (int i = 0; i < 3; ++i)
        host_.boxes[{shuf, i}] = {1000.0 + 100 * i, 1000.0, 1050.0 + 100 * i, 1050.0};
    for (int i = 0; i < 2; ++i)
        host_.boxes[{noid, i}] = {2000.0 + 100 * i, 2000.0, 2050.0 + 100 * i, 2050.0};

    // A request of the SQL form.
    ASSERT_FALSE(find_->HandleRequestText(u8("Select * From \"shuf.dbf\" Where NAME = 'Ділянка А'")).refused);
    EXPECT_EQ(selection(), (Sel{{shuf, 0}}));
    ASSERT_FALSE(find_->HandleRequestText(u8("Select * From \"shuf.dbf\" Where NAME = 'Ділянка В' Or NAME = 'Ділянка Б'")).refused);
    EXPECT_EQ(selection(), (Sel{{shuf, 1}, {shuf, 2}}));
    const dialogs::RequestReply noidReply = find_->HandleRequestText(u8("Select NAME From \"noid.dbf\" Where NAME = 'Друга'"));
    ASSERT_FALSE(noidReply.refused) << noidReply.text.toStdString();
    EXPECT_EQ(selection(), (Sel{{noid, 1}}));

    // The grid's row, as "Выбор" and a double click show it.
    host_.active = shuf;
    find_->PrepareToShow();
    find_->MapMemo->setPlainText(u8("Select * From \"shuf.dbf\" Where NAME = 'Ділянка А'"));
    find_->sbTableActiveClick();
    ASSERT_EQ(find_->MapQuery->recordCount(), 1);
    find_->nSelectClick();
    EXPECT_EQ(selection(), (Sel{{shuf, 0}}));
    // Sorted, each row still names its own record.
    find_->MapMemo->setPlainText(u8("Select * From \"shuf.dbf\" Order By ID"));
    find_->sbTableActiveClick();
    ASSERT_EQ(find_->MapQuery->recordCount(), 3);
    find_->MapQuery->first();
    find_->nSelectClick();
    EXPECT_EQ(selection(), (Sel{{shuf, 2}}));
}
