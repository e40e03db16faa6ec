#pragma once

// Migrations of this group, one MIGRATION(ClassName) per line; each class lives in its own file
// beside this one and ends with SHELVORA_SQLITE_MIGRATION_FACTORY(ClassName).
#define SHELVORA_MEMBERS_MIGRATIONS(MIGRATION) \
    MIGRATION(MemberTypesMigration) \
    MIGRATION(MemberTypeInputTypeCleanupMigration) \
    MIGRATION(MembersMigration) \
    MIGRATION(MemberIdentityFieldCleanupMigration) \
    MIGRATION(MemberIdRequiredMigration) \
    MIGRATION(MemberBatchJobsMigration) \
    MIGRATION(MemberEmailRequiredMigration) \
    MIGRATION(MemberTypeDefaultPasswordRequiredMigration) \
    MIGRATION(MemberVisibleIdIndexMigration) \
    MIGRATION(IdProofTypeTextFieldMigration) \
    MIGRATION(LegacyMemberPhoneCountryMigration) \
    MIGRATION(MemberLookupIndexesMigration) \
    MIGRATION(MemberLibraryScopeIndexesMigration) \
    MIGRATION(MemberSearchTrigramMigration) \
    MIGRATION(MemberImportEmailIndexMigration) \
    MIGRATION(MemberCardSearchMigration) \
    MIGRATION(MemberCreatedSearchIndexMigration) \
    MIGRATION(MemberFieldSearchMigration) \
    MIGRATION(MemberCatalogueDefaultsMigration) \
    MIGRATION(MemberValueSearchKeysMigration) \
    MIGRATION(MemberWriteIndexesMigration) \
    MIGRATION(MemberCreatedOrderIndexMigration) \
    MIGRATION(MemberOpenInvoiceIndexMigration) \
    MIGRATION(MemberSearchTokenCountsMigration) \
    MIGRATION(MemberValueIndexOwnFieldsMigration) \
    MIGRATION(MemberSearchKeysOneTreeMigration) \
    MIGRATION(MemberSearchRenamedNamesMigration) \
    MIGRATION(MemberSortIndexesCaselessMigration) \
    MIGRATION(MemberSearchTextKeyTestsMigration)
