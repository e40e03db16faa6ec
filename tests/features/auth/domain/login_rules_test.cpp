#include <gtest/gtest.h>

#include "features/auth/domain/browser_sign_in.h"
#include "features/auth/domain/login_rules.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(LoginRules, UserIdsAndCredentialKeysAreNormalised) {
    EXPECT_EQ(normalizeLoginUserId("  Rahim@City-Lib.ORG \t"), "rahim@city-lib.org");
    EXPECT_EQ(loginCredentialMode(AppMode::Local), "local");
    EXPECT_EQ(loginCredentialMode(AppMode::Cloud), "cloud");
    EXPECT_EQ(loginCredentialScope(AppMode::Local, "https://api.example.org"), "local");
    EXPECT_EQ(loginCredentialScope(AppMode::Cloud, " https://API.Example.org/v1 "), "https://api.example.org/v1");
}

TEST(LoginRules, ServiceMessageIsTheServersInCloudModeAndLocalizedInLocalMode) {
    struct Case {
        AppMode mode;
        AppLanguage language;
        std::optional<std::string> message;
        std::optional<std::string> code;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {AppMode::Cloud, AppLanguage::Arabic, "  Account locked ", std::nullopt, "Account locked"},
        {AppMode::Cloud, AppLanguage::Arabic, "   ", std::nullopt, "Invalid credentials"},
        {AppMode::Cloud, AppLanguage::English, std::nullopt, "SESSION_EXPIRED", "Invalid credentials"},
        {AppMode::Local, AppLanguage::English, std::nullopt, std::nullopt, "Invalid credentials"},
        {AppMode::Local, AppLanguage::Arabic, " Invalid credentials ", std::nullopt,
         "معرف المستخدم أو كلمة المرور غير صحيحة."},
        {AppMode::Local, AppLanguage::English, "", std::nullopt, "An unexpected error occurred. Please try again."},
        {AppMode::Local, AppLanguage::English, "Database error: disk full", std::nullopt, "Database error: disk full"},
        {AppMode::Local, AppLanguage::English, "anything", "SESSION_EXPIRED",
         "Your session has expired. Please sign in again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(loginServiceMessage(c.mode, c.language, c.message, "Invalid credentials", c.code), c.expected);
    }
}

TEST(LoginRules, ResetPasswordChecksLengthInCharactersThenMatchThenToken) {
    const std::optional<std::string> token = "t";
    EXPECT_EQ(checkResetPassword("12345", "12345", token), NewPasswordProblem::Length);
    const std::string tooLong(129, '1');
    EXPECT_EQ(checkResetPassword(tooLong, tooLong, token), NewPasswordProblem::Length);
    // A password manager's long passphrase is welcome.
    EXPECT_EQ(checkResetPassword(tooLong.substr(1), tooLong.substr(1), token), std::nullopt);
    EXPECT_EQ(checkResetPassword("123456", "123456", token), std::nullopt);
    EXPECT_EQ(checkResetPassword("123456789012", "123456789012", token), std::nullopt);
    EXPECT_EQ(checkResetPassword("পাসওয়ার্ড", "পাসওয়ার্ড", token), std::nullopt);  // 10 characters, 30 bytes
    EXPECT_EQ(checkResetPassword("123456", "123457", token), NewPasswordProblem::Mismatch);
    EXPECT_EQ(checkResetPassword("123456", "123456", std::string()), NewPasswordProblem::TokenExpired);
    EXPECT_EQ(checkResetPassword("123456", "123456", std::nullopt), NewPasswordProblem::TokenExpired);
}

TEST(BrowserSignIn, WebBaseIsTheEndpointOriginWithoutTheApiPrefix) {
    const std::string fallback = "https://www.public.example";
    EXPECT_EQ(backendWebUrl("https://api.shelvora.com:8443/v1/api?x=1#f", fallback), "https://shelvora.com:8443");
    EXPECT_EQ(backendWebUrl("https://cloud.example.org/api", fallback), "https://cloud.example.org");
    EXPECT_EQ(backendWebUrl("HTTP://API.Example.org:80/", fallback), "http://example.org");
    EXPECT_EQ(backendWebUrl("http://127.0.0.1:8080", fallback), "http://127.0.0.1:8080");
    EXPECT_EQ(backendWebUrl("ftp://api.example.org", fallback), fallback);
    EXPECT_EQ(backendWebUrl("not a url", fallback), fallback);
    EXPECT_EQ(backendWebUrl("https:///path", fallback), fallback);
}

TEST(BrowserSignIn, SignInAddressCarriesExactlyContextAndTheEncodedReturnAddress) {
    EXPECT_EQ(socialSignInAddress("https://shelvora.com", "google", 50123),
              "https://shelvora.com/auth/google?context=client&return_url="
              "http%3A%2F%2F127.0.0.1%3A50123%2Fauth%2Fsocial-complete");
    EXPECT_TRUE(isSocialCallbackRequest("GET", "/auth/social-complete"));
    EXPECT_FALSE(isSocialCallbackRequest("GET", "/favicon.ico"));
    EXPECT_FALSE(isSocialCallbackRequest("POST", "/auth/social-complete"));
}

TEST(BrowserSignIn, CallbackSucceedsOnlyWithACodeNoErrorAndTheSameProvider) {
    using Outcome = SocialCallbackVerdict::Outcome;
    struct Case {
        std::map<std::string, std::string> parameters;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {{{"social_code", "abc"}, {"provider", "google"}}, Outcome::Success},
        {{{"social_code", "abc"}, {"provider", "microsoft"}}, Outcome::VerificationFailed},
        {{{"social_code", "abc"}, {"social_error", "not_found"}, {"provider", "google"}}, Outcome::AccountNotFound},
        {{{"social_error", "denied"}, {"provider", "google"}}, Outcome::VerificationFailed},
        {{{"social_code", ""}, {"provider", "google"}}, Outcome::VerificationFailed},
        {{{"social_code", "abc"}}, Outcome::VerificationFailed},
    };
    for (const auto& c : cases) {
        const auto verdict = evaluateSocialCallback(c.parameters, "google");
        EXPECT_EQ(verdict.outcome, c.outcome);
        EXPECT_EQ(verdict.code, c.outcome == Outcome::Success ? "abc" : "");
    }
}

TEST(BrowserSignIn, CallbackPageEscapesItsTextsAndLoadsNothing) {
    const std::string page = socialCallbackHtml(false, {"Sign in <failed>", "Return & \"try\" again"});
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(page.find("<title>Sign in &lt;failed&gt; - Brevant Shelvora</title>"), std::string::npos);
    EXPECT_NE(page.find("Return &amp; &quot;try&quot; again"), std::string::npos);
    EXPECT_NE(page.find("#ef4444\">Brevant Shelvora"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("src="), std::string::npos);
    EXPECT_NE(socialCallbackHtml(true, {"ok", "ok"}).find("#14b8a6\">Brevant Shelvora"), std::string::npos);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
