#pragma once

#include <functional>
#include <memory>

#include "core/models/software_release_info.h"
#include "core/services/preferences_store.h"
#include "core/services/software_update_service.h"
#include "core/widgets/async_task.h"

class QThreadPool;

namespace shelvora {

// What the update screens ask of the update service. The screens call it on a worker thread,
// one operation at a time per screen; tests put a scripted one in its place.
class SoftwareUpdateBackend {
public:
    virtual ~SoftwareUpdateBackend() = default;
    virtual SoftwareReleaseInfo check() = 0;
    virtual void remindLater() = 0;
    // `onProgress` is called on the worker with fractions from 0 to 1.
    virtual void install(const SoftwareReleaseInfo& release, const std::function<void(double)>& onProgress) = 0;
};

// The update service of this build, "shelvora-client", with its own HTTP client.
class ServiceSoftwareUpdateBackend final : public SoftwareUpdateBackend {
public:
    explicit ServiceSoftwareUpdateBackend(std::shared_ptr<PreferencesStore> preferences,
                                          SoftwareUpdateOptions options = {},
                                          std::shared_ptr<UpdateInstallerLauncher> launcher = nullptr);

    SoftwareReleaseInfo check() override;
    void remindLater() override;
    void install(const SoftwareReleaseInfo& release, const std::function<void(double)>& onProgress) override;

private:
    std::shared_ptr<PreferencesStore> _preferences;  // outlives the service, which keeps a reference
    SoftwareUpdateService _service;
};

// Creates the service a screen keeps for its lifetime. Throws when it cannot be created.
using SoftwareUpdateBackendFactory = std::function<std::shared_ptr<SoftwareUpdateBackend>()>;

// A new service over this user's preferences file, which every update screen shares.
std::shared_ptr<SoftwareUpdateBackend> createSoftwareUpdateBackend();

// Where the update calls run. A check may wait 12 seconds and a download far longer, so they stay
// out of Qt's global pool: the raster painter hands work to that pool and waits for it, and a
// pool filled with waiting update calls (one thread on a one-core machine) would freeze drawing.
// The pool is never deleted, so quitting never waits for a download.
QThreadPool* softwareUpdateWorkers();
BackgroundOptions softwareUpdateBackground(RequestSequence* sequence = nullptr);

}  // namespace shelvora
