// The data dictionary: its section and ".frd" file, the older layouts built
// byte by byte, names turned over, hidden data sets, field references through
// the component registry, values of variables and fields, and variables that
// lead back to themselves.

#include "ReportFileBytes.h"
#include "ReportTestSupport.h"
#include "platform/db/MemoryTable.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/DataSets.h"
#include "reports/language/ExpressionParser.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/ReportFiles.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportStreams.h"
#include "support/TestFiles.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <optional>

using namespace reports;
using reportbytes::Bytes;
namespace db = platform::db;

namespace {

// Each test gets a registry holding Form1 with Table1, a one-row memory table of NAME, SUM and ID,
// and a report owned by Form1 that is the library's current report.
class DataDictionaryTest : public ::testing::Test {
protected:
    // A fresh report library for each test.
    ReportLibrary lib;
    void SetUp() override
    {
        // The registry is emptied first, so only the components added here and in the test itself
        // can be found.
        lib.Components.Clear();
        form = lib.Components.AddContainer(QStringLiteral("Form1"));
        table = std::make_unique<db::MemoryTable>(
            db::FieldDefs{{QStringLiteral("NAME"), db::FieldType::String, 20, 0},
                          {QStringLiteral("SUM"), db::FieldType::Float, 0, 0},
                          {QStringLiteral("ID"), db::FieldType::Integer, 4, 0}},
            std::vector<std::vector<QVariant>>{{QStringLiteral("Иванов"), 12.5, 1}});
        Component *t = form->Add(QStringLiteral("Table1"));
        t->DataSet = table.get();
        report.Owner = form;
        // The dictionary reached through FileDictionary(report) and the parser hook in the
        // variables test depend on this report being current.
        lib.State.CurrentReport = &report;
    }
    void TearDown() override
    {
        // The registry is emptied before the member table is destroyed, so no component is left
        // holding its DataSet pointer.
        lib.Components.Clear();
    }

    Component *form = nullptr;
    std::unique_ptr<db::MemoryTable> table;
    TfrReport report{lib};
};

// Writes a dictionary's section into a byte array through an in-memory QBuffer, so it can be
// compared with hand-built bytes.
QByteArray section(const DataDictionary &d)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    d.SaveToStream(buffer);
    return bytes;
}

using reportbytes::load;

// Turns a variable list into "name=value" lines in list order, so two lists compare as string
// lists.
QStringList entries(const Variables &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.GetName(i) + u'=' + list.GetValue(i).toString();
    return out;
}

TEST_F(DataDictionaryTest, TheSectionAndTheFileHoldTheSameBytes)
{
    DataDictionary d(lib);
    d.Variables.SetVariable(QStringLiteral(" Группа"), Variant(QString()));
    d.Variables.SetVariable(QStringLiteral("A"), Variant(QStringLiteral("1")));
    d.BandDatasources.SetVariable(QStringLiteral("Data1"), Variant(QStringLiteral("Данные")));
    const QByteArray bytes = section(d);
    Bytes expected;
    // The current layout is a 0xFFFE marker, then the variable count and name/value pairs, an
    // empty count, then the band data sources; the older section in the pruning test shows that
    // the middle count is the field aliases.
    expected.u16(0xFFFE).i32(2).str(QStringLiteral(" Группа")).str(QString()).str(QStringLiteral("A")).str(
        QStringLiteral("1"));
    expected.i32(0).i32(1).str(QStringLiteral("Data1")).str(QStringLiteral("Данные"));
    EXPECT_EQ(bytes, expected.b);

    testsupport::TempFolder folder;
    const QString name = folder.file(QStringLiteral("d.frd"));
    ASSERT_TRUE(d.SaveToFile(name));
    // The file is a single byte of 25 followed by exactly the section bytes.
    EXPECT_EQ(folder.read(QStringLiteral("d.frd")), QByteArray(1, 25) + bytes);
    DataDictionary back(lib);
    ASSERT_TRUE(back.LoadFromFile(name));
    EXPECT_EQ(entries(back.Variables), entries(d.Variables));
    EXPECT_EQ(entries(back.BandDatasources), entries(d.BandDatasources));
    EXPECT_FALSE(back.LoadFromFile(folder.file(QStringLiteral("missing.frd"))));
    // A file cut short is not read and leaves the dictionary as it was.
    const QString cut = folder.write(QStringLiteral("cut.frd"), (QByteArray(1, 25) + bytes).left(12));
    back.DisabledDatasets = QStringList{QStringLiteral("Form1.*")};
    EXPECT_FALSE(back.LoadFromFile(cut));
    EXPECT_EQ(entries(back.Variables), entries(d.Variables));
    EXPECT_EQ(entries(back.BandDatasources), entries(d.BandDatasources));
    EXPECT_EQ(back.DisabledDatasets, QStringList{QStringLiteral("Form1.*")});
}

// Builds the oldest section: a count, then one entry per variable with a kind byte, a number and
// three Cp1251 strings, each prefixed by a one-byte length. The trailing name list is added only
// when complete is true.
QByteArray oldestSection(bool complete)
{
    Bytes s;
    s.i32(3);
    auto entry = [&](int kind, int number, const char *dataSet, const char *field, const char *name) {
        s.u8(kind).i32(number);
        for (const char *t : {dataSet, field, name}) {
            const QByteArray b = platform::toCp1251(QString::fromUtf8(t));
            s.u8(static_cast<int>(b.size())).raw(b);
        }
    };
    entry(1, 0, "Table1", "NAME", "Клиент");
    entry(2, 0, "", "", "Страница");
    entry(2, 1, "", "Просто текст", "Текст");
    if (!complete)
        return s.b;
    s.memo({QStringLiteral("Группа"), QStringLiteral(" Клиент"), QStringLiteral(" Страница"),
            QStringLiteral(" Текст")});
    return s.b;
}

TEST_F(DataDictionaryTest, TheOldestLayoutGivesItsVariablesAndValues)
{
    DataDictionary d(lib);
    load(d, oldestSection(true));
    // Kind 1 yields a quoted field reference, kind 2 number 0 yields PAGE#, and kind 2 number 1
    // yields its own text. The list's plain "Группа" becomes the category " Группа", while the
    // spaced names become the plain variable names.
    EXPECT_EQ(entries(d.Variables), QStringList({QStringLiteral(" Группа="), QStringLiteral("Клиент=Table1.\"NAME\""),
                                                 QStringLiteral("Страница=PAGE#"),
                                                 QStringLiteral("Текст=Просто текст")}));
    DataDictionary cut(lib);
    // Without the trailing name list, reading runs past the end and throws.
    EXPECT_THROW(load(cut, oldestSection(false)), StreamReadError);
}

TEST_F(DataDictionaryTest, NamesAreTurnedOverOnlyWhenTheFirstIsNoCategory)
{
    struct Case {
        QStringList stored;
        QStringList read;
    };
    // In the second case the first stored name has no leading space, so the leading space of both
    // names is switched; in the first case the names are read as stored.
    const Case cases[] = {
        {{QStringLiteral(" Main"), QStringLiteral("A")}, {QStringLiteral(" Main="), QStringLiteral("A=")}},
        {{QStringLiteral("Main"), QStringLiteral(" A")}, {QStringLiteral(" Main="), QStringLiteral("A=")}},
    };
    for (const Case &c : cases) {
        Bytes s;
        s.u16(0xFFFE).i32(static_cast<qint32>(c.stored.size()));
        for (const QString &n : c.stored)
            s.str(n).str(QString());
        s.i32(0).i32(0);
        DataDictionary d(lib);
        load(d, s.b);
        EXPECT_EQ(entries(d.Variables), c.read);
    }
}

TEST_F(DataDictionaryTest, EmptyAliasesOfTheOlderSectionArePruned)
{
    Bytes s;
    // The 0xFFFF section has no variables, then three field aliases and two band data sources.
    s.u16(0xFFFF).i32(0);
    s.i32(3).str(QStringLiteral("Table1.NAME")).str(QString()).str(QStringLiteral("Table1.GONE")).str(QString());
    s.str(QStringLiteral("Table1.ID")).str(QStringLiteral("Номер"));
    s.i32(2).str(QStringLiteral("Data1")).str(QString()).str(QStringLiteral("Data2")).str(QStringLiteral("Д"));
    DataDictionary d(lib);
    load(d, s.b);
    // An empty alias is kept for NAME, which Table1 has, but GONE is not among its fields and is
    // dropped. Below, Data1 goes because its data source is empty.
    EXPECT_EQ(entries(d.FieldAliases), QStringList({QStringLiteral("Table1.NAME="), QStringLiteral("Table1.ID=Номер")}));
    EXPECT_EQ(entries(d.BandDatasources), QStringList{QStringLiteral("Data2=Д")});
}

TEST_F(DataDictionaryTest, DisabledEntriesHideDataSets)
{
    DataDictionary d(lib);
    d.DisabledDatasets = {QStringLiteral("Query*"), QStringLiteral("Table9")};
    struct Case {
        const char *name;
        bool enabled;
    };
    // The wildcard also matches an empty tail and is case-sensitive ("queryA" passes), while the
    // plain name matches its whole text in either case ("table9" is hidden, "Table90" is not).
    const Case cases[] = {{"QueryA", false}, {"Query", false}, {"queryA", true},
                          {"table9", false}, {"Table90", true}, {"Other", true}};
    for (const Case &c : cases)
        EXPECT_EQ(d.IsDatasetEnabled(QString::fromLatin1(c.name)), c.enabled) << c.name;

    form->Add(QStringLiteral("QueryA"))->DataSet = table.get();
    form->Add(QStringLiteral("Table9"))->DataSet = table.get();
    // QueryA and Table9 hold a data set but are hidden, so Table1 is the only one listed.
    EXPECT_EQ(d.GetDatasetList(), QStringList{QStringLiteral("Table1")});
}

TEST_F(DataDictionaryTest, FieldReferencesReachTheSameField)
{
    // A field can be named with or without quotes, and with or without the owning form's name, and
    // all four lead to Table1's NAME.
    for (const char *text : {"Table1.NAME", "Table1.\"NAME\"", "Form1.Table1.NAME", "Form1.Table1.\"NAME\""}) {
        db::DataSet *dataSet = nullptr;
        QString field;
        ParseFieldReference(lib, QString::fromLatin1(text), dataSet, field);
        EXPECT_EQ(dataSet, table.get()) << text;
        EXPECT_EQ(field, QStringLiteral("NAME")) << text;
    }
    db::DataSet *dataSet = nullptr;
    QString field;
    ParseFieldReference(lib, QStringLiteral("Table1.MISSING"), dataSet, field);
    // An unknown field leaves the field name empty.
    EXPECT_TRUE(field.isEmpty());

    DataDictionary &d = *FileDictionary(report);
    EXPECT_TRUE(d.IsVariable(QStringLiteral("Table1.NAME")));
    // The value comes from the table's single row.
    EXPECT_EQ(d.GetValue(QStringLiteral("Table1.NAME")).toString(), QStringLiteral("Иванов"));
    EXPECT_FALSE(d.IsVariable(QStringLiteral("Table1.MISSING")));
    EXPECT_FALSE(d.IsVariable(QStringLiteral("Nothing")));

    // A field shown under an alias is reached by it.
    d.FieldAliases.SetVariable(QStringLiteral("Table1.SUM"), Variant(QStringLiteral("Сумма")));
    EXPECT_TRUE(d.IsVariable(QStringLiteral("Table1.Сумма")));
    EXPECT_DOUBLE_EQ(d.GetValue(QStringLiteral("Table1.Сумма")).toDouble(), 12.5);
    d.FieldAliases.SetVariable(QStringLiteral("Table1.ID"), Variant(QString()));
    // An empty alias keeps ID out of the field list, and SUM is listed under its alias.
    EXPECT_EQ(d.GetFieldList(QStringLiteral("Table1")), QStringList({QStringLiteral("NAME"), QStringLiteral("Сумма")}));
}

TEST_F(DataDictionaryTest, VariablesTakeGlobalValuesAndEvaluateTheirText)
{
    DataDictionary &d = *FileDictionary(report);
    // The parser asks the dictionary for each name it meets, so a variable's text can use other
    // variables and fields.
    lib.ReportParser.OnGetValue = [&](const QString &name, Variant &value) {
        if (d.IsVariable(name))
            value = d.GetValue(name);
    };
    d.Variables.SetVariable(QStringLiteral("Total"), Variant(QStringLiteral("1 + 2")));
    d.Variables.SetVariable(QStringLiteral("Shared"), Variant(QStringLiteral("5")));
    d.Variables.SetVariable(QStringLiteral("Client"), Variant(QStringLiteral("Table1.NAME")));
    lib.ReportVariables.SetVariable(QStringLiteral("Shared"), Variant(QStringLiteral("глобальная")));
    EXPECT_EQ(d.GetValue(QStringLiteral("Total")).toInt(), 3);
    // The library-wide "Shared" takes precedence over the dictionary's own "5".
    EXPECT_EQ(d.GetValue(QStringLiteral("Shared")).toString(), QStringLiteral("глобальная"));
    EXPECT_TRUE(d.IsVariable(QStringLiteral("Client")));
    // A variable whose text is a field reference evaluates to that field's value.
    EXPECT_EQ(d.GetValue(QStringLiteral("Client")).toString(), QStringLiteral("Иванов"));

    // Variables that lead back to themselves end in the undefined-variable
    // error instead of running down the stack.
    d.Variables.SetVariable(QStringLiteral("A"), Variant(QStringLiteral("B + 1")));
    // A evaluates B + 1 and B evaluates A, so without the check the evaluation would recurse
    // without end.
    d.Variables.SetVariable(QStringLiteral("B"), Variant(QStringLiteral("A")));
    try {
        d.GetValue(QStringLiteral("A"));
        FAIL() << "no error";
    } catch (const ParserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Переменная не определена: \"A\""));
    }
    // The chain is free again afterwards.
    d.Variables.SetVariable(QStringLiteral("B"), Variant(QStringLiteral("2")));
    // Once B is 2, A is 2 + 1 = 3, which shows the failed evaluation left no mark on A.
    EXPECT_EQ(d.GetValue(QStringLiteral("A")).toInt(), 3);
}

TEST_F(DataDictionaryTest, NullFieldsGiveTheirTypesEmptyValue)
{
    db::MemoryTable nulls(db::FieldDefs{{QStringLiteral("S"), db::FieldType::String, 10, 0},
                                        {QStringLiteral("B"), db::FieldType::Boolean, 0, 0},
                                        {QStringLiteral("I"), db::FieldType::Integer, 4, 0},
                                        {QStringLiteral("F"), db::FieldType::Float, 0, 0},
                                        {QStringLiteral("D"), db::FieldType::Date, 0, 0}},
                          std::vector<std::vector<QVariant>>{{QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
    nulls.open();
    struct Case {
        const char *field;
        Variant expected;
    };
    // A null field gives its type's empty value: an empty string, false, or 0 for integers, floats
    // and dates. Type and text are both compared.
    const Case cases[] = {{"S", Variant(QString())}, {"B", Variant(false)}, {"I", Variant(0)}, {"F", Variant(0)},
                          {"D", Variant(0)}};
    for (const Case &c : cases) {
        const Variant v = GetFieldValue(nulls.fieldByName(QString::fromLatin1(c.field)));
        EXPECT_EQ(v.type(), c.expected.type()) << c.field;
        EXPECT_EQ(v.toString(), c.expected.toString()) << c.field;
    }
    form->Add(QStringLiteral("Nulls"))->DataSet = &nulls;
    EXPECT_TRUE(FieldIsNull(lib, QStringLiteral("Nulls.S")));
    EXPECT_FALSE(FieldIsNull(lib, QStringLiteral("Table1.NAME")));
    // A field of a data set that cannot be found also counts as null.
    EXPECT_TRUE(FieldIsNull(lib, QStringLiteral("Nowhere.S")));
}

TEST_F(DataDictionaryTest, ComponentListsNameComponentsFromTheOwner)
{
    Component *module = lib.Components.AddContainer(QStringLiteral("Module"));
    Component *frame = module->Add(QStringLiteral("Frame"));
    frame->Add(QStringLiteral("Deep"))->DataSet = table.get();
    module->Add(QStringLiteral("Top"))->DataSet = table.get();
    QStringList names;
    // Components outside the owning form are named by their path of containers, while the form's
    // own Table1 keeps its bare name.
    for (const ListedComponent &c : FillComponentList(lib.Components, form, ComponentClass::AnyDataSet))
        names << c.Name;
    EXPECT_EQ(names, QStringList({QStringLiteral("Table1"), QStringLiteral("Module.Frame.Deep"),
                                  QStringLiteral("Module.Top")}));
    EXPECT_EQ(FindComponentEx(lib.Components, form, QStringLiteral("Module.Frame.Deep"))->Name, QStringLiteral("Deep"));
    // A lookup follows dotted paths, ignores letter case, and returns nullptr when any part of the
    // path is missing.
    EXPECT_EQ(FindComponentEx(lib.Components, form, QStringLiteral("table1"))->Name, QStringLiteral("Table1"));
    EXPECT_EQ(FindComponentEx(lib.Components, form, QStringLiteral("Module.Nothing")), nullptr);

    bool virtualSet = false;
    // A bare number resolves to a virtual data set of that many records, and the test owns the
    // returned object.
    std::unique_ptr<Dataset> counted(ResolveDataset(lib, QStringLiteral("3"), virtualSet));
    ASSERT_NE(counted, nullptr);
    EXPECT_TRUE(virtualSet);
    EXPECT_EQ(counted->RangeEndCount, 3);
}

} // namespace
