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

TEST(InHouseLendingRules, TheCoverIsTheFirstUsableImageReference) {
    struct Case {
        Json row;
        const char* source;
    };
    const std::vector<Case> cases{
        {{{"cover_url", "null"}, {"imageUrl", "https://covers.example/a.jpg"}}, "https://covers.example/a.jpg"},
        {{{"image", {{"src", "covers/a.png"}}}, {"cover_url", "https://covers.example/b.jpg"}}, "covers/a.png"},
        {{{"image", {{"src", " null "}}}, {"coverImage", " c.png "}}, "c.png"},
        {{{"image", "not a map"}, {"thumbnailUrl", "t.png"}}, "t.png"},
        {{{"cover_url", nullptr}, {"coverUrl", ""}, {"coverImageUrl", "d.png"}, {"cover_image_url", "e.png"}}, "d.png"},
        {{{"item_title", "No picture"}}, ""},
        {Json("not a row"), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(inHouseCoverSource(c.row), c.source) << c.row.dump();
}

TEST(InHouseLendingRules, ResultRowsShowTheirIdentifiersStatusAndHolder) {
    const Json out{{"barcode", " B-1 "}, {"rfid_uid", "R-1"}, {"status", "available"},
                   {"issued_to", {{"name", "Amina Rahman"}, {"member_id", "LC-7"}}}};
    EXPECT_EQ(scanIdentifier(out), "B-1 / R-1");
    EXPECT_EQ(scanIdentifier({{"rfid_uid", "R-2"}}), "R-2");
    EXPECT_EQ(displayValue(Json(scanIdentifier({{"barcode", nullptr}}))), "—");
    EXPECT_TRUE(isAssigned(out));  // a holder makes it assigned whatever the status says
    EXPECT_TRUE(isAssigned({{"status", " Assigned "}}));
    EXPECT_FALSE(isAssigned({{"status", "available"}, {"issued_to", nullptr}}));
    EXPECT_EQ(issuedTo(out), "Amina Rahman · LC-7");
    EXPECT_EQ(issuedTo({{"issued_to", {{"name", ""}, {"member_id", "LC-8"}}}}), "LC-8");
    EXPECT_EQ(issuedTo({{"issued_to", Json::object()}}), "—");
    EXPECT_EQ(issuedTo({{"issued_to", "Amina"}}), "—");
    EXPECT_EQ(authorLine({{"author", "Tagore"}, {"publisher", " "}}), "Tagore");
}

TEST(InHouseLendingRules, EachSettingsDialogOffersItsOwnSwitches) {
    using S = LookupSettingsSection;
    EXPECT_EQ(lookupSettingKeys(true, S::Search), std::vector<std::string_view>{"exactScannerMatch"});
    EXPECT_EQ(lookupSettingKeys(true, S::Display), (std::vector<std::string_view>{"showMemberPhoto", "showMemberStatus"}));
    EXPECT_TRUE(lookupSettingKeys(true, S::Validation).empty());
    EXPECT_EQ(lookupSettingKeys(false, S::Search).size(), 6u);
    EXPECT_EQ(lookupSettingKeys(false, S::Search).front(), "exactScannerMatch");  // one switch for both lookups
    EXPECT_EQ(lookupSettingKeys(false, S::Validation), std::vector<std::string_view>{"preventDuplicateItems"});
    // Every default is offered by one of the dialogs.
    std::size_t offered = 0;
    for (const S section : {S::Search, S::Display, S::Validation}) {
        offered += lookupSettingKeys(false, section).size() + lookupSettingKeys(true, section).size();
    }
    EXPECT_EQ(offered, defaultLookupPreferences().size() + 1);  // the scanner switch is in both
}

}  // namespace
}  // namespace shelvora::in_house_lending
