#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/modules/scheduled_reporting/scheduled_store_fixture.h"
#include "core/utils/atomic_file.h"
#include "core/utils/background_executor.h"
#include "core/utils/base64.h"
#include "features/scheduled_reporting/data/foreground_scheduled_report_runner.h"
#include "features/scheduled_reporting/data/scheduled_reporting_repository.h"
#include "support/test_environment.h"

namespace shelvora::testing {

// The local store of the repository ("local-organization") with its administrator signed in, a
// temporary application-support folder and an export builder that counts its files.
class ScheduledRunnerTest : public ScheduledStoreTest {
protected:
    using Json = nlohmann::ordered_json;

    ScheduledRunnerTest() : ScheduledStoreTest("local-organization") {}

    TemporaryDirectory support;
    std::string userKey = "admin-uuid";
    bool permitted = true;
    int exports = 0;
    // Runs inside the export, as a sign-out during generation would.
    std::function<void()> duringExport;

    ScheduledReportingBackend backend() {
        ScheduledReportingBackend b;
        b.mode = [] { return AppMode::Local; };
        b.tenantId = [] { return std::optional<std::string>(); };
        b.currentUserKey = [this] { return userKey; };
        b.activeLibraryId = [] { return std::optional<std::string>("lib-1"); };
        b.hasPermission = [this](std::string_view) { return permitted; };
        b.timezone = [] { return std::string("UTC"); };
        b.dateTimeFormat = [] { return std::string("d/m/Y"); };
        b.timeFormat = [] { return std::string("h:i A"); };
        b.establishmentName = [] { return std::optional<std::string>("City Library"); };
        b.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        b.applicationSupportDirectory = [this] { return support.path(); };
        return b;
    }
    ScheduledReportingRepository repository() { return ScheduledReportingRepository(backend()); }

    std::unique_ptr<ForegroundScheduledReportRunner> runner(std::chrono::milliseconds mailTimeout = std::chrono::seconds(10)) {
        ForegroundScheduledReportRunnerOptions options;
        options.clock = clock;
        options.mailTimeout = mailTimeout;
        options.mailSettings.smtpTimeout = mailTimeout;
        options.exportFile = [this](const Json& payload, std::string_view format) {
            ++exports;
            if (duringExport) duringExport();
            return std::string(format) + ":" + payload.value("organization_name", std::string()) + ":" +
                   std::string(3000, 'x');
        };
        return std::make_unique<ForegroundScheduledReportRunner>(repository(), std::move(options));
    }
    void tick() { runner()->tick(); }

    // An active SMTP gateway on the loopback server.
    void smtpGateway(std::uint16_t port) { gateway("smtp", Json{{"host", "127.0.0.1"}, {"port", std::to_string(port)},
                                                                {"encryption", "none"},
                                                                {"fromEmail", "desk@library.example"},
                                                                {"fromName", "City Library"}}); }
    void gateway(const std::string& type, const Json& config) {
        store().notifications().getNotificationGatewayPrivateData("local-organization", "email");
        exec("INSERT INTO local_notification_gateways (id, tenant_id, channel, gateway_type, active, "
             "public_config_json) VALUES ('gw-email', 'local-organization', 'email', ?, 1, ?)",
             {type, config.dump()});
    }

    int _schedules = 0;

    // A manual run of a new schedule for the recipients; answers the run id.
    std::string queueRun(const Json& recipients, const std::string& delivery = "email") {
        const Json schedule = createSchedule({{"recipientIds", recipients},
                                              {"delivery", delivery},
                                              {"_emailAvailable", true},
                                              {"idempotencyKey", "key-" + std::to_string(++_schedules)}});
        return call("run", {{"id", schedule["id"]}, {"idempotencyKey", "run-" + schedule["id"].get<std::string>()}})
            ["run"]["id"]
                .get<std::string>();
    }
    Json deliveryOf(const std::string& recipient) {
        return *row("SELECT * FROM scheduled_report_deliveries WHERE recipient_id = ?", {recipient});
    }
    Json runRow(const std::string& id) { return *row("SELECT * FROM scheduled_report_runs WHERE id = ?", {id}); }
    std::filesystem::path runFolder(const std::string& runId) {
        return support.path() / "scheduled-reports" / runId;
    }
    std::size_t filesIn(const std::filesystem::path& folder) {
        std::size_t count = 0;
        if (!std::filesystem::exists(folder)) return 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    // The attachment's bytes of a received message (its base64 part), and whether every line of
    // that part is at most 76 characters long.
    static std::string attachmentOf(const std::string& content, bool* shortLines = nullptr) {
        const auto disposition = content.find("Content-Disposition: attachment");
        if (disposition == std::string::npos) return "<no attachment>";
        const auto start = content.find("\r\n\r\n", disposition) + 4;
        const auto end = content.find("\r\n--", start);
        std::string encoded;
        std::size_t line = 0;
        bool ok = true;
        for (const char c : content.substr(start, end - start)) {
            if (c == '\r') continue;
            if (c == '\n') {
                line = 0;
                continue;
            }
            ok = ok && ++line <= 76;
            encoded += c;
        }
        if (shortLines) *shortLines = ok;
        return base64Decode(encoded).value_or("<not base64>");
    }
};

#define REQUIRE_SMTP_SERVER(server) \
    if (!(server).available()) GTEST_SKIP() << "python3-aiosmtpd is not installed"

}  // namespace shelvora::testing
