#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/accession_gap_request.h"
#include "features/collection_manager/domain/accession_register_export.h"
#include "features/collection_manager/domain/accession_register_query.h"
#include "features/collection_manager/domain/accession_register_selection.h"
#include "features/collection_manager/domain/accession_register_texts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// A register of `total` rows "r0".."r<n>" in the order a request answers them.
Json registerRows(int total) {
    Json rows = Json::array();
    for (int i = 0; i < total; ++i) {
        rows.push_back(Json{{"id", "r" + std::to_string(i)}, {"accessionNumber", "ACC-" + std::to_string(i)}});
    }
    return rows;
}

TEST(AccessionRegisterSelectionTest, CountsAcrossPagesWithExclusions) {
    AccessionRegisterSelection selection;
    selection.tickAll(true);
    selection.tick("r3", false);
    selection.tick("r7", false);
    EXPECT_EQ(selection.count(120), 118);
    // Ticking an excluded row again takes it back; the count follows the request's total.
    selection.tick("r7", true);
    EXPECT_EQ(selection.count(120), 119);
    EXPECT_FALSE(selection.contains("r3"));
    EXPECT_TRUE(selection.contains("r200"));

    // More exclusions than the new total (after a filter change): 0, never negative.
    for (int i = 10; i < 20; ++i) selection.tick("r" + std::to_string(i), false);
    EXPECT_EQ(selection.count(4), 0);

    // The ticked set of a page: its rows less the exclusions.
    const Json page = registerRows(5);
    EXPECT_EQ(selection.tickedOn(page), (std::set<std::string>{"r0", "r1", "r2", "r4"}));

    selection.tickAll(false);
    EXPECT_FALSE(selection.allMatching());
    EXPECT_EQ(selection.count(120), 0);
    selection.tick("r1", true);
    selection.tick("r2", true);
    selection.tick("r1", false);
    EXPECT_EQ(selection.count(120), 1);
    EXPECT_EQ(selection.tickedOn(page), (std::set<std::string>{"r2"}));
}

TEST(AccessionRegisterExportTest, SelectionExportReadsPagesOfOneHundredInOrderLessExclusions) {
    const Json all = registerRows(250);
    std::vector<std::pair<int, int>> requests;
    const AccessionRegisterPageReader read = [&](int limit, int offset) {
        requests.emplace_back(limit, offset);
        AccessionRegisterPageAnswer answer{Json::array(), 250};
        for (int i = offset; i < std::min(offset + limit, 250); ++i) answer.items.push_back(all[i]);
        return answer;
    };
    AccessionRegisterSelection selection;
    selection.tickAll(true);
    for (const char* id : {"r0", "r150", "r249"}) selection.tick(id, false);

    const Json rows = collectSelectedAccessionRows(read, 250, selection);
    EXPECT_EQ(requests, (std::vector<std::pair<int, int>>{{100, 0}, {100, 100}, {100, 200}}));
    ASSERT_EQ(rows.size(), 247u);
    EXPECT_EQ(rows.front()["id"], "r1");
    EXPECT_EQ(rows[148]["id"], "r149");
    EXPECT_EQ(rows[149]["id"], "r151");
    EXPECT_EQ(rows.back()["id"], "r248");

    // An answer without rows ends the reading early.
    requests.clear();
    const AccessionRegisterPageReader empty = [&](int limit, int offset) {
        requests.emplace_back(limit, offset);
        return AccessionRegisterPageAnswer{Json::array(), 250};
    };
    EXPECT_TRUE(collectSelectedAccessionRows(empty, 250, selection).empty());
    EXPECT_EQ(requests.size(), 1u);
}

TEST(AccessionRegisterExportTest, PayloadColumnsAndFileNames) {
    const Json payload = accessionExportPayload(registerRows(2), accessionRegisterTextsEnglish());
    EXPECT_EQ(payload["title"], "Accession Register");
    EXPECT_EQ(payload["row_count"], 2);
    ASSERT_EQ(payload["columns"].size(), 12u);
    EXPECT_EQ(payload["columns"][0], (Json{{"key", "accessionNumber"}, {"label", "Accession"}}));
    EXPECT_EQ(payload["columns"][6], (Json{{"key", "barcode"}, {"label", "Barcode / QR"}}));
    EXPECT_EQ(payload["columns"][11]["key"], "lastTransaction");
    EXPECT_EQ(payload["text"], Json::object());
    EXPECT_EQ(accessionExportPayload(Json::array(), accessionRegisterTextsArabic())["title"], "سجل القيد");

    EXPECT_EQ(accessionExportFileName("excel"), "accession-register.xlsx");
    EXPECT_EQ(accessionExportFileName("csv"), "accession-register.csv");
    EXPECT_EQ(accessionExportExtension("pdf"), "pdf");
}

TEST(AccessionRegisterQueryTest, EffectiveLibraryFiltersAndSort) {
    AccessionRegisterQuery query;
    // "All libraries" (no choice) keeps the active library; without one, every library.
    EXPECT_EQ(query.effectiveLibraryId(" L1 "), "L1");
    EXPECT_EQ(query.effectiveLibraryId(""), "");
    query.libraryFilter = " L2 ";
    EXPECT_EQ(query.effectiveLibraryId("L1"), "L2");

    EXPECT_EQ(query.activeFilterCount(), 1);
    query.status = "  ";  // blank counts as unset
    query.vendor = "Acme";
    query.category = "x";
    query.includeBlank = true;
    EXPECT_EQ(query.activeFilterCount(), 4);
    query.clearFilters();
    EXPECT_EQ(query.activeFilterCount(), 0);

    query.toggleSort("accessionNumber");
    EXPECT_FALSE(query.sortAscending);
    query.toggleSort("title");
    EXPECT_EQ(query.sortKey, "title");
    EXPECT_TRUE(query.sortAscending);

    EXPECT_EQ(accessionSortColumn("lastTransaction"), 13);
    EXPECT_EQ(accessionSortColumn("vendor"), std::nullopt);
}

TEST(AccessionRegisterQueryTest, DerivedValuesOfThePage) {
    EXPECT_EQ(accessionRegisterPageCount(0, 25), 1);
    EXPECT_EQ(accessionRegisterPageCount(120, 25), 5);
    EXPECT_EQ(accessionRegisterPageCount(100, 25), 4);
    EXPECT_EQ(accessionLoadTimeText(1234), "00:01:234");
    EXPECT_EQ(accessionLoadTimeText(61005), "01:01:005");

    const Json rows = Json::parse(R"([
        {"accessionNumber": "ACC-00012", "status": "available", "vendor": " beta "},
        {"accessionNumber": " 0042 ", "status": "Available", "vendor": "Alpha"},
        {"accessionNumber": "acc-7", "status": "available", "vendor": ""},
        {"accessionNumber": "B 9", "vendor": null}])");
    EXPECT_EQ(accessionRowOptions(rows, "vendor"), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_EQ(accessionPrefixOptions(rows), (std::vector<std::string>{"ACC-", "acc-", "B"}));
    EXPECT_EQ(accessionMergedOptions(accessionBaseStatuses(), accessionRowOptions(rows, "status")).back(), "Available");

    EXPECT_EQ(accessionCellText(Json{{"title", "   "}}, "title"), "-");
    EXPECT_EQ(accessionCellText(Json{{"price", 12.5}}, "price"), "12.5");
    EXPECT_EQ(accessionCoverReference(Json{{"imageUrl", " "}, {"coverUrl", " https://x/c.png "}}), "https://x/c.png");
    EXPECT_EQ(accessionCopyId(Json{{"id", 7}}), "7");
    EXPECT_EQ(accessionCopyId(Json{{"id", "a"}, {"copyId", "c"}}), "c");
    EXPECT_EQ(accessionAnswerItems(Json{{"items", Json::array({1, Json{{"a", 1}}})}}).size(), 1u);
}

TEST(AccessionRegisterQueryTest, HighlightKeepsTheLetterCaseOfEachOccurrence) {
    using Runs = std::vector<AccessionTextRun>;
    EXPECT_EQ(accessionHighlightRuns("Atlas of atlases", " ATLAS "),
              (Runs{{"Atlas", true}, {" of ", false}, {"atlas", true}, {"es", false}}));
    EXPECT_EQ(accessionHighlightRuns("Atlas", "  "), (Runs{{"Atlas", false}}));
    EXPECT_EQ(accessionHighlightRuns("abc", "abc"), (Runs{{"abc", true}, {"", false}}));
}

TEST(AccessionGapRequestTest, InputsBecomeTheRequest) {
    EXPECT_EQ(accessionGapRequest("  ", "ACC", "1", "9"), std::nullopt);
    const auto open = accessionGapRequest(" L1 ", "  ", " ", "");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->libraryId, "L1");
    EXPECT_EQ(open->prefix, "");
    EXPECT_EQ(open->start, std::nullopt);
    EXPECT_EQ(open->end, std::nullopt);
    const auto range = accessionGapRequest("L1", " ACC- ", " 10 ", "200");
    EXPECT_EQ(range->prefix, "ACC-");
    EXPECT_EQ(range->start, "10");
    EXPECT_EQ(range->end, "200");

    EXPECT_EQ(accessionGapNumberInput("12a3-4"), "1234");
    EXPECT_EQ(accessionGapNumberInput("1234567890123"), "123456789");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
