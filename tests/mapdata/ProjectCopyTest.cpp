// What a layer takes along into another data folder when its project is
// saved under another name: its own files when they lie in the data folder,
// and the pictures its raster records name, placed where the copy's drawing
// looks for them.

#include "mapdata/MapDataCore.h"
#include "mapdata/ProjectCopy.h"
#include "platform/TextCodec.h"
#include "support/LayerBytes.h"
#include "support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QStringList places(const std::vector<projectfile::FileToCopy> &files)
{
    QStringList out;
    for (const projectfile::FileToCopy &f : files)
        out << f.relative;
    out.sort();
    return out;
}

// An image layer whose records name the pictures, each at byte 36 of its
// 282-byte head.
maptest::ShapePair pictureRecords(const QStringList &names)
{
    std::vector<QByteArray> records;
    for (const QString &name : names) {
        QByteArray r = maptest::rasterContent({0, 0, 10, 10});
        r.replace(36, name.size(), platform::toCp1251(name));
        records.push_back(r);
    }
    return maptest::shapes(10, {0, 0, 10, 10}, records);
}

} // namespace

TEST(ProjectCopy, WhatALayerTakesAlong)
{
    testsupport::TempFolder dir;
    const QDir top(dir.path());
    top.mkpath(QStringLiteral("city/sub"));
    top.mkpath(QStringLiteral("out"));
    const QDir data(top.filePath(QStringLiteral("city")));
    for (const char *f : {"city/a.png", "city/a.pgw", "city/a.png.aux.xml", "city/a.txt", "city/sub/b.png",
                          "city/sub/b.tab", "out/c.png", "out/d.png", "city/E.PNG", "city/img.prj", "city/img.Lbl",
                          "city/img.shp.xml", "city/img.Shp.001", "city/other.shp"})
        maptest::writeFile(top.filePath(QLatin1String(f)), f);
    const QStringList named = {"a.png", "sub/b.png", "../out/c.png", top.filePath(QStringLiteral("out/d.png")),
                               "C:\\Maps\\e.png", "gone.png", "a.png"};
    maptest::writeLayer(data.path(), QStringLiteral("img"), pictureRecords(named), int(named.size()));

    MapDataCore core;
    core.SetWorkDir(data.path());
    TMapLayer layer;
    layer.Name = QStringLiteral("Планшеты");
    layer.FileName = QStringLiteral("img.shp");
    const projectfile::LayerCopy copy = projectfile::layerCopy(core, layer);
    // Its own files: the three, the label file, one extension more; not a
    // snapshot nor a file of two extensions.
    EXPECT_EQ(places(copy.layerFiles), (QStringList{"img.Lbl", "img.dbf", "img.prj", "img.shp", "img.shx"}));
    // The pictures where the copy looks: by the name stored inside the
    // folder, else by the bare name; one by a full path that exists stays
    // there. Their world and registration files go along.
    EXPECT_EQ(places(copy.pictures), (QStringList{"E.PNG", "a.pgw", "a.png", "a.png.aux.xml", "c.png", "sub/b.png",
                                                  "sub/b.tab"}));
    EXPECT_EQ(copy.missing, QStringList{QStringLiteral("gone.png (слой «Планшеты»)")});

    // The files copied are the same bytes at their places.
    const QString target = top.filePath(QStringLiteral("copy"));
    std::vector<projectfile::FileToCopy> all = copy.layerFiles;
    all.insert(all.end(), copy.pictures.begin(), copy.pictures.end());
    EXPECT_TRUE(projectfile::copyFilesInto(all, target).isEmpty());
    for (const projectfile::FileToCopy &f : all)
        EXPECT_EQ(maptest::readFile(QDir(target).filePath(f.relative)), maptest::readFile(f.source)) << f.relative.toStdString();
    // A place taken by a folder cannot be written: said, the rest copied.
    QDir(target).removeRecursively();
    QDir(target).mkpath(QStringLiteral("a.png"));
    EXPECT_EQ(projectfile::copyFilesInto(all, target), QStringList{QStringLiteral("a.png - ошибка копирования")});
    EXPECT_TRUE(QFile::exists(QDir(target).filePath(QStringLiteral("sub/b.tab"))));

    // A layer given by a full path elsewhere keeps its files there; the
    // pictures it names through the data folder go along all the same.
    const QString elsewhere = top.filePath(QStringLiteral("out"));
    maptest::writeLayer(elsewhere, QStringLiteral("far"), pictureRecords({QStringLiteral("a.png")}), 1);
    layer.FileName = QDir(elsewhere).filePath(QStringLiteral("far.shp"));
    const projectfile::LayerCopy far = projectfile::layerCopy(core, layer);
    EXPECT_TRUE(far.layerFiles.empty());
    EXPECT_EQ(places(far.pictures), (QStringList{"a.pgw", "a.png", "a.png.aux.xml"}));
}
