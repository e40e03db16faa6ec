#include "app/startup_placeholder_screen.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/app_logo.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

namespace {
constexpr QSize kSetupWindowSize{1000, 700};
}

StartupPlaceholderScreen::StartupPlaceholderScreen(Kind kind, WindowControl window, QWidget* parent)
    : QWidget(parent), _kind(kind), _window(std::move(window)) {
    setObjectName(QStringLiteral("startupPlaceholder"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(12);
    auto* logo = new QLabel(this);
    logo->setPixmap(AppLogo::pixmap(QSize(72, 72), devicePixelRatioF()));
    logo->setAlignment(Qt::AlignCenter);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("placeholderTitle"));
    _title->setAlignment(Qt::AlignCenter);
    AppTheme::setTextRole(_title, TextRole::HeadlineSmall);
    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("placeholderNote"));
    _note->setAlignment(Qt::AlignCenter);
    _note->setWordWrap(true);
    AppTheme::setTextRole(_note, TextRole::BodyMedium);
    layout->addStretch();
    layout->addWidget(logo);
    layout->addSpacing(8);
    layout->addWidget(_title);
    layout->addWidget(_note);
    layout->addStretch();
    retranslate();
    // The window may be hidden (the splash hides it before the setup wizard); the screen that
    // takes the window over brings it back in its own form once it is in place.
    QTimer::singleShot(0, this, [this] { shapeWindow(); });
}

QString StartupPlaceholderScreen::title() const { return _title->text(); }

void StartupPlaceholderScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        try {
            _window.updateTitle(title());
        } catch (const std::exception& failure) {
            SupportLogger::error("StartupPlaceholderScreen", "update window title", failure.what());
        }
    }
}

void StartupPlaceholderScreen::retranslate() {
    const AppLocalizations& l = LocalizationScope::current();
    switch (_kind) {
        case Kind::SetupWizard: _title->setText(LocalizationScope::text(l.startupPlaceholder_setupTitle())); break;
        case Kind::Login: _title->setText(LocalizationScope::text(l.startupPlaceholder_loginTitle())); break;
        case Kind::Dashboard: _title->setText(LocalizationScope::text(l.startupPlaceholder_dashboardTitle())); break;
    }
    _note->setText(LocalizationScope::text(l.startupPlaceholder_notAvailable()));
}

void StartupPlaceholderScreen::shapeWindow() {
    try {
        if (_kind == Kind::SetupWizard) {
            _window.setToNormal(title(), false, kSetupWindowSize);
        } else {
            _window.setToNormal(title(), true, std::nullopt);
        }
    } catch (const std::exception& failure) {
        SupportLogger::error("StartupPlaceholderScreen", "resizeWindow", failure.what());
    }
}

}  // namespace shelvora

#include "moc_startup_placeholder_screen.cpp"
