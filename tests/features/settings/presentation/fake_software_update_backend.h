#pragma once

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors/errors.h"
#include "core/services/software_update_service.h"
#include "features/settings/presentation/software_update_backend.h"
#include "support/worker_gate.h"

namespace shelvora::testing {

// A release as the release service would describe an available update.
inline SoftwareReleaseInfo updateRelease(std::string latest = "26.2.0", bool required = false) {
    SoftwareReleaseInfo release;
    release.currentVersion = "26.0.1";
    release.updateAvailable = true;
    release.latestVersion = std::move(latest);
    release.status = required ? "required" : "optional";
    release.releaseNotes = "Faster catalogue search.";
    release.downloadUrl = "https://updates.example.com/Shelvora-Setup.exe";
    release.sha256 = "ab";
    return release;
}

inline SoftwareReleaseInfo upToDateRelease() {
    SoftwareReleaseInfo release;
    release.currentVersion = "26.0.1";
    release.updateAvailable = false;
    release.latestVersion = "26.0.1";
    return release;
}

// The update service as the screens see it, answering from a script. Checks answer `release`
// or fail with `checkFailure`; an installation reports `installProgress` and then fails with the
// Linux refusal (or `installFailure`), or succeeds when `installSucceeds` is set.
class FakeSoftwareUpdateBackend final : public SoftwareUpdateBackend {
public:
    SoftwareReleaseInfo check() override {
        ++checkCalls;
        checkGate.pass();
        std::lock_guard lock(_mutex);
        if (checkFailure) throw std::runtime_error(*checkFailure);
        return release;
    }

    void remindLater() override {
        ++remindLaterCalls;
        std::lock_guard lock(_mutex);
        if (remindLaterFails) throw std::runtime_error("preferences are read-only");
    }

    void install(const SoftwareReleaseInfo& target, const std::function<void(double)>& onProgress) override {
        std::vector<double> fractions;
        {
            std::lock_guard lock(_mutex);
            installed.push_back(target);
            fractions = installProgress;
        }
        for (double fraction : fractions) onProgress(fraction);
        installGate.pass();
        std::lock_guard lock(_mutex);
        if (installSucceeds) return;
        if (installFailure) throw std::runtime_error(*installFailure);
        throw StateError(SoftwareUpdateService::kStartRefused);
    }

    // Set these before the screen calls, or under `lock()` while workers may run.
    std::unique_lock<std::mutex> lock() { return std::unique_lock(_mutex); }
    SoftwareReleaseInfo release = upToDateRelease();
    std::optional<std::string> checkFailure;
    bool remindLaterFails = false;
    std::vector<double> installProgress;
    std::optional<std::string> installFailure;
    bool installSucceeds = false;

    std::vector<SoftwareReleaseInfo> installed;
    std::atomic<int> checkCalls{0};
    std::atomic<int> remindLaterCalls{0};
    Gate checkGate;
    Gate installGate;

    int installCalls() {
        std::lock_guard lock(_mutex);
        return static_cast<int>(installed.size());
    }

private:
    std::mutex _mutex;
};

// Lets every held call go and waits for the workers, so no test leaves a thread behind.
inline void releaseWorkers(FakeSoftwareUpdateBackend& backend) {
    backend.checkGate.open();
    backend.installGate.open();
    softwareUpdateWorkers()->waitForDone();
}

}  // namespace shelvora::testing
