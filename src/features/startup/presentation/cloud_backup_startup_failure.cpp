#include "features/startup/presentation/cloud_backup_startup_failure.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

#include "core/localization/restore_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/restart_card.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/status_icons.h"
#include "features/startup/presentation/startup_failure_text.h"

namespace shelvora {

CloudBackupStartupFailure::CloudBackupStartupFailure(RestartAction onRestart, QWidget* parent)
    : CloudBackupStartupFailure(std::move(onRestart), {}, parent) {}

CloudBackupStartupFailure::CloudBackupStartupFailure(RestartAction onRestart, RestartAction onStartWithCurrentData,
                                                     QWidget* parent)
    : QWidget(parent), _onRestart(std::move(onRestart)), _onStartWithCurrentData(std::move(onStartWithCurrentData)) {
    setObjectName(QStringLiteral("cloudBackupStartupFailure"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(24, 24, 24, 24);
    const RestartCard parts = RestartCard::build(this, QStringLiteral("startupFailure"));
    _title = parts.title;
    _body = parts.body;
    _button = parts.button;
    connect(_button, &QPushButton::clicked, this, &CloudBackupStartupFailure::restart);
    if (_onStartWithCurrentData) {
        _keepCurrent = new QPushButton(parts.card);
        _keepCurrent->setObjectName(QStringLiteral("startWithCurrentDataButton"));
        AppTheme::setButtonVariant(_keepCurrent, ButtonVariant::Text);
        _keepCurrent->setCursor(Qt::PointingHandCursor);
        connect(_keepCurrent, &QPushButton::clicked, this, &CloudBackupStartupFailure::startWithCurrentData);
        parts.layout->addWidget(_keepCurrent);
    }
    parts.centreIn(page);
    retranslate();
}

std::string CloudBackupStartupFailure::startupLanguage(const QStringList& preferredLanguages) {
    static constexpr std::array<const char*, 3> kSupported{"ar", "bn", "en"};
    for (const QString& preferred : preferredLanguages) {
        const QString code = preferred.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        for (const char* supported : kSupported) {
            if (code == QLatin1String(supported)) return supported;
        }
    }
    return kSupported.front();
}

void CloudBackupStartupFailure::restart() { run(_onRestart); }

void CloudBackupStartupFailure::startWithCurrentData() {
    if (_onStartWithCurrentData) run(_onStartWithCurrentData);
}

void CloudBackupStartupFailure::run(const RestartAction& action) {
    if (_restarting) return;
    setRestarting(true);
    try {
        action();
    } catch (...) {
        SupportLogger::error("PortableBackup", "restart", restartFailureText(std::current_exception()));
        SnackBar::showMessage(this, _title->text());
    }
    setRestarting(false);
}

void CloudBackupStartupFailure::setRestarting(bool restarting) {
    _restarting = restarting;
    _button->setEnabled(!restarting);
    if (_keepCurrent) _keepCurrent->setEnabled(!restarting);
}

void CloudBackupStartupFailure::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void CloudBackupStartupFailure::retranslate() {
    const AppLocalizations& l = LocalizationScope::current();
    _title->setText(LocalizationScope::text(l.cloudBackup_startupBlockedTitle()));
    _body->setText(LocalizationScope::text(l.cloudBackup_startupBlockedBody()));
    _button->setText(LocalizationScope::text(l.cloudBackup_restartApp()));
    if (_keepCurrent) _keepCurrent->setText(LocalizationScope::text(restoreTexts(l.language()).startWithCurrentData));
}

}  // namespace shelvora

#include "moc_cloud_backup_startup_failure.cpp"
