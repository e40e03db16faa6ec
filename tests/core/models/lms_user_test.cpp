#include "core/models/lms_user.h"

#include <gtest/gtest.h>

#include "core/errors/errors.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using nlohmann::json;

TEST(LmsUser, ReadsTheSignInAnswersUser) {
    const LmsUser user = LmsUser::fromJson(json::parse(R"({
        "id": 42, "name": "Ada", "email": "ada@example.org", "phone": null,
        "country_code": "+880", "country_name": "Bangladesh", "country_code_iso": "bd",
        "profile_image": "/img/ada.png", "must_change_password": "1",
        "owned_tenants": [{"id": "org-1"}, "x"],
        "library_access": [{"library": {"id": "lib-1"}, "staff_role_active": true,
                            "metadata": {"staff_role_active": "0"}},
                           {"metadata": "{\"staff_status\":\"blocked\"}"}, 7],
        "staff_accounts": [{"id": "s1"}],
        "member_identities": [{"value": "B-001"}, {"id": 3, "type": "rfid", "value": "R", "status": "lost"}]})"));
    EXPECT_EQ(user.id, "42");
    EXPECT_EQ(user.uuid, "42");
    EXPECT_EQ(user.email, "ada@example.org");
    EXPECT_EQ(user.phone, std::nullopt);
    EXPECT_EQ(user.dialingCode, "+880");
    EXPECT_EQ(user.country, "Bangladesh");
    EXPECT_EQ(user.countryIso, "bd");
    EXPECT_EQ(user.profileImage, "/img/ada.png");
    EXPECT_TRUE(user.mustChangePassword);
    EXPECT_EQ(user.ownedTenants, (std::vector<json>{json{{"id", "org-1"}}}));
    ASSERT_EQ(user.libraryAccess.size(), 2u);
    EXPECT_EQ(user.libraryAccess[0].libraryId, "lib-1");
    EXPECT_FALSE(user.libraryAccess[0].staffRoleActive);
    EXPECT_EQ(user.libraryAccess[1].libraryId, "");
    EXPECT_EQ(user.libraryAccess[1].staffStatus, "blocked");
    EXPECT_EQ(user.staffAccounts.size(), 1u);
    ASSERT_EQ(user.identityTags.size(), 2u);
    EXPECT_EQ(user.identityTags[0], (IdentityTag{std::nullopt, "barcode", "B-001", "active"}));
    EXPECT_EQ(user.identityTags[1], (IdentityTag{"3", "rfid", "R", "lost"}));

    EXPECT_EQ(LmsUser::fromJson(user.toJson()), user);
    EXPECT_EQ(LmsUser::fromJson(json{{"id", 1}, {"uuid", "u-1"}}).uuid, "u-1");
    EXPECT_EQ(LmsUser::fromJson(json::object()).name, "");
}

TEST(LmsUser, OnlyOneTwoAndTheTextOneMakeASystemAdministrator) {
    const std::vector<std::pair<json, bool>> cases = {
        {1, true}, {true, true}, {"1", true}, {"true", false}, {0, false}, {false, false}, {2, false}, {nullptr, false},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(LmsUser::fromJson(json{{"is_system_admin", value}}).isSystemAdmin, expected) << value.dump();
    }
}

TEST(LmsUser, ValuesOfTheWrongTypeAreRefused) {
    for (const char* text : {R"({"name":5})", R"({"email":["a"]})", R"({"phone":123})", R"({"designation":{}})",
                             R"({"owned_tenants":"org-1"})", R"({"library_access":{}})", R"({"staff_accounts":1})",
                             R"({"member_identities":[{"type":1}]})", R"({"member_identities":[{"value":false}]})",
                             R"({"library_access":[{"permissions":"all"}]})", R"([])"}) {
        EXPECT_THROW(LmsUser::fromJson(json::parse(text)), FormatError) << text;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
