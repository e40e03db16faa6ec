#include "core/services/implementations/sqlite/sqlite_auth_service.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/staff_account_module.h"
#include "core/database/sqlite/modules/staff_role_module.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/services/caller_failure_text.h"
#include "core/services/security_service.h"
#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeHttpResponse;

constexpr const char* kPassword = "secret12";
constexpr const char* kDenied = "Database error: The current staff role cannot perform this action.";

class SqliteAuthServiceTest : public testing::StaffStoreTest {
protected:
    SqliteAuthServiceTest() {
        SecurityService::configureKeys({[] { return std::string("auth-service-test-salt"); },
                                        [] { return std::string(64, 'c'); }});
        addLibrary("lib-1", "local-organization", "Main", "2024-01-01T00:00:00.000Z", 1);
        const auto roles = store().staffRoles().getStaffRoleRows("");
        _librarianRoleId = roles[1]["id"].get<std::string>();
        createAccount("rita@example.org", "active");
        // Nobody is signed in: the store grants nothing.
        store().setCurrentActorContext(false, {}, std::nullopt, std::vector<std::string>{});
    }
    ~SqliteAuthServiceTest() override { SecurityService::configureKeys({}); }

    void createAccount(const std::string& email, const std::string& status) {
        store().staffAccounts().createStaffAccountRow(Json{{"tenant_id", "local-organization"},
                                                           {"staff_role_id", _librarianRoleId},
                                                           {"name", "Rita"},
                                                           {"email", email},
                                                           {"phone", "5550101"},
                                                           {"status", status},
                                                           {"library_ids", Json::array({"lib-1"})},
                                                           {"password_hash", SecurityService::hashPassword(kPassword)}});
    }
    std::string storedHash(const std::string& email) {
        return row("SELECT password FROM users WHERE email = ?", {email})->at("password").get<std::string>();
    }
    // What the application does with a signed-in user: the store acts for that user.
    void applySignedInActor(const std::string& email) {
        store().setCurrentActorContext(false, {"lib-1"}, email, std::vector<std::string>{});
    }

    testing::FakeCloudApi otp;
    SqliteAuthService service{store(), otp.client(), "product-code-setting"};
    std::string _librarianRoleId;
};

TEST_F(SqliteAuthServiceTest, SignInFindsTheUserByANormalisedIdentifierAndComparesThePasswordExactly) {
    const auto signedIn = service.login("  RITA@Example.ORG ", kPassword);
    ASSERT_TRUE(signedIn.success) << signedIn.message.value_or("");
    EXPECT_EQ(signedIn.data->email, "rita@example.org");
    // A new account must choose its own password; sign-in still succeeds and says so.
    EXPECT_TRUE(signedIn.data->mustChangePassword);
    ASSERT_EQ(signedIn.data->libraryAccess.size(), 1u);
    EXPECT_EQ(signedIn.data->libraryAccess[0].libraryId, "lib-1");
    EXPECT_FALSE(row("SELECT first_login_at FROM staff_accounts")->at("first_login_at").is_null());

    // Sign-in grants the store nothing by itself.
    EXPECT_FALSE(store().currentActorHasFullAccess());
    EXPECT_EQ(store().currentActorPermissions(), std::vector<std::string>{});
    EXPECT_EQ(store().currentActorId(), std::nullopt);

    for (const auto& [identifier, password] : std::vector<std::pair<std::string, std::string>>{
             {"rita@example.org", std::string(" ") + kPassword},
             {"rita@example.org", "SECRET12"},
             {"nobody@example.org", kPassword},
             {"", kPassword}}) {
        const auto refused = service.login(identifier, password);
        EXPECT_FALSE(refused.success) << identifier << " / " << password;
        EXPECT_EQ(refused.message, "Invalid credentials");
    }
}

TEST_F(SqliteAuthServiceTest, AnEngineFailureReachesTheScreenAsAPlainSentenceNotTheEnginesText) {
    // The engine refuses the sign-in's own write with a text naming a table.
    exec("CREATE TRIGGER refuse_sign_in BEFORE UPDATE ON staff_accounts "
         "BEGIN SELECT RAISE(ABORT, 'staff_accounts.first_login_at refused'); END");
    const auto failed = service.login("rita@example.org", kPassword);
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.message, std::string("Database error: ") + kUnexpectedFailureText);
}

TEST_F(SqliteAuthServiceTest, ABlockedAccountSignsInWithItsStatusForTheScreenToGate) {
    store().setCurrentActorContext(true, {}, std::string("admin-uuid"));
    createAccount("bo@example.org", "blocked");
    store().setCurrentActorContext(false, {}, std::nullopt, std::vector<std::string>{});

    const auto signedIn = service.login("bo@example.org", kPassword);
    ASSERT_TRUE(signedIn.success);
    ASSERT_EQ(signedIn.data->libraryAccess.size(), 1u);
    EXPECT_EQ(signedIn.data->libraryAccess[0].staffStatus, "blocked");
}

TEST_F(SqliteAuthServiceTest, PasswordChangesCheckTheLengthFirstThenTheSignedInIdentity) {
    // The length rule comes first, whatever else is wrong.
    for (const std::string tooShortOrLong : {std::string("12345"), std::string(129, 'x')}) {
        EXPECT_EQ(service.changePassword("wrong", tooShortOrLong).message, "Password must be 6 to 128 characters.");
        EXPECT_EQ(service.forcePasswordChange(tooShortOrLong).message, "Password must be 6 to 128 characters.");
        EXPECT_EQ(service.resetPassword("rita@example.org", tooShortOrLong, "token").message,
                  "Password must be 6 to 128 characters.");
    }
    EXPECT_TRUE(otp.server.requests().empty());

    // Signed out, nothing is anyone's.
    EXPECT_EQ(service.changePassword(kPassword, "newpass1").message, "Current password is incorrect.");
    EXPECT_EQ(service.forcePasswordChange("newpass1").message, "No local staff account was found.");
    EXPECT_EQ(service.updateProfile({.name = "X"}).message, "No local profile was found.");

    ASSERT_TRUE(service.login("rita@example.org", kPassword).success);
    // Until the application applies the signed-in user, the store refuses the write.
    EXPECT_EQ(service.changePassword(kPassword, "newpass1").message, kDenied);
    applySignedInActor("rita@example.org");
    EXPECT_EQ(service.changePassword("wrong-one", "newpass1").message, "Current password is incorrect.");
    EXPECT_EQ(service.changePassword(kPassword, kPassword).message,
              "New password must be different from the current password.");
    const auto changed = service.changePassword(kPassword, "newpass1");
    EXPECT_TRUE(changed.success);
    EXPECT_EQ(changed.message, "Password changed successfully.");
    EXPECT_TRUE(SecurityService::verifyPassword("newpass1", storedHash("rita@example.org")));
    // Six and twelve characters (counted as characters, not bytes) are accepted.
    EXPECT_TRUE(service.changePassword("newpass1", "ééééééééééé1").success);

    const auto forced = service.forcePasswordChange("forced12");
    ASSERT_TRUE(forced.success);
    EXPECT_FALSE(forced.data->mustChangePassword);
    EXPECT_TRUE(SecurityService::verifyPassword("forced12", storedHash("rita@example.org")));
}

TEST_F(SqliteAuthServiceTest, LogoutForgetsTheIdentityAndTakesEveryRightFromTheStore) {
    ASSERT_TRUE(service.login("rita@example.org", kPassword).success);
    store().setCurrentActorContext(true, {"lib-1"}, std::string("rita@example.org"));

    service.logout();
    EXPECT_FALSE(store().currentActorHasFullAccess());
    EXPECT_EQ(store().currentActorLibraryIds(), std::vector<std::string>{});
    EXPECT_EQ(store().currentActorPermissions(), std::vector<std::string>{});
    EXPECT_EQ(store().currentActorId(), std::nullopt);
    EXPECT_EQ(service.changePassword(kPassword, "newpass1").message, "Current password is incorrect.");
    EXPECT_EQ(service.forcePasswordChange("newpass1").message, "No local staff account was found.");
}

TEST_F(SqliteAuthServiceTest, TheProfileIsTrimmedAndAnAbsentImageKeepsTheStoredOne) {
    exec("UPDATE users SET profile_image = 'profiles/rita.png' WHERE email = 'rita@example.org'");
    ASSERT_TRUE(service.login("rita@example.org", kPassword).success);
    applySignedInActor("rita@example.org");

    const auto updated = service.updateProfile(
        {.address = " 1 Road ", .countryIso = " GB ", .countryName = "United Kingdom", .name = " Rita B "});
    ASSERT_TRUE(updated.success) << updated.message.value_or("");
    EXPECT_EQ(updated.data->name, "Rita B");
    EXPECT_EQ(updated.data->countryIso, "gb");
    EXPECT_EQ(updated.data->profileImage, "profiles/rita.png");
    EXPECT_EQ(row("SELECT address FROM users WHERE email = 'rita@example.org'")->at("address"), "1 Road");
}

TEST_F(SqliteAuthServiceTest, TheSocialSignInAndTheSessionTouchAreFixedAnswers) {
    EXPECT_EQ(service.socialCodeLogin("google", "code").message, "Social login is only available in Cloud mode.");
    EXPECT_TRUE(service.touchSession().success);
}

TEST_F(SqliteAuthServiceTest, TheForgottenPasswordFlowNeverRevealsWhetherAnAddressIsKnown) {
    otp.server.on("POST", "/otp/send-email", FakeHttpResponse::json(200, R"({"success":true})"));
    otp.server.on("POST", "/otp/verify-email", FakeHttpResponse::json(200, R"({"verificationToken":"tok-1"})"));

    const auto unknown = service.requestPasswordResetOtp("nobody@example.org");
    EXPECT_TRUE(unknown.success);
    EXPECT_EQ(unknown.message, "If your email is correct, you will receive your OTP shortly.");
    EXPECT_TRUE(otp.server.requests().empty());
    EXPECT_EQ(service.verifyPasswordResetOtp("nobody@example.org", "123456").message, "Invalid or expired OTP.");
    EXPECT_EQ(service.resetPassword("nobody@example.org", "newpass1", "tok").message,
              "Invalid or expired password reset request.");
    EXPECT_TRUE(otp.server.requests().empty());

    const auto known = service.requestPasswordResetOtp(" Rita@Example.org ");
    EXPECT_EQ(known.message, unknown.message);
    EXPECT_EQ(Json::parse(otp.lastRequest().body),
              (Json{{"email", "rita@example.org"}, {"productCode", "product-code-setting"}}));

    const auto verified = service.verifyPasswordResetOtp("rita@example.org", " 123456 ");
    ASSERT_TRUE(verified.success);
    EXPECT_EQ(verified.data, "tok-1");
    EXPECT_EQ(Json::parse(otp.lastRequest().body), (Json{{"email", "rita@example.org"},
                                                         {"otp", "123456"},
                                                         {"productCode", "product-code-setting"},
                                                         {"tokenTtlMinutes", 15},
                                                         {"strictProductCode", true}}));
}

TEST_F(SqliteAuthServiceTest, AResetNeedsTheServiceToConfirmTheTokenWithSuccessTrue) {
    const std::string before = storedHash("rita@example.org");
    for (const std::string answer : {R"({"success":false})", R"({})", R"({"success":"true"})"}) {
        otp.server.on("POST", "/otp/validate-email", FakeHttpResponse::json(200, answer));
        EXPECT_EQ(service.resetPassword("rita@example.org", "newpass1", "tok-1").message,
                  "Invalid or expired password reset request.")
            << answer;
    }
    otp.server.on("POST", "/otp/validate-email", FakeHttpResponse::json(401, R"({"message":"expired"})"));
    EXPECT_FALSE(service.resetPassword("rita@example.org", "newpass1", "tok-1").success);
    EXPECT_EQ(storedHash("rita@example.org"), before);

    otp.server.on("POST", "/otp/validate-email", FakeHttpResponse::json(200, R"({"success":true})"));
    // A failed spending of the token does not undo the change.
    otp.server.on("POST", "/otp/consume-email", FakeHttpResponse::json(500, R"({})"));
    const auto reset = service.resetPassword("rita@example.org", "newpass1", "tok-1");
    EXPECT_TRUE(reset.success);
    EXPECT_EQ(reset.message, "Password updated successfully. You can sign in now.");
    EXPECT_TRUE(SecurityService::verifyPassword("newpass1", storedHash("rita@example.org")));
    EXPECT_EQ(otp.lastRequest().path, "/otp/consume-email");
    EXPECT_EQ(Json::parse(otp.lastRequest().body)["verificationToken"], "tok-1");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
