#pragma once

// Migrations of this group, one MIGRATION(ClassName) per line; each class lives in its own file
// beside this one and ends with SHELVORA_SQLITE_MIGRATION_FACTORY(ClassName).
#define SHELVORA_USERS_ORGANIZATION_MIGRATIONS(MIGRATION) \
    MIGRATION(UserProfileFieldsMigration) \
    MIGRATION(StaffRolesMigration) \
    MIGRATION(UserGlobalPrefsMigration) \
    MIGRATION(UserUpdatedAtMigration) \
    MIGRATION(LocalTenantAlignmentMigration) \
    MIGRATION(OrganizationCalendarMigration) \
    MIGRATION(NotificationManagementMigration) \
    MIGRATION(LibraryLogoMigration) \
    MIGRATION(PeriodicalRegisterPermissionMigration) \
    MIGRATION(UserSignInIndexesMigration) \
    MIGRATION(NotificationDeliveryTallyMigration) \
    MIGRATION(NotificationDeliveryLinksMigration) \
    MIGRATION(StaffRoleDefaultsMigration) \
    MIGRATION(NotificationPassCandidateIndexesMigration) \
    MIGRATION(NotificationHistoryLibraryIndexMigration) \
    MIGRATION(NotificationUsageTallyMigration)
