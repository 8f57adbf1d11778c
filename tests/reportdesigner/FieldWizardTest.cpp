// The database-field wizard: the fields dialog's answer turned into the block
// (captions and display widths from the data set, the bands' data source),
// the block's placement in each arrangement, and when the wizard does
// nothing.

#include "DesignFixture.h"

#include "platform/db/MemoryTable.h"
#include "reportdesigner/core/FieldWizard.h"
#include "reports/model/DataSets.h"
#include "reports/model/ReportFiles.h"

using namespace designtest;
namespace db = platform::db;

namespace {

// Every character 7 units wide, bold or not.
class SevenUnits : public platform::gdi::TextMeasuring {
public:
    std::unique_ptr<platform::gdi::TextMeasurer> measurer(const platform::gdi::LogFont &, int spacing) override
    {
        return std::make_unique<platform::gdi::FixedWidthMeasurer>(7, spacing);
    }
};

class FieldWizardRun : public DesignFixture {
protected:
    FieldWizardRun()
    {
        form = lib.Components.AddContainer(QStringLiteral("Form1"));
        form->Add(QStringLiteral("Table1"))->DataSet = &table;
        source.SetDataSet(&table);
        form->Add(QStringLiteral("frDBDataSet1"))->ReportDataset = &source;
        report.Owner = form;
        page().MarginLeft = page().MarginTop = page().MarginRight = 40;
    }
    ~FieldWizardRun() override { lib.Components.Clear(); }

    FieldWizardChoice choice(bool horizontal, bool headers, bool bands) const
    {
        FieldWizardChoice c;
        c.DataSet = QStringLiteral("Table1");
        c.Component = form->Find(QStringLiteral("Table1"));
        c.Fields = QStringList{QStringLiteral("NAME"), QStringLiteral("WIDTH")};
        c.Horizontal = horizontal;
        c.Headers = headers;
        c.Bands = bands;
        return c;
    }
    std::vector<TfrView *> run(const std::optional<FieldWizardChoice> &answer, int *asked = nullptr)
    {
        return RunFieldWizard(*controller, reports::FileDictionary(report), [&]() {
            if (asked)
                ++*asked;
            return answer;
        });
    }

    // A text field of 20 characters and a dBase number 6 wide; closed, as a
    // data set is until a report reads it.
    db::MemoryTable table{db::FieldDefs{{QStringLiteral("NAME"), db::FieldType::String, 20, 0},
                                        {QStringLiteral("WIDTH"), db::FieldType::Float, 6, 1}},
                          {{QStringLiteral("улица Садовая"), 12.5}}};
    reports::DBDataSet source;
    reports::Component *form = nullptr;
    SevenUnits measuring;
    reports::ScopedLibraryService<platform::gdi::TextMeasuring> measuringScope{lib.Measuring, measuring};
};

TEST_F(FieldWizardRun, PlacesTheBlockInEachArrangement)
{
    // Grid 4, 96 x 20 objects from (40, 40). Headers "NAME   " 49 -> 48 and
    // "WIDTH   " 56; data 20 x 7 = 140 and 6 x 7 = 42 -> 40.
    struct BandBox {
        int type, top, height;
        bool operator==(const BandBox &) const = default;
    };
    struct Case {
        bool horizontal, headers, bands;
        std::vector<ObjectBox> texts;
        std::vector<BandBox> bands_;
    };
    const Case cases[] = {
        {true, true, true,
         {{40, 40, 48, 20}, {40, 112, 140, 20}, {184, 40, 56, 20}, {184, 112, 40, 20}},
         {{reports::btPageHeader, 40, 20}, {reports::btMasterData, 112, 20}}},
        {false, true, true,
         {{40, 40, 48, 20}, {96, 40, 140, 20}, {40, 64, 56, 20}, {104, 64, 40, 20}},
         {{reports::btMasterData, 40, 44}}},
        {true, false, true, {{40, 40, 140, 20}, {184, 40, 40, 20}}, {{reports::btMasterData, 40, 20}}},
        {false, false, true, {{40, 40, 140, 20}, {40, 64, 40, 20}}, {{reports::btMasterData, 40, 44}}},
        {true, true, false, {{40, 40, 48, 20}, {40, 112, 140, 20}, {184, 40, 56, 20}, {184, 112, 40, 20}}, {}},
        {false, false, false, {{40, 40, 140, 20}, {40, 64, 40, 20}}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.horizontal << k.headers << k.bands);
        page().Clear();
        host.insertionsRecorded = 0;
        DesignController &c = start();
        const std::vector<TfrView *> made = run(choice(k.horizontal, k.headers, k.bands));
        std::vector<ObjectBox> texts;
        std::vector<BandBox> bands;
        for (TfrView *v : made) {
            if (auto *b = AsBand(v)) {
                bands.push_back({b->GetBandType(), b->Top, b->Height});
                if (b->GetBandType() == reports::btMasterData)
                    EXPECT_EQ(b->DisplayFormatText, "frDBDataSet1");
            } else {
                texts.push_back(boxOf(*v));
            }
        }
        EXPECT_EQ(texts, k.texts);
        EXPECT_TRUE(bands == k.bands_);
        // Headers are the field names in bold; data texts name data set and field.
        const auto &first = static_cast<TfrMemoView &>(*made.front());
        EXPECT_EQ(first.Memo, k.headers ? QStringList{"NAME"} : QStringList{"[Table1.\"NAME\"]"});
        EXPECT_EQ((first.Font.Style & 2) != 0, k.headers);
        EXPECT_EQ(c.SelectedCount(), static_cast<int>(made.size()));
        EXPECT_EQ(host.insertionsRecorded, 1) << "one insertion for the whole block";
        EXPECT_FALSE(table.active()) << "the closed data set is closed again";
    }
}

TEST_F(FieldWizardRun, DoesNothingWithoutAnAnswerOrOnADialogPage)
{
    start();
    int asked = 0;
    EXPECT_TRUE(run(std::nullopt, &asked).empty()) << "cancelled";
    FieldWizardChoice none = choice(true, true, true);
    none.Fields.clear();
    EXPECT_TRUE(run(none, &asked).empty()) << "no field selected";
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(page().Objects.empty());
    EXPECT_EQ(host.insertionsRecorded, 0);

    // Neither on a dialog page nor where objects may not be created is the
    // dialog asked.
    controller->SetRestrictions(drDontCreateObj);
    EXPECT_TRUE(run(choice(true, true, true), &asked).empty());
    controller->SetRestrictions(0);
    page().PageType = 1;
    EXPECT_TRUE(run(choice(true, true, true), &asked).empty());
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(page().Objects.empty());
}

TEST_F(FieldWizardRun, FieldsAreLookedUpUnderTheirShortNames)
{
    // A field shown under an alias is found under its own name; one the data
    // set does not have keeps its listed name and the width of 6 characters.
    reports::DataDictionary &dict = *reports::FileDictionary(report);
    dict.FieldAliases.SetVariable(QStringLiteral("Table1"), QStringLiteral("Улицы"));
    dict.FieldAliases.SetVariable(QStringLiteral("Table1.NAME"), QStringLiteral("Название"));
    FieldWizardChoice c = choice(true, true, true);
    c.DataSet = QStringLiteral("Улицы");
    c.Fields = QStringList{QStringLiteral("Название"), QStringLiteral("Нет такого")};
    const FieldBlockRequest r = MakeFieldBlockRequest(lib, &dict, c);
    ASSERT_EQ(r.Fields.size(), 2u);
    EXPECT_EQ(r.Fields[0].Field, "Название");
    EXPECT_EQ(r.Fields[0].Label, "NAME");
    EXPECT_EQ(r.Fields[0].DisplayWidth, 20);
    EXPECT_EQ(r.Fields[1].Label, "Нет такого");
    EXPECT_EQ(r.Fields[1].DisplayWidth, 0);
    EXPECT_EQ(r.DataSet, "Улицы");
    EXPECT_EQ(r.DataSource, "frDBDataSet1");
}

TEST_F(FieldWizardRun, TheDataSourceIsNamedFromTheReportOwner)
{
    // A report data set in another container is reached through it; a data
    // set no report data set reads gives none.
    reports::Component *module = lib.Components.AddContainer(QStringLiteral("Module"));
    db::MemoryTable other{db::FieldDefs{{QStringLiteral("A"), db::FieldType::Integer, 0, 0}}};
    reports::DBDataSet otherSource;
    otherSource.SetDataSet(&other);
    module->Add(QStringLiteral("frOther"))->ReportDataset = &otherSource;
    EXPECT_EQ(ReportDataSourceName(lib, &table), "frDBDataSet1");
    EXPECT_EQ(ReportDataSourceName(lib, &other), "Module.frOther");
    db::MemoryTable alone{db::FieldDefs{{QStringLiteral("A"), db::FieldType::Integer, 0, 0}}};
    EXPECT_EQ(ReportDataSourceName(lib, &alone), "");
    EXPECT_EQ(ReportDataSourceName(lib, nullptr), "");
}

} // namespace
