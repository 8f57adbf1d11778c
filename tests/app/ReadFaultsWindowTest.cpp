// The map window tells what the map left out: one message per file, once,
// in the program's message box; the map core opens none of its own.

#include "MapWindowFixture.h"

using namespace maptest;

namespace {

class ReadFaultsWindowTest : public MapWindowTest {};

} // namespace

TEST_F(ReadFaultsWindowTest, WhatTheMapLeftOutIsToldOncePerFile)
{
    // "parcels" without its table; "plots" whose first two squares (of 128
    // bytes of content each, after a record header of 8) count 1000 points.
    writeLayer(work_, QStringLiteral("parcels"), squares(2), 2);
    QFile::remove(QDir(work_).filePath(QStringLiteral("parcels.dbf")));
    ShapePair plots = squares(3);
    putLE32(plots.shp, 100 + 8 + 40, 1000);
    putLE32(plots.shp, 236 + 8 + 40, 1000);
    writeLayer(work_, QStringLiteral("plots"), plots, 3);

    testsupport::ScriptedAnswers answers;
    const int parcels = openLayer(QStringLiteral("parcels.shp"));
    const int plotsLayer = openLayer(QStringLiteral("plots.shp"));
    ASSERT_TRUE(answers.messages().empty());
    w().RebuildLayerList(true);
    map().SetClientSize(400, 300);
    map().ResetPicture();
    map().ZoomAll();
    for (int k = 0; k < 2; ++k)
        answers.reply(platform::mrOk);
    w().RedrawMap();

    auto named = [this](const QString &name) {
        return QDir::toNativeSeparators(QFileInfo(QDir(work_).filePath(name)).absoluteFilePath());
    };
    const QString shp = named(QStringLiteral("plots.shp")), parcelsShp = named(QStringLiteral("parcels.shp"));
    ASSERT_EQ(answers.messages().size(), 2u);
    QStringList texts;
    for (const auto &m : answers.messages()) {
        EXPECT_EQ(m.type, platform::MsgType::Error);
        EXPECT_EQ(m.buttons, platform::mbOK);
        texts << m.text;
    }
    texts.sort();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Файл ") + parcelsShp + QStringLiteral(":\nнет файла таблицы ")))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral(", слой не показан"))) << texts[0].toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("Файл ") + shp +
                            QStringLiteral(":\nзапись 1: число точек 1000 не помещается в записи, объект не показан"
                                           "\nзапись 2: число точек 1000 не помещается в записи, объект не показан"));
    // The sound square of "plots" is drawn.
    EXPECT_EQ(layer(plotsLayer).Objects[2].Shown, true);
    EXPECT_EQ(layer(parcels).Objects[0].Shown, false);

    // Drawn again as it is: nothing more is said.
    w().RedrawMap();
    EXPECT_EQ(answers.messages().size(), 2u);
}
