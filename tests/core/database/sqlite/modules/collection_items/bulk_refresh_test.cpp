#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/summary_seed.h"
#include "core/errors/errors.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

// Columns on which the bulk form agrees with the single refresh, given loans inside the
// holding's own library, no identifier rows and statuses without bars or circulation words.
const std::vector<std::string> kAgreeingSummaryColumns{
    "tenant_id", "library_id", "total_copies", "current_periodical_issue_count", "available_count", "issued_count",
    "lost_count", "damaged_count", "withdrawn_count", "attention_count", "restricted_count",
    "current_identifier_count", "status_summary", "status_text"};
const std::vector<std::string> kAgreeingIndexColumns{"tenant_id", "library_id", "catalog_id", "material_type_key",
                                                     "title_text", "identifier_text"};

class BulkRefresh : public DerivedRowsStoreTest {
protected:
    static std::string isbn13For(int n) {
        auto digits = std::to_string(n);
        return "978" + std::string(10 - digits.size(), '0') + digits;
    }

    // Holdings of every kind the oracle compares: mixed statuses, loans, restrictions, a
    // periodical, data-field overrides and a holding without copies.
    std::vector<std::string> seedVariedHoldings(int count, int firstNumber = 0) {
        std::vector<std::string> ids;
        // One transaction, and each insert prepared once: an insert into the catalogue tables
        // compiles their triggers, which costs about a millisecond a statement.
        inTransaction([&](sqlite::Connection& db) {
            const sqlite::StatementCacheScope prepareOnce(db);
            seedHoldings(count, firstNumber, ids);
        });
        return ids;
    }

    void seedHoldings(int count, int firstNumber, std::vector<std::string>& ids) {
        for (int n = firstNumber; n < firstNumber + count; ++n) {
            const std::string id = "H" + std::to_string(n);
            const std::string record = "C" + std::to_string(n);
            addRecord(record, "Title " + std::to_string(n),
                      Json{{"isbn_13", n % 3 == 0 ? Json(isbn13For(n)) : Json()}, {"publisher_name", "Pub"}});
            const bool periodical = n % 5 == 1;
            const Json local = n % 4 == 2 ? Json{{"dataFields", {{"basic", {{"isbn", "0-441-17271-7"}, {"title", "Own"}}}}}}
                                          : Json();
            addHolding(id, record, local.is_null() ? sqlite::Value() : sqlite::Value(local.dump()),
                       periodical ? "magazine" : "book");
            const int copies = n % 6;
            for (int c = 0; c < copies; ++c) {
                static const char* statuses[] = {"Available", "Lost", " Damaged", "Available", "Under repair", "withdrawn"};
                const std::string copyId = id + "-c" + std::to_string(c);
                addCopy(id, {.id = copyId,
                             .status = statuses[(n + c) % 6],
                             .metadata = Json{{"issueDate", c < 2 ? "2026-01-01" : "2026-02-01"},
                                              {"lendingRestriction", c == 1 ? "Reference Only" : "No Restriction"}},
                             .accession = c % 2 == 0 ? sqlite::Value("A-" + copyId) : sqlite::Value(),
                             .shelf = "S" + std::to_string(c % 2),
                             .createdAt = "2026-01-0" + std::to_string(c + 1) + "T00:00:00Z"});
                if (c == 0 && n % 2 == 0) addLoan(id, copyId);
            }
            ids.push_back(id);
        }
    }

    Json columns(const std::optional<sqlite::Row>& row, const std::vector<std::string>& names) {
        if (!row) return nullptr;
        Json picked = Json::object();
        for (const auto& name : names) picked[name] = (*row)[name];
        return picked;
    }

    // The agreeing columns of every holding's rows.
    Json derivedRows(const std::vector<std::string>& ids) {
        Json result = Json::object();
        for (const auto& id : ids) {
            result[id] = Json{{"summary", columns(summaryRow(id), kAgreeingSummaryColumns)},
                              {"index", columns(indexRow(id), kAgreeingIndexColumns)}};
        }
        return result;
    }

    void clearDerivedRows() {
        exec("DELETE FROM library_catalog_copy_summary");
        exec("DELETE FROM copy_search_index");
    }
};

TEST_F(BulkRefresh, AgreesWithTheSingleRefreshOutsideItsListedDifferences) {
    const auto ids = seedVariedHoldings(30);
    inTransaction([&](sqlite::Connection& db) {
        for (const auto& id : ids) collection::refreshLibraryCatalogDerivedData(db, id);
    });
    const auto single = derivedRows(ids);
    clearDerivedRows();
    refreshBulk(ids);
    EXPECT_EQ(derivedRows(ids), single);
    // The fixture does exercise the counts it compares.
    EXPECT_EQ((*summaryRow("H6"))["issued_count"], 0);
    EXPECT_EQ((*summaryRow("H2"))["issued_count"], 1);
    EXPECT_EQ((*summaryRow("H11"))["current_periodical_issue_count"], 3);
    EXPECT_EQ((*summaryRow("H5"))["restricted_count"], 1);
    EXPECT_EQ((*indexRow("H2"))["identifier_text"], "ISBN-10 0441172717");
}

TEST_F(BulkRefresh, ListedDifferencesFromTheSingleRefresh) {
    addRecord("C1", "Dune");
    addHolding("no-record", "missing-record");
    addHolding("blank-deleted", "C1", nullptr, "book", Json{{"deleted_at", ""}, {"library_id", "L3"}});
    addHolding("foreign-loan", "C1", nullptr, "book", Json{{"library_id", "L2"}});
    addCopy("foreign-loan", {.id = "f1"});
    addLoan("foreign-loan", "f1", "issue", "issued", nullptr, "other-org", "L9");
    addHolding("identifier-row", "C1", nullptr, "book", Json{{"library_id", "L4"}});
    addCopy("identifier-row", {.id = "i1"});
    addIdentifier("identifier-row", "i1", "rfid", "R-1");
    const std::vector<std::string> ids{"no-record", "blank-deleted", "foreign-loan", "identifier-row"};

    inTransaction([&](sqlite::Connection& db) {
        for (const auto& id : ids) collection::refreshLibraryCatalogDerivedData(db, id);
    });
    EXPECT_TRUE(summaryRow("no-record"));
    EXPECT_FALSE(indexRow("no-record"));
    EXPECT_FALSE(summaryRow("blank-deleted"));
    EXPECT_EQ((*summaryRow("foreign-loan"))["issued_count"], 0);
    EXPECT_EQ((*summaryRow("identifier-row"))["current_identifier_count"], 1);
    EXPECT_EQ((*indexRow("identifier-row"))["copy_identifier_text"], "R-1");

    refreshBulk(ids);
    EXPECT_FALSE(summaryRow("no-record"));
    EXPECT_FALSE(indexRow("no-record"));
    EXPECT_TRUE(summaryRow("blank-deleted") && indexRow("blank-deleted"));
    EXPECT_EQ((*summaryRow("foreign-loan"))["issued_count"], 1);
    EXPECT_EQ((*summaryRow("foreign-loan"))["available_count"], 0);
    EXPECT_EQ((*summaryRow("identifier-row"))["current_identifier_count"], 0);
    EXPECT_EQ((*indexRow("identifier-row"))["copy_identifier_text"], nullptr);
}

TEST_F(BulkRefresh, CopyTextsKeepEveryCopyWithRepeatsAndRawMetadata) {
    addRecord("C1", "Dune");
    addHolding("H1", "C1");
    addCopy("H1", {.id = "c1", .status = "Lost", .metadata = Json{{"a", "x"}}, .accession = "A-1", .rfid = "R-1",
                   .shelf = "S1"});
    addCopy("H1", {.id = "c2", .status = "Lost", .metadata = Json{{"a", "x"}}, .barcode = "B-2", .shelf = "S1"});
    refreshBulk({"H1"});
    const auto index = *indexRow("H1");
    const auto identifiers = index["copy_identifier_text"].get<std::string>();
    EXPECT_TRUE(identifiers == "A-1   R-1  B-2" || identifiers == "B-2   A-1   R-1") << identifiers;
    EXPECT_EQ(index["shelf_text"], "S1 S1");
    EXPECT_EQ(index["status_text"], "Lost|Lost");
    EXPECT_EQ(index["search_text"], R"(Dune A-1   R-1  B-2 S1 S1 Lost|Lost {"a":"x"} {"a":"x"})")
        << "copy order may differ: " << index["search_text"];
    EXPECT_EQ((*summaryRow("H1"))["status_text"], "|lost|");
}

TEST_F(BulkRefresh, StoredCirculationStatusFailsTheCallAndLeavesNothing) {
    addRecord("C1", "Dune");
    addHolding("H1", "C1");
    addCopy("H1", {.id = "c1", .status = "issued"});
    refresh("H1");
    EXPECT_EQ((*summaryRow("H1"))["status_text"], "|issued|");
    const auto before = snapshot({"library_catalog_copy_summary", "copy_search_index"});
    exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, status) "
         "VALUES ('c2', 'c2', 'local-organization', 'L1', 'H1', 'Lost')");
    try {
        refreshBulk({"H1"});
        FAIL() << "expected a refusal";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Copy status cannot be a circulation transaction state.");
    }
    EXPECT_EQ(snapshot({"library_catalog_copy_summary", "copy_search_index"}), before);
}

TEST_F(BulkRefresh, ChunksHoldAtMost400DistinctIds) {
    std::vector<Json> entries;
    for (int i = 0; i < 1000; ++i) entries.push_back(Json{{"libraryCatalogId", "H" + std::to_string(i)}});
    auto chunks = collection::bulkRefreshChunks(entries);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].size(), 400u);
    EXPECT_EQ(chunks[1].size(), 400u);
    EXPECT_EQ(chunks[2].size(), 200u);
    EXPECT_EQ(chunks[1].front(), "H400");

    entries.resize(401);
    entries.push_back(Json{{"libraryCatalogId", "H7"}});
    entries.push_back(Json{{"libraryCatalogId", ""}});
    entries.push_back(Json{{"libraryId", "L1"}});
    entries.push_back(Json("H9"));
    chunks = collection::bulkRefreshChunks(entries);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[1], std::vector<std::string>{"H400"});
    EXPECT_TRUE(collection::bulkRefreshChunks({}).empty());
}

TEST_F(BulkRefresh, ThousandStaleHoldingsAcrossChunksMatchTheSingleRefresh) {
    const auto ids = seedVariedHoldings(1000);
    // A deleted holding and a missing one on either side of the first chunk boundary.
    exec("UPDATE library_catalogs SET deleted_at = '2026-02-01T00:00:00Z' WHERE id IN ('H399', 'H400')");
    auto entries = ids;
    entries.push_back("never-existed");
    inTransaction([&](sqlite::Connection& db) {
        for (const auto& id : entries) collection::refreshLibraryCatalogDerivedData(db, id);
    });
    const auto single = derivedRows(entries);
    // Stale rows of the deleted holdings must go.
    exec("INSERT INTO library_catalog_copy_summary (library_catalog_id, tenant_id, library_id) "
         "VALUES ('H399', 't', 'l'), ('H400', 't', 'l')");
    exec("UPDATE library_catalog_copy_summary SET total_copies = 99, status_text = 'stale'");
    exec("UPDATE copy_search_index SET title_text = 'stale'");
    refreshBulk(entries);
    EXPECT_EQ(derivedRows(entries), single);
    EXPECT_EQ(count("library_catalog_copy_summary"), 998);
    EXPECT_EQ(count("copy_search_index"), 998);
}

TEST_F(BulkRefresh, RefreshTimeIsOneForTheCallAndCreatedAtSurvives) {
    const auto ids = seedVariedHoldings(3);
    refresh("H0");
    exec("UPDATE library_catalog_copy_summary SET created_at = '2020-01-01T00:00:00Z'");
    refreshBulk({"H0", "H1", "H0", "H2"});
    const auto times = rows("SELECT DISTINCT refreshed_at, updated_at FROM library_catalog_copy_summary "
                            "UNION SELECT DISTINCT refreshed_at, updated_at FROM copy_search_index");
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0]["refreshed_at"], times[0]["updated_at"]);
    EXPECT_EQ((*summaryRow("H0"))["created_at"], "2020-01-01T00:00:00Z");
    EXPECT_EQ((*summaryRow("H1"))["created_at"], times[0]["refreshed_at"]);
}

// Each table keeps its own stored created_at, also while the other table holds no row yet.
TEST_F(BulkRefresh, CreatedAtSurvivesInEitherTableWhileTheOtherIsEmpty) {
    seedVariedHoldings(2);
    for (const char* kept : {"library_catalog_copy_summary", "copy_search_index"}) {
        SCOPED_TRACE(kept);
        const std::string other =
            std::string(kept) == "copy_search_index" ? "library_catalog_copy_summary" : "copy_search_index";
        clearDerivedRows();
        refresh("H0");
        exec("DELETE FROM " + other);
        exec(std::string("UPDATE ") + kept + " SET created_at = '2020-01-01T00:00:00Z'");
        refreshBulk({"H0", "H1"});
        const auto keptRow = [&](const std::string& table, const std::string& id) {
            return table == "copy_search_index" ? indexRow(id) : summaryRow(id);
        };
        EXPECT_EQ((*keptRow(kept, "H0"))["created_at"], "2020-01-01T00:00:00Z");
        EXPECT_EQ((*keptRow(other, "H0"))["created_at"], (*keptRow(other, "H0"))["refreshed_at"]);
        EXPECT_EQ((*keptRow(kept, "H1"))["created_at"], (*keptRow(kept, "H1"))["refreshed_at"]);
    }
}

TEST_F(BulkRefresh, HoldingWithoutCopies) {
    seedVariedHoldings(1);  // H0 has no copies
    refreshBulk({"H0"});
    const auto summary = *summaryRow("H0");
    EXPECT_EQ(summary["total_copies"], 0);
    EXPECT_EQ(summary["available_count"], 0);
    EXPECT_EQ(summary["status_summary"], "no_copies");
    EXPECT_EQ(summary["status_text"], nullptr);
    const auto index = *indexRow("H0");
    EXPECT_EQ(index["copy_identifier_text"], nullptr);
    EXPECT_EQ(index["shelf_text"], nullptr);
    EXPECT_EQ(index["status_text"], nullptr);
    EXPECT_EQ(index["search_text"], "Title 0 ISBN-13 9780000000000 Pub");
}

// The bulk form reads its columns one by one: values given as numbers, blanks and padding, JSON of
// unexpected shapes and an override of the year in the holding's own fields give the rows the
// single refresh writes (a holding without copies: the whole search-index row).
TEST_F(BulkRefresh, UnusualColumnValuesReadAsTheSingleRefreshReadsThem) {
    addRecord("numbers", "1984",
              Json{{"subtitle", 2.5}, {"published_year", 1999}, {"publisher_name", 42}, {"isbn_13", 9780441172719LL},
                   {"lccn", 12345}, {"subjects_json", R"(["Fiction", 7])"}, {"metadata_json", R"({"edition":2})"}});
    addRecord("reals", "  Dune  ", Json{{"subtitle", ""}, {"published_year", 1999.5}, {"metadata_json", R"([1, "x"])"}});
    addRecord("blank", " ", Json{{"published_year", "  "}, {"subjects_json", "[]"}});
    addHolding("H-numbers", "numbers");
    addHolding("H-reals", "reals",
               Json{{"dataFields", {{"publication", {{"publicationYear", 2001}}}, {"basic", {{"subtitle", 3}}}}}}.dump(),
               "magazine", Json{{"library_id", "L2"}});
    addHolding("H-blank", "blank", R"({"dataFields": 5})", "book", Json{{"library_id", "L3"}});
    addHolding("H-copies", "numbers", nullptr, "book", Json{{"library_id", "L4"}});
    addCopy("H-copies", {.id = "n1", .accession = "A-1"});
    const std::vector<std::string> ids{"H-numbers", "H-reals", "H-blank", "H-copies"};

    const auto rowsOf = [&] {
        Json result = derivedRows(ids);
        for (const char* id : {"H-numbers", "H-reals", "H-blank"}) {
            auto index = *indexRow(id);
            for (const char* time : {"created_at", "updated_at", "refreshed_at"}) index.erase(time);
            result[id]["wholeIndex"] = index;
        }
        return result;
    };
    inTransaction([&](sqlite::Connection& db) {
        for (const auto& id : ids) collection::refreshLibraryCatalogDerivedData(db, id);
    });
    const auto single = rowsOf();
    clearDerivedRows();
    refreshBulk(ids);
    EXPECT_EQ(rowsOf(), single);
    EXPECT_EQ(single["H-numbers"]["wholeIndex"]["search_text"],
              "1984 2.5 ISBN-13 9780441172719 LCCN 12345 42 1999 Fiction 7 2");
}

TEST_F(BulkRefresh, FailurePartWayLeavesNothing) {
    const auto ids = seedVariedHoldings(12);
    refresh("H3");
    exec("UPDATE library_catalogs SET deleted_at = '2026-02-01T00:00:00Z' WHERE id = 'H3'");
    const int failures =
        expectAllOrNothing({"library_catalog_copy_summary", "copy_search_index"}, [&] { refreshBulk(ids); });
    EXPECT_GE(failures, 8);
    EXPECT_FALSE(summaryRow("H3"));
    EXPECT_EQ(count("library_catalog_copy_summary"), 11);
}

TEST_F(BulkRefresh, LegacyEntryTrimsIdsAndSkipsBlanks) {
    seedVariedHoldings(2);
    inTransaction([&](sqlite::Connection& db) {
        collection::refreshLegacyMigrationCollectionDerivedData(db, {" H1 ", "", "   "});
    });
    EXPECT_TRUE(summaryRow("H1") && indexRow("H1"));
    EXPECT_EQ(count("library_catalog_copy_summary"), 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
