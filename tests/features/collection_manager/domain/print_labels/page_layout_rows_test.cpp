#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include <nlohmann/json.hpp>

#include "core/domain/print_labels/page_layout.h"
#include "features/collection_manager/domain/print_labels/page_layout_rows.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;
using print_labels::LayoutRowAction;

const SystemTime kNow = SystemTime(std::chrono::microseconds(1'766'000'000'123'456));

std::vector<Json> presets() {
    return {Json{{"id", "a4_barcode_3x8"}, {"label", "A4 Barcode 3 x 8"}, {"page_size", "A4"}, {"columns_per_row", 3},
                 {"rows_per_page", 8}, {"label_width_mm", 70}, {"label_height_mm", 37}, {"margin_top_mm", 0.5}},
            Json{{"id", "a4_avery_3x7"}, {"name", "Avery 3 x 7"}, {"page_size", "A4"}, {"columns_per_row", 3},
                 {"rows_per_page", 7}, {"label_width_mm", 63.5}, {"label_height_mm", 38.1}}};
}

TEST(PageLayoutRowsTest, NumberFieldsClampRoundAndIgnoreWhatIsNoNumber) {
    struct Case {
        std::string text;
        double minimum;
        std::optional<double> maximum;
        bool whole;
        std::optional<Json> stored;
    };
    const Case cases[] = {
        {"2.6", 1, 20, true, Json(3)},      {"2.5", 1, 20, true, Json(3)},    {"0.4", 1, 20, true, Json(1)},
        {"41", 1, 40, true, Json(40)},      {"0", 1, 400, true, Json(1)},     {"401", 1, 400, true, Json(400)},
        {"-5", 0, std::nullopt, false, Json(0)}, {"1.25", 0, std::nullopt, false, Json(1.25)},
        {"abc", 0, std::nullopt, false, std::nullopt}, {"", 0, std::nullopt, false, std::nullopt},
        {"NaN", 0, std::nullopt, false, std::nullopt}, {"Infinity", 0, std::nullopt, false, std::nullopt},
        {"-Infinity", 1, 20, true, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(print_labels::layoutFieldNumber(c.text, c.minimum, c.maximum, c.whole), c.stored) << c.text;
    }
}

TEST(PageLayoutRowsTest, MediaTypeAndPaperChoicesReshapeTheDraft) {
    const Json a4 = print_labels::defaultPageLayout();
    const Json roll = print_labels::pageLayoutWithMediaType(a4, "roll");
    EXPECT_EQ(roll["paper"], "Roll 50mm");
    EXPECT_EQ(print_labels::pageLayoutSizeText(roll), "50.0 x 25.0 mm");
    EXPECT_EQ(print_labels::pageLayoutDetailsText(roll).rfind("1 x 1", 0), 0u);
    EXPECT_EQ(print_labels::pageLayoutWithMediaType(print_labels::patchedPageLayout(a4, "paper", "Letter"), "sheet")["paper"], "A4");
    const Json roll80 = print_labels::patchedPageLayout(a4, "paper", "Roll 80mm");
    EXPECT_EQ(print_labels::pageLayoutMediaType(roll80), "roll");
    EXPECT_EQ(print_labels::pageLayoutDetailsText(roll80), "3 x 8 | 3mm x 3mm gap");
    EXPECT_EQ(print_labels::pageLayoutSizeText(print_labels::patchedPageLayout(a4, "orientation", "landscape")), "297.0 x 210.0 mm");
    const Json landscapeRoll = print_labels::patchedPageLayout(print_labels::patchedPageLayout(a4, "paper", "Roll 60mm"),
                                                               "orientation", "landscape");
    EXPECT_EQ(print_labels::pageLayoutSizeText(landscapeRoll), "60.0 x 30.0 mm");
    EXPECT_EQ(print_labels::patchedPageLayout(a4, "margin_left", -4)["margin_left"], 0);
}

TEST(PageLayoutRowsTest, RowsMarkTheNamedDefaultElseTheFirstEqualLayout) {
    const Json current = print_labels::defaultPageLayout();
    const Json saved = Json::array({Json{{"id", "layout-1"}, {"name", "Mine"}, {"layout", current}},
                                    Json{{"id", "layout-2"}, {"name", "Same"}, {"layout", current}}});
    auto rows = print_labels::layoutManagerRows(current, presets(), saved, "");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].id, "preset-a4_barcode_3x8");
    EXPECT_EQ(rows[1].name, "Avery 3 x 7");
    EXPECT_TRUE(rows[1].summary.has_value());
    EXPECT_FALSE(rows[2].summary.has_value());
    std::vector<bool> marks;
    for (const auto& row : rows) marks.push_back(row.isDefault);
    EXPECT_EQ(marks, (std::vector<bool>{false, false, true, false}));

    rows = print_labels::layoutManagerRows(current, presets(), saved, "preset-a4_avery_3x7");
    marks.clear();
    for (const auto& row : rows) marks.push_back(row.isDefault);
    EXPECT_EQ(marks, (std::vector<bool>{false, true, false, false}));
    // A default id naming a deleted template marks no row.
    rows = print_labels::layoutManagerRows(current, presets(), Json::array(), "layout-gone");
    for (const auto& row : rows) EXPECT_FALSE(row.isDefault);

    EXPECT_EQ(print_labels::layoutRowActions(rows[0]),
              (std::vector<LayoutRowAction>{LayoutRowAction::use, LayoutRowAction::copyAndModify, LayoutRowAction::setDefault,
                                            LayoutRowAction::exportFile}));
    EXPECT_EQ(rows[0].templateMap()["protected"], true);
}

TEST(PageLayoutRowsTest, TheEditorOpensForNewCopiedAndEditedTemplates) {
    const Json settings{{"default_page_layout_template_id", "layout-1"}};
    const Json current = print_labels::defaultPageLayout();
    auto opening = print_labels::layoutEditorOpening(nullptr, false, settings, current, presets(), kNow);
    EXPECT_FALSE(opening.editing);
    EXPECT_EQ(opening.name, "A4 3 x 8");
    EXPECT_TRUE(opening.setDefault);

    const Json stock{{"id", "preset-a4_avery_3x7"}, {"name", "Avery 3 x 7"}, {"protected", true}, {"layout", current}};
    opening = print_labels::layoutEditorOpening(&stock, true, settings, current, presets(), kNow);
    EXPECT_EQ(opening.name, "Avery 3 x 7 Copy");
    EXPECT_FALSE(opening.setDefault);
    EXPECT_FALSE(opening.id.has_value());

    const Json mine{{"id", "layout-1"}, {"name", "Mine"}, {"created_at", "2026-01-01T00:00:00"}, {"layout", current}};
    opening = print_labels::layoutEditorOpening(&mine, false, settings, current, presets(), kNow);
    EXPECT_TRUE(opening.editing);
    EXPECT_TRUE(opening.setDefault);
    EXPECT_EQ(opening.id, "layout-1");
    EXPECT_EQ(opening.createdAt, "2026-01-01T00:00:00");

    EXPECT_FALSE(print_labels::layoutEditorResult("  ", current, true, std::nullopt, std::nullopt));
    const auto result = print_labels::layoutEditorResult(" Mine ", current, false, std::string(" layout-1 "), std::string(""));
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)["id"], "layout-1");
    EXPECT_FALSE(result->contains("created_at"));
    EXPECT_EQ((*result)["name"], "Mine");
}

TEST(PageLayoutRowsTest, StoredSettingsFollowEachLayoutAction) {
    const Json current = print_labels::defaultPageLayout();
    const Json roll = print_labels::pageLayoutWithMediaType(current, "roll");
    const Json settings{{"page_layout", current},
                        {"default_page_layout_template_id", "layout-1"},
                        {"page_layout_templates", Json::array({Json{{"id", "layout-1"}, {"name", "One"},
                                                                    {"created_at", "2026-01-01T00:00:00"}, {"layout", current}},
                                                               Json{{"id", "layout-2"}, {"name", "Two"}, {"layout", current}}})}};
    // A new template: "layout-" and 13 digits, first, current layout; an unticked default stays.
    auto saved = print_labels::settingsWithSavedLayoutTemplate(settings, Json{{"name", "Roll"}, {"layout", roll}, {"set_default", false}}, kNow);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(std::regex_match((*saved)["page_layout_templates"][0]["id"].get<std::string>(), std::regex("layout-\\d{13}")));
    EXPECT_EQ((*saved)["page_layout"], roll);
    EXPECT_EQ((*saved)["default_page_layout_template_id"], "layout-1");
    // An edit keeps created_at and moves the template to the top.
    saved = print_labels::settingsWithSavedLayoutTemplate(
        settings, Json{{"id", "layout-2"}, {"created_at", "ignored"}, {"name", "Two"}, {"layout", roll}, {"set_default", true}}, kNow);
    EXPECT_EQ((*saved)["page_layout_templates"][0]["id"], "layout-2");
    EXPECT_EQ((*saved)["page_layout_templates"].size(), 2u);
    EXPECT_EQ((*saved)["default_page_layout_template_id"], "layout-2");
    saved = print_labels::settingsWithSavedLayoutTemplate(
        settings, Json{{"id", "layout-1"}, {"name", "One"}, {"layout", roll}}, kNow);
    EXPECT_EQ((*saved)["page_layout_templates"][0]["created_at"], "2026-01-01T00:00:00");
    EXPECT_FALSE(print_labels::settingsWithSavedLayoutTemplate(settings, Json{{"name", " "}}, kNow));

    const Json imported = print_labels::settingsWithImportedLayoutTemplate(
        settings, Json{{"name", "Narrow rolls"}, {"layout", roll}}, current, kNow);
    EXPECT_EQ(imported["page_layout_templates"][0]["name"], "Narrow rolls Copy");
    EXPECT_TRUE(std::regex_match(imported["page_layout_templates"][0]["id"].get<std::string>(), std::regex("layout-\\d{16}")));
    EXPECT_EQ(imported["page_layout"], current);
    EXPECT_EQ(imported["default_page_layout_template_id"], "layout-1");

    const Json deleted = print_labels::settingsWithoutLayoutTemplate(settings, "layout-1", current, kNow);
    EXPECT_EQ(deleted["page_layout_templates"].size(), 1u);
    EXPECT_EQ(deleted["default_page_layout_template_id"], "layout-1");

    const Json chosen = print_labels::settingsWithDefaultLayoutTemplate(settings, Json{{"id", "preset-x"}, {"layout", roll}}, kNow);
    EXPECT_EQ(chosen["default_page_layout_template_id"], "preset-x");
    EXPECT_EQ(chosen["page_layout"], roll);
    EXPECT_EQ(print_labels::settingsWithAppliedLayout(settings, Json{{"layout", roll}}, kNow)["page_layout"], roll);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
