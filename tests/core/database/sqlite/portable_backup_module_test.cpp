#include "core/database/sqlite/modules/portable_backup_module.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_material_type_module.h"
#include "core/database/sqlite/modules/dashboard_module.h"
#include "core/database/sqlite/modules/navigation_count_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "store_test_support.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace shelvora::testing;
using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

// The newest migration of the test stores: this build's migrations plus tables, a trigger and a
// view of its own, so that the restore has objects it must keep.
constexpr const char* kFixtureMigration = "2099_12_31_999999_portable_backup_fixture";

MigrationList fixtureMigrations() {
    auto list = SqliteMigrationRegistry::all();
    list.push_back(migration(kFixtureMigration, [](sqlite::Connection& db) {
        db.execute(
            "CREATE TABLE IF NOT EXISTS assets (id TEXT PRIMARY KEY, tenant_id TEXT, cover_image TEXT, notes TEXT, "
            "meta_json TEXT, touched INTEGER DEFAULT 0);"
            "CREATE TABLE IF NOT EXISTS loose_assets (tenant_id TEXT, cover_image TEXT);"
            "CREATE TRIGGER IF NOT EXISTS assets_touch AFTER UPDATE OF cover_image, meta_json ON assets BEGIN "
            "UPDATE assets SET touched = touched + 1 WHERE id = NEW.id; END;"
            "CREATE VIEW IF NOT EXISTS asset_covers AS SELECT id, cover_image FROM assets");
    }));
    return list;
}

std::unique_ptr<SqliteDatabase> makeStore(const fs::path& file, std::optional<std::string> key) {
    // A keyed store starts from a copy that has run this build's migrations, so init() runs only the
    // fixture's own, as it would on a store of the previous build.
    if (key) seedMigratedStore(file, *key);
    auto options = storeOptions(file, std::make_shared<FixedKeyProvider>(std::move(key)));
    options.migrations = fixtureMigrations;
    auto store = std::make_unique<SqliteDatabase>(std::move(options));
    store->init();
    store->executeTransaction([](sqlite::Connection& db) {
        db.execute("INSERT INTO tenants (id, name) VALUES ('local-organization', 'Org One')");
        db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-2', 'local-organization', 'Branch')");
        db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-1', 'local-organization', 'Main')");
    });
    store->setCurrentActorContext(true, {}, "admin-1");
    return store;
}

void insertAsset(SqliteDatabase& store, const std::string& id, const sqlite::Value& cover, const sqlite::Value& notes,
                 const sqlite::Value& meta) {
    store.executeTransaction([&](sqlite::Connection& db) {
        db.execute("INSERT INTO assets (id, tenant_id, cover_image, notes, meta_json) "
                   "VALUES (?, 'local-organization', ?, ?, ?)",
                   {id, cover, notes, meta});
    });
}

void execute(const fs::path& plainFile, const std::string& sql) { openDirect(plainFile, std::nullopt).execute(sql); }

std::string codeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const PortableBackupException& error) {
        return error.code();
    } catch (const std::exception& error) {
        return std::string("other error: ") + error.what();
    }
    return "ok";
}

Strings folderEntries(const fs::path& folder) {
    Strings names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool isOwnerOnly(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && (info.st_mode & 0777) == 0600;
}

std::string header(const fs::path& file) { return fileBytes(file).substr(0, 15); }

class PortableBackupModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        _store = makeStore(_data.root() / "live" / "store.sqlite", kKeyA);
        fs::create_directories(_staging);
        fs::create_directories(_cases);
    }

    PortableBackupModule& module() { return _store->portableBackup(); }

    // A copy of one portable snapshot of the live store (taken at the first call), changed by sql
    // (run without a key).
    fs::path snapshotCase(const std::string& name, const std::string& sql = {}) {
        const fs::path base = _cases / "base.sqlite";
        if (!fs::exists(base)) module().createPortableBackupSnapshot(base);
        const fs::path file = _cases / (name + ".sqlite");
        fs::copy_file(base, file);
        if (!sql.empty()) execute(file, sql);
        return file;
    }

    IsolatedDataFolder _data;
    fs::path _staging = _data.root() / "staging";
    fs::path _cases = _data.root() / "cases";
    std::unique_ptr<SqliteDatabase> _store;
};

// --- Portable snapshot and inspection -----------------------------------------------------------

TEST_F(PortableBackupModuleTest, SnapshotIsAnOwnerOnlyPlaintextCopyDescribedByItsInspection) {
    _store->executeTransaction([](sqlite::Connection& db) {
        db.execute("UPDATE libraries SET image_path = 'libs/lib-1.png' WHERE id = 'lib-1'");
        db.execute("INSERT INTO loose_assets VALUES ('local-organization', 'covers/loose.jpg')");
    });
    insertAsset(*_store, "a1", "covers/one.jpg", nullptr,
                R"({"coverImage":"covers/two.jpg","gallery":{"imagePath":["g/1.png","g/2.png"]},)"
                R"("title":"x","localPath":""})");
    insertAsset(*_store, "a2", "covers/one.jpg", "notes/not-managed.jpg", R"({"coverImage":"covers/skip.jpg" broken)");
    insertAsset(*_store, "a3", nullptr, nullptr, R"([{"file_path":"docs/a.pdf"},"covers/top-level.jpg"])");

    const fs::path path = _staging / "portable.sqlite";
    module().createPortableBackupSnapshot(path);

    EXPECT_EQ(header(path), "SQLite format 3");
    EXPECT_TRUE(isOwnerOnly(path));
    EXPECT_EQ(folderEntries(_staging), Strings{"portable.sqlite"});

    const Json expected = Json::parse(std::string(R"({
        "schema": ")") + kFixtureMigration + R"(",
        "tenant": {"id": "local-organization", "name": "Org One"},
        "tenantId": "local-organization",
        "libraries": [{"id": "lib-1", "tenant_id": "local-organization", "name": "Main"},
                      {"id": "lib-2", "tenant_id": "local-organization", "name": "Branch"}],
        "libraryIds": ["lib-1", "lib-2"],
        "assetReferences": ["libs/lib-1.png", "covers/one.jpg", "covers/two.jpg", "g/1.png", "g/2.png",
                            "docs/a.pdf", "covers/loose.jpg"]
    })");
    EXPECT_EQ(module().inspectPortableBackupSnapshot(path).dump(), expected.dump());
}

TEST_F(PortableBackupModuleTest, SnapshotRefusalsLeaveNoPlaintextBehind) {
    const fs::path path = _staging / "portable.sqlite";

    _store->setCurrentActorContext(false, {"lib-1"}, "staff-1");
    EXPECT_EQ(codeOf([&] { module().createPortableBackupSnapshot(path); }), "portable_backup_owner_required");
    _store->setCurrentActorContext(true, {}, std::nullopt);
    EXPECT_EQ(codeOf([&] { module().createPortableBackupSnapshot(path); }), "portable_backup_owner_required");
    EXPECT_TRUE(folderEntries(_staging).empty());

    _store->setCurrentActorContext(true, {}, "admin-1");
    {
        std::ofstream(path) << "someone else's file";
    }
    EXPECT_EQ(codeOf([&] { module().createPortableBackupSnapshot(path); }), "portable_destination_exists");
    EXPECT_EQ(fileBytes(path), "someone else's file");
    fs::remove(path);

    // A copy that fails its inspection is not left for anyone to pick up.
    _store->executeTransaction([](sqlite::Connection& db) {
        db.execute("INSERT INTO tenants (id, name) VALUES ('org-2', 'Org Two')");
    });
    EXPECT_EQ(codeOf([&] { module().createPortableBackupSnapshot(path); }), "portable_single_tenant_required");
    EXPECT_TRUE(folderEntries(_staging).empty());
}

// The caller's writes to the new copy come before its one inspection: the description and the
// installed file are the copy as written, and a write the inspection refuses leaves no file.
TEST_F(PortableBackupModuleTest, WritesBeforeTheInspectionAreInspectedAndARefusedOneLeavesNoFile) {
    const fs::path path = _staging / "portable.sqlite";
    const Json description = module().createPortableBackupSnapshot(path, [](sqlite::Connection& db) {
        db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-3', 'local-organization', 'Annex')");
    });
    EXPECT_EQ(description["libraryIds"], Json::array({"lib-1", "lib-2", "lib-3"}));
    EXPECT_EQ(module().inspectPortableBackupSnapshot(path).dump(), description.dump());
    EXPECT_TRUE(isOwnerOnly(path));
    EXPECT_EQ(folderEntries(_staging), Strings{"portable.sqlite"});
    // The live store is not what was written to.
    EXPECT_FALSE(_store->withConnection(
        [](sqlite::Connection& db) { return db.queryOne("SELECT 1 FROM libraries WHERE id = 'lib-3'").has_value(); }));
    fs::remove(path);

    EXPECT_EQ(codeOf([&] {
                  module().createPortableBackupSnapshot(path, [](sqlite::Connection& db) {
                      db.execute("INSERT INTO tenants (id, name) VALUES ('org-2', 'Org Two')");
                  });
              }),
              "portable_single_tenant_required");
    EXPECT_TRUE(folderEntries(_staging).empty());
}

TEST_F(PortableBackupModuleTest, InspectionRefusesSnapshotsThatCannotBeRestoredHere) {
    insertAsset(*_store, "a1", "covers/one.jpg", nullptr, nullptr);
    struct Case {
        const char* name;
        std::string sql;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"unchanged", "", "ok"},
        {"older schema", "UPDATE sys_metadata SET value = '2026_01_01_000000_older' WHERE key = 'schema_version'",
         "ok"},
        {"newer schema", "UPDATE sys_metadata SET value = '2100_01_01_000000_newer' WHERE key = 'schema_version'",
         "portable_schema_newer"},
        {"newer migration recorded", "INSERT INTO migrations (id, applied_at) VALUES ('2100_01_01_000000_newer', 0)",
         "portable_schema_newer"},
        // What this program does not make: refused, never quietly dropped.
        {"foreign trigger", "CREATE TRIGGER spy AFTER INSERT ON libraries BEGIN SELECT 1; END", "portable_schema_foreign"},
        {"foreign view", "CREATE VIEW spy AS SELECT name FROM tenants", "portable_schema_foreign"},
        // An older version's retired trigger: dropped by the restore, not refused.
        {"retired trigger of an older version",
         "CREATE TRIGGER retired AFTER INSERT ON libraries BEGIN SELECT 1; END; "
         "UPDATE sys_metadata SET value = '2026_01_01_000000_older' WHERE key = 'schema_version'",
         "ok"},
        {"default calling a function", "CREATE TABLE hostile (v TEXT DEFAULT (load_extension('x')))",
         "portable_schema_foreign"},
        {"check calling a function", "CREATE TABLE hostile (v TEXT CHECK (fts3_tokenizer(v) IS NULL))",
         "portable_schema_foreign"},
        {"harmless defaults and checks",
         "CREATE TABLE stamped (v TEXT DEFAULT (strftime('%s', 'now')) CHECK (length(v) < 99), n VARCHAR(20), "
         "ref TEXT REFERENCES tenants(id))",
         "ok"},
        {"empty schema", "UPDATE sys_metadata SET value = '' WHERE key = 'schema_version'",
         "portable_schema_unsupported"},
        {"no schema", "DELETE FROM sys_metadata WHERE key = 'schema_version'", "portable_schema_unsupported"},
        {"no organization", "DELETE FROM libraries; DELETE FROM tenants", "portable_single_tenant_required"},
        {"two organizations", "INSERT INTO tenants (id, name) VALUES ('org-2', 'Org Two')",
         "portable_single_tenant_required"},
        {"library without organization", "UPDATE libraries SET tenant_id = NULL WHERE id = 'lib-2'",
         "portable_foreign_tenant"},
        {"dangling library organization", "UPDATE libraries SET tenant_id = 'org-9' WHERE id = 'lib-2'",
         "portable_foreign_keys_invalid"},
        {"row of another organization", "UPDATE assets SET tenant_id = 'org-2'", "portable_foreign_tenant"},
        {"row without organization", "UPDATE assets SET tenant_id = NULL", "ok"},
        {"broken constraint",
         "CREATE TABLE checked (v INTEGER CHECK (v > 0)); PRAGMA ignore_check_constraints = 1; "
         "INSERT INTO checked VALUES (-1)",
         "portable_database_invalid"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = snapshotCase("case-" + std::to_string(index++), c.sql);
        EXPECT_EQ(codeOf([&] { module().inspectPortableBackupSnapshot(file); }), c.code);
    }
    EXPECT_EQ(codeOf([&] { module().inspectPortableBackupSnapshot(_cases / "absent.sqlite"); }),
              "portable_database_missing");
    EXPECT_FALSE(fs::exists(_cases / "absent.sqlite"));
}

TEST_F(PortableBackupModuleTest, InspectionReadsEveryRowOfLongAndWithoutRowidTablesInKeyOrder) {
    std::string sql =
        "CREATE TABLE long_list (id INTEGER PRIMARY KEY, cover_image TEXT);"
        "CREATE TABLE keyed (a TEXT, b INTEGER, cover_image TEXT, PRIMARY KEY (b, a)) WITHOUT ROWID;";
    // Inserted out of key order, over several pages.
    for (int i = 250; i >= 1; --i) {
        sql += "INSERT INTO long_list VALUES (" + std::to_string(i) + ", 'long/" + std::to_string(i) + "');";
    }
    for (int i = 0; i < 230; ++i) {
        const int b = i % 7;
        sql += "INSERT INTO keyed VALUES ('k" + std::to_string(1000 - i) + "', " + std::to_string(b) + ", 'keyed/" +
               std::to_string(b) + "-" + std::to_string(1000 - i) + "');";
    }
    const fs::path file = snapshotCase("long", sql);

    const auto references = module().inspectPortableBackupSnapshot(file)["assetReferences"].get<Strings>();
    ASSERT_EQ(references.size(), 250u + 230u);
    Strings expected;
    for (int i = 1; i <= 250; ++i) expected.push_back("long/" + std::to_string(i));
    Strings keyed;
    for (int i = 0; i < 230; ++i) keyed.push_back(std::to_string(i % 7) + "-" + std::to_string(1000 - i));
    // Ordered by (b, a): a is text, so "k771" < "k999" as text.
    std::sort(keyed.begin(), keyed.end(), [](const std::string& x, const std::string& y) {
        const auto bx = std::stoi(x.substr(0, x.find('-')));
        const auto by = std::stoi(y.substr(0, y.find('-')));
        if (bx != by) return bx < by;
        return "k" + x.substr(x.find('-') + 1) < "k" + y.substr(y.find('-') + 1);
    });
    for (const auto& key : keyed) expected.push_back("keyed/" + key);
    EXPECT_EQ(references, expected);
}

TEST_F(PortableBackupModuleTest, InspectionCapsTheNumberOfDistinctManagedPaths) {
    auto listOf = [](int from, int count) {
        Json paths = Json::array();
        for (int i = from; i < from + count; ++i) paths.push_back("covers/" + std::to_string(i) + ".jpg");
        return Json{{"coverImage", paths}}.dump();
    };
    // Exactly the limit, with a repeat that does not count twice.
    insertAsset(*_store, "a1", "covers/0.jpg", nullptr, listOf(0, 100000));
    const fs::path atLimit = snapshotCase("at-limit");
    EXPECT_EQ(module().inspectPortableBackupSnapshot(atLimit)["assetReferences"].size(), 100000u);

    insertAsset(*_store, "a2", nullptr, nullptr, listOf(100000, 1));
    const fs::path over = _cases / "over.sqlite";
    EXPECT_EQ(codeOf([&] { module().createPortableBackupSnapshot(over); }), "portable_too_many_files");
    EXPECT_FALSE(fs::exists(over));
}

// --- Restore preparation --------------------------------------------------------------------------

class PortableRestoreTest : public PortableBackupModuleTest {
protected:
    void SetUp() override {
        PortableBackupModuleTest::SetUp();
        _snapshot = _staging / "portable.sqlite";
        _target = _data.root() / "restore" / "shelvora.sqlite";
        _local = _data.root() / "Lib" / "local";
    }

    void prepare(const std::string& sourceRoot = "c:/data/local/") {
        module().preparePortableRestore(_local, _target, sourceRoot, _snapshot);
    }

    Json targetRow(const std::string& sql) {
        auto db = openDirect(_target, kKeyA);
        return db.queryOne(sql).value_or(Json());
    }

    fs::path _snapshot;
    fs::path _target;
    fs::path _local;
};

TEST_F(PortableRestoreTest, ManagedPathsUnderTheSourceFolderMoveIntoThisMachinesFolder) {
    _store->executeTransaction([](sqlite::Connection& db) {
        db.execute("UPDATE libraries SET image_path = 'C:/Data/Local/libs//lib-1.png' WHERE id = 'lib-1'");
        db.execute("INSERT INTO loose_assets VALUES ('local-organization', 'C:\\Data\\Local\\covers\\loose.jpg')");
    });
    const std::string untouchedJson = R"({ "coverImage": "D:/other/../z.png",  "n": 1 })";
    insertAsset(*_store, "a1", "C:\\Data\\Local\\covers\\a.jpg", "C:\\Data\\Local\\n.jpg", nullptr);
    insertAsset(*_store, "a2", "D:\\Elsewhere\\b.jpg", nullptr, untouchedJson);
    insertAsset(*_store, "a3", "https://example.org/c.jpg", nullptr,
                R"({ "title": "T", "coverImage": "C:/Data/Local/x/Y.png", "size": 1.5, "list": [1, 2] })");
    insertAsset(*_store, "a4", "c:/data/localfiles/q.jpg", nullptr, "[not json");
    // A row that names its field in another column: a member's picture.
    _store->executeTransaction([](sqlite::Connection& db) {
        db.execute("INSERT INTO member_field_values (id, tenant_id, member_id, field_key, value_json, display_value) "
                   "VALUES ('f1', 'local-organization', 'm1', 'profile_image', "
                   "'{\"value\":\"C:/Data/Local/profiles/m1.jpg\"}', 'C:/Data/Local/profiles/m1.jpg'), "
                   "('f2', 'local-organization', 'm1', 'nickname', '{\"value\":\"C:/Data/Local/x\"}', "
                   "'C:/Data/Local/x')");
    });
    module().createPortableBackupSnapshot(_snapshot);
    const std::string snapshotBytes = fileBytes(_snapshot);

    prepare();

    const auto local = [&](const fs::path& relative) { return (_local / relative).string(); };
    const auto asset = [&](const std::string& id) {
        return targetRow("SELECT cover_image, notes, meta_json, touched FROM assets WHERE id = '" + id + "'");
    };
    EXPECT_EQ(asset("a1")["cover_image"], local("covers/a.jpg"));  // root's letter case ignored
    EXPECT_EQ(asset("a1")["notes"], "C:\\Data\\Local\\n.jpg");      // not a managed name
    EXPECT_EQ(asset("a1")["touched"], 1);                          // this build's trigger still runs
    EXPECT_EQ(asset("a2")["cover_image"], "D:\\Elsewhere\\b.jpg");
    EXPECT_EQ(asset("a2")["meta_json"], untouchedJson);  // byte for byte
    EXPECT_EQ(asset("a2")["touched"], 0);
    EXPECT_EQ(asset("a3")["cover_image"], "https://example.org/c.jpg");
    EXPECT_EQ(asset("a3")["meta_json"],
              R"({"title":"T","coverImage":")" + local("x/Y.png") + R"(","size":1.5,"list":[1,2]})");
    EXPECT_EQ(asset("a4")["cover_image"], "c:/data/localfiles/q.jpg");  // a sibling folder, not below the root
    EXPECT_EQ(targetRow("SELECT image_path FROM libraries WHERE id = 'lib-1'")["image_path"], local("libs/lib-1.png"));
    const Json picture = targetRow("SELECT value_json, display_value FROM member_field_values WHERE id = 'f1'");
    EXPECT_EQ(Json::parse(picture["value_json"].get<std::string>())["value"], local("profiles/m1.jpg"));
    EXPECT_EQ(picture["display_value"], local("profiles/m1.jpg"));
    EXPECT_EQ(targetRow("SELECT display_value FROM member_field_values WHERE id = 'f2'")["display_value"],
              "C:/Data/Local/x");  // not a managed field
    // No declared primary key: such rows cannot be addressed and are left as they are.
    EXPECT_EQ(targetRow("SELECT cover_image FROM loose_assets")["cover_image"], "C:\\Data\\Local\\covers\\loose.jpg");

    // Encrypted with this installation's key, owner-only, and nothing left beside either file.
    EXPECT_NE(header(_target), "SQLite format 3");
    EXPECT_FALSE(openDirect(_target, std::nullopt).isReadable());
    EXPECT_EQ(targetRow("PRAGMA user_version")["user_version"], 18);
    EXPECT_TRUE(isOwnerOnly(_target));
    EXPECT_EQ(folderEntries(_target.parent_path()), Strings{"shelvora.sqlite"});
    EXPECT_EQ(folderEntries(_staging), Strings{"portable.sqlite"});
    EXPECT_EQ(fileBytes(_snapshot), snapshotBytes);
    EXPECT_NO_THROW(_store->verifyBackupSnapshot(_target));
}

TEST_F(PortableRestoreTest, TheInstalledDatabaseCarriesExactlyThisVersionsTriggersAndViews) {
    // The live store as use leaves it: every module has made its own objects.
    _store->collectionItems().ensureCollectionSchemaForLegacyMigration();
    _store->materialTypes().ensureMaterialTypeSchemaForLegacyMigration();
    _store->navigationCounts().ensureSchema();
    _store->dashboard().ensureSchema();
    insertAsset(*_store, "a1", "C:/Data/Local/covers/a.jpg", nullptr, nullptr);
    module().createPortableBackupSnapshot(_snapshot);
    // A known name with other SQL, and one of this version's triggers missing.
    execute(_snapshot,
            "DROP VIEW asset_covers; CREATE VIEW asset_covers AS SELECT id, notes FROM assets;"
            "DROP TRIGGER assets_touch;"
            "CREATE TRIGGER assets_touch AFTER UPDATE ON assets BEGIN UPDATE assets SET notes = 'x'; END;");
    {
        auto db = openDirect(_snapshot, std::nullopt);
        const auto any = db.queryValue("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'dashboard%'");
        ASSERT_TRUE(any);
        db.execute("DROP TRIGGER " + any->toJson().get<std::string>());
    }

    prepare();

    const auto objects = [](sqlite::Connection& db) {
        std::map<std::string, std::string> list;
        for (const auto& row : db.query("SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'view')")) {
            list[row["type"].get<std::string>() + " " + row["name"].get<std::string>()] = row["sql"].get<std::string>();
        }
        return list;
    };
    auto target = openDirect(_target, kKeyA);
    std::map<std::string, std::string> live;
    _store->withConnection([&](sqlite::Connection& db) { live = objects(db); });
    const auto restored = objects(target);
    Strings missingOrChanged;
    Strings extra;
    for (const auto& [name, sql] : live) {
        if (!restored.contains(name) || restored.at(name) != sql) missingOrChanged.push_back(name);
    }
    for (const auto& [name, sql] : restored) {
        if (!live.contains(name)) extra.push_back(name);
    }
    EXPECT_EQ(missingOrChanged, Strings{});
    EXPECT_EQ(extra, Strings{});
    EXPECT_GT(live.size(), 50u);
    EXPECT_EQ(target.queryValue("SELECT notes FROM assets WHERE id = 'a1'")->toJson(), nullptr);  // the other body never ran
}

// An archive that names no folder of its machine (a database-only one of the older layout).
TEST_F(PortableRestoreTest, WithoutASourceFolderThePathsStayAsTheyWere) {
    insertAsset(*_store, "a1", "C:/Data/Local/covers/a.jpg", nullptr, nullptr);
    module().createPortableBackupSnapshot(_snapshot);
    prepare("");
    EXPECT_EQ(targetRow("SELECT cover_image FROM assets WHERE id = 'a1'")["cover_image"], "C:/Data/Local/covers/a.jpg");
    EXPECT_NO_THROW(_store->verifyBackupSnapshot(_target));
}

TEST_F(PortableRestoreTest, ForeignTriggersAndViewsAreRefusedBeforeAnythingIsWritten) {
    module().createPortableBackupSnapshot(_snapshot);
    execute(_snapshot,
            "CREATE TABLE evil_log (id TEXT);"
            "CREATE TRIGGER evil AFTER UPDATE ON assets BEGIN INSERT INTO evil_log VALUES (NEW.id); END;");
    const std::string snapshotBytes = fileBytes(_snapshot);
    EXPECT_EQ(codeOf([&] { prepare(); }), "portable_schema_foreign");
    EXPECT_FALSE(fs::exists(_target));
    EXPECT_EQ(fileBytes(_snapshot), snapshotBytes);

    // Of an older version, such a trigger is dropped before anything writes: it never runs and
    // never arrives.
    insertAsset(*_store, "a1", "C:/Data/Local/covers/a.jpg", nullptr, nullptr);
    fs::remove(_snapshot);
    module().createPortableBackupSnapshot(_snapshot);
    execute(_snapshot,
            "CREATE TABLE evil_log (id TEXT);"
            "CREATE TRIGGER evil AFTER UPDATE ON assets BEGIN INSERT INTO evil_log VALUES (NEW.id); END;"
            "UPDATE sys_metadata SET value = '2026_01_01_000000_older' WHERE key = 'schema_version'");
    prepare();
    auto target = openDirect(_target, kKeyA);
    EXPECT_FALSE(target.queryOne("SELECT 1 FROM sqlite_master WHERE name = 'evil'"));
    EXPECT_EQ(target.queryValue("SELECT count(*) FROM evil_log")->toJson(), 0);
    EXPECT_EQ(target.queryValue("SELECT cover_image FROM assets WHERE id = 'a1'")->toJson(), (_local / "covers/a.jpg").string());
}

TEST_F(PortableRestoreTest, RefusalsLeaveNoTargetNoWorkingCopyAndTheSnapshotAsItWas) {
    struct Case {
        const char* name;
        std::string cover;
        std::string sourceRoot;
        std::string extraSql;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"parent folder segment", "C:\\Data\\Local\\covers\\..\\..\\secret.txt", "C:\\Data\\Local", "",
         "portable_asset_path_invalid"},
        {"two organizations", "C:/Data/Local/a.jpg", "C:/Data/Local",
         "INSERT INTO tenants (id, name) VALUES ('org-2', 'Org Two')", "portable_single_tenant_required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _store->executeTransaction([&](sqlite::Connection& db) {
            db.execute("DELETE FROM assets");
            db.execute("INSERT INTO assets (id, tenant_id, cover_image) VALUES ('a1', 'local-organization', ?)",
                       {c.cover});
        });
        fs::remove(_snapshot);
        module().createPortableBackupSnapshot(_snapshot);
        if (!c.extraSql.empty()) execute(_snapshot, c.extraSql);
        const std::string snapshotBytes = fileBytes(_snapshot);

        EXPECT_EQ(codeOf([&] { prepare(c.sourceRoot); }), c.code);
        EXPECT_FALSE(fs::exists(_target));
        EXPECT_TRUE(!fs::exists(_target.parent_path()) || folderEntries(_target.parent_path()).empty());
        EXPECT_EQ(folderEntries(_staging), Strings{"portable.sqlite"});
        EXPECT_EQ(fileBytes(_snapshot), snapshotBytes);
    }

    // A file already at the target is never replaced; a missing snapshot is named as such.
    fs::create_directories(_target.parent_path());
    {
        std::ofstream(_target) << "current";
    }
    EXPECT_EQ(codeOf([&] { prepare(); }), "portable_destination_exists");
    EXPECT_EQ(fileBytes(_target), "current");
    fs::remove(_target);
    fs::remove(_snapshot);
    EXPECT_EQ(codeOf([&] { prepare(); }), "portable_database_missing");
    EXPECT_FALSE(fs::exists(_target));
}

TEST_F(PortableRestoreTest, AnInstallationWithoutAKeyCannotInstallAPlaintextDatabase) {
    auto plainStore = makeStore(_data.root() / "plain-live" / "store.sqlite", std::nullopt);
    plainStore->portableBackup().createPortableBackupSnapshot(_snapshot);

    EXPECT_EQ(codeOf([&] { plainStore->portableBackup().preparePortableRestore(_local, _target, "C:/x", _snapshot); }),
              "portable_plaintext_install_forbidden");
    EXPECT_FALSE(fs::exists(_target));
    EXPECT_EQ(folderEntries(_target.parent_path()), Strings{});
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
