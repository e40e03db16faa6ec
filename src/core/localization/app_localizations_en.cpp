#include "core/localization/app_localizations_en.h"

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

// Calendar
std::string_view AppLocalizationsEn::calendar_title() const { return "Calendar"; }

// Circulation menu
std::string_view AppLocalizationsEn::circulationMenu_activeLoans() const { return "Active Loans"; }
std::string_view AppLocalizationsEn::circulationMenu_desk() const { return "Circulation Desk"; }
std::string_view AppLocalizationsEn::circulationMenu_exceptions() const { return "Overdues"; }
std::string_view AppLocalizationsEn::circulationMenu_history() const { return "Circulation History"; }
std::string_view AppLocalizationsEn::circulationMenu_manager() const { return "Circulation Manager"; }
std::string_view AppLocalizationsEn::circulationMenu_reservations() const { return "Reservations"; }

// Collection manager
std::string_view AppLocalizationsEn::collectionManager_menu() const { return "Collection Manager"; }

// Material types
std::string_view AppLocalizationsEn::collectionMaterialTypes_title() const { return "Material Types"; }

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

// Reporting
std::string_view AppLocalizationsEn::reporting_reports() const { return "Reports"; }

// Scheduled reporting
std::string_view AppLocalizationsEn::scheduledReporting_title() const { return "Scheduled reporting"; }

// Settings
std::string_view AppLocalizationsEn::settings_organization() const { return "Organization"; }
std::string_view AppLocalizationsEn::settings_softwareUpdate() const { return "Software Update"; }

// Setup
std::string_view AppLocalizationsEn::setup_systemSettingsTitle() const { return "System Settings"; }

// Staff accounts
std::string_view AppLocalizationsEn::staffAccounts_menu() const { return "Staff Accounts"; }

// Staff roles
std::string_view AppLocalizationsEn::staffRoles_menu() const { return "Staff Roles"; }

// Visitor desk
std::string_view AppLocalizationsEn::visitor_desk() const { return "Visitor Desk"; }
std::string_view AppLocalizationsEn::visitor_history() const { return "Visit History"; }
std::string_view AppLocalizationsEn::visitor_insideTitle() const { return "Currently Inside"; }
std::string_view AppLocalizationsEn::visitor_title() const { return "Visitor Manager"; }

}  // namespace shelvora
