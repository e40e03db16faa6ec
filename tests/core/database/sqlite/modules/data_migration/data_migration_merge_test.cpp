#include "core/database/legacy_record_identifier.h"
#include "core/services/security_service.h"
#include "data_migration_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using data_migration::recordsChecksum;

class DataMigrationMerge : public DataMigrationStoreTest {
protected:
    void SetUp() override { run = saveRun("job-1", {"organization", "staff", "members"}); }

    static Json holiday(const std::string& id, const std::string& reason = "Holiday") {
        return {{"id", id},         {"tenant_id", "cloud-org"},  {"holiday_date", holidayDate(id)},
                {"reason", reason}, {"created_at", "2025-12-01"}, {"updated_at", "2025-12-02"}};
    }
    Json runRow() { return *row("SELECT * FROM data_migration_runs WHERE id = ?", {run}); }

    std::string run;
};

TEST_F(DataMigrationMerge, AChunkIsAppliedOnceAndItsSequenceKeepsItsData) {
    const Json records = {holiday("h1"), holiday("h2")};
    const Json first = apply(run, "organization_holidays", records, 3);
    EXPECT_EQ(first, (Json{{"created", 2}, {"matched", 0}, {"skipped", 0}, {"failed", 0}, {"status", "processed"},
                           {"idempotent", false}}));
    const Json before = runRow();
    EXPECT_EQ(before["processed_records"], 2);
    EXPECT_EQ(before["checkpoint_sequence"], 3);
    EXPECT_EQ(before["stage"], "merge");

    // The replay, with the checksum in upper case, changes nothing.
    std::string upper = recordsChecksum(records);
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const Json again = module().applyDataMigrationChunk(upper, Json::object(), records, run, 3,
                                                        "organization_holidays", kOrg, Json::object());
    EXPECT_EQ(again["idempotent"], true);
    EXPECT_EQ(again["created"], 0);
    EXPECT_EQ(runRow()["processed_records"], 2);
    EXPECT_EQ(count("organization_holidays"), 2);

    EXPECT_EQ(refusal([&] { apply(run, "organization_holidays", Json::array({holiday("h1", "Changed")}), 3); }),
              "This chunk sequence already contains different data.");
    EXPECT_EQ(refusal([&] {
                  module().applyDataMigrationChunk(std::string(64, '0'), Json::object(), records, run, 4,
                                                   "organization_holidays", kOrg, Json::object());
              }),
              "The migration chunk checksum is invalid.");
    EXPECT_EQ(refusal([&] { apply("no-run", "organization_holidays", records, 0); }),
              "The local migration checkpoint is missing or invalid.");
    EXPECT_EQ(refusal([&] { apply(run, "sqlite_master", records, 0); }), "Unsupported migration table.");
    EXPECT_EQ(refusal([&] { apply(run, "organization_holidays", Json::array({Json::object()}), -1); }),
              "Migration chunk sequence must not be negative.");
    Json many = Json::array();
    for (int i = 0; i < 1001; ++i) many.push_back({{"id", std::to_string(i)}});
    EXPECT_EQ(refusal([&] { apply(run, "organization_holidays", many, 9); }), "The migration chunk is too large.");

    // An empty chunk is recorded and counts nothing.
    EXPECT_EQ(apply(run, "organization_holidays", Json::array(), 4)["created"], 0);
    EXPECT_EQ(row("SELECT record_count FROM data_migration_chunks WHERE sequence = 4")->at("record_count"), 0);
}

TEST_F(DataMigrationMerge, EachRecordEndsCreatedMatchedOrSkippedWithItsCode) {
    addHoliday("local-same");
    addHoliday("local-differs");
    addHoliday("foreign", "org-b");
    exec("UPDATE organization_holidays SET reason = '{\"a\": 1}' WHERE id = 'local-same'");
    Json same = holiday("local-same", R"({"a":1})");
    same["created_at"] = "2020-01-01";
    const Json records = {same, holiday("local-differs", "Other name"), holiday("foreign"),
                          {{"name", "no key"}, {"_row", 4}}, holiday("  ")};
    const Json result = apply(run, "organization_holidays", records);
    EXPECT_EQ(result["matched"], 1);
    EXPECT_EQ(result["skipped"], 4);
    EXPECT_EQ(conflictCodes(run), (std::vector<std::string>{"existing_record_differs", "cross_organization_identifier",
                                                             "missing_stable_identifier", "missing_stable_identifier"}));
    EXPECT_EQ(row("SELECT reason FROM organization_holidays WHERE id = 'local-differs'")->at("reason"), "Holiday");
    const auto context = row("SELECT safe_context_json, source_key_hash, safe_message FROM data_migration_conflicts "
                             "WHERE safe_context_json IS NOT NULL");
    EXPECT_EQ(context->at("safe_context_json"), R"({"sourceRow":4})");
    EXPECT_TRUE(context->at("source_key_hash").is_null());
    EXPECT_EQ(context->at("safe_message"), "Record skipped because its stable identifier is missing.");

    // Tables of the cloud alone, and organizations and libraries, which are never written.
    EXPECT_EQ(apply(run, "notification_quotas", Json::array({{{"id", "q1"}}}))["skipped"], 1);
    EXPECT_EQ(conflictCodes(run).back(), "unsupported_local_data");
    EXPECT_EQ(apply(run, "tenants", Json::array({{{"id", "cloud-org"}, {"name", "Renamed"}}}))["matched"], 1);
    EXPECT_EQ(row("SELECT name FROM tenants WHERE id = 'org-a'")->at("name"), "Org A");
    const Json libraries = {{{"id", "cloud-lib-1"}}, {{"id", "cloud-lib-2"}}, {{"id", "cloud-lib-3"}}, {{"id", "lib-2"}}};
    const Json mapped = apply(run, "libraries", libraries, 0, {{"cloud-lib-1", "lib-1"}, {"cloud-lib-2", "lib-x"}});
    EXPECT_EQ(mapped["matched"], 2);  // cloud-lib-1 by its mapping, lib-2 as an existing library of org-a
    EXPECT_EQ(mapped["skipped"], 2);  // lib-x belongs to another organization; cloud-lib-3 has no mapping
    EXPECT_EQ(count("libraries"), 3);
    EXPECT_EQ(row("SELECT safe_message FROM data_migration_conflicts WHERE code = 'library_not_mapped'")
                  ->at("safe_message"),
              "Library skipped because no approved destination mapping is available.");
}

TEST_F(DataMigrationMerge, ARecordWithATextOverItsFieldsBoundIsFlaggedAndNotStored) {
    Json longName = holiday("h-long");
    longName["name"] = std::string(80 * 1024, 'n');
    Json longNotes = holiday("h-notes");
    longNotes["notes"] = std::string(20001, 'x');
    Json fits = holiday("h-fits");
    fits["notes"] = std::string(20000, 'x');
    fits["name"] = std::string(255, 'n');
    const Json result = apply(run, "organization_holidays", Json::array({longName, longNotes, fits}));
    EXPECT_EQ(result["created"], 1);
    EXPECT_EQ(result["skipped"], 2);
    EXPECT_EQ(conflictCodes(run), (std::vector<std::string>{"value_too_long", "value_too_long"}));
    EXPECT_EQ(count("organization_holidays"), 1);
    EXPECT_EQ(row("SELECT safe_message FROM data_migration_conflicts LIMIT 1")->at("safe_message"),
              "Record skipped because a value is longer than its field allows.");
}

TEST_F(DataMigrationMerge, ReferencesAreRewrittenThroughTheRunsMappings) {
    const Json locations = {
        {{"id", "loc-1"}, {"tenant_id", "cloud-org"}, {"library_id", "cloud-lib-1"}, {"code", "A1"},
         {"image_path", "/cloud/a1.png"}, {"created_by", "nobody-uuid"}, {"created_at", "x"}, {"updated_at", "x"}},
        {{"id", "loc-2"}, {"tenant_id", "cloud-org"}, {"library_id", "cloud-lib-9"}, {"code", "A2"},
         {"created_at", "x"}, {"updated_at", "x"}}};
    const Json result = apply(run, "library_locations", locations, 0, {{"cloud-lib-1", "lib-1"}});
    EXPECT_EQ(result["created"], 1);
    EXPECT_EQ(result["skipped"], 1);
    const auto stored = row("SELECT * FROM library_locations WHERE id = 'loc-1'");
    EXPECT_EQ(stored->at("tenant_id"), kOrg);
    EXPECT_EQ(stored->at("library_id"), "lib-1");
    EXPECT_TRUE(stored->at("image_path").is_null());  // the file follows separately
    EXPECT_TRUE(stored->at("created_by").is_null());  // an account this run did not map
    EXPECT_EQ(row("SELECT safe_message FROM data_migration_conflicts WHERE code = 'library_not_mapped'")
                  ->at("safe_message"),
              "Record skipped because its source library is not mapped to the destination.");

    // A field value of a member this run never mapped is not left dangling.
    const Json values = {{{"id", "fv-1"}, {"tenant_id", "cloud-org"}, {"member_id", "m-unknown"}, {"field_key", "k"}}};
    EXPECT_EQ(apply(run, "member_field_values", values)["skipped"], 1);
    EXPECT_EQ(conflictCodes(run).back(), "parent_not_migrated");
    EXPECT_EQ(count("member_field_values"), 0);
}

TEST_F(DataMigrationMerge, AccountsAreMatchedOrCreatedAndMembersAndStaffKeepThem) {
    const long long local = addAccount("uuid-local", "local@example.org");
    const Json accounts = {
        {{"id", "uuid-local"}, {"email", "changed@example.org"}},
        {{"id", "uuid-taken"}, {"email", " LOCAL@example.org "}},
        {{"id", "uuid-none"}},
        {{"id", "uuid-new"}, {"email", "New@Example.org"}, {"name", " Nadia "}, {"password", "plain"},
         {"role", "admin"}, {"is_system_admin", 1}, {"profile_image", "/cloud/n.png"}, {"remember_token", "t"}}};
    const Json result = apply(run, "users", accounts);
    EXPECT_EQ(result["matched"], 1);
    EXPECT_EQ(result["created"], 1);
    EXPECT_EQ(result["skipped"], 2);
    EXPECT_EQ(conflictCodes(run), (std::vector<std::string>{"account_identity_conflict", "account_identity_conflict"}));
    const auto created = row("SELECT * FROM users WHERE uuid = 'uuid-new'");
    EXPECT_EQ(created->at("email"), "new@example.org");
    EXPECT_EQ(created->at("name"), "Nadia");
    EXPECT_EQ(created->at("role"), "member");
    EXPECT_EQ(created->at("is_system_admin"), 0);
    EXPECT_TRUE(created->at("profile_image").is_null());
    EXPECT_FALSE(SecurityService::verifyPassword("plain", created->at("password").get<std::string>()));
    EXPECT_EQ(row("SELECT email FROM users WHERE id = ?", {local})->at("email"), "local@example.org");

    exec("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('type-1', 'org-a', 'Student', 'STU')");
    exec("INSERT INTO membership_plans (id, tenant_id, name, code) VALUES ('plan-1', 'org-a', 'Std', 'STD')");
    apply(run, "member_types", Json::array({{{"id", "type-1"}, {"tenant_id", "c"}, {"name", "Student"}, {"code", "STU"}}}));
    apply(run, "membership_plans", Json::array({{{"id", "plan-1"}, {"tenant_id", "c"}, {"name", "Std"}, {"code", "STD"}}}));
    const auto member = [](const std::string& id, const std::string& user) {
        return Json{{"id", id},       {"tenant_id", "c"},         {"user_id", user}, {"member_type_id", "type-1"},
                    {"membership_plan_id", "plan-1"}, {"full_name", "Member " + id}, {"must_change_password", 1}};
    };
    const Json members = apply(run, "members", Json::array({member("m-1", "uuid-new"), member("m-2", "uuid-none")}));
    EXPECT_EQ(members["created"], 1);
    EXPECT_EQ(row("SELECT user_id FROM members WHERE id = 'm-1'")->at("user_id"), std::to_string(created->at("id").get<long long>()));
    EXPECT_EQ(conflictCodes(run).back(), "parent_not_migrated");

    apply(run, "staff_roles", Json::array({{{"id", "role-1"}, {"tenant_id", "c"}, {"name", "Desk"}}}));
    apply(run, "staff_accounts",
          Json::array({{{"id", "sa-1"}, {"tenant_id", "c"}, {"user_id", "uuid-local"}, {"staff_role_id", "role-1"}}}));
    EXPECT_EQ(row("SELECT user_id FROM staff_accounts WHERE id = 'sa-1'")->at("user_id"), std::to_string(local));
}

TEST_F(DataMigrationMerge, ARecordThatFailsHalfWayLeavesNothingOfItself) {
    // The mapping insert of the second record fails after its row was written.
    exec("CREATE TRIGGER fail_mapping BEFORE INSERT ON data_migration_mappings WHEN NEW.destination_id = 'h-bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const Json result = apply(run, "organization_holidays", Json::array({holiday("h-ok"), holiday("h-bad"), holiday("h-3")}));
    EXPECT_EQ(result["created"], 2);
    EXPECT_EQ(result["failed"], 1);
    EXPECT_FALSE(row("SELECT 1 FROM organization_holidays WHERE id = 'h-bad'"));
    EXPECT_EQ(conflictCodes(run), std::vector<std::string>{"record_processing_failed"});
    EXPECT_EQ(runRow()["failed_records"], 1);
}

TEST_F(DataMigrationMerge, LegacyProvenanceIsMergedOnlyOnceProven) {
    const std::string fingerprint(64, 'a');
    const Json legacyRun = {{"id", "lr-1"},          {"tenant_id", "c"},         {"library_id", "cloud-lib-1"},
                            {"source_fingerprint", fingerprint}, {"source_file_name", "C:\\old\\library.sl3"},
                            {"source_size", 10},     {"schema_fingerprint", "s"}, {"legacy_family", "f"},
                            {"engine_version", "1"}, {"status", "completed"},     {"started_at", "x"},
                            {"completed_at", "y"},   {"created_at", "x"},         {"updated_at", "x"}};
    // Without the negotiated extension nothing of it is taken.
    EXPECT_EQ(apply(run, "legacy_migration_runs", Json::array({legacyRun}))["skipped"], 1);
    EXPECT_EQ(conflictCodes(run).back(), "legacy_extension_not_negotiated");

    const std::string proven = saveRun("job-2", {"organization", "members", "legacy_provenance"});
    Json unverified = legacyRun;
    unverified["id"] = "lr-2";
    unverified["source_fingerprint"] = std::string(64, 'A');
    Json unmapped = legacyRun;
    unmapped["id"] = "lr-3";
    unmapped["library_id"] = "cloud-lib-9";
    unmapped["source_fingerprint"] = std::string(64, 'b');
    const Json runs = apply(proven, "legacy_migration_runs", Json::array({legacyRun, unverified, unmapped}), 0,
                            {{"cloud-lib-1", "lib-1"}});
    EXPECT_EQ(runs["created"], 1);
    EXPECT_EQ(conflictCodes(proven), (std::vector<std::string>{"legacy_source_unverified", "legacy_library_unmapped"}));
    const auto stored = row("SELECT * FROM legacy_migration_runs WHERE id = 'lr-1'");
    EXPECT_EQ(stored->at("library_id"), "lib-1");
    EXPECT_EQ(stored->at("source_file_name"), "library.sl3");
    EXPECT_EQ(stored->at("transfer_job_id"), proven);

    // A mapping of a member this run created, under the ids the conversion gives.
    exec("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('type-1', 'org-a', 'Student', 'STU')");
    exec("INSERT INTO membership_plans (id, tenant_id, name, code) VALUES ('plan-1', 'org-a', 'Std', 'STD')");
    const std::string memberId = legacyRecordIdentifier(fingerprint, "member", "42");
    addAccount("uuid-m", "m@example.org");
    apply(proven, "users", Json::array({{{"id", "uuid-m"}, {"email", "m@example.org"}}}));
    apply(proven, "member_types", Json::array({{{"id", "type-1"}, {"tenant_id", "c"}, {"name", "Student"}, {"code", "STU"}}}));
    apply(proven, "membership_plans", Json::array({{{"id", "plan-1"}, {"tenant_id", "c"}, {"name", "Std"}, {"code", "STD"}}}));
    apply(proven, "members", Json::array({{{"id", memberId}, {"tenant_id", "c"}, {"user_id", "uuid-m"},
                                           {"member_type_id", "type-1"}, {"membership_plan_id", "plan-1"},
                                           {"full_name", "Old member"}}}));
    const auto mapping = [&](const std::string& id, const std::string& target) {
        return Json{{"id", id},           {"migration_run_id", "lr-1"}, {"tenant_id", "c"},
                    {"source_table", "borrowers"}, {"source_key", "42"},      {"target_table", "members"},
                    {"target_id", target}, {"outcome", "migrated"},       {"created_at", "x"},
                    {"metadata_json", R"({"identity_type":"card","report":"dropped"})"}};
    };
    const std::string mappingId = legacyRecordIdentifier(fingerprint, "mapping-borrowers-members", "42");
    const Json mappings = apply(proven, "legacy_migration_mappings",
                                Json::array({mapping(mappingId, memberId), mapping("lm_0000", memberId),
                                             mapping(legacyRecordIdentifier(fingerprint, "mapping-borrowers-members", "43"), memberId)}),
                                0, {{"cloud-lib-1", "lib-1"}});
    EXPECT_EQ(mappings["created"], 1);
    EXPECT_EQ(conflictCodes(proven).back(), "legacy_identity_unverified");
    const auto kept = row("SELECT * FROM legacy_migration_mappings WHERE id = ?", {mappingId});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->at("metadata_json"), R"({"provenance_original_target_id":")" + memberId + R"(","identity_type":"card"})");
    EXPECT_EQ(kept->at("migration_run_id"), "lr-1");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
