#include "core/database/sqlite/modules/dashboard_module.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_material_type_module.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tally_walker.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/database/sqlite/database_flush_count.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/background_executor.h"
#include "core/utils/thread_priority.h"
#include "support/fake_clock.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kOrg = "org-1";

std::chrono::system_clock::time_point at(int year, int month, int day, int hour = 0, int minute = 0) {
    return std::chrono::sys_days{std::chrono::year{year} / month / day} + std::chrono::hours{hour} +
           std::chrono::minutes{minute};
}

// One organization with libraries A (main) and B, seeded per test with copies, members, events,
// loans and ledger rows of library A unless a test says otherwise.
class DashboardModuleTest : public testing::StaffStoreTest {
protected:
    DashboardModuleTest() : StaffStoreTest(clock(), testing::StorePreparation::catalogue) {
        clock()->set(at(2026, 1, 1, 10));
        store().withConnection([&](sqlite::Connection& db) { store().collectionItems().schema().ensureTables(db); });
        store().materialTypes().ensureMaterialTypeSchemaForLegacyMigration();
        addLibrary("A", kOrg, "Main", "2026-01-01T00:00:00Z", 1);
        addLibrary("B", kOrg, "Branch", "2026-01-02T00:00:00Z");
        exec("INSERT INTO membership_plans (id, tenant_id, name, code) VALUES ('P1', ?, 'Gold', 'P1'), "
             "('P2', ?, 'Silver', 'P2')",
             {kOrg, kOrg});
        signInAdministrator(kOrg);
    }

    static std::shared_ptr<testing::FakeClock> clock() {
        static auto shared = std::make_shared<testing::FakeClock>();
        return shared;
    }

    void addHolding(const std::string& id, const std::string& type, const std::string& library = "A",
                    bool deleted = false) {
        exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES (?, ?, ?, 'x', 'x')",
             {"C" + id, "uuid-C" + id, "Title " + id});
        exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, tenant_catalog_id, "
             "catalog_id, material_type_key, created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'x', 'x', ?)",
             {id, id, kOrg, library, "T" + id, "C" + id, type, deleted ? std::optional<std::string>("2026-01-01") : std::nullopt});
    }
    void addCopy(const std::string& id, const std::string& holding, const std::string& metadata = "{}",
                 const std::string& createdAt = "2025-06-01T00:00:00.000Z", const std::string& shelf = "",
                 const std::string& status = "available", const std::string& library = "A") {
        exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, status, shelf_location, "
             "copy_metadata_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'x')",
             {id, "uuid-" + id, kOrg, library, holding, status, shelf, metadata, createdAt});
    }
    // Copies W1 to W`count` of holding H1 in library A, in one statement.
    void addCopiesOfH1(int count) {
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO copies (id, "
             "copy_uuid, tenant_id, library_id, library_catalog_id, status, copy_metadata_json, created_at, updated_at) "
             "SELECT 'W' || i, 'uuid-W' || i, ?, 'A', 'H1', 'available', '{}', '2026-01-01T01:00:00.000Z', 'x' FROM n",
             {count, kOrg});
    }
    // How many copies the count of the copy tallies has walked; -1 once it ended.
    std::int64_t copiesWalked() {
        const auto walked = row("SELECT walked - (SELECT MIN(rowid) - 1 FROM copies) AS n FROM dashboard_tally_walk "
                                "WHERE tally_group = 'copies'");
        return walked ? (*walked)["n"].get<std::int64_t>() : -1;
    }
    void addMember(const std::string& id, const std::string& plan = "P1",
                   const std::optional<std::string>& expiry = std::nullopt,
                   const std::optional<std::string>& status = "active", const std::string& createdAt = "2025-01-01T00:00:00.000Z",
                   const std::string& library = "A") {
        exec("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, status, "
             "membership_expiry_date, created_at, updated_at) VALUES (?, ?, ?, 'MT', ?, ?, ?, ?, ?, 'x')",
             {id, kOrg, "user-" + id, plan, "Member " + id, status, expiry, createdAt});
        exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES (?, ?, ?, ?)",
             {id + "-" + library, kOrg, id, library});
    }
    // `count` events of one type at one time.
    void addEvents(const std::string& type, int count, const std::string& occurredAt, const std::string& library = "A") {
        if (count == 0) return;
        static int serial = 0;
        const std::string prefix = "ev-" + std::to_string(++serial) + "-";
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO circulation_events "
             "(id, event_uuid, tenant_id, library_id, event_type, occurred_at) SELECT ? || i, ? || i, ?, ?, ?, ? FROM n",
             {count, prefix, prefix, kOrg, library, type, occurredAt});
    }
    void addLoan(const std::string& id, const std::string& type, const std::string& dueAt,
                 const std::optional<std::string>& closedAt = std::nullopt) {
        exec("INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, copy_id, member_id, "
             "transaction_type, status, due_at, closed_at, created_at, updated_at) VALUES (?, ?, ?, 'A', ?, 'M', ?, "
             "'active', ?, ?, 'x', 'x')",
             {id, "uuid-" + id, kOrg, "copy-" + id, type, dueAt, closedAt});
    }
    void setZone(const std::string& library, const std::string& zone) {
        exec("UPDATE libraries SET timezone = ? WHERE id = ?", {zone, library});
    }

    Json overview(const std::string& period = "daily", const std::string& library = "A") {
        return store().dashboard().getDashboardOverviewData(std::string(kOrg), library, period);
    }
    // Every tally's rows that count something, in key order.
    Json tallies() {
        Json all = Json::object();
        for (const char* table : {"dashboard_copy_tally", "dashboard_copy_hour_tally", "dashboard_member_tally",
                                  "dashboard_member_hour_tally", "dashboard_event_hour_tally"}) {
            const std::string count = std::string(table).find("event") != std::string::npos ? "events"
                                      : std::string(table).find("member") != std::string::npos ? "members"
                                                                                                : "copies";
            Json rows = Json::array();
            store().withConnection([&](sqlite::Connection& db) {
                for (const auto& row : db.query("SELECT * FROM " + std::string(table) + " WHERE " + count +
                                                " <> 0 ORDER BY 1, 2, 3, 4")) {
                    rows.push_back(row);
                }
            });
            all[table] = rows;
        }
        return all;
    }
    // Takes a trigger of each tally group away, so the next overview counts the tallies again
    // from the rows.
    void forgetTallies() {
        for (const char* table : {"copies", "members", "circulation_events"}) {
            exec("DROP TRIGGER IF EXISTS dashboard_tally_v2_" + std::string(table) + "_update");
        }
    }
};

TEST_F(DashboardModuleTest, AnEmptyLibraryGivesZeroesAFullLabelledSeriesAndNoInsights) {
    const Json map = overview();
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"scope", "kpis", "collection", "membership", "circulation", "accounts",
                                              "insights", "countingFigures", "countingTallies", "generatedAt"}));
    EXPECT_EQ(map["countingFigures"], Json::array());
    EXPECT_EQ(map["scope"], Json::parse(R"({"tenantId":"org-1","libraryIds":["A"],"period":"daily",
        "startDate":"2026-01-01","endDate":"2026-01-01","timezone":"UTC"})"));
    for (const auto& [key, value] : map["kpis"].items()) {
        if (key == "circulationChangePercent") {
            EXPECT_TRUE(value.is_null());
        } else {
            EXPECT_EQ(value, 0) << key;
        }
    }
    EXPECT_EQ(map["collection"], Json::parse(R"({"total":0,"segments":[]})"));
    EXPECT_EQ(map["membership"]["distribution"], Json::array());
    EXPECT_EQ(map["insights"], Json::array());
    const auto& series = map["circulation"]["series"];
    ASSERT_EQ(series.size(), 6u);
    EXPECT_EQ(series[0], Json::parse(R"({"label":"00:00","issues":0,"returns":0,"renewals":0,"reservations":0})"));
    EXPECT_EQ(series[5]["label"], "20:00");
    // No ledger rows: the block is off, named in the organization's currency (the profile's
    // default), never a currency picked from the rows.
    EXPECT_EQ(map["accounts"]["enabled"], false);
    EXPECT_EQ(map["accounts"]["currencyCode"], "USD");
    EXPECT_EQ(map["generatedAt"], "2026-01-01T10:00:00.000Z");
}

TEST_F(DashboardModuleTest, TheChangeAgainstThePreviousWindowDecidesTheTrendInsight) {
    struct Case {
        int previous, current;
        Json change;
        Json insight;  // null: none
    };
    const std::vector<Case> cases{
        {0, 5, nullptr, nullptr},
        {20, 21, 5.0, Json::parse(R"({"key":"circulation_change","severity":"positive","value":5.0})")},
        {20, 19, -5.0, Json::parse(R"({"key":"circulation_change","severity":"warning","value":5.0})")},
        {100, 104, 4.0, nullptr},
    };
    for (const auto& c : cases) {
        exec("DELETE FROM circulation_events");
        addEvents("issue", c.previous, "2025-12-31T10:00:00.000Z");
        addEvents("issue", c.current, "2026-01-01T05:00:00.000Z");
        const Json map = overview();
        const auto& change = map["kpis"]["circulationChangePercent"];
        if (c.change.is_null()) {
            EXPECT_TRUE(change.is_null()) << c.previous << " -> " << c.current;
        } else {
            EXPECT_NEAR(change.get<double>(), c.change.get<double>(), 1e-9) << c.previous << " -> " << c.current;
        }
        EXPECT_EQ(map["insights"], c.insight.is_null() ? Json::array() : Json::array({c.insight}))
            << c.previous << " -> " << c.current;
        EXPECT_EQ(map["kpis"]["circulated"], c.current);
    }
}

TEST_F(DashboardModuleTest, EventsCountFromTheStartInclusiveToTheEndExclusiveInTheirBuckets) {
    addEvents("issue", 1, "2026-01-01T00:00:00.000Z");   // at the start: bucket 0
    addEvents("return", 2, "2026-01-01T09:59:59.999Z");  // 08:00-12:00
    addEvents("renew", 1, "2026-01-01T20:00:00.000Z");   // last bucket
    addEvents("reserve", 1, "2026-01-01T23:59:59.999Z");
    addEvents("issue", 4, "2026-01-02T00:00:00.000Z");   // at the end: not counted
    addEvents("issue", 3, "2026-01-01T12:00:00.000Z", "B");  // another library
    addEvents("lost", 2, "2026-01-01T12:00:00.000Z");    // not a circulation type
    const Json map = overview();
    EXPECT_EQ(map["kpis"]["issues"], 1);
    EXPECT_EQ(map["kpis"]["returns"], 2);
    EXPECT_EQ(map["kpis"]["renewals"], 1);
    EXPECT_EQ(map["kpis"]["reservations"], 1);
    EXPECT_EQ(map["kpis"]["circulated"], 5);
    const auto& series = map["circulation"]["series"];
    EXPECT_EQ(series[0]["issues"], 1);
    EXPECT_EQ(series[2]["returns"], 2);
    EXPECT_EQ(series[5], Json::parse(R"({"label":"20:00","issues":0,"returns":0,"renewals":1,"reservations":1})"));
}

TEST_F(DashboardModuleTest, WeeklyAndYearlyWindowsFollowTheCalendar) {
    clock()->set(at(2026, 1, 4, 12));  // a Sunday
    addEvents("issue", 1, "2025-12-29T00:00:00.000Z");  // Monday six days before
    addEvents("issue", 1, "2025-12-28T23:59:59.999Z");  // the Sunday before: previous week
    Json map = overview("weekly");
    EXPECT_EQ(map["scope"]["startDate"], "2025-12-29");
    EXPECT_EQ(map["scope"]["endDate"], "2026-01-04");
    EXPECT_EQ(map["kpis"]["issues"], 1);
    std::vector<std::string> labels;
    for (const auto& bucket : map["circulation"]["series"]) labels.push_back(bucket["label"]);
    EXPECT_EQ(labels, (std::vector<std::string>{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    EXPECT_EQ(map["circulation"]["series"][0]["issues"], 1);

    // One bucket per calendar month: the last day of January is January's, the 1st of February
    // February's.
    addEvents("return", 1, "2026-01-31T23:00:00.000Z");
    addEvents("return", 2, "2026-02-01T00:00:00.000Z");
    map = overview("yearly");
    labels.clear();
    for (const auto& bucket : map["circulation"]["series"]) labels.push_back(bucket["label"]);
    EXPECT_EQ(labels, (std::vector<std::string>{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                                                "Nov", "Dec"}));
    EXPECT_EQ(map["circulation"]["series"][0]["returns"], 1);
    EXPECT_EQ(map["circulation"]["series"][1]["returns"], 2);
    EXPECT_EQ(map["scope"]["endDate"], "2026-12-31");

    map = overview("monthly");
    EXPECT_EQ(map["circulation"]["series"].size(), 5u);
    EXPECT_EQ(map["circulation"]["series"][4]["label"], "W5");
    EXPECT_EQ(map["scope"]["endDate"], "2026-01-31");
}

TEST_F(DashboardModuleTest, NotArrivedPeriodicalCopiesAreNeverCounted) {
    exec("INSERT INTO collection_material_types (id, tenant_id, material_key, name) VALUES ('t1', ?, 'book', 'Book')",
         {kOrg});
    addHolding("H1", "book");
    addHolding("H2", "journal");
    addHolding("H3", "");
    addHolding("H4", "book", "A", true);  // deleted record: its copies are not holdings
    addCopy("K1", "H1");
    addCopy("K2", "H1", "{}", "2026-01-01T08:00:00.000Z");  // added today
    addCopy("K3", "H2", R"({"periodicalArrivalState":"no_arrival"})", "2026-01-01T08:00:00.000Z");
    addCopy("K4", "H2", R"({"periodicalArrivalState":"received","remarks":"no_arrival was feared"})");
    addCopy("K5", "H2", R"({"remarks":"No arrival recorded for March"})", "2026-01-01T09:00:00.000Z",
            "Not received", "Missing");
    addCopy("K6", "H3");
    addCopy("K7", "H4");
    addCopy("K8", "H1", "{}", "2025-06-01T00:00:00.000Z", "", "available", "B");
    const Json map = overview();
    EXPECT_EQ(map["collection"], Json::parse(R"({"total":4,"segments":[{"key":"book","label":"Book","value":2},
        {"key":"journal","label":"journal","value":1},{"key":"other","label":"Other","value":1}]})"));
    EXPECT_EQ(map["kpis"]["totalItems"], 4);
    EXPECT_EQ(map["kpis"]["itemsAdded"], 1);
}

TEST_F(DashboardModuleTest, MemberFiguresUseTheLibraryDayAndSkipRecoveredPlaceholders) {
    // 20:00 UTC is already 2 January in Kolkata.
    clock()->set(at(2026, 1, 1, 20));
    setZone("A", "Asia/Kolkata");
    addMember("M1", "P1", "2026-01-01");                 // expired yesterday (library day)
    addMember("M2", "P1", "2026-01-02");                 // expiring today: expiring soon
    addMember("M3", "P2", "2026-01-09", "inactive");     // seven days ahead: expiring soon
    addMember("M4", "P2", "2026-01-10", std::nullopt);       // no status reads as active
    addMember("M5", "missing-plan", std::nullopt, "active", "2026-01-01 19:00:00");  // created today (Kolkata)
    addMember("M6", "P1", std::nullopt, "active", "2025-01-01T00:00:00.000Z", "B");
    addMember("M7", "P1");                               // a placeholder recovered from loans
    exec("INSERT INTO legacy_migration_mappings (id, migration_run_id, tenant_id, source_table, source_key, "
         "target_table, target_id, outcome, metadata_json, created_at) VALUES ('lm1', 'run', ?, 'borrowers', '7', "
         "'members', 'M7', 'preserved_with_fallback', '{\"recovered_from_circulation_history\": true}', 'x'), "
         "('lm2', 'run', ?, 'borrowers', '1', 'members', 'M1', 'preserved_with_fallback', "
         "'{\"note\":\"\\\"recovered_from_circulation_history\\\":true\"}', 'x')",
         {kOrg, kOrg});
    const Json map = overview();
    EXPECT_EQ(map["scope"]["startDate"], "2026-01-02");
    EXPECT_EQ(map["scope"]["timezone"], "Asia/Kolkata");
    const auto& members = map["membership"];
    EXPECT_EQ(members["total"], 5);
    EXPECT_EQ(members["active"], 4);
    EXPECT_EQ(members["inactive"], 1);
    EXPECT_EQ(members["expired"], 1);
    EXPECT_EQ(members["expiringSoon"], 2);
    EXPECT_EQ(members["new"], 1);
    EXPECT_EQ(members["distribution"], Json::parse(R"([{"label":"Gold","value":2},{"label":"Silver","value":2},
        {"label":"Unassigned","value":1}])"));
    EXPECT_EQ(map["insights"], Json::parse(R"([{"key":"expiring_members","severity":"warning","value":2}])"));
}

// The tallies the triggers keep through every kind of write equal a count from the rows.
TEST_F(DashboardModuleTest, TalliesKeptThroughWritesEqualACountFromTheRows) {
    exec("INSERT INTO collection_material_types (id, tenant_id, material_key, name) VALUES ('t1', ?, 'book', 'Book')",
         {kOrg});
    overview();  // the triggers are in place before any row
    addHolding("H1", "book");
    addHolding("H2", "journal");
    addHolding("H3", "map", "B");
    for (int i = 1; i <= 6; ++i) addCopy("K" + std::to_string(i), i % 2 ? "H1" : "H2", "{}", "2026-01-01T0" + std::to_string(i) + ":30:00.000Z");
    addCopy("K7", "H3", "{}", "2026-01-01T01:00:00.000Z", "", "available", "B");
    addCopy("K8", "H1", "{}", "2026-01-01T01:00:00.000Z", "", "available", "B");  // library differs from its holding's
    for (int i = 1; i <= 5; ++i) {
        addMember("M" + std::to_string(i), i % 2 ? "P1" : "P2", "2026-01-0" + std::to_string(i), "active",
                  "2026-01-01T0" + std::to_string(i) + ":00:00.000Z");
    }
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES ('M1-B', ?, 'M1', 'B')", {kOrg});
    addEvents("issue", 3, "2026-01-01T02:00:00.000Z");
    addEvents("Return", 2, "2026-01-01T03:00:00.000Z");

    // Copies: placeholders, deletions, moves; catalogue rows: type, deletion and restoration.
    exec("UPDATE copies SET copy_metadata_json = '{\"periodicalArrivalState\":\"no_arrival\"}' WHERE id = 'K2'");
    exec("UPDATE copies SET deleted_at = '2026-01-01' WHERE id = 'K3'");
    exec("UPDATE copies SET library_catalog_id = 'H2' WHERE id = 'K5'");
    exec("UPDATE copies SET status = 'issued', created_at = '2026-01-01T07:00:00.000Z' WHERE id = 'K6'");
    exec("UPDATE copies SET library_id = 'A' WHERE id = 'K8'");
    exec("DELETE FROM copies WHERE id = 'K1'");
    exec("UPDATE library_catalogs SET material_type_key = NULL WHERE id = 'H2'");
    exec("UPDATE library_catalogs SET deleted_at = '2026-01-01' WHERE id = 'H3'");
    exec("UPDATE library_catalogs SET deleted_at = NULL WHERE id = 'H3'");
    exec("UPDATE library_catalogs SET library_id = 'A' WHERE id = 'H3'");
    addHolding("H4", "book");
    addCopy("K9", "H4");
    exec("DELETE FROM library_catalogs WHERE id = 'H4'");
    // Members: plan, status, expiry and creation changes, links moved and removed.
    exec("UPDATE members SET membership_plan_id = 'P2', status = 'Inactive' WHERE id = 'M1'");
    exec("UPDATE members SET membership_expiry_date = NULL, created_at = '2026-01-01 09:00:00' WHERE id = 'M2'");
    exec("UPDATE member_libraries SET library_id = 'B' WHERE id = 'M3-A'");
    exec("DELETE FROM member_libraries WHERE id = 'M4-A'");
    exec("DELETE FROM members WHERE id = 'M5'");
    exec("UPDATE members SET full_name = 'Renamed' WHERE id = 'M1'");
    // Events: type, time, library; deletions.
    exec("UPDATE circulation_events SET event_type = 'renew' WHERE id IN (SELECT id FROM circulation_events WHERE "
         "event_type = 'issue' LIMIT 1)");
    exec("UPDATE circulation_events SET occurred_at = '2026-01-01T05:59:59.000Z' WHERE event_type = 'Return'");
    exec("UPDATE circulation_events SET library_id = 'B' WHERE id IN (SELECT id FROM circulation_events WHERE "
         "event_type = 'issue' LIMIT 1)");
    exec("DELETE FROM circulation_events WHERE event_type = 'renew'");

    const Json kept = tallies();
    const Json keptOverview = overview("monthly");
    EXPECT_EQ(keptOverview["collection"]["total"], 4);  // K4, K5, K6 and K8
    EXPECT_EQ(keptOverview["membership"]["total"], 2);  // M1 and M2
    forgetTallies();
    EXPECT_EQ(overview("monthly"), keptOverview);
    EXPECT_EQ(tallies(), kept);
}

// Hours that a window or bucket boundary cuts (Kathmandu's clock is 5:45 ahead of UTC) are read
// from the rows, so an event a millisecond either side of a boundary lands on its own side; the
// stored text decides, as ever (a blank sorts before "T").
TEST_F(DashboardModuleTest, BoundariesInsideAnHourCountToTheMillisecond) {
    clock()->set(at(2026, 1, 1, 10));
    setZone("A", "Asia/Kathmandu");  // today runs from 2025-12-31T18:15Z to 2026-01-01T18:15Z
    addHolding("H1", "book");
    for (const bool countedFromRows : {false, true}) {
        SCOPED_TRACE(countedFromRows ? "counted from the rows" : "kept by the triggers");
        exec("DELETE FROM circulation_events");
        exec("DELETE FROM copies");
        exec("DELETE FROM member_libraries");
        exec("DELETE FROM members");
        overview();
        addEvents("issue", 1, "2025-12-31T18:14:59.999Z");   // window before
        addEvents("issue", 1, "2025-12-31T18:15:00.000Z");   // bucket 00:00
        addEvents("return", 1, "2025-12-31T18:59:00.000Z");  // same cut hour, bucket 00:00
        addEvents("renew", 3, "2025-12-31T20:00:00.000Z");   // a whole hour
        addEvents("reserve", 1, "2025-12-31T22:14:59.999Z"); // bucket 00:00
        addEvents("reserve", 1, "2025-12-31T22:15:00.000Z"); // bucket 04:00
        addEvents("issue", 1, "2026-01-01T18:14:59.999Z");   // bucket 20:00
        addEvents("issue", 1, "2026-01-01T18:15:00.000Z");   // tomorrow
        addEvents("return", 1, "2025-12-30T18:15:00.000Z");  // first moment of the window before
        addEvents("return", 1, "2025-12-30T18:14:59.999Z");  // before that
        addEvents("renew", 1, "2025-12-31 19:00:00");        // sorts before the window start
        addCopy("K1", "H1", "{}", "2025-12-31T18:14:59.999Z");
        addCopy("K2", "H1", "{}", "2025-12-31T18:15:00.000Z");
        addCopy("K3", "H1", "{}", "2025-12-31T20:00:00.000Z");
        addCopy("K4", "H1", R"({"periodicalArrivalState":"no_arrival"})", "2025-12-31T18:20:00.000Z");
        addCopy("K5", "H1", "{}", "2026-01-01T18:15:00.000Z");
        addMember("M1", "P1", std::nullopt, "active", "2025-12-31T18:14:59.999Z");
        addMember("M2", "P1", std::nullopt, "active", "2025-12-31 18:30:00");  // read as 18:30 with a "T"
        addMember("M3", "P1", std::nullopt, "active", "2025-12-31T21:00:00.000Z");
        addMember("M4", "P1", std::nullopt, "active", "2026-01-01T18:15:00.000Z");
        if (countedFromRows) forgetTallies();

        const Json map = overview();
        EXPECT_EQ(map["scope"]["startDate"], "2026-01-01");
        EXPECT_EQ(map["kpis"]["issues"], 2);
        EXPECT_EQ(map["kpis"]["returns"], 1);
        EXPECT_EQ(map["kpis"]["renewals"], 3);
        EXPECT_EQ(map["kpis"]["reservations"], 2);
        // 8 against 3 (an issue, a return and the blank-separated renewal) before.
        EXPECT_NEAR(map["kpis"]["circulationChangePercent"].get<double>(), 500.0 / 3.0, 1e-9);
        const auto& series = map["circulation"]["series"];
        EXPECT_EQ(series[0], Json::parse(R"({"label":"00:00","issues":1,"returns":1,"renewals":3,"reservations":1})"));
        EXPECT_EQ(series[1], Json::parse(R"({"label":"04:00","issues":0,"returns":0,"renewals":0,"reservations":1})"));
        EXPECT_EQ(series[5], Json::parse(R"({"label":"20:00","issues":1,"returns":0,"renewals":0,"reservations":0})"));
        EXPECT_EQ(map["kpis"]["itemsAdded"], 2);
        EXPECT_EQ(map["membership"]["new"], 2);
    }
}

TEST_F(DashboardModuleTest, OpenLoansGiveBorrowedOverdueAndReservationInsightsInOrder) {
    addLoan("L1", "issue", "2025-12-31T00:00:00.000Z");
    addLoan("L2", "Renewal", "2026-01-01T09:59:59.999Z");
    addLoan("L3", "issue", "2025-12-01T00:00:00.000Z");
    addLoan("L4", "issue", "2026-01-05T00:00:00.000Z");
    addLoan("L5", "issue", "2025-12-01T00:00:00.000Z", "2025-12-02T00:00:00.000Z");  // closed
    addLoan("R1", "reservation", "2026-01-03T00:00:00.000Z");
    addLoan("R2", "reservation", "2025-12-03T00:00:00.000Z");
    const Json map = overview();
    EXPECT_EQ(map["kpis"]["currentlyBorrowed"], 4);
    EXPECT_EQ(map["kpis"]["overdue"], 3);
    EXPECT_EQ(map["circulation"]["activeReservations"], 2);
    EXPECT_EQ(map["insights"], Json::parse(R"([{"key":"overdue","severity":"critical","value":3},
        {"key":"reservations","severity":"info","value":2}])"));
}

TEST_F(DashboardModuleTest, LoansEndedByTheirStatusAloneAreNeitherBorrowedNorOverdue) {
    addLoan("L1", "issue", "2025-12-31T00:00:00.000Z");
    // Converted history that records no end date: closed_at stays empty.
    addLoan("H1", "issue", "2025-12-01T00:00:00.000Z");
    addLoan("H2", "renewal", "2025-12-01T00:00:00.000Z");
    exec("UPDATE circulation_transactions SET status = 'returned' WHERE id = 'H1'");
    exec("UPDATE circulation_transactions SET status = 'HISTORICAL' WHERE id = 'H2'");
    const Json map = overview();
    EXPECT_EQ(map["kpis"]["currentlyBorrowed"], 1);
    EXPECT_EQ(map["kpis"]["overdue"], 1);
}

TEST_F(DashboardModuleTest, TheAccountsBlockAddsOnlyTheOrganizationsCurrency) {
    exec("INSERT INTO library_info (name, currency_code) VALUES ('Org', 'BDT')");
    const auto post = [&](const std::string& id, const std::string& direction, int amount, const std::string& currency,
                          const std::string& date, const std::string& status = "posted") {
        exec("INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, amount_minor, "
             "currency_code, transaction_date, source_type, source_id, description, status, responsible_by, "
             "occurred_at, created_at, updated_at) VALUES (?, ?, 'A', 'payment', ?, ?, ?, ?, 'manual', ?, 'd', ?, "
             "'admin', 'x', 'x', 'x')",
             {id, kOrg, direction, amount, currency, date, id, status});
    };
    post("T1", "income", 1500, "BDT", "2026-01-01");
    post("T2", "income", 99900, "USD", "2026-01-01");  // another currency: not added
    post("T3", "expense", 700, "bdt", "2026-01-01");
    post("T4", "expense", 300, "BDT", "2025-12-31");   // before the window
    post("T5", "income", 200, "BDT", "2026-01-01", "cancelled");
    exec("INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, party_name, invoice_date, "
         "currency_code, subtotal_minor, total_minor, balance_minor, status, description, created_by, updated_by, "
         "created_at, updated_at) VALUES ('I1', ?, 'A', 'INV-1', 'P', '2026-01-01', 'BDT', 900, 900, 400, 'partial', "
         "'d', 'a', 'a', 'x', 'x'), ('I2', ?, 'A', 'INV-2', 'P', '2026-01-01', 'BDT', 900, 900, 900, 'paid', 'd', 'a', "
         "'a', 'x', 'x')",
         {kOrg, kOrg});
    EXPECT_EQ(overview()["accounts"], Json::parse(R"({"enabled":true,"currencyCode":"BDT","collectedMinor":1500,
        "expenseMinor":700,"outstandingMinor":400})"));

    // Without the accounts permission the block is off and carries no amounts.
    store().setCurrentActorContext(false, {"A"}, std::string("staff-uuid"),
                                   std::vector<std::string>{"menu.dashboard.view"}, std::string(kOrg));
    EXPECT_EQ(overview()["accounts"], Json::parse(R"({"enabled":false,"currencyCode":"BDT"})"));

    // A store without the ledger keeps the block off.
    signInAdministrator(kOrg);
    exec("DROP TABLE account_transactions");
    EXPECT_EQ(overview()["accounts"], Json::parse(R"({"enabled":false,"currencyCode":"BDT"})"));
}

TEST_F(DashboardModuleTest, TheActorNeedsTheDashboardPermissionAndTheLibrary) {
    struct Case {
        std::vector<std::string> libraries;
        std::vector<std::string> permissions;
        bool allowed;
    };
    for (const auto& c : std::vector<Case>{{{"A"}, {"menu.dashboard.view"}, true},
                                           {{"A"}, {"menu.members.view"}, false},
                                           {{"B"}, {"menu.dashboard.view"}, false},
                                           {{}, {}, false}}) {
        store().setCurrentActorContext(false, c.libraries, std::string("staff-uuid"), c.permissions, std::string(kOrg));
        if (c.allowed) {
            EXPECT_NO_THROW(overview());
        } else {
            EXPECT_THROW(overview(), StateError);
        }
    }
    signInAdministrator(kOrg);
    EXPECT_THROW(store().dashboard().getDashboardOverviewData(std::string("org-2"), "A", "daily"), StateError);
    EXPECT_THROW(overview("daily", "  "), StateError);
}

TEST_F(DashboardModuleTest, TheZoneFallsBackToTheMainLibraryThenTheProfileThenUtc) {
    clock()->set(at(2026, 1, 1, 20));
    setZone("A", "Asia/Kolkata");
    EXPECT_EQ(overview("daily", "B")["scope"]["timezone"], "Asia/Kolkata");
    EXPECT_EQ(overview("daily", "B")["scope"]["startDate"], "2026-01-02");
    setZone("A", "");
    exec("INSERT INTO library_info (name, timezone) VALUES ('Org', 'America/New_York')");
    EXPECT_EQ(overview("daily", "B")["scope"]["timezone"], "America/New_York");
    // A misspelt zone counts in UTC but still shows the stored name.
    setZone("B", "Mars/Olympus_Mons");
    const Json map = overview("daily", "B");
    EXPECT_EQ(map["scope"]["timezone"], "Mars/Olympus_Mons");
    EXPECT_EQ(map["scope"]["startDate"], "2026-01-01");
}


// A store without its tallies: the desk's summary answers at once with the tally figures
// counting, and the count walks the rows a few at a time while copies, members and events are
// written in ranges walked and not yet walked; each row ends counted once, as a whole recount has it.
TEST_F(DashboardModuleTest, TalliesCountedInRangesWhileRowsChangeEqualACountFromTheRows) {
    overview();
    addHolding("H1", "book");
    addHolding("H2", "journal", "B");
    for (int i = 1; i <= 8; ++i) addCopy("K" + std::to_string(i), i % 3 ? "H1" : "H2", "{}", "2026-01-01T01:00:00.000Z", "", "available", i % 3 ? "A" : "B");
    for (int i = 1; i <= 6; ++i) addMember("M" + std::to_string(i), i % 2 ? "P1" : "P2", "2026-02-01");
    addEvents("issue", 5, "2026-01-01T02:00:00.000Z");
    forgetTallies();

    auto& desk = store().collectionItems().circulation();
    const Json first = desk.getCirculationManagerSummary(kOrg, "A");
    EXPECT_EQ(first["countingFigures"],
              Json::parse(R"(["totalCollection","totalPeriodicals","totalMembers","activeMembers","expiredMemberships"])"));
    EXPECT_TRUE(first["totalCollection"].is_null());
    EXPECT_EQ(first["countingTallies"].dump(), R"(["copies","events","members"])");
    const auto walk = [&](std::int64_t rows) {
        bool more = false;
        store().executeTransaction([&](sqlite::Connection& db) { more = dashboard::walkDashboardTallies(db, rows); });
        return more;
    };
    ASSERT_TRUE(walk(3));  // copies K1-K3 walked
    addCopy("K9", "H1");                                            // past the mark: counted once walked
    exec("UPDATE copies SET deleted_at = '2026-01-01' WHERE id = 'K2'");  // walked
    exec("UPDATE copies SET deleted_at = '2026-01-01' WHERE id = 'K6'");  // not yet walked
    exec("DELETE FROM copies WHERE id = 'K1'");
    exec("UPDATE library_catalogs SET material_type_key = 'map' WHERE id = 'H1'");  // moves walked and unwalked copies
    ASSERT_TRUE(walk(3));
    addCopy("K10", "H2", "{}", "2026-01-01T01:00:00.000Z", "", "available", "B");
    for (int step = 1; walk(3); ++step) {
        // Members and events change mid-walk too.
        if (step == 3) {
            exec("UPDATE members SET membership_plan_id = 'P2', status = 'blocked' WHERE id = 'M1'");
            exec("DELETE FROM member_libraries WHERE id = 'M6-A'");
            addMember("M7");
            addEvents("return", 2, "2026-01-01T03:00:00.000Z");
        }
    }
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM dashboard_tally_walk")[0]["n"], 0);
    const Json walked = tallies();
    const Json summary = desk.getCirculationManagerSummary(kOrg, "A");
    EXPECT_EQ(summary["countingFigures"], Json::array());
    EXPECT_EQ(summary["totalCollection"], 5);  // K4, K5, K7, K8 and K9 of library A
    EXPECT_EQ(summary["totalMembers"], 6);
    forgetTallies();
    overview();  // counts them again in one range
    EXPECT_EQ(tallies(), walked);
}

// A store whose tallies are missing (filled by a migration or import): the first overview answers
// after a few short ranges, its tally figures counting and the loan figures read at once; the
// rest is walked range by range while copies are added and removed on both sides of the mark,
// and the finished figures equal a count of the whole rows in one go.
TEST_F(DashboardModuleTest, AnOverviewWithoutTalliesAnswersAtOnceAndTheWalkedCountEqualsARecount) {
    addHolding("H1", "book");
    addHolding("H2", "journal");
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) INSERT INTO copies (id, "
         "copy_uuid, tenant_id, library_id, library_catalog_id, status, copy_metadata_json, created_at, updated_at) "
         "SELECT 'W' || i, 'uuid-W' || i, ?, 'A', CASE WHEN i % 4 = 0 THEN 'H2' ELSE 'H1' END, 'available', '{}', "
         "'2026-01-01T01:00:00.000Z', 'x' FROM n",
         {kOrg});
    for (int i = 1; i <= 5; ++i) addMember("M" + std::to_string(i));
    addEvents("issue", 3, "2026-01-01T02:00:00.000Z");
    addLoan("L1", "issue", "2025-12-30T00:00:00.000Z");
    forgetTallies();

    const Json first = overview();
    EXPECT_EQ(first["countingTallies"], Json::parse(R"(["copies","events","members"])"));
    EXPECT_TRUE(first["kpis"]["totalItems"].is_null());
    EXPECT_TRUE(first["membership"]["total"].is_null());
    EXPECT_TRUE(first["kpis"]["issues"].is_null());
    EXPECT_EQ(first["collection"]["segments"], Json::array());
    EXPECT_EQ(first["circulation"]["series"], Json::array());
    EXPECT_EQ(first["kpis"]["overdue"], 1);  // not from a tally: shown at once
    const auto& named = first["countingFigures"];
    EXPECT_NE(std::find(named.begin(), named.end(), "kpis.totalItems"), named.end());
    EXPECT_NE(std::find(named.begin(), named.end(), "circulation.series"), named.end());
    EXPECT_EQ(std::find(named.begin(), named.end(), "kpis.overdue"), named.end());

    const auto walk = [&] {
        bool more = false;
        store().executeTransaction([&](sqlite::Connection& db) { more = dashboard::walkDashboardTallies(db, 400); });
        return more;
    };
    ASSERT_TRUE(walk());
    addCopy("N1", "H1", "{}", "2026-01-01T01:00:00.000Z");  // past the mark: counted when walked
    exec("DELETE FROM copies WHERE id = 'W2'");             // walked
    exec("UPDATE copies SET deleted_at = 'x' WHERE id = 'W3999'");  // not yet walked
    for (int step = 0; walk(); ++step) {
        if (step == 0) addCopy("N2", "H2", "{}", "2026-01-01T01:00:00.000Z");
    }
    const Json walked = tallies();
    const Json done = overview();
    EXPECT_EQ(done["countingFigures"], Json::array());
    EXPECT_EQ(done["countingTallies"], Json::array());
    EXPECT_EQ(done["kpis"]["totalItems"], 4000);  // 4000 + N1 + N2 - W2 - W3999
    EXPECT_EQ(done["kpis"]["issues"], 3);
    EXPECT_EQ(done["membership"]["total"], 5);

    forgetTallies();
    store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
    EXPECT_EQ(tallies(), walked);
    EXPECT_EQ(overview(), done);
}

// A range cut short by its time share: the walk counts it in eighths and stops after the first one
// past the share, leaving the rest to the next range; reading a range ahead writes nothing. The
// walker itself, reading ahead on a connection of its own and committing without waiting for the
// disk, ends with the figures a recount in one go gives.
TEST_F(DashboardModuleTest, ARangeWhoseTimeIsSpentEndsAtAnEighthAndTheWalkerCountsAllOnce) {
    addHolding("H1", "book");
    addCopiesOfH1(800);
    for (int i = 1; i <= 5; ++i) addMember("M" + std::to_string(i));
    addEvents("issue", 3, "2026-01-01T02:00:00.000Z");
    forgetTallies();
    store().collectionItems().circulation().getCirculationManagerSummary(kOrg, "A");
    const auto mark = [&] { return copiesWalked(); };
    ASSERT_EQ(mark(), 0);
    auto reader = store().openPortableDatabase(*store().databasePath(), true, true);
    const auto ahead = dashboard::countDashboardTalliesAhead(reader, 800);
    ASSERT_TRUE(ahead);
    EXPECT_EQ(ahead->group, "copies");
    EXPECT_EQ(mark(), 0);
    EXPECT_EQ(row("SELECT COUNT(*) AS n FROM dashboard_copy_tally")->at("n"), 0);

    const auto walk = [&](std::int64_t rows, int spentAfter) {
        int pieces = 0;
        store().executeTransaction([&](sqlite::Connection& db) {
            dashboard::walkDashboardTallies(db, rows, [&] { return ++pieces >= spentAfter; });
        });
        return pieces;
    };
    struct Case {
        std::int64_t rows;
        int spentAfter;
        int pieces;
        std::int64_t mark;
    };
    for (const Case& step : {Case{800, 1, 1, 100}, Case{160, 3, 3, 160}, Case{800, 100, 8, -1}}) {
        SCOPED_TRACE(step.rows);
        EXPECT_EQ(walk(step.rows, step.spentAfter), step.pieces);
        EXPECT_EQ(mark(), step.mark);
    }

    const auto work = std::make_shared<ManualBackgroundExecutor>();
    const auto walker = std::make_shared<dashboard::DashboardTallyWalker>(store(), work);
    walker->start();
    EXPECT_GT(work->drain(), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM dashboard_tally_walk")[0]["n"], 0);
    const Json walked = tallies();
    forgetTallies();
    store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
    EXPECT_EQ(tallies(), walked);
    EXPECT_EQ(walked["dashboard_copy_tally"][0]["copies"], 800);
}

// Every connection opened while it is set traces its range counts (the statements reading the
// walked table NOT INDEXED) with the nice value of the thread that runs them, and counts the
// statements that read the copies' report tally index.
std::mutex countingNicesMutex;
std::vector<int> countingNices;
std::atomic<int> indexSliceStatements{0};

int traceCountingNice(unsigned, void*, void*, void* sql) {
    const std::string_view text(static_cast<const char*>(sql));
    if (text.find("NOT INDEXED") != std::string_view::npos) {
        std::lock_guard lock(countingNicesMutex);
        countingNices.push_back(currentThreadNice());
    }
    if (text.find("INDEXED BY idx_copies_report_tally") != std::string_view::npos) ++indexSliceStatements;
    return 0;
}

int traceCountsOnOpen(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceCountingNice, nullptr);
    return SQLITE_OK;
}

// The walker's readers count below the priority of the thread the walk runs on, so that once
// their pages are cached they give the processors to the desk; the walk's own thread, which adds
// their counts holding the store, keeps its priority.
TEST_F(DashboardModuleTest, TheWalkersReadersCountBelowTheWalksOwnPriority) {
    addHolding("H1", "book");
    addCopiesOfH1(300);
    forgetTallies();
    store().collectionItems().circulation().getCirculationManagerSummary(kOrg, "A");
    const int walkNice = currentThreadNice();
    if (walkNice >= 10) GTEST_SKIP() << "the tests run as low as the readers would";
    countingNices.clear();
    const auto traced = reinterpret_cast<void (*)()>(traceCountsOnOpen);
    sqlite3_auto_extension(traced);
    const auto work = std::make_shared<ManualBackgroundExecutor>();
    const auto walker = std::make_shared<dashboard::DashboardTallyWalker>(store(), work);
    walker->start();
    EXPECT_GT(work->drain(), 0);
    walker->stop();
    sqlite3_cancel_auto_extension(traced);
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM dashboard_tally_walk")[0]["n"], 0);
    ASSERT_FALSE(countingNices.empty()) << "no range was read ahead";
    for (const int nice : countingNices) EXPECT_GT(nice, walkNice);
    EXPECT_EQ(currentThreadNice(), walkNice);
}

// Counts read ahead on a connection of their own are added only while nothing was committed since
// their reading began: a copy written inside their range, a write anywhere else, or their own
// addition once made leaves them unwritten, the range then counted as it stands; consecutive
// ranges read at once are added in their order only. The walk ends with the figures of a recount
// in one go.
TEST_F(DashboardModuleTest, CountsReadAheadAreAddedOnlyWhenNothingWasWrittenSinceTheirReading) {
    addHolding("H1", "book");
    addCopiesOfH1(600);
    addMember("M1");
    forgetTallies();
    store().collectionItems().circulation().getCirculationManagerSummary(kOrg, "A");
    const auto mark = [&] { return copiesWalked(); };
    auto reader = store().openPortableDatabase(*store().databasePath(), true, true);
    const auto add = [&](const dashboard::DashboardTalliesReadAhead& ahead) {
        std::optional<bool> left;
        store().executeTransaction(
            [&](sqlite::Connection& db) { left = dashboard::addDashboardTalliesReadAhead(db, reader, ahead); });
        return left;
    };
    struct Case {
        const char* meanwhile;
        std::function<void()> write;
        bool added;
        std::int64_t markAfter;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, true, 100},
        {"a copy of the range deleted", [&] { exec("UPDATE copies SET deleted_at = 'x' WHERE id = 'W150'"); }, false, 100},
        {"a copy added past the range", [&] { addCopy("N1", "H1", "{}", "2026-01-01T01:00:00.000Z"); }, false, 100},
        {"a member's plan changed", [&] { exec("UPDATE members SET membership_plan_id = 'P2' WHERE id = 'M1'"); }, false, 100},
        {"nothing again", [] {}, true, 200},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.meanwhile);
        const Json before = tallies();
        const auto ahead = dashboard::countDashboardTalliesAhead(reader, 100);
        ASSERT_TRUE(ahead);
        step.write();
        const auto left = add(*ahead);
        EXPECT_EQ(left.has_value(), step.added);
        if (!step.added) EXPECT_EQ(tallies(), before);
        EXPECT_EQ(mark(), step.markAfter);
        // Added once: their own commit refuses them a second time.
        if (step.added) EXPECT_FALSE(add(*ahead));
    }
    // Two readers count the next two ranges at once: the later one is added only after the first.
    auto second = store().openPortableDatabase(*store().databasePath(), true, true);
    for (bool laterFirst = true;; laterFirst = false) {
        const auto next = dashboard::countDashboardTalliesAhead(reader, 150);
        if (!next) break;
        const auto after = dashboard::countDashboardTalliesAhead(second, 150, 150);
        ASSERT_TRUE(after);
        store().executeTransaction([&](sqlite::Connection& db) {
            if (laterFirst) EXPECT_FALSE(dashboard::addDashboardTalliesReadAhead(db, second, *after));
            const auto left = dashboard::addDashboardTalliesReadAhead(db, reader, *next);
            ASSERT_TRUE(left);
            // Past the end of its group once the first range ends it.
            EXPECT_EQ(dashboard::addDashboardTalliesReadAhead(db, second, *after).has_value(), next->upTo < next->last);
        });
    }
    const Json walked = tallies();
    EXPECT_EQ(walked["dashboard_copy_tally"][0]["copies"], 600);  // 600 + N1 - W150
    forgetTallies();
    store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
    EXPECT_EQ(tallies(), walked);
}


// The copies counted at once from one state of the store through their covering indexes, on a
// connection of their own, while copies and holdings are written after that state was taken: the
// counts are added once and the tallies end as a recount in one go has them; a count begun again
// meanwhile refuses them, and one whose walker went away is counted again by the next walk. The
// copies are of holdings of two types and a deleted one, in both libraries, a few without a
// creation time, deleted, in a library their holding is not in, or placeholders of issues that
// never arrived.
TEST_F(DashboardModuleTest, CopiesCountedAtOnceFromOneStateEqualARecountWhateverIsWrittenMeanwhile) {
    overview();  // the dashboard's own indexes, made once
    addHolding("H1", "book");
    addHolding("H2", "journal");
    addHolding("H3", "map", "B");
    addHolding("H4", "book", "A", true);
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO copies (id, "
         "copy_uuid, tenant_id, library_id, library_catalog_id, status, copy_metadata_json, created_at, updated_at, "
         "deleted_at) SELECT 'S' || i, 'uuid-S' || i, ?, CASE WHEN i % 4 = 2 OR i % 50 = 0 THEN 'B' ELSE 'A' END, "
         "'H' || (1 + i % 4), 'available', CASE WHEN i % 7 = 0 THEN '{\"periodicalArrivalState\":\"no_arrival\"}' "
         "ELSE '{}' END, CASE WHEN i % 11 = 0 THEN NULL ELSE '2026-01-0' || (1 + i % 5) || 'T' || printf('%02d', i % 24) "
         "|| ':00:00.000Z' END, 'x', CASE WHEN i % 13 = 0 THEN 'x' END FROM n",
         {kOrg});
    addMember("M1");
    auto reader = store().openPortableDatabase(*store().databasePath(), true, true);
    struct Case {
        const char* meanwhile;
        std::function<void()> write;
        bool added;  // false: the counts are refused
        bool walkerGone = false;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, true},
        {"copies and holdings written",
         [&] {
             addCopy("N1", "H1", "{}", "2026-02-01T05:00:00.000Z");
             addCopy("N2", "H3", "{}", "2026-01-02T03:00:00.000Z", "", "available", "B");
             exec("DELETE FROM copies WHERE id IN ('S5', 'S1999')");
             exec("UPDATE copies SET deleted_at = 'x' WHERE id IN ('S9', 'S1998')");
             exec("UPDATE copies SET copy_metadata_json = '{}' WHERE id = 'S1995'");
             exec("UPDATE copies SET copy_metadata_json = '{\"periodicalArrivalState\":\"no_arrival\"}' WHERE id = 'S1997'");
             exec("UPDATE copies SET library_catalog_id = 'H2', created_at = '2026-03-01T00:00:00.000Z' WHERE id = 'S1993'");
             exec("UPDATE library_catalogs SET material_type_key = 'map' WHERE id = 'H2'");
             exec("UPDATE library_catalogs SET deleted_at = NULL WHERE id = 'H4'");
         },
         true},
        {"the count begun again",
         [&] {
             forgetTallies();
             store().collectionItems().circulation().getCirculationManagerSummary(kOrg, "A");
         },
         false},
        {"its walker gone", [] {}, false, true},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.meanwhile);
        forgetTallies();
        store().collectionItems().circulation().getCirculationManagerSummary(kOrg, "A");
        // A first range walked with the store held: the snapshot counts the copies past it.
        store().executeTransaction([&](sqlite::Connection& db) { dashboard::walkDashboardTallies(db, 300); });
        ASSERT_EQ(copiesWalked(), 300);
        const std::int64_t token = dashboard::newCopyTallySnapshotToken();
        std::optional<std::int64_t> after;
        store().executeTransaction([&](sqlite::Connection& db) {
            after = dashboard::copyTallySnapshotMark(db);
            reader.execute("BEGIN");
            reader.queryValue("SELECT COUNT(*) FROM dashboard_tally_walk");
            dashboard::markCopyTallySnapshot(db, token);
        });
        ASSERT_TRUE(after) << Json(rows("SELECT name, sql FROM sqlite_master WHERE name LIKE 'idx_copies_%'")).dump();
        step.write();
        // A range with the store held leaves a live count to its walker and walks the other groups;
        // then none is left to it (unless the count was begun again).
        bool others = true;
        for (int range = 0; range < 3 && others; ++range) {
            store().executeTransaction([&](sqlite::Connection& db) { others = dashboard::walkDashboardTallies(db, 300); });
        }
        if (step.added || step.walkerGone) {
            EXPECT_FALSE(others);
            EXPECT_EQ(Json(rows("SELECT tally_group FROM dashboard_tally_walk")).dump(), R"([{"tally_group":"copies"}])");
        }
        std::vector<std::vector<std::vector<sqlite::Value>>> samples;
        for (int first = 0; first < 12; first += 4) samples.push_back(dashboard::sampleCopyTallyKeys(reader, *after, first, 4, 12));
        std::vector<std::vector<sqlite::Value>> keys;
        for (const auto& some : samples) keys.insert(keys.end(), some.begin(), some.end());
        dashboard::DashboardTallyCounts counts(2);
        std::vector<std::int64_t> counted;
        for (const auto slice : {dashboard::CopyTallySlice::byType, dashboard::CopyTallySlice::byHour}) {
            const auto bounds = dashboard::copyTallySliceBounds(keys, slice);
            EXPECT_GE(bounds.size(), slice == dashboard::CopyTallySlice::byType ? 2u : 6u);
            for (std::size_t at = 0; at <= bounds.size(); ++at) {
                const auto some = dashboard::countCopyTallySlice(reader, slice, *after, at ? &bounds[at - 1] : nullptr,
                                                                 at < bounds.size() ? &bounds[at] : nullptr, counted);
                for (std::size_t tally = 0; tally < 2; ++tally) {
                    counts[tally].insert(counts[tally].end(), some[tally].begin(), some[tally].end());
                }
            }
            std::sort(counted.begin(), counted.end());
        }
        reader.execute("COMMIT");
        if (step.walkerGone) {
            dashboard::endCopyTallySnapshotToken(token);
        } else {
            std::optional<bool> left;
            store().executeTransaction([&](sqlite::Connection& db) { left = dashboard::addCopyTallySnapshot(db, token, counts); });
            EXPECT_EQ(left.has_value(), step.added);
            dashboard::endCopyTallySnapshotToken(token);
        }
        bool more = true;
        while (more) {
            store().executeTransaction([&](sqlite::Connection& db) { more = dashboard::walkDashboardTallies(db, 300); });
        }
        const Json walked = tallies();
        forgetTallies();
        store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
        EXPECT_EQ(walked, tallies());
        EXPECT_FALSE(walked["dashboard_copy_tally"].empty());
    }
}

// The walker counts the copies at once through their indexes on its own connections, and the
// members and events in ranges: the figures equal a recount in one go.
TEST_F(DashboardModuleTest, TheWalkerCountsTheCopiesAtOnceAndTheRestInRanges) {
    overview();  // the dashboard's own indexes, made once
    addHolding("H1", "book");
    addCopiesOfH1(3000);
    addCopy("P1", "H1", "{\"periodicalArrivalState\":\"no_arrival\"}", "2026-01-01T01:00:00.000Z");
    for (int i = 1; i <= 5; ++i) addMember("M" + std::to_string(i));
    addEvents("issue", 3, "2026-01-01T02:00:00.000Z");
    forgetTallies();
    store().collectionItems().circulation().getCirculationManagerSummary(kOrg, "A");
    indexSliceStatements = 0;
    const auto traced = reinterpret_cast<void (*)()>(traceCountsOnOpen);
    sqlite3_auto_extension(traced);
    const auto work = std::make_shared<ManualBackgroundExecutor>();
    const auto walker = std::make_shared<dashboard::DashboardTallyWalker>(store(), work);
    walker->start();
    EXPECT_GT(work->drain(), 0);
    walker->stop();
    sqlite3_cancel_auto_extension(traced);
    EXPECT_GT(indexSliceStatements.load(), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM dashboard_tally_walk")[0]["n"], 0);
    const Json walked = tallies();
    EXPECT_EQ(walked["dashboard_copy_tally"][0]["copies"], 3000);
    forgetTallies();
    store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
    EXPECT_EQ(tallies(), walked);
}

// A count begun by the overview or the desk summary just after the log was emptied (the commit
// that starts a new log flushes its header) flushes nothing of the store's log with the store
// held: the log is started anew on a connection of its own and the begin's commit does not wait
// for the disk. A plain transaction beginning it flushes the store's log, which the test tells
// apart. The counts walked afterwards equal a recount in one go.
TEST_F(DashboardModuleTest, ACountBegunAfterTheLogWasEmptiedFlushesNothingOfTheStoresLog) {
    addHolding("H1", "book");
    addCopiesOfH1(4000);  // more than the overview walks itself
    addMember("M1");
    addEvents("issue", 2, "2026-01-01T02:00:00.000Z");
    struct Case {
        const char* begins;
        std::function<void()> begin;
        bool flushesTheStoresLog;
    };
    const std::vector<Case> cases = {
        {"a plain transaction", [&] { store().executeTransaction([](sqlite::Connection& db) { dashboard::beginDashboardTallies(db); }); }, true},
        {"the overview", [&] { overview(); }, false},
        {"the desk summary", [&] { store().collectionItems().circulation().getCirculationManagerSummary(kOrg, "A"); }, false},
    };
    store().close();
    {
        // The store's connection is opened again through it, and closed before it goes.
        testing::DatabaseFlushCount flushes;
        store().init();
        signInAdministrator(kOrg);
        overview();  // the dashboard's own indexes, made once
        for (const auto& step : cases) {
            SCOPED_TRACE(step.begins);
            forgetTallies();
            rows("PRAGMA wal_checkpoint(TRUNCATE)");
            store().withConnection([&](sqlite::Connection& db) {
                sqlite3_file* log = nullptr;
                ASSERT_EQ(sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log), SQLITE_OK);
                flushes.watch(log);
            });
            const int before = flushes.watchedFlushes();
            step.begin();
            EXPECT_EQ(flushes.watchedFlushes() > before, step.flushesTheStoresLog);
            EXPECT_FALSE(rows("SELECT tally_group FROM dashboard_tally_walk").empty());
            bool more = true;
            while (more) {
                store().executeTransaction([&](sqlite::Connection& db) { more = dashboard::walkDashboardTallies(db, 200); });
            }
            const Json walked = tallies();
            EXPECT_EQ(walked["dashboard_copy_tally"][0]["copies"], 4000);
            forgetTallies();
            store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
            EXPECT_EQ(tallies(), walked);
        }
        store().close();
    }
    store().init();
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
