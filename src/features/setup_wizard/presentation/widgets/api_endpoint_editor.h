#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shelvora {

class AppConfig;
class SetupChoiceTile;
class SetupSaveQueue;

// The endpoint choice shared by the wizard's endpoint page and the API settings dialog: the
// built-in cloud service or a typed address, and the connection test. Every edit is stored at
// once (which clears the tested flag); a test counts only for the address it tested, and an
// address that is neither https nor plain http to this machine is refused before any request.
class ApiEndpointEditor : public QWidget {
    Q_OBJECT
public:
    enum class Look { WizardPage, Dialog };

    ApiEndpointEditor(AppConfig& config, SetupSaveQueue& saves, Look look, QWidget* parent = nullptr);

    void refreshFromConfig();
    void testConnection();
    bool isTesting() const { return _testing; }
    QLineEdit* urlField() const { return _url; }
    QPushButton* testButton() const { return _test; }
    QLabel* successLine() const { return _success; }
    SetupChoiceTile* cloudOption() const { return _cloudOption; }
    SetupChoiceTile* customOption() const { return _customOption; }

    // Called when a test starts or ends (the dialog disables its close button meanwhile).
    std::function<void(bool testing)> onTestingChanged;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void choose(bool custom);
    void setTesting(bool testing);

    AppConfig& _config;
    SetupSaveQueue& _saves;
    Look _look;
    SetupChoiceTile* _cloudOption = nullptr;
    SetupChoiceTile* _customOption = nullptr;
    QLabel* _urlLabel = nullptr;
    QLineEdit* _url = nullptr;
    QPushButton* _test = nullptr;
    QLabel* _success = nullptr;
    bool _testing = false;
};

}  // namespace shelvora
