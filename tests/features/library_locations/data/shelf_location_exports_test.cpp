#include <gtest/gtest.h>

#include <stdexcept>

#include "features/library_locations/data/shelf_location_exports.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

Json englishLabels() {
    return {{"organization", "Organization"},           {"library", "Library"},
            {"generatedAt", "Generated at"},            {"selectedLocations", "Selected locations"},
            {"totalItems", "Total items"},              {"location", "Shelf Location"},
            {"items", "Items"},                         {"description", "Description"}};
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find("\r\n", start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return out;
        start = end + 2;
    }
}

TEST(ShelfLocationsExport, CsvBytesQuoteAndGuardEveryCell) {
    const std::vector<Json> rows = {
        {{"location", "A-1 / East"}, {"items", 3}, {"description", "=SUM(A1)"}},
        {{"location", " -12"}, {"items", 0}, {"description", "a=b"}},
        {{"location", "Shelf \"A\""}, {"description", "N/A"}},
    };
    const std::string csv = ShelfLocationsExport::csv(englishLabels(), "Main Library", "City Trust", rows, "Shelf Locations Report");
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(csv.substr(csv.size() - 2), "\r\n");
    const auto all = lines(csv.substr(3));
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all[0], "\"Shelf Locations Report\"");
    EXPECT_EQ(all[1], "\"Organization\",\"City Trust\"");
    EXPECT_EQ(all[2], "\"Library\",\"Main Library\"");
    EXPECT_EQ(all[3].rfind("\"Generated at\",\"", 0), 0u);
    EXPECT_EQ(all[4], "\"Selected locations\",\"3\"");
    EXPECT_EQ(all[5], "\"Total items\",\"3\"");
    EXPECT_EQ(all[6], "");
    EXPECT_EQ(all[7], "\"Shelf Location\",\"Items\",\"Description\"");
    EXPECT_EQ(all[8], "\"A-1 / East\",\"3\",\"'=SUM(A1)\"");
    EXPECT_EQ(all[9], "\"' -12\",\"0\",\"a=b\"");
    EXPECT_EQ(all[10], "\"Shelf \"\"A\"\"\",\"\",\"N/A\"");
}

TEST(ShelfLocationsExport, EmptySelectionStillHasItsHeaderAndBadCountsAreRefused) {
    const auto all = lines(ShelfLocationsExport::csv(Json::object(), "L", "O", {}, "T").substr(3));
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[4], "\"\",\"0\"");  // a missing label is an empty cell
    EXPECT_EQ(all[7], "\"\",\"\",\"\"");
    const std::vector<Json> bad = {{{"location", "A"}, {"items", "3"}}};
    EXPECT_THROW(ShelfLocationsExport::csv(englishLabels(), "L", "O", bad, "T"), std::invalid_argument);
    EXPECT_THROW(ShelfLocationsExport::payload(englishLabels(), "L", "en", "O", bad, "T"), std::invalid_argument);
}

TEST(ShelfLocationsExport, ReportPayloadCarriesFiguresAndNeedsItsLabels) {
    const std::vector<Json> rows = {{{"location", "A"}, {"items", 2}, {"description", "N/A"}},
                                    {{"location", "B"}, {"items", 5}, {"description", "N/A"}}};
    const Json payload = ShelfLocationsExport::payload(englishLabels(), "Main", "ar", "Trust", rows, "Report");
    EXPECT_EQ(payload["columns"][1], (Json{{"key", "items"}, {"label", "Items"}}));
    EXPECT_EQ(payload["kpis"][0]["value"], 2);
    EXPECT_EQ(payload["kpis"][1]["value"], 7);
    EXPECT_EQ(payload["locale"], "ar");
    EXPECT_EQ(payload["options"]["orientation"], "landscape");
    EXPECT_TRUE(payload["options"]["include_summary"].get<bool>());
    Json missing = englishLabels();
    missing.erase("totalItems");
    EXPECT_THROW(ShelfLocationsExport::payload(missing, "Main", "en", "Trust", rows, "Report"), std::invalid_argument);
}

TEST(ShelfItemsExport, CsvIsTheReportTableWithoutTitleLines) {
    const std::vector<shelf_items::ShelfItemsColumn> columns = {{"title", "Collections"}, {"status", "Status"}};
    const std::vector<Json> rows = {{{"title", "Say \"hi\""}, {"status", "Issued"}}};
    const Json payload = ShelfItemsExport::payload(columns, "en", rows, "View Items - A-1");
    EXPECT_EQ(payload["localized_labels"], (Json{{"title", "Collections"}, {"status", "Status"}}));
    EXPECT_FALSE(payload["options"]["include_summary"].get<bool>());
    EXPECT_EQ(payload["organization_name"], "");
    const std::string csv = ShelfItemsExport::build(columns, "csv", "en", rows, "View Items - A-1");
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    const auto all = lines(csv.substr(3));
    ASSERT_GE(all.size(), 2u);
    EXPECT_NE(all[0].find("Collections"), std::string::npos);
    EXPECT_NE(all[1].find("Say \"\"hi\"\""), std::string::npos);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
