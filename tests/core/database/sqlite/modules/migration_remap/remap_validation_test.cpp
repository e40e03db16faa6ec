#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/migration_remap/remap_apply.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/migration_remap/remap_store_fixture.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora::testing {
namespace {

using shelvora::remap::present;

class RemapValidationTest : public RemapStoreTest {
protected:
    RemapValidationTest() {
        addLegacyRun();
        addRecord("h1", {.title = "Gitanjali"});
        addCopy("c1", "h1");
        addMember("m1", {.name = "Amina", .card = "AB-1"});
        addMember("m2", {.name = "Rahim", .card = "CD-2"});
        addMember("m-new", {.name = "Joined later"});
        addMapping("borrowerDetails", "1", "members", "m1");
        addMapping("borrowerDetails", "2", "members", "m2");
    }

    // The code with which the record as given fails validation for one proposed value.
    // `others` are the further records the same apply writes.
    std::string codeFor(const std::string& table, const Json& pending, const std::string& field, const Json& value,
                        const std::vector<std::pair<std::string, Json>>& others = {}) {
        const Json run = {{"id", "run"}, {"tenant_id", kOrg}, {"library_id", "L1"}, {"legacy_run_id", kRun}, {"actor_id", kActor}};
        const std::vector<Json> proposals = {Json{{"field", field}, {"proposed_json", present(value).dump()}}};
        remap::PendingRows all;
        for (const auto& [otherTable, row] : others) {
            const std::string key = otherTable + ":" + row["id"].get<std::string>();
            all.order.push_back(key);
            all.rows[key] = row;
        }
        try {
            store().withConnection([&](sqlite::Connection& db) { remap::validateUpdated(db, run, table, pending, proposals, all); });
        } catch (const MigrationRemapException& error) {
            return error.code();
        }
        return "(none)";
    }
};

TEST_F(RemapValidationTest, ValuesReferencesAndRecordRules) {
    const Json copy = {{"id", "c1"}};
    const Json loan = {{"id", "t1"}};
    const struct {
        const char* name;
        std::string table;
        Json pending;
        std::string field;
        Json value;
        const char* code;
    } cases[] = {
        {"bare date", "copies", copy, "acquisition_date", "2024-02-29", "(none)"},
        {"UTC time", "copies", copy, "acquisition_date", "2024-02-29T10:15:00Z", "(none)"},
        {"time with a blank", "copies", copy, "acquisition_date", "2024-02-29 10:15", "(none)"},
        {"null date", "copies", copy, "acquisition_date", nullptr, "(none)"},
        {"no such day", "copies", copy, "acquisition_date", "2023-02-29", "remap_invalid_date"},
        {"day first", "copies", copy, "acquisition_date", "29/02/2024", "remap_invalid_date"},
        {"short month", "copies", copy, "acquisition_date", "2024-2-29", "remap_invalid_date"},
        {"empty date", "copies", copy, "acquisition_date", "", "remap_invalid_date"},
        // Each field keeps the bound it has where it is typed; one without keeps 10,000.
        {"shelf of 255 characters", "copies", copy, "shelf_location", std::string(255, 'x'), "(none)"},
        {"shelf of 256 characters", "copies", copy, "shelf_location", std::string(256, 'x'), "remap_invalid_value"},
        {"catalogue title of 501 characters", "library_catalogs", Json{{"id", "lc1"}},
         "local_metadata_json.dataFields.basic.title", std::string(501, 't'), "remap_invalid_value"},
        {"10,000 characters", "copies", copy, "acquisition_source", std::string(10000, 'x'), "(none)"},
        {"10,001 characters", "copies", copy, "acquisition_source", std::string(10001, 'x'), "remap_invalid_value"},
        {"migrated member", "circulation_transactions", loan, "member_id", "m1", "(none)"},
        {"member joined after the migration", "circulation_transactions", loan, "member_id", "m-new",
         "remap_unproven_relationship"},
        {"missing member", "circulation_transactions", loan, "member_id", "m-gone", "remap_relationship_scope"},
        {"null member", "circulation_transactions", loan, "member_id", nullptr, "remap_relationship_scope"},
        {"card number differing in case and blanks", "members",
         Json{{"id", "m2"}, {"library_card_number", " ab-1 "}}, "library_card_number", " ab-1 ", "remap_duplicate_identity"},
        {"own card number", "members", Json{{"id", "m1"}, {"library_card_number", "AB-1"}}, "library_card_number", "AB-1",
         "(none)"},
        {"start after expiry", "members",
         Json{{"id", "m1"}, {"membership_start_date", "2025-02-01"}, {"membership_expiry_date", "2025-01-31T23:00:00Z"}},
         "membership_start_date", "2025-02-01", "remap_invalid_date"},
        {"open loan closed", "circulation_transactions", Json{{"id", "t1"}, {"active_copy_lookup_key", "k"}}, "closed_at",
         "2026-01-01", "remap_active_loan_protected"},
        // As text a blank sorts before "T": the instants say the loan opened after it fell due.
        {"opened after due", "circulation_transactions",
         Json{{"id", "t1"}, {"opened_at", "2024-03-01 09:00"}, {"due_at", "2024-03-01T08:00:00Z"}}, "due_at",
         "2024-03-01T08:00:00Z", "remap_invalid_date"},
        {"opened before due", "circulation_transactions",
         Json{{"id", "t1"}, {"opened_at", "2024-03-01"}, {"due_at", "2024-03-01T08:00:00.000Z"}}, "due_at",
         "2024-03-01T08:00:00.000Z", "(none)"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(codeFor(test.table, test.pending, test.field, test.value), test.code) << test.name;
    }
}

// A corrected Member ID is checked against every other member of the organization on the caseless,
// trimmed Member ID index, with or without statistics and also in a store that never made that
// index: left to itself the engine takes the covering (organization, name, Member ID, id) index and
// reads every member of the organization for each check.
TEST_F(RemapValidationTest, AMemberIdCheckSearchesTheMemberIdIndexEvenInAStoreThatLackedIt) {
    exec("DROP INDEX IF EXISTS idx_members_tenant_card_number_key");
    exec("DROP TABLE IF EXISTS sqlite_stat1");
    // The next start of the program: the remap prepares the store again.
    store().close();
    store().init();
    signInAdministrator();
    act("eligibility");
    std::vector<std::string> statements;
    {
        const StatementTrace recorded(store());
        EXPECT_EQ(codeFor("members", Json{{"id", "m2"}, {"library_card_number", " ab-1 "}}, "library_card_number", " ab-1 "),
                  "remap_duplicate_identity");
        EXPECT_EQ(codeFor("members", Json{{"id", "m1"}, {"library_card_number", "Ab-1"}}, "library_card_number", "Ab-1"),
                  "(none)");
        statements = recorded.statements();
    }
    int checks = 0;
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& sql : statements) {
            if (sql.find("LOWER(TRIM(library_card_number)) = ?") == std::string::npos) continue;
            ++checks;
            std::string error;
            const auto steps = planSteps(db, sql, error);
            EXPECT_TRUE(error.empty()) << error;
            ASSERT_EQ(steps.size(), 1U) << sql;
            EXPECT_EQ(steps.front(), "SEARCH members USING INDEX idx_members_tenant_card_number_key (tenant_id=? AND <expr>=?)")
                << sql;
        }
    });
    EXPECT_EQ(checks, 2);
}

TEST_F(RemapValidationTest, AMaterialTypeKeyMustNameExactlyOneTypeOfTheOrganization) {
    // The store keeps keys unique; a table without that index (an older or outside schema) may not.
    exec("CREATE TABLE IF NOT EXISTS collection_material_types (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, "
         "material_key TEXT NOT NULL, name TEXT NOT NULL)");
    exec("DROP INDEX IF EXISTS idx_collection_material_types_tenant_key");
    exec("DROP INDEX IF EXISTS idx_collection_material_types_tenant_name");
    exec("INSERT INTO collection_material_types (id, tenant_id, material_key, name) VALUES "
         "('t-book', ?, 'book', 'Book'), ('t-map-1', ?, 'map', 'Map'), ('t-map-2', ?, 'map', 'Map sheet'), "
         "('t-thesis', 'org-2', 'thesis', 'Thesis')",
         {kOrg, kOrg, kOrg});
    const Json record = {{"id", "h1"}};
    const struct {
        const char* key;
        const char* code;
    } cases[] = {
        {"book", "(none)"},
        {"map", "remap_relationship_scope"},
        {"thesis", "remap_relationship_scope"},
        {"atlas", "remap_relationship_scope"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(codeFor("library_catalogs", record, "material_type_key", test.key), test.code) << test.key;
    }
}

TEST_F(RemapValidationTest, ACorrectedPhoneIsFoundByItsIdentityAndSearchTextAndAnotherLoginsPhoneIsRefused) {
    const Json record = {{"source_table", "borrowerDetails"}, {"source_key", "1"}, {"target_table", "members"},
                         {"source_values", {{"phone", "01711-000111"}}}};
    const std::string runId = analysedRun(Json::array({record}));
    std::vector<std::string> ids;
    for (const auto& item : proposals(runId)) {
        if (item["selectable"] == true) ids.push_back(item["id"].get<std::string>());
    }
    ASSERT_EQ(ids.size(), 1u);

    // Another login holds the number: nothing is written.
    exec("INSERT INTO users (uuid, name, phone_identity) VALUES ('other', 'Other', '01711000111')");
    const Json blocked = act("preview", {{"run_id", runId}, {"proposal_ids", ids}});
    const Json apply = {{"run_id", runId},
                        {"preview_id", blocked["preview_id"]},
                        {"confirmation", blocked["confirmation_code"]},
                        {"request_id", "req-1"}};
    EXPECT_EQ(codeOf("apply", apply, true), "remap_duplicate_identity");
    exec("DELETE FROM users WHERE uuid = 'other'");

    EXPECT_EQ(act("apply", apply)["applied"], 1);
    const Json member = store().withConnection([](sqlite::Connection& db) {
        return *db.queryOne("SELECT phone, phone_identity, search_index FROM members WHERE id = 'm1'");
    });
    EXPECT_EQ(member["phone"], "01711-000111");
    EXPECT_EQ(member["phone_identity"], "01711000111");
    EXPECT_NE(member["search_index"].get<std::string>().find("01711-000111"), std::string::npos);
    const auto trail = store().audit().getAuditLogRows("m1", "member");
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_NE(trail[0]["new_values"].dump().find("01711-000111"), std::string::npos);
}

}  // namespace
}  // namespace shelvora::testing

namespace shelvora::testing {
namespace {

class RemapHistoryTest : public RemapValidationTest {
protected:
    RemapHistoryTest() {
        exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, library_catalog_id, member_id, "
             "transaction_type, status, opened_at, due_at, closed_at, created_at, updated_at) VALUES ('t1', ?, 'L1', 'c1', "
             "'h1', 'm1', 'issue', 'returned', '2026-01-01T10:00:00.000Z', '2026-01-15', '2026-01-10T10:00:00.000Z', 'x', 'x')",
             {kOrg});
        addMapping("issuedItem", "5", "circulation_transactions", "t1");
        event("e1", "issue", "2026-01-01T10:00:00.000Z");
        event("e2", "return", "2026-01-10T10:00:00.000Z");
    }
    void event(const std::string& id, const std::string& type, const std::string& at,
               const std::string& source = "legacy_migration") {
        exec("INSERT INTO circulation_events (id, event_uuid, tenant_id, library_id, transaction_id, copy_id, "
             "library_catalog_id, member_id, event_type, occurred_at, due_before, due_after, source, legacy_event_key) "
             "VALUES (?, ?, ?, 'L1', 't1', 'c1', 'h1', 'm1', ?, ?, ?, ?, ?, ?)",
             {id, id, kOrg, type, at, type == "return" ? sqlite::Value("2026-01-15") : sqlite::Value(),
              type == "return" ? sqlite::Value() : sqlite::Value("2026-01-15"), source,
              kFingerprint + ":issuedItem:5:" + id});
    }
    Json previewOpenedAt(const std::string& key) { return previewOf(key, {{"opened_at", "2026-01-02T10:00:00.000Z"}}); }
    static Json loanRecord(const Json& values) {
        return {{"source_table", "issuedItem"}, {"source_key", "5"}, {"target_table", "circulation_transactions"},
                {"source_values", values}};
    }
    static Json legacyRef(const std::string& sourceTable, const std::string& key, const std::string& table) {
        return {{"legacy_ref", {{"source_table", sourceTable}, {"source_key", key}, {"target_table", table}}}};
    }
    // The preview request of every selectable proposal of a run over the records (loan t1's
    // corrections by default).
    Json previewOf(const std::string& key, const Json& loanValues, Json records = Json::array()) {
        records.push_back(loanRecord(loanValues));
        const std::string runId = analysedRun(records, key);
        std::vector<std::string> ids;
        for (const auto& item : proposals(runId)) {
            if (item["selectable"] == true) ids.push_back(item["id"].get<std::string>());
        }
        return with({{"run_id", runId}}, {{"proposal_ids", ids}});
    }
};

TEST_F(RemapHistoryTest, ALoanItsEventsAndItsCopyMustAgreeOnMemberCopyAndCatalogue) {
    addRecord("h2", {.title = "Gora"});
    addCopy("c2", "h2");
    addCopy("c-l2", "h1", "L2");
    addMapping("itemDetails", "1", "copies", "c1");
    addMapping("itemDetails", "2", "copies", "c2");
    addMapping("itemDetails", "3", "copies", "c-l2");
    addMapping("itemDetails", "1", "library_catalogs", "h1");
    addMapping("itemDetails", "2", "library_catalogs", "h2");
    // A second loan of the same copy with 101 migrated events, all agreeing with it.
    exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, library_catalog_id, member_id, "
         "transaction_type, status, opened_at, due_at, closed_at, created_at, updated_at) VALUES ('t-long', ?, 'L1', 'c1', "
         "'h1', 'm1', 'issue', 'returned', '2025-01-01', '2025-01-15', '2025-06-01', 'x', 'x')",
         {kOrg});
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 101) "
         "INSERT INTO circulation_events (id, event_uuid, tenant_id, library_id, transaction_id, copy_id, library_catalog_id, "
         "member_id, event_type, occurred_at, source) SELECT 'el-' || i, 'el-' || i, ?, 'L1', 't-long', 'c1', 'h1', 'm1', "
         "'renew', '2025-01-01', 'legacy_migration' FROM n",
         {kOrg});
    const auto stored = [&](const std::string& table, const std::string& id, const Json& changes = Json::object()) {
        Json row = *store().withConnection([&](sqlite::Connection& db) {
            return db.queryOne("SELECT * FROM " + table + " WHERE id = ?", {id});
        });
        return with(row, changes);
    };
    using Others = std::vector<std::pair<std::string, Json>>;
    const auto events = [&](const Json& changes) {
        return Others{{"circulation_events", stored("circulation_events", "e1", changes)},
                      {"circulation_events", stored("circulation_events", "e2", changes)}};
    };
    const struct {
        const char* name;
        std::string table;
        Json pending;
        std::string field;
        Json value;
        Others others;
        const char* code;
    } cases[] = {
        {"loan member differs from its events", "circulation_transactions", stored("circulation_transactions", "t1",
         {{"member_id", "m2"}}), "member_id", "m2", {}, "remap_relationship_group_required"},
        {"loan and its events move to one member", "circulation_transactions", stored("circulation_transactions", "t1",
         {{"member_id", "m2"}}), "member_id", "m2", events({{"member_id", "m2"}}), "(none)"},
        {"event member differs from its loan", "circulation_events", stored("circulation_events", "e1", {{"member_id", "m2"}}),
         "member_id", "m2", {}, "remap_relationship_group_required"},
        {"event of a missing loan", "circulation_events",
         stored("circulation_events", "e1", {{"transaction_id", "t-gone"}, {"member_id", "m2"}}), "member_id", "m2", {},
         "remap_relationship_scope"},
        {"copy of another catalogue, loan catalogue kept", "circulation_transactions",
         stored("circulation_transactions", "t1", {{"copy_id", "c2"}}), "copy_id", "c2", events({{"copy_id", "c2"}}),
         "remap_relationship_group_required"},
        {"copy of another catalogue with the loan and events", "circulation_transactions",
         stored("circulation_transactions", "t1", {{"copy_id", "c2"}, {"library_catalog_id", "h2"}}), "copy_id", "c2",
         events({{"copy_id", "c2"}, {"library_catalog_id", "h2"}}), "(none)"},
        {"copy of another library", "circulation_transactions", stored("circulation_transactions", "t1", {{"copy_id", "c-l2"}}),
         "copy_id", "c-l2", events({{"copy_id", "c-l2"}}), "remap_relationship_scope"},
        {"loan with 101 events", "circulation_transactions", stored("circulation_transactions", "t-long"), "member_id", "m1",
         {}, "remap_relationship_group_required"},
        {"copy without loans moved", "copies", stored("copies", "c2", {{"library_catalog_id", "h1"}}), "library_catalog_id",
         "h1", {}, "(none)"},
        {"copy moved away from its loans", "copies", stored("copies", "c1", {{"library_catalog_id", "h2"}}),
         "library_catalog_id", "h2", {}, "remap_relationship_group_required"},
        {"copy moved with its loans", "copies", stored("copies", "c1", {{"library_catalog_id", "h2"}}), "library_catalog_id",
         "h2",
         {{"circulation_transactions", stored("circulation_transactions", "t1", {{"library_catalog_id", "h2"}})},
          {"circulation_transactions", stored("circulation_transactions", "t-long", {{"library_catalog_id", "h2"}})}},
         "(none)"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(codeFor(test.table, test.pending, test.field, test.value, test.others), test.code) << test.name;
    }
}

TEST_F(RemapHistoryTest, ALoanCorrectionCarriesItsIssueEventAndAStaffRenewalRefusesIt) {
    const Json request = previewOpenedAt("key-1");
    const Json preview = act("preview", request);
    ASSERT_EQ(preview["total"], 2) << preview.dump();
    EXPECT_EQ(preview["items"][1]["target_id"], "e1");
    EXPECT_EQ(preview["items"][1]["field"], "occurred_at");
    EXPECT_EQ(preview["items"][1]["reason"], "dependent_history_review");
    // A repeated preview of the same correction reuses the stored dependent proposal.
    EXPECT_EQ(act("preview", request)["total"], 2);

    event("e3", "renew", "2026-01-05T10:00:00.000Z", "shelvora");
    EXPECT_EQ(codeOf("preview", request, true), "remap_post_migration_edit");
}


TEST_F(RemapHistoryTest, ADueDateCorrectionMovesTheLatestRenewalAndTheReturnButNotTheFirstIssue) {
    event("e3", "renew", "2026-01-05T10:00:00.000Z");
    const Json preview = act("preview", previewOf("key-1", {{"due_at", "2026-01-20"}}));
    std::vector<std::string> changes;
    for (const auto& item : preview["items"]) {
        changes.push_back(item["target_id"].get<std::string>() + "." + item["field"].get<std::string>());
    }
    std::sort(changes.begin(), changes.end());
    EXPECT_EQ(changes, (std::vector<std::string>{"e2.due_before", "e3.due_after", "t1.due_at"})) << preview.dump();
}

TEST_F(RemapHistoryTest, ALoanWithoutEventsWithMoreThanAHundredOrMovedToAnotherLibraryIsRefused) {
    addRecord("h2", {.title = "Gora"});
    addCopy("c2", "h2");
    addMapping("itemDetails", "2", "copies", "c2");
    addMapping("itemDetails", "2", "library_catalogs", "h2");
    // Migrated events "ex-<first>" to "ex-<last>" of the loan.
    const auto moreEvents = [&](int first, int last) {
        exec("WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
             "INSERT INTO circulation_events (id, event_uuid, tenant_id, library_id, transaction_id, copy_id, "
             "library_catalog_id, member_id, event_type, occurred_at, source, legacy_event_key) SELECT 'ex-' || i, "
             "'ex-' || i, ?, 'L1', 't1', 'c1', 'h1', 'm1', 'note', '2026-01-03', 'legacy_migration', ? || 'ex-' || i FROM n",
             {first, last, kOrg, kFingerprint + ":issuedItem:5:"});
    };
    const Json opened = {{"opened_at", "2026-01-02T10:00:00.000Z"}};
    const auto nothing = [] {};
    const struct {
        const char* name;
        std::function<void()> before;
        Json values;
        // Between the analysis and the preview.
        std::function<void()> after;
        const char* code;
    } cases[] = {
        {"100 events", [&] { moreEvents(1, 98); }, opened, nothing, "(none)"},
        {"101 events", [&] { moreEvents(99, 99); }, opened, nothing, "remap_relationship_group_required"},
        {"no events", [&] { exec("DELETE FROM circulation_events"); }, opened, nothing, "remap_relationship_group_required"},
        {"copy moved to another library",
         [&] {
             event("e1", "issue", "2026-01-01T10:00:00.000Z");
             event("e2", "return", "2026-01-10T10:00:00.000Z");
         },
         {{"copy_id", legacyRef("itemDetails", "2", "copies")}},
         [&] { exec("UPDATE copies SET library_id = 'L2' WHERE id = 'c2'"); }, "remap_relationship_scope"},
    };
    int key = 0;
    for (const auto& test : cases) {
        test.before();
        const Json request = previewOf("key-" + std::to_string(++key), test.values);
        test.after();
        EXPECT_EQ(codeOf("preview", request, true), test.code) << test.name;
    }
}

TEST_F(RemapHistoryTest, ACopyOfAnotherCatalogueCarriesTheLoanAndEveryEventAlongAndApplies) {
    addRecord("h2", {.title = "Gora"});
    addCopy("c2", "h2");
    addMapping("itemDetails", "1", "copies", "c1");
    addMapping("itemDetails", "2", "copies", "c2");
    addMapping("itemDetails", "2", "library_catalogs", "h2");
    const Json request = previewOf("key-1", {{"copy_id", legacyRef("itemDetails", "2", "copies")}});
    const Json preview = act("preview", request);
    std::vector<std::string> changes;
    for (const auto& item : preview["items"]) {
        changes.push_back(item["target_id"].get<std::string>() + "." + item["field"].get<std::string>());
    }
    std::sort(changes.begin(), changes.end());
    EXPECT_EQ(changes, (std::vector<std::string>{"e1.copy_id", "e1.library_catalog_id", "e2.copy_id",
                                                 "e2.library_catalog_id", "t1.copy_id", "t1.library_catalog_id"}))
        << preview.dump();

    const Json result = act("apply", {{"run_id", request["run_id"]},
                                      {"preview_id", preview["preview_id"]},
                                      {"confirmation", preview["confirmation_code"]},
                                      {"request_id", "req-1"}});
    EXPECT_EQ(result["applied"], 6) << result.dump();
    const auto rowsOf = [&](const std::string& sql) {
        std::string text;
        for (const auto& row : rows(sql)) text += row.dump();
        return text;
    };
    EXPECT_EQ(rowsOf("SELECT DISTINCT copy_id, library_catalog_id FROM circulation_events"),
              R"({"copy_id":"c2","library_catalog_id":"h2"})");
    EXPECT_EQ(rowsOf("SELECT copy_id, library_catalog_id FROM circulation_transactions WHERE id = 't1'"),
              R"({"copy_id":"c2","library_catalog_id":"h2"})");
}

TEST_F(RemapHistoryTest, ThePreviewReadsEachLoansHistoryThroughAnIndex) {
    planAsAtScale(store(), {{"circulation_events", 330000, {{"transaction_id", 3}, {"root_transaction_id", 3}}},
                            {"circulation_transactions", 110000, {{"tenant_id", 110000}, {"library_id", 110000}}}});
    const Json request = previewOpenedAt("key-1");
    StatementTrace trace(store());
    act("preview", request);
    EXPECT_EQ(wholeTableScans(store(), trace.statements(), {"circulation_events", "circulation_transactions"}),
              std::vector<std::string>{});
}

TEST_F(RemapHistoryTest, ALoanCorrectionAndAnEventCorrectionThatDisagreeOnTheEventAreRefused) {
    addMember("m3", {.name = "Karim"});
    addMapping("borrowerDetails", "3", "members", "m3");
    addMapping("issuedItem", "5", "circulation_events", "e1");
    const Json eventRecord = {{"source_table", "issuedItem"}, {"source_key", "5"}, {"target_table", "circulation_events"},
                              {"source_values", {{"member_id", legacyRef("borrowerDetails", "3", "members")}}}};
    const Json request = previewOf("key-1", {{"member_id", legacyRef("borrowerDetails", "2", "members")}},
                                   Json::array({eventRecord}));
    ASSERT_EQ(request["proposal_ids"].size(), 2u) << request.dump();
    EXPECT_EQ(codeOf("preview", request, true), "remap_conflicting_proposals");
}

}  // namespace
}  // namespace shelvora::testing
