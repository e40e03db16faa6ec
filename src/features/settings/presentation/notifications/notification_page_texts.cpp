#include "features/settings/presentation/notifications/notification_page_texts.h"

#include "core/localization/app_localizations.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"

namespace shelvora {

const NotificationManagementTexts& notificationTexts() {
    return notificationManagementTexts(LocalizationScope::current().language());
}

QString notificationText(std::string_view text) { return LocalizationScope::text(text); }

void showNotificationFailure(QWidget* anchor, const std::exception_ptr& failure) {
    SnackBar::showMessage(anchor, QString::fromStdString(describeFailure(failure)));
}

}  // namespace shelvora
