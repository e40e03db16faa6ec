#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/services/credential_store.h"
#include "core/services/file_credential_store.h"
#include "core/services/installation_key_store.h"
#include "core/services/preferences_store.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;

TEST(FileCredentialStore, KeepsSecretsInAnOwnerOnlyFile) {
    testing::TemporaryDirectory dir;
    const fs::path file = dir.path() / "config" / "credentials.json";
    FileCredentialStore store(file);
    EXPECT_FALSE(store.read("database-key"));
    store.write("database-key", "s3cret");
    EXPECT_EQ(store.read("database-key"), "s3cret");
    EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    store.remove("database-key");
    EXPECT_FALSE(store.read("database-key"));
    EXPECT_FALSE(store.isSecureStore());
}

TEST(FileCredentialStore, DamagedFileIsAnErrorNotAnEmptyStore) {
    // Quietly treating a damaged key file as empty would create a new key and lock out the data.
    testing::TemporaryDirectory dir;
    const fs::path file = dir.path() / "credentials.json";
    std::ofstream(file) << "{not json";
    auto store = std::make_shared<FileCredentialStore>(file);
    EXPECT_THROW(store->read("database-key"), CredentialStoreError);
    EXPECT_THROW(InstallationKeyStore(nullptr, store).getOrCreate("database-key"), CredentialStoreError);
}

TEST(InstallationSecret, CreatedOnceThenReused) {
    testing::TemporaryDirectory dir;
    InstallationKeyStore store(nullptr, std::make_shared<FileCredentialStore>(dir.path() / "credentials.json"));
    const std::string first = store.getOrCreate("string-encryption-key");
    EXPECT_EQ(first.rfind("base64:", 0), 0u);
    EXPECT_EQ(first.size(), 7u + 44u);  // 32 random bytes
    EXPECT_EQ(store.getOrCreate("string-encryption-key"), first);
    EXPECT_NE(store.getOrCreate("database-key"), first);
}

TEST(JsonFilePreferencesStore, PersistsValuesAndSurvivesADamagedFile) {
    testing::TemporaryDirectory dir;
    const fs::path file = dir.path() / "prefs" / "preferences.json";
    {
        JsonFilePreferencesStore store(file);
        store.set("update.last_check", "2026-12-01");
        store.set("dashboard.snapshot", {{"members", 12}});
    }
    JsonFilePreferencesStore reopened(file);
    EXPECT_EQ(reopened.getString("update.last_check"), "2026-12-01");
    EXPECT_EQ((*reopened.get("dashboard.snapshot"))["members"], 12);
    reopened.remove("update.last_check");
    EXPECT_FALSE(reopened.get("update.last_check"));

    std::ofstream(file, std::ios::trunc) << "[1,2";
    JsonFilePreferencesStore damaged(file);
    EXPECT_FALSE(damaged.get("dashboard.snapshot"));
    damaged.set("k", 1);
    EXPECT_EQ(damaged.get("k"), 1);
}

TEST(JsonFilePreferencesStore, StoresOnOneFileInSeveralThreadsLoseNoChange) {
    // Services each keep their own store on the shared preferences file.
    testing::TemporaryDirectory dir;
    const fs::path file = dir.path() / "preferences.json";
    JsonFilePreferencesStore first(file);
    JsonFilePreferencesStore second(file);
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([&, writer] {
            JsonFilePreferencesStore& store = writer % 2 == 0 ? first : second;
            for (int i = 0; i < 25; ++i) store.set("w" + std::to_string(writer) + "." + std::to_string(i), i);
        });
    }
    for (auto& thread : writers) thread.join();
    JsonFilePreferencesStore reopened(file);
    for (int writer = 0; writer < 4; ++writer) {
        for (int i = 0; i < 25; ++i) EXPECT_EQ(reopened.get("w" + std::to_string(writer) + "." + std::to_string(i)), i);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
