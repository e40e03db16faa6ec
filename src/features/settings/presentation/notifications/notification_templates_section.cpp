#include "features/settings/presentation/notifications/notification_templates_section.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "features/settings/domain/notification_template_form.h"
#include "features/settings/presentation/notifications/notification_channel_choice_chip.h"
#include "features/settings/presentation/notifications/notification_create_template_dialog.h"
#include "features/settings/presentation/notifications/notification_management_page.h"
#include "features/settings/presentation/notifications/notification_page_texts.h"
#include "features/settings/presentation/notifications/notification_template_editor.h"
#include "features/settings/presentation/settings_page_parts.h"

namespace shelvora {
namespace {

using namespace notification_management;

}  // namespace

NotificationTemplatesSection::NotificationTemplatesSection(NotificationManagementPage& page, QWidget* parent)
    : QWidget(parent), _page(page) {
    setObjectName(QStringLiteral("notification-templates"));
    const NotificationManagementTexts& t = notificationTexts();
    const bool canManage = _page.config().hasPermission("notifications.templates.manage");
    const std::string channel = _page.templateChannel();
    const bool appInLocal = channel == "app" && !_page.isCloud();

    QVBoxLayout* column = makeNotificationSectionPanel(this, "notification-templates-panel");
    QWidget* content = column->parentWidget();
    column->setSpacing(8);

    auto* chipRow = new QHBoxLayout();
    chipRow->setSpacing(8);
    for (const std::string_view each : kChannels) {
        const std::string value(each);
        auto* chip = new NotificationChannelChoiceChip(value, value == channel, [this, value] {
            _page.setTemplateChannel(value);
        }, content);
        _chips.push_back(chip);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    column->addLayout(chipRow);
    column->addSpacing(8);

    if (appInLocal) {
        auto* info = makeNotificationListRow(content, QStringLiteral("ⓘ"), notificationText(t.appTitle), notificationText(t.appCloudOnly), false);
        info->setObjectName(QStringLiteral("notification-app-info"));
        info->setEnabled(false);
        auto* dim = new QGraphicsOpacityEffect(info);
        dim->setOpacity(0.62);
        info->setGraphicsEffect(dim);
        _appInfo = info;
        column->addWidget(info);
    } else {
        _create = makeNotificationListRow(content, QStringLiteral("+"), notificationText(t.createTemplate), QString(), false);
        _create->setObjectName(QStringLiteral("notification-create-template"));
        _create->setEnabled(canManage);
        connect(_create, &QPushButton::clicked, this, [this] { createTemplate(); });
        column->addWidget(_create);
    }
    column->addWidget(makeNotificationDivider(content));

    const std::vector<Map> shown = templatesOfChannel(listAt(_page.overview(), "templates"), channel);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Map& entry = shown[i];
        if (i > 0) column->addWidget(makeNotificationDivider(content));
        const AppLanguage language = LocalizationScope::current().language();
        auto* row = makeNotificationListRow(content, QString(), QString::fromStdString(templateShownName(entry, language)),
                            QString::fromStdString(templateSubtitle(entry, language)), true);
        row->setObjectName(QStringLiteral("notification-template-row"));
        row->setEnabled(canManage && !appInLocal);
        connect(row, &QPushButton::clicked, this, [this, entry] { editTemplate(entry); });
        _rows.push_back(row);
        column->addWidget(row);
    }
    if (shown.empty()) {
        auto* empty = new QLabel(notificationText(t.noTemplates), content);
        empty->setObjectName(QStringLiteral("notification-no-templates"));
        empty->setAlignment(Qt::AlignCenter);
        AppTheme::setTextRole(empty, TextRole::LabelSmall);
        empty->setContentsMargins(0, 16, 0, 16);
        column->addWidget(empty);
    }
    column->addStretch(1);
}

NotificationCreateTemplateDialog* NotificationTemplatesSection::createTemplate() {
    const Map& events = listAt(_page.overview(), "events");
    if (events.empty()) return nullptr;
    NotificationManagementPage* page = &_page;
    auto* dialog = new NotificationCreateTemplateDialog(events, _page.templateChannel(), page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<NotificationManagementPage> alive(page);
    connect(dialog, &QDialog::accepted, page, [alive, dialog] {
        if (!alive) return;
        NotificationTemplateEditor::open(*alive, newTemplate(dialog->eventKey(), dialog->channel()));
    });
    dialog->open();
    return dialog;
}

NotificationTemplateEditor* NotificationTemplatesSection::editTemplate(const Map& notificationTemplate) {
    return NotificationTemplateEditor::open(_page, notificationTemplate);
}

}  // namespace shelvora

#include "moc_notification_templates_section.cpp"
