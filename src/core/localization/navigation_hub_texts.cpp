#include "core/localization/navigation_hub_texts.h"

namespace shelvora {
namespace {

constexpr NavigationHubTexts kHubEnglish{
    .searchSubtitle = "Choose where you want to search.",
    .reportsSubtitle = "Open reports from every available module.",
    .open = "Open",
    .searchCollections = {"Search collections", "Find titles, copies, identifiers, and periodicals."},
    .searchMembers = {"Search members", "Find members by name, Member ID, phone, email, or card."},
    .searchCirculation = {"Search circulation", "Find loans, returns, renewals, reservations, and exceptions."},
    .searchAccounts = {"Search accounts", "Find invoices, payments, fines, donations, and expenses."},
    .searchVisitors = {"Search visitors", "Find visitor logs, entry and exit records, and daily visits."},
    .searchReadingRoom = {"Search reading room", "Find room bookings, seat allocations, and active sessions."},
    .searchAcquisitions = {"Search acquisition manager",
                           "Find purchase requests, orders, vendors, and acquisition records."},
    .searchInterlibraryLoans = {"Search inter library loans",
                                "Find incoming and outgoing loan requests, statuses, and partner libraries."},
    .collectionReports = {"Collection reports", "Open collection, copy, accession, and material reports."},
    .memberReports = {"Member reports", "Open membership, activity, and expiry reports."},
    .circulationReports = {"Circulation reports", "Open issue, return, overdue, renewal, and reservation reports."},
    .accountsReports = {"Accounts reports", "Open income, payment, fine, donation, and expense reports."},
    .visitorReports = {"Visitor Manager reports", "Open visitor traffic, purpose, duration, and occupancy reports."},
    .readingRoomReports = {"Reading Room reports", "Open room usage, occupancy, session, and reservation reports."},
    .acquisitionReports = {"Acquisition Manager reports",
                           "Open vendor, request, order, receiving, budget, and bill reports."},
    .interlibraryLoanReports = {"Interlibrary Loans reports",
                                "Open borrowing, lending, due-date, and partner library reports."},
};

constexpr NavigationHubTexts kHubBengali{
    .searchSubtitle = "কোথায় অনুসন্ধান করতে চান তা বেছে নিন।",
    .reportsSubtitle = "প্রতিটি উপলব্ধ মডিউলের প্রতিবেদন খুলুন।",
    .open = "খুলুন",
    .searchCollections = {"সংগ্রহ অনুসন্ধান", "শিরোনাম, কপি, শনাক্তকারী ও সাময়িকী খুঁজুন।"},
    .searchMembers = {"সদস্য অনুসন্ধান", "নাম, সদস্য আইডি, ফোন, ইমেইল বা কার্ড দিয়ে সদস্য খুঁজুন।"},
    .searchCirculation = {"প্রচলন অনুসন্ধান", "ইস্যু, ফেরত, নবায়ন, সংরক্ষণ ও ব্যতিক্রম খুঁজুন।"},
    .searchAccounts = {"হিসাব অনুসন্ধান", "চালান, পেমেন্ট, জরিমানা, অনুদান ও ব্যয় খুঁজুন।"},
    .searchVisitors = {"দর্শনার্থী অনুসন্ধান", "দর্শনার্থী লগ, প্রবেশ ও প্রস্থানের রেকর্ড এবং দৈনিক ভিজিট খুঁজুন।"},
    .searchReadingRoom = {"পাঠকক্ষ অনুসন্ধান", "কক্ষ বুকিং, আসন বরাদ্দ ও চলমান সেশন খুঁজুন।"},
    .searchAcquisitions = {"সংগ্রহ ক্রয় ব্যবস্থাপক অনুসন্ধান", "ক্রয় অনুরোধ, অর্ডার, বিক্রেতা ও ক্রয়ের রেকর্ড খুঁজুন।"},
    .searchInterlibraryLoans = {"আন্তঃগ্রন্থাগার ঋণ অনুসন্ধান",
                                "আগত ও বহির্গামী ঋণ অনুরোধ, অবস্থা ও অংশীদার গ্রন্থাগার খুঁজুন।"},
    .collectionReports = {"সংগ্রহ প্রতিবেদন", "সংগ্রহ, কপি, অ্যাক্সেশন ও উপকরণের প্রতিবেদন খুলুন।"},
    .memberReports = {"সদস্য প্রতিবেদন", "সদস্যপদ, কার্যকলাপ ও মেয়াদোত্তীর্ণের প্রতিবেদন খুলুন।"},
    .circulationReports = {"প্রচলন প্রতিবেদন", "ইস্যু, ফেরত, বিলম্ব, নবায়ন ও সংরক্ষণের প্রতিবেদন খুলুন।"},
    .accountsReports = {"হিসাব প্রতিবেদন", "আয়, পেমেন্ট, জরিমানা, অনুদান ও ব্যয়ের প্রতিবেদন খুলুন।"},
    .visitorReports = {"দর্শনার্থী ব্যবস্থাপক প্রতিবেদন", "দর্শনার্থীর সংখ্যা, উদ্দেশ্য, সময়কাল ও উপস্থিতির প্রতিবেদন খুলুন।"},
    .readingRoomReports = {"পাঠকক্ষ প্রতিবেদন", "কক্ষ ব্যবহার, উপস্থিতি, সেশন ও সংরক্ষণের প্রতিবেদন খুলুন।"},
    .acquisitionReports = {"ক্রয় ব্যবস্থাপক প্রতিবেদন", "বিক্রেতা, অনুরোধ, অর্ডার, গ্রহণ, বাজেট ও বিলের প্রতিবেদন খুলুন।"},
    .interlibraryLoanReports = {"আন্তঃগ্রন্থাগার ঋণ প্রতিবেদন",
                                "ধার নেওয়া, ধার দেওয়া, নির্ধারিত তারিখ ও অংশীদার গ্রন্থাগারের প্রতিবেদন খুলুন।"},
};

constexpr NavigationHubTexts kHubArabic{
    .searchSubtitle = "اختر المكان الذي تريد البحث فيه.",
    .reportsSubtitle = "افتح التقارير من كل وحدة متاحة.",
    .open = "فتح",
    .searchCollections = {"البحث في المجموعات", "ابحث عن العناوين والنسخ والمعرّفات والدوريات."},
    .searchMembers = {"البحث عن الأعضاء", "ابحث عن الأعضاء بالاسم أو رقم العضوية أو الهاتف أو البريد أو البطاقة."},
    .searchCirculation = {"البحث في الإعارة", "ابحث عن الإعارات والإرجاعات والتجديدات والحجوزات والاستثناءات."},
    .searchAccounts = {"البحث في الحسابات", "ابحث عن الفواتير والمدفوعات والغرامات والتبرعات والمصروفات."},
    .searchVisitors = {"البحث عن الزوار", "ابحث عن سجلات الزوار وقيود الدخول والخروج والزيارات اليومية."},
    .searchReadingRoom = {"البحث في قاعة المطالعة", "ابحث عن حجوزات القاعات وتخصيص المقاعد والجلسات النشطة."},
    .searchAcquisitions = {"البحث في إدارة التزويد", "ابحث عن طلبات الشراء والأوامر والموردين وسجلات التزويد."},
    .searchInterlibraryLoans = {"البحث في الإعارة بين المكتبات",
                                "ابحث عن طلبات الإعارة الواردة والصادرة وحالاتها والمكتبات الشريكة."},
    .collectionReports = {"تقارير المجموعات", "افتح تقارير المجموعات والنسخ والتسجيل والمواد."},
    .memberReports = {"تقارير الأعضاء", "افتح تقارير العضوية والنشاط وانتهاء الصلاحية."},
    .circulationReports = {"تقارير الإعارة", "افتح تقارير الإعارة والإرجاع والتأخير والتجديد والحجز."},
    .accountsReports = {"تقارير الحسابات", "افتح تقارير الدخل والمدفوعات والغرامات والتبرعات والمصروفات."},
    .visitorReports = {"تقارير إدارة الزوار", "افتح تقارير حركة الزوار والغرض والمدة والإشغال."},
    .readingRoomReports = {"تقارير قاعة المطالعة", "افتح تقارير استخدام القاعات والإشغال والجلسات والحجوزات."},
    .acquisitionReports = {"تقارير إدارة التزويد", "افتح تقارير الموردين والطلبات والأوامر والاستلام والميزانية والفواتير."},
    .interlibraryLoanReports = {"تقارير الإعارة بين المكتبات",
                                "افتح تقارير الاستعارة والإعارة ومواعيد الاستحقاق والمكتبات الشريكة."},
};

}  // namespace

const NavigationHubTexts& navigationHubTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::Bengali:
            return kHubBengali;
        case AppLanguage::Arabic:
            return kHubArabic;
        default:
            return kHubEnglish;
    }
}

}  // namespace shelvora
