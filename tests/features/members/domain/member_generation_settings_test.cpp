#include <gtest/gtest.h>

#include "features/members/domain/member_generation_settings.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

MemberType generationType(const std::string& name, const std::string& code) {
    MemberType type;
    type.id = "type-" + name;
    type.name = name;
    type.code = code;
    return type;
}

TEST(MemberIdSettingsTest, EditsAreCleanedAndClamped) {
    MemberIdSettings typed;
    typed.prefix = "A B/C";
    typed.postfix = "x.y";
    typed.separator = ".";
    typed.startingNumber = 0;
    typed.totalDigits = 0;
    typed.memberTypeChars = 9;
    MemberIdSettings cleaned = cleanMemberIdSettings(typed);
    EXPECT_EQ(cleaned.prefix, "ABC");
    EXPECT_EQ(cleaned.postfix, "xy");
    EXPECT_EQ(cleaned.separator, "");
    EXPECT_EQ(cleaned.startingNumber, 1);
    EXPECT_EQ(cleaned.totalDigits, 1);
    EXPECT_EQ(cleaned.memberTypeChars, 8);
    typed.totalDigits = 20;
    typed.separator = "_-";
    cleaned = cleanMemberIdSettings(typed);
    EXPECT_EQ(cleaned.totalDigits, 12);
    EXPECT_EQ(cleaned.separator, "_");
}

TEST(MemberIdSettingsTest, DialogPreviewPadsButNeverCuts) {
    MemberIdSettings settings;
    EXPECT_EQ(memberIdSettingsDialogPreview(settings, nullptr), "Manual entry");
    settings.mode = "auto";
    settings.prefix = "M";
    settings.startingNumber = 7;
    settings.totalDigits = 4;
    EXPECT_EQ(memberIdSettingsDialogPreview(settings, nullptr), "M0007");
    settings.prefix.clear();
    settings.totalDigits = 3;
    settings.currentNumber = 12344;
    EXPECT_EQ(memberIdSettingsDialogPreview(settings, nullptr), "12345");

    MemberIdSettings typed;
    typed.mode = "auto";
    typed.prefix = "LIB";
    typed.useMemberTypeCode = true;
    typed.separator = "-";
    const MemberType student = generationType("Student", "STUDENT");
    EXPECT_EQ(memberIdSettingsDialogPreview(typed, &student), "LIB-STU-00001");
    const MemberType staff = generationType("Staff member", "");
    EXPECT_EQ(memberIdTypeCode(typed, &staff), "Sta");
}

TEST(MemberIdSettingsTest, FormPreviewFollowsTheSelectedType) {
    MemberIdSettingsPreview preview;
    preview.settings.mode = "auto";
    preview.settings.prefix = "LIB";
    preview.settings.useMemberTypeCode = true;
    preview.settings.separator = "-";
    preview.preview = "LIB-STU-00042";
    const MemberType student = generationType("Student", "STUDENT");
    const MemberType teacher = generationType("Teacher", "TEACHER");
    EXPECT_EQ(memberIdPreviewForType(preview, &student), "LIB-STU-00042");
    EXPECT_EQ(memberIdPreviewForType(preview, &teacher), "LIB-TEA-00042");
    preview.preview = " ";
    EXPECT_EQ(memberIdPreviewForType(preview, &teacher), "");
}

TEST(MemberEmailSettingsTest, CleaningRules) {
    EXPECT_EQ(cleanLocalDomainBase("  My School.Local "), "my-school");
    EXPECT_EQ(cleanLocalDomainBase("--ABC__def.auto"), "abc-def");
    EXPECT_EQ(cleanLocalDomainBase("...."), "library");
    EXPECT_EQ(cleanLocalDomainBase(""), "library");
    EXPECT_EQ(cleanLocalDomainBase("caf\xC3\xA9"), "caf");
    EXPECT_EQ(cleanGeneratedEmailDomainSuffix(".LOCAL"), "local");
    EXPECT_EQ(cleanGeneratedEmailDomainSuffix(".auto"), "auto");
    EXPECT_EQ(cleanGeneratedEmailDomainSuffix("com"), "local");
    EXPECT_EQ(cleanEmailSeparator("_x"), "_");
    EXPECT_EQ(cleanEmailSeparator(" -"), ".");
    EXPECT_EQ(cleanEmailSeparator(""), ".");
    EXPECT_EQ(cleanEmailSeparator("+"), ".");
    EXPECT_EQ(cleanEmailLocalPart("Jos\xC3\xA9 N\xC3\xBA\xC3\xB1" "ez", "."), "jos.n.ez");

    MemberEmailSettings odd;
    odd.mode = "AUTO";
    odd.source = "id";
    odd.serialDigits = 12;
    EXPECT_EQ(normalizeMemberEmailSettings(odd).mode, "manual");
    EXPECT_EQ(normalizeMemberEmailSettings(odd).source, "name");
    EXPECT_EQ(normalizeMemberEmailSettings(odd).serialDigits, 8);
    odd.serialDigits = -3;
    EXPECT_EQ(normalizeMemberEmailSettings(odd).serialDigits, 0);
}

TEST(MemberEmailSettingsTest, PreviewsNeverShowASerial) {
    MemberEmailSettings settings;
    EXPECT_EQ(memberEmailSettingsDialogPreview(settings, "Student"), "Manual entry");
    EXPECT_EQ(memberEmailFormPreview(settings, "typed@x.org", "M1", "Ann", "Student"), "typed@x.org");
    settings.mode = "auto";
    EXPECT_EQ(memberEmailSettingsDialogPreview(settings, "Student"), "student@library.local");
    EXPECT_EQ(memberEmailFormPreview(settings, "", "M1", "Jos\xC3\xA9 N\xC3\xBA\xC3\xB1" "ez", "Student"),
              "jos.n.ez@library.local");
    EXPECT_EQ(memberEmailFormPreview(settings, "", "M1", "\xC3\xA9\xC3\xA9", "Student"), "member@library.local");
    EXPECT_EQ(memberEmailFormPreview(settings, "", "M1", " ", "Student"), "student@library.local");
    settings.source = "member_id";
    EXPECT_EQ(memberEmailFormPreview(settings, "", "", "Ann", "Student"), "member@library.local");
    EXPECT_EQ(memberEmailSettingsDialogPreview(settings, "Student"), "mb0001@library.local");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
