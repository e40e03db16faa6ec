#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/services/implementations/sqlite/notifications/notification_sender_settings.h"
#include "features/scheduled_reporting/data/scheduled_reporting_repository.h"

namespace shelvora {

class BackgroundExecutor;
class Clock;
class OneShotTimer;

struct ForegroundScheduledReportRunnerOptions {
    // "now" of generated files and of the timer.
    std::shared_ptr<const Clock> clock;
    // Fires the next tick; re-armed after every firing.
    std::shared_ptr<OneShotTimer> timer;
    // Where ticks run; they never run on the UI thread.
    std::shared_ptr<BackgroundExecutor> worker;
    // The bytes of an export payload in "excel", "pdf" or "word": the reporting engine's export
    // builder, whose PDF pages the printing layer draws.
    std::function<std::string(const nlohmann::ordered_json& payload, std::string_view format)> exportFile;
    NotificationSenderSettings mailSettings;
    // The whole mail dialogue of one report e-mail.
    std::chrono::milliseconds mailTimeout{60000};
    std::chrono::milliseconds interval{60000};
};

// The worker of scheduled reports in local mode while a permitted user is signed in: every
// minute the store's housekeeping, the removal of expired and orphaned report files, and at most
// two claimed runs, each generated once and delivered to its recipients (e-mailed when the
// schedule asks). Every step goes through the repository, so the store authorizes it; the work
// stops writing as soon as the repository's scope key differs from the one its tick began with,
// or the runner is disposed. In cloud mode it does nothing.
//
// Ticks of one runner never overlap. Destruction disposes the runner; a tick in flight notices at
// its next check and stops.
class ForegroundScheduledReportRunner {
public:
    ForegroundScheduledReportRunner(ScheduledReportingRepository repository,
                                    ForegroundScheduledReportRunnerOptions options);
    ~ForegroundScheduledReportRunner();
    ForegroundScheduledReportRunner(const ForegroundScheduledReportRunner&) = delete;
    ForegroundScheduledReportRunner& operator=(const ForegroundScheduledReportRunner&) = delete;

    // Arms the timer and posts one tick to the worker at once; does nothing when started or
    // disposed.
    void start();
    void dispose();
    // One tick on the calling thread; never throws (failures are logged).
    void tick();

    struct State;

private:
    std::shared_ptr<State> _state;
};

}  // namespace shelvora
