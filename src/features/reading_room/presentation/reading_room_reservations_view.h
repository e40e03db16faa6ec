#pragma once

#include <QDialog>
#include <QWidget>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/widgets/table_action_menu.h"

class QLineEdit;
class QPushButton;

namespace shelvora {

class ReadingRoomDesk;

// The style sheet of a list of reservation rows, set once on their container.
QString reservationTileStyle(bool dark);
// One reservation: start, member, place and status. With actions the row carries its menu, which
// also opens on a right-click or a long press anywhere on the row.
QWidget* makeReservationTile(const nlohmann::ordered_json& row, const std::string& timezone, bool dark,
                             std::optional<TableActionItems> actions, QWidget* parent);
// The menu of one row: details always; check-in and cancellation while it awaits check-in.
TableActionItems reservationActionItems(ReadingRoomDesk& page, const nlohmann::ordered_json& row);

// The reservations tab: filters, one page of rows and the pager (made inside `parent`, if any).
QWidget* makeReservationsView(ReadingRoomDesk& page, bool dark, QWidget* parent = nullptr);

// The read-only details of one row as the list holds it, with its history.
QDialog* makeReservationDetailsDialog(const nlohmann::ordered_json& row, const std::string& timezone, QWidget* parent);

// Asks why a reservation is cancelled; accepted only with a reason of at least 3 characters.
class ReservationCancelDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReservationCancelDialog(QWidget* parent = nullptr);
    QLineEdit* reasonField() const { return _reason; }
    QPushButton* confirmButton() const { return _confirm; }
    // The reason without surrounding blanks.
    std::string reason() const;

private:
    QLineEdit* _reason;
    QPushButton* _confirm;
};

}  // namespace shelvora
