#include "features/collection_manager/presentation/accession_mode_watcher.h"

#include <mutex>

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "core/widgets/async_task.h"

namespace shelvora {

// Cleared when the watcher goes; a publish that already holds the listener then posts nothing.
struct AccessionModeWatcher::Target {
    std::mutex mutex;
    QPointer<QObject> context;
    Handler onState;
};

AccessionModeWatcher::AccessionModeWatcher(QObject* context, CollectionAccessionSettingsRepository& repository,
                                           Handler onState)
    : _target(std::make_shared<Target>()) {
    _target->context = context;
    _target->onState = std::move(onState);
    _subscription = repository.listen([target = _target](const CollectionAccessionModeState& state) {
        std::lock_guard lock(target->mutex);
        if (!target->context) return;
        // The handler runs on the context's thread; the weak reference drops it when the watcher
        // went before the event arrived.
        std::weak_ptr<Target> weak = target;
        QMetaObject::invokeMethod(
            target->context.data(),
            [weak, state] {
                const auto alive = weak.lock();
                if (!alive) return;
                Handler handler;
                {
                    std::lock_guard guard(alive->mutex);
                    if (!alive->context) return;
                    handler = alive->onState;
                }
                if (handler) handler(state);
            },
            Qt::QueuedConnection);
    });
}

AccessionModeWatcher::~AccessionModeWatcher() {
    _subscription.cancel();
    std::lock_guard lock(_target->mutex);
    _target->context = nullptr;
    _target->onState = nullptr;
}

std::unique_ptr<AccessionModeWatcher> followAccessionMode(QObject* screen,
                                                          std::shared_ptr<CollectionAccessionSettingsRepository> repository,
                                                          AccessionModeWatcher::Handler apply,
                                                          std::function<void(std::exception_ptr)> failed) {
    if (!repository) return nullptr;
    auto watcher = std::make_unique<AccessionModeWatcher>(screen, *repository, apply);
    runInBackground(
        screen, [repository] { return repository->loadState(); },
        [apply](CollectionAccessionModeState state) { apply(state); },
        [failed](std::exception_ptr failure) {
            if (failed) failed(failure);
        });
    return watcher;
}

}  // namespace shelvora
