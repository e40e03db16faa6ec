#include "features/circulation_manager/domain/desk_preferences.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

TEST(DeskPreferencesTest, AFreshUserHasTheDefaultsAndTheRecordHoldsNinetyEightKeys) {
    const DeskPreferences preferences;
    EXPECT_EQ(preferences.mode(), "issue");
    EXPECT_FALSE(preferences.isOn("exactScan"));
    EXPECT_FALSE(preferences.isOn("searchMemberByName"));
    EXPECT_TRUE(preferences.isOn("searchMemberByCard"));
    EXPECT_TRUE(preferences.isOn("openRenewPopupForExpired"));
    EXPECT_FALSE(preferences.isOn("confirmBeforeIssue"));
    EXPECT_EQ(preferences.text("printerTarget"), "system_default");
    EXPECT_EQ(preferences.text("reserveSlipTemplate"), "thermal_60");
    const Json record = preferences.toRecord();
    EXPECT_EQ(record.size(), 98U);
    EXPECT_EQ(record.begin().key(), "mode");
    EXPECT_EQ(DeskPreferences::switchDefaults().size(), 92U);
}

TEST(DeskPreferencesTest, AStoredRecordIsLaidOverTheCurrentValues) {
    DeskPreferences preferences;
    preferences.apply(Json{{"printTransactionSlip", true},
                           {"keepFocus", "no"},
                           {"mode", "return"},
                           {"exactScan", true},
                           {"printerTarget", 7},
                           {"issueSlipTemplate", nullptr},
                           {"somethingUnknown", false}});
    EXPECT_TRUE(preferences.isOn("printTransactionMemo"));
    EXPECT_TRUE(preferences.isOn("keepFocus"));
    EXPECT_TRUE(preferences.isOn("exactScan"));
    EXPECT_EQ(preferences.mode(), "return");
    EXPECT_EQ(preferences.text("printerTarget"), "7");
    EXPECT_EQ(preferences.text("issueSlipTemplate"), "thermal_60");

    const Json record = preferences.toRecord();
    EXPECT_EQ(record.size(), 98U);
    EXPECT_FALSE(record.contains("printTransactionSlip"));
    EXPECT_FALSE(record.contains("somethingUnknown"));
    EXPECT_EQ(record["printTransactionMemo"], true);

    preferences.apply(Json{{"mode", "lend"}, {"printTransactionMemo", false}, {"printTransactionSlip", true}});
    EXPECT_EQ(preferences.mode(), "return");
    EXPECT_FALSE(preferences.isOn("printTransactionMemo"));
}

TEST(DeskPreferencesTest, ResetRestoresEveryDefaultButKeepsTheMode) {
    DeskPreferences preferences;
    preferences.setMode("renew");
    for (const auto& [key, on] : DeskPreferences::switchDefaults()) preferences.set(key, !on);
    preferences.setText("printerTarget", "system_dialog");
    preferences.setText("issueSlipTemplate", "a4");
    preferences.reset();
    EXPECT_EQ(preferences.toRecord(), [] {
        DeskPreferences fresh;
        fresh.setMode("renew");
        return fresh.toRecord();
    }());
    EXPECT_FALSE(preferences.isOn("showMemberClassSection"));
    EXPECT_FALSE(preferences.isOn("showMemberProgramSemester"));
}

TEST(DeskPreferencesTest, SavesRunOneAtATimeWithTheNewestRecord) {
    DeskPreferenceSaveQueue queue;
    ASSERT_EQ(queue.offer(Json{{"n", 1}}), Json({{"n", 1}}));
    EXPECT_FALSE(queue.offer(Json{{"n", 2}}));
    EXPECT_FALSE(queue.offer(Json{{"n", 3}}));
    EXPECT_EQ(queue.finished(), Json({{"n", 3}}));
    EXPECT_TRUE(queue.saving());
    EXPECT_FALSE(queue.finished());
    EXPECT_FALSE(queue.saving());
    EXPECT_EQ(queue.offer(Json{{"n", 4}}), Json({{"n", 4}}));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
