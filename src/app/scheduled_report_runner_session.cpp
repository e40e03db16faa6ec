#include "app/scheduled_report_runner_session.h"

#include <memory>

#include "core/config/app_config.h"
#include "core/reports/report_export_builder.h"
#include "core/utils/background_executor.h"
#include "core/utils/clock.h"
#include "core/utils/one_shot_timer.h"
#include "features/dashboard/domain/dashboard_session_work.h"
#include "features/scheduled_reporting/data/foreground_scheduled_report_runner.h"

namespace shelvora {

namespace {

// One worker for every runner of the process. It is never destroyed: a tick still sending a
// mail when its runner goes must not be joined on the UI thread, nor join its own thread. The
// process's shutdown stops and joins it before main returns, ahead of the exit handlers that free
// the mail and network libraries.
std::shared_ptr<BackgroundExecutor> scheduledReportWorker() {
    static auto* worker = new ThreadBackgroundExecutor("scheduled reports");
    return std::shared_ptr<BackgroundExecutor>(worker, [](BackgroundExecutor*) {});
}

class AppScheduledReportRunner final : public ScheduledReportRunnerSeam {
public:
    explicit AppScheduledReportRunner(AppConfig& config) {
        ForegroundScheduledReportRunnerOptions options;
        auto clock = std::make_shared<SystemClock>();
        options.clock = clock;
        options.timer = std::make_shared<ThreadOneShotTimer>(clock);
        options.worker = scheduledReportWorker();
        options.exportFile = [](const nlohmann::ordered_json& payload, std::string_view format) {
            return ReportExportBuilder::generate(payload, format);
        };
        options.mailSettings = NotificationSenderSettings::fromEnvironment();
        _runner = std::make_unique<ForegroundScheduledReportRunner>(
            ScheduledReportingRepository(ScheduledReportingBackend::forAppConfig(config)), std::move(options));
    }
    void start() override { _runner->start(); }

private:
    std::unique_ptr<ForegroundScheduledReportRunner> _runner;
};

}  // namespace

void installScheduledReportRunner(DashboardSessionSeams& seams, AppConfig& config) {
    AppConfig* app = &config;
    seams.reportingScopeKey = [app](const DashboardScopeInputs&) {
        return ScheduledReportingRepository(ScheduledReportingBackend::forAppConfig(*app)).scopeKey();
    };
    seams.createRunner = [app](const DashboardScopeInputs&) -> std::unique_ptr<ScheduledReportRunnerSeam> {
        return std::make_unique<AppScheduledReportRunner>(*app);
    };
}

}  // namespace shelvora
