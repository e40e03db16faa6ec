#include <fstream>

#include <gtest/gtest.h>

#include "core/database/sqlite/local_business_profile_store.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_material_type_module.h"
#include "core/database/sqlite/modules/dashboard_module.h"
#include "core/database/sqlite/modules/navigation_count_module.h"
#include "core/database/sqlite/password_hash_salt.h"
#include "core/services/backup_service/backup_test_support.h"
#include "core/services/implementations/sqlite/sqlite_auth_service.h"
#include "core/services/backup_service/carried_string_key.h"
#include "core/services/security_service.h"
#include "core/utils/base64.h"
#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
#include "core/utils/sha256_digest.h"
#include "features/cloud_backup/crypto/installation_recovery_key.h"
#include "features/cloud_backup/data/local_restore_flow.h"
#include "portable_restore_test_support.h"
#include "support/fake_backup_service.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;

std::string localRestoreCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const PortableBackupException& error) {
        return error.code();
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "ok";
}

// Each installation has its own string-encryption key (gateway secrets) and keeps its password
// salt in its own database.
void useKeysOf(char installation, SqliteDatabase* store = nullptr) {
    SecurityService::configureKeys({[store] { return store ? getOrCreatePasswordHashSalt(*store) : std::string("salt"); },
                                    [installation] { return "base64:" + base64Encode(std::string(32, installation)); }});
}
void useStringKeyOf(char installation) { useKeysOf(installation); }

constexpr const char* kAdministratorOfA = "head@org-a.example";
constexpr const char* kPasswordOfA = "secret12";

// A digest of every table of the database: its rows as JSON, sorted. Paths below `localRoot` read
// as "<local>" (a restore moves managed paths to the new folder) and gateway secrets read as
// their plain text under the string key configured now (a restore re-encrypts them).
std::map<std::string, std::string> tableDigests(const fs::path& database, const std::string& key, const fs::path& localRoot) {
    auto db = testing::openDirect(database, key);
    std::map<std::string, std::string> digests;
    const auto tables = db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    for (const auto& table : tables) {
        const std::string name = table.at("name").get<std::string>();
        // The members' column index holds the trigrams of the texts it indexes, paths among them:
        // its rows follow the moved paths (its text table, read through above, shows they do).
        if (name.rfind("member_field_search_fts_", 0) == 0) continue;
        std::vector<std::string> rows;
        for (auto row : db.query("SELECT * FROM " + sqlite::quoteIdentifier(name))) {
            if (row.contains("encrypted_secret") && row["encrypted_secret"].is_string()) {
                row["encrypted_secret"] = SecurityService::decryptString(row["encrypted_secret"].get<std::string>());
            }
            std::string text = row.dump();
            const std::string root = localRoot.string();
            for (auto at = text.find(root); at != std::string::npos; at = text.find(root, at)) {
                text.replace(at, root.size(), "<local>");
            }
            rows.push_back(std::move(text));
        }
        std::sort(rows.begin(), rows.end());
        std::string joined;
        for (const auto& row : rows) joined += row + "\n";
        digests[name] = sha256Hex(joined);
    }
    return digests;
}

// A full local backup made by installation A (key A): its administrator, whose picture is a
// managed file, a gateway secret, and what its backup engine writes.
// Every trigger and view of a database with its definition.
std::map<std::string, std::string> triggersAndViews(const fs::path& database, const std::string& key) {
    auto db = testing::openDirect(database, key);
    std::map<std::string, std::string> objects;
    for (const auto& row : db.query("SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'view')")) {
        objects[row.at("type").get<std::string>() + " " + row.at("name").get<std::string>()] = row.at("sql").get<std::string>();
    }
    return objects;
}

void seedInstallationA(testing::BackupWorld& a) {
    useKeysOf('A', a.store.get());
    // The store as use leaves it: each module has made its tables and triggers.
    a.store->collectionItems().ensureCollectionSchemaForLegacyMigration();
    a.store->materialTypes().ensureMaterialTypeSchemaForLegacyMigration();
    a.store->navigationCounts().ensureSchema();
    a.store->dashboard().ensureSchema();
    const std::string secret = SecurityService::encryptString(R"({"api_key":"sms-secret-of-A"})");
    a.store->executeTransaction([&](sqlite::Connection& db) {
        db.execute("INSERT INTO tenants (id, name) VALUES ('local-organization', 'Org A')");
        db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-1', 'local-organization', 'Main')");
        db.execute("INSERT INTO local_notification_gateways (id, tenant_id, channel, gateway_type, encrypted_secret) "
                   "VALUES ('gw-1', 'local-organization', 'sms', 'http', ?)",
                   {secret});
    });
    LocalBusinessProfileStore([&a]() -> SqliteDatabase& { return *a.store; })
        .saveUserInfo({{"name", "Head of A"},
                       {"email", kAdministratorOfA},
                       {"role", "admin"},
                       {"is_system_admin", 1},
                       {"profile_image", (a.localData / "profiles" / "head.jpg").string()},
                       {"password", SecurityService::hashPassword(kPasswordOfA)}},
                      ProfileSaveContext::FirstRunSetup);
    testing::PortableRestoreWorld::writeFile(a.localData / "profiles" / "head.jpg", "portrait of A's head");
    testing::PortableRestoreWorld::writeFile(a.localData / "covers" / "a.jpg", "cover of A");
    // A member's picture, kept as one of the member's field values.
    const std::string memberPicture = (a.localData / "profiles" / "member-7.jpg").string();
    a.store->executeTransaction([&](sqlite::Connection& db) {
        db.execute("INSERT INTO member_field_values (id, tenant_id, member_id, field_key, value_json, display_value) "
                   "VALUES ('fv-7', 'local-organization', 'member-7', 'profile_image', ?, ?)",
                   {nlohmann::json{{"value", memberPicture}}.dump(), memberPicture});
    });
    testing::PortableRestoreWorld::writeFile(memberPicture, "portrait of member 7");
    // What other parts of the program keep in the folder: A's own cloud backup settings and a
    // report of the legacy migration.
    testing::PortableRestoreWorld::writeFile(a.localData / ".cloud-backup" / "settings.json", R"({"enabled":true})");
    testing::PortableRestoreWorld::writeFile(a.localData / "Migration" / "Reports" / "legacy.json", R"({"rows":3})");
}

fs::path localBackupOfInstallationA(testing::BackupWorld& a, BackupType type = BackupType::Full) {
    if (!a.store->withConnection([](sqlite::Connection& db) { return db.queryOne("SELECT 1 FROM tenants").has_value(); })) {
        seedInstallationA(a);
    }
    useKeysOf('A', a.store.get());
    auto engine = a.service();
    engine->initialize();
    a.configured(*engine, [type](BackupConfiguration& c) { c.type = type; });
    engine->backupNow("manual");
    for (const auto& entry : fs::directory_iterator(a.backups / (type == BackupType::Full ? "Full" : "Database"))) {
        if (entry.path().extension() == ".zip") return entry.path();
    }
    throw std::runtime_error("no backup written");
}

}  // namespace

TEST(LocalBackupRestore, RestoresOnANewMachineWithTheRecoveryKey) {
    testing::BackupWorld a(testing::StorePreparation::catalogue);
    const fs::path archive = localBackupOfInstallationA(a);
    const auto digestsOfA = tableDigests(a.localData / "shelvora.sqlite", testing::kKeyA, a.localData);
    const auto triggersOfA = triggersAndViews(a.localData / "shelvora.sqlite", testing::kKeyA);
    testing::PortableRestoreWorld b(testing::kKeyB);
    useStringKeyOf('B');
    auto store = b.unopenedStore();
    auto engine = b.service(*store);

    const auto attempt = [&](const std::optional<std::string>& key) {
        const fs::path staging = engine.createStagingDirectory();
        try {
            return engine.inspectLocalBackup(archive, staging, key);
        } catch (...) {
            engine.discardStagingDirectory(staging);
            throw;
        }
    };
    EXPECT_EQ(localRestoreCodeOf([&] { attempt(std::nullopt); }), "portable_recovery_key_required");
    EXPECT_EQ(localRestoreCodeOf([&] { attempt("x'" + std::string(64, 'c') + "'"); }), "portable_recovery_key_invalid");

    const auto preview = attempt(testing::kKeyA);
    // Nothing in the staging folder is a plaintext database.
    std::ifstream extracted(preview.stagingDirectory / "database" / "shelvora.sqlite", std::ios::binary);
    std::string header(15, '\0');
    extracted.read(header.data(), 15);
    EXPECT_NE(header, "SQLite format 3");

    engine.scheduleRestore(preview);
    ASSERT_TRUE(engine.applyPendingRestore());
    // B's "local" now holds A's rows, under B's key.
    const std::string titles = b.localTitles();
    EXPECT_TRUE(titles.starts_with("Title 0,Title 1")) << titles;
    EXPECT_EQ(std::count(titles.begin(), titles.end(), ','), 19);
    std::ifstream cover(b.local / "covers" / "a.jpg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(cover), {}), "cover of A");
    // A's gateway secret reads back under B's own string key; the carried key is not kept.
    auto restored = testing::openDirect(b.local / "shelvora.sqlite", testing::kKeyB);
    const auto stored = restored.queryValue("SELECT encrypted_secret FROM local_notification_gateways WHERE id = 'gw-1'");
    ASSERT_TRUE(stored);
    EXPECT_EQ(SecurityService::decryptString(stored->toJson().get<std::string>()), R"({"api_key":"sms-secret-of-A"})");
    EXPECT_FALSE(restored.tableExists(carried_string_key::kTable));
    restored.close();

    // Every table holds what A's did, byte for byte once managed paths and re-encrypted secrets
    // are read through; the picture's path now points into B's own folder.
    const auto digestsOfB = tableDigests(b.local / "shelvora.sqlite", testing::kKeyB, b.local);
    ASSERT_EQ(digestsOfB.size(), digestsOfA.size());
    for (const auto& [table, digest] : digestsOfA) {
        ASSERT_TRUE(digestsOfB.contains(table)) << table;
        EXPECT_EQ(digestsOfB.at(table), digest) << table;
    }
    EXPECT_GT(digestsOfA.size(), 20u);
    // Every trigger and view of the store came back as it was: search, counts, restrictions.
    EXPECT_EQ(triggersAndViews(b.local / "shelvora.sqlite", testing::kKeyB), triggersOfA);
    EXPECT_GT(triggersOfA.size(), 50u);
    const auto picture = testing::openDirect(b.local / "shelvora.sqlite", testing::kKeyB)
                             .queryValue("SELECT profile_image FROM users WHERE email = ?", {std::string(kAdministratorOfA)});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->toJson().get<std::string>(), (b.local / "profiles" / "head.jpg").string());
    EXPECT_TRUE(fs::exists(b.local / "profiles" / "head.jpg"));
    // The member's picture opens from B's own folder.
    const auto memberPicture = testing::openDirect(b.local / "shelvora.sqlite", testing::kKeyB)
                                   .queryValue("SELECT display_value FROM member_field_values WHERE id = 'fv-7'");
    ASSERT_TRUE(memberPicture);
    std::ifstream picturedMember(memberPicture->toJson().get<std::string>(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(picturedMember), {}), "portrait of member 7");
    // Every file of the folder came back except A's own cloud backup settings.
    EXPECT_TRUE(fs::exists(b.local / "Migration" / "Reports" / "legacy.json"));
    EXPECT_FALSE(fs::exists(b.local / ".cloud-backup"));

    // A's administrator signs in on B with A's password: the salt came with the data.
    store->init();
    useKeysOf('B', store.get());
    SqliteAuthService auth(*store, nullptr);
    EXPECT_FALSE(auth.login(kAdministratorOfA, "secret13").success);
    const auto signedIn = auth.login(kAdministratorOfA, kPasswordOfA);
    ASSERT_TRUE(signedIn.success) << signedIn.message.value_or("");
    EXPECT_EQ(signedIn.data->email, kAdministratorOfA);
    SecurityService::configureKeys({});
}

// The Database page's road on a new machine: the recovery key as installation A's setup showed it,
// the backup schedule stopped while the restore is staged, and a refusal that changes nothing.
TEST(LocalBackupRestore, TheFlowTakesTheRecoveryKeyTextAndStopsTheScheduleWhileStaging) {
    testing::BackupWorld a(testing::StorePreparation::catalogue);
    const fs::path archive = localBackupOfInstallationA(a);
    testing::PortableRestoreWorld b(testing::kKeyB);
    useStringKeyOf('B');
    auto store = b.unopenedStore();
    auto engine = b.sharedService(*store);
    testing::FakeBackupService backups;
    LocalRestoreFlow flow(engine, backups);
    const auto noCancel = [] { return false; };
    // kKeyA is the engine form of 32 bytes of 0xAA, the secret installation A keeps.
    const std::string recoveryText =
        *InstallationRecoveryKey::textForSecret("base64:" + base64Encode(std::string(32, '\xaa')));

    EXPECT_EQ(localRestoreCodeOf([&] { flow.check(archive, "", noCancel); }), "portable_recovery_key_required");
    std::string mistyped = recoveryText;
    mistyped[12] = mistyped[12] == 'Q' ? 'R' : 'Q';
    EXPECT_THROW(flow.check(archive, mistyped, noCancel), CloudBackupKeyFormatError);
    const std::string otherKey = *InstallationRecoveryKey::textForSecret("base64:" + base64Encode(std::string(32, 'c')));
    EXPECT_EQ(localRestoreCodeOf([&] { flow.check(archive, otherKey, noCancel); }), "portable_recovery_key_invalid");
    EXPECT_EQ(localRestoreCodeOf([&] { flow.check(archive, recoveryText, [] { return true; }); }), "portable_cancelled");
    // Refused checks leave no staging folder behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(b.privateRoot), fs::directory_iterator()), 0);

    const PortableRestorePreview preview = flow.check(archive, "  " + recoveryText + "\n", noCancel);
    const RestorePreviewSummary summary = RestorePreviewSummary::of(preview);
    EXPECT_EQ(summary.organizationName, "Org A");
    EXPECT_EQ(summary.libraryIds, std::vector<std::string>{"lib-1"});
    EXPECT_EQ(summary.libraryNames, std::vector<std::string>{"Main"});
    EXPECT_TRUE(summary.fullBackup);
    EXPECT_FALSE(summary.createdAt.empty());

    backups.running = BackupProgress{};
    EXPECT_EQ(localRestoreCodeOf([&] { flow.schedule(preview); }), "portable_busy");
    backups.running.reset();
    EXPECT_TRUE(backups.takeCalls().empty());
    flow.schedule(preview);
    EXPECT_EQ(backups.takeCalls(), std::vector<std::string>{"suspend"});
    // A second one while the first waits is refused and the schedule comes back.
    const PortableRestorePreview second = flow.check(archive, recoveryText, noCancel);
    EXPECT_EQ(localRestoreCodeOf([&] { flow.schedule(second); }), "portable_restore_already_pending");
    EXPECT_EQ(backups.takeCalls(), (std::vector<std::string>{"suspend", "resume"}));
    flow.discard(second);
    EXPECT_FALSE(fs::exists(second.stagingDirectory));

    ASSERT_TRUE(engine->applyPendingRestore());
    EXPECT_TRUE(b.localTitles().starts_with("Title 0,Title 1"));
    SecurityService::configureKeys({});
}

namespace {

// A portable archive of installation A as the cloud backup writes it: the database alone, its
// string key sealed under A's recovery key and under `cloudKey`.
fs::path portableArchiveOfInstallationA(testing::BackupWorld& a, const std::string& cloudKey) {
    localBackupOfInstallationA(a, BackupType::Database);
    a.store->setCurrentActorContext(true, {}, "admin-1");
    PortableBackupService engine(*a.store, {.dataDirectory = [d = a.localData.parent_path()] { return d; },
                                            .privateRoot = [p = a.host->privateRoot] { return p; }});
    const auto artifact = engine.create(engine.createStagingDirectory(), BackupType::Database, {}, {}, cloudKey);
    const fs::path kept = a.folder.root() / "library-backup.zip";
    fs::copy_file(artifact.archive, kept);
    return kept;
}

// Rewrites the manifest of a local backup archive in place.
void editLocalManifest(const fs::path& archive, const std::function<void(nlohmann::ordered_json&)>& edit) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), 0, &error);
    ASSERT_NE(zip, nullptr);
    const zip_int64_t index = zip_name_locate(zip, "backup-manifest.json", 0);
    zip_stat_t stat;
    zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat);
    std::string text(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
    zip_fread(file, text.data(), text.size());
    zip_fclose(file);
    auto manifest = nlohmann::ordered_json::parse(text);
    edit(manifest);
    static std::string replaced;
    replaced = manifest.dump(2);
    zip_file_replace(zip, static_cast<zip_uint64_t>(index), zip_source_buffer(zip, replaced.data(), replaced.size(), 0), 0);
    ASSERT_EQ(zip_close(zip), 0);
}

}  // namespace

// A cloud backup restored on an installation with another string key: the gateway secrets
// come back readable, as they do from a local backup.
TEST(LocalBackupRestore, ACloudBackupRestoredElsewhereKeepsTheGatewaySecrets) {
    testing::BackupWorld a(testing::StorePreparation::catalogue);
    const std::string cloudKey(32, '\x5c');
    const fs::path archive = portableArchiveOfInstallationA(a, cloudKey);
    testing::PortableRestoreWorld b(testing::kKeyB);
    useStringKeyOf('B');
    auto store = b.unopenedStore();
    auto engine = b.service(*store);

    PortableRestorePreview preview = engine.inspect(archive, engine.createStagingDirectory());
    engine.openSeal(preview, PortableBackupService::kCloudSeal, cloudKey, false);
    engine.scheduleRestore(preview);
    ASSERT_TRUE(engine.applyPendingRestore());

    auto restored = testing::openDirect(b.local / "shelvora.sqlite", testing::kKeyB);
    const auto stored = restored.queryValue("SELECT encrypted_secret FROM local_notification_gateways WHERE id = 'gw-1'");
    ASSERT_TRUE(stored);
    EXPECT_EQ(SecurityService::decryptString(stored->toJson().get<std::string>()), R"({"api_key":"sms-secret-of-A"})");
    EXPECT_FALSE(restored.tableExists(carried_string_key::kTable));
    SecurityService::configureKeys({});
}

// The Database page with a plaintext "library-backup.zip": only the recovery key of the
// installation that made it opens it; every refusal leaves the installation as it was.
TEST(LocalBackupRestore, APortableArchiveOnTheDatabasePageNeedsTheRecoveryKeyOfItsInstallation) {
    testing::BackupWorld a(testing::StorePreparation::catalogue);
    const fs::path archive = portableArchiveOfInstallationA(a, std::string(32, 'k'));
    testing::PortableRestoreWorld b(testing::kKeyB);
    useStringKeyOf('B');
    auto store = b.unopenedStore();
    auto engine = b.sharedService(*store);
    testing::FakeBackupService backups;
    LocalRestoreFlow flow(engine, backups);
    const auto noCancel = [] { return false; };
    const std::string keyOfA = *InstallationRecoveryKey::textForSecret("base64:" + base64Encode(std::string(32, '\xaa')));
    const std::string keyOfB = *InstallationRecoveryKey::textForSecret("base64:" + base64Encode(std::string(32, 'c')));
    const std::string titlesBefore = b.localTitles();

    EXPECT_EQ(localRestoreCodeOf([&] { flow.check(archive, "", noCancel); }), "portable_recovery_key_required");
    EXPECT_EQ(localRestoreCodeOf([&] { flow.check(archive, keyOfB, noCancel); }), "portable_recovery_key_invalid");
    // An archive that carries no seal of any installation was not made by this program's backups.
    const fs::path unsealed = b.makeArchive(false);
    EXPECT_EQ(localRestoreCodeOf([&] { flow.check(unsealed, keyOfA, noCancel); }), "portable_archive_not_ours");
    EXPECT_EQ(std::distance(fs::directory_iterator(b.privateRoot), fs::directory_iterator()), 0);
    EXPECT_EQ(b.localTitles(), titlesBefore);

    const PortableRestorePreview preview = flow.check(archive, keyOfA, noCancel);
    flow.schedule(preview);
    ASSERT_TRUE(engine->applyPendingRestore());
    EXPECT_TRUE(b.localTitles().starts_with("Title 0,Title 1"));
    auto restored = testing::openDirect(b.local / "shelvora.sqlite", testing::kKeyB);
    const auto stored = restored.queryValue("SELECT encrypted_secret FROM local_notification_gateways WHERE id = 'gw-1'");
    ASSERT_TRUE(stored);
    EXPECT_EQ(SecurityService::decryptString(stored->toJson().get<std::string>()), R"({"api_key":"sms-secret-of-A"})");
    SecurityService::configureKeys({});
}

// Archives of the older layout name no data folder: a database-only one restores, a full one is
// refused by the check.
TEST(LocalBackupRestore, ADatabaseOnlyBackupWithoutItsDataFolderRestores) {
    testing::BackupWorld a(testing::StorePreparation::catalogue);
    const fs::path full = localBackupOfInstallationA(a);
    const fs::path databaseOnly = localBackupOfInstallationA(a, BackupType::Database);
    for (const fs::path& archive : {full, databaseOnly}) {
        editLocalManifest(archive, [](nlohmann::ordered_json& manifest) { manifest.erase("data_directory"); });
    }
    testing::PortableRestoreWorld b(testing::kKeyB);
    useStringKeyOf('B');
    auto store = b.unopenedStore();
    auto engine = b.service(*store);
    const auto check = [&](const fs::path& archive) {
        const fs::path staging = engine.createStagingDirectory();
        try {
            return engine.inspectLocalBackup(archive, staging, testing::kKeyA);
        } catch (...) {
            engine.discardStagingDirectory(staging);
            throw;
        }
    };
    EXPECT_EQ(localRestoreCodeOf([&] { check(full); }), "portable_asset_root_invalid");

    // The installation's own folders that no archive names (its migration reports) stay too.
    fs::create_directories(b.local / "Migration" / "Reports");
    { std::ofstream(b.local / "Migration" / "Reports" / "run-1.json") << "{}"; }
    engine.scheduleRestore(check(databaseOnly));
    ASSERT_TRUE(engine.applyPendingRestore());
    EXPECT_TRUE(b.localTitles().starts_with("Title 0,Title 1"));
    EXPECT_TRUE(fs::exists(b.local / "covers" / "old.jpg"));  // a database restore keeps this machine's files
    EXPECT_TRUE(fs::is_regular_file(b.local / "Migration" / "Reports" / "run-1.json"));
    SecurityService::configureKeys({});
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
