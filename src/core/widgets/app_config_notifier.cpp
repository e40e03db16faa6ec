#include "core/widgets/app_config_notifier.h"

#include <QMetaObject>

#include <atomic>
#include <mutex>

namespace shelvora {

// Shared with the listener so that a call racing the notifier's destruction finds it gone
// instead of touching a deleted object.
struct AppConfigNotifier::Relay {
    std::mutex mutex;
    AppConfigNotifier* target = nullptr;  // guarded by mutex
    std::atomic<bool> pending{false};
};

AppConfigNotifier::AppConfigNotifier(AppConfig& config, QObject* parent)
    : QObject(parent), _config(config), _relay(std::make_shared<Relay>()) {
    _relay->target = this;
    _listener = _config.addListener([relay = _relay] {
        std::lock_guard lock(relay->mutex);
        if (!relay->target || relay->pending.exchange(true)) return;
        QMetaObject::invokeMethod(
            relay->target,
            [relay] {
                std::unique_lock guard(relay->mutex);
                AppConfigNotifier* target = relay->target;
                guard.unlock();
                relay->pending = false;
                if (target) emit target->changed();
            },
            Qt::QueuedConnection);
    });
}

AppConfigNotifier::~AppConfigNotifier() {
    _config.removeListener(_listener);
    std::lock_guard lock(_relay->mutex);
    _relay->target = nullptr;
}

}  // namespace shelvora

#include "moc_app_config_notifier.cpp"
