#pragma once

#include <exception>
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

// The accession mode of a screen: the current one loaded off the UI thread, then every later
// save, each handed to `apply` on the screen's thread; `failed` hears a failed load. The screen
// keeps the answer for as long as it follows the mode.
std::unique_ptr<AccessionModeWatcher> followAccessionMode(QObject* screen,
                                                          std::shared_ptr<CollectionAccessionSettingsRepository> repository,
                                                          AccessionModeWatcher::Handler apply,
                                                          std::function<void(std::exception_ptr)> failed);

}  // namespace shelvora
