#include <gtest/gtest.h>

#include "core/domain/library_cards/card_binding.h"
#include "core/domain/library_cards/card_template.h"

namespace shelvora::library_cards {
namespace SHELVORA_UNIT_ID {
namespace {

std::vector<std::string> keysOfText(const Json& value, bool allowPlain) {
    BindingKeySet keys;
    addPreviewFieldsFromText(keys, value, allowPlain);
    return keys.keys();
}

TEST(CardBinding, Syntax) {
    struct Row {
        const char* text;
        std::vector<std::string> keys;
    };
    const Row rows[] = {
        {"{{member_name}}", {"member_name"}},
        {"{{ member_name }}", {"member_name"}},
        {"Dear {{full_name}}, ID {{library_card_number}}.", {"full_name", "library_card_number"}},
        {"{{card.note}} {{a:b-c}}", {"card.note", "a:b-c"}},
        {"{{member name}}", {}},
        {"{{}}", {}},
        {"{{{x}}}", {"x"}},
        {"{{x}", {}},
        {"{{ x\t}}", {"x"}},
        {"{{näme}}", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::vector<std::string> keys;
        for (const auto& binding : findBindings(row.text)) keys.emplace_back(binding.key);
        EXPECT_EQ(keys, row.keys);
    }
}

TEST(CardBinding, ReplaceKeepsTheTextAroundBindings) {
    const auto upper = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    EXPECT_EQ(replaceBindings("A {{ x }} B {{y}}{{bad key}}", upper), "A <x> B <y>{{bad key}}");
    EXPECT_EQ(replaceBindings("", upper), "");
}

TEST(CardBinding, BindingKey) {
    EXPECT_EQ(bindingKey(std::string_view(" {{ barcode }} ")), "barcode");
    EXPECT_EQ(bindingKey(std::string_view("library_card_number")), "library_card_number");
    EXPECT_EQ(bindingKey(std::string_view("ID {{barcode}}")), "ID {{barcode}}");
    EXPECT_EQ(bindingKey(std::string_view("{{a}}{{b}}")), "{{a}}{{b}}");
    EXPECT_EQ(bindingKeyOfValue(Json(42)), "42");
    EXPECT_EQ(bindingKeyOfValue(Json()), "");
}

TEST(CardBinding, TextKeysWithAndWithoutPlainKeys) {
    EXPECT_EQ(keysOfText("{{ member_name }}", false), (std::vector<std::string>{"member_name"}));
    EXPECT_EQ(keysOfText("student_id", false), (std::vector<std::string>{}));
    EXPECT_EQ(keysOfText(" student_id ", true), (std::vector<std::string>{"student_id"}));
    EXPECT_EQ(keysOfText("member name", true), (std::vector<std::string>{}));
    EXPECT_EQ(keysOfText("{{member name}}", true), (std::vector<std::string>{}));
    EXPECT_EQ(keysOfText("x {{a}}", true), (std::vector<std::string>{"a"}));
    EXPECT_EQ(keysOfText(Json(), true), (std::vector<std::string>{}));
}

TEST(CardBinding, StoredElementKeys) {
    BindingKeySet keys;
    addPreviewFieldsFromElement(keys, {{"type", "barcode"}, {"value", "library_card_number"}});
    addPreviewFieldsFromElement(keys, {{"type", "qr_code"}, {"value", ""}});
    addPreviewFieldsFromElement(keys, {{"type", "member_photo"}});
    addPreviewFieldsFromElement(keys, {{"type", "text"},
                                       {"label", "{{label_key}}"},
                                       {"data_source", "source_key"},
                                       {"bindings", {"listed", "not a key"}},
                                       {"data", {{"bindings", {"nested"}}}}});
    EXPECT_EQ(keys.keys(), (std::vector<std::string>{"library_card_number", "barcode", "member_photo", "label_key",
                                                     "source_key", "listed", "nested"}));
}

TEST(CardBinding, TemplateKeySets) {
    const CardTemplate blank = CardTemplate::userDefined("b", "Blank");
    EXPECT_EQ(libraryCardPreviewFields({blank}), baseBindingKeys());
    EXPECT_EQ(libraryCardPreviewFields({}), baseBindingKeys());

    CardTemplate custom = blank;
    CardElement back = CardElement::forType("x", "text");
    back.value = "{{back_only}}";
    custom.backElements = makeCardElements({back});
    CardElement front = CardElement::forType("y", "barcode");
    front.value = "";
    custom.elements = makeCardElements({front});
    custom.previewFields = {"organization_name", "kept_field"};
    std::vector<std::string> expected = baseBindingKeys();
    expected.insert(expected.end(), {"kept_field", "back_only"});
    EXPECT_EQ(libraryCardPreviewFields({custom, custom}), expected);
    custom.hasBack = false;
    expected.pop_back();
    EXPECT_EQ(libraryCardPreviewFields({custom}), expected);
}

TEST(CardBinding, StoredTemplateKeySets) {
    const Json json = {
        {"sides",
         {{"front", {{"elements", {{{"type", "text"}, {"value", "{{a}}"}}, "skip"}}}}, {"back", "not a side"}}},
        {"data", {{"bindings", {"b", "a"}}}},
        {"bindings", {"c"}}};
    std::vector<std::string> expected = baseBindingKeys();
    expected.insert(expected.end(), {"a", "b", "c"});
    EXPECT_EQ(previewFieldsFromJson(json), expected);
    EXPECT_EQ(previewFieldsFromJson(Json()), baseBindingKeys());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::library_cards
