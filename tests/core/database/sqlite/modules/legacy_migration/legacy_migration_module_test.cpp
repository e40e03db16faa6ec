#include <gtest/gtest.h>

#include <tuple>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/collection_items/catalog_search_text.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/members/member_card_search.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_publication.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_result_validation.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::LegacyStoreTest;
using Json = nlohmann::ordered_json;

class LegacyMigrationModuleTest : public LegacyStoreTest {
protected:
    long long scalar(const std::string& sql, const sqlite::Params& params = {}) {
        return row(sql, params)->begin()->get<long long>();
    }
};

TEST_F(LegacyMigrationModuleTest, TheSampleFilePublishesIntoAFreshLibraryWithEveryRelationshipWhole) {
    const auto converted = convert();
    const Json door = converted.toDoorBundle();
    ASSERT_FALSE(converted.rows("copies").empty());
    ASSERT_FALSE(converted.rows("circulation_transactions").empty());
    const auto indexes = [&] { return rows("SELECT name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name"); };
    const auto indexesBefore = indexes();

    const Json run = legacy().applyLegacyMigrationBundle(door);
    EXPECT_EQ(run["status"], "completed");
    EXPECT_EQ(run["error_count"], 0);
    EXPECT_EQ(run["started_by"], "admin-uuid");
    EXPECT_TRUE(run["report"].is_object());
    EXPECT_TRUE(run["source_counts"].is_object());
    for (auto it = converted.tables.begin(); it != converted.tables.end(); ++it) {
        EXPECT_EQ(run["migrated_counts"][it.key()], it.value().size()) << it.key();
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM copies WHERE library_id = 'L1'"), converted.rows("copies").size());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM members"), converted.rows("members").size());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM legacy_migration_mappings WHERE migration_run_id = 'run-1' AND tenant_id = ?",
                     {kOrg}),
              converted.mappings.size());
    // One audit entry per library catalogue, naming its copies.
    const auto audits = auditRows("collection_item");
    ASSERT_EQ(audits.size(), converted.rows("library_catalogs").size());
    EXPECT_EQ(audits[0]["event"], "MIGRATE");
    EXPECT_NE(audits[0]["new_values"].get<std::string>().find("migrated_item_ids"), std::string::npos);
    // Each migrated member can be found by the member search.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM member_search_fts_keys WHERE tenant_id = ?", {kOrg}),
              converted.rows("members").size());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM copy_search_index"), converted.rows("library_catalogs").size());

    const Json validation = legacy().validateLegacyMigrationResult(kOrg, "L1");
    EXPECT_TRUE(validation["valid"].get<bool>()) << validation.dump();
    EXPECT_EQ(validation["failures"].size(), 9u);
    const auto broken = rows("PRAGMA foreign_key_check");
    EXPECT_TRUE(broken.empty()) << (broken.empty() ? "" : broken[0].dump());
    EXPECT_FALSE(legacy().getLegacyMigrationTargetState(kOrg, "L1")["is_fresh"].get<bool>());
    // The loans' indexes, built again after their tables or kept through the load, are as they
    // were and hold every row; the sample's open loans are found through the open-loan index.
    EXPECT_EQ(indexes(), indexesBefore);
    const std::string openLoans = " WHERE tenant_id = ? AND library_id = 'L1' AND closed_at IS NULL AND "
                                  "lower(transaction_type) IN ('issue', 'renewal') AND due_at >= ''";
    const auto open = scalar("SELECT COUNT(*) FROM circulation_transactions NOT INDEXED" + openLoans, {kOrg});
    EXPECT_GT(open, 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM circulation_transactions INDEXED BY idx_circulation_open_loans_due" + openLoans,
                     {kOrg}),
              open);
    EXPECT_EQ(rows("PRAGMA integrity_check"), rows("SELECT 'ok' AS integrity_check"));
    // The events' counts, told by the publication as it wrote them, are those of the events.
    ASSERT_FALSE(converted.rows("circulation_events").empty());
    EXPECT_EQ(rows("SELECT tenant_id, library_id, event_type, total FROM circulation_event_counts "
                   "ORDER BY tenant_id, library_id, event_type"),
              rows("SELECT tenant_id, library_id, event_type, COUNT(*) AS total FROM circulation_events "
                   "GROUP BY tenant_id, library_id, event_type ORDER BY tenant_id, library_id, event_type"));
}

TEST_F(LegacyMigrationModuleTest, HoldingsFilledOnceAfterTheirTableEqualHoldingsWrittenRowByRow) {
    // The sample converted for a library under a source of its own, with the awkward holdings: one
    // with a title, a department (in blanks) and a category of its own, the last without metadata,
    // so that it takes its organization row's (whose category is a number given as the group).
    const auto door = [&](const std::string& library, char source) {
        auto from = session("run-" + library);
        from.sourceFingerprint = std::string(64, source);
        const auto lookup = legacy().targetLookup(kOrg, library, legacy().getLegacyMigrationTargetState(kOrg, library));
        testing::LegacyFixtureConversion options;
        options.libraryId = library;
        Json bundle = testing::convertLegacyFixture(_legacy, from, *lookup, options).toDoorBundle();
        auto& holdings = bundle["tables"]["library_catalogs"];
        EXPECT_GE(holdings.size(), 2u);
        Json own = Json::parse(holdings[0]["local_metadata_json"].get<std::string>());
        own["dataFields"] = {{"basic", {{"department", " Science "}, {"title", "Own title"}}},
                             {"category", {{"category", "Fiction"}}}};
        holdings[0]["local_metadata_json"] = own.dump();
        auto& last = holdings[holdings.size() - 1];
        last["local_metadata_json"] = nullptr;
        for (auto& organization : bundle["tables"]["tenant_catalogs"]) {
            if (organization["id"] != last["tenant_catalog_id"]) continue;
            organization["local_metadata_json"] =
                Json{{"dataFields", {{"basic", {{"department", "Inherited"}}}, {"category", 42}}}}.dump();
        }
        return bundle;
    };
    const auto digest = [&](const std::string& library) {
        std::string text;
        for (const auto& r : rows("SELECT list_sort_title, reporting_department, recorded_category, material_type_key FROM "
                                  "library_catalogs WHERE library_id = ? ORDER BY 1, 2, 3",
                                  {library})) {
            text += r.dump() + "\n";
        }
        for (const auto& r : rows("SELECT status, material_type_key, recorded_category, reporting_department, copies, "
                                  "costed_copies, cost_minor FROM copy_report_tally WHERE library_id = ? ORDER BY 1, 2, "
                                  "3, 4",
                                  {library})) {
            text += r.dump() + "\n";
        }
        for (const auto& r : rows("SELECT h.material_type_key, h.recorded_category, h.reporting_department FROM "
                                  "copy_report_tally_holdings h JOIN library_catalogs lc ON lc.id = h.library_catalog_id "
                                  "WHERE lc.library_id = ? ORDER BY 1, 2, 3",
                                  {library})) {
            text += r.dump() + "\n";
        }
        return text;
    };
    const auto triggers = [&] { return rows("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"); };
    const auto before = triggers();

    legacy().applyLegacyMigrationBundle(door("L1", 'a'));
    EXPECT_EQ(triggers(), before);
    const Json rowByRow = door("L2", 'b');
    const legacy_store::DoorBundleSource rowByRowSource(rowByRow);
    store().executeTransaction([&](sqlite::Connection& db) {
        legacy_store::publishLegacyBundle(db, store().audit(),
                                          {rowByRowSource, rowByRow["run"], false, false, "2026-12-20T00:00:00.000Z",
                                           std::string("admin-uuid"), {}, true});
    });

    const std::string filled = digest("L1");
    EXPECT_EQ(filled, digest("L2"));
    for (const char* value : {"\"Own title\"", "\"Science\"", "\"Fiction\"", "\"42\"", "\"Inherited\""}) {
        EXPECT_NE(filled.find(value), std::string::npos) << value << "\n" << filled;
    }
    EXPECT_TRUE(legacy().validateLegacyMigrationResult(kOrg, "L1")["valid"].get<bool>());
}

TEST_F(LegacyMigrationModuleTest, MigratedRecordsAndHoldingsGetTheSearchTextAWholeRewriteGives) {
    // A record the library held before the load, with a contributor: only the load's rows are new.
    addRecord("lc-held", {.title = "Held before"});
    exec("INSERT INTO catalog_contributors (id, catalog_id, name) VALUES ('held-author', 'cat-lc-held', 'Old Author')");
    Json door = bundle();
    const auto& records = door["tables"]["catalogs"];
    ASSERT_GE(records.size(), 2u);
    // Two contributors of one record and one of another.
    const std::string record = records[0]["id"];
    const std::string other = records[1]["id"];
    Json& contributors = door["tables"]["catalog_contributors"];
    if (!contributors.is_array()) contributors = Json::array();
    for (const auto& [id, catalog, name] : {std::tuple{"extra-1", record, "Second Author"},
                                            std::tuple{"extra-2", other, "Third Author"},
                                            std::tuple{"extra-3", record, "Fourth Author"}}) {
        contributors.push_back(Json{{"id", id}, {"catalog_id", catalog}, {"name", name}, {"role", "author"},
                                    {"display_order", 9}, {"created_at", "x"}, {"updated_at", "x"}});
    }
    ASSERT_FALSE(door["tables"]["copy_identifiers"].empty());
    const auto triggers = [&] { return rows("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"); };
    const auto triggersBefore = triggers();

    legacy().applyLegacyMigrationBundle(door);
    EXPECT_EQ(triggers(), triggersBefore);
    const auto texts = [&] {
        return rows("SELECT 'record' AS kind, catalog_id AS id, body FROM catalog_search_text UNION ALL "
                    "SELECT 'holding', library_catalog_id, body FROM holding_search_text ORDER BY 1, 2");
    };
    const auto published = texts();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM catalog_search_text"), scalar("SELECT COUNT(*) FROM catalogs"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM holding_search_text"), scalar("SELECT COUNT(*) FROM library_catalogs"));
    // Every contributor's name is in its record's text, every copy identifier in its holding's.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM catalog_contributors cc JOIN catalog_search_text t ON t.catalog_id = "
                     "cc.catalog_id WHERE instr(t.body, cc.name) > 0"),
              scalar("SELECT COUNT(*) FROM catalog_contributors"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM copy_identifiers ci JOIN holding_search_text t ON t.library_catalog_id = "
                     "ci.library_catalog_id WHERE instr(t.body, ci.value) > 0"),
              scalar("SELECT COUNT(*) FROM copy_identifiers"));
    // Written again whole from the tables, both texts come out the same.
    store().withConnection([](sqlite::Connection& db) {
        db.execute("DROP TRIGGER catalog_search_text_record_insert");
        collection::ensureCatalogSearchText(db);
        db.execute("DROP TABLE holding_search_fts");
        db.execute("DROP TABLE holding_search_text");
        collection::ensureHoldingSearchText(db);
    });
    EXPECT_EQ(texts(), published);
    // The triggers work again after the load: a later contributor and identifier show at once.
    const std::string holding = door["tables"]["copy_identifiers"][0]["library_catalog_id"];
    const std::string copy = door["tables"]["copy_identifiers"][0]["copy_id"];
    exec("INSERT INTO catalog_contributors (id, catalog_id, name) VALUES ('late', ?, 'Late Author')", {record});
    exec("INSERT INTO copy_identifiers (id, copy_id, tenant_id, library_id, library_catalog_id, identifier_type, value, "
         "normalized_value, is_current) VALUES ('late-id', ?, ?, 'L1', ?, 'barcode', 'LATE-777', 'LATE-777', 0)",
         {copy, kOrg, holding});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM catalog_search_text WHERE catalog_id = ? AND instr(body, 'Late Author') > 0",
                     {record}),
              1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM holding_search_text WHERE library_catalog_id = ? AND instr(body, "
                     "'LATE-777') > 0",
                     {holding}),
              1);
}

TEST_F(LegacyMigrationModuleTest, MigratedMembersCardRowsAreTheOnesAWholeFillWrites) {
    // A member held before the load (of no library yet) keeps its row; a stale card row under a
    // migrated member's id gives way to the member's own card.
    addMember("m-held", {.name = "Held Member", .card = "HELD-001", .libraries = {}});
    Json door = bundle();
    auto& members = door["tables"]["members"];
    ASSERT_GE(members.size(), 2u);
    members[1]["library_card_number"] = nullptr;
    const std::string carded = members[0]["id"];
    exec("INSERT INTO member_card_search (member_id, card) VALUES (?, 'STALE-CARD')", {carded});

    legacy().applyLegacyMigrationBundle(door);
    const auto cards = [&] { return rows("SELECT member_id, card FROM member_card_search ORDER BY member_id"); };
    const auto published = cards();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM member_card_search WHERE card = 'STALE-CARD'"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM member_card_search_fts WHERE member_card_search_fts MATCH 'STALE'"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM member_card_search_fts WHERE member_card_search_fts MATCH 'HELD'"), 1);
    store().withConnection([](sqlite::Connection& db) {
        db.execute("DROP TRIGGER members_card_search_insert");
        members::ensureMemberCardSearch(db);
    });
    EXPECT_EQ(cards(), published);
    EXPECT_EQ(published.size(), static_cast<std::size_t>(scalar(
                                    "SELECT COUNT(*) FROM members WHERE COALESCE(library_card_number, '') <> ''")));
}

// A plain load notes its holdings for their search text once, after their table: every holding it
// wrote has the text a rewrite of that holding alone gives, the holding with no id of its own too.
TEST_F(LegacyMigrationModuleTest, EveryHoldingOfAPlainLoadHasTheSearchTextARewriteOfItGives) {
    Json door = convert().toDoorBundle();
    auto& holdings = door["tables"]["library_catalogs"];
    ASSERT_GE(holdings.size(), 2u);
    // Without an id of its own, and named by no copy, the holding is noted from the table.
    Json record = door["tables"]["catalogs"][0];
    record["id"] = "blank-holding-record";
    record["catalog_uuid"] = "blank-holding-record";
    door["tables"]["catalogs"].push_back(record);
    Json blank = holdings[0];
    blank["id"] = "";
    blank["library_catalog_uuid"] = "blank-holding";
    blank["catalog_id"] = "blank-holding-record";
    blank["tenant_catalog_id"] = nullptr;
    holdings.push_back(blank);
    legacy().applyLegacyMigrationBundle(door);

    const auto texts = [&] {
        return rows("SELECT lc.id, t.body FROM library_catalogs lc LEFT JOIN holding_search_text t ON "
                    "t.library_catalog_id = lc.id WHERE lc.library_id = 'L1' ORDER BY lc.id");
    };
    const auto published = texts();
    ASSERT_EQ(published.size(), holdings.size());
    for (const auto& holding : published) EXPECT_TRUE(holding["body"].is_string()) << holding.dump();
    inTransaction([](sqlite::Connection& db) {
        db.execute("UPDATE library_catalogs SET local_metadata_json = local_metadata_json WHERE library_id = 'L1'");
    });
    EXPECT_EQ(texts(), published);
}

TEST_F(LegacyMigrationModuleTest, EachWrittenHoldingsAuditEntryNamesTheCopiesWrittenOfItInBundleOrder) {
    // The second copy moves under the first one's holding, so that a holding has two copies
    // (their order shows) and another may have none.
    Json door = bundle();
    auto& copies = door["tables"]["copies"];
    const auto& holdings = door["tables"]["library_catalogs"];
    ASSERT_GE(copies.size(), 2u);
    ASSERT_GE(holdings.size(), 2u);
    copies[1]["library_catalog_id"] = copies[0]["library_catalog_id"];
    keepStoreAside();
    // A merge skips a copy whose id an earlier copy holds: its holding's entry leaves it out.
    const std::string takenCopy = copies[1]["id"];
    // A reconciliation (after the run it reconciles) may name a holding twice: each of its
    // entries names the copies, accession numbers included.
    Json twice = door;
    twice["tables"]["library_catalogs"].push_back(holdings[0]);
    struct Case {
        const char* name;
        bool merge;
        bool reconcile;
    };
    for (const Case c : {Case{"plain", false, false}, Case{"merge over a taken copy id", true, false},
                         Case{"reconciliation naming a holding twice", false, true}}) {
        restoreStore();
        std::vector<const Json*> published{&door};
        if (c.reconcile) published.push_back(&twice);
        if (c.merge) {
            addRecord("lc-held", {.title = "Holder"});
            exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, "
                 "status, created_at, updated_at) VALUES (?, 'held', ?, 'L1', 'lc-held', 'HELD-1', 'available', 'x', "
                 "'x')",
                 {takenCopy, kOrg});
        }
        std::vector<std::string> expected;
        for (const Json* bundleRun : published) {
            legacy().applyLegacyMigrationBundle(*bundleRun, c.merge, bundleRun != &door);
            for (const auto& holding : (*bundleRun)["tables"]["library_catalogs"]) {
                Json itemIds = Json::array();
                Json accessions = Json::array();
                for (const auto& copy : copies) {
                    if (copy["library_catalog_id"] != holding["id"] || (c.merge && copy["id"] == takenCopy)) continue;
                    itemIds.push_back(copy["id"]);
                    accessions.push_back(copy["accession_number"]);
                }
                expected.push_back(holding["id"].get<std::string>() + " " + itemIds.dump() + " " + accessions.dump());
            }
        }
        std::vector<std::string> entries;
        for (const auto& audit : auditRows("collection_item")) {
            const Json values = Json::parse(audit["new_values"].get<std::string>());
            entries.push_back(audit["auditable_id"].get<std::string>() + " " +
                              values.value("migrated_item_ids", Json::array()).dump() + " " +
                              values.value("accession_numbers", Json::array()).dump());
        }
        EXPECT_EQ(entries, expected) << c.name;
        // The temporary tables the entries were kept in leave nothing behind, not even their pages.
        EXPECT_EQ(scalar("PRAGMA temp.page_count"), 0) << c.name;
    }
}

TEST_F(LegacyMigrationModuleTest, FreshnessCountsOnlyCopiesLoansAndMemberships) {
    exec("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('t-old', ?, 'Staff', 'STAFF')", {kOrg});
    addRecord("lc-old", {.title = "Kept"});
    EXPECT_TRUE(legacy().getLegacyMigrationTargetState(kOrg, "L1")["is_fresh"].get<bool>());
    addMember("m-other", {.name = "Elsewhere", .libraries = {"L2"}});
    EXPECT_TRUE(legacy().getLegacyMigrationTargetState(kOrg, "L1")["is_fresh"].get<bool>());

    addCopy("c-old", "lc-old");
    const Json state = legacy().getLegacyMigrationTargetState(kOrg, "L1");
    EXPECT_FALSE(state["is_fresh"].get<bool>());
    EXPECT_EQ(state["counts"]["copies"], 1);
    EXPECT_EQ(state["member_types"][0]["id"], "t-old");
    const auto before = snapshot(publishedTables());
    EXPECT_EQ(applyError(bundle()),
              "Legacy migration requires a fresh local library. Existing operational data was not changed.");
    EXPECT_EQ(snapshot(publishedTables()), before);
}

TEST_F(LegacyMigrationModuleTest, BundlesThatCannotBePublishedAreRefusedBeforeAnythingIsWritten) {
    const Json good = bundle();
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
        bool merge;
        bool reconcile;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"both flags", [](Json&) {}, true, true, "Merge and reconciliation are separate workflows."},
        {"no organization", [](Json& b) { b["run"]["tenant_id"] = " "; }, false, false,
         "Migration bundle is missing tenant_id."},
        {"no run", [](Json& b) { b.erase("run"); }, false, false, "Migration bundle is missing tenant_id."},
        {"no fingerprint", [](Json& b) { b["run"].erase("source_fingerprint"); }, false, false,
         "Migration bundle is missing source_fingerprint."},
        {"donations", [](Json& b) { b["tables"]["account_donations"] = Json::array({Json{{"id", "d"}}}); }, false, false,
         "This migration contains unsupported protected data: account_donations."},
        {"two protected",
         [](Json& b) {
             b["tables"]["account_expenses"] = Json::array({Json{{"id", "e"}}});
             b["tables"]["account_documents"] = Json::array({Json{{"id", "x"}}});
         },
         false, false, "This migration contains unsupported protected data: account_documents, account_expenses."},
        {"reconcile first", [](Json&) {}, false, true, "Reconciliation requires a completed migration from this source."},
    };
    const auto before = snapshot(publishedTables());
    for (const auto& c : cases) {
        Json spoiled = good;
        c.spoil(spoiled);
        EXPECT_EQ(applyError(spoiled, c.merge, c.reconcile), c.error) << c.name;
        EXPECT_EQ(snapshot(publishedTables()), before) << c.name;
    }
    EXPECT_EQ(count("legacy_migration_runs"), 0);
}

TEST_F(LegacyMigrationModuleTest, AFailureInsideThePublicationRollsBackAndLeavesAFailureRecordThatARerunReplaces) {
    Json spoiled = bundle();
    spoiled["tables"]["copies"][0]["tenant_id"] = "org-2";
    const auto before = snapshot(dataTables());
    EXPECT_EQ(applyError(spoiled), "Tenant scope mismatch in copies.");
    EXPECT_EQ(snapshot(dataTables()), before);
    // Nothing of the bundle stays; the attempt is recorded.
    const auto failed = legacy().getLegacyMigrationRun(kOrg, kFingerprint);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ((*failed)["status"], "failed");
    EXPECT_EQ((*failed)["failure_reason"], "Tenant scope mismatch in copies.");
    EXPECT_EQ((*failed)["error_count"], 1);
    EXPECT_EQ(count("members"), 0);
    EXPECT_EQ(count("legacy_migration_mappings"), 0);

    Json otherLibrary = bundle();
    otherLibrary["tables"]["copies"][0]["library_id"] = "L2";
    EXPECT_EQ(applyError(otherLibrary), "Library scope mismatch in copies.");

    const Json run = legacy().applyLegacyMigrationBundle(bundle());
    EXPECT_EQ(run["status"], "completed");
    EXPECT_EQ(count("legacy_migration_runs"), 1);
    EXPECT_EQ(applyError(bundle()), "This legacy database has already been migrated.");
}

// A mapping the bundle lists twice fails the publication with a sentence naming it: refused as it
// is written when its id repeats too or where other runs' mappings keep the key's index in
// place, and by the index's build after the load in a store that held no mappings before.
TEST_F(LegacyMigrationModuleTest, AMappingListedTwiceFailsThePublicationNamingIt) {
    struct Case {
        const char* name;
        bool sameId;
        bool otherRuns;
    };
    for (const Case c : {Case{"the same id", true, false}, Case{"another id, key built after the load", false, false},
                         Case{"another id, key kept during the load", false, true}}) {
        Json door = bundle();
        Json repeated = door["mappings"][0];
        if (!c.sameId) repeated["id"] = "lm_repeated";
        door["mappings"].push_back(repeated);
        if (c.otherRuns) {
            exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                 "INSERT INTO legacy_migration_mappings (id, migration_run_id, tenant_id, source_table, source_key, "
                 "target_table, outcome, created_at) SELECT 'other-' || i, 'run-0', ?, 't', i, 'members', 'created', 'x' "
                 "FROM n",
                 {static_cast<long long>(door["mappings"].size()) + 1, kOrg});
        }
        const auto before = snapshot(dataTables());
        EXPECT_EQ(applyError(door), "The migrated mapping of " + repeated["source_table"].get<std::string>() +
                                        " record " + repeated["source_key"].get<std::string>() + " to " +
                                        repeated["target_table"].get<std::string>() +
                                        " appears twice in legacy_migration_mappings.")
            << c.name;
        EXPECT_EQ(snapshot(dataTables()), before) << c.name;
        exec("DELETE FROM legacy_migration_runs");
        exec("DELETE FROM legacy_migration_mappings");
    }
    EXPECT_EQ(legacy().applyLegacyMigrationBundle(bundle())["status"], "completed");
}

TEST_F(LegacyMigrationModuleTest, APlainMigrationFailsWhenAReferenceRowItNamesCouldNotBeWritten) {
    auto converted = convert();
    // Another type of the organization already holds the code the bundle's type carries, so the
    // ignored insert would leave the members pointing at a type that does not exist.
    auto& type = converted.tables["member_types"][0];
    exec("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('t-held', ?, 'Held', ?)",
         {kOrg, type["code"].get<std::string>()});
    const auto before = snapshot(dataTables());
    const std::string error = applyError(converted.toDoorBundle());
    EXPECT_NE(error.find("member_types"), std::string::npos) << error;
    EXPECT_NE(error.find(type["id"].get<std::string>()), std::string::npos) << error;
    EXPECT_EQ(snapshot(dataTables()), before);
}

TEST_F(LegacyMigrationModuleTest, KeysThatAreNoColumnsAreDroppedAndPlainCountsListEveryBundleTable) {
    auto converted = convert();
    converted.tables["members"][0]["not_a_column"] = "dropped";
    converted.tables["member_libraries"][0]["library_id"] = "";
    converted.tables["legacy_notes"] = Json::array({Json{{"id", "n1"}}, Json{{"id", "n2"}}});
    const Json run = legacy().applyLegacyMigrationBundle(converted.toDoorBundle());
    EXPECT_EQ(run["migrated_counts"]["legacy_notes"], 2);
    EXPECT_EQ(run["migrated_counts"]["members"], converted.rows("members").size());
}

TEST_F(LegacyMigrationModuleTest, AnExistingMaterialTypeGainsOnlyItsFieldsInEveryWorkflow) {
    exec("INSERT INTO collection_material_types (id, tenant_id, material_key, name, description, data_fields_json, updated_at) "
         "VALUES ('mt-book', ?, 'book', 'Book', 'Printed', '{\"basic\":[]}', 'old')",
         {kOrg});
    auto converted = convert();
    converted.addRow("collection_material_types",
                     Json{{"id", "mt-book"}, {"tenant_id", kOrg}, {"material_key", "changed"}, {"name", "Changed"},
                          {"data_fields_json", "{\"basic\":[],\"custom\":[{\"key\":\"legacy_shelf\"}]}"},
                          {"updated_at", "2026-12-19T04:00:00.000Z"}});
    const Json run = legacy().applyLegacyMigrationBundle(converted.toDoorBundle());
    EXPECT_EQ(run["migrated_counts"]["collection_material_types"], 1);
    const auto type = row("SELECT material_key AS key, name, description, data_fields_json, updated_at FROM collection_material_types "
                          "WHERE id = 'mt-book'");
    EXPECT_EQ((*type)["key"], "book");
    EXPECT_EQ((*type)["name"], "Book");
    EXPECT_EQ((*type)["description"], "Printed");
    EXPECT_NE((*type)["data_fields_json"].get<std::string>().find("legacy_shelf"), std::string::npos);
    EXPECT_EQ((*type)["updated_at"], "2026-12-19T04:00:00.000Z");
}

TEST_F(LegacyMigrationModuleTest, FinalizingStoresTheReportOnACompletedRunOnly) {
    legacy().applyLegacyMigrationBundle(bundle());
    legacy().finalizeLegacyMigrationRun("run-1", Json{{"status", "completed"}, {"final", true}});
    EXPECT_EQ((*legacy().getLegacyMigrationRun(kOrg, kFingerprint))["report"]["final"], true);
    try {
        legacy().finalizeLegacyMigrationRun("run-x", Json::object());
        FAIL() << "an unknown run was finalized";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Completed migration run was not found.");
    }
}

TEST_F(LegacyMigrationModuleTest, OnlyAnActorWithFullAccessInTheOrganizationReachesTheStore) {
    const Json door = bundle();
    signInStaff({"members.view"}, {"L1"});
    EXPECT_EQ(applyError(door), "The current staff role cannot perform this action.");
    signInAdministrator(std::string("org-2"));
    EXPECT_EQ(errorOf([&] { legacy().getLegacyMigrationTargetState(kOrg, "L1"); }),
              "The current staff role cannot perform this action.");
}

TEST_F(LegacyMigrationModuleTest, TheLookupAnswersFromTheStoresIndexes) {
    exec("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('t1', ?, 'Student', 'STUDENT')", {kOrg});
    exec("INSERT INTO membership_plans (id, tenant_id, name, code) VALUES ('p1', ?, 'Annual', 'ANNUAL')", {kOrg});
    addMember("m1", {.name = "Amina"});
    exec("INSERT INTO member_field_values (id, tenant_id, member_id, field_key, unique_value) "
         "VALUES ('f1', ?, 'm1', 'library_card_number', 'a-1')",
         {kOrg});
    exec("INSERT INTO users (id, uuid, name, role) VALUES (-77, 'u-77', 'Old', 'member')");
    addInvoice("i1", "LEGACY-1", "m1");
    const auto lookup = legacy().targetLookup(kOrg, "L1", legacy().getLegacyMigrationTargetState(kOrg, "L1"));
    EXPECT_TRUE(lookup->memberTypeCodeTaken("STUDENT"));
    EXPECT_FALSE(lookup->memberTypeCodeTaken("STUDENT_2"));
    EXPECT_TRUE(lookup->membershipPlanCodeTaken("ANNUAL"));
    EXPECT_EQ(lookup->memberIdHolder("a-1"), std::optional<std::string>("m1"));
    EXPECT_EQ(lookup->memberIdHolder("a-2"), std::nullopt);
    EXPECT_EQ(lookup->userIdHolder(-77), std::optional<std::string>("u-77"));
    EXPECT_EQ(lookup->userIdHolder(-78), std::nullopt);
    EXPECT_TRUE(lookup->invoiceNumberTaken("LEGACY-1"));
    EXPECT_FALSE(lookup->invoiceNumberTaken("LEGACY-2"));
    EXPECT_EQ(lookup->memberTypes()[0]["id"], "t1");
    const auto other = legacy().targetLookup(kOrg, "L2", legacy().getLegacyMigrationTargetState(kOrg, "L2"));
    EXPECT_FALSE(other->invoiceNumberTaken("LEGACY-1"));
}

// The counts are shared out over connections of their own to the file: each count reads the rows
// the store's connection sees, those of the caller's open transaction included, and a later call
// reads what has been committed since.
TEST_F(LegacyMigrationModuleTest, TheValidationCountsTheRowsTheStoresConnectionSees) {
    legacy().prepareLegacyMigrationTargetSchema();
    const std::string loan =
        "INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, member_id, transaction_type, "
        "status) VALUES (?, ?, 'L1', 'c9', 'm9', 'issue', ?)";
    const std::string event =
        "INSERT INTO circulation_events (id, event_uuid, tenant_id, library_id, transaction_id, event_type, "
        "occurred_at) VALUES (?, ?, ?, 'L1', 't9', 'issue', '2026-01-01')";
    exec(loan, {"t1", kOrg, "issued"});
    exec(event, {"e1", "e1", kOrg});
    const auto failures = [&] { return legacy().validateLegacyMigrationResult(kOrg, "L1")["failures"]; };
    Json expected{{"copies_without_catalogue", 0},
                  {"identifiers_without_copy", 0},
                  {"circulation_without_member", 1},
                  {"circulation_without_copy", 1},
                  {"duplicate_active_copy_loans", 0},
                  {"circulation_events_without_transaction", 1},
                  {"invoice_items_without_invoice", 0},
                  {"payments_without_invoice", 0},
                  {"payment_transactions_without_payment", 0}};
    EXPECT_EQ(failures(), expected);

    Json written = expected;
    written["circulation_without_member"] = 2;
    written["circulation_without_copy"] = 2;
    written["duplicate_active_copy_loans"] = 1;
    written["circulation_events_without_transaction"] = 2;
    store().executeTransaction([&](sqlite::Connection& db) {
        db.execute(loan, {"t2", kOrg, "renewed"});
        db.execute(event, {"e2", "e2", kOrg});
        EXPECT_EQ(failures(), written);
    });
    EXPECT_EQ(failures(), written);
}

TEST(LegacyResultValidation, EachCountHoldsTheLibrarysRowsWhoseParentIsMissingAndNoOthers) {
    auto db = sqlite::Connection::openInMemory();
    db.execute(R"(
        CREATE TABLE library_catalogs (id TEXT PRIMARY KEY);
        CREATE TABLE copies (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT, library_catalog_id TEXT);
        CREATE INDEX copies_holding ON copies (library_catalog_id);
        CREATE TABLE copy_identifiers (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT, copy_id TEXT);
        CREATE INDEX identifiers_copy ON copy_identifiers (copy_id);
        CREATE TABLE members (id TEXT PRIMARY KEY);
        CREATE TABLE circulation_transactions (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT, member_id TEXT,
                                               copy_id TEXT, status TEXT);
        CREATE INDEX loans_member ON circulation_transactions (member_id);
        CREATE INDEX loans_copy ON circulation_transactions (copy_id, status);
        CREATE TABLE circulation_events (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT, transaction_id TEXT);
        CREATE TABLE account_invoices (id TEXT PRIMARY KEY);
        CREATE TABLE account_invoice_items (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT, invoice_id TEXT);
        CREATE TABLE account_payments (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT, invoice_id TEXT);
        CREATE TABLE account_transactions (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT, source_type TEXT,
                                           source_id TEXT);
        INSERT INTO library_catalogs VALUES ('h1');
        INSERT INTO members VALUES ('m1');
        INSERT INTO account_invoices VALUES ('v1');
        -- Whole rows, rows of another organization or library naming nothing, and in the library:
        -- a row naming nothing, one without a value, and two sharing a missing value with a row
        -- of another library.
        INSERT INTO copies VALUES ('c1', 'o', 'L1', 'h1'), ('c2', 'o', 'L1', 'gone'), ('c3', 'o', 'L1', NULL),
                                  ('c4', 'o', 'L2', 'gone'), ('c5', 'x', 'L1', 'lost');
        INSERT INTO copy_identifiers VALUES ('i1', 'o', 'L1', 'c1'), ('i2', 'o', 'L2', 'c9'), ('i3', 'x', 'L1', 'c9'),
                                            ('i4', 'o', 'L1', NULL);
        INSERT INTO circulation_transactions VALUES
            ('t1', 'o', 'L1', 'm1', 'c1', 'issued'), ('t2', 'o', 'L1', 'm9', 'c9', 'issued'),
            ('t3', 'o', 'L1', NULL, NULL, 'returned'), ('t4', 'o', 'L1', 'm9', '', 'renewed'),
            ('t5', 'o', 'L2', 'm8', 'c8', 'issued'), ('t6', 'o', 'L1', 'm1', 'c1', 'renewed'),
            ('t7', 'x', 'L1', 'm9', 'c9', 'issued');
        INSERT INTO circulation_events VALUES ('e1', 'o', 'L1', 't1'), ('e2', 'o', 'L1', 't9'), ('e3', 'o', 'L1', 't9'),
                                              ('e4', 'o', 'L2', 't9'), ('e5', 'o', 'L1', NULL);
        INSERT INTO account_invoice_items VALUES ('a1', 'o', 'L1', 'v1'), ('a2', 'o', 'L1', 'v9'), ('a3', 'x', 'L1', 'v9');
        INSERT INTO account_payments VALUES ('p1', 'o', 'L1', 'v1'), ('p2', 'o', 'L2', 'v9');
        INSERT INTO account_transactions VALUES ('r1', 'o', 'L1', 'payment', 'p1'), ('r2', 'o', 'L1', 'payment', 'p9'),
                                                ('r3', 'o', 'L1', 'fee', 'p9'), ('r4', 'o', 'L1', 'payment', NULL);
    )");
    const Json expected{{"copies_without_catalogue", 2},
                        {"identifiers_without_copy", 2},
                        {"circulation_without_member", 3},
                        {"circulation_without_copy", 1},
                        {"duplicate_active_copy_loans", 1},
                        {"circulation_events_without_transaction", 3},
                        {"invoice_items_without_invoice", 1},
                        {"payments_without_invoice", 0},
                        {"payment_transactions_without_payment", 2}};
    const Json result = legacy_store::validateLegacyResult(db, "o", "L1");
    EXPECT_EQ(result["failures"], expected) << result.dump();
    EXPECT_FALSE(result["valid"].get<bool>());

    // Counted without the columns' indexes, the same.
    db.execute("DROP INDEX copies_holding; DROP INDEX identifiers_copy; DROP INDEX loans_member; DROP INDEX loans_copy");
    EXPECT_EQ(legacy_store::validateLegacyResult(db, "o", "L1")["failures"], expected);
    // With every parent there, nothing is counted; a table that is not there counts 0.
    db.execute(R"(
        DELETE FROM copies WHERE id <> 'c1'; DELETE FROM copy_identifiers WHERE id <> 'i1';
        DELETE FROM circulation_transactions WHERE id NOT IN ('t1', 't3', 't4');
        UPDATE circulation_transactions SET member_id = 'm1' WHERE id IN ('t3', 't4');
        DELETE FROM circulation_events WHERE id <> 'e1'; DELETE FROM account_invoice_items WHERE id <> 'a1';
        DROP TABLE account_transactions;
    )");
    const Json whole = legacy_store::validateLegacyResult(db, "o", "L1");
    EXPECT_TRUE(whole["valid"].get<bool>()) << whole.dump();
    EXPECT_EQ(whole["failures"].size(), 9u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
