#include <gtest/gtest.h>

#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/modules/members/member_type_fields.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

class MemberTypeWritesTest : public MemberStoreTest {
protected:
    MemberTypeModule& types() { return store().memberTypes(); }
    Json input(const std::string& name, const std::string& code = "", const Json& fields = nullptr) {
        Json value = {{"name", name}, {"default_password_hash", "bv_pwd_v1:typed"}};
        if (!code.empty()) value["code"] = code;
        if (!fields.is_null()) value["fields"] = fields;
        return value;
    }
    static Json fieldByKey(const Json& type, const std::string& key) {
        for (const auto& field : type["fields"]) {
            if (field["field_key"] == key) return field;
        }
        return nullptr;
    }
};

TEST(MemberTypeCodes, MadeFromTheName) {
    EXPECT_EQ(members::memberTypeCodeFromName("Senior Citizen (60+)"), "SENIOR_CITIZEN_60");
    EXPECT_EQ(members::memberTypeCodeFromName("ছাত্র"), "MEMBER_TYPE");
    EXPECT_EQ(members::memberTypeCodeFromName(" staff--x "), "STAFF_X");
}

TEST_F(MemberTypeWritesTest, FixedFieldsAreAlwaysPresentAndPartlyFixed) {
    const Json bare = types().createMemberTypeRow(input("Bare"));
    ASSERT_EQ(bare["fields"].size(), 4u);
    EXPECT_EQ(bare["code"], "BARE");
    EXPECT_TRUE(bare["default_password_configured"].get<bool>());

    const Json fields = Json::array({
        {{"field_key", "full_name"}, {"label", "Student name"}, {"display_order", 9}},
        {{"field_key", "email"}, {"required", false}, {"display_order", 10}},
        {{"field_key", "profile_image"}, {"label", "Photo"}, {"display_order", 7}, {"enabled", false},
         {"validation", {{"unique", true}}}},
        {{"field_key", "library_card_number"}, {"validation", {{"unique", false}}}},
        {{"field_key", "house"}, {"input_type", "dropdown"}, {"options", "Red, Blue"}, {"display_order", 5}},
        {{"field_key", "  "}, {"label", "dropped"}},
        {{"field_key", "house"}, {"input_type", "dropdown"}, {"options", "Green"}, {"display_order", 5}},
    });
    const Json type = types().createMemberTypeRow(input("Scholar", "std", fields));
    EXPECT_EQ(type["code"], "STD");
    EXPECT_EQ(fieldByKey(type, "full_name")["label"], "Name");
    EXPECT_EQ(fieldByKey(type, "email")["display_order"], 4);
    EXPECT_TRUE(fieldByKey(type, "email")["required"].get<bool>());
    EXPECT_EQ(fieldByKey(type, "profile_image")["label"], "Photo");
    EXPECT_EQ(fieldByKey(type, "profile_image")["display_order"], 7);
    EXPECT_TRUE(fieldByKey(type, "profile_image")["enabled"].get<bool>());
    EXPECT_FALSE(fieldByKey(type, "profile_image")["validation"].contains("unique"));
    EXPECT_EQ(fieldByKey(type, "library_card_number")["validation"]["unique"], true);
    EXPECT_EQ(fieldByKey(type, "house")["input_type"], "single_select");
    EXPECT_EQ(fieldByKey(type, "house")["options"], Json::array({"Green"}));
    EXPECT_EQ(type["fields"].size(), 5u);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM audit_logs WHERE auditable_type = 'member_type' AND event = 'CREATE'"), 2);
}

TEST_F(MemberTypeWritesTest, NamesCodesPasswordsAndDeletionRules) {
    const Json pupil = types().createMemberTypeRow(input("Pupil", "std"));
    EXPECT_NO_THROW(types().createMemberTypeRow(input("pupil", "std2")));
    EXPECT_EQ(refusal([&] { types().createMemberTypeRow(input("Other", "STD")); }),
              "A member type with this code already exists.");
    EXPECT_EQ(refusal([&] { types().createMemberTypeRow(input("Pupil", "S3")); }),
              "A member type with this name already exists.");
    Json noPassword = input("Nopass");
    noPassword.erase("default_password_hash");
    EXPECT_EQ(refusal([&] { types().createMemberTypeRow(noPassword); }), "Default password is required for member types.");
    EXPECT_EQ(refusal([&] { types().createMemberTypeRow(input("  ")); }), "Member type name is required.");

    // An update without a typed password keeps the stored one; a blank code follows the new name.
    Json rename = input("Graduate");
    rename.erase("default_password_hash");
    const std::string id = pupil["id"].get<std::string>();
    const Json renamed = types().updateMemberTypeRow(id, rename);
    EXPECT_EQ(renamed["code"], "GRADUATE");
    EXPECT_EQ(textOf("SELECT default_password_hash FROM member_types WHERE id = ?", {id}), "bv_pwd_v1:typed");
    EXPECT_EQ(types().updateMemberTypeStatusRow(id, "inactive")["status"], "inactive");
    EXPECT_EQ(refusal([&] { types().updateMemberTypeRow("missing", rename); }), "Member type not found.");

    // The fixture's type has a member: it cannot go until the member does.
    const std::string memberId = create(memberPayload("Typed", "typed@example.org", "T-1"))["id"].get<std::string>();
    EXPECT_EQ(refusal([&] { types().deleteMemberTypeRow("type-stu"); }),
              "This member type is assigned to 1 member and cannot be deleted.");
    members().deleteMemberRow(memberId);
    types().deleteMemberTypeRow("type-stu");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_types WHERE id = 'type-stu'"), 0);
    types().deleteMemberTypeRow("type-stu");  // already gone: no error

    signInRestricted({"member_types.view"}, {"lib-1"});
    EXPECT_EQ(refusal([&] { types().createMemberTypeRow(input("Denied")); }),
              "The current staff role cannot perform this action.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
