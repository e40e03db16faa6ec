// In-house lending (ReadingRoomModule): copies that may not leave the library, lent to a member who
// is seated in the reading room or inside on a visit, received back, and the workspace's picture
// of the positions.
#include <stdexcept>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/reading_room/reading_room_audit.h"
#include "core/database/sqlite/modules/reading_room/reading_room_eligibility.h"
#include "core/database/sqlite/modules/reading_room/reading_room_occupancy.h"
#include "core/database/sqlite/modules/reading_room/reading_room_records.h"
#include "core/database/sqlite/modules/reading_room/reading_room_settings.h"
#include "core/database/sqlite/modules/reading_room/reading_room_values.h"
#include "core/database/sqlite/modules/reading_room_module.h"
#include "core/database/sqlite/modules/visitors/visitor_rows.h"
#include "core/database/sqlite/scoped_catalog_sql.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/clock.h"
#include "core/services/security_service.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = ReadingRoomModule::Json;
namespace rr = reading_room;

// The loan with its member and title; a loan whose member, copy or catalogue record is missing
// is not listed.
std::string inHouseLoanSelect() {
    return "SELECT l.*, m.full_name AS member_name, m.library_card_number AS member_visible_id, " +
           ScopedCatalogSql::title() +
           " AS item_title, c.cover_url AS cover_url FROM reading_room_in_house_loans l "
           "JOIN members m ON m.id = l.member_id JOIN copies cp ON cp.id = l.copy_id "
           "JOIN library_catalogs lc ON lc.id = cp.library_catalog_id JOIN catalogs c ON c.id = lc.catalog_id ";
}

Json inHouseLoanRow(sqlite::Connection& db, const std::string& id) {
    if (auto row = db.queryOne(inHouseLoanSelect() + "WHERE l.id = ?", {id})) return std::move(*row);
    // The copy's catalogue record may be gone; the loan itself is still the answer.
    return *db.queryOne("SELECT * FROM reading_room_in_house_loans WHERE id = ?", {id});
}

// The first live copy of the library whose accession number, barcode, QR code or RFID tag is the
// scanned text, each column probed on its own index in that order.
std::optional<Json> scannedCopy(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId,
                                const std::string& scanned) {
    for (const char* column : {"accession_number", "barcode", "qr_code", "rfid_uid"}) {
        if (auto copy = db.queryOne(std::string("SELECT * FROM copies WHERE tenant_id = ? AND library_id = ? AND ") +
                                        column + " = ? AND deleted_at IS NULL ORDER BY rowid LIMIT 1",
                                    {tenantId, libraryId, scanned})) {
            return copy;
        }
    }
    return std::nullopt;
}

// What the loan records as the copy's number: the first identifier it has.
std::string copyNumber(const Json& copy) {
    for (const char* column : {"accession_number", "barcode", "qr_code", "rfid_uid"}) {
        const auto it = copy.find(column);
        if (it == copy.end() || it->is_null()) continue;
        const std::string text = it->is_string() ? it->get<std::string>() : it->dump();
        if (!trim(text).empty()) return text;
    }
    return "";
}

}  // namespace

Json ReadingRoomModule::getReadingRoomInHouseWorkspaceData(const std::string& tenantId, const std::string& libraryId) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    return _database.withConnection([&](sqlite::Connection& db) {
        const std::vector<Json> rooms = rr::libraryRoomRows(db, tenantId, libraryId);
        long long usable = 0;
        const auto holders =
            rr::readPositionHolders(db, tenantId, libraryId, formatUtcIsoTimeMillis(_database.clock().now()));
        Json listed = Json::array();
        for (const Json& room : rooms) {
            listed.push_back(Json{{"id", room["id"]},
                                  {"name", room["name"]},
                                  {"is_active", room["is_active"]},
                                  {"reservation_mode", room["reservation_mode"]}});
        }
        const Json settings = rr::settingsRow(db, tenantId, libraryId);
        return Json{
            {"dashboard", Json{{"positions", Json(rr::positionRecords(rooms, holders, false, usable))}}},
            {"rooms", std::move(listed)},
            {"settings",
             Json{{"in_house_allocation_required", rr::readFlag(settings.value("in_house_allocation_required", Json()), false)},
                  {"paid_usage_enabled", rr::readFlag(settings.value("paid_usage_enabled", Json()), false)}}}};
    });
}

std::vector<Json> ReadingRoomModule::getReadingRoomInHouseLoanRows(const std::string& tenantId,
                                                                   const std::string& libraryId) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    // The loans are listed with their copies, whose tables the catalogue makes on first use.
    _database.collectionItems().schema().ensureTables();
    return _database.withConnection([&](sqlite::Connection& db) {
        return db.query(inHouseLoanSelect() +
                            "WHERE l.tenant_id = ? AND l.library_id = ? AND l.returned_at IS NULL "
                            "ORDER BY l.assigned_at, l.id",
                        {tenantId, libraryId});
    });
}

Json ReadingRoomModule::assignReadingRoomInHouseLoanData(const std::string& tenantId, const std::string& libraryId,
                                                         const std::string& attendanceId,
                                                         const std::string& identifier) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    const std::string scanned = trim(identifier);
    if (scanned.empty()) throw refusalError(RefusalCode::reading_room_scan_required);
    _database.collectionItems().schema().ensureTables();
    Json saved;
    _database.executeTransaction([&](sqlite::Connection& db) {
        std::string memberId;
        std::string attachedTo;
        if (const auto session = db.queryOne("SELECT id, member_id FROM reading_room_sessions WHERE id = ? AND "
                                             "tenant_id = ? AND library_id = ? AND ended_at IS NULL",
                                             {attendanceId, tenantId, libraryId})) {
            memberId = visitors::textOf(*session, "member_id");
            attachedTo = visitors::textOf(*session, "id");
        } else if (const auto visit = db.queryOne(
                       "SELECT id, member_id FROM visitor_visits WHERE id = ? AND tenant_id = ? AND library_id = ? AND "
                       "member_id IS NOT NULL AND member_id <> '' AND exited_at IS NULL AND deleted_at IS NULL",
                       {attendanceId, tenantId, libraryId})) {
            memberId = visitors::textOf(*visit, "member_id");
            attachedTo = visitors::textOf(*visit, "id");
            // Where the library asks for it, a member inside on a visit must also hold a seat, and
            // the item goes with the seat.
            const Json settings = rr::settingsRow(db, tenantId, libraryId);
            if (rr::readFlag(settings.value("in_house_allocation_required", Json()), false)) {
                const auto seated = db.queryOne(
                    "SELECT id FROM reading_room_sessions WHERE open_member_key = ? AND ended_at IS NULL",
                    {visitors::openMemberKey(tenantId, libraryId, memberId)});
                if (!seated) throw StateError(rr::kAllocationRequired);
                attachedTo = visitors::textOf(*seated, "id");
            }
        } else {
            throw refusalError(RefusalCode::reading_room_member_not_present);
        }
        const auto copy = scannedCopy(db, tenantId, libraryId, scanned);
        if (!copy) throw refusalError(RefusalCode::reading_room_no_matching_copy);
        if (!rr::copyLendableInHouse(*copy)) throw refusalError(RefusalCode::reading_room_not_in_house_item);
        if (db.queryValue("SELECT 1 FROM circulation_transactions WHERE copy_id = ? AND closed_at IS NULL AND " +
                              collection::loanStatusOpen() + " LIMIT 1",
                          {visitors::textOf(*copy, "id")})) {
            throw refusalError(RefusalCode::reading_room_item_in_circulation);
        }
        const std::string id = SecurityService::generateUuidV7();
        const std::string now = formatUtcIsoTimeMillis(_database.clock().now());
        const std::string copyId = visitors::textOf(*copy, "id");
        try {
            rr::writeRecord(db, "reading_room_in_house_loans",
                            Json{{"id", id},
                                 {"tenant_id", tenantId},
                                 {"library_id", libraryId},
                                 {"session_id", attachedTo},
                                 {"member_id", memberId},
                                 {"copy_id", copyId},
                                 {"accession_number", copyNumber(*copy)},
                                 {"assigned_at", now},
                                 {"assigned_by", _database.currentActorId().value_or("")},
                                 {"open_copy_key", tenantId + ":" + libraryId + ":" + copyId},
                                 {"created_at", now},
                                 {"updated_at", now}},
                            false);
        } catch (const std::exception&) {
            // The one open loan a copy may have is the unique open key's to guard.
            throw refusalError(RefusalCode::reading_room_item_already_lent);
        }
        saved = inHouseLoanRow(db, id);
        rr::auditReadingRoomChange(_database, db, id, "reading_room_in_house_loan", "ASSIGN", tenantId, std::nullopt, saved);
    });
    _database.markAsDirty();
    return saved;
}

Json ReadingRoomModule::returnReadingRoomInHouseLoanData(const std::string& tenantId, const std::string& libraryId,
                                                         const std::string& loanId) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    Json saved;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto before = db.queryOne("SELECT * FROM reading_room_in_house_loans WHERE id = ? AND tenant_id = ? AND "
                                        "library_id = ? AND returned_at IS NULL",
                                        {loanId, tenantId, libraryId});
        if (!before) throw refusalError(RefusalCode::reading_room_in_house_loan_inactive);
        const std::string now = formatUtcIsoTimeMillis(_database.clock().now());
        db.execute("UPDATE reading_room_in_house_loans SET returned_at = ?, returned_by = ?, open_copy_key = NULL, "
                   "updated_at = ? WHERE id = ? AND returned_at IS NULL",
                   {now, _database.currentActorId().value_or(""), now, loanId});
        if (db.changes() != 1) throw refusalError(RefusalCode::reading_room_in_house_loan_inactive);
        saved = inHouseLoanRow(db, loanId);
        rr::auditReadingRoomChange(_database, db, loanId, "reading_room_in_house_loan", "RETURN", tenantId, before, saved);
    });
    _database.markAsDirty();
    return saved;
}

}  // namespace shelvora
