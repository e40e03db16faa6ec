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
    const bool dark = AppTheme::isDarkActive();

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(24, 24, 24, 24);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("startupFailureCard"));
    AppTheme::setCard(card);
    card->setMaximumWidth(kCardMaxWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    card->setGraphicsEffect(AppDesignTokens::createShadowEffect(AppDesignTokens::shadowM(dark), card));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(14);

    auto* icon = new QLabel(card);
    icon->setPixmap(StatusIcons::restart(56, QColor::fromRgba(AppColors::brandTeal)));
    icon->setAlignment(Qt::AlignCenter);
    _title = new QLabel(card);
    _title->setObjectName(QStringLiteral("startupFailureTitle"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    _body = new QLabel(card);
    _body->setObjectName(QStringLiteral("startupFailureBody"));
    _body->setAlignment(Qt::AlignCenter);
    _body->setWordWrap(true);
    AppTheme::setTextRole(_body, TextRole::BodyMedium);
    _button = new QPushButton(card);
    _button->setObjectName(QStringLiteral("restartButton"));
    _button->setIcon(QIcon(StatusIcons::restart(20, QColor::fromRgba(AppColors::white))));
    _button->setIconSize(QSize(20, 20));
    _button->setCursor(Qt::PointingHandCursor);
    connect(_button, &QPushButton::clicked, this, &CloudBackupStartupFailure::restart);

    layout->addWidget(icon);
    layout->addWidget(_title);
    layout->addWidget(_body);
    layout->addSpacing(8);
    layout->addWidget(_button);
    if (_onStartWithCurrentData) {
        _keepCurrent = new QPushButton(card);
        _keepCurrent->setObjectName(QStringLiteral("startWithCurrentDataButton"));
        AppTheme::setButtonVariant(_keepCurrent, ButtonVariant::Text);
        _keepCurrent->setCursor(Qt::PointingHandCursor);
        connect(_keepCurrent, &QPushButton::clicked, this, &CloudBackupStartupFailure::startWithCurrentData);
        layout->addWidget(_keepCurrent);
    }

    // The card takes the width it may (up to its maximum), centred.
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addWidget(card, 1);
    centred->addStretch();
    page->addStretch();
    page->addLayout(centred);
    page->addStretch();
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
