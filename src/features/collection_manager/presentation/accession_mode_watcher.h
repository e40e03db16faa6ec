#pragma once

#include <functional>
#include <memory>

#include "features/collection_manager/data/collection_accession_settings_repository.h"

class QObject;

namespace shelvora {

// Hands the accession modes saved anywhere in the process (for the repository's organization) to
// a screen on the screen's own thread, while the screen exists. Saves publish on whatever thread
// ran them; each state is posted to the context object's thread and dropped once the context or
// the watcher is gone.
class AccessionModeWatcher {
public:
    using Handler = std::function<void(const CollectionAccessionModeState&)>;

    AccessionModeWatcher(QObject* context, CollectionAccessionSettingsRepository& repository, Handler onState);
    ~AccessionModeWatcher();
    AccessionModeWatcher(const AccessionModeWatcher&) = delete;
    AccessionModeWatcher& operator=(const AccessionModeWatcher&) = delete;

private:
    struct Target;
    std::shared_ptr<Target> _target;
    CollectionAccessionModeSubscription _subscription;
};

}  // namespace shelvora
