#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "core/domain/print_labels/label_template.h"
#include "features/collection_manager/domain/print_labels/label_template_editor_state.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;

const auto kNow = std::chrono::system_clock::time_point(std::chrono::microseconds(1700000000123456));

Json labelWith(std::vector<Json> elements) {
    return Json{{"id", " tpl-7 "},
                {"name", "Spine"},
                {"label_type", "spine"},
                {"is_default", true},
                {"page_layout", {{"columns", 3}}},
                {"note", "kept out of the answer"},
                {"canvas", {{"width_mm", 50}, {"height_mm", 25}, {"safe_margin_mm", 3}}},
                {"design", {{"elements", elements}}}};
}

Json box(const std::string& id, double x, double y, double w, double h) {
    return Json{{"id", id}, {"type", "data_text"}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

std::vector<std::string> ids(const print_labels::LabelTemplateEditorState& state) {
    std::vector<std::string> result;
    for (const Json& element : state.elements) result.push_back(element["id"]);
    return result;
}

TEST(LabelTemplateEditorStateTest, OpensOnTheTemplateWithTheFirstElementSelected) {
    auto state = print_labels::openLabelTemplateEditorState(labelWith({box("a", 1, 1, 10, 5), box("b", 2, 2, 10, 5)}));
    EXPECT_EQ(state.selected, 0);
    EXPECT_EQ(state.width, "50");
    EXPECT_EQ(state.safeMargin, "3");
    EXPECT_EQ(state.labelType, "spine");
    EXPECT_EQ(state.zoom, 5);
    EXPECT_EQ(state.snapStep, 1);
    EXPECT_EQ(print_labels::openLabelTemplateEditorState(labelWith({})).selected, std::nullopt);
    // A template of the wrong shape opens empty rather than failing.
    const auto broken = print_labels::openLabelTemplateEditorState(Json{{"name", "X"}, {"canvas", Json::array()}});
    EXPECT_TRUE(broken.elements.empty());
    EXPECT_EQ(broken.width, "50");
}

TEST(LabelTemplateEditorStateTest, MovesAndResizesAreSnappedClampedAndLeaveOtherKeys) {
    auto state = print_labels::openLabelTemplateEditorState(labelWith({box("a", 4, 4, 34, 6)}));
    print_labels::moveEditorElementBy(state, 0, 0.25, 0);
    EXPECT_EQ(state.elements[0]["x"], 4.0);
    print_labels::moveEditorElementBy(state, 0, 0.5, 0);
    EXPECT_EQ(state.elements[0]["x"], 5.0);
    print_labels::moveEditorElementBy(state, 0, 25, 0);
    EXPECT_EQ(state.elements[0]["x"], 16.0);
    print_labels::resizeEditorElementBy(state, 0, 100, -20);
    EXPECT_EQ(state.elements[0]["w"], 50.0);
    EXPECT_EQ(state.elements[0]["h"], 1.0);
    // A patch of another key leaves stored geometry alone even outside the label.
    state.elements[0]["x"] = 70;
    print_labels::patchEditorElement(state, 0, {{"font_size", 11}});
    EXPECT_EQ(state.elements[0]["x"], 70);
    EXPECT_EQ(state.elements[0]["font_size"], 11);
    // With the width typed as 0 the element keeps its geometry and the editor goes on working.
    state.width = "0";
    print_labels::moveEditorElementBy(state, 0, 1, 1);
    EXPECT_EQ(state.elements[0]["x"], 70);
    EXPECT_EQ(state.elements[0]["y"], 5.0);
}

TEST(LabelTemplateEditorStateTest, ADuplicateLandsTwoMillimetresOnInsideTheLabel) {
    auto state = print_labels::openLabelTemplateEditorState(labelWith({box("a", 4, 4, 20, 6), box("b", 47, 20, 34, 4)}));
    print_labels::duplicateEditorElement(state, 0, kNow);
    ASSERT_EQ(state.elements.size(), 3u);
    EXPECT_EQ(state.selected, 2);
    EXPECT_EQ(state.elements[2]["x"], 6.0);
    EXPECT_EQ(state.elements[2]["y"], 6.0);
    print_labels::duplicateEditorElement(state, 1, kNow);
    EXPECT_EQ(state.elements[3]["x"], 16.0);
    EXPECT_EQ(state.elements[3]["y"], 21.0);
    const std::string first = state.elements[2]["id"];
    const std::string second = state.elements[3]["id"];
    EXPECT_TRUE(first.starts_with("label-element-") && first.ends_with("-0")) << first;
    EXPECT_TRUE(second.ends_with("-1")) << second;
    // Copies made in one microsecond (a held Ctrl+D) still differ.
    print_labels::duplicateEditorElement(state, 0, kNow);
    print_labels::duplicateEditorElement(state, 0, kNow);
    EXPECT_NE(state.elements[4]["id"], state.elements[5]["id"]);
}

TEST(LabelTemplateEditorStateTest, RestackingAndRemovingKeepTheSelectionOnTheRightElement) {
    const Json three = labelWith({box("a", 0, 0, 5, 5), box("b", 0, 0, 5, 5), box("c", 0, 0, 5, 5)});
    auto state = print_labels::openLabelTemplateEditorState(three);
    print_labels::restackEditorElement(state, 2, "forward");
    EXPECT_EQ(ids(state), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(state.selected, 2);
    print_labels::restackEditorElement(state, 2, "backward");
    EXPECT_EQ(ids(state), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(state.selected, 1);
    print_labels::restackEditorElement(state, 2, "back");
    EXPECT_EQ(ids(state), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(state.selected, 0);
    print_labels::restackEditorElement(state, 7, "front");  // outside the list: nothing
    EXPECT_EQ(ids(state), (std::vector<std::string>{"b", "a", "c"}));

    state = print_labels::openLabelTemplateEditorState(three);
    state.selected = 2;
    print_labels::removeEditorElement(state, 2);
    EXPECT_EQ(state.selected, 1);
    state = print_labels::openLabelTemplateEditorState(three);
    state.selected = 2;
    print_labels::removeEditorElement(state, 0);
    EXPECT_EQ(state.selected, 1);
    EXPECT_EQ(ids(state), (std::vector<std::string>{"b", "c"}));
    print_labels::removeEditorElement(state, 0);
    print_labels::removeEditorElement(state, 0);
    EXPECT_EQ(state.selected, std::nullopt);
}

TEST(LabelTemplateEditorStateTest, SavingAnswersOnlyTheEditedKeys) {
    auto state = print_labels::openLabelTemplateEditorState(labelWith({box("a", 1, 1, 10, 5)}));
    state.name = "  Spine 2 ";
    state.width = "62";
    state.height = "";
    state.safeMargin = "x";
    state.showOutputBorder = false;
    const auto saved = print_labels::savedEditorTemplate(state);
    ASSERT_TRUE(saved);
    std::vector<std::string> keys;
    for (const auto& [key, value] : saved->items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "label_type", "status", "is_default", "canvas", "design"}));
    EXPECT_EQ((*saved)["id"], "tpl-7");
    EXPECT_EQ((*saved)["name"], "Spine 2");
    EXPECT_EQ((*saved)["is_default"], true);
    EXPECT_EQ((*saved)["canvas"], (Json{{"width_mm", 62.0}, {"height_mm", 25.0}, {"unit", "mm"}, {"safe_margin_mm", 3.0},
                                        {"show_output_border", false}, {"show_cutting_guides", false}}));
    EXPECT_EQ((*saved)["design"]["elements"], Json::array({box("a", 1, 1, 10, 5)}));
    state.name = "   ";
    EXPECT_EQ(print_labels::savedEditorTemplate(state), std::nullopt);
    // The preview draws what is typed: 12.5 wide.
    state.width = "12.5";
    EXPECT_EQ(print_labels::editorPreviewTemplate(state)["canvas"]["width_mm"], 12.5);
}

TEST(LabelTemplateEditorStateTest, AStartersWorkingCopySavesWithoutAnId) {
    Json starter = labelWith({box("a", 1, 1, 10, 5)});
    starter["id"] = "starter-barcode-label";
    const auto state = print_labels::openLabelTemplateEditorState(print_labels::labelTemplateDraft(starter, false));
    const auto saved = print_labels::savedEditorTemplate(state);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->contains("id"));
    EXPECT_EQ((*saved)["is_default"], false);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
