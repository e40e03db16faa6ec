#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/reporting_module.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/errors/errors.h"
#include "support/error_text.h"
#include "support/fake_clock.h"

namespace shelvora::testing {

// The statements the store ran while `work` ran, with their bound values.
inline std::vector<std::string> tracedStatements(SqliteDatabase& store, const std::function<void()>& work) {
    std::vector<std::string> statements;
    const auto trace = [](unsigned, void* sink, void* statement, void*) {
        if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
            static_cast<std::vector<std::string>*>(sink)->push_back(sql);
            sqlite3_free(sql);
        }
        return 0;
    };
    store.withConnection([&](sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, trace, &statements); });
    work();
    store.withConnection([](sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
    return statements;
}

// A small library for the report runner: organization "t1" in Asia/Dhaka with the libraries
// "lib-main" and "lib-branch", another organization "t2", copies of three titles, members and
// loans. The clock stands at 2026-01-31T20:00:00Z, already 1 February on the organization's clock.
class ReportRunnerTest : public StaffStoreTest {
protected:
    using Json = nlohmann::ordered_json;
    static constexpr const char* kTenant = "t1";
    static constexpr const char* kOwner = "owner-uuid";

    ReportRunnerTest() : StaffStoreTest(makeClock(), StorePreparation::catalogue) {
        store().collectionItems().ensureCollectionSchemaForLegacyMigration();
        _clock->set(std::chrono::sys_days{std::chrono::year{2026} / 1 / 31} + std::chrono::hours{20});
        exec("INSERT INTO tenants (id, name) VALUES ('t1', 'Rivertown Library Trust'), ('t2', 'Other Trust')");
        exec("INSERT INTO library_info (name, timezone) VALUES ('Rivertown', 'Asia/Dhaka')");
        exec("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-main', 't1', 'Main Library'), "
             "('lib-branch', 't1', 'Branch Library'), ('lib-other', 't2', 'Other Library')");
        exec("INSERT INTO users (uuid, name, role, is_system_admin) VALUES (?, 'Olivia Owner', 'owner', 0)", {kOwner});
        addTitle("cat-a", "Algebra", "lc-a", "lib-main", "book", "Mathematics");
        addTitle("cat-b", "Botany Journal", "lc-b", "lib-main", "journal", "Science");
        addTitle("cat-c", "Chemistry", "lc-c", "lib-branch", "book", "Science");
        exec("INSERT INTO library_catalogs (id, tenant_id, library_id, catalog_id, material_type_key) VALUES "
             "('lc-other', 't2', 'lib-other', 'cat-a', 'book')");
        exec("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('mt-student', 't1', 'Student', 'ST')");
        exec("INSERT INTO membership_plans (id, tenant_id, name, code) VALUES ('mp-basic', 't1', 'Basic', 'B')");
    }

    static std::shared_ptr<FakeClock> makeClock() {
        _clock = std::make_shared<FakeClock>();
        return _clock;
    }

    void addTitle(const std::string& catalog, const std::string& title, const std::string& libraryCatalog,
                  const std::string& library, const std::string& materialType, const std::string& category) {
        exec("INSERT OR IGNORE INTO catalogs (id, primary_title) VALUES (?, ?)", {catalog, title});
        // The recorded category is kept from the record's metadata by the store.
        exec("INSERT INTO library_catalogs (id, tenant_id, library_id, catalog_id, material_type_key, "
             "local_metadata_json) VALUES (?, 't1', ?, ?, ?, ?)",
             {libraryCatalog, library, catalog, materialType, Json({{"dataFields", {{"category", category}}}}).dump()});
    }

    void addCopy(const std::string& id, const std::string& libraryCatalog, const std::string& library,
                 const std::string& status, const std::string& createdAt = "2025-06-01T10:00:00.000Z",
                 const std::string& tenant = "t1", const std::optional<std::string>& metadata = std::nullopt,
                 const std::optional<std::string>& location = std::nullopt) {
        exec("INSERT INTO copies (id, tenant_id, library_id, library_catalog_id, accession_number, shelf_location, "
             "status, copy_metadata_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {id, tenant, library, libraryCatalog, "ACC-" + id, location, status, metadata, createdAt});
    }

    void addMember(const std::string& id, const std::string& name, const std::optional<std::string>& expiry,
                   const std::string& library = "lib-main", const std::string& status = "active") {
        exec("INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
             "full_name, status, joined_at, membership_expiry_date) VALUES (?, 't1', ?, ?, 'mt-student', 'mp-basic', "
             "?, ?, '2025-03-01T00:00:00.000Z', ?)",
             {id, "user-" + id, "CARD-" + id, name, status, expiry});
        exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES (?, 't1', ?, ?)",
             {"ml-" + id, id, library});
    }

    void addLoan(const std::string& id, const std::string& copy, const std::string& member, const std::string& type,
                 const std::string& status, const std::string& openedAt, const std::string& dueAt,
                 const std::optional<std::string>& closedAt = std::nullopt, const std::string& library = "lib-main",
                 const std::string& tenant = "t1") {
        exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, member_id, transaction_type, "
             "status, opened_at, due_at, closed_at, library_catalog_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
             "(SELECT library_catalog_id FROM copies WHERE id = ?))",
             {id, tenant, library, copy, member, type, status, openedAt, dueAt, closedAt, copy});
    }

    // A staff member of t1 whose one role holds the keys, assigned to the libraries.
    void addStaff(const std::string& uuid, const std::vector<std::string>& keys,
                  const std::vector<std::string>& libraries) {
        exec("INSERT INTO users (uuid, name, role, is_system_admin) VALUES (?, ?, 'staff', 0)", {uuid, "Staff " + uuid});
        exec("INSERT INTO staff_roles (id, tenant_id, name, permissions, is_active) VALUES (?, 't1', ?, ?, 1)",
             {"role-" + uuid, "Role " + uuid, Json(keys).dump()});
        exec("INSERT INTO staff_accounts (id, tenant_id, user_id, staff_role_id, status) VALUES (?, 't1', ?, ?, "
             "'active')",
             {"account-" + uuid, uuid, "role-" + uuid});
        for (const auto& library : libraries) {
            exec("INSERT INTO library_access (id, tenant_id, user_id, library_id) VALUES (?, 't1', ?, ?)",
                 {"access-" + uuid + "-" + library, uuid, library});
        }
    }

    ReportingModule& reporting() { return store().reporting(); }

    Json run(const std::string& module, Json request, const std::string& user = kOwner) {
        return reporting().runLocalReport(kTenant, user, module, request);
    }
    std::string refusal(const std::string& module, const Json& request, const std::string& user = kOwner) {
        return messageOf<StateError>([&] { run(module, request, user); });
    }
    long long total(const Json& result) { return result["pagination"]["total"].get<long long>(); }
    long long scalar(const std::string& sql, const sqlite::Params& params = {}) {
        return row(sql, params)->begin()->get<long long>();
    }

    inline static std::shared_ptr<FakeClock> _clock;
};

}  // namespace shelvora::testing
