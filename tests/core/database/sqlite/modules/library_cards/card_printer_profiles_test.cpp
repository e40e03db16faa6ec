#include <gtest/gtest.h>

#include "core/database/sqlite/modules/library_cards/card_printer_profiles.h"
#include "core/database/sqlite/modules/library_cards/card_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CardStoreTest;

class CardPrinterProfilesTest : public CardStoreTest {
protected:
    Json save(const Json& profile) { return cards().saveLibraryCardPrinterCalibrationProfile(profile, kOrg); }
    std::vector<Json> profiles() { return cards().getLibraryCardPrinterCalibrationProfiles(kOrg); }
};

TEST(CardCalibrationData, TheMeasurementIsValidatedOnlyWhenBothRulersLieWithinTheTolerance) {
    using Json = nlohmann::ordered_json;
    struct Case {
        Json input;
        Json horizontalError;
        Json verticalError;
        std::string status;
    };
    const std::vector<Case> cases = {
        {{{"measured_horizontal_mm", 100.4}, {"measured_vertical_mm", "99.6"}}, 0.4, -0.4, "validated"},
        {{{"measured_horizontal_mm", 100.4}, {"measured_vertical_mm", 99.4}}, 0.4, -0.6, "needs_adjustment"},
        {{{"measured_horizontal_mm", 100.4}}, 0.4, nullptr, "needs_adjustment"},
        {{{"expected_ruler_mm", "50"}, {"measured_horizontal_mm", 50.0}, {"measured_vertical_mm", 51},
          {"tolerance_mm", "1.25"}}, 0.0, 1.0, "validated"},
        {{{"measured_horizontal_mm", "x"}, {"measured_vertical_mm", 100}}, nullptr, 0.0, "needs_adjustment"},
    };
    for (const auto& c : cases) {
        const Json data = library_cards::normalizeCalibrationData(c.input, "2026-01-01T00:00:00Z");
        EXPECT_EQ(data["horizontal_error_mm"], c.horizontalError) << c.input.dump();
        EXPECT_EQ(data["vertical_error_mm"], c.verticalError) << c.input.dump();
        EXPECT_EQ(data["validation_status"], c.status) << c.input.dump();
    }
    const Json full = library_cards::normalizeCalibrationData(
        Json{{"measured_horizontal_mm", 100.4}, {"measured_vertical_mm", 99.6}, {"schema", "old"},
             {"validation_status", "validated"}, {"profile_options", {{"dpi", 300}}}},
        "2026-01-01T00:00:00Z");
    std::vector<std::string> keys;
    for (const auto& item : full.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"schema", "schema_version", "expected_ruler_mm", "measured_horizontal_mm",
                                              "measured_vertical_mm", "horizontal_error_mm", "vertical_error_mm",
                                              "tolerance_mm", "validation_status", "measured_at", "profile_options"}));
    EXPECT_EQ(full["schema"], "shelvora.printer_calibration_measurement");
    EXPECT_EQ(full["tolerance_mm"], 0.5);
    EXPECT_EQ(full["measured_at"], "2026-01-01T00:00:00Z");
    EXPECT_EQ(full["profile_options"], (Json{{"dpi", 300}}));
    EXPECT_EQ(library_cards::normalizeCalibrationData(Json::object(), "now"), Json::object());
    EXPECT_EQ(library_cards::normalizeCalibrationData("text", "now"), Json::object());
}

TEST_F(CardPrinterProfilesTest, AProfileIsStoredWithItsDefaultsAndReadBackTyped) {
    const Json saved = save(Json{{"name", " "}, {"scale_y_percent", "wide"}, {"dpi", "600.0"}, {"mirror_print", "yes"},
                                 {"show_cutting_guides", "0"}, {"x_offset_mm", "1.5"}});
    EXPECT_EQ(saved["name"], "Default Printer Profile");
    EXPECT_EQ(saved["user_id"], "admin-uuid");
    EXPECT_EQ(saved["tenant_id"], "org-1");
    EXPECT_EQ(saved["scale_x_percent"], 100.0);
    EXPECT_EQ(saved["scale_y_percent"], 0.0);
    EXPECT_EQ(saved["dpi"], 300);
    EXPECT_EQ(saved["mirror_print"], true);
    EXPECT_EQ(saved["show_cutting_guides"], false);
    EXPECT_EQ(saved["show_registration_marks"], true);
    EXPECT_EQ(saved["x_offset_mm"], 1.5);
    EXPECT_TRUE(saved["paper_width_mm"].is_null());
    EXPECT_EQ(saved["media_type"], "finite");
    EXPECT_EQ(saved["calibration_data"], Json::object());
    EXPECT_EQ(textOf("SELECT calibration_data FROM library_card_printer_calibration_profiles"), "{}");
}

TEST_F(CardPrinterProfilesTest, ASaveUpdatesOnlyTheCallersOwnProfileAndNeverReplacesAnotherByName) {
    addStaffUser(5, "staff-5", "Nila", "nila@lib.org");
    signInStaffMember("staff-5", {"library_cards.generate"});
    const Json mine = save(Json{{"name", "Desk printer"}, {"dpi", 300}});
    const Json other = save(Json{{"name", "Back office"}});
    EXPECT_EQ(failure([&] { save(Json{{"name", "desk PRINTER"}}); }), "A printer profile with this name already exists.");
    EXPECT_EQ(failure([&] { save(Json{{"id", other["id"]}, {"name", "Desk Printer"}}); }),
              "A printer profile with this name already exists.");
    Json update = mine;
    update["dpi"] = 600;
    EXPECT_EQ(save(update)["dpi"], 600);
    EXPECT_EQ(profiles().size(), 2u);

    // Another staff member can neither see nor overwrite them.
    signInStaffMember("staff-6", {"library_cards.generate"});
    EXPECT_TRUE(profiles().empty());
    EXPECT_EQ(failure([&] { save(Json{{"id", mine["id"]}, {"name", "Stolen"}}); }),
              "Printer profile is not available to this user.");
    cards().deleteLibraryCardPrinterCalibrationProfile(mine["id"]);
    EXPECT_EQ(save(Json{{"name", "Desk printer"}})["user_id"], "staff-6");

    // Her e-mail is one of her keys; deleting frees the name.
    signInStaffMember("nila@lib.org", {"library_cards.generate"});
    ASSERT_EQ(profiles().size(), 2u);
    cards().deleteLibraryCardPrinterCalibrationProfile(mine["id"]);
    ASSERT_EQ(profiles().size(), 1u);
    EXPECT_EQ(save(Json{{"name", "Desk printer"}})["name"], "Desk printer");
    EXPECT_EQ(failure([&] { save(Json{{"id", mine["id"]}, {"name", "Again"}}); }),
              "Printer profile is not available to this user.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
