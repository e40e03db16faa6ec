#include "features/settings/presentation/notifications/notification_gateways_section.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/theme/app_theme.h"
#include "features/settings/domain/notification_gateway_form.h"
#include "features/settings/presentation/notifications/notification_channel_choice_chip.h"
#include "features/settings/presentation/notifications/notification_gateway_dialog.h"
#include "features/settings/presentation/notifications/notification_management_page.h"
#include "features/settings/presentation/notifications/notification_page_texts.h"
#include "features/settings/presentation/settings_page_parts.h"

namespace shelvora {
namespace {

using namespace notification_management;

QString tileSubtitleOf(const Map* record) {
    const NotificationDeliveryTexts& d = deliveryTexts();
    if (!record) return notificationText(d.notConfigured);
    return QString::fromStdString(gatewayTileName(*record)) + QStringLiteral(" · ") +
           notificationText(gatewayIsActive(*record) ? d.verified : d.needsVerification);
}

}  // namespace

NotificationGatewaysSection::NotificationGatewaysSection(NotificationManagementPage& page, QWidget* parent)
    : QWidget(parent), _page(page) {
    setObjectName(QStringLiteral("notification-gateways"));
    const NotificationDeliveryTexts& d = deliveryTexts();
    QVBoxLayout* column = makeNotificationSectionPanel(this, "notification-gateways-panel");
    QWidget* content = column->parentWidget();
    column->setSpacing(0);

    _note = new QLabel(notificationText(_page.isCloud() ? notificationTexts().appCloudOnly : d.gatewaysLocalNote), content);
    _note->setObjectName(QStringLiteral("notification-gateways-note"));
    _note->setWordWrap(true);
    AppTheme::setTextRole(_note, TextRole::BodyMedium);
    column->addWidget(_note);

    const bool canManage = _page.config().hasPermission("notifications.gateways.manage");
    const Map& gateways = listAt(_page.overview(), "gateways");
    for (const char* channel : kChannels) {
        const std::string name(channel);
        const QString subtitle = tileSubtitleOf(gatewayOfChannel(gateways, name));
        QFrame* card = makeSettingsCard(content, "notification-gateway-card");
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(4, 4, 4, 4);
        QPushButton* tile =
            makeNotificationListRow(card, notificationChannelGlyph(name), notificationGatewayTitle(name), subtitle, true);
        tile->setObjectName(QString::fromStdString("notification-gateway-" + name));
        tile->setEnabled(canManage);
        connect(tile, &QPushButton::clicked, this, [this, name] { openGateway(name); });
        cardLayout->addWidget(tile);
        column->addSpacing(12);
        column->addWidget(card);
        _tiles.push_back(tile);
        _subtitles.push_back(subtitle);
    }
    column->addStretch(1);
}

QString NotificationGatewaysSection::tileSubtitle(int tile) const { return _subtitles.at(tile); }

NotificationGatewayDialog* NotificationGatewaysSection::openGateway(const std::string& channel) {
    if (!_page.tenantId()) return nullptr;
    NotificationGatewayDialogInputs inputs;
    inputs.service = _page.notificationService();
    inputs.tenantId = *_page.tenantId();
    inputs.channel = channel;
    if (const Map* record = gatewayOfChannel(listAt(_page.overview(), "gateways"), channel)) inputs.record = *record;
    inputs.cloud = _page.isCloud();
    inputs.mayTest = _page.config().hasPermission("notifications.tests.send");
    // The page owns the dialog: this section is rebuilt while it is open.
    NotificationManagementPage* page = &_page;
    auto* dialog = new NotificationGatewayDialog(std::move(inputs), page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<NotificationManagementPage> alive(page);
    connect(dialog, &QDialog::finished, page, [alive, dialog] {
        if (alive && dialog->answer() == std::optional<bool>(true)) alive->load();
    });
    dialog->open();
    return dialog;
}

}  // namespace shelvora

#include "moc_notification_gateways_section.cpp"
