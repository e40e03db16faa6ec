#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QObject;
class QProgressBar;
class QPushButton;

namespace shelvora {

class LocalCloudBackupService;

// Calls `onChange` on the UI thread after every change the service announces, while `owner`
// lives. Answers the listener id for removeChangeListener.
int listenToCloudBackup(LocalCloudBackupService& service, QObject* owner, std::function<void()> onChange);

// The service's running operation: the stage's text, a bar (indeterminate while the total is
// unknown), the percentage, and Cancel for the stages that can be stopped.
class CloudBackupProgressBlock : public QWidget {
    Q_OBJECT
public:
    explicit CloudBackupProgressBlock(LocalCloudBackupService& service, QWidget* parent = nullptr);
    void refresh();
    QPushButton* cancelButton() const { return _cancel; }
    QProgressBar* bar() const { return _bar; }
    QLabel* stageLabel() const { return _stage; }

private:
    LocalCloudBackupService& _service;
    QLabel* _stage;
    QProgressBar* _bar;
    QLabel* _percent;
    QPushButton* _cancel;
};

}  // namespace shelvora
