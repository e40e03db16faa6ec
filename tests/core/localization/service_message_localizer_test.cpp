#include <gtest/gtest.h>

#include "core/localization/service_message_localizer.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

constexpr auto En = AppLanguage::English;
constexpr auto Bn = AppLanguage::Bengali;
constexpr auto Ar = AppLanguage::Arabic;

struct Case {
    AppLanguage language;
    std::string message;
    std::optional<std::string> code;
    std::string expected;
};

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE("message \"" + c.message + "\", code " + c.code.value_or("<none>"));
        EXPECT_EQ(ServiceMessageLocalizer::localize(c.language, c.message, c.code), c.expected);
    }
}

TEST(ServiceMessageLocalizer, ErrorCodesWinOverTheMessage) {
    expectCases({
        {En, "", "SESSION_EXPIRED", "Your session has expired. Please sign in again."},
        {Bn, "Invalid credentials", "SESSION_EXPIRED",
         "আপনার সেশনের মেয়াদ শেষ হয়েছে। আবার লগইন করুন।"},
        {Ar, "anything at all", "SESSION_EXPIRED", "انتهت صلاحية جلستك. يرجى تسجيل الدخول مرة أخرى."},
        {En, "Server error. Our team is working on it.", "ACCOUNT_LOGGED_IN_ELSEWHERE",
         "This account is logged in using another device."},
        {Bn, "", "ACCOUNT_LOGGED_IN_ELSEWHERE",
         "এই অ্যাকাউন্টে অন্য একটি ডিভাইস থেকে লগইন করা হয়েছে।"},
        {Ar, "x", "ACCOUNT_LOGGED_IN_ELSEWHERE", "تم تسجيل الدخول إلى هذا الحساب على جهاز آخر."},
        // Codes compare exactly: anything else leaves the decision to the message.
        {Bn, "Invalid credentials", "session_expired", "ইউজার আইডি বা পাসওয়ার্ড ভুল।"},
        {En, "", " SESSION_EXPIRED", "An unexpected error occurred. Please try again."},
        {En, "Custom failure", "SOME_OTHER_CODE", "Custom failure"},
    });
}

TEST(ServiceMessageLocalizer, KnownMessagesAreMatchedExactlyAfterTrimming) {
    expectCases({
        {Bn, "  Invalid credentials \n", std::nullopt, "ইউজার আইডি বা পাসওয়ার্ড ভুল।"},
        {Ar, "Invalid credentials", std::nullopt, "معرف المستخدم أو كلمة المرور غير صحيحة."},
        {En, "Invalid credentials", std::nullopt, "Invalid credentials"},
        // Letter case and punctuation count; a near miss comes back trimmed, untranslated.
        {Bn, "  invalid credentials  ", std::nullopt, "invalid credentials"},
        {Bn, "Invalid credentials.", std::nullopt, "Invalid credentials."},
        {Ar, "Password must be 6 to 128 characters.", std::nullopt,
         "يجب أن تكون كلمة المرور من 6 إلى 128 حرفًا."},
        // The one message whose English wording changes too.
        {En, "Social login is only available in Cloud mode.", std::nullopt,
         "Social login is only available in Cloud setup."},
        {Bn, "Social login is only available in Cloud mode.", std::nullopt,
         "সামাজিক অ্যাকাউন্ট দিয়ে লগইন শুধু ক্লাউড সেটআপে উপলভ্য।"},
        {Bn, "Your session expired after 4 hours of inactivity. Please sign in again.", std::nullopt,
         "4 ঘণ্টা নিষ্ক্রিয় থাকার কারণে আপনার সেশন শেষ হয়েছে। আবার সাইন ইন করুন।"},
        {Ar, "Server error. Our team is working on it.", std::nullopt,
         "خطأ في الخادم. يعمل فريقنا على ذلك."},
        {Ar, "  Something the table does not know  ", std::nullopt,
         "Something the table does not know"},
    });
}

TEST(ServiceMessageLocalizer, EmptyMessageBecomesTheGeneralRetryText) {
    expectCases({
        {En, "", std::nullopt, "An unexpected error occurred. Please try again."},
        {Bn, " \t\n ", std::nullopt, "অপ্রত্যাশিত ত্রুটি হয়েছে। আবার চেষ্টা করুন।"},
        {Ar, "   ", std::nullopt, "حدث خطأ غير متوقع. يرجى المحاولة مرة أخرى."},
    });
}

TEST(ServiceMessageLocalizer, DatabaseErrorKeepsItsDetailBehindALocalizedPrefix) {
    expectCases({
        {En, "Database error: UNIQUE constraint failed: users.email", std::nullopt,
         "Database error: UNIQUE constraint failed: users.email"},
        {Bn, "  Database error: UNIQUE constraint failed: users.email  ", std::nullopt,
         "ডাটাবেস ত্রুটি: UNIQUE constraint failed: users.email"},
        {Ar, "Database error: Invalid credentials", std::nullopt,
         "خطأ في قاعدة البيانات: Invalid credentials"},
        // The prefix is matched as written.
        {Bn, "database error: disk I/O error", std::nullopt, "database error: disk I/O error"},
        {Bn, "Database error:disk I/O error", std::nullopt, "Database error:disk I/O error"},
    });
}

TEST(ServiceMessageLocalizer, StatusMessageIsRebuiltFromItsNumber) {
    const std::string before = "An unexpected error occurred (Status: ";
    expectCases({
        {En, before + "503).", std::nullopt, before + "503)."},
        {Bn, before + "0503).", std::nullopt, "একটি অপ্রত্যাশিত ত্রুটি হয়েছে (অবস্থা: 503)।"},
        {Ar, "  " + before + "418).  ", std::nullopt, "حدث خطأ غير متوقع (الحالة: 418)."},
        {En, before + "000000000000000000000000042).", std::nullopt, before + "42)."},
        // The largest 64-bit value still fits; one more does not and shows as 0.
        {En, before + "9223372036854775807).", std::nullopt, before + "9223372036854775807)."},
        {En, before + "9223372036854775808).", std::nullopt, before + "0)."},
        {Bn, before + "123456789012345678901234567890).", std::nullopt,
         "একটি অপ্রত্যাশিত ত্রুটি হয়েছে (অবস্থা: 0)।"},
        // Anything but the exact shape passes through.
        {Bn, before + "503)", std::nullopt, before + "503)"},
        {Bn, before + ").", std::nullopt, before + ")."},
        {Bn, before + "-5).", std::nullopt, before + "-5)."},
        {Bn, before + "+5).", std::nullopt, before + "+5)."},
        {Bn, before + "5 ).", std::nullopt, before + "5 )."},
        {Bn, before + "5)).", std::nullopt, before + "5))."},
        {Bn, "an unexpected error occurred (Status: 5).", std::nullopt,
         "an unexpected error occurred (Status: 5)."},
    });
}

TEST(AppLanguage, EveryCatalogueButEnglishAndBengaliCountsAsArabic) {
    EXPECT_EQ(appLanguageFromCode("en"), AppLanguage::English);
    EXPECT_EQ(appLanguageFromCode("bn"), AppLanguage::Bengali);
    EXPECT_EQ(appLanguageFromCode("ar"), AppLanguage::Arabic);
    EXPECT_EQ(appLanguageFromCode("fr"), AppLanguage::Arabic);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
