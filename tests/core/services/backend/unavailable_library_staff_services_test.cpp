#include "core/services/backend/unavailable_library_staff_services.h"

#include <functional>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// Until the local services exist, every operation refuses with the one sentence the screens show.
TEST(UnavailableLibraryStaffServicesTest, EveryLocalOperationRefusesWithThePlainSentence) {
    UnavailableLibraryService libraries;
    UnavailableStaffRoleService roles;
    UnavailableStaffAccountService accounts;
    const auto none = nlohmann::ordered_json::object();
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"getTenants", [&] { libraries.getTenants(); }},
        {"getLibraries", [&] { libraries.getLibraries("t1", "u1", std::nullopt); }},
        {"createLibrary", [&] { libraries.createLibrary("t1", "North", "", none, std::nullopt); }},
        {"updateLibrary", [&] { libraries.updateLibrary("t1", "l1", "North", "", none, std::nullopt, false); }},
        {"deleteLibrary", [&] { libraries.deleteLibrary("l1"); }},
        {"getOrganizationSettings", [&] { libraries.getOrganizationSettings("t1"); }},
        {"updateOrganizationSettings", [&] { libraries.updateOrganizationSettings({}, std::nullopt); }},
        {"checkSubdomain", [&] { libraries.checkSubdomain("city", std::nullopt); }},
        {"getLibraryDna", [&] { libraries.getLibraryDna("t1"); }},
        {"saveLibraryDna", [&] { libraries.saveLibraryDna("t1", none, 1, "in_progress"); }},
        {"getStaffRoles", [&] { roles.getStaffRoles("t1"); }},
        {"createStaffRole", [&] { roles.createStaffRole({}); }},
        {"updateStaffRole", [&] { roles.updateStaffRole("r1", {}); }},
        {"deleteStaffRole", [&] { roles.deleteStaffRole("r1"); }},
        {"getStaffAccounts", [&] { accounts.getStaffAccounts("t1"); }},
        {"createStaffAccount", [&] { accounts.createStaffAccount({}, "secret1"); }},
        {"updateStaffAccount", [&] { accounts.updateStaffAccount("s1", {}); }},
        {"deleteStaffAccount", [&] { accounts.deleteStaffAccount("s1"); }},
        {"resetPassword", [&] { accounts.resetPassword("s1", "secret1"); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "returned";
        } catch (const StateError& error) {
            EXPECT_STREQ(error.what(), "This action is not available in local mode yet.");
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
