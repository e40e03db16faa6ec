#pragma once

#include <string>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the Mode Migration page. The page speaks English in every language except its
// title (the catalogue's dataMigration_title), the address field's label, the step counter and
// the invalid-address message, which follow the interface language.
struct DataMigrationTexts {
    // Localised
    std::string_view addressLabel;         // "API Base URL"
    std::string_view invalidAddress;       // "Enter a valid Cloud setup address."
    std::string_view stepCounterPrefix;    // "Step "
    std::string_view stepCounterMiddle;    // " of "
    // Heading and notices
    std::string_view subtitle;
    std::string_view adminOnly;
    std::string_view connectionVerified;
    std::string_view noOwnedOrganization;
    std::string_view noCloudOrganization;
    std::string_view notReady;
    std::string_view migrationCompleted;
    std::string_view migrationNotCompleted;
    std::string_view resumeNeedsAdmin;
    std::string_view alreadyRunning;
    // Steps
    std::string_view stepConnection;       // "Cloud connection"
    std::string_view stepDirection;        // "Migration direction"
    std::string_view stepReview;           // "Review migration"
    std::string_view stepProgress;         // "Migration in progress"
    // Step 0
    std::string_view addressHint;
    std::string_view testConnection;
    std::string_view userId;
    std::string_view password;
    std::string_view verifyAdministrator;
    std::string_view administratorVerified;
    // Step 1
    std::string_view standaloneToCloud;
    std::string_view cloudToStandalone;
    std::string_view cloudOrganization;
    std::string_view dataCategories;
    std::string_view libraryMapping;
    std::string_view noLibraries;
    std::string_view destination;
    std::string_view preservedTitle;
    std::string_view preservedText;
    std::string_view backupFirst;
    // Step 2 and the preview
    std::string_view reviewText;
    std::string_view startMigration;
    std::string_view recordsAcross;        // " records across "
    std::string_view dataSets;             // " data sets."
    std::string_view warnings;
    std::string_view confirmAndStart;
    // Progress, recovery, history
    std::string_view of;                   // " of "
    std::string_view recoverTitle;
    std::string_view resume;
    std::string_view statusPrefix;         // "Status: "
    std::string_view lastUpdated;          // " · Last updated: "
    std::string_view historyTitle;
    std::string_view idPrefix;             // "ID: "

    // "Step 2 of 4" in the interface language.
    std::string stepCounter(int step, int steps) const;
};

const DataMigrationTexts& dataMigrationTexts(AppLanguage language);

}  // namespace shelvora
