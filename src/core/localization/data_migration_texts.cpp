#include "core/localization/data_migration_texts.h"

namespace shelvora {
namespace {

constexpr DataMigrationTexts kDataMigrationEnglish{
    .addressLabel = "API Base URL",
    .invalidAddress = "Enter a valid Cloud setup address.",
    .stepCounterPrefix = "Step ",
    .stepCounterMiddle = " of ",
    .subtitle = "Move selected library data safely between this Standalone app and an existing Cloud setup.",
    .adminOnly = "Only an organization administrator can use data migration.",
    .connectionVerified = "Connection verified",
    .noOwnedOrganization = "This account does not own a Cloud organization.",
    .noCloudOrganization = "No Cloud organization is available for this account.",
    .notReady = "Complete the connection, organization, category, and library mapping steps first.",
    .migrationCompleted = "Migration completed",
    .migrationNotCompleted = "Migration could not be completed",
    .resumeNeedsAdmin = "Verify the Cloud organization administrator before resuming this migration.",
    .alreadyRunning = "A migration is already in progress.",
    .stepConnection = "Cloud connection",
    .stepDirection = "Migration direction",
    .stepReview = "Review migration",
    .stepProgress = "Migration in progress",
    .addressHint = "https://api.example.org/v1",
    .testConnection = "Test connection",
    .userId = "User ID",
    .password = "Password",
    .verifyAdministrator = "Verify administrator",
    .administratorVerified = "Administrator verified",
    .standaloneToCloud = "Standalone to Cloud",
    .cloudToStandalone = "Cloud to Standalone",
    .cloudOrganization = "Cloud organization",
    .dataCategories = "Data categories",
    .libraryMapping = "Library mapping",
    .noLibraries = "No libraries are available for mapping.",
    .destination = "Destination",
    .preservedTitle = "Existing destination data is preserved",
    .preservedText = "Matching records are kept. Different or unsafe records are skipped and added to the conflict report.",
    .backupFirst = "A verified local backup is created before Cloud data is merged into this Standalone setup.",
    .reviewText = "Existing destination data will not be overwritten. Unsafe or different records are skipped and "
                  "reported. Source data remains unchanged.",
    .startMigration = "Start migration",
    .recordsAcross = " records across ",
    .dataSets = " data sets.",
    .warnings = "Warnings",
    .confirmAndStart = "Confirm and start",
    .of = " of ",
    .recoverTitle = "Recover an interrupted migration",
    .resume = "Resume",
    .statusPrefix = "Status: ",
    .lastUpdated = " · Last updated: ",
    .historyTitle = "Migration history",
    .idPrefix = "ID: ",
};

DataMigrationTexts localised(std::string_view label, std::string_view invalid, std::string_view prefix,
                             std::string_view middle) {
    DataMigrationTexts texts = kDataMigrationEnglish;
    texts.addressLabel = label;
    texts.invalidAddress = invalid;
    texts.stepCounterPrefix = prefix;
    texts.stepCounterMiddle = middle;
    return texts;
}

}  // namespace

std::string DataMigrationTexts::stepCounter(int step, int steps) const {
    return std::string(stepCounterPrefix) + std::to_string(step) + std::string(stepCounterMiddle) +
           std::to_string(steps);
}

const DataMigrationTexts& dataMigrationTexts(AppLanguage language) {
    static const DataMigrationTexts bengali =
        localised("API বেস URL", "একটি বৈধ ক্লাউড সেটআপ ঠিকানা লিখুন।", "ধাপ ", " / ");
    static const DataMigrationTexts arabic =
        localised("عنوان URL الأساسي لـ API", "أدخل عنوان إعداد سحابي صالحاً.", "الخطوة ", " من ");
    switch (language) {
        case AppLanguage::English: return kDataMigrationEnglish;
        case AppLanguage::Bengali: return bengali;
        case AppLanguage::Arabic: break;
    }
    return arabic;
}

}  // namespace shelvora
