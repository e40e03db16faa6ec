#include "core/models/staff_account.h"
#include "core/models/staff_role.h"

#include <gtest/gtest.h>

#include "core/errors/errors.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

TEST(StaffRoleTest, PermissionsAndFlagsAreReadFromLooseValues) {
    struct PermissionCase {
        const char* object;
        Keys keys;
    };
    const std::vector<PermissionCase> permissionCases = {
        {R"({"permissions":" members.view , ,, circulation.issue "})", {"members.view", "circulation.issue"}},
        {R"({"permissions":["b.view","a.edit"]})", {"b.view", "a.edit"}},
        {R"({"permissions":7})", {}},
        {R"({"permissions":""})", {}},
        {R"({})", {}},
    };
    for (const auto& c : permissionCases) {
        SCOPED_TRACE(c.object);
        EXPECT_EQ(StaffRole::fromJson(Json::parse(c.object)).permissions, c.keys);
    }

    struct FlagCase {
        const char* object;
        bool active;
        bool isProtected;
    };
    const std::vector<FlagCase> flagCases = {
        {R"({})", true, false},
        {R"({"is_active":true,"is_protected":true})", true, true},
        {R"({"is_active":1,"is_protected":1})", true, true},
        {R"({"is_active":"1","is_protected":"1"})", true, true},
        {R"({"is_active":false,"is_protected":"true"})", false, false},
        {R"({"is_active":0,"is_protected":0})", false, false},
        {R"({"is_active":"0"})", false, false},
    };
    for (const auto& c : flagCases) {
        SCOPED_TRACE(c.object);
        const auto role = StaffRole::fromJson(Json::parse(c.object));
        EXPECT_EQ(role.isActive, c.active);
        EXPECT_EQ(role.isProtected, c.isProtected);
    }

    const auto role = StaffRole::fromJson(
        Json::parse(R"({"id":4,"tenant_id":"t1","name":"Desk","description":null,"created_at":"2026-01-02"})"));
    EXPECT_EQ(role.id, "4");
    EXPECT_EQ(role.tenantId, "t1");
    EXPECT_FALSE(role.description);
    EXPECT_EQ(StaffRole::fromJson(role.toJson()), role);
}

TEST(StaffRoleTest, TheListKeepsObjectsOnlyAndRefusesNonLists) {
    const auto list = StaffRoleListResult::fromJson(Json::parse(R"({
        "roles":[{"id":"r1","name":"Admin"},"x",{"id":"r2","name":"Desk"}],
        "permission_groups":[{"key":"members","label":"Members","permissions":[{"key":"members.view","label":"View"}]},3]})"));
    ASSERT_EQ(list.roles.size(), 2u);
    EXPECT_EQ(list.roles[1].name, "Desk");
    ASSERT_EQ(list.permissionGroups.size(), 1u);
    EXPECT_EQ(list.permissionGroups[0].permissions.at(0).key, "members.view");

    EXPECT_TRUE(StaffRoleListResult::fromJson(Json::object()).roles.empty());
    EXPECT_THROW(StaffRoleListResult::fromJson(Json::parse(R"({"roles":{"id":"r1"}})")), FormatError);
    EXPECT_THROW(StaffRoleListResult::fromJson(Json::parse(R"({"permission_groups":"x"})")), FormatError);
}

TEST(StaffAccountTest, ReadsDefaultsFallbacksAndNestedModels) {
    const auto bare = StaffAccount::fromJson(Json::parse(R"({"id":"s1","name":"Ada"})"));
    EXPECT_EQ(bare.status, "active");
    EXPECT_TRUE(bare.libraries.empty());
    EXPECT_TRUE(bare.libraryIds.empty());
    EXPECT_FALSE(bare.role);
    EXPECT_FALSE(bare.canDelete);
    EXPECT_EQ(bare.email, "");

    // The staff page fills in what the server left out.
    const Library north = Library::fromJson(Json::parse(R"({"id":"l1","name":"North"})"));
    const StaffRole desk = StaffRole::fromJson(Json::parse(R"({"id":"r1","name":"Desk"})"));
    const auto filled = bare.copyWith(std::vector<Library>{north}, Keys{"l1"}, desk);
    EXPECT_EQ(filled.libraries, std::vector<Library>{north});
    EXPECT_EQ(filled.libraryIds, Keys{"l1"});
    EXPECT_EQ(filled.role, desk);
    EXPECT_EQ(filled.name, "Ada");
    EXPECT_EQ(filled.copyWith(std::nullopt), filled);

    const auto full = StaffAccount::fromJson(Json::parse(R"({
        "id":9,"tenant_id":"t1","user_id":12,"staff_role_id":"r1","employee_id":"E-7","email":"a@example.org",
        "profile_image":"old.png","profile_image_url":"https://cdn.example.org/a.png","status":"blocked",
        "library_ids":["l1",2],"libraries":[{"id":"l1","name":"North"},"skip"],"role":{"id":"r1","name":"Desk"},
        "must_change_password":"1","can_delete":1,"date_of_joining":"2026-02-01"})"));
    EXPECT_EQ(full.id, "9");
    EXPECT_EQ(full.userId, "12");
    EXPECT_EQ(full.profileImage, "https://cdn.example.org/a.png");
    EXPECT_EQ(full.status, "blocked");
    EXPECT_EQ(full.libraryIds, (Keys{"l1", "2"}));
    ASSERT_EQ(full.libraries.size(), 1u);
    EXPECT_EQ(full.libraries[0].name, "North");
    ASSERT_TRUE(full.role);
    EXPECT_EQ(full.role->name, "Desk");
    EXPECT_TRUE(full.mustChangePassword);
    EXPECT_TRUE(full.canDelete);
    EXPECT_EQ(StaffAccount::fromJson(full.toJson()), full);

    EXPECT_EQ(StaffAccount::fromJson(Json::parse(R"({"profile_image":"p.png"})")).profileImage, "p.png");
    EXPECT_FALSE(StaffAccount::fromJson(Json::parse(R"({"can_delete":"true","role":"r1"})")).canDelete);
}

TEST(StaffAccountTest, ListMembersMustBeLists) {
    for (const char* object : {R"({"library_ids":"l1"})", R"({"libraries":{"id":"l1"}})"}) {
        SCOPED_TRACE(object);
        EXPECT_THROW(StaffAccount::fromJson(Json::parse(object)), FormatError);
    }
    for (const char* object : {R"({"staff_accounts":{}})", R"({"roles":"r"})", R"({"libraries":1})"}) {
        SCOPED_TRACE(object);
        EXPECT_THROW(StaffAccountListResult::fromJson(Json::parse(object)), FormatError);
    }
    const auto list = StaffAccountListResult::fromJson(
        Json::parse(R"({"staff_accounts":[{"id":"s1"},null],"roles":[{"id":"r1"}],"libraries":[{"id":"l1"},"l2"]})"));
    EXPECT_EQ(list.staffAccounts.size(), 1u);
    EXPECT_EQ(list.roles.size(), 1u);
    EXPECT_EQ(list.libraries.size(), 1u);
    EXPECT_TRUE(StaffAccountListResult::fromJson(Json::object()).staffAccounts.empty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
