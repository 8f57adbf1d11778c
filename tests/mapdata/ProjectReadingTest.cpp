// The whole project file read and written without a window: what the reader
// hands its host (views, layers to open) and what it refuses, and a project
// written from the host's rows read back in their order.

#include "mapdata/MapDataCore.h"
#include "mapdata/ProjectFile.h"
#include "platform/Environment.h"
#include "platform/TextCodec.h"
#include "support/LayerBytes.h"
#include "support/NoticeTexts.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace projectfile;

namespace {

// A host that keeps what the reader tells it and answers the writer with
// fixed rows.
class RecordingHost : public ProjectHost {
public:
    ProjectView projectView() override { return written; }
    std::vector<int> layerRows() override { return rows; }
    std::optional<int> activeRow() override { return active; }
    void readingStarted() override { ++started; }
    void applyProjectView(const ProjectView &view) override
    {
        if (view.CenterX)
            read.CenterX = view.CenterX;
        if (view.CenterY)
            read.CenterY = view.CenterY;
        if (view.Scale)
            read.Scale = view.Scale;
        for (const auto &[key, on] : view.Switches)
            read.Switches[key] = on;
    }
    void openLayer(const QString &fileName, int index) override { opened.emplace_back(fileName, index); }
    void readingEnded() override { ++ended; }

    ProjectView written, read;
    std::vector<int> rows;
    std::optional<int> active;
    std::vector<std::pair<QString, int>> opened;
    int started = 0, ended = 0;
};

QByteArray fileOf(const QStringList &lines)
{
    return encodeLines(lines);
}

} // namespace

TEST(ProjectFileWhole, ReadWithoutAWindow)
{
    const platform::ScopedService<platform::DecimalSeparator> point(u'.');
    testsupport::TempFolder dir;
    const QString path = dir.write(QStringLiteral("city.tvp"), fileOf({
        "!Tolvane v.2.2.0.2", "", "ZoomPanel=True", "X=5400100.5", "Y=1300200.25", "Scale=2000",
        "SnapLine=True", "Unknown=1", "ActiveLayer=1", "LayersCount=2",
        "", "Layer=1", "{", "   FileName=roads.shp", "   Name=Дороги", "}",
        // A number beyond 32 bits would wrap to block 1: it names no block,
        // and its lines are top-level lines.
        "", "Layer=4294967297", "{", "   CenterY=17", "}",
        "", "Layer=2", "{", "   FileName=C:\\Old\\parcels.shp", "}",
    }));
    QDir(dir.path()).mkdir(QStringLiteral("city"));
    dir.write(QStringLiteral("city/parcels.shp"), QByteArray(100, '\0'));
    MapDataCore core;
    RecordingHost host;
    const QString current = QDir::currentPath();
    ASSERT_TRUE(readProject(core, path, host));
    EXPECT_EQ(host.started, 1);
    EXPECT_EQ(host.ended, 1);
    ASSERT_EQ(core.Project().Layers.size(), 2u);
    EXPECT_EQ(core.Project().Layers[0].Name, QStringLiteral("Дороги"));
    EXPECT_EQ(core.Project().ActiveLayer, 1);
    // The second layer is found by its bare name in the data folder.
    EXPECT_EQ(host.opened, (std::vector<std::pair<QString, int>>{{"roads.shp", 0}, {"parcels.shp", 1}}));
    EXPECT_EQ(host.read.CenterX, 5400100.5);
    EXPECT_EQ(host.read.CenterY, 17);
    EXPECT_EQ(host.read.Scale, 2000);
    EXPECT_EQ(host.read.Switches, (std::map<QString, bool>{{"ZoomPanel", true}, {"SnapLine", true}}));
    EXPECT_EQ(core.ProjectFile(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(core.WorkDir(), dir.file(QStringLiteral("city")));
    // Names are taken from the work folder: the current folder stays.
    EXPECT_EQ(QDir::currentPath(), current);
}

TEST(ProjectFileWhole, AFileCutInsideALayerBlockSaysSo)
{
    // The file ends inside the second layer's block: after its file name
    // (the layer opens with what was read) or before it (no layer at all);
    // either way the user is told which block was cut.
    const QStringList head = {"!Tolvane v.2.2.0.2", "", "LayersCount=2", "", "Layer=1", "{", "   FileName=roads.shp",
                              "}", "", "Layer=2", "{"};
    const struct {
        const char *name;
        QStringList rest;
        std::vector<std::pair<QString, int>> opened;
        const char *ending;
    } cases[] = {
        {"after the file name", {"   FileName=parcels.shp", "   Name=Уч"}, {{"roads.shp", 0}, {"parcels.shp", 1}},
         " обрывается, его настройки прочитаны не полностью !"},
        {"in a legend block", {"   FileName=parcels.shp", "   Legend=1", "   {", "      Values=x", "   }"},
         {{"roads.shp", 0}, {"parcels.shp", 1}}, " обрывается, его настройки прочитаны не полностью !"},
        {"before the file name", {"   Name=Уч", "   Color=255"}, {{"roads.shp", 0}}, " обрывается, слой не открыт !"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder dir;
        const QString path = dir.write(QStringLiteral("city.tvp"), fileOf(head + c.rest));
        MapDataCore core;
        RecordingHost host;
        testsupport::ScriptedAnswers answers;
        ASSERT_TRUE(readProject(core, path, host));
        EXPECT_TRUE(answers.messages().empty());
        EXPECT_EQ(host.opened, c.opened);
        const QStringList told = testsupport::noticeTexts(core);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0], QStringLiteral("Файл проекта ") + QFileInfo(path).absoluteFilePath() +
                                                  QStringLiteral(" повреждён: описание слоя 2") +
                                                  QString::fromUtf8(c.ending));
        ASSERT_EQ(core.Project().Layers.size(), 2u);
        // A layer without its file is left out of the list (and of the file saved).
        EXPECT_EQ(core.Project().Layers[1].Closed, c.opened.size() == 1);
    }
}

TEST(ProjectFileWhole, AFileWithoutTheHeaderChangesNothing)
{
    testsupport::TempFolder dir;
    MapDataCore core;
    core.Project().Layers.resize(1);
    core.SetProjectFile(QStringLiteral("/old/city.tvp"));
    core.SetWorkDir(QStringLiteral("/old/city"));
    for (const QByteArray &bytes : {QByteArray("\xff\xfe\x01\x02", 4), QByteArray("LayersCount=0\r\n"),
                                    QByteArray(), QByteArray("\r\n!Tolvane v.2.2.0.2\r\n")}) {
        const QString path = dir.write(QStringLiteral("other.tvp"), bytes);
        RecordingHost host;
        EXPECT_THROW(readProject(core, path, host), ProjectFileError);
        EXPECT_THROW(checkProjectFile(path), ProjectFileError);
        EXPECT_EQ(host.started, 0);
        EXPECT_EQ(core.Project().Layers.size(), 1u);
        EXPECT_EQ(core.ProjectFile(), QStringLiteral("/old/city.tvp"));
        EXPECT_EQ(core.WorkDir(), QStringLiteral("/old/city"));
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("other"))));
    }
    // Blanks before the header are passed over; a missing file is no error.
    const QString indented = dir.write(QStringLiteral("indented.tvp"), " !Tolvane v.2.2.0.2\r\n");
    EXPECT_NO_THROW(checkProjectFile(indented));
    EXPECT_NO_THROW(checkProjectFile(dir.file(QStringLiteral("none.tvp"))));
}

// A project saved by a text editor in UTF-8 (as modern editors save),
// with or without the byte-order mark, a mark put before the system's own
// text, and a header in another letter case are all projects: the layer's
// Cyrillic name and legend value come out as written. Files that are no
// project are still refused.
TEST(ProjectFileWhole, TheFileIsReadInTheCodePageItWasSavedIn)
{
    const QString text = QStringLiteral("\r\nLayersCount=1\r\n\r\nLayer=1\r\n{\r\n   FileName=parcels.shp\r\n"
                                        "   Name=Участки\r\n   Legend=1\r\n   {\r\n      Values=Для садоводства\r\n"
                                        "   }\r\n}\r\n");
    const QByteArray mark("\xEF\xBB\xBF");
    const QByteArray header("!Tolvane v.2.2.0.2\r\n");
    const struct {
        const char *what;
        QByteArray bytes;
        ProjectTextForm form;
    } cases[] = {
        {"Windows-1251", header + platform::toCp1251(text), ProjectTextForm::Windows1251},
        {"UTF-8", header + text.toUtf8(), ProjectTextForm::Utf8},
        {"UTF-8 after the mark", mark + header + text.toUtf8(), ProjectTextForm::Utf8Marked},
        {"Windows-1251 after the mark", mark + header + platform::toCp1251(text), ProjectTextForm::Windows1251},
        {"the header in lower case", "!tolvane v.2.2.0.2\r\n" + platform::toCp1251(text), ProjectTextForm::Windows1251},
        {"the header in capitals after the mark, LF ends", mark + "!TOLVANE V.2.2.0.2\n" + text.toUtf8().replace("\r\n", "\n"),
         ProjectTextForm::Utf8Marked},
        // A tool that marks every line it passes on.
        {"a mark before every line of Windows-1251",
         mark + header + mark + platform::toCp1251(text).replace("\r\n", "\r\n" + mark), ProjectTextForm::Windows1251},
        {"a mark before every line of UTF-8", mark + header + mark + text.toUtf8().replace("\r\n", "\r\n" + mark),
         ProjectTextForm::Utf8Marked},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ProjectTextForm form = ProjectTextForm::Windows1251;
        EXPECT_EQ(decodeProjectLines(c.bytes, &form).value(0).toLower(), QStringLiteral("!tolvane v.2.2.0.2"));
        EXPECT_EQ(form, c.form);
        testsupport::TempFolder dir;
        const QString path = dir.write(QStringLiteral("city.tvp"), c.bytes);
        EXPECT_NO_THROW(checkProjectFile(path));
        MapDataCore core;
        RecordingHost host;
        ASSERT_TRUE(readProject(core, path, host));
        ASSERT_EQ(core.Project().Layers.size(), 1u);
        EXPECT_EQ(core.Project().Layers[0].Name, QStringLiteral("Участки"));
        ASSERT_EQ(core.Project().Layers[0].Legend.size(), 1u);
        EXPECT_EQ(core.Project().Layers[0].Legend[0].Values, QStringLiteral("Для садоводства"));
        EXPECT_TRUE(testsupport::noticeTexts(core).isEmpty());
    }

    // Not projects: a picture, binary bytes, an empty file, another
    // program's text (after a mark too), a mark alone.
    const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    for (const QByteArray &bytes : {png, QByteArray("\x00\x01\x02\xFF\xFE", 5), QByteArray(),
                                    QByteArray("[General]\r\nName=Tolvane v.2\r\n"), mark + "<?xml version=\"1.0\"?>\r\n",
                                    mark, QByteArray("Tolvane v.2.2.0.2\r\n")}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        testsupport::TempFolder dir;
        const QString path = dir.write(QStringLiteral("other.tvp"), bytes);
        MapDataCore core;
        RecordingHost host;
        EXPECT_THROW(checkProjectFile(path), ProjectFileError);
        EXPECT_THROW(readProject(core, path, host), ProjectFileError);
        EXPECT_EQ(host.started, 0);
    }
}

// The file is written in Windows-1251: a character it lacks becomes "?", and
// the window asks first, told which characters and where.
TEST(ProjectFileWhole, CharactersWindows1251LacksAreNamedWithTheirPlace)
{
    MapDataCore core;
    core.Project().Layers.resize(3);
    core.Project().Layers[0].Name = QStringLiteral("Жанғабыл ғ");
    core.Project().Layers[0].FileName = QStringLiteral("parcels.shp");
    core.Project().Layers[0].Legend.push_back(TLegend{});
    core.Project().Layers[0].Legend[0].Values = QStringLiteral("Сад € ә ") + QString::fromUcs4(U"\U0001F333");
    core.Project().Layers[1].Name = QStringLiteral("Ә"); // a layer not in the list is not written
    core.Project().Layers[2].Name = QStringLiteral("Улицы «Ё»");
    qsizetype more = 0;
    EXPECT_EQ(charactersNotWritten(core, {2, 0}, 20, more),
              (QStringList{QStringLiteral("слой 2 «Жанғабыл ғ», Name: ғ"),
                           QStringLiteral("слой 2 «Жанғабыл ғ», Values: ә") + QString::fromUcs4(U"\U0001F333")}));
    EXPECT_EQ(more, 0);
    EXPECT_EQ(charactersNotWritten(core, {0}, 1, more).size(), 1);
    EXPECT_EQ(more, 1);
    more = 0;
    EXPECT_TRUE(charactersNotWritten(core, {2}, 20, more).isEmpty());
}

TEST(ProjectFileWhole, WrittenInTheHostsRowOrder)
{
    const platform::ScopedService<platform::DecimalSeparator> point(u'.');
    testsupport::TempFolder dir;
    MapDataCore core;
    core.Project().Layers.resize(3);
    core.Project().Layers[0].Name = QStringLiteral("A");
    core.Project().Layers[1].Name = QStringLiteral("B");
    RecordingHost host;
    host.written.CenterX = 10.5;
    host.written.CenterY = 20;
    host.written.Scale = 0;
    host.written.Switches = {{"ZoomPanel", true}, {"ShowVykOther", true}};
    host.rows = {1, 0};
    host.active = 1;
    const QString path = dir.file(QStringLiteral("two.tvp"));
    writeProject(core, path, host);
    const QStringList lines = decodeLines(dir.read(QStringLiteral("two.tvp")));
    ASSERT_GE(lines.size(), 28);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"!Tolvane v.2.2.0.2", "", "ZoomPanel=True"}));
    EXPECT_EQ(lines.mid(13, 3), (QStringList{"X=10.5", "Y=20", "Scale=0"}));
    EXPECT_EQ(lines.mid(25, 3), (QStringList{"ShowVykOther=True", "ActiveLayer=1", "LayersCount=2"}));

    MapDataCore back;
    RecordingHost reader;
    ASSERT_TRUE(readProject(back, path, reader));
    ASSERT_EQ(back.Project().Layers.size(), 2u);
    EXPECT_EQ(back.Project().Layers[0].Name, QStringLiteral("B"));
    EXPECT_EQ(back.Project().Layers[1].Name, QStringLiteral("A"));
    EXPECT_EQ(reader.read.Switches.at(QStringLiteral("PickPanel")), false);
    EXPECT_EQ(reader.read.Switches.at(QStringLiteral("ShowVykOther")), true);
}

// A project file written onto a full disk (its work file is /dev/full): the
// failure is raised, the project file stays as it was and no work file is
// left beside it.
TEST(ProjectFileWhole, AFullDiskLeavesTheFileAsItWasAndNoWorkFile)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    testsupport::TempFolder dir;
    MapDataCore core;
    core.Project().Layers.resize(1);
    core.Project().Layers[0].Name = QStringLiteral("A");
    RecordingHost host;
    host.rows = {0};
    const QString path = dir.file(QStringLiteral("full.tvp"));
    writeProject(core, path, host);
    const QByteArray saved = dir.read(QStringLiteral("full.tvp"));
    core.Project().Layers[0].Name = QStringLiteral("B");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), tempName(path)));
    EXPECT_THROW(writeProject(core, path, host), ProjectFileError);
    EXPECT_EQ(dir.read(QStringLiteral("full.tvp")), saved);
    EXPECT_FALSE(QFileInfo(tempName(path)).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(tempName(path)));
}

// A value out of range is said, with the file's name, the line and what was
// taken in its place: one message for the file, one line per value.
TEST(ProjectFileWhole, ValuesOutOfRangeAreSaidWithWhatWasUsed)
{
    const platform::ScopedService<platform::DecimalSeparator> point(u'.');
    const QStringList base = {
        "!Tolvane v.2.2.0.2", "", "X=1300000", "Y=5400000", "Scale=2000", "ActiveLayer=1", "LayersCount=2",
        "", "Layer=1", "{", "   FileName=roads.shp", "   PenWidth=0.5", "   FontSize=10", "   MapType=1", " ",
        "   Label=1", "   {", "      Size=8", "   }", "}", "", "Layer=2", "{", "   FileName=parcels.shp", "}",
    };
    using Check = void (*)(const MapDataCore &, const RecordingHost &);
    const struct {
        int line; // the line replaced, counted from 1
        const char *text;
        QStringList said;
        Check check;
        size_t notices = 1; // with the values' own: the layers left out are said apart
    } cases[] = {
        {5, "Scale=1e-300", {"строка 5: Scale=1e-300 - вне допустимых пределов (от 1 до 2147483647), использован масштаб 1:1"},
         [](const MapDataCore &, const RecordingHost &h) { EXPECT_EQ(h.read.Scale, 1); }},
        {5, "Scale=1E+300",
         {"строка 5: Scale=1E+300 - вне допустимых пределов (от 1 до 2147483647), использован масштаб 1:2147483647"},
         [](const MapDataCore &, const RecordingHost &h) { EXPECT_EQ(h.read.Scale, 2147483647); }},
        {5, "Scale=-500", {"строка 5: Scale=-500 - вне допустимых пределов (от 1 до 2147483647), использован масштаб 1:1"},
         [](const MapDataCore &, const RecordingHost &h) { EXPECT_EQ(h.read.Scale, 1); }},
        {5, "Scale=NAN", {"строка 5: Scale=NAN - не является числом, использован масштаб 1:1"},
         [](const MapDataCore &, const RecordingHost &h) { EXPECT_EQ(h.read.Scale, 1); }},
        {5, "Scale=INF", {"строка 5: Scale=INF - вне допустимых пределов (от 1 до 2147483647), использован масштаб 1:2147483647"},
         [](const MapDataCore &, const RecordingHost &h) { EXPECT_EQ(h.read.Scale, 2147483647); }},
        {3, "X=INF", {"строка 3: X=INF - вне допустимых пределов, использовано 1"},
         [](const MapDataCore &, const RecordingHost &h) { EXPECT_EQ(h.read.CenterX, 1); }},
        {4, "Y=-1e999", {"строка 4: Y=-1e999 - вне допустимых пределов, использовано 1"},
         [](const MapDataCore &, const RecordingHost &h) { EXPECT_EQ(h.read.CenterY, 1); }},
        {7, "LayersCount=2147483647",
         {"строка 7: LayersCount=2147483647 - больше числа описаний слоёв в файле (2), использовано 2"},
         [](const MapDataCore &c, const RecordingHost &h) {
             EXPECT_EQ(c.Project().Layers.size(), 2u);
             EXPECT_EQ(h.opened.size(), 2u);
         }},
        {7, "LayersCount=1e15", {"строка 7: LayersCount=1e15 - больше числа описаний слоёв в файле (2), использовано 2"},
         [](const MapDataCore &c, const RecordingHost &) { EXPECT_EQ(c.Project().Layers.size(), 2u); }},
        {7, "LayersCount=NAN",
         {"строка 7: LayersCount=NAN - не является числом, использовано 2 (описаний слоёв в файле)"},
         [](const MapDataCore &c, const RecordingHost &) { EXPECT_EQ(c.Project().Layers.size(), 2u); }},
        // No layer is left for the current one either, nor for the blocks.
        {7, "LayersCount=-3",
         {"строка 7: LayersCount=-3 - вне допустимых пределов (от 0 до 2), использовано 0",
          "строка 6: ActiveLayer=1 - в проекте нет слоёв, использовано 0"},
         [](const MapDataCore &c, const RecordingHost &) {
             EXPECT_TRUE(c.Project().Layers.empty());
             EXPECT_EQ(c.ProjectLosses().size(), 2);
         },
         2},
        {6, "ActiveLayer=2147483647",
         {"строка 6: ActiveLayer=2147483647 - вне допустимых пределов (от 0 до 1), слоёв - 2, использовано 0"},
         [](const MapDataCore &c, const RecordingHost &) { EXPECT_EQ(c.Project().ActiveLayer, 0); }},
        // A text where a number belongs is said too: it took 0 (all the
        // layers, for the count) without a word.
        {6, "ActiveLayer=parcels", {"строка 6: ActiveLayer=parcels - не является числом, использовано 0"},
         [](const MapDataCore &c, const RecordingHost &) { EXPECT_EQ(c.Project().ActiveLayer, 0); }},
        {7, "LayersCount=два",
         {"строка 7: LayersCount=два - не является числом, использовано 2 (описаний слоёв в файле)"},
         [](const MapDataCore &c, const RecordingHost &h) {
             EXPECT_EQ(c.Project().Layers.size(), 2u);
             EXPECT_EQ(h.opened.size(), 2u);
         }},
        {6, "ActiveLayer=99999999999",
         {"строка 6: ActiveLayer=99999999999 - вне допустимых пределов (от -2147483648 до 2147483647), использовано 0"},
         [](const MapDataCore &c, const RecordingHost &) { EXPECT_EQ(c.Project().ActiveLayer, 0); }},
        {12, "   PenWidth=NAN", {"строка 12: PenWidth=NAN - не является числом, использовано 0"},
         [](const MapDataCore &c, const RecordingHost &) { EXPECT_EQ(c.Project().Layers[0].PenWidth, 0); }},
        {13, "   FontSize=99999999999",
         {"строка 13: FontSize=99999999999 - вне допустимых пределов (от -2147483648 до 2147483647), использовано 0"},
         [](const MapDataCore &c, const RecordingHost &) { EXPECT_EQ(c.Project().Layers[0].Font.Size, 0); }},
        {14, "   MapType=257", {"строка 14: MapType=257 - вне допустимых пределов (от 0 до 255), использовано 1"},
         [](const MapDataCore &c, const RecordingHost &) { EXPECT_EQ(c.Project().Layers[0].MapType, 1); }},
        {18, "      Size=-INF", {"строка 18: Size=-INF - вне допустимых пределов (от -2147483648 до 2147483647), использовано 0"},
         [](const MapDataCore &c, const RecordingHost &) { EXPECT_EQ(c.Project().Layers[0].Labels.at(0).Font.Size, 0); }},
        // Values within range, the exponent form among them, say nothing.
        {5, "Scale=2E+3", {},
         [](const MapDataCore &, const RecordingHost &h) { EXPECT_EQ(h.read.Scale, 2000); }},
        {5, "Scale=0", {}, [](const MapDataCore &, const RecordingHost &h) { EXPECT_EQ(h.read.Scale, 0); }},
        {12, "   PenWidth=2.5E-6", {},
         [](const MapDataCore &c, const RecordingHost &) { EXPECT_EQ(c.Project().Layers[0].PenWidth, 2.5e-6); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QStringList lines = base;
        lines[c.line - 1] = QString::fromUtf8(c.text);
        testsupport::TempFolder dir;
        const QString path = dir.write(QStringLiteral("city.tvp"), fileOf(lines));
        MapDataCore core;
        RecordingHost host;
        ASSERT_TRUE(readProject(core, path, host));
        const QStringList told = testsupport::noticeTexts(core);
        if (c.said.isEmpty()) {
            EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(told.size(), c.notices);
            EXPECT_EQ(told[0], QStringLiteral("Файл проекта ") + QFileInfo(path).absoluteFilePath() +
                                   QStringLiteral(": значения вне допустимых пределов\n") + c.said.join(u'\n'));
        }
        c.check(core, host);
    }
}

// A file of a hundred thousand values out of range, or of one value of a
// million characters, is told in one message of a few lines: the first
// values, each cut to a readable length, then how many more.
TEST(ProjectFileWhole, AFloodOfValuesOutOfRangeIsToldBounded)
{
    QStringList lines = {"!Tolvane v.2.2.0.2", "", QStringLiteral("X=") + QString(1000000, u'9')};
    for (int k = 0; k < 100000; ++k)
        lines << QStringLiteral("Scale=NaN");
    lines << "LayersCount=0";
    testsupport::TempFolder dir;
    const QString path = dir.write(QStringLiteral("city.tvp"), fileOf(lines));
    MapDataCore core;
    RecordingHost host;
    ASSERT_TRUE(readProject(core, path, host));
    const QStringList told = testsupport::noticeTexts(core);
    ASSERT_EQ(told.size(), 1);
    QStringList expected = {QStringLiteral("Файл проекта ") + QFileInfo(path).absoluteFilePath() +
                                QStringLiteral(": значения вне допустимых пределов"),
                            QStringLiteral("строка 3: X=") + QString(60, u'9') +
                                QStringLiteral("… (знаков: 1000000) - вне допустимых пределов, использовано 1")};
    for (int line = 4; line <= 22; ++line)
        expected << QStringLiteral("строка %1: Scale=NaN - не является числом, использован масштаб 1:1").arg(line);
    expected << QStringLiteral("и ещё значений: 99981");
    EXPECT_EQ(told[0].split(u'\n'), expected);
    EXPECT_EQ(host.read.Scale, 1);
}

// What a damaged file holds that the project cannot take is said, kept as
// the project's losses, and named when the same file is about to be written
// over; the file written there, the project has none left.
TEST(ProjectFileWhole, WhatTheReadingLeavesOutIsSaidAndKept)
{
    const QStringList head = {"!Tolvane v.2.2.0.2", "", "ActiveLayer=1", "LayersCount=2"};
    const QStringList block1 = {"", "Layer=1", "{", "   FileName=texts.shp", "}"};
    const QStringList block2 = {"", "Layer=2", "{", "   FileName=parcels.shp", "}"};
    // Lines of binary data: a key with a NUL, with control characters; a
    // value may hold a control character (a text field), and so may the
    // ends of a line (they are trimmed).
    const QString binary1 = QStringLiteral("\x01\x9f") + QChar(0) + QStringLiteral("garbage=1");
    const QString binary2 = QStringLiteral("Zx\x07y}");
    const struct {
        const char *name;
        QStringList lines;
        std::vector<std::pair<QString, int>> opened;
        QStringList lost;
    } cases[] = {
        {"a second block of layer 1 naming another file",
         head + block1 + block2 + QStringList{"", "Layer=1", "{", "   FileName=roads.shp", "   Name=Дороги", "}"},
         {{"texts.shp", 0}, {"parcels.shp", 1}},
         {"строка 16: описание слоя 1 (файл roads.shp) - повтор номера описания со строки 6"}},
        {"a block beyond the count of layers",
         head + block1 + block2 + QStringList{"", "Layer=3", "{", "   FileName=roads.shp", "}"},
         {{"texts.shp", 0}, {"parcels.shp", 1}},
         {"строка 16: описание слоя 3 (файл roads.shp) - номер вне списка слоёв проекта (от 1 до 2)"}},
        {"binary lines after the header",
         QStringList{"!Tolvane v.2.2.0.2", binary1, binary2, "LayersCount=0"} + block1,
         {},
         {"строка 6: описание слоя 1 (файл texts.shp) - в проекте нет слоёв",
          "строк с двоичными данными - 2 (первая - строка 2)"}},
        {"binary lines inside a block",
         head + QStringList{"", "Layer=1", "{", binary2, "   FileName=texts.shp", "}"} + block2,
         {{"texts.shp", 0}, {"parcels.shp", 1}},
         {"строк с двоичными данными - 1 (первая - строка 8)"}},
        {"a layer block whose first line has something before its key",
         QStringList{"!Tolvane v.2.2.0.2", ""} +
             QStringList{"", QStringLiteral("·Layer=1"), "{", "   FileName=texts.shp", "}"},
         {},
         {QStringLiteral("строка 4: «·Layer=1» - описание слоя не прочитано (перед ключом Layer есть другие знаки)")}},
        {"a sound file",
         head + QStringList{"", "Layer=1", "{", "   FileName=texts.shp", QStringLiteral("   Name=a\x07") + u'b', "}"} +
             block2 + QStringList{QStringLiteral("\x1a")},
         {{"texts.shp", 0}, {"parcels.shp", 1}},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder dir;
        const QString path = dir.write(QStringLiteral("city.tvp"), fileOf(c.lines));
        const QString stored = QFileInfo(path).absoluteFilePath();
        MapDataCore core;
        RecordingHost host;
        ASSERT_TRUE(readProject(core, path, host));
        EXPECT_EQ(host.opened, c.opened);
        EXPECT_EQ(core.ProjectLosses(), c.lost);
        const QStringList told = testsupport::noticeTexts(core);
        if (c.lost.isEmpty()) {
            EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
            EXPECT_TRUE(lossesWritingOver(core, path).isEmpty());
            continue;
        }
        ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
        EXPECT_EQ(told[0], QStringLiteral("Файл проекта ") + stored + QStringLiteral(" повреждён, не прочитано:\n") +
                               c.lost.join(u'\n'));
        // Named for the file read, however it is spelled; not for another.
        EXPECT_EQ(lossesWritingOver(core, dir.file(QStringLiteral("./city.tvp"))), c.lost);
        EXPECT_TRUE(lossesWritingOver(core, dir.file(QStringLiteral("other.tvp"))).isEmpty());
        host.rows = {0};
        writeProject(core, dir.file(QStringLiteral("other.tvp")), host);
        EXPECT_EQ(core.ProjectLosses(), c.lost);
        writeProject(core, path, host);
        EXPECT_TRUE(core.ProjectLosses().isEmpty());
        EXPECT_TRUE(lossesWritingOver(core, path).isEmpty());
    }
}

// Blocks the file holds in another shape than it meant: a "}" missing (the
// next block's keys would be taken for this layer's), a block inside a
// block, a block with no keys or no file name. Each is said with its line;
// what a save would drop from the file is kept as the project's losses.
TEST(ProjectFileWhole, DamagedBlocksAreSaid)
{
    const QStringList head = {"!Tolvane v.2.2.0.2", "", "LayersCount=2"};
    const QStringList label = {"   Label=1", "   {", "      FieldName=NAME", "   }"};
    const struct {
        const char *name;
        QStringList lines;
        std::vector<std::pair<QString, int>> opened;
        QStringList names;        // of the two layers
        std::vector<size_t> labels;
        QStringList said;         // the lines of the message "повреждён:"
        QStringList lost;
    } cases[] = {
        {"the first block without its \"}\"",
         head + QStringList{"", "Layer=1", "{", "   FileName=points.shp", "   Name=Пункты"} + label +
             QStringList{" ", "", "Layer=2", "{", "   FileName=roads.shp", "   Name=Улицы", "}"},
         {{"points.shp", 0}, {"roads.shp", 1}},
         {"Пункты", "Улицы"},
         {1, 0},
         {"строка 5: в описании слоя 1 нет закрывающей скобки «}» перед строкой 15"},
         {}},
        {"a label block without its \"}\" takes the layer's",
         head + QStringList{"", "Layer=1", "{", "   FileName=points.shp", "   Label=1", "   {", "      FieldName=NAME",
                            "}", "", "Layer=2", "{", "   FileName=roads.shp", "}"},
         {{"points.shp", 0}, {"roads.shp", 1}},
         {"", ""},
         {1, 0},
         {"строка 5: в описании слоя 1 нет закрывающей скобки «}» перед строкой 13"},
         {}},
        // The second block of a number inside the first: the first ends
        // where it starts, and it is passed over as a second block is.
        {"a block of the same number inside the block",
         head + QStringList{"", "Layer=1", "{", "   FileName=points.shp"} + label +
             QStringList{"", "Layer=1", "{", "   FileName=points.shp"} + label + QStringList{" ", "}"} +
             QStringList{"", "Layer=2", "{", "   FileName=roads.shp", "}"},
         {{"points.shp", 0}, {"roads.shp", 1}},
         {"", ""},
         {1, 0},
         {"строка 5: в описании слоя 1 нет закрывающей скобки «}» перед строкой 13"},
         {"строка 13: описание слоя 1 (файл points.shp) - повтор номера описания со строки 5"}},
        {"an empty block",
         head + QStringList{"", "Layer=1", "{", "   FileName=points.shp", "}", "", "Layer=2", "{", "}"},
         {{"points.shp", 0}},
         {"", ""},
         {0, 0},
         {"строка 10: описание слоя 2 пустое, слой не открыт"},
         {"строка 10: описание слоя 2 (пустое)"}},
        {"a block without a file name",
         head + QStringList{"", "Layer=1", "{", "   Name=Здания", "   MapType=1", "}", "", "Layer=2", "{",
                            "   FileName=roads.shp", "}"},
         {{"roads.shp", 1}},
         {"Здания", ""},
         {0, 0},
         {"строка 5: описание слоя 1 без имени файла, слой не открыт"},
         {"строка 5: описание слоя 1 (без имени файла)"}},
        {"an empty block without its \"}\"",
         head + QStringList{"", "Layer=1", "{", "", "Layer=2", "{", "   FileName=roads.shp", "}"},
         {{"roads.shp", 1}},
         {"", ""},
         {0, 0},
         {"строка 5: в описании слоя 1 нет закрывающей скобки «}» перед строкой 8, описание пустое, слой не открыт"},
         {"строка 5: описание слоя 1 (пустое)"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder dir;
        const QString path = dir.write(QStringLiteral("city.tvp"), fileOf(c.lines));
        const QString stored = QFileInfo(path).absoluteFilePath();
        MapDataCore core;
        RecordingHost host;
        ASSERT_TRUE(readProject(core, path, host));
        EXPECT_EQ(host.opened, c.opened);
        const std::vector<TMapLayer> &layers = core.Project().Layers;
        ASSERT_EQ(layers.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(layers[i].Name, c.names[qsizetype(i)]) << i;
            EXPECT_EQ(layers[i].Labels.size(), c.labels[i]) << i;
            EXPECT_EQ(layers[i].Closed, std::none_of(c.opened.begin(), c.opened.end(),
                                                     [&](const auto &o) { return o.second == int(i); }))
                << i;
        }
        QStringList expected = {QStringLiteral("Файл проекта ") + stored + QStringLiteral(" повреждён:\n") +
                                c.said.join(u'\n')};
        // A second block is said with what was not read, as before.
        if (!c.lost.isEmpty() && c.lost[0].contains(QStringLiteral("повтор")))
            expected << QStringLiteral("Файл проекта ") + stored + QStringLiteral(" повреждён, не прочитано:\n") +
                            c.lost.join(u'\n');
        EXPECT_EQ(testsupport::noticeTexts(core).join(u'|').toStdString(), expected.join(u'|').toStdString());
        // A save over the file asks before it drops what the file held.
        EXPECT_EQ(core.ProjectLosses(), c.lost);
        EXPECT_EQ(lossesWritingOver(core, path), c.lost);
    }
}

// Labels whose field the layer's table lacks show nothing: they are said
// once the file is read, by layer and field. Fields are found without
// regard to case; the measures a label may show are no fields; a layer
// without its table is said by its opening, not here.
TEST(ProjectFileWhole, LabelsOfAFieldTheTableLacksAreSaid)
{
    testsupport::TempFolder dir;
    QDir(dir.path()).mkdir(QStringLiteral("city"));
    maptest::writeLayer(dir.file(QStringLiteral("city")), QStringLiteral("roads"), maptest::squares(1), 1);
    maptest::writeLayer(dir.file(QStringLiteral("city")), QStringLiteral("parcels"), maptest::squares(1), 1);
    auto labels = [](const QStringList &fields) {
        QStringList l;
        for (const QString &f : fields)
            l << QStringLiteral("   Label=1") << QStringLiteral("   {") << QStringLiteral("      FieldName=") + f
              << QStringLiteral("   }");
        return l;
    };
    const QStringList lines =
        QStringList{"!Tolvane v.2.2.0.2", "", "LayersCount=3", "", "Layer=1", "{", "   FileName=roads.shp",
                    "   Name=Улицы", "   MapType=1"} +
        labels({"ID", "id", "NAME", "Периметр", "Имя файла", "NAME"}) +
        QStringList{"}", "", "Layer=2", "{", "   FileName=PARCELS.SHP", "   Name=Участки", "   MapType=1"} +
        labels({"ID", "НОМЕР"}) +
        QStringList{"}", "", "Layer=3", "{", "   FileName=rivers.shp", "   Name=Реки", "   MapType=1"} +
        labels({"NAME"}) + QStringList{"}"};
    const QString path = dir.write(QStringLiteral("city.tvp"), fileOf(lines));
    MapDataCore core;
    RecordingHost host;
    ASSERT_TRUE(readProject(core, path, host));
    EXPECT_EQ(testsupport::noticeTexts(core),
              QStringList{QStringLiteral("Файл проекта ") + QFileInfo(path).absoluteFilePath() +
                          QStringLiteral(": подписи не показаны, в таблицах слоёв нет полей:\n"
                                         "слой 1 «Улицы»: поле NAME, таблица roads.dbf\n"
                                         "слой 2 «Участки»: поле НОМЕР, таблица parcels.dbf")});
    // Nothing is lost by a save: the labels are written as they were read.
    EXPECT_TRUE(core.ProjectLosses().isEmpty());
    EXPECT_EQ(core.Project().Layers[0].Labels.size(), 6u);
}
