#include "features/setup_wizard/presentation/widgets/api_endpoint_editor.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "core/config/app_config.h"
#include "core/localization/app_localizations.h"
#include "core/services/network_diagnostic_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/setup_wizard/domain/custom_endpoint.h"
#include "features/setup_wizard/presentation/setup_save_queue.h"
#include "features/setup_wizard/presentation/setup_step_view.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

ApiEndpointEditor::ApiEndpointEditor(AppConfig& config, SetupSaveQueue& saves, Look look, QWidget* parent)
    : QWidget(parent), _config(config), _saves(saves), _look(look) {
    const bool dialog = look == Look::Dialog;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    _cloudOption = new SetupChoiceTile(dialog ? QStringLiteral("api-endpoint-cloud-option") : QStringLiteral("api_cloud_option"),
                                       [this] { choose(false); }, this);
    _customOption = new SetupChoiceTile(dialog ? QStringLiteral("api-endpoint-custom-option") : QStringLiteral("api_custom_option"),
                                        [this] { choose(true); }, this);
    _cloudOption->description()->show();
    _customOption->description()->show();
    column->addWidget(_cloudOption);
    column->addWidget(_customOption);
    _urlLabel = new QLabel(this);
    _urlLabel->setFont(AppTheme::textFont(13, QFont::DemiBold));
    _url = new QLineEdit(this);
    field_limits::limitField(_url, "Server address", field_bounds::TextKind::WebAddress);
    _url->setObjectName(QStringLiteral("api_url_field"));
    _urlLabel->setBuddy(_url);
    column->addSpacing(dialog ? 10 : 14);
    column->addWidget(_urlLabel);
    column->addWidget(_url);
    connect(_url, &QLineEdit::textEdited, this, [this](const QString& text) {
        AppConfig& c = _config;
        const std::string url = text.toStdString();
        _saves.post(QStringLiteral("endpoint"), [&c, url] { c.setApiEndpoint(url, true); });
    });
    column->addSpacing(14);
    _test = new QPushButton(this);
    _test->setObjectName(dialog ? QStringLiteral("api-endpoint-test") : QStringLiteral("test_connection_button"));
    _test->setMinimumHeight(44);
    connect(_test, &QPushButton::clicked, this, &ApiEndpointEditor::testConnection);
    column->addWidget(_test);
    _success = new QLabel(this);
    _success->setObjectName(QStringLiteral("connection_success"));
    _success->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::secondary).name()));
    column->addWidget(_success);
    // Opening with the custom option shows the stored address; otherwise the field starts empty.
    if (_config.isCustomEndpoint()) _url->setText(QString::fromStdString(_config.apiEndpoint()));
    retranslate();
    refreshFromConfig();
}

void ApiEndpointEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void ApiEndpointEditor::retranslate() {
    const SetupWizardTexts& t = LocalizationScope::current().setupWizard();
    const bool dialog = _look == Look::Dialog;
    _cloudOption->title()->setText(LocalizationScope::text(dialog ? t.apiDialogCloudOption : t.apiCloudOption));
    _cloudOption->description()->setText(LocalizationScope::text(dialog ? t.apiDialogCloudDescription : t.apiCloudOptionDescription));
    _customOption->title()->setText(LocalizationScope::text(dialog ? t.apiDialogCustomOption : t.apiCustomOption));
    _customOption->description()->setText(
        LocalizationScope::text(dialog ? t.apiDialogCustomDescription : t.apiCustomOptionDescription));
    _urlLabel->setText(LocalizationScope::text(dialog ? t.apiServerUrl : t.apiBaseUrl));
    _url->setPlaceholderText(LocalizationScope::text(t.apiUrlHint));
    _test->setText(LocalizationScope::text(_testing ? t.testingConnection : t.testConnection));
    _success->setText(QStringLiteral("✔ ") + LocalizationScope::text(t.connectionSuccessful));
}

void ApiEndpointEditor::refreshFromConfig() {
    const bool custom = _config.isCustomEndpoint();
    _cloudOption->setChosen(!custom);
    _customOption->setChosen(custom);
    _urlLabel->setVisible(custom);
    _url->setVisible(custom);
    _success->setVisible(_config.isConnectionTested());
}

void ApiEndpointEditor::choose(bool custom) {
    AppConfig& c = _config;
    if (!custom) _url->clear();
    const std::string url = _url->text().toStdString();
    _cloudOption->setChosen(!custom);
    _customOption->setChosen(custom);
    _urlLabel->setVisible(custom);
    _url->setVisible(custom);
    _saves.post(QStringLiteral("endpoint"), [&c, url, custom] { c.setApiEndpoint(url, custom); });
}

void ApiEndpointEditor::setTesting(bool testing) {
    _testing = testing;
    _test->setEnabled(!testing);
    retranslate();
    if (onTestingChanged) onTestingChanged(testing);
}

void ApiEndpointEditor::testConnection() {
    if (_testing) return;
    const SetupWizardTexts& t = LocalizationScope::current().setupWizard();
    if (_customOption->isChosen() && !isAllowedCustomEndpoint(_url->text().toStdString())) {
        showAppNotification(this, LocalizationScope::text(t.endpointNotAllowed), AppNotificationType::error);
        return;
    }
    setTesting(true);
    const char* source = _look == Look::Dialog ? "ApiSettingsDialog" : "ApiEndpointStep";
    AppConfig& c = _config;
    auto outcome = std::make_shared<bool>(false);
    // Queued behind the edits typed before it, so it tests the address the user sees.
    _saves.postThen(
        [&c, outcome, source] {
            SupportLogger::log(std::string(source) + ": Testing connection to " + c.apiEndpoint());
            *outcome = c.testConnection();
            SupportLogger::log(std::string(source) + ": Connection test " + (*outcome ? "SUCCESS" : "FAILED"));
        },
        [this, outcome] {
            setTesting(false);
            const SetupWizardTexts& t = LocalizationScope::current().setupWizard();
            if (*outcome && _config.isConnectionTested()) {
                showAppNotification(this, LocalizationScope::text(t.connectionSuccessful), AppNotificationType::success);
                return;
            }
            QString message = LocalizationScope::text(LocalizationScope::current().common_connectionFailed());
            if (_look == Look::WizardPage) {
                if (const auto diagnostic = _config.connectionDiagnostic()) {
                    message = QString::fromStdString(
                        NetworkDiagnosticService::getFriendlyMessage(*diagnostic, LocalizationScope::current()));
                }
            }
            showAppNotification(this, message, AppNotificationType::error);
        },
        [this, source](std::exception_ptr failure) {
            SupportLogger::error(source, "testConnection", failureLogText(failure));
            setTesting(false);
            showAppNotification(this, LocalizationScope::text(LocalizationScope::current().common_connectionFailed()),
                                AppNotificationType::error);
        });
}

}  // namespace shelvora

#include "moc_api_endpoint_editor.cpp"
