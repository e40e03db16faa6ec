#include "features/settings/presentation/notifications/notification_create_template_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "features/settings/presentation/notifications/notification_page_texts.h"

namespace shelvora {

using namespace notification_management;

NotificationCreateTemplateDialog::NotificationCreateTemplateDialog(const Map& events, const std::string& channel,
                                                                   QWidget* parent)
    : QDialog(parent), _channel(channel) {
    setObjectName(QStringLiteral("notification-create-template"));
    const NotificationManagementTexts& t = notificationTexts();
    setWindowTitle(notificationText(t.createTemplate));
    setFixedWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    auto* title = new QLabel(notificationText(t.createTemplate), this);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    column->addWidget(title);

    std::vector<AppSelectItem<std::string>> eventItems;
    for (const Map& event : events) {
        eventItems.push_back({textAt(event, "key"), QString::fromStdString(eventLabel(event))});
    }
    if (!eventItems.empty()) _eventKey = eventItems.front().value;
    AppSelectFieldOptions eventOptions;
    eventOptions.label = notificationText(t.event);
    eventOptions.labelAbove = true;
    eventOptions.searchable = eventItems.size() > 8;
    _eventField = new AppSelectField<std::string>(eventOptions, std::move(eventItems), _eventKey, {}, this);
    _eventField->setOnChanged([this](std::optional<std::string> value) {
        if (!value) return;
        _eventKey = *value;
        _eventField->setValue(_eventKey);
    });
    column->addWidget(_eventField);

    std::vector<AppSelectItem<std::string>> channelItems;
    for (const std::string_view each : kChannels) {
        channelItems.push_back({std::string(each), QString::fromStdString(toUpperAscii(each))});
    }
    AppSelectFieldOptions channelOptions;
    channelOptions.label = notificationText(t.channel);
    channelOptions.labelAbove = true;
    _channelField = new AppSelectField<std::string>(channelOptions, std::move(channelItems), _channel, {}, this);
    _channelField->setOnChanged([this](std::optional<std::string> value) {
        if (!value) return;
        _channel = *value;
        _channelField->setValue(_channel);
    });
    column->addWidget(_channelField);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(notificationText(t.cancel), this);
    AppTheme::setButtonVariant(cancel, ButtonVariant::Text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _save = new QPushButton(notificationText(t.save), this);
    _save->setObjectName(QStringLiteral("notification-create-save"));
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    connect(_save, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(_save);
    column->addLayout(buttons);
}

}  // namespace shelvora

#include "moc_notification_create_template_dialog.cpp"
