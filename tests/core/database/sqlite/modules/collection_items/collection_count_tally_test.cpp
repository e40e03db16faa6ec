#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/collection_count_tally.h"
#include "core/database/sqlite/modules/collection_items/collection_count_tally_check.h"
#include "core/database/sqlite/modules/collection_items/summary_seed.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

// Records and holdings of two libraries and another organization, with every shape the lists
// tell apart: a holding typed by itself or by its record, a detached record, a holding without a
// record row, one whose record is of another work, a deleted one, and one naming another
// organization's record.
class CollectionCountTally : public DerivedRowsStoreTest {
protected:
    CollectionCountTally() {
        exec("INSERT OR IGNORE INTO libraries (id, tenant_id, name, created_at) VALUES ('L1', ?, 'Main', 'x'), "
             "('L2', ?, 'Branch', 'x'), ('X1', 'other-org', 'Elsewhere', 'x')",
             {kTenant, kTenant});
        for (const char* id : {"R1", "R2", "R3", "R4", "R5", "R6", "R7"}) addRecord(id, std::string("Title ") + id);
        addTenantRecord("T1", "R1", "book");
        addTenantRecord("T2", "R2", "journal");
        addTenantRecord("T3", "R3", nullptr);
        addTenantRecord("T4", "R4", "dvd", "2026-02-01T00:00:00Z");
        addTenantRecord("T5", "R5", "map");
        addTenantRecord("O1", "R1", "kit", nullptr, "other-org");
        holding("H1", "L1", "R1", "T1", "book");
        holding("H2", "L1", "R2", "T2", nullptr);
        holding("H3", "L1", "R3", "T3", "dvd");
        holding("H4", "L1", "R4", "T4", "map");
        holding("H5", "L1", "R6", nullptr, nullptr);
        holding("H6", "L1", "R5", "T5", "book", "2026-02-01T00:00:00Z");
        holding("H7", "L2", "R2", "T2", "magazine");
        holding("H8", "L2", "R1", "T5", nullptr);
        holding("H9", "X1", "R1", "T1", nullptr, nullptr, "other-org");
        holding("H10", "L1", "R7", "T9", nullptr);
    }

    void addTenantRecord(const std::string& id, const std::string& recordId, const sqlite::Value& type,
                         const sqlite::Value& detachedAt = nullptr, const std::string& tenant = kTenant) {
        insert("tenant_catalogs", Json{{"id", id}, {"tenant_catalog_uuid", id}, {"tenant_id", tenant},
                                       {"catalog_id", recordId}, {"material_type_key", type.toJson()},
                                       {"detached_at", detachedAt.toJson()}, {"created_at", "x"}, {"updated_at", "x"}});
    }
    void holding(const std::string& id, const std::string& library, const std::string& recordId,
                 const sqlite::Value& tenantRecord, const sqlite::Value& type, const sqlite::Value& deletedAt = nullptr,
                 const std::string& tenant = kTenant) {
        addHolding(id, recordId, nullptr, "book",
                   Json{{"library_id", library}, {"tenant_id", tenant}, {"tenant_catalog_id", tenantRecord.toJson()},
                        {"material_type_key", type.toJson()}, {"deleted_at", deletedAt.toJson()}});
    }

    // Copy summaries of holdings: total copies, issued, copies with an identifier, status text.
    struct Summary {
        const char* holding;
        int total, issued, identified;
        const char* statuses;
    };
    static std::string summaries(const std::vector<Summary>& rows, const std::string& verb = "INSERT") {
        std::string sql = verb + " INTO library_catalog_copy_summary (library_catalog_id, tenant_id, library_id, "
                                 "total_copies, issued_count, current_identifier_count, status_text) VALUES ";
        for (const auto& row : rows) {
            sql += std::string(&row == &rows.front() ? "" : ", ") + "('" + row.holding + "', 'local-organization', 'L1', " +
                   std::to_string(row.total) + ", " + std::to_string(row.issued) + ", " +
                   std::to_string(row.identified) + ", " + (*row.statuses ? "'" + std::string(row.statuses) + "'" : "NULL") +
                   ")";
        }
        return sql;
    }

    std::string disagreements() {
        std::string text;
        store().withConnection([&](sqlite::Connection& db) { text = collectionCountTallyDisagreements(db); });
        return text;
    }
    std::map<std::string, std::int64_t> kept(const std::string& library) {
        std::map<std::string, std::int64_t> counts;
        store().withConnection([&](sqlite::Connection& db) {
            counts = collection::keptCollectionCountsByType(db, kTenant, library).value();
        });
        return counts;
    }
};

TEST_F(CollectionCountTally, EqualsTheListsCountAfterEveryKindOfWrite) {
    ASSERT_EQ(disagreements(), "");
    // L1 shows T1 (H1), T2 (H2, the record's journal), T3 (H3's dvd), T5 (not held: H6 is
    // deleted), and its holdings without an attached record: H4 (detached record), H5, H10.
    EXPECT_EQ(kept("L1"), (std::map<std::string, std::int64_t>{{"book", 3}, {"dvd", 1}, {"journal", 1}, {"map", 2}}));
    EXPECT_EQ(kept(""), (std::map<std::string, std::int64_t>{
                            {"book", 3}, {"dvd", 1}, {"journal", 1}, {"magazine", 1}, {"map", 2}}));
    struct Step {
        const char* what;
        std::string sql;
    };
    const std::vector<Step> steps = {
        {"copy summaries written", summaries({{"H1", 2, 0, 2, "|available|"}, {"H2", 1, 1, 0, "|issued|"},
                                              {"H3", 3, 0, 1, "|available|damaged|"}, {"H7", 0, 0, 0, ""},
                                              {"H9", 1, 0, 1, "|lost|"}, {"H5", 1, 0, 1, "|withdrawn|"}})},
        {"a copy issued", "UPDATE library_catalog_copy_summary SET issued_count = 1, status_text = '|issued|' WHERE "
                          "library_catalog_id = 'H1'"},
        {"a summary replaced in place", summaries({{"H3", 1, 0, 0, "|Missing|"}}, "INSERT OR REPLACE")},
        {"a summary of a holding not written yet", summaries({{"H11", 1, 0, 1, "|available|"}})},
        {"a catalogue record given an ISBN", "UPDATE catalogs SET isbn_13 = '9780000000011' WHERE id = 'R1'"},
        {"a catalogue record given an ISBN-10", "UPDATE catalogs SET isbn_10 = '0000000011' WHERE id = 'R2'"},
        {"a holding added", "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, "
                            "tenant_catalog_id, catalog_id, material_type_key, created_at, updated_at) VALUES ('H11', "
                            "'H11', 'local-organization', 'L2', 'T4', 'R4', 'kit', 'x', 'x')"},
        {"a holding deleted", "UPDATE library_catalogs SET deleted_at = 'x' WHERE id = 'H1'"},
        {"a holding restored", "UPDATE library_catalogs SET deleted_at = NULL WHERE id = 'H6'"},
        {"a record detached", "UPDATE tenant_catalogs SET detached_at = 'x' WHERE id = 'T2'"},
        {"a record attached again", "UPDATE tenant_catalogs SET detached_at = NULL WHERE id = 'T4'"},
        {"a holding's type", "UPDATE library_catalogs SET material_type_key = 'thesis' WHERE id = 'H3'"},
        {"a holding's type cleared", "UPDATE library_catalogs SET material_type_key = NULL WHERE id = 'H7'"},
        {"a held record's type", "UPDATE tenant_catalogs SET material_type_key = 'newspaper' WHERE id = 'T2'"},
        {"an unheld record's type", "UPDATE tenant_catalogs SET material_type_key = NULL WHERE id = 'T5'"},
        {"a holding moved to another library", "UPDATE library_catalogs SET library_id = 'L2' WHERE id = 'H3'"},
        {"a holding given another record", "UPDATE library_catalogs SET tenant_catalog_id = 'T1' WHERE id = 'H8'"},
        {"a record of another work", "UPDATE tenant_catalogs SET catalog_id = 'R6' WHERE id = 'T3'"},
        {"a missing record added", "INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, "
                                   "material_type_key, created_at, updated_at) VALUES ('T9', 'T9', "
                                   "'local-organization', 'R7', 'score', 'x', 'x')"},
        {"a record's id", "UPDATE tenant_catalogs SET id = 'T1b' WHERE id = 'T1'"},
        {"a record given the id holdings wait for", "UPDATE tenant_catalogs SET id = 'T1' WHERE id = 'T1b'"},
        {"a record removed", "DELETE FROM tenant_catalogs WHERE id = 'T4'"},
        {"its record back", "INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, "
                            "material_type_key, created_at, updated_at) VALUES ('T4', 'T4', 'local-organization', "
                            "'R4', 'dvd', 'x', 'x')"},
        {"another organization's record", "UPDATE tenant_catalogs SET material_type_key = 'atlas' WHERE id = 'O1'"},
        {"a holding's organization", "UPDATE library_catalogs SET tenant_id = 'other-org' WHERE id = 'H5'"},
        {"a holding's id", "UPDATE library_catalogs SET id = 'H10b' WHERE id = 'H10'"},
        {"a holding removed", "DELETE FROM library_catalogs WHERE id = 'H3'"},
        {"a catalogue record removed", "DELETE FROM catalogs WHERE id = 'R2'"},
        {"a holding given a catalogue record that is missing", "UPDATE library_catalogs SET catalog_id = 'R9' WHERE id = 'H4'"},
        {"the missing catalogue record added", "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, "
                                                "updated_at) VALUES ('R9', 'R9', 'Nine', 'x', 'x')"},
        {"a catalogue record's id", "UPDATE catalogs SET id = 'R2' WHERE id = 'R9'"},
        {"a record of another organization named", "UPDATE library_catalogs SET tenant_catalog_id = 'O1' WHERE id = 'H6'"},
        {"a record moved to another organization", "UPDATE tenant_catalogs SET tenant_id = 'other-org' WHERE id = 'T5'"},
        {"a summary moved to another holding", "UPDATE library_catalog_copy_summary SET library_catalog_id = 'H6' "
                                               "WHERE library_catalog_id = 'H9'"},
        {"a summary removed", "DELETE FROM library_catalog_copy_summary WHERE library_catalog_id = 'H1'"},
        {"a copy's identifier cleared", "UPDATE library_catalog_copy_summary SET current_identifier_count = 0"},
        {"its last copy gone", "UPDATE library_catalog_copy_summary SET total_copies = 0, status_text = NULL WHERE "
                               "library_catalog_id = 'H5'"},
        {"an ISBN cleared", "UPDATE catalogs SET isbn_13 = '' WHERE id = 'R1'"},
        {"many holdings at once", "UPDATE library_catalogs SET material_type_key = NULL"},
        {"many records at once", "UPDATE tenant_catalogs SET material_type_key = 'book'"},
        {"every record detached", "UPDATE tenant_catalogs SET detached_at = 'x'"},
        {"every catalogue record removed", "DELETE FROM catalogs"},
        {"every summary removed", "DELETE FROM library_catalog_copy_summary"},
    };
    for (const auto& step : steps) {
        exec(step.sql);
        EXPECT_EQ(disagreements(), "") << step.what;
    }
}

TEST_F(CollectionCountTally, TheListsCountReadsItWithTheSameAnswersAsTheQuery) {
    struct Case {
        const char* library;
        std::vector<std::string> keys;
        const char* mode;
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {"", {}, "", 8},
        {"", {"journal", "magazine", "newspaper", "periodical"}, "exclude", 6},
        {"", {"book", " dvd ", "book"}, "include", 4},
        {"L1", {}, "", 7},
        {"L1", {"journal", "magazine", "newspaper", "periodical"}, "exclude", 6},
        {"L1", {"map"}, "", 2},
        {"L2", {}, "", 5},
        {"X1", {}, "", 0},
        {"NONE", {}, "", 0},
    };
    auto& list = collectionItems().itemList();
    const auto count = [&](const Case& c) {
        collection::CollectionListFilter filter;
        if (*c.library) filter.libraryId = c.library;
        filter.materialTypeKeys = c.keys;
        if (*c.mode) filter.materialTypeMode = c.mode;
        return list.countCollectionItemRows(kTenant, filter);
    };
    for (const auto& c : cases) EXPECT_EQ(count(c), c.expected) << c.library << " " << c.mode;
    // Without one of its triggers the tally is not trusted: the query counts, with the same answers.
    exec("DROP TRIGGER collection_count_tally_v3_records_update");
    EXPECT_EQ(disagreements(), "not ready");
    for (const auto& c : cases) EXPECT_EQ(count(c), c.expected) << "query: " << c.library << " " << c.mode;
}

TEST_F(CollectionCountTally, ATypeFilterOrALimitedLibrariansCountReadsItWithTheQuerysAnswers) {
    // A holding of a library with no row, one of another organization's library, one whose record
    // is another organization's (the filtered count types it by itself) and one whose catalogue
    // record is missing (the filtered count leaves it out).
    holding("H12", "GONE", "R3", "T3", "kit");
    holding("H13", "X1", "R4", "T4", nullptr);
    holding("H14", "L2", "R3", "O1", nullptr);
    holding("H15", "L2", "R8", "T3", "kit");
    struct Case {
        std::optional<std::vector<std::string>> libraries;  // a limited librarian's, else every library
        const char* library;
        const char* type;
        std::vector<std::string> keys;
        const char* mode;
    };
    const std::vector<std::string> both = {"L1", " L2", "L1"};
    const std::vector<Case> cases = {
        {std::nullopt, "", "book", {}, ""},
        {std::nullopt, "", " map ", {"book"}, "exclude"},
        {std::nullopt, "", "kit", {}, "include"},
        {std::nullopt, "", "none", {}, ""},
        {std::nullopt, "L1", "book", {}, ""},
        {std::nullopt, "L1", "journal", {"book"}, ""},
        {std::nullopt, "L2", "kit", {}, ""},
        {both, "", "", {}, ""},
        {both, "", "book", {}, ""},
        {both, "", "", {"journal", "magazine", "newspaper", "periodical"}, "exclude"},
        {both, "", "", {"magazine", "kit"}, "include"},
        {std::vector<std::string>{"L2"}, "", "", {}, ""},
        {std::vector<std::string>{"X1", "GONE"}, "", "", {}, ""},
        {std::vector<std::string>{"GONE"}, "", "kit", {}, ""},
        {std::vector<std::string>{"NONE"}, "", "", {}, ""},
        {std::vector<std::string>{}, "", "", {}, ""},
        {std::vector<std::string>{"L1", "L2"}, "L2", "book", {}, ""},
    };
    auto& list = collectionItems().itemList();
    const auto count = [&](const Case& c) {
        actAs(c.libraries);
        collection::CollectionListFilter filter;
        if (*c.library) filter.libraryId = c.library;
        if (*c.type) filter.materialType = c.type;
        filter.materialTypeKeys = c.keys;
        if (*c.mode) filter.materialTypeMode = c.mode;
        return list.countCollectionItemRows(kTenant, filter);
    };
    const auto counts = [&] {
        std::vector<std::int64_t> all;
        for (const auto& c : cases) all.push_back(count(c));
        return all;
    };
    ASSERT_EQ(disagreements(), "");
    const auto kept = counts();
    // Without one of its triggers the tally is not trusted: the queries count.
    exec("DROP TRIGGER collection_count_tally_v3_holdings_update");
    EXPECT_EQ(counts(), kept);
    EXPECT_EQ(kept, (std::vector<std::int64_t>{4, 2, 1, 0, 3, 1, 0, 9, 4, 7, 1, 3, 1, 0, 0, 0, 4}));
}

TEST_F(CollectionCountTally, ACopyStatusOrSmartListCountReadsItWithTheQuerysAnswers) {
    exec(summaries({{"H1", 2, 0, 2, "|available|"}, {"H2", 1, 1, 0, "|issued|"}, {"H3", 3, 0, 1, "|available|lost|"},
                    {"H7", 0, 0, 0, ""}, {"H8", 1, 0, 1, "|lost|"}, {"H9", 1, 0, 1, "|available|"}}));
    exec("UPDATE catalogs SET isbn_13 = '978000000001' || substr(id, 2) WHERE id IN ('R1', 'R3')");
    struct Case {
        std::optional<std::vector<std::string>> libraries;  // a limited librarian's, else every library
        const char* library;
        const char* status;
        const char* smartList;
        const char* type;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "", "available", "", ""},
        {std::nullopt, "", " Issued ", "", ""},
        {std::nullopt, "", "lost", "", "book"},
        {std::nullopt, "", "", "no_copies", ""},
        {std::nullopt, "", "", "popular", ""},
        {std::nullopt, "", "", "missing_identifiers", ""},
        {std::nullopt, "", "", "no_copies", "journal"},
        {std::vector<std::string>{"L2"}, "", "lost", "", ""},
        {std::vector<std::string>{"L1", "L2"}, "", "", "missing_identifiers", ""},
        {std::vector<std::string>{"GONE"}, "", "available", "", ""},
        // Not kept: a status the tally does not list, two narrowings, one library's list.
        {std::nullopt, "", "under repair", "", ""},
        {std::nullopt, "", "available", "popular", ""},
        {std::nullopt, "L1", "available", "", ""},
    };
    auto& list = collectionItems().itemList();
    const auto counts = [&] {
        std::vector<std::int64_t> all;
        for (const auto& c : cases) {
            actAs(c.libraries);
            collection::CollectionListFilter filter;
            if (*c.library) filter.libraryId = c.library;
            if (*c.status) filter.status = c.status;
            if (*c.smartList) filter.smartList = c.smartList;
            if (*c.type) filter.materialType = c.type;
            all.push_back(list.countCollectionItemRows(kTenant, filter));
        }
        return all;
    };
    ASSERT_EQ(disagreements(), "");
    const auto kept = counts();
    // Without one of its triggers the tally is not trusted: the queries count.
    exec("DROP TRIGGER collection_count_tally_v3_summaries_update");
    EXPECT_EQ(counts(), kept);
    EXPECT_EQ(kept, (std::vector<std::int64_t>{2, 1, 0, 4, 4, 5, 0, 1, 5, 0, 0, 2, 2}));
}

TEST_F(CollectionCountTally, AStoreWithoutItIsCountedOnceAndKeptFromThen) {
    for (const auto& row : rows("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                "'collection_count_tally_%'")) {
        exec("DROP TRIGGER " + row.at("name").get<std::string>());
    }
    exec("DROP TABLE collection_count_tally");
    exec("UPDATE library_catalogs SET deleted_at = 'x' WHERE id = 'H2'");
    holding("H11", "L2", "R3", "T3", "kit");
    inTransaction([&](sqlite::Connection& db) {
        EXPECT_FALSE(collection::collectionCountTallyReady(db));
        collection::ensureCollectionCountTally(db);
        EXPECT_TRUE(collection::collectionCountTallyReady(db));
    });
    EXPECT_EQ(disagreements(), "");
    // H10 still waits for its record.
    exec("INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, material_type_key, created_at, "
         "updated_at) VALUES ('T9', 'T9', 'local-organization', 'R7', 'score', 'x', 'x')");
    EXPECT_EQ(disagreements(), "");
    EXPECT_EQ(kept("L1").at("score"), 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
