#include "core/database/sqlite/modules/reporting_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "core/database/sqlite/modules/reporting/report_access.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/errors/errors.h"
#include "core/services/reporting_definition_catalog.h"
#include "support/error_text.h"
#include "support/fake_clock.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::messageOf;

constexpr const char* kTenant = "t1";

class ReportAccessTest : public testing::StaffStoreTest {
protected:
    ReportAccessTest() : StaffStoreTest(clock) {}

    ReportingModule& reporting() { return store().reporting(); }

    // A users row; answers its integer id.
    long long addUser(const std::string& uuid, const std::optional<std::string>& role, int systemAdmin) {
        exec("INSERT INTO users (uuid, name, role, is_system_admin) VALUES (?, ?, ?, ?)",
             {uuid, "User " + uuid, role, systemAdmin});
        return row("SELECT id FROM users WHERE uuid = ?", {uuid})->at("id").get<long long>();
    }
    void addRole(const std::string& id, const std::optional<std::string>& permissions, int active = 1,
                 const std::string& tenant = kTenant) {
        exec("INSERT INTO staff_roles (id, tenant_id, name, permissions, is_active) VALUES (?, ?, ?, ?, ?)",
             {id, tenant, "Role " + id, permissions, active});
    }
    void addStaffAccount(const std::string& userId, const std::string& roleId, const std::string& status = "active",
                         const std::string& tenant = kTenant) {
        exec("INSERT INTO staff_accounts (id, tenant_id, user_id, staff_role_id, status) VALUES (?, ?, ?, ?, ?)",
             {userId + "-" + roleId + "-" + tenant, tenant, userId, roleId, status});
    }
    void assign(const std::string& userId, const std::string& libraryId, const std::string& tenant = kTenant) {
        exec("INSERT INTO library_access (id, tenant_id, user_id, library_id) VALUES (?, ?, ?, ?)",
             {"access-" + std::to_string(++_accessRows), tenant, userId, libraryId});
    }
    // A staff member whose only role holds the keys.
    void addStaff(const std::string& uuid, const std::vector<std::string>& keys) {
        addUser(uuid, "staff", 0);
        addRole("role-" + uuid, Json(keys).dump());
        addStaffAccount(uuid, "role-" + uuid);
    }

    std::string permission(const std::string& userId, const std::string& module, const std::string& action) {
        return messageOf<StateError>([&] {
            store().withConnection([&](sqlite::Connection& db) {
                reporting().assertLocalReportPermission(db, kTenant, userId, module, action);
            });
        });
    }
    std::vector<std::string> allowed(const std::string& userId, const std::optional<std::string>& library = {}) {
        return store().withConnection(
            [&](sqlite::Connection& db) { return reporting().allowedReportLibraries(db, kTenant, userId, library); });
    }
    std::string exportAccess(const std::string& userId, const std::string& module, const Json& libraries) {
        return messageOf<StateError>(
            [&] { reporting().assertLocalReportExportAccess(kTenant, userId, module, libraries); });
    }

    int _accessRows = 0;
    inline static std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
};

const std::string kPass = "<no error>";
const std::string kDenied(ReportAccess::kPermissionDenied);
const std::string kNoModule(ReportAccess::kModuleNotFound);
const std::string kNotPermitted(ReportAccess::kLibrariesNotPermitted);

TEST_F(ReportAccessTest, AdministratorsAreRecognizedByTheFlagOrTheOwnerAndAdminRoles) {
    const long long flagged = addUser("flagged", "staff", 1);
    addUser("owner", "OWNER", 0);
    addUser("admin", "Admin", 0);
    addUser("system-role", "system_admin", 0);
    addUser("no-role", std::nullopt, 0);
    addUser("flag-two", "staff", 2);
    const std::pair<std::string, bool> cases[] = {
        {"flagged", true},     {std::to_string(flagged), true}, {"0" + std::to_string(flagged), false},
        {"owner", true},       {"admin", true},                 {"system-role", false},
        {"no-role", false},    {"flag-two", false},             {"nobody", false},
        {"", false},
    };
    for (const auto& [user, expected] : cases) {
        EXPECT_EQ(store().withConnection(
                      [&](sqlite::Connection& db) { return reporting().isLocalReportAdministrator(db, user); }),
                  expected)
            << user;
    }
    // An administrator passes every module check, but an unknown module is refused even then.
    for (const auto& module : ReportingDefinitionCatalog::modules()) EXPECT_EQ(permission("owner", module, "save"), kPass);
    EXPECT_EQ(permission("owner", "library", "view"), kNoModule);
    EXPECT_EQ(permission("flagged", "", "view"), kNoModule);
}

TEST_F(ReportAccessTest, StaffRolesGrantTheModuleKeys) {
    addStaff("visitors-only", {"visitors.reports.view"});
    addStaff("accounts-no-view", {"accounts_reports.view", "accounts_reports.export"});
    addStaff("accounts-full", {"accounts_reports.export", "accounts.view"});
    addStaff("collection-view", {"collection_reports.view", "menu.collection_reports.view"});
    addStaff("members", {"member_reports.save"});
    const struct {
        const char* user;
        const char* module;
        const char* action;
        const std::string& expected;
    } cases[] = {
        {"visitors-only", "visitors", "view", kPass},
        {"visitors-only", "visitors", "export", kPass},
        {"visitors-only", "visitors", "save", kPass},
        {"visitors-only", "reading_room", "view", kDenied},
        {"accounts-no-view", "accounts", "export", kDenied},
        {"accounts-no-view", "accounts", "view", kDenied},
        {"accounts-full", "accounts", "export", kPass},
        {"accounts-full", "accounts", "view", kDenied},
        {"collection-view", "collection", "view", kPass},
        {"collection-view", "collection", "export", kDenied},
        {"members", "members", "save", kPass},
        {"members", "library", "save", kNoModule},
        {"nobody", "collection", "view", kDenied},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(permission(c.user, c.module, c.action), c.expected) << c.user << " " << c.module << " " << c.action;
    }
}

TEST_F(ReportAccessTest, OnlyActiveAccountsWithActiveRolesOfTheOrganizationGrant) {
    const std::string keys = Json({"ill.view"}).dump();
    addUser("u", "staff", 0);
    addRole("inactive-role", keys, 0);
    addStaffAccount("u", "inactive-role");
    addRole("active-role", keys);
    addStaffAccount("u", "active-role", "suspended");
    addRole("other-org-role", keys, 1, "t2");
    addStaffAccount("u", "other-org-role", "active", "t2");
    addRole("not-a-list", R"({"ill.view": true})");
    addStaffAccount("u", "not-a-list");
    addRole("null-permissions", std::nullopt);
    addStaffAccount("u", "null-permissions");
    EXPECT_EQ(permission("u", "ill", "view"), kDenied);

    // An account of this organization that points at another organization's role grants nothing.
    addRole("shared-id", keys, 1, "t2");
    addStaffAccount("u", "shared-id");
    EXPECT_EQ(permission("u", "ill", "view"), kDenied);

    addRole("granting", keys);
    addStaffAccount("u", "granting");
    EXPECT_EQ(permission("u", "ill", "view"), kPass);
}

TEST_F(ReportAccessTest, ARoleWithDamagedPermissionTextEndsTheCheck) {
    addUser("u", "staff", 0);
    addRole("damaged", "[\"ill.view\"");
    addStaffAccount("u", "damaged");
    EXPECT_THROW(permission("u", "ill", "view"), FormatError);
}

TEST_F(ReportAccessTest, AllowedLibrariesFollowTheAssignmentsOrEveryLibraryForAnAdministrator) {
    addLibrary("lib-a", kTenant, "A", "2026-01-01");
    addLibrary("lib-b", kTenant, "B", "2026-01-02");
    addLibrary("lib-c", kTenant, "C", "2026-01-03");
    addLibrary("lib-x", "t2", "X", "2026-01-04");
    addUser("flagged", "staff", 1);
    addStaff("branch", {"collection_reports.view"});
    assign("branch", "lib-b");
    assign("branch", "lib-b");
    assign("branch", "lib-x");          // a library of another organization
    assign("branch", "lib-c", "t2");    // an assignment made in another organization
    assign("branch", "lib-gone");       // a library that no longer exists
    addStaff("unassigned", {"collection_reports.view"});

    auto all = allowed("flagged");
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"lib-a", "lib-b", "lib-c"}));
    EXPECT_EQ(allowed("flagged", "lib-c"), std::vector<std::string>{"lib-c"});
    EXPECT_EQ(allowed("flagged", ""), allowed("flagged"));
    EXPECT_TRUE(allowed("flagged", "lib-x").empty());

    EXPECT_EQ(allowed("branch"), std::vector<std::string>{"lib-b"});
    EXPECT_EQ(allowed("branch", "lib-b"), std::vector<std::string>{"lib-b"});
    EXPECT_TRUE(allowed("branch", "lib-a").empty());
    EXPECT_TRUE(allowed("unassigned").empty());
    EXPECT_TRUE(allowed("nobody").empty());
}

TEST_F(ReportAccessTest, ExportAccessNeedsTheExportKeyAndExactlyPermittedLibraries) {
    for (int i = 0; i < 101; ++i) {
        const std::string id = "lib-" + std::to_string(1000 + i);
        addLibrary(id, kTenant, id, "2026-01-01");
    }
    addStaff("branch", {"circulation_reports.export"});
    assign("branch", "lib-1000");
    assign("branch", "lib-1001");
    addStaff("viewer", {"circulation_reports.view"});
    assign("viewer", "lib-1000");
    addUser("owner", "owner", 0);

    Json hundred = Json::array();
    for (int i = 0; i < 100; ++i) hundred.push_back("lib-" + std::to_string(1000 + i));
    Json hundredAndOne = hundred;
    hundredAndOne.push_back("lib-1100");

    const struct {
        const char* name;
        const char* user;
        const char* module;
        Json libraries;
        const std::string& expected;
    } cases[] = {
        {"one assigned library", "branch", "circulation", {"lib-1000"}, kPass},
        {"both assigned libraries", "branch", "circulation", {"lib-1001", "lib-1000"}, kPass},
        {"an unassigned library", "branch", "circulation", {"lib-1000", "lib-1002"}, kNotPermitted},
        {"one library twice", "branch", "circulation", {"lib-1000", "lib-1000"}, kNotPermitted},
        {"a blank entry", "branch", "circulation", {"lib-1000", "  "}, kNotPermitted},
        {"an empty list", "branch", "circulation", Json::array(), kNotPermitted},
        {"not a list", "branch", "circulation", "lib-1000", kNotPermitted},
        {"a number", "branch", "circulation", {1000}, kNotPermitted},
        {"an untrimmed id", "branch", "circulation", {" lib-1000"}, kNotPermitted},
        {"view without export", "viewer", "circulation", {"lib-1000"}, kDenied},
        {"another module", "branch", "collection", {"lib-1000"}, kDenied},
        {"unknown module", "owner", "library", {"lib-1000"}, kNoModule},
        {"100 libraries", "owner", "circulation", hundred, kPass},
        {"101 libraries", "owner", "circulation", hundredAndOne, kNotPermitted},
    };
    for (const auto& c : cases) EXPECT_EQ(exportAccess(c.user, c.module, c.libraries), c.expected) << c.name;
    EXPECT_EQ(count("report_runs"), 0);
}

TEST(ReportAccess, ExactLibrariesComeBackUnchangedInTheirOrder) {
    const std::vector<std::string> allowedIds = {"a", "b", "c"};
    EXPECT_EQ(ReportingModule::exactLocalReportLibraries(Json{"c", "a"}, allowedIds),
              (std::vector<std::string>{"c", "a"}));
}

class ReportRunLogTest : public ReportAccessTest {
protected:
    ReportRunEntry run(const Json& configuration) {
        ReportRunEntry entry;
        entry.tenantId = kTenant;
        entry.userId = "staff-7";
        entry.module = "circulation";
        entry.reportKey = "circulation.current_loans";
        entry.action = "csv";
        entry.configuration = configuration;
        entry.durationMs = 42;
        entry.rowCount = 17;
        return entry;
    }
};

TEST_F(ReportRunLogTest, ARunIsWrittenWithItsLibraryConfigurationAndTime) {
    clock->set(std::chrono::system_clock::time_point{std::chrono::milliseconds(1767225600123)});
    const auto before = store().changeCounter();
    const Json configuration = {{"library_ids", {"lib-9"}}, {"library_id", "lib-1"}, {"filters", {{"status", "issued"}}}};
    reporting().recordLocalReportRun(run(configuration));
    EXPECT_EQ(store().changeCounter(), before + 1);

    const auto logged = rows("SELECT * FROM report_runs");
    ASSERT_EQ(logged.size(), 1u);
    const auto& r = logged.front();
    EXPECT_EQ(r["id"].get<std::string>().size(), 36u);
    EXPECT_EQ(r["tenant_id"], kTenant);
    EXPECT_EQ(r["library_id"], "lib-9");
    EXPECT_EQ(r["user_id"], "staff-7");
    EXPECT_EQ(r["module"], "circulation");
    EXPECT_EQ(r["report_key"], "circulation.current_loans");
    EXPECT_EQ(r["action"], "csv");
    EXPECT_EQ(Json::parse(r["configuration_json"].get<std::string>()), configuration);
    EXPECT_EQ(r["row_count"], 17);
    EXPECT_EQ(r["duration_ms"], 42);
    EXPECT_EQ(r["outcome"], "succeeded");
    EXPECT_EQ(r["generated_at"], "2026-01-01T00:00:00.123Z");
    EXPECT_EQ(r["created_at"], r["generated_at"]);
    EXPECT_EQ(r["updated_at"], r["generated_at"]);
}

TEST_F(ReportRunLogTest, TheLoggedLibraryIsTheOnlyListedOneElseTheNamedOne) {
    const struct {
        const char* name;
        Json configuration;
        Json expected;
    } cases[] = {
        {"one listed library wins", {{"library_ids", {"lib-9"}}, {"library_id", "lib-1"}}, "lib-9"},
        {"two listed libraries: the named one", {{"library_ids", {"lib-8", "lib-9"}}, {"library_id", "lib-1"}}, "lib-1"},
        {"a numeric named library as text", {{"library_id", 12}}, "12"},
        {"a numeric listed library as text", {{"library_ids", {7}}}, "7"},
        {"neither", Json::object(), nullptr},
        {"an empty named library", {{"library_id", ""}, {"library_ids", Json::array()}}, nullptr},
    };
    for (const auto& c : cases) {
        exec("DELETE FROM report_runs");
        reporting().recordLocalReportRun(run(c.configuration));
        EXPECT_EQ(row("SELECT library_id FROM report_runs")->at("library_id"), c.expected) << c.name;
    }
}

TEST_F(ReportRunLogTest, RunsInTheSameMillisecondAreAllKept) {
    ReportRunEntry failed = run(Json::object());
    failed.outcome = "failed";
    failed.rowCount = 0;
    failed.reportKey = "";
    reporting().recordLocalReportRun(run(Json::object()));
    reporting().recordLocalReportRun(failed);
    const auto logged = rows("SELECT id, outcome, report_key, generated_at FROM report_runs ORDER BY rowid");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0]["id"], logged[1]["id"]);
    EXPECT_EQ(logged[0]["generated_at"], logged[1]["generated_at"]);
    EXPECT_EQ(logged[1]["outcome"], "failed");
    EXPECT_EQ(logged[1]["report_key"], "");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
