#include "features/dashboard/domain/dashboard_session_work.h"

#include <exception>

#include "core/utils/support_logger.h"

namespace shelvora {

namespace {

class IdleCloudBackupSession final : public CloudBackupSessionSeam {
public:
    void setSessionActive(bool) override {}
    bool canAccess() const override { return false; }
    void initialize(const std::string&) override {}
};

class IdleReportRunner final : public ScheduledReportRunnerSeam {
public:
    void start() override {}
};

class IdleRemapAvailability final : public MigrationRemapAvailabilitySeam {
public:
    void refresh() override {}
};

}  // namespace

DashboardSessionSeams DashboardSessionSeams::idle() {
    DashboardSessionSeams seams;
    seams.createRunner = [](const DashboardScopeInputs&) { return std::make_unique<IdleReportRunner>(); };
    seams.cloudBackup = std::make_shared<IdleCloudBackupSession>();
    seams.createRemap = [](const DashboardScopeInputs&) { return std::make_unique<IdleRemapAvailability>(); };
    return seams;
}

DashboardSessionWork::DashboardSessionWork(DashboardSessionSeams seams, AfterFrame afterFrame,
                                           std::function<bool()> isShown)
    : _seams(std::move(seams)), _afterFrame(std::move(afterFrame)), _isShown(std::move(isShown)) {}

DashboardSessionWork::~DashboardSessionWork() {
    *_alive = false;
    release();
}

void DashboardSessionWork::configChanged(const DashboardScopeInputs& inputs) {
    if (_released) return;
    syncRemap(inputs);
    syncCloudBackup(inputs);
    syncRunner(inputs);
}

void DashboardSessionWork::syncRemap(const DashboardScopeInputs& inputs) {
    const std::string scope = migrationRemapScopeKey(inputs);
    if (_remapScope == scope) return;
    _remapScope = scope;
    _remap.reset();
    ++_remapGeneration;
    if (!canCheckMigrationRemap(inputs) || !inputs.activeLibraryId || inputs.activeLibraryId->empty()) return;
    if (!_seams.createRemap) return;
    _remap = _seams.createRemap(inputs);
    if (!_remap) return;
    // A generation, not the address: a replacement may be allocated where the old one was.
    const std::uint64_t generation = ++_remapGeneration;
    _remap->setOnChanged([this, alive = std::weak_ptr<bool>(_alive), generation] {
        const auto live = alive.lock();
        if (!live || !*live || _remapGeneration != generation || !_remapListener) return;
        _remapListener();
    });
    _afterFrame([this, alive = std::weak_ptr<bool>(_alive), generation] {
        const auto live = alive.lock();
        if (!live || !*live || !_isShown() || !_remap || _remapGeneration != generation) return;
        _remap->refresh();
    });
}

void DashboardSessionWork::refreshRemap() {
    if (_released || !_remap) return;
    _remap->refresh();
}

void DashboardSessionWork::syncCloudBackup(const DashboardScopeInputs& inputs) {
    const std::string key = cloudBackupSessionKey(inputs);
    if (_cloudBackupKey == key) return;
    _cloudBackupKey = key;
    _activeCloudBackup = _seams.cloudBackup;
    if (!_activeCloudBackup) return;
    _afterFrame([this, alive = std::weak_ptr<bool>(_alive), key] {
        const auto live = alive.lock();
        if (!live || !*live || !_isShown() || _cloudBackupKey != key || !_activeCloudBackup) return;
        _activeCloudBackup->setSessionActive(true);
        if (!_activeCloudBackup->canAccess()) return;
        try {
            _activeCloudBackup->initialize(_seams.cloudAccountConnectedText);
        } catch (const std::exception&) {
            SupportLogger::log("CloudBackup: initialization failed (failed)");
        }
    });
}

void DashboardSessionWork::syncRunner(const DashboardScopeInputs& inputs) {
    const bool enabled = scheduledReportRunnerEnabled(inputs);
    const std::string repositoryScope = _seams.reportingScopeKey ? _seams.reportingScopeKey(inputs) : std::string();
    const std::string key = scheduledReportRunnerKey(repositoryScope, enabled);
    if (_runnerKey == key) return;
    _runnerKey = key;
    _runner.reset();
    ++_runnerGeneration;
    if (!enabled || !_seams.createRunner) return;
    _runner = _seams.createRunner(inputs);
    if (!_runner) return;
    const std::uint64_t generation = ++_runnerGeneration;
    _afterFrame([this, alive = std::weak_ptr<bool>(_alive), generation] {
        const auto live = alive.lock();
        if (!live || !*live || !_isShown() || !_runner || _runnerGeneration != generation) return;
        _runner->start();
    });
}

void DashboardSessionWork::release(const std::function<void()>& cancelTimers) {
    if (_released) return;
    _released = true;
    if (_activeCloudBackup) _activeCloudBackup->setSessionActive(false);
    _activeCloudBackup.reset();
    _runner.reset();
    if (cancelTimers) cancelTimers();
    _remap.reset();
}

}  // namespace shelvora
