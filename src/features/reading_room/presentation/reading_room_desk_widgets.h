#pragma once

#include <QFont>

#include <QString>
#include <QWidget>

class QLabel;
class QLayout;

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora {

struct ReadingRoomBookingTexts;
struct ReadingRoomDeskTexts;

namespace reading_room_desk {

const ReadingRoomDeskTexts& deskTexts();
QString deskText(std::string_view text);
const ReadingRoomBookingTexts& bookingTexts();
// A status as shown: a reservation status in the user's language, any other word humanized.
QString statusText(const std::string& status);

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

QString deskQText(const std::string& text);
// `font` made `factor` times as large, whether the theme sizes it in points or in pixels.
QFont deskScaledFont(QFont font, qreal factor);
// A label without the card's frame; bold for names.
QLabel* deskPlainLabel(const QString& text, QWidget* parent);
QLabel* deskBoldLabel(const QString& text, QWidget* parent);
// Keeps a label's text at the start of the reading side: a Latin name in a right-to-left layout
// would otherwise sit at the far left of its column.
void deskStartAlign(QLabel* label);
// Deletes a layout's widgets (later) and items.
void deskClearLayout(QLayout* layout);
// Room, table and, when reserved alone, the seat, with " · " between.
QString deskPlaceText(const nlohmann::ordered_json& row);

// One notice line (error or success) with its close button.
QWidget* notice(const QString& text, bool isError, std::function<void()> onClose, QWidget* parent);

}  // namespace reading_room_desk
}  // namespace shelvora
