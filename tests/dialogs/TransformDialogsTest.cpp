// The transformation dialogs driven as the map window opens them (the
// dialog seam, "shp"): the shift, the key dialog with its key file and the
// key computation over its work table, the projection-system dialog with its
// catalogue and editors, the one-projection dialog and the angle calculator.

#include "dialogs/DialogSeams.h"
#include "dialogs/FCalcProj.h"
#include "dialogs/FCalcProjection.h"
#include "dialogs/FCalcRotate.h"
#include "dialogs/FCalcShift.h"
#include "dialogs/FCalcTransform.h"
#include "dialogs/FNewGeo.h"
#include "dialogs/FProLayer.h"
#include "dialogs/MapWindowHost.h"
#include "dialogs/FTransformXY.h"

#include "DialogsTestSupport.h"
#include "EngineFixtures.h"

#include "geodesy/LayerProjection.h"
#include "geodesy/PlaneKeys.h"
#include "geodesy/ProjectCatalogue.h"
#include "mapdata/ui/ShowNotices.h"
#include "platform/Environment.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Table.h"
#include "platform/gdi/Clipboard.h"
#include "support/ScriptedAnswers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using dialogs::LayerTransformation;
using maptest::EngineProject;
using testsupport::ScriptedAnswers;

namespace {

const QString zone6 = QStringLiteral(" +proj=tmerc +ellps=krass +lon_0=33d00E +k=1 +x_0=6500000");

QByteArray line(double x0, double y0, double x1, double y1)
{
    return fixtures::polyContent(3, {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)}, {0},
                                 {{x0, y0}, {x1, y1}});
}

// A project whose program folder is its work folder, with one line layer as
// the current layer.
struct DialogProject : EngineProject {
    int layer;
    platform::ScopedService<platform::DecimalSeparator> comma{u','};
    explicit DialogProject(std::vector<QByteArray> contents = {line(1000, 2000, 1010, 2010)})
    {
        map.Store().SetProgramDir(dir.path());
        layer = addLayer(QStringLiteral("roads"), 3, contents);
        map.Store().Project().ActiveLayer = layer;
    }
    std::pair<double, double> first(int index = 0)
    {
        TShpObject s;
        map.ReadObject(layer, index, s);
        return {s.Parts[0].Points[0].X, s.Parts[0].Points[0].Y};
    }
    bool show(LayerTransformation kind) { return dialogs::DialogSeams().ShowTransformation(kind, "shp", map); }
    // "Projects.gtp" of these projections in the program folder.
    void catalogue(std::vector<geodesy::TGeoProjectRecord> projections)
    {
        geodesy::TProjectCatalogue c;
        c.Projects = std::move(projections);
        dir.write(QStringLiteral("Projects.gtp"), geodesy::encodeCatalogue(c));
    }
};

} // namespace

TEST(TransformDialogs, TheShiftDialogShiftsByItsTwoEdits)
{
    DialogProject p;
    TTransformXY *d = TransformXY();
    {
        ScriptedAnswers answers;
        answers.dialog([&](QDialog &shown) {
            EXPECT_EQ(&shown, d);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Перобразование координат"));
            EXPECT_EQ(d->edX->text(), QStringLiteral("1000000"));
            EXPECT_EQ(d->edY->text(), QStringLiteral("1000000"));
            EXPECT_FALSE(d->tbSwap->isEnabled());
            EXPECT_FALSE(d->nCalculations->menuAction()->isVisible());
            d->edX->setText(QStringLiteral("10,5"));
            // Left half typed: no number, which is said, not taken for 0.
            d->edY->setText(QStringLiteral("-,"));
            d->tbTransform->trigger();
            EXPECT_EQ(p.first(), std::make_pair(1000.0, 2000.0));
            d->edY->clear();
            d->tbTransform->trigger();
            return d->result();
        });
        answers.reply(platform::mrOk).reply(platform::mrOk);
        EXPECT_TRUE(p.show(LayerTransformation::Shift));
        ASSERT_EQ(answers.messages().size(), 2u);
        EXPECT_EQ(answers.messages()[0].text,
                  QStringLiteral("Поле \"Y =\": \"-,\" не является числом (число пишется цифрами с десятичной запятой "
                                 "или точкой, например 30,5)"));
        EXPECT_EQ(answers.messages()[1].text,
                  QStringLiteral("Вы уверены, что хотите преобразовать координаты X и, или Y по заданной величине ?"));
        EXPECT_EQ(d->Hint, QStringLiteral("Ok"));
    }
    // X (the northing, map y) by 10.5, Y (the easting) not at all.
    EXPECT_EQ(p.first(), std::make_pair(1000.0, 2010.5));
    {
        // Cancelling the question changes nothing.
        ScriptedAnswers answers;
        answers.dialog([&](QDialog &) {
            d->tbTransform->trigger();
            d->bCancel->click();
            return d->result();
        });
        answers.reply(platform::mrCancel);
        EXPECT_FALSE(p.show(LayerTransformation::Shift));
    }
    EXPECT_EQ(p.first(), std::make_pair(1000.0, 2010.5));
}

TEST(TransformDialogs, TheKeyDialogUsesStoredOrTypedKeysAndKeepsThem)
{
    DialogProject p;
    p.dir.write(QStringLiteral("Systems.gtr"),
                geodesy::encodeKeys({{QStringLiteral("Местная"), 100, 200, 2, 1, 0}}));
    TCalcShift *d = CalcShift();
    struct Case {
        const char *name;
        int key;      // list position
        bool kTicked;
        std::pair<double, double> first; // (x, y) of (1000, 2000) afterwards
    };
    const Case cases[] = {
        // The stored key: a quarter turn with Cx 100 (northing), Cy 200
        // (easting); k 1 unless ticked. x' = x cos + y sin + Cy, y' = y cos - x sin + Cx.
        {"stored key, no k", 1, false, {2200, -900}},
        {"stored key with its k", 1, true, {4200, -1900}},
        // The typed key: edits Cx 1, Cy 2, k 3, sin 0, cos 1.
        {"typed key, no k", 0, false, {1002, 2001}},
        {"typed key with k", 0, true, {3002, 6001}},
        // A turn as small as local keys have, written as the key computation
        // writes it ("1,5E-5"): x' = x + y sin + Cy, y' = y - x sin + Cx.
        {"typed key with a small turn", 2, false, {1000 + 2000 * 1.5e-5 + 2, 2000 - 1000 * 1.5e-5 + 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogProject fresh;
        fresh.dir.write(QStringLiteral("Systems.gtr"), p.dir.read(QStringLiteral("Systems.gtr")));
        ScriptedAnswers answers;
        answers.dialog([&](QDialog &) {
            EXPECT_EQ(d->cbKeys->count(), 2);
            EXPECT_EQ(d->cbKeys->itemText(0), QStringLiteral("Призвольные параметры ..."));
            EXPECT_EQ(d->cbKeys->itemText(1), QStringLiteral("Местная"));
            EXPECT_EQ(d->cbKeys->currentIndex(), 0);
            EXPECT_EQ(d->edRound->text(), QStringLiteral("4"));
            EXPECT_FALSE(d->bCalc->isEnabled());
            d->cbKeys->setCurrentIndex(c.key == 2 ? 0 : c.key);
            d->cbKof->setChecked(c.kTicked);
            d->edCx->setText(QStringLiteral("1"));
            d->edCy->setText(QStringLiteral("2"));
            d->edKof->setText(QStringLiteral("3"));
            d->edSinA->setText(c.key == 2 ? QStringLiteral("1,5E-5") : QStringLiteral("0"));
            d->edCosA->setText(QStringLiteral("1"));
            d->bTransform->click();
            return d->result();
        });
        answers.reply(platform::mrOk);
        EXPECT_TRUE(fresh.show(LayerTransformation::Key));
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Вы уверены, что хотите преобразовать координаты ?"));
        EXPECT_EQ(fresh.first(), c.first);
    }

    // Saving over the free parameters appends a key, over a stored key
    // replaces it; deleting asks first.
    ScriptedAnswers answers;
    answers.dialog([&](QDialog &) {
        d->edName->setText(QStringLiteral("Новая"));
        d->edCx->setText(QStringLiteral("5,5"));
        // No number: said, nothing saved.
        d->edKof->setText(QStringLiteral("k"));
        d->sbSave->click();
        EXPECT_EQ(d->cbKeys->count(), 2);
        d->edKof->clear();
        d->sbSave->click();
        EXPECT_EQ(d->cbKeys->count(), 3);
        EXPECT_EQ(d->cbKeys->currentIndex(), 2);
        d->cbKeys->setCurrentIndex(1);
        d->edName->setText(QStringLiteral("Местная 2"));
        d->sbSave->click();
        EXPECT_EQ(d->cbKeys->itemText(1), QStringLiteral("Местная 2"));
        d->cbKeys->setCurrentIndex(2);
        d->sbDelete->click(); // cancelled
        d->sbDelete->click(); // confirmed
        d->bCancel->click();
        return d->result();
    });
    answers.reply(platform::mrOk).reply(platform::mrCancel).reply(platform::mrOk);
    EXPECT_FALSE(p.show(LayerTransformation::Key));
    ASSERT_EQ(answers.messages().size(), 3u);
    EXPECT_TRUE(answers.messages()[0].text.startsWith(QStringLiteral("Поле \"k =\": \"k\" не является числом")));
    EXPECT_EQ(answers.messages()[1].text, QStringLiteral("Удалить параметры преобразования Новая ?"));
    const std::vector<geodesy::TGeoKeyRecord> kept = geodesy::LoadKeys(p.dir.file(QStringLiteral("Systems.gtr")));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Name, QStringLiteral("Местная 2"));
    EXPECT_EQ(kept[0].Cx, 5.5);
    EXPECT_EQ(kept[0].K, 0); // a blank k is 0 here
    EXPECT_EQ(p.first(), std::make_pair(1000.0, 2000.0));
}

// The key computation: its table in the program folder, pasted rows, marked
// rows left out, the key handed to the key dialog; the next showing offers
// to empty the table.
TEST(TransformDialogs, TheKeyComputationFillsTheKeyDialog)
{
    DialogProject p;
    platform::MemoryClipboard clipboard;
    platform::ScopedService<platform::TextClipboard> clip(clipboard);
    // Three pairs of a quarter turn and a far one that is marked out.
    clipboard.setText(QStringLiteral("A 0 0 0 100 200 0\r\nB\t10\t0\t0\t100\t210\t0\r\nC 0 10 0 90 200 0\r\n"
                                     "D 0 0 0 5000 5000 0\r\n"));
    TCalcShift *shift = CalcShift();
    TCalcTransform *calc = CalcTransform();
    ScriptedAnswers answers;
    answers.dialog([&](QDialog &) {
        shift->sbCalcKey->click();
        return shift->result();
    });
    answers.dialog([&](QDialog &shown) {
        EXPECT_EQ(&shown, calc);
        EXPECT_TRUE(QFileInfo::exists(p.dir.file(QStringLiteral("Transform.Db"))));
        EXPECT_FALSE(calc->bReport->isEnabled());
        QTest::keyClick(calc->DBGrid1, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(calc->Table.recordCount(), 4);
        // The mark column first, showing the check mark of active rows.
        const int okColumn = calc->Table.fieldByName(u"Ok").index();
        EXPECT_EQ(calc->DBGrid1->horizontalHeader()->visualIndex(okColumn), 0);
        EXPECT_TRUE(calc->DBGrid1->isColumnHidden(calc->Table.fieldByName(u"Active").index()));
        EXPECT_EQ(calc->Model->data(calc->Model->index(3, okColumn)).toString(), QStringLiteral("✓"));
        calc->Table.last();
        calc->nMarkClick();
        EXPECT_TRUE(calc->Table.fieldByName(u"Active").isNull());
        EXPECT_EQ(calc->Model->data(calc->Model->index(3, okColumn)).toString(), QString());
        calc->bYes->click();
        return calc->result();
    });
    EXPECT_FALSE(p.show(LayerTransformation::Key)); // closed without transforming
    EXPECT_EQ(shift->edCx->text(), QStringLiteral("100"));
    EXPECT_EQ(shift->edCy->text(), QStringLiteral("200"));
    EXPECT_EQ(shift->edKof->text(), QStringLiteral("1"));
    EXPECT_EQ(shift->edSinA->text(), QStringLiteral("1"));
    EXPECT_EQ(shift->edCosA->text(), QStringLiteral("0"));

    // The rows stay for the next time unless the user empties them.
    ScriptedAnswers again;
    again.dialog([&](QDialog &) {
        shift->sbCalcKey->click();
        return shift->result();
    });
    again.reply(platform::mrNo);
    again.dialog([&](QDialog &) {
        EXPECT_EQ(calc->Table.recordCount(), 4);
        calc->bSwapClick();
        calc->Table.first();
        EXPECT_EQ(calc->Table.fieldByName(u"X1").asFloat(), 100);
        EXPECT_EQ(calc->Table.fieldByName(u"Y2").asFloat(), 0);
        calc->bClearClick();
        EXPECT_EQ(calc->Table.recordCount(), 0);
        // No rows: no key, and the key dialog keeps its edits.
        calc->bYes->click();
        calc->bNo->click();
        return calc->result();
    });
    again.reply(platform::mrOk);
    EXPECT_FALSE(p.show(LayerTransformation::Key));
    ASSERT_EQ(again.messages().size(), 2u);
    EXPECT_EQ(again.messages()[0].text, QStringLiteral("Очистить базу данных вычисления ключа перевода ?"));
    EXPECT_EQ(again.messages()[1].text, QStringLiteral("Недостаточно параметров для расчёта !"));
    EXPECT_EQ(shift->edCx->text(), QStringLiteral("100"));
    EXPECT_TRUE(TCalcTransform::isPasteKey(0x041C, Qt::ControlModifier));
    EXPECT_FALSE(TCalcTransform::isPasteKey(Qt::Key_V, Qt::NoModifier));
}

// The table of common points shows survey coordinates to every digit and
// takes them as typed through its own editor: "100,5" is 100.5 (a number
// editor took the comma for a digit-group sign: 1005, and a key of k 0.24),
// a millimetre can be typed, and a text that is no number is refused naming
// the field, the row as it was. The five rows of a surveyor's hand
// computation then give its key.
TEST(TransformDialogs, TheKeyTableTakesCoordinatesAsTyped)
{
    DialogProject p;
    platform::MemoryClipboard clipboard;
    platform::ScopedService<platform::TextClipboard> clip(clipboard);
    clipboard.setText(QStringLiteral("T1\t100.00\t200.00\t0\t189554.05\t4277016.98\t0\r\n"
                                     "T2\t350.25\t180.40\t0\t189802.52\t4277052.39\t0\r\n"
                                     "T3\t420.10\t510.75\t0\t189798.77\t4277390.04\t0\r\n"
                                     "T4\t150.60\t480.30\t0\t189542.36\t4277301.56\t0\r\n"
                                     "T5\t260.00\t330.00\t0\t189681.88\t4277178.70\t0\r\n"));
    TCalcTransform *calc = CalcTransform();
    calc->FormShow(p.dir.path());
    calc->bClearClick();
    calc->PasteRows();
    ASSERT_EQ(calc->Table.recordCount(), 5);
    const auto column = [&](const char16_t *name) { return calc->Table.fieldByName(name).index(); };
    const auto shown = [&](int row, const char16_t *name) {
        return calc->Model->index(row, column(name)).data(Qt::DisplayRole).toString();
    };
    EXPECT_EQ(shown(1, u"X2"), QStringLiteral("189802,52"));
    EXPECT_EQ(shown(1, u"Y2"), QStringLiteral("4277052,39"));
    // Typed over a cell as the grid edits it.
    const auto typeInto = [&](int row, const char16_t *name, const QString &text) {
        dialogtest::typeIntoCell(calc->DBGrid1, calc->Model->index(row, column(name)), text);
    };
    const auto stored = [&](int row, const char16_t *name) {
        calc->Table.setRecNo(row + 1);
        return calc->Table.fieldByName(name).asFloat();
    };
    const struct {
        int row;
        const char16_t *field;
        const char *typed;
        double stored;
    } typed[] = {
        {0, u"X1", "100,5", 100.5},
        {0, u"X1", "100.00", 100},
        {1, u"X2", "189802,521", 189802.521},
        {1, u"X2", "189 802,52", 189802.52},
        {2, u"Y2", "4 277 390,04", 4277390.04},
    };
    for (const auto &t : typed) {
        SCOPED_TRACE(t.typed);
        typeInto(t.row, t.field, QString::fromUtf8(t.typed));
        EXPECT_EQ(stored(t.row, t.field), t.stored);
    }
    for (const char *wrong : {"100,5а", "1.234,5", "сто"}) {
        SCOPED_TRACE(wrong);
        ScriptedAnswers answers;
        answers.reply(platform::mrOk);
        typeInto(0, u"X1", QString::fromUtf8(wrong));
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("X1"))) << answers.messages()[0].text.toStdString();
        EXPECT_EQ(stored(0, u"X1"), 100);
    }
    ASSERT_TRUE(calc->bComputeClick());
    const auto edit = [](QLineEdit *e) { return e->text().replace(u',', u'.').toDouble(); };
    EXPECT_NEAR(edit(calc->edCx), 189500.019578827, 1e-6);
    EXPECT_NEAR(edit(calc->edCy), 4276799.99949228, 1e-6);
    EXPECT_NEAR(edit(calc->edK), 1.00000587844233, 1e-12);
    EXPECT_NEAR(edit(calc->edSinA), 0.217873478678643, 1e-12);
    EXPECT_NEAR(edit(calc->edCosA), 0.97597702190598, 1e-12);
    calc->Table.close();
}

// The projection-system dialog: a transformation made in its editor (with a
// projection made in the projection editor), saved, and run; a
// transformation whose projection was deleted is refused.
TEST(TransformDialogs, TheSystemDialogKeepsItsCatalogueAndTransforms)
{
    DialogProject p({line(6400000, 5600000, 6400100, 5600050)});
    p.catalogue({{1, QStringLiteral("Зона 6"), "tmerc", "krass", "33d00E", "", 1, 6500000, 0, true}});
    TCalcProj *d = CalcProj();
    TNewGeoSystem *system = NewGeoSystem();
    TNewGeoProject *projection = NewGeoProject();

    {
        ScriptedAnswers answers;
        answers.dialog([&](QDialog &) {
            EXPECT_EQ(d->cbSystems->count(), 0);
            d->bTransform->click(); // no transformation: nothing is asked
            d->sbNew->click();
            EXPECT_EQ(d->cbSystems->currentText(), QStringLiteral("6 -> 5"));
            d->sbSave->click();
            d->bTransform->click();
            return d->result();
        });
        answers.dialog([&](QDialog &shown) {
            EXPECT_EQ(&shown, system);
            system->edName->setText(QStringLiteral("6 -> 5"));
            system->cbSource->setCurrentIndex(0);
            system->bSave->click(); // refused: no destination
            EXPECT_EQ(system->Hint, QStringLiteral("New"));
            system->sbNewDestination->click();
            EXPECT_EQ(system->cbDestination->count(), 2);
            EXPECT_EQ(system->cbSource->currentIndex(), 0);
            system->cbDestination->setCurrentIndex(1);
            system->bSave->click();
            return system->result();
        });
        answers.reply(platform::mrOk);
        answers.dialog([&](QDialog &shown) {
            EXPECT_EQ(&shown, projection);
            EXPECT_EQ(projection->cbLongitude->currentText(), QStringLiteral("0d0E"));
            EXPECT_EQ(projection->cbEllipsoid->count(), 42);
            projection->edName->setText(QStringLiteral("Зона 5"));
            projection->cbProjection->setCurrentIndex(6);
            projection->bSave->click(); // refused: no ellipsoid
            projection->cbEllipsoid->setCurrentIndex(29);
            projection->cbLongitude->setCurrentText(QStringLiteral("27d00E"));
            projection->edK->setText(QStringLiteral("?"));
            projection->edX->setText(QStringLiteral("5500000"));
            projection->bSave->click(); // refused: k is no number
            EXPECT_EQ(projection->Hint, QStringLiteral("New"));
            projection->edK->setText(QStringLiteral("1"));
            projection->bSave->click();
            return projection->result();
        });
        answers.reply(platform::mrOk);
        answers.reply(platform::mrOk).reply(platform::mrOk);
        EXPECT_TRUE(p.show(LayerTransformation::System));
        ASSERT_EQ(answers.messages().size(), 4u);
        EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Не заполнено поле \"Преобразовать в проекцию\""));
        EXPECT_EQ(answers.messages()[1].text, QStringLiteral("Не выбрана эллипсоид"));
        EXPECT_TRUE(answers.messages()[2].text.startsWith(QStringLiteral("Поле \"k =\": \"?\" не является числом")));
        EXPECT_EQ(answers.messages()[3].text, QStringLiteral("Вы уверены, что хотите преобразовать координаты ?"));
    }
    const geodesy::TProjectCatalogue saved = geodesy::LoadProjects(p.dir.file(QStringLiteral("Projects.gtp")));
    ASSERT_EQ(saved.Systems.size(), 1u);
    ASSERT_EQ(saved.Projects.size(), 2u);
    EXPECT_EQ(saved.Current, 0);
    EXPECT_EQ(saved.Projects[1].Id, 2);
    EXPECT_EQ(saved.Systems[0].Source, 1);
    EXPECT_EQ(saved.Systems[0].Destination, 2);
    EXPECT_EQ(geodesy::BuildProjString(saved.Projects[1]), " +proj=tmerc +ellps=krass +lon_0=27d00E +lat_0=0d0N +k=1 +x_0=5500000");
    // Rounded to the default 4 decimals.
    EXPECT_EQ(p.first(), std::make_pair(5825434.0953, 5609121.2236));

    // Deleted and shown again without saving, it comes back; with its
    // projection gone, the run is refused with the library's message.
    geodesy::TProjectCatalogue broken = saved;
    broken.Projects.pop_back();
    p.dir.write(QStringLiteral("Projects.gtp"), geodesy::encodeCatalogue(broken));
    {
        ScriptedAnswers answers;
        answers.dialog([&](QDialog &) {
            d->sbDelete->click();
            EXPECT_EQ(d->cbSystems->count(), 0);
            d->bCancel->click();
            return d->result();
        });
        answers.dialog([&](QDialog &) {
            EXPECT_EQ(d->cbSystems->currentText(), QStringLiteral("6 -> 5"));
            d->bTransform->click();
            return d->result();
        });
        answers.reply(platform::mrOk).reply(platform::mrOk);
        EXPECT_FALSE(p.show(LayerTransformation::System));
        EXPECT_TRUE(p.show(LayerTransformation::System));
        ASSERT_EQ(answers.messages().size(), 2u);
        EXPECT_TRUE(answers.messages()[1].text.startsWith(QStringLiteral("Ошибка при формировании проекции ")));
    }
    EXPECT_EQ(p.first(), std::make_pair(5825434.0953, 5609121.2236));

    // A catalogue that cannot be written keeps what the editors made.
    ASSERT_TRUE(QFile::remove(p.dir.file(QStringLiteral("Projects.gtp"))));
    ASSERT_TRUE(QDir(p.dir.path()).mkdir(QStringLiteral("Projects.gtp")));
    d->Catalogue = saved;
    d->RefillList(0);
    {
        ScriptedAnswers answers;
        answers.reply(platform::mrOk);
        EXPECT_FALSE(d->SaveProjects());
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.startsWith(QStringLiteral("Невозможно записать файл ")));
    }
    EXPECT_EQ(d->Catalogue, saved);
    EXPECT_EQ(d->cbSystems->currentText(), QStringLiteral("6 -> 5"));
}

TEST(TransformDialogs, TheOneProjectionDialogRunsTheChosenProjection)
{
    DialogProject p({line(30.5, 50.4, 31, 51)});
    p.catalogue({{1, QStringLiteral("Зона 6"), "tmerc", "krass", "33d00E", "", 1, 6500000, 0, true},
                 {4, QStringLiteral("Без эллипсоида"), "tmerc", "", "33d00E", "", 1, 6500000, 0, true},
                 {5, QStringLiteral("Удалённая"), "merc", "WGS84", "", "", 1, 0, 0, false}});
    TCalcProjection *d = CalcProjection();
    ScriptedAnswers answers;
    answers.dialog([&](QDialog &) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Преобразование по проекции"));
        EXPECT_EQ(d->cbProjections->count(), 2);
        // The rounding menu's first entry: no rounding.
        d->pmRound->actions()[0]->trigger();
        EXPECT_EQ(d->edRound->text(), QStringLiteral("0"));
        d->pmRound->actions()[3]->trigger();
        d->cbProjections->setCurrentIndex(-1);
        d->bTransform->click(); // nothing chosen: nothing asked
        d->cbProjections->setCurrentIndex(1);
        d->bTransform->click();
        return d->result();
    });
    answers.reply(platform::mrOk).reply(platform::mrOk);
    answers.dialog([&](QDialog &) {
        EXPECT_EQ(d->edRound->text(), QStringLiteral("4"));
        d->cbProjections->setCurrentIndex(0);
        d->bTransform->click();
        return d->result();
    });
    answers.reply(platform::mrOk);
    // A record without its ellipsoid is named with what it lacks, and the
    // dialog stays for another choice.
    EXPECT_FALSE(p.show(LayerTransformation::Projection));
    ASSERT_EQ(answers.messages().size(), 2u);
    EXPECT_EQ(answers.messages()[1].text, QStringLiteral("Проекция \"Без эллипсоида\" не может быть использована: не "
                                                         "задан эллипсоид (+ellps). Координаты не преобразованы."));
    EXPECT_EQ(p.first(), std::make_pair(30.5, 50.4));
    EXPECT_TRUE(p.show(LayerTransformation::Projection));
    EXPECT_EQ(p.first(), std::make_pair(6322259.7078, 5588427.0682));
}

// Degrees through a zone and back, as a cadastral engineer checks a
// transformation: the rounding the dialog offers is "4" for metres and "8"
// for degrees, so the parcel comes back to the millimetre (with "4" for both
// it came back 2.8 m east and 1.2 m north). The zone is typed with a decimal
// comma in "Долгота", which is 30.5, and a text that is no angle is refused.
//   cs2cs -f %.4f +proj=longlat +ellps=krass +to +proj=tmerc +ellps=krass +lon_0=39 +x_0=7500000 +k=1
TEST(TransformDialogs, DegreesKeepTheMillimetreAndMeridiansTakeTheComma)
{
    DialogProject p({line(38.1234567, 55.1111111, 38.124, 55.1115)});
    p.catalogue({{1, QStringLiteral("ГК зона 7"), "tmerc", "krass", "39d00E", "", 1, 7500000, 0, true}});
    TCalcProjection *d = CalcProjection();
    TNewGeoProject *editor = NewGeoProject();
    auto run = [&](const char *offered) {
        ScriptedAnswers answers;
        answers.dialog([&](QDialog &) {
            EXPECT_EQ(d->edRound->text(), QString::fromUtf8(offered));
            d->cbProjections->setCurrentIndex(0);
            d->bTransform->click();
            return d->result();
        });
        answers.reply(platform::mrOk);
        EXPECT_TRUE(p.show(LayerTransformation::Projection));
    };
    run("4");
    EXPECT_EQ(p.first(), std::make_pair(7444061.3150, 6110057.7888));
    run("8");
    EXPECT_EQ(p.first(), std::make_pair(38.1234567, 55.1111111));

    // "Долгота" 30,5: the zone's central meridian is 30.5 degrees.
    DialogProject q({line(30.5, 50.4, 30.6, 50.5)});
    q.catalogue({});
    ScriptedAnswers answers;
    answers.dialog([&](QDialog &) {
        d->sbNew->click();
        d->cbProjections->setCurrentIndex(0);
        d->bTransform->click();
        return d->result();
    });
    answers.dialog([&](QDialog &) {
        editor->edName->setText(QStringLiteral("Зона 30,5"));
        editor->cbProjection->setCurrentIndex(6);
        editor->cbEllipsoid->setCurrentIndex(29);
        editor->cbLongitude->setCurrentText(QStringLiteral("30x"));
        editor->edX->setText(QStringLiteral("6 500 000"));
        editor->bSave->click(); // refused: no angle
        EXPECT_EQ(editor->Hint, QStringLiteral("New"));
        editor->cbLongitude->setCurrentText(QStringLiteral("30,5"));
        editor->bSave->click();
        return editor->result();
    });
    answers.reply(platform::mrOk).reply(platform::mrOk);
    EXPECT_TRUE(q.show(LayerTransformation::Projection));
    ASSERT_EQ(answers.messages().size(), 2u);
    EXPECT_TRUE(answers.messages()[0].text.startsWith(QStringLiteral("Поле \"Долгота\": \"30x\" не является углом")));
    const geodesy::TProjectCatalogue &made = CalcProj()->Catalogue;
    ASSERT_EQ(made.Projects.size(), 1u);
    EXPECT_EQ(geodesy::BuildProjString(made.Projects[0]), " +proj=tmerc +ellps=krass +lon_0=30.5 +lat_0=0d0N +k=1 +x_0=6500000");
    // On the central meridian: exactly the false easting.
    EXPECT_EQ(q.first().first, 6500000);
}

// A layer a few dozen metres from the origin of a local system reads as
// degrees and as its metres alike: the dialog asks, and takes it as the
// user says (metres: back to degrees, 8 decimals).
//   cs2cs -f %.8f +proj=tmerc +ellps=krass +lat_0=55 +lon_0=37.5 +k=1 +x_0=0 +y_0=0 +to +proj=longlat +ellps=krass
TEST(TransformDialogs, ALayerThatReadsBothWaysIsAskedAbout)
{
    DialogProject p({line(12.5, 30.25, 95.75, 80.5)});
    p.catalogue({{1, QStringLiteral("МСК участка"), "tmerc", "krass", "37d30E", "55d00N", 1, 0, 0, true}});
    TCalcProjection *d = CalcProjection();
    ScriptedAnswers answers;
    answers.dialog([&](QDialog &) {
        EXPECT_EQ(d->edRound->text(), QStringLiteral("4"));
        d->cbProjections->setCurrentIndex(0);
        d->bTransform->click(); // the question cancelled: nothing done
        d->bTransform->click();
        return d->result();
    });
    answers.reply(platform::mrOk).reply(platform::mrCancel).reply(platform::mrOk).reply(platform::mrNo);
    EXPECT_TRUE(p.show(LayerTransformation::Projection));
    ASSERT_EQ(answers.messages().size(), 4u);
    EXPECT_EQ(answers.messages()[1].text,
              QStringLiteral("Координаты слоя \"roads\" (X от 30,25 до 80,5, Y от 12,5 до 95,75) подходят и для градусов, "
                             "и для метров проекции МСК участка.\nЭто градусы (долгота и широта)?\n\"Да\" - градусы, "
                             "\"Нет\" - метры."));
    const std::pair<double, double> back = p.first();
    EXPECT_EQ(back, std::make_pair(37.50019533, 55.00027173));
}

TEST(TransformDialogs, TheAngleCalculatorRecomputesOnEveryEdit)
{
    DialogProject p;
    TCalcRotate *d = CalcRotate();
    ScriptedAnswers answers;
    answers.dialog([&](QDialog &) {
        EXPECT_EQ(d->edRound->text(), QStringLiteral("3"));
        EXPECT_FALSE(d->bCalc->isVisible());
        EXPECT_EQ(d->Conditional.X2->text(), QStringLiteral("0"));
        d->Conditional.X2->setText(QStringLiteral("100"));
        d->Conditional.Y2->setText(QStringLiteral("-100"));
        EXPECT_EQ(d->Conditional.Angle.Edit->text(), QStringLiteral("315"));
        EXPECT_EQ(d->Conditional.Angle.Degrees->text(), QStringLiteral("315"));
        EXPECT_EQ(d->Conditional.Angle.Minutes->text(), QStringLiteral("0"));
        // A typed reduced angle gives the rotation.
        d->Reduced.Angle.Edit->setText(QStringLiteral("45,5"));
        EXPECT_EQ(d->Rotation.Edit->text(), QStringLiteral("-269,5"));
        EXPECT_EQ(d->Rotation.Degrees->text(), QStringLiteral("-269"));
        EXPECT_EQ(d->Rotation.Minutes->text(), QStringLiteral("30"));
        // Reduced points take over the typed angle.
        d->Reduced.X2->setText(QStringLiteral("-100"));
        d->Reduced.Y2->setText(QStringLiteral("100"));
        EXPECT_EQ(d->Reduced.Angle.Edit->text(), QStringLiteral("135"));
        EXPECT_EQ(d->Rotation.Edit->text(), QStringLiteral("-180"));
        // Heights take no part.
        d->Conditional.Z2->setText(QStringLiteral("77"));
        EXPECT_EQ(d->Rotation.Edit->text(), QStringLiteral("-180"));
        // An edit that is no number is named, and no angle is shown as if it
        // held 0 (Y2 of 0 would turn the conditional angle to 0 and the
        // rotation to 135); the angles come back with a number.
        d->Conditional.Y2->setText(QStringLiteral("-100а"));
        EXPECT_TRUE(d->StatusBar->text().contains(QStringLiteral("\"-100а\" не является числом")))
            << d->StatusBar->text().toStdString();
        for (const auto *row : {&d->Conditional.Angle, &d->Reduced.Angle, &d->Rotation}) {
            EXPECT_EQ(row->Edit->text(), QString());
            EXPECT_EQ(row->Degrees->text(), QString());
        }
        d->Conditional.Y2->setText(QStringLiteral("-100"));
        EXPECT_EQ(d->Conditional.Angle.Edit->text(), QStringLiteral("315"));
        EXPECT_EQ(d->Rotation.Edit->text(), QStringLiteral("-180"));
        EXPECT_EQ(d->Rotation.Degrees->text(), QStringLiteral("-180"));
        d->bCancel->click();
        return d->result();
    });
    EXPECT_FALSE(p.show(LayerTransformation::Rotate));
    EXPECT_EQ(d->Hint, QStringLiteral("Cancel"));
    EXPECT_EQ(p.first(), std::make_pair(1000.0, 2000.0));
}

// The layer dialog shows a layer through a catalogue record as the
// projection editor writes it ("UTM 37 WGS84": UTM, WGS 84, 39d00E, no
// zone), and refuses, naming the record or the layer's coordinate system
// and what is missing, a projection the library cannot use: the layer keeps
// what it had (it was shown in no projection at all, without a word).
//   cs2cs -f %.4f +proj=longlat +ellps=WGS84 +to +proj=utm +zone=37 +ellps=WGS84
TEST(TransformDialogs, TheLayerDialogTakesTheCataloguesRecordsOrNamesWhatTheyLack)
{
    struct Host : DialogProject, dialogs::MapWindowHost {
        using DialogProject::DialogProject;
        MapControlCore *mapControl() override { return &map; }
    } p({line(38.5, 55.2, 39.7, 56.1)});
    p.catalogue({{1, QStringLiteral("UTM 37 WGS84"), "utm", "WGS84", "39d00E", "", 1, 0, 0, true},
                 {2, QStringLiteral("UTM 40"), "utm", "WGS84", "40d00E", "", 1, 0, 0, true},
                 {3, QStringLiteral("Мексика"), "tmerc", "ITRFMEX", "39d00E", "", 1, 0, 0, true}});
    geodesy::LayerProjectionLibrary library;
    p.map.Store().setProjectionLibrary(&library);
    TProLayer *d = ProLayer(p);
    const TMapLayer &L = p.map.Store().Project().Layers[static_cast<size_t>(p.layer)];
    ScriptedAnswers answers;
    answers.dialog([&](QDialog &) {
        d->cbGISProject->click();
        d->cbNumProject->setCurrentIndex(1);
        d->bSave->click();
        d->cbNumProject->setCurrentIndex(2);
        d->bSave->click();
        // The same zone built from the layer's own fields, with the meridian
        // of no zone.
        d->cbTransform->click();
        d->cbProject->setCurrentIndex(7);
        d->cbEllipsoid->setCurrentIndex(40);
        d->cbLongitude->setCurrentText(QStringLiteral("40d00E"));
        d->bSave->click();
        EXPECT_FALSE(L.VykProject);
        EXPECT_FALSE(L.Transform);
        d->cbGISProject->click();
        d->cbNumProject->setCurrentIndex(0);
        d->bSave->click();
        return d->result();
    });
    answers.reply(platform::mrOk).reply(platform::mrOk).reply(platform::mrOk);
    EXPECT_TRUE(p.dialogSeams().ShowLayerProperties(p, p.layer));
    ASSERT_EQ(answers.messages().size(), 3u);
    const QString utm = QStringLiteral(" - не осевой меридиан зоны UTM (3, 9, 15, ... 177 градусов восточной или "
                                       "западной долготы). Слой не может быть показан в этой проекции.");
    EXPECT_EQ(answers.messages()[0].text,
              QStringLiteral("Проекция \"UTM 40\" не может быть использована: долгота 40d00E") + utm);
    EXPECT_EQ(answers.messages()[1].text,
              QStringLiteral("Проекция \"Мексика\" не может быть использована: эллипсоид \"ITRFMEX\" не известен "
                             "библиотеке проекций. Слой не может быть показан в этой проекции."));
    EXPECT_EQ(answers.messages()[2].text,
              QStringLiteral("Система координат слоя не может быть использована: долгота 40d00E") + utm);
    ASSERT_TRUE(L.VykProject);
    EXPECT_EQ(L.StrProject, QStringLiteral(" +proj=utm +ellps=WGS84 +lon_0=39d00E +k=1"));
    TShpObject s;
    p.map.ReadObject(p.layer, 0, s);
    ASSERT_EQ(s.Parts.size(), 1u);
    ASSERT_EQ(s.Parts[0].Points.size(), 2u);
    EXPECT_NEAR(s.Parts[0].Points[0].X, 468175.1659, 1e-3);
    EXPECT_NEAR(s.Parts[0].Points[0].Y, 6117161.6167, 1e-3);
    EXPECT_NEAR(s.Parts[0].Points[1].X, 543544.2656, 1e-3);
    EXPECT_NEAR(s.Parts[0].Points[1].Y, 6217430.1923, 1e-3);
}

// A parcel typed in GPS degrees into a layer of zone 7 metres that is shown
// through zone 7: the projection takes it for metres and the map shows it
// far from where it lies. Before the redraw the user is told which object it
// is and how to mend it, once; a layer of metres alone says nothing.
TEST(TransformDialogs, DegreesAmongTheMetresOfALayerShownInItsProjectionAreNamed)
{
    const QString gk7 = QStringLiteral(" +proj=tmerc +ellps=krass +lon_0=39 +x_0=7500000 +k=1");
    DialogProject p({line(7413187.9720, 6182348.1663, 7413250.5, 6182400.25), line(38.1234567, 55.1111111, 38.124, 55.1115),
                     line(7413300.5, 6182500.25, 7413350.5, 6182550.25)});
    const int metres = p.addLayer(QStringLiteral("zone"), 3, {line(7413187.9720, 6182348.1663, 7413250.5, 6182400.25)});
    geodesy::LayerProjectionLibrary library;
    p.map.Store().setProjectionLibrary(&library);
    for (const int l : {p.layer, metres}) {
        TMapLayer &L = p.map.Store().Project().Layers[static_cast<size_t>(l)];
        L.VykProject = true;
        L.StrProject = gk7;
        p.map.Store().RecalcLayerExtents(l);
    }
    EXPECT_EQ(p.map.Store().DegreesAmongMetres(p.layer, 10), std::vector<int>{1});
    EXPECT_TRUE(p.map.Store().DegreesAmongMetres(metres, 10).empty());
    ScriptedAnswers answers;
    answers.reply(platform::mrOk);
    mapdata::ui::tellDegreesAmongMetres(p.map.Store());
    mapdata::ui::tellDegreesAmongMetres(p.map.Store());
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text,
              QStringLiteral("В слое \"roads\", который показывается в своей проекции, объекты в метрах, а объект 2 - "
                             "в градусах (долгота и широта): проекция принимает их за метры, и на карте они не на "
                             "своих местах. Их можно перевести в метры: выделить и выполнить Слой → Преобразование "
                             "проекции."));
}
