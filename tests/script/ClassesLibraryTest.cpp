// The base classes bound for scripts: string lists, streams and XML documents
// used from a script, lists of objects, and freed objects that a script
// still names.

#include "platform/TextCodec.h"
#include "TestPaths.h"
#include "platform/classlib/Classes.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "CoreModules.h"
#include "LibraryFolder.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using platform::Variant;
using platform::classlib::ClassInfo;
using platform::classlib::TObject;
using script::TfsMethodHelper;
using script::TfsScript;

using scripttest::kLibrary;

using ClassesScript = scripttest::PrintingScript;

TEST(ClassesLibrary, StringListStreamsAndXmlFromAScript)
{
    ClassesScript s;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    s.script.OwnerTag = 1;
    s.script.AddVariable("Folder", "String", Variant(dir.path()));
    s.script.OwnerTag = 0;
    QFile f(kLibrary + "classes.pas");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(s.run(QString::fromUtf8(f.readAll())).toStdString(),
              "apple,pear,plum|True|1|False|1|colour=green|33|4|plum|5|apple|"
              "list 4 4|pear apple|list");
    // The file holds the lines as the string list writes them.
    QFile written(dir.filePath("list.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("apple\r\ncolour=green\r\npear\r\nplum\r\n"));
}

TEST(ClassesLibrary, MembersOfTheBaseClasses)
{
    ClassesScript s;
    const struct {
        const char *text;
        const char *printed;
    } cases[] = {
        {"var L: TStringList; begin L := TStringList.Create; L.Add('a'); Print(L.Count); Print(L.ClassName); L.Free; end.",
         "1|TStringList"},
        // Reading 10 bytes of a stream of 4 gives 4 characters and 4.
        {"var M: TMemoryStream; B: String; begin M := TMemoryStream.Create; Print(M.Write('abcd', 4));"
         " M.Position := 0; Print(M.Read(B, 10)); Print(B); M.Free; end.",
         "4|4|abcd"},
        // A count beyond the string writes the string only.
        {"var M: TMemoryStream; begin M := TMemoryStream.Create; Print(M.Write('ab', 1000)); Print(M.Size);"
         " Print(M.Seek(-1, soFromEnd)); M.Free; end.",
         "2|2|1"},
        // A list of objects: Items read and written.
        {"var L: TList; A, B: TStringList; begin L := TList.Create; A := TStringList.Create; B := TStringList.Create;"
         " L.Add(A); L.Items[0] := B; Print(L[0] = B); Print(L.IndexOf(A)); Print(L.Remove(B)); Print(L.Count);"
         " L.Free; A.Free; B.Free; end.",
         "True|-1|0|0"},
        {"var L: TStringList; begin L := TStringList.Create; L.CommaText := 'a, \"b c\",\"d\"\"e\"';"
         " Print(L.Count); Print(L[1]); Print(L.CommaText); L.Move(0, 2); Print(L.Text); L.Free; end.",
         "3|b c|a,\"b c\",\"d\"\"e\"|b c\r\nd\"e\r\na\r\n"},
        {"var C: TComponent; O: TComponent; begin O := TComponent.Create(nil); C := TComponent.Create(O);"
         " Print(C.Owner = O); O.Free; end.",
         "True"},
        {"var S: TStringList; T: TStringList; begin S := TStringList.Create; T := TStringList.Create; S.Add('x');"
         " T.Assign(S); Print(T[0]); S.Free; T.Free; end.",
         "x"},
        {"begin Print(fmCreate); Print(fmShareDenyNone); Print(soFromEnd); Print(dupError); Print(poLandscape); end.",
         "65535|64|2|2|1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.run(QString::fromUtf8(c.text)).toStdString(), c.printed) << c.text;
}

// Texts in the alphabet's order from a script: a string list's Sort and
// Sorted, Find on the sorted list, and CompareText (letter case ignored; ё
// beside е, the Ukrainian letters in their places), in two languages.
TEST(ClassesLibrary, StringListsSortInTheAlphabetsOrder)
{
    const struct {
        const char *language;
        const char *text;
        const char *printed;
    } cases[] = {
        {"PascalScript",
         "var L: TStringList; i, n: Integer; s: String;\nbegin\n  L := TStringList.Create;\n"
         "  L.Add('Фёдоров П.С.'); L.Add('Фадеев А.И.'); L.Add('Коваленко В.В.'); L.Add('Ковалёв Н.Н.');\n"
         "  L.Add('Ковалев Д.А.'); L.Add('Семёнов Г.Е.'); L.Add('Семенов О.Л.');\n  L.Sort;\n  s := '';\n"
         "  for i := 0 to L.Count - 1 do s := s + L[i] + ', ';\n  Print(s);\n  L.Clear;\n  L.Sorted := True;\n"
         "  L.Add('Іваненко'); L.Add('Андрієнко'); L.Add('Ґудзь'); L.Add('Яковенко'); L.Add('Єрмоленко');\n"
         "  L.Add('Їжакевич'); L.Add('Гнатюк'); L.Add('Ищенко'); L.Add('ІВАНЕНКО');\n  s := '';\n"
         "  for i := 0 to L.Count - 1 do s := s + L[i] + ' ';\n  Print(s);\n"
         "  Print(L.Find('їжакевич', n)); Print(n);\n  Print(L.Find('Ґава', n)); Print(n);\n"
         "  Print(CompareText('Фадеев', 'Фёдоров') < 0); Print(CompareText('ФЁДОРОВ', 'фёдоров'));\n"
         "  Print(CompareText('Ґудзь', 'Гнатюк') > 0); Print(CompareText('Zimmer', 'Азов') < 0);\n"
         "  L.Free;\nend.",
         "Ковалев Д.А., Ковалёв Н.Н., Коваленко В.В., Семёнов Г.Е., Семенов О.Л., Фадеев А.И., Фёдоров П.С., |"
         "Андрієнко Гнатюк Ґудзь Єрмоленко Ищенко Іваненко Їжакевич Яковенко |True|6|False|2|True|0|True|True"},
        {"JScript",
         "var L = new TStringList();\nL.Add(\"ёж\"); L.Add(\"Ель\"); L.Add(\"еж\"); L.Add(\"Ежевика\");\n"
         "L.Sort();\nvar s = \"\";\nfor (var i = 0; i < L.Count; i++) s = s + L[i] + \" \";\nPrint(s);\n"
         "Print(CompareText(\"еж\", \"ёж\") < 0);",
         "еж ёж Ежевика Ель |True"},
    };
    for (const auto &c : cases) {
        ClassesScript s;
        s.script.SyntaxType = QString::fromLatin1(c.language);
        EXPECT_EQ(s.run(QString::fromUtf8(c.text)).toStdString(), c.printed) << c.language;
    }
}

// A freed object's reference stays in the script's variable: every later
// use raises instead of reaching freed memory.
TEST(ClassesLibrary, FreedObjectsRaiseOnUse)
{
    ClassesScript s;
    const char *uses[] = {"Print(L.Count)", "L.Add('b')", "Print(L[0])", "L.Free", "Print(L.ClassName)",
                          "Print(L.Sorted)"};
    for (const char *use : uses)
        EXPECT_EQ(s.run(QStringLiteral("var L: TStringList; begin L := TStringList.Create; L.Add('a'); L.Free; %1; end.")
                            .arg(QString::fromUtf8(use))),
                  "error: Недопустимая ссылка на объект")
            << use;
    // A list element freed behind the list's back.
    EXPECT_EQ(s.run("var L: TList; A: TStringList; begin L := TList.Create; A := TStringList.Create; L.Add(A);"
                    " A.Free; Print(TStringList(L[0]).Count); end."),
              "error: Недопустимая ссылка на объект");
    // nil has no members.
    EXPECT_EQ(s.run("var L: TStringList; begin L.Free; Print('nil freed'); L.Add('x'); end."),
              "nil freed|error: Недопустимая ссылка на объект");
}

TEST(ClassesLibrary, RefusedUses)
{
    ClassesScript s;
    // A read-only indexed property.
    EXPECT_EQ(s.run("var L: TStringList; begin L := TStringList.Create; L.Names[0] := 'x'; end."),
              "1:52: Left side cannot be assigned to");
    // A document's root goes with its document.
    EXPECT_EQ(s.run("var D: TfsXMLDocument; begin D := TfsXMLDocument.Create; D.Root.Free; end."),
              "error: Корневой элемент документа принадлежит документу");
    EXPECT_EQ(s.run("var D: TfsXMLDocument; I: TfsXMLItem; begin D := TfsXMLDocument.Create; I := TfsXMLItem.Create;"
                    " I.AddItem(D.Root); end."),
              "error: Корневой элемент документа принадлежит документу");
    EXPECT_EQ(s.run("var I: TfsXMLItem; begin I := TfsXMLItem.Create; I.Add.AddItem(I); end."),
              "error: Элемент не может стать потомком самого себя");
    // An item freed by the script leaves its parent.
    EXPECT_EQ(s.run("var I, C: TfsXMLItem; begin I := TfsXMLItem.Create; C := I.Add; C.Free; Print(I.Count); I.Free; end."),
              "0");
    // A memory stream written where no memory reaches stops the run as the
    // budget does (it crashed); a seek past 64 bits is a stream error a
    // script may catch, and the position stays.
    EXPECT_EQ(s.run("var M: TMemoryStream; begin M := TMemoryStream.Create; M.Position := 9223372036854775807;"
                    " Print(M.Position); M.Write('abc', 3); Print('written'); end."),
              "9223372036854775807|error: Недостаточно памяти");
    EXPECT_EQ(s.run("var M: TMemoryStream; begin M := TMemoryStream.Create; M.Write('abc', 3);"
                    " try M.Seek(9223372036854775807, soFromEnd); except Print('refused'); end;"
                    " Print(M.Position); M.Seek(1, soFromBeginning); M.Seek(9223372036854775807, soFromCurrent); end."),
              "refused|3|error: Ошибка установки позиции потока");
    const QString missing = s.run("var F: TFileStream; begin F := TFileStream.Create('/nonexistent/x.txt', fmOpenRead); end.");
    EXPECT_TRUE(missing.startsWith(QStringLiteral("error: "))) << missing.toStdString();
}

// A file stream's writes reach the file, and one the disk refuses (here
// /dev/full) is said: by a call that reaches the file (Position), by Free
// (which a script may catch: the stream is gone all the same), or by the
// end of the run or of the host's call of a procedure when the script left
// the stream; never in silence. Read after it was written, the stream gives
// the bytes written, and a file left without Free holds them after the run.
TEST(ClassesLibrary, FileStreamWritesReachTheFileOrAreSaid)
{
    const bool full = QFile::exists(QStringLiteral("/dev/full"));
    QTemporaryDir dir;
    const QString refused = QStringLiteral("error: Ошибка записи потока");
    const struct {
        const char *language;
        const char *program;
        QString output;
        bool onFullDisk = true;
    } cases[] = {
        {"PascalScript",
         "var F: TFileStream; begin F := TFileStream.Create('/dev/full', fmOpenWrite); Print(F.Write('abc', 3));"
         " F.Free; Print('after'); end.",
         "3|" + refused},
        {"PascalScript",
         "var F: TFileStream; begin F := TFileStream.Create('/dev/full', fmOpenWrite); F.Write('abc', 3);"
         " try F.Free; except Print('refused'); end; Print('after'); end.",
         QStringLiteral("refused|after")},
        {"PascalScript",
         "var F: TFileStream; begin F := TFileStream.Create('/dev/full', fmOpenWrite); F.Write('abc', 3);"
         " Print(F.Position); end.",
         refused},
        {"PascalScript",
         "var F: TFileStream; begin F := TFileStream.Create('/dev/full', fmOpenWrite); F.Write('abc', 3);"
         " Print('written'); end.",
         "written|" + refused},
        {"JScript", "var F = TFileStream.Create(\"/dev/full\", fmOpenWrite); F.Write(\"abc\", 3); Print(\"written\");",
         "written|" + refused},
        {"PascalScript",
         "var F: TFileStream; i: Integer; t: String; begin F := TFileStream.Create(Folder + '/log.txt', fmCreate);"
         " for i := 1 to 1000 do F.Write(IntToStr(i) + ';', Length(IntToStr(i)) + 1);"
         " Print(F.Size); F.Position := 2; F.Read(t, 4); Print(t); F.Seek(0, soFromEnd); F.Write('end', 3); end.",
         QStringLiteral("3893|2;3;"), false},
    };
    for (const auto &c : cases) {
        if (c.onFullDisk && !full)
            continue;
        ClassesScript s;
        s.script.SyntaxType = QString::fromLatin1(c.language);
        s.script.OwnerTag = 1;
        s.script.AddVariable("Folder", "String", Variant(dir.path()));
        s.script.OwnerTag = 0;
        EXPECT_EQ(s.run(QString::fromUtf8(c.program)), c.output) << c.program;
    }
    QFile log(dir.filePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    EXPECT_EQ(bytes.size(), 3896);
    EXPECT_TRUE(bytes.startsWith("1;2;3;")) << bytes.left(10).constData();
    EXPECT_TRUE(bytes.endsWith("999;1000;end")) << bytes.right(10).constData();
    // A procedure the host calls (as a report calls an event's) that leaves
    // a refused write: the call raises it.
    if (full) {
        ClassesScript s;
        s.script.Lines.SetText(QStringLiteral("var F: TFileStream;\nprocedure W;\nbegin\n"
                                              "  F := TFileStream.Create('/dev/full', fmOpenWrite); F.Write('abc', 3);\n"
                                              "end;\nbegin\nend."));
        ASSERT_TRUE(s.script.Compile());
        s.script.Execute();
        EXPECT_THROW(s.script.CallFunction("W", Variant()), std::exception);
    }
}

// However a run ends, what the script wrote through a file stream is in the
// file, as the writes would have left it one by one (a run that ended on an
// error left an empty log since the writes were gathered): an error, a stop
// by the host (the time limit's road), the memory budget, a host's call of a
// procedure (a report's event) that fails. The run's own error is the one
// said. And the script reads the file it still writes, through another
// stream, a string list or an XML document, with what it wrote.
TEST(ClassesLibrary, AFileStreamsWritesAreInTheFileHoweverTheRunEnds)
{
    QTemporaryDir dir;
    const QByteArray log = QFile::encodeName(dir.filePath(QStringLiteral("log.txt")));
    const QByteArray writeLog = "  F := TFileStream.Create('" + log + "', fmCreate);\n"
                                "  for i := 1 to 1000 do F.Write(Format('%.18d', [i]) + #13#10, 20);\n";
    const struct {
        const char *name;
        QByteArray program;
        const char *output;
        bool stop = false;
        bool hostCall = false;
    } cases[] = {
        {"an error", "var F: TFileStream; i: Integer;\nbegin\n" + writeLog + "  i := StrToInt('x1');\n  F.Free;\nend.",
         "error: 'x1' is not a valid integer value"},
        {"a stop", "var F: TFileStream; i: Integer; Done: Boolean;\nbegin\n" + writeLog +
                       "  Done := True;\n  while True do i := i + 1;\nend.",
         "", true},
        {"the memory budget",
         "var F: TFileStream; i: Integer; L: TStringList;\nbegin\n" + writeLog +
             "  L := TStringList.Create;\n  while True do L.Add(Format('%.1000d', [i]));\nend.",
         "error: Недостаточно памяти"},
        {"a host's call", "var F: TFileStream;\nprocedure W;\nvar i: Integer;\nbegin\n" + writeLog +
                              "  RaiseException('stopped');\nend;\nbegin\nend.",
         "error: stopped", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QFile::decodeName(log));
        ClassesScript s;
        s.script.MemoryLimit = qint64(16) << 20;
        if (c.stop)
            s.script.OnPoll = [&s](TfsScript *) {
                if (script::TfsCustomVariable *done = s.script.Find("Done"); done && done->Value.toBool())
                    s.script.Terminate();
            };
        if (c.hostCall) {
            s.script.Lines.SetText(QString::fromUtf8(c.program));
            ASSERT_TRUE(s.script.Compile());
            s.script.Execute();
            try {
                s.script.CallFunction("W", Variant());
            } catch (const std::exception &e) {
                s.out << QStringLiteral("error: ") + QString::fromUtf8(e.what());
            }
            EXPECT_EQ(s.out.join(u'|').toStdString(), c.output);
        } else {
            EXPECT_EQ(s.run(QString::fromUtf8(c.program)).toStdString(), c.output);
        }
        QFile written(QFile::decodeName(log));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        EXPECT_EQ(bytes.size(), 20000);
        EXPECT_TRUE(bytes.endsWith("000000000000001000\r\n")) << bytes.right(20).constData();
    }
    ClassesScript s;
    EXPECT_EQ(s.run(QStringLiteral("var F, G: TFileStream; L: TStringList; d: TfsXMLDocument; t: String;\n"
                                   "begin\n  F := TFileStream.Create('%1', fmCreate);\n"
                                   "  F.Write('line 1', 6);\n  G := TFileStream.Create('%1', fmOpenRead);\n"
                                   "  G.Read(t, 100);\n  Print(t);\n  G.Free;\n  F.Write(#13#10'line 2', 8);\n"
                                   "  L := TStringList.Create;\n  L.LoadFromFile('%1');\n  Print(L[1]);\n  L.Free;\n"
                                   "  F.Free;\n  F := TFileStream.Create('%1.xml', fmCreate);\n"
                                   "  d := TfsXMLDocument.Create;\n  d.Root.Name := 'a';\n"
                                   "  d.Root.Add.Name := 'b';\n  d.SaveToStream(F);\n  d.Free;\n"
                                   "  d := TfsXMLDocument.Create;\n  d.LoadFromFile('%1.xml');\n"
                                   "  Print(d.Root.Name + ' ' + d.Root.Items[0].Name);\n  d.Free;\n  F.Free;\nend.")
                        .arg(QFile::decodeName(log)))
                  .toStdString(),
              "line 1|line 2|a b");
}

#ifdef __SANITIZE_ADDRESS__
// Objects a script made and left are held by the handle table: the leak
// checker of a sanitizer build scans it, and finds no leak (the table lives
// in a mapping of its own, which it did not scan: every such object was
// reported lost).
TEST(ClassesLibrary, ObjectsAScriptLeavesAreNoLeaks)
{
    ClassesScript s;
    EXPECT_EQ(s.run("var L: TStringList; X: TfsXMLDocument; begin L := TStringList.Create; L.Add('kept');"
                    " X := TfsXMLDocument.Create; X.Root.Add.Name := 'a'; Print(L.Count); end."),
              "1");
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
}
#endif

// A host that registered a base class before the modules keeps its entry,
// and the module's members join it.
TEST(ClassesLibrary, HostClassesRegisteredFirst)
{
    script::ScriptLibrary library;
    script::RegisterBuiltInLanguages(library);
    TfsScript s(library);
    s.AddClass(TObject::staticClassInfo(), {});
    s.AddClass(platform::classlib::TPersistent::staticClassInfo(), "TObject");
    scripttest::addCoreModules(s);
    s.Lines.SetText(QStringLiteral("var L: TStringList; begin L := TStringList.Create; L.Add('a'); L.Free; end."));
    ASSERT_TRUE(s.Compile()) << s.ErrorMessage.toStdString();
    EXPECT_NO_THROW(s.Execute());
}

} // namespace
