#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/catalogue_queries_seed.h"
#include "core/database/sqlite/modules/collection_items/category_options.h"
#include "core/database/sqlite/modules/collection_items/copy_page_query.h"
#include "core/database/sqlite/modules/collection_items/periodical_summary.h"
#include "core/errors/errors.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::CollectionListFilter;

class CollectionListQueryTest : public CatalogueQueryTest {};

TEST_F(CollectionListQueryTest, PagesCountsAndSortsByTitleWithStoredKeys) {
    itemWithTitle("Cosmos", {"L1"}, copyRows(1, "C-"));
    itemWithTitle("Atlas", {"L1"}, copyRows(2, "A-"));
    itemWithTitle("Babel", {"L2"});
    const Json rows = page({});
    EXPECT_EQ(titles(rows), (std::vector<std::string>{"Atlas", "Babel", "Cosmos"}));
    EXPECT_EQ(count({}), 3);
    EXPECT_EQ(rows[0]["copies"], 2);
    EXPECT_EQ(rows[0]["libraryAccess"], "Main");
    EXPECT_EQ(rows[2]["status"], "available");

    // A library override of the title reorders through the stored key.
    exec("UPDATE library_catalogs SET local_metadata_json = json_set(local_metadata_json, "
         "'$.dataFields.basic.title', 'Zebra') WHERE id = ?",
         {rows[0]["id"].get<std::string>()});
    EXPECT_EQ(titles(page({})), (std::vector<std::string>{"Babel", "Cosmos", "Zebra"}));
}

TEST_F(CollectionListQueryTest, SearchTakesPercentAndUnderscoreLiterallyInEveryMode) {
    itemWithTitle("Growth 50% faster", {"L1"});
    itemWithTitle("Growth 505 faster", {"L1"});
    itemWithTitle("A_1 notes", {"L1"});
    itemWithTitle("AB1 notes", {"L1"});
    struct Case {
        std::string search, field, match;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"50%", "all", "contains", {"Growth 50% faster"}},
        {"a_1", "title", "starts", {"A_1 notes"}},
        {"a_1 NOTES", "title", "exact", {"A_1 notes"}},
        {"ab1", "unknown-field", "", {"AB1 notes"}},
        // A NUL is dropped before SQLite's LIKE sees the text.
        {std::string("A_1\0", 4), "title", "starts", {"A_1 notes"}},
    };
    for (const auto& c : cases) {
        CollectionListFilter filter;
        filter.search = c.search;
        filter.searchField = c.field;
        filter.searchMatch = c.match;
        EXPECT_EQ(titles(page(filter)), c.expected) << c.search.substr(0, 20) << " " << c.field;
        EXPECT_EQ(count(filter), static_cast<std::int64_t>(c.expected.size())) << c.search.substr(0, 20);
    }
    // Text over the search bound is refused with its sentence before any SQL: no "pattern too
    // complex", no engine message, no silent cut to an empty list.
    for (const std::string& search : {std::string(50'000, 'x'), std::string(1'000'000, '%')}) {
        CollectionListFilter filter;
        filter.search = search;
        try {
            count(filter);
            ADD_FAILURE() << "an over-long search was run";
        } catch (const StateError& refusal) {
            EXPECT_STREQ(refusal.what(), "Search text can be at most 500 characters.");
        }
    }
}

TEST_F(CollectionListQueryTest, ExactBarcodeAndAccessionSearchesReadCurrentIdentifiers) {
    Json rows = copyRows(1, "ACC-");
    rows[0]["barcode"] = "BC-777";
    itemWithTitle("Found", {"L1"}, rows);
    itemWithTitle("Other", {"L1"}, copyRows(1, "ZZ-"));
    for (const auto& [field, term] : std::vector<std::pair<std::string, std::string>>{
             {"barcode", "bc-777"}, {"accession", "ACC-1"}, {"identifier", "acc-1"}}) {
        CollectionListFilter filter;
        filter.search = term;
        filter.searchField = field;
        filter.searchMatch = "exact";
        EXPECT_EQ(titles(page(filter)), std::vector<std::string>{"Found"}) << field;
    }
}

TEST_F(CollectionListQueryTest, StatusMaterialModesAndLimits) {
    const Json issued = itemWithTitle("Issued one", {"L1"}, copyRows(1, "I-"));
    itemWithTitle("Journal", {"L1"}, copyRows(1, "J-"), "journal");
    itemWithTitle("Video", {"L1"}, Json::array(), "dvd");
    exec("UPDATE library_catalog_copy_summary SET issued_count = 1 WHERE library_catalog_id = ?",
         {issued["id"].get<std::string>()});

    CollectionListFilter status;
    status.status = "  ISSUED ";
    EXPECT_EQ(titles(page(status)), std::vector<std::string>{"Issued one"});
    status.status = "Available";
    EXPECT_EQ(titles(page(status)), (std::vector<std::string>{"Issued one", "Journal"}));

    CollectionListFilter exclude;
    exclude.materialTypeKeys = {" journal", "dvd", "journal", ""};
    exclude.materialTypeMode = "exclude";
    EXPECT_EQ(titles(page(exclude)), std::vector<std::string>{"Issued one"});
    EXPECT_EQ(count(exclude), 1);
    exclude.materialType = "dvd";  // a single type wins over the key set
    EXPECT_EQ(titles(page(exclude)), std::vector<std::string>{"Video"});

    for (int i = 0; i < 102; ++i) itemWithTitle("Bulk " + std::to_string(1000 + i), {"L2"});
    EXPECT_EQ(page({}, 500).size(), 100u);
    EXPECT_EQ(page({}, 0).size(), 105u);
    EXPECT_EQ(count({}), 105);
}

TEST_F(CollectionListQueryTest, ChosenLibraryListsUnheldRecordsAsVirtualRowsWithOwners) {
    itemWithTitle("Held in main", {"L1"}, copyRows(1, "B-"));
    itemWithTitle("Only branch", {"L2"}, copyRows(1, "O-"));
    CollectionListFilter filter;
    filter.libraryId = "L1";
    const Json rows = page(filter);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(count(filter), 2);
    const Json& virtualRow = rows[1];
    EXPECT_EQ(virtualRow["title"], "Only branch");
    EXPECT_EQ(virtualRow["id"], "tenant-catalog:" + virtualRow["tenantCatalogId"].get<std::string>() + ":library:L1");
    EXPECT_EQ(virtualRow["libraryIds"], Json::array({"L1"}));
    EXPECT_EQ(virtualRow["owningLibraries"], Json::parse(R"([{"id":"L2","name":"Branch"}])"));
    EXPECT_EQ(virtualRow["circulationRules"], Json::object());

    const auto ids = collectionItems().itemList().getCollectionItemIds(kTenant, filter, 5000, 0);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), virtualRow["id"].get<std::string>()), ids.end());

    filter.search = "B-1";
    filter.searchField = "accession";
    EXPECT_EQ(titles(page(filter)), std::vector<std::string>{"Held in main"});

    filter = {};
    filter.libraryId = "L9";  // another organization's library
    store().setCurrentActorContext(true, {}, std::string("local-admin"));
    EXPECT_EQ(page(filter).size(), 0u);
}

TEST_F(CollectionListQueryTest, RestrictedActorsSeeTheirLibrariesOnly) {
    itemWithTitle("Main book", {"L1"});
    itemWithTitle("Branch book", {"L2"});
    restrictTo({"L1"});
    EXPECT_EQ(titles(page({})), std::vector<std::string>{"Main book"});
    EXPECT_EQ(count({}), 1);
    CollectionListFilter other;
    other.libraryId = "L2";
    EXPECT_EQ(errorOf([&] { page(other); }), "The current staff account cannot access this library.");
    restrictTo({});
    EXPECT_EQ(page({}).size(), 0u);
    EXPECT_EQ(count({}), 0);
    EXPECT_TRUE(collectionItems().itemList().getCollectionItemIds(kTenant, {}, 10, 0).empty());
}

// Select-all reads the ids page by page with the count: the pages join up to every match, and
// any write between two pages (a delete, a new record, a changed title) shows in the next page
// and count.
TEST_F(CollectionListQueryTest, IdPagesJoinUpAndFollowEveryWriteBetweenThem) {
    for (int i = 0; i < 7; ++i) itemWithTitle("Book " + std::to_string(i), {"L1"});
    auto& list = collectionItems().itemList();
    const auto ids = [&](const CollectionListFilter& filter, int limit, int offset) {
        return list.getCollectionItemIds(kTenant, filter, limit, offset);
    };
    const auto all = ids({}, 5000, 0);
    ASSERT_EQ(all.size(), 7u);
    std::vector<std::string> joined;
    for (int offset = 0; offset < 9; offset += 3) {
        const auto part = ids({}, 3, offset);
        joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(joined, all);
    EXPECT_TRUE(ids({}, 3, 9).empty());
    EXPECT_EQ(count({}), 7);

    exec("UPDATE library_catalogs SET deleted_at = '2026-01-01T00:00:00.000Z' WHERE id = ?", {all[6]});
    EXPECT_EQ(ids({}, 3, 3), (std::vector<std::string>{all[3], all[4], all[5]}));
    EXPECT_TRUE(ids({}, 3, 6).empty());
    EXPECT_EQ(count({}), 6);
    itemWithTitle("Book 7", {"L1"});
    EXPECT_EQ(ids({}, 5000, 0).size(), 7u);
    EXPECT_EQ(count({}), 7);

    CollectionListFilter search;
    search.search = "book 1";
    search.searchField = "title";
    search.searchMatch = "starts";
    ASSERT_EQ(ids(search, 5000, 0).size(), 1u);
    EXPECT_EQ(count(search), 1);
    exec("UPDATE library_catalogs SET local_metadata_json = json_set(local_metadata_json, '$.dataFields.basic.title', "
         "'Book 10') WHERE id = ?",
         {all[2]});
    EXPECT_EQ(ids(search, 5000, 0).size(), 2u);
    EXPECT_EQ(count(search), 2);
}

TEST_F(CollectionListQueryTest, CreationAnswersTheFullItemRow) {
    const Json created = itemWithTitle("Full row", {"L1"}, copyRows(2));
    for (const char* key : {"owningLibraries", "identifiers", "currentIssuesCount", "remoteCoverUrl", "copyRows"}) {
        EXPECT_TRUE(created.contains(key)) << key;
    }
    EXPECT_EQ(created["copyRows"].size(), 2u);
    EXPECT_EQ(created["copies"], 2);
    EXPECT_TRUE(collectionItems().itemList().getCollectionItemRowById(kTenant, "tenant-catalog:x:library:L1").empty());
}

TEST_F(CollectionListQueryTest, CategoryOptionsKeepCaseAndRefuseAllTypes) {
    for (const auto& [title, category] : std::vector<std::pair<std::string, std::string>>{
             {"One", "fiction"}, {"Two", "Fiction"}, {"Three", ""}, {"Four", "Nonfiction"}}) {
        Json body = payload(title, {"L1"}, Json::array());
        if (!category.empty()) body["dataFields"]["category"] = {{"category", category}};
        create(std::move(body));
    }
    collection::CategoryOptionsRequest request;
    request.tenantId = kTenant;
    request.materialType = "book";
    const Json options = collectionItems().categoryOptions().getCollectionCategoryOptions(request);
    EXPECT_EQ(options["total"], 4);
    EXPECT_EQ(options["items"][0]["value"], "\"\"");
    EXPECT_EQ(options["items"][1]["raw"], "Fiction");
    EXPECT_EQ(options["items"][2]["raw"], "Nonfiction");
    EXPECT_EQ(options["items"][3]["raw"], "fiction");
    // A later page and a page past the end still carry the whole count.
    request.limit = 2;
    request.offset = 2;
    Json later = collectionItems().categoryOptions().getCollectionCategoryOptions(request);
    EXPECT_EQ(later["total"], 4);
    ASSERT_EQ(later["items"].size(), 2u);
    EXPECT_EQ(later["items"][0]["raw"], "Nonfiction");
    request.offset = 10;
    later = collectionItems().categoryOptions().getCollectionCategoryOptions(request);
    EXPECT_EQ(later["total"], 4);
    EXPECT_TRUE(later["items"].empty());
    request.limit = 25;
    request.offset = 0;
    request.search = "ion";
    EXPECT_EQ(collectionItems().categoryOptions().getCollectionCategoryOptions(request)["total"], 3);
    request.search = "no such category";
    EXPECT_EQ(collectionItems().categoryOptions().getCollectionCategoryOptions(request)["total"], 0);
    request.search = "ion";
    request.materialType = "all";
    EXPECT_THROW(collectionItems().categoryOptions().getCollectionCategoryOptions(request), std::invalid_argument);
}

TEST_F(CollectionListQueryTest, CopyPagesClampAndRefuseAnotherLibrarysItem) {
    const Json item = itemWithTitle("Copies", {"L2"}, copyRows(3, "P-"));
    exec("INSERT INTO library_locations (id, tenant_id, library_id, code, name, created_at, updated_at) VALUES "
         "('R1', ?, 'L2', 'a-12', 'Rack A', '2026-01-01', '2026-01-01')",
         {kTenant});
    exec("UPDATE copies SET shelf_location = ' A-12 ', created_at = '2000-01-01T00:00:00.000Z', copy_metadata_json = "
         "json_remove(copy_metadata_json, '$.shelfLocation') WHERE accession_number = 'P-1'");
    collection::CopyPageRequest request;
    request.tenantId = kTenant;
    request.libraryCatalogId = item["id"];
    request.limit = 0;
    request.offset = -5;
    Json result = collectionItems().copyPages().getCollectionItemCopyRows(request);
    EXPECT_EQ(result["items"].size(), 1u);
    EXPECT_EQ(result["total"], 3);
    EXPECT_EQ(result["offset"], 0);
    EXPECT_EQ(result["items"][0]["rackName"], "Rack A");
    request.search = "P_";
    EXPECT_EQ(collectionItems().copyPages().getCollectionItemCopyRows(request)["total"], 0);

    restrictTo({"L1"});
    EXPECT_EQ(errorOf([&] { collectionItems().copyPages().getCollectionItemCopyRows(request); }),
              "The current staff account cannot access this library.");
}

TEST(PeriodicalSummaryTest, StepsCalendarDaysAndSumsMinorUnits) {
    using collection::addPeriodicalFrequency;
    // Weekly across the Europe/London fall-back (25 October 2026): seven calendar days.
    EXPECT_EQ(addPeriodicalFrequency({2026, 10, 22}, "Weekly"), (CalendarDate{2026, 10, 29}));
    EXPECT_EQ(addPeriodicalFrequency({2025, 8, 31}, "Half-Yearly"), (CalendarDate{2026, 3, 3}));
    EXPECT_EQ(addPeriodicalFrequency({2024, 2, 29}, "annual"), (CalendarDate{2025, 3, 1}));
    EXPECT_EQ(addPeriodicalFrequency({2026, 1, 1}, "Bi-weekly"), (CalendarDate{2026, 1, 15}));
    EXPECT_EQ(addPeriodicalFrequency({2026, 1, 1}, "someday"), (CalendarDate{2125, 12, 8}));

    const CalendarDate today{2026, 3, 15};
    const auto cost = [&](const collection::Json& copies) {
        return collection::periodicalMonthlyCostValue(collection::Json::object(), copies, today);
    };
    EXPECT_EQ(cost(collection::Json::parse(
                  R"([{"issueDate":"2026-03-01","price":12.5},{"issueDate":"2026-03-08","price":"7"}])")),
              "19.50");
    EXPECT_EQ(cost(collection::Json::parse(
                  R"([{"issueDate":"2026-03-01","price":"1,000.10"},{"issueDate":"2026-03-08","price":0.2}])")),
              "1000.30");
    EXPECT_EQ(cost(collection::Json::parse(R"([{"issueDate":"2026-02-01","price":10}])")), "0");

    const auto fields = collection::periodicalDataFieldsWithIssueSummary(
        collection::Json::parse(R"({"periodical":{"frequency":"Irregular","upcomingIssueDate":"2026-05-01"}})"),
        "magazine",
        collection::Json::parse(R"([{"issueDate":"2026-03-01"},{"issueDate":"2026-03-09","status":"Missing"}])"),
        today);
    EXPECT_EQ(fields["periodical"]["latestIssueDate"], "2026-03-01");
    EXPECT_EQ(fields["periodical"]["latestScheduleDate"], "2026-03-09");
    EXPECT_EQ(fields["periodical"]["upcomingIssueDate"], "2026-05-01");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
