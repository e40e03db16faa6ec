#include "features/dashboard/presentation/shell_header_texts.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "core/config/app_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/domain/notification_inbox_state.h"
#include "features/dashboard/presentation/shell_header.h"
#include "core/localization/app_localizations.h"
#include "core/utils/date_formatter.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

ShellHeaderTexts ShellHeaderTexts::current() {
    const auto& t = LocalizationScope::current().dashboardShell();
    const auto q = [](std::string_view text) { return LocalizationScope::text(text); };
    return {q(t.admin),        q(t.profile),           q(t.profileWithRole),         q(t.roleLine),
            q(t.openMenu),     q(t.back),              q(t.selectLibrary),           q(t.notifications),
            q(t.unreadNotifications), q(t.loadingNotifications), q(t.notificationsLoadFailed), q(t.retry),
            q(t.noNewNotifications),  q(t.notificationActivity), q(t.system),                 q(t.editProfile),
            q(t.logout)};
}

QString formatInboxTime(const AppConfig& config, SystemTime time) {
    const std::string zone = config.mode() == AppMode::Cloud ? config.timezone() : std::string();
    return QString::fromStdString(DateFormatter::formatIsoStringWithSettings(formatUtcIsoTime(time), config.timeFormat(),
                                                                             zone, config.dateTimeFormat()));
}

OrganizationContextTexts organizationContextTextsNow() {
    const auto& t = LocalizationScope::current().dashboardShell();
    OrganizationContextTexts texts;
    texts.yourOrganization = std::string(t.yourOrganization);
    texts.mainLibrary = std::string(t.mainLibrary);
    const std::string pattern(t.mainLibraryDescription);
    texts.mainLibraryDescription = [pattern](const std::string& name) {
        std::string text = pattern;
        if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, name);
        return text;
    };
    return texts;
}

ShellHeaderState shellHeaderStateFor(const AppConfig& config, const std::vector<Tenant>& tenants,
                                     const std::vector<Library>& libraries,
                                     const std::optional<std::filesystem::path>& logoFile, bool libraryMenuOpen,
                                     const NotificationInboxState& inbox) {
    const auto inputs = OrganizationContextInputs::of(config);
    const auto texts = organizationContextTextsNow();
    ShellHeaderState state;
    state.tenant = activeTenant(tenants, inputs, texts);
    state.activeLibrary = activeLibrary(libraries, state.tenant, inputs, texts);
    state.libraries = libraries;
    state.logoFile = logoFile;
    state.libraryMenuOpen = libraryMenuOpen;
    state.inboxItems = inbox.items();
    state.inboxLoading = inbox.isLoading();
    state.inboxError = inbox.hasError();
    state.unread = inbox.unreadCount();
    return state;
}

void paintHeaderBar(QWidget& bar) {
    QPainter painter(&bar);
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    painter.fillRect(bar.rect(), QColor::fromRgba(colours.surface));
    painter.fillRect(QRect(0, bar.height() - 1, bar.width(), 1), QColor::fromRgba(colours.border));
}

WindowWidthWatch::WindowWidthWatch(QWidget& header, std::function<void(int width)> onWidth)
    : QObject(&header), _header(header), _onWidth(std::move(onWidth)) {}

void WindowWidthWatch::follow() {
    QWidget* top = _header.window();
    if (top != _window) {
        if (_window) _window->removeEventFilter(this);
        _window = top;
        top->installEventFilter(this);
    }
    _onWidth(top->width());
}

bool WindowWidthWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::Resize) _onWidth(_window->width());
    return QObject::eventFilter(watched, event);
}

}  // namespace shelvora
