#include "core/localization/app_localizations_ar.h"

namespace shelvora {

AppLocalizationsAr::AppLocalizationsAr() : AppLocalizations("ar") {}

AppLanguage AppLocalizationsAr::language() const { return AppLanguage::Arabic; }

// Shared messages: why the cloud service cannot be reached (network diagnostics)
std::string_view AppLocalizationsAr::common_internetConnectionRequired() const { return "اتصال الإنترنت مطلوب"; }
std::string_view AppLocalizationsAr::common_errorSecurityBlock() const { return "تم حظر الاتصال بواسطة الأمان المحلي أو جدار الحماية."; }
std::string_view AppLocalizationsAr::common_errorServiceUnavailable() const { return "خدمة الإعداد السحابي غير متاحة مؤقتًا أو قيد الصيانة."; }
std::string_view AppLocalizationsAr::common_errorServerNotFound() const { return "تعذر العثور على رابط الخادم. يرجى التحقق من العنوان."; }
std::string_view AppLocalizationsAr::common_errorTimeout() const { return "انتهت مهلة محاولة الاتصال. قد يكون السبب بطء الشبكة أو ازدحام الخادم."; }
std::string_view AppLocalizationsAr::common_errorRequestRefused() const { return "تم الوصول إلى الخادم، لكنه رفض الاتصال. يرجى التحقق من الرابط وبياناتك."; }
std::string_view AppLocalizationsAr::common_connectionFailed() const { return "فشل الاتصال. يرجى التحقق من الرابط والإنترنت."; }

// Accession register
std::string_view AppLocalizationsAr::accessionRegister_title() const { return "سجل القيد"; }

// Accounts
std::string_view AppLocalizationsAr::accounts_desk() const { return "مكتب الحسابات"; }
std::string_view AppLocalizationsAr::accounts_donations() const { return "التبرعات"; }
std::string_view AppLocalizationsAr::accounts_expenses() const { return "المصروفات"; }
std::string_view AppLocalizationsAr::accounts_invoices() const { return "الفواتير"; }
std::string_view AppLocalizationsAr::accounts_manager() const { return "مدير الحسابات"; }

// Acquisitions
std::string_view AppLocalizationsAr::acquisitions_title() const { return "إدارة الاقتناء"; }

// Operational analytics
std::string_view AppLocalizationsAr::analytics_title() const { return "تحليلات العمليات"; }

// Calendar
std::string_view AppLocalizationsAr::calendar_title() const { return "التقويم"; }

// Circulation menu
std::string_view AppLocalizationsAr::circulationMenu_activeLoans() const { return "الإعارات النشطة"; }
std::string_view AppLocalizationsAr::circulationMenu_desk() const { return "مكتب الإعارة"; }
std::string_view AppLocalizationsAr::circulationMenu_exceptions() const { return "المتأخرات"; }
std::string_view AppLocalizationsAr::circulationMenu_history() const { return "سجل الإعارة"; }
std::string_view AppLocalizationsAr::circulationMenu_manager() const { return "إدارة الإعارة"; }
std::string_view AppLocalizationsAr::circulationMenu_reservations() const { return "الحجوزات"; }

// Collection manager
std::string_view AppLocalizationsAr::collectionManager_menu() const { return "مدير المجموعات"; }

// Material types
std::string_view AppLocalizationsAr::collectionMaterialTypes_title() const { return "أنواع المواد"; }

// Collections
std::string_view AppLocalizationsAr::collections_printLabels() const { return "طباعة الملصقات"; }
std::string_view AppLocalizationsAr::collections_title() const { return "المجموعات"; }
std::string AppLocalizationsAr::collections_deleteSelectedFailed(std::string_view error) const {
    return "تعذر حذف المواد المحددة: " + std::string(error);
}

// Dashboard shell and its help menu
std::string_view AppLocalizationsAr::dashboard_about() const { return "حول"; }
std::string_view AppLocalizationsAr::dashboard_dashboardSidebarTitle() const { return "لوحة التحكم"; }
std::string_view AppLocalizationsAr::dashboard_help() const { return "المساعدة"; }
std::string_view AppLocalizationsAr::dashboard_helpCommunity() const { return "المجتمع"; }
std::string_view AppLocalizationsAr::dashboard_helpContact() const { return "اتصل بنا"; }
std::string_view AppLocalizationsAr::dashboard_helpGuide() const { return "الدليل"; }
std::string_view AppLocalizationsAr::dashboard_helpSupport() const { return "الدعم"; }
std::string_view AppLocalizationsAr::dashboard_softwareInfo() const { return "معلومات البرنامج"; }

// Mode migration
std::string_view AppLocalizationsAr::dataMigration_title() const { return "ترحيل الوضع"; }

// Data quality
std::string_view AppLocalizationsAr::dataQuality_manager() const { return "الإدارة المتقدمة"; }
std::string_view AppLocalizationsAr::dataQuality_title() const { return "مركز جودة البيانات"; }

// Database
std::string_view AppLocalizationsAr::database_title() const { return "قاعدة البيانات"; }

// Interlibrary loans
std::string_view AppLocalizationsAr::ill_title() const { return "الإعارة بين المكتبات"; }

// Library cards
std::string_view AppLocalizationsAr::libraryCards_title() const { return "بطاقات المكتبة"; }

// Library manager
std::string_view AppLocalizationsAr::libraryManager_menu() const { return "مدير المكتبات"; }

// Shelf locations
std::string_view AppLocalizationsAr::locations_title() const { return "مواقع الرفوف"; }

// Member manager
std::string_view AppLocalizationsAr::memberManager_menu() const { return "إدارة الأعضاء"; }

// Member service requests
std::string_view AppLocalizationsAr::memberServiceRequests_title() const { return "طلبات خدمات الأعضاء"; }

// Member types
std::string_view AppLocalizationsAr::memberTypes_title() const { return "أنواع الأعضاء"; }

// Members
std::string_view AppLocalizationsAr::members_title() const { return "أعضاء"; }

// Membership plans
std::string_view AppLocalizationsAr::membershipPlans_title() const { return "خطط العضوية"; }

// Migration remap
std::string_view AppLocalizationsAr::migrationRemap_title() const { return "إعادة تعيين الترحيل"; }

// Navigation hub
std::string_view AppLocalizationsAr::navigationHub_all() const { return "الكل"; }
std::string_view AppLocalizationsAr::navigationHub_customizeQuick() const { return "تخصيص القائمة السريعة"; }
std::string_view AppLocalizationsAr::navigationHub_quick() const { return "سريع"; }
std::string_view AppLocalizationsAr::navigationHub_reportsTitle() const { return "التقارير"; }
std::string_view AppLocalizationsAr::navigationHub_searchTitle() const { return "البحث"; }

// Notifications
std::string_view AppLocalizationsAr::notification_title() const { return "إدارة الإشعارات"; }

// OPAC settings
std::string_view AppLocalizationsAr::opacSettings_title() const { return "OPAC"; }

// Pending registrations
std::string_view AppLocalizationsAr::pendingRegistrations_title() const { return "طلبات التسجيل المعلقة"; }

// Periodicals
std::string_view AppLocalizationsAr::periodicals_register() const { return "سجل الدوريات"; }
std::string_view AppLocalizationsAr::periodicals_title() const { return "الدوريات"; }

// Public page
std::string_view AppLocalizationsAr::publicPage_title() const { return "الصفحة العامة"; }

// Reading room
std::string_view AppLocalizationsAr::readingRoom_checkInOut() const { return "دخول القاعة / مغادرة القاعة"; }
std::string_view AppLocalizationsAr::readingRoom_reservations() const { return "الحجوزات"; }
std::string_view AppLocalizationsAr::readingRoom_rooms() const { return "القاعات / المناطق"; }
std::string_view AppLocalizationsAr::readingRoom_settings() const { return "الإعدادات"; }
std::string_view AppLocalizationsAr::readingRoom_tablesSeats() const { return "الطاولات / المقاعد"; }
std::string_view AppLocalizationsAr::readingRoom_title() const { return "قاعة القراءة"; }

// Reporting
std::string_view AppLocalizationsAr::reporting_reports() const { return "التقارير"; }

// Scheduled reporting
std::string_view AppLocalizationsAr::scheduledReporting_title() const { return "التقارير المجدولة"; }

// Settings
std::string_view AppLocalizationsAr::settings_organization() const { return "المؤسسة"; }
std::string_view AppLocalizationsAr::settings_softwareUpdate() const { return "تحديث البرنامج"; }

// Setup
std::string_view AppLocalizationsAr::setup_systemSettingsTitle() const { return "إعدادات النظام"; }

// Staff accounts
std::string_view AppLocalizationsAr::staffAccounts_menu() const { return "حسابات الموظفين"; }

// Staff roles
std::string_view AppLocalizationsAr::staffRoles_menu() const { return "أدوار الموظفين"; }

// Visitor desk
std::string_view AppLocalizationsAr::visitor_desk() const { return "مكتب الزوار"; }
std::string_view AppLocalizationsAr::visitor_history() const { return "سجل الزيارات"; }
std::string_view AppLocalizationsAr::visitor_insideTitle() const { return "الموجودون حالياً"; }
std::string_view AppLocalizationsAr::visitor_title() const { return "إدارة الزوار"; }

}  // namespace shelvora
