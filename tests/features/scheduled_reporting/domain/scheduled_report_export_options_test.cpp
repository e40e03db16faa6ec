#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/services/reporting_definition_catalog.h"
#include "features/reports/domain/localized_report_name.h"
#include "features/scheduled_reporting/domain/scheduled_report_export_options.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

Json valuesIn(const std::string& locale, Json exportOptions = Json{{"paper", "A4"}, {"orientation", "portrait"}}) {
    return Json{{"locale", locale}, {"exportOptions", std::move(exportOptions)}};
}

Json titlesDefinition() {
    return Json{{"key", "collection.titles"},
                {"name", "Titles by Category"},
                {"module", "collection"},
                {"dataset", "collection_titles"},
                {"description", "Review titles by category."},
                {"columns", {{{"key", "title"}, {"label", "Title"}}, {{"key", "titles"}, {"label", "Title Count"}},
                             {{"key", "isbn"}}}}};
}

std::vector<std::string> keysOf(const Json& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.items()) keys.push_back(key);
    return keys;
}

TEST(ScheduledReportExportOptions, EnglishKeepsTheNamesAndFiguresAndColumnsKeepTheirOwnLabels) {
    const Json report{{"name", "My saved view"}, {"reportDefinition", titlesDefinition()}};
    const Json options = scheduledReportExportOptions(report, valuesIn("en", {{"paper", "A3"}, {"include_chart", false}}));
    EXPECT_EQ(options["paper"], "A3");
    EXPECT_EQ(options["include_chart"], false);
    EXPECT_EQ(options["localized_title"], "Titles by Category");
    const Json& labels = options["localized_labels"];
    EXPECT_EQ(labels["title"], "Title");
    EXPECT_EQ(labels["isbn"], "isbn");       // no label: the key
    EXPECT_EQ(labels["titles"], "Title Count");  // a figure of the same key leaves the column's label
    EXPECT_FALSE(labels.contains("available"));
    EXPECT_EQ(options["localized_kpi_labels"]["titles"], "Titles");
    EXPECT_EQ(options["localized_kpi_labels"]["available"], "Available");
    EXPECT_EQ(options["localized_description"], "Review titles by category.");
    EXPECT_EQ(keysOf(options["export_text"]),
              (std::vector<std::string>{"total", "unassigned", "other", "report_details", "generated_on",
                                        "generated_by", "organization", "library", "libraries", "summary",
                                        "chart_data", "label", "value", "detailed_data", "date", "any", "search",
                                        "sort", "group_by", "no_filters"}));
    EXPECT_EQ(options["export_text"]["total"], "Total");
    EXPECT_EQ(options["export_text"]["no_filters"], "No filters applied");
}

TEST(ScheduledReportExportOptions, BengaliAndArabicSendTheSameKeysInTheirOwnWords) {
    const Json report{{"reportDefinition", titlesDefinition()}};
    const Json bengali = scheduledReportExportOptions(report, valuesIn("bn"));
    const Json arabic = scheduledReportExportOptions(report, valuesIn("ar"));
    EXPECT_EQ(keysOf(bengali["export_text"]), keysOf(arabic["export_text"]));
    EXPECT_EQ(keysOf(bengali["localized_labels"]), keysOf(arabic["localized_labels"]));
    int differing = 0;
    for (const auto& [key, text] : bengali["export_text"].items()) differing += text != arabic["export_text"][key];
    EXPECT_GE(differing, 18);
    EXPECT_EQ(bengali["export_text"]["report_details"], "রিপোর্টের বিবরণ");
    EXPECT_EQ(arabic["export_text"]["any"], "أي تاريخ");
    EXPECT_EQ(arabic["export_text"]["total"], localizedReportName("ar", "Total"));
    EXPECT_EQ(arabic["localized_title"], localizedReportName("ar", "Titles by Category"));
}

TEST(ScheduledReportExportOptions, TheCatalogueSuppliesADefinitionTheReportDoesNotCarry) {
    const ReportDefinition first = ReportingDefinitionCatalog::forModule("circulation").front();
    const Json found = scheduledReportExportOptions(
        Json{{"name", "Saved"}, {"module", "circulation"}, {"reportKey", first.key}, {"reportDefinition", Json::object()}},
        valuesIn("en"));
    EXPECT_EQ(found["localized_title"], first.name);
    EXPECT_FALSE(found["localized_labels"].empty());

    const Json missing =
        scheduledReportExportOptions(Json{{"name", "Saved"}, {"module", "circulation"}, {"reportKey", "no.such"}},
                                     valuesIn("en"));
    EXPECT_EQ(missing["localized_title"], "Saved");
    EXPECT_TRUE(missing["localized_labels"].empty());
    EXPECT_EQ(missing["export_text"].size(), 20u);
    EXPECT_EQ(scheduledReportExportOptions(Json::object(), valuesIn("en"))["localized_title"], "");
}

TEST(ScheduledReportExportOptions, AnUnsupportedLanguageIsRefused) {
    EXPECT_THROW(scheduledReportExportOptions(Json::object(), valuesIn("fr")), std::invalid_argument);
    EXPECT_THROW(scheduledReportExportOptions(Json::object(), valuesIn("")), std::invalid_argument);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
