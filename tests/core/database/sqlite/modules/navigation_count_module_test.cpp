#include "core/database/sqlite/modules/navigation_count_module.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_material_type_module.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "support/error_text.h"
#include "support/fake_clock.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kOrg = "org-1";

// One organization with libraries A and B: catalogue records, copies, members, plans and staff,
// and staff members whose roles grant chosen keys per library.
class NavigationCountTest : public testing::StaffStoreTest {
protected:
    NavigationCountTest() : StaffStoreTest(clock(), testing::StorePreparation::catalogue) {
        store().withConnection([&](sqlite::Connection& db) { store().collectionItems().schema().ensureTables(db); });
        store().materialTypes().ensureMaterialTypeSchemaForLegacyMigration();
        addLibrary("A", kOrg, "Main", "2026-01-01T00:00:00Z", 1);
        addLibrary("B", kOrg, "Branch", "2026-01-02T00:00:00Z");
        exec("INSERT INTO collection_material_types (id, tenant_id, material_key, name, record_flow, nature) VALUES "
             "('t1', ?, 'book', 'Book', 'Non-periodical', 'Physical'), ('t2', ?, 'serial-x', 'Serial', "
             "'Periodical', 'Physical')",
             {kOrg, kOrg});
        addHolding("H1", "A", "C1", "book");
        addHolding("H2", "B", "C2", "book");
        addHolding("H3", "A", "C3", "serial-x");  // a periodical by its type's flow
        addHolding("H4", "A", "C4", "magazine");  // a periodical by its key alone
        addCopy("K1", "H1", "A", "ACC-1");
        addCopy("K2", "H1", "A", "");              // no accession number: not an accession
        addCopy("K3", "H2", "B", "ACC-3");
        addCopy("K4", "H3", "A", "ACC-4", R"({"periodicalStatus":"received","remarks":"no_arrival was feared"})");
        addCopy("K5", "H4", "A", "ACC-5", R"({"periodicalArrivalState":"no_arrival"})");
        exec("INSERT INTO membership_plans (id, tenant_id, name, code) VALUES ('P1', ?, 'Plan', 'P1')", {kOrg});
        exec("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('MT1', ?, 'Student', 'ST')", {kOrg});
        addMember("M1", {"A"});
        addMember("M2", {"A", "B"});
        addMember("M3", {"B"});
        exec("INSERT INTO users (id, uuid, email, role) VALUES (7, 'staff-uuid', 'staff@example.org', 'staff'), "
             "(8, 'other-uuid', 'other@example.org', 'staff')");
    }

    static std::shared_ptr<testing::FakeClock> clock() {
        static auto shared = std::make_shared<testing::FakeClock>();
        return shared;
    }

    void addHolding(const std::string& id, const std::string& library, const std::string& catalog,
                    const std::string& type) {
        exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES (?, ?, ?, 'x', 'x')",
             {catalog, "uuid-" + catalog, "Title " + catalog});
        exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, tenant_catalog_id, "
             "catalog_id, material_type_key, local_metadata_json, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, '{}', 'x', 'x')",
             {id, id, kOrg, library, "T" + catalog, catalog, type});
    }
    void addCopy(const std::string& id, const std::string& holding, const std::string& library,
                 const std::string& accession, const std::string& metadata = "{}") {
        exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, status, "
             "copy_metadata_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'available', ?, 'x', 'x')",
             {id, "uuid-" + id, kOrg, library, holding, accession, metadata});
    }
    void addMember(const std::string& id, const std::vector<std::string>& libraries) {
        exec("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, status, "
             "created_at, updated_at) VALUES (?, ?, ?, 'MT1', 'P1', ?, 'active', 'x', 'x')",
             {id, kOrg, "user-" + id, "Member " + id});
        for (const auto& library : libraries) {
            exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES (?, ?, ?, ?)",
                 {id + "-" + library, kOrg, id, library});
        }
    }
    // A role with the keys, an account of the user with it and the user's access to the library.
    void grant(const std::string& user, const std::string& library, const std::vector<std::string>& keys,
               const std::string& accountStatus = "active", int roleActive = 1) {
        grantStored(user, library, Json(keys).dump(), accountStatus, roleActive);
    }
    // The same with the role's permission text stored as given.
    void grantStored(const std::string& user, const std::string& library, const std::string& permissions,
                     const std::string& accountStatus = "active", int roleActive = 1) {
        const std::string suffix = user + "-" + library;
        exec("INSERT INTO staff_roles (id, tenant_id, name, permissions, is_active) VALUES (?, ?, ?, ?, ?)",
             {"role-" + suffix, kOrg, "Role " + suffix, permissions, roleActive});
        exec("INSERT INTO staff_accounts (id, tenant_id, user_id, staff_role_id, status) VALUES (?, ?, ?, ?, ?)",
             {"acct-" + suffix, kOrg, user, "role-" + suffix, accountStatus});
        exec("INSERT INTO library_access (id, tenant_id, user_id, library_id, staff_account_id) VALUES (?, ?, ?, ?, ?)",
             {"la-" + suffix, kOrg, user, library, "acct-" + suffix});
    }

    void signInOwner() { store().setCurrentActorContext(true, {}, std::string("owner-uuid"), std::nullopt, kOrg); }
    void signInAs(const std::string& uuid) {
        store().setCurrentActorContext(false, {"A", "B"}, uuid, std::vector<std::string>{"menu.members.view"}, kOrg);
    }
    Json counts(std::optional<std::string> library = std::nullopt) {
        return store().navigationCounts().getNavigationCounts(std::string(kOrg), library)["counts"];
    }
    long long revision() {
        auto value = row("SELECT revision FROM navigation_count_revisions WHERE tenant_id = ?", {kOrg});
        return value ? (*value)["revision"].get<long long>() : 0;
    }
};

TEST_F(NavigationCountTest, FullAccessCountsEveryKeyAndNarrowsTheLibraryBoundOnes) {
    signInOwner();
    EXPECT_EQ(counts(), Json::parse(R"({"collections":2,"periodicals":2,"periodical_register":1,"accessions":4,
        "locations":0,"members":3,"plans":1,"member_types":1,"libraries":2,"staff_roles":0,"staff_accounts":0})"));
    // With library B active, the first six count B only; the last five the whole organization.
    EXPECT_EQ(counts("B"), Json::parse(R"({"collections":1,"periodicals":0,"periodical_register":0,"accessions":1,
        "locations":0,"members":2,"plans":1,"member_types":1,"libraries":2,"staff_roles":0,"staff_accounts":0})"));
}

TEST_F(NavigationCountTest, StaffSeeWhatTheirRolesGrantPerLibrary) {
    grant("7", "A", {"menu.members.view", "periodical_register.view", "menu.staff_roles.view"});
    signInAs("staff-uuid");
    // Staff roles count the organization's roles although granted in one library; the register
    // needs collections.view too.
    EXPECT_EQ(counts(), Json::parse(R"({"members":2,"staff_roles":1})"));
    EXPECT_EQ(counts("A"), Json::parse(R"({"members":2,"staff_roles":1})"));
    EXPECT_EQ(counts("B"), Json::parse(R"({"staff_roles":1})"));

    grant("7", "B", {"collections.view", "periodical_register.view"});
    EXPECT_EQ(counts()["periodical_register"], 0);
}

// A role's keys are read as the staff store reads them: a damaged list neither fails the counts
// nor grants anything it does not name.
TEST_F(NavigationCountTest, RolePermissionTextIsReadTolerantly) {
    const struct {
        const char* stored;
        const char* expected;  // the counts, or empty for "no permission"
    } cases[] = {
        {"menu.members.view, menu.staff_roles.view", R"({"members":2,"staff_roles":1})"},  // comma text
        {R"(["menu.members.view", null, 7])", R"({"members":2})"},                          // odd elements
        {R"(["menu.members.view", "menu.plans)", ""},                                        // cut-off JSON
        {"", ""},
    };
    int user = 20;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.stored);
        const std::string id = std::to_string(++user);
        exec("INSERT INTO users (id, uuid, email, role) VALUES (?, ?, ?, 'staff')",
             {user, "uuid-" + id, "user" + id + "@example.org"});
        grantStored(id, "A", entry.stored);
        signInAs("uuid-" + id);
        if (*entry.expected) {
            EXPECT_EQ(counts(), Json::parse(entry.expected));
        } else {
            EXPECT_EQ(testing::messageOf<StateError>([&] { counts(); }), "No navigation count permission.");
        }
    }
}

TEST_F(NavigationCountTest, NoActiveAccessIsRefused) {
    grant("8", "A", {"menu.members.view"}, "suspended");
    grant("8", "B", {"menu.members.view"}, "active", 0);
    for (const char* user : {"other-uuid", "nobody-uuid"}) {
        signInAs(user);
        EXPECT_EQ(testing::messageOf<StateError>([&] { counts(); }),
                  std::string(user) == "other-uuid" ? "No navigation count permission." : "Navigation user is unavailable.");
    }
    store().setCurrentActorContext(false, {}, std::nullopt, std::vector<std::string>{}, kOrg);
    EXPECT_EQ(testing::messageOf<StateError>([&] { counts(); }), "Navigation user is unavailable.");
    EXPECT_EQ(count("navigation_count_cache"), 0);
}

TEST_F(NavigationCountTest, TheCacheIsSharedPerScopeAndFollowsTheRevision) {
    exec("INSERT INTO users (id, uuid, email, role) VALUES (9, 'twin-uuid', 'twin@example.org', 'staff')");
    grant("7", "A", {"menu.members.view"});
    grant("9", "A", {"menu.members.view"});
    signInAs("staff-uuid");
    counts();
    signInAs("twin-uuid");
    counts();
    EXPECT_EQ(count("navigation_count_cache"), 1);  // same scope, one entry
    signInOwner();
    const auto changesBefore = store().changeCounter();
    counts();
    EXPECT_EQ(count("navigation_count_cache"), 2);
    EXPECT_EQ(store().changeCounter(), changesBefore);  // a cache write is no data change

    const long long before = revision();
    addCopy("K9", "H1", "A", "ACC-9");
    EXPECT_EQ(revision(), before + 1);
    exec("UPDATE copies SET barcode = 'B9' WHERE id = 'K9'");
    EXPECT_EQ(revision(), before + 3);
    EXPECT_EQ(counts()["accessions"], 5);  // recomputed at once
    exec("DELETE FROM catalogs WHERE id = 'C2'");
    EXPECT_EQ(revision(), before + 4);  // a shared record's deletion reaches its holders
}

TEST_F(NavigationCountTest, AnEntryExpiresAfterFiveMinutes) {
    signInOwner();
    counts();
    // Doctor the entry: while it is fresh it is answered as stored.
    exec("UPDATE navigation_count_cache SET payload = json_set(payload, '$.counts.members', 99)");
    clock()->advance(std::chrono::seconds(299));
    EXPECT_EQ(counts()["members"], 99);
    clock()->advance(std::chrono::seconds(2));
    EXPECT_EQ(counts()["members"], 3);
    exec("UPDATE navigation_count_cache SET payload = json_set(payload, '$.counts.members', 99), updated_at = 'soon'");
    EXPECT_EQ(counts()["members"], 3);  // an unreadable time is computed again
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
