#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/widgets/app_select_field.h"
#include "features/settings/domain/notification_gateway_form.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class ButtonIconSpinner;
class NotificationManagementService;

struct NotificationGatewayDialogInputs {
    std::shared_ptr<NotificationManagementService> service;
    std::string tenantId;
    std::string channel;
    notification_management::Map record;  // null: no gateway yet
    bool cloud = false;
    bool mayTest = false;
};

// "Configure gateway": the type of the channel's gateway, its settings and write-only
// credentials, "Save", and once saved "Test connection" and "Send test message". "Cancel"
// answers whether what the dialog holds is saved (the page then reloads); any other way of
// closing answers nothing. The typed credentials are wiped when the dialog closes.
class NotificationGatewayDialog : public QDialog {
    Q_OBJECT
public:
    using Map = notification_management::Map;
    enum class Action { None, Save, TestConnection, SendTest };

    explicit NotificationGatewayDialog(NotificationGatewayDialogInputs inputs, QWidget* parent = nullptr);
    ~NotificationGatewayDialog() override;

    // Set by "Cancel": the saved flag at that moment.
    std::optional<bool> answer() const { return _answer; }

    void save();
    void testConnection();
    void sendTest();
    void chooseType(const std::string& type);

    // Test hooks.
    const std::string& gatewayType() const { return _type; }
    bool isSaved() const { return _saved; }
    bool isBusy() const { return _busy; }
    std::string fieldText(std::string_view key) const;
    // The input of a shown field (a QLineEdit or a QPlainTextEdit), null when hidden.
    QWidget* field(std::string_view key) const;
    void setFieldText(std::string_view key, const QString& text);
    QString fieldError(std::string_view key) const;
    AppSelectField<std::string>* typeField() const { return _typeField; }
    QString verificationText() const;
    QString messageText() const;
    QString errorText() const;
    // Why "Send test message" cannot run yet; empty when it can.
    QString sendTestHint() const;
    bool showsSavedSecretNote() const;
    QLineEdit* recipientField() const { return _recipient; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* testConnectionButton() const { return _test; }
    QPushButton* sendTestButton() const { return _sendTest; }
    QPushButton* saveButton() const { return _save; }

protected:
    void done(int result) override;

private:
    using Work = std::function<std::string(NotificationManagementService&, const std::string& tenantId)>;
    struct Input {
        QWidget* widget = nullptr;
        QLabel* error = nullptr;
    };

    void build();
    void rebuildFields();
    void addField(QVBoxLayout* column, const notification_management::GatewayFormField& entry,
                  QWidget* row = nullptr);
    QString labelOf(std::string_view key) const;
    void edited(std::string_view key, const QString& text);
    // Runs one action off the UI thread; `work` answers the message to show.
    void run(Action action, Work work);
    void refresh();
    void showVerification(bool verified);
    void wipeSecrets();

    NotificationGatewayDialogInputs _inputs;
    std::string _type;
    bool _saved = false;
    // The stored gateway passed its connection test and sends: only then can a test message go.
    bool _active = false;
    bool _busy = false;
    Action _running = Action::None;
    notification_management::GatewayFields _fields;
    std::string _baseline;
    std::optional<std::string> _message;
    std::optional<std::string> _error;
    std::optional<bool> _answer;
    std::map<std::string, Input, std::less<>> _inputsByKey;
    std::set<std::string, std::less<>> _failedKeys;

    AppSelectField<std::string>* _typeField = nullptr;
    QLabel* _verification = nullptr;
    QWidget* _fieldsBox = nullptr;
    QVBoxLayout* _fieldsColumn = nullptr;
    QLabel* _savedSecret = nullptr;
    QLineEdit* _recipient = nullptr;
    QLabel* _messageLabel = nullptr;
    QLabel* _errorLabel = nullptr;
    QLabel* _sendTestHint = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _test = nullptr;
    QPushButton* _sendTest = nullptr;
    QPushButton* _save = nullptr;
    std::unique_ptr<ButtonIconSpinner> _spinner;
};

}  // namespace shelvora
