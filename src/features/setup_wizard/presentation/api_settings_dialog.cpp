#include "features/setup_wizard/presentation/api_settings_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "features/setup_wizard/presentation/setup_save_queue.h"
#include "features/setup_wizard/presentation/widgets/api_endpoint_editor.h"

namespace shelvora {

ApiSettingsDialog::ApiSettingsDialog(AppConfig& config, QWidget* parent)
    : QDialog(parent),
      _config(config),
      _initialIsCustomEndpoint(config.isCustomEndpoint()),
      _initialApiEndpoint(trim(config.apiEndpoint())),
      _initialConnectionTested(config.isConnectionTested()) {
    setObjectName(QStringLiteral("api_settings_dialog"));
    setModal(true);
    const SetupWizardTexts& t = LocalizationScope::current().setupWizard();
    setWindowTitle(LocalizationScope::text(t.apiDialogTitle));
    setMaximumWidth(450);
    _saves = new SetupSaveQueue(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(LocalizationScope::text(t.apiDialogTitle), this);
    title->setFont(AppTheme::textFont(20, QFont::Bold));
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("api-endpoint-close"));
    _close->setText(QStringLiteral("✕"));
    _close->setToolTip(LocalizationScope::text(t.close));
    connect(_close, &QToolButton::clicked, this, &ApiSettingsDialog::closeWithoutSaving);
    header->addWidget(title, 1);
    header->addWidget(_close);
    auto* note = new QLabel(LocalizationScope::text(t.apiDialogSubtitle), this);
    note->setWordWrap(true);
    _editor = new ApiEndpointEditor(config, *_saves, ApiEndpointEditor::Look::Dialog, this);
    _editor->onTestingChanged = [this](bool testing) { _close->setEnabled(!testing); };
    _save = new QPushButton(LocalizationScope::text(t.save), this);
    _save->setObjectName(QStringLiteral("api-endpoint-save"));
    _save->setMinimumHeight(44);
    connect(_save, &QPushButton::clicked, this, &ApiSettingsDialog::save);
    column->addLayout(header);
    column->addSpacing(16);
    column->addWidget(note);
    column->addSpacing(24);
    column->addWidget(_editor);
    column->addSpacing(12);
    column->addWidget(_save);

    _notifier = new AppConfigNotifier(config, this);
    connect(_notifier, &AppConfigNotifier::changed, this, &ApiSettingsDialog::refresh);
    refresh();
}

bool ApiSettingsDialog::isDirty() const {
    return _config.isCustomEndpoint() != _initialIsCustomEndpoint || trim(_config.apiEndpoint()) != _initialApiEndpoint;
}

void ApiSettingsDialog::refresh() {
    _editor->refreshFromConfig();
    _save->setEnabled(_config.isConnectionTested() && isDirty() && _saves->isIdle());
}

void ApiSettingsDialog::closeWithoutSaving() {
    if (_editor->isTesting()) return;
    if (isDirty()) {
        AppConfig& c = _config;
        const std::string endpoint = _initialApiEndpoint;
        const bool custom = _initialIsCustomEndpoint;
        const bool tested = _initialConnectionTested;
        _saves->postThen(
            [&c, endpoint, custom, tested] {
                c.setApiEndpoint(endpoint, custom);
                c.setConnectionTested(tested);
            },
            [this] { reject(); }, [this](std::exception_ptr) { reject(); });
        return;
    }
    reject();
}

void ApiSettingsDialog::save() {
    if (!_save->isEnabled()) return;
    SupportLogger::action("ApiSettingsDialog", "saveEndpoint");
    AppConfig& c = _config;
    _save->setEnabled(false);
    _saves->postThen(
        [&c] {
            c.backendManager().rebuildServices({.mode = c.mode(), .apiEndpoint = c.apiEndpoint(), .language = c.language()});
        },
        [this] { accept(); }, [this](std::exception_ptr) { accept(); });
}

}  // namespace shelvora

#include "moc_api_settings_dialog.cpp"
