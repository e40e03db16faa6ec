#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>

#include <initializer_list>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

// Small views the circulation desk shares: its card frame, status chips, member photos and
// item covers, and the desk colours.
namespace desk_widgets {

inline constexpr QRgb kDeskAccent = 0xFF14B8A6;

QColor withAlpha(QRgb rgb, int percent);
// The page's border colour in the active theme (#E2E8F0 light, #2E394D dark).
QColor borderColour();
// The page's card frame (rounded and bordered).
QFrame* surface(QWidget* parent = nullptr);
// A rounded pill with the label in the colour on the colour at 10 %.
QLabel* statusChip(const QString& label, QColor colour, QWidget* parent = nullptr);
// The member's photo from an https address (fetched off the UI thread, the placeholder shown
// until it arrives) or a file inside the data folder, else a placeholder; side 112, 64 or 44.
QLabel* memberPhoto(const nlohmann::ordered_json& member, int side, QWidget* parent = nullptr);
// The item's cover or a placeholder, 52 by 68 (compact 34 by 42).
QLabel* itemCover(const nlohmann::ordered_json& item, bool compact, QWidget* parent = nullptr);
QString qs(const std::string& text);
// The first of the row's values under `keys` that has text (desk_status::firstText), else "-".
QString cellText(const nlohmann::ordered_json& row, std::initializer_list<const char*> keys);

}  // namespace desk_widgets
}  // namespace shelvora
