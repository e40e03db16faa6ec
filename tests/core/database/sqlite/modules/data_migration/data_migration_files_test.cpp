#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "core/config/paths.h"
#include "core/database/sqlite/modules/data_migration/member_search_rebuild.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/utils/sha256_stream.h"
#include "data_migration_fixture.h"
#include "support/killed_child.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;

class DataMigrationFiles : public DataMigrationStoreTest {
protected:
    void SetUp() override {
        run = saveRun("job-1", {"organization", "members"});
        exec("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('type-1', 'org-a', 'Student', 'STU')");
        exec("INSERT INTO membership_plans (id, tenant_id, name, code) VALUES ('plan-1', 'org-a', 'Standard', 'STD')");
        addAccount("uuid-1", "one@example.org");
        apply(run, "users", Json::array({{{"id", "uuid-1"}, {"email", "one@example.org"}}}));
        apply(run, "member_types", Json::array({{{"id", "type-1"}, {"tenant_id", "c"}, {"name", "Student"}, {"code", "STU"}}}));
        apply(run, "membership_plans",
              Json::array({{{"id", "plan-1"}, {"tenant_id", "c"}, {"name", "Standard"}, {"code", "STD"}}}));
    }
    // A member that exists before the transfer (matched) and one the transfer creates.
    void addMembers(const std::string& existingImage) {
        const std::string account = std::to_string(row("SELECT id FROM users WHERE uuid = 'uuid-1'")->at("id").get<long long>());
        insert("members", {{"id", "m-old"}, {"tenant_id", kOrg}, {"user_id", account}, {"member_type_id", "type-1"},
                           {"membership_plan_id", "plan-1"}, {"full_name", "Old"}, {"profile_image", existingImage}});
        const auto member = [](const std::string& id) {
            return Json{{"id", id}, {"tenant_id", "c"}, {"user_id", "uuid-1"}, {"member_type_id", "type-1"},
                        {"membership_plan_id", "plan-1"}, {"full_name", id == "m-old" ? "Old" : "New"},
                        {"profile_image", "/cloud/p.png"}};
        };
        Json old = member("m-old");
        old.erase("profile_image");
        apply(run, "members", Json::array({old, member("m-new")}), 5);
    }
    fs::path download(const std::string& name, const std::string& bytes = "picture") {
        const fs::path file = _data.root() / "downloads" / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    static std::string digest(const std::string& bytes) {
        Sha256Stream hash;
        hash.update(bytes);
        return hash.hexDigest();
    }
    Json applyFile(const std::string& table, const std::string& sourceId, const fs::path& file,
                   const std::string& bytes = "picture") {
        return module().applyDataMigrationFile(digest(bytes), media(), run, sourceId, file, table, kOrg);
    }
    fs::path media() { return DataMigrationModule::mediaRoot(); }

    // The members of a rebuild across many batches: 2,100 more members whose ids sort unlike their
    // rowids; mixed case, doubled blanks, with and without type, plan and field values, mapped in the
    // order of their ids; one member mapped twice, one mapping of a member that is gone. One more
    // member of the organization is not in the run. Answers whether the store has the
    // full-text engine (nothing is added without it).
    bool addRebuildMembers() {
        addMembers("");
        if (!row("SELECT 1 FROM sqlite_master WHERE name = 'member_search_fts'")) return false;
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2100) INSERT INTO members (id, "
             "tenant_id, user_id, member_type_id, membership_plan_id, full_name, email, phone, status) SELECT 'bulk-' || "
             "((i * 7919) % 2111), ?, 'u' || i, CASE WHEN i % 3 = 0 THEN 'type-1' ELSE 'type-gone' END, CASE WHEN i % 4 = 0 THEN 'plan-1' ELSE 'plan-gone' END, 'Reader  ' || "
             "CASE i % 2 WHEN 0 THEN 'AMINA' ELSE 'Omar' END || ' ' || i, 'r' || i || '@Example.org', '0171' || i, "
             "'active' FROM n",
             {std::string(kOrg)});
        exec("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, "
             "search_index) VALUES ('outside', ?, 'u0', 'type-1', 'plan-1', 'Outside', 'kept as is')",
             {std::string(kOrg)});
        exec("INSERT INTO member_field_values (id, tenant_id, member_id, field_key, value_json, display_value, "
             "display_order) SELECT 'fv-' || id, tenant_id, id, 'library_card_number', json_object('value', 'LIB-' || "
             "rowid), 'Card ' || rowid, 1 FROM members WHERE id LIKE 'bulk-%' AND rowid % 5 = 0");
        const std::string mapping = "INSERT INTO data_migration_mappings (id, migration_run_id, table_name, "
                                    "source_key_hash, destination_id, payload_checksum, resolution, created_at, updated_at) ";
        exec(mapping + "SELECT 'map-' || id, ?, 'members', 'hash-' || id, id, 'x', 'created', 'x', 'x' FROM members WHERE "
                       "id LIKE 'bulk-%' ORDER BY id",
             {run});
        exec(mapping + "SELECT 'map-twice', ?, 'members', 'hash-twice', MAX(id), 'x', 'created', 'x', 'x' FROM members "
                       "WHERE id LIKE 'bulk-%' UNION ALL SELECT 'map-gone', ?, 'members', 'hash-gone', 'gone', 'x', "
                       "'created', 'x', 'x'",
             {run, run});
        return true;
    }

    // Stale stored texts of every kind, and full-text rows in reverse order of the members: some
    // stale, some of another organization, a third missing.
    void damage() {
        exec("UPDATE members SET search_index = CASE rowid % 4 WHEN 0 THEN 'stale' WHEN 1 THEN NULL WHEN 2 THEN '' "
             "ELSE LOWER(full_name) END WHERE id LIKE 'bulk-%' OR id IN ('m-old', 'm-new')");
        exec("DELETE FROM member_search_fts");
        exec("DELETE FROM member_search_fts_keys");
        exec("INSERT INTO member_search_fts (rowid, member_id, tenant_id, content) SELECT 50000 - rowid * 3, id, CASE "
             "WHEN rowid % 7 = 0 THEN 'elsewhere' ELSE tenant_id END, CASE WHEN rowid % 2 = 0 THEN 'stale' ELSE "
             "COALESCE(search_index, '') END FROM members WHERE tenant_id = ? AND (rowid % 3 <> 0 OR id NOT LIKE 'bulk-%')",
             {std::string(kOrg)});
        exec("INSERT INTO member_search_fts_keys (member_id, tenant_id, fts_rowid) SELECT member_id, ?, rowid FROM "
             "member_search_fts",
             {std::string(kOrg)});
    }
    // Each member's text, key and full-text rows; the full-text index checked sound.
    Json state() {
        Json members = Json::object();
        for (const auto& r : rows("SELECT m.id, m.search_index, k.tenant_id AS key_tenant, f.member_id AS fts_member, "
                                  "f.tenant_id AS fts_tenant, f.content FROM members m LEFT JOIN member_search_fts_keys "
                                  "k ON k.member_id = m.id LEFT JOIN member_search_fts f ON f.rowid = k.fts_rowid")) {
            members[r.at("id").get<std::string>()] = r;
        }
        for (const auto& r : rows("SELECT member_id, COUNT(*) AS n FROM member_search_fts GROUP BY member_id")) {
            members[r.at("member_id").get<std::string>()]["fts_rows"] = r.at("n");
        }
        EXPECT_NO_THROW(exec("INSERT INTO member_search_fts (member_search_fts) VALUES ('integrity-check')"));
        return members;
    }
    std::map<std::string, long long> rowids() {
        std::map<std::string, long long> byMember;
        for (const auto& r : rows("SELECT member_id, fts_rowid FROM member_search_fts_keys")) {
            byMember[r.at("member_id").get<std::string>()] = r.at("fts_rowid").get<long long>();
        }
        return byMember;
    }
    // The merge settings the full-text index works with (its defaults where the store names none).
    Json mergeSettings() {
        Json settings = {{"automerge", 4}, {"usermerge", 4}, {"crisismerge", 16}};
        for (const auto& r : rows("SELECT k, v FROM member_search_fts_config WHERE k IN ('automerge', 'usermerge', "
                                  "'crisismerge')")) {
            settings[r.at("k").get<std::string>()] = r.at("v");
        }
        return settings;
    }
    bool pauseNoted() {
        return row("SELECT 1 FROM sys_metadata WHERE key = 'text_index_merge_pause:member_search_fts'").has_value();
    }
    // Writes the member's text and full-text row as a member save does (nothing for no member).
    void saveMemberText(const std::string& id) {
        const auto member = row("SELECT * FROM members WHERE id = ?", {id});
        if (!member) return;
        const auto byId = [&](const char* table, const char* column) {
            const Json& key = member->at(column);
            const auto found =
                key.is_string() ? row("SELECT * FROM " + std::string(table) + " WHERE id = ?", {key.get<std::string>()})
                                : std::nullopt;
            return found ? *found : Json::object();
        };
        Json values = Json::array();
        for (const auto& v : rows("SELECT display_value, value_json FROM member_field_values WHERE member_id = ? "
                                  "ORDER BY display_order, rowid",
                                  {id})) {
            values.push_back({{"display_value", v.at("display_value")},
                              {"value", Json::parse(v.at("value_json").get<std::string>()).at("value")}});
        }
        const std::string text = members::buildMemberSearchIndex(
            *member, byId("membership_plans", "membership_plan_id"), byId("member_types", "member_type_id"), values);
        exec("UPDATE members SET search_index = ? WHERE id = ?", {text, id});
        store().withConnection([&](sqlite::Connection& db) { members::syncMemberSearchFts(db, text, id, kOrg); });
    }
    // The run's members one at a time, as member saves write their texts.
    void saveEachMappedMember() {
        store().executeTransaction([&](sqlite::Connection&) {
            for (const auto& mapped : rows("SELECT DISTINCT destination_id FROM data_migration_mappings WHERE "
                                           "migration_run_id = ? AND table_name = 'members'",
                                           {run})) {
                saveMemberText(mapped.at("destination_id").get<std::string>());
            }
        });
    }


    std::string run;
};

TEST_F(DataMigrationFiles, AFileGoesToItsMappedRecordAndNeverReplacesAnEarlierOne) {
    const fs::path kept = PathHelper::getDataDirectory() / "local" / "profiles" / "old.png";
    fs::create_directories(kept.parent_path());
    std::ofstream(kept) << "old";
    addMembers(kept.string());

    EXPECT_EQ(refusal([&] { applyFile("members", "m-old", download("a.png")); }),
              "The destination file was preserved because it already exists.");
    EXPECT_EQ(row("SELECT profile_image FROM members WHERE id = 'm-old'")->at("profile_image"), kept.string());

    const Json first = applyFile("members", "m-new", download("photo.JPEG"));
    const Json second = applyFile("members", "m-new", download("photo.JPEG"));
    const fs::path path = second["path"].get<std::string>();
    EXPECT_EQ(second["status"], "completed");
    EXPECT_EQ(second["byteSize"], 7);
    EXPECT_EQ(path.parent_path(), media() / "migration-assets" / "members" / "m-new");
    EXPECT_EQ(path.extension(), ".jpeg");
    EXPECT_TRUE(fs::exists(first["path"].get<std::string>()));
    EXPECT_EQ(row("SELECT profile_image FROM members WHERE id = 'm-new'")->at("profile_image"), path.string());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);

    // A record whose earlier file is gone takes the new one.
    fs::remove(kept);
    EXPECT_EQ(applyFile("members", "m-old", download("b"))["status"], "completed");
    // An account's picture, though accounts carry no organization.
    EXPECT_EQ(applyFile("users", "uuid-1", download("c.png"))["status"], "completed");
}

TEST_F(DataMigrationFiles, RefusedFilesLeaveTheRecordAlone) {
    addMembers("");
    struct Case {
        std::string table, sourceId, name, bytes;
        std::string checksum;
        const char* sentence;
    };
    const std::vector<Case> cases = {
        {"copies", "m-new", "a.png", "picture", "", "Unsupported migration asset type."},
        {"members", "m-new", "", "picture", "", "The migration file is missing."},
        {"members", "m-new", "a.png", "picture", std::string(64, 'f'), "The migration file checksum is invalid."},
        {"members", "m-skipped", "a.png", "picture", "", "The migration file has no safely mapped destination record."},
        {"tenants", "cloud-org", "logo.png", "picture", "", "The organization logo cannot be stored in this Local setup."},
    };
    for (const auto& c : cases) {
        const fs::path file = c.name.empty() ? _data.root() / "nothing-here" : download(c.name, c.bytes);
        const std::string checksum = c.checksum.empty() ? digest(c.bytes) : c.checksum;
        EXPECT_EQ(refusal([&] { module().applyDataMigrationFile(checksum, media(), run, c.sourceId, file, c.table, kOrg); }),
                  c.sentence)
            << c.table << " " << c.sourceId;
    }
    exec("DELETE FROM members WHERE id = 'm-new'");
    EXPECT_EQ(refusal([&] { applyFile("members", "m-new", download("a.png")); }),
              "The mapped migration file destination is unavailable.");
    EXPECT_FALSE(fs::exists(media() / "migration-assets"));

    // Extensions are kept only when short, plain and in lower case.
    insert("members", {{"id", "m-new"}, {"tenant_id", kOrg}, {"user_id", "1"}, {"member_type_id", "type-1"},
                       {"membership_plan_id", "plan-1"}, {"full_name", "New"}});
    for (const auto& [name, extension] : std::vector<std::pair<std::string, std::string>>{
             {"scan", ""}, {"scan.abcdefghijk", ""}, {"scan.p-g", ""}, {"scan.PNG", ".png"}, {"scan.tar.gz", ".gz"}}) {
        EXPECT_EQ(fs::path(applyFile("members", "m-new", download(name))["path"].get<std::string>()).extension(), extension)
            << name;
    }
}

TEST_F(DataMigrationFiles, ValidationRecordsItsVerdictInTheRun) {
    const auto setCounts = [&](int expected, int processed, int failed) {
        exec("UPDATE data_migration_runs SET expected_records = ?, processed_records = ?, failed_records = ?, "
             "summary_json = '{\"tables\":[1],\"validation\":{\"old\":true}}' WHERE id = ?",
             {expected, processed, failed, run});
    };
    setCounts(100, 100, 0);
    Json result = module().validateDataMigrationResult(run, kOrg);
    EXPECT_TRUE(result["passed"]);
    Json stored = *row("SELECT stage, failure_code, failure_message, summary_json FROM data_migration_runs WHERE id = ?", {run});
    EXPECT_EQ(stored["stage"], "verified");
    EXPECT_TRUE(stored["failure_code"].is_null());
    const Json summary = Json::parse(stored["summary_json"].get<std::string>());
    EXPECT_EQ(summary["tables"], Json::array({1}));
    EXPECT_EQ(summary["validation"], result);

    setCounts(100, 100, 2);
    result = module().validateDataMigrationResult(run, kOrg);
    EXPECT_FALSE(result["passed"]);
    EXPECT_EQ(result["checks"][2], (Json{{"code", "row_failures"}, {"passed", false}, {"issues", 2}}));
    stored = *row("SELECT stage, failure_code FROM data_migration_runs WHERE id = ?", {run});
    EXPECT_EQ(stored["stage"], "verification_failed");
    EXPECT_EQ(stored["failure_code"], "post_migration_validation_failed");

    setCounts(100, 99, 0);
    EXPECT_EQ(module().validateDataMigrationResult(run, kOrg)["checks"][0],
              (Json{{"code", "record_count"}, {"passed", false}, {"expected", 100}, {"actual", 99}}));
    setCounts(5, 5, 0);
    exec("PRAGMA foreign_keys = OFF");
    exec("INSERT INTO data_migration_chunks (id, migration_run_id, table_name, sequence, checksum, created_at, "
         "updated_at) VALUES ('orphan', 'gone', 't', 0, 'x', 'x', 'x')");
    exec("PRAGMA foreign_keys = ON");
    EXPECT_EQ(module().validateDataMigrationResult(run, kOrg)["checks"][1],
              (Json{{"code", "foreign_keys"}, {"passed", false}, {"issues", 1}}));
    EXPECT_EQ(refusal([&] { module().validateDataMigrationResult("no-run", kOrg); }),
              "The local migration checkpoint is missing or invalid.");
}

TEST_F(DataMigrationFiles, TheRebuiltSearchFindsTransferredMembersByTheirMemberId) {
    addMembers("");
    apply(run, "member_field_values",
          Json::array({{{"id", "fv-1"}, {"tenant_id", "c"}, {"member_id", "m-new"}, {"field_key", "library_card_number"},
                        {"value_json", R"({"value":"LIB-0042"})"}, {"display_value", "LIB-0042"}}}));
    exec("UPDATE members SET search_index = 'stale' WHERE id = 'm-new'");
    const std::string other = saveRun("job-2", {"organization"});
    EXPECT_EQ(module().rebuildDataMigrationDerivedData(other, kOrg)["membersSearchIndex"], 0);
    EXPECT_EQ(row("SELECT search_index FROM members WHERE id = 'm-new'")->at("search_index"), "stale");

    EXPECT_EQ(module().rebuildDataMigrationDerivedData(run, kOrg)["membersSearchIndex"], 2);
    const std::string text = row("SELECT search_index FROM members WHERE id = 'm-new'")->at("search_index");
    EXPECT_NE(text.find("lib-0042"), std::string::npos) << text;
    EXPECT_NE(text.find("student"), std::string::npos) << text;
    if (row("SELECT 1 FROM sqlite_master WHERE name = 'member_search_fts'")) {
        for (const auto* id : {"m-new", "m-old"}) {
            EXPECT_EQ(row("SELECT COUNT(*) AS n FROM member_search_fts WHERE member_id = ?", {std::string(id)})->at("n"), 1)
                << id;
        }
        module().rebuildDataMigrationDerivedData(run, kOrg);
        EXPECT_EQ(row("SELECT COUNT(*) AS n FROM member_search_fts WHERE member_id = 'm-new'")->at("n"), 1);
        EXPECT_TRUE(row("SELECT 1 FROM member_search_fts WHERE member_search_fts MATCH '\"0042\"'"));
    }
}

TEST_F(DataMigrationFiles, ARebuildRewritesOnlyTheTextsThatDiffer) {
    addMembers("");
    module().rebuildDataMigrationDerivedData(run, kOrg);
    if (!row("SELECT 1 FROM sqlite_master WHERE name = 'member_search_fts'")) GTEST_SKIP() << "no full-text engine";
    const auto stored = [&] {
        Json rows = Json::array();
        for (const auto& member : {"m-new", "m-old"}) {
            rows.push_back(*row("SELECT m.search_index, k.tenant_id, k.fts_rowid, f.rowid AS fts, f.member_id, "
                                "f.tenant_id AS fts_tenant, f.content FROM members m JOIN member_search_fts_keys k ON "
                                "k.member_id = m.id JOIN member_search_fts f ON f.rowid = k.fts_rowid WHERE m.id = ?",
                                {std::string(member)}));
        }
        return rows;
    };
    const auto ftsRows = [&] { return row("SELECT COUNT(*) AS n FROM member_search_fts")->at("n").get<long long>(); };
    const Json current = stored();
    const long long rows = ftsRows();
    module().rebuildDataMigrationDerivedData(run, kOrg);
    EXPECT_EQ(stored(), current);

    // A stale full-text row, a stale stored text and a full-text row of another organization are
    // each put right; the full-text rows keep their rowids and no row is added.
    struct Case {
        const char* what;
        std::string damage;
    };
    const std::vector<Case> cases = {
        {"full-text content", "UPDATE member_search_fts SET content = 'old' WHERE member_id = 'm-new'"},
        {"stored text", "UPDATE members SET search_index = 'old' WHERE id = 'm-old'"},
        {"full-text organization", "UPDATE member_search_fts SET tenant_id = 'elsewhere' WHERE member_id = 'm-old'"},
    };
    for (const auto& c : cases) {
        exec(c.damage);
        module().rebuildDataMigrationDerivedData(run, kOrg);
        EXPECT_EQ(stored(), current) << c.what;
        EXPECT_EQ(ftsRows(), rows) << c.what;
    }

    // A member without its row and key gets both.
    exec("DELETE FROM member_search_fts_keys WHERE member_id = 'm-new'");
    exec("DELETE FROM member_search_fts WHERE member_id = 'm-new'");
    module().rebuildDataMigrationDerivedData(run, kOrg);
    const Json rebuilt = stored();
    EXPECT_EQ(rebuilt[0]["content"], current[0]["content"]);
    EXPECT_EQ(rebuilt[0]["member_id"], "m-new");
    EXPECT_EQ(rebuilt[0]["fts"], rebuilt[0]["fts_rowid"]);
    EXPECT_EQ(rebuilt[1], current[1]);
    EXPECT_EQ(ftsRows(), rows);
}


// A rebuild writes a batch's texts and full-text rows with a few statements; what it leaves must be
// what rewriting the members one at a time leaves (the text a member save builds, its full-text row
// replaced through its key), over stale, missing and misplaced texts and rows in an order unlike
// the members', across more than one batch (of the usual size, and of 7 with hundreds of merge
// steps between them, also with checkpoints after nearly every commit, each copying the log on a
// connection of its own while the rebuild goes on), with the full-text index sound, old rowids kept and the index's merge
// settings as they were.
TEST_F(DataMigrationFiles, ABatchRebuildLeavesWhatRewritingEachMemberLeaves) {
    if (!addRebuildMembers()) GTEST_SKIP() << "no full-text engine";
    // One member at a time, as a member save writes its text.
    damage();
    saveEachMappedMember();
    const Json oneByOne = state();
    EXPECT_NE(oneByOne.dump().find("lib-"), std::string::npos);  // the field values are in the texts
    const Json settings = mergeSettings();

    for (const auto& [batch, checkpointPages] : std::vector<std::pair<std::size_t, int>>{
             {data_migration::kMemberSearchRebuildBatch, 1000}, {7, 1000}, {7, 2}}) {
        SCOPED_TRACE("batches of " + std::to_string(batch) + ", checkpoints of " + std::to_string(checkpointPages));
        module().setMemberSearchBatchForTesting(batch);
        exec("PRAGMA wal_autocheckpoint = " + std::to_string(checkpointPages));
        damage();
        exec("PRAGMA wal_checkpoint(TRUNCATE)");
        const auto before = rowids();
        EXPECT_EQ(module().rebuildDataMigrationDerivedData(run, kOrg)["membersSearchIndex"], 2103);
        EXPECT_EQ(state(), oneByOne);
        EXPECT_EQ(oneByOne["outside"]["search_index"], "kept as is");
        const auto after = rowids();
        for (const auto& [member, rowid] : before) EXPECT_EQ(after.at(member), rowid) << member;
        EXPECT_EQ(after.size(), 2103u);
        EXPECT_TRUE(row("SELECT 1 FROM member_search_fts WHERE member_search_fts MATCH '\"lib-5\"'"));
        EXPECT_EQ(mergeSettings(), settings);
        EXPECT_FALSE(pauseNoted());
        EXPECT_EQ(row("PRAGMA wal_autocheckpoint")->at("wal_autocheckpoint"), checkpointPages);
        if (checkpointPages == 2) {
            // The log was started anew again and again: it stays a few commits long (about 1 MB
            // here), where copied but never started anew it grows to tens of megabytes.
            const fs::path log = row("PRAGMA database_list")->at("file").get<std::string>() + "-wal";
            EXPECT_LT(fs::file_size(log), 4u * 1024 * 1024);
        }
    }
}

// Members renamed and saved while a rebuild reads its batches without the store's lock: a batch
// read before such a save is read again in its transaction, so no save's text is written over
// with an older one. What the rebuild leaves, saving each member once more leaves unchanged.
TEST_F(DataMigrationFiles, MembersSavedDuringARebuildKeepTheTextsOfTheirSaves) {
    if (!addRebuildMembers()) GTEST_SKIP() << "no full-text engine";
    module().setMemberSearchBatchForTesting(7);
    damage();
    std::atomic<bool> done{false};
    int saves = 0;
    std::thread desk([&] {
        for (int n = 0; !done; ++n) {
            const std::string id = "bulk-" + std::to_string(n * 37 % 2111);
            store().executeTransaction([&](sqlite::Connection&) {
                exec("UPDATE members SET full_name = ? WHERE id = ?", {"Renamed " + std::to_string(n), id});
                saveMemberText(id);
            });
            ++saves;
        }
    });
    module().rebuildDataMigrationDerivedData(run, kOrg);
    done = true;
    desk.join();
    EXPECT_GT(saves, 0);
    const Json rebuilt = state();
    saveEachMappedMember();
    EXPECT_EQ(state(), rebuilt);
}

// A rebuild that fails midway puts the full-text index's merge settings back as it ends; one killed
// midway leaves the merges paused, and the next preparation of the member search puts the settings
// back as they were (the store's own, not the defaults). Run again, the rebuild leaves what one
// without the interruption leaves.
TEST_F(DataMigrationFiles, ARebuildStoppedMidwayLeavesTheMergeSettingsAsTheyWere) {
    if (!addRebuildMembers()) GTEST_SKIP() << "no full-text engine";
    exec("INSERT INTO member_search_fts (member_search_fts, rank) VALUES ('automerge', 8)");
    exec("INSERT INTO member_search_fts (member_search_fts, rank) VALUES ('usermerge', 6)");
    const Json settings = mergeSettings();
    module().setMemberSearchBatchForTesting(100);
    damage();
    module().rebuildDataMigrationDerivedData(run, kOrg);
    const Json uninterrupted = state();
    ASSERT_EQ(mergeSettings(), settings);

    int batches = 0;
    module().setCrashPointForTesting([&](std::string_view moment) {
        if (moment == "member-search-batch" && ++batches == 3) throw std::runtime_error("stopped");
    });
    damage();
    EXPECT_THROW(module().rebuildDataMigrationDerivedData(run, kOrg), std::runtime_error);
    module().setCrashPointForTesting({});
    EXPECT_EQ(mergeSettings(), settings);
    EXPECT_FALSE(pauseNoted());

    damage();
    const fs::path file = _data.root() / "store" / "s.sqlite";
    store().close();
    const KilledChild child = runInKilledChild(
        _data.root() / "moments.log", 3, [](std::string_view moment) { return moment == "member-search-batch"; },
        [&](const CrashMoment& seam) {
            SqliteDatabase other(storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA)));
            other.init();
            other.setCurrentActorContext(true, {}, std::string("admin-uuid"), std::nullopt, std::string(kOrg));
            other.dataMigration().setMemberSearchBatchForTesting(100);
            other.dataMigration().setCrashPointForTesting(seam);
            other.dataMigration().rebuildDataMigrationDerivedData(run, kOrg);
        });
    ASSERT_TRUE(child.killed);
    store().init();
    signInAdministrator(std::string(kOrg));
    EXPECT_TRUE(pauseNoted());
    EXPECT_EQ(mergeSettings()["automerge"], 0);

    module().getDataMigrationHistory(kOrg);  // prepares the stores, the member search among them
    EXPECT_EQ(mergeSettings(), settings);
    EXPECT_FALSE(pauseNoted());
    EXPECT_NO_THROW(exec("INSERT INTO member_search_fts (member_search_fts) VALUES ('integrity-check')"));

    module().rebuildDataMigrationDerivedData(run, kOrg);
    EXPECT_EQ(state(), uninterrupted);
    EXPECT_EQ(mergeSettings(), settings);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
