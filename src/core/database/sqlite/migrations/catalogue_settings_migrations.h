#pragma once

// Migrations of this group, one MIGRATION(ClassName) per line; each class lives in its own file
// beside this one and ends with SHELVORA_SQLITE_MIGRATION_FACTORY(ClassName).
#define SHELVORA_CATALOGUE_SETTINGS_MIGRATIONS(MIGRATION) \
    MIGRATION(CollectionDepartmentMigration) \
    MIGRATION(MarcCatalogSourcesMigration) \
    MIGRATION(CollectionCategoryMigration) \
    MIGRATION(CollectionAccessionSettingsMigration) \
    MIGRATION(CollectionAccessionSettingsRevisionMigration) \
    MIGRATION(CollectionListKeysMigration)
