#include <gtest/gtest.h>

#include "core/database/sqlite/modules/migration_remap/remap_apply.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/migration_remap/remap_store_fixture.h"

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
    std::string codeFor(const std::string& table, const Json& pending, const std::string& field, const Json& value) {
        const Json run = {{"id", "run"}, {"tenant_id", kOrg}, {"library_id", "L1"}, {"legacy_run_id", kRun}, {"actor_id", kActor}};
        const std::vector<Json> proposals = {Json{{"field", field}, {"proposed_json", present(value).dump()}}};
        remap::PendingRows all;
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
        {"10,000 characters", "copies", copy, "shelf_location", std::string(10000, 'x'), "(none)"},
        {"10,001 characters", "copies", copy, "shelf_location", std::string(10001, 'x'), "remap_invalid_value"},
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
    Json previewOpenedAt(const std::string& key) {
        const Json record = {{"source_table", "issuedItem"}, {"source_key", "5"}, {"target_table", "circulation_transactions"},
                             {"source_values", {{"opened_at", "2026-01-02T10:00:00.000Z"}}}};
        const std::string runId = analysedRun(Json::array({record}), key);
        std::vector<std::string> ids;
        for (const auto& item : proposals(runId)) {
            if (item["selectable"] == true) ids.push_back(item["id"].get<std::string>());
        }
        return with({{"run_id", runId}}, {{"proposal_ids", ids}});
    }
};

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

}  // namespace
}  // namespace shelvora::testing
