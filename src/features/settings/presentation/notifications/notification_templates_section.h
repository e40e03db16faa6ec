#pragma once

#include <QWidget>

#include <vector>

#include "features/settings/domain/notification_rules.h"

class QPushButton;

namespace shelvora {

class NotificationChannelChoiceChip;
class NotificationCreateTemplateDialog;
class NotificationManagementPage;
class NotificationTemplateEditor;

// The Templates section: the channel chips, "Create template" (or, for app in local mode, the
// note that app notifications need the cloud), and the templates of the chosen channel.
class NotificationTemplatesSection : public QWidget {
    Q_OBJECT
public:
    using Map = notification_management::Map;
    NotificationTemplatesSection(NotificationManagementPage& page, QWidget* parent = nullptr);

    // The create dialog, then the editor on the new template; nothing without events.
    NotificationCreateTemplateDialog* createTemplate();
    NotificationTemplateEditor* editTemplate(const Map& notificationTemplate);

    // Test hooks.
    const std::vector<NotificationChannelChoiceChip*>& chips() const { return _chips; }
    QPushButton* createRow() const { return _create; }
    QWidget* appInfoRow() const { return _appInfo; }
    const std::vector<QPushButton*>& templateRows() const { return _rows; }

private:
    NotificationManagementPage& _page;
    std::vector<NotificationChannelChoiceChip*> _chips;
    QPushButton* _create = nullptr;
    QWidget* _appInfo = nullptr;
    std::vector<QPushButton*> _rows;
};

}  // namespace shelvora
