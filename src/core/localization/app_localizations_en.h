#pragma once

#include "core/localization/app_localizations.h"

namespace shelvora {

// The English texts.
class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn();

    AppLanguage language() const override;

    // Shared messages: why the cloud service cannot be reached (network diagnostics)
    std::string_view common_internetConnectionRequired() const override;
    std::string_view common_errorSecurityBlock() const override;
    std::string_view common_errorServiceUnavailable() const override;
    std::string_view common_errorServerNotFound() const override;
    std::string_view common_errorTimeout() const override;
    std::string_view common_errorRequestRefused() const override;
    std::string_view common_connectionFailed() const override;
    std::string_view startup_alreadyRunning() const override;

    // Accession register
    std::string_view accessionRegister_title() const override;

    // Accounts
    std::string_view accounts_desk() const override;
    std::string_view accounts_donations() const override;
    std::string_view accounts_expenses() const override;
    std::string_view accounts_invoices() const override;
    std::string_view accounts_manager() const override;

    // Acquisitions
    std::string_view acquisitions_title() const override;

    // Operational analytics
    std::string_view analytics_title() const override;

    // Audit history dialog
    std::string_view audit_subtitle() const override;
    std::string_view audit_loadFailed() const override;
    std::string_view audit_deleteFailed() const override;
    std::string_view audit_deleteEntry() const override;
    std::string_view audit_deleteConfirm() const override;
    std::string_view audit_cancel() const override;
    std::string_view audit_delete() const override;
    std::string_view audit_loading() const override;
    std::string_view audit_empty() const override;
    std::string_view audit_close() const override;
    std::string_view audit_noFieldChanges() const override;
    std::string_view audit_eventCreated() const override;
    std::string_view audit_eventUpdated() const override;
    std::string_view audit_eventDeleted() const override;
    std::string_view audit_eventMigrated() const override;
    std::string_view audit_system() const override;
    std::string_view audit_before() const override;
    std::string_view audit_after() const override;
    std::string_view audit_notAvailable() const override;
    std::string_view audit_yes() const override;
    std::string_view audit_no() const override;
    std::string_view audit_unknownUser() const override;
    std::string_view audit_userDetails() const override;
    std::string_view audit_userId() const override;
    std::string_view audit_email() const override;
    std::string_view audit_role() const override;
    std::string_view audit_designation() const override;
    std::string_view audit_admin() const override;

    // Calendar
    std::string_view calendar_title() const override;

    // Circulation menu
    std::string_view circulationMenu_activeLoans() const override;
    std::string_view circulationMenu_desk() const override;
    std::string_view circulationMenu_exceptions() const override;
    std::string_view circulationMenu_history() const override;
    std::string_view circulationMenu_manager() const override;
    std::string_view circulationMenu_reservations() const override;

    // Start-up restore failure
    std::string_view cloudBackup_startupBlockedTitle() const override;
    std::string_view cloudBackup_startupBlockedBody() const override;
    std::string_view cloudBackup_restartApp() const override;

    // Collection manager
    std::string_view collectionManager_menu() const override;

    // Material types
    std::string_view collectionMaterialTypes_title() const override;

    // Shared controls: notifications, confirmation, preference menus, view switches
    std::string_view controls_close() const override;
    std::string_view controls_theme() const override;
    std::string_view controls_themeLight() const override;
    std::string_view controls_themeDark() const override;
    std::string_view controls_themeSystem() const override;
    std::string_view controls_selectLanguage() const override;
    std::string_view controls_preferenceSaveFailed() const override;
    std::string_view controls_typeExactlyToConfirm() const override;
    std::string_view controls_collectionView() const override;
    std::string_view controls_tableView() const override;
    std::string_view controls_gridView() const override;
    std::string_view controls_openImagePreview() const override;
    std::string_view controls_actions() const override;
    std::string_view controls_rowsPerPage() const override;
    std::string_view controls_goToPage() const override;
    std::string_view controls_go() const override;
    std::string_view controls_previousPage() const override;
    std::string_view controls_nextPage() const override;
    std::string controls_pageOf(int page, int pageCount) const override;
    std::string controls_records(long long count) const override;

    // Collections
    std::string_view collections_printLabels() const override;
    std::string_view collections_title() const override;
    std::string collections_deleteSelectedFailed(std::string_view error) const override;

    // Dashboard shell and its help menu
    std::string_view dashboard_about() const override;
    std::string_view dashboard_dashboardSidebarTitle() const override;
    std::string_view dashboard_help() const override;
    std::string_view dashboard_helpCommunity() const override;
    std::string_view dashboard_helpContact() const override;
    std::string_view dashboard_helpGuide() const override;
    std::string_view dashboard_helpSupport() const override;
    std::string_view dashboard_softwareInfo() const override;

    // Mode migration
    std::string_view dataMigration_title() const override;

    // Data quality
    std::string_view dataQuality_manager() const override;
    std::string_view dataQuality_title() const override;

    // Database
    std::string_view database_title() const override;

    // Interlibrary loans
    std::string_view ill_title() const override;

    // Library cards
    std::string_view libraryCards_title() const override;

    // Library manager
    std::string_view libraryManager_menu() const override;

    // Shelf locations
    std::string_view locations_title() const override;

    // Member manager
    std::string_view memberManager_menu() const override;

    // Member service requests
    std::string_view memberServiceRequests_title() const override;

    // Member types
    std::string_view memberTypes_title() const override;

    // Members
    std::string_view members_title() const override;

    // Membership plans
    std::string_view membershipPlans_title() const override;

    // Migration remap
    std::string_view migrationRemap_title() const override;

    // Navigation hub
    std::string_view navigationHub_all() const override;
    std::string_view navigationHub_customizeQuick() const override;
    std::string_view navigationHub_quick() const override;
    std::string_view navigationHub_reportsTitle() const override;
    std::string_view navigationHub_searchTitle() const override;

    // Notifications
    std::string_view notification_title() const override;

    // OPAC settings
    std::string_view opacSettings_title() const override;

    // Pending registrations
    std::string_view pendingRegistrations_title() const override;

    // Periodicals
    std::string_view periodicals_register() const override;
    std::string_view periodicals_title() const override;

    // Public page
    std::string_view publicPage_title() const override;

    // Reading room
    std::string_view readingRoom_checkInOut() const override;
    std::string_view readingRoom_reservations() const override;
    std::string_view readingRoom_rooms() const override;
    std::string_view readingRoom_settings() const override;
    std::string_view readingRoom_tablesSeats() const override;
    std::string_view readingRoom_title() const override;

    // Environment repair
    std::string_view repair_windowTitle() const override;
    std::string_view repair_title() const override;
    std::string_view repair_description() const override;
    std::string_view repair_vcRedistTitle() const override;
    std::string_view repair_vcRedistDescription() const override;
    std::string_view repair_vcRedistHowToFix() const override;
    std::string_view repair_webView2Title() const override;
    std::string_view repair_webView2Description() const override;
    std::string_view repair_webView2HowToFix() const override;
    std::string_view repair_writePermissionsTitle() const override;
    std::string_view repair_writePermissionsDescription() const override;
    std::string_view repair_writePermissionsHowToFix() const override;
    std::string_view repair_download() const override;
    std::string repair_howToFix(std::string_view title) const override;
    std::string_view repair_gotIt() const override;
    std::string_view repair_closeApplication() const override;
    std::string_view repair_recheckSystem() const override;
    std::string_view repair_databaseWindowTitle() const override;
    std::string_view repair_databaseTitle() const override;
    std::string_view repair_databaseUnreadable() const override;
    std::string_view repair_databaseDamaged() const override;
    std::string_view repair_databaseNewerSchema() const override;
    std::string_view repair_databaseMigrationFailed() const override;
    std::string_view repair_databaseOther() const override;
    std::string_view repair_databaseUntouched() const override;
    std::string_view repair_databaseWhatToDo() const override;
    std::string_view repair_databaseCheckKey() const override;
    std::string_view repair_databaseRestoreBackup() const override;
    std::string_view repair_databaseInstallNewer() const override;
    std::string_view repair_databaseContactSupport() const override;
    std::string_view repair_databaseDetails() const override;
    std::string_view repair_copyDetails() const override;
    std::string_view repair_detailsCopied() const override;

    // Reporting
    std::string_view reporting_reports() const override;

    // Scheduled reporting
    std::string_view scheduledReporting_title() const override;

    // Settings
    std::string_view settings_organization() const override;
    std::string_view settings_softwareUpdate() const override;

    // Setup
    std::string_view setup_systemSettingsTitle() const override;
    const SetupWizardTexts& setupWizard() const override;
    const SignInTexts& signIn() const override;
    const ProfileAboutTexts& profileAbout() const override;
    const DashboardShellTexts& dashboardShell() const override;

    // Software update banner, page and dialogs
    std::string softwareUpdate_available(std::string_view version) const override;
    std::string_view softwareUpdate_whatsNew() const override;
    std::string_view softwareUpdate_updateLater() const override;
    std::string_view softwareUpdate_updateNow() const override;
    std::string_view softwareUpdate_startFailed() const override;
    std::string_view softwareUpdate_confirmTitle() const override;
    std::string_view softwareUpdate_confirmMessage() const override;
    std::string_view softwareUpdate_cancel() const override;
    std::string_view softwareUpdate_close() const override;
    std::string_view softwareUpdate_notesUnavailable() const override;
    std::string_view softwareUpdate_preparing() const override;
    std::string_view softwareUpdate_downloadedAll() const override;
    std::string_view softwareUpdate_downloadComplete() const override;
    std::string softwareUpdate_downloading(int percent) const override;
    std::string_view softwareUpdate_title() const override;
    std::string_view softwareUpdate_currentVersion() const override;
    std::string_view softwareUpdate_latestVersion() const override;
    std::string_view softwareUpdate_checkFailed() const override;
    std::string_view softwareUpdate_upToDate() const override;
    std::string_view softwareUpdate_checkForUpdates() const override;
    std::string_view softwareUpdate_postponed() const override;
    std::string_view softwareUpdate_postponeFailed() const override;
    std::string_view softwareUpdate_back() const override;

    // Splash screen
    std::string splash_version(std::string_view version) const override;
    std::string_view splash_initializing() const override;
    std::string_view splash_openingDatabase() const override;
    std::string_view splash_diagnosticModeOn() const override;
    std::string_view splash_diagnosticModeOff() const override;
    std::string_view splash_maintenanceRequired() const override;

    // Staff accounts
    std::string_view staffAccounts_menu() const override;

    // Staff roles
    std::string_view staffRoles_menu() const override;

    // Start-up placeholders for screens of later versions
    std::string_view startupPlaceholder_setupTitle() const override;
    std::string_view startupPlaceholder_loginTitle() const override;
    std::string_view startupPlaceholder_dashboardTitle() const override;
    std::string_view startupPlaceholder_notAvailable() const override;

    // Visitor desk
    std::string_view visitor_desk() const override;
    std::string_view visitor_history() const override;
    std::string_view visitor_insideTitle() const override;
    std::string_view visitor_title() const override;
};

}  // namespace shelvora
