#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/member_types/domain/member_type_custom_fields.h"
#include "features/member_types/domain/member_type_editor_state.h"
#include "features/member_types/domain/member_type_field_rules.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
namespace Rules = MemberTypeFieldRules;
namespace Custom = MemberTypeCustomFields;

MemberTypeField typeField(const std::string& key, const std::string& label, long long order = 0,
                          const std::string& section = "common", const std::string& inputType = "text") {
    MemberTypeField field;
    field.fieldKey = key;
    field.label = label;
    field.section = section;
    field.inputType = inputType;
    field.displayOrder = order;
    return field;
}

const MemberTypeField& keyed(const std::vector<MemberTypeField>& fields, const std::string& key) {
    for (const auto& field : fields) {
        if (field.fieldKey == key) return field;
    }
    throw std::runtime_error("no field " + key);
}

std::vector<std::string> keysOf(const std::vector<MemberTypeField>& fields) {
    std::vector<std::string> keys;
    for (const auto& field : fields) keys.push_back(field.fieldKey);
    return keys;
}

TEST(MemberTypeFieldRulesTest, CodeFromName) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Teacher / Faculty", "TEACHER_FACULTY"}, {" staff-2 ", "STAFF_2"},  {"Grade 10 (Science)", "GRADE_10_SCIENCE"},
        {"", "MEMBER_TYPE"},                       {"শিক্ষক", "MEMBER_TYPE"}, {"__a__b__", "A_B"},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(Rules::codeFromName(name), code) << name;
}

TEST(MemberTypeFieldRulesTest, NormalizationAddsTheBuiltInFieldsAndForcesTheirValues) {
    MemberTypeField email = typeField("email", "E-mail address");
    MemberTypeField image = typeField("profile_image", "Photo", 9, "common", "image");
    image.validation = Json{{"unique", true}, {"max_kb", 200}};
    MemberTypeField gender = typeField("gender", "Gender", 5);
    gender.options = {"M", "F"};
    gender.validation = Json{{"default_value", "Prefer not to say"}};

    const auto plain = Rules::normalize({typeField("barcode", "Barcode"), email, typeField("qr_code", "QR")});
    EXPECT_EQ(keysOf(plain), (std::vector<std::string>{"profile_image", "email", "library_card_number"}));
    const auto& forcedEmail = keyed(plain, "email");
    EXPECT_TRUE(forcedEmail.required && forcedEmail.locked && forcedEmail.enabled);
    EXPECT_EQ(forcedEmail.validation["unique"], true);
    EXPECT_EQ(forcedEmail.label, "Email");
    EXPECT_EQ(forcedEmail.displayOrder, 4);
    EXPECT_EQ(keyed(plain, "library_card_number").validation, Json({{"unique", true}}));
    EXPECT_EQ(keyed(plain, "library_card_number").displayOrder, 2);

    email.displayOrder = 7;
    const auto kept = Rules::normalize({image, email, gender});
    EXPECT_EQ(keyed(kept, "email").displayOrder, 7);
    EXPECT_EQ(keyed(kept, "profile_image").validation, Json({{"max_kb", 200}}));
    EXPECT_EQ(keyed(kept, "profile_image").displayOrder, 1);
    EXPECT_EQ(keyed(kept, "gender").options, (std::vector<std::string>{"Male", "Female", "Other", "Rather Not Say"}));
    EXPECT_EQ(keyed(kept, "gender").validation["default_value"], "Rather Not Say");
    gender.validation = Json{{"default_value", "Female"}};
    EXPECT_EQ(keyed(Rules::normalize({gender}), "gender").validation["default_value"], "Female");
    gender.validation = Json{{"default_value", "  "}};
    EXPECT_EQ(keyed(Rules::normalize({gender}), "gender").validation["default_value"], "Rather Not Say");
}

TEST(MemberTypeFieldRulesTest, OrderingTemplatesAndLabels) {
    const auto ordered = Rules::ordered({typeField("batch", "Batch", 3), typeField("phone", "Phone", 0),
                                         typeField("email", "Email", 9), typeField("address", "address", 3),
                                         typeField("full_name", "Name", 8), typeField("profile_image", "Photo", 50)});
    EXPECT_EQ(keysOf(ordered),
              (std::vector<std::string>{"profile_image", "full_name", "email", "phone", "address", "batch"}));

    std::vector<MemberTypeTemplate> templates(2);
    templates[0].key = "staff_employee";
    templates[1].key = "student";
    EXPECT_EQ(Rules::defaultTemplateKey(std::string("Educational Institute"), templates), "student");
    EXPECT_EQ(Rules::defaultTemplateKey(std::nullopt, templates), "student");
    EXPECT_EQ(Rules::defaultTemplateKey(std::string("Public Library"), templates), "staff_employee");
    EXPECT_EQ(Rules::defaultTemplateKey(std::string("Public Library"), {}), "blank");

    EXPECT_EQ(Rules::inputTypeLabel("dropdown", AppLanguage::English), "Single Select Option");
    EXPECT_EQ(Rules::inputTypeLabel("", AppLanguage::English), "Text");
    EXPECT_EQ(Rules::templateLabel("teacher_faculty", AppLanguage::English), "Teacher");
    EXPECT_EQ(Rules::templateLabel("unknown", AppLanguage::English), "Blank");
    EXPECT_EQ(Rules::fieldLabel(typeField("academic_session", "Year"), AppLanguage::English), "Session");
    EXPECT_EQ(Rules::fieldLabel(typeField("custom_1", "House colour"), AppLanguage::English), "House colour");
}

TEST(MemberTypeCustomFieldsTest, OptionParsingWithQuotesAndBackslash) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {R"(Red, "Blue, dark", 'Green', Red)", {"Red", "Blue, dark", "Green"}},
        {R"(O\'Neil, "say \"hi\"", , ')", {"O'Neil", "say \"hi\""}},
        {R"("It's", 'a "b"')", {"It's", "a \"b\""}},
        {"  ", {}},
        {"a,A", {"a", "A"}},
    };
    for (const auto& [text, options] : cases) EXPECT_EQ(Custom::parseSelectionOptions(text), options) << text;
    EXPECT_EQ(Custom::formatOptions({"Option A", "say \"hi\"", " \" ", "B"}), R"("Option A", "say hi", "B")");
}

TEST(MemberTypeCustomFieldsTest, ValidationPatchAndDefaults) {
    const Json start = Json{{"min", 1}, {"help_text", "Shown"}};
    EXPECT_EQ(Custom::patchValidation(start, Json{{"help_text", "  "}, {"unique", false}}),
              Json({{"min", 1}, {"unique", false}}));
    EXPECT_EQ(Custom::patchValidation(start, Json{{"default_value", Json::array()}, {"help_text", nullptr}}),
              Json({{"min", 1}}));

    MemberTypeField box = typeField("custom_1", "Agreed", 101, "custom", "checkbox");
    for (const Json& stored : {Json(1), Json("1"), Json(true)}) {
        box.validation = Json{{"default_value", stored}};
        EXPECT_EQ(Custom::defaultValueText(box), "true");
    }
    MemberTypeField multi = typeField("custom_2", "Tags", 102, "custom", "multi_select");
    multi.validation = Json{{"default_value", Json::array({"A", "B"})}, {"unique", "1"}};
    EXPECT_EQ(Custom::defaultValueText(multi), R"("A", "B")");
    EXPECT_TRUE(Custom::isUnique(multi));
    EXPECT_TRUE(Custom::showsDefaultValueControl(multi));
    EXPECT_FALSE(Custom::showsDefaultValueControl(typeField("gender", "Gender", 0, "common", "single_select")));
    EXPECT_FALSE(Custom::showsDefaultValueControl(typeField("custom_3", "Note", 0, "custom", "multiline")));
}

TEST(MemberTypeEditorStateTest, CustomKeysCountUpAndSkipTakenOnes) {
    MemberTypeEditorState editor(std::nullopt, "org-1", std::nullopt, {});
    for (int i = 0; i < 3; ++i) editor.addCustomField("Custom Field");
    auto custom = editor.customFields();
    ASSERT_EQ(custom.size(), 3u);
    EXPECT_EQ(keysOf(custom), (std::vector<std::string>{"custom_1", "custom_2", "custom_3"}));
    EXPECT_EQ(custom[2].displayOrder, 103);
    EXPECT_EQ(custom[0].label, "Custom Field 1");
    editor.removeField("custom_1");
    editor.addCustomField("Custom Field");
    custom = editor.customFields();
    EXPECT_EQ(custom.back().fieldKey, "custom_4");
    EXPECT_EQ(custom.back().displayOrder, 104);
}

TEST(MemberTypeEditorStateTest, NewTypeDirtySubmitAndFixedSwitches) {
    MemberTypeEditorState editor(std::nullopt, "org-1", std::nullopt, {});
    // With no templates the three starting fields, normalized.
    EXPECT_EQ(keysOf(Rules::ordered(editor.fields())),
              (std::vector<std::string>{"profile_image", "library_card_number", "full_name", "email", "phone"}));
    EXPECT_FALSE(editor.dirty());
    editor.name = "  Day Scholar ";
    EXPECT_TRUE(editor.dirty());
    EXPECT_EQ(editor.check(), MemberTypeSubmitError::PasswordRequired);
    editor.defaultPassword = " secret ";
    ASSERT_EQ(editor.check(), MemberTypeSubmitError::None);

    // The e-mail and member id stay unique; the image never takes "unique".
    editor.setValidation("email", Json{{"unique", false}});
    editor.setValidation("library_card_number", Json{{"unique", false}});
    editor.setValidation("profile_image", Json{{"unique", true}});
    editor.toggleField("phone", true);
    editor.setRequired("phone", true);
    editor.toggleField("phone", false);
    editor.toggleField("phone", true);
    const MemberType built = editor.build();
    EXPECT_EQ(built.code, "DAY_SCHOLAR");
    EXPECT_EQ(built.defaultPassword, std::optional<std::string>("secret"));
    EXPECT_EQ(keyed(built.fields, "email").validation["unique"], true);
    EXPECT_EQ(keyed(built.fields, "library_card_number").validation["unique"], true);
    EXPECT_FALSE(keyed(built.fields, "profile_image").validation.contains("unique"));
    EXPECT_FALSE(keyed(built.fields, "phone").required);

    editor.name = " ";
    EXPECT_EQ(editor.check(), MemberTypeSubmitError::NameRequired);
}

TEST(MemberTypeEditorStateTest, EditingKeepsHiddenFieldsAndMovesReorderTheTab) {
    MemberType stored;
    stored.id = "t1";
    stored.name = "Pupil";
    stored.code = "PUP";
    stored.defaultPasswordConfigured = true;
    stored.fields = {typeField("full_name", "Name"), typeField("email", "Email"), typeField("phone", "Phone", 3),
                     typeField("address", "Address", 3), typeField("batch", "Batch", 3, "type_specific"),
                     typeField("legacy", "Legacy", 0, "archived")};
    MemberTypeEditorState editor(stored, "org-1", std::nullopt, {});
    editor.code = "pup";
    EXPECT_FALSE(editor.dirty());  // letter case of the code alone is no change
    EXPECT_EQ(editor.check(), MemberTypeSubmitError::None);  // a configured password may stay empty

    EXPECT_FALSE(editor.canMove("email", 1));
    EXPECT_FALSE(editor.canMove("address", -1));
    editor.moveField("phone", -1);
    std::vector<std::string> movable;
    for (const auto& field : editor.dataFields()) {
        if (!Rules::isFixedField(field.fieldKey)) movable.push_back(field.fieldKey + "=" + std::to_string(field.displayOrder));
    }
    EXPECT_EQ(movable, (std::vector<std::string>{"address=10", "phone=11", "batch=12"}));

    const MemberType built = editor.build();
    EXPECT_FALSE(built.defaultPassword);
    EXPECT_EQ(keyed(built.fields, "legacy").section, "archived");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
