#include "core/database/sqlite/modules/library_module.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/errors/errors.h"
#include "support/error_text.h"
#include "support/fake_clock.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using sqlite::Connection;

constexpr const char* kOrg = "local-organization";

using testing::messageOf;

class LibraryModuleTest : public ::testing::Test {
protected:
    LibraryModuleTest() {
        testing::seedMigratedStore(_data.root() / "store" / "shelvora.sqlite", testing::kKeyA, _clock);
        auto options = testing::storeOptions(_data.root() / "store" / "shelvora.sqlite",
                                             std::make_shared<testing::FixedKeyProvider>(testing::kKeyA));
        options.clock = _clock;
        _store = std::make_unique<SqliteDatabase>(std::move(options));
        _store->init();
        _store->setCurrentActorContext(true, {}, "admin-uuid");
    }

    LibraryModule& libraries() { return _store->libraries(); }

    void exec(const std::string& sql, const sqlite::Params& params = {}) {
        _store->executeTransaction([&](Connection& db) { db.execute(sql, params); });
    }
    std::optional<sqlite::Row> one(const std::string& sql, const sqlite::Params& params = {}) {
        return _store->withConnection([&](Connection& db) { return db.queryOne(sql, params); });
    }
    std::vector<sqlite::Row> all(const std::string& sql, const sqlite::Params& params = {}) {
        return _store->withConnection([&](Connection& db) { return db.query(sql, params); });
    }

    Json library(const std::string& id) {
        for (const auto& row : libraries().getLibraryRows(kOrg)) {
            if (row["id"] == id) return row;
        }
        return Json();
    }

    std::vector<std::string> names(const std::optional<std::string>& user = std::nullopt) {
        std::vector<std::string> out;
        for (const auto& row : libraries().getLibraryRows(kOrg, user)) out.push_back(row["name"].get<std::string>());
        return out;
    }

    // The catalogue store creates this table; a library list works without it.
    void createCatalogTable() {
        exec("CREATE TABLE IF NOT EXISTS library_catalogs (id TEXT PRIMARY KEY, tenant_id TEXT, catalog_id TEXT, "
             "library_id TEXT, deleted_at TEXT)");
    }

    std::vector<sqlite::Row> auditOf(const std::string& type, const std::string& id) {
        return all("SELECT * FROM audit_logs WHERE auditable_type = ? AND auditable_id = ? ORDER BY timestamp", {type, id});
    }

    testing::IsolatedDataFolder _data;
    std::shared_ptr<testing::FakeClock> _clock = std::make_shared<testing::FakeClock>();
    std::unique_ptr<SqliteDatabase> _store;
};

// --- Organization profile ----------------------------------------------------------------------

TEST_F(LibraryModuleTest, FirstProfileSaveCreatesProfileOrganizationAndMainLibrary) {
    libraries().saveLibraryInfo({{"name", "Riverside Schools"},
                                 {"address", "1 River Road"},
                                 {"website", "https://riverside.example"},
                                 {"country", "Bangladesh"},
                                 {"country_iso", "BD"},
                                 {"timezone", "Asia/Dhaka"},
                                 {"not_a_column", "ignored"},
                                 {"id", "not-the-row-key"}});

    const auto profile = libraries().getLibraryInfo();
    ASSERT_TRUE(profile);
    EXPECT_EQ((*profile)["name"], "Riverside Schools");
    EXPECT_EQ((*profile)["timezone"], "Asia/Dhaka");
    EXPECT_FALSE(profile->contains("not_a_column"));
    EXPECT_TRUE((*profile)["id"].is_number_integer());

    const auto tenants = libraries().getTenantRows();
    ASSERT_EQ(tenants.size(), 1u);
    EXPECT_EQ(tenants[0]["id"], kOrg);
    EXPECT_EQ(tenants[0]["name"], "Riverside Schools");
    EXPECT_EQ(tenants[0]["domain"], "https://riverside.example");
    EXPECT_EQ(tenants[0]["country_iso"], "bd");
    EXPECT_EQ(tenants[0]["created_at"], "2026-01-01T00:00:00.000Z");

    const auto rows = libraries().getLibraryRows(kOrg);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["id"], "local-main-library");
    EXPECT_EQ(rows[0]["name"], "Main Library");
    EXPECT_EQ(rows[0]["address"], "1 River Road");
    EXPECT_EQ(rows[0]["is_main"], 1);
    EXPECT_EQ(rows[0]["can_delete"], false);

    const auto trail = auditOf("library_info", "system_library_config");
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0]["event"], "CREATE");
}

TEST_F(LibraryModuleTest, ProfileSaveRenamesTheMainLibraryOnlyWhenItCarriesTheOrganizationsName) {
    struct Case {
        const char* mainName;
        const char* profileName;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"Central Library", "Central Library", "Main Library"},
        {" Central Library", "Central Library ", "Main Library"},
        {"   ", "Central Library", "Main Library"},
        {"City Branch", "Central Library", "City Branch"},
        {"central library", "Central Library", "central library"},
    };
    libraries().saveLibraryInfo({{"name", "Start"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mainName);
        exec("UPDATE libraries SET name = ? WHERE id = 'local-main-library'", {c.mainName});
        libraries().saveLibraryInfo({{"name", c.profileName}, {"address", "2 Hill Street"}});
        const auto stored = one("SELECT name, address FROM libraries WHERE id = 'local-main-library'");
        EXPECT_EQ((*stored)["name"], c.expected);
        EXPECT_EQ((*stored)["address"], "2 Hill Street");
    }
    EXPECT_EQ(all("SELECT id FROM libraries").size(), 1u);
    EXPECT_EQ(all("SELECT id FROM library_info").size(), 1u);
    EXPECT_EQ(auditOf("library_info", "system_library_config").back()["event"], "UPDATE");
}

TEST_F(LibraryModuleTest, FailedProfileSaveLeavesNothingBehind) {
    // The main library is written last: failing it must also undo the profile and the organization.
    exec("CREATE TRIGGER refuse_libraries BEFORE INSERT ON libraries BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    EXPECT_EQ(messageOf<sqlite::SqliteError>([&] { libraries().saveLibraryInfo({{"name", "Riverside"}}); }),
              "disk is full");
    EXPECT_FALSE(libraries().getLibraryInfo());
    EXPECT_TRUE(libraries().getTenantRows().empty());
    EXPECT_TRUE(all("SELECT id FROM libraries").empty());
    EXPECT_TRUE(auditOf("library_info", "system_library_config").empty());
}

TEST_F(LibraryModuleTest, AProfileSaveTheEngineRollsBackAnywhereLeavesNothingBehind) {
    // Also where the audit entry absorbs failures: the organization and the main library are
    // written after it, and must not commit on their own once the engine has ended the transaction.
    int rolledBack = 0;
    for (int n = 1; n < 500; ++n) {
        SCOPED_TRACE(n);
        bool raised = false;
        bool fired = false;
        {
            std::optional<testing::EngineRollbackAt> rollback;
            _store->withConnection([&](Connection& db) { rollback.emplace(db, n); });
            try {
                libraries().saveLibraryInfo({{"name", "Riverside"}});
            } catch (const sqlite::SqliteError&) {
                raised = true;
            }
            fired = rollback->fired();
        }
        if (!fired || !raised) break;  // saved: nothing more to roll back
        ++rolledBack;
        EXPECT_FALSE(libraries().getLibraryInfo());
        EXPECT_TRUE(libraries().getTenantRows().empty());
        EXPECT_TRUE(all("SELECT id FROM libraries").empty());
        EXPECT_TRUE(auditOf("library_info", "system_library_config").empty());
    }
    EXPECT_GT(rolledBack, 3);
    EXPECT_TRUE(libraries().getLibraryInfo());
}

TEST_F(LibraryModuleTest, ListNeverShowsTheOrganizationsNameOnTheMainLibrary) {
    libraries().saveLibraryInfo({{"name", "Riverside"}});
    exec("UPDATE libraries SET name = 'North Wing' WHERE id = 'local-main-library'");
    EXPECT_EQ(names(), std::vector<std::string>{"North Wing"});
    // Renaming the organization to the main library's name renames the library at the next list.
    exec("UPDATE tenants SET name = ' North Wing ' WHERE id = ?", {kOrg});
    EXPECT_EQ(names(), std::vector<std::string>{"Main Library"});

    // A stray "local-main-library" of no organization is adopted as this organization's main library.
    exec("DELETE FROM libraries");
    exec("INSERT INTO libraries (id, tenant_id, name, is_main) VALUES ('local-main-library', NULL, 'Old', 0)");
    exec("INSERT INTO libraries (id, tenant_id, name, is_main, created_at) VALUES ('b', ?, 'Branch', 0, 'z')", {kOrg});
    const auto rows = libraries().getLibraryRows(kOrg);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["id"], "local-main-library");
    EXPECT_EQ(rows[0]["name"], "Main Library");
    EXPECT_EQ(rows[0]["is_main"], 1);
}

// --- Libraries ---------------------------------------------------------------------------------

TEST_F(LibraryModuleTest, LibraryNamesAreUniqueWithinAnOrganization) {
    libraries().createLibraryRow({{"tenant_id", kOrg}, {"name", "Branch A"}});
    const auto other = libraries().createLibraryRow({{"tenant_id", kOrg}, {"name", "Branch B"}});
    exec("INSERT INTO tenants (id, name) VALUES ('org-2', 'Other')");
    exec("INSERT INTO libraries (id, tenant_id, name) VALUES ('seed-2', 'org-2', 'Seed')");

    struct Case {
        const char* name;
        std::function<void()> run;
        bool refused;
    };
    const std::string otherId = other["id"];
    // A library is made in the organization of whoever is signed in.
    const auto signInTo = [&](const char* tenant) {
        _store->setCurrentActorContext(true, {}, std::string("admin-uuid"), std::nullopt, std::string(tenant));
    };
    const auto create = [&](const char* tenant, const char* name) {
        return [&, tenant, name] {
            signInTo(tenant);
            libraries().createLibraryRow({{"name", name}});
        };
    };
    const auto rename = [&](const char* name) {
        return [&, name] {
            signInTo(kOrg);
            libraries().updateLibraryRow(otherId, {{"name", name}});
        };
    };
    const std::vector<Case> cases = {
        {"case and blanks", create(kOrg, "  branch a "), true},
        {"rename onto another", rename("BRANCH A"), true},
        {"rename onto itself", rename(" branch b "), false},
        {"same name elsewhere", create("org-2", "Branch A"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf<StateError>(c.run), c.refused ? "A library with this name already exists." : "<no error>");
    }
    EXPECT_EQ(one("SELECT name FROM libraries WHERE id = ?", {otherId})->at("name"), "branch b");
    EXPECT_EQ(all("SELECT id FROM libraries WHERE tenant_id = ?", {kOrg}).size(), 2u);
}

// Each text of a library has a cap checked before anything is read or written: a pasted page is
// refused with the field's sentence on a new library and on a change alike.
TEST_F(LibraryModuleTest, LongTextsAreRefusedByTheirFieldsCaps) {
    const std::string branch = libraries().createLibraryRow({{"tenant_id", kOrg}, {"name", "Branch"}})["id"];
    const std::vector<std::pair<const char*, const char*>> fields{
        {"name", "Library name cannot exceed 255 characters."},
        {"phone", "Phone cannot exceed 255 characters."},
        {"email", "Email cannot exceed 320 characters."},
        {"website", "Website cannot exceed 2,048 characters."},
        {"description", "Library description cannot exceed 20,000 characters."},
        {"public_status_message", "Status message cannot exceed 20,000 characters."},
    };
    const std::string page(1'000'000, 'a');
    for (const auto& [field, sentence] : fields) {
        SCOPED_TRACE(field);
        Json created = {{"name", "New"}};
        created[field] = page;
        EXPECT_EQ(messageOf<StateError>([&] { libraries().createLibraryRow(created); }), sentence);
        EXPECT_EQ(messageOf<StateError>([&] { libraries().updateLibraryRow(branch, {{field, page}}); }), sentence);
    }
    EXPECT_EQ(all("SELECT id FROM libraries WHERE name = 'New'").size(), 0u);
}

TEST_F(LibraryModuleTest, CreateStoresTheProfileColumnsAndAnswersTheLibraryMap) {
    const auto created = libraries().createLibraryRow({{"tenant_id", kOrg},
                                                       {"name", "  Science Library "},
                                                       {"address", nullptr},
                                                       {"latitude", 23.81},
                                                       {"weekly_hours", Json::array({{{"day", 1}, {"open", "09:00"}}})},
                                                       {"temporary_closures", "[]"},
                                                       {"is_main", true}});
    EXPECT_EQ(created["name"], "Science Library");
    EXPECT_EQ(created["tenant_id"], kOrg);
    EXPECT_TRUE(created["description"].is_null());
    EXPECT_EQ(created["is_main"], 1);
    EXPECT_EQ(created["total_collection"], 0);
    EXPECT_EQ(created["can_delete"], false);  // a main library
    EXPECT_FALSE(created.contains("address"));
    EXPECT_EQ(created["id"].get<std::string>().size(), 36u);

    const auto stored = one("SELECT * FROM libraries WHERE id = ?", {created["id"].get<std::string>()});
    EXPECT_EQ((*stored)["weekly_hours_json"], R"([{"day":1,"open":"09:00"}])");
    EXPECT_EQ((*stored)["temporary_closures_json"], "[]");
    EXPECT_DOUBLE_EQ((*stored)["latitude"].get<double>(), 23.81);
    EXPECT_EQ((*stored)["created_at"], "2026-01-01T00:00:00.000Z");

    const auto trail = auditOf("library", created["id"].get<std::string>());
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0]["event"], "CREATE");
    EXPECT_EQ(trail[0]["tenant_id"], kOrg);
}

TEST_F(LibraryModuleTest, UpdateChangesOnlyWhatIsGivenAndKeepsTheMainLibrarysName) {
    libraries().saveLibraryInfo({{"name", "Riverside"}});
    const auto branch = libraries().createLibraryRow(
        {{"tenant_id", kOrg}, {"name", "Branch"}, {"description", "Old"}, {"image_path", "/pics/branch.jpg"}});
    const std::string id = branch["id"];
    _clock->advance(std::chrono::minutes(5));

    // A picture-only update keeps the name and the description.
    auto updated = libraries().updateLibraryRow(id, {{"image_path", "/pics/new.jpg"}});
    EXPECT_EQ(updated["name"], "Branch");
    EXPECT_EQ(updated["description"], "Old");
    EXPECT_EQ(updated["image_path"], "/pics/new.jpg");
    EXPECT_EQ(updated["updated_at"], "2026-01-01T00:05:00.000Z");

    updated = libraries().updateLibraryRow(id, {{"name", " Branch Two "}, {"weekly_hours", "{\"raw\":true}"},
                                                {"tenant_id", "org-elsewhere"}, {"is_main", 1}});
    EXPECT_EQ(updated["name"], "Branch Two");
    EXPECT_EQ(updated["image_path"], "/pics/new.jpg");  // not given: kept
    auto stored = one("SELECT * FROM libraries WHERE id = ?", {id});
    EXPECT_EQ((*stored)["weekly_hours_json"], "{\"raw\":true}");
    EXPECT_EQ((*stored)["tenant_id"], kOrg);
    EXPECT_EQ((*stored)["is_main"], 0);

    updated = libraries().updateLibraryRow(id, {{"image_path", nullptr}, {"description", nullptr}});
    EXPECT_TRUE(updated["image_path"].is_null());
    EXPECT_EQ(updated["description"], "Old");
    EXPECT_TRUE(one("SELECT image_path FROM libraries WHERE id = ?", {id})->at("image_path").is_null());

    const auto main = libraries().updateLibraryRow("local-main-library", {{"name", "Renamed"}, {"description", "Hub"}});
    EXPECT_EQ(main["name"], "Main Library");
    EXPECT_EQ(main["description"], "Hub");

    EXPECT_EQ(messageOf<StateError>([&] { libraries().updateLibraryRow("missing", {{"name", "X"}}); }),
              "Library not found.");
    const auto trail = auditOf("library", id);
    ASSERT_EQ(trail.size(), 4u);
    EXPECT_EQ(Json::parse(trail[2]["new_values"].get<std::string>())["name"], "Branch Two");
}

TEST_F(LibraryModuleTest, LibrariesInUseAndTheMainLibraryCannotBeDeleted) {
    libraries().saveLibraryInfo({{"name", "Riverside"}});
    const std::string id = libraries().createLibraryRow({{"tenant_id", kOrg}, {"name", "Branch"}})["id"];
    EXPECT_EQ(library(id)["can_delete"], true);
    createCatalogTable();

    struct Use {
        const char* name;
        std::string add;
        std::string release;
    };
    const std::vector<Use> uses = {
        {"staff", "INSERT INTO library_access (id, tenant_id, user_id, library_id, staff_account_id) "
                  "VALUES ('a1', '" + std::string(kOrg) + "', '5', '" + id + "', 'sa-1')",
         "DELETE FROM library_access"},
        {"members", "INSERT INTO member_libraries (id, tenant_id, library_id, member_id) VALUES ('ml1', '" +
                        std::string(kOrg) + "', '" + id + "', 'm-1')",
         "DELETE FROM member_libraries"},
        {"collection", "INSERT INTO library_catalogs (id, tenant_id, catalog_id, library_id) VALUES ('lc1', '" +
                           std::string(kOrg) + "', 'c-1', '" + id + "')",
         "UPDATE library_catalogs SET deleted_at = 'gone'"},
    };
    for (const auto& use : uses) {
        SCOPED_TRACE(use.name);
        exec(use.add);
        EXPECT_EQ(library(id)["can_delete"], false);
        EXPECT_EQ(messageOf<StateError>([&] { libraries().deleteLibraryRow(id); }), "Library cannot be deleted.");
        exec(use.release);
    }
    EXPECT_EQ(messageOf<StateError>([&] { libraries().deleteLibraryRow("local-main-library"); }),
              "Library cannot be deleted.");

    libraries().deleteLibraryRow(id);
    EXPECT_TRUE(library(id).is_null());
    EXPECT_EQ(auditOf("library", id).back()["event"], "DELETE");
    EXPECT_NO_THROW(libraries().deleteLibraryRow("never-existed"));
}

TEST_F(LibraryModuleTest, ListCountsWhatEachLibraryHolds) {
    libraries().saveLibraryInfo({{"name", "Riverside"}});
    createCatalogTable();
    exec("INSERT INTO library_catalogs (id, tenant_id, catalog_id, library_id, deleted_at) VALUES "
         "('c1', ?, 'x', 'local-main-library', NULL), ('c2', ?, 'y', 'local-main-library', NULL), "
         "('c3', ?, 'z', 'local-main-library', 'deleted')",
         {kOrg, kOrg, kOrg});
    exec("INSERT INTO member_libraries (id, tenant_id, library_id, member_id) VALUES "
         "('m1', ?, 'local-main-library', 'm-1'), ('m2', ?, 'local-main-library', 'm-2'), "
         "('m3', 'org-2', 'local-main-library', 'm-3')",
         {kOrg, kOrg});
    exec("INSERT INTO library_access (id, tenant_id, user_id, library_id, staff_account_id) VALUES "
         "('a1', ?, '5', 'local-main-library', 'sa-1'), ('a2', ?, '6', 'local-main-library', NULL)",
         {kOrg, kOrg});
    const auto main = library("local-main-library");
    EXPECT_EQ(main["total_collection"], 2);
    EXPECT_EQ(main["total_member"], 2);  // members of this organization only
    EXPECT_EQ(main["total_staff"], 1);
}

TEST_F(LibraryModuleTest, ListIsLimitedToTheLibrariesAUserMayReach) {
    libraries().saveLibraryInfo({{"name", "Riverside"}});
    _clock->advance(std::chrono::seconds(1));
    libraries().createLibraryRow({{"id", "lib-b"}, {"tenant_id", kOrg}, {"name", "B Branch"}});
    _clock->advance(std::chrono::seconds(1));
    libraries().createLibraryRow({{"id", "lib-c"}, {"tenant_id", kOrg}, {"name", "C Branch"}});
    exec("INSERT INTO users (id, uuid, email, role, is_system_admin) VALUES "
         "(10, 'u-owner', 'owner@lib.org', 'OWNER', 0), (11, 'u-sys', 'sys@lib.org', 'librarian', 1), "
         "(12, 'u-staff', 'Staff@Lib.org', 'librarian', 0), (13, 'u-none', 'none@lib.org', 'librarian', 0), "
         "(14, NULL, 'byid@lib.org', 'librarian', 0)");
    exec("INSERT INTO library_access (id, tenant_id, user_id, library_id) VALUES "
         "('a1', ?, 'u-staff', 'lib-b'), ('a2', ?, '14', 'lib-c'), ('a3', 'org-2', 'u-staff', 'lib-c'), "
         "('a4', ?, 'u-none', NULL)",
         {kOrg, kOrg, kOrg});

    const std::vector<std::string> everything = {"Main Library", "B Branch", "C Branch"};
    struct Case {
        std::optional<std::string> user;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, everything},
        {"  ", everything},
        {"u-owner", everything},
        {"11", everything},
        {"staff@lib.org", {"B Branch"}},
        {"12", {"B Branch"}},
        {" u-staff ", {"B Branch"}},
        {"byid@lib.org", {"C Branch"}},
        {"u-none", {}},
        {"stranger@lib.org", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user.value_or("<none>"));
        EXPECT_EQ(names(c.user), c.expected);
    }
}

// --- Library profile questionnaire -------------------------------------------------------------

TEST_F(LibraryModuleTest, QuestionnaireIsStoredAsGivenAndCreatesAMissingOrganization) {
    _store->setCurrentActorContext(true, {}, std::string("admin-uuid"), std::nullopt, std::string("org-new"));
    EXPECT_FALSE(libraries().getLibraryDna("org-new"));
    const Json answers = {{"status", "completed"}, {"current_step", 3}, {"answers", {{"library_type", "school"}}}};
    libraries().saveLibraryDna("org-new", answers);
    EXPECT_EQ(libraries().getLibraryDna("org-new"), answers);
    const auto tenant = one("SELECT name FROM tenants WHERE id = 'org-new'");
    ASSERT_TRUE(tenant);
    EXPECT_EQ((*tenant)["name"], "Your Organization");

    const auto trail = auditOf("library_dna", "org-new");
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0]["user_id"], "admin-uuid");  // the signed-in actor

    exec("UPDATE tenants SET library_dna_json = '{broken' WHERE id = 'org-new'");
    EXPECT_THROW(libraries().getLibraryDna("org-new"), FormatError);
    // Unreadable stored text does not block saving a new questionnaire.
    libraries().saveLibraryDna("org-new", {{"status", "skipped"}});
    EXPECT_EQ(libraries().getLibraryDna("org-new"), (Json{{"status", "skipped"}}));
    exec("UPDATE tenants SET library_dna_json = '[1]' WHERE id = 'org-new'");
    EXPECT_FALSE(libraries().getLibraryDna("org-new"));
}

TEST_F(LibraryModuleTest, MissingTablesAndColumnsAreCreatedBeforeUse) {
    exec("DROP TABLE libraries");
    exec("DROP TABLE tenants");
    exec("DROP TABLE library_info");
    libraries().saveLibraryInfo({{"name", "Riverside"}, {"address", "1 River Road"}});
    const auto columns = _store->withConnection([](Connection& db) { return db.columnNames("libraries"); });
    const std::vector<std::string> expected = {"id", "tenant_id", "name", "description", "logo", "address", "phone",
                                               "email", "website", "timezone", "latitude", "longitude",
                                               "weekly_hours_json", "temporary_closures_json", "public_status_message",
                                               "date_format", "time_format", "is_main", "created_at", "updated_at"};
    EXPECT_EQ(columns, expected);
    EXPECT_EQ(names(), std::vector<std::string>{"Main Library"});
    EXPECT_EQ(libraries().getTenantRows().at(0)["name"], "Riverside");
    const auto profileColumns = _store->withConnection([](Connection& db) { return db.columnNames("library_info"); });
    EXPECT_EQ(profileColumns.back(), "subdomain");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
