#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class CloudBackupProgressBlock;
class LocalCloudBackupService;

// The frame of every cloud backup dialog: a title with a close button, the content, an error
// line, the service's progress while the action runs, then Cancel and the primary action. The
// action runs off the UI thread; the dialog is accepted once it has run to its end, and a failure
// stays in the dialog for another attempt. While it runs nothing closes the dialog and the content
// takes no input. Ctrl+S runs the action unless the dialog is destructive.
class CloudBackupDialog : public QDialog {
    Q_OBJECT
public:
    // Called on the UI thread when the action starts; answers the work to run on a worker (which
    // must use plain data only).
    using Action = std::function<std::function<void()>()>;

    struct Spec {
        QString title;
        QString actionLabel;
        Action action;
        std::function<bool()> enabled;  // unset: always
        bool destructive = false;
    };

    CloudBackupDialog(LocalCloudBackupService& service, Spec spec, QWidget* parent = nullptr);
    ~CloudBackupDialog() override;

    // The caller fills the content; its fields call refresh() on every change.
    QVBoxLayout* content() const { return _content; }
    void refresh();
    void save();
    bool isWorking() const { return _working; }
    QString errorText() const;
    QPushButton* primaryButton() const { return _primary; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* closeButton() const { return _close; }
    CloudBackupProgressBlock* progressBlock() const { return _progress; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setWorking(bool working);

    LocalCloudBackupService& _service;
    Spec _spec;
    bool _working = false;
    int _listener = 0;
    QWidget* _body = nullptr;
    QVBoxLayout* _content = nullptr;
    QLabel* _error = nullptr;
    CloudBackupProgressBlock* _progress = nullptr;
    QPushButton* _close = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _primary = nullptr;
};

}  // namespace shelvora
