// Structures a script builds as deep as it likes are saved, freed and
// released without a stack frame per level, in the script engine and in the
// class library under it: each at ten times the depth that overflowed the
// stack before (a document written from about 59,000 levels, freed from
// about 133,000; an owner chain freed from about 90,000; Variant arrays
// released from about 180,000).

#include "CoreModules.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DeepStructures, SavedFreedAndReleasedAtAnyDepth)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("deep.xml"));
    const struct {
        const char *what;
        QString program;
        const char *output;
    } cases[] = {
        {"a document saved, then freed",
         QStringLiteral("var d: TfsXMLDocument; it: TfsXMLItem; i: Integer;\nbegin\n  d := TfsXMLDocument.Create;\n"
                        "  it := d.Root;\n  it.Name := 'r';\n  for i := 1 to 1000000 do begin it := it.Add; it.Name := 'a'; "
                        "end;\n  d.SaveToFile('%1');\n  Print('saved');\n  d.Free;\n  Print('freed');\nend.")
             .arg(file),
         "saved|freed"},
        {"an element of a deep document freed",
         QStringLiteral("var d: TfsXMLDocument; top, it: TfsXMLItem; i: Integer;\nbegin\n  d := TfsXMLDocument.Create;\n"
                        "  top := d.Root.Add;\n  it := top;\n  for i := 1 to 1000000 do it := it.Add;\n  top.Free;\n"
                        "  Print(d.Root.Count);\n  d.Free;\nend."),
         "0"},
        {"a chain of owners freed through its root",
         QStringLiteral("var root, c: TComponent; i: Integer;\nbegin\n  root := TComponent.Create(nil);\n  c := root;\n"
                        "  for i := 1 to 1000000 do c := TComponent.Create(c);\n  Print('built');\n  root.Free;\n"
                        "  Print('freed');\nend."),
         "built|freed"},
        {"Variant arrays nested in each other released",
         QStringLiteral("var a, b: Variant; i: Integer;\nbegin\n  a := VarArrayCreate([0, 0], 12);\n"
                        "  for i := 1 to 2000000 do\n  begin\n    b := VarArrayCreate([0, 0], 12);\n    b[0] := a;\n"
                        "    a := b;\n  end;\n  Print('built');\n  b := Null;\n  a := Null;\n  Print('released');\nend."),
         "built|released"},
    };
    for (const auto &c : cases) {
        scripttest::PrintingScript s;
        EXPECT_EQ(s.run(c.program), QString::fromUtf8(c.output)) << c.what;
    }
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // The header, <r>, 999,999 times <a>, the innermost <a/>, as many </a>
    // and </r>.
    EXPECT_EQ(text.size(), 21 + 3 + qsizetype(999999) * 7 + 4 + 4);
    EXPECT_EQ(text.indexOf("<a/>"), 21 + 3 + qsizetype(999999) * 3);
    EXPECT_TRUE(text.endsWith("</a></a></r>"));
}

} // namespace
