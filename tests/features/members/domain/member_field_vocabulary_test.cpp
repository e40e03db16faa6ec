#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/models/member_type.h"
#include "core/models/organization_settings.h"
#include "features/members/domain/member_field_vocabulary.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

MemberTypeField vocabularyField(const std::string& key, const std::string& inputType, long long order) {
    MemberTypeField field;
    field.fieldKey = key;
    field.label = key;
    field.inputType = inputType;
    field.displayOrder = order;
    return field;
}

TEST(MemberFieldVocabularyTest, WellKnownKeysKeepTheirFixedLabelsAndCustomKeysTheirStoredOne) {
    EXPECT_EQ(memberFieldLabel("academic_session", "Academic Year", AppLanguage::English), "Session");
    EXPECT_EQ(memberFieldLabel("library_card_number", "Card", AppLanguage::English), "Member ID");
    EXPECT_EQ(memberFieldLabel("house_colour", "House Colour", AppLanguage::English), "House Colour");
    EXPECT_EQ(memberFieldLabel("full_name", "", AppLanguage::Bengali), "নাম");
    EXPECT_EQ(memberFieldLabel("house_colour", "House Colour", AppLanguage::Arabic), "House Colour");
}

TEST(MemberFieldVocabularyTest, IconsFollowTheKeyBeforeTheInputType) {
    EXPECT_EQ(memberFieldIcon("text", "guardian_email"), MemberFieldIcon::Mail);
    EXPECT_EQ(memberFieldIcon("date", "academic_session"), MemberFieldIcon::Period);
    EXPECT_EQ(memberFieldIcon("multi_select", "hobbies"), MemberFieldIcon::Checklist);
    EXPECT_EQ(memberFieldIcon("date", "joined_club"), MemberFieldIcon::Date);
    EXPECT_EQ(memberFieldIcon("multiline", "remarks"), MemberFieldIcon::Note);
    EXPECT_EQ(memberFieldIcon("text", "nickname"), MemberFieldIcon::Note);
}

TEST(MemberFieldVocabularyTest, DisplayValuesAndDates) {
    EXPECT_EQ(memberDisplayValue(Json::array({"a", "b"})), "a, b");
    EXPECT_EQ(memberDisplayValue(Json(true)), "Yes");
    EXPECT_EQ(memberDisplayValue(Json{{"dialing_code", "+880"}, {"phone", " "}}), "");
    EXPECT_EQ(memberDisplayValue(Json{{"dialing_code", " "}, {"phone", "1711"}}), "1711");
    EXPECT_EQ(memberDisplayValue(Json{{"dialing_code", "+880"}, {"phone", "1711"}}), "+880 1711");
    EXPECT_EQ(memberDisplayValue(Json(nullptr)), "");
    EXPECT_EQ(memberDisplayValue(Json("  x ")), "x");

    EXPECT_EQ(normalizeMemberDate("2026-03-11T09:15:00Z"), "2026-03-11");
    EXPECT_EQ(normalizeMemberDate("11/03/2026"), "11/03/2026");
    EXPECT_EQ(normalizeMemberDate("   "), "");
}

TEST(MemberFieldVocabularyTest, EntryOrderPutsMultilineLastThenRankThenDisplayOrder) {
    const std::vector<MemberTypeField> fields{vocabularyField("notes", "multiline", 0),
                                              vocabularyField("gender", "single_select", 9),
                                              vocabularyField("section", "text", 1),
                                              vocabularyField("full_name", "text", 5)};
    std::vector<std::string> keys;
    for (const auto& field : sortedMemberEntryFields(fields, {{"notes", 0}, {"gender", 1}, {"full_name", 2}})) {
        keys.push_back(field.fieldKey);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"gender", "full_name", "section", "notes"}));
}

TEST(MemberFieldVocabularyTest, EducationalOrganizationTypes) {
    const auto typed = [](std::optional<std::string> id, std::optional<std::string> name) {
        OrganizationSettings settings;
        settings.organizationTypeId = std::move(id);
        settings.organizationType = std::move(name);
        return std::optional<OrganizationSettings>(settings);
    };
    EXPECT_TRUE(isEducationalOrganization(typed(std::nullopt, "Educational Institute")));
    EXPECT_TRUE(isEducationalOrganization(typed("educational-institute", "Corporate")));
    EXPECT_TRUE(isEducationalOrganization(typed(" ", " School ")));
    EXPECT_FALSE(isEducationalOrganization(typed("corporate", "School")));
    EXPECT_FALSE(isEducationalOrganization(std::nullopt));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
