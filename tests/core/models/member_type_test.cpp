#include "core/models/member_type.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(MemberTypeTest, MissingValuesTakeTheirDefaults) {
    const auto type = MemberType::fromJson(Json::parse(R"({"id":7,"name":"Teachers"})"));
    EXPECT_EQ(type.id, "7");
    EXPECT_EQ(type.name, "Teachers");
    EXPECT_EQ(type.templateKey, "blank");
    EXPECT_EQ(type.status, "active");
    EXPECT_TRUE(type.isActive());
    EXPECT_EQ(type.displayOrder, 0);
    EXPECT_FALSE(type.description.has_value());
    EXPECT_TRUE(type.fields.empty());
}

TEST(MemberTypeTest, DisplayOrderAndFlagsAreReadLoosely) {
    struct Case {
        const char* json;
        long long order;
        bool configured;
    };
    const std::vector<Case> cases = {
        {R"({"display_order":"7","default_password_configured":1})", 7, true},
        {R"({"display_order":"seven","default_password_configured":"1"})", 0, true},
        {R"({"display_order":3,"default_password_configured":"true"})", 3, false},
        {R"({"display_order":"2.5","default_password_configured":false})", 0, false},
        {R"({"display_order":null,"default_password_configured":true})", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto type = MemberType::fromJson(Json::parse(c.json));
        EXPECT_EQ(type.displayOrder, c.order);
        EXPECT_EQ(type.defaultPasswordConfigured, c.configured);
    }
}

TEST(MemberTypeTest, FieldsAreReadFromEitherKeyWithLooseValues) {
    const auto type = MemberType::fromJson(Json::parse(R"({"fields":[
        {"id":1,"key":"class","input_type":" dropdown ","required":1,"locked":"true",
         "options":"[\"A\",2]","validation_json":"{\"max\":3}"},
        "noise",
        {"field_key":"name","key":"ignored","section":"identity","input_type":"Dropdown","enabled":"0",
         "options_json":" x , ,y ","validation":{"max":40}},
        {"field_key":"note","input_type":"","enabled":0,"options":["  a "],"display_order":"4"},
        {"field_key":"flag","input_type":null,"enabled":null,"options":5}]})"));
    ASSERT_EQ(type.fields.size(), 4u);

    const auto& first = type.fields[0];
    EXPECT_EQ(first.id, "1");
    EXPECT_EQ(first.fieldKey, "class");
    EXPECT_EQ(first.section, "general");
    EXPECT_EQ(first.inputType, "single_select");
    EXPECT_TRUE(first.required);
    EXPECT_FALSE(first.locked);
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(first.options, (std::vector<std::string>{"A", "2"}));
    // JSON text is not a validation object.
    EXPECT_EQ(first.validation, Json::object());

    const auto& second = type.fields[1];
    EXPECT_EQ(second.fieldKey, "name");
    EXPECT_EQ(second.section, "identity");
    EXPECT_EQ(second.inputType, "Dropdown");
    EXPECT_FALSE(second.enabled);
    EXPECT_EQ(second.options, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(second.validation.dump(), R"({"max":40})");

    const auto& third = type.fields[2];
    EXPECT_EQ(third.inputType, "text");
    EXPECT_FALSE(third.enabled);
    // Only comma text is trimmed piece by piece.
    EXPECT_EQ(third.options, (std::vector<std::string>{"  a "}));
    EXPECT_EQ(third.displayOrder, 4);

    const auto& fourth = type.fields[3];
    EXPECT_EQ(fourth.inputType, "text");
    EXPECT_TRUE(fourth.enabled);
    EXPECT_TRUE(fourth.options.empty());
}

TEST(MemberTypeTest, ThePayloadHasItsOrderAndNoIdentity) {
    auto type = MemberType::fromJson(Json::parse(R"({"id":"t1","tenant_id":"org-1","name":"Students",
        "code":"STU","description":null,"default_password":"","default_password_configured":true,
        "status":"inactive","display_order":"2",
        "fields":[{"id":"f1","key":"class","input_type":"dropdown","options":"A,B","required":true}]})"));
    EXPECT_EQ(type.toJson().dump(),
              R"({"tenant_id":"org-1","name":"Students","code":"STU","description":null,"template_key":"blank",)"
              R"("status":"inactive","display_order":2,"fields":[{"field_key":"class","label":"","section":"general",)"
              R"("input_type":"single_select","required":true,"locked":false,"enabled":true,"options":["A","B"],)"
              R"("validation":{},"display_order":0}]})");

    // A given password travels once, after the template key.
    type.defaultPassword = "Welcome#1";
    const auto payload = type.toJson();
    std::vector<std::string> keys;
    for (const auto& item : payload.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"tenant_id", "name", "code", "description", "template_key",
                                              "default_password", "status", "display_order", "fields"}));
    EXPECT_EQ(payload["default_password"], "Welcome#1");

    // A field built in code with the old input type name is sent with the new one.
    MemberTypeField field;
    field.inputType = "dropdown";
    EXPECT_EQ(field.toJson()["input_type"], "single_select");
}

TEST(MemberTypeTest, CopyWithReplacesOnlyTheGivenValues) {
    const auto field = MemberTypeField::fromJson(Json::parse(R"({"id":"f1","field_key":"class","label":"Class",
        "section":"academic","input_type":"single_select","required":true,"locked":true,
        "options":["A"],"validation":{"max":2},"display_order":3})"));
    auto expected = field;
    expected.enabled = false;
    EXPECT_EQ(field.copyWith({.enabled = false}), expected);

    const auto changed = field.copyWith({.displayOrder = 9, .label = "Grade", .options = std::vector<std::string>{}});
    EXPECT_EQ(changed.id, "f1");
    EXPECT_EQ(changed.fieldKey, "class");
    EXPECT_EQ(changed.section, "academic");
    EXPECT_EQ(changed.label, "Grade");
    EXPECT_EQ(changed.displayOrder, 9);
    EXPECT_TRUE(changed.options.empty());
    EXPECT_TRUE(changed.required);
    EXPECT_EQ(changed.validation.dump(), R"({"max":2})");
}

TEST(MemberTypeTest, ResultsKeepOnlyObjectElements) {
    const auto list = MemberTypeListResult::fromJson(Json::parse(R"({"member_types":[{"id":"a"},1,null,{"id":"b"}]})"));
    ASSERT_EQ(list.memberTypes.size(), 2u);
    EXPECT_EQ(list.memberTypes[1].id, "b");
    EXPECT_TRUE(MemberTypeListResult::fromJson(Json::parse(R"({"member_types":"x"})")).memberTypes.empty());

    const auto templates = MemberTypeTemplateResult::fromJson(Json::parse(
        R"({"templates":[{"name":"Blank"},{"key":"staff","description":"Staff","fields":[{"key":"dept"},"x"]}]})"));
    ASSERT_EQ(templates.templates.size(), 2u);
    EXPECT_EQ(templates.templates[0].key, "blank");
    EXPECT_EQ(templates.templates[1].description, "Staff");
    ASSERT_EQ(templates.templates[1].fields.size(), 1u);
    EXPECT_EQ(templates.templates[1].fields[0].fieldKey, "dept");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
