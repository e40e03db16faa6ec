#include "features/settings/presentation/notifications/notification_gateway_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <openssl/crypto.h>

#include <stdexcept>

#include "core/services/interfaces/notification_management_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/required_field_label.h"
#include "features/settings/presentation/notifications/notification_page_texts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using namespace notification_management;

constexpr const char* kGatewayLogSource = "NotificationManagement";
constexpr int kGatewayFormWidth = 640;
// The theme's own field height, kept when the scrolling form is taller than the dialog.
constexpr int kGatewayFieldHeight = 46;
constexpr QRgb kGatewayErrorColour = 0xFFEF4444;

void wipeText(std::string& text) {
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

// The credentials of a payload, overwritten once it has been sent.
void wipePayloadSecrets(Map& payload) {
    auto found = payload.find("secrets");
    if (found == payload.end() || !found->is_object()) return;
    for (auto& value : *found) {
        if (value.is_string()) wipeText(value.get_ref<std::string&>());
    }
}

bool isGatewaySecretKey(std::string_view key) { return key == "password" || key == "token" || key == "apiKey"; }

QString gatewayTypeLabel(const std::string& type) {
    const NotificationDeliveryTexts& d = deliveryTexts();
    if (type == "platform") return notificationText(d.typePlatform);
    if (type == "smtp") return notificationText(d.typeSmtp);
    if (type == "api") return notificationText(d.typeApi);
    if (type == "meta_cloud") return notificationText(d.typeMetaCloud);
    return QString::fromStdString(type);
}

// The shown name of a choice field's stored value.
QString choiceLabel(std::string_view key, std::string_view value) {
    const NotificationDeliveryTexts& d = deliveryTexts();
    if (key == "encryption") {
        if (value == "none") return notificationText(d.encryptionNone);
        if (value == "ssl") return notificationText(d.encryptionTls);
        if (value == "tls") return notificationText(d.encryptionStartTls);
    }
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

}  // namespace

NotificationGatewayDialog::NotificationGatewayDialog(NotificationGatewayDialogInputs inputs, QWidget* parent)
    : QDialog(parent), _inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("notification-gateway-dialog"));
    setModal(true);
    _type = initialGatewayType(_inputs.record, _inputs.channel, _inputs.cloud);
    _fields = initialGatewayFields(_inputs.record);
    _baseline = gatewayFingerprint(_type, _fields);
    _saved = !_inputs.record.is_null();
    _active = _saved && gatewayIsActive(_inputs.record) && gatewayWasVerified(_inputs.record);
    build();
    refresh();
}

NotificationGatewayDialog::~NotificationGatewayDialog() {
    for (auto& [key, value] : _fields) wipeText(value);
}

QString NotificationGatewayDialog::labelOf(std::string_view key) const {
    const NotificationDeliveryTexts& d = deliveryTexts();
    static const std::pair<std::string_view, std::string_view NotificationDeliveryTexts::*> kLabels[] = {
        {"provider", &NotificationDeliveryTexts::provider},
        {"host", &NotificationDeliveryTexts::host},
        {"port", &NotificationDeliveryTexts::port},
        {"encryption", &NotificationDeliveryTexts::encryption},
        {"username", &NotificationDeliveryTexts::username},
        {"password", &NotificationDeliveryTexts::password},
        {"fromName", &NotificationDeliveryTexts::fromName},
        {"fromEmail", &NotificationDeliveryTexts::fromEmail},
        {"url", &NotificationDeliveryTexts::url},
        {"method", &NotificationDeliveryTexts::method},
        {"apiKey", &NotificationDeliveryTexts::apiKey},
        {"apiKeyHeader", &NotificationDeliveryTexts::apiKeyHeader},
        {"senderId", &NotificationDeliveryTexts::senderId},
        {"senderParameter", &NotificationDeliveryTexts::senderParameter},
        {"recipientParameter", &NotificationDeliveryTexts::recipientParameter},
        {"messageParameter", &NotificationDeliveryTexts::messageParameter},
        {"subjectParameter", &NotificationDeliveryTexts::subjectParameter},
        {"headersJson", &NotificationDeliveryTexts::headersJson},
        {"parametersJson", &NotificationDeliveryTexts::parametersJson},
        {"phoneNumberId", &NotificationDeliveryTexts::phoneNumberId},
        {"businessAccountId", &NotificationDeliveryTexts::businessAccountId},
        {"apiVersion", &NotificationDeliveryTexts::apiVersion},
        {"templatesJson", &NotificationDeliveryTexts::templatesJson},
        {"recipient", &NotificationDeliveryTexts::testRecipient},
    };
    if (key == "token") return notificationText(_type == "meta_cloud" ? d.metaToken : d.apiToken);
    for (const auto& [name, member] : kLabels) {
        if (name == key) return notificationText(d.*member);
    }
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

void NotificationGatewayDialog::build() {
    const NotificationManagementTexts& t = notificationTexts();
    const NotificationDeliveryTexts& d = deliveryTexts();
    QVBoxLayout* column = makeNotificationDialogForm(this, notificationText(d.configureGateway), kGatewayFormWidth + 48, 10);
    QWidget* content = column->parentWidget();
    auto* outer = static_cast<QVBoxLayout*>(layout());

    AppSelectFieldOptions typeOptions;
    typeOptions.label = notificationText(d.gatewayType);
    typeOptions.labelAbove = true;
    typeOptions.required = true;
    std::vector<AppSelectItem<std::string>> types;
    for (const std::string& type : gatewayTypesFor(_inputs.channel, _inputs.cloud)) types.push_back({type, gatewayTypeLabel(type)});
    _typeField = new AppSelectField<std::string>(typeOptions, std::move(types), _type, {}, content);
    _typeField->setObjectName(QStringLiteral("notification-gateway-type"));
    _typeField->setOnChanged([this](std::optional<std::string> value) {
        if (value) chooseType(*value);
    });
    column->addWidget(_typeField);

    _verification = new QLabel(content);
    _verification->setObjectName(QStringLiteral("notification-gateway-verification"));
    showVerification(gatewayWasVerified(_inputs.record));
    column->addWidget(_verification);

    _fieldsBox = new QWidget(content);
    _fieldsColumn = new QVBoxLayout(_fieldsBox);
    _fieldsColumn->setContentsMargins(0, 0, 0, 0);
    _fieldsColumn->setSpacing(10);
    column->addWidget(_fieldsBox);

    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border).name()));
    column->addWidget(line);
    column->addWidget(new RequiredFieldLabel(labelOf("recipient"), false, content));
    _recipient = new QLineEdit(content);
    field_limits::limitField(_recipient, "Recipient", field_bounds::TextKind::Email);
    _recipient->setObjectName(QStringLiteral("notification-gateway-recipient"));
    _recipient->setAccessibleName(labelOf("recipient"));
    _recipient->setLayoutDirection(Qt::LeftToRight);
    _recipient->setMinimumHeight(kGatewayFieldHeight);
    _recipient->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(_recipient, &QLineEdit::textChanged, this, [this](const QString& text) { edited("recipient", text); });
    column->addWidget(_recipient);

    _messageLabel = new QLabel(content);
    _messageLabel->setObjectName(QStringLiteral("notification-gateway-message"));
    _messageLabel->setWordWrap(true);
    _messageLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(QColor::fromRgba(AppColors::brandTeal).name()));
    _errorLabel = new QLabel(content);
    _errorLabel->setObjectName(QStringLiteral("notification-gateway-error"));
    _errorLabel->setWordWrap(true);
    _errorLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(QColor::fromRgba(kGatewayErrorColour).name()));
    column->addStretch(1);

    // The outcome of an action and what keeps the test message back sit by the buttons, in sight
    // whatever the form's scroll position.
    auto* status = new QVBoxLayout();
    status->setContentsMargins(24, 8, 24, 0);
    status->setSpacing(4);
    _sendTestHint = new QLabel(this);
    _sendTestHint->setObjectName(QStringLiteral("notification-gateway-send-test-hint"));
    _sendTestHint->setWordWrap(true);
    AppTheme::setTextRole(_sendTestHint, TextRole::LabelSmall);
    _messageLabel->setParent(this);
    _errorLabel->setParent(this);
    status->addWidget(_messageLabel);
    status->addWidget(_errorLabel);
    status->addWidget(_sendTestHint);
    outer->addLayout(status);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(24, 10, 24, 18);
    buttons->setSpacing(8);
    _cancel = new QPushButton(notificationText(t.cancel), this);
    _cancel->setObjectName(QStringLiteral("notification-gateway-cancel"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, [this] {
        if (_busy) return;
        _answer = _saved;
        accept();
    });
    _test = new QPushButton(this);
    _test->setObjectName(QStringLiteral("notification-gateway-test"));
    AppTheme::setButtonVariant(_test, ButtonVariant::Secondary);
    connect(_test, &QPushButton::clicked, this, &NotificationGatewayDialog::testConnection);
    _sendTest = new QPushButton(this);
    _sendTest->setObjectName(QStringLiteral("notification-gateway-send-test"));
    AppTheme::setButtonVariant(_sendTest, ButtonVariant::Secondary);
    connect(_sendTest, &QPushButton::clicked, this, &NotificationGatewayDialog::sendTest);
    _save = new QPushButton(this);
    _save->setObjectName(QStringLiteral("notification-gateway-save"));
    _save->setMinimumWidth(96);
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    connect(_save, &QPushButton::clicked, this, &NotificationGatewayDialog::save);
    buttons->addWidget(_cancel);
    buttons->addStretch(1);
    buttons->addWidget(_test);
    buttons->addWidget(_sendTest);
    buttons->addWidget(_save);
    outer->addLayout(buttons);

    rebuildFields();
    resize(kGatewayFormWidth + 80, 760);
}

void NotificationGatewayDialog::addField(QVBoxLayout* column, const GatewayFormField& entry, QWidget* row) {
    QWidget* parent = row ? row : _fieldsBox;
    auto* box = new QWidget(parent);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(6);
    const QString label = labelOf(entry.key);
    boxColumn->addWidget(new RequiredFieldLabel(label, entry.required, box));
    const std::string key(entry.key);
    const QString value = QString::fromStdString(_fields[key]);
    Input input;
    if (entry.choice) {
        AppSelectFieldOptions options;
        options.label = label;
        std::vector<AppSelectItem<std::string>> items;
        for (const std::string_view choice : gatewayFieldChoices(entry.key)) {
            items.push_back({std::string(choice), choiceLabel(entry.key, choice)});
        }
        auto* select = new AppSelectField<std::string>(options, std::move(items), _fields[key], {}, box);
        select->setOnChanged([this, key](std::optional<std::string> chosen) {
            if (chosen) edited(key, QString::fromStdString(*chosen));
        });
        input.widget = select;
    } else if (entry.lines > 1) {
        auto* edit = new QPlainTextEdit(value, box);
        field_limits::limitField(edit, field_bounds::TextKind::Notes);
        edit->setTabChangesFocus(true);
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * entry.lines + 18);
        connect(edit, &QPlainTextEdit::textChanged, this, [this, key, edit] { edited(key, edit->toPlainText()); });
        input.widget = edit;
    } else {
        auto* edit = new QLineEdit(value, box);
        field_limits::limitField(edit, field_bounds::TextKind::WebAddress);
        // In the scrolling form a field keeps its full height rather than being squeezed.
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        edit->setMinimumHeight(kGatewayFieldHeight);
        if (entry.secret) edit->setEchoMode(QLineEdit::Password);
        connect(edit, &QLineEdit::textChanged, this, [this, key](const QString& text) { edited(key, text); });
        input.widget = edit;
    }
    input.widget->setObjectName(QString::fromStdString("notification-gateway-" + key));
    input.widget->setAccessibleName(label);
    if (entry.leftToRight) input.widget->setLayoutDirection(Qt::LeftToRight);
    boxColumn->addWidget(input.widget);
    input.error = new QLabel(label, box);
    input.error->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kGatewayErrorColour).name()));
    AppTheme::setTextRole(input.error, TextRole::LabelSmall);
    input.error->setVisible(_failedKeys.contains(key));
    boxColumn->addWidget(input.error);
    _inputsByKey[key] = input;
    if (row) {
        static_cast<QHBoxLayout*>(row->layout())->addWidget(box, 1);
    } else {
        column->addWidget(box);
    }
}

void NotificationGatewayDialog::rebuildFields() {
    // The values live in _fields (hidden ones are still sent); only the type's inputs are shown.
    _inputsByKey.clear();
    while (QLayoutItem* item = _fieldsColumn->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    _savedSecret = nullptr;
    const std::vector<GatewayFormField> fields = gatewayFormFields(_type, _inputs.channel);
    QWidget* pairRow = nullptr;
    for (const GatewayFormField& entry : fields) {
        if (entry.besideNext) {
            pairRow = new QWidget(_fieldsBox);
            auto* rowLayout = new QHBoxLayout(pairRow);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(12);
            _fieldsColumn->addWidget(pairRow);
            addField(_fieldsColumn, entry, pairRow);
            continue;
        }
        addField(_fieldsColumn, entry, pairRow);
        pairRow = nullptr;
    }
    const NotificationDeliveryTexts& d = deliveryTexts();
    if (_type == "meta_cloud") {
        auto* note = new QLabel(notificationText(d.metaTemplatesNote), _fieldsBox);
        note->setWordWrap(true);
        AppTheme::setTextRole(note, TextRole::LabelSmall);
        _fieldsColumn->addWidget(note);
    }
    if (_type != "platform" && gatewayHasSecret(_inputs.record)) {
        _savedSecret = new QLabel(QStringLiteral("ⓘ  ") + notificationText(d.savedSecret), _fieldsBox);
        _savedSecret->setObjectName(QStringLiteral("notification-gateway-saved-secret"));
        _savedSecret->setWordWrap(true);
        AppTheme::setTextRole(_savedSecret, TextRole::LabelSmall);
        _fieldsColumn->addWidget(_savedSecret);
    }
    _fieldsBox->setVisible(!fields.empty() || _savedSecret);
}

void NotificationGatewayDialog::edited(std::string_view key, const QString& text) {
    _fields[std::string(key)] = text.toStdString();
    if (key != "recipient") _saved = false;
    refresh();
}

void NotificationGatewayDialog::chooseType(const std::string& type) {
    // The same type again changes nothing (it would only lose the saved state).
    if (_busy || type == _type) return;
    _type = type;
    _saved = false;
    _failedKeys.clear();
    _typeField->setValue(_type);
    rebuildFields();
    refresh();
}

void NotificationGatewayDialog::refresh() {
    const NotificationManagementTexts& t = notificationTexts();
    const NotificationDeliveryTexts& d = deliveryTexts();
    const GatewayDialogActions actions = gatewayDialogActions(_busy, _saved, _inputs.mayTest, _fields["recipient"],
                                                              gatewayFingerprint(_type, _fields) != _baseline, _active);
    _cancel->setEnabled(actions.cancel);
    _test->setEnabled(actions.testConnection);
    _sendTest->setEnabled(actions.sendTest);
    _save->setEnabled(actions.save);
    const QString saving = notificationText(t.saving);
    _test->setText(_running == Action::TestConnection ? saving : QStringLiteral("⇄  ") + notificationText(d.testConnection));
    _sendTest->setText(_running == Action::SendTest ? saving : QStringLiteral("➤  ") + notificationText(t.sendTest));
    _save->setText(_running == Action::Save ? saving : notificationText(t.save));
    _messageLabel->setText(_message ? QString::fromStdString(*_message) : QString());
    _messageLabel->setVisible(_message.has_value() && !_message->empty());
    _errorLabel->setText(_error ? QString::fromStdString(*_error) : QString());
    _errorLabel->setVisible(_error.has_value());
    std::string_view hint;
    switch (actions.sendTestBlocker) {
        case SendTestBlocker::permission: hint = d.sendTestNeedsPermission; break;
        case SendTestBlocker::unsaved: hint = d.sendTestNeedsSave; break;
        case SendTestBlocker::unverified: hint = d.sendTestNeedsVerification; break;
        case SendTestBlocker::recipient: hint = d.sendTestNeedsRecipient; break;
        case SendTestBlocker::busy:
        case SendTestBlocker::none: break;
    }
    _sendTestHint->setText(hint.empty() ? QString() : QStringLiteral("ⓘ  ") + notificationText(hint));
    _sendTestHint->setVisible(!hint.empty());
}

void NotificationGatewayDialog::showVerification(bool verified) {
    const NotificationDeliveryTexts& d = deliveryTexts();
    _verification->setText((verified ? QStringLiteral("✓  ") : QStringLiteral("⚠  ")) +
                           notificationText(verified ? d.verified : d.needsVerification));
    _verification->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;")
                                     .arg(verified ? QStringLiteral("#0F766E") : QStringLiteral("#B45309")));
}

void NotificationGatewayDialog::run(Action action, Work work) {
    _busy = true;
    _running = action;
    _message.reset();
    _error.reset();
    QPushButton* button = action == Action::Save ? _save : action == Action::TestConnection ? _test : _sendTest;
    _spinner = std::make_unique<ButtonIconSpinner>(button, action == Action::Save ? QColor(Qt::white)
                                                                                 : QColor::fromRgba(AppColors::brandTeal));
    refresh();
    const auto finish = [this] {
        _busy = false;
        _running = Action::None;
        _spinner.reset();
        refresh();
    };
    runInBackground(
        this,
        [service = _inputs.service, tenantId = _inputs.tenantId, work = std::move(work)] {
            if (!service) throw std::runtime_error("no notification service");
            return work(*service, tenantId);
        },
        [this, action, finish](const std::string& message) {
            if (action == Action::Save) {
                // A saved gateway waits for its connection test before it sends.
                _saved = true;
                _active = false;
                _baseline = gatewayFingerprint(_type, _fields);
                showVerification(false);
            }
            if (action == Action::TestConnection) {
                _active = true;
                showVerification(true);
            }
            _message = message;
            finish();
        },
        [this, finish](std::exception_ptr failure) {
            _error = describeFailure(failure);
            finish();
        });
}

void NotificationGatewayDialog::save() {
    if (_busy) return;
    const std::vector<std::string> missing = missingGatewayFields(_type, _inputs.channel, _fields);
    _failedKeys = {missing.begin(), missing.end()};
    for (auto& [key, input] : _inputsByKey) input.error->setVisible(_failedKeys.contains(key));
    if (!missing.empty()) return;
    Map payload;
    try {
        payload = gatewaySavePayload(_inputs.channel, _type, _fields);
    } catch (const GatewayJsonError&) {
        _message.reset();
        _error = std::string(deliveryTexts().jsonError);
        refresh();
        return;
    }
    SupportLogger::action(kGatewayLogSource, "save gateway", _inputs.channel + ":" + _type);
    run(Action::Save, [payload](NotificationManagementService& service, const std::string& tenantId) mutable {
        Map answer;
        try {
            answer = service.saveGateway(tenantId, payload);
        } catch (...) {
            wipePayloadSecrets(payload);
            throw;
        }
        wipePayloadSecrets(payload);
        return textAt(answer, "message");
    });
}

void NotificationGatewayDialog::testConnection() {
    if (_busy || !_saved || !_inputs.mayTest) return;
    SupportLogger::action(kGatewayLogSource, "test gateway", _inputs.channel);
    run(Action::TestConnection, [channel = _inputs.channel](NotificationManagementService& service, const std::string& tenantId) {
        return textAt(service.testGateway(tenantId, channel), "message");
    });
}

void NotificationGatewayDialog::sendTest() {
    const std::string recipient = trim(_fields["recipient"]);
    if (_busy || !_saved || !_active || !_inputs.mayTest || recipient.empty()) return;
    SupportLogger::action(kGatewayLogSource, "send gateway test", _inputs.channel);
    run(Action::SendTest, [channel = _inputs.channel, recipient](NotificationManagementService& service,
                                                                  const std::string& tenantId) {
        return textAt(service.sendGatewayTest(tenantId, channel, recipient), "message");
    });
}

void NotificationGatewayDialog::wipeSecrets() {
    for (auto& [key, input] : _inputsByKey) {
        auto* line = qobject_cast<QLineEdit*>(input.widget);
        if (!line || !isGatewaySecretKey(key)) continue;
        const QSignalBlocker quiet(line);
        line->clear();
    }
    for (auto& [key, value] : _fields) wipeText(value);
}

void NotificationGatewayDialog::done(int result) {
    // Closing releases every typed value, the credentials first.
    wipeSecrets();
    QDialog::done(result);
}

std::string NotificationGatewayDialog::fieldText(std::string_view key) const {
    const auto found = _fields.find(key);
    return found != _fields.end() ? found->second : std::string();
}

QWidget* NotificationGatewayDialog::field(std::string_view key) const {
    if (key == "recipient") return _recipient;
    const auto found = _inputsByKey.find(key);
    return found != _inputsByKey.end() ? found->second.widget : nullptr;
}

void NotificationGatewayDialog::setFieldText(std::string_view key, const QString& text) {
    QWidget* input = field(key);
    if (auto* line = qobject_cast<QLineEdit*>(input)) line->setText(text);
    if (auto* box = qobject_cast<QPlainTextEdit*>(input)) box->setPlainText(text);
    if (auto* select = dynamic_cast<AppSelectField<std::string>*>(input)) {
        select->setValue(text.toStdString());
        edited(key, text);
    }
}

QString NotificationGatewayDialog::fieldError(std::string_view key) const {
    const auto found = _inputsByKey.find(key);
    if (found == _inputsByKey.end() || found->second.error->isHidden()) return {};
    return found->second.error->text();
}

QString NotificationGatewayDialog::verificationText() const { return _verification->text(); }
QString NotificationGatewayDialog::messageText() const { return _messageLabel->text(); }
QString NotificationGatewayDialog::errorText() const { return _errorLabel->text(); }
QString NotificationGatewayDialog::sendTestHint() const { return _sendTestHint->isHidden() ? QString() : _sendTestHint->text(); }
bool NotificationGatewayDialog::showsSavedSecretNote() const { return _savedSecret != nullptr; }

}  // namespace shelvora

#include "moc_notification_gateway_dialog.cpp"
