#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/members/domain/member_promotion.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

Member promotionMember(const std::string& id, const std::string& section = "") {
    Member member;
    member.id = id;
    if (!section.empty()) {
        MemberFieldValue value;
        value.fieldKey = "section";
        value.value = section;
        member.fieldValues.push_back(value);
    }
    return member;
}

TEST(MemberPromotionTest, NextLevels) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"class", "Class 1", "Class 2"},       {"class", "Class 12", "Class 12"},
        {"semester", "Semester 8", "Semester 1"}, {"semester", "Semester 3", "Semester 4"},
        {"class", "Year 3", "Class 1"},        {"semester", "Class 2", "Semester 1"}};
    for (const auto& [type, level, next] : cases) EXPECT_EQ(nextPromotionLevel(type, level), next) << level;
    EXPECT_EQ(promotionLevels("class").size(), 12u);
    EXPECT_EQ(promotionLevels("semester").back(), "Semester 8");
}

TEST(MemberPromotionTest, SessionsMoveOnByOneYear) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"2024", "2025"},       {"2024-25", "2025-26"},         {"2024/2025", "2025/2026"},
        {"2008 - 09", "2009 - 10"}, {" 2024 \xE2\x80\x93 2025 ", "2025 \xE2\x80\x93 2026"},
        {"2099-99", "2100-100"}, {"24-25", ""}, {"", ""}, {"Session 2024", ""}};
    for (const auto& [session, next] : cases) EXPECT_EQ(incrementAcademicSession(session), next) << session;
}

TEST(MemberPromotionTest, TargetSessionFollowsTheAcademicYear) {
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases{
        // type, source level, target level, expected (source session 2024-25)
        {"class", "Class 12", "Class 12", "2025-26"},
        {"semester", "Semester 1", "Semester 2", "2024-25"},
        {"semester", "Semester 1", "Semester 3", "2024-25"},
        {"semester", "Semester 2", "Semester 3", "2025-26"},
        {"semester", "Semester 8", "Semester 1", "2025-26"},
        {"semester", "Semester 3", "Semester 5", "2024-25"},
        {"semester", "Semester 5", "Semester 3", "2025-26"},
        {"semester", "Semester", "Semester 3", ""}};
    for (const auto& [type, source, target, session] : cases) {
        EXPECT_EQ(smartTargetSession(type, source, " 2024-25 ", target), session) << source << " -> " << target;
    }
}

TEST(MemberPromotionTest, SectionOptionsComeFromTypesAndMembersOrDefaultToAToH) {
    EXPECT_EQ(promotionSectionOptions({}, {promotionMember("1", " B "), promotionMember("2", "A"),
                                           promotionMember("3", "null"), promotionMember("4", "B")}),
              (std::vector<std::string>{"A", "B"}));
    const auto defaults = promotionSectionOptions({}, {promotionMember("1")});
    ASSERT_EQ(defaults.size(), 8u);
    EXPECT_EQ(defaults.front(), "Section A");
    EXPECT_EQ(defaults.back(), "Section H");
    MemberType type;
    MemberTypeField section;
    section.fieldKey = "section";
    section.enabled = false;
    section.options = {"Rose", "Lily"};
    type.fields.push_back(section);
    EXPECT_EQ(promotionSectionOptions({type}, {}), (std::vector<std::string>{"Lily", "Rose"}));
}

TEST(MemberPromotionTest, OnlySelectedMembersOfTheSourceGroupArePromoted) {
    MemberBatchResult preview;
    preview.members = {promotionMember("a"), promotionMember("b"), promotionMember("c")};
    const auto sourceGroup = promotionSourceGroupIds(preview);
    // "x" is selected but in another class; "c" is in the class but not selected.
    EXPECT_EQ(membersToPromote(sourceGroup, {"x", "b", "a", "a"}), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(membersToPromote(sourceGroup, {"x"}).empty());

    MemberBatchResult answeredAsResults;  // a preview that lists its members only as results
    answeredAsResults.results.push_back(MemberBatchItemResult{});
    answeredAsResults.results.back().memberId = "b";
    EXPECT_EQ(membersToPromote(promotionSourceGroupIds(answeredAsResults), {"a", "b"}), (std::vector<std::string>{"b"}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
