#include "features/dashboard/presentation/shell_header_texts.h"

#include "core/config/app_config.h"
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

}  // namespace shelvora
