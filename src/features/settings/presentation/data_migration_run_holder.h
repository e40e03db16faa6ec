#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/widgets/ui_timer.h"

namespace shelvora {

class Clock;

// The one data transfer of the process. A run belongs here, not to the page that started it:
// it goes on when the page closes, a page opened meanwhile shows it busy with its progress, and
// a second start while one runs is refused. The run itself works on a background thread; its
// progress reaches the UI thread queued, at most ten times a second, and its end once.
class DataMigrationRunHolder : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(const std::string& label, long long completed, long long total)>;
    // Runs on a worker; answers the cloud's final answer or throws.
    using Job = std::function<nlohmann::ordered_json(const Progress& progress)>;

    struct Snapshot {
        bool running = false;
        std::string label;
        long long completed = 0;
        long long total = 0;
        // When the current (or last) run started.
        std::optional<std::chrono::system_clock::time_point> startedAt;
    };

    static DataMigrationRunHolder& instance();

    // The text a failure of the job is shown with.
    using Describe = std::function<std::string(std::exception_ptr)>;

    // Starts the job unless a run is going on (then false and nothing starts).
    bool start(Job job, Describe describe = {});
    bool isRunning() const;
    Snapshot snapshot() const;
    // The clock of the start time, the measured speed and the progress pacing (none: the
    // system clock).
    void setClock(const Clock* clock);
    std::chrono::system_clock::time_point now() const;

signals:
    void progressChanged();
    // The run ended; `failure` is empty after success, else the failure's text.
    void finished(const QString& failure);

private:
    DataMigrationRunHolder() = default;
    // Worker thread.
    void report(const std::string& label, long long completed, long long total);
    // UI thread.
    void deliverProgress();
    void emitProgress();
    void end(const QString& failure);

    mutable std::mutex _mutex;
    Snapshot _state;
    bool _deliveryPending = false;
    std::optional<std::chrono::system_clock::time_point> _lastDelivery;
    const Clock* _clock = nullptr;
    UiTimer _pace;
};

}  // namespace shelvora
