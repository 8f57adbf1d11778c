// The template form: a hand-written template loads into report objects and
// is written back byte for byte; attributes, references, property data and
// unknown classes as the reader meets them.

#include "ReportTestClasses.h"

#include "platform/Environment.h"
#include "platform/Service.h"
#include "platform/TextCodec.h"
#include "platform/classlib/Streams.h"
#include "xmlreports/Resources.h"
#include "xmlreports/Serializer.h"

#include <gtest/gtest.h>

using namespace xmltest;
using platform::classlib::TMemoryStream;

namespace {

// The report's PropData, byte by byte: "Datasets" and "Variables" in the
// class library's collection form.
QByteArray propDataBytes()
{
    // name writes one length byte and then the characters, so name("Datasets") adds 0x08 and eight
    // letters; this is the "08446174617365747373" that opens the PropData of the pinned save
    // below.
    QByteArray b;
    auto name = [&](const char *n) {
        b += char(std::strlen(n));
        b += n;
    };
    // str writes the tag byte 6, a one-byte length and the characters, so str("Total") adds 06 05
    // and then "Total".
    auto str = [&](const char *s) {
        b += char(6);
        b += char(std::strlen(s));
        b += s;
    };
    name("Datasets");
    b += char(14);
    b += char(1);
    name("DataSet");
    b += char(13);
    name("DataSetName");
    str("Customers");
    b += char(0);
    b += char(0);
    name("Variables");
    b += char(14);
    b += char(1);
    name("Name");
    str("Total");
    name("Value");
    str("1+2");
    b += char(0);
    b += char(0);
    return b;
}

// The template mixes forms the reader must take: a comment holding "--", comma decimals ("210,5",
// "40000,5"), a space inside a number ("1 234"), character and entity references, an element of an
// unregistered class with a child, a Link to an object defined later, and PropData as upper-case
// hex of propDataBytes().
QByteArray handWritten()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<!-- written by hand -- with dashes -->\r\n"
           "<TfrxTestReport Name=\"\" ScriptText.Text=\"begin&#13;&#10;end.\" EngineOptions.DoublePass=\"True\" "
           "ReportOptions.CreateDate=\"40000\" ReportOptions.LastChange=\"40000,5\" ReportOptions.Password=\"WXY\" "
           "PropData=\"" +
           propDataBytes().toHex().toUpper() +
           "\">\r\n"
           "  <TfrxTestPage Name=\"Page1\" PaperWidth=\"210,5\">\r\n"
           "    <!-- between elements -->\r\n"
           "    <TfrxTestMemo Name=\"Memo1\" Left=\"1 234\" Top=\"10,25\" Width=\"100\" Height=\"18.5\" "
           "Link=\"Memo2\" Visible=\"1\" Text=\"Привет &#60;a&#62; &amp; &quot;q&quot;\"/>\r\n"
           "    <TfrxUnknownView Name=\"X1\">\r\n"
           "      <TfrxTestMemo Name=\"Lost\"/>\r\n"
           "    </TfrxUnknownView>\r\n"
           "    <TfrxTestMemo Name=\"Memo2\" Left=\"0\" Top=\"0\" Width=\"10\" Height=\"10\" Font.Name=\"Times\" "
           "Font.Style=\"1\" Frame.Typ=\"15\"/>\r\n"
           "  </TfrxTestPage>\r\n"
           "</TfrxTestReport>\r\n";
}

// Every test here runs with '.' pinned as the decimal separator, so written numbers do not depend
// on the machine; point is declared before pin because pin refers to it and members are built in
// declaration order.
class Serializer : public ::testing::Test {
protected:
    TestLibrary lib;
    platform::DecimalSeparator point{u'.'};
    platform::ScopedService<platform::DecimalSeparator> pin{point};
};

// The caller owns the returned report; the stream is read from its start.
std::unique_ptr<TfrxTestReport> loadReport(XmlReportLibrary &library, const QByteArray &text)
{
    auto report = std::make_unique<TfrxTestReport>(library);
    TMemoryStream stream(text);
    report->LoadFromStream(stream);
    return report;
}

QByteArray saveReport(TfrxTestReport &report)
{
    TMemoryStream out;
    report.SaveToStream(out);
    return out.Memory();
}

} // namespace

TEST_F(Serializer, HandWrittenTemplateLoadsAndWritesBack)
{
    auto report = loadReport(lib, handWritten());
    // The unknown class is reported once, in the library's language, and the load carries on.
    EXPECT_EQ(report->Errors(), QStringList{QStringLiteral("Не вдалося знайти клас TfrxUnknownView")});
    ASSERT_EQ(report->Objects().size(), 1u);
    auto *page = dynamic_cast<TfrxTestPage *>(report->Objects()[0]);
    ASSERT_TRUE(page);
    EXPECT_DOUBLE_EQ(page->PaperWidth, 210.5);
    ASSERT_EQ(page->Objects().size(), 2u); // the unknown class and its child are skipped
    // The lower-case "memo1" still finds Memo1, so lookup by name ignores letter case.
    auto *memo1 = dynamic_cast<TfrxTestMemo *>(report->FindObject(QStringLiteral("memo1")));
    auto *memo2 = dynamic_cast<TfrxTestMemo *>(report->FindObject(QStringLiteral("Memo2")));
    ASSERT_TRUE(memo1 && memo2);
    // The child of the unknown element is skipped with it and never created.
    EXPECT_EQ(report->FindObject(QStringLiteral("Lost")), nullptr);
    // The space inside "1 234" is dropped, and the comma in "10,25" reads as a decimal point even
    // though '.' is pinned.
    EXPECT_DOUBLE_EQ(memo1->Left(), 1234);
    EXPECT_DOUBLE_EQ(memo1->Top(), 10.25);
    EXPECT_DOUBLE_EQ(memo1->Height(), 18.5);
    // Memo2 comes after Memo1 in the file, so the reference can only be resolved once the whole
    // tree has been read.
    EXPECT_EQ(memo1->Link, memo2); // defined later in the file
    // The references are decoded, and the text gains a line end as its last line is closed.
    EXPECT_EQ(memo1->Memo()->Text(), QStringLiteral("Привет <a> & \"q\"\r\n"));
    EXPECT_EQ(memo2->Font()->Name(), QStringLiteral("Times"));
    EXPECT_EQ(memo2->Frame()->Typ, 15);
    EXPECT_EQ(report->ScriptText()->Text(), QStringLiteral("begin\r\nend.\r\n"));
    EXPECT_TRUE(report->EngineOptions()->DoublePass);
    EXPECT_EQ(report->ReportOptions()->Password, QStringLiteral("abc"));
    ASSERT_EQ(report->DataSets().Count(), 1);
    EXPECT_EQ(report->DataSets().Items(0)->DataSetName(), QStringLiteral("Customers"));
    EXPECT_EQ(report->Variables().Variables(QStringLiteral("TOTAL")).toString(), QStringLiteral("1+2"));
    EXPECT_FALSE(memo1->SerializerLoading());

    // Defaults left out, floats always, the memo's text in UTF-8, the
    // collections in PropData as the items' attribute texts.
    const QByteArray pinned =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<TfrxTestReport Name=\"\" EngineOptions.DoublePass=\"True\" ReportOptions.CreateDate=\"40000\" "
        "ReportOptions.Description.Text=\"\" ReportOptions.LastChange=\"40000.5\" ReportOptions.Password=\"WXY\" "
        "ScriptText.Text=\"begin&#13;&#10;end.\" "
        "PropData=\"08446174617365747301010C1800000020446174615365744E616D653D22437573746F6D657273220000095661726961"
        "626C657301010C19000000204E616D653D22546F74616C222056616C75653D22312B32220000\">\r\n"
        "  <TfrxTestPage Name=\"Page1\" PaperWidth=\"210.5\">\r\n"
        "    <TfrxTestMemo Name=\"Memo1\" Left=\"1234\" Top=\"10.25\" Width=\"100\" Height=\"18.5\" "
        "Font.Charset=\"1\" Font.Color=\"0\" Font.Height=\"-13\" Font.Name=\"Arial\" Font.Style=\"0\" "
        "Link=\"Memo2\" Text=\"Привет &#60;a&#62; &#38; &#34;q&#34;\"/>\r\n"
        "    <TfrxTestMemo Name=\"Memo2\" Left=\"0\" Top=\"0\" Width=\"10\" Height=\"10\" Font.Charset=\"1\" "
        "Font.Color=\"0\" Font.Height=\"-13\" Font.Name=\"Times\" Font.Style=\"1\" Frame.Typ=\"15\" "
        "Text=\"\"/>\r\n"
        "  </TfrxTestPage>\r\n"
        "</TfrxTestReport>\r\n";
    // The save drops the comments and the unknown element, leaves out Visible, writes every float
    // with '.', writes "&" and quotes as numeric references and re-encodes PropData; any change to
    // this output breaks the byte-for-byte match.
    EXPECT_EQ(saveReport(*report), pinned);

    // The written form reads back to the same text, collections included.
    auto again = loadReport(lib, pinned);
    EXPECT_TRUE(again->Errors().isEmpty());
    EXPECT_EQ(again->DataSets().Items(0)->DataSetName(), QStringLiteral("Customers"));
    // "TOTAL" above and "total" here both find the variable written as "Total".
    EXPECT_EQ(again->Variables().Variables(QStringLiteral("total")).toString(), QStringLiteral("1+2"));
    EXPECT_EQ(saveReport(*again), pinned);
}

TEST_F(Serializer, CommaWrittenPointRead)
{
    auto report = loadReport(lib, handWritten());
    QByteArray withComma;
    {
        platform::DecimalSeparator comma{u','};
        platform::ScopedService<platform::DecimalSeparator> pinComma(comma);
        withComma = saveReport(*report);
    }
    EXPECT_TRUE(withComma.contains("Top=\"10,25\""));
    // The reader takes either separator, so a file written with commas reads the same under '.'.
    auto back = loadReport(lib, withComma); // read under the point of the fixture
    auto *memo = back->FindObject(QStringLiteral("Memo1"));
    ASSERT_TRUE(memo);
    EXPECT_DOUBLE_EQ(memo->Top(), 10.25);
    // Both saves run under '.', so they are expected to give the same bytes.
    EXPECT_EQ(saveReport(*back), saveReport(*report));
    // From here to the end of the test ',' is pinned, so this save should match the one made
    // inside the block.
    platform::DecimalSeparator comma{u','};
    platform::ScopedService<platform::DecimalSeparator> pinComma(comma);
    auto third = loadReport(lib, saveReport(*back));
    EXPECT_EQ(saveReport(*third), withComma);
}

TEST_F(Serializer, AttributeErrorsReferencesAndSingleObjects)
{
    auto report = loadReport(lib, "<?xml?><TfrxTestReport><TfrxTestPage Name=\"Page1\">"
                             "<TfrxTestMemo Name=\"M1\" Left=\"x1\" Top=\"5\" Link=\"Nowhere\" Unknown=\"1\"/>"
                             "<TfrxTestMemo Name=\"M2\" Visible=\"Maybe\" Width=\"7\" Align=\"9\"/>"
                             "</TfrxTestPage></TfrxTestReport>");
    const QStringList errors = report->Errors();
    // Only three values are refused; the unknown attribute and the unresolved Link="Nowhere" add
    // no message.
    ASSERT_EQ(errors.size(), 3); // x1, Maybe, and an alignment number of no element
    EXPECT_TRUE(errors.join(u'|').contains(QStringLiteral("'x1'")));
    auto *m1 = static_cast<TfrxTestMemo *>(report->FindObject(QStringLiteral("M1")));
    ASSERT_TRUE(m1);
    EXPECT_DOUBLE_EQ(m1->Top(), 5);    // the rest of the element is applied
    EXPECT_EQ(m1->Link, nullptr);      // unknown reference: unset, silently
    EXPECT_DOUBLE_EQ(report->FindObject(QStringLiteral("M2"))->Width(), 7);
    // Align="9" is reported and leaves the default baNone in place.
    EXPECT_EQ(static_cast<TfrxTestMemo *>(report->FindObject(QStringLiteral("M2")))->Align, baNone);

    TfrxXMLSerializer serializer;
    TfrxComponent *page = report->Objects()[0];
    // The tag text is a class name followed by short attribute names (l, t, u), and the new object
    // is placed under page.
    TfrxComponent *made = serializer.ObjectFromTagText(page, "TfrxTestMemo l=\"3\" t=\"4\" u=\"Да\"");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Parent(), page);
    EXPECT_DOUBLE_EQ(made->Left(), 3);
    EXPECT_EQ(made->TextLines()->Strings(0), QStringLiteral("Да"));
    // Text that is only whitespace names no class, so nothing is made.
    EXPECT_EQ(serializer.ObjectFromTagText(page, "  "), nullptr);
}

TEST_F(Serializer, UpdateExistingSkipsUnknownNames)
{
    auto report = loadReport(lib, handWritten());
    TfrxXMLDocument doc;
    TMemoryStream in("<?xml?><TfrxTestReport><TfrxTestPage Name=\"Page1\">"
                     "<TfrxTestMemo Name=\"Memo1\" Left=\"5\"/>"
                     "<TfrxTestMemo Name=\"Nobody\" Left=\"6\"><TfrxTestMemo Name=\"Memo2\" Left=\"7\"/></TfrxTestMemo>"
                     "</TfrxTestPage></TfrxTestReport>");
    doc.LoadFromStream(in);
    TfrxXMLSerializer serializer;
    // Owner is set before the tree is loaded so that names are resolved among this report's
    // objects; the true argument updates existing objects instead of creating new ones.
    serializer.Owner = report.get();
    serializer.LoadObjectTree(report.get(), doc.Root(), true);
    EXPECT_DOUBLE_EQ(report->FindObject(QStringLiteral("Memo1"))->Left(), 5);
    // Memo2's element sits under "Nobody", which matches no object, so it is skipped with its
    // parent and Left stays 0.
    EXPECT_DOUBLE_EQ(report->FindObject(QStringLiteral("Memo2"))->Left(), 0); // under the skipped element
    EXPECT_EQ(report->FindObject(QStringLiteral("Nobody")), nullptr);
    // The page and the two memos are all there is, so the update created nothing.
    EXPECT_EQ(report->AllObjects().size(), 3u);
}

// A colour the designer wrote unsigned (a system colour, "4278190095" for
// the button face) reads as the same 32 bits: it was refused ("Невозможно
// преобразовать тип variant (Int64) в тип (Integer)") and dropped at every
// read. A number past 32 bits stays refused.
TEST(SerializerColours, UnsignedColoursReadAsTheirBits)
{
    TestLibrary lib;
    const struct {
        const char *value;
        int colour;
        bool refused;
    } cases[] = {{"4278190095", -16777201, false}, {"-16777201", -16777201, false}, {"255", 255, false},
                 {"4294967296", 0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        TfrxReport report(lib);
        report.EngineOptions()->NewSilentMode = simSilent;
        const QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"3.20\">"
                                          "<TfrxDialogPage Name=\"Dialog1\" Color=\"") +
                               c.value + "\"/></TfrxReport>";
        // After Write the stream stands at its end, so the position is reset to 0 so that the load
        // reads from the start.
        TMemoryStream stream;
        stream.Write(xml.constData(), xml.size());
        stream.SetPosition(0);
        report.LoadFromStream(stream);
        auto *dialog = dynamic_cast<TfrxDialogPage *>(report.FindObject(QStringLiteral("Dialog1")));
        ASSERT_TRUE(dialog);
        // The error list is empty exactly when the value was accepted, and the messages are
        // printed when the check fails.
        EXPECT_EQ(report.Errors().isEmpty(), !c.refused) << report.Errors().join(u'|').toStdString();
        if (!c.refused)
            EXPECT_EQ(dialog->Color(), c.colour);
    }
}
