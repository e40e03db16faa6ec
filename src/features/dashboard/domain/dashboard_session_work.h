#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/dashboard/domain/dashboard_scope_keys.h"

namespace shelvora {

// The foreground runner of scheduled reports (local mode). Disposed by destruction.
class ScheduledReportRunnerSeam {
public:
    virtual ~ScheduledReportRunnerSeam() = default;
    // Ticks at once, then on its own schedule.
    virtual void start() = 0;
};

// The cloud backup session the dashboard switches on while it is open.
class CloudBackupSessionSeam {
public:
    virtual ~CloudBackupSessionSeam() = default;
    virtual void setSessionActive(bool active) = 0;
    virtual bool canAccess() const = 0;
    // Started without waiting; `confirmationText` is the page the browser shows after a drive
    // account is connected.
    virtual void initialize(const std::string& confirmationText) = 0;
};

// Whether a post-migration remap is available to the active library. Disposed by destruction,
// after which it tells nobody anything.
class MigrationRemapAvailabilitySeam {
public:
    virtual ~MigrationRemapAvailabilitySeam() = default;
    virtual void refresh() = 0;
    // The last answer; false before the first check, while one runs and after a failure.
    virtual bool eligible() const { return false; }
    // Called on every change of `eligible` or of the running check.
    virtual void setOnChanged(std::function<void()> onChanged) { (void)onChanged; }
};

// Where the dashboard gets the services of later subsystems. Unset factories create nothing; the
// defaults of `idle()` stand in until those subsystems exist.
struct DashboardSessionSeams {
    std::function<std::string(const DashboardScopeInputs&)> reportingScopeKey = scheduledReportingScopeKey;
    std::function<std::unique_ptr<ScheduledReportRunnerSeam>(const DashboardScopeInputs&)> createRunner;
    // The application's cloud backup session; null: none.
    std::shared_ptr<CloudBackupSessionSeam> cloudBackup;
    std::function<std::unique_ptr<MigrationRemapAvailabilitySeam>(const DashboardScopeInputs&)> createRemap;
    // Localized text handed to the cloud backup initialisation.
    std::string cloudAccountConnectedText;

    // Runners and remap checks that do nothing, and a cloud backup session that is never usable.
    static DashboardSessionSeams idle();
};

// The dashboard's session-bound background work, kept by scope keys: the cloud backup session,
// the scheduled-report runner and the remap availability check. Each configuration change
// restarts only the work whose key changed; the work itself runs in steps registered to run after
// the next frame, which do nothing once the dashboard is gone or a newer key replaced theirs.
class DashboardSessionWork {
public:
    // Registers a step to run after the next frame, in registration order.
    using AfterFrame = std::function<void(std::function<void()>)>;

    DashboardSessionWork(DashboardSessionSeams seams, AfterFrame afterFrame, std::function<bool()> isShown);
    ~DashboardSessionWork();
    DashboardSessionWork(const DashboardSessionWork&) = delete;
    DashboardSessionWork& operator=(const DashboardSessionWork&) = delete;

    // The keyed part of the configuration-change step: remap, cloud backup, runner.
    void configChanged(const DashboardScopeInputs& inputs);

    // Releases in the dashboard's order: the cloud backup session off, the runner disposed, then
    // `cancelTimers` (the session, count and inbox timers and the sign-out subscription), then the
    // remap check disposed. Later calls do nothing.
    void release(const std::function<void()>& cancelTimers = {});

    // Told whenever the remap check reports a change (not when it is replaced: the caller redraws
    // after every configChanged anyway).
    void setRemapListener(std::function<void()> listener) { _remapListener = std::move(listener); }
    bool remapEligible() const { return _remap && _remap->eligible(); }
    // Checks again (the database page, where migrations run, has just closed).
    void refreshRemap();

    ScheduledReportRunnerSeam* runner() const { return _runner.get(); }
    MigrationRemapAvailabilitySeam* remapAvailability() const { return _remap.get(); }
    const std::optional<std::string>& runnerKey() const { return _runnerKey; }
    const std::optional<std::string>& cloudBackupKey() const { return _cloudBackupKey; }
    const std::optional<std::string>& remapScope() const { return _remapScope; }

private:
    void syncRemap(const DashboardScopeInputs& inputs);
    void syncCloudBackup(const DashboardScopeInputs& inputs);
    void syncRunner(const DashboardScopeInputs& inputs);

    DashboardSessionSeams _seams;
    AfterFrame _afterFrame;
    std::function<bool()> _isShown;
    // Lets steps registered after the frame see whether this object still exists.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    bool _released = false;

    std::optional<std::string> _remapScope;
    std::unique_ptr<MigrationRemapAvailabilitySeam> _remap;
    std::uint64_t _remapGeneration = 0;
    std::function<void()> _remapListener;
    std::optional<std::string> _cloudBackupKey;
    std::shared_ptr<CloudBackupSessionSeam> _activeCloudBackup;
    std::optional<std::string> _runnerKey;
    std::unique_ptr<ScheduledReportRunnerSeam> _runner;
    std::uint64_t _runnerGeneration = 0;
};

}  // namespace shelvora
