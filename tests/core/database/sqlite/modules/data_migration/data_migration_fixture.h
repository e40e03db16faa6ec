#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/database/sqlite/modules/data_migration_module.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "support/fake_clock.h"

namespace shelvora::testing {

// A migrated store signed in as an administrator of "org-a" (libraries lib-1 and lib-2; "org-b"
// owns lib-x), with the transfer tables of every store made; the clock reads 2026-01-01T00:00:00Z
// until a test moves it.
struct DataMigrationClock {
    std::shared_ptr<FakeClock> clockHolder = std::make_shared<FakeClock>();
};

class DataMigrationStoreTest : protected DataMigrationClock, public StaffStoreTest {
protected:
    static constexpr const char* kOrg = "org-a";

    DataMigrationStoreTest() : StaffStoreTest(clockHolder, StorePreparation::catalogue) {
        SecurityService::configureKeys({[] { return std::string("transfer-test-salt"); },
                                        [] { return std::string("0123456789abcdef0123456789ABCDEF"); }});
        exec("INSERT OR IGNORE INTO tenants (id, name) VALUES ('org-a', 'Org A'), ('org-b', 'Org B')");
        addLibrary("lib-1", kOrg, "Main", "2026-01-01T00:00:00.000Z", 1);
        addLibrary("lib-2", kOrg, "North", "2026-01-02T00:00:00.000Z");
        addLibrary("lib-x", "org-b", "Other", "2026-01-01T00:00:00.000Z");
        signInAdministrator(std::string(kOrg));
        // Makes the tables of the stores that create theirs on first use.
        module().getDataMigrationHistory(kOrg);
    }

    ~DataMigrationStoreTest() override { SecurityService::configureKeys({}); }

    DataMigrationModule& module() { return store().dataMigration(); }
    FakeClock& clock() { return *clockHolder; }

    // Saves a run of the categories and answers its local id.
    std::string saveRun(const std::string& job, const std::vector<std::string>& categories,
                        const std::string& direction = "cloud_to_standalone") {
        Json run = {{"remoteJobId", job},     {"tenantId", kOrg},           {"direction", direction},
                    {"protocolVersion", "1"}, {"sourceInstanceId", "cloud"}, {"categories", categories}};
        return module().saveDataMigrationRun(run)["id"].get<std::string>();
    }

    Json apply(const std::string& runId, const std::string& table, const Json& records, long long sequence = 0,
               const Json& libraryMappings = Json::object(), const Json& userMappings = Json::object()) {
        return module().applyDataMigrationChunk(data_migration::recordsChecksum(records), libraryMappings, records,
                                                runId, sequence, table, kOrg, userMappings);
    }

    // Inserts the values as one row of the table.
    void insert(const std::string& table, const Json& values) {
        std::string names, marks;
        sqlite::Params params;
        for (const auto& [key, value] : values.items()) {
            names += (names.empty() ? "" : ", ") + sqlite::quoteIdentifier(key);
            marks += marks.empty() ? "?" : ", ?";
            if (value.is_null()) {
                params.emplace_back(nullptr);
            } else if (value.is_number_integer()) {
                params.emplace_back(value.get<long long>());
            } else if (value.is_string()) {
                params.emplace_back(value.get<std::string>());
            } else {
                params.emplace_back(value.dump());
            }
        }
        exec("INSERT INTO " + sqlite::quoteIdentifier(table) + " (" + names + ") VALUES (" + marks + ")", params);
    }
    long long addAccount(const std::string& uuid, const std::string& email, int systemAdmin = 0) {
        insert("users", {{"uuid", uuid}, {"name", "User " + uuid}, {"email", email}, {"password", "bv_pwd_v1:x"},
                         {"is_system_admin", systemAdmin}});
        return row("SELECT id FROM users WHERE uuid = ?", {uuid})->at("id").get<long long>();
    }
    // A holiday dated by its id, so that holidays of different ids never share a day.
    static std::string holidayDate(const std::string& id) {
        return "2026-" + id;
    }
    void addHoliday(const std::string& id, const std::string& tenant = kOrg, const std::string& reason = "Holiday") {
        insert("organization_holidays", {{"id", id}, {"tenant_id", tenant}, {"holiday_date", holidayDate(id)},
                                         {"reason", reason}, {"created_at", "2026-01-01"}, {"updated_at", "2026-01-01"}});
    }
    std::vector<std::string> conflictCodes(const std::string& runId) {
        std::vector<std::string> codes;
        for (const auto& r : rows("SELECT code FROM data_migration_conflicts WHERE migration_run_id = ? ORDER BY rowid",
                                  {runId})) {
            codes.push_back(r["code"].get<std::string>());
        }
        return codes;
    }

    template <typename Fn>
    std::string refusal(Fn&& action) {
        try {
            action();
        } catch (const StateError& error) {
            return error.what();
        } catch (const std::invalid_argument& error) {
            return error.what();
        }
        return "(no error)";
    }
};

}  // namespace shelvora::testing
