// The desk's figures: issues, returns and renewals counted once each on the desk tiles, the
// dashboard and History, also after the store is opened again; counts stay in the staff member's
// libraries.
#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/dashboard_module.h"
#include "core/database/sqlite/query_plan_check.h"
#include "support/fake_clock.h"

namespace shelvora::testing {
namespace {

// Built before the store, which reads it from its first statement. 2026-12-15 10:00 UTC.
struct DeskFiguresClock {
    std::shared_ptr<FakeClock> _clock = std::make_shared<FakeClock>(
        std::chrono::system_clock::time_point{std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} + std::chrono::hours(10)});
};

class CirculationDeskFiguresTest : protected DeskFiguresClock, public CirculationStoreTest {
protected:
    CirculationDeskFiguresTest() : CirculationStoreTest(_clock) {
        addLibrary(kLibrary, kTenant, "Main", "2026-01-01T00:00:00.000Z", 1);
        addLibrary("L2", kTenant, "Branch", "2026-01-01T00:00:00.000Z");
        addTitle("rec-1", "h-1");
        addCopy("c-1", "h-1");
        addCopy("c-2", "h-1");
        addTitle("rec-2", "h-2", "L2");
        addCopy("c-3", "h-2", "L2");
        addMember("m-1", {.libraries = {kLibrary}});
        addMember("m-2", {.libraries = {kLibrary}});
        addMember("m-3", {.libraries = {"L2"}});
        signInAdministrator(std::string(kTenant));
    }

    // The same database file in a new store object, as at the next start of the program.
    void reopen() {
        _store.reset();
        auto options = storeOptions(_data.root() / "store" / "s.sqlite", std::make_shared<FixedKeyProvider>(kKeyA));
        options.clock = _clock;
        _store = std::make_unique<SqliteDatabase>(std::move(options));
        _store->init();
        signInAdministrator(std::string(kTenant));
        store().withConnection([&](sqlite::Connection& db) { collectionItems().schema().ensureTables(db); });
    }

    struct Figures {
        long long tilesIssued, tilesReturned, trendIssued, trendReturned;
        long long dashboardIssues, dashboardReturns, dashboardRenewals;
        long long historyIssues, historyReturns, historyRenewals;
    };
    Figures figures() {
        const Json summary = circulation().getCirculationManagerSummary(kTenant, kLibrary);
        const Json dashboard = store().dashboard().getDashboardOverviewData(std::string(kTenant), kLibrary, "daily");
        const auto history = [&](const char* type) {
            collection::CirculationEventFilters filters;
            filters.libraryId = kLibrary;
            filters.eventType = type;
            return circulation().listCollectionCirculationEvents(kTenant, filters, 50, 0, "")["total"].get<long long>();
        };
        return {summary["issuedToday"].get<long long>(),
                summary["returnedToday"].get<long long>(),
                summary["dailyTrend"].back()["issued"].get<long long>(),
                summary["dailyTrend"].back()["returned"].get<long long>(),
                dashboard["circulation"]["issues"].get<long long>(),
                dashboard["circulation"]["returns"].get<long long>(),
                dashboard["circulation"]["renewals"].get<long long>(),
                history("issue"),
                history("return"),
                history("renew")};
    }
};

TEST_F(CirculationDeskFiguresTest, AnIssueAReturnAndARenewalCountOnceEverywhereAlsoAfterARestart) {
    const Json renewed = issue("c-1", "m-1");
    _clock->advance(std::chrono::minutes(5));
    circulation().renewCollectionCopy(kTenant, renewed["id"].get<std::string>(), std::nullopt, Json::object());
    const Json returned = issue("c-2", "m-2");
    _clock->advance(std::chrono::minutes(5));
    // The desk returns through the resolution, as a plain "ok" return.
    circulation().resolveCollectionReturn(
        kTenant, Json{{"transactionId", returned["id"]}, {"condition", "ok"}, {"action", "return"}, {"idempotencyKey", "k-1"}});

    const auto expectOnceEach = [&](const char* when) {
        SCOPED_TRACE(when);
        const Figures f = figures();
        EXPECT_EQ(f.tilesIssued, 2) << "a renewal is no issue";
        EXPECT_EQ(f.trendIssued, 2);
        EXPECT_EQ(f.tilesReturned, 1) << "the loan a renewal closes is no return";
        EXPECT_EQ(f.trendReturned, 1);
        EXPECT_EQ(f.dashboardIssues, 2);
        EXPECT_EQ(f.dashboardReturns, 1);
        EXPECT_EQ(f.dashboardRenewals, 1);
        EXPECT_EQ(f.historyIssues, 2);
        EXPECT_EQ(f.historyReturns, 1);
        EXPECT_EQ(f.historyRenewals, 1);
    };
    expectOnceEach("before the restart");
    reopen();
    expectOnceEach("after one restart");
    reopen();
    expectOnceEach("after another restart");
}

TEST_F(CirculationDeskFiguresTest, StaffOfOneLibraryCountOnlyItsMembersRulesAndLoans) {
    saveRule(Json{{"name", "Organization rule"}});
    saveRule(Json{{"name", "Main rule"}, {"libraryId", kLibrary}});
    saveRule(Json{{"name", "Branch rule"}, {"libraryId", "L2"}});
    issue("c-1", "m-1");
    issue("c-3", "m-3");
    signInStaff({"circulation.view"}, {kLibrary});

    // The tallies' count, which the desk leaves to the background, finished.
    circulation().getCirculationManagerSummary(kTenant, "");
    store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
    const Json summary = circulation().getCirculationManagerSummary(kTenant, "");
    EXPECT_EQ(summary["totalMembers"], 2);
    EXPECT_EQ(summary["borrowingRules"], 2);
    EXPECT_EQ(summary["activeLoans"], 1);
    EXPECT_EQ(summary["issuedToday"], 1);
    EXPECT_EQ(summary["totalCollection"], 2);

    std::vector<std::string> names;
    const Json listed = circulation().listCirculationBorrowingRules(kTenant, "");
    for (const auto& rule : listed["items"]) {
        names.push_back(rule["name"].get<std::string>());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Main rule", "Organization rule"}));
    EXPECT_EQ(circulation().listCirculationBorrowingRules(kTenant, "L2")["items"].size(), 1u) << "the organization's";
}

// A summary asked again and again (the desk refreshes it) reads no stored schema and changes none:
// tables, columns, triggers and tallies come from the names the connection keeps per schema version
// (whose check reads the version number in the file's header, not the schema).
TEST_F(CirculationDeskFiguresTest, ARepeatedSummaryReadsNoStoredSchema) {
    issue("c-1", "m-1");
    circulation().getCirculationManagerSummary(kTenant, kLibrary);
    store().executeTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
    circulation().getCirculationManagerSummary(kTenant, kLibrary);
    for (const char* library : {kLibrary, ""}) {
        std::vector<std::string> statements;
        {
            const StatementTrace trace(store());
            const Json summary = circulation().getCirculationManagerSummary(kTenant, library);
            EXPECT_EQ(summary["countingFigures"], Json::array()) << library;
            statements = trace.statements();
        }
        ASSERT_FALSE(statements.empty());
        for (const auto& sql : statements) {
            for (const char* schemaRead : {"sqlite_master", "sqlite_schema", "pragma_table_info", "PRAGMA table_info",
                                           "pragma_index_list", "PRAGMA index_list"}) {
                EXPECT_EQ(sql.find(schemaRead), std::string::npos) << library << ": " << sql;
            }
            for (const char* write : {"BEGIN", "CREATE ", "INSERT ", "UPDATE ", "DELETE ", "DROP "}) {
                EXPECT_NE(sql.rfind(write, 0), 0u) << library << ": " << sql;
            }
        }
    }
}

}  // namespace
}  // namespace shelvora::testing
