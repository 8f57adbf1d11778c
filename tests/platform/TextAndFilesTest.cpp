#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "support/FullDisk.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace platform;
using testsupport::bytes;
using testsupport::TempFolder;

TEST(TextCodec, DecodesAndEncodesTheCodePage)
{
    // "Шевченка" in Windows-1251, then Ё, ё, і, ґ, №, the euro and the unassigned 0x98.
    const QByteArray raw = bytes({0xD8, 0xE5, 0xE2, 0xF7, 0xE5, 0xED, 0xEA, 0xE0, 0xA8, 0xB8, 0xB3, 0xB4, 0xB9, 0x88, 0x98});
    const QString text = fromCp1251(raw);
    EXPECT_EQ(text, QString::fromUtf8("Шевченка") + QString::fromUtf8("Ёёіґ№€") + QChar(0x98));
    EXPECT_EQ(toCp1251(text), raw);
    // Every byte survives a round trip.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(toCp1251(fromCp1251(all)), all);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(cp1251Char(static_cast<unsigned char>(b)), fromCp1251(all).at(b)) << b;
    EXPECT_EQ(toCp1251(QString::fromUtf8("a中b")), QByteArray("a?b"));
    // Characters near those of the code page but outside it: ¡, Ā, ѐ (U+0450), Ѡ (U+0460), ‐ (U+2010).
    EXPECT_EQ(toCp1251(QString::fromUtf8("¡Āѐ") + QChar(0x0460) + QChar(0x2010)), QByteArray("?????"));
}

// The DOS code page (866) of old tables and of the plain text export, byte
// for byte as iconv reads it.
TEST(TextCodec, TheDosCodePageIsTheOneIconvReads)
{
    QByteArray high;
    for (int b = 0x80; b < 0x100; ++b)
        high.append(static_cast<char>(b));
    const QString text = fromCp866(high);
    EXPECT_EQ(toCp866(text), high);
    for (int b = 0x80; b < 0x100; ++b)
        EXPECT_EQ(cp866Byte(text.at(b - 0x80)), b) << b;
    EXPECT_EQ(fromCp866("Ab\x8F\xE0\xF0\xF1\xFC"), QString::fromUtf8("AbПрЁё№"));
    // Ґ, і and the euro are not in it.
    EXPECT_EQ(toCp866(QString::fromUtf8("aҐі€")), QByteArray("a???"));
    EXPECT_EQ(cp866Byte(QChar(0x0491)), -1);

    const QString iconv = QStandardPaths::findExecutable(QStringLiteral("iconv"));
    if (iconv.isEmpty())
        GTEST_SKIP() << "iconv is not installed";
    QProcess p;
    p.start(iconv, {QStringLiteral("-f"), QStringLiteral("CP866"), QStringLiteral("-t"), QStringLiteral("UTF-8")});
    p.write(high);
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(text, QString::fromUtf8(p.readAllStandardOutput()));
}

TEST(TextCodec, CaseFoldsCyrillicLikeWindows)
{
    EXPECT_EQ(ansiUpperCase(QString::fromUtf8("шевченка ёїєґі abc")), QString::fromUtf8("ШЕВЧЕНКА ЁЇЄҐІ ABC"));
    EXPECT_EQ(ansiLowerCase(QString::fromUtf8("ШЕВЧЕНКА Ў")), QString::fromUtf8("шевченка ў"));
    // µ has no capital in the code page: it stays.
    EXPECT_EQ(ansiUpperCase(QString::fromUtf8("µ")), QString::fromUtf8("µ"));
    EXPECT_TRUE(ansiSameText(QString::fromUtf8("Шевченка"), QString::fromUtf8("ШЕВЧЕНКА")));
    EXPECT_LT(ansiCompareText(u"abc", u"ABD"), 0);
}

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    const struct { double in; std::int64_t out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {1e30, INT64_MAX}, {-1e30, INT64_MIN},
        // Either side of 2^51, where the rounding changes its way.
        {0.49999999999999994, 0}, {-0.49999999999999994, 0}, {2251799813685246.5, 2251799813685246},
        {-2251799813685246.5, -2251799813685246}, {2251799813685247.5, 2251799813685248},
        {2251799813685248.5, 2251799813685248}, {-2251799813685249.5, -2251799813685250},
        {2147483647.5, 2147483648}, {-2147483648.5, -2147483648}, {std::nan(""), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
    EXPECT_EQ(truncToInt(-2.7), -2);
    EXPECT_EQ(truncToInt(2.7), 2);
}

TEST(Paths, SplitsNamesWithEitherSeparator)
{
    EXPECT_EQ(extractFileName(u"C:\\Data\\map.tvp"), u"map.tvp");
    EXPECT_EQ(extractFilePath(u"C:\\Data/map.tvp"), u"C:\\Data/");
    EXPECT_EQ(extractFileExt(u"/home/u/.local/layer"), u"");
    EXPECT_EQ(extractFileExt(u"/home/u/.local/layer.Shp"), u".Shp");
    EXPECT_EQ(changeFileExt(u"/home/u/.local/layer.Shp", u".Dbf"), u"/home/u/.local/layer.Dbf");
    EXPECT_EQ(changeFileExt(u"/a.b/layer", u".shx"), u"/a.b/layer.shx");
    EXPECT_EQ(joinPath(u"/a/", u"b"), u"/a/b");
    EXPECT_EQ(joinPath(u"/a", u"b"), u"/a/b");
}

TEST(Paths, NativeNamesAreTheEncodedNames)
{
    // ASCII, Cyrillic, a character beyond the basic plane (a surrogate
    // pair), lone surrogates, and names too long for the buffer on the stack.
    const QString cases[] = {
        QStringLiteral("/dev/shm/layer2~.shp"),
        QStringLiteral("/home/кадастр/Участок №5.shp"),
        QStringLiteral("/tmp/\u00e9t\u00e9/") + QString::fromUcs4(U"\U0001F5FA") + QStringLiteral("map.shp"),
        QStringLiteral("/tmp/a") + QChar(0xD800) + QStringLiteral("b"),
        QStringLiteral("/tmp/a") + QChar(0xDC00),
        QStringLiteral("/tmp/a") + QChar(0xDBFF),
        QString(255, u'ж'),
        QString(256, u'ж'),
        QString(1000, u'x'),
        QString(),
    };
    for (const QString &name : cases) {
        const platform::NativeName native(name);
        EXPECT_EQ(QByteArray(native.get()), QFile::encodeName(name)) << name.toStdString();
    }
}

TEST(Paths, FindsFilesWhateverTheCaseOfTheirNames)
{
    TempFolder dir;
    QDir(dir.path()).mkdir(QStringLiteral("Default"));
    dir.write(QStringLiteral("Default/point.shp"), "x");
    const QString wanted = dir.path() + QStringLiteral("\\DEFAULT\\Point.Shp");
    EXPECT_EQ(findExistingPath(wanted), dir.file(QStringLiteral("Default/point.shp")));
    EXPECT_TRUE(fileExists(wanted));
    EXPECT_FALSE(directoryExists(wanted));
    EXPECT_TRUE(directoryExists(dir.path() + QStringLiteral("/default")));
    // The folder spelled as on disk, the name not.
    EXPECT_EQ(findExistingPath(dir.path() + QStringLiteral("/Default/POINT.shp")),
              dir.file(QStringLiteral("Default/point.shp")));
    EXPECT_FALSE(fileExists(dir.path() + QStringLiteral("/Default/line.shp")));
    // A file about to be made keeps the folder's spelling on disk.
    EXPECT_EQ(resolvePath(dir.path() + QStringLiteral("/DEFAULT/new.shp")), dir.file(QStringLiteral("Default/new.shp")));
}

// Names a template gives, as Windows takes them: "\" is a separator, a
// relative name lies in the template's folder, an absolute one (a drive's
// too) does not, and a name differing in case finds the file on disk. A
// file not there yet goes where the separators say, for it to be made.
TEST(Paths, ResolvesTheNamesATemplateGivesInItsFolder)
{
    TempFolder dir;
    QDir(dir.path()).mkpath(QStringLiteral("Program/Reports/pics"));
    dir.write(QStringLiteral("Program/map.wmf"), "m");
    dir.write(QStringLiteral("Program/Reports/pics/Logo.BMP"), "b");
    const QString root = dir.path();
    QString backslashed = root;
    backslashed.replace(u'/', u'\\');
    const QString reports = root + QStringLiteral("/Program/Reports");
    struct Case {
        const char *what;
        QString folder, name;
        QString expected;
    };
    const Case cases[] = {
        {"the program folder and a name joined with a backslash", {}, root + QStringLiteral("/Program\\map.wmf"),
         root + QStringLiteral("/Program/map.wmf")},
        {"backslashes only", {}, backslashed + QStringLiteral("\\Program\\map.wmf"),
         root + QStringLiteral("/Program/map.wmf")},
        {"relative, in the template's folder", reports, QStringLiteral("pics\\Logo.BMP"),
         reports + QStringLiteral("/pics/Logo.BMP")},
        {"relative, the folder given with backslashes and a trailing one",
         backslashed + QStringLiteral("\\Program\\Reports\\"), QStringLiteral("pics\\Logo.BMP"),
         reports + QStringLiteral("/pics/Logo.BMP")},
        {"relative, up from the template's folder", reports, QStringLiteral("..\\map.wmf"),
         reports + QStringLiteral("/../map.wmf")},
        {"relative, in another case", reports, QStringLiteral("PICS\\logo.bmp"),
         reports + QStringLiteral("/pics/Logo.BMP")},
        {"absolute: not in the template's folder", reports, backslashed + QStringLiteral("\\Program\\map.wmf"),
         root + QStringLiteral("/Program/map.wmf")},
        {"not there yet: in the folder's spelling on disk", reports, QStringLiteral("PICS\\new.wmf"),
         reports + QStringLiteral("/pics/new.wmf")},
        {"from the root of the drive, as Windows takes it", reports, QStringLiteral("\\map.wmf"),
         QStringLiteral("/map.wmf")},
        {"a drive's name stays as it is", reports, QStringLiteral("C:\\maps\\map.wmf"),
         QStringLiteral("C:/maps/map.wmf")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(resolvePathIn(c.folder, c.name), c.expected);
    }
}

TEST(Paths, MatchesTheLastNameAmongTheEntriesOfItsFolder)
{
    TempFolder dir;
    dir.write(QString::fromUtf8("Участок.SHP"), "x");
    dir.write(QStringLiteral("plots.Dbf"), "x");
    dir.write(QStringLiteral("ab.shp"), "x");
    // A link to nothing is an entry all the same.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("gone.shx")), dir.file(QStringLiteral("link.shx"))));
    const struct {
        const char *asked, *found;
    } cases[] = {
        {"участок.shp", "Участок.SHP"}, {"PLOTS.DBF", "plots.Dbf"}, {"plots.dbf ", ""},
        {"LINK.SHX", "link.shx"},       {"ab.shp/", "ab.shp"},      {"Ab.Shp", "ab.shp"},
        {"missing.shp", ""},            {"nofolder/ab.shp", ""},    {"plots.dbf/x", ""},
    };
    for (const auto &c : cases) {
        const QString found = *c.found ? dir.file(QString::fromUtf8(c.found)) : QString();
        EXPECT_EQ(findExistingPath(dir.path() + u'/' + QString::fromUtf8(c.asked)), found) << c.asked;
    }
    const std::optional<std::vector<bool>> present = namesInFolder(
        dir.path(), {QStringLiteral("PLOTS.dbf"), QString::fromUtf8("участок.shp"), QStringLiteral("plots"),
                     QStringLiteral("link.SHX")});
    ASSERT_TRUE(present);
    EXPECT_EQ(*present, std::vector<bool>({true, true, false, true}));
    EXPECT_FALSE(namesInFolder(dir.file(QStringLiteral("nofolder")), {QStringLiteral("ab.shp")}));
}

TEST(IniFile, ReadsWindows1251WithDottedAndIndexedKeys)
{
    TempFolder dir;
    QByteArray text = "; comment\r\n[Tolvane]\r\nCaption=";
    text += toCp1251(QString::fromUtf8("Карта"));
    text += "\r\nnFileOpen.Caption = ";
    text += toCp1251(QString::fromUtf8("Відкрити..."));
    text += "\r\nTabControl1.Tabs[2]=\"  Third \"\r\nStatusBar1.Panels[0].Text=x=y\r\n[other]\r\nCount=$1F\r\nBad=12a\r\n"
            "Hex=0X1a\r\nQuoted=' -12 '\r\nEmpty=  \r\n";
    const QString path = dir.write(QStringLiteral("test.lng"), text);
    IniFile ini(path);
    EXPECT_EQ(ini.readString(u"TOLVANE", u"caption", {}), QString::fromUtf8("Карта"));
    EXPECT_EQ(ini.readString(u"Tolvane", u"nFileOpen.Caption", {}), QString::fromUtf8("Відкрити..."));
    EXPECT_EQ(ini.readString(u"Tolvane", u"TabControl1.Tabs[2]", {}), QStringLiteral("  Third "));
    EXPECT_EQ(ini.readString(u"Tolvane", u"StatusBar1.Panels[0].Text", {}), QStringLiteral("x=y"));
    EXPECT_EQ(ini.readString(u"Tolvane", u"Missing", QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(ini.readInteger(u"other", u"Count", 0), 31);
    EXPECT_EQ(ini.readInteger(u"other", u"Bad", 7), 7);
    // A number in quotes and blanks is read inside them; nothing is no number.
    EXPECT_EQ(ini.readInteger(u"other", u"Hex", 0), 26);
    EXPECT_EQ(ini.readInteger(u"other", u"Quoted", 0), -12);
    EXPECT_EQ(ini.readInteger(u"other", u"Empty", 7), 7);
    EXPECT_EQ(ini.readInteger(u"other", u"Missing", 7), 7);
    EXPECT_EQ(ini.sectionKeys(u"other"), QStringList({QStringLiteral("Count"), QStringLiteral("Bad"), QStringLiteral("Hex"),
                                                      QStringLiteral("Quoted"), QStringLiteral("Empty")}));
}

TEST(IniFile, WritesKeepTheRestOfTheFile)
{
    TempFolder dir;
    // A line whose "=" has only blanks before it is no key and stays as it is.
    const QString path =
        dir.write(QStringLiteral("VYK.INI"), "; keep me\r\n[A]\r\nx=1\r\n  =no key\r\n\r\n[B]\r\ny=2\r\n");
    {
        IniFile ini(path);
        EXPECT_EQ(ini.sectionKeys(u"A"), QStringList{QStringLiteral("x")});
        ASSERT_TRUE(ini.writeString(u"a", u"z", QString::fromUtf8("Шрифт")));
        ASSERT_TRUE(ini.writeString(u"B", u"Y", QStringLiteral("3")));
        ASSERT_TRUE(ini.writeString(u"C", u"w", QStringLiteral("4")));
    }
    QByteArray expected = "; keep me\r\n[A]\r\nx=1\r\n  =no key\r\nz=";
    expected += toCp1251(QString::fromUtf8("Шрифт"));
    expected += "\r\n\r\n[B]\r\ny=3\r\n[C]\r\nw=4\r\n";
    EXPECT_EQ(dir.read(QStringLiteral("VYK.INI")), expected);
}

TEST(IniFile, NamesFindTheFirstOfTheirSpellingInAnyCaseAfterChangesToo)
{
    TempFolder dir;
    // A second section or key of the same name (in another case) is kept in
    // the text but never read.
    QByteArray text = "[A]\r\nx=1\r\ny=2\r\nX=3\r\n[a]\r\nx=4\r\nz=5\r\n[B]\r\nv=6\r\n[";
    text += toCp1251(QString::fromUtf8("Раздел"));
    text += "]\r\n";
    text += toCp1251(QString::fromUtf8("Ёлка"));
    text += "=7\r\n";
    IniFile ini(dir.write(QStringLiteral("names.ini"), text));
    const QString none = QStringLiteral("-");
    struct Read {
        const char *section, *key, *value;
    };
    const auto expect = [&](std::initializer_list<Read> reads) {
        for (const Read &r : reads)
            EXPECT_EQ(ini.readString(QString::fromUtf8(r.section), QString::fromUtf8(r.key), none),
                      QString::fromUtf8(r.value))
                << r.section << " " << r.key;
    };
    expect({{"a", "X", "1"}, {"A", "y", "2"}, {"A", "z", "-"}, {"b", "V", "6"}, {"РАЗДЕЛ", "ёЛКА", "7"},
            {"Missing", "x", "-"}});
    EXPECT_EQ(ini.sectionKeys(u"a"), QStringList({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("X")}));

    // Every "x" of the first [A] goes; the key after them is still found.
    ASSERT_TRUE(ini.deleteKey(u"a", u"x"));
    expect({{"A", "x", "-"}, {"A", "y", "2"}});
    // A written key reads back at once; one written again changes in place.
    ASSERT_TRUE(ini.writeString(u"A", u"w", QStringLiteral("8")));
    ASSERT_TRUE(ini.writeString(u"a", u"Y", QStringLiteral("9")));
    ASSERT_TRUE(ini.writeString(u"New", u"k", QStringLiteral("10")));
    expect({{"A", "W", "8"}, {"A", "y", "9"}, {"new", "K", "10"}});
    // Both sections named "A" go; those after them are still found.
    ASSERT_TRUE(ini.eraseSection(u"A"));
    expect({{"A", "y", "-"}, {"a", "z", "-"}, {"B", "v", "6"}, {"Раздел", "Ёлка", "7"}, {"NEW", "k", "10"}});
    QByteArray written = "[B]\r\nv=6\r\n[";
    written += toCp1251(QString::fromUtf8("Раздел"));
    written += "]\r\n";
    written += toCp1251(QString::fromUtf8("Ёлка"));
    written += "=7\r\n[New]\r\nk=10\r\n";
    EXPECT_EQ(dir.read(QStringLiteral("names.ini")), written);
}

// A file replaced onto a full disk: the write fails and says so, the file
// keeps its bytes and no work file is left (a save file's own commit took
// the bytes still in its buffer for written and put an empty file in the
// file's place); where there was no file, none is made. With room, the
// bytes replace it.
TEST(SafeFile, AFullDiskLeavesTheFileAsItWas)
{
    testsupport::TempFolder dir;
    const QString kept = dir.write(QStringLiteral("отчёт.frp"), QByteArray("было"));
    const QString none = dir.file(QStringLiteral("новый.frp"));
    {
        testsupport::FullDisk full;
        EXPECT_FALSE(platform::writeFileAtomically(kept, QByteArray(100, 'x')));
        EXPECT_FALSE(platform::writeFileAtomically(none, QByteArray("x")));
        QSaveFile direct(kept);
        ASSERT_TRUE(direct.open(QIODevice::WriteOnly));
        direct.write("x");
        EXPECT_FALSE(platform::commitWhole(direct));
    }
    EXPECT_EQ(testsupport::readFile(kept), QByteArray("было"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("отчёт.frp")});
    EXPECT_TRUE(platform::writeFileAtomically(kept, QByteArray("стало")));
    EXPECT_EQ(testsupport::readFile(kept), QByteArray("стало"));
}
