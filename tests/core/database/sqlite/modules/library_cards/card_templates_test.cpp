#include <gtest/gtest.h>

#include "core/database/sqlite/modules/library_cards/card_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CardStoreTest;

class CardTemplatesTest : public CardStoreTest {
protected:
    Json templatePayload(const std::string& name) {
        return Json{{"name", name},
                    {"canvas", {{"width_mm", 85.6}}},
                    {"sides", {{"front", {{"elements", Json::array()}}}, {"back", nullptr}}},
                    {"schema_version", 2},
                    {"metadata", {{"tags", {"Starter", " ", " vip ", "system_default", "vip"}}}}};
    }
    Json save(const Json& payload, const std::optional<std::string>& id = std::nullopt) {
        return cards().saveLibraryCardTemplateRow(payload, id, kOrg);
    }
    void addStoredTemplate(const std::string& id, const std::string& name, const std::string& tenant, int isProtected,
                           const std::string& status = "active", const std::string& templateJson = "{}") {
        exec("INSERT INTO library_card_templates (id, tenant_id, name, status, is_protected, template_json, updated_at) "
             "VALUES (?, ?, ?, ?, ?, ?, '2025-06-01')",
             {id, tenant, name, status, isProtected, templateJson});
    }
    std::vector<std::string> templateNames() {
        std::vector<std::string> names;
        for (const auto& row : cards().getLibraryCardTemplateRows(kOrg)) names.push_back(row["name"].get<std::string>());
        return names;
    }
};

TEST_F(CardTemplatesTest, AStarterIsSavedAsANewUserDefinedTemplateUnderTheNextFreeName) {
    const Json first = save(templatePayload("ID Card"), "horizontal-id-card");
    EXPECT_NE(first["id"], "horizontal-id-card");
    EXPECT_EQ(first["template_json"]["metadata"]["tags"], (Json{"vip", "vip"}));
    EXPECT_EQ(first["template_json"]["metadata"]["scope"], "user_defined");
    EXPECT_EQ(first["template_json"]["metadata"]["protected"], false);
    EXPECT_EQ(first["canvas"]["width_mm"], 85.6);
    EXPECT_TRUE(first["back_design"].is_null());
    EXPECT_EQ(first["version"], 2);
    EXPECT_EQ(first["is_starter"], false);

    addStoredTemplate("archived", "id card 2", kOrg, 0, "archived");
    const Json second = save(templatePayload("ID Card"));
    EXPECT_EQ(second["name"], "ID Card 3");
    EXPECT_EQ(second["template_json"]["name"], "ID Card 3");

    // A stored template cannot take another's name, but may change the case of its own.
    const std::string id = first["id"];
    EXPECT_EQ(failure([&] { save(templatePayload("ID CARD 3"), id); }), "A card template with this name already exists.");
    EXPECT_EQ(save(templatePayload("id card"), id)["name"], "id card");
    EXPECT_EQ(failure([&] { save(Json{{"canvas", Json::object()}}); }), "Template name is required.");
}

TEST_F(CardTemplatesTest, ProtectedAndDefaultLibraryRowsAreNeverListedAndProtectedOnesCannotBeArchived) {
    addStoredTemplate("imported", "Imported", kOrg, 1);
    addStoredTemplate("library", "Library", kOrg, 0, "active", R"({"metadata":{"scope":"default_library"}})");
    addStoredTemplate("flagged", "Flagged", kOrg, 0, "active", R"({"metadata":{"protected":true}})");
    addStoredTemplate("elsewhere", "Elsewhere", "org-2", 0);
    Json payload = templatePayload("Mine");
    payload["metadata"]["protected"] = true;
    payload["metadata"]["scope"] = "default_library";
    const Json mine = save(payload);
    EXPECT_EQ(templateNames(), (std::vector<std::string>{"Mine"}));

    EXPECT_EQ(failure([&] { cards().archiveLibraryCardTemplateRow("imported"); }), "Default templates cannot be deleted.");
    EXPECT_EQ(failure([&] { cards().archiveLibraryCardTemplateRow("elsewhere"); }), "Template not found.");
    EXPECT_EQ(failure([&] { save(templatePayload("Taken"), "elsewhere"); }), "Template not found.");
    const Json archived = cards().archiveLibraryCardTemplateRow(mine["id"]);
    EXPECT_EQ(archived["status"], "archived");
    EXPECT_TRUE(templateNames().empty());
}

TEST_F(CardTemplatesTest, SettingsStartFromTheDefaultsAndASaveMergesOnlyTheGivenKeys) {
    const Json defaults = cards().getLibraryCardSettingsRow(kOrg);
    EXPECT_EQ(defaults, (Json{{"default_dpi", 300}, {"export_quality", "high"}, {"image_compression", 82},
                              {"default_card_size", "cr80"}, {"default_sheet_layout", "8_per_page"},
                              {"barcode_format", "code128"}, {"qr_error_correction", "medium"},
                              {"versioned_filenames", true}, {"default_template_id", "horizontal-id-card"}}));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM library_card_settings WHERE id = 'org-1'"), 1);

    exec("UPDATE library_card_settings SET settings = '{\"export_quality\":\"draft\",\"custom\":1}'");
    const Json merged = cards().saveLibraryCardSettingsRow(Json{{"default_dpi", 600}}, kOrg);
    EXPECT_EQ(merged["default_dpi"], 600);
    EXPECT_EQ(merged["export_quality"], "draft");
    EXPECT_EQ(merged["custom"], 1);
    const Json stored = Json::parse(textOf("SELECT settings FROM library_card_settings WHERE id = 'org-1'"));
    EXPECT_EQ(stored, merged);

    // Without a recorded default, an active default template's id is answered.
    exec("UPDATE library_card_settings SET settings = '{}'");
    addStoredTemplate("chosen", "Chosen", kOrg, 0);
    exec("UPDATE library_card_templates SET is_default = 1 WHERE id = 'chosen'");
    EXPECT_EQ(cards().getLibraryCardSettingsRow(kOrg)["default_template_id"], "chosen");
}

TEST_F(CardTemplatesTest, TheDefaultIsOneTemplateOrAStarterRecordedInTheSettings) {
    const std::string a = save(templatePayload("A"))["id"];
    const std::string b = save(templatePayload("B"))["id"];
    EXPECT_EQ(cards().setDefaultLibraryCardTemplateRow(a, kOrg)["is_default"], true);
    EXPECT_EQ(cards().setDefaultLibraryCardTemplateRow(b, kOrg)["is_default"], true);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM library_card_templates WHERE is_default = 1"), 1);
    EXPECT_EQ(templateNames().front(), "B");

    const Json starter = cards().setDefaultLibraryCardTemplateRow("vertical-id-card", kOrg);
    EXPECT_EQ(starter, (Json{{"id", "vertical-id-card"}, {"is_default", true}, {"is_protected", true}, {"is_starter", true}}));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM library_card_templates WHERE is_default = 1"), 0);
    EXPECT_EQ(cards().getLibraryCardSettingsRow(kOrg)["default_template_id"], "vertical-id-card");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
