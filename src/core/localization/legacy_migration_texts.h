#pragma once

#include <string_view>

#include "core/localization/app_language.h"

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
    std::string_view warning;
    std::string_view error;
    std::string_view fatal;
};

const LegacyMigrationTexts& legacyMigrationTexts(AppLanguage language);

// The page's label of a progress stage key; the producer's own English label is never shown.
std::string_view legacyMigrationStageLabel(const LegacyMigrationTexts& texts, std::string_view stage);

}  // namespace shelvora
