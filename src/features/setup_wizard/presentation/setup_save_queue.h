#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <exception>
#include <functional>

namespace shelvora {

// Runs the wizard's saves off the UI thread, one after another in the order posted, so a later
// save never overtakes an earlier one (a forward move saves after every edit typed before it).
// Saves started by typing carry a key: a save still waiting is replaced by a newer one of the
// same key, so the newest values win and a burst of keystrokes costs one or two saves.
class SetupSaveQueue : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void()>;
    using OnDone = std::function<void()>;
    using OnError = std::function<void(std::exception_ptr)>;

    explicit SetupSaveQueue(QObject* parent = nullptr);

    // Queues `work`; with a non-empty key it replaces a waiting save of that key. Failures go to
    // `onError` (on the UI thread), else to the support log under `source`.
    void post(const QString& key, Work work, OnError onError = {});
    // Queues `work` without coalescing; `onDone` or `onError` follows on the UI thread.
    void postThen(Work work, OnDone onDone, OnError onError);

    bool isIdle() const { return !_running && _waiting.empty(); }

signals:
    // Every queued save has finished.
    void idle();

private:
    struct Task {
        QString key;
        Work work;
        OnDone onDone;
        OnError onError;
    };
    void startNext();

    std::deque<Task> _waiting;
    bool _running = false;
};

}  // namespace shelvora
