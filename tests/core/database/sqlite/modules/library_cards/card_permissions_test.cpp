#include <gtest/gtest.h>

#include <functional>

#include "core/database/sqlite/modules/library_cards/card_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CardStoreTest;

class CardPermissionsTest : public CardStoreTest {};

const std::vector<std::string> kAllKeys = {"library_cards.view", "library_cards.create", "library_cards.update",
                                           "library_cards.settings", "library_cards.generate"};

TEST_F(CardPermissionsTest, EachOperationNeedsItsOwnPermissionKey) {
    addMembers({"m1"});
    const std::string stored = cards().saveLibraryCardTemplateRow(Json{{"name", "Stored"}}, std::nullopt, kOrg)["id"];
    struct Operation {
        const char* name;
        const char* key;
        std::function<void()> run;
    };
    int made = 0;
    const std::vector<Operation> operations = {
        {"list lists", "library_cards.view", [&] { cards().getLibraryCardListRows(kOrg); }},
        {"list templates", "library_cards.view", [&] { cards().getLibraryCardTemplateRows(kOrg); }},
        {"read settings", "library_cards.view", [&] { cards().getLibraryCardSettingsRow(kOrg); }},
        {"refresh samples", "library_cards.view", [&] { cards().refreshLibraryCardPreviewSampleRows({}, kOrg); }},
        {"create list", "library_cards.create",
         [&] { createList("List " + std::to_string(++made), {"m1"}); }},
        {"create template", "library_cards.create",
         [&] { cards().saveLibraryCardTemplateRow(Json{{"name", "New"}}, std::nullopt, kOrg); }},
        {"save stored template", "library_cards.update",
         [&] { cards().saveLibraryCardTemplateRow(Json{{"name", "Stored"}}, stored, kOrg); }},
        {"archive template", "library_cards.update", [&] { cards().archiveLibraryCardTemplateRow(stored); }},
        {"set default", "library_cards.update", [&] { cards().setDefaultLibraryCardTemplateRow(stored, kOrg); }},
        {"save settings", "library_cards.settings",
         [&] { cards().saveLibraryCardSettingsRow(Json{{"default_dpi", 300}}, kOrg); }},
        {"list profiles", "library_cards.generate", [&] { cards().getLibraryCardPrinterCalibrationProfiles(kOrg); }},
        {"save profile", "library_cards.generate",
         [&] { cards().saveLibraryCardPrinterCalibrationProfile(Json{{"name", "P " + std::to_string(++made)}}, kOrg); }},
        {"delete profile", "library_cards.generate", [&] { cards().deleteLibraryCardPrinterCalibrationProfile("none"); }},
    };
    for (const auto& operation : operations) {
        std::vector<std::string> others;
        for (const auto& key : kAllKeys) {
            if (key != operation.key) others.push_back(key);
        }
        signInStaffMember("staff-1", others);
        EXPECT_EQ(failure(operation.run), kRefused) << operation.name;
        signInStaffMember("staff-1", {operation.key});
        EXPECT_EQ(failure(operation.run), "(no error)") << operation.name;
        signInStaffMember("staff-1", {});
        EXPECT_EQ(failure(operation.run), kRefused) << operation.name;
    }
    // Deleting a list is the creator's change: creating or updating lists both allow it.
    signInStaffMember("staff-1", {"library_cards.create"});
    const std::string listId = createList("Own", {"m1"})["id"];
    signInStaffMember("staff-1", {"library_cards.view"});
    EXPECT_EQ(failure([&] { cards().deleteLibraryCardListRow(listId); }), kRefused);
    signInStaffMember("staff-1", {"library_cards.update"});
    EXPECT_EQ(failure([&] { cards().deleteLibraryCardListRow(listId); }), "(no error)");
}

TEST_F(CardPermissionsTest, AnotherOrganizationIsRefusedAndItsRowsAreNotFound) {
    exec("INSERT INTO library_card_lists (id, tenant_id, name, status, created_by) VALUES "
         "('far-list', 'org-2', 'Far', 'active', 'admin-uuid')");
    exec("INSERT INTO library_card_templates (id, tenant_id, name) VALUES ('far-template', 'org-2', 'Far')");
    exec("INSERT INTO library_card_printer_calibration_profiles (id, tenant_id, user_id, name) VALUES "
         "('far-profile', 'org-2', 'admin-uuid', 'Far')");
    EXPECT_EQ(failure([&] { cards().getLibraryCardListRows("org-2"); }), kRefused);
    EXPECT_EQ(failure([&] { cards().getLibraryCardSettingsRow("org-2"); }), kRefused);
    EXPECT_EQ(failure([&] { cards().getLibraryCardListDetailRow("far-list"); }), "Library card list not found.");
    EXPECT_EQ(failure([&] { cards().archiveLibraryCardTemplateRow("far-template"); }), "Template not found.");
    cards().deleteLibraryCardPrinterCalibrationProfile("far-profile");
    EXPECT_EQ(textOf("SELECT deleted_at FROM library_card_printer_calibration_profiles"), "(null)");
    EXPECT_EQ(failure([&] { cards().saveLibraryCardPrinterCalibrationProfile(Json{{"id", "far-profile"}}, kOrg); }),
              "Printer profile is not available to this user.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
