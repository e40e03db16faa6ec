#include <gtest/gtest.h>

#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/base64.h"
#include "features/settings/domain/recovery_key_reveal.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

std::string revealRefusal(const RecoveryKeyReveal& reveal, const std::string& user, const std::string& password) {
    try {
        reveal.reveal(user, password);
    } catch (const StateError& error) {
        return error.what();
    }
    return "shown";
}

}  // namespace

TEST(RecoveryKeyReveal, OnlyTheRightPasswordShowsTheKeyOrWhereItComesFrom) {
    SecurityService::configureKeys({[] { return std::string("reveal-salt"); }, {}});
    const std::string hash = SecurityService::hashPassword("librarian-42");
    bool fromSetting = false;
    std::optional<std::string> secret = "base64:" + base64Encode(std::string(32, '\x07'));
    RecoveryKeyReveal reveal({.passwordHash = [&](const std::string& id) -> std::optional<std::string> {
                                  if (id == "1") return hash;
                                  return std::nullopt;
                              },
                              .keyFromSetting = [&] { return fromSetting; },
                              .storedSecret = [&] { return secret; }});

    EXPECT_EQ(revealRefusal(reveal, "1", "librarian-41"), "recovery_key_wrong_password");
    EXPECT_EQ(revealRefusal(reveal, "2", "librarian-42"), "recovery_key_wrong_password");
    EXPECT_EQ(revealRefusal(reveal, "", "librarian-42"), "recovery_key_wrong_password");

    const RecoveryKeyView shown = reveal.reveal("1", "librarian-42");
    EXPECT_EQ(shown.source, RecoveryKeyView::Source::Installation);
    EXPECT_TRUE(shown.text.starts_with("SRK1-")) << shown.text.substr(0, 4);
    EXPECT_EQ(shown.text.size(), 74u);

    fromSetting = true;
    EXPECT_EQ(reveal.reveal("1", "librarian-42").source, RecoveryKeyView::Source::DeploymentSetting);
    EXPECT_TRUE(reveal.reveal("1", "librarian-42").text.empty());
    fromSetting = false;
    secret.reset();
    EXPECT_EQ(revealRefusal(reveal, "1", "librarian-42"), "recovery_key_unavailable");
    SecurityService::configureKeys({});
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
