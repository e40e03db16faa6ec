#include "core/models/library_access.h"

#include <gtest/gtest.h>

#include "core/errors/errors.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using nlohmann::json;

TEST(LibraryAccess, MissingKeysGiveAMemberWithAnActiveRole) {
    const LibraryAccess access = LibraryAccess::fromJson(json::object());
    EXPECT_EQ(access.libraryId, "");
    EXPECT_EQ(access.role, "member");
    EXPECT_TRUE(access.staffRoleActive);
    EXPECT_FALSE(access.mustChangePassword);
    EXPECT_TRUE(access.permissions.empty());
    EXPECT_EQ(access.tenantId, std::nullopt);
    EXPECT_EQ(access.metadata, json::object());
}

TEST(LibraryAccess, ReadsLooselyTypedValuesAndFallsBackToTheNestedLibrary) {
    const LibraryAccess access = LibraryAccess::fromJson(json::parse(R"({
        "library": {"id": 7, "tenant_id": "org-1", "name": "Branch"},
        "staff_account_id": 12, "staff_role_id": "r-1", "must_change_password": "1",
        "permissions": ["members.view", 5], "role": "librarian",
        "metadata": "{\"staff_status\": \"blocked\"}"})"));
    EXPECT_EQ(access.libraryId, "7");
    EXPECT_EQ(access.tenantId, "org-1");
    EXPECT_EQ(access.staffAccountId, "12");
    EXPECT_EQ(access.staffStatus, "blocked");
    EXPECT_TRUE(access.mustChangePassword);
    EXPECT_EQ(access.permissions, (std::vector<std::string>{"members.view", "5"}));
    EXPECT_EQ(access.role, "librarian");

    // The access's own values win over the nested library's.
    const LibraryAccess own = LibraryAccess::fromJson(
        json{{"library_id", "a"}, {"tenant_id", "t"}, {"library", {{"id", "b"}, {"tenant_id", "u"}}}});
    EXPECT_EQ(own.libraryId, "a");
    EXPECT_EQ(own.tenantId, "t");
}

TEST(LibraryAccess, FlagsFollowTheirOwnRules) {
    struct Case {
        json map;
        bool roleActive;
        bool mustChange;
    };
    const std::vector<Case> cases = {
        {{{"staff_role_active", false}}, false, false},
        {{{"staff_role_active", "0"}}, false, false},
        {{{"staff_role_active", 0}}, false, false},
        {{{"staff_role_active", "no"}}, true, false},
        {{{"metadata", {{"staff_role_active", false}}}}, false, false},
        {{{"metadata", "{\"staff_role_active\":\"0\"}"}}, false, false},
        {{{"metadata", "not json"}}, true, false},
        {{{"must_change_password", true}}, true, true},
        {{{"must_change_password", 1}}, true, true},
        {{{"must_change_password", "true"}}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map.dump());
        const LibraryAccess access = LibraryAccess::fromJson(c.map);
        EXPECT_EQ(access.staffRoleActive, c.roleActive);
        EXPECT_EQ(access.mustChangePassword, c.mustChange);
    }
}

TEST(LibraryAccess, PermissionsThatAreNotAListAreRefused) {
    EXPECT_THROW(LibraryAccess::fromJson(json{{"permissions", "members.view"}}), FormatError);
    EXPECT_TRUE(LibraryAccess::fromJson(json{{"permissions", nullptr}}).permissions.empty());
}

TEST(LibraryAccess, WrittenFormReadsBackEqual) {
    LibraryAccess access = LibraryAccess::fromJson(json::parse(R"({
        "library": {"id": "l1"}, "tenant_id": "t1", "staff_status": "active", "staff_role_active": false,
        "must_change_password": true, "permissions": ["a", "b"], "role": "manager", "metadata": {"k": 1}})"));
    EXPECT_EQ(LibraryAccess::fromJson(access.toJson()), access);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
