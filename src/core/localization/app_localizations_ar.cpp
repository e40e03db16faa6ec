#include "core/localization/app_localizations_ar.h"

#include "core/localization/plural_forms.h"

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
std::string_view AppLocalizationsAr::startup_alreadyRunning() const { return "Shelvora قيد التشغيل بالفعل."; }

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

// Audit history dialog
std::string_view AppLocalizationsAr::audit_subtitle() const { return "راجع من غيّر هذا السجل ومتى."; }
std::string_view AppLocalizationsAr::audit_loadFailed() const { return "تعذر تحميل سجل التدقيق."; }
std::string_view AppLocalizationsAr::audit_deleteFailed() const { return "تعذر حذف إدخال التدقيق."; }
std::string_view AppLocalizationsAr::audit_deleteEntry() const { return "حذف إدخال التدقيق"; }
std::string_view AppLocalizationsAr::audit_deleteConfirm() const { return "هل تريد حذف إدخال التدقيق هذا؟"; }
std::string_view AppLocalizationsAr::audit_cancel() const { return "إلغاء"; }
std::string_view AppLocalizationsAr::audit_delete() const { return "حذف"; }
std::string_view AppLocalizationsAr::audit_loading() const { return "جارٍ التحميل..."; }
std::string_view AppLocalizationsAr::audit_empty() const { return "لا يوجد سجل تدقيق لهذا السجل بعد."; }
std::string_view AppLocalizationsAr::audit_close() const { return "إغلاق"; }
std::string_view AppLocalizationsAr::audit_noFieldChanges() const { return "لم تُسجَّل تغييرات على مستوى الحقول."; }
std::string_view AppLocalizationsAr::audit_eventCreated() const { return "تم الإنشاء"; }
std::string_view AppLocalizationsAr::audit_eventUpdated() const { return "تم التحديث"; }
std::string_view AppLocalizationsAr::audit_eventDeleted() const { return "تم الحذف"; }
std::string_view AppLocalizationsAr::audit_eventMigrated() const { return "مُرحَّل من قاعدة البيانات السابقة"; }
std::string_view AppLocalizationsAr::audit_system() const { return "النظام"; }
std::string_view AppLocalizationsAr::audit_before() const { return "قبل"; }
std::string_view AppLocalizationsAr::audit_after() const { return "بعد"; }
std::string_view AppLocalizationsAr::audit_notAvailable() const { return "غير متاح"; }
std::string_view AppLocalizationsAr::audit_yes() const { return "نعم"; }
std::string_view AppLocalizationsAr::audit_no() const { return "لا"; }
std::string_view AppLocalizationsAr::audit_unknownUser() const { return "مستخدم غير معروف"; }
std::string_view AppLocalizationsAr::audit_userDetails() const { return "تفاصيل المستخدم"; }
std::string_view AppLocalizationsAr::audit_userId() const { return "معرّف المستخدم"; }
std::string_view AppLocalizationsAr::audit_email() const { return "البريد الإلكتروني"; }
std::string_view AppLocalizationsAr::audit_role() const { return "الدور"; }
std::string_view AppLocalizationsAr::audit_designation() const { return "المسمى الوظيفي"; }
std::string_view AppLocalizationsAr::audit_admin() const { return "المسؤول"; }

// Calendar
std::string_view AppLocalizationsAr::calendar_title() const { return "التقويم"; }

// Circulation menu
std::string_view AppLocalizationsAr::circulationMenu_activeLoans() const { return "الإعارات النشطة"; }
std::string_view AppLocalizationsAr::circulationMenu_desk() const { return "مكتب الإعارة"; }
std::string_view AppLocalizationsAr::circulationMenu_exceptions() const { return "المتأخرات"; }
std::string_view AppLocalizationsAr::circulationMenu_history() const { return "سجل الإعارة"; }
std::string_view AppLocalizationsAr::circulationMenu_manager() const { return "إدارة الإعارة"; }
std::string_view AppLocalizationsAr::circulationMenu_reservations() const { return "الحجوزات"; }

// Start-up restore failure
std::string_view AppLocalizationsAr::cloudBackup_startupBlockedTitle() const { return "الاسترداد يحتاج إلى متابعة"; }
std::string_view AppLocalizationsAr::cloudBackup_startupBlockedBody() const { return "تعذر على Shelvora إكمال الاسترداد بأمان. تم الاحتفاظ بنسخ الاسترداد. أعد التشغيل للمحاولة مجددًا أو تواصل مع مسؤول مؤسستك."; }
std::string_view AppLocalizationsAr::cloudBackup_restartApp() const { return "إعادة تشغيل Shelvora"; }

// Collection manager
std::string_view AppLocalizationsAr::collectionManager_menu() const { return "مدير المجموعات"; }

// Material types
std::string_view AppLocalizationsAr::collectionMaterialTypes_title() const { return "أنواع المواد"; }

// Shared controls: notifications, confirmation, preference menus, view switches
std::string_view AppLocalizationsAr::controls_close() const { return "إغلاق"; }
std::string_view AppLocalizationsAr::controls_theme() const { return "المظهر"; }
std::string_view AppLocalizationsAr::controls_themeLight() const { return "الوضع الفاتح"; }
std::string_view AppLocalizationsAr::controls_themeDark() const { return "الوضع الداكن"; }
std::string_view AppLocalizationsAr::controls_themeSystem() const { return "النظام"; }
std::string_view AppLocalizationsAr::controls_selectLanguage() const { return "اختر اللغة"; }
std::string_view AppLocalizationsAr::controls_preferenceSaveFailed() const { return "تعذر حفظ تفضيلك. يرجى المحاولة مرة أخرى."; }
std::string_view AppLocalizationsAr::controls_typeExactlyToConfirm() const { return "اكتب النص كما هو تماماً للتأكيد"; }
std::string_view AppLocalizationsAr::controls_collectionView() const { return "طريقة عرض المجموعة"; }
std::string_view AppLocalizationsAr::controls_tableView() const { return "عرض الجدول"; }
std::string_view AppLocalizationsAr::controls_gridView() const { return "عرض الشبكة"; }
std::string_view AppLocalizationsAr::controls_openImagePreview() const { return "فتح معاينة الصورة"; }
std::string_view AppLocalizationsAr::controls_actions() const { return "الإجراءات"; }
std::string_view AppLocalizationsAr::controls_rowsPerPage() const { return "صفوف لكل صفحة"; }
std::string_view AppLocalizationsAr::controls_goToPage() const { return "انتقل إلى الصفحة"; }
std::string_view AppLocalizationsAr::controls_go() const { return "انتقال"; }
std::string_view AppLocalizationsAr::controls_previousPage() const { return "الصفحة السابقة"; }
std::string_view AppLocalizationsAr::controls_nextPage() const { return "الصفحة التالية"; }
std::string AppLocalizationsAr::controls_pageOf(int page, int pageCount) const {
    return "الصفحة " + std::to_string(page) + " من " + std::to_string(pageCount);
}
std::string AppLocalizationsAr::controls_records(long long count) const {
    return pluralText(AppLanguage::Arabic,
                      {"سجل واحد", "{count} سجل", "{count} سجل", "سجلان", "{count} سجلات", "{count} سجلًا"}, count);
}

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
std::string_view AppLocalizationsAr::readingRoom_title() const { return "قاعة المطالعة"; }

// Environment repair
std::string_view AppLocalizationsAr::repair_windowTitle() const { return "Brevant Shelvora - إصلاح البيئة"; }
std::string_view AppLocalizationsAr::repair_title() const { return "جار إصلاح البيئة"; }
std::string_view AppLocalizationsAr::repair_description() const { return "اكتشفنا بعض المكونات المفقودة أو مشكلات الأذونات التي تمنع Shelvora من العمل بأمان. يرجى حل العناصر أدناه:"; }
// The marks keep the line right to left and "C++" in one piece: without them the paragraph
// would take its direction from the Latin name, and the "++" would move to the other side of it.
std::string_view AppLocalizationsAr::repair_vcRedistTitle() const { return "\u200FVisual C++\u200E قابل لإعادة التوزيع"; }
std::string_view AppLocalizationsAr::repair_vcRedistDescription() const { return "مطلوب لعمليات قاعدة البيانات عالية الأداء."; }
std::string_view AppLocalizationsAr::repair_vcRedistHowToFix() const { return "يرجى تنزيل وتثبيت حزمة Microsoft Visual C++ Redistributable. توفر هذه الحزمة مكونات التشغيل اللازمة لعمل محرك قاعدة البيانات بشكل صحيح."; }
std::string_view AppLocalizationsAr::repair_webView2Title() const { return "وقت تشغيل WebView2"; }
std::string_view AppLocalizationsAr::repair_webView2Description() const { return "مطلوب لعرض لوحات معلومات وتقارير المكتبة."; }
std::string_view AppLocalizationsAr::repair_webView2HowToFix() const { return "يلزم Microsoft WebView2 Runtime لعرض لوحات المعلومات التفاعلية. يرجى تنزيله وتثبيته من الرابط المقدم."; }
std::string_view AppLocalizationsAr::repair_writePermissionsTitle() const { return "أذونات الكتابة"; }
std::string_view AppLocalizationsAr::repair_writePermissionsDescription() const { return "يحتاج التطبيق إلى إذن لحفظ البيانات في دليله."; }
std::string_view AppLocalizationsAr::repair_writePermissionsHowToFix() const { return "يحتاج Brevant Shelvora إلى إذن للكتابة في دليل البيانات الخاص به. يرجى تشغيل التطبيق كمسؤول أو التأكد من السماح بالكتابة في مجلد ProgramData."; }
std::string_view AppLocalizationsAr::repair_download() const { return "تنزيل"; }
std::string AppLocalizationsAr::repair_howToFix(std::string_view title) const {
    return "كيفية الإصلاح: " + std::string(title);
}
std::string_view AppLocalizationsAr::repair_gotIt() const { return "فهمت"; }
std::string_view AppLocalizationsAr::repair_closeApplication() const { return "إغلاق التطبيق"; }
std::string_view AppLocalizationsAr::repair_recheckSystem() const { return "إعادة فحص النظام"; }
std::string_view AppLocalizationsAr::repair_databaseWindowTitle() const { return "Brevant Shelvora - إصلاح قاعدة البيانات"; }
std::string_view AppLocalizationsAr::repair_databaseTitle() const { return "تعذر فتح قاعدة بيانات المكتبة"; }
std::string_view AppLocalizationsAr::repair_databaseUnreadable() const { return "تعذر على Shelvora فتح قاعدة بيانات المكتبة بمفتاح قاعدة البيانات الخاص بهذا الكمبيوتر. ربما تغير إعداد المفتاح، أو أن ملف قاعدة البيانات تالف."; }
std::string_view AppLocalizationsAr::repair_databaseDamaged() const { return "ملف قاعدة بيانات المكتبة تالف أو غير مكتمل، لذلك لا يستطيع Shelvora فتحه بأمان."; }
std::string_view AppLocalizationsAr::repair_databaseNewerSchema() const { return "استُخدمت قاعدة بيانات المكتبة آخر مرة بإصدار أحدث من Shelvora. لا يستطيع هذا الإصدار فتحها دون تعريض بياناتك للخطر."; }
std::string_view AppLocalizationsAr::repair_databaseMigrationFailed() const { return "تعذر على Shelvora تحديث قاعدة بيانات المكتبة لهذا الإصدار."; }
std::string_view AppLocalizationsAr::repair_databaseOther() const { return "تعذر على Shelvora فتح قاعدة بيانات المكتبة."; }
std::string_view AppLocalizationsAr::repair_databaseUntouched() const { return "تُرك ملف قاعدة البيانات كما كان تماماً."; }
std::string_view AppLocalizationsAr::repair_databaseWhatToDo() const { return "ما يمكنك فعله:"; }
std::string_view AppLocalizationsAr::repair_databaseCheckKey() const { return "تحقق من إعداد مفتاح قاعدة البيانات على هذا الكمبيوتر: يجب أن يكون المفتاح الذي أُنشئت به قاعدة البيانات (مفتاح الاسترداد المعروض في نهاية الإعداد)."; }
std::string_view AppLocalizationsAr::repair_databaseRestoreBackup() const { return "استعد أحدث نسخة احتياطية للمكتبة."; }
std::string_view AppLocalizationsAr::repair_databaseInstallNewer() const { return "ثبّت الإصدار الأحدث من Shelvora الذي استخدم قاعدة البيانات هذه آخر مرة."; }
std::string_view AppLocalizationsAr::repair_databaseContactSupport() const { return "انسخ التفاصيل وأرسلها إلى جهة الدعم لديك."; }
std::string_view AppLocalizationsAr::repair_databaseDetails() const { return "التفاصيل"; }
std::string_view AppLocalizationsAr::repair_copyDetails() const { return "نسخ التفاصيل"; }
std::string_view AppLocalizationsAr::repair_detailsCopied() const { return "نُسخت التفاصيل إلى الحافظة"; }

// Reporting
std::string_view AppLocalizationsAr::reporting_reports() const { return "التقارير"; }

// Scheduled reporting
std::string_view AppLocalizationsAr::scheduledReporting_title() const { return "التقارير المجدولة"; }

// Settings
std::string_view AppLocalizationsAr::settings_organization() const { return "المؤسسة"; }
std::string_view AppLocalizationsAr::settings_softwareUpdate() const { return "تحديث البرنامج"; }

// Setup
std::string_view AppLocalizationsAr::setup_systemSettingsTitle() const { return "إعدادات النظام"; }
const SetupWizardTexts& AppLocalizationsAr::setupWizard() const { return setupWizardTextsArabic(); }
const SignInTexts& AppLocalizationsAr::signIn() const { return signInTextsArabic(); }
const ProfileAboutTexts& AppLocalizationsAr::profileAbout() const { return profileAboutTextsArabic(); }
const DashboardShellTexts& AppLocalizationsAr::dashboardShell() const { return dashboardShellTextsArabic(); }

// Software update banner, page and dialogs
std::string AppLocalizationsAr::softwareUpdate_available(std::string_view version) const {
    return "يتوفر Shelvora " + std::string(version) + ".";
}
std::string_view AppLocalizationsAr::softwareUpdate_whatsNew() const { return "ما الجديد"; }
std::string_view AppLocalizationsAr::softwareUpdate_updateLater() const { return "التحديث لاحقًا"; }
std::string_view AppLocalizationsAr::softwareUpdate_updateNow() const { return "التحديث الآن"; }
std::string_view AppLocalizationsAr::softwareUpdate_startFailed() const { return "تعذر بدء التحديث بأمان."; }
std::string_view AppLocalizationsAr::softwareUpdate_confirmTitle() const { return "تثبيت التحديث؟"; }
std::string_view AppLocalizationsAr::softwareUpdate_confirmMessage() const { return "أكمل أي عمل جارٍ قبل المتابعة. سيُغلق Shelvora أثناء تثبيت التحديث ويُفتح مجددًا عندما يصبح جاهزًا."; }
std::string_view AppLocalizationsAr::softwareUpdate_cancel() const { return "إلغاء"; }
std::string_view AppLocalizationsAr::softwareUpdate_close() const { return "إغلاق"; }
std::string_view AppLocalizationsAr::softwareUpdate_notesUnavailable() const { return "ملاحظات الإصدار غير متاحة لهذا التحديث."; }
std::string_view AppLocalizationsAr::softwareUpdate_preparing() const { return "جارٍ تحضير التحديث..."; }
std::string_view AppLocalizationsAr::softwareUpdate_downloadedAll() const { return "جارٍ تنزيل التحديث 100%"; }
std::string_view AppLocalizationsAr::softwareUpdate_downloadComplete() const { return "اكتمل التنزيل. جارٍ التحقق وفتح المثبّت..."; }
std::string AppLocalizationsAr::softwareUpdate_downloading(int percent) const {
    return "جارٍ تنزيل التحديث " + std::to_string(percent) + "%";
}
std::string_view AppLocalizationsAr::softwareUpdate_title() const { return "تحديث البرنامج"; }
std::string_view AppLocalizationsAr::softwareUpdate_currentVersion() const { return "الإصدار الحالي"; }
std::string_view AppLocalizationsAr::softwareUpdate_latestVersion() const { return "أحدث إصدار"; }
std::string_view AppLocalizationsAr::softwareUpdate_checkFailed() const { return "تعذر التحقق من التحديثات. حاول مرة أخرى عند الاتصال بالإنترنت."; }
std::string_view AppLocalizationsAr::softwareUpdate_upToDate() const { return "Shelvora محدّث. لا يلزم أي تحديث."; }
std::string_view AppLocalizationsAr::softwareUpdate_checkForUpdates() const { return "التحقق من وجود تحديثات"; }
std::string_view AppLocalizationsAr::softwareUpdate_postponed() const { return "سيظهر التحديث مجددًا بعد تسجيل الدخول التالي."; }
std::string_view AppLocalizationsAr::softwareUpdate_postponeFailed() const { return "تعذر تأجيل التحديث. حاول مرة أخرى."; }
std::string_view AppLocalizationsAr::softwareUpdate_back() const { return "رجوع"; }

// Splash screen
std::string AppLocalizationsAr::splash_version(std::string_view version) const {
    return "الإصدار " + std::string(version);
}
std::string_view AppLocalizationsAr::splash_initializing() const { return "جار التهيئة..."; }
std::string_view AppLocalizationsAr::splash_openingDatabase() const { return "جار فتح قاعدة بيانات المكتبة..."; }
std::string_view AppLocalizationsAr::splash_diagnosticModeOn() const { return "وضع تشخيص النظام: تشغيل"; }
std::string_view AppLocalizationsAr::splash_diagnosticModeOff() const { return "وضع تشخيص النظام: إيقاف"; }
std::string_view AppLocalizationsAr::splash_maintenanceRequired() const { return "يلزم إجراء صيانة للنظام. يرجى الاتصال بالدعم."; }

// Staff accounts
std::string_view AppLocalizationsAr::staffAccounts_menu() const { return "حسابات الموظفين"; }

// Staff roles
std::string_view AppLocalizationsAr::staffRoles_menu() const { return "أدوار الموظفين"; }

// Start-up placeholders for screens of later versions
std::string_view AppLocalizationsAr::startupPlaceholder_setupTitle() const { return "الإعداد الأولي"; }
std::string_view AppLocalizationsAr::startupPlaceholder_loginTitle() const { return "تسجيل الدخول"; }
std::string_view AppLocalizationsAr::startupPlaceholder_dashboardTitle() const { return "لوحة التحكم"; }
std::string_view AppLocalizationsAr::startupPlaceholder_notAvailable() const { return "هذه الشاشة غير متاحة في هذا الإصدار بعد."; }

// Visitor desk
std::string_view AppLocalizationsAr::visitor_desk() const { return "مكتب الزوار"; }
std::string_view AppLocalizationsAr::visitor_history() const { return "سجل الزيارات"; }
std::string_view AppLocalizationsAr::visitor_insideTitle() const { return "الموجودون حالياً"; }
std::string_view AppLocalizationsAr::visitor_title() const { return "إدارة الزوار"; }

}  // namespace shelvora
