#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "core/localization/app_language.h"
#include "core/localization/dashboard_shell_texts.h"
#include "core/localization/setup_wizard_texts.h"
#include "core/localization/sign_in_texts.h"

namespace shelvora {

// The catalogue of user-interface texts in one of the supported languages. Every text has a key
// of the form <feature>_<name>: a getter for a constant text, a method for a text with a
// placeholder. Each language implements every key in its own class (AppLocalizationsEn,
// AppLocalizationsBn, AppLocalizationsAr); screens add their keys to the group of their feature.
class AppLocalizations {
public:
    // The locales that have a catalogue, in the order the application lists them.
    static constexpr std::array<std::string_view, 3> supportedLocales{"ar", "bn", "en"};

    virtual ~AppLocalizations() = default;
    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;

    // The canonical name of the catalogue's locale: "en", "bn" or "ar".
    const std::string& localeName() const { return _localeName; }

    // The language of this catalogue, for code that chooses its own texts by language.
    virtual AppLanguage language() const = 0;

    // Shared messages: why the cloud service cannot be reached (network diagnostics)
    virtual std::string_view common_internetConnectionRequired() const = 0;
    virtual std::string_view common_errorSecurityBlock() const = 0;
    virtual std::string_view common_errorServiceUnavailable() const = 0;
    virtual std::string_view common_errorServerNotFound() const = 0;
    virtual std::string_view common_errorTimeout() const = 0;
    virtual std::string_view common_errorRequestRefused() const = 0;
    virtual std::string_view common_connectionFailed() const = 0;

    // Start-up: a second start while the program runs
    virtual std::string_view startup_alreadyRunning() const = 0;

    // Accession register
    virtual std::string_view accessionRegister_title() const = 0;

    // Accounts
    virtual std::string_view accounts_desk() const = 0;
    virtual std::string_view accounts_donations() const = 0;
    virtual std::string_view accounts_expenses() const = 0;
    virtual std::string_view accounts_invoices() const = 0;
    virtual std::string_view accounts_manager() const = 0;

    // Acquisitions
    virtual std::string_view acquisitions_title() const = 0;

    // Operational analytics
    virtual std::string_view analytics_title() const = 0;

    // Audit history dialog
    virtual std::string_view audit_subtitle() const = 0;
    virtual std::string_view audit_loadFailed() const = 0;
    virtual std::string_view audit_deleteFailed() const = 0;
    virtual std::string_view audit_deleteEntry() const = 0;
    virtual std::string_view audit_deleteConfirm() const = 0;
    virtual std::string_view audit_cancel() const = 0;
    virtual std::string_view audit_delete() const = 0;
    virtual std::string_view audit_loading() const = 0;
    virtual std::string_view audit_empty() const = 0;
    virtual std::string_view audit_close() const = 0;
    virtual std::string_view audit_noFieldChanges() const = 0;
    virtual std::string_view audit_eventCreated() const = 0;
    virtual std::string_view audit_eventUpdated() const = 0;
    virtual std::string_view audit_eventDeleted() const = 0;
    virtual std::string_view audit_eventMigrated() const = 0;
    virtual std::string_view audit_system() const = 0;
    virtual std::string_view audit_before() const = 0;
    virtual std::string_view audit_after() const = 0;
    virtual std::string_view audit_notAvailable() const = 0;
    virtual std::string_view audit_yes() const = 0;
    virtual std::string_view audit_no() const = 0;
    virtual std::string_view audit_unknownUser() const = 0;
    virtual std::string_view audit_userDetails() const = 0;
    virtual std::string_view audit_userId() const = 0;
    virtual std::string_view audit_email() const = 0;
    virtual std::string_view audit_role() const = 0;
    virtual std::string_view audit_designation() const = 0;
    virtual std::string_view audit_admin() const = 0;

    // Calendar
    virtual std::string_view calendar_title() const = 0;

    // Circulation menu
    virtual std::string_view circulationMenu_activeLoans() const = 0;
    virtual std::string_view circulationMenu_desk() const = 0;
    virtual std::string_view circulationMenu_exceptions() const = 0;
    virtual std::string_view circulationMenu_history() const = 0;
    virtual std::string_view circulationMenu_manager() const = 0;
    virtual std::string_view circulationMenu_reservations() const = 0;

    // Start-up restore failure
    virtual std::string_view cloudBackup_startupBlockedTitle() const = 0;
    virtual std::string_view cloudBackup_startupBlockedBody() const = 0;
    virtual std::string_view cloudBackup_restartApp() const = 0;

    // Collection manager
    virtual std::string_view collectionManager_menu() const = 0;

    // Material types
    virtual std::string_view collectionMaterialTypes_title() const = 0;

    // Shared controls: notifications, confirmation, preference menus, view switches
    virtual std::string_view controls_close() const = 0;
    virtual std::string_view controls_theme() const = 0;
    virtual std::string_view controls_themeLight() const = 0;
    virtual std::string_view controls_themeDark() const = 0;
    virtual std::string_view controls_themeSystem() const = 0;
    virtual std::string_view controls_selectLanguage() const = 0;
    virtual std::string_view controls_preferenceSaveFailed() const = 0;
    virtual std::string_view controls_typeExactlyToConfirm() const = 0;
    virtual std::string_view controls_collectionView() const = 0;
    virtual std::string_view controls_tableView() const = 0;
    virtual std::string_view controls_gridView() const = 0;
    virtual std::string_view controls_openImagePreview() const = 0;
    // Shared controls: tables and pagers
    virtual std::string_view controls_actions() const = 0;
    virtual std::string_view controls_rowsPerPage() const = 0;
    virtual std::string_view controls_goToPage() const = 0;
    virtual std::string_view controls_go() const = 0;
    virtual std::string_view controls_previousPage() const = 0;
    virtual std::string_view controls_nextPage() const = 0;
    // The pager's label: the page (from 1) of the page count.
    virtual std::string controls_pageOf(int page, int pageCount) const = 0;
    // A record count: the number followed by a fixed word.
    virtual std::string controls_records(long long count) const = 0;

    // Collections
    virtual std::string_view collections_printLabels() const = 0;
    virtual std::string_view collections_title() const = 0;
    // The failure message of a bulk delete: a fixed prefix followed directly by `error`.
    virtual std::string collections_deleteSelectedFailed(std::string_view error) const = 0;

    // Dashboard shell and its help menu
    virtual std::string_view dashboard_about() const = 0;
    virtual std::string_view dashboard_dashboardSidebarTitle() const = 0;
    virtual std::string_view dashboard_help() const = 0;
    virtual std::string_view dashboard_helpCommunity() const = 0;
    virtual std::string_view dashboard_helpContact() const = 0;
    virtual std::string_view dashboard_helpGuide() const = 0;
    virtual std::string_view dashboard_helpSupport() const = 0;
    virtual std::string_view dashboard_softwareInfo() const = 0;

    // Mode migration
    virtual std::string_view dataMigration_title() const = 0;

    // Data quality
    virtual std::string_view dataQuality_manager() const = 0;
    virtual std::string_view dataQuality_title() const = 0;

    // Database
    virtual std::string_view database_title() const = 0;

    // Interlibrary loans
    virtual std::string_view ill_title() const = 0;

    // Library cards
    virtual std::string_view libraryCards_title() const = 0;

    // Library manager
    virtual std::string_view libraryManager_menu() const = 0;

    // Shelf locations
    virtual std::string_view locations_title() const = 0;

    // Member manager
    virtual std::string_view memberManager_menu() const = 0;

    // Member service requests
    virtual std::string_view memberServiceRequests_title() const = 0;

    // Member types
    virtual std::string_view memberTypes_title() const = 0;

    // Members
    virtual std::string_view members_title() const = 0;

    // Membership plans
    virtual std::string_view membershipPlans_title() const = 0;

    // Migration remap
    virtual std::string_view migrationRemap_title() const = 0;

    // Navigation hub
    virtual std::string_view navigationHub_all() const = 0;
    virtual std::string_view navigationHub_customizeQuick() const = 0;
    virtual std::string_view navigationHub_quick() const = 0;
    virtual std::string_view navigationHub_reportsTitle() const = 0;
    virtual std::string_view navigationHub_searchTitle() const = 0;

    // Notifications
    virtual std::string_view notification_title() const = 0;

    // OPAC settings
    virtual std::string_view opacSettings_title() const = 0;

    // Pending registrations
    virtual std::string_view pendingRegistrations_title() const = 0;

    // Periodicals
    virtual std::string_view periodicals_register() const = 0;
    virtual std::string_view periodicals_title() const = 0;

    // Public page
    virtual std::string_view publicPage_title() const = 0;

    // Reading room
    virtual std::string_view readingRoom_checkInOut() const = 0;
    virtual std::string_view readingRoom_reservations() const = 0;
    virtual std::string_view readingRoom_rooms() const = 0;
    virtual std::string_view readingRoom_settings() const = 0;
    virtual std::string_view readingRoom_tablesSeats() const = 0;
    virtual std::string_view readingRoom_title() const = 0;

    // Environment repair
    virtual std::string_view repair_windowTitle() const = 0;
    virtual std::string_view repair_title() const = 0;
    virtual std::string_view repair_description() const = 0;
    virtual std::string_view repair_vcRedistTitle() const = 0;
    virtual std::string_view repair_vcRedistDescription() const = 0;
    virtual std::string_view repair_vcRedistHowToFix() const = 0;
    virtual std::string_view repair_webView2Title() const = 0;
    virtual std::string_view repair_webView2Description() const = 0;
    virtual std::string_view repair_webView2HowToFix() const = 0;
    virtual std::string_view repair_writePermissionsTitle() const = 0;
    virtual std::string_view repair_writePermissionsDescription() const = 0;
    virtual std::string_view repair_writePermissionsHowToFix() const = 0;
    virtual std::string_view repair_download() const = 0;
    // The title of a requirement's help dialog: a fixed prefix followed directly by `title`.
    virtual std::string repair_howToFix(std::string_view title) const = 0;
    virtual std::string_view repair_gotIt() const = 0;
    virtual std::string_view repair_closeApplication() const = 0;
    virtual std::string_view repair_recheckSystem() const = 0;
    // A local database that does not open
    virtual std::string_view repair_databaseWindowTitle() const = 0;
    virtual std::string_view repair_databaseTitle() const = 0;
    virtual std::string_view repair_databaseUnreadable() const = 0;
    virtual std::string_view repair_databaseDamaged() const = 0;
    virtual std::string_view repair_databaseNewerSchema() const = 0;
    virtual std::string_view repair_databaseMigrationFailed() const = 0;
    virtual std::string_view repair_databaseOther() const = 0;
    virtual std::string_view repair_databaseUntouched() const = 0;
    virtual std::string_view repair_databaseWhatToDo() const = 0;
    virtual std::string_view repair_databaseCheckKey() const = 0;
    virtual std::string_view repair_databaseRestoreBackup() const = 0;
    virtual std::string_view repair_databaseInstallNewer() const = 0;
    virtual std::string_view repair_databaseContactSupport() const = 0;
    virtual std::string_view repair_databaseDetails() const = 0;
    virtual std::string_view repair_copyDetails() const = 0;
    virtual std::string_view repair_detailsCopied() const = 0;

    // Reporting
    virtual std::string_view reporting_reports() const = 0;

    // Scheduled reporting
    virtual std::string_view scheduledReporting_title() const = 0;

    // Settings
    virtual std::string_view settings_organization() const = 0;
    virtual std::string_view settings_softwareUpdate() const = 0;

    // Setup
    virtual std::string_view setup_systemSettingsTitle() const = 0;
    // The first-run setup wizard's own texts, one table per language.
    virtual const SetupWizardTexts& setupWizard() const = 0;

    // Sign-in: the login screen, browser sign-in, forgotten password and the access gate.
    virtual const SignInTexts& signIn() const = 0;
    // The software information screen and the own-profile page with its camera dialog.
    virtual const ProfileAboutTexts& profileAbout() const = 0;
    // The dashboard shell: header, inbox, profile menu, workspace header and library profile wizard.
    virtual const DashboardShellTexts& dashboardShell() const = 0;

    // Software update banner, page and dialogs
    // The banner's message: the latest version inside a fixed sentence.
    virtual std::string softwareUpdate_available(std::string_view version) const = 0;
    virtual std::string_view softwareUpdate_whatsNew() const = 0;
    virtual std::string_view softwareUpdate_updateLater() const = 0;
    virtual std::string_view softwareUpdate_updateNow() const = 0;
    virtual std::string_view softwareUpdate_startFailed() const = 0;
    virtual std::string_view softwareUpdate_confirmTitle() const = 0;
    virtual std::string_view softwareUpdate_confirmMessage() const = 0;
    virtual std::string_view softwareUpdate_cancel() const = 0;
    virtual std::string_view softwareUpdate_close() const = 0;
    virtual std::string_view softwareUpdate_notesUnavailable() const = 0;
    virtual std::string_view softwareUpdate_preparing() const = 0;
    // The download line once every byte has arrived, before the completion note.
    virtual std::string_view softwareUpdate_downloadedAll() const = 0;
    virtual std::string_view softwareUpdate_downloadComplete() const = 0;
    // The download line: `percent` (0 to 99) inside a fixed text.
    virtual std::string softwareUpdate_downloading(int percent) const = 0;
    virtual std::string_view softwareUpdate_title() const = 0;
    virtual std::string_view softwareUpdate_currentVersion() const = 0;
    virtual std::string_view softwareUpdate_latestVersion() const = 0;
    virtual std::string_view softwareUpdate_checkFailed() const = 0;
    virtual std::string_view softwareUpdate_upToDate() const = 0;
    virtual std::string_view softwareUpdate_checkForUpdates() const = 0;
    virtual std::string_view softwareUpdate_postponed() const = 0;
    virtual std::string_view softwareUpdate_postponeFailed() const = 0;
    virtual std::string_view softwareUpdate_back() const = 0;

    // Splash screen
    // The footer line: a fixed prefix followed directly by `version`.
    virtual std::string splash_version(std::string_view version) const = 0;
    virtual std::string_view splash_initializing() const = 0;
    virtual std::string_view splash_openingDatabase() const = 0;
    virtual std::string_view splash_diagnosticModeOn() const = 0;
    virtual std::string_view splash_diagnosticModeOff() const = 0;
    virtual std::string_view splash_maintenanceRequired() const = 0;

    // Staff accounts
    virtual std::string_view staffAccounts_menu() const = 0;

    // Staff roles
    virtual std::string_view staffRoles_menu() const = 0;

    // Start-up placeholders for screens of later versions
    virtual std::string_view startupPlaceholder_setupTitle() const = 0;
    virtual std::string_view startupPlaceholder_loginTitle() const = 0;
    virtual std::string_view startupPlaceholder_dashboardTitle() const = 0;
    virtual std::string_view startupPlaceholder_notAvailable() const = 0;

    // Visitor desk
    virtual std::string_view visitor_desk() const = 0;
    virtual std::string_view visitor_history() const = 0;
    virtual std::string_view visitor_insideTitle() const = 0;
    virtual std::string_view visitor_title() const = 0;

protected:
    explicit AppLocalizations(std::string localeName) : _localeName(std::move(localeName)) {}

private:
    std::string _localeName;
};

// Whether a catalogue exists for the locale's language code ("ar", "bn" or "en"). The locale may
// carry script and country subtags after "-" or "_" ("bn_BD", "ar-Arab-EG"); they are ignored.
bool isSupportedAppLocale(std::string_view locale);

// The catalogue of the locale's language code, as a process-wide instance. Throws
// std::invalid_argument naming the locale when the language is not supported.
const AppLocalizations& lookupAppLocalizations(std::string_view locale);

// The catalogue of the locale when it is supported, otherwise the English catalogue.
const AppLocalizations& resolveAppLocalizations(std::string_view locale);

}  // namespace shelvora
