#include "features/setup_wizard/presentation/setup_save_queue.h"

#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"

namespace shelvora {

SetupSaveQueue::SetupSaveQueue(QObject* parent) : QObject(parent) {}

void SetupSaveQueue::post(const QString& key, Work work, OnError onError) {
    if (!key.isEmpty()) {
        for (Task& waiting : _waiting) {
            if (waiting.key == key) {
                waiting.work = std::move(work);
                waiting.onError = std::move(onError);
                return;
            }
        }
    }
    _waiting.push_back({key, std::move(work), {}, std::move(onError)});
    startNext();
}

void SetupSaveQueue::postThen(Work work, OnDone onDone, OnError onError) {
    _waiting.push_back({QString(), std::move(work), std::move(onDone), std::move(onError)});
    startNext();
}

void SetupSaveQueue::startNext() {
    if (_running) return;
    if (_waiting.empty()) {
        emit idle();
        return;
    }
    Task task = std::move(_waiting.front());
    _waiting.pop_front();
    _running = true;
    const QString key = task.key;
    runInBackground(
        this, std::move(task.work),
        [this, onDone = std::move(task.onDone)]() {
            _running = false;
            if (onDone) onDone();
            startNext();
        },
        [this, key, onError = std::move(task.onError)](std::exception_ptr failure) {
            _running = false;
            if (onError) {
                onError(failure);
            } else {
                SupportLogger::error("SetupWizardScreen", "save " + key.toStdString(), failureLogText(failure));
            }
            startNext();
        });
}

}  // namespace shelvora

#include "moc_setup_save_queue.cpp"
