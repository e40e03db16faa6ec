#pragma once

#include <QString>

#include <string>

namespace shelvora {

// How the communication centre names each channel, in one place.

// The glyph of a channel: its own for app, a letter for e-mail, a handset for SMS and a telephone
// for WhatsApp.
QString notificationChannelGlyph(const std::string& channel);
// The channel's short name as chips, filters and history show it ("EMAIL", "SMS", "WHATSAPP").
QString notificationChannelLabel(const std::string& channel);
// The title of the channel's gateway tile in the screen's language.
QString notificationGatewayTitle(const std::string& channel);

}  // namespace shelvora
