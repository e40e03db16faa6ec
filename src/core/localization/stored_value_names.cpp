#include "core/localization/stored_value_names.h"

#include <array>
#include <cctype>
#include <mutex>
#include <set>
#include <span>
#include <utility>

#include "core/localization/catalogue_entry_texts.h"
#include "core/localization/language_row.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using StoredValueRow = LanguageRow;  // keyed as storedValueKey gives it

constexpr std::array<StoredValueRow, 18> kCopyStatusNames{{
    {"available", "Available", "উপলব্ধ", "متاح"},
    {"active", "Active", "সক্রিয়", "نشط"},
    {"issued", "Issued", "ইস্যু করা", "معار"},
    {"onloan", "On Loan", "ধারে আছে", "معار"},
    {"renewed", "Renewed", "নবায়িত", "مجدَّد"},
    {"reserved", "Reserved", "সংরক্ষিত", "محجوز"},
    {"onhold", "On Hold", "স্থগিত রাখা", "قيد الحجز"},
    {"intransit", "In Transit", "পরিবহনে", "قيد النقل"},
    {"lost", "Lost", "হারানো", "مفقود"},
    {"missing", "Missing", "নিখোঁজ", "غير موجود"},
    {"damaged", "Damaged", "ক্ষতিগ্রস্ত", "تالف"},
    {"retired", "Retired", "অবসরপ্রাপ্ত", "مستبعد"},
    {"withdrawn", "Withdrawn", "প্রত্যাহৃত", "مسحوب"},
    {"donated", "Donated", "দান করা", "متبرع به"},
    {"underrepair", "Under Repair", "মেরামতাধীন", "قيد الإصلاح"},
    {"archived", "Archived", "সংরক্ষণাগারভুক্ত", "مؤرشف"},
    {"referenceonly", "Reference Only", "শুধু রেফারেন্স", "للاطلاع فقط"},
    {"processing", "Processing", "প্রক্রিয়াধীন", "قيد المعالجة"},
}};

constexpr std::array<StoredValueRow, 8> kFrequencyNames{{
    {"daily", "Daily", "দৈনিক", "يومية"},
    {"weekly", "Weekly", "সাপ্তাহিক", "أسبوعية"},
    {"biweekly", "Bi-Weekly", "পাক্ষিক", "نصف شهرية"},
    {"monthly", "Monthly", "মাসিক", "شهرية"},
    {"quarterly", "Quarterly", "ত্রৈমাসিক", "فصلية"},
    {"halfyearly", "Half-Yearly", "ষাণ্মাসিক", "نصف سنوية"},
    {"yearly", "Yearly", "বার্ষিক", "سنوية"},
    {"irregular", "Irregular", "অনিয়মিত", "غير منتظمة"},
}};

constexpr std::array<StoredValueRow, 5> kPriorityNames{{
    {"low", "Low", "নিম্ন", "منخفضة"},
    {"normal", "Normal", "সাধারণ", "عادية"},
    {"high", "High", "উচ্চ", "عالية"},
    {"urgent", "Urgent", "জরুরি", "عاجلة"},
    {"rush", "Rush", "অতি জরুরি", "مستعجلة جدًا"},
}};

constexpr std::array<StoredValueRow, 4> kVisitMethodNames{{
    {"cardscan", "Card scan", "কার্ড স্ক্যান", "مسح البطاقة"},
    {"manual", "Manual", "ম্যানুয়াল", "يدوي"},
    {"circulation", "Circulation", "সার্কুলেশন", "الإعارة"},
    {"system", "System", "সিস্টেম", "النظام"},
}};

constexpr std::array<StoredValueRow, 4> kNotificationChannelNames{{
    {"app", "In-app", "অ্যাপে", "داخل التطبيق"},
    {"email", "Email", "ইমেইল", "البريد الإلكتروني"},
    {"sms", "SMS", "এসএমএস", "رسالة نصية"},
    {"whatsapp", "WhatsApp", "হোয়াটসঅ্যাপ", "واتساب"},
}};

constexpr std::array<StoredValueRow, 23> kNotificationEventNames{{
    {"itemissued", "Item issued", "আইটেম ইস্যু", "إعارة مادة"},
    {"itemreturned", "Item returned", "আইটেম ফেরত", "إرجاع مادة"},
    {"itemrenewed", "Item renewed", "আইটেম নবায়ন", "تجديد مادة"},
    {"itemoverdue", "Item overdue", "মেয়াদোত্তীর্ণ আইটেম", "مادة متأخرة"},
    {"duedatereminder", "Due date reminder", "ফেরতের তারিখের অনুস্মারক", "تذكير بموعد الإرجاع"},
    {"overduereminder", "Overdue reminder", "মেয়াদোত্তীর্ণের অনুস্মারক", "تذكير بالتأخر"},
    {"circulationexceptionnotice", "Circulation exception notice", "সার্কুলেশন ব্যতিক্রম নোটিশ",
     "إشعار استثناء في الإعارة"},
    {"itemreserved", "Item reserved", "আইটেম সংরক্ষিত", "حجز مادة"},
    {"reservationavailable", "Reservation ready for pickup", "সংরক্ষিত আইটেম সংগ্রহের জন্য প্রস্তুত",
     "الحجز جاهز للاستلام"},
    {"reservationcancelled", "Reservation cancelled", "সংরক্ষণ বাতিল", "إلغاء الحجز"},
    {"reservationexpired", "Reservation expired", "সংরক্ষণের মেয়াদ শেষ", "انتهاء الحجز"},
    {"membershipcreated", "Membership created", "সদস্যপদ তৈরি", "إنشاء العضوية"},
    {"membershipapproved", "Membership approved", "সদস্যপদ অনুমোদিত", "اعتماد العضوية"},
    {"membershiprenewed", "Membership renewed", "সদস্যপদ নবায়ন", "تجديد العضوية"},
    {"membershipexpiring", "Membership expiring", "সদস্যপদের মেয়াদ শেষ হচ্ছে", "قرب انتهاء العضوية"},
    {"membershipexpired", "Membership expired", "সদস্যপদের মেয়াদ শেষ", "انتهاء العضوية"},
    {"membershipsuspended", "Membership suspended", "সদস্যপদ স্থগিত", "إيقاف العضوية"},
    {"membershipreactivated", "Membership reactivated", "সদস্যপদ পুনরায় সক্রিয়", "إعادة تفعيل العضوية"},
    {"finegenerated", "Charge added", "চার্জ যোগ হয়েছে", "إضافة رسوم"},
    {"finereminder", "Balance reminder", "বকেয়া অনুস্মারক", "تذكير بالرصيد"},
    {"paymentreceived", "Payment received", "পেমেন্ট গৃহীত", "استلام دفعة"},
    {"outstandingbalancereminder", "Outstanding balance reminder", "বকেয়া ব্যালেন্সের অনুস্মারক",
     "تذكير بالرصيد المستحق"},
    {"profileupdated", "Profile updated", "প্রোফাইল হালনাগাদ", "تحديث الملف الشخصي"},
}};

constexpr std::array<StoredValueRow, 2> kLabelListSourceNames{{
    {"collections", "Collections", "সংগ্রহ", "المجموعات"},
    {"periodicals", "Periodicals", "সাময়িকী", "الدوريات"},
}};

constexpr std::array<StoredValueRow, 12> kLabelListStatusNames{{
    {"completedwitherrors", "Completed with errors", "ত্রুটিসহ সম্পন্ন", "اكتمل مع أخطاء"},
    {"draft", "Draft", "খসড়া", "مسودة"},
    {"queued", "Queued", "সারিতে", "في قائمة الانتظار"},
    {"processing", "Processing", "প্রক্রিয়াধীন", "قيد المعالجة"},
    {"running", "Running", "চলছে", "قيد التشغيل"},
    {"failed", "Failed", "ব্যর্থ", "فشل"},
    {"active", "Active", "সক্রিয়", "نشطة"},
    {"pending", "Pending", "অপেক্ষমাণ", "قيد الانتظار"},
    {"printed", "Printed", "মুদ্রিত", "مطبوعة"},
    {"completed", "Completed", "সম্পন্ন", "مكتملة"},
    {"archived", "Archived", "সংরক্ষণাগারভুক্ত", "مؤرشفة"},
    {"cancelled", "Cancelled", "বাতিল", "ملغاة"},
}};

constexpr std::array<StoredValueRow, 10> kChartCategoryNames{{
    {"issued", "Issued", "ইস্যু", "الإعارات"},
    {"returned", "Returned", "ফেরত", "المرتجعات"},
    {"renewed", "Renewed", "নবায়ন", "التجديدات"},
    {"overdue", "Overdue", "মেয়াদোত্তীর্ণ", "المتأخرة"},
    {"reserved", "Reserved", "সংরক্ষিত", "المحجوزة"},
    {"lost", "Lost", "হারানো", "المفقودة"},
    {"available", "Available", "উপলব্ধ", "المتاحة"},
    {"visits", "Visits", "পরিদর্শন", "الزيارات"},
    {"members", "Members", "সদস্য", "الأعضاء"},
    {"fines", "Charges", "চার্জ", "الرسوم"},
}};

std::span<const StoredValueRow> storedValueRows(StoredVocabulary vocabulary) {
    switch (vocabulary) {
        case StoredVocabulary::CopyStatus: return kCopyStatusNames;
        case StoredVocabulary::MaterialType: return {};
        case StoredVocabulary::Frequency: return kFrequencyNames;
        case StoredVocabulary::Priority: return kPriorityNames;
        case StoredVocabulary::VisitMethod: return kVisitMethodNames;
        case StoredVocabulary::NotificationChannel: return kNotificationChannelNames;
        case StoredVocabulary::NotificationEvent: return kNotificationEventNames;
        case StoredVocabulary::LabelListSource: return kLabelListSourceNames;
        case StoredVocabulary::LabelListStatus: return kLabelListStatusNames;
        case StoredVocabulary::ChartCategory: return kChartCategoryNames;
    }
    return {};
}

std::string_view storedVocabularyName(StoredVocabulary vocabulary) {
    switch (vocabulary) {
        case StoredVocabulary::CopyStatus: return "copy status";
        case StoredVocabulary::MaterialType: return "material type";
        case StoredVocabulary::Frequency: return "frequency";
        case StoredVocabulary::Priority: return "priority";
        case StoredVocabulary::VisitMethod: return "visit method";
        case StoredVocabulary::NotificationChannel: return "notification channel";
        case StoredVocabulary::NotificationEvent: return "notification event";
        case StoredVocabulary::LabelListSource: return "label list source";
        case StoredVocabulary::LabelListStatus: return "label list status";
        case StoredVocabulary::ChartCategory: return "chart category";
    }
    return "value";
}

// Material types keep their own table with the catalogue's names, keyed "rare_book".
std::optional<std::string_view> storedMaterialTypeName(std::string_view stored, AppLanguage language) {
    std::string key;
    for (const char c : trimView(stored)) {
        key += (c == ' ' || c == '-') ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return builtInMaterialTypeName(key, language);
}

// Each unknown value is noted once; the set is capped so odd data cannot grow it without end.
void noteUnknownStoredValue(StoredVocabulary vocabulary, std::string_view shown) {
    constexpr std::size_t kMaxNoted = 512;
    constexpr std::size_t kMaxLoggedBytes = 80;
    static std::mutex guard;
    static std::set<std::pair<int, std::string>> noted;
    const std::string value(shown.substr(0, kMaxLoggedBytes));
    {
        const std::lock_guard lock(guard);
        if (noted.size() >= kMaxNoted) return;
        if (!noted.emplace(static_cast<int>(vocabulary), value).second) return;
    }
    SupportLogger::log("No shown name for the " + std::string(storedVocabularyName(vocabulary)) + " \"" + value +
                       "\"; it is shown as stored.");
}

}  // namespace

std::string storedValueKey(std::string_view stored) {
    std::string key;
    key.reserve(stored.size());
    for (const char c : stored) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte)) key += static_cast<char>(std::tolower(byte));
    }
    return key;
}

std::optional<std::string_view> knownStoredValueName(StoredVocabulary vocabulary, std::string_view stored,
                                                     AppLanguage language) {
    if (vocabulary == StoredVocabulary::MaterialType) return storedMaterialTypeName(stored, language);
    const std::string key = storedValueKey(stored);
    if (key.empty()) return std::nullopt;
    for (const StoredValueRow& row : storedValueRows(vocabulary)) {
        if (row.key == key) return row.in(language);
    }
    return std::nullopt;
}

std::string storedValueName(StoredVocabulary vocabulary, std::string_view stored, AppLanguage language) {
    if (const auto name = knownStoredValueName(vocabulary, stored, language)) return std::string(*name);
    const std::string_view shown = trimView(stored);
    if (!shown.empty()) noteUnknownStoredValue(vocabulary, shown);
    return std::string(shown);
}

}  // namespace shelvora
