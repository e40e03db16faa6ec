#include <gtest/gtest.h>

#include "core/services/backup_service/backup_test_support.h"
#include "core/services/backup_service/carried_string_key.h"
#include "core/services/security_service.h"
#include "core/utils/base64.h"
#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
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

// A full local backup made by installation A (key A), as its backup engine writes it.
// Each installation has its own string-encryption key (gateway secrets).
void useStringKeyOf(char installation) {
    SecurityService::configureKeys({[] { return std::string("salt"); },
                                    [installation] { return "base64:" + base64Encode(std::string(32, installation)); }});
}

fs::path localBackupOfInstallationA(testing::BackupWorld& a) {
    useStringKeyOf('A');
    const std::string secret = SecurityService::encryptString(R"({"api_key":"sms-secret-of-A"})");
    a.store->executeTransaction([&](sqlite::Connection& db) {
        db.execute("INSERT INTO tenants (id, name) VALUES ('local-organization', 'Org A')");
        db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-1', 'local-organization', 'Main')");
        db.execute("INSERT INTO local_notification_gateways (id, tenant_id, channel, gateway_type, encrypted_secret) "
                   "VALUES ('gw-1', 'local-organization', 'sms', 'http', ?)",
                   {secret});
    });
    testing::PortableRestoreWorld::writeFile(a.localData / "covers" / "a.jpg", "cover of A");
    auto engine = a.service();
    engine->initialize();
    a.configured(*engine, [](BackupConfiguration& c) { c.type = BackupType::Full; });
    engine->backupNow("manual");
    for (const auto& entry : fs::directory_iterator(a.backups / "Full")) {
        if (entry.path().extension() == ".zip") return entry.path();
    }
    throw std::runtime_error("no backup written");
}

}  // namespace

TEST(LocalBackupRestore, RestoresOnANewMachineWithTheRecoveryKey) {
    testing::BackupWorld a;
    const fs::path archive = localBackupOfInstallationA(a);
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
    SecurityService::configureKeys({});
}

// The Database page's road on a new machine: the recovery key as installation A's setup showed it,
// the backup schedule stopped while the restore is staged, and a refusal that changes nothing.
TEST(LocalBackupRestore, TheFlowTakesTheRecoveryKeyTextAndStopsTheScheduleWhileStaging) {
    testing::BackupWorld a;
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

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
