// The dictionary editor's model: private copies that reach the dictionary
// only on Apply, the generated names, renames that would collide, the
// variables list as text, the value lists' reading of a value, and field
// exclusion and data set moves on the alias list.

#include "reportdesigner/core/DictionaryEditorModel.h"

#include "platform/db/MemoryTable.h"
#include "reports/model/DataDictionary.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "support/TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace reportdesigner;
namespace db = platform::db;

namespace {

// Each entry becomes "name=value" in list order, with the value passed through QVariant::toString,
// so an empty string shows as "name=" and a numeric default as "name=0". Names that begin with a
// space are category headers, as the tests here read them.
QStringList entries(const reports::Variables &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.GetName(i) + u'=' + list.GetValue(i).toString();
    return out;
}

// Sets up one container, Form1, whose Table1 holds a two-field MemoryTable with one row. The
// report is owned by that form and made current, and the dictionary starts with two categories of
// one variable each. ValuesSelectTheirEntries relies on this setup to get exactly Table1 as the
// dictionary's dataset list.
class DictionaryEditorModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from an empty component list, so Form1 and its Table1 are the only data the
        // dictionary can find.
        lib.Components.Clear();
        form = lib.Components.AddContainer(QStringLiteral("Form1"));
        table = std::make_unique<db::MemoryTable>(
            db::FieldDefs{{QStringLiteral("Name"), db::FieldType::String, 20, 0},
                          {QStringLiteral("Sum"), db::FieldType::Float, 0, 0}},
            std::vector<std::vector<QVariant>>{{QStringLiteral("Иванов"), 12.5}});
        form->Add(QStringLiteral("Table1"))->DataSet = table.get();
        report.Owner = form;
        lib.State.CurrentReport = &report;
        // Order matters: a variable belongs to the nearest header above it, so Сумма falls under "
        // Итоги" and Всего under " Страницы".
        dict.Variables.SetVariable(QStringLiteral(" Итоги"), QString());
        dict.Variables.SetVariable(QStringLiteral("Сумма"), QStringLiteral("Table1.\"Sum\""));
        dict.Variables.SetVariable(QStringLiteral(" Страницы"), QString());
        dict.Variables.SetVariable(QStringLiteral("Всего"), QStringLiteral("TOTALPAGES"));
    }
    void TearDown() override
    {
        // The library outlives the report, because members are destroyed in reverse order, so the
        // current-report pointer is cleared here to avoid pointing at a destroyed report.
        lib.State.CurrentReport = nullptr;
        lib.Components.Clear();
    }

    // Declaration order is construction order: the report and the dictionary both take lib, and
    // the dictionary takes &report, so these must come after what they use.
    reports::ReportLibrary lib;
    reports::Component *form = nullptr;
    std::unique_ptr<db::MemoryTable> table;
    reports::TfrReport report{lib};
    reports::DataDictionary dict{lib, &report};
};

// Compares the saved bytes before and after a model that made many edits is destroyed unapplied;
// identical bytes show the edits lived only in the model's copy.
TEST_F(DictionaryEditorModelTest, EditsReachTheDictionaryOnlyOnApply)
{
    testsupport::TempFolder dir;
    const QString file = dir.file(QStringLiteral("d.frd"));
    ASSERT_TRUE(dict.SaveToFile(file));
    const auto bytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Every edit below touches the model; the dictionary file must read back byte for byte the
    // same.
    const QByteArray before = bytes();
    {
        DictionaryEditorModel m(dict);
        m.NewCategory();
        m.NewVariable(QStringLiteral("Итоги"));
        m.RenameVariable(QStringLiteral("Сумма"), QStringLiteral("Итог"));
        m.DeleteCategory(QStringLiteral("Страницы"));
        m.SetFieldExcluded(QStringLiteral("Table1"), QStringLiteral("Name"), true);
        m.AddToTree(m.BandDatasources, QStringLiteral("Data1"));
        // Cancel: the model goes without Apply.
    }
    ASSERT_TRUE(dict.SaveToFile(file));
    EXPECT_EQ(bytes(), before);

    // Deleting a category removes its header and the variables under it, so after Apply only "
    // Итоги" and Сумма remain; Всего went with " Страницы".
    DictionaryEditorModel m(dict);
    m.DeleteCategory(QStringLiteral("Страницы"));
    m.Apply();
    EXPECT_EQ(entries(dict.Variables), QStringList({QStringLiteral(" Итоги="), QStringLiteral("Сумма=Table1.\"Sum\"")}));
}

// Generated names take the lowest number not yet used, and taken names are compared without regard
// to letter case.
TEST_F(DictionaryEditorModelTest, NewEntriesTakeTheFirstFreeNumber)
{
    reports::DataDictionary empty(lib, &report);
    DictionaryEditorModel m(empty);
    EXPECT_TRUE(m.Categories().isEmpty());
    EXPECT_EQ(m.NewCategory(), QStringLiteral("Category1"));
    // Letter case is ignored when a name is taken.
    m.Variables.SetVariable(QStringLiteral(" CATEGORY2"), QString());
    // " CATEGORY2" blocks Category2, so the second call skips to 3.
    EXPECT_EQ(m.NewCategory(), QStringLiteral("Category3"));
    EXPECT_EQ(m.NewVariable(QStringLiteral("Category1")), QStringLiteral("Variable1"));
    // Variable numbers count over the whole list, not per category: Variable1 already exists under
    // Category1, so Category3 gets Variable2.
    EXPECT_EQ(m.NewVariable(QStringLiteral("Category3")), QStringLiteral("Variable2"));
    // An unknown category gives an empty name and adds nothing, as the list below shows.
    EXPECT_EQ(m.NewVariable(QStringLiteral("Nothing")), QString());
    // Before the next header the list's default 0; at the end an empty value.
    EXPECT_EQ(entries(m.Variables),
              QStringList({QStringLiteral(" Category1="), QStringLiteral("Variable1=0"), QStringLiteral(" CATEGORY2="),
                           QStringLiteral(" Category3="), QStringLiteral("Variable2=")}));
    EXPECT_EQ(m.VariablesOf(QStringLiteral("Category1")), QStringList{QStringLiteral("Variable1")});

    // After number 1000 no new entry is made.
    for (int n = 4; n <= 1000; ++n)
        m.Variables.SetVariable(QStringLiteral(" Category%1").arg(n), QString());
    // With Category1 through Category1000 all taken, no number is left, so NewCategory returns
    // empty and the count stays the same.
    const int count = m.Variables.Count();
    EXPECT_EQ(m.NewCategory(), QString());
    EXPECT_EQ(m.Variables.Count(), count);
}

// A rename is refused when the new name matches another entry in any letter case, or when it
// begins with a space, which would make it read as a header.
TEST_F(DictionaryEditorModelTest, RenameToATakenNameIsRefused)
{
    DictionaryEditorModel m(dict);
    EXPECT_FALSE(m.RenameVariable(QStringLiteral("Сумма"), QStringLiteral("всего")));
    EXPECT_FALSE(m.RenameCategory(QStringLiteral("Итоги"), QStringLiteral("СТРАНИЦЫ")));
    EXPECT_FALSE(m.RenameVariable(QStringLiteral("Сумма"), QStringLiteral(" Скрытая")));
    EXPECT_TRUE(m.RenameVariable(QStringLiteral("Сумма"), QStringLiteral("СУММА")));
    EXPECT_TRUE(m.RenameCategory(QStringLiteral("Итоги"), QStringLiteral("Суммы")));
    EXPECT_EQ(m.Categories(), QStringList({QStringLiteral("Суммы"), QStringLiteral("Страницы")}));
    EXPECT_EQ(m.Value(QStringLiteral("СУММА")), QStringLiteral("Table1.\"Sum\""));
}

// VariablesText reverses the list's convention: headers are written flush, and variables are
// indented by one space.
TEST_F(DictionaryEditorModelTest, VariablesAsTextKeepTheValuesOfKnownNames)
{
    DictionaryEditorModel m(dict);
    EXPECT_EQ(m.VariablesText(), QStringLiteral("Итоги\n Сумма\nСтраницы\n Всего"));
    // Carriage returns and blank or space-only lines are dropped. A known name such as Сумма keeps
    // its value, and new names get an empty value. Всего is missing from the text, so it
    // disappears.
    m.SetVariablesText(QStringLiteral("Итоги\r\n Сумма\n\n  \n Новая\nДругие"));
    EXPECT_EQ(entries(m.Variables),
              QStringList({QStringLiteral(" Итоги="), QStringLiteral("Сумма=Table1.\"Sum\""), QStringLiteral("Новая="),
                           QStringLiteral(" Другие=")}));
}

// DecodeValue sorts a value into a field reference, a system variable, an expression or empty.
// SystemIndex stays -1 for every kind except a system variable.
TEST_F(DictionaryEditorModelTest, ValuesSelectTheirEntries)
{
    DictionaryEditorModel m(dict);
    const QStringList datasets = dict.GetDatasetList();
    ASSERT_EQ(datasets, QStringList{QStringLiteral("Table1")});
    struct Case {
        QString value;
        ValueChoice::Kind kind;
        QString dataset, field;
        int system;
    };
    const Case cases[] = {
        {QStringLiteral("Table1.\"Name\""), ValueChoice::FieldRef, QStringLiteral("Table1"), QStringLiteral("Name"), -1},
        {QStringLiteral("table1.Name"), ValueChoice::FieldRef, QStringLiteral("Table1"), QStringLiteral("Name"), -1},
        {QStringLiteral("TOTALPAGES"), ValueChoice::SystemVar, {}, {}, 7},
        {QStringLiteral("PAGE#"), ValueChoice::SystemVar, {}, {}, 0},
        {QStringLiteral("Table1.\"Missing\""), ValueChoice::ExpressionText, {}, {}, -1},
        {QStringLiteral("1 + 2"), ValueChoice::ExpressionText, {}, {}, -1},
        {QStringLiteral("  "), ValueChoice::Empty, {}, {}, -1},
    };
    for (const Case &c : cases) {
        const ValueChoice v = m.DecodeValue(c.value, datasets);
        EXPECT_EQ(v.kind, c.kind) << c.value.toStdString();
        EXPECT_EQ(v.Dataset, c.dataset) << c.value.toStdString();
        EXPECT_EQ(v.Field, c.field) << c.value.toStdString();
        EXPECT_EQ(v.SystemIndex, c.system) << c.value.toStdString();
    }
    EXPECT_EQ(SystemVariableTexts().at(7), QStringLiteral("Всего страниц"));

    // Under aliases the shown names are selected and the value keeps the
    // real ones.
    dict.FieldAliases.SetVariable(QStringLiteral("Table1"), QStringLiteral("Клиенты"));
    dict.FieldAliases.SetVariable(QStringLiteral("Table1.Name"), QStringLiteral("Имя"));
    const ValueChoice v = m.DecodeValue(QStringLiteral("Table1.\"Name\""), dict.GetDatasetList());
    EXPECT_EQ(v.Dataset, QStringLiteral("Клиенты"));
    EXPECT_EQ(v.Field, QStringLiteral("Имя"));
    EXPECT_EQ(m.FieldValue(QStringLiteral("Клиенты"), QStringLiteral("Имя")), QStringLiteral("Table1.\"Name\""));
}

// TreeDatasets lists the data sets placed on the alias list; ListDatasets lists the rest of the
// given names.
TEST_F(DictionaryEditorModelTest, AliasListEditsLeaveNoStrayEntries)
{
    DictionaryEditorModel m(dict);
    const QStringList all = {QStringLiteral("Table1"), QStringLiteral("Table2")};
    EXPECT_TRUE(m.TreeDatasets(all).isEmpty());
    EXPECT_EQ(m.ListDatasets(all), all);

    m.AddToTree(m.FieldAliases, QStringLiteral("Table1"));
    // Excluding and then re-including a field must leave only the data set's own "Table1=" entry
    // behind.
    m.SetFieldExcluded(QStringLiteral("Table1"), QStringLiteral("Name"), true);
    EXPECT_TRUE(m.IsFieldExcluded(QStringLiteral("Table1"), QStringLiteral("Name")));
    m.SetFieldExcluded(QStringLiteral("Table1"), QStringLiteral("Name"), false);
    EXPECT_FALSE(m.IsFieldExcluded(QStringLiteral("Table1"), QStringLiteral("Name")));
    EXPECT_EQ(entries(m.FieldAliases), QStringList{QStringLiteral("Table1=")});
    EXPECT_EQ(m.TreeDatasets(all), QStringList{QStringLiteral("Table1")});
    EXPECT_EQ(m.ListDatasets(all), QStringList{QStringLiteral("Table2")});

    // "<" takes the fields shown under the data set along.
    m.SetAlias(m.FieldAliases, QStringLiteral("Table1.Sum"), QStringLiteral("Сумма"));
    m.RemoveFromTree(m.FieldAliases, QStringLiteral("Table1"), {QStringLiteral("Name"), QStringLiteral("Sum")});
    EXPECT_EQ(m.FieldAliases.Count(), 0);

    // ">>" then "<<" gives every data set back and empties the list.
    for (const QString &d : all)
        m.AddToTree(m.FieldAliases, d);
    m.SetAlias(m.FieldAliases, QStringLiteral("Table2.X"), QStringLiteral("Икс"));
    // RemoveAll returns every data set it took off, and it also clears field entries such as
    // Table2.X.
    EXPECT_EQ(m.RemoveAll(m.FieldAliases), all);
    EXPECT_EQ(m.FieldAliases.Count(), 0);
    EXPECT_EQ(m.ListDatasets(all), all);

    // Shown text is "Name {Alias}"; text without braces is its own alias.
    EXPECT_EQ(DictionaryEditorModel::AliasedText(QStringLiteral("Table1"), QStringLiteral("Клиенты")),
              QStringLiteral("Table1 {Клиенты}"));
    EXPECT_EQ(DictionaryEditorModel::AliasOfText(QStringLiteral("Table1 {Клиенты}")), QStringLiteral("Клиенты"));
    EXPECT_EQ(DictionaryEditorModel::NameOfText(QStringLiteral("Table1 {Клиенты}")), QStringLiteral("Table1"));
    EXPECT_EQ(DictionaryEditorModel::AliasOfText(QStringLiteral("Table1")), QStringLiteral("Table1"));
}

} // namespace
