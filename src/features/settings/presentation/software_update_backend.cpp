#include "features/settings/presentation/software_update_backend.h"

#include <QThreadPool>

#include <mutex>
#include <utility>

namespace shelvora {

ServiceSoftwareUpdateBackend::ServiceSoftwareUpdateBackend(std::shared_ptr<PreferencesStore> preferences,
                                                           SoftwareUpdateOptions options,
                                                           std::shared_ptr<UpdateInstallerLauncher> launcher)
    : _preferences(std::move(preferences)), _service(*_preferences, std::move(options), std::move(launcher)) {}

SoftwareReleaseInfo ServiceSoftwareUpdateBackend::check() { return _service.check(); }

void ServiceSoftwareUpdateBackend::remindLater() { _service.remindLater(); }

void ServiceSoftwareUpdateBackend::install(const SoftwareReleaseInfo& release,
                                           const std::function<void(double)>& onProgress) {
    _service.install(release, onProgress);
}

std::shared_ptr<SoftwareUpdateBackend> createSoftwareUpdateBackend() {
    // One store object for the process: the page's and the prompt's services write the same file,
    // and the store serialises its rewrites only among its own callers.
    static std::mutex mutex;
    static std::shared_ptr<PreferencesStore> preferences;
    {
        std::lock_guard lock(mutex);
        if (!preferences) preferences = std::make_shared<JsonFilePreferencesStore>(JsonFilePreferencesStore::defaultFile());
    }
    return std::make_shared<ServiceSoftwareUpdateBackend>(preferences);
}

QThreadPool* softwareUpdateWorkers() {
    static QThreadPool* const pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("softwareUpdateWorkers"));
        // The page's check and installation and the prompt's check can run at once.
        created->setMaxThreadCount(4);
        return created;
    }();
    return pool;
}

BackgroundOptions softwareUpdateBackground(RequestSequence* sequence) {
    BackgroundOptions options;
    options.sequence = sequence;
    options.pool = softwareUpdateWorkers();
    return options;
}

}  // namespace shelvora
