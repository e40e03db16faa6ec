#include "core/localization/app_localizations_bn.h"

#include "core/localization/plural_forms.h"

namespace shelvora {

AppLocalizationsBn::AppLocalizationsBn() : AppLocalizations("bn") {}

AppLanguage AppLocalizationsBn::language() const { return AppLanguage::Bengali; }

// Shared messages: why the cloud service cannot be reached (network diagnostics)
std::string_view AppLocalizationsBn::common_internetConnectionRequired() const { return "ইন্টারনেট সংযোগ প্রয়োজন"; }
std::string_view AppLocalizationsBn::common_errorSecurityBlock() const { return "স্থানীয় নিরাপত্তা বা ফায়ারওয়াল সংযোগটি ব্লক করেছে।"; }
std::string_view AppLocalizationsBn::common_errorServiceUnavailable() const { return "ক্লাউড সেটআপ পরিষেবা সাময়িকভাবে অপ্রাপ্য বা রক্ষণাবেক্ষণে রয়েছে।"; }
std::string_view AppLocalizationsBn::common_errorServerNotFound() const { return "সার্ভার URL খুঁজে পাওয়া যায়নি। ঠিকানাটি পরীক্ষা করুন।"; }
std::string_view AppLocalizationsBn::common_errorTimeout() const { return "সংযোগের সময় শেষ হয়েছে। ধীর নেটওয়ার্ক বা সার্ভারের ব্যস্ততার কারণে এটি হতে পারে।"; }
std::string_view AppLocalizationsBn::common_errorRequestRefused() const { return "সার্ভারে পৌঁছানো গেছে, কিন্তু সংযোগ প্রত্যাখ্যান করা হয়েছে। URL এবং আপনার তথ্য পরীক্ষা করুন।"; }
std::string_view AppLocalizationsBn::common_connectionFailed() const { return "সংযোগ ব্যর্থ হয়েছে। URL এবং ইন্টারনেট সংযোগ পরীক্ষা করুন।"; }
std::string_view AppLocalizationsBn::startup_alreadyRunning() const { return "Shelvora ইতিমধ্যে চলছে।"; }

// Accession register
std::string_view AppLocalizationsBn::accessionRegister_title() const { return "অ্যাকসেশন রেজিস্টার"; }

// Accounts
std::string_view AppLocalizationsBn::accounts_desk() const { return "অ্যাকাউন্ট ডেস্ক"; }
std::string_view AppLocalizationsBn::accounts_donations() const { return "অনুদান"; }
std::string_view AppLocalizationsBn::accounts_expenses() const { return "খরচ"; }
std::string_view AppLocalizationsBn::accounts_invoices() const { return "ইনভয়েস"; }
std::string_view AppLocalizationsBn::accounts_manager() const { return "অ্যাকাউন্টস ম্যানেজার"; }

// Acquisitions
std::string_view AppLocalizationsBn::acquisitions_title() const { return "সংগ্রহ ক্রয় ব্যবস্থাপনা"; }

// Operational analytics
std::string_view AppLocalizationsBn::analytics_title() const { return "কার্যক্রম বিশ্লেষণ"; }

// Audit history dialog
std::string_view AppLocalizationsBn::audit_subtitle() const { return "কে কখন এই রেকর্ড পরিবর্তন করেছেন তা দেখুন।"; }
std::string_view AppLocalizationsBn::audit_loadFailed() const { return "নিরীক্ষা ইতিহাস লোড করা যায়নি।"; }
std::string_view AppLocalizationsBn::audit_deleteFailed() const { return "নিরীক্ষা এন্ট্রি মুছে ফেলা যায়নি।"; }
std::string_view AppLocalizationsBn::audit_deleteEntry() const { return "নিরীক্ষা এন্ট্রি মুছুন"; }
std::string_view AppLocalizationsBn::audit_deleteConfirm() const { return "এই নিরীক্ষা এন্ট্রি মুছবেন?"; }
std::string_view AppLocalizationsBn::audit_cancel() const { return "বাতিল"; }
std::string_view AppLocalizationsBn::audit_delete() const { return "মুছুন"; }
std::string_view AppLocalizationsBn::audit_loading() const { return "লোড হচ্ছে..."; }
std::string_view AppLocalizationsBn::audit_empty() const { return "এই রেকর্ডের জন্য এখনও কোনো নিরীক্ষা ইতিহাস নেই।"; }
std::string_view AppLocalizationsBn::audit_close() const { return "বন্ধ করুন"; }
std::string_view AppLocalizationsBn::audit_noFieldChanges() const { return "কোনো ঘর-স্তরের পরিবর্তন রেকর্ড হয়নি।"; }
std::string_view AppLocalizationsBn::audit_eventCreated() const { return "তৈরি হয়েছে"; }
std::string_view AppLocalizationsBn::audit_eventUpdated() const { return "হালনাগাদ হয়েছে"; }
std::string_view AppLocalizationsBn::audit_eventDeleted() const { return "মুছে ফেলা হয়েছে"; }
std::string_view AppLocalizationsBn::audit_eventMigrated() const { return "আগের ডেটাবেস থেকে স্থানান্তরিত"; }
std::string_view AppLocalizationsBn::audit_system() const { return "সিস্টেম"; }
std::string_view AppLocalizationsBn::audit_before() const { return "আগে"; }
std::string_view AppLocalizationsBn::audit_after() const { return "পরে"; }
std::string_view AppLocalizationsBn::audit_notAvailable() const { return "প্রযোজ্য নয়"; }
std::string_view AppLocalizationsBn::audit_yes() const { return "হ্যাঁ"; }
std::string_view AppLocalizationsBn::audit_no() const { return "না"; }
std::string_view AppLocalizationsBn::audit_unknownUser() const { return "অজানা ব্যবহারকারী"; }
std::string_view AppLocalizationsBn::audit_userDetails() const { return "ব্যবহারকারীর বিবরণ"; }
std::string_view AppLocalizationsBn::audit_userId() const { return "ব্যবহারকারী আইডি"; }
std::string_view AppLocalizationsBn::audit_email() const { return "ইমেইল"; }
std::string_view AppLocalizationsBn::audit_role() const { return "ভূমিকা"; }
std::string_view AppLocalizationsBn::audit_designation() const { return "পদবি"; }
std::string_view AppLocalizationsBn::audit_admin() const { return "অ্যাডমিন"; }

// Calendar
std::string_view AppLocalizationsBn::calendar_title() const { return "ক্যালেন্ডার"; }

// Circulation menu
std::string_view AppLocalizationsBn::circulationMenu_activeLoans() const { return "সক্রিয় ঋণ"; }
std::string_view AppLocalizationsBn::circulationMenu_desk() const { return "সার্কুলেশন ডেস্ক"; }
std::string_view AppLocalizationsBn::circulationMenu_exceptions() const { return "বকেয়া"; }
std::string_view AppLocalizationsBn::circulationMenu_history() const { return "সার্কুলেশন ইতিহাস"; }
std::string_view AppLocalizationsBn::circulationMenu_manager() const { return "সার্কুলেশন ম্যানেজার"; }
std::string_view AppLocalizationsBn::circulationMenu_reservations() const { return "সংরক্ষণ"; }

// Start-up restore failure
std::string_view AppLocalizationsBn::cloudBackup_startupBlockedTitle() const { return "পুনরুদ্ধারে মনোযোগ প্রয়োজন"; }
std::string_view AppLocalizationsBn::cloudBackup_startupBlockedBody() const { return "Shelvora নিরাপদে পুনরুদ্ধার শেষ করতে পারেনি। আপনার পুনরুদ্ধারের কপিগুলো রাখা হয়েছে। আবার চেষ্টা করতে পুনরায় চালু করুন অথবা প্রতিষ্ঠানের প্রশাসকের সঙ্গে যোগাযোগ করুন।"; }
std::string_view AppLocalizationsBn::cloudBackup_restartApp() const { return "Shelvora পুনরায় চালু করুন"; }

// Collection manager
std::string_view AppLocalizationsBn::collectionManager_menu() const { return "কালেকশন ম্যানেজার"; }

// Material types
std::string_view AppLocalizationsBn::collectionMaterialTypes_title() const { return "উপকরণের ধরন"; }

// Shared controls: notifications, confirmation, preference menus, view switches
std::string_view AppLocalizationsBn::controls_close() const { return "বন্ধ করুন"; }
std::string_view AppLocalizationsBn::controls_theme() const { return "থিম"; }
std::string_view AppLocalizationsBn::controls_themeLight() const { return "লাইট মোড"; }
std::string_view AppLocalizationsBn::controls_themeDark() const { return "ডার্ক মোড"; }
std::string_view AppLocalizationsBn::controls_themeSystem() const { return "সিস্টেম"; }
std::string_view AppLocalizationsBn::controls_selectLanguage() const { return "ভাষা নির্বাচন করুন"; }
std::string_view AppLocalizationsBn::controls_preferenceSaveFailed() const { return "আপনার পছন্দ সংরক্ষণ করা যায়নি। অনুগ্রহ করে আবার চেষ্টা করুন।"; }
std::string_view AppLocalizationsBn::controls_typeExactlyToConfirm() const { return "নিশ্চিত করতে হুবহু লিখুন"; }
std::string_view AppLocalizationsBn::controls_collectionView() const { return "সংগ্রহের দৃশ্য"; }
std::string_view AppLocalizationsBn::controls_tableView() const { return "টেবিল ভিউ"; }
std::string_view AppLocalizationsBn::controls_gridView() const { return "গ্রিড ভিউ"; }
std::string_view AppLocalizationsBn::controls_openImagePreview() const { return "ছবির প্রিভিউ খুলুন"; }
std::string_view AppLocalizationsBn::controls_actions() const { return "অ্যাকশন"; }
std::string_view AppLocalizationsBn::controls_rowsPerPage() const { return "প্রতি পৃষ্ঠায় সারি"; }
std::string_view AppLocalizationsBn::controls_goToPage() const { return "পৃষ্ঠায় যান"; }
std::string_view AppLocalizationsBn::controls_go() const { return "যান"; }
std::string_view AppLocalizationsBn::controls_previousPage() const { return "আগের পৃষ্ঠা"; }
std::string_view AppLocalizationsBn::controls_nextPage() const { return "পরের পৃষ্ঠা"; }
std::string AppLocalizationsBn::controls_pageOf(int page, int pageCount) const {
    return "পৃষ্ঠা " + std::to_string(page) + " / " + std::to_string(pageCount);
}
std::string AppLocalizationsBn::controls_records(long long count) const {
    return pluralText(AppLanguage::Bengali, {"{count}টি রেকর্ড", "{count}টি রেকর্ড"}, count);
}

// Collections
std::string_view AppLocalizationsBn::collections_printLabels() const { return "লেবেল প্রিন্ট"; }
std::string_view AppLocalizationsBn::collections_title() const { return "সংগ্রহ"; }
std::string AppLocalizationsBn::collections_deleteSelectedFailed(std::string_view error) const {
    return "নির্বাচিত আইটেম মুছতে ব্যর্থ: " + std::string(error);
}

// Dashboard shell and its help menu
std::string_view AppLocalizationsBn::dashboard_about() const { return "সম্পর্কে"; }
std::string_view AppLocalizationsBn::dashboard_dashboardSidebarTitle() const { return "ড্যাশবোর্ড"; }
std::string_view AppLocalizationsBn::dashboard_help() const { return "সাহায্য"; }
std::string_view AppLocalizationsBn::dashboard_helpCommunity() const { return "কমিউনিটি"; }
std::string_view AppLocalizationsBn::dashboard_helpContact() const { return "যোগাযোগ করুন"; }
std::string_view AppLocalizationsBn::dashboard_helpGuide() const { return "গাইড"; }
std::string_view AppLocalizationsBn::dashboard_helpSupport() const { return "সহায়তা"; }
std::string_view AppLocalizationsBn::dashboard_softwareInfo() const { return "সফটওয়্যার তথ্য"; }

// Mode migration
std::string_view AppLocalizationsBn::dataMigration_title() const { return "মোড স্থানান্তর"; }

// Data quality
std::string_view AppLocalizationsBn::dataQuality_manager() const { return "অ্যাডভান্সড ম্যানেজার"; }
std::string_view AppLocalizationsBn::dataQuality_title() const { return "ডেটা-গুণমান কেন্দ্র"; }

// Database
std::string_view AppLocalizationsBn::database_title() const { return "ডেটাবেস"; }

// Interlibrary loans
std::string_view AppLocalizationsBn::ill_title() const { return "আন্তঃগ্রন্থাগার ঋণ"; }

// Library cards
std::string_view AppLocalizationsBn::libraryCards_title() const { return "লাইব্রেরি কার্ড"; }

// Library manager
std::string_view AppLocalizationsBn::libraryManager_menu() const { return "লাইব্রেরি ম্যানেজার"; }

// Shelf locations
std::string_view AppLocalizationsBn::locations_title() const { return "শেলফ লোকেশন"; }

// Member manager
std::string_view AppLocalizationsBn::memberManager_menu() const { return "সদস্য ম্যানেজার"; }

// Member service requests
std::string_view AppLocalizationsBn::memberServiceRequests_title() const { return "সদস্য সেবার অনুরোধ"; }

// Member types
std::string_view AppLocalizationsBn::memberTypes_title() const { return "সদস্যের ধরন"; }

// Members
std::string_view AppLocalizationsBn::members_title() const { return "সদস্য"; }

// Membership plans
std::string_view AppLocalizationsBn::membershipPlans_title() const { return "সদস্যতা পরিকল্পনা"; }

// Migration remap
std::string_view AppLocalizationsBn::migrationRemap_title() const { return "মাইগ্রেশন রিম্যাপ"; }

// Navigation hub
std::string_view AppLocalizationsBn::navigationHub_all() const { return "সব"; }
std::string_view AppLocalizationsBn::navigationHub_customizeQuick() const { return "দ্রুত মেনু সাজান"; }
std::string_view AppLocalizationsBn::navigationHub_quick() const { return "দ্রুত"; }
std::string_view AppLocalizationsBn::navigationHub_reportsTitle() const { return "প্রতিবেদন"; }
std::string_view AppLocalizationsBn::navigationHub_searchTitle() const { return "অনুসন্ধান"; }

// Notifications
std::string_view AppLocalizationsBn::notification_title() const { return "নোটিফিকেশন ব্যবস্থাপনা"; }

// OPAC settings
std::string_view AppLocalizationsBn::opacSettings_title() const { return "OPAC"; }

// Pending registrations
std::string_view AppLocalizationsBn::pendingRegistrations_title() const { return "মুলতুবি নিবন্ধন"; }

// Periodicals
std::string_view AppLocalizationsBn::periodicals_register() const { return "সাময়িকী রেজিস্টার"; }
std::string_view AppLocalizationsBn::periodicals_title() const { return "সাময়িকী"; }

// Public page
std::string_view AppLocalizationsBn::publicPage_title() const { return "পাবলিক পেজ"; }

// Reading room
std::string_view AppLocalizationsBn::readingRoom_checkInOut() const { return "চেক-ইন / চেক-আউট"; }
std::string_view AppLocalizationsBn::readingRoom_reservations() const { return "বুকিং"; }
std::string_view AppLocalizationsBn::readingRoom_rooms() const { return "কক্ষ / এলাকা"; }
std::string_view AppLocalizationsBn::readingRoom_settings() const { return "সেটিংস"; }
std::string_view AppLocalizationsBn::readingRoom_tablesSeats() const { return "টেবিল / আসন"; }
std::string_view AppLocalizationsBn::readingRoom_title() const { return "পাঠকক্ষ"; }

// Environment repair
std::string_view AppLocalizationsBn::repair_windowTitle() const { return "Brevant Shelvora - পরিবেশ মেরামত"; }
std::string_view AppLocalizationsBn::repair_title() const { return "পরিবেশ মেরামত করা হচ্ছে"; }
std::string_view AppLocalizationsBn::repair_description() const { return "Shelvora নিরাপদে চালাতে বাধা দিচ্ছে এমন কিছু অনুপস্থিত কম্পোনেন্ট বা অনুমতির সমস্যা শনাক্ত হয়েছে। নিচের আইটেমগুলো সমাধান করুন:"; }
std::string_view AppLocalizationsBn::repair_vcRedistTitle() const { return "ভিজ্যুয়াল C++ পুনরায় বিতরণযোগ্য"; }
std::string_view AppLocalizationsBn::repair_vcRedistDescription() const { return "উচ্চ কর্মক্ষমতার ডাটাবেস অপারেশনের জন্য প্রয়োজন।"; }
std::string_view AppLocalizationsBn::repair_vcRedistHowToFix() const { return "Microsoft Visual C++ Redistributable প্যাকেজ ডাউনলোড ও ইনস্টল করুন। এটি ডাটাবেস ইঞ্জিন সঠিকভাবে চালানোর জন্য প্রয়োজনীয় রানটাইম কম্পোনেন্ট সরবরাহ করে।"; }
std::string_view AppLocalizationsBn::repair_webView2Title() const { return "WebView2 রানটাইম"; }
std::string_view AppLocalizationsBn::repair_webView2Description() const { return "লাইব্রেরি ড্যাশবোর্ড ও রিপোর্ট প্রদর্শনের জন্য প্রয়োজন।"; }
std::string_view AppLocalizationsBn::repair_webView2HowToFix() const { return "ইন্টারঅ্যাকটিভ ড্যাশবোর্ড দেখাতে Microsoft WebView2 Runtime প্রয়োজন। প্রদত্ত লিংক থেকে এটি ডাউনলোড ও ইনস্টল করুন।"; }
std::string_view AppLocalizationsBn::repair_writePermissionsTitle() const { return "রাইট পারমিশন"; }
std::string_view AppLocalizationsBn::repair_writePermissionsDescription() const { return "অ্যাপ্লিকেশনকে তার ডিরেক্টরিতে ডেটা সংরক্ষণের অনুমতি দরকার।"; }
std::string_view AppLocalizationsBn::repair_writePermissionsHowToFix() const { return "Brevant Shelvora-এর ডেটা ডিরেক্টরিতে লেখার অনুমতি দরকার। অ্যাপ্লিকেশনটি অ্যাডমিনিস্ট্রেটর হিসেবে চালান অথবা ProgramData ফোল্ডারে রাইট অ্যাক্সেস নিশ্চিত করুন।"; }
std::string_view AppLocalizationsBn::repair_download() const { return "ডাউনলোড"; }
std::string AppLocalizationsBn::repair_howToFix(std::string_view title) const {
    return "কীভাবে ঠিক করবেন: " + std::string(title);
}
std::string_view AppLocalizationsBn::repair_gotIt() const { return "বুঝেছি"; }
std::string_view AppLocalizationsBn::repair_closeApplication() const { return "অ্যাপ্লিকেশন বন্ধ করুন"; }
std::string_view AppLocalizationsBn::repair_recheckSystem() const { return "সিস্টেম পুনরায় পরীক্ষা করুন"; }
std::string_view AppLocalizationsBn::repair_databaseWindowTitle() const { return "Brevant Shelvora - ডাটাবেস মেরামত"; }
std::string_view AppLocalizationsBn::repair_databaseTitle() const { return "লাইব্রেরির ডাটাবেস খোলা যাচ্ছে না"; }
std::string_view AppLocalizationsBn::repair_databaseUnreadable() const { return "এই কম্পিউটারের ডাটাবেস কী দিয়ে Shelvora লাইব্রেরির ডাটাবেস খুলতে পারেনি। কী-এর সেটিং বদলে গিয়ে থাকতে পারে, অথবা ডাটাবেস ফাইলটি ক্ষতিগ্রস্ত।"; }
std::string_view AppLocalizationsBn::repair_databaseDamaged() const { return "লাইব্রেরির ডাটাবেস ফাইলটি ক্ষতিগ্রস্ত বা অসম্পূর্ণ, তাই Shelvora এটি নিরাপদে খুলতে পারছে না।"; }
std::string_view AppLocalizationsBn::repair_databaseNewerSchema() const { return "লাইব্রেরির ডাটাবেসটি সর্বশেষ Shelvora-এর একটি নতুন ভার্সনে ব্যবহৃত হয়েছে। এই ভার্সন ডেটার ঝুঁকি ছাড়া এটি খুলতে পারে না।"; }
std::string_view AppLocalizationsBn::repair_databaseMigrationFailed() const { return "এই ভার্সনের জন্য Shelvora লাইব্রেরির ডাটাবেস হালনাগাদ করতে পারেনি।"; }
std::string_view AppLocalizationsBn::repair_databaseOther() const { return "Shelvora লাইব্রেরির ডাটাবেস খুলতে পারেনি।"; }
std::string_view AppLocalizationsBn::repair_databaseUntouched() const { return "ডাটাবেস ফাইলটি যেমন ছিল ঠিক তেমনই রাখা হয়েছে।"; }
std::string_view AppLocalizationsBn::repair_databaseWhatToDo() const { return "আপনি যা করতে পারেন:"; }
std::string_view AppLocalizationsBn::repair_databaseCheckKey() const { return "এই কম্পিউটারের ডাটাবেস কী-এর সেটিং যাচাই করুন: এটি অবশ্যই সেই কী হতে হবে যা দিয়ে ডাটাবেসটি তৈরি হয়েছিল (সেটআপের শেষে দেখানো রিকভারি কী)।"; }
std::string_view AppLocalizationsBn::repair_databaseRestoreBackup() const { return "লাইব্রেরির সর্বশেষ ব্যাকআপটি রিস্টোর করুন।"; }
std::string_view AppLocalizationsBn::repair_databaseInstallNewer() const { return "যে নতুন ভার্সনের Shelvora এই ডাটাবেস সর্বশেষ ব্যবহার করেছে, সেটি ইনস্টল করুন।"; }
std::string_view AppLocalizationsBn::repair_databaseContactSupport() const { return "বিস্তারিত কপি করে আপনার সাপোর্ট যোগাযোগে পাঠান।"; }
std::string_view AppLocalizationsBn::repair_databaseDetails() const { return "বিস্তারিত"; }
std::string_view AppLocalizationsBn::repair_copyDetails() const { return "বিস্তারিত কপি করুন"; }
std::string_view AppLocalizationsBn::repair_detailsCopied() const { return "বিস্তারিত ক্লিপবোর্ডে কপি হয়েছে"; }

// Reporting
std::string_view AppLocalizationsBn::reporting_reports() const { return "রিপোর্ট"; }

// Scheduled reporting
std::string_view AppLocalizationsBn::scheduledReporting_title() const { return "নির্ধারিত প্রতিবেদন"; }

// Settings
std::string_view AppLocalizationsBn::settings_organization() const { return "প্রতিষ্ঠান"; }
std::string_view AppLocalizationsBn::settings_softwareUpdate() const { return "সফটওয়্যার আপডেট"; }

// Setup
std::string_view AppLocalizationsBn::setup_systemSettingsTitle() const { return "সিস্টেম সেটিংস"; }
const SetupWizardTexts& AppLocalizationsBn::setupWizard() const { return setupWizardTextsBengali(); }
const SignInTexts& AppLocalizationsBn::signIn() const { return signInTextsBengali(); }
const ProfileAboutTexts& AppLocalizationsBn::profileAbout() const { return profileAboutTextsBengali(); }
const DashboardShellTexts& AppLocalizationsBn::dashboardShell() const { return dashboardShellTextsBengali(); }

// Software update banner, page and dialogs
std::string AppLocalizationsBn::softwareUpdate_available(std::string_view version) const {
    return "Shelvora " + std::string(version) + " পাওয়া যাচ্ছে।";
}
std::string_view AppLocalizationsBn::softwareUpdate_whatsNew() const { return "নতুন কী আছে"; }
std::string_view AppLocalizationsBn::softwareUpdate_updateLater() const { return "পরে আপডেট করুন"; }
std::string_view AppLocalizationsBn::softwareUpdate_updateNow() const { return "এখন আপডেট করুন"; }
std::string_view AppLocalizationsBn::softwareUpdate_startFailed() const { return "নিরাপদভাবে আপডেট শুরু করা যায়নি।"; }
std::string_view AppLocalizationsBn::softwareUpdate_confirmTitle() const { return "আপডেট ইনস্টল করবেন?"; }
std::string_view AppLocalizationsBn::softwareUpdate_confirmMessage() const { return "চালিয়ে যাওয়ার আগে বর্তমান কাজ শেষ করুন। আপডেট ইনস্টলের সময় Shelvora বন্ধ হবে এবং প্রস্তুত হলে আবার খুলবে।"; }
std::string_view AppLocalizationsBn::softwareUpdate_cancel() const { return "বাতিল"; }
std::string_view AppLocalizationsBn::softwareUpdate_close() const { return "বন্ধ করুন"; }
std::string_view AppLocalizationsBn::softwareUpdate_notesUnavailable() const { return "এই আপডেটের রিলিজ নোট পাওয়া যায়নি।"; }
std::string_view AppLocalizationsBn::softwareUpdate_preparing() const { return "আপডেট প্রস্তুত হচ্ছে..."; }
std::string_view AppLocalizationsBn::softwareUpdate_downloadedAll() const { return "আপডেট ডাউনলোড হচ্ছে 100%"; }
std::string_view AppLocalizationsBn::softwareUpdate_downloadComplete() const { return "ডাউনলোড সম্পন্ন। যাচাই করে ইনস্টলার খোলা হচ্ছে..."; }
std::string AppLocalizationsBn::softwareUpdate_downloading(int percent) const {
    return "আপডেট ডাউনলোড হচ্ছে " + std::to_string(percent) + "%";
}
std::string_view AppLocalizationsBn::softwareUpdate_title() const { return "সফটওয়্যার আপডেট"; }
std::string_view AppLocalizationsBn::softwareUpdate_currentVersion() const { return "বর্তমান সংস্করণ"; }
std::string_view AppLocalizationsBn::softwareUpdate_latestVersion() const { return "সর্বশেষ সংস্করণ"; }
std::string_view AppLocalizationsBn::softwareUpdate_checkFailed() const { return "আপডেট পরীক্ষা করা যায়নি। অনলাইনে এসে আবার চেষ্টা করুন।"; }
std::string_view AppLocalizationsBn::softwareUpdate_upToDate() const { return "Shelvora হালনাগাদ আছে। কোনো আপডেট প্রয়োজন নেই।"; }
std::string_view AppLocalizationsBn::softwareUpdate_checkForUpdates() const { return "আপডেট পরীক্ষা করুন"; }
std::string_view AppLocalizationsBn::softwareUpdate_postponed() const { return "পরবর্তীবার সাইন ইন করার পরে আপডেটটি আবার দেখানো হবে।"; }
std::string_view AppLocalizationsBn::softwareUpdate_postponeFailed() const { return "আপডেটটি স্থগিত করা যায়নি। আবার চেষ্টা করুন।"; }
std::string_view AppLocalizationsBn::softwareUpdate_back() const { return "ফিরে যান"; }

// Splash screen
std::string AppLocalizationsBn::splash_version(std::string_view version) const {
    return "ভার্সন " + std::string(version);
}
std::string_view AppLocalizationsBn::splash_initializing() const { return "প্রস্তুত হচ্ছে..."; }
std::string_view AppLocalizationsBn::splash_openingDatabase() const { return "লাইব্রেরির ডেটাবেস খোলা হচ্ছে..."; }
std::string_view AppLocalizationsBn::splash_diagnosticModeOn() const { return "সিস্টেম ডায়াগনস্টিক মোড: চালু"; }
std::string_view AppLocalizationsBn::splash_diagnosticModeOff() const { return "সিস্টেম ডায়াগনস্টিক মোড: বন্ধ"; }
std::string_view AppLocalizationsBn::splash_maintenanceRequired() const { return "সিস্টেম রক্ষণাবেক্ষণ প্রয়োজন। সাপোর্টে যোগাযোগ করুন।"; }

// Staff accounts
std::string_view AppLocalizationsBn::staffAccounts_menu() const { return "স্টাফ অ্যাকাউন্ট"; }

// Staff roles
std::string_view AppLocalizationsBn::staffRoles_menu() const { return "স্টাফ ভূমিকা"; }

// Start-up placeholders for screens of later versions
std::string_view AppLocalizationsBn::startupPlaceholder_setupTitle() const { return "প্রথমবারের সেটআপ"; }
std::string_view AppLocalizationsBn::startupPlaceholder_loginTitle() const { return "সাইন ইন"; }
std::string_view AppLocalizationsBn::startupPlaceholder_dashboardTitle() const { return "ড্যাশবোর্ড"; }
std::string_view AppLocalizationsBn::startupPlaceholder_notAvailable() const { return "এই স্ক্রিনটি এই সংস্করণে এখনো উপলব্ধ নয়।"; }

// Visitor desk
std::string_view AppLocalizationsBn::visitor_desk() const { return "ভিজিটর ডেস্ক"; }
std::string_view AppLocalizationsBn::visitor_history() const { return "পরিদর্শনের ইতিহাস"; }
std::string_view AppLocalizationsBn::visitor_insideTitle() const { return "বর্তমানে ভিতরে"; }
std::string_view AppLocalizationsBn::visitor_title() const { return "ভিজিটর ম্যানেজার"; }

}  // namespace shelvora
