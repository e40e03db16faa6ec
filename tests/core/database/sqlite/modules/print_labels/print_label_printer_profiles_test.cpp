#include <gtest/gtest.h>

#include "print_label_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class PrintLabelPrinterProfilesTest : public testing::PrintLabelStoreTest {
protected:
    void actAs(const std::string& user) { store().setCurrentActorContext(true, {}, user); }
    Json save(const Json& profile, const std::string& user) {
        actAs(user);
        return labels().savePrintLabelPrinterCalibrationProfile(profile, kTenant, user);
    }
    std::vector<Json> listFor(const std::string& user) {
        if (!user.empty()) actAs(user);
        return labels().getPrintLabelPrinterCalibrationProfiles(kTenant, user);
    }
    void addShared(const std::string& id, bool isDefault) {
        exec("INSERT INTO print_label_printer_calibration_profiles (id, tenant_id, user_id, name, profile_json, "
             "is_default, updated_at) VALUES (?, ?, NULL, 'Shared', '{}', ?, '2025-01-01T00:00:00.000Z')",
             {id, kTenant, isDefault ? 1 : 0});
    }
};

TEST_F(PrintLabelPrinterProfilesTest, ABuiltInProfileIsSavedAsTheUsersCopyAndUpdatedUnderItsId) {
    const Json saved = save(Json{{"id", "preset-print-label-roll-gap"}, {"name", " Roll "},
                                 {"profile_json", {{"dpi", 203}, {"preset_id", "other"}}}},
                            "user-a");
    EXPECT_EQ(saved["id"], "preset-print-label-roll-gap");
    EXPECT_EQ(saved["name"], "Roll");
    EXPECT_EQ(saved["profile_json"], (Json{{"dpi", 203}, {"preset_id", "preset-print-label-roll-gap"}}));
    const auto stored = rows("SELECT id, user_id FROM print_label_printer_calibration_profiles");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["id"].get<std::string>().rfind("local-print-label-printer-", 0), 0u);
    EXPECT_EQ(stored[0]["user_id"], "user-a");

    save(Json{{"id", "preset-print-label-roll-gap"}, {"name", ""}, {"profile_json", {{"dpi", 300}}}}, "user-a");
    const auto listed = listFor("user-a");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], "preset-print-label-roll-gap");
    EXPECT_EQ(listed[0]["name"], "Default Printer Profile");
    EXPECT_EQ(listed[0]["profile_json"]["dpi"], 300);
    EXPECT_EQ(count("print_label_printer_calibration_profiles"), 1);
}

TEST_F(PrintLabelPrinterProfilesTest, EachUserHasOneDefaultAndFallsBackToASharedOne) {
    addShared("shared-1", true);
    const std::string first = save(Json{{"name", "A4"}, {"is_default", true}}, "user-a")["id"].get<std::string>();
    const std::string second = save(Json{{"name", "Roll"}, {"is_default", 1}}, "user-a")["id"].get<std::string>();
    save(Json{{"name", "B's"}, {"is_default", true}}, "user-b");
    EXPECT_EQ(row("SELECT is_default FROM print_label_printer_calibration_profiles WHERE id = ?", {first})->at("is_default"), 0);
    EXPECT_EQ(row("SELECT is_default FROM print_label_printer_calibration_profiles WHERE id = 'shared-1'")->at("is_default"), 1);

    const auto defaultOf = [](const std::vector<Json>& profiles) {
        std::vector<std::string> ids;
        for (const auto& profile : profiles) {
            if (profile["is_default"] == true) ids.push_back(profile["id"].get<std::string>());
        }
        return ids;
    };
    EXPECT_EQ(defaultOf(listFor("user-a")), std::vector<std::string>{second});
    EXPECT_EQ(listFor("user-a").size(), 3u);  // the shared one and the user's two
    EXPECT_EQ(defaultOf(listFor("user-c")), std::vector<std::string>{"shared-1"});
    // Without a user key: every user's profiles, with the shared default as the one default.
    actAs("local-admin");
    EXPECT_EQ(labels().getPrintLabelPrinterCalibrationProfiles(kTenant).size(), 4u);
    EXPECT_EQ(defaultOf(labels().getPrintLabelPrinterCalibrationProfiles(kTenant)), std::vector<std::string>{"shared-1"});
}

TEST_F(PrintLabelPrinterProfilesTest, TwoUsersCopiesOfOneBuiltInAreOneEntryWithoutAUserKey) {
    save(Json{{"id", "preset-print-label-a4-sheet"}, {"name", "Mine"}}, "user-a");
    save(Json{{"id", "preset-print-label-a4-sheet"}, {"name", "Theirs"}}, "user-b");
    actAs("local-admin");
    const auto listed = labels().getPrintLabelPrinterCalibrationProfiles(kTenant, " ");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], "preset-print-label-a4-sheet");
    EXPECT_EQ(listed[0]["name"], "Theirs");  // the most recently changed comes first
}

TEST_F(PrintLabelPrinterProfilesTest, ASaveNeedsTheUsersOwnKeyAndOneOfTheirOwnProfiles) {
    actAs("user-a");
    EXPECT_EQ(errorOf([&] { labels().savePrintLabelPrinterCalibrationProfile(Json::object(), kTenant, "  "); }),
              "Unable to save printer calibration without a user.");
    addShared("shared-1", false);
    const std::string theirs = save(Json{{"name", "B's"}}, "user-b")["id"].get<std::string>();
    actAs("user-a");
    for (const std::string& id : {std::string("shared-1"), theirs, std::string("made-up")}) {
        EXPECT_EQ(errorOf([&] { labels().savePrintLabelPrinterCalibrationProfile(Json{{"id", id}}, kTenant, "user-a"); }),
                  "Printer profile is not available to this user.")
            << id;
    }
    // Nobody saves or lists under someone else's key.
    EXPECT_EQ(errorOf([&] { labels().savePrintLabelPrinterCalibrationProfile(Json::object(), kTenant, "user-b"); }),
              "The current staff role cannot perform this action.");
    EXPECT_EQ(errorOf([&] { labels().getPrintLabelPrinterCalibrationProfiles(kTenant, "user-b"); }),
              "The current staff role cannot perform this action.");
    EXPECT_THROW(labels().savePrintLabelPrinterCalibrationProfile(Json{{"profile_json", "text"}}, kTenant, "user-a"),
                 std::exception);
    EXPECT_EQ(count("print_label_printer_calibration_profiles"), 2);
}

// A delete touches only a profile of the signed-in user's own keys (id, uuid or e-mail).
TEST_F(PrintLabelPrinterProfilesTest, ADeleteTouchesOnlyTheSessionUsersOwnProfiles) {
    exec("INSERT INTO users (uuid, name, email) VALUES ('uuid-a', 'A', 'a@example.org')");
    addShared("shared-1", false);
    const std::string byMail = save(Json{{"name", "By mail"}}, "a@example.org")["id"].get<std::string>();
    const std::string theirs = save(Json{{"name", "B's"}}, "user-b")["id"].get<std::string>();
    actAs("uuid-a");
    for (const std::string& id : {theirs, std::string("shared-1")}) labels().deletePrintLabelPrinterCalibrationProfile(id);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM print_label_printer_calibration_profiles WHERE deleted_at IS NULL"), 3);
    labels().deletePrintLabelPrinterCalibrationProfile(byMail);
    EXPECT_FALSE(row("SELECT deleted_at FROM print_label_printer_calibration_profiles WHERE id = ?", {byMail})
                     ->at("deleted_at")
                     .is_null());
    EXPECT_EQ(listFor("a@example.org").size(), 1u);  // the shared one is left
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
