#include "core/localization/app_localizations_en.h"

#include "core/localization/plural_forms.h"

namespace shelvora {

AppLocalizationsEn::AppLocalizationsEn() : AppLocalizations("en") {}

AppLanguage AppLocalizationsEn::language() const { return AppLanguage::English; }

// Shared messages: why the cloud service cannot be reached (network diagnostics)
std::string_view AppLocalizationsEn::common_internetConnectionRequired() const { return "Internet Connection Required"; }
std::string_view AppLocalizationsEn::common_errorSecurityBlock() const { return "Connection blocked by local security or firewall."; }
std::string_view AppLocalizationsEn::common_errorServiceUnavailable() const { return "The cloud service is temporarily unreachable or under maintenance."; }
std::string_view AppLocalizationsEn::common_errorServerNotFound() const { return "The server URL could not be resolved. Please check the address."; }
std::string_view AppLocalizationsEn::common_errorTimeout() const { return "The connection attempt timed out. This may be due to a slow network or server congestion."; }
std::string_view AppLocalizationsEn::common_errorRequestRefused() const { return "The server was reached, but the connection was refused. Please check the URL and your credentials."; }
std::string_view AppLocalizationsEn::common_connectionFailed() const { return "Connection failed. Please check the URL and your internet."; }
std::string_view AppLocalizationsEn::startup_alreadyRunning() const { return "Shelvora is already running."; }

// Accession register
std::string_view AppLocalizationsEn::accessionRegister_title() const { return "Accession Register"; }

// Accounts
std::string_view AppLocalizationsEn::accounts_desk() const { return "Account Desk"; }
std::string_view AppLocalizationsEn::accounts_donations() const { return "Donations"; }
std::string_view AppLocalizationsEn::accounts_expenses() const { return "Expenses"; }
std::string_view AppLocalizationsEn::accounts_invoices() const { return "Invoices"; }
std::string_view AppLocalizationsEn::accounts_manager() const { return "Accounts Manager"; }

// Acquisitions
std::string_view AppLocalizationsEn::acquisitions_title() const { return "Acquisition Manager"; }

// Operational analytics
std::string_view AppLocalizationsEn::analytics_title() const { return "Operational Analytics"; }

// Audit history dialog
std::string_view AppLocalizationsEn::audit_subtitle() const { return "Review who changed this record and when."; }
std::string_view AppLocalizationsEn::audit_loadFailed() const { return "Unable to load audit history."; }
std::string_view AppLocalizationsEn::audit_deleteFailed() const { return "Unable to delete audit entry."; }
std::string_view AppLocalizationsEn::audit_deleteEntry() const { return "Delete audit entry"; }
std::string_view AppLocalizationsEn::audit_deleteConfirm() const { return "Delete this audit entry?"; }
std::string_view AppLocalizationsEn::audit_cancel() const { return "Cancel"; }
std::string_view AppLocalizationsEn::audit_delete() const { return "Delete"; }
std::string_view AppLocalizationsEn::audit_loading() const { return "Loading..."; }
std::string_view AppLocalizationsEn::audit_empty() const { return "No audit history is available for this record yet."; }
std::string_view AppLocalizationsEn::audit_close() const { return "Close"; }
std::string_view AppLocalizationsEn::audit_noFieldChanges() const { return "No field-level changes were recorded."; }
std::string_view AppLocalizationsEn::audit_eventCreated() const { return "Created"; }
std::string_view AppLocalizationsEn::audit_eventUpdated() const { return "Updated"; }
std::string_view AppLocalizationsEn::audit_eventDeleted() const { return "Deleted"; }
std::string_view AppLocalizationsEn::audit_eventMigrated() const { return "Migrated from previous database"; }
std::string_view AppLocalizationsEn::audit_system() const { return "System"; }
std::string_view AppLocalizationsEn::audit_before() const { return "Before"; }
std::string_view AppLocalizationsEn::audit_after() const { return "After"; }
std::string_view AppLocalizationsEn::audit_notAvailable() const { return "N/A"; }
std::string_view AppLocalizationsEn::audit_yes() const { return "Yes"; }
std::string_view AppLocalizationsEn::audit_no() const { return "No"; }
std::string_view AppLocalizationsEn::audit_unknownUser() const { return "Unknown User"; }
std::string_view AppLocalizationsEn::audit_userDetails() const { return "User Details"; }
std::string_view AppLocalizationsEn::audit_userId() const { return "User ID"; }
std::string_view AppLocalizationsEn::audit_email() const { return "Email"; }
std::string_view AppLocalizationsEn::audit_role() const { return "Role"; }
std::string_view AppLocalizationsEn::audit_designation() const { return "Designation"; }
std::string_view AppLocalizationsEn::audit_admin() const { return "Admin"; }

// Calendar
std::string_view AppLocalizationsEn::calendar_title() const { return "Calendar"; }

// Circulation menu
std::string_view AppLocalizationsEn::circulationMenu_activeLoans() const { return "Active Loans"; }
std::string_view AppLocalizationsEn::circulationMenu_desk() const { return "Circulation Desk"; }
std::string_view AppLocalizationsEn::circulationMenu_exceptions() const { return "Overdues"; }
std::string_view AppLocalizationsEn::circulationMenu_history() const { return "Circulation History"; }
std::string_view AppLocalizationsEn::circulationMenu_manager() const { return "Circulation Manager"; }
std::string_view AppLocalizationsEn::circulationMenu_reservations() const { return "Reservations"; }

// Start-up restore failure
std::string_view AppLocalizationsEn::cloudBackup_startupBlockedTitle() const { return "Restore needs attention"; }
std::string_view AppLocalizationsEn::cloudBackup_startupBlockedBody() const { return "Shelvora could not safely finish the restore. Your recovery copies have been kept. Restart to retry, or contact your organization administrator."; }
std::string_view AppLocalizationsEn::cloudBackup_restartApp() const { return "Restart Shelvora"; }

// Collection manager
std::string_view AppLocalizationsEn::collectionManager_menu() const { return "Collection Manager"; }

// Material types
std::string_view AppLocalizationsEn::collectionMaterialTypes_title() const { return "Material Types"; }

// Shared controls: notifications, confirmation, preference menus, view switches
std::string_view AppLocalizationsEn::controls_close() const { return "Close"; }
std::string_view AppLocalizationsEn::controls_theme() const { return "Theme"; }
std::string_view AppLocalizationsEn::controls_themeLight() const { return "Light Mode"; }
std::string_view AppLocalizationsEn::controls_themeDark() const { return "Dark Mode"; }
std::string_view AppLocalizationsEn::controls_themeSystem() const { return "System"; }
std::string_view AppLocalizationsEn::controls_selectLanguage() const { return "Select Language"; }
std::string_view AppLocalizationsEn::controls_preferenceSaveFailed() const { return "Unable to save your preference. Please try again."; }
std::string_view AppLocalizationsEn::controls_typeExactlyToConfirm() const { return "Type exactly to confirm"; }
std::string_view AppLocalizationsEn::controls_collectionView() const { return "Collection view"; }
std::string_view AppLocalizationsEn::controls_tableView() const { return "Table view"; }
std::string_view AppLocalizationsEn::controls_gridView() const { return "Grid view"; }
std::string_view AppLocalizationsEn::controls_openImagePreview() const { return "Open image preview"; }
std::string_view AppLocalizationsEn::controls_actions() const { return "Actions"; }
std::string_view AppLocalizationsEn::controls_rowsPerPage() const { return "Rows per page"; }
std::string_view AppLocalizationsEn::controls_goToPage() const { return "Go to page"; }
std::string_view AppLocalizationsEn::controls_go() const { return "Go"; }
std::string_view AppLocalizationsEn::controls_previousPage() const { return "Previous page"; }
std::string_view AppLocalizationsEn::controls_nextPage() const { return "Next page"; }
std::string AppLocalizationsEn::controls_pageOf(int page, int pageCount) const {
    return "Page " + std::to_string(page) + " of " + std::to_string(pageCount);
}
std::string AppLocalizationsEn::controls_records(long long count) const {
    return pluralText(AppLanguage::English, {"{count} record", "{count} records"}, count);
}

// Collections
std::string_view AppLocalizationsEn::collections_printLabels() const { return "Print Labels"; }
std::string_view AppLocalizationsEn::collections_title() const { return "Collections"; }
std::string AppLocalizationsEn::collections_deleteSelectedFailed(std::string_view error) const {
    return "Unable to delete selected items: " + std::string(error);
}

// Dashboard shell and its help menu
std::string_view AppLocalizationsEn::dashboard_about() const { return "About"; }
std::string_view AppLocalizationsEn::dashboard_dashboardSidebarTitle() const { return "Dashboard"; }
std::string_view AppLocalizationsEn::dashboard_help() const { return "Help"; }
std::string_view AppLocalizationsEn::dashboard_helpCommunity() const { return "Community"; }
std::string_view AppLocalizationsEn::dashboard_helpContact() const { return "Contact Us"; }
std::string_view AppLocalizationsEn::dashboard_helpGuide() const { return "Guide"; }
std::string_view AppLocalizationsEn::dashboard_helpSupport() const { return "Support"; }
std::string_view AppLocalizationsEn::dashboard_softwareInfo() const { return "Software Information"; }

// Mode migration
std::string_view AppLocalizationsEn::dataMigration_title() const { return "Mode Migration"; }

// Data quality
std::string_view AppLocalizationsEn::dataQuality_manager() const { return "Advanced Manager"; }
std::string_view AppLocalizationsEn::dataQuality_title() const { return "Data-quality center"; }

// Database
std::string_view AppLocalizationsEn::database_title() const { return "Database"; }

// Interlibrary loans
std::string_view AppLocalizationsEn::ill_title() const { return "Interlibrary Loans"; }

// Library cards
std::string_view AppLocalizationsEn::libraryCards_title() const { return "Library Cards"; }

// Library manager
std::string_view AppLocalizationsEn::libraryManager_menu() const { return "Library Manager"; }

// Shelf locations
std::string_view AppLocalizationsEn::locations_title() const { return "Shelf Locations"; }

// Member manager
std::string_view AppLocalizationsEn::memberManager_menu() const { return "Member Manager"; }

// Member service requests
std::string_view AppLocalizationsEn::memberServiceRequests_title() const { return "Member service requests"; }

// Member types
std::string_view AppLocalizationsEn::memberTypes_title() const { return "Member Types"; }

// Members
std::string_view AppLocalizationsEn::members_title() const { return "Members"; }

// Membership plans
std::string_view AppLocalizationsEn::membershipPlans_title() const { return "Membership Plans"; }

// Migration remap
std::string_view AppLocalizationsEn::migrationRemap_title() const { return "Migration Remap"; }

// Navigation hub
std::string_view AppLocalizationsEn::navigationHub_all() const { return "All"; }
std::string_view AppLocalizationsEn::navigationHub_customizeQuick() const { return "Customize quick menu"; }
std::string_view AppLocalizationsEn::navigationHub_quick() const { return "Quick"; }
std::string_view AppLocalizationsEn::navigationHub_reportsTitle() const { return "Reports"; }
std::string_view AppLocalizationsEn::navigationHub_searchTitle() const { return "Search"; }

// Notifications
std::string_view AppLocalizationsEn::notification_title() const { return "Notification Management"; }

// OPAC settings
std::string_view AppLocalizationsEn::opacSettings_title() const { return "OPAC"; }

// Pending registrations
std::string_view AppLocalizationsEn::pendingRegistrations_title() const { return "Pending Registrations"; }

// Periodicals
std::string_view AppLocalizationsEn::periodicals_register() const { return "Periodical Register"; }
std::string_view AppLocalizationsEn::periodicals_title() const { return "Periodicals"; }

// Public page
std::string_view AppLocalizationsEn::publicPage_title() const { return "Public Page"; }

// Reading room
std::string_view AppLocalizationsEn::readingRoom_checkInOut() const { return "Check-In / Check-Out"; }
std::string_view AppLocalizationsEn::readingRoom_reservations() const { return "Reservations"; }
std::string_view AppLocalizationsEn::readingRoom_rooms() const { return "Rooms / Areas"; }
std::string_view AppLocalizationsEn::readingRoom_settings() const { return "Settings"; }
std::string_view AppLocalizationsEn::readingRoom_tablesSeats() const { return "Tables / Seats"; }
std::string_view AppLocalizationsEn::readingRoom_title() const { return "Reading Room"; }

// Environment repair
std::string_view AppLocalizationsEn::repair_windowTitle() const { return "Brevant Shelvora - Environment Repair"; }
std::string_view AppLocalizationsEn::repair_title() const { return "Repairing Environment"; }
std::string_view AppLocalizationsEn::repair_description() const { return "We detected some missing components or permission issues that are preventing Shelvora from running safely. Please resolve the items below:"; }
std::string_view AppLocalizationsEn::repair_vcRedistTitle() const { return "Visual C++ Redistributable"; }
std::string_view AppLocalizationsEn::repair_vcRedistDescription() const { return "Required for high-performance database operations."; }
std::string_view AppLocalizationsEn::repair_vcRedistHowToFix() const { return "Please download and install the Microsoft Visual C++ Redistributable package. This provides the necessary runtime components for the database engine to function correctly."; }
std::string_view AppLocalizationsEn::repair_webView2Title() const { return "WebView2 Runtime"; }
std::string_view AppLocalizationsEn::repair_webView2Description() const { return "Required for rendering library dashboards and reports."; }
std::string_view AppLocalizationsEn::repair_webView2HowToFix() const { return "The Microsoft WebView2 Runtime is required to display interactive dashboards. Please download and install it from the provided link."; }
std::string_view AppLocalizationsEn::repair_writePermissionsTitle() const { return "Write Permissions"; }
std::string_view AppLocalizationsEn::repair_writePermissionsDescription() const { return "The application needs permission to save data in its directory."; }
std::string_view AppLocalizationsEn::repair_writePermissionsHowToFix() const { return "Brevant Shelvora needs permission to write to its data directory. Please ensure that you are running the application as an administrator or that the system has allowed write access to the ProgramData folder."; }
std::string_view AppLocalizationsEn::repair_download() const { return "Download"; }
std::string AppLocalizationsEn::repair_howToFix(std::string_view title) const {
    return "How to fix: " + std::string(title);
}
std::string_view AppLocalizationsEn::repair_gotIt() const { return "Got it"; }
std::string_view AppLocalizationsEn::repair_closeApplication() const { return "Close Application"; }
std::string_view AppLocalizationsEn::repair_recheckSystem() const { return "Re-check System"; }
std::string_view AppLocalizationsEn::repair_databaseWindowTitle() const { return "Brevant Shelvora - Database Repair"; }
std::string_view AppLocalizationsEn::repair_databaseTitle() const { return "The library database cannot be opened"; }
std::string_view AppLocalizationsEn::repair_databaseUnreadable() const { return "Shelvora could not unlock the library database with this computer's database key. The key setting may have changed, or the database file is damaged."; }
std::string_view AppLocalizationsEn::repair_databaseDamaged() const { return "The library database file is damaged or incomplete, so Shelvora cannot open it safely."; }
std::string_view AppLocalizationsEn::repair_databaseNewerSchema() const { return "The library database was last used by a newer version of Shelvora. This version cannot open it without risking your data."; }
std::string_view AppLocalizationsEn::repair_databaseMigrationFailed() const { return "Shelvora could not update the library database for this version."; }
std::string_view AppLocalizationsEn::repair_databaseOther() const { return "Shelvora could not open the library database."; }
std::string_view AppLocalizationsEn::repair_databaseUntouched() const { return "The database file has been left exactly as it was."; }
std::string_view AppLocalizationsEn::repair_databaseWhatToDo() const { return "What you can do:"; }
std::string_view AppLocalizationsEn::repair_databaseCheckKey() const { return "Check the database key setting of this computer: it must be the key this database was created with (the recovery key shown at the end of setup)."; }
std::string_view AppLocalizationsEn::repair_databaseRestoreBackup() const { return "Restore your most recent backup of the library."; }
std::string_view AppLocalizationsEn::repair_databaseInstallNewer() const { return "Install the newer version of Shelvora that last used this database."; }
std::string_view AppLocalizationsEn::repair_databaseContactSupport() const { return "Copy the details and send them to your support contact."; }
std::string_view AppLocalizationsEn::repair_databaseDetails() const { return "Details"; }
std::string_view AppLocalizationsEn::repair_copyDetails() const { return "Copy details"; }
std::string_view AppLocalizationsEn::repair_detailsCopied() const { return "Details copied to the clipboard"; }

// Reporting
std::string_view AppLocalizationsEn::reporting_reports() const { return "Reports"; }

// Scheduled reporting
std::string_view AppLocalizationsEn::scheduledReporting_title() const { return "Scheduled reporting"; }

// Settings
std::string_view AppLocalizationsEn::settings_organization() const { return "Organization"; }
std::string_view AppLocalizationsEn::settings_softwareUpdate() const { return "Software Update"; }

// Setup
std::string_view AppLocalizationsEn::setup_systemSettingsTitle() const { return "System Settings"; }
const SetupWizardTexts& AppLocalizationsEn::setupWizard() const { return setupWizardTextsEnglish(); }
const SignInTexts& AppLocalizationsEn::signIn() const { return signInTextsEnglish(); }
const ProfileAboutTexts& AppLocalizationsEn::profileAbout() const { return profileAboutTextsEnglish(); }
const DashboardShellTexts& AppLocalizationsEn::dashboardShell() const { return dashboardShellTextsEnglish(); }

// Software update banner, page and dialogs
std::string AppLocalizationsEn::softwareUpdate_available(std::string_view version) const {
    return "Shelvora " + std::string(version) + " is available.";
}
std::string_view AppLocalizationsEn::softwareUpdate_whatsNew() const { return "What's new"; }
std::string_view AppLocalizationsEn::softwareUpdate_updateLater() const { return "Update later"; }
std::string_view AppLocalizationsEn::softwareUpdate_updateNow() const { return "Update now"; }
std::string_view AppLocalizationsEn::softwareUpdate_startFailed() const { return "The update could not be started safely."; }
std::string_view AppLocalizationsEn::softwareUpdate_confirmTitle() const { return "Install update?"; }
std::string_view AppLocalizationsEn::softwareUpdate_confirmMessage() const { return "Finish any current work before continuing. Shelvora will close while the update is installed and reopen when it is ready."; }
std::string_view AppLocalizationsEn::softwareUpdate_cancel() const { return "Cancel"; }
std::string_view AppLocalizationsEn::softwareUpdate_close() const { return "Close"; }
std::string_view AppLocalizationsEn::softwareUpdate_notesUnavailable() const { return "Release notes are not available for this update."; }
std::string_view AppLocalizationsEn::softwareUpdate_preparing() const { return "Preparing update..."; }
std::string_view AppLocalizationsEn::softwareUpdate_downloadedAll() const { return "Downloading update 100%"; }
std::string_view AppLocalizationsEn::softwareUpdate_downloadComplete() const { return "Download complete. Verifying and opening installer..."; }
std::string AppLocalizationsEn::softwareUpdate_downloading(int percent) const {
    return "Downloading update " + std::to_string(percent) + "%";
}
std::string_view AppLocalizationsEn::softwareUpdate_title() const { return "Software Update"; }
std::string_view AppLocalizationsEn::softwareUpdate_currentVersion() const { return "Current version"; }
std::string_view AppLocalizationsEn::softwareUpdate_latestVersion() const { return "Latest version"; }
std::string_view AppLocalizationsEn::softwareUpdate_checkFailed() const { return "Unable to check for updates. Try again when you are online."; }
std::string_view AppLocalizationsEn::softwareUpdate_upToDate() const { return "Shelvora is up to date. No update is required."; }
std::string_view AppLocalizationsEn::softwareUpdate_checkForUpdates() const { return "Check for updates"; }
std::string_view AppLocalizationsEn::softwareUpdate_postponed() const { return "The update will be shown again after your next sign-in."; }
std::string_view AppLocalizationsEn::softwareUpdate_postponeFailed() const { return "Unable to postpone the update. Try again."; }
std::string_view AppLocalizationsEn::softwareUpdate_back() const { return "Back"; }

// Splash screen
std::string AppLocalizationsEn::splash_version(std::string_view version) const {
    return "Version " + std::string(version);
}
std::string_view AppLocalizationsEn::splash_initializing() const { return "Initializing..."; }
std::string_view AppLocalizationsEn::splash_openingDatabase() const { return "Opening the library database..."; }
std::string_view AppLocalizationsEn::splash_diagnosticModeOn() const { return "System diagnostic mode: ON"; }
std::string_view AppLocalizationsEn::splash_diagnosticModeOff() const { return "System diagnostic mode: OFF"; }
std::string_view AppLocalizationsEn::splash_maintenanceRequired() const { return "System maintenance required. Please contact support."; }

// Staff accounts
std::string_view AppLocalizationsEn::staffAccounts_menu() const { return "Staff Accounts"; }

// Staff roles
std::string_view AppLocalizationsEn::staffRoles_menu() const { return "Staff Roles"; }

// Start-up placeholders for screens of later versions
std::string_view AppLocalizationsEn::startupPlaceholder_setupTitle() const { return "First-run setup"; }
std::string_view AppLocalizationsEn::startupPlaceholder_loginTitle() const { return "Sign in"; }
std::string_view AppLocalizationsEn::startupPlaceholder_dashboardTitle() const { return "Dashboard"; }
std::string_view AppLocalizationsEn::startupPlaceholder_notAvailable() const { return "This screen is not available in this version yet."; }

// Visitor desk
std::string_view AppLocalizationsEn::visitor_desk() const { return "Visitor Desk"; }
std::string_view AppLocalizationsEn::visitor_history() const { return "Visit History"; }
std::string_view AppLocalizationsEn::visitor_insideTitle() const { return "Currently Inside"; }
std::string_view AppLocalizationsEn::visitor_title() const { return "Visitor Manager"; }

}  // namespace shelvora
