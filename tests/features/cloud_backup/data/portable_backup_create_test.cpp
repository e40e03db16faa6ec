#include <zip.h>

#include <gtest/gtest.h>

#include "features/cloud_backup/data/portable_archive_writer.h"
#include "portable_restore_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using testing::PortableRestoreWorld;

std::vector<std::string> portableMemberNames(const fs::path& archive) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    std::vector<std::string> names;
    if (zip == nullptr) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) names.emplace_back(zip_get_name(zip, i, 0));
    zip_discard(zip);
    return names;
}

std::string portableCreateCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const PortableBackupException& error) {
        return error.code();
    }
    return "ok";
}

class PortableBackupCreateTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<SqliteDatabase>(testing::storeOptions(
            world.local / "shelvora.sqlite", std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
        store->init();
        store->setCurrentActorContext(true, {}, "admin-1");
        engine = std::make_unique<PortableBackupService>(
            *store, PortableBackupService::Options{.dataDirectory = [d = world.data] { return d; },
                                                   .privateRoot = [p = world.privateRoot] { return p; }});
    }
    void reference(const std::string& path) {
        store->executeTransaction([&](sqlite::Connection& db) {
            db.execute("CREATE TABLE IF NOT EXISTS shelf_pictures (id INTEGER PRIMARY KEY, cover_image TEXT)");
            db.execute("INSERT INTO shelf_pictures (cover_image) VALUES (?)", {path});
        });
    }

    PortableRestoreWorld world;
    std::unique_ptr<SqliteDatabase> store;
    std::unique_ptr<PortableBackupService> engine;
};

TEST_F(PortableBackupCreateTest, DatabaseOnlyArchiveHasTwoMembersAndAStableFingerprint) {
    const auto first = engine->create(engine->createStagingDirectory(), BackupType::Database);
    EXPECT_EQ(portableMemberNames(first.archive), (std::vector<std::string>{"manifest.json", "database/portable.sqlite"}));
    const Json manifest = Json::parse(first.manifestJson);
    EXPECT_EQ(manifest["entries"].size(), 1u);
    EXPECT_EQ(manifest["backupType"], "database");
    std::vector<std::string> keys;
    for (const auto& item : manifest.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"contentFingerprint", "format", "formatVersion", "backupType", "createdAt",
                                              "schema", "tenant", "tenantId", "libraries", "libraryIds",
                                              "originalAssetRoot", "entries", "totalBytes"}));
    // The same content written again carries the same fingerprint, whatever the time.
    const auto second = engine->create(engine->createStagingDirectory(), BackupType::Database);
    EXPECT_EQ(Json::parse(second.manifestJson)["contentFingerprint"], manifest["contentFingerprint"]);
    EXPECT_NE(Json::parse(second.manifestJson)["createdAt"], manifest["createdAt"]);
    // And it reads back as a restore reads it.
    const auto preview = engine->inspect(first.archive, engine->createStagingDirectory());
    EXPECT_EQ(Json::parse(preview.manifestJson)["tenantId"], "local-organization");
}

TEST_F(PortableBackupCreateTest, FullArchiveTakesManagedFilesOnlyAndRefusesMissingReferences) {
    PortableRestoreWorld::writeFile(world.local / "notes" / "private.txt", "not managed");
    reference("https://example.test/cover.jpg");
    reference("covers/old.jpg");
    const auto artifact = engine->create(engine->createStagingDirectory(), BackupType::Full);
    const auto names = portableMemberNames(artifact.archive);
    EXPECT_EQ(names, (std::vector<std::string>{"manifest.json", "database/portable.sqlite", "assets/covers/old.jpg"}));

    reference("covers/gone.jpg");
    EXPECT_EQ(portableCreateCode([&] { engine->create(engine->createStagingDirectory(), BackupType::Full); }),
              "portable_full_asset_unavailable");
    // A failure leaves the service free for the next one.
    EXPECT_EQ(portableCreateCode([&] { engine->create(engine->createStagingDirectory(), BackupType::Database); }), "ok");

    fs::create_symlink(world.local / "covers" / "old.jpg", world.local / "covers" / "link.jpg");
    EXPECT_EQ(portableCreateCode([&] { engine->create(engine->createStagingDirectory(), BackupType::Database); }), "ok");
    EXPECT_EQ(portableCreateCode([&] { engine->create(engine->createStagingDirectory(), BackupType::Full); }),
              "portable_asset_symlink");
}

TEST_F(PortableBackupCreateTest, CancelledAndForeignStagingAreRefused) {
    EXPECT_EQ(portableCreateCode([&] { engine->create(engine->createStagingDirectory(), BackupType::Database, [] { return true; }); }),
              "portable_cancelled");
    EXPECT_EQ(portableCreateCode([&] { engine->create(world.privateRoot, BackupType::Database); }),
              "portable_private_staging_required");
}

TEST(PortableArchiveWriter, EntriesSortByUtf16CodeUnits) {
    // UTF-8 bytes put U+10000 (F0 ...) after U+FF5E (EF ...); UTF-16 puts its surrogates (D800 ...) first.
    EXPECT_TRUE(portable_archive_writer::utf16Less("assets/covers/\xF0\x90\x80\x80", "assets/covers/\xEF\xBD\x9E"));
    EXPECT_FALSE(portable_archive_writer::utf16Less("assets/covers/\xEF\xBD\x9E", "assets/covers/\xF0\x90\x80\x80"));
    EXPECT_TRUE(portable_archive_writer::utf16Less("assets/a", "assets/b"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
