#include "core/database/sqlite/modules/reading_room/reading_room_reservation_rows.h"

namespace shelvora::reading_room {
namespace {

using Json = nlohmann::ordered_json;

// The reservation with what the page shows beside it; its payment is paid once its invoice is.
constexpr const char* kListedReservationSelect =
    "SELECT rr.*, (rr.payment_status = 'pending' AND inv.id IS NOT NULL AND inv.status <> 'cancelled' "
    "AND COALESCE(inv.balance_minor, 1) <= 0) AS invoice_settled, "
    "r.name AS room_name, t.identifier AS table_identifier, COALESCE(s.identifier, '') AS seat_identifier, "
    "m.full_name AS member_name, m.library_card_number AS member_visible_id "
    "FROM reading_room_reservations rr JOIN reading_rooms r ON r.id = rr.room_id "
    "JOIN reading_room_tables t ON t.id = rr.table_id LEFT JOIN reading_room_seats s ON s.id = rr.seat_id "
    "JOIN members m ON m.id = rr.member_id LEFT JOIN account_invoices inv ON inv.id = rr.invoice_id ";

// A listed row as the desk reads it: a pending payment whose invoice is fully paid reads "paid".
Json shownReservation(Json row) {
    if (row.value("invoice_settled", Json(0)) == 1) row["payment_status"] = "paid";
    row.erase("invoice_settled");
    return row;
}

}  // namespace

Json reservationRow(sqlite::Connection& db, const std::string& id) {
    auto row = db.queryOne(std::string(kListedReservationSelect) + "WHERE rr.id = ?", {id});
    return row ? shownReservation(std::move(*row)) : Json::object();
}

std::vector<Json> reservationRows(sqlite::Connection& db, const std::string& where, const sqlite::Params& params,
                                  const std::string& orderAndPage) {
    std::vector<Json> rows;
    for (auto& row : db.query(std::string(kListedReservationSelect) + "WHERE " + where + " " + orderAndPage, params)) {
        rows.push_back(shownReservation(std::move(row)));
    }
    return rows;
}

}  // namespace shelvora::reading_room
