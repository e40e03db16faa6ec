#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/organization_calendar_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/fake_clock.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora::testing {

inline constexpr const char* kOrg = "local-organization";

// A UTC instant from its calendar fields.
inline SystemTime utcTime(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0) {
    using namespace std::chrono;
    return sys_days{std::chrono::year(year) / month / day} + hours(hour) + minutes(minute) + seconds(second);
}

// A migrated store in a temporary folder, a fake clock and an actor with full access.
class CalendarStoreTest : public ::testing::Test {
protected:
    CalendarStoreTest() {
        seedMigratedStore(_data.root() / "store" / "shelvora.sqlite", kKeyA, _clock);
        auto options = storeOptions(_data.root() / "store" / "shelvora.sqlite", std::make_shared<FixedKeyProvider>(kKeyA));
        options.clock = _clock;
        _store = std::make_unique<SqliteDatabase>(std::move(options));
        _store->init();
        _store->setCurrentActorContext(true, {}, "actor-1");
    }

    OrganizationCalendarModule& calendar() { return _store->organizationCalendar(); }

    // The organization profile's zone and date format (NULL for none).
    void setProfile(std::optional<std::string> timezone, std::optional<std::string> dateFormat) {
        _store->executeTransaction([&](sqlite::Connection& db) {
            db.execute("DELETE FROM library_info");
            db.execute("INSERT INTO library_info (name, timezone, date_format) VALUES ('Org', ?, ?)",
                       {timezone, dateFormat});
        });
    }

    void addHolidayRow(const std::string& tenant, const std::string& date, std::optional<std::string> reason,
                       const std::string& id = {}) {
        _store->executeTransaction([&](sqlite::Connection& db) {
            db.execute(
                "INSERT INTO organization_holidays (id, tenant_id, holiday_date, reason, created_by, updated_by, "
                "created_at, updated_at) VALUES (?, ?, ?, ?, 'seed', 'seed', '2025-01-01T00:00:00.000Z', "
                "'2025-01-01T00:00:00.000Z')",
                {id.empty() ? tenant + ":" + date : id, tenant, date, reason});
        });
    }

    long long holidayCount() {
        return _store->withConnection([](sqlite::Connection& db) {
            return db.queryValue("SELECT COUNT(*) FROM organization_holidays")->toJson().get<long long>();
        });
    }

    std::optional<sqlite::Row> holidayOn(const std::string& date, const std::string& tenant = kOrg) {
        return _store->withConnection([&](sqlite::Connection& db) {
            return db.queryOne("SELECT * FROM organization_holidays WHERE tenant_id = ? AND holiday_date = ?",
                               {tenant, date});
        });
    }

    IsolatedDataFolder _data;
    std::shared_ptr<FakeClock> _clock = std::make_shared<FakeClock>();
    std::unique_ptr<SqliteDatabase> _store;
};

}  // namespace shelvora::testing
