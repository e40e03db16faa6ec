#pragma once

#include <QDialog>

#include <string>

class QPushButton;
class QToolButton;

namespace shelvora {

class AppConfig;
class ApiEndpointEditor;
class AppConfigNotifier;
class SetupSaveQueue;

// Changes the cloud endpoint after setup (opened by the login screen). Save is enabled only for
// a changed and successfully tested endpoint and rebuilds the services on it; the close button
// puts back the endpoint, option and tested flag the dialog opened with. Esc or a click outside
// close it keeping the edits, as the login screen expects.
class ApiSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ApiSettingsDialog(AppConfig& config, QWidget* parent = nullptr);

    bool isDirty() const;
    void closeWithoutSaving();
    void save();
    ApiEndpointEditor* editor() const { return _editor; }
    QPushButton* saveButton() const { return _save; }
    QToolButton* closeButton() const { return _close; }

private:
    void refresh();

    AppConfig& _config;
    SetupSaveQueue* _saves = nullptr;
    AppConfigNotifier* _notifier = nullptr;
    ApiEndpointEditor* _editor = nullptr;
    QPushButton* _save = nullptr;
    QToolButton* _close = nullptr;
    const bool _initialIsCustomEndpoint;
    const std::string _initialApiEndpoint;
    const bool _initialConnectionTested;
};

}  // namespace shelvora
