#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the Migration Remap page and its review controls: one constant table per language.
// Composed texts carry numbered places (%1, %2) that each language orders as it needs.
struct MigrationRemapTexts {
    // Page
    std::string_view adminOnly;
    std::string_view selectLibraryFirst;
    std::string_view historyHeading;  // also the button that checks again
    std::string_view historyText;
    std::string_view historyFailed;
    std::string_view notEligible;
    std::string_view sourceHeading;
    std::string_view selectOriginal;
    std::string_view selectPrepared;
    std::string_view sourceReady;
    std::string_view recoveryHelp;
    std::string_view analyze;
    std::string_view recover;
    std::string_view progress;  // %1 processed, %2 total
    std::string_view stopAnalysis;
    std::string_view previousReviews;
    std::string_view refresh;
    std::string_view reviewHeading;
    std::string_view selectionHelp;      // %1 selectable total
    std::string_view exportReport;
    std::string_view selectAllMatching;  // %1 selectable total
    std::string_view collection;
    std::string_view member;
    std::string_view categories;
    std::string_view noFindings;
    std::string_view applied;  // %1 applied, %2 already applied
    std::string_view fileSaved;
    // Report export
    std::string_view reportFormat;
    std::string_view formatCsv;
    std::string_view formatXlsx;
    std::string_view formatPdf;
    std::string_view cancel;
    std::string_view saveReport;
    // Values table
    std::string_view columnRecord;
    std::string_view columnField;
    std::string_view columnSource;
    std::string_view columnCurrent;
    std::string_view columnProposed;
    std::string_view columnStatus;
    std::string_view selectVisible;
    std::string_view selectField;  // %1 field, %2 record
    std::string_view reasonNote;
    std::string_view sourceReference;
    // Mapping review
    std::string_view mappingHeading;
    std::string_view mappingText;
    std::string_view memberTypes;
    std::string_view membershipPlans;
    std::string_view sourceColumn;
    std::string_view suggestedMapping;
    // Action bar and preview
    std::string_view reviewSelected;  // %1 selected count
    std::string_view saveRemap;
    std::string_view previewTitle;
    std::string_view previewHelp;  // %1 total
    std::string_view confirmCode;  // %1 code
    std::string_view applyApproved;
};

const MigrationRemapTexts& migrationRemapTexts(AppLanguage language);

// "local_metadata_json.dataFields.basic.title" reads as its last segment, "Title"; unknown keys
// read "Field review".
std::string_view remapFieldText(AppLanguage language, std::string_view field);
// The empty status is "All"; "blocked" and every unknown status read "Blocked".
std::string_view remapStatusText(AppLanguage language, std::string_view status);
// The running coordinator phase; "loading", "refreshing", "selecting" and unknown phases read
// "Checking migration history…".
std::string_view remapPhaseText(AppLanguage language, std::string_view phase);
// The sentence shown for a failed remap operation's code.
std::string_view remapErrorText(AppLanguage language, std::string_view code);
// "cancelled" is told as information; every other failure as an error.
bool remapErrorIsInformation(std::string_view code);

}  // namespace shelvora
