#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora {

struct ReadingRoomDeskTexts;

namespace reading_room_desk {

const ReadingRoomDeskTexts& deskTexts();
QString deskText(std::string_view text);

// Style sheets of the page's cards and of the panels inside them.
QString cardStyle(const QString& objectName, bool dark);
QString subtleStyle(const QString& objectName, bool dark);

// The pill of a status word, in its status colour.
QWidget* statusChip(const std::string& status, QWidget* parent);
// A titled card around `child`; a trailing control goes under the title below 500 wide.
QWidget* sectionCard(const QString& title, QWidget* child, bool dark, QWidget* parent, QWidget* trailing = nullptr);
// The centred text shown in place of an empty list.
QWidget* emptyText(const QString& text, QWidget* parent);
// "dd MMM, HH:mm" on the organization's clock with the month in the user's language; "—" when the
// value is not a time.
QString dateTimeText(const nlohmann::ordered_json& value, const std::string& timezone);

// One notice line (error or success) with its close button.
QWidget* notice(const QString& text, bool isError, std::function<void()> onClose, QWidget* parent);

}  // namespace reading_room_desk
}  // namespace shelvora
