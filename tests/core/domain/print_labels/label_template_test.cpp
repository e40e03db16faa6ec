#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include <nlohmann/json.hpp>

#include "core/domain/print_labels/label_format_error.h"
#include "core/domain/print_labels/label_template.h"
#include "core/domain/print_labels/page_layout.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;

const print_labels::LabelTemplateTexts& english() {
    return print_labels::labelTemplateTexts(AppLanguage::English);
}

TEST(LabelTemplateTest, EmptyMapNormalisesToTheDefaults) {
    const Json normalized = print_labels::normalizeLabelTemplate(Json::object());
    EXPECT_EQ(normalized["canvas"].dump(),
              R"({"width_mm":50,"height_mm":25,"unit":"mm","safe_margin_mm":2,"show_output_border":false,"show_cutting_guides":false})");
    EXPECT_EQ(normalized["design"].dump(), R"({"schema":"shelvora.print_label_template","single_side":true,"elements":[]})");
    EXPECT_EQ(normalized["page_layout"], print_labels::defaultPageLayout());
}

TEST(LabelTemplateTest, CanvasValuesReadLenientlyAndUnknownCanvasKeysGo) {
    const Json stored = Json::parse(R"({"id":"t1","extra":{"a":1},
        "canvas":{"width_mm":"62.5","height_mm":"abc","dpi":300,"show_output_border":"TRUE ","show_cutting_guides":2,"unit":"in"},
        "design":{"schema":"other","single_side":false,"note":"kept","elements":[{"type":"qr"},3,"x",{"type":"shape"}]}})");
    const Json normalized = print_labels::normalizeLabelTemplate(stored);
    EXPECT_EQ(normalized["canvas"]["width_mm"], 62.5);
    EXPECT_EQ(normalized["canvas"]["height_mm"], 25);
    EXPECT_EQ(normalized["canvas"]["unit"], "in");
    EXPECT_FALSE(normalized["canvas"].contains("dpi"));
    EXPECT_TRUE(normalized["canvas"]["show_output_border"]);
    EXPECT_TRUE(normalized["canvas"]["show_cutting_guides"]);
    EXPECT_EQ(normalized["extra"], stored["extra"]);
    EXPECT_EQ(normalized["design"]["schema"], "other");
    EXPECT_FALSE(normalized["design"]["single_side"]);
    EXPECT_EQ(normalized["design"]["note"], "kept");
    ASSERT_EQ(normalized["design"]["elements"].size(), 2U);
    EXPECT_EQ(normalized["design"]["elements"][1]["type"], "shape");
    // Key order: stored keys keep their places, page_layout is appended.
    EXPECT_EQ(normalized.begin().key(), "id");
    EXPECT_EQ(std::prev(normalized.end()).key(), "page_layout");

    const Json yes = print_labels::normalizeLabelTemplate(Json{{"canvas", {{"show_output_border", "yes"}}}});
    EXPECT_FALSE(yes["canvas"]["show_output_border"]);
}

TEST(LabelTemplateTest, PartsOfTheWrongKindCannotBeNormalised) {
    for (const char* text : {R"({"canvas":[]})", R"({"design":"x"})", R"({"design":{"elements":{}}})",
                             R"({"page_layout":5})"}) {
        EXPECT_THROW(print_labels::normalizeLabelTemplate(Json::parse(text)), print_labels::LabelShapeError) << text;
    }
}

TEST(LabelTemplateTest, NewElementsStackSevenMillimetresApart) {
    const auto now = std::chrono::system_clock::time_point(std::chrono::microseconds(1700000000123456));
    const Json barcode = print_labels::createLabelElement("barcode", 2, now);
    // The process-wide id counter may already be past this clock reading.
    const std::string id = barcode["id"].get<std::string>();
    ASSERT_TRUE(id.starts_with("label-element-") && id.ends_with("-2")) << id;
    EXPECT_GE(std::stoll(id.substr(14, id.size() - 16)), 1700000000123456);
    EXPECT_EQ(barcode["y"], 18);
    EXPECT_EQ(barcode["w"], 38);
    EXPECT_EQ(barcode["h"], 10);
    EXPECT_EQ(barcode["binding"], "barcode_value");
    EXPECT_FALSE(barcode.contains("value"));
    const Json shape = print_labels::createLabelElement("shape", 0, now);
    EXPECT_EQ(shape["w"], 34);
    EXPECT_EQ(shape["h"], 6);
    EXPECT_EQ(shape["binding"], "title");
    const Json text = print_labels::createLabelElement("static_text", 1, now);
    EXPECT_EQ(text["binding"], "");
    EXPECT_EQ(text["value"], "Text");
    const Json image = print_labels::createLabelElement("static_image", 0, now);
    EXPECT_EQ(image["w"], 14);
    EXPECT_EQ(image["h"], 10);
    EXPECT_EQ(image["value"], "");
    EXPECT_EQ(image["object_fit"], "contain");
    EXPECT_EQ(std::prev(image.end()).key(), "object_fit");
}

TEST(LabelTemplateTest, ElementsMadeInOneMicrosecondGetDifferentIds) {
    const auto now = std::chrono::system_clock::time_point(std::chrono::microseconds(1700000000123456));
    std::set<std::string> ids;
    for (int i = 0; i < 50; ++i) ids.insert(print_labels::createLabelElement("qr", 3, now)["id"].get<std::string>());
    EXPECT_EQ(ids.size(), 50u);
}

TEST(LabelTemplateTest, StarterAndCopiedDraftsAreUnsavedCopies) {
    const Json starter = Json{{"id", "starter-barcode-label"}, {"name", "Barcode"}, {"protected", false},
                              {"is_default", true}, {"status", "archived"}};
    const Json draft = print_labels::labelTemplateDraft(starter, false);
    EXPECT_TRUE(draft["id"].is_null());
    EXPECT_EQ(draft["name"], "Barcode Copy");
    EXPECT_FALSE(draft["protected"]);
    EXPECT_FALSE(draft["is_default"]);
    EXPECT_EQ(draft["status"], "active");
    EXPECT_FALSE(print_labels::editableLabelTemplateId(starter).has_value());

    const Json own = Json{{"id", " 42 "}, {"name", "Mine"}};
    EXPECT_EQ(print_labels::labelTemplateDraft(own, false)["id"], " 42 ");
    EXPECT_EQ(print_labels::labelTemplateDraft(Json{{"id", 7}}, true)["name"], "Label Template Copy");
    EXPECT_EQ(print_labels::editableLabelTemplateId(own), "42");
    EXPECT_EQ(print_labels::editableLabelTemplateId(Json{{"id", 42}}), "42");
    EXPECT_FALSE(print_labels::editableLabelTemplateId(Json{{"id", ""}}).has_value());
    EXPECT_FALSE(print_labels::editableLabelTemplateId(Json{{"id", "9"}, {"protected", true}}).has_value());
    EXPECT_FALSE(print_labels::isProtectedLabelTemplate(Json{{"protected", "true"}}));
}

TEST(LabelTemplateTest, ElementsAreNamedByValueAssetOrTypeAndBinding) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type":"static_text","value":"   "})", "Text"},
        {R"({"type":"static_text","value":" Hello "})", "Hello"},
        {R"({"type":"barcode","binding":"isbn"})", "Barcode: ISBN"},
        {R"({"type":"shape","binding":"title"})", "Shape"},
        {R"({"binding":"title"})", "Data Field: Title"},
        {R"({"type":"static_image","asset_name":"logo.png"})", "logo.png"},
        {R"({"type":"static_image"})", "Image"},
        {R"({"type":"qr","binding":"shelf_code"})", "QR: shelf_code"},
        {R"({"type":"mystery","binding":"title"})", "Data Field"},
    };
    for (const auto& [element, name] : cases) {
        EXPECT_EQ(print_labels::labelElementObjectLabel(english(), Json::parse(element)), name) << element;
    }
    EXPECT_EQ(print_labels::labelBindingLabel(english(), "barcode"), "Barcode");
    EXPECT_EQ(print_labels::labelBindingLabel(english(), "copy_status"), "Status");
    EXPECT_EQ(print_labels::labelBindingLabel(print_labels::labelTemplateTexts(AppLanguage::Bengali), "isbn"), "ISBN");
    EXPECT_EQ(print_labels::labelBindingLabel(print_labels::labelTemplateTexts(AppLanguage::Arabic), "title"), "العنوان");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
