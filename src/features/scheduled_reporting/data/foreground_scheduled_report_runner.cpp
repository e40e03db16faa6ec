#include "features/scheduled_reporting/data/foreground_scheduled_report_runner.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "core/utils/background_executor.h"
#include "core/utils/clock.h"
#include "core/utils/one_shot_timer.h"
#include "core/utils/support_logger.h"
#include "features/scheduled_reporting/data/scheduled_report_delivery.h"
#include "features/scheduled_reporting/data/scheduled_report_files.h"
#include "features/scheduled_reporting/data/scheduled_reporting_support.h"
#include "core/domain/scheduled_reporting/scheduled_report_recurrence.h"
#include "core/domain/scheduled_reporting/scheduled_reporting_exception.h"

namespace shelvora {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

// Thrown when the runner is no longer active: the pass writes nothing more.
struct ScheduledPassStopped {};

// The artifact a ready delivery already has, from its stored columns.
Json storedScheduledArtifact(const Json& delivery) {
    return Json{{"path", delivery.value("artifact_path", Json())}, {"filename", delivery.value("filename", Json())},
                {"mime", delivery.value("mime", Json())},          {"sizeBytes", delivery.value("size_bytes", Json())},
                {"sha256", delivery.value("sha256", Json())},      {"rowCount", delivery.value("row_count", Json())},
                {"generatedAt", delivery.value("generated_at", Json())},
                {"expiresAt", delivery.value("expires_at", Json())}};
}

void removeScheduledReportFile(const fs::path& path) {
    std::error_code error;
    if (fs::is_regular_file(fs::symlink_status(path, error))) fs::remove(path, error);
}

}  // namespace

struct ForegroundScheduledReportRunner::State : std::enable_shared_from_this<State> {
    State(ScheduledReportingRepository repository, ForegroundScheduledReportRunnerOptions options)
        : repository(std::move(repository)), options(std::move(options)) {}

    ScheduledReportingRepository repository;
    ForegroundScheduledReportRunnerOptions options;
    std::atomic<bool> disposed{false};
    std::atomic<bool> running{false};
    std::mutex timerMutex;
    bool started = false;

    const Clock& clock() const { return options.clock ? *options.clock : systemClockInstance(); }

    void arm() {
        if (!options.timer) return;
        std::weak_ptr<State> weak = weak_from_this();
        options.timer->start(clock().now() + options.interval, [weak] {
            const auto self = weak.lock();
            if (!self || self->disposed) return;
            self->post();
            std::lock_guard lock(self->timerMutex);
            if (!self->disposed) self->arm();
        });
    }

    // A firing posts a tick without waiting for it; one that comes while a tick runs does nothing.
    void post() {
        std::weak_ptr<State> weak = weak_from_this();
        const auto run = [weak] {
            if (const auto self = weak.lock()) self->tick();
        };
        if (options.worker) {
            options.worker->post(run);
        } else {
            run();
        }
    }

    void tick();
    void process(const Json& claimed, const std::string& scope);
    void deliver(const Json& snapshot, const std::string& runId, const Json& delivery, std::optional<Json>& artifact,
                 Json& pending, const std::function<void()>& requireActive);
    void removeOrphans(const Json& runId, const std::function<bool()>& active);
};

void ForegroundScheduledReportRunner::State::tick() {
    if (disposed || running) return;
    if (!repository.isLocal() || (!repository.canManage() && !repository.canRun())) return;
    bool idle = false;
    if (!running.compare_exchange_strong(idle, true)) return;
    const std::string scope = repository.scopeKey();
    const auto active = [&] { return !disposed && repository.scopeKey() == scope; };
    try {
        const Json answer = repository.call("tick");
        const fs::path folder = repository.reportsFolder();
        for (const auto& path : answer.value("expired", Json::array())) {
            if (!active()) break;
            if (!path.is_string()) continue;
            if (const auto inside = pathInsideScheduledReports(folder, path.get<std::string>())) {
                removeScheduledReportFile(*inside);
            }
        }
        for (const auto& runId : answer.value("interrupted", Json::array())) {
            if (!active()) break;
            removeOrphans(runId, active);
        }
        for (int pass = 0; pass < 2 && active(); ++pass) {
            const Json claimed = repository.call("claim");
            if (!claimed.is_object() || claimed.empty()) break;
            process(claimed, scope);
        }
    } catch (const ScheduledPassStopped&) {
    } catch (...) {
        SupportLogger::error(kScheduledReportingLogSource, "foreground tick", scheduledFailureText(std::current_exception()));
    }
    running = false;
}

// The files of a run its worker left behind (signed out or stopped mid-pass) that no delivery
// took: the store failed the run for its lease, so nothing will take them any more.
void ForegroundScheduledReportRunner::State::removeOrphans(const Json& runId, const std::function<bool()>& active) {
    if (!runId.is_string() || !isScheduledRunFolderName(runId.get<std::string>())) return;
    const fs::path folder = repository.reportsFolder() / runId.get<std::string>();
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error))) return;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!active()) return;
        if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
        const Json answer = repository.call("artifactReferenced", Json{{"path", entry.path().string()}});
        if (answer.value("referenced", false) != true) removeScheduledReportFile(entry.path());
    }
}

void ForegroundScheduledReportRunner::State::process(const Json& claimed, const std::string& scope) {
    const Json snapshot = scheduledMap(claimed.value("snapshot", Json()));
    const std::string runId = scheduledField(claimed, "runId");
    const Json deliveries = claimed.value("deliveries", Json::array());
    const auto active = [&] { return !disposed && repository.scopeKey() == scope; };
    const auto requireActive = [&] {
        if (!active()) throw ScheduledPassStopped{};
    };
    std::optional<Json> artifact;
    const auto cleanUp = [&] {
        if (!artifact || !active()) return;
        const std::string path = scheduledField(*artifact, "path");
        if (repository.call("artifactReferenced", Json{{"path", path}}).value("referenced", false) != true) {
            removeScheduledReportFile(path);
        }
    };
    try {
        Json runError = nullptr;
        // Reports of downloads wait here and go to the store together, with the run's outcome when
        // nothing comes between: one transaction, and so one disk sync, for the whole run.
        Json pending = Json::array();
        const auto report = [&](bool finish) {
            Json completion = {{"runId", runId}, {"errorCode", runError}};
            if (!pending.empty()) completion["deliveries"] = std::exchange(pending, Json::array());
            if (finish) completion["finish"] = true;
            if (!completion.contains("deliveries") && !finish) return;
            const Json answer = repository.call("complete", completion);
            for (const auto& refused : answer.value("refused", Json::array())) {
                SupportLogger::error(kScheduledReportingLogSource, "generate delivery",
                                     scheduledField(refused, "errorCode"));
            }
            if (answer.contains("errorCode")) runError = answer["errorCode"];
        };
        for (const auto& delivery : deliveries.is_array() ? deliveries : Json::array()) {
            requireActive();
            const std::string status = scheduledField(delivery, "status");
            const std::string emailStatus = scheduledField(delivery, "email_status");
            if (status == "ready" &&
                (emailStatus == "not_requested" || emailStatus == "sent" || emailStatus == "uncertain")) {
                continue;
            }
            try {
                deliver(snapshot, runId, delivery, artifact, pending, requireActive);
            } catch (const ScheduledPassStopped&) {
                throw;
            } catch (...) {
                const auto error = std::current_exception();
                try {
                    std::rethrow_exception(error);
                } catch (const ScheduledReportingException& caught) {
                    runError = caught.errorCode();
                } catch (...) {
                    runError = "scheduled_generation_failed";
                }
                SupportLogger::error(kScheduledReportingLogSource, "generate delivery", scheduledFailureText(error));
                requireActive();
                const Json failedError = runError;
                report(false);  // the reports before this one keep their order
                runError = failedError;
                try {
                    repository.call("complete", Json{{"runId", runId},
                                                     {"deliveryId", delivery.value("id", Json())},
                                                     {"status", "failed"},
                                                     {"errorCode", runError}});
                } catch (...) {
                    SupportLogger::error(kScheduledReportingLogSource, "record failure", scheduledFailureText(std::current_exception()));
                }
            }
        }
        if (active()) report(true);
    } catch (...) {
        try {
            cleanUp();
        } catch (...) {
            SupportLogger::error(kScheduledReportingLogSource, "foreground tick", scheduledFailureText(std::current_exception()));
        }
        throw;
    }
    cleanUp();
}

void ForegroundScheduledReportRunner::State::deliver(const Json& snapshot, const std::string& runId,
                                                     const Json& delivery, std::optional<Json>& artifact,
                                                     Json& pending, const std::function<void()>& requireActive) {
    const Json deliveryId = delivery.value("id", Json());
    const bool ready = scheduledField(delivery, "status") == "ready";
    // Checked before any work. A delivery that takes the file this pass already made goes
    // straight to its completion, which the store authorizes the same way.
    if (ready || !artifact) {
        repository.call("authorize", Json{{"id", deliveryId}});
        requireActive();
    }
    Json file;
    if (ready) {
        // Only the e-mail is left (a retried run): the file is the one stored on the delivery.
        file = storedScheduledArtifact(delivery);
    } else {
        if (!artifact) {
            artifact = generateScheduledReport(repository, snapshot, runId, clock(), options.exportFile);
            requireActive();
            // Generation takes a while: the owner and recipient are checked again after it. A file
            // of this pass already made needs no second check (the store's completion checks too).
            repository.call("authorize", Json{{"id", deliveryId}});
        }
        requireActive();
        Json completion = {{"deliveryId", deliveryId}, {"status", "ready"}};
        for (const auto& [key, value] : artifact->items()) completion[key] = value;
        if (scheduledField(snapshot, "delivery") != "email") {
            // A download needs nothing more: its report goes with the run's others.
            pending.push_back(std::move(completion));
            return;
        }
        completion["runId"] = runId;
        repository.call("complete", completion);
        file = *artifact;
    }
    if (scheduledField(snapshot, "delivery") != "email") return;
    requireActive();
    const Json claim = repository.call("authorize", Json{{"id", deliveryId}, {"claimEmail", true}});
    if (claim.value("claimed", false) != true) return;
    requireActive();
    const Json recipient = scheduledMap(claim.value("recipient", Json()));
    std::string emailStatus = "sent";
    Json errorCode = nullptr;
    try {
        emailScheduledReport(repository, snapshot, recipient, file, options.mailSettings, options.mailTimeout);
    } catch (...) {
        const auto error = std::current_exception();
        try {
            std::rethrow_exception(error);
        } catch (const ScheduledReportingException& caught) {
            const bool refused = caught.errorCode() == "scheduled_email_unavailable" ||
                                 caught.errorCode() == "scheduled_recipient_unavailable";
            emailStatus = refused ? "failed" : "uncertain";
            errorCode = refused ? caught.errorCode() : "scheduled_delivery_uncertain";
        } catch (...) {
            // The message may have gone out: it is never sent again on its own.
            emailStatus = "uncertain";
            errorCode = "scheduled_delivery_uncertain";
        }
        SupportLogger::error(kScheduledReportingLogSource, "email delivery", scheduledFailureText(error));
    }
    requireActive();
    repository.call("complete", Json{{"runId", runId},
                                     {"deliveryId", deliveryId},
                                     {"status", "ready"},
                                     {"emailStatus", emailStatus},
                                     {"errorCode", errorCode}});
}

ForegroundScheduledReportRunner::ForegroundScheduledReportRunner(ScheduledReportingRepository repository,
                                                                 ForegroundScheduledReportRunnerOptions options)
    : _state(std::make_shared<State>(std::move(repository), std::move(options))) {}

ForegroundScheduledReportRunner::~ForegroundScheduledReportRunner() {
    dispose();
    // The timer goes with its owner, on the owner's thread: a tick still running on the worker
    // may hold the state a little longer, and must not be the one that joins the timer's thread.
    std::shared_ptr<OneShotTimer> timer;
    {
        std::lock_guard lock(_state->timerMutex);
        timer = std::move(_state->options.timer);
    }
}

void ForegroundScheduledReportRunner::start() {
    {
        std::lock_guard lock(_state->timerMutex);
        if (_state->started || _state->disposed) return;
        _state->started = true;
        _state->arm();
    }
    _state->post();
}

void ForegroundScheduledReportRunner::dispose() {
    _state->disposed = true;
    std::lock_guard lock(_state->timerMutex);
    if (_state->options.timer) _state->options.timer->cancel();
}

void ForegroundScheduledReportRunner::tick() { _state->tick(); }

}  // namespace shelvora
