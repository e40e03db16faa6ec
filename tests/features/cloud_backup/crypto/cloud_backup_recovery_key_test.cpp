#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/database/sqlite/database_key_provider.h"
#include "core/utils/base64.h"
#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
#include "features/cloud_backup/crypto/cloud_backup_key_vault.h"
#include "features/cloud_backup/crypto/cloud_backup_recovery_key.h"
#include "features/cloud_backup/crypto/installation_recovery_key.h"
#include "support/memory_credential_store.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

bool parses(std::string_view text) {
    try {
        CloudBackupRecoveryKey::parse(text);
        return true;
    } catch (const CloudBackupKeyFormatError&) {
        return false;
    }
}

std::string zeroKeyText() {
    return CloudBackupRecoveryKey::fromBytes(std::string(32, '\0')).exportText();
}

TEST(CloudBackupRecoveryKey, TextFormHasTheFixedShapeAndRoundTrips) {
    for (int round = 0; round < 20; ++round) {
        const auto key = CloudBackupRecoveryKey::generate();
        const std::string text = key.exportText();
        ASSERT_EQ(text.size(), 74u);
        EXPECT_EQ(text.substr(0, 5), "CBK1-");
        for (std::size_t i = 4; i < text.size(); ++i) {
            if ((i - 4) % 6 == 0) {
                EXPECT_EQ(text[i], '-') << i;
            } else {
                EXPECT_NE(kAlphabet.find(text[i]), std::string_view::npos) << i;
            }
        }
        EXPECT_EQ(text[70], '-');
        const auto back = CloudBackupRecoveryKey::parse(text);
        EXPECT_TRUE(back == key);
        EXPECT_EQ(back.exportBytes().view(), key.exportBytes().view());
    }
}

TEST(CloudBackupRecoveryKey, KnownKeyHasItsKnownText) {
    // 32 zero bytes: 51 "A"s of key bits, then the checksum SHA-256("Shelvora recovery key v1" || 0^32)[0..4].
    const std::string text = zeroKeyText();
    EXPECT_EQ(text.substr(0, 56), "CBK1-AAAAA-AAAAA-AAAAA-AAAAA-AAAAA-AAAAA-AAAAA-AAAAA-AAA");
    EXPECT_TRUE(CloudBackupRecoveryKey::parse(text) == CloudBackupRecoveryKey::fromBytes(std::string(32, '\0')));
}

TEST(CloudBackupRecoveryKey, ParsingAcceptsSpacingAndCaseAndRefusesEverythingElse) {
    const auto key = CloudBackupRecoveryKey::generate();
    const std::string text = key.exportText();
    std::string lower = text;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string spaced = text;
    for (std::size_t i = 10; i < spaced.size(); i += 6) spaced[i] = (i / 6) % 2 ? ' ' : '\n';
    std::string regrouped;
    for (const char c : text) {
        if (c != '-') regrouped += c;
        if (regrouped.size() % 7 == 0) regrouped += '-';
    }
    const std::string nbsp = "\xC2\xA0" + text + "\xE3\x80\x80\t";
    for (const std::string& variant : {lower, spaced, regrouped, "  " + text + "\r\n", nbsp}) {
        SCOPED_TRACE(variant);
        EXPECT_EQ(CloudBackupRecoveryKey::parse(variant).exportText(), text);
    }

    const std::string compact = [&] {
        std::string out;
        for (const char c : text) if (c != '-') out += c;
        return out;
    }();
    const auto withCharAt = [&](std::size_t at, char c) {
        std::string out = compact;
        out[at] = c;
        return out;
    };
    const char last = compact.back();
    const char lastWithPadding = kAlphabet[(kAlphabet.find(last) & ~0x3u) | 0x1u];
    const std::size_t checksumChar = 4 + 53;  // bits 265.. lie in the checksum
    const char otherChecksumChar = compact[checksumChar] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string text;
    };
    for (const Case& c : {Case{"61 characters", compact.substr(0, 61)}, Case{"63 characters", compact + "A"},
                          Case{"wrong prefix", "CBK2" + compact.substr(4)}, Case{"no prefix", compact.substr(4)},
                          Case{"digit 0", withCharAt(20, '0')}, Case{"digit 1", withCharAt(20, '1')},
                          Case{"digit 8", withCharAt(20, '8')}, Case{"padding bits", withCharAt(61, lastWithPadding)},
                          Case{"checksum changed", withCharAt(checksumChar, otherChecksumChar)},
                          Case{"empty", ""}, Case{"underscore", withCharAt(30, '_')}}) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(parses(c.text));
    }
    // Any single change in the key part is caught unless the checksum happens to match.
    int caught = 0;
    for (std::size_t at = 4; at < 4 + 51; ++at) {
        caught += parses(withCharAt(at, compact[at] == 'Q' ? 'R' : 'Q')) ? 0 : 1;
    }
    EXPECT_GE(caught, 50);
}

TEST(CloudBackupRecoveryKey, PrintingNeverShowsTheKey) {
    const auto key = CloudBackupRecoveryKey::generate();
    std::ostringstream out;
    out << key;
    EXPECT_EQ(out.str(), "CloudBackupRecoveryKey([REDACTED])");
    EXPECT_EQ(key.toString(), "CloudBackupRecoveryKey([REDACTED])");
    try {
        CloudBackupRecoveryKey::parse(key.exportText().substr(0, 70));
        FAIL();
    } catch (const CloudBackupKeyFormatError& error) {
        EXPECT_STREQ(error.what(), "cloud_backup_invalid_recovery_key");
    }
}

TEST(CloudBackupKeyVault, KeepsOneEntryPerScope) {
    testing::MemoryCredentialStore store;
    CloudBackupKeyVault vault(store);
    const auto first = CloudBackupRecoveryKey::generate();
    const auto second = CloudBackupRecoveryKey::generate();

    EXPECT_FALSE(vault.hasKey("/data/one"));
    EXPECT_FALSE(vault.read("/data/one").has_value());
    vault.write("/data/one", first);
    vault.write("/data/two", second);
    EXPECT_TRUE(vault.hasKey("/data/one"));
    EXPECT_TRUE(*vault.read("/data/one") == first);
    EXPECT_TRUE(*vault.read("/data/two") == second);
    EXPECT_FALSE(vault.hasKey("/data/one "));  // untrimmed: another scope

    // sha256("/data/one")
    const std::string name = CloudBackupKeyVault::entryName("/data/one");
    EXPECT_EQ(name.substr(0, 34), "shelvora.cloud_backup.recovery.v1.");
    EXPECT_EQ(name.size(), 34u + 64u);
    EXPECT_EQ(store.entries().at(name), first.exportText());
    EXPECT_EQ(store.entries().size(), 2u);

    vault.write("/data/one", second);
    EXPECT_TRUE(*vault.read("/data/one") == second);

    store.write(name, "CBK1-not-a-key");
    EXPECT_THROW(vault.read("/data/one"), CloudBackupKeyFormatError);
    EXPECT_THROW(vault.hasKey("  "), std::invalid_argument);
    EXPECT_THROW(vault.write("", first), std::invalid_argument);
    store.failAll(true);
    EXPECT_THROW(vault.read("/data/two"), CredentialStoreError);
}

}  // namespace
namespace {

std::string storedSecretOf(char fill) { return "base64:" + base64Encode(std::string(32, fill)); }

bool installationKeyRejected(std::string_view typed) {
    try {
        InstallationRecoveryKey::engineKeyForTyped(typed);
        return false;
    } catch (const CloudBackupKeyFormatError&) {
        return true;
    }
}

}  // namespace

TEST(InstallationRecoveryKey, TextOfTheStoredSecretOpensWithTheSameEngineKey) {
    const std::string secret = storedSecretOf('\x5a');
    const auto text = InstallationRecoveryKey::textForSecret(secret);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->size(), InstallationRecoveryKey::kTextLength);
    EXPECT_EQ(text->substr(0, 5), "SRK1-");
    EXPECT_EQ(std::count(text->begin(), text->end(), '-'), 12);
    // What the user types back, in any of the forms people copy it in.
    std::string spaced = *text;
    std::replace(spaced.begin(), spaced.end(), '-', ' ');
    std::string lower = *text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string& typed : {*text, spaced, lower, "  " + *text + "\n"}) {
        EXPECT_EQ(InstallationRecoveryKey::engineKeyForTyped(typed), DatabaseKeyProvider::engineKeyFor(secret)) << typed;
    }
}

TEST(InstallationRecoveryKey, RefusesMistypedKeysAndIsNotACloudKey) {
    const std::string text = *InstallationRecoveryKey::textForSecret(storedSecretOf('\x11'));
    std::string changed = text;
    changed[10] = changed[10] == 'A' ? 'B' : 'A';
    EXPECT_TRUE(installationKeyRejected(changed));
    EXPECT_TRUE(installationKeyRejected(text.substr(0, 70)));
    EXPECT_TRUE(installationKeyRejected("   \n"));
    // The cloud backup key has its own prefix and checksum: neither reads as the other.
    const std::string cloud = CloudBackupRecoveryKey::fromBytes(std::string(32, '\x11')).exportText();
    EXPECT_FALSE(InstallationRecoveryKey::looksLikeRecoveryKey(cloud));
    EXPECT_THROW(CloudBackupRecoveryKey::parse(text), CloudBackupKeyFormatError);
}

TEST(InstallationRecoveryKey, ADeploymentPassphraseIsTakenAsTyped) {
    EXPECT_FALSE(InstallationRecoveryKey::textForSecret("our deployment passphrase"));
    EXPECT_FALSE(InstallationRecoveryKey::textForSecret("base64:c2hvcnQ="));
    EXPECT_EQ(InstallationRecoveryKey::engineKeyForTyped(" our deployment passphrase\n"), "our deployment passphrase");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
