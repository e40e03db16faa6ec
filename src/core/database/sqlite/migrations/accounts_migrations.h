#pragma once

// Migrations of this group, one MIGRATION(ClassName) per line; each class lives in its own file
// beside this one and ends with SHELVORA_SQLITE_MIGRATION_FACTORY(ClassName).
#define SHELVORA_ACCOUNTS_MIGRATIONS(MIGRATION) \
    MIGRATION(StationarySettingsMigration) \
    MIGRATION(AccountsManagerMigration) \
    MIGRATION(FinancialDocumentSettingsMigration) \
    MIGRATION(FinancialDocumentColorMigration) \
    MIGRATION(FinancialDocumentEstablishedYearMigration) \
    MIGRATION(FinancialDocumentStampMigration) \
    MIGRATION(AccountItemDonationsMigration) \
    MIGRATION(AccountDonationTitleMigration) \
    MIGRATION(AccountLedgerLookupIndexesMigration) \
    MIGRATION(AccountInvoiceMemberIndexesMigration) \
    MIGRATION(AccountLedgerDeskIndexesMigration) \
    MIGRATION(AccountLedgerTotalsMigration) \
    MIGRATION(ExpenseCategoryIndexMigration) \
    MIGRATION(AccountLedgerCountIndexMigration)
