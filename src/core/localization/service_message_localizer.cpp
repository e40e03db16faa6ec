#include "core/localization/service_message_localizer.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "core/localization/refusal_catalogue.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

struct Texts {
    std::string_view english;
    std::string_view bengali;
    std::string_view arabic;

    std::string_view in(AppLanguage language) const {
        switch (language) {
            case AppLanguage::English: return english;
            case AppLanguage::Bengali: return bengali;
            case AppLanguage::Arabic: break;
        }
        return arabic;
    }
};

struct KnownMessage {
    std::string_view message;
    Texts texts;
};

constexpr Texts kSessionExpired{
    "Your session has expired. Please sign in again.",
    "আপনার সেশনের মেয়াদ শেষ হয়েছে। আবার লগইন করুন।",
    "انتهت صلاحية جلستك. يرجى تسجيل الدخول مرة أخرى."};

constexpr Texts kLoggedInElsewhere{
    "This account is logged in using another device.",
    "এই অ্যাকাউন্টে অন্য একটি ডিভাইস থেকে লগইন করা হয়েছে।",
    "تم تسجيل الدخول إلى هذا الحساب على جهاز آخر."};

constexpr Texts kUnexpectedError{
    "An unexpected error occurred. Please try again.",
    "অপ্রত্যাশিত ত্রুটি হয়েছে। আবার চেষ্টা করুন।",
    "حدث خطأ غير متوقع. يرجى المحاولة مرة أخرى."};

constexpr std::string_view kDatabaseErrorPrefix = "Database error: ";
constexpr Texts kDatabaseError{"Database error: ", "ডাটাবেস ত্রুটি: ", "خطأ في قاعدة البيانات: "};

constexpr std::string_view kStatusPrefix = "An unexpected error occurred (Status: ";
constexpr std::string_view kStatusSuffix = ").";
constexpr Texts kStatusBefore{"An unexpected error occurred (Status: ",
                              "একটি অপ্রত্যাশিত ত্রুটি হয়েছে (অবস্থা: ",
                              "حدث خطأ غير متوقع (الحالة: "};
constexpr Texts kStatusAfter{").", ")।", ")."};

// The fixed sentences of the local authentication service and of the REST client.
constexpr std::array<KnownMessage, 18> kKnownMessages{{
    {"Password must be 6 to 128 characters.",
     {"Password must be 6 to 128 characters.",
      "পাসওয়ার্ড 6 থেকে 128 অক্ষরের হতে হবে।",
      "يجب أن تكون كلمة المرور من 6 إلى 128 حرفًا."}},
    {"Invalid credentials",
     {"Invalid credentials",
      "ইউজার আইডি বা পাসওয়ার্ড ভুল।",
      "معرف المستخدم أو كلمة المرور غير صحيحة."}},
    {"No local profile was found.",
     {"No local profile was found.",
      "স্থানীয় কোনো প্রোফাইল পাওয়া যায়নি।",
      "لم يتم العثور على ملف شخصي محلي."}},
    {"Current password is incorrect.",
     {"Current password is incorrect.",
      "বর্তমান পাসওয়ার্ড ভুল।",
      "كلمة المرور الحالية غير صحيحة."}},
    {"New password must be different from the current password.",
     {"New password must be different from the current password.",
      "নতুন পাসওয়ার্ড বর্তমান পাসওয়ার্ড থেকে আলাদা হতে হবে।",
      "يجب أن تكون كلمة المرور الجديدة مختلفة عن كلمة المرور الحالية."}},
    {"Password changed successfully.",
     {"Password changed successfully.",
      "পাসওয়ার্ড সফলভাবে পরিবর্তন হয়েছে।",
      "تم تغيير كلمة المرور بنجاح."}},
    {"Social login is only available in Cloud mode.",
     {"Social login is only available in Cloud setup.",
      "সামাজিক অ্যাকাউন্ট দিয়ে লগইন শুধু ক্লাউড সেটআপে উপলভ্য।",
      "تسجيل الدخول عبر الحسابات الاجتماعية متاح فقط في الإعداد السحابي."}},
    {"If your email is correct, you will receive your OTP shortly.",
     {"If your email is correct, you will receive your OTP shortly.",
      "আপনার ইমেইল সঠিক হলে শীঘ্রই OTP পাবেন।",
      "إذا كان بريدك الإلكتروني صحيحًا، فستتلقى OTP قريبًا."}},
    {"Invalid or expired OTP.",
     {"Invalid or expired OTP.",
      "OTP ভুল বা মেয়াদোত্তীর্ণ।",
      "OTP غير صالح أو منتهي الصلاحية."}},
    {"Invalid or expired password reset request.",
     {"Invalid or expired password reset request.",
      "পাসওয়ার্ড পুনর্নির্ধারণের অনুরোধটি ভুল বা মেয়াদোত্তীর্ণ।",
      "طلب إعادة تعيين كلمة المرور غير صالح أو منتهي الصلاحية."}},
    {"Password updated successfully. You can sign in now.",
     {"Password updated successfully. You can sign in now.",
      "পাসওয়ার্ড সফলভাবে আপডেট হয়েছে। এখন সাইন ইন করতে পারেন।",
      "تم تحديث كلمة المرور بنجاح. يمكنك تسجيل الدخول الآن."}},
    {"Your session expired after 4 hours of inactivity. Please sign in again.",
     {"Your session expired after 4 hours of inactivity. Please sign in again.",
      "4 ঘণ্টা নিষ্ক্রিয় থাকার কারণে আপনার সেশন শেষ হয়েছে। আবার সাইন ইন করুন।",
      "انتهت جلستك بعد 4 ساعات من عدم النشاط. يرجى تسجيل الدخول مرة أخرى."}},
    {"Your session has expired. Please sign in again.",
     {"Your session has expired. Please sign in again.",
      "আপনার সেশনের মেয়াদ শেষ হয়েছে। আবার লগইন করুন।",
      "انتهت صلاحية جلستك. يرجى تسجيل الدخول مرة أخرى."}},
    {"This account is logged in using another device.",
     {"This account is logged in using another device.",
      "এই অ্যাকাউন্টে অন্য একটি ডিভাইস থেকে লগইন করা হয়েছে।",
      "تم تسجيل الدخول إلى هذا الحساب على جهاز آخر."}},
    {"The entry is incorrect or invalid. Please check and try again.",
     {"The entry is incorrect or invalid. Please check and try again.",
      "প্রবেশ করানো তথ্য ভুল বা অকার্যকর। অনুগ্রহ করে পরীক্ষা করে আবার চেষ্টা করুন।",
      "الإدخال غير صحيح أو غير صالح. يرجى التحقق والمحاولة مرة أخرى."}},
    {"Service endpoint not found.",
     {"Service endpoint not found.",
      "পরিষেবার ঠিকানা পাওয়া যায়নি।",
      "لم يتم العثور على نقطة خدمة."}},
    {"Too many requests. Please wait a moment.",
     {"Too many requests. Please wait a moment.",
      "অনেক বেশি অনুরোধ হয়েছে। অনুগ্রহ করে কিছুক্ষণ অপেক্ষা করুন।",
      "طلبات كثيرة جدا. يرجى الانتظار قليلا."}},
    {"Server error. Our team is working on it.",
     {"Server error. Our team is working on it.",
      "সার্ভার ত্রুটি। আমাদের টিম এটি নিয়ে কাজ করছে।",
      "خطأ في الخادم. يعمل فريقنا على ذلك."}},
}};

// The status text of the REST client, rebuilt from its number. Nothing when the message does
// not have that exact shape.
std::optional<std::string> localizeStatusMessage(AppLanguage language, std::string_view message) {
    if (!startsWith(message, kStatusPrefix) || !endsWith(message, kStatusSuffix)) return std::nullopt;
    if (message.size() <= kStatusPrefix.size() + kStatusSuffix.size()) return std::nullopt;
    const std::string_view digits = message.substr(
        kStatusPrefix.size(), message.size() - kStatusPrefix.size() - kStatusSuffix.size());
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // A number that does not fit in 64 bits is shown as 0.
    std::int64_t status = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), status);
    if (error != std::errc() || end != digits.data() + digits.size()) status = 0;
    std::string out(kStatusBefore.in(language));
    out += std::to_string(status);
    out += kStatusAfter.in(language);
    return out;
}

}  // namespace

std::string ServiceMessageLocalizer::localize(AppLanguage language, std::string_view message,
                                              const std::optional<std::string>& errorCode) {
    // The codes win over whatever message the server sent with them.
    if (errorCode == "SESSION_EXPIRED") return std::string(kSessionExpired.in(language));
    if (errorCode == "ACCOUNT_LOGGED_IN_ELSEWHERE") {
        return std::string(kLoggedInElsewhere.in(language));
    }

    // English shows the service's own message, as it always has.
    if (errorCode && language != AppLanguage::English) {
        if (auto text = refusalText(language, *errorCode, {})) return *text;
    }

    const std::string trimmed = trim(message);
    if (trimmed.empty()) return std::string(kUnexpectedError.in(language));

    if (startsWith(trimmed, kDatabaseErrorPrefix)) {
        // The detail comes from the database engine and stays as it is.
        return std::string(kDatabaseError.in(language)) +
               trimmed.substr(kDatabaseErrorPrefix.size());
    }

    if (auto known = translate(language, trimmed)) return *known;
    if (auto status = localizeStatusMessage(language, trimmed)) return *status;
    return trimmed;
}

std::optional<std::string> ServiceMessageLocalizer::translate(AppLanguage language, std::string_view message) {
    for (const KnownMessage& known : kKnownMessages) {
        if (message == known.message) return std::string(known.texts.in(language));
    }
    return refusalTextForSentence(language, message);
}

}  // namespace shelvora
