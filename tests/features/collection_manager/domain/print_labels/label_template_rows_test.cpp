#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/print_labels/label_template_rows.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;
using print_labels::LabelTemplateAction;
using A = LabelTemplateAction;

std::vector<std::string> ids(const std::vector<Json>& rows) {
    std::vector<std::string> out;
    for (const Json& row : rows) out.push_back(row.value("id", ""));
    return out;
}

TEST(LabelTemplateRowsTest, TypeWordsAreNamedOrCapitalisedWordByWord) {
    const auto& texts = print_labels::labelTemplateTexts(AppLanguage::English);
    const std::pair<std::string, std::string> cases[] = {
        {"barcode", "Barcode"},       {"barcode_spine", "Barcode + Spine"}, {"thermal_roll", "Thermal Roll"},
        {"ABC_def", "ABC Def"},       {"__a  b__", "A B"},                 {"", ""},
    };
    for (const auto& [type, shown] : cases) EXPECT_EQ(print_labels::printLabelTypeLabel(texts, type), shown) << type;
}

TEST(LabelTemplateRowsTest, MenusLeaveOutWhatDoesNotApplyAndMarksFollowTheFlags) {
    struct Case {
        Json row;
        std::vector<LabelTemplateAction> actions;
        bool isDefault, isProtected, isArchived, isActive;
    };
    const Case cases[] = {
        {{{"id", "starter-barcode-label"}}, {A::copyAndModify, A::exportFile}, false, true, false, false},
        {{{"id", "t1"}, {"protected", true}, {"status", "archived"}}, {A::exportFile}, false, true, true, false},
        {{{"id", "t2"}, {"is_default", true}}, {A::copyAndModify, A::edit, A::duplicate, A::archive, A::exportFile}, true, false, false, false},
        {{{"id", "t3"}, {"is_default", true}, {"status", "archived"}}, {A::restore, A::exportFile}, true, false, true, false},
        // A default stored as text does not count.
        {{{"id", "t4"}, {"is_default", "true"}},
         {A::copyAndModify, A::edit, A::duplicate, A::setDefault, A::archive, A::exportFile}, false, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(print_labels::labelTemplateActions(c.row), c.actions) << c.row.dump();
        const auto marks = print_labels::labelTemplateMarks(c.row);
        EXPECT_EQ(marks.isDefault, c.isDefault) << c.row.dump();
        EXPECT_EQ(marks.isProtected, c.isProtected) << c.row.dump();
        EXPECT_EQ(marks.isArchived, c.isArchived) << c.row.dump();
        EXPECT_EQ(marks.isActive, c.isActive) << c.row.dump();
    }
}

TEST(LabelTemplateRowsTest, AProtectedArchivedTemplateIsInBothViewsAndThePreviewFallsBack) {
    const std::vector<Json> templates{{{"id", "starter-a"}, {"status", "archived"}},
                                      {{"id", "t1"}},
                                      {{"id", "t2"}, {"status", "archived"}}};
    EXPECT_EQ(ids(print_labels::visibleLabelTemplateRows(templates, "active")), (std::vector<std::string>{"starter-a", "t1"}));
    const auto archived = print_labels::visibleLabelTemplateRows(templates, "archived");
    EXPECT_EQ(ids(archived), (std::vector<std::string>{"starter-a", "t2"}));
    EXPECT_EQ(print_labels::previewedLabelTemplate(archived, std::string("t2"))["id"], "t2");
    EXPECT_EQ(print_labels::previewedLabelTemplate(archived, std::string("t1"))["id"], "starter-a");
    EXPECT_EQ(print_labels::previewedLabelTemplate({}, std::nullopt)["id"], "starter-barcode-label");
}

TEST(LabelTemplateRowsTest, MetricsShowOneDecimalAndCountTheMapElements) {
    const Json row{{"canvas", {{"width_mm", 62.5}, {"height_mm", "29"}, {"safe_margin_mm", 1.26}}},
                   {"design", {{"elements", Json::array({Json::object(), 3, Json::object()})}}}};
    const auto metrics = print_labels::labelTemplateMetrics(row);
    EXPECT_EQ(metrics.labelSize, "62.5 x 29.0 mm");
    EXPECT_EQ(metrics.safeMargin, "1.3 mm");
    EXPECT_EQ(metrics.elements, 2);
    const auto empty = print_labels::labelTemplateMetrics(Json{{"canvas", Json::array()}});
    EXPECT_EQ(empty.labelSize, "50.0 x 25.0 mm");
    EXPECT_EQ(empty.elements, 0);
}

TEST(LabelTemplateRowsTest, TheServiceAnswersPatchTheRowsAndTheSelection) {
    print_labels::PrintLabelsState state;
    state.templates = {{{"id", "starter-barcode-label"}, {"name", "Barcode Label"}},
                       {{"id", "t1"}, {"name", "Old"}, {"is_default", true}},
                       {{"id", "t2"}, {"name", "Two"}}};
    // An edited template leaves its place and comes last.
    print_labels::applySavedLabelTemplate(state, std::string("t1"), Json{{"id", "t1"}, {"name", "New"}});
    EXPECT_EQ(ids(state.templates), (std::vector<std::string>{"starter-barcode-label", "t2", "t1"}));
    EXPECT_EQ(state.selectedTemplateId, "t1");
    // A saved copy of a starter is added last.
    print_labels::applySavedLabelTemplate(state, std::nullopt, Json{{"id", "t3"}, {"name", "Barcode Label Copy"}});
    EXPECT_EQ(state.templates.back()["name"], "Barcode Label Copy");

    print_labels::applyDefaultLabelTemplate(state, Json{{"id", "t2"}, {"name", "Two!"}}, "t2");
    EXPECT_EQ(state.templates[1]["name"], "Two!");
    EXPECT_EQ(state.templates[1]["is_default"], true);
    EXPECT_EQ(state.templates[0]["is_default"], false);

    // Archiving the selected template selects the first active row; the starter counts.
    state.selectedTemplateId = "t2";
    print_labels::applyArchivedLabelTemplate(state, "t2");
    EXPECT_EQ(state.templates[1]["status"], "archived");
    EXPECT_EQ(state.templates[1]["is_default"], false);
    EXPECT_EQ(state.selectedTemplateId, "starter-barcode-label");

    state.templateStatusFilter = "archived";
    print_labels::applyRestoredLabelTemplate(state, Json{{"id", "t2"}, {"status", "archived"}, {"updated_at", "x"}});
    EXPECT_EQ(state.templates[1]["status"], "active");
    EXPECT_EQ(state.templates[1]["updated_at"], "x");
    EXPECT_EQ(state.selectedTemplateId, "t2");
    EXPECT_EQ(state.templateStatusFilter, "active");

    print_labels::PrintLabelsState none;
    none.templates = {{{"id", "t9"}}};
    none.selectedTemplateId = "t9";
    print_labels::applyArchivedLabelTemplate(none, "t9");
    EXPECT_FALSE(none.selectedTemplateId.has_value());
}

TEST(LabelTemplateRowsTest, OnlyStoredUnprotectedTemplatesGoToTheService) {
    EXPECT_TRUE(print_labels::isStoredLabelTemplate(Json{{"id", "t1"}}));
    EXPECT_FALSE(print_labels::isStoredLabelTemplate(Json{{"id", "starter-x"}}));
    EXPECT_FALSE(print_labels::isStoredLabelTemplate(Json{{"id", "t1"}, {"protected", true}}));
    EXPECT_FALSE(print_labels::isStoredLabelTemplate(Json::object()));
    const Json saved = print_labels::labelTemplateForSave(Json{{"id", "t1"}, {"protected", true}, {"status", "archived"}}, "org");
    EXPECT_EQ(saved, (Json{{"id", "t1"}, {"protected", false}, {"status", "active"}, {"tenant_id", "org"}}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
