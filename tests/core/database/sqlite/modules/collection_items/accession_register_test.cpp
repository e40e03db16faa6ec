#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/accession_register_analysis.h"
#include "core/database/sqlite/modules/collection_items/catalogue_queries_seed.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/unlisted_holding_candidates.h"
#include "core/errors/errors.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::AccessionGapsRequest;
using collection::AccessionRegisterRequest;

class AccessionRegisterTest : public CatalogueQueryTest {
protected:
    // One item in L1 whose copies carry the given accession numbers (set directly, so that
    // duplicates and odd forms can be stored).
    std::string itemWithNumbers(const std::vector<std::string>& numbers, const std::string& library = "L1") {
        const Json item = itemWithTitle("Register " + library + std::to_string(++_items), {library},
                                        copyRows(static_cast<int>(numbers.size()), "TMP" + std::to_string(_items) + "-"));
        const auto copies = rows("SELECT id FROM copies WHERE library_catalog_id = ? ORDER BY rowid",
                                 {item["id"].get<std::string>()});
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            exec("UPDATE copies SET accession_number = ?1, copy_metadata_json = json_remove(copy_metadata_json, "
                 "'$.accessionNumber') WHERE id = ?2", {numbers[i], copies[i]["id"].get<std::string>()});
        }
        rederive(item["id"].get<std::string>());
        return item["id"].get<std::string>();
    }
    // What the application does after each copy write it makes: the holding's search text and
    // counts follow the copies written here directly.
    void rederive(const std::string& holdingId) {
        inTransaction([&](sqlite::Connection& db) { collection::refreshLibraryCatalogDerivedData(db, holdingId); });
    }
    Json registerRows(AccessionRegisterRequest request) {
        request.tenantId = kTenant;
        return collectionItems().accessionRegister().getAccessionRegisterRows(request);
    }
    static std::vector<std::string> numbers(const Json& result) {
        std::vector<std::string> list;
        for (const auto& row : result["items"]) list.push_back(row["accessionNumber"].get<std::string>());
        return list;
    }
    Json gaps(AccessionGapsRequest request) {
        request.tenantId = kTenant;
        if (request.libraryId.empty()) request.libraryId = "L1";
        return collectionItems().accessionAnalysis().getAccessionRegisterGaps(request);
    }
    int _items = 0;
};

TEST_F(AccessionRegisterTest, FiltersSearchesAndOrdersLikeThePaperRegister) {
    itemWithNumbers({"acc-2", "ACC-10", "X10%A", "X105", "A_001", "AB001"});
    AccessionRegisterRequest request;
    EXPECT_EQ(numbers(registerRows(request)),
              (std::vector<std::string>{"A_001", "AB001", "ACC-10", "acc-2", "X10%A", "X105"}));

    request.search = "10%";
    EXPECT_EQ(numbers(registerRows(request)), std::vector<std::string>{"X10%A"});
    request = {};
    request.accessionPrefix = "A_";
    EXPECT_EQ(numbers(registerRows(request)), std::vector<std::string>{"A_001"});

    // Statuses are stored lower-cased; the filter finds them whatever case it is given in.
    request = {};
    request.status = "Available";
    EXPECT_EQ(registerRows(request)["total"], 6);

    request = {};
    request.limit = 0;
    request.offset = -5;
    Json result = registerRows(request);
    EXPECT_EQ(result["items"].size(), 1u);
    EXPECT_EQ(result["offset"], 0);
    request.limit = 250;
    EXPECT_EQ(registerRows(request)["limit"], 100);
    request.shelfLocationMatch = "fuzzy";
    EXPECT_THROW(registerRows(request), std::invalid_argument);

    request = {};
    request.smartList = "recently_added";
    EXPECT_EQ(registerRows(request)["total"], 6);
    exec("UPDATE copies SET created_at = '2020-01-01T00:00:00.000Z' WHERE accession_number = 'X105'");
    EXPECT_EQ(registerRows(request)["total"], 5);
}

TEST_F(AccessionRegisterTest, OverLongFiltersAndUnknownChoicesAreRefusedBeforeAnySql) {
    itemWithNumbers({"A-1"});
    const std::string huge(60'000, '%');
    const std::string sentence = "Search text can be at most 500 characters.";
    const auto said = [&](AccessionRegisterRequest request) -> std::string {
        try {
            registerRows(request);
        } catch (const std::exception& refusal) {
            return refusal.what();
        }
        return "(listed)";
    };
    using Field = std::optional<std::string> AccessionRegisterRequest::*;
    for (Field field : {Field{&AccessionRegisterRequest::search}, &AccessionRegisterRequest::shelfLocation,
                        &AccessionRegisterRequest::vendor, &AccessionRegisterRequest::source,
                        &AccessionRegisterRequest::accessionPrefix, &AccessionRegisterRequest::status}) {
        AccessionRegisterRequest request;
        request.*field = huge;
        EXPECT_EQ(said(request), sentence);
        request.*field = std::string(500, 'a');
        EXPECT_EQ(said(request), "(listed)");
    }
    AccessionRegisterRequest request;
    request.shelfLocationMatch = std::string(1 << 20, 'x');  // never echoed back
    EXPECT_EQ(said(request), "Shelf location match is not one of its choices.");
    request = {};
    request.smartList = "everything";
    EXPECT_EQ(said(request), "Smart list is not one of its choices.");
    request.smartList = " Recently_Added ";
    EXPECT_EQ(said(request), "(listed)");

    // The collections list and the events history take the same check.
    collection::CollectionListFilter filter;
    filter.status = huge;
    EXPECT_THROW(collectionItems().itemList().countCollectionItemRows(kTenant, filter), StateError);
    filter = {};
    filter.searchMatch = "regex";
    EXPECT_THROW(collectionItems().itemList().countCollectionItemRows(kTenant, filter), StateError);
    try {
        collectionItems().circulation().listCollectionCirculationEvents(kTenant, {}, 20, 0, huge);
        ADD_FAILURE() << "a 60,000-character events search was run";
    } catch (const StateError& refusal) {
        EXPECT_EQ(refusal.what(), sentence);
    }
}

TEST_F(AccessionRegisterTest, VendorAndSourceSearchesMatchTheStoredValuesNotTheJsonText) {
    itemWithNumbers({"V-1", "V-2", "V-3"});
    exec("UPDATE copies SET copy_metadata_json = json_set(copy_metadata_json, '$.vendor', 'Acme \"Books\"') "
         "WHERE accession_number = 'V-1'");
    exec("UPDATE copies SET copy_metadata_json = json_set(copy_metadata_json, '$.acquisition.source', 'Donation') "
         "WHERE accession_number = 'V-2'");
    rederive(row("SELECT library_catalog_id FROM copies WHERE accession_number = 'V-1'")->at("library_catalog_id").get<std::string>());
    struct Case {
        std::string field;
        std::string search;
        std::vector<std::string> found;
    };
    const std::vector<Case> cases = {
        {"vendor", "acme", {"V-1"}},
        {"vendor", "\"", {"V-1"}},  // a quote only inside a value, not in every row's JSON
        {"vendor", "donation", {}},
        {"source", "donation", {"V-2"}},
        {"source", ":", {}},
        {"all", "\"", {"V-1"}},
        {"all", "donation", {"V-2"}},
        {"all", "V-3", {"V-3"}},
    };
    for (const auto& c : cases) {
        AccessionRegisterRequest request;
        request.searchField = c.field;
        request.search = c.search;
        EXPECT_EQ(numbers(registerRows(request)), c.found) << c.field << " " << c.search;
    }
    AccessionRegisterRequest filtered;
    filtered.vendor = "Acme";
    EXPECT_EQ(numbers(registerRows(filtered)), std::vector<std::string>{"V-1"});
    filtered = {};
    filtered.source = "\"";
    EXPECT_TRUE(numbers(registerRows(filtered)).empty());
}

// The total counts exactly the copies the register can list: not those under a deleted holding, a
// holding row that is gone or one whose record is gone, and it follows each change of them (also
// a change rolled back after a read inside its transaction).
TEST_F(AccessionRegisterTest, TotalCountsOnlyTheCopiesUnderListedHoldings) {
    itemWithNumbers({"K-1", "K-2"});
    const auto removed = itemWithNumbers({"R-1", "R-2"});
    const auto orphaned = itemWithNumbers({"O-1"});
    const auto unrecorded = itemWithNumbers({"U-1", "U-2"}, "L2");
    std::vector<AccessionRegisterRequest> requests(6);
    requests[1].status = "AVAILABLE";
    requests[2].search = "-1";
    requests[2].searchField = "accession";
    requests[3].search = "main";
    requests[3].searchField = "library";
    requests[4].materialType = "book";  // a condition on the holding: counted through the join
    requests[5].includeBlank = true;
    const auto totals = [&] {
        std::vector<long long> list;
        for (const auto& request : requests) {
            const Json result = registerRows(request);
            EXPECT_EQ(result["total"].get<std::size_t>(), result["items"].size()) << list.size();
            list.push_back(result["total"].get<long long>());
        }
        // A page chosen on the copies alone holds the same rows, in the same order, as one chosen
        // through the holdings (a condition on the holding takes that road), at any depth.
        for (const int offset : {0, 1, 3}) {
            AccessionRegisterRequest onCopies;
            onCopies.limit = 2;
            onCopies.offset = offset;
            AccessionRegisterRequest throughHoldings = onCopies;
            throughHoldings.materialType = "book";
            EXPECT_EQ(numbers(registerRows(onCopies)), numbers(registerRows(throughHoldings))) << offset;
        }
        return list;
    };
    EXPECT_EQ(totals(), (std::vector<long long>{7, 7, 4, 5, 7, 7}));

    exec("UPDATE library_catalogs SET deleted_at = '2026-02-01T00:00:00Z' WHERE id = ?", {removed});
    EXPECT_EQ(totals(), (std::vector<long long>{5, 5, 3, 3, 5, 5}));
    exec("DELETE FROM library_catalogs WHERE id = ?", {orphaned});
    EXPECT_EQ(totals(), (std::vector<long long>{4, 4, 2, 2, 4, 4}));
    exec("DELETE FROM catalogs WHERE id = (SELECT catalog_id FROM library_catalogs WHERE id = ?)", {unrecorded});
    EXPECT_EQ(totals(), (std::vector<long long>{2, 2, 1, 2, 2, 2}));

    struct Undo {};
    try {
        inTransaction([&](sqlite::Connection& db) {
            db.execute("UPDATE library_catalogs SET deleted_at = NULL WHERE id = ?", {removed});
            EXPECT_EQ(totals(), (std::vector<long long>{4, 4, 2, 4, 4, 4}));
            throw Undo{};
        });
    } catch (const Undo&) {
    }
    EXPECT_EQ(totals(), (std::vector<long long>{2, 2, 1, 2, 2, 2}));

    // A copy stored later under a holding that does not exist is not counted either.
    exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, status) "
         "VALUES ('stray', 'stray', ?, 'L1', 'no-such-holding', 'S-1', 'available')",
         {kTenant});
    EXPECT_EQ(totals(), (std::vector<long long>{2, 2, 1, 2, 2, 2}));

    // A database from before the list of candidates reads every holding, and the list made later
    // notes the holdings already broken.
    store().withConnection([](sqlite::Connection& db) {
        for (const auto& trigger : db.query("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                            "'holding_listing_breaks%'")) {
            db.execute("DROP TRIGGER " + trigger.begin().value().get<std::string>());
        }
        db.execute("DROP TABLE holding_listing_breaks");
        db.execute("UPDATE libraries SET name = name WHERE id = 'L1'");
    });
    EXPECT_EQ(totals(), (std::vector<long long>{2, 2, 1, 2, 2, 2}));
    store().withConnection([](sqlite::Connection& db) { collection::ensureUnlistedHoldingCandidates(db); });
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM holding_listing_breaks"), 3);
    EXPECT_EQ(totals(), (std::vector<long long>{2, 2, 1, 2, 2, 2}));
}

TEST_F(AccessionRegisterTest, GapsFollowTheSeriesExamples) {
    itemWithNumbers({"ACC-0001", "ACC-0002", "ACC-0005", "B-1"});
    Json result = gaps({});
    EXPECT_EQ(result["series"]["prefix"], "ACC-");
    EXPECT_EQ(result["series"]["digits"], 4);
    ASSERT_EQ(result["items"].size(), 2u);
    EXPECT_EQ(result["items"][0]["accessionNumber"], "ACC-0003");
    EXPECT_EQ(result["items"][1]["previous"], "ACC-0002");
    EXPECT_EQ(result["items"][1]["next"], "ACC-0005");
    EXPECT_EQ(result["series"]["existingCount"], 3);
    EXPECT_EQ(result["series"]["truncated"], false);

    AccessionGapsRequest swapped;
    swapped.start = "10";
    swapped.end = "1";
    result = gaps(swapped);
    EXPECT_EQ(result["series"]["start"], 1);
    EXPECT_EQ(result["series"]["end"], 10);
    EXPECT_EQ(result["items"].size(), 7u);

    // Of two copies with one number, the one stored last names it, whatever order the index holds.
    itemWithNumbers({"D-02", "D-2", "D-4", "D-002"}, "L2");
    AccessionGapsRequest twice;
    twice.libraryId = "L2";
    result = gaps(twice);
    ASSERT_EQ(result["items"].size(), 1u);
    EXPECT_EQ(result["items"][0]["accessionNumber"], "D-003");
    EXPECT_EQ(result["items"][0]["previous"], "D-002");
    EXPECT_EQ(result["series"]["existingCount"], 2);

    AccessionGapsRequest limited;
    limited.end = "5000";
    limited.limit = 500;
    result = gaps(limited);
    EXPECT_EQ(result["items"].size(), 500u);
    EXPECT_EQ(result["series"]["truncated"], true);
}

TEST_F(AccessionRegisterTest, GapsMergeSeparatorSeriesAndReadPrefixesLiterally) {
    itemWithNumbers({"ACC-0001", "ACC0003", "AB_1", "ABX2"});
    AccessionGapsRequest request;
    request.prefix = "ACC";
    Json result = gaps(request);
    ASSERT_EQ(result["items"].size(), 1u);
    EXPECT_EQ(result["items"][0]["accessionNumber"], "ACC-0002");

    request.prefix = "AB_";
    result = gaps(request);
    EXPECT_EQ(result["series"]["existingCount"], 1);
}

TEST_F(AccessionRegisterTest, GapsReadTheWholeSeriesAndStopAtTheLargestNumber) {
    const std::string item = itemWithNumbers({"N-1"});
    // 250k numbers with one missing near the end, inserted directly. They go in in the order of
    // their text, which is also the order of the ids and of every index that holds the number, so
    // each index grows at its end instead of being rewritten all over; the rowids then follow the
    // text, not the number.
    exec("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 250000) "
         "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, status) "
         "SELECT 'bulk-' || i, 'bulk-' || i, ?, 'L1', ?, 'N-' || i, 'available' FROM n WHERE i <> 249990 "
         "ORDER BY 'N-' || i",
         {kTenant, item});
    Json result = gaps({});
    ASSERT_EQ(result["items"].size(), 1u);
    EXPECT_EQ(result["items"][0]["number"], 249990);
    EXPECT_EQ(result["items"][0]["previous"], "N-249989");

    itemWithNumbers({"Z-9223372036854775806", "Z-9223372036854775807"}, "L2");
    AccessionGapsRequest top;
    top.libraryId = "L2";
    top.prefix = "Z-";
    result = gaps(top);
    EXPECT_EQ(result["items"].size(), 0u);
    EXPECT_EQ(result["series"]["existingCount"], 2);
}

TEST_F(AccessionRegisterTest, DuplicatesGroupNumbersInOnePassWithinTheActorsLibraries) {
    itemWithNumbers({"acc-7", "ACC-7 ", "ACC-9", "ACC-9"});
    itemWithNumbers({"acc-7", "D-1"}, "L2");
    itemWithNumbers({"D-1"}, "L2");
    Json result = collectionItems().accessionAnalysis().getAccessionRegisterDuplicates(kTenant, "", 100);
    ASSERT_EQ(result["total"], 3);
    for (const auto& item : result["items"]) {
        EXPECT_EQ(item["count"], 2);
        EXPECT_EQ(item["rows"].size(), 2u) << item["accessionNumber"];
    }
    restrictTo({"L1"});
    result = collectionItems().accessionAnalysis().getAccessionRegisterDuplicates(kTenant, "", 100);
    EXPECT_EQ(result["total"], 2);
    EXPECT_EQ(result["items"][0]["libraryId"], "L1");
}

TEST_F(AccessionRegisterTest, TimelineOrdersByInstantAndChecksTheCopysLibrary) {
    itemWithNumbers({"T-1"}, "L2");
    const std::string copyId = row("SELECT id FROM copies WHERE accession_number = 'T-1'")->at("id");
    exec("UPDATE copies SET created_at = '2026-03-01T09:00:00.000Z' WHERE id = ?", {copyId});
    exec("DELETE FROM copy_events WHERE copy_id = ?", {copyId});
    // 10:30 in +02:00 is 08:30 UTC: earlier than the 09:00 UTC creation although it sorts later as text.
    exec("INSERT INTO copy_events (id, copy_id, copy_uuid, tenant_id, library_id, event_type, performed_at) VALUES "
         "('E1', ?, ?, ?, 'L2', 'item_moved', '2026-03-01T10:30:00+02:00'), "
         "('E2', ?, ?, ?, 'L2', 'item_checked', '2026-03-01T09:30:00Z')",
         {copyId, copyId, kTenant, copyId, copyId, kTenant});
    const Json timeline = collectionItems().accessionAnalysis().getAccessionRegisterTimeline(kTenant, copyId);
    ASSERT_EQ(timeline["items"].size(), 3u);
    EXPECT_EQ(timeline["items"][0]["label"], "Item Checked");
    EXPECT_EQ(timeline["items"][1]["label"], "Copy Added");
    EXPECT_EQ(timeline["items"][2]["label"], "Item Moved");
    EXPECT_TRUE(collectionItems().accessionAnalysis().getAccessionRegisterTimeline(kTenant, "nope")["copy"].is_null());

    restrictTo({"L1"});
    EXPECT_EQ(errorOf([&] { collectionItems().accessionAnalysis().getAccessionRegisterTimeline(kTenant, copyId); }),
              "The current staff account cannot access this library.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
