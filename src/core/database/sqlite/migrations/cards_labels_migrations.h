#pragma once

// Migrations of this group, one MIGRATION(ClassName) per line; each class lives in its own file
// beside this one and ends with SHELVORA_SQLITE_MIGRATION_FACTORY(ClassName).
#define SHELVORA_CARDS_LABELS_MIGRATIONS(MIGRATION) \
    MIGRATION(LibraryCardListsMigration) \
    MIGRATION(LibraryCardListOwnerScopeMigration) \
    MIGRATION(LibraryCardTemplatesMigration) \
    MIGRATION(LibraryCardCloudSchemaAlignmentMigration) \
    MIGRATION(PrintLabelStorageMigration) \
    MIGRATION(LibraryCardPrinterCalibrationProfilesMigration)
