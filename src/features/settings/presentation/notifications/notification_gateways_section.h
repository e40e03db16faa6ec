#pragma once

#include <QWidget>

#include <vector>

#include "features/settings/domain/notification_rules.h"

class QLabel;
class QPushButton;

namespace shelvora {

class NotificationGatewayDialog;
class NotificationManagementPage;

// The Gateways section: a note on what this setup can send through, and one tile per outward
// channel (e-mail, SMS, WhatsApp) that opens the channel's gateway dialog.
class NotificationGatewaysSection : public QWidget {
    Q_OBJECT
public:
    using Map = notification_management::Map;
    static constexpr const char* kChannels[3] = {"email", "sms", "whatsapp"};

    NotificationGatewaysSection(NotificationManagementPage& page, QWidget* parent = nullptr);

    // Opens the channel's dialog over the page; closing it with "Cancel" on a saved gateway
    // reloads the page.
    NotificationGatewayDialog* openGateway(const std::string& channel);

    // Test hooks.
    QLabel* note() const { return _note; }
    const std::vector<QPushButton*>& tiles() const { return _tiles; }
    QString tileSubtitle(int tile) const;

private:
    NotificationManagementPage& _page;
    QLabel* _note = nullptr;
    std::vector<QPushButton*> _tiles;
    std::vector<QString> _subtitles;
};

}  // namespace shelvora
