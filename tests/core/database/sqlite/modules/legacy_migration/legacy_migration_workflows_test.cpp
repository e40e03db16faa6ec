#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/collection_count_tally_check.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::LegacyStoreTest;
using Json = nlohmann::ordered_json;

class LegacyMigrationWorkflowsTest : public LegacyStoreTest {
protected:
    static std::vector<std::string> reasons(const Json& run) {
        std::vector<std::string> out;
        for (const auto& detail : run["report"]["conflict_details"]) {
            out.push_back(detail["entity"].get<std::string>() + ":" + detail["reason"].get<std::string>() +
                          (detail.contains("dependency") ? ":" + detail["dependency"].get<std::string>() : ""));
        }
        return out;
    }
    static bool has(const std::vector<std::string>& list, const std::string& value) {
        return std::find(list.begin(), list.end(), value) != list.end();
    }
    // The collections page's kept counts agree with its query after the run.
    void expectKeptCollectionCounts() {
        store().withConnection(
            [&](sqlite::Connection& db) { EXPECT_EQ(testing::collectionCountTallyDisagreements(db), ""); });
    }
    std::string digest(const std::string& sql) {
        std::string text;
        for (const auto& r : rows(sql)) text += r.dump() + "\n";
        return text;
    }
};

TEST_F(LegacyMigrationWorkflowsTest, AMergeKeepsEveryEarlierRowAndSkipsWhatWouldCollideOrDangle) {
    addRecord("lc-old", {.title = "Earlier"});
    addCopy("c-old", "lc-old");
    addMember("m-old", {.name = "Earlier member"});
    auto converted = convert();
    // A record of the library already holds the first bundle member's id, and the bundle's plan
    // is the organization's own.
    const std::string memberId = converted.rows("members")[0]["id"];
    const std::string planId = converted.rows("membership_plans")[0]["id"];
    exec("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, created_at, "
         "updated_at) VALUES (?, ?, 'u-x', 'type-x', 'mp', 'Holder', 'x', 'x')",
         {memberId, kOrg});
    exec("INSERT INTO membership_plans (id, tenant_id, name, code) VALUES (?, ?, 'Own plan', 'OWN')", {planId, kOrg});
    EXPECT_EQ(applyError(converted.toDoorBundle()),
              "Legacy migration requires a fresh local library. Existing operational data was not changed.");
    const std::string earlier =
        digest("SELECT * FROM members ORDER BY id") + digest("SELECT * FROM copies ORDER BY id") +
        digest("SELECT * FROM library_catalogs ORDER BY id") + digest("SELECT * FROM membership_plans ORDER BY id") +
        digest("SELECT * FROM member_libraries ORDER BY id");

    const Json run = legacy().applyLegacyMigrationBundle(converted.toDoorBundle(), true, false);
    const auto why = reasons(run);
    EXPECT_TRUE(has(why, "members:existing_or_ambiguous_business_key"));
    // The holder's row exists, but it is not the bundle's member: its children are not attached.
    EXPECT_TRUE(has(why, "member_libraries:missing_dependency:members"));
    EXPECT_TRUE(has(why, "membership_plans:existing_reference_reused"));
    EXPECT_FALSE(run["report"]["conflict_counts"].contains("membership_plans"));
    EXPECT_EQ(run["report"]["conflict_counts"]["members"], 1);
    EXPECT_EQ(run["report"]["merge"], true);
    EXPECT_EQ(run["migrated_counts"]["members"], converted.rows("members").size() - 1);
    EXPECT_EQ(run["migrated_counts"]["copies"], converted.rows("copies").size());

    // Every earlier row is as it was: new rows only came beside them.
    const std::string after =
        digest("SELECT * FROM members WHERE id IN ('m-old', '" + memberId + "') ORDER BY id") +
            digest("SELECT * FROM copies WHERE id = 'c-old'") + digest("SELECT * FROM library_catalogs WHERE id = 'lc-old'") +
            digest("SELECT * FROM membership_plans WHERE id = '" + planId + "'") +
            digest("SELECT * FROM member_libraries WHERE member_id = 'm-old' ORDER BY id");
    EXPECT_EQ(after, earlier);
    EXPECT_TRUE(legacy().validateLegacyMigrationResult(kOrg, "L1")["valid"].get<bool>());
}

TEST_F(LegacyMigrationWorkflowsTest, AMergeRowWhoseParentWasSkippedIsSkippedAlthoughTheParentIdExists) {
    addMember("m-old", {.name = "Earlier"});
    auto converted = convert();
    const Json copy = converted.rows("copies")[0];
    // The copy's id is taken by an earlier copy, so the bundle's identifiers and loans of it would
    // belong to the wrong copy.
    addRecord("lc-held", {.title = "Holder"});
    exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, status, "
         "created_at, updated_at) VALUES (?, 'held', ?, 'L1', 'lc-held', 'HELD-1', 'available', 'x', 'x')",
         {copy["id"].get<std::string>(), kOrg});
    const Json run = legacy().applyLegacyMigrationBundle(converted.toDoorBundle(), true, false);
    const auto why = reasons(run);
    EXPECT_TRUE(has(why, "copies:existing_or_ambiguous_business_key"));
    EXPECT_TRUE(has(why, "copy_identifiers:missing_dependency:copies"));
    EXPECT_EQ(row("SELECT COUNT(*) AS n FROM copy_identifiers WHERE copy_id = ?", {copy["id"].get<std::string>()})->at("n"), 0);
}

TEST_F(LegacyMigrationWorkflowsTest, ClearingKeepsAccountsSharedMembersAndRecordsOtherLibrariesUse) {
    addRecord("lc-1", {.title = "Only here"}, "cat-1");
    addRecord("lc-2", {.title = "Shared"}, "cat-shared");
    addRecord("lc-l2", {.title = "Shared", .library = "L2"}, "cat-shared");
    exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
         "VALUES ('cat-orphan', 'cat-orphan', 'Never held', 'x', 'x')");
    exec("INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, created_at, updated_at) "
         "VALUES ('tc-1', 'tc-1', ?, 'cat-1', 'x', 'x')",
         {kOrg});
    exec("UPDATE library_catalogs SET tenant_catalog_id = 'tc-1' WHERE id = 'lc-1'");
    addCopy("c-1", "lc-1");
    addCopy("c-l2", "lc-l2", "L2");
    addMember("m-only", {.name = "Only here"});
    addMember("m-shared", {.name = "Both", .libraries = {"L1", "L2"}});
    exec("INSERT INTO users (id, uuid, name, role) VALUES (-5, 'u-5', 'Only here', 'member')");
    exec("INSERT INTO users (id, uuid, name, role) VALUES (9, 'staff-9', 'Librarian', 'librarian')");
    exec("UPDATE members SET user_id = '9' WHERE id = 'm-shared'");
    exec("UPDATE members SET user_id = '-5' WHERE id = 'm-only'");
    addInvoice("i1", "INV-1", "m-only");

    std::vector<std::string> stages;
    const Json deleted = legacy().clearLegacyMigrationTargetData(
        kOrg, "L1", [&](int done, int total, const std::string& stage) {
            stages.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + stage);
        });
    EXPECT_EQ(stages, (std::vector<std::string>{"0/5 circulation", "1/5 accounts", "2/5 collection", "3/5 members",
                                                "4/5 validation", "5/5 complete"}));
    EXPECT_EQ(deleted["copies"], 1);
    EXPECT_EQ(deleted["library_catalogs"], 2);
    EXPECT_EQ(deleted["members"], 1);
    EXPECT_EQ(count("account_invoices"), 1);
    EXPECT_TRUE(legacy().getLegacyMigrationTargetState(kOrg, "L1")["is_fresh"].get<bool>());
    EXPECT_TRUE(row("SELECT 1 FROM members WHERE id = 'm-shared'").has_value());
    EXPECT_TRUE(row("SELECT 1 FROM member_libraries WHERE member_id = 'm-shared' AND library_id = 'L2'").has_value());
    EXPECT_FALSE(row("SELECT 1 FROM users WHERE id = -5").has_value());
    EXPECT_TRUE(row("SELECT 1 FROM users WHERE uuid = 'staff-9'").has_value());
    // Catalogue records: the library's own goes; the shared one and one it never held stay.
    EXPECT_FALSE(row("SELECT 1 FROM catalogs WHERE id = 'cat-1'").has_value());
    EXPECT_FALSE(row("SELECT 1 FROM tenant_catalogs WHERE id = 'tc-1'").has_value());
    EXPECT_TRUE(row("SELECT 1 FROM catalogs WHERE id = 'cat-shared'").has_value());
    EXPECT_TRUE(row("SELECT 1 FROM catalogs WHERE id = 'cat-orphan'").has_value());
    EXPECT_TRUE(row("SELECT 1 FROM copies WHERE id = 'c-l2'").has_value());
    expectKeptCollectionCounts();

    // The cleared library now takes a plain migration.
    EXPECT_EQ(legacy().applyLegacyMigrationBundle(bundle())["status"], "completed");
    expectKeptCollectionCounts();
}

TEST_F(LegacyMigrationWorkflowsTest, AReconciliationUpdatesByIdAndRemovesLeftoverLegacyRecords) {
    legacy().applyLegacyMigrationBundle(bundle());
    const long long mappings = count("legacy_migration_mappings");
    exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, source, created_at, updated_at) "
         "VALUES ('cat-left', 'cat-left', 'Leftover', 'legacy_migration', 'x', 'x')");
    exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
         "local_metadata_json, created_at, updated_at) VALUES ('lc-left', 'lc-left', ?, 'L1', 'cat-left', 'book', "
         "'{\"legacy_group_key\":\"x\"}', 'x', 'x')",
         {kOrg});
    addRecord("lc-mine", {.title = "Librarian's own", .metadata = "{\"note\":\"x\"}"});

    auto converted = convert();
    converted.tables["members"][0]["full_name"] = "Amina R. Rahman";
    const std::string memberId = converted.rows("members")[0]["id"];
    const Json run = legacy().applyLegacyMigrationBundle(converted.toDoorBundle(), false, true);
    EXPECT_EQ(run["report"]["reconciliation"], true);
    EXPECT_EQ(run["migrated_counts"]["members"], converted.rows("members").size());
    EXPECT_EQ(row("SELECT full_name FROM members WHERE id = ?", {memberId})->at("full_name"), "Amina R. Rahman");
    EXPECT_FALSE(row("SELECT 1 FROM library_catalogs WHERE id = 'lc-left'").has_value());
    EXPECT_FALSE(row("SELECT 1 FROM catalogs WHERE id = 'cat-left'").has_value());
    EXPECT_TRUE(row("SELECT 1 FROM library_catalogs WHERE id = 'lc-mine'").has_value());
    expectKeptCollectionCounts();
    EXPECT_EQ(count("legacy_migration_mappings"), mappings);
    EXPECT_EQ(count("legacy_migration_runs"), 1);

    converted.tables["members"][0].erase("id");
    EXPECT_EQ(applyError(converted.toDoorBundle(), false, true), "Reconciliation requires a stable identity for members.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
