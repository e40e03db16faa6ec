#include <filesystem>
#include <fstream>

#include "core/config/paths.h"
#include "data_migration_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;

class DataMigrationExport : public DataMigrationStoreTest {
protected:
    Json chunk(const std::string& table, const std::optional<std::string>& cursor = std::nullopt, int size = 500,
               const std::vector<std::string>& libraries = {}) {
        return module().readDataMigrationChunk(table, kOrg, libraries, cursor, size);
    }
};

TEST_F(DataMigrationExport, ChunksPageThroughTheOrganizationsRowsInCursorOrder) {
    for (int i = 0; i < 1001; ++i) addHoliday("h" + std::to_string(10000 + i));
    addHoliday("foreign", "org-b");
    const Json first = chunk("organization_holidays");
    const Json second = chunk("organization_holidays", first["nextAfter"].get<std::string>());
    const Json third = chunk("organization_holidays", second["nextAfter"].get<std::string>());
    EXPECT_EQ(first["records"].size(), 500u);
    EXPECT_EQ(second["records"].size(), 500u);
    EXPECT_EQ(third["records"].size(), 1u);
    EXPECT_EQ((std::vector<bool>{first["done"], second["done"], third["done"]}), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(first["nextAfter"], "h10499");
    EXPECT_EQ(third["nextAfter"], "h11000");
    EXPECT_EQ(first["checksum"], data_migration::recordsChecksum(first["records"]));
    // The same cursor over unchanged rows gives the same chunk.
    EXPECT_EQ(chunk("organization_holidays", first["nextAfter"].get<std::string>()), second);

    const Json last = chunk("organization_holidays", "h10500");
    EXPECT_EQ(last["records"].size(), 500u);
    EXPECT_TRUE(last["done"]);
    const Json none = chunk("organization_holidays", "h99999");
    EXPECT_TRUE(none["records"].empty());
    EXPECT_TRUE(none["nextAfter"].is_null());
    EXPECT_TRUE(none["done"]);
}

TEST_F(DataMigrationExport, RefusalsAndTheSourceSummary) {
    EXPECT_EQ(refusal([&] { chunk("sqlite_master"); }), "Unsupported migration table.");
    EXPECT_EQ(refusal([&] { chunk("notification_templates"); }),
              "The selected data set is unavailable in this Local setup.");
    EXPECT_EQ(refusal([&] { module().readDataMigrationChunk("copies", "org-b", {}, std::nullopt, 10); }),
              "The current staff role cannot perform this action.");
    addHoliday("h1");
    const Json summary = module().buildDataMigrationSourceSummary({"organization", "notifications"}, kOrg);
    bool listed = false;
    for (const auto& entry : summary["tables"]) {
        EXPECT_NE(entry["table"], "notification_templates");
        if (entry["table"] == "organization_holidays") listed = entry["records"] == 1;
        if (entry["table"] == "libraries") EXPECT_EQ(entry["records"], 2);
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(summary["warnings"][0], "notification_templates is unavailable in this Local setup.");
}

TEST_F(DataMigrationExport, AccountsLeaveByUuidWithoutSecretsAndMembersNameThem) {
    std::vector<long long> numbers;
    for (int i = 0; i < 600; ++i) {
        const std::string uuid = "u-" + std::to_string(1000 + i);
        numbers.push_back(addAccount(uuid, uuid + "@example.org"));
        insert("library_access", {{"id", "la-" + uuid}, {"tenant_id", kOrg}, {"user_id", std::to_string(numbers.back())},
                                  {"library_id", "lib-1"}});
    }
    addAccount("", "no-uuid@example.org", 1);
    addAccount("u-zz-admin", "root@example.org", 1);
    addAccount("u-stranger", "stranger@example.org");
    const Json first = chunk("users");
    const Json second = chunk("users", first["nextAfter"].get<std::string>());
    EXPECT_EQ(first["nextAfter"], "u-1499");
    ASSERT_EQ(second["records"].size(), 101u);  // the other 100 and the system administrator
    EXPECT_EQ(second["records"].back()["id"], "u-zz-admin");
    for (const auto& record : first["records"]) {
        EXPECT_FALSE(record.contains("uuid"));
        EXPECT_FALSE(record.contains("password"));
    }

    insert("members", {{"id", "m-1"}, {"tenant_id", kOrg}, {"user_id", std::to_string(numbers[0])},
                       {"member_type_id", "t"}, {"membership_plan_id", "p"}, {"full_name", "Amina"},
                       {"must_change_password", 1}, {"password_changed_at", "x"}});
    insert("library_locations", {{"id", "loc-1"}, {"tenant_id", kOrg}, {"library_id", "lib-1"}, {"code", "A"},
                                 {"created_by", "987654"}, {"updated_by", std::to_string(numbers[1])},
                                 {"created_at", "x"}, {"updated_at", "x"}});
    insert("library_locations", {{"id", "loc-2"}, {"tenant_id", kOrg}, {"library_id", "lib-2"}, {"code", "B"},
                                 {"created_at", "x"}, {"updated_at", "x"}});
    const Json member = chunk("members")["records"][0];
    EXPECT_EQ(member["user_id"], "u-1000");
    EXPECT_FALSE(member.contains("must_change_password"));
    EXPECT_FALSE(member.contains("password_changed_at"));
    const Json locations = chunk("library_locations", std::nullopt, 500, {"lib-1"})["records"];
    ASSERT_EQ(locations.size(), 1u);
    EXPECT_TRUE(locations[0]["created_by"].is_null());
    EXPECT_EQ(locations[0]["updated_by"], "u-1001");
    EXPECT_EQ(chunk("library_locations", std::nullopt, 500, {"lib-1", "lib-2"})["records"].size(), 2u);
}

TEST_F(DataMigrationExport, LegacyProvenanceLeavesOnlyWhenFinishedAndReduced) {
    const auto run = [&](const std::string& id, const std::string& status) {
        insert("legacy_migration_runs", {{"id", id}, {"tenant_id", kOrg}, {"library_id", "lib-1"},
                                         {"source_fingerprint", id}, {"source_file_name", "a.sl3"}, {"source_size", 1},
                                         {"schema_fingerprint", "s"}, {"legacy_family", "f"}, {"engine_version", "1"},
                                         {"status", status}, {"report_json", "{}"}, {"started_by", "7"},
                                         {"started_at", "x"}, {"created_at", "x"}, {"updated_at", "x"}});
    };
    run("lr-done", "completed");
    run("lr-open", "analyzed");
    for (const auto* owner : {"lr-done", "lr-open"}) {
        insert("legacy_migration_mappings",
               {{"id", std::string("map-") + owner}, {"migration_run_id", owner}, {"tenant_id", kOrg},
                {"source_table", "books"}, {"source_key", "1"}, {"target_table", "copies"}, {"target_id", "c-1"},
                {"outcome", "migrated"}, {"created_at", "x"},
                {"metadata_json", R"({"identity_type":"barcode","note":"kept here","identity_key":null})"}});
    }
    const Json runs = chunk("legacy_migration_runs")["records"];
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].contains("report_json"));
    EXPECT_FALSE(runs[0].contains("started_by"));
    const Json mappings = chunk("legacy_migration_mappings")["records"];
    ASSERT_EQ(mappings.size(), 1u);
    EXPECT_EQ(mappings[0]["metadata_json"], R"({"provenance_original_target_id":"c-1","identity_type":"barcode"})");
}

TEST_F(DataMigrationExport, AValueJsonCannotCarryFailsTheChunkNamingItsRecord) {
    addHoliday("h1");
    exec("UPDATE organization_holidays SET reason = X'00FF' WHERE id = 'h1'");
    EXPECT_EQ(refusal([&] { chunk("organization_holidays"); }),
              "The record h1 of organization_holidays holds a value that cannot be transferred.");
    exec("UPDATE organization_holidays SET reason = CAST(X'C328' AS TEXT) WHERE id = 'h1'");
    EXPECT_EQ(refusal([&] { chunk("organization_holidays"); }),
              "The record h1 of organization_holidays holds a value that cannot be transferred.");
}

TEST_F(DataMigrationExport, FilesAreListedOnlyWhenTheyAreRegularFilesOfTheDataFolder) {
    const fs::path folder = PathHelper::getDataDirectory() / "local" / "media" / "cards";
    fs::create_directories(folder);
    for (int i = 0; i < 34; ++i) {
        const std::string id = "asset-" + std::to_string(100 + i);
        const fs::path file = folder / (id + ".png");
        if (i % 8 != 3) std::ofstream(file) << "bytes " << i;  // every eighth file is missing on disk
        insert("library_card_assets", {{"id", id}, {"tenant_id", kOrg}, {"name", id}, {"file_path", file.string()},
                                       {"mime_type", "image/png"}});
    }
    // Outside the data folder, and a link that leads out of it: never listed.
    const fs::path outside = _data.root() / "outside.png";
    std::ofstream(outside) << "secret";
    fs::create_symlink(outside, folder / "link.png");
    insert("library_card_assets", {{"id", "asset-900"}, {"tenant_id", kOrg}, {"name", "x"}, {"file_path", outside.string()},
                                   {"mime_type", "image/png"}});
    insert("library_card_assets", {{"id", "asset-901"}, {"tenant_id", kOrg}, {"name", "x"},
                                   {"file_path", (folder / "link.png").string()}, {"mime_type", "image/png"}});
    insert("library_card_assets", {{"id", "asset-902"}, {"tenant_id", kOrg}, {"name", "x"}, {"file_path", "/etc/passwd"},
                                   {"mime_type", "text/plain"}});

    const Json first = module().listDataMigrationFiles(std::nullopt, kOrg);
    ASSERT_EQ(first["files"].size(), 25u);
    EXPECT_FALSE(first["done"]);
    const Json entry = first["files"][0];
    EXPECT_EQ(entry["cursor"], "library_card_assets:asset-100");
    EXPECT_EQ(entry["name"], "asset-100.png");
    EXPECT_EQ(entry["mimeType"], "image/png");
    EXPECT_EQ(entry["byteSize"], 7);
    const Json second = module().listDataMigrationFiles(first["nextAfter"].get<std::string>(), kOrg);
    EXPECT_EQ(second["files"].size(), 5u);  // 34 rows, 4 files missing
    EXPECT_TRUE(second["done"]);
    for (const auto& file : second["files"]) EXPECT_NE(file["path"], outside.string());
    EXPECT_TRUE(second["nextAfter"].is_string());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
