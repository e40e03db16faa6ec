#pragma once

#include <QObject>

#include <memory>

#include "core/config/app_config.h"

namespace shelvora {

// Turns AppConfig's listener calls, which come on whatever thread made the change (its start-up
// runs on a worker), into the Qt signal changed() on this object's thread. Calls that arrive
// before the signal went out are delivered as one.
class AppConfigNotifier : public QObject {
    Q_OBJECT
public:
    explicit AppConfigNotifier(AppConfig& config, QObject* parent = nullptr);
    ~AppConfigNotifier() override;

    AppConfig& config() const { return _config; }

signals:
    void changed();

private:
    struct Relay;

    AppConfig& _config;
    std::shared_ptr<Relay> _relay;
    AppConfig::ListenerId _listener = 0;
};

}  // namespace shelvora
