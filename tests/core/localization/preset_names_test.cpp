#include <gtest/gtest.h>

#include "core/localization/preset_names.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

constexpr auto En = AppLanguage::English;
constexpr auto Bn = AppLanguage::Bengali;
constexpr auto Ar = AppLanguage::Arabic;

TEST(PresetNames, MemberTypeKeepingItsPresetNameIsShownInTheUsersLanguage) {
    struct Case {
        std::string name;
        std::string templateKey;
        AppLanguage language;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"Student", "student", Bn, "শিক্ষার্থী"},
        {"Student", "student", Ar, "طالب"},
        // English shows the short form even for an untouched record.
        {"Teacher / Faculty", "teacher_faculty", En, "Teacher"},
        {"  Teacher / Faculty ", "teacher_faculty", Bn, "শিক্ষক"},
        {"Teacher / Faculty\t", "teacher_faculty", Ar, "معلم"},
        {"Visitor / Guest", "visitor_guest", En, "Visitor"},
        {"Senior Member", "senior_member", Ar, "كبير السن"},
        {"Blank", "blank", Bn, "ফাঁকা"},
        // Renamed: the stored name, spaces and all, in every language.
        {"Undergraduates", "student", En, "Undergraduates"},
        {"Undergraduates", "student", Bn, "Undergraduates"},
        {"  Lecturers ", "teacher_faculty", Ar, "  Lecturers "},
        {"student", "student", Bn, "student"},
        // The member type key is compared as stored.
        {"Student", " student ", Bn, "Student"},
        {"Student", "Student", Bn, "Student"},
        // A plan's preset is not a member type's.
        {"Faculty Extended", "faculty", Bn, "Faculty Extended"},
        {"Child Member", "child", Bn, "Child Member"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\" / \"" + c.templateKey + "\"");
        EXPECT_EQ(localizedMemberTypeName(c.name, c.templateKey, c.language), c.expected);
    }
}

TEST(PresetNames, MembershipPlanKeepingItsPresetNameIsShownInTheUsersLanguage) {
    struct Case {
        std::string name;
        std::optional<std::string> templateKey;
        AppLanguage language;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"Student Standard", "student", Ar, "الخطة القياسية للطلاب"},
        {"Faculty Extended", "faculty", Bn, "শিক্ষক বর্ধিত"},
        {"Visitor Reading", "visitor", En, "Visitor Reading"},
        // The plan's key is trimmed, unlike a member type's.
        {"Family Plan", "  family ", Bn, "পারিবারিক পরিকল্পনা"},
        {" Corporate Access ", "corporate", Ar, "وصول المؤسسات"},
        // Without a key, with a renamed plan or with a member type key: the stored name.
        {"Family Plan", std::nullopt, Bn, "Family Plan"},
        {" Family Plan ", std::nullopt, Ar, " Family Plan "},
        {"", std::nullopt, Ar, ""},
        {" Family Deluxe ", "family", Bn, " Family Deluxe "},
        {"Student", "student", Bn, "Student"},
        {"Family Member", "family_member", Bn, "Family Member"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\" / \"" + c.templateKey.value_or("<none>") + "\"");
        EXPECT_EQ(localizedMembershipPlanName(c.name, c.templateKey, c.language), c.expected);
    }
}

TEST(PresetNames, PresetCodeIsTheMemberTypeKeyInUpperCase) {
    struct Case {
        std::string code;
        std::string templateKey;
        bool expected;
    };
    const std::vector<Case> cases{
        {"STUDENT", "student", true},
        {"  STUDENT ", "student", true},
        {"TEACHER_FACULTY", "teacher_faculty", true},
        {"BLANK", "blank", true},
        {"student", "student", false},
        {"Student", "student", false},
        {"STU-01", "student", false},
        {"", "blank", false},
        {"STUDENT", " student ", false},
        {"TEACHER_FACULTY", "student", false},
        {"FAMILY", "family", false},  // a plan key, not a member type key
        {"CUSTOM", "custom", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.code + "\" / \"" + c.templateKey + "\"");
        EXPECT_EQ(isPresetMemberTypeCode(c.code, c.templateKey), c.expected);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
