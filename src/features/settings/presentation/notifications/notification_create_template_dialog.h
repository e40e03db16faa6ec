#pragma once

#include <QDialog>

#include <string>

#include "core/widgets/app_select_field.h"
#include "features/settings/domain/notification_rules.h"

class QPushButton;

namespace shelvora {

// "Create template": the event (first one to start) and the channel (the templates' filter to
// start; all four in either mode) of a new template.
class NotificationCreateTemplateDialog : public QDialog {
    Q_OBJECT
public:
    using Map = notification_management::Map;
    NotificationCreateTemplateDialog(const Map& events, const std::string& channel, QWidget* parent = nullptr);

    const std::string& eventKey() const { return _eventKey; }
    const std::string& channel() const { return _channel; }

    // Test hooks.
    AppSelectField<std::string>* eventField() const { return _eventField; }
    AppSelectField<std::string>* channelField() const { return _channelField; }
    QPushButton* saveButton() const { return _save; }

private:
    std::string _eventKey;
    std::string _channel;
    AppSelectField<std::string>* _eventField = nullptr;
    AppSelectField<std::string>* _channelField = nullptr;
    QPushButton* _save = nullptr;
};

}  // namespace shelvora
