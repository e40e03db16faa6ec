#include <gtest/gtest.h>

#include "core/database/sqlite/modules/library_cards/card_store_fixture.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CardStoreTest;

class CardQueryPlansTest : public CardStoreTest {};

TEST_F(CardQueryPlansTest, TemplatesSettingsSamplesAndProfilesReadThroughIndexes) {
    addMember({.id = "m1", .name = "Ann", .cardNumber = "C-1", .profileImage = "/p/1.webp"});
    addMember({.id = "m2", .name = "Bob", .cardNumber = "C-2"});
    exec("INSERT INTO member_field_values (id, tenant_id, member_id, field_key, display_value) VALUES "
         "('a1', 'org-1', 'm1', 'address', 'Dhaka')");
    testing::StatementTrace trace(store());
    const std::string id = cards().saveLibraryCardTemplateRow(Json{{"name", "Plan"}}, std::nullopt, kOrg)["id"];
    cards().saveLibraryCardTemplateRow(Json{{"name", "Plan"}}, std::nullopt, kOrg);
    cards().saveLibraryCardTemplateRow(Json{{"name", "Plan 3"}}, id, kOrg);
    cards().getLibraryCardTemplateRows(kOrg);
    cards().setDefaultLibraryCardTemplateRow(id, kOrg);
    cards().archiveLibraryCardTemplateRow(id);
    cards().saveLibraryCardSettingsRow(Json{{"default_dpi", 600}}, kOrg);
    cards().refreshLibraryCardPreviewSampleRows({"shift"}, kOrg);
    const std::string profile = cards().saveLibraryCardPrinterCalibrationProfile(Json{{"name", "P"}}, kOrg)["id"];
    cards().saveLibraryCardPrinterCalibrationProfile(Json{{"id", profile}, {"name", "Q"}}, kOrg);
    cards().getLibraryCardPrinterCalibrationProfiles(kOrg);
    cards().deleteLibraryCardPrinterCalibrationProfile(profile);
    EXPECT_EQ(testing::wholeTableScans(store(), trace.statements(),
                                       {"members", "member_field_values", "library_card_templates",
                                        "library_card_settings", "library_card_printer_calibration_profiles",
                                        "library_card_lists"}),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
