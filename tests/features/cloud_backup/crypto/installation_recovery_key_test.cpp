#include <gtest/gtest.h>

#include "core/database/sqlite/database_key_provider.h"
#include "core/utils/base64.h"
#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
#include "features/cloud_backup/crypto/cloud_backup_recovery_key.h"
#include "features/cloud_backup/crypto/installation_recovery_key.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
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
