#pragma once

// Migrations of this group, one MIGRATION(ClassName) per line; each class lives in its own file
// beside this one and ends with SHELVORA_SQLITE_MIGRATION_FACTORY(ClassName).
#define SHELVORA_CATALOGUE_BACKFILLS_MIGRATIONS(MIGRATION) \
    MIGRATION(PeriodicalCurrentIssueCountMigration) \
    MIGRATION(LegacyCollectionMappingBackfillMigration) \
    MIGRATION(CirculationEventTypeTimelineMigration) \
    MIGRATION(PeriodicalRegisterKeysMigration) \
    MIGRATION(CopyLendingRestrictionFlagMigration) \
    MIGRATION(CollectionImportErrorFlagMigration) \
    MIGRATION(CopyIdentifierPrefixIndexesMigration) \
    MIGRATION(CatalogTitleKeysMigration) \
    MIGRATION(CopyReportTallyIndexMigration) \
    MIGRATION(CopyReportKeptTallyMigration) \
    MIGRATION(PeriodicalRegisterIssueSearchMigration) \
    MIGRATION(PeriodicalRegisterIssuesMigration) \
    MIGRATION(PeriodicalRegisterCopySearchMigration) \
    MIGRATION(CopyLogUnreadIndexesMigration) \
    MIGRATION(ImportItemPayloadsMigration) \
    MIGRATION(CollectionCountTallyMigration) \
    MIGRATION(LoanUnreadIndexesMigration) \
    MIGRATION(HoldingCopyUnreadIndexesMigration) \
    MIGRATION(OrganizationCategoryInsertTriggerMigration) \
    MIGRATION(CirculationEventRootBackfillMigration) \
    MIGRATION(CirculationHeldLoanIndexMigration) \
    MIGRATION(HoldingSubjectListMigration) \
    MIGRATION(CirculationOpenLoanStatusIndexMigration) \
    MIGRATION(DerivedHoldingRowIndexesMigration) \
    MIGRATION(CopyReportStatusIndexMigration) \
    MIGRATION(CatalogRecordDuplicateIndexesMigration) \
    MIGRATION(CatalogRelatedRowUnreadIndexesMigration) \
    MIGRATION(HoldingDepartmentAndExactAccessionIndexesMigration) \
    MIGRATION(SearchRowsFieldsHeldOtherwiseMigration) \
    MIGRATION(RecordAndCopySideTableIndexesMigration) \
    MIGRATION(HoldingIsbnOverrideIndexesMigration) \
    MIGRATION(HoldingAcquisitionValuesMigration) \
    MIGRATION(CollectionCountTallyShownMigration) \
    MIGRATION(HoldingAcquisitionValueTextsMigration) \
    MIGRATION(CopyRegisterStatusIndexMigration) \
    MIGRATION(CopyRegisterCreatedIndexMigration) \
    MIGRATION(CopyRegisterCountMigration) \
    MIGRATION(CollectionCountTallyCopyStatesMigration) \
    MIGRATION(HoldingCreatedIndexesMigration) \
    MIGRATION(CopyRegisterStatusCountMigration) \
    MIGRATION(HoldingInsertValueTriggersMigration)
