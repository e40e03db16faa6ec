#include "features/settings/presentation/notifications/notification_page_texts.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/presentation/settings_page_parts.h"

namespace shelvora {

const NotificationManagementTexts& notificationTexts() {
    return notificationManagementTexts(LocalizationScope::current().language());
}

QString notificationText(std::string_view text) { return LocalizationScope::text(text); }

QVBoxLayout* makeNotificationSectionPanel(QWidget* section, const char* objectName) {
    auto* outer = new QVBoxLayout(section);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = makeSettingsCard(section, objectName);
    outer->addWidget(panel);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    panelLayout->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 16, 18, 16);
    scroll->setWidget(content);
    return column;
}

void showNotificationFailure(QWidget* anchor, const std::exception_ptr& failure) {
    SnackBar::showMessage(anchor, QString::fromStdString(describeFailure(failure)));
}

}  // namespace shelvora
