#include <gtest/gtest.h>

#include <set>

#include "features/acquisition_manager/presentation/acquisition_copy.h"
#include "features/acquisition_manager/presentation/acquisition_copy_rows.h"
#include "features/acquisition_manager/presentation/acquisition_editor_rules.h"
#include "core/database/sqlite/modules/acquisitions/acquisition_values.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

constexpr AppLanguage kLanguages[] = {AppLanguage::English, AppLanguage::Bengali, AppLanguage::Arabic};

TEST(AcquisitionCopy, EveryKeyIsUniqueAndHasThreeTexts) {
    std::set<std::string_view> keys;
    for (const AcquisitionCopyRow& row : acquisitionCopyRows()) {
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
        EXPECT_FALSE(row.english.empty()) << row.key;
        EXPECT_FALSE(row.bengali.empty()) << row.key;
        EXPECT_FALSE(row.arabic.empty()) << row.key;
        for (AppLanguage language : kLanguages) EXPECT_FALSE(acquisitionText(language, row.key).empty());
    }
    EXPECT_EQ(keys.size(), 191u);
}

TEST(AcquisitionCopy, UnknownKeysGiveTheFallbackInEachLanguage) {
    for (AppLanguage language : kLanguages) {
        const std::string_view fallback = acquisitionText(language, "errors_actionFailed");
        for (std::string_view key : {"", "Pages_vendors", "statuses_on_hold", "events_link_expense", " title"}) {
            EXPECT_EQ(acquisitionText(language, key), fallback) << key;
        }
    }
    EXPECT_EQ(acquisitionText(AppLanguage::English, "errors_actionFailed"),
              "The action could not be completed. Refresh the record and try again.");
}

TEST(AcquisitionCopy, EveryCodeAndEventTheStoreWritesHasItsOwnTextInEachLanguage) {
    std::set<std::string_view> keys;
    for (const AcquisitionCopyRow& row : acquisitionCopyRows()) keys.insert(row.key);
    for (std::string_view code : acquisitions::kAcquisitionFailureCodes) {
        const std::string key = acquisition_editor::errorKey(code);
        EXPECT_TRUE(keys.count(key)) << code << " has no row " << key;
    }
    for (std::string_view action : acquisitions::kAcquisitionEventActions) {
        EXPECT_TRUE(keys.count("events_" + std::string(action))) << action;
    }
    for (AppLanguage language : kLanguages) {
        EXPECT_NE(acquisitionText(language, "events_deleted"), acquisitionText(language, "errors_actionFailed"));
        EXPECT_NE(acquisitionText(language, "errors_vendor_in_use"), acquisitionText(language, "errors_actionFailed"));
    }
}

TEST(AcquisitionCopy, SharedAndFixedTexts) {
    for (AppLanguage language : kLanguages) EXPECT_EQ(acquisitionText(language, "fields_isbn"), "ISBN");
    EXPECT_EQ(acquisitionText(AppLanguage::English, "events_link-expense"), "Recorded expense linked");
    EXPECT_EQ(acquisitionText(AppLanguage::English, "pages_receipts"), "Receiving");
    EXPECT_EQ(acquisitionText(AppLanguage::English, "settings_hard"), "Block orders over budget");
    // English words shared by several keys stay one text in English.
    EXPECT_EQ(acquisitionText(AppLanguage::English, "fields_received"), "Received");
    EXPECT_EQ(acquisitionText(AppLanguage::English, "statuses_received"), "Received");
    EXPECT_EQ(acquisitionText(AppLanguage::English, "events_reject"), "Rejected");
    EXPECT_NE(acquisitionText(AppLanguage::Arabic, "pages_vendors"), acquisitionText(AppLanguage::English, "pages_vendors"));
    EXPECT_NE(acquisitionText(AppLanguage::Bengali, "title"), acquisitionText(AppLanguage::Arabic, "title"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
