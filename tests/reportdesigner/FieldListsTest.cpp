// The database fields window's lists without the window: what is listed,
// what is selected on opening and the result it hands to the surface.

#include "reportdesigner/core/FieldLists.h"

#include <gtest/gtest.h>

namespace {

using namespace reportdesigner;

// Two data sets and one category. Customers has two fields, every other data set the single field
// "No", and every category the single variable.
FieldSource demoSource()
{
    FieldSource s;
    s.Datasets = [] { return QStringList{QStringLiteral("Customers"), QStringLiteral("Orders")}; };
    s.Categories = [] { return QStringList{QStringLiteral("Итоги")}; };
    s.Fields = [](const QString &d) {
        return d == QStringLiteral("Customers") ? QStringList{QStringLiteral("Name"), QStringLiteral("City")}
                                                : QStringList{QStringLiteral("No")};
    };
    s.Variables = [](const QString &) { return QStringList{QStringLiteral("Сумма")}; };
    return s;
}

TEST(FieldLists, AFieldGivesItsDatasetAndQuotedNameAVariableItsBareName)
{
    FieldLists lists(demoSource());
    lists.Fill(QString());
    // The upper list holds the two data sets followed by the category, which is marked as a
    // variable entry.
    ASSERT_EQ(lists.Upper().size(), 3u);
    EXPECT_TRUE(lists.Upper()[2].Variable) << "categories follow the data sets";
    EXPECT_EQ(lists.UpperIndex(), 0);
    ASSERT_EQ(lists.Lower().size(), 2u);
    // chosen starts with a sentinel, so the test can see TakeResult leave it alone while nothing
    // in the lower list is selected. last still receives the selected data set.
    QString last, chosen = QStringLiteral("unchanged");
    lists.TakeResult(last, chosen);
    EXPECT_EQ(last, QStringLiteral("Customers"));
    EXPECT_EQ(chosen, QStringLiteral("unchanged")) << "no field selected";
    lists.SelectLower(1);
    lists.TakeResult(last, chosen);
    // A field is handed over as its data set, a dot and the field name in double quotes.
    EXPECT_EQ(chosen, QStringLiteral("Customers.\"City\""));

    // Selecting the category refills the lower list with its variables. A variable is handed over
    // bare, and the category becomes the remembered name.
    lists.SelectUpper(2);
    ASSERT_EQ(lists.Lower().size(), 1u);
    EXPECT_TRUE(lists.Lower()[0].Variable);
    lists.SelectLower(0);
    lists.TakeResult(last, chosen);
    EXPECT_EQ(chosen, QStringLiteral("Сумма"));
    EXPECT_EQ(last, QStringLiteral("Итоги"));
}

TEST(FieldLists, OpeningSelectsTheRememberedDatasetOrTheFirst)
{
    FieldLists lists(demoSource());
    // Fill selects the remembered data set by name and fills the lower list from it. A name that
    // is no longer listed falls back to index 0.
    lists.Fill(QStringLiteral("Orders"));
    EXPECT_EQ(lists.UpperIndex(), 1);
    EXPECT_EQ(lists.Lower().size(), 1u);
    lists.Fill(QStringLiteral("Vanished"));
    EXPECT_EQ(lists.UpperIndex(), 0);

    // Without data sets both lists are empty and the result stays.
    FieldLists empty(DictionarySource(nullptr, true));
    empty.Fill(QStringLiteral("Orders"));
    EXPECT_TRUE(empty.Upper().empty());
    EXPECT_TRUE(empty.Lower().empty());
    // Both outputs are preset to values from an earlier choice, to show that with nothing listed
    // TakeResult overwrites neither.
    QString last = QStringLiteral("Orders"), chosen = QStringLiteral("Orders.\"No\"");
    empty.TakeResult(last, chosen);
    EXPECT_EQ(last, QStringLiteral("Orders"));
    EXPECT_EQ(chosen, QStringLiteral("Orders.\"No\""));
}

} // namespace
