#pragma once

// Migrations of this group, one MIGRATION(ClassName) per line; each class lives in its own file
// beside this one and ends with SHELVORA_SQLITE_MIGRATION_FACTORY(ClassName).
#define SHELVORA_DATA_TRANSFER_MIGRATIONS(MIGRATION) \
    MIGRATION(LegacyMigrationSupportMigration) \
    MIGRATION(LegacyMigrationSourceRecordsMigration) \
    MIGRATION(DataMigrationSupportMigration) \
    MIGRATION(MigrationRemapMigration) \
    MIGRATION(LegacyMigrationRunZoneMigration) \
    MIGRATION(RemapProposalWriteIndexesMigration) \
    MIGRATION(RemapProposalKeyOnlyMigration)
