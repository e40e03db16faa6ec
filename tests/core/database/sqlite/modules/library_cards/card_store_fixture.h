#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/library_card_module.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"

namespace shelvora::testing {

// The member store of MemberStoreTest ("org-1" with lib-1 and lib-2, the type "type-stu" and the
// plan "plan-1"; "org-2" owns lib-x), signed in as the organization's administrator, with helpers
// that seed members, staff users and card lists directly.
class CardStoreTest : public MemberStoreTest {
protected:
    LibraryCardModule& cards() { return store().libraryCards(); }

    // A staff member of org-1 without full access: the given keys and libraries.
    void signInStaffMember(const std::string& actor, const std::vector<std::string>& permissions,
                           const std::vector<std::string>& libraries = {"lib-1", "lib-2"}) {
        store().setCurrentActorContext(false, libraries, actor, permissions, std::string(kOrg));
    }
    void signInAdmin(const std::string& actor = "admin-uuid") {
        store().setCurrentActorContext(true, {}, actor, std::nullopt, std::string(kOrg));
    }

    struct MemberSeed {
        std::string id;
        std::string name;
        std::string cardNumber;
        std::vector<std::string> libraries = {"lib-1"};
        std::string createdAt = "2025-01-01T00:00:00Z";
        std::string tenant = kOrg;
        std::string status = "active";
        std::string profileImage;
    };
    void addMember(const MemberSeed& seed) {
        exec("INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
             "full_name, email, phone, profile_image, status, created_at) VALUES (?, ?, ?, ?, 'type-stu', 'plan-1', ?, ?, "
             "?, ?, ?, ?)",
             {seed.id, seed.tenant, "user-" + seed.id,
              seed.cardNumber.empty() ? sqlite::Value() : sqlite::Value(seed.cardNumber), seed.name,
              seed.id + "@example.org", "0170000" + seed.id,
              seed.profileImage.empty() ? sqlite::Value() : sqlite::Value(seed.profileImage), seed.status,
              seed.createdAt});
        for (const auto& library : seed.libraries) {
            exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES (?, ?, ?, ?)",
                 {seed.id + "-" + library, seed.tenant, seed.id, library});
        }
    }
    void addMembers(const std::vector<std::string>& ids, const std::vector<std::string>& libraries = {"lib-1"}) {
        for (const auto& id : ids) addMember({.id = id, .name = "Member " + id, .cardNumber = "LIB-" + id, .libraries = libraries});
    }
    void addStaffUser(int id, const std::string& uuid, const std::string& name, const std::string& email) {
        exec("INSERT INTO users (id, uuid, name, email, role, is_system_admin) VALUES (?, ?, ?, ?, 'staff', 0)",
             {id, uuid, name, email});
    }

    Json listPayload(const std::string& name, const std::vector<std::string>& memberIds) {
        return Json{{"tenant_id", kOrg}, {"name", name}, {"description", "Cards"}, {"member_ids", memberIds}};
    }
    Json createList(const std::string& name, const std::vector<std::string>& memberIds) {
        return cards().createLibraryCardListRow(listPayload(name, memberIds));
    }
    std::vector<std::string> listNames() {
        std::vector<std::string> names;
        for (const auto& list : cards().getLibraryCardListRows(kOrg)) names.push_back(list["name"].get<std::string>());
        return names;
    }

    // The sentence of whatever the action throws, else "(no error)".
    template <typename Fn>
    std::string failure(Fn&& action) {
        try {
            action();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(no error)";
    }

    static constexpr const char* kRefused = "The current staff role cannot perform this action.";
};

}  // namespace shelvora::testing
