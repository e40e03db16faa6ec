#include <gtest/gtest.h>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/database/sqlite/modules/staff_role_module.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

// A staff member of library A (lib-1) with the audit and role keys, against what belongs to
// library B (lib-2), to the whole organization, or to another organization (org-2).
class LibraryScopeTest : public MemberStoreTest {
protected:
    LibraryScopeTest() {
        memberOfA = create(memberPayload("Ann", "ann@example.org", "A-1"))["id"].get<std::string>();
        Json payload = memberPayload("Bob", "bob@example.org", "B-1");
        payload["library_ids"] = Json::array({"lib-2"});
        memberOfB = create(payload)["id"].get<std::string>();
        const auto newRole = [&](const std::string& name, const std::string& keys) {
            return store().staffRoles().createStaffRoleRow({{"name", name}, {"permissions", keys}})["id"].get<std::string>();
        };
        wideRole = newRole("B librarians", R"(["members.view","members.delete","circulation.issue"])");
        narrowRole = newRole("Readers", R"(["members.view"])");
        for (const auto& [id, type] : std::vector<std::pair<std::string, std::string>>{
                 {"lib-1", "library"}, {"lib-2", "library"}, {memberOfA, "member"}, {memberOfB, "member"},
                 {wideRole, "staff_role"}}) {
            store().audit().recordAudit({id, type, "UPDATE", kOrg, {}, {}, Json{{"note", "x"}}, {}});
        }
        signInRestricted({"audit_logs.view", "audit_logs.delete", "staff_roles.update", "members.view"}, {"lib-1"});
    }

    std::string entryOf(const std::string& id) {
        return textOf("SELECT id FROM audit_logs WHERE auditable_id = ? LIMIT 1", {id});
    }

    std::string memberOfA;
    std::string memberOfB;
    std::string wideRole;
    std::string narrowRole;
};

TEST_F(LibraryScopeTest, AuditEntriesStayInsideTheActorsLibraries) {
    struct Case {
        std::string name;
        std::string id;
        std::string type;
        bool reachable;
    };
    const std::vector<Case> cases = {
        {"library A", "lib-1", "library", true},
        {"library B", "lib-2", "library", false},
        {"a member of A", memberOfA, "member", true},
        {"a member of B", memberOfB, "member", false},
        {"an organization-wide role", wideRole, "staff_role", false},
    };
    for (const auto& c : cases) {
        const auto rows = store().audit().getAuditLogRows(c.id, c.type, std::string("org-2"));
        EXPECT_EQ(rows.empty(), !c.reachable) << c.name;
        const auto before = countOf("SELECT COUNT(*) FROM audit_logs WHERE auditable_id = ?", {c.id});
        const std::string outcome = refusal([&] { store().audit().deleteAuditLogRow(entryOf(c.id)); });
        EXPECT_EQ(outcome == "(no error)", c.reachable) << c.name << ": " << outcome;
        EXPECT_EQ(countOf("SELECT COUNT(*) FROM audit_logs WHERE auditable_id = ?", {c.id}), before - (c.reachable ? 1 : 0))
            << c.name;
    }
}

TEST_F(LibraryScopeTest, ARoleIsChangedOnlyBySomeoneHoldingEveryKeyItHas) {
    const std::string refused = "The current staff role cannot perform this action.";
    const std::vector<std::pair<std::string, Json>> changes = {
        {"emptying its keys", Json{{"permissions", "[]"}}},
        {"deactivating it", Json{{"is_active", false}}},
        {"renaming it", Json{{"name", "Renamed"}}},
    };
    for (const auto& [name, change] : changes) {
        EXPECT_EQ(refusal([&] { store().staffRoles().updateStaffRoleRow(wideRole, change); }), refused) << name;
    }
    EXPECT_EQ(textOf("SELECT permissions FROM staff_roles WHERE id = ?", {wideRole}),
              R"(["members.view","members.delete","circulation.issue"])");
    EXPECT_EQ(countOf("SELECT is_active FROM staff_roles WHERE id = ?", {wideRole}), 1);
    // A role within the actor's own keys may be changed, but not given keys the actor lacks.
    EXPECT_EQ(refusal([&] { store().staffRoles().updateStaffRoleRow(narrowRole, Json{{"name", "Lookers"}}); }),
              "(no error)");
    EXPECT_EQ(refusal([&] {
                  store().staffRoles().updateStaffRoleRow(narrowRole, Json{{"permissions", R"(["members.delete"])"}});
              }),
              refused);
}

TEST_F(LibraryScopeTest, AnotherOrganizationsIdReachesNothing) {
    exec("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name) "
         "VALUES ('far-1', 'org-2', 'far-user', 'type-far', 'plan-far', 'Far')");
    const auto listed = [&](const std::optional<std::string>& organization) {
        std::vector<std::string> ids;
        try {
            for (const auto& row : members().getMemberRows(organization, {}, {})) ids.push_back(row["id"].get<std::string>());
        } catch (const StateError&) {
        }
        return ids;
    };
    signInOrgAdmin();
    EXPECT_TRUE(listed(std::string("org-2")).empty());
    EXPECT_EQ(listed(std::nullopt).size(), 2u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
