#include <gtest/gtest.h>

#include "features/reading_room/domain/in_house_lending/in_house_lending_rules.h"

namespace shelvora::in_house_lending {
namespace {

Json item(const std::string& copy = "c1") {
    return {{"copy_id", copy},        {"item_title", "Atlas of Bengal"}, {"accession_number", "A-0123"},
            {"barcode", "9780000123"}, {"rfid_uid", nullptr},            {"qr_code", "QR-77"},
            {"call_number", "912.54"}, {"eligible", true},               {"blocked_reason", ""}};
}

Json with(Json preferences, const std::string& key, bool on) {
    preferences[key] = on;
    return preferences;
}

TEST(InHouseLendingRules, ItemMatchingFollowsTheEnabledFieldsAndTheScannerSwitch) {
    const Json defaults = defaultLookupPreferences();
    const Json loose = with(defaults, "exactScannerMatch", false);
    struct Case {
        const char* query;
        Json preferences;
        bool matches;
    };
    const std::vector<Case> cases{
        {"9780000123", defaults, true},                                // whole barcode, exact
        {"978000", defaults, false},                                   // first digits of a barcode
        {"atlas", defaults, true},                                     // a part of the title always
        {"  A-0123 ", defaults, true},                                 // trimmed, case folded
        {"0123", defaults, false},
        {"0123", loose, true},                                         // contained when not exact
        {"9780000123", with(defaults, "searchByBarcode", false), false},
        {"QR-77", defaults, false},                                    // QR codes are never matched here
        {"c1", defaults, false},                                       // nor copy ids
        {"912", defaults, true},
        {"912", with(defaults, "searchByCallNumber", false), false},
        {"atlas", with(defaults, "searchByTitle", false), false},
        {"", defaults, false},
    };
    for (const auto& c : cases) EXPECT_EQ(matchesInHouseItem(item(), c.query, c.preferences), c.matches) << c.query;
}

TEST(InHouseLendingRules, TheQueueRefusesIneligibleRowsAndDuplicatesWhenAsked) {
    const Json defaults = defaultLookupPreferences();
    std::vector<Json> queue;
    EXPECT_EQ(addToQueue(queue, item("c1"), defaults), QueueRefusal::None);
    EXPECT_EQ(addToQueue(queue, item("c1"), defaults), QueueRefusal::Duplicate);
    Json assigned = item("c2");
    assigned["eligible"] = false;
    assigned["blocked_reason"] = "already_assigned";
    EXPECT_EQ(addToQueue(queue, assigned, defaults), QueueRefusal::AlreadyAssigned);
    Json loose = item("c3");
    loose["eligible"] = "true";  // only the boolean counts
    EXPECT_EQ(addToQueue(queue, loose, defaults), QueueRefusal::NotEligible);
    ASSERT_EQ(queue.size(), 1u);

    const Json twice = with(defaults, "preventDuplicateItems", false);
    EXPECT_EQ(addToQueue(queue, item("c1"), twice), QueueRefusal::None);
    EXPECT_EQ(addToQueue(queue, item("c4"), twice), QueueRefusal::None);
    ASSERT_EQ(queue.size(), 3u);
    removeFromQueue(queue, "c1");  // deleting either entry removes both
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0]["copy_id"], "c4");
}

TEST(InHouseLendingRules, StoredPreferencesOnlyChangeASwitchWithABoolean) {
    const Json merged = mergeLookupPreferences({{"searchByTitle", "false"}, {"searchByBarcode", false}, {"extra", true}});
    EXPECT_TRUE(preferenceOn(merged, "searchByTitle"));
    EXPECT_FALSE(preferenceOn(merged, "searchByBarcode"));
    EXPECT_TRUE(preferenceOn(merged, "extra"));
    EXPECT_EQ(mergeLookupPreferences(Json("broken")), defaultLookupPreferences());
    EXPECT_EQ(defaultLookupPreferences().size(), 10u);
}

TEST(InHouseLendingRules, AssignmentIdentifierAndReadingAllocation) {
    EXPECT_EQ(assignmentIdentifier(item()), "A-0123");
    EXPECT_EQ(assignmentIdentifier({{"accession_number", nullptr}, {"barcode", "B1"}, {"copy_id", "c1"}}), "B1");
    EXPECT_EQ(assignmentIdentifier({{"rfid_uid", "R9"}, {"copy_id", "c1"}}), "R9");
    EXPECT_EQ(assignmentIdentifier({{"copy_id", "c1"}}), "c1");

    EXPECT_FALSE(hasReadingAllocation(std::nullopt));
    EXPECT_FALSE(hasReadingAllocation(Json{{"active_session", {{"id", "v1"}, {"attendance_source", "visitor"}}}}));
    EXPECT_TRUE(hasReadingAllocation(Json{{"active_session", {{"id", "s1"}, {"attendance_source", "reading_room"}}}}));
    EXPECT_EQ(displayValue(Json("-")), "—");
    EXPECT_EQ(displayValue(Json()), "—");
    EXPECT_EQ(displayValue(Json(" Atlas ")), "Atlas");
}

}  // namespace
}  // namespace shelvora::in_house_lending
