// The store's modules, each made on its first use.
#include "core/database/sqlite/sqlite_database.h"

#include "core/database/sqlite/modules/accounts_module.h"
#include "core/database/sqlite/modules/acquisition_module.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_material_type_module.h"
#include "core/database/sqlite/modules/dashboard_module.h"
#include "core/database/sqlite/modules/data_migration_module.h"
#include "core/database/sqlite/modules/data_quality_module.h"
#include "core/database/sqlite/modules/interlibrary_loans_module.h"
#include "core/database/sqlite/modules/legacy_migration_module.h"
#include "core/database/sqlite/modules/library_card_module.h"
#include "core/database/sqlite/modules/library_location_module.h"
#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/modules/membership_plan_module.h"
#include "core/database/sqlite/modules/migration_remap_module.h"
#include "core/database/sqlite/modules/navigation_count_module.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/modules/organization_calendar_module.h"
#include "core/database/sqlite/modules/portable_backup_module.h"
#include "core/database/sqlite/modules/print_label_module.h"
#include "core/database/sqlite/modules/reading_room_module.h"
#include "core/database/sqlite/modules/reporting_module.h"
#include "core/database/sqlite/modules/scheduled_reporting_module.h"
#include "core/database/sqlite/modules/staff_account_module.h"
#include "core/database/sqlite/modules/staff_role_module.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/database/sqlite/modules/visitor_module.h"

namespace shelvora {

AuditModule& SqliteDatabase::audit() {
    std::call_once(_auditOnce, [this] { _audit = std::make_unique<AuditModule>(*this); });
    return *_audit;
}

PortableBackupModule& SqliteDatabase::portableBackup() {
    std::call_once(_portableBackupOnce, [this] {
        _portableBackup = std::make_unique<PortableBackupModule>(
            *this, [this] { return snapshotKey(); }, _options.migrations);
    });
    return *_portableBackup;
}

UserModule& SqliteDatabase::users() {
    std::call_once(_usersOnce, [this] { _users = std::make_unique<UserModule>(*this); });
    return *_users;
}

StaffRoleModule& SqliteDatabase::staffRoles() {
    std::call_once(_staffRolesOnce, [this] { _staffRoles = std::make_unique<StaffRoleModule>(*this); });
    return *_staffRoles;
}

StaffAccountModule& SqliteDatabase::staffAccounts() {
    std::call_once(_staffAccountsOnce, [this] { _staffAccounts = std::make_unique<StaffAccountModule>(*this); });
    return *_staffAccounts;
}

LibraryModule& SqliteDatabase::libraries() {
    std::call_once(_librariesOnce, [this] { _libraries = std::make_unique<LibraryModule>(*this, _options.clock); });
    return *_libraries;
}

OrganizationCalendarModule& SqliteDatabase::organizationCalendar() {
    std::call_once(_organizationCalendarOnce, [this] {
        _organizationCalendar = std::make_unique<OrganizationCalendarModule>(*this, _options.clock);
    });
    return *_organizationCalendar;
}

NotificationManagementModule& SqliteDatabase::notifications() {
    std::call_once(_notificationsOnce, [this] {
        _notifications = std::make_unique<NotificationManagementModule>(*this, _options.clock);
    });
    return *_notifications;
}

AccountsModule& SqliteDatabase::accounts() {
    std::call_once(_accountsOnce, [this] { _accounts = std::make_unique<AccountsModule>(*this, _options.clock); });
    return *_accounts;
}

CollectionItemModule& SqliteDatabase::collectionItems() {
    std::call_once(_collectionItemsOnce, [this] { _collectionItems = std::make_unique<CollectionItemModule>(*this); });
    return *_collectionItems;
}

MemberModule& SqliteDatabase::members() {
    std::call_once(_membersOnce, [this] { _members = std::make_unique<MemberModule>(*this, _options.clock); });
    return *_members;
}

MemberTypeModule& SqliteDatabase::memberTypes() {
    std::call_once(_memberTypesOnce, [this] { _memberTypes = std::make_unique<MemberTypeModule>(*this); });
    return *_memberTypes;
}

MembershipPlanModule& SqliteDatabase::membershipPlans() {
    std::call_once(_membershipPlansOnce, [this] { _membershipPlans = std::make_unique<MembershipPlanModule>(*this); });
    return *_membershipPlans;
}

NavigationCountModule& SqliteDatabase::navigationCounts() {
    std::call_once(_navigationCountsOnce,
                   [this] { _navigationCounts = std::make_unique<NavigationCountModule>(*this, _options.clock); });
    return *_navigationCounts;
}

DashboardModule& SqliteDatabase::dashboard() {
    std::call_once(_dashboardOnce, [this] { _dashboard = std::make_unique<DashboardModule>(*this, _options.clock); });
    return *_dashboard;
}

PrintLabelModule& SqliteDatabase::printLabels() {
    std::call_once(_printLabelsOnce, [this] { _printLabels = std::make_unique<PrintLabelModule>(*this); });
    return *_printLabels;
}

LibraryCardModule& SqliteDatabase::libraryCards() {
    std::call_once(_libraryCardsOnce, [this] { _libraryCards = std::make_unique<LibraryCardModule>(*this); });
    return *_libraryCards;
}

LibraryLocationModule& SqliteDatabase::libraryLocations() {
    std::call_once(_libraryLocationsOnce,
                   [this] { _libraryLocations = std::make_unique<LibraryLocationModule>(*this); });
    return *_libraryLocations;
}

VisitorModule& SqliteDatabase::visitors() {
    std::call_once(_visitorsOnce, [this] { _visitors = std::make_unique<VisitorModule>(*this); });
    return *_visitors;
}

MigrationRemapModule& SqliteDatabase::migrationRemap() {
    std::call_once(_migrationRemapOnce, [this] { _migrationRemap = std::make_unique<MigrationRemapModule>(*this); });
    return *_migrationRemap;
}

LegacyMigrationModule& SqliteDatabase::legacyMigration() {
    std::call_once(_legacyMigrationOnce, [this] { _legacyMigration = std::make_unique<LegacyMigrationModule>(*this); });
    return *_legacyMigration;
}

DataQualityModule& SqliteDatabase::dataQuality() {
    std::call_once(_dataQualityOnce, [this] { _dataQuality = std::make_unique<DataQualityModule>(*this); });
    return *_dataQuality;
}

ReadingRoomModule& SqliteDatabase::readingRooms() {
    std::call_once(_readingRoomsOnce, [this] { _readingRooms = std::make_unique<ReadingRoomModule>(*this); });
    return *_readingRooms;
}

ReportingModule& SqliteDatabase::reporting() {
    std::call_once(_reportingOnce, [this] { _reporting = std::make_unique<ReportingModule>(*this); });
    return *_reporting;
}

DataMigrationModule& SqliteDatabase::dataMigration() {
    std::call_once(_dataMigrationOnce, [this] { _dataMigration = std::make_unique<DataMigrationModule>(*this); });
    return *_dataMigration;
}

ScheduledReportingModule& SqliteDatabase::scheduledReporting() {
    std::call_once(_scheduledReportingOnce,
                   [this] { _scheduledReporting = std::make_unique<ScheduledReportingModule>(*this); });
    return *_scheduledReporting;
}

AcquisitionModule& SqliteDatabase::acquisitions() {
    std::call_once(_acquisitionsOnce, [this] { _acquisitions = std::make_unique<AcquisitionModule>(*this); });
    return *_acquisitions;
}

InterlibraryLoansModule& SqliteDatabase::interlibraryLoans() {
    std::call_once(_interlibraryLoansOnce, [this] { _interlibraryLoans = std::make_unique<InterlibraryLoansModule>(*this); });
    return *_interlibraryLoans;
}

CollectionMaterialTypeModule& SqliteDatabase::materialTypes() {
    std::call_once(_materialTypesOnce, [this] { _materialTypes = std::make_unique<CollectionMaterialTypeModule>(*this); });
    return *_materialTypes;
}

}  // namespace shelvora
