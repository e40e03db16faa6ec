#include "features/staff_roles/domain/staff_role_permission_groups.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace shelvora::staff_roles {
namespace {

// One wording in the three interface languages.
struct StaffRoleWording {
    std::string_view en;
    std::string_view bn;
    std::string_view ar;

    std::string_view in(AppLanguage language) const {
        switch (language) {
            case AppLanguage::English: return en;
            case AppLanguage::Bengali: return bn;
            case AppLanguage::Arabic: break;
        }
        return ar;
    }
};

struct StaffRolePermissionRow {
    std::string_view key;
    StaffRoleWording label;
    // The public-page keys are worded as "Public Page", ": " and this action word.
    bool publicPageAction = false;
};

struct StaffRoleGroupRow {
    std::string_view key;
    StaffRoleWording label;
    std::vector<StaffRolePermissionRow> permissions;
};

constexpr StaffRoleWording kStaffRolePublicPage{"Public Page", "পাবলিক পেজ", "الصفحة العامة"};

const std::vector<StaffRoleGroupRow>& staffRoleBuiltInGroups() {
    static const std::vector<StaffRoleGroupRow> groups = {
        {"interlibrary_loans",
         {"Interlibrary Loans", "আন্তঃলাইব্রেরি ঋণ", "الإعارة بين المكتبات"},
         {{"menu.interlibrary_loans.view", {"Interlibrary Loans", "আন্তঃলাইব্রেরি ঋণ", "الإعارة بين المكتبات"}},
          {"ill.view", {"Record", "রেকর্ড", "السجل"}},
          {"ill.requests.manage", {"Borrowing", "ধার নেওয়া", "الاستعارة"}},
          {"ill.requests.approve", {"Lending", "ধার দেওয়া", "الإعارة"}},
          {"ill.shipments.manage", {"Shipments", "চালান", "الشحنات"}},
          {"ill.renewals.manage", {"Due & Renewals", "ফেরতের তারিখ ও নবায়ন", "الاستحقاق والتجديد"}},
          {"ill.fees.manage", {"Fees", "ফি", "الرسوم"}},
          {"ill.partners.manage", {"Partner Libraries", "অংশীদার লাইব্রেরি", "المكتبات الشريكة"}},
          {"ill.settings.manage", {"Settings", "সেটিংস", "الإعدادات"}}}},
        {"acquisitions",
         {"Acquisition Manager", "অধিগ্রহণ ম্যানেজার", "مدير التزويد"},
         {{"menu.acquisition_manager.view",
           {"Show Acquisition Manager menu", "অধিগ্রহণ ম্যানেজার মেনু দেখান", "إظهار قائمة مدير التزويد"}},
          {"acquisitions.view", {"View acquisition records", "অধিগ্রহণের রেকর্ড দেখুন", "عرض سجلات التزويد"}},
          {"acquisitions.vendors.manage", {"Manage vendors", "বিক্রেতা পরিচালনা করুন", "إدارة الموردين"}},
          {"acquisitions.requests.manage",
           {"Manage purchase requests", "ক্রয়ের অনুরোধ পরিচালনা করুন", "إدارة طلبات الشراء"}},
          {"acquisitions.requests.approve",
           {"Approve purchase requests", "ক্রয়ের অনুরোধ অনুমোদন করুন", "اعتماد طلبات الشراء"}},
          {"acquisitions.orders.manage", {"Manage purchase orders", "ক্রয় আদেশ পরিচালনা করুন", "إدارة أوامر الشراء"}},
          {"acquisitions.receipts.manage", {"Record receipts", "প্রাপ্তি নথিভুক্ত করুন", "تسجيل الاستلام"}},
          {"acquisitions.budgets.manage",
           {"Manage acquisition budgets", "অধিগ্রহণ বাজেট পরিচালনা করুন", "إدارة ميزانيات التزويد"}},
          {"acquisitions.bills.manage",
           {"Manage supplier bills", "সরবরাহকারীর বিল পরিচালনা করুন", "إدارة فواتير الموردين"}},
          {"acquisitions.settings.manage",
           {"Manage acquisition settings", "অধিগ্রহণ সেটিংস পরিচালনা করুন", "إدارة إعدادات التزويد"}},
          {"acquisitions.handoff.manage",
           {"Add received copies to catalog", "প্রাপ্ত কপি ক্যাটালগে যোগ করুন", "إضافة النسخ المستلمة إلى الفهرس"}}}},
        {"scheduled_reports",
         {"Scheduled reporting", "নির্ধারিত প্রতিবেদন", "التقارير المجدولة"},
         {{"scheduled_reports.view", {"View scheduled reports", "নির্ধারিত প্রতিবেদন দেখুন", "عرض التقارير المجدولة"}},
          {"scheduled_reports.manage",
           {"Manage scheduled reports", "নির্ধারিত প্রতিবেদন পরিচালনা করুন", "إدارة التقارير المجدولة"}},
          {"scheduled_reports.run", {"Run scheduled reports", "নির্ধারিত প্রতিবেদন চালান", "تشغيل التقارير المجدولة"}}}},
        {"organization",
         {"Organization", "প্রতিষ্ঠান", "المؤسسة"},
         {{"organization.view", {"View Organization Settings", "প্রতিষ্ঠানের সেটিংস দেখুন", "عرض إعدادات المؤسسة"}},
          {"organization.update",
           {"Update Organization Settings", "প্রতিষ্ঠানের সেটিংস হালনাগাদ করুন", "تحديث إعدادات المؤسسة"}}}},
        {"library_manager",
         {"Library Manager", "লাইব্রেরি ম্যানেজার", "مدير المكتبات"},
         {{"library.view", {"View Library Manager", "লাইব্রেরি ম্যানেজার দেখুন", "عرض مدير المكتبات"}},
          {"library.create", {"Create Libraries", "লাইব্রেরি তৈরি করুন", "إنشاء المكتبات"}},
          {"library.update", {"Update Libraries", "লাইব্রেরি হালনাগাদ করুন", "تحديث المكتبات"}},
          {"library.delete", {"Delete Libraries", "লাইব্রেরি মুছুন", "حذف المكتبات"}}}},
        {"staff_roles",
         {"Staff Roles", "স্টাফ ভূমিকা", "أدوار الموظفين"},
         {{"staff_roles.view", {"View Staff Roles", "স্টাফ ভূমিকা দেখুন", "عرض أدوار الموظفين"}},
          {"staff_roles.create", {"Create Staff Roles", "স্টাফ ভূমিকা তৈরি করুন", "إنشاء أدوار الموظفين"}},
          {"staff_roles.update", {"Update Staff Roles", "স্টাফ ভূমিকা হালনাগাদ করুন", "تحديث أدوار الموظفين"}},
          {"staff_roles.delete", {"Delete Staff Roles", "স্টাফ ভূমিকা মুছুন", "حذف أدوار الموظفين"}}}},
        {"members",
         {"Members", "সদস্য", "الأعضاء"},
         {{"members.view", {"View Members", "সদস্য দেখুন", "عرض الأعضاء"}},
          {"members.create", {"Create Members", "সদস্য তৈরি করুন", "إنشاء الأعضاء"}},
          {"members.update", {"Update Members", "সদস্য হালনাগাদ করুন", "تحديث الأعضاء"}},
          {"members.delete", {"Delete Members", "সদস্য মুছুন", "حذف الأعضاء"}},
          {"members.activate", {"Activate Members", "সদস্য সক্রিয় করুন", "تفعيل الأعضاء"}}}},
        {"pending_registrations",
         {"Pending Registrations", "অপেক্ষমাণ নিবন্ধন", "التسجيلات المعلقة"},
         {{"pending_registrations.view",
           {"View Pending Registrations", "অপেক্ষমাণ নিবন্ধন দেখুন", "عرض التسجيلات المعلقة"}},
          {"pending_registrations.approve",
           {"Approve Pending Registrations", "অপেক্ষমাণ নিবন্ধন অনুমোদন করুন", "الموافقة على التسجيلات المعلقة"}},
          {"pending_registrations.reject",
           {"Reject Pending Registrations", "অপেক্ষমাণ নিবন্ধন প্রত্যাখ্যান করুন", "رفض التسجيلات المعلقة"}},
          {"pending_registrations.settings",
           {"Update Public Registration Settings", "পাবলিক নিবন্ধন সেটিংস হালনাগাদ করুন",
            "تحديث إعدادات التسجيل العام"}}}},
        {"library_cards",
         {"Library Cards", "লাইব্রেরি কার্ড", "بطاقات المكتبة"},
         {{"library_cards.view", {"View Library Cards", "লাইব্রেরি কার্ড দেখুন", "عرض بطاقات المكتبة"}},
          {"library_cards.create", {"Create Card Templates", "কার্ড টেমপ্লেট তৈরি করুন", "إنشاء قوالب البطاقات"}},
          {"library_cards.update", {"Update Card Templates", "কার্ড টেমপ্লেট হালনাগাদ করুন", "تحديث قوالب البطاقات"}},
          {"library_cards.generate", {"Generate Cards", "কার্ড প্রস্তুত করুন", "توليد البطاقات"}},
          {"library_cards.assets", {"Manage Card Assets", "কার্ডের উপকরণ পরিচালনা করুন", "إدارة موارد البطاقات"}},
          {"library_cards.settings", {"Update Card Settings", "কার্ড সেটিংস হালনাগাদ করুন", "تحديث إعدادات البطاقات"}}}},
        {"print_labels",
         {"Print Labels", "লেবেল প্রিন্ট", "طباعة الملصقات"},
         {{"print_labels.view", {"View Print Labels", "লেবেল প্রিন্ট দেখুন", "عرض طباعة الملصقات"}},
          {"print_labels.create", {"Create Label Templates", "লেবেল টেমপ্লেট তৈরি করুন", "إنشاء قوالب الملصقات"}},
          {"print_labels.update", {"Update Label Templates", "লেবেল টেমপ্লেট হালনাগাদ করুন", "تحديث قوالب الملصقات"}},
          {"print_labels.generate", {"Generate Labels", "লেবেল প্রস্তুত করুন", "توليد الملصقات"}},
          {"print_labels.assets", {"Manage Label Assets", "লেবেলের উপকরণ পরিচালনা করুন", "إدارة موارد الملصقات"}},
          {"print_labels.settings", {"Update Label Settings", "লেবেল সেটিংস হালনাগাদ করুন", "تحديث إعدادات الملصقات"}}}},
        {"circulation",
         {"Circulation Manager", "সার্কুলেশন ম্যানেজার", "إدارة الإعارة"},
         {{"circulation.view", {"View Circulation", "সার্কুলেশন দেখুন", "عرض الإعارة"}},
          {"circulation.issue", {"Issue Items", "আইটেম ইস্যু করুন", "إعارة المواد"}},
          {"circulation.return", {"Return Items", "আইটেম ফেরত নিন", "إرجاع المواد"}},
          {"circulation.renew", {"Renew Items", "আইটেম নবায়ন করুন", "تجديد المواد"}},
          {"circulation.reserve", {"Reserve Items", "আইটেম সংরক্ষণ করুন", "حجز المواد"}},
          {"circulation.override",
           {"Override Circulation Blocks", "সার্কুলেশনের বাধা উপেক্ষা করুন", "تجاوز قيود الإعارة"}},
          {"circulation.rules.view", {"View Borrowing Rules", "ধার নেওয়ার নিয়ম দেখুন", "عرض قواعد الاستعارة"}},
          {"circulation.rules.update",
           {"Update Borrowing Rules", "ধার নেওয়ার নিয়ম হালনাগাদ করুন", "تحديث قواعد الاستعارة"}}}},
        {"membership_plans",
         {"Membership Plans", "সদস্যপদ পরিকল্পনা", "خطط العضوية"},
         {{"membership_plans.view", {"View Membership Plans", "সদস্যপদ পরিকল্পনা দেখুন", "عرض خطط العضوية"}},
          {"membership_plans.create", {"Create Membership Plans", "সদস্যপদ পরিকল্পনা তৈরি করুন", "إنشاء خطط العضوية"}},
          {"membership_plans.update",
           {"Update Membership Plans", "সদস্যপদ পরিকল্পনা হালনাগাদ করুন", "تحديث خطط العضوية"}},
          {"membership_plans.delete", {"Delete Membership Plans", "সদস্যপদ পরিকল্পনা মুছুন", "حذف خطط العضوية"}},
          {"membership_plans.activate",
           {"Activate Membership Plans", "সদস্যপদ পরিকল্পনা সক্রিয় করুন", "تفعيل خطط العضوية"}}}},
        {"member_types",
         {"Member Types", "সদস্যের ধরন", "أنواع الأعضاء"},
         {{"member_types.view", {"View Member Types", "সদস্যের ধরন দেখুন", "عرض أنواع الأعضاء"}},
          {"member_types.create", {"Create Member Types", "সদস্যের ধরন তৈরি করুন", "إنشاء أنواع الأعضاء"}},
          {"member_types.update", {"Update Member Types", "সদস্যের ধরন হালনাগাদ করুন", "تحديث أنواع الأعضاء"}},
          {"member_types.delete", {"Delete Member Types", "সদস্যের ধরন মুছুন", "حذف أنواع الأعضاء"}},
          {"member_types.activate", {"Activate Member Types", "সদস্যের ধরন সক্রিয় করুন", "تفعيل أنواع الأعضاء"}}}},
        {"staff_users",
         {"Staff Users", "স্টাফ ব্যবহারকারী", "مستخدمو الموظفين"},
         {{"staff_users.view", {"View Staff Users", "স্টাফ ব্যবহারকারী দেখুন", "عرض مستخدمي الموظفين"}},
          {"staff_users.create", {"Create Staff Users", "স্টাফ ব্যবহারকারী তৈরি করুন", "إنشاء مستخدمي الموظفين"}},
          {"staff_users.update", {"Update Staff Users", "স্টাফ ব্যবহারকারী হালনাগাদ করুন", "تحديث مستخدمي الموظفين"}},
          {"staff_users.deactivate",
           {"Deactivate Staff Users", "স্টাফ ব্যবহারকারী নিষ্ক্রিয় করুন", "تعطيل مستخدمي الموظفين"}},
          {"staff_users.delete", {"Delete Staff Users", "স্টাফ ব্যবহারকারী মুছুন", "حذف مستخدمي الموظفين"}},
          {"staff_users.reset_password",
           {"Reset Staff Passwords", "স্টাফের পাসওয়ার্ড রিসেট করুন", "إعادة تعيين كلمات مرور الموظفين"}}}},
        {"audit_logs",
         {"Audit Logs", "অডিট লগ", "سجلات التدقيق"},
         {{"audit_logs.view", {"View Audit Logs", "অডিট লগ দেখুন", "عرض سجلات التدقيق"}},
          {"audit_logs.delete", {"Delete Audit Logs", "অডিট লগ মুছুন", "حذف سجلات التدقيق"}}}},
        {"accounts",
         {"Accounts Manager", "অ্যাকাউন্টস ম্যানেজার", "مدير الحسابات"},
         {{"accounts.view", {"View accounts", "হিসাব দেখুন", "عرض الحسابات"}},
          {"accounts.invoice.create", {"Create invoices", "ইনভয়েস তৈরি করুন", "إنشاء الفواتير"}},
          {"accounts.invoice.update", {"Update invoices", "ইনভয়েস হালনাগাদ করুন", "تحديث الفواتير"}},
          {"accounts.invoice.cancel", {"Cancel invoices", "ইনভয়েস বাতিল করুন", "إلغاء الفواتير"}},
          {"accounts.payment.record", {"Record payments", "পেমেন্ট নথিভুক্ত করুন", "تسجيل المدفوعات"}},
          {"accounts.payment.reverse", {"Reverse payments", "পেমেন্ট প্রত্যাহার করুন", "عكس المدفوعات"}},
          {"accounts.donation.create", {"Record donations", "অনুদান নথিভুক্ত করুন", "تسجيل التبرعات"}},
          {"accounts.donation.update", {"Update donations", "অনুদান হালনাগাদ করুন", "تحديث التبرعات"}},
          {"accounts.donation.cancel", {"Cancel donations", "অনুদান বাতিল করুন", "إلغاء التبرعات"}},
          {"accounts.expense.create", {"Record expenses", "ব্যয় নথিভুক্ত করুন", "تسجيل المصروفات"}},
          {"accounts.expense.update", {"Update expenses", "ব্যয় হালনাগাদ করুন", "تحديث المصروفات"}},
          {"accounts.expense.cancel", {"Cancel expenses", "ব্যয় বাতিল করুন", "إلغاء المصروفات"}},
          {"accounts.categories.manage",
           {"Manage account categories", "হিসাবের শ্রেণি পরিচালনা করুন", "إدارة فئات الحسابات"}},
          {"accounts.reports.view", {"View account reports", "হিসাবের প্রতিবেদন দেখুন", "عرض تقارير الحسابات"}}}},
        {"menu_access",
         {"Menu Access", "মেনু অ্যাক্সেস", "الوصول إلى القوائم"},
         {{"menu.dashboard.view", {"View Dashboard Menu", "ড্যাশবোর্ড মেনু দেখুন", "عرض قائمة لوحة التحكم"}},
          {"menu.member_manager.view",
           {"View Member Manager Menu", "সদস্য ম্যানেজার মেনু দেখুন", "عرض قائمة إدارة الأعضاء"}},
          {"menu.members.view", {"View Members Menu", "সদস্য মেনু দেখুন", "عرض قائمة الأعضاء"}},
          {"menu.pending_registrations.view",
           {"View Pending Registrations Menu", "অপেক্ষমাণ নিবন্ধন মেনু দেখুন", "عرض قائمة التسجيلات المعلقة"}},
          {"menu.library_cards.view",
           {"View Library Cards Menu", "লাইব্রেরি কার্ড মেনু দেখুন", "عرض قائمة بطاقات المكتبة"}},
          {"menu.circulation_manager.view",
           {"View Circulation Manager Menu", "সার্কুলেশন ম্যানেজার মেনু দেখুন", "عرض قائمة إدارة الإعارة"}},
          {"menu.accounts_manager.view",
           {"View Accounts Manager menu", "অ্যাকাউন্টস ম্যানেজার মেনু দেখুন", "عرض قائمة مدير الحسابات"}},
          {"menu.membership_plans.view",
           {"View Membership Plans Menu", "সদস্যপদ পরিকল্পনা মেনু দেখুন", "عرض قائمة خطط العضوية"}},
          {"menu.member_types.view", {"View Member Types Menu", "সদস্যের ধরন মেনু দেখুন", "عرض قائمة أنواع الأعضاء"}},
          {"menu.settings.view", {"View Settings Menu", "সেটিংস মেনু দেখুন", "عرض قائمة الإعدادات"}},
          {"menu.appearance.view", {"View Appearance Menu", "চেহারা মেনু দেখুন", "عرض قائمة المظهر"}},
          {"menu.organization.view", {"View Organization Menu", "প্রতিষ্ঠান মেনু দেখুন", "عرض قائمة المؤسسة"}},
          {"menu.public_page.view", kStaffRolePublicPage},
          {"public_page.view", {"View", "দেখুন", "عرض"}, true},
          {"public_page.edit", {"Edit", "সম্পাদনা", "تعديل"}, true},
          {"public_page.publish", {"Publish", "প্রকাশ", "نشر"}, true},
          {"public_page.announcements.manage", {"Manage announcements", "ঘোষণা পরিচালনা", "إدارة الإعلانات"}, true},
          {"public_page.events.manage", {"Manage events", "ইভেন্ট পরিচালনা", "إدارة الفعاليات"}, true},
          {"public_page.branding.manage", {"Manage branding", "ব্র্যান্ডিং পরিচালনা", "إدارة الهوية البصرية"}, true},
          {"menu.calendar.view", {"View Calendar menu", "ক্যালেন্ডার মেনু দেখুন", "عرض قائمة التقويم"}},
          {"calendar.view", {"View organization calendar", "প্রতিষ্ঠানের ক্যালেন্ডার দেখুন", "عرض تقويم المؤسسة"}},
          {"calendar.update",
           {"Update organization calendar", "প্রতিষ্ঠানের ক্যালেন্ডার হালনাগাদ করুন", "تحديث تقويم المؤسسة"}},
          {"menu.library_manager.view",
           {"View Library Manager Menu", "লাইব্রেরি ম্যানেজার মেনু দেখুন", "عرض قائمة مدير المكتبات"}},
          {"menu.staff_roles.view", {"View Staff Roles Menu", "স্টাফ ভূমিকা মেনু দেখুন", "عرض قائمة أدوار الموظفين"}},
          {"menu.staff_accounts.view",
           {"View Staff Accounts Menu", "স্টাফ অ্যাকাউন্ট মেনু দেখুন", "عرض قائمة حسابات الموظفين"}},
          {"menu.about.view", {"View About Menu", "সম্পর্কে মেনু দেখুন", "عرض قائمة حول"}}}},
    };
    return groups;
}

}  // namespace

std::vector<StaffRolePermissionGroup> defaultGroups(AppLanguage language) {
    std::vector<StaffRolePermissionGroup> groups;
    groups.reserve(staffRoleBuiltInGroups().size());
    for (const StaffRoleGroupRow& row : staffRoleBuiltInGroups()) {
        StaffRolePermissionGroup group{std::string(row.key), std::string(row.label.in(language)), {}};
        group.permissions.reserve(row.permissions.size());
        for (const StaffRolePermissionRow& permission : row.permissions) {
            std::string label(permission.label.in(language));
            if (permission.publicPageAction) label = std::string(kStaffRolePublicPage.in(language)) + ": " + label;
            group.permissions.push_back({std::string(permission.key), std::move(label), std::nullopt});
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<StaffRolePermissionGroup> completeDefaultGroups(AppLanguage language) {
    return StaffRolePermissionCatalog::ensureCompleteGroups(defaultGroups(language));
}

std::vector<StaffRolePermissionGroup> localizedGroups(AppLanguage language,
                                                      const std::vector<StaffRolePermissionGroup>& serviceGroups) {
    auto complete = completeDefaultGroups(language);
    if (serviceGroups.empty()) return complete;
    std::unordered_map<std::string_view, std::string_view> groupLabels;
    std::unordered_map<std::string_view, std::string_view> permissionLabels;
    for (const auto& group : complete) {
        groupLabels.emplace(group.key, group.label);
        for (const auto& permission : group.permissions) permissionLabels.emplace(permission.key, permission.label);
    }
    std::vector<StaffRolePermissionGroup> result = serviceGroups;
    for (auto& group : result) {
        if (const auto found = groupLabels.find(group.key); found != groupLabels.end()) group.label = found->second;
        for (auto& permission : group.permissions) {
            if (const auto found = permissionLabels.find(permission.key); found != permissionLabels.end()) {
                permission.label = found->second;
            }
        }
    }
    return result;
}

}  // namespace shelvora::staff_roles
