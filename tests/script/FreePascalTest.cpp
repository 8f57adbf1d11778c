// Pascal programs of the common subset (tests/script/freepascal/: calls,
// recursion with several and var arguments, var arguments at indexes that
// the call moves or that have side effects, control flow in finally parts,
// integer and string rules, Round and Trunc at and beyond 32 bits, float
// variables given whole numbers and formatted, Integer variables wrapping at
// 32 bits whatever form the assignment takes, appends of several pieces to
// variables, elements, Result and parameters with a function among the
// pieces that reads or changes the target, times of day and dates as text,
// Booleans given numbers through Variants on every road into them, set
// ranges and case labels with named bounds, appends through var parameters
// passed on to recursive calls and to two routines that call each other)
// run here and, compiled by the Free Pascal compiler in its object Pascal
// mode, there: both must print the same lines. Skipped where fpc is not
// installed (Debian's fp-compiler).

#include "CoreModules.h"
#include "TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kPrograms = QStringLiteral(TOLVANE_SOURCE_DIR "/tests/script/freepascal/");

// What the programs call that Free Pascal names otherwise: Print as the
// engine's host prints (Booleans as True and False), RaiseException as the
// system library raises; and the engine's date and time patterns (the
// Russian settings) set before the program runs.
const char *const kFreePascalHeader = R"({$mode objfpc}{$H+}
uses SysUtils, Variants;
type TEngineFormats = class class constructor Create; end;
class constructor TEngineFormats.Create;
begin
  DefaultFormatSettings.DateSeparator := '.';
  DefaultFormatSettings.TimeSeparator := ':';
  DefaultFormatSettings.ShortDateFormat := 'dd.mm.yyyy';
  DefaultFormatSettings.LongTimeFormat := 'h:nn:ss';
  DefaultFormatSettings.ShortTimeFormat := 'h:nn';
end;
procedure Print(const s: string); overload; begin WriteLn(s); end;
procedure Print(i: Int64); overload; begin WriteLn(i); end;
procedure Print(b: Boolean); overload; begin if b then WriteLn('True') else WriteLn('False'); end;
procedure RaiseException(const s: string); begin raise Exception.Create(s); end;
)";

QByteArray readFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// What a program says to Free Pascal alone, in lines of its own that begin
// with "//fpc: " (comments to the engine): the forward declarations the
// second compiler needs for two routines that call each other.
QByteArray freePascalOnly(const QByteArray &text)
{
    QByteArray lines;
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith("//fpc: "))
            lines += line.mid(7) + '\n';
    return lines;
}

// The lines the compiled program prints, or what went wrong.
QString runFreePascal(const QString &fpc, const QString &name, const QByteArray &text, const QString &folder)
{
    const QString source = folder + u'/' + name + QStringLiteral(".pas");
    const QString binary = folder + u'/' + name;
    QFile f(source);
    if (!f.open(QIODevice::WriteOnly) || f.write(kFreePascalHeader + freePascalOnly(text) + text) < 0)
        return QStringLiteral("cannot write ") + source;
    f.close();
    QProcess compile;
    compile.setWorkingDirectory(folder);
    compile.start(fpc, {QStringLiteral("-v0"), QStringLiteral("-o") + binary, source});
    if (!compile.waitForFinished(120000) || compile.exitCode() != 0)
        return QStringLiteral("fpc failed: ") + QString::fromLocal8Bit(compile.readAllStandardOutput());
    QProcess run;
    run.start(binary, {});
    if (!run.waitForFinished(60000) || run.exitCode() != 0)
        return QStringLiteral("the program failed");
    return QString::fromLocal8Bit(run.readAllStandardOutput()).trimmed();
}

TEST(FreePascal, ProgramsPrintWhatTheSecondCompilerPrints)
{
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    if (fpc.isEmpty())
        GTEST_SKIP() << "fpc is not installed (Debian's fp-compiler)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList programs = QDir(kPrograms).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(programs.isEmpty());
    for (const QString &file : programs) {
        const QByteArray text = readFile(kPrograms + file);
        scripttest::PrintingScript ours;
        const QString here = ours.run(QString::fromLatin1(text), u'\n');
        const QString there = runFreePascal(fpc, QFileInfo(file).baseName(), text, folder.path());
        EXPECT_EQ(here.toStdString(), there.toStdString()) << file.toStdString();
    }
}

} // namespace
