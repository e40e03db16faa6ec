#pragma once

// Migrations of this group, one MIGRATION(ClassName) per line; each class lives in its own file
// beside this one and ends with SHELVORA_SQLITE_MIGRATION_FACTORY(ClassName).
#define SHELVORA_SHELF_INVENTORY_MIGRATIONS(MIGRATION) \
    MIGRATION(LibraryLocationsMigration) \
    MIGRATION(InventorySessionsMigration) \
    MIGRATION(ManagedShelfLocationsMigration) \
    MIGRATION(DataQualityMigration) \
    MIGRATION(DataQualityScanReadinessMigration) \
    MIGRATION(DataQualitySourceTalliesMigration) \
    MIGRATION(DataQualityFindingIndexesMigration) \
    MIGRATION(DataQualityFindingKeysMigration) \
    MIGRATION(DataQualityEntryKeysMigration) \
    MIGRATION(DataQualityVisibleFindingsMigration) \
    MIGRATION(DataQualityFindingKeyHashesMigration) \
    MIGRATION(StockVerificationScopeMigration) \
    MIGRATION(InventoryItemLocationKeysMigration) \
    MIGRATION(ShelfLocationCopyTimesMigration)
