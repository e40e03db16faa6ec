#pragma once

#include <QWidget>

#include <functional>

#include "features/members/domain/member_batch_outcome.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace shelvora {

// The progress of a running member batch: its label, a bar and "processed/total". A heartbeat
// every 250 ms moves the points of "Starting" until the service reports the first member.
class MemberBatchProgressPanel : public QWidget {
    Q_OBJECT
public:
    using Reporter = std::function<void(long long processed, long long success, long long failed, long long skipped)>;

    explicit MemberBatchProgressPanel(QWidget* parent = nullptr);

    // Shows the panel from nothing done and starts the heartbeat (a running one is restarted).
    void start(const QString& label, long long total);
    // A report from the service, capped at the total. Ignored once stopped.
    void report(long long processed);
    // Stops the heartbeat and hides the panel.
    void stop();
    // A reporter any thread may call; reports reach this panel on its thread, and none after it
    // has gone.
    Reporter reporter();

    bool isRunning() const { return _running; }
    const MemberBatchProgressState& state() const { return _state; }
    QString countText() const;

private:
    void render();

    MemberBatchProgressState _state;
    bool _running = false;
    QTimer* _heartbeat = nullptr;
    QLabel* _label = nullptr;
    QProgressBar* _bar = nullptr;
    QLabel* _count = nullptr;
};

}  // namespace shelvora
