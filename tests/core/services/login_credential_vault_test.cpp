#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/services/login_credential_vault.h"
#include "core/utils/base64.h"
#include "support/fake_clock.h"
#include "support/memory_credential_store.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Entries = std::map<std::string, std::string>;

constexpr std::string_view kPrefix = "shelvora.login.password.";

std::string keyWithPayload(const std::string& payload) {
    std::string encoded = base64Encode(payload);
    for (char& c : encoded) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return std::string(kPrefix) + encoded;
}

class LoginCredentialVaultTest : public ::testing::Test {
protected:
    testing::MemoryCredentialStore store;
    testing::FakeClock clock{std::chrono::system_clock::time_point(
        std::chrono::milliseconds(1773237909123))};  // 2026-03-11T14:05:09.123Z
    LoginCredentialVault vault{store, clock};
};

TEST(LoginCredentialVaultKey, IsUrlSafeBase64OfTheNormalisedCompactJson) {
    EXPECT_EQ(LoginCredentialVault::passwordKey("local", "local", "admin01"),
              "shelvora.login.password."
              "eyJtb2RlIjoibG9jYWwiLCJzY29wZSI6ImxvY2FsIiwidXNlciI6ImFkbWluMDEifQ==");
    // '/' and '+' of the standard alphabet become '_' and '-'.
    EXPECT_EQ(LoginCredentialVault::passwordKey(" CLOUD ", " HTTPS://A.Example ", " USER?> "),
              "shelvora.login.password."
              "eyJtb2RlIjoiY2xvdWQiLCJzY29wZSI6Imh0dHBzOi8vYS5leGFtcGxlIiwidXNlciI6InVzZXI_PiJ9");
    EXPECT_EQ(LoginCredentialVault::passwordKey("cloud", "https://a.example", "X>>"),
              "shelvora.login.password."
              "eyJtb2RlIjoiY2xvdWQiLCJzY29wZSI6Imh0dHBzOi8vYS5leGFtcGxlIiwidXNlciI6Ing-PiJ9");
    // Letter case is folded beyond ASCII, and the text stays UTF-8 (not \u escapes).
    EXPECT_EQ(LoginCredentialVault::passwordKey("cloud", "https://api.example.com", "ÉLISE"),
              "shelvora.login.password."
              "eyJtb2RlIjoiY2xvdWQiLCJzY29wZSI6Imh0dHBzOi8vYXBpLmV4YW1wbGUuY29tIiwidXNlciI6IsOpbGlzZSJ9");
}

TEST_F(LoginCredentialVaultTest, SavedPasswordIsFoundWhateverTheCaseAndSpacing) {
    ASSERT_TRUE(vault.isAvailable());
    vault.save("local", "S3cret pass", "local", "admin01");

    const std::string key = LoginCredentialVault::passwordKey("local", "local", "admin01");
    const Entries entries = store.entries();
    EXPECT_EQ(entries.at(key), "S3cret pass");
    EXPECT_EQ(entries.at(key + ".saved_at"), "2026-03-11T14:05:09.123Z");

    const auto found = vault.read("LOCAL", " Local ", " Admin01 ");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (RememberedLoginCredential{"admin01", "S3cret pass"}));
    EXPECT_FALSE(vault.read("cloud", "local", "admin01"));
    EXPECT_FALSE(vault.read("local", "local", "admin02"));
}

TEST_F(LoginCredentialVaultTest, EntriesAreIndependentPerModeScopeAndUser) {
    vault.save("cloud", "first", "https://one.example.com", "reader");
    vault.save("cloud", "second", "https://two.example.com", "reader");
    vault.save("local", "third", "local", "reader");

    EXPECT_EQ(vault.read("cloud", "https://one.example.com", "reader")->password, "first");
    EXPECT_EQ(vault.read("cloud", "HTTPS://TWO.example.com ", "READER")->password, "second");
    EXPECT_EQ(vault.read("local", "local", "reader")->password, "third");

    vault.remove("cloud", "https://one.example.com", "Reader");
    EXPECT_FALSE(vault.read("cloud", "https://one.example.com", "reader"));
    EXPECT_EQ(vault.read("cloud", "https://two.example.com", "reader")->password, "second");
}

TEST_F(LoginCredentialVaultTest, EmptyPasswordOrBlankUserStoresNothing) {
    vault.save("local", "kept", "local", "admin01");
    const Entries before = store.entries();

    vault.save("local", "", "local", "admin01");
    vault.save("local", "secret", "local", "   ");
    EXPECT_EQ(store.entries(), before);
    EXPECT_EQ(vault.read("local", "local", "admin01")->password, "kept");
    EXPECT_FALSE(vault.read("local", "local", " "));

    // An empty value under the key counts as nothing remembered.
    store.write(LoginCredentialVault::passwordKey("local", "local", "blank"), "");
    EXPECT_FALSE(vault.read("local", "local", "blank"));
}

TEST_F(LoginCredentialVaultTest, RemoveTakesBothEntriesAndIgnoresWhatWasNeverStored) {
    store.write("other.app.token", "abc");
    vault.save("local", "secret", "local", "admin01");
    vault.save("local", "other", "local", "librarian");
    const Entries before = store.entries();

    vault.remove("local", "local", "nobody");
    vault.remove("local", "local", "   ");
    EXPECT_EQ(store.entries(), before);

    vault.remove("local", "local", "ADMIN01");
    const std::string key = LoginCredentialVault::passwordKey("local", "local", "admin01");
    const Entries after = store.entries();
    EXPECT_FALSE(after.contains(key));
    EXPECT_FALSE(after.contains(key + ".saved_at"));
    EXPECT_EQ(after.at("other.app.token"), "abc");
    EXPECT_EQ(vault.read("local", "local", "librarian")->password, "other");
}

TEST_F(LoginCredentialVaultTest, ClearingLocalCredentialsLeavesCloudAndForeignEntries) {
    vault.save("local", "one", "local", "admin01");
    vault.save("local", "two", "local", "librarian");
    vault.save("cloud", "three", "https://api.example.com", "admin01");
    store.write("other.app.token", "abc");
    store.write("shelvora.database.key", "base64:xyz");

    // Entries a damaged or foreign writer may have listed: none of them is a local-mode key.
    const std::vector<std::string> odd{
        std::string(kPrefix) + "!!not base64!!",
        std::string(kPrefix) + "bm90IGpzb24",             // base64 without its padding
        keyWithPayload("not json"),
        keyWithPayload("\xff\xfe{\"mode\":\"local\"}"),   // not UTF-8
        keyWithPayload("[\"local\"]"),
        keyWithPayload(R"({"mode":"LOCAL","scope":"local","user":"x"})"),
        keyWithPayload(R"({"mode":["local"]})"),
        "other.app.listed",
    };
    auto index = nlohmann::json::parse(store.read("shelvora.login.index").value());
    for (const auto& key : odd) {
        index.push_back(key);
        store.write(key, "left alone");
    }
    store.write("shelvora.login.index", index.dump());
    // A local key whose entries are already gone is cleared without complaint.
    const std::string stale = keyWithPayload(R"({"mode":"local","scope":"local","user":"gone"})");
    index.push_back(stale);
    store.write("shelvora.login.index", index.dump());

    ASSERT_NO_THROW(vault.clearLocalCredentials());

    EXPECT_FALSE(vault.read("local", "local", "admin01"));
    EXPECT_FALSE(vault.read("local", "local", "librarian"));
    EXPECT_EQ(vault.read("cloud", "https://api.example.com", "admin01")->password, "three");
    const Entries after = store.entries();
    for (const auto& key : odd) EXPECT_EQ(after.at(key), "left alone") << key;
    EXPECT_EQ(after.at("other.app.token"), "abc");
    EXPECT_EQ(after.at("shelvora.database.key"), "base64:xyz");
    const std::string localKey = LoginCredentialVault::passwordKey("local", "local", "admin01");
    EXPECT_FALSE(after.contains(localKey + ".saved_at"));
    const std::string cloudKey =
        LoginCredentialVault::passwordKey("cloud", "https://api.example.com", "admin01");
    EXPECT_EQ(after.at(cloudKey + ".saved_at"), "2026-03-11T14:05:09.123Z");

    // The vault still knows its remaining entries: a second clear after a new save works.
    vault.save("local", "four", "local", "admin01");
    vault.clearLocalCredentials();
    EXPECT_FALSE(vault.read("local", "local", "admin01"));
    EXPECT_EQ(vault.read("cloud", "https://api.example.com", "admin01")->password, "three");
}

TEST_F(LoginCredentialVaultTest, UnreadableIndexDoesNotBlockLaterSaves) {
    store.write("shelvora.login.index", "{not json");
    vault.save("local", "secret", "local", "admin01");
    EXPECT_EQ(vault.read("local", "local", "admin01")->password, "secret");
    vault.clearLocalCredentials();
    EXPECT_FALSE(vault.read("local", "local", "admin01"));
}

TEST(LoginCredentialVaultUnavailable, PlainStandInNeverHoldsPasswords) {
    testing::MemoryCredentialStore plain(/*secure=*/false);
    LoginCredentialVault vault(plain);
    EXPECT_FALSE(vault.isAvailable());

    vault.save("local", "secret", "local", "admin01");
    EXPECT_TRUE(plain.entries().empty());

    // Even a password that is somehow there is not offered, and nothing is touched.
    const std::string key = LoginCredentialVault::passwordKey("local", "local", "admin01");
    plain.write(key, "planted");
    EXPECT_FALSE(vault.read("local", "local", "admin01"));
    vault.remove("local", "local", "admin01");
    vault.clearLocalCredentials();
    EXPECT_EQ(plain.entries(), (Entries{{key, "planted"}}));
}

TEST_F(LoginCredentialVaultTest, StoreFailuresReachTheCaller) {
    vault.save("local", "secret", "local", "admin01");
    store.failAll(true);
    EXPECT_THROW(vault.save("local", "secret", "local", "admin02"), CredentialStoreError);
    EXPECT_THROW(vault.read("local", "local", "admin01"), CredentialStoreError);
    EXPECT_THROW(vault.remove("local", "local", "admin01"), CredentialStoreError);
    EXPECT_THROW(vault.clearLocalCredentials(), CredentialStoreError);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
