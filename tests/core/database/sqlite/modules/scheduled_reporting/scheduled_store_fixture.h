#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/scheduled_reporting_module.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/errors/errors.h"
#include "core/services/reporting_definition_catalog.h"
#include "core/domain/scheduled_reporting/scheduled_reporting_exception.h"
#include "support/fake_clock.h"

namespace shelvora::testing {

inline std::chrono::system_clock::time_point utc(const std::string& text) {
    std::tm parts{};
    strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return std::chrono::system_clock::from_time_t(timegm(&parts));
}

// A migrated store with an organization "t1" of two libraries, its administrator "admin-uuid"
// (signed in) and one saved circulation view of the administrator; the clock stands at
// 2026-03-10T10:00:00Z until a test moves it.
struct ScheduledStoreClock {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(utc("2026-03-10T10:00:00Z"));
};

class ScheduledStoreTest : protected ScheduledStoreClock, public StaffStoreTest {
protected:
    static constexpr const char* kTenant = "t1";

    // The organization is "t1" unless a fixture names another (the repository's local one).
    explicit ScheduledStoreTest(std::string tenant = kTenant) : StaffStoreTest(clock, StorePreparation::catalogue), _tenant(std::move(tenant)) {
        addUser("admin-uuid", "admin");
        addLibrary("lib-1", _tenant, "Main", "2026-01-01T00:00:00.000Z", 1);
        addLibrary("lib-2", _tenant, "North", "2026-01-01T00:00:00.000Z");
        addView("view-1", "admin-uuid");
    }

    static std::string reportKey(const std::string& module = "circulation") {
        return ReportingDefinitionCatalog::forModule(module).front().key;
    }

    void addUser(const std::string& uuid, const std::optional<std::string>& role, int systemAdmin = 0,
                 const std::optional<std::string>& email = std::nullopt, int virtualEmail = 0) {
        exec("INSERT INTO users (uuid, name, role, is_system_admin, email, email_is_virtual) VALUES (?, ?, ?, ?, ?, ?)",
             {uuid, "User " + uuid, role, systemAdmin, email ? *email : uuid + "@example.org", virtualEmail});
    }
    // A staff member whose one active role holds the keys, assigned to the libraries.
    void addStaff(const std::string& uuid, const std::vector<std::string>& keys,
                  const std::vector<std::string>& libraries = {"lib-1"}) {
        addUser(uuid, "staff");
        exec("INSERT INTO staff_roles (id, tenant_id, name, permissions, is_active) VALUES (?, ?, ?, ?, 1)",
             {"role-" + uuid, _tenant, "Role " + uuid, Json(keys).dump()});
        exec("INSERT INTO staff_accounts (id, tenant_id, user_id, staff_role_id, status) VALUES (?, ?, ?, ?, 'active')",
             {"account-" + uuid, _tenant, uuid, "role-" + uuid});
        for (const auto& library : libraries) {
            exec("INSERT INTO library_access (id, tenant_id, user_id, library_id) VALUES (?, ?, ?, ?)",
                 {"access-" + uuid + "-" + library, _tenant, uuid, library});
        }
    }
    void addView(const std::string& id, const std::string& owner, const std::string& module = "circulation",
                 const std::optional<std::string>& library = std::nullopt, const std::string& name = "Loans view") {
        exec(
            "INSERT INTO report_saved_views (id, tenant_id, library_id, user_id, module, report_key, name, "
            "configuration_json, version, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)",
            {id, _tenant, library, owner, module, reportKey(module), name + " " + id,
             R"({"date_from":"2026-01-01","date_to":"2026-01-31"})", "2026-01-01T00:00:00.000Z",
             "2026-01-01T00:00:00.000Z"});
    }

    void signIn(const std::string& uuid) { store().setCurrentActorContext(false, {}, uuid, std::vector<std::string>{}); }

    Json call(const std::string& action, Json payload = Json::object()) {
        if (!payload.contains("tenant_id")) payload["tenant_id"] = _tenant;
        return store().scheduledReporting().scheduledReporting(action, payload);
    }
    // The refusal's code (or the engine's sentence), "<no error>" when the action passes.
    std::string codeOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const ScheduledReportingException& error) {
            return error.errorCode();
        } catch (const StateError& error) {
            return error.what();
        }
        return "<no error>";
    }
    std::string codeOf(const std::string& action, const Json& payload) {
        return codeOf([&] { call(action, payload); });
    }

    static Json schedulePayload(const Json& changes = Json::object()) {
        Json payload = {{"savedViewId", "view-1"},
                        {"libraryIds", {"lib-1"}},
                        {"recipientIds", {"admin-uuid"}},
                        {"recurrence", {{"frequency", "daily"}, {"time", "09:00"}}},
                        {"periodPolicy", {{"mode", "rolling"}, {"preset", "yesterday"}}},
                        {"format", "xlsx"},
                        {"delivery", "download"},
                        {"name", "Daily loans"},
                        {"idempotencyKey", "key-1"},
                        {"_timeZone", "UTC"}};
        for (const auto& [key, value] : changes.items()) payload[key] = value;
        return payload;
    }
    Json createSchedule(const Json& changes = Json::object()) { return call("save", schedulePayload(changes))["item"]; }

    const std::string _tenant;

    long long events(const std::string& action) {
        return row("SELECT COUNT(*) AS n FROM scheduled_report_events WHERE action = ?", {action})->at("n").get<long long>();
    }
};

}  // namespace shelvora::testing
