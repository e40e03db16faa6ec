#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/models/member_type.h"
#include "features/members/domain/member_field_validation.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

MemberTypeField validationField(const std::string& key, const std::string& type, bool required,
                                std::vector<std::string> options = {}, const std::string& label = "Own label") {
    MemberTypeField field;
    field.fieldKey = key;
    field.label = label;
    field.inputType = type;
    field.required = required;
    field.options = std::move(options);
    return field;
}

Json phoneValue(const std::string& number, const std::string& code) {
    return Json{{"phone", number}, {"dialing_code", code}, {"country", "India"}, {"country_iso", "in"}};
}

struct ValidationCase {
    const char* name;
    MemberTypeField field;
    Json value;
    std::optional<std::string> message;
};

TEST(MemberFieldValidationTest, TheFirstFailingCheckGivesTheMessage) {
    const std::vector<ValidationCase> cases{
        {"required select uses the standard label", validationField("gender", "single_select", true, {"Male", "Female"}),
         Json(""), "Gender is required."},
        {"untouched required checkbox", validationField("consent", "checkbox", true), Json(""), "Own label is required."},
        {"unticked checkbox reads No and passes", validationField("consent", "checkbox", true), Json(false), std::nullopt},
        {"country code inside the number", validationField("phone", "phone", false), phoneValue("919876543210", "+91"),
         "Do not include the country code inside Phone."},
        {"the number 91 alone", validationField("phone", "phone", false), phoneValue("91", "+91"), std::nullopt},
        {"only a dialing code is empty", validationField("mobile", "phone", true), phoneValue("", "+91"),
         "Own label is required."},
        {"1.2.3 is no number", validationField("fee", "number", false), Json("1.2.3"), "Own label must be a number."},
        {"a decimal number", validationField("fee", "number", false), Json("12.5"), std::nullopt},
        {"multi-select without options", validationField("tags", "multi_select", false), Json::array({"a"}),
         "Select valid options for Own label."},
        {"single select without options", validationField("house", "single_select", false), Json("Any"), std::nullopt},
        {"single select off its options", validationField("house", "single_select", false, {"Red"}), Json("Blue"),
         "Select a valid Own label."},
        {"a bad e-mail", validationField("alt", "email", false), Json("a@b"), "Enter a valid email address."},
        {"a date in another form", validationField("joined", "date", false), Json("5/3/2026"),
         "Own label must be a valid date."},
        {"a timestamp keeps its date", validationField("joined", "date", false), Json("2026-03-05T10:00:00Z"),
         std::nullopt},
        {"a typed day before 1900", validationField("joined", "date", false), Json("1899-12-31"),
         "Own label must fall from 1900 to 2199."},
        {"the first typed day", validationField("joined", "date", false), Json("1900-01-01"), std::nullopt},
        {"the last typed day", validationField("joined", "date", false), Json("2199-12-31"), std::nullopt},
        {"a typed day after 2199", validationField("joined", "date", false), Json("2200-01-01"),
         "Own label must fall from 1900 to 2199."},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(validateMemberFieldValue(test.field, test.value, AppLanguage::English), test.message) << test.name;
    }
}

TEST(MemberFieldValidationTest, IsoDatesRollOverAndRefuseOtherForms) {
    EXPECT_EQ(parseMemberIsoDate("2026-02-30"), (CalendarDate{2026, 3, 2}));
    EXPECT_EQ(parseMemberIsoDate("2026-13-01"), (CalendarDate{2027, 1, 1}));
    EXPECT_EQ(parseMemberIsoDate("2026-03-05 "), std::nullopt);
    EXPECT_EQ(parseMemberIsoDate("2026-03-05T00:00"), std::nullopt);
    EXPECT_EQ(memberDateToIso(CalendarDate{987, 3, 5}), "0987-03-05");
    EXPECT_EQ(memberPhoneParts(Json{{"phone", " "}}), std::nullopt);
    EXPECT_EQ(memberPhoneParts(Json("123")), std::nullopt);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
