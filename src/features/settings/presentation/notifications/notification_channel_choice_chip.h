#pragma once

#include <QPushButton>
#include <QString>

#include <functional>
#include <string>

#include "features/settings/presentation/notifications/notification_channel_labels.h"

namespace shelvora {

// One channel of the templates' filter: the channel in capitals with its glyph, filled in teal
// when selected. A press runs onSelected, selected or not.
class NotificationChannelChoiceChip : public QPushButton {
    Q_OBJECT
public:
    NotificationChannelChoiceChip(std::string channel, bool selected, std::function<void()> onSelected,
                                  QWidget* parent = nullptr);

    const std::string& channel() const { return _channel; }
    bool isSelected() const { return _selected; }

private:
    void restyle();

    std::string _channel;
    bool _selected;
    std::function<void()> _onSelected;
};

}  // namespace shelvora
