#include "features/reports/domain/localized_report_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "core/database/sqlite/modules/reporting/report_dataset_groups.h"
#include "core/database/sqlite/modules/reporting/report_datasets.h"
#include "core/reports/report_export_values.h"
#include "core/services/reporting_definition_catalog.h"
#include "features/reports/domain/report_name_table.h"
#include "features/reports/domain/report_workspace_rules.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(LocalizedReportName, TranslatesWholeNamesAndJoinedPartsAndLeavesTheRestAsWritten) {
    struct Case {
        const char* language;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        // Not a catalogue name: its parts are translated and joined in each language's order.
        {"bn", "Overdue Items by Member", "সদস্য অনুযায়ী মেয়াদোত্তীর্ণ আইটেম"},
        {"ar", "Overdue Items by Member", "المواد المتأخرة حسب العضو"},
        // A catalogue name as a whole, not part by part.
        {"bn", "Active vs Inactive Members", "সক্রিয় বনাম নিষ্ক্রিয় সদস্য"},
        {"ar", "Current Loans", "الإعارات الحالية"},
        {"ar", "Member Type vs Guest", "نوع العضو مقابل الضيف"},
        // An unknown phrase, or a known one joined to an unknown one, stays as written.
        {"bn", "Shelf Dust Levels", "Shelf Dust Levels"},
        {"ar", "Overdue Items by Shelf Dust", "Overdue Items by Shelf Dust"},
        {"en", "Overdue Items by Member", "Overdue Items by Member"},
        {"fr", "Current Loans", "Current Loans"},
        {"", "Current Loans", "Current Loans"},
        {"bn", "", ""},
        {"ar", " by ", " by "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localizedReportName(c.language, c.text), c.expected) << c.language << ": " << c.text;
    }
}

// Every name, category and column label the catalogue shows has both translations, and the table
// names each English text once (a second entry would never be read).
TEST(LocalizedReportName, TheTableCoversTheWholeCatalogueOnce) {
    std::set<std::string_view> english;
    for (const auto& entry : report_names::translations()) {
        EXPECT_TRUE(english.insert(entry.english).second) << "twice: " << entry.english;
        EXPECT_FALSE(entry.bengali.empty() || entry.arabic.empty()) << entry.english;
    }
    for (const auto& module : ReportingDefinitionCatalog::modules()) {
        for (const auto& definition : ReportingDefinitionCatalog::forModule(module)) {
            std::vector<std::string> texts = {definition.name, ReportingDefinitionCatalog::columnLabel(definition.category)};
            for (const auto& column : definition.defaultColumns) texts.push_back(ReportingDefinitionCatalog::columnLabel(column));
            for (const auto& filter : definition.filters) {
                if (filter != "date_from" && filter != "date_to") texts.push_back(report_workspace::filterLabel(filter));
            }
            for (const auto& text : texts) {
                EXPECT_NE(localizedReportName("bn", text), text) << definition.key << ": " << text;
                EXPECT_NE(localizedReportName("ar", text), text) << definition.key << ": " << text;
            }
        }
    }
}

// The codes the ledger reports show and offer in their choice lists (statuses, methods, kinds)
// read in Bengali and Arabic, as the cells and the filters label them.
TEST(LocalizedReportName, EveryLedgerCodeAndFigureReadsInBengaliAndArabic) {
    namespace codes = ReportDatasets::groups::codes;
    for (const auto* list : {&codes::paymentMethods(), &codes::ledgerStatuses(), &codes::invoiceStatuses(),
                             &codes::directions(), &codes::donationKinds(), &codes::visitorTypes(),
                             &codes::visitStatuses()}) {
        for (const auto& code : *list) {
            const std::string label = report_export::codeLabel(code);
            for (const char* language : {"bn", "ar"}) {
                const std::string shown = localizedReportName(language, label);
                EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
                    << language << ": " << code << " reads " << shown;
            }
        }
    }
    // And so do the figures every report shows above its table.
    for (const auto& dataset : ReportDatasets::all()) {
        for (const auto& figure : dataset.figures) {
            EXPECT_NE(localizedReportName("bn", figure.label), figure.label) << dataset.name << ": " << figure.key;
            EXPECT_NE(localizedReportName("ar", figure.label), figure.label) << dataset.name << ": " << figure.key;
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(LocalizedReportDescription, EveryCatalogueDescriptionReadsInBengaliAndArabic) {
    std::size_t checked = 0;
    for (const auto& definition : ReportingDefinitionCatalog::definitions()) {
        if (definition.description.empty()) continue;
        SCOPED_TRACE(definition.description);
        for (const char* language : {"bn", "ar"}) {
            const std::string text = localizedReportDescription(language, definition.description);
            EXPECT_NE(text, definition.description);
            EXPECT_FALSE(std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z'); })) << text;
        }
        EXPECT_EQ(localizedReportDescription("en", definition.description), definition.description);
        ++checked;
    }
    EXPECT_GT(checked, 100u);
    EXPECT_EQ(localizedReportDescription("ar", "Review posted rental income."), "راجع دخل التأجير المرحّل.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
