#pragma once

// Migrations of this group, one MIGRATION(ClassName) per line; each class lives in its own file
// beside this one and ends with SHELVORA_SQLITE_MIGRATION_FACTORY(ClassName).
#define SHELVORA_REPORTING_ACQUISITIONS_MIGRATIONS(MIGRATION) \
    MIGRATION(ModularReportingMigration) \
    MIGRATION(AcquisitionMigration) \
    MIGRATION(ScheduledReportingMigration) \
    MIGRATION(ScheduledReportLookupIndexesMigration) \
    MIGRATION(InterlibraryLoansMigration) \
    MIGRATION(DashboardTalliesMigration) \
    MIGRATION(SearchTextIndexMergeMigration)
