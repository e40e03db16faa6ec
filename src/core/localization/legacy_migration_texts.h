#pragma once

#include <string_view>

#include "core/localization/app_language.h"
#include "core/localization/plural_forms.h"

namespace shelvora {

// The texts of the Database Version Migration page: one constant table per language.
struct LegacyMigrationTexts {
    std::string_view title;  // "Database Version Migration"
    std::string_view close;
    std::string_view noPermission;
    std::string_view localOnly;
    std::string_view selectDatabase;
    std::string_view chooseAnotherFile;
    std::string_view retry;
    std::string_view neverModified;
    std::string_view failure;
    // Progress
    std::string_view progress;  // "Migration progress": the section's name and the unknown stage
    std::string_view stagePreparing;
    std::string_view stageIntegrity;
    std::string_view stageAnalyzing;
    std::string_view stageArchives;
    std::string_view stageBackup;
    std::string_view stageReplacementBackup;
    std::string_view stageCleaning;
    std::string_view stageMembers;
    std::string_view stageCollection;
    std::string_view stageCirculation;
    std::string_view stagePayments;
    std::string_view stagePublish;
    std::string_view stageComplete;
    // Image archives
    std::string_view archivesTitle;
    std::string_view archivesText;
    std::string_view coverImagesZip;
    std::string_view profileImagesZip;
    std::string_view selectZip;
    std::string_view removeZip;
    // The analysed database
    std::string_view reviewRequired;
    std::string_view readyToMigrate;
    std::string_view detectedModel;
    std::string_view sourceRecords;
    std::string_view needAttention;  // "%1 items need attention. ..."
    std::string_view members;
    std::string_view physicalCopies;
    std::string_view circulationRecords;
    std::string_view payments;
    std::string_view findings;
    PluralForms moreFindings;  // "{count} more findings are in the migration report."
    std::string_view warning;
    std::string_view error;
    std::string_view fatal;
    // Data areas
    std::string_view chooseData;
    std::string_view chooseDataText;
    std::string_view collections;
    std::string_view coverImages;
    std::string_view profileImages;
    std::string_view selectOneArea;
    // The preview
    std::string_view membersTotal;  // "Total: %1 (Active: %2, Expired/Inactive: %3)"
    std::string_view manualReview;
    std::string_view imagesDetected;
    std::string_view imagesExported;
    std::string_view imagesImported;
    std::string_view notFresh;
    std::string_view details;
    // Actions and their questions
    std::string_view migrate;
    std::string_view merge;
    std::string_view replace;
    std::string_view reconcile;
    std::string_view exportReport;
    std::string_view complete;
    std::string_view cancel;
    std::string_view startTitle;
    std::string_view startText;
    std::string_view startMigration;
    std::string_view replaceTitle;
    std::string_view replaceText;
    std::string_view typeCode;  // "Type %1 to confirm."
    std::string_view confirmationCode;
    std::string_view reconcileTitle;
    std::string_view reconcileText;
    // The result
    std::string_view completedTitle;
    std::string_view completedText;
    std::string_view mergeCounts;  // "Imported: %1  Skipped: %2  Conflicts: %3"
    std::string_view backupSaved;
    std::string_view reportSaved;
    std::string_view exported;
    std::string_view exportFailed;
};

const LegacyMigrationTexts& legacyMigrationTexts(AppLanguage language);

// The page's label of a progress stage key; the producer's own English label is never shown.
std::string_view legacyMigrationStageLabel(const LegacyMigrationTexts& texts, std::string_view stage);

}  // namespace shelvora
