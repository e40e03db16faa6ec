#pragma once

#include <QObject>

namespace shelvora {

class BackupService;

// Turns the backup engine's change calls (from any thread) into one queued signal on the UI
// thread. The engine already holds progress to ten calls a second.
class BackupServiceNotifier : public QObject {
    Q_OBJECT
public:
    explicit BackupServiceNotifier(BackupService& service, QObject* parent = nullptr);
    ~BackupServiceNotifier() override;

signals:
    void changed();

private:
    BackupService& _service;
    int _listener = 0;
};

}  // namespace shelvora
