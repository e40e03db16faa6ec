#include <gtest/gtest.h>

#include "core/services/backup_service/backup_test_support.h"
#include "portable_restore_test_support.h"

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
fs::path localBackupOfInstallationA(testing::BackupWorld& a) {
    a.store->executeTransaction([](sqlite::Connection& db) {
        db.execute("INSERT INTO tenants (id, name) VALUES ('local-organization', 'Org A')");
        db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-1', 'local-organization', 'Main')");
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
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
