#include "features/settings/presentation/data_migration_run_holder.h"

#include <QMetaObject>

#include <algorithm>

#include "core/utils/clock.h"
#include "core/widgets/async_task.h"

namespace shelvora {
namespace {

constexpr std::chrono::milliseconds kProgressInterval{100};  // at most ten reports a second

}  // namespace

DataMigrationRunHolder& DataMigrationRunHolder::instance() {
    // Never destroyed: a run may still be reporting while the application shuts down.
    static auto* holder = new DataMigrationRunHolder;
    return *holder;
}

void DataMigrationRunHolder::setClock(const Clock* clock) { _clock = clock; }

std::chrono::system_clock::time_point DataMigrationRunHolder::now() const {
    return (_clock ? *_clock : systemClockInstance()).now();
}

bool DataMigrationRunHolder::isRunning() const {
    std::lock_guard lock(_mutex);
    return _state.running;
}

DataMigrationRunHolder::Snapshot DataMigrationRunHolder::snapshot() const {
    std::lock_guard lock(_mutex);
    return _state;
}

bool DataMigrationRunHolder::start(Job job, Describe describe) {
    {
        std::lock_guard lock(_mutex);
        if (_state.running) return false;
        _state.running = true;
        // The last run's figures stay until this one reports.
        _state.startedAt = now();
    }
    auto work = [this, job = std::move(job)] {
        return job([this](const std::string& label, long long completed, long long total) {
            report(label, completed, total);
        });
    };
    runInBackground(
        this, std::move(work), [this](const nlohmann::ordered_json&) { end(QString()); },
        [this, describe = std::move(describe)](std::exception_ptr failure) {
            const std::string text = describe ? describe(failure) : describeFailure(failure);
            end(QString::fromStdString(text));
        });
    return true;
}

void DataMigrationRunHolder::report(const std::string& label, long long completed, long long total) {
    {
        std::lock_guard lock(_mutex);
        _state.label = label;
        _state.completed = completed;
        _state.total = total;
        if (_deliveryPending) return;
        _deliveryPending = true;
    }
    QMetaObject::invokeMethod(this, [this] { deliverProgress(); }, Qt::QueuedConnection);
}

void DataMigrationRunHolder::deliverProgress() {
    if (_pace.isActive()) return;
    const auto at = now();
    const auto since = _lastDelivery ? std::chrono::duration_cast<std::chrono::milliseconds>(at - *_lastDelivery)
                                     : kProgressInterval;
    // A clock set back counts as a long pause rather than a long wait.
    if (since >= std::chrono::milliseconds(0) && since < kProgressInterval) {
        _pace.start(static_cast<int>(std::max<long long>(1, (kProgressInterval - since).count())),
                    [this] { emitProgress(); });
        return;
    }
    emitProgress();
}

void DataMigrationRunHolder::emitProgress() {
    {
        std::lock_guard lock(_mutex);
        _deliveryPending = false;
    }
    _lastDelivery = now();
    emit progressChanged();
}

void DataMigrationRunHolder::end(const QString& failure) {
    _pace.cancel();
    {
        std::lock_guard lock(_mutex);
        _state.running = false;
        _deliveryPending = false;
    }
    _lastDelivery = now();
    // The final figures are shown at once, then the outcome.
    emit progressChanged();
    emit finished(failure);
}

}  // namespace shelvora

#include "moc_data_migration_run_holder.cpp"
