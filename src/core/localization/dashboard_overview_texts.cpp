#include "core/localization/dashboard_overview_texts.h"

namespace shelvora {
namespace {

constexpr DashboardOverviewTexts kOverviewEnglish{
    .greeting = "Hello, %1 !",
    .today = "Today",
    .thisWeek = "This week",
    .thisMonth = "This month",
    .thisYear = "This year",
    .refresh = "Refresh",
    .loading = "Loading...",
    .totalItems = "Total items",
    .itemsAddedCaption = "%1 added in this period",
    .totalMembers = "Total Members",
    .activeMembersCaption = "Active members: %1",
    .circulated = "Circulated",
    .circulatedCaption = "%1 issues · %2 renewals · %3 returns · %4 reservations",
    .currentlyBorrowed = "Currently borrowed",
    .overdueCaption = "%1 overdue",
    .copiesByMaterialType = "Copies by material type",
    .membershipDistribution = "Membership distribution",
    .noActivity = "No activity is available for this period.",
    .activeMembers = "Active Members",
    .expired = "Expired",
    .inactive = "Inactive",
    .needsAttention = "Needs attention",
    .nothingNeedsAttention = "Nothing needs immediate attention.",
    .overdueInsight = "%1 overdue",
    .expiringSoon = "Expiring soon",
    .pendingRegistrations = "Pending Registrations",
    .reservations = "Reservations",
    .circulationTrend = "Circulation trend",
    .issues = "Issues",
    .returns = "Returns",
    .renewals = "Renewals",
    .accountsManager = "Accounts Manager",
    .collected = "Collected",
    .expenses = "Expenses",
    .outstanding = "Outstanding",
    .loadFailed = "Unable to load dashboard data.",
    .retry = "Retry",
};

constexpr DashboardOverviewTexts kOverviewBengali{
    .greeting = "হ্যালো, %1 !",
    .today = "আজ",
    .thisWeek = "এই সপ্তাহ",
    .thisMonth = "এই মাস",
    .thisYear = "এই বছর",
    .refresh = "রিফ্রেশ",
    .loading = "লোড হচ্ছে...",
    .totalItems = "মোট আইটেম",
    .itemsAddedCaption = "এই সময়ে %1টি যোগ হয়েছে",
    .totalMembers = "মোট সদস্য",
    .activeMembersCaption = "সক্রিয় সদস্য: %1",
    .circulated = "প্রচলিত",
    .circulatedCaption = "%1 ইস্যু · %2 নবায়ন · %3 ফেরত · %4 সংরক্ষণ",
    .currentlyBorrowed = "বর্তমানে ধার দেওয়া",
    .overdueCaption = "%1 মেয়াদোত্তীর্ণ",
    .copiesByMaterialType = "উপকরণের ধরন অনুযায়ী কপি",
    .membershipDistribution = "সদস্যপদের বণ্টন",
    .noActivity = "এই সময়ের জন্য কোনো কার্যকলাপ নেই।",
    .activeMembers = "সক্রিয় সদস্য",
    .expired = "মেয়াদোত্তীর্ণ",
    .inactive = "নিষ্ক্রিয়",
    .needsAttention = "মনোযোগ প্রয়োজন",
    .nothingNeedsAttention = "এখন কোনো কিছুতে জরুরি মনোযোগ প্রয়োজন নেই।",
    .overdueInsight = "%1 মেয়াদোত্তীর্ণ",
    .expiringSoon = "শীঘ্রই মেয়াদ শেষ",
    .pendingRegistrations = "অপেক্ষমাণ নিবন্ধন",
    .reservations = "সংরক্ষণ",
    .circulationTrend = "প্রচলনের প্রবণতা",
    .issues = "ইস্যু",
    .returns = "ফেরত",
    .renewals = "নবায়ন",
    .accountsManager = "হিসাব ব্যবস্থাপক",
    .collected = "সংগৃহীত",
    .expenses = "ব্যয়",
    .outstanding = "বকেয়া",
    .loadFailed = "ড্যাশবোর্ডের তথ্য লোড করা যায়নি।",
    .retry = "আবার চেষ্টা করুন",
};

constexpr DashboardOverviewTexts kOverviewArabic{
    .greeting = "مرحبًا، %1 !",
    .today = "اليوم",
    .thisWeek = "هذا الأسبوع",
    .thisMonth = "هذا الشهر",
    .thisYear = "هذا العام",
    .refresh = "تحديث",
    .loading = "جارٍ التحميل...",
    .totalItems = "إجمالي المواد",
    .itemsAddedCaption = "أُضيف %1 في هذه الفترة",
    .totalMembers = "إجمالي الأعضاء",
    .activeMembersCaption = "الأعضاء النشطون: %1",
    .circulated = "المُتداول",
    .circulatedCaption = "%1 إعارة · %2 تجديد · %3 إرجاع · %4 حجز",
    .currentlyBorrowed = "مُعار حاليًا",
    .overdueCaption = "%1 متأخر",
    .copiesByMaterialType = "النسخ حسب نوع المادة",
    .membershipDistribution = "توزيع العضويات",
    .noActivity = "لا يوجد نشاط لهذه الفترة.",
    .activeMembers = "الأعضاء النشطون",
    .expired = "منتهية",
    .inactive = "غير نشط",
    .needsAttention = "يحتاج إلى انتباه",
    .nothingNeedsAttention = "لا شيء يحتاج إلى انتباه فوري.",
    .overdueInsight = "%1 متأخر",
    .expiringSoon = "تنتهي قريبًا",
    .pendingRegistrations = "تسجيلات معلّقة",
    .reservations = "الحجوزات",
    .circulationTrend = "اتجاه التداول",
    .issues = "الإعارات",
    .returns = "الإرجاعات",
    .renewals = "التجديدات",
    .accountsManager = "مدير الحسابات",
    .collected = "المُحصّل",
    .expenses = "المصروفات",
    .outstanding = "المستحق",
    .loadFailed = "تعذّر تحميل بيانات لوحة التحكم.",
    .retry = "إعادة المحاولة",
};

}  // namespace

const DashboardOverviewTexts& dashboardOverviewTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::Bengali:
            return kOverviewBengali;
        case AppLanguage::Arabic:
            return kOverviewArabic;
        default:
            return kOverviewEnglish;
    }
}

}  // namespace shelvora
