// The foreground runner of scheduled reports. Goals: the runner's own work for one run of 100
// recipients, with the report's file made by a stand-in builder, <= 200 ms (the run of 100 less the
// run of 1, which holds the report query) and one generation per pass; three e-mails with a 5 MB attachment to a mail server on this computer <= 3 s.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/modules/scheduled_reporting_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/reporting_definition_catalog.h"
#include "features/scheduled_reporting/data/foreground_scheduled_report_runner.h"
#include "support/fake_clock.h"
#include "support/loopback_smtp_server.h"
#include "support/test_environment.h"

namespace {

using Json = nlohmann::ordered_json;
using namespace shelvora;

// A store of "local-organization" with its administrator, one library, `recipients` users who
// may export its reports and one saved circulation view.
struct RunnerStore {
    testing::IsolatedDataFolder data;
    testing::TemporaryDirectory support;
    std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>(
        std::chrono::system_clock::time_point(std::chrono::seconds(1773136800)));  // 2026-03-10T10:00:00Z
    std::unique_ptr<SqliteDatabase> store;
    int exports = 0;
    int runs = 0;

    explicit RunnerStore(int recipients) {
        auto options = testing::storeOptions(data.root() / "store" / "runner.sqlite",
                                             std::make_shared<testing::FixedKeyProvider>(testing::kKeyA));
        options.clock = clock;
        store = std::make_unique<SqliteDatabase>(std::move(options));
        store->init();
        store->setCurrentActorContext(true, {}, std::string("admin-uuid"));
        store->withConnection([&](sqlite::Connection& db) {
            db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO users (uuid, name, role, is_system_admin, email) "
                "SELECT CASE WHEN i = 0 THEN 'admin-uuid' ELSE printf('reader-%03d', i) END, 'User ' || i, 'admin', 0, "
                "printf('reader%03d@example.org', i) FROM n",
                {recipients - 1});
            db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-1', 'local-organization', 'Main')");
            db.execute(
                "INSERT INTO report_saved_views (id, tenant_id, user_id, module, report_key, name, configuration_json, "
                "version, created_at, updated_at) VALUES ('view-1', 'local-organization', 'admin-uuid', 'circulation', "
                "?, 'Loans', '{\"date_from\":\"2026-01-01\",\"date_to\":\"2026-01-31\"}', 1, "
                "'2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')",
                {ReportingDefinitionCatalog::forModule("circulation").front().key});
        });
    }

    Json call(const std::string& action, Json payload = Json::object()) {
        payload["tenant_id"] = "local-organization";
        payload["_timeZone"] = "UTC";
        return store->scheduledReporting().scheduledReporting(action, payload);
    }

    // A manual run of a new schedule for every user.
    void queueRun(const std::string& delivery) {
        Json recipients = Json::array();
        store->withConnection([&](sqlite::Connection& db) {
            for (const auto& user : db.query("SELECT uuid FROM users ORDER BY uuid")) recipients.push_back(user["uuid"]);
        });
        const std::string key = "key-" + std::to_string(++runs);
        const Json schedule = call("save", {{"savedViewId", "view-1"},
                                            {"libraryIds", {"lib-1"}},
                                            {"recipientIds", recipients},
                                            {"recurrence", {{"frequency", "daily"}, {"time", "09:00"}}},
                                            {"periodPolicy", {{"mode", "rolling"}, {"preset", "yesterday"}}},
                                            {"format", "pdf"},
                                            {"delivery", delivery},
                                            {"name", "Daily loans"},
                                            {"idempotencyKey", key},
                                            {"_emailAvailable", true}})["item"];
        call("run", {{"id", schedule["id"]}, {"idempotencyKey", key}});
    }

    ForegroundScheduledReportRunner runner(std::size_t fileBytes) {
        ScheduledReportingBackend backend;
        backend.mode = [] { return AppMode::Local; };
        backend.tenantId = [] { return std::optional<std::string>(); };
        backend.currentUserKey = [] { return std::string("admin-uuid"); };
        backend.activeLibraryId = [] { return std::optional<std::string>("lib-1"); };
        backend.hasPermission = [](std::string_view) { return true; };
        backend.timezone = [] { return std::string("UTC"); };
        backend.dateTimeFormat = [] { return std::string("d/m/Y"); };
        backend.timeFormat = [] { return std::string("h:i A"); };
        backend.establishmentName = [] { return std::optional<std::string>("City Library"); };
        backend.localDatabase = [this]() -> SqliteDatabase& { return *store; };
        backend.applicationSupportDirectory = [this] { return support.path(); };
        ForegroundScheduledReportRunnerOptions options;
        options.clock = clock;
        options.exportFile = [this, fileBytes](const Json&, std::string_view) {
            ++exports;
            return std::string(fileBytes, '%');
        };
        return ForegroundScheduledReportRunner(ScheduledReportingRepository(std::move(backend)), std::move(options));
    }
};

// The run of one recipient is the fixed part (the report query, the file, the run's own
// completion): the difference to a hundred is the runner's work per recipient.
void BM_ScheduledRunnerRun(benchmark::State& state) {
    RunnerStore fixture(static_cast<int>(state.range(0)));
    auto runner = fixture.runner(10000);
    for (auto _ : state) {
        state.PauseTiming();
        fixture.queueRun("download");
        state.ResumeTiming();
        runner.tick();
    }
    if (fixture.exports != static_cast<int>(state.iterations())) state.SkipWithError("more than one generation a run");
}
BENCHMARK(BM_ScheduledRunnerRun)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ScheduledRunnerThreeMailsOfFiveMegabytes(benchmark::State& state) {
    testing::LoopbackSmtpServer smtp;
    if (!smtp.available()) {
        state.SkipWithError("python3-aiosmtpd is not installed");
        return;
    }
    RunnerStore fixture(3);
    fixture.store->notifications().getNotificationGatewayPrivateData("local-organization", "email");
    fixture.store->withConnection([&](sqlite::Connection& db) {
        db.execute(
            "INSERT INTO local_notification_gateways (id, tenant_id, channel, gateway_type, active, public_config_json) "
            "VALUES ('gw', 'local-organization', 'email', 'smtp', 1, ?)",
            {Json{{"host", "127.0.0.1"}, {"port", std::to_string(smtp.port())}, {"encryption", "none"},
                  {"fromEmail", "desk@library.example"}, {"fromName", "City Library"}}.dump()});
    });
    auto runner = fixture.runner(5 * 1024 * 1024);
    std::size_t sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.queueRun("email");
        state.ResumeTiming();
        runner.tick();
        sent += 3;
    }
    if (smtp.messages().size() != sent) state.SkipWithError("a mail did not arrive");
}
BENCHMARK(BM_ScheduledRunnerThreeMailsOfFiveMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
