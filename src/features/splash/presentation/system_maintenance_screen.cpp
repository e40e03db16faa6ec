#include "features/splash/presentation/system_maintenance_screen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/status_icons.h"

namespace shelvora {

SystemMaintenanceScreen::SystemMaintenanceScreen(std::function<void(int)> exitApplication, QWidget* parent)
    : QWidget(parent), _exitApplication(std::move(exitApplication)) {
    setObjectName(QStringLiteral("systemMaintenanceScreen"));
    if (!_exitApplication) _exitApplication = [](int code) { QCoreApplication::exit(code); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->setSpacing(16);
    auto* icon = new QLabel(this);
    icon->setPixmap(StatusIcons::errorCircle(56, QColor::fromRgba(AppColors::error)));
    icon->setAlignment(Qt::AlignCenter);
    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("maintenanceMessage"));
    _message->setWordWrap(true);
    _message->setAlignment(Qt::AlignCenter);
    _message->setMaximumWidth(520);
    AppTheme::setTextRole(_message, TextRole::TitleMedium);
    _close = new QPushButton(this);
    _close->setObjectName(QStringLiteral("closeApplicationButton"));
    _close->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _close->setCursor(Qt::PointingHandCursor);
    connect(_close, &QPushButton::clicked, this, [this] { _exitApplication(0); });

    // Wrapped text gets its height for the width it is given only when the layout does not align
    // it, so it sits between stretches instead.
    _message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addWidget(_message, 1);
    centred->addStretch();
    layout->addStretch();
    layout->addWidget(icon);
    layout->addLayout(centred);
    layout->addSpacing(8);
    layout->addWidget(_close, 0, Qt::AlignHCenter);
    layout->addStretch();
    retranslate();
}

QString SystemMaintenanceScreen::message() const { return _message->text(); }

void SystemMaintenanceScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void SystemMaintenanceScreen::retranslate() {
    const AppLocalizations& l = LocalizationScope::current();
    _message->setText(LocalizationScope::text(l.splash_maintenanceRequired()));
    _close->setText(LocalizationScope::text(l.repair_closeApplication()));
}

}  // namespace shelvora

#include "moc_system_maintenance_screen.cpp"
