#pragma once

#include <QPushButton>
#include <QString>

#include <functional>
#include <string>

namespace shelvora {

// The glyph of a channel: its own for app, a letter for e-mail, a speech mark for SMS and WhatsApp.
QString notificationChannelGlyph(const std::string& channel);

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
