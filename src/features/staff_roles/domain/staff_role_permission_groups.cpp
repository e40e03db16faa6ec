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
          {"members.activate", {"Activate Members", "সদস্য সক্রিয় করুন", "تفعيل الأعضاء"}},
          {"members.batch_update",
           {"Update Members in a Batch", "একসাথে একাধিক সদস্য হালনাগাদ করুন", "تحديث مجموعة من الأعضاء دفعة واحدة"}},
          {"members.batch_delete",
           {"Delete Members in a Batch", "একসাথে একাধিক সদস্য মুছুন", "حذف مجموعة من الأعضاء دفعة واحدة"}},
          {"members.promote",
           {"Promote Academic Groups", "শিক্ষার্থী দল উত্তীর্ণ করুন", "ترفيع المجموعات الدراسية"}}}},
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
          {"menu.about.view", {"View About Menu", "সম্পর্কে মেনু দেখুন", "عرض قائمة حول"}},
          {"menu.notifications.view", {"View Notifications Menu", "নোটিফিকেশন মেনু দেখুন", "عرض قائمة الإشعارات"}},
          {"menu.database_backup.view",
           {"View Database Backup Menu", "ডাটাবেস ব্যাকআপ মেনু দেখুন", "عرض قائمة النسخ الاحتياطي لقاعدة البيانات"}},
          {"menu.collection_manager.view",
           {"View Collection Manager Menu", "কালেকশন ম্যানেজার মেনু দেখুন", "عرض قائمة مدير المجموعات"}},
          {"menu.collections.view", {"View Collections Menu", "সংগ্রহ মেনু দেখুন", "عرض قائمة المجموعات"}},
          {"menu.visitor_manager.view", {"View Visitor Desk Menu", "ভিজিটর ডেস্ক মেনু দেখুন", "عرض قائمة مكتب الزوار"}},
          {"menu.reading_room.view", {"View Reading Room Menu", "পাঠকক্ষ মেনু দেখুন", "عرض قائمة قاعة المطالعة"}},
          {"menu.collection_reports.view",
           {"View Collection Reports Menu", "সংগ্রহের প্রতিবেদন মেনু দেখুন", "عرض قائمة تقارير المجموعات"}},
          {"menu.circulation_reports.view",
           {"View Circulation Reports Menu", "সার্কুলেশন প্রতিবেদন মেনু দেখুন", "عرض قائمة تقارير الإعارة"}},
          {"menu.member_reports.view",
           {"View Member Reports Menu", "সদস্য প্রতিবেদন মেনু দেখুন", "عرض قائمة تقارير الأعضاء"}},
          {"menu.accounts_reports.view",
           {"View Accounts Reports Menu", "হিসাবের প্রতিবেদন মেনু দেখুন", "عرض قائمة تقارير الحسابات"}},
          {"menu.visitor_reports.view",
           {"View Visitor Reports Menu", "দর্শনার্থী প্রতিবেদন মেনু দেখুন", "عرض قائمة تقارير الزوار"}},
          {"menu.collection_material_types.view",
           {"View Material Types Menu", "উপকরণের ধরন মেনু দেখুন", "عرض قائمة أنواع المواد"}},
          {"menu.print_labels.view", {"View Print Labels Menu", "লেবেল প্রিন্ট মেনু দেখুন", "عرض قائمة طباعة الملصقات"}}}},
        {"notifications",
         {"Notifications", "নোটিফিকেশন", "الإشعارات"},
         {{"notifications.view", {"View Notifications", "নোটিফিকেশন দেখুন", "عرض الإشعارات"}},
          {"notifications.history.view",
           {"View Notification History", "নোটিফিকেশনের ইতিহাস দেখুন", "عرض سجل الإشعارات"}},
          {"notifications.templates.manage",
           {"Manage Notification Templates", "নোটিফিকেশন টেমপ্লেট পরিচালনা করুন", "إدارة قوالب الإشعارات"}},
          {"notifications.rules.manage",
           {"Manage Notification Rules", "নোটিফিকেশনের নিয়ম পরিচালনা করুন", "إدارة قواعد الإشعارات"}},
          {"notifications.gateways.manage",
           {"Manage Message Gateways", "বার্তা গেটওয়ে পরিচালনা করুন", "إدارة بوابات الرسائل"}},
          {"notifications.usage.view", {"View Message Usage", "বার্তার ব্যবহার দেখুন", "عرض استهلاك الرسائل"}},
          {"notifications.tests.send", {"Send Test Messages", "পরীক্ষামূলক বার্তা পাঠান", "إرسال رسائل تجريبية"}}}},
        {"backups",
         {"Database Backup", "ডাটাবেস ব্যাকআপ", "النسخ الاحتياطي لقاعدة البيانات"},
         {{"backups.view", {"View Backups", "ব্যাকআপ দেখুন", "عرض النسخ الاحتياطية"}},
          {"backups.configure", {"Configure Backups", "ব্যাকআপ কনফিগার করুন", "ضبط النسخ الاحتياطي"}},
          {"backups.start", {"Start Backups", "ব্যাকআপ শুরু করুন", "بدء النسخ الاحتياطي"}},
          {"backups.delete", {"Delete Backups", "ব্যাকআপ মুছুন", "حذف النسخ الاحتياطية"}},
          {"backups.history.view", {"View Backup History", "ব্যাকআপের ইতিহাস দেখুন", "عرض سجل النسخ الاحتياطي"}}}},
        {"reading_rooms",
         {"Reading Room", "পাঠকক্ষ", "قاعة المطالعة"},
         {{"reading_rooms.view", {"View Reading Rooms", "পাঠকক্ষ দেখুন", "عرض قاعات المطالعة"}},
          {"reading_rooms.rooms.manage",
           {"Manage Rooms and Areas", "কক্ষ ও এলাকা পরিচালনা করুন", "إدارة القاعات والمناطق"}},
          {"reading_rooms.seats.manage",
           {"Manage Tables and Seats", "টেবিল ও আসন পরিচালনা করুন", "إدارة الطاولات والمقاعد"}},
          {"reading_rooms.reservations.manage",
           {"Manage Seat Bookings", "আসনের বুকিং পরিচালনা করুন", "إدارة حجوزات المقاعد"}},
          {"reading_rooms.check_in_out",
           {"Check Readers In and Out", "পাঠকের চেক-ইন ও চেক-আউট করুন", "تسجيل دخول القرّاء ومغادرتهم"}},
          {"reading_rooms.settings.manage",
           {"Manage Reading Room Settings", "পাঠকক্ষের সেটিংস পরিচালনা করুন", "إدارة إعدادات قاعة المطالعة"}},
          {"reading_rooms.pricing.manage",
           {"Manage Reading Room Prices", "পাঠকক্ষের মূল্য পরিচালনা করুন", "إدارة أسعار قاعة المطالعة"}}}},
        {"collections",
         {"Collections", "সংগ্রহ", "المجموعات"},
         {{"collections.view", {"View Collections", "সংগ্রহ দেখুন", "عرض المجموعات"}},
          {"collections.create", {"Add Collection Items", "সংগ্রহে আইটেম যোগ করুন", "إضافة مواد إلى المجموعات"}},
          {"collections.update", {"Update Collection Items", "সংগ্রহের আইটেম হালনাগাদ করুন", "تحديث مواد المجموعات"}},
          {"collections.delete", {"Delete Collection Items", "সংগ্রহের আইটেম মুছুন", "حذف مواد المجموعات"}},
          {"collections.import", {"Import Collections", "সংগ্রহ ইমপোর্ট করুন", "استيراد المجموعات"}},
          {"collections.labels",
           {"Send Copies to Label Printing", "কপি লেবেল প্রিন্টে পাঠান", "إرسال النسخ إلى طباعة الملصقات"}}}},
        {"periodical_register",
         {"Periodical Register", "সাময়িকী রেজিস্টার", "سجل الدوريات"},
         {{"periodical_register.view",
           {"View Periodical Register", "সাময়িকী রেজিস্টার দেখুন", "عرض سجل الدوريات"}}}},
        {"collection_material_types",
         {"Material Types", "উপকরণের ধরন", "أنواع المواد"},
         {{"collection_material_types.view", {"View Material Types", "উপকরণের ধরন দেখুন", "عرض أنواع المواد"}},
          {"collection_material_types.create",
           {"Create Material Types", "উপকরণের ধরন তৈরি করুন", "إنشاء أنواع المواد"}},
          {"collection_material_types.update",
           {"Update Material Types", "উপকরণের ধরন হালনাগাদ করুন", "تحديث أنواع المواد"}},
          {"collection_material_types.delete", {"Delete Material Types", "উপকরণের ধরন মুছুন", "حذف أنواع المواد"}},
          {"collection_material_types.settings",
           {"Update Material Type Settings", "উপকরণের ধরনের সেটিংস হালনাগাদ করুন", "تحديث إعدادات أنواع المواد"}}}},
        {"visitors",
         {"Visitor Desk", "ভিজিটর ডেস্ক", "مكتب الزوار"},
         {{"visitors.view", {"View Visitor Desk", "ভিজিটর ডেস্ক দেখুন", "عرض مكتب الزوار"}},
          {"visitors.entry.record",
           {"Record Visitor Entries", "দর্শনার্থীর প্রবেশ নথিভুক্ত করুন", "تسجيل دخول الزوار"}},
          {"visitors.exit.record", {"Record Visitor Exits", "দর্শনার্থীর প্রস্থান নথিভুক্ত করুন", "تسجيل خروج الزوار"}},
          {"visitors.records.correct",
           {"Correct Visit Records", "পরিদর্শনের রেকর্ড সংশোধন করুন", "تصحيح سجلات الزيارات"}},
          {"visitors.records.delete", {"Delete Visit Records", "পরিদর্শনের রেকর্ড মুছুন", "حذف سجلات الزيارات"}},
          {"visitors.reports.view", {"View Visitor Reports", "দর্শনার্থী প্রতিবেদন দেখুন", "عرض تقارير الزوار"}}}},
        {"module_reports",
         {"Module Reports", "মডিউল প্রতিবেদন", "تقارير الوحدات"},
         {{"collection_reports.view",
           {"View Collection Reports", "সংগ্রহের প্রতিবেদন দেখুন", "عرض تقارير المجموعات"}},
          {"collection_reports.export",
           {"Export Collection Reports", "সংগ্রহের প্রতিবেদন এক্সপোর্ট করুন", "تصدير تقارير المجموعات"}},
          {"collection_reports.save",
           {"Save Collection Report Views", "সংগ্রহের প্রতিবেদনের ভিউ সংরক্ষণ করুন", "حفظ عروض تقارير المجموعات"}},
          {"circulation_reports.view",
           {"View Circulation Reports", "সার্কুলেশন প্রতিবেদন দেখুন", "عرض تقارير الإعارة"}},
          {"circulation_reports.export",
           {"Export Circulation Reports", "সার্কুলেশন প্রতিবেদন এক্সপোর্ট করুন", "تصدير تقارير الإعارة"}},
          {"circulation_reports.save",
           {"Save Circulation Report Views", "সার্কুলেশন প্রতিবেদনের ভিউ সংরক্ষণ করুন", "حفظ عروض تقارير الإعارة"}},
          {"member_reports.view", {"View Member Reports", "সদস্য প্রতিবেদন দেখুন", "عرض تقارير الأعضاء"}},
          {"member_reports.export",
           {"Export Member Reports", "সদস্য প্রতিবেদন এক্সপোর্ট করুন", "تصدير تقارير الأعضاء"}},
          {"member_reports.save",
           {"Save Member Report Views", "সদস্য প্রতিবেদনের ভিউ সংরক্ষণ করুন", "حفظ عروض تقارير الأعضاء"}},
          {"accounts_reports.view",
           {"View Accounts Module Reports", "হিসাব মডিউলের প্রতিবেদন দেখুন", "عرض تقارير وحدة الحسابات"}},
          {"accounts_reports.export",
           {"Export Accounts Module Reports", "হিসাব মডিউলের প্রতিবেদন এক্সপোর্ট করুন", "تصدير تقارير وحدة الحسابات"}},
          {"accounts_reports.save",
           {"Save Accounts Module Report Views", "হিসাব মডিউলের প্রতিবেদনের ভিউ সংরক্ষণ করুন",
            "حفظ عروض تقارير وحدة الحسابات"}}}},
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
