#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "core/database/sqlite/modules/print_labels/print_label_values.h"
#include "print_label_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class PrintLabelTemplatesTest : public testing::PrintLabelStoreTest {
protected:
    Json saveNamed(const std::string& name, Json extra = Json::object()) {
        Json labelTemplate = extra;
        labelTemplate["name"] = name;
        return labels().savePrintLabelTemplateRow(labelTemplate, kTenant);
    }
};

TEST_F(PrintLabelTemplatesTest, SettingsStartAsTheDefaultsAndASaveReplacesTheWholeObject) {
    const Json defaults = labels().getPrintLabelSettingsRow(kTenant);
    EXPECT_EQ(defaults.dump(),
              R"({"default_template_id":"starter-barcode-label","default_output":"pdf",)"
              R"("default_page_layout_template_id":"","page_layout":{"paper":"A4","columns":3,"rows":8,)"
              R"("margin_top":10,"margin_left":10,"column_gap":3,"row_gap":3}})");

    labels().savePrintLabelSettingsRow(Json{{"default_output", "print"}, {"page_layout_templates", Json::array({1})}},
                                       kTenant);
    Json expected = defaults;
    expected["default_output"] = "print";
    expected["page_layout_templates"] = Json::array({1});
    EXPECT_EQ(labels().getPrintLabelSettingsRow(kTenant), expected);

    // The next save sends the whole object: what it leaves out falls back to the defaults.
    const auto counter = store().changeCounter();
    const Json stored = labels().savePrintLabelSettingsRow(Json{{"page_layout", {{"paper", "Letter"}}}}, kTenant);
    EXPECT_EQ(store().changeCounter(), counter + 1);
    EXPECT_EQ(stored["default_output"], "pdf");
    EXPECT_FALSE(stored.contains("page_layout_templates"));
    EXPECT_EQ(stored["page_layout"], (Json{{"paper", "Letter"}}));  // shallow: replaced whole
    EXPECT_EQ(labels().getPrintLabelSettingsRow(kTenant), stored);
}

TEST_F(PrintLabelTemplatesTest, ADuplicateTakesTheNextFreeCopyNameAndIsAFreshActiveTemplate) {
    const Json original = saveNamed("Barcode Label", Json{{"is_default", true}, {"protected", true}});
    const Json copy = saveNamed("Barcode Label Copy");
    labels().archivePrintLabelTemplateRow(copy["id"].get<std::string>());

    const Json duplicate = labels().duplicatePrintLabelTemplateRow(original["id"].get<std::string>());
    EXPECT_EQ(duplicate["name"], "Barcode Label Copy 2");
    EXPECT_EQ(duplicate["status"], "active");
    EXPECT_EQ(duplicate["is_default"], false);
    EXPECT_EQ(duplicate["protected"], false);
    const std::string id = duplicate["id"].get<std::string>();
    EXPECT_TRUE(id.rfind("local-print-label-template-", 0) == 0) << id;
    EXPECT_NE(id, original["id"]);
    EXPECT_EQ(labels().getPrintLabelTemplateRows(kTenant).size(), 3u);

    EXPECT_EQ(errorOf([&] { labels().duplicatePrintLabelTemplateRow("missing"); }), "Template not found.");
    EXPECT_EQ(errorOf([&] { labels().archivePrintLabelTemplateRow("missing"); }), "Template not found.");
    EXPECT_EQ(errorOf([&] { labels().restorePrintLabelTemplateRow("missing"); }), "Template not found.");
}

TEST_F(PrintLabelTemplatesTest, AStarterMadeDefaultClearsEverySavedFlagAndLivesInTheSettingsOnly) {
    saveNamed("One", Json{{"is_default", true}});
    saveNamed("Two", Json{{"is_default", "true"}});
    const Json answer = labels().setDefaultPrintLabelTemplateRow("starter-barcode-label", kTenant);
    EXPECT_EQ(answer, (Json{{"id", "starter-barcode-label"}, {"tenant_id", kTenant}, {"is_default", true}}));
    for (const auto& saved : labels().getPrintLabelTemplateRows(kTenant)) EXPECT_EQ(saved["is_default"], false);
    EXPECT_EQ(labels().getPrintLabelSettingsRow(kTenant)["default_template_id"], "starter-barcode-label");
}

TEST_F(PrintLabelTemplatesTest, AnArchivedDefaultLosesItsFlagWhileTheSettingsStillNameIt) {
    const std::string id = saveNamed("Spine")["id"].get<std::string>();
    saveNamed("Other", Json{{"is_default", true}});
    EXPECT_EQ(labels().setDefaultPrintLabelTemplateRow(id, kTenant)["is_default"], true);
    const Json archived = labels().archivePrintLabelTemplateRow(id);
    EXPECT_EQ(archived["status"], "archived");
    EXPECT_EQ(archived["is_default"], false);
    EXPECT_EQ(labels().getPrintLabelSettingsRow(kTenant)["default_template_id"], id);
    // Archived templates are listed with the rest.
    std::set<std::string> statuses;
    for (const auto& saved : labels().getPrintLabelTemplateRows(kTenant)) statuses.insert(saved["status"].get<std::string>());
    EXPECT_EQ(statuses, (std::set<std::string>{"active", "archived"}));
    const Json restored = labels().restorePrintLabelTemplateRow(id);
    EXPECT_EQ(restored["status"], "active");
    EXPECT_EQ(restored["is_default"], false);
}

TEST_F(PrintLabelTemplatesTest, SavingAgainReplacesTheRowAndTheRowNamesTheTemplate) {
    Json labelTemplate = Json{{"id", "chosen-by-caller"}, {"name", "Shelf"}, {"canvas", {{"width_mm", 80}}}};
    const Json first = labels().savePrintLabelTemplateRow(labelTemplate, kTenant);
    const std::string id = first["id"].get<std::string>();
    EXPECT_TRUE(id.rfind("local-print-label-template-", 0) == 0);
    // The caller's own id keeps its place in the object but carries the row's value.
    EXPECT_EQ(first.begin().key(), "id");
    EXPECT_EQ(first["label_type"], "barcode");
    EXPECT_EQ(first["status"], "active");

    labelTemplate["canvas"]["width_mm"] = 90;
    labelTemplate["name"] = "Shelf 90";
    const Json second = labels().savePrintLabelTemplateRow(labelTemplate, kTenant, " " + id + " ");
    EXPECT_EQ(second["id"], id);
    const auto rows = labels().getPrintLabelTemplateRows(kTenant);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["canvas"]["width_mm"], 90);
    EXPECT_EQ(rows[0]["name"], "Shelf 90");

    // A starter has no row: saving it makes the organization's own template.
    const Json fromStarter = labels().savePrintLabelTemplateRow(Json{{"name", "Mine"}}, kTenant, "starter-spine-label");
    EXPECT_NE(fromStarter["id"], "starter-spine-label");
    EXPECT_EQ(labels().getPrintLabelTemplateRows(kTenant).size(), 2u);
}

TEST_F(PrintLabelTemplatesTest, AnOlderTemplatesTableGainsTheDefaultFlagOnTheFirstLabelOperation) {
    exec("DROP TABLE print_label_templates");
    exec("CREATE TABLE print_label_templates (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, name TEXT NOT NULL, "
         "label_type TEXT, status TEXT, template_json TEXT, updated_at TEXT)");
    exec("INSERT INTO print_label_templates (id, tenant_id, name, template_json, updated_at) VALUES "
         "('old', 'local-organization', 'Old', NULL, '2025-01-01T00:00:00.000Z')");
    const auto rows = labels().getPrintLabelTemplateRows(kTenant);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (Json{{"id", "old"}, {"tenant_id", kTenant}, {"name", "Old"}, {"label_type", "barcode"},
                             {"status", "active"}, {"is_default", false}, {"updated_at", "2025-01-01T00:00:00.000Z"}}));
}

// Another organization's templates are not found by id, and its ids cannot be saved over.
TEST_F(PrintLabelTemplatesTest, AnotherOrganizationsTemplatesAreNotFound) {
    std::string foreign;
    {
        OtherOrganization other(store());
        foreign = labels().savePrintLabelTemplateRow(Json{{"name", "Theirs"}}, "other-org")["id"].get<std::string>();
    }
    for (const auto& attempt : std::vector<std::function<void()>>{
             [&] { labels().duplicatePrintLabelTemplateRow(foreign); },
             [&] { labels().archivePrintLabelTemplateRow(foreign); },
             [&] { labels().restorePrintLabelTemplateRow(foreign); },
             [&] { labels().savePrintLabelTemplateRow(Json{{"name", "Mine"}}, kTenant, foreign); }}) {
        EXPECT_EQ(errorOf(attempt), "Template not found.");
    }
    labels().setDefaultPrintLabelTemplateRow(foreign, kTenant);
    const auto stored = row("SELECT tenant_id, name, status, is_default FROM print_label_templates WHERE id = ?", {foreign});
    EXPECT_EQ(*stored, (Json{{"tenant_id", "other-org"}, {"name", "Theirs"}, {"status", "active"}, {"is_default", 0}}));
    EXPECT_TRUE(labels().getPrintLabelTemplateRows(kTenant).empty());
}

// Ids made in one microsecond, or in one call after another, never repeat or go back.
TEST_F(PrintLabelTemplatesTest, NewIdsNeverRepeatOrGoBack) {
    std::int64_t last = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::int64_t next = print_labels::nextIdMicros(store());
        ASSERT_GT(next, last);
        last = next;
    }
    std::set<std::string> ids;
    for (int i = 0; i < 20; ++i) ids.insert(saveNamed("T" + std::to_string(i))["id"].get<std::string>());
    EXPECT_EQ(ids.size(), 20u);
    EXPECT_EQ(labels().getPrintLabelTemplateRows(kTenant).size(), 20u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
